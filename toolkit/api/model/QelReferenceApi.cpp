/*
 * Exposes references to entities as journalled API calls. Each function names its call record with
 * QEL_API_REPLAYABLE_CALL and hands its raw tags to Call inside argument wrappers. The resolved
 * objects come back as the parameters of a Run lambda. Creating a reference and setting its
 * behaviour are marked 0, and the five reads are marked ApiCallQuery. The tag reads answer 0 when
 * nothing is there, and only ReferenceGetEntity also sets a failing status.
 */
#include "api/model/QelReferenceApi.h"

#include "api/ApiCallRows.h"
#include "api/ApiTagLists.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "model/references/Reference.h"

namespace QEL {

QEL_API_REPLAYABLE_CALL(CreateReference, 0);
int CreateReference(int interaction, int entity, int instance, ResultType* result)
{
    // The entity must pass CheckArgReferenceEntityTag, while the instance is optional, so placed
    // may be null. TagOrFail turns the new reference into the returned tag and is given status as
    // well.
    return Call<int>(s_CreateReference, interaction, result,
                     EntityArg(entity, "entity", CheckArgReferenceEntityTag),
                     InstanceArg(instance, "instance").Optional())
        .ReturnsTag("ReferenceTag")
        .Run([](Interaction* target, ResultType& status, int of, Instance* placed) {
            return TagOrFail(Reference::Create(target, of, placed), status);
        });
}

QEL_API_REPLAYABLE_CALL(ReferenceGetInstance, ApiCallQuery);
int ReferenceGetInstance(int interaction, int reference, ResultType* result)
{
    return Call<int>(s_ReferenceGetInstance, interaction, result,
                     ReferenceArg(reference, "reference"))
        .ReturnsTag("InstanceTag")
        .Run([](Interaction*, ResultType&, Reference* found) {
            // A reference with no instance is not an error: the answer is 0 and status is left as
            // it was.
            return found->GetInstance() ? found->GetInstance()->GetTag() : 0;
        });
}

QEL_API_REPLAYABLE_CALL(ReferenceGetEntity, ApiCallQuery);
int ReferenceGetEntity(int interaction, int reference, ResultType* result)
{
    return Call<int>(s_ReferenceGetEntity, interaction, result,
                     ReferenceArg(reference, "reference"))
        .ReturnsTag("EntityTag")
        .Run([](Interaction*, ResultType& status, Reference* found) {
            // An entity gone from under the reference (a roll-back of the kernel partition it
            // shares with another interaction's bodies) is named by no tag.
            if (found->GetIsDangling()) {
                status = ResultTypeBadReference;
                return 0;
            }
            return found->GetEntityTag();
        });
}

QEL_API_REPLAYABLE_CALL(ReferenceSetBehaviour, 0);
void ReferenceSetBehaviour(int interaction, int reference, ReferenceBehaviour behaviour,
                           ResultType* result)
{
    Call(s_ReferenceSetBehaviour, interaction, result, ReferenceArg(reference, "reference"),
         EnumArg<ReferenceBehaviour>(behaviour, "behaviour"))
        // Read only once the number has been found to name a behaviour.
        .Checks([&](Interaction* target) {
            // The behaviour is checked against this reference and interaction, not only as an enum
            // value.
            return CheckArgReferenceBehaviour(reference, behaviour, target);
        })
        .Run([](Interaction*, ResultType&, Reference* found, ReferenceBehaviour to) {
            found->SetBehaviour(to);
        });
}

QEL_API_REPLAYABLE_CALL(ReferenceGetBehaviour, ApiCallQuery);
ReferenceBehaviour ReferenceGetBehaviour(int interaction, int reference, ResultType* result)
{
    return Call<ReferenceBehaviour>(s_ReferenceGetBehaviour, interaction, result,
                                    ReferenceArg(reference, "reference"))
        .Run([](Interaction*, ResultType&, Reference* found) { return found->GetBehaviour(); });
}

QEL_API_REPLAYABLE_CALL(EntityGetBehaviour, ApiCallQuery);
ReferenceBehaviour EntityGetBehaviour(int interaction, int entity, ResultType* result)
{
    return Call<ReferenceBehaviour>(s_EntityGetBehaviour, interaction, result,
                                    EntityArg(entity, "entity", CheckArgReferenceEntityTag))
        .Run([](Interaction* target, ResultType&, int of) {
            // The answer starts as Modelling and is returned as FindBehaviourForEntity leaves it,
            // so an entity it does not change answers Modelling.
            ReferenceBehaviour behaviour = ReferenceBehaviourModelling;
            Reference::FindBehaviourForEntity(target, of, behaviour);
            return behaviour;
        });
}

QEL_API_REPLAYABLE_CALL(GetReferences, ApiCallQuery);
int GetReferences(int interaction, Array<int>* references, ResultType* result)
{
    return Call<int>(s_GetReferences, interaction, result, TagListOutput(references, "references"))
        .Run([](Interaction* target, ResultType&, Array<int>* list) {
            // The set is ordered by TaggedEntityPtrLessThan rather than by pointer value, and that
            // order is the order the tags are listed in.
            std::set<Reference*, TaggedEntityPtrLessThan> all;
            target->GetAllReferences(all);
            // Whatever ListTags returns is the call's answer.
            return ListTags(list, TagListMode::Replace, all,
                            [](Reference* reference) { return reference->GetTag(); });
        });
}

}  // namespace QEL
