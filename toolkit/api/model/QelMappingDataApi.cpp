#include "api/model/QelMappingDataApi.h"

#include "api/ApiCallRows.h"
#include "core/frame/ApiArguments.h"
#include "core/frame/ArgumentChecks.h"
#include "core/objects/Interaction.h"
#include "model/transaction/MappingData.h"

namespace QEL {
namespace {

// A new tag of 0 records an old entity that went.
ResultType CheckArgNewTag(int tag)
{
    return tag != 0 ? CheckArgKernelEntityTag(tag) : ResultTypeOk;
}

// A tag handed back through a pointer that may be null: journalled before the call as the
// pointer's value (its address, or null) and never after it. What the call hands back is not
// journalled: a replay makes the same call on the same mapping data and gets it again.
struct EntityTagPlaceArg : ApiArgument {
    int* place;

    void Journal(JournalArguments& journal) const { journal.WriteJournalArgPointer(place, name); }
    int* Get(Interaction*) const { return place; }
};

}  // namespace

// The class walks to an entry from the first one, so a negative index would name the first
// entry; through the exported calls it names none and is refused.

QEL_API_REPLAYABLE_CALL(MappingDataAddEntry, ApiCallDuringUpdate);
void MappingDataAddEntry(int interaction, int mappingDataTag, int oldTag, int newTag,
                         ResultType* result)
{
    Call(s_MappingDataAddEntry, interaction, result,
         MappingDataArg(mappingDataTag, "mappingDataTag"), EntityArg(oldTag, "oldTag", nullptr),
         EntityArg(newTag, "newTag", CheckArgNewTag))
        .Run([](Interaction*, ResultType&, MappingData* data, int from, int to) {
            data->AddEntry(from, to);
        });
}

QEL_API_REPLAYABLE_CALL(MappingDataGetEntryCount, ApiCallQuery);
int MappingDataGetEntryCount(int interaction, int mappingDataTag, ResultType* result)
{
    return Call<int>(s_MappingDataGetEntryCount, interaction, result,
                     MappingDataArg(mappingDataTag, "mappingDataTag"))
        .Run([](Interaction*, ResultType&, MappingData* data) { return data->GetEntryCount(); });
}

QEL_API_REPLAYABLE_CALL(MappingDataGetEntry, ApiCallQuery);
void MappingDataGetEntry(int interaction, int mappingDataTag, int index, int* pOldTag, int* pNewTag,
                         ResultType* result)
{
    Call(s_MappingDataGetEntry, interaction, result,
         MappingDataArg(mappingDataTag, "mappingDataTag"), IndexArg(index, "index"),
         EntityTagPlaceArg{{"pOldTag"}, pOldTag}, EntityTagPlaceArg{{"pNewTag"}, pNewTag})
        .Run([](Interaction*, ResultType&, MappingData* data, int at, int* oldTag, int* newTag) {
            data->GetEntry(at, oldTag, newTag);
        });
}

QEL_API_REPLAYABLE_CALL(MappingDataRemoveEntry, ApiCallDuringUpdate);
void MappingDataRemoveEntry(int interaction, int mappingDataTag, int index, ResultType* result)
{
    Call(s_MappingDataRemoveEntry, interaction, result,
         MappingDataArg(mappingDataTag, "mappingDataTag"), IndexArg(index, "index"))
        .Run([](Interaction*, ResultType&, MappingData* data, int at) { data->RemoveEntry(at); });
}

}  // namespace QEL
