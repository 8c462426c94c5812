"""The program's name and version stand in a few files that the build does not
make from CMakeLists.txt: the Debian changelog, whose newest entry is the
release (its history is written by hand), and the package file names the
README tells users to expect. Each must name the program and the version of
project() in CMakeLists.txt.

    VORKAN_PROGRAM_NAME=vorkan VORKAN_VERSION=1.0 python3 tests/identity_test.py [SOURCE_DIR]
"""

import os
import re
import sys
import unittest

SOURCE_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else
                             os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# Where the name and version stand: the file, and a pattern whose groups are
# the name and the version. The changelog's newest entry is its first line.
PLACES = (
    ("the newest changelog entry", "packaging/changelog", r"\A(\S+) \(([^)\s]+)\)"),
    ("the README's Debian package", "README.md", r"\b([a-z]+)_([0-9][^_\s`]*)_amd64\.deb\b"),
    ("the README's Windows installer and archive", "README.md",
     r"\b([a-z]+)-([0-9][^-\s`]*)-win64(?:-setup\.exe|\.zip)\b"),
)


class IdentityTest(unittest.TestCase):
    def test_every_place_names_the_program_and_version_of_the_build(self):
        expected = (os.environ["VORKAN_PROGRAM_NAME"], os.environ["VORKAN_VERSION"])
        for what, path, pattern in PLACES:
            with self.subTest(what):
                with open(os.path.join(SOURCE_DIR, path), encoding="utf-8") as f:
                    found = re.findall(pattern, f.read())
                self.assertTrue(found, f"{path} no longer holds {what}")
                for name_and_version in found:
                    self.assertEqual(name_and_version, expected, f"{what} in {path}")


if __name__ == "__main__":
    unittest.main()
