// load_from_file and the file-name constructor: a strict reader of the matrix
// text format. The new graph is built aside and moved in only when it is
// complete, so a failed load leaves the record exactly as it was.
#include "file_name.h"
#include "matrix_file_reader.h"
#include "message_text.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace quenlith {
namespace {

using matrix_file::MatrixFileScanner;
using Status = MatrixFileScanner::Status;

// Bytes from the stream's position to its end, or -1 when unknown: a pipe
// cannot tell, and a size of 0 may be no length at all (procfs, sysfs and some
// FUSE files report 0 whatever they hold).
std::int64_t remaining_size(std::istream& stream) {
    const std::streamoff start = stream.tellg();
    if (start < 0) {
        stream.clear();
        return -1;
    }
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    stream.clear();
    stream.seekg(start, std::ios::beg);
    stream.clear();
    return end <= start ? -1 : end - start;
}

[[noreturn]] void refuse(const std::string& filename, const std::string& problem) {
    throw std::invalid_argument("Invalid matrix file \"" + printable(filename) + "\": " + problem);
}

// The refused token as messages show it: escaped, and marked when cut short.
std::string shown_token(const MatrixFileScanner& scanner) {
    const std::string& token = scanner.refused_token();
    return printable(token) + (token.size() >= MatrixFileScanner::kShownToken ? "..." : "");
}

std::string cell_name(std::int32_t row, std::int32_t column) {
    return "cell (row " + std::to_string(row) + ", column " + std::to_string(column) + ")";
}

// `sized`: whether a size the stream reports is its length, which only a
// regular file's (or a string's) is.
SuccessorBuilder read_successors(std::istream& stream, const std::string& filename, std::size_t chunk_bytes,
                                 bool sized) {
    const std::int64_t size = sized ? remaining_size(stream) : -1;
    MatrixFileScanner scanner(stream, size, chunk_bytes);
    const auto unreadable = [&] { return std::runtime_error("Cannot read file: " + shown_file_name(filename)); };

    std::int32_t n = 0;
    switch (scanner.next_integer(n)) {
        case Status::integer: break;
        case Status::unreadable: throw unreadable();
        case Status::end_of_file: refuse(filename, "the file holds no node count");
        case Status::not_integer:
            refuse(filename, "the node count \"" + shown_token(scanner) + "\" is not an integer");
        case Status::out_of_range:
            refuse(filename, "the node count " + shown_token(scanner) + " is outside the 32-bit signed range");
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
        for (std::int32_t j = 0; j < n;) {
            const MatrixFileScanner::Step step = scanner.next_cells(n - j);
            switch (step.status) {
                case Status::integer: break;
                case Status::unreadable: throw unreadable();
                case Status::end_of_file:
                    refuse(filename, "the file ends before " + cell_name(i, j) + ": " + std::to_string(cells) +
                                         " cells expected, " + std::to_string(std::int64_t{i} * n + j) + " found");
                case Status::not_integer:
                    refuse(filename, cell_name(i, j) + " is \"" + shown_token(scanner) + "\", not an integer");
                case Status::out_of_range:
                    refuse(filename, cell_name(i, j) + " is " + shown_token(scanner) + ", outside the 32-bit signed range");
            }
            switch (step.kind) {
                case MatrixFileScanner::Step::Kind::zero_run: break;  // no arcs
                case MatrixFileScanner::Step::Kind::four_cells: successors.add_four_cells(j, step.values); break;
                case MatrixFileScanner::Step::Kind::one_cell: successors.add_cell(j, step.values[0]); break;
            }
            j += step.cells;
        }
    }
    return successors;
}

}  // namespace

Graph read_graph_from_stream(std::istream& input, const std::string& name, std::size_t chunk_bytes) {
    return Graph(read_successors(input, name, chunk_bytes, true));
}

Graph::Graph(const std::string& filename) : Graph() { load_from_file(filename); }

void Graph::load_from_file(const std::string& filename) {
    const std::filesystem::path path = matrix_file_path(filename);
    std::ifstream file(path);  // text mode, as the writer
    // Standard libraries differ on whether a folder opens and on what reading
    // it gives, so a folder is told by its status, never by the stream's.
    std::error_code no_status;
    const std::filesystem::file_status status = std::filesystem::status(path, no_status);
    if (std::filesystem::is_directory(status)) {
        throw std::runtime_error("Cannot read file: " + shown_file_name(filename));
    }
    if (!file.is_open()) throw std::runtime_error("Cannot open file: " + shown_file_name(filename));
    // Nothing of the old graph is touched before this.
    *this = Graph(read_successors(file, filename, matrix_file::kChunkBytes, std::filesystem::is_regular_file(status)));
}

}  // namespace quenlith
