#include "engine/FaceReuse.h"

#include "SessionStores.h"
#include "ShapeChildren.h"
#include "engine/ShellReuse.h"

#include <BRep_Builder.hxx>
#include <BRep_TFace.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS.hxx>
#include <TopoDS_TShape.hxx>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace hxr::engine {

namespace {

using Children = TopoDS_ListOfShape;
using brennik::ChildrenOf;

// A face made from `source` by replacing some of its wires: the places where the two differ, and
// the wire `source` holds at each. Everywhere else they hold the same wires in the same places.
struct KeptFace {
    Handle(TopoDS_TShape) source;
    Handle(TopoDS_TShape) result;
    std::vector<KeptSlot> slots;
    std::vector<TopoDS_Shape> replaced;
    int size = 0;            // the wires either holds
    std::uint64_t mark = 0;  // this keeping's own, never another's
    // For a spare, the mark of the keeping it stands beside (made with the same wires).
    std::uint64_t spareOf = 0;
};

// A step of a drag rebuilds the faces at both ends of what it moves, while the body the step
// before made still holds the faces that step made: two made from each, the latest first.
constexpr std::size_t kKept = 6;

std::vector<KeptFace>& Kept()
{
    thread_local brennik::SessionKept<std::vector<KeptFace>> t_kept;
    return t_kept.Get();
}

// Whether the kept face is made from `source` with the wires `rebuilt` replaced, in that order.
bool Fits(const KeptFace& kept, const TopoDS_Face& source, const std::vector<TopoDS_Shape>& rebuilt)
{
    if (kept.source != source.TShape() || kept.slots.size() != rebuilt.size())
        return false;
    for (std::size_t i = 0; i < rebuilt.size(); ++i)
        if (!kept.replaced[i].IsSame(rebuilt[i]))
            return false;
    return true;
}

// Gives the kept face what a face copied empty from `fresh` and filled has: its surface, place,
// tolerance and bounds, no triangulation, and its flags as filling left them.
void TakeFaceData(const TopoDS_Face& fresh, const TopoDS_Face& reused)
{
    TopLoc_Location place;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(fresh, place);
    BRep_Builder builder;
    const Handle(TopoDS_TShape)& shape = reused.TShape();
    shape->Locked(false);
    builder.UpdateFace(reused, surface, place, BRep_Tool::Tolerance(fresh));
    builder.NaturalRestriction(reused, BRep_Tool::NaturalRestriction(fresh));
    Handle(BRep_TFace)::DownCast(shape)->Triangulation(Handle(Poly_Triangulation)());
    const Handle(TopoDS_TShape)& from = fresh.TShape();
    shape->Free(from->Free());
    shape->Locked(from->Locked());
    shape->Orientable(from->Orientable());
    shape->Closed(from->Closed());
    shape->Infinite(from->Infinite());
    shape->Convex(from->Convex());
    shape->Modified(true);
}

// Keeps `now`, with its slots found, under a mark of its own: that mark, or zero when it is not
// kept.
std::uint64_t Keep(KeptFace&& now)
{
    if (now.slots.empty())
        return 0;
    now.size = ChildrenOf(now.result).Size();
    for (const KeptSlot& slot : now.slots)
        now.replaced.push_back(slot.source.Value());
    thread_local std::uint64_t t_marks = 0;
    now.mark = ++t_marks;
    std::vector<KeptFace>& kept = Kept();
    if (kept.size() == kKept)
        kept.pop_back();
    const std::uint64_t mark = now.mark;
    kept.insert(kept.begin(), std::move(now));
    return mark;
}

// The kept face whose result is `face`, its list as kept: null when there is none.
const KeptFace* KeptAsResult(const Handle(TopoDS_TShape) & face)
{
    for (const KeptFace& kept : Kept())
        if (kept.result == face && ChildrenOf(kept.result).Size() == kept.size)
            return &kept;
    return nullptr;
}

// Whether the wires `rebuilt` lie, in order, at the places of `kept` in its source.
bool AtSlots(const KeptFace& kept, const std::vector<TopoDS_Shape>& rebuilt)
{
    for (std::size_t i = 0; i < rebuilt.size(); ++i)
        if (!kept.slots[i].source.Value().IsSame(rebuilt[i]))
            return false;
    return true;
}

// The first later step of a drag finds the face the step before made still held by the body, so
// `made` is filled anew; a kept face made from `source` with the same wires replaced says where
// they lie, so the other wires are copied as they lie, not looked up one by one, and the face is
// kept without walking both again to find where they differ.
bool CopyRebuiltFace(const TopoDS_Face& source, const std::vector<TopoDS_Shape>& rebuilt,
                     const std::vector<TopoDS_Shape>& wires, TopoDS_Face& made)
{
    const std::vector<KeptFace>& kept = Kept();
    const auto from = std::find_if(kept.begin(), kept.end(), [&](const KeptFace& face) {
        return Fits(face, source, rebuilt) && AtSlots(face, rebuilt);
    });
    if (from == kept.end())
        return false;
    const std::vector<KeptSlot> places = from->slots;
    std::vector<const TopoDS_Shape*> values;
    for (const TopoDS_Shape& wire : wires)
        values.push_back(&wire);
    KeptFace now;
    now.source = source.TShape();
    now.result = made.TShape();
    if (!FillAtSlots(now.source, places, values, made, now.slots))
        return false;
    Keep(std::move(now));
    return true;
}

}  // namespace

bool ReuseRebuiltFace(const TopoDS_Face& source, const std::vector<TopoDS_Shape>& rebuilt,
                      const std::vector<TopoDS_Shape>& wires, TopoDS_Face& made)
{
    if (rebuilt.empty() || rebuilt.size() != wires.size() || !source.Location().IsIdentity() ||
        !made.Location().IsIdentity())
        return false;
    std::vector<KeptFace>& kept = Kept();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        KeptFace& face = kept[i];
        if (!Fits(face, source, rebuilt))
            continue;
        // Held by this keeping and by a kept shell that no body holds alone: nothing that could
        // see the face change holds it.
        if (face.result->GetRefCount() != 2 || !InKeptShellAlone(face.result) ||
            ChildrenOf(face.result).Size() != face.size)
            continue;
        TopoDS_Face reused = made;
        reused.TShape(face.result);
        // A wire put in a face is frozen, as the builder's adding leaves it.
        for (std::size_t k = 0; k < face.slots.size(); ++k) {
            face.slots[k].result.ChangeValue() = wires[k];
            wires[k].TShape()->Free(false);
        }
        TakeFaceData(made, reused);
        made = reused;
        std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                    kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return true;
    }
    return CopyRebuiltFace(source, rebuilt, wires, made);
}

void KeepRebuiltFace(const TopoDS_Face& source, const TopoDS_Face& made)
{
    if (!source.Location().IsIdentity() || !made.Location().IsIdentity())
        return;
    KeptFace now;
    now.source = source.TShape();
    now.result = made.TShape();
    if (!DifferingSlots(now.source, now.result, now.slots))
        return;
    // The next rebuild of `source` finds `made` still held by the body (the state a step rolls
    // back from keeps it) and would fill a face with every wire then. A spare filled now with the
    // same wires, which the shell kept beside the body's takes in place of `made`, is held by
    // nothing else by then and takes that rebuild's wires at its few places.
    KeptFace spare;
    spare.source = now.source;
    const TopoDS_Face copy = TopoDS::Face(made.EmptyCopied());
    spare.result = copy.TShape();
    TopoDS_Shape inside = copy;
    const bool spared = FillSpare(now.source, now.slots, nullptr, inside, spare.slots);
    const std::uint64_t mark = Keep(std::move(now));
    if (spared && mark != 0) {
        spare.spareOf = mark;
        Keep(std::move(spare));
    }
}

bool SpareOfKeptFace(const TopoDS_Shape& face, TopoDS_Shape& spare)
{
    if (face.ShapeType() != TopAbs_FACE)
        return false;
    const KeptFace* made = KeptAsResult(face.TShape());
    if (made == nullptr)
        return false;
    for (const KeptFace& kept : Kept()) {
        if (kept.spareOf != made->mark || ChildrenOf(kept.result).Size() != kept.size)
            continue;
        spare = face;
        spare.TShape(kept.result);
        return true;
    }
    return false;
}

std::uint64_t SpareMark(std::uint64_t mark)
{
    if (mark == 0)
        return 0;
    for (const KeptFace& kept : Kept())
        if (kept.spareOf == mark)
            return kept.mark;
    return 0;
}

bool KeptFaceSlots(const Handle(TopoDS_TShape) & was, const Handle(TopoDS_TShape) & now,
                   brennik::ChildSlots& places)
{
    for (const KeptFace& kept : Kept())
        if (ChildrenOf(kept.result).Size() == kept.size &&
            KeptPairSlots(kept.source, kept.result, kept.slots, was, now, places))
            return true;
    return false;
}

bool KeptChildSlots(const Handle(TopoDS_TShape) & was, const Handle(TopoDS_TShape) & now,
                    brennik::ChildSlots& places)
{
    return KeptShellSlots(was, now, places) || KeptFaceSlots(was, now, places);
}

std::uint64_t RefilledWires(const TopoDS_Face& face, std::vector<TopoDS_Shape>& wires)
{
    for (const KeptFace& kept : Kept()) {
        if (kept.result != face.TShape() || ChildrenOf(kept.result).Size() != kept.size)
            continue;
        wires.clear();
        for (const KeptSlot& slot : kept.slots)
            wires.push_back(slot.result.Value());
        return kept.mark;
    }
    return 0;
}

}  // namespace hxr::engine
