// The frame every kernel call runs in: running-function name and in-kernel flag, the test
// control's forced failures, errors reported through the registered callback, and every
// OpenCASCADE exception turned into a kernel error.
#pragma once

#include "Session.h"

#include <Standard_Failure.hxx>

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

namespace brennik {

// Reports an error of the running call through the error callback (which may throw to unwind
// the call) and returns the code.
int ReportError(int code, int severity = BQ_ERROR_serious);

// Sets the running function for one call and restores the previous one however it ends.
class CallScope {
public:
    explicit CallScope(const char* function);
    ~CallScope()
    {
        m_globals.function = m_previous;
        if (m_globals.depth > 0)
            --m_globals.depth;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
    // Test control and pending aborts before the body runs; non-zero means fail with that code.
    // Every call passes here, and nearly all find nothing armed: that test stays in the caller.
    int Enter(bool needsSession)
    {
        const TestControl& t = m_globals.test;
        bool plain = t.fatalCode == 0 && !t.abortNext && t.failFunction.empty();
        return plain && (m_globals.session || !needsSession) ? 0 : EnterArmed(needsSession);
    }
    // Aborts asked for while the body ran.
    int Leave(int code) { return m_globals.abortPending ? LeaveAborted() : code; }

private:
    int EnterArmed(bool needsSession);
    int LeaveAborted();

    // Found once for the call: every kernel call runs in a scope, so its frame is paid by each.
    KernelGlobals& m_globals;
    const char* m_previous;
};

// Runs one kernel call. `body` returns an error code; a non-zero code is reported.
template <class Body>
int KernelRun(const char* function, Body&& body, bool needsSession = true)
{
    CallScope scope(function);
    int code = scope.Enter(needsSession);
    if (code != 0)
        return code;
    try {
        code = body();
    } catch (const Standard_Failure&) {
        code = BQ_ERROR_geometry_failure;
    } catch (const std::bad_alloc&) {
        code = BQ_ERROR_memory_full;
    }
    if (code != 0)
        ReportError(code);
    return scope.Leave(code);
}

int NotImplemented(const char* function);

// Room for `count` values in a kernel array, freed with BQ_MEMORY_free.
template <class T>
T* NewKernelArray(std::size_t count)
{
    return static_cast<T*>(::operator new[](count * sizeof(T)));
}
// Copies a vector into a kernel array (null when empty) freed with BQ_MEMORY_free.
template <class T>
T* KernelArray(const std::vector<T>& values)
{
    if (values.empty())
        return nullptr;
    T* out = NewKernelArray<T>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        out[i] = values[i];
    return out;
}
template <class T>
void OutArray(const std::vector<T>& values, int* n, T** array)
{
    *n = static_cast<int>(values.size());
    *array = KernelArray(values);
}
// The same from a list the state holds (none: empty), copied once into the caller's array.
template <class T>
void OutArray(const std::vector<T>* values, int* n, T** array)
{
    if (!values) {
        *n = 0;
        *array = nullptr;
        return;
    }
    OutArray(*values, n, array);
}
// The values `wanted` keeps, in order, counted first so that the caller's array is made at its
// size in one go (none: null).
template <class T, class Wanted>
void OutArrayIf(const std::vector<T>& values, const Wanted& wanted, int* n, T** array)
{
    const auto count =
        static_cast<std::size_t>(std::count_if(values.begin(), values.end(), wanted));
    *n = static_cast<int>(count);
    *array = nullptr;
    if (count == 0)
        return;
    T* out = NewKernelArray<T>(count);
    std::size_t at = 0;
    for (const T& value : values)
        if (at < count && (count == values.size() || wanted(value)))
            out[at++] = value;
    *array = out;
}

}  // namespace brennik
