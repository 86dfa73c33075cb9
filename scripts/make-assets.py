#!/usr/bin/env python3
"""Draws the files that live beside the program: the four empty template shapefiles, the three
mouse cursors and the two point icons. Run it to remake assets/ (the results are kept in git)."""
import math, os, struct, sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets')

def shp_header(kind, words):
    h = struct.pack('>7i', 9994, 0, 0, 0, 0, 0, words)
    h += struct.pack('<2i', 1000, kind) + struct.pack('<8d', *([0.0] * 8))
    return h

def dbf_empty(fields):
    # dBASE IV table with no rows; language driver 0x13 (Japanese, code page 932).
    hdr_len = 32 + 32 * len(fields) + 1
    rec_len = 1 + sum(w for _, _, w, _ in fields)
    h = struct.pack('<4BIHH', 0x03, 126, 1, 1, 0, hdr_len, rec_len)
    h += bytes(17) + bytes([0x13]) + bytes(2)
    for name, typ, width, dec in fields:
        h += name.encode('ascii').ljust(11, b'\0') + typ.encode('ascii') + bytes(4)
        h += bytes([width, dec]) + bytes(14)
    return h + b'\r' + b'\x1a'

def write_templates():
    for base, kind in (('TEMPPNT', 1), ('TEMPLIN', 3), ('TEMPPOL', 5), ('TEMPPOL2', 5)):
        for ext in ('shp', 'shx'):
            with open(os.path.join(OUT, f'{base}.{ext}'), 'wb') as f:
                f.write(shp_header(kind, 50))
        with open(os.path.join(OUT, f'{base}.dbf'), 'wb') as f:
            f.write(dbf_empty([('ID', 'N', 10, 0)]))

def ico(path, pixels, hotspot=None, size=32):
    """pixels: function (x, y) -> (r, g, b, a) with y = 0 at the top."""
    rows = []
    for y in reversed(range(size)):
        rows.append(b''.join(struct.pack('<4B', *(lambda p: (p[2], p[1], p[0], p[3]))(pixels(x, y)))
                             for x in range(size)))
    xor = b''.join(rows)
    mask_row = ((size + 31) // 32) * 4
    andmask = bytearray()
    for y in reversed(range(size)):
        row = bytearray(mask_row)
        for x in range(size):
            if pixels(x, y)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        andmask += row
    bmp = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    image = bmp + xor + bytes(andmask)
    kind = 2 if hotspot else 1
    a, b = hotspot if hotspot else (1, 32)
    head = struct.pack('<HHH', 0, kind, 1) + struct.pack('<BBBBHHII', size, size, 0, 0, a, b, len(image), 22)
    with open(path, 'wb') as f:
        f.write(head + image)

BLACK = (0, 0, 0, 255); WHITE = (255, 255, 255, 255); CLEAR = (0, 0, 0, 0)

def magnifier(sign):
    cx, cy, r = 12, 12, 9
    def px(x, y):
        d = math.hypot(x - cx, y - cy)
        if r - 1.5 <= d <= r + 1.0: return BLACK
        if d < r - 1.5:
            if abs(y - cy) <= 1 and abs(x - cx) <= 4: return BLACK
            if sign == '+' and abs(x - cx) <= 1 and abs(y - cy) <= 4: return BLACK
            return WHITE
        # handle toward the lower right
        t = ((x - cx) + (y - cy)) / 2
        if t > r and t < r + 10 and abs((x - cx) - (y - cy)) <= 2: return BLACK
        return CLEAR
    return px

def hand(x, y):
    # an open palm: four fingers and a thumb on a rounded palm
    palm = 8 <= x <= 23 and 14 <= y <= 27
    fingers = any(fx <= x <= fx + 2 and fy <= y <= 15 for fx, fy in ((9, 4), (13, 2), (17, 3), (21, 6)))
    thumb = 4 <= x <= 8 and 12 <= y <= 19 and (x - 4) >= (y - 19) // 2 - 1
    inside = palm or fingers or thumb
    if not inside: return CLEAR
    edge = any(not (8 <= x + dx <= 23 and 14 <= y + dy <= 27) and
               not any(fx <= x + dx <= fx + 2 and fy <= y + dy <= 15 for fx, fy in ((9, 4), (13, 2), (17, 3), (21, 6))) and
               not (4 <= x + dx <= 8 and 12 <= y + dy <= 19)
               for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    return BLACK if edge else WHITE

def point_icon(colour):
    def px(x, y):
        d = math.hypot(x - 15.5, y - 15.5)
        if d <= 5: return colour
        if d <= 6.5: return BLACK
        if (abs(x - 15.5) < 1 or abs(y - 15.5) < 1) and d <= 14: return BLACK
        return CLEAR
    return px

def main():
    os.makedirs(os.path.join(OUT, 'cur'), exist_ok=True)
    os.makedirs(os.path.join(OUT, 'icon3'), exist_ok=True)
    write_templates()
    ico(os.path.join(OUT, 'cur', 'ZOOMIN.cur'), magnifier('+'), hotspot=(12, 12))
    ico(os.path.join(OUT, 'cur', 'ZOOMOUT.cur'), magnifier('-'), hotspot=(12, 12))
    ico(os.path.join(OUT, 'cur', 'HANDS.cur'), hand, hotspot=(15, 15))
    ico(os.path.join(OUT, 'icon3', 'MusePoint2.ico'), point_icon((220, 30, 30, 255)))
    ico(os.path.join(OUT, 'icon3', 'MusePoint3.ico'), point_icon((30, 90, 220, 255)))

if __name__ == '__main__':
    main()
