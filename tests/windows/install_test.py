"""The Windows installer and the portable archive as a user meets them, under
Wine: `cpack -G NSIS` and `cpack -G ZIP` make them from the build folder into
a folder of this test's own; the installer, run silently, puts vorkan.exe and
an uninstaller into the install folder and a Start menu entry whose shortcut
names the installed program and its icon; the program starts from that
shortcut and shows its window; the archive holds the same vorkan.exe; the
silent uninstaller removes every file, the Start menu entry and the
program's registration.

    python3 tests/windows/install_test.py BUILD_DIR

Needs the build's Wine prefix (WINEPREFIX, made by the windows.prefix test)
and the tools of the end-to-end harness.
"""

import os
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
PACKAGE = "vorkan-1.0-win64"
# /D takes no quotes, so a folder with no blank in its name.
INSTALL_DIR = r"C:\VORKAN-install-test"
START_MENU = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\VORKAN"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VORKAN"


def shortcut_target(data):
    """(target path, icon location) of a Windows shortcut (.lnk): the local
    base path of its link information, and its icon location string."""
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
    return target, strings.get("icon")


def undated(program):
    """A PE file with its time stamp and checksum zeroed: each package's
    stripping stamps the time it ran."""
    pe = struct.unpack_from("<I", program, 0x3C)[0]
    program = bytearray(program)
    for field in (pe + 8, pe + 24 + 64):
        program[field:field + 4] = bytes(4)
    return bytes(program)


class InstallerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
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

    def registered(self):
        return self.wine("reg", "query", UNINSTALL_KEY, check=False).returncode == 0

    def test_install_start_from_the_start_menu_and_uninstall(self):
        installer = os.path.join(self.tmp, PACKAGE + ".exe")
        self.assertTrue(os.path.isfile(installer), os.listdir(self.tmp))
        install_dir = self.unix_path(INSTALL_DIR)
        shortcut = os.path.join(self.unix_path(START_MENU), "VORKAN.lnk")
        self.wine(installer, "/S", "/D=" + INSTALL_DIR)
        # Whatever a failed run leaves, the next install would first try to
        # uninstall.
        self.addCleanup(shutil.rmtree, install_dir, True)
        self.addCleanup(shutil.rmtree, self.unix_path(START_MENU), True)
        self.addCleanup(lambda: self.registered() and self.wine(
            "reg", "delete", UNINSTALL_KEY, "/f", check=False))

        self.assertEqual(sorted(os.listdir(install_dir)), ["Uninstall.exe", "vorkan.exe"])
        self.assertTrue(self.registered(), "no entry under Apps and features")
        with zipfile.ZipFile(os.path.join(self.tmp, PACKAGE + ".zip")) as archive:
            self.assertEqual(archive.namelist(), [f"{PACKAGE}/vorkan.exe"])
            with open(os.path.join(install_dir, "vorkan.exe"), "rb") as f:
                self.assertEqual(undated(archive.read(f"{PACKAGE}/vorkan.exe")), undated(f.read()),
                                 "the archive's program is not the installed one")

        self.assertEqual(sorted(os.listdir(self.unix_path(START_MENU))),
                         ["Uninstall.lnk", "VORKAN.lnk"])
        with open(shortcut, "rb") as f:
            target, icon = shortcut_target(f.read())
        self.assertEqual(target.lower(), (INSTALL_DIR + r"\vorkan.exe").lower())
        self.assertEqual((icon or "").lower(), (INSTALL_DIR + r"\vorkan.exe").lower())

        # The shortcut opened as the Start menu opens it: the program it
        # names shows its window, and closing the window ends it.
        # start returns at once; the program keeps no pipe of ours open.
        subprocess.run(["wine", "start", "/unix", shortcut], env=self.wine_env(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
        window = harness.wait_for(self.main_window, 60.0, what="the window of the started program")
        pid = int(self.server.run("xdotool", "getwindowpid", str(window)))
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            self.assertIn(INSTALL_DIR.lower().encode(), f.read().lower())
        self.assertEqual(self.server.run("xdotool", "getwindowgeometry", str(window)).split()[-1],
                         b"%dx%d" % harness.CLIENT_SIZE)
        self.server.send_delete_window(window)
        harness.wait_for(lambda: not os.path.exists(f"/proc/{pid}/cmdline")
                         or open(f"/proc/{pid}/stat").read().split()[2] == "Z", 30.0,
                         what="the program to end")

        # The uninstaller runs from a copy of itself and returns at once; the
        # files go a moment later.
        self.wine(os.path.join(install_dir, "Uninstall.exe"), "/S")
        harness.wait_for(lambda: not os.path.exists(install_dir)
                         and not os.path.exists(self.unix_path(START_MENU)), 60.0,
                         what="the uninstaller to remove the program and its Start menu entry")
        self.assertFalse(self.registered(), "still listed under Apps and features")


if __name__ == "__main__":
    unittest.main()
