// A plain driver for a fuzz target, built with the ordinary compiler: it runs
// the target once on every file of the corpus folder it is given, so that each
// committed input, crashes found once among them, stays a regression test.
// A failed check aborts the run; the input it was on is named first.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string current_input;

extern "C" void name_input_on_abort(int) {
    std::fprintf(stderr, "while replaying %s\n", current_input.c_str());
    std::signal(SIGABRT, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    // An empty or mistyped folder would otherwise pass as a replayed corpus.
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs in %s\n", argv[1]);
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());
    std::signal(SIGABRT, name_input_on_abort);
    for (const std::filesystem::path& input : inputs) {
        current_input = input.string();
        std::ifstream file(input, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs of %s replayed\n", inputs.size(), argv[1]);
    return 0;
}
