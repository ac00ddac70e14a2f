// Where each tag was last found in a partition's state, in a table indexed by the tag's low
// bits: tags are small increasing integers, so a slot finds a face, its body and its class in
// one step where the state's maps take several ordered and hashed searches. An entry holds only
// while no partition state has changed since it was made; every change counts itself (see
// NoteStateChange), which makes every older entry stale at once. Tags are never reused, so a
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
struct SubEntity;
enum class Kind;

// Counts a change to a partition's state (its maps, its whole state or the partitions
// themselves). Called before the change and by every writing access, so that nothing found
// before a change is answered after it.
void NoteStateChange();

class TagIndex {
public:
    // Fills `where` as the last search of the tag found it; false when that search is stale,
    // was never made or was pushed out of its slot by another tag's.
    bool Find(int tag, Located* where) const;
    // Keeps what a search of the state found for the tag, with its class and record: only what
    // lives in a partition's state (bodies and their entities, free geometry, transforms, groups
    // and attributes), whose place nothing but a counted change can move.
    void Keep(const Located& where);
    // The slots the table holds (for tests of its growth).
    std::size_t Capacity() const { return m_entries.size(); }

private:
    struct Entry {
        const BodyRecord* body = nullptr;
        Partition* partition = nullptr;
        const void* record = nullptr;  // the Located's sub or geom, as its kind says
        std::uint64_t stamp = 0;       // the change count it was made at; 0 for none
        int tag = 0;
        std::int16_t cls = 0;
        std::uint8_t kind = 0;
    };
    Entry& Slot(int tag)
    {
        return m_entries[static_cast<std::size_t>(tag) & (m_entries.size() - 1)];
    }
    const Entry& Slot(int tag) const
    {
        return m_entries[static_cast<std::size_t>(tag) & (m_entries.size() - 1)];
    }
    void Grow();
    // A power of two; empty until the first entry is kept.
    std::vector<Entry> m_entries;
    // The entries made since the change count last moved, and the count they were made at.
    std::size_t m_fresh = 0;
    std::uint64_t m_freshStamp = 0;
};

}  // namespace brennik
