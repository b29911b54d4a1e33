// How a bound method receives its `self`. pybind11 allocates an instance's
// storage lazily and would hand a method that storage unconstructed when the
// instance's __init__ never ran (Graph.__new__, copy.copy of a subclass with
// __getstate__, a method called from a cell's __index__ during __init__), so
// such a self is refused before the storage is touched.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "graph.h"

namespace pybind11::detail {

template <>
class type_caster<quenlith::Graph> : public type_caster_base<quenlith::Graph> {
public:
    bool load(handle src, bool convert) {
        const type_info* graph_type = get_type_info(typeid(quenlith::Graph));
        if (graph_type != nullptr && PyObject_TypeCheck(src.ptr(), graph_type->type)) {
            const value_and_holder v_h = reinterpret_cast<instance*>(src.ptr())->get_value_and_holder(graph_type);
            if (!v_h.holder_constructed()) {
                throw type_error(std::string(Py_TYPE(src.ptr())->tp_name) + ".__init__() was not called on this object");
            }
        }
        return type_caster_base<quenlith::Graph>::load(src, convert);
    }
};

}  // namespace pybind11::detail
