// Shell partners of kernel bodies: recorded by a hollow, found by geometry on a thin-walled
// body, forgotten on request, rolled back with partition marks.
#include "WiredTestBase.h"
#include "engine/ShapeChecks.h"
#include "tests/platform/brennik/fixtures/SampleParts.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Vertex.hxx>

#include <cstdio>
#include <map>
#include <string>

namespace {

class ShellCallsTest : public WiredTest {
protected:
    // The partners of a face, with kind and thickness.
    struct Partners {
        int kind = HXR_SHELL_KIND_none;
        std::vector<int> faces;
        double thickness = -1.0;
    };
    static Partners PartnersOf(int face)
    {
        Partners out;
        int n = 0;
        int* faces = nullptr;
        EXPECT_EQ(HXR_FACE_find_shell_partners(face, &out.kind, &n, &faces, &out.thickness),
                  HXR_ERROR_none);
        out.faces.assign(faces, faces + n);
        BQ_MEMORY_free(faces);
        return out;
    }
    // Every face's partners and wall, described as Described names them.
    static std::map<std::string, std::string> AllPartners(int body);
    // Moves the face along its normal by the offset.
    void Offset(int face, double offset)
    {
        HXR_FACE_change_s record{};
        record.change = HXR_CHANGE_offset;
        record.offset = offset;
        const int index = 0;
        HXR_FACE_change_o_s options{};
        options.version = 1;
        ASSERT_EQ(HXR_FACE_change(1, &face, &index, 1, &record, 1e-6, &options, &m_tracking),
                  HXR_ERROR_none);
        HXR_ENTITY_track_r_f(&m_tracking);
    }
    static int HollowBlock(int* bottom, double wall = 1.0)
    {
        const int body = brennik::build::Block(10, 10, 10);
        int top = FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
        *bottom = FaceAt(body, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0));
        HXR_BODY_hollow_o_s options{};
        options.version = 1;
        options.n_pierce_faces = 1;
        options.pierce_faces = &top;
        options.local_face_type = HXR_LOCAL_FACES_none;
        EXPECT_EQ(HXR_BODY_hollow(body, 0.0, wall, 1e-6, &options, nullptr), HXR_ERROR_none);
        return body;
    }
};

TEST_F(ShellCallsTest, HollowRecordsEachOuterFacesPartnerAcrossTheWall)
{
    int bottom = 0;
    const int body = HollowBlock(&bottom);
    const int inner = FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 1));
    ASSERT_NE(inner, 0);
    const Partners partners = PartnersOf(bottom);
    EXPECT_NE(partners.kind, HXR_SHELL_KIND_none);
    EXPECT_EQ(partners.faces, std::vector<int>{inner});
    EXPECT_NEAR(partners.thickness, 1.0, 1e-12);
    // And the other way round.
    EXPECT_EQ(PartnersOf(inner).faces, std::vector<int>{bottom});

    int nSame = 0, nOpposite = 0;
    int *same = nullptr, *opposite = nullptr;
    double thickness = 0.0;
    ASSERT_EQ(HXR_FACE_find_shell_sides(bottom, &nSame, &same, &nOpposite, &opposite, &thickness),
              HXR_ERROR_none);
    EXPECT_EQ(std::vector<int>(same, same + nSame), std::vector<int>{bottom});
    EXPECT_EQ(std::vector<int>(opposite, opposite + nOpposite), std::vector<int>{inner});
    EXPECT_NEAR(thickness, 1.0, 1e-12);
    BQ_MEMORY_free(same);
    BQ_MEMORY_free(opposite);
}

TEST_F(ShellCallsTest, PartnersAreFoundByGeometryOnAThinWalledBodyAndNotOnABlock)
{
    const int box = brennik::build::ThinWalledBox(1.0);
    const int outerBottom = FaceAt(box, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0));
    ASSERT_NE(outerBottom, 0);
    const Partners partners = PartnersOf(outerBottom);
    EXPECT_NE(partners.kind, HXR_SHELL_KIND_none);
    ASSERT_EQ(partners.faces.size(), 1u);
    EXPECT_NEAR(partners.thickness, 1.0, 1e-9);

    const int block = brennik::build::Block();
    const Partners none = PartnersOf(FaceAt(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 30)));
    EXPECT_EQ(none.kind, HXR_SHELL_KIND_none);
    EXPECT_TRUE(none.faces.empty());
    EXPECT_EQ(none.thickness, 0.0);
}

TEST_F(ShellCallsTest, RemovedPartnersStayGoneAndComeBackWithARollback)
{
    int bottom = 0;
    const int body = HollowBlock(&bottom);
    int partition = 0, mark = 0;
    BQ_ENTITY_ask_partition(body, &partition);
    ASSERT_EQ(BQ_PARTITION_make_pmark(partition, &mark), 0);
    const HXR_FACE_remove_shell_relns_o_s options{1};
    ASSERT_EQ(HXR_FACE_remove_shell_relns(bottom, &options), HXR_ERROR_none);
    EXPECT_EQ(PartnersOf(bottom).kind, HXR_SHELL_KIND_none);
    const BQ_PMARK_goto_o_t back{1, false, false, false, false};
    int n[3] = {};
    int* lists[3] = {};
    ASSERT_EQ(BQ_PMARK_goto_2(mark, &back, &n[0], &lists[0], &n[1], &lists[1], &n[2], &lists[2]),
              0);
    for (int* list : lists)
        BQ_MEMORY_free(list);
    EXPECT_EQ(PartnersOf(bottom).faces.size(), 1u);
    EXPECT_EQ(HXR_FACE_remove_shell_relns(body, &options), HXR_ERROR_bad_argument);
}

TEST_F(ShellCallsTest, AReceivedHollowKnowsItsPartnersOnItsOwnFaces)
{
    // Walls this thick are beyond what the geometric finder takes for a thin wall: only the
    // recorded pairs can answer.
    int bottom = 0;
    const int body = HollowBlock(&bottom, 3.0);
    ASSERT_EQ(PartnersOf(bottom).faces.size(), 1u);
    const int copy = ReceivedCopy(body, BQ_PART_format_binary);
    ASSERT_NE(copy, 0);
    const int copyBottom = FaceAt(copy, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0));
    const int copyInner = FaceAt(copy, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 3));
    ASSERT_NE(copyInner, 0);
    const Partners partners = PartnersOf(copyBottom);
    EXPECT_EQ(partners.faces, std::vector<int>{copyInner});
    EXPECT_NEAR(partners.thickness, 3.0, 1e-12);
    // Without the recorded pairs the same wall has no partners.
    const int plain = brennik::store::CreateBody(brennik::store::ShapeOf(copy));
    EXPECT_EQ(PartnersOf(FaceAt(plain, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0))).kind,
              HXR_SHELL_KIND_none);
}

TEST_F(ShellCallsTest, ClosedAndLocalHollowsKeepTheOuterFacesAndPairTheWalls)
{
    struct Case {
        const char* name;
        int type;
        bool pierceTop;
        double volume;  // the 10 x 20 x 30 block less its cavity
        size_t faces;
        bool plusXWalled;  // the +X face has a partner across a wall
        bool minusXWalled;
    };
    const Case cases[] = {
        {"closed", HXR_LOCAL_FACES_none, false, 6000.0 - 8 * 18 * 28, 12, true, true},
        {"excluding +X", HXR_LOCAL_FACES_exclude, true, 6000.0 - 4 * 18 * 29, 11, false, true},
        {"adding +X", HXR_LOCAL_FACES_add, true, 6000.0 - 4 * 18 * 29, 11, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = brennik::build::Block(10, 20, 30);
        const std::vector<int> outer = Faces(body);
        int top = FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 30));
        int plusX = FaceAt(body, gp_Dir(1, 0, 0), gp_Pnt(10, 0, 0));
        const int minusX = FaceAt(body, gp_Dir(-1, 0, 0), gp_Pnt(0, 0, 0));
        Tag(plusX);
        HXR_BODY_hollow_o_s options{};
        options.version = 1;
        options.n_pierce_faces = c.pierceTop ? 1 : 0;
        options.pierce_faces = &top;
        options.local_face_type = c.type;
        options.n_local_faces = c.type == HXR_LOCAL_FACES_none ? 0 : 1;
        options.local_faces = &plusX;
        s_callbacks.clear();
        ASSERT_EQ(HXR_BODY_hollow(body, 0.0, 1.0, 1e-6, &options, &m_tracking), HXR_ERROR_none);
        EXPECT_NEAR(Volume(body), c.volume, 1e-6);
        const std::vector<int> faces = Faces(body);
        EXPECT_EQ(faces.size(), c.faces);
        for (int face : outer)
            EXPECT_TRUE(Has(faces, face)) << "outer face " << face << " keeps its tag";
        EXPECT_TRUE(s_callbacks.empty()) << "an unchanged face keeps its attribute";
        // Every face of the cavity is reported created.
        std::vector<int> created;
        for (const Track& t : Tracks()) {
            if (t.track != HXR_TRACK_create)
                continue;
            for (int product : t.products) {
                if (Has(faces, product))
                    created.push_back(product);
            }
        }
        EXPECT_EQ(created.size(), c.faces - outer.size());
        for (int face : created)
            EXPECT_FALSE(Has(outer, face));
        // The walls pair with the outer faces they follow, one thickness in.
        const Partners plus = PartnersOf(plusX), minus = PartnersOf(minusX);
        EXPECT_EQ(plus.faces.size(), c.plusXWalled ? 1u : 0u);
        EXPECT_EQ(minus.faces.size(), c.minusXWalled ? 1u : 0u);
        if (c.plusXWalled) {
            EXPECT_NEAR(plus.thickness, 1.0, 1e-9);
        }
        // The kernel takes the body back from its own transmit data only when it checks valid.
        EXPECT_TRUE(RoundTrips(body));
    }
}

TEST_F(ShellCallsTest, RefusedLocalHollowsLeaveTheBody)
{
    const int blended = brennik::build::BlockWithBlend(3.0);
    int curved = CurvedFaces(blended).front();
    const int block = brennik::build::Block(10, 20, 30);
    int sides[] = {FaceAt(block, gp_Dir(1, 0, 0), gp_Pnt(10, 0, 0)),
                   FaceAt(block, gp_Dir(-1, 0, 0), gp_Pnt(0, 0, 0))};
    struct Case {
        const char* name;
        int body;
        int type;
        int n;
        int* faces;
        int error;
    };
    const Case cases[] = {
        {"a curved local face", blended, HXR_LOCAL_FACES_add, 1, &curved, HXR_ERROR_unsupported},
        {"both halves excluded", block, HXR_LOCAL_FACES_exclude, 2, sides, HXR_ERROR_no_change},
        {"a type with no faces", block, HXR_LOCAL_FACES_add, 0, sides, HXR_ERROR_bad_argument},
        {"an unknown type", block, HXR_LOCAL_FACES_none + 1, 1, sides, HXR_ERROR_bad_argument},
        {"a face of another body", block, HXR_LOCAL_FACES_add, 1, &curved, HXR_ERROR_bad_argument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HXR_BODY_hollow_o_s options{};
        options.version = 1;
        options.local_face_type = c.type;
        options.n_local_faces = c.n;
        options.local_faces = c.faces;
        const Snapshot before = Snap(c.body);
        EXPECT_EQ(HXR_BODY_hollow(c.body, 0.0, 1.0, 1e-6, &options, &m_tracking), c.error);
        ExpectUnchanged(c.body, before);
    }
}

// A face of the real part by its surface and where it lies: "plane +x 4" (outward normal and
// offset along it) or "cylinder 6 (10, 10)" (radius and axis), with the cell (column, row) of
// the middle of its box.
std::string Described(int face)
{
    const TopoDS_Face shape = TopoDS::Face(brennik::store::ShapeOf(face));
    const BRepAdaptor_Surface surface(shape);
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    char text[96];
    if (surface.GetType() == GeomAbs_Plane) {
        gp_Dir normal = surface.Plane().Axis().Direction();
        if (shape.Orientation() == TopAbs_REVERSED)
            normal.Reverse();
        const int axis = std::abs(normal.X()) > 0.5 ? 0 : std::abs(normal.Y()) > 0.5 ? 1 : 2;
        const double sign = normal.Coord(axis + 1) > 0 ? 1 : -1;
        std::snprintf(text, sizeof(text), "plane %c%c %.3f", sign > 0 ? '+' : '-', "xyz"[axis],
                      sign * surface.Plane().Location().Coord(axis + 1));
    } else if (surface.GetType() == GeomAbs_Cylinder) {
        const gp_Pnt at = surface.Cylinder().Location();
        std::snprintf(text, sizeof(text), "cylinder %.3f (%.3f, %.3f)", surface.Cylinder().Radius(),
                      at.X(), at.Y());
    } else {
        std::snprintf(text, sizeof(text), "surface %d", static_cast<int>(surface.GetType()));
    }
    return std::string(text) + " cell " + std::to_string(static_cast<int>(0.5 * (x0 + x1) / 40)) +
           "," + std::to_string(static_cast<int>(0.5 * (y0 + y1) / 40));
}

std::map<std::string, std::string> ShellCallsTest::AllPartners(int body)
{
    std::map<std::string, std::string> found;
    for (int face : Faces(body)) {
        const Partners partners = PartnersOf(face);
        for (int partner : partners.faces) {
            char wall[16];
            std::snprintf(wall, sizeof(wall), "%.3f", partners.thickness);
            std::string& line = found[Described(face)];
            line += std::string(line.empty() ? "" : "; ") + Described(partner) + " at " + wall;
        }
    }
    return found;
}

// On a real part of five cells (three columns, two rows) among hundreds of upright planes,
// every face's partners are the faces across its walls: a rib's sides 2 apart, a boss and the
// hole through it 3.5 apart, and where a pocket comes within 4 of the plate's side (the limit
// of a quarter of the part's height of 16), the pocket's wall and that side. Asked twice, from
// what the body keeps, the answers stay.
// A housing of the sample data opened at its first face: the library's offset makes walls whose
// solid the library's check refuses (its shells enclose one another). The call answers the
// refusal and the body stays the very body it was, so nothing needs rolling back.
TEST_F(ShellCallsTest, AnOpenHollowTheLibrarysCheckRefusesLeavesTheBody)
{
    const int body = brennik::testing::LoadSamplePart({"Motor-c.brep", 14, 27});
    if (body == 0)
        GTEST_SKIP() << "no sample data";
    TopTools_IndexedMapOfShape shapes;
    TopExp::MapShapes(brennik::store::ShapeOf(body), TopAbs_FACE, shapes);
    int pierce = 0;
    for (int face : Faces(body))
        if (brennik::store::ShapeOf(face).IsSame(shapes(1)))
            pierce = face;
    ASSERT_NE(pierce, 0);
    const Snapshot before = Snap(body);
    HXR_BODY_hollow_o_s options{};
    options.version = 1;
    options.n_pierce_faces = 1;
    options.pierce_faces = &pierce;
    options.local_face_type = HXR_LOCAL_FACES_none;
    const double wall = 0.05 * hxr::engine::SmallestExtent(brennik::store::ShapeOf(body));
    EXPECT_EQ(HXR_BODY_hollow(body, 0.0, wall, 1e-6, &options, &m_tracking),
              HXR_ERROR_invalid_result);
    EXPECT_EQ(m_tracking.n_track_records, 0);
    ExpectUnchanged(body, before);
}

TEST_F(ShellCallsTest, RealPartWallsAreFoundAmongManyParallelPlanes)
{
    const int body = brennik::build::RealPart(5);
    std::map<std::string, std::string> expected;
    const auto across = [&](const std::string& a, const std::string& b, const char* wall) {
        expected[a] += std::string(expected[a].empty() ? "" : "; ") + b + " at " + wall;
    };
    for (int k = 0; k < 5; ++k) {
        const int x = 40 * (k % 3), y = 40 * (k / 3);
        const std::string cell = " cell " + std::to_string(k % 3) + "," + std::to_string(k / 3);
        char rib[2][64], boss[2][64];
        std::snprintf(rib[0], 64, "plane -x %.3f", -(x + 19.0));
        std::snprintf(rib[1], 64, "plane +x %.3f", x + 21.0);
        std::snprintf(boss[0], 64, "cylinder 6.000 (%.3f, %.3f)", x + 10.0, y + 10.0);
        std::snprintf(boss[1], 64, "cylinder 2.500 (%.3f, %.3f)", x + 10.0, y + 10.0);
        for (int side = 0; side < 2; ++side) {
            across(rib[side] + cell, rib[1 - side] + cell, "2.000");
            across(boss[side] + cell, boss[1 - side] + cell, "3.500");
        }
    }
    for (const char* cell : {" cell 0,0", " cell 0,1"}) {
        across(std::string("plane +x 4.000") + cell, "plane -x -0.000 cell 0,1", "4.000");
        across("plane -x -0.000 cell 0,1", std::string("plane +x 4.000") + cell, "4.000");
    }
    for (const char* cell : {" cell 0,1", " cell 1,1"}) {
        across(std::string("plane -y -76.000") + cell, "plane +y 80.000 cell 1,2", "4.000");
        across("plane +y 80.000 cell 1,2", std::string("plane -y -76.000") + cell, "4.000");
    }
    for (int ask = 0; ask < 2; ++ask)
        EXPECT_EQ(AllPartners(body), expected) << "ask " << ask;
}

// A body changed in a few faces keeps the answers of its earlier record that the change could
// not alter and finds the rest again: every face answers as it does on a body made afresh from
// the changed shape, which has no earlier record. A rib made thicker, a boss moved beside the
// pocket's wall moved away from the plate's side, beyond the thin-wall limit, a boss made
// thinner, and the plate's bottom lowered, which makes the part taller and so the thin-wall
// limit, a quarter of its height, long enough to reach that pocket wall again.
TEST_F(ShellCallsTest, PartnersAfterALocalChangeAreThoseOfTheChangedShapeAskedAfresh)
{
    const int body = brennik::build::RealPart(5);
    AllPartners(body);
    const auto change = [&](const std::string& described, double offset) {
        int face = 0;
        for (int candidate : Faces(body))
            if (Described(candidate) == described)
                face = candidate;
        ASSERT_NE(face, 0) << described;
        Offset(face, offset);
    };
    const auto expectAsFresh = [&](const char* after) {
        const auto found = AllPartners(body);
        const int fresh = brennik::store::CreateBody(brennik::store::ShapeOf(body));
        EXPECT_EQ(found, AllPartners(fresh)) << after;
        return found;
    };
    change("plane +x 101.000 cell 2,0", 0.5);
    EXPECT_EQ(expectAsFresh("a thicker rib")["plane +x 101.500 cell 2,0"],
              "plane -x -99.000 cell 2,0 at 2.500");
    change("plane +x 4.000 cell 0,0", 1.5);
    EXPECT_EQ(expectAsFresh("a pocket wall moved").count("plane +x 5.500 cell 0,0"), 0u);
    change("cylinder 6.000 (50.000, 10.000) cell 1,0", -1.0);
    EXPECT_EQ(expectAsFresh("a thinner boss")["cylinder 5.000 (50.000, 10.000) cell 1,0"],
              "cylinder 2.500 (50.000, 10.000) cell 1,0 at 2.500");
    std::string bottom;
    for (int face : Faces(body))
        if (Described(face).rfind("plane -z -0.000", 0) == 0)
            bottom = Described(face);
    change(bottom, 8.0);
    EXPECT_EQ(expectAsFresh("a taller part")["plane +x 5.500 cell 0,0"],
              "plane -x -0.000 cell 0,1 at 5.500");
}

// The library boxes a face that carries a triangulation by its nodes, widened by its deflection,
// and the widest such gap widens the box of the whole body; the thin-wall limit, a quarter of the
// body's least extent, follows that box. A pocket wall moved 4.1 from the plate's side, beyond
// the limit of a quarter of the part's height of 16, is across a wall from it once one face
// carries a coarse triangulation, which widens the box by 0.4 on every side.
TEST_F(ShellCallsTest, AFaceWithATriangulationWidensTheThinWallLimitAsTheLibrarysBoxDoes)
{
    const int body = brennik::build::RealPart(5);
    int pocketWall = 0;
    for (int face : Faces(body))
        if (Described(face) == "plane +x 4.000 cell 0,0")
            pocketWall = face;
    ASSERT_NE(pocketWall, 0);
    Offset(pocketWall, 0.1);
    EXPECT_EQ(AllPartners(body).count("plane +x 4.100 cell 0,0"), 0u);

    const TopoDS_Shape meshed = BRepBuilderAPI_Copy(brennik::store::ShapeOf(body)).Shape();
    const TopoDS_Face first = TopoDS::Face(TopExp_Explorer(meshed, TopAbs_FACE).Current());
    const gp_Trsf toFace = first.Location().Transformation().Inverted();
    std::vector<gp_Pnt> corners;
    for (TopExp_Explorer v(first, TopAbs_VERTEX); v.More() && corners.size() < 3; v.Next())
        corners.push_back(BRep_Tool::Pnt(TopoDS::Vertex(v.Current())).Transformed(toFace));
    ASSERT_EQ(corners.size(), 3u);
    Handle(Poly_Triangulation) triangulation = new Poly_Triangulation(3, 1, false);
    for (int i = 0; i < 3; ++i)
        triangulation->SetNode(i + 1, corners[i]);
    triangulation->SetTriangle(1, Poly_Triangle(1, 2, 3));
    triangulation->Deflection(0.4);
    BRep_Builder().UpdateFace(first, triangulation);
    const int widened = brennik::store::CreateBody(meshed);
    EXPECT_EQ(AllPartners(widened)["plane +x 4.100 cell 0,0"], "plane -x -0.000 cell 0,1 at 4.100");
}

}  // namespace
