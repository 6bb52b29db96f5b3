// The files of whole contour jobs over four small layers: a plane, a
// paraboloid, a plane with dry cells and a fault (nodes left to the gap
// filling's solve) and the example project's heads. Each job's layer file
// of lines is held byte for byte in tests/data/contour_lines (and its grid
// export by the digest of its bytes), so that work on the speed of the
// grid, the node values, the gap filling, the tracing or the writer cannot
// move a single point. What each file must hold is also checked on its own
// where the field says it: the plane's points lie on the grid lines at the
// analytic crossings of its levels, the paraboloid's lines are closed rings
// whose points carry their level within the interpolation's error, no line
// crosses the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/contour_fixture.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(VELDRA_TEST_DATA) / "contour_lines";

std::string bytesOf(const fs::path& file) {
    return FILEBYTES::read(file);
}

// FNV-1a of the bytes: the digest of a grid export.
uint64_t digest(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The first line where two texts differ, with both lines.
std::string firstDifference(const std::string& expected, const std::string& got) {
    std::istringstream a(expected), b(got);
    std::string la, lb;
    for (size_t line = 1;; ++line) {
        const bool ea = !std::getline(a, la), eb = !std::getline(b, lb);
        if (ea && eb) return "the same lines";
        if (ea || eb || la != lb)
            return "line " + std::to_string(line) + ": expected \"" + (ea ? "<end>" : la) + "\", got \"" +
                   (eb ? "<end>" : lb) + "\"";
    }
}

// The example's heads at the centres of its 30 x 30 cells (rows from the
// south).
std::vector<double> exampleHeads() {
    std::ifstream in(kData / "example_heads.txt");
    std::vector<double> heads;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        for (double v = 0.0; s >> v;) heads.push_back(v);
    }
    return heads;
}

// The levels as a job forms them: the lowest plus k steps, each rounded
// to single precision.
std::vector<float> levelsOf(float lowest, float highest, float step) {
    std::vector<float> levels;
    const auto count = static_cast<int64_t>((static_cast<double>(highest) - lowest) / step + 1.5);
    for (int64_t k = 0; k < count; ++k)
        levels.push_back(static_cast<float>(static_cast<double>(lowest) + static_cast<double>(k) * step));
    return levels;
}

struct Fixture {
    const char* name;
    int32_t m, n;
    double x0, y0, width;
    std::function<double(double, double)> head;
    std::vector<std::array<float, 2>> faults;
    std::vector<std::pair<int32_t, std::string>> options;
    float lowest, highest, step;
    uint64_t gridDigest;  // of the Surfer grid export
};

// h = x / 100 + y / 200 on 12 x 10 cells of 100 m: node values are
// multiples of 0.25, the levels 0.3, 0.7, ... none near them.
double plane(double x, double y) {
    return x / 100.0 + y / 200.0;
}
// 50 - r^2 / 20000 around (800, 800) on 16 x 16 cells of 100 m.
constexpr double kBowl = 20000.0;
double paraboloid(double x, double y) {
    return 50.0 - ((x - 800.0) * (x - 800.0) + (y - 800.0) * (y - 800.0)) / kBowl;
}
// The plane with the cells of columns 6 to 8 and rows 4 and 5 dry (below
// their bottom of -100 m, shown as dry areas).
double dryBlock(double x, double y) {
    const bool dry = x > 500.0 && x < 800.0 && y > 300.0 && y < 500.0;
    return dry ? -200.0 : plane(x, y);
}
// A fault on the +x faces of column 3, rows 1 to 5 (x = 300 m, y 0 to 500).
std::vector<std::array<float, 2>> faultAt300() {
    std::vector<std::array<float, 2>> faults(12 * 10, {1.0f, 1.0f});
    for (int32_t j = 0; j < 5; ++j) faults[static_cast<size_t>(j * 12 + 2)][0] = 0.01f;
    return faults;
}

std::vector<Fixture> fixtures() {
    const std::vector<double> example = exampleHeads();
    auto exampleHead = [example](double x, double y) {
        const auto i = static_cast<size_t>((x - 4590000.0) / 200.0), j = static_cast<size_t>((y - 5710000.0) / 200.0);
        return example.size() == 900 && i < 30 && j < 30 ? example[j * 30 + i] : 0.0;
    };
    return {
        {"plane", 12, 10, 0.0, 0.0, 100.0, plane, {}, {}, 0.3f, 16.7f, 0.4f, 0x4cab6b8f944625ddull},
        {"paraboloid", 16, 16, 0.0, 0.0, 100.0, paraboloid, {}, {}, 24.0f, 48.0f, 3.0f, 0x40e3c05171defc5cull},
        {"gaps",
         12,
         10,
         0.0,
         0.0,
         100.0,
         dryBlock,
         faultAt300(),
         {{18, "yes     show GW-free areas"}, {29, "yes     Interrupt contour lines"}},
         0.3f,
         16.7f,
         0.4f,
         0x6d74e835b641b3d5ull},
        {"example", 30, 30, 4590000.0, 5710000.0, 200.0, exampleHead, {}, {}, 96.1f, 100.1f, 0.2f, 0x616a45f3a5da1095ull},
    };
}

class ContourLineFiles : public ContourFixture {
  protected:
    // Runs the fixture's job; its layer file of lines and its grid export.
    void run(const Fixture& f, std::string& lines, std::string& grid) {
        model(f.m, f.n, f.x0, f.y0, f.width, f.head, f.faults);
        options(f.options);
        ContourJob topic = topicOfLayer(f.name, f.lowest, f.highest, f.step);
        int32_t status = 0;
        ISOIPR(job(topic), status);
        ASSERT_EQ(status, 0) << output();
        lines = bytesOf(isolineFile(std::string(f.name) + ".lin"));
        grid = bytesOf(isolineFile(std::string(f.name) + ".grd"));
        ASSERT_FALSE(lines.empty());
    }

    // The contour lines of the fixture's job (its layer file read back).
    std::vector<ContourElement> tracedLines(const Fixture& f) {
        std::string text, grid;
        run(f, text, grid);
        return contourLines(readContourElements(isolineFile(std::string(f.name) + ".lin")));
    }

    // Keeps a file that differs from the one held beside the test's output,
    // for a look at the difference.
    static std::string kept(const std::string& name, const std::string& bytes) {
        const fs::path file = fs::path(::testing::TempDir()) / ("contour_line_files_" + name);
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
};

// Every fixture's line file is the one held, byte for byte, and its grid
// export has the digest held.
TEST_F(ContourLineFiles, EveryJobWritesTheLinesHeldForIt) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        std::string lines, grid;
        run(f, lines, grid);
        if (HasFatalFailure()) return;
        const std::string expected = bytesOf(kData / (std::string(f.name) + ".lin"));
        EXPECT_EQ(lines, expected) << firstDifference(expected, lines) << "; the job's file is "
                                   << kept(std::string(f.name) + ".lin", lines);
        EXPECT_EQ(digest(grid), f.gridDigest) << std::hex << "0x" << digest(grid) << "; the job's grid is "
                                              << kept(std::string(f.name) + ".grd", grid);
        // The cell values put on the nodes, as the well layer reads them:
        // every cell of the layer once (the selection of layer 1 visits them
        // from the last), its centre, value and width in single precision;
        // a dry cell with the value of dry cells.
        int32_t status = 0;
        MEMORYMOD::Binding bind(status);
        const auto isodat = bind.view<const double>(ARR::isodat);
        ASSERT_TRUE(bind.ok()) << output();
        const size_t cells = static_cast<size_t>(f.m) * static_cast<size_t>(f.n);
        ASSERT_EQ(isodat.size(), 4 * cells);
        for (size_t k = 0; k < cells; ++k) {
            const size_t c = cells - 1 - k;
            const double x = f.x0 + (static_cast<double>(c % static_cast<size_t>(f.m)) + 0.5) * f.width;
            const double y = f.y0 + (static_cast<double>(c / static_cast<size_t>(f.m)) + 0.5) * f.width;
            const float head = static_cast<float>(f.head(x, y));
            const std::array<float, 4> expected = {static_cast<float>(x), static_cast<float>(y),
                                                   head < -99.99f ? 1e38f : head, static_cast<float>(f.width)};
            for (size_t q = 0; q < 4; ++q)
                ASSERT_EQ(isodat[4 * k + q], expected[q]) << "entry " << k << ", value " << q;
        }
    }
}

// The plane's lines between the outer cell centres (the outer half cell is
// filled by the gap filling's solve, whose border bends the field): every
// point lies on an x or a y grid line (the cell edges and centres, every
// 50 m), its other coordinate at the analytic crossing of its level with
// that line within the half millimetre of the segment ends' rounding; each
// level is one line from border to border.
TEST_F(ContourLineFiles, ThePlanesPointsLieAtTheAnalyticCrossings) {
    const Fixture f = fixtures()[0];
    const auto lines = tracedLines(f);
    if (HasFatalFailure()) return;
    const std::vector<float> levels = levelsOf(f.lowest, f.highest, f.step);
    std::vector<int32_t> count(levels.size(), 0);
    size_t checked = 0;
    for (const ContourElement& e : lines) {
        const int32_t level = countLineLevel(levels, e, count);
        ASSERT_GE(level, 0) << "a line of the level " << e.value;
        const double L = levels[static_cast<size_t>(level)];
        for (size_t k = 0; k < e.x.size(); ++k) {
            const double x = e.x[k], y = e.y[k];
            if (x < 50.0 || x > 1150.0 || y < 50.0 || y > 950.0) continue;
            const bool onX = std::fabs(x / 50.0 - std::round(x / 50.0)) < 1e-9;
            const bool onY = std::fabs(y / 50.0 - std::round(y / 50.0)) < 1e-9;
            ASSERT_TRUE(onX || onY) << "level " << L << ": " << x << ", " << y << " lies on no grid line";
            // x / 100 + y / 200 = L.
            const double offY = onX ? std::fabs(y - 200.0 * (L - x / 100.0)) : 1e9;
            const double offX = onY ? std::fabs(x - 100.0 * (L - y / 200.0)) : 1e9;
            EXPECT_LE(std::min(offX, offY), 0.5e-3 + 1e-9) << "level " << L << " at " << x << ", " << y;
            ++checked;
        }
    }
    // Levels whose line crosses the field between the outer centres (0.75
    // at the lower left, 11.25 + 4.75 at the upper right).
    for (size_t k = 0; k < levels.size(); ++k) {
        if (levels[k] > 1.0f && levels[k] < 15.5f) {
            EXPECT_EQ(count[k], 1) << "level " << levels[k];
        }
    }
    EXPECT_GT(checked, 300u);
}

// The paraboloid's levels are rings around its top, each one closed line;
// every point carries its level within the interpolation's error: the node
// values between the cell centres are straight lines along the rows and
// columns (off by at most w^2 / (4 k) for cells of w metres), the cell
// corners the mean of their four neighbours (another w^2 / (4 k)), and the
// bilinear surface of a quarter cell adds at most w^2 / (16 k): below
// 0.6 w^2 / k together.
TEST_F(ContourLineFiles, TheParaboloidsRingsAreClosedAndCarryTheirLevels) {
    const Fixture f = fixtures()[1];
    const auto lines = tracedLines(f);
    if (HasFatalFailure()) return;
    const std::vector<float> levels = levelsOf(f.lowest, f.highest, f.step);
    std::vector<int32_t> count(levels.size(), 0);
    const double tolerance = 0.6 * f.width * f.width / kBowl;
    for (const ContourElement& e : lines) {
        const int32_t level = countLineLevel(levels, e, count);
        ASSERT_GE(level, 0) << "a line of the level " << e.value;
        ASSERT_GE(e.x.size(), 4u);
        EXPECT_NEAR(e.x.front(), e.x.back(), 1e-3) << "level " << e.value;
        EXPECT_NEAR(e.y.front(), e.y.back(), 1e-3) << "level " << e.value;
        for (size_t k = 0; k < e.x.size(); ++k)
            EXPECT_NEAR(paraboloid(e.x[k], e.y[k]), levels[static_cast<size_t>(level)], tolerance)
                << "at " << e.x[k] << ", " << e.y[k];
    }
    for (size_t k = 0; k < levels.size(); ++k) EXPECT_EQ(count[k], 1) << "level " << levels[k];
}

// With "Interrupt contour lines" no line of the plane with the dry block
// crosses the fault at x = 300 m between y = 0 and 500 m: no two points of
// a line in a row lie on both sides of it there.
TEST_F(ContourLineFiles, NoLineOfTheDryBlocksPlaneCrossesTheFault) {
    const Fixture f = fixtures()[2];
    const auto lines = tracedLines(f);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(lines.empty());
    size_t nearFault = 0;
    for (const ContourElement& e : lines) {
        for (size_t k = 0; k + 1 < e.x.size(); ++k) {
            const double xa = e.x[k], xb = e.x[k + 1], ya = e.y[k], yb = e.y[k + 1];
            if (std::max(ya, yb) > 500.0) continue;
            nearFault += std::fabs(xa - 300.0) < 100.0;
            EXPECT_FALSE((xa < 300.0 && xb > 300.0) || (xa > 300.0 && xb < 300.0))
                << "level " << e.value << ": " << xa << ", " << ya << " to " << xb << ", " << yb;
        }
    }
    EXPECT_GT(nearFault, 0u);
}

}  // namespace
