/*
 * Changes are recorded into an open state until CreateMark seals it as the newest mark, with a
 * fresh kernel mark for every partition touched so far; m_currentMark is the position of the mark
 * the model stands at. RollToMark undoes or redoes whole states between it and the target, then
 * returns touched partitions to the target's kernel marks. DeleteMark folds a removed mark's
 * actions into the next mark or the open state. m_firstTouchMarks holds each partition's first
 * kernel mark, the fallback for partitions a mark did not snapshot.
 */
#include "core/rollback/RollbackManager.h"

#include "core/kernel/KernelFacade.h"
#include "core/objects/EntityCasts.h"
#include "core/objects/Instance.h"
#include "core/objects/Interaction.h"
#include "core/objects/ReferenceQueries.h"
#include "core/objects/TagManager.h"

namespace QEL {

namespace {

// The kernel body whose partition a new object's creation touches: an instance's body, or the
// owning body of a reference's entity (the entity itself when it has none).
int BodyOfNewObject(RollableEntity* object)
{
    TaggedEntity* tagged = AsTaggedEntity(object);
    if (!tagged)
        return 0;
    if (Instance* instance = DowncastEntity<Instance>(tagged, ObjectTypeInstance))
        return instance->GetBodyTag();
    if (Reference* reference = DowncastEntity<Reference>(tagged, ObjectTypeReference)) {
        const int entity = GetReferenceEntityTag(reference);
        if (entity == 0)
            return 0;
        const int body = GetOwningBody(entity);
        return body != 0 ? body : entity;
    }
    return 0;
}

}  // namespace

RollbackManager::RollbackManager(int interactionTag) : m_interactionTag(interactionTag) {}

RollbackManager::~RollbackManager()
{
    // Disabled first, so recording calls arriving during teardown are ignored; each state deletes
    // its own partition marks, and the first-touch marks go here.
    m_enabled = false;
    delete m_openState;
    m_openState = nullptr;
    DeleteMarksFrom(0);
    for (const auto& entry : m_firstTouchMarks)
        if (entry.second != 0)
            DeletePartitionMark(entry.second);
}

RollbackState* RollbackManager::GetOpenState()
{
    if (!m_openState)
        m_openState = new RollbackState();
    return m_openState;
}

void RollbackManager::ObjectCreated(RollableEntity* object)
{
    if (!m_enabled)
        return;
    GetOpenState()->RecordAction(ActionTypeCreated, object);
    const int body = BodyOfNewObject(object);
    if (body != 0)
        MarkPartition(GetEntityPartition(body));
}

void RollbackManager::ObjectModified(RollableEntity* object)
{
    if (m_enabled)
        GetOpenState()->RecordAction(ActionTypeModified, object);
}

void RollbackManager::ObjectDeleted(RollableEntity* object)
{
    if (m_enabled)
        GetOpenState()->RecordAction(ActionTypeDeleted, object);
}

void RollbackManager::ReserveActions(size_t count)
{
    if (m_enabled)
        GetOpenState()->Reserve(count);
}

void RollbackManager::MarkPartition(int partition)
{
    // Only the first touch of a partition is marked; a kernel mark of 0 is not stored, so the next
    // touch tries again.
    if (!m_enabled || partition == 0 || m_firstTouchMarks.count(partition) != 0)
        return;
    const int mark = MakePartitionMark(partition);
    if (mark != 0)
        m_firstTouchMarks[partition] = mark;
}

int RollbackManager::CreateMark()
{
    return CreateMark(TagManager::FindInteractionFromTag(m_interactionTag));
}

int RollbackManager::CreateMark(Interaction* interaction)
{
    if (interaction && interaction->GetTag() != m_interactionTag)
        interaction = TagManager::FindInteractionFromTag(m_interactionTag);
    RollbackState* state = GetOpenState();
    if (!state)
        return 0;
    // After a roll back, the marks past the current one are redo steps and a new mark discards
    // them. Example: marks 0 to 4 with current 2 deletes marks 3 and 4.
    if (!m_marks.Empty() && m_currentMark != GetMarkCount() - 1)
        DeleteMarksFrom(m_currentMark + 1);
    // Without an interaction the tag is 0, and no mark is ever found by tag 0.
    state->SetMarkTag(interaction ? interaction->CreateTag(state) : 0);
    m_marks.Append(state, state->GetMarkTag());
    state->StopRecording();
    // A new kernel mark for every partition touched so far lets a roll to this mark return them;
    // the next change opens a fresh state.
    state->SetPartitionMarks(m_firstTouchMarks);
    m_openState = nullptr;
    m_currentMark = GetMarkCount() - 1;
    return state->GetMarkTag();
}

// Marks are kept in the order they were made, and their tags come from the kernel's one
// increasing counter, so the marks are sorted by tag and a mark is found by halving.
int RollbackManager::FindMarkIndex(int markTag) const { return m_marks.Find(markTag); }

void RollbackManager::DeleteMarksFrom(int index)
{
    while (GetMarkCount() > index && index >= 0)
        delete m_marks.PopBack();
}

void RollbackManager::RollToMark(int markTag)
{
    // Recording is off during the roll, so changes the replay reports are not recorded as new; an
    // unknown tag returns with nothing changed.
    m_enabled = false;
    const int target = FindMarkIndex(markTag);
    if (target < 0) {
        m_enabled = true;
        return;
    }
    // Changes made since the current mark are undone and thrown away first.
    if (m_openState) {
        m_openState->Rollback();
        RollbackState* open = m_openState;
        m_openState = nullptr;
        delete open;
    }
    // A mark's state holds the changes made up to it, so the target's own stay applied. Example:
    // current 1, target 3 redoes marks 2 and 3; current 3, target 1 undoes 3 then 2.
    if (m_currentMark < target) {
        for (int i = m_currentMark + 1; i <= target; ++i)
            m_marks.At(i)->Rollforward();
    } else {
        for (int i = m_currentMark; i > target; --i)
            m_marks.At(i)->Rollback();
    }
    m_currentMark = target;
    m_marks.At(target)->GotoPartitionMarks(m_firstTouchMarks);
    m_enabled = true;
}

void RollbackManager::DeleteMark(int markTag)
{
    const int index = FindMarkIndex(markTag);
    if (index < 0)
        return;
    RollbackState* mark = m_marks.At(index);
    if (index != m_currentMark) {
        // The next mark absorbs the removed one's changes, so a roll across the gap still undoes
        // or redoes both; a removed last mark past the current one is dropped with its changes.
        if (index + 1 < GetMarkCount())
            m_marks.At(index + 1)->MergePreviousState(mark);
        delete m_marks.Remove(index);
        if (index < m_currentMark)
            --m_currentMark;
        return;
    }
    // The current mark: its changes stay undoable through the open state.
    GetOpenState()->MergePreviousState(mark);
    DeleteMarksFrom(index);
    m_currentMark = GetMarkCount() - 1;
}

RollbackState* RollbackManager::GetMark(int index) const { return m_marks.At(index); }

RollbackState* RollbackManager::GetMarkByTag(int markTag) const
{
    const int index = FindMarkIndex(markTag);
    return index < 0 ? nullptr : m_marks.At(index);
}

int RollbackManager::GetCurrentMark(bool& atMark) const
{
    atMark = false;
    if (m_marks.Empty() || m_currentMark < 0)
        return 0;
    atMark = IsAtCurrentMark();
    return m_marks.At(m_currentMark)->GetMarkTag();
}

bool RollbackManager::IsAtCurrentMark() const
{
    if ((m_openState && !m_openState->GetActions().empty()) || m_currentMark < 0)
        return false;
    const std::map<int, int>& markMarks = m_marks.At(m_currentMark)->GetPartitionMarks();
    for (const auto& entry : m_firstTouchMarks) {
        int pmark = 0;
        bool atPmark = false;
        // Each touched partition must stand at a kernel mark, and it must be the current mark's
        // own or, for a partition touched after it, the first-touch mark.
        if (!AskPartitionMark(entry.first, &pmark, &atPmark) || !atPmark)
            return false;
        auto own = markMarks.find(entry.first);
        const int expected =
            (own != markMarks.end() && own->second != 0) ? own->second : entry.second;
        if (pmark != expected)
            return false;
    }
    return true;
}

void RollbackManager::GetChangesAfterMark(int markTag,
                                          std::map<RollableEntity*, RollbackAction*>& changes)
{
    std::vector<RollbackState*> states;
    // An unknown tag starts the loop at 0, which ends it at once, so only the open state is read;
    // one is created if there is none.
    for (int i = FindMarkIndex(markTag) + 1; i > 0 && i < GetMarkCount(); ++i)
        states.push_back(m_marks.At(i));
    states.push_back(GetOpenState());
    for (RollbackState* state : states) {
        for (auto& entry : state->GetActions()) {
            RollbackAction* next = &entry.second;
            auto found = changes.find(entry.first);
            if (found == changes.end()) {
                changes[entry.first] = next;
                continue;
            }
            // Folded oldest first: created then deleted drops the entry, modified then deleted
            // becomes deleted, a later modify keeps a created or modified entry, and every other
            // pair drops it. The pointers lead into the states' own maps.
            const ActionType before = found->second->GetActionType();
            const ActionType now = next->GetActionType();
            if (now == ActionTypeModified && before != ActionTypeDeleted)
                continue;  // created or modified stays as it was
            if (now == ActionTypeDeleted && before == ActionTypeModified)
                found->second = next;
            else
                changes.erase(found);
        }
    }
}

bool RollbackManager::IsMarkState(const void* pointer) const { return m_marks.Contains(pointer); }

}  // namespace QEL
