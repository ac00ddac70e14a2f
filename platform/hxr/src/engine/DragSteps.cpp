/*
 * Keeps at most one refusal for a drag and hands it back only to a later step that changes the
 * same body and makes the same blends again. Steps are matched by the reblend faces of their
 * changes, compared in order.
 */
#include "engine/DragSteps.h"

#include "engine/FaceChange.h"

namespace hxr::engine {

const Result* DragSteps::RefusalFor(const TopoDS_Shape& body,
                                    const std::vector<FaceChange>& changes) const
{
    if (!m_refusal || m_refusal->body.IsNull() || !m_refusal->body.IsEqual(body))
        return nullptr;
    const std::vector<TopoDS_Shape>& blends = m_refusal->blends;
    size_t i = 0;
    for (const FaceChange& change : changes) {
        if (change.kind != FaceChangeKind::FaceChangeReblend)
            continue;
        // The changes' reblend faces must match the kept blends one for one, in the same order and
        // orientation (IsEqual); one more or one fewer gives null.
        if (i == blends.size() || !blends[i].IsEqual(change.face))
            return nullptr;
        ++i;
    }
    return i == blends.size() ? &m_refusal->refusal : nullptr;
}

void DragSteps::KeepRefusal(const TopoDS_Shape& body, const std::vector<FaceChange>& changes,
                            const Result& refusal)
{
    KeptRefusal kept;
    kept.body = body;
    // The refusal alone, without what a failed result may still hold.
    kept.refusal = Result::Failure(refusal.error, refusal.why);
    kept.refusal.stoppedAt = refusal.stoppedAt;
    for (const FaceChange& change : changes)
        if (change.kind == FaceChangeKind::FaceChangeReblend)
            kept.blends.push_back(change.face);
    m_refusal = std::move(kept);
}

}  // namespace hxr::engine
