// The tag index and the process's count of partition-state changes.
#include "TagIndex.h"

#include "Session.h"

#include <algorithm>
#include <limits>

namespace brennik {

namespace {

// Starts at one: a zeroed entry never matches a count that has been made.
std::uint64_t s_stateChanges = 1;

// The table's first size, and how many slots it keeps per fresh entry at most before a
// collision between two fresh entries doubles it: tags made together (one body's) differ in
// their low bits, so a table a few times the fresh entries holds nearly all of them, and its
// size follows the most entries ever fresh at once rather than the largest tag.
constexpr std::size_t kFirstCapacity = 1024;
constexpr std::size_t kSlotsPerFresh = 4;

bool Kept(Kind kind)
{
    switch (kind) {
        case Kind::Body:
        case Kind::Sub:
        case Kind::Fin:
        case Kind::BodyGeom:
        case Kind::FreeGeom:
        case Kind::Transf:
        case Kind::Group:
        case Kind::Attrib:
            return true;
        default:
            return false;
    }
}

// Whether a class fits an entry.
bool Storable(int cls) { return cls > 0 && cls <= std::numeric_limits<std::int16_t>::max(); }

}  // namespace

void NoteStateChange() { ++s_stateChanges; }

bool TagIndex::Renew(Entry& entry, const Session& session)
{
    // A search meets the first partition first, and a tag lies in one partition only and names
    // one kind of thing for the whole session (tags are never reused): an entry of the first
    // partition whose kind the partition still holds the tag as is the search's answer, with the
    // record the partition holds now. Anything else is left to the search.
    if (entry.partition == nullptr || session.partitions.empty() ||
        session.partitions.begin()->second.get() != entry.partition)
        return false;
    const PartitionState& state = entry.partition->state;
    const Kind kind = static_cast<Kind>(entry.kind);
    switch (kind) {
        case Kind::Attrib:
            return state.attribs.count(entry.tag) != 0;
        case Kind::Group:
            return state.groups.count(entry.tag) != 0;
        case Kind::Transf:
            return state.transfs.count(entry.tag) != 0;
        case Kind::FreeGeom: {
            const auto geom = state.freeGeoms.find(entry.tag);
            if (geom == state.freeGeoms.end() || !Storable(geom->second.data.cls))
                return false;
            entry.record = &geom->second.data;
            entry.cls = static_cast<std::int16_t>(geom->second.data.cls);
            return true;
        }
        case Kind::Body:
        case Kind::Sub:
        case Kind::Fin:
        case Kind::BodyGeom:
            break;
        default:
            return false;
    }
    if (entry.serial == 0)
        return false;
    // The owner the partition names now, and its record: the very record kept answers as it did
    // (records never change once installed).
    int owner = entry.owner;
    if (kind != Kind::Body) {
        const auto found = state.subOwner.find(entry.tag);
        if (found == state.subOwner.end())
            return false;
        owner = found->second;
    }
    const auto body = state.bodies.find(owner);
    if (body == state.bodies.end())
        return false;
    const BodyRecord* record = body->second.get();
    if (record == entry.body && record->serial.value == entry.serial && owner == entry.owner)
        return true;
    // A new record of the body (each replacement makes one, keeping most tags): the entity is
    // found in it as the search would find it, subs first, then fins, then geometry.
    if (kind == Kind::Sub) {
        const auto sub = record->subs.find(entry.tag);
        if (sub == record->subs.end() || !Storable(sub->second.cls))
            return false;
        entry.record = &sub->second;
        entry.cls = static_cast<std::int16_t>(sub->second.cls);
    } else if (kind == Kind::Fin) {
        if (record->subs.count(entry.tag) || !record->fins.count(entry.tag))
            return false;
    } else if (kind == Kind::BodyGeom) {
        if (record->subs.count(entry.tag) || record->fins.count(entry.tag))
            return false;
        const auto geom = record->geoms.find(entry.tag);
        if (geom == record->geoms.end() || !Storable(geom->second.data.cls))
            return false;
        entry.record = &geom->second.data;
        entry.cls = static_cast<std::int16_t>(geom->second.data.cls);
    }
    entry.body = record;
    entry.serial = record->serial.value;
    entry.owner = owner;
    return true;
}

bool TagIndex::Find(int tag, Located* where, const Session* session) const
{
    if (tag <= 0 || m_entries.empty())
        return false;
    Entry& entry = Slot(tag);
    if (entry.tag != tag)
        return false;
    if (entry.stamp != s_stateChanges) {
        if (!session || !Renew(entry, *session))
            return false;
        // Found to hold at this count, the entry holds as one kept now until the next change: a
        // walk that changes nothing checks each entity once, not at every query of it.
        Refresh(entry);
    }
    where->kind = static_cast<Kind>(entry.kind);
    where->partition = entry.partition;
    where->body = entry.body;
    where->tag = tag;
    where->cls = entry.cls;
    if (where->kind == Kind::Sub)
        where->sub = static_cast<const SubEntity*>(entry.record);
    else if (where->kind == Kind::BodyGeom || where->kind == Kind::FreeGeom)
        where->geom = static_cast<const GeomData*>(entry.record);
    return true;
}

void TagIndex::Grow(std::size_t capacity)
{
    std::vector<Entry> old(
        std::max(capacity, m_entries.empty() ? kFirstCapacity : 2 * m_entries.size()));
    old.swap(m_entries);
    // Every entry moves: one made before a change may still be renewed (see Renew). Each old slot
    // has its places in the larger table (both tables powers of two), so no two entries meet.
    for (const Entry& entry : old)
        if (entry.stamp != 0)
            Slot(entry.tag) = entry;
}

void TagIndex::Reserve(std::size_t entries)
{
    std::size_t capacity = kFirstCapacity;
    while (capacity < kSlotsPerFresh * entries)
        capacity *= 2;
    if (capacity > m_entries.size())
        Grow(capacity);
}

void TagIndex::Refresh(Entry& entry) const
{
    if (m_freshStamp != s_stateChanges) {
        m_freshStamp = s_stateChanges;
        m_fresh = 0;
    }
    ++m_fresh;
    entry.stamp = s_stateChanges;
}

void TagIndex::Keep(const Located& where)
{
    const int cls = where.cls;
    if (where.tag <= 0 || !Kept(where.kind) || !Storable(cls))
        return;
    if (m_freshStamp != s_stateChanges) {
        m_freshStamp = s_stateChanges;
        m_fresh = 0;
    }
    if (m_entries.empty())
        Grow();
    if (Slot(where.tag).stamp == s_stateChanges && Slot(where.tag).tag != where.tag &&
        m_entries.size() < kSlotsPerFresh * (m_fresh + 1))
        Grow();
    Entry& entry = Slot(where.tag);
    // Counted once per slot, so that two tags taking one slot in turn never grow the table.
    if (entry.stamp != s_stateChanges)
        ++m_fresh;
    entry.body = where.body;
    entry.partition = where.partition;
    entry.record =
        where.sub ? static_cast<const void*>(where.sub) : static_cast<const void*>(where.geom);
    entry.stamp = s_stateChanges;
    entry.tag = where.tag;
    entry.cls = static_cast<std::int16_t>(cls);
    entry.kind = static_cast<std::uint8_t>(where.kind);
    const bool ofBody = where.kind == Kind::Body || where.kind == Kind::Sub ||
                        where.kind == Kind::Fin || where.kind == Kind::BodyGeom;
    entry.serial = ofBody && where.body && where.partition ? where.body->serial.value : 0;
    entry.owner = entry.serial != 0 ? where.body->tag : 0;
}

}  // namespace brennik
