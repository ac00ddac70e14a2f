// The drags under way: what the steps of each drag hand on to one another, held for the body
// whose faces they change from the drag's first step until the edit's steps end
// (HXR_SESSION_end_steps). Each step of a drag is a face change of that body, started again from
// the body the drag started from.
#pragma once

#include "engine/DragSteps.h"

#include <memory>

namespace hxr::wired {

// The drag of the body's faces, begun by this step when none is under way.
std::shared_ptr<engine::DragSteps> DragOf(int body);
// Lets every drag go: the edit whose steps they were has ended.
void EndDrags();

}  // namespace hxr::wired
