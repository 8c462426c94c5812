"""Editing a sequence in the built program with the keys of the frame list and
the buttons, checked on screenshots of the display. The Windows program
under Wine takes the same steps (test_windows); what it does its own way is
named there."""

import time
import unittest

import artwork
import test_files
from frames import BLANK, frame_of, line_of, text_form
from harness import client_point, frame_with, wait_for

# The frames the steps tell apart from the blank one: the top bar of the
# first digit lit, the same rolled one digit to the right, and one digit to
# the left (round to the last digit).
A = frame_with(d0=0x01)
R = frame_with(d1=0x01)
L = frame_with(d8=0x01)


class EditingTest(test_files.FilesTestCase):
    """Every key and button of the program, and the "Clear" box."""

    # What answers No in the "Clear" box: the Linux box's escape button.
    NO_KEY = "Escape"

    def confirm_box(self):
        """The "Confirm" box that "Clear" opens, once it has taken the
        keyboard focus by itself."""
        def focused_box():
            found = self.server.run("xdotool", "search", "--name", "^Confirm$", check=False)
            focused = self.app.focused_window()
            return focused if str(focused).encode() in found.split() else None
        return wait_for(focused_box, 5.0, what="the Confirm box to take the keyboard focus")

    def answer_clear(self, key):
        """Types `key` into the "Confirm" box and waits until the box is gone
        and the main window is active again."""
        box = self.confirm_box()
        self.press_keys(key)
        self.app.wait_window_gone(box)
        self.app.wait_active()

    def light_first_top_bar(self):
        self.app.click(*client_point(0, artwork.segment_points()[0]), button=1)

    def test_keys_and_buttons_edit_the_sequence(self):
        self.assertDisplayShows(self.wait_for_display(BLANK), BLANK)
        key, button = self.press_keys, self.app.click_button
        # Each step names the sequence afterwards, its current line in [].
        self.run_steps([
            ("Delete on the only frame does nothing, a click lights: [A]",
             lambda: (key("Delete"), self.light_first_top_bar()), A),
            ("Right rolls: [R]", lambda: key("Right"), R),
            ("Shift+Insert duplicates, Left rolls the copy: R [A]",
             lambda: key("shift+Insert", "Left"), A),
            ("Ctrl+Left rolls as Left does: R [L]", lambda: key("ctrl+Left"), L),
            ("Right, Insert adds a blank frame: R A [0]", lambda: key("Right", "Insert"), BLANK),
            ("Up steps back: R [A] 0", lambda: key("Up"), A),
            ("Up: [R] A 0", lambda: key("Up"), R),
            ("Up wraps round: R A [0]", lambda: key("Up"), BLANK),
            ("Down wraps round: [R] A 0", lambda: key("Down"), R),
            ("Shift+Delete deletes: [A] 0", lambda: key("shift+Delete"), A),
            ("Shift+Insert, Up, Right: [R] A 0",
             lambda: key("shift+Insert", "Up", "Right"), R),
            ("Delete deletes: [A] 0", lambda: key("Delete"), A),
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
            (f"Clear, answered No with {self.NO_KEY}, Left: 0 [A] 0",
             lambda: (button("Clear"), self.answer_clear(self.NO_KEY), key("Left")), A),
            ("Clear, answered with Return (Yes is the default): [0]",
             lambda: (button("Clear"), self.answer_clear("Return")), BLANK),
            ("the list has the keys again: [R]",
             lambda: (self.light_first_top_bar(), key("Right")), R),
        ])
        self.sequence_on_clipboard([line_of(R)])


def numbered(i, start=b"db"):
    """A line that shows `i` on the first digits, beginning with `start`."""
    return start + line_of((i & 0xFF, i >> 8) + (0,) * 7)[2:]


class ListKeysTest(test_files.FilesTestCase):
    """The list's own keys and the mouse move the current line, and the
    display follows."""

    # The middle of row `r` of the list, in the window: the list's top at
    # 176, inside its border, rows 16 pixels high.
    LIST_X = 60

    @staticmethod
    def row_y(row):
        return 176 + 2 + 16 * row + 8

    COUNT = 60
    # Typed characters go to the next line that starts with them.
    STARTS = {10: b"xb", 25: b"xb", 30: b"qb"}
    # Characters typed further apart than the system's typing interval (0.4 s
    # in Qt, twice the double-click time under Wine: 1 s) are searches of
    # their own; the wait starts once the step before has shown its line.
    PAUSE = "pause"
    TYPING_PAUSE = 1.5

    def list_steps(self, last):
        """(what, keys, the line current after them) for a list whose last
        line is `last`; PAUSE waits past the typing interval."""
        pause = self.PAUSE
        return [
            ("End", ["End"], last),
            ("Home", ["Home"], 0),
            ("Home, x", ["Home", "x"], 10),
            ("x again: the next such line", ["x"], 25),
            ("x wraps round", ["x"], 10),
            ("q", [pause, "q"], 30),
            ("d: the next line after the current one", [pause, "d"], 31),
            ("X finds lower-case x", [pause, "shift+x"], 10),
            ("z, which no line starts with, stays; Down", [pause, "z", "Down"], 11),
        ]

    def take_keys(self, keys):
        for key in keys:
            if key == self.PAUSE:
                time.sleep(self.TYPING_PAUSE)
            else:
                self.press_keys(key)

    def test_the_lists_keys_move_the_current_line(self):
        lines = [numbered(i, self.STARTS.get(i, b"db")) for i in range(self.COUNT)]
        self.load(self.write("many.txt", text_form(lines)))
        first = frame_of(lines[0])
        self.assertDisplayShows(self.wait_for_display(first, 10.0), first)
        self.run_steps([(what, lambda keys=keys: self.take_keys(keys), frame_of(lines[index]))
                        for what, keys, index in self.list_steps(len(lines) - 1)])

    def test_a_drag_along_the_list_shows_each_frame_it_passes(self):
        lines = [numbered(i) for i in range(8)]
        self.load(self.write("drag.txt", text_form(lines)))
        first = frame_of(lines[0])
        self.assertDisplayShows(self.wait_for_display(first, 10.0), first)
        steps = [("pressed on row 1", lambda: self.app.press(self.LIST_X, self.row_y(1)), 1)]
        steps += [(f"dragged to row {r}", lambda r=r: self.app.move(self.LIST_X, self.row_y(r)), r)
                  for r in (2, 3, 4, 6, 5)]
        steps.append(("released", self.app.release, 5))
        try:
            self.run_steps([(what, act, frame_of(lines[row])) for what, act, row in steps])
        finally:
            self.app.release()


if __name__ == "__main__":
    unittest.main()
