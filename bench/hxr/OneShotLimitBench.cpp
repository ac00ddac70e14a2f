// The one-shot operations of the add-on's engine on the real parts exported by other systems
// (and the largest sample parts), each run inside a call whose limit is short: how far past the
// limit each kind of operation ends, in processor time of the calling thread and its helpers and
// in wall time. A call that never stops shows as a run that never ends: run one part at a time
// under a timeout (QEL_LIMIT_PART=<text> keeps the parts whose name holds the text,
// QEL_LIMIT_OPERATION=<text> the operations, QEL_LIMIT_SECONDS the limit, 0.5 s by default), and
// each case's line is printed before it starts and again when it ends.
#include "BenchTiming.h"
#include "engine/BlendOps.h"
#include "engine/BodyHollow.h"
#include "engine/CallLimit.h"
#include "engine/FaceChange.h"
#include "engine/FaceDelete.h"
#include "engine/ShapeChecks.h"
#include "hxr_test.h"
#include "tests/platform/brennik/fixtures/SampleParts.h"
#include "tests/platform/brennik/fixtures/SharedParts.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace hxr::engine;

// The blends and faces taken per part and operation.
constexpr size_t kPerOperation = 3;

struct Part {
    std::string name;
    TopoDS_Shape shape;
};

TopoDS_Shape SolidOfFile(const std::string& file, int index)
{
    try {
        TopoDS_Shape shape;
        BRep_Builder builder;
        if (!BRepTools::Read(shape, file.c_str(), builder))
            return TopoDS_Shape();
        int at = 0;
        for (TopExp_Explorer solid(shape, TopAbs_SOLID); solid.More(); solid.Next(), ++at)
            if (at == index)
                return solid.Current();
    } catch (const Standard_Failure&) {
    }
    return TopoDS_Shape();
}

// The shared parts, and the sample parts of 100 faces or more.
std::vector<Part> Parts()
{
    std::vector<Part> parts;
    for (const auto& part : brennik::testing::SharedParts())
        parts.push_back({part.name, SolidOfFile(part.file, part.solid)});
    for (const auto& part : brennik::testing::SampleParts()) {
        if (part.faces >= 100)
            parts.push_back(
                {brennik::testing::SamplePartName(part),
                 SolidOfFile(brennik::testing::SampleDataFolder() + part.file, part.solid)});
    }
    const char* only = std::getenv("QEL_LIMIT_PART");
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [only](const Part& p) {
                                   return p.shape.IsNull() ||
                                          (only && p.name.find(only) == std::string::npos);
                               }),
                parts.end());
    return parts;
}

std::vector<TopoDS_Shape> FacesOf(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        faces.push_back(f.Current());
    return faces;
}

// At most kPerOperation of `all`, spread evenly over it.
template <class T>
std::vector<T> Spread(const std::vector<T>& all)
{
    std::vector<T> spread;
    for (size_t i = 0; i < kPerOperation && i < all.size(); ++i)
        spread.push_back(all[i * all.size() / std::min(kPerOperation, all.size())]);
    return spread;
}

// Whether the face is a blend, and which, by the engine's own recognition.
bool IsBlend(const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces, const TopoDS_Shape& face,
             BlendInfo& info)
{
    Why why;
    return IdentifyBlend(edgeFaces, face, {}, info, why);
}

// The blends of the part, spread over it: every n-th of them.
std::vector<BlendInfo> Blends(const TopoDS_Shape& shape)
{
    const auto edgeFaces = EdgeFacesOf(shape);
    std::vector<BlendInfo> all;
    for (const TopoDS_Shape& face : FacesOf(shape)) {
        BlendInfo info;
        if (IsBlend(edgeFaces, face, info))
            all.push_back(info);
    }
    return Spread(all);
}

// The part's planar faces, largest first.
std::vector<TopoDS_Shape> LargestPlanes(const TopoDS_Shape& shape)
{
    std::vector<std::pair<double, TopoDS_Shape>> planes;
    for (const TopoDS_Shape& face : FacesOf(shape))
        if (BRepAdaptor_Surface(TopoDS::Face(face), false).GetType() == GeomAbs_Plane)
            planes.push_back({AreaOf(face), face});
    std::sort(planes.begin(), planes.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<TopoDS_Shape> faces;
    for (size_t i = 0; i < kPerOperation && i < planes.size(); ++i)
        faces.push_back(planes[i].second);
    return faces;
}

// The part's faces on cylinders that are not blends (holes and bosses), spread over it.
std::vector<TopoDS_Shape> Cylinders(const TopoDS_Shape& shape)
{
    const auto edgeFaces = EdgeFacesOf(shape);
    std::vector<TopoDS_Shape> all;
    for (const TopoDS_Shape& face : FacesOf(shape)) {
        BlendInfo info;
        if (BRepAdaptor_Surface(TopoDS::Face(face), false).GetType() == GeomAbs_Cylinder &&
            !IsBlend(edgeFaces, face, info))
            all.push_back(face);
    }
    return Spread(all);
}

struct Case {
    std::string operation;
    std::function<Result()> run;
};

std::vector<Case> CasesOf(const TopoDS_Shape& shape)
{
    std::vector<Case> cases;
    const double wall = 0.02 * SmallestExtent(shape);
    for (const BlendInfo& blend : Blends(shape)) {
        const TopoDS_Shape face = blend.face;
        cases.push_back({"delete_blend", [shape, face] { return DeleteFaces(shape, {face}); }});
        const double radius = 1.1 * blend.radius;
        cases.push_back({"blend_radius", [shape, face, radius] {
                             FaceChange change;
                             change.face = face;
                             change.kind = FaceChangeKind::FaceChangeReblend;
                             change.radius = radius;
                             return ChangeFaces(shape, {change});
                         }});
    }
    for (const TopoDS_Shape& face : Cylinders(shape))
        cases.push_back({"delete_face", [shape, face] { return DeleteFaces(shape, {face}); }});
    const std::vector<TopoDS_Shape> planes = LargestPlanes(shape);
    for (const TopoDS_Shape& face : planes) {
        cases.push_back({"offset_face", [shape, face, wall] {
                             FaceChange change;
                             change.face = face;
                             change.distance = -wall;
                             return ChangeFaces(shape, {change});
                         }});
    }
    cases.push_back({"hollow_closed", [shape, wall] {
                         HollowOptions options;
                         options.inward = wall;
                         return HollowBody(shape, options);
                     }});
    if (!planes.empty()) {
        const TopoDS_Shape opening = planes.front();
        cases.push_back({"hollow_open", [shape, wall, opening] {
                             HollowOptions options;
                             options.inward = wall;
                             options.pierceFaces = {opening};
                             return HollowBody(shape, options);
                         }});
    }
    const char* only = std::getenv("QEL_LIMIT_OPERATION");
    cases.erase(std::remove_if(cases.begin(), cases.end(),
                               [only](const Case& c) {
                                   return only && c.operation.find(only) == std::string::npos;
                               }),
                cases.end());
    return cases;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void OneShotsPastTheLimit(benchmark::State& state)
{
    const char* given = std::getenv("QEL_LIMIT_SECONDS");
    const double limit = given ? std::atof(given) : 0.5;
    for (auto _ : state) {
        std::map<std::string, double> most;
        std::map<std::string, int> counts, ok;
        std::printf("limit %.2f s of processor time a call\n", limit);
        std::printf("%-48s %-14s %5s %-6s %9s %9s %9s\n", "part", "operation", "faces", "result",
                    "cpu s", "wall s", "past s");
        for (const Part& part : Parts()) {
            const int faces = CountOf(part.shape, TopAbs_FACE);
            for (const Case& c : CasesOf(part.shape)) {
                std::printf("%-48s %-14s %5d start\r", part.name.c_str(), c.operation.c_str(),
                            faces);
                std::fflush(stdout);
                hxr::test::SetCallLimit(limit);
                const double cpu = ThreadSeconds(), wall = WallSeconds();
                Result result;
                {
                    const CallLimit call;
                    result = c.run();
                }
                const double usedCpu = ThreadSeconds() - cpu, usedWall = WallSeconds() - wall;
                hxr::test::Reset();
                // The limit counts processor time (the helpers' with it); the wall time is shown
                // beside it, and differs by what else the machine runs.
                const double past = usedCpu - limit;
                std::printf("%-48s %-14s %5d %-6s %9.3f %9.3f %9.3f\n", part.name.c_str(),
                            c.operation.c_str(), faces, result.ok ? "ok" : "failed", usedCpu,
                            usedWall, past);
                std::fflush(stdout);
                most[c.operation] = std::max(most[c.operation], past);
                ++counts[c.operation];
                ok[c.operation] += result.ok;
            }
        }
        for (const auto& [operation, past] : most) {
            std::printf("%s: %d cases, %d made, at most %.3f s past the limit\n", operation.c_str(),
                        counts[operation], ok[operation], past);
            state.counters[operation + "_most_past_s"] = past;
        }
    }
}
BENCHMARK(OneShotsPastTheLimit)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
