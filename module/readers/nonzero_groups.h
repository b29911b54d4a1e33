// Rows scanned in 64-byte groups (one cache line each): a counting pass marks
// the groups that hold a non-zero cell (kernels/group_marks.h), and the storing
// pass visits only those, so a sparse matrix is read from memory about once.
// Shared by the buffer and the list-of-lists readers.
#pragma once

#include <Python.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "kernels/group_marks.h"
#include "kernels/kernels.h"
#include "prefetch.h"

namespace quenlith_module {

using quenlith::kernels::count_and_mark;
using quenlith::kernels::MarkWriter;
inline constexpr Py_ssize_t kGroupBytes = quenlith::kernels::kGroupBytes;

// One bit a group, set when it holds a non-zero byte; each row's bits start a new word.
class NonZeroGroups {
public:
    static std::size_t words_for(std::size_t groups) { return (groups + 63) / 64; }
    explicit NonZeroGroups(std::size_t words) : words(words, 0) {}
    std::uint64_t* row(std::size_t first_word) { return words.data() + first_word; }
    const std::uint64_t* row(std::size_t first_word) const { return words.data() + first_word; }

private:
    std::vector<std::uint64_t> words;
};

// Asks the memory for the marked groups among `bits`, the first numbered
// `first_group`: the storing pass skips most of a sparse row, which the
// hardware's own prefetching does not foresee.
inline void prefetch_marked(const char* first, std::size_t first_group, std::uint64_t bits) {
    for (; bits != 0; bits &= bits - 1) {
        const std::size_t group = first_group + static_cast<std::size_t>(std::countr_zero(bits));
        quenlith::prefetch(first + group * kGroupBytes);
    }
}

// Calls visit(g) for each marked group g of the row at `first`, of `groups`
// groups, in order, with the next word's groups requested ahead.
template <typename Visit>
void for_each_marked(const char* first, const std::uint64_t* words, std::size_t groups, Visit visit) {
    const std::size_t count = NonZeroGroups::words_for(groups);
    if (count > 0) prefetch_marked(first, 0, words[0]);
    for (std::size_t word = 0; word < count; ++word) {
        if (word + 1 < count) prefetch_marked(first, (word + 1) * 64, words[word + 1]);
        for (std::uint64_t bits = words[word]; bits != 0; bits &= bits - 1) {
            visit(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }
}

}  // namespace quenlith_module
