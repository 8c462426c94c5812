"""The picture files of tools/gen_artwork.py: 24-bit and 8-bit indexed BMP,
PNG with or without alpha, and pictures enlarged by repeating pixels."""

import struct
import zlib

# --------------------------------------------------------------------------
# File formats
# --------------------------------------------------------------------------

def bmp_headers(width, height, bits, image_size, colours, table_size):
    offset = 14 + 40 + table_size
    file_header = struct.pack("<2sIHHI", b"BM", offset + image_size, 0, 0,
                              offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0,
                       image_size, 0, 0, colours, 0)
    return file_header + info


def bmp24(rows):
    """A 24-bit BMP, rows given top first as lists of (b, g, r)."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for b, g, r in row:
            line += bytes((b, g, r))
        data += line + bytes(stride - len(line))
    return bmp_headers(width, height, 24, len(data), 0, 0) + bytes(data)


def map_palette():
    """Colour table of the map. The program never shows the map, so the
    colours only help a person who opens the file: 0 is black, the eight
    regions get distinct colours, and the rest is a grey ramp."""
    marks = [(0, 0, 0), (0, 0, 255), (0, 255, 0), (255, 0, 0),
             (0, 255, 255), (255, 0, 255), (255, 255, 0), (0, 128, 255),
             (255, 255, 255)]
    table = bytearray()
    for i in range(256):
        b, g, r = marks[i] if i < len(marks) else (i, i, i)
        table += bytes((b, g, r, 0))
    return bytes(table)


def bmp8(rows):
    """An 8-bit indexed BMP, rows given top first as lists of indexes."""
    height, width = len(rows), len(rows[0])
    stride = (width + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        data += bytes(row) + bytes(stride - width)
    table = map_palette()
    return (bmp_headers(width, height, 8, len(data), 256, len(table))
            + table + bytes(data))


def png(rows):
    """A PNG of 8-bit pixels, rows given top first as (r, g, b), or as
    (r, g, b, a) for a picture with an alpha channel."""
    height, width = len(rows), len(rows[0])
    colour_type = 6 if len(rows[0][0]) == 4 else 2
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8,
                                         colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def enlarge(rows, scale):
    out = []
    for row in rows:
        wide = [px for px in row for _ in range(scale)]
        out.extend([wide] * scale)
    return out
