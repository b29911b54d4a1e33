// The engine's shared vocabulary: every array of the record is an index list
// of 32-bit signed integers, and a matrix is a list of such rows.
#pragma once

#include "int32_limits.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace quenlith {

// std::allocator, except that elements made without a value are left
// uninitialised (the record's large arrays are sized and then written whole,
// so filling them with zeros first would only cost time), and that large
// arrays are aligned for huge pages.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    static constexpr std::size_t kAlignedFrom = (std::size_t{1} << 20) / sizeof(T);
    static constexpr std::align_val_t kHugePageAlignment{std::size_t{2} << 20};
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    // Arrays of a mebibyte or more start on a 2 MiB boundary, where a huge
    // page can begin: from malloc, a 4 MiB array would get huge pages for
    // only the one aligned stretch inside it, and 4 KiB pages for the rest.
    T* allocate(std::size_t count) {
        if (count < kAlignedFrom) return std::allocator<T>::allocate(count);
        return static_cast<T*>(::operator new(count * sizeof(T), kHugePageAlignment));
    }
    void deallocate(T* place, std::size_t count) noexcept {
        if (count < kAlignedFrom) return std::allocator<T>::deallocate(place, count);
        ::operator delete(place, count * sizeof(T), kHugePageAlignment);
    }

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
// The same for counters a byte each, kept narrow to stay in the cache.
using ByteList = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

}  // namespace quenlith
