// The table of ranges of the input: every numeric field of the parameter,
// boundary and well tables and every numeric keyword value of the control
// data set with a range on its page of docs/input/, each run by the built
// engine on a small model at the lowest and at the highest value of its
// range. Each run ends "Successful run" with finite results that act as the
// value says, or is refused naming its field; and the page gives the range
// the case runs (the text of the case stands in the field's Range or
// Allowed column of its page).
//
// The model: a row of 10 cells of 10 m (along x; along y or down 10 layers
// for the direction factors of those directions), 10 m thick, kf 1e-4 m/s,
// a fixed head of 100 m in its first cell and of 90 m in its last, every
// head 100 m at the start, ten days whose steps leave the row at its steady
// heads (the storage is 1e-7 1/m). The steady heads are the closed form of
// the row as conductances in series, solved by hand below (each fixed head
// reaches the centre of its cell through half of it): a value that has no
// part in a steady flow without transport gives the heads of the plain row.
//
// Left out: the time steps (#dtmax, #dtimax, #dtpath) and the transport
// and particle keywords, whose ranges their own tests run; #grimex and
// #arcegm, whose runs need a host program or ArcEGMO beside the engine; the
// fields of recharge functions (igwf), which need their table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "tests/support/doc_pages.h"
#include "tests/support/shapelib_files.h"
#include "tests/support/whole_run_project.h"

namespace {

namespace fs = std::filesystem;
using EXAMPLEPROJECT::Field;
using EXAMPLEPROJECT::Row;

constexpr int kCells = 10;
constexpr double kWidth = 10.0, kThickness = 10.0, kKf = 1e-4, kHigh = 100.0, kLow = 90.0;

// Along which the row runs: columns, rows or layers.
enum class Along { X, Y, Z };

// The values of the row's cells by field (upper case), as the table texts
// give them; the defaults below stand where a case gives none.
using Values = std::map<std::string, std::string>;

// A model of a case: its parameter table (extended, pa00, or standard,
// par0), the values of every cell and of single cells (1-based along the
// row), control rows added, the east end as a leakage boundary in place of
// its fixed head, a well in the middle, a time-dependent row of a cell.
struct Model {
    bool extended = true;
    Along along = Along::X;
    Values all;
    std::map<int, Values> cell;
    std::vector<Row> control;
    // The east end as a leakage boundary (kind 3) of outer head 90 m with
    // these master data, instead of its fixed head.
    bool leakageEast = false;
    Values leakage;
    // A rate-controlled well in cell 5 with this rate (m3/d) and these
    // fields of its rows; "" none.
    std::string wellRate;
    Values well, wellHead;
    // A given flow (m3/d) into cell 5 (kind 2), "" none.
    std::string givenFlow;
    // The fixed heads of both ends, as the values table gives them.
    std::string west = "100.000", east = "90.000";
    // A row of the time-dependent table for cell 5 at its date (the start
    // unless given), none when empty.
    Values timed;
    std::string timedDate = "20200101";
    // The grid's origin.
    double x0 = 0.0, y0 = 0.0;
    // The cells of the row.
    int cells = kCells;
    // A run in the time unit of "#zeitei" instead of calendar dates: the
    // unit's letter, its start, end and the time of the result (the values
    // of the boundaries given at the start).
    std::string unit;
    std::string begin = "0", end = "10", resultTime = "10";
    // More boundary nodes and values (by field, upper case), and more
    // tables of the data folder: the name after the model's prefix, its
    // fields and rows.
    std::vector<Values> nodes, values;
    struct Table {
        std::string name;
        std::vector<Field> fields;
        std::vector<Row> rows;
    };
    std::vector<Table> tables;
};

// What a run left.
struct Outcome {
    wholerun::CaseRun run;
    std::vector<double> heads;  // along the row, 1-based at [i - 1]; NaN where no row
    fs::path results;           // the folder of the result tables, empty when none
};

const std::vector<Field>& extendedFields() {
    static const std::vector<Field> f = {
        {"LUPE", 'N', 2, 0},    {"IS", 'N', 4, 0},      {"JZ", 'N', 4, 0},     {"MG", 'N', 3, 0},
        {"X", 'N', 16, 2},      {"Y", 'N', 16, 2},      {"ZU", 'N', 12, 2},    {"M1", 'N', 12, 2},
        {"KF1", 'N', 8, 2},     {"KE1", 'N', 4, 0},     {"STX", 'N', 8, 2},    {"STXE", 'N', 4, 0},
        {"STY", 'N', 8, 2},     {"STYE", 'N', 4, 0},    {"STZ", 'N', 8, 2},    {"STZE", 'N', 4, 0},
        {"LEAK", 'N', 8, 2},    {"LEAKE", 'N', 4, 0},   {"NE", 'N', 20, 18},   {"NS", 'N', 20, 18},
        {"S0", 'N', 8, 2},      {"S0E", 'N', 4, 0},     {"GWR", 'N', 10, 1},   {"HAN", 'N', 12, 2},
        {"MIG1AN", 'N', 20, 2}, {"MIG1EAN", 'N', 4, 0}, {"ISOT", 'N', 6, 0},   {"ISOTH", 'N', 6, 0},
        {"GEL", 'N', 12, 2},    {"NT", 'N', 20, 18},    {"LAMBCN", 'N', 7, 0}, {"COM", 'C', 20, 0}};
    return f;
}
const std::vector<Field>& standardFields() {
    static const std::vector<Field> f = {
        {"LUPE", 'C', 1, 0},  {"IS", 'N', 4, 0},   {"JZ", 'N', 4, 0},     {"MG", 'N', 3, 0},
        {"X", 'N', 16, 2},    {"Y", 'N', 16, 2},   {"ZU", 'N', 12, 2},    {"M1", 'N', 12, 2},
        {"M2", 'N', 12, 2},   {"M3", 'N', 12, 2},  {"KF1", 'N', 8, 2},    {"KE1", 'N', 4, 0},
        {"KF2", 'N', 8, 2},   {"KE2", 'N', 4, 0},  {"KF3", 'N', 8, 2},    {"KE3", 'N', 4, 0},
        {"GWR", 'N', 10, 1},  {"HAN", 'N', 12, 2}, {"ISOT", 'N', 6, 0},   {"ISOTH", 'N', 6, 0},
        {"GEL", 'N', 12, 2},  {"NE", 'N', 20, 18}, {"NS", 'N', 20, 18},   {"S0", 'N', 8, 2},
        {"S0EXP", 'N', 4, 0}, {"NT", 'N', 20, 18}, {"LAMBCN", 'N', 7, 0}, {"COM", 'C', 20, 0}};
    return f;
}
// The values of a cell that no case changes.
const Values& defaults() {
    static const Values v = {{"LUPE", "0"},   {"ZU", "0.00"},    {"M1", "10.00"}, {"KF1", "1.00"},
                             {"KE1", "-4"},   {"STX", "1.00"},   {"STY", "1.00"}, {"STZ", "1.00"},
                             {"NE", "0.2"},   {"NS", "0.2"},     {"S0", "1.00"},  {"S0E", "-7"},
                             {"S0EXP", "-7"}, {"HAN", "100.00"}, {"COM", "cell"}};
    return v;
}

// The cell (is, jz, mg) of position i along the row.
std::array<int, 3> cellAt(Along along, int i) {
    if (along == Along::X) return {i, 1, 1};
    if (along == Along::Y) return {1, i, 1};
    return {1, 1, i};
}

bool writeProject(const fs::path& folder, const Model& m) {
    const fs::path data = folder / "talveron" / "rang" / "data";
    bool ok = EXAMPLEPROJECT::writeProjectFiles(folder, "rang", 64);
    std::vector<Row> control = wholerun::calendarControl("20200101", "20200111");
    std::erase_if(control, [](const Row& r) { return r[0] == "#pest-d"; });
    const bool calendar = m.unit.empty();
    if (!calendar)
        for (Row& r : control) {
            if (r[0] == "#time-unit") r[3] = m.unit;
            if (r[0] == "#beginn") r = {"#beginn", "", "", "", "", m.begin, "", ""};
            if (r[0] == "#end") r = {"#end", "", "", "", "", m.end, "", ""};
        }
    control.push_back({"#rmaske", "r", "", "", "", "", "", ""});
    if (!m.wellRate.empty()) control.push_back({"#brunne", "r", "", "", "", "", "", ""});
    for (const Row& r : m.control) {
        // A row of a keyword the base gives replaces it.
        std::erase_if(control, [&](const Row& c) { return c[0] == r[0]; });
        control.push_back(r);
    }
    ok &= EXAMPLEPROJECT::writeTable(data / "rang.dbf", EXAMPLEPROJECT::controlFields(), control);
    ok &= EXAMPLEPROJECT::writeTable(data / "rangrmas.dbf",
                                     {calendar ? Field{"DATUM", 'D', 8, 0} : Field{"ZEIT", 'N', 20, 3},
                                      {"RESULT", 'N', 2, 0},
                                      {"RAND", 'N', 2, 0},
                                      {"COM", 'C', 20, 0}},
                                     {{calendar ? "20200111" : m.resultTime, "1", "1", ""}});
    for (const Model::Table& t : m.tables) ok &= EXAMPLEPROJECT::writeTable(data / ("rang" + t.name), t.fields, t.rows);

    // The parameter table: one record per node, the closing column and row
    // with their coordinates only (per layer for a column of layers).
    const std::vector<Field>& fields = m.extended ? extendedFields() : standardFields();
    const int mm = m.along == Along::X ? m.cells : 1, nn = m.along == Along::Y ? m.cells : 1;
    const int ll = m.along == Along::Z ? m.cells : 1;
    std::vector<Row> rows;
    for (int jz = 1; jz <= nn + 1; ++jz)
        for (int is = 1; is <= mm + 1; ++is)
            for (int mg = 1; mg <= ll; ++mg) {
                Values v = defaults();
                v["IS"] = std::to_string(is);
                v["JZ"] = std::to_string(jz);
                v["MG"] = std::to_string(mg);
                v["X"] = wholerun::fixed(m.x0 + kWidth * (is - 1), 2);
                v["Y"] = wholerun::fixed(m.y0 + kWidth * (jz - 1), 2);
                if (!m.extended) v["LUPE"] = "";
                const bool node = is <= mm && jz <= nn;
                if (node) {
                    const int i = m.along == Along::X ? is : m.along == Along::Y ? jz : mg;
                    // Layers downward: layer 1 on top, from 0 down to -100 m.
                    if (m.along == Along::Z) v["ZU"] = wholerun::fixed(-kThickness * mg, 2);
                    for (const auto& [k, text] : m.all) v[k] = text;
                    if (const auto it = m.cell.find(i); it != m.cell.end())
                        for (const auto& [k, text] : it->second) v[k] = text;
                }
                Row row;
                for (const Field& f : fields) {
                    const std::string name = f.name;
                    const bool key = name == "LUPE" || name == "IS" || name == "JZ" || name == "MG" ||
                                     name == "X" || name == "Y";
                    row.push_back(node || key ? v[name] : "");
                }
                rows.push_back(row);
            }
    ok &= EXAMPLEPROJECT::writeTable(data / (m.extended ? "rangpa00.dbf" : "rangpar0.dbf"), fields, rows);
    if (!m.timed.empty()) {
        std::vector<Field> tf = {{"DATUM", 'D', 8, 0},
                                 {"LUPE", 'N', 2, 0},
                                 {"IS", 'N', 4, 0},
                                 {"JZ", 'N', 4, 0},
                                 {"MG", 'N', 3, 0}};
        const auto [is, jz, mg] = cellAt(m.along, 5);
        // (Without direction factors unless the case gives them: a row
        // that gives factors with no layer changes the factors alone.)
        Values v = defaults();
        for (const char* factor : {"STX", "STY", "STZ"}) v.erase(factor);
        for (const auto& [k, text] : m.timed) v[k] = text;
        Row row = {m.timedDate, "0", std::to_string(is), std::to_string(jz), std::to_string(mg)};
        for (const char* name : {"ZU",   "M1",    "KF1",  "KE1",   "STX", "STXE", "STY",    "STYE",
                                 "STZ",  "STZE",  "LEAK", "LEAKE", "GWR", "HAN",  "MIG1AN", "MIG1EAN",
                                 "ISOT", "ISOTH", "GEL",  "NE",    "NS",  "S0",   "S0E",    "COM"}) {
            const bool wide = std::string(name) == "NE" || std::string(name) == "NS";
            const std::string n = name;
            const bool power = n != "NE" && (n.back() == 'E' || n == "MIG1EAN");
            tf.push_back({name, name == std::string("COM") ? 'C' : 'N',
                          wide    ? 20
                          : power ? 4
                                  : 12,
                          wide                                                                   ? 18
                          : power || name == std::string("ISOT") || name == std::string("ISOTH") ? 0
                                                                                                 : 2});
            row.push_back(v.count(name) != 0 ? v[name] : "");
        }
        ok &= EXAMPLEPROJECT::writeTable(data / "rangpa0z.dbf", tf, {row});
    }

    // The boundaries: fixed heads at both ends (the east one a leakage
    // boundary where the case says so), a well or a given flow in cell 5.
    const std::vector<Field> nodeFields = {
        {"NAME", 'C', 12, 0}, {"LUPE", 'C', 1, 0},  {"IS", 'N', 4, 0},    {"JZ", 'N', 4, 0},
        {"MG", 'N', 3, 0},    {"ART", 'C', 1, 0},   {"STEU", 'C', 1, 0},  {"ZEIT", 'C', 1, 0},
        {"QMIN", 'N', 16, 3}, {"QMINE", 'N', 4, 0}, {"QMAX", 'N', 16, 3}, {"QMAXE", 'N', 4, 0},
        {"HMIN", 'N', 12, 2}, {"HMAX", 'N', 12, 2}, {"LA", 'N', 12, 2},   {"KFK", 'N', 8, 2},
        {"KEK", 'N', 4, 0},   {"D_R", 'N', 12, 2},  {"FL", 'N', 16, 2},   {"SOHLE", 'N', 12, 2},
        {"X", 'N', 16, 2},    {"Y", 'N', 16, 2},    {"COM", 'C', 24, 0}};
    std::vector<Field> valueFields = EXAMPLEPROJECT::boundaryValueFields();
    for (Field& f : valueFields) {
        if (std::string(f.name) == "RANDWERT") f = {f.name, 'N', 20, 3};
        if (std::string(f.name) == "DATUM" && !calendar) f = {"ZEIT", 'N', 20, 3};
    }
    const std::string start = calendar ? "20200101" : m.begin;
    std::vector<Row> nodes, values;
    const auto node = [&](Values v) {
        Row r;
        for (const Field& f : nodeFields) r.push_back(v.count(f.name) != 0 ? v[f.name] : "");
        nodes.push_back(r);
    };
    const auto at = [&](Values v, int i) {
        const auto c = cellAt(m.along, i);
        v["IS"] = std::to_string(c[0]);
        v["JZ"] = std::to_string(c[1]);
        v["MG"] = std::to_string(c[2]);
        return v;
    };
    const auto value = [&](const char* name, int i, const std::string& v) {
        const auto c = cellAt(m.along, i);
        values.push_back({name, "", std::to_string(c[0]), std::to_string(c[1]), std::to_string(c[2]), start, "",
                          "", v});
    };
    node(at({{"NAME", "wst"}, {"ART", "1"}, {"STEU", "h"}, {"ZEIT", "k"}}, 1));
    value("wst", 1, m.west);
    Values east = {{"NAME", "ost"}, {"ART", m.leakageEast ? "3" : "1"}, {"STEU", "h"}, {"ZEIT", "k"}};
    if (m.leakageEast)
        for (const auto& [k, t] : m.leakage) east[k] = t;
    node(at(east, m.cells));
    value("ost", m.cells, m.east);
    if (!m.givenFlow.empty()) {
        node(at({{"NAME", "zfl"}, {"ART", "2"}, {"STEU", "q"}, {"ZEIT", "k"}}, 5));
        value("zfl", 5, m.givenFlow);
    }
    if (!m.wellRate.empty()) {
        // Rate control, a series of steps, radius 0.15 m, the screen over
        // the thickness of its one layer.
        Values head = {{"NAME", "brn"}, {"IS", "5"},   {"JZ", "1"},     {"MG", "0"},     {"ART", "b"},
                       {"STEU", "q"},   {"ZEIT", "s"}, {"D_R", "0.15"}, {"FL", "10.00"}, {"COM", "the well"}};
        for (const auto& [k, t] : m.wellHead) head[k] = t;
        node(head);
        for (const char* date : {"20200101", "20200111"})
            values.push_back({"brn", "", "5", "1", "", date, m.well.count("NB") != 0 ? m.well.at("NB") : "1",
                              "q", m.wellRate, ""});
        ok &= EXAMPLEPROJECT::writeTable(
            data / "rangbrun.dbf",
            {{"NAME", 'C', 12, 0},
             {"LUPE", 'C', 1, 0},
             {"IS", 'N', 4, 0},
             {"JZ", 'N', 4, 0},
             {"X", 'N', 16, 2},
             {"Y", 'N', 16, 2},
             {"NAME_EXT", 'C', 16, 0}},
            {{"brn", "", "5", "1", m.well.count("X") != 0 ? m.well.at("X") : "45.00",
              m.well.count("Y") != 0 ? m.well.at("Y") : "5.00", "Pumping well"}});
    }
    for (const Values& v : m.nodes) node(v);
    // (Their time, DATUM, the start unless given.)
    for (Values v : m.values) {
        if (v.count("DATUM") == 0) v["DATUM"] = start;
        v["ZEIT"] = v["DATUM"];
        Row r;
        for (const Field& f : valueFields) r.push_back(v[f.name]);
        values.push_back(r);
    }
    ok &= EXAMPLEPROJECT::writeTable(data / "rangrast.dbf", nodeFields, nodes);
    ok &= EXAMPLEPROJECT::writeTable(data / "rangrabe.dbf", valueFields, values);
    return ok;
}

Outcome runModel(const std::string& name, const Model& m) {
    Outcome o;
    o.run = wholerun::runCase(VELDRA_PROGRAM, "veldra_range", name,
                              [&](const fs::path& f) { return writeProject(f, m); });
    o.heads.assign(static_cast<size_t>(m.cells), std::nan(""));
    // The element table of the extended layout, or of the standard one, of
    // the one output time.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(o.run.folder / "result", ec))
        if (e.is_directory() && e.path().filename().string().starts_with("db")) o.results = e.path();
    const fs::path table = o.results / (m.extended ? "rangre00.dbf" : "rangres0.dbf");
    if (o.results.empty() || !fs::exists(table)) return o;
    const char* position = m.along == Along::X ? "IS" : m.along == Along::Y ? "JZ" : "MG";
    const std::vector<std::string> at = SHAPELIBFILES::column(table, position),
                                   h = SHAPELIBFILES::column(table, "H");
    for (size_t r = 0; r < h.size() && r < at.size(); ++r) {
        const int i = std::stoi(at[r]);
        if (i >= 1 && i <= m.cells) o.heads[static_cast<size_t>(i - 1)] = std::stod(h[r]);
    }
    return o;
}

// The steady heads of the row by hand: the cells as conductances in series
// between the fixed heads (or the leakage's outer head), with sources. A
// fixed head reaches the centre of its cell through half of it.
using Heads = std::vector<double>;
struct Row1D {
    Heads kf, thickness, factor, source;  // source m3/s into the cell
    double west = kHigh, east = kLow;
    double eastConductance = -1.0;  // a leakage in place of the east fixed head (<0: the fixed head)
};
Row1D plainRow(int cells = kCells) {
    Row1D r;
    const size_t n = static_cast<size_t>(cells);
    r.kf.assign(n, kKf);
    r.thickness.assign(n, kThickness);
    r.factor.assign(n, 1.0);
    r.source.assign(n, 0.0);
    return r;
}
Heads closedForm(const Row1D& r) {
    const size_t kCells = r.kf.size();
    const auto K = [&](int i) { return std::max(r.kf[static_cast<size_t>(i)], 1e-15); };
    // Connection 0: the fixed head of the west end to cell 1 through half
    // of it; connection i: cell i to cell i + 1; connection 10: cell 10 to
    // the east end, through half of it, or through the leakage's bed.
    Heads C(kCells + 1);
    C[0] = r.thickness[0] * kWidth * 2.0 * K(0) / kWidth;
    C[kCells] = r.eastConductance >= 0.0 ? r.eastConductance
                                         : r.thickness[kCells - 1] * kWidth * 2.0 * K(kCells - 1) / kWidth;
    for (int i = 0; i + 1 < static_cast<int>(kCells); ++i) {
        const double g = 2.0 * K(i) * K(i + 1) / (K(i) * kWidth + K(i + 1) * kWidth);
        const double S =
            (r.thickness[static_cast<size_t>(i)] + r.thickness[static_cast<size_t>(i + 1)]) / 2.0;
        C[static_cast<size_t>(i + 1)] = r.factor[static_cast<size_t>(i)] * S * kWidth * g;
    }
    // The cells' balances, solved as a tridiagonal system (Thomas).
    Heads a(kCells), b(kCells), c(kCells), d(kCells);
    for (size_t i = 0; i < kCells; ++i) {
        a[i] = -C[i];
        c[i] = -C[i + 1];
        b[i] = C[i] + C[i + 1];
        d[i] = r.source[i];
    }
    d[0] += C[0] * r.west;
    d[kCells - 1] += C[kCells] * r.east;
    for (size_t i = 1; i < kCells; ++i) {
        const double w = a[i] / b[i - 1];
        b[i] -= w * c[i - 1];
        d[i] -= w * d[i - 1];
    }
    Heads h(kCells);
    h[kCells - 1] = d[kCells - 1] / b[kCells - 1];
    for (size_t i = kCells - 1; i-- > 0;) h[i] = (d[i] - c[i] * h[i + 1]) / b[i];
    return h;
}

// The checks of a run.
void ranToItsEnd(const Outcome& o) {
    ASSERT_EQ(o.run.error, "");
    EXPECT_EQ(o.run.status, 0) << o.run.console;
    EXPECT_NE(o.run.console.find("Successful run"), std::string::npos) << o.run.console;
    EXPECT_EQ(o.run.console.find("Message 3040 in INPUT"), std::string::npos) << o.run.console;
}
// A run to its end whose every head is a finite number.
void finiteHeads(const Outcome& o) {
    ranToItsEnd(o);
    for (size_t i = 1; i <= o.heads.size(); ++i) EXPECT_TRUE(std::isfinite(o.heads[i - 1])) << "cell " << i;
}
// The heads of the row against their closed form (the table writes heads
// with 3 decimals; the solve stops within 1e-4 m), but at the cells given.
void headsAre(const Outcome& o, const Heads& expected, std::vector<int> unchecked = {}) {
    ranToItsEnd(o);
    ASSERT_EQ(o.heads.size(), expected.size());
    for (int i = 1; i <= static_cast<int>(expected.size()); ++i) {
        if (std::find(unchecked.begin(), unchecked.end(), i) != unchecked.end()) continue;
        // (Heads far beyond the range of inputs, as of a given flow of 1e13
        // m3/d, within the digits of single precision.)
        const double e = expected[static_cast<size_t>(i - 1)];
        EXPECT_NEAR(o.heads[static_cast<size_t>(i - 1)], e, std::max(2e-3, 1e-6 * std::fabs(e)))
            << "cell " << i;
    }
}
Heads atTheStart() {
    return Heads(kCells, kHigh);
}
void plainHeads(const Outcome& o) {
    headsAre(o, closedForm(plainRow()));
}
// A wall after cell w that passes nothing: the heads before it those of
// the west end, after it those of the east end (cell w itself not checked
// where it is dry or no cell at all).
void wallAfter(const Outcome& o, int w, bool ownCell = true) {
    ranToItsEnd(o);
    for (int i = 1; i <= static_cast<int>(o.heads.size()); ++i) {
        if (!ownCell && i == w) continue;
        EXPECT_NEAR(o.heads[static_cast<size_t>(i - 1)], i <= w ? kHigh : kLow, 2e-3) << "cell " << i;
    }
}
// A run refused before its steps, its message naming the field.
void refusedNaming(const Outcome& o, const std::string& field) {
    ASSERT_EQ(o.run.error, "");
    EXPECT_EQ(o.run.status, 1) << o.run.console;
    EXPECT_EQ(o.run.console.find("Successful run"), std::string::npos) << o.run.console;
    EXPECT_EQ(o.run.console.find(": GEOFIL "), std::string::npos) << o.run.console;
    const bool named = o.run.console.find("field " + field) != std::string::npos ||
                       o.run.console.find("Field " + field) != std::string::npos;
    EXPECT_TRUE(named) << "the refusal does not name " << field << ":\n" << o.run.console;
}
// Heads between the steady row and the start (100 m), falling along it:
// a storage that slows the row on its way to the steady heads.
void slowedOnItsWay(const Outcome& o, double atLeastAboveSteady) {
    ranToItsEnd(o);
    const Heads steady = closedForm(plainRow());
    for (int i = 1; i <= static_cast<int>(o.heads.size()); ++i) {
        const double h = o.heads[static_cast<size_t>(i - 1)];
        EXPECT_GE(h, steady[static_cast<size_t>(i - 1)] - 2e-3) << "cell " << i;
        EXPECT_LE(h, kHigh + 2e-3) << "cell " << i;
        if (i > 1) {
            EXPECT_LE(h, o.heads[static_cast<size_t>(i - 2)] + 2e-3) << "cell " << i;
        }
    }
    EXPECT_GE(o.heads[8] - steady[8], atLeastAboveSteady);
}
bool says(const Outcome& o, const std::string& text) {
    return o.run.console.find(text) != std::string::npos;
}

// One end of a range: the model at that value and what its run must show.
struct End {
    std::function<void(Model&)> set;
    std::function<void(const Outcome&)> check;
};
struct RangeCase {
    const char* name;
    const char* page;     // below docs/input/
    const char* section;  // the heading of the field's table ("" the keywords' page)
    const char* field;    // a text of the first column of its row (the keyword)
    const char* range;    // what the Range (Allowed) column says of its ends
    End low, high;
};
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

// Setters of the cases.
std::function<void(Model&)> allCells(Values v, bool extended = true) {
    return [=](Model& m) {
        m.extended = extended;
        for (const auto& [k, t] : v) m.all[k] = t;
    };
}
std::function<void(Model&)> cell5(Values v, bool extended = true) {
    return [=](Model& m) {
        m.extended = extended;
        for (const auto& [k, t] : v) m.cell[5][k] = t;
    };
}
std::function<void(Model&)> keyword(const char* word, const char* integer, const char* real,
                                    const char* exp) {
    return [=](Model& m) { m.control.push_back({word, "", "", "", integer, real, exp, ""}); };
}
// A run in a time unit from its start to its end, its result at the end.
std::function<void(Model&)> runIn(const char* unit, const char* begin, const char* end) {
    return [=](Model& m) {
        m.unit = unit;
        m.begin = begin;
        m.end = m.resultTime = end;
    };
}
std::function<void(Model&)> timedRow(Values v) {
    return [=](Model& m) { m.timed = v; };
}
std::function<void(Model&)> leakage(Values v) {
    return [=](Model& m) {
        m.leakageEast = true;
        m.leakage = {{"KFK", "1.00"}, {"KEK", "-4"}, {"D_R", "1.00"}, {"FL", "100.00"}};
        for (const auto& [k, t] : v) m.leakage[k] = t;
    };
}
// The row with a leakage of the east end to an outer head of 90 m: the
// bed's conductance kfk fl / d_r in place of the fixed head's.
Heads leakageRow(double conductance) {
    Row1D r = plainRow();
    r.eastConductance = conductance;
    return closedForm(r);
}
Heads withSource(double rate) {
    Row1D r = plainRow();
    r.source[4] = rate;
    return closedForm(r);
}
Heads withKf5(double kf) {
    Row1D r = plainRow();
    r.kf[4] = kf;
    return closedForm(r);
}
Heads joinedAfter5(double factor) {
    Row1D r = plainRow();
    r.factor[4] = factor;
    return closedForm(r);
}

// The fault table of the standard layout (#stoeru) with one row for cell
// 5: its factor towards the next column, 1 in the other directions.
std::function<void(Model&)> fault(const char* stox) {
    return [=](Model& m) {
        m.extended = false;
        m.control.push_back({"#stoeru", "r", "", "", "", "", "", ""});
        m.tables.push_back({"stoe.dbf",
                            {{"LUPE", 'C', 1, 0},
                             {"IS", 'N', 4, 0},
                             {"JZ", 'N', 4, 0},
                             {"MG", 'N', 3, 0},
                             {"STOX", 'N', 16, 4},
                             {"STOY", 'N', 16, 4},
                             {"STOZ", 'N', 16, 4},
                             {"COM", 'C', 20, 0}},
                            {{"", "5", "1", "1", stox, "1.0000", "1.0000", ""}}});
    };
}

// Seconds of a day: the rates of the tables are in m3/d.
constexpr double kDay = 86400.0;
constexpr double kArea = kWidth * kWidth;

// A row of cells along a direction, in the standard or the extended
// table.
std::function<void(Model&)> rowOf(int cells, Along along, bool extended) {
    return [=](Model& m) {
        m.cells = cells;
        m.along = along;
        m.extended = extended;
    };
}
// Its heads against the closed form of a row of that many cells.
std::function<void(const Outcome&)> plainRowOf(int cells) {
    return [=](const Outcome& o) { headsAre(o, closedForm(plainRow(cells))); };
}

const RangeCase kCases[] = {
    // The size of the global grid, with its result tables: a row of one
    // column (along y), of 1,023 columns, and of 511 in the extended table,
    // whose magnifiers are numbered; the rows likewise; one layer, and a
    // column of 127 layers.
    {"GridColumns", "grid.md", "Dimensions and origin tables", "`m`", "1 to 1,023 (511 in a model of numbered",
     {rowOf(kCells, Along::Y, false), plainHeads},
     {rowOf(1023, Along::X, false), plainRowOf(1023)}},
    {"GridColumnsNumbered", "grid.md", "Dimensions and origin tables", "`m`", "(511 in a model of numbered magnifiers)",
     {rowOf(kCells, Along::Y, true), plainHeads},
     {rowOf(511, Along::X, true), plainRowOf(511)}},
    {"GridRows", "grid.md", "Dimensions and origin tables", "`n`", "1 to 1,023 (511 in a model of numbered",
     {rowOf(kCells, Along::X, false), plainHeads},
     {rowOf(1023, Along::Y, false), plainRowOf(1023)}},
    {"GridLayers", "grid.md", "Dimensions and origin tables", "`l`", "1 to 127",
     {rowOf(kCells, Along::X, true), plainHeads},
     {rowOf(127, Along::Z, true), plainRowOf(127)}},

    // The standard parameter table.
    {"StandardBottom", "grid.md", "Parameter table", "`zu`", "-1e5 to 1e5",
     {allCells({{"ZU", "-100000.00"}}, false), plainHeads},
     // A bottom above the water: the cell stays dry and passes nothing.
     {cell5({{"ZU", "100000.00"}}, false), [](const Outcome& o) { wallAfter(o, 5, false); }}},
    {"StandardThickness", "grid.md", "Parameter table", "`m1`", "0 to 1e5",
     {cell5({{"M1", "0.00"}}, false), [](const Outcome& o) { wallAfter(o, 5, false); }},
     {allCells({{"ZU", "-100000.00"}, {"M1", "100000.00"}}, false), plainHeads}},
    {"StandardSubLayers", "grid.md", "Parameter table", "`m2`, `m3`", "0 to 1e5",
     {allCells({{"M2", "0.00"}, {"M3", "0.00"}}, false), plainHeads},
     {allCells({{"ZU", "-100000.00"}, {"M1", "1.00"}, {"M2", "100000.00"}, {"KF2", "1.00"}, {"KE2", "-4"}}, false),
      plainHeads}},
    {"StandardConductivity", "grid.md", "Parameter table", "`kf1`, `ke1`", "1.2e-38 to 3.4e38",
     // Raised to #kfmin (1e-15) with a note, cut to #kfmax (0.1) with one.
     {cell5({{"KF1", "1.20"}, {"KE1", "-38"}}, false),
      [](const Outcome& o) {
          headsAre(o, withKf5(1e-15), {5});
          EXPECT_TRUE(says(o, "Message  145 in PAVIER")) << o.run.console;
          EXPECT_TRUE(says(o, "1 elements have a kf value below #kfmin,  1.00000E-15")) << o.run.console;
          EXPECT_TRUE(says(o, "with  1.20000E-38 m/s.")) << o.run.console;
      }},
     {cell5({{"KF1", "3.40"}, {"KE1", "38"}}, false),
      [](const Outcome& o) {
          headsAre(o, withKf5(0.1));
          EXPECT_TRUE(says(o, "Message  140 in PAVIER")) << o.run.console;
      }}},
    {"StandardRecharge", "grid.md", "Parameter table", "`gwr`", "-100,000 to 100,000",
     {cell5({{"GWR", "-100000.0"}}, false), [](const Outcome& o) { headsAre(o, withSource(-1e-4 * kArea)); }},
     {cell5({{"GWR", "100000.0"}}, false), [](const Outcome& o) { headsAre(o, withSource(1e-4 * kArea)); }}},
    {"StandardStartHead", "grid.md", "Parameter table", "`han`", "-1e5 to 1e5",
     {cell5({{"HAN", "-100000.00"}}, false), plainHeads},
     {cell5({{"HAN", "100000.00"}}, false), plainHeads}},
    // A class beyond 99, which the result tables' field ISOTH cannot hold,
    // refuses the run that writes them, naming that field.
    {"StandardIsothermClass", "grid.md", "Parameter table", "`isot`", "0 to 99,999",
     {allCells({{"ISOT", "0"}}, false), plainHeads},
     {allCells({{"ISOT", "99999"}}, false), [](const Outcome& o) { refusedNaming(o, "ISOTH"); }}},
    {"StandardFurtherClass", "grid.md", "Parameter table", "`isoth`", "0 to 99",
     {allCells({{"ISOTH", "0"}}, false), plainHeads},
     {allCells({{"ISOTH", "99"}}, false), plainHeads}},
    {"StandardGround", "grid.md", "Parameter table", "`gel`", "-1e5 to 1e5",
     {allCells({{"GEL", "-100000.00"}}, false), plainHeads},
     {allCells({{"GEL", "100000.00"}}, false), plainHeads}},
    {"StandardEffectivePorosity", "grid.md", "Parameter table", "`ne`", "0.001 to 1",
     {allCells({{"NE", "0.001"}}, false), plainHeads},
     {allCells({{"NE", "1"}, {"NS", "0"}}, false), plainHeads}},
    // Beside its ends: below 0.001 the model build would raise it, above 1
    // it is more than the volume; both are refused naming the field.
    {"StandardEffectivePorosityBeyond", "grid.md", "Parameter table", "`ne`", "0.001 to 1",
     {allCells({{"NE", "0.000999"}}, false), [](const Outcome& o) { refusedNaming(o, "NE"); }},
     {allCells({{"NE", "1.000001"}, {"NS", "0"}}, false), [](const Outcome& o) { refusedNaming(o, "NE"); }}},
    {"StandardStoragePorosity", "grid.md", "Parameter table", "`ns`", "above 0 up to 1",
     {allCells({{"NS", "0.000000000000000001"}}, false), plainHeads},
     {allCells({{"NS", "1"}, {"NE", "0"}}, false), plainHeads}},
    {"StandardStorage", "grid.md", "Parameter table", "`s0`, `s0exp`", "1.2e-38 to 1;",
     {allCells({{"S0", "1.20"}, {"S0EXP", "-38"}}, false), plainHeads},
     {allCells({{"S0", "1.00"}, {"S0EXP", "0"}}, false), [](const Outcome& o) { slowedOnItsWay(o, 1.0); }}},
    {"StandardTransportPorosity", "grid.md", "Parameter table", "`nt`", "above 0 up to 1 (0: none)",
     {allCells({{"NT", "0.000000000000000001"}}, false), plainHeads},
     {allCells({{"NT", "1"}}, false), plainHeads}},
    {"StandardDecayClass", "grid.md", "Parameter table", "`lambcn`", "-99,999 to 99,999",
     {allCells({{"LAMBCN", "-99999"}}, false), plainHeads},
     {allCells({{"LAMBCN", "99999"}}, false), plainHeads}},
    {"GridLines", "grid.md", "Parameter table", "`x`, `y`", "-1e9 to 1e9",
     {[](Model& m) { m.x0 = m.y0 = -1e9; }, plainHeads},
     {[](Model& m) { m.x0 = m.y0 = 1e9 - kCells * kWidth; }, plainHeads}},

    // The extended parameter table.
    {"ExtendedBottom", "grid.md", "Extended parameter table", "`zu`", "-1e5 to 1e5",
     {allCells({{"ZU", "-100000.00"}}), plainHeads},
     {cell5({{"ZU", "100000.00"}}), [](const Outcome& o) { wallAfter(o, 5, false); }}},
    {"ExtendedThickness", "grid.md", "Extended parameter table", "`m1`", "0 to 1e5",
     {cell5({{"M1", "0.00"}}), [](const Outcome& o) { wallAfter(o, 5, false); }},
     {allCells({{"ZU", "-100000.00"}, {"M1", "100000.00"}}), plainHeads}},
    {"ExtendedConductivity", "grid.md", "Extended parameter table", "`kf1`, `ke1`", "1.2e-38 to 3.4e38",
     {cell5({{"KF1", "1.20"}, {"KE1", "-38"}}), [](const Outcome& o) { headsAre(o, withKf5(1e-15), {5}); }},
     {cell5({{"KF1", "3.40"}, {"KE1", "38"}}), [](const Outcome& o) { headsAre(o, withKf5(0.1)); }}},
    // A factor of 1.2e-38 is a wall; one of 1e8 joins its two cells.
    {"DirectionFactorX", "grid.md", "Extended parameter table", "`stx`, `stxe`", "1.2e-38 to 1e8",
     {cell5({{"STX", "1.20"}, {"STXE", "-38"}}), [](const Outcome& o) { wallAfter(o, 5); }},
     {cell5({{"STX", "1.00"}, {"STXE", "8"}}), [](const Outcome& o) { headsAre(o, joinedAfter5(1e8)); }}},
    {"DirectionFactorY", "grid.md", "Extended parameter table", "`stx`, `stxe`", "1.2e-38 to 1e8",
     {[](Model& m) {
          m.along = Along::Y;
          m.cell[5] = {{"STY", "1.20"}, {"STYE", "-38"}};
      },
      [](const Outcome& o) { wallAfter(o, 5); }},
     {[](Model& m) {
          m.along = Along::Y;
          m.cell[5] = {{"STY", "1.00"}, {"STYE", "8"}};
      },
      [](const Outcome& o) { headsAre(o, joinedAfter5(1e8)); }}},
    {"Leakage", "grid.md", "Extended parameter table", "`leak`, `leake`", "1e-18 to 1e18 (0: none",
     // A single layer: the leakage acts between layers only.
     {allCells({{"LEAK", "1.00"}, {"LEAKE", "-18"}}), plainHeads},
     {allCells({{"LEAK", "1.00"}, {"LEAKE", "18"}}), plainHeads}},
    {"ExtendedStorage", "grid.md", "Extended parameter table", "`s0`, `s0e`", "1.2e-38 to 1;",
     {allCells({{"S0", "1.20"}, {"S0E", "-38"}}), plainHeads},
     {allCells({{"S0", "1.00"}, {"S0E", "0"}}), [](const Outcome& o) { slowedOnItsWay(o, 1.0); }}},
    {"ExtendedRecharge", "grid.md", "Extended parameter table", "`gwr`", "-100,000 to 100,000",
     {cell5({{"GWR", "-100000.0"}}), [](const Outcome& o) { headsAre(o, withSource(-1e-4 * kArea)); }},
     {cell5({{"GWR", "100000.0"}}), [](const Outcome& o) { headsAre(o, withSource(1e-4 * kArea)); }}},
    {"ExtendedStartHead", "grid.md", "Extended parameter table", "`han`", "-1e5 to 1e5",
     {cell5({{"HAN", "-100000.00"}}), plainHeads},
     {cell5({{"HAN", "100000.00"}}), plainHeads}},
    {"ExtendedConcentration", "grid.md", "Extended parameter table", "`mig1an`, `mig1ean`", "0 to 1e15",
     {allCells({{"MIG1AN", "0.00"}}), plainHeads},
     {allCells({{"MIG1AN", "1.00"}, {"MIG1EAN", "15"}}), plainHeads}},
    {"ExtendedClasses", "grid.md", "Extended parameter table", "`isot`, `isoth`", "0 to 99,999; `isoth` 0 to 99",
     {allCells({{"ISOT", "0"}, {"ISOTH", "0"}}), plainHeads},
     {allCells({{"ISOT", "99"}, {"ISOTH", "99"}}), plainHeads}},
    {"ExtendedGround", "grid.md", "Extended parameter table", "`gel`", "-1e5 to 1e5",
     {allCells({{"GEL", "-100000.00"}}), plainHeads},
     {allCells({{"GEL", "100000.00"}}), plainHeads}},
    {"ExtendedPorosities", "grid.md", "Extended parameter table", "`ne`, `ns`", "`ne` 0.001 to 1; `ns` above 0 up to 1",
     {allCells({{"NE", "0.001"}, {"NS", "0.000000000000000001"}}), plainHeads},
     {allCells({{"NE", "1"}, {"NS", "0"}}), plainHeads}},
    {"ExtendedTransportPorosity", "grid.md", "Extended parameter table", "`nt`", "above 0 up to 1 (0: none)",
     {allCells({{"NT", "0.000000000000000001"}}), plainHeads},
     {allCells({{"NT", "1"}}), plainHeads}},
    {"ExtendedDecayClass", "grid.md", "Extended parameter table", "`lambcn`", "-99,999 to 99,999",
     {allCells({{"LAMBCN", "-99999"}}), plainHeads},
     {allCells({{"LAMBCN", "99999"}}), plainHeads}},

    // The fault table: a wall after cell 5, or a joint that carries what the
    // cells give it; one beside either end is refused by name.
    {"FaultFactor", "grid.md", "Fault table", "`stox`, `stoy`, `stoz`", "1.2e-38 to 1e8",
     {fault("1.2E-38"), [](const Outcome& o) { wallAfter(o, 5); }},
     {fault("100000000.0000"), [](const Outcome& o) { headsAre(o, joinedAfter5(1e8)); }}},
    {"FaultFactorBeyond", "grid.md", "Fault table", "`stox`, `stoy`, `stoz`", "1.2e-38 to 1e8",
     {fault("1.1E-38"), [](const Outcome& o) { refusedNaming(o, "STOX"); }},
     {fault("100000100.0000"), [](const Outcome& o) { refusedNaming(o, "STOX"); }}},

    // The time-dependent parameter table of the extended layout: a row of
    // cell 5 at the start.
    {"TimedConductivity", "grid.md", "Time-dependent parameter table", "`kf1`, `ke1`", "1.2e-38 to 3.4e38",
     {timedRow({{"KF1", "1.20"}, {"KE1", "-38"}}), [](const Outcome& o) { headsAre(o, withKf5(1e-15), {5}); }},
     {timedRow({{"KF1", "3.40"}, {"KE1", "38"}}), [](const Outcome& o) { headsAre(o, withKf5(0.1)); }}},
    // Below #kfmin (here 1e-4, the row's own kf) a cell's kf takes it, in
    // its row at the start as in a later one, and the run says so: the row
    // runs on the heads of its plain kf.
    {"TimedConductivityBelowItsLimit", "grid.md", "Time-dependent parameter table", "`kf1`, `ke1`",
     "(within `#kfmin` and `#kfmax`)",
     {[](Model& m) {
          m.timed = {{"KF1", "1.00"}, {"KE1", "-10"}};
          m.control.push_back({"#kfmin", "", "", "", "", "1.0", "-4", ""});
      },
      [](const Outcome& o) {
          plainHeads(o);
          EXPECT_TRUE(says(o, "the run takes #kfmin for them; the first is")) << o.run.console;
      }},
     {[](Model& m) {
          m.timed = {{"KF1", "1.00"}, {"KE1", "-10"}, {"ZU", "0.00"}, {"M1", "10.00"}};
          m.timedDate = "20200102";
          m.control.push_back({"#kfmin", "", "", "", "", "1.0", "-4", ""});
      },
      [](const Outcome& o) {
          plainHeads(o);
          EXPECT_TRUE(says(o, "the run takes #kfmin for them; the first is")) << o.run.console;
      }}},
    {"TimedDirectionFactor", "grid.md", "Time-dependent parameter table", "`stx`, `stxe`", "1.2e-38 to 1e8",
     {timedRow({{"STX", "1.20"}, {"STXE", "-38"}}), [](const Outcome& o) { wallAfter(o, 5); }},
     {timedRow({{"STX", "1.00"}, {"STXE", "8"}}), [](const Outcome& o) { headsAre(o, joinedAfter5(1e8)); }}},
    // (A cell that loses its layer on the second day: the run's steps reach
    // the steady heads of the row without it by the end.)
    {"TimedThickness", "grid.md", "Time-dependent parameter table", "`m1`", "0 to 1e5",
     {[](Model& m) {
          m.timed = {{"M1", "0.00"}, {"ZU", "0.00"}};
          m.timedDate = "20200102";
      },
      [](const Outcome& o) { wallAfter(o, 5, false); }},
     {timedRow({{"M1", "100000.00"}, {"ZU", "-100000.00"}}), [](const Outcome& o) {
          Row1D r = plainRow();
          r.thickness[4] = 1e5;
          headsAre(o, closedForm(r));
      }}},
    {"TimedRecharge", "grid.md", "Time-dependent parameter table", "`gwr`", "-100,000 to 100,000",
     {timedRow({{"GWR", "-100000.0"}}), [](const Outcome& o) { headsAre(o, withSource(-1e-4 * kArea)); }},
     {timedRow({{"GWR", "100000.0"}}), [](const Outcome& o) { headsAre(o, withSource(1e-4 * kArea)); }}},
    {"TimedLeakage", "grid.md", "Time-dependent parameter table", "`leak`, `leake`", "1e-18 to 1e18 (0: none)",
     {timedRow({{"LEAK", "1.00"}, {"LEAKE", "-18"}}), plainHeads},
     {timedRow({{"LEAK", "1.00"}, {"LEAKE", "18"}}), plainHeads}},
    {"TimedStorage", "grid.md", "Time-dependent parameter table", "`s0`, `s0exp` (`s0e`)", "1.2e-38 to 0.1",
     {timedRow({{"S0", "1.20"}, {"S0E", "-38"}}), plainHeads},
     // (Cell 5 then stores 1 m3 per m2 and m of head, its neighbours next
     // to nothing: it drains to its steady head through the conductances of
     // the row on either side, C, no faster than e^(-t C / (S A)) from its
     // 4.5 m above it at the start; the steps of the run are slower still.)
     {timedRow({{"S0", "1.00"}, {"S0E", "-1"}}),
      [](const Outcome& o) {
          ranToItsEnd(o);
          // (A connection of two cells T = kf m; a fixed head's half cell 2 T.)
          const double T = kKf * kThickness, steady = closedForm(plainRow())[4];
          const double west = 1.0 / (0.5 / T + 4.0 / T), east = 1.0 / (0.5 / T + 5.0 / T);
          const double tau = 0.1 * kThickness * kArea / (west + east);
          const double least = (kHigh - steady) * std::exp(-10.0 * kDay / tau);
          EXPECT_GE(o.heads[4] - steady, least) << least;
          EXPECT_LE(o.heads[4], kHigh);
      }}},
    // Beside its top: a cell of open water only the parameter table makes.
    {"TimedStorageBeyond", "grid.md", "Time-dependent parameter table", "`s0`, `s0exp` (`s0e`)", "1.2e-38 to 0.1",
     {timedRow({{"S0", "1.10"}, {"S0E", "-38"}}), [](const Outcome& o) { refusedNaming(o, "S0"); }},
     {timedRow({{"S0", "1.01"}, {"S0E", "-1"}}), [](const Outcome& o) { refusedNaming(o, "S0"); }}},
    {"TimedHead", "grid.md", "Time-dependent parameter table", "`han`", "-1e5 to 1e5",
     {timedRow({{"HAN", "-100000.00"}}), plainHeads},
     {timedRow({{"HAN", "100000.00"}}), plainHeads}},
    {"TimedClasses", "grid.md", "Time-dependent parameter table", "`isot`, `isoth`", "0 to 99,999; `isoth` 0 to 99",
     {timedRow({{"ISOT", "0"}, {"ISOTH", "0"}}), plainHeads},
     {timedRow({{"ISOT", "99"}, {"ISOTH", "99"}}), plainHeads}},
    {"TimedGround", "grid.md", "Time-dependent parameter table", "`gel`", "-1e5 to 1e5",
     {timedRow({{"GEL", "-100000.00"}}), plainHeads},
     {timedRow({{"GEL", "100000.00"}}), plainHeads}},
    {"TimedConcentration", "grid.md", "Time-dependent parameter table", "`mig1`, `mig1e`", "0 to 1e15",
     {timedRow({{"MIG1AN", "0.00"}}), plainHeads},
     {timedRow({{"MIG1AN", "1.00"}, {"MIG1EAN", "15"}}), plainHeads}},
    {"TimedPorosities", "grid.md", "Time-dependent parameter table", "`ne`, `ns`", "`ne` 0.001 to 1; `ns` above 0 up to 1",
     {timedRow({{"NE", "0.001"}, {"NS", "0.000000000000000001"}}), plainHeads},
     {timedRow({{"NE", "1"}, {"NS", "0"}}), plainHeads}},
    {"TimedEffectivePorosityBeyond", "grid.md", "Time-dependent parameter table", "`ne`, `ns`", "`ne` 0.001 to 1",
     {timedRow({{"NE", "0.000999"}}), [](const Outcome& o) { refusedNaming(o, "NE"); }},
     {timedRow({{"NE", "1.000001"}, {"NS", "0"}}), [](const Outcome& o) { refusedNaming(o, "NE"); }}},

    // The boundary nodes table: the east end a leakage to 90 m through its
    // bed, of conductance kfk fl / d_r.
    {"BedConductivity", "boundaries.md", "Boundary nodes table", "`kfk`, `kek`", "1.2e-38 to 1e4",
     {leakage({{"KFK", "1.20"}, {"KEK", "-38"}}), [](const Outcome& o) { headsAre(o, leakageRow(0.0)); }},
     {leakage({{"KFK", "1.00"}, {"KEK", "4"}}), [](const Outcome& o) { headsAre(o, leakageRow(1e4 * 100.0)); }}},
    {"BedThickness", "boundaries.md", "Boundary nodes table", "`d_r`", "0 to 1e5",
     // A leakage without a bed's thickness is none (583).
     {leakage({{"D_R", "0.00"}}), [](const Outcome& o) { refusedNaming(o, "D_R"); }},
     {leakage({{"D_R", "100000.00"}}), [](const Outcome& o) { headsAre(o, leakageRow(1e-4 * 100.0 / 1e5)); }}},
    {"BedArea", "boundaries.md", "Boundary nodes table", "`fl`", "0 to 1e10",
     {leakage({{"FL", "0.00"}}), [](const Outcome& o) { refusedNaming(o, "FL"); }},
     {leakage({{"FL", "10000000000.00"}}), [](const Outcome& o) { headsAre(o, leakageRow(1e-4 * 1e10)); }}},
    {"BedElevation", "boundaries.md", "Boundary nodes table", "`sohle`", "-1e5 to 1e5",
     {leakage({{"SOHLE", "-100000.00"}}), [](const Outcome& o) { headsAre(o, leakageRow(1e-4 * 100.0)); }},
     // A bed above both heads passes nothing: the row keeps its start.
     {leakage({{"SOHLE", "100000.00"}}), [](const Outcome& o) { headsAre(o, atTheStart()); }}},
    {"BedLength", "boundaries.md", "Boundary nodes table", "`la`", "0 to 100,000",
     {leakage({{"LA", "0.00"}}), [](const Outcome& o) { headsAre(o, leakageRow(1e-4 * 100.0)); }},
     {leakage({{"LA", "100000.00"}}), [](const Outcome& o) { headsAre(o, leakageRow(1e-4 * 100.0)); }}},
    {"RateLimits", "boundaries.md", "Boundary nodes table", "`qmin`, `qmine`", "within ±1e31",
     {leakage({{"QMIN", "-1000000.000"}, {"QMINE", "25"}}), [](const Outcome& o) { headsAre(o, leakageRow(1e-2)); }},
     {leakage({{"QMAX", "1000000.000"}, {"QMAXE", "25"}, {"QMIN", "-1000000.000"}, {"QMINE", "25"}}),
      [](const Outcome& o) { headsAre(o, leakageRow(1e-2)); }}},
    {"HeadLimits", "boundaries.md", "Boundary nodes table", "`hmin`, `hmax`", "-1e5 to 1e5",
     {leakage({{"HMIN", "-100000.00"}, {"HMAX", "100000.00"}}), [](const Outcome& o) { headsAre(o, leakageRow(1e-2)); }},
     {leakage({{"HMIN", "100000.00"}, {"HMAX", "100000.00"}}), [](const Outcome& o) { headsAre(o, leakageRow(1e-2)); }}},
    {"BoundaryCoordinates", "boundaries.md", "Boundary nodes table", "`x`, `y`", "-1e9 to 1e9",
     {leakage({{"X", "-1000000000.00"}, {"Y", "-1000000000.00"}}), [](const Outcome& o) { headsAre(o, leakageRow(1e-2)); }},
     {leakage({{"X", "1000000000.00"}, {"Y", "1000000000.00"}}), [](const Outcome& o) { headsAre(o, leakageRow(1e-2)); }}},

    // The boundary values table: the heads of both ends, a given flow, a
    // well's rate.
    {"GivenHeads", "boundaries.md", "Boundary values table", "`randwert`", "a head -1e5 to 1e5",
     {[](Model& m) {
          m.all = {{"ZU", "-100000.00"}, {"M1", "10.00"}, {"HAN", "-100000.00"}};
          m.west = m.east = "-100000.000";
      },
      [](const Outcome& o) { headsAre(o, {-1e5, -1e5, -1e5, -1e5, -1e5, -1e5, -1e5, -1e5, -1e5, -1e5}); }},
     {[](Model& m) {
          m.all = {{"HAN", "100000.00"}};
          m.west = m.east = "100000.000";
      },
      [](const Outcome& o) { headsAre(o, {1e5, 1e5, 1e5, 1e5, 1e5, 1e5, 1e5, 1e5, 1e5, 1e5}); }}},
    {"GivenFlow", "boundaries.md", "Boundary values table", "`randwert`", "a flow -1e13 to 1e13",
     {[](Model& m) { m.givenFlow = "-10000000000000.000"; }, finiteHeads},
     {[](Model& m) { m.givenFlow = "10000000000000.000"; },
      [](const Outcome& o) { headsAre(o, withSource(1e13 / kDay)); }}},
    // A well pumps what it can from the bottom of its screen; one that
    // cannot take its rate below the highest level a head can have says so.
    {"WellRate", "boundaries.md", "Boundary values table", "`randwert`", "a flow -1e13 to 1e13",
     {[](Model& m) { m.wellRate = "-10000000000000.000"; }, finiteHeads},
     {[](Model& m) { m.wellRate = "10000000000000.000"; },
      [](const Outcome& o) {
          EXPECT_EQ(o.run.status, 1) << o.run.console;
          EXPECT_TRUE(says(o, "Message  102 in BRVIER")) << o.run.console;
          EXPECT_TRUE(says(o, "The filter well brn")) << o.run.console;
          EXPECT_TRUE(says(o, "cannot take its rate of  1.00000E+13")) << o.run.console;
          EXPECT_TRUE(says(o, "1.00000E+05 m, the highest level")) << o.run.console;
      }}},
    {"WellCount", "boundaries.md", "Boundary values table", "`nb`", "0 and above",
     {[](Model& m) {
          m.wellRate = "-50.000";
          m.well["NB"] = "0";
      },
      plainHeads},
     {[](Model& m) {
          m.wellRate = "-50.000";
          m.well["NB"] = "1";
      },
      [](const Outcome& o) { headsAre(o, withSource(-50.0 / kDay)); }}},

    // The wells table.
    {"WellCoordinates", "boundaries.md", "Wells table", "`x`, `y`", "-1e9 to 1e9",
     {[](Model& m) {
          m.wellRate = "-50.000";
          m.well["X"] = m.well["Y"] = "-1000000000.00";
      },
      [](const Outcome& o) { headsAre(o, withSource(-50.0 / kDay)); }},
     {[](Model& m) {
          m.wellRate = "-50.000";
          m.well["X"] = m.well["Y"] = "1000000000.00";
      },
      [](const Outcome& o) { headsAre(o, withSource(-50.0 / kDay)); }}},

    // Keywords of the control data set.
    // A run of one day at either end of the start's and the end's range:
    // its start and its end stay two times, and it writes its result.
    {"RunStart", "keywords.md", "", "`#beginn`", "within 400,000 days (3.456e10 s) either way in seconds, minutes, hours or days",
     {runIn("d", "-400000", "-399999"), plainHeads},
     {runIn("d", "399999", "400000"), plainHeads}},
    {"RunEnd", "keywords.md", "", "`#ende`", "within 400,000 days (3.456e10 s) either way in seconds, minutes, hours or days",
     {runIn("d", "-400001", "-400000"), [](const Outcome& o) { refusedNaming(o, "#BEGINN"); }},
     {runIn("d", "399999", "400000"), plainHeads}},
    // Two solves, the coarse and the fine one of a sub-step, carry a run of
    // one sub-step (0.1 day, the first sub-step of a run) to its end.
    {"Iterations", "keywords.md", "", "`#iterat`", "2 to 1,000,000",
     {[](Model& m) {
          m.unit = "d";
          m.end = m.resultTime = "0.1";
          m.control.push_back({"#iterat", "", "", "", "2", "", "", ""});
      },
      plainHeads},
     {keyword("#iterat", "1000000", "", ""), plainHeads}},
    {"HeadAccuracy", "keywords.md", "", "`#epsm`", "1.2e-38 to 3.4e38",
     {keyword("#epsm", "", "1.2", "-38"), plainHeads},
     {keyword("#epsm", "", "3.4", "38"), finiteHeads}},
    {"LevelAccuracy", "keywords.md", "", "`#epsv`", "0 to 3.4e38",
     {keyword("#epsv", "", "0", ""), plainHeads},
     {keyword("#epsv", "", "3.4", "38"), plainHeads}},
    {"SteadyAccuracy", "keywords.md", "", "`#epsst`", "1.2e-38 to 3.4e38",
     {keyword("#epsst", "", "1.2", "-38"), plainHeads},
     {keyword("#epsst", "", "3.4", "38"), plainHeads}},
    {"HeadChange", "keywords.md", "", "`#dhmax`", "1.2e-38 to 3.4e38",
     {keyword("#dhmax", "", "1.2", "-38"), finiteHeads},
     {keyword("#dhmax", "", "3.4", "38"), plainHeads}},
    {"Anisotropy", "keywords.md", "", "`#anisot`", "0.001 to 1",
     {keyword("#anisot", "", "0.001", ""), plainHeads},
     {keyword("#anisot", "", "1", ""), plainHeads}},
    {"LargestConductivity", "keywords.md", "", "`#kfmax`", "1.2e-38 to 1e4",
     // Every cell cut to 1.2e-38 m/s, which the flow equations raise to
     // 1e-15: nothing flows in the ten days, every head keeps its start.
     {keyword("#kfmax", "", "1.2", "-38"), [](const Outcome& o) { headsAre(o, atTheStart()); }},
     // Cells of a lake of 10,000 m/s.
     {[](Model& m) {
          m.control.push_back({"#kfmax", "", "", "", "", "1", "4", ""});
          for (int i = 4; i <= 6; ++i) m.cell[i] = {{"KF1", "1.00"}, {"KE1", "4"}};
      },
      [](const Outcome& o) {
          Row1D r = plainRow();
          for (int i = 3; i <= 5; ++i) r.kf[static_cast<size_t>(i)] = 1e4;
          headsAre(o, closedForm(r));
      }}},
    {"SmallestConductivity", "keywords.md", "", "`#kfmin`", "1.2e-38 to 1e4",
     {[](Model& m) {
          m.control.push_back({"#kfmin", "", "", "", "", "1.2", "-38", ""});
          m.cell[5] = {{"KF1", "1.20"}, {"KE1", "-38"}};
      },
      [](const Outcome& o) { headsAre(o, withKf5(1e-15), {5}); }},
     // Every cell raised to 10,000 m/s, then cut to #kfmax (0.1 m/s).
     {keyword("#kfmin", "", "1", "4"),
      [](const Outcome& o) {
          Row1D r = plainRow();
          std::fill(r.kf.begin(), r.kf.end(), 0.1);
          headsAre(o, closedForm(r));
      }}},
    {"SmallestPorosity", "keywords.md", "", "`#nemin`", "0.001 to 0.5",
     {keyword("#nemin", "", "0.001", ""), plainHeads},
     {keyword("#nemin", "", "0.5", ""), plainHeads}},
    {"OptimisationStep", "keywords.md", "", "`#dhopt`", "1.2e-38 to 3.4e38",
     {keyword("#dhopt", "", "1.2", "-38"), plainHeads},
     {keyword("#dhopt", "", "3.4", "38"), plainHeads}},
    {"IdentificationAccuracy", "keywords.md", "", "`#epsg`", "1.2e-38 to 3.4e38",
     {keyword("#epsg", "", "1.2", "-38"), plainHeads},
     {keyword("#epsg", "", "3.4", "38"), plainHeads}},
    {"FactorAccuracy", "keywords.md", "", "`#epsp`", "1.2e-38 to 3.4e38",
     {keyword("#epsp", "", "1.2", "-38"), plainHeads},
     {keyword("#epsp", "", "3.4", "38"), plainHeads}},
    {"PitLakeLand", "keywords.md", "", "`#rl_lan`", "0 to 100",
     {keyword("#rl_lan", "0", "", ""), plainHeads},
     {keyword("#rl_lan", "100", "", ""), plainHeads}},
    {"Refinement", "keywords.md", "", "`#lokale`", "3, 5, 7, 9",
     {keyword("#lokale", "3", "", ""), plainHeads},
     {keyword("#lokale", "9", "", ""), plainHeads}},
};

// The Range (Allowed) column of a field's row on its page.
std::string pageRange(const RangeCase& c) {
    const DOCPAGES::Page page =
        DOCPAGES::readPage(VELDRA_SOURCES, fs::path(VELDRA_SOURCES) / "docs" / "input" / c.page);
    for (const DOCPAGES::TableRow& r : page.rows) {
        if (r.cells.empty() || r.cells[0].find(c.field) != 0) continue;
        if (*c.section != '\0' && r.heading != c.section) continue;
        const auto column = std::find_if(r.headers.begin(), r.headers.end(),
                                         [](const std::string& h) { return h == "Range" || h == "Allowed"; });
        if (column == r.headers.end()) continue;
        const size_t k = static_cast<size_t>(column - r.headers.begin());
        if (k < r.cells.size()) return r.cells[k];
    }
    return {};
}

class RangeTable : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeTable, ThePageGivesTheRangeItsEndsRunAt) {
    const RangeCase& c = GetParam();
    const std::string range = pageRange(c);
    EXPECT_NE(range.find(c.range), std::string::npos)
        << c.page << ", " << c.section << ", " << c.field << ": the page gives \"" << range << "\"";
}

TEST_P(RangeTable, ItsLowestValueRunsOrIsRefusedByName) {
    const RangeCase& c = GetParam();
    Model m;
    c.low.set(m);
    const Outcome o = runModel(std::string(c.name) + "_low", m);
    c.low.check(o);
    if (!::testing::Test::HasFailure()) fs::remove_all(o.run.folder);
}

TEST_P(RangeTable, ItsHighestValueRunsOrIsRefusedByName) {
    const RangeCase& c = GetParam();
    Model m;
    c.high.set(m);
    const Outcome o = runModel(std::string(c.name) + "_high", m);
    c.high.check(o);
    if (!::testing::Test::HasFailure()) fs::remove_all(o.run.folder);
}

// The start and the end of a run in seconds, minutes, hours and days at
// 400,000 days and one unit beyond: a run of one day at the end of the
// range writes its result (the steady row's heads), one beyond it is
// refused naming the keyword. (Beyond about 470,000 days the end of a run
// of one day fell onto its start: INPUT 3061 for its result, no result
// tables, and "Successful run".)
TEST(RunTimes, EveryUnitRunsUpToItsRangeAndRefusesBeyond) {
    struct Case {
        const char* unit;
        const char* begin;
        const char* end;
        const char* refused;  // the keyword named, nullptr: runs
    };
    const Case cases[] = {
        {"d", "399999", "400000", nullptr},
        {"d", "400000", "400001", "#END"},
        {"d", "-400000", "-399999", nullptr},
        {"d", "-400001", "-400000", "#BEGINN"},
        {"h", "9599976", "9600000", nullptr},
        {"h", "9600000", "9600001", "#END"},
        {"m", "-576000000", "-575998560", nullptr},
        {"m", "-576000001", "-575998560", "#BEGINN"},
        {"s", "34559913600", "34560000000", nullptr},
        {"s", "34559913600", "34560000001", "#END"},
        {"d", "10000000", "10000010", "#BEGINN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.begin + " to " + c.end);
        Model m;
        runIn(c.unit, c.begin, c.end)(m);
        // Steps of a run that far from its origin take at least four
        // millionths of its times (CONTRL 90): two days, not the 10 units of
        // the model's largest step.
        const std::string unit = c.unit;
        if (unit != "d") keyword("#dtmax", "", unit == "h" ? "48" : unit == "m" ? "2880" : "172800", "")(m);
        const Outcome o = runModel(std::string("RunTimes_") + c.unit + "_" + c.begin, m);
        if (c.refused != nullptr) {
            refusedNaming(o, c.refused);
        } else {
            plainHeads(o);
        }
        if (!::testing::Test::HasFailure()) fs::remove_all(o.run.folder);
    }
}

// A result mask whose one row lies after the end or before the start of a
// run of ten days, or at its start, makes no result table: the run says so,
// naming the mask, its table and the run's span, and goes on to its end (a
// spin-up or the first part of a run continued later writes no result
// table); its row at the end (and at the end within the time tolerance of
// 0.01 day) writes the steady row.
TEST(ResultMaskOutsideTheRun, RunsOnWithANoteWhereNoRowWritesAResultTable) {
    enum class Row { outside, start, end };
    struct Case {
        const char* time;
        Row row;
    };
    for (const Case& c : {Case{"20", Row::outside}, Case{"10.02", Row::outside}, Case{"-5", Row::outside},
                          Case{"-0.02", Row::outside}, Case{"0", Row::start}, Case{"0.009", Row::start},
                          Case{"10", Row::end}, Case{"10.009", Row::end}}) {
        SCOPED_TRACE(c.time);
        Model m;
        runIn("d", "0", "10")(m);
        m.resultTime = c.time;
        const Outcome o = runModel(std::string("ResultMask_") + c.time, m);
        if (c.row == Row::end) {
            plainHeads(o);
            EXPECT_FALSE(says(o, "Message 3067 in INPUT")) << o.run.console;
        } else {
            ranToItsEnd(o);
            EXPECT_TRUE(says(o, "Message 3067 in INPUT")) << o.run.console;
            EXPECT_TRUE(says(o, "No row of the result mask lies within the run, 0")) << o.run.console;
            EXPECT_TRUE(says(o, "Keyword #rmaske, table rangrmas.dbf")) << o.run.console;
            // The row's own note: outside the run, or at its start.
            EXPECT_EQ(says(o, "Message 3061 in INPUT"), c.row == Row::outside) << o.run.console;
            EXPECT_EQ(says(o, "Message 3068 in INPUT"), c.row == Row::start) << o.run.console;
            EXPECT_TRUE(o.results.empty()) << o.results;
        }
        if (!::testing::Test::HasFailure()) fs::remove_all(o.run.folder);
    }
}

INSTANTIATE_TEST_SUITE_P(Input, RangeTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

}  // namespace
