// What a vertical section's window draws, and its exports read back by
// the readers of the programs users have: the drawing taken from the
// graphic block (per layer its areas, its texts and the points of each
// line), the DXF layer files read by ezdxf and the DGN listing of GDAL's
// ogrinfo, the shapefiles of an export's listing read by shapelib, each
// line of the drawing looked for in the file point by point.
#pragma once

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/block_walk.h"
#include "tests/support/plot_readers.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"

namespace SECTIONEXPORTS {

using Points = std::vector<std::pair<double, double>>;

// A text element of the block: its text (trimmed on both sides), the
// distance between its two points (its room) and its size factor (above
// 1e35: fitted to its room).
struct TextElement {
    std::string text;
    double room = 0.0;
    float factor = 1.0f;
};
// One layer of the drawing: its areas, its lines' points and the texts
// it shows (trimmed on both sides), with their elements.
struct Layer {
    size_t areas = 0;
    std::vector<Points> lines;
    std::multiset<std::string> texts;
    std::vector<TextElement> elements;
};
// The drawing by layer, and its frame (the plan window, which clips it).
struct Drawing {
    std::map<std::string, Layer> layers;
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    bool inside(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The drawing of the graphic block as the window shows it, by layer; the
// frames, which stand on no layer, left out, the first one kept as the
// drawing's frame.
inline Drawing drawingOfBlock() {
    Drawing d;
    std::span<double> xs, ys;
    int32_t size = 0, status = 0;
    EXPECT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
    xtest::forEachBlockElement(xs, ys, 32767, [&](const TLV::BlockElement& e, std::span<const double> x,
                                                  std::span<const double> y) {
        const std::string layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
        const auto n = static_cast<size_t>(std::max(e.np, 0));
        if (layer.empty()) {
            if (n == 5 && d.x0 > d.x1)
                for (size_t k = 0; k < n; ++k) {
                    d.x0 = std::min(d.x0, x[k]), d.x1 = std::max(d.x1, x[k]);
                    d.y0 = std::min(d.y0, y[k]), d.y1 = std::max(d.y1, y[k]);
                }
            return;
        }
        Layer& l = d.layers[layer];
        if (e.kind == 1) ++l.areas;
        // A text outside the frame (a head line's number above the window)
        // is not drawn.
        if (e.kind == 3 && n >= 1 && d.inside(x[0], y[0])) {
            const std::string text = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text));
            l.texts.insert(text);
            l.elements.push_back({text, n >= 2 ? std::hypot(x[1] - x[0], y[1] - y[0]) : 0.0, e.value});
        }
        if (e.kind == 0 && n >= 2) {
            // A point on the one before it is drawn once.
            Points p;
            for (size_t k = 0; k < n; ++k)
                if (p.empty() || p.back() != std::pair{x[k], y[k]}) p.push_back({x[k], y[k]});
            l.lines.push_back(p);
        }
    });
    return d;
}

// The width of the window's letters at the page's base height, by hand
// from the window's size: the screen text size c (in pixels, REQUESTS)
// times the plan window's units per pixel, the larger of 0.75 x its width
// over the window's width W and its height over the window's height H
// (the base height of the default text size mode), a letter 6/7 of it wide.
inline double windowLetterByHand() {
    const TLV::WorldWindow& p = TLV::DRAW.plan;
    const double c = TLV::REQUESTS.charHeight.load();
    const double W = TLV::SCREENWIN.width, H = TLV::SCREENWIN.height;
    return 6.0 / 7.0 * c * std::max(0.75 * (p.xmax - p.xmin) / W, (p.ymax - p.ymin) / H);
}

// The drawing as a window of letters of width L shows its texts (the
// page's rule): a text stands where its room is at least its letters (no
// blanks at its ends, no quotes) times L times its size factor; a text
// fitted to its room is drawn smaller, down to a tenth of the base height
// (its height h at most room / letters x 6/7 of the letter height, h =
// 7/6 L at the base), and left out where that is less.
inline Drawing shownWith(const Drawing& drawing, double letter) {
    Drawing d = drawing;
    for (auto& [name, layer] : d.layers) {
        layer.texts.clear();
        std::vector<TextElement> kept;
        for (const TextElement& t : layer.elements) {
            std::string visible = t.text;
            if (visible.size() >= 2 && visible.front() == '"') visible = visible.substr(1, visible.size() - 2);
            const double letters = std::max<double>(1.0, static_cast<double>(visible.size()));
            bool shown = false;
            if (t.factor > 1.0e35f) {
                shown = (6.0 / 7.0) * (6.0 / 7.0) * t.room / (letters * letter) >= 0.1;
            } else {
                const double f = t.factor >= 0.1f && t.factor <= 10.0f ? t.factor : 1.0;
                shown = t.room >= letters * letter * f;
            }
            if (!shown) continue;
            kept.push_back(t);
            layer.texts.insert(t.text);
        }
        layer.elements = kept;
    }
    return d;
}

// The layer name a DXF file gives a layer of the line file (standard
// layer names, as dxf.cfg sets them by default): every character but
// letters, digits and "$", "_", "-", "+" written as "_".
inline std::string dxfLayerName(const std::string& layer) {
    std::string n = FIXEDTEXT::trimRight(layer);
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string("$_-+").find(c) == std::string::npos) c = '_';
    return n;
}

struct DxfEntity {
    std::string layer, type, text;
    Points points;
    double height = std::nan("");  // a text's
};

// Every entity of the DXF files as ezdxf reads them, and whether each
// entity's layer is in its file's LAYER table.
inline std::vector<DxfEntity> dxfEntities(const std::vector<std::filesystem::path>& files,
                                          const std::filesystem::path& scratch, bool& tabled) {
    std::vector<std::string> args = {"/usr/bin/python3", std::string(VELDRA_TEST_DATA) + "/gis/dxf_entities.py"};
    std::vector<DxfEntity> out;
    tabled = true;
    for (const std::filesystem::path& f : files) {
        const std::filesystem::path listing = scratch / (f.filename().string() + ".ezdxf.txt");
        std::vector<std::string> one = args;
        one.push_back(f.string());
        EXPECT_EQ(runCaptured(one, listing.string()), 0) << readText(listing.string());
        std::istringstream in(readText(listing.string()));
        std::set<std::string> table;
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> parts;
            std::istringstream cells(line);
            for (std::string c; std::getline(cells, c, '\t');) parts.push_back(c);
            if (parts.size() >= 2 && parts[0] == "table") table.insert(parts[1]);
            if (parts.empty() || parts[0] != "entity" || parts.size() < 4) continue;
            DxfEntity e{parts[1], parts[2], parts[3], {}};
            std::istringstream pts(parts.size() > 4 ? parts[4] : "");
            for (std::string p; std::getline(pts, p, ';');) {
                double x = 0, y = 0;
                if (std::sscanf(p.c_str(), "%lf %lf", &x, &y) == 2) e.points.push_back({x, y});
            }
            if (parts.size() > 5 && !parts[5].empty()) e.height = std::stod(parts[5]);
            if (!table.count(e.layer)) tabled = false;
            out.push_back(e);
        }
    }
    return out;
}

// The entities of one layer of an export's DXF files (the list ".dxl"
// names them), as ezdxf reads them.
inline std::vector<DxfEntity> dxfLayerEntities(const std::filesystem::path& dxl, const std::string& layer);

// The texts of DXF entities, trimmed on both sides, and the points of the
// others.
inline std::multiset<std::string> dxfTexts(const std::vector<DxfEntity>& entities) {
    std::multiset<std::string> t;
    for (const auto& e : entities)
        if (e.type == "TEXT") t.insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)));
    return t;
}
inline std::multiset<Points> dxfLines(const std::vector<DxfEntity>& entities) {
    std::multiset<Points> l;
    for (const auto& e : entities)
        if (e.type != "TEXT") l.insert(e.points);
    return l;
}

// The texts, trimmed, of the DXF files in the folder whose names start
// with the stem, as ezdxf reads them; none where no such file was written.
inline std::multiset<std::string> dxfTextsOfStem(const std::filesystem::path& folder, const std::string& stem) {
    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::directory_iterator(folder))
        if (f.path().extension() == ".dxf" && f.path().filename().string().rfind(stem, 0) == 0)
            files.push_back(f.path());
    bool tabled = false;
    return files.empty() ? std::multiset<std::string>{} : dxfTexts(dxfEntities(files, folder, tabled));
}

// The layer files a DXF list (".dxl") names, in its folder.
inline std::vector<std::filesystem::path> dxfLayerFiles(const std::filesystem::path& dxl) {
    std::vector<std::filesystem::path> files;
    std::istringstream in(readText(dxl.string()));
    for (std::string line; std::getline(in, line);) {
        const std::string name = FIXEDTEXT::trimRight(line.substr(0, std::min<size_t>(32, line.size())));
        if (name.size() > 4 && name.substr(name.size() - 4) == ".dxf") files.push_back(dxl.parent_path() / name);
    }
    return files;
}

inline std::vector<DxfEntity> dxfLayerEntities(const std::filesystem::path& dxl, const std::string& layer) {
    bool tabled = false;
    std::vector<DxfEntity> found;
    for (const DxfEntity& e : dxfEntities(dxfLayerFiles(dxl), dxl.parent_path(), tabled))
        if (e.layer == layer) found.push_back(e);
    return found;
}

// Whether the points of a file's line are the drawing's, in the same or
// the reverse order, each within the tolerance; the drawing's heights
// multiplied by yFactor (a file written with another exaggeration).
inline bool samePoints(const Points& fileLine, const Points& drawnLine, double yFactor, double tolerance) {
    // A point within the tolerance of the one before it stands once (a
    // file rounds to its resolution).
    const auto once = [tolerance](const Points& p, double f) {
        Points out;
        for (const auto& [x, y] : p)
            if (out.empty() || std::fabs(out.back().first - x) > tolerance || std::fabs(out.back().second - f * y) > tolerance)
                out.push_back({x, f * y});
        return out;
    };
    const Points file = once(fileLine, 1.0), drawn = once(drawnLine, yFactor);
    if (file.size() != drawn.size()) return false;
    for (const bool reversed : {false, true}) {
        bool all = true;
        for (size_t k = 0; k < drawn.size() && all; ++k) {
            const auto& [x, y] = file[reversed ? file.size() - 1 - k : k];
            all = std::fabs(x - drawn[k].first) <= tolerance && std::fabs(y - drawn[k].second) <= tolerance;
        }
        if (all) return true;
    }
    return false;
}

// The DXF entities hold the drawing: every layer of it in the files, on
// its own layer (or the layer of one of its colours, its name and "_"
// with a number); its texts there, none more, none less; for every line
// of the drawing an entity with its points (arrow heads, drawn by the
// device, come as entities of their own), the heights multiplied by
// yFactor (a section exported with another exaggeration); every area an
// entity.
inline void expectDxfHolds(const Drawing& drawing, const std::vector<DxfEntity>& entities, double tolerance,
                           double yFactor = 1.0) {
    for (const auto& [layer, d] : drawing.layers) {
        SCOPED_TRACE("layer " + layer);
        const std::string name = dxfLayerName(layer);
        const auto onLayer = [&](const DxfEntity& e) { return e.layer == name || e.layer.rfind(name + "_", 0) == 0; };
        std::multiset<std::string> texts;
        std::vector<const DxfEntity*> shapes;
        for (const DxfEntity& e : entities) {
            if (!onLayer(e)) continue;
            if (e.type == "TEXT") texts.insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)));
            else shapes.push_back(&e);
        }
        EXPECT_EQ(texts, d.texts);
        EXPECT_GE(shapes.size(), d.areas);
        // A line that leaves the frame is clipped to it: an entity holds
        // its points inside.
        const auto holds = [&](const DxfEntity* e, const Points& line) {
            if (std::all_of(line.begin(), line.end(), [&](const auto& p) { return drawing.inside(p.first, p.second); }))
                return samePoints(e->points, line, yFactor, tolerance);
            return std::all_of(line.begin(), line.end(), [&](const auto& p) {
                return !drawing.inside(p.first, p.second) ||
                       std::any_of(e->points.begin(), e->points.end(), [&](const auto& q) {
                           return std::fabs(q.first - p.first) <= tolerance &&
                                  std::fabs(q.second - yFactor * p.second) <= tolerance;
                       });
            });
        };
        // A line wholly outside the frame is not drawn.
        size_t found = 0, shown = 0;
        for (const Points& line : d.lines) {
            if (std::none_of(line.begin(), line.end(), [&](const auto& p) { return drawing.inside(p.first, p.second); }))
                continue;
            ++shown;
            if (std::any_of(shapes.begin(), shapes.end(), [&](const DxfEntity* e) { return holds(e, line); })) ++found;
        }
        EXPECT_EQ(found, shown) << "lines of the drawing found in the DXF files";
    }
}

// A record of the shapefiles that an export's listing (its ".shl") names,
// read by shapelib: its LAYER, its shape type, its TEXT (trimmed on both
// sides; hasText where the table has the field) and its points. A file the
// listing names that does not open is a failure of the test.
struct ShapefileRecord {
    std::string layer, text;
    bool hasText = false;
    int shapeType = 0;
    Points points;
};
inline std::vector<ShapefileRecord> shapefileRecords(const std::filesystem::path& listing) {
    std::vector<ShapefileRecord> out;
    std::ifstream in(listing);
    EXPECT_TRUE(in.good()) << listing;
    std::string line;
    std::getline(in, line);  // the heading
    for (; std::getline(in, line);) {
        const std::string name = FIXEDTEXT::trimRight(line.substr(0, std::min<size_t>(32, line.size())));
        if (name.find(".shp") == std::string::npos) continue;
        const std::string shapefile = (listing.parent_path() / std::filesystem::path(name).stem()).string();
        SHPHandle shp = SHPOpen(shapefile.c_str(), "rb");
        DBFHandle dbf = DBFOpen(shapefile.c_str(), "rb");
        if (shp == nullptr || dbf == nullptr) {
            ADD_FAILURE() << name << " does not open";
            if (shp != nullptr) SHPClose(shp);
            if (dbf != nullptr) DBFClose(dbf);
            continue;
        }
        int count = 0, shapeType = 0;
        SHPGetInfo(shp, &count, &shapeType, nullptr, nullptr);
        const int layerField = DBFGetFieldIndex(dbf, "LAYER"), textField = DBFGetFieldIndex(dbf, "TEXT");
        for (int r = 0; r < count && layerField >= 0; ++r) {
            SHPObject* o = SHPReadObject(shp, r);
            if (o == nullptr) continue;
            ShapefileRecord record;
            record.layer = FIXEDTEXT::trimRight(DBFReadStringAttribute(dbf, r, layerField));
            record.hasText = textField >= 0;
            if (record.hasText)
                record.text = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(DBFReadStringAttribute(dbf, r, textField)));
            record.shapeType = shapeType;
            for (int k = 0; k < o->nVertices; ++k) record.points.push_back({o->padfX[k], o->padfY[k]});
            SHPDestroyObject(o);
            out.push_back(std::move(record));
        }
        DBFClose(dbf);
        SHPClose(shp);
    }
    return out;
}

// The texts and lines of GDAL's listing of a design file.
struct DgnListing {
    std::multiset<std::string> texts;
    std::vector<Points> lines;
};
inline DgnListing dgnListing(const std::string& listing) {
    DgnListing out;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        if (const size_t t = line.find("Text (String) = "); t != std::string::npos)
            out.texts.insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(line.substr(t + 16))));
        // Lines, and the outlines of shapes.
        size_t at = line.find("LINESTRING (");
        if (at != std::string::npos) at += 12;
        else if ((at = line.find("POLYGON ((")) != std::string::npos) at += 10;
        if (at != std::string::npos) {
            Points p;
            std::istringstream pts(line.substr(at));
            for (std::string point; std::getline(pts, point, ',');) {
                double x = 0, y = 0;
                if (std::sscanf(point.c_str(), "%lf %lf", &x, &y) == 2) p.push_back({x, y});
            }
            out.lines.push_back(p);
        }
    }
    return out;
}

// The design file holds the drawing, exported with its heights multiplied
// by yFactor: every text of every layer (the frame's labels beside them),
// and every point of every line inside the frame on one of the file's line
// strings, within the tolerance in each axis (the file's resolution; a
// long line stands in several elements of at most 101 vertices).
inline void expectDgnHolds(const Drawing& drawing, const DgnListing& dgn, double yFactor, double tolerance) {
    struct Segment {
        double ax, ay, bx, by;
    };
    std::vector<Segment> segments;
    for (const Points& p : dgn.lines)
        for (size_t k = 0; k + 1 < p.size(); ++k)
            segments.push_back({p[k].first, p[k].second, p[k + 1].first, p[k + 1].second});
    const auto onALine = [&](double x, double y) {
        return std::any_of(segments.begin(), segments.end(), [&](const Segment& s) {
            const double dx = s.bx - s.ax, dy = s.by - s.ay, l2 = dx * dx + dy * dy;
            const double t = l2 > 0.0 ? std::clamp(((x - s.ax) * dx + (y - s.ay) * dy) / l2, 0.0, 1.0) : 0.0;
            return std::max(std::fabs(s.ax + t * dx - x), std::fabs(s.ay + t * dy - y)) <= tolerance;
        });
    };
    for (const auto& [layer, d] : drawing.layers) {
        SCOPED_TRACE("layer " + layer);
        for (const std::string& text : std::set<std::string>(d.texts.begin(), d.texts.end()))
            EXPECT_GE(dgn.texts.count(text), d.texts.count(text)) << "the text " << text;
        size_t missing = 0;
        for (const Points& line : d.lines)
            for (const auto& [x, y] : line)
                if (drawing.inside(x, y) && !onALine(x, yFactor * y) && ++missing <= 3)
                    ADD_FAILURE() << "no line of the design file through " << std::fixed << x << ", " << yFactor * y;
        EXPECT_EQ(missing, 0u);
    }
}

}  // namespace SECTIONEXPORTS
