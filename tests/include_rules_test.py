"""The build keeps the program above the component layer.

Run: python3 tests/include_rules_test.py BUILD_DIR SOURCE_DIR

1. No toolkit or Windows header compiles in the program's folders, by any
   spelling: a probe source with one such include, compiled with exactly the
   flags the build gives a source of that folder (compile_commands.json),
   must fail, while the same probe without it compiles.
2. No source of the layer includes a header of the program.
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

PROGRAM_FOLDERS = ("app", "model", "display", "editing", "io")
LAYER_FOLDER = "platform"

FORBIDDEN = [
    "<QString>", "<QtCore/QString>", "<qt6/QtCore/QString>", "<QtWidgets>",
    "<QtWidgets/QWidget>", "<QtGui/QImage>",
    "<windows.h>", "<Windows.h>", "<winuser.h>", "<wingdi.h>", "<commdlg.h>",
]

BUILD_DIR = SOURCE_DIR = None


def compile_commands():
    with open(os.path.join(BUILD_DIR, "compile_commands.json")) as f:
        return json.load(f)


def command_for_folder(folder):
    """A compile command of a source of the program's own in `folder`."""
    prefix = os.path.join(SOURCE_DIR, folder) + os.sep
    for entry in compile_commands():
        source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if source.startswith(prefix) and not source.endswith("_tests.cpp"):
            args = entry.get("arguments") or shlex.split(entry["command"])
            return entry["directory"], source, args
    return None


def compile_probe(directory, source, args, text):
    """Compiles `text` in place of `source` with the same arguments."""
    with tempfile.TemporaryDirectory() as tmp:
        probe = os.path.join(tmp, "probe.cpp")
        with open(probe, "w") as f:
            f.write(text)
        out = os.path.join(tmp, "probe.o")
        new_args, skip = [], False
        for a in args:
            if skip:
                skip = False
                new_args.append(out)
                continue
            if a == "-o":
                skip = True
                new_args.append(a)
            elif os.path.normpath(os.path.join(directory, a)) == source:
                new_args.append(probe)
            elif a.startswith("-MF") or a in ("-MD", "-MMD"):
                continue
            else:
                new_args.append(a)
        # The dependency-file flags take their name as the next argument.
        cleaned, drop_next = [], False
        for a in new_args:
            if drop_next:
                drop_next = False
                continue
            if a in ("-MF", "-MT", "-MQ"):
                drop_next = True
                continue
            cleaned.append(a)
        result = subprocess.run(cleaned, cwd=directory, capture_output=True, text=True)
        return result.returncode == 0, result.stderr


class ProgramFoldersSeeNoToolkit(unittest.TestCase):
    def test_forbidden_includes_fail_to_compile(self):
        for folder in PROGRAM_FOLDERS:
            found = command_for_folder(folder)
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


if __name__ == "__main__":
    BUILD_DIR, SOURCE_DIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
