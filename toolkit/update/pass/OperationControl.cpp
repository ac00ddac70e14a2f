/*
 * Drives a solver operation held as the interaction's current operation, in one of two styles. In
 * the drag style a Start call makes the operation current over a cleared update manager, each step
 * sets the new drag input and runs one whole update at once, and End clears the update and deletes
 * the operation. In the operation style the calls go Set, Configure (the update manager's Solver
 * is made), Start (a start mark is made), then any number of steps that only store input, each
 * followed by OperationUpdate to solve. After that come End or Abort, which keep the operation, or
 * Clear, which deletes it. All state lives on the interaction: its current operation, and its
 * update manager's Solver and start mark, which answer the configured and started queries.
 */
#include "update/pass/OperationControl.h"

#include "core/kernel/AddOnFacade.h"
#include "core/objects/Interaction.h"
#include "model/patterns/FacePattern.h"
#include "model/relations/Relation.h"
#include "model/transaction/BlockOptions.h"
#include "model/transaction/ModellingOperations.h"
#include "solver/operations/BlendRadiusOp.h"
#include "solver/operations/OffsetFacesOp.h"
#include "solver/operations/SolverEditPatternSpacing.h"
#include "solver/operations/SolverOperation.h"
#include "update/finding/RelationFinder.h"
#include "update/pass/UpdateManager.h"
#include "update/records/FoundData.h"
#include "update/records/Rule.h"

#include <algorithm>
#include <vector>

namespace QEL {

namespace {

// An edit is configured while its update manager holds a Solver.
bool Configured(Interaction* interaction)
{
    UpdateManager* manager = interaction->GetUpdateManager();
    return manager && manager->GetSolver();
}

// An edit is started while its update manager holds a start mark.
bool Started(Interaction* interaction)
{
    UpdateManager* manager = interaction->GetUpdateManager();
    return manager && manager->GetStartMark() != 0;
}

// The Solver, the auto-constraint wrapper and the start mark go.
void ClearUpdate(Interaction* interaction)
{
    if (UpdateManager* manager = interaction->GetUpdateManager())
        manager->Clear();
}

// The interaction's update manager, made when it has none.
UpdateManager* UpdateOf(Interaction* interaction)
{
    if (!interaction->GetUpdateManager())
        interaction->CreateUpdateManager();
    return interaction->GetUpdateManager();
}

// Either way the interaction leaves with an update manager, cleared if it already had one, so a
// new operation never runs on an earlier operation's Solver or mark.
void ClearOrCreateUpdate(Interaction* interaction)
{
    if (UpdateManager* manager = interaction->GetUpdateManager())
        manager->Clear();
    else
        UpdateOf(interaction);
}

// One whole update: configure when needed, mark, solve and apply.
UpdateStatus DoOperation(Interaction* interaction, SolverOperation* operation, ResultType& result)
{
    return UpdateOf(interaction)->DoOperation(operation, result);
}

// Destroys the interaction's found data, then its rules that the application did not define,
// then the relations and virtual vertices relation finding made; over copies of the lists,
// because destroying a record takes it out of the interaction's list.
void DestroyConfigureResults(Interaction* interaction)
{
    const std::vector<FoundData*> foundData = interaction->GetFoundData();
    for (FoundData* found : foundData)
        found->Destroy();
    const std::vector<Rule*> rules = interaction->GetRules();
    for (Rule* rule : rules)
        if (!rule->GetApplicationDefined())
            rule->Destroy();
    if (RelationFinder* finder = RelationFinder::Of(interaction))
        finder->ClearFoundRelations(true);
}

// Operation methods answer int codes that are cast here with no check, so those codes must share
// ResultType's values.
ResultType AsResult(int code) { return static_cast<ResultType>(code); }

}  // namespace

// OperationControl holds no operation of its own, so an operation set on the interaction by any
// other code is the one seen here.
SolverOperation* OperationControl::Current() const
{
    return m_interaction->GetCurrentSolverOperation();
}

void OperationControl::DeleteCurrent()
{
    // The interaction stops pointing at the operation before it is deleted. A spacing edit also
    // gives back the occurrences that SetNew held.
    SolverOperation* operation = Current();
    m_interaction->SetCurrentSolverOperation(nullptr);
    if (SolverEditPatternSpacing* spacing = SolverEditPatternSpacing::Of(operation))
        spacing->ReleaseOccurrences();
    delete operation;
}

// --- Drag style ------------------------------------------------------------------------------

ResultType OperationControl::StartDrag(SolverOperation* operation)
{
    // Callers check for an active operation first; this only clears leftover update state, so the
    // first step configures afresh, and passes the operation on to be deleted by EndDrag.
    ClearOrCreateUpdate(m_interaction);
    m_interaction->SetCurrentSolverOperation(operation);
    return ResultTypeOk;
}

ResultType OperationControl::EndDrag(bool ownKind)
{
    // A drag of another kind answers Fail and is left in place: DragLinearEnd while a planar drag
    // is current leaves the planar drag running.
    if (!Current())
        return ResultTypeDragInactive;
    if (!ownKind)
        return ResultTypeFail;
    // The Solver's nodes point into the operation: they go before it does.
    ClearUpdate(m_interaction);
    DeleteCurrent();
    return ResultTypeOk;
}

ResultType OperationControl::DragRelationValueStart(Relation* relation)
{
    if (Current())
        return ResultTypeDragActive;
    // The evaluation is seeded with the relation's present value, so the first DragRelationValue
    // step moves it from where it stands.
    SolverEvaluate* operation = new SolverEvaluate(m_interaction);
    operation->AddRelationWithValue(relation, relation->GetValue());
    return StartDrag(operation);
}

ResultType OperationControl::DragRelationValueEnd()
{
    return EndDrag(IsValueEdit(OperationGetType()));
}

ResultType OperationControl::DragLinearStart(const double point[3], const double direction[3],
                                             const double start[3])
{
    if (Current())
        return ResultTypeDragActive;
    return StartDrag(new SolverDragLinear(m_interaction, point, direction, start));
}

ResultType OperationControl::DragLinearEnd()
{
    return EndDrag(OperationGetType() == OperationTypeDragLinear);
}

ResultType OperationControl::DragPlanarStart(const double point[3], const double normal[3],
                                             const double start[3])
{
    // The selection is checked before the active-drag check, so with nothing selected this answers
    // NoSelection even while another drag is running.
    if (m_interaction->GetSelectionCount() == 0)
        return ResultTypeNoSelection;
    if (Current())
        return ResultTypeDragActive;
    return StartDrag(new SolverDragPlanar(m_interaction, point, normal, start));
}

ResultType OperationControl::DragPlanarEnd()
{
    return EndDrag(OperationGetType() == OperationTypeDragPlanar);
}

ResultType OperationControl::DragByGeneralTransformStart()
{
    if (Current())
        return ResultTypeDragActive;
    return StartDrag(
        new SolverDragByTransform(m_interaction, SolverDragByTransform::KindGeneral, nullptr));
}

// The translation is dragged by whole transforms too, so it is the general drag.
ResultType OperationControl::DragByTranslateTransformStart()
{
    return DragByGeneralTransformStart();
}

ResultType OperationControl::DragByRotateTransformStart(Reference* axis)
{
    if (Current())
        return ResultTypeDragActive;
    // A rotation drag keeps the axis reference it turns about.
    return StartDrag(
        new SolverDragByTransform(m_interaction, SolverDragByTransform::KindRotation, axis));
}

ResultType OperationControl::DragByTransformEnd()
{
    return EndDrag(OperationGetType() == OperationTypeDragByTransform);
}

UpdateStatus OperationControl::DragPositionStep(const double position[3], ResultType& result)
{
    // A current operation without an update manager also counts as inactive. That is the case for
    // an operation set by the operation style and not yet configured, since only StartDrag makes
    // the manager here.
    result = ResultTypeOk;
    SolverOperation* operation = Current();
    if (!operation || !m_interaction->GetUpdateManager()) {
        result = ResultTypeDragInactive;
        return UpdateUnknown;
    }
    // A position the operation rejects returns its own code and no solve runs; otherwise
    // DoOperation may overwrite the result.
    result = AsResult(operation->SetDragPosition(position));
    if (result != ResultTypeOk)
        return UpdateUnknown;
    return DoOperation(m_interaction, operation, result);
}

UpdateStatus OperationControl::DragByTransformStep(const double (*transform)[4], ResultType& result)
{
    result = ResultTypeOk;
    SolverOperation* operation = Current();
    if (!operation || !m_interaction->GetUpdateManager()) {
        result = ResultTypeDragInactive;
        return UpdateUnknown;
    }
    result = AsResult(operation->SetDragTransform(transform));
    if (result != ResultTypeOk)
        return UpdateUnknown;
    return DoOperation(m_interaction, operation, result);
}

UpdateStatus OperationControl::DragRelationValue(double value, ResultType& result)
{
    result = ResultTypeOk;
    SolverOperation* operation = Current();
    if (!operation || !m_interaction->GetUpdateManager()) {
        result = ResultTypeDragInactive;
        return UpdateUnknown;
    }
    // Only a single-relation drag can take a bare value. An evaluation made by
    // DragRelationValueStart holds exactly one, while one given two relations through AddRelation
    // answers Fail.
    if (operation->GetDragValues().size() != 1) {
        result = ResultTypeFail;
        return UpdateUnknown;
    }
    Relation* relation = operation->GetDragValues().begin()->first;
    if (!operation->SetRelationDragValue(relation, value)) {
        result = ResultTypeFail;
        return UpdateUnknown;
    }
    const UpdateStatus status = DoOperation(m_interaction, operation, result);
    // The relation takes the dragged value after the update runs, whatever status it returned.
    relation->SetValue(value);
    return status;
}

// --- Operation style: setting ------------------------------------------------------------------

ResultType OperationControl::SetNew(SolverOperation* operation)
{
    // Held from the set on, so that the start mark, which every update rolls back to, has the
    // occurrences held as the one-shot spacing edit has them.
    if (SolverEditPatternSpacing* spacing = SolverEditPatternSpacing::Of(operation))
        spacing->HoldOccurrences();
    // The update manager is left as it is; Configure is what builds the Solver for the new
    // operation.
    m_interaction->SetCurrentSolverOperation(operation);
    return ResultTypeOk;
}

ResultType OperationControl::OperationSetDragLinear(const double point[3],
                                                    const double direction[3],
                                                    const double start[3])
{
    // Every setter but AddRelation refuses while any operation is current, including one from a
    // drag-style start.
    if (Current())
        return ResultTypeOperationCombinationNotSupported;
    SolverDragLinear* drag = new SolverDragLinear(m_interaction, point, direction, start);
    // Dimension animation is turned on only when both the animation-for-drag and exact-dragging
    // settings are on.
    if (m_interaction->GetDimensionAnimationForDrag() && m_interaction->GetExactDragging())
        drag->EnableDimensionAnimation();
    return SetNew(drag);
}

ResultType OperationControl::OperationSetDragPlanar(const double point[3], const double normal[3],
                                                    const double start[3])
{
    if (Current())
        return ResultTypeOperationCombinationNotSupported;
    SolverDragPlanar* drag = new SolverDragPlanar(m_interaction, point, normal, start);
    if (m_interaction->GetDimensionAnimationForDrag() && m_interaction->GetExactDragging())
        drag->EnableDimensionAnimation();
    return SetNew(drag);
}

ResultType OperationControl::OperationSetDragRotate(const double point[3],
                                                    const double direction[3])
{
    if (Current())
        return ResultTypeOperationCombinationNotSupported;
    SolverDragRotate* drag = new SolverDragRotate(m_interaction, point, direction);
    if (m_interaction->GetDimensionAnimationForDrag() && m_interaction->GetExactDragging())
        drag->EnableDimensionAnimation();
    return SetNew(drag);
}

ResultType OperationControl::OperationSetDragByTransform()
{
    if (Current())
        return ResultTypeOperationCombinationNotSupported;
    return SetNew(
        new SolverDragByTransform(m_interaction, SolverDragByTransform::KindGeneral, nullptr));
}

ResultType OperationControl::OperationSetDragRectangularFacePatternXSpacing(
    RectangularFacePattern* pattern)
{
    if (Current())
        return ResultTypeOperationCombinationNotSupported;
    // A pattern with no X direction reference answers Fail and no edit is made. The spacing edit
    // starts from the pattern's present X spacing.
    if (!pattern->GetXDirectionReference())
        return ResultTypeFail;
    return SetNew(SolverEditPatternSpacing::CreateXSpacingEdit(m_interaction, pattern,
                                                               pattern->GetXSpacing()));
}

ResultType OperationControl::OperationSetDragRectangularFacePatternYSpacing(
    RectangularFacePattern* pattern)
{
    if (Current())
        return ResultTypeOperationCombinationNotSupported;
    if (!pattern->GetYDirectionReference())
        return ResultTypeFail;
    return SetNew(SolverEditPatternSpacing::CreateYSpacingEdit(m_interaction, pattern,
                                                               pattern->GetYSpacing()));
}

ResultType OperationControl::OperationSetDragCircularFacePatternSpacing(
    CircularFacePattern* pattern)
{
    if (Current())
        return ResultTypeOperationCombinationNotSupported;
    if (!pattern->GetAxisReference())
        return ResultTypeFail;
    return SetNew(SolverEditPatternSpacing::CreateAxisSpacingEdit(m_interaction, pattern,
                                                                  pattern->GetSpacing()));
}

ResultType OperationControl::OperationSetDragBlendRadius(const std::vector<int>& faces)
{
    if (Current())
        return ResultTypeOperationCombinationNotSupported;
    // The faces are checked before they are prepared, so a rejected list leaves them unprepared
    // and nothing current.
    const ResultType checked = CheckBlendRadiusFaces(m_interaction, faces);
    if (checked != ResultTypeOk)
        return checked;
    m_interaction->PrepareEntitiesForChange(faces);
    return SetNew(new BlendRadiusOp(m_interaction, faces, nullptr));
}

ResultType OperationControl::OperationSetDragShellThickness(const std::vector<int>& faces,
                                                            bool bothSides)
{
    if (Current())
        return ResultTypeOperationCombinationNotSupported;
    const ResultType checked = CheckFacesToOffset(m_interaction, faces);
    if (checked != ResultTypeOk)
        return checked;
    // Every face must be in a shell cluster with at least one partner face. The first face that is
    // not answers BadArgument before any face is prepared.
    for (int face : faces) {
        std::vector<int> partners;
        if (!FindShellCluster(face, nullptr, &partners, nullptr) || partners.empty())
            return ResultTypeBadArgument;
    }
    m_interaction->PrepareEntitiesForChange(faces);
    return SetNew(new OffsetFacesOp(
        m_interaction, faces,
        bothSides ? OffsetFacesOp::KindShellBothSides : OffsetFacesOp::KindShellOneSide));
}

ResultType OperationControl::OperationSetDragOffsetValues(const std::vector<int>& faces,
                                                          const OffsetFacesOptions& options)
{
    if (Current())
        return ResultTypeOperationCombinationNotSupported;
    const ResultType checked = CheckFacesToOffset(m_interaction, faces);
    if (checked != ResultTypeOk)
        return checked;
    m_interaction->PrepareEntitiesForChange(faces);
    OffsetFacesOp* operation =
        new OffsetFacesOp(m_interaction, faces, OffsetFacesOp::KindOffsetValues);
    // The offset-values operation takes its option block from the given options.
    operation->SetOptionBlock(options.GetOptionBlock());
    return SetNew(operation);
}

// Relations gather on whatever operation is current, making an evaluation when there is none.
// Because of that, several relations can be added in turn, and relations can be added to a drag as
// well.
ResultType OperationControl::AddRelation(Relation* relation, bool withValue)
{
    if (!Current())
        m_interaction->SetCurrentSolverOperation(new SolverEvaluate(m_interaction));
    if (Started(m_interaction))
        return ResultTypeOperationStarted;
    // Once configured, the Solver was built without the new relation, so it is dropped and
    // Configure must run again; once started, the relation list is frozen.
    if (Configured(m_interaction))
        ClearUpdate(m_interaction);
    if (withValue)
        Current()->AddRelationWithValue(relation, relation->GetValue());
    else
        Current()->AddRelation(relation);
    return ResultTypeOk;
}

ResultType OperationControl::OperationSetNewRelation(Relation* relation)
{
    return AddRelation(relation, false);
}

ResultType OperationControl::OperationSetDragRelationValue(Relation* relation)
{
    return AddRelation(relation, true);
}

// --- Operation style: life cycle -----------------------------------------------------------------

ResultType OperationControl::OperationConfigure(bool& solvable)
{
    // Solvable is false on every early return; only Initialise can set it.
    solvable = false;
    SolverOperation* operation = Current();
    if (!operation)
        return ResultTypeOperationNotSet;
    if (Started(m_interaction))
        return ResultTypeOperationStarted;
    // Configuring again while not started is allowed: the earlier Solver is cleared first. A
    // failed Initialise clears again, so a failure leaves the operation unconfigured, never half
    // built.
    ClearOrCreateUpdate(m_interaction);
    UpdateManager* manager = UpdateOf(m_interaction);
    if (manager && manager->Initialise(operation, solvable))
        return ResultTypeOk;
    ClearUpdate(m_interaction);
    return ResultTypeFail;
}

ResultType OperationControl::OperationStart()
{
    if (!Current())
        return ResultTypeOperationNotSet;
    if (!Configured(m_interaction))
        return ResultTypeOperationNotConfigured;
    if (Started(m_interaction))
        return ResultTypeOperationStarted;
    // This start mark is what Started checks and what OperationAbort rolls back to.
    m_interaction->GetUpdateManager()->CreateMark();
    return ResultTypeOk;
}

// Not configured is answered before not started, so a configured operation that has not started
// answers NotStarted, and only both together give Ok.
ResultType OperationControl::StateOf() const
{
    if (!Configured(m_interaction))
        return ResultTypeOperationNotConfigured;
    if (!Started(m_interaction))
        return ResultTypeOperationNotStarted;
    return ResultTypeOk;
}

UpdateStatus OperationControl::OperationUpdate(ResultType& result)
{
    result = ResultTypeOk;
    SolverOperation* operation = Current();
    if (!operation) {
        result = ResultTypeOperationNotSet;
        return UpdateUnknown;
    }
    result = StateOf();
    if (result != ResultTypeOk)
        return UpdateUnknown;
    // Drag values are written back once the solve has run, whatever status it gave.
    const UpdateStatus status =
        UpdateOf(m_interaction)->DoSolverOperationAndUpdateModel(operation, result);
    operation->WriteBackDragValues();
    return status;
}

// Always answers Ok, even with no operation. The Solver and start mark go without a rollback, so
// the model keeps what the updates did. The operation stays current with reset drag values, ready
// to be configured again.
ResultType OperationControl::OperationEnd()
{
    if (m_interaction->GetUpdateManager())
        ClearUpdate(m_interaction);
    if (SolverOperation* operation = Current())
        operation->ResetDragValues();
    return ResultTypeOk;
}

ResultType OperationControl::OperationAbort()
{
    SolverOperation* operation = Current();
    if (!operation)
        return ResultTypeOperationNotSet;
    const ResultType state = StateOf();
    if (state != ResultTypeOk)
        return state;
    // The model goes back to the start mark only when the interaction has a rollback manager. In
    // any case the update is cleared and the operation stays current.
    if (m_interaction->GetRollbackManager())
        m_interaction->RollToMark(m_interaction->GetUpdateManager()->GetStartMark());
    ClearUpdate(m_interaction);
    operation->ResetDragValues();
    return ResultTypeOk;
}

ResultType OperationControl::OperationClear()
{
    // No operation to clear answers Ok. A started operation must first be ended or aborted.
    if (!Current())
        return ResultTypeOk;
    if (Started(m_interaction))
        return ResultTypeOperationStarted;
    // A configured operation's Solver points into it: it goes first, so that no later start
    // or update runs on what the deleted operation left.
    ClearUpdate(m_interaction);
    DeleteCurrent();
    // Found data, rules not defined by the application and the relations and vertices found go
    // once the operation itself is gone.
    DestroyConfigureResults(m_interaction);
    return ResultTypeOk;
}

// --- Operation style: steps ----------------------------------------------------------------------

ResultType OperationControl::CheckStarted(bool ownKind) const
{
    // A current operation of another kind answers OperationNotSet even when configured and
    // started; otherwise the answer is the configure-and-start state.
    if (!ownKind)
        return ResultTypeOperationNotSet;
    return StateOf();
}

ResultType OperationControl::OperationStepDragLinear(const double position[3])
{
    // Unlike a drag-style step, this only stores the position; no solve runs until
    // OperationUpdate.
    const ResultType checked = CheckStarted(OperationGetType() == OperationTypeDragLinear);
    return checked != ResultTypeOk ? checked : AsResult(Current()->SetDragPosition(position));
}

ResultType OperationControl::OperationStepDragPlanar(const double position[3])
{
    const ResultType checked = CheckStarted(OperationGetType() == OperationTypeDragPlanar);
    return checked != ResultTypeOk ? checked : AsResult(Current()->SetDragPosition(position));
}

ResultType OperationControl::OperationStepDragByTransform(const double (*transform)[4])
{
    const ResultType checked = CheckStarted(OperationGetType() == OperationTypeDragByTransform);
    return checked != ResultTypeOk ? checked : AsResult(Current()->SetDragTransform(transform));
}

ResultType OperationControl::OperationStepDragRotate(double angle)
{
    const ResultType checked = CheckStarted(OperationGetType() == OperationTypeDragRotate);
    return checked != ResultTypeOk ? checked : AsResult(Current()->SetDragValue(angle));
}

ResultType OperationControl::StepSpacing(FacePattern* pattern, SolverEditPatternSpacing::Kind kind,
                                         double spacing)
{
    SolverEditPatternSpacing* operation = SolverEditPatternSpacing::Of(Current());
    const ResultType checked = CheckStarted(operation != nullptr);
    if (checked != ResultTypeOk)
        return checked;
    // The step must name the pattern and kind that were set. A Y-spacing step on a pattern set for
    // X spacing answers OperationNotSet.
    if (operation->GetPattern() != pattern || operation->GetKind() != kind)
        return ResultTypeOperationNotSet;
    return AsResult(operation->SetDragValue(spacing));
}

ResultType OperationControl::OperationStepDragRectangularFacePatternXSpacing(
    RectangularFacePattern* pattern, double spacing)
{
    return StepSpacing(pattern, SolverEditPatternSpacing::KindXSpacing, spacing);
}

ResultType OperationControl::OperationStepDragRectangularFacePatternYSpacing(
    RectangularFacePattern* pattern, double spacing)
{
    return StepSpacing(pattern, SolverEditPatternSpacing::KindYSpacing, spacing);
}

ResultType OperationControl::OperationStepDragCircularFacePatternSpacing(
    CircularFacePattern* pattern, double spacing)
{
    return StepSpacing(pattern, SolverEditPatternSpacing::KindAxisSpacing, spacing);
}

ResultType OperationControl::OperationStepDragBlendRadius(double radius)
{
    const ResultType checked = CheckStarted(OperationGetType() == OperationTypeDragBlendRadius);
    return checked != ResultTypeOk ? checked : AsResult(Current()->SetDragValue(radius));
}

ResultType OperationControl::OperationStepDragShellThickness(double thickness)
{
    OffsetFacesOp* operation = OffsetFacesOp::Of(Current());
    const ResultType checked = CheckStarted(operation != nullptr);
    if (checked != ResultTypeOk)
        return checked;
    // Both shell kinds take a thickness step; an offset-values operation refuses it, as
    // OperationStepDragOffsetValues refuses the shell kinds.
    if (operation->GetKind() == OffsetFacesOp::KindOffsetValues)
        return ResultTypeOperationNotSet;
    return AsResult(operation->SetDragValue(thickness));
}

ResultType OperationControl::OperationStepDragOffsetValues(const std::vector<double>& values)
{
    OffsetFacesOp* operation = OffsetFacesOp::Of(Current());
    const ResultType checked = CheckStarted(operation != nullptr);
    if (checked != ResultTypeOk)
        return checked;
    if (operation->GetKind() != OffsetFacesOp::KindOffsetValues)
        return ResultTypeOperationNotSet;
    // One value goes to the operation's single drag value; otherwise there must be one value per
    // face, in the order of GetFaces. With three faces, a list of two answers BadArgument.
    if (values.size() == 1) {
        operation->SetDragValue(values[0]);
        return ResultTypeOk;
    }
    if (values.size() != operation->GetFaces().size())
        return ResultTypeBadArgument;
    operation->SetOffsetValues(values);
    return ResultTypeOk;
}

ResultType OperationControl::OperationStepDragRelationValue(Relation* relation, double value)
{
    SolverOperation* operation = Current();
    // The value is stored before the state is checked. A value set before configuring is kept,
    // even though the call answers NotConfigured.
    if (!operation || !operation->SetRelationDragValue(relation, value))
        return ResultTypeOperationNotSet;
    return StateOf();
}

// --- Queries -------------------------------------------------------------------------------------

bool OperationControl::OperationConfigured() const { return Configured(m_interaction); }

bool OperationControl::OperationStarted() const { return Started(m_interaction); }

OperationType OperationControl::OperationGetType() const
{
    SolverOperation* operation = Current();
    // With no operation current the type is OperationTypeNone, which matches no step or end check.
    return operation ? operation->GetOperationType() : OperationTypeNone;
}

ResultType OperationControl::OperationGetDragPosition(double position[3]) const
{
    return Current() ? AsResult(Current()->GetDragPosition(position)) : ResultTypeOperationNotSet;
}

ResultType OperationControl::OperationGetDragTransform(double (*transform)[4]) const
{
    return Current() ? AsResult(Current()->GetDragTransform(transform)) : ResultTypeOperationNotSet;
}

ResultType OperationControl::OperationGetDirection(double direction[3]) const
{
    return Current() ? AsResult(Current()->GetDirection(direction)) : ResultTypeOperationNotSet;
}

ResultType OperationControl::OperationGetStartPosition(double position[3]) const
{
    return Current() ? AsResult(Current()->GetStartPosition(position)) : ResultTypeOperationNotSet;
}

double OperationControl::OperationGetDragValue(Object* object, ResultType& result) const
{
    result = ResultTypeOk;
    SolverOperation* operation = Current();
    if (!operation) {
        result = ResultTypeOperationNotSet;
        return 0.0;
    }
    // A relation found among the drag values answers its value. A relation not there falls
    // through, and on any operation but a spacing edit it ends as BadArgument.
    if (object && object->GetType() == ObjectTypeRelation) {
        auto found = operation->GetDragValues().find(static_cast<Relation*>(object));
        if (found != operation->GetDragValues().end())
            return found->second;
    }
    double value = 0.0;
    // A spacing edit answers its spacing for its own pattern, and 0.0 for anything else.
    if (SolverEditPatternSpacing* spacing = SolverEditPatternSpacing::Of(operation)) {
        if (object && object == static_cast<Object*>(spacing->GetPattern()))
            result = AsResult(spacing->GetDragValue(value));
        return value;
    }
    // Only a null object reaches the operation's own drag value; any other object is refused.
    if (object) {
        result = ResultTypeBadArgument;
        return 0.0;
    }
    result = AsResult(operation->GetDragValue(value));
    return value;
}

double OperationControl::OperationGetOffsetFaceDragValue(int face, ResultType& result) const
{
    result = ResultTypeOk;
    SolverOperation* current = Current();
    if (!current) {
        result = ResultTypeOperationNotSet;
        return 0.0;
    }
    OffsetFacesOp* operation = OffsetFacesOp::Of(current);
    // A face not in the operation's list, or a current operation that offsets no faces, answers
    // BadArgument with 0.0.
    const std::vector<int>* faces = operation ? &operation->GetFaces() : nullptr;
    const auto at =
        faces ? std::find(faces->begin(), faces->end(), face) : std::vector<int>::const_iterator();
    if (!faces || at == faces->end()) {
        result = ResultTypeBadArgument;
        return 0.0;
    }
    // Offsets are indexed like the faces, so the face's position in GetFaces picks its offset.
    const double offset = operation->GetOffsets()[at - faces->begin()];
    // The answer is the offset for offset values, thickness plus offset for one side and thickness
    // plus twice the offset for both sides. With thickness 2.0 and offset 0.5 that gives 0.5, 2.5
    // and 3.0.
    switch (operation->GetKind()) {
        case OffsetFacesOp::KindOffsetValues:
            return offset;
        case OffsetFacesOp::KindShellOneSide:
            return operation->GetShellThickness(face) + offset;
        case OffsetFacesOp::KindShellBothSides:
            break;
    }
    return operation->GetShellThickness(face) + 2.0 * offset;
}

ResultType OperationControl::OperationGetObjects(std::vector<int>& tags) const
{
    tags.clear();
    SolverOperation* operation = Current();
    if (!operation)
        return ResultTypeOperationNotSet;
    // Relation tags come first, with null relations skipped, then a spacing edit's pattern tag.
    for (Relation* relation : operation->GetRelations())
        if (relation)
            tags.push_back(relation->GetTag());
    if (SolverEditPatternSpacing* spacing = SolverEditPatternSpacing::Of(operation))
        if (spacing->GetPattern())
            tags.push_back(spacing->GetPattern()->GetTag());
    return ResultTypeOk;
}

ResultType OperationControl::OperationGetOffsetFaces(std::vector<int>& faces) const
{
    faces.clear();
    SolverOperation* operation = Current();
    if (!operation)
        return ResultTypeOperationNotSet;
    // An operation that offsets no faces leaves the list empty and still answers Ok.
    if (OffsetFacesOp* offsets = OffsetFacesOp::Of(operation))
        faces = offsets->GetFaces();
    return ResultTypeOk;
}

}  // namespace QEL
