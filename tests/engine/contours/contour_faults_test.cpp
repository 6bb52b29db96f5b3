// Faults as barriers of the contour grid: the edge tests of a fault line,
// the faulted faces of the model cells and the fault file of a layer (read
// through the line graphics reader's hook, here a stand-in that serves the
// lines of the test).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/contour_fixture.h"
#include "engine/contours/contour_services.h"

namespace {

namespace fs = std::filesystem;

class ContourFaultsTest : public ContourFixture {
  protected:
    void TearDown() override {
        CONTOUR_SERVICES = ContourServices{};
        ContourFixture::TearDown();
    }
};

TEST_F(ContourFaultsTest, AFaultLineCutsTheEdgesItCrossesOrComesNear) {
    double xs = 0.0, ys = 0.0;
    struct Case {
        std::vector<double> x, y;
        bool cuts;
        const char* what;
    };
    // The row edge from (0, 0) to (10, 0).
    const std::vector<Case> cases = {
        {{5, 5}, {-1, 1}, true, "crosses it"},
        {{12, 12}, {-1, 1}, true, "crosses the row within a quarter beyond its end"},
        {{12.6, 12.6}, {-1, 1}, false, "crosses the row farther beyond"},
        {{-2, -2}, {-1, 1}, true, "within a quarter before its start"},
        {{3, 7}, {0, 0}, false, "lies on the row between its ends"},
        {{8, 20}, {0, 0}, true, "lies on the row over its end"},
        {{3, 7}, {1, 1}, false, "runs beside it"},
        {{5}, {-1}, false, "has one point"},
        {{0, 4, 5}, {3, 2, -0.5}, true, "a later segment crosses it"},
    };
    for (const Case& c : cases) EXPECT_EQ(SCHNITTX(0, 10, 0, c.x, c.y, xs, ys), c.cuts) << c.what;
    // The column edge from (0, 0) to (0, 10): the same with x and y exchanged.
    for (const Case& c : cases) EXPECT_EQ(SCHNITTY(0, 0, 10, c.y, c.x, xs, ys), c.cuts) << c.what;
    ASSERT_TRUE(SCHNITTX(0, 10, 0, std::vector<double>{5, 5}, std::vector<double>{-1, 1}, xs, ys));
    EXPECT_EQ(xs, 5.0);
    EXPECT_EQ(ys, 0.0);
}

// A cell with its +x face faulted (0.05) and its +y face not (0.5 above the
// threshold 0.1) gives a two-point line on its +x face; one with both faces
// faulted a three-point line; only cells of the selection count.
TEST_F(ContourFaultsTest, TheFaultedFacesOfTheModelBecomeLinesAndBarriers) {
    std::vector<std::array<float, 2>> faults(3 * 2, {1.0f, 1.0f});
    faults[0] = {0.05f, 0.5f};
    faults[4] = {0.01f, 1.0f};
    model(3, 2, 0.0, 0.0, 10.0, [](double, double) { return 1.0; }, faults);
    ContourJob topic = topicOfLayer("faults", 0.0f, 0.0f, 0.0f);
    ContourJobData& j = job(topic);
    int32_t status = 0;
    ISOTOPO(topology, cells, geometry, status);
    selectContourCells(j);
    const std::vector<double> g = {0, 5, 10, 15, 20, 25, 30}, h = {0, 5, 10, 15, 20};
    std::vector<uint8_t> fx(35, 0), fy(35, 0);
    std::vector<int32_t> divindst(48), pavindst(6);
    std::vector<float> pavsto;
    MEMRDI(MEMNR(ARR::divindst), divindst, status);
    MEMRDI(MEMNR(ARR::pavindst), pavindst, status);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(MEMNR(ARR::pavsto), length, d1, d2, d3, d4, status);
    pavsto.resize(static_cast<size_t>(d1));
    MEMRDR(MEMNR(ARR::pavsto), pavsto, status);
    ISOSTOXY(fx, fy, g, h, j.selection, cells, geometry, 0.1f, true, true, {divindst, pavsto, pavindst},
             status);
    ASSERT_EQ(status, 0);
    const std::vector<double>& FX = CONTOUR_STATE.faultLineX;
    const std::vector<double>& FY = CONTOUR_STATE.faultLineY;
    // Cell 1: x 0..10, y 0..10: its +x face from (10, 0) to (10, 10); cell
    // 5: x 10..20, y 10..20: its +x face.
    ASSERT_GE(FX.size(), 7u);
    EXPECT_EQ(std::vector<double>(FX.begin(), FX.begin() + 7), (std::vector<double>{2, 10, 10, 2, 20, 20, 0}));
    EXPECT_EQ(std::vector<double>(FY.begin(), FY.begin() + 6), (std::vector<double>{2, 0, 10, 2, 10, 20}));
    // Barriers: the fault of cell 1 runs along x = 10 from y = 0 to 10; an
    // edge end on it is enough, so the row edges from x = 5 to 10 and from
    // 10 to 15 are cut at y = 5, those beyond x = 20 are not.
    auto at = [](size_t i, size_t j) { return j * 7 + i; };
    EXPECT_EQ(fx[at(1, 1)], 1) << "row edge 5 - 10 at y = 5";
    EXPECT_EQ(fx[at(2, 1)], 1) << "row edge 10 - 15 at y = 5";
    EXPECT_EQ(fx[at(4, 1)], 0) << "row edge 20 - 25 at y = 5";
    // Not selected: nothing.
    for (CellRecord& c : cells) c.layer = 1;
    LayerSelection none;
    CONTOUR_STATE.faultLineX.clear();
    std::vector<uint8_t> gx2(35, 0), gy2(35, 0);
    ISOSTOXY(gx2, gy2, g, h, none, cells, geometry, 0.1f, true, true, {divindst, pavsto, pavindst}, status);
    EXPECT_EQ(std::count(gx2.begin(), gx2.end(), 1), 0);
}

// The fault file of the layer: <geoout>/isoline/<code><layer>.sto, the
// whole project code in lower case. Its lines set
// barriers; without the file nothing is read and no flag is set.
TEST_F(ContourFaultsTest, TheFaultFileOfTheLayerSetsBarriers) {
    static std::string asked;
    static int32_t calls = 0;
    CONTOUR_SERVICES.readElement = [](std::string& file, LineElementHeader& e, std::span<double> x,
                                      std::span<double> y, int32_t& status) {
        status = 0;
        asked = file;
        // One line element, then the end of the file.
        if (++calls % 2 == 1) {
            e.np = 2;
            x[0] = 12.0, y[0] = -1.0;
            x[1] = 12.0, y[1] = 11.0;
        } else {
            e.np = 0;
            file = " ";
        }
    };
    INSTALL.projectCode = "AB";
    const std::vector<double> g = {0, 5, 10, 15, 20}, h = {0, 5, 10};
    std::vector<uint8_t> fx(15, 1), fy(15, 1);
    std::vector<double> px(32767), py(32767);
    int32_t status = 0;
    ISOSTOER(fx, fy, g, h, 7, px, py, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::count(fx.begin(), fx.end(), 1), 0) << "no file: all flags cleared";
    EXPECT_EQ(calls, 0);
    fs::create_directories(tempDir() / "out" / "isoline");
    std::ofstream(isolineFile("ab07.sto")) << "a fault\n";
    ISOSTOER(fx, fy, g, h, 7, px, py, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fs::path(asked).filename(), "ab07.sto");
    // The line x = 12 crosses the row edges from 10 to 15 in every row.
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_EQ(fx[j * 5 + 2], 1) << j;
        EXPECT_EQ(fx[j * 5 + 1], 0) << j;
    }
    EXPECT_EQ(std::count(fy.begin(), fy.end(), 1), 0);
}

// Without the reader a fault file cannot be read: the job says so (VELDRA
// 30) and goes on without its barriers.
TEST_F(ContourFaultsTest, AFaultFileWithoutItsReaderIsShownAndLeftOut) {
    fs::create_directories(tempDir() / "out" / "isoline");
    std::ofstream(isolineFile("tagebau101.sto")) << "a fault\n";
    const std::vector<double> g = {0, 5}, h = {0, 5};
    std::vector<uint8_t> fx(4, 1), fy(4, 1);
    std::vector<double> px(32767), py(32767);
    int32_t status = 0;
    ISOSTOER(fx, fy, g, h, 1, px, py, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(output().find("isoblnrd"), std::string::npos) << output();
}

}  // namespace
