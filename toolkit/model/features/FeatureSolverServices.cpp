// A feature's procedure run reaches the solver and the update pass through what the update
// installed.
#include "model/features/FeatureSolverServices.h"

namespace QEL {

namespace {

FeatureEditing* GetFeatureEditing() { return InstalledSeam<FeatureEditing>::Get(); }

}  // namespace

bool UpdateSolverGeometriesWithAltTopols(Solver* solver, MappingData* mapping)
{
    return GetFeatureEditing() &&
           GetFeatureEditing()->UpdateSolverGeometriesWithAltTopols(solver, mapping);
}

bool GetSolverFeatureProfileXform(Solver* solver, Feature* feature, Xform& xform)
{
    return GetFeatureEditing() &&
           GetFeatureEditing()->GetSolverFeatureProfileXform(solver, feature, xform);
}

bool GetSolvedReferenceTransform(Solver* solver, Reference* reference, double (*matrix)[4])
{
    return GetFeatureEditing() &&
           GetFeatureEditing()->GetSolvedReferenceTransform(solver, reference, matrix);
}

bool MarkSolverFeatureMoved(Solver* solver, Feature* feature)
{
    return GetFeatureEditing() && GetFeatureEditing()->MarkSolverFeatureMoved(solver, feature);
}

bool UpdateInteractionSolverWithAltTopols(Interaction* interaction, MappingData* mapping)
{
    // Without the update pass there is no update manager, so no solver to point.
    return !GetFeatureEditing() ||
           GetFeatureEditing()->UpdateInteractionSolverWithAltTopols(interaction, mapping);
}

bool ApplySolvedFaceTransforms(Interaction* interaction,
                               const std::map<int, std::map<int, Xform>>& changes)
{
    return GetFeatureEditing() &&
           GetFeatureEditing()->ApplySolvedFaceTransforms(interaction, changes);
}

}  // namespace QEL
