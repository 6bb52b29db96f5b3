// The plan extent of a parameter map: the grid's extent, the centimetre
// question of a small model (asked once), the cut-out file read back at
// full precision (coordinates of eight digits keep their decimals), the
// limits dialog once per cut-out file, and its Cancel.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "foundation/register/arrays.h"
#include "toolbox/plotexport/cutout.h"
#include "toolbox/tools/grid/griddesc.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/grid/planextent.h"
#include "tests/support/grid_tool_fixture.h"
#include "tests/support/old_cut_out.h"

namespace {

namespace fs = std::filesystem;

class PlanExtent : public GridToolFixture {
  protected:
    void SetUp() override {
        GridToolFixture::SetUp();
        openStore();
    }
    // A global grid of m x n cells of the width (metres) from the origin.
    static void grid(int32_t m, int32_t n, double width, double x0 = 0.0, double y0 = 0.0) {
        auto& g = GRID::gridDescription();
        g.m = m;
        g.n = n;
        g.l = 2;
        g.mx = m + 1;
        g.ny = n + 1;
        g.nz = 2;
        g.linesInCentimetres = false;  // lines loaded anew, as the grid description loads them
        for (int32_t i = 1; i <= g.mx; ++i) g.gx[static_cast<size_t>(i)] = static_cast<int32_t>((x0 + width * (i - 1)) * 100);
        for (int32_t j = 1; j <= g.ny; ++j) g.gy[static_cast<size_t>(j)] = static_cast<int32_t>((y0 + width * (j - 1)) * 100);
    }
    int32_t run(double& x0, double& x1, double& y0, double& y1) {
        int32_t count = 0, columns = 0, rows = 0, layers = 0, status = -1;
        GRID::GEOPMAX(count, columns, rows, layers, x0, x1, y0, y1, status);
        return status;
    }
    fs::path clip() const {
        std::string p;
        int32_t status = 0;
        PLOTEXPORT::cutOutPath(p, status);
        return p;
    }
};

TEST_F(PlanExtent, SmallModelsInCentimetresOnce) {
    grid(4, 3, 10.0);  // 40 m x 30 m
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    press(2);  // in centimetres: yes (the left button)
    ok();  // the limits dialog
    ASSERT_EQ(run(x0, x1, y0, y1), 0);
    EXPECT_EQ(window().shownDialogs.front().templateId, 212);
    EXPECT_EQ(GRID::planExtentState().planUnit, 2);
    EXPECT_EQ(GRID::gridDescription().gx[5], 4000 * 100);
    EXPECT_DOUBLE_EQ(x1, 4000.0);
    EXPECT_DOUBLE_EQ(y1, 3000.0);
    // A model 60 m wide is never asked.
    GRID::resetPlanExtent();
    int32_t index = MEMNR(ARR::limits), status = 0;
    MEMDEL(index, status);
    fs::remove(clip());
    grid(6, 3, 10.0);
    ok();
    ASSERT_EQ(run(x0, x1, y0, y1), 0);
    EXPECT_EQ(GRID::planExtentState().planUnit, 0);
    EXPECT_DOUBLE_EQ(x1, 60.0);
}

// Centimetres at real coordinates: a model of 40 m x 10 m at x 4600000 m,
// y 5700000 m proposes x 460000000 to 460004000 cm, y 570000000 to
// 570001000 cm (by hand: metres times 100), the lines times 10000 beyond 32
// bits; from the origin the same model proposes 0 to 4000 and 0 to 1000.
TEST_F(PlanExtent, CentimetresAtRealCoordinates) {
    struct Case {
        double x0, y0;
        std::array<double, 4> proposed;
    };
    const Case cases[] = {{4600000.0, 5700000.0, {460000000.0, 460004000.0, 570000000.0, 570001000.0}},
                          {0.0, 0.0, {0.0, 4000.0, 0.0, 1000.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0);
        GRID::resetPlanExtent();
        int32_t index = MEMNR(ARR::limits), status = 0;
        if (index != 0) MEMDEL(index, status);
        fs::remove(clip());
        window().shownDialogs.clear();
        grid(4, 1, 10.0, c.x0, c.y0);
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        press(2);  // in centimetres: yes
        ok();      // the limits dialog takes what it proposes
        ASSERT_EQ(run(x0, x1, y0, y1), 0);
        EXPECT_EQ(GRID::planExtentState().planUnit, 2);
        EXPECT_EQ(GRID::gridDescription().gx[1], static_cast<int64_t>(c.proposed[0]) * 100);
        EXPECT_DOUBLE_EQ(x0, c.proposed[0]);
        EXPECT_DOUBLE_EQ(x1, c.proposed[1]);
        EXPECT_DOUBLE_EQ(y0, c.proposed[2]);
        EXPECT_DOUBLE_EQ(y1, c.proposed[3]);
    }
}

// The cut-out is kept in metres whatever unit the map that chose it was
// drawn in: a model of 40 m x 10 m at x 4600000 m, y 5700000 m, a cut-out
// typed in one unit, the file read by a new program run answering the
// centimetre question the other way. By hand: x 4600005 to 4600035 m are
// 460000500 to 460003500 cm, y 5700002 to 5700008 m are 570000200 to
// 570000800 cm.
TEST_F(PlanExtent, TheCutOutIsKeptInMetresAndProposedInThePlanUnit) {
    struct Case {
        const char* name;
        bool centimetresFirst;  // the first run answers the centimetre question yes
        std::array<const char*, 4> typed;
        std::array<double, 4> proposedNext;  // in the other unit
    };
    const std::array<double, 4> metres = {4600005.0, 4600035.0, 5700002.0, 5700008.0};
    const std::array<double, 4> centimetres = {460000500.0, 460003500.0, 570000200.0, 570000800.0};
    const Case cases[] = {
        {"chosen in centimetres", true, {"460000500", "460003500", "570000200", "570000800"}, metres},
        {"chosen in metres", false, {"4600005", "4600035", "5700002", "5700008"}, centimetres},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRID::resetPlanExtent();
        int32_t index = MEMNR(ARR::limits), status = 0;
        if (index != 0) MEMDEL(index, status);
        fs::remove(clip());
        grid(4, 1, 10.0, 4600000.0, 5700000.0);
        pressLabelled(c.centimetresFirst ? "Yes" : "No");
        type(1108, c.typed[0]);
        type(1109, c.typed[1]);
        type(1111, c.typed[2]);
        type(1112, c.typed[3]);
        ok();
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        ASSERT_EQ(run(x0, x1, y0, y1), 0);
        const std::array<double, 4> chosen = c.centimetresFirst ? centimetres : metres;
        EXPECT_EQ((std::array<double, 4>{x0, x1, y0, y1}), chosen);
        // The file in metres; "limits", the map's window, in its unit.
        EXPECT_EQ(fileContent(clip()), "*   xmin    xmax\n4600005.000 4600035.000\n*   ymin    ymax\n5700002.000 5700008.000\n");
        std::vector<double> mapWindow(4);
        MEMRDD(MEMNR(ARR::limits), mapWindow, status);
        EXPECT_EQ(mapWindow, std::vector<double>(chosen.begin(), chosen.end()));
        // A new program run reads the file and draws in the other unit.
        GRID::resetPlanExtent();
        MEMDEL(MEMNR(ARR::limits), status);
        grid(4, 1, 10.0, 4600000.0, 5700000.0);
        pressLabelled(c.centimetresFirst ? "No" : "Yes");
        ok();
        ASSERT_EQ(run(x0, x1, y0, y1), 0);
        EXPECT_EQ((std::array<double, 4>{x0, x1, y0, y1}), c.proposedNext);
        EXPECT_EQ(window().shownDialogs.back().text(1108), c.centimetresFirst ? "4600005" : "460000500");
        EXPECT_EQ(fileContent(clip()), "*   xmin    xmax\n4600005.000 4600035.000\n*   ymin    ymax\n5700002.000 5700008.000\n");
    }
}

// A second extent on the same grid lines (no new loading between) finds
// them in centimetres already: the same extent, x 460000000 to 460004000
// cm for the model of 40 m at x 4600000 m, its first line 4600000 m times
// 10000 (hundredths of centimetres), not times 1000000.
TEST_F(PlanExtent, ASecondExtentOnTheSameLinesScalesThemNoMore) {
    grid(4, 1, 10.0, 4600000.0, 5700000.0);
    pressLabelled("Yes");  // in centimetres
    ok();
    std::array<double, 4> first{}, second{};
    ASSERT_EQ(run(first[0], first[1], first[2], first[3]), 0);
    ASSERT_EQ(run(second[0], second[1], second[2], second[3]), 0);
    EXPECT_EQ(first, (std::array<double, 4>{460000000.0, 460004000.0, 570000000.0, 570001000.0}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(GRID::gridDescription().gx[1], int64_t{4600000} * 10000);
    EXPECT_EQ(GRID::gridDescription().gy[2], int64_t{5700010} * 10000);
    // The lines loaded anew in metres and a map in metres after a new
    // start (the question answered no): the lines stay as loaded.
    GRID::resetPlanExtent();
    int32_t status = 0;
    MEMDEL(MEMNR(ARR::limits), status);
    grid(4, 1, 10.0, 4600000.0, 5700000.0);
    pressLabelled("No");
    ok();
    ASSERT_EQ(run(first[0], first[1], first[2], first[3]), 0);
    EXPECT_EQ(first, (std::array<double, 4>{4600000.0, 4600040.0, 5700000.0, 5700010.0}));
    EXPECT_EQ(fileContent(clip()), "*   xmin    xmax\n4600000.000 4600040.000\n*   ymin    ymax\n5700000.000 5700010.000\n");
    EXPECT_EQ(GRID::gridDescription().gx[5], int64_t{4600040} * 100);
}

// Coordinates of eight digits: the old fields of eight columns ran the two
// numbers of a line together; free-format they stay apart and read back
// whole, decimals (and a decimal comma) included.
TEST_F(PlanExtent, TheCutOutKeepsEightDigitCoordinates) {
    fs::create_directories(clip().parent_path());
    std::array<double, 4> limits = {45925000.25, 45926000.75, 5713000.5, 5714000.0};
    int32_t status = 0;
    ASSERT_TRUE(PLOTEXPORT::writeCutOut(clip(), limits, status));
    EXPECT_EQ(fileContent(clip()), "*   xmin    xmax\n45925000.250 45926000.750\n*   ymin    ymax\n5713000.500 5714000.000\n");
    std::array<double, 4> back{};
    ASSERT_TRUE(PLOTEXPORT::readCutOut(clip(), back, status));
    EXPECT_EQ(back, limits);
    writeContent(clip(), "*   xmin    xmax\n  450   510\n*   ymin    ymax\n5713000,5 5714000\n");
    ASSERT_TRUE(PLOTEXPORT::readCutOut(clip(), back, status));
    EXPECT_EQ(back, (std::array<double, 4>{450.0, 510.0, 5713000.5, 5714000.0}));
    // A line that does not read leaves the limits as they were.
    writeContent(clip(), "*\nleft right\n*\n1 2\n");
    ASSERT_TRUE(PLOTEXPORT::readCutOut(clip(), back, status));
    EXPECT_EQ(back[0], 450.0);
    // Fewer than four lines: TALVERON 20.
    writeContent(clip(), "*\n1 2\n");
    EXPECT_FALSE(PLOTEXPORT::readCutOut(clip(), back, status));
    EXPECT_TRUE(boxShown("Error: I/O-error during read:"));
}

// The one look-up of the three maps: the cut-out file (metres; a map in
// centimetres takes them times 100), else the older binary file beside it
// (its metres into the map's unit the same way), else the limits as they
// were; the cut-out file wins over the older one. Numbers that do not
// read leave the limits (not strict) or end the look-up with TALVERON 20
// (strict). Each number by hand.
TEST_F(PlanExtent, OneLookUpTakesTheCutOutFileElseTheOldOne) {
    using PLOTEXPORT::CutOutFrom;
    const fs::path old = clip().parent_path() / "clipsave";
    const float oldReals[] = {20005.0f, 20035.0f, 2.0f, 8.0f};
    const std::string file = "*   xmin    xmax\n100.5 300\n*   ymin    ymax\n-20 40.25\n";
    const std::array<double, 4> before = {1.0, 2.0, 3.0, 4.0};
    struct Case {
        const char* name;
        bool cutOut, oldOne, centimetres, strict;
        const char* text;  // the cut-out file's text, when there
        bool ok;
        CutOutFrom from;
        std::array<double, 4> limits;
    };
    const Case cases[] = {
        {"neither", false, false, false, false, "", true, CutOutFrom::None, before},
        {"the file", true, false, false, false, "", true, CutOutFrom::CutOutFile, {100.5, 300.0, -20.0, 40.25}},
        {"the file in cm", true, false, true, false, "", true, CutOutFrom::CutOutFile, {10050.0, 30000.0, -2000.0, 4025.0}},
        {"the old one", false, true, false, false, "", true, CutOutFrom::OldFile, {20005.0, 20035.0, 2.0, 8.0}},
        {"the old one in cm", false, true, true, false, "", true, CutOutFrom::OldFile,
         {2000500.0, 2003500.0, 200.0, 800.0}},
        {"both: the file", true, true, false, false, "", true, CutOutFrom::CutOutFile, {100.5, 300.0, -20.0, 40.25}},
        {"numbers that do not read", true, true, false, false, "*\nleft right\n*\n1 2\n", true, CutOutFrom::None,
         before},
        {"numbers that do not read, strict", true, false, false, true, "*\nleft right\n*\n1 2\n", false,
         CutOutFrom::None, before},
    };
    fs::create_directories(clip().parent_path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(clip());
        fs::remove(old);
        if (c.cutOut) writeContent(clip(), *c.text != 0 ? std::string(c.text) : file);
        if (c.oldOne) writeContent(old, OLDCUTOUT::bytes(oldReals));
        std::array<double, 4> limits = before;
        CutOutFrom from = CutOutFrom::OldFile;
        int32_t status = 0;
        EXPECT_EQ(PLOTEXPORT::readAnyCutOut(clip().string(), c.centimetres, limits, from, status, "TALVERON", c.strict),
                  c.ok);
        EXPECT_EQ(status > 0, !c.ok);
        if (!c.ok) {
            EXPECT_TRUE(boxShown("Error: I/O-error during read:"));
        }
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(limits, c.limits);
        EXPECT_EQ(fs::exists(old), c.oldOne) << "the older file stays";
    }
}

// An older file of whole numbers in fields of eight: numbers of eight
// digits (or seven with a sign) fill their fields and touch, and are read
// by the fields; a line of sixteen characters that is not two whole
// numbers in fields of eight is read free-format. Each line by hand.
TEST_F(PlanExtent, TouchingFieldsOfEightReadByTheirFields) {
    fs::create_directories(clip().parent_path());
    struct Case {
        const char* line2;
        const char* line4;
        std::array<double, 4> read;
    };
    const Case cases[] = {
        {"4592500045926000", "5713000 5714000", {45925000.0, 45926000.0, 5713000.0, 5714000.0}},
        {"-1234567-1234500", "    -450     510", {-1234567.0, -1234500.0, -450.0, 510.0}},
        {"1234567 12345678", "12345678    5678", {1234567.0, 12345678.0, 12345678.0, 5678.0}},
        {"45925000.5 45926", "   12345   67890", {45925000.5, 45926.0, 12345.0, 67890.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line2);
        writeContent(clip(), std::string("*   xmin    xmax\n") + c.line2 + "\n*   ymin    ymax\n" + c.line4 + "\n");
        std::array<double, 4> back{};
        int32_t status = 0;
        ASSERT_TRUE(PLOTEXPORT::readCutOut(clip(), back, status, "TALVERON", true));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(back, c.read);
    }
}

// The dialog proposes the file's cut-out once per file and program run;
// Cancel returns status 4 and leaves the file.
TEST_F(PlanExtent, TheDialogOncePerCutOutFile) {
    grid(100, 100, 100.0, 45920000.0, 5710000.0);  // x of eight digits
    fs::create_directories(clip().parent_path());
    writeContent(clip(), "*   xmin    xmax\n45925000 45926000\n*   ymin    ymax\n5713000 5714000\n");
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ok();
    ASSERT_EQ(run(x0, x1, y0, y1), 0);
    EXPECT_EQ(window().shownDialogs.back().text(1108), "45925000");
    EXPECT_DOUBLE_EQ(x0, 45925000.0);
    EXPECT_DOUBLE_EQ(x1, 45926000.0);
    EXPECT_DOUBLE_EQ(y1, 5714000.0);
    EXPECT_EQ(fileContent(clip()), "*   xmin    xmax\n45925000.000 45926000.000\n*   ymin    ymax\n5713000.000 5714000.000\n");
    const size_t shown = window().shownDialogs.size();
    double a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(run(a, b, c, d), 0);
    EXPECT_EQ(window().shownDialogs.size(), shown);
    EXPECT_DOUBLE_EQ(b, x1);
    GRID::resetPlanExtent();
    cancel();
    EXPECT_EQ(run(a, b, c, d), 4);
    EXPECT_EQ(fileContent(clip()), "*   xmin    xmax\n45925000.000 45926000.000\n*   ymin    ymax\n5713000.000 5714000.000\n");
}

}  // namespace
