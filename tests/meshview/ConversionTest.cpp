// Converting extrusions, wires, spheres and barrels into poly data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include <zyn/test_control.h>

#include "MeshFixtures.h"

namespace {
using Add = std::function<void(dovCQel&)>;

// The returned function takes ownership only when it runs and deletes the geometry right after
// AddPolyData, so each case must call it exactly once.
template <class G>
Add add(G* geometry)
{
    return [geometry](dovCQel& qel) {
        std::unique_ptr<G> owned(geometry);
        qel.AddPolyData(owned.get());
    };
}

// Builds an extrusion with arguments 0 and 2 and the given outlines in order; the caller owns it.
// Order matters, as the zero-width-first case checks.
dovCZyn_Extrusion* extrusion(std::initializer_list<const dovCZyn_2DObject*> children)
{
    auto* e = new dovCZyn_Extrusion(0, 2);
    for (const dovCZyn_2DObject* child : children)
        e->AddChild(*child);
    return e;
}

struct ConversionCase {
    const char* name;
    Add add;
    // Render mode 4 has the cell bit (value 4); the cases without cells use 0, 3 and 11, which all
    // lack it.
    long renderMode;
    long points;  // -1: nothing is made
    long cells;
    long triangles;  // cells of 3 points
    long quads;      // cells of 4 points
    DOV_Zyn_OBJ type;
};

const dovCZyn_2DPolygon s_ccw = square(0, 0, 4, false);
const dovCZyn_2DPolygon s_cw = square(0, 0, 4, true);
const dovCZyn_2DPolygon s_hole = square(1, 1, 2, true);
// A circle outline of 24 points: walls take 2 × 24 points and caps another 2 × 24, 96 in all, with
// 24 wall quadrilaterals and 2 × 22 cap triangles, 68 cells.
const dovCZyn_2DCircle s_circle(0, 0, 5, 24);
const dovCZyn_3DPoint s_o(0, 0, 0), s_x(10, 0, 0), s_xy(10, 10, 0);

// Keeps coincident points as given, so the converter itself has to drop them.
dovCZyn_2DPolygon outline(std::initializer_list<std::pair<double, double>> points)
{
    dovCZyn_2DPolygon polygon;
    for (auto [x, y] : points)
        polygon.AddPoint(x, y);
    return polygon;
}

// Outlines that enclose nothing once coincident vertices are gone.
const dovCZyn_2DPolygon s_zeroWidth = outline({{20, 20}, {25, 20}, {25, 20}, {20, 20}});
// Two copies of one point leave one distinct vertex, which still makes a wall of 2 points and 1
// quadrilateral.
const dovCZyn_2DPolygon s_onePoint = outline({{30, 30}, {30, 30}});
// Three distinct points on a line enclose nothing: 6 wall points and 3 quadrilaterals, no cap.
const dovCZyn_2DPolygon s_collinear = outline({{30, 0}, {31, 0}, {32, 0}});
// One coordinate is NaN, which conversion must refuse.
const dovCZyn_2DPolygon s_notANumber = outline({{0, 0}, {4, 0}, {NAN, 4}});
const double s_inf = INFINITY;
}  // namespace

// Every case runs in a fresh container. Outlines that enclose nothing add 2 points and 1
// quadrilateral per distinct vertex: the zero-width outline's 4 vertices reduce to 2, so beside a
// square it takes 16 points to 20 and 4 quadrilaterals to 6.
TEST(Conversion, MakesTheShapeOfEachGeometryKind)
{
    // Worked counts: a straight 4-sided wire has 2 rings of 4 points (8) and 4 side quadrilaterals
    // plus 2 ring polygons of 4 points, so all 6 cells are quadrilaterals; a 31-sided sphere
    // rounds to 32 with 17 phi rows, giving 15 rings of 32 plus 2 poles (482 points), 2 × 32 pole
    // triangles and 14 × 32 = 448 quadrilaterals.
    const ConversionCase cases[] = {
        // Wires: s points per ring, one polygon per ring and s quadrilaterals per segment.
        {"straight wire, 4 sides", add(makeWire(1, 4, {s_o, s_x})), 4, 8, 6, 0, 6,
         DOV_Zyn_OBJ_WIRE},
        {"wire sides 2 clamp to 4", add(makeWire(1, 2, {s_o, s_x})), 4, 8, 6, 0, 6,
         DOV_Zyn_OBJ_WIRE},
        {"wire sides 40 clamp to 32", add(makeWire(1, 40, {s_o, s_x})), 4, 64, 34, 0, 32,
         DOV_Zyn_OBJ_WIRE},
        {"bent wire, 6 sides", add(makeWire(1, 6, {s_o, s_x, s_xy})), 4, 18, 15, 0, 12,
         DOV_Zyn_OBJ_WIRE},
        {"wire without the cell bit", add(makeWire(1, 4, {s_o, s_x})), 3, 8, 0, 0, 0,
         DOV_Zyn_OBJ_WIRE},
        {"wire with a leg shorter than r", add(makeWire(1, 4, {s_o, s_x, {10.5, 0, 0}})), 4, -1, 0,
         0, 0, DOV_Zyn_OBJ_WIRE},
        {"wire of one distinct point", add(makeWire(1, 4, {s_o, s_o})), 4, -1, 0, 0, 0,
         DOV_Zyn_OBJ_WIRE},
        // Spheres: theta s, phi s/2 + 1; always with cells.
        {"sphere sides 4", add(new dovCZyn_Sphere(s_o, 1, 4)), 4, 6, 8, 8, 0, DOV_Zyn_OBJ_SPHERE},
        {"sphere sides 5 round to 8", add(new dovCZyn_Sphere(s_o, 1, 5)), 4, 26, 32, 16, 16,
         DOV_Zyn_OBJ_SPHERE},
        {"sphere sides 31 round to 32", add(new dovCZyn_Sphere(s_o, 1, 31)), 4, 482, 512, 64, 448,
         DOV_Zyn_OBJ_SPHERE},
        {"sphere without the cell bit", add(new dovCZyn_Sphere(s_o, 1, 8)), 0, 26, 32, 16, 16,
         DOV_Zyn_OBJ_SPHERE},
        // Barrels: s/2 + 1 rings of s points, s/2 bands of quadrilaterals, two end polygons.
        {"barrel sides 8", add(new dovCZyn_Barrel(s_o, 2, 8, 1, 1)), 4, 40, 34, 0, 32,
         DOV_Zyn_OBJ_BARREL},
        {"barrel sides 5 round to 8", add(new dovCZyn_Barrel(s_o, 2, 5, 1, 1)), 4, 40, 34, 0, 32,
         DOV_Zyn_OBJ_BARREL},
        {"barrel without the cell bit", add(new dovCZyn_Barrel(s_o, 2, 8, 1, 1)), 11, 40, 0, 0, 0,
         DOV_Zyn_OBJ_BARREL},
        // Extrusions: two triangulated caps (with the cell bit) and a wall per outline.
        {"counter-clockwise square", add(extrusion({&s_ccw})), 4, 16, 8, 4, 4,
         DOV_Zyn_OBJ_EXTRUSION},
        {"clockwise square", add(extrusion({&s_cw})), 4, 16, 8, 4, 4, DOV_Zyn_OBJ_EXTRUSION},
        {"square with a square hole", add(extrusion({&s_ccw, &s_hole})), 4, 32, 24, 16, 8,
         DOV_Zyn_OBJ_EXTRUSION},
        {"circle of 24 points", add(extrusion({&s_circle})), 4, 96, 68, 44, 24,
         DOV_Zyn_OBJ_EXTRUSION},
        {"square without the cell bit", add(extrusion({&s_ccw})), 0, 8, 0, 0, 0,
         DOV_Zyn_OBJ_EXTRUSION},
        // Outlines that enclose nothing keep their (flat) wall and stay out of the caps.
        {"square beside a zero-width outline", add(extrusion({&s_ccw, &s_zeroWidth})), 4, 20, 10, 4,
         6, DOV_Zyn_OBJ_EXTRUSION},
        {"zero-width outline first", add(extrusion({&s_zeroWidth, &s_cw})), 4, 20, 10, 4, 6,
         DOV_Zyn_OBJ_EXTRUSION},
        {"square beside a one-point outline", add(extrusion({&s_ccw, &s_onePoint})), 4, 18, 9, 4, 5,
         DOV_Zyn_OBJ_EXTRUSION},
        {"square beside a collinear outline", add(extrusion({&s_ccw, &s_collinear})), 4, 22, 11, 4,
         7, DOV_Zyn_OBJ_EXTRUSION},
        {"only a zero-width outline", add(extrusion({&s_zeroWidth})), 4, 4, 2, 0, 2,
         DOV_Zyn_OBJ_EXTRUSION},
        // Numbers that are not finite are refused where they enter: nothing is made.
        {"extrusion with a vertex not a number", add(extrusion({&s_ccw, &s_notANumber})), 4, -1, 0,
         0, 0, DOV_Zyn_OBJ_EXTRUSION},
        {"extrusion to infinity", add([] {
             // Built by hand because the second extrusion argument must be infinite here, while
             // the helper always passes 2.
             auto* e = new dovCZyn_Extrusion(0, s_inf);
             e->AddChild(s_ccw);
             return e;
         }()),
         4, -1, 0, 0, 0, DOV_Zyn_OBJ_EXTRUSION},
        {"wire through a point not a number", add(makeWire(1, 4, {s_o, {5, NAN, 0}, s_x})), 4, -1,
         0, 0, 0, DOV_Zyn_OBJ_WIRE},
        {"wire to infinity", add(makeWire(1, 4, {s_o, {s_inf, 0, 0}})), 4, -1, 0, 0, 0,
         DOV_Zyn_OBJ_WIRE},
        {"wire of infinite radius", add(makeWire(s_inf, 4, {s_o, s_x})), 4, -1, 0, 0, 0,
         DOV_Zyn_OBJ_WIRE},
        {"sphere centred at infinity", add(new dovCZyn_Sphere({0, -s_inf, 0}, 1, 8)), 4, -1, 0, 0,
         0, DOV_Zyn_OBJ_SPHERE},
        {"sphere of radius not a number", add(new dovCZyn_Sphere(s_o, NAN, 8)), 4, -1, 0, 0, 0,
         DOV_Zyn_OBJ_SPHERE},
        {"barrel centred at not a number", add(new dovCZyn_Barrel({0, 0, NAN}, 2, 8, 1, 1)), 4, -1,
         0, 0, 0, DOV_Zyn_OBJ_BARREL},
        {"barrel of infinite radius", add(new dovCZyn_Barrel(s_o, s_inf, 8, 1, 1)), 4, -1, 0, 0, 0,
         DOV_Zyn_OBJ_BARREL},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestQel qel;
        // Set before the geometry is added, so the conversion sees the case's mode.
        qel.SetRenderMode(c.renderMode);
        c.add(qel);
        // A negative point count means the geometry must be refused outright, leaving the
        // container empty.
        if (c.points < 0) {
            EXPECT_EQ(qel.GetPolyDataCount(), 0);
            continue;
        }
        ASSERT_EQ(qel.GetPolyDataCount(), 1);
        dovCQelPolyData* polyData = qel.Item(0);
        ASSERT_NE(polyData, nullptr);
        EXPECT_EQ(polyData->GetNumberOfPoints(), c.points);
        EXPECT_EQ(polyData->GetNumberOfCells(), c.cells);
        EXPECT_EQ(cellsOfSize(polyData, 3), c.triangles);
        EXPECT_EQ(cellsOfSize(polyData, 4), c.quads);
        EXPECT_EQ(polyData->GetObjectType(), c.type);
        EXPECT_EQ(polyData->GetReferenceCount(), 1);  // the collection's
    }
}

TEST(Conversion, WireRingsStartAcrossThePathAndFollowTheBends)
{
    TestQel qel;
    // Horizontal start: the first ring point lies along (Ny, -Nx, 0).
    std::unique_ptr<dovCZyn_Wire> along(makeWire(1, 4, {s_o, s_x, s_xy}));
    qel.AddPolyData(along.get());
    vtkPolyData* wire = qel.GetPolyData(0);
    double p[3];
    // The path starts along (1, 0, 0) with radius 1, so (Ny, -Nx, 0) puts the first ring point at
    // (0, -1, 0).
    wire->GetPoint(0, p);
    EXPECT_NEAR(p[0], 0, 1e-9);
    EXPECT_NEAR(p[1], -1, 1e-9);
    EXPECT_NEAR(p[2], 0, 1e-9);
    // The middle ring lies in the plane that bisects the bend at (10, 0, 0).
    for (vtkIdType k = 4; k < 8; ++k) {
        wire->GetPoint(k, p);
        // The legs run along +x, then +y, so the bisecting plane through (10, 0, 0) is (x - 10) +
        // y = 0; points 4 to 7 form the second ring of 4.
        EXPECT_NEAR((p[0] - 10) + p[1], 0, 1e-9);
    }
    // One centre per path point; the last ring is centred on (10, 10).
    const auto centres = ringCentres(wire);
    ASSERT_EQ(centres.size(), 3u);
    EXPECT_NEAR(centres[2].m_x, 10, 1e-9);
    EXPECT_NEAR(centres[2].m_y, 10, 1e-9);

    // Vertical start (normal along z): the ring starts from (1, 0, 0).
    std::unique_ptr<dovCZyn_Wire> up(makeWire(2, 4, {s_o, {0, 0, 10}}));
    qel.AddPolyData(up.get());
    qel.GetPolyData(1)->GetPoint(0, p);
    // Radius 2 along x puts the first ring point at (2, 0, 0).
    EXPECT_NEAR(p[0], 2, 1e-9);
    EXPECT_NEAR(p[1], 0, 1e-9);
}

TEST(Conversion, BarrelRingsRunFromLowerThroughTheEquatorToUpper)
{
    // lower sets the bottom ring's radius and upper the top ring's, as the cases show.
    struct Case {
        double lower, upper;
        double bottomRadius, topRadius;
    } cases[] = {
        {2, 2, 2, 2},  // lower = upper = R: every ring has radius R
        {1, 0.5, 1, 0.5},
        {3, -1, 0, 0},  // beyond R or negative: closed at the pole
        {NAN, 0, 0, 0},
    };
    // Centre (1, 1, 1), radius 2, 8 sides: 5 rings of 8, so point 0 opens the bottom ring, 16 the
    // equator and 32 the top ring; cells 0 to 31 are the bands and 32 and 33 the end polygons.
    for (const Case& c : cases) {
        TestQel qel;
        std::unique_ptr<dovCZyn_Barrel> barrel(
            new dovCZyn_Barrel({1, 1, 1}, 2, 8, c.lower, c.upper));
        qel.AddPolyData(barrel.get());
        vtkPolyData* polyData = qel.GetPolyData(0);
        double p[3];
        polyData->GetPoint(0, p);
        EXPECT_NEAR(std::hypot(p[0] - 1, p[1] - 1), c.bottomRadius, 1e-6) << c.lower;
        EXPECT_LE(p[2], 1 + 1e-9);
        polyData->GetPoint(16, p);  // equator ring
        EXPECT_NEAR(std::hypot(p[0] - 1, p[1] - 1), 2, 1e-9);
        EXPECT_NEAR(p[2], 1, 1e-9);
        polyData->GetPoint(32, p);
        EXPECT_NEAR(std::hypot(p[0] - 1, p[1] - 1), c.topRadius, 1e-6) << c.upper;
        EXPECT_GE(p[2], 1 - 1e-9);
        EXPECT_EQ(cellSize(polyData, 33), 8);  // top polygon: ids 32..39
    }
}

TEST(Conversion, TextAttributesDescribeTheShape)
{
    TestQel qel;
    const dovCZyn_2DPolygon twelve = [] {
        dovCZyn_2DPolygon p;
        for (int k = 0; k < 12; ++k)
            p.AddPoint(20 + std::cos(k * M_PI / 6), std::sin(k * M_PI / 6));
        return p;
    }();
    std::unique_ptr<dovCZyn_Extrusion> mixed(extrusion({&twelve, &s_circle}));
    std::unique_ptr<dovCZyn_Extrusion> one(extrusion({&s_ccw}));
    std::unique_ptr<dovCZyn_Extrusion> round(extrusion({&s_circle}));
    qel.AddPolyData(mixed.get());
    qel.AddPolyData(one.get());
    qel.AddPolyData(round.get());
    // One entry per outline, each followed by a space: a polygon's point count, or C and the point
    // count for a circle.
    EXPECT_EQ(valueOf(qel.Item(0), "Zyn_INT_VERTEX_COUNT"), "12 C24 ");
    EXPECT_EQ(valueOf(qel.Item(1), "Zyn_INT_VERTEX_COUNT"), "4 ");
    EXPECT_EQ(valueOf(qel.Item(2), "Zyn_INT_VERTEX_COUNT"), "C24 ");

    const dovCZyn_3DPoint start(0.1, 1.0 / 3, -2.0 / 7), end(100.0 / 3, 0.2, 1e-7);
    std::unique_ptr<dovCZyn_Wire> wire(makeWire(1.5, 8, {start, {10, 10, 10}, end}));
    qel.AddPolyData(wire.get());
    dovCQelPolyData* polyData = qel.Last();
    // For a wire the text is the path's point count, here 3, with no trailing space; the radius is
    // written with two decimals.
    EXPECT_EQ(valueOf(polyData, "Zyn_INT_VERTEX_COUNT"), "3");
    EXPECT_EQ(valueOf(polyData, "Zyn_INT_RADIUS"), "1.50");
    // The end points read back exactly.
    const std::string text = valueOf(polyData, "Zyn_INT_END_POINTS");
    char* at = const_cast<char*>(text.c_str());
    // Only the first and last path points are stored; strtod reads them back in order and must
    // match bit for bit, so every digit has to be written.
    for (double expected : {start.m_x, start.m_y, start.m_z, end.m_x, end.m_y, end.m_z})
        EXPECT_EQ(std::strtod(at, &at), expected);
    // The vertex count is the poly data's first attribute.
    EXPECT_EQ(valueOf(polyData, "Zyn_INT_VERTEX_COUNT"), polyData->EnumAttribute(0)->GetValue());
}

TEST(Conversion, AttributesShareContainerRowsAndCopyFreeOnes)
{
    TestQel qel;
    dovCZyn_Attribute* layer = qel.AddAttribute("LAYER", 1, "Top");
    dovCZyn_WireModel model(3, "loop", 1, 1);
    qel.AddWireModel(&model);

    dovCZyn_Table modelLayers("LAYER"), modelColours("COLOR");
    modelLayers.AddAttribute(1, "Top");
    modelLayers.AddAttribute(2, "Bottom");
    modelColours.AddAttribute(1, "255 0 0 255");
    const long liveBefore = zynTestLiveAttributeCount();
    {
        std::unique_ptr<dovCZyn_Wire> wire(makeWire(1, 4, {s_o, s_x}));
        wire->AddAttribute(modelLayers.GetAttribute(1));
        wire->AddAttribute(modelLayers.GetAttribute(2));   // no such container row
        wire->AddAttribute(modelColours.GetAttribute(1));  // no such container table
        wire->AddAttribute(freeAttribute("ID", "7"));
        wire->AddAttribute(freeAttribute("WIRE_MODEL", "3"));
        wire->AddAttribute(freeAttribute("WIRE_MODEL", "9"));  // matches no model: still copied
        qel.AddPolyData(wire.get());
    }
    dovCQelPolyData* polyData = qel.Item(0);
    std::vector<std::string> names;
    for (long i = 0; i < polyData->GetAttributeCount(); ++i)
        names.push_back(polyData->EnumAttribute(i)->GetName());
    // The generated vertex count comes first and end points and radius last, with the shared LAYER
    // row and the three free attributes in their given order; the unmatched LAYER row and the
    // COLOR row are left out.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Zyn_INT_VERTEX_COUNT", "LAYER", "ID", "WIRE_MODEL",
                                        "WIRE_MODEL", "Zyn_INT_END_POINTS", "Zyn_INT_RADIUS"}));
    EXPECT_EQ(polyData->GetAttribute("LAYER"), layer);
    // The shared row now counts the poly data as its one user.
    EXPECT_EQ(layer->GetReferenceCount(), 1);
    EXPECT_EQ(polyData->EnumAttribute(4)->GetTable(), nullptr);
    EXPECT_STREQ(polyData->EnumAttribute(4)->GetValue(), "9");
    // WIRE_MODEL "3" gives the wire model with index 3 the poly data as its only reference; "9"
    // matches no model and adds none.
    EXPECT_EQ(qel.GetWireModel(0)->GetReferenceCount(), 1);
    EXPECT_EQ(qel.GetWireModel(0)->GetReference(0), static_cast<dovCZyn_Referrer*>(polyData));
    // Of the seven attributes only LAYER is a shared container row, so six are new.
    EXPECT_EQ(zynTestLiveAttributeCount() - liveBefore, 6);  // the poly data's own
}
