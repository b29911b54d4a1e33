# The pyperf program that bench.ab runs for one version of quenlith: it loads
# the module from the folder it is given and times Graph(matrix) on the input
# saved for each case named (a sparse matrix, a dense array or its lists).
# pyperf starts the worker processes, calibrates the loops and records every
# value; --append adds a round to the version's file.
import sys
from pathlib import Path

import pyperf

from bench.ab import load_input


def _pass_on(command, arguments):
    """The options that pyperf's worker processes need to time the same thing."""
    command.extend(("--module", arguments.module, *(f"--case={case}" for case in arguments.case)))


def main():
    runner = pyperf.Runner(program_args=("-m", "bench.ab_timing"), add_cmdline_args=_pass_on)
    runner.argparser.add_argument("--module", required=True, help="folder holding the quenlith module to time")
    runner.argparser.add_argument(
        "--case", action="append", default=[], help="NAME=PATH: a benchmark's name and its input's .npz file"
    )
    arguments = runner.parse_args()
    sys.path.insert(0, arguments.module)
    import quenlith

    if Path(quenlith.__file__).parent != Path(arguments.module):
        raise SystemExit(f"loaded {quenlith.__file__}, not the module in {arguments.module}")
    for case in arguments.case:
        name, _, path = case.rpartition("=")
        runner.bench_func(name, quenlith.Graph, load_input(name, path))


if __name__ == "__main__":
    main()
