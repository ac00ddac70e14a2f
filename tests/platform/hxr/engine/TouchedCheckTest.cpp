// Contract of the check of what a change touched: the library's full check of each touched face,
// each touched edge held by two faces of its shell in opposite senses, and one connected shell
// where the topology changed; faces the change did not touch are not looked at.
#include "engine/TouchedCheck.h"
#include "fixtures/EngineFixtures.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Pnt.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hxr::engine {
namespace {

using namespace fixtures;

// A result and its history, as an operation hands them to the check.
struct Made {
    TopoDS_Shape result;
    History history;
};

// The faces of a body rebuilt into one shell (and solid), face i through `turn(i, face)`.
TopoDS_Shape Rebuilt(const std::vector<TopoDS_Shape>& faces,
                     const std::function<TopoDS_Shape(size_t, const TopoDS_Shape&)>& turn)
{
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (size_t i = 0; i < faces.size(); ++i) {
        const TopoDS_Shape face = turn(i, faces[i]);
        if (!face.IsNull())
            builder.Add(shell, face);
    }
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}

void Modified(History& history, const TopoDS_Shape& source, const TopoDS_Shape& product)
{
    history.faces.push_back({source, Fate::FateModified, {product}});
}

// The box with its top face listed as changed, the face as it was.
Made TopListed()
{
    const TopoDS_Shape box = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(box, gp_Dir(0, 0, 1), gp_Pnt(5, 5, 10));
    Made made{box, {}};
    Modified(made.history, top, top);
    return made;
}

// The top face turned over in the shell: every edge it shares is used twice one way.
Made TopTurnedOver(bool topologyKept)
{
    const TopoDS_Shape box = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(box, gp_Dir(0, 0, 1), gp_Pnt(5, 5, 10));
    const std::vector<TopoDS_Shape> faces = FacesOf(box);
    Made made;
    made.result = Rebuilt(faces, [&](size_t, const TopoDS_Shape& face) {
        return face.IsSame(top) ? face.Reversed() : face;
    });
    Modified(made.history, top, top.Reversed());
    if (!topologyKept)
        made.history.created.push_back(top.Reversed());
    return made;
}

// The top face gone and the sides listed as changed: their top edges bound one face each.
Made TopMissing()
{
    const TopoDS_Shape box = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(box, gp_Dir(0, 0, 1), gp_Pnt(5, 5, 10));
    const std::vector<TopoDS_Shape> faces = FacesOf(box);
    Made made;
    made.result = Rebuilt(faces, [&](size_t, const TopoDS_Shape& face) {
        return face.IsSame(top) ? TopoDS_Shape() : face;
    });
    made.history.faces.push_back({top, Fate::FateDeleted, {}});
    for (const TopoDS_Shape& face : faces)
        if (!face.IsSame(top))
            Modified(made.history, face, face);
    return made;
}

// Two boxes apart, their faces in one shell: each closed, the shell not one boundary.
Made TwoBoxesInOneShell()
{
    const TopoDS_Shape first = Box(10, 10, 10);
    const TopoDS_Shape second = Box(2, 2, 2, gp_Pnt(20, 0, 0));
    std::vector<TopoDS_Shape> faces = FacesOf(first);
    for (const TopoDS_Shape& face : FacesOf(second))
        faces.push_back(face);
    Made made;
    made.result = Rebuilt(faces, [](size_t, const TopoDS_Shape& face) { return face; });
    made.history.created = FacesOf(second);
    return made;
}

// A box with a smaller box inside it, both shells facing out of what they bound: the inner one
// is no hole of the outer, and the solid encloses it.
Made InnerShellNotAHole()
{
    const TopoDS_Shape outer = Box(10, 10, 10);
    const TopoDS_Shape inner = Box(2, 2, 2, gp_Pnt(4, 4, 4));
    BRep_Builder builder;
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, TopExp_Explorer(outer, TopAbs_SHELL).Current());
    builder.Add(solid, TopExp_Explorer(inner, TopAbs_SHELL).Current());
    Made made{solid, {}};
    made.history.created = FacesOf(inner);
    return made;
}

// The top face with one corner's vertex put off its edges: the face fails the library's check
// while every edge is still shared twice, as it should be.
Made TopWithAStrayVertex()
{
    const TopoDS_Shape box = BRepBuilderAPI_Copy(Box(10, 10, 10)).Shape();
    const TopoDS_Face top = PlanarFace(box, gp_Dir(0, 0, 1), gp_Pnt(5, 5, 10));
    const TopoDS_Vertex corner = TopoDS::Vertex(TopExp_Explorer(top, TopAbs_VERTEX).Current());
    const gp_Pnt point = BRep_Tool::Pnt(corner);
    BRep_Builder().UpdateVertex(corner, gp_Pnt(point.X() + 0.5, point.Y() + 0.5, point.Z()), 1e-7);
    Made made{box, {}};
    Modified(made.history, top, top);
    return made;
}

struct TouchedCase {
    const char* name;
    std::function<Made()> make;
    bool passes;
    Reason reason;  // the refusal's reason
};

void PrintTo(const TouchedCase& c, std::ostream* os) { *os << c.name; }

class TouchedCheck : public testing::TestWithParam<TouchedCase> {};

TEST_P(TouchedCheck, PassesOnlyASoundChange)
{
    const TouchedCase& c = GetParam();
    const Made made = c.make();
    Why detail;
    const int error = CheckTouched(made.result, made.history, detail);
    if (c.passes) {
        EXPECT_EQ(error, ErrorNone) << detail;
        return;
    }
    EXPECT_EQ(error, ErrorInvalidResult);
    EXPECT_TRUE(Holds(detail, c.reason)) << detail;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TouchedCheck,
    testing::Values(
        TouchedCase{"sound", TopListed, true, Reason::ReasonNone},
        TouchedCase{"turnedOverTopologyKept", [] { return TopTurnedOver(true); }, false,
                    Reason::ReasonTouchedEdgeOtherSense},
        TouchedCase{"turnedOverTopologyChanged", [] { return TopTurnedOver(false); }, false,
                    Reason::ReasonTouchedEdgeSameSense},
        TouchedCase{"faceMissing", TopMissing, false, Reason::ReasonTouchedEdgeOneFace},
        TouchedCase{"twoBoxesInOneShell", TwoBoxesInOneShell, false,
                    Reason::ReasonShellNotConnected},
        TouchedCase{"strayVertex", TopWithAStrayVertex, false, Reason::ReasonTouchedFaceFailsCheck},
        TouchedCase{"innerShellNotAHole", InnerShellNotAHole, false, Reason::ReasonShellsOverlap}),
    [](const testing::TestParamInfo<TouchedCase>& info) { return info.param.name; });

// The check reads only what the change touched: a fault in a face it did not touch is not its
// to find (the body was sound before the change, and an untouched face is as it was).
TEST(TouchedCheck, LooksAtTouchedFacesAlone)
{
    Made made = TopWithAStrayVertex();
    const TopoDS_Face bottom = PlanarFace(made.result, gp_Dir(0, 0, -1), gp_Pnt(5, 5, 0));
    made.history.faces.clear();
    Modified(made.history, bottom, bottom);
    const int before = hxr::test::TouchedFacesChecked();
    Why detail;
    EXPECT_EQ(CheckTouched(made.result, made.history, detail), ErrorNone) << detail;
    EXPECT_EQ(hxr::test::TouchedFacesChecked() - before, 1);
}

}  // namespace
}  // namespace hxr::engine
