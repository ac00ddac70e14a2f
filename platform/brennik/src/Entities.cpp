// Entity calls: classes, identifiers, partitions, copy and delete, application items.
#include "BodyStore.h"
#include "EntityOps.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <Geom_Geometry.hxx>

#include <algorithm>

using namespace brennik;

namespace {

bool IsEntityKind(Kind kind) { return kind != Kind::None && kind != Kind::AppItem; }

// A copy of a body in the same partition: new tags, the same identifiers, copies of the
// attributes (copy callbacks fire) and of the groups and attached geometry.
int CopyBody(Partition& partition, const BodyRecord& source)
{
    // Sub-entity tags are made by BuildBodyRecord below. The body's own tag is drawn here so that
    // the record can be built under it and tagMap can start from it.
    Session* s = CurrentSession();
    // The copy takes new geometry (copyGeom true) but no mesh (copyMesh false). Modified() later
    // gives each source sub-shape's image in the copy.
    BRepBuilderAPI_Copy copier(source.shape, Standard_True, Standard_False);
    TopoDS_Shape shape = copier.Shape();
    int bodyTag = s->NewTag();
    // Map from copied sub-shape back to the source entity.
    ShapeTagMap back;
    // Maps each copied sub-shape, taken as the first image of its source, back to the source
    // entity's tag. A sub-shape whose image list is empty gets no entry, so its copy carries no
    // identifier.
    for (const auto& sub : source.subs) {
        const TopTools_ListOfShape& images = copier.Modified(sub.second.shape);
        if (!images.IsEmpty())
            back.Bind(images.First(), sub.first);
    }
    // The callback is asked about each sub-shape of the copy. A sub-shape found in `back` keeps
    // its source's identifier, and any other gets an empty Carried. Passing source.nextIdentifier
    // lets numbering continue from the source's counter.
    BodyPtr copy = BuildBodyRecord(
        *s, bodyTag, shape, nullptr,
        [&](const TopoDS_Shape& sub) {
            const int* from = back.Seek(sub);
            return from ? Carried{0, source.subs.at(*from).identifier} : Carried{};
        },
        source.nextIdentifier);
    // A separate record is made from the built one so that the body identifier and addonData can
    // be set on it before it is installed.
    auto record = std::make_shared<BodyRecord>(*copy);
    record->identifier = source.identifier;
    record->addonData = source.addonData;
    // Pairs every source tag with its copy's tag: the body, its sub-entities, then attached
    // geometry and groups. Group members are remapped through it, and each pair gets its
    // attributes copied.
    std::map<int, int> tagMap;
    tagMap[source.tag] = bodyTag;
    // Only sub-entities that have an image and whose image got a tag in the new record enter the
    // map. Any other is treated as uncopied.
    for (const auto& sub : source.subs) {
        const TopTools_ListOfShape& images = copier.Modified(sub.second.shape);
        if (images.IsEmpty())
            continue;
        const int* tag = record->shapeToTag.Seek(images.First());
        if (tag)
            tagMap[sub.first] = *tag;
    }
    // Each attached free geometry is duplicated under a new tag, and its part is set to the new
    // body. The partition is marked changed once, before this first write.
    PartitionState& st = partition.Change();
    for (int geom : source.attachedGeoms) {
        FreeGeomRecord g = st.freeGeoms.at(geom);
        g.part = bodyTag;
        int tag = s->NewTag();
        st.freeGeoms[tag] = g;
        record->attachedGeoms.push_back(tag);
        tagMap[geom] = tag;
    }
    // Strips any of the source's attached-geometry tags from the new record, leaving only the
    // copies pushed above. The new tags are fresh, so none of them is removed.
    record->attachedGeoms.erase(
        std::remove_if(record->attachedGeoms.begin(), record->attachedGeoms.end(),
                       [&](int g) {
                           return std::find(source.attachedGeoms.begin(),
                                            source.attachedGeoms.end(),
                                            g) != source.attachedGeoms.end();
                       }),
        record->attachedGeoms.end());
    // The body is installed before groups and attributes are copied, since both refer to its tags.
    InstallBody(st, record);
    std::vector<std::pair<int, int>> groups;
    for (int g : partition.state.groups.OfPart(source.tag)) {
        GroupRecord copyGroup = partition.state.groups.at(g);
        copyGroup.part = bodyTag;
        // A member with no copy becomes 0 and is then removed. For example, members {5, 9}, where
        // only 5 has a copy 21, become {21}.
        for (int& m : copyGroup.members)
            m = tagMap.count(m) ? tagMap[m] : 0;
        copyGroup.members.erase(std::remove(copyGroup.members.begin(), copyGroup.members.end(), 0),
                                copyGroup.members.end());
        // Old and new group tags are kept so that group attributes can be copied too. They enter
        // tagMap only after the loop, because remapping members uses tagMap.
        groups.emplace_back(g, s->NewTag());
        partition.Change().groups.Put(groups.back().second, std::move(copyGroup));
    }
    for (const auto& g : groups)
        tagMap[g.first] = g.second;
    // Runs once per pair, so attribute copy callbacks fire for the body, every mapped sub-entity,
    // geometry and group.
    for (const auto& entry : tagMap)
        CopyAttributes(partition, entry.first, entry.second, AttribEvent::Copy);
    return bodyTag;
}

}  // namespace

int BQ_CLASS_is_subclass(int cls, int super, bool* is_subclass)
{
    return KernelRun(
        "BQ_CLASS_is_subclass",
        [&]() -> int {
            if (!is_subclass)
                return BQ_ERROR_null_arg;
            *is_subclass = IsSubclass(cls, super);
            return 0;
        },
        false);
}

// Anything Locate finds counts, except application items and unknown tags.
int BQ_ENTITY_is(int tag, bool* is_entity)
{
    return KernelRun("BQ_ENTITY_is", [&]() -> int {
        if (!is_entity)
            return BQ_ERROR_null_arg;
        *is_entity = IsEntityKind(Locate(tag).kind);
        return 0;
    });
}

int BQ_ENTITY_is_geom(int tag, bool* is_geom)
{
    return KernelRun("BQ_ENTITY_is_geom", [&]() -> int {
        if (!is_geom)
            return BQ_ERROR_null_arg;
        Located where = Locate(tag);
        *is_geom = where.kind == Kind::BodyGeom || where.kind == Kind::FreeGeom;
        return 0;
    });
}

int BQ_ENTITY_is_topol(int tag, bool* is_topol)
{
    return KernelRun("BQ_ENTITY_is_topol", [&]() -> int {
        if (!is_topol)
            return BQ_ERROR_null_arg;
        Located where = Locate(tag);
        *is_topol = where.kind == Kind::Body || where.kind == Kind::Sub || where.kind == Kind::Fin;
        return 0;
    });
}

int BQ_ENTITY_ask_class(int tag, int* cls)
{
    return KernelRun("BQ_ENTITY_ask_class", [&]() -> int {
        if (!cls)
            return BQ_ERROR_null_arg;
        Located where = Locate(tag);
        if (!IsEntityKind(where.kind))
            return BQ_ERROR_bad_tag;
        *cls = ClassOf(where);
        return 0;
    });
}

int BQ_ENTITY_ask_identifier(int tag, int* identifier)
{
    return KernelRun("BQ_ENTITY_ask_identifier", [&]() -> int {
        if (!identifier)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = Resolve(tag, &where))
            return code;
        switch (where.kind) {
            case Kind::Body:
                *identifier = where.body->identifier;
                return 0;
            case Kind::Sub:
                *identifier = where.body->subs.at(tag).identifier;
                return 0;
            case Kind::BodyGeom:
                *identifier = where.body->geoms.at(tag).identifier;
                return 0;
            // A fin has no stored identifier; its tag is returned in its place.
            case Kind::Fin:
                *identifier = tag;
                return 0;
            case Kind::FreeGeom:
                *identifier = where.partition->state.freeGeoms.at(tag).identifier;
                return 0;
            default:
                return BQ_ERROR_wrong_class;
        }
    });
}

int BQ_ENTITY_ask_partition(int tag, int* partition)
{
    return KernelRun("BQ_ENTITY_ask_partition", [&]() -> int {
        if (!partition)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = Resolve(tag, &where))
            return code;
        if (where.kind == Kind::Attdef)
            return BQ_ERROR_wrong_class;
        *partition = where.partition->tag;
        return 0;
    });
}

int BQ_PART_find_entity_by_ident(int part, int cls, int identifier, int* entity)
{
    return KernelRun("BQ_PART_find_entity_by_ident", [&]() -> int {
        if (!entity)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(part, BQ_CLASS_part, &where))
            return code;
        // A not-found result is *entity = 0 with code 0, not an error.
        const BodyRecord& body = *where.body;
        *entity = 0;
        // IsSubclass(x, cls) asks whether x's class falls under the requested cls, so a broader
        // cls matches more kinds. A body match returns at once.
        if (IsSubclass(BQ_CLASS_body, cls) && body.identifier == identifier) {
            *entity = body.tag;
            return 0;
        }
        // No loop stops at a match, so the last match wins. If a face and an edge share identifier
        // 7 and cls covers both, the edge is returned. Vertices and then geometry override
        // anything found earlier.
        for (int tag : body.faces)
            if (body.subs.at(tag).identifier == identifier && IsSubclass(BQ_CLASS_face, cls))
                *entity = tag;
        for (int tag : body.edges)
            if (body.subs.at(tag).identifier == identifier && IsSubclass(BQ_CLASS_edge, cls))
                *entity = tag;
        for (int tag : body.vertices)
            if (body.subs.at(tag).identifier == identifier && IsSubclass(BQ_CLASS_vertex, cls))
                *entity = tag;
        for (const auto& g : body.geoms)
            if (g.second.identifier == identifier && IsSubclass(g.second.data.cls, cls))
                *entity = g.first;
        for (int tag : body.attachedGeoms) {
            const FreeGeomRecord& g = where.partition->state.freeGeoms.at(tag);
            if (g.identifier == identifier && IsSubclass(g.data.cls, cls))
                *entity = tag;
        }
        return 0;
    });
}

int BQ_ENTITY_copy(int tag, int* copy)
{
    return KernelRun("BQ_ENTITY_copy", [&]() -> int {
        if (!copy)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = Resolve(tag, &where))
            return code;
        Session* s = CurrentSession();
        Partition& p = *where.partition;
        switch (where.kind) {
            // Only bodies, geometry and transforms can be copied. Every other kind is refused with
            // wrong_class.
            case Kind::Body:
                *copy = CopyBody(p, *where.body);
                return 0;
            case Kind::BodyGeom:
            // A copy of geometry is always a free geometry in the same partition, even when the
            // source belongs to a body. It takes the partition's next free identifier, read before
            // Change() and then advanced.
            case Kind::FreeGeom: {
                FreeGeomRecord g;
                g.data = *GeomOf(where);
                g.identifier = p.state.nextFreeIdentifier;
                int newTag = s->NewTag();
                PartitionState& st = p.Change();
                st.nextFreeIdentifier++;
                st.freeGeoms[newTag] = g;
                *copy = newTag;
                return 0;
            }
            case Kind::Transf: {
                int newTag = s->NewTag();
                PartitionState& st = p.Change();
                st.transfs[newTag] = st.transfs.at(tag);
                *copy = newTag;
                return 0;
            }
            default:
                return BQ_ERROR_wrong_class;
        }
    });
}

int BQ_ENTITY_delete(int n, const int* entities)
{
    return KernelRun("BQ_ENTITY_delete", [&]() -> int {
        if (n < 0)
            return BQ_ERROR_bad_count;
        if (n > 0 && !entities)
            return BQ_ERROR_null_arg;
        // Every tag is checked before anything is deleted, so one bad or wrong-class entry leaves
        // all of them in place.
        for (int i = 0; i < n; ++i) {
            Located where;
            if (int code = Resolve(entities[i], &where))
                return code;
            switch (where.kind) {
                case Kind::Body:
                case Kind::FreeGeom:
                case Kind::Transf:
                case Kind::Group:
                case Kind::Attrib:
                    break;
                default:
                    return BQ_ERROR_wrong_class;
            }
        }
        for (int i = 0; i < n; ++i) {
            int tag = entities[i];
            Located where = Locate(tag);  // an earlier entry may have taken this one with it
            if (where.kind == Kind::None)
                continue;
            Partition& p = *where.partition;
            switch (where.kind) {
                case Kind::Body:
                    DeleteBody(p, tag);
                    break;
                // Attributes go first. The owning body's record is then replaced by a copy without
                // this tag, not edited in place, because records are shared.
                case Kind::FreeGeom: {
                    int part = p.state.freeGeoms.at(tag).part;
                    DeleteAttributesOf(p, tag, true);
                    PartitionState& st = p.Change();
                    // A part of 0, or a body already deleted earlier in this call, needs no
                    // update.
                    if (part && st.bodies.count(part)) {
                        auto body = std::make_shared<BodyRecord>(*st.bodies.at(part));
                        body->attachedGeoms.erase(std::remove(body->attachedGeoms.begin(),
                                                              body->attachedGeoms.end(), tag),
                                                  body->attachedGeoms.end());
                        st.bodies[part] = body;
                    }
                    st.freeGeoms.erase(tag);
                    break;
                }
                case Kind::Transf:
                    p.Change().transfs.erase(tag);
                    break;
                case Kind::Group:
                    DeleteGroup(p, tag);
                    break;
                // The owner's list is erased once it is empty, so attribsOf holds only owners that
                // still have attributes.
                case Kind::Attrib: {
                    PartitionState& st = p.Change();
                    int owner = st.attribs.at(tag).owner;
                    auto& list = st.attribsOf[owner];
                    list.erase(std::remove(list.begin(), list.end(), tag), list.end());
                    if (list.empty())
                        st.attribsOf.erase(owner);
                    st.attribs.erase(tag);
                    break;
                }
                default:
                    break;
            }
        }
        return 0;
    });
}

namespace {

// The partition holding an application item, found among the items alone. A tag names one thing
// in the session, so a tag held there is nothing else; a change records and drops an item for
// every face it touches, and each would otherwise search everything a tag may name. Null when
// the tag is no item, whose refusal then says what it is.
brennik::Partition* ItemPartition(int tag)
{
    brennik::Session* s = brennik::CurrentSession();
    // Tags that are not positive are never items, so no partition is searched for them.
    if (!s || tag <= 0)
        return nullptr;
    for (auto& entry : s->partitions)
        if (entry.second->appItems.Contains(tag))
            return entry.second.get();
    return nullptr;
}

}  // namespace

namespace {

// Makes `n` items in the current partition, their tags in order. The table grows once for all
// of them before any is made, so that running out of memory leaves none made.
void MakeItems(int n, void* const* pointers, int* items)
{
    Session* s = CurrentSession();
    ItemTable& table = s->current->appItems;
    table.Reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Tags are drawn one by one as items are inserted, so items[i] names pointers[i].
        items[i] = s->NewTag();
        table.Insert(items[i], pointers[i]);
    }
}

}  // namespace

int BQ_APPITEM_create(void* pointer, int* item)
{
    return KernelRun("BQ_APPITEM_create", [&]() -> int {
        if (!item)
            return BQ_ERROR_null_arg;
        // A single item is made through the same path as many, with a count of one.
        MakeItems(1, &pointer, item);
        return 0;
    });
}

int BQ_APPITEM_create_many(int n, void* const* pointers, int* items)
{
    return KernelRun("BQ_APPITEM_create_many", [&]() -> int {
        if (n < 0)
            return BQ_ERROR_bad_count;
        // A count of zero is accepted with null arrays and makes nothing.
        if (n > 0 && (!pointers || !items))
            return BQ_ERROR_null_arg;
        MakeItems(n, pointers, items);
        return 0;
    });
}

int BQ_APPITEM_is(int tag, bool* is_item)
{
    return KernelRun("BQ_APPITEM_is", [&]() -> int {
        if (!is_item)
            return BQ_ERROR_null_arg;
        *is_item = ItemPartition(tag) != nullptr;
        return 0;
    });
}

int BQ_APPITEM_ask(int item, void** pointer)
{
    return KernelRun("BQ_APPITEM_ask", [&]() -> int {
        if (!pointer)
            return BQ_ERROR_null_arg;
        if (Partition* p = ItemPartition(item)) {
            *pointer = p->appItems.At(item);
            return 0;
        }
        // A refused tag is reported as bad when it names nothing, and as the wrong class when it
        // names something other than an item.
        return Locate(item).kind == Kind::None ? BQ_ERROR_bad_tag : BQ_ERROR_wrong_class;
    });
}

int BQ_APPITEM_delete(int n, const int* items)
{
    return KernelRun("BQ_APPITEM_delete", [&]() -> int {
        if (n < 0)
            return BQ_ERROR_bad_count;
        if (n > 0 && !items)
            return BQ_ERROR_null_arg;
        // All holders are found first, so an unknown or wrong-class tag fails the call before any
        // item is erased.
        std::vector<Partition*> holders(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Items dropped together were mostly made together, in one partition: the last
            // holder is asked first, and a tag held there is held nowhere else.
            Partition* last = i > 0 ? holders[i - 1] : nullptr;
            holders[i] = last && last->appItems.Contains(items[i]) ? last : ItemPartition(items[i]);
            if (!holders[i])
                return Locate(items[i]).kind == Kind::None ? BQ_ERROR_bad_tag
                                                           : BQ_ERROR_wrong_class;
        }
        // Holders are known here, so each erase needs no further search.
        for (int i = 0; i < n; ++i)
            holders[i]->appItems.Erase(items[i]);
        return 0;
    });
}
