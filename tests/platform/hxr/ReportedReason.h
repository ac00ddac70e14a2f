// Reading the add-on's debug report after a call, for corpus tests and benchmarks that count
// refusals by the reason the add-on gave.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

// The reason the report names for the last call that failed, with the reasons it stands on in
// brackets ("StoppedAtLimit(HollowPastLimit)"), or "" when none failed.
inline std::string ReportedWhy(const std::string& file)
{
    std::ifstream in(file);
    std::string line, why;
    while (std::getline(in, line)) {
        if (line.find("<Failure") == std::string::npos)
            continue;
        const size_t at = line.find(" why=\"");
        why = at == std::string::npos ? "" : line.substr(at + 6, line.find('"', at + 6) - at - 6);
    }
    return why;
}

// The names of a reason and of every reason it stands on, as ReportedWhy writes them.
inline std::vector<std::string> ReasonNames(const std::string& why)
{
    std::vector<std::string> names(1);
    for (char c : why) {
        if (c == '(' || c == ')' || c == ',') {
            if (!names.back().empty())
                names.emplace_back();
        } else {
            names.back() += c;
        }
    }
    if (names.back().empty())
        names.pop_back();
    return names;
}

// Whether a reason the report gives is no value: none given, or one known only as text.
inline bool UntypedReason(const std::string& why)
{
    const std::vector<std::string> names = ReasonNames(why);
    if (names.empty())
        return true;
    for (const std::string& name : names) {
        if (name == "Text" || name == "None")
            return true;
    }
    return false;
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
