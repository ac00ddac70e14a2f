/*
 * Handles calls that apply to objects in general: destroying one, reading its type, finding it by
 * identifier, attaching application data, and listing tags by type or in full. Most calls resolve
 * a tag through the interaction's tagged-entity lookup, while the application-data calls resolve
 * it through FindObjectFromTag. Destruction first decides whether the object may go, then detaches
 * an instance from sections and features, then destroys it. The listing calls gather entities from
 * the tag manager and hand them to ListTags in Replace mode.
 */
#include "api/model/QelObjectApi.h"

#include "api/ApiCallRows.h"
#include "api/ApiTagLists.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/frame/ModellingOptionClasses.h"
#include "core/frame/TagCasts.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "model/features/Feature.h"
#include "model/patterns/Section.h"

#include <vector>

namespace QEL {

namespace {

// Objects that carry application data (the interaction itself does not).
ObjectArg<Object> DataObjectArg(int tag, const char* name)
{
    // The tag kind is the general "Tag", since any object type that carries application data is
    // accepted.
    return {{name}, tag, "Tag", FindObjectFromTag};
}

TaggedEntity* FindTaggedArg(Interaction* interaction, int tag)
{
    return interaction->FindTaggedEntityFromTag(tag);
}

// Used as the tag extractor that ListTags applies to each gathered entity.
int TagOf(TaggedEntity* entity) { return entity->GetTag(); }

// Sections and features name an instance without a reference of their own on it: they let go
// of it before it goes. References, and what depends on them, leave with it.
void ForgetInstance(Interaction* interaction, Instance* instance)
{
    // Every section and feature is asked, whether or not it names this instance.
    for (Section* section : interaction->GetSections())
        section->ForgetInstance(instance);
    for (Feature* feature : interaction->GetFeatures())
        feature->ForgetInstance(instance);
}

}  // namespace

QEL_API_REPLAYABLE_CALL(DestroyObject, 0);
void DestroyObject(int interaction, int object, ResultType* result)
{
    Call(s_DestroyObject, interaction, result, ObjectTagArg(object, "object", CheckArgObjectTag))
        .Run([](Interaction* target, ResultType& status, int tag) {
            // Three cases follow. A missing object or a reference gives ResultTypeBadArgument. A
            // model object, or any object inside a nested call, gets the releasability check. An
            // option object destroyed at top level goes with no check.
            TaggedEntity* found = FindTaggedArg(target, tag);
            // References leave with their instance, never on their own.
            if (!found || found->GetType() == ObjectTypeReference)
                status = ResultTypeBadArgument;
            else if (!IsOptionObjectType(found->GetType()) || target->IsInNestedCall())
                // The model's objects stay while an edit may hold them; an option object is
                // held only by the one-shot call it is handed to, which may be the call whose
                // callback reached here.
                status = target->CheckObjectsReleasable();
            // Any status other than ok, including one from CheckObjectsReleasable, stops before
            // anything is detached or destroyed.
            if (status != ResultTypeOk)
                return;
            // Only instances are detached from sections and features; other objects are destroyed
            // directly.
            if (Instance* instance = dynamic_cast<Instance*>(found))
                ForgetInstance(target, instance);
            found->Destroy();
        });
}

QEL_API_REPLAYABLE_CALL(GetObjectType, ApiCallQuery);
ObjectType GetObjectType(int interaction, int object, ResultType* result)
{
    return Call<ObjectType>(s_GetObjectType, interaction, result,
                            ObjectTagArg(object, "object", CheckArgObjectTag))
        .Run([](Interaction* target, ResultType& status, int tag) {
            // The interaction's own tag is answered first, before any lookup.
            if (tag == target->GetTag())
                return ObjectTypeInteraction;
            TaggedEntity* found = FindTaggedArg(target, tag);
            if (!found)
                status = ResultTypeBadArgument;
            return found ? found->GetType() : ObjectTypeUnknown;
        });
}

QEL_API_REPLAYABLE_CALL(ObjectFindByIdentifier, ApiCallQuery);
int ObjectFindByIdentifier(int interaction, int id, ResultType* result)
{
    return Call<int>(s_ObjectFindByIdentifier, interaction, result, IntArg(id, "id"))
        .ReturnsTag("EntityTag")
        .Run([](Interaction* target, ResultType& status, int identifier) {
            // The search is by entity identifier, not by tag; an unknown identifier gives 0 with
            // ResultTypeBadArgument.
            TaggedEntity* found = target->FindTaggedEntityById(identifier);
            if (!found)
                status = ResultTypeBadArgument;
            return found ? found->GetTag() : 0;
        });
}

// Declared with QEL_API_CALL rather than the replayable form used by the calls around it.
QEL_API_CALL(ObjectSetApplicationData, 0);
void ObjectSetApplicationData(int interaction, int tag, void* data, ResultType* result)
{
    Call(s_ObjectSetApplicationData, interaction, result, DataObjectArg(tag, "tag"),
         PointerArg(data, "data"))
        .Run([data](Interaction*, ResultType&, Object* object, const void*) {
            object->SetApplicationData(data);
        });
}

QEL_API_CALL(ObjectGetApplicationData, ApiCallQuery);
void* ObjectGetApplicationData(int interaction, int tag, ResultType* result)
{
    // Returns journals the returned pointer value itself.
    return Call<void*>(s_ObjectGetApplicationData, interaction, result, DataObjectArg(tag, "tag"))
        .Returns(
            [](JournalArguments& journal, void* data) { journal.WriteJournalReturnPointer(data); })
        .Run(
            [](Interaction*, ResultType&, Object* object) { return object->GetApplicationData(); });
}

QEL_API_REPLAYABLE_CALL(ObjectGetIdentifier, ApiCallQuery);
int ObjectGetIdentifier(int interaction, int tag, ResultType* result)
{
    return Call<int>(s_ObjectGetIdentifier, interaction, result, DataObjectArg(tag, "tag"))
        .Run([](Interaction*, ResultType&, Object* object) { return object->GetEntityId(); });
}

QEL_API_REPLAYABLE_CALL(GetObjects, ApiCallQuery);
int GetObjects(int interaction, ObjectType objectType, Array<int>* objects, ResultType* result)
{
    return Call<int>(s_GetObjects, interaction, result,
                     EnumArg<ObjectType>(objectType, "objectType"),
                     TagListOutput(objects, "objects"))
        .Checks([&](Interaction*) {
            // Read only once the number has been found to name a type.
            return RefusedUnless(objectType != ObjectTypeUnknown &&
                                 objectType != ObjectTypeInteraction);
        })
        .Run([](Interaction* target, ResultType&, ObjectType type, Array<int>* list) {
            std::vector<TaggedEntity*> ofType;
            // Only entities whose type equals the requested one exactly are kept.
            for (TaggedEntity* entity : target->GetTagManager()->GetTaggedEntities())
                if (entity->GetType() == type)
                    ofType.push_back(entity);
            // Replace mode passes the list to ListTags to replace what the array held rather than
            // add to it; the call returns what ListTags returns.
            return ListTags(list, TagListMode::Replace, ofType, TagOf);
        });
}

QEL_API_REPLAYABLE_CALL(GetAllObjects, ApiCallQuery);
int GetAllObjects(int interaction, Array<int>* objects, ResultType* result)
{
    return Call<int>(s_GetAllObjects, interaction, result, TagListOutput(objects, "objects"))
        .Run([](Interaction* target, ResultType&, Array<int>* list) {
            // Every entity the tag manager holds is listed, whatever its type.
            return ListTags(list, TagListMode::Replace,
                            target->GetTagManager()->GetTaggedEntities(), TagOf);
        });
}

}  // namespace QEL
