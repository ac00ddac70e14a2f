// The body store's internal interface and the body calls that change a body's shape.
#include "BodyStore.h"
#include "EntityOps.h"
#include "TagSet.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <NCollection_IncAllocator.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <algorithm>

namespace brennik {
namespace store {

// Returns the new body's tag, or 0 when there is no session, the shape is null, the partition is
// not found, or identifiersOf names anything but a body. In each of those cases nothing is
// installed.
int CreateBody(const TopoDS_Shape& shape, int partition, int identifiersOf)
{
    Session* s = CurrentSession();
    if (!s || shape.IsNull())
        return 0;
    // A partition tag of 0 means the current partition.
    Partition* p = partition ? FindPartition(partition) : CurrentPartition();
    if (!p)
        return 0;
    // Held by pointer-to-shared so that the source record outlives the partition change below.
    BodyPtr source;
    if (identifiersOf != 0) {
        Located from = Locate(identifiersOf);
        if (from.kind != Kind::Body)
            return 0;
        source = from.partition->state.bodies.at(identifiersOf);
    }
    CarryFn carry;
    if (source) {
        // A sub-shape found in the source's shapeToTag keeps that entity's identifier but gets tag
        // 0, that is, a new tag. A sub-shape not found there gets a new tag and a new identifier.
        // Without a source, carry stays empty.
        carry = [&source](const TopoDS_Shape& sub) {
            const int* tag = source->shapeToTag.Seek(sub);
            return tag ? Carried{0, source->subs.at(*tag).identifier} : Carried{};
        };
    }
    int tag = s->NewTag();
    // The identifier counter starts at the source's nextIdentifier, so new identifiers follow
    // every one the source has handed out. With no source it starts at 1.
    InstallBody(p->Change(), BuildBodyRecord(*s, tag, shape, nullptr, carry,
                                             source ? source->nextIdentifier : 1));
    return tag;
}

const BodyRecord* FindBody(int body)
{
    Located where = Locate(body);
    return where.kind == Kind::Body ? where.body : nullptr;
}

TopoDS_Shape ShapeOf(int entity)
{
    Located where = Locate(entity);
    if (where.kind == Kind::Body)
        return where.body->shape;
    // For a face, edge or vertex, Locate gives the owning body, whose subs hold the entity's
    // shape.
    if (where.kind == Kind::Sub)
        return where.body->subs.at(entity).shape;
    return TopoDS_Shape();
}

int TagOf(int body, const TopoDS_Shape& subShape)
{
    const BodyRecord* record = FindBody(body);
    if (!record)
        return 0;
    const int* tag = record->shapeToTag.Seek(subShape);
    return tag ? *tag : 0;
}

// Returns BQ_ERROR_bad_tag when there is no session or the tag is no body, and BQ_ERROR_bad_value
// for a null shape. Both checks come before anything changes.
int ReplaceBodyShape(int body, const TopoDS_Shape& shape, const Handle(BRepTools_History) & history,
                     ReplaceReport* report)
{
    Session* s = CurrentSession();
    Located where = Locate(body);
    if (!s || where.kind != Kind::Body)
        return BQ_ERROR_bad_tag;
    if (shape.IsNull())
        return BQ_ERROR_bad_value;
    Partition& p = *where.partition;
    BodyPtr old = p.state.bodies.at(body);
    ReplaceReport local;
    // Without a caller's report, the outcome is gathered into a local one. Either way it starts
    // empty.
    ReplaceReport& out = report ? *report : local;
    out = ReplaceReport{};

    // The maps made here have a node for every sub-shape: their nodes come from blocks of their
    // own, so that they lie together rather than across the heap, and go with a few frees.
    Handle(NCollection_IncAllocator) scratch = new NCollection_IncAllocator;
    const ShapeMap mapped(shape, scratch);
    const TopTools_IndexedMapOfShape& present = mapped.Map();

    // Images of each old entity in the new shape.
    std::vector<int> oldTags;
    for (const std::vector<int>* list : {&old->faces, &old->edges, &old->vertices})
        oldTags.insert(oldTags.end(), list->begin(), list->end());
    // Old tags are visited in ascending order. So when several old entities share one image, the
    // lowest tag binds it first and the others merge into it.
    std::sort(oldTags.begin(), oldTags.end());
    ShapeTagMap assigned(1, scratch);  // new sub-shape -> old tag it continues
    ShapeTagMap pieceOf(1, scratch);   // new sub-shape -> the old tag it was split from
    TagSet kept;
    kept.Reserve(oldTags.size());
    std::vector<std::pair<int, int>> merges;
    std::vector<int> deleted;
    std::vector<TopoDS_Shape> images;  // one list reused for every tag, not one made for each
    for (int tag : oldTags) {
        const TopoDS_Shape& oldShape = old->subs.at(tag).shape;
        images.clear();
        // With a history, an entity's images are its modified results of the same shape type that
        // are in the new shape. An entity with no such image, not marked removed and still
        // present, is its own image. Without a history, only the identical sub-shape counts.
        if (!history.IsNull()) {
            for (const TopoDS_Shape& img : history->Modified(oldShape))
                if (img.ShapeType() == oldShape.ShapeType() && present.Contains(img))
                    images.push_back(img);
            if (images.empty() && !history->IsRemoved(oldShape) && present.Contains(oldShape))
                images.push_back(oldShape);
        } else if (present.Contains(oldShape)) {
            images.push_back(oldShape);
        }
        // An old entity with no image is deleted.
        if (images.empty()) {
            deleted.push_back(tag);
            continue;
        }
        bool mergedAway = true;
        // Example: old edges 5 and 9 are both modified into new edge E. Tag 5 binds E and is kept;
        // tag 9 finds E bound to 5, stays merged away, and (5, 9) joins merges. Old face 7 with
        // images F1 and F2: F1 is bound to 7, and F2 becomes a piece of 7.
        for (const TopoDS_Shape& img : images) {
            if (const int* survivor = assigned.Seek(img)) {
                if (*survivor != tag && !kept.Contains(tag))
                    continue;
            } else if (!kept.Contains(tag)) {
                assigned.Bind(img, tag);
                kept.Insert(tag);
                mergedAway = false;
            } else if (!pieceOf.IsBound(img)) {
                pieceOf.Bind(img, tag);
            }
        }
        // When every image already belongs to other entities, the entity merges into the owner of
        // its first image.
        if (mergedAway && !kept.Contains(tag))
            merges.emplace_back(*assigned.Seek(images.front()), tag);
    }

    // Every entity kept, none made: the shape keeps the body's topology, and the record keeps its
    // adjacency and fins rather than finding them again.
    BodyPtr record;
    if (deleted.empty() && merges.empty() && pieceOf.IsEmpty() && kept.Size() == oldTags.size() &&
        assigned.Extent() == static_cast<int>(oldTags.size()))
        record = BuildKeptRecord(*s, *old, shape, mapped, assigned);
    // Otherwise the record is built from the shape, its lists and adjacency read off the walk made
    // above rather than by walking each face and edge again (the test control's whole build walks
    // them: the reference this is checked against); the partition's index changes for the entities
    // that went and came alone.
    if (!record) {
        // Sub-shapes bound in assigned keep their old tag and identifier. The rest get new tags,
        // and new identifiers from the old record's counter.
        record = BuildBodyRecord(
            *s, body, shape, old.get(),
            [&](const TopoDS_Shape& sub) {
                const int* tag = assigned.Seek(sub);
                if (!tag)
                    return Carried{};
                return Carried{*tag, old->subs.at(*tag).identifier};
            },
            1, nullptr, Globals().test.wholeRecords ? nullptr : &mapped);
    }
    EntityChange change;
    // The index loses deleted and merged-away entities. It gains every entity of the new record
    // that was not kept, split pieces included.
    change.gone = deleted;
    for (const auto& merge : merges)
        change.gone.push_back(merge.second);
    for (const std::vector<int>* list : {&record->faces, &record->edges, &record->vertices})
        for (int tag : *list)
            if (!kept.Contains(tag))
                change.came.push_back(tag);
    // Installed before the split, merge and delete steps below, which then work on the partition
    // holding the new record.
    InstallBody(p.Change(), record, &change);

    for (const std::vector<int>* list : {&record->faces, &record->edges, &record->vertices}) {
        for (int tag : *list) {
            if (kept.Contains(tag)) {
                out.kept.push_back(tag);
                continue;
            }
            out.created.push_back(tag);
            // A created entity that is a split piece gets the original's attributes with split
            // callbacks and joins the original's groups. Other created entities get neither.
            const int* from = pieceOf.Seek(record->subs.at(tag).shape);
            if (!from)
                continue;
            out.splits.emplace_back(*from, tag);
            CopyAttributes(p, *from, tag, AttribEvent::Split);
            p.Change().groups.AddBeside(*from, tag);
        }
    }
    for (const auto& merge : merges) {
        out.merges.push_back(merge);
        auto it = p.state.attribsOf.find(merge.second);
        // Both entities' attribute lists are taken by value before any merge callback fires or any
        // attribute is deleted.
        std::vector<int> goneAttribs =
            it == p.state.attribsOf.end() ? std::vector<int>() : it->second;
        auto sit = p.state.attribsOf.find(merge.first);
        std::vector<int> survivorAttribs =
            sit == p.state.attribsOf.end() ? std::vector<int>() : sit->second;
        // Each survivor attribute fires with itself in the first slot and 0 in the third. Each
        // gone-entity attribute fires with 0 in the first slot and itself in the third. The
        // survivor and gone tags fill the other slots.
        for (int a : survivorAttribs)
            FireAttribCallback(AttribEvent::Merge, a, merge.first, 0, merge.second);
        for (int a : goneAttribs)
            FireAttribCallback(AttribEvent::Merge, 0, merge.first, a, merge.second);
        // The merged-away entity, already reported through merge callbacks, loses its attributes
        // without delete callbacks, yet is still listed as deleted.
        DeleteAttributesOf(p, merge.second, false);
        RemoveFromGroups(p.Change(), merge.second);
        out.deleted.push_back(merge.second);
    }
    for (int tag : deleted) {
        // A deleted entity's attributes go with delete callbacks.
        DeleteAttributesOf(p, tag, true);
        RemoveFromGroups(p.Change(), tag);
        out.deleted.push_back(tag);
    }
    return 0;
}

int ReplaceBodyEntities(int body, const TopoDS_Shape& shape,
                        const std::vector<Replacement>& replaced, KnownChildSlots known,
                        std::vector<int>* tags)
{
    // Cleared first, so that on the fallback path below the list stays empty.
    if (tags)
        tags->clear();
    Session* s = CurrentSession();
    const Located where = Locate(body);
    // Under the test setting wholeRecords the fast path is skipped, so every replacement takes the
    // whole build.
    if (s && where.kind == Kind::Body && !shape.IsNull() && !Globals().test.wholeRecords) {
        const BodyPtr old = where.partition->state.bodies.at(body);
        if (BodyPtr record = BuildReplacedRecord(*s, old, shape, replaced, known, tags)) {
            InstallBody(where.partition->Change(), record);
            return 0;
        }
    }
    // Otherwise as any replacement, which also answers a bad body or shape.
    Handle(BRepTools_History) history = new BRepTools_History;
    // Each pair becomes a modification in the history, so ReplaceBodyShape passes the replaced
    // entity's tag and identifier to its replacement.
    for (const Replacement& replacement : replaced)
        history->AddModified(replacement.first, replacement.second);
    return ReplaceBodyShape(body, shape, history, nullptr);
}

// The history comes as a function, so it is built only when the fast path does not apply.
int ReplaceBodyChanges(int body, const TopoDS_Shape& shape,
                       const std::vector<Replacement>& replaced,
                       const std::vector<TopoDS_Shape>& deleted,
                       const std::function<Handle(BRepTools_History)()>& history)
{
    Session* s = CurrentSession();
    const Located where = Locate(body);
    if (s && where.kind == Kind::Body && !shape.IsNull() && !Globals().test.wholeRecords) {
        Partition& p = *where.partition;
        // Held by pointer-to-shared: the old record outlives its place in the partition.
        const BodyPtr old = p.state.bodies.at(body);
        EntityChange change;
        if (BodyPtr record = BuildChangedRecord(*s, *old, shape, replaced, deleted, change)) {
            InstallBody(p.Change(), record, &change);
            // In tag order, as a whole replacement lets them go.
            for (int tag : change.gone) {
                // This path records no splits or merges. Only the entities that went lose
                // attributes, with delete callbacks, and leave their groups.
                DeleteAttributesOf(p, tag, true);
                RemoveFromGroups(p.Change(), tag);
            }
            return 0;
        }
    }
    // Otherwise as any replacement, which also answers a bad body or shape.
    return ReplaceBodyShape(body, shape, history(), nullptr);
}

// Returns BQ_ERROR_bad_tag when either tag is no body. It works on a copy of entityMap with the
// tool body mapped to the target body, so the body's own attributes carry over too.
int AdoptGroupsAndAttributes(int toolBody, int targetBody, const std::map<int, int>& entityMap,
                             bool move)
{
    Located tool = Locate(toolBody), target = Locate(targetBody);
    if (tool.kind != Kind::Body || target.kind != Kind::Body)
        return BQ_ERROR_bad_tag;
    Session* s = CurrentSession();
    std::map<int, int> map = entityMap;
    map[toolBody] = targetBody;
    // Each tool group is copied into the target partition under a new tag, with its part set to
    // the target. A member stays only if it maps to an entity that still locates. The tool group's
    // tag is then mapped to the copy, so the attribute loop below also carries group attributes.
    for (int g : tool.partition->state.groups.OfPart(toolBody)) {
        GroupRecord copy = tool.partition->state.groups.at(g);
        copy.part = targetBody;
        std::vector<int> members;
        for (int m : copy.members) {
            auto it = map.find(m);
            if (it != map.end() && Locate(it->second).kind != Kind::None)
                members.push_back(it->second);
        }
        copy.members = members;
        int tag = s->NewTag();
        target.partition->Change().groups.Put(tag, std::move(copy));
        map[g] = tag;
    }
    // The std::map is walked in ascending source-tag order, and copies are made in that order.
    for (const auto& entry : map) {
        auto it = tool.partition->state.attribsOf.find(entry.first);
        if (it == tool.partition->state.attribsOf.end())
            continue;
        // Attributes whose owner maps to nothing that locates are not copied.
        if (Locate(entry.second).kind == Kind::None)
            continue;
        // A copy of the list is walked while the target state receives insertions.
        std::vector<int> attribs = it->second;
        for (int a : attribs) {
            AttribRecord copy = tool.partition->state.attribs.at(a);
            copy.owner = entry.second;
            int tag = s->NewTag();
            PartitionState& st = target.partition->Change();
            st.attribs[tag] = copy;
            st.attribsOf[entry.second].push_back(tag);
            FireAttribCallback(AttribEvent::Copy, a, entry.first, tag, entry.second);
        }
    }
    // With move, every mapped key (the tool body, its mapped entities and its groups) gives up its
    // attributes without delete callbacks and leaves its groups.
    if (move) {
        for (const auto& entry : map) {
            DeleteAttributesOf(*tool.partition, entry.first, false);
            RemoveFromGroups(tool.partition->Change(), entry.first);
        }
    }
    return 0;
}

int CarryEntityData(int sourceBody, int targetBody, const std::map<int, int>& entityMap, bool move)
{
    Located source = Locate(sourceBody), target = Locate(targetBody);
    if (source.kind != Kind::Body || target.kind != Kind::Body)
        return BQ_ERROR_bad_tag;
    const BodyRecord& from = *source.body;
    const BodyRecord& to = *target.body;
    // Every pair is checked before anything changes. A body tag is in neither subs, so only face,
    // edge and vertex data is carried.
    for (const auto& entry : entityMap)
        if (!from.subs.count(entry.first) || !to.subs.count(entry.second))
            return BQ_ERROR_bad_tag;
    Session* s = CurrentSession();
    if (move) {
        // Groups first, in tag order, so that the target's groups come out in a stable order.
        std::vector<std::pair<int, GroupRecord>> made;
        // A source group yields a target group only when at least one of its members is mapped,
        // and unmapped members are left out. The copies take new tags in the order OfPart gives,
        // and are put in after the loop.
        for (int g : source.partition->state.groups.OfPart(sourceBody)) {
            const GroupRecord& group = source.partition->state.groups.at(g);
            GroupRecord copy{targetBody, group.groupClass, {}};
            for (int m : group.members) {
                auto it = entityMap.find(m);
                if (it != entityMap.end())
                    copy.members.push_back(it->second);
            }
            if (!copy.members.empty())
                made.emplace_back(s->NewTag(), std::move(copy));
        }
        for (auto& g : made)
            target.partition->Change().groups.Put(g.first, std::move(g.second));
    }
    for (const auto& entry : entityMap) {
        auto it = source.partition->state.attribsOf.find(entry.first);
        if (it == source.partition->state.attribsOf.end())
            continue;
        const std::vector<int> attribs = it->second;
        for (int a : attribs) {
            AttribRecord copy = source.partition->state.attribs.at(a);
            copy.owner = entry.second;
            const int tag = s->NewTag();
            PartitionState& st = target.partition->Change();
            st.attribs[tag] = copy;
            st.attribsOf[entry.second].push_back(tag);
            FireAttribCallback(AttribEvent::Copy, a, entry.first, tag, entry.second);
        }
    }
    if (move) {
        // The source entities give up attributes without delete callbacks and leave their groups.
        for (const auto& entry : entityMap) {
            DeleteAttributesOf(*source.partition, entry.first, false);
            RemoveFromGroups(source.partition->Change(), entry.first);
        }
    }
    return 0;
}

const std::string* AddonData(int body)
{
    const BodyRecord* record = FindBody(body);
    // The pointer points into the record held by the partition.
    return record ? &record->addonData : nullptr;
}

int SetAddonData(int body, const std::string& data)
{
    Located where = Locate(body);
    if (where.kind != Kind::Body)
        return BQ_ERROR_bad_tag;
    // The record is copied and the copy put in its place rather than edited, so anyone holding the
    // old record keeps its old data.
    auto copy = std::make_shared<BodyRecord>(*where.body);
    copy->addonData = data;
    where.partition->Change().bodies[body] = copy;
    return 0;
}

}  // namespace store
}  // namespace brennik

using namespace brennik;

int BQ_BODY_transform_2(int body, int transf, double /*tolerance*/,
                        const BQ_BODY_transform_o_t* /*options*/, BQ_TOPOL_track_r_t* tracking,
                        BQ_TOPOL_local_r_t* local_results)
{
    // Both outputs are emptied before the run, so they are empty on every return, errors included.
    if (tracking)
        *tracking = BQ_TOPOL_track_r_t{};
    if (local_results)
        *local_results = BQ_TOPOL_local_r_t{};
    return KernelRun("BQ_BODY_transform_2", [&]() -> int {
        Located where, t;
        if (int code = ResolveClass(body, BQ_CLASS_body, &where))
            return code;
        if (int code = ResolveClass(transf, BQ_CLASS_transf, &t))
            return code;
        const gp_Trsf& trsf = t.partition->state.transfs.at(transf).trsf;
        // A copy of the geometry, so that no shape shared with a mark changes in place.
        BRepBuilderAPI_Transform mover(where.body->shape, trsf, Standard_True);
        if (!mover.IsDone())
            return BQ_ERROR_operation_failed;
        Handle(BRepTools_History) history = new BRepTools_History;
        // Each old sub-shape's images under the transform go into a history, so ReplaceBodyShape
        // moves every tag and identifier onto the transformed copies. Without it, no old sub-shape
        // would be present, and all would come out deleted and created.
        for (const auto& sub : where.body->subs) {
            const TopTools_ListOfShape& images = mover.Modified(sub.second.shape);
            for (const TopoDS_Shape& img : images)
                history->AddModified(sub.second.shape, img);
        }
        // Attached geometry moves with the part.
        PartitionState& st = where.partition->Change();
        // A point is transformed in place. Otherwise the curve if it is set, else the surface, is
        // replaced by a transformed copy.
        for (int g : where.body->attachedGeoms) {
            GeomData& data = st.freeGeoms.at(g).data;
            if (data.cls == BQ_CLASS_point)
                data.point.Transform(trsf);
            else if (!data.curve.IsNull())
                data.curve = Handle(Geom_Curve)::DownCast(data.curve->Transformed(trsf));
            else
                data.surface = Handle(Geom_Surface)::DownCast(data.surface->Transformed(trsf));
        }
        return store::ReplaceBodyShape(body, mover.Shape(), history, nullptr);
    });
}

int BQ_BODY_reverse_orientation(int body)
{
    return KernelRun("BQ_BODY_reverse_orientation", [&]() -> int {
        Located where;
        if (int code = ResolveClass(body, BQ_CLASS_body, &where))
            return code;
        // With a null history, each old face, edge and vertex that the reversed shape's map still
        // contains keeps its tag.
        TopoDS_Shape reversed = where.body->shape.Reversed();
        return store::ReplaceBodyShape(body, reversed, nullptr, nullptr);
    });
}

int BQ_BODY_ask_volume(int body, double* volume)
{
    // Zeroed first, so any failed call leaves 0.
    if (volume)
        *volume = 0.0;
    return KernelRun("BQ_BODY_ask_volume", [&]() -> int {
        if (!volume)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(body, BQ_CLASS_body, &where))
            return code;
        GProp_GProps properties;
        // With no density given, the mass that GProp reports equals the volume.
        BRepGProp::VolumeProperties(where.body->shape, properties);
        *volume = properties.Mass();
        return BQ_ERROR_no_errors;
    });
}

void BQ_TOPOL_track_r_f(BQ_TOPOL_track_r_t* tracking)
{
    if (!tracking)
        return;
    // Each record's two arrays are freed before the record array itself, and the struct is then
    // reset so its count is 0.
    for (int i = 0; i < tracking->n_track_records; ++i) {
        BQ_MEMORY_free(tracking->track_records[i].original_topols);
        BQ_MEMORY_free(tracking->track_records[i].product_topols);
    }
    BQ_MEMORY_free(tracking->track_records);
    *tracking = BQ_TOPOL_track_r_t{};
}

void BQ_TOPOL_local_r_f(BQ_TOPOL_local_r_t* results)
{
    if (!results)
        return;
    // Reset after freeing, so the fields no longer point at freed memory.
    BQ_MEMORY_free(results->faces);
    BQ_MEMORY_free(results->states);
    *results = BQ_TOPOL_local_r_t{};
}
