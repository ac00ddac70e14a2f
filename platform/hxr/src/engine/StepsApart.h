// Steps of the geometry library that cannot be stopped from inside, made in a helper process.
//
// The library's blending, its joining of faces on one surface and its healing of a gap take no
// range and never ask whether to stop; beside a general surface their walk need not end at all.
// Such a step is made in a helper program of our own ("brennik-steps", beside the kernel library),
// started fresh with posix_spawn: the application's process is never forked, since a copy of a
// threaded host holds its other threads' locks and half-updated state. The helper is kept for
// the steps that follow. It is handed the shape and the step in the library's binary form and
// sends back what it made, which the caller carries back onto its own entities (CarriedShape.h).
//
// A step is given seconds of the helper's processor time, as the call's limit counts the caller's:
// a helper that passes them is killed, and so is one that holds the caller waiting several times
// as long (blocked on anything); the next step starts another. Waiting depends on
// nothing the host may have set: the helper is watched through a process descriptor and its
// socket, never through SIGCHLD or a process id that may have been reused, and no zombie is left.
// Where no helper can be started (no program found, a limit on processes, a sandbox), the caller
// makes the step in its own process.
#pragma once

#include <cstdint>
#include <string>

namespace hxr::engine {

// The steps a helper knows; each is served by the module that makes it (StepsServed.h).
enum class StepApart : int64_t {
    Blending = 1,
    JoiningFaces = 2,
    Healing = 3,
    Hollowing = 4,
};

enum class Trial {
    Ended,      // the step ended within its seconds: `product` holds what it sent
    PastLimit,  // the step ran past its seconds and its helper was killed
    Faulted,    // the helper died in the step (a fault, or killed from outside)
    NotRun,     // no helper could be started: the caller makes the step itself
};

// Makes `step` as `request` describes it in a helper within `seconds` of its processor time; what
// it made is put into `product` (empty when the helper could not make it: the step threw there, or
// did not read the request). The processor time the helper used counts against the running call's
// limit.
Trial RunApart(double seconds, StepApart step, const std::string& request, std::string& product);

// Whether a test asks every step made apart to stall there once it has done its work
// (hxr::test::StallStepsApart): its helper answers nothing and is killed at the step's seconds.
bool StallingStepsApart();

// The processor time the helpers have used for this process's steps, in seconds.
double SecondsSpentApart();

}  // namespace hxr::engine
