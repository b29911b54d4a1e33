// Buffered decimal output shared by the matrix file writer and the dump:
// values are formatted with std::to_chars into one block that is handed to
// the stream in large writes instead of one formatted insertion per value.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ostream>
#include <vector>

namespace quenlith {

class TextOutput {
public:
    // `expected_bytes` keeps the block of a small output small.
    TextOutput(std::ostream& destination, std::size_t expected_bytes)
        : stream(destination), buffer(std::min(expected_bytes, kMaxBlock) + kSlack),
          limit(buffer.data() + buffer.size() - kSlack), cursor(buffer.data()) {}

    // Writes `value` followed by one space, the layout of every cell and dump entry.
    void value_and_space(std::int32_t value) {
        if (static_cast<std::uint32_t>(value) < 10) {  // zero and small weights, without a mispredicted branch
            cursor[0] = static_cast<char>('0' + value);
            cursor[1] = ' ';
            cursor += 2;
        } else {
            cursor = std::to_chars(cursor, cursor + kSlack, value).ptr;
            *cursor++ = ' ';
        }
        if (cursor >= limit) flush_block();
    }
    void value(std::int32_t value) {
        cursor = std::to_chars(cursor, cursor + kSlack, value).ptr;
        if (cursor >= limit) flush_block();
    }
    void text(const char* text) {
        for (; *text != '\0'; ++text) {
            *cursor++ = *text;
            if (cursor >= limit) flush_block();
        }
    }
    // Hands everything buffered to the stream; the stream itself is not flushed.
    void flush_block() {
        stream.write(buffer.data(), cursor - buffer.data());
        cursor = buffer.data();
    }

private:
    static constexpr std::size_t kMaxBlock = std::size_t{1} << 20;
    static constexpr std::size_t kSlack = 16;  // room for "-2147483648 "

    std::ostream& stream;
    std::vector<char> buffer;
    char* limit;
    char* cursor;
};

}  // namespace quenlith
