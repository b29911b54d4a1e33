# Describes the machine and the library versions that a run's figures came from.
import datetime
import importlib.metadata
import os
import platform
import re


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
        "versions": {name: importlib.metadata.version(name) for name in libraries},
    }
