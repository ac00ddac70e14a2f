// Freeing the track records the add-on hands out.
#include "hxr.h"

#include <cstdlib>

// The layer hands a call's records out in one malloc'd block with every record's lists inside it,
// so the block is freed whole. Freeing empties the record, so that a caller that frees it once
// more frees nothing.
int HXR_ENTITY_track_r_f(HXR_ENTITY_track_r_s* tracking)
{
    if (tracking == nullptr)
        return HXR_ERROR_none;
    std::free(tracking->track_records);
    tracking->track_records = nullptr;
    tracking->n_track_records = 0;
    return HXR_ERROR_none;
}
