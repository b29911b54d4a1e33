// load_from_file and the file-name constructor: a strict reader of the matrix
// text format. The new graph is built aside and moved in only when it is
// complete, so a failed load leaves the record exactly as it was.
#include "file_name.h"
#include "matrix_file_reader.h"
#include "message_text.h"

#include <fstream>

namespace quenlith {
namespace {

using matrix_file::MatrixFileScanner;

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

std::string cell_name(std::int32_t row, std::int32_t column) {
    return "cell (row " + std::to_string(row) + ", column " + std::to_string(column) + ")";
}

SuccessorBuilder read_successors(std::istream& stream, const std::string& filename, std::size_t chunk_bytes) {
    const std::int64_t size = file_size(stream);
    MatrixFileScanner scanner(stream, filename, size, chunk_bytes);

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
    for (std::int32_t i = 0; i < n; ++i) {
        successors.begin_row();
        for (std::int32_t j = 0; j < n; ++j) {
            j += scanner.take_zero_cells(n - j);
            if (j == n) break;
            std::int32_t digits[4];
            if (n - j >= 4 && scanner.take_four_digit_cells(digits)) {
                successors.add_four_cells(j, digits);
                j += 3;  // the loop's step makes it four
                continue;
            }
            std::int32_t value = 0;
            switch (scanner.next_integer(value)) {
                case MatrixFileScanner::Status::integer: break;
                case MatrixFileScanner::Status::end_of_file:
                    refuse(filename, "the file ends before " + cell_name(i, j) + ": " + std::to_string(cells) +
                                         " cells expected, " + std::to_string(std::int64_t{i} * n + j) + " found");
                case MatrixFileScanner::Status::not_integer:
                    refuse(filename, cell_name(i, j) + " is \"" + scanner.shown_token() + "\", not an integer");
                case MatrixFileScanner::Status::out_of_range:
                    refuse(filename, cell_name(i, j) + " is " + scanner.shown_token() +
                                         ", outside the 32-bit signed range");
            }
            successors.add_cell(j, value);
        }
    }
    return successors;
}

}  // namespace

Graph read_graph_from_stream(std::istream& input, const std::string& name, std::size_t chunk_bytes) {
    return Graph(read_successors(input, name, chunk_bytes));
}

Graph::Graph(const std::string& filename) : Graph() { load_from_file(filename); }

void Graph::load_from_file(const std::string& filename) {
    std::ifstream file(matrix_file_path(filename));  // text mode, as the writer
    if (!file.is_open()) throw std::runtime_error("Cannot open file: " + shown_file_name(filename));
    *this = read_graph_from_stream(file, filename);  // nothing of the old graph is touched before this
}

}  // namespace quenlith
