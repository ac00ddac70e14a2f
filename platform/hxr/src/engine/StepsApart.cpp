#include "engine/StepsApart.h"

#include "engine/CallLimit.h"
#include "engine/StepFrames.h"
#include "hxr_test.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hxr::engine {
namespace {

// The helper program's file name; it lies beside the kernel library, in the build tree and in an
// installed prefix alike.
constexpr const char* kHelperName = "brennik-steps";

// Idle helpers kept for the steps that follow: one serves a single-threaded application, and a
// second one a step made while another thread waits on the first.
constexpr size_t kHelpersKept = 2;

// A step's seconds are the helper's processor time, as the call's limit counts the caller's: a
// loaded machine that slows the helper down does not stop it early. A helper that holds the caller
// waiting this many times its seconds, and this long besides, is stopped however little it ran
// (blocked on anything, or starved).
constexpr double kWaitPerSecond = 4.0;
constexpr double kWaitBesides = 1.0;

// How long a helper that was told to go, or killed, is given to end before it is left to the
// system (it is then no zombie of ours: a process that has not ended is not one yet).
constexpr int kEndWaitMilliseconds = 2000;

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::atomic<double>& SpentApart()
{
    static std::atomic<double> s_seconds{0.0};
    return s_seconds;
}

void AddSpent(double seconds)
{
    double spent = SpentApart().load();
    while (!SpentApart().compare_exchange_weak(spent, spent + seconds)) {
    }
}

int OpenProcessDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = syscall(SYS_pidfd_open, pid, 0);
    return fd < 0 ? -1 : static_cast<int>(fd);
#else
    (void)pid;
    return -1;
#endif
}

// The program a test named in place of the one beside the library: null for none named, empty
// for no helper at all.
struct ProgramOverride {
    std::mutex mutex;
    bool set = false;
    std::string program;
};

ProgramOverride& Override()
{
    static ProgramOverride* s_override = new ProgramOverride;
    return *s_override;
}

// The helper beside the library this code was loaded from, found once: the library's path may
// be relative to the folder the process started in, which the host may leave later.
const std::string& ProgramBesideTheLibrary()
{
    static const std::string s_program = [] {
        Dl_info info{};
        char resolved[PATH_MAX];
        if (dladdr(reinterpret_cast<void*>(&ProgramBesideTheLibrary), &info) == 0 ||
            info.dli_fname == nullptr || realpath(info.dli_fname, resolved) == nullptr)
            return std::string();
        const std::string library(resolved);
        return library.substr(0, library.rfind('/') + 1) + kHelperName;
    }();
    return s_program;
}

std::string HelperProgram()
{
    ProgramOverride& named = Override();
    const std::lock_guard<std::mutex> lock(named.mutex);
    return named.set ? named.program : ProgramBesideTheLibrary();
}

// One helper process: its socket and its process descriptor. Stopped on any way out, so that no
// helper outlives the one who holds it.
class Helper {
public:
    static std::unique_ptr<Helper> Start()
    {
        const std::string program = HelperProgram();
        if (program.empty() || access(program.c_str(), X_OK) != 0)
            return nullptr;
        int ends[2] = {-1, -1};
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return nullptr;
        posix_spawn_file_actions_t files;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&files);
        posix_spawnattr_init(&attributes);
        // The helper reads its steps on its standard input and writes nothing anywhere else.
        posix_spawn_file_actions_adddup2(&files, ends[1], 0);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Nor does it hold any file of the host's open: a pipe the host waits to see closed,
        // say, closes when the host closes it.
        posix_spawn_file_actions_addclosefrom_np(&files, 3);
#endif
        // Nothing the host set for its signals reaches the helper: each has its default action,
        // and none is blocked.
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, program.c_str(), &files, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        close(ends[1]);
        if (spawned != 0) {
            close(ends[0]);
            return nullptr;
        }
        fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        // The helper waits for its first step, so it is there to be opened.
        return std::unique_ptr<Helper>(new Helper(pid, ends[0], OpenProcessDescriptor(pid)));
    }

    ~Helper()
    {
        // Its socket closed, an idle helper ends by itself; one in a step is killed.
        close(m_socket);
        if (m_busy)
            Kill();
        Reap();
        if (m_process >= 0)
            close(m_process);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    pid_t Pid() const { return m_pid; }

    // Whether the helper can serve another step.
    bool Serves() const { return !m_busy && !m_gone; }

    // Sends the step (asked to stall once its work is done, for a test) and waits for what it
    // made, `seconds` of the helper's processor time at most; `used` is set to the processor time
    // the helper used in the step.
    Trial Run(double seconds, StepApart step, bool stall, const std::string& request,
              std::string& product, double& used)
    {
        const auto start = std::chrono::steady_clock::now();
        m_usedBefore = ProcessorSeconds();
        std::string out;
        PutFrame(out, static_cast<int64_t>(step), stall ? 1 : 0, request);
        m_busy = true;
        size_t sent = 0;
        bool closed = false;
        std::string in;
        FrameHead head;
        for (;;) {
            if (FrameComplete(in, head)) {
                m_busy = false;
                used = static_cast<double>(head.second) * 1e-6;
                AddSpent(used);
                product = head.first == kServed ? in.substr(kFrameHeadBytes) : std::string();
                return Trial::Ended;
            }
            const double waited = Since(start);
            const double spent = SecondsUsed(waited);
            const double waitLeft = kWaitPerSecond * seconds + kWaitBesides - waited;
            if (spent >= seconds || waitLeft <= 0.0) {
                used = spent;
                AddSpent(spent);
                return Trial::PastLimit;
            }
            // The helper runs on one thread, so its processor time grows no faster than the wait.
            const double left = std::min(seconds - spent, waitLeft);
            pollfd ready{m_socket, static_cast<short>(POLLIN | (sent < out.size() ? POLLOUT : 0)),
                         0};
            const int ms = std::max(1, static_cast<int>(std::min(left, 1.0) * 1000.0));
            const int polled = poll(&ready, 1, ms);
            if (polled < 0 && errno != EINTR)
                return Gone(start, used);
            if (polled <= 0)
                continue;
            if ((ready.revents & POLLOUT) && sent < out.size()) {
                const ssize_t put =
                    send(m_socket, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (put < 0 && errno != EAGAIN && errno != EINTR)
                    return Gone(start, used);
                if (put > 0)
                    sent += static_cast<size_t>(put);
            }
            if (ready.revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[1 << 16];
                for (;;) {
                    const ssize_t got = recv(m_socket, buffer, sizeof(buffer), 0);
                    if (got > 0) {
                        in.append(buffer, static_cast<size_t>(got));
                        continue;
                    }
                    closed = got == 0 || (errno != EAGAIN && errno != EINTR);
                    break;
                }
                if (closed && !FrameComplete(in, head))
                    return Gone(start, used);
            }
        }
    }

private:
    Helper(pid_t pid, int socket, int process) : m_pid(pid), m_socket(socket), m_process(process) {}

    Trial Gone(std::chrono::steady_clock::time_point start, double& used)
    {
        m_gone = true;
        used = SecondsUsed(Since(start));
        AddSpent(used);
        return Trial::Faulted;
    }

    // The processor time the helper has used in all, read while it is held; negative when it
    // cannot be read.
    double ProcessorSeconds() const
    {
        clockid_t clock;
        timespec used{};
        if (m_reaped || clock_getcpuclockid(m_pid, &clock) != 0 || clock_gettime(clock, &used) != 0)
            return -1.0;
        return static_cast<double>(used.tv_sec) + 1e-9 * static_cast<double>(used.tv_nsec);
    }

    // The processor time a helper that did not answer has used in its step; the time waited when
    // it cannot be read.
    double SecondsUsed(double waited) const
    {
        const double now = ProcessorSeconds();
        return now < 0.0 || m_usedBefore < 0.0 ? waited : now - m_usedBefore;
    }

    void Kill()
    {
#ifdef SYS_pidfd_send_signal
        if (m_process >= 0) {
            syscall(SYS_pidfd_send_signal, m_process, SIGKILL, nullptr, 0);
            return;
        }
#endif
        // Without a process descriptor the process id is ours until it is reaped: not reaped by
        // us, and only a host that reaps every child could have taken it first.
        if (!m_reaped)
            kill(m_pid, SIGKILL);
    }

    // Waits a moment for the helper to end and reaps it. A host that ignores SIGCHLD, or reaps
    // its children itself, may have reaped it already: then there is nothing of it left either.
    void Reap()
    {
        if (m_process >= 0) {
            pollfd ended{m_process, POLLIN, 0};
            int polled;
            do {
                polled = poll(&ended, 1, kEndWaitMilliseconds);
            } while (polled < 0 && errno == EINTR);
            siginfo_t info{};
            waitid(static_cast<idtype_t>(3 /* P_PIDFD */), static_cast<id_t>(m_process), &info,
                   WEXITED | WNOHANG);
            m_reaped = true;
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            int status = 0;
            const pid_t done = waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid || (done < 0 && errno == ECHILD) ||
                Since(start) * 1000.0 > kEndWaitMilliseconds)
                break;
            usleep(1000);
        }
        m_reaped = true;
    }

    pid_t m_pid;
    int m_socket;
    int m_process;  // the process descriptor; -1 where the system has none
    bool m_busy = false;
    bool m_gone = false;
    bool m_reaped = false;
    double m_usedBefore = -1.0;  // the helper's processor time when its step was sent
};

// The helpers of this process. Kept for the process's whole life and never destroyed at its exit:
// an idle helper ends by itself once the process's end of its socket closes.
struct Helpers {
    std::mutex mutex;
    std::vector<std::unique_ptr<Helper>> idle;
    std::vector<pid_t> busy;
    bool stall = false;
};

Helpers& Pool()
{
    static Helpers* s_pool = new Helpers;
    return *s_pool;
}

std::unique_ptr<Helper> Take()
{
    {
        Helpers& pool = Pool();
        const std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.idle.empty()) {
            std::unique_ptr<Helper> helper = std::move(pool.idle.back());
            pool.idle.pop_back();
            pool.busy.push_back(helper->Pid());
            return helper;
        }
    }
    std::unique_ptr<Helper> helper = Helper::Start();
    if (helper) {
        Helpers& pool = Pool();
        const std::lock_guard<std::mutex> lock(pool.mutex);
        pool.busy.push_back(helper->Pid());
    }
    return helper;
}

// Hands a helper back to the pool; one that cannot serve again, or one more than are kept, is
// stopped outside the pool's lock.
void GiveBack(std::unique_ptr<Helper> helper)
{
    Helpers& pool = Pool();
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.busy.erase(std::remove(pool.busy.begin(), pool.busy.end(), helper->Pid()),
                    pool.busy.end());
    if (helper->Serves() && pool.idle.size() < kHelpersKept) {
        pool.idle.push_back(std::move(helper));
        return;
    }
    lock.unlock();
    helper.reset();
}

}  // namespace

Trial RunApart(double seconds, StepApart step, const std::string& request, std::string& product)
{
    product.clear();
    std::unique_ptr<Helper> helper = Take();
    if (!helper)
        return Trial::NotRun;
    // Starting a helper is the caller's own work, counted by its own clock.
    double used = 0.0;
    const Trial trial = helper->Run(seconds, step, StallingStepsApart(), request, product, used);
    GiveBack(std::move(helper));
    // The processor time the helper used was the call's.
    ChargeCall(used);
    return trial;
}

double SecondsSpentApart() { return SpentApart().load(); }

bool StallingStepsApart()
{
    Helpers& pool = Pool();
    const std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.stall;
}

}  // namespace hxr::engine

namespace hxr::test {

void StallStepsApart(bool stall)
{
    hxr::engine::Helpers& pool = hxr::engine::Pool();
    const std::lock_guard<std::mutex> lock(pool.mutex);
    pool.stall = stall;
}

void SetStepsHelper(const char* program)
{
    {
        hxr::engine::ProgramOverride& named = hxr::engine::Override();
        const std::lock_guard<std::mutex> lock(named.mutex);
        const bool set = program != nullptr;
        const std::string given = set ? program : "";
        if (named.set == set && named.program == given)
            return;
        named.set = set;
        named.program = given;
    }
    // The helpers kept were started from the program named before: the next step starts anew.
    std::vector<std::unique_ptr<hxr::engine::Helper>> idle;
    {
        hxr::engine::Helpers& pool = hxr::engine::Pool();
        const std::lock_guard<std::mutex> lock(pool.mutex);
        idle.swap(pool.idle);
    }
}

int BusyStepsHelper()
{
    hxr::engine::Helpers& pool = hxr::engine::Pool();
    const std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.busy.empty() ? 0 : static_cast<int>(pool.busy.back());
}

double SecondsSpentApart() { return hxr::engine::SecondsSpentApart(); }

}  // namespace hxr::test
