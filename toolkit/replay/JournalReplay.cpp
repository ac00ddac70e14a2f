#include "replay/JournalReplay.h"

#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "core/persist/XMLData.h"
#include "replay/JournalRecordReading.h"
#include "replay/ReplayRegistry.h"

namespace QEL {

using namespace journalrecord;

namespace {

// Recorded but never replayed: journalling control, application data, files and callbacks; the
// update's clock readings and reports, which a replay takes of its own run; and the shelled-face
// check, which changes nothing a later record could depend on.
const char* const s_defaultIgnoredFunctions[] = {
    "GetMarkCount",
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
    "GetReportChannel",
    "OptionSetFindAcceptRelationCallback",
    "DebugSaveBodiesWithoutQELAttributes",
    "GetBuildTime",
    "GetSolveTime",
    "GetApplyTime",
    "GetFaceChangeTime",
    "ResetUpdateTimes",
    "SetStatusCallback",
    "GetReblendedFaces",
    "ClearReblendedFaces",
    "DebugCheckShelledFace",
};

// Reads every "Body" child of the reader's current element into the body map.
void ReadBodies(XMLIO& reader)
{
    const int count = reader.GetChildElementCount(s_body);
    for (int i = 0; i < count; ++i) {
        int body = 0;
        int id = 0;
        reader.DoIOBody(body, id, false);
    }
}

}  // namespace

// The reader is made in journal mode: only then does the save-file reader take an
// "Interaction" snapshot as already entered by its caller and recreate its marks, so the
// interactions of a journal can be rebuilt at all.
JournalReplay::JournalReplay() : XMLIO(ForReading(), s_root, true)
{
    m_errorText.precision(16);
    m_errorText << std::boolalpha;
}

JournalReplay::~JournalReplay() = default;

int JournalReplay::GetActiveInteractionTag() const
{
    return m_activeInteraction ? m_activeInteraction->GetTag() : 0;
}

const char* JournalReplay::GetLastError()
{
    m_lastError = m_errorText.str();
    return m_lastError.c_str();
}

void JournalReplay::LoadIgnoredFunctions()
{
    m_ignoredFunctions.clear();
    for (const char* name : s_defaultIgnoredFunctions)
        m_ignoredFunctions.insert(name);
    const int count = GetChildElementCount("IgnoreFunction");
    for (int i = 0; i < count; ++i) {
        XMLElementScope scope(this, "IgnoreFunction", i);
        std::string name;
        if (scope.IsOpen() && DoIO("name", name) && !name.empty())
            m_ignoredFunctions.insert(name);
    }
}

// Each element is entered as the next of its name, not by its index: finding the n-th anew
// walks all before it, which over every record of a long journal grows with its square.
void JournalReplay::ReadBodiesOfRecords()
{
    const int functions = GetChildElementCount(s_function);
    for (int f = 0; f < functions; ++f) {
        XMLElementScope record(this, s_function, f == 0 ? 0 : -1);
        if (!record.IsOpen())
            return;
        ReadBodies(*this);
        const int arguments = GetChildElementCount(s_argument);
        for (int a = 0; a < arguments; ++a) {
            XMLElementScope argument(this, s_argument);
            if (!argument.IsOpen())
                break;
            ReadBodies(*this);
            // The bodies named inside a list of lists stand before the tag in its element.
            const int elements = GetChildElementCount(s_element);
            for (int e = 0; e < elements; ++e) {
                XMLElementScope element(this, s_element);
                ReadBodies(*this);
            }
        }
    }
}

ResultType JournalReplay::Start(const char* path, int* functionCount)
{
    ResultType result = ResultTypeOk;
    m_loaded = Load(path);
    if (!m_loaded) {
        result = ResultTypeCouldNotOpenFile;
    } else {
        LoadIgnoredFunctions();
        // The journal opened with several interactions allowed: the replay allows them too.
        if (GetChildElementCount(s_allowMultipleInteractions) > 0) {
            XMLElementScope allow(this, s_allowMultipleInteractions, 0);
            bool allowed = false;
            if (allow.IsOpen() && DoIO("value", allowed, false) && allowed)
                Interaction::SetAllowMultipleInteractions(true);
        }
        bool rebuilt = true;
        const int interactions = GetChildElementCount(s_interaction);
        for (int i = 0; i < interactions && rebuilt; ++i) {
            XMLElementScope snapshot(this, s_interaction, i);
            int recordedTag = 0;
            rebuilt = snapshot.IsOpen() && DoIO("tag", recordedTag) && recordedTag != 0;
            if (!rebuilt)
                break;
            XMLData data;
            Interaction* interaction = data.CreateInteractionFromXML(*this);
            rebuilt = interaction != nullptr;
            if (rebuilt) {
                m_activeInteraction = interaction;
                m_tagMap[recordedTag] = interaction->GetTag();
            }
        }
        // A snapshot that cannot be rebuilt refuses the journal: every record after it would
        // name an interaction that is not there.
        if (!rebuilt)
            result = ResultTypeCouldNotOpenFile;
        if (rebuilt && functionCount)
            *functionCount = GetChildElementCount(s_function);
        if (rebuilt)
            ReadBodiesOfRecords();
    }
    m_atStart = true;
    return result;
}

void JournalReplay::End()
{
    Clear();
    m_loaded = false;
    m_tagMap.clear();
    m_entityMap.clear();
    m_bodyMap.clear();
    m_functionName.clear();
    m_checkpointName.clear();
    m_index = 0;
    m_activeInteraction = nullptr;
    m_isCheckpoint = false;
}

void JournalReplay::WriteRecordName() { m_errorText << m_functionName << " (" << m_index << ")"; }

std::ostream& JournalReplay::Report(ReplayStep& step, ReplayStatus status)
{
    m_errorText.str("");
    m_errorText.clear();
    WriteRecordName();
    step.status = status;
    return m_errorText;
}

void JournalReplay::Fail(ReplayStep& step, const char* what)
{
    Report(step, step.status) << " " << what;
    step.ok = false;
}

ReplayStatus JournalReplay::Step(ResultType* replayedResult, ResultType* stepResult)
{
    ReplayStep step;
    m_errorText.str("");
    m_errorText.clear();

    const bool opened = m_loaded && BeginElement(s_function, m_atStart ? 0 : -1);
    m_atStart = false;
    m_isCheckpoint = false;
    if (!opened) {
        step.status = ReplayEndOfJournal;
        step.ok = false;
    } else if (!DoIO("name", m_functionName) || !DoIO("index", m_index)) {
        step.ok = false;
        m_errorText << "A record without a name or an index";
    } else {
        ReplayRecord(step);
    }
    if (!step.ok && step.stepped == ResultTypeOk)
        step.stepped = ResultTypeFail;
    if (replayedResult)
        *replayedResult = static_cast<ResultType>(step.replayed);
    if (stepResult)
        *stepResult = static_cast<ResultType>(step.stepped);
    if (!step.ok && step.status == ReplaySuccess)
        step.status = ReplayFailure;
    if (opened)
        EndElement(true);
    return step.status;
}

void JournalReplay::ReplayRecord(ReplayStep& step)
{
    // Records the engine answers itself (checkpoints, validity checks) have a handler of their
    // own; any other record is a call, unless its function is one the replay skips.
    const ReplayRecordHandler handler = FindReplayRecordHandler(m_functionName);
    const bool ignored = !handler && m_ignoredFunctions.count(m_functionName);
    if (ignored)
        step.status = ReplayIgnored;
    bool forceFailure = false;
    DoIO("forceFailure", forceFailure, false);
    if (forceFailure) {
        Report(step, ReplayFailure) << "  [FORCED FAILURE]";
        step.ok = false;
    } else if (handler) {
        handler(*this, step);
    } else if (!ignored) {
        ReplayRecordedCall(step);
    }
}

ReplayStatus JournalReplay::ReplayToIndex(int index, ResultType* replayedResult,
                                          ResultType* stepResult)
{
    ResultType replayed = ResultTypeOk;
    ResultType stepped = ResultTypeOk;
    ReplayStatus status = Step(&replayed, &stepped);
    while ((status == ReplaySuccess || status == ReplayIgnored) && m_index < index)
        status = Step(&replayed, &stepped);
    if (replayedResult)
        *replayedResult = replayed;
    if (stepResult)
        *stepResult = m_index == index ? stepped : ResultTypeBadArgument;
    return status;
}

ReplayStatus JournalReplay::ReplayToCheckpoint(const char* name, ResultType* result)
{
    ResultType stepped = ResultTypeOk;
    ResultType outcome = ResultTypeBadArgument;
    ReplayStatus status = Step(nullptr, &stepped);
    for (;;) {
        if (status == ReplayEndOfJournal || stepped != ResultTypeOk)
            break;
        if (m_isCheckpoint && (!name || !*name || m_checkpointName == name)) {
            outcome = stepped;
            break;
        }
        if (status != ReplaySuccess && status != ReplayIgnored)
            break;
        status = Step(nullptr, &stepped);
    }
    if (result)
        *result = outcome;
    return status;
}

ResultType JournalReplay::Play()
{
    ReplayStatus status = ReplaySuccess;
    while (status == ReplaySuccess || status == ReplayIgnored)
        status = Step(nullptr, nullptr);
    End();
    return ResultTypeOk;
}

}  // namespace QEL
