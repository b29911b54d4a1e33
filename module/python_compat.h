// The C-API calls this module uses that are newer than CPython 3.10, defined
// for the interpreters that lack them with the same results and errors, so
// one source builds for 3.10 to 3.14. Where the interpreter has a call, its
// own is used and this header adds nothing.
#pragma once

#include <Python.h>

#if PY_VERSION_HEX < 0x030D0000
// New in 3.13, as a public name for what 3.7 to 3.12 call _PyObject_LookupAttr:
// 1 and the attribute, 0 and null when there is none (no AttributeError is
// left set, and for ordinary classes none is made), -1 and null on any other
// error.
inline int PyObject_GetOptionalAttrString(PyObject* object, const char* name, PyObject** result) {
    PyObject* const interned = PyUnicode_InternFromString(name);
    if (interned == nullptr) {
        *result = nullptr;
        return -1;
    }
    const int found = _PyObject_LookupAttr(object, interned, result);
    Py_DECREF(interned);
    return found;
}
#endif

#if PY_VERSION_HEX < 0x030C0000
// New in 3.12. Before it an int keeps its signed digit count in ob_size and a
// compact one (a single digit, below 2**30) has |ob_size| <= 1.
inline int PyUnstable_Long_IsCompact(const PyLongObject* number) {
    const Py_ssize_t size = Py_SIZE(number);
    return -1 <= size && size <= 1;
}

// A zero may have no digit allocated at all: its digit is not read.
inline Py_ssize_t PyUnstable_Long_CompactValue(const PyLongObject* number) {
    const Py_ssize_t size = Py_SIZE(number);
    return size == 0 ? 0 : size * static_cast<Py_ssize_t>(number->ob_digit[0]);
}
#endif
