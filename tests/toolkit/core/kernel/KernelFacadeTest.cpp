// The kernel facade on exact fixture bodies: neutral answers for bad tags, class codes,
// adjacency, standard forms, partitions and marks.
#include "core/kernel/EntityDescription.h"
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"

#include <brennik.h>
#include <brennik_build.h>
#include <brennik_test.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace QEL {
namespace {

// Each test restarts the session and builds one block. The block's faces are cached in ascending
// tag order, so m_faces.front() is a fixed face but not a chosen side. Tests that need a
// particular side look it up with FaceWithNormal.
class KernelFacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        brennik::test::RestartSession();
        m_block = brennik::build::Block();
        std::set<int> faces;
        GetBodyFaces(m_block, faces);
        m_faces.assign(faces.begin(), faces.end());
    }
    void TearDown() override { brennik::test::Reset(); }

    // The block face whose plane has the given outward normal.
    int FaceWithNormal(double x, double y, double z)
    {
        // The midpoint normal of each cached face is compared with the wanted direction. The
        // result is 0 when no face matches, and callers assert against that.
        for (int face : m_faces) {
            Position point;
            Dir normal;
            EvaluateFaceMidpoint(face, &point, &normal);
            if (normal.IsEqual(Dir(x, y, z)))
                return face;
        }
        return 0;
    }

    int m_block = 0;
    std::vector<int> m_faces;
};

// The tags checked are 0, a copy that was live and is now deleted, and a negative value. Each must
// give the null class, false, or 0, never an error. Deleting the dead copy a second time fails,
// while deleting an empty list counts as success.
TEST_F(KernelFacadeTest, DeadAndNullTagsGiveTheNullClass)
{
    int copy = CopyEntity(m_block);
    ASSERT_NE(copy, 0);
    ASSERT_TRUE(DeleteEntity(copy));
    for (int tag : {0, copy, -5}) {
        EXPECT_EQ(GetEntityClass(tag), KernelClassNull);
        EXPECT_FALSE(IsFace(tag));
        EXPECT_FALSE(IsEntity(tag));
        EXPECT_EQ(GetEntityIdentifier(tag), 0);
        EXPECT_EQ(GetOwningBody(tag), 0);
        EXPECT_EQ(GetGeometryClass(tag), KernelClassNull);
    }
    EXPECT_FALSE(DeleteEntity(copy));
    EXPECT_TRUE(DeleteEntities({}));
}

// Once the session is stopped, a tag that was valid before answers as dead: false, null class, no
// current partition. The session is restarted before returning, so TearDown runs against a started
// session as in the other tests.
TEST_F(KernelFacadeTest, QueriesThatTheKernelCannotAnswerSayNo)
{
    int item = 0;
    ASSERT_EQ(BQ_APPITEM_create(nullptr, &item), BQ_ERROR_no_errors);
    EXPECT_TRUE(IsApplicationItem(item));
    EXPECT_FALSE(IsApplicationItem(m_block));
    BQ_SESSION_stop();
    EXPECT_FALSE(IsApplicationItem(item));
    EXPECT_FALSE(IsEntity(m_block));
    EXPECT_EQ(GetEntityClass(m_block), KernelClassNull);
    EXPECT_EQ(GetCurrentPartition(), 0);
    brennik::test::RestartSession();
}

// A block face is bounded by 4 edges and 4 vertices. Topology and its geometry report the block as
// owner, while the body itself has no owning body (0). The plane surface counts as point, line or
// plane, but the face topology does not.
TEST_F(KernelFacadeTest, ClassesAndOwningBodiesOfTopologyAndGeometry)
{
    ASSERT_EQ(m_faces.size(), 6u);
    const int face = m_faces.front();
    std::vector<int> edges;
    GetFaceEdges(face, &edges);
    std::vector<int> vertices;
    GetFaceVertices(face, &vertices);
    ASSERT_EQ(edges.size(), 4u);
    ASSERT_EQ(vertices.size(), 4u);

    EXPECT_EQ(GetEntityClass(m_block), KernelClassBody);
    EXPECT_TRUE(IsFace(face));
    EXPECT_TRUE(IsEdge(edges[0]));
    EXPECT_TRUE(IsVertex(vertices[0]));
    EXPECT_TRUE(IsFaceEdgeOrVertex(edges[0]));
    EXPECT_EQ(GetOwningBody(face), m_block);
    EXPECT_EQ(GetOwningBody(edges[0]), m_block);
    EXPECT_EQ(GetOwningBody(vertices[0]), m_block);
    EXPECT_EQ(GetOwningBody(m_block), 0);
    EXPECT_EQ(GetOwningBody(GetGeometryOfTopology(face)), m_block);
    EXPECT_EQ(GetGeometryClassOfTopology(face), KernelClassPlane);
    EXPECT_EQ(GetGeometryClass(edges[0]), KernelClassLine);
    EXPECT_EQ(GetGeometryClassOfTopology(vertices[0]), KernelClassPoint);
    EXPECT_EQ(
        GetStandardGeometry(face, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        KernelClassPlane);
    EXPECT_TRUE(IsPointLineOrPlane(GetGeometryOfTopology(face)));
    EXPECT_FALSE(IsPointLineOrPlane(face));
}

// Each lookup uses the class code of the entity sought. Line and plane geometry are found by their
// own identifiers, just as a face is found by its identifier.
TEST_F(KernelFacadeTest, LinesAndPlanesAreFoundByIdentifierAsCurvesAndSurfaces)
{
    std::vector<int> edges;
    GetFaceEdges(m_faces.front(), &edges);
    const int line = GetGeometryOfTopology(edges.front());
    const int plane = GetGeometryOfTopology(m_faces.front());
    EXPECT_EQ(FindEntityByIdentifier(m_block, KernelClassLine, GetEntityIdentifier(line)), line);
    EXPECT_EQ(FindEntityByIdentifier(m_block, KernelClassPlane, GetEntityIdentifier(plane)), plane);
    EXPECT_EQ(FindEntityByIdentifier(m_block, KernelClassFace, GetEntityIdentifier(m_faces[1])),
              m_faces[1]);
}

// Both the vector and the set forms count the top's 4 side neighbours. Neither includes the top
// itself or the bottom face opposite it.
TEST_F(KernelFacadeTest, NeighboursOfABlockFaceAreTheFourSides)
{
    const int top = FaceWithNormal(0, 0, 1);
    ASSERT_NE(top, 0);
    std::vector<int> neighbours;
    EXPECT_EQ(GetNeighbourFaces(top, neighbours), 4);
    std::set<int> set;
    EXPECT_EQ(GetNeighbourFaceSet(top, set), 4);
    EXPECT_EQ(set.count(top), 0u);
    EXPECT_EQ(set.count(FaceWithNormal(0, 0, -1)), 0u);

    const int side = FaceWithNormal(1, 0, 0);
    EXPECT_TRUE(AreFacesAdjacent(top, side));
    EXPECT_FALSE(AreFacesAdjacent(top, FaceWithNormal(0, 0, -1)));
    const int edge = FindCommonEdge(top, side);
    EXPECT_TRUE(IsEdge(edge));
    std::vector<int> faces;
    EXPECT_EQ(GetEdgeFaces(edge, &faces), 2);
    const int front = FaceWithNormal(0, -1, 0);
    // The edge shared by top and +x and the edge shared by top and front meet at one corner. Three
    // faces meet at that corner: top, +x and front.
    const int vertex = FindCommonVertex(edge, FindCommonEdge(top, front));
    EXPECT_TRUE(IsVertex(vertex));
    faces.clear();
    GetFacesOfEdgeOrVertex(vertex, &faces);
    // std::binary_search below needs a sorted range.
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(faces.size(), 3u);
    EXPECT_TRUE(std::binary_search(faces.begin(), faces.end(), front));
}

TEST_F(KernelFacadeTest, StandardFormOfAPlaneFacePlacedByATransform)
{
    const int top = FaceWithNormal(0, 0, 1);
    int geometry = 0;
    Position location;
    Position axis;
    Xform placement;
    // A translation of 100 along x moves the reported location in x only. The axis keeps its
    // direction (0,0,1).
    placement.SetToTranslation(Vec(100.0, 0.0, 0.0));
    EXPECT_EQ(GetStandardGeometry(top, &geometry, &placement, &location, &axis, nullptr, nullptr,
                                  nullptr),
              KernelClassPlane);
    EXPECT_EQ(geometry, GetGeometryOfTopology(top));
    // The block's top lies at z 30, and a translation along x leaves that height unchanged.
    EXPECT_NEAR(location.z, 30.0, 1e-12);
    EXPECT_GE(location.x, 100.0);
    EXPECT_TRUE(axis == Position(0.0, 0.0, 1.0));
    EXPECT_TRUE(GetGeometryAxisDirection(geometry).IsEqual(Dir(0, 0, 1)));
    EXPECT_TRUE(GetPlaneNormal(geometry).IsEqual(Dir(0, 0, 1)));
    // A body has no standard geometry, so the class returned is 0.
    EXPECT_EQ(
        GetStandardGeometry(m_block, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        0);
}

// The blend built with radius 2.0 is found as the cylindrical face, and its standard form reads
// the radius back.
TEST_F(KernelFacadeTest, RadiusScaleIsRefusedWhenTheRadiusWouldVanish)
{
    const int blended = brennik::build::BlockWithBlend(2.0);
    std::set<int> faces;
    GetBodyFaces(blended, faces);
    int cylinder = 0;
    for (int face : faces)
        if (GetGeometryClassOfTopology(face) == KernelClassCylinder)
            cylinder = face;
    ASSERT_NE(cylinder, 0);
    double radius = 0.0;
    EXPECT_EQ(GetStandardGeometry(cylinder, nullptr, nullptr, nullptr, nullptr, &radius, nullptr,
                                  nullptr),
              KernelClassCylinder);
    EXPECT_NEAR(radius, 2.0, 1e-12);
    EXPECT_NE(CreateRadiusScaleTransform(cylinder, 1.0), 0);
    EXPECT_EQ(CreateRadiusScaleTransform(cylinder, -2.0), 0);
    // A value 1e-9 above -2.0 is refused too, so the refusal is not limited to the exact value
    // that cancels the 2.0 radius.
    EXPECT_EQ(CreateRadiusScaleTransform(cylinder, -2.0 + 1e-9), 0);
}

// An edge is not a face, so identification answers false. The call log, cleared just before, must
// show that the kernel's blend query was never called. Logging is switched off again afterwards.
TEST_F(KernelFacadeTest, BlendIdentificationOfAnEdgeAsksNoKernelCall)
{
    std::vector<int> edges;
    GetFaceEdges(m_faces.front(), &edges);
    brennik::test::EnableCallLog(true);
    brennik::test::ClearCallLog();
    EXPECT_FALSE(IdentifyBlendFace(edges.front(), 1e-6, false, nullptr));
    const auto& log = brennik::test::CallLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "BQ_FACE_identify_blends"), 0);
    brennik::test::EnableCallLog(false);
}

// Only a .b_b extension, in either case, gives binary. Any other extension, no extension and a
// null name all give text.
TEST_F(KernelFacadeTest, TransmitFormatFollowsTheExtension)
{
    EXPECT_EQ(GetTransmitFormat("parts.B_B"), BQ_PART_format_binary);
    EXPECT_EQ(GetTransmitFormat("parts.b_b"), BQ_PART_format_binary);
    EXPECT_EQ(GetTransmitFormat("parts.b_t"), BQ_PART_format_text);
    EXPECT_EQ(GetTransmitFormat("parts"), BQ_PART_format_text);
    EXPECT_EQ(GetTransmitFormat(nullptr), BQ_PART_format_text);
}

// CurrentPartitionScope makes the other partition current only inside its braces and restores the
// initial one on leaving them. CreatePointInPart also leaves the current partition as it found it.
// The point is then listed as the block part's only geometry, and RemovePartGeometries leaves that
// list empty.
TEST_F(KernelFacadeTest, PartitionHelpersRestoreTheCurrentPartition)
{
    const int initial = GetCurrentPartition();
    const int other = CreateEmptyPartition();
    ASSERT_NE(other, 0);
    EXPECT_TRUE(IsPartition(other));
    {
        const CurrentPartitionScope scope(other);
        EXPECT_EQ(GetCurrentPartition(), other);
    }
    EXPECT_EQ(GetCurrentPartition(), initial);
    const int point = CreatePointInPart(Position(1.0, 2.0, 3.0), m_block);
    EXPECT_EQ(GetEntityClass(point), KernelClassPoint);
    EXPECT_EQ(GetCurrentPartition(), initial);
    std::vector<int> geometries;
    EXPECT_TRUE(GetPartGeometries(m_block, geometries));
    EXPECT_EQ(geometries, std::vector<int>{point});
    EXPECT_TRUE(RemovePartGeometries(m_block));
    EXPECT_TRUE(GetPartGeometries(m_block, geometries));
    EXPECT_TRUE(geometries.empty());
    EXPECT_TRUE(DeletePartition(other));
    EXPECT_FALSE(IsPartition(other));
}

// The first mark records the state before the copy. The second mark collects what changed since
// then. Created entries are appended after the existing -1, and createdClasses grows in step, one
// class per created entry. modifiedClasses keeps only its -3 because no modified list was asked
// for. Nothing was deleted.
TEST_F(KernelFacadeTest, PartitionMarksListChangesAndGoBack)
{
    const int partition = GetEntityPartition(m_block);
    const int before = MakePartitionMarkWithChanges(partition, nullptr, nullptr, nullptr);
    ASSERT_NE(before, 0);
    const int copy = CopyEntity(m_block);
    std::vector<int> created{-1};
    std::vector<int> createdClasses{-2};
    std::vector<int> modifiedClasses{-3};
    std::vector<int> deleted;
    // Appended to what the lists held; no classes of a list not asked for.
    const int after = MakePartitionMarkWithChanges(partition, &created, nullptr, &deleted,
                                                   &createdClasses, &modifiedClasses);
    EXPECT_EQ(GetPrecedingPartitionMark(after), before);
    ASSERT_EQ(created.size(), 1u + 26u);
    ASSERT_EQ(createdClasses.size(), created.size());
    EXPECT_EQ(modifiedClasses, std::vector<int>{-3});
    // The loop starts at 1 to skip the -1 and -2 placeholders that were in the lists before the
    // call.
    for (std::size_t i = 1; i < created.size(); ++i)
        EXPECT_EQ(createdClasses[i], ClassOfNamedEntity(created[i])) << created[i];
    EXPECT_TRUE(deleted.empty());

    // Going back to the earlier mark removes the copy, and going forward to the later mark
    // restores it. Once the later mark is deleted, going to it fails.
    EXPECT_EQ(GoToPartitionMark(before), BQ_ERROR_no_errors);
    EXPECT_FALSE(IsEntity(copy));
    EXPECT_EQ(GoToPartitionMark(after), BQ_ERROR_no_errors);
    EXPECT_TRUE(IsEntity(copy));
    DeletePartitionMark(after);
    EXPECT_NE(GoToPartitionMark(after), BQ_ERROR_no_errors);
}

// Items made together are those single calls make in turn, also when the kernel refuses the
// next call: that refusal goes to the first item, as it would have gone to the first single call.
TEST_F(KernelFacadeTest, ItemsMadeTogetherAreThoseMadeOneByOne)
{
    // objects holds a null at index 1, so a null object is also made into an item. Each run
    // restarts the session so tags from the two paths can be compared. When armed, the abort hits
    // the next kernel call. A fifth item made afterwards shows that both paths leave the session
    // giving the same next tag.
    int values[4] = {};
    void* objects[] = {&values[0], nullptr, &values[2], &values[3]};
    const auto make = [&](bool together, bool refuseNext) {
        brennik::test::RestartSession();
        if (refuseNext)
            brennik::test::AbortInNextCall();
        std::vector<int> tags(4, -1);
        if (together) {
            CreateApplicationItems(4, objects, tags.data());
        } else {
            for (int i = 0; i < 4; ++i)
                tags[i] = CreateApplicationItem(objects[i]);
        }
        for (int i = 0; i < 4; ++i)
            if (tags[i] != 0) {
                EXPECT_EQ(GetApplicationItemObject(tags[i]), objects[i]) << i;
            }
        tags.push_back(CreateApplicationItem(nullptr));
        return tags;
    };
    for (const bool refuseNext : {false, true}) {
        SCOPED_TRACE(refuseNext);
        const std::vector<int> single = make(false, refuseNext);
        EXPECT_EQ(make(true, refuseNext), single);
        // With the refusal armed, exactly one tag is 0, and it is the first. Without it, no tag is
        // 0.
        EXPECT_EQ(single[0] == 0, refuseNext);
        EXPECT_EQ(std::count(single.begin(), single.end(), 0), refuseNext ? 1 : 0);
    }
}

TEST_F(KernelFacadeTest, FeatureAttributeCarriesOneIntegerPerEntity)
{
    // The definition tag is cached: a second call returns the same tag.
    const int definition = GetFeatureAttDefTag();
    ASSERT_NE(definition, 0);
    EXPECT_EQ(GetFeatureAttDefTag(), definition);
    const int face = m_faces.front();
    EXPECT_EQ(GetFeatureAttributeTag(face), 0);
    int attribute = 0;
    ASSERT_EQ(BQ_ATTRIB_create_empty(face, definition, &attribute), BQ_ERROR_no_errors);
    const int value = 77;
    ASSERT_EQ(BQ_ATTRIB_set_ints(attribute, 0, 1, &value), BQ_ERROR_no_errors);
    // The value read back is the integer stored in the attribute, 77. A face with no such
    // attribute reads 0.
    EXPECT_EQ(GetFeatureAttributeTag(face), 77);
    EXPECT_EQ(GetAttributeOwner(attribute), face);
    EXPECT_EQ(GetAttributeDefinition(attribute), definition);
    std::vector<int> attributes;
    EXPECT_EQ(GetPartAttributes(m_block, definition, &attributes), 1);
    EXPECT_EQ(DeleteFeatureAttributes(m_block), BQ_ERROR_no_errors);
    EXPECT_EQ(GetFeatureAttributeTag(face), 0);

    // A new session has no such definition: the cached tag is made again.
    brennik::test::RestartSession();
    EXPECT_NE(GetFeatureAttDefTag(), 0);
}

// A definition with one pointer field, QELObject, is set on a face with two pointers.
// GetNamedPointers appends them after the existing nullptr and returns how many it added. A field
// name the definition lacks gives 0.
TEST_F(KernelFacadeTest, NamedPointersAreReadBack)
{
    const int owners[] = {KernelClassFace};
    const int fields[] = {BQ_FIELD_type_pointer};
    const char* const names[] = {"QELObject"};
    const BQ_ATTDEF_sf_t form = {
        "TEST/POINTERS", BQ_ATTDEF_class_normal, 1, owners, 1, fields, names};
    int definition = 0;
    ASSERT_EQ(BQ_ATTDEF_create_2(&form, &definition), BQ_ERROR_no_errors);
    int attribute = 0;
    ASSERT_EQ(BQ_ATTRIB_create_empty(m_faces.front(), definition, &attribute), BQ_ERROR_no_errors);
    int first = 0;
    int second = 0;
    void* const values[] = {&first, &second};
    ASSERT_EQ(BQ_ATTRIB_set_named_pointers(attribute, "QELObject", 2, values), BQ_ERROR_no_errors);

    std::vector<void*> pointers{nullptr};
    EXPECT_EQ(GetNamedPointers(attribute, "QELObject", &pointers), 2);
    EXPECT_EQ(pointers, (std::vector<void*>{nullptr, &first, &second}));
    EXPECT_EQ(GetNamedPointers(attribute, "NoSuchField", &pointers), 0);
    std::vector<int> attributes;
    GetEntityAttributes(m_faces.front(), definition, &attributes);
    EXPECT_EQ(attributes, std::vector<int>{attribute});
}

// The group is made from the first two block faces. It lists as the only group owning face 0, and
// its owning body is the block. After EmptyGroup it has no members.
TEST_F(KernelFacadeTest, GroupsAreListedAndEmptied)
{
    int group = 0;
    ASSERT_EQ(BQ_GROUP_create_from_entities(m_block, KernelClassFace, 2, m_faces.data(), &group),
              BQ_ERROR_no_errors);
    std::vector<int> owning;
    GetOwningGroups(m_faces[0], &owning);
    EXPECT_EQ(owning, std::vector<int>{group});
    EXPECT_EQ(GetOwningBody(group), m_block);
    EmptyGroup(group);
    std::vector<int> members;
    GetGroupEntities(group, &members);
    EXPECT_TRUE(members.empty());
}

// A face is described as F(tag)[identifier] followed by its surface as plane(tag). A free line
// starts with C( and contains line(. Tag 0 gives "Null", and an unknown tag gives a text reporting
// the failed EntityIs test.
TEST_F(KernelFacadeTest, EntityDescriptionNamesTopologyAndGeometry)
{
    EXPECT_EQ(FormatEntityDescription(0), "Null");
    const int face = m_faces.front();
    const int surface = GetGeometryOfTopology(face);
    EXPECT_EQ(FormatEntityDescription(face), "F(" + std::to_string(face) + ")[" +
                                                 std::to_string(GetEntityIdentifier(face)) +
                                                 "]plane(" + std::to_string(surface) + ")");
    const int freeLine = brennik::build::FreeLine(0, 0, 0, 1, 0, 0);
    EXPECT_EQ(FormatEntityDescription(freeLine).substr(0, 2), "C(");
    EXPECT_NE(FormatEntityDescription(freeLine).find("line("), std::string::npos);
    EXPECT_NE(FormatEntityDescription(999999).find("entity failed EntityIs test"),
              std::string::npos);
}

TEST_F(KernelFacadeTest, PlanarFaceNormalIsTheMidpointNormalTurnedOutward)
{
    // The block's faces lie on planes of either sense, so a normal read without the face's
    // sense would point into the block on some of them.
    std::vector<Dir> outward;
    for (int face : m_faces) {
        Position point;
        Dir atMiddle(0.0, 0.0, 0.0, true);
        Dir planar(0.0, 0.0, 0.0, true);
        EvaluateFaceMidpoint(face, &point, &atMiddle);
        EvaluatePlanarFaceNormal(face, &planar);
        EXPECT_TRUE(planar.IsEqual(atMiddle)) << "face " << face;
        outward.push_back(planar);
    }
    // Each axis direction is matched by exactly one face, so the six outward normals cover all six
    // sides of the block.
    for (const Dir& axis :
         {Dir(1, 0, 0), Dir(-1, 0, 0), Dir(0, 1, 0), Dir(0, -1, 0), Dir(0, 0, 1), Dir(0, 0, -1)})
        EXPECT_EQ(std::count_if(outward.begin(), outward.end(),
                                [&](const Dir& normal) { return normal.IsEqual(axis); }),
                  1);
    // Tag 0 leaves the output direction as it was.
    Dir untouched(0.0, 0.0, 0.0, true);
    EvaluatePlanarFaceNormal(0, &untouched);
    EXPECT_TRUE(untouched.IsEqual(Dir(0.0, 0.0, 0.0, true)));
}

TEST_F(KernelFacadeTest, FaceSenseAgreesForAFaceWithItself)
{
    // Comparing a face with itself gives the sense GetOrientedGeometry reports for it. The calls
    // must also leave Memory::GetCurrentMemory at 0.
    const int top = FaceWithNormal(0, 0, 1);
    bool sense = false;
    GetOrientedGeometry(top, &sense);
    EXPECT_EQ(CompareFaceSense(top, top), sense);
    EXPECT_EQ(Memory::GetCurrentMemory(), 0u);
}

}  // namespace
}  // namespace QEL
