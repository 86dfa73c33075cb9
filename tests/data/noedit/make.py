#!/usr/bin/python3
# Writes the fixtures of this folder with pyshp (Debian's python3-pyshp 2.3.1):
#   /usr/bin/python3 make.py
import shapefile

# Three features of two points each.
with shapefile.Writer("multipoint", shapeType=shapefile.MULTIPOINT) as w:
    w.field("NAME", "C", size=10)
    w.multipoint([[10, 10], [20, 10]])
    w.record("MP1")
    w.multipoint([[40, 40], [50, 50]])
    w.record("MP2")
    w.multipoint([[10, 60], [30, 60]])
    w.record("MP3")

# Seven polylines of three points each, then the header of both the .shp and the .shx made to say
# polygon (5): the records stay polylines (3).
with shapefile.Writer("linesaspolygon", shapeType=shapefile.POLYLINE) as w:
    w.field("NAME", "C", size=10)
    for k in range(7):
        x = 5 + 8 * k
        w.line([[[x, 10], [x + 4, 30], [x, 50]]])
        w.record("L%d" % (k + 1))
for ext in ("shp", "shx"):
    with open("linesaspolygon." + ext, "r+b") as f:
        f.seek(32)
        f.write((5).to_bytes(4, "little"))
