# Builds bench/native.c into build/bench/ with the interpreter's own C compiler
# when the source is newer than the module, and loads it: the bench's floor of
# reading a list of lists and its calibration of the clock.
import importlib.machinery
import importlib.util
import shlex
import subprocess
import sysconfig
from pathlib import Path

SOURCE = Path(__file__).resolve().parent / "native.c"
BUILT = SOURCE.parent.parent / "build" / "bench" / f"bench_native{sysconfig.get_config_var('EXT_SUFFIX')}"


def _build():
    BUILT.parent.mkdir(parents=True, exist_ok=True)
    compiler = shlex.split(sysconfig.get_config_var("CC") or "cc")
    include = sysconfig.get_paths()["include"]
    # -O3: the compiler vectorises the loop over the references, as the library's own reader does by hand.
    command = [*compiler, "-O3", "-shared", "-fPIC", f"-I{include}", str(SOURCE), "-o", str(BUILT)]
    subprocess.run(command, check=True)


def load():
    """The built module, built first if it is missing or older than its source."""
    if not BUILT.exists() or BUILT.stat().st_mtime < SOURCE.stat().st_mtime:
        _build()
    loader = importlib.machinery.ExtensionFileLoader("bench_native", str(BUILT))
    found = importlib.util.spec_from_file_location("bench_native", BUILT, loader=loader)
    module = importlib.util.module_from_spec(found)
    loader.exec_module(module)
    return module
