/*
 * Counts session stops across the process and keeps, for each thread, a list of its live stores.
 * Stopping a session empties the calling thread's stores at once. Every other store compares the
 * count it was filled under with the current count, and empties itself on its next use.
 */
#include "SessionStores.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace brennik {
namespace {

std::atomic<std::uint64_t> s_sessionStops{0};

// Made before any store of the thread, so it is let go after the last of them.
std::vector<SessionStore*>& ThreadStores()
{
    thread_local std::vector<SessionStore*> t_stores;
    return t_stores;
}

}  // namespace

SessionStore::SessionStore(void (*empty)(SessionStore&), bool (*holds)(const SessionStore&))
    : m_empty(empty), m_holds(holds), m_stops(s_sessionStops.load(std::memory_order_acquire))
{
    ThreadStores().push_back(this);
}

SessionStore::~SessionStore()
{
    std::vector<SessionStore*>& stores = ThreadStores();
    stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
}

void SessionStore::ForgetEarlierSession()
{
    const std::uint64_t stops = s_sessionStops.load(std::memory_order_acquire);
    if (stops == m_stops)
        return;
    Empty();
    m_stops = stops;
}

void EmptySessionStores()
{
    s_sessionStops.fetch_add(1, std::memory_order_release);
    for (SessionStore* store : ThreadStores())
        store->ForgetEarlierSession();
}

std::size_t SessionStoresHolding()
{
    const std::vector<SessionStore*>& stores = ThreadStores();
    return static_cast<std::size_t>(std::count_if(
        stores.begin(), stores.end(), [](const SessionStore* s) { return s->Holds(); }));
}

}  // namespace brennik
