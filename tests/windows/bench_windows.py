"""The Windows program's figures under Wine, measured side by side in one run
on a private Xvfb server:

- start-up: from starting the program to its window being mapped, vorkan.exe
  against a bare Win32 window of the same size (vorkan_bare_window.exe),
  taken in turns, with Wine's own services kept running by a third program
  so that neither pays for starting them;
- Load of a million lines, Reverse and List U at a million frames, and the
  memory the process holds after that Load (vorkan_windows_bench.exe, which
  times the real window's handlers).

Not a test: nothing passes or fails. Run by hand from the Windows build folder:
    python3 ../tests/windows/bench_windows.py [BUILD_DIR] [--runs N]
"""

import argparse
import os
import statistics
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import harness  # noqa: E402
import xproto  # noqa: E402


class MapWatch(xproto.XConnection):
    """Hears of every top-level window mapped from now on."""

    def __init__(self, number):
        super().__init__(number)
        self.select_input(self.root, xproto.SUBSTRUCTURE_NOTIFY)

    def mapped(self):
        # MapNotify: code 19, the window at byte 8.
        return [struct.unpack_from("<I", e, 8)[0] for e in self.take_events() if e[0] == 19]


def start_up_seconds(server, env, program):
    """Seconds from starting `program` under Wine to the mapping of a window
    of its own; the program is closed again afterwards."""
    watch = MapWatch(server.number)
    try:
        start = time.monotonic()
        proc = subprocess.Popen(["wine", program], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        window = None
        while window is None:
            for w in watch.mapped():
                pid = server.run("xdotool", "getwindowpid", str(w), check=False).strip()
                if pid == str(proc.pid).encode():
                    window = w
                    break
            else:
                if proc.poll() is not None:
                    raise RuntimeError(f"{program} ended with code {proc.returncode}")
                time.sleep(0.002)
        elapsed = time.monotonic() - start
    finally:
        watch.close()
    server.send_delete_window(window)
    proc.wait(timeout=30)
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build_dir", nargs="?", default=os.getcwd())
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    vorkan = os.path.join(build, "vorkan.exe")
    bare = os.path.join(build, "vorkan_bare_window.exe")
    bench = os.path.join(build, "vorkan_windows_bench.exe")
    os.environ.setdefault("VORKAN_EXE", vorkan)

    server = harness.XServer()
    server.start()
    env = server.env()
    env.update(harness.wine_environment())
    keeper = None
    try:
        # Wine's services start with the first program and end a moment
        # after the last: one program runs throughout, out of the way.
        keeper = subprocess.Popen(["wine", bare], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        harness.wait_for(lambda: server.run("xdotool", "search", "--pid", str(keeper.pid),
                                            check=False).strip(), 60.0,
                         what="the program that keeps Wine running")
        start_up_seconds(server, env, vorkan)  # the first run reads the files from disk
        start_up_seconds(server, env, bare)
        times = {"bare": [], "vorkan": []}
        for _ in range(args.runs):
            times["bare"].append(start_up_seconds(server, env, bare))
            times["vorkan"].append(start_up_seconds(server, env, vorkan))
        bare_ms = 1000 * statistics.median(times["bare"])
        vorkan_ms = 1000 * statistics.median(times["vorkan"])
        print(f"start-up to the window mapped, median of {args.runs} runs each, in turns:")
        print(f"  bare Win32 window: {bare_ms:7.1f} ms   "
              f"(all: {', '.join(f'{1000 * t:.0f}' for t in times['bare'])})")
        print(f"  vorkan.exe:        {vorkan_ms:7.1f} ms   "
              f"(all: {', '.join(f'{1000 * t:.0f}' for t in times['vorkan'])})")
        print(f"  ratio: {vorkan_ms / bare_ms:.2f} (goal <= 1.10)")
        sys.stdout.flush()
        subprocess.run(["wine", bench, str(args.runs)], env=env, check=True)
    finally:
        harness.stop_process(keeper)
        server.stop()


if __name__ == "__main__":
    main()
