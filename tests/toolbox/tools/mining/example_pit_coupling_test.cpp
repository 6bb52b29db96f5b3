// The pit-lake coupling on a copy of the example's whole run: a surveyed pit
// bed (a cone of 300 m radius from 78.5 m at its floor to 108.5 m at its
// rim, centred on the corner of the columns and rows 15 and 16, triangulated
// as a polar mesh) is coupled with the saved heads of 1 July 2020 through
// the file selector and the options dialog on the headless window. The
// elements in the lake are those of the upper aquifer (bottom 70 m, top
// 100 m) whose footprint an edge of the triangles crosses, computed here
// from the triangles and the 100 m grid; their bed heights are checked by
// an own interpolation at the 25 sample points of sample cells for every
// height method, and the tables and shapefiles are read back by shapelib's
// dbfdump and by GDAL's ogrinfo.

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/edit_elsewhere.h"
#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "tests/support/lake_bed.h"
#include "toolbox/tools/measured/measured_services.h"
#include "toolbox/tools/mining/mining_install.h"
#include "toolbox/graphics/modstruct.h"
#include "tests/support/ogrinfo.h"
#include "toolbox/tools/mining/pitcoupling.h"
#include "tests/support/run_program.h"
#include "tests/support/tool_tables.h"
#include "toolbox/base/tlv_files.h"

namespace {

namespace fs = std::filesystem;

constexpr double kX0 = 4590000.0, kY0 = 5710000.0, kCell = 100.0;
constexpr double kCx = 4591500.0, kCy = 5711500.0;

struct Bed {
    std::vector<double> x, y;
    std::vector<float> z;
    std::vector<int32_t> tri;
};

Bed pitBed() {
    LakeBed bed;
    bed.polar(kCx, kCy, 300.0, 6, 24, cone(300.0, 78.5, 108.5));
    Bed b;
    for (const BedPoint& p : bed.points) {
        b.x.push_back(p.x);
        b.y.push_back(p.y);
        b.z.push_back(static_cast<float>(p.z));
    }
    for (const auto& t : bed.tris) b.tri.insert(b.tri.end(), t.begin(), t.end());
    return b;
}

// Our own segment test: P-Q meets A-B (touching counts, collinear never).
bool meet(double px, double py, double qx, double qy, double ax, double ay, double bx, double by) {
    auto o = [](double x1, double y1, double x2, double y2, double x3, double y3) {
        const double v = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
        return v > 1e-7 ? 1 : v < -1e-7 ? -1 : 0;
    };
    const int o1 = o(px, py, qx, qy, ax, ay), o2 = o(px, py, qx, qy, bx, by);
    if (o1 == 0 && o2 == 0) return false;
    return o1 * o2 <= 0 && o(ax, ay, bx, by, px, py) * o(ax, ay, bx, by, qx, qy) <= 0;
}

// The main-grid cells (column, row) whose sides an edge of the bed meets.
std::set<std::pair<int, int>> crossedCells(const Bed& b) {
    std::set<std::pair<int, int>> out;
    for (int i = 10; i <= 22; ++i)
        for (int j = 10; j <= 22; ++j) {
            const double xa = kX0 + (i - 1) * kCell, xb = xa + kCell, ya = kY0 + (j - 1) * kCell, yb = ya + kCell;
            const double sides[4][4] = {{xa, ya, xb, ya}, {xa, yb, xb, yb}, {xb, ya, xb, yb}, {xa, ya, xa, yb}};
            bool met = false;
            for (size_t t = 0; t + 2 < b.tri.size() && !met; t += 3)
                for (size_t k = 0; k < 3 && !met; ++k) {
                    const auto p = static_cast<size_t>(b.tri[t + k] - 1), q = static_cast<size_t>(b.tri[t + (k + 1) % 3] - 1);
                    for (const auto& s : sides)
                        if (meet(b.x[p], b.y[p], b.x[q], b.y[q], s[0], s[1], s[2], s[3])) met = true;
                }
            if (met) out.insert({i, j});
        }
    return out;
}

// The bed at a point by barycentric weights in the first triangle that
// holds it; none (false) outside.
bool bedAt(const Bed& b, double px, double py, double& z) {
    for (size_t t = 0; t + 2 < b.tri.size(); t += 3) {
        const auto i = static_cast<size_t>(b.tri[t] - 1), j = static_cast<size_t>(b.tri[t + 1] - 1),
                   k = static_cast<size_t>(b.tri[t + 2] - 1);
        const double d = (b.x[j] - b.x[i]) * (b.y[k] - b.y[i]) - (b.x[k] - b.x[i]) * (b.y[j] - b.y[i]);
        const double l1 = ((b.x[j] - px) * (b.y[k] - py) - (b.x[k] - px) * (b.y[j] - py)) / d;
        const double l2 = ((b.x[k] - px) * (b.y[i] - py) - (b.x[i] - px) * (b.y[k] - py)) / d;
        const double l3 = 1.0 - l1 - l2;
        if (l1 < -1e-9 || l2 < -1e-9 || l3 < -1e-9) continue;
        z = l1 * b.z[i] + l2 * b.z[j] + l3 * b.z[k];
        return true;
    }
    return false;
}

// The bed of a cell by a method, from our own samples; NaN when no sample
// (for the centre method: the centre) lies on the bed.
double cellBed(const Bed& b, int i, int j, int method) {
    const double f[5] = {-0.5, -0.25, 0.0, 0.25, 0.5};
    const double xc = kX0 + (i - 0.5) * kCell, yc = kY0 + (j - 0.5) * kCell;
    double lo = 1e30, hi = -1e30, sum = 0.0, weights = 0.0, centre = 1e30;
    int n = 0;
    for (int m = 0; m < 5; ++m)
        for (int k = 0; k < 5; ++k) {
            double z = 0.0;
            if (!bedAt(b, xc + kCell * f[k], yc + kCell * f[m], z)) continue;
            const double w = k == 2 && m == 2 ? 3.0 : 1.0;
            if (w == 3.0) centre = z;
            lo = std::min(lo, z);
            hi = std::max(hi, z);
            sum += z;
            weights += w;
            ++n;
        }
    if (n == 0 || (method == 5 && !(centre < 1e30))) return std::nan("");
    switch (method) {
        case 1: return lo;
        case 2: return hi;
        case 3: return sum / n;
        case 4: return centre < 1e30 ? (sum + 2.0 * centre) / weights : sum / weights;
        default: return centre;
    }
}

// The output of shapelib's dbfdump for the table (one line of names, then
// a line per record), empty when it cannot be started or cannot read the
// table.
std::string dbfdump(const fs::path& table, const fs::path& output) {
    if (runProgram({"dbfdump", table.string()}, output.string()) != 0) return {};
    std::ifstream in(output);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// dbfdump's records as maps of field to text.
std::vector<std::map<std::string, std::string>> dumped(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> names;
    std::vector<std::map<std::string, std::string>> rows;
    if (!std::getline(in, line)) return rows;
    std::istringstream header(line);
    for (std::string n; header >> n;) names.push_back(n);
    while (std::getline(in, line)) {
        std::istringstream r(line);
        std::map<std::string, std::string> row;
        // Blank text fields leave no token: the numeric key fields come
        // after LUPE and are read from the end of the line's tokens.
        std::vector<std::string> tokens;
        for (std::string t; r >> t;) tokens.push_back(t);
        for (size_t k = 0; k < names.size() && k < tokens.size(); ++k)
            row[names[names.size() - 1 - k]] = tokens[tokens.size() - 1 - k];
        rows.push_back(row);
    }
    return rows;
}

class ExamplePitCoupling : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        PITCOUPLING::reset();
        MINING::install();
        int32_t status = 0;
        ASSERT_TRUE(TLV::folderOf("geodbs", data_, status));
    }
    // One coupling: the heads file, the method, OK.
    void couple(const Bed& b, int method, int32_t& status) {
        select(1053, position("h", "h_202007.01"));
        ok();
        const int32_t radios[] = {10892, 15010, 15011, 15012, 15028};
        check(radios[method - 1], true);
        ok();
        TLV::measuredServices().createCoupling("example", "pit", b.x, b.y, b.z, static_cast<int32_t>(b.x.size()),
                                               b.tri, static_cast<int32_t>(b.tri.size() / 3), status);
    }
    std::string data_;
};

TEST_F(ExamplePitCoupling, TheLakeElementsAreTheCrossedCellsOfTheUpperAquiferWithTheirBedsByEveryMethod) {
    const Bed b = pitBed();
    const std::set<std::pair<int, int>> crossed = crossedCells(b);
    ASSERT_FALSE(crossed.empty());
    for (int method = 1; method <= 5; ++method) {
        int32_t status = 0;
        couple(b, method, status);
        ASSERT_EQ(status, 0) << method << ::testing::PrintToString(boxTexts());
        const auto& el = PITCOUPLING::data().elements;
        ASSERT_FALSE(el.empty());
        // The elements in the lake: the crossed cells of the upper aquifer,
        // which has no layer above, so that its bed is held at its top of
        // 100 m where the surface lies higher.
        std::set<std::pair<int, int>> inLake;
        for (const auto& p : el)
            if (p.inlake != 0) {
                EXPECT_EQ(p.lgrid, 0);
                EXPECT_EQ(p.layer, 1);
                inLake.insert({p.col, p.row});
            }
        std::set<std::pair<int, int>> expected;
        for (const auto& c : crossed)
            if (!std::isnan(cellBed(b, c.first, c.second, method))) expected.insert(c);
        EXPECT_EQ(inLake, expected) << method;
        // The rim cells whose centre lies outside the bed have no centre
        // value: the centre method drops them.
        if (method == 5) {
            EXPECT_LT(expected.size(), crossed.size());
        }
        // The bed and the thickness below it of every lake element.
        for (const auto& p : el) {
            if (p.inlake == 0) continue;
            const double bed = std::min(cellBed(b, p.col, p.row, method), 100.0);
            EXPECT_NEAR(p.zbed, bed, 2e-4) << method << " " << p.col << " " << p.row;
            const double left = bed - 70.0;
            EXPECT_NEAR(p.thick, left < 0.25 ? 0.0 : left, 2e-4);
        }
        // The cell with the cone's floor at its corner: the least sample is
        // the floor itself.
        if (method == 1) {
            for (const auto& p : el) {
                if (p.lgrid == 0 && p.col == 16 && p.row == 16 && p.layer == 1) {
                    EXPECT_FLOAT_EQ(p.zbed, 78.5f);
                }
            }
        }
    }
}

TEST_F(ExamplePitCoupling, TheTablesAndShapefilesOpenInShapelibAndGdalWithTheValues) {
    const Bed b = pitBed();
    int32_t status = 0;
    couple(b, 4, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const fs::path para = fs::path(data_) / "pitpara.dbf", check = fs::path(data_) / "pitcheck.dbf",
                   rast = fs::path(data_) / "pitrast.dbf";
    for (const fs::path& f : {para, check, rast}) EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_TRUE(fs::exists(fs::path(data_) / "pitpara.shp"));
    EXPECT_TRUE(fs::exists(fs::path(data_) / "pitcheck.shx"));
    EXPECT_FALSE(fs::exists(fs::path(data_) / "pitrast.shp"));

    // The lake elements from the module, from the last to the first.
    const auto& el = PITCOUPLING::data().elements;
    std::vector<const PITCOUPLING::PitElement*> lake;
    for (size_t e = el.size(); e-- > 0;)
        if (el[e].lgrid >= 0 && el[e].inlake != 0) lake.push_back(&el[e]);
    ASSERT_FALSE(lake.empty());

    // A table that shapelib's dbfdump cannot read is the failure itself.
    const std::string dump = dbfdump(para, fs::path(data_) / "dump.txt");
    ASSERT_FALSE(dump.empty()) << "dbfdump cannot read " << para;
    const auto rows = dumped(dump);
    ASSERT_EQ(rows.size(), lake.size());
    char text[32];
    for (size_t r = 0; r < rows.size(); ++r) {
        const PITCOUPLING::PitElement& p = *lake[r];
        EXPECT_EQ(rows[r].at("IS"), std::to_string(p.col));
        EXPECT_EQ(rows[r].at("JZ"), std::to_string(p.row));
        EXPECT_EQ(rows[r].at("MG"), "1");
        EXPECT_EQ(rows[r].at("ZU"), "70.00");
        const double left = std::min(cellBed(b, p.col, p.row, 4), 100.0) - 70.0;
        std::snprintf(text, sizeof text, "%.2f", left < 0.25 ? 0.0 : left);
        EXPECT_EQ(rows[r].at("M1"), text) << p.col << " " << p.row;
        // The upper aquifer's conductivity of 2e-4 m/s (5e-4 in the channel
        // from x = 1900 m on).
        EXPECT_TRUE(rows[r].at("KF1") == "2.0" || rows[r].at("KF1") == "5.0") << rows[r].at("KF1");
        EXPECT_EQ(rows[r].at("KE1"), "-4");
        std::snprintf(text, sizeof text, "%.1f", p.col * 100000.0 + p.row * 100.0 + 1.0);
        EXPECT_EQ(rows[r].at("IDX"), text);
    }

    // The check table's coupled elements against the module's records.
    int vertical = 0, horizontal = 0, active = 0;
    for (const auto& p : el)
        if (p.lgrid >= 0 && p.thick > 0.0f) {
            ++active;
            vertical += p.vercoup != 0;
            horizontal += p.horcoup != 0;
        }
    EXPECT_GT(vertical + horizontal, 0);
    DBFHandle h = DBFOpen(rast.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetRecordCount(h), 1 + vertical + horizontal);
    EXPECT_STREQ(DBFReadStringAttribute(h, 0, DBFGetFieldIndex(h, "STEU")), "q");
    DBFClose(h);

    if (!OGRINFO::available()) GTEST_SKIP() << "ogrinfo not on the PATH";
    const std::string info = OGRINFO::read(fs::path(data_) / "pitcheck.shp", fs::path(data_) / "ogrinfo.txt");
    EXPECT_NE(info.find("Feature Count: " + std::to_string(active)), std::string::npos) << info;
    EXPECT_NE(info.find("Polygon"), std::string::npos);
    const std::string paraInfo = OGRINFO::read(fs::path(data_) / "pitpara.shp", fs::path(data_) / "ogrinfo.txt");
    EXPECT_NE(paraInfo.find("Feature Count: " + std::to_string(lake.size())), std::string::npos) << paraInfo;
    const std::string rastInfo = OGRINFO::read(rast, fs::path(data_) / "ogrinfo.txt");
    EXPECT_NE(rastInfo.find("D_R (Real) = 0.3"), std::string::npos) << rastInfo;
    EXPECT_NE(rastInfo.find("KEK (Integer) = -4"), std::string::npos) << rastInfo;
}

TEST_F(ExamplePitCoupling, WithoutPointsEveryElementIsDroppedAndTheTablesAreEmpty) {
    const Bed none;
    int32_t status = 0;
    couple(none, 1, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    for (const auto& p : PITCOUPLING::data().elements) EXPECT_FLOAT_EQ(p.thick, 0.0f);
    DBFHandle h = DBFOpen((fs::path(data_) / "pitpara.dbf").c_str(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetRecordCount(h), 0);
    EXPECT_EQ(DBFGetFieldCount(h), 9);
    DBFClose(h);
    h = DBFOpen((fs::path(data_) / "pitrast.dbf").c_str(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetRecordCount(h), 1);  // the lake's record alone
    DBFClose(h);
}

// The heads file of the coupling: the selector lists the files of save/
// whose names begin with h in ascending order, and its name field holds
// the first of them, which in the example is the start heads h0202001.01
// that the transport keeps ('0' sorts before '_'), not the heads of a time:
// the page's step chooses h_202007.01 in the list.
TEST_F(ExamplePitCoupling, TheSelectorListsTheHeadsFilesInOrderTheFirstInItsNameField) {
    std::vector<std::string> expected;
    for (const auto& e : fs::directory_iterator(project_ / "save")) {
        const std::string n = e.path().filename().string();
        if (n.starts_with("h") && e.is_regular_file() && fs::file_size(e.path()) > 0) expected.push_back(n);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(expected.front(), "h0202001.01");
    ASSERT_NE(std::find(expected.begin(), expected.end(), "h_202007.01"), expected.end());
    std::vector<std::string> listed;
    std::string proposed;
    look([&] {
        listed = window().openNow->items(1053);
        proposed = window().openNow->text(1052);
    });
    cancel();
    const Bed b = pitBed();
    int32_t status = 0;
    TLV::measuredServices().createCoupling("example", "pit", b.x, b.y, b.z, static_cast<int32_t>(b.x.size()), b.tri,
                                           static_cast<int32_t>(b.tri.size() / 3), status);
    EXPECT_EQ(status, -1);
    for (std::string& n : listed) n = FIXEDTEXT::trimRight(n);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(FIXEDTEXT::trimRight(proposed), "h0202001.01");
}

TEST_F(ExamplePitCoupling, CancellingTheSelectionOrTheDialogWritesNothing) {
    const Bed b = pitBed();
    cancel();
    int32_t status = 0;
    TLV::measuredServices().createCoupling("example", "pit", b.x, b.y, b.z, static_cast<int32_t>(b.x.size()), b.tri,
                                           static_cast<int32_t>(b.tri.size() / 3), status);
    EXPECT_EQ(status, -1);
    select(1053, position("h", "h_202007.01"));
    ok();
    cancel();
    TLV::measuredServices().createCoupling("example", "pit", b.x, b.y, b.z, static_cast<int32_t>(b.x.size()), b.tri,
                                           static_cast<int32_t>(b.tri.size() / 3), status);
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(fs::exists(fs::path(data_) / "pitpara.dbf"));
    EXPECT_FALSE(fs::exists(fs::path(data_) / "pitrast.dbf"));
}

TEST_F(ExamplePitCoupling, TheElementsOfTheRunCoverTheirCells) {
    int32_t status = 0;
    PITCOUPLING::loadRun((project_ / "save").string() + "/", "h_202007.01", status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    PITCOUPLING::ISOTOPO(status);
    ASSERT_EQ(status, 0);
    const auto& el = PITCOUPLING::data().elements;
    ASSERT_FALSE(el.empty());
    EXPECT_EQ(static_cast<int32_t>(el.size()), TLV::STRUCTURE.divColumns);
    int found = 0;
    for (const auto& p : el) {
        EXPECT_TRUE(p.footprint) << p.lgrid << " " << p.col << " " << p.row;
        if (p.lgrid == 0 && p.col == 16 && p.row == 16) {
            // A main-grid cell of 100 m: its centre, extents and layer.
            ++found;
            EXPECT_DOUBLE_EQ(p.xc, kX0 + 1550.0);
            EXPECT_DOUBLE_EQ(p.yc, kY0 + 1550.0);
            EXPECT_DOUBLE_EQ(p.dx, 100.0);
            EXPECT_DOUBLE_EQ(p.dy, 100.0);
            const float bottoms[3] = {70.0f, 62.0f, 20.0f}, thicknesses[3] = {30.0f, 8.0f, 42.0f};
            ASSERT_GE(p.layer, 1);
            ASSERT_LE(p.layer, 3);
            EXPECT_FLOAT_EQ(p.zbot, bottoms[p.layer - 1]);
            EXPECT_FLOAT_EQ(p.thick, thicknesses[p.layer - 1]);
        }
        if (p.lgrid == 1 && p.col == 1 && p.row == 1 && p.layer == 1) {
            // The first cell of the magnifier over the main columns and
            // rows 26 to 35, each divided 3 x 3.
            ++found;
            EXPECT_NEAR(p.xc, kX0 + 2500.0 + 50.0 / 3.0, 1e-6);
            EXPECT_NEAR(p.yc, kY0 + 2500.0 + 50.0 / 3.0, 1e-6);
            EXPECT_NEAR(p.dx, 100.0 / 3.0, 1e-9);
        }
    }
    EXPECT_EQ(found, 4);
}

TEST_F(ExamplePitCoupling, ElementsOfAnInactiveMagnifierAreLeftOutWithANote) {
    int32_t status = 0;
    PITCOUPLING::loadRun((project_ / "save").string() + "/", "h_202007.01", status);
    ASSERT_EQ(status, 0);
    // The magnifier's code word cleared: its grid is not known.
    TLV::STRUCTURE.magnify[199] = 0;
    for (int32_t language : {1, 0}) {
        INSTALL.language = language;
        PITCOUPLING::ISOTOPO(status);
        ASSERT_EQ(status, 0);
    }
    int32_t without = 0, main = 0;
    for (const auto& p : PITCOUPLING::data().elements) {
        if (p.lgrid == 1) {
            EXPECT_FALSE(p.footprint);
            EXPECT_FLOAT_EQ(p.thick, 0.0f);
            ++without;
        } else if (p.lgrid == 0) {
            EXPECT_TRUE(p.footprint);
            ++main;
        }
    }
    EXPECT_GT(without, 0);
    EXPECT_EQ(main, 60 * 60 * 3 - 10 * 10 * 3);  // the main grid without the cells under the magnifier
    EXPECT_TRUE(boxShown(std::to_string(without) + " elements lie in no known grid and have no footprint"))
        << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown(std::to_string(without) + " Elemente liegen in keinem bekannten Gitter"));
}

TEST_F(ExamplePitCoupling, TheTimesOwnFilesServeWhereTheRunsAreMissing) {
    const fs::path save = project_ / "save";
    const struct {
        const char* what;
        bool ownTopology, runTopology, ownIndex, runIndex;
        int32_t status;
        const char* message;
    } cases[] = {
        {"the run's files", false, true, false, true, 0, ""},
        {"the time's own files alone", true, false, true, false, 0, ""},
        {"no topology", false, false, false, true, 1, "Topology not found"},
        {"no finite-volume index", false, true, false, false, 1, "The saved run has no neighbour index"},
    };
    for (const auto& c : cases) {
        std::error_code ec;
        for (const char* f : {"to202007.01", "fv202007.01", "topology.kept", "fvindex.kept"}) fs::remove(save / f, ec);
        fs::copy_file(save / "topology", save / "topology.kept", ec);
        fs::copy_file(save / "fvindex", save / "fvindex.kept", ec);
        if (c.ownTopology) fs::copy_file(save / "topology", save / "to202007.01");
        if (c.ownIndex) fs::copy_file(save / "fvindex", save / "fv202007.01");
        if (!c.runTopology) fs::remove(save / "topology");
        if (!c.runIndex) fs::remove(save / "fvindex");
        screen_->boxes.clear();
        int32_t status = 0;
        PITCOUPLING::loadRun(save.string() + "/", "h_202007.01", status);
        EXPECT_EQ(status, c.status) << c.what;
        if (*c.message != 0) {
            EXPECT_TRUE(boxShown(c.message)) << c.what << ::testing::PrintToString(boxTexts());
        } else {
            PITCOUPLING::ISOTOPO(status);
            EXPECT_EQ(status, 0) << c.what;
            EXPECT_EQ(static_cast<int32_t>(PITCOUPLING::data().elements.size()), TLV::STRUCTURE.divColumns);
            EXPECT_FALSE(TLV::STRUCTURE.fvindex.empty()) << c.what;
        }
        fs::rename(save / "topology.kept", save / "topology", ec);
        fs::rename(save / "fvindex.kept", save / "fvindex", ec);
    }
}

TEST_F(ExamplePitCoupling, ARunWithoutItsNeighbourIndexGetsItsMessage) {
    for (const auto& e : fs::directory_iterator(project_ / "save")) {
        const std::string n = e.path().filename().string();
        if (n == "divindst") fs::remove(e.path());
    }
    const Bed b = pitBed();
    select(1053, position("h", "h_202007.01"));
    ok();
    int32_t status = 0;
    TLV::measuredServices().createCoupling("example", "pit", b.x, b.y, b.z, static_cast<int32_t>(b.x.size()), b.tri,
                                           static_cast<int32_t>(b.tri.size() / 3), status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("The saved run has no neighbour index")) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(fs::exists(fs::path(data_) / "pitpara.dbf"));
}

}  // namespace

namespace {

// The bytes of every file of a folder (not below it), by name.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

// The records of a table as shapelib reads them, each field's text as it
// stands.
std::vector<std::vector<std::string>> rawRecords(const fs::path& table) {
    std::vector<std::vector<std::string>> rows;
    DBFHandle h = DBFOpen(table.c_str(), "rb");
    if (h == nullptr) return rows;
    for (int r = 0; r < DBFGetRecordCount(h); ++r) {
        std::vector<std::string> row;
        for (int k = 0; k < DBFGetFieldCount(h); ++k) row.push_back(DBFReadStringAttribute(h, r, k));
        rows.push_back(row);
    }
    DBFClose(h);
    return rows;
}

}  // namespace

// The page's walk-through on the example's own survey: its table examsurv
// gives the prefix exam, so the boundary output falls on the model's own
// boundary nodes table examrast.dbf. Answered "no", every table of the
// model stays byte for byte and the engine runs the project as before;
// answered "yes", the model's rows stay and the lake's follow, and a second
// coupling replaces the lake's rows instead of adding them again.
TEST_F(ExamplePitCoupling, TheModelsBoundaryTableIsKeptUnlessTheJoinOfTheLakeIsAgreed) {
    const Bed b = pitBed();
    const fs::path data(data_), rast = data / "examrast.dbf";
    const auto before = filesOf(data);
    ASSERT_TRUE(before.count("examrast.dbf"));
    const auto modelRows = rawRecords(rast);
    ASSERT_FALSE(modelRows.empty());
    auto couple = [&](const char* answer, int32_t& status) {
        select(1053, position("h", "h_202007.01"));
        ok();
        check(15028, true);
        ok();
        pressLabelled(answer);
        TLV::measuredServices().createCoupling("example", "examsurv", b.x, b.y, b.z, static_cast<int32_t>(b.x.size()),
                                               b.tri, static_cast<int32_t>(b.tri.size() / 3), status);
    };
    int32_t status = -1;
    couple("No", status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << "the join was not asked: " << ::testing::PrintToString(boxTexts());
    const auto after = filesOf(data);
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name;
        EXPECT_EQ(after.at(name), bytes) << name << " changed without a question";
    }
    EXPECT_TRUE(after.count("exampara.dbf") && after.count("examcheck.dbf"));
    // The engine on the project as it stands after the coupling.
    std::string error;
    EXPECT_EQ(regression::runProgram({VELDRA_PROGRAM, "run"}, project_, project_ / "console_after.txt", error), 0)
        << error << fileContent(project_ / "console_after.txt");

    // The couplings from the check table the same coupling wrote: one row
    // per "v" or "h", two per "hv".
    size_t couplings = 0;
    for (const auto& r : tooltables::readWithShapelib(data / "examcheck.dbf")) {
        const std::string hv = r.at("hv");
        couplings += hv == "v" || hv == "h" ? 1 : hv == "hv" ? 2 : 0;
    }
    ASSERT_GT(couplings, 0u);
    for (int pass = 0; pass < 2; ++pass) {
        status = -1;
        couple("Yes", status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        const auto rows = rawRecords(rast);
        ASSERT_EQ(rows.size(), modelRows.size() + 1 + couplings) << "pass " << pass;
        for (size_t r = 0; r < modelRows.size(); ++r) EXPECT_EQ(rows[r], modelRows[r]) << "row " << r + 1;
        const auto joined = tooltables::readWithShapelib(rast);
        const auto& head = joined[modelRows.size()];
        EXPECT_EQ(head.at("name"), "exa");
        EXPECT_EQ(head.at("art"), "s");
        EXPECT_EQ(head.at("steu"), "q");
        EXPECT_EQ(head.at("is"), "0");
        EXPECT_EQ(head.at("mg"), "0");
        for (size_t r = modelRows.size() + 1; r < joined.size(); ++r) {
            EXPECT_EQ(joined[r].at("name"), "exa");
            EXPECT_EQ(joined[r].at("art"), "s");
            // The upper aquifer's cells under the survey's square.
            EXPECT_EQ(joined[r].at("mg"), "1");
            const int is = std::stoi(joined[r].at("is")), jz = std::stoi(joined[r].at("jz"));
            EXPECT_TRUE(is >= 11 && is <= 20 && jz >= 11 && jz <= 20) << is << " " << jz;
            // The colmation 1.0E-04 m/s over 0.3 m.
            EXPECT_NEAR(std::stod(joined[r].at("kfk")) * std::pow(10.0, std::stod(joined[r].at("kek"))), 1.0e-4, 1e-12);
            EXPECT_DOUBLE_EQ(std::stod(joined[r].at("d_r")), 0.3);
        }
    }
}

// A model whose global parameter table goes by its other name, exampara.dbf
// (no exampar0.dbf in its folders), on which the survey's PARA output
// falls: its replacement is asked, and "no" keeps it byte for byte.
TEST_F(ExamplePitCoupling, TheModelsParameterTableUnderTheNameOfThePlainOutputIsKept) {
    const Bed b = pitBed();
    const fs::path data(data_), table = data / "exampara.dbf";
    fs::rename(data / "exampar0.dbf", table);
    const std::string before = fileContent(table);
    ASSERT_FALSE(before.empty());
    select(1053, position("h", "h_202007.01"));
    ok();
    check(15028, true);
    ok();
    pressLabelled("No");  // the parameter table
    pressLabelled("No");  // the boundary nodes table
    int32_t status = -1;
    TLV::measuredServices().createCoupling("example", "examsurv", b.x, b.y, b.z, static_cast<int32_t>(b.x.size()),
                                           b.tri, static_cast<int32_t>(b.tri.size() / 3), status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(fileContent(table), before);
    EXPECT_TRUE(boxShown("exampara.dbf is kept")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(fs::exists(data / "examcheck.dbf"));
}

namespace {

// The join of the lake into the model's boundary nodes table is an edit
// under the table's lock: while another program edits examrast.dbf (here
// it appends a copy of the table's first row), the join waits for it and
// then joins into the table that program left, whose new row is kept
// beside the model's rows; nothing of the other edit is lost. The other
// program goes on only once the wait here has begun.
TEST_F(ExamplePitCoupling, TheJoinWaitsForAnotherProgramsEditOfTheBoundaryTableAndKeepsIt) {
    const Bed b = pitBed();
    const fs::path rast = fs::path(data_) / "examrast.dbf";
    const auto modelRows = rawRecords(rast);
    ASSERT_FALSE(modelRows.empty());
    EditElsewhere other(rast.string(), [&] {
        DBFHandle h = DBFOpen(rast.c_str(), "r+b");
        if (h == nullptr) return;
        size_t length = 1;  // the deletion mark, then the fields
        for (int k = 0; k < DBFGetFieldCount(h); ++k) {
            int width = 0;
            DBFGetFieldInfo(h, k, nullptr, &width, nullptr);
            length += static_cast<size_t>(width);
        }
        std::string first(DBFReadTuple(h, 0), length);
        DBFWriteTuple(h, DBFGetRecordCount(h), first.data());
        DBFClose(h);
    });
    ASSERT_TRUE(other.held());
    select(1053, position("h", "h_202007.01"));
    ok();
    check(15028, true);
    ok();
    pressLabelled("Yes");  // wait for the other program
    pressLabelled("Yes");  // join the lake
    int32_t status = -1;
    TLV::measuredServices().createCoupling("example", "examsurv", b.x, b.y, b.z, static_cast<int32_t>(b.x.size()),
                                           b.tri, static_cast<int32_t>(b.tri.size() / 3), status);
    EXPECT_EQ(other.end(), 0);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << ::testing::PrintToString(boxTexts());
    const auto rows = rawRecords(rast);
    ASSERT_GT(rows.size(), modelRows.size() + 1);
    for (size_t r = 0; r < modelRows.size(); ++r) EXPECT_EQ(rows[r], modelRows[r]) << "row " << r + 1;
    EXPECT_EQ(rows[modelRows.size()], modelRows[0]) << "the other program's row";
    const auto joined = tooltables::readWithShapelib(rast);
    EXPECT_EQ(joined[modelRows.size() + 1].at("name"), "exa") << "the lake's rows after it";
}

}  // namespace
