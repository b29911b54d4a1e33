# File names in the "Cannot open/read/write file" messages, as Python meets
# them: whatever the bytes of a name, the RuntimeError's message decodes, and
# shows the name as Python's strict decoder reads it (unchanged when it is
# UTF-8, its bytes escaped otherwise), never a UnicodeDecodeError. Which bytes
# are escaped, in every message of every member, is the engine suite's
# (message_text_test.cpp).
from hypothesis import given
from hypothesis import strategies as st

from quenlith import Graph
from support import raises_exactly


def shown(name: bytes) -> str:
    """The name as the messages show it, modelled on Python's own decoder."""
    try:
        return name.decode("utf-8", "strict")
    except UnicodeDecodeError:
        return "".join(chr(b) if 0x20 <= b < 0x7F else f"\\x{b:02x}" for b in name)


def test_shown_matches_the_escaping_of_invalid_bytes():
    assert shown(b"missing\xff.txt") == "missing\\xff.txt"
    assert shown("é".encode()) == "é"


@given(piece=st.binary(min_size=1, max_size=8).filter(lambda b: b"\0" not in b and b"/" not in b))
def test_any_name_bytes_give_the_open_error(piece):
    name = b"/nonexistent-folder-of-quenlith/" + piece
    with raises_exactly(RuntimeError, f"Cannot open file: {shown(name)}"):
        Graph(name)
