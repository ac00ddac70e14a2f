// Contract of the full check of one face made by groups of wires: on a plate of many holes it
// gives the verdict the library's analyzer gives the face whole, fault by fault.
#include "engine/WholeFaceCheck.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hxr::engine {
namespace {

// The plate's holes form a kRows by kRows grid, 16 in all.
constexpr int kRows = 4;

// A full circle in the plane z 0 as a wire of one edge; the plate adds it reversed so that it
// bounds a hole.
TopoDS_Wire Hole(double x, double y, double radius)
{
    const gp_Circ circle(gp_Ax2(gp_Pnt(x, y, 0), gp_Dir(0, 0, 1)), radius);
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire();
}

// A 40 by 40 plate with a 4 by 4 grid of holes, `change` given each hole's centre to move,
// resize or leave out (radius 0), and `turn` the finished face.
TopoDS_Face Plate(const std::function<void(int, double&, double&, double&)>& change = nullptr)
{
    const TopoDS_Wire outer = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(40, 0, 0),
                                                         gp_Pnt(40, 40, 0), gp_Pnt(0, 40, 0), true)
                                  .Wire();
    BRepBuilderAPI_MakeFace maker(gp_Pln(gp::XOY()), outer);
    for (int i = 0; i < kRows * kRows; ++i) {
        // Hole i sits at column i % kRows and row i / kRows, 10 apart from 5. Hole 5, for example,
        // is at (15, 15) with radius 2.
        double x = 5 + 10 * (i % kRows), y = 5 + 10 * (i / kRows), radius = 2;
        if (change)
            change(i, x, y, radius);
        if (radius > 0)
            maker.Add(TopoDS::Wire(Hole(x, y, radius).Reversed()));
    }
    return maker.Face();
}

struct Case {
    const char* name;
    std::function<TopoDS_Face()> make;
    bool valid;
};

TEST(WholeFaceCheck, GivesTheAnalyzersVerdictOnAPlateOfManyHoles)
{
    const std::vector<Case> cases = {
        {"every hole in place", [] { return Plate(); }, true},
        {"two holes crossing",
         [] {
             // Hole 5 moved to x 8 spans x 6 to 10, and hole 4 at x 5 spans 3 to 7, so the two
             // circles cross between 6 and 7.
             return Plate([](int i, double& x, double&, double&) {
                 if (i == 5)
                     x -= 7;
             });
         },
         false},
        {"a hole outside the plate",
         [] {
             // Hole 9, normally at (15, 25), is put at (60, 60), beyond the 40 by 40 outline.
             return Plate([](int i, double& x, double& y, double&) {
                 if (i == 9)
                     x = 60, y = 60;
             });
         },
         false},
        {"a hole turned as an outer boundary",
         [] {
             // Hole 3 at (35, 5) is left out and then added again unreversed, turned the same way
             // as the outer boundary.
             TopoDS_Face face = Plate([](int i, double&, double&, double& radius) {
                 if (i == 3)
                     radius = 0;
             });
             BRepBuilderAPI_MakeFace maker(face);
             maker.Add(Hole(35, 5, 2));
             return maker.Face();
         },
         false},
        {"a vertex off its edge",
         [] {
             TopoDS_Face face = Plate();
             TopExp_Explorer vertex(face, TopAbs_VERTEX);
             // The seventh vertex met is lifted to z 3, off the plate's plane and so off the edges
             // it bounds.
             for (int skip = 0; skip < 6; ++skip)
                 vertex.Next();
             BRep_Builder().UpdateVertex(TopoDS::Vertex(vertex.Current()), gp_Pnt(20, 20, 3), 1e-7);
             return face;
         },
         false},
    };
    for (const Case& c : cases) {
        const TopoDS_Face face = c.make();
        // The function must agree with the analyzer both with and without geometric controls. The
        // expected verdict itself is pinned only with those controls or for a faulty face, so the
        // sound plate's verdict without them is held only to the analyzer's.
        for (const bool geometric : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (geometric ? ", geometric controls" : ""));
            const bool analyzer = BRepCheck_Analyzer(face, geometric).IsValid();
            EXPECT_EQ(FacePassesFullCheck(face, geometric), analyzer);
            if (geometric || !c.valid) {
                EXPECT_EQ(analyzer, c.valid);
            }
        }
    }
}

}  // namespace
}  // namespace hxr::engine
