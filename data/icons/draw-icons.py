#!/usr/bin/python3
# Draws the home-page button icons and the application icon of
# tarvo-control-center: white flat symbols on a rounded blue square, 64x64.
#
#   /usr/bin/python3 data/icons/draw-icons.py [OUTPUT_DIR]
#
# Without OUTPUT_DIR the pictures are written next to this script; the
# application icon goes into the sub-folder app/. The PNG
# files are committed; the build only installs them. Needs pycairo
# (Debian package python3-cairo).

import math
import os
import sys

import cairo

SIZE = 64

# Palette: the program's blue #074ca6 and its lighter companions.
BLUE = (0x07 / 255, 0x4C / 255, 0xA6 / 255)
BLUE_TOP = (0x3D / 255, 0x8A / 255, 0xE6 / 255)
BLUE_MID = (0x1F / 255, 0x63 / 255, 0xC4 / 255)
PALE = (0xC0 / 255, 0xDD / 255, 0xF9 / 255)
WHITE = (1.0, 1.0, 1.0)
ORANGE = (0xF5 / 255, 0xA6 / 255, 0x23 / 255)
YELLOW = (0xF7 / 255, 0xD0 / 255, 0x48 / 255)
RED = (0xE8 / 255, 0x51 / 255, 0x4F / 255)
GREEN = (0x4C / 255, 0xC3 / 255, 0x8A / 255)


def rounded_rect(cr, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def clear(cr):
    """Cut the following fills out of the glyph (the tile shows through)."""
    cr.set_operator(cairo.OPERATOR_CLEAR)


def paint(cr, rgb, alpha=1.0):
    cr.set_operator(cairo.OPERATOR_OVER)
    cr.set_source_rgba(*rgb, alpha)


def circle(cr, x, y, r):
    cr.new_sub_path()
    cr.arc(x, y, r, 0, 2 * math.pi)


def draw_tile(cr):
    # soft shadow below the tile
    for i, a in enumerate((0.10, 0.07, 0.04)):
        rounded_rect(cr, 3 - i * 0.5, 4.2 - i * 0.3, 58 + i, 58 + i, 13 + i * 0.5)
        cr.set_source_rgba(0, 0.05, 0.2, a)
        cr.fill()
    rounded_rect(cr, 3, 2.5, 58, 58, 13)
    grad = cairo.LinearGradient(0, 2.5, 0, 60.5)
    grad.add_color_stop_rgb(0, *BLUE_TOP)
    grad.add_color_stop_rgb(1, *BLUE)
    cr.set_source(grad)
    cr.fill_preserve()
    # a thin light rim on the upper edge
    rim = cairo.LinearGradient(0, 2.5, 0, 32)
    rim.add_color_stop_rgba(0, 1, 1, 1, 0.35)
    rim.add_color_stop_rgba(1, 1, 1, 1, 0.0)
    cr.set_source(rim)
    cr.set_line_width(1.0)
    cr.save()
    cr.clip()
    rounded_rect(cr, 3.5, 3.0, 57, 57, 12.5)
    cr.stroke()
    cr.restore()
    cr.new_path()


# --- glyphs: each draws in white on a transparent 64x64 layer ------------

def glyph_clock(cr):
    paint(cr, WHITE)
    circle(cr, 32, 32, 18)
    cr.fill()
    paint(cr, BLUE)
    for i in range(12):
        a = i * math.pi / 6
        outer, inner = 15.5, (12.0 if i % 3 == 0 else 13.8)
        cr.move_to(32 + outer * math.sin(a), 32 - outer * math.cos(a))
        cr.line_to(32 + inner * math.sin(a), 32 - inner * math.cos(a))
        cr.set_line_width(2.0 if i % 3 == 0 else 1.3)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        cr.stroke()
    # ten past ten
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    for angle, length, width in ((-60, 8.0, 3.2), (60, 11.5, 2.4)):
        a = math.radians(angle)
        cr.move_to(32, 32)
        cr.line_to(32 + length * math.sin(a), 32 - length * math.cos(a))
        cr.set_line_width(width)
        cr.stroke()
    paint(cr, ORANGE)
    a = math.radians(165)
    cr.move_to(32 - 3 * math.sin(a), 32 + 3 * math.cos(a))
    cr.line_to(32 + 12.5 * math.sin(a), 32 - 12.5 * math.cos(a))
    cr.set_line_width(1.2)
    cr.stroke()
    circle(cr, 32, 32, 2.2)
    cr.fill()


def glyph_user(cr):
    paint(cr, WHITE)
    cr.save()
    cr.translate(32, 51)
    cr.scale(17, 15)
    cr.arc(0, 0, 1, math.pi, 2 * math.pi)
    cr.restore()
    cr.close_path()
    cr.fill()
    clear(cr)
    circle(cr, 32, 24, 11)
    cr.fill()
    paint(cr, WHITE)
    circle(cr, 32, 24, 8.5)
    cr.fill()


def glyph_palette(cr):
    paint(cr, WHITE)
    cr.save()
    cr.translate(32, 32)
    cr.scale(19, 17)
    circle(cr, 0, 0, 1)
    cr.restore()
    cr.fill()
    clear(cr)
    circle(cr, 45, 44, 7.5)      # the notch
    cr.fill()
    circle(cr, 31, 41.5, 3.2)    # thumb hole
    cr.fill()
    for (x, y, rgb) in ((20.5, 33, BLUE_TOP), (22, 23.5, RED), (31, 19, YELLOW),
                        (40.5, 21, GREEN)):
        paint(cr, rgb)
        circle(cr, x, y, 3.6)
        cr.fill()
    # brush laid across the palette
    cr.save()
    cr.translate(38.5, 38.5)
    cr.rotate(math.radians(38))
    clear(cr)
    rounded_rect(cr, -2.9, -17.5, 5.8, 19.5, 2.9)
    cr.fill()
    paint(cr, ORANGE)
    rounded_rect(cr, -1.6, -16.5, 3.2, 12, 1.6)   # handle
    cr.fill()
    paint(cr, PALE)
    cr.rectangle(-1.8, -5.2, 3.6, 2.2)           # ferrule
    cr.fill()
    paint(cr, BLUE)
    cr.move_to(-1.8, -3.0)
    cr.curve_to(-1.8, 0.5, -0.5, 1.0, 0, 2.2)     # bristles
    cr.curve_to(0.5, 1.0, 1.8, 0.5, 1.8, -3.0)
    cr.close_path()
    cr.fill()
    cr.restore()


def glyph_apps(cr):
    paint(cr, WHITE)
    cell, gap = 9.0, 3.5
    start = 32 - (3 * cell + 2 * gap) / 2
    for row in range(3):
        for col in range(3):
            x = start + col * (cell + gap)
            y = start + row * (cell + gap)
            if (row, col) == (0, 2):
                circle(cr, x + cell / 2, y + cell / 2, cell / 2 + 0.3)
            else:
                rounded_rect(cr, x, y, cell, cell, 2.6)
            cr.fill()


def glyph_globe(cr):
    paint(cr, WHITE)
    cr.set_line_width(2.6)
    circle(cr, 32, 32, 17)
    cr.stroke()
    cr.save()
    circle(cr, 32, 32, 17)
    cr.clip()
    cr.set_line_width(2.2)
    cr.save()
    cr.translate(32, 32)
    cr.scale(7.5, 17)
    circle(cr, 0, 0, 1)
    cr.restore()
    cr.stroke()
    cr.move_to(32, 14)
    cr.line_to(32, 50)
    cr.stroke()
    for y in (23.5, 32, 40.5):
        cr.move_to(12, y)
        cr.line_to(52, y)
        cr.stroke()
    cr.restore()


def glyph_keyboard(cr):
    paint(cr, WHITE)
    rounded_rect(cr, 11, 19, 42, 27, 4.5)
    cr.fill()
    clear(cr)
    key, gap = 4.0, 1.3
    left = 32 - (7 * key + 6 * gap) / 2
    for row, (count, shift) in enumerate(((7, 0.0), (6, (key + gap) / 2), (7, 0.0))):
        y = 23 + row * (key + gap)
        for i in range(count):
            rounded_rect(cr, left + shift + i * (key + gap), y, key, key, 1.0)
            cr.fill()
    rounded_rect(cr, 22, 23 + 3 * (key + gap), 20, 3.4, 1.2)   # space bar
    cr.fill()


def glyph_mouse(cr):
    paint(cr, WHITE)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_width(2.2)
    cr.move_to(32, 17)
    cr.curve_to(32, 12, 37, 13, 38.5, 9.5)   # cable
    cr.stroke()
    rounded_rect(cr, 20.5, 16, 23, 35, 11.5)
    cr.fill()
    clear(cr)
    cr.set_line_width(1.8)
    cr.move_to(20, 30.5)
    cr.line_to(44, 30.5)
    cr.stroke()
    cr.move_to(32, 16)
    cr.line_to(32, 30.5)
    cr.stroke()
    paint(cr, BLUE)
    rounded_rect(cr, 30.2, 20.5, 3.6, 7, 1.8)   # wheel
    cr.fill()


def glyph_printer(cr):
    paint(cr, PALE)
    cr.rectangle(21, 12.5, 22, 14)                # paper waiting on top
    cr.fill()
    paint(cr, WHITE)
    rounded_rect(cr, 12, 24, 40, 19, 4.5)         # body
    cr.fill()
    clear(cr)
    rounded_rect(cr, 18, 35.5, 28, 3, 1.5)       # output slot
    cr.fill()
    paint(cr, GREEN)
    circle(cr, 46.5, 29.5, 1.9)
    cr.fill()
    paint(cr, WHITE)
    cr.rectangle(21, 37, 22, 15)                  # printed page
    cr.fill()
    paint(cr, BLUE_MID)
    for y, w in ((41.5, 16), (45, 16), (48.5, 10)):
        cr.rectangle(24, y, w, 1.6)
        cr.fill()


def glyph_speaker(cr):
    paint(cr, WHITE)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.move_to(14, 26.5)
    cr.line_to(21, 26.5)
    cr.line_to(31, 17.5)
    cr.line_to(31, 46.5)
    cr.line_to(21, 37.5)
    cr.line_to(14, 37.5)
    cr.close_path()
    cr.set_line_width(2.5)
    cr.fill_preserve()
    cr.stroke()
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_width(3.0)
    for r in (7.5, 13.5, 19.5):
        cr.new_sub_path()
        cr.arc(31, 32, r, -math.radians(42), math.radians(42))
        cr.stroke()


def arrow(cr, x0, y, x1, head=5.5):
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_line_width(2.8)
    direction = 1 if x1 > x0 else -1
    cr.move_to(x0, y)
    cr.line_to(x1 - direction * 2, y)
    cr.stroke()
    cr.move_to(x1 - direction * head, y - head)
    cr.line_to(x1, y)
    cr.line_to(x1 - direction * head, y + head)
    cr.stroke()


def glyph_proxy(cr):
    paint(cr, WHITE)
    for y in (14, 26.5, 39):
        rounded_rect(cr, 22, y, 20, 11, 2.5)
        cr.fill()
    clear(cr)
    for y in (14, 26.5, 39):
        rounded_rect(cr, 25, y + 4.6, 9, 1.8, 0.9)
        cr.fill()
    paint(cr, GREEN)
    for y in (14, 26.5, 39):
        circle(cr, 38, y + 5.5, 1.5)
        cr.fill()
    paint(cr, WHITE)
    arrow(cr, 8.5, 23, 18.5)      # request comes in
    arrow(cr, 45.5, 23, 55.5)     # and goes on
    paint(cr, PALE)
    arrow(cr, 55.5, 42, 45.5)     # answer comes back
    arrow(cr, 18.5, 42, 8.5)


def glyph_rocket(cr):
    cr.save()
    cr.translate(31, 33)
    cr.rotate(math.radians(45))
    # flame
    paint(cr, ORANGE)
    cr.move_to(-4.5, 9)
    cr.curve_to(-5, 15, -1, 18, 0, 23)
    cr.curve_to(1, 18, 5, 15, 4.5, 9)
    cr.close_path()
    cr.fill()
    paint(cr, YELLOW)
    cr.move_to(-2.3, 9)
    cr.curve_to(-2.5, 13, -0.5, 15, 0, 18)
    cr.curve_to(0.5, 15, 2.5, 13, 2.3, 9)
    cr.close_path()
    cr.fill()
    # fins
    paint(cr, PALE)
    for side in (-1, 1):
        cr.move_to(side * 6.0, -1)
        cr.curve_to(side * 11, 1, side * 13, 6, side * 12.5, 13)
        cr.line_to(side * 6.5, 9)
        cr.close_path()
        cr.fill()
    # body
    paint(cr, WHITE)
    cr.move_to(0, -21)
    cr.curve_to(9, -13, 9.5, -2, 6.5, 10)
    cr.line_to(-6.5, 10)
    cr.curve_to(-9.5, -2, -9, -13, 0, -21)
    cr.close_path()
    cr.fill()
    paint(cr, BLUE)
    circle(cr, 0, -6, 3.8)
    cr.fill()
    paint(cr, PALE)
    circle(cr, -0.8, -6.8, 1.4)
    cr.fill()
    paint(cr, BLUE_MID)
    cr.rectangle(-6.5, 4.5, 13, 1.8)
    cr.fill()
    cr.restore()


def glyph_monitor(cr):
    paint(cr, WHITE)
    rounded_rect(cr, 11, 14, 42, 29, 3.5)
    cr.fill()
    screen = cairo.LinearGradient(0, 17, 0, 39)
    screen.add_color_stop_rgb(0, *BLUE_TOP)
    screen.add_color_stop_rgb(1, *BLUE_MID)
    cr.set_operator(cairo.OPERATOR_OVER)
    cr.set_source(screen)
    rounded_rect(cr, 14, 17, 36, 22.5, 1.5)
    cr.fill()
    cr.set_source_rgba(1, 1, 1, 0.22)
    cr.move_to(14, 17)
    cr.line_to(34, 17)
    cr.line_to(14, 33)
    cr.close_path()
    cr.fill()
    paint(cr, WHITE)
    cr.move_to(28.5, 43)
    cr.line_to(35.5, 43)
    cr.line_to(37, 49)
    cr.line_to(27, 49)
    cr.close_path()
    cr.fill()
    rounded_rect(cr, 21, 48, 22, 3.5, 1.75)
    cr.fill()


def glyph_battery(cr):
    paint(cr, WHITE)
    cr.set_line_width(3.2)
    rounded_rect(cr, 11.5, 21, 36, 22, 4.5)
    cr.stroke()
    rounded_rect(cr, 49, 27.5, 4.5, 9, 1.6)
    cr.fill()
    rounded_rect(cr, 16, 25.5, 27, 13, 1.8)       # charge
    cr.fill()
    clear(cr)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.move_to(32.5, 20)
    cr.line_to(23, 33.5)
    cr.line_to(29, 33.5)
    cr.line_to(26.5, 44)
    cr.line_to(36.5, 30)
    cr.line_to(30.5, 30)
    cr.close_path()
    cr.set_line_width(3.0)
    cr.stroke_preserve()
    cr.fill()
    paint(cr, YELLOW)
    cr.move_to(32.5, 20)
    cr.line_to(23, 33.5)
    cr.line_to(29, 33.5)
    cr.line_to(26.5, 44)
    cr.line_to(36.5, 30)
    cr.line_to(30.5, 30)
    cr.close_path()
    cr.fill()


def glyph_shield(cr):
    paint(cr, WHITE)
    cr.move_to(32, 12)
    cr.curve_to(37.5, 16, 43, 17.5, 48.5, 17.5)
    cr.line_to(48.5, 31)
    cr.curve_to(48.5, 41.5, 41.5, 48, 32, 52)
    cr.curve_to(22.5, 48, 15.5, 41.5, 15.5, 31)
    cr.line_to(15.5, 17.5)
    cr.curve_to(21, 17.5, 26.5, 16, 32, 12)
    cr.close_path()
    cr.fill()
    paint(cr, BLUE)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_line_width(4.2)
    cr.move_to(24, 32.5)
    cr.line_to(30, 38.5)
    cr.line_to(40.5, 26)
    cr.stroke()


def glyph_gear(cr):
    paint(cr, WHITE)
    teeth = 8
    for i in range(teeth):
        cr.save()
        cr.translate(32, 32)
        cr.rotate(i * 2 * math.pi / teeth)
        rounded_rect(cr, -3.8, -19.5, 7.6, 9, 1.6)
        cr.fill()
        cr.restore()
    circle(cr, 32, 32, 14)
    cr.fill()
    clear(cr)
    circle(cr, 32, 32, 6)
    cr.fill()
    paint(cr, PALE)
    cr.set_line_width(2.0)
    circle(cr, 32, 32, 9.5)
    cr.stroke()


ICONS = {
    "日期和时间": glyph_clock,
    "用户账号": glyph_user,
    "个性化": glyph_palette,
    "默认应用程序": glyph_apps,
    "网络连接": glyph_globe,
    "键盘": glyph_keyboard,
    "鼠标": glyph_mouse,
    "打印机": glyph_printer,
    "声音": glyph_speaker,
    "网络代理": glyph_proxy,
    "开机启动": glyph_rocket,
    "显示": glyph_monitor,
    "电源管理": glyph_battery,
    "系统检测": glyph_shield,
}

APP_ICON = ("tarvo-control-center", glyph_gear)


def render(glyph, path):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
    cr = cairo.Context(surface)
    cr.set_antialias(cairo.ANTIALIAS_BEST)
    draw_tile(cr)

    layer = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
    lc = cairo.Context(layer)
    lc.set_antialias(cairo.ANTIALIAS_BEST)
    glyph(lc)
    layer.flush()

    # the glyph casts a faint shadow on the tile
    cr.set_source_rgba(0.0, 0.08, 0.28, 0.30)
    cr.mask_surface(layer, 0, 1.3)
    cr.set_source_surface(layer, 0, 0)
    cr.paint()
    surface.write_to_png(path)


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out, exist_ok=True)
    for name, glyph in ICONS.items():
        render(glyph, os.path.join(out, name + ".png"))
    name, glyph = APP_ICON
    os.makedirs(os.path.join(out, "app"), exist_ok=True)
    render(glyph, os.path.join(out, "app", name + ".png"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
