#pragma once
// Undo and redo over an interaction's rollable objects in steps named by marks, moved
// together with the kernel partitions the interaction has touched.

#include "core/rollback/MarkList.h"
#include "core/rollback/RollbackState.h"

#include <map>

namespace QEL {

class Interaction;

class QEL_API RollbackManager : public Entity {
public:
    explicit RollbackManager(int interactionTag);
    // Disables itself, deletes the open state, every mark and every first-touch mark.
    ~RollbackManager() override;

    void EnableRollback() { m_enabled = true; }
    void DisableRollback() { m_enabled = false; }
    bool IsRollbackEnabled() const { return m_enabled; }

    void ObjectCreated(RollableEntity* object);
    void ObjectModified(RollableEntity* object);
    void ObjectDeleted(RollableEntity* object);
    // Room in the open state for count more objects' actions.
    void ReserveActions(size_t count);
    // Makes a first-touch partition mark the first time a partition is handed over.
    void MarkPartition(int partition);

    // The new mark's tag; 0 when no state can be made.
    int CreateMark();
    // The same for a call on `owner`, which the caller found registered under the manager's
    // interaction tag as the call began: a call's mark needs no second look-up.
    int CreateMark(Interaction* owner);
    void RollToMark(int markTag);
    void DeleteMark(int markTag);
    int GetMarkCount() const { return m_marks.Count(); }
    RollbackState* GetMark(int index) const;
    RollbackState* GetMarkByTag(int markTag) const;
    int GetCurrentMark(bool& atMark) const;
    // No change recorded since the current mark and every touched partition at its mark.
    bool IsAtCurrentMark() const;
    void GetChangesAfterMark(int markTag, std::map<RollableEntity*, RollbackAction*>& changes);
    bool IsMarkState(const void* pointer) const;
    const std::map<int, int>& GetFirstTouchMarks() const { return m_firstTouchMarks; }

    static void Destroy(RollbackManager* manager) { delete manager; }

private:
    RollbackState* GetOpenState();
    int FindMarkIndex(int markTag) const;
    void DeleteMarksFrom(int index);

    MarkList m_marks;
    RollbackState* m_openState = nullptr;
    bool m_enabled = true;
    int m_currentMark = -1;
    int m_interactionTag;
    std::map<int, int> m_firstTouchMarks;
};

}  // namespace QEL
