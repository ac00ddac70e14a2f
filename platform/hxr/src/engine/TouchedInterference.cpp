#include "engine/TouchedInterference.h"

#include "engine/CallLimit.h"
#include "engine/PassedFaces.h"

#include <BOPAlgo_CheckerSI.hxx>
#include <BOPDS_DS.hxx>
#include <BOPDS_Interf.hxx>
#include <BOPDS_IteratorSI.hxx>
#include <BOPTools_AlgoTools.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Builder.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>
#include <IntTools_Context.hxx>
#include <NCollection_Map.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace hxr::engine {

namespace {

std::atomic<int>& SearchedCount()
{
    static std::atomic<int> s_count{0};
    return s_count;
}

// Directions taken as one: a part from another system holds its planes square to its holes
// within what its translation rounded.
constexpr double kAngle = 1e-9;

// Lengths taken as one, in a share of the larger, so that a part drawn in another unit is judged
// alike.
bool Same(double one, double other)
{
    return std::abs(one - other) <= 1e-7 * std::max({1e-3, std::abs(one), std::abs(other)});
}

// Where a point lies from an axis: its distance from the axis line, and how far along it.
double OffAxis(const gp_Pnt& point, const gp_Ax1& axis) { return gp_Lin(axis).Distance(point); }
double Along(const gp_Pnt& point, const gp_Ax1& axis)
{
    return gp_Vec(axis.Location(), point).Dot(gp_Vec(axis.Direction()));
}

// The kinds of surface whose meetings with one another are known in closed form.
bool Plain(const GeomAdaptor_Surface& surface) { return surface.GetType() <= GeomAbs_Torus; }

// Whether two plain surfaces that share an edge meet on that edge's line or circle alone: two
// planes that are not parallel meet in one line; a plane square to the axis of a cylinder or a
// cone, or any plane through a sphere, in one circle; and the surfaces a blend joins touch it
// along one line or circle only (a plane along a cylinder at its radius, or along a ring at its
// tube's top; a cylinder beside a cylinder, round a ring or round a sphere of its radius; a ring
// round a sphere of its tube's radius on its middle circle). Anything else may meet again, or
// meet along the edge as the library does not find it.
bool MeetOnEdgeAlone(const GeomAdaptor_Surface& one, const GeomAdaptor_Surface& other)
{
    if (one.GetType() > other.GetType())
        return MeetOnEdgeAlone(other, one);
    switch (one.GetType()) {
        case GeomAbs_Plane: {
            const gp_Pln plane = one.Plane();
            const gp_Dir normal = plane.Axis().Direction();
            switch (other.GetType()) {
                case GeomAbs_Plane:
                    return !normal.IsParallel(other.Plane().Axis().Direction(), kAngle);
                case GeomAbs_Cylinder: {
                    const gp_Cylinder cylinder = other.Cylinder();
                    if (normal.IsParallel(cylinder.Axis().Direction(), kAngle))
                        return true;
                    return normal.IsNormal(cylinder.Axis().Direction(), kAngle) &&
                           Same(plane.Distance(cylinder.Location()), cylinder.Radius());
                }
                case GeomAbs_Cone:
                    return normal.IsParallel(other.Cone().Axis().Direction(), kAngle);
                case GeomAbs_Sphere:
                    return true;
                case GeomAbs_Torus: {
                    const gp_Torus ring = other.Torus();
                    return normal.IsParallel(ring.Axis().Direction(), kAngle) &&
                           Same(plane.Distance(ring.Location()), ring.MinorRadius());
                }
                default:
                    return false;
            }
        }
        case GeomAbs_Cylinder: {
            const gp_Cylinder cylinder = one.Cylinder();
            const gp_Ax1 axis = cylinder.Axis();
            const double radius = cylinder.Radius();
            switch (other.GetType()) {
                case GeomAbs_Cylinder: {
                    const gp_Cylinder beside = other.Cylinder();
                    if (!axis.Direction().IsParallel(beside.Axis().Direction(), kAngle))
                        return false;
                    const double apart = OffAxis(beside.Location(), axis);
                    return Same(apart, radius + beside.Radius()) ||
                           Same(apart, std::abs(radius - beside.Radius()));
                }
                case GeomAbs_Sphere: {
                    const gp_Sphere sphere = other.Sphere();
                    return Same(OffAxis(sphere.Location(), axis), 0.0) &&
                           Same(sphere.Radius(), radius);
                }
                case GeomAbs_Torus: {
                    const gp_Torus ring = other.Torus();
                    return axis.Direction().IsParallel(ring.Axis().Direction(), kAngle) &&
                           Same(OffAxis(ring.Location(), axis), 0.0) &&
                           (Same(radius, ring.MajorRadius() + ring.MinorRadius()) ||
                            Same(radius, ring.MajorRadius() - ring.MinorRadius()));
                }
                default:
                    return false;
            }
        }
        case GeomAbs_Sphere: {
            if (other.GetType() != GeomAbs_Torus)
                return false;
            const gp_Sphere sphere = one.Sphere();
            const gp_Torus ring = other.Torus();
            return Same(sphere.Radius(), ring.MinorRadius()) &&
                   Same(OffAxis(sphere.Location(), ring.Axis()), ring.MajorRadius()) &&
                   Same(Along(sphere.Location(), ring.Axis()), 0.0);
        }
        default:
            return false;
    }
}

// Whether a touched face meets the faces beside it on its edges alone, told by the surfaces its
// edges lie on (each edge carries its curve on every face it bounds), so that no face of the
// shell is walked. An edge that carries no curve on its other face leaves it unknown.
bool OnEdgesAlone(const TopoDS_Face& face)
{
    TopLoc_Location faceAt;
    const Handle(Geom_Surface)& own = BRep_Tool::Surface(face, faceAt);
    if (own.IsNull())
        return false;
    const GeomAdaptor_Surface surface(
        Handle(Geom_Surface)::DownCast(own->Transformed(faceAt.Transformation())));
    if (!Plain(surface))
        return false;
    bool shares = false;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        if (BRep_Tool::Degenerated(edge))
            continue;
        const Handle(BRep_TEdge) held = Handle(BRep_TEdge)::DownCast(edge.TShape());
        bool other = false;
        for (BRep_ListIteratorOfListOfCurveRepresentation rep(held->Curves()); rep.More();
             rep.Next()) {
            const Handle(BRep_CurveRepresentation)& curve = rep.Value();
            if (!curve->IsCurveOnSurface())
                continue;
            const TopLoc_Location at = edge.Location() * curve->Location();
            if (curve->Surface() == own && at == faceAt)
                continue;  // its own curve, or a seam's second one
            const GeomAdaptor_Surface beside(
                Handle(Geom_Surface)::DownCast(curve->Surface()->Transformed(at.Transformation())));
            if (!MeetOnEdgeAlone(surface, beside))
                return false;
            other = true;
        }
        if (!other && !BRep_Tool::IsClosed(edge, face))
            return false;
        shares = shares || other;
    }
    // A face that shares no edge (a ring closed on itself) is told nothing by its edges.
    return shares;
}

// The library's pairing of sub-shapes whose boxes meet, held to the pairs in which a sub-shape
// of a searched face takes part: the pairs among the faces around them were as the input had
// them.
class SearchedPairs : public BOPDS_IteratorSI {
public:
    SearchedPairs(const Handle(NCollection_BaseAllocator) & allocator,
                  const TopTools_MapOfShape& searched)
        : BOPDS_IteratorSI(allocator), m_searched(searched)
    {
    }

protected:
    void Intersect(const Handle(IntTools_Context) & context, const Standard_Boolean useBoxes,
                   const Standard_Real fuzzy) override
    {
        BOPDS_IteratorSI::Intersect(context, useBoxes, fuzzy);
        for (Standard_Integer list = 0; list < myLists.Length(); ++list) {
            BOPDS_VectorOfPair kept(256, myAllocator);
            for (BOPDS_VectorOfPair::Iterator pair(myLists(list)); pair.More(); pair.Next()) {
                Standard_Integer one = 0, other = 0;
                pair.Value().Indices(one, other);
                const TopoDS_Shape& first = myDS->Shape(one);
                const TopoDS_Shape& second = myDS->Shape(other);
                if (first.ShapeType() == TopAbs_FACE && second.ShapeType() == TopAbs_FACE &&
                    (m_searched.Contains(first) || m_searched.Contains(second)))
                    kept.Append(pair.Value());
            }
            myLists(list) = kept;
        }
    }

private:
    const TopTools_MapOfShape& m_searched;
};

// The library's self-interference search over the pairs above. Each face's search for its own
// folds is left out: it is the costliest part and a face of a plane, a cylinder, a cone or a
// sphere has none.
class PairSearch : public BOPAlgo_CheckerSI {
public:
    explicit PairSearch(const TopTools_MapOfShape& searched) : m_searched(searched) {}

    void Perform(const Message_ProgressRange& range) override
    {
        BOPAlgo_PaveFiller::Perform(range);
    }

    // Whether two sub-shapes, one of them a searched one's, meet other than where they share a
    // boundary: the same meetings the library's search counts.
    bool Found() const
    {
        const BOPDS_DS& ds = *myDS;
        const auto counts = [&](const BOPDS_Interf& interf) {
            Standard_Integer one = 0, other = 0;
            interf.Indices(one, other);
            if (ds.IsNewShape(one) || ds.IsNewShape(other))
                return false;
            return m_searched.Contains(ds.Shape(one)) || m_searched.Contains(ds.Shape(other));
        };
        for (Standard_Integer i = 0; i < myDS->InterfVV().Length(); ++i)
            if (counts(myDS->InterfVV()(i)))
                return true;
        for (Standard_Integer i = 0; i < myDS->InterfVE().Length(); ++i)
            if (counts(myDS->InterfVE()(i)))
                return true;
        for (Standard_Integer i = 0; i < myDS->InterfEE().Length(); ++i)
            if (counts(myDS->InterfEE()(i)))
                return true;
        for (Standard_Integer i = 0; i < myDS->InterfVF().Length(); ++i)
            if (counts(myDS->InterfVF()(i)))
                return true;
        for (Standard_Integer i = 0; i < myDS->InterfEF().Length(); ++i) {
            const BOPDS_InterfEF& interf = myDS->InterfEF()(i);
            if (interf.CommonPart().Type() != TopAbs_SHAPE && counts(interf))
                return true;
        }
        for (Standard_Integer i = 0; i < myDS->InterfFF().Length(); ++i) {
            const BOPDS_InterfFF& interf = myDS->InterfFF()(i);
            if (!counts(interf))
                continue;
            Standard_Integer one = 0, other = 0;
            interf.Indices(one, other);
            if (interf.TangentFaces()) {
                if (BOPTools_AlgoTools::AreFacesSameDomain(TopoDS::Face(ds.Shape(one)),
                                                           TopoDS::Face(ds.Shape(other)), myContext,
                                                           myFuzzyValue))
                    return true;
                continue;
            }
            // A section the library could not lay on the faces' shared edges.
            for (Standard_Integer c = 0; c < interf.Curves().Length(); ++c)
                if (!interf.Curves()(c).PaveBlocks().IsEmpty())
                    return true;
        }
        return false;
    }

protected:
    void Init(const Message_ProgressRange&) override
    {
        Clear();
        myDS = new BOPDS_DS(myAllocator);
        myDS->SetArguments(myArguments);
        myDS->Init(myFuzzyValue);
        myContext = new IntTools_Context;
        SearchedPairs* pairs = new SearchedPairs(myAllocator, m_searched);
        pairs->SetDS(myDS);
        pairs->Prepare(myContext, myUseOBB, myFuzzyValue);
        pairs->UpdateByLevelOfCheck(myLevelOfCheck);
        myIterator = pairs;
    }

private:
    const TopTools_MapOfShape& m_searched;
};

// Whether the library intersects a face with another at a small cost, and finds their shared
// edges where they are: a quadric, whose sections it finds in closed form. A plane is left to the
// check of the faces it sweeps: the library finds its section with a cylinder it cuts aslant (an
// ellipse) off the edge they share, where that edge lies on both within a rounding. A ring's
// sections, or a B-spline's or any other surface's, cost it a marching search, up to a tenth of a
// second and more a pair, beyond a step's budget.
bool Elementary(const TopoDS_Face& face)
{
    switch (BRepAdaptor_Surface(face, Standard_False).GetType()) {
        case GeomAbs_Cylinder:
        case GeomAbs_Cone:
        case GeomAbs_Sphere:
            return true;
        default:
            return false;
    }
}

}  // namespace

int CheckTouchedInterference(const TopoDS_Shape& result, const TopTools_MapOfShape& touched,
                             Why& detail)
{
    PassedFaces& last = LastPassed(PassedCheck::PassedInterferenceSearch);
    PassedFaces passed;
    std::vector<TopoDS_Face> searched;
    for (TopTools_MapOfShape::Iterator it(touched); it.More(); it.Next()) {
        passed.Add(it.Key());
        const TopoDS_Face& face = TopoDS::Face(it.Key());
        if (!last.Contains(face) && Elementary(face) && !OnEdgesAlone(face))
            searched.push_back(face);
    }
    if (searched.empty()) {
        last = std::move(passed);
        return ErrorNone;
    }
    SearchedCount() += static_cast<int>(searched.size());
    // The searched faces with their edges and vertices, and the faces around them.
    TopTools_MapOfShape mine;
    for (const TopoDS_Face& face : searched) {
        mine.Add(face);
        for (TopExp_Explorer part(face, TopAbs_EDGE); part.More(); part.Next())
            mine.Add(part.Current());
        for (TopExp_Explorer part(face, TopAbs_VERTEX); part.More(); part.Next())
            mine.Add(part.Current());
    }
    TopTools_IndexedDataMapOfShapeListOfShape facesAt;
    TopExp::MapShapesAndAncestors(result, TopAbs_VERTEX, TopAbs_FACE, facesAt);
    TopTools_IndexedMapOfShape around;
    for (const TopoDS_Face& face : searched) {
        around.Add(face);
        for (TopExp_Explorer vertex(face, TopAbs_VERTEX); vertex.More(); vertex.Next()) {
            if (const TopTools_ListOfShape* faces = facesAt.Seek(vertex.Current()))
                for (const TopoDS_Shape& beside : *faces)
                    if (Elementary(TopoDS::Face(beside)))
                        around.Add(beside);
        }
    }
    TopoDS_Compound faces;
    BRep_Builder builder;
    builder.MakeCompound(faces);
    for (Standard_Integer i = 1; i <= around.Extent(); ++i)
        builder.Add(faces, around(i));
    PairSearch search(mine);
    TopTools_ListOfShape arguments;
    arguments.Append(faces);
    search.SetArguments(arguments);
    search.SetNonDestructive(Standard_True);
    bool found = false, searchedAll = false;
    try {
        OCC_CATCH_SIGNALS
        search.Perform(LongStep(result));
        searchedAll = !search.HasErrors();
        found = searchedAll && search.Found();
    } catch (const Standard_Failure&) {
        searchedAll = false;
    }
    if (!searchedAll) {
        detail = Reason::ReasonTouchedFacesNotSearched;
        return ErrorInvalidResult;
    }
    if (found) {
        detail = Reason::ReasonTouchedFacesRunThrough;
        return ErrorInvalidResult;
    }
    last = std::move(passed);
    return ErrorNone;
}

}  // namespace hxr::engine

namespace hxr::test {

int InterferenceFacesSearched() { return hxr::engine::SearchedCount().load(); }

}  // namespace hxr::test
