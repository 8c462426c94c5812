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

The drawing lives in the modules beside this file: artwork_segments.py (the
digit's segments, the segment sheet and map), artwork_icons.py (the window,
launcher and Windows icons) and artwork_files.py (BMP and PNG files). The
output depends on nothing but these files: no randomness, no clock, and
only the Python standard library, so a rerun reproduces the committed files
byte for byte.
"""

import os
import sys

# The drawing modules sit beside this file, whatever folder it is run from.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artwork_files import bmp8, bmp24, enlarge, png  # noqa: E402
from artwork_icons import (ICO_SIZES, LAUNCHER_SIZES, draw_icon,  # noqa: E402
                           draw_launcher_icon, ico, launcher_icons)
from artwork_segments import CELL_H, CELL_W, CELLS, draw_map, draw_segments  # noqa: E402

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
