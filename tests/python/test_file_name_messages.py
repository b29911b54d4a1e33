# File names in the "Cannot open/read/write file" messages: unchanged when
# Python's strict decoder takes them as UTF-8, their bytes escaped otherwise,
# so a bytes name never turns the RuntimeError into a UnicodeDecodeError.
import os

import pytest
from hypothesis import given
from hypothesis import strategies as st

from quenlith import Graph
from support import raises_exactly

TWO_CYCLE = [[0, 1], [1, 0]]


def shown(name: bytes) -> str:
    """The name as the messages show it, modelled on Python's own decoder."""
    try:
        return name.decode("utf-8", "strict")
    except UnicodeDecodeError:
        return "".join(chr(b) if 0x20 <= b < 0x7F else f"\\x{b:02x}" for b in name)


def test_shown_matches_the_escaping_of_invalid_bytes():
    assert shown(b"missing\xff.txt") == "missing\\xff.txt"
    assert shown("é".encode()) == "é"


def failures(folder: bytes):
    """(call, message) for each message that carries a file name."""
    missing = os.path.join(folder, b"missing\xff.txt")
    no_folder = os.path.join(folder, b"no-folder\xff", b"g.txt")
    cases = [
        (lambda: Graph(missing), f"Cannot open file: {shown(missing)}"),
        (lambda: Graph(TWO_CYCLE).load_from_file(missing), f"Cannot open file: {shown(missing)}"),
        (lambda: Graph(TWO_CYCLE).save_to_file(no_folder), f"Cannot open file: {shown(no_folder)}"),
    ]
    directory = os.path.join(folder, b"dir\xff")
    try:
        os.mkdir(directory)
    except (OSError, UnicodeDecodeError):  # names must be valid UTF-16 (Windows) or UTF-8 (APFS)
        pass
    else:
        cases += [
            (lambda: Graph(directory), f"Cannot read file: {shown(directory)}"),
            (lambda: Graph(TWO_CYCLE).load_from_file(bytearray(directory)), f"Cannot read file: {shown(directory)}"),
        ]
    if os.path.exists("/dev/full"):
        full = os.path.join(folder, b"full\xff")
        os.symlink(b"/dev/full", full)
        cases.append((lambda: Graph(TWO_CYCLE).save_to_file(full), f"Cannot write file: {shown(full)}"))
    return cases


def test_invalid_utf8_names_are_escaped_in_every_message(tmp_path):
    for call, message in failures(os.fsencode(tmp_path)):
        assert "\\xff" in message
        with raises_exactly(RuntimeError, message):
            call()


# Valid UTF-8 at its edges, then what Python's strict decoder refuses.
NAME_BYTES = {
    "accents": "é-ñ-中-😀".encode(),
    "last before surrogates": b"\xed\x9f\xbf",
    "first after surrogates": b"\xee\x80\x80",
    "U+10FFFF": b"\xf4\x8f\xbf\xbf",
    "control byte in valid text": "é\x01".encode(),
    "overlong slash, two bytes": b"\xc0\xaf",
    "overlong, three bytes": b"\xe0\x80\xaf",
    "overlong, four bytes": b"\xf0\x80\x80\xaf",
    "surrogate U+D800": b"\xed\xa0\x80",
    "surrogate U+DFFF": b"\xed\xbf\xbf",
    "above U+10FFFF": b"\xf4\x90\x80\x80",
    "lead F5": b"\xf5\x80\x80\x80",
    "cut sequence": b"\xe2\x82",
    "lone continuation": b"\x80",
}


@pytest.mark.parametrize("piece", NAME_BYTES.values(), ids=NAME_BYTES.keys())
def test_name_shown_as_pythons_decoder_reads_it(piece, tmp_path):
    name = os.path.join(os.fsencode(tmp_path), b"g" + piece + b".txt")
    with raises_exactly(RuntimeError, f"Cannot open file: {shown(name)}"):
        Graph(name)


@given(piece=st.binary(min_size=1, max_size=8).filter(lambda b: b"\0" not in b and b"/" not in b))
def test_any_name_bytes_give_the_open_error(piece):
    name = b"/nonexistent-folder-of-quenlith/" + piece
    with raises_exactly(RuntimeError, f"Cannot open file: {shown(name)}"):
        Graph(name)
