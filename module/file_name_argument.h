// The `filename` argument of Graph(filename), load_from_file and save_to_file:
// a str, bytes or bytearray as pybind11 converts them, or an os.PathLike
// (pathlib.Path and the like) turned into the str or bytes it stands for, so a
// path object opens the same file and fails the same way as its text would.
// The rendered signature stays `filename: str`.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace quenlith_module {

struct FileName {
    std::string value;
};

}  // namespace quenlith_module

namespace pybind11::detail {

template <>
struct type_caster<quenlith_module::FileName> {
    using StandardCaster = make_caster<std::string>;
    PYBIND11_TYPE_CASTER(quenlith_module::FileName, StandardCaster::name);

    bool load(handle src, bool convert) {
        object name = reinterpret_borrow<object>(src);
        if (!PyUnicode_Check(src.ptr()) && !PyBytes_Check(src.ptr()) &&
            PyObject_HasAttrString(reinterpret_cast<PyObject*>(Py_TYPE(src.ptr())), "__fspath__")) {
            // The path's own failure (an __fspath__ that raises or returns
            // neither str nor bytes) reaches the caller as os.fspath reports it.
            name = reinterpret_steal<object>(PyOS_FSPath(src.ptr()));
            if (!name) throw error_already_set();
        }
        StandardCaster standard;
        if (!standard.load(name, convert)) return false;
        value.value = cast_op<std::string&&>(std::move(standard));
        return true;
    }
};

}  // namespace pybind11::detail
