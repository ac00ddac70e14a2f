/*
 * Indexes boxes on a grid over the two longest axes of their combined bounds. Each box that is not
 * void is listed in every cell it covers, while void boxes are kept aside and returned by every
 * query. Near gathers candidates from the cells a box covers, keeps each once through a per-query
 * stamp, drops those out of the box and returns sorted positions.
 */
#include "engine/BoxGrid.h"

#include <algorithm>
#include <cmath>

namespace hxr::engine {
namespace {

// No more cells than this along either direction.
constexpr int kMostCellsAlong = 1024;

}  // namespace

BoxGrid::BoxGrid(std::vector<Bnd_Box> boxes)
    : m_boxes(std::move(boxes)), m_stamps(m_boxes.size(), 0)
{
    Bnd_Box all;
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i].IsVoid())
            m_unboxed.push_back(static_cast<int>(i));
        else
            all.Add(m_boxes[i]);
    }
    // When every box is void there are no cells, so each query returns only the void boxes.
    if (all.IsVoid())
        return;
    double low[3], high[3];
    all.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
    int axes[3] = {0, 1, 2};
    std::sort(axes, axes + 3, [&](int a, int b) { return high[a] - low[a] > high[b] - low[b]; });
    // Square cells, about one a box.
    const double wide = high[axes[0]] - low[axes[0]], deep = high[axes[1]] - low[axes[1]];
    const double boxCount = static_cast<double>(std::max<size_t>(m_boxes.size(), 1));
    // The side aims at one cell per box: extents of 100 by 50 with 200 boxes give side 5, so 20 by
    // 10 cells. With no depth, the widest extent is cut into one piece per box.
    const double side = deep > 0.0 ? std::sqrt(wide * deep / boxCount) : wide / boxCount;
    for (int k = 0; k < 2; ++k) {
        const double extent = high[axes[k]] - low[axes[k]];
        m_axis[k] = axes[k];
        m_low[k] = low[axes[k]];
        m_count[k] =
            side > 0.0 ? std::clamp(static_cast<int>(std::ceil(extent / side)), 1, kMostCellsAlong)
                       : 1;
        // The 1e-9 floor keeps the division in Visit finite when an extent is 0.
        m_size[k] = std::max(extent / m_count[k], 1e-9);
    }
    m_cells.resize(static_cast<size_t>(m_count[0]) * m_count[1]);
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        if (!m_boxes[i].IsVoid())
            Visit(m_boxes[i], [&](std::vector<int>& cell) { cell.push_back(static_cast<int>(i)); });
    }
}

std::vector<int> BoxGrid::Near(const Bnd_Box& box)
{
    std::vector<int> found = m_unboxed;
    // A fresh query number makes every stamp stale, so a box listed in several covered cells is
    // added only once.
    ++m_query;
    Visit(box, [&](std::vector<int>& cell) {
        for (int i : cell) {
            if (m_stamps[i] != m_query && !m_boxes[i].IsOut(box)) {
                m_stamps[i] = m_query;
                found.push_back(i);
            }
        }
    });
    std::sort(found.begin(), found.end());
    return found;
}

template <class Call>
void BoxGrid::Visit(const Bnd_Box& box, Call call)
{
    if (m_cells.empty() || box.IsVoid())
        return;
    double low[3], high[3];
    box.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
    int from[2], to[2];
    for (int k = 0; k < 2; ++k) {
        const auto cell = [&](double at) {
            // Indices are clamped to the grid, so coordinates beyond it map to the edge cells.
            const double index = std::floor((at - m_low[k]) / m_size[k]);
            return static_cast<int>(std::clamp(index, 0.0, static_cast<double>(m_count[k] - 1)));
        };
        from[k] = cell(low[m_axis[k]]);
        to[k] = cell(high[m_axis[k]]);
    }
    for (int a = from[0]; a <= to[0]; ++a) {
        for (int b = from[1]; b <= to[1]; ++b)
            call(m_cells[static_cast<size_t>(a) * m_count[1] + b]);
    }
}

}  // namespace hxr::engine
