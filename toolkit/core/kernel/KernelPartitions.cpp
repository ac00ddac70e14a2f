// Partitions, partition marks and body transforms of the kernel facade.
#include "core/kernel/KernelFacade.h"
#include "core/kernel/KernelResources.h"

#include <brennik.h>

namespace QEL {

void FreeKernelMemory(void* data) { BQ_MEMORY_free(data); }

// Remembers the partition current now. It switches only to a nonzero partition that is not already
// current, and records 0 as current when that switch fails. Given 0, it switches nothing and only
// saves the current partition for the destructor.
CurrentPartitionScope::CurrentPartitionScope(int partition)
{
    BQ_SESSION_ask_curr_partition(&m_previous);
    if (partition != 0 && partition != m_previous)
        m_current = BQ_PARTITION_set_current(partition) == BQ_ERROR_no_errors ? partition : 0;
    else
        m_current = partition;
}

// Puts the saved partition back whenever it differs from the current one. This undoes a switch
// made by a kernel call inside the scope as well as the constructor's own.
CurrentPartitionScope::~CurrentPartitionScope()
{
    int current = 0;
    BQ_SESSION_ask_curr_partition(&current);
    if (m_previous != 0 && current != m_previous)
        BQ_PARTITION_set_current(m_previous);
}

// Returns 0 when the kernel cannot say, in which case the guard switches nothing.
int PartitionGuard::PartitionOf(int entity)
{
    int partition = 0;
    BQ_ENTITY_ask_partition(entity, &partition);
    return partition;
}

bool ChangeBodyPartition(int body, int partition)
{
    return BQ_BODY_change_partition(body, partition) == BQ_ERROR_no_errors;
}

int GetCurrentPartition()
{
    int partition = 0;
    return BQ_SESSION_ask_curr_partition(&partition) == BQ_ERROR_no_errors ? partition : 0;
}

// Returns the kernel's error code, not a partition.
int SetCurrentPartition(int partition) { return BQ_PARTITION_set_current(partition); }

int CreateEmptyPartition()
{
    int partition = 0;
    return BQ_PARTITION_create_empty(&partition) == BQ_ERROR_no_errors ? partition : 0;
}

bool DeletePartition(int partition)
{
    const BQ_PARTITION_delete_o_t options = {1, true};
    return BQ_PARTITION_delete(partition, &options) == BQ_ERROR_no_errors;
}

int GetEntityPartition(int tag)
{
    int partition = 0;
    return BQ_ENTITY_ask_partition(tag, &partition) == BQ_ERROR_no_errors ? partition : 0;
}

// Asks the kernel only for the lists the caller has vectors for, and for a class array only when
// both the entity vector and its class vector are given. Results are appended to the vectors
// rather than replacing what they hold; the new mark, or 0, is returned.
int MakePartitionMarkWithChanges(int partition, std::vector<int>* created,
                                 std::vector<int>* modified, std::vector<int>* deleted,
                                 std::vector<int>* createdClasses,
                                 std::vector<int>* modifiedClasses)
{
    const BQ_PARTITION_make_pmark_o_t options = {1, created != nullptr, modified != nullptr,
                                                 deleted != nullptr};
    KernelArray<int> newEntities;
    KernelArray<int> modEntities;
    KernelArray<int> delEntities;
    // The classes come with the lists: the kernel knows them as it finds the changes, and a
    // caller sorting thousands of changed entities by class asks nothing more of it.
    KernelArray<int> newClasses;
    KernelArray<int> modClasses;
    int mark = 0;
    if (BQ_PARTITION_make_pmark_3(
            partition, &options, &mark, newEntities.Count(), newEntities.Slot(),
            created && createdClasses ? newClasses.Slot() : nullptr, modEntities.Count(),
            modEntities.Slot(), modified && modifiedClasses ? modClasses.Slot() : nullptr,
            delEntities.Count(), delEntities.Slot()) != BQ_ERROR_no_errors)
        return 0;
    const struct {
        const KernelArray<int>& list;
        std::vector<int>* out;
    } lists[] = {{newEntities, created}, {modEntities, modified}, {delEntities, deleted}};
    for (const auto& entry : lists)
        if (entry.out) {
            entry.out->reserve(entry.out->size() + entry.list.Size());
            entry.list.AppendTo(*entry.out);
        }
    // Each class list grows with its entity list; an entity the kernel handed no class for is
    // asked its class.
    const struct {
        const KernelArray<int>& list;
        const KernelArray<int>& classes;
        std::vector<int>* out;
    } classLists[] = {{newEntities, newClasses, created ? createdClasses : nullptr},
                      {modEntities, modClasses, modified ? modifiedClasses : nullptr}};
    for (const auto& entry : classLists) {
        if (!entry.out)
            continue;
        // Data is null when the kernel filled no class array, and each class is then asked entity
        // by entity. For example, three new entities with no classes cost three ClassOfNamedEntity
        // calls.
        const int* given = entry.classes.Data();
        entry.out->reserve(entry.out->size() + entry.list.Size());
        for (int i = 0; i < entry.list.Size(); ++i)
            entry.out->push_back(given ? given[i] : ClassOfNamedEntity(entry.list[i]));
    }
    return mark;
}

int GetPrecedingPartitionMark(int mark)
{
    int preceding = 0;
    return BQ_PMARK_ask_preceding(mark, &preceding) == BQ_ERROR_no_errors ? preceding : 0;
}

// Returns the kernel's error code from the goto.
int GoToPartitionMark(int mark)
{
    // The kernel makes the mark's partition current on the way; the application's current
    // partition is put back, so that rolling back never changes where it makes new bodies.
    const CurrentPartitionScope keepCurrent(0);
    const BQ_PMARK_goto_o_t options = {3, true, false, false, false};
    return BQ_PMARK_goto_2(mark, &options, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The list of marks the kernel could not delete is never read; its owner only frees it.
void DeletePartitionMark(int mark)
{
    KernelArray<int> failed;
    BQ_PMARK_delete(1, &mark, failed.Count(), failed.Slot());
}

// Tracking and local results are asked for and freed at once, so the caller learns nothing of what
// the transform changed or whether it failed.
void TransformBody(int body, int transform, double tolerance, const BQ_BODY_transform_o_t* options)
{
    BQ_TOPOL_track_r_t tracking = {0, nullptr};
    BQ_TOPOL_local_r_t local = {0, nullptr, nullptr};
    BQ_BODY_transform_2(body, transform, tolerance, options, &tracking, &local);
    BQ_TOPOL_track_r_f(&tracking);
    BQ_TOPOL_local_r_f(&local);
}

// Always returns 0.
unsigned int Memory::GetCurrentMemory() { return 0; }

}  // namespace QEL
