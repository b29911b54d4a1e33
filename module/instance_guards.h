// A Graph instance's own state as the bindings see it. pybind11 allocates an
// instance's storage lazily and would hand a method that storage unconstructed
// when the instance's __init__ never ran (Graph.__new__, copy.copy of a
// subclass with __getstate__, a method called from a cell's __index__ during
// __init__), so such a self is refused before the storage is touched; and the
// matrix constructor refuses an instance that got its record while the matrix
// was being converted.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "file_name_argument.h"
#include "graph.h"
#include "matrix_argument.h"

namespace pybind11::detail {

template <>
class type_caster<quenlith::Graph> : public type_caster_base<quenlith::Graph> {
public:
    bool load(handle src, bool convert) {
        const type_info* graph_type = get_type_info(typeid(quenlith::Graph));
        if (graph_type != nullptr && PyObject_TypeCheck(src.ptr(), graph_type->type)) {
            const value_and_holder v_h = reinterpret_cast<instance*>(src.ptr())->get_value_and_holder(graph_type);
            if (!v_h.holder_constructed()) {
                throw type_error(std::string(Py_TYPE(src.ptr())->tp_name) +
                                 ".__init__() was not called on this object");
            }
        }
        return type_caster_base<quenlith::Graph>::load(src, convert);
    }
};

}  // namespace pybind11::detail

namespace quenlith_module {

// The constructors that take an argument, as py::init would write them, with
// one check more: a cell's __index__ (or a row's __len__, or a path's
// __fspath__) may run __init__ on this same instance while the argument is
// converted, and a second record attached over that one would leave
// pybind11's registry of instances pointing at a lost record.
inline void refuse_second_record(const pybind11::detail::value_and_holder& self, const char* argument) {
    if (self.holder_constructed() || self.instance_registered()) {
        throw pybind11::type_error(std::string("Graph.__init__() ran again while its ") + argument +
                                   " was being converted");
    }
}

inline void init_from_matrix(pybind11::detail::value_and_holder& self, MatrixArgument matrix) {
    refuse_second_record(self, "matrix");
    pybind11::detail::initimpl::construct<pybind11::class_<quenlith::Graph>>(self, std::move(matrix).build(), false);
}

inline void init_from_file(pybind11::detail::value_and_holder& self, FileName filename) {
    refuse_second_record(self, "file name");
    pybind11::detail::initimpl::construct<pybind11::class_<quenlith::Graph>>(
        self, std::make_unique<quenlith::Graph>(filename.value), false);
}

}  // namespace quenlith_module
