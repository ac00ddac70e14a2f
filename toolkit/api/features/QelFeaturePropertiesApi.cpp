/*
 * Puts the feature property, procedure and callback entry points through the Call and ProcessCall
 * frames. Each function declares its call row with a QEL_API macro, wraps its raw parameters in
 * argument objects that journal, check and resolve them, and hands the resolved values, in the
 * same order, to a Run lambda that does the work on the feature or interaction. Calls tied to an
 * interaction get a tag that is resolved to a Feature; process-wide calls set static state on
 * Feature or Interaction without one. The local argument types below change only how code pointers
 * and identifiers are journalled and checked. Queries that return code give a Returns hook, so the
 * journal never holds the returned pointer.
 */
#include "api/features/QelFeaturePropertiesApi.h"

#include "api/ApiCallRows.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "model/features/Feature.h"

namespace QEL {
namespace {

// Application code: journalled by write as data that cannot be replayed; with checked, a null one
// is refused when checks are on.
template <typename Code>
struct CodeArg : ApiArgument {
    // The function pointer itself; Get hands it to the Run lambda unchanged.
    Code code;
    // Member function of JournalArguments chosen per code type by the caller of CodeOf, so one
    // template serves procedures and both kinds of callback.
    int (JournalArguments::*write)(const char*);
    // When false, Check accepts any value, null included.
    bool checked;

    // Only the argument's name is passed to the writer, so the pointer's value never reaches the
    // journal.
    void Journal(JournalArguments& journal) const { (journal.*write)(name); }
    // Example: checked true and code null gives RefusedUnless(false); checked false gives
    // RefusedUnless(true) whatever the code.
    ResultType Check(Interaction*) const { return RefusedUnless(!checked || code != nullptr); }
    Code Get(Interaction*) const { return code; }
};
// The checked parameter defaults to true, and every caller in this file keeps that default.
template <typename Code>
CodeArg<Code> CodeOf(Code code, const char* name, int (JournalArguments::*write)(const char*),
                     bool checked = true)
{
    // Aggregate order must follow the field order: the ApiArgument base takes the name, then code,
    // write, checked.
    return {{name}, code, write, checked};
}

// Code handed to a process-wide call, which checks nothing: journalled as its address.
template <typename Code>
struct CodeAddressArg : ApiArgument {
    // There is no Check here, so a null address passes through to the process-wide setter.
    Code code;

    void Journal(JournalArguments& journal) const
    {
        // Unlike CodeArg, the numeric address is written, as a pointer argument.
        journal.WriteJournalArgPointer(reinterpret_cast<const void*>(code), name);
    }
    Code Get(Interaction*) const { return code; }
};
template <typename Code>
CodeAddressArg<Code> CodeAddress(Code code, const char* name)
{
    return {{name}, code};
}

// An identifier; null and empty are both journalled as null.
struct IdentifierArg : ValueArg<const char*> {
    // The base is set up with the ordinary string writer and a null last argument; the Journal
    // declared in this type is what writes the value.
    IdentifierArg(const char* id, const char* argName)
        : ValueArg<const char*>{{argName}, id, &JournalArguments::WriteJournalArgString, nullptr}
    {
    }
    void Journal(JournalArguments& journal) const
    {
        // Example: "" has *value == '\0' and is written as null, like a null pointer; "abc" is
        // written as given.
        journal.WriteJournalArgString(value && *value ? value : nullptr, name);
    }
};

// PointerArg hands the lambdas a const void*, but SetProcedure and Edit take void*, so the
// constness is dropped here.
void* Mutable(const void* pointer) { return const_cast<void*>(pointer); }

}  // namespace

QEL_API_REPLAYABLE_CALL(FeatureGetType, ApiCallQuery);
FeatureType FeatureGetType(int interaction, int featureTag, ResultType* result)
{
    return Call<FeatureType>(s_FeatureGetType, interaction, result,
                             FeatureArg(featureTag, "featureTag"))
        .Run([](Interaction*, ResultType&, Feature* feature) { return feature->GetFeatureType(); });
}

QEL_API_REPLAYABLE_CALL(FeatureSetType, 0);
void FeatureSetType(int interaction, int featureTag, FeatureType type, ResultType* result)
{
    // The check is set on this local object only, so other EnumArg<FeatureType> uses keep their
    // own check.
    EnumArg<FeatureType> typeArg(type, "type");
    typeArg.check = CheckArgEnumIn1To3;
    Call(s_FeatureSetType, interaction, result, FeatureArg(featureTag, "featureTag"), typeArg)
        .Run([](Interaction*, ResultType&, Feature* feature, FeatureType to) {
            // Runs only after the frame has resolved the tag and passed the enum check.
            feature->SetFeatureType(to);
        });
}

QEL_API_REPLAYABLE_CALL(FeatureSetUpdateRequired, 0);
void FeatureSetUpdateRequired(int interaction, int featureTag, bool bUpdateRequired,
                              ResultType* result)
{
    Call(s_FeatureSetUpdateRequired, interaction, result, FeatureArg(featureTag, "featureTag"),
         BoolArg(bUpdateRequired, "bUpdateRequired"))
        .Run([](Interaction*, ResultType&, Feature* feature, bool required) {
            // The bool reaches the feature as given; BoolArg only journals and passes it.
            feature->SetUpdateRequired(required);
        });
}

QEL_API_REPLAYABLE_CALL(FeatureGetUpdateRequired, ApiCallQuery);
bool FeatureGetUpdateRequired(int interaction, int featureTag, ResultType* result)
{
    return Call<bool>(s_FeatureGetUpdateRequired, interaction, result,
                      FeatureArg(featureTag, "featureTag"))
        .Run([](Interaction*, ResultType&, Feature* feature) {
            return feature->GetUpdateRequired();
        });
}

QEL_API_REPLAYABLE_CALL(FeatureSetInstance, 0);
void FeatureSetInstance(int interaction, int featureTag, int instanceTag, ResultType* result)
{
    Call(s_FeatureSetInstance, interaction, result, FeatureArg(featureTag, "featureTag"),
         InstanceArg(instanceTag, "instanceTag"))
        .Run([](Interaction*, ResultType& status, Feature* feature, Instance* instance) {
            // A refusal from SetInstance is shown to the caller only through the status; the call
            // itself still completes.
            if (!feature->SetInstance(instance))
                status = ResultTypeBadArgument;
        });
}

QEL_API_REPLAYABLE_CALL(FeatureGetInstance, ApiCallQuery);
int FeatureGetInstance(int interaction, int featureTag, ResultType* result)
{
    return Call<int>(s_FeatureGetInstance, interaction, result,
                     FeatureArg(featureTag, "featureTag"))
        .ReturnsTag("InstanceTag")
        .Run([](Interaction*, ResultType&, Feature* feature) {
            // No instance gives 0, and ReturnsTag journals the result as an InstanceTag, so 0
            // stands for none.
            return feature->GetInstance() ? feature->GetInstance()->GetTag() : 0;
        });
}

QEL_API_REPLAYABLE_CALL(FeatureSetAppDataInteger, 0);
void FeatureSetAppDataInteger(int interaction, int feature, int appId, int appValue,
                              ResultType* result)
{
    Call(s_FeatureSetAppDataInteger, interaction, result, FeatureArg(feature, "feature"),
         IntArg(appId, "appId"), IntArg(appValue, "appValue"))
        .Run([](Interaction*, ResultType&, Feature* of, int key, int value) {
            // The key and value are stored as given; no range is checked here.
            of->SetAppDataInteger(key, value);
        });
}

// The value read is journalled, so a replay sees whether it reads the same.
QEL_API_REPLAYABLE_CALL(FeatureGetAppDataInteger, ApiCallQuery);
int FeatureGetAppDataInteger(int interaction, int feature, int appId, ResultType* result)
{
    return Call<int>(s_FeatureGetAppDataInteger, interaction, result,
                     FeatureArg(feature, "feature"), IntArg(appId, "appId"))
        .Run([](Interaction*, ResultType& status, Feature* of, int key) {
            // Starts at 0 so a key that GetAppDataInteger does not fill returns 0 together with
            // ResultTypeBadArgument.
            int value = 0;
            if (!of->GetAppDataInteger(key, &value))
                status = ResultTypeBadArgument;
            // The value is returned even on failure, so callers must read the status to tell a
            // stored 0 from a missing key.
            return value;
        });
}

QEL_API_REPLAYABLE_CALL(FeatureSetAppDataDouble, 0);
void FeatureSetAppDataDouble(int interaction, int feature, int appId, double appValue,
                             ResultType* result)
{
    // The double goes through AppDoubleArg rather than a plain value argument, so its own
    // journalling and checks apply.
    Call(s_FeatureSetAppDataDouble, interaction, result, FeatureArg(feature, "feature"),
         IntArg(appId, "appId"), AppDoubleArg(appValue, "appValue"))
        .Run([](Interaction*, ResultType&, Feature* of, int key, double value) {
            of->SetAppDataDouble(key, value);
        });
}

QEL_API_REPLAYABLE_CALL(FeatureGetAppDataDouble, ApiCallQuery);
double FeatureGetAppDataDouble(int interaction, int feature, int appId, ResultType* result)
{
    return Call<double>(s_FeatureGetAppDataDouble, interaction, result,
                        FeatureArg(feature, "feature"), IntArg(appId, "appId"))
        .Run([](Interaction*, ResultType& status, Feature* of, int key) {
            // Same rule as the integer read: 0.0 and ResultTypeBadArgument when GetAppDataDouble
            // reports no value.
            double value = 0.0;
            if (!of->GetAppDataDouble(key, &value))
                status = ResultTypeBadArgument;
            return value;
        });
}

QEL_API_REPLAYABLE_CALL(FeatureSetAppIdentifier, 0);
void FeatureSetAppIdentifier(int interaction, int feature, const char* appId, ResultType* result)
{
    Call(s_FeatureSetAppIdentifier, interaction, result, FeatureArg(feature, "feature"),
         IdentifierArg(appId, "appId"))
        .Run([](Interaction*, ResultType&, Feature* of, const char* id) {
            // Takes the identifier pointer as given; a null or empty one is passed on unchanged,
            // only its journal form is folded.
            of->SetAppIdentifier(id);
        });
}

QEL_API_REPLAYABLE_CALL(FeatureGetAppIdentifier, ApiCallQuery);
const char* FeatureGetAppIdentifier(int interaction, int feature, ResultType* result)
{
    return Call<const char*>(s_FeatureGetAppIdentifier, interaction, result,
                             FeatureArg(feature, "feature"))
        .Returns([](JournalArguments& journal, const char* id) {
            // Folds empty to null exactly as IdentifierArg does, so an empty identifier that is
            // set and then read journals as null both times.
            journal.WriteJournalReturnString(id && *id ? id : nullptr);
        })
        .Run([](Interaction*, ResultType&, Feature* of) { return of->GetAppIdentifier(); });
}

// Declared with QEL_API_CALL rather than the replayable macro, as are the other procedure and
// callback calls below.
QEL_API_CALL(FeatureSetProcedure, 0);
void FeatureSetProcedure(int interaction, int featureTag, FeatureProcedure featureProcedure,
                         void* pAppData, ResultType* result)
{
    // With CodeOf's default check, a null procedure is refused before Run when checks are on;
    // pAppData is journalled as a pointer.
    Call(s_FeatureSetProcedure, interaction, result, FeatureArg(featureTag, "featureTag"),
         CodeOf(featureProcedure, "featureProcedure",
                &JournalArguments::WriteJournalArgFeatureProcedure),
         PointerArg(pAppData, "pAppData"))
        .Run([](Interaction*, ResultType&, Feature* feature, FeatureProcedure procedure,
                const void* data) { feature->SetProcedure(procedure, Mutable(data)); });
}

QEL_API_CALL(FeatureGetProcedure, ApiCallQuery);
FeatureProcedure FeatureGetProcedure(int interaction, int featureTag, void** ppAppData,
                                     ResultType* result)
{
    // ppAppData goes through PointerArg only to be journalled; the Run lambda ignores the resolved
    // value and captures the raw void** instead.
    return Call<FeatureProcedure>(s_FeatureGetProcedure, interaction, result,
                                  FeatureArg(featureTag, "featureTag"),
                                  PointerArg(ppAppData, "ppAppData"))
        .Returns([](JournalArguments& journal, FeatureProcedure) {
            // The returned procedure is ignored here, so the journal holds only that a procedure
            // was returned.
            journal.WriteJournalReturnFeatureProcedure();
        })
        .Run([ppAppData](Interaction*, ResultType&, Feature* feature, const void*) {
            // GetProcedure writes the application data through ppAppData and returns the
            // procedure.
            return feature->GetProcedure(ppAppData);
        });
}

QEL_API_CALL(FeatureMapIdentifierToProcedure, ApiCallProcessWide);
void FeatureMapIdentifierToProcedure(const char* appId, FeatureProcedure featureProcedure,
                                     ResultType* result)
{
    // Built ahead of the call so the journal writes an empty identifier as null.
    IdentifierArg identifier(appId, "appId");
    ProcessCall(s_FeatureMapIdentifierToProcedure, result, identifier,
                CodeAddress(featureProcedure, "featureProcedure"))
        // The map is keyed by the identifier's characters: there must be some.
        .Requires([appId](Interaction*) { return RefusedUnless(appId != nullptr); })
        .Run([](Interaction*, ResultType&, const char* id, FeatureProcedure procedure) {
            // A static map on Feature, so the mapping is shared by every interaction in the
            // process.
            Feature::MapIdentifierToProcedure(id, procedure);
        });
}

// The application's procedure is the replaying application's own, found by the feature's
// identifier; the edit's application pointer replays when it was null.
QEL_API_REPLAYABLE_CALL(FeatureEdit, ApiCallTracked);
void FeatureEdit(int interaction, int feature, void* appData, ResultType* result)
{
    Call(s_FeatureEdit, interaction, result, FeatureArg(feature, "feature"),
         PointerArg(appData, "appData"))
        .Run([](Interaction*, ResultType& status, Feature* edited, const void* data) {
            // Edit's return is cast straight to ResultType and replaces any status set before Run.
            status = static_cast<ResultType>(edited->Edit(Mutable(data)));
        });
}

QEL_API_CALL(SetFeatureProcedureCallback, 0);
void SetFeatureProcedureCallback(int interaction, FeatureProcedureCallback featureProcedureCallback,
                                 ResultType* result)
{
    Call(s_SetFeatureProcedureCallback, interaction, result,
         CodeOf(featureProcedureCallback, "featureProcedureCallback",
                &JournalArguments::WriteJournalArgFeatureProcedureCallback))
        .Run([](Interaction* target, ResultType&, FeatureProcedureCallback callback) {
            // The callback is stored on the resolved interaction only, unlike the process-wide
            // default setters below.
            target->SetFeatureProcedureCallback(callback);
        });
}

QEL_API_CALL(GetFeatureProcedureCallback, ApiCallQuery);
FeatureProcedureCallback GetFeatureProcedureCallback(int interaction, ResultType* result)
{
    // Takes no argument besides the interaction, so the lambda reads straight from the resolved
    // target.
    return Call<FeatureProcedureCallback>(s_GetFeatureProcedureCallback, interaction, result)
        .Returns([](JournalArguments& journal, FeatureProcedureCallback) {
            // Only the kind of return is journalled, not the callback's address.
            journal.WriteJournalReturnFeatureProcedureCallback();
        })
        .Run(
            [](Interaction* target, ResultType&) { return target->GetFeatureProcedureCallback(); });
}

QEL_API_CALL(SetFeatureTransformCallback, 0);
void SetFeatureTransformCallback(int interaction, FeatureTransformCallback featureTransformCallback,
                                 ResultType* result)
{
    Call(s_SetFeatureTransformCallback, interaction, result,
         CodeOf(featureTransformCallback, "featureTransformCallback",
                &JournalArguments::WriteJournalArgFeatureTransformCallback))
        .Run([](Interaction* target, ResultType&, FeatureTransformCallback callback) {
            // A null callback is refused by CodeOf's check when checks are on, as for the
            // procedure callback.
            target->SetFeatureTransformCallback(callback);
        });
}

QEL_API_CALL(GetFeatureTransformCallback, ApiCallQuery);
FeatureTransformCallback GetFeatureTransformCallback(int interaction, ResultType* result)
{
    return Call<FeatureTransformCallback>(s_GetFeatureTransformCallback, interaction, result)
        .Returns([](JournalArguments& journal, FeatureTransformCallback) {
            journal.WriteJournalReturnFeatureTransformCallback();
        })
        .Run(
            [](Interaction* target, ResultType&) { return target->GetFeatureTransformCallback(); });
}

QEL_API_CALL(SetQELTestAppFeatureProcedureCallback, ApiCallProcessWide);
void SetQELTestAppFeatureProcedureCallback(FeatureProcedureCallback featureProcedureCallback,
                                           ResultType* result)
{
    ProcessCall(s_SetQELTestAppFeatureProcedureCallback, result,
                CodeAddress(featureProcedureCallback, "featureProcedureCallback"))
        .Run([](Interaction*, ResultType&, FeatureProcedureCallback callback) {
            // Sets a static default on Interaction; the address is journalled, and a null one is
            // not refused.
            Interaction::SetDefaultFeatureProcedureCallback(callback);
        });
}

QEL_API_CALL(SetQELTestAppFeatureTransformCallback, ApiCallProcessWide);
void SetQELTestAppFeatureTransformCallback(FeatureTransformCallback featureTransformCallback,
                                           ResultType* result)
{
    ProcessCall(s_SetQELTestAppFeatureTransformCallback, result,
                CodeAddress(featureTransformCallback, "featureTransformCallback"))
        .Run([](Interaction*, ResultType&, FeatureTransformCallback callback) {
            // Same process-wide pattern as the default procedure callback.
            Interaction::SetDefaultFeatureTransformCallback(callback);
        });
}

QEL_API_CALL(SetQELTestAppFeatureRemakeCallback, ApiCallProcessWide);
void SetQELTestAppFeatureRemakeCallback(FeatureRemakeCallback featureRemakeCallback,
                                        ResultType* result)
{
    ProcessCall(s_SetQELTestAppFeatureRemakeCallback, result,
                CodeAddress(featureRemakeCallback, "featureRemakeCallback"))
        .Run([](Interaction*, ResultType&, FeatureRemakeCallback callback) {
            // Third default setter; like the others it takes no interaction and journals only the
            // address.
            Interaction::SetDefaultFeatureRemakeCallback(callback);
        });
}

}  // namespace QEL
