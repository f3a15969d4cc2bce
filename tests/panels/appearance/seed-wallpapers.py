#!/usr/bin/python3
'''Gives the session's user a few wallpapers for a look at the desktop
background page: pictures in ~/Pictures/Wallpapers, a slide show of three of
them, and the user's wallpaper list naming them; the lock-screen list names
the pictures as well. Run inside tarvo-session
before the control center starts, e.g.

    tests/harness/tarvo-session --xorg -- sh -c \\
        'tests/panels/appearance/seed-wallpapers.py && exec tarvo-control-center'

Writes only below $HOME and sets org.mate.background picture-filename (and
org.vorn.screensaver background where that schema is installed).
'''

import hashlib
import math
import os
import subprocess
import sys
import urllib.parse
from xml.sax.saxutils import escape

import cairo
import gi
gi.require_version('GdkPixbuf', '2.0')
from gi.repository import GdkPixbuf  # noqa: E402

COLOURS = [
    ((0.10, 0.25, 0.55), (0.55, 0.80, 0.95)),
    ((0.45, 0.10, 0.30), (0.95, 0.60, 0.40)),
    ((0.05, 0.35, 0.20), (0.70, 0.90, 0.50)),
    ((0.20, 0.20, 0.25), (0.70, 0.70, 0.80)),
    ((0.55, 0.30, 0.05), (0.98, 0.85, 0.45)),
    ((0.15, 0.05, 0.40), (0.60, 0.45, 0.95)),
    ((0.00, 0.30, 0.35), (0.40, 0.85, 0.80)),
    ((0.40, 0.05, 0.05), (0.95, 0.40, 0.35)),
]


def picture(path, index, width=1920, height=1080):
    top, bottom = COLOURS[index % len(COLOURS)]
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    cr = cairo.Context(surface)
    gradient = cairo.LinearGradient(0, 0, width * 0.3, height)
    gradient.add_color_stop_rgb(0, *top)
    gradient.add_color_stop_rgb(1, *bottom)
    cr.set_source(gradient)
    cr.paint()
    cr.set_source_rgba(1, 1, 1, 0.18)
    for ring in range(5):
        cr.arc(width * (0.2 + 0.15 * index % 0.6), height * 0.6, 150 + ring * 120, 0, 2 * math.pi)
        cr.set_line_width(30)
        cr.stroke()
    surface.write_to_png(path)


def cache_thumbnail(path, cache):
    '''The freedesktop.org "normal" thumbnail of a picture, as the desktop's
    thumbnail factory writes it, so that the page shows at once.'''
    uri = 'file://' + urllib.parse.quote(path)
    full = GdkPixbuf.Pixbuf.new_from_file(path)
    width, height = full.get_width(), full.get_height()
    scale = 128.0 / max(width, height)
    thumb = full.scale_simple(max(1, int(width * scale)), max(1, int(height * scale)),
                              GdkPixbuf.InterpType.BILINEAR)
    folder = os.path.join(cache, 'thumbnails', 'normal')
    os.makedirs(folder, mode=0o700, exist_ok=True)
    target = os.path.join(folder, hashlib.md5(uri.encode()).hexdigest() + '.png')
    keys = ['tEXt::Thumb::URI', 'tEXt::Thumb::MTime', 'tEXt::Thumb::Image::Width',
            'tEXt::Thumb::Image::Height', 'tEXt::Software']
    values = [uri, str(int(os.stat(path).st_mtime)), str(width), str(height),
              'tarvo-control-center seed']
    thumb.savev(target, 'png', keys, values)


def main():
    home = os.environ['HOME']
    config = os.environ.get('XDG_CONFIG_HOME', os.path.join(home, '.config'))
    folder = os.path.join(home, 'Pictures', 'Wallpapers')
    os.makedirs(folder, exist_ok=True)
    paths = []
    cache = os.environ.get('XDG_CACHE_HOME', os.path.join(home, '.cache'))
    for i in range(len(COLOURS)):
        path = os.path.join(folder, f'wallpaper-{i + 1}.png')
        picture(path, i)
        cache_thumbnail(path, cache)
        paths.append(path)

    slides = os.path.join(folder, 'slide-show.xml')
    with open(slides, 'w', encoding='utf-8') as f:
        f.write('<background>\n  <starttime><year>2020</year><month>1</month><day>1</day>'
                '<hour>0</hour><minute>0</minute><second>0</second></starttime>\n')
        for i in range(3):
            f.write(f'  <static><duration>1795.0</duration><file>{escape(paths[i])}</file></static>\n')
            f.write(f'  <transition><duration>5.0</duration><from>{escape(paths[i])}</from>'
                    f'<to>{escape(paths[(i + 1) % 3])}</to></transition>\n')
        f.write('</background>\n')

    entries = []
    for i, path in enumerate(paths + [slides]):
        name = 'Slide Show' if path == slides else f'Wallpaper {i + 1}'
        entries.append(f'  <wallpaper deleted="false">\n    <name>{escape(name)}</name>\n'
                       f'    <filename>{escape(path)}</filename>\n    <options>zoom</options>\n'
                       '    <shade_type>solid</shade_type>\n    <pcolor>#000000000000</pcolor>\n'
                       '    <scolor>#000000000000</scolor>\n    <artist>(none)</artist>\n'
                       '  </wallpaper>\n')
    os.makedirs(os.path.join(config, 'mate'), exist_ok=True)
    with open(os.path.join(config, 'mate', 'backgrounds.xml'), 'w', encoding='utf-8') as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE wallpapers SYSTEM "mate-wp-list.dtd">\n'
                '<wallpapers>\n' + ''.join(entries) + '</wallpapers>\n')
    with open(os.path.join(config, 'mate', 'lockscreenbackgrounds.xml'), 'w',
              encoding='utf-8') as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE wallpapers SYSTEM "mate-lswp-list.dtd">\n'
                '<wallpapers>\n' + ''.join(entries[:-1]) + '</wallpapers>\n')
    subprocess.run(['gsettings', 'set', 'org.mate.background', 'picture-filename', paths[0]],
                   check=False)
    subprocess.run(['gsettings', 'set', 'org.vorn.screensaver', 'background', paths[1]],
                   check=False, stderr=subprocess.DEVNULL)
    return 0


if __name__ == '__main__':
    sys.exit(main())
