#!/usr/bin/env python3
"""Draws the three pictures of the double-click test (a lamp that is off,
glowing and lit) as 67x67 PNG files into the folder given (default: pixmaps/
next to this script)."""

import math
import os
import sys

import cairo

SIZE = 67


def lamp(ctx, glass, glow, rays):
    cx, cy, r = SIZE / 2, 27, 17
    if glow:
        halo = cairo.RadialGradient(cx, cy, r * 0.6, cx, cy, r * 1.9)
        halo.add_color_stop_rgba(0, *glow, 0.55)
        halo.add_color_stop_rgba(1, *glow, 0.0)
        ctx.set_source(halo)
        ctx.arc(cx, cy, r * 1.9, 0, 2 * math.pi)
        ctx.fill()
    if rays:
        ctx.set_source_rgb(0.93, 0.62, 0.05)
        ctx.set_line_width(2.5)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        for i in range(8):
            a = math.pi * (1.0 + i / 7.0)
            ctx.move_to(cx + math.cos(a) * (r + 5), cy + math.sin(a) * (r + 5))
            ctx.line_to(cx + math.cos(a) * (r + 11), cy + math.sin(a) * (r + 11))
            ctx.stroke()
    # glass
    ctx.arc(cx, cy, r, math.radians(135), math.radians(45))
    ctx.line_to(cx + 7, cy + r + 6)
    ctx.line_to(cx - 7, cy + r + 6)
    ctx.close_path()
    body = cairo.RadialGradient(cx - 5, cy - 6, 2, cx, cy, r + 4)
    body.add_color_stop_rgb(0, 1, 1, 1)
    body.add_color_stop_rgb(1, *glass)
    ctx.set_source(body)
    ctx.fill_preserve()
    ctx.set_source_rgb(0.35, 0.35, 0.35)
    ctx.set_line_width(1.5)
    ctx.stroke()
    # base
    for i, y in enumerate((cy + r + 7, cy + r + 11, cy + r + 15)):
        w = 8 - i
        ctx.rectangle(cx - w, y, 2 * w, 3)
        ctx.set_source_rgb(0.55, 0.55, 0.58)
        ctx.fill()


PICTURES = {
    "double-click-off.png": ((0.72, 0.72, 0.74), None, False),
    "double-click-maybe.png": ((0.98, 0.88, 0.55), (1.0, 0.9, 0.5), False),
    "double-click-on.png": ((1.0, 0.8, 0.1), (1.0, 0.85, 0.2), True),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "pixmaps")
    os.makedirs(out, exist_ok=True)
    for name, (glass, glow, rays) in PICTURES.items():
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
        lamp(cairo.Context(surface), glass, glow, rays)
        surface.write_to_png(os.path.join(out, name))


if __name__ == "__main__":
    main()
