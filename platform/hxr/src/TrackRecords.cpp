// Freeing the track records the add-on hands out.
#include "BodyWiring.h"
#include "hxr.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace hxr::wired {

namespace {

// The blocks of records handed out with their lists inside them and not freed yet: few at a
// time, one per call whose records the caller still holds.
struct PackedBlocks {
    std::mutex lock;
    std::vector<const void*> blocks;
};

PackedBlocks& Packed()
{
    static PackedBlocks s_packed;
    return s_packed;
}

}  // namespace

void NotePackedTracking(const void* records)
{
    PackedBlocks& packed = Packed();
    const std::lock_guard<std::mutex> hold(packed.lock);
    packed.blocks.push_back(records);
}

bool TakePackedTracking(const void* records)
{
    PackedBlocks& packed = Packed();
    const std::lock_guard<std::mutex> hold(packed.lock);
    const auto found = std::find(packed.blocks.begin(), packed.blocks.end(), records);
    if (found == packed.blocks.end())
        return false;
    packed.blocks.erase(found);
    return true;
}

}  // namespace hxr::wired

// Every array comes from malloc, like every array the layer hands out: the records' lists
// either each on its own or, for records the layer made, inside the records' block. Freeing
// empties the record, so that a caller that frees it once more frees nothing.
int HXR_ENTITY_track_r_f(HXR_ENTITY_track_r_s* tracking)
{
    if (tracking == nullptr)
        return HXR_ERROR_none;
    if (tracking->track_records != nullptr &&
        !hxr::wired::TakePackedTracking(tracking->track_records)) {
        for (int i = 0; i < tracking->n_track_records; ++i) {
            std::free(tracking->track_records[i].originals);
            std::free(tracking->track_records[i].products);
        }
    }
    std::free(tracking->track_records);
    tracking->track_records = nullptr;
    tracking->n_track_records = 0;
    return HXR_ERROR_none;
}
