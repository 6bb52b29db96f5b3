# The DXF fixture of the code pages of the import tests, written by ezdxf:
# python3 dxf_texts.py out.dxf R12|R2018. Two texts of height 2.5 on the
# layer "Gräben": "Mühlgraben Süd" at (0, 0) and "Łaba" at (0, 10) (the L
# with stroke, which Windows-1252 has not; R12 writes it as \U+0141, R2018
# as UTF-8 like every text).
import sys, ezdxf
out, version = sys.argv[1], sys.argv[2]
doc = ezdxf.new(version)
doc.layers.new('Gräben', dxfattribs={'color': 5})
msp = doc.modelspace()
msp.add_text('Mühlgraben Süd', dxfattribs={'insert': (0, 0), 'height': 2.5, 'layer': 'Gräben'})
msp.add_text('Łaba', dxfattribs={'insert': (0, 10), 'height': 2.5, 'layer': 'Gräben'})
doc.saveas(out)
