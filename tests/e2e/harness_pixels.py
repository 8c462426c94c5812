"""Screenshots: a window's pixels as a grid of RGB bytes, read from the PPM
that ImageMagick's import writes or from a PNG, and kept as a PNG file."""

import os

import png
from xproto import HarnessError


class Screenshot:
    """RGB pixels of a window, row by row."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def from_ppm(cls, data):
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        pos += 1  # the single whitespace byte before the samples
        magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
        if magic != b"P6":
            raise HarnessError(f"screenshot is not a binary PPM ({magic!r})")
        samples = data[pos:]
        if maxval == 255:
            rgb = bytes(samples[: 3 * width * height])
        elif maxval == 65535:
            rgb = bytes(samples[0: 6 * width * height: 2])  # high bytes of big-endian words
        else:
            raise HarnessError(f"unexpected PPM maximum value {maxval}")
        if len(rgb) != 3 * width * height:
            raise HarnessError("screenshot PPM is truncated")
        return cls(width, height, rgb)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    @classmethod
    def from_png(cls, data, what="the screenshot"):
        width, height, colour, rows = png.decode(data, what)
        if colour == 6:  # RGBA: the alpha bytes dropped
            rows = [bytes(b for i, b in enumerate(row) if i % 4 != 3) for row in rows]
        return cls(width, height, b"".join(rows))

    def save_png(self, path):
        """Writes the screenshot as a PNG file (8-bit RGB)."""
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        return png.write(path, self.width, self.height, self.rgb)

    def region(self, x, y, width, height):
        """The RGB bytes of a rectangle, rows concatenated."""
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            raise HarnessError(f"region {width}x{height}+{x}+{y} is outside the "
                               f"{self.width}x{self.height} screenshot")
        stride = 3 * self.width
        return b"".join(self.rgb[(y + r) * stride + 3 * x:(y + r) * stride + 3 * (x + width)]
                        for r in range(height))
