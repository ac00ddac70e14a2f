/*
 * Names the codes and fates, and answers the questions asked of a History. A history may list
 * every entity, or, with `input` set, only the entities it touched. Find and the counts then treat
 * each entity of the input that no list holds as unchanged. Find makes such an outcome when it is
 * first asked for and keeps it in a deque, so the pointer it hands out stays good as later ones
 * are added.
 */
#include "engine/EngineResult.h"

#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <algorithm>

namespace hxr::engine {

const char* ErrorCodeName(int code)
{
    switch (code) {
        case ErrorNone:
            return "ok";
        case ErrorBadArgument:
            return "bad argument";
        case ErrorUnsupported:
            return "unsupported case";
        case ErrorInvalidResult:
            return "invalid result";
        case ErrorTopologyChangeNeeded:
            return "topology change needed";
        case ErrorFaceInverted:
            return "face inverted";
        case ErrorAlgorithmFailed:
            return "algorithm failed";
        case ErrorNoChange:
            return "no change";
        case ErrorNotABlend:
            return "not a blend";
        case ErrorTrackingFailed:
            return "tracking failed";
        case ErrorSheetTrackingFailed:
            return "sheet tracking failed";
        case StatusNothingToDo:
            return "nothing to do";
        default:
            return "unknown";
    }
}

const char* FateName(Fate fate)
{
    switch (fate) {
        case Fate::FateUnchanged:
            return "unchanged";
        case Fate::FateModified:
            return "modified";
        case Fate::FateSplit:
            return "split";
        case Fate::FateMerged:
            return "merged";
        case Fate::FateDeleted:
            return "deleted";
    }
    return "unknown";
}

namespace {

int CountListed(const std::vector<EntityOutcome>& list, Fate fate)
{
    return static_cast<int>(std::count_if(list.begin(), list.end(),
                                          [&](const EntityOutcome& o) { return o.fate == fate; }));
}

// The entities of the type that a sparse history leaves unlisted: all unchanged.
int CountImplied(const TopoDS_Shape& input, TopAbs_ShapeEnum type, size_t listed)
{
    if (input.IsNull())
        return 0;
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(input, type, all);
    // The input's distinct entities of the type, less those listed: 12 faces with 3 listed leaves
    // 9 unchanged. This counts right only where every listed entity belongs to the input.
    return all.Extent() - static_cast<int>(listed);
}

}  // namespace

const EntityOutcome* History::Find(const TopoDS_Shape& source) const
{
    // Listed outcomes are searched first, by IsSame, so orientation does not matter; only a source
    // no list holds falls through to the implied ones.
    for (const std::vector<EntityOutcome>* list : {&faces, &edges, &vertices}) {
        auto it = std::find_if(list->begin(), list->end(),
                               [&](const EntityOutcome& o) { return o.source.IsSame(source); });
        if (it != list->end())
            return &*it;
    }
    if (input.IsNull() || source.IsNull())
        return nullptr;
    // An outcome made by an earlier Find is handed back, not made a second time.
    for (const EntityOutcome& implied : m_implied)
        if (implied.source.IsSame(source))
            return &implied;
    // Any entity of the input of the source's type that no list holds became itself; a source that
    // is not in the input gives null.
    for (TopExp_Explorer it(input, source.ShapeType()); it.More(); it.Next()) {
        if (!it.Current().IsSame(source))
            continue;
        m_implied.push_back({it.Current(), Fate::FateUnchanged, {it.Current()}});
        return &m_implied.back();
    }
    return nullptr;
}

int History::CountFaces(Fate fate) const
{
    // Only unchanged entities may go unlisted, so the other fates count their lists alone.
    const int implied =
        fate == Fate::FateUnchanged ? CountImplied(input, TopAbs_FACE, faces.size()) : 0;
    return CountListed(faces, fate) + implied;
}

int History::CountEdges(Fate fate) const
{
    const int implied =
        fate == Fate::FateUnchanged ? CountImplied(input, TopAbs_EDGE, edges.size()) : 0;
    return CountListed(edges, fate) + implied;
}

Result Result::Failure(int error, Why why)
{
    Result result;
    result.ok = false;
    result.error = error;
    result.why = std::move(why);
    return result;
}

}  // namespace hxr::engine
