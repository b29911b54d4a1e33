// Checks shared by every operation that opens a matrix file by name.
#pragma once

#include <stdexcept>
#include <string>

namespace quenlith {

// The C library would cut the name at a NUL and open a different file.
inline void reject_embedded_nul(const std::string& filename) {
    if (filename.find('\0') != std::string::npos) {
        throw std::invalid_argument("File name contains a NUL character");
    }
}

}  // namespace quenlith
