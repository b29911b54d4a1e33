// The Python module quenlith: declarations only. Conversions and exception
// translation are pybind11's standard ones (the matrix argument adds a fast
// path with the same behaviour, in matrix_argument.h through readers/; file
// names may be path objects, in file_name_argument.h; instance_guards.h
// guards the instance's own state; a save checks for Ctrl-C; search_lists.h
// builds the search's lists with shared ints); the engine does the work.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "graph.h"
#include "instance_guards.h"
#include "interruptible_save.h"
#include "search_lists.h"

namespace py = pybind11;
using quenlith::Graph;

PYBIND11_MODULE(quenlith, m) {
    // Every docstring below is published text, kept word for word as released
    // (even where it reads oddly: the module example shows bfs returning a list,
    // print names three structures); tests/python/test_module.py pins them.
    m.doc() = R"(
        Quenlith - Une librairie de graphes ultra-rapide implémentée en C++
        
        Cette librairie fournit des algorithmes de graphes optimisés pour la performance.
        
        Exemples d'utilisation:
            >>> import quenlith as ql
            >>> graph = ql.Graph([[0, 1], [1, 0]])
            >>> graph.bfs(0)
            [0, 1]
    )";

    py::class_<Graph>(m, "Graph", R"(
        Représente un graphe avec une matrice d'adjacence.
        
        Cette classe permet de créer et manipuler des graphes, et d'exécuter
        divers algorithmes graphiques optimisés.
        
        Args:
            matrix: Matrice d'adjacence (liste de listes d'entiers)
            filename: Chemin vers un fichier contenant la matrice
    )")
        .def(py::init<>(), R"(
        Crée un graphe vide.
        
        Example:
            >>> graph = Graph()
    )")
        .def("__init__", &quenlith_module::init_from_matrix, py::detail::is_new_style_constructor(), py::arg("matrix"),
             R"(
        Crée un graphe à partir d'une matrice d'adjacence.
        
        Args:
            matrix: Matrice d'adjacence représentant le graphe
            
        Example:
            >>> matrix = [[0, 1, 0], [1, 0, 1], [0, 1, 0]]
            >>> graph = Graph(matrix)
    )")
        .def("__init__", &quenlith_module::init_from_file, py::detail::is_new_style_constructor(), py::arg("filename"),
             R"(
        Crée un graphe à partir d'un fichier.
        
        Args:
            filename: Chemin vers le fichier contenant la matrice
            
        Example:
            >>> graph = Graph("mon_graphe.txt")
    )")
        .def("get_num_nodes", &Graph::get_num_nodes, R"(
        Retourne le nombre de nœuds du graphe.
        
        Returns:
            int: Nombre de nœuds dans le graphe
            
        Example:
            >>> nb_nodes = graph.get_num_nodes()
            >>> print(f"Le graphe a {nb_nodes} nœuds")
    )")
        .def("get_is_directed", &Graph::get_is_directed, R"(
        Indique si le graphe est dirigé.
        
        Returns:
            bool: True si le graphe est dirigé, False sinon
    )")
        .def(
            "load_from_file",
            [](Graph& self, const quenlith_module::FileName& filename) { self.load_from_file(filename.value); },
            py::arg("filename"), R"(
        Charge un graphe depuis un fichier.
        
        Args:
            filename: Chemin vers le fichier contenant la matrice
            
        Format du fichier:
            Première ligne: nombre de nœuds
            Lignes suivantes: matrice d'adjacence
            
        Example:
            >>> graph.load_from_file("graphe.txt")
    )")
        .def(
            "save_to_file",
            [](const Graph& self, const quenlith_module::FileName& filename) {
                quenlith_module::save_to_file(self, filename.value);
            },
            py::arg("filename"), R"(
        Sauvegarde le graphe dans un fichier.
        
        Args:
            filename: Chemin où sauvegarder le fichier
    )")
        .def("print", &Graph::print, R"(
        Affiche les structures de données Head, Successeurs et Weights.
        
    )")
        .def(
            "bfs",
            [](const Graph& graph, std::int32_t start) { return quenlith_module::SearchLists{graph.bfs(start)}; },
            py::arg("start"), R"(
        Effectue une exploration en largeur sur le graphique en partant du noeud start.

        Args:
            start: noeud de démarrage pour l'exploration
        )");

    m.attr("__version__") = QUENLITH_VERSION;
}
