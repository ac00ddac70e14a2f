// A change of face surfaces makes anew only what it moves: the result is a valid body of the
// volume asked for, every entity the history does not list is the body's own, every one it
// lists was made anew, and the body given stays as it was. The cases include placed faces and
// a turned shell (an extrusion's top is its foot placed higher, sharing the foot's face).
#include "engine/ChildWalk.h"
#include "engine/FaceChange.h"
#include "engine/FaceSurfaceModification.h"
#include "engine/ParameterCurves.h"
#include "engine/ReshapeRebuild.h"
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_CurveOnClosedSurface.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom2d_Line.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <NCollection_IncAllocator.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>

namespace hxr::engine {
namespace {

using namespace fixtures;

// A 30 x 10 plate, 4 thick, with three holes of radius 2 along its middle, made by extruding
// its foot: the top and the holes' upper edges are the foot's, placed 4 higher.
TopoDS_Shape ExtrudedPlate()
{
    BRepBuilderAPI_MakePolygon outline;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {30.0, 0.0}, {30.0, 10.0}, {0.0, 10.0}})
        outline.Add(gp_Pnt(x, y, 0));
    outline.Close();
    BRepBuilderAPI_MakeFace foot(outline.Wire(), true);
    for (double x : {5.0, 15.0, 25.0}) {
        const gp_Circ circle(gp_Ax2(gp_Pnt(x, 5, 0), gp_Dir(0, 0, -1)), 2.0);
        foot.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
    }
    return BRepPrimAPI_MakePrism(foot.Face(), gp_Vec(0, 0, 4)).Shape();
}

struct RebuildCase {
    const char* name;
    TopoDS_Shape (*make)();
    std::function<FaceChange(const TopoDS_Shape&)> change;
    double volume;  // afterwards
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class ReshapeRebuild : public testing::TestWithParam<RebuildCase> {};

TEST_P(ReshapeRebuild, MakesAValidBodyAndSharesWhatDidNotMove)
{
    const RebuildCase& c = GetParam();
    const TopoDS_Shape body = c.make();
    const std::string before = Fingerprint(body);
    const Result result = ChangeFaces(body, {c.change(body)});
    ASSERT_TRUE(result.ok) << result.detail;
    EXPECT_TRUE(BRepCheck_Analyzer(result.shape).IsValid());
    EXPECT_NEAR(VolumeOf(result.shape), c.volume, 1e-6);
    EXPECT_EQ(Fingerprint(body), before);

    TopTools_IndexedMapOfShape listed;
    for (const auto* outcomes :
         {&result.history.faces, &result.history.edges, &result.history.vertices}) {
        for (const EntityOutcome& outcome : *outcomes) {
            listed.Add(outcome.source);
            ASSERT_EQ(outcome.products.size(), 1u);
            EXPECT_FALSE(outcome.products.front().IsSame(outcome.source));
        }
    }
    EXPECT_GT(listed.Extent(), 0);
    for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
        TopTools_IndexedMapOfShape input, output;
        TopExp::MapShapes(body, type, input);
        TopExp::MapShapes(result.shape, type, output);
        EXPECT_EQ(output.Extent(), input.Extent());
        for (int i = 1; i <= input.Extent(); ++i) {
            if (!listed.Contains(input(i))) {
                EXPECT_TRUE(output.Contains(input(i))) << "entity " << i << " of type " << type;
            }
        }
    }
}

TopoDS_Shape Plate() { return HolePlate(3, 30, 2, 1.0); }
TopoDS_Shape Block() { return Box(10, 10, 10); }
TopoDS_Shape Prism() { return LPrism(); }
TopoDS_Face Top(const TopoDS_Shape& body, double z)
{
    return PlanarFace(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, z));
}

// Whether an edge closes on a face around it (a hole's seam) is told once and kept with what the
// modification mapped around the moved faces: a later modification taking that map, as a drag's
// later steps do, tells each edge and face as the library does, seams and the rest alike. So are
// the parameter curves each edge holds on its faces, read once for the map: the new parameter
// curve made from them at a face's place around the edge, on either side of a seam, is the one
// made from the library's own lookup.
TEST(ReshapeRebuildSeams, AnEdgeClosesOnTheFacesTheLibrarySaysItDoesFromAKeptMap)
{
    const TopoDS_Shape plate = Plate();
    const TopoDS_Face top = Top(plate, 2);
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(plate, TopAbs_EDGE, edges);
    std::shared_ptr<const ReachMap> kept;
    int seams = 0, told = 0;
    for (double dz : {0.5, 0.25}) {
        Handle(FaceSurfaceModification) modification = new FaceSurfaceModification(plate);
        modification->KeepReach(kept);
        const gp_Trsf motion = Translation(0, 0, dz);
        modification->SetSurface(
            TopoDS::Face(top.Oriented(TopAbs_FORWARD)),
            Handle(Geom_Surface)::DownCast(BRep_Tool::Surface(top)->Transformed(motion)), &motion,
            true);
        Why detail;
        ASSERT_EQ(modification->Prepare(detail), ErrorNone) << detail;
        ASSERT_NE(kept, nullptr);
        seams = told = 0;
        for (int e = 1; e <= edges.Extent(); ++e) {
            const TopoDS_Edge& edge = TopoDS::Edge(edges(e));
            FaceSurfaceModification::AroundPlace place;
            const TopTools_ListOfShape* around = modification->FacesAround(edge, place.index);
            ASSERT_EQ(around, modification->FacesAround(edge));
            if (around == nullptr)
                continue;
            for (TopTools_ListOfShape::Iterator f(*around); f.More(); f.Next(), ++place.position) {
                const TopoDS_Face& face = TopoDS::Face(f.Value());
                const bool closed = BRep_Tool::IsClosed(edge, face);
                EXPECT_EQ(modification->ClosedOn(edge, face), closed);
                EXPECT_EQ(modification->ClosedOn(TopoDS::Edge(edge.Reversed()), face), closed);
                EXPECT_EQ(modification->ClosedOn(edge, face, place), closed);
                for (const TopoDS_Shape& side : {edge.Oriented(TopAbs_FORWARD), edge.Reversed()}) {
                    Handle(Geom2d_Curve) atPlace, looked;
                    double placedTolerance = 0.0, lookedTolerance = 0.0;
                    const bool made = modification->NewCurve2d(TopoDS::Edge(side), face, closed,
                                                               place, atPlace, placedTolerance);
                    ASSERT_EQ(made, modification->NewCurve2d(TopoDS::Edge(side), face, closed,
                                                             looked, lookedTolerance));
                    if (!made)
                        continue;
                    EXPECT_EQ(placedTolerance, lookedTolerance);
                    ASSERT_EQ(atPlace->DynamicType(), looked->DynamicType());
                    for (double t : {0.0, 1.0}) {
                        EXPECT_EQ(atPlace->Value(t).X(), looked->Value(t).X());
                        EXPECT_EQ(atPlace->Value(t).Y(), looked->Value(t).Y());
                    }
                }
                seams += closed ? 1 : 0;
                ++told;
            }
        }
    }
    EXPECT_EQ(seams, 9);  // each hole's seam, on its wall
    EXPECT_GT(told, seams);
}

// An edge between two walls that stay, whose end the moved face slides along it, keeps its line
// and takes a new range: its parameter curve on each wall is the library's projection of the line
// onto that wall's plane, the same numbers and kind of curve, whatever way the wall's plane is
// laid out.
TEST(ReshapeRebuildWalls, ALineBetweenWallsThatStayLiesOnEachAsTheLibraryProjectsIt)
{
    const TopoDS_Shape block = Block();
    const TopoDS_Shape prism = Prism();
    const std::pair<TopoDS_Shape, FaceChange> changes[] = {
        {block, Move(Top(block, 10), Translation(0, 0, 2))},
        {block, Offset(Top(block, 10), -3)},
        {prism, Move(PlanarFace(prism, gp_Dir(0, 0, 1), gp_Pnt(10, 0, 4)), Translation(0, 0, 2))},
    };
    for (const auto& [body, change] : changes) {
        // The walls that stay keep their planes, the very surfaces the body had.
        std::set<const Geom_Surface*> kept;
        for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next())
            kept.insert(BRep_Tool::Surface(TopoDS::Face(f.Current())).get());
        const Result result = ChangeFaces(body, {change});
        ASSERT_TRUE(result.ok) << result.detail;
        TopTools_IndexedDataMapOfShapeListOfShape faces;
        TopExp::MapShapesAndAncestors(result.shape, TopAbs_EDGE, TopAbs_FACE, faces);
        int compared = 0;
        for (const EntityOutcome& outcome : result.history.edges) {
            const TopoDS_Edge& edge = TopoDS::Edge(outcome.products.front());
            double first = 0.0, last = 0.0;
            const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
            if (curve.IsNull() || !curve->IsKind(STANDARD_TYPE(Geom_Line)) || !faces.Contains(edge))
                continue;
            for (TopTools_ListOfShape::Iterator f(faces.FindFromKey(edge)); f.More(); f.Next()) {
                const TopoDS_Face& wall = TopoDS::Face(f.Value());
                const Handle(Geom_Surface) plane = BRep_Tool::Surface(wall);
                if (kept.count(plane.get()) == 0 || !plane->IsKind(STANDARD_TYPE(Geom_Plane)))
                    continue;
                double f1 = 0.0, l1 = 0.0, reached = 0.0;
                const Handle(Geom2d_Curve) held = BRep_Tool::CurveOnSurface(edge, wall, f1, l1);
                const Handle(Geom2d_Curve) projected =
                    GeomProjLib::Curve2d(curve, first, last, plane, reached);
                ASSERT_FALSE(held.IsNull());
                ASSERT_FALSE(projected.IsNull());
                EXPECT_EQ(held->DynamicType(), projected->DynamicType());
                for (double t : {first, 0.5 * (first + last), last}) {
                    EXPECT_EQ(held->Value(t).X(), projected->Value(t).X());
                    EXPECT_EQ(held->Value(t).Y(), projected->Value(t).Y());
                }
                ++compared;
            }
        }
        EXPECT_GE(compared, 8);  // four corners at least, each on both its walls
    }
}

// Every edge of the body face by face, to the last bit: its tolerance, its curve's kind and range
// and ends, and its parameter curve's on that face.
std::string Described(const TopoDS_Shape& body)
{
    std::ostringstream out;
    out << std::hexfloat;
    const auto point = [&out](const gp_Pnt& p) { out << p.X() << ' ' << p.Y() << ' ' << p.Z(); };
    for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next()) {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        out << "face " << BRep_Tool::Surface(face)->DynamicType()->Name() << '\n';
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            double first = 0.0, last = 0.0;
            out << " edge " << edge.Orientation() << ' ' << BRep_Tool::Tolerance(edge);
            if (const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last)) {
                out << ' ' << curve->DynamicType()->Name() << ' ' << first << ' ' << last << ' ';
                point(curve->Value(first));
                out << ' ';
                point(curve->Value(last));
            }
            if (const Handle(Geom2d_Curve) pcurve =
                    BRep_Tool::CurveOnSurface(edge, face, first, last)) {
                const gp_Pnt2d a = pcurve->Value(first), b = pcurve->Value(last);
                out << " on " << pcurve->DynamicType()->Name() << ' ' << first << ' ' << last << ' '
                    << a.X() << ' ' << a.Y() << ' ' << b.X() << ' ' << b.Y();
            }
            out << '\n';
        }
    }
    return out.str();
}

// A remade edge is given the very parameter curve its edge held wherever that still lies where it
// must (on a face moved rigidly, on a wall it slides along), not a copy: a later change of a
// change's result, as a drag's next step makes, shares those curves with it and leaves it as it
// was to the last bit.
TEST(ReshapeRebuildShared, KeptParameterCurvesAreSharedAndTheBodyTheyCameFromStays)
{
    const struct {
        const char* name;
        TopoDS_Shape (*make)();
        double top;
        int topEdges;
    } cases[] = {{"plate", Plate, 2.0, 13}, {"extruded plate", ExtrudedPlate, 4.0, 7}};
    for (const auto& c : cases) {
        const TopoDS_Shape body = c.make();
        const Result first = ChangeFaces(body, {Move(Top(body, c.top), Translation(0, 0, 1))});
        ASSERT_TRUE(first.ok) << c.name << ": " << first.detail;
        const std::string before = Described(first.shape);
        std::set<const Geom2d_Curve*> held;
        for (TopExp_Explorer f(first.shape, TopAbs_FACE); f.More(); f.Next()) {
            for (TopExp_Explorer e(f.Current(), TopAbs_EDGE); e.More(); e.Next()) {
                double a = 0.0, b = 0.0;
                held.insert(BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()),
                                                      TopoDS::Face(f.Current()), a, b)
                                .get());
            }
        }
        const Result second =
            ChangeFaces(first.shape, {Move(Top(first.shape, c.top + 1), Translation(0, 0, 0.5))});
        ASSERT_TRUE(second.ok) << c.name << ": " << second.detail;
        EXPECT_EQ(Described(first.shape), before) << c.name;
        const TopoDS_Face top = Top(second.shape, c.top + 1.5);
        int shared = 0;
        for (TopExp_Explorer e(top, TopAbs_EDGE); e.More(); e.Next()) {
            double a = 0.0, b = 0.0;
            const Handle(Geom2d_Curve) pcurve =
                BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), top, a, b);
            shared += held.count(pcurve.get()) > 0 ? 1 : 0;
        }
        EXPECT_EQ(shared, c.topEdges) << c.name;
    }
}

// The lists of what a change makes are laid in blocks only where it changes many faces: a block
// stays while any entity made with it lives, and the few a small change makes (a hole moved,
// whose neighbours the next edit makes again) would each keep a block of their own, edit after
// edit.
TEST(ReshapeRebuildLists, OnlyAChangeOfManyFacesLaysItsListsInBlocks)
{
    const auto topUp = [](const TopoDS_Shape& b) { return Move(Top(b, 2), Translation(0, 0, 1)); };
    const struct {
        const char* name;
        TopoDS_Shape body;
        std::function<FaceChange(const TopoDS_Shape&)> change;
        bool blocks;
    } cases[] = {
        {"one hole of nine moved aside", HolePlate(3, 30, 2, 1.0),
         [](const TopoDS_Shape& b) { return Move(CurvedFaces(b)[4], Translation(0.5, 0.5, 0)); },
         false},
        {"the top through nine holes", HolePlate(3, 30, 2, 1.0), topUp, false},
        {"the top through 64 holes", HolePlate(8, 80, 2, 1.0), topUp, true},
    };
    for (const auto& c : cases) {
        const Result result = ChangeFaces(c.body, {c.change(c.body)});
        ASSERT_TRUE(result.ok) << c.name << ": " << result.detail;
        int made = 0, blocked = 0;
        for (const EntityOutcome& outcome : result.history.edges) {
            const auto* edge =
                static_cast<const BRep_TEdge*>(outcome.products.front().TShape().get());
            ++made;
            blocked +=
                edge->Curves().Allocator()->IsKind(STANDARD_TYPE(NCollection_IncAllocator)) ? 1 : 0;
        }
        EXPECT_GT(made, 0) << c.name;
        if (c.blocks)
            EXPECT_EQ(blocked, made) << c.name;
        else
            EXPECT_EQ(blocked, 0) << c.name;
    }
}

// A parameter curve's stray from its edge is told from the ends where both run affinely (the
// lines a moved face stretches along the planes and cylinders it slides on): each change gives the
// same verdict and, edge by edge, the same curves, ranges and tolerances as when every sample is
// measured, and the ends do tell some strays in each translation.
TEST(ReshapeRebuildStrays, TheEndsOfAffineEdgesGiveWhatAllTheSamplesGive)
{
    struct Case {
        const char* name;
        TopoDS_Shape (*make)();
        std::function<FaceChange(const TopoDS_Shape&)> change;
        bool ends;  // whether the ends tell some stray
    };
    const Case cases[] = {
        {"plate top up", Plate,
         [](const TopoDS_Shape& b) { return Move(Top(b, 2), Translation(0, 0, 1)); }, true},
        {"plate top down", Plate,
         [](const TopoDS_Shape& b) { return Move(Top(b, 2), Translation(0, 0, -0.75)); }, true},
        {"plate top through its floor", Plate,
         [](const TopoDS_Shape& b) { return Move(Top(b, 2), Translation(0, 0, -2.5)); }, false},
        {"plate top offset", Plate, [](const TopoDS_Shape& b) { return Offset(Top(b, 2), 0.5); },
         true},
        {"extruded plate top up", ExtrudedPlate,
         [](const TopoDS_Shape& b) { return Move(Top(b, 4), Translation(0, 0, 1)); }, true},
        {"prism step up", Prism,
         [](const TopoDS_Shape& b) {
             return Move(PlanarFace(b, gp_Dir(0, 0, 1), gp_Pnt(10, 0, 4)), Translation(0, 0, 2));
         },
         true},
        {"block top tilted", Block,
         [](const TopoDS_Shape& b) {
             return Move(Top(b, 10), Rotation(gp_Ax1(gp_Pnt(5, 5, 10), gp_Dir(0, 1, 0)), 10.0));
         },
         false},
    };
    for (const Case& c : cases) {
        const TopoDS_Shape body = c.make();
        std::vector<Result> results;
        int told = 0;
        for (bool atEnds : {true, false}) {
            hxr::test::MeasureAffineStraysAtEnds(atEnds);
            const int before = hxr::test::AffineStrayCount();
            results.push_back(ChangeFaces(body, {c.change(body)}));
            told += atEnds ? hxr::test::AffineStrayCount() - before : 0;
            EXPECT_TRUE(atEnds || hxr::test::AffineStrayCount() == before) << c.name;
        }
        hxr::test::MeasureAffineStraysAtEnds(true);
        const Result& ends = results[0];
        const Result& all = results[1];
        EXPECT_EQ(ends.ok, all.ok) << c.name;
        EXPECT_EQ(ends.error, all.error) << c.name;
        EXPECT_EQ(ends.detail, all.detail) << c.name;
        if (c.ends) {
            EXPECT_GT(told, 0) << c.name;
        }
        if (ends.ok && all.ok) {
            EXPECT_EQ(Described(ends.shape), Described(all.shape)) << c.name;
        }
    }
}

// Only a line in space over a line on a plane, or over one along a cylinder's axis, is told from
// its ends, and only where they settle it: a circle over a line, a helix on a cylinder under a
// line, or ends that stray beyond what is settled take every sample.
TEST(ReshapeRebuildStrays, OnlyAffineCurvesSettledAtTheirEndsAreToldFromThem)
{
    const Handle(Geom_Surface) plane = new Geom_Plane(gp::XOY());
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp::XOY(), 1.0);
    const Handle(Geom_Curve) alongX = new Geom_Line(gp_Pnt(0, 1, 0), gp_Dir(1, 0, 0));
    const Handle(Geom_Curve) liftedX = new Geom_Line(gp_Pnt(0, 1, 1e-3), gp_Dir(1, 0, 0));
    const Handle(Geom_Curve) upright = new Geom_Line(gp_Pnt(1, 0, 0), gp_Dir(0, 0, 1));
    const Handle(Geom_Curve) chord =
        new Geom_Line(gp_Pnt(1, 0, 0), gp_Dir(gp_Vec(std::cos(1.0) - 1.0, std::sin(1.0), 1.0)));
    const Handle(Geom_Curve) circle = new Geom_Circle(gp::XOY(), 1.0);
    const Handle(Geom2d_Curve) onPlane = new Geom2d_Line(gp_Pnt2d(0, 1), gp_Dir2d(1, 0));
    const Handle(Geom2d_Curve) onAxis = new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(0, 1));
    const Handle(Geom2d_Curve) helix = new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 1));
    const Handle(Geom2d_Curve) across = new Geom2d_Line(gp_Pnt2d(1, 0), gp_Dir2d(-1, 1));
    struct Case {
        const char* name;
        Handle(Geom_Curve) curve;
        Handle(Geom2d_Curve) pcurve;
        Handle(Geom_Surface) surface;
        double last;
        double settled;
        bool ends;
    };
    const Case cases[] = {
        {"line on a plane", alongX, onPlane, plane, 5.0, 1e-7, true},
        {"line along a cylinder's axis", upright, onAxis, cylinder, 3.0, 1e-7, true},
        {"line off a plane beyond what is settled", liftedX, onPlane, plane, 5.0, 1e-7, false},
        {"line off a plane within what is settled", liftedX, onPlane, plane, 5.0, 1e-2, true},
        {"line over a helix", chord, helix, cylinder, 1.4, 10.0, false},
        {"circle over a line", circle, across, plane, 1.5, 10.0, false},
    };
    for (const Case& c : cases) {
        std::vector<double> strays;
        for (bool atEnds : {true, false}) {
            hxr::test::MeasureAffineStraysAtEnds(atEnds);
            const int before = hxr::test::AffineStrayCount();
            strays.push_back(
                hxr::test::SampledStray(c.curve, c.pcurve, c.surface, 0.0, c.last, c.settled));
            EXPECT_EQ(hxr::test::AffineStrayCount() - before, atEnds && c.ends ? 1 : 0) << c.name;
        }
        hxr::test::MeasureAffineStraysAtEnds(true);
        // Told from the ends, a stray is settled as all the samples' is; else it is theirs.
        if (c.ends) {
            EXPECT_LE(strays[0], c.settled) << c.name;
            EXPECT_LE(strays[1], c.settled) << c.name;
            EXPECT_NEAR(strays[0], strays[1], 1e-12) << c.name;
        } else {
            EXPECT_EQ(strays[0], strays[1]) << c.name;
        }
    }
}

// The rebuild ranges an edge before it adds the parameter curves, which then take that range as
// they are made: the edge is the one ranged after them, to every range and end point, on a plane
// and on a cylinder's seam, for a line and a circle.
TEST(ReshapeRebuildRange, AnEdgeRangedBeforeItsParameterCurvesIsTheOneRangedAfter)
{
    const Handle(Geom_Surface) plane = new Geom_Plane(gp::XOY());
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp::XOY(), 1.0);
    struct Case {
        const char* name;
        Handle(Geom_Curve) curve;
        Handle(Geom_Surface) surface;
        std::vector<Handle(Geom2d_Curve)> pcurves;  // two on a seam
        double first, last;
    };
    const Case cases[] = {
        {"line on a plane",
         new Geom_Line(gp_Pnt(0, 1, 0), gp_Dir(1, 0, 0)),
         plane,
         {new Geom2d_Line(gp_Pnt2d(0, 1), gp_Dir2d(1, 0))},
         -0.25,
         3.5},
        {"circle on a plane",
         new Geom_Circle(gp::XOY(), 2.0),
         plane,
         {GeomProjLib::Curve2d(new Geom_Circle(gp::XOY(), 2.0), plane)},
         0.5,
         2.0},
        {"seam of a cylinder",
         new Geom_Line(gp_Pnt(1, 0, 0), gp_Dir(0, 0, 1)),
         cylinder,
         {new Geom2d_Line(gp_Pnt2d(2 * M_PI, 0), gp_Dir2d(0, 1)),
          new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(0, 1))},
         0.75,
         4.0},
    };
    for (const Case& c : cases) {
        TopoDS_Face face;
        BRep_Builder builder;
        builder.MakeFace(face, c.surface, 1e-7);
        const auto made = [&](bool rangedFirst) {
            TopoDS_Edge edge;
            builder.MakeEdge(edge, c.curve, 1e-7);
            if (rangedFirst)
                builder.Range(edge, c.first, c.last);
            if (c.pcurves.size() == 2)
                builder.UpdateEdge(edge, c.pcurves[0], c.pcurves[1], face, 1e-7);
            else
                builder.UpdateEdge(edge, c.pcurves[0], face, 1e-7);
            if (!rangedFirst)
                builder.Range(edge, c.first, c.last);
            std::ostringstream out;
            out << std::hexfloat;
            double first = 0.0, last = 0.0;
            BRep_Tool::Range(edge, first, last);
            out << first << ' ' << last;
            for (const TopoDS_Edge& side : {edge, TopoDS::Edge(edge.Reversed())}) {
                const Handle(Geom2d_Curve) pcurve =
                    BRep_Tool::CurveOnSurface(side, face, first, last);
                gp_Pnt2d a, b;
                BRep_Tool::UVPoints(side, face, a, b);
                out << " | " << pcurve.get() << ' ' << first << ' ' << last << ' ' << a.X() << ' '
                    << a.Y() << ' ' << b.X() << ' ' << b.Y();
            }
            return out.str();
        };
        EXPECT_EQ(made(true), made(false)) << c.name;
    }
}

// What an edge holds, to the last bit and in the order it holds it: its tolerance and flags,
// and each curve's kind, range, place, the very curves and surface, and its ends on the surface.
std::string Held(const TopoDS_Edge& edge)
{
    std::ostringstream out;
    out << std::hexfloat;
    const auto* held = static_cast<const BRep_TEdge*>(edge.TShape().get());
    out << held->Tolerance() << " flags " << held->Free() << held->Modified() << held->Checked()
        << held->Orientable() << held->Closed() << held->Infinite() << held->Convex()
        << held->SameParameter() << held->SameRange() << held->Degenerated();
    for (BRep_ListIteratorOfListOfCurveRepresentation it(held->Curves()); it.More(); it.Next()) {
        const Handle(BRep_CurveRepresentation)& curve = it.Value();
        const gp_XYZ shift = curve->Location().Transformation().TranslationPart();
        out << '\n'
            << curve->DynamicType()->Name() << " at " << shift.X() << ' ' << shift.Y() << ' '
            << shift.Z();
        if (const auto* ranged = dynamic_cast<const BRep_GCurve*>(curve.get()))
            out << " range " << ranged->First() << ' ' << ranged->Last();
        if (curve->IsCurve3D())
            out << " curve " << curve->Curve3D().get();
        if (!curve->IsCurveOnSurface())
            continue;
        const auto* on = static_cast<const BRep_CurveOnSurface*>(curve.get());
        gp_Pnt2d a, b;
        on->UVPoints(a, b);
        out << " on " << on->Surface().get() << ' ' << on->PCurve().get() << ' ' << a.X() << ' '
            << a.Y() << ' ' << b.X() << ' ' << b.Y();
        if (!curve->IsCurveOnClosedSurface())
            continue;
        const auto* seam = static_cast<const BRep_CurveOnClosedSurface*>(curve.get());
        seam->UVPoints2(a, b);
        out << " and " << seam->PCurve2().get() << ' ' << a.X() << ' ' << a.Y() << ' ' << b.X()
            << ' ' << b.Y() << ' ' << seam->Continuity();
    }
    return out.str();
}

// An edge filled in straight holds what the builder makes of the same calls: the same curves in
// the same order, each with the same range, place and ends, and the same tolerance and flags.
// That holds where the builder replaces a curve on a surface met before (two faces on one
// surface), on placed faces, round a seam, for an unbounded range and past two faces.
TEST(ReshapeRebuildFreshEdge, HoldsWhatTheBuilderMakesOfTheSameCalls)
{
    const Handle(Geom_Surface) plane = new Geom_Plane(gp::XOY());
    const Handle(Geom_Surface) wall = new Geom_Plane(gp_Ax3(gp::Origin(), gp::DY(), gp::DX()));
    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp::XOY(), 1.0);
    gp_Trsf up;
    up.SetTranslation(gp_Vec(0, 0, 2));
    BRep_Builder builder;
    const auto face = [&builder](const Handle(Geom_Surface) & surface, const TopLoc_Location& own,
                                 const TopLoc_Location& moved) {
        TopoDS_Face made;
        builder.MakeFace(made, surface, own, 1e-7);
        return TopoDS::Face(made.Moved(moved));
    };
    const TopoDS_Face onPlane = face(plane, {}, {}), onWall = face(wall, {}, {});
    const TopoDS_Face planeAgain = face(plane, {}, {}), onCylinder = face(cylinder, {}, {});
    const TopoDS_Face placedOwn = face(plane, TopLoc_Location(up), {});
    const TopoDS_Face placedMoved = face(plane, {}, TopLoc_Location(up));
    const Handle(Geom_Curve) line = new Geom_Line(gp::Origin(), gp::DX());
    const Handle(Geom2d_Curve) u = new Geom2d_Line(gp::Origin2d(), gp::DX2d());
    const Handle(Geom2d_Curve) v = new Geom2d_Line(gp_Pnt2d(0.5, 0), gp::DY2d());
    const Handle(Geom2d_Curve) seam0 = new Geom2d_Line(gp_Pnt2d(2 * M_PI, 0), gp::DY2d());
    const Handle(Geom2d_Curve) seam1 = new Geom2d_Line(gp::Origin2d(), gp::DY2d());
    struct Side {
        TopoDS_Face face;
        Handle(Geom2d_Curve) forward, reversed;  // reversed only on a seam
        double tolerance;
    };
    struct Case {
        const char* name;
        Handle(Geom_Curve) curve;
        double tolerance, first, last;
        std::vector<Side> sides;
    };
    const Case cases[] = {
        {"line between two planes",
         line,
         1e-7,
         -0.25,
         3.5,
         {{onPlane, u, nullptr, 2e-7}, {onWall, v, nullptr, 1e-7}}},
        {"circle on a plane, tolerance kept",
         new Geom_Circle(gp::XOY(), 2.0),
         1e-5,
         0.5,
         2.0,
         {{onPlane, GeomProjLib::Curve2d(new Geom_Circle(gp::XOY(), 2.0), plane), nullptr, 1e-7}}},
        {"seam of a cylinder, then a plane",
         new Geom_Line(gp_Pnt(1, 0, 0), gp::DZ()),
         1e-7,
         0.75,
         4.0,
         {{onCylinder, seam0, seam1, 3e-7}, {onWall, v, nullptr, 1e-6}}},
        {"two faces on one surface",
         line,
         1e-7,
         0.0,
         1.0,
         {{onPlane, u, nullptr, 1e-7}, {planeAgain, v, nullptr, 4e-7}}},
        {"placed faces",
         line,
         1e-7,
         0.0,
         1.0,
         {{placedOwn, u, nullptr, 1e-7}, {placedMoved, v, nullptr, 1e-7}}},
        {"the same surface placed apart",
         line,
         1e-7,
         0.0,
         1.0,
         {{onPlane, u, nullptr, 1e-7}, {placedOwn, v, nullptr, 1e-7}}},
        {"unbounded range",
         line,
         1e-7,
         -Precision::Infinite(),
         2.0,
         {{onPlane, u, nullptr, 1e-7}, {onWall, v, nullptr, 1e-7}}},
        {"three faces",
         line,
         1e-7,
         0.0,
         1.0,
         {{onPlane, u, nullptr, 1e-7}, {onWall, v, nullptr, 1e-7}, {onCylinder, v, nullptr, 5e-7}}},
    };
    const TopoDS_Vertex end = BRepBuilderAPI_MakeVertex(gp::Origin()).Vertex();
    for (const Case& c : cases) {
        TopoDS_Edge built;
        builder.MakeEdge(built, c.curve, c.tolerance);
        builder.Range(built, c.first, c.last);
        const auto fill = [&c](FreshEdge& fresh) {
            for (const Side& side : c.sides) {
                if (side.reversed.IsNull())
                    fresh.AddOn(side.forward, side.face, side.tolerance);
                else
                    fresh.AddOn(side.forward, side.reversed, side.face, side.tolerance);
            }
        };
        for (const Side& side : c.sides) {
            if (side.reversed.IsNull())
                builder.UpdateEdge(built, side.forward, side.face, side.tolerance);
            else
                builder.UpdateEdge(built, side.forward, side.reversed, side.face, side.tolerance);
        }
        FreshEdge fresh(c.curve, c.tolerance, c.first, c.last);
        fill(fresh);
        EXPECT_EQ(Held(built), Held(fresh.Edge())) << c.name;
        // Its lists laid in a pool that only the edge holds once the rebuild is over: the same
        // edge, which still takes more after (a vertex, a curve on another face).
        TopoDS_Edge pooled = [&] {
            FreshEdge made(c.curve, c.tolerance, c.first, c.last, new NCollection_IncAllocator());
            fill(made);
            return made.Edge();
        }();
        EXPECT_EQ(Held(pooled), Held(built)) << c.name;
        for (TopoDS_Edge* edge : {&built, &pooled}) {
            builder.Add(*edge, end);
            builder.UpdateEdge(*edge, u, placedMoved, 1e-7);
        }
        EXPECT_EQ(Held(pooled), Held(built)) << c.name;
        EXPECT_EQ(pooled.NbChildren(), 1) << c.name;
    }
}

// An edge's ends, read from its own list (copied or in place), are the library's: the same
// vertices, placed and oriented alike, for an edge held reversed or placed, a closed one, one with
// a vertex inside and one with no vertex at all.
TEST(ReshapeRebuildEnds, AnEdgesEndsAreTheOnesTheLibraryGives)
{
    gp_Trsf up;
    up.SetTranslation(gp_Vec(0, 0, 2));
    const TopoDS_Edge line = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp::XOY(), 1.0)).Edge();
    TopoDS_Edge inside = TopoDS::Edge(line.EmptyCopied());
    BRep_Builder builder;
    for (ChildWalk v(line, false); v.More(); v.Next())
        builder.Add(inside, v.Value());
    builder.Add(inside,
                BRepBuilderAPI_MakeVertex(gp_Pnt(0.5, 0, 0)).Vertex().Oriented(TopAbs_INTERNAL));
    const std::pair<const char*, TopoDS_Edge> cases[] = {
        {"line", line},
        {"reversed", TopoDS::Edge(line.Reversed())},
        {"placed", TopoDS::Edge(line.Moved(TopLoc_Location(up)))},
        {"placed and reversed", TopoDS::Edge(line.Moved(TopLoc_Location(up)).Reversed())},
        {"closed", circle},
        {"a vertex inside", inside},
        {"no vertex", BRepBuilderAPI_MakeEdge(gp_Lin(gp::OX())).Edge()},
    };
    for (const auto& [name, edge] : cases) {
        TopoDS_Vertex first, last, libraryFirst, libraryLast;
        EndsOf(edge, first, last);
        TopExp::Vertices(edge, libraryFirst, libraryLast);
        EXPECT_TRUE(first.IsEqual(libraryFirst) && last.IsEqual(libraryLast)) << name;
        EXPECT_EQ(first.IsNull(), libraryFirst.IsNull()) << name;
        const EdgeEnds ends(edge);
        EXPECT_TRUE(ends.First().IsEqual(libraryFirst) && ends.Last().IsEqual(libraryLast)) << name;
        EXPECT_EQ(ends.First().IsNull(), libraryFirst.IsNull()) << name;
        EXPECT_EQ(ends.Last().IsNull(), libraryLast.IsNull()) << name;
    }
}

// A 10 x 10 foot whose side x = 10 bulges out to x = 13 in an arc, raised 4 high: at its corner
// (10, 0, 4) the top, the side y = 0 and the bulge meet, and the rim of the bulge's top there
// bounds no flat side.
TopoDS_Shape BulgedPrism()
{
    const gp_Pnt a(0, 0, 0), b(10, 0, 0), c(10, 10, 0), d(0, 10, 0);
    BRepBuilderAPI_MakeWire outline;
    outline.Add(BRepBuilderAPI_MakeEdge(a, b).Edge());
    outline.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, gp_Pnt(13, 5, 0), c).Value()).Edge());
    outline.Add(BRepBuilderAPI_MakeEdge(c, d).Edge());
    outline.Add(BRepBuilderAPI_MakeEdge(d, a).Edge());
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire(), true).Face(),
                                 gp_Vec(0, 0, 4))
        .Shape();
}

// Whether a vertex needs a long search to be placed is kept with what the modification mapped,
// for a drag's later steps: a modification taking that map tells each vertex as one mapping
// afresh does, while the moved side keeps its kind of surface, once it is given a surface of a
// kind that is searched (the same plane, trimmed) and when it goes back to a plane.
TEST(ReshapeRebuildReach, AVertexIsPutOffAsAChangeMappedAfreshPutsItOff)
{
    const TopoDS_Shape prism = BulgedPrism();
    const TopoDS_Face side =
        TopoDS::Face(PlanarFace(prism, gp_Dir(0, -1, 0), gp_Pnt(5, 0, 2)).Oriented(TopAbs_FORWARD));
    ASSERT_FALSE(side.IsNull());
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(prism, TopAbs_VERTEX, vertices);
    std::shared_ptr<const ReachMap> kept;
    int costly = 0;
    for (const bool searched : {false, false, true, true, false}) {
        const auto prepared = [&](bool keep) {
            Handle(FaceSurfaceModification) modification = new FaceSurfaceModification(prism);
            if (keep)
                modification->KeepReach(kept);
            const gp_Trsf motion = Translation(0, searched ? 0.25 : 0.5, 0);
            Handle(Geom_Surface) surface =
                Handle(Geom_Surface)::DownCast(BRep_Tool::Surface(side)->Transformed(motion));
            if (searched)
                surface = new Geom_RectangularTrimmedSurface(surface, -100.0, 100.0, -100.0, 100.0);
            modification->SetSurface(side, surface, searched ? nullptr : &motion, true);
            Why detail;
            EXPECT_EQ(modification->Prepare(detail), ErrorNone) << detail;
            return modification;
        };
        const Handle(FaceSurfaceModification) keeping = prepared(true), afresh = prepared(false);
        for (int v = 1; v <= vertices.Extent(); ++v) {
            const TopoDS_Vertex& vertex = TopoDS::Vertex(vertices(v));
            EXPECT_EQ(keeping->CostlyToPlace(vertex), afresh->CostlyToPlace(vertex))
                << (searched ? "searched " : "moved ") << v;
            costly += keeping->CostlyToPlace(vertex) ? 1 : 0;
        }
    }
    EXPECT_GT(costly, 0);
}

const double kExtrudedVolume = (300.0 - 3.0 * 4.0 * M_PI) * 4.0;

INSTANTIATE_TEST_SUITE_P(
    Table, ReshapeRebuild,
    testing::Values(
        RebuildCase{"PlateTopUpThroughItsHoles", Plate,
                    [](const TopoDS_Shape& b) { return Move(Top(b, 2), Translation(0, 0, 1)); },
                    (900.0 - 9.0 * M_PI) * 3.0},
        RebuildCase{"PlateTopOffsetDown", Plate,
                    [](const TopoDS_Shape& b) { return Offset(Top(b, 2), -0.5); },
                    (900.0 - 9.0 * M_PI) * 1.5},
        RebuildCase{
            "PlateHoleMovedAside", Plate,
            [](const TopoDS_Shape& b) { return Move(CurvedFaces(b)[4], Translation(0.5, 0.5, 0)); },
            (900.0 - 9.0 * M_PI) * 2.0},
        RebuildCase{"PlateHoleWidened", Plate,
                    [](const TopoDS_Shape& b) { return Offset(CurvedFaces(b)[4], -0.5); },
                    (900.0 - 8.0 * M_PI - 2.25 * M_PI) * 2.0},
        RebuildCase{"ExtrudedPlateTopUp", ExtrudedPlate,
                    [](const TopoDS_Shape& b) { return Move(Top(b, 4), Translation(0, 0, 1)); },
                    kExtrudedVolume * 5.0 / 4.0},
        RebuildCase{
            "ExtrudedPlateHoleMovedAside", ExtrudedPlate,
            [](const TopoDS_Shape& b) { return Move(CurvedFaces(b)[1], Translation(1, 0, 0)); },
            kExtrudedVolume},
        RebuildCase{"PrismStepUp", Prism,
                    [](const TopoDS_Shape& b) {
                        return Move(PlanarFace(b, gp_Dir(0, 0, 1), gp_Pnt(10, 0, 4)),
                                    Translation(0, 0, 2));
                    },
                    320.0 + 6.0 * 5.0 * 2.0},
        RebuildCase{"BlockTopTilted", Block,
                    [](const TopoDS_Shape& b) {
                        return Move(Top(b, 10),
                                    Rotation(gp_Ax1(gp_Pnt(5, 5, 10), gp_Dir(0, 1, 0)), 10.0));
                    },
                    1000.0}));

}  // namespace
}  // namespace hxr::engine
