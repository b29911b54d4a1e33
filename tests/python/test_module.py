# The module as Python sees it: docstrings, signatures, version, the members
# of Graph and their order, and the class's options.
import weakref

import pytest

import quenlith
from quenlith import Graph
from support import run_python

MODULE_DOC = (
    "\n        Quenlith - Une librairie de graphes ultra-rapide implémentée en C++\n        \n"
    "        Cette librairie fournit des algorithmes de graphes optimisés pour la performance.\n        \n"
    "        Exemples d'utilisation:\n            >>> import quenlith as ql\n"
    "            >>> graph = ql.Graph([[0, 1], [1, 0]])\n            >>> graph.bfs(0)\n"
    "            [0, 1]\n    "
)

CLASS_DOC = (
    "\n        Représente un graphe avec une matrice d'adjacence.\n        \n"
    "        Cette classe permet de créer et manipuler des graphes, et d'exécuter\n"
    "        divers algorithmes graphiques optimisés.\n        \n        Args:\n"
    "            matrix: Matrice d'adjacence (liste de listes d'entiers)\n"
    "            filename: Chemin vers un fichier contenant la matrice\n    "
)

# The three constructors in registration order: (signature line, docstring).
INIT_OVERLOADS = [
    (
        "__init__(self: quenlith.Graph) -> None",
        "\n        Crée un graphe vide.\n        \n        Example:\n            >>> graph = Graph()\n    ",
    ),
    (
        "__init__(self: quenlith.Graph, matrix: "
        "collections.abc.Sequence[collections.abc.Sequence[typing.SupportsInt]]) -> None",
        "\n        Crée un graphe à partir d'une matrice d'adjacence.\n        \n        Args:\n"
        "            matrix: Matrice d'adjacence représentant le graphe\n            \n"
        "        Example:\n            >>> matrix = [[0, 1, 0], [1, 0, 1], [0, 1, 0]]\n"
        "            >>> graph = Graph(matrix)\n    ",
    ),
    (
        "__init__(self: quenlith.Graph, filename: str) -> None",
        "\n        Crée un graphe à partir d'un fichier.\n        \n        Args:\n"
        "            filename: Chemin vers le fichier contenant la matrice\n            \n"
        '        Example:\n            >>> graph = Graph("mon_graphe.txt")\n    ',
    ),
]

# The single-overload methods in registration order: (name, signature line, docstring).
METHODS = [
    (
        "get_num_nodes",
        "get_num_nodes(self: quenlith.Graph) -> int",
        "\n        Retourne le nombre de nœuds du graphe.\n        \n        Returns:\n"
        "            int: Nombre de nœuds dans le graphe\n            \n        Example:\n"
        "            >>> nb_nodes = graph.get_num_nodes()\n"
        '            >>> print(f"Le graphe a {nb_nodes} nœuds")\n    ',
    ),
    (
        "get_is_directed",
        "get_is_directed(self: quenlith.Graph) -> bool",
        "\n        Indique si le graphe est dirigé.\n        \n        Returns:\n"
        "            bool: True si le graphe est dirigé, False sinon\n    ",
    ),
    (
        "load_from_file",
        "load_from_file(self: quenlith.Graph, filename: str) -> None",
        "\n        Charge un graphe depuis un fichier.\n        \n        Args:\n"
        "            filename: Chemin vers le fichier contenant la matrice\n            \n"
        "        Format du fichier:\n            Première ligne: nombre de nœuds\n"
        "            Lignes suivantes: matrice d'adjacence\n            \n        Example:\n"
        '            >>> graph.load_from_file("graphe.txt")\n    ',
    ),
    (
        "save_to_file",
        "save_to_file(self: quenlith.Graph, filename: str) -> None",
        "\n        Sauvegarde le graphe dans un fichier.\n        \n        Args:\n"
        "            filename: Chemin où sauvegarder le fichier\n    ",
    ),
    (
        "print",
        "print(self: quenlith.Graph) -> None",
        "\n        Affiche les structures de données Head, Successeurs et Weights.\n        \n    ",
    ),
    (
        "bfs",
        "bfs(self: quenlith.Graph, start: typing.SupportsInt) -> tuple[list[int], list[int]]",
        "\n        Effectue une exploration en largeur sur le graphique en partant du noeud start.\n\n"
        "        Args:\n            start: noeud de démarrage pour l'exploration\n        ",
    ),
]


def test_module_attributes():
    assert quenlith.__version__ == "0.1.0"
    assert quenlith.__doc__ == MODULE_DOC
    public = {name for name in vars(quenlith) if not name.startswith("__")}
    assert public == {"Graph"}


def test_class_identity_and_docstring():
    assert Graph.__doc__ == CLASS_DOC
    assert Graph.__module__ == "quenlith"
    assert Graph.__qualname__ == "Graph"
    assert repr(Graph) == "<class 'quenlith.Graph'>"


@pytest.mark.parametrize(("name", "signature", "docstring"), METHODS, ids=[m[0] for m in METHODS])
def test_method_doc(name, signature, docstring):
    assert getattr(Graph, name).__doc__ == f"{signature}\n\n{docstring}\n"


def test_constructor_doc_lists_the_overloads_in_order():
    entries = [f"{i}. {sig}\n\n{doc}\n" for i, (sig, doc) in enumerate(INIT_OVERLOADS, 1)]
    expected = "__init__(*args, **kwargs)\nOverloaded function.\n\n" + "\n".join(entries)
    assert Graph.__init__.__doc__ == expected


def test_members_in_registration_order():
    members = [name for name in vars(Graph) if not (name.startswith("__") and name.endswith("__"))]
    assert members == ["_pybind11_conduit_v1_"] + [m[0] for m in METHODS]
    assert "__init__" in vars(Graph)


def test_constructor_type_error_lists_the_three_signatures():
    with pytest.raises(TypeError) as info:
        Graph(3.5)
    message = str(info.value)
    listed = [
        "1. quenlith.Graph()",
        "2. quenlith.Graph(matrix: collections.abc.Sequence[collections.abc.Sequence[typing.SupportsInt]])",
        "3. quenlith.Graph(filename: str)",
    ]
    positions = [message.find(line) for line in listed]
    assert -1 not in positions and positions == sorted(positions), message


def test_method_type_error_names_the_method_and_its_signature():
    with pytest.raises(TypeError) as info:
        Graph([[0]]).bfs("0")
    assert str(info.value).startswith("bfs(): ")
    assert "(self: quenlith.Graph, start: typing.SupportsInt) -> tuple[list[int], list[int]]" in str(info.value)


@pytest.mark.parametrize(("name", "args"), [("get_num_nodes", ()), ("bfs", (0,)), ("print", ())])
def test_method_refuses_a_self_that_is_not_a_graph(name, args):
    with pytest.raises(TypeError):
        getattr(Graph, name)(object(), *args)


def test_instances_have_no_attribute_dictionary():
    graph = Graph()
    with pytest.raises(AttributeError):
        graph.extra = 1
    assert not hasattr(graph, "__dict__")


def test_instances_accept_weak_references():
    graph = Graph([[0, 1], [1, 0]])
    ref = weakref.ref(graph)
    assert ref() is graph
    del graph
    assert ref() is None


def test_class_can_be_subclassed():
    class Labelled(Graph):
        def label(self):
            return f"{self.get_num_nodes()} nodes"

    graph = Labelled([[0, 1], [1, 0]])
    graph.note = "subclasses get a dictionary"
    assert isinstance(graph, Graph)
    assert graph.label() == "2 nodes"
    assert graph.bfs(1) == ([1, 0], [1, -1])


def test_a_child_process_imports_the_module_under_test():
    # The tests that run a child would otherwise test another build of the
    # module than the one under test (the sanitizers', the portable one).
    child = run_python("import quenlith; print(quenlith.__file__)")
    assert child.returncode == 0, child.stderr.decode()
    assert child.stdout.decode().strip() == quenlith.__file__
