#pragma once

namespace hxr::engine {

// A shortcut a test turns off to compare it with the path it stands in for (on by default), and
// how often the shortcut decided, for the test to know it met its cases; one of each per `Tag`.
template <class Tag>
struct TestSwitch {
    static bool& On()
    {
        static bool s_on = true;
        return s_on;
    }
    static int& Count()
    {
        static int s_count = 0;
        return s_count;
    }
};

}  // namespace hxr::engine
