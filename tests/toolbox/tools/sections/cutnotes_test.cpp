// The annotations of a vertical section against hand computation: velocity
// arrows of elements with known velocities (1 m/d gives the set length, the
// plan velocity projected on the section, vz upward, an arrow at the middle
// of the saturated part, the distance velocity 1.8 times the stored one at
// kf 1e-4) written to the section's own line file and read back by the
// independent reader; the column numbers of a two-point section along a
// grid row; the cut of a conical lake bed through its centre (the bed the
// cone's profile, the water body 2 r(h) wide with the area by hand) and a
// cut that misses it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/block_walk.h"
#include "toolbox/tools/sections/cutnotes.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/lake_bed.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/pit_lake_files.h"
#include "foundation/store/memory.h"
#include "tests/support/tool_project_fixture.h"
#include "toolbox/dialog/optdlg_install.h"
#include "tests/support/traceback_names.h"
#include "foundation/base/utilit90.h"

namespace {

namespace fs = std::filesystem;

constexpr double kDay = 86400.0;

// Element rows of a one-row model: element k (0-based) spans x from 100 k
// to 100 (k + 1) and y from 0 to 100, bottom 0, thickness 10, kf 1e-4.
std::vector<float> rowsOf(int count) {
    std::vector<float> rows(static_cast<size_t>(count) * SECTIONS::kRowWidth, 0.0f);
    for (int k = 0; k < count; ++k) {
        float* r = &rows[static_cast<size_t>(k) * SECTIONS::kRowWidth];
        r[0] = 0.0f;
        r[1] = static_cast<float>(k + 1);
        r[2] = 1.0f;
        r[3] = 1.0f;
        r[4] = 100.0f * k + 50.0f;
        r[5] = 50.0f;
        r[6] = 0.0f;
        r[7] = 100.0f;
        r[8] = 100.0f;
        r[9] = 10.0f;
        r[10] = 1.0e-4f;
    }
    return rows;
}

TEST(SectionArrows, LengthDirectionAndHeightFollowTheVelocity) {
    const std::vector<float> rows = rowsOf(5);
    // Full, half full, full, dry, full.
    const std::vector<float> heads = {10.0f, 5.0f, 10.0f, -1.0f, 10.0f};
    const float u = static_cast<float>(1.0 / kDay);
    const float d = static_cast<float>(1.0 / (kDay * std::sqrt(2.0)));
    // 1 m/d along the line; 1 m/d at 45 degrees in plan; 1 m/d upward; a
    // dry element; 0.001 m/d along the line.
    const std::vector<float> vx = {u, d, 0.0f, u, 0.001f * u}, vy = {0.0f, d, 0.0f, 0.0f, 0.0f},
                             vz = {0.0f, 0.0f, u, 0.0f, 0.0f};
    const std::vector<double> x = {0.0, 500.0}, y = {50.0, 50.0};
    const float length = 40.0f, f = 2.0f;
    const std::vector<SECTIONS::Arrow> a =
        SECTIONS::sectionArrows({"h_202007", rows, heads, x, y, f, 0.0}, vx, vy, vz, length);
    ASSERT_EQ(a.size(), 4u);
    // 1 m/d: as long as the length setting, centred in the element, at
    // half the thickness.
    EXPECT_NEAR(a[0].head - a[0].tail, length, 1e-3);
    EXPECT_NEAR((a[0].head + a[0].tail) / 2, 50.0, 1e-9);
    EXPECT_NEAR(a[0].low, 5.0, 1e-9);
    EXPECT_NEAR(a[0].high, 5.0, 1e-9);
    EXPECT_NEAR(a[0].speed, 1.0, 1e-5);
    // 45 degrees: the projection on the line is cos 45 of the length; the
    // head halfway up the layer puts the arrow at a quarter.
    EXPECT_NEAR(a[1].head - a[1].tail, length / std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(a[1].low, 2.5, 1e-9);
    // Upward: no horizontal extent; the elevation change drawn (times f) is
    // the length, so the true direction shows.
    EXPECT_NEAR(a[2].head - a[2].tail, 0.0, 1e-9);
    EXPECT_NEAR((a[2].high - a[2].low) * f, length, 1e-3);
    EXPECT_GT(a[2].high, a[2].low);
    // 0.001 m/d: about 0.3 of the length ((120960 P / (86400 P + 1) + 0.3)).
    const double p = 0.001 / kDay;
    EXPECT_NEAR(a[3].head - a[3].tail, (120960.0 * p / (kDay * p + 1.0) + 0.3) * length, 1e-3);
    EXPECT_NEAR(a[3].head - a[3].tail, 0.3 * length, 0.01 * length);
    // Thinning: within the spacing only the first arrow of a station stays.
    EXPECT_EQ(SECTIONS::thinArrows(a, 150.0f, 500.0).size(), 3u);  // at 50, 250, 450
    EXPECT_EQ(SECTIONS::thinArrows(a, 50.0f, 500.0).size(), 4u);
}

class SectionNotes : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();
        openStore(16);
    }
    // A real array of the work area with the values.
    void defineReals(const std::string& name, const std::vector<float>& values) {
        int32_t index = 0, status = 0;
        MEMDEF(name, MEMORYMOD::kReal, 4, static_cast<int32_t>(values.size()), 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWTR(index, values, status);
        ASSERT_EQ(status, 0);
    }
};

// The whole arrow step on the saved velocities: the colour, the distance
// velocity (kf 1e-4: (0.2 + 0.16) / 0.2 = 1.8 times), the dialog's length
// and spacing; the file read back holds the layer and one line per arrow.
TEST_F(SectionNotes, TheArrowFileHoldsTheDistanceVelocities) {
    const std::vector<float> rows = rowsOf(3), heads = {10.0f, 10.0f, 10.0f};
    const float u = static_cast<float>(1.0 / kDay);
    defineReals("vx202007", {u, u, u});
    const std::vector<double> x = {0.0, 300.0}, y = {50.0, 50.0};
    select(1082, 3);       // green
    ok();
    press(PLATFORM::kCancel);  // No: the distance velocities
    type(10881, "20");     // spacing 20 m, the length as proposed
    ok();
    std::string file, layer;
    int32_t status = -1;
    SECTIONS::GEOARROW({"h_202007", rows, heads, x, y, 1.0f, 1000.0}, file, layer, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(FIXEDTEXT::trimRight(layer), "distance-v (m/d)");
    ASSERT_FALSE(FIXEDTEXT::isBlank(file));
    // A name of its own in the temporary folder.
    EXPECT_EQ(file.rfind(projectFolder("geotmp").string(), 0), 0u) << file;
    EXPECT_NE(fs::path(file).filename(), "cut.arr");
    const LineFile f = readLineFile(file);
    ASSERT_FALSE(f.comments.empty());
    EXPECT_EQ(FIXEDTEXT::trimRight(f.comments[0]), "*cut: 1.0");
    std::vector<LineElement> lines;
    for (const LineElement& e : f.elements)
        if (e.kind == 0) lines.push_back(e);
    ASSERT_EQ(lines.size(), 3u);
    for (const LineElement& e : lines) {
        EXPECT_NEAR(e.value, 1.8, 1e-4);
        EXPECT_EQ(e.colour, 3);
        EXPECT_EQ(e.style, 9);
        EXPECT_GT(e.x[1], e.x[0]);
        EXPECT_GT(e.x[0], 1000.0);  // the station offset
    }
    fs::remove(file);
}

// No velocities: no question, no file.
TEST_F(SectionNotes, WithoutVelocitiesNothingIsAsked) {
    const std::vector<float> rows = rowsOf(2), heads = {10.0f, 10.0f};
    const std::vector<double> x = {0.0, 200.0}, y = {50.0, 50.0};
    std::string file, layer;
    int32_t status = -1;
    SECTIONS::GEOARROW({"h_202007", rows, heads, x, y, 1.0f, 0.0}, file, layer, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(FIXEDTEXT::isBlank(file));
    EXPECT_TRUE(window().shownDialogs.empty());
}

// A two-point section along a grid row: the columns of the cells wholly
// between its ends whose row holds its middle y, in order, coloured by
// magnifier (7 gives 8, 8 gives 1).
TEST(SectionCellNumbers, TheCrossedColumnsInOrder) {
    std::vector<float> rows;
    std::vector<SECTIONS::ElementBox> boxes;
    for (int row = 0; row < 2; ++row)
        for (int c = 1; c <= 10; ++c) {
            std::vector<float> r(SECTIONS::kRowWidth, 0.0f);
            r[0] = c == 5 ? 7.0f : c == 6 ? 8.0f : 0.0f;
            r[1] = static_cast<float>(c);
            r[2] = static_cast<float>(row + 1);
            r[9] = 10.0f;
            rows.insert(rows.end(), r.begin(), r.end());
            boxes.push_back({900.0 + 100.0 * (c - 1) + 50.0, 100.0, 500.0 + 100.0 * row, 100.0});
        }
    std::vector<double> xs(4000), ys(4000);
    SECTIONS::SectionDrawing d;
    d.block = {xs, ys, 4000, 0};
    d.bottom = 0.0;
    d.top = 100.0;
    d.exaggeration = 5.0f;
    d.offset = 10.0;
    const std::vector<double> x = {1000.0, 1800.0}, y = {500.0, 505.0};
    const double length = std::hypot(800.0, 5.0);
    int32_t status = -1;
    SECTIONS::cellNumbers({"h_x", rows, {}, boxes, x, y, length}, d, status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> texts;
    std::vector<int32_t> colours;
    std::vector<double> starts;
    xtest::forEachBlockElement(xs, ys, 5, [&](const TLV::BlockElement& e, std::span<const double> px,
                                              std::span<const double> py) {
        const auto& [np, pen, value, first, second, kind, text] = e;
        if (kind != 3) return;
        EXPECT_EQ(FIXEDTEXT::trimRight(TLV::BLOCK.layer), "Indices");
        texts.push_back(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(text)));
        colours.push_back(first);
        starts.push_back(px[0]);
        EXPECT_NEAR(py[0], (0.0 + 100.0 * 0.001) * 5.0, 1e-9);
    });
    EXPECT_EQ(texts, std::vector<std::string>({"2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(colours, std::vector<int32_t>({1, 1, 1, 8, 1, 1, 1, 1}));
    EXPECT_NEAR(starts[0], 10.0, 1e-6);  // the cell's left edge at station 0
}

// The cone of radius 100 from 0 at the centre to 20 at the rim, water at
// 10: through the centre along a ray of the mesh the bed is the cone, the
// water body spans 2 r(10) = 100 with the area 100 x 10 / 2 = 500, at any
// exaggeration; a cut beside the lake writes nothing.
TEST_F(SectionNotes, AConicalLakeCutThroughItsCentre) {
    ::LakeBed mesh;
    mesh.polar(500.0, 500.0, 100.0, 10, 36, cone(100.0, 0.0, 20.0));
    SECTIONS::LakeBed bed;
    for (const BedPoint& p : mesh.points) {
        bed.x.push_back(p.x);
        bed.y.push_back(p.y);
        bed.z.push_back(static_cast<float>(p.z));
    }
    for (const auto& t : mesh.tris) bed.triangles.insert(bed.triangles.end(), t.begin(), t.end());
    for (const float f : {1.0f, 2.0f}) {
        const std::string file = (folder_ / ("lake" + std::to_string(static_cast<int>(f)) + ".res")).string();
        const std::vector<double> x = {350.0, 650.0}, y = {500.0, 500.0};
        bool written = false;
        int32_t status = -1;
        SECTIONS::ISORECB("L1  ", bed, {"h_x", x, y, 100.0, f}, 10.0f, file, written, status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(written);
        int32_t pen = 0;
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        // The text form holds elevations: the heights drawn divided by the
        // exaggeration of its "*cut:" line.
        const LineFile r = readLineFile(file);
        ASSERT_FALSE(r.comments.empty());
        EXPECT_EQ(FIXEDTEXT::trimRight(r.comments[0]), f == 1.0f ? "*cut: 1.0" : "*cut: 2.0");
        std::vector<LineElement> water, beds, labels;
        for (const LineElement& e : r.elements) {
            if (e.kind == 1) water.push_back(e);
            if (e.kind == 0) beds.push_back(e);
            if (e.kind == 2) labels.push_back(e);
        }
        ASSERT_EQ(water.size(), 1u);
        double left = 1e300, right = -1e300;
        for (size_t k = 0; k < water[0].x.size(); ++k) {
            left = std::min(left, water[0].x[k]);
            right = std::max(right, water[0].x[k]);
            EXPECT_LE(water[0].y[k], 10.0 + 1e-6);
        }
        // Stations from 100 (the offset) at x 350: the centre at 250.
        EXPECT_NEAR(left, 250.0 - 50.0, 1e-3);
        EXPECT_NEAR(right, 250.0 + 50.0, 1e-3);
        EXPECT_NEAR(polygonArea(water[0].x, water[0].y), 500.0, 0.01);
        EXPECT_EQ(water[0].colour, 6);
        EXPECT_EQ(water[0].pen, -50);
        // The bed: the cone's profile at every point, one line.
        ASSERT_EQ(beds.size(), 1u);
        for (size_t k = 0; k < beds[0].x.size(); ++k)
            EXPECT_NEAR(beds[0].y[k], 0.2 * std::fabs(beds[0].x[k] - 250.0), 1e-3) << k;
        EXPECT_NEAR(beds[0].x.front(), 150.0, 1e-3);
        EXPECT_NEAR(beds[0].x.back(), 350.0, 1e-3);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(FIXEDTEXT::trimRight(labels[0].text), "L1");
        EXPECT_FLOAT_EQ(labels[0].value, 10.0f);
    }
    // Beside the lake: nothing, not even a label.
    const std::vector<double> x = {350.0, 650.0}, y = {700.0, 700.0};
    bool written = false;
    int32_t status = -1;
    SECTIONS::ISORECB("L1  ", bed, {"h_x", x, y, 0.0, 1.0f}, 10.0f, (folder_ / "none.res").string(), written, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(written);
    EXPECT_FALSE(fs::exists(folder_ / "none.res"));
}

}  // namespace

namespace {

// The lake records of an output time as the engine saves them: per row
// the layer, -1e38, the name packed into the word's bits, the level.
class PitLakes : public SectionNotes {
  protected:
    void lakeRecords(const std::vector<std::pair<std::string, float>>& lakes) {
        pitlakes::savedLakes("is202007", lakes);
    }
    // The lake's contour file (a ring of radius r around the centre) in the
    // output folder's isoline, its bed (a cone) in database and result.
    void lake(const std::string& name, double cx, double cy, bool bed = true) {
        pitlakes::pitLake(projectFolder("geoout"), name, cx, cy, bed);
    }
    int32_t cut(std::string& file) {
        const std::vector<double> x = {350.0, 650.0}, y = {500.0, 500.0};
        int32_t status = -1;
        SECTIONS::ISOREC({"h_202007", x, y, 0.0, 1.0f}, file, status);
        return status;
    }
};

TEST_F(PitLakes, ALakeNearTheLineIsCutIntoTheSectionsOwnFile) {
    lakeRecords({{"L1", 10.04f}, {"L1", 10.04f}, {"FAR", 12.0f}});
    lake("L1", 500.0, 500.0);
    lake("FAR", 5000.0, 500.0);
    std::string file;
    ASSERT_EQ(cut(file), 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().shownDialogs.empty());  // one variant: no question
    ASSERT_FALSE(FIXEDTEXT::isBlank(file));
    EXPECT_NE(fs::path(file).filename(), "cut.res");
    const LineFile r = readLineFile(file);
    int32_t layers = 0, water = 0, labels = 0;
    for (const LineElement& e : r.elements) {
        layers += e.kind == -1 && FIXEDTEXT::trimRight(e.text) == "Restloecher";
        water += e.kind == 1;
        if (e.kind == 2) {
            ++labels;
            EXPECT_EQ(FIXEDTEXT::trimRight(e.text), "L1");  // the far lake is not cut
            EXPECT_FLOAT_EQ(e.value, 10.0f);                // to the nearest 0.1
        }
    }
    EXPECT_EQ(layers, 1);
    EXPECT_EQ(water, 1);
    EXPECT_EQ(labels, 1);
    fs::remove(file);
}

// A missing contour file asks in the user's language; No ends the cut
// with status 1 and no message.
TEST_F(PitLakes, AMissingContourFileIsAskedInEnglish) {
    lakeRecords({{"L2", 10.0f}});
    std::string question;
    look([&] { question = FIXEDTEXT::trimRight(window().openNow->text(1001)) + FIXEDTEXT::trimRight(window().openNow->text(1002)); });
    press(PLATFORM::kCancel);
    std::string file;
    EXPECT_EQ(cut(file), 1);
    EXPECT_TRUE(FIXEDTEXT::isBlank(file));
    EXPECT_TRUE(window().scriptDone());
    ASSERT_FALSE(window().shownDialogs.empty());
    bool english = false;
    for (const auto& c : window().shownDialogs.back().controls)
        english = english || c.text.find("File L2.bln does not exist, continue?") != std::string::npos;
    EXPECT_TRUE(english) << question;
    EXPECT_TRUE(tracebackNames().empty());
}

// At most 250 lakes near the line: 250 are cut, the 251st gives its
// message.
TEST_F(PitLakes, At250NearLakesTheCutStops) {
    for (const int count : {250, 251}) {
        std::vector<std::pair<std::string, float>> lakes;
        char name[16];
        for (int k = 1; k <= count; ++k) {
            std::snprintf(name, sizeof name, "L%03d", k);
            lakes.push_back({name, 10.0f});
            if (k <= 250 && count == 250) lake(name, 500.0, 500.0);
            if (k == 251) lake(name, 500.0, 500.0, false);
        }
        if (const int32_t index = MEMNR("is202007"); index != 0) {
            int32_t deleted = 0;
            MEMDEL(index, deleted);
            ASSERT_EQ(deleted, 0);
        }
        lakeRecords(lakes);
        std::string file;
        const int32_t status = cut(file);
        if (count == 250) {
            EXPECT_EQ(status, 0) << ::testing::PrintToString(tracebackNames());
            ASSERT_FALSE(FIXEDTEXT::isBlank(file));
            int32_t labels = 0;
            for (const LineElement& e : readLineFile(file).elements) labels += e.kind == 2;
            EXPECT_EQ(labels, 250);
            fs::remove(file);
        } else {
            EXPECT_GT(status, 0);
            EXPECT_TRUE(FIXEDTEXT::isBlank(file));
            EXPECT_TRUE(boxShown("More than 250 remaining mining pits were found."));
            EXPECT_EQ(tracebackNames(), std::vector<std::string>({"isorec"}));
        }
    }
}

// Five missing contour files: three questions (Yes), the fourth and the
// fifth lake passed over without one; nothing is cut.
TEST_F(PitLakes, OnlyThreeMissingContourFilesAreAskedAbout) {
    lakeRecords({{"M1", 10.0f}, {"M2", 10.0f}, {"M3", 10.0f}, {"M4", 10.0f}, {"M5", 10.0f}});
    ok();
    ok();
    ok();
    std::string file;
    EXPECT_EQ(cut(file), 0);
    EXPECT_TRUE(FIXEDTEXT::isBlank(file));
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(window().shownDialogs.size(), 3u);
}

// A lake with the variants i and 2 offers only variant 2, whose bed is
// then cut.
TEST_F(PitLakes, TheNumberedVariantsAreOffered) {
    lakeRecords({{"L1", 10.0f}});
    lake("L1", 500.0, 500.0);
    const fs::path result = projectFolder("geoout") / "result";
    fs::copy_file(result / "L1.tri", result / "L1.tr2");
    std::vector<std::string> offered;
    look([&] {
        for (const std::string& item : window().openNow->items(1082)) offered.push_back(FIXEDTEXT::trimRight(item));
    });
    ok();
    std::string file;
    ASSERT_EQ(cut(file), 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_EQ(offered, std::vector<std::string>({"L1.bl2"}));
    ASSERT_FALSE(FIXEDTEXT::isBlank(file));
    EXPECT_EQ(window().shownDialogs.back().caption.find("Select open-cut mine contour (10 m)") != std::string::npos ||
                  window().shownDialogs.back().text(1080).find("Select open-cut mine contour (10 m)") != std::string::npos,
              true);
    fs::remove(file);
}

}  // namespace
