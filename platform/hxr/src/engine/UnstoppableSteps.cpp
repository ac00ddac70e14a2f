#include "engine/UnstoppableSteps.h"

#include "DebugReport.h"
#include "engine/CallLimit.h"
#include "engine/CarriedShape.h"
#include "engine/StepsApart.h"
#include "engine/StepsServed.h"
#include "hxr_test.h"

#include <BRepAdaptor_Surface.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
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

// The most a step on plain surfaces is expected to take, in processor time of a plain build: a
// base, and a share for each face of the shape handed to it (the library maps and rebuilds all
// of it) and each edge it blends. On the sample and generated parts such steps take up to 25 ms
// on 10 to 35 faces and edges, none more than 2 ms for each beyond 5 ms; the slowest share this
// process has met raises the share. A step is made here only while the call has
// kLeftPerExpected times that left.
constexpr double kPlainBaseSeconds = 0.02;
constexpr double kPlainSecondsPerPart = 0.002;
constexpr double kLeftPerExpected = 4.0;

std::atomic<int>& MadeHere()
{
    static std::atomic<int> s_made{0};
    return s_made;
}

// The largest share per part a plain-surface step made here has taken beyond the base.
std::atomic<double>& SlowestShare()
{
    static std::atomic<double> s_share{0.0};
    return s_share;
}

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void NoteShare(double seconds, int parts)
{
    const double share = std::max(0.0, seconds - BuildSlowness() * kPlainBaseSeconds) /
                         static_cast<double>(std::max(1, parts));
    double slowest = SlowestShare().load();
    while (share > slowest && !SlowestShare().compare_exchange_weak(slowest, share)) {
    }
}

// Whether some face of the shape lies on a general surface; `faces` counts them all.
bool HoldsGeneralSurface(const TopoDS_Shape& shape, int& faces)
{
    faces = 0;
    bool general = false;
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) {
        ++faces;
        general = general || OnGeneralSurface(face.Current());
    }
    return general;
}

// Whether a face beside an edge the blends run along lies on a general surface.
bool BlendsNearGeneralSurfaces(BRepFilletAPI_MakeFillet& fillet, const TopoDS_Shape& shape)
{
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int contour = 1; contour <= fillet.NbContours(); ++contour) {
        for (int e = 1; e <= fillet.NbEdges(contour); ++e) {
            const TopTools_ListOfShape* faces = edgeFaces.Seek(fillet.Edge(contour, e));
            if (faces == nullptr)
                continue;
            for (TopTools_ListOfShape::Iterator it(*faces); it.More(); it.Next()) {
                if (OnGeneralSurface(it.Value()))
                    return true;
            }
        }
    }
    return false;
}

// One step as RunWithinLimit makes it: here into `made`, or apart from its request.
struct Step {
    const char* what;
    StepApart kind;
    std::function<void(UnstoppableProduct&)> makeHere;
    // The step as a helper reads it (the shape first).
    std::function<void(std::string&)> request;
};

// What a step made apart writes for the caller: whether the library made its shape, and the
// shape with its history from the helper's copy of `shape` when it did.
void WriteProduct(const TopoDS_Shape& shape, const UnstoppableProduct& made, std::string& out)
{
    const int64_t done = made.shape.IsNull() ? 0 : 1;
    PutInt(out, done);
    if (done)
        WriteCarried(shape, made.shape, made.history, out);
}

// The library's blending of the edges asked, each with its radius, as the helper makes it.
void MakeBlends(const TopoDS_Shape& shape, BRepFilletAPI_MakeFillet& fillet,
                UnstoppableProduct& product)
{
    fillet.Build();
    if (!fillet.IsDone())
        return;
    TopTools_ListOfShape arguments;
    arguments.Append(shape);
    product.shape = fillet.Shape();
    product.history = BRepTools_History(arguments, fillet);
}

// The library's joining of the faces of `shape` that lie on one surface (edges too, B-splines
// left apart).
void JoinFaces(const TopoDS_Shape& shape, UnstoppableProduct& product)
{
    ShapeUpgrade_UnifySameDomain unify(shape, true, true, false);
    unify.Build();
    product.shape = unify.Shape();
    if (!unify.History().IsNull())
        product.history = *unify.History();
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

// What reading a product back costs the call, in processor time of a plain build: a base and a
// share for each face of the shape handed to the step (the copy of it read back is compared with it
// entity by entity). The sample and generated parts read theirs back in 0.3 to 0.7 ms on 6 to 40
// faces; the reserve is several times that.
constexpr double kReadBackBaseSeconds = 0.005;
constexpr double kReadBackSecondsPerFace = 0.0002;

// Makes `step` on `shape` within the call's limit. It is made apart where it may not end, where
// the most it is expected to take (from `parts`, the faces and edges it works on) does not fit
// well within what the call has left, or where a test asks it to stall there; what it made there
// is carried back, and made here again only when it cannot be. The trial gets what the call has
// left less what reading its product back costs; a product that cannot be carried back is made
// here again only while the call still has the time the trial took, which the same step takes
// here (the library is deterministic), and otherwise the call is past its limit.
bool RunWithinLimit(const TopoDS_Shape& shape, bool mayNotEnd, int parts, const Step& step,
                    UnstoppableProduct& made, Why& detail)
{
    made = UnstoppableProduct();
    const double left = CallRunning() ? SecondsLeftFor(shape) : 0.0;
    if (CallRunning() && left <= 0.0) {
        detail = Why(Reason::ReasonStepNotStarted, {step.what});
        return false;
    }
    const bool apart =
        CallRunning() && (mayNotEnd || StallingStepsApart() ||
                          kLeftPerExpected * ExpectedSecondsOnPlainSurfaces(parts) > left);
    if (apart) {
        std::string request, product;
        step.request(request);
        const Trial trial =
            RunApart(std::max(0.0, left - ReadBackSeconds(shape)), step.kind, request, product);
        if (trial == Trial::PastLimit) {
            StopCall();
            detail = Why(Reason::ReasonStepPastLimit, {step.what});
            return false;
        }
        if (trial == Trial::Faulted) {
            detail = Why(Reason::ReasonStepFaulted, {step.what});
            return false;
        }
        if (trial == Trial::Ended && !product.empty()) {
            if (ReadProduct(shape, product, made))
                return true;
            DebugReportNote(Why(Reason::ReasonStepNotCarriedBack, {step.what}));
            made = UnstoppableProduct();
            // The time waited was charged to the call: the step made here again takes as much.
            const double took = left - SecondsLeftFor(shape);
            if (took > SecondsLeftFor(shape)) {
                StopCall();
                detail = Why(Reason::ReasonStepPastLimit, {step.what});
                return false;
            }
        }
    }
    const double start = ThreadSeconds();
    step.makeHere(made);
    ++MadeHere();
    if (CallRunning() && !mayNotEnd)
        NoteShare(ThreadSeconds() - start, parts);
    return true;
}

}  // namespace

double ReadBackSeconds(const TopoDS_Shape& shape)
{
    int faces = 0;
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next())
        ++faces;
    return BuildSlowness() * (kReadBackBaseSeconds + kReadBackSecondsPerFace * faces);
}

int UnstoppableStepsMadeHere() { return MadeHere().load(); }

double ExpectedSecondsOnPlainSurfaces(int parts)
{
    const double share = std::max(BuildSlowness() * kPlainSecondsPerPart, SlowestShare().load());
    return BuildSlowness() * kPlainBaseSeconds + share * parts;
}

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
                            UnstoppableProduct& made, Why& detail)
{
    bool mayNotEnd = false;
    int parts = 0;
    if (CallRunning()) {
        mayNotEnd = BlendsNearGeneralSurfaces(fillet, shape);
        for (int contour = 1; contour <= fillet.NbContours(); ++contour)
            parts += fillet.NbEdges(contour);
        for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next())
            ++parts;
    }
    // The helper adds the same edges with their radii, contour by contour: each contour is the
    // chain of tangent edges its first edge adds, as it was here.
    const auto request = [&](std::string& out) {
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
        PutShape(out, shape);
        PutInt(out, fillet.NbContours());
        for (int contour = 1; contour <= fillet.NbContours(); ++contour) {
            PutInt(out, fillet.NbEdges(contour));
            for (int e = 1; e <= fillet.NbEdges(contour); ++e) {
                const TopoDS_Edge& edge = fillet.Edge(contour, e);
                PutInt(out, edges.FindIndex(edge));
                PutReal(out, fillet.Radius(contour, edge));
            }
        }
    };
    const Step step{"the blending", StepApart::Blending,
                    [&](UnstoppableProduct& product) { MakeBlends(shape, fillet, product); },
                    request};
    return RunWithinLimit(shape, mayNotEnd, parts, step, made, detail);
}

bool UnifyWithinLimit(const TopoDS_Shape& shape, UnstoppableProduct& made, Why& detail)
{
    bool mayNotEnd = false;
    int parts = 0;
    if (CallRunning())
        mayNotEnd = HoldsGeneralSurface(shape, parts);
    const Step step{"joining faces on one surface", StepApart::JoiningFaces,
                    [&](UnstoppableProduct& product) { JoinFaces(shape, product); },
                    [&](std::string& out) { PutShape(out, shape); }};
    return RunWithinLimit(shape, mayNotEnd, parts, step, made, detail);
}

bool ServeBlending(const std::string& request, std::string& product)
{
    TextReader reader(request, 0);
    TopoDS_Shape shape;
    int64_t contours = 0;
    if (!reader.Get(shape) || !reader.Get(contours) || contours < 0)
        return false;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    BRepFilletAPI_MakeFillet fillet(shape);
    for (int64_t contour = 0; contour < contours; ++contour) {
        int64_t count = 0;
        if (!reader.Get(count) || count < 0)
            return false;
        for (int64_t e = 0; e < count; ++e) {
            TopoDS_Shape edge;
            double radius = 0.0;
            if (!reader.Get(edges, edge) || !reader.Get(radius))
                return false;
            fillet.Add(radius, TopoDS::Edge(edge));
        }
    }
    UnstoppableProduct made;
    MakeBlends(shape, fillet, made);
    WriteProduct(shape, made, product);
    return true;
}

bool ServeJoiningFaces(const std::string& request, std::string& product)
{
    TextReader reader(request, 0);
    TopoDS_Shape shape;
    if (!reader.Get(shape))
        return false;
    UnstoppableProduct made;
    JoinFaces(shape, made);
    WriteProduct(shape, made, product);
    return true;
}

}  // namespace hxr::engine

namespace hxr::test {

int UnstoppableStepsMadeHere() { return hxr::engine::UnstoppableStepsMadeHere(); }

}  // namespace hxr::test
