"""The display picture the program should show, worked out from the committed
artwork: the segment sheet assets/segments.bmp and the mouse map
assets/segmap.bmp.

The display is 641 x 137, black. Digit i has its 45 x 70 cell at display
(25 + 68 i, 35). A digit is the sheet's base cell (cell 8) copied, then every
segment cell k (bit k of the digit's byte) drawn over it: copied where the
sheet pixel is not black when the bit is set, else added at 64/255 strength
per channel (D = min(255, D + 64 * S // 255)).
"""

import os
import struct

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")

DISPLAY_WIDTH, DISPLAY_HEIGHT = 641, 137
DIGITS = 9
DIGIT_PITCH = 68
ORIGIN_X, ORIGIN_Y = 25, 35
CELL_WIDTH, CELL_HEIGHT = 45, 70
BASE_CELL = 8
DIM = 64


def read_bmp(path):
    """An uncompressed 8- or 24-bit BMP as (width, height, bits, rows), rows top
    first; a 24-bit row holds R, G, B triples, an 8-bit row the index bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise ValueError(f"{path} is no BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits not in (8, 24) or compression != 0:
        raise ValueError(f"{path}: {bits}-bit, compression {compression} is not handled")
    stride = (width * bits // 8 + 3) // 4 * 4
    bottom_up = height > 0
    height = abs(height)
    rows = []
    for r in range(height):
        stored = height - 1 - r if bottom_up else r
        row = data[offset + stored * stride: offset + stored * stride + width * bits // 8]
        if bits == 24:
            rgb = bytearray(len(row))
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::3], row[1::3], row[0::3]
            row = bytes(rgb)
        rows.append(bytes(row))
    return width, height, bits, rows


class Sheet:
    """The segment sheet: nine 45 x 70 cells side by side."""

    def __init__(self, path=os.path.join(ASSETS, "segments.bmp")):
        width, height, bits, rows = read_bmp(path)
        if (width, height, bits) != (9 * CELL_WIDTH, CELL_HEIGHT, 24):
            raise ValueError(f"unexpected sheet {width}x{height}x{bits}")
        self.rows = rows

    def cell_row(self, cell, r):
        start = 3 * CELL_WIDTH * cell
        return self.rows[r][start:start + 3 * CELL_WIDTH]


def _draw_segment(source, destination, lit):
    for i in range(0, len(source), 3):
        s = source[i:i + 3]
        if s == b"\0\0\0":
            continue
        if lit:
            destination[i:i + 3] = s
        else:
            for ch in range(3):
                destination[i + ch] = min(255, destination[i + ch] + DIM * s[ch] // 255)


def digit_cell(sheet, byte):
    """The 45 x 70 picture of one digit as RGB rows."""
    rows = []
    for r in range(CELL_HEIGHT):
        row = bytearray(sheet.cell_row(BASE_CELL, r))
        for k in range(8):
            _draw_segment(sheet.cell_row(k, r), row, bool(byte & (1 << k)))
        rows.append(bytes(row))
    return rows


def display_picture(sheet, frame):
    """The whole display for a frame of nine bytes, RGB bytes row after row."""
    cells = {}
    picture = [bytearray(3 * DISPLAY_WIDTH) for _ in range(DISPLAY_HEIGHT)]
    for i, byte in enumerate(frame):
        if byte not in cells:
            cells[byte] = digit_cell(sheet, byte)
        x = 3 * (ORIGIN_X + DIGIT_PITCH * i)
        for r, row in enumerate(cells[byte]):
            picture[ORIGIN_Y + r][x:x + len(row)] = row
    return b"".join(picture)


def segment_points(path=os.path.join(ASSETS, "segmap.bmp")):
    """For each segment 0..7, a cell position well inside that segment on the
    mouse map (value k + 1): the one nearest the segment's centre whose four
    neighbours belong to the same segment."""
    width, height, bits, rows = read_bmp(path)
    if (width, height, bits) != (CELL_WIDTH, CELL_HEIGHT, 8):
        raise ValueError(f"unexpected segment map {width}x{height}x{bits}")

    def value(c, r):
        return rows[r][c] if 0 <= c < width and 0 <= r < height else 0

    points = {}
    for k in range(8):
        members = [(c, r) for r in range(height) for c in range(width) if value(c, r) == k + 1]
        if not members:
            raise ValueError(f"segment {k} is missing from the map")
        cx = sum(c for c, _ in members) / len(members)
        cy = sum(r for _, r in members) / len(members)
        inner = [(c, r) for c, r in members
                 if all(value(c + dc, r + dr) == k + 1
                        for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)))]
        points[k] = min(inner, key=lambda p: (p[0] - cx) ** 2 + (p[1] - cy) ** 2)
    return points


def enlarged(picture, width, factor):
    """An RGB picture `width` pixels wide enlarged by repeating pixels: every
    pixel becomes a square of `factor` x `factor` pixels of its colour."""
    if factor == 1:
        return picture
    rows = []
    for start in range(0, len(picture), 3 * width):
        row = b"".join(picture[i:i + 3] * factor for i in range(start, start + 3 * width, 3))
        rows.extend([row] * factor)
    return b"".join(rows)
