// Rebuilding a face with many holes again and again from one body, as the steps of a drag do: a
// face made for an earlier step takes the new wires in place once nothing but the kept shell
// holds it, so each result must hold exactly the wires a fresh build would, in the same order,
// with the face data of a fresh face, and no face a caller still holds may change.
#include "engine/FaceReuse.h"
#include "engine/ReshapeRebuild.h"

#include <gtest/gtest.h>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <vector>

namespace hxr::engine {
namespace {

TopoDS_Shape HoleAt(double x)
{
    const gp_Circ circle(gp_Ax2(gp_Pnt(x, 5, 0), gp_Dir(0, 0, -1)), 1.0);
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle)).Wire();
}

// A plate face with holes in a row, in a shell beside a face of its own.
struct Plate {
    Plate()
    {
        BRep_Builder builder;
        builder.MakeFace(plate, new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 1e-7);
        builder.Add(plate, BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(40, 0, 0),
                                                      gp_Pnt(40, 10, 0), gp_Pnt(0, 10, 0), true)
                               .Wire());
        for (int i = 0; i < 4; ++i)
            builder.Add(plate, HoleAt(5 + 10 * i));
        builder.MakeFace(other, new Geom_Plane(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), 1e-7);
        builder.Add(other, BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 1), gp_Pnt(1, 0, 1),
                                                      gp_Pnt(1, 1, 1), true)
                               .Wire());
        builder.MakeShell(shell);
        builder.Add(shell, plate);
        builder.Add(shell, other);
        for (TopoDS_Iterator w(plate); w.More(); w.Next())
            wires.push_back(w.Value());
    }

    // The body with the plate's wire `at` replaced by `by`, its face rebuilt as a step does.
    TopoDS_Shape Step(int at, const TopoDS_Shape& by) const
    {
        TopoDS_Face made = TopoDS::Face(plate.EmptyCopied());
        if (!ReuseRebuiltFace(plate, {wires[at]}, {by}, made)) {
            BRep_Builder builder;
            for (std::size_t i = 0; i < wires.size(); ++i)
                builder.Add(made, static_cast<int>(i) == at ? by : wires[i]);
            KeepRebuiltFace(plate, made);
        }
        TopTools_DataMapOfShapeShape replaced;
        replaced.Bind(plate, made);
        return ReplaceFaces(shell, replaced);
    }

    // The wires the plate of a step's body holds should be: the plate's, `at` replaced by `by`.
    void Expect(const TopoDS_Shape& body, int at, const TopoDS_Shape& by) const
    {
        const TopoDS_Face face = PlateOf(body);
        std::vector<TopoDS_Shape> held;
        for (TopoDS_Iterator w(face); w.More(); w.Next())
            held.push_back(w.Value());
        ASSERT_EQ(held.size(), wires.size());
        for (std::size_t i = 0; i < held.size(); ++i)
            EXPECT_TRUE(held[i].IsEqual(static_cast<int>(i) == at ? by : wires[i])) << "wire " << i;
        EXPECT_FALSE(by.Free());
        EXPECT_TRUE(BRep_Tool::Surface(face) == BRep_Tool::Surface(plate));
        EXPECT_EQ(BRep_Tool::Tolerance(face), BRep_Tool::Tolerance(plate));
        TopLoc_Location place;
        EXPECT_TRUE(BRep_Tool::Triangulation(face, place).IsNull());
        EXPECT_TRUE(face.Modified());
        EXPECT_FALSE(face.Checked());
        EXPECT_FALSE(face.Locked());
    }

    static TopoDS_Face PlateOf(const TopoDS_Shape& body)
    {
        return TopoDS::Face(TopExp_Explorer(body, TopAbs_FACE).Current());
    }

    TopoDS_Face plate, other;
    TopoDS_Shell shell;
    std::vector<TopoDS_Shape> wires;
};

TEST(FaceReuse, StepsReuseOnlyFacesNothingHolds)
{
    const Plate plate;
    const TopoDS_Shape n1 = HoleAt(15.1), n2 = HoleAt(15.2), n3 = HoleAt(15.3), n4 = HoleAt(15.4);

    TopoDS_Shape first = plate.Step(1, n1);
    plate.Expect(first, 1, n1);
    const TopoDS_TShape* firstFace = Plate::PlateOf(first).TShape().get();

    // The first body still held: made anew.
    TopoDS_Shape second = plate.Step(1, n2);
    plate.Expect(second, 1, n2);
    plate.Expect(first, 1, n1);
    EXPECT_NE(Plate::PlateOf(second).TShape().get(), firstFace);

    // Let go of it, meshed meanwhile: its face takes the step's wire and drops the mesh.
    BRep_Builder().UpdateFace(Plate::PlateOf(first), new Poly_Triangulation(3, 1, false));
    first = TopoDS_Shape();
    const TopoDS_Shape third = plate.Step(1, n3);
    EXPECT_EQ(Plate::PlateOf(third).TShape().get(), firstFace);
    plate.Expect(third, 1, n3);
    plate.Expect(second, 1, n2);

    // A face a caller still holds stays as it is, its body let go.
    const TopoDS_Face held = Plate::PlateOf(second);
    second = TopoDS_Shape();
    const TopoDS_Shape fourth = plate.Step(1, n4);
    EXPECT_NE(Plate::PlateOf(fourth).TShape().get(), held.TShape().get());
    plate.Expect(fourth, 1, n4);
    plate.Expect(third, 1, n3);
    TopoDS_Iterator w(held);
    w.Next();
    EXPECT_TRUE(w.Value().IsEqual(n2));

    // Another wire replaced: made anew, whatever is kept.
    const TopoDS_Shape n5 = HoleAt(25.5);
    const TopoDS_Shape fifth = plate.Step(2, n5);
    plate.Expect(fifth, 2, n5);
    plate.Expect(fourth, 1, n4);
}

// A kept face tells where it differs from its source, asked either way round, and which wires it
// was last filled with there, under the same mark however often it is refilled.
TEST(FaceReuse, AKeptFaceTellsWhereItDiffersAndWhatItWasRefilledWith)
{
    const Plate plate;
    const TopoDS_Shape n1 = HoleAt(25.1), n2 = HoleAt(25.2), n3 = HoleAt(25.3);
    TopoDS_Shape first = plate.Step(3, n1);
    const TopoDS_TShape* kept = Plate::PlateOf(first).TShape().get();
    std::uint64_t mark = 0;
    std::vector<TopoDS_Shape> refilled;
    {
        const TopoDS_Face made = Plate::PlateOf(first);
        brennik::ChildSlots places;
        ASSERT_TRUE(KeptFaceSlots(plate.plate.TShape(), made.TShape(), places));
        ASSERT_EQ(places.size(), 1u);
        EXPECT_EQ(places[0].first, 3u);
        EXPECT_TRUE(places[0].second.Value().IsEqual(n1));
        ASSERT_TRUE(KeptFaceSlots(made.TShape(), plate.plate.TShape(), places));
        ASSERT_EQ(places.size(), 1u);
        EXPECT_EQ(places[0].first, 3u);
        EXPECT_TRUE(places[0].second.Value().IsEqual(plate.wires[3]));
        EXPECT_FALSE(KeptFaceSlots(plate.plate.TShape(), plate.other.TShape(), places));

        mark = RefilledWires(made, refilled);
        ASSERT_NE(mark, 0u);
        ASSERT_EQ(refilled.size(), 1u);
        EXPECT_TRUE(refilled[0].IsEqual(n1));
        EXPECT_EQ(RefilledWires(plate.plate, refilled), 0u);
    }

    // Refilled once nothing else holds it: the same mark, the new wire; another kept face, copied
    // while the first is held, has a mark of its own and differs at the same place.
    const TopoDS_Shape second = plate.Step(3, n2);
    EXPECT_NE(RefilledWires(Plate::PlateOf(second), refilled), mark);
    brennik::ChildSlots copied;
    ASSERT_TRUE(KeptFaceSlots(plate.plate.TShape(), Plate::PlateOf(second).TShape(), copied));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].first, 3u);
    EXPECT_TRUE(copied[0].second.Value().IsEqual(n2));
    first = TopoDS_Shape();
    const TopoDS_Face reused = Plate::PlateOf(plate.Step(3, n3));
    ASSERT_EQ(reused.TShape().get(), kept);
    EXPECT_EQ(RefilledWires(reused, refilled), mark);
    ASSERT_EQ(refilled.size(), 1u);
    EXPECT_TRUE(refilled[0].IsEqual(n3));
}

}  // namespace
}  // namespace hxr::engine
