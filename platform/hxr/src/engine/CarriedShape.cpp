/*
 * Encodes numbers, reasons and shapes as a byte string and reads them back, and carries a shape
 * made from a body in another process back onto that body's own entities. WriteCarried writes the
 * body and the product in a single BinTools stream, then the history's records as places in the
 * product. ReadCarried reads that stream and checks with SameBody that the copy of the body
 * matches the body entity for entity. A Remaker then maps each copied entity, face surface and
 * location datum to the body's, so the product is rebuilt on the body's own objects, with entities
 * the step made copied afresh. Only after every record has been read does it add to the body's
 * vertices the notes the step made on them.
 */
#include "engine/CarriedShape.h"

#include <BRep_Builder.hxx>
#include <BRep_CurveOn2Surfaces.hxx>
#include <BRep_CurveOnClosedSurface.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_PointRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TFace.hxx>
#include <BRep_TVertex.hxx>
#include <BinTools.hxx>
#include <NCollection_DataMap.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopLoc_Datum3D.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

namespace hxr::engine {

// The eight bytes are copied in the machine's own byte order and TextReader reads them back with
// the same memcpy, so writer and reader must share that layout.
void PutInt(std::string& out, int64_t value)
{
    char bytes[sizeof(value)];
    std::memcpy(bytes, &value, sizeof(value));
    out.append(bytes, sizeof(value));
}

// Recursive layout: reason, figure count, each figure as its length then its bytes, cause count,
// then each cause in the same layout.
void PutWhy(std::string& out, const Why& why)
{
    PutInt(out, static_cast<int64_t>(why.reason));
    PutInt(out, static_cast<int64_t>(why.figures.size()));
    for (const std::string& figure : why.figures) {
        PutInt(out, static_cast<int64_t>(figure.size()));
        out += figure;
    }
    PutInt(out, static_cast<int64_t>(why.causes.size()));
    for (const Why& cause : why.causes)
        PutWhy(out, cause);
}

void PutReal(std::string& out, double value)
{
    char bytes[sizeof(value)];
    std::memcpy(bytes, &value, sizeof(value));
    out.append(bytes, sizeof(value));
}

// The BinTools text is length-prefixed so the reader knows where it ends and can go on after it;
// triangulations go only when `withMeshes` is set, normals never.
void PutShape(std::string& out, const TopoDS_Shape& shape, bool withMeshes)
{
    std::ostringstream shapes(std::ios::binary);
    BinTools::Write(shape, shapes, withMeshes, false, BinTools_FormatVersion_CURRENT);
    const std::string written = shapes.str();
    PutInt(out, static_cast<int64_t>(written.size()));
    out += written;
}

bool TextReader::GetBytes(void* value, size_t bytes)
{
    // A read past the end fails without moving m_at, so a short string never yields stray bytes.
    if (m_at + bytes > m_in.size())
        return false;
    std::memcpy(value, m_in.data() + m_at, bytes);
    m_at += bytes;
    return true;
}

bool TextReader::Get(int64_t& value) { return GetBytes(&value, sizeof(value)); }

bool TextReader::Get(double& value) { return GetBytes(&value, sizeof(value)); }

bool TextReader::Get(Why& why)
{
    int64_t reason = 0, figures = 0, causes = 0;
    // The reason is checked below ReasonCount before it is cast to Reason.
    if (!Get(reason) || reason < 0 || reason >= static_cast<int64_t>(Reason::ReasonCount) ||
        !Get(figures) || figures < 0)
        return false;
    Why read(static_cast<Reason>(reason));
    for (int64_t i = 0; i < figures; ++i) {
        int64_t length = 0;
        // Each figure's length is checked against the bytes left before substr, so a length larger
        // than the text fails.
        if (!Get(length) || length < 0 || static_cast<size_t>(length) > m_in.size() - m_at)
            return false;
        read.figures.push_back(m_in.substr(m_at, static_cast<size_t>(length)));
        m_at += static_cast<size_t>(length);
    }
    if (!Get(causes) || causes < 0)
        return false;
    for (int64_t i = 0; i < causes; ++i) {
        Why cause;
        if (!Get(cause))
            return false;
        read.Because(std::move(cause));
    }
    // `why` is replaced only once the whole tree of causes has been read.
    why = std::move(read);
    return true;
}

// An index from 1 with no orientation: the shape comes back as the map holds it.
bool TextReader::Get(const TopTools_IndexedMapOfShape& among, TopoDS_Shape& shape)
{
    int64_t index = 0;
    if (!Get(index) || index < 1 || index > among.Extent())
        return false;
    shape = among(static_cast<int>(index));
    return true;
}

bool TextReader::Get(TopoDS_Shape& shape)
{
    int64_t length = 0;
    if (!Get(length) || length < 0 || static_cast<size_t>(length) > m_in.size() - m_at)
        return false;
    TopoDS_Shape read;
    try {
        std::istringstream shapes(m_in.substr(m_at, static_cast<size_t>(length)), std::ios::binary);
        // BinTools::Read reports bad text by throwing Standard_Failure; the catch turns that into
        // false, with m_at left just past the length.
        BinTools::Read(read, shapes);
    } catch (const Standard_Failure&) {
        return false;
    }
    m_at += static_cast<size_t>(length);
    shape = read;
    // A stream that reads as a null shape also fails, though m_at has already moved past it.
    return !shape.IsNull();
}

namespace {

// The curves an edge lies on (the polygons of a display mesh, which are not carried, left out).
int CurveCount(const TopoDS_Shape& edge)
{
    int count = 0;
    // The edge's TShape is taken as a BRep_TEdge, so the edge must be a BRep edge.
    const auto tedge = Handle(BRep_TEdge)::DownCast(edge.TShape());
    for (BRep_ListIteratorOfListOfCurveRepresentation it(tedge->Curves()); it.More(); it.Next()) {
        const Handle(BRep_CurveRepresentation)& curve = it.Value();
        // Polygons are left out because WriteCarried writes without meshes: the copy never has
        // them, and counting them would make a meshed body differ from its own copy.
        count += curve->IsCurve3D() || curve->IsCurveOnSurface() || curve->IsRegularity();
    }
    return count;
}

// Whether the copy read back is the body as it went into the step: entity for entity, in kind,
// orientation and tolerance, and with as many curves on each edge.
bool SameBody(const TopTools_IndexedMapOfShape& body, const TopTools_IndexedMapOfShape& copy)
{
    // Both maps come from TopExp::MapShapes, so entities pair by index; a different extent means
    // the copy is not this body.
    if (body.Extent() != copy.Extent())
        return false;
    for (int i = 1; i <= body.Extent(); ++i) {
        const TopoDS_Shape& a = body(i);
        const TopoDS_Shape& b = copy(i);
        if (a.ShapeType() != b.ShapeType() || a.Orientation() != b.Orientation() ||
            a.NbChildren() != b.NbChildren())
            return false;
        switch (a.ShapeType()) {
            case TopAbs_VERTEX:
                if (Handle(BRep_TVertex)::DownCast(a.TShape())->Tolerance() !=
                    Handle(BRep_TVertex)::DownCast(b.TShape())->Tolerance())
                    return false;
                break;
            case TopAbs_EDGE:
                if (Handle(BRep_TEdge)::DownCast(a.TShape())->Tolerance() !=
                        Handle(BRep_TEdge)::DownCast(b.TShape())->Tolerance() ||
                    CurveCount(a) != CurveCount(b))
                    return false;
                break;
            case TopAbs_FACE:
                if (Handle(BRep_TFace)::DownCast(a.TShape())->Tolerance() !=
                    Handle(BRep_TFace)::DownCast(b.TShape())->Tolerance())
                    return false;
                break;
            default:
                break;
        }
    }
    return true;
}

// Makes a product read back again on the body's own entities, surfaces and placements: each
// entity of the copy read back stands for the body's at the same place, its surface and the
// placements (locations) it is put at for the body's. Entities the step made are copied afresh
// onto them; what they share among themselves they share again.
class Remaker {
public:
    // False when the copy's placements do not follow the body's.
    bool Pair(const TopTools_IndexedMapOfShape& body, const TopTools_IndexedMapOfShape& copy)
    {
        for (int i = 1; i <= copy.Extent(); ++i) {
            // SameBody has paired copy(i) with body(i); binding their TShapes makes Own answer the
            // body's entity wherever the product reuses one.
            m_made.Bind(copy(i).TShape(), body(i).TShape());
            if (!PairLocations(copy(i).Location(), body(i).Location()))
                return false;
            if (copy(i).ShapeType() == TopAbs_VERTEX) {
                const auto read = Handle(BRep_TVertex)::DownCast(copy(i).TShape());
                const auto own = Handle(BRep_TVertex)::DownCast(body(i).TShape());
                // A copied vertex holding more point records than the body's gained them during
                // the step; the pair is kept so NoteGrownVertices can add just the surplus.
                if (read->Points().Extent() > own->Points().Extent())
                    m_grown.push_back({own, read});
            }
            if (copy(i).ShapeType() == TopAbs_FACE) {
                const auto read = Handle(BRep_TFace)::DownCast(copy(i).TShape());
                const auto own = Handle(BRep_TFace)::DownCast(body(i).TShape());
                // Face surfaces are bound so that curves and points of new entities lying on a
                // body face move onto the body's own surface handle.
                m_surfaces.Bind(read->Surface(), own->Surface());
                // A face's TFace carries a second location chain, paired like the shape's own.
                if (!PairLocations(read->Location(), own->Location()))
                    return false;
            }
        }
        return true;
    }

    // The step finds the body's vertices on the edges it makes and notes that on them in place,
    // as their points on those edges: the body's own vertices get the notes the copy got. The
    // copy keeps the ones it came with first.
    void NoteGrownVertices()
    {
        // Writes into the body's vertices in place. If the body's vertex has 2 point records and
        // the copy's has 3, the first two are skipped and the third, moved onto the body's
        // locations and surfaces, is appended.
        for (const auto& [own, read] : m_grown) {
            int index = 0;
            const int kept = own->Points().Extent();
            for (BRep_ListIteratorOfListOfPointRepresentation it(read->Points()); it.More();
                 it.Next()) {
                if (index++ < kept)
                    continue;
                const Handle(BRep_PointRepresentation)& point = it.Value();
                point->Location(Own(point->Location()));
                if (point->IsPointOnSurface() || point->IsPointOnCurveOnSurface())
                    point->Surface(Own(point->Surface()));
                own->ChangePoints().Append(point);
            }
        }
    }

    // The shape a shape read back stands for: the same entity, orientation and placement.
    TopoDS_Shape Remake(const TopoDS_Shape& read)
    {
        TopoDS_Shape made;
        made.TShape(Own(read.TShape()));
        made.Location(Own(read.Location()));
        made.Orientation(read.Orientation());
        return made;
    }

private:
    bool PairLocations(TopLoc_Location read, TopLoc_Location own)
    {
        // Walks both chains one datum at a time: powers must agree, and a read datum once paired
        // must keep pairing with the same own datum. Chains of different lengths end with one side
        // not identity and fail.
        while (!read.IsIdentity() && !own.IsIdentity()) {
            if (read.FirstPower() != own.FirstPower())
                return false;
            const Handle(TopLoc_Datum3D)* paired = m_datums.Seek(read.FirstDatum());
            if (paired != nullptr && *paired != own.FirstDatum())
                return false;
            if (paired == nullptr)
                m_datums.Bind(read.FirstDatum(), own.FirstDatum());
            read = read.NextLocation();
            own = own.NextLocation();
        }
        return read.IsIdentity() && own.IsIdentity();
    }

    TopLoc_Location Own(const TopLoc_Location& read)
    {
        if (read.IsIdentity())
            return read;
        // A datum never paired, one used only by new entities, is kept as read.
        const Handle(TopLoc_Datum3D)* own = m_datums.Seek(read.FirstDatum());
        const TopLoc_Location first =
            TopLoc_Location(own ? *own : read.FirstDatum()).Powered(read.FirstPower());
        // A location is the rest of its chain times its first datum.
        return Own(read.NextLocation()) * first;
    }

    Handle(Geom_Surface) Own(const Handle(Geom_Surface) & read) const
    {
        const Handle(Geom_Surface)* own = m_surfaces.Seek(read);
        return own ? *own : read;
    }

    Handle(TopoDS_TShape) Own(const Handle(TopoDS_TShape) & read)
    {
        // Memoised, so an entity shared by several new ones is remade once and shared again; body
        // entities were bound in Pair and come back as the body's.
        if (const Handle(TopoDS_TShape)* made = m_made.Seek(read))
            return *made;
        TopoDS_Shape made;
        // EmptyCopy gives the entity without children, and Free(true) lets BRep_Builder add them,
        // since a builder adds only to a free shape.
        made.TShape(read->EmptyCopy());
        made.Free(true);
        TopoDS_Shape from;
        from.TShape(read);
        BRep_Builder builder;
        // Children are walked without accumulating orientation or location, so each keeps its own
        // relative ones, which Remake copies.
        for (TopoDS_Iterator it(from, false, false); it.More(); it.Next())
            builder.Add(made, Remake(it.Value()));
        if (const auto face = Handle(BRep_TFace)::DownCast(made.TShape())) {
            face->Surface(Own(face->Surface()));
            face->Location(Own(face->Location()));
        } else if (const auto edge = Handle(BRep_TEdge)::DownCast(made.TShape())) {
            OnOwnSurfaces(edge);
        } else if (const auto vertex = Handle(BRep_TVertex)::DownCast(made.TShape())) {
            for (BRep_ListIteratorOfListOfPointRepresentation it(vertex->ChangePoints()); it.More();
                 it.Next()) {
                const Handle(BRep_PointRepresentation)& point = it.Value();
                point->Location(Own(point->Location()));
                if (point->IsPointOnSurface() || point->IsPointOnCurveOnSurface())
                    point->Surface(Own(point->Surface()));
            }
        }
        // Flags are copied after the children are added, because adding to a shape marks it
        // modified and needed Free set; the read entity's values are restored here.
        made.Checked(from.Checked());
        made.Orientable(from.Orientable());
        made.Closed(from.Closed());
        made.Infinite(from.Infinite());
        made.Convex(from.Convex());
        made.Modified(from.Modified());
        made.Free(from.Free());
        m_made.Bind(read, made.TShape());
        return made.TShape();
    }

    // A curve on a face moved onto the body's own surface keeps where it runs on the edge and the
    // points its ends lie at on the face.
    static void TakeRangeAndEnds(const BRep_CurveOnSurface& from, BRep_CurveOnSurface& to)
    {
        // The range and end points are copied because the new representation is built from the
        // curve, surface and location alone.
        Standard_Real first, last;
        from.Range(first, last);
        to.SetRange(first, last);
        gp_Pnt2d a, b;
        from.UVPoints(a, b);
        to.SetUVPoints(a, b);
    }

    // An edge's curves on faces are found by their surface and placement: those on the body's
    // are moved onto the body's own.
    void OnOwnSurfaces(const Handle(BRep_TEdge) & edge)
    {
        for (BRep_ListIteratorOfListOfCurveRepresentation it(edge->ChangeCurves()); it.More();
             it.Next()) {
            const Handle(BRep_CurveRepresentation)& curve = it.Value();
            Handle(BRep_CurveRepresentation) own;
            // A closed-surface curve is itself a BRep_CurveOnSurface, as the call to
            // TakeRangeAndEnds shows, so it is tested first; the plain branch would drop its
            // second curve and end points.
            if (curve->IsCurveOnClosedSurface()) {
                const auto on = Handle(BRep_CurveOnClosedSurface)::DownCast(curve);
                Handle(BRep_CurveOnClosedSurface) moved =
                    new BRep_CurveOnClosedSurface(on->PCurve(), on->PCurve2(), Own(on->Surface()),
                                                  Own(on->Location()), on->Continuity());
                TakeRangeAndEnds(*on, *moved);
                gp_Pnt2d a, b;
                on->UVPoints2(a, b);
                moved->SetUVPoints2(a, b);
                own = moved;
            } else if (curve->IsCurveOnSurface()) {
                const auto on = Handle(BRep_CurveOnSurface)::DownCast(curve);
                Handle(BRep_CurveOnSurface) moved =
                    new BRep_CurveOnSurface(on->PCurve(), Own(on->Surface()), Own(on->Location()));
                TakeRangeAndEnds(*on, *moved);
                own = moved;
            } else if (curve->IsRegularity()) {
                own = new BRep_CurveOn2Surfaces(Own(curve->Surface()), Own(curve->Surface2()),
                                                Own(curve->Location()), Own(curve->Location2()),
                                                curve->Continuity());
            } else {
                // Representations not tied to a surface, such as a 3D curve, only have their
                // location moved, in place.
                curve->Location(Own(curve->Location()));
            }
            if (!own.IsNull())
                it.ChangeValue() = own;
        }
    }

    // Copied TShape to the TShape it stands for: the body's own, or a fresh copy made by Own.
    NCollection_DataMap<Handle(TopoDS_TShape), Handle(TopoDS_TShape)> m_made;
    // Copied face surface to the body's face surface, from Pair.
    NCollection_DataMap<Handle(Geom_Surface), Handle(Geom_Surface)> m_surfaces;
    // Copied location datum to the body's, kept consistent by PairLocations.
    NCollection_DataMap<Handle(TopLoc_Datum3D), Handle(TopLoc_Datum3D)> m_datums;
    // Body vertex and its copy, for vertices whose copy gained point records during the step.
    std::vector<std::pair<Handle(BRep_TVertex), Handle(BRep_TVertex)>> m_grown;
};

}  // namespace

void WriteCarried(const TopoDS_Shape& body, const TopoDS_Shape& made,
                  const BRepTools_History& history, std::string& out)
{
    TopTools_IndexedMapOfShape sources, inMade;
    TopExp::MapShapes(body, sources);
    TopExp::MapShapes(made, inMade);
    // Images the product does not hold travel beside it, so that every image has its place.
    BRep_Builder builder;
    // Images the product does not contain go into `aside`, so that every image of the history has
    // a place in `products`.
    TopoDS_Compound aside, products, all;
    builder.MakeCompound(aside);
    for (int i = 1; i <= sources.Extent(); ++i) {
        if (!BRepTools_History::IsSupportedType(sources(i)))
            continue;
        for (const TopTools_ListOfShape* images :
             {&history.Modified(sources(i)), &history.Generated(sources(i))}) {
            for (TopTools_ListOfShape::Iterator it(*images); it.More(); it.Next())
                if (!inMade.Contains(it.Value()))
                    builder.Add(aside, it.Value());
        }
    }
    builder.MakeCompound(products);
    builder.Add(products, made);
    builder.Add(products, aside);
    // Order matters to ReadCarried: the first child of `all` is the body and the second is
    // `products`, whose first child is the product itself.
    builder.MakeCompound(all);
    builder.Add(all, body);
    builder.Add(all, products);
    TopTools_IndexedMapOfShape places;
    TopExp::MapShapes(products, places);

    // Written as one stream, entities the product shares with the body are written once and read
    // back shared with the copy of the body, which Remaker then swaps for the body's own.
    PutShape(out, all, false);
    std::vector<int64_t> records;
    for (int i = 1; i <= sources.Extent(); ++i) {
        const TopoDS_Shape& source = sources(i);
        if (!BRepTools_History::IsSupportedType(source))
            continue;
        const TopTools_ListOfShape& modified = history.Modified(source);
        const TopTools_ListOfShape& generated = history.Generated(source);
        const bool removed = history.IsRemoved(source);
        if (!removed && modified.IsEmpty() && generated.IsEmpty())
            continue;
        // Record layout: the source's place in the body map, the removed flag, then for modified
        // and then generated images a count followed by a (place in `products`, orientation) pair
        // for each.
        records.push_back(i);
        records.push_back(removed ? 1 : 0);
        for (const TopTools_ListOfShape* images : {&modified, &generated}) {
            records.push_back(images->Extent());
            for (TopTools_ListOfShape::Iterator it(*images); it.More(); it.Next()) {
                records.push_back(places.FindIndex(it.Value()));
                records.push_back(it.Value().Orientation());
            }
        }
    }
    // The count is of numbers, not records: a face with 2 modified images and none generated gives
    // 2 + 1 + 4 + 1 = 8.
    PutInt(out, static_cast<int64_t>(records.size()));
    for (int64_t value : records)
        PutInt(out, value);
}

bool ReadCarried(const TopoDS_Shape& body, const std::string& in, size_t at, TopoDS_Shape& made,
                 BRepTools_History& history)
{
    TextReader reader(in, at);
    TopoDS_Shape all;
    // `all` must have exactly the two children WriteCarried put in it.
    if (!reader.Get(all) || all.NbChildren() != 2)
        return false;
    TopoDS_Iterator parts(all);
    const TopoDS_Shape copy = parts.Value();
    parts.Next();
    const TopoDS_Shape products = parts.Value();
    TopTools_IndexedMapOfShape sources, copied, places;
    TopExp::MapShapes(body, sources);
    TopExp::MapShapes(copy, copied);
    TopExp::MapShapes(products, places);
    Remaker remaker;
    // SameBody runs before Pair, because Pair reads body(i) for each index of the copy and so
    // needs equal extents.
    if (!SameBody(sources, copied) || products.NbChildren() != 2 || !remaker.Pair(sources, copied))
        return false;

    // The first child of `products` is the product; the second holds the images set aside.
    const TopoDS_Shape product = TopoDS_Iterator(products).Value();
    const TopoDS_Shape remade = remaker.Remake(product);
    BRepTools_History remadeHistory;
    int64_t count = 0;
    if (!reader.Get(count) || count < 0)
        return false;
    const auto image = [&](TopoDS_Shape& shape) {
        int64_t place = 0, orientation = 0;
        if (!reader.Get(place) || !reader.Get(orientation) || place < 1 ||
            place > places.Extent() || orientation < TopAbs_FORWARD ||
            orientation > TopAbs_EXTERNAL)
            return false;
        shape = remaker.Remake(places(static_cast<int>(place)))
                    .Oriented(static_cast<TopAbs_Orientation>(orientation));
        return true;
    };
    // `read` counts numbers the way the writer did, so the loop ends where the written count says.
    for (int64_t read = 0; read < count;) {
        int64_t index = 0, removed = 0;
        if (!reader.Get(index) || !reader.Get(removed) || index < 1 || index > sources.Extent())
            return false;
        read += 2;
        const TopoDS_Shape& source = sources(static_cast<int>(index));
        // A source must be of a kind BRepTools_History accepts, as the writer's were.
        if (!BRepTools_History::IsSupportedType(source))
            return false;
        if (removed)
            remadeHistory.Remove(source);
        for (int kind = 0; kind < 2; ++kind) {
            int64_t images = 0;
            if (!reader.Get(images) || images < 0)
                return false;
            read += 1 + 2 * images;
            for (int64_t i = 0; i < images; ++i) {
                TopoDS_Shape shape;
                if (!image(shape))
                    return false;
                if (kind == 0)
                    remadeHistory.AddModified(source, shape);
                else
                    remadeHistory.AddGenerated(source, shape);
            }
        }
    }
    // Adding to the body's vertices comes only after every record has been read, so a read that
    // fails leaves the body unchanged.
    remaker.NoteGrownVertices();
    // The outputs are assigned only on success.
    made = remade;
    history = remadeHistory;
    return true;
}

}  // namespace hxr::engine
