// A step of the geometry library that cannot be stopped from inside, tried first where it can be.
//
// The library's healing of a gap (its defeaturing) fills it through Booleans it starts without
// a range, and one intersection of an edge with a B-spline face among them can run without end
// and never asks whether to stop. Such a step is run once in a child process, which is killed
// once it has used the seconds it was given. A step that ended there either sends back what it
// made (TryApartBringing, CarriedShape.h), or, when it did not answer that it failed, is run
// again in the calling process: the library is deterministic (its parallel modes are off, and the
// child starts from this process's very memory), so the second run ends as the first did, and its
// result is the process's own shapes with the history they need. The child's processor time
// counts against the running call's limit, as the call's own does.
#pragma once

#include <functional>
#include <string>

namespace hxr::engine {

enum class Trial {
    Ended,      // the step ended within its seconds: running it here ends too
    Failed,     // the step ended answering that it failed: running it here fails the same way
    PastLimit,  // the step ran past its seconds and was killed
    Faulted,    // the step ended the child by a fault: running it here would fault too
    NotRun,     // no child could be started: the caller runs the step as it would without one
};

// Runs `step` in a child process and waits until it ends or has used `seconds` of processor
// time; the child is killed then, and on any way out of here. What the step makes stays in the
// child: only whether it ended comes back. The child dies of a fault in the step, as a process
// would; it never runs on into the caller's recovery.
Trial TryApart(double seconds, const std::function<void()>& step);

// As TryApart, for a step that answers whether it succeeded: one that ended answering false gives
// Failed, so that the caller learns of a failure without running the step again.
Trial TryApartJudged(double seconds, const std::function<bool()>& step);

// As TryApart, for a step that writes what it made into the text it is given: once the step
// Ended, `product` holds that text, so that the caller need not make it again (CarriedShape.h).
Trial TryApartBringing(double seconds, const std::function<void(std::string&)>& step,
                       std::string& product);

}  // namespace hxr::engine
