// Relations found hold right after the find, by the toolkit's own check: over parts designed
// elsewhere (every combination the options can offer, searched over the whole part at two levels
// through the exported calls, one part per case), and per way a found relation failed its check,
// on the one small part that shows them all.
#include "tests/platform/brennik/fixtures/SampleParts.h"
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/debug/QelDebugApi.h"
#include "api/finding/QelRelationFindingApi.h"
#include "api/finding/QelRelationFindingOptionsApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/enums/EnumNames.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "model/references/Reference.h"
#include "model/relations/Relation.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace QEL {
namespace testing {
namespace {

using brennik::testing::SamplePart;

// Every combination the options can hold, searched in the first `levels` passes.
void OfferEverything(int interaction, int levels)
{
    for (int relation = 0; relation < FindRelationTypeMax; ++relation)
        for (int from = 0; from < FindGeometryTypeMax; ++from)
            for (int to = 0; to < FindGeometryTypeMax; ++to) {
                ResultType result = ResultTypeOk;
                OptionSetFindRelationsData(interaction, static_cast<FindRelationType>(relation),
                                           static_cast<FindGeometryType>(from),
                                           static_cast<FindGeometryType>(to), levels, &result);
            }
}

// The relation as a failure message names it: its type and, per reference, the entity and the
// class of its geometry.
std::string Describe(Relation* relation)
{
    std::ostringstream text;
    text << RelationTypeToString(relation->GetType());
    for (Reference* reference : relation->GetReferences())
        text << " " << reference->GetEntityTag() << ":"
             << GetStandardGeometry(reference->GetEntityTag(), nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr);
    return text.str();
}

// The classes of the geometries of a relation's references, the smaller first.
std::pair<int, int> ClassesOf(Relation* relation)
{
    int classes[2] = {0, 0};
    for (int i = 0; i < 2 && i < relation->GetNumReferences(); ++i)
        classes[i] = GetStandardGeometry(relation->GetReference(i)->GetEntityTag(), nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return {std::min(classes[0], classes[1]), std::max(classes[0], classes[1])};
}

class FoundRelationsHoldTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        ResultType result = ResultTypeOk;
        m_tag = CreateInteraction(&result);
        ASSERT_EQ(result, ResultTypeOk);
        m_interaction = TagManager::FindInteractionFromTag(m_tag);
    }
    void TearDown() override
    {
        ResultType result = ResultTypeOk;
        DestroyInteraction(m_tag, &result);
        ApiTest::TearDown();
    }
    // Finds from the groups into the groups through the exported call and keeps what was found.
    void Find(Array<Array<int>> from, Array<Array<int>> to)
    {
        ResultType result = ResultTypeOk;
        FindGeometricRelations(m_tag, from, to, &result);
        ASSERT_EQ(result, ResultTypeOk);
        Array<int> tags;
        GetFoundRelations(m_tag, &tags, &result);
        m_found.clear();
        for (int i = 0; i < tags.GetSize(); ++i) {
            Relation* relation = m_interaction->FindRelationFromTag(tags[i]);
            ASSERT_NE(relation, nullptr);
            m_found.push_back(relation);
        }
    }
    // Every relation found holds by the toolkit's check, each alone and all together.
    void ExpectFoundRelationsHold()
    {
        std::vector<std::string> broken;
        for (Relation* relation : m_found)
            if (!relation->IsGeometricallySatisfied())
                broken.push_back(Describe(relation));
        ResultType result = ResultTypeOk;
        EXPECT_TRUE(DebugCheckInteractionRelations(m_tag, &result));
        EXPECT_EQ(result, ResultTypeOk);
        std::ostringstream first;
        for (size_t i = 0; i < broken.size() && i < 10; ++i)
            first << broken[i] << "\n";
        EXPECT_TRUE(broken.empty()) << broken.size() << " of " << m_found.size()
                                    << " found relations do not hold, among them:\n"
                                    << first.str();
    }
    int CountFound(RelationType type, std::pair<int, int> classes) const
    {
        int count = 0;
        for (Relation* relation : m_found)
            count += relation->GetType() == type && ClassesOf(relation) == classes;
        return count;
    }

    int m_tag = 0;
    Interaction* m_interaction = nullptr;
    std::vector<Relation*> m_found;
};

Array<Array<int>> Group(int body, const std::vector<int>& entities = {})
{
    Array<int> group;
    group.Add(body);
    for (int entity : entities)
        group.Add(entity);
    Array<Array<int>> groups;
    groups.Add(group);
    return groups;
}

// The circular edges of a body.
std::vector<int> CircularEdges(int body)
{
    int count = 0;
    int* edges = nullptr;
    std::vector<int> circles;
    if (BQ_BODY_ask_edges(body, &count, &edges) != BQ_ERROR_no_errors)
        return circles;
    for (int i = 0; i < count; ++i)
        if (GetStandardGeometry(edges[i], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr) == KernelClassCircle)
            circles.push_back(edges[i]);
    BQ_MEMORY_free(edges);
    return circles;
}

// One way a found relation failed its check, shown on the turned part (a cylinder, a torus
// fillet, a cylinder, a cone and a spherical cap on one axis; planes at its foot and its step)
// or, where the fillet's being a blend hides it, on the smallest part from elsewhere that shows
// it: the relation sought, between which geometries, and how many of them a find over the part
// reports (the pairs the check measures and that hold).
struct Cause {
    const char* name;
    const char* file;  // the sample part's, or null for the turned part
    int solid;
    FindRelationType sought;
    RelationType type;
    int firstClass, secondClass;  // the smaller first
    bool fromEdges, toEdges;
    int found;
};

class FoundRelationCauseTest : public FoundRelationsHoldTest,
                               public ::testing::WithParamInterface<Cause> {};

TEST_P(FoundRelationCauseTest, IsFoundOnlyWhereItHolds)
{
    const Cause& c = GetParam();
    const int part = c.file ? brennik::testing::LoadSamplePart({c.file, c.solid, 0})
                            : brennik::build::TurnedPart();
    ASSERT_NE(part, 0);
    for (int from = 0; from < FindGeometryTypeMax; ++from)
        for (int to = 0; to < FindGeometryTypeMax; ++to) {
            ResultType result = ResultTypeOk;
            OptionSetFindRelationsData(m_tag, c.sought, static_cast<FindGeometryType>(from),
                                       static_cast<FindGeometryType>(to), 1, &result);
        }
    const std::vector<int> circles = CircularEdges(part);
    Find(Group(part, c.fromEdges ? circles : std::vector<int>{}),
         Group(part, c.toEdges ? circles : std::vector<int>{}));
    ExpectFoundRelationsHold();
    EXPECT_EQ(CountFound(c.type, {c.firstClass, c.secondClass}), c.found);
}

const Cause s_causes[] = {
    // A sphere whose centre lies on the torus's axis, 17 from the torus's centre; a torus is not
    // measured by the check, so nothing is concentric with it.
    {"TorusAndSphereOffCentre", nullptr, 0, FindRelationTypeConcentric, RelationTypeConcentric,
     KernelClassSphere, KernelClassTorus, false, false, 0},
    {"ConeAndTorusOnOneAxis", nullptr, 0, FindRelationTypeConcentric, RelationTypeConcentric,
     KernelClassCone, KernelClassTorus, false, false, 0},
    {"CylinderAndTorusOnOneAxis", nullptr, 0, FindRelationTypeConcentric, RelationTypeConcentric,
     KernelClassCylinder, KernelClassTorus, false, false, 0},
    // What the check measures is still found: the two cylinders and the cone share one axis,
    // on which the sphere's centre lies.
    {"CylindersOnOneAxis", nullptr, 0, FindRelationTypeConcentric, RelationTypeConcentric,
     KernelClassCylinder, KernelClassCylinder, false, false, 1},
    {"ConeAndSphereCentreOnItsAxis", nullptr, 0, FindRelationTypeConcentric, RelationTypeConcentric,
     KernelClassCone, KernelClassSphere, false, false, 1},
    // A circle is measured by its centre: of the circles on the sphere's axis, only the sphere's
    // own seam is concentric with it, and of the circles on one axis at five heights, only the
    // two edges of the step, which share their centre.
    {"CircleAndSphereOffCentre", nullptr, 0, FindRelationTypeConcentric, RelationTypeConcentric,
     KernelClassCircle, KernelClassSphere, true, false, 1},
    {"CirclesOffCentre", nullptr, 0, FindRelationTypeConcentric, RelationTypeConcentric,
     KernelClassCircle, KernelClassCircle, true, true, 1},
    // A plane across the axis of a torus that is no blend.
    {"PlaneAcrossTorusAxis", "Axis_of_bearing.brep", 17, FindRelationTypePerpendicular,
     RelationTypePerpendicular, KernelClassPlane, KernelClassTorus, false, false, 0},
    {"PlaneAcrossCylinderAxis", nullptr, 0, FindRelationTypePerpendicular,
     RelationTypePerpendicular, KernelClassPlane, KernelClassCylinder, false, false, 4},
    {"PlaneTouchingTorus", nullptr, 0, FindRelationTypeTangent, RelationTypeTangent,
     KernelClassPlane, KernelClassTorus, false, false, 0},
    {"CylinderTouchingTorus", nullptr, 0, FindRelationTypeTangent, RelationTypeTangent,
     KernelClassCylinder, KernelClassTorus, false, false, 0},
};

INSTANTIATE_TEST_SUITE_P(TurnedPart, FoundRelationCauseTest, ::testing::ValuesIn(s_causes),
                         [](const ::testing::TestParamInfo<Cause>& info) {
                             return std::string(info.param.name);
                         });

class SamplePartFindTest : public FoundRelationsHoldTest,
                           public ::testing::WithParamInterface<SamplePart> {};

TEST_P(SamplePartFindTest, RelationsFoundOverTheWholePartHold)
{
    const int body = brennik::testing::LoadSamplePart(GetParam());
    ASSERT_NE(body, 0);
    OfferEverything(m_tag, 2);
    Find(Group(body), Group(body));
    ExpectFoundRelationsHold();
}

INSTANTIATE_TEST_SUITE_P(SampleParts, SamplePartFindTest,
                         ::testing::ValuesIn(brennik::testing::SampleParts()),
                         brennik::testing::SamplePartParamName());

}  // namespace
}  // namespace testing
}  // namespace QEL
