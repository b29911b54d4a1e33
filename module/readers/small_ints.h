// The interpreter's cached small ints (-5 to 256) told apart by address alone.
// CPython keeps them in one static array, so a cell that points into it has
// its value in its offset, and reading a list of small weights never touches
// the int objects. The layout is checked once, value by value; where it does
// not hold, no address counts as small and every cell is read as an object.
#pragma once

#include <Python.h>

#include <bit>
#include <cstdint>

namespace quenlith_module {

class SmallInts {
public:
    // The value of `cell` when it is one of the cached small ints.
    bool decode(PyObject* cell, std::int32_t& value) const {
        const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(cell) - base;
        value = static_cast<std::int32_t>(offset >> stride_bits) + kFirst;
        return offset < span;
    }

    // The layout of this interpreter, found on first use.
    static const SmallInts& cached() {
        static const SmallInts layout = find();
        return layout;
    }

private:
    static constexpr long kFirst = -5;
    static constexpr long kLast = 256;

    static SmallInts find() {
        SmallInts none;
        PyObject* const first = PyLong_FromLong(kFirst);
        PyObject* const second = PyLong_FromLong(kFirst + 1);
        const auto base = reinterpret_cast<std::uintptr_t>(first);
        const std::uintptr_t stride = reinterpret_cast<std::uintptr_t>(second) - base;
        Py_XDECREF(first);
        Py_XDECREF(second);
        if (first == nullptr || second == nullptr || !std::has_single_bit(stride)) return none;
        for (long v = kFirst; v <= kLast; ++v) {
            PyObject* const number = PyLong_FromLong(v);
            // The cached objects live as long as the interpreter: dropping the
            // reference just made cannot free one.
            const bool in_place =
                reinterpret_cast<std::uintptr_t>(number) == base + static_cast<std::uintptr_t>(v - kFirst) * stride;
            Py_XDECREF(number);
            if (!in_place) return none;
        }
        SmallInts found;
        found.base = base;
        found.stride_bits = static_cast<unsigned>(std::countr_zero(stride));
        found.span = static_cast<std::uintptr_t>(kLast - kFirst + 1) * stride;
        return found;
    }

    std::uintptr_t base = 0;
    std::uintptr_t span = 0;  // 0: no address is taken for a small int
    unsigned stride_bits = 0;
};

}  // namespace quenlith_module
