// The search's result as Python receives it: a tuple of two new lists of
// ints, as pybind11's own conversion of the pair gives, but built with one
// int object per distinct distance, one for the unreached mark, and one per
// run of equal parents, instead of one per entry. Equal entries may then be
// the same object; their values, and the lists' types, are unchanged.
#pragma once

#include <Python.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "graph.h"

namespace quenlith_module {

// The engine's (distances, parents), on its way to Python.
struct SearchLists {
    std::pair<quenlith::IndexList, quenlith::IndexList> result;
};

namespace search_lists {

// A new int object; throws the Python error when none can be made.
inline PyObject* new_int(std::int32_t value) {
    PyObject* const number = PyLong_FromLong(value);
    if (number == nullptr) throw pybind11::error_already_set();
    return number;
}

// Hands out one shared int object for each distance; the levels of a search
// are few, so every entry after the first of its level costs one reference.
class SharedDistances {
public:
    SharedDistances() : unreached(new_int(quenlith::kUnreached)) {}
    ~SharedDistances() {
        Py_DECREF(unreached);
        for (PyObject* level : levels) Py_XDECREF(level);
    }
    SharedDistances(const SharedDistances&) = delete;
    SharedDistances& operator=(const SharedDistances&) = delete;

    // A new reference to the object for `distance`.
    PyObject* get(std::int32_t distance) {
        PyObject* object = unreached;
        if (distance != quenlith::kUnreached) {
            const auto level = static_cast<std::size_t>(distance);
            if (level >= levels.size()) levels.resize(level + 1, nullptr);
            if (levels[level] == nullptr) levels[level] = new_int(distance);
            object = levels[level];
        }
        Py_INCREF(object);
        return object;
    }

private:
    PyObject* unreached;
    std::vector<PyObject*> levels;
};

// A list whose items `item(i)` makes, as new references.
template <typename Item>
pybind11::list list_of(std::size_t size, Item item) {
    pybind11::list list(size);
    for (std::size_t i = 0; i < size; ++i) PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), item(i));
    return list;
}

inline pybind11::list distance_list(const quenlith::IndexList& distances) {
    SharedDistances shared;
    return list_of(distances.size(), [&](std::size_t i) { return shared.get(distances[i]); });
}

// Parents come in runs: a node's children join the queue together, and
// those reached from one parent often have neighbouring numbers.
inline pybind11::list parent_list(const quenlith::IndexList& parents) {
    pybind11::object last;
    std::int32_t last_value = 0;
    return list_of(parents.size(), [&](std::size_t i) {
        if (!last || parents[i] != last_value) {
            last = pybind11::reinterpret_steal<pybind11::object>(new_int(parents[i]));
            last_value = parents[i];
        }
        return last.inc_ref().ptr();
    });
}

}  // namespace search_lists
}  // namespace quenlith_module

namespace pybind11::detail {

// Only returned, never taken; its name is the pair's, so the signature reads
// as before.
template <>
struct type_caster<quenlith_module::SearchLists> {
    static constexpr auto name = make_caster<std::pair<quenlith::IndexList, quenlith::IndexList>>::name;

    static handle cast(quenlith_module::SearchLists&& lists, return_value_policy, handle) {
        pybind11::list distances = quenlith_module::search_lists::distance_list(lists.result.first);
        quenlith::IndexList().swap(lists.result.first);  // freed before the second list is made
        pybind11::list parents = quenlith_module::search_lists::parent_list(lists.result.second);
        return pybind11::make_tuple(std::move(distances), std::move(parents)).release();
    }
};

}  // namespace pybind11::detail
