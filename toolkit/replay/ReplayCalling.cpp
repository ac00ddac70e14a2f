// Calling a recorded function again and comparing: the record's values are handed to the call's
// adapter, the outputs, the result and the return value it gives are compared with the record,
// and the objects the call made are mapped onto the recorded ones for later records.
#include "replay/JournalReplay.h"

#include "core/enums/EnumNames.h"
#include "core/kernel/KernelFacade.h"
#include "core/maths/Tolerance.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "core/objects/TaggedEntity.h"
#include "replay/JournalRecordReading.h"
#include "replay/RecordedRejections.h"
#include "replay/ReplayRegistry.h"

#include <cmath>
#include <stdexcept>

namespace QEL {

using namespace journalrecord;

namespace {

ReplayInteractionLoad s_interactionLoad = nullptr;

// A load of an interaction from a save file is made again (not skipped): the interaction it
// gives is the one later records name, and skipping it would leave them naming none.
const char* const s_interactionLoadName = "DebugLoadInteraction";

// The calls that write through places they journal as addresses alone, nothing of what they
// write: the replayed call gets a place of its own for each, and nothing is compared there.
// Any other address without its value cannot be called with.
const char* const s_placesWithoutValues[] = {"MappingDataGetEntry"};

bool WritesPlacesWithoutValues(const std::string& function)
{
    for (const char* name : s_placesWithoutValues)
        if (function == name)
            return true;
    return false;
}

}  // namespace

void SetReplayInteractionLoad(ReplayInteractionLoad load) { s_interactionLoad = load; }

// The values of one call record: as recorded, and as the replayed call gives them.
struct JournalReplay::RecordedCall {
    int count = 0;
    std::vector<ReplayValue> recorded;
    std::vector<ReplayValue> replayed;
    // An output journalled by its address before the call and by its value after it is called
    // with the value in the address's place.
    std::vector<int> valueOfAddress;
    std::vector<bool> isAddressedValue;
    std::vector<int> priorLengths;
    bool isResultType = false;
    ReplayValue returnValue;
};

bool JournalReplay::CallRecordedFunction(std::vector<ReplayValue>& arguments,
                                         ReplayValue& returnValue)
{
    if (m_functionName != s_interactionLoadName || !s_interactionLoad)
        return CallReplayFunction(m_functionName, arguments, &returnValue);
    // The file's name and the result, as the adapter of an int(const char*, ResultType*) call
    // would take them.
    if (arguments.size() != 2)
        throw std::invalid_argument("Unexpected number of arguments");
    const char* path = arguments[0].GetString();
    ResultType* result = arguments[1].GetResultTypePointer();
    returnValue.SetInt(s_interactionLoad(path, result));
    return true;
}

bool JournalReplay::ReadRecordedCall(RecordedCall& call, ReplayStep& step)
{
    const int count = call.count = GetChildElementCount(s_argument);
    call.recorded.assign(static_cast<size_t>(count), ReplayValue());
    call.valueOfAddress.assign(static_cast<size_t>(count), -1);
    call.isAddressedValue.assign(static_cast<size_t>(count), false);
    call.priorLengths.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const bool read = ReadArgument(call.recorded[i], call.isResultType, -1);
        call.priorLengths[i] = m_priorLength;
        if (!read) {
            // The argument's place goes before what the reading said of it; it is written
            // only now, as most records read clean.
            const std::string detail = m_errorText.str();
            const std::string argumentName = m_argumentName;
            bool isAddress = false;
            const int value = FindValueOfAddress(i, count, isAddress);
            if (value >= 0) {
                call.valueOfAddress[i] = value;
                call.isAddressedValue[value] = true;
                m_errorText.str("");
                continue;
            }
            if (isAddress && WritesPlacesWithoutValues(m_functionName)) {
                call.recorded[i].SetInt(0);
                call.recorded[i].SetDirection(ReplayDirectionInput);
                m_errorText.str("");
                continue;
            }
            Report(step, ReplayProcessingFailure)
                << "  [arg #" << i << " '" << argumentName << "'] " << detail;
            step.ok = false;
            return false;
        }
        // An output may name what only the call makes: what its reading said is no failure.
        m_errorText.str("");
    }
    call.replayed = call.recorded;
    for (int i = 0; i < count; ++i) {
        ReplayValue& value = call.replayed[i];
        if (value.GetDirection() != ReplayDirectionOutput)
            continue;
        value.Clear();
        // A call that appends to the caller's array starts from what the array held, as it
        // did when it was recorded; tags among them were alive before the call and read as such.
        const int prior = call.priorLengths[i];
        if (prior > 0 && value.GetKind() == ReplayValueKindTagArray && !value.IsNull()) {
            const Array<int>& tags = call.recorded[i].GetTagArray();
            Array<int> kept;
            for (int k = 0; k < prior && k < tags.GetSize(); ++k)
                kept.Add(tags[k]);
            value.SetTagArray(kept);
            value.SetDirection(ReplayDirectionOutput);
        }
    }
    return true;
}

void JournalReplay::MakeRecordedCall(RecordedCall& call, ReplayStep& step)
{
    const int count = call.count;
    std::vector<ReplayValue>& replayedValues = call.replayed;
    // The candidates the application refused while recording are refused again, and only
    // during this record's call.
    Interaction* rejecting = m_activeInteraction;
    const int activeTag = GetActiveInteractionTag();
    LoadRecordedRejections(rejecting, *this);
    // Values the call journals beyond its parameters sit last before the result: the call is
    // made without them and they are remade after it. A record without them (all inputs
    // there) is called as it stands.
    ReplayRecordedOutputs remakeOutputs = nullptr;
    const int extra = GetReplayRecordedOutputs(m_functionName, &remakeOutputs);
    const int firstExtra = count - (call.isResultType ? 1 : 0) - extra;
    bool withExtra = extra > 0 && firstExtra >= 0;
    for (int i = firstExtra; withExtra && i < firstExtra + extra; ++i)
        withExtra = call.recorded[i].GetDirection() == ReplayDirectionOutput;
    std::vector<int> callSlots;
    for (int i = 0; i < count; ++i)
        if ((!withExtra || i < firstExtra || i >= firstExtra + extra) && !call.isAddressedValue[i])
            callSlots.push_back(call.valueOfAddress[i] >= 0 ? call.valueOfAddress[i] : i);
    std::vector<ReplayValue> callValues;
    callValues.reserve(callSlots.size());
    for (int slot : callSlots)
        callValues.push_back(replayedValues[slot]);
    try {
        const bool called = CallRecordedFunction(callValues, call.returnValue);
        for (size_t c = 0; called && c < callSlots.size(); ++c)
            replayedValues[callSlots[c]] = callValues[c];
        if (called && withExtra) {
            for (int i = 0, c = 0; i < count; ++i)
                if (i < firstExtra || i >= firstExtra + extra)
                    replayedValues[i] = callValues[c++];
            std::vector<ReplayValue> outputs(static_cast<size_t>(extra));
            remakeOutputs(m_activeInteraction ? m_activeInteraction->GetTag() : 0, outputs);
            for (int k = 0; k < extra; ++k) {
                outputs[k].SetDirection(ReplayDirectionOutput);
                replayedValues[firstExtra + k] = outputs[k];
            }
        }
        if (!called) {
            m_errorText << "Failed to call replay function for " << m_functionName << " ("
                        << m_index << ")";
            step.status = ReplayNotSupported;
            step.replayed = step.stepped = ResultTypeNotSupported;
            step.ok = false;
        }
    } catch (const std::invalid_argument& error) {
        Report(step, ReplayFailure) << " Error:  [" << error.what() << "]";
        step.replayed = step.stepped = ResultTypeFail;
        step.ok = false;
    }
    // A call that destroyed the active interaction (its own destroy, or a reset of them all)
    // leaves nothing to reject for or to compare against.
    if (m_activeInteraction &&
        TagManager::FindInteractionFromTag(activeTag) != m_activeInteraction) {
        m_activeInteraction = nullptr;
        rejecting = nullptr;
    }
    ClearRecordedRejections(rejecting);
}

void JournalReplay::CompareRecordedCall(RecordedCall& call, ReplayStep& step)
{
    const int count = call.count;
    for (int i = 0; i < count; ++i) {
        const bool isResult = call.isResultType && i == count - 1;
        if (isResult)
            step.replayed = call.replayed[i].GetInt();
        if (call.recorded[i] == call.replayed[i])
            continue;
        if (isResult) {
            Report(step, ReplayResultDiffers)
                << " journal result [" << ResultName(call.recorded[i].GetInt())
                << "] not equal to replay result [" << ResultName(step.replayed) << "]";
            break;
        }
        bool same = false;
        if (call.recorded[i].GetDirection() == ReplayDirectionOutput) {
            // The call may have made the objects its output names: they resolve now.
            MapOutputTags(i, call.replayed[i]);
            bool unused = false;
            ReplayValue reread;
            m_replayedOutput = &call.replayed[i];
            step.ok = ReadArgument(reread, unused, i) && step.ok;
            m_replayedOutput = nullptr;
            m_errorText.str("");
            same = step.ok && reread == call.replayed[i];
        }
        if (!same) {
            Report(step, ReplayArgumentDiffers) << " argument " << i << " is different";
            break;
        }
    }
    if (step.ok && GetChildElementCount(s_returnValue) > 0)
        CompareReturnValue(call.returnValue, step);
}

void JournalReplay::ReplayRecordedCall(ReplayStep& step)
{
    RecordedCall call;
    if (!ReadRecordedCall(call, step))
        return;
    MakeRecordedCall(call, step);
    if (step.ok)
        CompareRecordedCall(call, step);
}

void JournalReplay::MapOutputTags(int argumentIndex, ReplayValue& replayed)
{
    XMLElementScope scope(this, s_argument, argumentIndex);
    std::string type;
    if (!scope.IsOpen() || !DoIO("type", type))
        return;
    // Bodies journalled first here were made by the call: the replayed call made its own.
    std::set<int> madeHere;
    for (int b = 0, bodies = GetChildElementCount(s_body); b < bodies; ++b) {
        XMLElementScope body(this, s_body, b);
        int id = 0;
        if (body.IsOpen() && DoIO("id", id))
            madeHere.insert(id);
    }
    // A recorded tag with neither an entity id nor a body is found later only through the map.
    auto mapTag = [this, &madeHere](int live) {
        int bodyId = 0, recorded = 0, id = 0;
        DoIO("bodyId", bodyId);
        DoIO("tag", recorded);
        DoIOIDReference("id", id);
        std::string type;
        DoIO("type", type);
        if (bodyId == 0 && recorded != 0 && id == 0 && live != 0 && EndsWith(type, "Tag") &&
            type != "InteractionTag" && m_tagMap.find(recorded) == m_tagMap.end())
            m_tagMap[recorded] = live;
        // A kernel entity the call made gets the kernel's next identifier, which need not be
        // the recorded one: the entity of the same class on the same body that the replayed
        // call gave in its place stands for it from now on, unless it already stands for
        // another.
        const int classCode = bodyId != 0 ? KernelClassFromString(type) : KernelClassNull;
        // A body the call made (a piece split off another) is the live body the replayed call
        // gave in its place, not the journal's copy of it.
        if (classCode == KernelClassBody && madeHere.count(bodyId) && live != 0 &&
            GetEntityClass(live) == KernelClassBody) {
            int bodyIndex = 0;
            DoIO("bodyIndex", bodyIndex);
            if (!m_bodyMap.count({bodyId, bodyIndex}))
                m_bodyMap[{bodyId, bodyIndex}] = live;
            return;
        }
        if (classCode == KernelClassNull || classCode == KernelClassBody || id <= 0 || live == 0 ||
            GetEntityClass(live) != classCode)
            return;
        int bodyIndex = 0;
        DoIO("bodyIndex", bodyIndex);
        const int liveBody = GetOwningBody(live);
        if (madeHere.count(bodyId) && liveBody != 0 && !m_bodyMap.count({bodyId, bodyIndex}))
            m_bodyMap[{bodyId, bodyIndex}] = liveBody;
        const int body = FindRecordedBody(bodyId, bodyIndex);
        if (body == 0 || liveBody != body || FindEntityByIdentifier(body, classCode, id) == live)
            return;
        for (const auto& entry : m_entityMap)
            if (entry.second == live)
                return;
        m_entityMap[std::make_tuple(bodyId, bodyIndex, classCode, id)] = live;
    };
    if (type == "TagArray" && replayed.GetKind() == ReplayValueKindTagArray && !replayed.IsNull()) {
        const Array<int>& tags = replayed.GetTagArray();
        int length = 0;
        DoIO("length", length);
        if (length != tags.GetSize())
            return;
        for (int i = 0; i < length; ++i) {
            XMLElementScope element(this, s_element);
            if (!element.IsOpen())
                return;
            mapTag(tags[i]);
        }
    } else if (EndsWith(type, "Tag") && replayed.GetKind() == ReplayValueKindInt &&
               !replayed.IsNull()) {
        mapTag(replayed.GetInt());
    }
}

void JournalReplay::CompareReturnValue(ReplayValue& returnValue, ReplayStep& step)
{
    XMLElementScope scope(this, s_returnValue);
    std::string type;
    int recordedTag = 0;
    if (!DoIO("type", type) || !DoIO("tag", recordedTag)) {
        Fail(step, "has an unreadable return value");
        return;
    }
    // The return value differs: this replaces what an argument or the result said before.
    auto differs = [this, &step](auto recorded, auto replayed) {
        Report(step, ReplayReturnValueDiffers)
            << " journal return value [" << recorded << "] not equal to replay return value ["
            << replayed << "]";
    };
    bool ok = true;
    if (recordedTag > 0) {
        if (returnValue.GetKind() != ReplayValueKindInt) {
            Fail(step, "recorded a tag as its return value but returned no tag");
            return;
        }
        const int live = returnValue.GetInt();
        if (type == "InteractionTag") {
            m_tagMap[recordedTag] = live;
            m_activeInteraction = TagManager::FindInteractionFromTag(live);
            return;
        }
        if (!EndsWith(type, "Tag") || live == 0)
            return;
        m_seenTags[recordedTag] = live;
        int id = 0;
        if (DoIOIDReference("id", id) && id > 0) {
            TagManager* tags = m_activeInteraction ? m_activeInteraction->GetTagManager() : nullptr;
            TaggedEntity* created = tags ? tags->FindTaggedEntityFromTag(live) : nullptr;
            if (!created) {
                Fail(step, "returned no object of the interaction it was made in");
                return;
            }
            if (created->GetEntityId() == id)
                return;
            if (tags->FindTaggedEntityById(id)) {
                Report(step, ReplayReturnValueDiffers) << " returned an entity with a different ID";
                return;
            }
            // Later records name the object by the id it had when recorded.
            created->SetEntityId(id);
            return;
        }
        m_tagMap[recordedTag] = live;
        return;
    }
    switch (returnValue.GetKind()) {
        case ReplayValueKindInt: {
            int recorded = 0;
            if (IsEnumTypeName(type)) {
                std::string text;
                ok = DoIO("value", text) && ReadEnumValue(type, text, recorded);
            } else {
                ok = DoIO("value", recorded);
            }
            if (ok && recorded != returnValue.GetInt())
                differs(recorded, returnValue.GetInt());
            break;
        }
        case ReplayValueKindDouble: {
            double recorded = 0.0;
            ok = DoIO("value", recorded);
            if (ok && std::fabs(recorded - returnValue.GetDouble()) > s_linearTolerance)
                differs(recorded, returnValue.GetDouble());
            break;
        }
        case ReplayValueKindBool: {
            bool recorded = false;
            ok = DoIO("value", recorded, false);
            if (ok && recorded != returnValue.GetBool())
                differs(recorded, returnValue.GetBool());
            break;
        }
        case ReplayValueKindString: {
            std::string recorded;
            ok = DoIO(recorded);
            const char* replayed = returnValue.GetString();
            // A text recorded as null or empty matches a null or empty reply.
            const bool mismatch =
                !recorded.empty() ? (!replayed || recorded != replayed) : (replayed && *replayed);
            if (ok && mismatch)
                differs(recorded.empty() ? std::string("<Null>") : recorded,
                        replayed ? std::string(replayed) : std::string("<Null>"));
            break;
        }
        default:
            break;
    }
    if (!ok)
        Fail(step, "has an unreadable return value");
}

}  // namespace QEL
