// What was made last from a few shapes, kept for the next use of the same shape, the latest first:
// each later step of a drag starts again from the same body and meets the same shapes. A shape is
// the same one only with the same placement and orientation; each entry holds its shape, so no
// later shape can be taken for it.
#pragma once

#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace hxr::engine {

template <typename Value, std::size_t Kept>
class KeptByShape {
public:
    // The value kept for the shape of which `fits` holds (what else it was made from, where that
    // may differ between uses), else the one `make` makes of the shape, kept in place of the
    // oldest. The reference holds until the next call.
    template <typename Make, typename Fits>
    const Value& Of(const TopoDS_Shape& shape, const Make& make, const Fits& fits)
    {
        for (std::size_t i = 0; i < m_kept.size(); ++i) {
            if (!m_kept[i].first.IsEqual(shape) || !fits(m_kept[i].second))
                continue;
            std::rotate(m_kept.begin(), m_kept.begin() + static_cast<std::ptrdiff_t>(i),
                        m_kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return m_kept.front().second;
        }
        Value made = make(shape);
        if (m_kept.size() == Kept)
            m_kept.pop_back();
        m_kept.emplace(m_kept.begin(), shape, std::move(made));
        return m_kept.front().second;
    }

    template <typename Make>
    const Value& Of(const TopoDS_Shape& shape, const Make& make)
    {
        return Of(shape, make, [](const Value&) { return true; });
    }

private:
    std::vector<std::pair<TopoDS_Shape, Value>> m_kept;
};

}  // namespace hxr::engine
