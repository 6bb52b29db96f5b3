// The DXF import on drawings written by ezdxf in R12 and R2000: every
// entity with its vertices as written (arcs, circles and polyline bulges
// within 0.01 of their curves, their ends exact; a scaled and rotated block
// insertion placed as DXF defines it), BYLAYER colours and line types from the LAYER
// table, colour 7 black, the extent from the entities under a stale header
// extent, compared also with GDAL's reading of the same file; the drawings
// that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "toolbox/tools/gis/dxftolin.h"
#include "toolbox/plotdev/grnprim.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/plot_readers.h"
#include "tests/support/counted_warning.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
using DXFIMPORT::DXFTOLIN;
constexpr double kPi = 3.14159265358979323846;

// The vertex lists of GDAL's reading (ogrinfo) of the drawing.
std::vector<std::vector<std::pair<double, double>>> gdalGeometries(const std::string& text) {
    std::vector<std::vector<std::pair<double, double>>> out;
    const std::regex part(R"(\(([-0-9. ,]+)\))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), part); it != std::sregex_iterator(); ++it) {
        std::vector<std::pair<double, double>> pts;
        std::stringstream list((*it)[1].str());
        std::string vertex;
        while (std::getline(list, vertex, ',')) {
            std::istringstream v(vertex);
            double x = 0, y = 0;
            if (v >> x >> y) pts.emplace_back(x, y);
        }
        out.push_back(pts);
    }
    return out;
}

bool sameVertices(const LineElement& e, const std::vector<std::pair<double, double>>& g) {
    if (g.size() != e.x.size()) return false;
    for (size_t k = 0; k < g.size(); ++k)
        if (std::fabs(g[k].first - e.x[k]) > 1e-9 || std::fabs(g[k].second - e.y[k]) > 1e-9) return false;
    return true;
}

bool greenish(int32_t pen) {
    const auto c = PLOTDEV::programColour(pen);
    return c.g > 150 && c.r < 80 && c.b < 80;
}

// Every point from..to of the element on the circle, and no chord between
// them farther than 0.01 (the import's chord tolerance) from it: the
// sagitta r - sqrt(r^2 - (l/2)^2) of a chord of length l.
void expectOnCircle(const LineElement& e, size_t from, size_t to, double cx, double cy, double r) {
    double off = 0.0, sagitta = 0.0;
    for (size_t k = from; k < to; ++k) {
        off = std::max(off, std::fabs(std::hypot(e.x[k] - cx, e.y[k] - cy) - r));
        if (k + 1 < to) {
            const double l = std::hypot(e.x[k + 1] - e.x[k], e.y[k + 1] - e.y[k]);
            sagitta = std::max(sagitta, r - std::sqrt(r * r - l * l / 4));
        }
    }
    EXPECT_LT(off, 1e-9);
    EXPECT_LE(sagitta, 0.01 + 1e-12);
    EXPECT_GT(sagitta, 0.005);  // and not far finer than it needs
}

class DxfImport : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
    }
    // The drawing an ezdxf fixture script of tests/data/gis writes, in the
    // version, as stem version ".dxf"; false (with the script's words) when
    // it could not be written.
    bool drawnBy(const std::string& script, const std::string& stem, const char* version, fs::path& dxf) {
        dxf = folder_ / (stem + version + ".dxf");
        const std::string log = (folder_ / "py.log").string();
        const int rc = runCaptured(
            {"/usr/bin/python3", std::string(VELDRA_TEST_DATA) + "/gis/" + script, dxf.string(), version}, log);
        EXPECT_EQ(rc, 0) << readText(log);
        return rc == 0;
    }
    int32_t import(const fs::path& dxf, const fs::path& out) {
        std::string s = dxf.string(), o = out.string();
        int32_t status = -1;
        DXFTOLIN(s, o, status);
        return status;
    }
    // The list set.inf of the text given, converted: its status, and the
    // boxes it showed.
    int32_t convertList(const std::string& text, std::vector<std::string>& boxes) {
        TLV::CATCLS();
        const size_t seen = boxTexts().size();
        std::ofstream(folder_ / "set.inf", std::ios::binary | std::ios::trunc) << text;
        std::string src = (folder_ / "set.inf").string(), out(256, ' ');
        int32_t status = -1;
        DXFTOLIN(src, out, status);
        boxes = boxTexts();
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(seen));
        return status;
    }
    static bool said(const std::vector<std::string>& boxes, const std::string& part) {
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const std::string& b) { return b.find(part) != std::string::npos; });
    }
};

TEST_F(DxfImport, EveryEntityAsWrittenInR12AndR2000) {
    if (!onPath("ogrinfo") || !fs::exists("/usr/bin/python3")) GTEST_SKIP() << "GDAL and ezdxf are needed";
    for (const char* version : {"R12", "R2000"}) {
        SCOPED_TRACE(version);
        const fs::path dxf = folder_ / (std::string("plan") + version + ".dxf");
        // The output goes where the user chose, in another folder.
        const fs::path out = folder_ / "isoline" / (std::string("chosen") + version + ".lin");
        ASSERT_EQ(runCaptured({"/usr/bin/python3", std::string(VELDRA_TEST_DATA) + "/gis/dxf_fixture.py", dxf.string(),
                               version},
                              (folder_ / "py.log").string()),
                  0)
            << readText((folder_ / "py.log").string());
        // Binary form: the coordinates exactly as computed (the text form
        // keeps five decimals).
        TLV::LINEFILES.binary = true;
        ASSERT_EQ(import(dxf, out), 0);
        TLV::LINEFILES.binary = false;
        EXPECT_TRUE(boxSays("isoline/" + out.filename().string() + " saved")) << ::testing::PrintToString(boxTexts());
        EXPECT_FALSE(fs::exists(folder_ / (std::string("plan") + version + ".lin")));
        const LineFile f = readLineFile(out.string());
        ASSERT_EQ(f.elements.size(), 16u);
        const auto& E = f.elements;
        // The frame: the entities' extent, not the stale header's (0, 0)-(1, 1).
        const double xmin = 20 * std::cos(100 * kPi / 180);
        EXPECT_NEAR(E[0].x[0], xmin, 1e-9);
        EXPECT_NEAR(E[0].x[1], 202.0, 1e-9);
        EXPECT_NEAR(E[0].y[0], 0.0, 1e-9);
        EXPECT_NEAR(E[0].y[2], 102.0, 1e-9);
        EXPECT_EQ(FIXEDTEXT::trimRight(E[0].text), "i");
        // Layer markers where the layer changes.
        for (size_t k : {1u, 7u, 12u}) EXPECT_EQ(FIXEDTEXT::trimRight(E[k].text), "roads") << k;
        for (size_t k : {4u, 9u}) EXPECT_EQ(FIXEDTEXT::trimRight(E[k].text), "water") << k;
        for (size_t k : {1u, 4u, 7u, 9u, 12u}) EXPECT_EQ(E[k].kind, -1) << k;
        // LINE: BYLAYER green, a vertex at the origin kept.
        EXPECT_EQ(E[2].x, (std::vector<double>{0, 100}));
        EXPECT_EQ(E[2].y, (std::vector<double>{0, 50}));
        EXPECT_TRUE(greenish(E[2].colour)) << E[2].colour;
        EXPECT_EQ(E[2].style, 1);
        EXPECT_FLOAT_EQ(E[2].value, -1e38f);
        // Colour 7 on x = 0: black.
        EXPECT_EQ(E[3].colour, 1);
        EXPECT_EQ(E[3].x, (std::vector<double>{0, 0}));
        // The closed polyline: an area closed on its first point.
        EXPECT_EQ(E[5].kind, 1);
        EXPECT_EQ(E[5].style, 0);
        EXPECT_EQ(E[5].x, (std::vector<double>{0, 10, 10, 0, 0}));
        EXPECT_EQ(E[5].y, (std::vector<double>{0, 0, 10, 10, 0}));
        // The open one, red, on the dashed layer.
        EXPECT_EQ(E[6].kind, 0);
        EXPECT_EQ(E[6].style, 2);
        EXPECT_EQ(E[6].x, (std::vector<double>{0, 30, 60}));
        const auto red = PLOTDEV::programColour(E[6].colour);
        EXPECT_TRUE(red.r > 150 && red.g < 80 && red.b < 80);
        // SOLID: corners 1, 2, 4, 3, 1.
        EXPECT_EQ(E[8].x, (std::vector<double>{70, 80, 80, 70, 70}));
        EXPECT_EQ(E[8].y, (std::vector<double>{0, 0, 10, 10, 0}));
        // CIRCLE of radius 10: chords of at most 2 acos(1 - 0.01 / 10) =
        // 5.126 degrees, 71 of them closed, every point on the circle, no
        // chord farther than 0.01 from it.
        ASSERT_EQ(E[10].np, 72);
        expectOnCircle(E[10], 0, 72, 50, 50, 10.0);
        EXPECT_EQ(E[10].x.front(), E[10].x.back());
        EXPECT_EQ(E[10].y.front(), E[10].y.back());
        EXPECT_EQ(E[10].style, 2);
        // ARC of radius 20 from 10 to 100 degrees: its ends exact, 90
        // degrees in 25 chords of at most 2 acos(1 - 0.01 / 20) = 3.624.
        ASSERT_EQ(E[11].np, 26);
        expectOnCircle(E[11], 0, 26, 0, 0, 20.0);
        for (const auto& [k, angle] : {std::pair<size_t, double>{0, 10.0}, {25, 100.0}}) {
            EXPECT_NEAR(E[11].x[k], 20 * std::cos(angle * kPi / 180), 1e-9);
            EXPECT_NEAR(E[11].y[k], 20 * std::sin(angle * kPi / 180), 1e-9);
        }
        // TEXT: the baseline of 5 characters of height 2.5, the height factor
        // at the scale 1000 (3.5 times the larger side 205.5 gives 719).
        EXPECT_EQ(E[13].kind, 3);
        EXPECT_EQ(FIXEDTEXT::trimRight(E[13].text), "Hello");
        EXPECT_EQ(E[13].x, (std::vector<double>{5, 5 + 2.5 * 5 * 1.25}));
        EXPECT_FLOAT_EQ(E[13].value, static_cast<float>(2.5 / (1000 * 0.00175)));
        // The block: base (1, 1), scale 2, rotation 90, at (200, 100).
        EXPECT_NEAR(E[14].x[0], 200, 1e-9);
        EXPECT_NEAR(E[14].y[0], 100, 1e-9);
        EXPECT_NEAR(E[14].x[1], 200, 1e-9);
        EXPECT_NEAR(E[14].y[1], 102, 1e-9);
        EXPECT_TRUE(greenish(E[14].colour));
        for (int32_t k = 0; k < E[15].np; ++k)
            EXPECT_NEAR(std::hypot(E[15].x[static_cast<size_t>(k)] - 200, E[15].y[static_cast<size_t>(k)] - 100), 2.0, 1e-9);
        // GDAL reads the same vertices for the lines, polylines and the
        // solid, and the arc's ends.
        const fs::path info = folder_ / "ogrinfo.txt";
        ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", "-q", dxf.string()}, info.string()), 0);
        const auto gdal = gdalGeometries(readText(info.string()));
        for (size_t k : {2u, 3u, 5u, 6u, 8u, 14u}) {
            bool found = false;
            for (const auto& g : gdal) found = found || sameVertices(E[k], g);
            EXPECT_TRUE(found) << "element " << k;
        }
        bool arcEnds = false;
        for (const auto& g : gdal)
            if (g.size() > 2 && std::fabs(g.front().first - E[11].x.back()) < 1e-9 &&
                std::fabs(g.back().first - E[11].x.front()) < 1e-9 && std::fabs(g.back().second - E[11].y.front()) < 1e-9)
                arcEnds = true;
        EXPECT_TRUE(arcEnds);
    }
}

// Arcs as CAD draws them, in R12 (the vertices' bulges of a POLYLINE) and
// R2000 (an LWPOLYLINE's): a half circle of radius 200 from (0, 0) to
// (400, 0) (bulge 1) through (200, -200), in 158 chords of at most
// 2 acos(1 - 0.01 / 200) = 1.146 degrees, then straight on to (400, 100);
// the closing segment of a square bent clockwise (bulge -0.5) on the
// circle about (-37.5, 550) of radius 62.5 (chord 100, sweep
// 4 atan 0.5 = 106.26 degrees, 52 chords) reaching x = 25; a circle and an
// arc of radius 200 in 315 and 79 chords; a unit circle in a block placed
// with x scale 2 and y scale 3: the ellipse of half axes 2 and 3.
TEST_F(DxfImport, BulgesArcsAndScaledCirclesFollowTheirCurves) {
    for (const char* version : {"R12", "R2000"}) {
        SCOPED_TRACE(version);
        fs::path dxf;
        ASSERT_TRUE(drawnBy("dxf_bulges.py", "bulges", version, dxf));
        const fs::path out = folder_ / (std::string("bulges") + version + ".lin");
        TLV::LINEFILES.binary = true;
        ASSERT_EQ(import(dxf, out), 0);
        TLV::LINEFILES.binary = false;
        const LineFile f = readLineFile(out.string());
        std::vector<LineElement> drawn;
        for (size_t k = 1; k < f.elements.size(); ++k)
            if (f.elements[k].kind != -1) drawn.push_back(f.elements[k]);
        ASSERT_EQ(drawn.size(), 5u);
        const LineElement& river = drawn[0];
        ASSERT_EQ(river.np, 160);
        expectOnCircle(river, 0, 159, 200, 0, 200);
        EXPECT_EQ(river.x[0], 0.0);
        EXPECT_EQ(river.x[158], 400.0);
        EXPECT_EQ(river.y[158], 0.0);
        EXPECT_EQ(river.x[159], 400.0);
        EXPECT_EQ(river.y[159], 100.0);
        const double lowest = *std::min_element(river.y.begin(), river.y.end());
        EXPECT_NEAR(lowest, -200.0, 0.01);
        for (size_t k = 0; k < 159; ++k) EXPECT_LE(river.y[k], 1e-9) << k;  // counter-clockwise: below the chord

        const LineElement& square = drawn[1];
        EXPECT_EQ(square.kind, 1);
        ASSERT_EQ(square.np, 4 + 51 + 1);
        EXPECT_EQ(square.x[3], 0.0);
        EXPECT_EQ(square.y[3], 600.0);
        expectOnCircle(square, 3, 55, -37.5, 550, 62.5);
        EXPECT_EQ(square.x[55], 0.0);
        EXPECT_EQ(square.y[55], 500.0);
        const double rightmost = *std::max_element(square.x.begin() + 3, square.x.end());
        EXPECT_NEAR(rightmost, 25.0, 0.01);

        ASSERT_EQ(drawn[2].np, 316);
        expectOnCircle(drawn[2], 0, 316, 0, 1000, 200);
        ASSERT_EQ(drawn[3].np, 80);
        expectOnCircle(drawn[3], 0, 80, 500, 1000, 200);
        EXPECT_NEAR(drawn[3].x[79], 500.0, 1e-9);
        EXPECT_NEAR(drawn[3].y[79], 1200.0, 1e-9);

        const LineElement& ellipse = drawn[4];
        double worst = 0.0, wide = 0.0, high = 0.0;
        for (size_t k = 0; k < ellipse.x.size(); ++k) {
            const double u = (ellipse.x[k] - 1000) / 2, v = (ellipse.y[k] - 1000) / 3;
            worst = std::max(worst, std::fabs(u * u + v * v - 1));
            wide = std::max(wide, std::fabs(ellipse.x[k] - 1000));
            high = std::max(high, std::fabs(ellipse.y[k] - 1000));
        }
        EXPECT_LT(worst, 1e-9);
        EXPECT_NEAR(wide, 2.0, 0.01);
        EXPECT_NEAR(high, 3.0, 0.01);
    }
}

// Texts in the drawing's code page: R12 writes Windows-1252 bytes (its
// $DWGCODEPAGE ANSI_1252) and "\U+0141" for the L with stroke, R2018
// UTF-8: both give "M\xfchlgraben S\xfcd" in Windows-1252, its baseline
// 14 letters long (2.5 x 14 x 1.25 = 43.75), the layer "Gr\xe4ben", and
// "?aba" for the letter Windows-1252 has not, which is said once.
TEST_F(DxfImport, TextsInTheDrawingsCodePage) {
    for (const char* version : {"R12", "R2018"}) {
        SCOPED_TRACE(version);
        fs::path dxf;
        ASSERT_TRUE(drawnBy("dxf_texts.py", "texts", version, dxf));
        const fs::path out = folder_ / (std::string("texts") + version + ".lin");
        const auto warnings = [&] {
            const auto t = boxTexts();
            return std::count_if(t.begin(), t.end(), [](const std::string& b) {
                return b.find("of the drawing's texts ha") != std::string::npos;
            });
        };
        const auto before = warnings();
        ASSERT_EQ(import(dxf, out), 0) << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(warnings() - before, 1);
        const LineFile f = readLineFile(out.string());
        std::vector<LineElement> texts;
        std::vector<std::string> layers;
        for (const LineElement& e : f.elements) {
            if (e.kind == 3) texts.push_back(e);
            if (e.kind == -1) layers.push_back(FIXEDTEXT::trimRight(e.text));
        }
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(FIXEDTEXT::trimRight(texts[0].text), "M\xfchlgraben S\xfc" "d");
        EXPECT_NEAR(texts[0].x[1] - texts[0].x[0], 43.75, 1e-6);
        EXPECT_EQ(FIXEDTEXT::trimRight(texts[1].text), "?aba");
        ASSERT_FALSE(layers.empty());
        EXPECT_EQ(layers[0], "Gr\xe4" "ben");
    }
}

// The letters of a drawing's texts that Windows-1252 has not are counted
// in the singular for one, in both languages: a text of "aba" and n L with
// stroke ("\\U+0141" each): 0 no warning, 1 "1 character ... has", 2
// "2 characters ... have".
TEST_F(DxfImport, OneLetterWithoutPlaceIsSaidInTheSingular) {
    const auto cases = countedwarning::cases("Warning: 1 character of the drawing's texts has no place in the",
                                             "Warning: 2 characters of the drawing's texts have no place",
                                             "Warning: 1 Zeichen der Texte der Zeichnung hat keinen Platz in",
                                             "Warning: 2 Zeichen der Texte der Zeichnung haben keinen");
    for (const countedwarning::Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + ": " + std::to_string(c.count));
        INSTALL.language = c.language;
        std::string text = "aba";
        for (int32_t k = 0; k < c.count; ++k) text += "\\U+0141";
        const std::string stem = "letters" + std::to_string(c.language) + std::to_string(c.count);
        const fs::path dxf = folder_ / (stem + ".dxf");
        std::ofstream(dxf, std::ios::binary) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0\n20\n0\n11\n100\n21\n100\n"
                                             << "0\nTEXT\n8\nA\n10\n10\n20\n10\n40\n2.5\n1\n" << text
                                             << "\n0\nENDSEC\n0\nEOF\n";
        const size_t before = boxTexts().size();
        ASSERT_EQ(import(dxf, folder_ / (stem + ".lin")), 0) << ::testing::PrintToString(boxTexts());
        countedwarning::expectSaid(boxTexts(), before, c);
        const LineFile f = readLineFile((folder_ / (stem + ".lin")).string());
        std::string held;
        for (const LineElement& e : f.elements)
            if (e.kind == 3) held = FIXEDTEXT::trimRight(e.text);
        EXPECT_EQ(held, "aba" + std::string(static_cast<size_t>(c.count), '?'));
    }
    INSTALL.language = 1;
}

TEST_F(DxfImport, LongValuesAreReadWhole) {
    const fs::path dxf = folder_ / "long.DXF";
    const std::string x = std::string(70, ' ') + "4500000.1250000000000000000001";
    std::ofstream(dxf, std::ios::binary) << "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n8\r\nA\r\n10\r\n" << x
                                         << "\r\n20\r\n5700000.5\r\n11\r\n4500010\r\n21\r\n5700010\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    ASSERT_EQ(import(dxf, folder_ / "long.lin"), 0);
    const LineFile f = readLineFile((folder_ / "long.lin").string());
    ASSERT_EQ(f.elements.size(), 3u);
    EXPECT_EQ(f.elements[2].x, (std::vector<double>{4500000.125, 4500010}));
    EXPECT_EQ(f.elements[2].y, (std::vector<double>{5700000.5, 5700010}));
}

TEST_F(DxfImport, DrawingsThatAreRefused) {
    const std::string entities = "0\nSECTION\n2\nENTITIES\n";
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    const Case cases[] = {
        {"unknown_block", entities + "0\nINSERT\n2\nNOPE\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n", "The block was not found"},
        {"no_eof", entities + "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n", "I/O-error during read"},
        {"bad_code", entities + "x0\nLINE\n0\nENDSEC\n0\nEOF\n", "I/O-error during read"},
        {"empty", entities + "0\nENDSEC\n0\nEOF\n", "$EXTMIN and/or $EXTMAX are missing"},
        // A point no map can hold: refused, naming the entity.
        {"point_1e308", entities + "0\nLINE\n10\n0\n20\n0\n11\n1e308\n21\n1\n0\nENDSEC\n0\nEOF\n",
         "A coordinate of record 1 (0: the header) is no number"},
        {"point_nan", entities + "0\nLINE\n10\nnan\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n",
         "A coordinate of record 1 (0: the header) is no number"},
    };
    std::ofstream(folder_ / "keep.lin") << "    0\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dxf = folder_ / (std::string(c.name) + ".dxf");
        std::ofstream(dxf, std::ios::binary) << c.content;
        EXPECT_EQ(import(dxf, folder_ / "keep.lin"), 1);
        EXPECT_TRUE(boxShown(c.message)) << testing::PrintToString(boxTexts());
        EXPECT_EQ(traceback().back(), "dxftolin");
        EXPECT_EQ(readText((folder_ / "keep.lin").string()), "    0\r\n");  // the old file stays
    }
    EXPECT_EQ(import(folder_ / "gone.dxf", folder_ / "keep.lin"), 1);
}

TEST_F(DxfImport, ListFileConvertsEachDrawing) {
    for (const char* n : {"a", "b"})
        std::ofstream(folder_ / (std::string(n) + ".dxf"), std::ios::binary)
            << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL\n10\n0\n20\n0\n11\n100\n21\n" << (n[0] == 'a' ? 50 : 80)
            << "\n0\nTEXT\n8\nL\n10\n5\n20\n5\n40\n7\n1\nHi\n0\nENDSEC\n0\nEOF\n";
    // The list as written by hand, and the layer list as the DXF export
    // ends it with a note of closed polygons in either language: the
    // heading, a line per layer file, the scale line (German in both), and
    // the note, which ends the list ("Hint:" is no drawing).
    const std::string layers = std::string("Dataset") + std::string(25, ' ') + "Layer\r\n" + "a.dxf" +
                               std::string(27, ' ') + "a\r\n" + "b.dxf" + std::string(27, ' ') + "b\r\n" +
                               " \r\nMassstab: 1:   2000  (Isolinien beschriftet)       \r\n \r\n \r\n";
    const std::string lists[] = {
        "Dataset 1\r\nMassstab 1:2000\r\na.dxf Blatt a\r\nb.dxf Blatt b\r\nHinweis\r\nc.dxf x\r\n",
        layers + "Hinweis:\r\n    1 von      2 Fl\xE4" "chen als geschlossene Polygone gespeichert\r\n",
        layers + "Hint:\r\n    1 from      2 areas are saved as closed polygons\r\n",
    };
    for (const std::string& list : lists) {
        SCOPED_TRACE(list);
        std::ofstream(folder_ / "maps.inf", std::ios::binary) << list;
        type(1052, "maps.liv");
        ok();
        std::string src = (folder_ / "maps.inf").string(), out(256, ' ');
        int32_t status = -1;
        const size_t seen = boxTexts().size();
        DXFTOLIN(src, out, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_EQ(out, "..." + (folder_ / "b.lin").string());
        // Every line file written is said saved by its whole name, each in
        // its own box, and the frame list after them.
        // (The list lies in the project folder: the names stand alone.)
        std::vector<std::string> boxes = boxTexts();
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(seen));
        EXPECT_EQ(boxes, (std::vector<std::string>{"a.lin saved", "b.lin saved", "maps.liv saved"}));
        for (const std::string& box : boxes) EXPECT_EQ(box.find("..."), std::string::npos) << box;
        EXPECT_TRUE(fs::exists(folder_ / "a.lin"));
        EXPECT_FALSE(fs::exists(folder_ / "c.lin"));
        // The text of height 7 at the list's scale 1:2000: 7 / (2000 x
        // 0.00175) = 2 times the letter size.
        bool text = false;
        for (const auto& e : readLineFile((folder_ / "a.lin").string()).elements)
            if (FIXEDTEXT::trimRight(e.text) == "Hi") {
                text = true;
                EXPECT_FLOAT_EQ(e.value, 2.0f);
            }
        EXPECT_TRUE(text);
        EXPECT_EQ(readText((folder_ / "maps.liv").string()),
                  " 5 1 -1.e+38 0 0 0 i\r\n      0.000       0.000\r\n    100.000       0.000\r\n    100.000      80.000\r\n"
                  "      0.000      80.000\r\n      0.000       0.000\r\n>a.lin\r\n>b.lin\r\n");
        for (const char* f : {"a.lin", "b.lin", "maps.liv"}) fs::remove(folder_ / f);
    }
}

}  // namespace

namespace {

// A list that names no drawing converts nothing and says why, naming the
// list: empty (no line, or blanks alone), of lines that name none (its
// Dataset and Massstab lines), or ended by Hinweis before its first
// drawing. Status 1, the traceback's dxftolin, no line file and no frame
// list written, no question asked.
TEST_F(DxfImport, AListThatNamesNoDrawingSaysWhy) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"no line", "", "The list of drawings is empty: nothing converted:"},
        {"blank lines", "\r\n   \r\n\r\n", "The list of drawings is empty: nothing converted:"},
        {"no drawing's line", "Dataset 1\r\nMassstab 1:2000 Isolinien beschriftet\r\n", "The list names no drawing"},
        {"Hinweis first", "Dataset 1\r\nHinweis\r\na.dxf Blatt a\r\n",
         "Line 2 of the list (Hinweis) ends it before it names a"},
    };
    std::ofstream(folder_ / "a.dxf", std::ios::binary)
        << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL\n10\n0\n20\n0\n11\n100\n21\n50\n0\nENDSEC\n0\nEOF\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> boxes;
        EXPECT_EQ(convertList(c.text, boxes), 1);
        EXPECT_TRUE(said(boxes, c.message)) << testing::PrintToString(boxes);
        EXPECT_TRUE(said(boxes, "set.inf")) << testing::PrintToString(boxes);
        ASSERT_FALSE(traceback().empty());
        EXPECT_EQ(traceback().back(), "dxftolin");
        EXPECT_FALSE(fs::exists(folder_ / "a.lin"));
        EXPECT_FALSE(fs::exists(folder_ / "set.liv"));
        EXPECT_TRUE(window().scriptDone());
    }
}

// A drawing's name alone on its line (the list's line is 80 characters,
// blank after its text) is a drawing of the list: the name of 79
// characters is converted, one that fills the 80 is none; a name alone of
// a drawing that is not there, or outside the list's folder, is said as
// for a line with words after the name.
TEST_F(DxfImport, ANameAloneOnItsLineIsADrawing) {
    const std::string drawing =
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nL\n10\n0\n20\n0\n11\n100\n21\n50\n0\nENDSEC\n0\nEOF\n";
    const std::string n79 = std::string(75, 'p') + ".dxf", n80 = std::string(76, 'q') + ".dxf";
    ASSERT_EQ(n79.size(), 79u);
    ASSERT_EQ(n80.size(), 80u);
    for (const std::string& n : {std::string("alone.dxf"), n79, n80})
        std::ofstream(folder_ / n, std::ios::binary) << drawing;
    struct Case {
        const char* what;
        std::string text;
        int32_t status;
        std::string converted;  // the line file written, or the message
    };
    const Case cases[] = {
        {"alone, CR LF", "alone.dxf\r\n", 0, "alone.lin"},
        {"alone, last line without its end", "alone.dxf", 0, "alone.lin"},
        {"79 characters", n79 + "\r\n", 0, std::string(75, 'p') + ".lin"},
        {"80 characters", n80 + "\r\n", 1, "The list names no drawing"},
        {"not there", "gone.dxf\r\n", 1, "I/O-error during read"},
        {"outside", "../x.dxf\r\n", 1, "Line 1 of the list names a file outside its folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> boxes;
        EXPECT_EQ(convertList(c.text, boxes), c.status) << testing::PrintToString(boxes);
        if (c.status == 0) {
            const LineFile f = readLineFile((folder_ / c.converted).string());
            ASSERT_EQ(f.elements.size(), 3u);  // the frame, the layer, the line
            EXPECT_EQ(f.elements[2].x, (std::vector<double>{0, 100}));
            EXPECT_EQ(f.elements[2].y, (std::vector<double>{0, 50}));
            fs::remove(folder_ / c.converted);
        } else {
            EXPECT_TRUE(said(boxes, c.converted)) << testing::PrintToString(boxes);
        }
        EXPECT_FALSE(fs::exists(folder_ / (std::string(76, 'q') + ".lin")));
    }
}

}  // namespace
