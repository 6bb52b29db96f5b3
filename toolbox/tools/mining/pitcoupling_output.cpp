// The coupling tables and shapefiles of the pit-lake coupling: PARA (the
// elements in the lake), check (the active elements with their coupling
// values), RAST (the lake and its boundary-node records) and paraorig (the
// active elements' geometry).
//
// Each output is written as the safe replace writes a shapefile set: made
// in a staging folder beside the data folder's tables, closed, its headers
// read back, put on disk and in place as one set only when every column,
// record and shape was written. A real goes in by the one rule of the
// number fields (dbfnumbers.h): with fewer decimals where its column is too
// narrow, whole in a column widened when the set is finished; a value
// wider than a key or text column is refused with a message, and a failed attribute or shape write (a full disk at the last
// record or at the header update included), a failed create or a failed
// placing removes the staged files, keeps the first failure and leaves an
// earlier output as it was.

#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/dbfnumbers.h"
#include "foundation/dbase/tablelock.h"
#include "pitcoupling.h"
#include "foundation/base/routine.h"
#include "foundation/formats/shapeio.h"
#include "foundation/formats/shapeset.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/tools/contour/isomax.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/util/paranames.h"

namespace PITCOUPLING {

namespace {

namespace fs = std::filesystem;

bool english() {
    return INSTALL.language == 1;
}

void boxCut(const std::string& text) {
    TLV::DAFFIRM(text.substr(0, std::min<size_t>(80, text.size())), 1);
}

struct Column {
    const char* name;
    DBFFieldType type;
    int width, decimals;
};

// A value of one cell of a record: nothing (blank), a whole number, a real
// or a text.
using Value = std::variant<std::monostate, int32_t, double, std::string>;

// The text a value takes in its column; false when it is wider.
bool fits(const Column& c, const Value& v, std::string& shown) {
    char b[64];
    if (const auto* i = std::get_if<int32_t>(&v)) {
        std::snprintf(b, sizeof b, "%d", *i);
    } else if (const auto* d = std::get_if<double>(&v)) {
        // Every finite real goes in (with fewer decimals, or widened).
        shown = "nan";
        return std::isfinite(*d);
    } else if (const auto* t = std::get_if<std::string>(&v)) {
        shown = *t;
        return static_cast<int>(FIXEDTEXT::trimRight(*t).size()) <= c.width;
    } else {
        return true;
    }
    shown = b;
    return static_cast<int>(shown.size()) <= c.width;
}

// One output: the table and, for all but RAST, its shapefile, written as
// one set through the safe replace (shapeset.h).
class CouplingOutput {
  public:
    CouplingOutput(std::string target, bool shapes) : target_(std::move(target)), shapes_(shapes) {
        const std::string stem = target_.substr(0, target_.size() - 4);
        created_ = writer_.create(stem, shapes_ ? SHPT_POLYGONZ : SHPT_NULL, problem_);
    }
    CouplingOutput(const CouplingOutput&) = delete;
    CouplingOutput& operator=(const CouplingOutput&) = delete;

    bool created() const { return created_; }
    // Why the files could not be made.
    const std::string& reason() const { return problem_; }

    bool columns(const std::vector<Column>& list) {
        columns_ = list;
        for (const Column& c : list)
            if (DBFAddField(writer_.table(), c.name, c.type, c.width, c.decimals) < 0)
                return failed("column " + std::string(c.name));
        return true;
    }
    // One record: a value per column (blank values are left blank).
    bool record(const std::vector<Value>& values) {
        DBFHandle dbf = writer_.table();
        const int row = records_;
        bool any = false;
        for (size_t k = 0; k < columns_.size() && k < values.size(); ++k) {
            const Column& c = columns_[k];
            const Value& v = values[k];
            std::string shown;
            if (!fits(c, v, shown)) {
                refused_ = true;
                return failed(std::string(english() ? "the value " : "der Wert ") + FIXEDTEXT::trimRight(shown) +
                              (english() ? " does not fit the column " : " passt nicht in die Spalte ") + c.name +
                              (english() ? " (width " : " (Breite ") + std::to_string(c.width) + ")");
            }
            int ok = 1;
            const int col = static_cast<int>(k);
            if (const auto* i = std::get_if<int32_t>(&v)) ok = DBFWriteIntegerAttribute(dbf, row, col, *i);
            else if (const auto* d = std::get_if<double>(&v)) ok = numbers_.put(dbf, row, col, *d) != NUMBERFIT::Fit::NoNumber && !numbers_.failed();
            else if (const auto* t = std::get_if<std::string>(&v))
                ok = DBFWriteStringAttribute(dbf, row, col, FIXEDTEXT::fit(*t, static_cast<size_t>(c.width)).c_str());
            else
                continue;
            any = true;
            if (!ok) return failed("record " + std::to_string(row + 1) + ", column " + c.name);
        }
        if (!any && !columns_.empty() && !DBFWriteNULLAttribute(dbf, row, 0))
            return failed("record " + std::to_string(row + 1));
        ++records_;
        return true;
    }
    // The outline of an element as a closed ring at its bottom.
    bool outline(const PitElement& p) {
        const double hx = p.dx / 2.0, hy = p.dy / 2.0;
        double x[5] = {p.xc - hx, p.xc - hx, p.xc + hx, p.xc + hx, p.xc - hx};
        double y[5] = {p.yc - hy, p.yc + hy, p.yc + hy, p.yc - hy, p.yc - hy};
        double z[5];
        for (double& v : z) v = p.zbot;
        SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGONZ, 5, x, y, z);
        if (o == nullptr) return failed("shape " + std::to_string(shapesWritten_ + 1));
        const int at = SHPWriteObject(writer_.shapes(), -1, o);
        SHPDestroyObject(o);
        if (at < 0) return failed("shape " + std::to_string(shapesWritten_ + 1));
        ++shapesWritten_;
        return true;
    }
    // Closes the files, reads their headers back and puts them in place as
    // one set.
    bool commit() {
        if (shapes_ && shapesWritten_ != records_) return failed("shapes");
        std::string reason;
        if (!writer_.finish(reason, numbers_.widening())) return failed(reason);
        return true;
    }
    const std::string& problem() const { return problem_; }
    bool refused() const { return refused_; }
    // The columns of an existing table in its own kinds, widths and
    // decimals, in its order (the names kept in the output).
    bool columnsOf(DBFHandle source) {
        const int n = DBFGetFieldCount(source);
        names_.assign(static_cast<size_t>(n), std::string());
        columns_.clear();
        for (int k = 0; k < n; ++k) {
            char name[12] = {};
            int width = 0, decimals = 0;
            const DBFFieldType type = DBFGetFieldInfo(source, k, name, &width, &decimals);
            names_[static_cast<size_t>(k)] = name;
            if (DBFAddNativeFieldType(writer_.table(), name, DBFGetNativeFieldType(source, k), width, decimals) < 0)
                return failed("column " + std::string(name));
            columns_.push_back({nullptr, type, width, decimals});
        }
        for (size_t k = 0; k < columns_.size(); ++k) columns_[k].name = names_[k].c_str();
        return true;
    }
    // A record of the source table copied byte for byte (its deletion
    // mark included).
    bool copy(DBFHandle source, int record) {
        const char* tuple = DBFReadTuple(source, record);
        if (tuple == nullptr || !DBFWriteTuple(writer_.table(), records_, const_cast<char*>(tuple)))
            return failed("record " + std::to_string(records_ + 1));
        ++records_;
        return true;
    }

  private:
    // Keeps the first failure, with the reason of a write that failed.
    bool failed(const std::string& what) {
        const std::string said = SHAPEIO::takeError();
        if (problem_.empty()) problem_ = said.empty() ? what : what + ": " + said;
        writer_.discard();
        return false;
    }

    std::string target_;
    bool shapes_ = false;
    SHAPESET::Writer writer_;
    DBASE::DbfNumbers numbers_;
    bool created_ = false;
    std::vector<Column> columns_;
    std::vector<std::string> names_;
    int records_ = 0, shapesWritten_ = 0;
    std::string problem_;
    bool refused_ = false;
};

// The local-grid column: numeric of width 2 with two-character magnifier
// codes, else one character.
Column lupeColumn() {
    return TLVDATA.lupewidth == 2 ? Column{"LUPE", FTInteger, 2, 0} : Column{"LUPE", FTString, 1, 0};
}
Value lupeValue(int32_t lgrid) {
    static constexpr char kCodes[] = "123456789abcdefghijklmnopqrstuv";
    if (TLVDATA.lupewidth == 2) return lgrid;
    if (TLVDATA.lupewidth != 1 || lgrid == 0) return std::string(" ");
    // A number without a character does not fit the column.
    if (lgrid < 1 || lgrid > 31) return std::to_string(lgrid);
    return std::string(1, kCodes[lgrid - 1]);
}

Value real(float v) {
    return static_cast<double>(v);
}

// The data folder path of the output.
bool pathOf(const char* name, std::string& path, int32_t& status) {
    std::string folder;
    if (!TLV::folderOf("geodbs", folder, status)) return false;
    path = folder + FIXEDTEXT::trimRight(data().options.prefix) + name;
    return true;
}

// The elements from the last to the first that meet the condition.
template <typename Condition>
std::vector<int32_t> rowsOf(Condition condition) {
    std::vector<int32_t> rows;
    const std::vector<PitElement>& el = data().elements;
    for (size_t e = el.size(); e-- > 0;)
        if (el[e].lgrid >= 0 && condition(el[e])) rows.push_back(static_cast<int32_t>(e + 1));
    return rows;
}

using RowValues = std::vector<Value> (*)(const PitElement&, int32_t, bool&);

// The common sequence of a writer; status above 0 after a failure, its
// message shown.
void writeOutput(const char* name, bool shapes, std::vector<Column> list,
                 const std::vector<std::vector<Value>>& records, const std::vector<int32_t>& shapeRows,
                 bool conversionFailed, int32_t& status) {
    status = 0;
    std::string path;
    if (!pathOf(name, path, status)) {
        if (status <= 0) status = 1;
        CATERR("writepara");
        return;
    }
    CouplingOutput out(path, shapes);
    if (!out.created()) {
        boxCut("Error during attempt to create " + path);
        TLV::DAFFIRM(english() ? "The file " + path + " is not written: " + out.reason() + "."
                               : "Die Datei " + path + " wird nicht geschrieben: " + out.reason() + ".",
                     1);
        status = 1;
        CATERR("writepara");
        return;
    }
    bool ok = out.columns(list);
    for (size_t r = 0; ok && r < records.size(); ++r) ok = out.record(records[r]);
    for (size_t r = 0; ok && shapes && r < shapeRows.size(); ++r)
        ok = out.outline(data().elements[static_cast<size_t>(shapeRows[r] - 1)]);
    if (ok && conversionFailed) ok = false;
    if (ok) ok = out.commit();
    if (!ok) {
        const std::string what = conversionFailed && out.problem().empty()
                                     ? std::string(english() ? "a conductivity that cannot be split"
                                                             : "eine Leitf\xE4higkeit, die sich nicht zerlegen l\xE4sst")
                                     : out.problem();
        TLV::DAFFIRM(english() ? "The file " + path + " is not written: " + what + "."
                               : "Die Datei " + path + " wird nicht geschrieben: " + what + ".",
                     1);
        status = 1;
        CATERR("writepara");
        return;
    }
    boxCut("File " + path + " successfully written.");
}

// The widths of the cell key (IS, JZ, MG and IDX) of the model's tables:
// those that hold the most columns, rows and layers of its grids, the
// loaded run's main grid and local grids and the project's grid where the
// tool box has loaded it, as the engine writes them (3, 3 and 2 within 999
// columns and rows and 99 layers).
CELLKEY::KeyWidths modelKeyWidths() {
    int64_t columns = GEOISOL::mainColumns(), rows = GEOISOL::mainRows(), layers = GEOISOL::mainLayers();
    const int32_t grids = std::clamp(GEOISOL::refinementCount(), 0, GRID::kMagnifiers);
    for (int32_t k = 1; k <= grids; ++k) {
        const GEOISOL::Refinement f = GEOISOL::refinement(k);
        if (!f.active) continue;
        columns = std::max<int64_t>(columns, f.columns);
        rows = std::max<int64_t>(rows, f.rows);
        layers = std::max<int64_t>(layers, f.layers);
    }
    const CELLKEY::KeyWidths run = CELLKEY::keyWidths(columns, rows, layers);
    const GRID::GridDescription& g = GRID::gridDescription();
    if (g.mx == 0) return run;
    const CELLKEY::KeyWidths project = GRID::cellKeyWidths(g);
    return {std::max(run.column, project.column), std::max(run.row, project.row), std::max(run.layer, project.layer)};
}

// The key columns IS, JZ and MG in the widths of the model's cell key.
std::vector<Column> keyColumns(const CELLKEY::KeyWidths& w) {
    return {lupeColumn(), {"IS", FTInteger, w.column, 0}, {"JZ", FTInteger, w.row, 0}, {"MG", FTInteger, w.layer, 0}};
}

// IDX holds the magnifier and the cell in 12 places with one decimal, one
// more for each place the key is wider.
std::vector<Column> paraColumns(size_t count, const CELLKEY::KeyWidths& w) {
    std::vector<Column> c = keyColumns(w);
    c.insert(c.end(), {{"ZU", FTDouble, 7, 2},
                       {"M1", FTDouble, 6, 2},
                       {"KF1", FTDouble, 3, 1},
                       {"KE1", FTInteger, 3, 0},
                       {"IDX", FTDouble, 12 + w.extra(), 1}});
    c.resize(count);
    return c;
}

// The boundary nodes table the engine reads for the model (its table
// prefix, the first four characters of the project code, and "rast.dbf"),
// when the RAST output would fall on it and it is there.
bool isTheModelsBoundaryTable(const std::string& path) {
    const std::string model = GRID::tablePrefix(data().options.code);
    std::error_code ec;
    return !model.empty() && model == FIXEDTEXT::trimRight(data().options.prefix) && fs::is_regular_file(path, ec);
}

// The stem of a boundary's name: its first three characters, in lower
// case, as the engine names a boundary.
std::string stemOf(std::string_view name) {
    return FIXEDTEXT::lowerCopy(FIXEDTEXT::fit(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(std::string(name))), 3));
}

// The lake's records joined into the model's own boundary nodes table,
// after the user has agreed: the table's rows are kept byte for byte
// (those of the lake's stem from an earlier coupling replaced), the
// lake's rows follow in the table's own columns, and the table is edited
// under its lock and put in place whole. "No" keeps the table as it was.
// A value the lake needs that the table has no column for, or that its
// column cannot hold, is refused with a message and the table stays.
void joinIntoTheModel(const std::string& path, const std::vector<Column>& list,
                      const std::vector<std::vector<Value>>& records, bool conversionFailed, int32_t& status) {
    status = 0;
    const std::string lake = stemOf(data().options.prefix);
    auto refuse = [&](const std::string& what) {
        TLV::DAFFIRM(english() ? "The file " + path + " is not written: " + what + "."
                               : "Die Datei " + path + " wird nicht geschrieben: " + what + ".",
                     1);
        status = 1;
        CATERR("writepara");
    };
    if (conversionFailed)
        return refuse(english() ? "a conductivity that cannot be split"
                                : "eine Leitf\xE4higkeit, die sich nicht zerlegen l\xE4sst");
    TABLELOCK::Lock lock;
    if (!lock.take(path, TABLELOCK::Mode::Edit, "writepara", status)) return;
    DBFHandle source = DBFOpen(path.c_str(), "rb");
    if (source == nullptr) return refuse(english() ? "it cannot be read" : "sie kann nicht gelesen werden");
    struct Closer {
        DBFHandle h;
        ~Closer() { DBFClose(h); }
    } closer{source};
    const int nameField = DBFGetFieldIndex(source, "NAME");
    if (nameField < 0) return refuse(english() ? "it has no field NAME" : "sie hat kein Feld NAME");
    const int count = DBFGetRecordCount(source);
    int earlier = 0;
    for (int r = 0; r < count; ++r)
        if (stemOf(DBFReadStringAttribute(source, r, nameField)) == lake) ++earlier;
    const std::string rows = std::to_string(records.size());
    const std::string question =
        english() ? path + " is the model's boundary nodes table. Join the lake " + lake + " into it (" + rows +
                        " rows" + (earlier > 0 ? ", in place of its " + std::to_string(earlier) + " rows of " + lake : "") +
                        ")?"
                  : path + " ist die Randbedingungstabelle des Modells. Den See " + lake + " hinzuf\xFCgen (" + rows +
                        " Zeilen" +
                        (earlier > 0 ? ", anstelle seiner " + std::to_string(earlier) + " Zeilen von " + lake : "") +
                        ")?";
    if (!TLV::DAFFIRM(question, 3)) {
        TLV::DAFFIRM(english() ? "The model's table " + path + " is kept: the lake's records are not written."
                               : "Die Tabelle des Modells " + path +
                                     " bleibt, wie sie ist: die Zeilen des Sees werden nicht geschrieben.",
                     1);
        return;
    }
    // The lake's values in the table's columns; the head row of the lake
    // carries column, row and layer 0.
    std::vector<std::vector<std::pair<int, Value>>> placed;
    for (size_t r = 0; r < records.size(); ++r) {
        std::vector<std::pair<int, Value>> row;
        for (size_t k = 0; k < list.size() && k < records[r].size(); ++k) {
            Value v = records[r][k];
            const std::string name = list[k].name;
            if (r == 0 && (name == "IS" || name == "JZ" || name == "MG")) v = int32_t{0};
            if (std::holds_alternative<std::monostate>(v)) continue;
            if (const auto* t = std::get_if<std::string>(&v); t != nullptr && FIXEDTEXT::trimRight(*t).empty()) continue;
            const int at = DBFGetFieldIndex(source, name.c_str());
            // The coordinates and texts of a row are for people; a table
            // without their columns takes the row without them.
            if (at < 0 && (name == "X" || name == "Y" || name == "BILG" || name == "NAME_EXT" || name == "COM"))
                continue;
            if (at < 0)
                return refuse(english() ? "it has no field " + name + " for the lake's records"
                                        : "sie hat kein Feld " + name + " f\xFCr die Zeilen des Sees");
            row.emplace_back(at, v);
        }
        placed.push_back(std::move(row));
    }
    CouplingOutput out(path, false);
    if (!out.created()) return refuse(out.reason());
    bool ok = out.columnsOf(source);
    for (int r = 0; ok && r < count; ++r)
        if (stemOf(DBFReadStringAttribute(source, r, nameField)) != lake) ok = out.copy(source, r);
    const int fields = DBFGetFieldCount(source);
    for (size_t r = 0; ok && r < placed.size(); ++r) {
        std::vector<Value> values(static_cast<size_t>(fields));
        for (const auto& [at, v] : placed[r]) values[static_cast<size_t>(at)] = v;
        ok = out.record(values);
    }
    if (ok) ok = out.commit();
    if (!ok) return refuse(out.problem());
    boxCut("File " + path + " successfully written.");
}

}  // namespace

bool splitConductivity(float value, float& mantissa, int32_t& exponent) {
    mantissa = 0.0f;
    exponent = 0;
    if (!std::isfinite(value) || value < 0.0f) return false;
    char b[32];
    std::snprintf(b, sizeof b, "%.1E", static_cast<double>(value));
    const std::string text = b;
    const size_t e = text.find('E');
    if (e == std::string::npos) return false;
    char* end = nullptr;
    const double m = std::strtod(text.substr(0, e).c_str(), &end);
    const long x = std::strtol(text.c_str() + e + 1, &end, 10);
    if (end == text.c_str() + e + 1 || x < -99 || x > 99) return false;
    mantissa = static_cast<float>(m);
    exponent = static_cast<int32_t>(x);
    return true;
}

void WRITECUTPARA(int32_t& status) {
    // The PARA output falls on the model's global parameter table where the
    // model reads it under that name (its prefix and "para.dbf", read
    // while neither folder holds the table of the one-character code 0,
    // exampar0.dbf, or hrspara0.dbf for a prefix of fewer than four
    // letters): it is replaced only after the user has agreed.
    {
        std::string path, dataFolder, sharedFolder;
        if (!pathOf("para.dbf", path, status)) {
            if (status <= 0) status = 1;
            CATERR("writepara");
            return;
        }
        const std::string model = GRID::tablePrefix(data().options.code);
        std::error_code ec;
        if (!model.empty() && model == FIXEDTEXT::trimRight(data().options.prefix) && fs::is_regular_file(path, ec)) {
            int32_t found = 0;
            TLV::tableFolders(dataFolder, sharedFolder, found);
            bool zero = false;
            for (const std::string& folder : {dataFolder, sharedFolder})
                if (!folder.empty() &&
                    fs::is_regular_file(folder + PARAFILE::oneCharacterNames(model, '0').front(), ec))
                    zero = true;
            if (!zero &&
                !TLV::DAFFIRM(english() ? path + " is the model's parameter table. Replace it?"
                                        : path + " ist die Parametertabelle des Modells. Ersetzen?",
                              3)) {
                TLV::DAFFIRM(english() ? "The model's table " + path + " is kept: the elements in the lake are not written."
                                       : "Die Tabelle des Modells " + path +
                                             " bleibt, wie sie ist: die Elemente im See werden nicht geschrieben.",
                             1);
                status = 0;
                return;
            }
        }
    }
    const std::vector<int32_t> rows = rowsOf([](const PitElement& p) { return p.inlake != 0; });
    std::vector<std::vector<Value>> records;
    bool conversionFailed = false;
    const CELLKEY::KeyWidths keys = modelKeyWidths();
    for (int32_t e : rows) {
        const PitElement& p = data().elements[static_cast<size_t>(e - 1)];
        float m = 0.0f;
        int32_t x = 0;
        if (!splitConductivity(p.kf, m, x)) conversionFailed = true;
        const double idx = CELLKEY::cellIndex(keys, p.lgrid, p.col, p.row, p.layer);
        records.push_back({lupeValue(p.lgrid), p.col, p.row, p.layer, real(p.zbot), real(p.thick), real(m), x, idx});
    }
    writeOutput("para.dbf", true, paraColumns(9, keys), records, rows, conversionFailed, status);
}

void WRITEORIGPARA(int32_t& status) {
    const std::vector<int32_t> rows = rowsOf([](const PitElement& p) { return p.active(); });
    std::vector<std::vector<Value>> records;
    for (int32_t e : rows) {
        const PitElement& p = data().elements[static_cast<size_t>(e - 1)];
        records.push_back({lupeValue(p.lgrid), p.col, p.row, p.layer, real(p.zbot), real(p.thick)});
    }
    writeOutput("paraorig.dbf", true, paraColumns(6, modelKeyWidths()), records, rows, false, status);
}

void WRITECHECKPARA(int32_t& status) {
    std::vector<Column> list = keyColumns(modelKeyWidths());
    list.insert(list.end(), {{"ZU", FTDouble, 7, 2},   {"M1", FTDouble, 6, 2},
                                      {"GEL", FTDouble, 6, 2}, {"HV", FTString, 2, 0},   {"RAND", FTInteger, 1, 0},
                                      {"OBEN", FTInteger, 1, 0}, {"ZMIN", FTDouble, 7, 2}, {"HFL", FTDouble, 7, 2},
                                      {"VFL", FTDouble, 7, 2}, {"IND", FTInteger, 8, 0}});
    const std::vector<int32_t> rows = rowsOf([](const PitElement& p) { return p.active(); });
    std::vector<std::vector<Value>> records;
    for (int32_t e : rows) {
        const PitElement& p = data().elements[static_cast<size_t>(e - 1)];
        const bool v = p.vercoup != 0, h = p.horcoup != 0;
        const std::string hv = v && h ? "hv" : v ? "v " : h ? "h " : "  ";
        // No qualifying neighbour: the column stays blank rather than hold
        // the marker, which no column of this width can.
        const Value zmin = p.nbtop >= kHeightBound ? Value{} : real(p.nbtop);
        records.push_back({lupeValue(p.lgrid), p.col, p.row, p.layer, real(p.zbot), real(p.thick), real(p.zbed), hv,
                           std::abs(p.edge), std::abs(p.upper), zmin, h ? real(p.hlength) : Value{},
                           v ? real(p.varea) : Value{}, e});
    }
    writeOutput("check.dbf", true, list, records, rows, false, status);
}

void WRITERAST(int32_t& status) {
    const Options& o = data().options;
    const CELLKEY::KeyWidths keys = modelKeyWidths();
    const std::vector<Column> list = {
        {"NAME", FTString, 3, 0}, lupeColumn(), {"IS", FTInteger, keys.column, 0}, {"JZ", FTInteger, keys.row, 0},
        {"MG", FTInteger, keys.layer, 0},  {"ART", FTString, 1, 0}, {"STEU", FTString, 1, 0},  {"ZEIT", FTString, 1, 0},
        {"QMIN", FTDouble, 6, 3}, {"QMINE", FTInteger, 2, 0}, {"QMAX", FTDouble, 6, 3}, {"QMAXE", FTInteger, 2, 0},
        {"HMIN", FTDouble, 6, 1}, {"HMAX", FTDouble, 6, 1}, {"LA", FTDouble, 6, 1},   {"KFK", FTDouble, 3, 1},
        {"KEK", FTInteger, 3, 0}, {"D_R", FTDouble, 6, 1}, {"FL", FTDouble, 8, 1},    {"SOHLE", FTDouble, 6, 1},
        {"BILG", FTString, 8, 0}, {"X", FTDouble, 11, 3},    {"Y", FTDouble, 11, 3},
        {"NAME_EXT", FTString, 16, 0}, {"COM", FTString, 20, 0}};
    const std::string name = o.prefix.substr(0, 3);
    float m = 0.0f;
    int32_t x = 0;
    const bool split = splitConductivity(o.kfcolm, m, x);
    std::vector<std::vector<Value>> records;
    std::vector<Value> lake(list.size());
    lake[0] = name;
    lake[5] = std::string("s");
    lake[6] = std::string("q");
    lake[7] = std::string("s");
    records.push_back(lake);
    for (int32_t e : rowsOf([](const PitElement& p) { return p.vercoup != 0 || p.horcoup != 0; })) {
        const PitElement& p = data().elements[static_cast<size_t>(e - 1)];
        for (int kind = 0; kind < 2; ++kind) {
            if ((kind == 0 && p.vercoup == 0) || (kind == 1 && p.horcoup == 0)) continue;
            std::vector<Value> r(list.size());
            r[0] = name;
            r[1] = lupeValue(p.lgrid);
            r[2] = p.col;
            r[3] = p.row;
            r[4] = p.layer;
            r[5] = std::string("s");
            if (kind == 1) r[14] = real(p.hdist);
            r[15] = real(m);
            r[16] = x;
            r[17] = real(o.dcolm);
            r[18] = kind == 0 ? real(p.varea) : real(p.hlength);
            r[19] = kind == 0 ? real(p.vlevel) : real(p.hbottom);
            r[21] = p.xc;
            r[22] = p.yc;
            records.push_back(r);
        }
    }
    std::string path;
    if (!pathOf("rast.dbf", path, status)) {
        if (status <= 0) status = 1;
        CATERR("writepara");
        return;
    }
    if (isTheModelsBoundaryTable(path)) {
        joinIntoTheModel(path, list, records, !split, status);
        return;
    }
    writeOutput("rast.dbf", false, list, records, {}, !split, status);
}

}  // namespace PITCOUPLING
