// The debug calls as an application makes them: saving and loading interactions and bodies,
// checking validity, journal checkpoints and failure points, and the preview of the last solve.
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/debug/QelDebugApi.h"
#include "api/model/QelInstanceApi.h"
#include "api/model/QelReferenceApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/SolutionChangeData.h"
#include "model/references/Reference.h"

#include <brennik.h>
#include <set>

namespace QEL {
namespace testing {
namespace {

// Each test gets a fresh interaction with argument checks on, plus a block body. m_face and
// m_otherFace are the lowest and highest face tags in the ordered set, so they are distinct
// whenever the block has more than one face.
class DebugApiTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        m_tag = NewInteraction();
        OptionSetCheckArguments(m_tag, true, nullptr);
        m_block = brennik::build::Block();
        std::set<int> faces;
        GetBodyFaces(m_block, faces);
        m_face = *faces.begin();
        m_otherFace = *faces.rbegin();
    }
    // The live Interaction is looked up from its tag on every call. Tests use it to reach past the
    // exported calls, to find references and to seed cached solution data.
    Interaction* Target() { return TagManager::FindInteractionFromTag(m_tag); }
    std::string FilePath(const char* name) const { return m_path + name; }

    int m_tag = 0;
    int m_block = 0;
    int m_face = 0;
    int m_otherFace = 0;
    // Every call writes this one shared result, so each assertion reads only the outcome of the
    // most recent call.
    ResultType m_result = ResultTypeOk;
};

TEST_F(DebugApiTest, SavedInteractionLoadsAsANewEqualInteraction)
{
    const int instance = CreateInstance(m_tag, m_block, nullptr, &m_result);
    CreateReference(m_tag, m_face, instance, &m_result);
    const std::string file = FilePath(".save.xml");
    DebugSaveInteraction(m_tag, file.c_str(), &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);

    // One interaction at a time unless more are allowed.
    EXPECT_EQ(DebugLoadInteraction(file.c_str(), &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeInteractionAlreadyCreated);
    Interaction::SetAllowMultipleInteractions(true);
    const int loaded = DebugLoadInteraction(file.c_str(), &m_result);
    Adopt(loaded);
    ASSERT_EQ(m_result, ResultTypeOk);
    EXPECT_NE(loaded, m_tag);
    // The loaded copy has a new tag but compares equal to the original, instance and reference
    // included.
    EXPECT_TRUE(DebugCompareInteractions(m_tag, loaded, false, &m_result));
    EXPECT_EQ(m_result, ResultTypeOk);

    // A path that does not exist is a plain failure, while a null path is reported as a bad
    // argument.
    EXPECT_EQ(DebugLoadInteraction(FilePath(".missing.xml").c_str(), &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeFail);
    DebugSaveInteraction(m_tag, nullptr, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    std::remove(file.c_str());
}

TEST_F(DebugApiTest, BodiesAreSavedWithoutAttributesOrRefused)
{
    Array<int> bodies;
    bodies.Add(m_block);
    const std::string file = FilePath(".bodies.b_t");
    DebugSaveBodiesWithoutQELAttributes(bodies, file.c_str(), &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    std::remove(file.c_str());
    // A folder that cannot be written to counts as a bad argument, not a failure.
    DebugSaveBodiesWithoutQELAttributes(bodies, "/no/such/folder/x.b_t", &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
}

TEST_F(DebugApiTest, ValidityReportsABrokenReferenceAttributeAndAppendsToTheArrays)
{
    const int instance = CreateInstance(m_tag, m_block, nullptr, &m_result);
    const int referenceTag = CreateReference(m_tag, m_face, instance, &m_result);
    Array<int> problemTags;
    // The -1 seed makes the checks' appending visible: outputs are added after existing entries,
    // never cleared.
    problemTags.Add(-1);
    Array<InvalidityType> problems;
    // A sound interaction returns true and appends nothing, so the size stays at the single seed.
    EXPECT_TRUE(DebugCheckValidity(m_tag, m_tag, &problemTags, &problems, &m_result));
    EXPECT_EQ(problemTags.GetSize(), 1);
    // Null output arrays are accepted when only a reference is checked.
    EXPECT_TRUE(DebugCheckValidity(m_tag, referenceTag, nullptr, nullptr, &m_result));

    // A second reference attribute on the reference's group belongs to no reference.
    Reference* reference = Target()->FindReferenceFromTag(referenceTag);
    int extra = 0;
    const int group = GetAttributeOwner(reference->GetAttribute());
    // An empty reference attribute created on the group that already carries the reference's
    // attribute belongs to no reference.
    ASSERT_EQ(BQ_ATTRIB_create_empty(group, Target()->GetReferenceAttDefTag(), &extra),
              BQ_ERROR_no_errors);
    EXPECT_FALSE(DebugCheckValidity(m_tag, m_tag, &problemTags, &problems, &m_result));
    EXPECT_EQ(m_result, ResultTypeOk);
    // The reference finds its group broken too; the interaction reports the attribute that
    // no reference owns and the group that carries two.
    ASSERT_EQ(problemTags.GetSize(), problems.GetSize() + 1);
    EXPECT_EQ(problemTags[0], -1);
    // A multiset is used because the order of reports is not fixed and one tag can appear with
    // several kinds.
    std::multiset<std::pair<int, InvalidityType>> reported;
    for (int i = 0; i < problems.GetSize(); ++i)
        reported.insert({problemTags[i + 1], problems[i]});
    EXPECT_EQ(reported.count({m_tag, InvalidityTypeBadAttribute}), 1u);
    EXPECT_EQ(reported.count({m_tag, InvalidityTypeBadGroup}), 1u);
    // The reference's own report may be of either kind, so only their sum is checked.
    EXPECT_GE(reported.count({referenceTag, InvalidityTypeBadGroup}) +
                  reported.count({referenceTag, InvalidityTypeBadAttribute}),
              1u);

    // The block's tag names neither the interaction nor one of its references.
    DebugCheckValidity(m_tag, m_block, nullptr, nullptr, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
}

TEST_F(DebugApiTest, CheckpointsAndFailurePointsNeedAJournal)
{
    // Without a journal, a failure point is a bad argument while a checkpoint is a plain failure.
    DebugJournalFailurePoint(&m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    DebugJournalCheckpoint(m_tag, "first", false, &m_result);
    EXPECT_EQ(m_result, ResultTypeFail);

    // The instance is made before the journal opens, so its creation is not recorded and exactly
    // two records remain.
    CreateInstance(m_tag, m_block, nullptr, &m_result);
    OpenJournalFile();
    // With the flag true, the checkpoint record carries a snapshot of the interaction, checked
    // below through its Instance child.
    DebugJournalCheckpoint(m_tag, "first", true, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    DebugJournalFailurePoint(&m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    const std::vector<XMLTreeNode> records = Records(ReadJournal());
    ASSERT_EQ(records.size(), 2u);
    const XMLTreeNode snapshot = records[0].GetChild("Interaction");
    EXPECT_EQ(Attribute(snapshot, "tag"), std::to_string(m_tag));
    EXPECT_EQ(snapshot.CountChildren("Instance"), 1);
    EXPECT_EQ(TextOf(Argument(records[0], "checkpointName")), "first");
    EXPECT_EQ(Attribute(records[1], "forceFailure"), "true");
}

TEST_F(DebugApiTest, PreviewModeRefusesValuesOutsideItsRange)
{
    OptionSetPreviewMode(m_tag, PreviewModeAlways, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    // The refused value leaves the earlier mode in place, as the read below shows.
    OptionSetPreviewMode(m_tag, static_cast<PreviewMode>(3), &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    EXPECT_EQ(OptionGetPreviewMode(m_tag, &m_result), PreviewModeAlways);
}

TEST_F(DebugApiTest, PreviewQueriesReadTheLastSolution)
{
    // Nothing solved yet: every query refuses and leaves its outputs alone.
    Array<int> entities;
    // The -1 seed shows that a refused query leaves its output array untouched.
    entities.Add(-1);
    EXPECT_FALSE(DebugGetPreviewEntities(m_tag, &entities, &m_result));
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    EXPECT_EQ(entities.GetSize(), 1);

    SolutionChangeData data;
    Xform moved;
    moved.SetToTranslation(Vec(0.0, 0.0, 2.0));
    data.SetEntityTransform(m_face, moved);
    data.SetEntityRadius(m_face, 4.0);
    // m_face gets a transform and a radius, m_otherFace a reblend and a half angle. The entity
    // list then has the seed plus each face once: 1 + 2 = 3.
    data.SetEntityReblend(m_otherFace, 1.5);
    data.SetEntityHalfAngle(m_otherFace, 0.25);
    Target()->SetCachedSolutionChangeData(data);

    EXPECT_TRUE(DebugGetPreviewEntities(m_tag, &entities, &m_result));
    EXPECT_EQ(entities.GetSize(), 3);
    double matrix[4][4] = {};
    EXPECT_TRUE(DebugGetEntityPreviewTransform(m_tag, m_face, matrix, &m_result));
    // Row 2, column 3 holds the z translation of the 2.0 move.
    EXPECT_EQ(matrix[2][3], 2.0);
    // Poisoning the cell shows whether the next call writes the matrix.
    matrix[2][3] = 9.0;
    EXPECT_FALSE(DebugGetEntityPreviewTransform(m_tag, m_otherFace, matrix, &m_result));
    EXPECT_EQ(matrix[2][3], 9.0) << "an unmoved entity's matrix is not written";

    // minor starts true so the check below proves the call writes false for an unchanged minor
    // radius.
    bool major = false, minor = true;
    double majorValue = 0.0, minorValue = 0.0;
    EXPECT_TRUE(DebugGetEntityPreviewRadius(m_tag, m_face, &major, &majorValue, &minor, &minorValue,
                                            &m_result));
    EXPECT_TRUE(major);
    EXPECT_EQ(majorValue, 4.0);
    EXPECT_FALSE(minor);
    double value = 0.0;
    EXPECT_TRUE(DebugGetEntityPreviewReblend(m_tag, m_otherFace, &value, &m_result));
    EXPECT_EQ(value, 1.5);
    EXPECT_TRUE(DebugGetEntityPreviewHalfAngle(m_tag, m_otherFace, &value, &m_result));
    EXPECT_EQ(value, 0.25);
    // m_face has no reblend, so the query returns false.
    EXPECT_FALSE(DebugGetEntityPreviewReblend(m_tag, m_face, &value, &m_result));
    EXPECT_FALSE(DebugGetEntityPreviewHalfAngle(m_tag, m_face, nullptr, &m_result));
    // This result comes from the last call, whose output pointer was null.
    EXPECT_EQ(m_result, ResultTypeBadArgument);
}

// Each output pointer is journalled twice: its address as an input before the call, and the
// value it receives as an output after it.
TEST_F(DebugApiTest, PreviewOutputsAreJournalledAsAddressesAndAsValues)
{
    SolutionChangeData data;
    data.SetEntityRadius(m_face, 4.0);
    Target()->SetCachedSolutionChangeData(data);
    OpenJournalFile();
    // Only a radius is cached, so the reblend and half-angle queries below run on an entity
    // without those values; their records are still written.
    bool major = false, minor = false;
    double majorValue = 0.0, minorValue = 0.0, value = 0.0;
    DebugGetEntityPreviewRadius(m_tag, m_face, &major, &majorValue, &minor, &minorValue, &m_result);
    DebugGetEntityPreviewReblend(m_tag, m_face, &value, &m_result);
    DebugGetEntityPreviewHalfAngle(m_tag, m_face, &value, &m_result);
    const std::vector<XMLTreeNode> records = Records(ReadJournal());
    ASSERT_EQ(records.size(), 3u);
    const std::vector<std::string> pointers = {"majorRadiusChanged", "majorRadiusNewValue",
                                               "minorRadiusChanged", "minorRadiusNewValue"};
    std::vector<std::string> names;
    for (const XMLTreeNode& argument : Children(records[0], "Argument")) {
        names.push_back(Attribute(argument, "name") + ":" + Attribute(argument, "argType"));
        // Once names holds more than two entries, the interaction and entity inputs are past, so
        // only the pointer inputs are checked as addresses.
        if (Attribute(argument, "argType") == "input" && names.size() > 2) {
            EXPECT_EQ(Attribute(argument, "type"), "void*");
        }
    }
    std::vector<std::string> expected = {"interaction:input", "entity:input"};
    for (const std::string& name : pointers)
        expected.push_back(name + ":input");
    for (const std::string& name : pointers)
        expected.push_back(name + ":output");
    // The result argument is listed with neither input nor output as its argType.
    expected.push_back("result:<absent>");
    EXPECT_EQ(names, expected);
    for (size_t record = 1; record < 3; ++record) {
        // The reblend and half-angle records each hold three inputs (interaction, entity, value
        // address) and one output, the value received.
        EXPECT_EQ(CountArguments(records[record], "input"), 3);
        EXPECT_EQ(CountArguments(records[record], "output"), 1);
    }
}

}  // namespace
}  // namespace testing
}  // namespace QEL
