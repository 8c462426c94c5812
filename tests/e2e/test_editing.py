"""Editing a sequence in the built program with the keys of the frame list and
the buttons, checked on screenshots of the display."""

import unittest

import artwork
from frames import BLANK
from harness import WindowTestCase, client_point, frame_with, wait_for

# The two frames the steps tell apart from the blank one: the top bar of the
# first digit lit, and the same rolled one digit to the right.
A = frame_with(d0=0x01)
R = frame_with(d1=0x01)


class EditingTest(WindowTestCase):
    def press(self, *keys):
        # Typed, not sent: the keys go where the keyboard focus is.
        self.server.run("xdotool", "key", "--delay", "20", *keys)

    def answer_confirmation(self, key):
        """Waits until the "Confirm" box has taken the keyboard focus by
        itself, types `key`, and waits until the box is gone and the main
        window is active again."""
        def focused_box():
            found = self.server.run("xdotool", "search", "--name", "^Confirm$", check=False)
            focused = self.app.focused_window()
            return focused if str(focused).encode() in found.split() else None
        box = wait_for(focused_box, 5.0, what="the Confirm box to take the keyboard focus")
        self.press(key)
        self.app.wait_window_gone(box)
        self.app.wait_active()

    def light_first_top_bar(self):
        self.app.click(*client_point(0, artwork.segment_points()[0]), button=1)

    def run_steps(self, steps):
        for number, (what, act, frame) in enumerate(steps, 1):
            act()
            shot = self.wait_for_display(frame)
            with self.subTest(step=number, what=what):
                self.assertDisplayShows(shot, frame)

    def test_keys_and_buttons_edit_the_sequence(self):
        self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)
        key, button = self.press, self.app.click_button
        # Each step names the sequence afterwards, its current line in [].
        self.run_steps([
            ("[A]", self.light_first_top_bar, A),
            ("Right rolls: [R]", lambda: key("Right"), R),
            ("Shift+Insert duplicates, Left rolls the copy: R [A]",
             lambda: key("shift+Insert", "Left"), A),
            ("Insert adds a blank frame: R A [0]", lambda: key("Insert"), BLANK),
            ("Up steps back: R [A] 0", lambda: key("Up"), A),
            ("Up: [R] A 0", lambda: key("Up"), R),
            ("Up wraps round: R A [0]", lambda: key("Up"), BLANK),
            ("Down wraps round: [R] A 0", lambda: key("Down"), R),
            ("Delete: [A] 0", lambda: key("Delete"), A),
            ("Roll R: [R] 0", lambda: button("Roll R"), R),
            ("Ins: R [0] 0", lambda: button("Ins"), BLANK),
            ("<: [R] 0 0", lambda: button("<"), R),
            ("Dup, Roll L: R [A] 0 0", lambda: (button("Dup"), button("Roll L")), A),
            ("List U: A [0] 0 R", lambda: button("List U"), BLANK),
            ("List D: R [A] 0 0", lambda: button("List D"), A),
            ("Down, <: R [0] A 0", lambda: (button("Down"), button("<")), BLANK),
            ("Up, >: 0 [R] A 0", lambda: (button("Up"), button(">")), R),
            ("Reverse, >: 0 [A] R 0", lambda: (button("Reverse"), button(">")), A),
            ("Del: 0 [R] 0", lambda: button("Del"), R),
            ("Clear, answered with Escape, Left: 0 [A] 0",
             lambda: (button("Clear"), self.answer_confirmation("Escape"), key("Left")), A),
            ("Clear, answered with Return: [0]", lambda: (button("Clear"), self.answer_confirmation("Return")),
             BLANK),
            ("the list has the keys again: [R]",
             lambda: (self.light_first_top_bar(), key("Right")), R),
        ])


if __name__ == "__main__":
    unittest.main()
