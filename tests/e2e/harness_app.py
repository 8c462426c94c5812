"""The VORKAN program's window on an X server: its caption, size and buttons;
finding it, screenshots of it, the mouse, the keyboard and the clipboard; the
program's dialogs and message boxes, waited for, answered and waited out."""

import re
import subprocess
import time

from harness_pixels import Screenshot
from harness_processes import Program, stop_process
from harness_waits import TRANSIENT, read_until, wait_for
from xproto import HarnessError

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
