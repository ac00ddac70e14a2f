// The arithmetic the kernel's open-addressing tables share: a power-of-two array of slots kept
// at most half full, probed linearly from a key's home slot, which is the top bits of the key's
// Fibonacci product, so that runs of consecutive tags or addresses spread evenly over it.
#pragma once

#include "ChunkedArray.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace brennik::slots {

// The slots (a power of two, at least 16) that hold `count` keys at most half full.
inline std::size_t CountFor(std::size_t count)
{
    std::size_t size = 16;
    while (size < 2 * count)
        size *= 2;
    return size;
}

// Whether one more key would fill more than half of `size` slots already holding `held`.
inline bool Crowded(std::size_t held, std::size_t size) { return 2 * (held + 1) > size; }

// The shift that takes a product's top bits as a slot among `size` (a power of two).
inline int ShiftFor(std::size_t size)
{
    int shift = 64;
    for (std::size_t n = size; n > 1; n >>= 1)
        --shift;
    return shift;
}

inline std::size_t Home(std::uint64_t key, int shift)
{
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
}
inline std::size_t Home(int tag, int shift)
{
    return Home(static_cast<std::uint64_t>(static_cast<std::uint32_t>(tag)), shift);
}
inline std::size_t Home(const void* address, int shift)
{
    return Home(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address)), shift);
}

inline std::size_t Next(std::size_t slot, std::size_t size) { return (slot + 1) & (size - 1); }

// Puts `entry` in the first empty slot of the run from `home`; the array has room for it.
// Writing a slot: an array of chunks shared with its copies makes the slot's chunk its own first.
template <class Slot>
Slot& Mut(std::vector<Slot>& slots, std::size_t i)
{
    return slots[i];
}
template <class Slot>
Slot& Mut(ChunkedArray<Slot>& slots, std::size_t i)
{
    return slots.Mut(i);
}

template <class Slots, class Slot, class IsEmpty>
void Put(Slots& slots, std::size_t home, Slot&& entry, const IsEmpty& isEmpty)
{
    const Slots& read = slots;
    std::size_t i = home;
    while (!isEmpty(read[i]))
        i = Next(i, read.size());
    Mut(slots, i) = std::forward<Slot>(entry);
}

template <class Slots, class IsEmpty, class HomeOf>
void Regrow(Slots& slots, int& shift, std::size_t size, const IsEmpty& isEmpty,
            const HomeOf& homeOf)
{
    using Slot = std::decay_t<decltype(slots[0])>;
    Slots old;
    old.assign(size, Slot{});
    old.swap(slots);
    shift = ShiftFor(size);
    const Slots& read = old;
    for (std::size_t i = 0; i < read.size(); ++i)
        if (!isEmpty(read[i]))
            Put(slots, homeOf(read[i]), Slot(read[i]), isEmpty);
}

template <class Slots, class IsEmpty, class HomeOf>
void Vacate(Slots& slots, std::size_t hole, const IsEmpty& isEmpty, const HomeOf& homeOf)
{
    using Slot = std::decay_t<decltype(slots[0])>;
    const Slots& read = slots;
    Mut(slots, hole) = Slot{};
    for (std::size_t i = Next(hole, read.size()); !isEmpty(read[i]); i = Next(i, read.size())) {
        const std::size_t home = homeOf(read[i]);
        // The slot stays while its home lies after the hole, up to the slot itself.
        if (hole <= i ? (hole < home && home <= i) : (hole < home || home <= i))
            continue;
        Mut(slots, hole) = read[i];
        Mut(slots, i) = Slot{};
        hole = i;
    }
}

}  // namespace brennik::slots
