// The coupling with WaSiM: grid files of both forms (the text form also read
// by GDAL), the cells a volume covers, the river zones and their runoff, the
// groundwater grids handed to WaSiM (read back byte by byte), the recharge
// grid, the yearly sums, and the exchange with a stand-in partner over
// several sub-steps through the flow step's turns.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "engine/coupling/coupling_install.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_spool.h"
#include "tests/support/proj_cs2cs.h"
#include "foundation/base/runsettings.h"
#include "tests/support/store_fixture.h"
#include "tests/support/turn_partner.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/flow/subrun_balances.h"
#include "engine/coupling/wasim.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr float kNo = -1.0e38f;

int32_t key(int32_t magnifier, int32_t column, int32_t row, int32_t layer) {
    int32_t k = 0;
    INDEXPK(1, k, magnifier, column, row, layer);
    return k;
}

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A binary grid: twelve header floats, then the cells.
void writeBinary(const fs::path& file, float ncols, float nrows, float xll, float yll, float cs, float nodata,
                 const std::vector<float>& cells, float filler = 0.0f) {
    std::vector<float> all = {ncols, nrows, xll, yll, cs, nodata, filler, filler, filler, filler, filler, filler};
    all.insert(all.end(), cells.begin(), cells.end());
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size() * 4));
}

// A binary grid read byte by byte: the twelve header values and the cells.
struct RawGrid {
    std::vector<float> header, cells;
    uintmax_t size = 0;
};
RawGrid readBinary(const fs::path& file) {
    RawGrid g;
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    g.size = bytes.size();
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        float v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        (at < 48 ? g.header : g.cells).push_back(v);
    }
    return g;
}

std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// GDAL's translation of a grid file into x y value lines, as an
// independent reader of the text form; empty when GDAL is missing.
std::vector<float> gdalValues(const fs::path& grid, const fs::path& folder) {
    if (!CS2CS::onPath("gdal_translate")) return {};
    const fs::path out = folder / "gdal.xyz";
    std::vector<std::string> args = {"gdal_translate", "-q", "-of", "XYZ", grid.string(), out.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "gdal_translate", nullptr, nullptr, argv.data(), environ) != 0) return {};
    int status = 0;
    waitpid(pid, &status, 0);
    std::vector<float> values;
    std::ifstream in(out);
    double x = 0, y = 0, v = 0;
    while (in >> x >> y >> v) values.push_back(static_cast<float>(v));
    return values;
}

class WasimTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        resetFilename();
        INSTALL.pathSeparator = '/';
        writeText(path("filname"), "geosav   " + tempDir().string() + "/\r\n");
        fs::create_directories(x());
        MODEL_SPOOL.m = 4;
        MODEL_SPOOL.n = 1;
        MODEL_SPOOL.l = 3;
        // The stand-in answers when its thread comes to it: the limit ends
        // only a wait that went wrong, never one on a loaded machine.
        RUN.partnerWaitLimit = 120.0f;
        COUPLINGS::install();
    }
    void TearDown() override {
        stop();
        resetFilename();
        StoreFixture::TearDown();
    }
    fs::path x() { return tempDir() / "save" / "wasim" / "exchange"; }

    // The volumes: packed key, centre, widths, bottom, thickness, head.
    struct Volume {
        int32_t key;
        double xc, yc;
        float wx, wy, z, dz, h;
    };
    void model(const std::vector<Volume>& volumes, bool withSovh = true) {
        DIVIERDATA.nvol = static_cast<int32_t>(volumes.size());
        std::vector<int32_t> divizu;
        std::vector<float> z, dz, h;
        for (const Volume& v : volumes) {
            divizu.push_back(v.key);
            DIVIERDATA.xfv.push_back(v.xc);
            DIVIERDATA.yfv.push_back(v.yc);
            DIVIERDATA.dxfv.push_back(v.wx);
            DIVIERDATA.dyfv.push_back(v.wy);
            z.push_back(v.z);
            dz.push_back(v.dz);
            h.push_back(v.h);
        }
        const int32_t n = static_cast<int32_t>(volumes.size());
        int32_t status = 0;
        MEMWTI(define(ARR::divizu, kInteger, 4, n), divizu, status);
        MEMWTR(define(ARR::divz, kReal, 4, n), z, status);
        MEMWTR(define(ARR::divdz, kReal, 4, n), dz, status);
        MEMWTR(define(withSovh ? ARR::sovh : ARR::pavha, kReal, 4, n), h, status);
        ASSERT_EQ(status, 0);
    }
    // River elements: finite volume, boundary node and length; all in one
    // river.
    void rivers(const std::vector<std::tuple<int32_t, int32_t, float>>& elements, const std::vector<float>& flows) {
        const int32_t E = static_cast<int32_t>(elements.size());
        BOUNDARY_COUNTS.nfe = E;
        std::vector<int32_t> schl(11 * static_cast<size_t>(E), 0);
        std::vector<float> flu(6 * static_cast<size_t>(E), 0.0f);
        for (int32_t e = 0; e < E; ++e) {
            const auto [volume, node, length] = elements[static_cast<size_t>(e)];
            schl[11 * e + 1] = node;
            schl[11 * e + 2] = E;
            schl[11 * e + 10] = volume;
            flu[6 * e + 4] = length;
        }
        int32_t status = 0;
        MEMWTI(define(ARR::bgvschl, kInteger, 4, 11, E), schl, status);
        MEMWTR(define(ARR::geoflu, kReal, 4, 6, E), flu, status);
        MEMWTR(define(ARR::sovvr, kReal, 4, static_cast<int32_t>(flows.size())), flows, status);
        ASSERT_EQ(status, 0);
    }
    std::vector<float> reals(std::string_view name) {
        std::vector<float> v(static_cast<size_t>(SUBBLDWORK::elementCount(name)));
        int32_t status = 0;
        MEMORYMOD::readNamed(name, v, static_cast<int64_t>(v.size()), status);
        EXPECT_EQ(status, 0) << name;
        return v;
    }

    void stop() { partner_.stop(); }

    xtest::TurnPartner partner_;
    std::mutex mutex_;
    std::vector<RawGrid> received_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Grid files

TEST_F(WasimTest, TextGridsReadAsGdalReadsThem) {
    // Keys in mixed case, a row over two lines, a row with a surplus value.
    const fs::path f = x() / "a.grd";
    writeText(f, "NCOLS 3\nNRows 2\nxllCorner 100.5\nYLLCORNER 200\ncellsize 25\nNODATA_value -9999\n"
                 "1 2\n3\n4 -9999 6 7\n");
    WASIM::Geometry g;
    int32_t status = -1;
    WASIM::WASGRDRD(f.string(), ARR::waszone, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(g.ncols, 3);
    EXPECT_EQ(g.nrows, 2);
    EXPECT_FLOAT_EQ(g.xll, 100.5f);
    EXPECT_FLOAT_EQ(g.yll, 200.0f);
    EXPECT_FLOAT_EQ(g.cellsize, 25.0f);
    const std::vector<float> read = reals(ARR::waszone);
    EXPECT_EQ(read, (std::vector<float>{1, 2, 3, 4, kNo, 6}));
    // GDAL, reading the same file, sees the same cells (its no-data cell
    // aside).
    const std::vector<float> gdal = gdalValues(f, tempDir());
    if (!gdal.empty()) {
        ASSERT_EQ(gdal.size(), 6u);
        for (size_t k = 0; k < 6; ++k)
            if (k != 4) {
                EXPECT_EQ(gdal[k], read[k]) << k;
            }
    }
    // Without a no-data line nothing is replaced, not even -9999; values
    // may be separated by commas.
    writeText(f, "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n-9999,5\n");
    WASIM::WASGRDRD(f.string(), ARR::waszone, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(reals(ARR::waszone), (std::vector<float>{-9999, 5}));
}

TEST_F(WasimTest, BinaryGridsAndDamagedFiles) {
    const fs::path f = x() / "b.grd";
    // A column count of 3.9 is 3; the values at bytes 24 to 47 never matter.
    writeBinary(f, 3.9f, 2.0f, 10.0f, 20.0f, 5.0f, -9999.0f, {1, -9999, 3, 4, 5, 6}, 12345.0f);
    WASIM::Geometry g;
    int32_t status = -1;
    WASIM::WASGRDRD(f.string(), ARR::wasgwn, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(g.ncols, 3);
    EXPECT_EQ(reals(ARR::wasgwn), (std::vector<float>{1, kNo, 3, 4, 5, 6}));
    // A text file whose first line starts with a blank, or whose third key
    // is another, is taken as binary, and its bytes are no grid.
    struct Damage {
        std::string what, bytes;
        std::string end = "";  // where a text that ends too soon ends: the row and its values
    } damages[] = {
        // A text that ends before its header's rows: the row it ends in.
        {"fewer rows than the header", "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n",
         "row        2 of        2 (nrows of|its header), which holds        0 of its        3 values"},
        {"a row cut short", "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n4 5\n",
         "row        2 of        2 (nrows of|its header), which holds        2 of its        3 values"},
        {"every value on one line",
         "ncols 3\nnrows 10\nxllcorner 0\nyllcorner 0\ncellsize 1\n"
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30\n",
         "row        2 of       10 (nrows of|its header), which holds        0 of its        3 values"},
        {"blank before ncols", " ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n"},
        {"centre key", "ncols 2\nnrows 1\nxllcenter 0\nyllcorner 0\ncellsize 1\n1 2\n"},
        {"no number", "ncols x\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n"},
        {"no cell size", "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 0\n1 2\n"},
        {"a value that is no number", "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 x\n"},
        // Stars: a number too wide for its writer's field, never read as 0.
        {"a corner of stars", "ncols 2\nnrows 1\nxllcorner *******\nyllcorner 0\ncellsize 1\n1 2\n"},
        {"a row count of stars", "ncols 2\nnrows ***\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n"},
        {"a no-value mark of stars",
         "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value *****\n0 2\n"},
        {"empty", ""},
    };
    // Every damaged file shows its message (none is held back as a repeat).
    ERRORLOGMOD::state().noRepeats = true;
    for (const Damage& d : damages) {
        writeText(f, d.bytes);
        clearOutput();
        WASIM::WASGRDRD(f.string(), ARR::wasgwn, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
        EXPECT_GT(status, 0) << d.what;
        EXPECT_NE(output().find("I/O-error during read:"), std::string::npos) << d.what;
        if (!d.bytes.empty()) {
            EXPECT_NE(output().find(f.string()), std::string::npos) << d.what;
        }
        EXPECT_EQ(traceback().back(), "wasgrdrd") << d.what;
        // The message's two lines, each part where it stands.
        for (size_t from = 0; !d.end.empty() && from < d.end.size();) {
            const size_t bar = std::min(d.end.find('|', from), d.end.size());
            EXPECT_NE(output().find(d.end.substr(from, bar - from)), std::string::npos) << d.what << "\n" << output();
            from = bar + 1;
        }
    }
    // A binary grid too short for its cells: the geometry is the header's.
    writeBinary(f, 4.0f, 3.0f, 1.0f, 2.0f, 7.0f, -9999.0f, {1, 2, 3});
    WASIM::WASGRDRD(f.string(), ARR::wasgwn, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(g.ncols, 4);
    EXPECT_EQ(g.nrows, 3);
    EXPECT_FLOAT_EQ(g.cellsize, 7.0f);
    // A missing file.
    clearOutput();
    WASIM::WASGRDRD((x() / "none.grd").string(), ARR::wasgwn, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("none.grd"), std::string::npos);
    // The header probe alone.
    writeText(f, "ncols 7\nnrows 8\nxllcorner 1\nyllcorner 2\ncellsize 3\n");
    WASIM::WASGRDIM(f.string(), g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g.ncols, 7);
    EXPECT_EQ(g.nrows, 8);
}

TEST_F(WasimTest, VolumesCoverTheCellsWhoseCentresTheyHold) {
    const WASIM::Geometry g{4, 3, 0.0f, 0.0f, 10.0f};
    struct Case {
        const char* what;
        double xc, yc;
        float wx, wy;
        bool inside;
        int32_t c1, c2, r1, r2;
    } cases[] = {
        {"the whole western half", 10, 15, 20, 30, true, 1, 2, 1, 3},
        // A centre on the west edge is outside, on the east edge inside.
        {"edges through centres", 10, 15, 10, 10, true, 2, 2, 2, 2},
        {"the northern edge", 35, 25, 10, 10, true, 4, 4, 1, 1},
        {"the southern edge", 35, 5, 10, 10, true, 4, 4, 3, 3},
        {"sticking out", 35, 15, 20, 10, false, 1, 0, 1, 0},
        {"no centre inside", 10, 10, 4, 4, true, 2, 1, 2, 1},
    };
    for (const Case& c : cases) {
        const WASIM::Cover k = WASIM::cover(g, c.xc, c.yc, c.wx, c.wy);
        EXPECT_EQ(k.inside, c.inside) << c.what;
        if (!c.inside) continue;
        EXPECT_EQ(k.empty(), c.c1 > c.c2 || c.r1 > c.r2) << c.what;
        if (k.empty()) continue;
        EXPECT_EQ(k.c1, c.c1) << c.what;
        EXPECT_EQ(k.c2, c.c2) << c.what;
        EXPECT_EQ(k.r1, c.r1) << c.what;
        EXPECT_EQ(k.r2, c.r2) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Zones and runoff

TEST_F(WasimTest, RiverElementsShareTheirZonesByLength) {
    // Zone 7 covers all 40 cells of 25 m (25 000 m2); two elements of 100 m
    // and 300 m each on one cell; a third of 100 m on four cells of zone 8
    // (whose other cells lie under no element), a fourth on a cell of 0.3.
    std::vector<float> zones(8 * 5, 7.0f);
    for (int c = 4; c < 8; ++c) zones[static_cast<size_t>(c)] = 8.0f;         // row 1, columns 5 to 8
    for (int c = 4; c < 8; ++c) zones[static_cast<size_t>(8 + c)] = 7.6f;     // row 2: zone 8
    zones[8 * 4 + 7] = 0.3f;                                                   // row 5, column 8
    writeBinary(x() / "zone.grd", 8, 5, 1000, 2000, 25, -9999, zones);
    model({{key(0, 1, 1, 2), 1012.5, 2012.5, 25, 25, 0, 5, 1},
           {key(0, 2, 1, 2), 1037.5, 2012.5, 25, 25, 0, 5, 1},
           {key(0, 3, 1, 2), 1150.0, 2100.0, 50, 50, 0, 5, 1},
           {key(0, 4, 1, 2), 1187.5, 2012.5, 25, 25, 0, 5, 1}});
    rivers({{1, 1, 100.0f}, {2, 2, 300.0f}, {3, 3, 100.0f}, {4, 4, 50.0f}}, {0.2f, -0.004f, -0.00001f, 0.0f});
    int32_t status = -1;
    WASIM::WASZGRDR("", status);
    ASSERT_EQ(status, 0) << output();
    std::vector<int32_t> zone(8);
    MEMORYMOD::readNamed(ARR::gewzone, zone, 8, status);
    // The fourth element lies on a value above 0 but of zone 0: no zone,
    // its exchange flow noted all the same.
    EXPECT_EQ(zone, (std::vector<int32_t>{7, 1, 7, 2, 8, 3, 0, 4}));
    // Zone 7: 31 cells (those of zone 8 and of 0.3 aside); zone 8: 8 cells,
    // and the one element adds its length once per covered cell.
    const std::vector<float> shares = reals(ARR::gewzflae);
    EXPECT_FLOAT_EQ(shares[0], 31 * 625.0f * 100 / 400);
    EXPECT_FLOAT_EQ(shares[1], 31 * 625.0f * 300 / 400);
    EXPECT_FLOAT_EQ(shares[2], 8 * 625.0f / 4);
    EXPECT_FLOAT_EQ(shares[3], 0.0f);

    // Runoff: zone 7 twice in "qdir.tab" (the later counts), plus "qifl.tab";
    // lines of zones 0, -3 and 1001, and a zone beyond column 32, ignored.
    writeText(x() / "qdir.tab", "zone value\n7 1.0\n7 2.0\n0 5\n-3 5\n1001 5\n8 4,0\n" + std::string(33, ' ') + "7 9\n");
    writeText(x() / "qifl.tab", "heading\n7 0.5\n");
    RUN.control.wasim = 1;
    WASIM::WASITABR("", status);
    ASSERT_EQ(status, 0) << output();
    const std::vector<float> q = reals(ARR::sovqabfl);
    const double q1 = 4843.75 * 2.5 / (1000.0 * 86400.0), q2 = 14531.25 * 2.5 / (1000.0 * 86400.0);
    const double q3 = 1250.0 * 4.0 / (1000.0 * 86400.0);
    EXPECT_NEAR(q[0], q1, 1e-9);  // exchange flow 0.2: all of it
    EXPECT_GT(q2, 0.0);
    EXPECT_EQ(q[1], 0.0f);                  // -0.004: nothing left
    EXPECT_NEAR(q[2], q3 - 0.00001, 1e-9);  // -0.00001: the rest
    EXPECT_EQ(q[3], 0.0f);
    // A table line that does not read fails the exchange and keeps the
    // inflows.
    // A runoff or a zone of stars (too wide for the partner's field) is no
    // number either, and no runoff of 0 (every one shows its message).
    ERRORLOGMOD::state().noRepeats = true;
    for (const char* line : {"7 abc", "7 ******", "*** 2.0"}) {
        SCOPED_TRACE(line);
        writeText(x() / "qifl.tab", std::string("heading\n") + line + "\n");
        clearOutput();
        ERRORLOGMOD::state().traceback.fill("");
        WASIM::WASITABR("", status);
        EXPECT_GT(status, 0);
        EXPECT_NE(output().find("I/O-error during read:"), std::string::npos) << output();
        EXPECT_NE(output().find("qifl.tab"), std::string::npos);
        EXPECT_EQ(traceback(), (std::vector<std::string>{"wasitabu", "wasitabr"}));
        EXPECT_EQ(reals(ARR::sovqabfl), q);
    }
}

TEST_F(WasimTest, ZoneNumbersBeyondAThousandUnderARiverStopTheAssignment) {
    writeBinary(x() / "zone.grd", 2, 1, 0, 0, 10, -9999, {999.6f, 1000.5f});
    model({{key(0, 1, 1, 2), 5, 5, 10, 10, 0, 5, 1}, {key(0, 2, 1, 2), 15, 5, 10, 10, 0, 5, 1}});
    rivers({{1, 1, 10.0f}}, {0.0f});
    int32_t status = -1;
    WASIM::WASZGRDR("", status);
    ASSERT_EQ(status, 0);
    std::vector<int32_t> zone(2);
    MEMORYMOD::readNamed(ARR::gewzone, zone, 2, status);
    EXPECT_EQ(zone[0], 1000);
    for (std::string_view name : {ARR::gewzone, ARR::gewzflae, ARR::bgvschl, ARR::geoflu, ARR::sovvr}) {
        int32_t index = MEMNR(name);
        MEMDEL(index, status);
    }
    rivers({{1, 1, 10.0f}, {2, 2, 10.0f}}, {0.0f, 0.0f});
    WASIM::WASZGRDR("", status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Error: Mehr als 1000 Zonen gefunden"), std::string::npos);
    EXPECT_EQ(MEMNR(ARR::gewzone), 0);  // the next exchange tries again
    // Without rivers nothing happens.
    BOUNDARY_COUNTS.nfe = 0;
    WASIM::WASZGRDR("", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MEMNR(ARR::gewzone), 0);
}

// ---------------------------------------------------------------------------
// Groundwater grids and recharge

namespace {

// Four WaSiM cells of 100 m in a row; the fourth lies in no zone.
void wasimTerrain(const fs::path& folder, float terrainA) {
    writeBinary(folder / "wasimdgm.grd", 4, 1, 0, 0, 100, -9999, {terrainA, 20, 30, 40});
    writeBinary(folder / "zone.grd", 4, 1, 0, 0, 100, -9999, {1, 1, 2, 0});
}

}  // namespace

TEST_F(WasimTest, GroundwaterTableGridsForWasim) {
    wasimTerrain(x(), 20.0f);
    // Cell A: stacks (1, 1) and (2, 1), represented by volumes 2 and 3
    // (heads 10 and 12); cell B: stack (3, 1), head below its bottom 5;
    // cell C: a stack whose representative is too thin. Volume 1 (layer 1)
    // never represents a stack. Before "sovh" the heads come from "pavha".
    model({{key(0, 1, 1, 1), 50, 50, 100, 100, 0, 5, 99},
           {key(0, 1, 1, 2), 50, 50, 100, 100, 0, 5, 10},
           {key(0, 2, 1, 2), 50, 50, 100, 100, 0, 5, 12},
           {key(0, 3, 1, 2), 150, 50, 100, 100, 5, 5, 3},
           {key(0, 4, 1, 2), 250, 50, 100, 100, 0, 0.005f, 25}},
          false);
    int32_t status = -1;
    WASIM::WASHGRDW("", status);
    ASSERT_EQ(status, 0) << output();
    RawGrid table = readBinary(x() / "gwtable.grd");
    RawGrid bh = readBinary(x() / "bh.grd");
    EXPECT_EQ(table.size, 48u + 4 * 4);
    EXPECT_EQ(table.header, (std::vector<float>{4, 1, 0, 0, 100, -9999, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(table.cells, (std::vector<float>{11.0f, 5.0f, 28.0f, -9999.0f}));
    EXPECT_EQ(bh.cells, (std::vector<float>{20, 20, 30, kNo}));
    // The engine's own reader gives back what was written.
    WASIM::Geometry g;
    WASIM::WASGRDRD((x() / "gwtable.grd").string(), ARR::wasgwn, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(reals(ARR::wasgwn), (std::vector<float>{11.0f, 5.0f, 28.0f, kNo}));
    // The terrain is prepared once: new files change nothing; a lower
    // terrain in the prepared grid caps the table 0.25 m below it.
    wasimTerrain(x(), 99.0f);
    std::vector<float> dgm = reals(ARR::wasimdgm);
    dgm[0] = 11.1f;
    MEMORYMOD::writeNamed(ARR::wasimdgm, std::span<const float>(dgm), status);
    writeText(x() / "gwtable.grd", std::string(1000, 'x'));
    WASIM::WASHGRDW("", status);
    ASSERT_EQ(status, 0);
    table = readBinary(x() / "gwtable.grd");
    EXPECT_EQ(table.size, 48u + 4 * 4);
    EXPECT_FLOAT_EQ(table.cells[0], 10.85f);
    // A missing terrain grid fails the exchange before anything is written.
    int32_t index = MEMNR(ARR::wasimdgm);
    MEMDEL(index, status);
    fs::remove(x() / "wasimdgm.grd");
    fs::remove(x() / "gwtable.grd");
    WASIM::WASHGRDW("", status);
    EXPECT_GT(status, 0);
    EXPECT_FALSE(fs::exists(x() / "gwtable.grd"));
    EXPECT_EQ(traceback().back(), "washgrdw");
}

TEST_F(WasimTest, GroundwaterLevelsFromAGivenGrid) {
    wasimTerrain(x(), 20.0f);
    writeBinary(x() / "gwstand.grd", 4, 1, 0, 0, 100, -9999, {-1, -2, -3, -4});
    model({{key(0, 1, 1, 2), 50, 50, 100, 100, 0, 5, 10}});
    int32_t status = -1;
    WASIM::WASHGRDC("", status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(readBinary(x() / "gwtable.grd").cells, (std::vector<float>{19, 18, 27, -9999}));
    EXPECT_EQ(readBinary(x() / "bh.grd").cells, (std::vector<float>{19, 18, 27, -9999}));
}

TEST_F(WasimTest, RechargeReachesTheHighestVolumeOfEachStack) {
    // WaSiM cells of 50 m: a 4 x 2 grid; the terrain of the last column is
    // outside the zones.
    writeBinary(x() / "wasimdgm.grd", 4, 2, 0, 0, 50, -9999, {1, 1, 1, 1, 1, 1, 1, 1});
    writeBinary(x() / "zone.grd", 4, 2, 0, 0, 50, -9999, {1, 1, 1, 0, 1, 1, 1, 0});
    writeBinary(x() / "gwn.grd", 4, 2, 777, 888, 50, -9999, {2, 2, 6, 6, 4, -9999, 6, 6});
    // Stack (1, 1): volumes 1 (layer 1), 2 (layer 2), 3 (layer 3) over the
    // four cells of the western half: volume 3 takes (2 + 2 + 4) / 3 mm/d.
    // Stack (2, 1): volume 5 (layer 3) lies outside the zones and is
    // skipped; the next lower volume of the stack, 4, takes the cell of
    // column 3. Volume 6 is thin: no value, whatever else.
    model({{key(0, 1, 1, 1), 50, 50, 100, 100, 0, 5, 1},
           {key(0, 1, 1, 2), 50, 50, 100, 100, 0, 5, 1},
           {key(0, 1, 1, 3), 50, 50, 100, 100, 0, 5, 1},
           {key(0, 2, 1, 2), 125, 75, 50, 50, 0, 5, 1},
           {key(0, 2, 1, 3), 175, 75, 50, 50, 0, 5, 1},
           {key(0, 3, 1, 1), 125, 25, 50, 50, 0, 0.001f, 1}});
    std::vector<float> start = {1e-9f, 2e-9f, 3e-9f, 4e-9f, 5e-9f, 6e-9f};
    int32_t status = 0;
    MEMWTR(define(ARR::pavgwn, kReal, 4, 6), start, status);
    WASIM::WASHGRDW("", status);
    ASSERT_EQ(status, 0) << output();
    WASIM::WASGGRDR("", status);
    ASSERT_EQ(status, 0) << output();
    const std::vector<float> r = reals(ARR::pavgwnf);
    EXPECT_EQ(r[0], 1e-9f);  // kept from "pavgwn"
    EXPECT_EQ(r[1], 2e-9f);
    EXPECT_NEAR(r[2], 8.0 / 3.0 / (1000.0 * 86400.0), 1e-14);
    EXPECT_NEAR(r[2], 3.0864e-8, 1e-12);
    EXPECT_NEAR(r[3], 6.0 / (1000.0 * 86400.0), 1e-14);
    EXPECT_EQ(r[4], 5e-9f);  // outside the zones: kept, and the stack stayed open
    EXPECT_EQ(r[5], kNo);
    // The corner of "gwn.grd" is not taken.
    EXPECT_EQ(WASIM::GRID.xll, 0.0f);
    // A recharge grid of other extents is refused; the rates stay.
    writeBinary(x() / "gwn.grd", 3, 2, 0, 0, 50, -9999, {1, 1, 1, 1, 1, 1});
    WASIM::WASGGRDR("", status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(reals(ARR::pavgwnf), r);
}

// ---------------------------------------------------------------------------
// Yearly sums

TEST_F(WasimTest, MonthlySumsAddUpToYearlyOnes) {
    const fs::path src = tempDir() / "src", dst = tempDir() / "dst";
    fs::create_directories(src);
    fs::create_directories(dst);
    const std::string from = src.string() + "/", to = dst.string() + "/";
    auto time = [](const char* date) {
        std::string d = date;
        float t = 0.0f;
        GEODAT(d, t, 1);
        return t;
    };
    for (const char* p : {"etr_", "ei__", "gwn_", "etp_"}) {
        writeBinary(src / (std::string(p) + "0901.sum"), 4, 1, 0, 0, 10, -9999, {1, 2, 3, 4});
        writeBinary(src / (std::string(p) + "0902.sum"), 4, 1, 0, 0, 10, -9999, {10, -9999, kNo, 200000});
    }
    std::vector<float> month(4), year(4), buffer(16);
    int32_t status = -1;
    WASIM::WASSAVGRD(from, to, time("15.01.2009"), month, year, buffer, status);
    ASSERT_EQ(status, 0) << output();
    std::ifstream a(src / "gwn_0901.sum", std::ios::binary), b(dst / "gwn_2009.sum", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
    // February: added; -9999 leaves the year; a cell without value counts 0;
    // a value beyond 100000 counts 0.
    writeText(dst / "etr_2009.sum", "ncols 4\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 10\nnodata_value -1\n1 2 -1 4\n");
    WASIM::WASSAVGRD(from, to, time("15.02.2009"), month, year, buffer, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(readBinary(dst / "gwn_2009.sum").cells, (std::vector<float>{11, 2, 3, 4}));
    // The text grid is rewritten in the binary form; its no-value cell
    // becomes 0.
    const RawGrid etr = readBinary(dst / "etr_2009.sum");
    EXPECT_EQ(etr.size, 48u + 16);
    EXPECT_EQ(etr.cells, (std::vector<float>{11, 2, 0, 4}));
    // A missing monthly grid fails.
    WASIM::WASSAVGRD(from, to, time("15.03.2009"), month, year, buffer, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "wassavgr");
}

TEST_F(WasimTest, StatisticsTablesAreAppended) {
    const fs::path src = tempDir() / "src", dst = tempDir() / "dst";
    const std::string from = src.string() + "/", to = dst.string() + "/";
    for (const char* s : {"qgkor125.s", "qdirr125.s", "qiflr125.s", "qbasr125.s", "ei__r125.s", "etp_r125.s",
                          "etr_r125.s", "gwn_r125.s", "gwstr125.s", "humir125.s", "precr125.s", "tempr125.s",
                          "ssd_r125.s", "windr125.s", "sb05r125.s", "sb1_r125.s", "gwh1r125.s"})
        writeText(src / (std::string(s) + "2009"), "h1\nh2\nh3\n2009 1 1.5   \n2009 2 2.5\n");
    fs::create_directories(dst);
    std::string d = "15.06.2009";
    float t = 0.0f;
    GEODAT(d, t, 1);
    CURRENT_INTERVAL.row = 1;
    int32_t status = -1;
    WASIM::WASSAVTAB(from, to, t, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(lines(dst / "qgkor125.summe").size(), 5u);
    CURRENT_INTERVAL.row = 2;
    WASIM::WASSAVTAB(from, to, t, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lines(dst / "sb1_r125.summe"),
              (std::vector<std::string>{"h1", "h2", "h3", "2009 1 1.5   ", "2009 2 2.5", "2009 1 1.5", "2009 2 2.5"}));
    EXPECT_FALSE(fs::exists(dst / "gwh1r125.summe"));
    fs::remove(src / "windr125.s2009");
    WASIM::WASSAVTAB(from, to, t, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("windr125.s2009"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The exchange over several sub-steps with a stand-in partner: the flow
// step's turn hands WaSiM the grids, the partner answers with runoff tables
// and a recharge grid of its own for each turn.
TEST_F(WasimTest, ExchangesWithAPartnerOverSeveralSteps) {
    wasimTerrain(x(), 20.0f);
    model({{key(0, 1, 1, 2), 50, 50, 100, 100, 0, 5, 10}, {key(0, 2, 1, 2), 150, 50, 100, 100, 0, 5, 12}});
    rivers({{1, 1, 100.0f}}, {0.0f});
    RUN.control.wasim = 1;
    partner_.start(x(), "wasim", [this](int turn) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(readBinary(x() / "gwtable.grd"));
        }
        writeText(x() / "qdir.tab", "zone q\n1 " + std::to_string(turn) + "\n");
        writeText(x() / "qifl.tab", "zone q\n");
        writeBinary(x() / "gwn.grd", 4, 1, 0, 0, 100, -9999, {8.64f * turn, 0, 0, 0});
    });
    for (int step = 1; step <= 3; ++step) {
        // The heads of the step reach the partner.
        std::vector<float> h = {10.0f + step, 12.0f};
        int32_t status = 0;
        MEMORYMOD::writeNamed(ARR::sovh, std::span<const float>(h), status);
        double dt = 86400.0;
        couplingExchange(0.0, dt, 0, nullptr, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_FALSE(fs::exists(x() / "wasim.inf"));
        EXPECT_FALSE(fs::exists(x() / "veldra.inf"));
        // Zone 1 (cells A and B, 20 000 m2) on the one element of 100 m
        // (which covers cell A): step mm a day.
        EXPECT_NEAR(reals(ARR::sovqabfl)[0], 20000.0 * step / (1000.0 * 86400.0), 1e-9);
        EXPECT_NEAR(reals(ARR::pavgwnf)[0], 8.64 * step / (1000.0 * 86400.0), 1e-12);
    }
    stop();
    ASSERT_EQ(received_.size(), 3u);
    for (int step = 1; step <= 3; ++step) {
        const RawGrid& sent = received_[static_cast<size_t>(step - 1)];
        ASSERT_FALSE(sent.cells.empty()) << "gwtable.grd as the partner read it at turn " << step << ": " << sent.size
                                         << " bytes";
        EXPECT_FLOAT_EQ(sent.cells[0], 10.0f + step) << "gwtable.grd at turn " << step;
    }
}
