// The engine's shared vocabulary: every array of the record is an index list
// of 32-bit signed integers, and a matrix is a list of such rows.
#pragma once

#include "int32_limits.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace quenlith {

// std::allocator, except that elements made without a value are left
// uninitialised: the record's large arrays are sized and then written whole,
// so filling them with zeros first would only cost time.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        std::construct_at(place, std::forward<Args>(args)...);
    }
};

// A growable array of 32-bit signed integers. `IndexList(n)` and `resize(n)`
// leave the new entries unset; give a value (`IndexList(n, 0)`) to fill them.
using IndexList = std::vector<std::int32_t, DefaultInitAllocator<std::int32_t>>;
using AdjacencyMatrix = std::vector<IndexList>;

}  // namespace quenlith
