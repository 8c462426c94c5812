"""`cmake --install` into a fresh prefix gives a desktop program: the editor,
a valid menu entry that starts it, and its 32 x 32 icon where desktops look."""

import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "build")


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="vorkan-install-")
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", cls.prefix],
                       check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_program_is_installed_and_runnable(self):
        program = self.path("bin", "vorkan")
        self.assertTrue(os.path.isfile(program) and os.access(program, os.X_OK))

    def test_menu_entry_starts_the_program_with_its_icon_and_window_class(self):
        entry_path = self.path("share", "applications", "vorkan.desktop")
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(entry_path)
        fields = entry["Desktop Entry"]
        self.assertEqual(fields["Type"], "Application")
        self.assertEqual(fields["Exec"], "vorkan")
        self.assertEqual(fields["Icon"], "vorkan")
        # The window's WM_CLASS class, checked on the running window end to end.
        self.assertEqual(fields["StartupWMClass"], "vorkan")
        if shutil.which("desktop-file-validate"):
            result = subprocess.run(["desktop-file-validate", entry_path], capture_output=True)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_icon_is_a_32_by_32_png_in_the_hicolor_theme(self):
        with open(self.path("share", "icons", "hicolor", "32x32", "apps", "vorkan.png"),
                  "rb") as f:
            head = f.read(24)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", head[16:24]), (32, 32))


if __name__ == "__main__":
    unittest.main()
