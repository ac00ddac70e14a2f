// Checks of tags that name the toolkit's own objects, and the casts that reach those objects.
#include "CheckFixture.h"

#include "core/frame/ArgumentChecks.h"
#include "core/frame/TagCasts.h"

#include <map>
#include <set>

namespace QEL {
namespace testing {
namespace {

// One kind for each tag handed to every check. Face and zero are the kinds that are not toolkit
// objects. KindCount stays last because it sizes s_kindNames and bounds the loops.
enum TagKind {
    KindInteraction,
    KindInstance,
    KindReference,
    KindRelation,
    KindFeature,
    KindMappingData,
    KindProcedureData,
    KindFoundData,
    KindMark,
    KindTrackingData,
    KindFace,
    KindZero,
    KindCount
};

// Names in TagKind order, used only in failure messages.
const char* const s_kindNames[KindCount] = {
    "interaction",    "instance",   "reference", "relation",      "feature", "mapping data",
    "procedure data", "found data", "mark",      "tracking data", "face",    "zero"};

using TagCheck = ResultType (*)(int, Interaction*);

// A check taking a tag and an interaction, with the kinds for which it must return ResultTypeOk;
// every other kind must give ResultTypeBadArgument.
struct TagCheckCase {
    const char* name;
    TagCheck check;
    std::set<TagKind> accepted;
};

// The eight kinds CheckArgObjectTag accepts, including the interaction's own tag. Marks, tracking
// data, the kernel face and zero are not among them.
const std::set<TagKind> s_objects = {KindInteraction,   KindInstance, KindReference,
                                     KindRelation,      KindFeature,  KindMappingData,
                                     KindProcedureData, KindFoundData};

// Every entry is run over every TagKind, with the fixture's interaction and with null, and again
// in ChecksRecordNoChange. The reference and feature checks each appear under two names with the
// same accepted set.
const TagCheckCase s_tagChecks[] = {
    {"CheckArgObjectTag", CheckArgObjectTag, s_objects},
    {"CheckArgReferenceTag", CheckArgReferenceTag, {KindReference}},
    {"CheckArgTagIsReference", CheckArgTagIsReference, {KindReference}},
    {"CheckArgInstanceTag", CheckArgInstanceTag, {KindInstance}},
    {"CheckArgRelationTag", CheckArgRelationTag, {KindRelation}},
    {"CheckArgFeatureTag", CheckArgFeatureTag, {KindFeature}},
    {"CheckArgTagIsFeature", CheckArgTagIsFeature, {KindFeature}},
    {"CheckArgMappingDataTag", CheckArgMappingDataTag, {KindMappingData}},
    {"CheckArgTagIsFeatureProcedureData", CheckArgTagIsFeatureProcedureData, {KindProcedureData}},
    {"CheckArgTagIsFoundData", CheckArgTagIsFoundData, {KindFoundData}},
    {"CheckArgMarkTag", CheckArgMarkTag, {KindMark}},
    {"CheckArgTagIsTrackingData", CheckArgTagIsTrackingData, {KindTrackingData}},
};

// Has no SetUp of its own and maps kinds onto the objects CheckTest builds.
class ObjectTagCheckTest : public CheckTest {
protected:
    // Object kinds give the object's GetTag. Marks and tracking data are already held as tags, and
    // the face is a kernel tag. KindReference stands for the face reference on the instance.
    // KindZero and any value without a case give 0.
    int TagOf(TagKind kind) const
    {
        switch (kind) {
            case KindInteraction:
                return m_interaction->GetTag();
            case KindInstance:
                return m_instance->GetTag();
            case KindReference:
                return m_faceOnInstance->GetTag();
            case KindRelation:
                return m_relation->GetTag();
            case KindFeature:
                return m_feature->GetTag();
            case KindMappingData:
                return m_mappingData->GetTag();
            case KindProcedureData:
                return m_procedureData->GetTag();
            case KindFoundData:
                return m_foundData->GetTag();
            case KindMark:
                return m_mark;
            case KindTrackingData:
                return m_trackingData;
            case KindFace:
                return m_face;
            default:
                return 0;
        }
    }
};

// For example, CheckArgMarkTag given KindFeature expects ResultTypeBadArgument.
TEST_F(ObjectTagCheckTest, EachCheckAcceptsOnlyTagsOfItsOwnKind)
{
    for (const TagCheckCase& c : s_tagChecks)
        for (int kind = 0; kind < KindCount; ++kind) {
            const ResultType expected =
                c.accepted.count(TagKind(kind)) ? ResultTypeOk : ResultTypeBadArgument;
            EXPECT_EQ(c.check(TagOf(TagKind(kind)), m_interaction), expected)
                << c.name << " given a " << s_kindNames[kind];
        }
}

// With a null interaction every check refuses every kind, including the tags it accepts otherwise.
TEST_F(ObjectTagCheckTest, NullInteractionRefusesEveryTag)
{
    for (const TagCheckCase& c : s_tagChecks)
        for (int kind = 0; kind < KindCount; ++kind)
            EXPECT_EQ(c.check(TagOf(TagKind(kind)), nullptr), ResultTypeBadArgument)
                << c.name << " given a " << s_kindNames[kind];
}

// CheckArgInteractionTag takes no interaction. Zero, -1 and tags of other kinds are refused.
TEST_F(ObjectTagCheckTest, InteractionTagMustNameARegisteredInteraction)
{
    EXPECT_EQ(CheckArgInteractionTag(m_interaction->GetTag()), ResultTypeOk);
    for (int tag : {0, -1, m_face, m_block, m_faceOnInstance->GetTag(), m_mark})
        EXPECT_EQ(CheckArgInteractionTag(tag), ResultTypeBadArgument) << tag;

    // The tag is kept before DestroyInteraction, so the same number can be checked once the
    // interaction is gone.
    const int tag = m_interaction->GetTag();
    DestroyInteraction();
    EXPECT_EQ(CheckArgInteractionTag(tag), ResultTypeBadArgument);
}

TEST_F(ObjectTagCheckTest, ObjectsOfAnotherInteractionAreRefused)
{
    // A second live interaction holding a reference to the same kernel face.
    Interaction* other = new Interaction(CreateTypeLive);
    Reference* foreign = TestReference::Create(other, m_face, nullptr);

    // The other interaction is registered, yet its tag is refused as an object of m_interaction.
    EXPECT_EQ(CheckArgInteractionTag(other->GetTag()), ResultTypeOk);
    EXPECT_EQ(CheckArgObjectTag(other->GetTag(), m_interaction), ResultTypeBadArgument);
    EXPECT_EQ(CheckArgObjectTag(foreign->GetTag(), m_interaction), ResultTypeBadArgument);
    EXPECT_EQ(CheckArgReferenceTag(foreign->GetTag(), m_interaction), ResultTypeBadArgument);
    EXPECT_EQ(CheckArgTagIsReference(foreign->GetTag(), m_interaction), ResultTypeBadArgument);
    // The same reference tag passes against its own interaction, so the refusals above come from
    // the interaction mismatch alone.
    EXPECT_EQ(CheckArgReferenceTag(foreign->GetTag(), other), ResultTypeOk);
    // The cast also gives null for an object of the other interaction.
    EXPECT_EQ(CastTagToReference(m_interaction, foreign->GetTag()), nullptr);
    other->Destroy();
}

// Tags are read before the objects are destroyed. Clearing the tracking manager removes the
// fixture's change record.
TEST_F(ObjectTagCheckTest, DestroyedObjectsAndDeletedMarksAndRecordsAreRefused)
{
    const int reference = m_faceOnInstance->GetTag();
    const int feature = m_feature->GetTag();
    m_faceOnInstance->Destroy();
    m_feature->Destroy();
    m_interaction->DeleteMark(m_mark);
    m_interaction->GetTrackingManager()->ClearData();

    EXPECT_EQ(CheckArgReferenceTag(reference, m_interaction), ResultTypeBadArgument);
    EXPECT_EQ(CheckArgObjectTag(reference, m_interaction), ResultTypeBadArgument);
    EXPECT_EQ(CheckArgTagIsFeature(feature, m_interaction), ResultTypeBadArgument);
    EXPECT_EQ(CheckArgMarkTag(m_mark, m_interaction), ResultTypeBadArgument);
    EXPECT_EQ(CheckArgTagIsTrackingData(m_trackingData, m_interaction), ResultTypeBadArgument);
}

// A third argument of true means the reference must have no instance; false means it must have
// one. A non-reference tag or 0 is refused either way.
TEST_F(ObjectTagCheckTest, ReferenceHasInstanceMatchesTheExpectation)
{
    struct Case {
        int tag;
        bool expectNoInstance;
        ResultType expected;
    } const cases[] = {
        {m_faceOnInstance->GetTag(), false, ResultTypeOk},
        {m_faceOnInstance->GetTag(), true, ResultTypeBadArgument},
        {m_bareFace->GetTag(), true, ResultTypeOk},
        {m_bareFace->GetTag(), false, ResultTypeBadArgument},
        {m_instance->GetTag(), false, ResultTypeBadArgument},
        {m_instance->GetTag(), true, ResultTypeBadArgument},
        {0, true, ResultTypeBadArgument},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckArgReferenceHasInstance(c.tag, m_interaction, c.expectNoInstance),
                  c.expected)
            << c.tag << " expecting no instance " << c.expectNoInstance;
    // A null interaction refuses a bare reference that passes with an interaction.
    EXPECT_EQ(CheckArgReferenceHasInstance(m_bareFace->GetTag(), nullptr, true),
              ResultTypeBadArgument);
}

// Both array checks run the same rows; each is cast to ArrayCheck so the braced list has a single
// element type.
TEST_F(ObjectTagCheckTest, ReferenceArraysAcceptOnlyReferencesAndTheEmptyArray)
{
    using ArrayCheck = ResultType (*)(const Array<int>&, Interaction*);
    const int reference = m_faceOnInstance->GetTag();
    const int bare = m_bareFace->GetTag();
    for (ArrayCheck check :
         {ArrayCheck(CheckArgReferenceArray), ArrayCheck(CheckArgTagsAreReferences)}) {
        EXPECT_EQ(check(Tags({}), m_interaction), ResultTypeOk);
        EXPECT_EQ(check(Tags({reference, bare}), m_interaction), ResultTypeOk);
        EXPECT_EQ(check(Tags({reference, m_instance->GetTag()}), m_interaction),
                  ResultTypeBadArgument);
        // A 0 among references is refused.
        EXPECT_EQ(check(Tags({reference, 0}), m_interaction), ResultTypeBadArgument);
        EXPECT_EQ(check(Tags({m_face}), m_interaction), ResultTypeBadArgument);
        // The empty array passes with an interaction but is refused with a null one.
        EXPECT_EQ(check(Tags({}), nullptr), ResultTypeBadArgument);
    }
}

TEST_F(ObjectTagCheckTest, ReferencesOnDifferentInstancesAreRefused)
{
    // A second instance of a block, with a reference to the same face placed on it.
    Instance* second = PlaceBlock();
    Reference* onSecond = TestReference::Create(m_interaction, m_face, second);
    const int first = m_faceOnInstance->GetTag();

    // The face and edge references share the fixture's instance and pass. The same face on the
    // second instance is refused, and so is a bare reference paired with an instanced one. Two
    // bare references pass, since neither has an instance.
    EXPECT_EQ(CheckArgReferencesOnSameInstance(first, m_edgeOnInstance->GetTag(), m_interaction),
              ResultTypeOk);
    EXPECT_EQ(CheckArgReferencesOnSameInstance(first, onSecond->GetTag(), m_interaction),
              ResultTypeBadArgument);
    EXPECT_EQ(CheckArgReferencesOnSameInstance(first, m_bareFace->GetTag(), m_interaction),
              ResultTypeBadArgument);
    EXPECT_EQ(CheckArgReferencesOnSameInstance(m_bareFace->GetTag(), m_planeReference->GetTag(),
                                               m_interaction),
              ResultTypeOk);
    // Whether a tag is a reference at all is another check's concern.
    EXPECT_EQ(CheckArgReferencesOnSameInstance(first, m_instance->GetTag(), m_interaction),
              ResultTypeOk);
    // Tag 0 paired with a reference on the second instance also passes, as the instance tag did
    // above.
    EXPECT_EQ(CheckArgReferencesOnSameInstance(0, onSecond->GetTag(), m_interaction), ResultTypeOk);
    // A null interaction refuses even one reference paired with itself.
    EXPECT_EQ(CheckArgReferencesOnSameInstance(first, first, nullptr), ResultTypeBadArgument);
}

// Each cast returns its own object for a tag of its class. It gives null for a tag of any other
// class, for 0, and for a null interaction.
TEST_F(ObjectTagCheckTest, CastsGiveTheObjectOfTheirClassOrNull)
{
    EXPECT_EQ(CastTagToReference(m_interaction, m_bareFace->GetTag()), m_bareFace);
    EXPECT_EQ(CastTagToFeatureProcedureData(m_interaction, m_procedureData->GetTag()),
              m_procedureData);
    EXPECT_EQ(CastTagToFoundData(m_interaction, m_foundData->GetTag()), m_foundData);

    for (int tag : {m_instance->GetTag(), m_feature->GetTag(), m_interaction->GetTag(), m_mark,
                    m_trackingData, m_face, 0}) {
        EXPECT_EQ(CastTagToReference(m_interaction, tag), nullptr) << tag;
        EXPECT_EQ(CastTagToFeatureProcedureData(m_interaction, tag), nullptr) << tag;
        EXPECT_EQ(CastTagToFoundData(m_interaction, tag), nullptr) << tag;
    }
    EXPECT_EQ(CastTagToReference(nullptr, m_bareFace->GetTag()), nullptr);
    EXPECT_EQ(CastTagToFeatureProcedureData(nullptr, m_procedureData->GetTag()), nullptr);
    EXPECT_EQ(CastTagToFoundData(nullptr, m_foundData->GetTag()), nullptr);
}

TEST_F(ObjectTagCheckTest, ChecksRecordNoChange)
{
    // The mark is made before any check runs, so changes after it are those the checks record. The
    // tag count is taken at the same point.
    const int mark = m_interaction->CreateMark();
    const int objects = m_interaction->GetTagManager()->GetNumTaggedEnts();
    for (const TagCheckCase& c : s_tagChecks)
        for (int kind = 0; kind < KindCount; ++kind)
            c.check(TagOf(TagKind(kind)), m_interaction);
    // The results of these calls are ignored; only what they leave behind is tested.
    const Array<int> references = Tags({m_faceOnInstance->GetTag(), m_planeReference->GetTag()});
    CheckArgReferenceArray(references, m_interaction);
    CheckArgTagsArePlaneReferences(references, m_interaction);
    CheckArgSectionPlaneReference(m_planeReference->GetTag(), m_interaction);
    CheckArgReferenceBehaviour(m_planeReference->GetTag(), ReferenceBehaviourPositioning,
                               m_interaction);

    // The map is filled with entities changed since the mark. An empty map and an unchanged tag
    // count mean the checks recorded nothing and added or removed no tagged entity.
    std::map<RollableEntity*, RollbackAction*> changes;
    m_interaction->GetChangesAfterMark(mark, changes);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(m_interaction->GetTagManager()->GetNumTaggedEnts(), objects);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
