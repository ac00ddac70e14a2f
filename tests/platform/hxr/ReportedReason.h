// Reading the add-on's debug report after a call, for corpus tests and benchmarks that count
// refusals by the reason the add-on gave.
#pragma once

#include <cstdlib>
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

// The tag of the face the report names as having stopped the last call that failed, or 0 when
// it names none.
inline int ReportedFace(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    int face = 0;
    while (std::getline(in, line)) {
        if (line.find("<Failure") == std::string::npos)
            continue;
        const size_t at = line.find(" face=\"");
        face = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 7);
    }
    return face;
}

// Whether the report marks the last call that failed as handing back an earlier step's refusal.
inline bool ReportedReplayed(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    bool replayed = false;
    while (std::getline(in, line)) {
        if (line.find("<Failure") != std::string::npos)
            replayed = line.find(" replayed=\"true\"") != std::string::npos;
    }
    return replayed;
}

}  // namespace hxr::testing
