// Boxes on a grid, to find those that meet a box among a few rather than among all.
#pragma once

#include <Bnd_Box.hxx>

#include <vector>

namespace hxr::engine {

// Boxes sorted into cells of a grid over the two directions in which they spread most, about one
// cell a box: the boxes that meet a small box are found among the few that share its cells. Not
// for use from two threads at once.
class BoxGrid {
public:
    explicit BoxGrid(std::vector<Bnd_Box> boxes);

    int Size() const { return static_cast<int>(m_boxes.size()); }
    const Bnd_Box& Box(int i) const { return m_boxes[i]; }
    // The positions of the boxes that meet `box`, in order. A void box meets every box.
    std::vector<int> Near(const Bnd_Box& box);

private:
    // Calls `call` with each cell the box covers.
    template <class Call>
    void Visit(const Bnd_Box& box, Call call);

    std::vector<Bnd_Box> m_boxes;
    std::vector<int> m_unboxed;
    std::vector<std::vector<int>> m_cells;
    int m_axis[2] = {0, 1};
    double m_low[2] = {0.0, 0.0};
    double m_size[2] = {1.0, 1.0};
    int m_count[2] = {0, 0};
    std::vector<unsigned> m_stamps;  // the query that last met each box
    unsigned m_query = 0;
};

}  // namespace hxr::engine
