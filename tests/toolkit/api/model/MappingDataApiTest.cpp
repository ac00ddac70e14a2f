// The exported mapping-data calls: entries added and read by index, a new tag of 0 taken
// without a check, and indices and tags they refuse whether checks are on or off.

#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/model/QelMappingDataApi.h"
#include "model/transaction/MappingData.h"

namespace QEL {
namespace testing {
namespace {

// Each test creates a MappingData object straight on a new interaction, plus a block whose tag
// serves as a non-zero new tag.
class MappingDataApiTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        m_tag = NewInteraction();
        m_interaction = TagManager::FindInteractionFromTag(m_tag);
        // Created with new here and released through Destroy in TearDown.
        m_mapping = new MappingData(m_interaction);
        m_block = brennik::build::Block();
    }
    void TearDown() override
    {
        // Released before the base TearDown runs.
        m_mapping->Destroy();
        ApiTest::TearDown();
    }

    int m_tag = 0;
    Interaction* m_interaction = nullptr;
    MappingData* m_mapping = nullptr;
    int m_block = 0;
};

TEST_F(MappingDataApiTest, EntriesAreReadBackByIndexInOldTagOrder)
{
    ResultType result = ResultTypeFail;
    // Three entries are added: old 5 to the block, old 3 to tag 0, and old 5 to tag 0. A new tag
    // of 0 is taken as it stands.
    MappingDataAddEntry(m_tag, m_mapping->GetTag(), 5, m_block, &result);
    EXPECT_EQ(result, ResultTypeOk);
    MappingDataAddEntry(m_tag, m_mapping->GetTag(), 3, 0, &result);
    EXPECT_EQ(result, ResultTypeOk);
    MappingDataAddEntry(m_tag, m_mapping->GetTag(), 5, 0, &result);
    // kUnknownTag as the new tag is refused, so the count stays 3.
    MappingDataAddEntry(m_tag, m_mapping->GetTag(), 6, kUnknownTag, &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
    EXPECT_EQ(MappingDataGetEntryCount(m_tag, m_mapping->GetTag(), &result), 3);

    // Entries come back sorted by old tag. The two entries with old tag 5 keep the order they were
    // added in, the block before 0.
    const int expected[][2] = {{3, 0}, {5, m_block}, {5, 0}};
    for (int i = 0; i < 3; ++i) {
        int oldTag = -1, newTag = -1;
        MappingDataGetEntry(m_tag, m_mapping->GetTag(), i, &oldTag, &newTag, &result);
        EXPECT_EQ(result, ResultTypeOk);
        EXPECT_EQ(oldTag, expected[i][0]);
        EXPECT_EQ(newTag, expected[i][1]);
    }
    int newTag = -1;
    // With a null oldTag pointer, only newTag is filled.
    MappingDataGetEntry(m_tag, m_mapping->GetTag(), 1, nullptr, &newTag, &result);
    EXPECT_EQ(newTag, m_block);
    int untouched = -1;
    // Index 3 equals the count. The call still returns Ok but writes nothing, and removing index 3
    // is also Ok. Removing index 0 is what drops the count to 2.
    MappingDataGetEntry(m_tag, m_mapping->GetTag(), 3, &untouched, nullptr, &result);
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(untouched, -1);
    MappingDataRemoveEntry(m_tag, m_mapping->GetTag(), 3, &result);
    EXPECT_EQ(result, ResultTypeOk);
    MappingDataRemoveEntry(m_tag, m_mapping->GetTag(), 0, &result);
    EXPECT_EQ(MappingDataGetEntryCount(m_tag, m_mapping->GetTag(), &result), 2);
}

TEST_F(MappingDataApiTest, ANegativeIndexOrAnotherObjectIsABadArgumentWithChecksOnAndOff)
{
    m_mapping->AddEntry(1, 10);
    Interaction::SetAllowMultipleInteractions(true);
    // An object on a second interaction, whose tag is then handed to calls made on m_tag.
    auto* elsewhere = new MappingData(TagManager::FindInteractionFromTag(NewInteraction()));
    const int other = elsewhere->GetTag();
    for (bool checksOn : {true, false}) {
        // Labels every failure with the check setting that produced it.
        SCOPED_TRACE(checksOn ? "checks on" : "checks off");
        m_interaction->SetCheckArguments(checksOn);
        ResultType result = ResultTypeOk;
        int oldTag = -1;
        // Index -1 is refused in both settings, and the output is left at -1.
        MappingDataGetEntry(m_tag, m_mapping->GetTag(), -1, &oldTag, nullptr, &result);
        EXPECT_EQ(result, ResultTypeBadArgument);
        EXPECT_EQ(oldTag, -1);
        result = ResultTypeOk;
        MappingDataRemoveEntry(m_tag, m_mapping->GetTag(), -1, &result);
        EXPECT_EQ(result, ResultTypeBadArgument);
        // The refused remove must leave the one entry in place.
        EXPECT_EQ(m_mapping->GetEntryCount(), 1);
        result = ResultTypeOk;
        // Handing the interaction's own tag where a mapping-data tag belongs gives 0 and
        // BadArgument.
        EXPECT_EQ(MappingDataGetEntryCount(m_tag, m_interaction->GetTag(), &result), 0);
        EXPECT_EQ(result, ResultTypeBadArgument);
        result = ResultTypeOk;
        // Another interaction's mapping data is refused. The check after the loop confirms no
        // entry reached it.
        MappingDataAddEntry(m_tag, other, 1, 0, &result);
        EXPECT_EQ(result, ResultTypeBadArgument);
    }
    EXPECT_EQ(elsewhere->GetEntryCount(), 0);
    elsewhere->Destroy();
}

// Each pointer is journalled before the call as its value, an address or null, as every pointer
// an application hands in, whether the interaction is known or not; what the call hands back
// through them is written nowhere: the record holds no output values.
TEST_F(MappingDataApiTest, ReadingCallsAreQueriesAndGetEntryJournalsItsPointersAndNoOutputs)
{
    m_mapping->AddEntry(1, 10);
    OpenJournalFile();
    ResultType result = ResultTypeFail;
    int oldTag = 0, newTag = 0;
    // Four calls follow, and each becomes one record: this one with a null newTag, a count, a read
    // at index 5 past the end, and a read on an unknown interaction.
    MappingDataGetEntry(m_tag, m_mapping->GetTag(), 0, &oldTag, nullptr, &result);
    MappingDataGetEntryCount(m_tag, m_mapping->GetTag(), &result);
    MappingDataGetEntry(m_tag, m_mapping->GetTag(), 5, &oldTag, &newTag, &result);
    MappingDataGetEntry(kUnknownTag, m_mapping->GetTag(), 0, &oldTag, &newTag, &result);
    // Only the last call's result is checked: the unknown interaction is refused, yet its record
    // is still written.
    EXPECT_EQ(result, ResultTypeBadArgument);
    const std::vector<XMLTreeNode> records = Records(ReadJournal());
    ASSERT_EQ(records.size(), 4u);
    // The arguments of a record by name in journal order: an address, a null pointer, a tag or
    // null, each with its direction.
    auto written = [](const XMLTreeNode& record, const char* name) {
        std::vector<std::string> found;
        for (const XMLTreeNode& argument : Children(record, "Argument")) {
            if (Attribute(argument, "name") != name)
                continue;
            const bool isNull = Attribute(argument, "isNull") == "true";
            // void* arguments are rendered as address or null pointer, and others as a tag or
            // null. Each string gets the argument's direction in front, such as "input address".
            const std::string value = Attribute(argument, "type") == "void*"
                                          ? (isNull ? "null pointer" : "address")
                                          : (isNull ? "null" : "tag " + Attribute(argument, "tag"));
            found.push_back(Attribute(argument, "argType") + " " + value);
        }
        return found;
    };
    EXPECT_EQ(Attribute(Argument(records[0], "mappingDataTag"), "type"), "MappingDataTag");
    EXPECT_EQ(oldTag, 1);
    EXPECT_EQ(written(records[0], "pOldTag"), (std::vector<std::string>{"input address"}));
    EXPECT_EQ(written(records[0], "pNewTag"), (std::vector<std::string>{"input null pointer"}));
    EXPECT_EQ(written(records[2], "pOldTag"), (std::vector<std::string>{"input address"}));
    // None of the three GetEntry records holds an output argument, though records 0 and 2 had
    // their pointers written to.
    for (int i : {0, 2, 3})
        EXPECT_EQ(CountArguments(records[i], "output"), 0) << i;
    // The call on an unknown interaction still records five input arguments.
    EXPECT_EQ(CountArguments(records[3], "input"), 5);
    // The count call's record holds its return value, 1, the single entry added.
    EXPECT_EQ(Attribute(records[1].GetChild("ReturnValue"), "value"), "1");
    // GetEntry is marked as a query, while RemoveEntry, which changes the object, is not.
    EXPECT_TRUE(FindApiCall("MappingDataGetEntry")->properties->IsQuery());
    EXPECT_FALSE(FindApiCall("MappingDataRemoveEntry")->properties->IsQuery());
}

}  // namespace
}  // namespace testing
}  // namespace QEL
