#include "shpplot.h"

#include <shapefil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "cellattributes.h"
#include "exportframe.h"
#include "foundation/dbase/dbfnumbers.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/display/isoshuc.h"
#include "toolbox/display/isoshuk.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/grvprim.h"
#include "toolbox/plotdev/plot_output.h"
#include "toolbox/plotdev/plotdev_common.h"
#include "toolbox/graphics/isoblk.h"
#include "foundation/store/memory.h"
#include "foundation/formats/prjfile.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/formats/shapeset.h"
#include "settingsfile.h"
#include "shpsettings.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/util/tlv_areas.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"

namespace SHAPE {

// The message of a text file that cannot be read: TALVERON 30 with its
// path, the device status 4 and "arcspool" on the traceback.
void settingsMessageFor(const std::string& path, int32_t& status);

ShapeExportServices& shapeExportServices() {
    static ShapeExportServices s;
    return s;
}

namespace {

namespace fs = std::filesystem;
using PLOTDEV::ARCDEV;

constexpr std::array<int32_t, 6> kEpsg = {3396, 3397, 3398, 3399, 25832, 25833};

bool english() {
    return INSTALL.language == 1;
}

// The columns of a header line (1-based, inclusive).
std::string field(const std::string& line, size_t from, size_t to) {
    if (line.size() < from) return std::string(to - from + 1, ' ');
    std::string t = line.substr(from - 1, to - from + 1);
    t.resize(to - from + 1, ' ');
    return t;
}

bool readInt(const std::string& text, int32_t& value) {
    std::string t = text;
    int32_t flag = 0;
    value = 0;
    TLV::GEOINT(t, value, flag);
    return flag == 0;
}

bool readReal(const std::string& text, double& value) {
    std::string t = text;
    int32_t flag = 0;
    value = 0.0;
    TLV::GEOREA8(t, value, flag);
    return flag == 0;
}

// One object of a text file: its header fields and its points.
struct TextObject {
    int32_t points = 0, id = 0, colour = 0, type = 0, kind = 0;
    std::string z, text, lz, layer, rest;
    std::vector<double> x, y;
    // A cell given by its model layer number in place of Z (columns 12 to
    // 23 without a decimal point).
    bool layerCell = false;
    int32_t modelLayer = 0;
};

// The text as the drawing shows it: a text in quote marks (which keep its
// leading blanks in the line file) without them.
std::string shownText(const std::string& text) {
    return PLOTDEV::unquoted(FIXEDTEXT::trimRight(text));
}

// Reads the next object; false at the end of the file or at a header line
// that cannot be read. A coordinate line that cannot be read sets bad.
bool nextObject(std::ifstream& in, TextObject& o, bool& bad) {
    std::string line, whole;
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A text longer than the header's columns, whole, on the line ahead.
    if (line.starts_with(PLOTDEV::kWholeTextTag)) {
        whole = line.substr(PLOTDEV::kWholeTextTag.size());
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    if (!readInt(field(line, 1, 5), o.points) || o.points < 0) return false;
    readInt(field(line, 6, 10), o.id);
    o.z = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(field(line, 11, 23)));
    if (o.z == "-1.00000E+38") o.z.clear();
    o.layerCell = field(line, 12, 23).find('.') == std::string::npos;
    o.modelLayer = 0;
    if (o.layerCell) readInt(field(line, 12, 23), o.modelLayer);
    readInt(field(line, 24, 28), o.colour);
    readInt(field(line, 29, 33), o.type);
    readInt(field(line, 34, 38), o.kind);
    o.text = whole.empty() ? field(line, 40, 71) : whole;
    o.lz = field(line, 72, 72);
    o.layer = field(line, 73, 104);
    o.rest = line.size() > 104 ? line.substr(104) : std::string();
    o.x.assign(static_cast<size_t>(o.points), 0.0);
    o.y.assign(static_cast<size_t>(o.points), 0.0);
    for (int32_t k = 0; k < o.points; ++k) {
        // x in columns 1 to 11, y in 12 to 23, as the device writes them.
        if (!std::getline(in, line)) {
            bad = true;
            return false;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        double vx = 0.0, vy = 0.0;
        if (FIXEDTEXT::isBlank(field(line, 1, 11)) || !readReal(field(line, 1, 11), vx) ||
            !readReal(field(line, 12, 23), vy)) {
            bad = true;
            return false;
        }
        o.x[static_cast<size_t>(k)] = vx;
        o.y[static_cast<size_t>(k)] = vy;
    }
    return true;
}

// The columns of an attribute table.
struct Column {
    const char* name;
    DBFFieldType type;
    int width, decimals;
};

std::vector<Column> plainColumns(bool points) {
    if (points)
        return {{"RECORD", FTInteger, 8, 0}, {"LAYER", FTString, 32, 0}, {"Z", FTDouble, 12, 5},
                {"ID", FTInteger, 8, 0},     {"ICOL", FTInteger, 5, 0},  {"ITYP", FTInteger, 5, 0},
                {"IART", FTInteger, 5, 0},   {"TEXT", FTString, 32, 0},  {"LZ", FTString, 1, 0}};
    return {{"RECORD", FTInteger, 8, 0}, {"LAYER", FTString, 32, 0}, {"Z", FTDouble, 12, 5},
            {"ID", FTInteger, 5, 0},     {"ICOL", FTInteger, 5, 0},  {"ITYP", FTInteger, 5, 0},
            {"IART", FTInteger, 5, 0},   {"TEXT", FTString, 32, 0},  {"LZ", FTString, 1, 0}};
}

// The attribute texts of a labelled object's rest (from column 105): X,
// Y, PNAME, then the texts (lines and areas: two of 32 characters, then
// 16 each; points: 32 each).
std::vector<std::string> attributeTexts(const std::string& rest, bool points, int32_t count) {
    std::vector<std::string> texts;
    size_t at = 38;
    for (int32_t k = 0; k < count; ++k) {
        const size_t width = points || k < 2 ? 32 : 16;
        texts.push_back(FIXEDTEXT::trimRight(at < rest.size() ? rest.substr(at, width) : std::string()));
        at += width;
    }
    return texts;
}

// The columns of the parameter cell table behind the plain ones, and
// where each stands in the parameter text behind column 104 (0-based
// start, width; the cell code IDX is made from the key, and IS, JZ and MG
// are the key's numbers, as the cell keys write them there).
struct CellColumn {
    Column column;
    size_t at, width;
};
constexpr CellColumn kCellPlaces[] = {
    {{"X", FTDouble, 11, 3}, 0, 11},      {{"Y", FTDouble, 11, 3}, 11, 11},     {{"LUPE", FTInteger, 2, 0}, 22, 2},
    {{"IS", FTInteger, 3, 0}, 24, 3},     {{"JZ", FTInteger, 3, 0}, 27, 3},     {{"MG", FTInteger, 2, 0}, 30, 2},
    {{"IDX", FTInteger, 10, 0}, 0, 0},    {{"ZU", FTDouble, 7, 2}, 32, 7},      {{"M1", FTDouble, 7, 2}, 39, 7},
    {{"KF1", FTDouble, 3, 1}, 46, 3},     {{"KE1", FTInteger, 3, 0}, 49, 3},    {{"GWR", FTDouble, 4, 1}, 52, 4},
    {{"BIL1", FTString, 4, 0}, 56, 4},    {{"BIL2", FTString, 4, 0}, 60, 4},    {{"BIL3", FTString, 4, 0}, 64, 4},
    {{"GWL", FTString, 4, 0}, 68, 4},     {{"BODEN", FTString, 4, 0}, 72, 4},   {{"ISOTH", FTInteger, 2, 0}, 76, 2},
    {{"GEL", FTDouble, 7, 2}, 78, 7},
};
// The columns of the boundary cell table behind the plain ones.
constexpr CellColumn kBoundaryPlaces[] = {
    {{"NAME", FTString, 3, 0}, 0, 3},     {{"LUPE", FTInteger, 2, 0}, 3, 2},   {{"IS", FTInteger, 3, 0}, 5, 3},
    {{"JZ", FTInteger, 3, 0}, 8, 3},      {{"MG", FTInteger, 2, 0}, 11, 2},    {{"IDX", FTInteger, 10, 0}, 0, 0},
    {{"ART", FTString, 1, 0}, 13, 1},     {{"STEU", FTString, 1, 0}, 14, 1},   {{"ZEIT", FTString, 1, 0}, 15, 1},
    {{"QMIN", FTDouble, 6, 3}, 16, 6},    {{"QMINE", FTInteger, 2, 0}, 22, 2}, {{"QMAX", FTDouble, 6, 3}, 24, 6},
    {{"QMAXE", FTInteger, 2, 0}, 30, 2},  {{"HMIN", FTDouble, 6, 1}, 32, 6},   {{"HMAX", FTDouble, 6, 1}, 38, 6},
    {{"LA", FTInteger, 4, 0}, 44, 4},     {{"KFK", FTDouble, 3, 1}, 48, 3},    {{"KEK", FTInteger, 3, 0}, 51, 3},
    {{"D_R", FTDouble, 4, 2}, 54, 4},     {{"FL", FTDouble, 8, 1}, 58, 8},     {{"SOHLE", FTDouble, 6, 1}, 66, 6},
};

// A shapefile and its table written as the safe replace writes a
// shapefile set (shapeset.h): staged beside the target, checked, and put in
// place with its projection file as one set when complete.
class ShapeOutput {
  public:
    ShapeOutput(const std::string& target, int type) : target_(target) {
        created_ = writer_.create(target_.substr(0, target_.size() - 4), type, reason_);
    }
    ShapeOutput(const ShapeOutput&) = delete;
    ShapeOutput& operator=(const ShapeOutput&) = delete;

    bool created() const { return created_; }
    const std::string& reason() const { return reason_; }
    bool addColumns(const std::vector<Column>& columns) {
        for (const Column& c : columns)
            if (DBFAddField(writer_.table(), c.name, c.type, c.width, c.decimals) < 0) return false;
        return true;
    }
    bool shape(int type, const std::vector<double>& x, const std::vector<double>& y,
               const std::vector<int>& starts = {}) {
        SHPObject* o = starts.size() > 1
                           ? SHPCreateObject(type, -1, static_cast<int>(starts.size()), starts.data(), nullptr,
                                             static_cast<int>(x.size()), x.data(), y.data(), nullptr, nullptr)
                           : SHPCreateSimpleObject(type, static_cast<int>(x.size()), x.data(), y.data(), nullptr);
        if (o == nullptr) return false;
        const int at = SHPWriteObject(writer_.shapes(), -1, o);
        SHPDestroyObject(o);
        return at >= 0;
    }
    // Attribute writes. A number goes in by the one rule of the number
    // fields (dbfnumbers.h): with fewer decimals where its column is too
    // narrow, or whole in a column widened when the set is finished; one
    // that is no number stays blank (no value). A text that does not fit
    // its column is noted.
    void integer(int row, int column, int32_t v) { numbers_.put(writer_.table(), row, column, v); }
    void real(int row, int column, double v) { numbers_.put(writer_.table(), row, column, v); }
    void text(int row, int column, const std::string& v) {
        note(DBFWriteStringAttribute(writer_.table(), row, column, v.c_str()), row, column);
    }
    // A missing value: blanks, as the dBase layer writes it (shapelib and
    // GDAL read a blank number as null), not shapelib's asterisks.
    void empty(int row, int column) {
        static char blank[] = "";
        DBFWriteAttributeDirectly(writer_.table(), row, column, blank);
    }
    // Every column of a new row blank before its values are written.
    void blankRow(int row) {
        for (int c = 0; c < DBFGetFieldCount(writer_.table()); ++c) empty(row, c);
    }
    // The box of the header of both files: the drawing's, the same for every
    // file of one export (the records keep their own boxes).
    void box(double xmin, double ymin, double xmax, double ymax) {
        box_ = {xmin, ymin, xmax, ymax};
        boxed_ = xmin <= xmax && ymin <= ymax;
    }
    const std::string& unfit() const { return unfit_; }

    // Closes the files, gives their headers the drawing's box, checks them
    // and puts them in place with the projection file of the code (an
    // older one goes without a projection) as one set; false when a step
    // failed, the earlier files then as they were. A failed projection file
    // is shown (status positive), any other failure left to the caller.
    bool commit(int32_t projection, int32_t& status) {
        // The code page of the table's texts, the tool box's Windows-1252,
        // named for the readers that take a table's language byte 0x57 as
        // Latin-1.
        {
            std::ofstream cpg(writer_.extra(".cpg"), std::ios::binary);
            cpg << "1252";
            if (!cpg.flush()) return false;
        }
        SAFEFILE::FileSet set;
        const auto boxed = [this](const std::string& stem) {
            return numbers_.widen(stem + ".dbf") && (!boxed_ || (writeBox(stem + ".shp") && writeBox(stem + ".shx")));
        };
        if (!writer_.finish(reason_, boxed)) return false;
        GISMOD::WRITEPRJFILE(target_.substr(0, target_.size() - 3) + "prj", projection, "TALVERON", status);
        if (status > 0) return false;
        std::string failed;
        return set.place(&failed);
    }

  private:
    // Bytes 36 to 67 of a header: Xmin, Ymin, Xmax, Ymax, little-endian.
    bool writeBox(const std::string& file) const {
        std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
        if (!f) return false;
        char bytes[32];
        for (size_t k = 0; k < 4; ++k) {
            uint64_t bits = 0;
            std::memcpy(&bits, &box_[k], 8);
            for (size_t b = 0; b < 8; ++b) bytes[8 * k + b] = static_cast<char>((bits >> (8 * b)) & 0xFFu);
        }
        f.seekp(36);
        f.write(bytes, sizeof bytes);
        f.flush();
        return static_cast<bool>(f);
    }
    void note(int written, int row, int column) {
        if (written != 0 || !unfit_.empty()) return;
        unfit_ = "record " + std::to_string(row + 1) + ", column " + columnName(column);
    }
    std::string columnName(int column) const {
        char name[12] = {0};
        DBFGetFieldInfo(writer_.table(), column, name, nullptr, nullptr);
        return name;
    }
    std::string target_, unfit_, reason_;
    SHAPESET::Writer writer_;
    DBASE::DbfNumbers numbers_;
    bool created_ = false;
    std::array<double, 4> box_{};
    bool boxed_ = false;
};

// The magnifier characters of the one-character cell keys (value 0 to 31).
constexpr std::string_view kMagnifiers = "0123456789abcdefghijklmnopqrstuv";

// Whether the project's cell keys code the magnifier in one character.
bool narrowKeys() {
    return TLVDATA.lupewidth == 1;
}

// The columns of a cell table in the variant of the magnifier code width:
// LUPE is N 2 for the two-character code; C 1 (parameter cells) or C 2
// (boundary cells) for the one-character code.
template <size_t N>
std::vector<Column> cellColumns(const CellColumn (&places)[N], bool narrow, bool boundary) {
    std::vector<Column> c;
    for (const CellColumn& p : places) {
        Column column = p.column;
        if (narrow && std::string_view(column.name) == "LUPE") {
            column.type = FTString;
            column.width = boundary ? 2 : 1;
        }
        c.push_back(column);
    }
    return c;
}

// The parameter values of a cell from the parameter text behind column
// 104 (blank: a cell without values keeps the plain columns only).
// key: where the key's code, column, row and layer begin in the text;
// narrow: the one-character magnifier code (the code's second character).
// keys: the widths of the cell code's column, row and layer.
template <size_t N>
void cellValues(ShapeOutput& out, int row, const std::string& rest, const CellColumn (&places)[N], size_t key,
                bool narrow, const CELLKEY::KeyWidths& keys) {
    if (FIXEDTEXT::isBlank(rest)) return;
    int column = 9;
    int32_t lupe = 0, is = 0, jz = 0, mg = 0;
    const std::string code = field(rest, key + 1, key + 2);
    if (narrow) {
        const size_t at = kMagnifiers.find(static_cast<char>(std::tolower(static_cast<unsigned char>(code[1]))));
        lupe = at == std::string_view::npos ? 0 : static_cast<int32_t>(at);
    } else {
        readInt(code, lupe);
    }
    const bool keyed = CELLKEY::readCell(field(rest, key + 3, key + 10), is, jz, mg);
    for (const CellColumn& p : places) {
        const int c = column++;
        if (p.width == 0) {
            // The cell code: the magnifier, then IS x 100000 + JZ x 100 + MG
            // (their digits in the widths of the table's cells); ten digits
            // or more, beyond the range of a 32-bit integer from magnifier
            // 22 on, so written as a number without decimals.
            out.real(row, c, CELLKEY::cellIndex(keys, lupe, is, jz, mg));
            continue;
        }
        const std::string_view name = p.column.name;
        if (name == "IS" || name == "JZ" || name == "MG") {
            if (keyed)
                out.integer(row, c, name == "IS" ? is : name == "JZ" ? jz : mg);
            else
                out.empty(row, c);
            continue;
        }
        if (narrow && std::string_view(p.column.name) == "LUPE") {
            // The code as its character: the key holds it at the code's
            // second place.
            if (FIXEDTEXT::isBlank(code))
                out.empty(row, c);
            else
                out.text(row, c, FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(code)));
            continue;
        }
        const std::string t = field(rest, p.at + 1, p.at + p.width);
        if (FIXEDTEXT::isBlank(t)) {
            out.empty(row, c);
            continue;
        }
        double v = 0.0;
        int32_t i = 0;
        if (p.column.type == FTString)
            out.text(row, c, FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(t)));
        else if (p.column.type == FTInteger && readInt(t, i))
            out.integer(row, c, i);
        else if (p.column.type == FTDouble && readReal(t, v))
            out.real(row, c, v);
        else
            out.empty(row, c);
    }
}

// The widths of the cell code IDX of a table of cells: those that hold the
// largest column, row and layer of its cells (the keys at key of the
// objects' parameter texts, or of the elements of "cpara"): 3, 3 and 2 for
// a model within them, as always. The file is read from its start again.
CELLKEY::KeyWidths cellKeyWidths(std::ifstream& in, int32_t cpara, size_t key) {
    int64_t columns = 0, rows = 0, layers = 0;
    const auto take = [&](const std::string& text) {
        int32_t is = 0, jz = 0, mg = 0;
        if (!CELLKEY::readCell(field(text, key + 3, key + 10), is, jz, mg)) return;
        columns = std::max<int64_t>(columns, is);
        rows = std::max<int64_t>(rows, jz);
        layers = std::max<int64_t>(layers, mg);
    };
    if (cpara > 0) {
        int32_t length = 0, count = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
        MEMDIM(cpara, length, count, d2, d3, d4, status);
        for (int32_t e = 1; e <= count && status <= 0; ++e) {
            std::string element(81, ' ');
            MEMRC1(cpara, element, e, e, status);
            if (status <= 0) take(element);
        }
    } else {
        TextObject o;
        bool bad = false;
        while (nextObject(in, o, bad)) take(o.rest);
        in.clear();
        in.seekg(0);
    }
    return CELLKEY::keyWidths(columns, rows, layers);
}

struct Ring {
    std::vector<double> x, y;
};

struct Conversion {
    std::string base;
    int32_t projection = 0;
    std::vector<std::string> listing;
    std::set<std::string> written;
    std::vector<std::string> shapefiles;  // in the order written
    // Of the layer being converted: the holes of each area (by the area's
    // place among the area objects), and which line objects are holes
    // written with their area (by their place among the line objects).
    std::vector<std::vector<Ring>> holesOfArea;
    std::vector<bool> holeTaken;
    // The outer ring and the text of each area with holes (by the same
    // place), for the area's label point.
    std::vector<Ring> outerOfArea;
    std::vector<std::string> textOfArea;
};

double ringArea(const std::vector<double>& x, const std::vector<double>& y) {
    double twice = 0.0;
    const size_t n = std::min(x.size(), y.size());
    for (size_t k = 0; k < n; ++k) {
        const size_t j = (k + 1) % n;
        twice += x[k] * y[j] - x[j] * y[k];
    }
    return 0.5 * twice;
}

// Whether ring a lies in ring b: its first point off b's boundary decides.
bool ringInside(const Ring& a, const Ring& b) {
    const auto n = static_cast<int32_t>(b.x.size());
    for (size_t k = 0; k < a.x.size(); ++k) {
        if (TLV::INPOLYR(a.x[k], a.y[k], b.x, b.y, n)) continue;
        return TLV::INPOLYN(a.x[k], a.y[k], b.x, b.y, n);
    }
    return false;
}

// The holes of a layer's areas: every closed line of the text "hole"
// (as a line graphics file holds an area's holes) that lies in an area of
// the layer goes with the smallest such area, so that the area is written
// as one polygon of its outer ring and its holes, and not as a line.
void matchHoles(Conversion& c, const PLOTDEV::ArcViewDevice::LayerFiles& f) {
    c.holesOfArea.clear();
    c.holeTaken.clear();
    const size_t areas = PLOTDEV::kArcAreas - 1, lines = PLOTDEV::kArcLines - 1;
    if (!f.inUse[areas] || !f.inUse[lines]) return;
    const auto readRings = [](const std::string& path, std::vector<Ring>& rings, std::vector<bool>* holes,
                              std::vector<std::string>* texts) {
        std::ifstream in(path, std::ios::binary);
        TextObject o;
        bool bad = false;
        while (nextObject(in, o, bad)) {
            if (o.points < 1) continue;
            const bool hole = FIXEDTEXT::trimRight(o.text) == TLV::kHoleText && o.points >= 4 &&
                              o.x.front() == o.x.back() && o.y.front() == o.y.back();
            if (holes != nullptr) holes->push_back(hole);
            if (texts != nullptr) texts->push_back(FIXEDTEXT::trimRight(o.text));
            rings.push_back(holes == nullptr || hole ? Ring{o.x, o.y} : Ring{});
        }
    };
    std::vector<Ring> outer, lineRings;
    std::vector<bool> isHole;
    c.textOfArea.clear();
    readRings(f.paths[areas], outer, nullptr, &c.textOfArea);
    readRings(f.paths[lines], lineRings, &isHole, nullptr);
    c.outerOfArea = outer;
    c.holesOfArea.assign(outer.size(), {});
    c.holeTaken.assign(lineRings.size(), false);
    std::vector<double> size(outer.size());
    for (size_t a = 0; a < outer.size(); ++a) size[a] = std::fabs(ringArea(outer[a].x, outer[a].y));
    for (size_t h = 0; h < lineRings.size(); ++h) {
        if (!isHole[h]) continue;
        const double own = std::fabs(ringArea(lineRings[h].x, lineRings[h].y));
        size_t best = outer.size();
        for (size_t a = 0; a < outer.size(); ++a)
            if (size[a] > own && ringInside(lineRings[h], outer[a]) && (best == outer.size() || size[a] < size[best]))
                best = a;
        if (best == outer.size()) continue;
        c.holesOfArea[best].push_back(lineRings[h]);
        c.holeTaken[h] = true;
    }
}

// A point inside an area at the height y: the middle of the widest piece
// of the line across the area at that height (between the crossings of its
// outer ring and its holes, taken in pairs from the left); false when the
// line misses the area.
bool pointAcross(double y, const Ring& outer, const std::vector<Ring>& holes, double& px) {
    std::vector<double> cuts;
    const auto cross = [&](const Ring& r) {
        for (size_t k = 0; k + 1 < r.x.size(); ++k) {
            const double y0 = r.y[k], y1 = r.y[k + 1];
            if ((y0 <= y) == (y1 <= y)) continue;
            cuts.push_back(r.x[k] + (y - y0) / (y1 - y0) * (r.x[k + 1] - r.x[k]));
        }
    };
    cross(outer);
    for (const Ring& h : holes) cross(h);
    std::sort(cuts.begin(), cuts.end());
    double widest = 0.0;
    for (size_t k = 0; k + 1 < cuts.size(); k += 2) {
        if (cuts[k + 1] - cuts[k] <= widest) continue;
        widest = cuts[k + 1] - cuts[k];
        px = 0.5 * (cuts[k] + cuts[k + 1]);
    }
    return widest > 0.0;
}

// The label point of an area with holes: the area's text stands at the
// mean of its outer ring's vertices, which may lie in one of its holes (a
// lake's island in its middle); such a point moves across, at its height,
// into the area (else to the height of the ring's middle), so that a GIS
// finds the label in its area.
void labelInArea(const Conversion& c, const std::string& text, double& x, double& y) {
    const auto in = [&](const Ring& r) { return TLV::INPOLYN(x, y, r.x, r.y, static_cast<int32_t>(r.x.size())); };
    for (size_t a = 0; a < c.holesOfArea.size() && a < c.outerOfArea.size() && a < c.textOfArea.size(); ++a) {
        const Ring& outer = c.outerOfArea[a];
        const std::vector<Ring>& holes = c.holesOfArea[a];
        if (holes.empty() || c.textOfArea[a] != text || outer.x.empty() || !in(outer)) continue;
        if (std::none_of(holes.begin(), holes.end(), in)) return;
        double px = x;
        const auto [low, high] = std::minmax_element(outer.y.begin(), outer.y.end());
        const double middle = 0.5 * (*low + *high);
        if (pointAcross(y, outer, holes, px)) {
            x = px;
        } else if (pointAcross(middle, outer, holes, px)) {
            x = px;
            y = middle;
        }
        return;
    }
}

// A failure of the conversion: the device status 4 and "arcspool".
void failed(int32_t& status) {
    ARCDEV.status = 4;
    if (status <= 0) status = 0;
    CATERR("arcspool");
}

// The shapefile created with its columns; false after its message (a file
// that cannot be created: the file and the system's reason, said once for
// the export).
bool readyToWrite(ShapeOutput& out, const std::string& name, const std::vector<Column>& columns,
                  int32_t& status) {
    if (!out.created()) {
        int32_t shown = 0;
        FILEFAILURE::show("GRAPHIK", 30, FIXEDTEXT::trimRight(name), std::string_view(out.reason()), shown);
        PLOTDEV::noteRefusalSaid();
        failed(status);
        return false;
    }
    if (!out.addColumns(columns)) {
        const std::string n = FIXEDTEXT::trimRight(name);
        TLV::DAFFIRM((std::string(english() ? "Error during attempt to create " : "Fehler beim Erstellen von ") + n)
                         .substr(0, 100),
                     1);
        failed(status);
        return false;
    }
    return true;
}

std::string shapeName(const Conversion& c, int32_t kind, int32_t layer) {
    const TLV::PlotLayers& t = TLV::DRAW.plotLayers;
    static constexpr char kSuffix[] = {'l', 'g', 'p'};
    const char suffix = kSuffix[kind - 1];
    if (!PLOTDEV::ARCSET.extendedNames) return c.base + t.codes[static_cast<size_t>(layer - 1)] + suffix + ".shp";
    std::string part;
    GEOUTILS::GEOFNAME(t.names[static_cast<size_t>(layer - 1)], part);
    return c.base + "_" + FIXEDTEXT::trimRight(part) + "_" + suffix + ".shp";
}

std::string listingLine(const std::string& file, int32_t records, const char* type, const std::string& layer) {
    const size_t cut = file.find_last_of(INSTALL.pathSeparator);
    char count[16];
    std::snprintf(count, sizeof count, "%9d", records);
    return FIXEDTEXT::fit(cut == std::string::npos ? file : file.substr(cut + 1), 32) + count + " " +
           FIXEDTEXT::fit(type, 10) + "  " + FIXEDTEXT::fit(layer, 32);
}

// One text file of a layer into its shapefile.
// The columns of a layer's table: plain, the cells of a parameter or
// boundary map, or labelled (X, Y, PNAME and the attribute texts, whose
// number goes to texts).
std::vector<Column> tableColumns(bool points, bool cells, bool boundaries, bool labelled, bool wells, int32_t most,
                                 bool narrow, int32_t& texts) {
    std::vector<Column> columns = plainColumns(points);
    texts = 0;
    if (cells) {
        columns[2].decimals = 3;
        for (const Column& cell : cellColumns(kCellPlaces, narrow, false)) columns.push_back(cell);
    } else if (boundaries) {
        for (const Column& cell : cellColumns(kBoundaryPlaces, narrow, true)) columns.push_back(cell);
    } else if (points || labelled) {
        columns.push_back({"X", FTDouble, 11, 3});
        columns.push_back({"Y", FTDouble, 11, 3});
        columns.push_back({"PNAME", FTString, 16, 0});
        if (points)
            texts = wells && most >= 3 ? most - 1 : most;
        else
            texts = most <= 2 ? 2 : 20;
    }
    static const char* const kAsci[] = {"ASCI1",  "ASCI2",  "ASCI3",  "ASCI4",  "ASCI5",  "ASCI6",  "ASCI7",
                                        "ASCI8",  "ASCI9",  "ASCI10", "ASCI11", "ASCI12", "ASCI13", "ASCI14",
                                        "ASCI15", "ASCI16", "ASCI17", "ASCI18", "ASCI19", "ASCI20"};
    for (int32_t t = 0; t < std::min(texts, 20); ++t)
        columns.push_back({kAsci[t], FTString, points || t < 2 ? 32 : 16, 0});
    if (wells) columns.push_back({"DIFF", FTDouble, 8, 3});
    return columns;
}

// An area's rings as one shape: the outer ring clockwise, the holes that
// lie in it counter-clockwise after it (their first points in starts).
void areaRings(const Conversion& c, size_t at, std::vector<double>& x, std::vector<double>& y,
               std::vector<int>& starts) {
    clockwise(x, y);
    if (at >= c.holesOfArea.size() || c.holesOfArea[at].empty()) return;
    starts.push_back(0);
    for (Ring h : c.holesOfArea[at]) {
        clockwise(h.x, h.y);
        std::reverse(h.x.begin(), h.x.end());
        std::reverse(h.y.begin(), h.y.end());
        starts.push_back(static_cast<int>(x.size()));
        x.insert(x.end(), h.x.begin(), h.x.end());
        y.insert(y.end(), h.y.begin(), h.y.end());
    }
}

bool convertFile(Conversion& c, int32_t kind, int32_t layer, int32_t& status) {
    PLOTDEV::ArcViewDevice::LayerFiles& f = ARCDEV.layers[static_cast<size_t>(layer - 1)];
    const size_t k = static_cast<size_t>(kind - 1);
    const std::string textFile = f.paths[k];
    std::ifstream in(textFile, std::ios::binary);
    if (!in) {
        settingsMessageFor(textFile, status);
        return false;
    }
    const bool points = kind == PLOTDEV::kArcPoints;
    const bool labelled = f.labelled[k];
    const int32_t most = f.mostAttributes[k];
    const bool wells = points && f.observationWells;
    const int type = points ? SHPT_POINT : kind == PLOTDEV::kArcAreas ? SHPT_POLYGON : SHPT_ARC;
    const std::string name = shapeName(c, kind, layer);
    // The cells of a parameter map: the parameter cell table.
    std::string first;
    std::getline(in, first);
    if (first.starts_with(PLOTDEV::kWholeTextTag)) std::getline(in, first);
    in.seekg(0);
    const bool parameters = kind == PLOTDEV::kArcAreas && !labelled && parameterCell(first);
    const bool boundaries = kind == PLOTDEV::kArcAreas && !labelled && boundaryCell(first);
    const bool narrow = narrowKeys();
    // The cells of a map of the layer "mgwl...": the parameter cell table
    // from the elements of the work-area array "cpara" (one a model layer
    // number), when the array exists.
    const bool areas = kind == PLOTDEV::kArcAreas;
    int32_t cpara = 0;
    if (areas && !labelled && !parameters && !boundaries && first.size() >= 76 &&
        field(first, 30, 71).find(':') != std::string::npos && first.compare(72, 4, "mgwl") == 0)
        cpara = MEMNR("cpara");

    const bool cells = parameters || cpara > 0;
    int32_t texts = 0;
    std::vector<Column> columns =
        tableColumns(points, cells, boundaries, labelled, wells, most, narrow, texts);
    // The column TEXT holds the longest text whole (up to the 254
    // characters of a dBase text field).
    {
        TextObject o;
        bool bad = false;
        size_t longest = 0;
        while (nextObject(in, o, bad)) longest = std::max(longest, FIXEDTEXT::trimRight(o.text).size());
        in.clear();
        in.seekg(0);
        columns[7].width = static_cast<int>(std::clamp<size_t>(longest, 32, 254));
    }

    ShapeOutput out(name, type);
    out.box(ARCDEV.xmin, ARCDEV.ymin, ARCDEV.xmax, ARCDEV.ymax);
    if (!readyToWrite(out, name, columns, status)) return false;
    const CELLKEY::KeyWidths keys = cells || boundaries ? cellKeyWidths(in, cpara, boundaries ? 3 : 22)
                                                        : CELLKEY::KeyWidths{};
    TextObject o;
    bool bad = false;
    int row = 0;
    std::string lastLayer(32, ' ');
    const auto wellColumn = static_cast<int>(columns.size()) - 1;
    bool unreadable = false;
    // The place of the object among the objects with points (holes are
    // matched by it).
    size_t place = 0;
    while (nextObject(in, o, bad)) {
        if (!points && o.points < 1) continue;
        const size_t at = place++;
        if (kind == PLOTDEV::kArcLines && at < c.holeTaken.size() && c.holeTaken[at]) continue;
        lastLayer = o.layer;
        const auto writeRow = [&](int r) {
            out.blankRow(r);
            out.integer(r, 0, r + 1);
            out.text(r, 1, FIXEDTEXT::trimRight(o.layer));
            double z = 0.0;
            const bool byLayer = areas && o.layerCell;
            if (!byLayer && !o.z.empty() && readReal(o.z, z))
                out.real(r, 2, z);
            else
                out.empty(r, 2);
            out.integer(r, 3, o.id);
            out.integer(r, 4, o.colour);
            out.integer(r, 5, o.type);
            out.integer(r, 6, o.kind);
            if (!FIXEDTEXT::isBlank(o.text))
                out.text(r, 7, shownText(o.text));
            else
                out.empty(r, 7);
            out.text(r, 8, o.lz);
            if (byLayer && cpara > 0) {
                // The cell's parameter text: the element of its model layer
                // number, laid out as the parameter text behind column 104.
                std::string element(81, ' ');
                int32_t read = 0;
                if (o.modelLayer < 1) {
                    unreadable = true;
                    return;
                }
                MEMRC1(cpara, element, o.modelLayer, o.modelLayer, read);
                if (read > 0) {
                    status = read;
                    unreadable = true;
                    return;
                }
                element.resize(81, ' ');
                return cellValues(out, r, element, kCellPlaces, 22, narrow, keys);
            }
            if (byLayer) return;
            if (cells) return cellValues(out, r, o.rest, kCellPlaces, 22, narrow, keys);
            if (boundaries) return cellValues(out, r, o.rest, kBoundaryPlaces, 3, narrow, keys);
            if (!(points || labelled) || FIXEDTEXT::isBlank(o.rest)) return;
            double v = 0.0;
            if (readReal(field(o.rest, 1, 11), v)) out.real(r, 9, v);
            if (readReal(field(o.rest, 12, 22), v)) out.real(r, 10, v);
            const std::string pname = FIXEDTEXT::trimRight(field(o.rest, 23, 38));
            if (!pname.empty()) out.text(r, 11, pname);
            std::vector<std::string> a = attributeTexts(o.rest, points, std::max(most, 0));
            size_t from = 0;
            bool arrived = false;
            if (wells && most >= 3) {
                if (!a.empty() && a[0] == "<zu") {
                    out.text(r, 7, a[0]);
                    from = 1;
                    arrived = true;
                }
            }
            for (int32_t t = 0; t < texts && from + static_cast<size_t>(t) < a.size(); ++t)
                if (!a[from + static_cast<size_t>(t)].empty()) out.text(r, 12 + t, a[from + static_cast<size_t>(t)]);
            if (wells && !arrived) {
                // The difference of the value and the measured one.
                double zv = 0.0, measured = 0.0;
                const bool hasZ = !o.z.empty() && readReal(o.z, zv);
                const size_t m = most >= 3 ? static_cast<size_t>(most - 2) : static_cast<size_t>(most - 1);
                const bool hasMeasured = most > 0 && m < a.size() && readReal(a[m], measured);
                if (hasZ && hasMeasured) out.real(r, wellColumn, zv - measured);
            }
        };
        if (points) {
            // One point shape (and row) a coordinate pair.
            for (size_t p = 0; p < o.x.size(); ++p) {
                double px = o.x[p], py = o.y[p];
                labelInArea(c, FIXEDTEXT::trimRight(o.text), px, py);
                if (!out.shape(SHPT_POINT, {px}, {py})) {
                    PLOTEXPORT::settingsMessage(30, name, status);
                    failed(status);
                    return false;
                }
                writeRow(row++);
            }
            continue;
        }
        std::vector<double> x = o.x, y = o.y;
        std::vector<int> starts;
        if (type == SHPT_POLYGON) areaRings(c, at, x, y, starts);
        if (!out.shape(type, x, y, starts)) {
            PLOTEXPORT::settingsMessage(30, name, status);
            failed(status);
            return false;
        }
        writeRow(row++);
        if (unreadable) {
            // A cell whose parameter element cannot be read: no table with
            // another cell's or no values.
            if (status <= 0) settingsMessageFor(textFile, status);
            failed(status);
            return false;
        }
    }
    in.close();
    if (bad) {
        settingsMessageFor(textFile, status);
        return false;
    }
    if (!out.unfit().empty())
        TLV::DAFFIRM(FIXEDTEXT::trimRight(name) + (english() ? ": a value does not fit its column, " : ": ein Wert passt nicht in seine Spalte, ") + out.unfit(), 1);
    int32_t ps = 0;
    if (!out.commit(c.projection, ps)) {
        if (ps > 0) {
            status = ps;
        } else {
            PLOTEXPORT::settingsMessage(30, name, status);
        }
        failed(status);
        return false;
    }
    c.written.insert(name);
    c.shapefiles.push_back(name);
    std::error_code ec;
    fs::remove(textFile, ec);
    c.listing.push_back(listingLine(name, row, points ? "Point" : type == SHPT_POLYGON ? "Polygon" : "PolyLine",
                                    lastLayer));
    const std::string prj = name.substr(0, name.size() - 3) + "prj";
    if (c.projection > 0) c.written.insert(prj);
    return true;
}

// The shapefiles of an earlier export of the name that this one did not
// write again (classic names: base NN "l" and "g" for NN 01 to 50); they go
// with the export's set of files.
void removeStale(const Conversion& c) {
    if (PLOTDEV::ARCSET.extendedNames) return;
    std::error_code ec;
    for (const char kind : {'l', 'g'})
        for (int32_t n = 1; n <= 50; ++n) {
            char nn[8];
            std::snprintf(nn, sizeof nn, "%02d", n);
            const std::string stem = c.base + nn + kind;
            if (c.written.count(stem + ".shp") != 0) continue;
            for (const char* e : {".shp", ".shx", ".dbf", ".prj"})
                if (fs::exists(stem + e, ec)) SAFEFILE::removeFile(stem + e);
        }
}

}  // namespace

int32_t projectionOfEpsg(int32_t epsg) {
    for (size_t k = 0; k < kEpsg.size(); ++k)
        if (kEpsg[k] == epsg) return static_cast<int32_t>(k + 1);
    return 0;
}

void clockwise(std::vector<double>& x, std::vector<double>& y) {
    const size_t n = std::min(x.size(), y.size());
    double twice = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const size_t j = (k + 1) % n;
        twice += x[k] * y[j] - x[j] * y[k];
    }
    if (twice > 0.0) {
        std::reverse(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
        std::reverse(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
    }
}

void settingsMessageFor(const std::string& path, int32_t& status) {
    CatValues v;
    v.a(path.substr(0, std::min<size_t>(path.size(), 64)), 64);
    CATMESS("TALVERON", 30, v, status);
    if (status <= 0) status = 1;
    ARCDEV.status = 4;
    CATERR("arcspool");
}

namespace {

// The shapefiles of the last conversion, for the box that names them.
std::vector<std::string> g_shapefilesWritten;

}  // namespace

void ARCSPOOL(std::string_view output, std::span<double>, std::span<double>, int32_t, int32_t& status) {
    status = 0;
    g_shapefilesWritten.clear();
    Conversion c;
    const std::string o = FIXEDTEXT::trimRight(output);
    c.base = o.size() > 4 ? o.substr(0, o.size() - 4) : o;
    int32_t epsg = 0;
    if (shapeExportServices().projectEpsg != nullptr) {
        // A project without a control table has no EPSG code (status -1).
        shapeExportServices().projectEpsg(epsg, status);
        if (status > 0) return failed(status);
        status = 0;
    }
    c.projection = epsg > 0 ? projectionOfEpsg(epsg) : 0;
    c.listing.push_back(english() ? "Filename" + std::string(26, ' ') + "Records Shape Type  Layer"
                                  : "Dateiname" + std::string(25, ' ') + "Records Shape Type  Layer");
    const TLV::PlotLayers& t = TLV::DRAW.plotLayers;
    for (int32_t layer = 1; layer <= std::min(t.count, PLOTDEV::ArcViewDevice::kLayers); ++layer) {
        const PLOTDEV::ArcViewDevice::LayerFiles& f = ARCDEV.layers[static_cast<size_t>(layer - 1)];
        matchHoles(c, f);
        for (const int32_t kind : {PLOTDEV::kArcPoints, PLOTDEV::kArcAreas, PLOTDEV::kArcLines}) {
            if (!f.inUse[static_cast<size_t>(kind - 1)]) continue;
            if (kind == PLOTDEV::kArcLines && !c.holeTaken.empty() &&
                std::all_of(c.holeTaken.begin(), c.holeTaken.end(), [](bool t) { return t; })) {
                // Lines that are all holes of the areas: no line shapefile.
                std::error_code ec;
                fs::remove(f.paths[static_cast<size_t>(kind - 1)], ec);
                continue;
            }
            if (!convertFile(c, kind, layer, status)) return;
        }
    }
    const std::string listing = c.base + ".shl";
    if (!SAFEFILE::writeFile(listing, PLOTEXPORT::crlfText(c.listing))) {
        settingsMessageFor(listing, status);
        return;
    }
    removeStale(c);
    g_shapefilesWritten = c.shapefiles;
    status = 0;
}

namespace {

using PLOTEXPORT::EXPORT;
using PLOTEXPORT::ExportBlock;

// The plot file of the redraw: the temporary folder, the output name and
// ".arc"; the device's text files begin with it.
std::string g_drawFile;

// The output file's folder ("." for a bare name) and its name.
struct FileParts {
    std::string folder, name;
};
FileParts partsOf(const std::string& file) {
    const size_t cut = file.find_last_of(INSTALL.pathSeparator);
    if (cut == std::string::npos) return {".", file};
    return {cut == 0 ? file.substr(0, 1) : file.substr(0, cut), file.substr(cut + 1)};
}

// Why the folder takes no new file (the system's error number), 0 when it
// does: a folder that is not there, a path under a regular file or a
// folder without the right to write in it.
int folderRefusal(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return errno != 0 ? errno : ENOENT;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno != 0 ? errno : EACCES;
    return 0;
}

// Before the questions: an output folder that takes no file is said, with
// the file and the reason, and nothing is asked (no scale is said written
// as asked of a file that will not be written), nothing drawn.
bool shpBeforeQuestions(const ExportBlock& block, int32_t& status) {
    const std::string file = FIXEDTEXT::trimRight(block.file);
    if (const int refusal = folderRefusal(partsOf(file).folder); refusal != 0) {
        FILEFAILURE::show("GRAPHIK", 30, file, refusal, status);
        PLOTDEV::noteRefusalSaid();
        return false;
    }
    return true;
}

bool shpBeforeDraw(const ExportBlock& block, int32_t& status) {
    const PLOTEXPORT::PlotSettings& s = EXPORT.shp;
    PLOTDEV::ARCSET.labelling = s.option1;
    // The labels of lines follow "Label contour lines" on this device.
    DISPLAY::MAPREDRAW.arcValueText = s.option1;
    DISPLAY::SECTIONREDRAW.arcValueText = s.option1;
    PLOTDEV::ARCSET.extendedNames = SETTINGS.extshape;
    PLOTDEV::ARCSET.outputFile = FIXEDTEXT::trimRight(block.file);
    if (!s.option2) {
        // No coordinates: the frame without labels, and no coordinates layer.
        TLV::DRAW.plotPage.coordinateFrameMode = 3;
        TLV::BLOCK.frameMark = 3;
    }
    PLOTDEV::GRVLAYER(PLOTEXPORT::blockLayers(block, true), status);
    if (status > 0) return false;
    const std::string file = FIXEDTEXT::trimRight(block.file);
    const TLV::PlotLayers& t = TLV::DRAW.plotLayers;
    if (t.count == 1 && t.codes[0] == " 0") {
        TLV::DAFFIRM(english() ? "The file " + file + " must contain at least 1 layer!"
                               : "Die Datei " + file + " muss mindestens 1 Layer enthalten!",
                     1);
        status = 0;
        return false;
    }
    // The layers' text files are drawn in the temporary folder first (the
    // output folder was found to take files before the questions).
    std::string folder;
    if (!TLV::folderOf("geotmp", folder, status)) return false;
    std::string name = partsOf(file).name;
    name = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    g_drawFile = folder + FIXEDTEXT::trimRight(name.substr(0, 32)) + ".arc";
    return true;
}

std::string shpDrawFile(const ExportBlock&) {
    return g_drawFile;
}

void shpAbandon() {
    ARCDEV.status = 4;
    PLOTDEV::GRVSTP();
}

bool shpFailed() {
    return ARCDEV.status != 0;
}

// The conversion of the text files; a failure of the device or of the
// conversion names the output file (GRAPHIK 30).
bool shpAfterClose(const ExportBlock& block, int32_t& status) {
    status = 0;
    // The parameter values of a parameter map's cells (in the text files,
    // which the conversion reads at once), then the conversion.
    {
        const SAFEFILE::Direct direct;
        fillCells(status);
    }
    if (status <= 0) ARCSPOOL(block.file, block.x, block.y, block.maxPoints, status);
    if (status > 0 || ARCDEV.status != 0) {
        int32_t shown = 0;
        PLOTEXPORT::reportSaved(block.file, true, shown);
        if (status <= 0) status = shown;
        return false;
    }
    return true;
}

// The listing and the shapefiles the conversion wrote.
std::string shpSavedFiles(const ExportBlock& block) {
    const std::string o = FIXEDTEXT::trimRight(block.file);
    return PLOTEXPORT::listedFiles((o.size() > 4 ? o.substr(0, o.size() - 4) : o) + ".shl", g_shapefilesWritten, true);
}

}  // namespace

const PLOTEXPORT::MapExportDevice& shapeDevice() {
    static const PLOTEXPORT::MapExportDevice d = [] {
        PLOTEXPORT::MapExportDevice m{
            TLV::kDeviceArcView, "arcplot", &EXPORT.shp, shpBeforeQuestions, nullptr, shpBeforeDraw, shpAbandon, shpFailed,
            shpAfterClose,       false,     shpDrawFile};
        m.savedFiles = shpSavedFiles;
        return m;
    }();
    return d;
}

void ARCPLOT(const PLOTEXPORT::ExportBlock& block, float& exaggeration, int32_t& status) {
    PLOTEXPORT::exportMap(shapeDevice(), block, exaggeration, status);
}

}  // namespace SHAPE
