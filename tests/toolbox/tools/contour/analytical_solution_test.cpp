// The analytical solution of a verification project: with alpha L = 25 m,
// the ratio 0.2 and a flow of 1 m/d along x, after 100 days every point of
// a level's ellipse satisfies (x - xc)^2 / J + (y - yc)^2 / (Q J) = 1 with
// the plume's centre xc = x0 + v t, J = 4 DL t L, L = -ln(F / B) and Q =
// DT / DL, its half-axis across the flow sqrt(0.2) times the one along it;
// levels above 1 or at or above the peak give no ellipse; "no" to the
// question writes nothing. The layer is read back by the tests' reader.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/contour/isodemo.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

class AnalyticalSolution : public ToolProjectFixture {
  protected:
    void TearDown() override {
        TLV::resetLineFileWriter();
        GEOISOL::ISOLINE_STATE.noQuestion = false;
        ToolProjectFixture::TearDown();
    }
    GEOISOL::IsodemoArguments arguments() {
        GEOISOL::IsodemoArguments a;
        lin_ = (folder_ / "tmp" / "iso.lin").string();
        a.layerFile = lin_;
        a.x0 = 950.0;
        a.y0 = 2550.0;
        a.thickness = 10.0f;
        a.mass = 50000.0f;
        a.vx = static_cast<float>(1.0 / 86400.0);
        a.porosity = 0.1728f;
        a.alphaL = 25.0f;
        a.ratio = 0.2f;
        a.t = 100.0f * 86400.0f;
        a.levels = levels_;
        return a;
    }
    void close() {
        int32_t zero = 0, status = 0;
        TLV::ISOBLNWT(" ", 0, zero, 0.0f, 0, 0, 0, " ", {}, {}, status);
    }
    std::string lin_;
    std::vector<float> levels_ = {2.0f, 0.01f, 0.001f, 1e-6f};
};

TEST_F(AnalyticalSolution, TheEllipsesSatisfyTheirEquation) {
    GEOISOL::ISOLINE_STATE.noQuestion = true;
    const GEOISOL::IsodemoArguments a = arguments();
    int32_t status = -1;
    GEOISOL::ISODEMO(a, status);
    ASSERT_EQ(status, 0);
    close();
    const LineFile f = readLineFile(lin_);
    ASSERT_EQ(f.elements.size(), 3u) << "the layer element and the ellipses of 0.01 and 0.001";
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "analytical solution");
    const double v = 1.0 / 86400.0, t = 100.0 * 86400.0;
    const double DL = 25.0 * v, DT = 0.2 * 25.0 * v;
    const double B = 50000.0 / (4.0 * M_PI * 10.0 * 0.1728 * std::sqrt(DL * DT) * t);
    const double xc = 950.0 + v * t, yc = 2550.0;
    for (size_t e = 1; e < 3; ++e) {
        const LineElement& el = f.elements[e];
        const double F = el.value;
        const double J = 4.0 * DL * t * -std::log(F / B), Q = DT / DL;
        EXPECT_EQ(el.colour, 2);
        EXPECT_EQ(el.style, 1);
        EXPECT_EQ(el.x.front(), el.x.back());
        EXPECT_EQ(el.y.front(), el.y.back());
        double across = 0.0, along = 0.0;
        for (size_t k = 0; k < el.x.size(); ++k) {
            const double dx = el.x[k] - xc, dy = el.y[k] - yc;
            // The writer keeps 5 decimals; 4 pi stands as 12.56636.
            EXPECT_NEAR(dx * dx / J + dy * dy / (Q * J), 1.0, 1e-4) << e << " " << k;
            across = std::max(across, std::fabs(dy));
            along = std::max(along, std::fabs(dx));
        }
        EXPECT_NEAR(across / along, std::sqrt(0.2), 2e-3);
    }
}

TEST_F(AnalyticalSolution, NoToTheQuestionWritesNothing) {
    cancel();
    int32_t status = -1;
    GEOISOL::ISODEMO(arguments(), status);
    EXPECT_EQ(status, 0);
    close();
    EXPECT_FALSE(fs::exists(lin_));
}

}  // namespace
