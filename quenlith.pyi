# Type stub for the compiled module quenlith, so that editors and type
# checkers know its API and show its help in English (the module's own
# docstrings are French); installed beside the extension module.
import collections.abc
import os
import typing

import typing_extensions

__version__: str

# What Graph(matrix) needs of a sparse matrix (scipy.sparse arrays and matrices
# of every format) and of a DLPack tensor (torch, jax, ...): protocols, so that
# no stub of scipy or of a tensor library is needed. The module also reads a
# sparse matrix's `shape`, left out here: without scipy's stubs pyright cannot
# read it as a property on scipy's matrix classes (csr_matrix, ...).
@typing.type_check_only
class _SparseMatrix(typing.Protocol):
    @property
    def format(self) -> str: ...
    def tocsr(self) -> typing.Any: ...

@typing.type_check_only
class _DLPackTensor(typing.Protocol):
    def __dlpack__(self) -> typing.Any: ...
    def __dlpack_device__(self) -> tuple[int, int]: ...

# And what it needs of a pandas DataFrame, an xarray DataArray and any other
# object that converts to a numpy array.
@typing.type_check_only
class _ArrayLike(typing.Protocol):
    def __array__(self) -> typing.Any: ...

# What every filename argument takes.
_FileName: typing.TypeAlias = str | bytes | bytearray | os.PathLike[str] | os.PathLike[bytes]

_T = typing.TypeVar("_T")
# The rows of a matrix, or the cells of a row, as the module converts them: any
# sequence, or a generator, set, dictionary view, map or zip object (each made
# a tuple first); not a bare iterator, nor a dictionary.
_Many: typing.TypeAlias = (
    collections.abc.Sequence[_T]
    | collections.abc.Generator[_T, typing.Any, typing.Any]
    | collections.abc.Set[_T]
    | collections.abc.ValuesView[_T]
    | map[_T]
    | zip[_T]
)

class Graph:
    """A weighted directed graph, stored by source and by target in compressed-row form.

    Built from a square adjacency matrix, whose entry (i, j) != 0 is an arc i -> j of
    that weight (a 32-bit signed integer), or from a matrix text file.

    Warning: a graph without a cycle is renumbered in topological order when it is
    built or loaded, so that every arc goes from a smaller to a larger number, and the
    mapping is not kept: bfs, save_to_file and print use the new numbers. A graph with
    a cycle keeps the numbering of the matrix rows.
    """

    @typing.overload
    def __init__(self) -> None:
        """An empty graph of 0 nodes."""

    @typing.overload
    def __init__(self, matrix: _Many[_Many[typing.SupportsInt]]) -> None:
        """The graph of a square adjacency matrix given as rows of integers.

        Args:
            matrix: n rows of n integers (lists, tuples or other sequences; also
                generators, sets, dictionary views, map and zip objects); a cell
                that is not 0 is an arc of that weight.

        Raises:
            TypeError: a cell is not an integer in the 32-bit signed range (a Python
                float is refused).
            ValueError: the matrix is not square ("Adjacency matrix must be square").
            MemoryError: memory ran out.

        Warning: a graph without a cycle is renumbered in topological order.
        """

    # The same constructor: numpy arrays and other integer buffers, and lists of
    # one-dimensional ones, which the module reads in place.
    @typing.overload
    def __init__(self, matrix: typing_extensions.Buffer | collections.abc.Sequence[typing_extensions.Buffer]) -> None:
        """The graph of a square matrix in an integer buffer, read in place.

        Args:
            matrix: a two-dimensional numpy array (any integer dtype or bool, any
                layout), memoryview or other integer buffer, or a list of
                one-dimensional ones as rows.

        Raises:
            TypeError: a floating-point or complex dtype, an array of one or three
                dimensions, or a value outside the 32-bit signed range.
            ValueError: the matrix is not square ("Adjacency matrix must be square").
            MemoryError: memory ran out.

        Warning: a graph without a cycle is renumbered in topological order.
        """

    # And sparse matrices and DLPack tensors, also read without a dense copy,
    # and objects that give a numpy array.
    @typing.overload
    def __init__(self, matrix: _SparseMatrix | _DLPackTensor | _ArrayLike) -> None:
        """The graph of a scipy.sparse matrix, a DLPack tensor or an object giving an array.

        Args:
            matrix: a scipy.sparse array or matrix of any format (repeated entries
                add up, stored zeros are no arc), a DLPack tensor on the CPU (torch,
                jax) with an integer dtype, or an object with __array__ (a pandas
                DataFrame: by position, labels not kept), read as the array it gives.

        Raises:
            TypeError: floating-point, complex or object data, a value outside the
                32-bit signed range, or a tensor on another device.
            ValueError: the matrix is not square, is malformed ("Sparse matrix is
                malformed: ...") or has more than 2147483647 rows or arcs.
            MemoryError: memory ran out.

        Warning: a graph without a cycle is renumbered in topological order.
        """

    # The module renders filename as str but also takes bytes, bytearray and
    # path objects (os.PathLike of str or bytes, such as pathlib.Path).
    @typing.overload
    def __init__(self, filename: _FileName) -> None:
        """The graph in a matrix text file: the node count, then the matrix row by row.

        Args:
            filename: the file's path: str (as UTF-8), bytes, bytearray or a path object.

        Raises:
            RuntimeError: "Cannot open file: NAME" or "Cannot read file: NAME".
            ValueError: a malformed file ('Invalid matrix file "NAME": ...'), a negative
                node count ("vector too long") or a NUL in the name.
            MemoryError: memory ran out.

        Warning: a graph without a cycle is renumbered in topological order.
        """

    def get_num_nodes(self) -> int:
        """The number of nodes.

        Returns:
            The node count, an int.
        """

    def get_is_directed(self) -> bool:
        """A flag the library keeps and never sets: always False, though every arc is directed.

        Returns:
            False.
        """

    def load_from_file(self, filename: _FileName) -> None:
        """Replaces the graph with the one in a matrix text file, as Graph(filename) reads it.

        Args:
            filename: as for Graph(filename).

        Raises:
            The errors of Graph(filename), for a file that cannot be opened or read
            (RuntimeError), is malformed, has a negative node count or a name with a
            NUL (ValueError). A failed load leaves the graph as it was.

        Warning: a graph without a cycle is renumbered in topological order.
        """

    def save_to_file(self, filename: _FileName) -> None:
        """Writes the graph as a matrix text file, in its current numbering.

        Args:
            filename: the file's path: str (as UTF-8), bytes, bytearray or a path object.

        Raises:
            RuntimeError: "Cannot open file: NAME" or "Cannot write file: NAME".
            ValueError: a NUL in the name.
        """

    def print(self) -> None:
        """Writes the graph's eight arrays, each under its header line, to the process's
        standard output (file descriptor 1, not sys.stdout), without flushing it.
        """

    def bfs(self, start: typing.SupportsIndex) -> tuple[list[int], list[int]]:
        """Breadth-first search from a node; arcs are counted, weights ignored.

        Args:
            start: the node to start from, in the graph's current numbering (an int,
                a numpy integer or any object with __index__).

        Returns:
            (distances, parents), one entry per node: the start has distance 0 and
            parent -1; a node that cannot be reached has distance 2147483647 and
            parent -1.

        Raises:
            IndexError: start is not a node (a French message: "Erreur dans bfs():
                start doit être entre 0 et num_nodes - 1").
            TypeError: start is not an integer in the 32-bit signed range.
        """
