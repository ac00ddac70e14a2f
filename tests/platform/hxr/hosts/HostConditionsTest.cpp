// The add-on's steps made apart behave alike whatever the host application has set up: its own
// child handling, other threads inside the geometry library or holding locks, limits on its
// processes and memory, a sandbox that forbids starting programs, buffered output and exit
// handlers, a pipe left open to the programs it starts. Each host runs in a process of its own;
// every call's result and volume must be the plain host's, within the host's time, with no zombie
// while it runs and no helper left once it has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Rounds of the three calls each host makes.
constexpr int kRounds = 3;
// What a host may take in all, in wall time (a sanitized build's calls included).
constexpr double kHostSeconds = 300.0;

struct Host {
    bool ended = false;  // within its time
    int status = 0;
    std::string output;
};

// This process's children.
std::set<pid_t> Children()
{
    std::set<pid_t> children;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return children;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
        pid_t child = 0;
        while (list >> child)
            children.insert(child);
    }
    closedir(tasks);
    return children;
}

// Runs the host in the condition and reads what it prints.
Host RunHost(const std::string& condition)
{
    Host host;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return host;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    const std::string rounds = std::to_string(kRounds);
    char* argv[] = {const_cast<char*>(QEL_CONDITION_HOST), const_cast<char*>(condition.c_str()),
                    const_cast<char*>(rounds.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, QEL_CONDITION_HOST, &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return host;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    char buffer[4096];
    for (;;) {
        pollfd ready{out[0], POLLIN, 0};
        if (poll(&ready, 1, 1000) > 0) {
            const ssize_t got = read(out[0], buffer, sizeof(buffer));
            if (got > 0) {
                host.output.append(buffer, static_cast<size_t>(got));
                continue;
            }
            if (got == 0)
                break;
        }
        if (elapsed() > kHostSeconds) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(out[0]);
    host.ended = elapsed() <= kHostSeconds;
    waitpid(pid, &host.status, 0);
    return host;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& start)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, start.size(), start) == 0)
            lines.push_back(line);
    }
    return lines;
}

// The calls' lines: round, call, result and volume.
std::vector<std::string> Calls(const std::string& output)
{
    std::vector<std::string> calls;
    for (char digit = '0'; digit <= '9'; ++digit) {
        for (const std::string& line : LinesStartingWith(output, std::string(1, digit)))
            calls.push_back(line);
    }
    std::sort(calls.begin(), calls.end());
    return calls;
}

const Host& PlainHost()
{
    static const Host s_plain = RunHost("plain");
    return s_plain;
}

struct Condition {
    const char* name;
    bool apart;  // whether its steps are made in a helper
};

class HostConditionsTest : public ::testing::TestWithParam<Condition> {
protected:
    static void SetUpTestSuite()
    {
        // A host's helper outlives nothing: once the host has gone, what it left is ours to see.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
};

TEST_P(HostConditionsTest, EveryCallEndsAsInThePlainHostAndNoHelperIsLeft)
{
    const Condition condition = GetParam();
    const Host& plain = PlainHost();
    ASSERT_TRUE(plain.ended);
    ASSERT_EQ(Calls(plain.output).size(), 3u * kRounds) << plain.output;
    const std::set<pid_t> before = Children();

    const Host host = RunHost(condition.name);

    ASSERT_TRUE(host.ended) << condition.name << " did not end:\n" << host.output;
    EXPECT_TRUE(WIFEXITED(host.status) && WEXITSTATUS(host.status) == 0) << host.output;
    EXPECT_EQ(Calls(host.output), Calls(plain.output));
    EXPECT_EQ(LinesStartingWith(host.output, "zombies"), std::vector<std::string>{"zombies 0"});
    EXPECT_EQ(
        LinesStartingWith(host.output, "steps made apart"),
        std::vector<std::string>{condition.apart ? "steps made apart yes" : "steps made apart no"});
    // Output buffered before the calls and the host's exit handlers come out once.
    EXPECT_EQ(LinesStartingWith(host.output, "static destructor ran").size(), 1u);
    if (std::string(condition.name) == "open-pipe") {
        EXPECT_EQ(LinesStartingWith(host.output, "pipe closed"),
                  std::vector<std::string>{"pipe closed yes"});
    }
    if (std::string(condition.name) == "buffered-output") {
        EXPECT_EQ(LinesStartingWith(host.output, "buffered before the calls").size(), 1u);
        EXPECT_EQ(LinesStartingWith(host.output, "exit handler ran").size(), 1u);
    }
    // The host's helper ends with it: reaped here once it has, nothing new is left running.
    std::set<pid_t> left;
    for (int wait = 0; wait < 500; ++wait) {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        left.clear();
        for (pid_t child : Children())
            if (before.count(child) == 0)
                left.insert(child);
        if (left.empty())
            break;
        usleep(10000);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " processes left behind";
}

std::vector<Condition> Conditions()
{
    return {
        {"ignored-sigchld", true},
        {"reaping-handler", true},
        {"library-thread", true},
        {"catching-thread", true},
        {"locking-thread", true},
        // A superuser's processes are not limited in number: the helper still starts.
        {"process-limit", geteuid() == 0},
        {"no-programs", false},
        {"buffered-output", true},
        {"open-pipe", true},
        {"address-space", true},
    };
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostConditionsTest, ::testing::ValuesIn(Conditions()),
                         [](const ::testing::TestParamInfo<Condition>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
