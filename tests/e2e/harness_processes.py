"""The processes of the end-to-end tests: the command-line tools they need, the
built program's path, client tools run and processes ended, the private Xvfb
server (XServer), and the VORKAN program started in throw-away folders on a
server (Program)."""

import itertools
import os
import select
import shutil
import struct
import subprocess
import tempfile
import time

from harness_waits import ProgramEnded, wait_for
from xproto import HarnessError, UnmapWatch, XConnection

REQUIRED_TOOLS = {
    "Xvfb": "xvfb",
    "xdotool": "xdotool",
    "xclip": "xclip",
    "xwininfo": "x11-utils",
    "xprop": "x11-utils",
    "import": "imagemagick",
}

HERE = os.path.dirname(os.path.abspath(__file__))


def require_tools(tools=REQUIRED_TOOLS, who="end-to-end tests"):
    """Fails naming each of `tools` (program: Debian package) not on PATH."""
    missing = [f"{tool} (Debian package {package})"
               for tool, package in tools.items() if shutil.which(tool) is None]
    if missing:
        raise HarnessError(f"{who} need these programs on PATH: " + ", ".join(missing))


def program_path():
    path = os.environ.get("VORKAN_BINARY") or os.path.join(HERE, "..", "..", "build", "vorkan")
    path = os.path.abspath(path)
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        raise HarnessError(f"no executable VORKAN program at {path} (set VORKAN_BINARY)")
    return path


def artifact_path(name):
    """Where a test keeps what it wants a person to look at (a screenshot of a
    failure, say): $VORKAN_E2E_ARTIFACTS, or e2e-artifacts beside the program
    (the Windows one when the tests run it)."""
    program = os.environ.get("VORKAN_EXE") or program_path()
    folder = os.environ.get("VORKAN_E2E_ARTIFACTS") or os.path.join(
        os.path.dirname(os.path.abspath(program)), "e2e-artifacts")
    return os.path.join(folder, name)


def log_tail(path, limit=2000):
    """The last `limit` characters of a process's log file, "" when there is
    none (yet)."""
    if path is None:
        return ""
    try:
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")[-limit:]
    except OSError:
        return ""


def run_tool(args, env, timeout=10.0, check=True, input=None):
    """Runs a client tool with `env` and returns its stdout; with `check`, a
    non-zero exit fails with its stderr."""
    result = subprocess.run(list(args), env=env, input=input,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    if check and result.returncode != 0:
        raise HarnessError(f"{' '.join(map(str, args))} failed ({result.returncode}): "
                           f"{result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def stop_process(proc, grace=3.0):
    """Ends a process this harness started: SIGTERM, then SIGKILL."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout=grace)


class XServer:
    """A private Xvfb server: 24-bit screen, no TCP, no window manager."""

    def __init__(self, width=1280, height=1024, dpi=None):
        self.size = (width, height)
        self.dpi = dpi
        self.proc = None
        self.window_manager = None
        self.number = None
        self.tmp = None
        self.log_path = None
        self._pings = itertools.count(1)

    @property
    def display(self):
        return f":{self.number}"

    def start(self, timeout=10.0):
        require_tools()
        self.tmp = tempfile.mkdtemp(prefix="vorkan-xvfb-")
        self.log_path = os.path.join(self.tmp, "xvfb.log")
        read_end, write_end = os.pipe()
        try:
            with open(self.log_path, "wb") as log:
                self.proc = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end),
                     "-screen", "0", f"{self.size[0]}x{self.size[1]}x24",
                     "-noreset", "-nolisten", "tcp",
                     *(["-dpi", str(self.dpi)] if self.dpi else [])],
                    stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                    pass_fds=(write_end,), cwd=self.tmp)
            os.close(write_end)
            write_end = None
            text = b""
            deadline = time.monotonic() + timeout
            while not text.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise HarnessError(f"Xvfb gave no display number in {timeout} s: {self.log()}")
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise HarnessError(f"Xvfb ended before it was ready: {self.log()}")
                text += chunk
            self.number = int(text.strip())
        except BaseException:
            self.stop()
            raise
        finally:
            if write_end is not None:
                os.close(write_end)
            os.close(read_end)
        return self

    def set_font_dpi(self, dpi):
        """Announces a desktop of `dpi` dots per inch to programs started later,
        as a desktop set to 150 % would with 144 (the Xft.dpi resource); None
        announces none."""
        if dpi is None:
            self.run("xprop", "-root", "-remove", "RESOURCE_MANAGER")
            return
        self.run("xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                 f"Xft.dpi:\t{dpi}\n")

    def log(self):
        return log_tail(self.log_path)

    def env(self):
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "SESSION_MANAGER"):
            env.pop(name, None)
        env["DISPLAY"] = self.display
        return env

    def run(self, *args, timeout=10.0, check=True, input=None):
        """Runs an X client tool against this server and returns its stdout."""
        return run_tool(args, self.env(), timeout, check, input)

    def start_window_manager(self, timeout=10.0):
        """Starts openbox on this server and waits until it manages windows."""
        if shutil.which("openbox") is None:
            raise HarnessError("the window manager test needs openbox (Debian package openbox)")
        home = os.path.join(self.tmp, "wm-home")
        os.makedirs(home, exist_ok=True)
        env = self.env()
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        self.window_manager = subprocess.Popen(
            ["openbox", "--sm-disable"], env=env, cwd=home, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: b"window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                  check=False),
                 timeout, what="openbox to manage the screen")

    def stop(self):
        stop_process(self.window_manager)
        self.window_manager = None
        stop_process(self.proc)
        self.proc = None
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None

    # -- the X protocol spoken directly, for what no installed tool does --

    def send_delete_window(self, window):
        """Asks a window to close the way a window manager's close button does:
        a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW."""
        with XConnection(self.number) as x:
            protocols = x.intern_atom("WM_PROTOCOLS")
            delete = x.intern_atom("WM_DELETE_WINDOW")
            # ClientMessage: code 33, format 32, sequence, window, type, 5 longs.
            event = struct.pack("<BBHII5I", 33, 32, 0, window, protocols, delete, 0, 0, 0, 0)
            x.request(25, 0, struct.pack("<II", window, 0) + event)  # SendEvent
            x.sync()

    def pointer_grabbed(self):
        """Whether a client holds the pointer, as an open pop-up list does:
        a grab of our own is refused then (and released at once otherwise)."""
        with XConnection(self.number) as x:
            # GrabPointer: root, no events, asynchronous, no confinement, no cursor, now.
            x.request(26, 0, struct.pack("<IHBBIII", x.root, 0, 1, 1, 0, 0, 0))
            status = x._reply()[1]
            if status == 0:
                x.request(27, 0, struct.pack("<I", 0))  # UngrabPointer
                x.sync()
            return status == 1  # AlreadyGrabbed

    def buttons_held(self):
        """The pointer's buttons the server holds down now."""
        with XConnection(self.number) as x:
            return x.buttons_held()

    def input_read(self, window, timeout=10.0):
        """Whether the client of `window` has read every event this server
        gave it up to now, input included (see XConnection.ping); waits for it
        up to `timeout` seconds."""
        with XConnection(self.number) as x:
            return x.ping(window, next(self._pings), timeout)

    def watch_unmaps(self):
        """A connection that hears of every top-level window unmapped from now
        on; its unmapped() gives their ids in order. Close it when done."""
        return UnmapWatch(self.number)


class Program:
    """The VORKAN program as a client of `server` (an XServer, or anything
    with its env() and stop()), in throw-away HOME, runtime and working
    folders. How its window is found depends on the kind of server."""

    def __init__(self, server, binary=None, env=None):
        self.server = server
        self.binary = binary or program_path()
        self.extra_env = env or {}
        self.proc = None
        self.tmp = None
        self.log_path = None

    def launch(self, env):
        """Starts the program with `env`, the folders' variables, then the
        extra environment given when this was made."""
        self.tmp = tempfile.mkdtemp(prefix="vorkan-app-")
        self.home = os.path.join(self.tmp, "home")
        self.runtime = os.path.join(self.tmp, "runtime")
        self.workdir = os.path.join(self.tmp, "work")
        for path in (self.home, self.runtime, self.workdir):
            os.mkdir(path, 0o700)
        env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"))
        env.update(self.extra_env)
        self.log_path = os.path.join(self.tmp, "program.log")
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen(self.command(), cwd=self.workdir, env=env,
                                         stdin=subprocess.DEVNULL, stdout=log, stderr=log)

    def command(self):
        return [self.binary]

    def wait_shown(self, find, timeout, what):
        """Polls find() until it gives the program's window, which is
        returned; fails at once when the program ends, and with the program's
        output either way."""
        def look():
            if self.proc.poll() is not None:
                raise ProgramEnded(f"the program ended with code {self.proc.returncode} "
                                   f"before its window appeared")
            return find()
        try:
            return wait_for(look, timeout, what=what)
        except HarnessError as e:
            raise HarnessError(f"{e}; program output: {self.log()}") from None

    def log(self):
        return log_tail(self.log_path)

    def stop(self):
        stop_process(self.proc)
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None
