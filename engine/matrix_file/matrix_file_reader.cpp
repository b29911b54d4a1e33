// The strict reader of the matrix text format, from an open stream or from a
// file by name, into a successor builder: the record is built from it only
// once every cell is read.
#include "matrix_file_reader.h"
#include "file_name.h"
#include "kernels/kernels.h"
#include "message_text.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <system_error>

namespace quenlith {
namespace {

using matrix_file::MatrixFileScanner;
using Status = MatrixFileScanner::Status;

// Where the stream stands and how many bytes follow, or -1 for both when it
// cannot tell (a pipe). A size of 0 counts as unknown too: procfs, sysfs and
// some FUSE files report 0 whatever they hold.
struct Extent {
    std::streamoff origin = -1;
    std::int64_t size = -1;
};

Extent extent_of(std::istream& stream) {
    const std::streamoff origin = stream.tellg();
    stream.clear();
    if (origin < 0) return {};
    stream.seekg(0, std::ios::end);
    const std::streamoff end = stream.tellg();
    stream.clear();
    stream.seekg(origin, std::ios::beg);
    stream.clear();
    return end <= origin ? Extent{} : Extent{origin, end - origin};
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

// Hands the rows' cells to the successor builder.
struct BuilderSink {
    // Blocks of eight and words of four one-digit cells, straight into the
    // builder's block.
    class DigitCellRun {
    public:
        explicit DigitCellRun(SuccessorBuilder& successors) : successors(successors), run(successors.begin_run()) {}
        DigitCellRun(const DigitCellRun&) = delete;
        DigitCellRun& operator=(const DigitCellRun&) = delete;
        ~DigitCellRun() { successors.end_run(run); }

        std::size_t room() const { return run.room(); }
        void add(std::int32_t column, std::uint64_t word) {
            std::int32_t weights[4];
            matrix_file::four_digit_values(word, weights);
            for (int k = 0; k < 4; ++k) run.put(column + k, weights[k]);
        }
        std::size_t add_blocks(std::int32_t column, const char* text, std::size_t blocks) {
            const kernels::TakenBlocks taken = kernels::take_digit_cell_blocks(
                text, blocks, column, run.free_targets(), run.free_weights(), run.counted_in_degrees());
            run.keep(taken.arcs);
            return taken.blocks;
        }

    private:
        SuccessorBuilder& successors;
        SuccessorBuilder::CellRun run;
    };

    SuccessorBuilder& successors;
    void begin_row() { successors.begin_row(); }
    void add_cell(std::int32_t column, std::int32_t weight) { successors.add_cell(column, weight); }
    DigitCellRun digit_cell_run() { return DigitCellRun(successors); }
};

// Reading a file costs about as much as this many bytes per arc take to copy
// out of a builder that could not size its arrays in advance; a file with
// fewer arcs per byte is read once.
constexpr std::uint64_t kBytesReadPerArcCopied = 12;

// The arcs ahead of the stream, by a quick count of the text (kernels::TextCounts)
// read into `chunk`, up to the chunk where `cells` tokens are reached or the
// stream ends; or nothing when the first chunk shows them too few to be
// worth reading the file twice.
std::optional<std::size_t> count_arcs_ahead(std::istream& stream, std::uint64_t cells, std::span<char> chunk) {
    kernels::TextCounts count;
    for (bool first = true; count.tokens < cells; first = false) {
        stream.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(stream.gcount());
        kernels::count_text(chunk.data(), got, count);
        if (got < chunk.size()) break;
        if (first && !SuccessorBuilder::counting_first_pays(count.arcs, got, kBytesReadPerArcCopied))
            return std::nullopt;
    }
    return static_cast<std::size_t>(count.arcs);
}

// The cells of one matrix file, read row by row into the builder; every
// refusal of a cell is made here.
class CellReader {
public:
    CellReader(MatrixFileScanner& scanner, const std::string& filename, std::int32_t n)
        : scanner(scanner), filename(filename), n(n) {}

    // Reads all n rows into the sink.
    void read_rows(BuilderSink& sink) {
        for (std::int32_t i = 0; i < n; ++i) {
            sink.begin_row();
            for (std::int32_t j = 0; j < n;) {
                const MatrixFileScanner::Taken taken = scanner.take_cells(j, n - j, sink);
                if (taken.status != Status::integer) refuse_cell(taken.status, i, j);
                j += taken.cells;
            }
        }
    }

private:
    [[noreturn]] void refuse_cell(Status status, std::int32_t i, std::int32_t j) const {
        const std::int64_t cells = std::int64_t{n} * n;
        switch (status) {
            case Status::integer:
            case Status::unreadable: throw cannot_read(filename);
            case Status::end_of_file:
                refuse(filename, "the file ends before " + cell_name(i, j) + ": " + std::to_string(cells) +
                                     " cells expected, " + std::to_string(std::int64_t{i} * n + j) + " found");
            case Status::not_integer:
                refuse(filename, cell_name(i, j) + " is \"" + shown_token(scanner) + "\", not an integer");
            case Status::out_of_range:
                refuse(filename, cell_name(i, j) + " is " + shown_token(scanner) + ", outside the 32-bit signed range");
        }
        throw cannot_read(filename);  // not reached: every status is handled above
    }

    MatrixFileScanner& scanner;
    const std::string& filename;
    std::int32_t n;
};

}  // namespace

SuccessorBuilder read_matrix_text(std::istream& stream, const std::string& filename, InputLength length,
                                  std::size_t chunk_bytes) {
    const Extent extent = length == InputLength::reported ? extent_of(stream) : Extent{};
    const std::int64_t size = extent.size;
    MatrixFileScanner scanner(stream, size, chunk_bytes);

    std::int32_t n = 0;
    switch (scanner.next_integer(n)) {
        case Status::integer: break;
        case Status::unreadable: throw cannot_read(filename);
        case Status::end_of_file: refuse(filename, "the file holds no node count");
        case Status::not_integer: refuse(filename, "the node count \"" + shown_token(scanner) + "\" is not an integer");
        case Status::out_of_range:
            refuse(filename, "the node count " + shown_token(scanner) + " is outside the 32-bit signed range");
    }
    // Callers match this text: it is what sizing an array by a negative count reports.
    if (n < 0) throw std::length_error("vector too long");

    // Every cell but the last takes a digit and a separator, so an honest count is
    // bounded by the file's size; checked before anything is sized by it.
    const std::int64_t cells = std::int64_t{n} * n;
    const std::uint64_t cells_start = scanner.consumed();
    if (size >= 0 && cells > 0) {
        const std::uint64_t needed = static_cast<std::uint64_t>(cells) * 2 - 1;
        const std::uint64_t available =
            static_cast<std::uint64_t>(size) - std::min<std::uint64_t>(cells_start, static_cast<std::uint64_t>(size));
        if (needed > available) {
            refuse(filename, "the node count " + std::to_string(n) + " needs " + std::to_string(cells) +
                                 " cells (at least " + std::to_string(needed) + " bytes), but only " +
                                 std::to_string(available) + " bytes follow it");
        }
    }

    SuccessorBuilder successors(n);
    if (extent.origin >= 0 && n > 0) {
        // A file that can be read twice has its arcs counted first, so that the
        // builder writes them once, into arrays of their exact size.
        const auto back_to_cells = [&] {
            stream.clear();
            return static_cast<bool>(stream.seekg(extent.origin + static_cast<std::streamoff>(cells_start)));
        };
        const std::optional<std::size_t> arcs =
            back_to_cells() ? count_arcs_ahead(stream, static_cast<std::uint64_t>(cells), scanner.lend_buffer())
                            : std::nullopt;
        if (!back_to_cells()) throw cannot_read(filename);
        scanner.restart(cells_start);
        if (arcs) successors.expect_arcs(*arcs);
    }
    CellReader reader(scanner, filename, n);
    BuilderSink sink{successors};
    reader.read_rows(sink);
    return successors;
}

SuccessorBuilder read_matrix_file(const std::string& filename) {
    const std::filesystem::path path = matrix_file_path(filename);
    // Binary, so that the offsets the reader counts are the ones it seeks to:
    // Windows' text mode drops each CR of a CR LF, which the scanner takes as
    // whitespace anyway.
    std::ifstream file(path, std::ios::binary);
    // Standard libraries differ on whether a folder opens and on what reading
    // it gives, so a folder is told by its status, never by the stream's.
    std::error_code no_status;
    const std::filesystem::file_status status = std::filesystem::status(path, no_status);
    if (std::filesystem::is_directory(status)) throw cannot_read(filename);
    if (!file.is_open()) throw cannot_open(filename);
    // Only a regular file's size is its length (see InputLength).
    return read_matrix_text(file, filename,
                            std::filesystem::is_regular_file(status) ? InputLength::reported : InputLength::unknown);
}

}  // namespace quenlith
