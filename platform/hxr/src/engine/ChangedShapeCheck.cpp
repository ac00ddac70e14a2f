// The check of what an operation changed: the faces it made or modified valid (each found
// valid once over a drag's steps), with the faces that need no check of their own.
#include "engine/ShapeChecks.h"

#include "SessionStores.h"
#include "engine/ReshapedFaceCheck.h"
#include "engine/ShapeCheckParts.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace hxr::engine {

namespace {

// The changed faces the last check found valid, kept for the next check: each later step of a
// drag starts again from the same body, and the faces the first step's removal of blends rebuilt
// come out of every step as the very same faces, each found valid once. The shapes held keep
// their faces alive, so no later face can be taken for one of them.
FaceSides& LastValidFaces()
{
    thread_local brennik::SessionKept<FaceSides> t_valid;
    return t_valid.Get();
}

// Whether `product` is `source` remade on its very surface, placed and turned alike, with some of
// its wires kept as they were (the same wire, used the same way): a face whose blend was made
// again keeps its holes. Such a face needs its new wires checked alone, against the kept ones
// they come near, as a face that says which wires it rebuilt (CheckRebuiltFaces): a kept wire is
// valid against every other, the face having been valid, and a kept edge keeps its parameter
// curve on that surface. `newEdges` gets the edges the source did not have.
bool KeepsWiresOnItsSurface(const TopoDS_Face& source, const TopoDS_Face& product,
                            TopTools_IndexedMapOfShape& newEdges)
{
    TopLoc_Location sourcePlace, productPlace;
    if (source.Orientation() != product.Orientation() ||
        BRep_Tool::Surface(source, sourcePlace) != BRep_Tool::Surface(product, productPlace) ||
        !sourcePlace.IsEqual(productPlace))
        return false;
    // The source's wires as it uses them, found by the wire whichever way round (a face of many
    // holes is not compared wire by wire).
    TopTools_IndexedMapOfShape wires;
    for (TopoDS_Iterator was(source); was.More(); was.Next())
        wires.Add(was.Value());
    bool kept = false;
    for (TopoDS_Iterator wire(product); wire.More(); wire.Next()) {
        const int was = wires.FindIndex(wire.Value());
        if (was == 0)
            continue;
        // A wire used the other way is no wire kept: the full check judges the face.
        if (wires(was).Orientation() != wire.Value().Orientation())
            return false;
        kept = true;
    }
    if (!kept)
        return false;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(source, TopAbs_EDGE, edges);
    ForEachSubShape(product, TopAbs_EDGE, [&](const TopoDS_Shape& edge) {
        if (!edges.Contains(edge))
            newEdges.Add(edge);
        return true;
    });
    return true;
}

}  // namespace

int CheckChangedShape(const TopoDS_Shape& result, const History& history, Why& detail,
                      const RebuiltWires* rebuilt, const TopoDS_Shape* input)
{
    if (result.IsNull()) {
        detail = Reason::ReasonNoResultShape;
        return ErrorAlgorithmFailed;
    }
    TopTools_MapOfShape changed;
    TopTools_IndexedMapOfShape inPart;
    std::vector<std::pair<TopoDS_Face, TopoDS_Face>> partly;
    for (const EntityOutcome& outcome : history.faces) {
        if (outcome.fate == Fate::FateUnchanged || outcome.fate == Fate::FateDeleted)
            continue;
        for (const TopoDS_Shape& product : outcome.products) {
            const TopoDS_Shape* part = rebuilt != nullptr ? rebuilt->Seek(product) : nullptr;
            const TopoDS_Face& source = TopoDS::Face(outcome.source);
            if (outcome.products.size() != 1 ||
                (part == nullptr &&
                 (outcome.fate != Fate::FateModified ||
                  !KeepsWiresOnItsSurface(source, TopoDS::Face(product), inPart)))) {
                changed.Add(product);
                continue;
            }
            partly.emplace_back(source, TopoDS::Face(product));
            if (part != nullptr)
                TopExp::MapShapes(*part, TopAbs_EDGE, inPart);
        }
    }
    for (const TopoDS_Shape& created : history.created) {
        if (created.ShapeType() == TopAbs_FACE)
            changed.Add(created);
    }
    for (const DerivedEntity& derived : history.derived) {
        if (derived.product.ShapeType() == TopAbs_FACE)
            changed.Add(derived.product);
    }
    // Faces the last check found valid are not analysed again: the same face, turned alike.
    FaceSides& known = LastValidFaces();
    FaceSides valid;
    for (TopTools_MapOfShape::Iterator it(changed); it.More(); it.Next()) {
        const TopAbs_Orientation* side = known.Seek(it.Key());
        if (side == nullptr || *side != it.Key().Orientation()) {
            BRepCheck_Analyzer analyzer(it.Key(), true);
            if (!analyzer.IsValid()) {
                detail = Reason::ReasonChangedFaceInvalid;
                return ErrorInvalidResult;
            }
        }
        valid.Bind(it.Key(), it.Key().Orientation());
    }
    if (!valid.IsEmpty())
        known = std::move(valid);
    if (!partly.empty()) {
        TopTools_MapOfShape edges;
        for (int i = 1; i <= inPart.Extent(); ++i)
            edges.Add(inPart(i));
        if (int error = CheckRebuiltFaces(partly, edges, rebuilt, detail))
            return error;
    }
    return input != nullptr ? CheckSolidsAgainst(*input, result, detail)
                            : CheckSolids(result, detail);
}

namespace {

// A wire that is one whole circle, with the sense it runs round `normal` (+1 anticlockwise, -1
// clockwise); false for any other wire.
bool WholeCircle(const TopoDS_Shape& wire, const gp_Dir& normal, gp_Circ& circle, int& sense)
{
    constexpr double kSame = 1e-9;
    double turned = 0.0;
    sense = 0;
    bool first = true;
    for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        const BRepAdaptor_Curve curve(edge);
        if (curve.GetType() != GeomAbs_Circle)
            return false;
        const gp_Circ own = curve.Circle();
        const double along = own.Axis().Direction().Dot(normal);
        if (std::abs(std::abs(along) - 1.0) > kSame)
            return false;
        const int way = (along > 0.0) == (edge.Orientation() == TopAbs_FORWARD) ? 1 : -1;
        if (first) {
            circle = own;
            sense = way;
            first = false;
        } else if (way != sense || std::abs(own.Radius() - circle.Radius()) > kSame ||
                   own.Location().Distance(circle.Location()) > kSame) {
            return false;
        }
        turned += curve.LastParameter() - curve.FirstParameter();
    }
    return !first && std::abs(turned - 2.0 * M_PI) <= kSame;
}

}  // namespace

bool IsClearCircularRing(const TopoDS_Face& rim)
{
    const TopoDS_Face forward = TopoDS::Face(rim.Oriented(TopAbs_FORWARD));
    BRepAdaptor_Surface surface(forward, false);
    if (surface.GetType() != GeomAbs_Plane || forward.NbChildren() != 2)
        return false;
    const gp_Ax3 position = surface.Plane().Position();
    const gp_Dir normal = position.XDirection().Crossed(position.YDirection());
    gp_Circ circles[2];
    int senses[2] = {0, 0};
    int n = 0;
    double tolerance = 0.0;
    for (TopoDS_Iterator it(forward); it.More(); it.Next(), ++n) {
        if (!WholeCircle(it.Value(), normal, circles[n], senses[n]) ||
            std::abs(normal.XYZ().Dot(circles[n].Location().XYZ() - position.Location().XYZ())) >
                Precision::Confusion())
            return false;
        for (TopExp_Explorer e(it.Value(), TopAbs_EDGE); e.More(); e.Next())
            tolerance = std::max(tolerance, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
    }
    if (senses[0] == senses[1])
        return false;
    const gp_Circ& outer = senses[0] > 0 ? circles[0] : circles[1];
    const gp_Circ& inner = senses[0] > 0 ? circles[1] : circles[0];
    const double clearance =
        outer.Radius() - inner.Radius() - outer.Location().Distance(inner.Location());
    return clearance > 4.0 * tolerance + Precision::Confusion();
}

}  // namespace hxr::engine
