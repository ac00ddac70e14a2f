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

// ---- Procedural objects -------------------------------------------------------------------------

void Solver::AddOffsetFacesOp(OffsetFacesOp* operation)
{
    // A null operation is ignored. The offset gets the operation's faces, then the first member of
    // each partner offset, in that order.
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
    // Null for a relation never added; an added relation waiting for the manager has one null
    // entry instead.
    const auto it = m_relationBonds.find(relation);
    return it == m_relationBonds.end() ? nullptr : &it->second;
}

// The value goes to the main bond at the front only. The result is false when there is no entry,
// an empty list, or the null entry of a pending record.
bool Solver::SetRelationValue(Relation* relation, double value)
{
    const std::list<Bond*>* bonds = GetRelationBonds(relation);
    if (!bonds || bonds->empty() || !bonds->front())
        return false;
    return bonds->front()->SetValue(value);
}

// The dynamic_cast also turns the null pending entry into a refusal.
bool Solver::SetRelationNonRigid(Relation* relation)
{
    const std::list<Bond*>* bonds = GetRelationBonds(relation);
    TypedBond* bond = bonds && !bonds->empty() ? dynamic_cast<TypedBond*>(bonds->front()) : nullptr;
    return bond && bond->SetRigid(false);
}

}  // namespace QEL
