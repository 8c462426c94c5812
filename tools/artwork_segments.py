"""The digit's segments for tools/gen_artwork.py: their shapes, laid out
upright and slanted; pixel coverage by supersampling; the segment sheet with
its lit cells and its dim base cell; and the segment map of mouse regions."""

import math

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
