// The records the engine handles itself rather than by calling a function again: a checkpoint
// compares the snapshot it carries with the live interaction it was taken of, and a validity
// record reruns the validity check. Each is registered as the handler of its record name.
#include "replay/JournalReplay.h"

#include "core/journal/JournalWriter.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "core/persist/XMLData.h"
#include "replay/JournalRecordReading.h"
#include "replay/ReplayRegistry.h"

namespace QEL {

using namespace journalrecord;

namespace {
ReplayValidityCheck s_validityCheck = nullptr;
ReplayCheckpoint s_checkpoint = nullptr;
}  // namespace

void SetReplayCheckpoint(ReplayCheckpoint checkpoint) { s_checkpoint = checkpoint; }

void SetReplayValidityCheck(ReplayValidityCheck check) { s_validityCheck = check; }

void ReplayCheckpointRecord(JournalReplay& replay, ReplayStep& step)
{
    replay.m_isCheckpoint = true;
    bool bodyCompareOnly = false;
    // The interaction a checkpoint was taken of: with several live, each checkpoint compares
    // its own, not whichever was made or named last.
    Interaction* checkpointed = nullptr;
    const int count = replay.GetChildElementCount(s_argument);
    for (int i = 0; i < count; ++i) {
        XMLElementScope argument(&replay, s_argument, i);
        std::string name, type;
        replay.DoIO("name", name);
        replay.DoIO("type", type);
        if (name == "bodyCompareOnly") {
            replay.DoIO("value", bodyCompareOnly, false);
        } else if (name == "checkpointName") {
            replay.DoIO(replay.m_checkpointName);
        } else if (type == "InteractionTag") {
            int recorded = 0;
            replay.DoIO("tag", recorded);
            const auto mapped = replay.m_tagMap.find(recorded);
            if (mapped != replay.m_tagMap.end())
                checkpointed = TagManager::FindInteractionFromTag(mapped->second);
        }
    }
    if (!checkpointed)
        checkpointed = replay.m_activeInteraction;
    replay.CompareCheckpoint(checkpointed, bodyCompareOnly, step);
    if (step.ok && s_checkpoint && IsJournalOpen())
        s_checkpoint(checkpointed->GetTag(), replay.m_checkpointName.c_str(), bodyCompareOnly);
}

void ReplayValidityRecord(JournalReplay& replay, ReplayStep& step)
{
    ReplayValue interaction, object;
    bool isResultType = false;
    if (!replay.ReadArgument(interaction, isResultType, -1) ||
        !replay.ReadArgument(object, isResultType, -1)) {
        replay.Fail(step, "names no interaction and object to check");
        return;
    }
    step.ok = s_validityCheck && s_validityCheck(interaction.GetInt(), object.GetInt());
    if (!step.ok)
        replay.Report(step, ReplayCheckpointDiffers) << "  FAILED.";
}

namespace {
[[maybe_unused]] const bool s_checkpointHandled =
    RegisterReplayRecordHandler("DebugJournalCheckpoint", &ReplayCheckpointRecord);
[[maybe_unused]] const bool s_validityHandled =
    RegisterReplayRecordHandler("DebugCheckValidity", &ReplayValidityRecord);
}  // namespace

void JournalReplay::CompareCheckpoint(Interaction* live, bool bodyCompareOnly, ReplayStep& step)
{
    XMLElementScope scope(this, s_interaction);
    if (!scope.IsOpen()) {
        Fail(step, "carries no snapshot");
        return;
    }
    if (!live) {
        Fail(step, "names no live interaction to compare");
        return;
    }
    // The snapshot is built beside the live model, in a partition of its own, and leaves
    // nothing behind.
    const bool allowMultiple = Interaction::GetAllowMultipleInteractions();
    const int previousPartition = GetCurrentPartition();
    const int partition = CreateEmptyPartition();
    SetCurrentPartition(partition);
    Interaction::SetAllowMultipleInteractions(true);
    BeginBodyIdContext();
    XMLData data;
    Interaction* snapshot = data.CreateInteractionFromXML(*this);
    EndBodyIdContext();
    if (!snapshot)
        Fail(step, "carries a snapshot that cannot be built");
    else if (!snapshot->Compare(live, bodyCompareOnly, nullptr))
        Report(step, ReplayCheckpointDiffers) << " Interaction compare failed";
    if (snapshot)
        snapshot->Destroy();
    SetCurrentPartition(previousPartition);
    DeletePartition(partition);
    Interaction::SetAllowMultipleInteractions(allowMultiple);
}

}  // namespace QEL
