"""vorkan.exe under Wine on a private Xvfb server, through its real window:
the Linux program's own checks where the behaviour is the same, and what
Windows adds: the frame around the client area, the list box's own keys, the
common file dialogs, the message boxes and their texts, and the clipboard's
CF_TEXT bytes as another Windows program reads them.

    VORKAN_EXE=build-windows/vorkan.exe python3 -m unittest -v test_windows
"""

import os
import struct
import subprocess
import unittest

import test_editing
import test_files
import test_window
from frames import BLANK_LINE, TERMINATOR, text_form
from harness import (CLIENT_SIZE, TITLE, WineApp, WineWindowTestCase, exe_path, read_until,
                     run_tool, windows_helper, windows_path, wine_environment)
from test_files import TOP_BAR

WS_MAXIMIZEBOX, WS_MINIMIZEBOX, WS_THICKFRAME = 0x00010000, 0x00020000, 0x00040000
WS_SYSMENU, WS_CAPTION = 0x00080000, 0x00C00000
# What a Windows 10 or 11 installation always has.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comdlg32.dll", "comctl32.dll",
               "msvcrt.dll", "advapi32.dll", "shell32.dll", "ole32.dll", "shlwapi.dll",
               "uxtheme.dll", "ntdll.dll", "oleacc.dll", "oleaut32.dll"}
ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED = 2, 5


def pe_facts(path):
    """(subsystem, imported DLL names in lower case) of a 64-bit PE file."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", "no PE file"
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from(
        "<H", data, pe + 20)[0]
    optional = pe + 24
    assert struct.unpack_from("<H", data, optional)[0] == 0x20B, "not a 64-bit program"
    subsystem = struct.unpack_from("<H", data, optional + 68)[0]
    import_rva = struct.unpack_from("<I", data, optional + 112 + 8)[0]
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            size, address, _, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            if address <= rva < address + max(size, 1):
                return rva - address + raw
        raise AssertionError(f"address {rva:#x} is in no section")

    names, entry = [], offset(import_rva)
    while True:
        name_rva = struct.unpack_from("<I", data, entry + 12)[0]
        if name_rva == 0:
            return subsystem, names
        start = offset(name_rva)
        names.append(data[start:data.index(b"\0", start)].decode().lower())
        entry += 20


def centred(outer, inner):
    """Whether the span `inner` (start, end) lies in the middle of `outer`,
    to the pixel that halving an odd difference leaves."""
    return abs((inner[0] - outer[0]) - (outer[1] - inner[1])) <= 1


def reason(app, code):
    """The system's text for an error as the program reports it: with
    trailing blanks, line ends and full stops taken off."""
    return app.system_message(code).rstrip(" \t\r\n.")


def set_desktop_resolution(dpi):
    """Sets the screen resolution that Windows programs started later in the
    tests' prefix are given, as a user's scale setting does (Wine's
    LogPixels: 192 for 200 %); None takes the setting away, as a new prefix
    has none."""
    key = r"HKCU\Control Panel\Desktop"
    env = dict(os.environ, **wine_environment())
    if dpi is None:
        run_tool(["wine", "reg", "delete", key, "/v", "LogPixels", "/f"], env, 60.0,
                 check=False)
    else:
        run_tool(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi),
                  "/f"], env, 60.0)


def end_wine_session():
    """Waits until the prefix's Wine server has ended with its last program.
    While it runs, Wine keeps the size of the screen its session began on: a
    program on another X server's screen of another size would be centred for
    the old one."""
    env = dict(os.environ, **wine_environment())
    run_tool([os.environ.get("WINESERVER", "wineserver"), "-w"], env, 120.0)


def setUpModule():
    # Every test starts from the prefix's own 100 %, even after a run that
    # was stopped at 200 %.
    set_desktop_resolution(None)


class ExecutableTest(unittest.TestCase):
    def test_a_gui_program_that_needs_no_dll_beside_it(self):
        subsystem, dlls = pe_facts(exe_path())
        self.assertEqual(subsystem, 2, "not a GUI program: a console window would open")
        self.assertLessEqual(set(dlls), SYSTEM_DLLS, f"imports {dlls}")


class SharedProgramTestCase(WineWindowTestCase):
    """One program for the whole class, for checks that change nothing."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.app = WineApp(cls.server)
        cls.addClassCleanup(cls.app.stop)
        cls.app.start()

    def setUp(self):
        pass


class StartUpTest(SharedProgramTestCase, test_window.StartUpChecks):
    def main_window(self):
        found = self.app.windows(TITLE)
        self.assertEqual(len(found["windows"]), 1, found)
        return found["workArea"], found["windows"][0]

    def test_window_with_its_frame_is_centred_on_the_work_area(self):
        work, window = self.main_window()
        left, top, right, bottom = window["client"]
        # The X window is the client area, where Windows says it is.
        self.assertEqual((left, top), self.app.client_position())
        self.assertEqual((right - left, bottom - top), CLIENT_SIZE)
        frame = window["window"]
        self.assertGreater(top, frame[1], "no title bar")
        self.assertTrue(centred((work[0], work[2]), (frame[0], frame[2])), window)
        self.assertTrue(centred((work[1], work[3]), (frame[1], frame[3])), window)

    def test_border_is_fixed_and_only_minimise_offered(self):
        _, window = self.main_window()
        style = window["style"]
        for name, bit, wanted in [("title bar", WS_CAPTION, True),
                                  ("system menu", WS_SYSMENU, True),
                                  ("minimise box", WS_MINIMIZEBOX, True),
                                  ("maximise box", WS_MAXIMIZEBOX, False),
                                  ("sizing border", WS_THICKFRAME, False)]:
            with self.subTest(name):
                self.assertEqual(style & bit == bit, wanted, f"style {style:#010x}")

    def test_list_holds_the_blank_frame_selected(self):
        _, window = self.main_window()
        lists = [c["list"] for c in window["controls"] if "list" in c]
        self.assertEqual(len(lists), 1, window["controls"])
        self.assertEqual((lists[0]["count"], lists[0]["selected"]), (1, 0))


class DesktopAt200PercentTest(test_window.ScaledChecks, WineWindowTestCase):
    """Windows set to 200 %: the program follows the screen's resolution and
    draws itself at twice the design's size, crisp, its controls, font and
    list rows too (the system would otherwise enlarge it as a picture)."""

    server_options = {"width": 1800, "height": 1600}

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # This screen is larger than the other tests' ones.
        end_wine_session()
        cls.addClassCleanup(end_wine_session)
        set_desktop_resolution(192)
        cls.addClassCleanup(set_desktop_resolution, None)

    def test_windows_sees_the_window_its_controls_and_rows_at_twice_the_size(self):
        found = self.app.windows(TITLE)
        self.assertEqual(len(found["windows"]), 1, found)
        window = found["windows"][0]
        left, top, right, bottom = window["client"]
        self.assertEqual((right - left, bottom - top), (1342, 1228))
        work, frame = found["workArea"], window["window"]
        self.assertTrue(centred((work[0], work[2]), (frame[0], frame[2])), window)
        self.assertTrue(centred((work[1], work[3]), (frame[1], frame[3])), window)
        lists = [c["list"] for c in window["controls"] if "list" in c]
        self.assertEqual(len(lists), 1, window["controls"])
        self.assertEqual(lists[0]["itemHeight"], 32)


class ClosingTest(WineWindowTestCase, test_window.ClosingTest):
    # The Windows program's process ends through Wine: it is given longer.
    exit_timeout = 30.0


class WindowsFilesTestCase(WineWindowTestCase, test_files.FilesTestCase):
    def sequence_on_clipboard(self, expected_lines):
        """Copies the sequence with "Clipboard" over another program's text,
        and checks the CF_TEXT block a Windows program reads: the text, its
        zero byte, and a block of exactly that size."""
        self.app.put_on_clipboard("another program's text")
        self.app.click_button("Clipboard")
        expected = text_form(expected_lines) + TERMINATOR
        copied = read_until(self.app.clipboard,
                            lambda c: c["CF_TEXT"] and c["CF_TEXT"][2] == expected, 10.0,
                            what="the sequence on the clipboard")
        self.assertEqual(copied["CF_TEXT"], (len(expected) + 1, True, expected),
                         self.app.shown_windows())
        return copied


class DisplayTest(WindowsFilesTestCase, test_files.DisplayTest):
    """The pixels of the Linux program's display."""


class MouseEditingTest(WineWindowTestCase, test_window.MouseEditingTest):
    """The Linux program's mouse checks."""


class ListKeysTest(WindowsFilesTestCase, test_editing.ListKeysTest):
    """The Linux program's list keys, and the Windows list box's own way of
    paging: Page Down goes to the last line the list shows. (The Linux list
    pages a whole page on.)"""

    def list_steps(self, last):
        lists = [c["list"] for c in self.app.windows(TITLE)["windows"][0]["controls"]
                 if "list" in c]
        page = lists[0]["clientHeight"] // lists[0]["itemHeight"]
        self.assertLess(page, self.COUNT, "the whole list fits on one page")
        return super().list_steps(last) + [
            ("Home, Page Down: the last line of the page", ["Home", "Next"], page - 1),
            ("Page Down again", ["Next"], 2 * page - 2),
            ("End, Page Up", ["End", "Prior"], last - page + 1),
        ]


class EditingTest(WindowsFilesTestCase, test_editing.EditingTest):
    """The Linux program's editing steps, with the Windows "Clear" box."""

    # The box is a Yes/No message box, which Windows does not close on
    # Escape (Wine does): a user answers No with its mnemonic.
    NO_KEY = "n"

    def confirm_box(self):
        """The "Confirm" box, focused as no window manager here does; checks
        its buttons and text as Windows shows them."""
        box = self.app.wait_for_window("^Confirm$")
        found = self.app.windows("Confirm")["windows"]
        self.assertEqual(len(found), 1, found)
        shown = [c for c in found[0]["controls"] if c["visible"]]
        self.assertEqual(sorted(c["text"] for c in shown if c["class"].lower() == "button"),
                         ["&No", "&Yes"])
        statics = [c for c in shown if c["class"].lower() == "static"]
        self.assertEqual([c["text"] for c in statics if c["text"]], ["Are you sure?"])
        self.assertFalse(any(c["icon"] for c in statics), "the question shows an icon")
        return box


class SaveAndLoadTest(WindowsFilesTestCase, test_files.SaveAndLoadTest):
    """The Linux program's file checks, through the Windows dialogs."""


class MessageBoxTest(WindowsFilesTestCase):
    def error_box_text(self):
        """The error box's text, once it has come up; checks its look."""
        self.app.wait_for_window("^VORKAN$")
        found = self.app.windows("VORKAN")["windows"]
        self.assertEqual(len(found), 1, found)
        shown = [c for c in found[0]["controls"] if c["visible"]]
        self.assertEqual([c["text"] for c in shown if c["class"].lower() == "button"], ["OK"])
        statics = [c for c in shown if c["class"].lower() == "static"]
        self.assertTrue(any(c["icon"] for c in statics), "no error icon")
        texts = [c["text"] for c in statics if c["text"]]
        self.assertEqual(len(texts), 1, statics)
        return texts[0]

    def test_errors_are_reported_with_the_systems_reason_and_change_nothing(self):
        self.load(self.write("two.txt", text_form([BLANK_LINE, TOP_BAR])))
        readonly = self.write("readonly.txt", TOP_BAR + b"\r\n")
        os.chmod(readonly, 0o444)
        missing = self.path("missing.txt")
        cases = [
            ("Load of a missing file", lambda: self.load(missing),
             f'Cannot open file "{windows_path(missing)}". '
             f'{reason(self.app, ERROR_FILE_NOT_FOUND)}.'),
            ("Merge of a missing file", lambda: self.load(missing, button="Merge"),
             f'Cannot open file "{windows_path(missing)}". '
             f'{reason(self.app, ERROR_FILE_NOT_FOUND)}.'),
            ("Save over a read-only file",
             lambda: (self.app.click_button("Save"),
                      self.app.choose_file("Save LED sequence", readonly, answer_overwrite="y")),
             f'Cannot create file "{windows_path(readonly)}". '
             f'{reason(self.app, ERROR_ACCESS_DENIED)}.'),
        ]
        for what, act, expected in cases:
            with self.subTest(what):
                act()
                try:
                    self.assertEqual(self.error_box_text(), expected)
                finally:
                    self.app.dismiss_error_box()
                self.sequence_on_clipboard([BLANK_LINE, TOP_BAR])
        self.assertEqual(self.read("readonly.txt"), TOP_BAR + b"\r\n")
        self.assertEqual(sorted(os.listdir(self.app.workdir)), ["readonly.txt", "two.txt"])


class ClipboardTest(WindowsFilesTestCase, test_files.ClipboardChecks):
    def test_two_frame_example_gives_its_88_bytes(self):
        copied = self.copy_two_frame_example()
        self.assertEqual(copied["CF_TEXT"][0], 88)
        # The other program's own format is gone; Windows offers the text to
        # programs that read Unicode text.
        formats = copied["formats"]
        self.assertIn(1, formats)
        self.assertLessEqual(set(formats), {1, 7, 13, 16}, "another program's data is left")
        text = (text_form([BLANK_LINE, TOP_BAR]) + TERMINATOR).decode("ascii")
        self.assertEqual(copied["CF_UNICODETEXT"][2], text)

    def test_a_clipboard_held_by_another_program_is_reported_and_kept(self):
        self.app.put_on_clipboard("held")
        reader = windows_helper("VORKAN_CLIPBOARD_READER", "vorkan_clipboard_reader.exe")
        holder = subprocess.Popen(["wine", reader, "--hold"], env=self.app.wine_env(),
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            self.assertEqual(holder.stdout.readline(), b"open\n")
            self.app.click_button("Clipboard")
            box = self.app.wait_for_window("^VORKAN$")
            self.assertEqual([c["text"] for c in self.app.windows("VORKAN")["windows"][0]
                              ["controls"] if c["visible"] and c["text"]
                              and c["class"].lower() == "static"],
                             ["Cannot open clipboard."])
            self.app.close_with(box, "Return")
        finally:
            holder.stdin.close()
            holder.wait(timeout=30)
            holder.stdout.close()
        self.assertEqual(self.app.clipboard()["CF_TEXT"], (5, True, b"held"))


if __name__ == "__main__":
    unittest.main()
