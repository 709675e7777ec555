#!/usr/bin/env python3
"""Builds the SDK's bitmap font strips from X11 PCF bitmap fonts.

A strip is one RGB picture: row 0 is the mark row, rows 1..h-1 hold the 94
printable ASCII characters "!" to "~" side by side, white ink on black,
separated by runs of blank (black) columns, with blank columns at both ends,
so that the font class can find the characters by itself. A glyph whose ink
has a blank column inside (the two strokes of '"') gets a dark grey bridge
pixel in row 0 over that gap: row 0 is never drawn, and the bridge keeps the
glyph in one piece for the column scan.

Usage: fontgen.py PCF_FILE OUT_PNG [--width W] [--gap G]
  --width W   total strip width; the separators are widened to reach it
  --gap G     separator width in columns when no width is asked (default 1)
"""
import argparse
import gzip
import struct
import sys
import zlib

PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_ACCELERATORS = 1 << 1
PCF_COMPRESSED_METRICS = 0x100

FIRST, LAST = 33, 126
INK = (255, 255, 255)
BRIDGE = (32, 32, 32)


class Table:
    def __init__(self, data, offset):
        self.data = data
        self.fmt = struct.unpack_from("<I", data, offset)[0]
        self.big = bool(self.fmt & 4)
        self.pos = offset + 4

    def read(self, code):
        value = struct.unpack_from((">" if self.big else "<") + code, self.data, self.pos)
        self.pos += struct.calcsize(code)
        return value[0]


def parse_pcf(raw):
    if raw[:4] != b"\x01fcp":
        sys.exit("not a PCF font")
    count = struct.unpack_from("<I", raw, 4)[0]
    tables = {}
    for i in range(count):
        kind, _fmt, _size, offset = struct.unpack_from("<IIII", raw, 8 + 16 * i)
        tables[kind] = offset
    return tables


def read_metrics(raw, offset):
    t = Table(raw, offset)
    metrics = []
    if t.fmt & PCF_COMPRESSED_METRICS:
        for _ in range(t.read("H")):
            lb, rb, w, asc, desc = (t.read("B") - 0x80 for _ in range(5))
            metrics.append((lb, rb, w, asc, desc))
    else:
        for _ in range(t.read("I")):
            lb, rb, w, asc, desc = (t.read("h") for _ in range(5))
            t.read("H")
            metrics.append((lb, rb, w, asc, desc))
    return metrics


def read_bitmaps(raw, offset, metrics):
    t = Table(raw, offset)
    count = t.read("I")
    offsets = [t.read("I") for _ in range(count)]
    sizes = [t.read("I") for _ in range(4)]
    base = t.pos
    pad = 1 << (t.fmt & 3)
    unit = 1 << ((t.fmt >> 4) & 3)
    msb_bits = bool(t.fmt & 8)
    blob = bytearray(raw[base:base + sizes[t.fmt & 3]])
    if t.big != msb_bits and unit > 1:   # bytes of each scan unit in bit order
        for i in range(0, len(blob) - unit + 1, unit):
            blob[i:i + unit] = blob[i:i + unit][::-1]
    glyphs = []
    for i, (lb, rb, _w, asc, desc) in enumerate(metrics):
        width, height = rb - lb, asc + desc
        stride = ((width + 7) // 8 + pad - 1) // pad * pad
        rows = []
        for y in range(height):
            row = []
            for x in range(width):
                byte = blob[offsets[i] + y * stride + x // 8]
                bit = (byte >> (7 - x % 8)) if msb_bits else (byte >> (x % 8))
                row.append(bit & 1)
            rows.append(row)
        glyphs.append(rows)
    return glyphs


def read_encodings(raw, offset):
    t = Table(raw, offset)
    min2, max2, min1, max1, _default = (t.read("H") for _ in range(5))
    table = {}
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            index = t.read("H")
            if index != 0xFFFF:
                table[(b1 << 8) | b2] = index
    return table


def read_ascent(raw, tables):
    offset = tables.get(PCF_BDF_ACCELERATORS, tables.get(PCF_ACCELERATORS))
    t = Table(raw, offset)
    t.pos += 8
    return t.read("i"), t.read("i")


def glyph_columns(raw, tables):
    """Per character 33..126: a list of columns, each a list of ink bits of
    the font's cell height, trimmed to the ink (at least one column)."""
    metrics = read_metrics(raw, tables[PCF_METRICS])
    bitmaps = read_bitmaps(raw, tables[PCF_BITMAPS], metrics)
    encoding = read_encodings(raw, tables[PCF_BDF_ENCODINGS])
    ascent, descent = read_ascent(raw, tables)
    height = ascent + descent
    result = []
    for code in range(FIRST, LAST + 1):
        lb, _rb, _w, asc, _desc = metrics[encoding[code]]
        bits = bitmaps[encoding[code]]
        cols = {}
        for y, row in enumerate(bits):
            for x, on in enumerate(row):
                cy = ascent - asc + y
                if on and 0 <= cy < height:
                    cols.setdefault(lb + x, [0] * height)[cy] = 1
        if not cols:
            sys.exit("character %d has no ink" % code)
        result.append([cols.get(x, [0] * height) for x in range(min(cols), max(cols) + 1)])
    return result, height


def build_strip(glyphs, height, width, gap):
    inked = sum(len(g) for g in glyphs)
    runs = len(glyphs) + 1
    if width:
        if inked + runs > width:
            sys.exit("the glyphs need %d columns, more than %d" % (inked + runs, width))
        blank = width - inked
    else:
        blank = gap * runs
    seps = [blank // runs + (1 if i < blank % runs else 0) for i in range(runs)]
    total = inked + blank
    pixels = [[(0, 0, 0)] * total for _ in range(height + 1)]
    x = seps[0]
    for g, sep in zip(glyphs, seps[1:]):
        for column in g:
            if not any(column):
                pixels[0][x] = BRIDGE
            for y, on in enumerate(column):
                if on:
                    pixels[y + 1][x] = INK
            x += 1
        x += sep
    return pixels


def write_png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("pcf")
    ap.add_argument("png")
    ap.add_argument("--width", type=int, default=0)
    ap.add_argument("--gap", type=int, default=1)
    args = ap.parse_args()
    opener = gzip.open if args.pcf.endswith(".gz") else open
    with opener(args.pcf, "rb") as f:
        raw = f.read()
    tables = parse_pcf(raw)
    glyphs, height = glyph_columns(raw, tables)
    pixels = build_strip(glyphs, height, args.width, args.gap)
    write_png(args.png, pixels)
    print("%s: %d x %d" % (args.png, len(pixels[0]), len(pixels)))


if __name__ == "__main__":
    main()
