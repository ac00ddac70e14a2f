// Contract of the history routine: OCCT's record of an algorithm becomes unchanged,
// modified, split, merged, deleted and created entities, in the input's order.
#include "engine/FaceChange.h"
#include "engine/HistoryRecorder.h"
#include "fixtures/EngineFixtures.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Line.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <utility>

#include <gtest/gtest.h>

namespace hxr::engine {
namespace {

using namespace fixtures;

TEST(HistoryRecord, EmptyHistoryOnTheSameShapeLeavesEverythingUnchanged)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const History history = RecordHistory(block, block, BRepTools_History());
    EXPECT_EQ(history.faces.size(), 6u);
    EXPECT_EQ(history.edges.size(), 12u);
    EXPECT_EQ(history.vertices.size(), 8u);
    EXPECT_EQ(history.CountFaces(Fate::FateUnchanged), 6);
    EXPECT_TRUE(history.created.empty());
    // Outcomes follow the input's own order.
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(block, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
        EXPECT_TRUE(history.faces[i - 1].source.IsSame(faces(i)));
}

TEST(HistoryRecord, CutThroughTheMiddleSplitsTheCutFacesInResultOrder)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    // A slot from the top down to half height, through the whole block along Y: the top
    // face falls in two, the front and back become U-shaped.
    const TopoDS_Shape slot = Box(2, 20, 20, gp_Pnt(4, -5, 5));
    BRepAlgoAPI_Cut cut(block, slot);
    const History history = RecordHistory(block, cut.Shape(), *cut.History());
    const EntityOutcome* top = history.Find(PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10)));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->fate, Fate::FateSplit);
    ASSERT_EQ(top->products.size(), 2u);
    TopTools_IndexedMapOfShape resultFaces;
    TopExp::MapShapes(cut.Shape(), TopAbs_FACE, resultFaces);
    EXPECT_LT(resultFaces.FindIndex(top->products[0]), resultFaces.FindIndex(top->products[1]));
    const EntityOutcome* bottom =
        history.Find(PlanarFace(block, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0)));
    EXPECT_EQ(bottom->fate, Fate::FateUnchanged);
    EXPECT_EQ(history.CountFaces(Fate::FateDeleted), 0);
    // The slot's walls and floor are new.
    int createdFaces = 0;
    for (const TopoDS_Shape& s : history.created)
        createdFaces += s.ShapeType() == TopAbs_FACE;
    EXPECT_EQ(createdFaces, 3);
}

// Every face, edge and vertex of the input is listed, each kind in the order and with the
// orientation the library's own listing of that kind gives, and the result's entities no input
// entity became are listed as created in the result's order: on shapes whose entities are met
// more than once (edges bounding two faces, a seam twice in one face, a pole's degenerate
// edges, one solid placed twice) and on a result with split and new entities.
TEST(HistoryRecord, EntitiesAreListedInTheOrderOfTheLibrarysOwnListing)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    BRepAlgoAPI_Cut slotted(block, Box(2, 20, 20, gp_Pnt(4, -5, 5)));
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(3, 5).Shape();
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(4).Shape();
    TopoDS_Compound twice;
    BRep_Builder builder;
    builder.MakeCompound(twice);
    builder.Add(twice, cylinder);
    builder.Add(twice, cylinder.Moved(TopLoc_Location(Translation(20, 0, 0))));
    builder.Add(twice, cylinder.Reversed());
    struct Case {
        const char* name;
        TopoDS_Shape input, result;
        BRepTools_History history;
    };
    const Case cases[] = {
        {"block", block, block, {}},
        {"slotted block", block, slotted.Shape(), *slotted.History()},
        {"cylinder", cylinder, cylinder, {}},
        {"sphere into cylinder", sphere, cylinder, {}},
        {"a solid placed twice", twice, twice, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const History history = RecordHistory(c.input, c.result, c.history);
        const std::vector<EntityOutcome>* lists[] = {&history.faces, &history.edges,
                                                     &history.vertices};
        const TopAbs_ShapeEnum kinds[] = {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX};
        std::vector<TopoDS_Shape> created;
        for (int k = 0; k < 3; ++k) {
            TopTools_IndexedMapOfShape input, result;
            TopExp::MapShapes(c.input, kinds[k], input);
            TopExp::MapShapes(c.result, kinds[k], result);
            ASSERT_EQ(lists[k]->size(), static_cast<size_t>(input.Extent()));
            TopTools_IndexedMapOfShape products;
            for (int i = 1; i <= input.Extent(); ++i) {
                const EntityOutcome& outcome = (*lists[k])[i - 1];
                EXPECT_TRUE(outcome.source.IsEqual(input(i))) << k << " " << i;
                for (const TopoDS_Shape& product : outcome.products) {
                    EXPECT_TRUE(product.IsEqual(result.FindKey(result.FindIndex(product))));
                    products.Add(product);
                }
            }
            for (int i = 1; i <= result.Extent(); ++i) {
                if (!products.Contains(result(i)))
                    created.push_back(result(i));
            }
        }
        ASSERT_EQ(history.created.size(), created.size());
        for (size_t i = 0; i < created.size(); ++i)
            EXPECT_TRUE(history.created[i].IsEqual(created[i])) << i;
    }
}

TEST(HistoryRecord, UnifiedCoplanarFacesAreMergedIntoOneSurvivor)
{
    const TopoDS_Shape left = Box(5, 10, 10);
    const TopoDS_Shape right = Box(5, 10, 10, gp_Pnt(5, 0, 0));
    BRepAlgoAPI_Fuse fuse(left, right);
    ShapeUpgrade_UnifySameDomain unify(fuse.Shape(), true, true, false);
    unify.Build();
    const BRepTools_History composed = ComposeHistories(left, *fuse.History(), *unify.History());
    const History history = RecordHistory(left, unify.Shape(), composed);
    // The left box's inner face is gone inside the union; its top is merged with the
    // right box's top, so as the left box's only source it is recorded as modified.
    const EntityOutcome* inner = history.Find(PlanarFace(left, gp_Dir(1, 0, 0), gp_Pnt(5, 0, 0)));
    EXPECT_EQ(inner->fate, Fate::FateDeleted);
    const EntityOutcome* top = history.Find(PlanarFace(left, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10)));
    EXPECT_EQ(top->fate, Fate::FateModified);

    const History both = RecordHistory(fuse.Shape(), unify.Shape(), *unify.History());
    EXPECT_EQ(both.CountFaces(Fate::FateMerged), 8);  // four faces of each box, pairwise
}

TEST(HistoryRecord, RebuiltEntityWithTheSameGeometryCountsAsUnchanged)
{
    const TopoDS_Shape a = Box(10, 10, 10);
    const TopoDS_Shape b = Box(10, 10, 10);  // another shape, the same geometry
    EXPECT_FALSE(a.IsSame(b));
    const TopoDS_Face fa = PlanarFace(a, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    const TopoDS_Face fb = PlanarFace(b, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    EXPECT_TRUE(IsSameGeometry(fa, fb));
    EXPECT_FALSE(IsSameGeometry(fa, PlanarFace(b, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0))));
}

// A face judged again, as a drag's later steps judge the faces they start from: what is kept of
// its measure from one verdict is the same face's alone, not another placement of it.
TEST(HistoryRecord, AFaceJudgedAgainIsMeasuredWhereItLies)
{
    const auto side = [](const TopoDS_Shape& solid) {
        for (TopExp_Explorer it(solid, TopAbs_FACE); it.More(); it.Next())
            if (BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() == GeomAbs_Cylinder)
                return TopoDS::Face(it.Current());
        return TopoDS_Face();
    };
    const TopoDS_Face a = side(BRepPrimAPI_MakeCylinder(3.0, 8.0).Shape());
    const TopoDS_Face b = side(BRepPrimAPI_MakeCylinder(3.0, 8.0).Shape());
    ASSERT_FALSE(a.IsNull());
    ASSERT_FALSE(b.IsNull());
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(0.5, 0.0, 0.0));
    const TopoDS_Face aMoved = TopoDS::Face(a.Moved(TopLoc_Location(shift)));
    const TopoDS_Face bMoved = TopoDS::Face(b.Moved(TopLoc_Location(shift)));
    EXPECT_TRUE(IsSameGeometry(a, b));
    EXPECT_FALSE(IsSameGeometry(a, bMoved));
    EXPECT_FALSE(IsSameGeometry(aMoved, b));
    EXPECT_TRUE(IsSameGeometry(aMoved, bMoved));
    EXPECT_TRUE(IsSameGeometry(a, b));
}

// A face judged against the same face step after step, as a drag's later steps judge the faces
// they start from: a product made again as the last one was gets the last verdict, and one that
// differs from the last only in its way, its bounds or its place is judged on its own.
TEST(HistoryRecord, AFaceMadeAgainAlikeKeepsItsVerdictAndNoOtherDoes)
{
    const auto top = [](double wider) {
        return PlanarFace(Box(10, 10 + wider, 10), gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    };
    const TopoDS_Face source = top(0.0);
    const TopLoc_Location higher(Translation(0.0, 0.0, 1.0));
    const struct {
        const char* name;
        TopoDS_Face product;
        bool same;
    } steps[] = {
        {"made again", top(0.0), true},
        {"made again, turned", TopoDS::Face(top(0.0).Reversed()), false},
        {"made again", top(0.0), true},
        {"made wider", top(1.0), false},
        {"made again", top(0.0), true},
        {"made again, placed higher", TopoDS::Face(top(0.0).Moved(higher)), false},
        {"made again", top(0.0), true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(IsSameGeometry(source, step.product), step.same);
    }
}

// A face on a plane or a cylinder, made again on a surface that coincides with its own but is laid
// out from another frame, is the same face; one a hair larger is told apart by its measure, and
// one plainly larger by its area alone. Either way the verdict is the measure's.
TEST(HistoryRecord, AFaceIsJudgedByWhatItCoversNotByItsSurfacesFrame)
{
    const gp_Ax3 frame(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    gp_Ax3 other(gp_Pnt(-4, 7, 3), gp_Dir(0, 0, 1), gp_Dir(1, 1, 0));
    const auto onPlane = [](const gp_Ax3& plane, double grown) {
        BRepBuilderAPI_MakePolygon outline;
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {6.0, 0.0}, {6.0, 4.0}, {0.0, 4.0}})
            outline.Add(gp_Pnt(x * (1.0 + grown), y, 3.0));
        outline.Close();
        return BRepBuilderAPI_MakeFace(gp_Pln(plane), outline.Wire(), true).Face();
    };
    // The same patch of one cylinder: the other frame is turned by 30 degrees about the axis and
    // starts 2 further along it.
    const double turn = M_PI / 6.0;
    const gp_Ax3 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    const gp_Ax3 turnedAxis(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1),
                            gp_Dir(std::cos(turn), std::sin(turn), 0));
    const auto onCylinder = [](const gp_Ax3& at, double shift, double start, double grown) {
        return BRepBuilderAPI_MakeFace(gp_Cylinder(at, 3.0), start, start + 2.0 * (1.0 + grown),
                                       1.0 - shift, 5.0 - shift)
            .Face();
    };
    const struct {
        const char* name;
        TopoDS_Face source, product;
        bool same;
    } cases[] = {
        {"plane, made again from another frame", onPlane(frame, 0.0), onPlane(other, 0.0), true},
        {"plane, a hair larger", onPlane(frame, 0.0), onPlane(other, 1e-8), false},
        {"plane, larger", onPlane(frame, 0.0), onPlane(other, 1e-2), false},
        {"cylinder, made again from another frame", onCylinder(axis, 0.0, 0.5, 0.0),
         onCylinder(turnedAxis, 2.0, 0.5 - turn, 0.0), true},
        {"cylinder, a hair larger", onCylinder(axis, 0.0, 0.5, 0.0),
         onCylinder(turnedAxis, 2.0, 0.5 - turn, 1e-8), false},
        {"cylinder, larger", onCylinder(axis, 0.0, 0.5, 0.0),
         onCylinder(turnedAxis, 2.0, 0.5 - turn, 1e-2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSameGeometry(c.source, c.product), c.same);
    }
}

// Edges judged where they lie: an edge placed by a location is the same as one built where it
// lands, either way round, and one whose only curve lies on a face is read from that curve.
TEST(HistoryRecord, AnEdgeIsJudgedWhereItLies)
{
    const TopoDS_Edge line = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0));
    const TopoDS_Edge arc =
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0), 0.0, 1.5);
    const gp_Trsf shift = Translation(0.0, 0.0, 3.0);
    for (const TopoDS_Edge& edge : {line, arc}) {
        const TopoDS_Edge placed = TopoDS::Edge(edge.Moved(TopLoc_Location(shift)));
        const TopoDS_Edge built = TopoDS::Edge(BRepBuilderAPI_Transform(edge, shift, true).Shape());
        EXPECT_TRUE(IsSameGeometry(placed, built));
        EXPECT_TRUE(IsSameGeometry(built, TopoDS::Edge(placed.Reversed())));
        EXPECT_FALSE(IsSameGeometry(edge, placed));
        EXPECT_FALSE(IsSameGeometry(placed, edge));
    }
    EXPECT_FALSE(IsSameGeometry(line, arc));

    // The line again, with only its parameter curve on the plane z = 0.
    const TopoDS_Face plane = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), -10, 10, -10, 10);
    BRep_Builder builder;
    TopoDS_Edge onPlane;
    builder.MakeEdge(onPlane);
    builder.UpdateEdge(onPlane, new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0)), plane, 1e-7);
    builder.Range(onPlane, 0.0, 4.0);
    builder.Add(onPlane, TopExp::FirstVertex(line, true));
    builder.Add(onPlane, TopExp::LastVertex(line, true));
    EXPECT_TRUE(IsSameGeometry(onPlane, line));
    EXPECT_FALSE(IsSameGeometry(onPlane, TopoDS::Edge(line.Moved(TopLoc_Location(shift)))));
}

// The plate's top, with nine holes, rebuilt around some of its wires (a hole moved along X or
// widened, the outer wire moved with a side): judged by the area and centre of the whole face
// (the same within 1e-9 of the area and 1e-6), however much of it the two faces share, whether
// or not the wires it holds alone tell the faces apart before the whole is measured, and
// whichever of its wires the face judged before it held alone.
TEST(HistoryRecord, AFaceRebuiltAroundSomeOfItsWiresIsJudgedByTheWholeFace)
{
    const TopoDS_Shape plate = HolePlate(3, 30, 2, 2.0);
    const TopoDS_Face top = PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
    const TopoDS_Shape hole = CurvedFaces(plate)[4], another = CurvedFaces(plate)[2];
    const TopoDS_Shape side = PlanarFace(plate, gp_Dir(1, 0, 0), gp_Pnt(30, 0, 0));
    const struct {
        const char* name;
        FaceChange change;
        bool same;
    } cases[] = {
        {"hole moved 0.5", Move(hole, Translation(0.5, 0, 0)), false},
        {"hole moved 1e-4", Move(hole, Translation(1e-4, 0, 0)), false},
        {"hole moved 2e-5", Move(hole, Translation(2e-5, 0, 0)), true},
        {"another hole moved 2e-5", Move(another, Translation(2e-5, 0, 0)), true},
        {"hole widened 0.3", Offset(hole, -0.3), false},
        {"side moved 0.5", Move(side, Translation(0.5, 0, 0)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result changed = ChangeFaces(plate, {c.change});
        ASSERT_TRUE(changed.ok) << changed.why;
        const TopoDS_Face rebuilt = ProductFace(changed.history, top);
        ASSERT_FALSE(rebuilt.IsNull());
        GProp_GProps before, after;
        BRepGProp::SurfaceProperties(top, before);
        BRepGProp::SurfaceProperties(rebuilt, after);
        const bool same = std::abs(before.Mass() - after.Mass()) <=
                              1e-9 * std::max(std::abs(before.Mass()), 1.0) &&
                          before.CentreOfMass().Distance(after.CentreOfMass()) <= 1e-6;
        EXPECT_EQ(IsSameGeometry(top, rebuilt), same);
        EXPECT_EQ(same, c.same);
    }
}

}  // namespace
}  // namespace hxr::engine
