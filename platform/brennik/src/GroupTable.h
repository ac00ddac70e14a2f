// A partition's groups, with the groups owning each entity and the groups of each part kept
// beside them as they change, so that a question about one entity or part never walks every
// group, and making a group never copies or rebuilds what the other groups hold. Every write
// goes through the table's own members, which keep the three in step. All three are shared with
// the marks' copies piece by piece, as the rest of the partition's state.
#pragma once

#include "SharedTagMap.h"

#include <vector>

namespace brennik {

struct GroupRecord {
    int part = 0;
    int groupClass = 0;
    std::vector<int> members;
};

class GroupTable {
public:
    using Records = SharedTagMap<GroupRecord>;

    // Reading, in tag order.
    const Records& View() const { return m_records.View(); }
    const GroupRecord& at(int tag) const { return m_records.at(tag); }
    Records::const_iterator find(int tag) const { return m_records.find(tag); }
    Records::const_iterator lower_bound(int tag) const { return m_records.lower_bound(tag); }
    Records::const_iterator begin() const { return m_records.begin(); }
    Records::const_iterator end() const { return m_records.end(); }
    std::size_t count(int tag) const { return m_records.count(tag); }
    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }

    // The groups the entity is a member of, and the groups of the part, in tag order.
    std::vector<int> Owning(int entity) const;
    // The same as held, null when the entity is in no group: valid until the table's next write.
    const std::vector<int>* OwningHeld(int entity) const;
    std::vector<int> OfPart(int part) const;

    // Adds the group, or replaces the one of that tag.
    void Put(int tag, GroupRecord record);
    void SetMembers(int tag, std::vector<int> members);
    void Erase(int tag);
    // Every group from the tag on.
    void EraseFrom(int firstTag);
    // Adds `added` at the end of every group holding `member` (a piece split from it).
    void AddBeside(int member, int added);
    // Takes the entity out of every group holding it.
    void RemoveMember(int entity);

private:
    void Index(int tag, const GroupRecord& record);
    void Unindex(int tag, const GroupRecord& record);

    Records m_records;
    SharedTagMap<std::vector<int>> m_owning;  // entity -> groups
    SharedTagMap<std::vector<int>> m_ofPart;  // part -> groups
};

}  // namespace brennik
