// Where a body record's faces, edges and vertices lie: one geometry tag per OCCT geometry object
// and placement, placed for a whole record, or given up, taken and moved around what a record
// made from an old one changed.
#pragma once

#include "BodyStore.h"
#include "TagSet.h"

#include <TopLoc_Location.hxx>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brennik {

// The geometry object under a face (its surface) or an edge (its curve, none when degenerated),
// with its placement: what the record's geometry is keyed by.
// Read where the entity holds it and not held here: a key looked up is told by its address alone,
// and the thousands of kept surfaces a drag's step looks up are not read for that.
const Standard_Transient* GeomKeyAt(const SubEntity& entity, TopLoc_Location& loc);
Handle(Standard_Transient) GeomKeyOf(const SubEntity& entity, TopLoc_Location& loc);

// The record's data for the geometry `GeomKeyOf` gave for the entity, placed where it lies.
GeomData GeomDataOf(const SubEntity& entity, const Handle(Standard_Transient) & object,
                    const TopLoc_Location& loc);

// The record's index of its geometry keys, made from its faces and edges when it has none.
std::shared_ptr<const GeomKeys> KeysOf(const BodyRecord& record);

// Geometry: one tag per OCCT geometry object and placement; kept when the old body had it, and
// then with the old body's data for it, which the same object and placement give again.
void PlaceGeometry(Session& session, BodyRecord& body, const BodyRecord* old);

// Geometry the old entities of a record made from an old one lay on, given up by them: each
// given up in the order the entities are placed, by tag and by key. The same entities replaced
// again give up the same, so the list is kept with what a replacement found of the old record.
struct ReleasedGeometry {
    struct Gone {
        int tag;
        Handle(Standard_Transient) object;
        TopLoc_Location loc;
    };
    std::vector<Gone> gone;
    TagSet tags;
    // For each of `gone`, whether an entity that is not replaced lies on it too (a replacement
    // of the same entities finds the same); made when first asked.
    std::vector<char> heldByKept;
};

// The geometry a record made from an old one around what changed gives up, takes and moves,
// placed as a whole build places it: a face or edge takes the tag of the geometry it lies on
// when the old body had that geometry, and a new tag otherwise; geometry no entity lies on any
// more goes; the rest is the old record's, shared chunk by chunk.
class GeometryChange {
public:
    explicit GeometryChange(const BodyRecord& old)
        : m_old(old),
          m_keys(std::make_shared<GeomKeys>(*KeysOf(old))),
          m_released(std::make_shared<ReleasedGeometry>())
    {
    }
    // Room for about `count` entities' geometry given up and placed, and `made` geometry made,
    // so that the sets of tags and the list made are not grown entity by entity.
    void Expect(std::size_t count, std::size_t made = 0)
    {
        if (m_released->gone.empty()) {
            m_released->gone.reserve(count);
            m_released->tags.Reserve(count);
        }
        m_placedTags.Reserve(count);
        m_movedPoints.reserve(count);
        m_made.reserve(made);
    }
    std::size_t MadeCount() const { return m_made.size(); }
    // Gives up the geometry the old entity lay on (its point, for a vertex).
    void Release(const SubEntity& was)
    {
        if (was.geom == 0)
            return;
        ReleasedGeometry::Gone gone{was.geom, nullptr, TopLoc_Location()};
        if (was.cls != BQ_CLASS_vertex)
            gone.object = GeomKeyOf(was, gone.loc);
        m_released->gone.push_back(std::move(gone));
        m_released->tags.Insert(was.geom);
    }
    // What was given up, to be given up again by a change of the same entities of the same old
    // record (FinishReplacing completes it), or given up at once as such a change found it.
    const std::shared_ptr<ReleasedGeometry>& Released() const { return m_released; }
    void ReleaseAsBefore(const std::shared_ptr<ReleasedGeometry>& released)
    {
        m_released = released;
    }
    // Places the geometry of a face or edge.
    void Place(Session& session, BodyRecord& body, SubEntity& entity)
    {
        entity.geom = 0;
        TopLoc_Location loc;
        const Standard_Transient* key = GeomKeyAt(entity, loc);
        if (key == nullptr)
            return;
        const int* known = m_keys->Seek(key, loc);
        int geom = known ? *known : 0;
        if (geom == 0) {
            const Handle(Standard_Transient) object(key);
            geom = session.NewTag();
            m_made.emplace_back(geom,
                                BodyGeom{GeomDataOf(entity, object, loc), body.nextIdentifier++});
            m_keys->Bind(object, loc, geom);
        }
        entity.geom = geom;
        m_placedTags.Insert(geom);
    }
    // A point that comes, with its new tag and identifier.
    void Make(int tag, const GeomData& point, int identifier)
    {
        m_made.emplace_back(tag, BodyGeom{point, identifier});
    }
    // A kept point at its new place.
    void Move(int tag, const gp_Pnt& point) { m_movedPoints[tag] = point; }
    // Puts the geometry into the record, whose entities are all placed.
    void Finish(BodyRecord& body)
    {
        TagSet still;
        if (m_released->tags.Size() != 0)
            for (const auto& entry : std::as_const(body.subs))
                if (entry.second.geom != 0 && m_released->tags.Contains(entry.second.geom))
                    still.Insert(entry.second.geom);
        Put(body, still);
    }
    // As Finish, for a record in which only the entities `replaced` names may lie elsewhere than
    // in the old record, and only those placed here: geometry given up is still lain on when
    // one of them was placed on it, or another entity lay on it too and is not replaced.
    void FinishReplacing(BodyRecord& body, const TagSet& replaced)
    {
        TagSet still;
        const std::vector<ReleasedGeometry::Gone>& released = m_released->gone;
        if (m_released->tags.Size() != 0) {
            std::vector<char>& heldByKept = m_released->heldByKept;
            if (heldByKept.size() != released.size()) {
                heldByKept.assign(released.size(), 0);
                const GeomUsers& shared = SharedGeomUsersOf(m_old);
                for (std::size_t i = 0; i < released.size(); ++i) {
                    const auto users = shared.find(released[i].tag);
                    if (users == shared.end())
                        continue;
                    for (int user : users->second)
                        if (!replaced.Contains(user)) {
                            heldByKept[i] = 1;
                            break;
                        }
                }
            }
            still.Reserve(m_released->tags.Size());
            for (std::size_t i = 0; i < released.size(); ++i)
                if (heldByKept[i] || m_placedTags.Contains(released[i].tag))
                    still.Insert(released[i].tag);
        }
        Put(body, still);
    }

private:
    // The entities of a record that lie on geometry another of them lies on too, by its tag:
    // made once for the record a drag starts from, since each of its steps is made from it.
    static const GeomUsers& SharedGeomUsersOf(const BodyRecord& record)
    {
        if (!record.sharedGeomUsers) {
            std::unordered_map<int, int> first;
            GeomUsers shared;
            for (const auto& entry : record.subs) {
                const int geom = entry.second.geom;
                if (geom == 0)
                    continue;
                const auto placed = first.emplace(geom, entry.first);
                if (placed.second)
                    continue;
                std::vector<int>& users = shared[geom];
                if (users.empty())
                    users.push_back(placed.first->second);
                users.push_back(entry.first);
            }
            record.sharedGeomUsers = std::make_shared<const GeomUsers>(std::move(shared));
        }
        return *record.sharedGeomUsers;
    }
    // Puts the geometry into the record, `still` the geometry given up that some entity of it
    // still lies on.
    void Put(BodyRecord& body, const TagSet& still)
    {
        const std::vector<ReleasedGeometry::Gone>& released = m_released->gone;
        TagSet dropped;
        if (m_released->tags.Size() != 0) {
            dropped.Reserve(m_released->tags.Size() - still.Size());  // `still` is among them
            for (const ReleasedGeometry::Gone& gone : released) {
                if (still.Contains(gone.tag) || dropped.Contains(gone.tag))
                    continue;
                dropped.Insert(gone.tag);
                if (!gone.object.IsNull())
                    m_keys->Unbind(gone.object.get(), gone.loc);
            }
        }
        body.geoms = m_old.geoms;
        std::vector<int> droppedTags;
        for (const ReleasedGeometry::Gone& gone : released)
            if (dropped.Contains(gone.tag))
                droppedTags.push_back(gone.tag);
        std::sort(droppedTags.begin(), droppedTags.end());
        droppedTags.erase(std::unique(droppedTags.begin(), droppedTags.end()), droppedTags.end());
        body.geoms.EraseSorted(droppedTags);
        for (const auto& moved : std::as_const(m_movedPoints)) {
            auto at = body.geoms.find(moved.first);
            if (at != body.geoms.end())
                at->second.data.point = moved.second;
        }
        for (auto& entry : m_made)
            body.geoms.insert(std::move(entry));
        body.geomKeys = m_keys;
    }

    const BodyRecord& m_old;
    std::shared_ptr<GeomKeys> m_keys;
    std::shared_ptr<ReleasedGeometry> m_released;
    TagSet m_placedTags;  // geometry placed here
    std::vector<SortedMap<int, BodyGeom>::value_type> m_made;
    TagMap<gp_Pnt> m_movedPoints;
};

}  // namespace brennik
