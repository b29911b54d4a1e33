# Describes the machine and the library versions that a run's figures came from,
# and the clock that the bench holds every figure against.
import datetime
import functools
import importlib.metadata
import os
import platform
import re
import time

from bench import native

# Additions in one calibration of the clock: some 20 ms at 4 GHz.
CHAIN_ADDITIONS = 80_000_000


def _proc_field(path, name):
    with open(path) as file:
        match = re.search(rf"^{name}\s*:\s*(.+)$", file.read(), re.M)
    return match.group(1).strip() if match else "unknown"


def describe(libraries):
    return {
        "cpu": _proc_field("/proc/cpuinfo", "model name"),
        "cores": os.cpu_count(),
        "memory_gib": round(int(_proc_field("/proc/meminfo", "MemTotal").split()[0]) / 2**20, 1),
        "python": platform.python_version(),
        "system": f"{platform.system()} {platform.release()}",
        # Other work on the machine slows every library at random: this shows how much there was.
        "load_average": round(os.getloadavg()[0], 2),
        "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "clock_ghz": round(clock_hz() / 1e9, 2),
        "versions": {name: importlib.metadata.version(name) for name in libraries},
    }


@functools.cache
def clock_hz():
    """The fastest clock a core runs at, as far as the bench can tell: the highest of the kernel's figures and of
    a chain of dependent additions (one a cycle at most, so the chain's rate is a clock the core reached). The
    highest, so that a figure is refused only when it is below one cycle even at that clock."""
    with open("/proc/cpuinfo") as file:
        listed = [float(mhz) * 1e6 for mhz in re.findall(r"^cpu MHz\s*:\s*([\d.]+)", file.read(), re.M)]
    add_chain = native.load().add_chain
    measured = []
    for _ in range(5):
        start = time.perf_counter()
        add_chain(CHAIN_ADDITIONS)
        measured.append(CHAIN_ADDITIONS / (time.perf_counter() - start))
    return max(listed + measured)
