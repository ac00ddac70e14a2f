// The instance, object, reference, mark and change-tracking calls as an application makes
// them: through the exported functions, with checks on, over a block from the fixture builders.
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/model/QelInstanceApi.h"
#include "api/model/QelMarkApi.h"
#include "api/model/QelObjectApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelTrackingApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/Instance.h"
#include "core/tracking/TrackingManager.h"

#include <set>

namespace QEL {
namespace testing {
namespace {

// A translation of (5, 0, -2) in the last column. The last row is all 7s, to show it is not read:
// the matrix handed back has (0, 0, 0, 1) there.
const double kMoved[4][4] = {{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, -2}, {7, 7, 7, 7}};

// Each test gets a new interaction with argument checks on, a block, and m_face, the block's
// lowest-tagged face, since std::set keeps tags in order.
class ObjectApiTest : public ApiTest {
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
    }
    int m_tag = 0;
    int m_block = 0;
    int m_face = 0;
    ResultType m_result = ResultTypeOk;
};

TEST_F(ObjectApiTest, DestroyingTheFirstInstanceShiftsTheOthersAndTakesItsReferences)
{
    // The first instance has no matrix and the second is moved. Both are expected to report the
    // same body.
    const int first = CreateInstance(m_tag, m_block, nullptr, &m_result);
    const int second = CreateInstance(m_tag, m_block, kMoved, &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    EXPECT_EQ(InstanceGetBody(m_tag, first, &m_result), InstanceGetBody(m_tag, second, &m_result));
    // Index 1 is the second instance. Index 2 is past the end and gives 0 with Fail rather than
    // BadArgument.
    EXPECT_EQ(GetInstance(m_tag, 1, &m_result), second);
    EXPECT_EQ(GetInstance(m_tag, 2, &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeFail);
    // The same face referenced through two instances gives two distinct references.
    const int onFirst = CreateReference(m_tag, m_face, first, &m_result);
    const int onSecond = CreateReference(m_tag, m_face, second, &m_result);
    EXPECT_NE(onFirst, onSecond);

    DestroyObject(m_tag, onFirst, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument) << "references go with their instance only";
    // Destroying the first instance moves the second to index 0 and removes onFirst with it,
    // leaving onSecond as the only reference.
    DestroyObject(m_tag, first, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    EXPECT_EQ(GetInstanceCount(m_tag, &m_result), 1);
    EXPECT_EQ(GetInstance(m_tag, 0, &m_result), second);
    Array<int> references;
    EXPECT_EQ(GetReferences(m_tag, &references, &m_result), 1);
    EXPECT_EQ(references[0], onSecond);

    // The last row of a matrix is not read; the one handed back is (0, 0, 0, 1).
    double back[4][4] = {};
    InstanceGetTransform(m_tag, second, back, &m_result);
    EXPECT_EQ(back[0][3], 5.0);
    EXPECT_EQ(back[2][3], -2.0);
    EXPECT_EQ(back[3][0], 0.0);
    EXPECT_EQ(back[3][3], 1.0);
    // A null matrix pointer is refused.
    InstanceGetTransform(m_tag, second, nullptr, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
}

TEST_F(ObjectApiTest, ReferencesAreOnePerEntityAndInstanceWithOneBehaviourPerEntity)
{
    const int first = CreateInstance(m_tag, m_block, nullptr, &m_result);
    const int second = CreateInstance(m_tag, m_block, nullptr, &m_result);
    const int reference = CreateReference(m_tag, m_face, first, &m_result);
    // Asking again for the same face and instance returns the existing reference, so the count
    // below is 3 and not 4.
    EXPECT_EQ(CreateReference(m_tag, m_face, first, &m_result), reference);
    const int other = CreateReference(m_tag, m_face, second, &m_result);
    const int bare = CreateReference(m_tag, m_face, 0, &m_result);
    EXPECT_EQ(GetReferences(m_tag, nullptr, &m_result), 3);
    EXPECT_EQ(ReferenceGetInstance(m_tag, bare, &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeOk);
    EXPECT_EQ(ReferenceGetInstance(m_tag, other, &m_result), second);
    EXPECT_EQ(ReferenceGetEntity(m_tag, other, &m_result), m_face);

    // Behaviour belongs to the entity. Setting it through one reference changes it for the other
    // reference on m_face and for EntityGetBehaviour, while the highest-tagged face keeps
    // Modelling.
    EXPECT_EQ(EntityGetBehaviour(m_tag, m_face, &m_result), ReferenceBehaviourModelling);
    ReferenceSetBehaviour(m_tag, reference, ReferenceBehaviourPositioning, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    EXPECT_EQ(ReferenceGetBehaviour(m_tag, other, &m_result), ReferenceBehaviourPositioning);
    EXPECT_EQ(EntityGetBehaviour(m_tag, m_face, &m_result), ReferenceBehaviourPositioning);
    std::set<int> faces;
    GetBodyFaces(m_block, faces);
    EXPECT_EQ(EntityGetBehaviour(m_tag, *faces.rbegin(), &m_result), ReferenceBehaviourModelling);
    EXPECT_EQ(m_result, ResultTypeOk);

    const int plane =
        CreateReference(m_tag, brennik::build::FreePlane(0, 0, 0, 0, 0, 1), 0, &m_result);
    // A free plane cannot take Positioning and is refused with InvalidReferenceBehaviour;
    // Modelling is accepted.
    ReferenceSetBehaviour(m_tag, plane, ReferenceBehaviourPositioning, &m_result);
    EXPECT_EQ(m_result, ResultTypeInvalidReferenceBehaviour);
    ReferenceSetBehaviour(m_tag, plane, ReferenceBehaviourModelling, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    // A free plane referenced through an instance gives 0 and Fail.
    EXPECT_EQ(CreateReference(m_tag, brennik::build::FreePlane(0, 0, 0, 0, 0, 1), first, &m_result),
              0);
    EXPECT_EQ(m_result, ResultTypeFail);
}

// A number that names no behaviour or object type is refused, checks on or off; a matrix
// handed back is journalled with no direction, as matrices always are.
TEST_F(ObjectApiTest, NumbersThatNameNoBehaviourOrTypeAreRefusedAndMatricesCarryNoDirection)
{
    const int instance = CreateInstance(m_tag, m_block, kMoved, &m_result);
    const int reference = CreateReference(m_tag, m_face, instance, &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    for (bool checksOn : {true, false}) {
        OptionSetCheckArguments(m_tag, checksOn, nullptr);
        // 7, 0 and -1 name no behaviour. Each is refused, and the reference keeps Modelling.
        for (int number : {7, 0, -1}) {
            ReferenceSetBehaviour(m_tag, reference, static_cast<ReferenceBehaviour>(number),
                                  &m_result);
            EXPECT_EQ(m_result, ResultTypeBadArgument) << number;
            EXPECT_EQ(ReferenceGetBehaviour(m_tag, reference, &m_result),
                      ReferenceBehaviourModelling);
        }
        // 77 and -1 name no object type. Each returns 0, and the 5 put in the list stays, so a
        // refused call leaves its output alone.
        for (int number : {77, -1}) {
            Array<int> objects;
            objects.Add(5);
            EXPECT_EQ(GetObjects(m_tag, static_cast<ObjectType>(number), &objects, &m_result), 0);
            EXPECT_EQ(m_result, ResultTypeBadArgument) << number;
            EXPECT_EQ(objects.GetSize(), 1);
        }
    }

    // The journal is opened after the loop, so the last record belongs to the transform call.
    OpenJournalFile();
    double back[4][4] = {};
    InstanceGetTransform(m_tag, instance, back, &m_result);
    const XMLTreeNode transform = Argument(Records(ReadJournal()).back(), "transform");
    ASSERT_FALSE(transform.IsEmpty());
    EXPECT_EQ(Attribute(transform, "type"), "Transform");
    // The matrix argument is expected to carry no direction attribute.
    EXPECT_EQ(Attribute(transform, "argType"), "<absent>");
}

TEST_F(ObjectApiTest, MarksRollInstancesAndReferencesBackAndForward)
{
    // The empty mark is taken before anything exists. placed is taken after the instance and
    // reference, before the behaviour and transform change.
    const int empty = CreateMark(m_tag, &m_result);
    const int instance = CreateInstance(m_tag, m_block, nullptr, &m_result);
    const int reference = CreateReference(m_tag, m_face, instance, &m_result);
    const int placed = CreateMark(m_tag, &m_result);
    ReferenceSetBehaviour(m_tag, reference, ReferenceBehaviourPositioning, &m_result);
    InstanceSetTransform(m_tag, instance, kMoved, &m_result);
    bool atMark = true;
    // placed is still the current mark, but atMark is false because changes were made after it.
    EXPECT_EQ(GetCurrentMark(m_tag, atMark, &m_result), placed);
    EXPECT_FALSE(atMark);

    // Rolling back to the empty mark removes the instance and the reference, and m_face's
    // behaviour returns to Modelling.
    RollToMark(m_tag, empty, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    EXPECT_EQ(GetInstanceCount(m_tag, &m_result), 0);
    EXPECT_EQ(GetReferences(m_tag, nullptr, &m_result), 0);
    EXPECT_EQ(EntityGetBehaviour(m_tag, m_face, &m_result), ReferenceBehaviourModelling);

    // Rolling forward to placed restores the instance and the reference as they stood then:
    // Modelling, no translation, and atMark true again.
    RollToMark(m_tag, placed, &m_result);
    EXPECT_EQ(GetInstance(m_tag, 0, &m_result), instance);
    Array<int> references;
    EXPECT_EQ(GetReferences(m_tag, &references, &m_result), 1);
    EXPECT_EQ(references[0], reference);
    EXPECT_EQ(ReferenceGetBehaviour(m_tag, reference, &m_result), ReferenceBehaviourModelling);
    EXPECT_EQ(EntityGetBehaviour(m_tag, m_face, &m_result), ReferenceBehaviourModelling)
        << "the reference's kernel group is back";
    double back[4][4] = {};
    InstanceGetTransform(m_tag, instance, back, &m_result);
    EXPECT_EQ(back[0][3], 0.0);
    EXPECT_EQ(GetCurrentMark(m_tag, atMark, &m_result), placed);
    EXPECT_TRUE(atMark);

    // Marks are indexed from 0 to count - 1. Index count gives 0 with Fail.
    EXPECT_EQ(GetMark(m_tag, GetMarkCount(m_tag, &m_result) - 1, &m_result), placed);
    EXPECT_EQ(GetMark(m_tag, GetMarkCount(m_tag, &m_result), &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeFail);
    // An unknown mark is refused with checks on. With checks off, deleting it reports Ok and the
    // two marks remain.
    RollToMark(m_tag, kUnknownTag, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    OptionSetCheckArguments(m_tag, false, nullptr);
    DeleteMark(m_tag, kUnknownTag, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    EXPECT_EQ(GetMarkCount(m_tag, &m_result), 2);
}

TEST_F(ObjectApiTest, ChangeRecordsAreAppendedKeptByGettersAndEmptiedBySetters)
{
    // The tracking manager is driven directly. BeginCall and EndCall bracket an Instance::Create
    // so that exactly one create record is kept.
    Interaction* interaction = TagManager::FindInteractionFromTag(m_tag);
    TrackingManager& manager = *interaction->GetTrackingManager();
    manager.BeginCall(true, true);
    const int instance = Instance::Create(interaction, m_block, nullptr)->GetTag();
    manager.EndCall();

    Array<int> records;
    // Calling twice into the same array appends the same record twice.
    EXPECT_EQ(TrackingGetQELData(m_tag, &records, &m_result), 1);
    EXPECT_EQ(TrackingGetQELData(m_tag, &records, &m_result), 1);
    ASSERT_EQ(records.GetSize(), 2) << "the list calls append";
    EXPECT_EQ(records[0], records[1]);
    EXPECT_EQ(TrackingDataGetType(m_tag, records[0], &m_result), TrackingDataTypeCreate);
    // nullptr asks only for the count: one new tag, the instance. A create has no old tags.
    EXPECT_EQ(TrackingDataGetNewTags(m_tag, records[0], nullptr, &m_result), 1);
    Array<int> newTags;
    TrackingDataGetNewTags(m_tag, records[0], &newTags, &m_result);
    EXPECT_EQ(newTags[0], instance);
    EXPECT_EQ(TrackingDataGetOldTags(m_tag, records[0], nullptr, &m_result), 0);
    // The interaction's tag is no tracking record and is refused.
    TrackingDataGetType(m_tag, m_tag, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    EXPECT_TRUE(OptionGetTrackChanges(m_tag, &m_result));
    // No Brennik map records are expected here.
    EXPECT_EQ(TrackingGetBrennikMapData(m_tag, nullptr, &m_result), 0);
    EXPECT_EQ(TrackingGetQELData(m_tag, nullptr, &m_result), 1) << "getters keep the records";

    // Changing the track-changes option empties the kept records.
    OptionSetTrackChanges(m_tag, false, &m_result);
    EXPECT_EQ(TrackingGetQELData(m_tag, nullptr, &m_result), 0) << "setters empty them";
    EXPECT_FALSE(OptionGetTrackChanges(m_tag, &m_result));
    OptionSetTrackingMergeCallbackData(m_tag, true, &m_result);
    OptionSetTrackingReportUpdateData(m_tag, true, &m_result);
    EXPECT_TRUE(OptionGetTrackingMergeCallbackData(m_tag, &m_result));
    EXPECT_TRUE(OptionGetTrackingReportUpdateData(m_tag, &m_result));
}

TEST_F(ObjectApiTest, ObjectsAreListedTypedAndCarryApplicationData)
{
    const int instance = CreateInstance(m_tag, m_block, nullptr, &m_result);
    const int reference = CreateReference(m_tag, m_face, instance, &m_result);
    // The interaction's own tag is typed as an interaction.
    EXPECT_EQ(GetObjectType(m_tag, m_tag, &m_result), ObjectTypeInteraction);
    EXPECT_EQ(GetObjectType(m_tag, reference, &m_result), ObjectTypeReference);
    Array<int> objects;
    // The 99 does not survive: the list ends with just the one instance, so this call empties its
    // output before filling it.
    objects.Add(99);
    EXPECT_EQ(GetObjects(m_tag, ObjectTypeInstance, &objects, &m_result), 1);
    EXPECT_EQ(objects.GetSize(), 1);
    // Two objects are listed, the instance and the reference, in ascending order.
    EXPECT_EQ(GetAllObjects(m_tag, &objects, &m_result), 2);
    EXPECT_LT(objects[0], objects[1]);
    // Listing interactions through GetObjects is refused.
    EXPECT_EQ(GetObjects(m_tag, ObjectTypeInteraction, nullptr, &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    // An identifier maps back to its object. Identifier 0 is refused.
    const int id = ObjectGetIdentifier(m_tag, reference, &m_result);
    EXPECT_EQ(ObjectFindByIdentifier(m_tag, id, &m_result), reference);
    EXPECT_EQ(ObjectFindByIdentifier(m_tag, 0, &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
    int word = 0;
    // An object has no application data until it is set, and the stored pointer comes back
    // unchanged. The interaction tag is refused as a holder.
    EXPECT_EQ(ObjectGetApplicationData(m_tag, instance, &m_result), nullptr);
    ObjectSetApplicationData(m_tag, instance, &word, &m_result);
    EXPECT_EQ(ObjectGetApplicationData(m_tag, instance, &m_result), &word);
    ObjectSetApplicationData(m_tag, m_tag, &word, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadArgument);
}

TEST_F(ObjectApiTest, EachCallIsJournalledUnderItsOwnName)
{
    const int instance = CreateInstance(m_tag, m_block, nullptr, &m_result);
    const int mark = CreateMark(m_tag, &m_result);
    // The journal is opened after the setup calls, so only the calls below are recorded.
    OpenJournalFile();
    EntityGetBehaviour(m_tag, m_face, &m_result);
    // CreateReference runs as an argument, before ReferenceGetBehaviour, so it is recorded second
    // and the records number five.
    ReferenceGetBehaviour(m_tag, CreateReference(m_tag, m_face, instance, &m_result), &m_result);
    RollToMark(m_tag, mark, &m_result);
    DeleteMark(m_tag, mark, &m_result);
    const std::vector<XMLTreeNode> records = Records(ReadJournal());
    ASSERT_EQ(records.size(), 5u);
    const char* names[] = {"EntityGetBehaviour", "CreateReference", "ReferenceGetBehaviour",
                           "RollToMark", "DeleteMark"};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(Attribute(records[i], "name"), names[i]);
        EXPECT_NE(FindApiCall(names[i]), nullptr);
        // Every recorded call must be found by name and be replayable.
        EXPECT_TRUE(FindApiCall(names[i])->properties->IsReplayable()) << names[i];
    }
    // A returned enum value is recorded by its name.
    EXPECT_EQ(Attribute(records[0].GetChild("ReturnValue"), "value"),
              "ReferenceBehaviourModelling");
    // RollToMark records its argument as MarkTag and DeleteMark as markTag; lookups must match
    // that case.
    EXPECT_FALSE(Argument(records[3], "MarkTag").IsEmpty());
    EXPECT_FALSE(Argument(records[4], "markTag").IsEmpty());
}

}  // namespace
}  // namespace testing
}  // namespace QEL
