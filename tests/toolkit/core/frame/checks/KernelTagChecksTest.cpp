// Checks of kernel tags: each is asked about one entity of every kind the kernel tells apart.
#include "CheckFixture.h"

#include "core/frame/ArgumentChecks.h"

#include <brennik.h>
#include <set>

namespace QEL {
namespace testing {
namespace {

// One kind for each entity handed to every check. KindCount stays last because it sizes
// s_kindNames and bounds the loop over kinds, so a new kind goes before it and gets a name at the
// same position.
enum EntityKind {
    KindBody,
    KindFace,
    KindEdge,
    KindVertex,
    KindFreePoint,
    KindFreeLine,
    KindFreePlane,
    KindFaceSurface,
    KindPartition,
    KindApplicationItem,
    KindDeletedEntity,
    KindZero,
    KindCount
};

// Names in EntityKind order, used only in failure messages.
const char* const s_kindNames[KindCount] = {
    "body",       "face",         "edge",      "vertex",           "free point",     "free line",
    "free plane", "face surface", "partition", "application item", "deleted entity", "zero"};

// A check reduced to one tag, with the kinds for which it must return ResultTypeOk. Every kind
// outside the set must give ResultTypeBadArgument.
struct KernelCheckCase {
    const char* name;
    ResultType (*check)(int);
    std::set<EntityKind> accepted;
};

// The array checks, asked about one-element arrays.
template <ResultType (*ArrayCheck)(const Array<int>&)>
ResultType OneElement(int tag)
{
    // Wraps the tag in a one-element array, so the array checks can share the per-kind table with
    // the checks that take a single tag.
    return ArrayCheck(Tags({tag}));
}

// The topology set holds face, edge and vertex but not the body. The geometry set counts the
// face's own surface alongside the free geometry.
const std::set<EntityKind> s_topology = {KindFace, KindEdge, KindVertex};
const std::set<EntityKind> s_geometry = {KindFreePoint, KindFreeLine, KindFreePlane,
                                         KindFaceSurface};

// Each entry is crossed with every EntityKind, so a new check needs only its accepted set here.
const KernelCheckCase s_kernelChecks[] = {
    // The kernel counts its partitions among its entities.
    {"CheckArgKernelEntityTag",
     CheckArgKernelEntityTag,
     {KindBody, KindFace, KindEdge, KindVertex, KindFreePoint, KindFreeLine, KindFreePlane,
      KindFaceSurface, KindPartition}},
    // The face's surface is a plane: the check knows kinds, not whether a body holds them.
    {"CheckArgReferenceEntityTag",
     CheckArgReferenceEntityTag,
     {KindFace, KindEdge, KindVertex, KindFreePoint, KindFreeLine, KindFreePlane, KindFaceSurface}},
    {"CheckArgBodyTag", CheckArgBodyTag, {KindBody}},
    {"CheckArgPartitionTag", CheckArgPartitionTag, {KindPartition}},
    {"CheckArgTopolArray", OneElement<CheckArgTopolArray>, s_topology},
    {"CheckArgFaceArray", OneElement<CheckArgFaceArray>, {KindFace}},
    {"CheckArgGeomArray", OneElement<CheckArgGeomArray>, s_geometry},
};

// Adds the two kinds the shared fixture lacks: the surface under the first face, and a point that
// no longer exists.
class KernelTagCheckTest : public CheckTest {
protected:
    void SetUp() override
    {
        CheckTest::SetUp();
        m_surface = GetGeometryOfTopology(m_face);
        // The point is built and deleted at once, so its tag names an entity that existed but is
        // gone.
        m_deleted = brennik::build::FreePoint(5, 5, 5);
        DeleteEntity(m_deleted);
    }
    // An application item is the tag of a toolkit reference rather than a kernel entity. KindZero,
    // like any value without a case, falls to the default and gives 0.
    int TagOf(EntityKind kind) const
    {
        switch (kind) {
            case KindBody:
                return m_block;
            case KindFace:
                return m_face;
            case KindEdge:
                return m_edge;
            case KindVertex:
                return m_vertex;
            case KindFreePoint:
                return m_freePoint;
            case KindFreeLine:
                return m_freeLine;
            case KindFreePlane:
                return m_freePlane;
            case KindFaceSurface:
                return m_surface;
            case KindPartition:
                // The partition is asked for on each call rather than stored.
                return GetCurrentPartition();
            case KindApplicationItem:
                return m_bareFace->GetTag();
            case KindDeletedEntity:
                return m_deleted;
            default:
                return 0;
        }
    }

    int m_surface = 0;
    int m_deleted = 0;
};

TEST_F(KernelTagCheckTest, EachCheckAcceptsOnlyEntitiesOfItsKinds)
{
    // The accepted sets for KindFaceSurface assume a plane. Using ASSERT means the table is not
    // run at all if the surface is of another class.
    ASSERT_EQ(GetEntityClass(m_surface), KernelClassPlane);
    for (const KernelCheckCase& c : s_kernelChecks)
        for (int kind = 0; kind < KindCount; ++kind) {
            // For example, CheckArgBodyTag given KindFace: the kind is not in {KindBody}, so
            // ResultTypeBadArgument is expected.
            const ResultType expected =
                c.accepted.count(EntityKind(kind)) ? ResultTypeOk : ResultTypeBadArgument;
            EXPECT_EQ(c.check(TagOf(EntityKind(kind))), expected)
                << c.name << " given a " << s_kindNames[kind];
        }
}

TEST_F(KernelTagCheckTest, ArrayChecksPassTheEmptyArrayAndRefuseOneStrayElement)
{
    // The first face of a second block belongs to another body. The pair passing below shows that
    // CheckArgFaceArray does not require faces of one body.
    const int face2 = FirstOfBody(brennik::build::Block(), BQ_BODY_ask_faces);
    // All three array checks pass the empty array.
    EXPECT_EQ(CheckArgTopolArray(Tags({})), ResultTypeOk);
    EXPECT_EQ(CheckArgFaceArray(Tags({})), ResultTypeOk);
    EXPECT_EQ(CheckArgGeomArray(Tags({})), ResultTypeOk);

    EXPECT_EQ(CheckArgTopolArray(Tags({m_face, m_edge, m_vertex})), ResultTypeOk);
    // The first two elements are topology. The free plane at the end is enough to refuse the whole
    // array.
    EXPECT_EQ(CheckArgTopolArray(Tags({m_face, m_edge, m_freePlane})), ResultTypeBadArgument);
    EXPECT_EQ(CheckArgFaceArray(Tags({m_face, face2})), ResultTypeOk);
    EXPECT_EQ(CheckArgFaceArray(Tags({m_face, face2, m_edge})), ResultTypeBadArgument);
    EXPECT_EQ(CheckArgGeomArray(Tags({m_freePoint, m_freeLine, m_surface})), ResultTypeOk);
    EXPECT_EQ(CheckArgGeomArray(Tags({m_freePoint, m_face})), ResultTypeBadArgument);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
