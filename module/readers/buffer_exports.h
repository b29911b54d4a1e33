// The buffer exports of one read, held together and released together: the
// rows of a dense matrix, the arrays of a sparse one, each exported once and
// read while held.
#pragma once

#include <Python.h>

#include <cstddef>
#include <memory>

namespace quenlith_module {

// Buffer exports held for the length of one read, released together.
class BufferExports {
public:
    explicit BufferExports(std::size_t capacity) : views(std::make_unique<Py_buffer[]>(capacity)) {}
    BufferExports(const BufferExports&) = delete;
    BufferExports& operator=(const BufferExports&) = delete;
    ~BufferExports() {
        for (std::size_t k = 0; k < held; ++k) PyBuffer_Release(&views[k]);
    }

    // The object's export with its strides and format, or null (no Python
    // error left) when it has none of that kind.
    const Py_buffer* acquire(PyObject* object) {
        if (PyObject_GetBuffer(object, &views[held], PyBUF_RECORDS_RO) != 0) {
            PyErr_Clear();
            return nullptr;
        }
        return &views[held++];
    }
    // The k-th export acquired.
    const Py_buffer& view(std::size_t k) const { return views[k]; }

private:
    std::unique_ptr<Py_buffer[]> views;
    std::size_t held = 0;
};

}  // namespace quenlith_module
