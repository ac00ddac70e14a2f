// Reading the add-on's debug report after a call, for corpus tests and benchmarks that count
// refusals by the reason the add-on gave.
#pragma once

#include <fstream>
#include <string>

namespace hxr::testing {

// The reason the report gives for the last call that failed, or "" when none did.
inline std::string ReportedReason(const std::string& file)
{
    std::ifstream in(file);
    std::string line, reason;
    while (std::getline(in, line)) {
        const size_t at = line.find("reason=\"");
        if (line.find("<Failure") != std::string::npos && at != std::string::npos)
            reason = line.substr(at + 8, line.rfind('"') - at - 8);
    }
    return reason;
}

}  // namespace hxr::testing
