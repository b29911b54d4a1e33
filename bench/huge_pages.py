# Turns the process's transparent huge pages off (prctl's PR_SET_THP_DISABLE,
# through ctypes): the alternative to the machine's settings that the bench
# times quenlith's builds against. Child processes inherit the setting.
import ctypes
import os

PR_SET_THP_DISABLE = 41


def turn_off():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0:
        errno = ctypes.get_errno()
        raise OSError(errno, f"prctl(PR_SET_THP_DISABLE): {os.strerror(errno)}")
