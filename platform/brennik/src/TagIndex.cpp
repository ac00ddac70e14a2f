// The tag index and the process's count of partition-state changes.
#include "TagIndex.h"

#include "Session.h"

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

}  // namespace

void NoteStateChange() { ++s_stateChanges; }

bool TagIndex::StillHeld(const Entry& entry, const Session& session)
{
    // A search meets the first partition first; a tag lies in one partition only, so an entry
    // of that partition is the search's answer once the partition holds what it held.
    if (entry.serial == 0 || session.partitions.empty() ||
        session.partitions.begin()->second.get() != entry.partition)
        return false;
    // The body first: a partition holds few, and a change of the body ends the check there.
    const PartitionState& state = entry.partition->state;
    const auto body = state.bodies.find(entry.owner);
    if (body == state.bodies.end() || body->second.get() != entry.body ||
        body->second->serial.value != entry.serial)
        return false;
    if (static_cast<Kind>(entry.kind) == Kind::Body)
        return true;
    const auto owner = state.subOwner.find(entry.tag);
    return owner != state.subOwner.end() && owner->second == entry.owner;
}

bool TagIndex::Find(int tag, Located* where, const Session* session) const
{
    if (tag <= 0 || m_entries.empty())
        return false;
    Entry& entry = Slot(tag);
    if (entry.tag != tag)
        return false;
    if (entry.stamp != s_stateChanges) {
        if (!session || !StillHeld(entry, *session))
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

void TagIndex::Grow()
{
    std::vector<Entry> old(m_entries.empty() ? kFirstCapacity : 2 * m_entries.size());
    old.swap(m_entries);
    // The fresh entries move, and a body's, which may hold past the changes since they were made;
    // each old slot has two places in the doubled table, so no two entries meet.
    for (const Entry& entry : old)
        if (entry.stamp == s_stateChanges || entry.serial != 0)
            Slot(entry.tag) = entry;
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
    if (where.tag <= 0 || !Kept(where.kind) || cls <= 0 ||
        cls > std::numeric_limits<std::int16_t>::max())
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
