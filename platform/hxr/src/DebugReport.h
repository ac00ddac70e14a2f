// The add-on's debug report: while a report runs, every add-on call writes one record of
// its name and arguments into the report file, and a call that fails one more of its code
// and reason, so that a refusal read from the report explains itself.
#pragma once

#include "engine/RefusalReason.h"

#include <string>

namespace hxr {

// True while a report runs.
bool DebugReportRunning();
// Appends one call record (name and a line of argument text) to the running report;
// nothing when no report runs.
void DebugReportCall(const char* name, const std::string& arguments);
// Appends the failure of the call last recorded: its add-on error code, its reason by name and as
// text, the tag of the face that stopped it when one did (0: none), and whether it is an earlier
// step's refusal handed back; nothing when no report runs.
void DebugReportFailure(int code, const engine::Why& why, int face = 0, bool replayed = false);
// Appends why the running call left a way of doing its work for another (a local path given up
// for the whole-body one); nothing when no report runs.
void DebugReportNote(const engine::Why& why);

}  // namespace hxr
