// The record's arrays that are written whole or in no order, made on huge
// pages: fewer faults, and fewer misses in the address translation.
#pragma once

#include "index_list.h"
#include "page_prefault.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenlith {

// An array of `size` entries left unset, advised onto huge pages before its
// first write: for the arrays written whole or in no order.
template <typename T = std::int32_t>
std::vector<T, DefaultInitAllocator<T>> huge_page_array(std::size_t size) {
    std::vector<T, DefaultInitAllocator<T>> array(size);
    advise_huge_pages(array.data(), size * sizeof(T));
    return array;
}
// The same with every entry `fill`.
template <typename T = std::int32_t>
std::vector<T, DefaultInitAllocator<T>> huge_page_array(std::size_t size, T fill) {
    std::vector<T, DefaultInitAllocator<T>> array = huge_page_array<T>(size);
    std::fill(array.begin(), array.end(), fill);
    return array;
}

}  // namespace quenlith
