// The check that every solid is closed and of positive volume, found for a changed solid from
// the volume of the one it was made from and the faces the change gained and lost.
#include "engine/ShapeChecks.h"

#include "SessionStores.h"
#include "engine/ShapeCheckParts.h"
#include "hxr_test.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <NCollection_DataMap.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace hxr::engine {
namespace {

// The share of the faces' summed shares of a volume that their integration may be off by.
constexpr double kShareRounding = 1e-9;

int CheckVolume(double volume, Why& detail)
{
    if (volume > 0.0)
        return ErrorNone;
    detail = volume < 0.0 ? Reason::ReasonSolidInsideOut : Reason::ReasonSolidWithoutVolume;
    return volume < 0.0 ? ErrorFaceInverted : ErrorInvalidResult;
}

// The one solid of a shape, or a null shape when it has none or more than one.
TopoDS_Shape OnlySolid(const TopoDS_Shape& shape)
{
    TopExp_Explorer solid(shape, TopAbs_SOLID);
    if (!solid.More())
        return {};
    TopoDS_Shape only = solid.Current();
    solid.Next();
    return solid.More() ? TopoDS_Shape() : only;
}

// How many faces the checks of changes have integrated.
std::atomic<int>& Integrated()
{
    static std::atomic<int> s_integrated{0};
    return s_integrated;
}

// The shares of a volume that the faces a change gained add, from the point they were measured
// from, where the library integrated them: the next step of a drag loses exactly the faces this
// one gained, and from the same point their shares are those found now, so that a face on a
// spline, slow to integrate, is integrated once.
struct ChangeShares {
    gp_Pnt apex;
    NCollection_DataMap<TopoDS_Shape, double, TopTools_OrientedShapeMapHasher> gained;
};

// The shares a change measures, and those an earlier change measured from the same point.
struct ShareBook {
    std::shared_ptr<ChangeShares> found;
    const ChangeShares* earlier = nullptr;

    const gp_Pnt& Apex() const { return found->apex; }

    // A face's share of its solid's volume, as `sign` counts it.
    double ShareOf(const TopoDS_Shape& face, double sign)
    {
        double share = 0.0;
        if (ClosedFormShare(TopoDS::Face(face), Apex(), share))
            return share;
        if (const double* kept = earlier != nullptr ? earlier->gained.Seek(face) : nullptr)
            return *kept;
        share = VolumeShare(face, Apex());
        ++Integrated();
        if (sign > 0.0)
            found->gained.Bind(face, share);
        return share;
    }
};

// A face's share of its solid's volume, and the size of that share.
void AddShare(const TopoDS_Shape& face, ShareBook& book, double sign, double& change, double& size)
{
    const double share = book.ShareOf(face, sign);
    change += sign * share;
    size += std::fabs(share);
}

// The face on the same surface, placed and turned as `face`, holding the wires of `face` that
// `other` does not hold as they lie in it; null when the two hold none in common.
TopoDS_Shape WiresHeldAlone(const TopoDS_Shape& face, const TopoDS_Shape& other)
{
    TopTools_DataMapOfShapeShape common;  // each wire of the other as it lies there
    for (TopoDS_Iterator w(other, false, false); w.More(); w.Next())
        common.Bind(w.Value(), w.Value());
    std::vector<TopoDS_Shape> alone;
    bool shared = false;
    for (TopoDS_Iterator w(face, false, false); w.More(); w.Next()) {
        const TopoDS_Shape* there = common.Seek(w.Value());
        const bool same = there != nullptr && there->IsEqual(w.Value());
        shared = shared || same;
        if (!same)
            alone.push_back(w.Value());
    }
    if (!shared)
        return {};
    TopoDS_Shape part = face.EmptyCopied();
    BRep_Builder builder;
    for (const TopoDS_Shape& wire : alone)
        builder.Add(part, wire);
    return part;
}

// The edges of a face as they bound it turned forward, with how often each is held so (a seam
// twice, once each way).
using BoundingEdges =
    NCollection_DataMap<TopoDS_Shape, std::pair<int, int>, TopTools_ShapeMapHasher>;
BoundingEdges EdgesOf(const TopoDS_Shape& face)
{
    BoundingEdges edges;
    for (TopExp_Explorer it(face.Oriented(TopAbs_FORWARD), TopAbs_EDGE); it.More(); it.Next()) {
        std::pair<int, int>* held = edges.ChangeSeek(it.Current());
        if (held == nullptr)
            held = edges.Bound(it.Current(), {0, 0});
        (it.Current().Orientation() == TopAbs_REVERSED ? held->second : held->first) += 1;
    }
    return edges;
}

// The edges `face` holds that `other` does not, as they bound it, on a face on the same surface
// placed and turned as `face`; `theirs` gets those `other` holds alone so on one placed and turned
// as `other`. False when they hold no edge alike.
bool EdgesHeldAlone(const TopoDS_Shape& face, const TopoDS_Shape& other, TopoDS_Shape& mine,
                    TopoDS_Shape& theirs)
{
    BoundingEdges left = EdgesOf(other);
    BRep_Builder builder;
    TopoDS_Wire own, others;
    builder.MakeWire(own);
    builder.MakeWire(others);
    bool shared = false;
    for (TopExp_Explorer it(face.Oriented(TopAbs_FORWARD), TopAbs_EDGE); it.More(); it.Next()) {
        std::pair<int, int>* held = left.ChangeSeek(it.Current());
        int* count = held == nullptr                                 ? nullptr
                     : it.Current().Orientation() == TopAbs_REVERSED ? &held->second
                                                                     : &held->first;
        if (count != nullptr && *count > 0) {
            --*count;
            shared = true;
        } else {
            builder.Add(own, it.Current());
        }
    }
    if (!shared)
        return false;
    for (BoundingEdges::Iterator it(left); it.More(); it.Next()) {
        for (int i = 0; i < it.Value().first; ++i)
            builder.Add(others, it.Key().Oriented(TopAbs_FORWARD));
        for (int i = 0; i < it.Value().second; ++i)
            builder.Add(others, it.Key().Oriented(TopAbs_REVERSED));
    }
    mine = face.EmptyCopied();
    builder.Add(mine, own);
    theirs = other.EmptyCopied();
    builder.Add(theirs, others);
    return true;
}

// Measures the faces the result gained less those it lost, from the apex. A face's share is what
// the boundaries of its wires add up to over its surface, so a wire that a gained and a lost face
// on one surface, placed and turned alike, both hold adds the same to both and cancels: of such
// faces (a face with many holes rebuilt in a few) only the wires one holds alone are measured.
// So does an edge both hold alike: of a face rebuilt in a few edges of its one wire (a wall cut
// back where a face beside it moved, its other edges long splines) only those edges are measured.
void AddChange(const std::vector<TopoDS_Shape>& gained, const FaceSides& lost, ShareBook& book,
               double& change, double& size)
{
    const gp_Pnt& apex = book.Apex();
    // The lost faces by their surfaces.
    std::multimap<const Standard_Transient*, TopoDS_Shape> lostOn;
    for (FaceSides::Iterator it(lost); it.More(); it.Next()) {
        TopLoc_Location place;
        lostOn.emplace(BRep_Tool::Surface(TopoDS::Face(it.Key()), place).get(), it.Key());
    }
    TopTools_MapOfShape paired;
    for (const TopoDS_Shape& face : gained) {
        TopLoc_Location place;
        const Standard_Transient* surface = BRep_Tool::Surface(TopoDS::Face(face), place).get();
        TopoDS_Shape mine, theirs;
        const auto range = lostOn.equal_range(surface);
        const auto alike = [&](const TopoDS_Shape& other) {
            TopLoc_Location otherPlace;
            BRep_Tool::Surface(TopoDS::Face(other), otherPlace);
            return !paired.Contains(other) && other.Orientation() == face.Orientation() &&
                   otherPlace.IsEqual(place) && face.Location().IsEqual(other.Location());
        };
        if (face.NbChildren() > 1) {
            for (auto it = range.first; it != range.second && mine.IsNull(); ++it) {
                const TopoDS_Shape& other = it->second;
                if (other.NbChildren() <= 1 || !alike(other))
                    continue;
                mine = WiresHeldAlone(face, other);
                if (mine.IsNull())
                    continue;
                theirs = WiresHeldAlone(other, face);
                paired.Add(other);
            }
        }
        if (mine.IsNull()) {
            // Edge by edge only where both sides have a closed form: it sums what each edge adds
            // from the same start, while the library's integration of a face starts each edge
            // from where that face's domain starts.
            double ownShare = 0.0, theirShare = 0.0;
            bool apart = false;
            for (auto it = range.first; it != range.second && !apart; ++it) {
                if (!alike(it->second) || !EdgesHeldAlone(face, it->second, mine, theirs))
                    continue;
                apart = ClosedFormShare(TopoDS::Face(mine), apex, ownShare) &&
                        ClosedFormShare(TopoDS::Face(theirs), apex, theirShare);
                if (apart)
                    paired.Add(it->second);
            }
            if (!apart) {
                AddShare(face, book, 1.0, change, size);
            } else {
                change += ownShare - theirShare;
                size += std::fabs(ownShare - theirShare);
            }
            continue;
        }
        if (mine.NbChildren() > 0)
            AddShare(mine, book, 1.0, change, size);
        if (theirs.NbChildren() > 0)
            AddShare(theirs, book, -1.0, change, size);
    }
    for (FaceSides::Iterator it(lost); it.More(); it.Next())
        if (!paired.Contains(it.Key()))
            AddShare(it.Key(), book, -1.0, change, size);
}

}  // namespace

int CheckSolids(const TopoDS_Shape& shape, Why& detail)
{
    for (TopExp_Explorer solid(shape, TopAbs_SOLID); solid.More(); solid.Next()) {
        if (int error = CheckShellsClosed(solid.Current(), detail))
            return error;
        if (int error = CheckVolume(VolumeOf(solid.Current()), detail))
            return error;
    }
    return ErrorNone;
}

namespace {

// What a face's boundary starts with as TraceOf orders it, with its length: a face rebuilt as it
// was has the same, and few other faces do.
using TraceKey = std::tuple<size_t, int, double, double>;
TraceKey KeyOf(const std::vector<TraceStep>& trace)
{
    return TraceKey(trace.size(), trace.front().way, trace.front().first, trace.front().last);
}

// Takes out of `gained` and `lost` each face gained that is a face lost rebuilt as it was, with
// that face: the two add the same to a volume and cancel, and a healing hands back rebuilt so
// most of the faces round what it took away, often large faces on splines or with many holes.
// Each face is traced once, for its key and for the comparison both: a face with many holes
// has a long trace.
void DropRebuiltAsTheyWere(std::vector<TopoDS_Shape>& gained, FaceSides& lost)
{
    if (gained.empty() || lost.IsEmpty())
        return;
    struct Traced {
        TopoDS_Shape face;
        std::vector<TraceStep> trace;
    };
    std::multimap<TraceKey, Traced> lostBy;
    for (FaceSides::Iterator it(lost); it.More(); it.Next()) {
        std::vector<TraceStep> trace = TraceOf(TopoDS::Face(it.Key()));
        if (!trace.empty()) {
            const TraceKey key = KeyOf(trace);
            lostBy.emplace(key, Traced{it.Key(), std::move(trace)});
        }
    }
    if (lostBy.empty())
        return;
    std::vector<TopoDS_Shape> changed;
    for (const TopoDS_Shape& face : gained) {
        const std::vector<TraceStep> trace = TraceOf(TopoDS::Face(face));
        bool same = false;
        if (!trace.empty()) {
            const auto range = lostBy.equal_range(KeyOf(trace));
            for (auto it = range.first; it != range.second; ++it) {
                const TopoDS_Face& was = TopoDS::Face(it->second.face);
                if (SameSurfaceAlike(was, TopoDS::Face(face)) &&
                    SameTrace(it->second.trace, trace)) {
                    same = true;
                    lost.UnBind(was);
                    lostBy.erase(it);
                    break;
                }
            }
        }
        if (!same)
            changed.push_back(face);
    }
    gained = std::move(changed);
}

// The faces of a solid against those of another: `sides` holds the other's faces by the side
// they turn out, and loses each one the solid holds as it is, on the same side; `gained` gets the
// solid's faces that are not so held. False when a face bounds the other twice.
bool FacesApart(const TopoDS_Shape& other, const TopoDS_Shape& solid, FaceSides& sides,
                std::vector<TopoDS_Shape>& gained, int& faces)
{
    faces = 0;
    for (TopExp_Explorer it(other, TopAbs_FACE); it.More(); it.Next(), ++faces) {
        if (!sides.Bind(it.Current(), it.Current().Orientation()))
            return false;
    }
    for (TopExp_Explorer it(solid, TopAbs_FACE); it.More(); it.Next()) {
        const TopAbs_Orientation* side = sides.Seek(it.Current());
        if (side != nullptr && *side == it.Current().Orientation()) {
            sides.UnBind(it.Current());
        } else {
            gained.push_back(it.Current());
        }
    }
    return true;
}

using PointKey = std::tuple<double, double, double>;
PointKey PointKeyOf(const gp_Pnt& point) { return PointKey(point.X(), point.Y(), point.Z()); }

// Where the vertices of the faces are.
std::set<PointKey> VertexPoints(const FaceSides& faces)
{
    std::set<PointKey> points;
    for (FaceSides::Iterator it(faces); it.More(); it.Next()) {
        for (TopExp_Explorer vertex(it.Key(), TopAbs_VERTEX); vertex.More(); vertex.Next()) {
            points.insert(PointKeyOf(BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current()))));
        }
    }
    return points;
}

// The point a change's shares are measured from: a point of the change, so that they stay of its
// size. Where a face it gained and one it lost have a vertex at one point, that point: it stays
// while a drag's later steps change the same faces again, so that they all measure from it. Else
// a vertex of the first face gained (or lost).
gp_Pnt ApexOf(const std::vector<TopoDS_Shape>& gained, const FaceSides& lost,
              const std::set<PointKey>& lostPoints)
{
    for (const TopoDS_Shape& face : gained) {
        for (TopExp_Explorer vertex(face, TopAbs_VERTEX); vertex.More(); vertex.Next()) {
            const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current()));
            if (lostPoints.count(PointKeyOf(point)) > 0)
                return point;
        }
    }
    const TopoDS_Shape near = gained.empty() ? FaceSides::Iterator(lost).Key() : gained.front();
    const TopExp_Explorer vertex(near, TopAbs_VERTEX);
    return vertex.More() ? BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current())) : gp_Pnt(0, 0, 0);
}

// What the faces gained less those lost add to a volume, and the size of the shares measured,
// with what was integrated for them; a face gained that is one lost rebuilt as it was cancels it
// unmeasured. `earlier`, when given, is what the change that made the solid the faces are lost
// from measured: the shares are measured from its point where that is a point of this change
// too, so that the faces it gained and this change loses are not integrated again.
std::shared_ptr<const ChangeShares> MeasureChange(std::vector<TopoDS_Shape> gained, FaceSides lost,
                                                  const ChangeShares* earlier, double& change,
                                                  double& size)
{
    DropRebuiltAsTheyWere(gained, lost);
    if (gained.empty() && lost.IsEmpty())
        return nullptr;
    ShareBook book{std::make_shared<ChangeShares>()};
    const std::set<PointKey> lostPoints = VertexPoints(lost);
    if (earlier != nullptr && lostPoints.count(PointKeyOf(earlier->apex)) > 0) {
        book.found->apex = earlier->apex;
        book.earlier = earlier;
    } else {
        book.found->apex = ApexOf(gained, lost, lostPoints);
    }
    AddChange(gained, lost, book, change, size);
    return book.found;
}

// The solids whose volumes a check last measured, or found from a measured one by the faces
// changed since, kept for the next checks: each later step of a drag starts again from the same
// body, so its result differs from the body in every face the first step's removal of blends
// rebuilt (often most of them), yet from the last step's result only in the faces the step
// moves and the blends made again beside them; and a change made on a body known here (the
// result of an earlier change, or a body an undo brought back) needs only its own faces
// measured. The shapes held keep their faces alive, so no later face can be taken for one of
// them. A change that adds material to an input never measured is not measured whole either:
// its result is held by what the change added over that input's volume, which, the input
// being a sound body, is positive; so the next change, which may take the same material away
// again, is weighed against the sum of the changes rather than against a whole measure.
struct MeasuredSolid {
    TopoDS_Shape solid;
    double volume = 0.0;    // the volume, or over a base what the changes since add to the base's
    bool overBase = false;  // whether `volume` is over a base input's (positive) unmeasured volume
    double size = 0.0;      // over a base: the summed sizes of the shares measured since it
    // What the change that found the volume measured; null where the whole solid was measured.
    std::shared_ptr<const ChangeShares> shares;
};

// The most recent first; a few, so that what they keep alive stays small.
constexpr size_t kKnownSolids = 4;

// Per thread, as the calls are.
std::vector<MeasuredSolid>& KnownSolids()
{
    thread_local brennik::SessionKept<std::vector<MeasuredSolid>> t_known;
    return t_known.Get();
}

void Remember(const MeasuredSolid& measured)
{
    std::vector<MeasuredSolid>& known = KnownSolids();
    known.erase(
        std::remove_if(known.begin(), known.end(),
                       [&](const MeasuredSolid& k) { return k.solid.IsEqual(measured.solid); }),
        known.end());
    known.insert(known.begin(), measured);
    if (known.size() > kKnownSolids)
        known.resize(kKnownSolids);
}

// What is known of the volume of the solid as it is placed and turned; false when nothing is.
bool KnownSolid(const TopoDS_Shape& solid, MeasuredSolid& known)
{
    for (const MeasuredSolid& k : KnownSolids()) {
        if (k.solid.IsEqual(solid)) {
            known = k;
            return true;
        }
    }
    return false;
}

// A volume found from a known one by a measured change is taken as positive only while it stays
// clear of nothing by this share of the known volume, and by this share of the faces measured:
// far beyond what the integration rounds, so that where a measure of the whole solid could
// tell otherwise it is still made.
constexpr double kKnownVolumeShare = 1e-2;
constexpr double kChangeRounding = 1e-4;

// Whether a volume found as `known` changed by `change` (measured over faces of shares summing
// to `size`) is surely positive.
bool ClearlyPositive(double known, double change, double size)
{
    return known + change > kKnownVolumeShare * known + kChangeRounding * size;
}

// Whether `after`, which differs from the solid `known` by a change of `change` (measured over
// faces of shares summing to `size`), surely has a positive volume; when it has, it is
// remembered with its volume found so.
bool PositiveByChange(const MeasuredSolid& known, const TopoDS_Shape& after, double change,
                      double size, const std::shared_ptr<const ChangeShares>& shares)
{
    if (known.overBase) {
        // Over a positive base, a sum of changes that takes nothing away (but for what the
        // integration rounds) leaves the volume positive.
        const double sizes = known.size + size;
        if (known.volume + change < -kShareRounding * sizes)
            return false;
        Remember(MeasuredSolid{after, known.volume + change, true, sizes, shares});
        return true;
    }
    if (!(known.volume > 0.0) || !ClearlyPositive(known.volume, change, size))
        return false;
    Remember(MeasuredSolid{after, known.volume + change, false, 0.0, shares});
    return true;
}

int MeasureWhole(const TopoDS_Shape& solid, Why& detail)
{
    const double volume = VolumeByFaces(solid);
    Remember(MeasuredSolid{solid, volume, false, 0.0, nullptr});
    return CheckVolume(volume, detail);
}

// Whether the last solid measured, when it differs from `after` in at most `limit` faces, tells
// that `after`'s volume is positive; false when it cannot tell, and the caller goes on as
// without it.
bool PositiveByLastMeasured(const TopoDS_Shape& after, int limit)
{
    if (KnownSolids().empty())
        return false;
    const MeasuredSolid last = KnownSolids().front();
    if (!last.overBase && !(last.volume > 0.0))
        return false;
    FaceSides lost;
    std::vector<TopoDS_Shape> gained;
    int faces = 0;
    if (!FacesApart(last.solid, after, lost, gained, faces) ||
        static_cast<int>(gained.size()) + lost.Extent() > std::min(faces, limit))
        return false;
    double change = 0.0, size = 0.0;
    std::shared_ptr<const ChangeShares> shares;
    if (!gained.empty() || !lost.IsEmpty())
        shares = MeasureChange(gained, lost, last.shares.get(), change, size);
    return PositiveByChange(last, after, change, size, shares);
}

}  // namespace

int CheckSolidsAgainst(const TopoDS_Shape& input, const TopoDS_Shape& result, Why& detail)
{
    const TopoDS_Shape before = OnlySolid(input), after = OnlySolid(result);
    if (before.IsNull() || after.IsNull())
        return CheckSolids(result, detail);
    if (int error = CheckShellsClosed(after, detail))
        return error;
    // By the divergence theorem a solid's volume is the sum of what each of its faces adds, and
    // a face adds the same wherever it bounds on the same side. The faces the result shares
    // with the input cancel; what is left is the faces the result gained less those it lost.
    // A face turned the other way counts as lost and gained, so a solid turned inside out,
    // whole or in part, changes by twice what the turned faces added.
    FaceSides sides;
    std::vector<TopoDS_Shape> gained;
    int faces = 0;
    if (!FacesApart(before, after, sides, gained, faces))
        return MeasureWhole(after, detail);  // a face that bounds the solid twice
    const int apart = static_cast<int>(gained.size()) + sides.Extent();
    if (apart == 0)
        return ErrorNone;
    // The last solid measured tells the volume from no more faces than the input does, and
    // without measuring the whole result where the change takes material away.
    if (PositiveByLastMeasured(after, apart))
        return ErrorNone;
    // Measuring more faces than the result has costs more than measuring the result.
    if (apart > faces)
        return MeasureWhole(after, detail);
    double change = 0.0, size = 0.0;
    const std::shared_ptr<const ChangeShares> shares =
        MeasureChange(gained, sides, nullptr, change, size);
    // An input of known volume gives the result's by the change alone, whichever way it goes.
    MeasuredSolid known;
    if (KnownSolid(before, known) && PositiveByChange(known, after, change, size, shares))
        return ErrorNone;
    // The input's volume is positive, so a change that takes nothing away (but for what the
    // integration rounds) leaves it so; one that takes material away may have taken it all.
    if (PositiveByChange(MeasuredSolid{before, 0.0, true, 0.0, nullptr}, after, change, size,
                         shares))
        return ErrorNone;
    return MeasureWhole(after, detail);
}

}  // namespace hxr::engine

namespace hxr::test {

int FacesIntegratedByChecks() { return hxr::engine::Integrated().load(); }

}  // namespace hxr::test
