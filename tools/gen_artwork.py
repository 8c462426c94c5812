#!/usr/bin/env python3
"""Draws VORKAN's artwork and writes it as BMP files.

    python3 tools/gen_artwork.py [OUTPUT_DIR] [--preview]

OUTPUT_DIR defaults to the assets/ folder beside tools/. These files are
written there:

  segments.bmp  the segment sheet: nine 45 x 70 cells side by side, 24 bits.
                Cells 0..7 hold segments a, b, c, d, e, f, g and the decimal
                point lit in bright red on black; cell 8 is the base cell, the
                whole digit in dim red.
  segmap.bmp    the segment map: one 45 x 70 cell, 8 bits, where a pixel holds
                k + 1 if a mouse press there reaches segment k, else 0.
  icon.bmp      the 32 x 32 window icon, a red desk telephone on white.

the Windows program's icon, built into vorkan.exe as its resource:

  vorkan.ico    the telephone at 16, 32, 48 and 256 pixels as in the launcher
                icons (32 bits with alpha; the 256 pixel one as PNG), and
                icon.bmp itself as a 32 x 32 picture of 24 bits.

and the launcher icons, installed in the desktop's hicolor icon theme:

  launcher/N.png  the same telephone drawn at N x N pixels for N in
                  LAUNCHER_SIZES, on a transparent background (8-bit RGBA).
                  Each size is drawn from the shapes themselves, so a large
                  icon is sharp and a small one keeps the whole picture; 16
                  and 24 are placed by hand on their pixel grid.

With --preview, enlarged PNG pictures of the first three and of the launcher
icons are also written to OUTPUT_DIR/preview/ for a look by eye.

The output depends on nothing but this file: no randomness, no clock, and
only the Python standard library, so a rerun reproduces the committed files
byte for byte.
"""

import math
import os
import struct
import sys
import zlib

# --------------------------------------------------------------------------
# Digit geometry
#
# Shapes are laid out upright first, in cell pixel units (x to the right,
# y downward, pixel (c, r) covering [c, c+1) x [r, r+1)), and then slanted:
# a point at height y moves right by SLANT * (Y_REF - y), so the digit leans
# 10 degrees to the right and a vertical bar's centre moves one pixel left
# for every 5.67 rows downward.
# --------------------------------------------------------------------------

CELL_W = 45
CELL_H = 70
CELLS = 9            # eight segments, then the base cell
BASE_CELL = 8

SLANT = 0.17632698070846498   # tan(10 degrees), written out so no libm is involved
Y_REF = 33.0         # the middle bar's axis stays where it is drawn

HALF = 3.5           # half the bar thickness: bars are 7 px thick
GAP = 2.9            # how far a bar's point stops short of the corner

# Axes of the upright digit.
X_LEFT = 7.65
X_RIGHT = 37.3
Y_TOP = 3.5
Y_MID = 33.0
Y_BOT = 62.0

SUPERSAMPLE = 16     # sample grid per pixel edge; 256 samples per pixel

LIT_RED = 255
BASE_RED = 64        # about a quarter of the lit brightness
BASE_BLUE = 2


def hbar(x0, x1, y):
    """A horizontal bar along y from x0 to x1, ending in 45-degree points."""
    return [(x0, y), (x0 + HALF, y - HALF), (x1 - HALF, y - HALF),
            (x1, y), (x1 - HALF, y + HALF), (x0 + HALF, y + HALF)]


def vbar(x, y0, y1):
    """A vertical bar along x from y0 to y1, ending in 45-degree points."""
    return [(x, y0), (x + HALF, y0 + HALF), (x + HALF, y1 - HALF),
            (x, y1), (x - HALF, y1 - HALF), (x - HALF, y0 + HALF)]


def dot(cx, cy, half_w, half_h, cut):
    """The decimal point: a rectangle with its corners cut off."""
    x0, x1 = cx - half_w, cx + half_w
    y0, y1 = cy - half_h, cy + half_h
    return [(x0 + cut, y0), (x1 - cut, y0), (x1, y0 + cut), (x1, y1 - cut),
            (x1 - cut, y1), (x0 + cut, y1), (x0, y1 - cut), (x0, y0 + cut)]


def slant(poly):
    return [(x + SLANT * (Y_REF - y), y) for x, y in poly]


def segment_outlines():
    """The eight segment shapes, in bit order a, b, c, d, e, f, g, dp."""
    return [slant(p) for p in (
        hbar(X_LEFT + GAP, X_RIGHT - GAP, Y_TOP),            # a
        vbar(X_RIGHT, Y_TOP + GAP, Y_MID - GAP),             # b
        vbar(X_RIGHT, Y_MID + GAP, Y_BOT - GAP),             # c
        hbar(X_LEFT + GAP, X_RIGHT - GAP, Y_BOT),            # d
        vbar(X_LEFT, Y_MID + GAP, Y_BOT - GAP),              # e
        vbar(X_LEFT, Y_TOP + GAP, Y_MID - GAP),              # f
        hbar(X_LEFT + GAP, X_RIGHT - GAP, Y_MID),            # g
        dot(45.4, 64.0, 2.9, 5.4, 1.6),                     # dp
    )]


# --------------------------------------------------------------------------
# Coverage by supersampling
# --------------------------------------------------------------------------

def span_at(poly, y):
    """The x interval where a horizontal line at y crosses a convex polygon,
    or None if it misses."""
    xs = []
    n = len(poly)
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        if y0 == y1:
            continue
        lo, hi = (y0, y1) if y0 < y1 else (y1, y0)
        if lo <= y <= hi:
            xs.append(x0 + (x1 - x0) * (y - y0) / (y1 - y0))
    if not xs:
        return None
    return min(xs), max(xs)


def coverage(poly, width, height, ss=SUPERSAMPLE):
    """Number of covered samples (0 .. ss*ss) for each pixel, as rows."""
    counts = [[0] * width for _ in range(height)]
    for r in range(height):
        row = counts[r]
        for j in range(ss):
            span = span_at(poly, r + (j + 0.5) / ss)
            if span is None:
                continue
            # Sample n of the row sits at x = (n + 0.5) / ss.
            n0 = max(0, math.ceil(span[0] * ss - 0.5))
            n1 = min(width * ss - 1, math.floor(span[1] * ss - 0.5))
            for n in range(n0, n1 + 1):
                row[n // ss] += 1
    return counts


def shade(count, full, ss=SUPERSAMPLE):
    """A channel value for a pixel covered by count samples: full when the
    pixel is covered whole, never 0 while any sample is covered."""
    if count == 0:
        return 0
    return max(1, round(full * count / (ss * ss)))


# --------------------------------------------------------------------------
# Segment sheet and segment map
# --------------------------------------------------------------------------

def draw_segments():
    """Returns (cells, covers): cells[k][r][c] is a (b, g, r) tuple;
    covers[k][r][c] the sample count of segment k (k < 8)."""
    covers = [coverage(p, CELL_W, CELL_H) for p in segment_outlines()]
    black = (0, 0, 0)
    cells = []
    for k in range(8):
        cells.append([[(0, 0, shade(n, LIT_RED)) if n else black
                       for n in row] for row in covers[k]])
    base = []
    for r in range(CELL_H):
        row = []
        for c in range(CELL_W):
            # The base is dim red with a touch of blue in its body; the blue
            # fades out before the red does, so the faintest rim is red only.
            n = sum(cov[r][c] for cov in covers)
            row.append((shade(n, BASE_BLUE) if n > 128 else 0, 0,
                        shade(n, BASE_RED)) if n else black)
        base.append(row)
    cells.append(base)
    return cells, covers


# Squared reach of each map region beyond its segment, in pixels. The regions
# let a press land a little beside a thin bar; the dot gets the most room.
REGION_REACH2 = [4, 2, 2, 2, 2, 4, 2, 4]


def draw_map(cells):
    """Region values per pixel: k + 1 over segment k and its margin, else 0.

    Each pixel outside the segments goes to the nearest segment within that
    segment's reach. Where two regions would then touch along a row or a
    column, the pixel farther from its own segment is given up, so that
    there is always a 0 between two regions except at corners.
    """
    lit = [[[cells[k][r][c] != (0, 0, 0) for c in range(CELL_W)]
            for r in range(CELL_H)] for k in range(8)]
    pixels = [[(c, r) for r in range(CELL_H) for c in range(CELL_W)
               if lit[k][r][c]] for k in range(8)]

    value = [[0] * CELL_W for _ in range(CELL_H)]
    dist = [[0] * CELL_W for _ in range(CELL_H)]
    own = [[False] * CELL_W for _ in range(CELL_H)]
    for k in range(8):
        for c, r in pixels[k]:
            if value[r][c]:
                raise SystemExit("segments %d and %d overlap at (%d, %d)"
                                 % (value[r][c] - 1, k, c, r))
            value[r][c] = k + 1
            own[r][c] = True

    for r in range(CELL_H):
        for c in range(CELL_W):
            if own[r][c]:
                continue
            best, best_d, tie = 0, None, False
            for k in range(8):
                d = min((c - x) ** 2 + (r - y) ** 2 for x, y in pixels[k])
                if d > REGION_REACH2[k]:
                    continue
                if best_d is None or d < best_d:
                    best, best_d, tie = k + 1, d, False
                elif d == best_d:
                    tie = True
            if best and not tie:
                value[r][c] = best
                dist[r][c] = best_d

    def clash(c, r):
        v = value[r][c]
        for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            x, y = c + dc, r + dr
            if 0 <= x < CELL_W and 0 <= y < CELL_H and value[y][x] \
                    and value[y][x] != v:
                yield x, y

    changed = True
    while changed:
        changed = False
        for r in range(CELL_H):
            for c in range(CELL_W):
                if not value[r][c] or own[r][c]:
                    continue
                for x, y in list(clash(c, r)):
                    if own[y][x] or dist[y][x] <= dist[r][c]:
                        value[r][c] = 0
                        changed = True
                        break
        for r in range(CELL_H):
            for c in range(CELL_W):
                if value[r][c] and own[r][c] and any(
                        own[y][x] for x, y in clash(c, r)):
                    raise SystemExit("segments touch at (%d, %d)" % (c, r))
    return value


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


# --------------------------------------------------------------------------

MAP_COLOURS = [(0, 0, 0), (230, 60, 60), (60, 200, 60), (70, 110, 240),
               (230, 200, 40), (200, 70, 220), (50, 200, 220),
               (240, 140, 40), (250, 250, 250)]


def over_background(rows, background):
    """RGBA rows laid over background(x, y), an (r, g, b) colour."""
    return [[tuple((c * a + k * (255 - a) + 127) // 255
                   for c, k in zip(px[:3], background(x, y)))
             for x, px in enumerate(row) for a in (px[3],)]
            for y, row in enumerate(rows)]


def side_by_side(pictures, gap, colour):
    """Pictures of RGB rows in one row, top aligned, `gap` pixels apart."""
    height = max(len(p) for p in pictures)
    out = []
    for y in range(height):
        line = [colour] * gap
        for p in pictures:
            line += (p[y] if y < len(p) else [colour] * len(p[0])) + [colour] * gap
        out.append(line)
    edge = [[colour] * len(out[0])] * gap
    return edge + out + edge


def write_launcher_previews(folder, drawn):
    """launcher.png: the small launcher icons enlarged 8 times on a
    checkerboard; launcher_panels.png: every size up to 64 at twice its size
    on a light and on a dark panel, nearer to how a menu shows them."""
    checker = lambda x, y: (204,) * 3 if (x // 8 + y // 8) % 2 else (170,) * 3
    big = [over_background(enlarge(drawn[n], 8), checker) for n in (16, 24, 32, 48)]
    with open(os.path.join(folder, "launcher.png"), "wb") as f:
        f.write(png(side_by_side(big, 16, (255, 255, 255))))
    strips = []
    for panel in ((239, 239, 239), (46, 52, 54)):
        icons = [over_background(enlarge(drawn[n], 2), lambda x, y: panel)
                 for n in LAUNCHER_SIZES if n <= 64]
        strips += side_by_side(icons, 12, panel)
    with open(os.path.join(folder, "launcher_panels.png"), "wb") as f:
        f.write(png(strips))


def write_previews(folder, cells, value, icon):
    os.makedirs(folder, exist_ok=True)
    sheet = [[px[::-1] for k in range(CELLS) for px in cells[k][r]]
             for r in range(CELL_H)]
    with open(os.path.join(folder, "segments.png"), "wb") as f:
        f.write(png(enlarge(sheet, 4)))
    # The map over the lit segments: region colour, brighter on the segment.
    over = []
    for r in range(CELL_H):
        row = []
        for c in range(CELL_W):
            v = value[r][c]
            col = MAP_COLOURS[v]
            lit = any(cells[k][r][c] != (0, 0, 0) for k in range(8))
            row.append(col if lit or not v else tuple(x // 2 for x in col))
        over.append(row)
    with open(os.path.join(folder, "segmap.png"), "wb") as f:
        f.write(png(enlarge(over, 8)))
    with open(os.path.join(folder, "icon.png"), "wb") as f:
        f.write(png(enlarge([[px[::-1] for px in row] for row in icon], 12)))


def main(argv):
    """gen_artwork.py [--preview] [--check] [folder]: writes the pictures to the
    folder (assets/ by default); with --check writes nothing and fails unless
    the files in the folder are exactly what the tool draws."""
    args = [a for a in argv if a not in ("--preview", "--check")]
    out = args[0] if args else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), os.pardir, "assets")
    out = os.path.normpath(out)

    cells, _ = draw_segments()
    sheet = [[px for k in range(CELLS) for px in cells[k][r]]
             for r in range(CELL_H)]
    value = draw_map(cells)
    icon = draw_icon()

    drawn = {n: draw_launcher_icon(n) for n in sorted(set(LAUNCHER_SIZES) | set(ICO_SIZES))}
    pictures = (("segments.bmp", bmp24(sheet)),
                ("segmap.bmp", bmp8(value)),
                ("icon.bmp", bmp24(icon)),
                ("vorkan.ico", ico(drawn, icon)),
                *launcher_icons(drawn))
    if "--check" in argv:
        stale = []
        for name, data in pictures:
            path = os.path.join(out, name)
            if not os.path.exists(path) or open(path, "rb").read() != data:
                stale.append(name)
        if stale:
            sys.exit(f"not what the tool draws: {', '.join(stale)} in {out}")
        print(f"{len(pictures)} pictures in {out} are exactly what the tool draws")
        return
    for name, data in pictures:
        os.makedirs(os.path.dirname(os.path.join(out, name)), exist_ok=True)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    if "--preview" in argv:
        write_previews(os.path.join(out, "preview"), cells, value, icon)
        write_launcher_previews(os.path.join(out, "preview"), drawn)


if __name__ == "__main__":
    main(sys.argv[1:])
