// The add-on's face offset held against the geometry library's offset of the one face: on
// blended fixtures every face, on each sample part its first faces of each analytic kind. Where
// the library makes a valid solid the add-on follows it; any other offset is refused with an
// add-on error and its reason, and nothing escapes as a fault.
#include "WiredTestBase.h"
#include "tests/platform/hxr/LibraryReference.h"
#include "tests/platform/hxr/wired/DependentBlends.h"
#include "tests/platform/hxr/wired/FaceOffsetCorpus.h"

#include <algorithm>

#include <unistd.h>

namespace {

using hxr::testing::CorpusOptions;
using hxr::testing::CorpusPart;
using hxr::testing::OffsetCase;

std::string ReportFile()
{
    return ::testing::TempDir() + "face-offset-corpus-" + std::to_string(getpid()) + ".xml";
}

// What every case must show, whatever the part: a refusal is an add-on error with a reason and
// no caught exception; an applied change of a valid part is valid and moves the face out of the
// material for an offset outwards, into it for one inwards; with `agree`, where the library
// succeeded too, the two volumes agree. (Over the sample parts a few applied offsets still end
// with another volume than the library's; the corpus benchmark counts them.)
void ExpectSound(const CorpusPart& part, bool agree)
{
    for (const OffsetCase& c : part.cases) {
        SCOPED_TRACE(hxr::testing::Describe(part, c));
        if (c.Applied()) {
            if (part.valid) {
                EXPECT_TRUE(c.valid);
            }
            EXPECT_GT((c.volume - part.volume) * c.distance, 0.0);
            if (agree && c.libraryValid) {
                EXPECT_TRUE(c.VolumesAgree(part.volume));
            }
            continue;
        }
        EXPECT_GE(c.code, HXR_ERROR_bad_argument);
        EXPECT_LE(c.code, HXR_ERROR_not_a_blend);
        EXPECT_FALSE(c.reason.empty());
        EXPECT_FALSE(c.fault);
    }
}

// How many offsets the library made valid, and how many of those the add-on applied.
std::pair<int, int> Shares(const CorpusPart& part)
{
    int library = 0, both = 0;
    for (const OffsetCase& c : part.cases) {
        library += c.libraryValid;
        both += c.libraryValid && c.Applied();
    }
    return {library, both};
}

class FaceOffsetCorpusTest : public WiredTest {
protected:
    // A face change of `faces`, what stopped it written to `report`.
    int ReportedChange(std::vector<int>& faces, std::vector<int>& indices,
                       HXR_FACE_change_s* changes, int count, const std::string& report)
    {
        HXR_DEBUG_report_start(report.c_str(), nullptr);
        const int code =
            HXR_FACE_change(static_cast<int>(faces.size()), faces.data(), indices.data(), count,
                            changes, 1e-6, nullptr, &m_tracking);
        HXR_ENTITY_track_r_f(&m_tracking);
        HXR_DEBUG_report_stop(nullptr);
        return code;
    }
};

// A face that meets its neighbours smoothly (a blend's supports, the blends of a chain, a
// blended corner) cannot be offset alone: its neighbours no longer meet its offset. They go with
// it by the same distance, as the library's offset of the one face carries them.
TEST_F(FaceOffsetCorpusTest, OffsetCarriesTheFacesThatMeetItSmoothly)
{
    const std::pair<const char*, int (*)()> fixtures[] = {
        {"block with a blend", [] { return brennik::build::BlockWithBlend(); }},
        {"block with a blended corner", [] { return brennik::build::BlockWithBlendedCorner(); }},
        {"turned part", [] { return brennik::build::TurnedPart(); }},
    };
    for (const auto& [name, make] : fixtures) {
        SCOPED_TRACE(name);
        brennik::test::RestartSession();
        const CorpusPart part =
            hxr::testing::RunOffsetCorpus(make(), CorpusOptions{}, ReportFile());
        ASSERT_FALSE(part.cases.empty());
        ExpectSound(part, true);
        const auto [library, both] = Shares(part);
        EXPECT_GT(library, 0);
        EXPECT_EQ(both, library);
    }
}

// The library's offset of one face carries every face that meets it smoothly, and every face
// those meet smoothly in turn, as the corpus benchmark reports beside each refusal: on a block
// each face moves alone; beside a blend the blend and the face beyond it move with it (one
// offset for faces that meet smoothly), and the others stay on their surfaces.
TEST_F(FaceOffsetCorpusTest, TheLibraryOffsetTellsTheFacesItMoves)
{
    const int block = brennik::build::Block();
    for (int face : Faces(block)) {
        const hxr::reference::LibraryOutcome outcome = hxr::reference::OffsetFace(block, face, 0.5);
        ASSERT_TRUE(outcome.valid);
        EXPECT_EQ(outcome.movedFaces, 1) << "face " << face;
    }
    const int blended = brennik::build::BlockWithBlend(2.0);
    int beside = 0;
    for (int face : Faces(blended)) {
        if (BRepAdaptor_Surface(TopoDS::Face(brennik::store::ShapeOf(face))).GetType() !=
            GeomAbs_Plane)
            continue;
        const hxr::reference::LibraryOutcome outcome =
            hxr::reference::OffsetFace(blended, face, 0.5);
        ASSERT_TRUE(outcome.valid) << "face " << face;
        const bool besideBlend = !hxr::testing::DependentBlends(face).empty();
        beside += besideBlend;
        EXPECT_EQ(outcome.movedFaces, besideBlend ? 3 : 1) << "face " << face;
    }
    EXPECT_EQ(beside, 2);
}

// Offsets the library makes on parts designed elsewhere, each once refused for a cause of its own,
// on the smallest sample part that shows it; the first face of each analytic kind, both ways, is
// offset and applied.
struct MendedCase {
    const char* cause;
    brennik::testing::SamplePart part;
    int refused = 0;  // of its offsets, those still refused for a cause of their own
};

void PrintTo(const MendedCase& c, std::ostream* os) { *os << c.cause; }

class MendedOffsets : public FaceOffsetCorpusTest,
                      public ::testing::WithParamInterface<MendedCase> {};

TEST_P(MendedOffsets, ApplyAndAreSound)
{
    CorpusOptions options;
    options.maxFacesPerType = 1;
    options.library = false;
    const CorpusPart part = hxr::testing::RunOffsetCorpus(GetParam().part, options, ReportFile());
    ASSERT_NE(part.body, 0);
    ASSERT_FALSE(part.cases.empty());
    ExpectSound(part, false);
    int refused = 0;
    for (const OffsetCase& c : part.cases) {
        refused += !c.Applied();
        if (GetParam().refused == 0) {
            EXPECT_TRUE(c.Applied()) << hxr::testing::Describe(part, c);
        }
    }
    EXPECT_EQ(refused, GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, MendedOffsets,
    ::testing::Values(
        // A cylinder and a sphere carried along, the sphere's pole on the edge between them: the
        // sphere's normal there is told from its second derivatives.
        MendedCase{"PoleOnASmoothEdge", {"MODERN_Chair_1.brep", 3, 18}},
        // A plane running on smoothly into a cylinder at a vertex of the moved face: the vertex is
        // placed where an edge crosses a face squarely, not at a glance.
        MendedCase{"VertexBesideATangentJoin", {"MODERN_Exhaust_1.brep", 2, 14}},
        // Faces carried along meeting in whole circles: the circle is made from points a third of
        // the way round, its parameter curves' stray measured into the edge's tolerance and the
        // vertex's.
        MendedCase{"WholeCircleCarriedAlong", {"MODERN_Cooker_1_opened.brep", 1, 7}},
        // A cylinder and a torus about one axis, met again in a circle the intersector gives as a
        // spline: the circle is taken.
        MendedCase{"CircleBetweenSurfacesOfOneAxis", {"Axis_of_bearing.brep", 0, 11}},
        // A torus's seam starting a rounding below its period: it keeps the period it had.
        MendedCase{"SeamStartInItsPeriod", {"Axis_of_bearing.brep", 1, 12}},
        // A spline edge between a plane and a torus that stay, reached by a vertex past its end:
        // the two faces are met again over their extended surfaces.
        MendedCase{"SplineEdgeMetPastItsEnd", {"Motor-c.brep", 1, 29}},
        // A spline edge that went all the way round, met again in a spline the intersector gives
        // closed: the spline is made periodic. (Two of the offsets inwards part the plane and the
        // sphere beside the edge: the faces no longer meet.)
        MendedCase{"ClosedSplineEdgeClosesAgain", {"Pump_TopCover.brep", 0, 8}, 2}),
    [](const ::testing::TestParamInfo<MendedCase>& info) { return info.param.cause; });

// Planes of parts designed elsewhere moved along their normals as a drag asks the add-on: a
// translation, with the blends the kernel finds rolling on the plane named for making again.
// Where those blends cannot be taken off and made again, each for a cause of its own, they are
// carried with the plane as the library's offset of the one face carries them: moved with it,
// the walls they run along sliding and staying, or else offset with it. Every plane with such
// blends is moved by +1% of the part's smallest side; where the library's offset of it is valid
// the move applies (but for `refused` of them), moves the plane by the distance, grows the body
// and leaves it valid; elsewhere it may be refused with a reason.
struct CarriedCase {
    const char* cause;
    brennik::testing::SamplePart part;
    int refused = 0;  // moves the library follows that are still refused for a cause of their own
    std::vector<int> faces = {};  // only these planes, by tag, when given
};

void PrintTo(const CarriedCase& c, std::ostream* os) { *os << c.cause; }

class CarriedBlends : public FaceOffsetCorpusTest,
                      public ::testing::WithParamInterface<CarriedCase> {};

using hxr::testing::DependentBlends;

TEST_P(CarriedBlends, MoveWhereTheLibraryOffsetFollows)
{
    const int body = brennik::testing::LoadSamplePart(GetParam().part);
    ASSERT_NE(body, 0);
    const TopoDS_Shape solid = brennik::store::ShapeOf(body);
    const double step = 1e-2 * hxr::engine::SmallestExtent(solid);
    const double before = Volume(body);
    int partition = 0, mark = 0;
    BQ_ENTITY_ask_partition(body, &partition);
    BQ_PARTITION_make_pmark(partition, &mark);
    const std::string report = ReportFile();
    int moved = 0, refused = 0;
    for (int face : Faces(body)) {
        const TopoDS_Face shape = TopoDS::Face(brennik::store::ShapeOf(face));
        BRepAdaptor_Surface surface(shape);
        const std::vector<int>& only = GetParam().faces;
        if (surface.GetType() != GeomAbs_Plane ||
            (!only.empty() && std::find(only.begin(), only.end(), face) == only.end()))
            continue;
        const std::vector<int> blends = DependentBlends(face);
        if (blends.empty())
            continue;
        SCOPED_TRACE("face " + std::to_string(face));
        const gp_Pln plane = surface.Plane();
        gp_Dir outward = plane.Axis().Direction();
        if (shape.Orientation() == TopAbs_REVERSED)
            outward.Reverse();
        double libraryVolume = 0.0;
        const bool library = hxr::testing::LibraryOffset(solid, shape, step, libraryVolume);
        std::vector<int> faces = {face};
        std::vector<int> indices = {0};
        for (int blend : blends) {
            faces.push_back(blend);
            indices.push_back(1);
        }
        const auto move = [&](double distance) {
            HXR_FACE_change_s changes[2] = {};
            changes[0].change = HXR_CHANGE_transform;
            changes[0].transform =
                Translation(distance * outward.X(), distance * outward.Y(), distance * outward.Z());
            const HXR_FACE_change_reblend_o_s keep{1, 0.0, HXR_REBLEND_default};
            changes[1].change = HXR_CHANGE_reblend;
            changes[1].options = &keep;
            return ReportedChange(faces, indices, changes, 2, report);
        };
        // The move of one step, then, as a drag's later step does from the same start, of two:
        // the second goes straight to carrying the blends and moves the face by its own length.
        for (const double distance : {step, 2.0 * step}) {
            SCOPED_TRACE("by " + std::to_string(distance));
            const int code = move(distance);
            if (code != HXR_ERROR_none) {
                EXPECT_FALSE(hxr::testing::ReportedReason(report).empty());
                refused += library && distance == step;
                break;
            }
            moved += distance == step;
            EXPECT_TRUE(BRepCheck_Analyzer(brennik::store::ShapeOf(body)).IsValid());
            EXPECT_GT(Volume(body), before);
            // The face keeps its tag and lies on its plane moved out by the distance.
            const gp_Pln now =
                BRepAdaptor_Surface(TopoDS::Face(brennik::store::ShapeOf(face))).Plane();
            const gp_Pln asked = plane.Translated(gp_Vec(outward) * distance);
            EXPECT_NEAR(asked.Distance(now.Location()), 0.0, 1e-9);
            EXPECT_TRUE(now.Axis().IsParallel(asked.Axis(), 1e-12));
            BQ_PMARK_goto_2(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        }
    }
    std::remove(report.c_str());
    EXPECT_GT(moved, 0);
    EXPECT_EQ(refused, GetParam().refused);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CarriedBlends,
    ::testing::Values(
        // Taken off, the blends leave the faces they ran between apart: carried with the plane,
        // the walls they run along slide and stay.
        CarriedCase{"FacesApartOnceBlendsAreOff", {"Axis_of_bearing.brep", 17, 14}},
        // Taking the blends off joins two faces of one plane that the blends made again would not
        // part: offset with the plane instead, as the library's offset carries them.
        CarriedCase{"FacesJoinedOnceBlendsAreOff",
                    {"MODERN_Refrigerator_1_opened.brep", 2, 34},
                    0,
                    {3, 10, 12}}),
    [](const ::testing::TestParamInfo<CarriedCase>& info) { return info.param.cause; });

// Planes of parts designed elsewhere moved as a drag moves them where the part's walls are kept:
// a translation along the plane's normal, the other side of its wall offset from it by the wall's
// thickness, and the blends the kernel finds rolling on either side named for making again. Each
// plane with a wall is moved 1 and 1.5 hundredths of the part's smallest side from the start, as
// a drag's first two steps are; each move applies, leaves the body valid, puts the plane on its
// plane moved out by the distance and keeps the wall's other side at the wall's thickness from it.
struct WallCase {
    const char* cause;
    brennik::testing::SamplePart part;
};

void PrintTo(const WallCase& c, std::ostream* os) { *os << c.cause; }

class WallMoves : public FaceOffsetCorpusTest, public ::testing::WithParamInterface<WallCase> {};

// The face's plane with its outward normal.
gp_Pln OutwardPlane(int face)
{
    const TopoDS_Face shape = TopoDS::Face(brennik::store::ShapeOf(face));
    gp_Pln plane = BRepAdaptor_Surface(shape).Plane();
    if (shape.Orientation() == TopAbs_REVERSED)
        plane.SetAxis(plane.Axis().Reversed());
    return plane;
}

TEST_P(WallMoves, ApplyAndKeepTheWall)
{
    const int body = brennik::testing::LoadSamplePart(GetParam().part);
    ASSERT_NE(body, 0);
    const double step = 1e-2 * hxr::engine::SmallestExtent(brennik::store::ShapeOf(body));
    int partition = 0, mark = 0;
    BQ_ENTITY_ask_partition(body, &partition);
    BQ_PARTITION_make_pmark(partition, &mark);
    const std::string report = ReportFile();
    int walls = 0;
    for (int face : Faces(body)) {
        if (BRepAdaptor_Surface(TopoDS::Face(brennik::store::ShapeOf(face))).GetType() !=
            GeomAbs_Plane)
            continue;
        int kind = HXR_SHELL_KIND_none, n = 0;
        int* found = nullptr;
        double thickness = 0.0;
        HXR_FACE_find_shell_partners(face, &kind, &n, &found, &thickness);
        const std::vector<int> partners(found, found + n);
        BQ_MEMORY_free(found);
        if (kind == HXR_SHELL_KIND_none || partners.empty())
            continue;
        SCOPED_TRACE("face " + std::to_string(face));
        ++walls;
        const gp_Pln plane = OutwardPlane(face);
        std::vector<gp_Pln> sides;
        std::vector<int> faces = {face}, indices = {0};
        for (int partner : partners) {
            sides.push_back(OutwardPlane(partner));
            faces.push_back(partner);
            indices.push_back(1);
        }
        const std::vector<int> wall = faces;
        for (int side : wall) {
            for (int blend : DependentBlends(side)) {
                if (std::find(faces.begin(), faces.end(), blend) == faces.end()) {
                    faces.push_back(blend);
                    indices.push_back(2);
                }
            }
        }
        for (const double distance : {step, 1.5 * step}) {
            SCOPED_TRACE("by " + std::to_string(distance));
            const gp_Vec along = gp_Vec(plane.Axis().Direction()) * distance;
            HXR_FACE_change_s changes[3] = {};
            changes[0].change = HXR_CHANGE_transform;
            changes[0].transform = Translation(along.X(), along.Y(), along.Z());
            const HXR_FACE_change_offset_o_s fromFace{1, face};
            changes[1].change = HXR_CHANGE_offset;
            changes[1].offset = -thickness;
            changes[1].options = &fromFace;
            const HXR_FACE_change_reblend_o_s keep{1, 0.0, HXR_REBLEND_default};
            changes[2].change = HXR_CHANGE_reblend;
            changes[2].options = &keep;
            const int code = ReportedChange(faces, indices, changes, 3, report);
            ASSERT_EQ(code, HXR_ERROR_none) << hxr::testing::ReportedReason(report);
            EXPECT_TRUE(BRepCheck_Analyzer(brennik::store::ShapeOf(body)).IsValid());
            const gp_Pln asked = plane.Translated(along);
            EXPECT_NEAR(asked.Distance(OutwardPlane(face).Location()), 0.0, 1e-9);
            for (size_t i = 0; i < partners.size(); ++i) {
                const gp_Pln now = OutwardPlane(partners[i]);
                EXPECT_TRUE(now.Axis().IsParallel(sides[i].Axis(), 1e-12));
                EXPECT_NEAR(now.Distance(asked.Location()), thickness, 1e-9);
            }
            BQ_PMARK_goto_2(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        }
    }
    std::remove(report.c_str());
    EXPECT_GT(walls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, WallMoves,
    ::testing::Values(
        // Blends on the wall's other side run on smoothly into faces that stay: the other side is
        // moved with the plane, and carries them as the plane carries its own.
        WallCase{"OtherSideCarriesItsBlends", {"MODERN_Exhaust_1.brep", 0, 14}},
        // A face beside the wall bounded by two arcs of one circle end to end: they touch where
        // they meet and cross nowhere.
        WallCase{"ArcsOfOneCircleEndToEnd", {"Motor-c.brep", 16, 17}}),
    [](const ::testing::TestParamInfo<WallCase>& info) { return info.param.cause; });

class SamplePartOffsets : public FaceOffsetCorpusTest,
                          public ::testing::WithParamInterface<brennik::testing::SamplePart> {};

// The first two faces of each analytic kind, both ways: every kind of neighbour the part has is
// met. The library's own offsets of a large part take most of a minute under the sanitizers, so
// they are left to the corpus benchmark, which holds every face of every part against them.
TEST_P(SamplePartOffsets, FollowTheLibraryOrRefuseWithAReason)
{
    CorpusOptions options;
    options.maxFacesPerType = 2;
    options.library = false;
    const CorpusPart part = hxr::testing::RunOffsetCorpus(GetParam(), options, ReportFile());
    ASSERT_NE(part.body, 0);
    ExpectSound(part, false);
}

INSTANTIATE_TEST_SUITE_P(Corpus, SamplePartOffsets,
                         ::testing::ValuesIn(brennik::testing::SampleParts()),
                         brennik::testing::SamplePartParamName());

}  // namespace
