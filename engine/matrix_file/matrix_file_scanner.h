// The tokenizer behind the matrix file reader: whitespace-separated 32-bit
// integers read from fixed-size chunks of a stream, strict about what a token
// may be, and able to say what it found when a token is refused. Runs of "0 "
// cells and words of four single-digit cells, most of any matrix file, are
// taken eight bytes at a time.
#pragma once

#include "int32_limits.h"
#include "kernels/byte_classes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenlith::matrix_file {

using kernels::is_digit;
using kernels::is_space;

// How much of the input is read at a time, unless a test asks for less.
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// ---- Eight text bytes as one word. Byte k of the text is always bits 8k to
// 8k + 7, so the masks below read in text order on any machine.

// The word's bytes in the opposite order; compilers emit one instruction.
constexpr std::uint64_t byte_swap(std::uint64_t word) {
    std::uint64_t swapped = 0;
    for (int k = 0; k < 8; ++k, word >>= 8) swapped = (swapped << 8) | (word & 0xFF);
    return swapped;
}

// The eight bytes at `text`, the first one lowest.
inline std::uint64_t load_word(const char* text) {
    std::uint64_t word = 0;
    std::memcpy(&word, text, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = byte_swap(word);
    return word;
}

// The word that eight bytes of text load as.
constexpr std::uint64_t word_of(std::string_view text) {
    std::uint64_t word = 0;
    for (std::size_t k = text.size(); k-- > 0;) word = (word << 8) | static_cast<unsigned char>(text[k]);
    return word;
}

inline constexpr std::uint64_t kFourZeroCells = word_of("0 0 0 0 ");

// How many "0 " cells open the word, 0 to 4.
inline int leading_zero_cells(std::uint64_t word) {
    const std::uint64_t differs = word ^ kFourZeroCells;
    return differs == 0 ? 4 : std::countr_zero(differs) / 16;
}

// Whether the word is four single-digit cells, "d d d d ". Each 16-bit lane
// holds one byte, so the sums never carry into the next lane; bit 7 of a lane
// then shows the byte is at least '0', and at most '9', exactly for digits.
inline bool is_four_digit_cells(std::uint64_t word) {
    constexpr std::uint64_t kDigitBytes = 0x00FF00FF00FF00FF;
    constexpr std::uint64_t kLaneBit7 = 0x0080008000800080;
    const std::uint64_t lanes = word & kDigitBytes;
    const bool spaces = (word & ~kDigitBytes) == 0x2000200020002000;
    const bool from_zero = ((lanes + 0x0050005000500050) & kLaneBit7) == kLaneBit7;
    const bool to_nine = ((lanes + 0x0046004600460046) & kLaneBit7) == 0;
    return spaces && from_zero && to_nine;
}

// The values of a word of four single-digit cells, in text order.
inline void four_digit_values(std::uint64_t word, std::int32_t (&values)[4]) {
    const std::uint64_t lanes = (word & 0x00FF00FF00FF00FF) - 0x0030003000300030;
    for (int k = 0; k < 4; ++k) values[k] = static_cast<std::int32_t>((lanes >> (16 * k)) & 0xFF);
}

// What take_cells hands the cells of a row to: add_cell(column, value) takes
// one integer token; digit_cell_run() gives the writer of a run of one-digit
// cells, which takes as many cells as its room() counts: its
// add_blocks(column, text, blocks) takes what blocks of eight cells it can and
// returns how many, its add(column, word) takes each word of four, and its
// end closes the run.
template <typename Run>
concept DigitCellRunOf =
    requires(Run& run, const Run& held, std::int32_t column, std::uint64_t word, const char* text, std::size_t blocks) {
        { held.room() } -> std::convertible_to<std::size_t>;
        run.add(column, word);
        { run.add_blocks(column, text, blocks) } -> std::convertible_to<std::size_t>;
    };
template <typename Sink>
concept CellSink = requires(Sink& sink, std::int32_t column, std::int32_t value) {
    sink.add_cell(column, value);
    { sink.digit_cell_run() } -> DigitCellRunOf;
};

class MatrixFileScanner {
public:
    enum class Status { integer, end_of_file, not_integer, out_of_range, unreadable };

    // What one step took: `cells` consecutive cells of a row, or a failure.
    struct Taken {
        Status status;
        std::int32_t cells;
    };

    // `file_size` (-1 when unknown) keeps the buffer of a small file small;
    // a chunk holds at least one byte.
    MatrixFileScanner(std::istream& input, std::int64_t file_size, std::size_t max_chunk_bytes = kChunkBytes)
        : stream(input),
          chunk_bytes(std::max<std::size_t>(
              1, file_size < 0 ? max_chunk_bytes : std::min(max_chunk_bytes, static_cast<std::size_t>(file_size) + 1))),
          buffer(chunk_bytes + 1), cursor(buffer.data()), end(buffer.data()) {}

    // Takes one or more of the next `max_cells` (at least one) cells of a row,
    // the first in column `column`, and hands them to `sink`: a run of "0 "
    // cells (nothing to hand over), a run of blocks of eight and then words of
    // four single-digit cells (to its digit_cell_run()), or one integer token
    // (to its add_cell).
    template <CellSink Sink>
    Taken take_cells(std::int32_t column, std::int32_t max_cells, Sink& sink) {
        if (end - cursor >= 8) {
            if (load_word(cursor) == kFourZeroCells) return {Status::integer, take_zero_cells(max_cells)};
            // As many whole words as the row and the buffer hold; a zero word
            // ends the run, since the zero-run step skips those faster.
            const char* const first = cursor;
            const char* word_at = first;  // a local, which the loop keeps in a register
            {
                auto run = sink.digit_cell_run();
                word_at += 16 * run.add_blocks(column, first,
                                               std::min({static_cast<std::size_t>(max_cells / 8),
                                                         static_cast<std::size_t>(end - first) / 16, run.room() / 8}));
                const std::size_t words =
                    std::min({static_cast<std::size_t>(max_cells / 4) - static_cast<std::size_t>(word_at - first) / 8,
                              static_cast<std::size_t>(end - word_at) / 8, run.room() / 4});
                const char* const last = word_at + 8 * words;
                for (; word_at != last; word_at += 8) {
                    const std::uint64_t word = load_word(word_at);
                    if (word == kFourZeroCells || !is_four_digit_cells(word)) break;
                    run.add(column + static_cast<std::int32_t>((word_at - first) / 2), word);
                }
            }
            cursor += word_at - first;
            if (word_at != first) return {Status::integer, static_cast<std::int32_t>((word_at - first) / 2)};
        }
        std::int32_t value = 0;
        const Status status = next_integer(value);
        if (status == Status::integer) sink.add_cell(column, value);
        return {status, 1};
    }

    // Reads the next whitespace-separated token as a 32-bit signed integer:
    // an optional sign and decimal digits, as formatted extraction takes them.
    // On failure the token is kept for the error message.
    Status next_integer(std::int32_t& value) {
        // The commonest cell of all, one digit and a space, without a branch on
        // its value; the cursor always stands at a token's start or before it.
        if (is_digit(cursor[0]) && cursor[1] == ' ') {
            value = cursor[0] - '0';
            cursor += 2;
            return Status::integer;
        }
        if (!skip_space()) return unreadable ? Status::unreadable : Status::end_of_file;
        // Fast path for a valid token that ends inside the buffer; the sentinel
        // after the buffer's data stops the digit loop without a bounds test.
        char* p = cursor;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        const char* const digits = p;
        std::uint64_t magnitude = 0;
        for (; is_digit(*p); ++p) add_digit(magnitude, *p);
        if (p != digits && p != end && is_space(*p) && magnitude <= magnitude_limit(negative)) {
            cursor = p + 1;  // the separator goes too, so a run of "0 " cells lines up
            value = to_int32(negative, magnitude);
            return Status::integer;
        }
        const Status status = next_integer_slowly(value);
        return unreadable ? Status::unreadable : status;
    }

    // Reads on from `position` (bytes consumed, as consumed() counts them),
    // where the caller has just moved the stream.
    void restart(std::uint64_t position) {
        cursor = end = buffer.data();
        *end = '\0';
        bytes_read = position;
        unreadable = false;
        token.clear();
        token_start = nullptr;
    }

    // The chunk buffer, lent to a pass over the stream that restart() follows.
    std::span<char> lend_buffer() { return {buffer.data(), chunk_bytes}; }

    // Bytes consumed so far, for comparing a count with what the file can hold.
    std::uint64_t consumed() const { return bytes_read - static_cast<std::uint64_t>(end - cursor); }

    // The start of the token behind the last failure, raw; at most kShownToken bytes.
    const std::string& refused_token() const { return token; }
    static constexpr std::size_t kShownToken = 40;

private:
    static constexpr std::uint64_t kMagnitudeCap = std::uint64_t{1} << 40;

    // Stops growing far past any 32-bit value, so a long run of digits never
    // overflows; such a value is then refused as out of range.
    static void add_digit(std::uint64_t& magnitude, char digit) {
        if (magnitude <= kMagnitudeCap) magnitude = magnitude * 10 + static_cast<unsigned>(digit - '0');
    }
    static std::uint64_t magnitude_limit(bool negative) {
        return static_cast<std::uint64_t>(negative ? -kMinWeight : kMaxWeight);
    }
    static std::int32_t to_int32(bool negative, std::uint64_t magnitude) {
        return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                                  : static_cast<std::int64_t>(magnitude));
    }

    // Consumes up to `max_cells` "0 " cells, eight bytes at a time.
    std::int32_t take_zero_cells(std::int32_t max_cells) {
        std::int32_t taken = 0;
        // Two words a turn while the run is long, as in a sparse matrix.
        while (max_cells - taken >= 8 && end - cursor >= 16 && load_word(cursor) == kFourZeroCells &&
               load_word(cursor + 8) == kFourZeroCells) {
            cursor += 16;
            taken += 8;
        }
        while (taken < max_cells && end - cursor >= 8) {
            const std::int32_t cells = std::min(leading_zero_cells(load_word(cursor)), max_cells - taken);
            cursor += 2 * cells;
            taken += cells;
            if (cells < 4) break;
        }
        return taken;
    }

    // The general case: a token that straddles two chunks, or one that is refused.
    Status next_integer_slowly(std::int32_t& value) {
        token.clear();
        token_start = cursor;
        const bool negative = *cursor == '-';
        if (*cursor == '+' || *cursor == '-') {
            if (++cursor == end) refill();
        }
        std::uint64_t magnitude = 0;
        bool any_digit = false;
        for (;;) {
            while (cursor < end && is_digit(*cursor)) {
                add_digit(magnitude, *cursor);
                any_digit = true;
                ++cursor;
            }
            if (cursor < end || !refill()) break;
        }
        if (!any_digit || (cursor < end && !is_space(*cursor))) {
            take_shown_rest_of_token();
            return Status::not_integer;
        }
        if (magnitude > magnitude_limit(negative)) {
            keep_token_part();
            return Status::out_of_range;
        }
        if (cursor < end) ++cursor;  // its separator, as on the fast path, so consumed() is the same
        value = to_int32(negative, magnitude);
        return Status::integer;
    }

    // Tokens rarely straddle two chunks; when one does, its first part is kept.
    // A failed read ends the input, and the step that met it says so.
    bool refill() {
        keep_token_part();
        stream.read(buffer.data(), static_cast<std::streamsize>(chunk_bytes));
        const auto count = static_cast<std::size_t>(stream.gcount());
        unreadable = unreadable || stream.bad();
        bytes_read += count;
        cursor = buffer.data();
        end = cursor + count;
        *end = '\0';  // the sentinel: neither a digit nor whitespace
        token_start = cursor;
        return count > 0 && !unreadable;
    }

    void keep_token_part() {
        if (token_start == nullptr) return;
        const std::size_t room = kShownToken - std::min(kShownToken, token.size());
        token.append(token_start, std::min(room, static_cast<std::size_t>(cursor - token_start)));
        token_start = cursor;
    }

    bool skip_space() {
        token_start = nullptr;  // whatever was read before is no token of ours
        for (;;) {
            while (is_space(*cursor)) ++cursor;  // stops at the sentinel
            if (cursor != end) return true;
            if (!refill()) return false;
        }
    }

    // A refused token is read no further than a message shows it, so an
    // endless one (/dev/zero) is refused at once.
    void take_shown_rest_of_token() {
        for (;;) {
            if (token.size() + static_cast<std::size_t>(cursor - token_start) >= kShownToken) break;
            if (cursor == end) {
                if (!refill()) break;
            } else if (is_space(*cursor)) {
                break;
            } else {
                ++cursor;
            }
        }
        keep_token_part();
    }

    std::istream& stream;
    std::size_t chunk_bytes;
    std::vector<char> buffer;  // chunk_bytes of data and the sentinel
    char* cursor;
    char* end;
    std::uint64_t bytes_read = 0;
    bool unreadable = false;
    std::string token;
    const char* token_start = nullptr;  // where the current token starts in the buffer
};

}  // namespace quenlith::matrix_file
