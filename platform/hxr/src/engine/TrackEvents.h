// The changes of an operation as track events: the form in which the add-on reports them
// (delete, merge, create, split, derive, modify; entities before and after).
#pragma once

#include "engine/EngineResult.h"

#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <vector>

namespace hxr::engine {

// Values are the add-on's track tokens.
enum class TrackKind : int {
    TrackKindDelete = 50000,
    TrackKindMerge = 50001,
    TrackKindCreate = 50002,
    TrackKindSplit = 50003,
    TrackKindDerive = 50004,
    TrackKindModify = 50005,
};

// Shapes of a history an event names, in order, read where the history holds them.
class ShapeRun {
public:
    ShapeRun() = default;
    ShapeRun(const TopoDS_Shape* const* first, std::size_t size) : m_first(first), m_size(size) {}
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const TopoDS_Shape& operator[](std::size_t i) const { return *m_first[i]; }
    const TopoDS_Shape& front() const { return *m_first[0]; }

private:
    const TopoDS_Shape* const* m_first = nullptr;
    std::size_t m_size = 0;
};

struct TrackEvent {
    TrackKind kind;
    ShapeRun before;
    ShapeRun after;
};

// The events of a history, naming its shapes where it holds them: a drag step reports thousands
// of events of a shape or two each, which lists and shape copies of their own would allocate and
// count references for one by one. Valid while the history lives, unchanged.
class TrackEvents {
public:
    TrackEvents() = default;
    TrackEvents(const TrackEvents&) = delete;
    TrackEvents& operator=(const TrackEvents&) = delete;
    TrackEvents(TrackEvents&&) = default;
    TrackEvents& operator=(TrackEvents&&) = default;

    std::size_t size() const { return m_events.size(); }
    bool empty() const { return m_events.empty(); }
    const TrackEvent& operator[](std::size_t i) const { return m_events[i]; }
    const TrackEvent& front() const { return m_events.front(); }
    const TrackEvent& back() const { return m_events.back(); }
    std::vector<TrackEvent>::const_iterator begin() const { return m_events.begin(); }
    std::vector<TrackEvent>::const_iterator end() const { return m_events.end(); }

private:
    friend TrackEvents TrackEventsOf(const History& history);
    std::vector<TrackEvent> m_events;
    std::vector<const TopoDS_Shape*> m_shapes;  // every event's shapes, one run after another
};

// The events of a history: faces, then edges, then vertices, each in the input's order;
// unchanged entities give none. A merge gives one event per survivor, its sources in the
// input's order. A split lists its pieces in the result's order. Created entities give one
// create event each. Derived entities give one derive event per kind of entity in which
// position j of `after` pairs with position j of `before`.
TrackEvents TrackEventsOf(const History& history);
// The events name the history's shapes: a history that ends with the call would leave them
// naming nothing.
TrackEvents TrackEventsOf(History&& history) = delete;

}  // namespace hxr::engine
