"""The build keeps the program's includes above the component layer.

Run: python3 tests/include_rules_test.py BUILD_DIR SOURCE_DIR

1. No Qt or Windows header compiles in the program's folders, by any
   spelling: a probe source with one such include, compiled with exactly the
   flags the build gives a source of that folder (compile_commands.json),
   must fail, while the same probe without it compiles.
2. No source of the layer includes a header of the program.
3. The widget tests that every system builds (the object library
   widget_tests_portable) see no Qt or Windows header either, and neither they nor the
   headers of the source tree they include name a header of Linux's own:
   they drive the window through platform/testing/Driver.h alone.

What the program's objects call is checked by tests/program_calls_test.py:
a call needs no header at all.
"""
import os
import re
import shlex
import sys
import unittest

from build_probe import PROGRAM_FOLDERS, command_for_folder, compile_commands, compile_probe

LAYER_FOLDER = "platform"

# Qt's headers by several spellings, and the Windows headers: the main ones
# and the parts of the system's interface that <windows.h> is made of.
QT_HEADERS = [
    "<QString>", "<QtCore/QString>", "<qt6/QtCore/QString>", "<QtWidgets>",
    "<QtWidgets/QWidget>", "<QtGui/QImage>",
]
FORBIDDEN = QT_HEADERS + [
    "<windows.h>", "<Windows.h>", "<winuser.h>", "<wingdi.h>", "<commdlg.h>",
    "<fileapi.h>", "<handleapi.h>", "<libloaderapi.h>", "<processthreadsapi.h>",
]

# Headers that only Linux (or POSIX) has.
LINUX_HEADER = re.compile(
    r'^\s*#\s*include\s*<((sys|linux|asm|bits)/[^>]*|(unistd|fcntl|malloc|dirent|pthread|sched'
    r'|grp|pwd|poll|dlfcn|termios|mntent|signal)\.h)>', re.M)
LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# The tests every system builds: the portable widget tests and the layer's
# own tests (platform/contract/), as each build names them.
PORTABLE_TESTS = ("widget_tests_portable", "layer_contract_tests", "windows_contract_tests")

BUILD_DIR = SOURCE_DIR = None


class ProgramFoldersSeeNoToolkit(unittest.TestCase):
    def test_forbidden_includes_fail_to_compile(self):
        for folder in PROGRAM_FOLDERS:
            found = command_for_folder(BUILD_DIR, SOURCE_DIR, folder)
            self.assertIsNotNone(found, f"no source of {folder}/ in the build")
            directory, source, args = found
            ok, errors = compile_probe(directory, source, args,
                                       '#include "platform/Forms.h"\n#include <string>\n')
            self.assertTrue(ok, f"the plain probe does not compile in {folder}/:\n{errors}")
            for include in FORBIDDEN:
                with self.subTest(folder=folder, include=include):
                    ok, errors = compile_probe(directory, source, args,
                                               f"#include {include}\nint probe;\n")
                    self.assertFalse(ok, f"#include {include} compiles in {folder}/")
                    # Refused for the include itself, not for something else.
                    name = include.strip("<>").split("/")[-1]
                    self.assertIn(name.lower(), errors.lower())


class LayerIncludesNoProgramHeader(unittest.TestCase):
    def test_layer_sources(self):
        pattern = re.compile(r'^\s*#\s*include\s*[<"](%s)/' % "|".join(PROGRAM_FOLDERS), re.M)
        offenders = []
        for root, _, files in os.walk(os.path.join(SOURCE_DIR, LAYER_FOLDER)):
            for name in files:
                # The layer's tests may use the program; the layer itself may not.
                if not name.endswith((".cpp", ".h")) or name.endswith("_tests.cpp"):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8") as f:
                    for match in pattern.finditer(f.read()):
                        offenders.append(f"{os.path.relpath(path, SOURCE_DIR)}: {match.group(0).strip()}")
        self.assertEqual(offenders, [])


# The layer's file code: written once for every system, over the file calls
# each system gives (platform/files/FileCalls.h, FileReading.h).
FILES_FOLDER = "platform/files"
# Window headers the file code has no use for.
WINDOW_HEADERS = ("platform/Forms.h", "platform/Controls.h", "platform/Widgetset.h")
SYSTEM_FOLDER = re.compile(r"^platform/(qt|linux|win32)/")


class FileCodeIsTheSameEverywhere(unittest.TestCase):
    """The file code includes no system's header (Qt, Windows, Linux, or one
    of the system folders of the layer) and no window header."""

    def test_file_sources(self):
        offenders = []
        for name in sorted(os.listdir(os.path.join(SOURCE_DIR, FILES_FOLDER))):
            if not name.endswith((".cpp", ".h")) or name.endswith("_tests.cpp"):
                continue
            path = os.path.join(SOURCE_DIR, FILES_FOLDER, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            found = [m.group(0).strip() for m in LINUX_HEADER.finditer(text)]
            found += [include for include in FORBIDDEN if f"#include {include}" in text]
            found += [m.group(0).strip() for m in LOCAL_INCLUDE.finditer(text)
                      if SYSTEM_FOLDER.match(m.group(1)) or m.group(1) in WINDOW_HEADERS]
            offenders += [f"{FILES_FOLDER}/{name}: {include}" for include in found]
        self.assertEqual(offenders, [])


def portable_test_commands():
    """(directory, source, arguments) of each source of the tests every
    system builds, by the object folder their compile command writes to."""
    found = []
    for entry in compile_commands(BUILD_DIR):
        args = entry.get("arguments") or shlex.split(entry["command"])
        if "-o" in args and any(f"{target}.dir" in args[args.index("-o") + 1]
                                for target in PORTABLE_TESTS):
            source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            found.append((entry["directory"], source, args))
    return found


class PortableWidgetTestsSeeTheDriverOnly(unittest.TestCase):
    def setUp(self):
        self.commands = portable_test_commands()
        self.assertTrue(self.commands, f"no source of {', '.join(PORTABLE_TESTS)} in the build")

    def test_no_toolkit_or_system_header_compiles(self):
        # One source of each target: each has its own flags.
        firsts = {}
        for directory, source, args in self.commands:
            target = next(t for t in PORTABLE_TESTS if f"{t}.dir" in args[args.index("-o") + 1])
            firsts.setdefault(target, (directory, source, args))
        for target, (directory, source, args) in firsts.items():
            ok, errors = compile_probe(directory, source, args,
                                       '#include "platform/testing/Driver.h"\nint probe;\n')
            self.assertTrue(ok, f"the driver's header does not compile in {target}:\n{errors}")
            for include in FORBIDDEN:
                with self.subTest(target=target, include=include):
                    ok, _ = compile_probe(directory, source, args,
                                          f"#include {include}\nint probe;\n")
                    self.assertFalse(ok, f"#include {include} compiles in {target}")

    def test_no_linux_header_is_named(self):
        offenders, seen = [], set()
        pending = [source for _, source, _ in self.commands]
        while pending:
            path = pending.pop()
            if path in seen or not os.path.isfile(path):
                continue
            seen.add(path)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for match in LINUX_HEADER.finditer(text):
                offenders.append(f"{os.path.relpath(path, SOURCE_DIR)}: {match.group(0).strip()}")
            for name in LOCAL_INCLUDE.findall(text):
                pending.append(os.path.normpath(os.path.join(SOURCE_DIR, name)))
        self.assertEqual(offenders, [])


if __name__ == "__main__":
    BUILD_DIR, SOURCE_DIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
