// The faces around some faces of a kernel body, as its record's adjacency gives them, against the
// same question put to the body's shape: the same faces, each met at a vertex alone or along the
// same number of the given faces' edges.
#include "RecordNeighbours.h"
#include "WiredTestBase.h"
#include "engine/FaceChange.h"
#include "engine/FaceRegion.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <algorithm>
#include <tuple>

namespace {

using hxr::engine::NeighbourFace;

class FaceNeighboursTest : public WiredTest {
protected:
    // (tag, met at a vertex alone, shared edges) of each face around, sorted by tag.
    using Answer = std::vector<std::tuple<int, bool, int>>;

    static Answer Tagged(int body, const std::vector<NeighbourFace>& around)
    {
        Answer out;
        for (const NeighbourFace& face : around)
            out.emplace_back(brennik::store::TagOf(body, face.face), face.atVertexAlone,
                             face.sharedEdges);
        std::sort(out.begin(), out.end());
        return out;
    }

    // A plate with six holes, as the kernel holds it: its tag, its record and its shape.
    static void MakePlate(int& body, const brennik::BodyRecord*& record, TopoDS_Shape& shape)
    {
        body = brennik::build::PlateWithManyHoles(6);
        ASSERT_NE(body, 0);
        record = brennik::store::FindBody(body);
        ASSERT_NE(record, nullptr);
        shape = brennik::store::ShapeOf(body);
    }

    // Two blocks touching at one corner: faces of each meet faces of the other at that corner
    // alone.
    static int CornerBlocks()
    {
        return brennik::store::CreateBody(
            BRepAlgoAPI_Fuse(hxr::engine::fixtures::Box(1, 1, 1),
                             hxr::engine::fixtures::Box(1, 1, 1, gp_Pnt(1, 1, 1)))
                .Shape());
    }

    // Both answers for the faces of `body` with the given tags.
    static void ExpectSameAnswers(int body, const std::vector<int>& tags)
    {
        const brennik::BodyRecord* record = brennik::store::FindBody(body);
        ASSERT_NE(record, nullptr);
        std::vector<TopoDS_Face> faces;
        for (int tag : tags)
            faces.push_back(TopoDS::Face(brennik::store::ShapeOf(tag)));
        std::vector<NeighbourFace> fromRecord, fromShape;
        ASSERT_TRUE(hxr::wired::RecordNeighbours(*record).Around(faces, fromRecord));
        ASSERT_TRUE(
            hxr::engine::ShapeNeighbours(brennik::store::ShapeOf(body)).Around(faces, fromShape));
        const Answer expected = Tagged(body, fromShape);
        EXPECT_EQ(Tagged(body, fromRecord), expected);
        // Answered in tag order, each face once.
        std::vector<int> order;
        for (const NeighbourFace& face : fromRecord)
            order.push_back(brennik::store::TagOf(body, face.face));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
    }
};

TEST_F(FaceNeighboursTest, TheRecordAnswersAsTheShapeDoesForEachFaceAndForFacesTogether)
{
    struct Case {
        const char* name;
        int body;
    };
    const Case cases[] = {
        {"L prism", brennik::build::LPrism()},
        {"plate with holes", brennik::build::PlateWithManyHoles(6)},
        {"blocks touching at a corner", CornerBlocks()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.body, 0);
        const std::vector<int> faces = Faces(c.body);
        ASSERT_GE(faces.size(), 3u);
        for (int face : faces)
            ExpectSameAnswers(c.body, {face});
        ExpectSameAnswers(c.body, {faces[0], faces[faces.size() / 2], faces.back()});
        ExpectSameAnswers(c.body, faces);
    }
}

TEST_F(FaceNeighboursTest, TheRecordKnowsItsOwnEdgesAloneAsTheShapeDoes)
{
    int body = 0;
    const brennik::BodyRecord* record = nullptr;
    TopoDS_Shape shape;
    ASSERT_NO_FATAL_FAILURE(MakePlate(body, record, shape));
    const hxr::wired::RecordNeighbours fromRecord(*record);
    const hxr::engine::ShapeNeighbours fromShape(shape);
    // Each edge of the plate, then the edges of a block that shares none with it, and a face and
    // a vertex of the plate, which are no edges.
    TopTools_IndexedMapOfShape asked;
    TopExp::MapShapes(shape, TopAbs_EDGE, asked);
    const int own = asked.Extent();
    TopExp::MapShapes(hxr::engine::fixtures::Box(1, 1, 1), TopAbs_EDGE, asked);
    asked.Add(TopExp_Explorer(shape, TopAbs_FACE).Current());
    asked.Add(TopExp_Explorer(shape, TopAbs_VERTEX).Current());
    for (int i = 1; i <= asked.Extent(); ++i) {
        bool inRecord = false, inShape = false;
        ASSERT_TRUE(fromRecord.KnowsEdge(asked(i), inRecord));
        ASSERT_TRUE(fromShape.KnowsEdge(asked(i), inShape));
        EXPECT_EQ(inRecord, i <= own) << i;
        EXPECT_EQ(inShape, i <= own) << i;
        // Reversed, it is the same edge.
        ASSERT_TRUE(fromRecord.KnowsEdge(asked(i).Reversed(), inRecord));
        EXPECT_EQ(inRecord, i <= own) << i;
    }
}

TEST_F(FaceNeighboursTest, TheBoxesTheRecordKeepsAreTheLibrarysOwnBoxesOfItsFaces)
{
    int body = 0;
    const brennik::BodyRecord* record = nullptr;
    TopoDS_Shape shape;
    ASSERT_NO_FATAL_FAILURE(MakePlate(body, record, shape));
    const hxr::wired::RecordNeighbours neighbours(*record);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    Bnd_Box box;
    // None kept before the search for walls boxes the faces.
    EXPECT_FALSE(neighbours.KeptFaceBox(faces(1), box));
    EXPECT_TRUE(box.IsVoid());
    // The plate's top faces its bottom: weighing the wall between them boxes every face.
    const int top = FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
    ASSERT_NE(top, 0);
    int kind = HXR_SHELL_KIND_none, n = 0;
    int* partners = nullptr;
    double thickness = 0.0;
    ASSERT_EQ(HXR_FACE_find_shell_partners(top, &kind, &n, &partners, &thickness), HXR_ERROR_none);
    BQ_MEMORY_free(partners);
    for (int i = 1; i <= faces.Extent(); ++i) {
        SCOPED_TRACE(i);
        Bnd_Box kept, own;
        BRepBndLib::Add(faces(i), own, false);
        // Asked of the face either way round, its box, corners and gap alike.
        ASSERT_TRUE(neighbours.KeptFaceBox(faces(i).Reversed(), kept));
        double k[6], o[6];
        kept.Get(k[0], k[1], k[2], k[3], k[4], k[5]);
        own.Get(o[0], o[1], o[2], o[3], o[4], o[5]);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(k[c], o[c]) << c;
        EXPECT_EQ(kept.GetGap(), own.GetGap());
    }
    // A face of another body is not the plate's.
    EXPECT_FALSE(neighbours.KeptFaceBox(
        TopExp_Explorer(hxr::engine::fixtures::Box(1, 1, 1), TopAbs_FACE).Current(), box));
}

TEST_F(FaceNeighboursTest, AFaceOfTheCornerBlocksIsMetAtThatCornerAlone)
{
    const int body = CornerBlocks();
    ASSERT_NE(body, 0);
    const int top = FaceAt(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 1));
    const int upperBottom = FaceAt(body, gp_Dir(0, 0, -1), gp_Pnt(1, 1, 1));
    ASSERT_NE(top, 0);
    ASSERT_NE(upperBottom, 0);
    std::vector<NeighbourFace> around;
    ASSERT_TRUE(hxr::wired::RecordNeighbours(*brennik::store::FindBody(body))
                    .Around({TopoDS::Face(brennik::store::ShapeOf(top))}, around));
    const Answer answer = Tagged(body, around);
    const auto other = std::find_if(answer.begin(), answer.end(), [&](const auto& face) {
        return std::get<0>(face) == upperBottom;
    });
    ASSERT_NE(other, answer.end());
    EXPECT_TRUE(std::get<1>(*other));
    EXPECT_EQ(std::get<2>(*other), 0);
    // The top itself and the four sides of its block, each along one of its edges, and the three
    // faces of the upper block at the corner.
    EXPECT_EQ(answer.size(), 8u);
    for (const auto& face : answer) {
        if (std::get<0>(face) == top)
            continue;
        EXPECT_EQ(std::get<2>(face), std::get<1>(face) ? 0 : 1);
    }
}

TEST_F(FaceNeighboursTest, TheRegionTheRecordKeepsServesTheSameFacesAlone)
{
    int body = 0;
    const brennik::BodyRecord* record = nullptr;
    TopoDS_Shape shape;
    ASSERT_NO_FATAL_FAILURE(MakePlate(body, record, shape));
    const std::vector<int> faces = Faces(body);
    ASSERT_GE(faces.size(), 3u);
    const auto changed = [&](std::initializer_list<int> tags) {
        TopTools_MapOfShape map;
        for (int tag : tags)
            map.Add(brennik::store::ShapeOf(tag));
        return map;
    };
    // The faces of a region as tags, in its order, and whether it is whole.
    const auto tagsOf = [&](const hxr::engine::Region& region) {
        std::vector<int> tags;
        for (const auto& face : region.faces)
            tags.push_back(brennik::store::TagOf(body, face.first));
        tags.push_back(region.whole ? 1 : 0);
        return tags;
    };
    const TopTools_MapOfShape one = changed({faces[0]}), other = changed({faces.back()}),
                              both = changed({faces[0], faces.back()});
    const hxr::wired::RecordNeighbours neighbours(*record);
    const auto first = hxr::engine::KeptRegionAround(shape, one, &neighbours);
    // The same faces again, even from another view of the same record: the region kept.
    EXPECT_EQ(hxr::engine::KeptRegionAround(shape, one, &neighbours), first);
    const hxr::wired::RecordNeighbours again(*record);
    EXPECT_EQ(hxr::engine::KeptRegionAround(shape, one, &again), first);
    // Other faces, or more of them, are given their own region, as found afresh.
    for (const TopTools_MapOfShape* asked : {&other, &both, &one}) {
        const auto kept = hxr::engine::KeptRegionAround(shape, *asked, &neighbours);
        EXPECT_EQ(tagsOf(*kept), tagsOf(hxr::engine::RegionAround(shape, *asked, &neighbours)));
    }
    EXPECT_NE(tagsOf(*hxr::engine::KeptRegionAround(shape, other, &neighbours)), tagsOf(*first));
}

TEST_F(FaceNeighboursTest, AChangeFromTheKeptRegionMakesWhatAFreshChangeMakes)
{
    // The plate's face with the most wires (the one every hole meets), moved from the same body
    // by one distance, then another: the second takes what the first mapped around the face.
    int body = 0;
    const brennik::BodyRecord* record = nullptr;
    TopoDS_Shape shape;
    ASSERT_NO_FATAL_FAILURE(MakePlate(body, record, shape));
    TopoDS_Shape plate;
    for (int face : Faces(body)) {
        const TopoDS_Shape candidate = brennik::store::ShapeOf(face);
        if (plate.IsNull() || candidate.NbChildren() > plate.NbChildren())
            plate = candidate;
    }
    ASSERT_GT(plate.NbChildren(), 1);
    const auto offset = [&](double distance) {
        hxr::engine::FaceChange change;
        change.face = plate;
        change.distance = distance;
        return std::vector<hxr::engine::FaceChange>{change};
    };
    const auto points = [](const TopoDS_Shape& result) {
        TopTools_IndexedMapOfShape vertices;
        TopExp::MapShapes(result, TopAbs_VERTEX, vertices);
        std::vector<gp_Pnt> out;
        for (int i = 1; i <= vertices.Extent(); ++i)
            out.push_back(BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))));
        return out;
    };
    const hxr::wired::RecordNeighbours neighbours(*record);
    TopTools_MapOfShape changed;
    changed.Add(plate);
    for (double distance : {0.1, 0.2, -0.15}) {
        const hxr::engine::Result kept =
            hxr::engine::ChangeFaces(shape, offset(distance), &neighbours);
        ASSERT_TRUE(kept.ok) << kept.why;
        EXPECT_NE(hxr::engine::KeptRegionAround(shape, changed, &neighbours)->reach, nullptr);
        const hxr::engine::Result fresh = hxr::engine::ChangeFaces(shape, offset(distance));
        ASSERT_TRUE(fresh.ok) << fresh.why;
        const std::vector<gp_Pnt> a = points(kept.shape), b = points(fresh.shape);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_LT(a[i].Distance(b[i]), 1e-9) << "vertex " << i << " at " << distance;
    }
}

}  // namespace
