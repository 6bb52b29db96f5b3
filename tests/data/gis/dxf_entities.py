# Reads DXF files with ezdxf and prints, per file, the layers of its LAYER
# table ("table<TAB>name") and one line per entity of the model space:
# "entity<TAB>layer<TAB>type<TAB>text<TAB>points", the points as
# "x y" pairs separated by ";" (a text its insertion point, a polyline its
# vertices, a line its two ends, a solid its corners), then a text's height
# ("height<TAB>h", empty for other entities):
# python3 dxf_entities.py file.dxf ...
import sys, ezdxf


def points(e):
    t = e.dxftype()
    if t == 'LINE':
        return [e.dxf.start, e.dxf.end]
    if t in ('TEXT', 'MTEXT', 'INSERT', 'POINT'):
        return [e.dxf.insert if t != 'POINT' else e.dxf.location]
    if t == 'POLYLINE':
        return [v.dxf.location for v in e.vertices]
    if t == 'LWPOLYLINE':
        return [(p[0], p[1]) for p in e.get_points('xy')]
    if t == 'SOLID':
        return [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx3, e.dxf.vtx2]
    if t in ('CIRCLE', 'ARC'):
        return [e.dxf.center]
    return []


for name in sys.argv[1:]:
    doc = ezdxf.readfile(name)
    for layer in doc.layers:
        print('table\t' + layer.dxf.name)
    for e in doc.modelspace():
        text = e.dxf.text if e.dxftype() in ('TEXT', 'MTEXT') else ''
        pts = ';'.join('%.4f %.4f' % (p[0], p[1]) for p in points(e))
        height = ''
        if e.dxftype() == 'TEXT':
            height = '%.4f' % e.dxf.height
        elif e.dxftype() == 'MTEXT':
            height = '%.4f' % e.dxf.char_height
        print('entity\t%s\t%s\t%s\t%s\t%s' % (e.dxf.layer, e.dxftype(), text, pts, height))
