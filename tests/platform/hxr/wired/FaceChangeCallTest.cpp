// Changing faces of kernel bodies in one call: offset, move, taper and reblend on the
// kernel's fixtures; a change that cannot be made leaves the body as it was.
#include "WiredTestBase.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>

#include <TopTools_IndexedMapOfShape.hxx>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

class FaceChangeCallTest : public WiredTest {
protected:
    static HXR_FACE_change_s Offset(double distance)
    {
        HXR_FACE_change_s change{};
        change.change = HXR_CHANGE_offset;
        change.offset = distance;
        return change;
    }
    static HXR_FACE_change_s Move(int transform)
    {
        HXR_FACE_change_s change{};
        change.change = HXR_CHANGE_transform;
        change.transform = transform;
        return change;
    }
    // Changes the faces, all with the one change record.
    int Change(std::vector<int> faces, const HXR_FACE_change_s& change)
    {
        const std::vector<int> indices(faces.size(), 0);
        HXR_FACE_change_o_s options{};
        options.version = 1;
        return HXR_FACE_change(static_cast<int>(faces.size()), faces.data(), indices.data(), 1,
                               &change, 1e-6, &options, &m_tracking);
    }
    // One step of a record comparison, by its kind (as the comparison's Step lists them): the face
    // moved by (x, y, z), offset by x, its blend made again at radius x; the curved face number x
    // deleted; a 4 x 4 x 4 block added at (x, y, z).
    int Apply(int body, int face, int kind, double x, double y, double z)
    {
        switch (kind) {
            case 0:
                return Change({face}, Move(Translation(x, y, z)));
            case 1:
                return Change({face}, Offset(x));
            case 2: {
                const HXR_FACE_change_reblend_o_s reblend{1, x, HXR_REBLEND_default};
                HXR_FACE_change_s change{};
                change.change = HXR_CHANGE_reblend;
                change.options = &reblend;
                return Change({face}, change);
            }
            case 3: {
                const int removed = CurvedFaces(body)[static_cast<std::size_t>(x)];
                const HXR_FACE_delete_o_s options{1};
                return HXR_FACE_delete(1, &removed, &options, &m_tracking);
            }
            default: {
                const int tool = brennik::build::Block(4.0, 4.0, 4.0);
                const HXR_BODY_paste_o_s options{4, HXR_PASTE_add, false, HXR_PASTE_OPTION_default,
                                                 HXR_PASTE_no_reblend};
                return HXR_BODY_paste(body, tool, Translation(x, y, z), &options, &m_tracking);
            }
        }
    }
};

TEST_F(FaceChangeCallTest, OffsetMovesTheFaceAndKeepsItsTagAndGroups)
{
    const int body = brennik::build::Block();
    const int top = FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 30));
    const int attrib = Tag(top);
    const int group = Group(body, {top});
    ASSERT_EQ(Change({top}, Offset(2.0)), HXR_ERROR_none);

    EXPECT_NEAR(Volume(body), 6000.0 + 200.0 * 2.0, 1e-6);
    EXPECT_EQ(FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 32)), top);
    EXPECT_EQ(Faces(body).size(), 6u);
    const std::vector<Track> tracks = Tracks();
    const Track* modify = FindTrack(tracks, HXR_TRACK_modify, top);
    ASSERT_NE(modify, nullptr);
    EXPECT_EQ(modify->products, std::vector<int>{top});
    EXPECT_EQ(FindTrack(tracks, HXR_TRACK_delete, top), nullptr);
    EXPECT_TRUE(s_callbacks.empty()) << "a modified face keeps its attribute without callbacks";
    std::vector<int> attribs =
        List([](int e, int* n, int** a) { return BQ_ENTITY_ask_attribs(e, 0, n, a); }, top);
    EXPECT_TRUE(Has(attribs, attrib));
    EXPECT_EQ(Members(group), std::vector<int>{top});
}

// A call's records and their lists come in one block: records of several calls held at once
// are each freed whole, in any order, and a record freed twice frees nothing the second time.
TEST_F(FaceChangeCallTest, RecordsOfCallsHeldTogetherAreFreedEachWhole)
{
    const int body = brennik::build::Block();
    const int top = FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 30));
    const int side = FaceAt(body, gp_Dir(1, 0, 0), gp_Pnt(10, 0, 15));
    std::vector<HXR_ENTITY_track_r_s> held;
    for (int face : {top, side, top}) {
        ASSERT_EQ(Change({face}, Offset(1.0)), HXR_ERROR_none);
        held.push_back(m_tracking);
        m_tracking = {0, nullptr};
    }
    auto products = [&](const HXR_ENTITY_track_r_s& tracking, int face) {
        for (int i = 0; i < tracking.n_track_records; ++i) {
            const HXR_ENTITY_track_record_r_s& r = tracking.track_records[i];
            if (r.track == HXR_TRACK_modify && r.n_originals == 1 && r.originals[0] == face)
                return std::vector<int>(r.products, r.products + r.n_products);
        }
        return std::vector<int>();
    };
    EXPECT_EQ(HXR_ENTITY_track_r_f(&held[1]), HXR_ERROR_none);
    EXPECT_EQ(products(held[2], top), std::vector<int>{top});
    EXPECT_EQ(HXR_ENTITY_track_r_f(&held[2]), HXR_ERROR_none);
    EXPECT_EQ(products(held[0], top), std::vector<int>{top});
    for (HXR_ENTITY_track_r_s& tracking : held) {
        EXPECT_EQ(HXR_ENTITY_track_r_f(&tracking), HXR_ERROR_none);
        EXPECT_EQ(tracking.track_records, nullptr);
        EXPECT_EQ(HXR_ENTITY_track_r_f(&tracking), HXR_ERROR_none);
    }
}

// The body's record as text: every entity with its class, identifier, the orientation it is held
// with and whether a whole walk of the body's shape first meets it so, the tag its shape finds,
// its geometry and the entities around it; every geometry with its identifier, class and, for a
// point, its place; every fin.
std::string DescribeRecord(int body)
{
    const brennik::BodyRecord* record = brennik::store::FindBody(body);
    if (record == nullptr)
        return "no body";
    TopTools_IndexedMapOfShape walked;
    TopExp::MapShapes(record->shape, walked);
    std::ostringstream out;
    out.precision(10);
    out << "type " << record->bodyType << " next " << record->nextIdentifier << "\n";
    for (const std::vector<int>* tags : {&record->faces, &record->edges, &record->vertices}) {
        for (int tag : *tags) {
            const brennik::SubEntity& entity = record->subs.at(tag);
            const int* found = record->shapeToTag.Seek(entity.shape);
            const int at = walked.FindIndex(entity.shape);
            out << tag << " class " << entity.cls << " id " << entity.identifier << " held "
                << entity.shape.Orientation() << " as met "
                << (at != 0 && walked(at).IsEqual(entity.shape)) << " finds "
                << (found ? *found : 0) << " geom " << entity.geom << " |";
            for (const brennik::Adjacency* around :
                 {&record->faceEdges, &record->edgeFaces, &record->vertexEdges}) {
                const auto it = around->View().find(tag);
                if (it != around->View().end())
                    for (int other : it->second)
                        out << " " << other;
                out << " |";
            }
            out << "\n";
        }
    }
    for (const auto& geom : record->geoms) {
        out << "geom " << geom.first << " id " << geom.second.identifier << " class "
            << geom.second.data.cls;
        if (geom.second.data.cls == BQ_CLASS_point)
            out << " at " << geom.second.data.point.X() << "," << geom.second.data.point.Y() << ","
                << geom.second.data.point.Z();
        out << "\n";
    }
    out << "fins";
    for (const auto& fin : record->fins)
        out << " " << fin.first << ":" << fin.second.first << "," << fin.second.second;
    return out.str() + "\n";
}

// The faces, edges and vertices the body's partition made, changed and lost since its last mark,
// as a new mark lists them; the classes handed beside the made and changed ones are those each
// is asked for.
std::string ChangesSinceMark(int body)
{
    int partition = 0;
    BQ_ENTITY_ask_partition(body, &partition);
    const BQ_PARTITION_make_pmark_o_t options{1, true, true, true};
    int mark = 0;
    int counts[3] = {0, 0, 0};
    int* lists[3] = {nullptr, nullptr, nullptr};
    int* classes[2] = {nullptr, nullptr};
    EXPECT_EQ(
        BQ_PARTITION_make_pmark_3(partition, &options, &mark, &counts[0], &lists[0], &classes[0],
                                  &counts[1], &lists[1], &classes[1], &counts[2], &lists[2]),
        BQ_ERROR_no_errors);
    std::ostringstream out;
    for (int k = 0; k < 3; ++k) {
        out << (k == 0 ? "made" : k == 1 ? " changed" : " gone");
        for (int i = 0; i < counts[k]; ++i) {
            out << " " << lists[k][i];
            if (k < 2) {
                int cls = 0;
                BQ_ENTITY_ask_class(lists[k][i], &cls);
                EXPECT_EQ(classes[k][i], cls) << lists[k][i];
            }
        }
        BQ_MEMORY_free(lists[k]);
        if (k < 2)
            BQ_MEMORY_free(classes[k]);
    }
    return out.str() + "\n";
}

// Changes that give some of a body's entities new ones in their place (a face moved or offset,
// the faces around it rebuilt with new edges and vertices), and changes that make and delete
// entities (a blend made again at another radius, faces deleted, a boss added), leave, step after
// step, the record a build of the whole new shape makes: the same tags and identifiers, shapes
// held as a walk meets them, geometry kept, made and dropped alike, and the same adjacency and
// fins; and the partition lists the same entities, in the same order, as made, changed and gone
// since its mark.
TEST_F(FaceChangeCallTest, RecordsMadeFromTheReplacedEntitiesAreTheRecordsOfAWholeBuild)
{
    struct Step {
        enum Kind { move, offset, reblend, remove, paste } kind;
        double x, y, z;  // the move; the offset, the radius in x; the curved face removed is x;
                         // the boss's place
    };
    struct Case {
        const char* name;
        int (*make)();
        int (*face)(int body);
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a hole moved, widened and moved back",
         [] { return brennik::build::PlateWithManyHoles(9); },
         [](int body) { return CurvedFaces(body)[4]; },
         {{Step::move, 0.5, 0, 0}, {Step::offset, -0.2, 0, 0}, {Step::move, -0.5, 0, 0}}},
        // Geometry over several of the record's chunks, the hole's in the middle ones.
        {"a hole amid many moved, widened and moved back",
         [] { return brennik::build::PlateWithManyHoles(36); },
         [](int body) { return CurvedFaces(body)[20]; },
         {{Step::move, 0.5, 0, 0}, {Step::offset, -0.2, 0, 0}, {Step::move, -0.5, 0, 0}}},
        {"the plate's top raised twice",
         [] { return brennik::build::PlateWithManyHoles(9); },
         [](int body) { return FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2)); },
         {{Step::move, 0, 0, 0.5}, {Step::move, 0, 0, 0.3}}},
        {"the block's top offset out and in",
         [] { return brennik::build::Block(); },
         [](int body) { return FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 30)); },
         {{Step::offset, 2.0, 0, 0}, {Step::offset, -1.0, 0, 0}}},
        {"the L prism's step moved",
         [] { return brennik::build::LPrism(); },
         [](int body) { return FaceAt(body, gp_Dir(0, 1, 0), gp_Pnt(10, 5, 0)); },
         {{Step::move, 0, 2, 0}, {Step::move, 0, -1, 0}}},
        {"a blend made again at other radii",
         [] { return brennik::build::BlockWithBlend(2.0); },
         [](int body) { return CurvedFaces(body).front(); },
         {{Step::reblend, 3.0, 0, 0}, {Step::reblend, 1.5, 0, 0}}},
        // A real part's boss rim: the torus and the faces around it go and come again, amid
        // kept faces whose edges and vertices the change reports gone and made again.
        {"a boss's rim blend of a real part made again at other radii",
         [] { return brennik::build::RealPart(2); },
         [](int body) {
             for (int face : NonPlanarFaces(body))
                 if (BRepAdaptor_Surface(TopoDS::Face(brennik::store::ShapeOf(face))).GetType() ==
                     GeomAbs_Torus)
                     return face;
             return 0;
         },
         {{Step::reblend, 1.5, 0, 0}, {Step::reblend, 2.5, 0, 0}}},
        {"holes deleted one after another",
         [] { return brennik::build::PlateWithManyHoles(9); },
         [](int body) { return CurvedFaces(body)[4]; },
         {{Step::remove, 4, 0, 0}, {Step::remove, 0, 0, 0}, {Step::remove, 5, 0, 0}}},
        {"a boss added to the block's top and then another",
         [] { return brennik::build::Block(); },
         [](int body) { return FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 30)); },
         {{Step::paste, 3, 8, 30}, {Step::paste, 3, 14, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string described[2];
        for (bool whole : {false, true}) {
            brennik::test::RestartSession();
            brennik::test::BuildRecordsWhole(whole);
            const int body = c.make();
            const int face = c.face(body);
            ASSERT_NE(face, 0);
            ChangesSinceMark(body);
            for (const Step& step : c.steps) {
                ASSERT_EQ(Apply(body, face, step.kind, step.x, step.y, step.z), HXR_ERROR_none);
                HXR_ENTITY_track_r_f(&m_tracking);
                described[whole] += DescribeRecord(body) + ChangesSinceMark(body);
            }
        }
        brennik::test::BuildRecordsWhole(false);
        EXPECT_EQ(described[0], described[1]);
    }
}

// A drag's steps, each made from the body as the drag found it, hand out the track records a whole
// build of each step's record hands out: the same face moved again (whose records a later step
// takes from what the last one found), two faces at once, another face, and steps the engine
// refuses between them.
TEST_F(FaceChangeCallTest, ADragsStepsHandOutTheTrackRecordsOfWholeBuilds)
{
    struct Step {
        bool top, hole;  // the faces moved
        double z;        // how far (along x for the hole alone)
    };
    const Step steps[] = {{true, false, 0.5}, {true, false, 0.3},  {true, false, 0.4},
                          {true, false, -5},  {true, false, 0.2},  {true, true, 0.1},
                          {false, true, 0.5}, {true, false, -0.2}, {true, false, 0.6}};
    std::string described[2];
    int refused = 0;
    for (bool whole : {false, true}) {
        brennik::test::RestartSession();
        brennik::test::BuildRecordsWhole(whole);
        const int body = brennik::build::PlateWithManyHoles(9);
        const int top = FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
        const int hole = CurvedFaces(body)[4];
        ASSERT_NE(top, 0);
        int partition = 0, mark = 0;
        BQ_ENTITY_ask_partition(body, &partition);
        ASSERT_EQ(BQ_PARTITION_make_pmark(partition, &mark), BQ_ERROR_no_errors);
        refused = 0;
        for (const Step& step : steps) {
            ASSERT_EQ(BQ_PMARK_goto_2(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr),
                      BQ_ERROR_no_errors);
            std::vector<int> faces;
            if (step.top)
                faces.push_back(top);
            if (step.hole)
                faces.push_back(hole);
            const int code = Change(
                faces, Move(step.top ? Translation(0, 0, step.z) : Translation(step.z, 0, 0)));
            refused += code != HXR_ERROR_none;
            std::ostringstream out;
            out << "code " << code << "\n";
            for (const Track& track : Tracks()) {
                out << track.track << ":";
                for (int tag : track.originals)
                    out << " " << tag;
                out << " ->";
                for (int tag : track.products)
                    out << " " << tag;
                out << "\n";
            }
            described[whole] += out.str();
        }
    }
    brennik::test::BuildRecordsWhole(false);
    EXPECT_EQ(refused, 1);
    EXPECT_GT(std::count(described[0].begin(), described[0].end(), '\n'), 100);
    EXPECT_EQ(described[0], described[1]);
}

TEST_F(FaceChangeCallTest, ChangesMadeOnTheFixtures)
{
    struct Case {
        const char* name;
        int (*make)();
        gp_Dir normal;
        gp_Pnt point;
        HXR_FACE_change_s (*change)();
        double volume;  // expected afterwards
    };
    const Case cases[] = {
        // The step face of the L prism moved 2 along y: 15 x 10 of section gained per unit.
        {"move the L prism's step", [] { return brennik::build::LPrism(); }, gp_Dir(0, 1, 0),
         gp_Pnt(10, 5, 0), [] { return Move(Translation(0, 2, 0)); }, 1500.0 + 15.0 * 10.0 * 2.0},
        {"offset the block's top inwards", [] { return brennik::build::Block(); }, gp_Dir(0, 0, 1),
         gp_Pnt(0, 0, 30), [] { return Offset(-3.0); }, 6000.0 - 200.0 * 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = c.make();
        const int face = FaceAt(body, c.normal, c.point);
        ASSERT_NE(face, 0);
        const size_t faceCount = Faces(body).size();
        ASSERT_EQ(Change({face}, c.change()), HXR_ERROR_none);
        EXPECT_NEAR(Volume(body), c.volume, 1e-6);
        EXPECT_EQ(Faces(body).size(), faceCount);
        EXPECT_TRUE(Has(Faces(body), face));
        EXPECT_NE(FindTrack(Tracks(), HXR_TRACK_modify, face), nullptr);
    }
}

// The thin-walled box (40 x 30 x 20, walls 1, open at the top): its +x wall's outer face at
// x = 40 changes, and the inner face at x = 39 follows as an offset measured from it.
TEST_F(FaceChangeCallTest, PartnerOffsetIsMeasuredFromItsReferenceFace)
{
    struct Case {
        const char* name;
        bool outerChanged;   // else the reference stays where it is
        bool outerByOffset;  // else by a transform
        double partnerOffset;
        double outerX, innerX, volume;
    };
    // Volumes: the outer block less the pocket, 28 x 19 across and (innerX - 1) long.
    const Case cases[] = {
        {"outer moved +2, wall kept 1", true, false, -1.0, 42, 41, 42 * 600.0 - 40 * 532.0},
        {"outer offset +2, wall kept 1", true, true, -1.0, 42, 41, 42 * 600.0 - 40 * 532.0},
        {"outer moved +2, wall made 4", true, false, -4.0, 42, 38, 42 * 600.0 - 37 * 532.0},
        {"outer stays, wall made 2", false, false, -2.0, 40, 38, 40 * 600.0 - 37 * 532.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = brennik::build::ThinWalledBox(1.0);
        const int outer = FaceAt(body, gp_Dir(1, 0, 0), gp_Pnt(40, 15, 10));
        const int inner = FaceAt(body, gp_Dir(-1, 0, 0), gp_Pnt(39, 15, 10));
        ASSERT_NE(outer, 0);
        ASSERT_NE(inner, 0);
        const HXR_FACE_change_offset_o_s fromOuter{1, outer};
        HXR_FACE_change_s changes[2] = {c.outerByOffset ? Offset(2.0) : Move(Translation(2, 0, 0)),
                                        Offset(c.partnerOffset)};
        changes[1].options = &fromOuter;
        std::vector<int> faces{inner}, indices{1};
        if (c.outerChanged) {
            faces.insert(faces.begin(), outer);
            indices.insert(indices.begin(), 0);
        }
        ASSERT_EQ(HXR_FACE_change(static_cast<int>(faces.size()), faces.data(), indices.data(), 2,
                                  changes, 1e-6, nullptr, &m_tracking),
                  HXR_ERROR_none);
        EXPECT_EQ(FaceAt(body, gp_Dir(1, 0, 0), gp_Pnt(c.outerX, 15, 10)), outer);
        EXPECT_EQ(FaceAt(body, gp_Dir(-1, 0, 0), gp_Pnt(c.innerX, 15, 10)), inner);
        EXPECT_NEAR(Volume(body), c.volume, 1e-6);
        EXPECT_TRUE(RoundTrips(body));
        HXR_ENTITY_track_r_f(&m_tracking);
    }
}

// A tube 20 long, radii 10 and 9: the outer face grows by 2 and the inner face, measured
// from it, keeps the wall at 1.
TEST_F(FaceChangeCallTest, PartnerOffsetOfATubeFollowsItsReferenceRadius)
{
    const TopoDS_Shape bore =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 9.0, 22.0).Shape();
    const TopoDS_Shape tube =
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(10.0, 20.0).Shape(), bore).Shape();
    TopoDS_Shape solid;
    for (TopExp_Explorer it(tube, TopAbs_SOLID); it.More(); it.Next())
        solid = it.Current();
    const int body = brennik::store::CreateBody(solid);
    ASSERT_NE(body, 0);
    int outer = 0, inner = 0;
    for (TopExp_Explorer it(solid, TopAbs_FACE); it.More(); it.Next()) {
        BRepAdaptor_Surface surface(TopoDS::Face(it.Current()));
        if (surface.GetType() != GeomAbs_Cylinder)
            continue;
        (surface.Cylinder().Radius() > 9.5 ? outer : inner) =
            brennik::store::TagOf(body, it.Current());
    }
    ASSERT_NE(outer, 0);
    ASSERT_NE(inner, 0);
    const HXR_FACE_change_offset_o_s fromOuter{1, outer};
    HXR_FACE_change_s changes[2] = {Offset(2.0), Offset(-1.0)};
    changes[1].options = &fromOuter;
    const int faces[2] = {outer, inner}, indices[2] = {0, 1};
    ASSERT_EQ(HXR_FACE_change(2, faces, indices, 2, changes, 1e-6, nullptr, &m_tracking),
              HXR_ERROR_none);
    EXPECT_NEAR(Volume(body), M_PI * (12.0 * 12.0 - 11.0 * 11.0) * 20.0, 1e-6);
    EXPECT_NEAR(
        BRepAdaptor_Surface(TopoDS::Face(brennik::store::ShapeOf(inner))).Cylinder().Radius(), 11.0,
        1e-9);
}

TEST_F(FaceChangeCallTest, ReferenceFaceThatIsNoOtherFaceOfTheBodyIsRefused)
{
    const int body = brennik::build::ThinWalledBox(1.0);
    const int other = brennik::build::Block();
    const int inner = FaceAt(body, gp_Dir(-1, 0, 0), gp_Pnt(39, 15, 10));
    struct Case {
        const char* name;
        HXR_FACE_change_offset_o_s options;
    };
    const Case cases[] = {
        {"a face of another body", {1, Faces(other).front()}},
        {"the face itself", {1, inner}},
        {"an edge", {1, Edges(body).front()}},
        {"another version", {2, FaceAt(body, gp_Dir(1, 0, 0), gp_Pnt(40, 15, 10))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HXR_FACE_change_s change = Offset(-1.0);
        change.options = &c.options;
        const Snapshot before = Snap(body);
        EXPECT_EQ(Change({inner}, change), HXR_ERROR_bad_argument);
        ExpectUnchanged(body, before);
    }
}

// The top of the block moved up 2: its neighbours extend to meet it, whichever step-face
// setting is given, as no step face is needed there.
TEST_F(FaceChangeCallTest, MoveMadeUnderEveryStepFaceSetting)
{
    for (int token : {HXR_STEP_FACE_off, HXR_STEP_FACE_smooth_edges, HXR_STEP_FACE_all_edges,
                      HXR_STEP_FACE_if_not_coincident}) {
        SCOPED_TRACE(token);
        const int body = brennik::build::Block();
        const int top = FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 30));
        const HXR_FACE_change_transform_o_s options{2, {0, 0, 0}, token};
        HXR_FACE_change_s change = Move(Translation(0, 0, 2));
        change.options = &options;
        ASSERT_EQ(Change({top}, change), HXR_ERROR_none);
        EXPECT_NEAR(Volume(body), 6000.0 + 200.0 * 2.0, 1e-6);
        EXPECT_EQ(FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 32)), top);
        EXPECT_EQ(Faces(body).size(), 6u);
        HXR_ENTITY_track_r_f(&m_tracking);
    }
}

// A side under a blend moved off the blend along its normal: the blend no longer meets it,
// and only a step face between them could close the body. None is made: the change is
// refused as one that needs new faces, and the body stays.
TEST_F(FaceChangeCallTest, MoveThatNeedsAStepFaceIsRefused)
{
    for (int token : {HXR_STEP_FACE_off, HXR_STEP_FACE_smooth_edges, HXR_STEP_FACE_all_edges,
                      HXR_STEP_FACE_if_not_coincident}) {
        SCOPED_TRACE(token);
        const int body = brennik::build::BlockWithBlend(2.0);
        const int side = FaceAt(body, gp_Dir(1, 0, 0), gp_Pnt(10, 5, 15));
        ASSERT_NE(side, 0);
        const HXR_FACE_change_transform_o_s options{2, {0, 0, 0}, token};
        HXR_FACE_change_s change = Move(Translation(2, 0, 0));
        change.options = &options;
        const Snapshot before = Snap(body);
        EXPECT_EQ(Change({side}, change), HXR_ERROR_topology_change_needed);
        ExpectUnchanged(body, before);
        EXPECT_EQ(m_tracking.n_track_records, 0);
    }
}

TEST_F(FaceChangeCallTest, TaperTiltsTheSideAboutItsHinge)
{
    const int body = brennik::build::Block(10, 10, 10);
    const int side = FaceAt(body, gp_Dir(1, 0, 0), gp_Pnt(10, 0, 0));
    HXR_FACE_change_s change{};
    change.change = HXR_CHANGE_taper;
    change.direction[2] = 1.0;
    change.angle = 5.0 * M_PI / 180.0;
    ASSERT_EQ(Change({side}, change), HXR_ERROR_none);
    EXPECT_NEAR(std::abs(Volume(body) - 1000.0), 500.0 * std::tan(change.angle), 1e-6);
    EXPECT_EQ(Faces(body).size(), 6u);
    EXPECT_TRUE(Has(Faces(body), side));
}

TEST_F(FaceChangeCallTest, ReblendChangesTheRadiusAndZeroKeepsIt)
{
    for (double radius : {3.0, 0.0}) {
        SCOPED_TRACE(radius);
        const int body = brennik::build::BlockWithBlend(2.0);
        const int blend = CurvedFaces(body).front();
        const HXR_FACE_change_reblend_o_s options{1, radius, HXR_REBLEND_default};
        HXR_FACE_change_s change{};
        change.change = HXR_CHANGE_reblend;
        change.options = &options;
        ASSERT_EQ(Change({blend}, change), HXR_ERROR_none);
        const double r = radius == 0.0 ? 2.0 : radius;
        // A quarter round of radius r cut from the corner: r^2 (1 - pi/4) per unit of length.
        EXPECT_NEAR(Volume(body), 6000.0 - r * r * (1.0 - M_PI / 4.0) * 30.0, 1e-6);
        const std::vector<int> blends = CurvedFaces(body);
        ASSERT_EQ(blends.size(), 1u);
        EXPECT_EQ(blends[0], blend) << "the blend keeps its tag";
        HXR_ENTITY_track_r_f(&m_tracking);
    }
}

// The three edge blends around a blended corner are made again with the corner patch, whether
// the patch is named with them or not: the corner comes back as one patch of the new radius,
// and every blend and the patch keep their tags.
TEST_F(FaceChangeCallTest, ReblendAtABlendedCornerMakesTheCornerAgain)
{
    for (bool withPatch : {true, false}) {
        SCOPED_TRACE(withPatch ? "patch named" : "patch not named");
        const int body = brennik::build::BlockWithBlendedCorner(2.0);
        const std::vector<int> curved = NonPlanarFaces(body);
        std::vector<int> blends, patches;
        for (int face : curved) {
            int surface = 0, cls = 0;
            BQ_FACE_ask_surf(face, &surface);
            BQ_ENTITY_ask_class(surface, &cls);
            (cls == BQ_CLASS_cyl ? blends : patches).push_back(face);
        }
        ASSERT_EQ(blends.size(), 3u);
        ASSERT_EQ(patches.size(), 1u);
        std::vector<int> named = blends;
        if (withPatch)
            named.push_back(patches[0]);
        const HXR_FACE_change_reblend_o_s options{1, 3.0, HXR_REBLEND_default};
        HXR_FACE_change_s change{};
        change.change = HXR_CHANGE_reblend;
        change.options = &options;
        ASSERT_EQ(Change(named, change), HXR_ERROR_none);

        const double r = 3.0;
        EXPECT_NEAR(Volume(body),
                    6000 - r * r * (1 - M_PI / 4) * (60 - 3 * r) - r * r * r * (1 - M_PI / 6),
                    1e-6);
        std::vector<int> after = NonPlanarFaces(body);
        std::vector<int> before = curved;
        std::sort(after.begin(), after.end());
        std::sort(before.begin(), before.end());
        EXPECT_EQ(after, before);
        const std::vector<Track> tracks = Tracks();
        for (int face : curved)
            EXPECT_NE(FindTrack(tracks, HXR_TRACK_modify, face), nullptr) << face;
    }
}

// Re-blending only some of the blends around a blended corner, or reordering two of them,
// leaves the corner patch between blends that are kept and blends made again: the add-on
// refuses it and the body stays as it was, whole and valid.
TEST_F(FaceChangeCallTest, SomeBlendsAroundABlendedCornerAreRefusedAndLeaveTheBody)
{
    struct Case {
        const char* name;
        size_t blends;  // how many of the three edge blends are named
        double radius;  // for a re-blend; negative reorders the first two named
    };
    const Case cases[] = {
        {"one re-blended larger", 1, 3.0},
        {"two re-blended smaller", 2, 1.0},
        {"two re-blended at their radius", 2, 0.0},
        {"two reordered", 2, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = brennik::build::BlockWithBlendedCorner(2.0);
        std::vector<int> blends;
        for (int face : NonPlanarFaces(body)) {
            int surface = 0, cls = 0;
            BQ_FACE_ask_surf(face, &surface);
            BQ_ENTITY_ask_class(surface, &cls);
            if (cls == BQ_CLASS_cyl)
                blends.push_back(face);
        }
        ASSERT_EQ(blends.size(), 3u);
        blends.resize(c.blends);
        const Snapshot before = Snap(body);
        int code = HXR_ERROR_none;
        if (c.radius < 0.0) {
            const HXR_FACE_reorder_blends_o_s options{1, 1e-6};
            code = HXR_FACE_reorder_blends(1, &blends[0], 1, &blends[1], &options, &m_tracking);
        } else {
            const HXR_FACE_change_reblend_o_s options{1, c.radius, HXR_REBLEND_default};
            HXR_FACE_change_s change{};
            change.change = HXR_CHANGE_reblend;
            change.options = &options;
            code = Change(blends, change);
        }
        EXPECT_EQ(code, HXR_ERROR_not_a_blend);
        ExpectUnchanged(body, before);
        EXPECT_EQ(m_tracking.n_track_records, 0);
        EXPECT_TRUE(RoundTrips(body));
    }
}

// A move on a plate of nine holes re-makes only the faces the moved face meets: the body passes
// the kernel's check, keeps every face with its tag and identifier, and tracks no face the move
// did not reach. A hole moved into its neighbour, across the plate's edge or off the plate is
// refused, and so is a side moved in past holes.
TEST_F(FaceChangeCallTest, MoveOnAPlateOfHolesTouchesOnlyTheFacesItMeets)
{
    struct Case {
        const char* name;
        int (*face)(int body);
        double dx, dz;
        size_t modified;  // faces tracked as modified
    };
    const Case cases[] = {
        // The hole and the top and bottom its loops lie in.
        {"one hole sideways", [](int body) { return CurvedFaces(body)[4]; }, 0.5, 0.0, 3},
        // The top and every face that meets it: nine holes and four sides.
        {"the top upwards", [](int body) { return FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2)); },
         0.0, 0.5, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = brennik::build::PlateWithManyHoles(9);
        const int face = c.face(body);
        ASSERT_NE(face, 0);
        const std::vector<int> faces = Faces(body);
        std::vector<int> identifiers(faces.size());
        for (size_t i = 0; i < faces.size(); ++i)
            BQ_ENTITY_ask_identifier(faces[i], &identifiers[i]);
        const double volume = Volume(body);

        ASSERT_EQ(Change({face}, Move(Translation(c.dx, 0, c.dz))), HXR_ERROR_none);
        EXPECT_TRUE(RoundTrips(body)) << "the body passes the kernel's check";
        EXPECT_NEAR(Volume(body), volume * (2.0 + c.dz) / 2.0, 1e-6 * volume);
        EXPECT_EQ(Faces(body), faces);
        for (size_t i = 0; i < faces.size(); ++i) {
            int identifier = 0;
            BQ_ENTITY_ask_identifier(faces[i], &identifier);
            EXPECT_EQ(identifier, identifiers[i]);
        }
        std::vector<int> modified;
        for (const Track& track : Tracks()) {
            EXPECT_EQ(track.track, HXR_TRACK_modify);
            for (int original : track.originals)
                if (Has(faces, original) && !Has(modified, original))
                    modified.push_back(original);
        }
        EXPECT_TRUE(Has(modified, face));
        EXPECT_EQ(modified.size(), c.modified);
        HXR_ENTITY_track_r_f(&m_tracking);
    }
    // Into the next hole or across the plate's edge, and wholly off the plate.
    const int body = brennik::build::PlateWithManyHoles(9);
    for (double dx : {3.5, 20.0}) {
        for (int hole : CurvedFaces(body)) {
            const Snapshot before = Snap(body);
            EXPECT_NE(Change({hole}, Move(Translation(dx, 0, 0))), HXR_ERROR_none) << dx;
            ExpectUnchanged(body, before);
            EXPECT_EQ(m_tracking.n_track_records, 0);
        }
    }
    // A side moved in past two columns of holes: the top and bottom would keep holes outside them.
    const int side = FaceAt(body, gp_Dir(1, 0, 0), gp_Pnt(15, 0, 0));
    ASSERT_NE(side, 0);
    const Snapshot before = Snap(body);
    EXPECT_NE(Change({side}, Move(Translation(-11.0, 0, 0))), HXR_ERROR_none);
    ExpectUnchanged(body, before);
}

// Two blocks meeting at one corner: the lower block's top is tilted about a line through that
// corner, which stays where it is. The upper block's faces meet the tilted face at that vertex
// alone, as the body's adjacency tells: they take the rebuilt vertex with them, so that the
// blocks still meet in one vertex.
TEST_F(FaceChangeCallTest, TiltAtAPointWhereTwoSolidsTouchKeepsThemMeetingInOneVertex)
{
    const int body = brennik::store::CreateBody(
        BRepAlgoAPI_Fuse(hxr::engine::fixtures::Box(1, 1, 1),
                         hxr::engine::fixtures::Box(1, 1, 1, gp_Pnt(1, 1, 1)))
            .Shape());
    ASSERT_NE(body, 0);
    const int top = FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 1));
    ASSERT_NE(top, 0);
    gp_Trsf tilt;
    tilt.SetRotation(gp_Ax1(gp_Pnt(1, 1, 1), gp_Dir(1, 0, 0)), 5.0 * M_PI / 180.0);
    BQ_TRANSF_sf_t sf{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            sf.matrix[r][c] = tilt.Value(r + 1, c + 1);
    sf.matrix[3][3] = 1.0;
    int transform = 0;
    ASSERT_EQ(BQ_TRANSF_create(&sf, &transform), 0);

    ASSERT_EQ(Change({top}, Move(transform)), HXR_ERROR_none);
    TopTools_IndexedDataMapOfShapeListOfShape around;
    TopExp::MapShapesAndUniqueAncestors(brennik::store::ShapeOf(body), TopAbs_VERTEX, TopAbs_FACE,
                                        around);
    EXPECT_EQ(around.Extent(), 15);
    int meeting = 0;
    for (int i = 1; i <= around.Extent(); ++i) {
        if (BRep_Tool::Pnt(TopoDS::Vertex(around.FindKey(i))).Distance(gp_Pnt(1, 1, 1)) > 1e-9)
            continue;
        ++meeting;
        EXPECT_EQ(around(i).Extent(), 6);
    }
    EXPECT_EQ(meeting, 1);
}

// The solid with its faces held otherwise and the same material: `mirror` reflects it (every face
// turns over in its shell and every surface's parametric normal turns with it); `reverseShell`
// puts each face in its shell the other way round and the shell reversed in the solid.
TopoDS_Shape HeldOtherwise(const TopoDS_Shape& solid, bool mirror, bool reverseShell)
{
    TopoDS_Shape shape = solid;
    if (mirror) {
        gp_Trsf reflection;
        reflection.SetMirror(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)));
        shape = BRepBuilderAPI_Transform(shape, reflection, true).Shape();
    }
    if (!reverseShell)
        return shape;
    BRep_Builder builder;
    TopoDS_Solid made;
    builder.MakeSolid(made);
    for (TopExp_Explorer s(shape, TopAbs_SHELL); s.More(); s.Next()) {
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        for (TopoDS_Iterator f(s.Current(), false); f.More(); f.Next())
            builder.Add(shell, f.Value().Reversed());
        shell.Closed(true);
        builder.Add(made, shell.Reversed());
    }
    return made;
}

// An offset moves each face along its outward normal, out of the material, by the distance asked:
// the volume grows by about the face's area times the distance, whichever way the face lies in
// its shell, its surface's normal points and its shell lies in the solid.
TEST_F(FaceChangeCallTest, OffsetGoesOutOfTheMaterialHoweverTheFaceIsHeld)
{
    const gp_Ax2 axes(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1));
    const std::pair<const char*, TopoDS_Shape> solids[] = {
        {"box", BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 10, 20, 30).Shape()},
        {"cylinder", BRepPrimAPI_MakeCylinder(axes, 5, 10).Shape()},
        {"cone", BRepPrimAPI_MakeCone(axes, 6, 3, 10).Shape()},
        {"sphere", BRepPrimAPI_MakeSphere(axes, 5, 0.0, M_PI / 3).Shape()},
        {"torus", BRepPrimAPI_MakeTorus(axes, 10, 3, M_PI / 2).Shape()},
    };
    constexpr double kDistance = 0.05;
    int applied = 0;
    for (const auto& [name, solid] : solids) {
        for (bool mirror : {false, true}) {
            for (bool reverseShell : {false, true}) {
                brennik::test::RestartSession();
                const TopoDS_Shape shape = HeldOtherwise(solid, mirror, reverseShell);
                ASSERT_TRUE(BRepCheck_Analyzer(shape).IsValid());
                const int body = brennik::store::CreateBody(shape);
                ASSERT_NE(body, 0);
                const double volume = Volume(body);
                int partition = 0, mark = 0;
                BQ_ENTITY_ask_partition(body, &partition);
                BQ_PARTITION_make_pmark(partition, &mark);
                for (int face : Faces(body)) {
                    for (double distance : {kDistance, -kDistance}) {
                        SCOPED_TRACE(std::string(name) + (mirror ? " mirrored" : "") +
                                     (reverseShell ? " in a reversed shell" : "") + " face " +
                                     std::to_string(face) + " by " + std::to_string(distance));
                        const double swept = Area(face) * distance;
                        if (Change({face}, Offset(distance)) != HXR_ERROR_none)
                            continue;
                        ++applied;
                        HXR_ENTITY_track_r_f(&m_tracking);
                        EXPECT_NEAR(Volume(body) - volume, swept, 0.1 * std::abs(swept));
                        BQ_PMARK_goto_2(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
                    }
                }
            }
        }
    }
    // Every face of the box and the cylinder, both ways, and more besides.
    EXPECT_GE(applied, 4 * (12 + 6));
}

TEST_F(FaceChangeCallTest, ChangesThatCannotBeMadeLeaveTheBody)
{
    const int prism = brennik::build::LPrism();
    const int step = FaceAt(prism, gp_Dir(0, 1, 0), gp_Pnt(10, 5, 0));
    const int block = brennik::build::Block();
    const int top = FaceAt(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 30));
    struct Case {
        const char* name;
        int body;
        int face;
        HXR_FACE_change_s change;
        int error;
    };
    const Case cases[] = {
        {"a move past the prism's top", prism, step, Move(Translation(0, 11, 0)),
         HXR_ERROR_topology_change_needed},
        {"an offset through the bottom", block, top, Offset(-31.0), 0},
        {"no transform", block, top, Move(0), HXR_ERROR_bad_argument},
        {"a transform tag that names a face", block, top, Move(top), HXR_ERROR_bad_argument},
        {"an unknown change", block, top, HXR_FACE_change_s{}, HXR_ERROR_bad_argument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot before = Snap(c.body);
        const int code = Change({c.face}, c.change);
        if (c.error != 0) {
            EXPECT_EQ(code, c.error);
        }
        EXPECT_NE(code, HXR_ERROR_none);
        ExpectUnchanged(c.body, before);
        EXPECT_EQ(m_tracking.n_track_records, 0);
    }
    // A change index outside the change records.
    const int index = 1;
    const HXR_FACE_change_s offset = Offset(1.0);
    const Snapshot before = Snap(block);
    EXPECT_EQ(HXR_FACE_change(1, &top, &index, 1, &offset, 1e-6, nullptr, &m_tracking),
              HXR_ERROR_bad_argument);
    ExpectUnchanged(block, before);
}

// What the add-on keeps for a drag's later steps belongs to the session: stopping it lets all of
// that go, and the same steps in the next session come out as they did in the first.
TEST_F(FaceChangeCallTest, NothingKeptForLaterStepsOutlivesTheSession)
{
    std::vector<double> volumes[2];
    for (std::vector<double>& session : volumes) {
        const int body = brennik::build::BlockWithBlend(2.0);
        const int blend = CurvedFaces(body).front();
        const int top = FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 30));
        ASSERT_NE(top, 0);
        for (double radius : {2.5, 3.0, 2.5}) {
            const HXR_FACE_change_reblend_o_s reblend{1, radius, HXR_REBLEND_default};
            HXR_FACE_change_s change{};
            change.change = HXR_CHANGE_reblend;
            change.options = &reblend;
            ASSERT_EQ(Change({blend}, change), HXR_ERROR_none);
            HXR_ENTITY_track_r_f(&m_tracking);
            session.push_back(Volume(body));
        }
        for (double distance : {1.0, -2.0}) {
            ASSERT_EQ(Change({top}, Offset(distance)), HXR_ERROR_none);
            HXR_ENTITY_track_r_f(&m_tracking);
            session.push_back(Volume(body));
        }
        ASSERT_GT(brennik::test::SessionStoresHolding(), 0u);
        ASSERT_EQ(BQ_SESSION_stop(), 0);
        EXPECT_EQ(brennik::test::SessionStoresHolding(), 0u);
        brennik::test::RestartSession();
    }
    ASSERT_EQ(volumes[0].size(), volumes[1].size());
    for (std::size_t i = 0; i < volumes[0].size(); ++i)
        EXPECT_NEAR(volumes[0][i], volumes[1][i], 1e-9) << "step " << i;
}

}  // namespace
