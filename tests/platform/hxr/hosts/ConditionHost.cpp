// A host application in one of the conditions real hosts run the kernel library in (its own
// child handling, other threads inside the geometry library or holding locks, limits on its
// processes and memory, a sandbox, buffered output and exit handlers, files left open to the
// programs it starts). It makes the add-on calls
// whose steps are made apart (a closed hollow, the deletion of a blend and a paste that makes the
// blend again, on a block whose blend lies on a B-spline surface) the number of times asked,
// and prints each call's result and volume, whether steps were made apart, and its zombies.
//
//   hxr_condition_host CONDITION CALLS
#include "brennik.h"
#include "brennik_build.h"
#include "hxr.h"
#include "hxr_test.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <OSD.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<bool> s_stop{false};

void ReapEveryChild(int)
{
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// The geometry library at work on a thread of the host's own: Booleans and meshing of its
// shapes, under the library's signal handling where asked.
void UseTheLibrary(bool catchSignals)
{
    while (!s_stop) {
        try {
            if (catchSignals) {
                OCC_CATCH_SIGNALS
                BRepMesh_IncrementalMesh(BRepPrimAPI_MakeSphere(5.0).Shape(), 0.05);
            }
            BRepAlgoAPI_Fuse fuse(BRepPrimAPI_MakeBox(10, 10, 10).Shape(),
                                  BRepPrimAPI_MakeSphere(gp_Pnt(10, 10, 10), 4.0).Shape());
            BRepMesh_IncrementalMesh(fuse.Shape(), 0.1);
        } catch (const Standard_Failure&) {
        }
    }
}

// A thread that holds a lock of its own while it allocates, again and again.
void AllocateUnderALock()
{
    std::mutex lock;
    while (!s_stop) {
        const std::lock_guard<std::mutex> held(lock);
        std::vector<char> block(1 << 16, 1);
        volatile char kept = block.back();
        (void)kept;
    }
}

// A sandbox that lets the host start no program.
bool ForbidStartingPrograms()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execve, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execveat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The host's size in bytes of address space.
rlim_t AddressSpace()
{
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// The host's children that have ended and are not reaped.
int Zombies()
{
    int zombies = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return 0;
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
        int child = 0;
        while (children >> child) {
            std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t close = line.rfind(')');
            if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z')
                ++zombies;
        }
    }
    closedir(tasks);
    return zombies;
}

struct GlobalFarewell {
    ~GlobalFarewell() { std::printf("static destructor ran\n"); }
};

int FaceOfClass(int body, int wanted)
{
    int n = 0;
    int* faces = nullptr;
    BQ_BODY_ask_faces(body, &n, &faces);
    int found = 0;
    for (int i = 0; i < n && found == 0; ++i) {
        int surf = 0, cls = 0;
        if (BQ_FACE_ask_surf(faces[i], &surf) == 0 && BQ_ENTITY_ask_class(surf, &cls) == 0 &&
            cls == wanted)
            found = faces[i];
    }
    BQ_MEMORY_free(faces);
    return found;
}

// One round of the three calls, each on a fresh body; a line for each.
void MakeCalls(int round)
{
    HXR_ENTITY_track_r_s tracking{};
    {
        const int body = brennik::build::BlockWithBlendSurface(2.0);
        HXR_BODY_hollow_o_s options{};
        options.version = 1;
        const int error = HXR_BODY_hollow(body, 0.0, 1.0, 1e-6, &options, &tracking);
        HXR_ENTITY_track_r_f(&tracking);
        std::printf("%d hollow %d %.6f\n", round, error, brennik::build::Volume(body));
    }
    {
        const int body = brennik::build::BlockWithBlendSurface(2.0);
        const int blend = FaceOfClass(body, BQ_CLASS_blendsf);
        HXR_FACE_delete_o_s options{1};
        const int error = HXR_FACE_delete(1, &blend, &options, &tracking);
        HXR_ENTITY_track_r_f(&tracking);
        std::printf("%d delete %d %.6f\n", round, error, brennik::build::Volume(body));
    }
    {
        // A small block over the blended edge: the blend is taken off, the block pasted and the
        // blend made again.
        const int body = brennik::build::BlockWithBlendSurface(2.0);
        const int tool = brennik::build::Block(4.0, 4.0, 4.0);
        BQ_TRANSF_sf_t place{{{1, 0, 0, 8}, {0, 1, 0, 18}, {0, 0, 1, 13}, {0, 0, 0, 1}}};
        int transform = 0;
        BQ_TRANSF_create(&place, &transform);
        HXR_BODY_paste_o_s options{4, HXR_PASTE_default, false, HXR_PASTE_OPTION_default,
                                   HXR_PASTE_reblend};
        const int error = HXR_BODY_paste(body, tool, transform, &options, &tracking);
        HXR_ENTITY_track_r_f(&tracking);
        std::printf("%d paste %d %.6f\n", round, error, brennik::build::Volume(body));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CONDITION CALLS\n", argv[0]);
        return 2;
    }
    const std::string condition = argv[1];
    const int calls = std::atoi(argv[2]);
    std::vector<std::thread> threads;
    static GlobalFarewell s_farewell;
    int pipeEnds[2] = {-1, -1};
    if (condition == "ignored-sigchld") {
        signal(SIGCHLD, SIG_IGN);
    } else if (condition == "reaping-handler") {
        struct sigaction action {};
        action.sa_handler = &ReapEveryChild;
        action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        sigaction(SIGCHLD, &action, nullptr);
    } else if (condition == "library-thread") {
        threads.emplace_back(UseTheLibrary, false);
    } else if (condition == "catching-thread") {
        OSD::SetSignal(false);
        threads.emplace_back(UseTheLibrary, true);
    } else if (condition == "locking-thread") {
        threads.emplace_back(AllocateUnderALock);
    } else if (condition == "process-limit") {
        rlimit none{0, 0};
        setrlimit(RLIMIT_NPROC, &none);
    } else if (condition == "no-programs") {
        if (!ForbidStartingPrograms()) {
            std::fprintf(stderr, "no sandbox\n");
            return 2;
        }
    } else if (condition == "address-space") {
        // Room for what the calls allocate, no more.
        const rlim_t limit = AddressSpace() + (rlim_t(1) << 30);
        rlimit near{limit, limit};
        setrlimit(RLIMIT_AS, &near);
    } else if (condition == "buffered-output") {
        std::atexit([] { std::printf("exit handler ran\n"); });
        // Left in the buffer until the process ends: a copy of the process would write it twice.
        std::printf("buffered before the calls\n");
    } else if (condition == "open-pipe") {
        // A pipe the host opened without closing it on exec: it sees the pipe's end once it
        // closes its own writing end.
        if (pipe(pipeEnds) != 0)
            return 2;
    } else if (condition != "plain") {
        std::fprintf(stderr, "unknown condition %s\n", condition.c_str());
        return 2;
    }

    BQ_SESSION_start_o_t options{1, true, true};
    if (BQ_SESSION_start(&options) != 0)
        return 3;
    for (int round = 0; round < calls; ++round)
        MakeCalls(round);
    std::printf("steps made apart %s\n", hxr::test::SecondsSpentApart() > 0.0 ? "yes" : "no");
    std::printf("zombies %d\n", Zombies());
    if (pipeEnds[1] >= 0) {
        close(pipeEnds[1]);
        pollfd end{pipeEnds[0], POLLIN, 0};
        char byte = 0;
        const bool closed = poll(&end, 1, 2000) == 1 && read(pipeEnds[0], &byte, 1) == 0;
        std::printf("pipe closed %s\n", closed ? "yes" : "no");
    }
    s_stop = true;
    for (std::thread& thread : threads)
        thread.join();
    return 0;
}
