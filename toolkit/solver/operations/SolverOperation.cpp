/*
 * Feeds an interaction's edit into the Solver through an operation hierarchy, and keeps the
 * relation bookkeeping those operations share. Value edits push relation values and solve. Drags
 * move a rigid group built from the selection: linear, planar, rotate and by-transform. Each
 * AddToSolver override makes its own Solver objects, then passes to its base; the chain ends in
 * SolverOperation::AddToSolver, which adds the relations and pushes their drag values (for drags,
 * only once a group was made). DropSolverPointers and ResetDragValues forget pointers into the
 * Solver, and drag Solves then return ResultTypeFail until AddToSolver runs again. Edited values
 * reach the relations only through WriteBackDragValues.
 */
#include "solver/operations/SolverOperation.h"

#include "core/kernel/KernelFacade.h"
#include "core/maths/LinesAndPlanes.h"
#include "core/maths/RotationMatrix.h"
#include "core/maths/Xform.h"
#include "core/objects/Interaction.h"
#include "model/references/Reference.h"
#include "model/relations/Relation.h"
#include "model/transaction/FaceChangeBuilder.h"
#include "solver/Solver.h"
#include "solver/bonds/Bonds.h"
#include "solver/groups/RigidGroup.h"
#include "solver/nodes/SolverObjects.h"

#include <algorithm>
#include <cmath>

namespace QEL {

namespace {

Vec ToVec(const double xyz[3]) { return Vec(xyz[0], xyz[1], xyz[2]); }

void CopyOut(const Vec& v, double xyz[3])
{
    xyz[0] = v.x;
    xyz[1] = v.y;
    xyz[2] = v.z;
}

void SetIdentity4x4(double (*matrix)[4])
{
    Xform identity;
    identity.Get4x4(matrix);
}

}  // namespace

AdaptiveLiftData::~AdaptiveLiftData()
{
    // The data deletes the construction geometry and tipping points it holds; its bond lists are
    // not deleted here.
    for (GeometryBase* geometry : m_constructionGeometry)
        delete geometry;
    for (GeometryBase* point : m_tippingPoints)
        delete point;
}

// --- SolverOperation -------------------------------------------------------------------------

SolverOperation::SolverOperation(Interaction* interaction) : m_interaction(interaction) {}

SolverOperation::~SolverOperation() = default;

int SolverOperation::AddToSolver(Solver* solver)
{
    SolverEntry entry(*this);
    for (Relation* relation : m_relations)
        solver->AddRelation(relation);
    // The result is that of PushDragValues, so a relation whose value or non-rigid flag the Solver
    // refuses makes the whole add fail.
    return PushDragValues(solver);
}

bool SolverOperation::AddDesiredChange(Solver*, YSKManager*, UpdateStatus&) { return true; }

void SolverOperation::GetChangedFaces(std::set<int>&, std::set<int>&) {}

// These drag accessors fail by default; a subclass overrides only those its kind of drag answers.
int SolverOperation::SetDragPosition(const double*) { return ResultTypeFail; }
int SolverOperation::GetDragPosition(double*) { return ResultTypeFail; }
int SolverOperation::SetDragTransform(const double (*)[4]) { return ResultTypeFail; }
int SolverOperation::GetDragTransform(double (*)[4]) { return ResultTypeFail; }
int SolverOperation::SetDragValue(double) { return ResultTypeFail; }
int SolverOperation::GetDragValue(double&) { return ResultTypeFail; }
int SolverOperation::GetDirection(double*) { return ResultTypeFail; }
int SolverOperation::GetStartPosition(double*) { return ResultTypeFail; }

void SolverOperation::GetConfigureSeeds(SeedList&) {}

void SolverOperation::AddOwnFaceChanges(FaceChangeBuilder& builder, int,
                                        const std::map<int, SolvedFaceChange>& changes)
{
    // The changed faces are those of the configure seeds, so overriding GetConfigureSeeds also
    // changes what is recorded here.
    SeedList seeds;
    GetConfigureSeeds(seeds);
    builder.AddSeedChanges(seeds, changes);
}

void SolverOperation::DropSolverPointers()
{
    // Only pointers into the Solver are forgotten; relations and drag values stay, so the
    // operation can be added to another Solver.
    m_dragGroup = nullptr;
    m_adaptiveLift.m_constructionBonds.clear();
    m_adaptiveLift.m_tippingBonds.clear();
}

void SolverOperation::ResetDragValues()
{
    // Each drag value goes back to its relation's present value, discarding edits not yet written
    // back.
    for (auto& entry : m_dragValues)
        entry.second = entry.first->GetValue();
}

void SolverOperation::AddRelation(Relation* relation) { m_relations.insert(relation); }

void SolverOperation::AddRelationWithValue(Relation* relation, double value)
{
    m_relations.insert(relation);
    // A second call for the same relation replaces its drag value.
    m_dragValues[relation] = value;
}

bool SolverOperation::SetRelationDragValue(Relation* relation, double value)
{
    const auto entry = m_dragValues.find(relation);
    // Fails and changes nothing for a relation that was added with AddRelation alone (it has no
    // drag value) or not added at all.
    if (!m_relations.count(relation) || entry == m_dragValues.end())
        return false;
    entry->second = value;
    return true;
}

int SolverOperation::PushDragValues(Solver* solver)
{
    // Stops at the first relation the Solver refuses, so the relations after it are not pushed.
    for (const auto& entry : m_dragValues)
        if (!solver->SetRelationValue(entry.first, entry.second) ||
            !solver->SetRelationNonRigid(entry.first))
            return ResultTypeFail;
    return ResultTypeOk;
}

void SolverOperation::WriteBackDragValues()
{
    // Values move only in this direction here; nothing is read back from the Solver.
    for (const auto& entry : m_dragValues)
        entry.first->SetValue(entry.second);
}

void SolverOperation::GetRelationEntities(std::set<std::pair<int, Instance*>>& entities)
{
    // Entities are keyed by tag and instance, so one tag under two instances appears twice.
    for (Relation* relation : m_relations)
        for (Reference* reference : relation->GetReferences())
            entities.insert({reference->GetEntityTag(), reference->GetInstance()});
}

void SolverOperation::GetAffectedBodies(std::set<int>& bodies)
{
    SeedList seeds;
    GetConfigureSeeds(seeds);
    // Each seed adds its owning body; the set merges bodies shared by several seeds.
    for (const auto& seed : seeds)
        bodies.insert(GetOwningBody(seed.first));
}

bool SolverOperation::MakeDragGroup(Solver* solver)
{
    // The group is built from the selection as it is at this call; adaptive lift is attached only
    // when the group exists and the mode is active.
    const std::vector<Reference*> selection = m_interaction->GetSelectedReferences();
    m_dragGroup = solver->MakeRigidGroup(selection, true);
    if (m_dragGroup && IsAdaptiveLiftActive())
        AddAdaptiveLift(solver, m_dragGroup);
    return m_dragGroup != nullptr;
}

bool SolverOperation::IsAdaptiveLiftActive() const
{
    // Both conditions are needed: adaptive-lift mode on and step faces off.
    return m_interaction->GetAdaptiveLiftMode() && m_interaction->GetStepFaceType() == StepFaceOff;
}

void SolverOperation::AppendRelationSeeds(SeedList& seeds)
{
    // Relation seeds keep their Instance; lifted faces are appended only while adaptive lift is
    // active.
    for (Relation* relation : m_relations)
        for (Reference* reference : relation->GetReferences())
            seeds.emplace_back(reference->GetEntityTag(), reference->GetInstance());
    if (IsAdaptiveLiftActive())
        seeds.insert(seeds.end(), m_adaptiveLift.m_liftedFaces.begin(),
                     m_adaptiveLift.m_liftedFaces.end());
}

g_node* SolverOperation::GetDragNode() const
{
    // Null when there is no group, or when the group has no drag set.
    Set* set = m_dragGroup ? m_dragGroup->GetDragSet() : nullptr;
    return set ? set->GetGNode() : nullptr;
}

// --- SolverEvaluate --------------------------------------------------------------------------

bool IsValueEdit(OperationType kind)
{
    // Every drag type falls to the default case and is not a value edit.
    switch (kind) {
        case OperationTypeEvaluate:
        case OperationTypeDragCircularFacePatternSpacing:
        case OperationTypeDragRectangularFacePatternXSpacing:
        case OperationTypeDragRectangularFacePatternYSpacing:
        case OperationTypeDragBlendRadius:
        case OperationTypeDragOffsetFaces:
        case OperationTypeDragShellThickness:
            return true;
        default:
            return false;
    }
}

int SolverEvaluate::AddToSolver(Solver* solver)
{
    SolverEntry entry(*this);
    // A value edit moves no selection, so its drag group exists only for adaptive lift; the
    // relations are added either way.
    if (IsAdaptiveLiftActive())
        MakeDragGroup(solver);
    return SolverOperation::AddToSolver(solver);
}

int SolverEvaluate::Solve(Solver* solver)
{
    // The Solver's status is not returned; the result is always ResultTypeOk.
    PushDragValues(solver);
    solver->SolveSystem();
    return ResultTypeOk;
}

void SolverEvaluate::GetConfigureSeeds(SeedList& seeds) { AppendRelationSeeds(seeds); }

// --- SolverDragOperation ---------------------------------------------------------------------

int SolverDragOperation::AddToSolver(Solver* solver)
{
    SolverEntry entry(*this);
    // Without a group nothing is dragged; its relations would only be solved for nothing.
    if (!MakeDragGroup(solver))
        return ResultTypeOk;
    return SolverOperation::AddToSolver(solver);
}

void SolverDragOperation::GetConfigureSeeds(SeedList& seeds)
{
    // The selected references come first, with their Instance, then the relations' references.
    for (Reference* reference : m_interaction->GetSelectedReferences())
        seeds.emplace_back(reference->GetEntityTag(), reference->GetInstance());
    AppendRelationSeeds(seeds);
}

void SolverDragOperation::ResetDragValues()
{
    // The group belonged to the Solver; the base then resets the drag values from the relations.
    m_dragGroup = nullptr;
    SolverOperation::ResetDragValues();
}

// --- Linear and planar drags -----------------------------------------------------------------

ProjectedDragPosition::ProjectedDragPosition(const double point[3], const double direction[3],
                                             const double start[3], bool onPlane)
    : m_point(ToVec(point)),
      m_direction(direction[0], direction[1], direction[2]),
      m_onPlane(onPlane)
{
    // Set projects the start onto the line or plane and stores it as current, and that projection
    // becomes the start. Start and current are therefore equal until the next Set, even when the
    // start lies off the line.
    Set(start);
    m_start = m_current;
}

int ProjectedDragPosition::Set(const double position[3])
{
    // A planar drag projects onto the plane through m_point with m_direction as its normal. A
    // linear drag projects onto the line through m_point along m_direction.
    m_current = m_onPlane ? ProjectPointOnPlane(ToVec(position), m_point, m_direction)
                          : ProjectPointOnLine(ToVec(position), m_point, m_direction);
    return ResultTypeOk;
}

int ProjectedDragPosition::GetCurrent(double position[3]) const
{
    CopyOut(m_current, position);
    return ResultTypeOk;
}

int ProjectedDragPosition::GetStart(double position[3]) const
{
    CopyOut(m_start, position);
    return ResultTypeOk;
}

int ProjectedDragPosition::GetDirection(double direction[3]) const
{
    CopyOut(m_direction, direction);
    return ResultTypeOk;
}

template <typename Animate>
int SolverDragOperation::SolveTranslation(Solver* solver, const ProjectedDragPosition& position,
                                          Animate animate)
{
    // Relation values are pushed on both paths. Without dimension animation, the Solver drags the
    // group by the delta directly. With animation, the callback turns the delta into dimension
    // values and a plain solve follows; a callback that finds no dimension fails the solve.
    if (!m_dragGroup)
        return ResultTypeFail;
    PushDragValues(solver);
    Vec delta = position.GetDelta();
    if (!m_dimensionAnimation) {
        solver->DragByTranslation(GetDragNode(), delta);
        return ResultTypeOk;
    }
    if (!animate(delta))
        return ResultTypeFail;
    solver->SolveSystem();
    return ResultTypeOk;
}

void SolverDragTranslation::ResetDragValues()
{
    SolverDragOperation::ResetDragValues();
    // Current returns to start, so the next delta is zero.
    m_position.m_current = m_position.m_start;
}

SolverDragLinear::SolverDragLinear(Interaction* interaction, const double point[3],
                                   const double direction[3], const double start[3])
    : SolverDragTranslation(interaction, point, direction, start, false)
{
}

int SolverDragLinear::Solve(Solver* solver)
{
    return SolveTranslation(solver, m_position, [this](const Vec& delta) {
        if (!m_animationBond)
            return false;
        // The signed distance moved along the line.
        m_animationBond->SetValue(Dot(delta, m_position.m_direction));
        return true;
    });
}

void SolverDragLinear::DropSolverPointers()
{
    SolverDragTranslation::DropSolverPointers();
    m_animationBond = nullptr;
}

void SolverDragLinear::ResetDragValues()
{
    SolverDragTranslation::ResetDragValues();
    m_animationBond = nullptr;
}

SolverDragPlanar::SolverDragPlanar(Interaction* interaction, const double point[3],
                                   const double normal[3], const double start[3])
    : SolverDragTranslation(interaction, point, normal, start, true)
{
}

void SolverDragPlanar::TakeAnimationBonds(Solver* solver)
{
    // Each of the Solver's two YSK geometries must be a bond with a plane at one of its ends. With
    // any count other than two, nothing changes. If either bond lacks a plane, both are dropped,
    // so an animated Solve fails.
    const std::vector<Node*>& made = solver->GetYSKGeometries();
    if (made.size() != 2)
        return;
    for (int i = 0; i < 2; ++i) {
        Bond* bond = dynamic_cast<Bond*>(made[i]);
        m_animationBonds[i] = bond;
        m_animationPlanes[i] = nullptr;
        // The first end found to be a plane is used; an entry that is not a bond leaves its plane
        // null.
        for (int end = 0; bond && end < 2 && !m_animationPlanes[i]; ++end) {
            GeometryBase* geometry = bond->GetGeom(end);
            ZMR3_g_type type;
            if (geometry && geometry->GetGeomType(type) && type == ZMR3_G_PLANE)
                m_animationPlanes[i] = geometry;
        }
    }
    if (!m_animationPlanes[0] || !m_animationPlanes[1])
        DropAnimationBonds();
}

void SolverDragPlanar::DropAnimationBonds()
{
    m_animationBonds[0] = m_animationBonds[1] = nullptr;
    m_animationPlanes[0] = m_animationPlanes[1] = nullptr;
}

int SolverDragPlanar::Solve(Solver* solver)
{
    return SolveTranslation(solver, m_position, [this](const Vec& delta) {
        if (!HasAnimationBond())
            return false;
        // Each dimension takes the part of the move along its own plane's normal.
        for (int i = 0; i < 2; ++i) {
            Dir normal(0.0, 0.0, 0.0, true);
            m_animationPlanes[i]->GetNormal(normal);
            // Example: normals (1,0,0) and (0,1,0) with a delta of (3,4,0) give the values 3 and
            // 4.
            m_animationBonds[i]->SetValue(Dot(normal, delta));
        }
        return true;
    });
}

void SolverDragPlanar::DropSolverPointers()
{
    SolverDragTranslation::DropSolverPointers();
    DropAnimationBonds();
}

void SolverDragPlanar::ResetDragValues()
{
    SolverDragTranslation::ResetDragValues();
    DropAnimationBonds();
}

// --- SolverDragRotate ------------------------------------------------------------------------

SolverDragRotate::SolverDragRotate(Interaction* interaction, const double axisPoint[3],
                                   const double axisDirection[3])
    : SolverDragOperation(interaction),
      m_axisPoint(ToVec(axisPoint)),
      m_axisDirection(axisDirection[0], axisDirection[1], axisDirection[2])
{
}

// No Solver is given, so the line is deleted without being removed from any system.
SolverDragRotate::~SolverDragRotate() { DeleteAxisLine(nullptr); }

void SolverDragRotate::DeleteAxisLine(Solver* current)
{
    if (!m_axisLine)
        return;
    // The line is removed from the system only when it belongs to the given Solver; otherwise it
    // is only deleted.
    if (current && m_axisLine->GetSolver() == current)
        m_axisLine->RemoveFromZMR();
    delete m_axisLine;
    m_axisLine = nullptr;
}

void SolverDragRotate::DropSolverPointers()
{
    SolverDragOperation::DropSolverPointers();
    m_animationBond = nullptr;
}

int SolverDragRotate::AddToSolver(Solver* solver)
{
    SolverEntry entry(*this);
    // A re-configure builds the axis again: the earlier line must not stay behind, fixed, in
    // the system it was added to.
    DeleteAxisLine(solver);
    const double point[3] = {m_axisPoint.x, m_axisPoint.y, m_axisPoint.z};
    const double direction[3] = {m_axisDirection.x, m_axisDirection.y, m_axisDirection.z};
    m_axisLine = new GLine(solver, point, direction, nullptr, nullptr);
    m_axisLine->AddToZMR();
    // The line is fixed so that the drag turns the group about it instead of moving the axis.
    m_axisLine->Fix(true);
    return SolverDragOperation::AddToSolver(solver);
}

int SolverDragRotate::Solve(Solver* solver)
{
    if (!m_dragGroup)
        return ResultTypeFail;
    PushDragValues(solver);
    if (!m_dimensionAnimation) {
        Xform turn;
        // The turn is passed as the sine and cosine of m_angle; an angle of 0 gives sine 0 and
        // cosine 1, a turn of nothing. Without an axis line, a null axis node goes to the drag.
        turn.SetRotationAboutAxis(m_axisPoint, m_axisDirection, std::sin(m_angle),
                                  std::cos(m_angle));
        double matrix[4][4];
        turn.Get4x4(matrix);
        solver->DragByTransform(GetDragNode(), matrix, ZMR3_DT_AXIAL_ROTATION,
                                m_axisLine ? m_axisLine->GetGNode() : nullptr);
        return ResultTypeOk;
    }
    if (!m_animationBond)
        return ResultTypeFail;
    // With dimension animation, the angle drives the bond and a plain solve replaces the transform
    // drag.
    m_animationBond->SetValue(m_angle);
    solver->SolveSystem();
    return ResultTypeOk;
}

int SolverDragRotate::SetDragValue(double value)
{
    m_angle = value;
    return ResultTypeOk;
}

int SolverDragRotate::GetDragValue(double& value)
{
    value = m_angle;
    return ResultTypeOk;
}

int SolverDragRotate::GetDirection(double direction[3])
{
    CopyOut(m_axisDirection, direction);
    return ResultTypeOk;
}

void SolverDragRotate::ResetDragValues()
{
    SolverDragOperation::ResetDragValues();
    m_angle = 0.0;
    // Deleted without a Solver, so the line is not removed from the system it was added to.
    DeleteAxisLine(nullptr);
    m_animationBond = nullptr;
}

// --- SolverDragByTransform -------------------------------------------------------------------

SolverDragByTransform::SolverDragByTransform(Interaction* interaction, Kind kind, Reference* axis)
    : SolverDragOperation(interaction), m_kind(kind), m_axis(axis)
{
    SetIdentity4x4(m_transform);
}

void SolverDragByTransform::DropSolverPointers()
{
    SolverDragOperation::DropSolverPointers();
    m_axisGeometry = nullptr;
}

int SolverDragByTransform::AddToSolver(Solver* solver)
{
    SolverEntry entry(*this);
    // Axis geometry is made only when an axis reference was given; KindRotation fails in Solve
    // without it.
    if (m_axis) {
        m_axisGeometry = solver->GetOrMakeGeometry(m_axis);
        if (m_axisGeometry)
            m_axisGeometry->AddToZMR();
    }
    return SolverDragOperation::AddToSolver(solver);
}

int SolverDragByTransform::Solve(Solver* solver)
{
    if (!m_dragGroup)
        return ResultTypeFail;
    PushDragValues(solver);
    g_node* axisNode = nullptr;
    // Only the three handled kinds reach the table indexed by m_kind below; any other value
    // returns ResultTypeFail first.
    switch (m_kind) {
        case KindGeneral:
        case KindTranslation:
            break;
        case KindRotation:
            axisNode = m_axisGeometry ? m_axisGeometry->GetGNode() : nullptr;
            if (!axisNode)
                return ResultTypeFail;
            break;
        default:
            return ResultTypeFail;
    }
    static const ZMR3_drag_transformation s_dragKinds[3] = {ZMR3_DT_GENERAL, ZMR3_DT_TRANSLATION,
                                                            ZMR3_DT_AXIAL_ROTATION};
    solver->DragByTransform(GetDragNode(), m_transform, s_dragKinds[m_kind], axisNode);
    return ResultTypeOk;
}

int SolverDragByTransform::SetDragTransform(const double (*transform)[4])
{
    // Copies the 16 values row by row; the caller's array must hold four rows of four.
    std::copy(&transform[0][0], &transform[0][0] + 16, &m_transform[0][0]);
    return ResultTypeOk;
}

int SolverDragByTransform::GetDragTransform(double (*transform)[4])
{
    std::copy(&m_transform[0][0], &m_transform[0][0] + 16, &transform[0][0]);
    return ResultTypeOk;
}

void SolverDragByTransform::ResetDragValues()
{
    SolverDragOperation::ResetDragValues();
    SetIdentity4x4(m_transform);
}

}  // namespace QEL
