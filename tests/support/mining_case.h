// The mining-progress case of the tests, small enough to list by hand: a
// model of 10 x 10 cells of 10 m from (0, 0) and three layers (layer 1 from
// 20 m to 30 m with kf 1e-4, layer 2 from 10 m to 20 m with kf 2.5e-5,
// layer 3 from 0 m to 10 m with kf 1e-5), and a pit "pit" whose front line
// runs from (x, 20) to (x, 80) and advances one column per date: x = 20 on
// 1 January 2010, 30 on 1 January 2011 (mining level 15 m) and 40 on 1
// January 2012 (10.5 m). The band of each date is one column (3, then 4)
// of rows 3 to 8.
//
// What follows by hand: on 1 January 2011 each cell of column 3 loses
// layer 1 (15 - 0.5 is below its bottom 20) and keeps 5 m of layer 2 (15 -
// 10); on 1 January 2012 each cell of column 4 loses layer 1 and keeps
// 0.5 m of layer 2 (10.5 - 0.5 is not below 10). Layer 3 lies below both
// levels and keeps its values. The boundary table holds six records whose
// stamps are listed with them.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbase_fixture.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "test_folder.h"
#include "tool_project_fixture.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/mining/tgbf_data.h"
#include "toolbox/tools/mining/tgbforts.h"

namespace miningcase {

// The global parameter table: par0 (one-character magnifier codes, the
// older layout) or pa00 (two-digit codes, the new layout). A cell for which
// thin answers true has no thickness in that layer.
inline void writeGlobalTable(const std::filesystem::path& file, bool pa00,
                             const std::function<bool(int, int, int)>& thin = {}) {
    const std::vector<dbtest::Field> fields = {
        {"LUPE", 'C', pa00 ? 2 : 1}, {"IS", 'N', 3}, {"JZ", 'N', 3}, {"MG", 'N', 2},  {"X", 'N', 10, 2},
        {"Y", 'N', 10, 2},           {"ZU", 'N', 8, 2}, {"M1", 'N', 8, 2}, {"KF1", 'N', 5, 2}, {"KE1", 'N', 3},
        {"GWL", 'C', 4},             {"COM", 'C', 20}};
    dbtest::Table t{fields, {}};
    const char* bottom[] = {"20", "10", "0"};
    const char* mantissa[] = {"1", "2.5", "1"};
    const char* exponent[] = {"-4", "-5", "-5"};
    for (int jz = 1; jz <= 11; ++jz)
        for (int is = 1; is <= 11; ++is)
            for (int mg = 1; mg <= 3; ++mg) {
                const bool cell = is <= 10 && jz <= 10;
                const bool thick = cell && !(thin && thin(is, jz, mg));
                t.records.push_back(dbtest::record(
                    fields, {pa00 ? " 0" : "0", std::to_string(is), std::to_string(jz), std::to_string(mg),
                             std::to_string(10 * (is - 1)), std::to_string(10 * (jz - 1)),
                             cell ? bottom[mg - 1] : "", thick ? "10" : "", cell ? mantissa[mg - 1] : "",
                             cell ? exponent[mg - 1] : "", "gw1", ""}));
            }
    writeBytes(file, dbtest::tableBytes(t));
}

// The progress table: the template row first, then the three fronts, their
// levels lower by the depth given.
inline void writeProgressTable(const std::filesystem::path& file, double deeper = 0.0) {
    const std::vector<dbtest::Field> fields = {
        {"NAME", 'C', 12},   {"DATUM", 'D', 8},  {"A_EBENE", 'N', 8, 2}, {"KF1", 'N', 5, 2}, {"KE1", 'N', 3},
        {"GWR", 'N', 6, 1},  {"ISOTH", 'N', 3},  {"MGWLA", 'N', 2},      {"MGWLE", 'N', 2},  {"X1", 'N', 10, 2},
        {"Y1", 'N', 10, 2},  {"X2", 'N', 10, 2}, {"Y2", 'N', 10, 2},     {"COM", 'C', 20}};
    dbtest::Table t{fields, {}};
    t.records.push_back(dbtest::record(fields, {"template", "20000101", "1", "", "", "", "", "", "", "5", "5", "6",
                                                "6", "Muster"}));
    const struct {
        const char* date;
        double level;
        const char* x;
    } fronts[] = {{"20100101", 15.0, "20"}, {"20110101", 15.0, "30"}, {"20120101", 10.5, "40"}};
    for (const auto& f : fronts) {
        char level[32];
        std::snprintf(level, sizeof level, "%.2f", f.level - deeper);
        t.records.push_back(dbtest::record(fields, {"pit", f.date, level, "0", "", "", "", "", "", f.x, "20", f.x,
                                                    "80", "front"}));
    }
    writeBytes(file, dbtest::tableBytes(t));
}

// A boundary-table record and the stamp the case gives it.
struct BoundaryRecord {
    int is, jz, mg;
    const char* datum;
    const char* before;  // datum_tgb before the run
    const char* stamp;   // datum_tgb after it
};
inline const std::vector<BoundaryRecord>& boundaryRecords() {
    static const std::vector<BoundaryRecord> records = {
        {3, 5, 0, "20150101", "", "20110101"},          // any layer: column 3's date
        {4, 5, 2, "20111231", "", ""},                  // excavated only after its own date
        {4, 6, 2, "20120101", "", "20120101"},          // excavated on its own date
        {4, 6, 3, "20150101", "", ""},                  // layer 3 is never excavated
        {9, 9, 0, "20150101", "19990101", ""},          // a stamp of an earlier run goes
        {3, 3, 1, "20200101", "", "20110101"}};
    return records;
}

inline void writeBoundaryTable(const std::filesystem::path& file, bool pa00) {
    const std::vector<dbtest::Field> fields = {{"NAME", 'C', 3}, {"LUPE", 'C', pa00 ? 2 : 1}, {"IS", 'N', 3},
                                               {"JZ", 'N', 3},   {"MG", 'N', 2},                {"DATUM", 'D', 8},
                                               {"DATUM_TGB", 'C', 8}, {"COM", 'C', 10}};
    dbtest::Table t{fields, {}};
    for (const BoundaryRecord& r : boundaryRecords())
        t.records.push_back(dbtest::record(fields, {"rb1", "", std::to_string(r.is), std::to_string(r.jz),
                                                    std::to_string(r.mg), r.datum, r.before, "edge"}));
    writeBytes(file, dbtest::tableBytes(t));
}

// The project's tables of the case in a data folder, with the prefix.
inline void writeCase(const std::filesystem::path& folder, const std::string& prefix, bool pa00) {
    std::filesystem::create_directories(folder);
    writeGlobalTable(folder / (prefix + (pa00 ? "pa00.dbf" : "par0.dbf")), pa00);
    writeProgressTable(folder / (prefix + "tgbf.dbf"));
    writeBoundaryTable(folder / (prefix + "rabe.dbf"), pa00);
}

// A fresh start of the case: no grid described, the mining tool in its
// start state, English messages, the case's tables in the data folder.
inline void startCase(const std::filesystem::path& folder, const std::string& prefix, bool pa00) {
    GRID::resetGridDescription();
    MINING::reset();
    INSTALL.language = 1;
    writeCase(folder, prefix, pa00);
}

// The excavated cells of the case: (date yyyymmdd, column, row, layer,
// bottom, thickness after the date, mining level).
struct Excavation {
    std::string date;
    int is, jz, mg;
    bool removed;
    double bottom, thickness, level;
};
inline std::vector<Excavation> excavations() {
    std::vector<Excavation> out;
    for (int jz = 3; jz <= 8; ++jz) {
        out.push_back({"20110101", 3, jz, 1, true, 0.0, 0.0, 15.0});
        out.push_back({"20110101", 3, jz, 2, false, 10.0, 5.0, 15.0});
    }
    for (int jz = 3; jz <= 8; ++jz) {
        out.push_back({"20120101", 4, jz, 1, true, 0.0, 0.0, 10.5});
        out.push_back({"20120101", 4, jz, 2, false, 10.0, 0.5, 10.5});
    }
    return out;
}

// The steps of the tool on the tables of a data folder (ending in its
// separator) up to the sorted cell change list: the progress table prefix +
// "tgbf.dbf" and the grid read, the main grid's table (table, else the one
// the grid names) scanned over the progress box, with the graphic block
// xs, ys when given. status 0 or the first step's failure.
inline int32_t scanCase(const std::string& data, const std::string& prefix, std::array<double, 4>* box = nullptr,
                        const std::string& table = "", std::vector<double>* xs = nullptr,
                        std::vector<double>* ys = nullptr) {
    MINING::startRun();
    int32_t status = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    MINING::READTGBF(data + prefix + "tgbf.dbf", xmin, xmax, ymin, ymax, status);
    if (status != 0) return status;
    if (box != nullptr) *box = {xmin, xmax, ymin, ymax};
    std::string global;
    MINING::TGBFLUP(data, data, prefix, global, status);
    if (status != 0) return status;
    std::vector<double> ownX, ownY;
    std::vector<double>& bx = xs != nullptr ? *xs : ownX;
    std::vector<double>& by = ys != nullptr ? *ys : ownY;
    bx.assign(20000, 0.0);
    by.assign(20000, 0.0);
    int32_t position = 0;
    const GRID::GridDescription& d = GRID::gridDescription();
    MINING::GridScan scan;
    scan.first = table.empty() ? FIXEDTEXT::trimRight(global) : table;
    scan.columns = d.m;
    scan.rows = d.n;
    scan.layers = d.l;
    scan.xmin = xmin;
    scan.xmax = xmax;
    scan.ymin = ymin;
    scan.ymax = ymax;
    MINING::READPARA(bx, by, 10000, position, scan, status);
    MINING::TGBFSORT();
    return status;
}

// scanCase and the tables written (TGBFWRITE).
inline int32_t runCase(const std::string& data, const std::string& prefix, std::array<double, 4>* box = nullptr) {
    int32_t status = scanCase(data, prefix, box);
    if (status == 0) MINING::TGBFWRITE(data, data, prefix, status);
    return status;
}

// A project whose data folder (data_, ending in its separator) holds the
// case's tables of prefix "proj" in the older layout, and a run of the
// tool on them, as a run after an earlier one in the same session.
class CaseFixture : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        data_ = (folder_ / "data").string() + "/";
        startCase(data_, "proj", false);
    }
    int32_t run() { return runCase(data_, "proj"); }
    std::string data_;
};

}  // namespace miningcase
