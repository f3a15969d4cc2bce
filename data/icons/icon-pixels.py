#!/usr/bin/env python3
"""Builds the home page's button pictures as pixels, ready to draw.

Each PNG is decoded here, at build time, into its rows of 8-bit RGBA (not
premultiplied, as GdkPixbuf holds them), after a header of two 32-bit
little-endian numbers, width and height.  The pictures go into a GResource
compiled into the program as C source, one entry per picture named
/org/tarvo/control-center/home-icons/NAME (NAME: the file name without
".png"), with the PNG file itself beside it as NAME.png: the home page shows
the pixels when the installed file is that very file, without decoding it
before its first frame.

Usage: icon-pixels.py GLIB-COMPILE-RESOURCES OUTPUT.c PNG...
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

PREFIX = "/org/tarvo/control-center/home-icons"


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode_png(path):
    """Width, height and RGBA rows of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        sys.exit(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        sys.exit(f"{path}: only 8-bit RGB or RGBA pictures without interlacing are taken")
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    if len(raw) != height * (stride + 1):
        sys.exit(f"{path}: picture data of the wrong size")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up = previous[x]
            upleft = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[x] = (line[x] + paeth(left, up, upleft)) & 0xFF
            elif kind != 0:
                sys.exit(f"{path}: unknown row filter {kind}")
        rows.append(bytes(line))
        previous = line
    if channels == 3:
        rows = [b"".join(r[i:i + 3] + b"\xff" for i in range(0, len(r), 3)) for r in rows]
    return width, height, b"".join(rows)


def main():
    compiler, output, pngs = sys.argv[1], sys.argv[2], sys.argv[3:]
    with tempfile.TemporaryDirectory() as folder:
        entries = []
        for path in pngs:
            name = os.path.splitext(os.path.basename(path))[0]
            width, height, pixels = decode_png(path)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(struct.pack("<II", width, height) + pixels)
            with open(path, "rb") as source, open(os.path.join(folder, name + ".png"), "wb") as f:
                f.write(source.read())
            entries.append(f"    <file>{name}</file>")
            entries.append(f"    <file>{name}.png</file>")
        xml = os.path.join(folder, "home-icons.gresource.xml")
        with open(xml, "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<gresources>\n'
                    f'  <gresource prefix="{PREFIX}">\n' + "\n".join(entries) +
                    "\n  </gresource>\n</gresources>\n")
        subprocess.run([compiler, "--generate-source", "--c-name", "tcc_home_icons",
                        "--sourcedir", folder, "--target", output, xml], check=True)


if __name__ == "__main__":
    main()
