// The outline of a pit lake from its outline file: the rings of its area
// elements in the orientation their first attribute asks for, taken only
// when the file belongs to the lake's current level.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/linegraphics/geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "engine/graphics/hydrograph_graphics.h"
#include "foundation/linegraphics/line_annex.h"
#include "engine/graphics/linegraphics.h"
#include "engine/output/output_hooks.h"
#include "foundation/base/routine.h"
#include "tests/support/store_fixture.h"

namespace fs = std::filesystem;

namespace {

class LakeOutlines : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        INSTALL.language = 1;
        std::ofstream(path("filname")) << "geoout   " << tempDir().string() << "\n"
                                       << "geodbs   " << tempDir().string() << "/data/\n";
        fs::create_directories(tempDir() / "isoline");
        file_ = (tempDir() / "isoline" / "see.blh").string();
        // Level 102.0: an outer ring given counter-clockwise, an island
        // given clockwise, a line (no ring) and an empty area.
        int32_t status = 0;
        auto element = [&](int32_t colour, int32_t kind, std::vector<double> x, std::vector<double> y) {
            ISOBLNWT(file_, static_cast<int32_t>(x.size()), 1, 102.0f, colour, 0, kind, " ", x, y, status);
        };
        element(1, 1, {0.0, 10.0, 10.0, 0.0, 0.0}, {0.0, 0.0, 10.0, 10.0, 0.0});
        element(0, 1, {4.0, 4.0, 6.0, 6.0, 4.0}, {4.0, 6.0, 6.0, 4.0, 4.0});
        element(1, 0, {0.0, 5.0}, {0.0, 5.0});
        ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    static double signedArea(const LakeOutline& o, size_t ring) {
        const size_t a = static_cast<size_t>(o.starts[ring]);
        const size_t b = ring + 1 < o.starts.size() ? static_cast<size_t>(o.starts[ring + 1]) : o.x.size();
        const std::vector<double> x(o.x.begin() + static_cast<ptrdiff_t>(a), o.x.begin() + static_cast<ptrdiff_t>(b));
        const std::vector<double> y(o.y.begin() + static_cast<ptrdiff_t>(a), o.y.begin() + static_cast<ptrdiff_t>(b));
        return GEOAREA(static_cast<int32_t>(x.size()), x, y);
    }
    std::string file_;
};

TEST_F(LakeOutlines, RingsInTheirOrientationAtTheLakesLevel) {
    LakeOutline o;
    int32_t status = 0;
    // 102.05 lies within 0.1 of the outline's level.
    LAKEOUTLINE("see", 102.05f, o, status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(o.found);
    ASSERT_EQ(o.starts.size(), 2u);
    EXPECT_EQ(o.starts[1], 5);
    EXPECT_EQ(o.x.size(), 10u);
    // The outer ring clockwise (positive), the island counter-clockwise.
    EXPECT_GT(signedArea(o, 0), 0.0);
    EXPECT_LT(signedArea(o, 1), 0.0);
    EXPECT_DOUBLE_EQ(std::abs(signedArea(o, 0)), 100.0);
}

TEST_F(LakeOutlines, AnotherLevelOrNoFileGivesNoOutline) {
    LakeOutline o;
    int32_t status = 0;
    LAKEOUTLINE("see", 102.3f, o, status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(o.found);
    EXPECT_TRUE(o.starts.empty());
    // The file of another level stays (there is no triangulation to
    // rebuild it from).
    EXPECT_TRUE(fs::exists(file_));
    LAKEOUTLINE("nor", 102.0f, o, status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(o.found);
}

}  // namespace
