"""The Windows installer and the portable archive as a user meets them, under
Wine: `cpack -G NSIS` and `cpack -G ZIP` make them from the build folder into
a folder of this test's own; the installer, run silently, puts vorkan.exe and
an uninstaller into the install folder and a Start menu entry whose shortcut
names the installed program and its icon and starts it in the user's own
folder, not the install folder (where a standard user may not write); the
program starts from that shortcut there and shows its window; the archive
holds the same vorkan.exe; the silent uninstaller removes every file, the
Start menu entry, the program's registration and the vendor's registry key,
unless something else is left in that key. The installer's licence page
shows plain text.

    python3 tests/windows/install_test.py BUILD_DIR

The names of the packages and entries are those of the build's CPack
settings. Needs the build's Wine prefix (WINEPREFIX, made by the
windows.prefix test) and the tools of the end-to-end harness.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import harness  # noqa: E402

BUILD_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                            os.path.join(HERE, "..", "..", "build-windows"))
# /D takes no quotes, so a folder with no blank in its name.
INSTALL_DIR = r"C:\VORKAN-install-test"
START_MENU_PROGRAMS = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs"


def cpack_settings(build_dir):
    """The plain settings of the build's CPackConfig.cmake, by name."""
    with open(os.path.join(build_dir, "CPackConfig.cmake"), encoding="utf-8") as f:
        text = f.read()
    return dict(re.findall(r'^set\((CPACK_\w+) "([^"\n]*)"\)$', text, re.MULTILINE))


def shortcut_fields(data):
    """What a Windows shortcut (.lnk) holds: "target", the local base path of
    its link information, and the strings that follow it ("name",
    "relative", "workdir", "arguments", "icon"), as far as it has them."""
    if data[:4] != b"\x4c\0\0\0":
        raise AssertionError("not a shortcut file")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = None
    if flags & 0x02:  # HasLinkInfo
        size, header_size, info_flags, _, base_offset = struct.unpack_from("<IIIII", data, pos)
        if info_flags & 0x01:  # VolumeIDAndLocalBasePath
            if header_size >= 0x24:
                offset = struct.unpack_from("<I", data, pos + 0x1C)[0]
                end = data.index(b"\0\0", pos + offset)
                end += (end - pos - offset) % 2
                target = data[pos + offset:end].decode("utf-16-le")
            else:
                end = data.index(b"\0", pos + base_offset)
                target = data[pos + base_offset:end].decode("mbcs" if os.name == "nt"
                                                               else "latin-1")
        pos += size
    # The strings that follow, each a count of characters and the characters.
    unicode = bool(flags & 0x80)
    strings = {}
    for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "workdir"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            width = 2 if unicode else 1
            raw = data[pos + 2:pos + 2 + width * count]
            # Wine counts the closing zero in.
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            pos += 2 + width * count
    return dict(strings, target=target)


def undated(program):
    """A PE file with its time stamp and checksum zeroed: each package's
    stripping stamps the time it ran."""
    pe = struct.unpack_from("<I", program, 0x3C)[0]
    program = bytearray(program)
    for field in (pe + 8, pe + 24 + 64):
        program[field:field + 4] = bytes(4)
    return bytes(program)


def ended(pid):
    """Whether the process has ended (gone, or a zombie)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split()[2] == "Z"
    except FileNotFoundError:
        return True


class InstallerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        settings = cpack_settings(BUILD_DIR)
        cls.package = settings["CPACK_PACKAGE_FILE_NAME"]
        cls.version = settings["CPACK_PACKAGE_VERSION"]
        # The Start menu folder and the program's entry in it carry the
        # installer's name.
        cls.name = settings["CPACK_NSIS_PACKAGE_NAME"]
        cls.vendor_key = "HKLM\\Software\\" + settings["CPACK_PACKAGE_VENDOR"]
        registry_key = settings["CPACK_PACKAGE_INSTALL_REGISTRY_KEY"]
        cls.program_key = cls.vendor_key + "\\" + registry_key
        cls.uninstall_key = ("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                             + registry_key)
        cls.start_menu = START_MENU_PROGRAMS + "\\" + cls.name
        cls.tmp = tempfile.mkdtemp(prefix="vorkan-installer-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, True)
        result = subprocess.run([os.environ.get("CPACK", "cpack"), "-G", "NSIS;ZIP", "-B", cls.tmp], cwd=BUILD_DIR,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                timeout=300)
        if result.returncode != 0:
            raise AssertionError(f"cpack failed ({result.returncode}):\n{result.stdout}")
        cls.server = harness.XServer()
        cls.addClassCleanup(cls.server.stop)
        cls.server.start()
        cls.prefix = harness.wine_environment()["WINEPREFIX"]

    def wine_env(self):
        env = self.server.env()
        env.update(harness.wine_environment())
        # No menu entries of the host desktop for the Start menu's shortcuts,
        # and nothing of the user's own home folder touched.
        env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
        env["HOME"] = self.tmp
        return env

    def wine(self, *args, check=True, timeout=120.0):
        return subprocess.run(["wine", *args], env=self.wine_env(), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout, check=check)

    def unix_path(self, path):
        """Where a C: path of the prefix lies on this machine."""
        assert path[:3].upper() == "C:\\"
        return os.path.join(self.prefix, "drive_c", *path[3:].split("\\"))

    def main_window(self):
        for word in self.server.run("xdotool", "search", "--name", harness.MAIN_CAPTION_PATTERN,
                                    check=False).split():
            if b"IsViewable" in self.server.run("xwininfo", "-id", word, check=False):
                return int(word)
        return None

    def registry_has(self, key, value=None):
        """Whether the registry holds `key` (and its value named `value`)."""
        return self.wine("reg", "query", key, *(("/v", value) if value else ()),
                         check=False).returncode == 0

    def install(self):
        """Installs silently into INSTALL_DIR; whatever a failed test leaves is
        removed, as the next install would first try to uninstall it."""
        installer = os.path.join(self.tmp, self.package + "-setup.exe")
        self.assertTrue(os.path.isfile(installer), os.listdir(self.tmp))
        self.wine(installer, "/S", "/D=" + INSTALL_DIR)
        self.addCleanup(shutil.rmtree, self.unix_path(INSTALL_DIR), True)
        self.addCleanup(shutil.rmtree, self.unix_path(self.start_menu), True)
        for key in (self.vendor_key, self.uninstall_key):
            self.addCleanup(lambda key=key: self.registry_has(key) and self.wine(
                "reg", "delete", key, "/f", check=False))

    def user_folder(self):
        """The user's own folder (%USERPROFILE%) on this machine."""
        profile = self.wine("cmd", "/c", "echo %USERPROFILE%").stdout.decode().strip()
        return self.unix_path(profile)

    def test_install_start_from_the_start_menu_and_uninstall(self):
        install_dir = self.unix_path(INSTALL_DIR)
        shortcut = os.path.join(self.unix_path(self.start_menu), self.name + ".lnk")
        self.install()

        self.assertEqual(sorted(os.listdir(install_dir)),
                         ["CHANGES.txt", "Uninstall.exe", "vorkan.exe"])
        self.assertTrue(self.registry_has(self.uninstall_key), "no entry under Apps and features")
        with open(os.path.join(install_dir, "CHANGES.txt"), "rb") as f:
            changes = f.read()
        # The list of changes starts with this version's.
        version = re.search(r"\r\n\r\nVersion (\S+), ", changes.decode())
        self.assertEqual(version and version[1], self.version, changes)
        with zipfile.ZipFile(os.path.join(self.tmp, self.package + ".zip")) as archive:
            self.assertEqual(sorted(archive.namelist()),
                             [f"{self.package}/CHANGES.txt", f"{self.package}/vorkan.exe"])
            self.assertEqual(archive.read(f"{self.package}/CHANGES.txt"), changes)
            with open(os.path.join(install_dir, "vorkan.exe"), "rb") as f:
                self.assertEqual(undated(archive.read(f"{self.package}/vorkan.exe")),
                                 undated(f.read()), "the archive's program is not the installed one")

        self.assertEqual(sorted(os.listdir(self.unix_path(self.start_menu))),
                         sorted(["Uninstall.lnk", self.name + ".lnk"]))
        with open(shortcut, "rb") as f:
            fields = shortcut_fields(f.read())
        self.assertEqual(fields["target"].lower(), (INSTALL_DIR + r"\vorkan.exe").lower())
        self.assertEqual(fields.get("icon", "").lower(), (INSTALL_DIR + r"\vorkan.exe").lower())
        # The folder the program starts in, where its file dialogs open: the
        # user's own, named as Windows' Notepad entry names it, so that it is
        # the folder of whoever opens the entry.
        self.assertEqual(fields.get("workdir"), "%HOMEDRIVE%%HOMEPATH%")

        # The shortcut opened as the Start menu opens it: the program it
        # names shows its window, in the user's folder, and closing the
        # window ends it. start returns at once; the program keeps no pipe of
        # ours open.
        subprocess.run(["wine", "start", "/unix", shortcut], env=self.wine_env(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
        window = harness.wait_for(self.main_window, 60.0, what="the window of the started program")
        pid = int(self.server.run("xdotool", "getwindowpid", str(window)))
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            self.assertIn(INSTALL_DIR.lower().encode(), f.read().lower())
        # Wine starts a program's process in the folder Windows gives it.
        self.assertEqual(os.path.realpath(f"/proc/{pid}/cwd"),
                         os.path.realpath(self.user_folder()), "the program's current folder")
        self.assertEqual(self.server.run("xdotool", "getwindowgeometry", str(window)).split()[-1],
                         b"%dx%d" % harness.CLIENT_SIZE)
        self.server.send_delete_window(window)
        harness.wait_for(lambda: ended(pid), 30.0, what="the program to end")

        # The uninstaller runs from a copy of itself and returns at once; the
        # files go a moment later, the Start menu folder after the registry
        # keys.
        self.wine(os.path.join(install_dir, "Uninstall.exe"), "/S")
        harness.wait_for(lambda: not os.path.exists(install_dir)
                         and not os.path.exists(self.unix_path(self.start_menu)), 60.0,
                         what="the uninstaller to remove the program and its Start menu entry")
        self.assertFalse(self.registry_has(self.uninstall_key), "still listed under Apps and features")
        self.assertFalse(self.registry_has(self.vendor_key), "the vendor's registry key is left")

    def test_uninstall_keeps_the_vendor_key_while_it_holds_anything_else(self):
        for what, subkey, value in (("another key", "\\Another program", None),
                                    ("a value", "", "Another setting")):
            with self.subTest(what):
                try:
                    self.install()
                    key = self.vendor_key + subkey
                    self.wine("reg", "add", key, *(("/v", value, "/d", "kept") if value else ()),
                              "/f")
                    # Run where it lies (_?=), so that it is done when it returns.
                    self.wine(self.unix_path(INSTALL_DIR + r"\Uninstall.exe"), "/S",
                              "_?=" + INSTALL_DIR)
                    self.assertFalse(self.registry_has(self.program_key), "the program's key is left")
                    self.assertTrue(self.registry_has(key, value), f"{what} was removed")
                finally:
                    self.doCleanups()

    def test_licence_page_shows_plain_text(self):
        """The licence the installer shows is the Debian copyright file's
        text, as a person reads it: no fields, Windows line ends."""
        with open(os.path.join(self.tmp, "_CPack_Packages", "win64", "NSIS", "project.nsi"),
                  encoding="utf-8", errors="replace") as f:
            (path,) = re.findall(r'^\s*!insertmacro MUI_PAGE_LICENSE "(.*)"$', f.read(), re.MULTILINE)
        with open(path, "rb") as f:
            shown = f.read().decode("utf-8")
        lines = shown.splitlines()
        fields = [line for line in lines if re.match(r"[A-Za-z-]+:", line) or line.strip() == "."]
        self.assertEqual(fields, [], "Debian copyright fields on the licence page")
        self.assertNotIn("\n", shown.replace("\r\n", ""), "a line end other than CR LF")
        with open(os.path.join(HERE, "..", "..", "packaging", "copyright"), encoding="utf-8") as f:
            debian = f.read()
        (holder,) = re.findall(r"^Copyright: (.*)$", debian, re.MULTILINE)
        self.assertIn("Copyright " + holder, lines)
        licence = re.search(r"^License: .*\n((?: .*\n?)+)", debian, re.MULTILINE).group(1)
        self.assertIn(" ".join(licence.split()), " ".join(shown.split()))


if __name__ == "__main__":
    unittest.main()
