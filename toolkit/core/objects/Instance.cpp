/*
 * Places a kernel body in an interaction with a transform, and keeps a list of references that
 * belong to the placement. Create checks that the tag is a body, adds it to the interaction's seen
 * bodies and files the new object. Each setter records the change for rollback before altering
 * state, and CopyState moves the state rollback carries. In the save file the body is stored as a
 * part id plus body index and turned back into a tag when read. A test hook builds instances that
 * break validity rules, chosen by a kind number.
 */
#include "core/objects/Instance.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/EntityCasts.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "core/persist/XMLIO.h"

#include <algorithm>

namespace QEL {

Instance::Instance(Interaction* interaction, int body, const double (*matrix)[4])
    : SavedObject(interaction), m_body(body)
{
    if (matrix)
        m_xform.SetFrom4x4(matrix);
    SetType(ObjectTypeInstance);
    // The creation is recorded only with an interaction and a nonzero body. CreateFromXML
    // constructs with body 0 and records after a successful read instead.
    if (interaction && body != 0)
        RecordCreated();
}

Instance::~Instance() = default;

// Installs the casts so DowncastEntity<Instance> and UpcastEntity work from files that cannot see
// this class.
QEL_INSTALL_ENTITY_CASTS(Instance)

Instance* Instance::Create(Interaction* interaction, int body, const double (*matrix)[4])
{
    // Only a body can be placed, checks on or off: anything else would stay among the seen
    // bodies and make every later save of the interaction fail.
    if (GetEntityClass(body) != KernelClassBody)
        return nullptr;
    // The body is added to the seen bodies before the object exists, so it is filed even if
    // nothing else touches it.
    if (interaction)
        interaction->AddSeenBody(body);
    Instance* instance = new Instance(interaction, body, matrix);
    instance->AddToInteraction();
    return instance;
}

bool Instance::CheckValidity(std::vector<TaggedEntity*>& badObjects,
                             std::vector<InvalidityType>& codes)
{
    // Keeps the base findings, then appends its own. Several findings can name this instance.
    Object::CheckValidity(badObjects, codes);
    if (GetType() != ObjectTypeInstance) {
        badObjects.push_back(this);
        codes.push_back(InvalidityTypeBadObject);
    }
    if (!IsEntity(m_body) || GetEntityClass(m_body) != KernelClassBody) {
        badObjects.push_back(this);
        codes.push_back(InvalidityTypeBadBrennikEntity);
    }
    Interaction* interaction = GetInteraction();
    // Each entry must be non-null, upcast to a tagged object, be known to the interaction and
    // downcast back to Reference. Any miss adds one BadPointer finding for that entry.
    for (Reference* reference : m_references) {
        TaggedEntity* asEntity = reference ? UpcastEntity(reference) : nullptr;
        if (!asEntity || !interaction || !interaction->IsKnownObject(asEntity) ||
            !DowncastEntity<Reference>(asEntity)) {
            badObjects.push_back(this);
            codes.push_back(InvalidityTypeBadPointer);
        }
    }
    return badObjects.empty();
}

void Instance::CopyState(const Instance& from)
{
    m_xform = from.m_xform;
    m_body = from.m_body;
    // Copies the pointers only: the snapshot and the live object then share the same Reference
    // objects.
    m_references = from.m_references;
}

void Instance::Destroy()
{
    // Walks a copy, so the loop still holds if destroying a reference takes it out of this list.
    const std::list<Reference*> references = m_references;
    for (Reference* reference : references)
        if (TaggedEntity* asEntity = UpcastEntity(reference))
            asEntity->Destroy();
    TaggedEntity::Destroy();
}

// Beyond the base comparison, only the transform is compared; the body and the references are not.
bool Instance::Compare(TaggedEntity* other)
{
    if (!TaggedEntity::Compare(other))
        return false;
    Instance* instance = dynamic_cast<Instance*>(other);
    return instance && m_xform.IsEqual(instance->m_xform);
}

void Instance::RemoveReference(Reference* reference)
{
    // A reference that is not in the list records nothing. Only its first occurrence is erased.
    auto found = std::find(m_references.begin(), m_references.end(), reference);
    if (found == m_references.end())
        return;
    RecordModified();
    m_references.erase(found);
}

bool Instance::DoIO(XMLIO& xmlio)
{
    if (!xmlio.BeginElement("Instance"))
        return false;
    bool done = DoIOID(xmlio);
    const int id = GetEntityId();
    int partId = 0;
    int bodyIndex = 0;
    // When writing, the body tag is turned into a part id and index. When reading, those fields
    // come from the file.
    if (done && !xmlio.IsReading())
        done = xmlio.FindBodyIDAndIndex(m_body, partId, bodyIndex);
    done = done && xmlio.DoIOIDReference("partRef", partId) && xmlio.DoIO("bodyIndex", bodyIndex);
    if (done && xmlio.IsReading()) {
        const int body = xmlio.FindBodyByIdAndIndex(partId, bodyIndex);
        // A body that the file's map does not give marks an error against this object's id and
        // fails the read.
        if (body == 0) {
            xmlio.AddError(id, XMLErrorCodeBodyNotInMap);
            done = false;
        } else {
            m_body = body;
            if (Interaction* interaction = GetInteraction())
                interaction->AddSeenBody(body);
        }
    }
    done = done && xmlio.DoIO(m_xform, true);
    // The element is closed whether or not the steps succeeded.
    xmlio.EndElement(true);
    return done;
}

Instance* Instance::CreateFromXML(Interaction* interaction, XMLIO& xmlio)
{
    if (!xmlio.IsReading())
        return nullptr;
    Instance* instance = new Instance(interaction, 0, nullptr);
    if (!instance->DoIO(xmlio)) {
        // A failed read destroys the half-built instance, so nothing is left filed.
        instance->Destroy();
        return nullptr;
    }
    instance->RecordCreated();
    instance->AddToInteraction();
    return instance;
}

void Instance::SetXform(const Xform& xform)
{
    RecordModified();
    m_xform = xform;
}

void Instance::SetBodyTag(int body)
{
    RecordModified();
    if (Interaction* interaction = GetInteraction())
        interaction->AddSeenBody(body);
    m_body = body;
}

void Instance::AddReference(Reference* reference)
{
    RecordModified();
    m_references.push_back(reference);
}

Instance* Instance::TestCreateInvalid(int kind, Interaction* interaction, int body,
                                      const double (*matrix)[4], Reference* reference)
{
    // Kinds run from 1 to 9. Kind 3, and any other kind without a case, gives an instance with
    // nothing altered.
    if (kind < 1 || kind > 9)
        return nullptr;
    if (kind == 9) {
        // Kind 9 gets an id and tag from the interaction but no interaction pointer, no creation
        // record and no filing.
        Instance* detached = new Instance(nullptr, body, matrix);
        if (interaction) {
            detached->SetEntityId(interaction->NextEntityId());
            detached->SetTag(interaction->CreateTag(detached));
        }
        return detached;
    }
    Instance* instance = new Instance(interaction, body, matrix);
    switch (kind) {
        case 1:
            instance->SetType(ObjectTypeUnknown);
            break;
        case 2:
            instance->m_body = 0;
            break;
        case 4:
        case 5:
            // Kinds 4 and 5 add the given reference as is, null included.
            instance->m_references.push_back(reference);
            break;
        case 6:
            instance->ReleaseTag();
            break;
        case 7:
            instance->SetEntityId(0);
            break;
        case 8:
            if (interaction)
                instance->SetEntityId(interaction->GetEntityIdCounter() + 1);
            break;
        default:
            break;
    }
    return instance;
}

// Skips Instance::Destroy, so the instance's references are not destroyed with it.
void Instance::TestDestroyInvalid(int) { TaggedEntity::Destroy(); }

}  // namespace QEL
