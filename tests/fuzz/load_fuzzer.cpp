// Fuzz target for the matrix file reader: arbitrary bytes saved to a file and
// loaded, by the path users take (load_from_file), into a record that already
// holds a graph. Either the load succeeds, and the record keeps every
// invariant, or it throws one of the documented errors and the record is
// exactly as before. Read again from memory in chunks of any size into a
// fresh record, the same bytes must give the same record or the same error.
#include "fuzz_support.h"
#include "matrix_file/matrix_file_reader.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace quenlith;

// Cyclic, with a self-loop and the extreme weights, so that any leftover shows.
const AdjacencyMatrix kHeld = {{0, -2147483648, 0}, {5, 7, 2147483647}, {-1, 0, 0}};

// An input that starts with this byte (which no matrix file starts with) is
// read in chunks of as many bytes as its next byte says (at least one), so
// that chunk boundaries fall inside tokens and runs; the text follows.
constexpr char kChunkMarker = 0x01;

struct Input {
    std::string_view text;
    std::size_t chunk_bytes = matrix_file::kChunkBytes;
};

Input split_input(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() < 2 || bytes[0] != kChunkMarker) return {bytes};
    return {bytes.substr(2), std::max<std::size_t>(1, static_cast<unsigned char>(bytes[1]))};
}

// What a load gave: the record, or the error's kind and message.
struct Outcome {
    std::optional<Record> record;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

// The file that every input is saved to, one per process, removed at exit.
class InputFile {
public:
    InputFile()
        : path(std::filesystem::temp_directory_path() /
               ("quenlith-load-fuzzer-" + std::to_string(std::random_device{}()) + ".txt")) {}
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

    // Writes `text` as the file's whole content; returns the file's name.
    const std::string& holding(std::string_view text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), std::ssize(text));
        return name;
    }

private:
    std::filesystem::path path;
    std::string name = path.string();
};

// Runs one load, checks what it gave, and returns it.
template <typename Load>
Outcome outcome_of(Graph& graph, Load load) {
    const Record before = record_of(graph);
    const auto refused = [&](const char* kind, const std::exception& error) {
        fuzz::check(record_of(graph) == before, "a failed load changed the record");
        return Outcome{std::nullopt, std::string(kind) + ": " + error.what()};
    };
    try {
        load();
    } catch (const std::invalid_argument& error) {
        fuzz::check(std::string_view(error.what()).starts_with("Invalid matrix file \""),
                    "an invalid file is refused without the usual message");
        return refused("invalid", error);
    } catch (const std::length_error& error) {
        return refused("length", error);
    } catch (const std::runtime_error& error) {
        return refused("runtime", error);
    }
    fuzz::check_invariants(graph, "loaded graph");
    return Outcome{record_of(graph), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InputFile file;
    const Input input = split_input(data, size);
    const std::string& name = file.holding(input.text);
    Graph held(kHeld);
    const Outcome loaded = outcome_of(held, [&] { held.load_from_file(name); });
    Graph fresh;
    const Outcome read = outcome_of(fresh, [&] {
        std::istringstream stream{std::string(input.text)};
        fresh = Graph(read_matrix_text(stream, name, InputLength::reported, input.chunk_bytes));
    });
    fuzz::check(read == loaded, "the chunk size, the record loaded into or the file changed the outcome");
    return 0;
}
