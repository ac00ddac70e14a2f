#include "engine/BodyLumps.h"

#include "engine/CallLimit.h"
#include "engine/HistoryRecorder.h"
#include "engine/ShapeChecks.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <utility>

namespace hxr::engine {
namespace {

std::vector<TopoDS_Shape> LumpsOf(const TopoDS_Shape& body)
{
    std::vector<TopoDS_Shape> lumps;
    for (TopExp_Explorer it(body, TopAbs_SOLID); it.More(); it.Next())
        lumps.push_back(it.Current());
    for (TopExp_Explorer it(body, TopAbs_SHELL, TopAbs_SOLID); it.More(); it.Next()) {
        lumps.push_back(it.Current());
    }
    return lumps;
}

TopoDS_Compound MakeCompound(const std::vector<TopoDS_Shape>& shapes)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const TopoDS_Shape& shape : shapes)
        builder.Add(compound, shape);
    return compound;
}

// The pairs of solid lumps whose bounds share a volume, in the order of a sweep along X. The
// bounds are those of the geometry alone, without the shapes' tolerances: two solids whose
// bounds share no volume (apart, or touching along a face, an edge or a corner of their
// bounds) share no volume themselves, and only the other pairs need a Boolean to tell.
std::vector<std::pair<size_t, size_t>> PairsSharingBounds(const std::vector<TopoDS_Shape>& lumps)
{
    struct Bounds {
        size_t lump;
        double min[3], max[3];
    };
    std::vector<Bounds> solids;
    for (size_t i = 0; i < lumps.size(); ++i) {
        if (lumps[i].ShapeType() != TopAbs_SOLID)
            continue;
        Bnd_Box box;
        BRepBndLib::AddOptimal(lumps[i], box, false, false);
        if (box.IsVoid())
            continue;
        Bounds b{i, {}, {}};
        box.Get(b.min[0], b.min[1], b.min[2], b.max[0], b.max[1], b.max[2]);
        solids.push_back(b);
    }
    std::sort(solids.begin(), solids.end(),
              [](const Bounds& a, const Bounds& b) { return a.min[0] < b.min[0]; });
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < solids.size(); ++i)
        for (size_t j = i + 1; j < solids.size() && solids[j].min[0] < solids[i].max[0]; ++j) {
            const Bounds &a = solids[i], &b = solids[j];
            if (a.min[1] < b.max[1] && b.min[1] < a.max[1] && a.min[2] < b.max[2] &&
                b.min[2] < a.max[2])
                pairs.emplace_back(std::min(a.lump, b.lump), std::max(a.lump, b.lump));
        }
    return pairs;
}

}  // namespace

Result DisjoinBody(const TopoDS_Shape& body)
{
    if (body.IsNull())
        return Result::Failure(ErrorBadArgument, Reason::ReasonNoBody);
    Result result;
    result.pieces = LumpsOf(body);
    if (result.pieces.empty())
        return Result::Failure(ErrorBadArgument, Reason::ReasonBodyHasNoLumps);
    result.ok = true;
    result.shape = body;
    result.history = RecordHistory(body, MakeCompound(result.pieces), BRepTools_History());
    return result;
}

Result RejoinBodies(const std::vector<TopoDS_Shape>& bodies)
{
    std::vector<TopoDS_Shape> lumps;
    for (const TopoDS_Shape& body : bodies) {
        if (body.IsNull())
            return Result::Failure(ErrorBadArgument, Reason::ReasonNoBody);
        for (const TopoDS_Shape& lump : LumpsOf(body))
            lumps.push_back(lump);
    }
    if (bodies.size() < 2)
        return Result::Failure(ErrorBadArgument, Reason::ReasonAtLeastTwoBodiesNeeded);
    return GuardOperation([&]() -> Result {
        for (const auto& pair : PairsSharingBounds(lumps)) {
            BRepAlgoAPI_Common common(lumps[pair.first], lumps[pair.second],
                                      LongStep(lumps[pair.first]));
            // A common the library could not make says nothing of the overlap: joining
            // then could give a body whose lumps share volume, so the rejoin is refused.
            if (!common.IsDone() || !Made(common.Shape()))
                return Result::Failure(ErrorAlgorithmFailed, Reason::ReasonOverlapNotComputed);
            if (VolumeOf(common.Shape()) > 1e-9)
                return Result::Failure(ErrorBadArgument, Reason::ReasonBodiesOverlap);
        }
        const TopoDS_Compound joined = MakeCompound(lumps);
        Result result;
        result.ok = true;
        result.shape = joined;
        result.history = RecordHistory(MakeCompound(bodies), joined, BRepTools_History());
        return result;
    });
}

}  // namespace hxr::engine
