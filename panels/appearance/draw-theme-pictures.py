#!/usr/bin/env python3
"""Draws the pictures of the theme page's two buttons (a small desktop with a
window, in the blue and in the black theme) as 200x125 PNG files into the
folder given (default: color/ next to this script)."""

import os
import sys

import cairo

WIDTH, HEIGHT = 200, 125

THEMES = {
    'tarvo-theme-blue.png': {'desk': (0.16, 0.42, 0.78), 'title': (0.20, 0.50, 0.90),
                             'panel': (0.90, 0.93, 0.98), 'text': (1, 1, 1)},
    'tarvo-theme-black.png': {'desk': (0.14, 0.15, 0.17), 'title': (0.22, 0.23, 0.26),
                              'panel': (0.30, 0.31, 0.34), 'text': (0.92, 0.92, 0.92)},
}


def rounded(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -1.5708, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, 1.5708)
    ctx.arc(x + r, y + h - r, r, 1.5708, 3.1416)
    ctx.arc(x + r, y + r, r, 3.1416, 4.7124)
    ctx.close_path()


def draw(path, colours):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, WIDTH, HEIGHT)
    ctx = cairo.Context(surface)
    grad = cairo.LinearGradient(0, 0, 0, HEIGHT)
    r, g, b = colours['desk']
    grad.add_color_stop_rgb(0, min(r + 0.15, 1), min(g + 0.15, 1), min(b + 0.15, 1))
    grad.add_color_stop_rgb(1, r, g, b)
    rounded(ctx, 0, 0, WIDTH, HEIGHT, 8)
    ctx.set_source(grad)
    ctx.fill()
    # The panel along the bottom.
    ctx.set_source_rgb(*colours['panel'])
    ctx.rectangle(0, HEIGHT - 16, WIDTH, 16)
    ctx.fill()
    # A window with its title bar.
    rounded(ctx, 36, 22, 128, 74, 4)
    ctx.set_source_rgb(0.97, 0.97, 0.97)
    ctx.fill()
    ctx.rectangle(36, 22, 128, 16)
    ctx.set_source_rgb(*colours['title'])
    ctx.fill()
    ctx.set_source_rgb(*colours['text'])
    for i in range(3):
        ctx.arc(150 - i * 10, 30, 3, 0, 6.2832)
        ctx.fill()
    ctx.set_source_rgb(0.75, 0.75, 0.78)
    for i in range(4):
        ctx.rectangle(46, 48 + i * 11, 108 - i * 18, 5)
        ctx.fill()
    surface.write_to_png(path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'color')
    os.makedirs(folder, exist_ok=True)
    for name, colours in THEMES.items():
        draw(os.path.join(folder, name), colours)


if __name__ == '__main__':
    main()
