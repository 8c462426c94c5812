"""Sequence files and the clipboard of the built program, through its real
file dialogs, message boxes and the X clipboard."""

import os
import unittest

import artwork
from harness import App, WorkdirFiles, XServer, wait_for

BLANK = b"db #00,#00,#00,#00,#00,#00,#00,#00,#00"
TOP_BAR = b"db #FF,#00,#00,#00,#00,#00,#00,#00,#00"
TERMINATOR = b"db #ff\n"


def text_form(*lines):
    return b"".join(line + b"\r\n" for line in lines)


class FilesTestCase(WorkdirFiles, unittest.TestCase):
    """One Xvfb server for the class, a fresh program for every test."""

    @classmethod
    def setUpClass(cls):
        cls.server = XServer()
        cls.addClassCleanup(cls.server.stop)
        cls.server.start()

    def setUp(self):
        self.app = App(self.server)
        self.addCleanup(self.app.stop)
        self.app.start()

    def wait_for_file(self, name, expected):
        """Waits until the file holds `expected`; the save ends after its dialog."""
        def holds():
            try:
                return self.read(name) == expected
            except OSError:
                return False
        try:
            wait_for(holds, 10.0, what=f"{name} to be written")
        except AssertionError:
            pass
        self.assertEqual(self.read(name) if os.path.exists(self.path(name)) else None, expected)

    def load(self, path, button="Load"):
        self.app.click_button(button)
        self.app.choose_file("Open LED sequence", path)

    def sequence_on_clipboard(self, expected_lines):
        """Copies the sequence with "Clipboard" and checks it there."""
        self.app.click_button("Clipboard")
        expected = text_form(*expected_lines) + TERMINATOR
        try:
            wait_for(lambda: self.app.clipboard_bytes("text/plain") == expected, 10.0,
                     what="the sequence on the clipboard")
        except AssertionError:
            pass
        self.assertEqual(self.app.clipboard_bytes("text/plain"), expected)


class SaveAndLoadTest(FilesTestCase):
    def test_saved_file_loads_back_and_saves_the_same_bytes(self):
        # A name typed without an extension gets ".txt".
        self.app.click_button("Save")
        self.app.choose_file("Save LED sequence", self.path("first"))
        self.wait_for_file("first.txt", text_form(BLANK))

        source = self.write("two.txt", BLANK + b"\n" + TOP_BAR)  # LF, no final line end
        self.load(source)
        self.sequence_on_clipboard([BLANK, TOP_BAR])

        # Saving over an existing file asks first; "No" keeps it, "Yes" replaces it.
        self.app.click_button("Save")
        self.app.choose_file("Save LED sequence", source, answer_overwrite="n")
        self.app.choose_file("Save LED sequence", source, answer_overwrite="y")
        self.wait_for_file("two.txt", text_form(BLANK, TOP_BAR))
        self.assertEqual(len(self.read("two.txt")), 80)
        self.assertEqual(sorted(os.listdir(self.app.workdir)), ["first.txt", "two.txt"],
                         "a temporary file was left behind")

    def test_merge_appends_the_file_and_keeps_other_bytes(self):
        odd = b"free text \xe9\xff"
        source = self.write("more.txt", TOP_BAR + b"\r\n" + odd + b"\r\n")
        self.load(source, button="Merge")
        self.sequence_on_clipboard([BLANK, TOP_BAR, odd])

    def test_the_list_has_the_keyboard_focus_after_a_dialog_and_an_error_box(self):
        sheet = artwork.Sheet()
        shows = {frame: artwork.display_picture(sheet, frame)
                 for frame in [(0,) * 9, (0xFF,) + (0,) * 8]}

        def wait_for_display(frame):
            shot = self.app.wait_for_region(14, 25, artwork.DISPLAY_WIDTH,
                                            artwork.DISPLAY_HEIGHT, shows[frame], 10.0)
            self.assertEqual(shot.region(14, 25, artwork.DISPLAY_WIDTH, artwork.DISPLAY_HEIGHT),
                             shows[frame], f"the display does not show {frame}")

        self.load(self.write("two.txt", text_form(BLANK, TOP_BAR)))
        wait_for_display((0,) * 9)
        # A key typed now goes to whichever window and control has the focus.
        self.server.run("xdotool", "key", "Down")
        wait_for_display((0xFF,) + (0,) * 8)
        self.load(self.path("missing.txt"))
        self.app.dismiss_error_box()
        self.server.run("xdotool", "key", "Up")
        wait_for_display((0,) * 9)

    def test_missing_file_is_reported_and_changes_nothing(self):
        self.load(self.path("missing.txt"))
        self.app.dismiss_error_box()
        self.sequence_on_clipboard([BLANK])


class DevicesAndPipesTest(FilesTestCase):
    def test_an_endless_device_or_a_pipe_with_no_writer_never_holds_the_window(self):
        # /dev/zero never ends and a pipe with no writer never opens for a
        # reader that waits: each reads as a file with no lines, a new sequence.
        two = self.write("two.txt", text_form(BLANK, TOP_BAR))
        os.symlink("/dev/zero", self.path("zero.txt"))
        os.mkfifo(self.path("pipe.txt"))
        for name in ("zero.txt", "pipe.txt"):
            with self.subTest(name):
                self.load(two)
                self.sequence_on_clipboard([BLANK, TOP_BAR])
                self.load(self.path(name))
                self.sequence_on_clipboard([BLANK])


class ClipboardTest(FilesTestCase):
    def test_every_text_target_gives_the_text_in_its_encoding(self):
        self.app.set_clipboard_text("held by another program")
        lines = [BLANK, TOP_BAR, b"caf\xe9 \xff"]
        self.load(self.write("seq.txt", text_form(*lines)))
        self.sequence_on_clipboard(lines)

        exact = text_form(*lines) + TERMINATOR
        utf8 = exact.decode("latin-1").encode("utf-8")
        for target, expected in [("text/plain", exact), ("STRING", exact), ("UTF8_STRING", utf8),
                                 ("text/plain;charset=utf-8", utf8), (None, utf8)]:
            with self.subTest(target=target or "xclip's default"):
                self.assertEqual(self.app.clipboard_bytes(target), expected)

    def test_two_frame_example_gives_its_87_bytes(self):
        self.load(self.write("seq.txt", text_form(BLANK, TOP_BAR)))
        self.sequence_on_clipboard([BLANK, TOP_BAR])
        self.assertEqual(len(self.app.clipboard_bytes("STRING")), 87)
        # Copying again gives the same contents.
        self.sequence_on_clipboard([BLANK, TOP_BAR])


if __name__ == "__main__":
    unittest.main()
