"""A private weston compositor for the tests, started as harness.XServer
starts Xvfb: headless, or shown in a window of a private Xvfb server, with
XWayland for X11 clients or without. It runs with --debug, which opens its
screenshooter and its scene graph (weston-debug) to the tests.
"""

import glob
import os
import re
import shutil
import subprocess
import tempfile

from harness import (ProgramEnded, Screenshot, log_tail, require_tools, run_tool, stop_process,
                     wait_for)
from xproto import XConnection

SCREEN = (1280, 1024)
TOOLS = {"weston": "weston", "weston-debug": "weston", "weston-screenshooter": "weston",
         "wl-paste": "wl-clipboard", "Xwayland": "xwayland"}


class Weston:
    """A private weston compositor: headless, or shown in a window of `host`
    (an XServer), where it has a seat whose pointer and keyboard follow that
    server's. With `xwayland` it starts an X server for X11 clients too; with
    a `scale` its output is set to that scale, `size` times it in pixels."""

    def __init__(self, host=None, xwayland=False, size=SCREEN, scale=1):
        self.host, self.xwayland, self.size, self.scale = host, xwayland, size, scale
        self.proc = None
        self.tmp = None
        self.log_path = None
        self.x_display = None

    def start(self, timeout=20.0):
        require_tools(TOOLS, who="the Wayland tests")
        self.tmp = tempfile.mkdtemp(prefix="vorkan-weston-")
        self.runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.socket = os.path.join(self.runtime, "wayland-vorkan")
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "QT_QPA_PLATFORM")}
        env.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.tmp)
        args = ["weston", "--no-config", "--debug", "--idle-time=0", "--use-pixman",
                f"--socket={os.path.basename(self.socket)}",
                f"--width={self.size[0]}", f"--height={self.size[1]}"]
        if self.host:
            args.append("--backend=x11-backend.so")
            env["DISPLAY"] = self.host.display
        else:
            args.append("--backend=headless-backend.so")
        if self.xwayland:
            args.append("--xwayland")
        if self.scale != 1:
            args.append(f"--scale={self.scale}")
        self.log_path = os.path.join(self.tmp, "weston.log")
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen(args, env=env, cwd=self.tmp, stdin=subprocess.DEVNULL,
                                         stdout=log, stderr=log)
        try:
            # Ready when the shell has put up its background and panel.
            wait_for(lambda: self._alive() and os.path.exists(self.socket)
                     and "panel for output" in self.scene_graph(check=False),
                     timeout, what="weston and its shell")
            if self.xwayland:
                found = wait_for(lambda: self._alive() and re.search(
                    r"xserver listening on display (:\d+)", self.log()), timeout,
                    what="weston's X server")
                self.x_display = found.group(1)
        except BaseException:
            self.stop()
            raise
        return self

    def _alive(self):
        if self.proc.poll() is not None:
            raise ProgramEnded(f"weston ended with code {self.proc.returncode}: {self.log()}")
        return True

    def log(self):
        return log_tail(self.log_path, 3000)

    # -- the interface of harness.XServer that harness.App uses --

    @property
    def display(self):
        return self.x_display

    def env(self):
        """A client's environment in a Wayland session: the compositor's socket
        (an absolute path, so any runtime folder will do), its X server if there
        is one, and no platform named for the toolkit."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_SOCKET", "DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY")}
        # As a Wayland session announces itself; the toolkit then prefers Wayland.
        env.update(WAYLAND_DISPLAY=self.socket, XDG_SESSION_TYPE="wayland")
        if self.x_display:
            env["DISPLAY"] = self.x_display
        return env

    def run(self, *args, timeout=10.0, check=True, input=None):
        return run_tool(args, self.env(), timeout, check, input)

    # -- looking at the compositor --

    def scene_graph(self, check=True):
        return self.run("weston-debug", "scene-graph", check=check).decode(errors="replace")

    def view(self, title):
        """The compositor's view of the top-level window `title`: a dict with
        its app id (None for an X11 window), position and opaque rectangles."""
        pattern = (r"top-level window '" + re.escape(title) + r"'(?: of ([^,]+))?, [^\n]*\n"
                   r"\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)\n"
                   r"(?:\s*\[opaque: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)\])?")
        found = re.search(pattern, self.scene_graph())
        if not found:
            return None
        numbers = [int(n) if n else None for n in found.groups()[1:]]
        return {"app_id": found.group(1), "position": tuple(numbers[0:4]),
                "opaque": tuple(numbers[4:8]) if numbers[4] is not None else None}

    def screenshot(self):
        """The whole output, through weston's screenshooter."""
        folder = tempfile.mkdtemp(dir=self.tmp)
        subprocess.run(["weston-screenshooter"], env=self.env(), cwd=folder, check=True,
                       capture_output=True, timeout=10)
        (path,) = glob.glob(os.path.join(folder, "*.png"))
        with open(path, "rb") as f:
            data = f.read()
        shutil.rmtree(folder, ignore_errors=True)
        return Screenshot.from_png(data, path)

    def expose(self, window, width, height):
        """Has the X11 window `window` of XWayland draw itself again, as a
        window that is uncovered does."""
        with XConnection(int(self.x_display.lstrip(":"))) as x:
            x.expose(window, width, height)

    def paste(self, mime):
        """What a Wayland client gets when it pastes the clipboard as `mime`."""
        result = subprocess.run(["wl-paste", "--no-newline", "--type", mime], env=self.env(),
                                capture_output=True, timeout=10)
        return result.stdout if result.returncode == 0 else None

    def stop(self):
        stop_process(self.proc)
        self.proc = None
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)
            self.tmp = None
