// Small models of the pit-lake coupling tests: a block of cells with its
// neighbour index laid out as the engine lays it, triangulated surfaces in
// the arrays the measured-values tool hands over, and the fixture of a
// project with its data folder and the mining family installed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "lake_bed.h"
#include "toolbox/tools/mining/mining_install.h"
#include "toolbox/graphics/modstruct.h"
#include "toolbox/tools/mining/pitcoupling.h"
#include "toolbox/base/tlv_settings.h"
#include "tool_project_fixture.h"

namespace PITMODEL {

using PITCOUPLING::PitElement;

// A block of nx x ny cells of width w from (x0, y0) in L layers of the
// given bottoms and thickness, elements numbered layer by layer from the
// top, each layer row by row; the neighbour index has the engine's groups:
// (2) west, (3) south, (4) above, (5) east, (6) north, (7) below.
struct Block {
    int nx = 0, ny = 0, layers = 0;
    double x0 = 0.0, y0 = 0.0, w = 0.0;
    std::vector<float> bottoms;  // per layer
    std::vector<float> thicknesses;

    int number(int i, int j, int l) const { return (l - 1) * nx * ny + (j - 1) * nx + i; }

    void install(float ground) const {
        PITCOUPLING::CouplingData& d = PITCOUPLING::data();
        d.elements.clear();
        TLV::ModelStructure& s = TLV::STRUCTURE;
        s = TLV::ModelStructure{};
        s.divRows = 8;
        s.divColumns = nx * ny * layers;
        for (int l = 1; l <= layers; ++l)
            for (int j = 1; j <= ny; ++j)
                for (int i = 1; i <= nx; ++i) {
                    PitElement p;
                    p.lgrid = 0;
                    p.col = i;
                    p.row = j;
                    p.layer = l;
                    p.zbot = bottoms[static_cast<size_t>(l - 1)];
                    p.thick = thicknesses[static_cast<size_t>(l - 1)];
                    p.kf = 2.5e-5f;
                    p.zbed = ground;
                    p.xc = x0 + (i - 0.5) * w;
                    p.yc = y0 + (j - 0.5) * w;
                    p.dx = p.dy = w;
                    p.footprint = true;
                    d.elements.push_back(p);
                    const int32_t start = static_cast<int32_t>(s.fvindex.size()) + 1;
                    const int32_t groups[6] = {i > 1 ? number(i - 1, j, l) : 0, j > 1 ? number(i, j - 1, l) : 0,
                                               l > 1 ? number(i, j, l - 1) : 0, i < nx ? number(i + 1, j, l) : 0,
                                               j < ny ? number(i, j + 1, l) : 0, l < layers ? number(i, j, l + 1) : 0};
                    s.divindst.push_back(start);
                    for (int32_t g : groups) {
                        s.divindst.push_back(g > 0 ? 1 : 0);
                        if (g > 0) s.fvindex.push_back(g);
                    }
                    s.divindst.push_back(0);
                }
    }
};

// A triangulated surface in the arrays the measured-values tool hands over.
struct Surface {
    std::vector<double> x, y;
    std::vector<float> z;
    std::vector<int32_t> tri;
    int32_t n() const { return static_cast<int32_t>(x.size()); }
    int32_t ntri() const { return static_cast<int32_t>(tri.size() / 3); }
    static Surface of(const LakeBed& bed) {
        Surface s;
        for (const BedPoint& p : bed.points) {
            s.x.push_back(p.x);
            s.y.push_back(p.y);
            s.z.push_back(static_cast<float>(p.z));
        }
        for (const auto& t : bed.tris) s.tri.insert(s.tri.end(), t.begin(), t.end());
        return s;
    }
    // Two triangles over the rectangle on the plane z = a + b x + c y.
    static Surface plane(double xa, double xb, double ya, double yb, double a, double b, double c) {
        Surface s;
        for (auto [px, py] : {std::pair{xa, ya}, {xb, ya}, {xb, yb}, {xa, yb}}) {
            s.x.push_back(px);
            s.y.push_back(py);
            s.z.push_back(static_cast<float>(a + b * px + c * py));
        }
        s.tri = {1, 2, 3, 1, 3, 4};
        return s;
    }
};


}  // namespace PITMODEL

class PitCouplingFixture : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        PITCOUPLING::reset();
        MINING::install();
        TLVDATA.lupewidth = 1;
        PITCOUPLING::Options& o = PITCOUPLING::data().options;
        o.prefix = "pit1";
        o.enteredLevel = 1e30;
    }
    std::filesystem::path data() { return projectFolder("geodbs"); }
    void leave(int32_t field) {
        PLATFORM::Dialog::Action a;
        a.kind = PLATFORM::Dialog::Action::Leave;
        a.control = field;
        window().dialog(a);
    }
};

