"""The built program on a Wayland desktop: a private weston compositor
(weston.Weston).

- With XWayland beside the compositor (DISPLAY and WAYLAND_DISPLAY set, no
  QT_QPA_PLATFORM) the program runs as an X11 client, asks for its window
  centred at its fixed client size, and shows on the compositor's output.
- With Wayland alone it runs as a Wayland client of the application id of its
  menu entry, with its client size, and draws what it draws on X11, pixel for
  pixel.
- The clipboard text reaches Wayland clients (wl-paste) byte for byte, from
  either kind of window. This needs a pointer, which a headless weston lacks:
  these tests run weston in a window of a private Xvfb server (its X11
  backend) and click through it with xdotool.
"""

import glob
import os
import unittest
import xml.etree.ElementTree as ElementTree

import artwork
from frames import line_of, text_form
from harness import (BUTTONS, CLIENT_SIZE, DISPLAY_LEFT, DISPLAY_TOP, TITLE, App, Program,
                     XServer, artifact_path, client_point, frame_with, program_path,
                     read_until, wait_for)
from weston import SCREEN, Weston

CLIENT = CLIENT_SIZE


def application_id():
    """The id of the menu entry and the AppStream metadata, which the build
    makes beside the program."""
    (path,) = glob.glob(os.path.join(os.path.dirname(program_path()), "*.metainfo.xml"))
    return ElementTree.parse(path).getroot().findtext("id")


class WaylandApp(Program):
    """The program as a Wayland client of `compositor`, with no X server."""

    def start(self, timeout=15.0):
        env = self.server.env()
        env.pop("DISPLAY", None)
        self.launch(env)
        self.view = self.wait_shown(lambda: self.server.view(TITLE), timeout,
                                    what="the program's window on the compositor")
        return self

    def client_origin(self):
        """Where the client area lies on the output: the window's opaque part,
        inside the decorations the toolkit draws."""
        x0, y0, _, _ = self.view["opaque"]
        return x0, y0


def find_client(screen, client):
    """The top-left corner at which the screenshot holds the client area's
    display rows, or None. Rows of the display are unique on the screen."""
    probe_row = DISPLAY_TOP + artwork.ORIGIN_Y + 10
    probe = client.region(0, probe_row, client.width, 1)
    at = screen.rgb.find(probe)
    while at != -1:
        if at % 3 == 0:
            x, y = at // 3 % screen.width, at // 3 // screen.width - probe_row
            if x + client.width <= screen.width and 0 <= y <= screen.height - client.height:
                return x, y
        at = screen.rgb.find(probe, at + 1)
    return None


def differing_pixels(screen, origin, client, area=None):
    """Client positions where the screenshot at `origin` differs from the
    client area `client`, within `area` (left, top, width, height) of it."""
    left, top, width, height = area or (0, 0, client.width, client.height)
    found = screen.region(origin[0] + left, origin[1] + top, width, height)
    expected = client.region(left, top, width, height)
    return [(left + i // 3 % width, top + i // 3 // width)
            for i in range(0, len(found), 3) if found[i:i + 3] != expected[i:i + 3]]


DISPLAY_AREA = (DISPLAY_LEFT, DISPLAY_TOP, artwork.DISPLAY_WIDTH, artwork.DISPLAY_HEIGHT)


def blank_display():
    return artwork.display_picture(artwork.Sheet(), (0,) * artwork.DIGITS)


def x11_rendering():
    """The client area of a fresh window on a plain Xvfb server."""
    server = XServer().start()
    app = App(server)
    try:
        app.start()
        return app.wait_for_region(*DISPLAY_AREA, blank_display())
    finally:
        app.stop()
        server.stop()


def output_until(compositor, good, timeout=10.0):
    """The first screenshot of the compositor's output that is `good`, or the
    last one taken."""
    return read_until(compositor.screenshot, good, timeout,
                      what="a screenshot of the compositor's output")


class WestonTestCase(unittest.TestCase):
    """A test's own compositor and program, stopped after it: the program
    first."""

    def setUp(self):
        self.compositor = None
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.stop()
        if self.compositor:
            self.compositor.stop()

    def find_x11_window(self):
        """For an App through XWayland: its client area as the X server has
        it, a screenshot of the compositor's output, and where on the output
        the client area shows."""
        client = self.app.wait_for_region(*DISPLAY_AREA, blank_display())
        screen = output_until(self.compositor, lambda s: find_client(s, client))
        origin = find_client(screen, client)
        self.assertIsNotNone(origin, "the window's display is not on the compositor's output")
        return client, screen, origin

    def wait_xwayland_placed(self, origin):
        """Waits until XWayland has the client area at `origin`, where the
        compositor shows it; until then XWayland hands input to whatever lies
        at the old place. weston tells XWayland where it placed an X11 window
        only when the window commits a frame after being placed, and all the
        program's first drawing may come before that: a window that draws
        nothing more (no input, no focus) is never told, and XWayland keeps
        it where weston made its frame, at the output's corner. So each look
        first has the window draw again, as a window that is uncovered does."""
        def placed():
            self.compositor.expose(self.app.window, *CLIENT)
            return self.app.client_position() == origin
        wait_for(placed, 10.0, what=f"XWayland to have the window at {origin}")


class HeadlessWestonTest(WestonTestCase):
    """The window on a headless weston, with and without XWayland."""

    def test_with_xwayland_the_window_is_an_x11_window_centred_at_its_size(self):
        self.compositor = Weston(xwayland=True).start()
        # An empty QT_QPA_PLATFORM names no platform, for the toolkit as for the
        # program: the program picks one itself.
        self.app = App(self.compositor, env={"QT_QPA_PLATFORM": ""}).start()
        self.assertEqual(self.app.client_size(), CLIENT)
        hints = self.compositor.run("xprop", "-id", str(self.app.window),
                                    "WM_NORMAL_HINTS").decode()
        centre = tuple((s - c) // 2 for s, c in zip(SCREEN, CLIENT))
        self.assertIn("user specified location: %d, %d" % centre, hints)
        self.assertIn("program specified minimum size: %d by %d" % CLIENT, hints)
        self.assertIn("program specified maximum size: %d by %d" % CLIENT, hints)

        client, screen, origin = self.find_x11_window()
        self.assertEqual(differing_pixels(screen, origin, client), [])
        # X11 clients learn where the compositor shows the window.
        self.wait_xwayland_placed(origin)
        # weston puts its frame (a border and a title bar) where the window
        # asked to be, as it tells X11 clients nothing of its frame: the client
        # area sits that much right of and below the centre.
        dx, dy = origin[0] - centre[0], origin[1] - centre[1]
        print(f"client area at {origin}; centred it would be at {centre}")
        self.assertTrue(0 <= dx <= 8 and 0 <= dy <= 40,
                        f"client area at {origin}, centred it would be at {centre}")

    def test_on_wayland_alone_it_runs_as_a_wayland_window_drawn_as_on_x11(self):
        reference = x11_rendering()
        self.assertEqual((reference.width, reference.height), CLIENT)
        self.compositor = Weston().start()
        self.app = WaylandApp(self.compositor).start()
        view = self.app.view
        self.assertEqual(view["app_id"], application_id())
        x0, y0, x1, y1 = view["opaque"]
        self.assertEqual((x1 - x0, y1 - y0), CLIENT)

        screen = output_until(self.compositor, lambda s: not differing_pixels(
            s, (x0, y0), reference, DISPLAY_AREA))
        self.assertEqual(differing_pixels(screen, (x0, y0), reference, DISPLAY_AREA), [],
                         "the display differs from the X11 window's")
        # The list's current line is drawn in the colours of an active window
        # on X11; a compositor without a keyboard never activates the window.
        list_left, list_top, list_width, row = 8, 176, 465, 18
        outside = [(x, y) for x, y in differing_pixels(screen, (x0, y0), reference)
                   if not (list_left <= x < list_left + list_width
                           and list_top <= y < list_top + row)]
        self.assertEqual(outside, [], "pixels that differ from the X11 window")


    def test_on_an_output_of_scale_2_the_window_is_drawn_at_twice_its_size(self):
        self.compositor = Weston(scale=2).start()
        self.app = WaylandApp(self.compositor).start()
        # The compositor places windows in the output's logical pixels.
        x0, y0, x1, y1 = self.app.view["opaque"]
        self.assertEqual((x1 - x0, y1 - y0), CLIENT)
        display = artwork.enlarged(blank_display(), artwork.DISPLAY_WIDTH, 2)
        area = tuple(2 * v for v in (x0 + DISPLAY_LEFT, y0 + DISPLAY_TOP, artwork.DISPLAY_WIDTH,
                                     artwork.DISPLAY_HEIGHT))
        screen = output_until(self.compositor, lambda s: s.region(*area) == display)
        self.assertEqual((screen.width, screen.height), tuple(2 * v for v in SCREEN))
        self.assertTrue(screen.region(*area) == display,
                        "the display is not the design's picture with every pixel repeated 2 x 2")


class WaylandClipboardTest(WestonTestCase):
    """Clicks through weston in a window of a private Xvfb server: the text of
    "Clipboard" reaches a Wayland client, from a Wayland window and from an
    X11 window through XWayland."""

    # Two frames made with the mouse: the top bar of digit 0 on the first
    # line, then "Ins" and the upper right bar of digit 3 on the new line.
    LINES = [line_of(frame_with(d0=0x01)), line_of(frame_with(d3=0x02))]

    def setUp(self):
        super().setUp()
        # Room beside the compositor's window for the pointer to rest.
        self.server = XServer(SCREEN[0] + 100, SCREEN[1] + 100).start()
        # Cleanups run after tearDown: the server goes after the compositor.
        self.addCleanup(self.server.stop)

    def click(self, origin, x, y):
        """A left click at client position (x, y) of a window whose client
        area lies at `origin` on the compositor's output, which fills the
        compositor's window at the top left of the Xvfb screen: the pointer
        goes there, and the button is pressed once the window has it there."""
        self.server.run("xdotool", "mousemove", str(origin[0] + x), str(origin[1] + y))
        self.wait_pointer_at(origin[0] + x, origin[1] + y)
        self.server.run("xdotool", "click", "1")

    def wait_pointer_at(self, x, y):
        """Waits until the window has the pointer at (x, y) on the output. A
        Wayland window gets the compositor's events in order; see the XWayland
        test for a window that does not."""

    def park_pointer(self):
        """Moves the pointer off the compositor's window. weston's X11 backend
        follows the pointer from the moment it enters its window: a pointer
        that never crossed into it is, for weston, at the output's corner."""
        self.server.run("xdotool", "mousemove", str(SCREEN[0] + 50), str(SCREEN[1] + 50))

    def rest_pointer(self):
        """Moves the pointer to the output's far corner, out of the screenshots'
        way: weston draws its cursor where it last saw the pointer."""
        self.server.run("xdotool", "mousemove", str(SCREEN[0] - 2), str(SCREEN[1] - 2))

    def click_button(self, origin, caption):
        left, top, width, height = BUTTONS[caption]
        self.click(origin, left + width // 2, top + height // 2)

    def make_sequence_and_export(self, origin, shown):
        """Makes LINES with the mouse, checking the display after each step
        with `shown(picture)`, which returns the display it found, then
        clicks "Clipboard"."""
        points = artwork.segment_points()
        steps = [
            (lambda: self.click(origin, *client_point(0, points[0])), frame_with(d0=0x01)),
            (lambda: self.click_button(origin, "Ins"), frame_with()),
            (lambda: self.click(origin, *client_point(3, points[1])), frame_with(d3=0x02)),
        ]
        sheet = artwork.Sheet()
        for number, (act, frame) in enumerate(steps, 1):
            act()
            expected = artwork.display_picture(sheet, frame)
            if shown(expected) != expected:
                path = artifact_path(f"wayland-{self.id().rsplit('.', 1)[-1]}-step{number}.png")
                self.compositor.screenshot().save_png(path)
                self.fail(f"the display after step {number} is wrong; the output: {path}")
        self.click_button(origin, "Clipboard")

    def assertPastes(self, mimes):
        expected = text_form(self.LINES) + b"db #ff\n"
        for mime in mimes:
            with self.subTest(mime=mime):
                pasted = read_until(lambda: self.compositor.paste(mime),
                                    lambda p: p == expected, 10.0, what=f"the {mime} paste")
                self.assertEqual(pasted, expected)

    def test_from_a_wayland_window(self):
        self.compositor = Weston(host=self.server).start()
        self.park_pointer()
        self.app = WaylandApp(self.compositor).start()
        origin = self.app.client_origin()

        display = (origin[0] + DISPLAY_LEFT, origin[1] + DISPLAY_TOP,
                   artwork.DISPLAY_WIDTH, artwork.DISPLAY_HEIGHT)

        def shown(expected):
            self.rest_pointer()
            return output_until(self.compositor,
                                lambda s: s.region(*display) == expected).region(*display)
        self.make_sequence_and_export(origin, shown)
        self.assertPastes(["text/plain", "text/plain;charset=utf-8"])

    def test_from_an_x11_window_through_xwayland(self):
        self.compositor = Weston(host=self.server, xwayland=True).start()
        self.park_pointer()
        self.app = App(self.compositor, env={"QT_QPA_PLATFORM": ""}).start()
        _, _, origin = self.find_x11_window()
        self.wait_xwayland_placed(origin)

        # The motion goes from Xvfb through the compositor to XWayland, each
        # in its own time: the press waits until XWayland has the pointer there.
        def pointer_at(x, y):
            where = self.compositor.run("xdotool", "getmouselocation", "--shell").decode()
            return f"X={x}\nY={y}\n" in where
        self.wait_pointer_at = lambda x, y: wait_for(lambda: pointer_at(x, y), 10.0,
                                                     what=f"XWayland's pointer at {x}, {y}")

        def shown(expected):
            return self.app.wait_for_region(*DISPLAY_AREA, expected).region(*DISPLAY_AREA)
        self.make_sequence_and_export(origin, shown)
        self.assertPastes(["text/plain;charset=utf-8"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
