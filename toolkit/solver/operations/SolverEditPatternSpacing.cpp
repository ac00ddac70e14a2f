/*
 * Drives a face pattern's X, Y or circular spacing through the Solver. AddToSolver makes a spacing
 * dimension only when the pattern's class matches the kind. When it does, it fixes the pattern's
 * defining directions and adds geometry for every occurrence face. Solve then sets the dimension's
 * value, makes it non-rigid and solves. DropSolverPointers and ResetDragValues clear the
 * dimension, so Solve returns ResultTypeFail until AddToSolver runs again. HoldOccurrences and
 * ReleaseOccurrences bracket the edit, saving and then restoring the pattern's rigid-occurrence
 * setting.
 */
#include "solver/operations/SolverEditPatternSpacing.h"

#include "model/patterns/FacePattern.h"
#include "model/references/Reference.h"
#include "solver/Solver.h"
#include "solver/bonds/Bonds.h"

namespace QEL {

SolverEditPatternSpacing::SolverEditPatternSpacing(Interaction* interaction, FacePattern* pattern,
                                                   Kind kind, double spacing)
    : SolverEvaluate(interaction), m_pattern(pattern), m_kind(kind), m_spacing(spacing)
{
}

void SolverEditPatternSpacing::HoldOccurrences()
{
    // A second Hold in a row returns here, so the saved setting is not overwritten by the true
    // that the first Hold set. A null pattern leaves m_holding false, so a later Release does
    // nothing.
    if (m_holding || !m_pattern)
        return;
    m_holding = true;
    m_patternRigid = m_pattern->GetRigidOccurrences();
    m_pattern->SetRigidOccurrences(true);
}

void SolverEditPatternSpacing::ReleaseOccurrences()
{
    // Release without a Hold, or a second Release, changes nothing. m_holding is only set for a
    // non-null pattern, so m_pattern is usable below.
    if (!m_holding)
        return;
    m_holding = false;
    m_pattern->SetRigidOccurrences(m_patternRigid);
}

SolverEditPatternSpacing* SolverEditPatternSpacing::Of(SolverOperation* operation)
{
    // A null operation reads as OperationTypeNone and so yields null.
    switch (operation ? operation->GetOperationType() : OperationTypeNone) {
        case OperationTypeDragRectangularFacePatternXSpacing:
        case OperationTypeDragRectangularFacePatternYSpacing:
        case OperationTypeDragCircularFacePatternSpacing:
            return static_cast<SolverEditPatternSpacing*>(operation);
        default:
            return nullptr;
    }
}

OperationType SolverEditPatternSpacing::GetOperationType() const
{
    static const OperationType s_kinds[3] = {OperationTypeDragRectangularFacePatternXSpacing,
                                             OperationTypeDragRectangularFacePatternYSpacing,
                                             OperationTypeDragCircularFacePatternSpacing};
    // The table is indexed by the kind's value, in enum order: KindYSpacing (1) gives the
    // rectangular Y type. A value outside 0..2 gives OperationTypeNone instead of reading past the
    // table.
    return m_kind >= KindXSpacing && m_kind <= KindAxisSpacing ? s_kinds[m_kind]
                                                               : OperationTypeNone;
}

SolverEditPatternSpacing* SolverEditPatternSpacing::CreateXSpacingEdit(Interaction* interaction,
                                                                       FacePattern* pattern,
                                                                       double spacing)
{
    return new SolverEditPatternSpacing(interaction, pattern, KindXSpacing, spacing);
}

SolverEditPatternSpacing* SolverEditPatternSpacing::CreateYSpacingEdit(Interaction* interaction,
                                                                       FacePattern* pattern,
                                                                       double spacing)
{
    return new SolverEditPatternSpacing(interaction, pattern, KindYSpacing, spacing);
}

SolverEditPatternSpacing* SolverEditPatternSpacing::CreateAxisSpacingEdit(Interaction* interaction,
                                                                          FacePattern* pattern,
                                                                          double spacing)
{
    return new SolverEditPatternSpacing(interaction, pattern, KindAxisSpacing, spacing);
}

int SolverEditPatternSpacing::AddToSolver(Solver* solver)
{
    SolverEntry entry(*this);
    // If the kind does not match the pattern's class, no dimension is made, for example
    // KindAxisSpacing on a rectangular pattern. The direction and occurrence steps below are then
    // skipped, and Solve returns ResultTypeFail.
    const bool rectangular = dynamic_cast<RectangularFacePattern*>(m_pattern) != nullptr;
    const bool circular = dynamic_cast<CircularFacePattern*>(m_pattern) != nullptr;
    if (m_kind == KindXSpacing && rectangular)
        m_spacingBond = solver->AddXSpacingDimension(m_pattern, m_spacing, false);
    else if (m_kind == KindYSpacing && rectangular)
        m_spacingBond = solver->AddYSpacingDimension(m_pattern, m_spacing, false);
    else if (m_kind == KindAxisSpacing && circular)
        m_spacingBond = solver->AddAxisSpacingDimension(m_pattern, m_spacing, false);
    // The pattern's directions (or axis) are held where they are: a spacing edit moves the
    // occurrences along them. Left free, the solve turns them by its tolerance, which skews the
    // grid and drifts the spacing the edit does not drive, so that a pattern sharing those
    // occurrences without rigid occurrences refuses the update.
    if (m_spacingBond) {
        // Null defining references are skipped, as are those for which the Solver makes no
        // geometry.
        std::vector<Reference*> defining;
        m_pattern->GetDefiningReferences(defining);
        for (Reference* reference : defining)
            if (GeometryBase* direction =
                    reference ? solver->GetOrMakeGeometry(reference) : nullptr)
                direction->Fix(true);
    }
    // The Solver moves only the occurrences whose faces it holds: each takes its place in the
    // pattern's star as its geometry is made.
    if (m_spacingBond)
        for (Reference* reference : m_pattern->GetAllReferences(false))
            solver->AddEntityGeometry(m_interaction, reference->GetEntityTag());
    // The relations alone: a spacing edit moves no selection, so it lifts no faces.
    return SolverOperation::AddToSolver(solver);
}

void SolverEditPatternSpacing::DropSolverPointers()
{
    SolverEvaluate::DropSolverPointers();
    m_spacingBond = nullptr;
}

int SolverEditPatternSpacing::Solve(Solver* solver)
{
    if (!m_spacingBond)
        return ResultTypeFail;
    // The value is set on every solve, so a SetDragValue between solves takes effect at the next
    // one.
    m_spacingBond->SetValue(m_spacing);
    m_spacingBond->SetRigid(false);
    PushDragValues(solver);
    solver->SolveSystem();
    // The result is ResultTypeOk whenever the dimension exists; neither the pushed values nor the
    // solve status change it.
    return ResultTypeOk;
}

int SolverEditPatternSpacing::SetDragValue(double value)
{
    // Only stored here; the dimension receives it at the next Solve.
    m_spacing = value;
    return ResultTypeOk;
}

int SolverEditPatternSpacing::GetDragValue(double& value)
{
    value = m_spacing;
    return ResultTypeOk;
}

void SolverEditPatternSpacing::GetConfigureSeeds(SeedList& seeds)
{
    // A null pattern gives no seeds of its own, only those of the relations.
    if (m_pattern) {
        for (Reference* reference : m_pattern->GetAllReferences(false))
            seeds.emplace_back(reference->GetEntityTag(), nullptr);
        std::vector<Reference*> defining;
        m_pattern->GetDefiningReferences(defining);
        for (Reference* reference : defining)
            if (reference)
                seeds.emplace_back(reference->GetEntityTag(), nullptr);
    }
    SolverEvaluate::GetConfigureSeeds(seeds);
}

void SolverEditPatternSpacing::ResetDragValues()
{
    // The spacing is read back only when the kind matches the pattern's class; otherwise it keeps
    // its last value.
    if (auto* rectangular = dynamic_cast<RectangularFacePattern*>(m_pattern)) {
        if (m_kind == KindXSpacing)
            m_spacing = rectangular->GetXSpacing();
        else if (m_kind == KindYSpacing)
            m_spacing = rectangular->GetYSpacing();
    } else if (auto* circular = dynamic_cast<CircularFacePattern*>(m_pattern)) {
        if (m_kind == KindAxisSpacing)
            m_spacing = circular->GetSpacing();
    }
    // Clearing the dimension makes Solve fail until AddToSolver runs again.
    m_spacingBond = nullptr;
    SolverEvaluate::ResetDragValues();
}

}  // namespace QEL
