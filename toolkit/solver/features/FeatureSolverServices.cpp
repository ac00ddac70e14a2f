// The solver's side of a feature's procedure run.
#include "model/features/FeatureSolverServices.h"

#include "core/objects/ReferenceQueries.h"
#include "solver/Solver.h"
#include "solver/features/SolverFeature.h"
#include "solver/nodes/SolverNodes.h"

namespace QEL {

namespace {

// Gives the code that runs a feature's procedure its way into the Solver, through the
// FeatureSolving interface. A single static instance is handed to InstallFeatureSolving when this
// file's statics are initialised, and it stays alive for the rest of the program. Each method does
// its work only when the solver, plus any feature, reference or geometry it names, is found.
// Otherwise it returns false so the caller can tell that nothing happened.
class SolverFeatureSolving : public FeatureSolving {
public:
    bool UpdateSolverGeometriesWithAltTopols(Solver* solver, MappingData* mapping) override
    {
        // Without a solver there is nothing to update, and false reports that.
        if (!solver)
            return false;
        solver->UpdateGeometriesWithAltTopols(mapping, false);
        return true;
    }

    bool GetSolverFeatureProfileXform(Solver* solver, Feature* feature, Xform& xform) override
    {
        // Only a feature the Solver holds a procedural object for has a profile transform; the
        // false argument asks for the two-line reading rather than the Set's change.
        SolverFeature* solverFeature = solver ? solver->FindSolverFeature(feature) : nullptr;
        if (!solverFeature)
            return false;
        xform = solverFeature->GetCurrentProfileToLocalFeatureXform(false);
        return true;
    }

    bool GetSolvedReferenceTransform(Solver* solver, Reference* reference,
                                     double (*matrix)[4]) override
    {
        if (!solver || !reference)
            return false;
        // The reference's own geometry is tried first, then the body-level geometry of its entity
        // (no instance).
        Geometry* geometry = solver->FindGeometry(reference);
        if (!geometry)
            geometry = solver->FindGeometry(GeometryKey(GetReferenceEntityTag(reference), nullptr));
        bool moved = false;
        // False covers three cases: no geometry, no change recorded, or a change that left it
        // where it was.
        if (!geometry || !geometry->GetZMRChange(moved, matrix, nullptr, nullptr) || !moved)
            return false;
        // The solve moves the geometry where its placement puts it, while the face moves in its
        // body's own frame: the change is taken into that frame.
        const Xform& placement = *geometry->GetXform();
        // An identity placement leaves the change as it is. With pure translations, a placement of
        // (10,0,0) and a change of (0,5,0) give back (0,5,0).
        if (!placement.IsIdentity())
            MultiplyXforms(placement.GetInverse(), MultiplyXforms(Xform(matrix), placement))
                .Get4x4(matrix);
        return true;
    }

    bool MarkSolverFeatureMoved(Solver* solver, Feature* feature) override
    {
        // Only a feature the Solver already holds can be marked as moved.
        SolverFeature* solverFeature = solver ? solver->FindSolverFeature(feature) : nullptr;
        if (!solverFeature)
            return false;
        solverFeature->SetMoved(true);
        return true;
    }
};

SolverFeatureSolving s_solverFeatureSolving;

// The flag exists only so that the installing call runs during static initialisation.
[[maybe_unused]] const bool s_solverFeatureSolvingInstalled =
    InstallFeatureSolving(&s_solverFeatureSolving);

}  // namespace

}  // namespace QEL
