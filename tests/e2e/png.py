"""PNG files of 8-bit pixels, written and read with the standard library
alone: the screenshots the tests keep, the launcher icons an install gives,
the compositor's screenshots. RGB or RGBA, not interlaced; every row filter
is read."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
_CHANNELS = {2: 3, 6: 4}  # colour type: bytes a pixel


def encode(width, height, pixels, channels=3):
    """PNG bytes of `pixels`, the rows top first with `channels` bytes a pixel
    (3 for RGB, 4 for RGBA), as one bytes-like object."""
    stride = width * channels
    if len(pixels) != stride * height:
        raise ValueError(f"{len(pixels)} bytes are no {width}x{height} picture of "
                         f"{channels} channels")
    raw = b"".join(b"\0" + bytes(pixels[stride * y:stride * (y + 1)]) for y in range(height))
    colour = {v: k for k, v in _CHANNELS.items()}[channels]

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    return (SIGNATURE
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def write(path, width, height, pixels, channels=3):
    with open(path, "wb") as f:
        f.write(encode(width, height, pixels, channels))
    return path


def decode(data, what="the data"):
    """(width, height, colour type, rows): each row the pixels' bytes, R G B
    or R G B A, with the row filters undone."""
    if data[:8] != SIGNATURE:
        raise AssertionError(f"{what} is no PNG file")
    pos, header, idat = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or interlace or colour not in _CHANNELS:
        raise AssertionError(f"{what}: depth {depth}, colour type {colour}, interlace "
                             f"{interlace} is not handled")
    channels = _CHANNELS[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytes(stride)
    for r in range(height):
        kind = raw[r * (stride + 1)]
        line = bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, colour, rows


def read(path):
    with open(path, "rb") as f:
        return decode(f.read(), path)
