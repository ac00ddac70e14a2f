// From the model's keys to the Solver's nodes: reference geometry with its star, rigid groups
// of references, offset edits, and the bonds of relations.
#include "solver/Solver.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "model/patterns/Section.h"
#include "model/references/Reference.h"
#include "solver/features/SolverFeature.h"
#include "solver/groups/PatternStar.h"
#include "solver/groups/RigidGroup.h"
#include "solver/groups/Stars.h"
#include "solver/operations/OffsetFacesOp.h"

namespace QEL {

bool Solver::AddReferenceGeometry(Interaction*, const GeometryKey& key,
                                  ReferenceBehaviour behaviour, RelationSubtype subtype)
{
    Geometry* geometry = GetOrMakeGeometry(key);
    if (!geometry)
        return false;
    BodyStar* star = GetBodyStar(GetOwningBody(key.first));
    if (star && star->AddReference(key, behaviour, subtype)) {
        AddToFacePatternStarMap(key.first, nullptr);
        return true;
    }
    geometry->AddToZMR();
    std::vector<GeometryBase*> construction;
    GetOrMakeTemporaryConstructionGeometry(subtype, key, construction);
    AddToFacePatternStarMap(key.first, nullptr);
    return false;
}

bool Solver::AddEntityGeometry(Interaction* interaction, int entity)
{
    if (!GetOwningBody(entity))
        return false;
    ReferenceBehaviour behaviour = ReferenceBehaviourModelling;
    Reference::FindBehaviourForEntity(interaction, entity, behaviour);
    return AddReferenceGeometry(interaction, GeometryKey(entity, nullptr), behaviour,
                                RelationSubtypeBoundary);
}

void Solver::DeleteFacePatternStars()
{
    for (auto& entry : m_facePatternStars)
        delete entry.second;
    m_facePatternStars.clear();
}

RigidGroup* Solver::MakeRigidGroup(const std::vector<Reference*>& references,
                                   bool registerPatternedFaces)
{
    RigidGroup* group = RigidGroup::CreateRigidGroup(this, references);
    if (group)
        KeepRigidGroup(group);
    std::set<int> seen, visited;
    for (Reference* reference : references) {
        const int entity = reference ? reference->GetEntityTag() : 0;
        if (!entity || !seen.insert(entity).second || GetEntityClass(entity) != KernelClassFace)
            continue;
        // A face a feature is made from stands in the system on its own.
        Interaction* interaction = reference->GetInteraction();
        if (IsProceduralFeatureEntity(entity) && IsFeatureProfileOrParent(interaction, entity))
            AddEntityGeometry(interaction, entity);
        // The face's pattern partners come into the pattern stars with it.
        if (registerPatternedFaces && m_patternedFaces.count(entity))
            AddToFacePatternStarMap(entity, &visited);
    }
    return group;
}

// ---- Procedural objects -------------------------------------------------------------------------

void Solver::AddOffsetFacesOp(OffsetFacesOp* operation)
{
    if (!operation)
        return;
    std::vector<int> faces = operation->GetFaces();
    for (const auto& partner : operation->GetPartnerOffsets())
        faces.push_back(partner.first);
    AddSolverOffset(SolverOffset::CreateSolverOffset(this, operation), faces);
}

// ---- Relations ----------------------------------------------------------------------------------

const std::list<Bond*>* Solver::GetRelationBonds(Relation* relation) const
{
    const auto it = m_relationBonds.find(relation);
    return it == m_relationBonds.end() ? nullptr : &it->second;
}

bool Solver::SetRelationValue(Relation* relation, double value)
{
    const std::list<Bond*>* bonds = GetRelationBonds(relation);
    if (!bonds || bonds->empty() || !bonds->front())
        return false;
    return bonds->front()->SetValue(value);
}

bool Solver::SetRelationNonRigid(Relation* relation)
{
    const std::list<Bond*>* bonds = GetRelationBonds(relation);
    TypedBond* bond = bonds && !bonds->empty() ? dynamic_cast<TypedBond*>(bonds->front()) : nullptr;
    return bond && bond->SetRigid(false);
}

}  // namespace QEL
