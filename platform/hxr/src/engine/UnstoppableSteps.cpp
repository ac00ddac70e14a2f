#include "engine/UnstoppableSteps.h"

#include "DebugReport.h"
#include "engine/CallLimit.h"
#include "engine/CarriedShape.h"
#include "engine/TrialRun.h"
#include "hxr_test.h"

#include <BRepAdaptor_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>

namespace hxr::engine {
namespace {

// What reading a product back costs the call, in processor time of a plain build: a base and a
// share for each face of the shape handed to the step (the copy of it read back is compared with it
// entity by entity). The sample and generated parts read theirs back in 0.3 to 0.7 ms on 6 to 40
// faces; the reserve is several times that.
constexpr double kReadBackBaseSeconds = 0.005;
constexpr double kReadBackSecondsPerFace = 0.0002;

// Set by tests: every such step is run apart and stalls there once it has done its work.
bool& StallApart()
{
    static bool s_stall = false;
    return s_stall;
}

// Set by tests: the processor time every such step spends once it has done its work, wherever it
// is made, as one that runs long.
double& Lengthen()
{
    static double s_seconds = 0.0;
    return s_seconds;
}

std::atomic<int>& MadeHere()
{
    static std::atomic<int> s_made{0};
    return s_made;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// One step as RunWithinLimit makes it: here into `made`, or, apart, into the text carried back.
struct Step {
    const char* what;
    std::function<void(UnstoppableProduct&)> makeHere;
};

// What a step made apart writes for the caller: whether the library made its shape, and the
// shape with its history when it did.
void WriteProduct(const TopoDS_Shape& shape, const Step& step, std::string& out)
{
    UnstoppableProduct made;
    step.makeHere(made);
    const int64_t done = made.shape.IsNull() ? 0 : 1;
    out.append(reinterpret_cast<const char*>(&done), sizeof(done));
    if (done)
        WriteCarried(shape, made.shape, made.history, out);
}

// Reads what WriteProduct wrote into `made`: false when it does not read as a product of this
// very shape.
bool ReadProduct(const TopoDS_Shape& shape, const std::string& in, UnstoppableProduct& made)
{
    int64_t done = 0;
    if (in.size() < sizeof(done))
        return false;
    std::memcpy(&done, in.data(), sizeof(done));
    if (done == 0) {
        made = UnstoppableProduct();
        return true;
    }
    return ReadCarried(shape, in, sizeof(done), made.shape, made.history);
}

// The processor time the call keeps for reading a product of a step on `shape` back.
double ReadBackSeconds(const TopoDS_Shape& shape)
{
    int faces = 0;
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next())
        ++faces;
    return BuildSlowness() * (kReadBackBaseSeconds + kReadBackSecondsPerFace * faces);
}

// Spends the seconds a test lengthens every step by, on this thread's processor time.
void SpendLengthenedTime()
{
    const double end = ThreadSeconds() + Lengthen();
    while (Lengthen() > 0.0 && ThreadSeconds() < end) {
    }
}

// Makes `step` on `shape` within the call's limit. Neither step asks whether to stop, however
// long it runs on whatever surfaces, so inside a call it is always made apart, where it is killed
// at the limit; what it made there is carried back. The trial gets what the call has left less
// what reading its product back costs. A product that cannot be carried back is made here again
// only when the call still has the time the trial took, which the same step takes here (the library
// is deterministic); otherwise the call is past its limit.
bool RunWithinLimit(const TopoDS_Shape& shape, const Step& step, UnstoppableProduct& made,
                    std::string& detail)
{
    made = UnstoppableProduct();
    if (CallRunning()) {
        const double left = SecondsLeftFor(shape);
        if (left <= 0.0) {
            detail = std::string(step.what) + " was not started: the call is past its limit";
            return false;
        }
        const double trialSeconds = std::max(0.0, left - ReadBackSeconds(shape));
        const bool stall = StallApart();
        std::string product;
        const Trial trial = TryApartBringing(
            trialSeconds,
            [&](std::string& out) {
                WriteProduct(shape, step, out);
                for (volatile bool forever = stall; forever;) {
                }
            },
            product);
        if (trial == Trial::PastLimit) {
            StopCall();
            detail = std::string(step.what) + " ran past the call's limit";
            return false;
        }
        if (trial == Trial::Faulted) {
            detail = std::string(step.what) + " faulted";
            return false;
        }
        if (trial == Trial::Ended && !product.empty()) {
            if (ReadProduct(shape, product, made))
                return true;
            DebugReportNote(std::string(step.what) + " made apart could not be carried back");
            made = UnstoppableProduct();
            // The trial's time was charged to the call: the step made here again takes as much.
            const double trialTook = left - SecondsLeftFor(shape);
            if (trialTook > SecondsLeftFor(shape)) {
                StopCall();
                detail = std::string(step.what) + " ran past the call's limit";
                return false;
            }
        }
    }
    step.makeHere(made);
    ++MadeHere();
    return true;
}

}  // namespace

bool StallingStepsApart() { return StallApart(); }

int UnstoppableStepsMadeHere() { return MadeHere().load(); }

bool OnGeneralSurface(const TopoDS_Shape& face)
{
    switch (BRepAdaptor_Surface(TopoDS::Face(face), false).GetType()) {
        case GeomAbs_Plane:
        case GeomAbs_Cylinder:
        case GeomAbs_Cone:
        case GeomAbs_Sphere:
        case GeomAbs_Torus:
            return false;
        default:
            return true;
    }
}

bool BuildBlendsWithinLimit(BRepFilletAPI_MakeFillet& fillet, const TopoDS_Shape& shape,
                            UnstoppableProduct& made, std::string& detail)
{
    const Step step{"the blending", [&](UnstoppableProduct& product) {
                        fillet.Build();
                        if (!fillet.IsDone())
                            return;
                        TopTools_ListOfShape arguments;
                        arguments.Append(shape);
                        product.shape = fillet.Shape();
                        product.history = BRepTools_History(arguments, fillet);
                        SpendLengthenedTime();
                    }};
    return RunWithinLimit(shape, step, made, detail);
}

bool UnifyWithinLimit(ShapeUpgrade_UnifySameDomain& unify, const TopoDS_Shape& shape,
                      UnstoppableProduct& made, std::string& detail)
{
    const Step step{"joining faces on one surface", [&](UnstoppableProduct& product) {
                        unify.Build();
                        product.shape = unify.Shape();
                        if (!unify.History().IsNull())
                            product.history = *unify.History();
                        SpendLengthenedTime();
                    }};
    return RunWithinLimit(shape, step, made, detail);
}

}  // namespace hxr::engine

namespace hxr::test {

void StallStepsApart(bool stall) { hxr::engine::StallApart() = stall; }

void LengthenSteps(double seconds) { hxr::engine::Lengthen() = seconds > 0.0 ? seconds : 0.0; }

int UnstoppableStepsMadeHere() { return hxr::engine::UnstoppableStepsMadeHere(); }

}  // namespace hxr::test
