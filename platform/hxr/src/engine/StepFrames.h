// The frames a caller and its helper exchange a step and its product in (StepsApart.h): three
// integers (for a step: its kind, whether a test asks it to stall, the length of its request; for
// a product: whether it was served, the helper's processor time in microseconds, the length of
// the product) and then the text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace hxr::engine {

constexpr size_t kFrameHeadBytes = 3 * sizeof(int64_t);

// A product frame's first integer: the step was served, or its request did not read there or
// the step threw (the caller then makes it itself).
constexpr int64_t kServed = 1;
constexpr int64_t kNotServed = 0;

// The first two integers of a frame.
using FrameHead = std::pair<int64_t, int64_t>;

inline void PutFrame(std::string& out, int64_t first, int64_t second, const std::string& text)
{
    const int64_t head[3] = {first, second, static_cast<int64_t>(text.size())};
    out.append(reinterpret_cast<const char*>(head), sizeof(head));
    out += text;
}

// Whether `in` holds a whole frame (and nothing after it); its head in `head` when it does.
inline bool FrameComplete(const std::string& in, FrameHead& head)
{
    if (in.size() < kFrameHeadBytes)
        return false;
    int64_t read[3];
    std::memcpy(read, in.data(), sizeof(read));
    if (read[2] < 0 || in.size() != kFrameHeadBytes + static_cast<size_t>(read[2]))
        return false;
    head = {read[0], read[1]};
    return true;
}

}  // namespace hxr::engine
