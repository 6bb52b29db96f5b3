// Rating curves of a rectangular and a trapezoidal channel against
// Manning-Strickler by hand, Q = 60 k A R^(2/3) sqrt(1/n) at every level
// 0.1 m apart (levels in single precision from the rounded bottom), read
// back from the written tables by shapelib within the rounding of their
// fields; the perimeter at MQ, the comments, the end at HQ; the refusals
// with their messages. The section table is written by shapelib too.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/square_surface.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/linwrite.h"
#include "toolbox/tools/measured/isohcut.h"
#include "toolbox/tools/gis/gis_install.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/tools/gis/tlvschl.h"
#include "toolbox/launcher/tlvtools.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
using Pts = std::vector<double>;

struct Section {
    std::string profile, name, lupe;
    int is, jz, mg;
    double s1, s2, k, n, mq, hq;
};

class Tlvschl : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
    }
    // A cross-section: stations and elevations, written with "*cut: 10" and
    // the elevations ten times.
    void crossSection(const std::string& profile, const Pts& x, const Pts& z) {
        Pts y;
        for (double v : z) y.push_back(10 * v);
        TLV::LINEFILES.binary = false;
        TLV::LINEFILES.comments = 1;
        TLV::LINEFILES.comment[0] = FIXEDTEXT::fit("*cut: 10", 72);
        int32_t status = 0, pen = 1;
        const std::string file = (folder_ / "isoline" / (profile + "cut.lin")).string();
        TLV::ISOBLNWT(file, static_cast<int32_t>(x.size()), pen, 0.0f, 1, 1, 0, "section", x, y, status);
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    std::string table(const std::string& name, const std::vector<Section>& sections) {
        const std::string path = (folder_ / "database" / name).string();
        DBFHandle h = DBFCreate(path.c_str());
        DBFAddField(h, "PROF", FTString, 5, 0);
        DBFAddField(h, "NAME", FTString, 3, 0);
        DBFAddField(h, "LUPE", FTString, 1, 0);
        DBFAddField(h, "IS", FTInteger, 3, 0);
        DBFAddField(h, "JZ", FTInteger, 3, 0);
        DBFAddField(h, "MG", FTInteger, 2, 0);
        for (const char* f : {"S1", "S2", "RAUBW_M", "GEFAELLE", "MQ", "HQ"}) DBFAddField(h, f, FTDouble, 12, 3);
        for (int r = 0; r < static_cast<int>(sections.size()); ++r) {
            const Section& s = sections[static_cast<size_t>(r)];
            DBFWriteStringAttribute(h, r, 0, s.profile.c_str());
            DBFWriteStringAttribute(h, r, 1, s.name.c_str());
            DBFWriteStringAttribute(h, r, 2, s.lupe.c_str());
            DBFWriteIntegerAttribute(h, r, 3, s.is);
            DBFWriteIntegerAttribute(h, r, 4, s.jz);
            DBFWriteIntegerAttribute(h, r, 5, s.mg);
            const double v[6] = {s.s1, s.s2, s.k, s.n, s.mq, s.hq};
            for (int f = 0; f < 6; ++f) DBFWriteDoubleAttribute(h, r, 6 + f, v[f]);
        }
        DBFClose(h);
        return path;
    }
    struct Row {
        double q, w, ausufer;
        std::string com, name, lupe;
        int is, jz, mg;
    };
    std::vector<Row> rows(const std::string& profile) {
        std::vector<Row> out;
        const std::string path = (folder_ / "database" / (profile + "cut.dbf")).string();
        DBFHandle h = DBFOpen(path.c_str(), "rb");
        EXPECT_NE(h, nullptr) << path;
        if (h == nullptr) return out;
        EXPECT_EQ(DBFGetFieldCount(h), 10);
        for (int r = 0; r < DBFGetRecordCount(h); ++r) {
            Row row;
            const double mantissa = DBFReadDoubleAttribute(h, r, 5);
            const bool exponent = !DBFIsAttributeNULL(h, r, 6) && !FIXEDTEXT::isBlank(DBFReadStringAttribute(h, r, 6));
            row.q = exponent ? mantissa * std::pow(10.0, DBFReadIntegerAttribute(h, r, 6)) : mantissa;
            row.w = DBFReadDoubleAttribute(h, r, 7);
            row.ausufer = DBFReadDoubleAttribute(h, r, 8);
            row.com = FIXEDTEXT::trimRight(DBFReadStringAttribute(h, r, 9));
            row.name = DBFReadStringAttribute(h, r, 0);
            row.lupe = DBFReadStringAttribute(h, r, 1);
            row.is = DBFReadIntegerAttribute(h, r, 2);
            row.jz = DBFReadIntegerAttribute(h, r, 3);
            row.mg = DBFReadIntegerAttribute(h, r, 4);
            out.push_back(row);
        }
        DBFClose(h);
        return out;
    }
    int32_t run(const std::string& path) {
        std::string p = path;
        int32_t status = 0;
        GIS::TLVSCHL(p, status);
        return status;
    }
};

// The levels as the rule makes them: the bottom times 10 rounded, over 10,
// then 0.1 added in single precision.
std::vector<double> levels(double bottom, int count) {
    std::vector<double> out;
    float level = static_cast<float>(std::round(10.0 * bottom) / 10.0);
    out.push_back(level);
    for (int j = 2; j <= count; ++j) {
        level += 0.1f;
        out.push_back(level);
    }
    return out;
}

TEST_F(Tlvschl, RectangularAndTrapezoidalChannelsByManningStrickler) {
    const double bottom = 100.03, bank = 102.08;
    // Rectangle of width 10 between vertical walls; trapezoid of bottom 10
    // with side slopes 1 : 1.
    crossSection("rect", {0, 5, 5, 15, 15, 20}, {bank, bank, bottom, bottom, bank, bank});
    crossSection("trap", {0, 2.05, 12.05, 14.1}, {bank, bottom, bottom, bank});
    const std::string path = table("tlvprofi.dbf", {{"rect", "abc", "1", 12, 34, 1, 1, 19, 30, 1000, 50, 1e6},
                                                    {"trap", "xyz", "2", 5, 6, 7, 0, 14.1, 25, 500, 20, 1e6}});
    ASSERT_EQ(run(path), 0);
    EXPECT_TRUE(boxShown("... trapcut.dbf saved"));
    struct Channel {
        const char* profile;
        double k, n, mq;
        double (*area)(double), (*perimeter)(double);
    };
    const Channel channels[] = {
        {"rect", 30, 1000, 50, [](double d) { return 10 * d; }, [](double d) { return 10 + 2 * d; }},
        {"trap", 25, 500, 20, [](double d) { return (10 + d) * d; }, [](double d) { return 10 + 2 * std::sqrt(2.0) * d; }},
    };
    for (const Channel& c : channels) {
        SCOPED_TRACE(c.profile);
        const auto r = rows(c.profile);
        // Range 2.05 m: 20 levels; HQ is never reached.
        ASSERT_EQ(r.size(), 20u);
        const auto h = levels(bottom, 20);
        EXPECT_EQ(r[0].q, 0.0);
        EXPECT_EQ(r[0].com, "Bottom: 100.0 m NHN");
        int mqRow = 0;
        double reference = 0;
        for (size_t j = 1; j < r.size(); ++j) {
            const double depth = h[j] - bottom;
            const double a = c.area(depth), p = c.perimeter(depth);
            const double q = 60 * c.k * a * std::pow(a / p, 2.0 / 3.0) * std::sqrt(1.0 / c.n);
            const double rounding = q >= 0.1 && q <= 999 ? 0.0005 : 0.0005 * std::pow(10.0, std::floor(std::log10(q)));
            EXPECT_NEAR(r[j].q, q, rounding + 1e-6 * q) << "level " << j + 1;
            EXPECT_NEAR(r[j].w, 0.1 * static_cast<double>(j), 0.005);
            if (q >= c.mq && mqRow == 0) {
                mqRow = static_cast<int>(j);
                reference = p;
                char com[32];
                std::snprintf(com, sizeof com, "Hydr. perim.:%6.1f m", p);
                EXPECT_EQ(r[j].com, FIXEDTEXT::trimRight(std::string(com).substr(0, 20)));
            }
            EXPECT_NEAR(r[j].ausufer, q >= c.mq ? p / reference : 1.0, 0.005) << "level " << j + 1;
        }
        EXPECT_GT(mqRow, 1);  // rows of AUSUFER 1 before the MQ row
    }
    // The key of the one-character form.
    const auto r = rows("rect");
    EXPECT_EQ(r[3].name, "abc");
    EXPECT_EQ(r[3].lupe, "1");
    EXPECT_EQ(r[3].is, 12);
    EXPECT_EQ(r[3].jz, 34);
    EXPECT_EQ(r[3].mg, 1);
}

TEST_F(Tlvschl, StartedFromTheToolList) {
    GIS::install();
    TLV::LAUNCH.normalBlockSize = 1000;
    crossSection("rect", {0, 5, 5, 15, 15, 20}, {102.08, 102.08, 100.03, 100.03, 102.08, 102.08});
    const std::string path = table("list.dbf", {{"rect", "abc", "1", 1, 1, 1, 1, 19, 30, 1000, 5, 50}});
    std::vector<int64_t> a(1000), b(1000);
    int32_t status = -1;
    TLV::TLVTOOLS("Tlvschl", path, "", a, b, status);
    EXPECT_EQ(status, 0);
    EXPECT_GE(rows("rect").size(), 3u);
    // Without a table the file selector starts in the database folder with
    // tlvprofi.dbf proposed; Cancel ends the tool quietly.
    cancel();
    TLV::TLVTOOLS("Tlvschl", "", "", a, b, status);
    EXPECT_EQ(status, 0);
}

TEST_F(Tlvschl, TheLevelsEndWithTheFirstAboveHq) {
    crossSection("rect", {0, 5, 5, 15, 15, 20}, {102.08, 102.08, 100.03, 100.03, 102.08, 102.08});
    ASSERT_EQ(run(table("hq.dbf", {{"rect", "abc", "1", 1, 1, 1, 1, 19, 30, 1000, 5, 50}})), 0);
    const auto r = rows("rect");
    ASSERT_GE(r.size(), 3u);
    EXPECT_GT(r.back().q, 50.0);
    EXPECT_LE(r[r.size() - 2].q, 50.0);
}

TEST_F(Tlvschl, LevelsThatMeetAPointAreRaisedTheSameWayEveryRun) {
    // Bottom at 100.0 and a bench at 100.5: levels 100.0 and 100.5 meet
    // points and are raised by 0.001; two runs give the same table.
    crossSection("step", {0, 5, 5, 10, 10, 15, 15, 20}, {102.0, 102.0, 100.0, 100.0, 100.5, 100.5, 102.0, 102.0});
    const std::string path = table("step.dbf", {{"step", "abc", "1", 1, 1, 1, 1, 19, 30, 1000, 5, 1e6}});
    ASSERT_EQ(run(path), 0);
    const std::string first = fileContent(folder_ / "database" / "stepcut.dbf");
    ASSERT_EQ(run(path), 0);
    EXPECT_EQ(fileContent(folder_ / "database" / "stepcut.dbf").substr(32), first.substr(32));
    // Level 5 (100.401) fills the deeper half 0.401 deep; level 6
    // (100.501, the bench just flooded) has the wider but shallower part of
    // less discharge, so it is written as level 5's + 1. By hand:
    const auto r = rows("step");
    ASSERT_GE(r.size(), 7u);
    auto manning = [](double a, double p) { return 60 * 30 * a * std::pow(a / p, 2.0 / 3.0) * std::sqrt(1.0 / 1000); };
    const double q5 = manning(5 * 0.401, 0.401 + 5 + 0.401);
    const double q6 = manning(5 * 0.501 + 5 * 0.001, 0.501 + 5 + 0.5 + 5 + 0.001);
    ASSERT_LT(q6, q5);
    EXPECT_NEAR(r[4].q, q5, 0.002);
    EXPECT_NEAR(r[5].q, q5 + 1, 0.002);
}

TEST_F(Tlvschl, RefusalsWithTheirMessages) {
    crossSection("rect", {0, 5, 5, 15, 15, 20}, {102.08, 102.08, 100.03, 100.03, 102.08, 102.08});
    crossSection("flat", {0, 10, 20}, {100.0, 100.05, 100.0});
    struct Case {
        const char* what;
        Section section;
        const char* message;
    };
    const Case cases[] = {
        {"mean discharge 0", {"rect", "a", "1", 1, 1, 1, 1, 19, 30, 1000, 0, 50}, "rectcut.lin: Mean discharge MQ must be above 0"},
        {"s2 before s1", {"rect", "a", "1", 1, 1, 1, 19, 1, 30, 1000, 5, 50}, "rectcut.lin: Limits s1 and/or s2 are incorrect"},
        {"s1 before the first station", {"rect", "a", "1", 1, 1, 1, -5, 19, 30, 1000, 5, 50}, "rectcut.lin: Limits s1 and/or s2 are incorrect"},
        {"s2 after the last station", {"rect", "a", "1", 1, 1, 1, 1, 25, 30, 1000, 5, 50}, "rectcut.lin: Limits s1 and/or s2 are incorrect"},
        {"range below 0.2 m", {"flat", "a", "1", 1, 1, 1, 1, 19, 30, 1000, 5, 50}, "flatcut.lin: Number of values < 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(folder_ / "database" / "rectcut.dbf");
        EXPECT_GT(run(table("bad.dbf", {c.section})), 0);
        EXPECT_TRUE(boxShown(c.message));
        EXPECT_FALSE(fs::exists(folder_ / "database" / "rectcut.dbf"));
    }
    // A table without the field hq: ORVANTIE 20 with the table's name.
    {
        const std::string path = (folder_ / "database" / "nohq.dbf").string();
        DBFHandle h = DBFCreate(path.c_str());
        DBFAddField(h, "PROF", FTString, 5, 0);
        DBFAddField(h, "KEY", FTString, 12, 0);
        for (const char* f : {"S1", "S2", "RAUBW_M", "GEFAELLE", "MQ"}) DBFAddField(h, f, FTDouble, 12, 3);
        DBFWriteStringAttribute(h, 0, 0, "rect");
        DBFWriteStringAttribute(h, 0, 1, "abc1 12 34 1");
        for (int f = 2; f < 7; ++f) DBFWriteDoubleAttribute(h, 0, f, 1.0);
        DBFClose(h);
        EXPECT_GT(run(path), 0);
        EXPECT_TRUE(boxShown("I/O-error during read:"));
        EXPECT_TRUE(boxShown("nohq.dbf"));
    }
    // A wetted part of more than 103 vertices: a bottom of 200 points.
    Pts x{0}, z{102.08};
    for (int k = 0; k < 200; ++k) {
        x.push_back(1 + 0.05 * k);
        z.push_back(100.03 + (k % 2 ? 0.01 : 0.0));
    }
    x.push_back(20);
    z.push_back(102.08);
    crossSection("many", x, z);
    EXPECT_GT(run(table("many.dbf", {{"many", "a", "1", 1, 1, 1, 0.5, 19.5, 30, 1000, 5, 1e6}})), 0);
    EXPECT_TRUE(boxShown("manycut.lin: Wetted cross section of more than 103 points"));
}

// A section of the measured-values tool through a valley (a trapezoid:
// bottom 100 m NHN 10 m wide, banks rising 4 m over 10 m), built with
// ISOCUT at an exaggeration of 10 below a water level and saved as the
// display loop saves it (LINWRITE): two frames, the layer "cut", the water
// area, the ground line and "*cut: 10.0". Tlvschl takes the ground line
// and gives the rating curve of the trapezoid by hand, its discharges in
// m3/min as the table and the message say.
TEST_F(Tlvschl, ASectionSavedByTheToolBoxIsItsProfile) {
    OPTDLG::install();
    SquareSurface valley([](double x, double) { return x < 5.0 || x > 25.0 ? 104.0 : 100.0; });
    const std::vector<double> tx{0, 30}, ty{15, 15};
    // Saved through the save-as box's window dialog (its limits as
    // proposed) and without dialogs (a batch plot): the same elements.
    auto save = [&](const std::string& file, bool batch) {
        int32_t status = -1;
        TLV::DRAW.verticalExaggeration = 10.0f;
        TLV::ISOCUT(tx, ty, 2, 90.0f, 110.0f, 102.0f, 10.0f, valley.x, valley.y, valley.z, valley.t, valley.ntri,
                    100000, status);
        ASSERT_EQ(status, 0);
        TLV::BLOCK.section = true;
        TLV::BLOCK.mapView = false;
        TLV::BLOCK.batchOutput = batch;
        std::span<double> xs, ys;
        int32_t size = 0;
        ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        std::string name = (folder_ / "isoline" / file).string();
        std::vector<double> px(32767), py(32767);
        if (!batch) ok();  // the section's limits and exaggeration as proposed
        TLV::LINWRITE(name, px, py, 32767, xs, ys, size, status);
        TLV::BLOCK.batchOutput = false;
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(window().scriptDone());
    };
    save("valecut.lin", false);
    save("batcucut.lin", true);
    const std::string saved = fileContent(folder_ / "isoline" / "valecut.lin");
    ASSERT_NE(saved.find("*cut: 10.0"), std::string::npos) << saved;
    const std::string batch = fileContent(folder_ / "isoline" / "batcucut.lin");
    EXPECT_EQ(batch.substr(batch.find("     5   1")), saved.substr(saved.find("     5   1")));
    const std::string path = table("vale.dbf", {{"vale", "riv", "1", 3, 4, 1, 0, 30, 30, 1000, 20, 1e6}});
    ASSERT_EQ(run(path), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("... valecut.dbf saved (discharges Q in m3/min)"));
    const auto r = rows("vale");
    // 4 m of relief: 40 levels, the first 100.0 raised by 0.001 off the
    // bottom's points.
    ASSERT_EQ(r.size(), 40u);
    EXPECT_EQ(r[0].com, "Bottom: 100.0 m NHN");
    EXPECT_EQ(r[1].com, "Q in m3/min");
    float level = 100.0f;
    level += 0.001f;
    for (size_t j = 1; j < r.size(); ++j) {
        level += 0.1f;
        const double d = static_cast<double>(level) - 100.0;
        const double a = 10 * d + 2.5 * d * d, p = 10 + 2 * d * std::sqrt(1 + 2.5 * 2.5);
        const double q = 60 * 30 * a * std::pow(a / p, 2.0 / 3.0) * std::sqrt(1.0 / 1000);
        const double rounding = q >= 0.1 && q <= 999 ? 0.0005 : 0.0005 * std::pow(10.0, std::floor(std::log10(q)));
        EXPECT_NEAR(r[j].q, q, rounding + 1e-5 * q) << "level " << j + 1;
    }
}

// A profile that really has two lines (the surface has a gap) is refused
// in an error box that says so, without an I/O-error, and the tool ends
// with a positive status.
TEST_F(Tlvschl, AProfileOfSeveralLinesSaysSo) {
    TLV::LINEFILES.binary = false;
    TLV::LINEFILES.comments = 1;
    TLV::LINEFILES.comment[0] = FIXEDTEXT::fit("*cut: 1.0", 72);
    const std::string file = (folder_ / "isoline" / "gapcut.lin").string();
    int32_t status = 0, pen = 1;
    const std::vector<double> fx{0, 30, 30, 0, 0}, fy{90, 90, 110, 110, 90};
    TLV::ISOBLNWT(file, 5, pen, -1.0e38f, 0, 0, 0, " ", fx, fy, status);
    pen = 4;
    TLV::ISOBLNWT(file, 3, pen, -1.0e38f, 8, 1, 0, " ", std::vector<double>{0, 5, 10}, std::vector<double>{104, 100, 100}, status);
    pen = 4;
    TLV::ISOBLNWT(file, 3, pen, -1.0e38f, 8, 1, 0, " ", std::vector<double>{20, 25, 30}, std::vector<double>{100, 100, 104}, status);
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    ASSERT_EQ(status, 0);
    TLV::CATCLS();
    EXPECT_EQ(run(table("gap.dbf", {{"gap", "riv", "1", 3, 4, 1, 0, 30, 30, 1000, 20, 1e6}})), 1);
    ASSERT_FALSE(screen_->boxes.empty());
    EXPECT_TRUE(boxShown("gapcut.lin: Cross section consists of several parts"));
    EXPECT_EQ(screen_->boxes.back().kind, 1);  // an error box
    EXPECT_FALSE(boxShown("I/O-error"));
    EXPECT_EQ(traceback(), (std::vector<std::string>{"tlvschlu", "tlvschl"}));
    EXPECT_FALSE(fs::exists(folder_ / "database" / "gapcut.dbf"));
}

}  // namespace
