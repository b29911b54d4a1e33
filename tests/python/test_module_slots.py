# The module definition that each build's entry hands the interpreter: the
# create and exec steps, from 3.12 on the slot that refuses sub-interpreters,
# and no Py_mod_gil slot, so that a free-threaded interpreter would keep the
# lock on for the module, which relies on it in every call. Read through
# ctypes from the definition PyInit_quenlith returns.
import ctypes
import sys

import quenlith

PY_MOD_CREATE, PY_MOD_EXEC, PY_MOD_MULTIPLE_INTERPRETERS = 1, 2, 3
NOT_SUPPORTED = 0


class Slot(ctypes.Structure):
    _fields_ = [("slot", ctypes.c_int), ("value", ctypes.c_void_p)]


class ModuleDefinition(ctypes.Structure):
    """PyModuleDef, its PyModuleDef_Base head included, as a default (not free-threaded) build lays it out."""

    _fields_ = [
        ("ob_refcnt", ctypes.c_ssize_t),
        ("ob_type", ctypes.c_void_p),
        ("m_init", ctypes.c_void_p),
        ("m_index", ctypes.c_ssize_t),
        ("m_copy", ctypes.c_void_p),
        ("m_name", ctypes.c_char_p),
        ("m_doc", ctypes.c_char_p),
        ("m_size", ctypes.c_ssize_t),
        ("m_methods", ctypes.c_void_p),
        ("m_slots", ctypes.POINTER(Slot)),
    ]


def definition():
    entry = ctypes.PyDLL(quenlith.__file__).PyInit_quenlith
    entry.restype = ctypes.POINTER(ModuleDefinition)
    return entry().contents


def test_the_definition_holds_the_documented_slots_and_no_gil_slot():
    found = definition()
    assert (found.m_name, found.m_doc, found.m_size, found.m_methods) == (b"quenlith", None, 0, None)
    slots = []
    while found.m_slots[len(slots)].slot != 0:
        slots.append(found.m_slots[len(slots)])
    assert found.m_slots[len(slots)].value is None
    assert [slot.slot for slot in slots[:2]] == [PY_MOD_CREATE, PY_MOD_EXEC]
    assert all(slot.value for slot in slots[:2])
    if sys.version_info >= (3, 12):
        assert [(slot.slot, slot.value or NOT_SUPPORTED) for slot in slots[2:]] == [
            (PY_MOD_MULTIPLE_INTERPRETERS, NOT_SUPPORTED)
        ]
    else:
        assert slots[2:] == []
