// Perturbation lines of the contour map tool: the lines of the map's
// perturbation file cut the grid links they cross (a table of lines: across
// a link, near its end, through a node, diagonal, along a grid line), the
// gap filling does not spread values across them, the perturbed faces of
// the saved run become face lines and cuts, and the face lines are appended
// as a layer to "iso.lin" (read back by an independent reader).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "contour_model.h"
#include "foundation/contours/contour_nodes.h"
#include "toolbox/tools/contour/geoisol_nodes.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/graphics/modstruct.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
using Links = std::set<std::pair<int32_t, int32_t>>;
using Polyline = std::vector<std::pair<double, double>>;

std::vector<double> line(double from, double step, int32_t n) {
    std::vector<double> l;
    for (int32_t k = 0; k < n; ++k) l.push_back(from + step * k);
    return l;
}

class Perturbations : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
    }
    // The perturbation file of the layer selector in the folder isoline of
    // the output folder (the project folder: geoout without "result"): its
    // polylines.
    void file(int32_t selector, const std::vector<Polyline>& lines) {
        const fs::path name =
            folder_ / "isoline" /
            ("proj1" + std::string(selector < 10 ? "0" : "") + std::to_string(selector) + ".sto");
        int32_t status = 0, pen = 1;
        for (const Polyline& p : lines) {
            std::vector<double> x, y;
            for (const auto& [a, b] : p) {
                x.push_back(a);
                y.push_back(b);
            }
            TLV::ISOBLNWT(name.string(), static_cast<int32_t>(x.size()), pen, 0.0f, 1, 1, 0, "fault", x, y,
                          status);
            ASSERT_EQ(status, 0);
        }
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    int32_t isostoer(std::vector<uint8_t>& px, std::vector<uint8_t>& py, const std::vector<double>& gx,
                     const std::vector<double>& gy, int32_t selector) {
        std::vector<double> bx(32767), by(32767);
        int32_t status = -1;
        GEOISOL::ISOSTOER(px, py, static_cast<int32_t>(gx.size()), static_cast<int32_t>(gy.size()), gx, gy,
                          selector, bx, by, 32767, status);
        return status;
    }
    // The set links (i, j), 1-based.
    static Links links(const std::vector<uint8_t>& flags, size_t nx) {
        Links set;
        for (size_t k = 0; k < flags.size(); ++k) {
            if (flags[k] == 0) continue;
            EXPECT_EQ(flags[k], GEOISOL::kCutFlag);
            set.insert({static_cast<int32_t>(k % nx) + 1, static_cast<int32_t>(k / nx) + 1});
        }
        return set;
    }
};

// Grid lines every 10 from 0 to 100; the y line 5 is y = 40, the link
// px(5, 5) runs from x 40 to 50 on it.
TEST_F(Perturbations, TheLinesOfTheFileCutTheLinksTheyCross) {
    struct Case {
        const char* what;
        std::vector<Polyline> lines;
        Links px, py;
    };
    const Case cases[] = {
        {"across the middle of a link", {{{45, 35}, {45, 45}}}, {{5, 5}}, {}},
        {"across a fifth into a link: the shifted line reaches the link before",
         {{{42, 35}, {42, 45}}},
         {{4, 5}, {5, 5}},
         {}},
        {"through a node: both links of the row and both of the column",
         {{{40, 35}, {40, 45}}},
         {{4, 5}, {5, 5}},
         {{5, 4}, {5, 5}}},
        {"just beyond the end of a link, within a quarter of it",
         {{{51, 35}, {51, 45}}},
         {{5, 5}, {6, 5}},
         {}},
        {"diagonal", {{{12, 5}, {32, 25}}}, {{2, 2}, {3, 3}}, {{3, 2}, {4, 3}}},
        {"along a grid line in the middle of a link", {{{44, 40}, {46, 40}}}, {}, {}},
        {"a single point", {{{45, 40}}}, {}, {}},
    };
    const std::vector<double> g = line(0, 10, 11);
    for (const Case& c : cases) {
        file(3, c.lines);
        std::vector<uint8_t> px(g.size() * g.size(), 7), py(px.size(), 7);
        ASSERT_EQ(isostoer(px, py, g, g, 3), 0) << c.what;
        EXPECT_EQ(links(px, g.size()), c.px) << c.what;
        EXPECT_EQ(links(py, g.size()), c.py) << c.what;
    }
    // No file for the layer: every flag cleared, no failure.
    std::vector<uint8_t> px(g.size() * g.size(), 1), py(px.size(), 1);
    ASSERT_EQ(isostoer(px, py, g, g, 4), 0);
    EXPECT_TRUE(links(px, g.size()).empty());
    EXPECT_TRUE(links(py, g.size()).empty());
}

// A line of more points than the point buffers hold is a read failure:
// its message and a positive status. The counting pass meets it before any
// line cuts a link, so every flag stays cleared.
TEST_F(Perturbations, ALineLongerThanTheBuffersIsRefused) {
    file(2, {{{45, 35}, {45, 45}}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}});
    const std::vector<double> g = line(0, 10, 11);
    std::vector<uint8_t> px(g.size() * g.size()), py(px.size());
    std::vector<double> bx(3), by(3);
    int32_t status = 0;
    GEOISOL::ISOSTOER(px, py, 11, 11, g, g, 2, bx, by, 3, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("I/O-error during read"));
    EXPECT_TRUE(links(px, g.size()).empty());
    EXPECT_TRUE(links(py, g.size()).empty());
}

// Known values 0 on the left column and 100 on the right one, the inner
// nodes left to the solve: without a perturbation the values rise
// straight across; a perturbation line between the columns at x 40 and 50
// cuts every link across it, and each side takes the value of its own
// border.
TEST_F(Perturbations, TheFillingDoesNotCrossAPerturbation) {
    const std::vector<double> gx = line(0, 10, 9), gy = line(0, 10, 5);
    const size_t nx = gx.size(), ny = gy.size();
    for (bool perturbed : {false, true}) {
        file(0, perturbed ? std::vector<Polyline>{{{45, -5}, {45, 45}}}
                          : std::vector<Polyline>{{{-50, -50}, {-60, -50}}});
        std::vector<uint8_t> px(nx * ny), py(nx * ny);
        ASSERT_EQ(isostoer(px, py, gx, gy, 0), 0);
        std::vector<float> w(nx * ny, CONTOUR_NODES::kEmpty);
        std::vector<int32_t> marks(nx * ny, -3);
        for (size_t j = 0; j < ny; ++j) {
            w[j * nx] = 0.0f;
            w[j * nx + nx - 1] = 100.0f;
            marks[j * nx] = marks[j * nx + nx - 1] = 0;
        }
        int32_t status = -1;
        GEOISOL::ISOINT(w, static_cast<int32_t>(nx), static_cast<int32_t>(ny), gx, gy, px, py, marks, false,
                        true, false, status);
        ASSERT_EQ(status, 0);
        for (size_t j = 0; j < ny; ++j) {
            for (size_t i = 0; i < nx; ++i) {
                const double expected = perturbed ? (gx[i] < 45 ? 0.0 : 100.0) : gx[i] * 100.0 / 80.0;
                EXPECT_NEAR(w[j * nx + i], expected, 1e-3)
                    << (perturbed ? "cut" : "open") << " at " << i << ", " << j;
            }
        }
    }
}

// The saved run's perturbation table: the middle element of 3 x 3 elements
// of 10 m has its east face at or below the threshold. Its face line lies on
// the grid line x 20: it cuts the links of the rows it passes through their
// nodes on both sides, and the column links it lies on or ends at.
TEST_F(Perturbations, PerturbedFacesBecomeLinesAndCuts) {
    ContourModel m(
        {10, 10, 10}, {10, 10, 10}, [](double, double) { return 0.0; }, 1);
    auto record = [](int32_t element, float east, float north) {
        return std::array<int32_t, 3>{element, std::bit_cast<int32_t>(east), std::bit_cast<int32_t>(north)};
    };
    const size_t nx = m.gx.size();
    struct Case {
        const char* what;
        float east, north, threshold;
        bool draw, cut, shown;
        std::vector<double> faces;  // x of the face store
        Links px, py;
    };
    const Links rows = {{4, 3}, {5, 3}, {4, 4}, {5, 4}, {4, 5}, {5, 5}};
    const Links columns = {{5, 2}, {5, 3}, {5, 4}, {5, 5}};
    const Case cases[] = {
        {"east face, drawn and cutting", 0.05f, 0.5f, 0.1f, true, true, true, {2, 20, 20}, rows, columns},
        {"a factor equal to the threshold counts",
         0.1f,
         0.5f,
         0.1f,
         true,
         true,
         true,
         {2, 20, 20},
         rows,
         columns},
        {"drawn only", 0.05f, 0.5f, 0.1f, true, false, true, {2, 20, 20}, {}, {}},
        {"both faces: one line of three points",
         0.05f,
         0.05f,
         0.1f,
         true,
         false,
         true,
         {3, 20, 20, 10},
         {},
         {}},
        {"a layer the map does not show", 0.05f, 0.05f, 0.1f, true, true, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        TLV::STRUCTURE.perturbation = {record(5, c.east, c.north), record(99, 0.0f, 0.0f)};
        std::vector<uint8_t> px(m.nodes.size()), py(m.nodes.size());
        GEOISOL::LayerTable table = m.layerTable;
        if (!c.shown) table.set(1, 0, false);
        int32_t status = -1;
        GEOISOL::ISOSTOXY(GEOISOL::NodeGrid{m.gx, m.gy, {}, m.nx(), m.ny(), px, py, {}}, table, m.keys,
                          m.geometry, c.threshold, c.draw, c.cut, status);
        EXPECT_EQ(status, -1) << "the status stays as it came";
        std::vector<double> faces;
        for (double v : GEOISOL::NODE_VALUES.faceX) {
            if (faces.empty() && v == 0.0) break;
            faces.push_back(v);
        }
        faces.resize(std::min(faces.size(), c.faces.empty() ? size_t{0} : c.faces.size()));
        EXPECT_EQ(faces, c.faces) << c.what;
        EXPECT_EQ(links(px, nx), c.px) << c.what;
        EXPECT_EQ(links(py, nx), c.py) << c.what;
    }
    // Without a table nothing happens.
    TLV::STRUCTURE.perturbation.clear();
    GEOISOL::NODE_VALUES.faceX.clear();
    std::vector<uint8_t> px(m.nodes.size()), py(m.nodes.size());
    int32_t status = 0;
    GEOISOL::ISOSTOXY(GEOISOL::NodeGrid{m.gx, m.gy, {}, m.nx(), m.ny(), px, py, {}}, m.layerTable, m.keys,
                      m.geometry, 1.0f, true, true, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(GEOISOL::NODE_VALUES.faceX.empty());
}

// The kept face lines are appended to "iso.lin" beside the given file as a
// layer titled "Perturbations", each a line element of pen 2, value
// -1e38, the colour and line type 1.
TEST_F(Perturbations, TheFaceLinesAreAppendedAsALayer) {
    const fs::path lin = folder_ / "tmp" / "iso.lin";
    int32_t status = 0, pen = 1;
    const std::vector<double> x = {0, 100}, y = {0, 0};
    TLV::ISOBLNWT(lin.string(), 2, pen, 5.0f, 1, 1, 0, "contour", x, y, status);
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    ASSERT_EQ(status, 0);
    ContourModel m(
        {10, 10, 10}, {10, 10, 10}, [](double, double) { return 0.0; }, 1);
    TLV::STRUCTURE.perturbation = {{5, std::bit_cast<int32_t>(0.0f), std::bit_cast<int32_t>(0.0f)}};
    std::vector<uint8_t> px(m.nodes.size()), py(m.nodes.size());
    GEOISOL::ISOSTOXY(GEOISOL::NodeGrid{m.gx, m.gy, {}, m.nx(), m.ny(), px, py, {}}, m.layerTable, m.keys,
                      m.geometry, 0.1f, true, false, status);
    GEOISOL::ISOSTOXYD((folder_ / "tmp" / "map.lin").string(), true, 6, status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(lin.string());
    ASSERT_EQ(f.elements.size(), 3u);
    EXPECT_EQ(f.elements[1].kind, -1);
    EXPECT_NE(f.elements[1].text.find("Perturbations"), std::string::npos);
    const LineElement& face = f.elements[2];
    EXPECT_EQ(face.np, 3);
    EXPECT_EQ(face.pen, 2);
    EXPECT_FLOAT_EQ(face.value, -1e38f);
    EXPECT_EQ(face.colour, 6);
    EXPECT_EQ(face.style, 1);
    EXPECT_EQ(face.x, (std::vector<double>{20, 20, 10}));
    EXPECT_EQ(face.y, (std::vector<double>{10, 20, 20}));
    // Nothing is written when the faces are not to be drawn.
    GEOISOL::ISOSTOXYD((folder_ / "tmp" / "map.lin").string(), false, 6, status);
    EXPECT_EQ(readLineFile(lin.string()).elements.size(), 3u);
}

// The perturbation file's name.
TEST(PerturbationFile, IsNamedAfterTheProjectAndTheLayer) {
    // The whole code: projects that begin alike keep their own files.
    EXPECT_EQ(CONTOUR_NODES::perturbationFileName("DEMO1234", 3, "/p/out/", '/'),
              "/p/out/isoline/demo123403.sto");
    EXPECT_EQ(CONTOUR_NODES::perturbationFileName("DEMO5678", 3, "/p/out/", '/'),
              "/p/out/isoline/demo567803.sto");
    EXPECT_EQ(CONTOUR_NODES::perturbationFileName("AB      ", 0, "/p/out", '/'), "/p/out/isoline/ab00.sto");
    EXPECT_EQ(CONTOUR_NODES::perturbationFileName("Tagebau1", 12, "/", '/'), "/isoline/tagebau112.sto");
    EXPECT_EQ(CONTOUR_NODES::perturbationFileName("x", 123, "/o", '/'), "/o/isoline/x**.sto");
}

}  // namespace
