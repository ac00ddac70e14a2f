// What one step of a drag hands on to the later steps of the same drag. The drag holds it (the
// call layer keeps one for each body whose faces an edit's steps change, and lets it go when the
// edit's steps end), not the thread that happens to run the step: another body's change, or a
// change made inside another operation, neither reads nor clears it.
#pragma once

#include "engine/EngineResult.h"

#include <TopoDS_Shape.hxx>

#include <optional>
#include <vector>

namespace hxr::engine {

struct FaceChange;

class DragSteps {
public:
    // A refusal of changing a body with blends to make again that a later step making the same
    // blends of the same body would meet again whatever its distance: taking those blends off
    // failed before any face was changed, or a chain of them came off locally and the change
    // still failed.
    struct KeptRefusal {
        TopoDS_Shape body;
        std::vector<TopoDS_Shape> blends;  // the blend faces the changes make again, in their order
        Result refusal;
    };

    // The refusal kept for a change of `body` making the same blends again as `changes`; null
    // when none is kept for it.
    const Result* RefusalFor(const TopoDS_Shape& body,
                             const std::vector<FaceChange>& changes) const;
    // Keeps the refusal of a step; a later step of other blends or of another body replaces it.
    void KeepRefusal(const TopoDS_Shape& body, const std::vector<FaceChange>& changes,
                     const Result& refusal);
    void ForgetRefusal() { m_refusal.reset(); }

private:
    std::optional<KeptRefusal> m_refusal;
};

}  // namespace hxr::engine
