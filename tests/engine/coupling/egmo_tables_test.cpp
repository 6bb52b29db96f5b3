// The ArcEGMO coupling on a small built model, each side on its own: the
// coupling table (the coupling search of every volume, the river segment
// table and the FGW ids of the final pass), the set-up from a processed
// table (river kinds, boundary inflow cells and the river sections in
// gewa.txt) and the distribution of ArcEGMO's results (negative
// percolation, interflow, river and boundary inflows, the step's volume in
// the balance table). The dBase tables that ArcEGMO would write are written
// here by shapelib, and the engine's table is read back by shapelib.
//
// The model: 4 x 2 cells of 10 m in two layers, layer 1 on top (10 to
// 20 m), layer 2 below (0 to 10 m); ArcEGMO couples layer 1. Cells are
// named by (column, row, layer): A = column 1, B = 2, C = 3, D = 4 of row
// 1, E = (2, 2). The boundary conditions:
//   1, 2, 3  river "abc", elements 1-3, all in A1 (three in one volume)
//   4, 5     river "xyz", elements 4 in B1 and 5 in B2 (5 is of the second
//            river grid type: its record's fourth integer is not 0)
//   6        river "qqq", element 6 in D2
//   7, 8     river "nnn", elements 7 in D1 and 8 in E1
//   9 - 11   ArcEGMO's boundary inflow cells in D2, (4, 2, 2), (1, 2, 1)
// and one water "see" with its one element in C2.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/flow/flow_fixture.h"
#include "engine/coupling/ae_data.h"
#include "engine/input/ae_record.h"
#include "engine/coupling/egmo_setup.h"
#include "engine/coupling/egmotab.h"
#include "foundation/register/model_time.h"
#include "engine/flow/subrun_balances.h"
#include "engine/flow/subrun_step.h"
#include "tests/support/project_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDay = 86400.0;

// The records of a dBase table, field by field, read by shapelib (texts
// without their blanks).
std::vector<std::map<std::string, std::string>> readTable(const fs::path& file) {
    std::vector<std::map<std::string, std::string>> rows;
    DBFHandle dbf = DBFOpen(file.string().c_str(), "rb");
    EXPECT_NE(dbf, nullptr) << file;
    if (dbf == nullptr) return rows;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        std::map<std::string, std::string> row;
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
            char name[12];
            DBFGetFieldInfo(dbf, f, name, nullptr, nullptr);
            std::string v = DBFIsAttributeNULL(dbf, r, f) ? "" : DBFReadStringAttribute(dbf, r, f);
            while (!v.empty() && v.back() == ' ') v.pop_back();
            while (!v.empty() && v.front() == ' ') v.erase(v.begin());
            row[name] = v;
        }
        rows.push_back(row);
    }
    DBFClose(dbf);
    return rows;
}

// A dBase table written by shapelib: the fields (name, type, width,
// decimals) and the rows as texts ("" leaves a field blank).
struct TableField {
    const char* name;
    DBFFieldType type;
    int width, decimals;
};
bool writeDbf(const fs::path& file, const std::vector<TableField>& fields,
              const std::vector<std::vector<std::string>>& rows) {
    DBFHandle dbf = DBFCreate(file.string().c_str());
    if (dbf == nullptr) return false;
    for (const TableField& f : fields)
        if (DBFAddField(dbf, f.name, f.type, f.width, f.decimals) < 0) return false;
    bool ok = true;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t f = 0; f < fields.size() && f < rows[r].size(); ++f) {
            const std::string& v = rows[r][f];
            if (v.empty()) {
                ok &= DBFWriteNULLAttribute(dbf, static_cast<int>(r), static_cast<int>(f)) != 0;
            } else if (fields[f].type == FTString) {
                ok &= DBFWriteStringAttribute(dbf, static_cast<int>(r), static_cast<int>(f), v.c_str()) != 0;
            } else {
                ok &= DBFWriteDoubleAttribute(dbf, static_cast<int>(r), static_cast<int>(f), std::stod(v)) != 0;
            }
        }
    DBFClose(dbf);
    return ok;
}

class EgmoTablesTest : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        dir_ = tempDir();
        fs::create_directories(dir_ / "input");
        std::ofstream(dir_ / "filname", std::ios::binary) << "geoout   " << dir_.string() << "/\n";
        resetFilename();
        INSTALL.projectCode = "test    ";
        RUN.arcegmoSwitch = 1;
        AE_RECORD.programKind = 2;

        grid(4, 2, 2, false);
        discretise();
        const auto at = [&](int32_t c, int32_t r, int32_t s) { return volumeOf(0, c, r, s); };
        auto river = [&](const char* name, int32_t v) {
            Condition c = condition(9, v, 0.0f);
            c.name = name;
            return c;
        };
        std::vector<Condition> conditions{river("abc", at(1, 1, 1)), river("abc", at(1, 1, 1)),
                                          river("abc", at(1, 1, 1)), river("xyz", at(2, 1, 1)),
                                          river("xyz", at(2, 1, 2)), river("qqq", at(4, 1, 2)),
                                          river("nnn", at(4, 1, 1)), river("nnn", at(2, 2, 1))};
        conditions[4].series = {{0.0f, 1.0f}};  // its fourth integer becomes 1
        for (int32_t v : {at(4, 1, 2), at(4, 2, 2), at(1, 2, 1)}) {
            Condition c = condition(2, v, 0.0f);
            c.name = "egz";
            conditions.push_back(c);
        }
        ObjectRow water;
        water.name = "see";
        objects_.push_back(water);
        build(conditions);

        BoundaryCounts& b = BOUNDARY_COUNTS;
        b.ns = 11;
        b.nw = 0;
        b.nl = 1;
        b.nf = 4;
        b.nfe = 8;
        // The river elements: river, boundary condition, length (m).
        const std::vector<std::pair<int32_t, float>> elements{{1, 120.4f}, {1, 10.0f}, {1, 10.0f}, {2, 80.6f},
                                                              {2, 80.9f},  {3, 30.2f}, {4, 20.0f}, {4, 40.0f}};
        std::vector<float> geoflu;
        for (size_t e = 0; e < elements.size(); ++e) {
            geoflu.push_back(std::bit_cast<float>(elements[e].first));
            geoflu.push_back(std::bit_cast<float>(static_cast<int32_t>(e + 1)));
            geoflu.push_back(0.0f);
            geoflu.push_back(0.0f);
            geoflu.push_back(elements[e].second);
            geoflu.push_back(0.0f);
        }
        writeReals("geoflu", geoflu, 6, 8);
        BuildFixture::writeInts("bgvnrb", std::vector<int32_t>{1});
        BuildFixture::writeInts("bgvinl", std::vector<int32_t>{at(3, 1, 2)});
        const int32_t n = DIVIERDATA.nvol;
        if (!exists("pavgelo")) writeReals("pavgelo", std::vector<float>(static_cast<size_t>(n), 20.0f));
        // ArcEGMO's area: the model's box and a little more.
        const DivierData& d = DIVIERDATA;
        double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
        for (size_t v = 0; v < static_cast<size_t>(n); ++v) {
            x0 = std::min(x0, d.xfv[v] - d.dxfv[v] / 2.0);
            x1 = std::max(x1, d.xfv[v] + d.dxfv[v] / 2.0);
            y0 = std::min(y0, d.yfv[v] - d.dyfv[v] / 2.0);
            y1 = std::max(y1, d.yfv[v] + d.dyfv[v] / 2.0);
        }
        std::ofstream area(dir_ / "input" / "arcegmo.bln", std::ios::binary);
        area << "5 0 0 0 0 1\n"
             << x0 - 1 << " " << y0 - 1 << "\n"
             << x1 + 1 << " " << y0 - 1 << "\n"
             << x1 + 1 << " " << y1 + 1 << "\n"
             << x0 - 1 << " " << y1 + 1 << "\n"
             << x0 - 1 << " " << y0 - 1 << "\n";
    }
    void TearDown() override {
        resetFilename();
        FlowFixture::TearDown();
    }
    int32_t at(int32_t c, int32_t r, int32_t s) { return volumeOf(0, c, r, s); }
    static std::string cellOf(const std::map<std::string, std::string>& row) {
        return row.at("IS") + "," + row.at("JZ") + "," + row.at("MG");
    }

    fs::path dir_;  // the test's folder, the current folder and the output folder
};

// ArcEGMO's river segment table: river segments ('f') of the rivers abc,
// xyz and qqq (whose only segment lies below -1000 m and never
// qualifies), the lake of the water see, and a row of another kind.
bool writeSegments(const fs::path& file) {
    return writeDbf(file,
                    {{"RANDBED", FTString, 1, 0},
                     {"NAME", FTString, 10, 0},
                     {"FGWID", FTInteger, 5, 0},
                     {"SOHLHOEHE", FTDouble, 8, 2},
                     {"LENGTH", FTDouble, 8, 2}},
                    {{"f", "abc_oben", "11", "60", "10"},
                     {"f", "abc_unten", "12", "55", "2"},
                     {"f", "xyz", "21", "40", "10"},
                     {"f", "xyz", "22", "40", "10"},
                     {"f", "qqq", "41", "-1500", "5"},
                     {"s", "see", "31", "", ""},
                     {"t", "abc", "99", "70", "1000"}});
}

// The coupling search of every volume and the FGW ids.
//
// The volumes of layer 1 are written (those of layer 2 have no ground
// level), and the search looks into the volume below each. Element
// lengths in the table: A1 120 (elements 1 and 2), B1 81 (elements 4 and
// 5), D1 20 (elements 7 and 6), E1 40 (element 8), so river abc is coupled
// over 240 m, xyz over 162 m. River abc's segments
// (10 m and 2 m) are scaled to its 240 m: 200 m and 40 m. Element 1 takes
// the higher segment 11, leaving 80 m, more than half of its 120 m, so
// element 2 takes segment 11 again (without the scaling, segment 11 would
// have been used up by element 1). River xyz's two segments of equal bed
// are scaled to 81 m each: element 4 takes the first one listed (21) and
// uses it up, element 5 the second (22). River qqq has no segment that
// qualifies: element 6 takes the segment chosen last, 22 of river xyz.
// River nnn has no segment: elements 7 and 8 keep no id.
TEST_F(EgmoTablesTest, TheCouplingSearchAndTheFgwIds) {
    ASSERT_TRUE(writeSegments(dir_ / "input" / "testfgw.dbf"));
    int32_t status = 0;
    EGMOTAB(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_TRUE(AE_DATA.tableCompleted);
    EXPECT_NE(output().find("testegmo.shp"), std::string::npos) << output();

    struct Expected {
        const char* type;
        const char* nam1;
        const char* nam2;
        const char* num1;
        const char* num2;
        const char* length;
        const char* fgwid;
    };
    const std::map<std::string, Expected> expected{
        // Three river elements in one volume: the first two are taken.
        {"1,1,1", {"2", "abc", "abc", "1", "2", "120", "11"}},
        // Its own element and the one below; the grid type of the last.
        {"2,1,1", {"5", "xyz", "xyz", "4", "5", "81", "21"}},
        // A water element anywhere in the cell's column.
        {"3,1,1", {"3", "see", "", "-1", "0", "0", "31"}},
        // The first element has no id: the second one's.
        {"4,1,1", {"2", "nnn", "qqq", "7", "6", "20", "22"}},
        {"1,2,1", {"1", "", "", "0", "0", "0", ""}},
        // A river without a segment: area only.
        {"2,2,1", {"1", "nnn", "", "8", "0", "40", ""}},
        {"3,2,1", {"1", "", "", "0", "0", "0", ""}},
        {"4,2,1", {"1", "", "", "0", "0", "0", ""}},
    };
    const auto rows = readTable(dir_ / "input" / "testegmo.dbf");
    // Only the volumes with a ground level, those of layer 1, are written.
    ASSERT_EQ(rows.size(), 8u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const std::string cell = cellOf(row);
        SCOPED_TRACE(cell);
        ASSERT_EQ(expected.count(cell), 1u);
        const Expected& e = expected.at(cell);
        EXPECT_EQ(row.at("GRID_ID"), std::to_string(i + 1));
        EXPECT_EQ(row.at("INDEX"), std::to_string(at(std::stoi(row.at("IS")), std::stoi(row.at("JZ")),
                                                     std::stoi(row.at("MG")))));
        EXPECT_EQ(row.at("GRID_TYPE"), e.type);
        EXPECT_EQ(row.at("RBNAM1"), e.nam1);
        EXPECT_EQ(row.at("RBNAM2"), e.nam2);
        EXPECT_EQ(row.at("RBNUM1"), e.num1);
        EXPECT_EQ(row.at("RBNUM2"), e.num2);
        EXPECT_EQ(row.at("LAENGE"), e.length);
        EXPECT_EQ(row.at("FGWID"), e.fgwid);
        EXPECT_EQ(row.at("AREA"), "100.000");
    }
}

// The numbers of the coupling table by the one rule of a number in a
// field: a ground level of -1,200.5 m takes fewer decimals in GOK (six
// places, two decimals), a head that no six places hold widens GWH, and an
// FGW id of six digits widens FGWID in the final pass; ArcEGMO reads the
// table by its header, and so does shapelib here. The other records keep
// their texts.
TEST_F(EgmoTablesTest, NumbersWiderThanTheirFieldsWidenThem) {
    // River abc's upper segment with an id of six digits.
    ASSERT_TRUE(writeDbf(dir_ / "input" / "testfgw.dbf",
                         {{"RANDBED", FTString, 1, 0},
                          {"NAME", FTString, 10, 0},
                          {"FGWID", FTInteger, 6, 0},
                          {"SOHLHOEHE", FTDouble, 8, 2},
                          {"LENGTH", FTDouble, 8, 2}},
                         {{"f", "abc_oben", "123456", "60", "10"}, {"s", "see", "31", "", ""}}));
    const int32_t n = DIVIERDATA.nvol;
    std::vector<float> ground = reals("pavgelo"), head(static_cast<size_t>(n), 15.0f);
    ground[static_cast<size_t>(at(2, 1, 1) - 1)] = -1200.25f;
    head[static_cast<size_t>(at(3, 1, 1) - 1)] = -12345678.0f;
    writeReals("pavgelo", ground);
    writeReals("pavha", head);
    int32_t status = 0;
    EGMOTAB(status);
    ASSERT_EQ(status, 0) << output();
    const fs::path table = dir_ / "input" / "testegmo.dbf";
    DBFHandle dbf = DBFOpen(table.string().c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, DBFGetFieldIndex(dbf, "GOK"), nullptr, &width, &decimals);
    EXPECT_EQ(width, 6);
    DBFGetFieldInfo(dbf, DBFGetFieldIndex(dbf, "GWH"), nullptr, &width, &decimals);
    EXPECT_EQ(width, 9);
    EXPECT_EQ(decimals, 2);
    DBFGetFieldInfo(dbf, DBFGetFieldIndex(dbf, "FGWID"), nullptr, &width, &decimals);
    EXPECT_EQ(width, 6);
    DBFClose(dbf);
    const auto rows = readTable(table);
    ASSERT_EQ(rows.size(), 8u);
    std::map<std::string, std::map<std::string, std::string>> byCell;
    for (const auto& row : rows) byCell[cellOf(row)] = row;
    EXPECT_EQ(byCell["2,1,1"].at("GOK"), "-1200");
    EXPECT_EQ(byCell["1,1,1"].at("GOK"), "20.00");
    EXPECT_EQ(byCell["3,1,1"].at("GWH"), "-12345678");
    EXPECT_EQ(byCell["1,1,1"].at("GWH"), "15.00");
    EXPECT_EQ(byCell["1,1,1"].at("FGWID"), "123456");
    EXPECT_EQ(byCell["3,1,1"].at("FGWID"), "31");
    EXPECT_EQ(byCell["1,1,1"].at("AREA"), "100.000");
    EXPECT_EQ(byCell["1,1,1"].at("INFO"), "");
}

// The river segment table's failures: a missing field names the field and
// the table; a field that does not parse is a read error with the path.
// Either way the table is not completed with FGW ids.
TEST_F(EgmoTablesTest, AFaultyRiverSegmentTableIsReported) {
    const fs::path segments = dir_ / "input" / "testfgw.dbf";
    ASSERT_TRUE(writeDbf(segments,
                         {{"RANDBED", FTString, 1, 0},
                          {"NAME", FTString, 10, 0},
                          {"FGWID", FTInteger, 5, 0},
                          {"LENGTH", FTDouble, 8, 2}},
                         {{"f", "abc", "11", "10"}}));
    int32_t status = 0;
    EGMOTAB(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("sohlhoehe"), std::string::npos) << output();
    EXPECT_NE(output().find("testfgw.dbf"), std::string::npos) << output();
    EXPECT_FALSE(AE_DATA.tableCompleted);

    clearOutput();
    resetAeData();
    ASSERT_TRUE(writeDbf(segments,
                         {{"RANDBED", FTString, 1, 0},
                          {"NAME", FTString, 10, 0},
                          {"FGWID", FTString, 5, 0},
                          {"SOHLHOEHE", FTDouble, 8, 2},
                          {"LENGTH", FTDouble, 8, 2}},
                         {{"f", "abc", "elf", "60", "10"}}));
    EGMOTAB(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("I/O-error during read:"), std::string::npos) << output();
    EXPECT_NE(output().find("testfgw.dbf"), std::string::npos) << output();
    EXPECT_FALSE(AE_DATA.tableCompleted);
}

// The processed coupling table as ArcEGMO leaves it: a template row, a
// record that is no grid element, river grid elements of the kinds 2 to 6,
// a lake, and three boundary inflow cells of two inflows; the comment of
// every row but the template's (none where empty).
class EgmoSetUpTest : public EgmoTablesTest {
  protected:
    virtual std::string comment() const { return ""; }
    void SetUp() override {
        EgmoTablesTest::SetUp();
        if (HasFatalFailure()) return;
        table_ = dir_ / "input" / "testegmo.dbf";
        std::vector<std::vector<std::string>> rows;
        // com, grid_type, grid_id, area, lupe, is, jz, mg, index, rbnum1,
        // rbnum2, fgwid, rand, mgrand
        auto row = [&](const char* com, int type, int id, int c, int r, int s, int rb1, int rb2, int fgwid,
                       int rand, int mgrand) {
            rows.push_back({com, std::to_string(type), std::to_string(id), "100", "", std::to_string(c),
                            std::to_string(r), std::to_string(s), std::to_string(at(c, r, s)), std::to_string(rb1),
                            std::to_string(rb2), std::to_string(fgwid), std::to_string(rand),
                            std::to_string(mgrand)});
        };
        row("muster", 2, 999, 1, 1, 1, 9, 9, 99, 0, 0);
        const std::string com = comment();
        const char* c = com.c_str();
        row(c, 2, 101, 1, 1, 1, 1, 2, 11, 0, 0);   // k1
        row(c, -1, 0, 1, 1, 2, 0, 0, 0, 0, 0);     // no grid element
        row(c, 4, 102, 2, 1, 1, 4, 0, 21, 0, 0);   // k2, river inflow from ArcEGMO
        row(c, 3, 103, 3, 1, 1, -1, 0, 31, 0, 0);  // k3, the lake
        row(c, 1, 104, 4, 1, 1, 0, 0, 0, 7, 2);    // k4, inflow 7 into layer 2
        row(c, 1, 105, 4, 2, 1, 0, 0, 0, 7, 2);    // k5, inflow 7 into layer 2
        row(c, 1, 106, 1, 2, 1, 0, 0, 0, 9, 1);    // k6, inflow 9 into layer 1
        row(c, 6, 107, 2, 2, 1, 5, -1, 21, 0, 0);  // k7, a river and the lake
        row(c, 5, 108, 3, 2, 1, 3, 6, 11, 0, 0);   // k8
        ASSERT_TRUE(writeDbf(table_,
                             {{"COM", FTString, std::max(10, static_cast<int>(com.size())), 0},
                              {"GRID_TYPE", FTInteger, 2, 0},
                              {"GRID_ID", FTInteger, 6, 0},
                              {"AREA", FTDouble, 10, 3},
                              {"LUPE", FTString, 1, 0},
                              {"IS", FTInteger, 3, 0},
                              {"JZ", FTInteger, 3, 0},
                              {"MG", FTInteger, 2, 0},
                              {"INDEX", FTInteger, 6, 0},
                              {"RBNUM1", FTInteger, 5, 0},
                              {"RBNUM2", FTInteger, 5, 0},
                              {"FGWID", FTInteger, 5, 0},
                              {"RAND", FTInteger, 5, 0},
                              {"MGRAND", FTInteger, 2, 0}},
                             rows));
        AE_RECORD.arcegmoDir = table_.string();
        AE_DATA.tableCompleted = true;
    }
    std::vector<std::string> gewa() const {
        std::ifstream in(dir_ / "input" / "testgewa.txt");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }
    void expectTheRiverAndInflowSetUp();
    fs::path table_;
};

// The set-up: grid elements in table order (the template row skipped,
// the row of grid type -1 not one), the counts of the exchange record,
// the river kinds with their links, the boundary inflow cells behind the
// river elements and their inflows, the tie of volumes to grid elements.
void EgmoSetUpTest::expectTheRiverAndInflowSetUp() {
    int32_t status = 0;
    EGMOINP(0.0, kDay, status);
    ASSERT_EQ(status, 0) << output();
    const AeRecord& r = AE_RECORD;
    const AeData& d = AE_DATA;
    EXPECT_EQ(r.ngrid, 8);
    EXPECT_EQ(r.nsch, 1);
    EXPECT_EQ(r.ngridFgw, 5);
    EXPECT_EQ(r.nfgw, 3);
    EXPECT_EQ(r.nQflAeToTlv, 1);
    EXPECT_EQ(r.nQflTlvToAe, 1);
    EXPECT_EQ(r.nQflTlv4Ae, 1);
    EXPECT_EQ(r.nRand, 2);
    EXPECT_EQ(r.nEgz, 3);
    // Record numbers count the template row.
    EXPECT_EQ(d.recordNumbers, (std::vector<int32_t>{2, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(d.fgwIds, (std::vector<int32_t>{11, 21, 31}));
    EXPECT_EQ(d.perFgwId, (std::vector<int32_t>{2, 2, 1}));
    EXPECT_EQ(d.fgwGridId, (std::vector<int32_t>{101, 102, 103, 107, 108}));
    EXPECT_EQ(d.fgwPosition, (std::vector<int32_t>{1, 2, 3, 7, 8}));
    using Links = std::vector<std::array<int32_t, 2>>;
    EXPECT_EQ(FLOW_STATE.arcegmoEntries, (Links{{1, 2}, {4, 0}, {-1, 0}, {5, -1}, {3, 6}}));
    EXPECT_EQ(d.riverInflowLinks, (Links{{4, 0}}));
    EXPECT_EQ(FLOW_STATE.riverExchange.keyPoints[0], (Links{{3, 6}}));
    EXPECT_EQ(FLOW_STATE.riverExchange.keyPoints[1], (Links{{5, -1}}));
    // Inflow 7 has two cells, inflow 9 one; the cells are the boundary
    // conditions right behind the eight river elements.
    EXPECT_EQ(d.cellsPerInflow, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(d.inflowCells, (Links{{1, 9}, {1, 10}, {2, 11}}));
    // Each grid element's volume, and the first volume below the coupled
    // layer under it.
    const std::vector<int32_t> egmogr = ints("egmogr");
    const std::array<std::array<int32_t, 2>, 8> cells{{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {1, 2}, {2, 2}, {3, 2}}};
    for (int32_t k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const auto [c, row] = cells[static_cast<size_t>(k - 1)];
        EXPECT_EQ(egmogr[static_cast<size_t>(at(c, row, 1) - 1)], 1000 * k + 1);
        EXPECT_EQ(egmogr[static_cast<size_t>(at(c, row, 2) - 1)], 0);
        EXPECT_EQ(d.baseVolume[static_cast<size_t>(k - 1)], at(c, row, 2));
    }
    // A second call does not read the table again.
    fs::remove(table_);
    EGMOINP(kDay, kDay, status);
    EXPECT_EQ(status, 0) << output();
    EXPECT_EQ(r.ngrid, 8);
}

TEST_F(EgmoSetUpTest, TheRiverAndInflowSetUp) {
    expectTheRiverAndInflowSetUp();
}

// The same table with a comment that a reader could take for data (a
// template's word "muster" within it) in every row but the template's: the
// same set-up.
class CommentedEgmoSetUpTest : public EgmoSetUpTest {
  protected:
    std::string comment() const override { return projecttest::mistakableComment(); }
};

TEST_F(CommentedEgmoSetUpTest, TheRiverAndInflowSetUp) {
    expectTheRiverAndInflowSetUp();
}

// gewa.txt lists every FGW id with the name of its river (the first three
// characters of the boundary name; the lake's by its water) and the grid
// elements that carry it, also when they do not stand together in the
// table.
TEST_F(EgmoSetUpTest, TheRiverSectionsListEachIdWithItsOwnElements) {
    int32_t status = 0;
    EGMOINP(0.0, kDay, status);
    ASSERT_EQ(status, 0) << output();
    const std::vector<std::string> expected{
        " RBNAME  FGWID  ABSCHNITT  GRID_ID  RANDBED",
        "   abc     11",
        "                     1        101       1       2",
        "                     2        108       3       6",
        "   xyz     21",
        "                     1        102       4       0",
        "                     2        107       5      -1",
        "   see     31",
        "                     1        103      -1       0",
    };
    EXPECT_EQ(gewa(), expected);
    EXPECT_NE(output().find("testgewa.txt"), std::string::npos) << output();
}

// A table not completed in this run lists no river sections; a record
// whose cell is not its volume's ends the set-up with the comparison and
// the path of the table.
TEST_F(EgmoSetUpTest, NoListWithoutCompletionAndAMismatchStops) {
    AE_DATA.tableCompleted = false;
    int32_t status = 0;
    EGMOINP(0.0, kDay, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_FALSE(fs::exists(dir_ / "input" / "testgewa.txt"));

    resetAeData();
    AE_RECORD.arcegmoDir = table_.string();
    DBFHandle dbf = DBFOpen(table_.string().c_str(), "r+b");
    ASSERT_NE(dbf, nullptr);
    DBFWriteIntegerAttribute(dbf, 3, DBFGetFieldIndex(dbf, "JZ"), 2);  // k2 claims row 2
    DBFClose(dbf);
    clearOutput();
    EGMOINP(0.0, kDay, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Element does not match."), std::string::npos) << output();
    EXPECT_NE(output().find("Record: 4"), std::string::npos) << output();
    EXPECT_NE(output().find("testegmo.dbf"), std::string::npos) << output();
}

// ArcEGMO's results of a day onto the engine's arrays.
TEST_F(EgmoSetUpTest, TheResultsOfAStep) {
    int32_t status = 0;
    EGMOINP(0.0, kDay, status);
    ASSERT_EQ(status, 0) << output();
    const int32_t n = DIVIERDATA.nvol;
    const auto N = static_cast<size_t>(n);
    auto v = [&](int32_t c, int32_t r, int32_t s) { return static_cast<size_t>(at(c, r, s) - 1); };
    AeData& d = AE_DATA;
    // Soil values: grid element 2's porosity and field capacity leave 20 %
    // of free pores; the others have none given.
    std::fill(d.soil.begin(), d.soil.end(), 0.0);
    d.soil[d.soilIndex(3, 1, 2)] = 35.0;
    d.soil[d.soilIndex(2, 1, 2)] = 15.0;
    // The water table of grid elements 1 and 3 lies in layer 1; grid
    // element 5 has none.
    d.levelVolume[0] = at(1, 1, 1);
    d.levelVolume[2] = at(3, 1, 1);
    d.levelVolume[4] = 0;

    std::vector<float> ne(N, 0.1f), s0(N, 1e-4f);
    ne[v(1, 1, 2)] = 0.001f;
    ne[v(3, 1, 2)] = 0.2f;
    s0[v(3, 1, 1)] = 0.1f;  // open water: thickness x storage is 1
    write("pavne", ne);
    write("pavs0", s0);
    std::vector<double> h0(N, 15.0);
    h0[v(1, 1, 1)] = 10.02;
    h0[v(1, 1, 2)] = 10.02;
    h0[v(3, 1, 1)] = 20.5;
    h0[v(3, 1, 2)] = 20.5;
    write("solh0", h0);
    if (!exists("pavgwnf")) defineArray("pavgwnf", kReal, 4, n);
    write("pavgwnf", std::vector<float>(N, 9e-9f));
    write("sovqabfl", std::vector<float>(8, 7.0f));
    defineArray("sovqabrs", kReal, 4, 1);
    write("sovqabrs", std::vector<float>{7.0f});
    defineArray("brvqfab", kReal, 4, 2, 8);
    write("brvqfab", std::vector<float>(16, 1.0f));

    // Percolation (mm in the day) per grid element, interflow per river
    // grid element and river inflow (m3/s), inflow per boundary inflow.
    d.percolation = {-5.0, 8.64, -1600.0, 0.0, -1.0, 0.0, 0.0, 0.0};
    d.interflow = {0.01, 0.02, 0.03, 0.04, 0.05};
    d.riverInflow = {0.5};
    d.boundaryInflow = {8.0, 3.0};
    WATER_BALANCE.coupledRiverInflow = 0.0;
    WATER_BALANCE.runoffInterflowVolume = 0.0;
    clearOutput();
    EGMOOUT(0.0, kDay, status);
    EXPECT_LE(status, 0) << output();

    // The first call: the effective porosity of grid element 2's volume.
    const std::vector<float> pavne = reals("pavne");
    EXPECT_FLOAT_EQ(pavne[v(2, 1, 1)], 0.2f);
    EXPECT_FLOAT_EQ(pavne[v(1, 1, 1)], 0.1f);

    const std::vector<float> q = reals("pavgwnf");
    // 5 mm withdrawn from a water table with 2 mm in layer 1 (0.02 m over
    // the bottom x 0.1) and 10 mm in layer 2 (10 m x 0.001).
    EXPECT_FLOAT_EQ(q[v(1, 1, 1)], static_cast<float>(-0.002 / kDay));
    EXPECT_FLOAT_EQ(q[v(1, 1, 2)], static_cast<float>(-0.003 / kDay));
    // 8.64 mm recharge reach the volume below the coupled layer.
    EXPECT_FLOAT_EQ(q[v(2, 1, 2)], static_cast<float>(8.64e-3 / kDay));
    EXPECT_EQ(q[v(2, 1, 1)], 0.0f);
    // 1.6 m from open water: 1 m of its pores and the 0.5 m standing above
    // its top, the rest from below.
    EXPECT_NEAR(q[v(3, 1, 1)], -1.5 / kDay, 1e-6 * 1.5 / kDay);
    EXPECT_NEAR(q[v(3, 1, 2)], -0.1 / kDay, 1e-6 * 0.1 / kDay);
    // A percolation of 0 sets 0; every other volume of the coupled columns
    // is cleared.
    for (size_t i = 0; i < N; ++i) EXPECT_NE(q[i], 9e-9f) << i + 1;
    // Grid element 5 has no water table: the warning names it.
    EXPECT_NE(output().find("ArcEGMO provides negative percolation for IGRD =      5,"), std::string::npos)
        << output();
    EXPECT_EQ(output().find("IGRD =      1,"), std::string::npos);
    EXPECT_EQ(output().find("IGRD =      3,"), std::string::npos);

    // Interflow: elements 1 and 2 from the first river grid element, 4 from
    // the second, 5 and the lake from the fourth, 3 and 6 from the fifth;
    // the lake also from the third. The rest is cleared.
    const std::vector<float> fl = reals("sovqabfl");
    const std::vector<float> expected{0.01f, 0.01f, 0.05f, 0.02f, 0.04f, 0.05f, 0.0f, 0.0f};
    for (size_t i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(fl[i], expected[i]) << i + 1;
    EXPECT_FLOAT_EQ(reals("sovqabrs")[0], 0.07f);
    // The river inflow goes to both values of element 4.
    const std::vector<float> fab = reals("brvqfab");
    for (size_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(fab[i], i == 6 || i == 7 ? 1.5f : 1.0f) << i;
    // Inflow 7 shared by its two cells, inflow 9 to its one.
    const std::vector<int32_t> georbg = ints("georbg");
    const auto word6 = [&](int32_t j) { return std::bit_cast<float>(georbg[14 * static_cast<size_t>(j - 1) + 5]); };
    EXPECT_FLOAT_EQ(word6(9), 4.0f);
    EXPECT_FLOAT_EQ(word6(10), 4.0f);
    EXPECT_FLOAT_EQ(word6(11), 3.0f);

    // The day's inflows to rivers and lakes: the fourth river grid element
    // feeds both and counts twice. 0.19 m3/s over the day.
    const double volume = 0.19 * kDay;
    EXPECT_NEAR(WATER_BALANCE.coupledRiverInflow, volume, 1e-6 * volume);
    EXPECT_NEAR(WATER_BALANCE.runoffInterflowVolume, volume, 1e-6 * volume);
    // ... which is the balance table's line of the step.
    MODEL_TIME.flowUnit = 4;
    CURRENT_INTERVAL.t1 = 0.0f;
    CURRENT_INTERVAL.t2 = static_cast<float>(kDay);
    std::vector<double> h(1, 5.0), ha(1, 5.0), qn(1, 0.0), qv(1, 0.0);
    std::vector<float> z(1, 0.0f), T(1, 10.0f), A(1, 100.0f), ne1(1, 0.2f), ns1(1, 0.1f), s01(1, 1e-3f);
    clearOutput();
    SOVBIL({.solh = h,
            .solha = ha,
            .divz = z,
            .thickness = T,
            .divdf = A,
            .porosity = ne1,
            .pavnes = {},
            .pavns = ns1,
            .pavs0 = s01,
            .sovqk = {},
            .sovvol = {},
            .sovvols = {},
            .sovqnach = qn,
            .sovqvol = qv,
            .trarho8 = {}},
           1, status);
    EXPECT_NE(output().find("             Surface runoff+Interflow              : 1.64160E+04 m3/d"),
              std::string::npos)
        << output();
    EXPECT_EQ(WATER_BALANCE.runoffInterflowVolume, 0.0);
}

}  // namespace
