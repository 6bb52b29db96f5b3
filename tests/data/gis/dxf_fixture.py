# The DXF fixture of the import tests, written by ezdxf: python3 dxf_fixture.py out.dxf R12|R2000.
import sys, ezdxf
out, version = sys.argv[1], sys.argv[2]
doc = ezdxf.new(version)
doc.layers.new('roads', dxfattribs={'color': 3})
doc.layers.new('water', dxfattribs={'color': 5, 'linetype': 'DASHED'})
doc.header['$EXTMIN'] = (0, 0, 0)
doc.header['$EXTMAX'] = (1, 1, 0)
msp = doc.modelspace()
msp.add_line((0, 0), (100, 50), dxfattribs={'layer': 'roads'})
msp.add_line((0, 5), (0, 60), dxfattribs={'layer': 'roads', 'color': 7})
pts = [(0, 0), (10, 0), (10, 10), (0, 10)]
if version == 'R12':
    msp.add_polyline2d(pts, close=True, dxfattribs={'layer': 'water'})
    msp.add_polyline2d([(0, 20), (30, 25), (60, 20)], dxfattribs={'layer': 'water', 'color': 1})
else:
    msp.add_lwpolyline(pts, close=True, dxfattribs={'layer': 'water'})
    msp.add_lwpolyline([(0, 20), (30, 25), (60, 20)], dxfattribs={'layer': 'water', 'color': 1})
msp.add_solid([(70, 0), (80, 0), (70, 10), (80, 10)], dxfattribs={'layer': 'roads'})
msp.add_circle((50, 50), 10, dxfattribs={'layer': 'water'})
msp.add_arc((0, 0), 20, 10, 100, dxfattribs={'layer': 'water'})
msp.add_text('Hello', dxfattribs={'insert': (5, 5), 'height': 2.5, 'layer': 'roads'})
blk = doc.blocks.new(name='MARK', base_point=(1, 1))
blk.add_line((1, 1), (2, 1))
blk.add_circle((1, 1), 1)
msp.add_blockref('MARK', (200, 100), dxfattribs={'xscale': 2, 'yscale': 2, 'rotation': 90, 'layer': 'roads'})
doc.saveas(out)
