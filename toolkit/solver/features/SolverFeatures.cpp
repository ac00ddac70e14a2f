// Features in the Solver: one procedural object per feature added, and which entities a
// feature drives.
#include "solver/Solver.h"

#include "core/objects/Interaction.h"
#include "core/support/AlgorithmSwitches.h"
#include "model/features/Feature.h"
#include "model/features/InteractionFeatures.h"
#include "model/references/Reference.h"
#include "solver/features/SolverFeature.h"

namespace QEL {

// Only a feature whose type lies between FeatureTypeSimple and FeatureTypeComplexRecreate, and
// that has at least one reference or profile reference, gets a SolverFeature. That object is
// entered into the dimension system and kept in m_features. A feature treated as simple stops
// after this, so none of its entities are recorded.
void Solver::AddFeature(Feature* feature)
{
    if (!feature)
        return;
    const FeatureType type = feature->GetFeatureType();
    if (type < FeatureTypeSimple || type > FeatureTypeComplexRecreate ||
        (feature->GetReferenceCount() == 0 && feature->GetProfileReferenceCount() == 0))
        return;
    SolverFeature* solverFeature = SolverFeature::CreateSolverFeature(this, feature);
    solverFeature->AddToZMR();
    m_features.insert(solverFeature);
    if (feature->IsTreatedAsSimple())
        return;
    // The SolverFeature receives each reference and profile reference, and each reference's entity
    // is recorded as driven by a procedural feature.
    for (Reference* reference : feature->GetReferences()) {
        solverFeature->AddReference(reference);
        m_proceduralFeatureEntities.insert(reference->GetEntityTag());
    }
    for (Reference* reference : feature->GetProfileReferences()) {
        solverFeature->AddProfileReference(reference);
        m_proceduralFeatureEntities.insert(reference->GetEntityTag());
    }
    // Only the complex-recreate type also takes its dependents and records their entities.
    if (type == FeatureTypeComplexRecreate)
        for (Reference* reference : feature->GetDependents()) {
            solverFeature->AddDependent(reference);
            m_proceduralFeatureEntities.insert(reference->GetEntityTag());
        }
}

// Only features treated as simple are passed on, so AddFeature makes their solver object and
// records no entities.
void Solver::AddProceduralFeature(Feature* feature)
{
    if (feature && feature->IsTreatedAsSimple())
        AddFeature(feature);
}

// When the new PF algorithm is on, simple-recreate features are skipped. Every other entry, null
// included, goes to AddFeature, which ignores nulls.
void Solver::DefineFeatureData(const std::vector<Feature*>& features)
{
    for (Feature* feature : features)
        if (!(GetNewPFAlgorithm() && feature &&
              feature->GetFeatureType() == FeatureTypeSimpleRecreate))
            AddFeature(feature);
}

// Linear search of m_features; null when no solver feature was made for this feature.
SolverFeature* Solver::FindSolverFeature(Feature* feature) const
{
    for (SolverFeature* solverFeature : m_features)
        if (solverFeature->GetFeature() == feature)
            return solverFeature;
    return nullptr;
}

// False for a null interaction; otherwise true when a feature profile reference or a feature
// parent reference uses the entity.
bool Solver::IsFeatureProfileOrParent(Interaction* interaction, int entity)
{
    return interaction && (IsUsedByFeatureProfileReference(*interaction, entity) ||
                           IsUsedByFeatureParentReference(*interaction, entity));
}

bool Solver::HasNonSimpleFeatureOnEntity(Interaction* interaction, int entity)
{
    return Reference::IsEntityUsedByNonSimpleFeature(interaction, entity);
}

}  // namespace QEL
