// The journal replay engine on journals written by hand and on a journal of a real session:
// what each kind of record gives, and a session that replays clean after the toolkit is reset,
// with one changed record found at exactly its index.
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/debug/QelDebugApi.h"
#include "api/debug/QelJournalReplayApi.h"
#include "api/finding/QelRelationFindingApi.h"
#include "api/finding/QelRelationFindingOptionsApi.h"
#include "api/model/QelInstanceApi.h"
#include "api/model/QelMarkApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "api/model/QelTrackingApi.h"
#include "api/operations/QelModellingApi.h"
#include "api/operations/QelOptionObjectsApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/kernel/KernelFacade.h"
#include "model/relations/Relation.h"
#include "replay/JournalReplay.h"
#include "replay/ReplayRegistry.h"
#include "update/finding/RelationFinder.h"

#include <brennik.h>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace QEL {
namespace testing {
namespace {

// Reads the whole file in binary mode, so the bytes come back without newline translation and
// offsets found in the text match the file when it is written back.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Accept callback for the finder: it refuses perpendicular candidates and accepts every other
// type, whatever the other arguments are.
bool RefusePerpendicular(int, int, RelationType type, int, int, int, int, int, int)
{
    return type != RelationTypePerpendicular;
}

// Truncates before writing, so an edited journal shorter than the old one leaves no tail of the
// earlier file behind.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Fixture that writes journals to m_path, the same path OpenJournalFile records to, and steps a
// JournalReplay one record at a time.
class JournalReplayTest : public ApiTest {
protected:
    // A journal of the given records under the root.
    std::string Journal(const std::string& records)
    {
        // Every call overwrites the same file. An empty records string gives a root with no
        // records, which Start accepts with a count of zero.
        WriteText(m_path, "<?xml version=\"1.0\"?>\n<QELJournal>\n" + records + "</QELJournal>\n");
        return m_path;
    }

    // One step's outcome: the status, the result the replayed call gave, the result of the step
    // itself, and the error text left after it.
    struct StepOutcome {
        ReplayStatus status;
        ResultType replayed;
        ResultType stepped;
        std::string error;
    };
    // Starts from Success and Ok, which the outcome keeps for any pointer Step leaves unwritten.
    // The error text is read after the step, so it belongs to this step.
    StepOutcome StepOnce(JournalReplay& replay)
    {
        StepOutcome outcome{ReplaySuccess, ResultTypeOk, ResultTypeOk, ""};
        outcome.status = replay.Step(&outcome.replayed, &outcome.stepped);
        outcome.error = replay.GetLastError();
        return outcome;
    }
};

// Stepping must stay at the end both before any Start and after a Start on an empty journal. Each
// step past the end reports Fail as its stepped result.
TEST_F(JournalReplayTest, AJournalWithoutRecordsEndsAtEveryStep)
{
    JournalReplay replay;
    // Before any start there is nothing to step through.
    EXPECT_EQ(StepOnce(replay).status, ReplayEndOfJournal);

    // Starts at -1 so that the expected 0 proves Start wrote the count.
    int count = -1;
    ASSERT_EQ(replay.Start(Journal("").c_str(), &count), ResultTypeOk);
    EXPECT_EQ(count, 0);
    for (int i = 0; i < 2; ++i) {
        const StepOutcome outcome = StepOnce(replay);
        EXPECT_EQ(outcome.status, ReplayEndOfJournal);
        EXPECT_EQ(outcome.stepped, ResultTypeFail);
    }
}

// Two refusals: a file that does not exist, and a file whose root is QELXML instead of QELJournal.
// The empty path only selects the second case, which writes that file to m_path.
TEST_F(JournalReplayTest, AMissingFileOrAnotherRootCannotBeOpened)
{
    for (const std::string& path : {m_path + ".missing", std::string()}) {
        JournalReplay replay;
        if (path.empty())
            WriteText(m_path, "<?xml version=\"1.0\"?>\n<QELXML/>\n");
        int count = -1;
        EXPECT_EQ(replay.Start(path.empty() ? m_path.c_str() : path.c_str(), &count),
                  ResultTypeCouldNotOpenFile);
        // The count keeps its -1, so a refused Start leaves its out value unwritten, and the
        // replay then steps as if at its end.
        EXPECT_EQ(count, -1);
        EXPECT_EQ(StepOnce(replay).status, ReplayEndOfJournal);
    }
}

// One record each: what the step gives and the text it leaves.
TEST_F(JournalReplayTest, EachKindOfRecordGivesItsStatus)
{
    // One journal of records, the status and both results expected from stepping its first record,
    // and the exact error text.
    struct Case {
        const char* what;
        std::string records;
        ReplayStatus status;
        ResultType replayed;
        ResultType stepped;
        const char* error;
    };
    // The error texts are compared whole, including the two spaces after "(index)" where a
    // bracketed note follows. A forced failure fails even on a call that is skipped by default,
    // with replayed Ok and stepped Fail. A name with no adapter reports NotSupported in both
    // results. A face argument fails when it has no body, or when its bodyId is absent from the
    // journal or negative. A recorded result of 1000 names no ResultType.
    const std::vector<Case> cases = {
        {"ignored by default", "<Function index=\"1\" name=\"GetMarkCount\"/>", ReplayIgnored,
         ResultTypeOk, ResultTypeOk, ""},
        {"ignored by the journal",
         "<IgnoreFunction name=\"CreateMark\"/><Function index=\"1\" name=\"CreateMark\"/>",
         ReplayIgnored, ResultTypeOk, ResultTypeOk, ""},
        {"forced failure on an ignored record",
         "<Function index=\"4\" name=\"GetMarkCount\" forceFailure=\"true\"/>", ReplayFailure,
         ResultTypeOk, ResultTypeFail, "GetMarkCount (4)  [FORCED FAILURE]"},
        {"no adapter", "<Function index=\"2\" name=\"NoSuchCall\"/>", ReplayNotSupported,
         ResultTypeNotSupported, ResultTypeNotSupported,
         "Failed to call replay function for NoSuchCall (2)"},
        {"pointer argument",
         "<Function index=\"3\" name=\"CreateMark\"><Argument name=\"p\" type=\"void*\" "
         "value=\"0x1\" "
         "unhandled=\"true\"/></Function>",
         ReplayProcessingFailure, ResultTypeOk, ResultTypeFail, "CreateMark (3)  [arg #0 'p'] "},
        {"buffer of two",
         "<Function index=\"5\" name=\"CreateMark\"><Argument name=\"d\" type=\"double[]\" "
         "length=\"2\">"
         "<Element type=\"double\" value=\"1\"/><Element type=\"double\" "
         "value=\"2\"/></Argument></Function>",
         ReplayProcessingFailure, ResultTypeOk, ResultTypeFail, "CreateMark (5)  [arg #0 'd'] "},
        {"too many arguments for the adapter",
         "<Function index=\"6\" name=\"CreateMark\"><Argument name=\"a\" type=\"int\" value=\"1\"/>"
         "<Argument name=\"b\" type=\"int\" value=\"1\"/><Argument name=\"c\" type=\"int\" "
         "value=\"1\"/>"
         "</Function>",
         ReplayFailure, ResultTypeFail, ResultTypeFail,
         "CreateMark (6) Error:  [Unexpected number of arguments]"},
        {"kernel class outside a body",
         "<Function index=\"8\" name=\"GetMark\"><Argument name=\"f\" type=\"BQ_CLASS_face\" "
         "tag=\"9\"/>"
         "</Function>",
         ReplayProcessingFailure, ResultTypeOk, ResultTypeFail,
         "GetMark (8)  [arg #0 'f'] Unhandled type: [BQ_CLASS_face]"},
        {"body id not journalled",
         "<Function index=\"9\" name=\"GetMark\"><Argument name=\"f\" type=\"BQ_CLASS_face\" "
         "tag=\"9\" "
         "id=\"3\" bodyId=\"4\"/></Function>",
         ReplayProcessingFailure, ResultTypeOk, ResultTypeFail,
         "GetMark (9)  [arg #0 'f'] failed to find body using body ID: [4]"},
        {"negative body id",
         "<Function index=\"10\" name=\"GetMark\"><Argument name=\"f\" type=\"BQ_CLASS_face\" "
         "tag=\"9\" "
         "id=\"3\" bodyId=\"-5\"/></Function>",
         ReplayProcessingFailure, ResultTypeOk, ResultTypeFail,
         "GetMark (10)  [arg #0 'f'] failed to find body using body ID: [-5]"},
        {"result naming no result",
         "<Function index=\"11\" name=\"CreateMark\"><Argument name=\"result\" type=\"ResultType\" "
         "argType=\"output\" value=\"1000\"/></Function>",
         ReplayProcessingFailure, ResultTypeOk, ResultTypeFail,
         "CreateMark (11)  [arg #0 'result'] recorded result [1000] names no result"},
        {"checkpoint without its snapshot",
         "<Function index=\"12\" name=\"DebugJournalCheckpoint\"/>", ReplayFailure, ResultTypeOk,
         ResultTypeFail, "DebugJournalCheckpoint (12) carries no snapshot"},
        {"validity record without its objects",
         "<Function index=\"13\" name=\"DebugCheckValidity\"/>", ReplayFailure, ResultTypeOk,
         ResultTypeFail, "DebugCheckValidity (13) names no interaction and object to check"},
        {"the update's report", "<Function index=\"14\" name=\"GetReblendedFaces\"/>",
         ReplayIgnored, ResultTypeOk, ResultTypeOk, ""},
    };
    // Each case starts a fresh replay on a freshly written journal. The second step must reach the
    // end, which shows that the case held exactly one record.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        JournalReplay replay;
        ASSERT_EQ(replay.Start(Journal(each.records).c_str(), nullptr), ResultTypeOk);
        const StepOutcome outcome = StepOnce(replay);
        EXPECT_EQ(outcome.status, each.status);
        EXPECT_EQ(outcome.replayed, each.replayed);
        EXPECT_EQ(outcome.stepped, each.stepped);
        EXPECT_EQ(outcome.error, each.error);
        EXPECT_EQ(StepOnce(replay).status, ReplayEndOfJournal);
        // Interactions a case's record made would otherwise carry into the next case.
        DestroyAllInteractions();
    }
}

// The calls a replay skips by default and the calls it has no adapter for, against the lists
// the journal format gives; a record of each is stepped alone. The differences are kept on
// purpose:
// - DebugLoadInteraction is made again rather than skipped: the interaction it loads is mapped,
//   so that later records reach it.
// - Skipped besides the listed ones: the update's timing, status and re-blend calls, whose
//   answers are the run's own (a replay takes its own times and has none of the application's
//   callbacks or lists); DebugSaveBodiesWithoutQELAttributes, which writes an application's
//   file; and DebugCheckShelledFace, a check that changes nothing a later record relies on.
//   Both are unregistered, so without the skip a replay would stop at them.
// - FeatureEdit is registered: a feature edit is made again through the procedure the
//   replaying application registers (an application pointer replays as null).
TEST_F(JournalReplayTest,
       TheDefaultSkippedAndUnregisteredCallsAreTheListedOnesBesideTheNamedDifferences)
{
    // Fifteen names are skipped by default according to the journal format's list.
    const std::set<std::string> listedSkipped = {"GetMarkCount",
                                                 "StartJournalling",
                                                 "StopJournalling",
                                                 "IsJournalling",
                                                 "GetTessikJournalling",
                                                 "GetBrennikJournalling",
                                                 "SetTessikJournalling",
                                                 "SetBrennikJournalling",
                                                 "AskVersion",
                                                 "ObjectSetApplicationData",
                                                 "ObjectGetApplicationData",
                                                 "DebugSaveInteraction",
                                                 "DebugLoadInteraction",
                                                 "GetReportChannel",
                                                 "OptionSetFindAcceptRelationCallback"};
    // Fifty-three names are listed as having no replay adapter.
    const std::set<std::string> listedUnregistered = {"AskVersion",
                                                      "DebugCheckShelledFace",
                                                      "DebugCheckValidity",
                                                      "DebugJournalCheckpoint",
                                                      "DebugJournalFailurePoint",
                                                      "DebugJournalReplayEnd",
                                                      "DebugJournalReplayGetLastError",
                                                      "DebugJournalReplayStart",
                                                      "DebugJournalReplayStep",
                                                      "DebugJournalReplayToCheckpoint",
                                                      "DebugJournalReplayToIndex",
                                                      "DebugLoadInteraction",
                                                      "DebugSaveBodiesWithoutQELAttributes",
                                                      "DebugSaveInteraction",
                                                      "FeatureEdit",
                                                      "FeatureGetProcedure",
                                                      "FeatureMapIdentifierToProcedure",
                                                      "FeatureProcedureDataGetAppData",
                                                      "FeatureProcedureDataSetAppData",
                                                      "FeatureSetProcedure",
                                                      "GetBrennikJournalling",
                                                      "GetFeatureProcedureCallback",
                                                      "GetFeatureTransformCallback",
                                                      "GetNextUniqueIdInTheInteraction",
                                                      "GetReportChannel",
                                                      "GetTessikJournalling",
                                                      "IsJournalling",
                                                      "ObjectGetApplicationData",
                                                      "ObjectSetApplicationData",
                                                      "OperationConfigured",
                                                      "OperationGetDirection",
                                                      "OperationGetDragPosition",
                                                      "OperationGetDragTransform",
                                                      "OperationGetDragValue",
                                                      "OperationGetObjects",
                                                      "OperationGetStartPosition",
                                                      "OperationGetType",
                                                      "OperationStarted",
                                                      "OptionGetFindAcceptRelationCallback",
                                                      "OptionSetFindAcceptRelationCallback",
                                                      "SetBrennikJournalling",
                                                      "SetBrennikJournallingBaseIndex",
                                                      "SetBrennikJournallingPrefix",
                                                      "SetFeatureProcedureCallback",
                                                      "SetFeatureTransformCallback",
                                                      "SetQELTestAppFeatureProcedureCallback",
                                                      "SetQELTestAppFeatureRemakeCallback",
                                                      "SetQELTestAppFeatureTransformCallback",
                                                      "SetTessikJournalling",
                                                      "SetTessikJournallingBaseIndex",
                                                      "SetTessikJournallingPrefix",
                                                      "StartJournalling",
                                                      "StopJournalling"};
    // A set drops duplicates silently, so these counts catch a name typed twice or lost from
    // either literal.
    ASSERT_EQ(listedSkipped.size(), 15u);
    ASSERT_EQ(listedUnregistered.size(), 53u);
    // DebugLoadInteraction is taken out of the skipped names, because the replay loads the
    // interaction again.
    const std::set<std::string> notSkipped = {"DebugLoadInteraction"};
    // Ten calls the replay skips in addition to the format's list.
    const std::set<std::string> skippedBeside = {
        "GetBuildTime",         "GetSolveTime",        "GetApplyTime",
        "GetFaceChangeTime",    "ResetUpdateTimes",    "SetStatusCallback",
        "GetReblendedFaces",    "ClearReblendedFaces", "DebugSaveBodiesWithoutQELAttributes",
        "DebugCheckShelledFace"};
    // Listed as unregistered, yet expected to have an adapter.
    const std::set<std::string> registeredBeside = {"FeatureEdit"};
    // Records the replay makes again through handlers of its own, not through the registry.
    const std::set<std::string> handled = {"DebugLoadInteraction", "DebugJournalCheckpoint",
                                           "DebugCheckValidity"};

    // std::set iterates in sorted order, as set_difference requires. That gives the 14 listed
    // names left after the removal plus the 10 extra ones: 24 skipped names in all.
    std::set<std::string> skipped;
    std::set_difference(listedSkipped.begin(), listedSkipped.end(), notSkipped.begin(),
                        notSkipped.end(), std::inserter(skipped, skipped.end()));
    skipped.insert(skippedBeside.begin(), skippedBeside.end());

    const auto& registry = GetReplayFunctionRegistry();
    // The registry's count must be 1 for FeatureEdit and 0 for every other listed name.
    for (const std::string& name : listedUnregistered)
        EXPECT_EQ(registry.count(name), registeredBeside.count(name)) << name;
    // Every exported call the registry has no adapter for is listed, or skipped beside the list.
    for (const ApiCallEntry& entry : GetApiCalls()) {
        const std::string name = entry.properties->name;
        if (!registry.count(name)) {
            EXPECT_TRUE(listedUnregistered.count(name) || skippedBeside.count(name)) << name;
        }
    }

    // The union of all three sets, each stepped as a lone record with no arguments.
    std::set<std::string> stepped = listedSkipped;
    stepped.insert(listedUnregistered.begin(), listedUnregistered.end());
    stepped.insert(skippedBeside.begin(), skippedBeside.end());
    // The skipped check comes first, so a name that is both skipped and unregistered, such as
    // AskVersion, must come back Ignored. A handled or registered name only has to not be ignored,
    // because with no arguments it may fail. Every other name must report NotSupported.
    for (const std::string& name : stepped) {
        SCOPED_TRACE(name);
        JournalReplay replay;
        ASSERT_EQ(
            replay.Start(Journal("<Function index=\"1\" name=\"" + name + "\"/>").c_str(), nullptr),
            ResultTypeOk);
        const ReplayStatus status = StepOnce(replay).status;
        if (skipped.count(name))
            EXPECT_EQ(status, ReplayIgnored);
        else if (handled.count(name) || registeredBeside.count(name))
            EXPECT_NE(status, ReplayIgnored);
        else
            EXPECT_EQ(status, ReplayNotSupported);
        // Keeps any interaction a handled record made from reaching the next name.
        DestroyAllInteractions();
    }
}

// A snapshot asking for more marks than any session keeps, or for fewer than none, refuses
// the journal at its start, before a mark or an interaction is made for it.
TEST_F(JournalReplayTest, AHostileSnapshotRefusesTheStart)
{
    // A mark count far above any session's, and a negative one, both placed in an Interaction
    // snapshot at the root.
    for (const char* count : {"1000000000", "-1"}) {
        SCOPED_TRACE(count);
        JournalReplay replay;
        const std::string records =
            std::string("<Interaction tag=\"3\" lastEntityId=\"0\" markCount=\"") + count +
            "\"><RelationFinder/></Interaction>";
        // A refused snapshot reports the same result as a file that cannot be opened.
        EXPECT_EQ(replay.Start(Journal(records).c_str(), nullptr), ResultTypeCouldNotOpenFile);
        // No interaction exists afterwards, so the refusal came before the snapshot's interaction
        // was made.
        EXPECT_EQ(TagManager::GetInteractionCount(), 0);
    }
}

// The application refused some of a find's candidates while recording; the replay, where no
// callback of the application's is installed, refuses the same ones, finds the relations the
// find recorded, and reaches them in later records.
TEST_F(JournalReplayTest, AReplayedFindRefusesWhatTheApplicationRefused)
{
    OpenJournalFile();
    ResultType result = ResultTypeOk;
    const int interaction = CreateInteraction(&result);
    const int block = brennik::build::Block(10, 20, 30);
    std::set<int> faces;
    GetBodyFaces(block, faces);
    // Stays 0 if no face points up. The loop keeps the last face whose midpoint normal has z above
    // 0.5, which is the single top face of the block.
    int top = 0;
    for (int face : faces) {
        Position point;
        Dir normal;
        EvaluateFaceMidpoint(face, &point, &normal);
        if (normal.z > 0.5)
            top = face;
    }
    const int instance = CreateInstance(interaction, block, nullptr, &result);
    ASSERT_EQ(result, ResultTypeOk);
    // Installed while recording. The replay is later checked to have no callback, yet it must
    // refuse the same candidates.
    OptionSetFindAcceptRelationCallback(interaction, &RefusePerpendicular, &result);
    // Parallel and perpendicular plane pairs are both searched, so the callback has perpendicular
    // candidates to refuse.
    for (FindRelationType type : {FindRelationTypeParallel, FindRelationTypePerpendicular})
        OptionSetFindRelationsData(interaction, type, FindGeometryTypePlane, FindGeometryTypePlane,
                                   1, &result);
    // Each group starts with the instance. The from group adds the top face; the to group is the
    // whole instance.
    Array<Array<int>> from, to;
    Array<int> topGroup, blockGroup;
    topGroup.Add(instance);
    topGroup.Add(top);
    blockGroup.Add(instance);
    from.Add(topGroup);
    to.Add(blockGroup);
    FindGeometricRelations(interaction, from, to, &result);
    ASSERT_EQ(result, ResultTypeOk);
    // With the perpendicular candidates refused, one relation is expected: the bottom face
    // parallel to the top.
    ASSERT_EQ(GetFoundRelations(interaction, nullptr, &result), 1) << "the bottom parallel only";
    // A later record names the relation the find made, known to the journal only from the
    // find's own record.
    const auto& found =
        RelationFinder::Of(TagManager::FindInteractionFromTag(interaction))->GetFoundRelations();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(GetFoundRelationLevel(interaction, found.begin()->first->GetTag(), &result), 1);
    ASSERT_EQ(result, ResultTypeOk);
    // The journal's call index after the last call, used as the number of records to step.
    const int functions = GetJournalCallIndex();
    ASSERT_EQ(CloseJournal(), 0);
    // The replay must start from nothing the recording left behind: no interactions, and a
    // restarted kernel session.
    DestroyAllInteractions();
    brennik::test::RestartSession();

    JournalReplay replay;
    ASSERT_EQ(replay.Start(m_path.c_str(), nullptr), ResultTypeOk);
    // Steps exactly the recorded calls. Each must replay or be ignored, including the record that
    // names the found relation.
    for (int i = 1; i <= functions; ++i) {
        const StepOutcome outcome = StepOnce(replay);
        EXPECT_TRUE(outcome.status == ReplaySuccess || outcome.status == ReplayIgnored)
            << replay.GetFunctionName() << ": " << ReplayStatusToString(outcome.status) << " "
            << outcome.error;
    }
    // The refusals lasted only for the find's own record.
    const int live = replay.GetActiveInteractionTag();
    // The replay's interaction has no callback left installed, yet the find there still found
    // exactly the one relation.
    EXPECT_EQ(OptionGetFindAcceptRelationCallback(live, &result), nullptr);
    EXPECT_EQ(GetFoundRelations(live, nullptr, &result), 1);
}

// A short session journalled through the exported calls: an interaction, a block as an
// instance without a transform, references, a mark, a relation rolled back and made again, a
// text set to empty, and a checkpoint.
class JournalRoundTripTest : public JournalReplayTest {
protected:
    // Records the session into m_path, then stores the count of journalled calls and the journal's
    // text before resetting.
    void RecordSession()
    {
        OpenJournalFile();
        ResultType result = ResultTypeOk;
        const int interaction = CreateInteraction(&result);
        ASSERT_EQ(result, ResultTypeOk);
        // Made with the default arguments. Its six faces become references, which puts CreateMark
        // at record 9.
        const int block = brennik::build::Block();
        std::set<int> faces;
        GetBodyFaces(block, faces);
        const int instance = CreateInstance(interaction, block, nullptr, &result);
        ASSERT_EQ(result, ResultTypeOk);
        Array<int> references;
        for (int face : faces) {
            references.Add(CreateReference(interaction, face, instance, &result));
            ASSERT_EQ(result, ResultTypeOk);
        }
        // The mark comes before the first relation, so rolling to it undoes that relation and the
        // same call can run again.
        const int mark = CreateMark(interaction, &result);
        Array<int> fixed;
        fixed.Add(references[0]);
        CreateRelation(interaction, RelationTypeFixed, fixed, &result);
        ASSERT_EQ(result, ResultTypeOk);
        RollToMark(interaction, mark, &result);
        ASSERT_EQ(result, ResultTypeOk);
        const int relation = CreateRelation(interaction, RelationTypeFixed, fixed, &result);
        ASSERT_EQ(result, ResultTypeOk);
        // A number that names no subtype is refused; it replays as the same number, not as the
        // first subtype.
        RelationSetSubtype(interaction, relation, references[0], static_cast<RelationSubtype>(9),
                           false, &result);
        ASSERT_EQ(result, ResultTypeBadArgument);
        // Setting the identifier to an empty string is expected to succeed. The read that follows
        // is journalled with a null string return value, which
        // AChangedRecordDiffersAtExactlyItsIndex edits.
        RelationSetApplicationIdentifier(interaction, relation, "", &result);
        ASSERT_EQ(result, ResultTypeOk);
        RelationGetApplicationIdentifier(interaction, relation, &result);
        DebugJournalCheckpoint(interaction, "end", false, &result);
        ASSERT_EQ(result, ResultTypeOk);
        // Taken before CloseJournal, so the count covers the session's calls only.
        m_functions = GetJournalCallIndex();
        ASSERT_EQ(CloseJournal(), 0);
        // Kept so the change test can edit copies of the original journal.
        m_journal = ReadText(m_path);
        // The replay starts from nothing the recording left behind.
        DestroyAllInteractions();
        brennik::test::RestartSession();
    }

    std::string m_journal;
    int m_functions = 0;
};

// The count Start reports must equal the number of calls recorded. Each step must advance the
// index by exactly one from 1, with stepped Ok, ignored records included.
TEST_F(JournalRoundTripTest, AReplayedSessionBehavesAsRecordedAtEveryStep)
{
    RecordSession();
    JournalReplay replay;
    int count = 0;
    ASSERT_EQ(replay.Start(m_path.c_str(), &count), ResultTypeOk);
    EXPECT_EQ(count, m_functions);
    for (int i = 1; i <= m_functions; ++i) {
        const StepOutcome outcome = StepOnce(replay);
        EXPECT_TRUE(outcome.status == ReplaySuccess || outcome.status == ReplayIgnored)
            << "record " << replay.GetIndex() << " " << replay.GetFunctionName() << ": "
            << ReplayStatusToString(outcome.status) << " " << outcome.error;
        EXPECT_EQ(replay.GetIndex(), i);
        EXPECT_EQ(outcome.stepped, ResultTypeOk);
    }
    // A nonzero active tag shows the replay made and tracks its own interaction.
    EXPECT_NE(replay.GetActiveInteractionTag(), 0);
    EXPECT_EQ(StepOnce(replay).status, ReplayEndOfJournal);
}

// Records that name what was gone when they were written: a deleted face, edges and vertices a
// call deleted before any record named them, a reference rolled back, and an interaction tag
// that names none. Each replays as the replay's own gone entity, object or tag.
TEST_F(JournalRoundTripTest, TagsOfWhatIsGoneReplayAsTheReplaysOwnGoneTags)
{
    // Records a deleted face, entities deleted alongside it, a rolled-back reference, and a tag
    // that names no interaction, then checks that each replays.
    OpenJournalFile();
    ResultType result = ResultTypeOk;
    const int interaction = CreateInteraction(&result);
    const int body = brennik::build::BlockWithBlend(2.0);
    int blend = 0;
    std::set<int> faces;
    GetBodyFaces(body, faces);
    // The blend is taken to be the face whose surface is a cylinder. The last such face found is
    // kept.
    for (int face : faces) {
        int surface = 0;
        if (BQ_FACE_ask_surf(face, &surface) == BQ_ERROR_no_errors &&
            GetEntityClass(surface) == KernelClassCylinder)
            blend = face;
    }
    ASSERT_NE(blend, 0);
    const int instance = CreateInstance(interaction, body, nullptr, &result);
    // The mark comes before the reference, so rolling back to it removes the reference.
    const int mark = CreateMark(interaction, &result);
    const int reference = CreateReference(interaction, blend, instance, &result);
    Array<int> deleted;
    deleted.Add(blend);
    DeleteFaces(interaction, deleted, CreateDeleteFacesOptions(interaction, &result), &result);
    ASSERT_EQ(result, ResultTypeOk);
    Array<int> records;
    // The deletion's tracking records must exist, because their old tags are what name entities
    // that are already gone.
    ASSERT_GT(TrackingGetBrennikMapData(interaction, &records, &result), 0);
    int goneOld = 0;
    // Counts old tags other than the blend that are no longer entities. Each bool adds 0 or 1.
    for (int i = 0; i < records.GetSize(); ++i) {
        Array<int> olds;
        TrackingDataGetOldTags(interaction, records[i], &olds, &result);
        for (int j = 0; j < olds.GetSize(); ++j)
            goneOld += olds[j] != blend && !IsEntity(olds[j]);
    }
    EXPECT_GT(goneOld, 0);  // the edges and vertices of the blend, never named alive
    // Referencing the deleted face must fail, and the replay must fail it the same way.
    CreateReference(interaction, blend, instance, &result);
    EXPECT_NE(result, ResultTypeOk);
    RollToMark(interaction, mark, &result);
    // After the rollback, the reference is gone and asking for its entity is refused.
    ReferenceGetEntity(interaction, reference, &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
    // An offset of 1000 from the tag is expected to name no interaction, so the call is refused.
    OptionGetCheckArguments(interaction + 1000, &result);
    EXPECT_EQ(result, ResultTypeBadArgument);
    m_functions = GetJournalCallIndex();
    ASSERT_EQ(CloseJournal(), 0);
    DestroyAllInteractions();
    brennik::test::RestartSession();

    JournalReplay replay;
    ASSERT_EQ(replay.Start(m_path.c_str(), nullptr), ResultTypeOk);
    for (int i = 1; i <= m_functions; ++i) {
        const StepOutcome outcome = StepOnce(replay);
        EXPECT_TRUE(outcome.status == ReplaySuccess || outcome.status == ReplayIgnored)
            << "record " << replay.GetIndex() << " " << replay.GetFunctionName() << ": "
            << ReplayStatusToString(outcome.status) << " " << outcome.error;
    }
}

// Runs first to an index, then past it, then to a checkpoint. A fresh replay then runs to a
// checkpoint that does not exist.
TEST_F(JournalRoundTripTest, ReplayRunsToAnIndexOrToACheckpoint)
{
    RecordSession();
    {
        JournalReplay replay;
        ASSERT_EQ(replay.Start(m_path.c_str(), nullptr), ResultTypeOk);
        ResultType stepped = ResultTypeFail;
        // Stops once record 3 has replayed.
        EXPECT_EQ(replay.ReplayToIndex(3, nullptr, &stepped), ReplaySuccess);
        EXPECT_EQ(replay.GetIndex(), 3);
        EXPECT_EQ(stepped, ResultTypeOk);
        // An index already passed: one step, and the index is missed.
        EXPECT_EQ(replay.ReplayToIndex(2, nullptr, &stepped), ReplaySuccess);
        EXPECT_EQ(replay.GetIndex(), 4);
        EXPECT_EQ(stepped, ResultTypeBadArgument);
        ResultType result = ResultTypeFail;
        // Runs to the checkpoint named end, which is the last record of RecordSession.
        EXPECT_EQ(replay.ReplayToCheckpoint("end", &result), ReplaySuccess);
        EXPECT_EQ(result, ResultTypeOk);
        EXPECT_EQ(replay.GetFunctionName(), "DebugJournalCheckpoint");
    }
    // The first replay, ended with its scope, leaves interactions that must be cleared before the
    // second replay starts from nothing.
    DestroyAllInteractions();
    brennik::test::RestartSession();
    JournalReplay replay;
    ASSERT_EQ(replay.Start(m_path.c_str(), nullptr), ResultTypeOk);
    ResultType result = ResultTypeOk;
    // An unknown checkpoint runs to the end of the journal, returning EndOfJournal with
    // BadArgument.
    EXPECT_EQ(replay.ReplayToCheckpoint("no such checkpoint", &result), ReplayEndOfJournal);
    EXPECT_EQ(result, ResultTypeBadArgument);
}

// One recorded value changed by hand differs at exactly its record, with its text; a record
// changed in two values says one difference.
TEST_F(JournalRoundTripTest, AChangedRecordDiffersAtExactlyItsIndex)
{
    // One edit to a record, the line expected to report the difference, and an optional second
    // edit inside the same record.
    struct Change {
        const char* record;
        const char* from;  // the first text after the record's name that is replaced
        const char* to;
        const char* differs;  // the function name, the status and the text after the index
        // A second text of the record replaced, or none.
        const char* alsoFrom = nullptr;
        const char* alsoTo = nullptr;
    };
    // In the first case, RollToMark's recorded result becomes Fail while the replay gets Ok. In
    // the second, the recorded null return becomes "bolt". The third makes both edits in one
    // record, and the expected line is still the single return-value difference.
    const Change changes[] = {
        {"RollToMark", "value=\"ResultTypeOk\"", "value=\"ResultTypeFail\"",
         "RollToMark ReplayResultDiffers ) journal result [ResultTypeFail] not equal to replay "
         "result "
         "[ResultTypeOk]"},
        {"RelationGetApplicationIdentifier", "<ReturnValue type=\"String\" isNull=\"true\"/>",
         "<ReturnValue type=\"String\">bolt</ReturnValue>",
         "RelationGetApplicationIdentifier ReplayReturnValueDiffers ) journal return value [bolt] "
         "not "
         "equal to replay return value [<Null>]"},
        // Differing in its result too, the record says one thing: the return value its status
        // names.
        {"RelationGetApplicationIdentifier", "<ReturnValue type=\"String\" isNull=\"true\"/>",
         "<ReturnValue type=\"String\">bolt</ReturnValue>",
         "RelationGetApplicationIdentifier ReplayReturnValueDiffers ) journal return value [bolt] "
         "not "
         "equal to replay return value [<Null>]",
         "value=\"ResultTypeOk\"", "value=\"ResultTypeFail\""},
    };
    RecordSession();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.record);
        // Finds the first record with this name. The from text is then searched after it, so it is
        // that record's own value, as long as the record holds one.
        const size_t record = m_journal.find(std::string("name=\"") + change.record + "\"");
        ASSERT_NE(record, std::string::npos);
        const size_t at = m_journal.find(change.from, record);
        ASSERT_NE(at, std::string::npos);
        // Each change edits a copy, so every case starts from the unedited journal.
        std::string changed = m_journal;
        changed.replace(at, std::string(change.from).size(), change.to);
        if (change.alsoFrom) {
            const size_t also = changed.find(change.alsoFrom, record);
            // The second edit must fall before the next Function element, which keeps both edits
            // inside the same record.
            ASSERT_LT(also, changed.find("<Function", record));
            changed.replace(also, std::string(change.alsoFrom).size(), change.alsoTo);
        }
        WriteText(m_path, changed);

        JournalReplay replay;
        ASSERT_EQ(replay.Start(m_path.c_str(), nullptr), ResultTypeOk);
        std::vector<std::string> differing;
        // Steps until the end, collecting every record that neither replayed nor was ignored.
        for (ReplayStatus status = ReplaySuccess; status != ReplayEndOfJournal;) {
            const StepOutcome outcome = StepOnce(replay);
            status = outcome.status;
            if (status != ReplaySuccess && status != ReplayIgnored &&
                status != ReplayEndOfJournal) {
                const std::string text = outcome.error;
                // A prefix such as "RollToMark (7" is stripped when the error starts with it. That
                // leaves ") journal result ...", which is why the expected texts begin with ")".
                const std::string prefix =
                    replay.GetFunctionName() + " (" + std::to_string(replay.GetIndex());
                differing.push_back(
                    replay.GetFunctionName() + " " + ReplayStatusToString(status) + " " +
                    (text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text));
            }
        }
        // Exactly one difference: the edited record differs, and every record after it still
        // replays.
        ASSERT_EQ(differing.size(), 1u);
        EXPECT_EQ(differing[0], change.differs);
        // Resets the interactions and the kernel so that the next change replays from nothing.
        DestroyAllInteractions();
        brennik::test::RestartSession();
    }
}

// An interaction loaded from a save file while recording is loaded again from that file, and
// the records after the load reach it.
TEST_F(JournalRoundTripTest, AnInteractionLoadedFromAFileIsLoadedAgainAndReached)
{
    // The saved interaction sits beside the journal and is removed at the end.
    const std::string saved = m_path + ".interaction.xml";
    OpenJournalFile();
    ResultType result = ResultTypeOk;
    const int first = CreateInteraction(&result);
    CreateInstance(first, brennik::build::Block(), nullptr, &result);
    ASSERT_EQ(result, ResultTypeOk);
    DebugSaveInteraction(first, saved.c_str(), &result);
    ASSERT_EQ(result, ResultTypeOk);
    // The original is destroyed before the load, so afterwards the loaded interaction is the only
    // one.
    DestroyInteraction(first, &result);
    const int loaded = DebugLoadInteraction(saved.c_str(), &result);
    ASSERT_EQ(result, ResultTypeOk);
    ASSERT_EQ(GetInstanceCount(loaded, &result), 1);
    // A record after the load that names the loaded interaction, which the replay must map to the
    // interaction it loads itself.
    CreateMark(loaded, &result);
    ASSERT_EQ(result, ResultTypeOk);
    const int functions = GetJournalCallIndex();
    ASSERT_EQ(CloseJournal(), 0);
    DestroyAllInteractions();
    brennik::test::RestartSession();

    JournalReplay replay;
    ASSERT_EQ(replay.Start(m_path.c_str(), nullptr), ResultTypeOk);
    for (int i = 1; i <= functions; ++i) {
        const StepOutcome outcome = StepOnce(replay);
        EXPECT_TRUE(outcome.status == ReplaySuccess || outcome.status == ReplayIgnored)
            << replay.GetFunctionName() << ": " << ReplayStatusToString(outcome.status) << " "
            << outcome.error;
        // The load must really run, not be skipped, because DebugLoadInteraction was taken out of
        // the default skip list.
        if (replay.GetFunctionName() == "DebugLoadInteraction") {
            EXPECT_EQ(outcome.status, ReplaySuccess);
        }
    }
    // The interaction the replay ends on must hold the one instance read from the saved file.
    Interaction* active = TagManager::FindInteractionFromTag(replay.GetActiveInteractionTag());
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(GetInstanceCount(active->GetTag(), &result), 1);
    std::remove(saved.c_str());
}

// A failure point the application recorded stops a replay there: the step fails with its text,
// and running to a later index or to the end stops at it.
TEST_F(JournalRoundTripTest, ARecordedFailurePointStopsTheReplayThere)
{
    // Records three calls: CreateInteraction as record 1, the failure point as record 2, and
    // CreateMark as record 3.
    OpenJournalFile();
    ResultType result = ResultTypeOk;
    const int interaction = CreateInteraction(&result);
    DebugJournalFailurePoint(&result);
    ASSERT_EQ(result, ResultTypeOk);
    CreateMark(interaction, &result);
    ASSERT_EQ(CloseJournal(), 0);
    DestroyAllInteractions();

    JournalReplay replay;
    ASSERT_EQ(replay.Start(m_path.c_str(), nullptr), ResultTypeOk);
    ResultType stepped = ResultTypeOk;
    // Asked to run to 3, the replay stops at the failure point. It returns Failure with index 2,
    // and stepped is BadArgument.
    EXPECT_EQ(replay.ReplayToIndex(3, nullptr, &stepped), ReplayFailure);
    EXPECT_EQ(replay.GetIndex(), 2);
    EXPECT_EQ(stepped, ResultTypeBadArgument);
    EXPECT_STREQ(replay.GetLastError(), "DebugJournalFailurePoint (2)  [FORCED FAILURE]");
}

// The exported replay calls: one replay at a time, and each call refused without one.
TEST_F(JournalRoundTripTest, TheReplayCallsDriveOneReplayAtATime)
{
    // With no replay active, every exported replay call is refused with ReplayInactive.
    ResultType result = ResultTypeOk;
    const char* name = "unset";
    EXPECT_EQ(DebugJournalReplayStep(nullptr, &name, nullptr, nullptr, &result), ReplayFailure);
    EXPECT_EQ(result, ResultTypeReplayInactive);
    // The name out value is cleared to null even when the call is refused.
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(DebugJournalReplayToCheckpoint("end", nullptr, &result), ReplayFailure);
    EXPECT_EQ(result, ResultTypeReplayInactive);
    EXPECT_STREQ(DebugJournalReplayGetLastError(&result), "");
    EXPECT_EQ(result, ResultTypeReplayInactive);
    DebugJournalReplayEnd(&result);
    EXPECT_EQ(result, ResultTypeReplayInactive);

    // A failed start keeps its replay until it is ended.
    DebugJournalReplayStart((m_path + ".missing").c_str(), nullptr, &result);
    EXPECT_EQ(result, ResultTypeCouldNotOpenFile);
    DebugJournalReplayStart(m_path.c_str(), nullptr, &result);
    EXPECT_EQ(result, ResultTypeReplayActive);
    DebugJournalReplayEnd(&result);
    EXPECT_EQ(result, ResultTypeOk);

    // RecordSession opens its own journal. It runs only after the replay has ended, so the two do
    // not meet.
    RecordSession();
    int interaction = -1;
    DebugJournalReplayStart(m_path.c_str(), &interaction, &result);
    ASSERT_EQ(result, ResultTypeOk);
    // The out interaction is 0 because no interaction existed at the journal's start. The first
    // step's out value then names the interaction it made.
    EXPECT_EQ(interaction, 0);  // the journal made its interaction itself
    int index = 0;
    ResultType replayed = ResultTypeFail;
    EXPECT_EQ(DebugJournalReplayStep(&index, &name, &replayed, &interaction, &result),
              ReplaySuccess);
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(name, "CreateInteraction");
    EXPECT_EQ(replayed, ResultTypeOk);
    EXPECT_NE(TagManager::FindInteractionFromTag(interaction), nullptr);
    // Record 9 is CreateMark, after CreateInteraction, CreateInstance and the six face references
    // at records 3 to 8.
    EXPECT_EQ(DebugJournalReplayToIndex(9, &index, &name, &replayed, nullptr, &result),
              ReplaySuccess);
    EXPECT_EQ(result, ResultTypeOk);
    EXPECT_EQ(index, 9);
    EXPECT_STREQ(name, "CreateMark");
    EXPECT_EQ(DebugJournalReplayToCheckpoint("end", &index, &result), ReplaySuccess);
    EXPECT_EQ(result, ResultTypeOk);
    // The checkpoint is the last recorded call, so its index equals the number of calls.
    EXPECT_EQ(index, m_functions);
    // A step past the end reports Fail while the replay stays active. GetLastError then succeeds
    // with an empty text.
    EXPECT_EQ(DebugJournalReplayStep(&index, &name, nullptr, nullptr, &result), ReplayEndOfJournal);
    EXPECT_EQ(result, ResultTypeFail);
    EXPECT_STREQ(DebugJournalReplayGetLastError(&result), "");
    EXPECT_EQ(result, ResultTypeOk);
    DebugJournalReplayEnd(&result);
    EXPECT_EQ(result, ResultTypeOk);
    // The replayed interaction stays with the application.
    EXPECT_NE(TagManager::FindInteractionFromTag(interaction), nullptr);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
