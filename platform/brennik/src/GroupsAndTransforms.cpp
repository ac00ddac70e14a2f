// Groups (ordered members of one part) and transforms.
#include "EntityOps.h"

#include <gp_GTrsf.hxx>
#include <gp_Mat.hxx>

#include <algorithm>
#include <cmath>

using namespace brennik;

namespace {

// A member must be live and belong to the group's part.
int CheckMembers(const Located& group, int part, int n, const int* entities)
{
    // A zero count with a null array passes, since the loop never reads the array.
    if (n < 0)
        return BQ_ERROR_bad_count;
    if (n > 0 && !entities)
        return BQ_ERROR_null_arg;
    // The first entity that fails decides the code; the ones after it are not looked at.
    for (int i = 0; i < n; ++i) {
        Located where;
        if (int code = Resolve(entities[i], &where))
            return code;
        if (where.partition != group.partition || PartOf(where) != part)
            return BQ_ERROR_not_in_part;
        // Attributes and groups cannot be members, even when they are in the group's part.
        if (where.kind == Kind::Attrib || where.kind == Kind::Group)
            return BQ_ERROR_wrong_class;
    }
    return 0;
}

int ResolveGroup(int group, Located* where) { return ResolveClass(group, BQ_CLASS_group, where); }

// Reads the record before the change and checks every entity before anything is written, so a
// refused call leaves the group as it was. New members go on the end in the order given. With
// members {5} and entities {7,5,7}, adding refuses at 5, while merging gives {5,7}. A repeat
// within `entities` is also caught, because `members` grows during the loop.
int AddMembers(const char* function, int group, int n, const int* entities, bool refuseMembers)
{
    return KernelRun(function, [&]() -> int {
        Located where;
        if (int code = ResolveGroup(group, &where))
            return code;
        const GroupRecord& record = where.partition->state.groups.at(group);
        if (int code = CheckMembers(where, record.part, n, entities))
            return code;
        std::vector<int> members = record.members;
        for (int i = 0; i < n; ++i) {
            bool present = std::find(members.begin(), members.end(), entities[i]) != members.end();
            if (present && refuseMembers)
                return BQ_ERROR_already_member;
            if (!present)
                members.push_back(entities[i]);
        }
        where.partition->Change().groups.SetMembers(group, std::move(members));
        return 0;
    });
}

BQ_TRANSF_sf_t FormOf(const gp_Trsf& t)
{
    // Value-initialised, so the bottom row is 0,0,0 before its last entry is set to 1.
    BQ_TRANSF_sf_t sf{};
    // OCCT indexes from 1; the three rows of four give the rotation-and-scale block and the
    // translation column.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            sf.matrix[r][c] = t.Value(r + 1, c + 1);
    sf.matrix[3][3] = 1.0;
    return sf;
}

int NewTransf(const gp_Trsf& trsf, int* transf)
{
    // The record goes into the current partition, whichever partition the tags it was made from
    // belong to.
    int tag = CurrentSession()->NewTag();
    CurrentPartition()->Change().transfs[tag] = TransfRecord{trsf};
    *transf = tag;
    return 0;
}

}  // namespace

namespace {

// Sorted lists of group tags: a group goes in once, wherever it is listed.
void AddSorted(std::vector<int>& list, int tag)
{
    // Keeps the list sorted and free of repeats. With {3,8}, tag 5 gives {3,5,8}, and tag 8
    // changes nothing.
    auto at = std::lower_bound(list.begin(), list.end(), tag);
    if (at == list.end() || *at != tag)
        list.insert(at, tag);
}

void RemoveSorted(SharedTagMap<std::vector<int>>& index, int key, int tag)
{
    // Looks through the read-only view, so a key or tag that is not listed leaves the map
    // untouched; only an actual removal writes.
    auto found = index.View().find(key);
    if (found == index.View().end())
        return;
    const std::vector<int>& list = found->second;
    auto at = std::lower_bound(list.begin(), list.end(), tag);
    if (at == list.end() || *at != tag)
        return;
    // Removing the last tag drops the key itself, so Listed gives an empty list and OwningHeld
    // gives null rather than an empty vector.
    if (list.size() == 1) {
        index.erase(key);
        return;
    }
    std::vector<int>& own = index.at(key);
    // Erases by offset, not by the iterator, because `at` points into the list as read and not
    // necessarily into `own`.
    own.erase(own.begin() + (at - list.begin()));
}

std::vector<int> Listed(const SharedTagMap<std::vector<int>>& index, int key)
{
    auto found = index.find(key);
    // Returns a copy; a key with no list gives an empty vector.
    return found == index.end() ? std::vector<int>() : found->second;
}

}  // namespace

std::vector<int> GroupTable::Owning(int entity) const { return Listed(m_owning, entity); }

const std::vector<int>* GroupTable::OwningHeld(int entity) const
{
    auto found = m_owning.find(entity);
    return found == m_owning.end() ? nullptr : &found->second;
}

std::vector<int> GroupTable::OfPart(int part) const { return Listed(m_ofPart, part); }

// Repeated members are harmless, because AddSorted lists a group once.
void GroupTable::Index(int tag, const GroupRecord& record)
{
    AddSorted(m_ofPart[record.part], tag);
    for (int member : record.members)
        AddSorted(m_owning[member], tag);
}

void GroupTable::Unindex(int tag, const GroupRecord& record)
{
    RemoveSorted(m_ofPart, record.part, tag);
    for (int member : record.members)
        RemoveSorted(m_owning, member, tag);
}

void GroupTable::Put(int tag, GroupRecord record)
{
    // Unindexing the old record first keeps members that the new record drops from still listing
    // the group. If group 40 had {1,2} and is put with {2,3}, then 1 loses 40, 2 keeps it, and 3
    // gains it.
    auto was = m_records.find(tag);
    if (was != m_records.end())
        Unindex(tag, was->second);
    Index(tag, record);
    m_records[tag] = std::move(record);
}

void GroupTable::SetMembers(int tag, std::vector<int> members)
{
    // Copies the record; the tag must already be in the table, because `at` requires it.
    GroupRecord record = m_records.at(tag);
    record.members = std::move(members);
    Put(tag, std::move(record));
}

void GroupTable::Erase(int tag)
{
    auto was = m_records.find(tag);
    if (was == m_records.end())
        return;
    Unindex(tag, was->second);
    m_records.erase(tag);
}

void GroupTable::EraseFrom(int firstTag)
{
    // Collects the tags first, because Erase changes m_records and would break the walk.
    std::vector<int> gone;
    for (auto it = m_records.lower_bound(firstTag); it != m_records.end(); ++it)
        gone.push_back(it->first);
    for (int tag : gone)
        Erase(tag);
}

void GroupTable::AddBeside(int member, int added)
{
    // Loops over a copy of the owning list, since `m_owning[added]` is written inside the loop.
    // The group's part is unchanged, so m_ofPart stays as it is.
    for (int tag : Owning(member)) {
        GroupRecord& record = m_records.at(tag);
        record.members.push_back(added);
        AddSorted(m_owning[added], tag);
    }
}

void GroupTable::RemoveMember(int entity)
{
    // Removes every occurrence in each group, then drops the entity's whole owning list at once. A
    // group left empty stays in the table.
    for (int tag : Owning(entity)) {
        std::vector<int>& members = m_records.at(tag).members;
        members.erase(std::remove(members.begin(), members.end(), entity), members.end());
    }
    m_owning.erase(entity);
}

std::vector<int> brennik::GroupsOfPartInState(const PartitionState& st, int part)
{
    return st.groups.OfPart(part);
}

std::vector<int> brennik::OwningGroupsInState(const PartitionState& st, int entity)
{
    return st.groups.Owning(entity);
}

int BQ_GROUP_create_from_entities(int part, int group_class, int n, const int* entities, int* group)
{
    return KernelRun("BQ_GROUP_create_from_entities", [&]() -> int {
        if (!group)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(part, BQ_CLASS_part, &where))
            return code;
        if (int code = CheckMembers(where, part, n, entities))
            return code;
        GroupRecord record;
        record.part = part;
        record.groupClass = group_class;
        // Repeats in the input are dropped and the first occurrence keeps its place. A count of
        // zero makes an empty group.
        for (int i = 0; i < n; ++i)
            if (std::find(record.members.begin(), record.members.end(), entities[i]) ==
                record.members.end())
                record.members.push_back(entities[i]);
        *group = CurrentSession()->NewTag();
        where.partition->Change().groups.Put(*group, std::move(record));
        return 0;
    });
}

int BQ_GROUP_add_entities(int group, int n, const int* entities)
{
    // Adding refuses an entity that is already a member.
    return AddMembers("BQ_GROUP_add_entities", group, n, entities, true);
}

int BQ_GROUP_merge_entities(int group, int n, const int* entities)
{
    // Merging skips an entity that is already a member.
    return AddMembers("BQ_GROUP_merge_entities", group, n, entities, false);
}

int BQ_GROUP_remove_entities(int group, int n, const int* entities)
{
    return KernelRun("BQ_GROUP_remove_entities", [&]() -> int {
        if (n < 0)
            return BQ_ERROR_bad_count;
        if (n > 0 && !entities)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveGroup(group, &where))
            return code;
        std::vector<int> members = where.partition->state.groups.at(group).members;
        for (int i = 0; i < n; ++i) {
            // Each entry removes one occurrence, so a tag given twice fails the second time. The
            // copy is written back only if every entity was found.
            auto it = std::find(members.begin(), members.end(), entities[i]);
            if (it == members.end())
                return Locate(entities[i]).kind == Kind::None ? BQ_ERROR_bad_tag
                                                              : BQ_ERROR_not_in_part;
            members.erase(it);
        }
        where.partition->Change().groups.SetMembers(group, std::move(members));
        return 0;
    });
}

int BQ_GROUP_ask_entities(int group, int* n, int** entities)
{
    // The outputs are cleared before KernelRun, so they hold defined values even when the call
    // fails before its body runs.
    if (n)
        *n = 0;
    if (entities)
        *entities = nullptr;
    return KernelRun("BQ_GROUP_ask_entities", [&]() -> int {
        if (!n || !entities)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveGroup(group, &where))
            return code;
        OutArray(where.partition->state.groups.at(group).members, n, entities);
        return 0;
    });
}

int BQ_GROUP_ask_part(int group, int* part)
{
    return KernelRun("BQ_GROUP_ask_part", [&]() -> int {
        if (!part)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveGroup(group, &where))
            return code;
        *part = where.partition->state.groups.at(group).part;
        return 0;
    });
}

int BQ_PART_ask_groups(int part, int* n, int** groups)
{
    if (n)
        *n = 0;
    if (groups)
        *groups = nullptr;
    return KernelRun("BQ_PART_ask_groups", [&]() -> int {
        if (!n || !groups)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(part, BQ_CLASS_part, &where))
            return code;
        OutArray(GroupsOfPartInState(where.partition->state, part), n, groups);
        return 0;
    });
}

int BQ_ENTITY_ask_owning_groups(int entity, int* n, int** groups)
{
    if (n)
        *n = 0;
    if (groups)
        *groups = nullptr;
    return KernelRun("BQ_ENTITY_ask_owning_groups", [&]() -> int {
        if (!n || !groups)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = Resolve(entity, &where))
            return code;
        // An entity found outside any partition, or held in no group, reports none.
        OutArray(where.partition ? where.partition->state.groups.OwningHeld(entity) : nullptr, n,
                 groups);
        return 0;
    });
}

int BQ_TRANSF_create(const BQ_TRANSF_sf_t* sf, int* transf)
{
    return KernelRun("BQ_TRANSF_create", [&]() -> int {
        if (!sf || !transf)
            return BQ_ERROR_null_arg;
        const auto& m = sf->matrix;
        // All sixteen entries must be finite, but only the top three rows are used after this
        // check.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (!std::isfinite(m[r][c]))
                    return BQ_ERROR_bad_value;
        gp_Mat rot(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
        double det = rot.Determinant();
        // Written so that NaN fails too. A negative determinant means a reflection and is refused,
        // as is a near-zero one.
        if (!(det > 1e-30))
            return BQ_ERROR_bad_value;
        // For example, a rotation times 2 has determinant 8, so scale is 2 and `unit` is a pure
        // rotation. For diag(1,2,4), det is 8 and scale is 2, so unit is diag(0.5,1,2) and
        // unit·unitᵀ is diag(0.25,1,4), which fails the test below.
        double scale = std::cbrt(det);
        // The 3x3 part must be a rotation times one positive scale.
        gp_Mat unit = rot.Divided(scale);
        gp_Mat check = unit.Multiplied(unit.Transposed());
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                if (std::abs(check(r, c) - (r == c ? 1.0 : 0.0)) > 1e-9)
                    return BQ_ERROR_bad_value;
        gp_Trsf trsf;
        trsf.SetValues(m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3],
                       m[2][0], m[2][1], m[2][2], m[2][3]);
        return NewTransf(trsf, transf);
    });
}

int BQ_TRANSF_ask(int transf, BQ_TRANSF_sf_t* sf)
{
    return KernelRun("BQ_TRANSF_ask", [&]() -> int {
        if (!sf)
            return BQ_ERROR_null_arg;
        Located where;
        if (int code = ResolveClass(transf, BQ_CLASS_transf, &where))
            return code;
        *sf = FormOf(where.partition->state.transfs.at(transf).trsf);
        return 0;
    });
}

int BQ_TRANSF_transform(int first, int second, int* result)
{
    return KernelRun("BQ_TRANSF_transform", [&]() -> int {
        if (!result)
            return BQ_ERROR_null_arg;
        Located a, b;
        if (int code = ResolveClass(first, BQ_CLASS_transf, &a))
            return code;
        if (int code = ResolveClass(second, BQ_CLASS_transf, &b))
            return code;
        // Applied to a point: first, then second.
        gp_Trsf composed = b.partition->state.transfs.at(second).trsf.Multiplied(
            a.partition->state.transfs.at(first).trsf);
        return NewTransf(composed, result);
    });
}

int BQ_TRANSF_create_equal_scale(double scale, BQ_VECTOR_t centre, int* transf)
{
    return KernelRun("BQ_TRANSF_create_equal_scale", [&]() -> int {
        if (!transf)
            return BQ_ERROR_null_arg;
        // Catches zero, negative, NaN and infinite scales. Scale 2 about centre (1,0,0) takes
        // (2,0,0) to (3,0,0).
        if (!(scale > 0) || !std::isfinite(scale))
            return BQ_ERROR_bad_value;
        gp_Trsf trsf;
        trsf.SetScale(gp_Pnt(centre.coord[0], centre.coord[1], centre.coord[2]), scale);
        return NewTransf(trsf, transf);
    });
}
