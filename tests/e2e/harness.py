"""Drives the built VORKAN program on a private Xvfb server.

XServer starts its own Xvfb (24-bit screen, free display number chosen by the
server itself). App starts the program on it in a throw-away HOME, runtime
directory and working directory, finds the main window by its caption, and
offers the input a person would give: mouse clicks and drags, keys, the
clipboard, closing the window. Screenshots of the window come back as a grid
of RGB pixels.

Only the Python standard library and the command-line tools in
REQUIRED_TOOLS are used; a missing tool is reported by name.

The code lives in modules beside this one, and every name of them that tests
use is here as well: harness_processes (the tools, the program's path, the
Xvfb server, processes started and ended), harness_waits (waits that poll),
harness_pixels (screenshots), harness_app (the program's window: input,
dialogs, the clipboard) and harness_wine (the Windows program under Wine).
This module keeps what test cases build on: files in the program's folder,
points of the window, and a fresh program per test.
"""

import os
import unittest

import artwork
import frames
from harness_app import (BUTTONS, CLIENT_SIZE, DISPLAY_LEFT, DISPLAY_TOP, MAIN_CAPTION_PATTERN,
                         TITLE, App)
from harness_pixels import Screenshot
from harness_processes import (HERE, REQUIRED_TOOLS, Program, XServer, artifact_path, log_tail,
                               program_path, require_tools, run_tool, stop_process)
from harness_waits import TRANSIENT, ProgramEnded, read_until, wait_for
from harness_wine import (WINE_TOOLS, WineApp, exe_path, windows_helper, windows_path,
                          wine_environment)
from xproto import HarnessError, UnmapWatch, XConnection

__all__ = [
    # harness_processes
    "HERE", "REQUIRED_TOOLS", "Program", "XServer", "artifact_path", "log_tail", "program_path",
    "require_tools", "run_tool", "stop_process",
    # harness_waits
    "TRANSIENT", "ProgramEnded", "read_until", "wait_for",
    # harness_pixels
    "Screenshot",
    # harness_app
    "BUTTONS", "CLIENT_SIZE", "DISPLAY_LEFT", "DISPLAY_TOP", "MAIN_CAPTION_PATTERN", "TITLE",
    "App",
    # harness_wine
    "WINE_TOOLS", "WineApp", "exe_path", "windows_helper", "windows_path", "wine_environment",
    # xproto
    "HarnessError", "UnmapWatch", "XConnection",
    # this module
    "WorkdirFiles", "frame_with", "client_point", "WindowTestCase", "WineWindowTestCase",
]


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
