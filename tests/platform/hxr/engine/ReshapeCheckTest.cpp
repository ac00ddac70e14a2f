// A change that keeps the topology is checked only where it reshaped the body: these
// results are broken exactly there, and each must still be refused.
#include "engine/FaceChange.h"
#include "engine/ReshapedFaceCheck.h"
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"
#include "fixtures/FixtureShapes.h"
#include "hxr_test.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <string>
#include <utility>
#include <vector>

namespace hxr::engine {
namespace {

using namespace fixtures;

// The hole of the plate whose axis passes through (x, y).
TopoDS_Face HoleAt(const TopoDS_Shape& plate, double x, double y)
{
    for (const TopoDS_Face& face : CurvedFaces(plate)) {
        const gp_Pnt axis = BRepAdaptor_Surface(face).Cylinder().Location();
        if (std::abs(axis.X() - x) < 1e-9 && std::abs(axis.Y() - y) < 1e-9)
            return face;
    }
    return TopoDS_Face();
}

// A hole of a 20 x 20 x 2 plate with holes of radius 2 at x, y = 5 and 15, moved along X
// by `dx`, or offset by `offset` when that is not 0.
struct HoleChange {
    double x, y;
    double dx;
    double offset;
};

struct HoleMoveCase {
    const char* name;
    std::vector<HoleChange> changes;
    Reason refusal;  // what the check finds wrong; none when the move is fine
};

void PrintTo(const HoleMoveCase& c, std::ostream* os) { *os << c.name; }

class HoleMove : public testing::TestWithParam<HoleMoveCase> {};

// Moving a hole re-bounds the top and bottom faces only: their topology stays, their
// boundary curves are where the result breaks.
TEST_P(HoleMove, IsRefusedExactlyWhenTheHoleNoLongerFitsThePlate)
{
    const TopoDS_Shape plate = HolePlate(2, 20, 2, 2.0);
    const double volume = VolumeOf(plate);
    const std::string before = Fingerprint(plate);
    std::vector<FaceChange> changes;
    for (const HoleChange& hole : GetParam().changes) {
        FaceChange change;
        change.face = HoleAt(plate, hole.x, hole.y);
        change.kind = hole.offset != 0.0 ? FaceChangeKind::FaceChangeOffset
                                         : FaceChangeKind::FaceChangeTransform;
        change.distance = hole.offset;
        change.motion.SetTranslation(gp_Vec(hole.dx, 0, 0));
        changes.push_back(change);
    }
    const Result result = ChangeFaces(plate, changes);
    if (GetParam().refusal == Reason::ReasonNone) {
        ASSERT_TRUE(result.ok) << result.detail;
        EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), CountOf(plate, TopAbs_FACE));
        return;
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ErrorInvalidResult) << result.detail;
    EXPECT_TRUE(Holds(result.why, GetParam().refusal)) << result.why;
    EXPECT_TRUE(result.shape.IsNull());
    EXPECT_NEAR(VolumeOf(plate), volume, 1e-9);
    EXPECT_EQ(Fingerprint(plate), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HoleMove,
    testing::Values(
        HoleMoveCase{"WithinThePlate", {{5, 5, 2.0, 0.0}}, Reason::ReasonNone},
        HoleMoveCase{"NearlyTouchingThePlateSide", {{5, 5, -2.99, 0.0}}, Reason::ReasonNone},
        HoleMoveCase{"NearlyTouchingItsNeighbour", {{5, 5, 5.99, 0.0}}, Reason::ReasonNone},
        HoleMoveCase{"IntoItsNeighbour", {{5, 5, 8.0, 0.0}}, Reason::ReasonBoundaryCurvesCross},
        HoleMoveCase{"OntoItsNeighbour", {{5, 5, 10.0, 0.0}}, Reason::ReasonBoundaryCurvesCross},
        HoleMoveCase{"AcrossThePlateSide", {{5, 5, -4.0, 0.0}}, Reason::ReasonBoundaryCurvesCross},
        HoleMoveCase{"OffThePlate", {{15, 5, 10.0, 0.0}}, Reason::ReasonHoleOutsideBoundary},
        HoleMoveCase{"AroundASmallerHole",
                     {{15, 5, 0.0, 1.5}, {5, 5, 10.0, 0.0}},
                     Reason::ReasonHoleInsideHole}),
    [](const testing::TestParamInfo<HoleMoveCase>& info) { return info.param.name; });

// The steps of a drag move the same hole of the same plate again and again, and the check of the
// faces they rebuild reads what it kept from the step before: each step gets the verdict a first
// move would, a hole moved into a kept one or across the kept outer boundary refused.
TEST(HoleMoveStepByStep, GetsTheVerdictOfAFirstMoveAtEachStep)
{
    const TopoDS_Shape plate = HolePlate(2, 20, 2, 2.0);
    struct Step {
        double dx;
        Reason refusal;
    };
    for (const Step& step :
         {Step{2.0, Reason::ReasonNone}, Step{8.0, Reason::ReasonBoundaryCurvesCross},
          Step{5.99, Reason::ReasonNone}, Step{-4.0, Reason::ReasonBoundaryCurvesCross},
          Step{-2.99, Reason::ReasonNone}, Step{10.0, Reason::ReasonBoundaryCurvesCross},
          Step{2.5, Reason::ReasonNone}}) {
        FaceChange change;
        change.face = HoleAt(plate, 5, 5);
        change.kind = FaceChangeKind::FaceChangeTransform;
        change.motion.SetTranslation(gp_Vec(step.dx, 0, 0));
        const Result result = ChangeFaces(plate, {change});
        EXPECT_EQ(result.ok, step.refusal == Reason::ReasonNone)
            << step.dx << ": " << result.detail;
        if (step.refusal != Reason::ReasonNone) {
            EXPECT_TRUE(Holds(result.why, step.refusal)) << result.why;
        }
    }
}

// The steps of a drag move the middle hole of nine to and fro, into each of its neighbours in
// turn: the check, which looks at the kept holes near the moved one alone, refuses it at every
// step that crosses one, on whichever side of it in the face's parameters that neighbour lies.
TEST(HoleMoveAmidHoles, IsRefusedAtEachStepThatCrossesANeighbour)
{
    const TopoDS_Shape plate = HolePlate(3, 30, 2, 2.0);
    struct Step {
        double dx, dy;
        bool crosses;
    };
    for (const Step& step : {Step{2.0, 0.0, false}, Step{0.0, 2.0, false}, Step{-2.0, 0.0, false},
                             Step{0.0, -2.0, false}, Step{-8.0, 0.0, true}, Step{-5.9, 0.0, false},
                             Step{8.0, 0.0, true}, Step{5.9, 0.0, false}, Step{0.0, -8.0, true},
                             Step{0.0, -5.9, false}, Step{0.0, 8.0, true}, Step{0.0, 5.9, false}}) {
        FaceChange change;
        change.face = HoleAt(plate, 15, 15);
        change.kind = FaceChangeKind::FaceChangeTransform;
        change.motion.SetTranslation(gp_Vec(step.dx, step.dy, 0));
        const Result result = ChangeFaces(plate, {change});
        EXPECT_EQ(result.ok, !step.crosses) << step.dx << ", " << step.dy << ": " << result.detail;
        if (step.crosses) {
            EXPECT_TRUE(Holds(result.why, Reason::ReasonBoundaryCurvesCross)) << result.why;
        }
    }
}

// A kept hole that is no circle (an oval, 8 along Y and 2 along X, amid the plate's four holes)
// is measured from its parameter curves: a hole moved into it is refused, one moved beside it
// is not.
TEST(HoleMoveBesideAnOval, IsRefusedExactlyWhenItCrossesTheOval)
{
    const gp_Elips oval(gp_Ax2(gp_Pnt(10, 10, -1), gp_Dir(0, 0, 1), gp_Dir(0, 1, 0)), 4.0, 1.0);
    const TopoDS_Face base =
        BRepBuilderAPI_MakeFace(
            BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(oval).Edge()).Wire())
            .Face();
    const TopoDS_Shape plate = BRepAlgoAPI_Cut(HolePlate(2, 20, 2, 2.0),
                                               BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, 4)).Shape())
                                   .Shape();
    ASSERT_EQ(CountOf(plate, TopAbs_FACE), 11);
    struct Case {
        double dx;
        bool refused;
    };
    for (const Case& c : {Case{2.0, false}, Case{5.0, true}}) {
        FaceChange change;
        change.face = HoleAt(plate, 5, 5);
        change.kind = FaceChangeKind::FaceChangeTransform;
        change.motion.SetTranslation(gp_Vec(c.dx, 0, 0));
        const Result result = ChangeFaces(plate, {change});
        EXPECT_EQ(result.ok, !c.refused) << c.dx << ": " << result.detail;
        if (c.refused) {
            EXPECT_TRUE(Holds(result.why, Reason::ReasonBoundaryCurvesCross)) << result.why;
        }
    }
}

// The block's top face rebuilt by hand with a fault, as the face the change made of it.
struct Injected {
    TopoDS_Shape block = Box(10, 10, 10);
    TopoDS_Face top = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    BRepBuilderAPI_Copy copy{block};
    History history;

    Injected() { history.faces.push_back({top, Fate::FateModified, {copy.ModifiedShape(top)}}); }
    TopoDS_Face Product() const { return TopoDS::Face(history.faces.front().products.front()); }
    // The error, with what was found wrong in `detail`.
    int Check(Why& detail) const { return CheckReshapedFaces(history, detail); }
};

TEST(ReshapeCheck, TheUntouchedCopyPassesAndKeepsItsTopology)
{
    Injected injected;
    Why detail;
    EXPECT_EQ(injected.Check(detail), ErrorNone) << detail;
    EXPECT_TRUE(KeepsTopology(injected.history));
    injected.history.created.push_back(injected.Product());
    EXPECT_FALSE(KeepsTopology(injected.history));
}

TEST(ReshapeCheck, AnEdgeOffItsFaceIsRefusedWhetherKnownAsRebuiltOrNot)
{
    Injected injected;
    const TopoDS_Face face = injected.Product();
    const TopoDS_Shape source = TopExp_Explorer(injected.top, TopAbs_EDGE).Current();
    const TopoDS_Edge edge = TopoDS::Edge(injected.copy.ModifiedShape(source));
    double first, last;
    Handle(Geom2d_Curve) shifted =
        Handle(Geom2d_Curve)::DownCast(BRep_Tool::CurveOnSurface(edge, face, first, last)->Copy());
    shifted->Translate(gp_Vec2d(0.0, 0.01));
    BRep_Builder().UpdateEdge(edge, shifted, face, BRep_Tool::Tolerance(edge));
    // Not known as rebuilt, the edge is not held against its face; but its wire no longer
    // closes, which leaves the face to the full face check.
    Why detail;
    EXPECT_EQ(injected.Check(detail), ErrorInvalidResult);
    EXPECT_TRUE(Holds(detail, Reason::ReasonChangedFaceInvalid)) << detail;
    injected.history.edges.push_back({source, Fate::FateUnchanged, {edge}});
    EXPECT_EQ(injected.Check(detail), ErrorInvalidResult);
    EXPECT_TRUE(Holds(detail, Reason::ReasonEdgeOffFace)) << detail;
}

TEST(ReshapeCheck, AFaceWhoseBoundaryTurnedRoundIsRefused)
{
    Injected injected;
    const TopoDS_Face face = injected.Product();
    TopoDS_Face turned;
    BRep_Builder builder;
    TopLoc_Location location;
    builder.MakeFace(turned, BRep_Tool::Surface(face, location), location,
                     BRep_Tool::Tolerance(face));
    for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) {
        builder.Add(turned, it.Current().Reversed());
    }
    injected.history.faces.front().products = {turned.Oriented(face.Orientation())};
    Why detail;
    EXPECT_EQ(injected.Check(detail), ErrorInvalidResult);
    EXPECT_TRUE(Holds(detail, Reason::ReasonBoundaryWrongWay)) << detail;
}

// A face whose rebuilt edges keep their parameter curves lies in its parameters where the face it
// replaces lay, and its boundary is judged as that face's was: a copy of a face on a plane, each
// edge known as replaced by its copy or not, gets the same verdict either way, whether its holes
// lie apart or cross.
TEST(ReshapeCheck, AFaceLaidOutAsBeforeGetsTheVerdictOfItsLayout)
{
    const auto holed = [](const std::vector<double>& holes) {
        BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0),
                                           gp_Pnt(0, 10, 0), true);
        BRepBuilderAPI_MakeFace face(gp_Pln(), outline.Wire());
        for (double x : holes) {
            const gp_Circ circle(gp_Ax2(gp_Pnt(x, 5, 0), gp_Dir(0, 0, 1)), 2.0);
            face.Add(TopoDS::Wire(
                BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire().Reversed()));
        }
        return face.Face();
    };
    struct Case {
        std::vector<double> holes;
        Reason refusal;  // none for a valid face
    };
    for (const Case& c : {Case{{5.0}, Reason::ReasonNone}, Case{{3.0, 7.5}, Reason::ReasonNone},
                          Case{{4.0, 6.0}, Reason::ReasonBoundaryCurvesCross}}) {
        const TopoDS_Face face = holed(c.holes);
        BRepBuilderAPI_Copy copy(face);
        for (bool known : {false, true}) {
            History history;
            history.faces.push_back({face, Fate::FateModified, {copy.ModifiedShape(face)}});
            for (TopExp_Explorer it(face, TopAbs_EDGE); it.More() && known; it.Next())
                history.edges.push_back(
                    {it.Current(), Fate::FateModified, {copy.ModifiedShape(it.Current())}});
            Why detail;
            const int error = CheckReshapedFaces(history, detail);
            if (c.refusal == Reason::ReasonNone) {
                EXPECT_EQ(error, ErrorNone)
                    << c.holes.size() << " known " << known << ": " << detail;
                continue;
            }
            EXPECT_EQ(error, ErrorInvalidResult) << "known " << known;
            EXPECT_TRUE(Holds(detail, c.refusal)) << "known " << known << ": " << detail;
        }
    }
}

// The edges of a face laid out as before are still held against the face: one whose curve in
// space left the face is refused though its parameter curve stayed.
TEST(ReshapeCheck, AnEdgeOfAFaceLaidOutAsBeforeIsHeldAgainstItsFace)
{
    Injected injected;
    for (TopExp_Explorer it(injected.top, TopAbs_EDGE); it.More(); it.Next())
        injected.history.edges.push_back(
            {it.Current(), Fate::FateModified, {injected.copy.ModifiedShape(it.Current())}});
    Why detail;
    EXPECT_EQ(injected.Check(detail), ErrorNone) << detail;
    const TopoDS_Edge edge = TopoDS::Edge(injected.history.edges.front().products.front());
    double first, last;
    Handle(Geom_Curve) lifted =
        Handle(Geom_Curve)::DownCast(BRep_Tool::Curve(edge, first, last)->Copy());
    lifted->Translate(gp_Vec(0.0, 0.0, 0.01));
    BRep_Builder().UpdateEdge(edge, lifted, BRep_Tool::Tolerance(edge));
    EXPECT_EQ(injected.Check(detail), ErrorInvalidResult);
    EXPECT_TRUE(Holds(detail, Reason::ReasonEdgeOffFace)) << detail;
}

// An edge between two changed faces is held against each of them, though its ends, which both
// would find alike, are held once: a parameter curve moved off on either face is refused, as is
// an edge that no longer ends on its vertex.
TEST(ReshapeCheck, AnEdgeBetweenTwoChangedFacesIsHeldAgainstEach)
{
    enum class Fault { None, OffTheFirst, OffTheSecond, OffItsEnd };
    const struct {
        Fault fault;
        Reason refusal;  // none for a valid result
    } cases[] = {{Fault::None, Reason::ReasonNone},
                 {Fault::OffTheFirst, Reason::ReasonEdgeOffFace},
                 {Fault::OffTheSecond, Reason::ReasonEdgeOffFace},
                 {Fault::OffItsEnd, Reason::ReasonEdgeOffVertex}};
    for (const auto& c : cases) {
        Injected injected;
        const TopoDS_Face side = PlanarFace(injected.block, gp_Dir(1, 0, 0), gp_Pnt(10, 0, 0));
        injected.history.faces.push_back(
            {side, Fate::FateModified, {injected.copy.ModifiedShape(side)}});
        TopTools_IndexedMapOfShape sideEdges;
        TopExp::MapShapes(side, TopAbs_EDGE, sideEdges);
        TopoDS_Edge shared;
        for (TopExp_Explorer it(injected.top, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge copied = TopoDS::Edge(injected.copy.ModifiedShape(it.Current()));
            injected.history.edges.push_back({it.Current(), Fate::FateModified, {copied}});
            if (sideEdges.Contains(it.Current()))
                shared = copied;
        }
        ASSERT_FALSE(shared.IsNull());
        const TopoDS_Face faces[2] = {TopoDS::Face(injected.history.faces[0].products.front()),
                                      TopoDS::Face(injected.history.faces[1].products.front())};
        double first, last;
        if (c.fault == Fault::OffTheFirst || c.fault == Fault::OffTheSecond) {
            const TopoDS_Face& face = faces[c.fault == Fault::OffTheFirst ? 0 : 1];
            Handle(Geom2d_Curve) moved = Handle(Geom2d_Curve)::DownCast(
                BRep_Tool::CurveOnSurface(shared, face, first, last)->Copy());
            moved->Translate(gp_Vec2d(0.01, 0.01));
            BRep_Builder().UpdateEdge(shared, moved, face, BRep_Tool::Tolerance(shared));
        }
        if (c.fault == Fault::OffItsEnd) {
            // The curve and both parameter curves cut short together: the edge stays on both
            // faces but stops short of its last vertex.
            BRep_Tool::Range(shared, first, last);
            BRep_Builder().Range(shared, first, first + 0.5 * (last - first));
        }
        Why detail;
        const int error = injected.Check(detail);
        if (c.refusal == Reason::ReasonNone) {
            EXPECT_EQ(error, ErrorNone) << detail;
            continue;
        }
        EXPECT_EQ(error, ErrorInvalidResult) << c.refusal;
        EXPECT_TRUE(Holds(detail, c.refusal)) << c.refusal << ": " << detail;
    }
}

// A hole's rim rebuilt on the plate's top and on the hole's wall is held against each whole where
// its circle keeps to them, at samples otherwise: a rim moved along the axis, turned round it or
// widened gets the verdict of the samples either way, refused once it strays past its tolerance.
TEST(ReshapeCheck, ARimCircleHeldWholeGetsTheVerdictOfItsSamples)
{
    const TopoDS_Shape plate = HolePlate(1, 20, 2, 3.0);
    const TopoDS_Face top = PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
    const std::vector<TopoDS_Face> walls = CurvedFaces(plate);
    ASSERT_FALSE(top.IsNull());
    ASSERT_EQ(walls.size(), 1u);
    enum class Stray { None, Along, Round, Wider };
    const struct {
        Stray stray;
        double by;       // in the rim's tolerances
        Reason refusal;  // none for a valid result
    } cases[] = {{Stray::None, 0.0, Reason::ReasonNone},
                 {Stray::Along, 0.5, Reason::ReasonNone},
                 {Stray::Round, 0.5, Reason::ReasonNone},
                 {Stray::Wider, 0.5, Reason::ReasonNone},
                 {Stray::Along, 3.0, Reason::ReasonEdgeOffFace},
                 {Stray::Round, 3.0, Reason::ReasonEdgeOffFace},
                 {Stray::Wider, 3.0, Reason::ReasonEdgeOffFace}};
    for (const auto& c : cases) {
        BRepBuilderAPI_Copy copy(plate);
        History history;
        TopoDS_Edge rim;
        for (const TopoDS_Face& face : {top, walls.front()})
            history.faces.push_back({face, Fate::FateModified, {copy.ModifiedShape(face)}});
        TopTools_IndexedMapOfShape wallEdges;
        TopExp::MapShapes(walls.front(), TopAbs_EDGE, wallEdges);
        for (TopExp_Explorer it(top, TopAbs_EDGE); it.More(); it.Next()) {
            if (!wallEdges.Contains(it.Current()))
                continue;
            rim = TopoDS::Edge(copy.ModifiedShape(it.Current()));
            history.edges.push_back({it.Current(), Fate::FateModified, {rim}});
        }
        ASSERT_EQ(history.edges.size(), 1u);
        double first, last;
        const Handle(Geom_Circle) circle =
            Handle(Geom_Circle)::DownCast(BRep_Tool::Curve(rim, first, last)->Copy());
        ASSERT_FALSE(circle.IsNull());
        const double by = c.by * BRep_Tool::Tolerance(rim);
        const gp_Ax1 axis = circle->Axis();
        if (c.stray == Stray::Along)
            circle->Translate(gp_Vec(axis.Direction()) * by);
        if (c.stray == Stray::Round)
            circle->Rotate(axis, by / circle->Radius());
        if (c.stray == Stray::Wider)
            circle->SetRadius(circle->Radius() + by);
        BRep_Builder().UpdateEdge(rim, circle, BRep_Tool::Tolerance(rim));
        std::vector<int> errors, whole;
        std::vector<Why> details;
        for (bool judge : {true, false}) {
            hxr::test::JudgeCirclesWhole(judge);
            const int before = hxr::test::WholeCircleCount();
            Why detail;
            errors.push_back(CheckReshapedFaces(history, detail));
            details.push_back(detail);
            whole.push_back(hxr::test::WholeCircleCount() - before);
        }
        hxr::test::JudgeCirclesWhole(true);
        const int stray = static_cast<int>(c.stray);
        EXPECT_EQ(errors[0], errors[1]) << stray << " by " << c.by;
        EXPECT_EQ(details[0], details[1]) << stray << " by " << c.by;
        EXPECT_EQ(whole[1], 0);
        if (c.refusal == Reason::ReasonNone) {
            EXPECT_EQ(errors[0], ErrorNone) << stray << " by " << c.by << ": " << details[0];
            // On the top and on the wall.
            EXPECT_EQ(whole[0], 2) << stray << " by " << c.by;
            continue;
        }
        EXPECT_EQ(errors[0], ErrorInvalidResult) << stray << " by " << c.by;
        EXPECT_TRUE(Holds(details[0], c.refusal)) << stray << ": " << details[0];
    }
}

// A solid checked against the one it was made from finds its volume from the faces that differ
// alone; the verdict must be the one a measure of the whole result gives, and a solid turned
// inside out, whole or in part, must still be refused.
TopoDS_Shape Rebounded(const TopoDS_Shape& body, const std::function<bool(const gp_Dir&)>& turn)
{
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        const BRepAdaptor_Surface surface(face, false);
        const bool planar = surface.GetType() == GeomAbs_Plane;
        builder.Add(shell,
                    planar && turn(OutwardNormal(face)) ? face.Reversed() : TopoDS_Shape(face));
    }
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}

// The body with one wire of its top face turned round (its outer boundary, or its first hole),
// the face's other wires kept as they were: a face gained and one lost on one surface that hold
// wires in common, measured by the wires each holds alone.
TopoDS_Shape WireTurned(const TopoDS_Shape& body, bool outer)
{
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        if (BRepAdaptor_Surface(face, false).GetType() != GeomAbs_Plane ||
            OutwardNormal(face).Z() < 0.5) {
            builder.Add(shell, face);
            continue;
        }
        TopoDS_Shape made = face.EmptyCopied();
        const TopoDS_Wire boundary = BRepTools::OuterWire(face);
        bool turned = false;
        for (TopoDS_Iterator w(face, false, false); w.More(); w.Next()) {
            const bool turn = !turned && w.Value().IsSame(boundary) == outer;
            turned = turned || turn;
            builder.Add(made, turn ? w.Value().Reversed() : w.Value());
        }
        builder.Add(shell, made);
    }
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}

// A result of a change with the verdict the whole measure must give it; -1 for whatever it gives.
struct VerdictCase {
    const char* name;
    TopoDS_Shape result;
    int error;
};

// Checks each result against `input`, after `prepare` (which leaves the checks' remembered
// volumes as the case needs them), and expects the verdict of the whole measure.
void ExpectTheWholeMeasuresVerdicts(const TopoDS_Shape& input,
                                    const std::vector<VerdictCase>& cases,
                                    const std::function<void()>& prepare)
{
    for (const VerdictCase& c : cases) {
        Why whole, against;
        prepare();
        const int verdict = CheckSolidsAgainst(input, c.result, against);
        EXPECT_EQ(verdict, CheckSolids(c.result, whole))
            << c.name << ": " << against << " / " << whole;
        if (c.error >= 0) {
            EXPECT_EQ(verdict, c.error) << c.name << ": " << against;
        }
    }
}

TEST(SolidCheckAgainstItsInput, GivesTheVerdictOfTheWholeMeasure)
{
    const TopoDS_Shape plate = HolePlate(3, 30, 2, 2.0);
    const auto none = [](const gp_Dir&) { return false; };
    const auto flats = [](const gp_Dir&) { return true; };
    const auto top = [](const gp_Dir& n) { return n.Z() > 0.5; };
    const auto grown = ChangeFaces(plate, {Offset(CurvedFaces(plate).front(), -0.5)});
    const auto shrunk = ChangeFaces(plate, {Offset(CurvedFaces(plate).front(), 0.5)});
    ASSERT_TRUE(grown.ok && shrunk.ok);
    const std::vector<VerdictCase> cases = {
        {"the same faces", Rebounded(plate, none), ErrorNone},
        {"a hole grown: material taken away", grown.shape, ErrorNone},
        {"a hole shrunk: material added", shrunk.shape, ErrorNone},
        {"the whole solid inside out", plate.Reversed(), ErrorFaceInverted},
        // Six faces of 15 turned: the shell's outside faces in, and the rest is less than them.
        {"the flat faces turned", Rebounded(plate, flats), ErrorFaceInverted},
        {"the top turned", Rebounded(plate, top), -1},
        {"the top's outer boundary turned round", WireTurned(plate, true), -1},
        {"a hole of the top turned round", WireTurned(plate, false), -1},
    };
    ExpectTheWholeMeasuresVerdicts(plate, cases, [] {});
}

// The last solid whose volume a check measured stands in for the input where the result differs
// from it in no more faces (each later step of a drag, against the step before it): its volume
// known, a change that takes material away is not measured over the whole result, and the
// verdict must still be the whole measure's, a solid turned inside out refused.
TEST(SolidCheckAgainstTheLastMeasured, GivesTheVerdictOfTheWholeMeasure)
{
    const TopoDS_Shape plate = HolePlate(3, 30, 2, 2.0);
    const auto grown = ChangeFaces(plate, {Offset(CurvedFaces(plate).front(), -0.5)});
    ASSERT_TRUE(grown.ok);
    const auto further = ChangeFaces(grown.shape, {Offset(CurvedFaces(grown.shape).front(), -0.5)});
    const auto back = ChangeFaces(grown.shape, {Offset(CurvedFaces(grown.shape).front(), 0.5)});
    ASSERT_TRUE(further.ok && back.ok);
    const auto flats = [](const gp_Dir&) { return true; };
    const auto top = [](const gp_Dir& n) { return n.Z() > 0.5; };
    const std::vector<VerdictCase> cases = {
        {"the same faces", Rebounded(grown.shape, [](const gp_Dir&) { return false; }), ErrorNone},
        {"the hole grown further: material taken away", further.shape, ErrorNone},
        {"the hole shrunk back: material added", back.shape, ErrorNone},
        {"the flat faces turned", Rebounded(grown.shape, flats), ErrorFaceInverted},
        {"the flat faces turned beside the hole grown further", Rebounded(further.shape, flats),
         ErrorFaceInverted},
        {"the top turned", Rebounded(further.shape, top), -1},
        {"the whole solid inside out", grown.shape.Reversed(), ErrorFaceInverted},
    };
    // The plate with its hole grown is measured whole against the plate (material taken away):
    // it is the last solid measured when each case is checked.
    ExpectTheWholeMeasuresVerdicts(plate, cases, [&] {
        Why detail;
        ASSERT_EQ(CheckSolidsAgainst(plate, grown.shape, detail), ErrorNone);
    });
}

// A change that adds material to an input never measured leaves its result known only by what
// it added over the input's volume. The next change on that result is weighed against the sum
// of the two: taking the material away again is not measured whole, and every verdict, taking
// more away or turning faces, must still be the whole measure's.
TEST(SolidCheckAfterMaterialAdded, GivesTheVerdictOfTheWholeMeasure)
{
    const TopoDS_Shape plate = HolePlate(3, 30, 2, 2.0);
    const auto shrunk = ChangeFaces(plate, {Offset(CurvedFaces(plate).front(), 0.5)});
    ASSERT_TRUE(shrunk.ok);
    const TopoDS_Shape hole = CurvedFaces(shrunk.shape).front();
    const auto back = ChangeFaces(shrunk.shape, {Offset(hole, -0.5)});
    const auto beyond = ChangeFaces(shrunk.shape, {Offset(hole, -1.0)});
    ASSERT_TRUE(back.ok && beyond.ok);
    const auto flats = [](const gp_Dir&) { return true; };
    const auto top = [](const gp_Dir& n) { return n.Z() > 0.5; };
    const std::vector<VerdictCase> cases = {
        {"the material added taken away again", back.shape, ErrorNone},
        {"more taken away than was added", beyond.shape, ErrorNone},
        {"the flat faces turned", Rebounded(shrunk.shape, flats), ErrorFaceInverted},
        {"the flat faces turned beside the hole grown back", Rebounded(back.shape, flats),
         ErrorFaceInverted},
        {"the top turned", Rebounded(back.shape, top), -1},
        {"the whole solid inside out", shrunk.shape.Reversed(), ErrorFaceInverted},
    };
    // Before each case the plate, never measured, gets the material added.
    ExpectTheWholeMeasuresVerdicts(shrunk.shape, cases, [&] {
        Why detail;
        ASSERT_EQ(CheckSolidsAgainst(plate, shrunk.shape, detail), ErrorNone);
    });
}

// Each step of a drag starts again from the same body and is checked against the step before:
// the faces that step gained are the ones this step loses, and their shares, integrated then,
// are not integrated again. A block with a spherical dimple grown step by step: a later step
// integrates the one sphere it gains, and every verdict is still the whole measure's.
TEST(SolidCheckAlongADrag, IntegratesTheFacesOfTheStepBeforeOnce)
{
    const TopoDS_Shape block =
        BRepAlgoAPI_Cut(Box(10, 10, 5), BRepPrimAPI_MakeSphere(gp_Pnt(5, 5, 6), 2.0).Shape());
    TopoDS_Shape dimple;
    for (const TopoDS_Shape& face : FacesOf(block)) {
        if (BRepAdaptor_Surface(TopoDS::Face(face)).GetType() == GeomAbs_Sphere)
            dimple = face;
    }
    ASSERT_FALSE(dimple.IsNull());
    std::vector<TopoDS_Shape> steps;
    for (const double by : {0.1, 0.2, 0.3, 0.4}) {
        const auto step = ChangeFaces(block, {Offset(dimple, by)});
        ASSERT_TRUE(step.ok) << step.detail;
        steps.push_back(step.shape);
    }
    Why detail;
    ASSERT_EQ(CheckSolidsAgainst(block, steps[0], detail), ErrorNone);
    for (size_t i = 1; i < steps.size(); ++i) {
        const int before = hxr::test::FacesIntegratedByChecks();
        ASSERT_EQ(CheckSolidsAgainst(block, steps[i], detail), ErrorNone) << i;
        EXPECT_EQ(hxr::test::FacesIntegratedByChecks() - before, 1) << i;
    }
    const auto flats = [](const gp_Dir&) { return true; };
    const std::vector<VerdictCase> cases = {
        {"the next step", steps[1], ErrorNone},
        {"the next step with its flat faces turned", Rebounded(steps[1], flats), ErrorFaceInverted},
        {"the step before inside out", steps[0].Reversed(), ErrorFaceInverted},
    };
    ExpectTheWholeMeasuresVerdicts(
        block, cases, [&] { ASSERT_EQ(CheckSolidsAgainst(block, steps[0], detail), ErrorNone); });
}

// What the faces of `result` that `input` does not hold as they lie there add to its volume,
// less what the faces of `input` that `result` does not so hold add, all from one apex.
double LocalChange(const TopoDS_Shape& input, const TopoDS_Shape& result, const gp_Pnt& apex)
{
    const auto apart = [&](const TopoDS_Shape& from, const TopoDS_Shape& other) {
        TopTools_IndexedMapOfShape held;
        for (TopExp_Explorer it(other, TopAbs_FACE); it.More(); it.Next())
            held.Add(it.Current());
        double sum = 0.0;
        for (TopExp_Explorer it(from, TopAbs_FACE); it.More(); it.Next()) {
            const int at = held.FindIndex(it.Current());
            if (at == 0 || held(at).Orientation() != it.Current().Orientation())
                sum += VolumeShare(it.Current(), apex);
        }
        return sum;
    };
    return apart(result, input) - apart(input, result);
}

// The volume summed in closed form where a face allows it is the library's integral: on solids
// of planes and cylinders (holes, a box, a cylinder with its seam), with blends (which it
// integrates), placed and turned.
TEST(VolumeByFaces, IsTheLibrarysVolume)
{
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0)), 0.7);
    turn.SetTranslationPart(gp_Vec(5, -4, 2));
    const TopoDS_Shape plate = HolePlate(3, 30, 2, 2.0);
    const TopoDS_Shape solids[] = {
        Box(3, 4, 5),
        plate,
        plate.Moved(TopLoc_Location(turn)),
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1, 1, 1), gp_Dir(0, 1, 1)), 2.5, 7.0).Shape(),
        BlendedBlock(2.0),
        TwoBlendBlock(1.0, 2.0),
        ChangeFaces(plate, {Offset(CurvedFaces(plate).front(), -0.5)}).shape,
        BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(2, -1, 3), gp_Dir(1, 2, 2)), 6.0, 1.5).Shape(),
        brennik::shapes::TurnedPart(),
    };
    for (const TopoDS_Shape& solid : solids) {
        const double library = VolumeOf(solid);
        // The library's own sums over a blended corner differ from apex to apex by some 1e-9.
        EXPECT_NEAR(VolumeByFaces(solid), library, 1e-8 * library) << &solid - solids;
    }
}

// A face's share in closed form, and its share as the checks take it, are the library's integral
// of it, from an apex inside, beside or far from it: on planes and cylinders, and on tori whole or
// in part (the rims of bosses, turned parts, a torus laid out from a left-handed frame), placed by
// a turn and either way round. A face whose domain has a boundary across a torus's parameters, and
// any other face, has no closed form, and the checks integrate it.
TEST(ClosedFormShare, IsTheLibrarysIntegral)
{
    gp_Ax3 leftHanded(gp_Pnt(1, 0, -2), gp_Dir(0, 1, 1), gp_Dir(1, 0, 0));
    leftHanded.YReverse();
    const Handle(Geom_ToroidalSurface) leftTorus = new Geom_ToroidalSurface(leftHanded, 5.0, 2.0);
    // A triangle in the torus's parameters, one side running across both.
    BRepBuilderAPI_MakeWire across;
    const gp_Pnt2d corners[] = {{0.2, 0.1}, {1.4, 0.1}, {1.4, 1.9}};
    for (int i = 0; i < 3; ++i) {
        const Handle(Geom2d_TrimmedCurve) side =
            GCE2d_MakeSegment(corners[i], corners[(i + 1) % 3]);
        across.Add(BRepBuilderAPI_MakeEdge(side, leftTorus).Edge());
    }
    const TopoDS_Shape faces[] = {
        BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(2, -1, 3), gp_Dir(1, 2, 2)), 6.0, 1.5).Shape(),
        BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 4.0, 1.0, -0.5, 2.0, 2.5)
            .Shape(),
        BRepBuilderAPI_MakeFace(leftTorus, 0.3, 2.1, -0.8, 2.6, 1e-7).Face(),
        brennik::shapes::TurnedPart(),
        brennik::shapes::RealPart(1),
        BlendedBlock(2.0),
        HolePlate(2, 20, 2, 2.0),
    };
    const TopLoc_Location turned(Rotation(gp_Ax1(gp_Pnt(1, -2, 3), gp_Dir(1, 1, 2)), 37.0));
    int tori = 0;
    for (const TopoDS_Shape& shape : faces) {
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
            for (const TopoDS_Shape& placed : {it.Current(), it.Current().Moved(turned)}) {
                for (const TopAbs_Orientation way : {TopAbs_FORWARD, TopAbs_REVERSED}) {
                    const TopoDS_Face face = TopoDS::Face(placed.Oriented(way));
                    const GeomAbs_SurfaceType type = BRepAdaptor_Surface(face).GetType();
                    for (const gp_Pnt& apex : {gp_Pnt(0.5, 0.2, 0.1), gp_Pnt(40, -30, 25)}) {
                        SCOPED_TRACE(testing::Message()
                                     << "part " << &shape - faces << ", surface kind " << type);
                        const double library = VolumeShare(face, apex);
                        EXPECT_NEAR(FaceShare(face, apex), library,
                                    1e-9 * std::max(std::fabs(library), 1.0));
                        double share = 0.0;
                        if (!ClosedFormShare(face, apex, share)) {
                            EXPECT_TRUE(type != GeomAbs_Plane && type != GeomAbs_Cylinder &&
                                        type != GeomAbs_Torus);
                            continue;
                        }
                        EXPECT_NEAR(share, library, 1e-9 * std::max(std::fabs(library), 1.0));
                        tori += type == GeomAbs_Torus;
                    }
                }
            }
        }
    }
    EXPECT_GT(tori, 0);
    TopoDS_Face crossing = BRepBuilderAPI_MakeFace(leftTorus, across.Wire(), true).Face();
    BRepLib::BuildCurves3d(crossing);
    double share = 0.0;
    EXPECT_FALSE(ClosedFormShare(crossing, gp_Pnt(0, 0, 0), share));
}

// A ring is taken as sound without the library's check only where it is one: the larger circle
// outer and the smaller clear inside it, either way the face is turned. Rings whose wires run the
// same way, swap roles, cross or are no circles are left to the check, which finds the true rings
// valid too.
TEST(IsClearCircularRing, TakesOnlyRingsTheLibraryFindsValid)
{
    const gp_Pln plane(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1));
    const auto circle = [](double x, double radius) {
        const gp_Circ round(gp_Ax2(gp_Pnt(x, 0, 2), gp_Dir(0, 0, 1)), radius);
        return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(round).Edge()).Wire();
    };
    const auto face = [&](const TopoDS_Wire& outer, const TopoDS_Wire& hole) {
        BRepBuilderAPI_MakeFace made(plane, outer);
        made.Add(hole);
        return made.Face();
    };
    const TopoDS_Wire square = BRepBuilderAPI_MakePolygon(gp_Pnt(-3, -3, 2), gp_Pnt(3, -3, 2),
                                                          gp_Pnt(3, 3, 2), gp_Pnt(-3, 3, 2), true)
                                   .Wire();
    const TopoDS_Face ring = face(circle(0, 2), TopoDS::Wire(circle(0, 1).Reversed()));
    const struct {
        const char* name;
        TopoDS_Face face;
        bool taken;
    } cases[] = {
        {"ring", ring, true},
        {"ring turned", TopoDS::Face(ring.Reversed()), true},
        {"off centre, clear", face(circle(0, 2), TopoDS::Wire(circle(0.5, 1).Reversed())), true},
        {"both anticlockwise", face(circle(0, 2), circle(0, 1)), false},
        {"roles swapped", face(circle(0, 1), TopoDS::Wire(circle(0, 2).Reversed())), false},
        {"crossing", face(circle(0, 2), TopoDS::Wire(circle(1.5, 1).Reversed())), false},
        {"square outside", face(square, TopoDS::Wire(circle(0, 1).Reversed())), false},
        {"one wire", BRepBuilderAPI_MakeFace(plane, circle(0, 2)).Face(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsClearCircularRing(c.face), c.taken);
        if (c.taken) {
            EXPECT_TRUE(BRepCheck_Analyzer(c.face, true).IsValid());
        }
    }
}

// Has a check measure `solid` whole (against itself turned inside out, every face changed), then
// a box, so that the solid's volume is known but it is not the last solid measured.
void KnowButNotLast(const TopoDS_Shape& solid)
{
    Why detail;
    const TopoDS_Shape box = Box(1, 1, 1);
    ASSERT_EQ(CheckSolidsAgainst(solid.Reversed(), solid, detail), ErrorNone);
    ASSERT_EQ(CheckSolidsAgainst(box.Reversed(), box, detail), ErrorNone);
}

// A volume's change is what the changed faces add less what the faces that went added, so a
// check that knows its input's volume finds its result's from those faces alone. On each change
// (taking material away and adding it) that change must be the difference of the whole measures,
// and a check whose input's volume is known from an earlier check (not the last one) must give
// the whole measure's verdict.
TEST(VolumeChangeOfChangedFaces, IsTheDifferenceOfTheWholeVolumes)
{
    const TopoDS_Shape blended = BlendedBlock(2.0);
    const TopoDS_Shape blend = CurvedFaces(blended).front();
    const TopoDS_Shape plate = HolePlate(3, 30, 2, 2.0);
    const TopoDS_Face top = PlanarFace(blended, gp_Dir(0, 0, 1), gp_Pnt(5, 5, 10));
    const TopoDS_Face plateTop = PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(1, 1, 2));
    const struct {
        const char* name;
        TopoDS_Shape input;
        FaceChange change;
    } cases[] = {
        {"a blend made larger", blended, Reblend(blend, 3.0)},
        {"a blend made smaller", blended, Reblend(blend, 1.0)},
        {"a face moved in", blended, Offset(top, -1.5)},
        {"a face moved out", blended, Offset(top, 1.5)},
        {"a hole grown", plate, Offset(CurvedFaces(plate).front(), -0.5)},
        {"a hole shrunk", plate, Offset(CurvedFaces(plate).front(), 0.5)},
        // The holes' walls and the sides are cut back in a few edges (the walls' seams among
        // them) and keep the others.
        {"the plate's top moved up", plate, Offset(plateTop, 0.5)},
        {"the plate's top moved down", plate, Offset(plateTop, -1.5)},
    };
    for (const auto& c : cases) {
        const Result changed = ChangeFaces(c.input, {c.change});
        ASSERT_TRUE(changed.ok) << c.name << ": " << changed.detail;
        const double before = VolumeOf(c.input), after = VolumeOf(changed.shape);
        for (const gp_Pnt& apex : {gp_Pnt(0, 0, 0), gp_Pnt(7, -3, 12)}) {
            EXPECT_NEAR(LocalChange(c.input, changed.shape, apex), after - before, 1e-9 * before)
                << c.name;
        }
        Why detail, whole;
        KnowButNotLast(c.input);
        EXPECT_EQ(CheckSolidsAgainst(c.input, changed.shape, detail),
                  CheckSolids(changed.shape, whole))
            << c.name << ": " << detail << " / " << whole;
    }
    // A known input does not hide a result turned inside out in part.
    Why detail;
    KnowButNotLast(plate);
    EXPECT_EQ(
        CheckSolidsAgainst(plate, Rebounded(plate, [](const gp_Dir&) { return true; }), detail),
        ErrorFaceInverted);
}

// A face made anew on copies of its surface and curves is the face as it was; one turned, moved
// or bounded otherwise on the same surface is not.
TEST(RebuiltAsItWas, TellsAFaceCopiedFromOneChanged)
{
    const TopoDS_Shape plate = HolePlate(3, 30, 2, 2.0);
    const auto grown = ChangeFaces(plate, {Offset(CurvedFaces(plate).front(), -0.5)});
    ASSERT_TRUE(grown.ok) << grown.detail;
    const TopoDS_Face top = PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(1, 1, 2));
    const TopoDS_Face grownTop = PlanarFace(grown.shape, gp_Dir(0, 0, 1), gp_Pnt(1, 1, 2));
    const TopoDS_Face hole = CurvedFaces(plate).back();
    const auto copied = [](const TopoDS_Face& face) {
        return TopoDS::Face(BRepBuilderAPI_Copy(face, true).Shape());
    };
    gp_Trsf up;
    up.SetTranslation(gp_Vec(0, 0, 1));
    const TopoDS_Face shifted = copied(TopoDS::Face(top.Moved(TopLoc_Location(up))));
    const struct {
        const char* name;
        TopoDS_Face source, product;
        bool same;
    } cases[] = {
        {"a plane face with holes copied", top, copied(top), true},
        {"a hole's face copied", hole, copied(hole), true},
        {"the face itself", top, top, true},
        {"the copy turned", top, TopoDS::Face(copied(top).Reversed()), false},
        {"the copy moved up", top, shifted, false},
        {"the same plane with a hole grown", top, copied(grownTop), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RebuiltAsItWas(c.source, c.product), c.same) << c.name;
}

// A face remade on its very surface that keeps the holes it had, as a blend's support made again
// keeps them, is checked in its new outer boundary against them: the plate's top with its outer
// boundary drawn anew gets the library's verdict, whether that boundary holds the kept holes, runs
// across two of them or leaves them outside, or a kept hole is turned the other way.
TEST(ChangedFaceKeepingItsHoles, GetsTheLibrarysVerdict)
{
    const TopoDS_Shape plate = HolePlate(2, 20, 2, 2.0);
    const TopoDS_Face top = PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
    ASSERT_FALSE(top.IsNull());
    const TopoDS_Face forward = TopoDS::Face(top.Oriented(TopAbs_FORWARD));
    const TopoDS_Wire outer = BRepTools::OuterWire(forward);
    TopLoc_Location location;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(forward, location);
    const bool upward =
        Handle(Geom_Plane)::DownCast(surface)->Axis().Direction().Transformed(location).Z() > 0.0;
    // The top with its outer boundary [0, width] x [0, 20] drawn anew, running round the surface's
    // normal as an outer boundary must, and its holes as they were (the one at `turned`, when
    // given, the other way).
    const auto remade = [&](double width, const gp_Pnt* turned) {
        BRepBuilderAPI_MakePolygon polygon(gp_Pnt(0, 0, 2), gp_Pnt(width, 0, 2),
                                           gp_Pnt(width, 20, 2), gp_Pnt(0, 20, 2), true);
        TopoDS_Face face;
        BRep_Builder builder;
        builder.MakeFace(face, surface, location, BRep_Tool::Tolerance(forward));
        builder.Add(face, upward ? polygon.Wire() : TopoDS::Wire(polygon.Wire().Reversed()));
        for (TopoDS_Iterator wire(forward); wire.More(); wire.Next()) {
            if (wire.Value().IsSame(outer))
                continue;
            Bnd_Box box;
            BRepBndLib::Add(wire.Value(), box);
            const bool turn = turned != nullptr && !box.IsOut(*turned);
            builder.Add(face, turn ? wire.Value().Reversed() : wire.Value());
        }
        return TopoDS::Face(face.Oriented(top.Orientation()));
    };
    const gp_Pnt hole(5, 5, 2);
    struct Case {
        const char* name;
        TopoDS_Face product;
        bool valid;
    };
    for (const Case& c : {Case{"the outline as it was", remade(20, nullptr), true},
                          Case{"across two holes", remade(15, nullptr), false},
                          Case{"with two holes outside", remade(12, nullptr), false},
                          Case{"with a hole turned", remade(20, &hole), false}}) {
        ASSERT_EQ(BRepCheck_Analyzer(c.product).IsValid(), c.valid) << c.name;
        History history;
        history.faces.push_back({top, Fate::FateModified, {c.product}});
        Why detail;
        EXPECT_EQ(CheckChangedShape(c.product, history, detail),
                  c.valid ? ErrorNone : ErrorInvalidResult)
            << c.name << ": " << detail;
    }
}

// A result whose faces are all made anew, on copies of their geometry, is checked against its
// input as the whole measure checks it, whether it is the input as it was, changed, or turned.
TEST(SolidCheckOfRebuiltFaces, GivesTheVerdictOfTheWholeMeasure)
{
    const TopoDS_Shape plate = HolePlate(3, 30, 2, 2.0);
    const auto grown = ChangeFaces(plate, {Offset(CurvedFaces(plate).front(), -0.5)});
    const auto shrunk = ChangeFaces(plate, {Offset(CurvedFaces(plate).front(), 0.5)});
    ASSERT_TRUE(grown.ok && shrunk.ok);
    const auto copied = [](const TopoDS_Shape& shape) {
        return BRepBuilderAPI_Copy(shape, true).Shape();
    };
    const auto flats = [](const gp_Dir&) { return true; };
    const std::vector<VerdictCase> cases = {
        {"the same faces copied", copied(plate), ErrorNone},
        {"a hole grown, copied", copied(grown.shape), ErrorNone},
        {"a hole shrunk, copied", copied(shrunk.shape), ErrorNone},
        {"the copy inside out", copied(plate).Reversed(), ErrorFaceInverted},
        {"the flat faces turned, copied", copied(Rebounded(plate, flats)), ErrorFaceInverted},
    };
    ExpectTheWholeMeasuresVerdicts(plate, cases, [] {});
    // Against its own copy, a solid whose flat faces turned still is refused: the faces it shares
    // with the copy as they were cancel, the turned ones are measured.
    Why detail;
    EXPECT_EQ(CheckSolidsAgainst(copied(plate), Rebounded(plate, flats), detail), ErrorFaceInverted)
        << detail;
}

// A solid of the faces of some shapes, in one shell, each face as it lies there.
TopoDS_Shape SolidOfFaces(const std::vector<TopoDS_Shape>& shapes, int leaveOut = -1,
                          int twice = -1)
{
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    int n = 0;
    for (const TopoDS_Shape& shape : shapes) {
        for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next(), ++n) {
            if (n != leaveOut)
                builder.Add(shell, face.Current());
            if (n == twice)
                builder.Add(shell, face.Current());
        }
    }
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}

// A shell is taken as closed exactly where the library's check of it finds it so: on shells with
// seams and poles, an open one, one of two parts, one with a face twice, one placed as a whole.
TEST(ShellClosedCheck, GivesTheLibrarysVerdict)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(3, 5).Shape();
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(4).Shape();
    const TopoDS_Shape apart = Box(2, 2, 2, gp_Pnt(20, 0, 0));
    gp_Trsf moved;
    moved.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 1)), 0.4);
    const struct {
        const char* name;
        TopoDS_Shape solid;
    } cases[] = {
        {"a block", SolidOfFaces({block})},
        {"a cylinder", SolidOfFaces({cylinder})},
        {"a sphere", SolidOfFaces({sphere})},
        {"a block with a face left out", SolidOfFaces({block}, 2)},
        {"two blocks apart", SolidOfFaces({block, apart})},
        {"a block with a face twice", SolidOfFaces({block}, -1, 3)},
        {"a block moved as a whole", SolidOfFaces({block}).Moved(TopLoc_Location(moved))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = true;
        for (TopExp_Explorer shell(c.solid, TopAbs_SHELL); shell.More(); shell.Next())
            closed = closed &&
                     BRepCheck_Shell(TopoDS::Shell(shell.Current())).Closed() == BRepCheck_NoError;
        Why detail;
        const int verdict = CheckSolids(c.solid, detail);
        if (closed) {
            EXPECT_EQ(verdict, ErrorNone) << detail;
        } else {
            EXPECT_EQ(detail.reason, Reason::ReasonOpenShell) << detail;
        }
    }
}

// A face as a new face of its surface on its own wires.
TopoDS_Shape NewFaceOnItsEdges(const TopoDS_Shape& face)
{
    TopoDS_Shape copy = face.EmptyCopied();
    BRep_Builder builder;
    for (TopoDS_Iterator wire(face, false, false); wire.More(); wire.Next())
        builder.Add(copy, wire.Value());
    return copy;
}

// A shell checked right after one found closed, and differing from it in a few faces, is taken as
// closed exactly where the library's check finds it so: the same faces again, a face left out or
// held twice or turned over or made anew on its edges, and a bar between two blocks whose sides
// give way to caps at its ends, which leaves two closed parts that no longer meet.
TEST(ShellClosedCheck, NearTheLastClosedShellGivesTheLibrarysVerdict)
{
    const TopoDS_Shape dumbbell =
        BRepAlgoAPI_Fuse(BRepAlgoAPI_Fuse(Box(4, 4, 4), Box(6, 2, 2, gp_Pnt(4, 1, 1))).Shape(),
                         Box(4, 4, 4, gp_Pnt(10, 0, 0)))
            .Shape();
    const std::vector<TopoDS_Shape> faces = FacesOf(dumbbell);
    std::vector<TopoDS_Shape> capped;
    for (const TopoDS_Shape& face : faces) {
        Bnd_Box box;
        BRepBndLib::Add(face, box);
        double x1, y1, z1, x2, y2, z2;
        box.Get(x1, y1, z1, x2, y2, z2);
        if (x1 > 3.9 && x2 < 10.1 && x2 - x1 > 1.0)
            continue;  // a side of the bar
        capped.push_back(face);
        if (face.NbChildren() == 2) {
            TopoDS_Iterator wire(face, false, false);
            wire.Next();
            capped.push_back(BRepBuilderAPI_MakeFace(BRep_Tool::Surface(TopoDS::Face(face)),
                                                     TopoDS::Wire(wire.Value()))
                                 .Face());
        }
    }
    ASSERT_EQ(capped.size(), faces.size() - 2);
    std::vector<TopoDS_Shape> leftOut(faces.begin() + 1, faces.end());
    std::vector<TopoDS_Shape> twice = faces, turned = faces, renewed = faces;
    twice.push_back(faces[3]);
    turned[3].Reverse();
    renewed[3] = NewFaceOnItsEdges(faces[3]);
    const struct {
        const char* name;
        std::vector<TopoDS_Shape> faces;
    } cases[] = {
        {"the same faces", faces}, {"a face left out", leftOut},  {"a face twice", twice},
        {"a face turned", turned}, {"a face made anew", renewed}, {"the bar capped", capped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Why detail;
        ASSERT_EQ(CheckSolids(SolidOfFaces({dumbbell}), detail), ErrorNone) << detail;
        const TopoDS_Shape solid = SolidOfFaces(c.faces);
        bool closed = true;
        for (TopExp_Explorer shell(solid, TopAbs_SHELL); shell.More(); shell.Next())
            closed = closed &&
                     BRepCheck_Shell(TopoDS::Shell(shell.Current())).Closed() == BRepCheck_NoError;
        detail.clear();
        CheckSolids(solid, detail);
        EXPECT_EQ(detail.reason == Reason::ReasonOpenShell, !closed) << detail;
    }
}

// A 10 x `height` rectangle on the XY plane, with a square hole at [4, 6] x [6, 8] when `holed`:
// the face and its outline's edges in order (bottom, right side, top, left side).
struct SlidSource {
    TopoDS_Face face;
    TopoDS_Wire hole;
    std::vector<TopoDS_Edge> edges;
    double height = 0.0;
};

SlidSource SlidSourceOf(double height, bool holed)
{
    const auto polygon = [](const std::vector<gp_Pnt>& points) {
        BRepBuilderAPI_MakePolygon made;
        for (const gp_Pnt& point : points)
            made.Add(point);
        made.Close();
        return made.Wire();
    };
    const TopoDS_Wire outline =
        polygon({gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, height, 0), gp_Pnt(0, height, 0)});
    SlidSource source;
    source.height = height;
    if (holed)
        source.hole = polygon({gp_Pnt(4, 6, 0), gp_Pnt(4, 8, 0), gp_Pnt(6, 8, 0), gp_Pnt(6, 6, 0)});
    BRepBuilderAPI_MakeFace before(gp_Pln(), outline);
    if (holed)
        before.Add(source.hole);
    source.face = before.Face();
    for (TopoDS_Iterator it(outline); it.More(); it.Next())
        source.edges.push_back(TopoDS::Edge(it.Value()));
    return source;
}

// The history of a change that made a face of `source` on the same plane by moving its top edge
// by `dy` along Y, the sides stretched to it, the bottom edge and the hole kept.
History SlidTop(const SlidSource& source, double dy)
{
    const std::vector<TopoDS_Edge>& old = source.edges;
    const TopoDS_Vertex start = TopExp::FirstVertex(old[0], true);
    const TopoDS_Vertex end = TopExp::LastVertex(old[0], true);
    const TopoDS_Vertex right = BRepBuilderAPI_MakeVertex(gp_Pnt(10, source.height + dy, 0));
    const TopoDS_Vertex left = BRepBuilderAPI_MakeVertex(gp_Pnt(0, source.height + dy, 0));
    const std::vector<TopoDS_Edge> made = {old[0], BRepBuilderAPI_MakeEdge(end, right),
                                           BRepBuilderAPI_MakeEdge(right, left),
                                           BRepBuilderAPI_MakeEdge(left, start)};
    BRepBuilderAPI_MakeWire wire;
    for (const TopoDS_Edge& edge : made)
        wire.Add(edge);
    BRepBuilderAPI_MakeFace after(BRep_Tool::Surface(source.face), wire.Wire(), false);
    if (!source.hole.IsNull())
        after.Add(source.hole);
    History history;
    history.faces.push_back({source.face, Fate::FateModified, {after.Face()}});
    for (size_t i = 1; i < made.size(); ++i)
        history.edges.push_back({old[i], Fate::FateModified, {made[i]}});
    return history;
}

History SlidTop(double height, bool holed, double dy)
{
    return SlidTop(SlidSourceOf(height, holed), dy);
}

// A face whose moved edges keep their shapes and whose sides stretch along the move is judged by
// the layout it had: it gets the verdict of its layout judged anew, also where a side shrinks past
// nothing and turns the boundary round, or the moved edge runs into a hole it kept.
TEST(ReshapeCheck, AFaceWithAnEdgeSlidAlongItsSidesGetsTheVerdictOfItsLayout)
{
    struct Case {
        double height;
        bool holed;
        double dy;
        bool valid;
    };
    for (const Case& c :
         {Case{4, false, 1.0, true}, Case{4, false, -2.0, true}, Case{4, false, -5.0, false},
          Case{10, true, -1.0, true}, Case{10, true, -3.0, false}, Case{10, true, -5.0, false}}) {
        const History history = SlidTop(c.height, c.holed, c.dy);
        std::vector<int> errors;
        for (bool judge : {true, false}) {
            hxr::test::JudgeShiftedLayouts(judge);
            const int before = hxr::test::ShiftedLayoutCount();
            Why detail;
            errors.push_back(CheckReshapedFaces(history, detail));
            EXPECT_EQ(hxr::test::ShiftedLayoutCount() - before, judge && c.valid ? 1 : 0)
                << c.dy << " " << judge;
        }
        hxr::test::JudgeShiftedLayouts(true);
        EXPECT_EQ(errors[0], c.valid ? ErrorNone : ErrorInvalidResult) << c.dy << " " << c.holed;
        EXPECT_EQ(errors[0], errors[1]) << c.dy;
    }
}

// A drag's steps check faces made of one face again and again, and one judged by the shift at a
// step is judged so first at the next: each step still gets the verdict of its layout judged anew,
// the steps that run the moved edge into the hole it kept or past the bottom among them, and the
// step that leaves the edges where they were.
TEST(ReshapeCheck, StepsFromOneFaceGetTheVerdictsOfTheirLayouts)
{
    const SlidSource source = SlidSourceOf(10, true);
    struct Step {
        double dy;
        bool valid;
    };
    for (const Step& s : {Step{-1.0, true}, Step{-3.0, false}, Step{1.0, true}, Step{-11.0, false},
                          Step{0.0, true}, Step{-0.5, true}}) {
        const History history = SlidTop(source, s.dy);
        Why fastDetail, fullDetail;
        const int before = hxr::test::ShiftedLayoutCount();
        const int fast = CheckReshapedFaces(history, fastDetail);
        const int judged = hxr::test::ShiftedLayoutCount() - before;
        hxr::test::JudgeShiftedLayouts(false);
        const int full = CheckReshapedFaces(history, fullDetail);
        hxr::test::JudgeShiftedLayouts(true);
        EXPECT_EQ(fast, s.valid ? ErrorNone : ErrorInvalidResult) << s.dy;
        EXPECT_EQ(fast, full) << s.dy;
        EXPECT_EQ(fastDetail, fullDetail) << s.dy;
        EXPECT_EQ(judged, s.valid && s.dy != 0.0 ? 1 : 0) << s.dy;
    }
}

// A 20 x 20 x 4 plate whose top is met by the walls of a through hole, of a round boss 2 high and
// of a rib 2 high, and not by a blind hole 2 deep from below.
TopoDS_Shape WalledPlate()
{
    const auto cylinder = [](double x, double y, double z, double radius, double height) {
        return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, 1)), radius, height)
            .Shape();
    };
    TopoDS_Shape plate = BRepAlgoAPI_Cut(Box(20, 20, 4), cylinder(5, 5, -1, 2.0, 6.0)).Shape();
    plate = BRepAlgoAPI_Cut(plate, cylinder(15, 5, -1, 1.5, 3.0)).Shape();
    plate = BRepAlgoAPI_Fuse(plate, cylinder(15, 15, 4, 2.0, 2.0)).Shape();
    plate = BRepAlgoAPI_Fuse(plate, Box(2, 10, 2, gp_Pnt(4, 9, 4))).Shape();
    return TopExp_Explorer(plate, TopAbs_SOLID).Current();
}

// The walls a moved plate top slides along are laid out as before but for a shift of their edges
// on the top, and are judged by that: each move gets the verdict of walls laid out anew, whether
// it keeps every wall, shrinks the boss's and the rib's to nothing or past it, or the through
// hole's wall; and the same verdict where the top passes the blind hole's floor, which none of
// the faces the move rebuilds meets.
TEST(MovedPlateTop, GetsTheVerdictOfItsWallsLaidOutAnew)
{
    const TopoDS_Shape plate = WalledPlate();
    const TopoDS_Face top = PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 4));
    ASSERT_FALSE(top.IsNull());
    enum Expect { Valid, Refused, Either };
    struct Case {
        double dz;
        Expect expect;
    };
    for (const Case& c :
         {Case{1.0, Valid}, Case{-1.0, Valid}, Case{0.5, Valid}, Case{2.0, Refused},
          Case{3.0, Refused}, Case{-2.5, Either}, Case{-4.0, Refused}, Case{-5.0, Refused}}) {
        std::vector<Result> results;
        std::vector<int> shifted;
        for (bool judge : {true, false}) {
            hxr::test::JudgeShiftedLayouts(judge);
            const int before = hxr::test::ShiftedLayoutCount();
            results.push_back(ChangeFaces(plate, {Move(top, Translation(0, 0, c.dz))}));
            shifted.push_back(hxr::test::ShiftedLayoutCount() - before);
        }
        hxr::test::JudgeShiftedLayouts(true);
        const Result& fast = results[0];
        const Result& full = results[1];
        if (c.expect != Either) {
            EXPECT_EQ(fast.ok, c.expect == Valid) << c.dz << ": " << fast.detail;
        }
        EXPECT_EQ(fast.ok, full.ok) << c.dz;
        EXPECT_EQ(fast.error, full.error) << c.dz;
        EXPECT_EQ(fast.detail, full.detail) << c.dz;
        EXPECT_EQ(shifted[1], 0);
        if (c.expect != Valid)
            continue;
        // The hole's, the boss's and the rib's walls.
        EXPECT_GE(shifted[0], 6) << c.dz;
        EXPECT_NEAR(VolumeOf(fast.shape), VolumeOf(full.shape), 1e-9) << c.dz;
        EXPECT_TRUE(BRepCheck_Analyzer(fast.shape).IsValid()) << c.dz;
    }
}

}  // namespace
}  // namespace hxr::engine
