"""The Windows program's figures under Wine, measured side by side in one run
on a private Xvfb server:

- start-up: from starting the program to its window being mapped, vorkan.exe
  against a bare Win32 window of the same size (vorkan_bare_window.exe) and
  against that window with the program's resources and the 22 native windows
  of its form (vorkan_bare_controls.exe), taken in turns, with Wine's own
  services kept running by another program so that none pays for starting
  them;
- Load of a million lines, Reverse and List U at a million frames, and the
  memory the process holds after that Load (vorkan_windows_bench.exe, which
  times the real window's handlers); and Load against a plain reader of the
  same file under Wine (vorkan_plain_reader.exe: ReadFile and a split into
  lines), as the Linux figure is given against a std::getline loop.

Not a test: nothing passes or fails. Run by hand from the Windows build folder:
    python3 ../tests/windows/bench_windows.py [BUILD_DIR] [--runs N] [--rounds N]
"""

import argparse
import os
import re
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


def windows_path(path):
    """The path of a file of this machine as Wine's programs name it (drive Z:)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def median_ms(pattern, output):
    """The figure in milliseconds that `pattern` finds in a program's output."""
    found = re.search(pattern + r"\s*([0-9.]+) ms", output)
    if not found:
        raise RuntimeError(f"no figure for {pattern!r} in:\n{output}")
    return float(found.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build_dir", nargs="?", default=os.getcwd())
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--rounds", type=int, default=5, help="rounds of Load and the reader")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    programs = {name: os.path.join(build, exe) for name, exe in (
        ("bare window", "vorkan_bare_window.exe"),
        ("bare window, 22 controls", "vorkan_bare_controls.exe"),
        ("vorkan.exe", "vorkan.exe"))}
    bench = os.path.join(build, "vorkan_windows_bench.exe")
    reader = os.path.join(build, "vorkan_plain_reader.exe")
    sequence = os.path.join(build, "vorkan_bench_sequence.txt")
    os.environ.setdefault("VORKAN_EXE", programs["vorkan.exe"])

    server = harness.XServer()
    server.start()
    env = server.env()
    env.update(harness.wine_environment())
    keeper = None
    try:
        # Wine's services start with the first program and end a moment
        # after the last: one program runs throughout, out of the way.
        keeper = subprocess.Popen(["wine", programs["bare window"]], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        harness.wait_for(lambda: server.run("xdotool", "search", "--pid", str(keeper.pid),
                                            check=False).strip(), 60.0,
                         what="the program that keeps Wine running")
        # The first run of each reads its files from disk.
        for program in programs.values():
            start_up_seconds(server, env, program)
        times = {name: [] for name in programs}
        for _ in range(args.runs):
            for name, program in programs.items():
                times[name].append(start_up_seconds(server, env, program))
        # On a busy machine a run is slowed by whatever else runs then: the
        # fastest run of each shows its own cost best, the median the usual.
        median = {name: 1000 * statistics.median(t) for name, t in times.items()}
        fastest = {name: 1000 * min(t) for name, t in times.items()}
        print(f"start-up to the window mapped, {args.runs} runs each, in turns:")
        for name, t in times.items():
            print(f"  {name + ':':26} median {median[name]:6.1f} ms, fastest {fastest[name]:6.1f} ms"
                  f"   (all: {', '.join(f'{1000 * x:.0f}' for x in t)})")
        for a, b, goal in (("vorkan.exe", "bare window", ""),
                           ("bare window, 22 controls", "bare window", ""),
                           ("vorkan.exe", "bare window, 22 controls", " (goal <= 1.10)")):
            print(f"  {a} / {b}: median {median[a] / median[b]:.2f}, "
                  f"fastest {fastest[a] / fastest[b]:.2f}{goal}")
        sys.stdout.flush()

        # The benchmark program makes the file; then Load and the plain
        # reader read it in turns, each a few times in a process of its own.
        try:
            subprocess.run(["wine", bench, str(args.runs), windows_path(sequence)], env=env,
                           check=True)
            loads, reads = [], []
            for _ in range(args.rounds):
                plain = subprocess.run(["wine", reader, windows_path(sequence), "3"], env=env,
                                       check=True, stdout=subprocess.PIPE, text=True).stdout
                reads.append(median_ms(r"median of \d+ runs", plain))
                loaded = subprocess.run(["wine", bench, "3", windows_path(sequence), "load"],
                                        env=env, check=True, stdout=subprocess.PIPE,
                                        text=True).stdout
                loads.append(median_ms(r"median of \d+ runs:", loaded))
        finally:
            if os.path.exists(sequence):
                os.remove(sequence)
        print(f"Load of a million lines against a plain reader (ReadFile, split into lines), "
              f"{args.rounds} rounds in turns, each the median of 3:")
        print(f"  Load:         median {statistics.median(loads):6.1f} ms   "
              f"(all: {', '.join(f'{x:.0f}' for x in loads)})")
        print(f"  plain reader: median {statistics.median(reads):6.1f} ms   "
              f"(all: {', '.join(f'{x:.0f}' for x in reads)})")
        print(f"  Load / plain reader: {statistics.median(loads) / statistics.median(reads):.2f} "
              f"(each round: {', '.join(f'{l / r:.2f}' for l, r in zip(loads, reads))})")
    finally:
        harness.stop_process(keeper)
        server.stop()


if __name__ == "__main__":
    main()
