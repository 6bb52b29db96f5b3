# The DXF fixture of the arcs of the import tests, written by ezdxf:
# python3 dxf_bulges.py out.dxf R12|R2000.
# A polyline from (0, 0) over a half circle of radius 200 (bulge 1) to
# (400, 0), then straight to (400, 100); a closed square of side 100 with
# its last corner rounded clockwise (bulge -0.5 on the closing segment);
# a circle of radius 200 and an arc of radius 200 from 0 to 90 degrees;
# a block of a unit circle inserted at (1000, 1000) with x scale 2 and
# y scale 3.
import sys, ezdxf
out, version = sys.argv[1], sys.argv[2]
doc = ezdxf.new(version)
msp = doc.modelspace()
river = [(0, 0, 0, 0, 1), (400, 0, 0, 0, 0), (400, 100, 0, 0, 0)]
square = [(0, 500, 0, 0, 0), (100, 500, 0, 0, 0), (100, 600, 0, 0, 0), (0, 600, 0, 0, -0.5)]
if version == 'R12':
    msp.add_polyline2d(river, format='xyseb')
    msp.add_polyline2d(square, format='xyseb', close=True)
else:
    msp.add_lwpolyline(river, format='xyseb')
    msp.add_lwpolyline(square, format='xyseb', close=True)
msp.add_circle((0, 1000), 200)
msp.add_arc((500, 1000), 200, 0, 90)
blk = doc.blocks.new(name='RING', base_point=(0, 0))
blk.add_circle((0, 0), 1)
msp.add_blockref('RING', (1000, 1000), dxfattribs={'xscale': 2, 'yscale': 3})
doc.saveas(out)
