// The tokenizer behind the matrix file reader: whitespace-separated 32-bit
// integers read from fixed-size chunks of a stream, strict about what a token
// may be, and able to say what it found when a token is refused.
#pragma once

#include "message_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quenlith::matrix_file {

inline constexpr std::array<bool, 256> kIsSpace = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] = true;
    return table;
}();

inline bool is_space(char c) { return kIsSpace[static_cast<unsigned char>(c)]; }

// How much of the input is read at a time, unless a test asks for less.
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

class MatrixFileScanner {
public:
    enum class Status { integer, end_of_file, not_integer, out_of_range };

    // `file_size` (-1 when unknown) keeps the buffer of a small file small;
    // a chunk holds at least one byte.
    MatrixFileScanner(std::istream& input, const std::string& name, std::int64_t file_size,
                      std::size_t max_chunk_bytes = kChunkBytes)
        : stream(input), filename(name),
          chunk_bytes(std::max<std::size_t>(
              1, file_size < 0 ? max_chunk_bytes
                               : std::min(max_chunk_bytes, static_cast<std::size_t>(file_size) + 1))),
          buffer(chunk_bytes + 1), cursor(buffer.data()), end(buffer.data()) {}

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
        if (!skip_space()) return Status::end_of_file;
        // Fast path for a valid token that ends inside the buffer; the sentinel
        // after the buffer's data stops the digit loop without a bounds test.
        const char* p = cursor;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        const char* const digits = p;
        std::uint64_t magnitude = 0;
        for (; is_digit(*p); ++p) add_digit(magnitude, *p);
        if (p != digits && p != end && is_space(*p) && magnitude <= magnitude_limit(negative)) {
            cursor = const_cast<char*>(p) + 1;  // the separator goes too, so a run of "0 " cells lines up
            value = to_int32(negative, magnitude);
            return Status::integer;
        }
        return next_integer_slowly(value);
    }

    // Consumes up to `max_cells` zero cells written exactly as "0 ", eight
    // bytes at a time; sparse matrices are mostly such runs. Returns how many.
    std::int32_t take_zero_cells(std::int32_t max_cells) {
        static const std::uint64_t four_zero_cells = [] {
            std::uint64_t word = 0;
            std::memcpy(&word, "0 0 0 0 ", sizeof word);
            return word;
        }();
        std::int32_t taken = 0;
        while (taken < max_cells && end - cursor >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, cursor, sizeof word);
            const std::uint64_t differs = word ^ four_zero_cells;
            // Bytes that match "0 0 0 0 " before the first that does not.
            const int same_bytes = differs == 0 ? 8
                                   : std::endian::native == std::endian::little ? std::countr_zero(differs) / 8
                                                                                : std::countl_zero(differs) / 8;
            const std::int32_t cells = std::min(same_bytes / 2, max_cells - taken);
            cursor += 2 * cells;
            taken += cells;
            if (cells < 4) break;
        }
        return taken;
    }

    // Takes four cells written as single digits, "d d d d ", in one eight-byte
    // step: dense matrices of small weights are mostly such words. Consumes
    // nothing and returns false when the next eight bytes are anything else.
    bool take_four_digit_cells(std::int32_t (&digits)[4]) {
        if constexpr (std::endian::native != std::endian::little) {
            return false;  // the lanes below assume the first byte is the lowest
        } else {
            if (end - cursor < 8) return false;
            std::uint64_t word = 0;
            std::memcpy(&word, cursor, sizeof word);
            constexpr std::uint64_t kDigitBytes = 0x00FF00FF00FF00FF;
            constexpr std::uint64_t kLaneBit7 = 0x0080008000800080;
            const std::uint64_t lanes = word & kDigitBytes;
            // Each 16-bit lane holds one byte, so these sums never carry into the
            // next lane; bit 7 of a lane shows the byte is at least '0', and at
            // most '9', exactly for the ten digits.
            const bool spaces = (word & ~kDigitBytes) == 0x2000200020002000;
            const bool from_zero = ((lanes + 0x0050005000500050) & kLaneBit7) == kLaneBit7;
            const bool to_nine = ((lanes + 0x0046004600460046) & kLaneBit7) == 0;
            if (!(spaces && from_zero && to_nine)) return false;
            const std::uint64_t values = lanes - 0x0030003000300030;
            for (int k = 0; k < 4; ++k) digits[k] = static_cast<std::int32_t>((values >> (16 * k)) & 0xFF);
            cursor += 8;
            return true;
        }
    }

    // Bytes consumed so far, for comparing a count with what the file can hold.
    std::uint64_t consumed() const { return bytes_read - static_cast<std::uint64_t>(end - cursor); }

    // The token behind the last failure, shortened and escaped for a message.
    std::string shown_token() const {
        return printable(token) + (token.size() >= kShownToken ? "..." : "");
    }

private:
    static constexpr std::size_t kShownToken = 40;
    static constexpr std::uint64_t kMagnitudeCap = std::uint64_t{1} << 40;

    static bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
    // Stops growing far past any 32-bit value, so a long run of digits never
    // overflows; such a value is then refused as out of range.
    static void add_digit(std::uint64_t& magnitude, char digit) {
        if (magnitude <= kMagnitudeCap) magnitude = magnitude * 10 + static_cast<unsigned>(digit - '0');
    }
    static std::uint64_t magnitude_limit(bool negative) { return negative ? 2147483648u : 2147483647u; }
    static std::int32_t to_int32(bool negative, std::uint64_t magnitude) {
        return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                                  : static_cast<std::int64_t>(magnitude));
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
            take_rest_of_token();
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
    bool refill() {
        keep_token_part();
        stream.read(buffer.data(), static_cast<std::streamsize>(chunk_bytes));
        const auto count = static_cast<std::size_t>(stream.gcount());
        if (stream.bad()) throw std::runtime_error("Cannot read file: " + shown_file_name(filename));
        bytes_read += count;
        cursor = buffer.data();
        end = cursor + count;
        *end = '\0';  // the sentinel: neither a digit nor whitespace
        token_start = cursor;
        return count > 0;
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

    void take_rest_of_token() {
        for (;;) {
            while (cursor < end && !is_space(*cursor)) ++cursor;
            if (cursor < end || !refill()) break;
        }
        keep_token_part();
    }

    std::istream& stream;
    const std::string& filename;
    std::size_t chunk_bytes;
    std::vector<char> buffer;  // chunk_bytes of data and the sentinel
    char* cursor;
    char* end;
    std::uint64_t bytes_read = 0;
    std::string token;
    const char* token_start = nullptr;  // where the current token starts in the buffer
};

}  // namespace quenlith::matrix_file
