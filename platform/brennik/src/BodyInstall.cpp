// Entering a body's record into a partition's state and taking it out, with the index of which
// body owns each entity.
#include "BodyStore.h"

namespace brennik {

void UninstallBody(PartitionState& state, int bodyTag)
{
    auto it = state.bodies.find(bodyTag);
    if (it == state.bodies.end())
        return;
    const BodyRecord& body = *it->second;
    for (const auto& sub : body.subs)
        state.subOwner.erase(sub.first);
    for (const auto& fin : body.fins)
        state.subOwner.erase(fin.first);
    for (const auto& geom : body.geoms)
        state.subOwner.erase(geom.first);
    state.bodies.erase(it);
}

void InstallBody(PartitionState& state, const BodyPtr& body, const EntityChange* change)
{
    const int tag = body->tag;
    // A body's faces, edges and vertices are looked up together (a walk of the body, a question
    // asked face after face), so the tag index is laid out for them once, here, rather than
    // doubled again and again in the middle of the first walk.
    if (Session* session = CurrentSession())
        session->tagIndex.Reserve(body->faces.size() + body->edges.size() + body->vertices.size());
    auto was = state.bodies.View().find(tag);
    if (was == state.bodies.View().end()) {
        for (const auto& sub : body->subs)
            state.subOwner[sub.first] = tag;
        for (const auto& fin : body->fins)
            state.subOwner[fin.first] = tag;
        for (const auto& geom : body->geoms)
            state.subOwner[geom.first] = tag;
        state.bodies[tag] = body;
        return;
    }
    // A new record of a present body: only the entries of entities that came or went change,
    // so that a body keeping most of its entities leaves most of the index as it was.
    const BodyRecord& old = *was->second;
    // Records listing the same faces, edges and vertices hold the same entities (every record
    // holds just those it lists), and records sharing their fins the same fins: their entries
    // stand as they are.
    const bool sameSubs =
        body->faces == old.faces && body->edges == old.edges && body->vertices == old.vertices;
    const bool sameFins = &body->fins.View() == &old.fins.View();
    // Entities named as gone and come are those alone; otherwise the two records tell them.
    if (!sameSubs && change)
        for (int gone : change->gone)
            state.subOwner.erase(gone);
    else if (!sameSubs)
        for (const auto& sub : old.subs)
            if (!body->subs.count(sub.first))
                state.subOwner.erase(sub.first);
    // The fins that went and came, read off the two records' fins side by side in tag order; what
    // went is erased in one go, in tag order, once both are read.
    std::vector<int> gone, cameFins;
    if (!sameFins) {
        auto was = old.fins.begin(), is = body->fins.begin();
        while (was != old.fins.end() || is != body->fins.end()) {
            if (is == body->fins.end() || (was != old.fins.end() && was->first < is->first)) {
                gone.push_back(was->first);
                ++was;
            } else if (was == old.fins.end() || is->first < was->first) {
                cameFins.push_back(is->first);
                ++is;
            } else {
                ++was;
                ++is;
            }
        }
    }
    // The geometry that went, and (below) the geometry that came; the old record's geometry that
    // stays is the body's in the index already.
    std::vector<int> cameGeoms;
    state.subOwner.EraseSorted(gone);
    gone.clear();
    SortedMap<int, BodyGeom>::Differences(
        old.geoms, body->geoms,
        [&](const std::pair<int, BodyGeom>& went) { gone.push_back(went.first); },
        [&](const std::pair<int, BodyGeom>& came) { cameGeoms.push_back(came.first); });
    state.subOwner.EraseSorted(gone);
    auto own = [&](int entity) {
        auto owner = state.subOwner.View().find(entity);
        if (owner == state.subOwner.View().end() || owner->second != tag)
            state.subOwner[entity] = tag;
    };
    if (!sameSubs && change)
        for (int came : change->came)
            own(came);
    else if (!sameSubs)
        for (const auto& sub : body->subs)
            own(sub.first);
    for (int fin : cameFins)
        own(fin);
    for (int geom : cameGeoms)
        own(geom);
    state.bodies[tag] = body;
}

}  // namespace brennik
