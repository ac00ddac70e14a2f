// Journals whose form a replay must take as it is: several interactions in one journal, a
// journal opened beside an interaction that already exists, pointers a call left alone, and
// journals that stop after their last whole record. Each is recorded through the exported calls and
// replayed in this process after the toolkit has been reset.
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/debug/QelDebugApi.h"
#include "api/model/QelInstanceApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/calls/QelSystemApi.h"
#include "core/kernel/KernelFacade.h"
#include "replay/JournalReplay.h"

#include <fstream>
#include <iterator>
#include <set>

namespace QEL {
namespace testing {
namespace {

class JournalReplayFormsTest : public ApiTest {
protected:
    // An interaction with a block and a reference to each of its faces.
    struct Modelled {
        int tag = 0;
        std::vector<int> references;
    };
    Modelled MakeBlockInteraction(double height)
    {
        Modelled made;
        ResultType result = ResultTypeOk;
        made.tag = CreateInteraction(&result);
        EXPECT_EQ(result, ResultTypeOk);
        const int block = brennik::build::Block(10, 20, height);
        const int instance = CreateInstance(made.tag, block, nullptr, &result);
        std::set<int> faces;
        GetBodyFaces(block, faces);
        for (int face : faces)
            made.references.push_back(CreateReference(made.tag, face, instance, &result));
        EXPECT_EQ(result, ResultTypeOk);
        return made;
    }

    // Closes the journal and starts the replay from nothing the recording left behind.
    void CloseAndReset()
    {
        ASSERT_EQ(CloseJournal(), 0);
        DestroyAllInteractions();
        Interaction::SetAllowMultipleInteractions(false);
        brennik::test::RestartSession();
    }

    // Steps to the end: the records that neither succeeded nor were ignored, with their texts.
    std::vector<std::string> ReplayAll(JournalReplay& replay, int* steps = nullptr)
    {
        std::vector<std::string> differing;
        int count = 0;
        for (;;) {
            ResultType replayed = ResultTypeOk, stepped = ResultTypeOk;
            const ReplayStatus status = replay.Step(&replayed, &stepped);
            if (status == ReplayEndOfJournal)
                break;
            ++count;
            if (status != ReplaySuccess && status != ReplayIgnored)
                differing.push_back(replay.GetFunctionName() + ": " + ReplayStatusToString(status) +
                                    " " + replay.GetLastError());
        }
        if (steps)
            *steps = count;
        return differing;
    }

    // Replays the journal to its end: every record succeeds or is ignored.
    void ExpectReplaysClean()
    {
        JournalReplay replay;
        ASSERT_EQ(replay.Start(m_path.c_str(), nullptr), ResultTypeOk);
        for (const std::string& line : ReplayAll(replay))
            ADD_FAILURE() << line;
    }

    std::string ReadJournalText()
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteJournalText(const std::string& text)
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out << text;
    }
};

// Objects of the first interaction named after a second was made: each record finds its objects
// in the interaction it names, so the calls are made as recorded and both checkpoints match.
TEST_F(JournalReplayFormsTest, RecordsFindTheirObjectsInTheInteractionTheyName)
{
    OpenJournalFile();
    ResultType result = ResultTypeOk;
    OptionSetAllowMultipleInteractions(true, &result);
    const Modelled first = MakeBlockInteraction(30);
    const Modelled second = MakeBlockInteraction(40);
    const int fixed =
        CreateRelation(first.tag, RelationTypeFixed, Array<int>(1, &first.references[2]), &result);
    ASSERT_EQ(result, ResultTypeOk);
    EXPECT_EQ(RelationGetType(first.tag, fixed, &result), RelationTypeFixed);
    // A relation made by the replay in the second interaction's numbering would collide here.
    CreateRelation(second.tag, RelationTypeFixed, Array<int>(1, &second.references[0]), &result);
    RelationGetReferenceCount(first.tag, fixed, &result);
    DebugJournalCheckpoint(first.tag, "first", false, &result);
    DebugJournalCheckpoint(second.tag, "second", false, &result);
    CloseAndReset();

    ExpectReplaysClean();
}

// A journal opened while an interaction exists and several are allowed holds that switch: the
// replay rebuilds the interaction and makes the second one as the application did.
TEST_F(JournalReplayFormsTest, AJournalOpenedBesideAnInteractionReplaysTheSecondOne)
{
    ResultType result = ResultTypeOk;
    OptionSetAllowMultipleInteractions(true, &result);
    const Modelled before = MakeBlockInteraction(30);
    OpenJournalFile();
    const Modelled made = MakeBlockInteraction(40);
    DebugJournalCheckpoint(before.tag, "before", false, &result);
    DebugJournalCheckpoint(made.tag, "made", false, &result);
    CloseAndReset();

    ExpectReplaysClean();
}

// A preview query refused before it wrote through its pointers (no preview to read) journals
// each address with a null value after it, and replays refused alike.
TEST_F(JournalReplayFormsTest, APointerTheCallLeftAloneReplaysAsTheAddressItWas)
{
    OpenJournalFile();
    ResultType result = ResultTypeOk;
    const Modelled made = MakeBlockInteraction(30);
    const int face = ReferenceGetEntity(made.tag, made.references[0], &result);
    double radius = 0.0, minor = 0.0;
    bool changed = false, minorChanged = false;
    DebugGetEntityPreviewReblend(made.tag, face, &radius, &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
    DebugGetEntityPreviewRadius(made.tag, face, &changed, &radius, &minorChanged, &minor, &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
    DebugJournalCheckpoint(made.tag, "end", false, &result);
    CloseAndReset();

    ExpectReplaysClean();
}

// A checkpoint whose snapshot cannot be built fails alone: each later snapshot is judged on
// what goes wrong in its own build, so the checkpoints after it still match.
TEST_F(JournalReplayFormsTest, ACheckpointThatCannotBeBuiltFailsAlone)
{
    OpenJournalFile();
    ResultType result = ResultTypeOk;
    const Modelled made = MakeBlockInteraction(30);
    for (const char* name : {"first", "second", "third", "fourth"})
        DebugJournalCheckpoint(made.tag, name, false, &result);
    CloseAndReset();
    std::string text = ReadJournalText();

    // The second snapshot's first reference names an instance that is not there.
    size_t second = text.find("name=\"DebugJournalCheckpoint\"");
    second = text.find("name=\"DebugJournalCheckpoint\"", second + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string instance = "instanceRef=\"";
    const size_t value = text.find(instance, second);
    ASSERT_NE(value, std::string::npos);
    const size_t end = text.find('"', value + instance.size());
    text.replace(value + instance.size(), end - value - instance.size(), "id999999");
    WriteJournalText(text);

    JournalReplay replay;
    ASSERT_EQ(replay.Start(m_path.c_str(), nullptr), ResultTypeOk);
    std::vector<std::string> failed;
    for (const std::string& line : ReplayAll(replay))
        failed.push_back(line);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find("cannot be built"), std::string::npos) << failed[0];
}

// A journal that stops after a whole record, with or without the zero bytes a killed writer
// leaves, or inside a record, replays up to its last whole record.
TEST_F(JournalReplayFormsTest, AJournalCutOffReplaysUpToItsLastWholeRecord)
{
    OpenJournalFile();
    ResultType result = ResultTypeOk;
    const Modelled made = MakeBlockInteraction(30);
    CreateRelation(made.tag, RelationTypeFixed, Array<int>(1, &made.references[0]), &result);
    ASSERT_EQ(result, ResultTypeOk);
    CloseAndReset();
    const std::string whole = ReadJournalText();

    // Cut after the third record's end.
    size_t third = 0;
    for (int k = 0; k < 3; ++k) {
        third = whole.find("</Function>", third);
        ASSERT_NE(third, std::string::npos);
        third += std::string("</Function>").size();
    }
    const size_t inside = whole.find("<Function", third) + 20;
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"after a record", whole.substr(0, third)},
        {"after a record and its line", whole.substr(0, third + 1)},
        {"after a record, zero bytes after it", whole.substr(0, third) + std::string(64, '\0')},
        {"inside a record", whole.substr(0, inside)},
        {"inside a record, zero bytes after it", whole.substr(0, inside) + std::string(64, '\0')},
        // Killed while a large record was written: its first bytes are still zero, the later
        // ones and every record after it are there.
        {"a record's first bytes zero, the rest written",
         whole.substr(0, third) + std::string(inside - third, '\0') + whole.substr(inside)},
        {"zero bytes inside a record, the rest written",
         whole.substr(0, inside) + std::string(64, '\0') + whole.substr(inside + 64)},
    };
    for (const Case& cut : cases) {
        SCOPED_TRACE(cut.what);
        WriteJournalText(cut.text);
        JournalReplay replay;
        int count = 0;
        ASSERT_EQ(replay.Start(m_path.c_str(), &count), ResultTypeOk);
        EXPECT_EQ(count, 3);
        int steps = 0;
        for (const std::string& line : ReplayAll(replay, &steps))
            ADD_FAILURE() << line;
        EXPECT_EQ(steps, 3);
        DestroyAllInteractions();
        brennik::test::RestartSession();
    }
}

}  // namespace
}  // namespace testing
}  // namespace QEL
