#include "engine/ReshapeRebuild.h"

#include "engine/ChildWalk.h"

#include "engine/FaceReuse.h"

#include "engine/ShellReuse.h"

#include "ShapeChildren.h"

#include <BRep_Builder.hxx>
#include <BRep_Curve3D.hxx>
#include <BRep_CurveOnClosedSurface.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <NCollection_DataMap.hxx>
#include <NCollection_IncAllocator.hxx>
#include <Precision.hxx>
#include <TopAbs.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <array>
#include <iterator>

namespace hxr::engine {
namespace {

// A curve's representation added to an edge of this rebuild's own making, as the builder adds it
// where it finds none to replace: at the end of the edge's list, the edge's tolerance grown to
// hold it.
void Fill(const TopoDS_Edge& edge, const Handle(BRep_GCurve) & representation, double tolerance)
{
    BRep_TEdge* held = static_cast<BRep_TEdge*>(edge.TShape().get());
    held->ChangeCurves().Append(representation);
    held->UpdateTolerance(tolerance);
    held->Modified(Standard_True);
}

}  // namespace

FreshEdge::FreshEdge(const Handle(Geom_Curve) & curve, double tolerance, double first, double last,
                     const Handle(NCollection_BaseAllocator) & lists)
    : m_first(first), m_last(last)
{
    m_builder.MakeEdge(m_edge);
    if (!lists.IsNull()) {
        brennik::ChildrenOf(m_edge.TShape()).Clear(lists);
        static_cast<BRep_TEdge*>(m_edge.TShape().get())->ChangeCurves().Clear(lists);
    }
    m_direct = !Precision::IsInfinite(first) && !Precision::IsInfinite(last);
    if (!m_direct) {
        m_builder.UpdateEdge(m_edge, curve, TopLoc_Location(), tolerance);
        m_builder.Range(m_edge, first, last);
        return;
    }
    const Handle(BRep_GCurve) inSpace = new BRep_Curve3D(curve, TopLoc_Location());
    inSpace->SetRange(first, last);
    Fill(m_edge, inSpace, tolerance);
}

bool FreshEdge::Fills(const Handle(Geom_Surface) & surface, const TopLoc_Location& place)
{
    for (size_t i = 0; i < m_count; ++i) {
        if (m_on[i].first == surface.get() && m_on[i].second.IsEqual(place))
            m_direct = false;
    }
    if (!m_direct || m_count == m_on.size())
        return m_direct = false;
    m_on[m_count++] = {surface.get(), place};
    return true;
}

void FreshEdge::AddOn(const Handle(Geom2d_Curve) & forward, const Handle(Geom2d_Curve) & reversed,
                      const TopoDS_Face& face, double tolerance)
{
    TopLoc_Location place;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, place);
    const bool seam = !reversed.IsNull();
    if (!Fills(surface, place)) {
        if (seam)
            m_builder.UpdateEdge(m_edge, forward, reversed, surface, place, tolerance);
        else
            m_builder.UpdateEdge(m_edge, forward, surface, place, tolerance);
        return;
    }
    const Handle(BRep_GCurve) onFace =
        seam ? Handle(BRep_GCurve)(
                   new BRep_CurveOnClosedSurface(forward, reversed, surface, place, GeomAbs_C0))
             : Handle(BRep_GCurve)(new BRep_CurveOnSurface(forward, surface, place));
    onFace->SetRange(m_first, m_last);
    Fill(m_edge, onFace, tolerance);
}

namespace {

template <class T>
using ShapeMap = NCollection_DataMap<TopoDS_Shape, T, EntityHasher>;  // asked, never walked

// One rebuild: the entities made so far, each made once however many faces share it. Its maps
// are many small nodes made and dropped together, kept in one pool that goes at once.
class Rebuild {
public:
    explicit Rebuild(FaceSurfaceModification& modification)
        : m_modification(modification),
          m_pool(new NCollection_IncAllocator()),
          m_vertices(1, m_pool),
          m_edges(1, m_pool),
          m_faceIndex(1, m_pool)
    {
    }

    bool Run(const TopoDS_Shape& body,
             const std::vector<std::pair<TopoDS_Face, TopoDS_Face>>& faces,
             ReshapeProducts& products);

private:
    // What the rebuild knows of an edge, asked of the modification once: whether the change gives
    // it a new curve or range (and which curve), and its replacement once made.
    struct EdgeImageData {
        bool touched = false;
        bool made = false;
        Handle(Geom_Curve) curve;
        TopLoc_Location place;
        double tolerance = 0.0;
        TopoDS_Shape image;  // forward, null when the edge stays
    };

    // The vertex's replacement, null when it stays; held by the rebuild's map.
    const TopoDS_Shape& VertexImage(const TopoDS_Shape& vertex);
    // The edge's replacement (forward), null when it stays; false when it cannot be made here.
    // `data` is what the rebuild knows of it, null when it has not seen it yet.
    bool EdgeImage(const TopoDS_Shape& edge, EdgeImageData* data, TopoDS_Shape& image);
    // True when a wire holds an edge that the change replaces; false in `ok` when one of its
    // edges cannot be judged here, and in `everyEdge` when it holds an edge the change keeps.
    bool WireChanges(const TopoDS_Shape& wire, bool& ok, bool& everyEdge);
    // `known` holds what the rebuild knows of each of the wire's edges, in the wire's order.
    bool MakeWire(const TopoDS_Shape& wire, EdgeImageData* const* known, TopoDS_Shape& made);

    FaceSurfaceModification& m_modification;
    BRep_Builder m_builder;
    // The lists of the faces, wires and edges made here (their children, an edge's curves): tens
    // of thousands of nodes in a large drag step, each had and later freed one by one from the
    // heap, are laid in blocks instead, which go once the last entity made here does. Only a
    // change of many faces lays them so (null: the heap's): its blocks are filled, and its
    // entities mostly go together; a small change's few survivors would each keep a block of
    // their own, edit after edit.
    Handle(NCollection_IncAllocator) m_lists;
    Handle(NCollection_IncAllocator) m_pool;  // before the maps it holds
    ShapeMap<TopoDS_Shape> m_vertices;
    ShapeMap<EdgeImageData> m_edges;
    ShapeMap<size_t> m_faceIndex;     // by the face the modification saw
    std::vector<TopoDS_Face> m_made;  // by face index: its new face (forward), null when it stays
    // A shape held twice grows its vector by copies (its move may throw), each copy touching the
    // counts of its entity and place: the lists are sized for the edges the change touches first.
    std::vector<Replacement> m_edgeReplacements, m_vertexReplacements;
    size_t m_touchedEdges = 0;
    // What the rebuild knows of each edge of the wires judged, in the order the judging walked
    // them (the map's entries stay where they are as it grows): a wire rebuilt walks its edges
    // again in that order, and thousands of them would each be looked up again.
    std::vector<EdgeImageData*> m_walked;
};

const TopoDS_Shape& Rebuild::VertexImage(const TopoDS_Shape& vertex)
{
    if (const TopoDS_Shape* known = m_vertices.Seek(vertex))
        return *known;
    gp_Pnt point;
    double tolerance = 0.0;
    TopoDS_Shape image;
    if (m_modification.NewPoint(TopoDS::Vertex(vertex), point, tolerance)) {
        TopoDS_Vertex made;
        m_builder.MakeVertex(made, point, tolerance);
        image = made;
        m_vertexReplacements.emplace_back(vertex, made.Oriented(vertex.Orientation()));
    }
    return *m_vertices.Bound(vertex, image);
}

bool Rebuild::WireChanges(const TopoDS_Shape& wire, bool& ok, bool& everyEdge)
{
    bool changes = false;
    for (ChildWalk e(wire, false); e.More(); e.Next()) {
        const TopoDS_Shape& edge = e.Value();
        if (EdgeImageData* known = m_edges.ChangeSeek(edge)) {
            changes = changes || known->touched;
            everyEdge = everyEdge && known->touched;
            m_walked.push_back(known);
            continue;
        }
        EdgeImageData data;
        data.touched =
            m_modification.NewCurve(TopoDS::Edge(edge), data.curve, data.place, data.tolerance);
        const bool touched = data.touched;
        // An edge the change gives no new curve stays only when its ends stay: a degenerated edge
        // at a moved point would need a new place that only the general modifier gives it.
        if (!touched) {
            for (ChildWalk v(edge, false); v.More(); v.Next()) {
                if (!VertexImage(v.Value()).IsNull()) {
                    ok = false;
                    return false;
                }
            }
        }
        m_walked.push_back(m_edges.Bound(edge, std::move(data)));
        m_touchedEdges += touched ? 1 : 0;
        changes = changes || touched;
        everyEdge = everyEdge && touched;
    }
    return changes;
}

bool Rebuild::EdgeImage(const TopoDS_Shape& shape, EdgeImageData* data, TopoDS_Shape& image)
{
    // Every edge of a wire that is remade was seen when its wire was judged; most are asked again
    // by each face around them, once made or kept, and need no copy of their own for that.
    if (data != nullptr && (data->made || !data->touched)) {
        image = data->image;
        return true;
    }
    image.Nullify();
    const TopoDS_Edge edge = TopoDS::Edge(shape.Oriented(TopAbs_FORWARD));
    if (data == nullptr) {
        EdgeImageData seen;
        seen.touched = m_modification.NewCurve(edge, seen.curve, seen.place, seen.tolerance);
        data = m_edges.Bound(shape, std::move(seen));
    }
    if (data->made || !data->touched) {
        image = data->image;
        return true;
    }
    const Handle(Geom_Curve)& curve = data->curve;
    const double tolerance = data->tolerance;
    if (curve.IsNull() || !data->place.IsIdentity() || BRep_Tool::Degenerated(edge))
        return false;
    // The forward end of the forward edge takes the range's start, the reversed end its end, as
    // the modification's parameter of each says.
    double start = 0.0, end = 0.0;
    if (!m_modification.NewRange(edge, start, end))
        return false;
    // Ranged before its parameter curves are added, each of which takes the range of the curve in
    // space as it is made: ranging the edge after would give each the same range, its ends
    // worked out a second time.
    FreshEdge fresh(curve, tolerance, start, end, m_lists);
    TopoDS_Edge& made = fresh.Edge();
    // The vertices the edge's ends are made on, each the one moved or the old one kept.
    std::array<const TopoDS_Shape*, 2> ends{};
    bool hasFirst = false, hasLast = false;
    size_t count = 0;
    for (ChildWalk v(edge, false); v.More(); v.Next()) {
        const TopoDS_Shape& vertex = v.Value();
        const TopAbs_Orientation orientation = vertex.Orientation();
        if (orientation != TopAbs_FORWARD && orientation != TopAbs_REVERSED)
            return false;
        const TopoDS_Shape& moved = VertexImage(vertex);
        if (moved.IsNull())
            m_builder.Add(made, vertex);
        else
            m_builder.Add(made, moved.Oriented(orientation));
        (orientation == TopAbs_FORWARD ? hasFirst : hasLast) = true;
        if (count < ends.size())
            ends[count] = &moved;
        ++count;
    }
    if (!hasFirst || !hasLast)
        return false;

    // A parameter curve on each face around the edge (each listed once), on that face's new
    // surface.
    FaceSurfaceModification::AroundPlace place;
    const TopTools_ListOfShape* around = m_modification.FacesAround(edge, place.index);
    if (around == nullptr)
        return false;
    // Each face around the edge (in the modification's list) and its new face (in m_made), neither
    // of which changes while the edge is made; an edge between two faces gets their continuity.
    std::array<std::pair<const TopoDS_Face*, const TopoDS_Face*>, 2> sides{};
    size_t sideCount = 0;
    for (TopTools_ListOfShape::Iterator it(*around); it.More(); it.Next(), ++place.position) {
        // The modification lists faces alone around an edge: told so without reading the face.
        const TopoDS_Face& face = static_cast<const TopoDS_Face&>(it.Value());
        const size_t* index = m_faceIndex.Seek(face);
        if (index == nullptr || m_made[*index].IsNull())
            return false;
        const TopoDS_Face& target = m_made[*index];
        double reached = tolerance;
        if (m_modification.ClosedOn(edge, face, place)) {
            Handle(Geom2d_Curve) forward, reversed;
            double t1 = 0.0, t2 = 0.0;
            if (!m_modification.NewCurve2d(edge, face, true, place, forward, t1) ||
                !m_modification.NewCurve2d(TopoDS::Edge(edge.Reversed()), face, true, place,
                                           reversed, t2))
                return false;
            reached = std::max({reached, t1, t2});
            fresh.AddOn(forward, reversed, target, reached);
        } else {
            Handle(Geom2d_Curve) pcurve;
            double t = 0.0;
            if (!m_modification.NewCurve2d(edge, face, false, place, pcurve, t))
                return false;
            reached = std::max(reached, t);
            fresh.AddOn(pcurve, target, reached);
        }
        if (sideCount < sides.size())
            sides[sideCount] = {&face, &target};
        ++sideCount;
    }
    if (m_modification.HasFailed())
        return false;
    // A vertex holds the ends of its edges' curves: one made here takes the tolerance an edge grew
    // to where its parameter curves were found to stray further than the edge allowed. The
    // tolerance an edge had is left to the edge: a part from another system may give one far
    // beyond its vertices' (a quarter turn, on a whole circle), and vertices grown to it would
    // blur every distance the body's faces are told apart by.
    const double reach =
        BRep_Tool::Tolerance(made) > BRep_Tool::Tolerance(edge) ? BRep_Tool::Tolerance(made) : 0.0;
    const auto reaching = [this, reach](const TopoDS_Shape& moved) {
        if (!moved.IsNull() && BRep_Tool::Tolerance(TopoDS::Vertex(moved)) < reach)
            m_builder.UpdateVertex(TopoDS::Vertex(moved), reach);
    };
    if (count == ends.size()) {
        for (const TopoDS_Shape* moved : ends)
            reaching(*moved);
    } else {
        for (ChildWalk v(edge, false); v.More(); v.Next())
            reaching(VertexImage(v.Value()));
    }
    if (sideCount == sides.size()) {
        const GeomAbs_Shape continuity =
            m_modification.Continuity(edge, *sides[0].first, *sides[1].first, place.index);
        if (continuity != GeomAbs_C0)
            m_builder.Continuity(made, *sides[0].second, *sides[1].second, continuity);
    }
    image = made;
    data->image = image;
    data->made = true;
    m_edgeReplacements.emplace_back(shape, made.Oriented(shape.Orientation()));
    return true;
}

bool Rebuild::MakeWire(const TopoDS_Shape& wire, EdgeImageData* const* known, TopoDS_Shape& made)
{
    TopoDS_Wire rebuilt;
    m_builder.MakeWire(rebuilt);
    brennik::ChildrenOf(rebuilt.TShape()).Clear(m_lists);
    for (ChildWalk e(wire, false); e.More(); e.Next(), ++known) {
        TopoDS_Shape image;
        if (!EdgeImage(e.Value(), *known, image))
            return false;
        if (image.IsNull()) {
            m_builder.Add(rebuilt, e.Value());
        } else {
            image.Orientation(e.Value().Orientation());
            m_builder.Add(rebuilt, image);
        }
    }
    rebuilt.Closed(wire.Closed());
    made = rebuilt;
    return true;
}

bool Rebuild::Run(const TopoDS_Shape& body,
                  const std::vector<std::pair<TopoDS_Face, TopoDS_Face>>& faces,
                  ReshapeProducts& products)
{
    constexpr size_t kBlockedListFaces = 64;
    if (faces.size() >= kBlockedListFaces)
        m_lists = new NCollection_IncAllocator();
    m_made.assign(faces.size(), TopoDS_Face());
    m_faceIndex.ReSize(static_cast<int>(faces.size()));
    // An entry for each edge and vertex the change reaches at least, sized for them at once.
    m_edges.ReSize(std::max(m_modification.ReachedEdges(), 1));
    m_vertices.ReSize(std::max(m_modification.ReachedVertices(), 1));
    // An edge mostly lies in two of the wires judged.
    m_walked.reserve(2 * static_cast<size_t>(std::max(m_modification.ReachedEdges(), 1)));
    for (size_t i = 0; i < faces.size(); ++i)
        m_faceIndex.Bind(faces[i].second, i);
    // Which faces change, each made empty on its new surface before any edge needs it. Whether
    // each wire changes, face after face: those of face i from firstWire[i] on.
    std::vector<bool> changedWires;
    std::vector<size_t> firstWire(faces.size() + 1, 0);
    // Where each wire's edges start among those walked.
    std::vector<size_t> wireEdges;
    for (size_t i = 0; i < faces.size(); ++i) {
        const TopoDS_Face& part = faces[i].second;
        Handle(Geom_Surface) surface;
        TopLoc_Location place;
        double tolerance = 0.0;
        Standard_Boolean reverseWires = Standard_False, reverseFace = Standard_False;
        const bool newSurface =
            m_modification.NewSurface(part, surface, place, tolerance, reverseWires, reverseFace);
        if (newSurface && (reverseWires || reverseFace))
            return false;
        bool ok = true, any = newSurface, everyEdge = true;
        for (ChildWalk w(part, false); w.More(); w.Next()) {
            if (w.Value().ShapeType() != TopAbs_WIRE)
                return false;
            wireEdges.push_back(m_walked.size());
            changedWires.push_back(WireChanges(w.Value(), ok, everyEdge));
            if (!ok)
                return false;
            any = any || changedWires.back();
        }
        firstWire[i + 1] = changedWires.size();
        if (!any)
            continue;
        // A face on a new surface needs every edge on it: one kept would keep its parameter curve
        // on the old surface.
        if (newSurface && !everyEdge)
            return false;
        // Every entity is made where the body holds it: the new face is not placed, its surface
        // is (an old one where the face had it), and so are the wires and edges it keeps.
        const TopoDS_Face forward = TopoDS::Face(faces[i].first.Oriented(TopAbs_FORWARD));
        m_made[i] = TopoDS::Face(forward.EmptyCopied());
        m_made[i].Location(TopLoc_Location());
        brennik::ChildrenOf(m_made[i].TShape()).Clear(m_lists);
        if (!newSurface) {
            surface = BRep_Tool::Surface(forward, place);
            tolerance = BRep_Tool::Tolerance(forward);
        }
        m_builder.UpdateFace(m_made[i], surface, place, tolerance);
        m_builder.NaturalRestriction(m_made[i], BRep_Tool::NaturalRestriction(forward));
    }
    // Each touched edge is replaced once at most, and a wire of n edges has about n vertices.
    m_edgeReplacements.reserve(m_touchedEdges);
    m_vertexReplacements.reserve(m_touchedEdges);
    products.replaced.reserve(products.replaced.size() + faces.size() + 2 * m_touchedEdges);
    // The faces filled: a wire of the face that the change left alone is the face's own.
    TopTools_DataMapOfShapeShape madeFaces(static_cast<int>(faces.size()), m_pool);
    std::vector<TopoDS_Shape> oldWires, newWires;
    for (size_t i = 0; i < faces.size(); ++i) {
        if (m_made[i].IsNull())
            continue;
        const TopoDS_Face& face = faces[i].first;
        const TopoDS_Face& part = faces[i].second;
        oldWires.clear();
        newWires.clear();
        size_t w = firstWire[i];
        for (ChildWalk it(part, false); it.More(); it.Next(), ++w) {
            if (!changedWires[w])
                continue;
            TopoDS_Shape wire;
            if (!MakeWire(it.Value(), m_walked.data() + wireEdges[w], wire))
                return false;
            oldWires.push_back(it.Value());
            newWires.push_back(wire.Oriented(it.Value().Orientation()));
        }
        TopoDS_Face& made = m_made[i];
        const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
        bool keptAny = false;
        if (ReuseRebuiltFace(forward, oldWires, newWires, made)) {
            keptAny = made.NbChildren() > static_cast<int>(newWires.size());
        } else {
            // The wires rebuilt are told among the face's by a look down the few a face mostly
            // has (a wall's one), by a map where they are many: a map made and dropped for each
            // of the thousands of walls a step rebuilds costs more than the look.
            constexpr size_t kFewWires = 8;
            TopTools_MapOfShape rebuiltHere(1, m_pool);
            if (oldWires.size() > kFewWires) {
                for (const TopoDS_Shape& wire : oldWires)
                    rebuiltHere.Add(wire);
            }
            const auto rebuilt = [&](const TopoDS_Shape& wire) {
                if (oldWires.size() > kFewWires)
                    return rebuiltHere.Contains(wire);
                return std::any_of(oldWires.cbegin(), oldWires.cend(),
                                   [&wire](const TopoDS_Shape& old) { return old.IsSame(wire); });
            };
            size_t next = 0;
            for (ChildWalk it(forward, false); it.More(); it.Next()) {
                if (rebuilt(it.Value())) {
                    m_builder.Add(made, newWires[next++]);
                } else {
                    if (it.Value().ShapeType() != TopAbs_WIRE)
                        return false;
                    m_builder.Add(made, it.Value());
                    keptAny = true;
                }
            }
            if (next != newWires.size())
                return false;
            if (keptAny)
                KeepRebuiltFace(forward, made);
        }
        const TopoDS_Face placed = TopoDS::Face(made.Oriented(face.Orientation()));
        products.replaced.emplace_back(face, placed);
        madeFaces.Bind(face, placed);
        if (keptAny) {
            TopoDS_Face changedPart = TopoDS::Face(made.EmptyCopied());
            for (const TopoDS_Shape& wire : newWires)
                m_builder.Add(changedPart, wire);
            products.rebuiltWires.Bind(placed, changedPart);
        }
    }
    // The pairs are this rebuild's last use of them: moved, not held again and let go.
    products.replaced.insert(products.replaced.end(),
                             std::make_move_iterator(m_edgeReplacements.begin()),
                             std::make_move_iterator(m_edgeReplacements.end()));
    products.replaced.insert(products.replaced.end(),
                             std::make_move_iterator(m_vertexReplacements.begin()),
                             std::make_move_iterator(m_vertexReplacements.end()));
    products.shape = ReplaceFaces(body, madeFaces);
    return true;
}

// `shape` as its container holds it, the container placed by `place` and turned by `turn` in
// the body: a face is looked up as the body holds it, and its replacement, given as the body
// holds it, goes in placed and turned back into the container's own terms. False, with
// `result` left alone, when nothing below `shape` is replaced: a face kept is then put in the
// new container straight from the old one.
bool ReplaceFacesBelow(const TopoDS_Shape& shape, const TopLoc_Location& place,
                       TopAbs_Orientation turn, const TopTools_DataMapOfShapeShape& replaced,
                       TopoDS_Shape& result)
{
    if (shape.ShapeType() == TopAbs_FACE) {
        const TopoDS_Shape* made = nullptr;
        if (place.IsIdentity() && shape.Location().IsIdentity()) {
            made = replaced.Seek(shape);
        } else {
            made = replaced.Seek(shape.Located(place * shape.Location()));
        }
        if (made == nullptr)
            return false;
        result = made->Located(place.Inverted() * made->Location());
        result.Orientation(TopAbs::Compose(turn, made->Orientation()));
        return true;
    }
    if (shape.ShapeType() > TopAbs_FACE)
        return false;
    const TopLoc_Location here = place * shape.Location();
    const TopAbs_Orientation facing = TopAbs::Compose(turn, shape.Orientation());
    const bool plain = here.IsIdentity() && facing == TopAbs_FORWARD;
    if (plain && ReuseReplacedShell(shape, replaced, result))
        return true;
    // The container is filled as it is walked, and dropped when nothing in it was replaced. The
    // faces keep their places, so a shell stays as closed and as orientable as it was. The
    // children go in as the container holds them, not placed or turned again by it.
    TopoDS_Shape inside;
    const TopoDS_Shape made = EmptyLike(shape, inside);
    BRep_Builder builder;
    bool changedAny = false;
    for (TopoDS_Iterator it(shape, false, false); it.More(); it.Next()) {
        TopoDS_Shape child;
        const bool changed = ReplaceFacesBelow(it.Value(), here, facing, replaced, child);
        builder.Add(inside, changed ? child : it.Value());
        changedAny = changedAny || changed;
    }
    if (!changedAny)
        return false;
    if (plain)
        KeepReplacedShell(shape, made);
    result = made;
    return true;
}

}  // namespace

bool RebuildReshaped(const TopoDS_Shape& body,
                     const std::vector<std::pair<TopoDS_Face, TopoDS_Face>>& faces,
                     FaceSurfaceModification& modification, ReshapeProducts& products)
{
    ReshapeProducts made;
    Rebuild rebuild(modification);
    if (!rebuild.Run(body, faces, made))
        return false;
    products = std::move(made);
    return true;
}

TopoDS_Shape ReplaceFaces(const TopoDS_Shape& shape, const TopTools_DataMapOfShapeShape& replaced)
{
    TopoDS_Shape result;
    return ReplaceFacesBelow(shape, TopLoc_Location(), TopAbs_FORWARD, replaced, result) ? result
                                                                                         : shape;
}

}  // namespace hxr::engine
