"""The telephone icons for tools/gen_artwork.py: the 32 x 32 window icon, the
launcher icons at every size (hand-placed at 16 and 24 pixels), and the
Windows icon file that holds them."""

import math
import struct

from artwork_files import png

# --------------------------------------------------------------------------
# Window icon: a red desk telephone
# --------------------------------------------------------------------------

ICON_SIZE = 32
ICON_SS = 8


def in_poly(poly, x, y):
    """True if (x, y) lies inside a convex polygon (either winding)."""
    sign = 0
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        cross = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)
        if cross != 0:
            s = 1 if cross > 0 else -1
            if sign and s != sign:
                return False
            sign = s
    return True


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def polygon(points):
    return lambda x, y: in_poly(points, x, y)


def rounded_rect(x0, y0, x1, y1, rad):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx = max(x0 + rad - x, 0.0, x - (x1 - rad))
        dy = max(y0 + rad - y, 0.0, y - (y1 - rad))
        return dx * dx + dy * dy <= rad * rad
    return inside


def grown(points, d):
    """A convex polygon pushed outward by about d."""
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    out = []
    for x, y in points:
        vx, vy = x - cx, y - cy
        n = math.hypot(vx, vy)
        out.append((x + vx / n * d, y + vy / n * d))
    return out


ICON_BACKGROUND = (255, 255, 255)
INK = (0, 0, 90)              # dark red outline
RED = (40, 30, 215)           # body red, as (b, g, r)
RED_LIGHT = (90, 90, 245)     # highlight
RED_DARK = (20, 10, 150)      # shadowed faces
DIAL = (235, 240, 245)        # off-white dial plate
HOLE = (60, 40, 60)


def phone_shapes():
    """The telephone as painted layers, back to front: (test, colour)."""
    body = [(8.5, 15.0), (23.5, 15.0), (28.0, 27.5), (4.0, 27.5)]
    shapes = [
        # Foot of the body.
        (rounded_rect(2.5, 25.5, 29.5, 29.5, 1.5), INK),
        (rounded_rect(3.5, 26.5, 28.5, 28.6, 0.8), RED_DARK),
        # Body.
        (polygon(grown(body, 1.0)), INK),
        (polygon(body), RED),
        (polygon([(9.0, 15.6), (23.0, 15.6), (23.6, 17.2), (8.4, 17.2)]),
         RED_LIGHT),
        # Cradle posts holding the handset.
        (rounded_rect(8.5, 10.5, 12.5, 16.0, 0.8), INK),
        (rounded_rect(19.5, 10.5, 23.5, 16.0, 0.8), INK),
        (rounded_rect(9.5, 11.5, 11.5, 15.5, 0.4), RED_DARK),
        (rounded_rect(20.5, 11.5, 22.5, 15.5, 0.4), RED_DARK),
        # Handset: a grip with an ear cup and a mouth cup at its ends.
        (rounded_rect(5.0, 3.5, 27.0, 9.0, 2.6), INK),
        (ellipse(6.5, 9.0, 5.2, 4.0), INK),
        (ellipse(25.5, 9.0, 5.2, 4.0), INK),
        (rounded_rect(6.0, 4.5, 26.0, 8.0, 1.8), RED),
        (ellipse(6.5, 9.0, 4.2, 3.0), RED),
        (ellipse(25.5, 9.0, 4.2, 3.0), RED),
        (rounded_rect(8.0, 4.8, 24.0, 5.9, 0.5), RED_LIGHT),
        (rounded_rect(1.5, 10.7, 11.5, 13.2, 1.0), INK),
        (rounded_rect(20.5, 10.7, 30.5, 13.2, 1.0), INK),
        # Dial: a light plate with finger holes round a red hub.
        (ellipse(16.0, 21.5, 5.9, 5.2), INK),
        (ellipse(16.0, 21.5, 5.0, 4.4), DIAL),
    ]
    for i in range(8):
        a = math.radians(-60 + i * 33)
        shapes.append((ellipse(16.0 + 3.3 * math.cos(a),
                               21.5 + 2.9 * math.sin(a), 0.75, 0.7), HOLE))
    shapes += [
        (ellipse(16.0, 21.5, 1.7, 1.5), RED_DARK),
        (ellipse(16.0, 21.5, 0.9, 0.8), RED),
    ]
    return shapes


def draw_icon():
    shapes = phone_shapes()
    pixels = []
    total = ICON_SS * ICON_SS
    for r in range(ICON_SIZE):
        row = []
        for c in range(ICON_SIZE):
            acc = [0, 0, 0]
            for j in range(ICON_SS):
                y = r + (j + 0.5) / ICON_SS
                for i in range(ICON_SS):
                    x = c + (i + 0.5) / ICON_SS
                    colour = ICON_BACKGROUND
                    for test, col in shapes:
                        if test(x, y):
                            colour = col
                    acc[0] += colour[0]
                    acc[1] += colour[1]
                    acc[2] += colour[2]
            row.append(tuple((v + total // 2) // total for v in acc))
        pixels.append(row)
    return pixels


# --------------------------------------------------------------------------
# Launcher icons: the telephone on a transparent background at each size
# --------------------------------------------------------------------------

LAUNCHER_SIZES = (16, 24, 32, 48, 64, 128, 256)


def launcher_samples(size):
    """Samples per pixel edge: about as many samples per unit of the 32-unit
    drawing at every size, and never fewer than 2 x 2 per pixel."""
    return max(2, (ICON_SIZE * ICON_SS) // size)


def shape_bounds(test, step):
    """The part of the 32 x 32 drawing where `test` holds, on a grid of
    `step` units, grown by one step: (x0, y0, x1, y1) or None."""
    n = int(round(ICON_SIZE / step))
    hit = [(i, j) for j in range(n + 1) for i in range(n + 1) if test(i * step, j * step)]
    if not hit:
        return None
    xs = [i for i, _ in hit]
    ys = [j for _, j in hit]
    return ((min(xs) - 1) * step, (min(ys) - 1) * step,
            (max(xs) + 1) * step, (max(ys) + 1) * step)


# At 16 and 24 pixels a sampled outline falls between pixels and blurs, so
# these sizes are placed by hand on their pixel grid, as desktop icon sets
# do: every pixel is either clear or opaque, in the colours of the drawing.
# The telephone is simplified to what still reads at that size: the handset
# with its cups, the cradle posts with a gap under the handset, the body with
# a dial plate and its hub, and the foot.
PIXEL_PALETTE = {"K": INK, "R": RED, "L": RED_LIGHT, "D": RED_DARK,
                 "W": DIAL, "H": HOLE}

PIXEL_ICONS = {
    16: (
        "................",
        "...KKKKKKKKKK...",
        "..KRLLLLLLLLRK..",
        ".KRRRRRRRRRRRRK.",
        ".KRRRKKKKKKRRRK.",
        ".KKKKK....KKKKK.",
        "....DD....DD....",
        "...KKKKKKKKKK...",
        "...KRRWWWWRRK...",
        "...KRWWDDWWRK...",
        "..KRRWWDDWWRRK..",
        "..KRRRWWWWRRRK..",
        "..KKKKKKKKKKKK..",
        ".KDDDDDDDDDDDDK.",
        "..KKKKKKKKKKKK..",
        "................",
    ),
    24: (
        "........................",
        "........................",
        ".....KKKKKKKKKKKKKK.....",
        "....KLLLLLLLLLLLLLLK....",
        "..KRRRRRRRRRRRRRRRRRRK..",
        ".KRRRRRRRRRRRRRRRRRRRRK.",
        ".KRRRRRRKKKKKKKKRRRRRRK.",
        ".KRRRRRRK......KRRRRRRK.",
        ".KKKKKKKKK....KKKKKKKKK.",
        "..KKKKKKKK....KKKKKKKK..",
        "......KDDK....KDDK......",
        ".....KKKKKKKKKKKKKK.....",
        ".....KLLLLLLLLLLLLK.....",
        ".....KRRRRKKKKRRRRK.....",
        ".....KRRRKWWWWKRRRK.....",
        "....KRRRKWHWWHWKRRRK....",
        "....KRRRKWWDDWWKRRRK....",
        "....KRRRKWHWWHWKRRRK....",
        "...KRRRRRKWWWWKRRRRRK...",
        "..KKKKKKKKKKKKKKKKKKKK..",
        "..KDDDDDDDDDDDDDDDDDDK..",
        "..KKKKKKKKKKKKKKKKKKKK..",
        "........................",
        "........................",
    ),
}


def draw_pixel_icon(size):
    """A hand-placed icon as rows of (r, g, b, a); '.' is clear."""
    rows = PIXEL_ICONS[size]
    if len(rows) != size or any(len(row) != size for row in rows):
        raise SystemExit(f"the {size} pixel icon is not {size} x {size}")
    out = []
    for row in rows:
        line = []
        for ch in row:
            if ch == ".":
                line.append((0, 0, 0, 0))
            else:
                b, g, r = PIXEL_PALETTE[ch]
                line.append((r, g, b, 255))
        out.append(line)
    return out


def draw_launcher_icon(size):
    """The telephone at size x size pixels as rows of (r, g, b, a).

    Every sample of the pixel grid takes the colour of the frontmost shape
    over it, or none; a pixel's alpha is the share of its samples that some
    shape covers, and its colour the mean of those samples' colours."""
    if size in PIXEL_ICONS:
        return draw_pixel_icon(size)
    ss = launcher_samples(size)
    grid = size * ss
    unit = ICON_SIZE / grid          # drawing units per sample
    colour = [None] * (grid * grid)
    for test, col in phone_shapes():
        box = shape_bounds(test, 0.25)
        if box is None:
            continue
        x0, y0, x1, y1 = box
        i0 = max(0, int(x0 / unit))
        i1 = min(grid - 1, int(x1 / unit) + 1)
        j0 = max(0, int(y0 / unit))
        j1 = min(grid - 1, int(y1 / unit) + 1)
        for j in range(j0, j1 + 1):
            y = (j + 0.5) * unit
            base = j * grid
            for i in range(i0, i1 + 1):
                if test((i + 0.5) * unit, y):
                    colour[base + i] = col
    total = ss * ss
    rows = []
    for r in range(size):
        row = []
        for c in range(size):
            acc = [0, 0, 0]
            covered = 0
            for j in range(r * ss, (r + 1) * ss):
                base = j * grid
                for i in range(c * ss, (c + 1) * ss):
                    col = colour[base + i]
                    if col is not None:
                        covered += 1
                        acc[0] += col[0]
                        acc[1] += col[1]
                        acc[2] += col[2]
            if covered == 0:
                row.append((0, 0, 0, 0))
                continue
            b, g, rr = ((v + covered // 2) // covered for v in acc)
            row.append((rr, g, b, (255 * covered + total // 2) // total))
        rows.append(row)
    return rows


def launcher_icons(drawn):
    """(file name, PNG bytes) of every launcher icon, from {size: rows}."""
    return [(f"launcher/{n}.png", png(drawn[n])) for n in LAUNCHER_SIZES]


# --------------------------------------------------------------------------
# Windows icon: the launcher drawings and the 24-bit window icon in one file
# --------------------------------------------------------------------------

ICO_SIZES = (16, 32, 48, 256)
ICO_PNG_FROM = 256   # sizes from here on are stored as PNG, as Windows wants


def ico_bitmap(rows, bits):
    """An icon image as Windows stores it: an information header of twice
    the height, the colour rows bottom-up, then the 1-bit transparency mask
    (1 = transparent), rows padded to 4 bytes. `rows` hold (r, g, b, a) for
    32 bits, (b, g, r) for 24 bits."""
    height, width = len(rows), len(rows[0])
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(rows):
        line = bytearray()
        mask_line = bytearray(mask_stride)
        for c, px in enumerate(row):
            if bits == 32:
                r, g, b, a = px
                line += bytes((b, g, r, a))
                if a == 0:
                    mask_line[c // 8] |= 0x80 >> (c % 8)
            else:
                line += bytes(px)
        line += bytes((-len(line)) % 4)
        colour += line
        mask += mask_line
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def ico(drawn, icon):
    """vorkan.ico from the launcher drawings {size: rows} and the 24-bit
    window icon's rows."""
    images = []
    for n in ICO_SIZES:
        data = png(drawn[n]) if n >= ICO_PNG_FROM else ico_bitmap(drawn[n], 32)
        images.append((n, 32, data))
    images.append((ICON_SIZE, 24, ico_bitmap(icon, 24)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = bytearray()
    for n, bits, data in images:
        entries += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, bits,
                               len(data), offset)
        offset += len(data)
    return directory + bytes(entries) + b"".join(data for _, _, data in images)
