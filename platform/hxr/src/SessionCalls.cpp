// The add-on session's version and report channel.
#include "BodyWiring.h"
#include "DragRecords.h"
#include "engine/ShellReuse.h"
#include "hxr.h"

int HXR_SESSION_ask_version(int* major, int* minor, int* build)
{
    // All three outputs are checked before any is written, so a refused call leaves each of them
    // as the caller set it.
    if (major == nullptr || minor == nullptr || build == nullptr)
        return hxr::wired::RefuseCall(__func__, HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallNoOutput);
    *major = hxr_layer_version::kMajor;
    *minor = hxr_layer_version::kMinor;
    *build = hxr_layer_version::kBuild;
    return HXR_ERROR_none;
}

int HXR_SESSION_end_steps()
{
    // Both steps run in turn and the call returns no error of its own.
    hxr::engine::ForgetKeptShells();
    hxr::wired::EndDrags();
    return HXR_ERROR_none;
}

int HXR_REPORT_identify(int* channel)
{
    // A null output is refused before anything is written; otherwise the channel given back is
    // always -1.
    if (channel == nullptr)
        return hxr::wired::RefuseCall(__func__, HXR_ERROR_bad_argument,
                                      hxr::engine::Reason::ReasonCallNoOutput);
    *channel = -1;  // reports go to files, not to a channel
    return HXR_ERROR_none;
}
