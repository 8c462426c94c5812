"""Frame lines as the program reads and writes them, for checking its work
from outside: the fixed-column reading of any line and the canonical form."""

import re

CANONICAL = re.compile(rb"^db #[0-9A-F]{2}(,#[0-9A-F]{2}){8}$")
BLANK = (0,) * 9  # the frame of nine dark digits
BLANK_LINE = b"db #00,#00,#00,#00,#00,#00,#00,#00,#00"
# The line the clipboard text ends with, after the frame lines.
TERMINATOR = b"db #ff\n"


def _half(code):
    if 97 <= code <= 122:
        code -= 32
    if 48 <= code <= 57:
        return code - 48
    if 65 <= code <= 70:
        return code - 55
    return 0


def frame_of(line):
    """The nine bytes the program shows for a line: the two characters at
    columns 4 + 4i and 5 + 4i of each field, a missing column counting 0."""
    def at(column):
        return line[column] if column < len(line) else 0
    return tuple(16 * _half(at(4 + 4 * i)) + _half(at(5 + 4 * i)) for i in range(9))


def line_of(frame):
    """The canonical line of nine bytes."""
    return b"db " + b",".join(b"#%02X" % byte for byte in frame)


def text_form(lines):
    return b"".join(line + b"\r\n" for line in lines)


def lines_of(data):
    """A file's lines by the program's reading rules: a zero byte ends the
    text; CR LF, LF and CR each end a line; a final line end adds none."""
    data = data.split(b"\0", 1)[0]
    lines, i = [], 0
    while i < len(data):
        j = i
        while j < len(data) and data[j] not in b"\r\n":
            j += 1
        lines.append(data[i:j])
        if j < len(data) and data[j:j + 1] == b"\r":
            j += 1
        if j < len(data) and data[j:j + 1] == b"\n":
            j += 1
        i = j
    return lines
