// The matrix text writer: the format in the current node numbering. Each row
// is expanded into a dense buffer once, so a save costs O(n^2 + m) no matter
// how the renumbering ordered the arcs inside a row. How the file is replaced
// (whole, or in place where it must be) is file_replacement.cpp's.
#include "matrix_file_writer.h"

#include "file_name.h"
#include "file_replacement.h"
#include "message_text.h"
#include "text_output.h"

#include "index_list.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>

namespace quenlith {

namespace {

std::size_t arc_count(std::int32_t num_nodes, const SuccessorRows& rows) {
    return num_nodes == 0 ? 0 : static_cast<std::size_t>(rows.head[num_nodes]);
}

}  // namespace

void write_matrix_text(std::int32_t num_nodes, const SuccessorRows& rows, std::ostream& output,
                       const BetweenRows& between_rows) {
    const auto n = static_cast<std::size_t>(num_nodes);
    const std::int32_t* const heads = rows.head;
    const std::int32_t* const targets = rows.targets;
    const std::int32_t* const weights = rows.weights;
    // "0 " per empty cell, at most 12 characters per arc, a line end per row.
    TextOutput out(output, 12 + n * (2 * n + 1) + 10 * arc_count(num_nodes, rows));
    out.value(num_nodes);
    out.text("\n");
    IndexList row(n, 0);
    // Rows of "0 " per cell: a check about every megabyte of text.
    const std::size_t rows_per_check = std::max<std::size_t>(1, (std::size_t{1} << 19) / std::max<std::size_t>(n, 1));
    for (std::size_t i = 0; i < n && output; ++i) {
        if (between_rows && i > 0 && i % rows_per_check == 0) between_rows();
        const auto first = static_cast<std::size_t>(heads[i]);
        const auto last = static_cast<std::size_t>(heads[i + 1]);
        for (std::size_t k = first; k < last; ++k) row[static_cast<std::size_t>(targets[k])] = weights[k];
        for (const std::int32_t cell : row) out.value_and_space(cell);
        for (std::size_t k = first; k < last; ++k) row[static_cast<std::size_t>(targets[k])] = 0;
        if (i + 1 < n) out.text("\n");
    }
    out.flush_block();
}

std::uintmax_t matrix_text_size(std::int32_t num_nodes, const SuccessorRows& rows) {
    const auto n = static_cast<std::uintmax_t>(num_nodes);
    char digits[16];
    const auto length = [&](std::int32_t value) {
        return static_cast<std::uintmax_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    };
    // The count and its line end, "0 " per cell, a line end between rows; an arc's weight replaces a "0".
    std::uintmax_t size = length(num_nodes) + 1 + 2 * n * n + (n > 0 ? n - 1 : 0);
    const std::size_t arcs = arc_count(num_nodes, rows);
    for (std::size_t k = 0; k < arcs; ++k) size += length(rows.weights[k]) - 1;
    return size;
}

void save_matrix_file(std::int32_t num_nodes, const SuccessorRows& rows, const std::string& filename,
                      const SaveOptions& options) {
    // Text mode on both paths: "\n" becomes the platform's line end.
    const auto write = [&](std::streambuf& file) {
        const std::unique_ptr<std::streambuf> filtered = options.filter ? options.filter(file) : nullptr;
        std::ostream output(filtered ? filtered.get() : &file);
        write_matrix_text(num_nodes, rows, output, options.between_rows);
        return !output.fail();
    };
    switch (replace_file(matrix_file_path(filename), matrix_text_size(num_nodes, rows), write)) {
        case FileWriteOutcome::written: return;
        case FileWriteOutcome::not_opened: throw cannot_open(filename);
        case FileWriteOutcome::not_written: throw cannot_write(filename);
    }
}

}  // namespace quenlith
