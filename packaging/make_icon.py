#!/usr/bin/env python3
"""Makes an icon from a dump of mode13: a square of the picture, each pixel doubled.

    make_icon.py DUMP X Y SIZE OUT.png
"""
import struct
import sys
import zlib


def widen(level):
    return (level << 2) | (level >> 4)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    dump_path, x0, y0, size, out_path = sys.argv[1], *map(int, sys.argv[2:5]), sys.argv[5]
    dump = open(dump_path, "rb").read()
    if len(dump) != 64768:
        sys.exit("not a dump of 64768 bytes")
    pixels, dac = dump[:64000], dump[64000:]
    palette = bytes(widen(v) for v in dac)
    rows = bytearray()
    for y in range(y0, y0 + size):
        line = bytearray()
        for x in range(x0, x0 + size):
            line += bytes([pixels[y * 320 + x]]) * 2
        for _ in range(2):
            rows += b"\0" + line
    side = 2 * size
    png = b"\x89PNG\r\n\x1a\n"
    png += png_chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 3, 0, 0, 0))
    png += png_chunk(b"PLTE", palette)
    png += png_chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += png_chunk(b"IEND", b"")
    open(out_path, "wb").write(png)


main()
