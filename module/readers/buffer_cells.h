// The cells of a buffer: the one parser of struct-module formats (shared by
// dense buffers and sparse arrays), how each integer cell type loads and
// converts to a 32-bit weight, and a row of them.
#pragma once

#include <Python.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quenlith_module {

template <typename Stored>
Stored byte_swapped(Stored value) {
    auto bytes = std::bit_cast<std::array<unsigned char, sizeof(Stored)>>(value);
    for (std::size_t k = 0; k < sizeof(Stored) / 2; ++k) std::swap(bytes[k], bytes[sizeof(Stored) - 1 - k]);
    return std::bit_cast<Stored>(bytes);
}

// One integer cell type of a buffer; `kFlag` marks booleans, whose non-zero
// bytes all mean weight 1, as bool() reads them; `kSwapped` cells are stored
// in the other byte order than this machine's.
template <typename Stored, bool kFlag = false, bool kSwapped = false>
struct Cell {
    using Value = Stored;
    static constexpr bool kNative = !kSwapped;
    static Stored load(const char* at) {
        Stored value;
        std::memcpy(&value, at, sizeof value);  // buffers need not be aligned
        if constexpr (kSwapped) return byte_swapped(value);
        return value;
    }
    static bool fits(Stored value) { return kFlag || std::in_range<std::int32_t>(value); }
    static std::int32_t weight(Stored value) {
        if constexpr (kFlag) return value != 0;
        return static_cast<std::int32_t>(value);
    }
};

template <typename Stored>
using SwappedCell = Cell<Stored, false, true>;

using CellType =
    std::variant<Cell<std::int8_t>, Cell<std::int16_t>, Cell<std::int32_t>, Cell<std::int64_t>, Cell<std::uint8_t>,
                 Cell<std::uint16_t>, Cell<std::uint32_t>, Cell<std::uint64_t>, Cell<std::uint8_t, true>,
                 SwappedCell<std::int16_t>, SwappedCell<std::int32_t>, SwappedCell<std::int64_t>,
                 SwappedCell<std::uint16_t>, SwappedCell<std::uint32_t>, SwappedCell<std::uint64_t>>;

template <typename Signed, typename Unsigned, bool kSwapped>
CellType sized_cell(bool is_signed) {
    return is_signed ? CellType(Cell<Signed, false, kSwapped>{}) : CellType(Cell<Unsigned, false, kSwapped>{});
}

// The integer cell type of that signedness, size in bytes and byte order, if there is one.
inline std::optional<CellType> integer_cell(bool is_signed, Py_ssize_t size, bool swapped = false) {
    switch (size) {
        case 1: return is_signed ? CellType(Cell<std::int8_t>{}) : CellType(Cell<std::uint8_t>{});
        case 2:
            return swapped ? sized_cell<std::int16_t, std::uint16_t, true>(is_signed)
                           : sized_cell<std::int16_t, std::uint16_t, false>(is_signed);
        case 4:
            return swapped ? sized_cell<std::int32_t, std::uint32_t, true>(is_signed)
                           : sized_cell<std::int32_t, std::uint32_t, false>(is_signed);
        case 8:
            return swapped ? sized_cell<std::int64_t, std::uint64_t, true>(is_signed)
                           : sized_cell<std::int64_t, std::uint64_t, false>(is_signed);
        default: return std::nullopt;
    }
}

// What a struct-module format of one item holds, as numpy and memoryview
// export them: an integer or bool cell, or a floating-point or complex type
// named as numpy names it (float32, complex128), or neither.
struct BufferFormat {
    std::optional<CellType> cell;
    std::string non_integer;  // empty unless floating-point or complex
};

inline BufferFormat buffer_format(const Py_buffer& view) {
    const char* format = view.format != nullptr ? view.format : "B";
    constexpr bool little = std::endian::native == std::endian::little;
    bool swapped = false;
    if (*format == '@' || *format == '=') {
        ++format;
    } else if (*format == '<' || *format == '>' || *format == '!') {
        swapped = (*format == '<') != little;
        ++format;
    }
    const bool complex = *format == 'Z';
    if (complex) ++format;
    if (format[0] == '\0' || format[1] != '\0') return {};
    const std::string bits = std::to_string(view.itemsize * 8);
    if (std::strchr("efdg", format[0]) != nullptr) return {std::nullopt, (complex ? "complex" : "float") + bits};
    if (complex) return {};
    if (format[0] == '?')
        return {view.itemsize == 1 ? std::optional<CellType>(Cell<std::uint8_t, true>{}) : std::nullopt, {}};
    const bool is_signed = std::strchr("bhilqn", format[0]) != nullptr;
    if (!is_signed && std::strchr("BHILQN", format[0]) == nullptr) return {};
    return {integer_cell(is_signed, view.itemsize, swapped), {}};
}

// One row of cells: `length` cells of `type`, `step` bytes apart (any sign).
struct CellRow {
    const char* first;
    Py_ssize_t step;
    Py_ssize_t length;
    CellType type;
};

}  // namespace quenlith_module
