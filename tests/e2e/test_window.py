"""The main window of the built program, seen and used through a real X server."""

import os
import signal
import subprocess
import time
import unittest

import artwork
from frames import BLANK
from harness import (CLIENT_SIZE, TITLE, App, HarnessError, WindowTestCase, client_point,
                     frame_with, program_path, read_until, wait_for)


def centred(screen, size):
    return tuple((s - w) // 2 for s, w in zip(screen, size))


def segment_at(digit, segment):
    """Client coordinates of a point of segment `segment` of digit `digit`."""
    return client_point(digit, artwork.segment_points()[segment])


class StartUpChecks:
    """The started window as the Linux and the Windows program show it."""

    def test_window_has_its_caption_and_client_size(self):
        self.assertEqual(self.app.window_name(), TITLE)
        self.assertEqual(self.app.client_size(), CLIENT_SIZE)
        shot = self.app.screenshot()
        self.assertEqual((shot.width, shot.height), CLIENT_SIZE)

    def test_window_carries_the_icon(self):
        icon = self.server.run("xprop", "-id", str(self.app.window), "_NET_WM_ICON").decode()
        self.assertIn("Icon (32 x 32)", icon)

    def test_blank_frame_shows_every_segment_dimmed(self):
        self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)


class StartUpTest(StartUpChecks, WindowTestCase):
    def test_window_carries_the_class_of_its_menu_entry(self):
        wm_class = self.server.run("xprop", "-id", str(self.app.window), "WM_CLASS").decode()
        # The class is what the menu entry's StartupWMClass names.
        self.assertRegex(wm_class.strip(), r'^WM_CLASS\(STRING\) = "[^"]*", "vorkan"$')

    def test_window_is_centred_on_the_desktop(self):
        self.assertEqual(self.app.client_position(), centred(self.server.size, CLIENT_SIZE))

    def test_window_takes_the_keyboard_focus_with_no_window_manager(self):
        # The program asks for the focus once its window is up; the server
        # may hand it over a moment after the window is mapped.
        focused = read_until(self.app.focused_window, lambda w: w == self.app.window, 10.0,
                             what="the window with the keyboard focus")
        self.assertEqual(focused, self.app.window)


class MouseEditingTest(WindowTestCase):
    # The upper right bar (segment 1) of digit 3.
    DIGIT3_UPPER_RIGHT = (283, 80)

    def test_left_click_lights_a_segment_and_right_click_darkens_it(self):
        lit = frame_with(d3=0x02)
        self.assertNotEqual(self.expected_display(lit), self.expected_display(BLANK),
                            "the sheet's segment 1 cell is empty")
        self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)

        self.app.click(*self.DIGIT3_UPPER_RIGHT, button=1)
        self.assertDisplayShows(self.wait_for_display(lit), lit)

        self.app.click(*self.DIGIT3_UPPER_RIGHT, button=3)
        self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)

    def test_drag_edits_the_segments_under_the_pointer(self):
        self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)

        # Press on digit 2's middle bar, then move over digit 3's bottom and
        # top bars with the button held.
        steps = [
            (lambda: self.app.press(*segment_at(2, 6), button=1), frame_with(d2=0x40)),
            (lambda: self.app.move(*segment_at(3, 3)), frame_with(d2=0x40, d3=0x08)),
            (lambda: self.app.move(*segment_at(3, 0)), frame_with(d2=0x40, d3=0x09)),
        ]
        for act, frame in steps:
            act()
            self.assertDisplayShows(self.wait_for_display(frame), frame)
        self.app.release(button=1)

        # Moving with no button held edits nothing; the click after it shows
        # when the move has been handled.
        self.app.move(*segment_at(4, 6))
        self.app.click(*segment_at(5, 7), button=1)
        clicked = frame_with(d2=0x40, d3=0x09, d5=0x80)
        self.assertDisplayShows(self.wait_for_display(clicked), clicked)

        # Dragging with the right button darkens what it passes over.
        self.app.press(*segment_at(2, 6), button=3)
        self.assertDisplayShows(self.wait_for_display(frame_with(d3=0x09, d5=0x80)),
                                frame_with(d3=0x09, d5=0x80))
        self.app.move(*segment_at(3, 3))
        darkened = frame_with(d3=0x01, d5=0x80)
        self.assertDisplayShows(self.wait_for_display(darkened), darkened)
        self.app.release(button=3)

    def test_a_drag_released_outside_the_window_ends(self):
        self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)
        self.app.press(*segment_at(0, 0), button=1)
        self.assertDisplayShows(self.wait_for_display(frame_with(d0=0x01)), frame_with(d0=0x01))
        left, top = self.app.client_position()
        self.server.run("xdotool", "mousemove", str(left - 40), str(top - 40))
        self.app.move(*segment_at(1, 6))
        lit = frame_with(d0=0x01, d1=0x40)
        self.assertDisplayShows(self.wait_for_display(lit), lit)
        self.server.run("xdotool", "mousemove", str(left + CLIENT_SIZE[0] + 40), str(top + 10))
        self.app.release(button=1)
        # A move with no button held edits nothing; the click after it shows
        # when the move has been handled.
        self.app.move(*segment_at(2, 6))
        self.app.click(*segment_at(3, 6), button=1)
        clicked = frame_with(d0=0x01, d1=0x40, d3=0x40)
        self.assertDisplayShows(self.wait_for_display(clicked), clicked)


def at_scale(size, scale):
    return tuple(scale * v for v in size)


class ScaledChecks:
    """The window on a desktop set to 200 %, as the Linux and the Windows
    program show it: the design at twice its size, each design pixel a
    square of 2 x 2 pixels, and the mouse mapped back to the design."""

    scale = 2

    def test_client_area_is_the_design_at_twice_its_size(self):
        self.assertEqual(self.app.client_size(), (1342, 1228))
        shot = self.app.screenshot()
        self.assertEqual((shot.width, shot.height), (1342, 1228))

    def test_display_is_the_design_picture_with_every_pixel_repeated(self):
        self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)

    def test_a_click_on_a_segment_at_twice_its_place_lights_it(self):
        self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)
        # A click on the first and on the last screen pixel of a design
        # pixel's square: both are that design pixel.
        steps = [
            (self.scaled(segment_at(0, 0)), 1, frame_with(d0=0x01)),
            (self.scaled(MouseEditingTest.DIGIT3_UPPER_RIGHT), 1, frame_with(d0=0x01, d3=0x02)),
            (tuple(v + 1 for v in self.scaled(segment_at(8, 7))), 1,
             frame_with(d0=0x01, d3=0x02, d8=0x80)),
            (self.scaled(segment_at(0, 0)), 3, frame_with(d3=0x02, d8=0x80)),
        ]
        for point, button, frame in steps:
            with self.subTest(point=point, button=button):
                self.app.click(*point, button=button)
                self.assertDisplayShows(self.wait_for_display(frame), frame)


class DesktopAt200PercentTest(ScaledChecks, WindowTestCase):
    """A desktop set to 200 % (Xft.dpi 192), on a screen the window fits."""

    server_options = {"width": 1600, "height": 1400}

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server.set_font_dpi(192)

    def test_window_is_centred_to_a_design_pixel(self):
        # The toolkit places the window in design pixels.
        wanted = centred(self.server.size, at_scale(CLIENT_SIZE, 2))
        for got, want in zip(self.app.client_position(), wanted):
            self.assertLessEqual(abs(got - want), 1, self.app.client_position())


# The toolkit's own scaling settings. None of them changes the factor the
# desktop gives, nor makes the window's scale a fraction, which would blur
# the display: the desktop's setting is the one that counts.
TOOLKIT_SETTINGS = [
    {},
    {"QT_SCREEN_SCALE_FACTORS": "2"},
    {"QT_SCREEN_SCALE_FACTORS": "1.5;2"},
    {"QT_SCALE_FACTOR": "2"},
    {"QT_SCALE_FACTOR": "1.5"},
    {"QT_ENABLE_HIGHDPI_SCALING": "1"},
    {"QT_ENABLE_HIGHDPI_SCALING": "1", "QT_SCALE_FACTOR_ROUNDING_POLICY": "Ceil"},
    {"QT_ENABLE_HIGHDPI_SCALING": "1", "QT_SCALE_FACTOR_ROUNDING_POLICY": "PassThrough"},
    {"QT_ENABLE_HIGHDPI_SCALING": "1", "QT_DPI_ADJUSTMENT_POLICY": "UpOnly",
     "QT_WIDGETS_HIGHDPI_DOWNSCALE": "1"},
    {"QT_FONT_DPI": "192"},
    {"QT_USE_PHYSICAL_DPI": "1", "QT_ENABLE_HIGHDPI_SCALING": "1"},
    {"QT_AUTO_SCREEN_SCALE_FACTOR": "1", "QT_DEVICE_PIXEL_RATIO": "2"},
]


class DesktopScaleTest(WindowTestCase):
    """The window takes the largest whole factor not above the desktop's
    scale (Xft.dpi over 96), and 1 where the desktop sets none, on a screen
    whose own resolution says 200 %: only the desktop's setting counts."""

    server_options = {"width": 2100, "height": 1900, "dpi": 192}
    # Xft.dpi, and the factor the window is drawn at.
    DESKTOPS = [(None, 1), (120, 1), (144, 1), (168, 1), (192, 2), (240, 2), (288, 3)]

    def setUp(self):
        pass  # each case starts its own program

    def check_window(self, dpi, factor, env=None):
        self.server.set_font_dpi(dpi)
        self.scale = factor
        self.app = App(self.server, env=env)
        try:
            self.app.start()
            self.assertEqual(self.app.client_size(), at_scale(CLIENT_SIZE, factor))
            wanted = centred(self.server.size, at_scale(CLIENT_SIZE, factor))
            for got, want in zip(self.app.client_position(), wanted):
                self.assertLess(abs(got - want), factor, self.app.client_position())
            self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)
        finally:
            self.app.stop()

    def test_the_largest_whole_factor_not_above_the_desktops_scale(self):
        for dpi, factor in self.DESKTOPS:
            with self.subTest(xft_dpi=dpi):
                self.check_window(dpi, factor)

    def test_the_toolkits_own_settings_change_nothing(self):
        for dpi, factor in [(192, 2), (144, 1)]:
            for settings in TOOLKIT_SETTINGS:
                with self.subTest(xft_dpi=dpi, **settings):
                    self.check_window(dpi, factor, settings)


class WindowManagerTest(WindowTestCase):
    """Under a window manager the whole window, frame included, is centred."""

    def setUp(self):
        if self.server.window_manager is None:
            self.server.start_window_manager()
        super().setUp()

    def test_window_with_its_frame_is_centred(self):
        self.assertFrameCentred()

    def assertFrameCentred(self):
        def placed():
            x, y, width, height = self.app.frame_geometry()
            return (width, height) != CLIENT_SIZE and (x, y) == centred(self.server.size,
                                                                         (width, height))
        try:
            wait_for(placed, 5.0, what="the framed window to be centred")
        except HarnessError:
            self.fail(f"frame at {self.app.frame_geometry()} on a {self.server.size} screen")
        self.assertEqual(self.app.client_size(), CLIENT_SIZE)
        self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)

    def test_a_window_framed_late_is_centred_when_its_frame_comes(self):
        # A busy window manager frames a window some time after the program
        # showed it: here openbox is held until the program has made its
        # window, and for four seconds more.
        self.app.stop()
        self.app = App(self.server)
        self.addCleanup(self.app.stop)
        openbox = self.server.window_manager.pid
        os.kill(openbox, signal.SIGSTOP)
        try:
            env = self.server.env()
            env["QT_QPA_PLATFORM"] = "xcb"
            self.app.launch(env)
            wait_for(lambda: self.server.run("xdotool", "search", "--name", f"^{TITLE}$",
                                             check=False).split(), 15.0,
                     what="the program to make its window")
            time.sleep(4.0)
        finally:
            os.kill(openbox, signal.SIGCONT)
        self.app.window = self.app.wait_shown(self.app._find_mapped_window, 15.0,
                                              what=f"the mapped {TITLE} window")
        self.assertFrameCentred()


class NoDisplayTest(unittest.TestCase):
    def test_without_a_display_it_says_so_in_one_line_and_fails(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["DISPLAY"] = ":4095"  # no server listens there
        result = subprocess.run([program_path()], env=env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=30)
        self.assertNotEqual(result.returncode, 0)
        self.assertNotEqual(result.returncode, -6, "aborted")
        self.assertEqual(result.stderr.decode(errors="replace"),
                         "vorkan: no display could be opened\n")


class ClosingTest(WindowTestCase):
    # How long the program may take to end once its window is closed.
    exit_timeout = 10.0

    def test_closing_the_window_ends_the_program_with_code_0(self):
        self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)
        self.app.close_window()
        self.assertEqual(self.app.wait_exit(timeout=self.exit_timeout), 0, self.app.log())


if __name__ == "__main__":
    unittest.main()
