"""The program as its users meet it, on a real X server: a sequence made in the
window, saved, copied and assembled; a million frames through the real
window; a long random session; and the screenshot the README shows."""

import os
import random
import shutil
import subprocess
import sys
import time
import unittest

import artwork
import frames
from frames import TERMINATOR
from harness import (DISPLAY_LEFT, DISPLAY_TOP, WindowTestCase, WorkdirFiles, artifact_path,
                     client_point, read_until, wait_for)

OPEN, SAVE = "Open LED sequence", "Save LED sequence"
LIST_AREA = (8, 176, 465, 430)


class AcceptanceCase(WorkdirFiles, WindowTestCase):
    def open_file(self, name, button="Load"):
        self.app.click_button(button)
        self.app.choose_file(OPEN, self.path(name))

    def save_file(self, name):
        self.app.click_button("Save")
        self.app.choose_file(SAVE, self.path(name))

    def wait_for_saved(self, name, size, timeout=30.0):
        """The file's bytes once it has reached `size` (a save replaces the
        file whole, so a complete size means a complete file)."""
        def done():
            try:
                return os.path.getsize(self.path(name)) == size
            except OSError:
                return False
        wait_for(done, timeout, what=f"{name} to be saved with {size} bytes")
        return self.read(name)

    def shows(self, line, timeout=10.0):
        frame = frames.frame_of(line)
        self.assertDisplayShows(self.wait_for_display(frame, timeout), frame)

    def copied(self, expected, timeout=10.0):
        """Presses "Clipboard" and returns the clipboard's STRING bytes once
        they are `expected`, or whatever they are after the wait."""
        self.app.click_button("Clipboard")
        return read_until(lambda: self.app.clipboard_bytes("STRING"),
                          lambda data: data == expected, timeout,
                          what="the sequence on the clipboard")


class AssemblerTest(AcceptanceCase):
    """What "Clipboard" exports assembles, as it stands, to the frame bytes
    followed by 0xFF."""

    def test_a_saved_and_exported_sequence_assembles_to_its_bytes(self):
        if shutil.which("pasmo") is None:
            self.fail("this test needs the Z80 assembler pasmo (Debian package pasmo)")
        rng = random.Random(7)
        lines = [frames.line_of(tuple(rng.randrange(256) for _ in range(9)))
                 for _ in range(7000)]
        # What users keep in their files passes through to the assembler too.
        lines[3] = lines[3].lower()
        lines[5] += b" ; a comment after the frame"
        self.open_file(self.write("anim.txt", frames.text_form(lines)))
        self.shows(lines[0])

        # Edit: step to frame 1, light the decimal point of digit 4, duplicate it.
        self.app.key("Down")
        self.shows(lines[1])
        self.app.click(*client_point(4, artwork.segment_points()[7]))
        edited = list(frames.frame_of(lines[1]))
        edited[4] |= 0x80
        self.shows(frames.line_of(edited))
        self.app.key("shift+Insert")

        self.save_file("saved.txt")
        expected = [lines[0], frames.line_of(edited), frames.line_of(edited)] + lines[2:]
        saved = self.wait_for_saved("saved.txt", len(frames.text_form(expected)))
        self.assertEqual(frames.lines_of(saved), expected)

        exported = self.copied(saved + TERMINATOR)
        self.assertEqual(exported, saved + TERMINATOR)
        source = self.write("export.asm", exported)
        binary = self.path("export.bin")
        result = subprocess.run(["pasmo", source, binary], capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(binary, "rb") as f:
            assembled = f.read()
        # pasmo's output ends at 64 KiB; this sequence stays below it.
        self.assertLess(len(assembled), 65536)
        self.assertEqual(assembled,
                         b"".join(bytes(frames.frame_of(line)) for line in expected) + b"\xff")


class MillionLinesTest(AcceptanceCase):
    """A sequence of a million frames (40 MB) loaded, edited, rotated, reversed
    and saved through the real window. How long the window takes to answer
    each is printed; the saved file is checked byte for byte."""

    N = 1_000_000

    @staticmethod
    def frame(i):
        return (i & 0xFF, (i >> 8) & 0xFF, (i >> 16) & 0xFF, 0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D)

    def timed(self, label, action, line, timings, timeout=30.0):
        start = time.monotonic()
        action()
        self.shows(line, timeout)
        timings.append((label, time.monotonic() - start))

    def test_a_million_frames_through_the_window(self):
        lines = [frames.line_of(self.frame(i)) for i in range(self.N)]
        self.write("million.txt", frames.text_form(lines))
        timings = []

        self.app.click_button("Load")
        self.app.choose_file(OPEN, self.path("million.txt"))  # returns as the dialog closes
        self.timed("Load", lambda: None, lines[0], timings)
        self.timed("Down key", lambda: self.app.key("Down"), lines[1], timings)

        edited = list(self.frame(1))
        edited[3] |= 0x80
        lines[1] = frames.line_of(edited)
        self.timed("mouse edit", lambda: self.app.click(
            *client_point(3, artwork.segment_points()[7])), lines[1], timings)

        lines = lines[1:] + lines[:1]
        self.timed("List U", lambda: self.app.click_button("List U"), lines[1], timings)

        # The current line is not the first, so none is current after the
        # reversal and the first line is shown.
        lines.reverse()
        self.timed("Reverse", lambda: self.app.click_button("Reverse"), lines[0], timings)

        expected = frames.text_form(lines)
        self.app.click_button("Save")
        self.app.choose_file(SAVE, self.path("saved.txt"))
        start = time.monotonic()
        saved = self.wait_for_saved("saved.txt", len(expected), timeout=60.0)
        timings.append(("Save", time.monotonic() - start))
        self.assertTrue(saved == expected, "the saved million lines differ from the sequence")

        print("\nA million frames through the window (seconds until the window answered, "
              "screenshot latency included): "
              + ", ".join(f"{label} {seconds:.2f}" for label, seconds in timings),
              file=sys.stderr)


class MonkeyTest(AcceptanceCase):
    """A bounded, seeded, reproducible random session of clicks, drags, keys
    and dialogs. The program stays alive, and afterwards the saved sequence
    holds only canonical frame lines and lines that were loaded, and the
    display shows the current line. VORKAN_MONKEY_SEED and
    VORKAN_MONKEY_STEPS change the run."""

    LOADED = [frames.BLANK_LINE, b"db #3f,#06,#5b,#4f,#66,#6d,#7d,#07,#ff",
              b"db #12,#34", b"", b"free text \xe9", b"db #FF,#00,#00,#00,#00,#00,#00,#00,#80 ; x",
              b"dw $3F;$06;$5B;$4F;$66;$6D;$7D;$07;$FF"]
    KEYS = ["Up", "Down", "Left", "Right", "Insert", "shift+Insert", "Delete", "Home", "End",
            "Prior", "Next", "ctrl+Left", "ctrl+Insert", "ctrl+c", "ctrl+a", "d", "Return",
            "Escape", "space", "Tab"]
    EDIT_BUTTONS = ["Ins", "Dup", "Del", "Up", "Down", "<", ">", "Roll L", "Roll R", "List U",
                    "List D", "Reverse", "Clipboard"]

    def act(self, rng):
        kind = rng.choices(["click", "drag", "key", "button", "row", "dialog", "clear"],
                           weights=[20, 6, 30, 30, 6, 2, 2])[0]

        def display_point():
            return (DISPLAY_LEFT + rng.randrange(-5, artwork.DISPLAY_WIDTH + 5),
                    DISPLAY_TOP + rng.randrange(-5, artwork.DISPLAY_HEIGHT + 5))
        if kind == "click":
            self.app.click(*display_point(), button=rng.choice([1, 1, 3, 2]))
        elif kind == "drag":
            button = rng.choice([1, 3])
            self.app.press(*display_point(), button=button)
            for _ in range(rng.randrange(1, 5)):
                self.app.move(*display_point())
            self.app.release(button=button)
        elif kind == "key":
            self.app.key(rng.choice(self.KEYS))
        elif kind == "button":
            self.app.click_button(rng.choice(self.EDIT_BUTTONS))
        elif kind == "row":
            x, y, width, height = LIST_AREA
            self.app.click(x + rng.randrange(width), y + rng.randrange(height))
        elif kind == "dialog":
            button = rng.choice(["Load", "Save", "Merge"])
            self.app.click_button(button)
            dialog = self.app.wait_for_window(
                "^" + (SAVE if button == "Save" else OPEN) + "$")
            self.app.close_with(dialog, "Escape")
        else:
            self.app.click_button("Clear")
            self.app.answer_box("Confirm", rng.choice(["Return", "Escape"]))
        return kind

    def test_a_random_session_leaves_a_consistent_sequence(self):
        seed = int(os.environ.get("VORKAN_MONKEY_SEED", "20261215"))
        steps = int(os.environ.get("VORKAN_MONKEY_STEPS", "300"))
        rng = random.Random(seed)
        self.open_file(self.write("start.txt", frames.text_form(self.LOADED)))
        self.shows(self.LOADED[0])

        done = []
        for step in range(steps):
            done.append(self.act(rng))
            self.assertIsNone(self.app.proc.poll(),
                              f"the program ended at step {step} (seed {seed}): {self.app.log()}")
        self.app.focus()

        self.save_file("after.txt")
        wait_for(lambda: os.path.exists(self.path("after.txt")), 10.0, what="the save")
        lines = frames.lines_of(self.read("after.txt"))
        self.assertTrue(lines, f"an empty sequence was saved (seed {seed})")
        strays = [line for line in lines
                  if not frames.CANONICAL.match(line) and line not in self.LOADED]
        self.assertEqual(strays, [], f"lines neither canonical nor loaded (seed {seed})")

        self.app.key("Home")
        self.shows(lines[0])
        self.app.key("End")
        self.shows(lines[-1])
        print(f"\nmonkey: seed {seed}, {steps} steps ("
              + ", ".join(f"{k} {done.count(k)}" for k in sorted(set(done)))
              + f"), {len(lines)} lines at the end", file=sys.stderr)


class ScreenshotTest(AcceptanceCase):
    """The picture of the window the README shows: a scrolling greeting."""

    TEXT = [0, 0, 0, 0, 0, 0, 0, 0, 0x76, 0x79, 0x38, 0x38, 0x3F, 0, 0x06 | 0x80, 0x3F,
            0, 0, 0, 0, 0, 0, 0, 0]

    def test_window_picture(self):
        lines = [frames.line_of(tuple(self.TEXT[i:i + 9])) for i in range(len(self.TEXT) - 8)]
        self.open_file(self.write("hello.txt", frames.text_form(lines)))
        for _ in range(8):
            self.app.key("Down")
        self.shows(lines[8])
        shot = self.app.screenshot()
        kept = shot.save_png(os.environ.get("VORKAN_SCREENSHOT") or artifact_path("window.png"))
        print(f"\nwindow picture: {kept}", file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
