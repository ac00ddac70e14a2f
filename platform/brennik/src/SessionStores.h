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
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    void Empty() { m_empty(*this); }
    bool Holds() const { return m_holds(*this); }
    // Empties the store when it was filled before the last stop of a session.
    void ForgetEarlierSession();

protected:
    // Plain functions rather than virtual ones: the library exports no type information of its
    // own stores.
    SessionStore(void (*empty)(SessionStore&), bool (*holds)(const SessionStore&));
    ~SessionStore();

private:
    void (*m_empty)(SessionStore&);
    bool (*m_holds)(const SessionStore&);
    std::uint64_t m_stops = 0;  // stops of a session before it was filled
};

template <typename Value>
class SessionKept final : public SessionStore {
public:
    SessionKept() : SessionStore(&EmptyOf, &HoldsOf) {}

    // The value, made empty where there is none; the reference holds until the session stops.
    Value& Get()
    {
        ForgetEarlierSession();
        if (!m_value)
            m_value.emplace();
        return *m_value;
    }

private:
    static void EmptyOf(SessionStore& store) { static_cast<SessionKept&>(store).m_value.reset(); }
    static bool HoldsOf(const SessionStore& store)
    {
        return static_cast<const SessionKept&>(store).m_value.has_value();
    }

    std::optional<Value> m_value;
};

// Empties every store of the calling thread and marks the others' as of an earlier session.
void EmptySessionStores();
// How many stores of the calling thread hold something.
std::size_t SessionStoresHolding();

}  // namespace brennik
