// The residual pit lakes of a contour job: which lakes take part and their
// outline files kept current (ISOREBRD), and the lakes and pits in the
// contour grid with their layer file (ISOREB).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/lake_bed.h"
#include "tests/support/pit_lake_fixture.h"

namespace {

namespace fs = std::filesystem;

// A square ring of five points.
ReadElement square(int32_t kind, float value, double x0, double y0, double x1, double y1) {
    ReadElement e;
    e.h.np = 5;
    e.h.pen = 2;
    e.h.value = value;
    e.h.colour = 3;
    e.h.type = 1;
    e.h.kind = kind;
    e.h.text = " ";
    e.x = {x0, x1, x1, x0, x0};
    e.y = {y0, y0, y1, y1, y0};
    return e;
}

class PitLakesJob : public PitLakeFixture {
  protected:
    void SetUp() override {
        PitLakeFixture::SetUp();
        topic_.xMin = 0.0f;
        topic_.xMax = 200.0f;
        topic_.yMin = 0.0f;
        topic_.yMax = 200.0f;
        data_.topic = &topic_;
        data_.options = &options_;
        data_.selection.flags.assign(CONTOUR::kSelectionFlagsPerLevel, 0);
        data_.selection.set(0, 1);
        // The grid: lines every 10 m from 0 to 200.
        for (int k = 0; k <= 20; ++k) {
            gxs_.push_back(10.0 * k);
            gys_.push_back(10.0 * k);
        }
        data_.gridX = gxs_;
        data_.gridY = gys_;
        data_.nx = data_.ny = 21;
        values_.assign(21 * 21, 5.0f);
        codes_.assign(21 * 21, 0);
        data_.nodeValues = values_;
        data_.nodeCodes = codes_;
        lx_.assign(CONTOUR::kLinePoints, 0.0);
        ly_.assign(CONTOUR::kLinePoints, 0.0);
    }
    std::string isoline(const std::string& name) { return (folderOf("isoline") / name).string(); }
    float& value(int i, int j) { return values_[static_cast<size_t>(j * 21 + i)]; }
    int32_t& code(int i, int j) { return codes_[static_cast<size_t>(j * 21 + i)]; }
    // One lake abc at the level in layer 1 of two layers.
    void oneLake(float level, int32_t type) {
        PIT_LAKES.pitCount = 1;
        PIT_LAKES.pits = {PitLake{"abc ", level, 1.0f}};
        PIT_LAKES.type(1, 1) = type;
    }
    void isoreb(const std::string& res, int32_t& status) { ISOREB(data_, 0, res, true, lx_, ly_, status); }

    ContourJob topic_;
    ContourOptions options_;
    ContourJobData data_;
    std::vector<double> gxs_, gys_, lx_, ly_;
    std::vector<float> values_;
    std::vector<int32_t> codes_;
};

// ===========================================================================
// Lakes of the job.

TEST_F(PitLakesJob, DefaultConfigurationAndAnOutlineForTheContourLevel) {
    // A cone at (100, 100): bottom 50 m, 150 m at 100 m out; the lake at
    // 102.44 m in layer 1 takes the contour level 102.4 m: an outline of
    // radius 52.4 m.
    LakeBed bed;
    bed.polar(100.0, 100.0, 100.0, 20, 72, cone(100.0, 50.0, 150.0));
    bed.write(folderOf("."), "abc");
    writeLines(isoline("abc.bln"), {square(0, 150.0f, 0.0, 0.0, 200.0, 200.0)});
    const LakeLevels t = levelsOf({{"abc", {102.44f, -1e38f}}, {"zz", {-1e38f, -1e38f}}});
    int32_t status = 0;
    ISOREBRD(data_, 0, t, lx_, ly_, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NE(readText(isoline("seen.cfg")).find("\n  abc  1  4\n  zz   4  4\n"), std::string::npos);
    ASSERT_EQ(PIT_LAKES.pitCount, 2);
    EXPECT_EQ(PIT_LAKES.pits[0].name, "abc ");
    EXPECT_FLOAT_EQ(PIT_LAKES.pits[0].level, 102.4f);
    EXPECT_FLOAT_EQ(PIT_LAKES.pits[0].active, 1.0f);
    EXPECT_FLOAT_EQ(PIT_LAKES.pits[1].active, 0.0f);
    EXPECT_LT(PIT_LAKES.pits[1].level, -5e37f);
    const auto outline = readLines(isoline("abc.blh"));
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_FLOAT_EQ(outline[0].h.value, 102.4f);
    for (size_t k = 0; k < outline[0].x.size(); ++k)
        EXPECT_NEAR(std::hypot(outline[0].x[k] - 100.0, outline[0].y[k] - 100.0), 52.4, 0.06);
    // 102.46 m rounds to 102.5 m; the outline made for 102.4 m stays (the
    // single-precision difference is just below 0.1).
    const auto before = fs::last_write_time(isoline("abc.blh"));
    const LakeLevels t2 = levelsOf({{"abc", {102.46f, -1e38f}}, {"zz", {-1e38f, -1e38f}}});
    ISOREBRD(data_, 0, t2, lx_, ly_, status);
    ASSERT_EQ(status, 0);
    EXPECT_FLOAT_EQ(PIT_LAKES.pits[0].level, 102.5f);
    EXPECT_EQ(fs::last_write_time(isoline("abc.blh")), before);
    EXPECT_FLOAT_EQ(readLines(isoline("abc.blh"))[0].h.value, 102.4f);
}

TEST_F(PitLakesJob, OutlineLevelsComparedInSinglePrecision) {
    // An outline made for 50.3 m is rebuilt for 50.4 m; its first element
    // carries no level, the second does.
    LakeBed bed;
    bed.polar(100.0, 100.0, 100.0, 20, 72, cone(100.0, 40.0, 140.0));
    bed.write(folderOf("."), "abc");
    writeLines(isoline("abc.bln"), {square(0, 150.0f, 0.0, 0.0, 200.0, 200.0)});
    writeLines(isoline("abc.blh"), {square(1, -1e38f, 0.0, 0.0, 1.0, 1.0), square(1, 50.3f, 0.0, 0.0, 2.0, 2.0)});
    int32_t status = 0;
    ISOREBRD(data_, 0, levelsOf({{"abc", {50.4f}}}), lx_, ly_, status);
    ASSERT_EQ(status, 0) << output();
    const auto rebuilt = readLines(isoline("abc.blh"));
    ASSERT_EQ(rebuilt.size(), 1u);
    EXPECT_FLOAT_EQ(rebuilt[0].h.value, 50.4f);
}

TEST_F(PitLakesJob, WhichLakesTakePart) {
    struct Case {
        const char* what;
        std::vector<ReadElement> rim;
        bool takesPart;
    };
    // The window is 0..200; 500 m around it count.
    const std::vector<Case> cases = {
        {"rim 499 m beyond the window", {square(0, 1.0f, 699.0, 0.0, 800.0, 10.0)}, true},
        {"rim wholly more than 500 m out", {square(0, 1.0f, 701.0, 0.0, 800.0, 10.0)}, false},
        {"only area rims", {square(1, 1.0f, 0.0, 0.0, 10.0, 10.0)}, false},
    };
    const LakeLevels t = levelsOf({{"abc", {90.0f}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeLines(isoline("abc.bln"), c.rim);
        int32_t status = 0;
        ISOREBRD(data_, 0, t, lx_, ly_, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_EQ(PIT_LAKES.pitCount, c.takesPart ? 1 : 0);
    }
    // Handling 4 for the selected layer: never, though the files exist.
    writeLines(isoline("abc.bln"), {square(0, 1.0f, 0.0, 0.0, 10.0, 10.0)});
    writeText(isoline("seen.cfg"), "  abc  4\n");
    int32_t status = 0;
    ISOREBRD(data_, 0, t, lx_, ly_, status);
    EXPECT_EQ(PIT_LAKES.pitCount, 0);
    // In aquifer mode without a selected aquifer among the present ones.
    data_.selection.aquiferMode = true;
    data_.selection.presentAquifers = {1, 2};
    data_.selection.selectedAquifers = {3};
    ISOREBRD(data_, 0, t, lx_, ly_, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_TRUE(fs::exists(isoline("seen_isoth.cfg")));
    EXPECT_EQ(PIT_LAKES.pitCount, 0);
    data_.selection.selectedAquifers = {2};
    ISOREBRD(data_, 0, t, lx_, ly_, status);
    EXPECT_EQ(PIT_LAKES.pitCount, 1);
}

TEST_F(PitLakesJob, SharedConfigurationAndRimLines) {
    // The configuration and the rim lines beside the shared database; the
    // output folder holds neither, and nothing is written there but the
    // outline (no triangulation: an information naming both places looked
    // at, and the job goes on with status 0, no error said).
    shared("./base/database");
    writeText(tempDir() / "base" / "isoline" / "seen.cfg", "  abc  2\n");
    writeLines((tempDir() / "base" / "isoline" / "abc.bln").string(), {square(0, 1.0f, 0.0, 0.0, 10.0, 10.0)});
    int32_t status = 0;
    ISOREBRD(data_, 0, levelsOf({{"abc", {90.0f}}}), lx_, ly_, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_FALSE(fs::exists(isoline("seen.cfg")));
    EXPECT_EQ(PIT_LAKES.pitCount, 1);
    EXPECT_EQ(PIT_LAKES.type(1, 1), 2);
    const std::string said = output();
    EXPECT_NE(said.find("Information: Pit lake abc without outline, no triangulation at:"), std::string::npos) << said;
    const size_t own = said.find("./out/result/abc.tri"), beside = said.find("./base/result/abc.tri");
    EXPECT_NE(own, std::string::npos) << said;
    EXPECT_NE(beside, std::string::npos) << said;
    EXPECT_LT(own, beside) << said;
    EXPECT_EQ(said.find("Error"), std::string::npos) << said;
}

// ===========================================================================
// Lakes and pits in the grid.

TEST_F(PitLakesJob, IntegratedLakeClaimsItsNodesAndWritesItsLayer) {
    oneLake(96.0f, 1);
    options_.datumShift = 1.0f;
    // Rims: one below the water (95 m, 36..84 so that nodes at 30 and 90
    // are touched through their three-quarter points), one above (97 m);
    // the label at (100, 100). The outline: made for 95.95 m, current.
    writeLines(isoline("abc.bln"), {square(0, 95.0f, 36.0, 36.0, 84.0, 84.0), square(0, 97.0f, 120.0, 120.0, 160.0, 160.0),
                                    element(2, 0.0f, {100.0}, {100.0})});
    writeLines(isoline("abc.blh"), {square(1, 95.95f, 36.0, 36.0, 84.0, 84.0)});
    const std::string res = (tempDir() / "tmp" / "jso.res").string();
    fs::create_directories(tempDir() / "tmp");
    int32_t status = 0;
    isoreb(res, status);
    ASSERT_EQ(status, 0) << output();
    // The rim below the water: nodes 40..80, and 30 and 90 through their
    // three-quarter points, code 100; the outline then gives 40..80 the
    // level, 30 and 90 stay empty.
    EXPECT_EQ(code(3, 5), 100);
    EXPECT_EQ(value(3, 5), -1e38f);
    EXPECT_EQ(code(9, 5), 100);
    EXPECT_EQ(code(2, 5), 0);
    EXPECT_EQ(value(2, 5), 5.0f);
    EXPECT_EQ(code(5, 5), 100);
    EXPECT_FLOAT_EQ(value(5, 5), 96.0f);
    // The rim above the water: code -1.
    EXPECT_EQ(code(14, 14), -1);
    EXPECT_EQ(value(14, 14), -1e38f);
    // The layer: its title, the rim above the water, the outline with its
    // level text, the label.
    const auto elements = readContourElements(res);
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0].kind, -1);
    EXPECT_EQ(elements[0].text, "Remaining pits");
    EXPECT_EQ(elements[1].kind, 0);
    EXPECT_EQ(elements[1].colour, 1);
    EXPECT_EQ(elements[1].type, 1);
    EXPECT_LT(elements[1].value, -5e37);
    EXPECT_EQ(elements[1].x[0], 120.0);
    EXPECT_EQ(elements[2].kind, 1);
    EXPECT_EQ(elements[2].text, "\x1b" "95");
    EXPECT_EQ(elements[3].kind, 2);
    EXPECT_EQ(elements[3].text, "abc");
    EXPECT_FLOAT_EQ(static_cast<float>(elements[3].value), 95.0f);
    EXPECT_EQ(elements[3].x[0], 100.0);
    // A layer file that exists is left alone; the grid still changes.
    std::fill(codes_.begin(), codes_.end(), 0);
    const std::string before = readText(res);
    isoreb(res, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(code(5, 5), 100);
    EXPECT_EQ(readText(res), before);
}

TEST_F(PitLakesJob, HandlingTypesInTheGrid) {
    struct Case {
        int32_t type;
        int32_t rimCode;      // code of node (3, 5): rim only
        int32_t outlineCode;  // code of node (5, 5): rim and outline
        bool layer;           // the layer file is written
    };
    for (const Case& c : {Case{2, 0, 100, true}, Case{3, 0, 0, true}, Case{4, 0, 0, false}}) {
        SCOPED_TRACE(c.type);
        std::fill(codes_.begin(), codes_.end(), 0);
        std::fill(values_.begin(), values_.end(), 5.0f);
        oneLake(96.0f, c.type);
        writeLines(isoline("abc.bln"), {square(0, 95.0f, 36.0, 36.0, 84.0, 84.0)});
        writeLines(isoline("abc.blh"), {square(1, 96.0f, 36.0, 36.0, 84.0, 84.0)});
        const std::string res = (tempDir() / "tmp" / "jso.res").string();
        fs::create_directories(tempDir() / "tmp");
        fs::remove(res);
        int32_t status = 0;
        isoreb(res, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_EQ(code(3, 5), c.rimCode);
        EXPECT_EQ(code(5, 5), c.outlineCode);
        EXPECT_EQ(fs::exists(res), c.layer);
        if (c.layer) {
            // Without a label point the outline still carries the lake's
            // level.
            const auto elements = readContourElements(res);
            ASSERT_EQ(elements.size(), 2u);
            EXPECT_EQ(elements[1].text, "\x1b" "96");
        }
    }
}

TEST_F(PitLakesJob, OutdatedOutlineIsRemovedWithoutATriangulation) {
    // Made for 95.8 m, the lake at 96.0 m: rebuilt; without a triangulation
    // the old file is gone and the lake has no outline.
    oneLake(96.0f, 2);
    writeLines(isoline("abc.blh"), {square(1, 95.8f, 36.0, 36.0, 84.0, 84.0)});
    int32_t status = 0;
    isoreb((tempDir() / "jso.res").string(), status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_FALSE(fs::exists(isoline("abc.blh")));
    EXPECT_EQ(code(5, 5), 0);
}

}  // namespace
