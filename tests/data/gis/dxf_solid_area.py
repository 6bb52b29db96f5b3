# Reads a DXF with ezdxf and prints the number of SOLID entities and the sum
# of their areas: python3 dxf_solid_area.py file.dxf
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
count, total = 0, 0.0
def area(pts):
    s = 0.0
    for i in range(len(pts)):
        x1, y1 = pts[i]
        x2, y2 = pts[(i + 1) % len(pts)]
        s += x1 * y2 - x2 * y1
    return abs(s) / 2.0
for e in doc.modelspace().query('SOLID'):
    v = [(e.dxf.vtx0[0], e.dxf.vtx0[1]), (e.dxf.vtx1[0], e.dxf.vtx1[1]),
         (e.dxf.vtx2[0], e.dxf.vtx2[1]), (e.dxf.vtx3[0], e.dxf.vtx3[1])]
    # A SOLID's corners run 0, 1, 3, 2; a triangle repeats a corner.
    ring = [v[0], v[1], v[3], v[2]]
    unique = []
    for p in ring:
        if not unique or (p != unique[-1] and p != unique[0]):
            unique.append(p)
    count += 1
    total += area(unique)
print(count, repr(total))
