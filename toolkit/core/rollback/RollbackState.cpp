#include "core/rollback/RollbackState.h"

#include "core/kernel/KernelFacade.h"

namespace QEL {

RollbackState::~RollbackState()
{
    ForgetRecent();
    for (auto& entry : m_actions)
        RollbackAction::Destroy(entry.second);
    m_actions.clear();
    for (const auto& entry : m_partitionMarks)
        if (entry.second != 0)
            DeletePartitionMark(entry.second);
    if (m_markTag != 0)
        DeleteApplicationItem(m_markTag);
}

RollbackState::ActionMap::iterator RollbackState::FindAction(RollableEntity* object)
{
    for (int i = 0; i < 2; ++i)
        if (m_recentSet[i] && m_recent[i]->first == object)
            return m_recent[i];
    auto found = m_actions.find(object);
    if (found != m_actions.end()) {
        m_recent[1] = m_recent[0];
        m_recentSet[1] = m_recentSet[0];
        m_recent[0] = found;
        m_recentSet[0] = true;
    }
    return found;
}

void RollbackState::ForgetRecent() { m_recentSet[0] = m_recentSet[1] = false; }

void RollbackState::RecordAction(ActionType type, RollableEntity* object)
{
    auto found = FindAction(object);
    if (found == m_actions.end()) {
        m_actions.emplace(object, new RollbackAction(type, object));
        return;
    }
    if (type == ActionTypeCreated) {
        // A second creation of the same address: the earlier object is gone and this is a
        // new one, so the fresh action replaces the stale one.
        RollbackAction* stale = found->second;
        found->second = new RollbackAction(type, object);
        RollbackAction::Destroy(stale);
        return;
    }
    if (found->second->GetActionType() == ActionTypeCreated && type == ActionTypeDeleted) {
        RollbackAction* cancelled = found->second;
        ForgetRecent();
        m_actions.erase(found);
        RollbackAction::Destroy(cancelled);
        return;
    }
    found->second->AddActionType(type);
}

void RollbackState::Rollback()
{
    for (auto& entry : m_actions)
        entry.second->Rollback();
}

void RollbackState::Rollforward()
{
    for (auto& entry : m_actions)
        entry.second->Rollforward();
}

void RollbackState::MergePreviousState(RollbackState* earlier)
{
    ActionMap& earlierActions = earlier->m_actions;
    earlier->ForgetRecent();
    for (auto it = earlierActions.begin(); it != earlierActions.end();) {
        auto mine = m_actions.find(it->first);
        if (mine == m_actions.end()) {
            m_actions[it->first] = it->second;
            it = earlierActions.erase(it);
            continue;
        }
        if (mine->second->GetActionType() == ActionTypeDeleted &&
            it->second->GetActionType() == ActionTypeCreated) {
            RollbackAction* cancelled = mine->second;
            ForgetRecent();
            m_actions.erase(mine);
            RollbackAction::Destroy(cancelled);
        } else {
            mine->second->MergePreviousAction(it->second);
        }
        ++it;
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
