// An application built against the installed package: it starts the kernel session, makes a
// block, creates an interaction, places the block as an instance through the exported calls,
// and destroys it all; it links every call the installed headers declare; and it deletes a blend
// on a B-spline surface, a step the kernel library makes in its helper program, which must be
// the one installed beside it (the program named as the first argument). The first step that
// fails is printed and ends it with status 1.

#include "api/model/QelInstanceApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/enums/EnumNames.h"

#include <brennik.h>
#include <brennik_build.h>
#include <hxr.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>

#include <dirent.h>
#include <unistd.h>

int CountDeclaredCalls();

namespace {

int Fail(const char* step, QEL::ResultType result)
{
    std::fprintf(stderr, "failed: %s (%s)\n", step, QEL::ResultTypeToString(result));
    return 1;
}

// Whether a child of this process runs the program.
bool RunsChild(const std::string& program)
{
    char wanted[PATH_MAX];
    if (realpath(program.c_str(), wanted) == nullptr)
        return false;
    bool found = false;
    DIR* tasks = opendir("/proc/self/task");
    while (tasks != nullptr && !found) {
        const dirent* task = readdir(tasks);
        if (task == nullptr)
            break;
        std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
        for (int child = 0; !found && children >> child;) {
            char exe[PATH_MAX];
            const std::string link = "/proc/" + std::to_string(child) + "/exe";
            const ssize_t length = readlink(link.c_str(), exe, sizeof(exe) - 1);
            found = length > 0 && std::string(exe, static_cast<size_t>(length)) == wanted;
        }
    }
    if (tasks != nullptr)
        closedir(tasks);
    return found;
}

// Deletes the blend of a block whose blend lies on a B-spline surface.
bool DeleteABSplineBlend()
{
    const int body = brennik::build::BlockWithBlendSurface(2.0);
    int n = 0;
    int* faces = nullptr;
    BQ_BODY_ask_faces(body, &n, &faces);
    int blend = 0;
    for (int i = 0; i < n; ++i) {
        int surf = 0, cls = 0;
        if (BQ_FACE_ask_surf(faces[i], &surf) == 0 && BQ_ENTITY_ask_class(surf, &cls) == 0 &&
            cls == BQ_CLASS_blendsf)
            blend = faces[i];
    }
    BQ_MEMORY_free(faces);
    HXR_FACE_delete_o_s options{1};
    HXR_ENTITY_track_r_s tracking{};
    const int error = HXR_FACE_delete(1, &blend, &options, &tracking);
    HXR_ENTITY_track_r_f(&tracking);
    return blend != 0 && error == HXR_ERROR_none;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace QEL;
    const BQ_SESSION_start_o_t options{1, true, true};
    if (BQ_SESSION_start(&options) != BQ_ERROR_no_errors)
        return Fail("start the kernel session", ResultTypeFail);
    const int block = brennik::build::Block(10.0, 20.0, 30.0);
    if (block == 0)
        return Fail("make a block", ResultTypeFail);

    ResultType result = ResultTypeFail;
    const int interaction = CreateInteraction(&result);
    if (result != ResultTypeOk)
        return Fail("create an interaction", result);
    const double placement[4][4] = {{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const int instance = CreateInstance(interaction, block, placement, &result);
    if (result != ResultTypeOk || instance == 0)
        return Fail("place the block as an instance", result);
    DestroyInteraction(interaction, &result);
    if (result != ResultTypeOk)
        return Fail("destroy the interaction", result);
    if (!DeleteABSplineBlend())
        return Fail("delete a blend on a B-spline surface", ResultTypeFail);
    if (argc > 1 && !RunsChild(argv[1]))
        return Fail("make the step in the helper installed beside the library", ResultTypeFail);
    BQ_SESSION_stop();
    if (CountDeclaredCalls() != QEL_DECLARED_CALLS)
        return Fail("link every call the public headers declare", ResultTypeFail);
    std::printf(
        "interaction created and a block placed in it through the installed package; "
        "%d declared calls linked; a step made in the installed helper\n",
        QEL_DECLARED_CALLS);
    return 0;
}
