#include "DragRecords.h"

#include "hxr_test.h"

#include <map>
#include <mutex>

namespace hxr::wired {
namespace {

// Calls may come from any thread; a drag's own steps come one at a time.
std::mutex s_lock;
std::map<int, std::shared_ptr<engine::DragSteps>> s_drags;

}  // namespace

std::shared_ptr<engine::DragSteps> DragOf(int body)
{
    const std::lock_guard<std::mutex> hold(s_lock);
    std::shared_ptr<engine::DragSteps>& drag = s_drags[body];
    if (!drag)
        drag = std::make_shared<engine::DragSteps>();
    return drag;
}

void EndDrags()
{
    std::map<int, std::shared_ptr<engine::DragSteps>> ended;
    {
        const std::lock_guard<std::mutex> hold(s_lock);
        ended.swap(s_drags);
    }
    // What the drags held goes here, outside the lock.
}

}  // namespace hxr::wired

namespace hxr::test {

int DragsUnderWay()
{
    const std::lock_guard<std::mutex> hold(hxr::wired::s_lock);
    return static_cast<int>(hxr::wired::s_drags.size());
}

}  // namespace hxr::test
