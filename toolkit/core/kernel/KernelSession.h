#pragma once
// What the call frame asks of the kernel session: its error handler and abort entry for the
// length of a call, the bulletin board, whether the kernel is running and tidying it after a
// fault.

#include "core/frame/QelExport.h"

struct BQ_ERROR_report_t;

namespace QEL {

using KernelErrorReport = ::BQ_ERROR_report_t;
using KernelErrorHandler = int (*)(const KernelErrorReport* report);
using KernelAbortEntry = void (*)(int* ifail);

// The fields of an error report the toolkit reads.
struct KernelErrorFacts {
    int code = 0;
    int severity = 0;
    const char* function = nullptr;
    const char* token = nullptr;
};
KernelErrorFacts ReadKernelErrorReport(const KernelErrorReport& report);

// Installs the error handler and the abort entry for its scope and puts back the ones in
// force before; each one only when the session could be asked for it.
class KernelCallHooks {
public:
    KernelCallHooks(KernelErrorHandler onError, KernelAbortEntry onAbort);
    KernelCallHooks(const KernelCallHooks&) = delete;
    KernelCallHooks& operator=(const KernelCallHooks&) = delete;
    ~KernelCallHooks();

private:
    KernelErrorHandler m_savedErrorHandler = nullptr;
    bool m_errorHandlerSaved = false;
    KernelAbortEntry m_savedAbortEntry = nullptr;
    bool m_abortEntrySaved = false;
};

// The status of bulletin board 0; false when the kernel cannot answer.
bool GetBulletinBoardStatus(int* status);
// True also when the kernel cannot answer.
bool IsKernelRunning();
// Tidies the kernel's state after a running kernel call was given up.
void TidyKernelSession();
// The name of the running kernel function, or null.
const char* GetRunningKernelFunction();
// Whether the kernel error now being reported was raised by the application through the kernel
// rather than by the kernel itself.
bool IsErrorRaisedByApplication();

}  // namespace QEL
