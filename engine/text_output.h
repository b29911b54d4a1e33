// Buffered decimal output shared by the matrix file writer and the dump:
// values are formatted with std::to_chars into one block that is handed to
// the stream in large writes instead of one formatted insertion per value.
#pragma once

#include <charconv>
#include <cstdint>
#include <ostream>
#include <vector>

namespace quenlith {

class TextOutput {
public:
    explicit TextOutput(std::ostream& destination, std::size_t block_size = std::size_t{1} << 20)
        : stream(destination), buffer(block_size + kSlack), limit(buffer.data() + block_size),
          cursor(buffer.data()) {}

    // Writes `value` followed by one space, the layout of every cell and dump entry.
    void value_and_space(std::int32_t value) {
        if (value == 0) {  // the common cell of a sparse matrix
            cursor[0] = '0';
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
    static constexpr std::size_t kSlack = 16;  // room for "-2147483648 "

    std::ostream& stream;
    std::vector<char> buffer;
    char* limit;
    char* cursor;
};

}  // namespace quenlith
