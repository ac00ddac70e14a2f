// Attribute definitions, attributes and their fields.
#include "EntityOps.h"

#include <algorithm>
#include <cstring>

using namespace brennik;

namespace {

// Looks the tag up in the session's definitions, which are held per session rather than per
// partition. It answers null for any tag that is not a definition, without telling an unknown tag
// from an entity of another class.
const AttdefRecord* FindAttdef(int tag)
{
    auto& defs = CurrentSession()->attdefs;
    auto it = defs.find(tag);
    return it == defs.end() ? nullptr : &it->second;
}

// Unlike FindAttdef, a miss is split into two errors. A tag that names nothing at all (Locate
// gives Kind::None) is bad_tag, and a tag that names some other entity is wrong_class. On success
// *def points into the session map and is writable, which is what the callback and flag setters
// rely on.
int ResolveAttdef(int tag, AttdefRecord** def)
{
    auto& defs = CurrentSession()->attdefs;
    auto it = defs.find(tag);
    if (it == defs.end())
        return Locate(tag).kind == Kind::None ? BQ_ERROR_bad_tag : BQ_ERROR_wrong_class;
    *def = &it->second;
    return 0;
}

// Fills where with the partition holding the attribute, which every attribute call below then
// reads through.
int ResolveAttrib(int tag, Located* where) { return ResolveClass(tag, BQ_CLASS_attrib, where); }

// Resolves a field of an attribute by index and type; `change` gives the writable record.
int ResolveField(int attrib, int field, int type, Located* where, const AttribField** out)
{
    // The attribute is resolved first, so that the field index is checked against this record's
    // own field list. The record is read from the partition's state and is not written here.
    if (int code = ResolveAttrib(attrib, where))
        return code;
    const AttribRecord& record = where->partition->state.attribs.at(attrib);
    // Both the index and the type must match, and either failure gives the same bad_field.
    // Example: a definition with field types {int, real} asked for field 1 as int, or for field 2
    // at all, fails.
    if (field < 0 || field >= static_cast<int>(record.fields.size()))
        return BQ_ERROR_bad_field;
    if (record.fields[field].type != type)
        return BQ_ERROR_bad_field;
    *out = &record.fields[field];
    return 0;
}

// Writes go through the partition's Change(), as every write in this file does, while reads use
// state. Precondition: ResolveField or FieldByName has already checked the attribute and the
// field, because the field index is not checked again here.
AttribField& WritableField(Located& where, int attrib, int field)
{
    return where.partition->Change().attribs.at(attrib).fields[field];
}

// A null name is rejected before the attribute is resolved. The field is found through the
// attribute's definition, since the attribute record itself holds no field names.
int FieldByName(int attrib, const char* name, int type, Located* where, int* field)
{
    if (!name)
        return BQ_ERROR_null_arg;
    if (int code = ResolveAttrib(attrib, where))
        return code;
    const AttribRecord& record = where->partition->state.attribs.at(attrib);
    const AttdefRecord* def = FindAttdef(record.attdef);
    // An attribute whose definition is no longer in the session is reported as bad_tag.
    if (!def)
        return BQ_ERROR_bad_tag;
    // A linear search in which the first field of that name decides. If that field has the wrong
    // type the call gives bad_field and does not look on, and no field of that name gives
    // bad_name.
    for (std::size_t i = 0; i < def->fieldNames.size(); ++i) {
        if (def->fieldNames[i] == name) {
            if (def->fieldTypes[i] != type)
                return BQ_ERROR_bad_field;
            *field = static_cast<int>(i);
            return 0;
        }
    }
    return BQ_ERROR_bad_name;
}

// A pointer to member that picks the ints or the reals vector of an AttribField, so that one
// template serves both kinds of array field.
template <class T>
using ArrayField = std::vector<T> AttribField::*;

// One shape for setting an array field (ints, reals) by index.
template <class T>
int SetArray(const char* function, int attrib, int field, int type, ArrayField<T> member, int n,
             const T* values)
{
    // The count is checked before anything is resolved. n of 0 with null values is accepted and
    // empties the field, because assign is given an empty range.
    return KernelRun(function, [&]() -> int {
        if (n < 0)
            return BQ_ERROR_bad_count;
        if (n > 0 && !values)
            return BQ_ERROR_null_arg;
        // where comes back from ResolveField with the partition, which WritableField then uses to
        // reach the writable record.
        Located where;
        const AttribField* f = nullptr;
        if (int code = ResolveField(attrib, field, type, &where, &f))
            return code;
        (WritableField(where, attrib, field).*member).assign(values, values + n);
        return 0;
    });
}

// One shape for asking an array field (ints, reals) by index.
template <class T>
int AskArray(const char* function, int attrib, int field, int type, ArrayField<T> member, int* n,
             T** values)
{
    // The outputs are cleared before KernelRun, so any failure leaves the caller with 0 and null.
    // That includes a null-argument failure on the other output.
    if (n)
        *n = 0;
    if (values)
        *values = nullptr;
    return KernelRun(function, [&]() -> int {
        // The null check runs inside KernelRun, so that it is reported through the kernel's error
        // path like any other failure.
        if (!n || !values)
            return BQ_ERROR_null_arg;
        Located where;
        const AttribField* f = nullptr;
        if (int code = ResolveField(attrib, field, type, &where, &f))
            return code;
        // OutArray fills n and values from the field's vector, read from state and not through
        // Change().
        OutArray(f->*member, n, values);
        return 0;
    });
}

}  // namespace

// An empty name is bad_name. A name that matches nothing leaves *attdef at 0 and still succeeds.
// BQ_ATTDEF_create_2 keeps names unique in the session, so at most one entry matches; the loop
// does not stop early.
int BQ_ATTDEF_find(const char* name, int* attdef)
{
    return KernelRun("BQ_ATTDEF_find", [&]() -> int {
        if (!name || !attdef)
            return BQ_ERROR_null_arg;
        if (!*name)
            return BQ_ERROR_bad_name;
        *attdef = 0;
        for (const auto& def : CurrentSession()->attdefs)
            if (def.second.name == name)
                *attdef = def.first;
        return 0;
    });
}

// The checks run in order: null pointers, empty name, negative counts, null arrays behind positive
// counts, a duplicate name, then each field type. The tag is taken only once every field has
// passed, so a bad type part way through creates nothing and spends no tag.
int BQ_ATTDEF_create_2(const BQ_ATTDEF_sf_t* form, int* attdef)
{
    return KernelRun("BQ_ATTDEF_create_2", [&]() -> int {
        if (!form || !attdef || !form->name)
            return BQ_ERROR_null_arg;
        if (!*form->name)
            return BQ_ERROR_bad_name;
        if (form->n_owner_types < 0 || form->n_fields < 0)
            return BQ_ERROR_bad_count;
        if ((form->n_owner_types > 0 && !form->owner_types) ||
            (form->n_fields > 0 && (!form->field_types || !form->field_names)))
            return BQ_ERROR_null_arg;
        // Names are unique across the whole session, not per partition, because definitions live
        // on the session.
        Session* s = CurrentSession();
        for (const auto& def : s->attdefs)
            if (def.second.name == form->name)
                return BQ_ERROR_bad_name;
        AttdefRecord def;
        def.name = form->name;
        def.attdefClass = form->attdef_class;
        // With n_owner_types of 0 this assigns an empty range. BQ_ATTRIB_create_empty then finds
        // no allowed owner type, so such a definition can never be given an attribute.
        def.ownerTypes.assign(form->owner_types, form->owner_types + form->n_owner_types);
        for (int i = 0; i < form->n_fields; ++i) {
            int type = form->field_types[i];
            if (type != BQ_FIELD_type_int && type != BQ_FIELD_type_real &&
                type != BQ_FIELD_type_string && type != BQ_FIELD_type_pointer)
                return BQ_ERROR_bad_field;
            def.fieldTypes.push_back(type);
            // A null field name is stored as an empty name, so the field can still be reached by
            // index.
            def.fieldNames.emplace_back(form->field_names[i] ? form->field_names[i] : "");
        }
        *attdef = s->NewTag();
        s->attdefs[*attdef] = def;
        return 0;
    });
}

// The returned pointer points into the definition's own string, not into a kernel array. It must
// not be freed.
int BQ_ATTDEF_ask_name(int attdef, const char** name)
{
    return KernelRun("BQ_ATTDEF_ask_name", [&]() -> int {
        if (!name)
            return BQ_ERROR_null_arg;
        AttdefRecord* def = nullptr;
        if (int code = ResolveAttdef(attdef, &def))
            return code;
        *name = def->name.c_str();
        return 0;
    });
}

// The whole callback table is copied, replacing any table registered before.
int BQ_ATTDEF_register_cb(int attdef, const BQ_ATTDEF_callback_fns_t* fns)
{
    return KernelRun("BQ_ATTDEF_register_cb", [&]() -> int {
        if (!fns)
            return BQ_ERROR_null_arg;
        AttdefRecord* def = nullptr;
        if (int code = ResolveAttdef(attdef, &def))
            return code;
        def->callbacks = *fns;
        return 0;
    });
}

// The flags are copied by value. BQ_ATTDEF_ask_callback_flags gives back exactly the last set.
int BQ_ATTDEF_set_callback_flags(int attdef, const BQ_ATTDEF_callback_flags_t* flags)
{
    return KernelRun("BQ_ATTDEF_set_callback_flags", [&]() -> int {
        if (!flags)
            return BQ_ERROR_null_arg;
        AttdefRecord* def = nullptr;
        if (int code = ResolveAttdef(attdef, &def))
            return code;
        def->flags = *flags;
        return 0;
    });
}

int BQ_ATTDEF_ask_callback_flags(int attdef, BQ_ATTDEF_callback_flags_t* flags)
{
    return KernelRun("BQ_ATTDEF_ask_callback_flags", [&]() -> int {
        if (!flags)
            return BQ_ERROR_null_arg;
        AttdefRecord* def = nullptr;
        if (int code = ResolveAttdef(attdef, &def))
            return code;
        *flags = def->flags;
        return 0;
    });
}

// The definition is resolved before the owner, so a bad definition is reported even when the owner
// is bad as well.
int BQ_ATTRIB_create_empty(int owner, int attdef, int* attrib)
{
    return KernelRun("BQ_ATTRIB_create_empty", [&]() -> int {
        if (!attrib)
            return BQ_ERROR_null_arg;
        AttdefRecord* def = nullptr;
        if (int code = ResolveAttdef(attdef, &def))
            return code;
        Located where;
        if (int code = Resolve(owner, &where))
            return code;
        // Definitions, marks, partitions and attributes themselves cannot carry attributes,
        // whatever the definition allows.
        if (where.kind == Kind::Attdef || where.kind == Kind::PMark ||
            where.kind == Kind::Partition || where.kind == Kind::Attrib)
            return BQ_ERROR_bad_owner;
        // The owner's class need only be a subclass of one listed owner type. For example, if
        // faces are allowed, any class that IsSubclass ranks under face passes.
        int cls = ClassOf(where);
        bool allowed = false;
        for (int type : def->ownerTypes)
            allowed = allowed || IsSubclass(cls, type);
        if (!allowed)
            return BQ_ERROR_bad_owner;
        AttribRecord record;
        record.attdef = attdef;
        record.owner = owner;
        // One empty field is made per field type of the definition, in the same order. A field
        // index is therefore both a definition index and a record index.
        for (int type : def->fieldTypes) {
            AttribField field;
            field.type = type;
            record.fields.push_back(field);
        }
        // The tag comes from the session but the record lives in the owner's partition. attribsOf
        // keeps each owner's attributes in creation order, which ask_first_attrib and ask_attribs
        // answer in.
        int tag = CurrentSession()->NewTag();
        // Change() is taken only after every check has passed, so a failing create never touches
        // the partition.
        PartitionState& st = where.partition->Change();
        st.attribs[tag] = record;
        st.attribsOf[owner].push_back(tag);
        *attrib = tag;
        return 0;
    });
}

// Reads the definition tag stored at creation; it is never changed afterwards in this file.
int BQ_ATTRIB_ask_attdef(int attrib, int* attdef)
{
    return KernelRun("BQ_ATTRIB_ask_attdef", [&]() -> int {
        if (!attdef)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveAttrib(attrib, &where))
            return code;
        *attdef = where.partition->state.attribs.at(attrib).attdef;
        return 0;
    });
}

// Gives the owner tag recorded at creation, which may be a group, a body, a sub-entity or a
// geometry.
int BQ_ATTRIB_ask_owner(int attrib, int* owner)
{
    return KernelRun("BQ_ATTRIB_ask_owner", [&]() -> int {
        if (!owner)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveAttrib(attrib, &where))
            return code;
        *owner = where.partition->state.attribs.at(attrib).owner;
        return 0;
    });
}

// Field type and member are fixed together here, so an int field is always written into ints.
int BQ_ATTRIB_set_ints(int attrib, int field, int n, const int* values)
{
    return SetArray("BQ_ATTRIB_set_ints", attrib, field, BQ_FIELD_type_int, &AttribField::ints, n,
                    values);
}

int BQ_ATTRIB_ask_ints(int attrib, int field, int* n, int** values)
{
    return AskArray("BQ_ATTRIB_ask_ints", attrib, field, BQ_FIELD_type_int, &AttribField::ints, n,
                    values);
}

// n is a zero-based index into the field's ints. Out of range gives bad_value, not bad_field; for
// example, with 3 ints stored, n = 3 fails.
int BQ_ATTRIB_ask_nth_int(int attrib, int field, int n, int* value)
{
    return KernelRun("BQ_ATTRIB_ask_nth_int", [&]() -> int {
        if (!value)
            return BQ_ERROR_null_arg;
        Located where;
        const AttribField* f = nullptr;
        if (int code = ResolveField(attrib, field, BQ_FIELD_type_int, &where, &f))
            return code;
        if (n < 0 || n >= static_cast<int>(f->ints.size()))
            return BQ_ERROR_bad_value;
        *value = f->ints[n];
        return 0;
    });
}

// The same path as set_ints, over the reals member and the real field type.
int BQ_ATTRIB_set_doubles(int attrib, int field, int n, const double* values)
{
    return SetArray("BQ_ATTRIB_set_doubles", attrib, field, BQ_FIELD_type_real, &AttribField::reals,
                    n, values);
}

int BQ_ATTRIB_ask_doubles(int attrib, int field, int* n, double** values)
{
    return AskArray("BQ_ATTRIB_ask_doubles", attrib, field, BQ_FIELD_type_real, &AttribField::reals,
                    n, values);
}

// The text is copied into the field. An empty text is accepted and stored.
int BQ_ATTRIB_set_string(int attrib, int field, const char* text)
{
    return KernelRun("BQ_ATTRIB_set_string", [&]() -> int {
        if (!text)
            return BQ_ERROR_null_arg;
        Located where;
        const AttribField* f = nullptr;
        if (int code = ResolveField(attrib, field, BQ_FIELD_type_string, &where, &f))
            return code;
        WritableField(where, attrib, field).text = text;
        return 0;
    });
}

// The output is cleared first so that a failure leaves null. On success the kernel array always
// holds the characters plus a terminating NUL, so even text of no characters yields a one-byte
// array rather than null.
int BQ_ATTRIB_ask_string(int attrib, int field, char** text)
{
    if (text)
        *text = nullptr;
    return KernelRun("BQ_ATTRIB_ask_string", [&]() -> int {
        if (!text)
            return BQ_ERROR_null_arg;
        Located where;
        const AttribField* f = nullptr;
        if (int code = ResolveField(attrib, field, BQ_FIELD_type_string, &where, &f))
            return code;
        std::vector<char> chars(f->text.begin(), f->text.end());
        chars.push_back('\0');
        *text = KernelArray(chars);
        return 0;
    });
}

// The pointer values themselves are stored; what they point to is neither copied nor owned. The
// field is found by name and must be of pointer type.
int BQ_ATTRIB_set_named_pointers(int attrib, const char* field_name, int n, void* const* pointers)
{
    return KernelRun("BQ_ATTRIB_set_named_pointers", [&]() -> int {
        if (n < 0)
            return BQ_ERROR_bad_count;
        if (n > 0 && !pointers)
            return BQ_ERROR_null_arg;
        Located where;
        int field = 0;
        if (int code = FieldByName(attrib, field_name, BQ_FIELD_type_pointer, &where, &field))
            return code;
        WritableField(where, attrib, field).pointers.assign(pointers, pointers + n);
        return 0;
    });
}

// Reads straight from the partition's state at the index FieldByName found, which has already
// checked both the index and the pointer type.
int BQ_ATTRIB_ask_named_pointers(int attrib, const char* field_name, int* n, void*** pointers)
{
    if (n)
        *n = 0;
    if (pointers)
        *pointers = nullptr;
    return KernelRun("BQ_ATTRIB_ask_named_pointers", [&]() -> int {
        if (!n || !pointers)
            return BQ_ERROR_null_arg;
        Located where;
        int field = 0;
        if (int code = FieldByName(attrib, field_name, BQ_FIELD_type_pointer, &where, &field))
            return code;
        OutArray(where.partition->state.attribs.at(attrib).fields[field].pointers, n, pointers);
        return 0;
    });
}

namespace {
// The group's sole member, when it holds one entity of the partition that is in no other group,
// and the first pointer of the field named by its first attribute of the definition: what
// BQ_GROUP_ask_entities, BQ_ENTITY_ask_owning_groups, BQ_ENTITY_ask_attribs and
// BQ_ATTRIB_ask_named_pointers answer of it, read from the partition's state at once. Where one
// of those calls would fail, no member is given, so that the caller asks them one by one.
void AskSoleMember(const PartitionState& state, int group, int attdef, const AttdefRecord* def,
                   const char* fieldName, BQ_ATTRIB_sole_member_r_t& answer)
{
    // With a definition asked for, a missing definition or field name gives no member at all, so
    // the caller falls back to the single calls.
    if (attdef != 0 && (!def || !fieldName))
        return;
    const auto record = state.groups.find(group);
    // The owner must be a group of this partition with exactly one member.
    if (record == state.groups.end() || record->second.members.size() != 1)
        return;
    const int member = record->second.members.front();
    // The member must be a sub-entity or a body held in this same partition.
    if (!state.subOwner.count(member) && !state.bodies.count(member))
        return;
    // The member must belong to no group other than this one.
    const std::vector<int>* owning = state.groups.OwningHeld(member);
    if (!owning || owning->size() != 1 || owning->front() != group)
        return;
    void* pointer = nullptr;
    const auto held = state.attribsOf.find(group);
    // When the group carries no attribute of the definition, the member is still given, with a
    // null pointer.
    if (attdef != 0 && held != state.attribsOf.end()) {
        const auto first = std::find_if(held->second.begin(), held->second.end(), [&](int a) {
            return state.attribs.at(a).attdef == attdef;
        });
        if (first != held->second.end()) {
            const AttribRecord& attrib = state.attribs.at(*first);
            const auto& names = def->fieldNames;
            // The name is compared as std::string against the C string. A missing name, a
            // non-pointer field or an index past the record's fields all abandon the answer,
            // leaving no member.
            const auto field = std::find(names.begin(), names.end(), fieldName);
            const auto index = static_cast<std::size_t>(field - names.begin());
            if (field == names.end() || def->fieldTypes[index] != BQ_FIELD_type_pointer ||
                index >= attrib.fields.size())
                return;
            const std::vector<void*>& pointers = attrib.fields[index].pointers;
            // A field holding no pointers answers null, the same as having no attribute.
            pointer = pointers.empty() ? nullptr : pointers.front();
        }
    }
    answer.member = member;
    answer.first_pointer = pointer;
}

// Every attribute owner that belongs to a part: the body, its topology, its groups, its
// attached geometry.
std::vector<int> OwnersOfPart(const Located& part)
{
    // Owners are listed as the body, then faces, edges, vertices, its groups and attached
    // geometry; this is the order of the results in BQ_PART_ask_all_attribs. The located part must
    // carry a body record.
    const BodyRecord& body = *part.body;
    std::vector<int> owners{body.tag};
    for (const std::vector<int>* list : {&body.faces, &body.edges, &body.vertices})
        owners.insert(owners.end(), list->begin(), list->end());
    for (int g : part.partition->state.groups.OfPart(body.tag))
        owners.push_back(g);
    owners.insert(owners.end(), body.attachedGeoms.begin(), body.attachedGeoms.end());
    return owners;
}
}  // namespace

// Per-item failures never fail the call. An attribute that does not resolve leaves its answer all
// zeros, and an unknown definition leaves def null, so no answer gets a member.
int BQ_ATTRIB_ask_sole_members(int n, const int* attribs, int attdef, const char* field_name,
                               BQ_ATTRIB_sole_member_r_t* answers)
{
    return KernelRun("BQ_ATTRIB_ask_sole_members", [&]() -> int {
        if (n < 0)
            return BQ_ERROR_bad_count;
        if (n > 0 && (!attribs || !answers))
            return BQ_ERROR_null_arg;
        const AttdefRecord* def = attdef != 0 ? FindAttdef(attdef) : nullptr;
        for (int i = 0; i < n; ++i) {
            BQ_ATTRIB_sole_member_r_t& answer = answers[i];
            // Each answer is reset before anything is resolved, so a skipped item never keeps
            // stale values from the caller.
            answer = BQ_ATTRIB_sole_member_r_t{0, 0, nullptr};
            Located where;
            if (ResolveAttrib(attribs[i], &where) != 0)
                continue;
            const PartitionState& state = where.partition->state;
            // AskSoleMember treats the owner as a group. When the owner is not a group, only owner
            // is filled in.
            answer.owner = state.attribs.at(attribs[i]).owner;
            AskSoleMember(state, answer.owner, attdef, def, field_name, answer);
        }
        return 0;
    });
}

// An attdef of 0 means all of the entity's attributes. A non-zero attdef that is unknown is
// bad_tag, checked only after the entity has resolved.
int BQ_ENTITY_ask_attribs(int entity, int attdef, int* n, int** attribs)
{
    if (n)
        *n = 0;
    if (attribs)
        *attribs = nullptr;
    return KernelRun("BQ_ENTITY_ask_attribs", [&]() -> int {
        if (!n || !attribs)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = Resolve(entity, &where))
            return code;
        if (attdef != 0 && !FindAttdef(attdef))
            return BQ_ERROR_bad_tag;
        // Definitions live outside partitions and own no attributes.
        if (where.kind == Kind::Attdef)
            return BQ_ERROR_wrong_class;
        const PartitionState& state = where.partition->state;
        auto it = state.attribsOf.find(entity);
        if (it == state.attribsOf.end())
            return 0;
        // Made at its size in one go: an entity holds an attribute or two, asked of thousands of
        // entities a step.
        OutArrayIf(
            it->second, [&](int a) { return attdef == 0 || state.attribs.at(a).attdef == attdef; },
            n, attribs);
        return 0;
    });
}

// Unlike ask_attribs, this call has no attdef-0 case: the definition must be found. *attrib is
// written only after the checks pass, as the first match in creation order, or 0 when there is
// none.
int BQ_ENTITY_ask_first_attrib(int entity, int attdef, int* attrib)
{
    return KernelRun("BQ_ENTITY_ask_first_attrib", [&]() -> int {
        if (!attrib)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = Resolve(entity, &where))
            return code;
        if (!FindAttdef(attdef))
            return BQ_ERROR_bad_tag;
        if (where.kind == Kind::Attdef)
            return BQ_ERROR_wrong_class;
        *attrib = 0;
        auto it = where.partition->state.attribsOf.find(entity);
        if (it != where.partition->state.attribsOf.end())
            for (int a : it->second)
                if (where.partition->state.attribs.at(a).attdef == attdef) {
                    *attrib = a;
                    break;
                }
        return 0;
    });
}

// Attributes of one definition across every owner of the part, grouped by owner in OwnersOfPart's
// order.
int BQ_PART_ask_all_attribs(int part, int attdef, int* n, int** attribs)
{
    if (n)
        *n = 0;
    if (attribs)
        *attribs = nullptr;
    return KernelRun("BQ_PART_ask_all_attribs", [&]() -> int {
        if (!n || !attribs)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(part, BQ_CLASS_part, &where))
            return code;
        if (!FindAttdef(attdef))
            return BQ_ERROR_bad_tag;
        std::vector<int> list;
        const PartitionState& st = where.partition->state;
        for (int owner : OwnersOfPart(where)) {
            auto it = st.attribsOf.find(owner);
            if (it == st.attribsOf.end())
                continue;
            for (int a : it->second)
                if (st.attribs.at(a).attdef == attdef)
                    list.push_back(a);
        }
        OutArray(list, n, attribs);
        return 0;
    });
}

// Every definition in the list is checked before anything is collected, so one unknown tag deletes
// nothing.
int BQ_PART_delete_attribs(int part, int n_attdefs, const int* attdefs,
                           const BQ_PART_delete_attribs_o_t* options)
{
    return KernelRun("BQ_PART_delete_attribs", [&]() -> int {
        if (n_attdefs < 0)
            return BQ_ERROR_bad_count;
        if (n_attdefs > 0 && !attdefs)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(part, BQ_CLASS_part, &where))
            return code;
        for (int i = 0; i < n_attdefs; ++i)
            if (!FindAttdef(attdefs[i]))
                return BQ_ERROR_bad_tag;
        // Without options, or with owner_class 0, attributes of every owner class are taken.
        int ownerClass = options ? options->owner_class : 0;
        std::vector<int> doomed;
        const PartitionState& st = where.partition->state;
        for (int owner : OwnersOfPart(where)) {
            auto it = st.attribsOf.find(owner);
            if (it == st.attribsOf.end())
                continue;
            if (ownerClass != 0 && !IsSubclass(ClassOf(Locate(owner)), ownerClass))
                continue;
            for (int a : it->second)
                for (int i = 0; i < n_attdefs; ++i)
                    if (st.attribs.at(a).attdef == attdefs[i])
                        doomed.push_back(a);
        }
        // Doomed attributes are collected first and then deleted in one BQ_ENTITY_delete call. Its
        // code is returned as is, and having nothing to delete is success.
        if (!doomed.empty())
            return BQ_ENTITY_delete(static_cast<int>(doomed.size()), doomed.data());
        return 0;
    });
}
