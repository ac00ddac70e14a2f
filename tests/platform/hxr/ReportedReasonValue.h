// The reason the add-on's debug report gives for the last call that failed, as the engine's value,
// for the add-on's own tests.
#pragma once

#include "engine/RefusalReason.h"
#include "tests/platform/hxr/ReportedReason.h"

#include <string>
#include <vector>

namespace hxr::testing {

// The reason of the last call that failed (ReasonNone when none failed).
inline engine::Reason ReportedReasonOf(const std::string& report)
{
    const std::vector<std::string> names = ReasonNames(ReportedWhy(report));
    return names.empty() ? engine::Reason::ReasonNone : engine::ReasonNamed(names[0]);
}

}  // namespace hxr::testing
