// Fuzz target for the matrix file reader: arbitrary bytes loaded into a
// record that already holds a graph. Either the load succeeds, and the record
// keeps every invariant and equals a fresh graph read from the same file, or
// it throws one of the documented errors and the record is exactly as before.
#include "fuzz_support.h"

#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

using namespace quenlith;

// Cyclic, with a self-loop and the extreme weights, so that any leftover shows.
const AdjacencyMatrix kHeld = {{0, -2147483648, 0}, {5, 7, 2147483647}, {-1, 0, 0}};

// The reader scans the file in 1 MiB chunks. An input that starts with this
// byte (which no matrix file starts with) is shifted so that its byte number
// `offset` (the next input byte) is the first one of the second chunk.
constexpr std::uint8_t kShiftMarker = 0x01;
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

const fuzz::ScratchFile scratch("load");

void write_input(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || data[0] != kShiftMarker) {
        scratch.write(data, size);
        return;
    }
    std::vector<std::uint8_t> shifted(kChunkBytes - data[1], ' ');
    shifted.insert(shifted.end(), data + 2, data + size);
    scratch.write(shifted.data(), shifted.size());
}

void check_refused(const Graph& graph, const Record& before) {
    fuzz::check(record_of(graph) == before, "a failed load changed the record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_input(data, size);
    Graph graph(kHeld);
    const Record before = record_of(graph);
    try {
        graph.load_from_file(scratch.path);
    } catch (const std::invalid_argument& error) {
        fuzz::check(std::string_view(error.what()).starts_with("Invalid matrix file \""),
                    "an invalid file is refused without the usual message");
        check_refused(graph, before);
        return 0;
    } catch (const std::length_error&) {
        check_refused(graph, before);
        return 0;
    } catch (const std::runtime_error&) {
        check_refused(graph, before);
        return 0;
    }
    fuzz::check_invariants(graph, "loaded graph");
    const Graph fresh(scratch.path);
    fuzz::check(record_of(fresh) == record_of(graph),
                "a load into a record differs from a new graph read from the same file");
    return 0;
}
