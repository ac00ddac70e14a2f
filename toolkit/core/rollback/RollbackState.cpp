#include "core/rollback/RollbackState.h"

#include "core/kernel/KernelFacade.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

namespace QEL {

RollbackState::~RollbackState()
{
    ForgetRecent();
    m_actions.clear();
    for (const auto& entry : m_partitionMarks)
        if (entry.second != 0)
            DeletePartitionMark(entry.second);
    if (m_markTag != 0)
        DeleteApplicationItem(m_markTag);
}

size_t RollbackState::RecentSlotOf(const RollableEntity* object)
{
    // Fibonacci hashing: the top bits of the address times the golden ratio.
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(object);
    return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - s_recentBits));
}

RollbackState::ActionMap::value_type* RollbackState::FindAction(RollableEntity* object)
{
    if (m_recent.empty()) {
        // A small map is searched as fast as the slots would answer.
        if (m_actions.size() < s_searchedAlone) {
            const auto found = m_actions.find(object);
            return found == m_actions.end() ? nullptr : &*found;
        }
        m_recent.assign(size_t(1) << s_recentBits, nullptr);
    }
    ActionMap::value_type*& recent = m_recent[RecentSlotOf(object)];
    if (recent && recent->first == object)
        return recent;
    const auto found = m_actions.find(object);
    if (found == m_actions.end())
        return nullptr;
    recent = &*found;
    return recent;
}

void RollbackState::ForgetRecent(const RollableEntity* object)
{
    if (m_recent.empty())
        return;
    ActionMap::value_type*& recent = m_recent[RecentSlotOf(object)];
    if (recent && recent->first == object)
        recent = nullptr;
}

void RollbackState::ForgetRecent() { std::fill(m_recent.begin(), m_recent.end(), nullptr); }

void RollbackState::StopRecording() { std::vector<ActionMap::value_type*>().swap(m_recent); }

void RollbackState::Reserve(size_t count)
{
    // At least doubled: many small reservations in a row must not each rebuild the map.
    const size_t needed = m_actions.size() + count;
    if (needed > m_actions.bucket_count() * m_actions.max_load_factor())
        m_actions.reserve(std::max(needed, 2 * m_actions.size()));
}

void RollbackState::RecordAction(ActionType type, RollableEntity* object)
{
    if (type == ActionTypeCreated) {
        // A new object most often has no action yet: one search both tells and places it.
        const auto placed = m_actions.try_emplace(object, type, object);
        if (placed.second)
            return;
        // A second creation of the same address: the earlier object is gone and this is a
        // new one, so the fresh action replaces the stale one, made before the stale one goes.
        ForgetRecent(object);
        auto stale = m_actions.extract(placed.first);
        m_actions.emplace(std::piecewise_construct, std::forward_as_tuple(object),
                          std::forward_as_tuple(type, object));
        return;
    }
    ActionMap::value_type* found = FindAction(object);
    if (!found) {
        m_actions.emplace(std::piecewise_construct, std::forward_as_tuple(object),
                          std::forward_as_tuple(type, object));
        return;
    }
    if (found->second.GetActionType() == ActionTypeCreated && type == ActionTypeDeleted) {
        ForgetRecent(object);
        m_actions.erase(object);
        return;
    }
    found->second.AddActionType(type);
}

void RollbackState::Rollback()
{
    for (auto& entry : m_actions)
        entry.second.Rollback();
}

void RollbackState::Rollforward()
{
    for (auto& entry : m_actions)
        entry.second.Rollforward();
}

void RollbackState::MergePreviousState(RollbackState* earlier)
{
    ActionMap& earlierActions = earlier->m_actions;
    earlier->ForgetRecent();
    if (earlierActions.size() > m_actions.size()) {
        MergeIntoPreviousActions(earlierActions);
        return;
    }
    for (auto it = earlierActions.begin(); it != earlierActions.end();) {
        auto mine = m_actions.find(it->first);
        if (mine == m_actions.end()) {
            // The entry moves over whole, its action with it.
            m_actions.insert(earlierActions.extract(it++));
            continue;
        }
        if (mine->second.GetActionType() == ActionTypeDeleted &&
            it->second.GetActionType() == ActionTypeCreated) {
            ForgetRecent(mine->first);
            m_actions.erase(mine);
        } else {
            mine->second.MergePreviousAction(&it->second);
        }
        ++it;
    }
}

void RollbackState::MergeIntoPreviousActions(ActionMap& earlierActions)
{
    // The same merge walked from the smaller side: deleting marks oldest first hands each mark
    // everything the ones before it held, and walking that every time would cost the square of
    // the changes. The earlier actions become this state's, and each of this state's own takes
    // its place over them by the same rules; what is left in the earlier map goes with the
    // earlier state.
    ForgetRecent();
    m_actions.swap(earlierActions);
    for (auto it = earlierActions.begin(); it != earlierActions.end();) {
        auto previous = m_actions.find(it->first);
        if (previous == m_actions.end()) {
            m_actions.insert(earlierActions.extract(it++));
            continue;
        }
        if (it->second.GetActionType() == ActionTypeDeleted &&
            previous->second.GetActionType() == ActionTypeCreated) {
            m_actions.erase(previous);
            ++it;
            continue;
        }
        it->second.MergePreviousAction(&previous->second);
        m_actions.erase(previous);
        m_actions.insert(earlierActions.extract(it++));
    }
}

void RollbackState::SetPartitionMarks(const std::map<int, int>& partitions)
{
    m_partitionMarks = partitions;
    for (auto& entry : m_partitionMarks) {
        entry.second = MakePartitionMark(entry.first);
    }
}

void RollbackState::GotoPartitionMarks(const std::map<int, int>& firstTouch) const
{
    for (const auto& entry : firstTouch) {
        auto own = m_partitionMarks.find(entry.first);
        const int mark =
            (own != m_partitionMarks.end() && own->second != 0) ? own->second : entry.second;
        if (mark != 0)
            GoToPartitionMark(mark);
    }
}

}  // namespace QEL
