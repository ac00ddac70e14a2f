#include "engine/TrialRun.h"

#include "engine/CallLimit.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <exception>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hxr::engine {
namespace {

// How the child tells the step ended (a fault or a kill ends it otherwise).
constexpr int kEnded = 0;
constexpr int kThrew = 3;
constexpr int kFailed = 4;

// The child process of one trial: killed and reaped on any way out, so no trial outlives it.
// What its step makes for the caller comes back through a pipe, read as it comes so that the
// child never waits on a full pipe.
class Child {
public:
    explicit Child(const std::function<bool(std::string&)>& step)
    {
        int ends[2] = {-1, -1};
        if (pipe(ends) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ends[0]);
            RunAndExit(step, ends[1]);
        }
        close(ends[1]);
        if (m_pid > 0) {
            m_product = ends[0];
            fcntl(m_product, F_SETFL, fcntl(m_product, F_GETFL) | O_NONBLOCK);
        } else {
            close(ends[0]);
        }
    }
    ~Child()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            Reap(0);
        }
        if (m_product >= 0)
            close(m_product);
        // The child's work was the call's: it counts against the call's limit.
        ChargeCall(m_used);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_pid > 0; }

    // Whether the child has ended; its exit status in `status` when it has. Once it has, all it
    // wrote has been read.
    bool Ended(int& status)
    {
        if (!m_reaped) {
            // Once the child has closed its end it is only ending: waiting for it costs nothing,
            // where asking again and again would spin through its exit.
            if (Reap(m_closed ? 0 : WNOHANG)) {
                m_reaped = true;
                ReadProduct(true);
            }
        }
        status = m_status;
        return m_reaped;
    }

    // The processor time the child has used (the last reading once it cannot be read).
    double Seconds()
    {
        clockid_t clock;
        timespec used{};
        if (m_reaped || clock_getcpuclockid(m_pid, &clock) != 0 || clock_gettime(clock, &used) != 0)
            return m_used;
        m_used = static_cast<double>(used.tv_sec) + 1e-9 * static_cast<double>(used.tv_nsec);
        return m_used;
    }

    // Waits until the child writes, ends or the pause is over, reading what it wrote.
    void Wait(double seconds)
    {
        pollfd ready{m_product, POLLIN, 0};
        const int ms = std::max(1, static_cast<int>(1000.0 * seconds));
        if (m_product < 0 || poll(&ready, 1, ms) <= 0) {
            if (m_product < 0)
                usleep(static_cast<useconds_t>(1e6 * seconds));
            return;
        }
        ReadProduct(false);
    }

    std::string& Product() { return m_made; }

private:
    // Reads what the pipe holds; to its end once the child has ended.
    void ReadProduct(bool toEnd)
    {
        if (m_product < 0)
            return;
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = read(m_product, buffer, sizeof(buffer));
            if (got > 0) {
                m_made.append(buffer, static_cast<size_t>(got));
                continue;
            }
            if (got == 0)
                m_closed = true;
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && errno == EAGAIN && toEnd) {
                pollfd ready{m_product, POLLIN, 0};
                poll(&ready, 1, 10);
                continue;
            }
            return;
        }
    }

    [[noreturn]] static void RunAndExit(const std::function<bool(std::string&)>& step, int out)
    {
        // A fault ends the child by the default action: the handlers the caller installed
        // would jump back into a copy of the caller's call.
        for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
            std::signal(signal, SIG_DFL);
        int code = kEnded;
        std::string product;
        const auto run = [&] {
            try {
                code = step(product) ? kEnded : kFailed;
            } catch (...) {
                code = kThrew;
                product.clear();
            }
        };
        // The step runs on a thread of its own: the allocator gives a new thread an arena of its
        // own, so what the step makes lies in fresh pages, where on this thread it would reuse the
        // free space scattered through the memory the child shares with the caller, and each page
        // it touched there would be copied for the child first (about half the child's time).
        bool ran = false;
        try {
            std::thread worker(run);
            worker.join();
            ran = true;
        } catch (...) {
        }
        if (!ran)
            run();
        for (size_t at = 0; at < product.size();) {
            const ssize_t put = write(out, product.data() + at, product.size() - at);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                break;
            at += static_cast<size_t>(put);
        }
        close(out);
        // Nothing of the caller's (buffered output, exit handlers) runs twice.
        _exit(code);
    }

    // Reaps the child, taking the processor time it used in all.
    bool Reap(int options)
    {
        int status = 0;
        rusage usage{};
        pid_t done;
        do {
            done = wait4(m_pid, &status, options, &usage);
        } while (done < 0 && errno == EINTR);
        if (done != m_pid)
            return false;
        m_status = status;
        m_used = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
        return true;
    }

    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
    int m_product = -1;     // the pipe's end the child's product is read from
    bool m_closed = false;  // whether the child has closed its end of the pipe
    std::string m_made;
    double m_used = 0.0;
};

Trial Run(double seconds, const std::function<bool(std::string&)>& step, std::string* product)
{
    Child child(step);
    if (!child.Started())
        return Trial::NotRun;
    // Checked often at first, since most steps end in milliseconds, then every 20 ms, and at the
    // child's limit at the latest.
    double pause = 0.0002;
    for (;;) {
        int status = 0;
        if (child.Ended(status)) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == kFailed)
                return Trial::Failed;
            const bool ended = WIFEXITED(status) &&
                               (WEXITSTATUS(status) == kEnded || WEXITSTATUS(status) == kThrew);
            if (ended && product != nullptr && WEXITSTATUS(status) == kEnded)
                *product = std::move(child.Product());
            return ended ? Trial::Ended : Trial::Faulted;
        }
        const double used = child.Seconds();
        if (used > seconds)
            return Trial::PastLimit;
        child.Wait(std::min(pause, seconds - used + 0.0005));
        pause = std::min(2 * pause, 0.02);
    }
}

}  // namespace

Trial TryApart(double seconds, const std::function<void()>& step)
{
    return TryApartJudged(seconds, [&] {
        step();
        return true;
    });
}

Trial TryApartJudged(double seconds, const std::function<bool()>& step)
{
    return Run(
        seconds, [&](std::string&) { return step(); }, nullptr);
}

Trial TryApartBringing(double seconds, const std::function<void(std::string&)>& step,
                       std::string& product)
{
    product.clear();
    return Run(
        seconds,
        [&](std::string& made) {
            step(made);
            return true;
        },
        &product);
}

}  // namespace hxr::engine
