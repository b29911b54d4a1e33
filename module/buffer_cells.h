// The cells of an integer buffer: which struct-module formats are taken, how
// each cell type loads and converts to a 32-bit weight, and a row of them.
#pragma once

#include <Python.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <variant>

namespace quenlith_module {

// One integer cell type of a buffer; `kFlag` marks booleans, whose non-zero
// bytes all mean weight 1, as bool() reads them.
template <typename Stored, bool kFlag = false>
struct Cell {
    using Value = Stored;
    static Stored load(const char* at) {
        Stored value;
        std::memcpy(&value, at, sizeof value);  // buffers need not be aligned
        return value;
    }
    static bool fits(Stored value) { return kFlag || std::in_range<std::int32_t>(value); }
    static std::int32_t weight(Stored value) {
        if constexpr (kFlag) return value != 0;
        return static_cast<std::int32_t>(value);
    }
};

using CellType =
    std::variant<Cell<std::int8_t>, Cell<std::int16_t>, Cell<std::int32_t>, Cell<std::int64_t>, Cell<std::uint8_t>,
                 Cell<std::uint16_t>, Cell<std::uint32_t>, Cell<std::uint64_t>, Cell<std::uint8_t, true>>;

template <typename Signed, typename Unsigned>
std::optional<CellType> sized_cell(bool is_signed) {
    return is_signed ? CellType(Cell<Signed>{}) : CellType(Cell<Unsigned>{});
}

// The integer cell type of that signedness and size in bytes, if there is one.
inline std::optional<CellType> integer_cell(bool is_signed, Py_ssize_t size) {
    switch (size) {
        case 1: return sized_cell<std::int8_t, std::uint8_t>(is_signed);
        case 2: return sized_cell<std::int16_t, std::uint16_t>(is_signed);
        case 4: return sized_cell<std::int32_t, std::uint32_t>(is_signed);
        case 8: return sized_cell<std::int64_t, std::uint64_t>(is_signed);
        default: return std::nullopt;
    }
}

// The cell type of a struct-module format of one native-order integer or
// bool, such as numpy and memoryview export; nothing for any other format.
inline std::optional<CellType> integer_cell_type(const Py_buffer& view) {
    const char* format = view.format != nullptr ? view.format : "B";
    constexpr bool little = std::endian::native == std::endian::little;
    if (*format == '@' || *format == '=' || (*format == '<' && little) ||
        ((*format == '>' || *format == '!') && !little)) {
        ++format;
    }
    if (format[0] == '\0' || format[1] != '\0') return std::nullopt;
    if (format[0] == '?')
        return view.itemsize == 1 ? std::optional<CellType>(Cell<std::uint8_t, true>{}) : std::nullopt;
    const bool is_signed = std::strchr("bhilqn", format[0]) != nullptr;
    if (!is_signed && std::strchr("BHILQN", format[0]) == nullptr) return std::nullopt;
    return integer_cell(is_signed, view.itemsize);
}

// One row of cells: `length` cells of `type`, `step` bytes apart (any sign).
struct CellRow {
    const char* first;
    Py_ssize_t step;
    Py_ssize_t length;
    CellType type;
};

}  // namespace quenlith_module
