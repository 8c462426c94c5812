"""The build keeps the program's includes above the component layer.

Run: python3 tests/include_rules_test.py BUILD_DIR SOURCE_DIR

1. No Qt or Windows header compiles in the program's folders, by any
   spelling: a probe source with one such include, compiled with exactly the
   flags the build gives a source of that folder (compile_commands.json),
   must fail, while the same probe without it compiles.
2. No source of the layer includes a header of the program.

What the program's objects call is checked by tests/program_calls_test.py:
a call needs no header at all.
"""
import os
import re
import sys
import unittest

from build_probe import PROGRAM_FOLDERS, command_for_folder, compile_probe

LAYER_FOLDER = "platform"

# Qt's headers by several spellings, and the Windows headers: the main ones
# and the parts of the system's interface that <windows.h> is made of.
FORBIDDEN = [
    "<QString>", "<QtCore/QString>", "<qt6/QtCore/QString>", "<QtWidgets>",
    "<QtWidgets/QWidget>", "<QtGui/QImage>",
    "<windows.h>", "<Windows.h>", "<winuser.h>", "<wingdi.h>", "<commdlg.h>",
    "<fileapi.h>", "<handleapi.h>", "<libloaderapi.h>", "<processthreadsapi.h>",
]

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


if __name__ == "__main__":
    BUILD_DIR, SOURCE_DIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
