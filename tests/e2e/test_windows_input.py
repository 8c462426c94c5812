"""vorkan.exe under Wine, one program after another in the same prefix: what
the mouse did to one program does not reach the next.

Windows keeps one state of the mouse buttons for the whole desktop. Under
Wine it learns of a press or a release from the program the X server tells
of it, so a release that a program never read leaves the button down for
the programs after it. The harness ends a program only once it has read the
input sent to it (WineApp.stop).

    VORKAN_EXE=build-windows/vorkan.exe python3 -m unittest -v test_windows_input
"""

import os
import signal
import unittest

import artwork
from frames import BLANK
from harness import WineApp, WineWindowTestCase, client_point, frame_with, windows_helper

BUTTON_NAMES = ("left", "right", "middle")


class ProgramsInTurnTest(WineWindowTestCase):
    # The upper right bar (segment 1) of digit 3.
    AT = client_point(3, artwork.segment_points()[1])
    LIT = frame_with(d3=0x02)

    def buttons_down(self):
        """The mouse buttons Windows holds down, as any program reads them."""
        probe = windows_helper("VORKAN_WINDOW_PROBE", "vorkan_window_probe.exe")
        states = self.app.run_windows(probe, "--buttons").split()
        return {name for name, state in zip(BUTTON_NAMES, states) if state == b"1"}

    def next_program(self):
        self.app.stop()
        self.app = WineApp(self.server)
        self.addCleanup(self.app.stop)
        self.app.start()

    def test_a_release_sent_just_before_the_program_ends_is_not_left_held(self):
        self.app.click(*self.AT, button=1)
        self.assertDisplayShows(self.wait_for_display(self.LIT), self.LIT)
        self.app.press(*self.AT, button=3)
        self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)
        self.assertEqual(self.buttons_down(), {"right"})
        # The release waits in the program's X connection while the program
        # cannot run, and the program is ended as soon as it can.
        os.kill(self.app.proc.pid, signal.SIGSTOP)
        try:
            self.app.release(button=3)
        finally:
            os.kill(self.app.proc.pid, signal.SIGCONT)
        self.next_program()

        self.assertEqual(self.buttons_down(), set())
        # The left click lights, as no right button is held with it.
        self.app.click(*self.AT, button=1)
        self.assertDisplayShows(self.wait_for_display(self.LIT), self.LIT)

    def test_a_button_left_down_by_a_test_is_released_before_the_program_ends(self):
        self.app.press(*self.AT, button=1)
        self.assertDisplayShows(self.wait_for_display(self.LIT), self.LIT)
        self.next_program()

        self.assertEqual(self.server.buttons_held(), set())
        self.assertEqual(self.buttons_down(), set())
        self.app.click(*client_point(4, artwork.segment_points()[1]), button=1)
        self.assertDisplayShows(self.wait_for_display(frame_with(d4=0x02)), frame_with(d4=0x02))


if __name__ == "__main__":
    unittest.main()
