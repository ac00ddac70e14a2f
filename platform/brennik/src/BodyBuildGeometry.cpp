// Where a body record's faces, edges and vertices lie (see BodyBuildGeometry.h).
#include "BodyBuildGeometry.h"

#include <BRep_Tool.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace brennik {

const Standard_Transient* GeomKeyAt(const SubEntity& entity, TopLoc_Location& loc)
{
    // Only faces and edges have a key: a face gives its surface, and BRep_Tool fills `loc` with
    // the placement the surface is used at. The raw pointer is returned without taking a
    // reference, so the entity's shape keeps it alive.
    if (entity.cls == BQ_CLASS_face)
        return BRep_Tool::Surface(TopoDS::Face(entity.shape), loc).get();
    // Vertices, and edges marked degenerated, give nullptr and so get no geometry key here.
    if (entity.cls != BQ_CLASS_edge || BRep_Tool::Degenerated(TopoDS::Edge(entity.shape)))
        return nullptr;
    // The curve's parameter range is required by the call but is not used.
    double f, l;
    return BRep_Tool::Curve(TopoDS::Edge(entity.shape), loc, f, l).get();
}

Handle(Standard_Transient) GeomKeyOf(const SubEntity& entity, TopLoc_Location& loc)
{
    // Wrapping the pointer in a handle takes a reference, so the key can outlive a lookup.
    return Handle(Standard_Transient)(GeomKeyAt(entity, loc));
}

namespace {

// The tag the keys give the geometry object at the placement, 0 when they give none.
int GeomTagOf(const GeomKeys& keys, const Handle(Standard_Transient) & object,
              const TopLoc_Location& loc)
{
    const int* tag = keys.Seek(object.get(), loc);
    // A missing key reads as tag 0, the value meaning "no geometry".
    return tag ? *tag : 0;
}

}  // namespace

GeomData GeomDataOf(const SubEntity& entity, const Handle(Standard_Transient) & object,
                    const TopLoc_Location& loc)
{
    GeomData data;
    if (entity.cls == BQ_CLASS_face) {
        // `object` is the face's surface as GeomKeyOf found it.
        const Handle(Geom_Surface) s(static_cast<Geom_Surface*>(object.get()));
        // With a non-identity placement the surface is transformed into a new object lying where
        // the face lies; with identity the same handle is shared.
        data.surface = loc.IsIdentity()
                           ? s
                           : Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation()));
        data.cls = ClassOfSurface(data.surface);
    } else {
        const Handle(Geom_Curve) c(static_cast<Geom_Curve*>(object.get()));
        data.curve = loc.IsIdentity()
                         ? c
                         : Handle(Geom_Curve)::DownCast(c->Transformed(loc.Transformation()));
        data.cls = ClassOfCurve(data.curve);
    }
    return data;
}

std::shared_ptr<const GeomKeys> KeysOf(const BodyRecord& record)
{
    // A cached index is returned as is; otherwise one is built and returned but not stored in the
    // record.
    if (record.geomKeys)
        return record.geomKeys;
    auto made = std::make_shared<GeomKeys>();
    made->Reserve(record.faces.size() + record.edges.size());
    for (const std::vector<int>* list : {&record.faces, &record.edges}) {
        for (int tag : *list) {
            const SubEntity& entity = record.subs.at(tag);
            TopLoc_Location loc;
            Handle(Standard_Transient) object = GeomKeyOf(entity, loc);
            // For one object and placement the first key made wins.
            if (!object.IsNull() && entity.geom && !made->Seek(object.get(), loc))
                made->Bind(object, loc, entity.geom);
        }
    }
    return made;
}

void PlaceGeometry(Session& session, BodyRecord& body, const BodyRecord* old)
{
    std::shared_ptr<const GeomKeys> oldIndex = old ? KeysOf(*old) : nullptr;
    static const GeomKeys none;
    // Without an old body an empty index is used, so every old lookup misses and only new tags are
    // made.
    const GeomKeys& oldKeys = oldIndex ? *oldIndex : none;
    auto index = std::make_shared<GeomKeys>();
    GeomKeys& newKeys = *index;
    newKeys.Reserve(body.faces.size() + body.edges.size());
    // Gathered first and put into the record's map in tag order at the end, in one pass.
    std::vector<SortedMap<int, BodyGeom>::value_type> placed;
    placed.reserve(body.faces.size() + body.edges.size() + body.vertices.size());
    // The old body's geometry tags taken so far (none to take without an old body).
    TagSet used;
    if (old)
        used.Reserve(placed.capacity());
    auto placeGeom = [&](SubEntity& entity, const Handle(Standard_Transient) & object,
                         const TopLoc_Location& loc, const auto& makeData) {
        // A second face or edge on the same object and placement finds the tag the first one
        // bound, so shared geometry gets one entry.
        int tag = GeomTagOf(newKeys, object, loc);
        if (tag == 0) {
            const int oldTag = GeomTagOf(oldKeys, object, loc);
            // An old tag is reused at most once; after that a new tag is made.
            const bool keep = oldTag != 0 && !used.Contains(oldTag);
            const BodyGeom* was = nullptr;
            if (keep) {
                const auto oldIt = old->geoms.find(oldTag);
                // An old tag with no entry in the old geoms keeps its number but gets freshly made
                // data and a new identifier.
                if (oldIt != old->geoms.end())
                    was = &oldIt->second;
            }
            tag = keep ? oldTag : session.NewTag();
            if (was) {
                // The old entry is copied whole, identifier included, since the same object and
                // placement give the same data.
                placed.emplace_back(tag, *was);
            } else {
                BodyGeom geom;
                geom.data = makeData();
                geom.identifier = body.nextIdentifier++;
                placed.emplace_back(tag, std::move(geom));
            }
            if (old)
                used.Insert(tag);
            // The key is bound only after its entry is queued, so later entities reach the early
            // exit above.
            newKeys.Bind(object, loc, tag);
        }
        entity.geom = tag;
    };
    for (const std::vector<int>* list : {&body.faces, &body.edges}) {
        for (int tag : *list) {
            SubEntity& entity = body.subs.at(tag);
            TopLoc_Location loc;
            const Handle(Standard_Transient) object = GeomKeyOf(entity, loc);
            if (object.IsNull())
                continue;
            placeGeom(entity, object, loc, [&] { return GeomDataOf(entity, object, loc); });
        }
    }
    // The index is stored before vertices are handled, because vertices have no geometry keys.
    body.geomKeys = index;
    for (int vertex : body.vertices) {
        SubEntity& entity = body.subs.at(vertex);
        GeomData data;
        data.cls = BQ_CLASS_point;
        data.point = BRep_Tool::Pnt(TopoDS::Vertex(entity.shape));
        int tag = 0;
        int identifier = 0;
        if (old) {
            // Vertices are matched by entity tag, not by geometry. For example, vertex 12 lying on
            // point tag 40 in the old body keeps tag 40 and its identifier, unless a face, edge or
            // earlier vertex already took 40.
            auto it = old->subs.find(vertex);
            if (it != old->subs.end() && it->second.geom && !used.Contains(it->second.geom)) {
                tag = it->second.geom;
                // at() throws if the old body's geoms lacks that tag.
                identifier = old->geoms.at(tag).identifier;
            }
        }
        if (tag == 0) {
            tag = session.NewTag();
            identifier = body.nextIdentifier++;
        }
        // The point is always read anew, so a kept vertex tag still reflects the vertex's current
        // position.
        placed.emplace_back(tag, BodyGeom{data, identifier});
        if (old)
            used.Insert(tag);
        entity.geom = tag;
    }
    // Put in tag order by sorting the tags alone, then moving each entry once.
    std::vector<std::pair<int, std::size_t>> order;
    order.reserve(placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i)
        order.emplace_back(placed[i].first, i);
    // Sorting (tag, index) pairs moves no BodyGeom. For example, tags 7, 3, 9 sort to (3,1),
    // (7,0), (9,2), so entries 1, 0 and 2 are each moved once.
    std::sort(order.begin(), order.end());
    std::vector<SortedMap<int, BodyGeom>::value_type> sorted;
    sorted.reserve(placed.size());
    for (const auto& entry : order)
        sorted.push_back(std::move(placed[entry.second]));
    body.geoms.TakeSorted(std::move(sorted));
}

}  // namespace brennik
