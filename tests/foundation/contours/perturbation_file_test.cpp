// The cut of the contour grid's links by the lines of a perturbation file,
// through a reader and a progress given by the caller, as both programs call it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/contours/perturbation_file.h"
#include "tests/support/test_folder.h"

namespace {

struct Line {
    std::vector<double> x, y;
};

// A 3 x 3 grid of 10 m links; the reader hands out the lines, then a blank
// name, and starts again when given the file's name.
struct Cut {
    std::vector<double> gx{0, 10, 20}, gy{0, 10, 20};
    std::vector<uint8_t> px = std::vector<uint8_t>(9, 0), py = std::vector<uint8_t>(9, 0);
    std::vector<double> x = std::vector<double>(8, 0.0), y = std::vector<double>(8, 0.0);
    std::vector<Line> lines;
    std::vector<float> progress;
    int32_t reads = 0, failAtRead = 0;
    size_t next = 0;

    bool run(const std::string& file, int32_t& status) {
        const CONTOUR_NODES::PerturbationFileClient client{
            .readElement =
                [&](std::string& name, std::span<double> bx, std::span<double> by, int32_t& s) {
                    ++reads;
                    if (reads == failAtRead) {
                        s = 3;
                        return 0;
                    }
                    if (name == file) next = 0;
                    if (next == lines.size()) {
                        name = std::string(name.size(), ' ');
                        return 0;
                    }
                    const Line& l = lines[next++];
                    std::copy(l.x.begin(), l.x.end(), bx.begin());
                    std::copy(l.y.begin(), l.y.end(), by.begin());
                    if (next == 1) name = "next element";
                    return static_cast<int32_t>(l.x.size());
                },
            .progress = [&](float percent) { progress.push_back(percent); }};
        return CONTOUR_NODES::cutByPerturbationFile(file, client, px, py, gx, gy, x, y, 7, status);
    }
};

}  // namespace

TEST(PerturbationFile, LinesCutTheLinksTheyCross) {
    TestFolder folder("pertfile");
    const std::string file = folder.file("map01.sto");
    std::ofstream(file) << "lines\n";
    Cut cut;
    // A vertical line at x = 5 across the whole grid crosses the x-links
    // (0, j)-(1, j) of every row, and no y-link; a single point cuts nothing.
    cut.lines = {{{5, 5}, {-1, 21}}, {{15}, {15}}};
    int32_t status = -1;
    ASSERT_TRUE(cut.run(file, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cut.px, (std::vector<uint8_t>{7, 0, 0, 7, 0, 0, 7, 0, 0}));
    EXPECT_EQ(cut.py, std::vector<uint8_t>(9, 0));
    // Counted once, then cut: 0 after the count, each element's share, 100.
    EXPECT_EQ(cut.reads, 6);
    EXPECT_EQ(cut.progress, (std::vector<float>{0.0f, 50.1f, 100.1f, 100.0f}));
}

TEST(PerturbationFile, MissingFileAndFailedRead) {
    TestFolder folder("pertfile");
    Cut missing;
    missing.lines = {{{5, 5}, {-1, 21}}};
    int32_t status = -1;
    EXPECT_TRUE(missing.run(folder.file("none.sto"), status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(missing.reads, 0);
    EXPECT_TRUE(missing.progress.empty());
    EXPECT_EQ(missing.px, std::vector<uint8_t>(9, 0));

    // A read that fails in the cutting pass stops the cut with its status.
    const std::string file = folder.file("map02.sto");
    std::ofstream(file) << "lines\n";
    Cut failing;
    failing.lines = {{{5, 5}, {-1, 21}}, {{15, 15}, {-1, 21}}};
    failing.failAtRead = 5;
    status = -1;
    EXPECT_FALSE(failing.run(file, status));
    EXPECT_EQ(status, 3);
    EXPECT_EQ(failing.progress, (std::vector<float>{0.0f, 50.1f}));
}
