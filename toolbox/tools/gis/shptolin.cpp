#include "shptolin.h"

#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "gis_files.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/dialog/getdraw.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "toolbox/util/tlv_areas.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_files.h"

namespace SHPIMPORT {

ShapeImportState SHAPEIMPORT;

void resetShapeImport() {
    SHAPEIMPORT = ShapeImportState{};
}

namespace {

using GIS::afterSeparator;
using GIS::english;
using GIS::nameMessage;
using GIS::replaceLast3;

namespace fs = std::filesystem;

bool endsWithNoCase(std::string_view name, std::string_view ext) {
    if (name.size() < ext.size()) return false;
    return FIXEDTEXT::lowerCopy(name.substr(name.size() - ext.size())) == ext;
}

// shapelib's own reports stay silent: the import shows its messages.
void quietError(const char*) {}

struct ShapeFile {
    SHPHandle h = nullptr;
    ~ShapeFile() {
        if (h != nullptr) SHPClose(h);
    }
};
struct Shape {
    SHPObject* o = nullptr;
    ~Shape() {
        if (o != nullptr) SHPDestroyObject(o);
    }
};

// The text of columns from..to (1-based) of a line, blank beyond its end.
std::string columns(const std::string& line, size_t from, size_t to) {
    return FIXEDTEXT::fit(line.size() >= from ? line.substr(from - 1, to - from + 1) : std::string(), to - from + 1);
}

struct ClassRow {
    std::string value;  // 16 characters
    int32_t icol = 0, ityp = 0, iart = 0, id = 0;
};

struct Attributes {
    int32_t icol = 0, ityp = 0, id = 0;
    float value = -1.0e38f;
    std::string text = " ", layer;
};

enum class Mode { Direct, Classes, OneSet };

const char* const kRule = "+------------------+------+------+------+------+";

// A field named in the classification file: none when blank or "??????????".
std::string namedField(const std::string& line) {
    const std::string f = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(columns(line, 6, 15)));
    return f == "??????????" ? std::string() : f;
}

// The code page of a table's texts: its ".cpg" beside it, else its dBase
// language byte (byte 29): UTF-8 and the DOS code page 850 are converted
// to the tool box's Windows-1252; Windows-1252, Latin-1 and tables that
// say nothing are taken as they are.
enum class CodePage { Ansi, Utf8, Dos850 };

CodePage codePageOf(const std::string& dbf) {
    for (const char* ext : {"cpg", "CPG"}) {
        std::ifstream in(replaceLast3(dbf, ext), std::ios::binary);
        if (!in) continue;
        std::string word;
        in >> word;
        word = FIXEDTEXT::lowerCopy(word);
        word.erase(std::remove(word.begin(), word.end(), '-'), word.end());
        word.erase(std::remove(word.begin(), word.end(), '_'), word.end());
        if (word == "utf8" || word == "65001") return CodePage::Utf8;
        if (word == "850" || word == "cp850" || word == "ibm850" || word == "oem850") return CodePage::Dos850;
        return CodePage::Ansi;
    }
    std::ifstream in(dbf, std::ios::binary);
    char head[30] = {};
    in.read(head, sizeof head);
    return in.gcount() == 30 && static_cast<unsigned char>(head[29]) == 0x02 ? CodePage::Dos850 : CodePage::Ansi;
}

struct Conversion {
    std::string shp, out, dbf, acl, elementName;
    bool listFlag = false;
    Mode mode = Mode::OneSet;
    std::string classField, valueField, textField, layerField;
    std::vector<ClassRow> classes;
    int32_t& status;
    CodePage codePage = CodePage::Ansi;
    int32_t unheld = 0;  // characters of the texts that Windows-1252 cannot hold

    // A text of the table in the tool box's code page.
    std::string converted(const std::string& text) {
        if (codePage == CodePage::Ansi) return text;
        const std::string utf8 = codePage == CodePage::Utf8 ? text : CONSOLE::cp850ToUtf8(text);
        const std::string ansi = CONSOLE::utf8ToCp1252(utf8);
        const auto marks = [](const std::string& t) { return std::count(t.begin(), t.end(), '?'); };
        unheld += static_cast<int32_t>(std::max<std::ptrdiff_t>(0, marks(ansi) - marks(utf8)));
        return ansi;
    }

    // The classifying field's value of a record in the tool box's code
    // page, converted whole before any cut so that no character is split
    // (the classification file holds the values as the user edits it).
    std::string classValue(const std::string& record, int32_t at, int32_t width) {
        const std::string raw = columns(record, static_cast<size_t>(at), static_cast<size_t>(at + width - 1));
        if (codePage == CodePage::Ansi) return raw;
        const int32_t before = unheld;
        std::string v = converted(FIXEDTEXT::trimRight(raw));
        unheld = before;  // said once, for the texts that the elements take
        return v;
    }

    void fail(std::string_view section, int32_t number, std::string_view name) { nameMessage(section, number, name, status); }

    // The field names of the open table.
    static std::vector<std::string> fieldNames() {
        std::vector<std::string> names;
        for (int32_t j = 1; j <= DBASE::TABLE.fieldCount; ++j)
            names.push_back(FIXEDTEXT::trimRight(DBASE::TABLE.fieldName[static_cast<size_t>(j)]));
        return names;
    }

    // Writes the classification file from the distinct values of the field.
    bool writeClasses(const std::string& field, int32_t shapeType) {
        const int32_t width = DBASE::DBFIELDL(field);
        const int32_t at = DBASE::DBPOSITION(field);
        std::vector<std::string> values;
        bool end = DBASE::TABLE.recordCount <= 0;
        if (end) {
            int32_t closing = 0;
            DBASE::DBCLOS(closing);
        }
        while (!end) {
            std::string text;
            DBASE::DBREADL(text, end, status);
            if (status > 0) return false;
            const std::string v = FIXEDTEXT::fit(classValue(text, at, width), 16);
            if (std::find(values.begin(), values.end(), v) != values.end()) continue;
            if (static_cast<int32_t>(values.size()) == kMaxClasses) {
                int32_t closing = 0;
                DBASE::DBCLOS(closing);
                CatValues cv;
                cv.a(FIXEDTEXT::fit(field, 10), 10);
                CATMESS("SHPTOLIN", 110, cv, status);
                if (status <= 0) status = 1;
                return false;
            }
            values.push_back(v);
        }
        std::string text = "Feld " + FIXEDTEXT::fit(field, 10) + ": Klassifizierungsfeld\r\n";
        text += "Feld ??????????: z-Wert\r\nFeld ??????????: Text\r\nFeld ??????????: Layer\r\n";
        text += std::string(kRule) + "\r\n| " + FIXEDTEXT::fit(field, 16) + " | icol | ityp | iart |  id  |\r\n" + kRule + "\r\n";
        for (const auto& v : values) {
            // (v is 16 characters wide: the type's column is character 37.)
            std::string row = "| " + v + " |      |      |      |      |";
            row.replace(36, 1, 1, shapeType == 3 ? '0' : '1');
            text += row + "\r\n";
        }
        text += std::string(kRule) + "\r\n";
        if (!SAFEFILE::writeFile(acl, text)) {
            fail("TLVTOOLS", 30, acl);
            return false;
        }
        TLV::DAFFIRM(acl + (english() ? " saved, continue?" : " gespeichert, fortsetzen?"), 1);
        return true;
    }

    bool badClassLine(const std::string& line) {
        GEOPAUSE(line);
        fail("TLVTOOLS", 20, acl);
        return false;
    }

    bool readClasses() {
        std::ifstream in(acl, std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        if (!in.eof() || lines.size() < 7) return badClassLine(lines.empty() ? std::string() : lines.back());
        classField = namedField(lines[0]);
        valueField = namedField(lines[1]);
        textField = namedField(lines[2]);
        layerField = namedField(lines[3]);
        classes.clear();
        size_t k = 7;
        for (; k < lines.size(); ++k) {
            const std::string& l = lines[k];
            if (l.compare(0, 8, "+-------") == 0) break;
            if (static_cast<int32_t>(classes.size()) == kMaxClasses) {
                CatValues cv;
                cv.a(FIXEDTEXT::fit(classField, 10), 10);
                CATMESS("SHPTOLIN", 110, cv, status);
                if (status <= 0) status = 1;
                return false;
            }
            ClassRow row;
            row.value = columns(l, 3, 18);
            const struct {
                size_t from, to;
                int32_t low, high;
                int32_t* target;
            } fields[4] = {{21, 26, 0, 99, &row.icol}, {28, 33, 0, 9, &row.ityp}, {35, 40, 0, 7, &row.iart},
                           {42, 47, -99, 99, &row.id}};
            for (const auto& f : fields) {
                std::string t = columns(l, f.from, f.to);
                int32_t v = 0, flag = 0;
                if (!FIXEDTEXT::isBlank(t)) TLV::GEOINT(t, v, flag);
                if (flag != 0 || v < f.low || v > f.high) return badClassLine(l);
                *f.target = v;
            }
            classes.push_back(row);
        }
        if (k >= lines.size()) return badClassLine(lines.back());
        return true;
    }

    // The text of a field of the record, whatever its width; false when the
    // table has no such field.
    static bool fieldText(const std::string& record, const std::string& name, std::string& t) {
        const int32_t width = name.empty() ? 0 : DBASE::DBFIELDL(name);
        const int32_t at = name.empty() ? 0 : DBASE::DBPOSITION(name);
        t.clear();
        if (width <= 0 || at <= 0) return false;
        t = columns(record, static_cast<size_t>(at), static_cast<size_t>(at + width - 1));
        return true;
    }
    // Reads an integer field of the record: blank gives 0.
    bool intField(const std::string& record, const std::string& name, int32_t& value) {
        std::string t;
        int32_t flag = 0;
        const bool found = fieldText(record, name, t);
        value = 0;
        if (!found || FIXEDTEXT::isBlank(t)) return true;
        TLV::GEOINT(t, value, flag);
        return flag == 0;
    }
    bool realField(const std::string& record, const std::string& name, float& value) {
        value = -1.0e38f;
        std::string t;
        int32_t flag = 0;
        // A blank field, or one of asterisks (a null number), holds no value.
        if (!fieldText(record, name, t) || t.find_first_not_of(" *") == std::string::npos) return true;
        TLV::GEOREA(t, value, flag);
        return flag == 0;
    }
    std::string textField32(const std::string& record, const std::string& name) {
        std::string t;
        // Converted whole before the cut, so that no character is split.
        return fieldText(record, name, t) ? FIXEDTEXT::fit(converted(FIXEDTEXT::trimRight(t)), 32) : std::string();
    }

    bool attributes(int32_t record, Attributes& a) {
        std::string text;
        DBASE::DBREAD(record, text, status);
        if (status > 0) return false;
        bool ok = true;
        if (mode == Mode::Direct) {
            ok = intField(text, "icol", a.icol) && intField(text, "ityp", a.ityp) && intField(text, "id", a.id) &&
                 realField(text, "z", a.value);
            std::string lz;
            if (fieldText(text, "lz", lz) && !lz.empty() && (lz[0] == 'T' || lz[0] == 't')) a.value = -1.0e38f;
            a.text = textField32(text, "text");
            a.layer = textField32(text, "layer");
        } else {
            const int32_t width = DBASE::DBFIELDL(classField);
            const auto compared = static_cast<size_t>(std::min<int32_t>(width, 16));
            const std::string v = FIXEDTEXT::fit(classValue(text, DBASE::DBPOSITION(classField), width), compared);
            for (const auto& row : classes)
                if (FIXEDTEXT::fit(row.value, compared) == v) {
                    a.icol = row.icol;
                    a.ityp = row.ityp;
                    a.id = row.id;
                    break;
                }
            ok = realField(text, valueField, a.value);
            a.text = textField32(text, textField);
            a.layer = textField32(text, layerField);
        }
        if (a.text.empty() || FIXEDTEXT::isBlank(a.text)) a.text = " ";
        if (!ok) {
            GEOPAUSE(FIXEDTEXT::trimRight(text));
            fail("TLVTOOLS", 20, dbf);
        }
        return ok;
    }
};

bool put(const std::string& out, int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
         std::string_view text, std::span<const double> x, std::span<const double> y, int32_t& status) {
    TLV::ISOBLNWT(out, np, pen, value, colour, style, kind, text, x, y, status);
    return status <= 0;
}

// Twice the signed area of a ring: positive counter-clockwise.
double signedArea(const double* x, const double* y, int32_t n) {
    double a = 0.0;
    for (int32_t k = 0; k + 1 < n; ++k) a += x[k] * y[k + 1] - x[k + 1] * y[k];
    if (n > 1) a += x[n - 1] * y[0] - x[0] * y[n - 1];
    return a;
}

// One part of a shape: its points from .. to; for a polygon whether it is
// a hole and the outer ring it lies in.
struct ShapeRing {
    int32_t from = 0, to = 0;
    bool hole = false;
    int32_t owner = -1;
    double area = 0.0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool within(const ShapeRing& b) const { return xmin >= b.xmin && xmax <= b.xmax && ymin >= b.ymin && ymax <= b.ymax; }
};

// Whether ring a lies in ring b: a's first vertex off b's boundary decides.
bool ringInRing(const SHPObject* o, const ShapeRing& a, const ShapeRing& b) {
    const auto m = static_cast<size_t>(b.to - b.from);
    const std::span<const double> bx(o->padfX + b.from, m), by(o->padfY + b.from, m);
    for (int32_t v = a.from; v < a.to; ++v) {
        if (TLV::INPOLYR(o->padfX[v], o->padfY[v], bx, by, static_cast<int32_t>(m))) continue;
        return TLV::INPOLYN(o->padfX[v], o->padfY[v], bx, by, static_cast<int32_t>(m));
    }
    return false;
}

// The parts of a shape. Of a polygon, a ring that lies in an odd number of
// the others is a hole of the smallest of them that holds it; any other
// ring is an outer ring (an island in a hole too), whichever way its
// points run, so that files that order or orient their rings otherwise
// than the format asks still give their holes.
std::vector<ShapeRing> shapeRings(const SHPObject* o, bool polygon) {
    std::vector<ShapeRing> rings;
    const int32_t parts = std::max(o->nParts, 1);
    for (int32_t p = 0; p < parts; ++p) {
        ShapeRing r;
        r.from = o->nParts > 0 ? std::clamp(o->panPartStart[p], 0, o->nVertices) : 0;
        r.to = p + 1 < o->nParts ? std::clamp(o->panPartStart[p + 1], r.from, o->nVertices) : o->nVertices;
        const int32_t n = r.to - r.from;
        if (n < 1) continue;
        if (polygon) {
            r.area = std::fabs(signedArea(o->padfX + r.from, o->padfY + r.from, n));
            const auto [xa, xb] = std::minmax_element(o->padfX + r.from, o->padfX + r.to);
            const auto [ya, yb] = std::minmax_element(o->padfY + r.from, o->padfY + r.to);
            r.xmin = *xa;
            r.xmax = *xb;
            r.ymin = *ya;
            r.ymax = *yb;
        }
        rings.push_back(r);
    }
    if (!polygon || rings.size() < 2) return rings;
    std::vector<int32_t> depth(rings.size(), 0), parent(rings.size(), -1);
    for (size_t i = 0; i < rings.size(); ++i)
        for (size_t j = 0; j < rings.size(); ++j) {
            if (i == j || rings[j].area <= rings[i].area || !rings[i].within(rings[j]) ||
                !ringInRing(o, rings[i], rings[j]))
                continue;
            ++depth[i];
            if (parent[i] < 0 || rings[j].area < rings[static_cast<size_t>(parent[i])].area)
                parent[i] = static_cast<int32_t>(j);
        }
    for (size_t i = 0; i < rings.size(); ++i) {
        rings[i].hole = depth[i] % 2 == 1;
        if (rings[i].hole) rings[i].owner = parent[i];
    }
    return rings;
}

// The attribute mode of a shapefile's table: its own properties fields
// (direct), the classes of a classifying field (the .acl file, written
// when a field is chosen) or one set of properties for every shape; false
// when the table cannot be read or is shorter than the shapes.
bool chooseAttributeMode(Conversion& c, int32_t base, int32_t count, int32_t& closing, int32_t& status) {
    c.codePage = codePageOf(c.dbf);
    DBASE::DBOPEN(c.dbf, status);
    if (status > 0) return false;
    bool direct = true;
    for (const char* f : {"icol", "ityp", "id", "iart", "text", "layer", "lz"}) direct = direct && DBASE::DBFIELDL(f) > 0;
    if (direct) {
        c.mode = Mode::Direct;
    } else {
        bool useFile = false;
        if (fs::exists(c.acl)) {
            const bool en = english();
            const std::string lines[3] = {"shptolin", (en ? "File: " : "Datei: ") + c.acl,
                                          en ? "exists. Shall it be used?" : "existiert, soll sie benutzt werden?"};
            useFile = TLV::GRWMESSG(lines, 3, 3);
        }
        if (!useFile) {
            const auto names = Conversion::fieldNames();
            const int32_t pick = TLV::GETSELKT(english() ? "Classifying field" : "Klassifizierungsfeld", names,
                                               static_cast<int32_t>(names.size()), "");
            if (pick > 0) {
                if (!c.writeClasses(names[static_cast<size_t>(pick - 1)], base)) return false;
                useFile = true;
            }
        }
        if (useFile) {
            c.mode = Mode::Classes;
            if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(closing);
            if (!c.readClasses()) return false;
            DBASE::DBOPEN(c.dbf, status);
            if (status > 0) return false;
            if (c.classField.empty() || DBASE::DBFIELDL(c.classField) <= 0) {
                GEOPAUSE(FIXEDTEXT::fit("Feld " + FIXEDTEXT::fit(c.classField, 10) + ": Klassifizierungsfeld", 36));
                c.fail("TLVTOOLS", 20, c.acl);
                return false;
            }
        } else {
            c.mode = Mode::OneSet;
        }
    }
    if (c.mode != Mode::OneSet && DBASE::TABLE.state != DBASE::kStateOpen) {
        DBASE::DBOPEN(c.dbf, status);
        if (status > 0) return false;
    }
    if (c.mode != Mode::OneSet && DBASE::TABLE.recordCount < count) {
        // Each shape takes the record of its number: a shorter table would
        // leave the last shapes without theirs.
        CatValues v;
        const int32_t number = TLV::countedMessage(1820, DBASE::TABLE.recordCount, v);
        v.i(count);
        v.a(FIXEDTEXT::fit(c.dbf, 64), 64);
        CATMESS("TLVTOOLS", number, v, status);
        return false;
    }
    return true;
}

// The rings of shape i (number i + 1) as elements: every outer ring of a
// polygon as an area with the holes that lie in it right after it, the
// parts of a polyline as lines in their order; a part longer than an
// element holds in pieces of kMaxPoints points, each from the last point of
// the one before (an area, which cannot be cut, is refused).
bool putShapeRings(Conversion& c, const SHPObject* o, int32_t i, int32_t base, const Attributes& a,
                   std::vector<double>& xs, std::vector<double>& ys, int32_t& status) {
    const std::vector<ShapeRing> rings = shapeRings(o, base == 5);
    // Every outer ring of a polygon as an area, the holes that lie in it
    // right after it; the parts of a polyline as lines in their order.
    for (size_t r = 0; r < rings.size(); ++r) {
        if (rings[r].hole) continue;
        for (size_t k = 0; k <= rings.size(); ++k) {
            // The outer ring first, then its holes in their order.
            const size_t h = k == 0 ? r : k - 1;
            if (k > 0 && !(rings[h].hole && rings[h].owner == static_cast<int32_t>(r))) continue;
            const ShapeRing& ring = rings[h];
            const int32_t n = ring.to - ring.from;
            const bool hole = k > 0;
            if (n > kMaxPoints && base == 5) {
                // An area (or its hole) is one element: it cannot be cut.
                CatValues v;
                v.i(i + 1);
                v.i(n);
                v.i(kMaxPoints);
                v.a(FIXEDTEXT::fit(c.shp, 64), 64);
                CATMESS("TLVTOOLS", 1810, v, status);
                return false;
            }
            const int32_t kind = base == 5 && !hole ? 1 : 0;
            const int32_t style = hole ? 1 : a.ityp;
            // A longer line in pieces of kMaxPoints points, each from the
            // last point of the one before.
            for (int32_t from = ring.from;; from += kMaxPoints - 1) {
                const int32_t to = std::min(ring.to, from + kMaxPoints);
                xs.assign(o->padfX + from, o->padfX + to);
                ys.assign(o->padfY + from, o->padfY + to);
                if (!put(c.out, to - from, a.id, a.value, a.icol, style, kind,
                         hole ? TLV::kHoleText : std::string_view(a.text), xs, ys, status))
                    return false;
                if (to == ring.to) break;
            }
        }
    }
    return true;
}

}  // namespace

void SHPTOLINU(std::string_view shapefile, std::string_view output, std::string_view elementName, bool listFlag,
               double& xmin, double& xmax, double& ymin, double& ymax, int32_t& nullShapes, int32_t& status) {
    status = 0;
    nullShapes = 0;
    Conversion c{FIXEDTEXT::trimRight(shapefile), FIXEDTEXT::trimRight(output), "", "", FIXEDTEXT::trimRight(elementName),
                 listFlag, Mode::OneSet, "", "", "", "", {}, status};
    c.dbf = replaceLast3(c.shp, endsWithNoCase(c.shp, "SHP") && c.shp.back() == 'P' ? "DBF" : "dbf");
    if (!fs::exists(c.dbf)) c.dbf = replaceLast3(c.shp, "dbf");
    c.acl = replaceLast3(c.shp, "acl");
    bool opened = false;
    auto stop = [&] {
        if (status <= 0) status = 1;
        if (opened && TLV::lineFileOpen()) TLV::abandonLineFile();
        if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBDISCARD();
        CATERR("shptolinu");
    };
    // The main file, its header and its records through shapelib.
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = quietError;
    ShapeFile file;
    file.h = SHPOpenLL(c.shp.c_str(), "rb", &hooks);
    if (file.h == nullptr) {
        std::error_code ec;
        if (!fs::exists(c.shp, ec)) {
            // A shapefile a list names that is not there is said so, not
            // as a read error.
            c.fail("TALVERON", 215, c.shp);
            return stop();
        }
        std::ifstream in(c.shp, std::ios::binary);
        char head[4] = {1, 1, 1, 1};
        in.read(head, 4);
        // The file code 9994, big-endian.
        const bool code = in.gcount() == 4 && head[0] == 0 && head[1] == 0 && head[2] == 0x27 && head[3] == 0x0A;
        c.fail("TLVTOOLS", in.gcount() == 4 && !code ? 180 : 20, c.shp);
        return stop();
    }
    int32_t count = 0, type = 0;
    double lo[4] = {0, 0, 0, 0}, hi[4] = {0, 0, 0, 0};
    SHPGetInfo(file.h, &count, &type, lo, hi);
    const int32_t base = type % 10;  // 3 polyline, 5 polygon, with Z (13, 15) or M (23, 25)
    SHAPEIMPORT.cancelled = false;
    SHAPEIMPORT.empty = count <= 0;
    if (base == 1 || base == 8) {
        // Points and multipoints (with Z or M too): said as what they are.
        CatValues v;
        v.i(type);
        v.a(FIXEDTEXT::fit(c.shp, 64), 64);
        CATMESS("TLVTOOLS", 1830, v, status);
        return stop();
    }
    if (!(type == 3 || type == 5 || type == 13 || type == 15 || type == 23 || type == 25)) {
        c.fail("TLVTOOLS", 190, c.shp);
        return stop();
    }
    if (count <= 0) {
        // A shapefile of no records (GDAL and QGIS write them): its frame
        // alone, the table not read (it has no records either).
        const double fx[5] = {lo[0], hi[0], hi[0], lo[0], lo[0]}, fy[5] = {lo[1], lo[1], hi[1], hi[1], lo[1]};
        for (const double v : {lo[0], lo[1], hi[0], hi[1]})
            if (!TLV::coordinateUsable(v)) {
                TLV::coordinateRefused(0, v, c.shp, status);
                return stop();
            }
        opened = true;
        if (!put(c.out, 5, 1, -1.0e38f, 0, 0, 0, listFlag ? "o" : "i", fx, fy, status)) return stop();
        int32_t pen = 0;
        if (!put(c.out, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status)) return stop();
        return;
    }
    // The header's box gives the frame: coordinates a map can hold.
    for (const double v : {lo[0], lo[1], hi[0], hi[1]})
        if (!TLV::coordinateUsable(v)) {
            TLV::coordinateRefused(0, v, c.shp, status);
            return stop();
        }
    // The attribute mode.
    int32_t closing = 0;
    if (!chooseAttributeMode(c, base, count, closing, status)) return stop();
    if (c.mode == Mode::OneSet && DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(closing);
    // The frame.
    {
        const double fx[5] = {lo[0], hi[0], hi[0], lo[0], lo[0]}, fy[5] = {lo[1], lo[1], hi[1], hi[1], lo[1]};
        opened = true;
        if (!put(c.out, 5, 1, -1.0e38f, 0, 0, 0, listFlag ? "o" : "i", fx, fy, status)) return stop();
        xmin = std::min(xmin, lo[0]);
        ymin = std::min(ymin, lo[1]);
        xmax = std::max(xmax, hi[0]);
        ymax = std::max(ymax, hi[1]);
    }
    Attributes a;
    std::string lastLayer;
    if (c.mode == Mode::OneSet) {
        int32_t id = 0, colour = 0, style = 0, st = 0;
        OPTDLG::GETGPROP(base == 3 ? 0 : 1, c.elementName, id, colour, style, st);
        if (st == 130) {
            CATMESS("TALVERON", 130, CatValues(), status);
            return stop();
        }
        if (st != 0) {
            // No answer: nothing is written (the frame written so far is
            // dropped) and the caller ends there.
            if (opened && TLV::lineFileOpen()) TLV::abandonLineFile();
            SHAPEIMPORT.cancelled = true;
            return;
        }
        a.icol = colour;
        a.ityp = style;
        a.id = id;
        lastLayer = FIXEDTEXT::isBlank(c.elementName) ? afterSeparator(c.shp) : c.elementName;
        lastLayer = FIXEDTEXT::fit(lastLayer, 32);
        if (!put(c.out, 0, 0, 0.0f, 0, 0, -1, lastLayer, {}, {}, status)) return stop();
    }
    std::vector<double> xs, ys;
    xs.reserve(kMaxPoints);
    ys.reserve(kMaxPoints);
    for (int32_t i = 0; i < count; ++i) {
        Shape s;
        s.o = SHPReadObject(file.h, i);
        if (s.o == nullptr) {
            c.fail("TLVTOOLS", 20, c.shp);
            return stop();
        }
        if (s.o->nSHPType == SHPT_NULL) {
            ++nullShapes;
            continue;
        }
        if (s.o->nSHPType != type) {
            c.fail("TLVTOOLS", 20, c.shp);
            return stop();
        }
        if (s.o->nParts > kMaxParts) {
            CATMESS("TLVTOOLS", 220, CatValues(), status);
            return stop();
        }
        for (int32_t v = 0; v < s.o->nVertices; ++v)
            for (const double value : {s.o->padfX[v], s.o->padfY[v]})
                if (!TLV::coordinateUsable(value)) {
                    TLV::coordinateRefused(i + 1, value, c.shp, status);
                    return stop();
                }
        if (c.mode != Mode::OneSet && !c.attributes(i + 1, a)) return stop();
        if (!FIXEDTEXT::isBlank(a.layer) && FIXEDTEXT::fit(a.layer, 32) != lastLayer) {
            lastLayer = FIXEDTEXT::fit(a.layer, 32);
            if (!put(c.out, 0, 0, 0.0f, 0, 0, -1, lastLayer, {}, {}, status)) return stop();
        }
        if (!putShapeRings(c, s.o, i, base, a, xs, ys, status)) return stop();
    }
    if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(closing);
    int32_t pen = 0;
    if (!put(c.out, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status)) return stop();
    if (c.unheld > 0) {
        CatValues v;
        const int32_t number = TLV::countedMessage(1840, c.unheld, v);
        v.a(FIXEDTEXT::fit(c.dbf, 64), 64);
        int32_t shown = 0;
        CATMESS("TLVTOOLS", number, v, shown);
    }
}

void SHPTOLIN(std::string_view input, std::string& output, int32_t& status) {
    status = 0;
    const bool en = english();
    const std::string in = FIXEDTEXT::trimRight(input);
    auto stop = [&] {
        if (status <= 0) status = 1;
        CATERR("shptolin");
    };
    auto saved = [&](const std::string& name, int32_t nulls) {
        std::string text = TLV::shownName(name) + (en ? " saved" : " gespeichert");
        if (nulls > 0)
            text += " (" + std::to_string(nulls) + (en ? " null shapes skipped)" : " Null-Shapes \xFC" "bersprungen)");
        TLV::DAFFIRM(text, 1);
    };
    if (endsWithNoCase(in, "shp")) {
        std::string name = afterSeparator(in);
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos) name = name.substr(0, dot);
        name = FIXEDTEXT::trimRight(FIXEDTEXT::fit(name, 32));
        if (name == "koordinaten") SHAPEIMPORT.frameLetter = false;
        double x0 = 1.0e38, x1 = -1.0e38, y0 = 1.0e38, y1 = -1.0e38;
        int32_t nulls = 0;
        SHPTOLINU(in, output, name, false, x0, x1, y0, y1, nulls, status);
        if (status > 0) return stop();
        if (SHAPEIMPORT.cancelled) return;
        saved(FIXEDTEXT::trimRight(output), nulls);
        return;
    }
    // A list file.
    std::ifstream list(in, std::ios::binary);
    if (!list) {
        nameMessage("TLVTOOLS", 20, in, status);
        return stop();
    }
    // The shapefiles of the list (a relative name against the current
    // folder, the project's): each one's line file is written beside it, so
    // every name must stay in the project before any is converted.
    struct Listed {
        std::string shapefile, output, element;
    };
    std::vector<Listed> listed;
    std::string line;
    int32_t number = 0;
    std::string project;
    GIBCWD(project);
    while (std::getline(list, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line.substr(0, std::min<size_t>(line.size(), 256)));
        std::vector<std::string> w;
        std::string word;
        while (words >> word) w.push_back(word);
        if (w.size() < 2 || w[0].find(".shp") == std::string::npos) continue;
        size_t k = 1;
        for (int drop = 0; drop < 2; ++drop)
            if (k + 1 < w.size()) ++k;
        std::string name;
        for (size_t j = k; j < w.size(); ++j) name += (name.empty() ? "" : " ") + w[j];
        name = FIXEDTEXT::trimRight(FIXEDTEXT::fit(name, 32));
        if (name.size() > 16) name = name.substr(0, 16) + "...";
        std::string inside;
        if (!GIS::listedNameStays(project, replaceLast3(w[0], "lin"), in, number, inside, status)) return stop();
        listed.push_back({w[0], replaceLast3(w[0], "lin"), name});
    }
    // A list of which no line names a shapefile with its element converts
    // nothing: it is refused, rather than said saved.
    if (listed.empty()) {
        CatValues v;
        v.a(FIXEDTEXT::fit(TLV::shownName(in), 64), 64);
        CATMESS("TLVTOOLS", 1900, v, status);
        return stop();
    }
    double x0 = 1.0e38, x1 = -1.0e38, y0 = 1.0e38, y1 = -1.0e38;
    bool letter = SHAPEIMPORT.frameLetter;
    std::vector<std::string> outputs;
    std::string last;
    // The shapefiles left without an answer to their properties: not
    // written, the list goes on with the next.
    std::vector<std::string> unanswered;
    for (const Listed& l : listed) {
        if (l.element == "koordinaten") {
            letter = false;
            SHAPEIMPORT.frameLetter = false;
        }
        int32_t n = 0;
        SHPTOLINU(l.shapefile, l.output, l.element, true, x0, x1, y0, y1, n, status);
        if (status > 0) return stop();
        if (SHAPEIMPORT.cancelled) {
            unanswered.push_back(l.shapefile);
            continue;
        }
        if (outputs.size() == 1000) outputs.pop_back();
        outputs.push_back(FIXEDTEXT::fit(l.output, 32));
        saved(l.output, n);
        last = l.output;
    }
    // Nothing written: the run was cancelled at the first question left
    // without an answer. Part of the list written: the shapefiles not
    // converted are said (their count and the first), and the list has no
    // frame list.
    if (outputs.empty()) return;
    output = FIXEDTEXT::fit("..." + last, std::max<size_t>(output.size(), 3 + last.size()));
    if (!unanswered.empty()) {
        CatValues v;
        const int32_t number = TLV::countedMessage(1950, static_cast<int64_t>(unanswered.size()), v);
        v.a(FIXEDTEXT::fit(TLV::shownName(unanswered.front()), 64), 64);
        CATMESS("TLVTOOLS", number, v, status);
        return stop();
    }
    // The frame list file.
    std::string folder = in, full;
    const std::array<std::string, 1> ext = {"liv"};
    const int32_t result = GIS::selectFile(true, folder, afterSeparator(replaceLast3(in, "liv")), ext, full, status);
    if (result == 130) return stop();
    if (result != 0) return;
    const std::string& liv = full;
    std::string text = std::string(" 5 1 -1.e+38 0 0 0 ") + (letter ? "i" : "o") + "\r\n";
    const double cx[5] = {x0, x1, x1, x0, x0}, cy[5] = {y0, y0, y1, y1, y0};
    for (int k = 0; k < 5; ++k) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%11.3f%12.3f", cx[k], cy[k]);
        text += std::string(buf) + "\r\n";
    }
    for (const auto& o : outputs) text += FIXEDTEXT::trimRight(">" + o) + "\r\n";
    if (!SAFEFILE::writeFile(liv, text)) {
        nameMessage("TLVTOOLS", 30, liv, status);
        return stop();
    }
    TLV::saidSaved(liv);
}

}  // namespace SHPIMPORT

VELDRA_SUBSYSTEM(shape_import, SHPIMPORT::resetShapeImport)
