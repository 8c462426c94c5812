"""The Windows program under Wine: vorkan.exe and its helper programs, the
Wine prefix of the Windows tests, and WineApp, the window driven through Wine
with what Windows itself tells of its windows and clipboard."""

import json
import os

from harness_app import TITLE, App
from harness_processes import require_tools, run_tool
from xproto import HarnessError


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
