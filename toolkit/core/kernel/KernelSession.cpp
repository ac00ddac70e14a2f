/*
 * Swaps the kernel's error handler and abort entry for the life of a KernelCallHooks, and puts
 * questions to the kernel session. The constructor saves a hook only when the session answers the
 * ask for it, and the destructor restores only those hooks. It restores the abort entry first,
 * then the error handler, and clears the last kernel error only if the abort entry went back. The
 * remaining functions each wrap a single session call.
 */
#include "core/kernel/KernelSession.h"

#include <brennik.h>

#include <cstring>

namespace QEL {

KernelErrorFacts ReadKernelErrorReport(const KernelErrorReport& report)
{
    KernelErrorFacts facts;
    facts.code = report.code;
    facts.severity = report.severity;
    facts.function = report.function;
    facts.token = report.token;
    return facts;
}

KernelCallHooks::KernelCallHooks(KernelErrorHandler onError, KernelAbortEntry onAbort)
{
    BQ_ERROR_callbacks_t saved{};
    if (BQ_ERROR_ask_callbacks(&saved) == 0) {
        m_errorHandlerSaved = true;
        m_savedErrorHandler = saved.handler_fn;
        BQ_ERROR_callbacks_t callbacks{onError};
        BQ_ERROR_register_callbacks(&callbacks);
    }
    BQ_SESSION_frustrum_t frustrum{};
    if (BQ_SESSION_ask_frustrum(&frustrum) == 0) {
        m_abortEntrySaved = true;
        m_savedAbortEntry = frustrum.fabort;
        frustrum.fabort = onAbort;
        BQ_SESSION_register_frustrum(&frustrum);
    }
}

KernelCallHooks::~KernelCallHooks()
{
    BQ_SESSION_frustrum_t frustrum{};
    bool restored = m_abortEntrySaved && BQ_SESSION_ask_frustrum(&frustrum) == 0;
    if (restored) {
        frustrum.fabort = m_savedAbortEntry;
        restored = BQ_SESSION_register_frustrum(&frustrum) == 0;
    }
    if (m_errorHandlerSaved) {
        BQ_ERROR_callbacks_t callbacks{m_savedErrorHandler};
        BQ_ERROR_register_callbacks(&callbacks);
    }
    if (restored)
        BQ_ERROR_clear_last();
}

bool GetBulletinBoardStatus(int* status) { return BQ_BB_ask_status(0, status) == 0; }

bool IsKernelRunning()
{
    // Starts true, so a failed ask reports the kernel as running.
    bool inKernel = true;
    BQ_SESSION_is_in_kernel(&inKernel);
    return inKernel;
}

void TidyKernelSession() { BQ_SESSION_tidy(); }

const char* GetRunningKernelFunction()
{
    const char* function = nullptr;
    BQ_SESSION_ask_function(&function);
    return function;
}

// Recognised by the running function's name being the kernel's raise function.
bool IsErrorRaisedByApplication()
{
    const char* function = GetRunningKernelFunction();
    return function && std::strcmp(function, "BQ_ERROR_raise") == 0;
}

}  // namespace QEL
