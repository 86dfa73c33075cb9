#!/usr/bin/env python3
"""Writes points.shp/.shx/.dbf and points-cp932.dbf into this folder, byte for byte as pyshp 2.x's
Writer lays out a point shapefile (version byte 3, language byte 0, no .cpg, no end mark after
the records), with the texts in UTF-8 (pyshp's default encoding) and, in points-cp932.dbf, in
CP932 (encoding="cp932"). The header's date is fixed so that the files come out the same each time.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
POINTS = [(10.0, 10.0), (20.0, 20.0), (30.0, 30.0)]
FIELDS = [("NAME", "C", 20), ("OK", "L", 1), ("DAY", "D", 8)]
RECORDS = [("東京都", b"T", b"20010203"), ("大阪府", b"F", b"19991231"), ("Nagoya", b" ", b"00000000")]


def shape_header(words, bbox):
    return (struct.pack(">6i", 9994, 0, 0, 0, 0, 0) + struct.pack(">i", words) + struct.pack("<2i", 1000, 1)
            + struct.pack("<4d", *bbox) + struct.pack("<4d", 0, 0, 0, 0))


def write_pair():
    bbox = (min(p[0] for p in POINTS), min(p[1] for p in POINTS), max(p[0] for p in POINTS), max(p[1] for p in POINTS))
    records, index, offset = b"", b"", 100
    for n, (x, y) in enumerate(POINTS, 1):
        records += struct.pack(">2i", n, 10) + struct.pack("<i", 1) + struct.pack("<2d", x, y)
        index += struct.pack(">2i", offset // 2, 10)
        offset += 28
    with open(os.path.join(HERE, "points.shp"), "wb") as f:
        f.write(shape_header((100 + len(records)) // 2, bbox) + records)
    with open(os.path.join(HERE, "points.shx"), "wb") as f:
        f.write(shape_header((100 + len(index)) // 2, bbox) + index)


def write_table(name, encoding):
    header_length = 32 * len(FIELDS) + 33
    record_length = 1 + sum(size for _, _, size in FIELDS)
    out = struct.pack("<BBBBLHH20x", 3, 124, 5, 1, len(RECORDS), header_length, record_length)
    for field, kind, size in FIELDS:
        out += struct.pack("<11sc4xBB14x", field.encode(encoding)[:10].ljust(11, b"\0"), kind.encode(), size, 0)
    out += b"\r"
    for text, logical, day in RECORDS:
        out += b" " + text.encode(encoding)[:20].ljust(20) + logical + day
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


write_pair()
write_table("points.dbf", "utf-8")
write_table("points-cp932.dbf", "cp932")
