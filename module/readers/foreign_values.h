// Attributes and integers read from objects the module does not know, so
// that their own errors reach the caller unchanged: hasattr() would print a
// property's OSError as "Exception ignored" and answer no, and a cast would
// replace an __index__'s error with pybind11's.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <limits>
#include <string>

#include "python_compat.h"

namespace quenlith_module {

// The attribute, or a null object when there is none; any other error is raised.
inline pybind11::object optional_attr(pybind11::handle object, const char* name) {
    PyObject* value = nullptr;
    if (PyObject_GetOptionalAttrString(object.ptr(), name, &value) < 0) throw pybind11::error_already_set();
    return pybind11::reinterpret_steal<pybind11::object>(value);
}

// The object's type as Python names it in messages: numpy.ndarray, NoneType.
inline std::string type_name(pybind11::handle object) {
    const auto name =
        pybind11::reinterpret_steal<pybind11::object>(PyType_GetFullyQualifiedName(Py_TYPE(object.ptr())));
    if (!name) throw pybind11::error_already_set();
    return name.cast<std::string>();
}

// Any object with __index__, as an int64 saturated at its limits.
inline std::int64_t saturated_index(pybind11::handle value) {
    const auto index = pybind11::reinterpret_steal<pybind11::object>(PyNumber_Index(value.ptr()));
    if (!index) throw pybind11::error_already_set();
    int overflow = 0;
    const long long result = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow != 0) {
        return overflow > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

}  // namespace quenlith_module
