#include "api/edits/QelUpdateApi.h"

#include "api/ApiCallRows.h"
#include "core/frame/ApiArguments.h"
#include "core/journal/JournalArguments.h"
#include "model/transaction/FaceChangeBuilder.h"
#include "update/pass/ReblendedFaces.h"
#include "update/pass/UpdateTimes.h"

// The update calls take no ResultType, yet each runs in the frame like every exported call:
// the exported call makes its framed form (the same parameters ending in ResultType*) with no
// result of the caller's, and the row and its probe are the framed form's, under the exported
// name, so the journal is that of any other call. A replay has its own times and reports, and
// skips these records.
#define QEL_UPDATE_CALL(Function, flags)                                                       \
    static constexpr ::QEL::ApiCallProperties s_##Function{#Function, (flags), "interaction"}; \
    [[maybe_unused]] static const bool s_##Function##Registered = ::QEL::RegisterApiCall(      \
        s_##Function, &::QEL::ProbeApiCall<&Function##Framed, s_##Function>,                   \
        &::QEL::ProbeApiCallWithEnumeration<&Function##Framed, s_##Function>)

namespace QEL {

namespace {

using StatusCallback = void (*)();

// Application code: journalled as unhandled, so that replay cannot call the call again.
struct StatusCallbackArg : ApiArgument {
    StatusCallback callback;
    void Journal(JournalArguments& journal) const
    {
        journal.WriteJournalArgUnhandled(name, "StatusCallback", "data");
    }
    StatusCallback Get(Interaction*) const { return callback; }
};

double TimeCall(const ApiCallProperties& call, double (*time)(), ResultType* result)
{
    return ProcessCall<double>(call, result).Run([time](Interaction*, ResultType&) {
        return time();
    });
}

double GetBuildTimeFramed(ResultType* result);
double GetSolveTimeFramed(ResultType* result);
double GetApplyTimeFramed(ResultType* result);
double GetFaceChangeTimeFramed(ResultType* result);
void ResetUpdateTimesFramed(ResultType* result);
void SetStatusCallbackFramed(void (*callback)(), ResultType* result);
std::vector<int>* GetReblendedFacesFramed(ResultType* result);
void ClearReblendedFacesFramed(ResultType* result);

QEL_UPDATE_CALL(GetBuildTime, ApiCallProcessWide | ApiCallQuery);
double GetBuildTimeFramed(ResultType* result)
{
    return TimeCall(s_GetBuildTime, &UpdateTimes::GetBuild, result);
}

QEL_UPDATE_CALL(GetSolveTime, ApiCallProcessWide | ApiCallQuery);
double GetSolveTimeFramed(ResultType* result)
{
    return TimeCall(s_GetSolveTime, &UpdateTimes::GetSolve, result);
}

QEL_UPDATE_CALL(GetApplyTime, ApiCallProcessWide | ApiCallQuery);
double GetApplyTimeFramed(ResultType* result)
{
    return TimeCall(s_GetApplyTime, &UpdateTimes::GetApply, result);
}

QEL_UPDATE_CALL(GetFaceChangeTime, ApiCallProcessWide | ApiCallQuery);
double GetFaceChangeTimeFramed(ResultType* result)
{
    return TimeCall(s_GetFaceChangeTime, &GetLastFaceChangeTime, result);
}

QEL_UPDATE_CALL(ResetUpdateTimes, ApiCallProcessWide);
void ResetUpdateTimesFramed(ResultType* result)
{
    ProcessCall(s_ResetUpdateTimes, result).Run([](Interaction*, ResultType&) {
        UpdateTimes::Reset();
    });
}

QEL_UPDATE_CALL(SetStatusCallback, ApiCallProcessWide);
void SetStatusCallbackFramed(void (*callback)(), ResultType* result)
{
    ProcessCall(s_SetStatusCallback, result, StatusCallbackArg{{"callback"}, callback})
        .Run([](Interaction*, ResultType&, StatusCallback set) {
            UpdateTimes::SetStatusCallback(set);
        });
}

QEL_UPDATE_CALL(GetReblendedFaces, ApiCallProcessWide | ApiCallQuery);
std::vector<int>* GetReblendedFacesFramed(ResultType* result)
{
    return ProcessCall<std::vector<int>*>(s_GetReblendedFaces, result)
        .Returns([](JournalArguments& journal, std::vector<int>* faces) {
            journal.WriteJournalReturnPointer(faces);
        })
        .Run([](Interaction*, ResultType&) { return PeekReblendedFaces(); });
}

QEL_UPDATE_CALL(ClearReblendedFaces, ApiCallProcessWide);
void ClearReblendedFacesFramed(ResultType* result)
{
    ProcessCall(s_ClearReblendedFaces, result).Run([](Interaction*, ResultType&) {
        FreeReblendedFaces();
    });
}

}  // namespace

double GetBuildTime() { return GetBuildTimeFramed(nullptr); }
double GetSolveTime() { return GetSolveTimeFramed(nullptr); }
double GetApplyTime() { return GetApplyTimeFramed(nullptr); }
double GetFaceChangeTime() { return GetFaceChangeTimeFramed(nullptr); }
void ResetUpdateTimes() { ResetUpdateTimesFramed(nullptr); }
void SetStatusCallback(void (*callback)()) { SetStatusCallbackFramed(callback, nullptr); }
std::vector<int>* GetReblendedFaces() { return GetReblendedFacesFramed(nullptr); }
void ClearReblendedFaces() { ClearReblendedFacesFramed(nullptr); }

}  // namespace QEL
