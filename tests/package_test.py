"""The Debian package as a user meets it: `cpack -G DEB` builds it from the
build folder, lintian finds no error in it, `apt-get install ./<file>.deb`
installs it, the menu entry's Exec line starts the installed program on a
private Xvfb server, and removing the package leaves none of its files.

Needs root (it installs into the system) and the tools of scripts/deps.sh.
    python3 tests/package_test.py BUILD_DIR
"""

import configparser
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "e2e"))

import harness  # noqa: E402

BUILD_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                            os.path.join(HERE, "..", "build"))
PACKAGE = "vorkan"
APT = ["apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "--no-install-recommends"]

# lintian warnings that are kept, each with the reason; none at present.
KEPT_WARNINGS = {}


def run(*args, **kwargs):
    result = subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(args)} failed ({result.returncode}):\n{result.stdout}")
    return result.stdout


def installed():
    result = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE],
                            capture_output=True, text=True)
    return result.returncode == 0 and "installed" in result.stdout.split()[-1:]


def exec_argv(entry_path):
    """The command line a launcher runs for the entry: its Exec line with the
    field codes dropped and the program looked up on PATH."""
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(entry_path)
    argv = [word for word in shlex.split(entry["Desktop Entry"]["Exec"])
            if not (len(word) == 2 and word.startswith("%"))]
    program = shutil.which(argv[0])
    if program is None:
        raise AssertionError(f"{argv[0]} of the Exec line is not on PATH")
    return [program] + argv[1:], entry["Desktop Entry"]


@unittest.skipUnless(os.geteuid() == 0, "installing a package needs root")
class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if installed():
            raise AssertionError(f"{PACKAGE} is installed already: this test installs and "
                                 "removes it, so remove it first")
        # apt-get reads a local package as its own unprivileged user.
        cls.tmp = tempfile.mkdtemp(prefix="vorkan-package-")
        os.chmod(cls.tmp, 0o755)
        run("cpack", "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
            "-B", cls.tmp)
        debs = [name for name in os.listdir(cls.tmp) if name.endswith(".deb")]
        if len(debs) != 1:
            raise AssertionError(f"cpack made {debs}, not one package")
        cls.deb = os.path.join(cls.tmp, debs[0])
        os.chmod(cls.deb, 0o644)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    @staticmethod
    def purge_if_installed():
        if installed():
            subprocess.run(APT + ["purge", PACKAGE], capture_output=True)

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).strip()

    # Each test reads only the package file or leaves the system as it found
    # it, so they pass in any order.
    def test_control_fields(self):
        self.assertEqual(os.path.basename(self.deb),
                         f"{PACKAGE}_{self.field('Version')}_{self.field('Architecture')}.deb")
        # Computed from the program's libraries, not written by hand.
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        for library in ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6"):
            self.assertIn(library, depends)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
        summary, _, long = self.field("Description").partition("\n")
        self.assertTrue(0 < len(summary) < 80, summary)
        self.assertGreater(len(long.split()), 20, "a long description follows the summary")

    def test_lintian_finds_no_error(self):
        result = subprocess.run(["lintian", "--no-tag-display-limit", self.deb],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:")]
        errors = [t for t in tags if t.startswith("E:")]
        self.assertEqual(errors, [], result.stdout)
        unexplained = [t for t in tags if t.split()[2] not in KEPT_WARNINGS]
        self.assertEqual(unexplained, [], "a warning to mend, or to explain in KEPT_WARNINGS")

    def test_installs_starts_from_the_menu_and_removes_cleanly(self):
        self.addCleanup(self.purge_if_installed)
        run(*APT, "install", self.deb)  # a path, so apt takes the file and not a name
        self.assertTrue(installed())
        files = run("dpkg-query", "-L", PACKAGE).split("\n")
        entries = [f for f in files if f.startswith("/usr/share/applications/")
                   and f.endswith(".desktop")]
        self.assertEqual(len(entries), 1, files)
        app_id = os.path.basename(entries[0])[:-len(".desktop")]
        for path in ("/usr/bin/vorkan", f"/usr/share/metainfo/{app_id}.metainfo.xml",
                     f"/usr/share/icons/hicolor/256x256/apps/{app_id}.png",
                     f"/usr/share/icons/hicolor/16x16/apps/{app_id}.png",
                     "/usr/share/man/man1/vorkan.1.gz", "/usr/share/doc/vorkan/copyright"):
            self.assertIn(path, files)
            self.assertTrue(os.path.isfile(path), path)

        argv, entry = exec_argv(entries[0])
        self.assertEqual(argv, ["/usr/bin/vorkan"], "the entry starts the installed program")
        self.start_from_menu(argv[0], entry)

        owned = [f for f in files if f and os.path.lexists(f) and not os.path.isdir(f)]
        run(*APT, "purge", PACKAGE)
        self.assertFalse(installed())
        left = [f for f in owned if os.path.lexists(f)]
        self.assertEqual(left, [], "files of the package left after removal")
        for folder in ("/usr/share/doc/vorkan",):
            self.assertFalse(os.path.exists(folder), folder)
        self.assertIsNone(shutil.which("vorkan"), "no vorkan left on PATH")

    def start_from_menu(self, program, entry):
        server = harness.XServer().start()
        app = harness.App(server, binary=program)
        try:
            app.start()
            self.assertEqual(app.window_name(), harness.TITLE)
            self.assertEqual(app.client_size(), (671, 614))
            # No window manager: the client area itself is centred on the screen.
            self.assertEqual(app.client_position(), ((1280 - 671) // 2, (1024 - 614) // 2))
            wm_class = server.run("xprop", "-id", str(app.window), "WM_CLASS").decode()
            self.assertTrue(wm_class.strip().endswith(f'"{entry["StartupWMClass"]}"'), wm_class)
            app.close_window()
            self.assertEqual(app.wait_exit(), 0)
        finally:
            app.stop()
            server.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
