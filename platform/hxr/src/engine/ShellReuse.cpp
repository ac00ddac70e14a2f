#include "engine/ShellReuse.h"

#include "SessionStores.h"
#include "ShapeChildren.h"
#include "engine/FaceReuse.h"
#include "hxr_test.h"

#include <NCollection_IncAllocator.hxx>
#include <TopAbs.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_TShape.hxx>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace hxr::engine {

namespace {

using Children = TopoDS_ListOfShape;
using brennik::ChildrenOf;

// The shell last made from `source` by replacing faces, and the places where the two may differ:
// everywhere else they hold the same faces in the same places.
struct KeptShells {
    Handle(TopoDS_TShape) source;
    Handle(TopoDS_TShape) result;
    std::vector<KeptSlot> slots;
    // A second shell made from `source` like `result`, with its own places, for the next
    // replacement of `source` while the body that took `result` still holds it: the two then
    // take turns. Null when there is none.
    Handle(TopoDS_TShape) spare;
    std::vector<KeptSlot> spareSlots;
};

// The last few kept, the latest first: a step replaces the faces of the shell its drag started
// from while the shell the step before made is still the body's, so it takes the one made before.
constexpr std::size_t kKept = 3;

std::vector<KeptShells>& Kept()
{
    thread_local brennik::SessionKept<std::vector<KeptShells>> t_kept;
    return t_kept.Get();
}

// The faces `replaced` names, one for each of the kept places of `shape` (the kept shell made
// or the one it was made from), null where that place keeps its face: false when `shape` is
// neither or a face named lies elsewhere.
bool MadeAtSlots(const KeptShells& kept, const TopoDS_Shape& shape,
                 const TopTools_DataMapOfShapeShape& replaced,
                 std::vector<const TopoDS_Shape*>& made)
{
    const bool again = shape.TShape() == kept.source;
    if (!again && shape.TShape() != kept.result)
        return false;
    made.assign(kept.slots.size(), nullptr);
    int found = 0;
    for (std::size_t i = 0; i < kept.slots.size(); ++i) {
        const Children::Iterator& held = again ? kept.slots[i].source : kept.slots[i].result;
        made[i] = replaced.Seek(held.Value());
        found += made[i] ? 1 : 0;
    }
    return found == replaced.Extent();
}

// Puts the faces `replaced` names into the shell `kept` made or was made from, whichever `shape`
// is not, so that it holds `shape`'s faces with those replaced; the two then change roles when it
// was the source. False, with nothing changed, when something else holds that shell or a face
// `replaced` names lies where the two do not differ.
bool Reuse(KeptShells& kept, const TopoDS_Shape& shape,
           const TopTools_DataMapOfShapeShape& replaced)
{
    // The same shell changed again: its last result is brought up to date. The last result
    // changed: the shell it was made from is.
    const bool again = shape.TShape() == kept.source;
    const Handle(TopoDS_TShape)& reused = again ? kept.result : kept.source;
    std::vector<const TopoDS_Shape*> made;
    if (!MadeAtSlots(kept, shape, replaced, made) || reused->GetRefCount() != 1)
        return false;
    // The source is refilled and becomes the result: a spare made from it is so no longer.
    if (!again) {
        kept.spare.Nullify();
        kept.spareSlots.clear();
    }
    for (std::size_t i = 0; i < kept.slots.size(); ++i) {
        KeptSlot& slot = kept.slots[i];
        const Children::Iterator& held = again ? slot.source : slot.result;
        Children::Iterator& into = again ? slot.result : slot.source;
        into.ChangeValue() = made[i] ? *made[i] : held.Value();
        if (!again)
            std::swap(slot.source, slot.result);
    }
    if (!again)
        std::swap(kept.source, kept.result);
    // The flags a shell just copied empty from the source and filled has.
    TopoDS_TShape& shell = *kept.result;
    shell.Free(true);
    shell.Locked(false);
    shell.Modified(true);
    shell.Infinite(false);
    shell.Convex(false);
    shell.Closed(shape.Closed());
    shell.Orientable(shape.Orientable());
    return true;
}

void Keep(KeptShells&& now)
{
    std::vector<KeptShells>& kept = Kept();
    if (kept.size() == kKept)
        kept.pop_back();
    kept.insert(kept.begin(), std::move(now));
}

// The first later step of a drag finds the shell the step before made still held by the body, so
// it needs a new one; the kept places of `shape` say where the faces `replaced` names go, so the
// rest is copied as it lies, not looked up face by face, and is not walked again to find where the
// two differ. False when no kept shell made from or as `shape` holds those faces at its places.
bool CopyReplacedShell(const TopoDS_Shape& shape, const TopTools_DataMapOfShapeShape& replaced,
                       TopoDS_Shape& result)
{
    std::vector<const TopoDS_Shape*> values;
    const std::vector<KeptShells>& kept = Kept();
    auto fits = [&](const KeptShells& pair) { return MadeAtSlots(pair, shape, replaced, values); };
    const auto from = std::find_if(kept.begin(), kept.end(), fits);
    if (from == kept.end())
        return false;
    const std::vector<KeptSlot> places = from->slots;
    TopoDS_Shape inside;
    const TopoDS_Shape made = EmptyLike(shape, inside);
    KeptShells now;
    now.source = shape.TShape();
    now.result = made.TShape();
    if (!FillAtSlots(now.source, places, values, inside, now.slots))
        return false;
    Keep(std::move(now));
    result = made;
    return true;
}

// Whether the spare of a pair made from `shape` is free to take the result's place: nothing but
// the keeping holds it.
bool SpareFree(const KeptShells& kept, const TopoDS_Shape& shape)
{
    return !kept.spare.IsNull() && shape.TShape() == kept.source && kept.spare->GetRefCount() == 1;
}

void SwapSpare(KeptShells& kept)
{
    std::swap(kept.result, kept.spare);
    std::swap(kept.slots, kept.spareSlots);
}

}  // namespace

bool ReuseReplacedShell(const TopoDS_Shape& shape, const TopTools_DataMapOfShapeShape& replaced,
                        TopoDS_Shape& result)
{
    if (shape.ShapeType() != TopAbs_SHELL || replaced.IsEmpty())
        return false;
    std::vector<KeptShells>& kept = Kept();
    // A kept result nothing holds first; a spare only when no result is free. A spare taken
    // becomes the result, and the result it replaces the spare.
    for (const bool spares : {false, true}) {
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (spares) {
                if (!SpareFree(kept[i], shape))
                    continue;
                SwapSpare(kept[i]);
            }
            if (!Reuse(kept[i], shape, replaced)) {
                if (spares)
                    SwapSpare(kept[i]);
                continue;
            }
            std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                        kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            result = shape;
            result.TShape(kept.front().result);
            return true;
        }
    }
    return CopyReplacedShell(shape, replaced, result);
}

void KeepReplacedShell(const TopoDS_Shape& shape, const TopoDS_Shape& made)
{
    if (shape.ShapeType() != TopAbs_SHELL || made.ShapeType() != TopAbs_SHELL)
        return;
    KeptShells now;
    now.source = shape.TShape();
    now.result = made.TShape();
    if (!DifferingSlots(now.source, now.result, now.slots))
        return;
    // The next replacement from `shape` finds `made` still held by the body it went into (the
    // state a step rolls back from keeps it), so it would have to copy the whole shell then. A
    // spare made now, with the same faces at the same places and held by nothing but the keeping,
    // lets that replacement refill it at its few places instead; `made` comes back into use for
    // the one after, once the body that held it is let go.
    TopoDS_Shape inside;
    const Handle(TopoDS_TShape) spare = EmptyLike(shape, inside).TShape();
    // A face kept with a spare goes in as that spare, so that both are refilled together.
    if (FillSpare(now.source, now.slots, SpareOfKeptFace, inside, now.spareSlots))
        now.spare = spare;
    else
        now.spareSlots.clear();
    Keep(std::move(now));
}

TopoDS_Shape EmptyLike(const TopoDS_Shape& shape, TopoDS_Shape& inside)
{
    TopoDS_Shape made = shape.EmptyCopied();
    made.Closed(shape.Closed());
    made.Orientable(shape.Orientable());
    inside = made.Oriented(TopAbs_FORWARD);
    inside.Location(TopLoc_Location());
    return made;
}

bool FillAtSlots(const Handle(TopoDS_TShape) & source, const std::vector<KeptSlot>& places,
                 const std::vector<const TopoDS_Shape*>& values, TopoDS_Shape& inside,
                 std::vector<KeptSlot>& slots)
{
    const Handle(TopoDS_TShape)& container = inside.TShape();
    Children& to = ChildrenOf(container);
    if (!container->Free() || !to.IsEmpty() || inside.Orientation() != TopAbs_FORWARD ||
        !inside.Location().IsIdentity())
        return false;
    // A large list is laid in blocks of its own, which go with the container: its nodes are had
    // without a search of the heap each and lie together, and a copy made in the middle of a drag
    // is not strewn over what the steps before let go.
    constexpr int kLaidInBlocks = 256;
    if (ChildrenOf(source).Size() >= kLaidInBlocks)
        to.Clear(new NCollection_IncAllocator());
    // Appended as the builder adds into a container neither placed nor turned, each child frozen:
    // the children the source holds fit it already, and a new one must be of the kind it replaces.
    slots.clear();
    std::size_t next = 0;
    std::size_t at = 0;
    Children::Iterator appended;
    for (Children::Iterator it(ChildrenOf(source)); it.More(); it.Next(), ++at) {
        const bool slot = next < places.size() && places[next].position == at;
        const TopoDS_Shape* value = slot ? values[next++] : nullptr;
        if (value != nullptr && value->ShapeType() != it.Value().ShapeType()) {
            to.Clear();
            slots.clear();
            return false;
        }
        const TopoDS_Shape& child = value != nullptr ? *value : it.Value();
        child.TShape()->Free(false);
        to.Append(child, appended);
        // Where the two differ, as DifferingChildren finds it: elsewhere the same child.
        if (value != nullptr && !value->IsEqual(it.Value()))
            slots.push_back(KeptSlot{it, appended, at});
    }
    if (!to.IsEmpty())
        container->Modified(true);
    return true;
}

bool FillSpare(const Handle(TopoDS_TShape) & source, const std::vector<KeptSlot>& slots,
               bool (*spareOf)(const TopoDS_Shape&, TopoDS_Shape&), TopoDS_Shape& inside,
               std::vector<KeptSlot>& spareSlots)
{
    std::vector<TopoDS_Shape> spares(slots.size());
    std::vector<const TopoDS_Shape*> values;
    values.reserve(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const TopoDS_Shape& child = slots[i].result.Value();
        values.push_back(spareOf != nullptr && spareOf(child, spares[i]) ? &spares[i] : &child);
    }
    return FillAtSlots(source, slots, values, inside, spareSlots);
}

void ForgetKeptShells() { Kept().clear(); }

bool DifferingChildren(const Handle(TopoDS_TShape) & source, const Handle(TopoDS_TShape) & result,
                       ChildPlaces& places, std::vector<std::size_t>* positions)
{
    Children& from = ChildrenOf(source);
    Children& to = ChildrenOf(result);
    if (from.Size() != to.Size())
        return false;
    Children::Iterator a(from), b(to);
    for (std::size_t at = 0; a.More(); a.Next(), b.Next(), ++at) {
        if (a.Value().IsEqual(b.Value()))
            continue;
        places.emplace_back(a, b);
        if (positions != nullptr)
            positions->push_back(at);
    }
    return true;
}

bool DifferingSlots(const Handle(TopoDS_TShape) & source, const Handle(TopoDS_TShape) & result,
                    std::vector<KeptSlot>& slots)
{
    ChildPlaces places;
    std::vector<std::size_t> positions;
    if (!DifferingChildren(source, result, places, &positions))
        return false;
    for (std::size_t i = 0; i < places.size(); ++i)
        slots.push_back(KeptSlot{places[i].first, places[i].second, positions[i]});
    return true;
}

bool KeptShellSlots(const Handle(TopoDS_TShape) & was, const Handle(TopoDS_TShape) & now,
                    brennik::ChildSlots& places)
{
    for (const KeptShells& kept : Kept())
        if (KeptPairSlots(kept.source, kept.result, kept.slots, was, now, places))
            return true;
    return false;
}

bool KeptPairSlots(const Handle(TopoDS_TShape) & source, const Handle(TopoDS_TShape) & result,
                   const std::vector<KeptSlot>& slots, const Handle(TopoDS_TShape) & was,
                   const Handle(TopoDS_TShape) & now, brennik::ChildSlots& places)
{
    const bool forward = source == was && result == now;
    if (!forward && !(result == was && source == now))
        return false;
    places.clear();
    for (const KeptSlot& slot : slots)
        places.emplace_back(slot.position, forward ? slot.result : slot.source);
    return true;
}

bool InKeptShellAlone(const Handle(TopoDS_TShape) & face)
{
    for (const KeptShells& kept : Kept()) {
        const bool sourceAlone = kept.source->GetRefCount() == 1;
        const bool resultAlone = kept.result->GetRefCount() == 1;
        for (const KeptSlot& slot : kept.slots) {
            if ((sourceAlone && slot.source.Value().TShape() == face) ||
                (resultAlone && slot.result.Value().TShape() == face))
                return true;
        }
        if (kept.spare.IsNull() || kept.spare->GetRefCount() != 1)
            continue;
        for (const KeptSlot& slot : kept.spareSlots)
            if (slot.result.Value().TShape() == face)
                return true;
    }
    return false;
}

}  // namespace hxr::engine

namespace hxr::test {

int KeptShellPairs() { return static_cast<int>(hxr::engine::Kept().size()); }

}  // namespace hxr::test
