#pragma once
// The changes recorded between two marks, and the kernel partition marks that describe the
// bodies as they were when the state became a mark.

#include "core/rollback/RollbackAction.h"

#include <cstddef>
#include <map>
#include <unordered_map>
#include <vector>

namespace QEL {

class QEL_API RollbackState : public Entity {
public:
    RollbackState() = default;
    // Destroys the actions, deletes the partition marks and the mark tag's application item.
    ~RollbackState() override;

    // Keyed by address and hashed: a state records one action per object it sees change, and
    // a call that makes many objects (a find's relations) looks each up as it records it, which
    // a tree of that many nodes makes a descent of scattered reads. Rolling back or forward
    // restores each object from its own snapshots, so the order the actions are walked in does
    // not matter.
    // Each action lives in its map entry: a find records one for each of its hundreds of
    // thousands of relations, which an allocation of its own apiece would double.
    using ActionMap = std::unordered_map<RollableEntity*, RollbackAction>;
    ActionMap& GetActions() { return m_actions; }
    const std::map<int, int>& GetPartitionMarks() const { return m_partitionMarks; }
    int GetMarkTag() const { return m_markTag; }
    void SetMarkTag(int tag) { m_markTag = tag; }

    // A creation and a deletion of one object inside one state cancel out; a second
    // modification keeps the first snapshot.
    void RecordAction(ActionType type, RollableEntity* object);
    // Room for count more actions without the map growing.
    void Reserve(size_t count);
    void Rollback();
    void Rollforward();
    // Takes over the earlier state's actions; the caller deletes the earlier state.
    void MergePreviousState(RollbackState* earlier);
    // Frees what speeds up recording: a state that became a mark records no more.
    void StopRecording();
    // A fresh partition mark of every partition of the map.
    void SetPartitionMarks(const std::map<int, int>& partitions);
    // Rolls each partition of firstTouch to this state's mark for it, else to the first-touch
    // mark.
    void GotoPartitionMarks(const std::map<int, int>& firstTouch) const;

private:
    // The action of the object, null when it has none; from the recent ones when it is among
    // them.
    ActionMap::value_type* FindAction(RollableEntity* object);
    // The recent slot an object's action is kept in.
    static size_t RecentSlotOf(const RollableEntity* object);
    // Drops the object's action from the recent ones, before the action goes.
    void ForgetRecent(const RollableEntity* object);
    void ForgetRecent();
    // MergePreviousState when the earlier state holds more actions than this one.
    void MergeIntoPreviousActions(ActionMap& earlierActions);

    ActionMap m_actions;
    // Recently found actions, each in the slot its object's address picks: making many objects
    // records the same few hundred owners over and over (the interaction, its tag manager, the
    // references a find's relations are made on), and a slot answers them without a search of
    // a map that holds an action for every object made. Held as the entries themselves, which,
    // unlike iterators, stay valid while the map grows; made once the map has grown past a few
    // hundred actions and freed when the state becomes a mark. Some four times as many slots as
    // owners recorded over and over keep most of them apart.
    static constexpr size_t s_searchedAlone = 256;
    static constexpr int s_recentBits = 12;
    std::vector<ActionMap::value_type*> m_recent;
    std::map<int, int> m_partitionMarks;
    int m_markTag = 0;
};

}  // namespace QEL
