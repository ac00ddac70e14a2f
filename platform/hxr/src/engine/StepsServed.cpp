#include "engine/StepsServed.h"

#include "engine/StepFrames.h"
#include "engine/StepsApart.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

namespace hxr::engine {
namespace {

// Reads exactly `bytes` into `out`; false once the caller's end is closed.
bool ReadAll(int socket, size_t bytes, std::string& out)
{
    out.resize(bytes);
    for (size_t at = 0; at < bytes;) {
        const ssize_t got = read(socket, &out[at], bytes - at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int socket, const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        const ssize_t put = write(socket, text.data() + at, text.size() - at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += static_cast<size_t>(put);
    }
    return true;
}

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

bool Serve(int64_t step, const std::string& request, std::string& product)
{
    switch (static_cast<StepApart>(step)) {
        case StepApart::Blending:
            return ServeBlending(request, product);
        case StepApart::JoiningFaces:
            return ServeJoiningFaces(request, product);
        case StepApart::Healing:
            return ServeHealing(request, product);
        case StepApart::Hollowing:
            return ServeHollowing(request, product);
    }
    return false;
}

// Ends the helper once its caller is gone, even in the middle of a step that would not end.
void EndWithCaller(int socket)
{
    pollfd caller{socket, POLLRDHUP, 0};
    for (;;) {
        if (poll(&caller, 1, -1) > 0 && (caller.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            _exit(0);
    }
}

}  // namespace

int ServeStepsApart(int socket)
{
    // A caller gone while its product is written ends the write, not the helper.
    std::signal(SIGPIPE, SIG_IGN);
    std::thread(EndWithCaller, socket).detach();
    for (;;) {
        std::string head, request;
        FrameHead read;
        if (!ReadAll(socket, kFrameHeadBytes, head))
            break;
        int64_t length = 0;
        std::memcpy(&length, head.data() + 2 * sizeof(int64_t), sizeof(length));
        if (length < 0 || !ReadAll(socket, static_cast<size_t>(length), request))
            break;
        head += request;
        if (!FrameComplete(head, read))
            break;
        const double start = ProcessorSeconds();
        std::string product;
        bool served = false;
        try {
            served = Serve(read.first, request, product);
        } catch (...) {
            served = false;
        }
        // A test's stalling step stalls once its work is done, never to answer.
        for (volatile bool forever = read.second != 0; forever;) {
        }
        std::string reply;
        const auto used = static_cast<int64_t>(1e6 * (ProcessorSeconds() - start));
        PutFrame(reply, served ? kServed : kNotServed, used, served ? product : std::string());
        if (!WriteAll(socket, reply))
            break;
    }
    // What a step left behind is the system's to free: nothing of it is written anywhere.
    _exit(0);
}

}  // namespace hxr::engine
