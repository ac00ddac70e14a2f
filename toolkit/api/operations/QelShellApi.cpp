/*
 * Journalled calls that study shells and blends and split bodies. Each takes a seed face or body
 * to a finder and copies the tags it finds into the caller's arrays. Assign clears an array before
 * filling it, so those outputs hold only this call's tags. DisjoinBody leaves its options text out
 * of the journal. A separate replay function, registered under the same name, replays it with null
 * options.
 */
#include "api/operations/QelShellApi.h"

#include "api/ApiCallRows.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "model/transaction/ModellingOperations.h"

#include <set>

namespace QEL {
namespace {

// The array is emptied first, so earlier contents never mix with the new tags.
void Assign(Array<int>& array, const std::vector<int>& tags)
{
    array.RemoveAll();
    for (int tag : tags)
        array.Add(tag);
}

}  // namespace

QEL_API_REPLAYABLE_CALL(FindSidesOfShell, ApiCallDuringUpdate);
void FindSidesOfShell(int interaction, int seedFace, Array<int>& sameSide, Array<int>& oppositeSide,
                      double* thickness, ResultType* result)
{
    Call(s_FindSidesOfShell, interaction, result, EntityArg(seedFace, "SeedFace"),
         TagsOutput(sameSide, "SameSide"), TagsOutput(oppositeSide, "OppositeSide"),
         DoubleOutputAt(thickness, "ShellThickness"))
        .Run([](Interaction*, ResultType& status, int seed, Array<int>& same, Array<int>& opposite,
                double* wall) {
            std::vector<int> sameTags;
            std::vector<int> oppositeTags;
            // The output arrays are written only when the result is Ok; on failure they keep what
            // they held before.
            status = DoFindSidesOfShell(seed, sameTags, oppositeTags, wall);
            if (status == ResultTypeOk) {
                Assign(same, sameTags);
                Assign(opposite, oppositeTags);
            }
        });
}

QEL_API_REPLAYABLE_CALL(FindClusterOfShell, ApiCallDuringUpdate);
bool FindClusterOfShell(int interaction, int seedFace, Array<int>& sameSide, Array<int>& otherSide,
                        double* thickness, ResultType* result)
{
    return Call<bool>(s_FindClusterOfShell, interaction, result, EntityArg(seedFace, "seedFace"),
                      TagsOutput(sameSide, "sameSide"), TagsOutput(otherSide, "otherSide"),
                      DoubleOutputAt(thickness, "thickness"))
        .Run([](Interaction*, ResultType&, int seed, Array<int>& same, Array<int>& other,
                double* wall) {
            *wall = 0.0;
            std::vector<int> sameTags;
            std::vector<int> otherTags;
            // On false both arrays keep their earlier contents, and the thickness stays 0.
            if (!FindShellCluster(seed, &sameTags, &otherTags, wall))
                return false;
            Assign(same, sameTags);
            Assign(other, otherTags);
            return true;
        });
}

QEL_API_REPLAYABLE_CALL(IsBlendFace, ApiCallQuery);
bool IsBlendFace(int interaction, int face, double& radius, ResultType* result)
{
    return Call<bool>(s_IsBlendFace, interaction, result, EntityArg(face, "seedFace"),
                      DoubleOutput(radius, "blendRadius"))
        .Run([](Interaction* target, ResultType&, int seed, double* blendRadius) {
            *blendRadius = 0.0;
            return IdentifyBlendFace(seed, target->GetModellingTolerance(), true, blendRadius);
        });
}

// The options text is handed to the kernel and left out of the journal.
QEL_API_CALL(DisjoinBody, ApiCallReplayable);
bool DisjoinBody(int interaction, int body, const char* options, Array<int>& bodies,
                 ResultType* result)
{
    return Call<bool>(s_DisjoinBody, interaction, result, BodyArg(body, "body"),
                      TagsOutput(bodies, "disjointBodies"))
        .Run([options](Interaction* target, ResultType&, int whole, Array<int>& pieces) {
            // A body that is not bare answers false, with status and pieces left unchanged.
            if (!target->IsBareBody(whole))
                return false;
            std::vector<int> split;
            const bool disjoined = DoDisjoinBody(target, whole, options, &split);
            // The pieces are added without clearing, so any tags already in bodies stay ahead of
            // them.
            for (int piece : split)
                pieces.Add(piece);
            return disjoined;
        });
}

namespace {

// The options text is not journalled, so a record holds the body and the pieces alone: the
// replay splits with the kernel's own options.
bool DisjoinBodyAsJournalled(int interaction, int body, Array<int>& bodies, ResultType* result)
{
    // A null options pointer is what a replayed disjoin passes to the kernel.
    return DisjoinBody(interaction, body, nullptr, bodies, result);
}

}  // namespace

// The registration runs during static initialisation and ties the journal name DisjoinBody to the
// adapter without options.
[[maybe_unused]] static const bool s_disjoinBodyReplayed =
    RegisterReplayFunction("DisjoinBody", &ReplayAdapterFor<&DisjoinBodyAsJournalled>);

QEL_API_REPLAYABLE_CALL(FindBlends, ApiCallDuringUpdate);
bool FindBlends(int interaction, int seedFace, BlendIdentifyType type, Array<int>& blends,
                double& radius, ResultType* result)
{
    return Call<bool>(s_FindBlends, interaction, result, EntityArg(seedFace, "seedFace"),
                      EnumArg<BlendIdentifyType>(type, "blendIdentifyType"),
                      TagsOutput(blends, "blends"), DoubleOutput(radius, "blendRadius"))
        .Run([](Interaction* target, ResultType&, int seed, BlendIdentifyType kind,
                Array<int>& found, double* blendRadius) {
            // The std::set sorts and drops repeats; for example, faces found as 12, 7, 12 come out
            // as 7, 12.
            std::set<int> faces;
            const bool answer =
                DoFindBlends(seed, kind, target->GetModellingTolerance(), blendRadius, &faces);
            // The output is cleared and refilled even when the answer is false.
            found.RemoveAll();
            for (int face : faces)
                found.Add(face);
            return answer;
        });
}

}  // namespace QEL
