// The one-shot deletions and blend edits on the geometry library's sample parts beside the
// library's own algorithm on the same shape, one table for the test that checks them and the
// benchmark that prints them: delete a blend, delete a hole and give a blend 10% more radius,
// each through the exported calls on the part as it was loaded (rolled back to a mark between
// edits), and by the library's defeaturing (then its blending, for the radius) on the shape.
#pragma once

#include "tests/platform/brennik/fixtures/SampleParts.h"
#include "tests/platform/hxr/LibraryReference.h"

#include "api/edits/QelSolverEditApi.h"
#include "api/model/QelMarkApi.h"
#include "api/operations/QelModellingApi.h"
#include "api/operations/QelOptionObjectsApi.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"

#include <brennik.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace QEL {
namespace testing {

// One edit of one part on both sides.
struct SamplePartEdit {
    std::string operation;  // delete_blend, delete_hole or blend_radius
    std::vector<int> faces;
    hxr::reference::LibraryOutcome library;
    bool applied = false;  // the exported call answered success
    bool valid = false;    // ...and left a valid solid
    bool changed = false;  // ...that is what was asked: the faces gone, or the new radius
    double volume = 0.0;
    double seconds = 0.0;
    // Both volumes integrated finely, where the plain measures disagree.
    double fineVolume = 0.0, libraryFineVolume = 0.0;

    // Both volumes agree to `relative` of the library's, by the plain measure or, where that
    // disagrees, by the fine one.
    bool VolumesEqual(double relative = 1e-6) const
    {
        const auto agree = [relative](double ours, double theirs) {
            return std::fabs(ours - theirs) <= relative * std::fabs(theirs);
        };
        return agree(volume, library.volume) ||
               (libraryFineVolume != 0.0 && agree(fineVolume, libraryFineVolume));
    }
};

inline std::set<int> FacesOf(int body)
{
    std::set<int> faces;
    GetBodyFaces(body, faces);
    return faces;
}

// At most `count` of the list, spread evenly over it.
template <typename T>
std::vector<T> Spread(const std::vector<T>& all, size_t count)
{
    if (all.size() <= count)
        return all;
    std::vector<T> some;
    for (size_t i = 0; i < count; ++i)
        some.push_back(all[i * all.size() / count]);
    return some;
}

// Runs one exported call on the body, measures it and rolls it back to `mark`.
template <typename Call, typename Asked>
void RunBeside(int interaction, int body, int mark, SamplePartEdit& edit, Call call, Asked asked)
{
    const double start = hxr::reference::ThreadSeconds();
    edit.applied = call();
    edit.seconds = hxr::reference::ThreadSeconds() - start;
    if (edit.applied) {
        edit.valid = hxr::reference::ValidSolid(body, &edit.volume);
        edit.changed = asked();
        if (edit.valid && edit.library.valid && !edit.VolumesEqual()) {
            edit.fineVolume = hxr::reference::FineVolume(body);
            edit.libraryFineVolume = hxr::reference::FineVolume(edit.library);
        }
    }
    ResultType result = ResultTypeOk;
    RollToMark(interaction, mark, &result);
}

// Each operation on at most `perOperation` of the part's blends and holes.
inline std::vector<SamplePartEdit> CompareSamplePartEdits(int interaction, int body,
                                                          size_t perOperation)
{
    std::vector<SamplePartEdit> edits;
    ResultType result = ResultTypeOk;
    const int mark = CreateMark(interaction, &result);
    // The blends as the toolkit finds them, in the kernel's order of faces.
    const double tolerance =
        TagManager::FindInteractionFromTag(interaction)->GetModellingTolerance();
    std::vector<int> faces, blends;
    std::vector<double> radii;
    GetBodyFaceList(body, &faces);
    for (int face : faces) {
        double radius = 0.0;
        if (IdentifyBlendFace(face, tolerance, true, &radius)) {
            blends.push_back(face);
            radii.push_back(radius);
        }
    }
    const auto gone = [body](const std::vector<int>& faces) {
        const std::set<int> now = FacesOf(body);
        return std::none_of(faces.begin(), faces.end(),
                            [&](int face) { return now.count(face) > 0; });
    };
    const auto deleteFaces = [&](const std::vector<int>& faces) {
        Array<int> list;
        for (int face : faces)
            list.Add(face);
        ResultType status = ResultTypeOk;
        const int options = CreateDeleteFacesOptions(interaction, &status);
        DeleteFaces(interaction, list, options, &status);
        return status == ResultTypeOk;
    };
    std::vector<std::vector<int>> blendSets;
    for (int blend : blends)
        blendSets.push_back({blend});
    for (const auto& [operation, sets] :
         {std::make_pair(std::string("delete_blend"), Spread(blendSets, perOperation)),
          std::make_pair(std::string("delete_hole"),
                         Spread(hxr::reference::HoleFaces(body), perOperation))}) {
        for (const std::vector<int>& faces : sets) {
            SamplePartEdit edit;
            edit.operation = operation;
            edit.faces = faces;
            edit.library = hxr::reference::Defeature(body, faces);
            RunBeside(
                interaction, body, mark, edit, [&] { return deleteFaces(faces); },
                [&] { return gone(faces); });
            edits.push_back(edit);
        }
    }
    std::vector<size_t> picked(blends.size());
    for (size_t i = 0; i < picked.size(); ++i)
        picked[i] = i;
    for (size_t i : Spread(picked, perOperation)) {
        SamplePartEdit edit;
        edit.operation = "blend_radius";
        edit.faces = {blends[i]};
        const double radius = 1.1 * radii[i];
        edit.library = hxr::reference::Reblend(body, blends[i], radius);
        RunBeside(
            interaction, body, mark, edit,
            [&] {
                Array<int> list;
                list.Add(blends[i]);
                ResultType status = ResultTypeOk;
                return EditBlendRadius(interaction, list, radius, &status) == UpdateApplied &&
                       status == ResultTypeOk;
            },
            [&] {
                // The blend keeps its tag and takes the radius.
                return std::fabs(hxr::reference::BlendRadius(blends[i]) - radius) <= 1e-6 * radius;
            });
        edits.push_back(edit);
    }
    DeleteMark(interaction, mark, &result);
    return edits;
}

}  // namespace testing
}  // namespace QEL
