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

// New in 3.13, as type.__module__ reads it: type's own getter, run on `type`
// whatever its metaclass.
inline PyObject* PyType_GetModuleName(PyTypeObject* type) {
    PyObject* const name = PyUnicode_InternFromString("__module__");
    if (name == nullptr) return nullptr;
    PyObject* const getter = _PyType_Lookup(&PyType_Type, name);  // borrowed
    Py_DECREF(name);
    return Py_TYPE(getter)->tp_descr_get(getter, reinterpret_cast<PyObject*>(type),
                                         reinterpret_cast<PyObject*>(Py_TYPE(type)));
}

// New in 3.13: a static type's tp_name; for a heap type, its __module__, a dot
// and its __qualname__, or the __qualname__ alone when the module is builtins,
// __main__ or not a str.
inline PyObject* PyType_GetFullyQualifiedName(PyTypeObject* type) {
    if (!PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE)) return PyUnicode_FromString(type->tp_name);
    PyObject* const qualname = Py_NewRef(reinterpret_cast<PyHeapTypeObject*>(type)->ht_qualname);
    PyObject* const module = PyType_GetModuleName(type);
    if (module == nullptr) {
        Py_DECREF(qualname);
        return nullptr;
    }
    const bool named = PyUnicode_Check(module) && PyUnicode_CompareWithASCIIString(module, "builtins") != 0 &&
                       PyUnicode_CompareWithASCIIString(module, "__main__") != 0;
    PyObject* const full = named ? PyUnicode_FromFormat("%U.%U", module, qualname) : Py_NewRef(qualname);
    Py_DECREF(module);
    Py_DECREF(qualname);
    return full;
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
