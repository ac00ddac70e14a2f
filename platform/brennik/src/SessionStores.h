// Stores that keep, for later calls of the same thread, what was made from a session's bodies:
// shapes, measures and verdicts of the bodies a drag's steps meet again. None of it may outlive
// the session: each store is emptied when the session stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace brennik {

// One thread's store, listed with that thread while it lives. Stopping the session empties the
// stores of the thread that stops it at once; a store of another thread is emptied when it is
// next used, as it then finds the session it was filled in gone (and with its thread otherwise).
class SessionStore {
public:
    SessionStore();
    virtual ~SessionStore();
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    virtual void Empty() = 0;
    virtual bool Holds() const = 0;
    // Empties the store when it was filled before the last stop of a session.
    void ForgetEarlierSession();

private:
    std::uint64_t m_stops = 0;  // stops of a session before it was filled
};

template <typename Value>
class SessionKept final : public SessionStore {
public:
    // The value, made empty where there is none; the reference holds until the session stops.
    Value& Get()
    {
        ForgetEarlierSession();
        if (!m_value)
            m_value.emplace();
        return *m_value;
    }

    void Empty() override { m_value.reset(); }
    bool Holds() const override { return m_value.has_value(); }

private:
    std::optional<Value> m_value;
};

// Empties every store of the calling thread and marks the others' as of an earlier session.
void EmptySessionStores();
// How many stores of the calling thread hold something.
std::size_t SessionStoresHolding();

}  // namespace brennik
