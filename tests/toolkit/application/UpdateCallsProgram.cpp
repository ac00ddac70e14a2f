// An application that declares the process-wide update calls itself, as their description
// gives them, includes none of the toolkit's headers, and links the deliverable library: a
// call exported with other parameters would leave its name undefined and the program would not
// link. It reads each once in a kernel session and checks what a session without any update
// answers. The first step that fails is printed and ends the program with status 1.

#include "ApplicationSteps.h"

#include <brennik.h>

#include <cstdio>
#include <vector>

namespace QEL {

double GetBuildTime();
double GetSolveTime();
double GetApplyTime();
double GetYSKTime();
double IncrementYSKTime(double seconds);
double GetFaceChangeTime();
void ResetUpdateTimes();
void SetStatusCallback(void (*callback)());
std::vector<int>* GetReblendedFaces();
void ClearReblendedFaces();

}  // namespace QEL

namespace {

void Status() {}

}  // namespace

int main()
{
    using namespace QEL;
    if (!StartKernelSession())
        return Fail("start the kernel session");
    // No update has run: every step's time reads -1.0.
    for (double (*time)() : {&GetBuildTime, &GetSolveTime, &GetApplyTime, &GetFaceChangeTime})
        if (time() != -1.0)
            return Fail("read a step's time before any update");
    const double ysk = GetYSKTime();
    if (IncrementYSKTime(0.25) != ysk + 0.25 || GetYSKTime() != ysk + 0.25)
        return Fail("add to the auto-constraint time");
    SetStatusCallback(&Status);
    SetStatusCallback(nullptr);
    ResetUpdateTimes();
    ClearReblendedFaces();
    if (GetReblendedFaces() != nullptr)
        return Fail("find no re-blended faces once they are cleared");
    BQ_SESSION_stop();
    std::printf("the ten update calls link as declared and answer a session without updates\n");
    return 0;
}
