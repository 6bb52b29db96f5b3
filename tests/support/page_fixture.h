// Common fixture of the tests of plot pages: the tool box's foundation, the
// drawing state and the page state in their start state, a headless window
// of 1024 x 768 pixels, the plot devices installed, the plot date and the
// login name fixed and a fresh folder as the current folder. Helpers read
// an object file back (its placement equal to the page window, so that its
// points are world coordinates), find the strokes that fall into a box of
// the page and save the raster for a person to look at.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/graphics/gracolour.h"
#include "toolbox/graphics/gradat.h"
#include "graphics_fixture.h"
#include "line_file_reader.h"
#include "scoped_variable.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/plotdev/grdprim.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "test_folder.h"

#ifndef VELDRA_TEST_OUTPUT
#define VELDRA_TEST_OUTPUT "test-output"
#endif

// An axis-parallel box of world coordinates.
struct Box {
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    bool holds(double x, double y, double margin = 0.0) const {
        return x >= x0 - margin && x <= x1 + margin && y >= y0 - margin && y <= y1 + margin;
    }
};

// The box of a text of n visible characters (character height h, width w)
// placed at (x, y) with the anchor code (1..9), upright (angle 0) or turned
// by 90 or 270 degrees.
inline Box textBox(double x, double y, int32_t anchor, int32_t n, double h, double w, int32_t angle = 0) {
    const double length = n * w;
    // Offsets of the text's start (lower left of its own box) from the anchor
    // along the text (u) and across it (v).
    double u = 0.0, v = 0.0;
    switch (std::abs(anchor)) {
        case 1: u = -0.5 * length, v = -0.5 * h; break;
        case 2: u = 0.0, v = -h; break;
        case 3: u = -0.5 * length, v = -h; break;
        case 4: u = -length, v = -h; break;
        case 5: u = -length, v = -0.5 * h; break;
        case 6: u = -length, v = 0.0; break;
        case 7: u = -0.5 * length, v = 0.0; break;
        case 9: u = 0.0, v = -0.5 * h; break;
        default: break;
    }
    // The corners in the text's own frame: (u, v) .. (u + length, v + h).
    const double cu[2] = {u, u + length}, cv[2] = {v, v + h};
    Box b{1e300, -1e300, 1e300, -1e300};
    for (double a : cu)
        for (double c : cv) {
            double px = 0.0, py = 0.0;
            if (angle == 90) {
                px = x - c, py = y + a;
            } else if (angle == 270) {
                px = x + c, py = y - a;
            } else {
                px = x + a, py = y + c;
            }
            b.x0 = std::min(b.x0, px), b.x1 = std::max(b.x1, px);
            b.y0 = std::min(b.y0, py), b.y1 = std::max(b.y1, py);
        }
    return b;
}

class PageFixture : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        PLOTDEV::install();
        TLV::GRASETCOL();
        folder_ = std::make_unique<TestFolder>("page");
        int32_t status = 0;
        TLV::GRADATSET("16.12.2026", status);
        login_ = std::make_unique<ScopedVariable>("LOGNAME", kLoginName);
    }
    void TearDown() override {
        // The devices close their files before the folder goes.
        SUBSYSTEM::resetRecords();
        folder_.reset();
        login_.reset();
        GraphicsFixture::TearDown();
    }

    // The login name that the pages' file lines name, whoever runs the test.
    static constexpr const char* kLoginName = "modeller";

    std::string file(const std::string& name) const { return folder_->file(name); }

    // Opens the device on the current page window (the DXF with its layer
    // table of the block's layers first); the status of the opening.
    static int32_t openDevice(int32_t device) {
        TLV::DRAW.device = device;
        int32_t status = -1;
        if (device == TLV::kDeviceDxf) {
            PLOTDEV::GRDLAYER(false, {}, status);
            if (status != 0) return status;
        }
        TLV::GRAOPIWS(0, status);
        return status;
    }

    // Places the object file's picture so that its points are the world
    // coordinates of the page window.
    static void identityPlacement() {
        TLV::DRAW.object.x0 = TLV::DRAW.page.xmin;
        TLV::DRAW.object.x1 = TLV::DRAW.page.xmax;
        TLV::DRAW.object.y0 = TLV::DRAW.page.ymin;
        TLV::DRAW.object.y1 = TLV::DRAW.page.ymax;
    }

    // The elements of an object file after its three opening elements.
    static std::vector<LineElement> objectElements(const std::string& path) {
        LineFile f = readLineFile(path);
        if (f.elements.size() < 3) return {};
        return std::vector<LineElement>(f.elements.begin() + 3, f.elements.end());
    }

    // The line elements (kind 0) whose points all lie in the box.
    static std::vector<const LineElement*> strokesIn(const std::vector<LineElement>& elements, const Box& box,
                                                     double margin) {
        std::vector<const LineElement*> found;
        for (const auto& e : elements) {
            if (e.kind != 0 || e.x.empty()) continue;
            bool inside = true;
            for (size_t k = 0; k < e.x.size() && inside; ++k) inside = box.holds(e.x[k], e.y[k], margin);
            if (inside) found.push_back(&e);
        }
        return found;
    }
    // The bounding box of elements.
    static Box boundsOf(const std::vector<const LineElement*>& elements) {
        Box b{1e300, -1e300, 1e300, -1e300};
        for (const auto* e : elements)
            for (size_t k = 0; k < e->x.size(); ++k) {
                b.x0 = std::min(b.x0, e->x[k]), b.x1 = std::max(b.x1, e->x[k]);
                b.y0 = std::min(b.y0, e->y[k]), b.y1 = std::max(b.y1, e->y[k]);
            }
        return b;
    }

    // The count of drawn (not background) pixels in the box of world
    // coordinates on the screen.
    static int64_t drawnIn(const PLATFORM::Raster& r, const Box& box) {
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        pixelOf(box.x0, box.y0, ax, ay);
        pixelOf(box.x1, box.y1, bx, by);
        const int32_t x0 = std::max(0, std::min(ax, bx)), x1 = std::min(r.width() - 1, std::max(ax, bx));
        const int32_t y0 = std::max(0, std::min(ay, by)), y1 = std::min(r.height() - 1, std::max(ay, by));
        if (x0 > x1 || y0 > y1) return 0;
        const int64_t all = static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
        return all - r.count(colour(90), x0, y0, x1, y1);
    }

    // Writes the raster as a PNG file into the tests' output folder
    // (build/test/test-output/<folder>/) for a person to look at; returns
    // its path.
    static std::string savePicture(const std::string& folder, const std::string& name) {
        const std::filesystem::path dir = std::filesystem::path(VELDRA_TEST_OUTPUT) / folder;
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(PLATFORM::writePng(path)) << path;
        return path;
    }

  private:
    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<ScopedVariable> login_;
};
