// The DXF import on drawings written by ezdxf in R12 and R2000: every
// entity with its vertices as written (arcs within the chord error of 30
// degree steps, their ends exact; a scaled and rotated block insertion
// placed as DXF defines it), BYLAYER colours and line types from the LAYER
// table, colour 7 black, the extent from the entities under a stale header
// extent, compared also with GDAL's reading of the same file; the drawings
// that are refused.
#include <gtest/gtest.h>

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

class DxfImport : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
    }
    int32_t import(const fs::path& dxf, const fs::path& out) {
        std::string s = dxf.string(), o = out.string();
        int32_t status = -1;
        DXFTOLIN(s, o, status);
        return status;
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
        EXPECT_TRUE(boxShown(out.string() + " saved"));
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
        // CIRCLE: 12 chords closed, every point on the circle.
        ASSERT_EQ(E[10].np, 13);
        for (int32_t k = 0; k < 13; ++k)
            EXPECT_NEAR(std::hypot(E[10].x[static_cast<size_t>(k)] - 50, E[10].y[static_cast<size_t>(k)] - 50), 10.0, 1e-9);
        EXPECT_EQ(E[10].style, 2);
        // ARC 10 to 100 degrees: its ends exact, 30, 60 and 90 between; the
        // chords stay within r (1 - cos 15 degrees) of the arc.
        const std::vector<double> angles = {10, 30, 60, 90, 100};
        ASSERT_EQ(E[11].np, 5);
        for (size_t k = 0; k < angles.size(); ++k) {
            EXPECT_NEAR(E[11].x[k], 20 * std::cos(angles[k] * kPi / 180), 1e-9);
            EXPECT_NEAR(E[11].y[k], 20 * std::sin(angles[k] * kPi / 180), 1e-9);
        }
        for (size_t k = 0; k + 1 < angles.size(); ++k) {
            const double mx = (E[11].x[k] + E[11].x[k + 1]) / 2, my = (E[11].y[k] + E[11].y[k + 1]) / 2;
            EXPECT_LE(20 - std::hypot(mx, my), 20 * (1 - std::cos(15 * kPi / 180)) + 1e-9);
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
         "A coordinate of record        1 (0: the header) is no number"},
        {"point_nan", entities + "0\nLINE\n10\nnan\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n",
         "A coordinate of record        1 (0: the header) is no number"},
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
            << "\n0\nENDSEC\n0\nEOF\n";
    std::ofstream(folder_ / "maps.inf") << "Dataset 1\r\nMassstab 1:2000\r\na.dxf Blatt a\r\nb.dxf Blatt b\r\nHinweis\r\nc.dxf x\r\n";
    type(1052, "maps.liv");
    ok();
    std::string src = (folder_ / "maps.inf").string(), out(256, ' ');
    int32_t status = -1;
    DXFTOLIN(src, out, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(out, "..." + (folder_ / "b.lin").string());
    EXPECT_TRUE(fs::exists(folder_ / "a.lin"));
    EXPECT_FALSE(fs::exists(folder_ / "c.lin"));
    EXPECT_EQ(readText((folder_ / "maps.liv").string()),
              " 5 1 -1.e+38 0 0 0 i\r\n      0.000       0.000\r\n    100.000       0.000\r\n    100.000      80.000\r\n"
              "      0.000      80.000\r\n      0.000       0.000\r\n>a.lin\r\n>b.lin\r\n");
}

}  // namespace
