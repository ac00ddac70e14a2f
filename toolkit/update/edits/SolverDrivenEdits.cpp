/*
 * Runs the solver-driven edits: face offset, shell thickness, blend radius and pattern spacing.
 * Each edit checks its input, builds the matching solver operation and passes it to one
 * interaction update. A failed check returns UpdateUnknown with the check's result, and any update
 * that is not applied turns the result into ResultTypeFail. Each operation is owned by a
 * unique_ptr and destroyed when the call returns.
 */
#include "update/edits/SolverDrivenEdits.h"

#include "core/kernel/AddOnFacade.h"
#include "core/objects/Interaction.h"
#include "model/patterns/FacePattern.h"
#include "model/transaction/BlockOptions.h"
#include "model/transaction/ModellingOperations.h"
#include "solver/operations/BlendRadiusOp.h"
#include "solver/operations/OffsetFacesOp.h"
#include "solver/operations/SolverEditPatternSpacing.h"
#include "update/pass/InteractionUpdate.h"

#include <cmath>
#include <memory>

namespace QEL {

namespace {

// One update with the edit; anything but an applied update fails the call.
UpdateStatus RunUpdate(Interaction* interaction, SolverOperation* edit, ResultType* result)
{
    // An applied update leaves the result the caller set before.
    const UpdateStatus status = InteractionUpdate(interaction).Update(edit);
    if (status != UpdateApplied)
        *result = ResultTypeFail;
    return status;
}

}  // namespace

UpdateStatus DoOffsetFaces(Interaction* interaction, const std::vector<int>& faces,
                           const std::vector<double>& offsets, const OffsetFacesOptions* options,
                           ResultType* result)
{
    *result = CheckFacesToOffset(interaction, faces);
    if (*result != ResultTypeOk)
        return UpdateUnknown;
    std::unique_ptr<OffsetFacesOp> edit(
        new OffsetFacesOp(interaction, faces, OffsetFacesOp::KindOffsetValues));
    if (options)
        edit->SetOptionBlock(options->GetOptionBlock());
    // Values that do not match the faces would run the edit with no offsets at all and report
    // it done.
    if (!edit->SetOffsetValues(offsets)) {
        *result = ResultTypeBadArgument;
        return UpdateUnknown;
    }
    // The faces are prepared only after every argument has been accepted.
    interaction->PrepareEntitiesForChange(faces);
    return RunUpdate(interaction, edit.get(), result);
}

UpdateStatus DoEditShellThickness(Interaction* interaction, const std::vector<int>& faces,
                                  double thickness, bool symmetric, ResultType* result)
{
    *result = CheckFacesToOffset(interaction, faces);
    if (*result != ResultTypeOk)
        return UpdateUnknown;
    // No faces name no wall to thicken.
    if (faces.empty()) {
        *result = ResultTypeBadArgument;
        return UpdateUnknown;
    }
    bool allThere = true;
    for (int face : faces) {
        std::vector<int> side, partners;
        double present = 0.0;
        // Each face must belong to a shell cluster with at least one partner face. Otherwise the
        // whole call is rejected before anything changes.
        if (!FindShellCluster(face, &side, &partners, &present) || partners.empty()) {
            *result = ResultTypeBadArgument;
            return UpdateUnknown;
        }
        // Every wall must have the thickness already for nothing to be done, not just the
        // last face's.
        allThere = allThere && std::abs(present - thickness) < 1e-8;
    }
    if (allThere)
        return UpdateApplied;
    interaction->PrepareEntitiesForChange(faces);
    std::unique_ptr<OffsetFacesOp> edit(new OffsetFacesOp(
        interaction, faces,
        symmetric ? OffsetFacesOp::KindShellBothSides : OffsetFacesOp::KindShellOneSide));
    *result = static_cast<ResultType>(edit->SetDragValue(thickness));
    return RunUpdate(interaction, edit.get(), result);
}

UpdateStatus DoEditBlendRadius(Interaction* interaction, const std::vector<int>& faces,
                               double radius, ResultType* result)
{
    *result = CheckBlendRadiusFaces(interaction, faces);
    if (*result != ResultTypeOk)
        return UpdateUnknown;
    interaction->PrepareEntitiesForChange(faces);
    // The radius is passed by the address of this parameter. The operation is destroyed before the
    // call returns.
    std::unique_ptr<BlendRadiusOp> edit(new BlendRadiusOp(interaction, faces, &radius));
    return RunUpdate(interaction, edit.get(), result);
}

UpdateStatus RunPatternSpacingEdit(Interaction* interaction, SolverEditPatternSpacing* edit)
{
    // Ownership is taken first, so the edit is destroyed on every return, the early one included.
    // The edit must not be null.
    std::unique_ptr<SolverEditPatternSpacing> owned(edit);
    FacePattern* pattern = edit->GetPattern();
    // No pattern edit runs while another solver operation is current or when the edit has no
    // pattern.
    if (interaction->GetCurrentSolverOperation() || !pattern)
        return UpdateSolveFailed;
    // The occurrences are released after the update whatever status it reached.
    edit->HoldOccurrences();
    const UpdateStatus status = InteractionUpdate(interaction).Update(edit);
    edit->ReleaseOccurrences();
    return status;
}

UpdateStatus EditRectangularPatternXSpacing(Interaction* interaction,
                                            RectangularFacePattern* pattern, double spacing)
{
    return RunPatternSpacingEdit(
        interaction, SolverEditPatternSpacing::CreateXSpacingEdit(interaction, pattern, spacing));
}

UpdateStatus EditRectangularPatternYSpacing(Interaction* interaction,
                                            RectangularFacePattern* pattern, double spacing)
{
    return RunPatternSpacingEdit(
        interaction, SolverEditPatternSpacing::CreateYSpacingEdit(interaction, pattern, spacing));
}

UpdateStatus EditCircularPatternSpacing(Interaction* interaction, CircularFacePattern* pattern,
                                        double spacing)
{
    return RunPatternSpacingEdit(interaction, SolverEditPatternSpacing::CreateAxisSpacingEdit(
                                                  interaction, pattern, spacing));
}

}  // namespace QEL
