// Where each tag was last found in a partition's state, in a table indexed by the tag's low
// bits: tags are small increasing integers, so a slot finds a face, its body and its class in
// one step where the state's maps take several ordered and hashed searches. An entry holds
// while no partition state has changed since it was made; every change counts itself (see
// NoteStateChange), which makes every older entry stale at once. A stale entry of the first
// partition is renewed rather than searched again: a tag names one kind of thing for the whole
// session and lies in one partition, so while the first partition still holds the tag as that
// kind the search would answer it there. A body or an entity of a body is checked against the
// record the partition holds now: records never change once installed, so the very record kept
// answers as before, and a new record of the body (a replacement keeps most tags) gives its
// entity's record in one look-up. Tags are never reused, so a
// table indexed by the tag itself would grow with every tag a session ever issued; this one
// grows only with the entries that are fresh at once, which a model's size bounds.
#pragma once

#include <cstdint>
#include <vector>

namespace brennik {

struct BodyRecord;
struct GeomData;
struct Located;
struct Partition;
struct Session;
struct SubEntity;
enum class Kind;

// Counts a change to a partition's state (its maps, its whole state or the partitions
// themselves). Called before the change and by every writing access, so that nothing found
// before a change is answered after it.
void NoteStateChange();

class TagIndex {
public:
    // Fills `where` as the last search of the tag found it; false when that search is stale,
    // was never made or was pushed out of its slot by another tag's. `session` is the one whose
    // state a kept body is checked against (none: only entries made since the last change).
    bool Find(int tag, Located* where, const Session* session = nullptr) const;
    // Keeps what a search of the state found for the tag, with its class and record: only what
    // lives in a partition's state (bodies and their entities, free geometry, transforms, groups
    // and attributes), whose place nothing but a counted change can move.
    void Keep(const Located& where);
    // Lays the table out at once for `entries` tags looked up together (a body's faces, edges and
    // vertices, which a walk of the body asks after in turn), so that such a walk does not double
    // the table again and again, each time moving every entry: the size its own growth reaches
    // at most for that many fresh entries. Never shrinks it.
    void Reserve(std::size_t entries);
    // The slots the table holds (for tests of its growth).
    std::size_t Capacity() const { return m_entries.size(); }

private:
    struct Entry {
        const BodyRecord* body = nullptr;
        Partition* partition = nullptr;
        const void* record = nullptr;  // the Located's sub or geom, as its kind says
        std::uint64_t stamp = 0;       // the change count it was made at; 0 for none
        std::uint64_t serial = 0;      // the body record's serial, for a body's entries
        int owner = 0;                 // the body's tag, for a body's entries
        int tag = 0;
        std::int16_t cls = 0;
        std::uint8_t kind = 0;
    };
    // A lookup may renew the entry it checked (Refresh), so the slots change under a const
    // index: what they answer does not.
    Entry& Slot(int tag) const
    {
        return m_entries[static_cast<std::size_t>(tag) & (m_entries.size() - 1)];
    }
    // Doubles the table, or makes it `capacity` slots (a power of two) when that is larger.
    void Grow(std::size_t capacity = 0);
    // Whether an entry made before the last change still names what a search finds, made to
    // name it (the record it holds now) where only the record changed.
    static bool Renew(Entry& entry, const Session& session);
    // Makes an entry found to hold at the present count a fresh one of that count.
    void Refresh(Entry& entry) const;
    // A power of two; empty until the first entry is kept.
    mutable std::vector<Entry> m_entries;
    // The entries made (or renewed) since the change count last moved, and the count they were
    // made at.
    mutable std::size_t m_fresh = 0;
    mutable std::uint64_t m_freshStamp = 0;
};

}  // namespace brennik
