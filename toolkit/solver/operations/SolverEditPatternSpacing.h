#pragma once
// The value edit that gives a face pattern a new spacing: X or Y of a rectangular pattern, or
// the angle of a circular one. The Solver moves the occurrences; the new spacing is written
// back into the pattern when the solution is applied.

#include "solver/operations/SolverOperation.h"

namespace QEL {

class FacePattern;
class PatternSpacing;

class SolverEditPatternSpacing : public SolverEvaluate {
public:
    // The spacing edited: a rectangular pattern's X or Y spacing, or a circular pattern's angle.
    enum Kind { KindXSpacing = 0, KindYSpacing = 1, KindAxisSpacing = 2 };

    SolverEditPatternSpacing(Interaction* interaction, FacePattern* pattern, Kind kind,
                             double spacing);
    static SolverEditPatternSpacing* CreateXSpacingEdit(Interaction* interaction,
                                                        FacePattern* pattern, double spacing);
    static SolverEditPatternSpacing* CreateYSpacingEdit(Interaction* interaction,
                                                        FacePattern* pattern, double spacing);
    static SolverEditPatternSpacing* CreateAxisSpacingEdit(Interaction* interaction,
                                                           FacePattern* pattern, double spacing);
    // The operation as a spacing edit, null when it is of another kind.
    static SolverEditPatternSpacing* Of(SolverOperation* operation);

    // The spacing dimension when the pattern is of the kind's class, then the relations.
    int AddToSolver(Solver* solver) override;
    // ResultTypeFail without a spacing dimension; else the dimension, no longer rigid, is
    // driven to the spacing.
    int Solve(Solver* solver) override;
    // The X, Y or circular spacing kind; none for a kind of no pattern spacing.
    OperationType GetOperationType() const override;
    int SetDragValue(double value) override;
    int GetDragValue(double& value) override;
    // Every reference of every occurrence, then the pattern's direction or axis references,
    // all without Instance, then the relations' references.
    void GetConfigureSeeds(SeedList& seeds) override;
    // The pattern's present spacing; the dimension belonged to the last Solver.
    void ResetDragValues() override;

    // The occurrences move as whole groups while the edit is configured and solved, whatever
    // the pattern says: Hold makes them rigid for the edit, Release gives the pattern back the
    // setting it had. Each is recorded for rollback, so Hold comes before the edit's start mark.
    void HoldOccurrences();
    void ReleaseOccurrences();

    FacePattern* GetPattern() const { return m_pattern; }
    Kind GetKind() const { return m_kind; }
    double GetSpacing() const { return m_spacing; }
    PatternSpacing* GetSpacingBond() const { return m_spacingBond; }

protected:
    // The spacing dimension belonged to the last Solver.
    void DropSolverPointers() override;

private:
    FacePattern* m_pattern;
    Kind m_kind;
    double m_spacing;
    PatternSpacing* m_spacingBond = nullptr;
    bool m_holding = false;
    bool m_patternRigid = false;
};

}  // namespace QEL
