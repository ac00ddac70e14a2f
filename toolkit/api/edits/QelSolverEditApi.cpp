/*
 * Exports three replayable edit calls, for face offset, shell thickness and blend radius. Each
 * hands its arguments to the frame's Call, which checks, journals and converts them, then runs a
 * lambda that passes the converted values to the matching solver-driven edit along with the
 * status. All three carry the tracking mark. The offset call alone reworks its input: it spreads
 * one value over every face before the edit runs.
 */
#include "api/edits/QelSolverEditApi.h"

#include "api/ApiCallRows.h"
#include "core/frame/ApiArguments.h"
#include "core/objects/Interaction.h"
#include "model/transaction/BlockOptions.h"
#include "update/edits/SolverDrivenEdits.h"

namespace QEL {

namespace {

// The edits take a tracking mark, so the faces they change come back as tracking data.
constexpr unsigned s_tracked = ApiCallTracked;

}  // namespace

QEL_API_REPLAYABLE_CALL(OffsetFaces, s_tracked);
UpdateStatus OffsetFaces(int interaction, const Array<int>& facesToOffset,
                         const Array<double>& offsetValues, int offsetFacesOptions,
                         ResultType* result)
{
    // Only the face list carries a frame rule (NotEmpty); the value count is left to the effect
    // below.
    return Call<UpdateStatus>(
               s_OffsetFaces, interaction, result,
               FacesArg(facesToOffset, "facesToOffset").NotEmpty(),
               DoublesArg(offsetValues, "offsetValues"),
               OptionsArg<OffsetFacesOptions>(offsetFacesOptions, "OffsetFacesOptionsTag"))
        .Run([](Interaction* target, ResultType& status, const std::vector<int>& faces,
                const std::vector<double>& values, OffsetFacesOptions* options) {
            // One value for all faces, or one each: any other count, checks on or off, would
            // read past the values.
            if (faces.empty() || (values.size() != 1 && values.size() != faces.size())) {
                // A wrong count ends the call here with a bad argument and UpdateUnknown, before
                // any edit is attempted.
                status = ResultTypeBadArgument;
                return UpdateUnknown;
            }
            // Example: three faces with values {2.5} become {2.5, 2.5, 2.5}; three faces with
            // three values pass through as given.
            const std::vector<double> offsets =
                values.size() == 1 ? std::vector<double>(faces.size(), values[0]) : values;
            return DoOffsetFaces(target, faces, offsets, options, &status);
        });
}

QEL_API_REPLAYABLE_CALL(EditShellThickness, s_tracked);
UpdateStatus EditShellThickness(int interaction, const Array<int>& shellSide, double newThickness,
                                bool changeShellSymmetrically, ResultType* result)
{
    return Call<UpdateStatus>(s_EditShellThickness, interaction, result,
                              FacesArg(shellSide, "shellSide").NotEmpty(),
                              LengthArg(newThickness, "NewThickness"),
                              BoolArg(changeShellSymmetrically, "changeShellSymmetrically"))
        .Run([](Interaction* target, ResultType& status, const std::vector<int>& faces,
                double thickness, bool symmetric) {
            // The symmetric flag and thickness go straight to the edit, which writes its own
            // outcome into the status.
            return DoEditShellThickness(target, faces, thickness, symmetric, &status);
        });
}

QEL_API_REPLAYABLE_CALL(EditBlendRadius, s_tracked);
UpdateStatus EditBlendRadius(int interaction, const Array<int>& facesToChange,
                             double newBlendRadius, ResultType* result)
{
    // The faces are marked Required here, where the other two edits use NotEmpty.
    return Call<UpdateStatus>(s_EditBlendRadius, interaction, result,
                              FacesArg(facesToChange, "FacesToChange").Required(),
                              LengthArg(newBlendRadius, "newBlendRadius"))
        .Run([](Interaction* target, ResultType& status, const std::vector<int>& faces,
                double radius) { return DoEditBlendRadius(target, faces, radius, &status); });
}

}  // namespace QEL
