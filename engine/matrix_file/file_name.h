// How every operation that opens a matrix file turns the caller's name into
// a path: names arrive as UTF-8 (Python's str) or raw bytes.
#pragma once

#include "message_text.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quenlith {

// The C library would cut the name at a NUL and open a different file, so
// such a name is refused before anything is opened.
inline std::filesystem::path matrix_file_path(const std::string& filename) {
    if (filename.find('\0') != std::string::npos) {
        throw std::invalid_argument("File name contains a NUL character");
    }
    // Read as UTF-8, so a non-ASCII name opens the same file on Windows (whose
    // narrow file names use the ANSI code page) as on POSIX (bytes unchanged).
    try {
        return std::filesystem::path(
            std::u8string_view(reinterpret_cast<const char8_t*>(filename.data()), filename.size()));
    } catch (const std::exception&) {  // not UTF-8 where the platform needs it
        throw cannot_open(filename);
    }
}

}  // namespace quenlith
