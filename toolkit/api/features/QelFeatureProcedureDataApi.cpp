/*
 * Exports calls that create a feature procedure data record and set or read its fields: feature,
 * main and cut-tool bodies, mapping data, procedure type, tool partition, application data, a
 * 16-value profile transform, the procedure's result and its tool body. Each setter goes through
 * SetField, which resolves the record from its tag, clears the previous call's tracking data
 * unless the record is inside a run, then calls the member setter; most tag getters go through
 * GetTagField, which journals the answer as a tag of a named kind. The profile transform has its
 * own argument types and replay functions, since the journal carries it as four rows while the
 * calls take one run of 16 doubles.
 */
#include "api/features/QelFeatureProcedureDataApi.h"

#include "api/ApiCallRows.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/objects/Interaction.h"
#include "core/tracking/TrackingManager.h"
#include "model/features/FeatureProcedureData.h"

#include <algorithm>

namespace QEL {
namespace {

using Record = FeatureProcedureData;

// Every call here finds its record through OptionsArg, under the one argument name
// featureProcedureDataTag.
ObjectArg<Record> RecordArg(int tag) { return OptionsArg<Record>(tag, "featureProcedureDataTag"); }

// A setter clears the previous call's tracking data, except from inside a running procedure:
// the call that runs the procedure is still collecting its own.
void ClearTrackingDataOutsideRun(Interaction* target, Record* record)
{
    if (record->IsInRun())
        return;
    // With no tracking manager there is nothing to clear and the setter goes on.
    if (TrackingManager* tracking = target->GetTrackingManager())
        tracking->ClearData();
}

// The setters write the record a running procedure was handed, so they may be made from it.
constexpr unsigned s_setter = ApiCallKeepsTrackingData | ApiCallDuringUpdate;

// Setter is a pointer to a Record member taking one field; Arg is any frame argument, whose
// converted value reaches the lambda through auto and is passed to that member. The clear always
// comes before the set, so the cleared data never includes this call's change.
template <typename Setter, typename Arg>
void SetField(const ApiCallProperties& call, int interaction, int recordTag, Setter setter,
              Arg value, ResultType* result)
{
    Call(call, interaction, result, RecordArg(recordTag), std::move(value))
        .Run([setter](Interaction* target, ResultType&, Record* record, auto field) {
            ClearTrackingDataOutsideRun(target, record);
            (record->*setter)(field);
        });
}

// kind is the tag type written to the journal for the answer, such as "BodyTag" for the body
// getters.
template <typename Getter>
int GetTagField(const ApiCallProperties& call, int interaction, int recordTag, const char* kind,
                Getter getter, ResultType* result)
{
    return Call<int>(call, interaction, result, RecordArg(recordTag))
        .ReturnsTag(kind)
        .Run([getter](Interaction*, ResultType&, Record* record) { return (record->*getter)(); });
}

// The 16 values of a profile transform, journalled as a "Transform" so that a replay passes
// them on. Read through the pointer when given; with checks on a null one is refused.
struct ProfileXformArg : ApiArgument {
    // Points at 16 doubles in the caller's memory; the argument does not copy them.
    const double* values;

    void Journal(JournalArguments& journal) const
    {
        // The 16 values are read as four rows of four, the shape the journal's transform writer
        // takes.
        journal.WriteJournalArgTransform(reinterpret_cast<const double(*)[4]>(values), name);
    }
    // This check belongs to the checked pass only; Get hands on the pointer as given.
    ResultType Check(Interaction*) const { return CheckArgPointer(values); }
    const double* Get(Interaction*) const { return values; }
};

// Where the 16 values are copied to: the call cannot go on without it. Journalled after the
// call as the values it then holds.
struct ProfileXformOutputArg : ApiArgument {
    // The caller's buffer for 16 doubles; nothing is read from it before the copy.
    double* values;

    // There is no Journal, only JournalOutput: the buffer is written after the call, with the
    // values it then holds.
    void JournalOutput(JournalArguments& journal) const
    {
        journal.WriteJournalArgTransform(reinterpret_cast<const double(*)[4]>(values), name);
    }
    // Refused whether checks are on or not, since the getter copies into this buffer.
    ResultType Require(Interaction*) const { return RefusedUnless(values != nullptr); }
    double* Get(Interaction*) const { return values; }
};

// The journal carries the transform as a "Transform", which replay hands on as four rows; the
// calls take the same 16 values as one run of doubles.
bool ReplaySetProfileXform(std::vector<ReplayValue>& arguments, ReplayValue* returnValue)
{
    // The four arguments are the interaction, the record tag, the transform and the result
    // pointer.
    CheckReplayArgumentCount(arguments, 4);
    const int interaction = arguments[0].GetInt();
    const int record = arguments[1].GetInt();
    double(*matrix)[4] = arguments[2].GetTransform();
    // The first element of the first row starts the 16 doubles in row order; a null transform is
    // handed on as null.
    FeatureProcedureDataSetProfileXform(interaction, record, matrix ? &matrix[0][0] : nullptr,
                                        arguments[3].GetResultTypePointer());
    // The setter answers nothing, so any return slot is marked as holding no value.
    if (returnValue)
        returnValue->SetKind(ReplayValueKindNone);
    return true;
}

bool ReplayGetProfileXform(std::vector<ReplayValue>& arguments, ReplayValue* returnValue)
{
    CheckReplayArgumentCount(arguments, 4);
    const int interaction = arguments[0].GetInt();
    const int record = arguments[1].GetInt();
    double(*matrix)[4] = arguments[2].GetTransform();
    // The answer is whether the record held a transform; it goes back as the replay's bool return.
    const bool held = FeatureProcedureDataGetProfileXform(
        interaction, record, matrix ? &matrix[0][0] : nullptr, arguments[3].GetResultTypePointer());
    if (returnValue)
        returnValue->SetBool(held);
    return true;
}

}  // namespace

QEL_API_REPLAYABLE_CALL(CreateFeatureProcedureData, 0);
int CreateFeatureProcedureData(int interaction, ResultType* result)
{
    return Call<int>(s_CreateFeatureProcedureData, interaction, result)
        .ReturnsTag("FeatureProcedureDataTag")
        .Run([](Interaction* target, ResultType& status) {
            Record* record = new Record(target);
            // A tag of 0 is taken as failure: the new record is released and the call answers 0
            // with ResultTypeFail.
            if (record->GetTag() == 0) {
                record->Release();
                status = ResultTypeFail;
                return 0;
            }
            // Otherwise the tag is the caller's handle to the record, journalled as a
            // FeatureProcedureDataTag.
            return record->GetTag();
        });
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataSetFeatureTag, s_setter);
void FeatureProcedureDataSetFeatureTag(int interaction, int featureProcedureDataTag, int featureTag,
                                       ResultType* result)
{
    // The feature tag goes through CheckArgFeatureTag and is journalled as a FeatureTag.
    SetField(s_FeatureProcedureDataSetFeatureTag, interaction, featureProcedureDataTag,
             &Record::SetFeatureTag,
             ObjectTagArg(featureTag, "featureTag", CheckArgFeatureTag, "FeatureTag"), result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataSetMainBodyTag, s_setter);
void FeatureProcedureDataSetMainBodyTag(int interaction, int featureProcedureDataTag,
                                        int mainBodyTag, ResultType* result)
{
    // Any body tag passes the frame only through CheckArgBodyTag; the cut-tool and procedure tool
    // body setters use the same rule.
    SetField(s_FeatureProcedureDataSetMainBodyTag, interaction, featureProcedureDataTag,
             &Record::SetMainBodyTag,
             AnyTagArg(mainBodyTag, "mainBodyTag", "BodyTag", CheckArgBodyTag), result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataSetCutToolBodyTag, s_setter);
void FeatureProcedureDataSetCutToolBodyTag(int interaction, int featureProcedureDataTag,
                                           int cutToolBodyTag, ResultType* result)
{
    SetField(s_FeatureProcedureDataSetCutToolBodyTag, interaction, featureProcedureDataTag,
             &Record::SetCutToolBodyTag,
             AnyTagArg(cutToolBodyTag, "cutToolBodyTag", "BodyTag", CheckArgBodyTag), result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataSetCutToolMappingDataTag, s_setter);
void FeatureProcedureDataSetCutToolMappingDataTag(int interaction, int featureProcedureDataTag,
                                                  int cutToolMappingData, ResultType* result)
{
    // Both mapping-data setters check their tag with CheckArgMappingDataTag and journal it as a
    // MappingDataTag.
    SetField(s_FeatureProcedureDataSetCutToolMappingDataTag, interaction, featureProcedureDataTag,
             &Record::SetCutToolMappingDataTag,
             ObjectTagArg(cutToolMappingData, "cutToolMappingData", CheckArgMappingDataTag,
                          "MappingDataTag"),
             result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataSetFeatureProcedureType, s_setter);
void FeatureProcedureDataSetFeatureProcedureType(int interaction, int featureProcedureDataTag,
                                                 FeatureProcedureType featureProcedureType,
                                                 ResultType* result)
{
    EnumArg<FeatureProcedureType> type(featureProcedureType, "featureProcedureType");
    // The check is set on the argument before SetField receives it by value, so the copy carries
    // it.
    type.check = CheckArgEnumIn0To2;
    SetField(s_FeatureProcedureDataSetFeatureProcedureType, interaction, featureProcedureDataTag,
             &Record::SetFeatureProcedureType, type, result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataSetProcedureMappingDataTag, s_setter);
void FeatureProcedureDataSetProcedureMappingDataTag(int interaction, int featureProcedureDataTag,
                                                    int procedureMappingData, ResultType* result)
{
    SetField(s_FeatureProcedureDataSetProcedureMappingDataTag, interaction, featureProcedureDataTag,
             &Record::SetProcedureMappingDataTag,
             ObjectTagArg(procedureMappingData, "procedureMappingData", CheckArgMappingDataTag,
                          "MappingDataTag"),
             result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataSetToolPartition, s_setter);
void FeatureProcedureDataSetToolPartition(int interaction, int featureProcedureDataTag,
                                          int toolPartition, ResultType* result)
{
    // The partition is converted by PartitionArg and stored through the member setter like the
    // other fields.
    SetField(s_FeatureProcedureDataSetToolPartition, interaction, featureProcedureDataTag,
             &Record::SetToolPartition, PartitionArg(toolPartition, "toolPartition"), result);
}

// Registered with QEL_API_CALL, not the replayable form; the data is journalled only as a pointer.
QEL_API_CALL(FeatureProcedureDataSetAppData, s_setter);
void FeatureProcedureDataSetAppData(int interaction, int featureProcedureDataTag, void* appData,
                                    ResultType* result)
{
    Call(s_FeatureProcedureDataSetAppData, interaction, result, RecordArg(featureProcedureDataTag),
         ValueArg<const void*>{
             {"appData"}, appData, &JournalArguments::WriteJournalArgPointer, CheckArgPointer})
        .Run([](Interaction* target, ResultType&, Record* record, const void* data) {
            ClearTrackingDataOutsideRun(target, record);
            // The argument holds the pointer as const void*; the record stores it as void*, hence
            // the cast back.
            record->SetAppData(const_cast<void*>(data));
        });
}

QEL_API_CALL(FeatureProcedureDataSetProfileXform, s_setter | ApiCallReplayable);
// Replay goes through ReplaySetProfileXform under the call's name, which turns the journal's four
// rows back into 16 doubles.
[[maybe_unused]] static const bool s_setProfileXformReplays =
    RegisterReplayFunction("FeatureProcedureDataSetProfileXform", &ReplaySetProfileXform);
void FeatureProcedureDataSetProfileXform(int interaction, int featureProcedureDataTag,
                                         const double* profileXform, ResultType* result)
{
    SetField(s_FeatureProcedureDataSetProfileXform, interaction, featureProcedureDataTag,
             &Record::SetProfileXform, ProfileXformArg{{"profileXform"}, profileXform}, result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataSetResult, s_setter);
void FeatureProcedureDataSetResult(int interaction, int featureProcedureDataTag,
                                   ResultType resultFromProcedure, ResultType* result)
{
    // No check is set on this enum argument, unlike the procedure type.
    SetField(s_FeatureProcedureDataSetResult, interaction, featureProcedureDataTag,
             &Record::SetResult, EnumArg<ResultType>(resultFromProcedure, "resultFromProcedure"),
             result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataSetProcedureToolBody, s_setter);
void FeatureProcedureDataSetProcedureToolBody(int interaction, int featureProcedureDataTag,
                                              int procedureToolBody, ResultType* result)
{
    SetField(s_FeatureProcedureDataSetProcedureToolBody, interaction, featureProcedureDataTag,
             &Record::SetProcedureToolBody,
             AnyTagArg(procedureToolBody, "procedureToolBody", "BodyTag", CheckArgBodyTag), result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataGetFeatureTag, ApiCallQuery);
int FeatureProcedureDataGetFeatureTag(int interaction, int featureProcedureDataTag,
                                      ResultType* result)
{
    // The getters share the record argument; only the journalled tag kind and the member read
    // differ.
    return GetTagField(s_FeatureProcedureDataGetFeatureTag, interaction, featureProcedureDataTag,
                       "FeatureTag", &Record::GetFeatureTag, result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataGetMainBodyTag, ApiCallQuery);
int FeatureProcedureDataGetMainBodyTag(int interaction, int featureProcedureDataTag,
                                       ResultType* result)
{
    return GetTagField(s_FeatureProcedureDataGetMainBodyTag, interaction, featureProcedureDataTag,
                       "BodyTag", &Record::GetMainBodyTag, result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataGetCutToolBodyTag, ApiCallQuery);
int FeatureProcedureDataGetCutToolBodyTag(int interaction, int featureProcedureDataTag,
                                          ResultType* result)
{
    return GetTagField(s_FeatureProcedureDataGetCutToolBodyTag, interaction,
                       featureProcedureDataTag, "BodyTag", &Record::GetCutToolBodyTag, result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataGetCutToolMappingDataTag, ApiCallQuery);
int FeatureProcedureDataGetCutToolMappingDataTag(int interaction, int featureProcedureDataTag,
                                                 ResultType* result)
{
    return GetTagField(s_FeatureProcedureDataGetCutToolMappingDataTag, interaction,
                       featureProcedureDataTag, "MappingDataTag", &Record::GetCutToolMappingDataTag,
                       result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataGetFeatureProcedureType, ApiCallQuery);
FeatureProcedureType FeatureProcedureDataGetFeatureProcedureType(int interaction,
                                                                 int featureProcedureDataTag,
                                                                 ResultType* result)
{
    return Call<FeatureProcedureType>(s_FeatureProcedureDataGetFeatureProcedureType, interaction,
                                      result, RecordArg(featureProcedureDataTag))
        .Run([](Interaction*, ResultType&, Record* record) {
            // The type is answered as it is, with no tag kind in the journal.
            return record->GetFeatureProcedureType();
        });
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataGetProcedureMappingData, ApiCallQuery);
int FeatureProcedureDataGetProcedureMappingData(int interaction, int featureProcedureDataTag,
                                                ResultType* result)
{
    return GetTagField(s_FeatureProcedureDataGetProcedureMappingData, interaction,
                       featureProcedureDataTag, "MappingDataTag",
                       &Record::GetProcedureMappingDataTag, result);
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataGetToolPartition, ApiCallQuery);
int FeatureProcedureDataGetToolPartition(int interaction, int featureProcedureDataTag,
                                         ResultType* result)
{
    return GetTagField(s_FeatureProcedureDataGetToolPartition, interaction, featureProcedureDataTag,
                       "PartitionTag", &Record::GetToolPartition, result);
}

QEL_API_CALL(FeatureProcedureDataGetAppData, ApiCallQuery);
void* FeatureProcedureDataGetAppData(int interaction, int featureProcedureDataTag,
                                     ResultType* result)
{
    // Application data comes back as a pointer and is journalled as one through Returns.
    return Call<void*>(s_FeatureProcedureDataGetAppData, interaction, result,
                       RecordArg(featureProcedureDataTag))
        .Returns(
            [](JournalArguments& journal, void* data) { journal.WriteJournalReturnPointer(data); })
        .Run([](Interaction*, ResultType&, Record* record) { return record->GetAppData(); });
}

QEL_API_CALL(FeatureProcedureDataGetProfileXform, ApiCallQuery | ApiCallReplayable);
// Replay of this getter goes through ReplayGetProfileXform, which hands the four rows back as one
// run of doubles.
[[maybe_unused]] static const bool s_getProfileXformReplays =
    RegisterReplayFunction("FeatureProcedureDataGetProfileXform", &ReplayGetProfileXform);
bool FeatureProcedureDataGetProfileXform(int interaction, int featureProcedureDataTag,
                                         double* profileXform, ResultType* result)
{
    return Call<bool>(s_FeatureProcedureDataGetProfileXform, interaction, result,
                      RecordArg(featureProcedureDataTag),
                      ProfileXformOutputArg{{"profileXform"}, profileXform})
        .Run([](Interaction*, ResultType&, Record* record, double* out) {
            const double* held = record->GetProfileXform();
            // When the record holds no transform the buffer is left untouched and the answer is
            // false; otherwise out[0] to out[15] receive the record's 16 values in its order.
            if (held)
                std::copy(held, held + 16, out);
            return held != nullptr;
        });
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataGetProcedureResult, ApiCallQuery);
ResultType FeatureProcedureDataGetProcedureResult(int interaction, int featureProcedureDataTag,
                                                  ResultType* result)
{
    // Answers the result the procedure stored, which is separate from this call's own status.
    return Call<ResultType>(s_FeatureProcedureDataGetProcedureResult, interaction, result,
                            RecordArg(featureProcedureDataTag))
        .Run([](Interaction*, ResultType&, Record* record) { return record->GetResult(); });
}

QEL_API_REPLAYABLE_CALL(FeatureProcedureDataGetProcedureToolBody, ApiCallQuery);
int FeatureProcedureDataGetProcedureToolBody(int interaction, int featureProcedureDataTag,
                                             ResultType* result)
{
    // The tool body is journalled as a BodyTag, like the main and cut-tool bodies.
    return GetTagField(s_FeatureProcedureDataGetProcedureToolBody, interaction,
                       featureProcedureDataTag, "BodyTag", &Record::GetProcedureToolBody, result);
}

}  // namespace QEL
