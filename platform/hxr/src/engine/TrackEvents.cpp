#include "engine/TrackEvents.h"

#include <NCollection_DataMap.hxx>
#include <TopTools_ShapeMapHasher.hxx>

namespace hxr::engine {
namespace {

// An event while the events are gathered: where its runs lie among the gathered shapes, which
// may still grow. A merge's sources, gathered apart as more of them are met, join the shapes
// last.
struct Gathered {
    TrackKind kind;
    std::size_t beforeFrom, beforeTo, afterFrom, afterTo;
    std::size_t merge;  // the merge's place among the merges, for a merge
};

class Gatherer {
public:
    // Room for about this many events of a shape or two each.
    void Reserve(std::size_t events)
    {
        m_events.reserve(events);
        m_shapes.reserve(2 * events);
    }
    void AddRuns(TrackKind kind, const std::vector<const TopoDS_Shape*>& before,
                 const std::vector<const TopoDS_Shape*>& after)
    {
        const std::size_t beforeFrom = m_shapes.size();
        m_shapes.insert(m_shapes.end(), before.begin(), before.end());
        const std::size_t afterFrom = m_shapes.size();
        m_shapes.insert(m_shapes.end(), after.begin(), after.end());
        m_events.push_back({kind, beforeFrom, afterFrom, afterFrom, m_shapes.size(), kNoMerge});
    }
    // An event of one entity of the input and its products.
    // The products are kept by address: a list the outcome holds, never a copy of it.
    template <class List>
    void AddOne(TrackKind kind, const TopoDS_Shape& source, const List& products)
    {
        const std::size_t beforeFrom = m_shapes.size();
        m_shapes.push_back(&source);
        const std::size_t afterFrom = m_shapes.size();
        for (const TopoDS_Shape& product : products)
            m_shapes.push_back(&product);
        m_events.push_back({kind, beforeFrom, afterFrom, afterFrom, m_shapes.size(), kNoMerge});
    }
    void AddOutcomes(const std::vector<EntityOutcome>& outcomes)
    {
        // Merges collect their sources under the survivor, in the input's order.
        NCollection_DataMap<TopoDS_Shape, std::size_t, TopTools_ShapeMapHasher> mergeOf;
        for (const EntityOutcome& outcome : outcomes) {
            switch (outcome.fate) {
                case Fate::FateUnchanged:
                    break;
                case Fate::FateModified:
                    AddOne(TrackKind::TrackKindModify, outcome.source, outcome.products);
                    break;
                case Fate::FateSplit:
                    AddOne(TrackKind::TrackKindSplit, outcome.source, outcome.products);
                    break;
                case Fate::FateDeleted:
                    AddOne(TrackKind::TrackKindDelete, outcome.source, kNone);
                    break;
                case Fate::FateMerged: {
                    const TopoDS_Shape& survivor = outcome.products.front();
                    if (const std::size_t* merge = mergeOf.Seek(survivor)) {
                        m_merged[*merge].push_back(&outcome.source);
                        break;
                    }
                    mergeOf.Bind(survivor, m_merged.size());
                    m_merged.push_back({&outcome.source});
                    const std::size_t at = m_shapes.size();
                    m_shapes.push_back(&survivor);
                    m_events.push_back(
                        {TrackKind::TrackKindMerge, 0, 0, at, at + 1, m_merged.size() - 1});
                    break;
                }
            }
        }
    }
    // Hands the events out, their runs read where `shapes`, given the gathered shapes, holds them.
    void Finish(std::vector<TrackEvent>& events, std::vector<const TopoDS_Shape*>& shapes)
    {
        for (Gathered& event : m_events) {
            if (event.merge == kNoMerge)
                continue;
            const std::vector<const TopoDS_Shape*>& sources = m_merged[event.merge];
            event.beforeFrom = m_shapes.size();
            m_shapes.insert(m_shapes.end(), sources.begin(), sources.end());
            event.beforeTo = m_shapes.size();
        }
        shapes = std::move(m_shapes);
        events.reserve(m_events.size());
        for (const Gathered& event : m_events)
            events.push_back({event.kind, Run(shapes, event.beforeFrom, event.beforeTo),
                              Run(shapes, event.afterFrom, event.afterTo)});
    }

private:
    static constexpr std::size_t kNoMerge = static_cast<std::size_t>(-1);
    static inline const std::vector<TopoDS_Shape> kNone;
    static ShapeRun Run(const std::vector<const TopoDS_Shape*>& shapes, std::size_t from,
                        std::size_t to)
    {
        return ShapeRun(shapes.data() + from, to - from);
    }
    std::vector<Gathered> m_events;
    std::vector<const TopoDS_Shape*> m_shapes;
    std::vector<std::vector<const TopoDS_Shape*>> m_merged;
};

}  // namespace

TrackEvents TrackEventsOf(const History& history)
{
    Gatherer gatherer;
    gatherer.Reserve(history.faces.size() + history.edges.size() + history.vertices.size());
    gatherer.AddOutcomes(history.faces);
    gatherer.AddOutcomes(history.edges);
    gatherer.AddOutcomes(history.vertices);
    for (const TopoDS_Shape& created : history.created)
        gatherer.AddRuns(TrackKind::TrackKindCreate, {}, {&created});
    for (TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
        std::vector<const TopoDS_Shape*> sources, products;
        for (const DerivedEntity& derived : history.derived) {
            if (derived.source.ShapeType() != type)
                continue;
            sources.push_back(&derived.source);
            products.push_back(&derived.product);
        }
        if (!sources.empty())
            gatherer.AddRuns(TrackKind::TrackKindDerive, sources, products);
    }
    TrackEvents events;
    gatherer.Finish(events.m_events, events.m_shapes);
    return events;
}

}  // namespace hxr::engine
