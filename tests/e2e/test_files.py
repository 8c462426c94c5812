"""Sequence files and the clipboard of the built program, through its real
file dialogs, message boxes and the X clipboard."""

import contextlib
import os
import unittest

from frames import BLANK, BLANK_LINE, TERMINATOR, frame_of, line_of, text_form
from harness import HarnessError, WindowTestCase, WorkdirFiles, read_until, wait_for

TOP_BAR = b"db #FF,#00,#00,#00,#00,#00,#00,#00,#00"


def files_below(folder):
    """Every file below `folder`, as paths relative to it."""
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, _, names in os.walk(folder) for name in names)


class FilesTestCase(WorkdirFiles, WindowTestCase):
    """One Xvfb server for the class, a fresh program for every test."""

    def wait_for_file(self, name, expected):
        """Waits until the file holds `expected`; the save ends after its dialog."""
        def read():
            return self.read(name) if os.path.exists(self.path(name)) else None
        self.assertEqual(read_until(read, lambda data: data == expected, 10.0,
                                    what=f"{name} to be written"), expected)

    def load(self, path, button="Load"):
        self.app.click_button(button)
        self.app.choose_file("Open LED sequence", path)

    def sequence_on_clipboard(self, expected_lines):
        """Copies the sequence with "Clipboard", checks it there and returns
        the bytes copied."""
        self.app.click_button("Clipboard")
        expected = text_form(expected_lines) + TERMINATOR
        try:
            copied = read_until(lambda: self.app.clipboard_bytes("text/plain"),
                                lambda data: data == expected, 10.0,
                                what="the sequence on the clipboard")
        except HarnessError as e:
            self.fail(f"{e}; {self.app.shown_windows()}")
        self.assertEqual(copied, expected, self.app.shown_windows())
        return copied


class SaveAndLoadTest(FilesTestCase):
    def test_saved_file_loads_back_and_saves_the_same_bytes(self):
        # A name typed without an extension gets ".txt".
        self.app.click_button("Save")
        self.app.choose_file("Save LED sequence", self.path("first"))
        self.wait_for_file("first.txt", text_form([BLANK_LINE]))

        source = self.write("two.txt", BLANK_LINE + b"\n" + TOP_BAR)  # LF, no final line end
        self.load(source)
        self.sequence_on_clipboard([BLANK_LINE, TOP_BAR])

        # Saving over an existing file asks first; "No" keeps it, "Yes" replaces it.
        self.app.click_button("Save")
        self.app.choose_file("Save LED sequence", source, answer_overwrite="n")
        self.app.choose_file("Save LED sequence", source, answer_overwrite="y")
        self.wait_for_file("two.txt", text_form([BLANK_LINE, TOP_BAR]))
        self.assertEqual(len(self.read("two.txt")), 80)
        self.assertEqual(sorted(os.listdir(self.app.workdir)), ["first.txt", "two.txt"],
                         "a temporary file was left behind")
        # A run keeps no settings, history or state of its own: nothing
        # appears in the home, configuration, cache or data folders.
        self.assertEqual(files_below(self.app.home), [])

    def test_merge_appends_the_file_and_keeps_other_bytes(self):
        odd = b"free text \xe9\xff"
        source = self.write("more.txt", TOP_BAR + b"\r\n" + odd + b"\r\n")
        self.load(source, button="Merge")
        self.sequence_on_clipboard([BLANK_LINE, TOP_BAR, odd])

    def test_the_list_has_the_keyboard_focus_after_a_dialog_and_an_error_box(self):
        self.load(self.write("two.txt", text_form([BLANK_LINE, TOP_BAR])))
        self.assertDisplayShows(self.wait_for_display(BLANK, 10.0), BLANK)
        # A key typed now goes to whichever window and control has the focus.
        self.press_keys("Down")
        top_bar = frame_of(TOP_BAR)
        self.assertDisplayShows(self.wait_for_display(top_bar, 10.0), top_bar)
        self.load(self.path("missing.txt"))
        self.app.dismiss_error_box()
        self.press_keys("Up")
        self.assertDisplayShows(self.wait_for_display(BLANK, 10.0), BLANK)

    def test_missing_file_is_reported_and_changes_nothing(self):
        self.load(self.path("missing.txt"))
        self.app.dismiss_error_box()
        self.sequence_on_clipboard([BLANK_LINE])


class DisplayTest(FilesTestCase):
    """Every frame of a file, stepped through with Down, shows the pixels the
    artwork gives it."""

    LINES = [
        line_of((0xFF,) * 9),
        line_of((0x55, 0xAA) * 4 + (0x55,)),
        line_of(tuple(1 << i for i in range(8)) + (0xFF,)),
        b"db #3f,#06,#5b,#4f,#66,#6d,#7d,#07,#7f",  # lower case reads the same
        b"db #80",  # a short line: the missing digits are dark
    ]

    def test_each_frame_shows_its_pixels(self):
        self.load(self.write("frames.txt", text_form(self.LINES)))
        first = frame_of(self.LINES[0])
        self.assertDisplayShows(self.wait_for_display(first, 10.0), first)
        self.run_steps([(f"Down: {line.decode()}", lambda: self.press_keys("Down"), frame_of(line))
                        for line in self.LINES[1:]])


class FileDialogTest(FilesTestCase):
    def test_the_completion_list_closes_before_the_dialog(self):
        """The name field lists the folder's names that start with what was
        typed, and while that list is open it holds the pointer. It must be
        gone by the time the dialog is: a list left over the window while
        the file loads takes the next click, which is lost."""
        self.write("seq.txt", text_form([TOP_BAR]))
        self.app.click_button("Load")
        dialog = self.app.wait_for_window("^Open LED sequence$")
        self.app.keys_to(dialog, "ctrl+a")
        self.server.run("xdotool", "type", self.path("seq.txt"))
        wait_for(self.server.pointer_grabbed, 10.0, what="the completion list to open")

        with contextlib.closing(self.server.watch_unmaps()) as unmaps:
            # Typed, not sent: the open list has the keyboard.
            self.server.run("xdotool", "key", "Return")
            self.app.wait_window_gone(dialog)
            self.app.wait_active()
            order = unmaps.unmapped()
        self.assertIn(dialog, order)
        self.assertNotEqual(order.index(dialog), 0, f"no list closed before the dialog: {order}")
        self.assertEqual(order[order.index(dialog) + 1:], [],
                         f"windows closed after the dialog {dialog}: {order}")
        self.assertFalse(self.server.pointer_grabbed(), "the pointer is still held")
        top_bar = frame_of(TOP_BAR)
        self.assertDisplayShows(self.wait_for_display(top_bar, 10.0), top_bar)


class NothingKeptTest(FilesTestCase):
    def test_a_run_writes_no_file_but_the_ones_saved(self):
        """Every dialog opened and cancelled, a load, a merge and saves both
        ways (a new file renamed into place; a file with two links written in
        place after a backup): the only files that appear are the saved ones;
        no settings, history, state or backup stays in the home or its
        configuration, cache and data folders."""
        for button, caption in (("Load", "Open LED sequence"), ("Save", "Save LED sequence"),
                                ("Merge", "Open LED sequence")):
            self.app.click_button(button)
            dialog = self.app.wait_for_window("^" + caption + "$")
            self.app.keys_to(dialog, "Escape")
            self.app.wait_window_gone(dialog)
            self.app.wait_active()
        source = self.write("more.txt", TOP_BAR + b"\r\n")
        self.load(source)
        self.load(source, button="Merge")
        self.app.click_button("Save")
        self.app.choose_file("Save LED sequence", self.path("new.txt"))
        self.wait_for_file("new.txt", text_form([TOP_BAR, TOP_BAR]))
        os.link(self.path("new.txt"), self.path("link.txt"))
        self.app.click_button("Clear")
        self.app.answer_box("Confirm", "Return")
        self.app.click_button("Save")
        self.app.choose_file("Save LED sequence", self.path("new.txt"), answer_overwrite="y")
        self.wait_for_file("new.txt", text_form([BLANK_LINE]))
        self.assertEqual(self.read("link.txt"), text_form([BLANK_LINE]), "the link was split")
        self.assertEqual(sorted(os.listdir(self.app.workdir)), ["link.txt", "more.txt", "new.txt"])
        self.assertEqual(files_below(self.app.home), [])


class DevicesAndPipesTest(FilesTestCase):
    def test_an_endless_device_or_a_pipe_with_no_writer_never_holds_the_window(self):
        # /dev/zero never ends and a pipe with no writer never opens for a
        # reader that waits: each reads as a file with no lines, a new sequence.
        two = self.write("two.txt", text_form([BLANK_LINE, TOP_BAR]))
        os.symlink("/dev/zero", self.path("zero.txt"))
        os.mkfifo(self.path("pipe.txt"))
        for name in ("zero.txt", "pipe.txt"):
            with self.subTest(name):
                self.load(two)
                self.sequence_on_clipboard([BLANK_LINE, TOP_BAR])
                self.load(self.path(name))
                self.sequence_on_clipboard([BLANK_LINE])


class ClipboardChecks:
    """The sequence on the clipboard, on Linux and on Windows:
    sequence_on_clipboard() checks a copy as the system's other programs
    read it, and returns what they read."""

    def copy_two_frame_example(self):
        """Loads the two frames and copies them twice: the second copy reads
        as the first. Returns the first."""
        lines = [BLANK_LINE, TOP_BAR]
        self.load(self.write("seq.txt", text_form(lines)))
        copied = self.sequence_on_clipboard(lines)
        self.assertEqual(self.sequence_on_clipboard(lines), copied)
        return copied

    def test_lines_that_are_no_frames_reach_the_clipboard_byte_for_byte(self):
        lines = [BLANK_LINE, b"caf\xe9 \xff\t", b"", b"db #3f"]
        self.load(self.write("seq.txt", text_form(lines)))
        self.sequence_on_clipboard(lines)


class ClipboardTest(ClipboardChecks, FilesTestCase):
    def test_every_text_target_gives_the_text_in_its_encoding(self):
        self.app.set_clipboard_text("held by another program")
        lines = [BLANK_LINE, TOP_BAR, b"caf\xe9 \xff"]
        self.load(self.write("seq.txt", text_form(lines)))
        self.sequence_on_clipboard(lines)

        exact = text_form(lines) + TERMINATOR
        utf8 = exact.decode("latin-1").encode("utf-8")
        for target, expected in [("text/plain", exact), ("STRING", exact), ("UTF8_STRING", utf8),
                                 ("text/plain;charset=utf-8", utf8), (None, utf8)]:
            with self.subTest(target=target or "xclip's default"):
                self.assertEqual(self.app.clipboard_bytes(target), expected)

    def test_two_frame_example_gives_its_87_bytes(self):
        self.copy_two_frame_example()
        self.assertEqual(len(self.app.clipboard_bytes("STRING")), 87)


if __name__ == "__main__":
    unittest.main()
