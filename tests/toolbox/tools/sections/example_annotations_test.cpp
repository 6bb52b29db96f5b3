// The example's section of heads of 1 July 2020 along row 31 with its
// annotations, saved as a line file and read back by the independent
// reader: every velocity arrow lies in the height range of a layer of the
// cell it crosses, points the way that cell's VX and VZ point in the run's
// element result table (read by shapelib) and carries the speed of the
// cell's saved vx, vy and vz (the saved files read at their byte offsets);
// the
// column numbers of the row are the crossed columns in order (the
// magnifier's own in its colour). The picture is kept (README).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "contour_install.h"
#include "example_tool_fixture.h"
#include "fixedtext.h"
#include "geocut.h"
#include "geoisol.h"
#include "geoisol_services.h"
#include "line_file_reader.h"
#include "sections_install.h"
#include "tool_tables.h"
#include "traceback_names.h"

namespace {

namespace fs = std::filesystem;

constexpr double kX0 = 4590000.0, kY0 = 5710000.0;
constexpr double kTraceY = 3050.0, kTraceFrom = 2050.0, kTraceTo = 4050.0;
constexpr double kLupeFrom = 2500.0, kLupeTo = 3500.0;

void trace(double, double, double, double, std::span<double> x, std::span<double> y, int32_t& points,
           std::string& name, int32_t& status) {
    x[0] = kX0 + kTraceFrom;
    y[0] = kY0 + kTraceY;
    x[1] = kX0 + kTraceTo;
    y[1] = kY0 + kTraceY;
    points = 2;
    name = FIXEDTEXT::fit("row 31", 64);
    status = 0;
}

class ExampleAnnotations : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        CONTOUR::install();
        SECTIONS::install();
        GEOISOL::toolServices().isopcut = trace;
    }
    void TearDown() override {
        GEOISOL::toolServices().isopcut = nullptr;
        ExampleToolFixture::TearDown();
    }
    fs::path find(const std::string& name) const {
        for (const auto& e : fs::recursive_directory_iterator(project_))
            if (e.path().filename() == name) return e.path();
        return {};
    }
};

TEST_F(ExampleAnnotations, ArrowsAndColumnNumbersOfRow31) {
    select(1082, GEOISOL::kHeadSections);  // Sections h
    ok();
    select(1053, position("h", "h_202007.01"));
    ok();
    ok();             // the whole model
    select(1082, 1);  // labels: kf
    ok();
    type(1002, "10");  // exaggeration 10
    ok();
    select(1082, 2);  // the arrows in red
    ok();
    ok();  // the saved velocities
    ok();  // spacing and length as proposed
    PLATFORM::Raster shown;
    look([&] { shown = PLATFORM::snapshot(); });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "section_arrows.lin");
    ok();
    ok();
    cancel();
    cancel();
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    // No scratch file of the section is left in the temporary folder.
    std::string tmp;
    ASSERT_TRUE(TLV::folderOf("geotmp", tmp, status));
    for (const auto& e : fs::directory_iterator(tmp))
        EXPECT_FALSE(e.path().filename().string().rfind("cut", 0) == 0 && e.path().extension() == ".arr") << e.path();

    const fs::path lin = find("section_arrows.lin");
    ASSERT_FALSE(lin.empty());
    const LineFile f = readLineFile(lin.string());

    // The cells of row 31 from the element result table of the time (read
    // by shapelib): per grid, column and layer the bottom, top and velocity.
    struct Cell {
        double bottom, top, vx, vy, vz;
    };
    std::map<std::tuple<int, int, int>, Cell> cells;  // grid, column, layer
    const fs::path results = find("db202007.01");
    ASSERT_FALSE(results.empty());
    for (const auto& [table, grid] : {std::pair{results / "examres0.dbf", 0}, {results / "examres1.dbf", 1}}) {
        for (const tooltables::Row& r : tooltables::readWithShapelib(table)) {
            const double ym = std::stod(r.at("ym")) - kY0;
            const double half = grid == 0 ? 50.0 : 100.0 / 6.0;
            if (std::fabs(ym - kTraceY) > half) continue;
            const double zu = std::stod(r.at("zu")), m1 = std::stod(r.at("m1"));
            cells[{grid, std::stoi(r.at("is")), std::stoi(r.at("mg"))}] = {zu, zu + m1, std::stod(r.at("vx")),
                                                                         std::stod(r.at("vy")), std::stod(r.at("vz"))};
        }
    }
    ASSERT_FALSE(cells.empty());
    // The saved element rows and velocities of the run, read at their byte
    // offsets: a header record of 1024 bytes (its text four characters to
    // a little-endian word, first character highest: "BINARY  * topology r
    // 4 14 13200 ..." gives the element length and the extents), then the
    // reals. Per crossed cell (grid, column, layer) its speed in m/d.
    auto arrayFile = [&](const std::string& name, int32_t& d1) {
        std::ifstream in(project_ / "save" / name, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string head;
        for (size_t k = 0; k + 4 <= 80 && k + 4 <= bytes.size(); k += 4)
            for (size_t c = 4; c-- > 0;) head += bytes[k + c];
        std::istringstream words(head);
        std::string binary, star, array, type;
        int32_t length = 0, d2 = 0;
        words >> binary >> star >> array >> type >> length >> d1 >> d2;
        std::vector<float> v(bytes.size() > 1024 ? (bytes.size() - 1024) / 4 : 0);
        if (!v.empty()) std::memcpy(v.data(), bytes.data() + 1024, v.size() * 4);
        return v;
    };
    int32_t width = 0, one = 0;
    const std::vector<float> topology = arrayFile("topology", width), vx = arrayFile("vx202007.01", one),
                             vy = arrayFile("vy202007.01", one), vz = arrayFile("vz202007.01", one);
    ASSERT_GE(width, 12);
    std::map<std::tuple<int, int, int>, double> speeds;
    for (size_t e = 0; static_cast<size_t>(width) * (e + 1) <= topology.size() && e < vx.size(); ++e) {
        const float* r = &topology[static_cast<size_t>(width) * e];
        if (std::fabs(r[5] - kY0 - kTraceY) > r[8] / 2 || r[0] < 0.0f) continue;
        speeds[{static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(r[3])}] =
            86400.0 * std::sqrt(double(vx[e]) * vx[e] + double(vy[e]) * vy[e] + double(vz[e]) * vz[e]);
    }
    ASSERT_FALSE(speeds.empty());
    const std::vector<LineElement> arrows = lineFileLayer(f, "migration-v (m/d)");
    ASSERT_GT(arrows.size(), 5u);
    for (const LineElement& a : arrows) {
        ASSERT_EQ(a.np, 2);
        EXPECT_EQ(a.colour, 2);
        const double xm = (a.x[0] + a.x[1]) / 2 - kX0, zm = (a.y[0] + a.y[1]) / 2;
        const bool lupe = xm > kLupeFrom && xm < kLupeTo;
        const int column = lupe ? static_cast<int>((xm - kLupeFrom) / (100.0 / 3.0)) + 1 : static_cast<int>(xm / 100.0) + 1;
        // The layer of the cell whose height range holds the arrow's middle:
        // the arrow points the way the table's vx and vz point.
        bool matched = false;
        for (int mg = 1; mg <= 3 && !matched; ++mg) {
            const auto c = cells.find({lupe ? 1 : 0, column, mg});
            if (c == cells.end()) continue;
            const Cell& cell = c->second;
            if (!(zm >= cell.bottom - 1e-6 && zm <= cell.top + 1e-6)) continue;
            matched = true;
            const auto speed = speeds.find({lupe ? 1 : 0, column, mg});
            ASSERT_NE(speed, speeds.end());
            EXPECT_NEAR(a.value, speed->second, 1e-5 * speed->second + 1e-9) << xm << " " << mg;
            if (std::fabs(cell.vx) > 1e-4) {
                EXPECT_EQ(a.x[1] > a.x[0], cell.vx > 0.0) << xm;
            }
            if (std::fabs(cell.vz) > 1e-4) {
                EXPECT_EQ(a.y[1] > a.y[0], cell.vz > 0.0) << xm;
            }
        }
        EXPECT_TRUE(matched) << "the arrow at " << xm << ", " << zm << " of " << a.value << " m/d";
    }
    // The column numbers: the global columns 22 to 25, the magnifier's 1 to
    // 30, the global 36 to 40, in station order.
    std::vector<std::pair<double, std::string>> numbers;
    for (const LineElement& e : lineFileLayer(f, "Indices"))
        if (e.kind == 3) numbers.push_back({e.x[0], FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text))});
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> texts, expected;
    for (const auto& n : numbers) texts.push_back(n.second);
    for (int c = 22; c <= 25; ++c) expected.push_back(std::to_string(c));
    for (int c = 1; c <= 30; ++c) expected.push_back(std::to_string(c));
    for (int c = 36; c <= 40; ++c) expected.push_back(std::to_string(c));
    EXPECT_EQ(texts, expected);

    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "sections";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "section_arrows_row31_20200701.png").string()));
}

}  // namespace
