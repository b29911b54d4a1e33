// Helpers shared by the fuzz targets: a check that stops the run with a
// message (libFuzzer then keeps the input as a crash) and a scratch file per
// process.
#pragma once

#include "graph.h"
#include "invariants.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quenlith::fuzz {

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

inline void check_invariants(const Graph& graph, const char* which) {
    const std::vector<std::string> violations = invariant_violations(graph);
    if (!violations.empty()) fail(std::string(which) + ": " + violations.front());
}

// A file in the temporary directory, private to this process, removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& tag)
        : path((std::filesystem::temp_directory_path() /
                ("quenlith-" + tag + "-" + std::to_string(::getpid()) + ".txt"))
                   .string()) {}
    ~ScratchFile() { std::remove(path.c_str()); }

    void write(const void* data, std::size_t size) const {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        check(file != nullptr, "cannot create the scratch file");
        const bool written = std::fwrite(data, 1, size, file) == size;
        check(std::fclose(file) == 0 && written, "cannot write the scratch file");
    }

    std::string read() const {
        std::string bytes;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        check(file != nullptr, "cannot open the scratch file");
        char block[4096];
        for (std::size_t count; (count = std::fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, count);
        std::fclose(file);
        return bytes;
    }

    const std::string path;
};

}  // namespace quenlith::fuzz
