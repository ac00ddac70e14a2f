#pragma once
// The steps every application program of these tests starts with and reports by.

#include <brennik.h>

#include <cstdio>

// Prints the step that failed; the status the program ends with.
inline int Fail(const char* step)
{
    std::fprintf(stderr, "failed: %s\n", step);
    return 1;
}

// Starts the kernel session as an application does, with rollback and argument checks on.
inline bool StartKernelSession()
{
    const BQ_SESSION_start_o_t options{1, true, true};
    return BQ_SESSION_start(&options) == BQ_ERROR_no_errors;
}
