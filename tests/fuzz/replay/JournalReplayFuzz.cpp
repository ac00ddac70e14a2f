// Feeds arbitrary files to the journal replay, as a developer replays a journal a user sent:
// the start rebuilds the journal's interactions and bodies, and every record is made again.
// Any input must end in steps that succeed, differ or fail with a result code, never in a
// crash, a hang or a sanitizer report, and the reset after it leaves nothing behind.
#include "api/debug/QelJournalReplayApi.h"
#include "core/calls/QelSystemApi.h"

#include <brennik_test.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace QEL;

namespace {

// Each input is written into a folder of its own process.
const std::string& InputPath()
{
    static const std::string s_path = [] {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("qel_fuzz_replay_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        return (folder / "journal.xml").string();
    }();
    return s_path;
}

// More records than any seed holds: a journal that repeats one record stops here.
const int s_maxSteps = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh session per input, so that nothing one input makes can change the next.
    brennik::test::RestartSession();
    if (FILE* file = std::fopen(InputPath().c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    ResultType result = ResultTypeOk;
    DebugJournalReplayStart(InputPath().c_str(), nullptr, &result);
    if (result == ResultTypeOk) {
        for (int step = 0; step < s_maxSteps; ++step) {
            const ReplayStatus status =
                DebugJournalReplayStep(nullptr, nullptr, nullptr, nullptr, &result);
            if (status == ReplayEndOfJournal || result != ResultTypeOk)
                break;
        }
    }
    DebugJournalReplayEnd(&result);
    Reset(&result);
    return 0;
}
