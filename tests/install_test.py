"""`cmake --install` into a fresh prefix gives a desktop program: the editor,
a valid menu entry that starts it, launcher icons at every size the hicolor
theme lists for it, and AppStream metadata, all under one application id."""

import configparser
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "e2e"))

import png  # noqa: E402

BUILD_DIR = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "build")

LAUNCHER_SIZES = (16, 24, 32, 48, 64, 128, 256)


def read_desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    if not entry.read(path):
        raise AssertionError(f"no menu entry at {path}")
    return entry["Desktop Entry"]


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="vorkan-install-")
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", cls.prefix],
                       check=True, capture_output=True)
        found = glob.glob(os.path.join(cls.prefix, "share", "metainfo", "*.metainfo.xml"))
        if len(found) != 1:
            raise AssertionError(f"expected one AppStream file, found {found}")
        cls.metainfo_path = found[0]
        cls.app_id = os.path.basename(found[0])[:-len(".metainfo.xml")]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_program_is_installed_and_runnable(self):
        program = self.path("bin", "vorkan")
        self.assertTrue(os.path.isfile(program) and os.access(program, os.X_OK))

    def test_menu_entry_starts_the_program_with_its_icon_and_window_class(self):
        entry_path = self.path("share", "applications", self.app_id + ".desktop")
        fields = read_desktop_entry(entry_path)
        self.assertEqual(fields["Type"], "Application")
        self.assertEqual(fields["Exec"], "vorkan")
        self.assertEqual(fields["Icon"], self.app_id)
        # The window's WM_CLASS class, checked on the running window end to end.
        self.assertEqual(fields["StartupWMClass"], "vorkan")
        # A menu shows the comment as a one-line tooltip; a long one is cut off.
        self.assertLess(len(fields["Comment"]), 60, fields["Comment"])
        result = subprocess.run(["desktop-file-validate", entry_path], capture_output=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(os.listdir(self.path("share", "applications")),
                         [self.app_id + ".desktop"])

    def test_metadata_names_the_menu_entry_and_passes_the_validator(self):
        root = ElementTree.parse(self.metainfo_path).getroot()
        self.assertEqual(root.get("type"), "desktop-application")
        self.assertEqual(root.findtext("id"), self.app_id)
        self.assertEqual(root.findtext("name"), "VORKAN")
        launchable = root.find("launchable")
        self.assertEqual((launchable.get("type"), launchable.text),
                         ("desktop-id", self.app_id + ".desktop"))
        self.assertEqual(root.findtext("provides/binary"), "vorkan")
        self.assertIsNotNone(root.find("content_rating"))
        image = root.find("screenshots/screenshot/image")
        self.assertTrue(image.text.endswith("/docs/screenshot.png"), image.text)
        self.assertEqual((image.get("width"), image.get("height")), ("671", "614"),
                         "the screenshot is the window's client area")
        result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic",
                                 self.metainfo_path], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_launcher_icons_at_every_size_on_a_transparent_background(self):
        theme = self.path("share", "icons", "hicolor")
        self.assertEqual(sorted(os.listdir(theme)),
                         sorted(f"{n}x{n}" for n in LAUNCHER_SIZES))
        for size in LAUNCHER_SIZES:
            with self.subTest(size=size):
                folder = os.path.join(theme, f"{size}x{size}", "apps")
                self.assertEqual(os.listdir(folder), [self.app_id + ".png"])
                width, height, colour, rows = png.read(os.path.join(folder, self.app_id + ".png"))
                self.assertEqual((width, height, colour), (size, size, 6), "RGBA")
                alpha = [row[3::4] for row in rows]
                for x, y in ((0, 0), (size - 1, 0), (0, size - 1), (size - 1, size - 1)):
                    self.assertEqual(alpha[y][x], 0, f"corner {x}, {y} is transparent")
                opaque = sum(a == 255 for row in alpha for a in row)
                self.assertGreater(opaque, size * size // 3, "the telephone fills the icon")

    def test_manual_page_and_package_documents(self):
        for parts in (("share", "man", "man1", "vorkan.1.gz"),
                      ("share", "doc", "vorkan", "copyright"),
                      ("share", "doc", "vorkan", "changelog.gz")):
            with self.subTest(path=os.path.join(*parts)):
                self.assertTrue(os.path.isfile(self.path(*parts)))


if __name__ == "__main__":
    unittest.main()
