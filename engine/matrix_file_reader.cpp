// load_from_file and the file-name constructor: a strict reader of the matrix
// text format. The file is scanned in fixed-size chunks (never held whole),
// the new graph is built aside and swapped in only when it is complete, so a
// failed load leaves the record exactly as it was.
#include "file_name.h"
#include "graph.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

namespace quenlith {
namespace {

constexpr std::array<bool, 256> kIsSpace = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] = true;
    return table;
}();

bool is_space(char c) { return kIsSpace[static_cast<unsigned char>(c)]; }

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// Text from the file goes into an exception message that Python decodes as
// UTF-8, so bytes that would break the decoding or the layout are escaped.
std::string printable(std::string_view text) {
    const bool keep_non_ascii = is_valid_utf8(text);
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !keep_non_ascii)) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

class MatrixFileScanner {
public:
    enum class Status { integer, end_of_file, not_integer, out_of_range };

    MatrixFileScanner(std::istream& input, const std::string& name)
        : stream(input), filename(name), buffer(kChunkBytes + 1), cursor(buffer.data()),
          end(buffer.data()) {}

    // Reads the next whitespace-separated token as a 32-bit signed integer:
    // an optional sign and decimal digits, as formatted extraction takes them.
    // On failure the token is kept for the error message.
    Status next_integer(std::int32_t& value) {
        if (!skip_space()) return Status::end_of_file;
        // Fast path for a valid token that ends inside the buffer; the sentinel
        // after the buffer's data stops the digit loop without a bounds test.
        const char* p = cursor;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        const char* const digits = p;
        std::uint64_t magnitude = 0;
        for (; is_digit(*p); ++p) {
            if (magnitude <= kMagnitudeCap) magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
        }
        if (p != digits && p != end && is_space(*p) && magnitude <= magnitude_limit(negative)) {
            cursor = const_cast<char*>(p) + 1;  // the separator goes too, so a run of "0 " cells lines up
            value = to_int32(negative, magnitude);
            return Status::integer;
        }
        return next_integer_slowly(value);
    }

    // Consumes up to `max_cells` zero cells written exactly as "0 ", four at a
    // time; sparse matrices are mostly such runs. Returns how many it took.
    std::int32_t take_zero_runs(std::int32_t max_cells) {
        static const std::uint64_t four_zero_cells = [] {
            std::uint64_t word = 0;
            std::memcpy(&word, "0 0 0 0 ", sizeof word);
            return word;
        }();
        std::int32_t taken = 0;
        while (max_cells - taken >= 4 && end - cursor >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, cursor, sizeof word);
            if (word != four_zero_cells) break;
            cursor += 8;
            taken += 4;
        }
        return taken;
    }

    // Bytes consumed so far, for comparing a count with what the file can hold.
    std::uint64_t consumed() const { return bytes_read - static_cast<std::uint64_t>(end - cursor); }

    // The token behind the last failure, shortened and escaped for a message.
    std::string shown_token() const {
        return printable(token) + (token.size() >= kShownToken ? "..." : "");
    }

private:
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    static constexpr std::size_t kShownToken = 40;
    static constexpr std::uint64_t kMagnitudeCap = std::uint64_t{1} << 40;  // far past any 32-bit value

    static bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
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
                if (magnitude <= kMagnitudeCap) magnitude = magnitude * 10 + static_cast<unsigned>(*cursor - '0');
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
        value = to_int32(negative, magnitude);
        return Status::integer;
    }

    // Tokens rarely straddle two chunks; when one does, its first part is kept.
    bool refill() {
        keep_token_part();
        stream.read(buffer.data(), static_cast<std::streamsize>(kChunkBytes));
        const auto count = static_cast<std::size_t>(stream.gcount());
        if (stream.bad()) throw std::runtime_error("Cannot read file: " + filename);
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
    std::vector<char> buffer;
    char* cursor;
    char* end;
    std::uint64_t bytes_read = 0;
    std::string token;
    const char* token_start = nullptr;  // where the current token starts in the buffer
};

// Size of the file in bytes, or -1 when the stream cannot tell (a pipe).
std::int64_t file_size(std::istream& stream) {
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    stream.clear();
    stream.seekg(0, std::ios::beg);
    stream.clear();
    return size;
}

[[noreturn]] void refuse(const std::string& filename, const std::string& problem) {
    throw std::invalid_argument("Invalid matrix file \"" + printable(filename) + "\": " + problem);
}

std::string cell_name(std::int64_t index, std::int32_t n) {
    return "cell (row " + std::to_string(index / n) + ", column " + std::to_string(index % n) + ")";
}

SuccessorBuilder read_successors(std::istream& stream, const std::string& filename) {
    const std::int64_t size = file_size(stream);
    MatrixFileScanner scanner(stream, filename);

    std::int32_t n = 0;
    switch (scanner.next_integer(n)) {
        case MatrixFileScanner::Status::integer: break;
        case MatrixFileScanner::Status::end_of_file: refuse(filename, "the file holds no node count");
        case MatrixFileScanner::Status::not_integer:
            refuse(filename, "the node count \"" + scanner.shown_token() + "\" is not an integer");
        case MatrixFileScanner::Status::out_of_range:
            refuse(filename, "the node count " + scanner.shown_token() + " is outside the 32-bit signed range");
    }
    // Callers match this text: it is what sizing an array by a negative count reports.
    if (n < 0) throw std::length_error("vector too long");

    // Every cell but the last takes a digit and a separator, so an honest count is
    // bounded by the file's size; checked before anything is sized by it.
    const std::int64_t cells = std::int64_t{n} * n;
    if (size >= 0 && cells > 0) {
        const std::uint64_t needed = static_cast<std::uint64_t>(cells) * 2 - 1;
        const std::uint64_t available = static_cast<std::uint64_t>(size) - std::min<std::uint64_t>(scanner.consumed(), static_cast<std::uint64_t>(size));
        if (needed > available) {
            refuse(filename, "the node count " + std::to_string(n) + " needs " + std::to_string(cells) +
                                 " cells (at least " + std::to_string(needed) + " bytes), but only " +
                                 std::to_string(available) + " bytes follow it");
        }
    }

    SuccessorBuilder successors(n);
    std::int64_t index = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        successors.begin_row();
        for (std::int32_t j = 0; j < n; ++j, ++index) {
            const std::int32_t zeros = scanner.take_zero_runs(n - j);
            j += zeros;
            index += zeros;
            if (j == n) break;
            std::int32_t value = 0;
            switch (scanner.next_integer(value)) {
                case MatrixFileScanner::Status::integer: break;
                case MatrixFileScanner::Status::end_of_file:
                    refuse(filename, "the file ends before " + cell_name(index, n) + ": " +
                                         std::to_string(cells) + " cells expected, " + std::to_string(index) + " found");
                case MatrixFileScanner::Status::not_integer:
                    refuse(filename, cell_name(index, n) + " is \"" + scanner.shown_token() + "\", not an integer");
                case MatrixFileScanner::Status::out_of_range:
                    refuse(filename, cell_name(index, n) + " is " + scanner.shown_token() +
                                         ", outside the 32-bit signed range");
            }
            successors.add_cell(j, value);
        }
    }
    return successors;
}

}  // namespace

Graph::Graph(const std::string& filename) : Graph() { load_from_file(filename); }

void Graph::load_from_file(const std::string& filename) {
    std::ifstream file(matrix_file_path(filename));  // text mode, as the writer
    if (!file.is_open()) throw std::runtime_error("Cannot open file: " + filename);
    Graph loaded(read_successors(file, filename));
    *this = std::move(loaded);  // nothing of the old graph is touched before this
}

}  // namespace quenlith
