// Text that goes into the engine's exception messages. Python decodes every
// message as UTF-8, so bytes from a file or a file name that would break the
// decoding or the message's layout are escaped here.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quenlith {

inline bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// Control bytes always, and bytes of 0x80 and above unless the text is valid UTF-8.
inline std::string printable(std::string_view text) {
    const bool keep_non_ascii = is_valid_utf8(text);
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !keep_non_ascii)) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

// A file name as the "Cannot open/read/write file" messages show it: unchanged
// when it is valid UTF-8, escaped otherwise.
inline std::string shown_file_name(const std::string& filename) {
    return is_valid_utf8(filename) ? filename : printable(filename);
}

}  // namespace quenlith
