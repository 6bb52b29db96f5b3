// A vertical section of the bundled example's whole run through the contour
// map tool: "Sections h" of the saved heads of 1 July 2020 along a line
// given to the tool's trace hook, across the magnifier around the well
// field. The section shown in the display loop is saved as a line file
// through the save-as and read back by the independent reader; its columns
// are checked against the example's grid (cells of 100 m, the magnifier's
// of 33.3 m), its layer surfaces and kf labels against the parameter tables
// read by shapelib. The picture is kept for a person to look at (and for
// the README).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <fstream>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "contour_install.h"
#include "example_tool_fixture.h"
#include "fixedtext.h"
#include "geocut.h"
#include "geoisol.h"
#include "geoisol_services.h"
#include "graprim.h"
#include "isoblnwt.h"
#include "isohcut.h"
#include "line_file_reader.h"
#include "ogrinfo.h"
#include "sections_install.h"
#include "tlv_files.h"
#include "tool_tables.h"
#include "traceback_names.h"

namespace {

namespace fs = std::filesystem;

// The example's grid (example/make_tables.cpp): 60 x 60 cells of 100 m
// from (4590000, 5710000), the magnifier over columns and rows 26 to 35
// divided 3 x 3.
constexpr double kX0 = 4590000.0, kY0 = 5710000.0;
constexpr double kLupeFrom = 2500.0, kLupeTo = 3500.0;

// The trace: along the middle of row 31 from x 2050 to 4050 (metres from
// the western edge).
constexpr double kTraceY = 3050.0, kTraceFrom = 2050.0, kTraceTo = 4050.0;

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

// The pieces of the trace in the example's cells, from its grid alone
// (metres from the western edge): the global lines every 100 m, the
// magnifier's every 100/3 m between 2500 and 3500.
std::vector<std::pair<double, double>> pieces() {
    std::vector<double> lines;
    for (int32_t k = 0; k <= 60; ++k) {
        const double x = 100.0 * k;
        if (x <= kLupeFrom || x >= kLupeTo) lines.push_back(x);
    }
    for (int32_t k = 1; k < 30; ++k) lines.push_back(kLupeFrom + k * 100.0 / 3.0);
    lines.push_back(kTraceFrom);
    lines.push_back(kTraceTo);
    std::sort(lines.begin(), lines.end());
    std::vector<std::pair<double, double>> out;
    for (size_t k = 1; k < lines.size(); ++k)
        if (lines[k - 1] >= kTraceFrom && lines[k] <= kTraceTo) out.push_back({lines[k - 1], lines[k]});
    return out;
}

class ExampleSection : public ExampleToolFixture {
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
    // The session of the contour map tool up to the section shown, its
    // picture, File, Save... as a line file and the end of the tool; trace
    // answers the trace reader's questions (none when the hook gives the
    // line).
    void session(const std::function<void()>& trace, PLATFORM::Raster& shown) {
        select(1082, GEOISOL::kHeadSections);  // Sections h
        ok();
        select(1053, position("h", "h_202007.01"));  // the saved heads of 1 July 2020
        ok();
        ok();  // the whole model
        trace();
        select(1082, 1);  // labels: kf
        ok();
        type(1002, "10");  // exaggeration 10
        ok();
        select(1106, 1);  // the heads of layers 1
        select(1106, 2);  // to 2
        ok();
        look([&] { shown = PLATFORM::snapshot(); });
        window().menu(TLV::kMenuFile, 2);
        type(1052, "section_row31.lin");
        ok();
        ok();  // the window and exaggeration of the saved section as they are
        type(1052, "h_row31.dat");  // the value table, then the save box again
        ok();
        cancel();  // the save box: done
        cancel();  // the kind menu: the end
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
        ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back()) << " drawn "
                             << SECTIONS::SECTION.drawn << " f " << SECTIONS::SECTION.drawing.exaggeration
                             << ::testing::PrintToString(tracebackNames());
        EXPECT_TRUE(window().scriptDone());
        EXPECT_TRUE(tracebackNames().empty())
            << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown("example.mg gespeichert"));
    }

    // The saved section's columns, layers, labels and terrain.
    void checkTheSection() {
        const fs::path lin = find("section_row31.lin");
        ASSERT_FALSE(lin.empty());
        const LineFile f = readLineFile(lin.string());
        bool cut = false;
        for (const std::string& c : f.comments) cut = cut || FIXEDTEXT::trimRight(c) == "*cut: 10.0";
        EXPECT_TRUE(cut);

        // The layer surfaces of each cell of the trace, read by shapelib from
        // the parameter tables: bottom zu and thickness m1 by layer, with the
        // conductivity's mantissa and exponent.
        struct Layer {
            double bottom, top;
            std::string kf;
        };
        std::map<std::tuple<int, int, int, int>, Layer> cells;  // magnifier, is, jz, mg
        for (const auto& [file, magnifier] :
             {std::pair{project_ / "talveron" / "example" / "data" / "exampar0.dbf", 0},
              {project_ / "talveron" / "database" / "exampar1.dbf", 1}}) {
            for (const tooltables::Row& r : tooltables::readWithShapelib(file)) {
                // Rows beyond the cells (without a key or layer values) are left.
                if (r.at("zu").empty() || r.at("m1").empty() || r.at("kf1").empty() || r.at("ke1").empty() ||
                    r.at("is").empty() || r.at("jz").empty() || r.at("mg").empty())
                    continue;
                const double zu = std::stod(r.at("zu")), m1 = std::stod(r.at("m1"));
                const int kf1 = static_cast<int>(std::lround(std::stod(r.at("kf1"))));
                const int ke1 = static_cast<int>(std::lround(std::stod(r.at("ke1"))));
                cells[{magnifier, std::stoi(r.at("is")), std::stoi(r.at("jz")), std::stoi(r.at("mg"))}] = {
                    zu, zu + m1, std::to_string(kf1) + "-" + std::to_string(-ke1)};
            }
        }
        ASSERT_FALSE(cells.empty());
        // The cell of a piece: its middle's column in the global grid or the
        // magnifier; the row from the trace's y the same way.
        const auto cellOf = [&](double from, double to, int mg) -> const Layer* {
            const double xm = (from + to) / 2.0;
            int magnifier = 0, is = 0, jz = 0;
            if (xm > kLupeFrom && xm < kLupeTo) {
                magnifier = 1;
                is = static_cast<int>((xm - kLupeFrom) / (100.0 / 3.0)) + 1;
                jz = static_cast<int>((kTraceY - kLupeFrom) / (100.0 / 3.0)) + 1;
            } else {
                is = static_cast<int>(xm / 100.0) + 1;
                jz = static_cast<int>(kTraceY / 100.0) + 1;
            }
            const auto found = cells.find({magnifier, is, jz, mg});
            return found == cells.end() ? nullptr : &found->second;
        };

        const std::vector<std::pair<double, double>> expected = pieces();
        ASSERT_EQ(expected.size(), 5u + 30u + 6u);
        std::vector<LineElement> fills, labels;
        for (const LineElement& e : lineFileLayer(f, "MGWL")) (e.kind == 3 ? labels : fills).push_back(e);
        const std::vector<LineElement> terrain = lineFileLayer(f, "Terrain");
        // Three layers under every piece, the magnifier's narrower.
        EXPECT_EQ(fills.size(), 3 * expected.size());
        int32_t narrow = 0;
        for (const auto& [from, to] : expected) {
            for (int mg = 1; mg <= 3; ++mg) {
                const Layer* cell = cellOf(from, to, mg);
                ASSERT_NE(cell, nullptr) << from << " " << mg;
                const auto fill = std::find_if(fills.begin(), fills.end(), [&](const LineElement& e) {
                    return std::abs(std::min(e.x[0], e.x[1]) - (kX0 + from)) < 2e-3 &&
                           std::abs(e.y[0] - cell->bottom) < 1e-3;
                });
                ASSERT_NE(fill, fills.end()) << "piece at " << from << ", layer " << mg;
                EXPECT_NEAR(std::abs(fill->x[1] - fill->x[0]), to - from, 2e-3);
                EXPECT_NEAR(fill->y[2], cell->top, 1e-3);
                if (to - from < 34.0) ++narrow;
                // Its kf label at the layer's middle height.
                const auto label = std::find_if(labels.begin(), labels.end(), [&](const LineElement& e) {
                    return std::abs(std::min(e.x[0], e.x[1]) - (kX0 + from)) < 2e-3 &&
                           std::abs(e.y[0] - (cell->bottom + cell->top) / 2.0) < 1e-3;
                });
                ASSERT_NE(label, labels.end()) << "label at " << from << ", layer " << mg;
                EXPECT_EQ(FIXEDTEXT::trimRight(label->text), cell->kf) << from << " " << mg;
            }
        }
        EXPECT_EQ(narrow, 3 * 30);
        // The terrain: the top of each column of cells.
        ASSERT_EQ(terrain.size(), 1u);
        for (size_t k = 0; k < terrain[0].x.size(); ++k) {
            const double x = terrain[0].x[k] - kX0;
            const double inside = std::clamp(x + (k % 2 == 0 ? 1e-3 : -1e-3), kTraceFrom, kTraceTo);
            const auto piece = std::find_if(expected.begin(), expected.end(), [&](const auto& p) {
                return inside >= p.first && inside <= p.second;
            });
            ASSERT_NE(piece, expected.end());
            double top = -1e30;
            for (int mg = 1; mg <= 3; ++mg) top = std::max(top, cellOf(piece->first, piece->second, mg)->top);
            EXPECT_NEAR(terrain[0].y[k], top, 1e-3) << x;
        }
    }
    // The head line of layers 1 to 2 against the saved heads of 1 July 2020,
    // read here from the saved array file (its values as little-endian
    // reals after the header record of 1024 bytes): at the sample nearest
    // each crossed cell's centre the line holds the head of the cell's
    // highest element of the two layers with its head above its bottom,
    // within what the head changes over the distance to the centre.
    // The value table opened by ogrinfo and the outline file read back.
    void checkTheHeads() {
        const fs::path lin = find("section_row31.lin");
        ASSERT_FALSE(lin.empty());
        const LineFile f = readLineFile(lin.string());
        const std::vector<LineElement> h = lineFileLayer(f, "h");
        ASSERT_FALSE(h.empty());
        std::vector<double> hx, hy;
        for (const LineElement& e : h) {
            hx.insert(hx.end(), e.x.begin(), e.x.end());
            hy.insert(hy.end(), e.y.begin(), e.y.end());
        }
        const fs::path file = find("h_202007.01");
        ASSERT_FALSE(file.empty());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const SECTIONS::SectionState& s = SECTIONS::SECTION;
        const size_t nel = s.boxes.size();
        ASSERT_GE(bytes.size(), 1024 + 4 * nel);
        std::vector<float> saved(nel);
        std::memcpy(saved.data(), bytes.data() + 1024, 4 * nel);
        const double y = kY0 + kTraceY;
        // The cells of layers 1 and 2 on the trace, by centre.
        std::map<std::pair<long long, long long>, size_t> top;  // centre (cm) -> winning element
        for (size_t e = 0; e < nel; ++e) {
            const auto& b = s.boxes[e];
            const int32_t layer = SECTIONS::nearest(SECTIONS::column(s.rows, e, 4));
            if (layer < 1 || layer > 2 || SECTIONS::column(s.rows, e, 10) < 0.011f) continue;
            if (std::abs(b[2] - y) > b[3] / 2.0 || b[0] < kX0 + kTraceFrom + 60 || b[0] > kX0 + kTraceTo - 60)
                continue;
            if (!(saved[e] >= SECTIONS::column(s.rows, e, 7))) continue;  // dry
            top[{std::llround(b[0] * 100), std::llround(b[2] * 100)}] = e;  // the highest number last
        }
        ASSERT_GT(top.size(), 20u);
        int32_t checked = 0;
        std::vector<std::pair<double, float>> cells;  // centre x, head
        for (const auto& [key, e] : top) cells.push_back({s.boxes[e][0], saved[e]});
        for (size_t c = 0; c < cells.size(); ++c) {
            const double cx = cells[c].first;
            size_t best = 0;
            for (size_t k = 1; k < hx.size(); ++k)
                if (std::abs(hx[k] - cx) < std::abs(hx[best] - cx)) best = k;
            const double width = c + 1 < cells.size() ? cells[c + 1].first - cx : cx - cells[c - 1].first;
            double change = 0.0;
            if (c > 0) change = std::max(change, std::abs(double(cells[c].second - cells[c - 1].second)));
            if (c + 1 < cells.size()) change = std::max(change, std::abs(double(cells[c].second - cells[c + 1].second)));
            const double tolerance = 1e-3 + change * std::abs(hx[best] - cx) / width;
            EXPECT_NEAR(hy[best], cells[c].second, tolerance) << "cell at " << cx - kX0;
            ++checked;
        }
        EXPECT_EQ(checked, static_cast<int32_t>(cells.size()));

        // The value table, named hi... for the heads, opened by ogrinfo from
        // a copy named .dbf: the exaggeration first, then points whose
        // value is the head drawn at their place.
        const fs::path table = find("hirow31.dat");
        ASSERT_FALSE(table.empty());
        if (OGRINFO::available()) {
            const fs::path copy = fs::path(table).replace_extension(".dbf");
            fs::copy_file(table, copy);
            const std::string out = OGRINFO::read(copy, root_ / "ogrinfo.txt");
            std::vector<std::map<std::string, std::string>> features;
            std::istringstream lines(out);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("OGRFeature(", 0) == 0) features.emplace_back();
                const size_t eq = line.find(" = ");
                if (features.empty() || eq == std::string::npos || line.size() < 3) continue;
                const std::string field = line.substr(2, line.find(' ', 2) - 2);
                features.back()[field] = line.substr(eq + 3);
            }
            ASSERT_GT(features.size(), 1u) << out;
            EXPECT_EQ(features[0]["DEL"], "j");
            EXPECT_EQ(features[0]["COM"], "fueber");
            EXPECT_DOUBLE_EQ(std::stod(features[0]["Z"]), 10.0);
            int32_t onTheLine = 0;
            for (size_t r = 1; r < features.size(); ++r) {
                const double x = std::stod(features[r]["X"]), yy = std::stod(features[r]["Y"]);
                const double v = std::stod(features[r]["Z"]) * std::pow(10.0, std::stod(features[r]["ZEXP"]));
                for (size_t k = 0; k < hx.size(); ++k)
                    if (std::abs(hx[k] - x) < 1e-3 && std::abs(10.0 * hy[k] - yy) < 1e-3) {
                        EXPECT_NEAR(v, hy[k], 6e-4) << x;  // the line file holds 3 decimals
                        ++onTheLine;
                        break;
                    }
            }
            EXPECT_GT(onTheLine, 100);
        }
        // The outline beside it: the exaggeration and a ring through the
        // head line's points.
        const fs::path outline = fs::path(table).replace_extension(".con");
        const LineFile o = readLineFile(outline.string());
        EXPECT_FALSE(o.binary);
        ASSERT_EQ(o.elements.size(), 1u);
        bool cut = false;
        for (const std::string& c : o.comments) cut = cut || FIXEDTEXT::trimRight(c) == "*cut: 10.0";
        EXPECT_TRUE(cut);
        const LineElement& ring = o.elements[0];
        int32_t met = 0;
        for (size_t k = 0; k < hx.size(); k += 97)
            for (size_t p = 0; p < ring.x.size(); ++p)
                if (std::abs(ring.x[p] - hx[k]) < 1e-3 && std::abs(ring.y[p] - hy[k]) < 1e-3) {
                    ++met;
                    break;
                }
        EXPECT_EQ(met, static_cast<int32_t>((hx.size() + 96) / 97));
    }
    fs::path find(const std::string& name) const {
        for (const auto& e : fs::recursive_directory_iterator(project_))
            if (e.path().filename() == name) return e.path();
        return {};
    }
};

TEST_F(ExampleSection, HeadsAlongARowThroughTheMagnifier) {
    ASSERT_GT(position("h", "h_202007.01"), 0);
    PLATFORM::Raster shown;
    session([] {}, shown);
    if (HasFatalFailure()) return;
    checkTheSection();
    checkTheHeads();
    // The picture.
    ASSERT_EQ(shown.width(), 1024);
    EXPECT_GT(drawnPixels(shown), 20000);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "sections";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "section_heads_row31_20200701.png").string()));
}

// Cancel of the exaggeration ends the section with nothing drawn; the
// contour map tool goes on to its next pass without a traceback.
TEST_F(ExampleSection, CancelOfTheExaggerationEndsTheSectionOnly) {
    select(1082, GEOISOL::kHeadSections);
    ok();
    select(1053, position("h", "h_202007.01"));
    ok();
    ok();      // the whole model
    cancel();  // no labels
    cancel();  // the exaggeration
    cancel();  // the kind menu of the next pass: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(tracebackNames().empty()) << ::testing::PrintToString(tracebackNames());
    EXPECT_FALSE(SECTIONS::SECTION.drawn);
}

// The same section along a trace file: row31.cut, written by the line file
// writer into the isoline folder, read by the contour map tool's trace
// reader and chosen in its file selector.
TEST_F(ExampleSection, HeadsAlongATraceFileThroughTheMagnifier) {
    GEOISOL::toolServices().isopcut = TLV::ISOPCUT;
    std::string folder;
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geoout", folder, status));
    fs::create_directories(folder + "isoline");
    const std::string file = folder + "isoline/row31.cut";
    const std::array<double, 2> x = {kX0 + kTraceFrom, kX0 + kTraceTo}, y = {kY0 + kTraceY, kY0 + kTraceY};
    int32_t pen = 1;
    TLV::ISOBLNWT(file, 2, pen, 0.0f, 1, 0, 0, "row31", x, y, status);
    ASSERT_EQ(status, 0);
    TLV::ISOBLNWT(file, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    ASSERT_EQ(status, 0);
    PLATFORM::Raster shown;
    session([this] { ok(); }, shown);  // the trace file selector: row31.cut
    if (HasFatalFailure()) return;
    checkTheSection();
}

}  // namespace
