// The support values of a contour map as a points table: on 3 x 3 cells of
// 10 m (grid lines every 5 m through their edges and centres) with the
// values of the plane v = 100 + x / 100 + y / 50 (x, y from the grid's
// corner), the nine centres and the 24 points of the grid's border, no
// interior corner; the table read by GDAL (count, coordinates, Z equal to
// the node values) and by the measured-values tool's own loader; a cell
// whose centre has no value gives no point. The value encoding of Z and
// ZEXP against the rule's examples.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/dbase/dbopen.h"
#include "tests/support/failed_write.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/contour/isodatm.h"
#include "toolbox/tools/contour/isorebrd.h"
#include "tests/support/ogrinfo.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/tools/measured/points.h"
#include "toolbox/util/tlv_dbase.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

TEST(SupportValue, PlainOrMantissaAndExponent) {
    struct Case {
        float v;
        const char* z;
        const char* zexp;  // empty: plain
    };
    const Case cases[] = {
        {0.10001f, "  0.100", ""}, {12.5f, " 12.500", ""},      {-99.5f, "-99.500", ""},
        {0.1f, "  0.100", "+0 "},  {-0.1f, " -0.100", "+0 "},   {999.999f, "  0.100", "+4 "},
        {12345.0f, "  0.123", "+5 "}, {1.5e15f, "  0.150", "+16"}, {0.0f, "  0.000", "+0 "},
    };
    for (const Case& c : cases) {
        std::string z, zexp;
        GEOISOL::supportValue(c.v, z, zexp);
        EXPECT_EQ(z, c.z) << c.v;
        EXPECT_EQ(zexp, c.zexp) << c.v;
        const double e = zexp.empty() ? 0.0 : std::stod(zexp);
        if (c.v != 0.0f) {
            EXPECT_NEAR(std::stod(z) * std::pow(10.0, e) / c.v, 1.0, 5e-3) << c.v;
        }
    }
}

class SupportPoints : public ToolProjectFixture {
  protected:
    void TearDown() override {
        TLV::resetLineFileWriter();
        ToolProjectFixture::TearDown();
    }
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();
        GEOISOL::resetSupportPoints();
        for (int k = 0; k <= 6; ++k) {
            gx_.push_back(kX0 + 5.0 * k);
            gy_.push_back(kY0 + 5.0 * k);
        }
        for (int j = 0; j <= 6; ++j)
            for (int i = 0; i <= 6; ++i) values_.push_back(plane(gx_[static_cast<size_t>(i)], gy_[static_cast<size_t>(j)]));
        status_.assign(values_.size(), 0);
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 3; ++i) {
                keys_.push_back(CellRecord{0, i, j, -1});
                geometry_.push_back({kX0 + 10.0 * i - 5.0, 10.0, kY0 + 10.0 * j - 5.0, 10.0});
            }
        layers_.resize(0);
        table_ = (folder_ / "isoline" / "stuetz.dbf").string();
        fs::create_directories(folder_ / "isoline");
    }
    static float plane(double x, double y) { return static_cast<float>(100.0 + (x - kX0) / 100.0 + (y - kY0) / 50.0); }
    GEOISOL::IsoasdatArguments arguments() const {
        GEOISOL::IsoasdatArguments a;
        a.fieldName = "sovc1";
        a.gridValues = values_;
        a.nx = a.ny = 7;
        a.xLines = gx_;
        a.yLines = gy_;
        a.keys = keys_;
        a.geometry = geometry_;
        a.nodeStatus = status_;
        a.layerSelection = &layers_;
        a.xmin = kX0;
        a.xmax = kX0 + 30.0;
        a.ymin = kY0;
        a.ymax = kY0 + 30.0;
        a.outputFile = table_;
        return a;
    }
    void run(int32_t& status) {
        ok();  // the window: the map's limits
        GEOISOL::ISOASDAT(arguments(), status);
    }
    static constexpr double kX0 = 4590000.0, kY0 = 5710000.0;
    std::vector<double> gx_, gy_;
    std::vector<float> values_;
    std::vector<int32_t> status_;
    std::vector<CellRecord> keys_;
    std::vector<CellGeometry> geometry_;
    GEOISOL::LayerTable layers_;
    std::string table_;
};

TEST_F(SupportPoints, TheTableHoldsTheCentresAndTheBorderReadByGdalAndByTheLoader) {
    int32_t status = -1;
    run(status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(boxShown(" saved"));
    // The points expected: every centre and every node of the border.
    std::map<std::pair<long, long>, float> expected;
    for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i) {
            const double x = kX0 + 10.0 * i - 5.0, y = kY0 + 10.0 * j - 5.0;
            expected[{std::lround(x * 10), std::lround(y * 10)}] = plane(x, y);
        }
    for (int j = 0; j <= 6; ++j)
        for (int i = 0; i <= 6; ++i)
            if (i == 0 || j == 0 || i == 6 || j == 6) {
                const double x = kX0 + 5.0 * i, y = kY0 + 5.0 * j;
                expected[{std::lround(x * 10), std::lround(y * 10)}] = plane(x, y);
            }
    ASSERT_EQ(expected.size(), 33u);

    // GDAL.
    if (OGRINFO::available()) {
        const std::string out = OGRINFO::read(table_, folder_ / "ogrinfo.txt");
        std::istringstream in(out);
        std::string line;
        std::map<std::pair<long, long>, float> seen;
        double x = 0.0, y = 0.0;
        while (std::getline(in, line)) {
            const size_t eq = line.find(" = ");
            if (eq == std::string::npos) continue;
            const std::string field = FIXEDTEXT::trimLeft(line.substr(0, line.find(' ', 2)));
            const std::string value = line.substr(eq + 3);
            if (field == "X") x = std::stod(value);
            if (field == "Y") y = std::stod(value);
            if (field == "Z") seen[{std::lround(x * 10), std::lround(y * 10)}] = std::stof(value);
        }
        ASSERT_EQ(seen.size(), expected.size()) << out;
        for (const auto& [place, v] : expected) {
            ASSERT_TRUE(seen.count(place)) << place.first << " " << place.second;
            EXPECT_NEAR(seen.at(place), v, 1e-3);
        }
        EXPECT_NE(out.find("Feature Count: 33"), std::string::npos) << out;
    }

    // The measured-values tool's loader.
    TLV::DBOPEN(table_, status);
    ASSERT_EQ(status, 0);
    const TLV::PointFields widths = TLV::pointFields();
    EXPECT_GT(widths.del, 0);
    const int32_t records = DBASE::TABLE.recordCount;
    ASSERT_EQ(records, 33);
    int32_t edges = 0;
    std::string text;
    bool end = false;
    for (int32_t k = 1; !end && k <= records; ++k) {
        TLV::DBREADL(text, end, status);
        ASSERT_EQ(status, 0);
        TLV::PointRecord p;
        bool error = false;
        TLV::ISOHYRD(text, widths, p, error);
        ASSERT_FALSE(error) << text;
        const std::pair<long, long> place{std::lround(p.x * 10), std::lround(p.y * 10)};
        ASSERT_TRUE(expected.count(place)) << p.x << " " << p.y;
        EXPECT_NEAR(p.value(), expected.at(place), 1e-3);
        EXPECT_EQ(p.symbol, 10);
        edges += FIXEDTEXT::trimRight(p.kind) == "r" ? 1 : 0;
    }
    EXPECT_TRUE(end);
    EXPECT_EQ(edges, 24) << "the border points are edge points, the centres not";
}

TEST_F(SupportPoints, ACellWithoutAValueAtItsCentreGivesNoPoint) {
    // The centre node of the middle cell blanked: no point at its centre
    // (its neighbours give their edge points towards it).
    values_[static_cast<size_t>(3 * 7 + 3)] = 1.70141e38f;
    std::vector<GEOISOL::SupportPoint> points;
    const GEOISOL::IsoasdatArguments a = arguments();
    int32_t status = -1;
    GEOISOL::ISODATE(a, points, 1000, status);
    ASSERT_EQ(status, 0);
    for (const GEOISOL::SupportPoint& p : points)
        EXPECT_FALSE(std::fabs(p.x - (kX0 + 15.0)) < 1e-9 && std::fabs(p.y - (kY0 + 15.0)) < 1e-9);
    // A table too small: GEOISOL 10 and the traceback.
    GEOISOL::ISODATE(a, points, 5, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(tracebackNames().back(), "isodate");
}

// A full disk halfway through the table: the run fails with its status,
// the table of the run before stays byte for byte, and the table layer is
// free again, so that the next run writes its 33 points.
TEST_F(SupportPoints, AFailedWriteKeepsTheOldTableAndTheNextRunWrites) {
    int32_t status = -1;
    run(status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    const auto size = static_cast<rlim_t>(fs::file_size(table_));
    expectFailedWriteKeepsFile("support points", table_, size / 2, [&] {
        int32_t failed = 0;
        run(failed);
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
        return failed;
    });
    EXPECT_EQ(tracebackNames().back(), "isoasdat");
    fs::remove(table_);
    run(status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    TLV::DBOPEN(table_, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(DBASE::TABLE.recordCount, 33);
    TLV::DBCLOS(status);
    EXPECT_EQ(status, 0);
}

// A pit lake whose outline covers the four cell centres of the lower left
// corner (the square from 2 m to 18 m) takes them out of the table after
// "yes" to the lake question: 29 points, none inside the square, and the
// lake marked as lying in the window.
TEST_F(SupportPoints, PointsUnderALakeSurfaceAreRemovedOnRequest) {
    GEOISOL::LAKE_TABLE.highest = 1;
    GEOISOL::LAKE_TABLE.lakes[0] = {"A07 ", 61.0f, 1.0f};
    {
        const std::vector<double> x = {kX0 + 2, kX0 + 18, kX0 + 18, kX0 + 2, kX0 + 2},
                                  y = {kY0 + 2, kY0 + 2, kY0 + 18, kY0 + 18, kY0 + 2};
        int32_t pen = 1, st = 0;
        TLV::ISOBLNWT((folder_ / "isoline" / "A07.bln").string(), 5, pen, 100.0f, 1, 0, 0, "A07", x, y, st);
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, st);
        ASSERT_EQ(st, 0);
    }
    ok();  // the window
    ok();  // "Delete sampling points below lake surfaces?" yes
    int32_t status = -1;
    GEOISOL::ISOASDAT(arguments(), status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_EQ(GEOISOL::SUPPORT_POINTS.lakeWindow[0], 1.0f);
    TLV::DBOPEN(table_, status);
    ASSERT_EQ(status, 0);
    const TLV::PointFields widths = TLV::pointFields();
    ASSERT_EQ(DBASE::TABLE.recordCount, 29);
    std::string text;
    bool end = false;
    for (int32_t k = 1; !end && k <= 29; ++k) {
        TLV::DBREADL(text, end, status);
        ASSERT_EQ(status, 0);
        TLV::PointRecord p;
        bool error = false;
        TLV::ISOHYRD(text, widths, p, error);
        ASSERT_FALSE(error);
        EXPECT_FALSE(p.x > kX0 + 2 && p.x < kX0 + 18 && p.y > kY0 + 2 && p.y < kY0 + 18) << p.x << " " << p.y;
    }
}

}  // namespace
