"""The harness's waits, with no X server: a look that fails for now is no
answer, the last look is what a timed-out wait reports, and a program that
has ended is not waited for."""

import subprocess
import unittest

from harness import HarnessError, ProgramEnded, read_until, wait_for


def looks(*answers):
    """A look that gives each answer in turn (raising it when it is an
    exception), then the last one again; `calls` counts the looks."""
    def look():
        answer = answers[min(look.calls, len(answers) - 1)]
        look.calls += 1
        if isinstance(answer, BaseException):
            raise answer
        return answer
    look.calls = 0
    return look


TRANSIENT_FAILURES = [
    ("a tool that found no such target", HarnessError("target text/plain not available")),
    ("a tool past its own time limit", subprocess.TimeoutExpired(["xclip"], 10)),
    ("a file not there yet", FileNotFoundError(2, "No such file", "saved.txt")),
]


class WaitForTest(unittest.TestCase):
    def test_failed_looks_are_not_yet_and_the_wait_goes_on(self):
        for what, failure in TRANSIENT_FAILURES:
            with self.subTest(what):
                look = looks(failure, None, failure, "done")
                self.assertEqual(wait_for(look, 30.0, interval=0.001), "done")
                self.assertEqual(look.calls, 4)

    def test_at_the_deadline_it_fails_with_the_last_look(self):
        for what, failure in TRANSIENT_FAILURES:
            with self.subTest(what):
                with self.assertRaises(HarnessError) as raised:
                    wait_for(looks(failure), 0.0, what="the clipboard")
                self.assertIn("the clipboard", str(raised.exception))
                self.assertIn(str(failure), str(raised.exception))
        with self.assertRaises(HarnessError) as raised:
            wait_for(looks([]), 0.0)
        self.assertIn("gave []", str(raised.exception))

    def test_an_ended_program_is_not_waited_for(self):
        look = looks(None, ProgramEnded("the program ended with code 1"), "never")
        with self.assertRaises(ProgramEnded):
            wait_for(look, 30.0, interval=0.001)
        self.assertEqual(look.calls, 2)


class ReadUntilTest(unittest.TestCase):
    def test_reads_through_failures_until_the_value_is_accepted(self):
        for what, failure in TRANSIENT_FAILURES:
            with self.subTest(what):
                read = looks(b"other", failure, b"wanted", b"after")
                self.assertEqual(read_until(read, lambda v: v == b"wanted", 30.0, interval=0.001),
                                 b"wanted")
                self.assertEqual(read.calls, 3)

    def test_at_the_deadline_it_gives_the_last_value_read(self):
        self.assertEqual(read_until(looks(b"other"), lambda v: v == b"wanted", 0.0), b"other")

    def test_at_the_deadline_a_failed_last_read_fails(self):
        for what, failure in TRANSIENT_FAILURES:
            with self.subTest(what):
                with self.assertRaises(HarnessError) as raised:
                    read_until(looks(failure), lambda v: False, 0.0,
                               what="the clipboard")
                self.assertIn(str(failure), str(raised.exception))


if __name__ == "__main__":
    unittest.main()
