"""The harness's waits: polling a look at the X server, a file or a program
until it gives what a test waits for, through the failures of a look that is
only early (TRANSIENT), and never past a program that has ended
(ProgramEnded)."""

import subprocess
import time

from xproto import HarnessError


class ProgramEnded(HarnessError):
    """The program, or a server it needs, is gone: no amount of waiting brings
    back what it was to do."""


# What a look at the X server or a file may raise while the thing looked at is
# still on its way: a tool that finds no such window or clipboard target yet, a
# tool slowed past its own time limit by a busy machine, a file not yet there.
TRANSIENT = (HarnessError, OSError, subprocess.TimeoutExpired)


def _attempt(read):
    """(value, None) when read() answered, (None, the error) when it failed for
    now; a ProgramEnded passes through."""
    try:
        return read(), None
    except ProgramEnded:
        raise
    except TRANSIENT as e:
        return None, e


def wait_for(predicate, timeout, interval=0.05, what="condition"):
    """Polls predicate() until it returns a true value, which is returned. A
    transient failure of one look counts as not yet; at the deadline this
    fails with what the last look gave."""
    deadline = time.monotonic() + timeout
    while True:
        value, error = _attempt(predicate)
        if value:
            return value
        if time.monotonic() >= deadline:
            seen = f"the last look failed: {error}" if error else f"the last look gave {value!r}"
            raise HarnessError(f"timed out after {timeout} s waiting for {what}; {seen}")
        time.sleep(interval)


def read_until(read, accept, timeout, interval=0.05, what="a value"):
    """Calls read() until accept(value) holds, and returns the last value read
    whether it does or not, for the caller to assert on. A transient failure
    of one read counts as not yet; when the last read failed, this fails with
    its error."""
    deadline = time.monotonic() + timeout
    while True:
        value, error = _attempt(read)
        if error is None and accept(value):
            return value
        if time.monotonic() >= deadline:
            if error is not None:
                raise HarnessError(f"reading {what} still failed after {timeout} s: {error}")
            return value
        time.sleep(interval)
