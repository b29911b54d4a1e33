// Text that goes into the engine's exception messages. Python decodes every
// message as UTF-8, so bytes from a file or a file name that would break the
// decoding or the message's layout are escaped here.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quenlith {

// Python's strict UTF-8 decoder's rules: no overlong form, no surrogate
// (U+D800 to U+DFFF) and nothing above U+10FFFF, so a name passing here
// decodes in the message, and a name failing here would not.
inline bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The lead byte fixes the length and the range of the byte after it.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;   // overlong below U+10000
            if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            return false;  // a continuation byte, an overlong two-byte lead, or beyond U+10FFFF
        }
        if (i + length > text.size()) return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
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

// What every operation on a matrix file throws when the file cannot be opened,
// read or written.
inline std::runtime_error cannot_open(const std::string& filename) {
    return std::runtime_error("Cannot open file: " + shown_file_name(filename));
}
inline std::runtime_error cannot_read(const std::string& filename) {
    return std::runtime_error("Cannot read file: " + shown_file_name(filename));
}
inline std::runtime_error cannot_write(const std::string& filename) {
    return std::runtime_error("Cannot write file: " + shown_file_name(filename));
}

}  // namespace quenlith
