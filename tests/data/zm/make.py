#!/usr/bin/python3
# Writes the Z and M fixtures of this folder with pyshp (Debian's python3-pyshp 2.3.1):
#   /usr/bin/python3 make.py
import shapefile

with shapefile.Writer("pointz", shapeType=shapefile.POINTZ) as w:
    w.field("NAME", "C", size=10)
    for k in (1, 2, 3):
        w.pointz(10 * k, 10 * k, z=100 * k, m=1000 * k)
        w.record("Z%d" % k)

with shapefile.Writer("polylinem", shapeType=shapefile.POLYLINEM) as w:
    w.field("NAME", "C", size=10)
    w.linem([[[10, 10, 0], [20, 20, 5], [30, 10, 9]]])
    w.record("M1")
    w.linem([[[10, 40, 1], [40, 40, 2]], [[50, 40, 3], [60, 50, 4]]])
    w.record("M2")

with shapefile.Writer("polygonz", shapeType=shapefile.POLYGONZ) as w:
    w.field("NAME", "C", size=10)
    w.polyz([[[10, 10, 1], [10, 30, 2], [30, 30, 3], [30, 10, 4], [10, 10, 1]]])
    w.record("P1")
    w.polyz([[[40, 10, 5], [40, 30, 6], [60, 30, 7], [60, 10, 8], [40, 10, 5]]])
    w.record("P2")
