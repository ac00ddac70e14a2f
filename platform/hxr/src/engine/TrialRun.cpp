#include "engine/TrialRun.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <exception>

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
class Child {
public:
    explicit Child(const std::function<bool()>& step) : m_pid(fork())
    {
        if (m_pid == 0)
            RunAndExit(step);
    }
    ~Child()
    {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            Reap(0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_pid > 0; }

    // Whether the child has ended; its exit status in `status` when it has.
    bool Ended(int& status)
    {
        if (!m_reaped && Reap(WNOHANG))
            m_reaped = true;
        status = m_status;
        return m_reaped;
    }

    // The processor time the child has used (0 once it cannot be read).
    double Seconds() const
    {
        clockid_t clock;
        timespec used{};
        if (clock_getcpuclockid(m_pid, &clock) != 0 || clock_gettime(clock, &used) != 0)
            return 0.0;
        return static_cast<double>(used.tv_sec) + 1e-9 * static_cast<double>(used.tv_nsec);
    }

private:
    [[noreturn]] static void RunAndExit(const std::function<bool()>& step)
    {
        // A fault ends the child by the default action: the handlers the caller installed
        // would jump back into a copy of the caller's call.
        for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
            std::signal(signal, SIG_DFL);
        int code = kEnded;
        try {
            code = step() ? kEnded : kFailed;
        } catch (...) {
            code = kThrew;
        }
        // Nothing of the caller's (buffered output, exit handlers) runs twice.
        _exit(code);
    }

    bool Reap(int options)
    {
        int status = 0;
        pid_t done;
        do {
            done = waitpid(m_pid, &status, options);
        } while (done < 0 && errno == EINTR);
        if (done != m_pid)
            return false;
        m_status = status;
        return true;
    }

    pid_t m_pid;
    bool m_reaped = false;
    int m_status = 0;
};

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
    Child child(step);
    if (!child.Started())
        return Trial::NotRun;
    // Checked often at first, since most steps end in milliseconds, then every 20 ms.
    useconds_t pause = 200;
    for (;;) {
        int status = 0;
        if (child.Ended(status)) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == kFailed)
                return Trial::Failed;
            const bool ended = WIFEXITED(status) &&
                               (WEXITSTATUS(status) == kEnded || WEXITSTATUS(status) == kThrew);
            return ended ? Trial::Ended : Trial::Faulted;
        }
        if (child.Seconds() > seconds)
            return Trial::PastLimit;
        usleep(pause);
        pause = pause < 20000 ? 2 * pause : 20000;
    }
}

}  // namespace hxr::engine
