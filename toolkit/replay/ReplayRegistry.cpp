/*
 * Keeps three name-keyed tables: adapters that redo a call, counts and remakers of the extra
 * values a call journals, and handlers for records the engine answers itself. Each table is a
 * function-local static built on first use, so registrations run from other files' static
 * initialisers find it ready. Registrations skip null names or pointers yet still return true.
 * Lookups match names exactly and signal absence by false, 0 or null.
 */
#include "replay/ReplayRegistry.h"

#include <utility>

namespace QEL {

ReplayFunctionRegistry& GetReplayFunctionRegistry()
{
    static ReplayFunctionRegistry s_registry;
    return s_registry;
}

bool RegisterReplayFunction(const char* name, ReplayAdapter adapter)
{
    // A null name or adapter registers nothing, but the result stays true.
    if (name == nullptr || adapter == nullptr)
        return true;
    GetReplayFunctionRegistry()[name] = adapter;
    return true;
}

bool CallReplayFunction(const std::string& name, std::vector<ReplayValue>& arguments,
                        ReplayValue* returnValue)
{
    const ReplayFunctionRegistry& registry = GetReplayFunctionRegistry();
    auto found = registry.find(name);
    if (found == registry.end())
        return false;
    return found->second(arguments, returnValue);
}

namespace {

std::map<std::string, std::pair<int, ReplayRecordedOutputs>>& GetRecordedOutputsRegistry()
{
    static std::map<std::string, std::pair<int, ReplayRecordedOutputs>> s_outputs;
    return s_outputs;
}

}  // namespace

bool RegisterReplayRecordedOutputs(const char* name, int count, ReplayRecordedOutputs remake)
{
    // A zero or negative count is never stored, so a lookup of that name gives 0.
    if (name == nullptr || remake == nullptr || count <= 0)
        return true;
    // Re-registering a name replaces both its count and its remaker together.
    GetRecordedOutputsRegistry()[name] = {count, remake};
    return true;
}

int GetReplayRecordedOutputs(const std::string& name, ReplayRecordedOutputs* remake)
{
    const auto& registry = GetRecordedOutputsRegistry();
    auto found = registry.find(name);
    if (found == registry.end())
        return 0;
    // Passing null fetches only the count; when the name is absent, *remake keeps whatever it
    // held.
    if (remake)
        *remake = found->second.second;
    return found->second.first;
}

namespace {

std::map<std::string, ReplayRecordHandler>& GetRecordHandlers()
{
    static std::map<std::string, ReplayRecordHandler> s_handlers;
    return s_handlers;
}

}  // namespace

bool RegisterReplayRecordHandler(const char* name, ReplayRecordHandler handler)
{
    if (name != nullptr && handler != nullptr)
        GetRecordHandlers()[name] = handler;
    return true;
}

ReplayRecordHandler FindReplayRecordHandler(const std::string& name)
{
    const auto& handlers = GetRecordHandlers();
    const auto found = handlers.find(name);
    return found == handlers.end() ? nullptr : found->second;
}

}  // namespace QEL
