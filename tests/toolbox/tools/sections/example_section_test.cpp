// A vertical section of the bundled example's whole run through the contour
// map tool: "Sections h" of the saved heads of 1 July 2020 along a line
// given to the tool's trace hook, across the magnifier around the well
// field. The section shown in the display loop is saved as a line file
// through the save-as and read back by the independent reader; its columns
// are checked against the example's grid (cells of 100 m, the magnifier's
// of 33.3 m), its layer surfaces and kf labels against the parameter tables
// read by shapelib. The picture is kept for a person to look at; it is
// drawn without the program's start (with the tool box's default letter
// height, not the installation's), so the page's pictures are made by the
// real-window test's sessions instead. With its annotations the same
// section carries velocity arrows and the column numbers of the row.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "toolbox/tools/contour/contour_install.h"
#include "tests/support/picture_check.h"
#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/sections/geocut.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/measured/isohcut.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/plot_readers.h"
#include "tests/support/section_exports.h"
#include "tests/support/section_trace.h"
#include "toolbox/tools/sections/sections_install.h"
#include "toolbox/tools/gis/tlvother.h"
#include "toolbox/program/talveron_install.h"
#include "toolbox/plotexport/shpsettings.h"
#include "toolbox/base/tlv_files.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

using sectiontrace::kLupeFrom;
using sectiontrace::kLupeTo;
using sectiontrace::kTraceFrom;
using sectiontrace::kTraceTo;
using sectiontrace::kTraceY;
using sectiontrace::kX0;
using sectiontrace::kY0;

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
        GEOISOL::toolServices().isopcut = sectiontrace::row31;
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
        cancel();  // "Color of velocity arrows": none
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
        EXPECT_TRUE(boxShown("example.mg saved"));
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
    // The labelled section with arrows up to File, Save...; shown runs in
    // the window before the menu is chosen.
    void labelledSectionToSave(const std::function<void()>& shown = {});
    // Geoisol over the scripted session: it ends 0, every event taken.
    void runSession() {
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    }
    fs::path find(const std::string& name) const {
        for (const auto& e : fs::recursive_directory_iterator(project_))
            if (e.path().filename() == name) return e.path();
        return {};
    }
};

using SECTIONEXPORTS::DxfEntity;
using SECTIONEXPORTS::dxfEntities;
using SECTIONEXPORTS::dxfLayerName;

// The section with its kf labels, head line and velocity arrows saved as
// a line file, then exported as DXF and as shapefiles: each export holds
// what the window draws, every layer of the line file with its elements
// (the layers' columns with their kf labels, the terrain, the head line,
// the arrows, the column numbers), read back by ezdxf and GDAL (DXF) and
// by shapelib and GDAL (shapefiles), and its box names the files written.
// The session up to the section of row 31 shown with its kf labels, the
// head line of layers 1 to 2 and red velocity arrows, exaggerated 10
// times, and File, Save... chosen; the exports as the program installs
// them at its start (the trace along row 31 again).
void ExampleSection::labelledSectionToSave(const std::function<void()>& shown) {
    TLV::installAll();
    GEOISOL::toolServices().isopcut = sectiontrace::row31;
    select(1082, GEOISOL::kHeadSections);  // Sections h
    ok();
    select(1053, position("h", "h_202007.01"));
    ok();
    ok();              // the whole model
    select(1082, 1);   // labels: kf
    ok();
    type(1002, "10");  // exaggeration 10
    ok();
    select(1106, 1);  // the heads of layers 1
    select(1106, 2);  // to 2
    ok();
    select(1082, 2);  // the arrows in red
    ok();
    ok();  // the saved velocities
    type(10881, "100");
    type(10891, "200");
    ok();
    if (shown) look(shown);
    window().menu(TLV::kMenuFile, 2);
}

// Return at the name the save box proposes for the section, the saved
// array's with its point ("h_202007.01_row 31_mg1_mg2"), saves the section
// as that graphic file, the one the page's file line names; an empty name
// brings the box back and saves nothing.
TEST_F(ExampleSection, ReturnAtTheProposedNameSavesTheSection) {
    std::string fileLine;
    labelledSectionToSave([&] { fileLine = FIXEDTEXT::trimRight(TLV::DRAW.shownFileName); });
    type(1052, "");
    ok();      // nothing: the box again
    ok();      // the proposal
    cancel();  // the save box: done
    cancel();  // the kind menu: the end
    window().shownDialogs.clear();
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    const std::string name = "h_202007.01_row 31_mg1_mg2";
    std::vector<std::string> proposed;
    for (const auto& d : window().shownDialogs)
        if (d.templateId == 208 && d.text(1051).find("File save as:") != std::string::npos)
            proposed.push_back(FIXEDTEXT::trimRight(d.text(1052)));
    // The box shown three times, each with the name and its extension.
    EXPECT_EQ(proposed, std::vector<std::string>(3, name + ".tlv"));
    const fs::path saved = project_ / "isoline" / (name + ".tlv");
    EXPECT_TRUE(fs::exists(saved)) << ::testing::PrintToString(boxTexts());
    EXPECT_GT(fs::exists(saved) ? fs::file_size(saved) : 0u, 0u);
    EXPECT_TRUE(boxShown("isoline/" + name + ".tlv saved")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(fileLine.ends_with("isoline/" + name + ".tlv")) << fileLine;
    // No file of the name without the extension, nor of an empty name.
    for (const auto& e : fs::directory_iterator(project_ / "isoline")) {
        const std::string n = e.path().filename().string();
        EXPECT_TRUE(n == name + ".tlv" || (n != ".tlv" && n.rfind("h_202007.01_row", 0) != 0)) << n;
    }
}

TEST_F(ExampleSection, TheSectionsDxfAndShapefilesHoldWhatTheWindowDraws) {
    // The shapefiles by the layers' names and by their numbers: the point
    // files of both carry the texts.
    for (const bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "the layers' names" : "the layers' numbers");
        // The column numbers the window writes by its letters (22.6 m wide,
        // TheExportsOfTheSavedSectionHoldWhatTheWindowDraws).
        std::multiset<std::string> numbers;
        labelledSectionToSave([&] {
            numbers = SECTIONEXPORTS::shownWith(SECTIONEXPORTS::drawingOfBlock(), SECTIONEXPORTS::windowLetterByHand())
                          .layers["Indices"]
                          .texts;
        });
        type(1052, "sec.lin");
        ok();
        ok();  // the window and exaggeration as they are
        type(1052, "sec.dxf");
        ok();
        ok();  // the window and exaggeration
        // The plot settings: A0 at 1:2500, at which the file's letters
        // would fit every column number of the magnifier's columns of 33 m:
        // the file holds those the window writes.
        select(1117, 1);
        type(1115, "2500");
        ok();
        ok();  // the settings shown again with the plot's size at that scale
        type(1052, "sec.shp");
        ok();
        ok();  // the window and exaggeration (the window's 10)
        ok();  // the shapefile settings
        cancel();  // the save box
        cancel();  // the kind menu: the end
        SHAPE::SETTINGS.extshape = extended;
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
        SHAPE::SETTINGS.extshape = false;
        ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());

        // What the window draws, as the line file holds it (of the column
        // numbers those it writes): per layer its
        // areas, lines and texts.
        const fs::path lin = find("sec.lin");
        ASSERT_FALSE(lin.empty());
        const LineFile f = readLineFile(lin.string());
        struct Drawn {
            size_t areas = 0, lines = 0;
            std::multiset<std::string> texts;
            std::vector<std::pair<double, double>> linePoints;
        };
        std::map<std::string, Drawn> drawn;
        {
            std::string layer;
            for (const LineElement& e : f.elements) {
                if (e.kind == -1) {
                    if (!e.text.empty() && e.text[0] != '\x1b') layer = FIXEDTEXT::trimRight(e.text);
                    continue;
                }
                if (layer.empty()) continue;
                Drawn& d = drawn[layer];
                if (e.kind == 1) ++d.areas;
                if (e.kind == 0) {
                    ++d.lines;
                    for (size_t k = 0; k < e.x.size(); ++k) d.linePoints.push_back({e.x[k], e.y[k]});
                }
                if (e.kind == 3) d.texts.insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)));
            }
        }
        for (const char* layer : {"MGWL", "Terrain", "h", "migration-v (m/d)", "Indices"})
            EXPECT_TRUE(drawn.count(layer)) << layer;
        ASSERT_GT(drawn["MGWL"].areas, 100u);
        ASSERT_EQ(drawn["MGWL"].texts.size(), drawn["MGWL"].areas);
        ASSERT_GT(drawn["migration-v (m/d)"].lines, 5u);
        ASSERT_EQ(drawn["Indices"].texts.size(), 39u);
        ASSERT_EQ(numbers.size(), 18u);
        drawn["Indices"].texts = numbers;
        const fs::path folder = lin.parent_path();

        // The DXF: the layer files its list names, read by ezdxf.
        const fs::path dxl = folder / "sec.dxl";
        ASSERT_TRUE(fs::exists(dxl)) << ::testing::PrintToString(boxTexts());
        std::vector<fs::path> dxfFiles;
        {
            std::istringstream in(readText(dxl.string()));
            for (std::string line; std::getline(in, line);)
                if (line.rfind("sec", 0) == 0) dxfFiles.push_back(folder / FIXEDTEXT::trimRight(line.substr(0, 32)));
        }
        ASSERT_GE(dxfFiles.size(), 5u) << readText(dxl.string()) << ::testing::PrintToString(boxTexts());
        for (const fs::path& d : dxfFiles) EXPECT_TRUE(fs::exists(d)) << d;
        // The section's frames are drawn by no element: no layer of objects
        // without one is made or said, and the layer files are numbered
        // from 01 without a gap (the list names every file written).
        EXPECT_FALSE(boxShown("Objects without layer found")) << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(readText(dxl.string()).find("tlvself"), std::string::npos) << readText(dxl.string());
        for (size_t k = 0; k < dxfFiles.size(); ++k) {
            const std::string number = std::to_string(k + 1);
            EXPECT_EQ(dxfFiles[k].filename().string(), "sec" + std::string(number.size() < 2 ? "0" : "") + number + ".dxf");
        }
        EXPECT_TRUE(boxShown("isoline/sec.dxl and its " + std::to_string(dxfFiles.size()) + " layer files " +
                             dxfFiles.front().filename().string() + " to " + dxfFiles.back().filename().string() + " saved"))
            << ::testing::PrintToString(boxTexts());
        bool tabled = false;
        const std::vector<DxfEntity> entities = dxfEntities(dxfFiles, folder, tabled);
        EXPECT_TRUE(tabled) << "every entity's layer in its file's LAYER table";
        for (const auto& [layer, d] : drawn) {
            SCOPED_TRACE(layer);
            const std::string name = dxfLayerName(layer);
            std::multiset<std::string> texts;
            size_t shapes = 0;
            // (a layer's entities of each colour on a layer of their own, its
            // name and "_" with a number)
            const auto onLayer = [&](const DxfEntity& e) { return e.layer == name || e.layer.rfind(name + "_", 0) == 0; };
            for (const DxfEntity& e : entities) {
                if (!onLayer(e)) continue;
                if (e.type == "TEXT") texts.insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)));
                else ++shapes;
            }
            EXPECT_EQ(texts, d.texts);
            EXPECT_GE(shapes, d.areas + d.lines);
        }
        // The head line, point by point at its place in the drawing: the
        // distance along the section and the height stretched 10 times (the
        // line file holds three decimals).
        {
            const std::vector<LineElement> heads = lineFileLayer(f, "h");
            ASSERT_EQ(heads.size(), 1u);
            const LineElement& h = heads[0];
            const DxfEntity* line = nullptr;
            for (const DxfEntity& e : entities)
                if ((e.layer == "h" || e.layer.rfind("h_", 0) == 0) && (line == nullptr || e.points.size() > line->points.size()))
                    line = &e;
            ASSERT_NE(line, nullptr);
            ASSERT_EQ(line->points.size(), h.x.size());
            double dx = 0.0, dy = 0.0;
            for (size_t k = 0; k < h.x.size(); ++k) {
                dx = std::max(dx, std::abs(line->points[k].first - h.x[k]));
                dy = std::max(dy, std::abs(line->points[k].second - 10.0 * h.y[k]));
            }
            EXPECT_LT(dx, 1e-2);
            EXPECT_LT(dy, 1e-2);
        }

        // The shapefiles the listing names, read by shapelib: per layer the
        // areas as polygons, the texts as points carrying them, the lines.
        const fs::path shl = folder / "sec.shl";
        ASSERT_TRUE(fs::exists(shl)) << ::testing::PrintToString(boxTexts());
        std::vector<fs::path> shapefiles;
        {
            std::istringstream in(readText(shl.string()));
            std::string line;
            std::getline(in, line);  // the heading
            // A line per shapefile: its name in the first 32 columns.
            for (; std::getline(in, line);) {
                const std::string name = FIXEDTEXT::trimRight(line.substr(0, std::min<size_t>(32, line.size())));
                if (!name.empty() && name.find(".shp") != std::string::npos) shapefiles.push_back(folder / name);
            }
        }
        ASSERT_FALSE(shapefiles.empty()) << readText(shl.string());
        EXPECT_TRUE(boxShown("isoline/sec.shl and its " + std::to_string(shapefiles.size()) + " shapefiles " +
                             shapefiles.front().filename().string() + " to " + shapefiles.back().filename().string() +
                             " saved"))
            << ::testing::PrintToString(boxTexts());
        std::map<std::string, Drawn> written;
        for (const fs::path& s : shapefiles) {
            SCOPED_TRACE(s.string());
            const std::string stem = (s.parent_path() / s.stem()).string();
            SHPHandle shp = SHPOpen(stem.c_str(), "rb");
            DBFHandle dbf = DBFOpen(stem.c_str(), "rb");
            ASSERT_NE(shp, nullptr);
            ASSERT_NE(dbf, nullptr);
            int count = 0, type = 0;
            SHPGetInfo(shp, &count, &type, nullptr, nullptr);
            const int layerField = DBFGetFieldIndex(dbf, "LAYER"), textField = DBFGetFieldIndex(dbf, "TEXT");
            EXPECT_GE(layerField, 0);
            for (int r = 0; r < count && layerField >= 0; ++r) {
                Drawn& d = written[DBFReadStringAttribute(dbf, r, layerField)];
                if (type == SHPT_POLYGON) ++d.areas;
                if (type == SHPT_ARC) ++d.lines;
                if (type == SHPT_POINT && textField >= 0) {
                    const std::string t = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(DBFReadStringAttribute(dbf, r, textField)));
                    if (!t.empty()) d.texts.insert(t);
                }
            }
            DBFClose(dbf);
            SHPClose(shp);
            if (OGRINFO::available()) {
                const std::string out = OGRINFO::read(s, folder / (s.filename().string() + ".ogr.txt"));
                EXPECT_NE(out.find("Feature Count: " + std::to_string(count)), std::string::npos) << out.substr(0, 400);
            }
        }
        for (const auto& [layer, d] : drawn) {
            SCOPED_TRACE(layer);
            ASSERT_TRUE(written.count(layer));
            EXPECT_EQ(written[layer].areas, d.areas);
            EXPECT_EQ(written[layer].texts, d.texts);
            EXPECT_GE(written[layer].lines, d.lines);
        }
    }
}

// The same section exported as DGN at the exaggeration 1, typed in place
// of the window's 10 the box proposes: read back by GDAL, it holds the kf labels of every layer column, and
// its head line lies at the true heights of the line file (98.923 m at
// the section's start, not ten times that), inside the section's height
// range of 20 to 100 m.
TEST_F(ExampleSection, TheSectionsDgnHoldsItsLabelsAtTrueHeights) {
    ASSERT_TRUE(OGRINFO::available());
    labelledSectionToSave();
    type(1052, "sec.lin");
    ok();
    ok();  // the window and exaggeration as they are
    type(1052, "sec.dgn");
    ok();
    type(1141, "1");  // the exaggeration 1 in place of the window's 10
    ok();      // the window
    ok();      // the DGN settings
    ok();      // the levels stay (no)
    cancel();  // dgncolor.tab is not edited (no)
    cancel();  // the save box
    cancel();  // the kind menu: the end
    runSession();
    if (HasFatalFailure()) return;
    const fs::path lin = find("sec.lin"), dgn = find("sec.dgn");
    ASSERT_FALSE(lin.empty());
    ASSERT_FALSE(dgn.empty()) << ::testing::PrintToString(boxTexts());
    // The section's frames are drawn by no element: no level of objects
    // without a layer in the level list, none said.
    EXPECT_FALSE(boxShown("Objects without layer found")) << ::testing::PrintToString(boxTexts());
    const fs::path ind = find("sec.ind");
    ASSERT_FALSE(ind.empty());
    EXPECT_EQ(readText(ind.string()).find("tlvself"), std::string::npos) << readText(ind.string());
    EXPECT_NE(readText(ind.string()).find("MGWL"), std::string::npos) << readText(ind.string());
    const LineFile f = readLineFile(lin.string());
    std::multiset<std::string> labels;
    for (const LineElement& e : lineFileLayer(f, "MGWL"))
        if (e.kind == 3) labels.insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)));
    ASSERT_GT(labels.size(), 100u);
    const std::string out = OGRINFO::read(dgn, dgn.parent_path() / "sec.dgn.txt");
    std::multiset<std::string> texts;
    std::vector<std::pair<double, double>> points;
    double ylo = 1e30, yhi = -1e30;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (const size_t t = line.find("Text (String) = "); t != std::string::npos) {
            const std::string text = line.substr(t + 16);
            if (labels.count(text)) texts.insert(text);
        }
        if (const size_t at = line.find("LINESTRING ("); at != std::string::npos) {
            std::istringstream pts(line.substr(at + 12));
            for (std::string p; std::getline(pts, p, ',');) {
                double x = 0, y = 0;
                if (std::sscanf(p.c_str(), "%lf %lf", &x, &y) == 2) {
                    points.push_back({x, y});
                    ylo = std::min(ylo, y);
                    yhi = std::max(yhi, y);
                }
            }
        }
    }
    EXPECT_EQ(texts, labels) << out.substr(0, 2000);
    // Every line within the section's true height range (the frame on it).
    EXPECT_GE(ylo, 20.0 - 1e-3);
    EXPECT_LE(yhi, 100.0 + 1e-3);
    const std::vector<LineElement> heads = lineFileLayer(f, "h");
    ASSERT_EQ(heads.size(), 1u);
    // Its points at their true heights, within the design file's
    // resolution: the first, middle and last of the head line.
    const LineElement& h = heads[0];
    for (const size_t k : {size_t{0}, h.x.size() / 2, h.x.size() - 1}) {
        double nearest = 1e30;
        for (const auto& [x, y] : points) nearest = std::min(nearest, std::hypot(x - h.x[k], y - h.y[k]));
        EXPECT_LT(nearest, 0.01) << "the head line at " << h.x[k] << ", " << h.y[k];
    }
}

// The section's DGN, in a project without its work folder, at the map's
// default scale and at a large one: at
// 1:10000 the frame's margins (three letters of 1.75 mm, 52.5 m) reach
// below the height 0 of the section, and the design file still holds every
// element, with the coordinate frame or without. Read back by GDAL, the
// head line lies where the line file has it within the file's resolution
// of 1 cm in each axis at both scales.
TEST_F(ExampleSection, TheSectionsDgnHoldsTheSectionAtEveryScale) {
    ASSERT_TRUE(OGRINFO::available());
    bool first = true;
    for (const auto& [scale, frame] : {std::pair{"10000", false}, {"10000", true}, {"2000", false}, {"2000", true}}) {
        SCOPED_TRACE(std::string(scale) + (frame ? " with" : " without") + " the coordinate frame");
        const fs::path scratch = fs::path(VELDRA_TEST_OUTPUT) / "sections" / ("dgn" + std::string(scale) + (frame ? "f" : ""));
        fs::create_directories(scratch);
        labelledSectionToSave();
        type(1052, "sec.lin");
        ok();
        ok();  // the window and exaggeration as they are
        type(1052, "sec.dgn");
        ok();
        type(1141, "1");  // the true heights, in place of the window's 10
        ok();  // the window
        type(1115, scale);
        check(1127, frame);
        ok();  // the DGN settings
        const bool asked = first;
        std::string question;
        if (asked) {  // asked once in a session
            // The levels stay (no), the question's texts kept.
            window().action([this, &question] {
                PLATFORM::Dialog* d = window().openNow;
                ASSERT_NE(d, nullptr);
                for (const auto& c : d->controls()) question += c.text + "|";
                PLATFORM::Dialog::Action a;
                a.kind = PLATFORM::Dialog::Action::Press;
                a.control = PLATFORM::kOk;
                d->userAction(a);
            });
            cancel();  // dgncolor.tab is not edited (no)
        }
        first = false;
        cancel();  // the save box
        cancel();  // the kind menu: the end
        // A project as a new user writes it has no work folder yet.
        std::string tmp;
        int32_t status = -1;
        ASSERT_TRUE(TLV::folderOf("geotmp", tmp, status));
        fs::remove_all(tmp);
        std::vector<double> w1(1500000), w2(1500000);
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
        const fs::path lin = find("sec.lin"), dgn = find("sec.dgn");
        ASSERT_FALSE(lin.empty());
        ASSERT_FALSE(dgn.empty()) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(fs::is_directory(tmp));
        // The level list named from the project folder, as every "saved".
        if (asked) {
            EXPECT_NE(question.find("isoline/sec.ind saved, do you want to change the levels?"), std::string::npos)
                << question;
        }
        const std::string out = OGRINFO::read(dgn, scratch / "sec.dgn.txt");
        std::vector<std::pair<double, double>> points;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (const size_t at = line.find("LINESTRING ("); at != std::string::npos) {
                std::istringstream pts(line.substr(at + 12));
                for (std::string p; std::getline(pts, p, ',');) {
                    double x = 0, y = 0;
                    if (std::sscanf(p.c_str(), "%lf %lf", &x, &y) == 2) points.push_back({x, y});
                }
            }
        }
        const std::vector<LineElement> heads = lineFileLayer(readLineFile(lin.string()), "h");
        ASSERT_EQ(heads.size(), 1u);
        const LineElement& h = heads[0];
        for (size_t k = 0; k < h.x.size(); ++k) {
            double nearest = 1e30;
            for (const auto& [x, y] : points)
                nearest = std::min(nearest, std::max(std::fabs(x - h.x[k]), std::fabs(y - h.y[k])));
            ASSERT_LT(nearest, 0.01) << "the head line at " << h.x[k] << ", " << h.y[k];
        }
        // The clay's kf labels ("5-8", the clay from 62 m to 70 m, 8 m
        // thick) centred on the clay's middle height of 66 m, as the window
        // and the shapefiles place them: a design file's text stands at its
        // lower left corner, GDAL's point, half its height below the middle.
        // The heights by hand: the letters of 1.75 mm (17.5 m at 1:10000,
        // 3.5 m at 1:2000), a label of 3 letters fitted to its piece w at
        // min(1, 6/7 w / (3 x 17.5 m)) of them: at 1:10000 17.5 m on the
        // pieces of 100 m, 14.29 m on the last of 50 m and 9.52 m on the
        // magnifier's of 33.3 m, the corner 57.25 m, 58.86 m and 61.24 m,
        // below the clay where the label is higher than the clay; at 1:2000
        // 3.5 m on every piece, the corner at 64.25 m.
        {
            const double letter = std::string(scale) == "10000" ? 17.5 : 3.5;
            std::vector<double> corners;
            for (const double w : {100.0, 50.0, 100.0 / 3.0})
                corners.push_back(66.0 - 0.5 * letter * std::min(1.0, 6.0 / 7.0 * w / (3.0 * letter)));
            std::istringstream labels(out);
            bool clay = false;
            int32_t centred = 0;
            for (std::string line; std::getline(labels, line);) {
                if (line.find("Text (String) = ") != std::string::npos) clay = line.ends_with("= 5-8");
                if (const size_t at = line.find("POINT ("); clay && at != std::string::npos) {
                    double x = 0, y = 0;
                    ASSERT_EQ(std::sscanf(line.c_str() + at + 7, "%lf %lf", &x, &y), 2) << line;
                    EXPECT_TRUE(std::any_of(corners.begin(), corners.end(), [&](double c) { return std::fabs(y - c) < 0.011; }))
                        << "the label's corner at " << x << ", " << y;
                    ++centred;
                    clay = false;
                }
            }
            EXPECT_EQ(centred, 41);
        }
        fs::remove(lin);
        fs::remove(dgn);
        fs::remove_all(scratch);
    }
}

// The section saved from its window as a line file and as a graphic file,
// then exported from the saved file by Tlvtogis through its save-as box,
// as a user exports a saved section: the DXF and the shapefiles at the
// section's exaggeration of 10, which every format proposes, the DGN at
// the exaggeration 1 typed in its box (rebuilt from the saved heights),
// each at 1:10000 and at 1:2500. Each holds what the window drew, layer by
// layer: the layers' columns and their MG:kf labels, the terrain and the
// bottom, the head line, the velocity arrows and the column numbers, every
// line point by point (the DXF and the shapefiles at the drawn heights,
// ezdxf and shapelib; the DGN at a tenth of them, GDAL), and the same texts by every
// route and at every scale: those the window writes by its letters. The
// headless window's letters are 22.6 m wide at this section's scale (by
// hand from its size, windowLetterByHand), so of the column numbers only
// those of one digit stand in the magnifier's columns of 33.3 m (1 to 9),
// and every one in the columns of 100 m (22 to 25, 36 to 40); the others
// are left out of every file, whose own letters (17.5 m high at 1:10000,
// 4.4 m at 1:2500) do not decide it. The column numbers' leading blanks
// (which the line file does not keep) take no room. A loaded section was
// taken as built at the exaggeration 1 while its block held heights
// stretched 10 times: the DXF was rebuilt stretched a hundred times and
// clipped away, the DGN and the shapefiles held nothing or the coordinates
// alone, each "saved"; the graphic file's DXF held 9 column numbers at
// 1:10000, the line file's 39.
TEST_F(ExampleSection, TheExportsOfTheSavedSectionHoldWhatTheWindowDraws) {
    ASSERT_TRUE(OGRINFO::available());
    SECTIONEXPORTS::Drawing drawn;
    double letter = 0.0, planWidth = 0.0;
    float kept = 0.0f;
    std::string caption;
    labelledSectionToSave([&] {
        drawn = SECTIONEXPORTS::drawingOfBlock();
        letter = SECTIONEXPORTS::windowLetterByHand();
        kept = TLV::DRAW.fitLetterWidth;
        caption = FIXEDTEXT::trimRight(TLV::BLOCK.title);
        planWidth = TLV::DRAW.plan.xmax - TLV::DRAW.plan.xmin;
    });
    type(1052, "sec.lin");
    ok();
    ok();  // the window and exaggeration as they are
    type(1052, "sec.tlv");
    ok();
    cancel();  // the save box
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    // The window's drawing: the labels of 41 pieces of three layers (the
    // kf of the parameter tables, checkTheSection), the head line, 39
    // arrows, the column numbers.
    ASSERT_EQ(drawn.layers["MGWL"].texts.size(), 3u * 41u);
    ASSERT_EQ(drawn.layers["MGWL"].areas, 3u * 41u);
    ASSERT_EQ(drawn.layers["h"].lines.size(), 1u);
    ASSERT_EQ(drawn.layers["migration-v (m/d)"].lines.size(), 39u);
    ASSERT_EQ(drawn.layers["Indices"].texts.size(), 39u);
    for (const char* layer : {"Terrain", "Bottom", "Stauer"}) ASSERT_TRUE(drawn.layers.count(layer)) << layer;
    // What the window writes: its letters as the hand gives them, every
    // MG:kf label (fitted to its piece) and the column numbers that fit.
    EXPECT_NEAR(letter, 22.6, 0.05);
    EXPECT_NEAR(kept, letter, 1e-3 * letter);
    const SECTIONEXPORTS::Drawing shown = SECTIONEXPORTS::shownWith(drawn, letter);
    EXPECT_EQ(shown.layers.at("MGWL").texts, drawn.layers["MGWL"].texts);
    const std::multiset<std::string> numbers = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",
                                                "22", "23", "24", "25", "36", "37", "38", "39", "40"};
    EXPECT_EQ(shown.layers.at("Indices").texts, numbers);
    // The caption the window writes below the frame: its 67 letters of
    // 22.6 m take 1514 m of the plan window's 3000 m (the trace's 2000 m
    // rounded); every export holds it once, at 1:10000 as at 1:2500.
    EXPECT_EQ(caption, "Cross section from 4592050.00, 5713050.00 to 4594050.00, 5713050.00");
    EXPECT_NEAR(planWidth, 3000.0, 1.0);
    EXPECT_LT(67.0 * letter, planWidth);
    const fs::path folder = project_ / "isoline";
    bool first = true;
    // Per route and scale the texts of each layer in the DXF, the DGN and
    // the shapefiles, all alike.
    std::map<std::string, std::map<std::string, std::multiset<std::string>>> routes;
    for (const std::string scale : {"10000", "2500"})
    for (const std::string graphic : {"sec.lin", "sec.tlv"}) {
        SCOPED_TRACE(graphic + " at 1:" + scale);
        const std::string stem = (graphic == "sec.lin" ? "fromlin" : "fromtlv") + scale;
        type(1052, stem + ".dxf");
        ok();
        ok();  // the window and exaggeration (10, as it is)
        // At 1:2500 with the coordinates, which carry the caption.
        const bool coordinates = scale == "2500";
        select(1117, 1);  // A0
        type(1115, scale);
        check(1127, coordinates);
        ok();
        ok();  // the settings shown again with the plot's size at that scale
        type(1052, (folder / graphic).string());  // the next graphic: the same again
        ok();
        type(1052, stem + ".dgn");
        ok();
        type(1141, "1");  // the true heights, rebuilt from the saved ones
        ok();  // the window
        type(1115, scale);
        check(1127, coordinates);
        ok();  // the DGN settings
        if (first) {  // asked once in a session
            ok();      // the levels stay (no)
            cancel();  // dgncolor.tab is not edited (no)
        }
        first = false;
        type(1052, (folder / graphic).string());
        ok();
        type(1052, stem + ".shp");
        ok();
        ok();      // the window and exaggeration (the window's 10)
        ok();      // the shapefile settings
        cancel();  // the next graphic: the end
        std::string file = (folder / graphic).string();
        GIS::TLVTOGIS(file, w1, w2, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown("isoline/" + stem + ".dgn saved")) << ::testing::PrintToString(boxTexts());
        // The window's letters, taken for the loaded graphic as its window
        // would show it.
        EXPECT_NEAR(TLV::DRAW.fitLetterWidth, letter, 1e-3 * letter);

        // The DXF layer files, read by ezdxf, at the drawn heights.
        const std::vector<fs::path> dxf = SECTIONEXPORTS::dxfLayerFiles(folder / (stem + ".dxl"));
        ASSERT_GE(dxf.size(), 7u) << readText((folder / (stem + ".dxl")).string());
        bool tabled = false;
        const std::vector<SECTIONEXPORTS::DxfEntity> entities = dxfEntities(dxf, folder, tabled);
        SECTIONEXPORTS::expectDxfHolds(shown, entities, 1e-2);
        EXPECT_TRUE(tabled);
        // The caption stands on the coordinates layer (the page's frame and
        // texts): once with it, not at all without it.
        EXPECT_EQ(std::count_if(entities.begin(), entities.end(),
                                [&](const SECTIONEXPORTS::DxfEntity& e) {
                                    return e.type == "TEXT" && FIXEDTEXT::trimRight(e.text) == caption;
                                }),
                  coordinates ? 1 : 0)
            << "the caption in the DXF";
        // (a layer's entities of each colour on a layer of their own, its
        // name and "_" with a number)
        for (const char* layer : {"Indices", "MGWL"}) {
            auto& texts = routes["dxf " + scale + " " + graphic][layer];
            for (const SECTIONEXPORTS::DxfEntity& e : entities)
                if (e.type == "TEXT" && (e.layer == layer || e.layer.rfind(std::string(layer) + "_", 0) == 0))
                    texts.insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)));
        }

        // The design file, read by GDAL, at true heights (the file's
        // resolution of 1 cm); the column numbers the window leaves out are
        // in no text of it.
        const SECTIONEXPORTS::DgnListing dgn =
            SECTIONEXPORTS::dgnListing(OGRINFO::read(folder / (stem + ".dgn"), folder / (stem + ".dgn.txt")));
        SECTIONEXPORTS::expectDgnHolds(shown, dgn, 0.1, 1e-2);
        for (const std::string left : {"11", "15", "21", "26", "29"}) EXPECT_EQ(dgn.texts.count(left), 0u) << left;
        EXPECT_EQ(dgn.texts.count(caption), coordinates ? 1u : 0u) << "the caption in the DGN";

        // The shapefiles, read by shapelib, at the drawn heights: per layer its
        // areas as polygons, its texts as points carrying them, its lines.
        std::map<std::string, SECTIONEXPORTS::Layer> written;
        for (const SECTIONEXPORTS::ShapefileRecord& r : SECTIONEXPORTS::shapefileRecords(folder / (stem + ".shl"))) {
            SECTIONEXPORTS::Layer& l = written[r.layer];
            if (r.shapeType == SHPT_POLYGON) ++l.areas;
            if (r.shapeType == SHPT_POINT && r.hasText) l.texts.insert(r.text);
            if (r.shapeType == SHPT_ARC) l.lines.push_back(r.points);
        }
        size_t captions = 0;
        for (const auto& [layer, l] : written) captions += l.texts.count(caption);
        EXPECT_EQ(captions, 1u) << "the caption in the shapefiles";
        for (const auto& [layer, d] : shown.layers) {
            SCOPED_TRACE("shapefiles, layer " + layer);
            ASSERT_TRUE(written.count(layer));
            EXPECT_EQ(written[layer].areas, d.areas);
            EXPECT_EQ(written[layer].texts, d.texts);
            routes["shp " + scale + " " + graphic][layer] = written[layer].texts;
            // Each line inside the frame with its points (those crossing
            // it are clipped).
            size_t found = 0, inside = 0;
            for (const SECTIONEXPORTS::Points& p : d.lines) {
                if (!std::all_of(p.begin(), p.end(), [&](const auto& q) { return drawn.inside(q.first, q.second); }))
                    continue;
                ++inside;
                if (std::any_of(written[layer].lines.begin(), written[layer].lines.end(),
                                [&](const SECTIONEXPORTS::Points& w) { return SECTIONEXPORTS::samePoints(w, p, 1.0, 1e-2); }))
                    ++found;
            }
            EXPECT_EQ(found, inside);
        }
    }
    // The column numbers and the labels alike by every route and scale.
    for (const auto& [route, layers] : routes) {
        SCOPED_TRACE(route);
        const auto texts = [&](const std::string& layer) {
            const auto found = layers.find(layer);
            return found == layers.end() ? std::multiset<std::string>{} : found->second;
        };
        EXPECT_EQ(texts("Indices"), numbers);
        EXPECT_EQ(texts("MGWL"), drawn.layers["MGWL"].texts);
    }
    EXPECT_EQ(routes.size(), 8u);
}

// The lines and texts of one layer of a shapefile export, as shapelib
// reads the shapefiles its listing names.
struct ShapefileLayer {
    std::vector<SECTIONEXPORTS::Points> lines;
    std::multiset<std::string> texts;
};
ShapefileLayer shapefileLayer(const fs::path& shl, const std::string& layer) {
    ShapefileLayer out;
    for (const SECTIONEXPORTS::ShapefileRecord& r : SECTIONEXPORTS::shapefileRecords(shl)) {
        if (r.layer != layer) continue;
        if (r.shapeType == SHPT_POINT && r.hasText) out.texts.insert(r.text);
        if (r.shapeType == SHPT_ARC) out.lines.push_back(r.points);
    }
    return out;
}

// The coordinate frame of a section's export, read from its lines at true
// heights (a DXF's heights divided by its exaggeration): the plan
// window's frame (a closed rectangle of five points), the whole grid lines
// across it (two points from one side to the other) and every other line
// inside it (a cross's arm, a tick), each point rounded to 1 cm.
struct CoordinateFrame {
    std::vector<SECTIONEXPORTS::Points> frames;
    std::set<std::pair<char, long>> grid;  // 'x' and the distance, 'y' and the height, in cm
    size_t pieces = 0;
};
CoordinateFrame coordinateFrame(const std::vector<SECTIONEXPORTS::Points>& lines, double exaggeration, double x0,
                                double x1, double y0, double y1) {
    CoordinateFrame f;
    const auto cm = [](double v) { return std::lround(100.0 * v); };
    const auto near = [&](double a, double b) { return cm(a) == cm(b); };
    for (SECTIONEXPORTS::Points p : lines) {
        for (auto& q : p) q.second /= exaggeration;
        const bool inside = std::all_of(p.begin(), p.end(), [&](const auto& q) {
            return q.first >= x0 - 0.01 && q.first <= x1 + 0.01 && q.second >= y0 - 0.01 && q.second <= y1 + 0.01;
        });
        if (!inside) continue;
        if (p.size() == 5) {
            f.frames.push_back(p);
            continue;
        }
        if (p.size() == 2 && near(p[0].first, p[1].first) &&
            ((near(p[0].second, y0) && near(p[1].second, y1)) || (near(p[0].second, y1) && near(p[1].second, y0)))) {
            f.grid.insert({'x', cm(p[0].first)});
        } else if (p.size() == 2 && near(p[0].second, p[1].second) &&
                   ((near(p[0].first, x0) && near(p[1].first, x1)) || (near(p[0].first, x1) && near(p[1].first, x0)))) {
            f.grid.insert({'y', cm(p[0].second)});
        } else {
            ++f.pieces;
        }
    }
    return f;
}

// The section of row 31 exaggerated 10 times, its window showing the
// coordinate grid by crosses at its nodes, exported as DXF (with the
// coordinates, at 1:10000 on A0) and as shapefiles by the window's
// File, Save... and by Tlvtogis from its saved line file: each of the
// four holds the window's coordinate frame, as the page's rule gives it by
// hand. The window's plan window is the trace's 4592050 to 4594050 m
// rounded to 4592000 to 4595000 m, 3000 m, which is no short section
// (under 300 base steps of 10 m at 1:10000): a kilometre grid. Each file
// holds the plan window's rectangle, 4592050 to 4594050 m by 20 to 100 m,
// and the grid as whole lines, those of distance at 4593000 and 4594000 m
// and those of height every 10 m from 30 to 90 m (the heights 20 to 100
// in steps of 10), no line cut into crosses or ticks; the DXF and the
// shapefiles hold the heights drawn 10 times, as the window draws them
// (the exaggeration every format proposes), and end their file line with
// both scales. The numbers are
// the window's, spaced by its letters at its exaggeration, each on both
// sides: of the window's 4592000, 4593000, 4594000 and 4595000 (2 + 7 = 9
// letters of 22.6 m take 203 m, centred, at the text size 12; 339 m of
// 37.7 m at 20) only 4593000, as 4594000 would end past the frame's
// 4594050 m; the heights at the text size 12 every 10 m from 20 to 100
// (the 2 letters of 20 reach 45 m above its line at 200, the next, at
// 300, needs room from 300 - 0.6 x 45 = 273), at 20 without 30 and 100
// (20 reaches 275, 30 needs 255; 90 reaches 938, 100 needs 887). Before,
// the window's DXF held 352 pieces of crosses and ticks and its
// shapefiles no grid line, and every file had the grid every 100 m, its
// distances numbered every 200 m (by the file's own letters) and the
// shapefiles' heights only at 20 and 70 (their heights not stretched).
TEST_F(ExampleSection, TheSectionsCoordinateFrameIsTheWindowsByEveryRoute) {
    struct Case {
        int32_t textSize;
        double letter;
        std::multiset<std::string> heights;
    };
    const Case cases[] = {{12, 22.6, {"20", "30", "40", "50", "60", "70", "80", "90", "100"}},
                          {20, 22.6 * 20.0 / 12.0, {"20", "40", "50", "60", "70", "80", "90"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("text size " + std::to_string(c.textSize));
        TLV::REQUESTS.charHeight = c.textSize;
        int32_t shownGrid = 0;
        double letter = 0.0;
        labelledSectionToSave([&] {
            shownGrid = TLV::LAYERS.gridState.load();
            letter = SECTIONEXPORTS::windowLetterByHand();
        });
        const std::string size = std::to_string(c.textSize);
        type(1052, "sec" + size + ".lin");
        ok();
        ok();  // the window and exaggeration as they are
        // The exports from the window's save box, which comes back until it
        // is cancelled, or from Tlvtogis, whose file choice follows each
        // export (the graphic: chosen there again).
        const auto exports = [&](const std::string& stem, const std::string& graphic) {
            type(1052, stem + ".dxf");
            ok();
            ok();  // the window and exaggeration (10, as it is)
            select(1117, 1);  // A0
            type(1115, "10000");
            check(1127, true);  // the coordinates
            ok();
            ok();  // the settings shown again
            if (!graphic.empty()) {
                type(1052, graphic);
                ok();
            }
            type(1052, stem + ".shp");
            ok();
            ok();  // the window and exaggeration (the window's 10)
            select(1117, 1);  // the shapefiles' settings: A0
            type(1115, "10000");
            ok();
            ok();  // the settings shown again
            if (graphic.empty()) cancel();  // the save box
        };
        exports("window" + size, "");
        cancel();  // the kind menu: the end
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        // The window hides the grid of a section: crosses at its nodes.
        EXPECT_EQ(shownGrid, 2);
        EXPECT_NEAR(letter, c.letter, 0.1);
        const fs::path folder = project_ / "isoline";
        exports("tlvtogis" + size, (folder / ("sec" + size + ".lin")).string());
        cancel();  // the next graphic: the end
        std::string file = (folder / ("sec" + size + ".lin")).string();
        GIS::TLVTOGIS(file, w1, w2, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());

        const std::set<std::pair<char, long>> grid = {{'x', 459300000L}, {'x', 459400000L}, {'y', 3000L},
                                                      {'y', 4000L},      {'y', 5000L},      {'y', 6000L},
                                                      {'y', 7000L},      {'y', 8000L},      {'y', 9000L}};
        const SECTIONEXPORTS::Points window = {
            {4592050.0, 20.0}, {4594050.0, 20.0}, {4594050.0, 100.0}, {4592050.0, 100.0}, {4592050.0, 20.0}};
        std::multiset<std::string> heights;
        for (const std::string& h : c.heights) heights.insert({h, h});
        // The numbers among a layer's texts: the distances (above 1000) and
        // the heights.
        const auto numbers = [](const std::multiset<std::string>& texts, bool distances) {
            std::multiset<std::string> out;
            for (const std::string& t : texts)
                if (!t.empty() && std::all_of(t.begin(), t.end(), [](char d) { return std::isdigit(static_cast<unsigned char>(d)); }) &&
                    (std::stod(t) > 1000.0) == distances)
                    out.insert(t);
            return out;
        };
        for (const std::string route : {"window", "tlvtogis"}) {
            SCOPED_TRACE(route);
            // (the entities of each colour of a layer on a layer of their
            // own, its name and "_" with a number)
            std::vector<SECTIONEXPORTS::Points> dxfLines;
            std::multiset<std::string> dxfTexts;
            bool tabled = false;
            const fs::path dxl = folder / (route + size + ".dxl");
            for (const SECTIONEXPORTS::DxfEntity& e : dxfEntities(SECTIONEXPORTS::dxfLayerFiles(dxl), folder, tabled)) {
                if (e.layer != "coordinates" && e.layer.rfind("coordinates_", 0) != 0) continue;
                if (e.type == "TEXT")
                    dxfTexts.insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)));
                else
                    dxfLines.push_back(e.points);
            }
            const ShapefileLayer shp = shapefileLayer(folder / (route + size + ".shl"), "coordinates");
            for (const auto& [form, lines, texts, exaggeration] :
                 {std::tuple{"DXF", dxfLines, dxfTexts, 10.0}, std::tuple{"shapefiles", shp.lines, shp.texts, 10.0}}) {
                SCOPED_TRACE(form);
                const CoordinateFrame f = coordinateFrame(lines, exaggeration, 4592050.0, 4594050.0, 20.0, 100.0);
                EXPECT_EQ(f.grid, grid);
                EXPECT_EQ(f.pieces, 0u) << "pieces of lines inside the plan window";
                ASSERT_EQ(f.frames.size(), 1u);
                EXPECT_TRUE(SECTIONEXPORTS::samePoints(f.frames[0], window, 1.0, 1e-2));
                EXPECT_EQ(numbers(texts, true), (std::multiset<std::string>{"4593000", "4593000"}));
                EXPECT_EQ(numbers(texts, false), heights);
                // The file line: "Datei: " in both languages, the scale of
                // the file's own heights (stretched 10 times in both).
                const std::string scale = exaggeration == 1.0 ? ") 1: 10000" : ") L 1: 10000, H 1:  1000";
                EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                        [&](const std::string& t) {
                                            return t.rfind("Datei: ", 0) == 0 && t.size() > scale.size() &&
                                                   t.compare(t.size() - scale.size(), scale.size(), scale) == 0;
                                        }),
                          1)
                    << ::testing::PrintToString(texts);
            }
        }
    }
}

// One session exports the section as DXF at 1:50000, then at 1:10000 and
// at 1:50000 again, then as shapefiles in the same order: each file takes
// the letters of its own scale, 1.75 mm on the paper, 87.5 m high at
// 1:50000 and 17.5 m at 1:10000 (1.75 x scale / 1000), whatever the export
// before it asked. Read back by ezdxf, the DXF's column numbers and the
// coordinates' numbers (the distance 4593000 below and above the frame,
// the heights 20 to 100 at its sides) stand at that height; the shapefiles
// hold no height, but the middle of each distance number stands a quarter
// letter outside the frame (stretched 10 times: 200 to 1000), 195.625 and
// 1004.375 at 1:10000, 178.125 and 1021.875 at 1:50000, as GDAL reads them.
TEST_F(ExampleSection, EachExportOfASessionTakesTheLettersOfItsOwnScale) {
    ASSERT_TRUE(OGRINFO::available());
    labelledSectionToSave();
    type(1052, "sec.lin");
    ok();
    ok();  // the window and exaggeration as they are
    const std::vector<std::pair<std::string, int>> exports = {{"a", 50000}, {"b", 10000}, {"c", 50000}};
    for (const std::string ext : {"dxf", "shp"})
        for (const auto& [stem, scale] : exports) {
            type(1052, stem + "." + ext);
            ok();
            ok();  // the window and exaggeration (10, as it is)
            select(1117, 1);  // A0
            type(1115, std::to_string(scale));
            if (ext == "dxf") check(1127, true);  // the coordinates
            ok();
            ok();  // the settings shown again
        }
    cancel();  // the save box
    cancel();  // the kind menu: the end
    runSession();
    if (HasFatalFailure()) return;
    const fs::path folder = project_ / "isoline";
    const auto number = [](const std::string& t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char d) { return std::isdigit(static_cast<unsigned char>(d)); });
    };
    for (const auto& [stem, scale] : exports) {
        SCOPED_TRACE(stem + " at 1:" + std::to_string(scale));
        const double letter = 1.75 * scale / 1000.0;
        bool tabled = false;
        size_t columns = 0, numbers = 0;
        for (const DxfEntity& e : dxfEntities(SECTIONEXPORTS::dxfLayerFiles(folder / (stem + ".dxl")), folder, tabled)) {
            const std::string text = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text));
            if (e.type != "TEXT" || !number(text)) continue;
            if (e.layer.rfind("Indices", 0) == 0) ++columns;
            else if (e.layer.rfind("coordinates", 0) == 0) ++numbers;
            else continue;
            EXPECT_NEAR(e.height, letter, 1e-3) << e.layer << " " << text;
        }
        EXPECT_EQ(columns, 18u);
        EXPECT_EQ(numbers, 2u + 18u);  // the distance twice, the heights at both sides
        const fs::path shl = folder / (stem + ".shl");
        std::vector<double> distances;
        for (const SECTIONEXPORTS::ShapefileRecord& r : SECTIONEXPORTS::shapefileRecords(shl)) {
            if (r.layer != "coordinates" || r.shapeType != SHPT_POINT || !r.hasText || r.text != "4593000") continue;
            ASSERT_FALSE(r.points.empty());
            distances.push_back(r.points[0].second);
        }
        std::sort(distances.begin(), distances.end());
        ASSERT_EQ(distances.size(), 2u) << shl;
        EXPECT_NEAR(distances[0], 200.0 - 0.25 * letter, 1e-3);
        EXPECT_NEAR(distances[1], 1000.0 + 0.25 * letter, 1e-3);
        // GDAL reads the same points from the coordinates' point shapefile.
        std::string pointFile;
        std::istringstream listed(readText(shl.string()));
        for (std::string line; std::getline(listed, line);)
            if (line.find(".shp") != std::string::npos && line.find("coordinates") != std::string::npos &&
                line.find("Point") != std::string::npos)
                pointFile = FIXEDTEXT::trimRight(line.substr(0, 32));
        ASSERT_FALSE(pointFile.empty()) << readText(shl.string());
        const std::string points = OGRINFO::read(folder / pointFile, folder / (pointFile + ".txt"));
        std::vector<std::pair<double, double>> read;
        for (size_t at = points.find("POINT ("); at != std::string::npos; at = points.find("POINT (", at + 1)) {
            double x = 0.0, y = 0.0;
            if (std::sscanf(points.c_str() + at, "POINT (%lf %lf)", &x, &y) == 2) read.push_back({x, y});
        }
        for (const double y : {200.0 - 0.25 * letter, 1000.0 + 0.25 * letter})
            EXPECT_TRUE(std::any_of(read.begin(), read.end(), [&](const auto& p) {
                return std::fabs(p.first - 4593000.0) < 1e-3 && std::fabs(p.second - y) < 1e-3;
            })) << y << "\n" << points.substr(0, 2000);
    }
}

// At the example installation's text size 20 the window's letters are
// 20/12 of 22.6 m, 37.7 m: the caption's 67 letters take 2524 m, which
// the window's plan window of 3000 m holds, and the window writes it; the
// exports of the saved line file, whose plot window is the trace's own
// 2000 m, hold it too (its room is the window's, not the plot's).
TEST_F(ExampleSection, TheCaptionTheWindowWritesAtItsLargestLettersIsExported) {
    TLV::REQUESTS.charHeight = 20;
    double letter = 0.0, planWidth = 0.0;
    std::string caption;
    labelledSectionToSave([&] {
        letter = SECTIONEXPORTS::windowLetterByHand();
        caption = FIXEDTEXT::trimRight(TLV::BLOCK.title);
        planWidth = TLV::DRAW.plan.xmax - TLV::DRAW.plan.xmin;
    });
    type(1052, "big.lin");
    ok();
    ok();  // the window and exaggeration as they are
    cancel();  // the save box
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    EXPECT_NEAR(letter, 22.6 * 20.0 / 12.0, 0.1);
    EXPECT_NEAR(planWidth, 3000.0, 1.0);
    EXPECT_EQ(caption.size(), 67u);
    EXPECT_LT(67.0 * letter, planWidth);
    EXPECT_GT(67.0 * letter, 2000.0);
    const fs::path folder = project_ / "isoline";
    type(1052, "big.dxf");
    ok();
    ok();  // the window and exaggeration
    select(1117, 1);  // A0
    type(1115, "10000");
    check(1127, true);  // the coordinates, which carry the caption
    ok();
    ok();  // the settings shown again
    type(1052, (folder / "big.lin").string());  // the next graphic: the same again
    ok();
    type(1052, "big.shp");
    ok();
    ok();      // the window and exaggeration (the window's 10)
    ok();      // the shapefile settings
    cancel();  // the next graphic: the end
    std::string file = (folder / "big.lin").string();
    GIS::TLVTOGIS(file, w1, w2, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    bool tabled = false;
    const std::vector<SECTIONEXPORTS::DxfEntity> entities =
        dxfEntities(SECTIONEXPORTS::dxfLayerFiles(folder / "big.dxl"), folder, tabled);
    EXPECT_EQ(std::count_if(entities.begin(), entities.end(),
                            [&](const SECTIONEXPORTS::DxfEntity& e) {
                                return e.type == "TEXT" && FIXEDTEXT::trimRight(e.text) == caption;
                            }),
              1)
        << "the caption in the DXF";
    size_t captions = 0;
    std::istringstream listing(readText((folder / "big.shl").string()));
    std::string line;
    std::getline(listing, line);  // the heading
    for (; std::getline(listing, line);) {
        const std::string name = FIXEDTEXT::trimRight(line.substr(0, std::min<size_t>(32, line.size())));
        if (name.find(".shp") == std::string::npos) continue;
        DBFHandle dbf = DBFOpen((folder / fs::path(name).stem()).string().c_str(), "rb");
        ASSERT_NE(dbf, nullptr) << name;
        const int textField = DBFGetFieldIndex(dbf, "TEXT");
        for (int r = 0; r < DBFGetRecordCount(dbf) && textField >= 0; ++r)
            if (FIXEDTEXT::trimRight(DBFReadStringAttribute(dbf, r, textField)) == caption) ++captions;
        DBFClose(dbf);
    }
    EXPECT_EQ(captions, 1u) << "the caption in the shapefiles";
}

// A section's export that cannot be written (a file stands where the work
// folder would be made) says why and leaves the section in its window: the
// save box comes back, and a line file saved from it afterwards holds it.
// The section exported as EPS over a window of 1000 m and the heights 0
// to 50 m at 1:5000 on A0: by hand 1000 / 5 = 200 mm across and 50 x e / 5
// mm up, with 6 mm of margin on each side 212 x 22 mm at the exaggeration
// 1 and 212 x 112 mm at 10. The settings dialog says that size, and
// Ghostscript finds the file's ink that size.
TEST_F(ExampleSection, TheSectionsEpsIsAsLargeAsItsPlotSettingsSay) {
    struct Case {
        std::string exaggeration, caption;
        double width, height;  // mm, the plot with its margins
    };
    const std::vector<Case> cases = {
        {"1", "Cutting frame (Plot dimension: 212x  22)", 212.0, 22.0},
        {"10", "Cutting frame (Plot dimension: 212x 112)", 212.0, 112.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exaggeration);
        labelledSectionToSave();
        type(1052, "sec" + c.exaggeration + ".eps");
        ok();
        type(1136, "4592500");
        type(1137, "4593500");
        type(1139, "0");
        type(1140, "50");
        type(1141, c.exaggeration);
        ok();
        select(1117, 1);  // A0
        type(1115, "5000");
        ok();
        std::string caption;
        look([&] { caption = window().openNow->text(1131); });
        ok();  // the settings shown again with the plot's size at that scale
        cancel();  // the save box
        cancel();  // the kind menu: the end
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(caption, c.caption);
        const fs::path eps = find("sec" + c.exaggeration + ".eps");
        ASSERT_FALSE(eps.empty()) << ::testing::PrintToString(boxTexts());
        EpsBoxes b;
        ASSERT_TRUE(epsBoxes(eps.string(), (project_ / "bbox.txt").string(), b)) << b.found;
        // The plot lies turned on its A0 (as the dialog's first showing
        // turns it to fit): its length up the page, its heights across.
        // The ink, to Ghostscript's hundredths of a point, is the plot
        // with its margins within 0.5 mm; the box declared holds it.
        const double mm = 25.4 / 72.0;
        double hi[4] = {0, 0, 0, 0};
        const size_t at = b.found.find("%%HiResBoundingBox:");
        ASSERT_NE(at, std::string::npos) << b.found;
        std::istringstream(b.found.substr(at + 19)) >> hi[0] >> hi[1] >> hi[2] >> hi[3];
        EXPECT_NEAR((hi[2] - hi[0]) * mm, c.height, 0.5) << b.found;
        EXPECT_NEAR((hi[3] - hi[1]) * mm, c.width, 0.5) << b.found;
        for (int i : {0, 1}) EXPECT_GE(b.drawn[i], b.declared[i]) << b.found;
        for (int i : {2, 3}) EXPECT_LE(b.drawn[i], b.declared[i]) << b.found;
        fs::remove(eps);
    }
}

TEST_F(ExampleSection, AFailedExportKeepsTheSection) {
    std::string tmp;
    int32_t status = -1;
    ASSERT_TRUE(TLV::folderOf("geotmp", tmp, status));
    const std::string blocked = tmp.substr(0, tmp.size() - 1);
    // The section is drawn with its work folder; the export finds a file.
    labelledSectionToSave([&] {
        fs::remove_all(tmp);
        std::ofstream(blocked) << "not a folder";
    });
    type(1052, "sec.dgn");
    ok();
    type(1141, "1");  // another exaggeration: the section is rebuilt for it
    ok();      // the window
    ok();      // the DGN settings
    type(1052, "sec.lin");  // the save box again
    ok();
    ok();      // the window and exaggeration as they are
    cancel();  // the save box
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    const std::vector<std::string> boxes = boxTexts();
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                            [](const std::string& b) { return b.find("I/O-error during write") != std::string::npos; }))
        << ::testing::PrintToString(boxes);
    const fs::path lin = find("sec.lin");
    ASSERT_FALSE(lin.empty()) << ::testing::PrintToString(boxes);
    EXPECT_EQ(lineFileLayer(readLineFile(lin.string()), "h").size(), 1u);
    fs::remove(blocked);
}

TEST_F(ExampleSection, HeadsAlongARowThroughTheMagnifier) {
    ASSERT_GT(position("h", "h_202007.01"), 0);
    PLATFORM::Raster shown;
    session([] {}, shown);
    if (HasFatalFailure()) return;
    checkTheSection();
    checkTheHeads();
    // The picture.
    ASSERT_EQ(shown.width(), 1024);
    // The section at an exaggeration of 10: the three layers' columns in
    // their colours, the blue head line along their top, the black frame,
    // axes and labels.
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage({10, 200, 1015, 515}, 100000)
                                               .colourIn(PLATFORM::rgb(0xC6, 0xFF, 0x00), {45, 225, 695, 335}, 30000)
                                               .colourIn(PLATFORM::rgb(0xFF, 0xC6, 0x00), {45, 345, 695, 490}, 40000)
                                               .colourIn(xtest::kLineBlue, {45, 225, 695, 245}, 800)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "sections";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "section_heads_row31_tool_session.png").string()));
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

// The same section with its annotations, saved as a line file and read
// back by the independent reader: every velocity arrow lies in the height
// range of a layer of the cell it crosses, points the way that cell's VX
// and VZ point in the run's element result table (read by shapelib) and
// carries the speed of the cell's saved vx, vy and vz (the saved files
// read at their byte offsets); the column numbers of the row are the
// crossed columns in order. The picture is kept for a person to look at.
TEST_F(ExampleSection, ArrowsAndColumnNumbersOfRow31) {
    select(1082, GEOISOL::kHeadSections);  // Sections h
    ok();
    select(1053, position("h", "h_202007.01"));
    ok();
    ok();      // the whole model
    cancel();  // no labels, so that the arrows show
    type(1002, "10");  // exaggeration 10
    ok();
    select(1106, 1);  // the heads of layers 1
    select(1106, 2);  // to 2
    ok();
    select(1082, 2);  // the arrows in red
    ok();
    ok();  // the saved velocities
    type(10881, "100");  // an arrow every 100 m,
    type(10891, "200");  // 200 m long for 1 m/d
    ok();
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

    // The section with its layers' colours, the blue head line and the
    // red arrows in the aquifers.
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage({10, 200, 1015, 515}, 100000)
                                               .colourIn(PLATFORM::rgb(0xC6, 0xFF, 0x00), {45, 225, 695, 335}, 30000)
                                               .colourIn(PLATFORM::rgb(0xFF, 0xC6, 0x00), {45, 345, 695, 490}, 40000)
                                               .colourIn(xtest::kLineBlue, {45, 225, 695, 245}, 800)
                                               .colourIn(xtest::kMarkRed, {40, 270, 675, 430}, 500)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "sections";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "section_arrows_row31_tool_session.png").string()));
}

}  // namespace

