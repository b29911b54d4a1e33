/* The bench's two measures that Python is too slow to make: the least a
   construction from a list of lists must do (read every cell's reference once)
   and the processor's clock, from a chain of dependent additions. Built by
   bench/native.py into build/bench/ with the interpreter's own compiler. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdint.h>

/* Counts the cells that are not the cached 0, comparing references only: no
   construction can know a cell's value without reading its reference, and the
   loop is left to the compiler to vectorise. */
static PyObject* count_cell_refs(PyObject* self, PyObject* matrix) {
    (void)self;
    if (!PyList_Check(matrix)) {
        PyErr_SetString(PyExc_TypeError, "a list of lists");
        return NULL;
    }
    PyObject* zero = PyLong_FromLong(0);
    Py_ssize_t nonzero = 0;
    const Py_ssize_t rows = PyList_GET_SIZE(matrix);
    for (Py_ssize_t i = 0; i < rows; ++i) {
        PyObject* row = PyList_GET_ITEM(matrix, i);
        if (!PyList_Check(row)) {
            Py_DECREF(zero);
            PyErr_SetString(PyExc_TypeError, "a list of lists");
            return NULL;
        }
        PyObject* const* cells = ((PyListObject*)row)->ob_item;
        const Py_ssize_t n = PyList_GET_SIZE(row);
        for (Py_ssize_t j = 0; j < n; ++j) nonzero += cells[j] != zero;
    }
    Py_DECREF(zero);
    return PyLong_FromSsize_t(nonzero);
}

/* One addition that the compiler may neither fold into the next nor drop. */
static inline uint64_t add_one(uint64_t x) {
#if defined(__GNUC__)
    __asm__ volatile("" : "+r"(x));
#endif
    return x + 1;
}

/* `count` additions, each waiting for the one before: one cycle each at
   least, so count / time is at most the clock the core ran at. Eight a turn,
   so that the loop's own counting hides behind the chain. */
static PyObject* add_chain(PyObject* self, PyObject* argument) {
    (void)self;
    const long long count = PyLong_AsLongLong(argument);
    if (count < 0 && PyErr_Occurred()) return NULL;
    uint64_t x = 0;
    for (long long i = 0; i < count; i += 8) {
        for (int k = 0; k < 8; ++k) x = add_one(x);
    }
    return PyLong_FromUnsignedLongLong(x);
}

static PyMethodDef methods[] = {
    {"count_cell_refs", count_cell_refs, METH_O, "Cells of a list of lists that are not the cached 0."},
    {"add_chain", add_chain, METH_O, "Runs that many dependent additions; returns their sum."},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, "bench_native", NULL, -1, methods};

PyMODINIT_FUNC PyInit_bench_native(void) { return PyModule_Create(&module); }
