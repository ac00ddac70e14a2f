// Reading a record's arguments: each recorded value into a ReplayValue, every recorded tag turned
// into the tag of the live object, entity or partition that stands for it now.
#include "replay/JournalReplay.h"

#include "core/enums/EnumNames.h"
#include "core/kernel/AddOnFacade.h"
#include "core/kernel/KernelFacade.h"
#include "core/maths/Xform.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "core/objects/TaggedEntity.h"
#include "replay/JournalRecordReading.h"

#include <stdexcept>

namespace QEL {

namespace journalrecord {

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::char_traits<char>::length(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

bool BeginsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool ReadEnumValue(const std::string& type, const std::string& text, int& number)
{
    const size_t digits =
        text.find_first_not_of("0123456789", text.size() > 1 && text[0] == '-' ? 1 : 0);
    if (!text.empty() && text != "-" && digits == std::string::npos) {
        try {
            number = std::stoi(text);
            return true;
        } catch (const std::out_of_range&) {
            return false;
        }
    }
    return EnumFromString(type, text, number);
}

// The writer gives a result by its full name.
bool IsNamedResult(const std::string& text)
{
    int number = 0;
    return EnumFromString("ResultType", text, number) &&
           text == NameOfNumber(static_cast<const ResultType*>(nullptr), number);
}

const char* ResultName(int result)
{
    const char* name = ResultTypeToString(static_cast<ResultType>(result));
    return name ? name : "";
}

}  // namespace journalrecord

using namespace journalrecord;

bool IsIntegerReplayType(const std::string& type)
{
    return type == "int" || EndsWith(type, "Tag") || BeginsWith(type, "BQ_CLASS");
}

bool JournalReplay::ResolveRecordedTag(const std::string& type, int& tag)
{
    tag = 0;
    int bodyId = 0;
    DoIO("bodyId", bodyId);
    if (bodyId == 0) {
        int recorded = 0;
        DoIO("tag", recorded);
        if (recorded == 0)
            return DoIO("value", tag);
        const auto mapped = m_tagMap.find(recorded);
        const int mappedTag = mapped == m_tagMap.end() ? 0 : mapped->second;
        if (type == "InteractionTag") {
            tag = mappedTag;
            // A tag that named no interaction when recorded is handed on as it was, so the
            // replayed call is refused as the recorded one was, unless it names one now.
            if (mapped == m_tagMap.end() && !TagManager::FindInteractionFromTag(recorded))
                tag = recorded;
            // The objects a record names are those of the interaction it names: with several
            // live, that one, not the one made or named last, is where they are found.
            if (Interaction* named = TagManager::FindInteractionFromTag(tag))
                m_activeInteraction = named;
            return true;
        }
        if (EndsWith(type, "Tag")) {
            int id = 0;
            DoIOIDReference("id", id);
            if (id > 0 && m_activeInteraction) {
                TaggedEntity* entity =
                    m_activeInteraction->GetTagManager()
                        ? m_activeInteraction->GetTagManager()->FindTaggedEntityById(id)
                        : nullptr;
                if (!entity) {
                    m_errorText << " failed to find [" << type << "] entity using ID [" << id
                                << "]";
                    return false;
                }
                tag = entity->GetTag();
                m_seenTags[recorded] = tag;
                return true;
            }
            // Without an id the object was gone when recorded: it stands for what the tag
            // stood for when the replay last saw it.
            if (mapped == m_tagMap.end())
                ResolveGoneTag(recorded, tag);
            else
                tag = mappedTag;
            return true;
        }
        if (KernelClassFromString(type) == KernelClassPartition) {
            bool current = false;
            DoIO("isCurrentPartition", current, false);
            tag = mappedTag;
            if (tag == 0) {
                tag = current ? GetCurrentPartition() : CreateEmptyPartition();
                m_tagMap[recorded] = tag;
            }
            return true;
        }
        // A tag that named nothing alive when it was written.
        if (KernelClassFromString(type) == KernelClassNull && ResolveGoneTag(recorded, tag))
            return true;
        m_errorText << "Unhandled type: [" << type << "]";
        return false;
    }
    const int classCode = KernelClassFromString(type);
    // The writer names a body by id and by its index in the part; most parts hold one body.
    int bodyIndex = 0;
    DoIO("bodyIndex", bodyIndex);
    const int body = FindRecordedBody(bodyId, bodyIndex);
    if (body == 0) {
        m_errorText << "failed to find body using body ID: [" << bodyId << "]";
        return false;
    }
    int featureId = 0;
    DoIO("featureId", featureId);
    if (featureId != 0) {
        std::vector<int> features;
        FindPartFeatures(body, featureId, &features);
        if (features.empty()) {
            m_errorText << "failed to find feature using feature ID [" << featureId << "]";
            return false;
        }
        tag = features.front();
        return true;
    }
    if (classCode == KernelClassBody) {
        tag = body;
        return true;
    }
    if (classCode == KernelClassNull) {
        m_errorText << "Unhandled type: [" << type << "]";
        return false;
    }
    int id = 0;
    DoIOIDReference("id", id);
    const auto mapped = m_entityMap.find(std::make_tuple(bodyId, bodyIndex, classCode, id));
    if (id > 0 && mapped != m_entityMap.end() && GetEntityClass(mapped->second) == classCode)
        tag = mapped->second;
    else
        tag = id > 0 ? FindEntityByIdentifier(body, classCode, id) : body;
    if (tag == 0) {
        m_errorText << "failed to find [" << type << "] entity using entity ID [" << id << "]";
        return false;
    }
    int recorded = 0;
    if (DoIO("tag", recorded) && recorded != 0)
        m_seenTags[recorded] = tag;
    return true;
}

bool JournalReplay::ResolveGoneTag(int recorded, int& tag)
{
    const auto seen = m_seenTags.find(recorded);
    if (seen != m_seenTags.end()) {
        tag = seen->second;
        return true;
    }
    // Never seen alive (an edge a call deleted before any record named it): the replayed
    // output's tag in its place stands for it when that is gone too.
    if (!m_replayedOutput)
        return false;
    int replayed = 0;
    if (m_replayedOutput->GetKind() == ReplayValueKindTagArray) {
        const Array<int>& tags = m_replayedOutput->GetTagArray();
        if (m_outputPosition >= tags.GetSize())
            return false;
        replayed = tags[m_outputPosition];
    } else if (m_replayedOutput->GetKind() == ReplayValueKindInt) {
        replayed = m_replayedOutput->GetInt();
    }
    TagManager* objects = m_activeInteraction ? m_activeInteraction->GetTagManager() : nullptr;
    const bool alive = replayed != 0 && (IsEntity(replayed) || IsPartition(replayed) ||
                                         (objects && objects->FindTaggedEntityFromTag(replayed)) ||
                                         TagManager::FindInteractionFromTag(replayed));
    if (replayed == 0 || alive)
        return false;
    tag = m_seenTags[recorded] = replayed;
    return true;
}

int JournalReplay::FindRecordedBody(int bodyId, int bodyIndex)
{
    const auto mapped = m_bodyMap.find({bodyId, bodyIndex});
    return mapped != m_bodyMap.end() ? mapped->second : FindBodyByIdAndIndex(bodyId, bodyIndex);
}

bool JournalReplay::ReadTagArray(Array<int>& tags)
{
    int length = 0;
    DoIO("length", length);
    for (int i = 0; i < length; ++i) {
        XMLElementScope element(this, s_element);
        std::string type;
        if (!element.IsOpen() || !DoIO("type", type))
            return false;
        int tag = 0;
        m_outputPosition = i;
        if (!ResolveRecordedTag(type, tag))
            return false;
        tags.Add(tag);
    }
    return true;
}

bool JournalReplay::ReadTransformText(Double4x4& matrix)
{
    Xform xform;
    if (!DoIO(xform, false))
        return false;
    xform.Get4x4(matrix.m);
    return true;
}

bool JournalReplay::ReadArgument(ReplayValue& value, bool& isResultType, int index)
{
    isResultType = false;
    XMLElementScope scope(this, s_argument, index);
    bool isNull = false;
    std::string type;
    m_argumentName.clear();
    m_priorLength = 0;
    bool ok = scope.IsOpen();
    if (ok) {
        ok = DoIO("isNull", isNull, false) && DoIO("type", type);
        if (type.empty())
            isNull = false;
        DoIO("name", m_argumentName);
    }
    if (!ok)
        return false;
    std::string argType;
    DoIO("argType", argType);
    const bool isOutput = argType == "output";
    if (isNull) {
        // A null value takes no payload and keeps its kind.
        value.SetNull(true);
    } else if (IsIntegerReplayType(type)) {
        int tag = 0;
        m_outputPosition = 0;
        // As for a list of tags: an output may name an object the call itself makes, found
        // when Step reads the argument again after the call.
        ok = ResolveRecordedTag(type, tag) || isOutput;
        value.SetInt(tag);
    } else if (IsEnumTypeName(type)) {
        isResultType = type == "ResultType";
        std::string text;
        DoIO("value", text);
        int number = 0;
        ReadEnumValue(type, text, number);
        value.SetInt(number);
        // Every result the toolkit gives has a name; a number in its place names none and is
        // not made into one.
        if (isResultType && !IsNamedResult(text)) {
            m_errorText << "recorded result [" << text << "] names no result";
            ok = false;
        }
    } else if (type == "double") {
        double number = 0.0;
        DoIO("value", number);
        value.SetDouble(number);
    } else if (type == "bool") {
        bool flag = false;
        DoIO("value", flag, false);
        value.SetBool(flag);
    } else if (type == "double[]" || type == "DoubleArray" || type == "IntegerArray") {
        int length = 0;
        DoIO("length", length);
        if (isOutput && type == "IntegerArray")
            DoIO("priorLength", m_priorLength);
        ok = type != "double[]" || length == 3;
        Array<int> ints;
        Array<double> doubles;
        for (int i = 0; ok && i < length; ++i) {
            XMLElementScope element(this, s_element);
            ok = element.IsOpen();
            if (ok && type == "IntegerArray") {
                int number = 0;
                ok = DoIO("value", number);
                ints.Add(number);
            } else if (ok) {
                double number = 0.0;
                ok = DoIO("value", number);
                doubles.Add(number);
            }
        }
        if (ok && type == "IntegerArray")
            value.SetTagArray(ints);
        else if (ok && type == "double[]")
            value.SetDoubleTriple(&doubles[0]);
        else if (ok)
            value.SetDoubleArray(doubles);
    } else if (type == "Transform") {
        Double4x4 matrix;
        ok = ReadTransformText(matrix);
        if (ok)
            value.SetTransform(matrix.m);
    } else if (type == "TagArray") {
        if (isOutput)
            DoIO("priorLength", m_priorLength);
        Array<int> tags;
        const bool read = ReadTagArray(tags);
        value.SetTagArray(tags);
        // The objects an output names may be made by the call itself: Step reads it again
        // after the call.
        ok = read || isOutput;
    } else if (type == "TagArrayArray") {
        int length = 0;
        DoIO("length", length);
        Array<Array<int>> arrays;
        for (int i = 0; ok && i < length; ++i) {
            XMLElementScope element(this, s_element);
            Array<int> tags;
            ok = element.IsOpen() && ReadTagArray(tags);
            arrays.Add(tags);
        }
        if (ok)
            value.SetTagArrayArray(arrays);
    } else if (type == "TransformArray") {
        int length = 0;
        DoIO("length", length);
        Array<Double4x4> matrices;
        for (int i = 0; ok && i < length; ++i) {
            XMLElementScope element(this, s_element);
            Double4x4 matrix;
            ok = element.IsOpen() && ReadTransformText(matrix);
            matrices.Add(matrix);
        }
        if (ok)
            value.SetTransformArray(matrices);
    } else if (type == "String") {
        std::string text;
        DoIO(text);
        value.SetString(text.c_str());
    } else if (type == "Position") {
        double xyz[3] = {0, 0, 0};
        ok = DoIO("x", xyz[0]) && DoIO("y", xyz[1]) && DoIO("z", xyz[2]);
        if (ok)
            value.SetPosition(Position(xyz));
    } else if (type == "PositionArray") {
        int length = 0;
        DoIO("length", length);
        Array<Position> points;
        for (int i = 0; ok && i < length; ++i) {
            XMLElementScope element(this, s_element);
            double xyz[3] = {0, 0, 0};
            ok = element.IsOpen() && DoIO("x", xyz[0]) && DoIO("y", xyz[1]) && DoIO("z", xyz[2]);
            points.Add(Position(xyz));
        }
        if (ok)
            value.SetPositionArray(points);
    } else {
        // "void*" and the other kinds the writer marks unhandled cannot be called with.
        ok = false;
    }
    if (ok) {
        if (isNull)
            value.SetNull(true);
        value.SetDirection(isOutput ? ReplayDirectionOutput : ReplayDirectionInput);
    }
    return ok;
}

int JournalReplay::FindValueOfAddress(int address, int count, bool& isAddress)
{
    std::string type, name, argType;
    {
        XMLElementScope scope(this, s_argument, address);
        isAddress = scope.IsOpen() && DoIO("type", type) && type == "void*" && DoIO("name", name);
        if (!isAddress)
            return -1;
    }
    int found = -1;
    for (int j = address + 1; j < count && found < 0; ++j) {
        XMLElementScope scope(this, s_argument, j);
        std::string other;
        argType.clear();
        if (scope.IsOpen() && DoIO("name", other) && other == name && DoIO("argType", argType) &&
            argType == "output")
            found = j;
    }
    // Reading by index moves the reader: the next argument read is the one after the address.
    XMLElementScope back(this, s_argument, address);
    return found;
}

}  // namespace QEL
