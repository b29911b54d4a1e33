# The type stub against the signatures the module renders into its docstrings.
# stubtest cannot read the parameters of compiled functions, so a renamed or
# retyped argument, or overloads out of order, would only show up here.
import ast
import pathlib
import re

import quenlith

STUB = pathlib.Path(__file__).parents[2] / "quenlith.pyi"

# The stub's types where the rendered ones would mislead a checker, and only
# these: the module renders filename as str but also takes bytes, bytearray and
# path objects; it renders the matrix as sequences but also converts
# generators, sets, dictionary views, map and zip objects; it renders start as
# SupportsInt, which admits a float that the module refuses.
RETYPED = {
    "filename: _FileName": "filename: str",
    "matrix: _Many[_Many[typing.SupportsInt]]": (
        "matrix: collections.abc.Sequence[collections.abc.Sequence[typing.SupportsInt]]"
    ),
    "start: typing.SupportsIndex": "start: typing.SupportsInt",
}

# The matrix constructor renders one signature but also reads integer buffers,
# sparse matrices, DLPack tensors and objects with __array__; the stub adds
# those overloads, and only those.
EXTRA_OVERLOADS = [
    "__init__(self: quenlith.Graph, matrix: typing_extensions.Buffer | "
    "collections.abc.Sequence[typing_extensions.Buffer]) -> None",
    "__init__(self: quenlith.Graph, matrix: _SparseMatrix | _DLPackTensor | _ArrayLike) -> None",
]


def stub_signatures():
    tree = ast.parse(STUB.read_text(encoding="utf-8"))
    graph = next(node for node in tree.body if isinstance(node, ast.ClassDef) and node.name == "Graph")
    lines = []
    for function in graph.body:
        if not isinstance(function, ast.FunctionDef):
            continue
        arguments = re.sub(r"^self\b", "self: quenlith.Graph", ast.unparse(function.args))
        for stub_text, rendered in RETYPED.items():
            arguments = arguments.replace(stub_text, rendered)
        lines.append(f"{function.name}({arguments}) -> {ast.unparse(function.returns)}")
    return lines


def runtime_signatures():
    lines = []
    for name, member in vars(quenlith.Graph).items():
        if name.startswith("_") and name != "__init__":
            continue
        doc = member.__doc__
        overloads = re.findall(r"^\d+\. (.*)$", doc, flags=re.MULTILINE)
        lines.extend(overloads or [doc.splitlines()[0]])
    return lines


def test_stub_declares_exactly_the_rendered_signatures_in_order():
    declared = stub_signatures()
    for overload in EXTRA_OVERLOADS:
        assert declared.count(overload) == 1
        declared.remove(overload)
    assert declared == runtime_signatures()
