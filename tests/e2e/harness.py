"""Drives the built VORKAN program on a private Xvfb server.

XServer starts its own Xvfb (24-bit screen, free display number chosen by the
server itself). App starts the program on it in a throw-away HOME, runtime
directory and working directory, finds the main window by its caption, and
offers the input a person would give: mouse clicks and drags, keys, the
clipboard, closing the window. Screenshots of the window come back as a grid
of RGB pixels.

Only the Python standard library and the command-line tools in
REQUIRED_TOOLS are used; a missing tool is reported by name.
"""

import itertools
import json
import os
import re
import select
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

import artwork
import frames
import png
from xproto import HarnessError, UnmapWatch, XConnection

REQUIRED_TOOLS = {
    "Xvfb": "xvfb",
    "xdotool": "xdotool",
    "xclip": "xclip",
    "xwininfo": "x11-utils",
    "xprop": "x11-utils",
    "import": "imagemagick",
}

# The main window's caption, the one place the tests name it.
TITLE = "VORKAN v1.0"
MAIN_CAPTION_PATTERN = "^" + re.escape(TITLE) + "$"
CLIENT_SIZE = (671, 614)

# Where the display picture sits in the window's client area.
DISPLAY_LEFT, DISPLAY_TOP = 14, 25

# Client-area rectangles (left, top, width, height) of the window's buttons.
BUTTONS = {
    "Load": (479, 176, 50, 22), "Save": (535, 176, 50, 22), "Clear": (591, 176, 50, 22),
    "Merge": (479, 204, 50, 22), "Clipboard": (479, 248, 80, 22),
    "<": (591, 248, 24, 22), ">": (618, 248, 23, 22),
    "Ins": (479, 296, 50, 22), "Dup": (535, 296, 50, 22), "Del": (591, 296, 50, 22),
    "Up": (479, 336, 50, 22), "Down": (535, 336, 50, 22),
    "Roll L": (479, 400, 50, 22), "Roll R": (535, 400, 50, 22),
    "List U": (479, 440, 50, 22), "List D": (535, 440, 50, 22), "Reverse": (479, 480, 80, 22),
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


class Screenshot:
    """RGB pixels of a window, row by row."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def from_ppm(cls, data):
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        pos += 1  # the single whitespace byte before the samples
        magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
        if magic != b"P6":
            raise HarnessError(f"screenshot is not a binary PPM ({magic!r})")
        samples = data[pos:]
        if maxval == 255:
            rgb = bytes(samples[: 3 * width * height])
        elif maxval == 65535:
            rgb = bytes(samples[0: 6 * width * height: 2])  # high bytes of big-endian words
        else:
            raise HarnessError(f"unexpected PPM maximum value {maxval}")
        if len(rgb) != 3 * width * height:
            raise HarnessError("screenshot PPM is truncated")
        return cls(width, height, rgb)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    @classmethod
    def from_png(cls, data, what="the screenshot"):
        width, height, colour, rows = png.decode(data, what)
        if colour == 6:  # RGBA: the alpha bytes dropped
            rows = [bytes(b for i, b in enumerate(row) if i % 4 != 3) for row in rows]
        return cls(width, height, b"".join(rows))

    def save_png(self, path):
        """Writes the screenshot as a PNG file (8-bit RGB)."""
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        return png.write(path, self.width, self.height, self.rgb)

    def region(self, x, y, width, height):
        """The RGB bytes of a rectangle, rows concatenated."""
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            raise HarnessError(f"region {width}x{height}+{x}+{y} is outside the "
                               f"{self.width}x{self.height} screenshot")
        stride = 3 * self.width
        return b"".join(self.rgb[(y + r) * stride + 3 * x:(y + r) * stride + 3 * (x + width)]
                        for r in range(height))


class WorkdirFiles:
    """For test cases whose `self.app` is an App: files in the program's
    working folder, by name."""

    def path(self, name):
        return os.path.join(self.app.workdir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()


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


class App(Program):
    """The VORKAN program running on an XServer."""

    def __init__(self, server, binary=None, env=None):
        super().__init__(server, binary, env)
        self.window = None
        self._clipboard_owner = None

    def start(self, timeout=15.0):
        env = self.server.env()
        env["QT_QPA_PLATFORM"] = "xcb"
        self.launch(env)
        self.window = self.wait_shown(self._find_mapped_window, timeout,
                                      what=f"the mapped {TITLE} window")
        return self

    def _find_mapped_window(self):
        found = self.server.run("xdotool", "search", "--name", MAIN_CAPTION_PATTERN, check=False)
        for word in found.split():
            window = int(word)
            if self.window_info(window).get("Map State") == "IsViewable":
                return window
        return None

    def window_info(self, window=None):
        """xwininfo's fields for the window, e.g. info['Width'] == '671'."""
        out = self.server.run("xwininfo", "-id", str(window or self.window), check=False)
        info = {}
        for line in out.decode(errors="replace").splitlines():
            key, sep, value = line.strip().partition(": ")
            if sep:
                info[key] = value.strip()
        return info

    def window_name(self):
        return self.server.run("xdotool", "getwindowname", str(self.window)).decode().rstrip("\n")

    def client_size(self):
        info = self.window_info()
        return int(info["Width"]), int(info["Height"])

    def client_position(self):
        """The client area's top-left corner on the screen."""
        info = self.window_info()
        return int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"])

    def frame_geometry(self):
        """(x, y, width, height) of the window with the window manager's frame,
        from _NET_FRAME_EXTENTS; the client area alone with no frame."""
        x, y = self.client_position()
        width, height = self.client_size()
        out = self.server.run("xprop", "-id", str(self.window), "_NET_FRAME_EXTENTS",
                              check=False).decode(errors="replace")
        found = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        left, right, top, bottom = map(int, found.groups()) if found else (0, 0, 0, 0)
        return x - left, y - top, width + left + right, height + top + bottom

    # -- looking --

    def screenshot(self):
        data = self.server.run("import", "-window", str(self.window), "-depth", "8", "ppm:-")
        return Screenshot.from_ppm(data)

    def wait_for_region(self, x, y, width, height, expected, timeout=5.0):
        """Takes screenshots until the rectangle holds exactly `expected` (RGB
        bytes), and returns the last screenshot whether it does or not."""
        return read_until(self.screenshot, lambda shot: shot.region(x, y, width, height)
                          == expected, timeout, what="a screenshot of the window")

    # -- the mouse, window-relative coordinates. Motion events that queue up
    #    reach the program merged into the last one, so a drag is driven a
    #    step at a time: press, move, ..., release, waiting for each step's
    #    effect. --

    def _mouse(self, x, y, *actions):
        self.server.run("xdotool", "mousemove", "--window", str(self.window), str(x), str(y),
                        *actions)

    def move(self, x, y):
        self._mouse(x, y)

    def click(self, x, y, button=1):
        self._mouse(x, y, "click", str(button))

    def press(self, x, y, button=1):
        self._mouse(x, y, "mousedown", str(button))

    def release(self, button=1):
        self.server.run("xdotool", "mouseup", str(button))

    def click_button(self, caption):
        left, top, width, height = BUTTONS[caption]
        self.click(left + width // 2, top + height // 2)

    # -- other windows of the program: dialogs and message boxes --

    def mapped_windows(self, pattern):
        """The program's viewable windows whose caption matches `pattern`."""
        found = self.server.run("xdotool", "search", "--name", pattern, check=False)
        return [int(w) for w in found.split()
                if int(w) != self.window and self.window_info(int(w)).get("Map State")
                == "IsViewable"]

    def wait_for_window(self, pattern, timeout=10.0, exclude=(), accept=lambda w: True):
        """The first viewable window with a matching caption that is not in
        `exclude` and passes `accept`; it has the keyboard focus when this
        returns."""
        window = wait_for(lambda: next((w for w in self.mapped_windows(pattern)
                                        if w not in exclude and accept(w)), None),
                          timeout, what=f"a window named {pattern}")
        self.wait_focus(window, timeout)
        return window

    def focused_window(self):
        return int(self.server.run("xdotool", "getwindowfocus").split()[0])

    def wait_focus(self, window, timeout=10.0):
        """Gives `window` the keyboard focus and waits until the server says it
        has it."""
        def focused():
            self.server.run("xdotool", "windowfocus", "--sync", str(window))
            return self.focused_window() == window
        wait_for(focused, timeout, what=f"window {window} to take the keyboard focus")

    def wait_window_gone(self, window, timeout=10.0):
        wait_for(lambda: self.window_info(window).get("Map State") != "IsViewable",
                 timeout, what=f"window {window} to close")

    def wait_active(self, window=None, timeout=10.0):
        """Waits until the program has given the keyboard focus back to
        `window` (the main window when None), as it does when a dialog or box
        closes. Input sent before that would go to the closing window, or to
        no window at all."""
        window = window or self.window
        wait_for(lambda: self.focused_window() == window, timeout,
                 what=f"window {window} to be active again")

    def wait_own_window_active(self, closed, timeout=10.0):
        """Waits until a viewable window of the program other than `closed`
        has the keyboard focus: the main window, or a box the program opened
        next (the error of a file that could not be loaded)."""
        def active():
            focused = self.focused_window()
            if focused == self.window:
                return True
            if focused == closed or self.window_info(focused).get("Map State") != "IsViewable":
                return False
            pid = self.server.run("xdotool", "getwindowpid", str(focused), check=False)
            return pid.strip() == str(self.proc.pid).encode()
        wait_for(active, timeout, what="a window of the program to be active again")

    def shown_windows(self):
        """The captions of the program's viewable windows and which has the
        keyboard focus, for a failure message."""
        found = self.server.run("xdotool", "search", "--pid", str(self.proc.pid), check=False)
        names = []
        for window in map(int, found.split()):
            if self.window_info(window).get("Map State") == "IsViewable":
                name = self.server.run("xdotool", "getwindowname", str(window), check=False)
                names.append(name.decode(errors="replace").strip() or str(window))
        try:
            focused = self.focused_window()
        except TRANSIENT as e:
            focused = f"unknown ({e})"
        return f"program windows shown: {names}; focus on {focused}, main window {self.window}"

    def keys_to(self, window, *keys):
        """Presses keys in `window` through the X server's test input, as a
        person would: a key that closes the window needs no window to send
        its release to."""
        self.wait_focus(window)
        self.server.run("xdotool", "key", *keys)

    def close_with(self, window, *keys):
        """Presses keys in a dialog or box of the main window that close it,
        then waits until it is gone and the main window is active again."""
        self.keys_to(window, *keys)
        self.wait_window_gone(window)
        self.wait_active()

    def choose_file(self, caption, path, answer_overwrite=None, timeout=30.0):
        """Waits for the file dialog `caption`, types `path` over the name it
        proposes and presses Return; `answer_overwrite` ("y" or "n") answers
        the question that comes when the file exists. Returns once the dialog
        is gone and the program has activated its main window again, or the
        box it opened next (with "n": once the question is gone)."""
        pattern = "^" + re.escape(caption) + "$"
        dialog = self.wait_for_window(pattern)
        self.keys_to(dialog, "ctrl+a")
        self.server.run("xdotool", "type", path)
        is_question = lambda w: int(self.window_info(w).get("Height", "0")) < 300  # noqa: E731

        def outcome():
            if self.window_info(dialog).get("Map State") != "IsViewable":
                return "closed"
            found = [w for w in self.mapped_windows(pattern) if w != dialog and is_question(w)]
            return found[0] if found else None

        # The name field completes typed names from the folder's listing, which
        # the dialog reads in the background; a Return that meets the list of
        # completions only closes that list. So Return goes in again, while
        # the dialog is still there and has neither closed nor asked, until
        # the deadline.
        # A moment for that listing first spares most second presses; the
        # loop below does not depend on it.
        time.sleep(0.5)
        deadline = time.monotonic() + timeout
        result = None
        while result is None:
            try:
                self.server.run("xdotool", "windowfocus", "--sync", str(dialog))
                self.server.run("xdotool", "key", "Return")
            except TRANSIENT:
                pass  # the dialog closed or asked meanwhile: outcome() tells
            result = read_until(outcome, lambda r: r is not None,
                                min(3.0, max(0.0, deadline - time.monotonic())),
                                what=f"the dialog {caption} to take the name")
            if result is None and time.monotonic() >= deadline:
                raise HarnessError(f"the dialog {caption} did not take {path} in {timeout} s")
        if result == "closed":
            if answer_overwrite:
                raise HarnessError(f"the dialog {caption} took {path} without asking")
            self.wait_own_window_active(dialog)
            return
        if not answer_overwrite:
            raise HarnessError(f"the dialog {caption} asked a question about {path}")
        self.keys_to(result, answer_overwrite)
        self.wait_window_gone(result)
        if answer_overwrite == "n":
            # The dialog stays for another name; the next keys_to focuses it.
            return
        self.wait_window_gone(dialog)
        self.wait_own_window_active(dialog)

    def dismiss_error_box(self, timeout=10.0):
        """Waits for the error box, captioned with the application's title,
        and closes it with Return."""
        self.close_with(self.wait_for_window(r"^VORKAN$", timeout), "Return")

    def answer_box(self, caption, key, timeout=10.0):
        """Waits for the box captioned `caption` and answers it with `key`."""
        self.close_with(self.wait_for_window("^" + re.escape(caption) + "$", timeout), key)

    # -- the keyboard (the window must have the focus; with no window manager
    #    focus() gives it) --

    def focus(self):
        self.server.run("xdotool", "windowfocus", "--sync", str(self.window))

    def key(self, *keys):
        self.server.run("xdotool", "key", "--window", str(self.window), *keys)

    def type_text(self, text):
        self.server.run("xdotool", "type", "--window", str(self.window), text)

    # -- the clipboard --

    def clipboard_text(self):
        return self.server.run("xclip", "-o", "-selection", "clipboard", check=False).decode(
            errors="replace")

    def clipboard_bytes(self, target=None):
        """The clipboard's contents exactly as its owner sends them, asked for
        as `target` (xclip's own choice when None)."""
        args = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
        return self.server.run(*args)

    def set_clipboard_text(self, text):
        """Owns the clipboard with `text` until the program takes it or the app stops."""
        stop_process(self._clipboard_owner)
        self._clipboard_owner = subprocess.Popen(
            ["xclip", "-quiet", "-i", "-selection", "clipboard"], env=self.server.env(),
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._clipboard_owner.stdin.write(text.encode())
        self._clipboard_owner.stdin.close()
        wait_for(lambda: self.clipboard_text() == text, 5.0, what="the clipboard to hold the text")

    # -- ending --

    def close_window(self):
        self.server.send_delete_window(self.window)

    def wait_exit(self, timeout=10.0):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"the program still runs {timeout} s later") from None

    def stop(self):
        stop_process(self._clipboard_owner)
        self._clipboard_owner = None
        super().stop()


# -- the Windows program under Wine --

WINE_TOOLS = {"wine": "wine"}


def exe_path():
    """vorkan.exe of the Windows build: $VORKAN_EXE."""
    path = os.environ.get("VORKAN_EXE")
    if not path or not os.path.isfile(path):
        raise HarnessError(f"no vorkan.exe at {path!r} (set VORKAN_EXE)")
    return os.path.abspath(path)


def windows_helper(variable, name):
    """A helper program of the Windows build: $variable, or `name` beside vorkan.exe."""
    path = os.environ.get(variable) or os.path.join(os.path.dirname(exe_path()), name)
    if not os.path.isfile(path):
        raise HarnessError(f"no {name} at {path} (set {variable})")
    return os.path.abspath(path)


def windows_path(path):
    """The name a Windows program under Wine knows a local file by (drive Z:
    is the root folder): what a user types into its file dialogs."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_environment():
    """The Wine prefix of the Windows build's tests ($WINEPREFIX, else the
    one beside vorkan.exe), quiet, with no offer to install .NET or a browser."""
    require_tools(WINE_TOOLS, "the Windows tests")
    return {
        "WINEPREFIX": os.environ.get("WINEPREFIX")
        or os.path.join(os.path.dirname(exe_path()), "wineprefix"),
        "WINEDEBUG": os.environ.get("WINEDEBUG", "-all"),
        "WINEDLLOVERRIDES": os.environ.get("WINEDLLOVERRIDES", "mscoree,mshtml=d"),
    }


class WineApp(App):
    """vorkan.exe (or another Windows program with VORKAN's main window) under
    Wine on an XServer. With no window manager Wine draws no frame, and the X
    window is the client area. What X cannot tell, the Windows side can:
    windows() asks Windows about a caption's windows, clipboard() reads the
    clipboard as a Windows program gets it."""

    def __init__(self, server, exe=None, env=None):
        super().__init__(server, exe or exe_path(), env)

    def command(self):
        return ["wine", self.binary]

    def wine_env(self):
        env = self.server.env()
        env.update(wine_environment())
        return env

    def start(self, timeout=60.0):
        # The first program in a prefix brings up Wine's own services too.
        self.launch(self.wine_env())
        self.window = self.wait_shown(self._find_mapped_window, timeout,
                                      what=f"the mapped {TITLE} window")
        self.wait_focus(self.window)
        return self

    # With no window manager Wine moves no X keyboard focus: the window that
    # Windows activates when a dialog or box closes gets no keys until the X
    # server is told, as a window manager would tell it.

    def wait_active(self, window=None, timeout=10.0):
        self.wait_focus(window or self.window, timeout)

    def wait_own_window_active(self, closed, timeout=10.0):
        """Once `closed` is gone, gives the main window the keyboard focus; a
        box the program opens next is focused by whoever waits for it."""
        self.wait_window_gone(closed, timeout)
        self.wait_focus(self.window, timeout)

    # Windows keeps one state of the mouse buttons for the whole desktop, and
    # under Wine it learns of a press or a release from the program that the
    # X server tells of it, the one whose window has the pointer. A program
    # ended before it read a release leaves that button down for every
    # program after it in the prefix: their clicks come with the button
    # still held, and a left click with the right button held darkens.

    def stop(self):
        """Ends the program once it has read all the input sent to it; a
        button a test left down (one that failed during a drag) is released
        first. Fails, after ending it, when the program did not come to that
        input: the desktop may hold a button down for the tests after it."""
        unread = False
        try:
            if self.window and self.proc and self.proc.poll() is None:
                for button in self.server.buttons_held():
                    self.release(button)
                unread = not self.server.input_read(self.window)
        finally:
            super().stop()
        if unread:
            raise HarnessError("the program was ended before it read the input sent to it: "
                               "the Wine desktop may keep a mouse button down")

    def run_windows(self, program, *args, timeout=30.0):
        """Runs a Windows program under the same Wine prefix and X server and
        returns its stdout."""
        return run_tool(["wine", program, *args], self.wine_env(), timeout)

    def windows(self, title):
        """What Windows knows of this program's visible top-level windows
        captioned `title`: {"workArea": [l, t, r, b], "windows": [{"window":
        rect, "client": rect, "style": n, "exStyle": n, "controls": [{"class",
        "id", "visible", "text", ...}]}]} (see tests/windows/window_probe.cpp)."""
        found = json.loads(self.run_windows(
            windows_helper("VORKAN_WINDOW_PROBE", "vorkan_window_probe.exe"), title))
        # Other programs of the prefix share the Windows desktop, also those
        # of other X servers; this program's windows are on its X windows.
        own = {int(w) for w in self.server.run("xdotool", "search", "--pid", str(self.proc.pid),
                                                check=False).split()}
        found["windows"] = [w for w in found["windows"] if w["x11"] in own]
        return found

    def system_message(self, code):
        """The system's text for error `code`, as FormatMessage gives it."""
        probe = windows_helper("VORKAN_WINDOW_PROBE", "vorkan_window_probe.exe")
        return self.run_windows(probe, "--system-message", str(code)).decode("utf-8")

    def clipboard(self):
        """The clipboard as a Windows program reads it: {"formats": [ids],
        "CF_TEXT": (GlobalSize, ends with a zero, bytes before the zero) or
        None, "CF_UNICODETEXT": the same with the text decoded}."""
        out = self.run_windows(
            windows_helper("VORKAN_CLIPBOARD_READER", "vorkan_clipboard_reader.exe"))
        result = {}
        for line in out.decode("ascii").splitlines():
            name, _, value = line.partition(": ")
            if name == "formats":
                result[name] = [int(f) for f in value.split(",") if f]
            elif value == "none":
                result[name] = None
            else:
                fields = dict(field.split("=") for field in value.split(" "))
                data = bytes.fromhex(fields["bytes"])
                if name == "CF_UNICODETEXT":
                    data = data.decode("utf-16-le")
                result[name] = (int(fields["size"]), fields["zero"] == "1", data)
        return result

    def put_on_clipboard(self, text):
        """Another Windows program's copy: `text` as Unicode text, and a
        format of that program's own."""
        self.run_windows(windows_helper("VORKAN_CLIPBOARD_READER",
                                        "vorkan_clipboard_reader.exe"), "--put", text)

    def choose_file(self, caption, path, answer_overwrite=None, timeout=30.0):
        """As App.choose_file, with a local absolute path typed as Wine's Z: name."""
        if path.startswith("/"):
            path = windows_path(path)
        super().choose_file(caption, path, answer_overwrite, timeout)

    # Wine takes the keyboard from the X server's test input only: events
    # sent to a window are not typed.

    def key(self, *keys):
        self.focus()
        self.server.run("xdotool", "key", *keys)

    def type_text(self, text):
        self.focus()
        self.server.run("xdotool", "type", text)


# -- for test cases: points of the window, and a fresh program per test --

def frame_with(**digits):
    """Nine bytes, all zero but the given ones: frame_with(d3=0x02)."""
    frame = list(frames.BLANK)
    for name, byte in digits.items():
        frame[int(name[1:])] = byte
    return tuple(frame)


def client_point(digit, point):
    """Client coordinates of a position (c, r) inside digit `digit`'s cell."""
    c, r = point
    return (DISPLAY_LEFT + artwork.ORIGIN_X + artwork.DIGIT_PITCH * digit + c,
            DISPLAY_TOP + artwork.ORIGIN_Y + r)


class WindowTestCase(unittest.TestCase):
    """One Xvfb server for the class, a fresh program for every test."""

    server_options = {}
    app_class = App
    # How long run_steps waits for the display after a step.
    step_timeout = 5.0
    # The whole factor the desktop's scale gives the window: every design
    # pixel a square of scale x scale pixels on the screen.
    scale = 1

    @classmethod
    def setUpClass(cls):
        cls.sheet = artwork.Sheet()
        cls.server = XServer(**cls.server_options)
        cls.addClassCleanup(cls.server.stop)
        cls.server.start()
        cls._pictures = {}

    def setUp(self):
        self.app = self.app_class(self.server)
        self.addCleanup(self.app.stop)
        self.app.start()

    def expected_display(self, frame):
        """The display's pixels for `frame`: the design's picture, enlarged
        by repeating pixels at the window's scale."""
        if (frame, self.scale) not in self._pictures:
            self._pictures[frame, self.scale] = artwork.enlarged(
                artwork.display_picture(self.sheet, frame), artwork.DISPLAY_WIDTH, self.scale)
        return self._pictures[frame, self.scale]

    def display_region(self):
        """(x, y, width, height) of the display in the window, at its scale."""
        return tuple(self.scale * v for v in (DISPLAY_LEFT, DISPLAY_TOP, artwork.DISPLAY_WIDTH,
                                              artwork.DISPLAY_HEIGHT))

    def scaled(self, point):
        """The window's point for a point of the design: the top-left pixel
        of its block."""
        return tuple(self.scale * v for v in point)

    def wait_for_display(self, frame, timeout=5.0):
        """The first screenshot that shows `frame`, or the last one taken."""
        return self.app.wait_for_region(*self.display_region(), self.expected_display(frame),
                                        timeout)

    def press_keys(self, *keys):
        """Types keys as a person would: they go where the keyboard focus is,
        not to a window named."""
        self.server.run("xdotool", "key", "--delay", "20", *keys)

    def run_steps(self, steps):
        """Takes each step of `steps`, (what, act, frame): act() as a user
        would, then checks that the display shows `frame`. A step that fails
        is reported with its number and `what`, and the later steps still
        run."""
        for number, (what, act, frame) in enumerate(steps, 1):
            act()
            shot = self.wait_for_display(frame, self.step_timeout)
            with self.subTest(step=number, what=what):
                self.assertDisplayShows(shot, frame)

    def assertDisplayShows(self, shot, frame):
        """The display shows `frame`; the pixels that differ are reported in
        the window's pixels, from the display's corner."""
        region = self.display_region()
        actual = shot.region(*region)
        expected = self.expected_display(frame)
        if actual == expected:
            return
        width = region[2]
        wrong = [(i // 3 % width, i // 3 // width)
                 for i in range(0, len(expected), 3) if actual[i:i + 3] != expected[i:i + 3]]
        digits = sorted({(x // self.scale - artwork.ORIGIN_X) // artwork.DIGIT_PITCH
                         for x, _ in wrong})
        samples = []
        for x, y in wrong[:5]:
            i = 3 * (y * width + x)
            samples.append(f"({x},{y}) got {tuple(actual[i:i + 3])} "
                           f"want {tuple(expected[i:i + 3])}")
        kept = shot.save_png(artifact_path(f"{self.id()}.png"))
        self.fail(f"display differs from frame {' '.join(f'{b:02X}' for b in frame)} at "
                  f"{len(wrong)} pixels (digit columns {digits}); first: {'; '.join(samples)}; "
                  f"screenshot kept in {kept}")


class WineWindowTestCase(WindowTestCase):
    """The same, with vorkan.exe under Wine."""

    app_class = WineApp
    # A step under Wine goes through Wine's own server as well: it gets longer.
    step_timeout = 10.0
