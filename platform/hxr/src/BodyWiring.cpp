// Putting engine results into the body store and handing out their track records.
#include "BodyWiring.h"

#include "BodyStore.h"
#include "DebugReport.h"
#include "engine/CallLimit.h"
#include "engine/FaceReuse.h"
#include "engine/ShapeChecks.h"
#include "engine/TouchedCheck.h"
#include "engine/TrackEvents.h"
#include "hxr_test.h"

#include <BRepTools_History.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs_ShapeEnum.hxx>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <string>

namespace hxr::test {

namespace {

struct InjectedFailure {
    std::string function;
    int code = 0;
};

InjectedFailure& Injected()
{
    static InjectedFailure s_failure;
    return s_failure;
}

}  // namespace

void FailNextCall(const char* function, int code) { Injected() = {function ? function : "", code}; }

void Reset()
{
    Injected() = {};
    hxr::engine::ForgetEmptyShape();
    SetCallLimit(0.0);
    RaiseInNthStep(0);
    StallStepsApart(false);
    SetStepsHelper(nullptr);
}

}  // namespace hxr::test

namespace hxr::wired {

using brennik::store::FindBody;
using brennik::store::TagOf;

int RunCall(const char* name, const std::function<int()>& call)
{
    DebugReportCall(name, "");
    hxr::test::InjectedFailure& injected = hxr::test::Injected();
    if (!injected.function.empty() && injected.function == name) {
        const int code = injected.code;
        injected = {};
        return Refuse(code, engine::Reason::ReasonCallFailureInjected);
    }
    const engine::CallLimit limit;
    try {
        return call();
    } catch (const Standard_Failure& failure) {
        return Refuse(HXR_ERROR_algorithm_failed,
                      engine::Why(engine::Reason::ReasonLibraryRaised,
                                  {std::string(failure.DynamicType()->Name()) + ": " +
                                   failure.GetMessageString()}));
    } catch (const std::exception& failure) {
        // Nothing may leave a call as an exception: its callers are plain C callers.
        return Refuse(HXR_ERROR_algorithm_failed,
                      engine::Why(engine::Reason::ReasonExceptionRaised, {failure.what()}));
    }
}

int Refuse(int code, const engine::Why& why)
{
    if (code != HXR_ERROR_none)
        DebugReportFailure(code, why);
    return code;
}

int RefuseCall(const char* name, int code, const engine::Why& why)
{
    DebugReportCall(name, "");
    return Refuse(code, why);
}

void ClearTracking(HXR_ENTITY_track_r_s* tracking)
{
    if (tracking == nullptr)
        return;
    tracking->n_track_records = 0;
    tracking->track_records = nullptr;
}

int* HandOut(const std::vector<int>& list)
{
    if (list.empty())
        return nullptr;
    // Freed by the caller with the kernel layer's memory-free call, which pairs with new[].
    int* out = static_cast<int*>(::operator new[](list.size() * sizeof(int)));
    std::memcpy(out, list.data(), list.size() * sizeof(int));
    return out;
}

namespace {

// The body that owns a face, edge or vertex tag (0 when it is none).
int OwnerOf(int tag)
{
    const brennik::BodyRecord* body = brennik::BodyOf(tag);
    if (body == nullptr || body->tag == tag)
        return 0;
    return body->tag;
}

bool IsTopologyOf(const brennik::BodyRecord& body, int tag, TopAbs_ShapeEnum type)
{
    auto it = body.subs.find(tag);
    return it != body.subs.end() && it->second.shape.ShapeType() == type;
}

}  // namespace

int ResolveFaces(int n, const int* faces, EntitySet& out)
{
    out = EntitySet{};
    if (n <= 0 || faces == nullptr)
        return Refuse(HXR_ERROR_bad_argument, engine::Reason::ReasonCallBadList);
    out.body = OwnerOf(faces[0]);
    if (out.body == 0)
        return Refuse(HXR_ERROR_bad_argument, engine::Reason::ReasonCallNotAFace);
    if (int code = ResolveFacesOfBody(out.body, n, faces, out.shapes))
        return code;
    out.tags.assign(faces, faces + n);
    return HXR_ERROR_none;
}

int ResolveFacesOfBody(int body, int n, const int* faces, std::vector<TopoDS_Shape>& out)
{
    out.clear();
    if (n < 0 || (n > 0 && faces == nullptr))
        return Refuse(HXR_ERROR_bad_argument, engine::Reason::ReasonCallBadList);
    const brennik::BodyRecord* record = FindBody(body);
    if (record == nullptr)
        return Refuse(HXR_ERROR_bad_argument, engine::Reason::ReasonCallNotABody);
    for (int i = 0; i < n; ++i) {
        if (!IsTopologyOf(*record, faces[i], TopAbs_FACE))
            return Refuse(HXR_ERROR_bad_argument, engine::Reason::ReasonNotAFaceOfBody);
        out.push_back(record->subs.at(faces[i]).shape);
    }
    return HXR_ERROR_none;
}

int ResolveBody(int body, TopoDS_Shape& out)
{
    const brennik::BodyRecord* record = FindBody(body);
    if (record == nullptr || record->shape.IsNull())
        return Refuse(HXR_ERROR_bad_argument, engine::Reason::ReasonCallNotABody);
    out = record->shape;
    return HXR_ERROR_none;
}

int ResolveTransform(int transform, gp_Trsf& out)
{
    if (transform == 0)
        return Refuse(HXR_ERROR_bad_argument, engine::Reason::ReasonCallNotATransform);
    brennik::Located where = brennik::Locate(transform);
    if (where.kind != brennik::Kind::Transf)
        return Refuse(HXR_ERROR_bad_argument, engine::Reason::ReasonCallNotATransform);
    out = where.partition->state.transfs.at(transform).trsf;
    return HXR_ERROR_none;
}

int ResolveSurface(int surface, Handle(Geom_Surface) & out)
{
    brennik::Located where = brennik::Locate(surface);
    if (where.kind == brennik::Kind::FreeGeom) {
        out = where.partition->state.freeGeoms.at(surface).data.surface;
    } else if (where.kind == brennik::Kind::BodyGeom) {
        out = where.body->geoms.at(surface).data.surface;
    } else {
        return Refuse(HXR_ERROR_bad_argument, engine::Reason::ReasonCallNotASurface);
    }
    if (out.IsNull())
        return Refuse(HXR_ERROR_bad_argument, engine::Reason::ReasonCallNotASurface);
    return HXR_ERROR_none;
}

namespace {

// The engine's history in the form the store reads: each input entity's images, removals.
Handle(BRepTools_History) StoreHistoryOf(const engine::History& history)
{
    Handle(BRepTools_History) out = new BRepTools_History();
    for (const auto* list : {&history.faces, &history.edges, &history.vertices}) {
        for (const engine::EntityOutcome& outcome : *list) {
            if (outcome.fate == engine::Fate::FateDeleted) {
                out->Remove(outcome.source);
                continue;
            }
            // The source itself among its products (a split whose first piece is the old face)
            // is listed too, so that the store keeps the old tag on it.
            for (const TopoDS_Shape& product : outcome.products)
                out->AddModified(outcome.source, product);
        }
    }
    return out;
}

// Whether the history gives each entity it names one entity in its place or none, and makes no
// entity from another body; then the pairs of those whose place another shape took, and those
// that went; and, for each modified entity in the order of the history, its pair's place among
// `replaced` (-1 for one that is still its own shape).
bool OnlyReplacedOrDeleted(const engine::History& history,
                           std::vector<brennik::Replacement>& replaced,
                           std::vector<TopoDS_Shape>& deleted,
                           std::vector<std::ptrdiff_t>& modified)
{
    if (!history.derived.empty())
        return false;
    replaced.reserve(history.faces.size() + history.edges.size() + history.vertices.size());
    modified.reserve(replaced.capacity());
    for (const auto* list : {&history.faces, &history.edges, &history.vertices}) {
        for (const engine::EntityOutcome& outcome : *list) {
            if (outcome.fate == engine::Fate::FateDeleted) {
                deleted.push_back(outcome.source);
                continue;
            }
            if ((outcome.fate != engine::Fate::FateUnchanged &&
                 outcome.fate != engine::Fate::FateModified) ||
                outcome.products.size() != 1)
                return false;
            const bool same = outcome.products.front().IsSame(outcome.source);
            if (outcome.fate == engine::Fate::FateModified)
                modified.push_back(same ? -1 : static_cast<std::ptrdiff_t>(replaced.size()));
            if (!same)
                replaced.emplace_back(outcome.source, outcome.products.front());
        }
    }
    return true;
}

// Tags of the entities of some bodies, looked up by shape (orientation ignored). The bodies'
// records are found once, at the first look-up: no body may change while the finder is used,
// unless the finder holds the record the body had when the finder was made.
class TagFinder {
public:
    void Add(int body)
    {
        if (body != 0)
            m_bodies.push_back(body);
    }
    // Looks the body's entities up in its record as it is now, held, even once the body changes.
    void AddAsNow(int body)
    {
        if (body == 0)
            return;
        Add(body);
        const brennik::Located where = brennik::Locate(body);
        if (where.kind == brennik::Kind::Body)
            m_held.emplace_back(body, where.partition->state.bodies.at(body));
    }
    int Find(const TopoDS_Shape& shape) const
    {
        if (m_records.size() != m_bodies.size()) {
            m_records.clear();
            for (int body : m_bodies)
                m_records.push_back(RecordOf(body));
        }
        for (const brennik::BodyRecord* record : m_records) {
            if (record == nullptr)
                continue;
            if (const int* tag = record->shapeToTag.Seek(shape))
                return *tag;
        }
        return 0;
    }

private:
    const brennik::BodyRecord* RecordOf(int body) const
    {
        for (const auto& held : m_held)
            if (held.first == body)
                return held.second.get();
        return FindBody(body);
    }

    std::vector<int> m_bodies;
    std::vector<std::pair<int, brennik::BodyPtr>> m_held;
    mutable std::vector<const brennik::BodyRecord*> m_records;
};

// The tags of the shapes of many lists, all in one list: a drag step reports thousands of events
// of a shape or two each, and a list of their own would be an allocation for each.
class TagLists {
public:
    explicit TagLists(std::size_t lists)
    {
        m_tags.reserve(lists);
        m_start.reserve(lists);
    }
    void Add(const engine::ShapeRun& shapes, const TagFinder& finder)
    {
        for (std::size_t i = 0; i < shapes.size(); ++i)
            m_tags.push_back(finder.Find(shapes[i]));
        m_start.push_back(m_tags.size());
    }
    // A list of the one tag.
    void AddOne(int tag)
    {
        m_tags.push_back(tag);
        m_start.push_back(m_tags.size());
    }
    std::size_t Size(std::size_t list) const { return End(list) - Begin(list); }
    int Front(std::size_t list) const { return m_tags[Begin(list)]; }
    std::size_t Total() const { return m_tags.size(); }
    // Copies the list's tags to `out` and gives where they end.
    int* CopyTo(std::size_t list, int* out) const
    {
        // Most lists hold one tag: copied as it is, not by a call.
        const std::size_t n = Size(list);
        if (n == 1)
            *out = m_tags[Begin(list)];
        else if (n != 0)
            std::memcpy(out, m_tags.data() + Begin(list), n * sizeof(int));
        return out + n;
    }

private:
    std::size_t Begin(std::size_t list) const { return list == 0 ? 0 : m_start[list - 1]; }
    std::size_t End(std::size_t list) const { return m_start[list]; }

    std::vector<int> m_tags;
    std::vector<std::size_t> m_start;  // where each list ends in m_tags
};

// Track records, one per event, in one malloc'd block with their lists after them: a drag step
// hands out thousands of events of a tag or two each, and a block per list would be two
// allocations and two frees for each. HXR_ENTITY_track_r_f frees the block whole.
void HandOutTracking(const engine::TrackEvents& events, const TagLists& before,
                     const TagLists& after, HXR_ENTITY_track_r_s* tracking)
{
    ClearTracking(tracking);
    if (tracking == nullptr || events.empty())
        return;
    const std::size_t recordBytes = events.size() * sizeof(HXR_ENTITY_track_record_r_s);
    void* block = std::malloc(recordBytes + (before.Total() + after.Total()) * sizeof(int));
    if (block == nullptr)
        throw std::bad_alloc();
    auto* out = static_cast<HXR_ENTITY_track_record_r_s*>(block);
    int* lists = reinterpret_cast<int*>(static_cast<char*>(block) + recordBytes);
    // Each record's lists side by side, in the order the records are read.
    auto place = [&](const TagLists& from, std::size_t i, int** at) {
        *at = from.Size(i) == 0 ? nullptr : lists;
        lists = from.CopyTo(i, lists);
        return static_cast<int>(from.Size(i));
    };
    for (size_t i = 0; i < events.size(); ++i) {
        out[i].track = static_cast<int>(events[i].kind);
        out[i].form = HXR_TRACK_FORM_map;
        out[i].n_originals = place(before, i, &out[i].originals);
        out[i].n_products = place(after, i, &out[i].products);
    }
    tracking->n_track_records = static_cast<int>(events.size());
    tracking->track_records = out;
}

}  // namespace

int ApplyResult(const Apply& apply, const engine::Result& result, HXR_ENTITY_track_r_s* tracking,
                std::vector<int>* pieces)
{
    ClearTracking(tracking);
    if (pieces != nullptr)
        pieces->clear();
    if (!result.ok) {
        const int code = result.error != 0 ? result.error : HXR_ERROR_algorithm_failed;
        int face = 0;
        if (!result.stoppedAt.IsNull() && DebugReportRunning()) {
            TagFinder finder;
            finder.Add(apply.body);
            face = finder.Find(result.stoppedAt);
        }
        DebugReportFailure(code, result.why, face, result.replayed);
        return code;
    }
    // A call that ran past its limit ends as stopped even where a fall-back after the stopped
    // step still made a shape: the limit holds for the call, not for one step.
    if (engine::PastLimit())
        return Refuse(HXR_ERROR_algorithm_failed, engine::Reason::ReasonCallPastLimit);
    // Whatever way an operation made its shape, the body takes it only where the library's full
    // check passes everything the operation touched.
    if (apply.replaceShape) {
        engine::Why detail;
        if (const int error = engine::CheckTouched(result.shape, result.history, detail))
            return Refuse(error, detail);
    }
    const brennik::BodyRecord* record = FindBody(apply.body);
    if (record == nullptr)
        return Refuse(HXR_ERROR_bad_argument, engine::Reason::ReasonCallNotABody);

    // The events in shapes, and the tags of their inputs while those still name them.
    const engine::TrackEvents events = engine::TrackEventsOf(result.history);
    // How the body takes the result, told by the history alone (no extra body is made then).
    std::vector<brennik::Replacement> replaced;
    std::vector<TopoDS_Shape> deleted;
    std::vector<std::ptrdiff_t> modified;
    const bool replacedOrDeleted =
        apply.replaceShape && static_cast<std::size_t>(apply.piecesFrom) >= result.pieces.size() &&
        OnlyReplacedOrDeleted(result.history, replaced, deleted, modified);
    // Each touched entity given one entity in its place, the rest of the body as it was.
    const bool onlyReplaced = replacedOrDeleted && deleted.empty() &&
                              result.history.created.empty() && !result.history.input.IsNull();
    // Then each event is a modified entity's, in the history's order, and the tags of a drag
    // step's thousands are those the new record keeps for what they replace: they are read once
    // it is made, the rest from the body's record as it is now, held.
    const bool tagsAfter = onlyReplaced && modified.size() == events.size();
    TagFinder before;
    if (tagsAfter)
        before.AddAsNow(apply.body);
    else
        before.Add(apply.body);
    for (int source : apply.otherSources)
        before.Add(source);
    TagLists beforeTags(events.size());
    if (!tagsAfter)
        for (const engine::TrackEvent& event : events)
            beforeTags.Add(event.before, before);

    // Extra bodies first: a failure to make one leaves the body untouched.
    const int partition = apply.piecePartition != 0 ? apply.piecePartition
                                                    : brennik::Locate(apply.body).partition->tag;
    std::vector<int> made;
    for (size_t i = apply.piecesFrom; i < result.pieces.size(); ++i) {
        // Entities that move keep their identifiers in their new body.
        const int identifiersOf = apply.carryIntoPieces == Apply::Carry::Move ? apply.body : 0;
        int piece = brennik::store::CreateBody(result.pieces[i], partition, identifiersOf);
        if (piece == 0) {
            if (!made.empty())
                BQ_ENTITY_delete(static_cast<int>(made.size()), made.data());
            return Refuse(HXR_ERROR_algorithm_failed, engine::Reason::ReasonCallPieceNotMade);
        }
        made.push_back(piece);
    }
    if (apply.carryIntoPieces != Apply::Carry::None) {
        // While the body still names the sources, so that a moved entity's data is taken before
        // the replacement drops it.
        for (int piece : made) {
            std::map<int, int> entityMap;
            for (const engine::DerivedEntity& derived : result.history.derived) {
                const int from = TagOf(apply.body, derived.source);
                const int to = TagOf(piece, derived.product);
                if (from != 0 && to != 0)
                    entityMap[from] = to;
            }
            if (brennik::store::CarryEntityData(apply.body, piece, entityMap,
                                                apply.carryIntoPieces == Apply::Carry::Move) != 0) {
                BQ_ENTITY_delete(static_cast<int>(made.size()), made.data());
                return Refuse(HXR_ERROR_tracking_failed, engine::Reason::ReasonCallDataNotCarried);
            }
        }
    }

    // The tags of the replaced entities, in the order of `replaced`, when the body's new record
    // keeps the tag of each.
    std::vector<int> replacedTags;
    if (apply.replaceShape) {
        int code = 0;
        if (onlyReplaced) {
            // The shell and faces a later step of a drag reuses know where they differ from the
            // body's.
            code = brennik::store::ReplaceBodyEntities(apply.body, result.shape, replaced,
                                                       engine::KeptChildSlots, &replacedTags);
        } else if (replacedOrDeleted) {
            code =
                brennik::store::ReplaceBodyChanges(apply.body, result.shape, replaced, deleted,
                                                   [&] { return StoreHistoryOf(result.history); });
        } else {
            code = brennik::store::ReplaceBodyShape(apply.body, result.shape,
                                                    StoreHistoryOf(result.history), nullptr);
        }
        if (code != 0) {
            if (!made.empty())
                BQ_ENTITY_delete(static_cast<int>(made.size()), made.data());
            return Refuse(HXR_ERROR_algorithm_failed, engine::Reason::ReasonCallBodyNotReplaced);
        }
    }
    if (tagsAfter) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            const engine::TrackEvent& event = events[i];
            if (!replacedTags.empty() && modified[i] >= 0 &&
                event.kind == engine::TrackKind::TrackKindModify && event.before.size() == 1)
                beforeTags.AddOne(replacedTags[static_cast<std::size_t>(modified[i])]);
            else
                beforeTags.Add(event.before, before);
        }
    }
    const bool tagsKept = !replacedTags.empty();

    TagFinder after;
    after.Add(apply.body);
    for (int piece : made)
        after.Add(piece);
    TagLists afterTags(events.size());
    // Where the new record kept the tags, an entity of the body that took another's place has the
    // tag found for that one before: a drag step's thousands are not looked up again.
    const bool sameTags = tagsKept && apply.otherSources.empty();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const engine::TrackEvent& event = events[i];
        if (sameTags && event.kind == engine::TrackKind::TrackKindModify &&
            event.after.size() == 1 && beforeTags.Size(i) == 1 && beforeTags.Front(i) != 0)
            afterTags.AddOne(beforeTags.Front(i));
        else
            afterTags.Add(event.after, after);
    }

    if (apply.adoptFromSources) {
        for (int source : apply.otherSources) {
            std::map<int, int> entityMap;
            for (const engine::DerivedEntity& derived : result.history.derived) {
                int from = TagOf(source, derived.source);
                int to = after.Find(derived.product);
                if (from != 0 && to != 0)
                    entityMap[from] = to;
            }
            if (brennik::store::AdoptGroupsAndAttributes(source, apply.body, entityMap,
                                                         apply.sourcesGo) != 0)
                return Refuse(HXR_ERROR_tracking_failed, engine::Reason::ReasonCallDataNotCarried);
        }
    }

    HandOutTracking(events, beforeTags, afterTags, tracking);
    if (pieces != nullptr)
        *pieces = made;
    return HXR_ERROR_none;
}

}  // namespace hxr::wired
