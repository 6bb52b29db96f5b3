// The datum transformation: the projections against closed values and
// against PROJ (cs2cs), the NTv2 grid reader and its interpolation against
// hand computation, and the shifted transformation against PROJ reading the
// same grid file.
#include "foundation/numerics/kootrans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ntv2_file.h"
#include "foundation/numerics/ntv2_methods.h"
#include "tests/support/proj_cs2cs.h"
#include "foundation/base/subsystem.h"
#include "tests/support/test_folder.h"
#include "tests/support/traceback_names.h"

// The traceback keeps the first 8 characters of a name ("read_gsb_file"
// shows as "read_gsb", "init_vars" as "init_var").

namespace fs = std::filesystem;

namespace {

// The test grid: 50 N to 54 N, 9 E to 16 E, every 30' in latitude and 1 deg
// in longitude (in seconds; longitudes positive west). The shifts are not
// bilinear over the grid, so a wrong cell gives a wrong value.
float latShift(int r, int c) {
    return static_cast<float>(1.0 + 0.3 * r * r + 0.2 * c);
}
float lonShift(int r, int c) {
    return static_cast<float>(2.0 + 0.1 * c * c - 0.05 * r);
}
NTV2FILE::SubFile testGrid() {
    NTV2FILE::SubFile s;
    s.south = 50.0 * 3600.0;
    s.north = 54.0 * 3600.0;
    s.eastPositiveWest = -16.0 * 3600.0;
    s.westPositiveWest = -9.0 * 3600.0;
    s.latInc = 1800.0;
    s.lonInc = 3600.0;
    s.latShift = latShift;
    s.lonShift = lonShift;
    return s;
}

// The shift at a point by the bilinear formula over the four nodes of its
// cell, in degrees: latitude, then longitude positive east.
void handShift(double lat, double lon, double& dlat, double& dlon) {
    const double u = (16.0 - lon) / 1.0, w = (lat - 50.0) / 0.5;
    const int c = static_cast<int>(u), r = static_cast<int>(w);
    const double x = u - c, y = w - r;
    auto bil = [&](float (*f)(int, int)) {
        const double se = f(r, c), sw = f(r, c + 1), ne = f(r + 1, c), nw = f(r + 1, c + 1);
        return (1 - x) * (1 - y) * se + x * (1 - y) * sw + (1 - x) * y * ne + x * y * nw;
    };
    dlat = bil(latShift) / 3600.0;
    dlon = -bil(lonShift) / 3600.0;
}

const std::vector<std::string> kBesselGeo = {"+proj=longlat", "+ellps=bessel", "+no_defs"};
const std::vector<std::string> kGrsGeo = {"+proj=longlat", "+ellps=GRS80", "+no_defs"};
std::vector<std::string> gkDef(int zone) {
    return {"+proj=tmerc", "+lat_0=0", "+lon_0=" + std::to_string(3 * zone), "+k=1",
            "+x_0=" + std::to_string(zone * 1000000 + 500000), "+y_0=0", "+ellps=bessel", "+units=m", "+no_defs"};
}
std::vector<std::string> utmDef(int zone) {
    return {"+proj=tmerc", "+lat_0=0", "+lon_0=" + std::to_string(6 * zone - 183), "+k=0.9996",
            "+x_0=" + std::to_string((zone - 30) * 1000000 + 500000), "+y_0=0", "+ellps=GRS80", "+units=m",
            "+no_defs"};
}

class KootransTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SUBSYSTEM::resetAll();
        NTV2FILE::write(grid(), {testGrid()});
        int32_t status = 0;
        KOOTRANS::INIT_VARS(grid().string(), status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override { SUBSYSTEM::resetAll(); }
    fs::path grid() const { return folder_.path() / "test.gsb"; }
    TestFolder folder_{"kootrans"};
};

}  // namespace

TEST_F(KootransTest, ProjectionsMeetTheirClosedValues) {
    using namespace KOOTRANS;
    double b = 0, l = 0, h = 0, r = 0;
    // On the central meridian the easting is the false easting with the
    // prefix, and the northing the (scaled) meridian arc.
    BL2HR(52.0, 15.0, grs80, utm33, h, r);
    EXPECT_NEAR(h, 5761038.212, 1e-3);
    EXPECT_DOUBLE_EQ(r, 3500000.0);
    EXPECT_NEAR(h, 0.9996 * meridianArc(grs80, 52.0 / 57.29577951308232), 1e-6);
    BL2HR(52.0, 12.0, bessel, gk4, h, r);
    EXPECT_NEAR(h, 5762750.674, 1e-3);
    EXPECT_DOUBLE_EQ(r, 4500000.0);
    BL2HR(52.0, 15.0, bessel, gk5, h, r);
    EXPECT_DOUBLE_EQ(r, 5500000.0);
    // The inverse on the central meridian gives the meridian exactly.
    HR2BL(5762750.674, 4500000.0, bessel, gk4, b, l);
    EXPECT_DOUBLE_EQ(l, 12.0);
    EXPECT_NEAR(b, 52.0, 1e-8);
    // The UTM easting with, without and with the long prefix.
    double b1 = 0, l1 = 0, b2 = 0, l2 = 0, b3 = 0, l3 = 0;
    HR2BL(5800000.0, 3412345.6, grs80, utm33, b1, l1);
    HR2BL(5800000.0, 33412345.6, grs80, utm33, b2, l2);
    HR2BL(5800000.0, 412345.6, grs80, utm33, b3, l3);
    EXPECT_NEAR(b1, b2, 1e-12);
    EXPECT_NEAR(l1, l2, 1e-12);
    EXPECT_NEAR(b1, b3, 1e-12);
    EXPECT_NEAR(l1, l3, 1e-12);
    // No prefix is added to an easting of a million or more.
    ZONE wide = gk4;
    wide.fe = 1500000.0;
    BL2HR(52.0, 12.0, bessel, wide, h, r);
    EXPECT_DOUBLE_EQ(r, 1500000.0);
    // An ellipsoid without axis or flattening is refused.
    ELLIPSOID none;
    int32_t status = 0;
    INIT(none, status);
    EXPECT_EQ(status, 1);
}

// Both Gauss-Krueger strips and both UTM zones, each point within its zone:
// the projection alone agrees with PROJ within 1 mm, and its inverse gives
// back PROJ's geographic point within 1e-9 degrees.
TEST_F(KootransTest, ProjectionsAgreeWithProj) {
    if (!CS2CS::available()) GTEST_SKIP() << "cs2cs (PROJ) is not on the PATH";
    struct Case {
        const char* name;
        const KOOTRANS::ELLIPSOID* ellipsoid;
        const KOOTRANS::ZONE* zone;
        std::vector<std::string> def;
        const std::vector<std::string>* geo;
        double meridian, halfWidth;
    };
    const std::vector<Case> cases = {
        {"gk4", &KOOTRANS::bessel, &KOOTRANS::gk4, gkDef(4), &kBesselGeo, 12.0, 1.6},
        {"gk5", &KOOTRANS::bessel, &KOOTRANS::gk5, gkDef(5), &kBesselGeo, 15.0, 1.6},
        {"utm32", &KOOTRANS::grs80, &KOOTRANS::utm32, utmDef(32), &kGrsGeo, 9.0, 3.0},
        {"utm33", &KOOTRANS::grs80, &KOOTRANS::utm33, utmDef(33), &kGrsGeo, 15.0, 3.0},
    };
    for (const Case& k : cases) {
        std::vector<std::pair<double, double>> points;  // lon, lat
        for (double lat : {47.3, 50.0, 51.77, 54.9})
            for (double f : {-1.0, -0.4, 0.0, 0.55, 1.0}) points.push_back({k.meridian + f * k.halfWidth, lat});
        const auto proj = CS2CS::transform(*k.geo, k.def, points, folder_.path());
        ASSERT_EQ(proj.size(), points.size()) << k.name;
        for (size_t i = 0; i < points.size(); ++i) {
            ASSERT_GE(proj[i].size(), 2u);
            double h = 0, r = 0;
            KOOTRANS::BL2HR(points[i].second, points[i].first, *k.ellipsoid, *k.zone, h, r);
            EXPECT_NEAR(r, proj[i][0], 1e-3) << k.name << " point " << i;
            EXPECT_NEAR(h, proj[i][1], 1e-3) << k.name << " point " << i;
            double b = 0, l = 0;
            KOOTRANS::HR2BL(proj[i][1], proj[i][0], *k.ellipsoid, *k.zone, b, l);
            EXPECT_NEAR(b, points[i].second, 1e-9) << k.name << " point " << i;
            EXPECT_NEAR(l, points[i].first, 1e-9) << k.name << " point " << i;
        }
    }
}

TEST_F(KootransTest, GridShiftsFollowTheBilinearRuleAndTheEdgeRules) {
    using namespace NTV2_METHODS;
    ASSERT_EQ(NTV2.grids.size(), 1u);
    const T_NTV2_REC& g = NTV2.grids[0];
    EXPECT_EQ(g.rows, 9);
    EXPECT_EQ(g.columns, 8);
    EXPECT_DOUBLE_EQ(g.west, 9.0);
    EXPECT_DOUBLE_EQ(g.east, 16.0);
    auto shift = [](double lat, double lon, double& dlat, double& dlon, int32_t& cls) {
        const int32_t grid = FIND_REC(lat, lon, cls);
        int32_t c = cls;
        CALC_SHIFTS(grid, lon, lat, c, dlon, dlat);
        EXPECT_EQ(c, 0);
    };
    double dlat = 0, dlon = 0, hlat = 0, hlon = 0;
    int32_t cls = 0;
    // Inside a cell, by hand.
    for (auto [lat, lon] : std::vector<std::pair<double, double>>{{51.23, 12.37}, {53.9, 9.2}, {50.01, 15.99}}) {
        shift(lat, lon, dlat, dlon, cls);
        handShift(lat, lon, hlat, hlon);
        EXPECT_EQ(cls, 1);
        EXPECT_NEAR(dlat, hlat, 1e-12) << lat << " " << lon;
        EXPECT_NEAR(dlon, hlon, 1e-12) << lat << " " << lon;
    }
    // On a node: the node's shift (row 3 from the south, column 2 from the
    // east).
    shift(51.5, 14.0, dlat, dlon, cls);
    EXPECT_NEAR(dlat, latShift(3, 2) / 3600.0, 1e-15);
    EXPECT_NEAR(dlon, -lonShift(3, 2) / 3600.0, 1e-15);
    // The northern edge: along the last row alone (a quarter of the way
    // from column 3 to column 4, counted from the east).
    shift(54.0, 12.75, dlat, dlon, cls);
    EXPECT_EQ(cls, 2);
    EXPECT_NEAR(dlat, (0.75 * latShift(8, 3) + 0.25 * latShift(8, 4)) / 3600.0, 1e-14);
    // The north-western corner node.
    shift(54.0, 9.0, dlat, dlon, cls);
    EXPECT_EQ(cls, 4);
    EXPECT_NEAR(dlat, latShift(8, 7) / 3600.0, 1e-15);
    EXPECT_NEAR(dlon, -lonShift(8, 7) / 3600.0, 1e-15);
    // The western and the southern boundary: the boundary's values.
    shift(51.0, 9.0, dlat, dlon, cls);
    EXPECT_EQ(cls, 5);
    EXPECT_NEAR(dlat, latShift(2, 7) / 3600.0, 1e-15);
    shift(50.0, 13.0, dlat, dlon, cls);
    EXPECT_EQ(cls, 5);
    EXPECT_NEAR(dlat, latShift(0, 3) / 3600.0, 1e-15);
    // Half a spacing east of the grid: half the boundary node's shift; a
    // whole spacing or more: no grid.
    shift(51.0, 16.5, dlat, dlon, cls);
    EXPECT_EQ(cls, 5);
    EXPECT_NEAR(dlat, 0.5 * latShift(2, 0) / 3600.0, 1e-14);
    EXPECT_NEAR(dlon, -0.5 * lonShift(2, 0) / 3600.0, 1e-14);
    // A quarter spacing north of the grid: three quarters of the edge.
    shift(54.125, 14.0, dlat, dlon, cls);
    EXPECT_EQ(cls, 5);
    EXPECT_NEAR(dlat, 0.75 * latShift(8, 2) / 3600.0, 1e-14);
    FIND_REC(51.0, 17.0, cls);
    EXPECT_EQ(cls, 6);
    FIND_REC(49.0, 12.0, cls);
    EXPECT_EQ(cls, 6);
}

// The transformation with the grid shift: PROJ reads the same grid file;
// the shifted coordinates agree within 1 mm, and the inverse shift returns
// the start point within 1e-9 degrees.
TEST_F(KootransTest, ShiftedTransformationAgreesWithProjAndInverts) {
    struct Case {
        int gk, utm;
    };
    const std::vector<std::pair<double, double>> geo = {{12.3, 51.2}, {11.0, 50.4}, {13.4, 53.6}, {10.7, 52.05}};
    const std::vector<Case> cases = {{4, 33}, {4, 32}, {5, 33}};
    for (const Case& k : cases) {
        const KOOTRANS::ZONE& gz = k.gk == 4 ? KOOTRANS::gk4 : KOOTRANS::gk5;
        const KOOTRANS::ZONE& uz = k.utm == 32 ? KOOTRANS::utm32 : KOOTRANS::utm33;
        std::vector<std::pair<double, double>> gkPoints;
        for (const auto& p : geo) {
            double h = 0, r = 0;
            KOOTRANS::BL2HR(p.second, p.first, KOOTRANS::bessel, gz, h, r);
            gkPoints.push_back({r, h});
        }
        std::vector<std::pair<double, double>> ours;
        for (const auto& p : gkPoints) {
            double b = 0, l = 0, h = 0, r = 0;
            KOOTRANS::HR2BL(p.second, p.first, KOOTRANS::bessel, gz, b, l);
            const double b0 = b, l0 = l;
            int32_t status = -1;
            KOOTRANS::GK2UTM(b, l, status);
            ASSERT_EQ(status, 0);
            double hb = 0, hl = 0;
            handShift(b0, l0, hb, hl);
            EXPECT_NEAR(b - b0, hb, 1e-12);
            EXPECT_NEAR(l - l0, hl, 1e-12);
            KOOTRANS::BL2HR(b, l, KOOTRANS::grs80, uz, h, r);
            ours.push_back({r, h});
            // Back: UTM to geographic on GRS80, the inverse shift, Bessel.
            double bb = 0, lb = 0;
            KOOTRANS::HR2BL(h, r, KOOTRANS::grs80, uz, bb, lb);
            KOOTRANS::UTM2GK(bb, lb, status);
            ASSERT_EQ(status, 0);
            EXPECT_NEAR(bb, b0, 1e-9);
            EXPECT_NEAR(lb, l0, 1e-9);
        }
        if (!CS2CS::available()) continue;
        std::vector<std::string> from = gkDef(k.gk);
        from.insert(from.end() - 1, "+nadgrids=" + grid().string());
        std::vector<std::string> to = utmDef(k.utm);
        to.insert(to.end() - 1, "+towgs84=0,0,0");
        const auto proj = CS2CS::transform(from, to, gkPoints, folder_.path());
        ASSERT_EQ(proj.size(), gkPoints.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            ASSERT_GE(proj[i].size(), 2u);
            EXPECT_NEAR(ours[i].first, proj[i][0], 1e-3) << "gk" << k.gk << " utm" << k.utm << " point " << i;
            EXPECT_NEAR(ours[i].second, proj[i][1], 1e-3) << "gk" << k.gk << " utm" << k.utm << " point " << i;
        }
    }
    if (!CS2CS::available()) GTEST_SKIP() << "cs2cs (PROJ) is not on the PATH: compared by hand only";
}

TEST_F(KootransTest, APointOutsideEveryGridKeepsItsCoordinates) {
    // Before any search found a grid: status 6 with the traceback.
    double b = 40.0, l = 12.0;
    int32_t status = 0;
    KOOTRANS::GK2UTM(b, l, status);
    EXPECT_EQ(status, 6);
    EXPECT_EQ(b, 40.0);
    EXPECT_EQ(l, 12.0);
    EXPECT_EQ(tracebackNames().back(), "init_var");
    KOOTRANS::UTM2GK(b, l, status);
    EXPECT_EQ(status, 1);
    // After a search that found a grid the point is still outside: it keeps
    // its coordinates and both directions say so (a silent status 0 would
    // pass the point on unshifted as if it had been shifted).
    b = 51.0, l = 12.0;
    KOOTRANS::GK2UTM(b, l, status);
    ASSERT_EQ(status, 0);
    b = 40.0, l = 12.0;
    KOOTRANS::GK2UTM(b, l, status);
    EXPECT_EQ(status, KOOTRANS::kOutsideGrid);
    EXPECT_EQ(b, 40.0);
    EXPECT_EQ(l, 12.0);
    KOOTRANS::UTM2GK(b, l, status);
    EXPECT_EQ(status, KOOTRANS::kOutsideGrid);
    EXPECT_EQ(b, 40.0);
    EXPECT_EQ(l, 12.0);
}

// A sub-grid inside the test grid: where it covers a point its own shifts
// are used, outside it (and on its margin) the parent's; the same points
// through PROJ reading the same file.
TEST_F(KootransTest, ASubGridTakesPrecedenceOverItsParent) {
    NTV2FILE::SubFile child;
    child.name = "CHILD1";
    child.parent = "GRID1";
    child.south = 51.0 * 3600.0;
    child.north = 52.0 * 3600.0;
    child.eastPositiveWest = -13.0 * 3600.0;
    child.westPositiveWest = -12.0 * 3600.0;
    child.latInc = 900.0;
    child.lonInc = 1800.0;
    // Constant shifts, far from the parent's: 10" north, 20" west.
    child.latShift = [](int, int) { return 10.0f; };
    child.lonShift = [](int, int) { return 20.0f; };
    const fs::path file = folder_.path() / "child.gsb";
    NTV2FILE::write(file, {testGrid(), child});
    NTV2_METHODS::reset();
    int32_t status = 0;
    KOOTRANS::INIT_VARS(file.string(), status);
    ASSERT_EQ(status, 0);
    struct Case {
        double lat, lon;
        bool inChild;
    };
    const Case cases[] = {{51.5, 12.5, true}, {51.1, 12.9, true}, {51.5, 14.5, false}, {53.2, 12.5, false}};
    std::vector<std::pair<double, double>> points, ours;
    for (const Case& c : cases) {
        double b = c.lat, l = c.lon;
        KOOTRANS::GK2UTM(b, l, status);
        ASSERT_EQ(status, 0);
        double hb = 10.0 / 3600.0, hl = -20.0 / 3600.0;
        if (!c.inChild) handShift(c.lat, c.lon, hb, hl);
        EXPECT_NEAR(b - c.lat, hb, 1e-12) << c.lat << " " << c.lon;
        EXPECT_NEAR(l - c.lon, hl, 1e-12) << c.lat << " " << c.lon;
        // And back to the start.
        double bb = b, lb = l;
        KOOTRANS::UTM2GK(bb, lb, status);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(bb, c.lat, 1e-9);
        EXPECT_NEAR(lb, c.lon, 1e-9);
        points.push_back({c.lon, c.lat});
        ours.push_back({l, b});
    }
    if (!CS2CS::available()) GTEST_SKIP() << "cs2cs (PROJ) is not on the PATH: compared by hand only";
    std::vector<std::string> from = kBesselGeo, to = kGrsGeo;
    from.insert(from.end() - 1, "+nadgrids=" + file.string());
    to.insert(to.end() - 1, "+towgs84=0,0,0");
    const auto proj = CS2CS::transform(from, to, points, folder_.path());
    ASSERT_EQ(proj.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        ASSERT_GE(proj[i].size(), 2u);
        EXPECT_NEAR(proj[i][0], ours[i].first, 1e-9) << i;
        EXPECT_NEAR(proj[i][1], ours[i].second, 1e-9) << i;
    }
}

TEST_F(KootransTest, FileVariantsLoadAlike) {
    using namespace NTV2_METHODS;
    // Minutes and degrees: the same shifts in other units.
    for (const auto& [unit, factor] : std::vector<std::pair<std::string, double>>{{"MINUTES", 60.0}, {"DEGREES", 3600.0}}) {
        NTV2FILE::SubFile s = testGrid();
        s.south /= factor, s.north /= factor, s.eastPositiveWest /= factor, s.westPositiveWest /= factor;
        s.latInc /= factor, s.lonInc /= factor;
        s.latShift = [factor](int r, int c) { return static_cast<float>(latShift(r, c) / factor); };
        s.lonShift = [factor](int r, int c) { return static_cast<float>(lonShift(r, c) / factor); };
        const fs::path file = folder_.path() / (unit + ".gsb");
        NTV2FILE::Options o;
        o.unit = unit;
        NTV2FILE::write(file, {s}, o);
        int32_t status = 0;
        KOOTRANS::INIT_VARS(file.string(), status);
        ASSERT_EQ(status, 0) << unit;
        double dlat = 0, dlon = 0, hlat = 0, hlon = 0;
        int32_t cls = 0;
        const int32_t grid = FIND_REC(51.23, 12.37, cls);
        CALC_SHIFTS(grid, 12.37, 51.23, cls, dlon, dlat);
        handShift(51.23, 12.37, hlat, hlon);
        EXPECT_NEAR(dlat, hlat, 1e-9) << unit;
        EXPECT_NEAR(dlon, hlon, 1e-9) << unit;
    }
    // The unpadded layout, and two overlapping top-level grids: the later
    // one decides; a sub-grid is never searched.
    NTV2FILE::SubFile first = testGrid(), second = testGrid(), child = testGrid();
    second.name = "GRID2";
    second.latShift = [](int, int) { return 7.0f; };
    child.name = "CHILD";
    child.parent = "GRID1";
    child.latShift = [](int, int) { return 99.0f; };
    NTV2FILE::Options o;
    o.padded = false;
    NTV2FILE::write(folder_.path() / "two.gsb", {first, second, child}, o);
    int32_t status = 0;
    KOOTRANS::INIT_VARS((folder_.path() / "two.gsb").string(), status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(NTV2.padded);
    EXPECT_EQ(NTV2.count, 2);
    double b = 51.23, l = 12.37;
    KOOTRANS::GK2UTM(b, l, status);
    EXPECT_NEAR(b - 51.23, 7.0 / 3600.0, 1e-12);
    // A second load replaces the first.
    KOOTRANS::INIT_VARS(grid().string(), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(NTV2.grids.size(), 1u);
}

// Damaged grid files: each fails the load with status 1 and its traceback,
// and nothing is read past the file's end.
TEST_F(KootransTest, DamagedGridFilesFailTheLoad) {
    struct Damage {
        const char* what;
        std::string bytes;
        std::vector<std::string> traceback;
    };
    NTV2FILE::Options badOrec;
    badOrec.numOrec = 12;
    NTV2FILE::Options noFiles;
    noFiles.numFileOverride = 0;
    NTV2FILE::Options manyFiles;
    manyFiles.numFileOverride = 1000000;
    NTV2FILE::Options badUnit;
    badUnit.unit = "RADIANS";
    NTV2FILE::SubFile noRecords = testGrid();
    noRecords.countOverride = 0;
    NTV2FILE::SubFile fewRecords = testGrid();
    fewRecords.countOverride = 10;
    const std::string whole = NTV2FILE::bytes({testGrid()});
    const std::vector<Damage> damages = {
        {"NUM_OREC not 11", NTV2FILE::bytes({testGrid()}, badOrec), {"read_gsb", "init_var"}},
        {"no sub-file", NTV2FILE::bytes({testGrid()}, noFiles), {"read_gsb", "init_var"}},
        {"more sub-files than the file holds", NTV2FILE::bytes({testGrid()}, manyFiles),
         {"read_gsb", "init_var"}},
        {"unknown unit", NTV2FILE::bytes({testGrid()}, badUnit), {"read_gsb", "init_var"}},
        {"GS_COUNT 0", NTV2FILE::bytes({noRecords}), {"read_sf", "read_gsb", "init_var"}},
        {"GS_COUNT not rows x columns", NTV2FILE::bytes({fewRecords}), {"read_sf", "read_gsb", "init_var"}},
        {"cut in the shift records", whole.substr(0, 176 + 176 + 16 * 20), {"read_sf", "read_gsb", "init_var"}},
        {"cut in the header", whole.substr(0, 30), {"read_gsb", "init_var"}},
        {"empty", std::string(), {"read_gsb", "init_var"}},
    };
    for (const Damage& d : damages) {
        SUBSYSTEM::resetAll();
        const fs::path file = folder_.path() / "damaged.gsb";
        {
            std::ofstream out(file, std::ios::binary);
            out.write(d.bytes.data(), static_cast<std::streamsize>(d.bytes.size()));
        }
        int32_t status = 0;
        KOOTRANS::INIT_VARS(file.string(), status);
        EXPECT_EQ(status, 1) << d.what;
        EXPECT_EQ(tracebackNames(), d.traceback) << d.what;
    }
    SUBSYSTEM::resetAll();
    int32_t status = 0;
    KOOTRANS::INIT_VARS((folder_.path() / "missing.gsb").string(), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(tracebackNames(), (std::vector<std::string>{"read_gsb", "init_var"}));
    // A grid naming itself as parent: the load goes on with the grids
    // chained before it.
    NTV2FILE::SubFile self = testGrid();
    self.name = "SELF";
    self.parent = "SELF";
    NTV2FILE::write(folder_.path() / "self.gsb", {testGrid(), self});
    SUBSYSTEM::resetAll();
    KOOTRANS::INIT_VARS((folder_.path() / "self.gsb").string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(NTV2_METHODS::NTV2.count, 1);
    EXPECT_EQ(tracebackNames(), (std::vector<std::string>{"fix_ptr"}));
}
