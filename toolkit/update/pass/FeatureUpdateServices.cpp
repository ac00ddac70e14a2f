// The update pass's side of a feature's procedure run: the Solver it owns and its own face-change
// path.
#include "core/objects/Interaction.h"
#include "core/objects/SolutionChangeData.h"
#include "model/features/FeatureSolverServices.h"
#include "model/references/Reference.h"
#include "solver/Solver.h"
#include "solver/features/SolverFeature.h"
#include "solver/nodes/SolverNodes.h"
#include "update/pass/UpdateManager.h"

namespace QEL {

namespace {

class UpdateFeatureEditing : public FeatureEditing {
public:
    bool UpdateSolverGeometriesWithAltTopols(Solver* solver, MappingData* mapping) override
    {
        if (!solver)
            return false;
        solver->UpdateGeometriesWithAltTopols(mapping, false);
        return true;
    }

    bool GetSolverFeatureProfileXform(Solver* solver, Feature* feature, Xform& xform) override
    {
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
        Geometry* geometry = solver->FindGeometry(reference);
        if (!geometry)
            geometry = solver->FindGeometry(GeometryKey(reference->GetEntityTag(), nullptr));
        bool moved = false;
        if (!geometry || !geometry->GetZMRChange(moved, matrix, nullptr, nullptr) || !moved)
            return false;
        // The solve moves the geometry where its placement puts it, while the face moves in its
        // body's own frame: the change is taken into that frame.
        const Xform& placement = *geometry->GetXform();
        if (!placement.IsIdentity())
            MultiplyXforms(placement.GetInverse(), MultiplyXforms(Xform(matrix), placement))
                .Get4x4(matrix);
        return true;
    }

    bool MarkSolverFeatureMoved(Solver* solver, Feature* feature) override
    {
        SolverFeature* solverFeature = solver ? solver->FindSolverFeature(feature) : nullptr;
        if (!solverFeature)
            return false;
        solverFeature->SetMoved(true);
        return true;
    }

    bool UpdateInteractionSolverWithAltTopols(Interaction* interaction,
                                              MappingData* mapping) override;
    bool ApplySolvedFaceTransforms(Interaction* interaction,
                                   const std::map<int, std::map<int, Xform>>& changes) override;
};

UpdateFeatureEditing s_updateFeatureEditing;

[[maybe_unused]] const bool s_updateFeatureEditingInstalled =
    InstallFeatureEditing(&s_updateFeatureEditing);

bool UpdateFeatureEditing::UpdateInteractionSolverWithAltTopols(Interaction* interaction,
                                                                MappingData* mapping)
{
    UpdateManager* manager = interaction ? interaction->GetUpdateManager() : nullptr;
    Solver* solver = manager ? manager->GetSolver() : nullptr;
    return !solver || UpdateSolverGeometriesWithAltTopols(solver, mapping);
}

// Each solved transform becomes a transform change of its face, applied body by body through
// the update pass's own face-change path; what that path records of the change goes into the
// interaction's cached solution data.
bool UpdateFeatureEditing::ApplySolvedFaceTransforms(
    Interaction* interaction, const std::map<int, std::map<int, Xform>>& changes)
{
    if (changes.empty())
        return true;
    if (!interaction)
        return false;
    interaction->CreateUpdateManager();
    UpdateManager* manager = interaction->GetUpdateManager();
    std::map<int, SolvedFaceChangeMap> solved;
    for (const auto& body : changes)
        for (const auto& face : body.second) {
            SolvedFaceChange& change = solved[body.first][face.first];
            face.second.Get4x4(change.m_transform);
            change.m_mask = SolvedChangeTransform;
        }
    SolutionChangeData solutionData;
    interaction->GetCopyOfCachedSolutionChangeData(solutionData);
    const bool applied = manager->ApplyFaceChanges(interaction, nullptr, solved, &solutionData);
    interaction->SetCachedSolutionChangeData(solutionData);
    return applied;
}

}  // namespace

}  // namespace QEL
