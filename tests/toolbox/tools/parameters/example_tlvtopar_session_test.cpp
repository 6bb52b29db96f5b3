// Tool Tlvtopar on the bundled example, scripted on the headless window as
// a user works: the example's contour map opened in the viewer, a zone
// drawn as an area with Edit, Draw (colour, pattern, value and text in the
// draw dialog, the corners clicked on the map) and saved as the drawing
// beside the map; then Tlvtopar with the drawing on the global parameter
// table for the upper aquifer, and Geopara showing the zone. The table read
// back by shapelib differs from the original exactly in the display fields
// of the upper aquifer's cells, which hold the zone where the rule applied
// point by point (INPOLYD on the drawing read back, the grid lines of the
// table) puts it and are blank elsewhere; the Geopara map is kept in the
// tests' output folder (the page's picture is drawn through the program's
// start: example_tlvtopar_real_window_test.cpp).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "tests/support/display_fields.h"
#include "toolbox/launcher/tlvroutine.h"
#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/savedmaps/geopara.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/graprim.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/tools/savedmaps/geosaver.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/tools/parameters/tlvtopar.h"
#include "toolbox/display/tlvviewu.h"
#include "tests/support/tool_tables.h"

namespace {

namespace fs = std::filesystem;

class TlvtoparSession : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        // The installation's configuration, as the program reads it at its
        // start: the maps are drawn in its character height.
        int32_t read = 0;
        TLV::TLVCFG_RD(read);
        ASSERT_EQ(read, 0);
        SAVEDMAPS::install();
        PARAMETERS::install();
        data_ = project_ / "talveron" / "example" / "data";
        table_ = data_ / "exampar0.dbf";
        ASSERT_TRUE(addDisplayFields(table_.string()));
        map_ = project_ / "isoline" / "h20200701_m01.tlv";
        ASSERT_TRUE(fs::exists(map_));
        int32_t index = 0, status = 0;
        for (const char* name : {ARR::isoxgraf, ARR::isoygraf}) {
            MEMDEF(name, MEMORYMOD::kDouble, 8, 400000, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
        }
    }
    fs::path data_, table_, map_;
};

TEST_F(TlvtoparSession, AZoneDrawnOnTheMapGoesIntoTheUpperAquifer) {
    const std::string before = fileContent(table_);
    const auto original = tooltables::readWithShapelib(table_);
    // The zone's corners in the map's coordinates: over columns 7 to 24
    // and rows 9 to 25 of the 100 m grid, beside the magnifier, cut at one
    // corner.
    const double x0 = 4590000.0, y0 = 5710000.0;
    const std::vector<std::array<double, 2>> corners = {
        {x0 + 630, y0 + 830}, {x0 + 2350, y0 + 870}, {x0 + 2280, y0 + 2120}, {x0 + 1300, y0 + 2440}, {x0 + 660, y0 + 1800}};

    // Edit, Draw; a layer of its own, "zones".
    window().menu(TLV::kMenuEdit, 2);
    ok();
    type(1002, "zones");
    ok();
    // The draw dialog: an area, colour 3, pattern 30, value 2.5, "sand zone".
    check(1030, true);
    select(1036, 4);
    type(1038, "30");
    type(1037, "2.5");
    type(1019, "sand zone");
    ok();
    window().action([&, this] {
        for (const auto& p : corners) {
            int32_t px = 0, py = 0;
            pixelOf(p[0], p[1], px, py);
            window().click(px, py);
        }
        int32_t px = 0, py = 0;
        pixelOf(corners[0][0], corners[0][1], px, py);
        window().rightClick(px, py);
        check(1048, true);  // the draw mode menu: Save
        ok();
        press(2);  // Finish drawing
        ok();      // the drawing's name offered
        window().menu(TLV::kMenuFile, 4);
        cancel();  // the file selector ends the viewer
    });
    std::string name = FIXEDTEXT::fit(map_.string(), 256);
    std::vector<double> a(100), b(100);
    int32_t status = -1;
    DISPLAY::TLVVIEWU(name, a, b, 100, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(window().scriptDone());
    const fs::path drawing = project_ / "isoline" / "h20200701_m01.drw";
    ASSERT_TRUE(fs::exists(drawing));

    // The drawing read back: one area.
    std::vector<double> ax, ay;
    int32_t areaColour = 0;
    {
        std::string file = drawing.string();
        std::vector<double> x(1000), y(1000);
        for (;;) {
            int32_t np = 0, pen = 0, c = 0, t = 0, kind = 0;
            float value = 0;
            std::string text;
            TLV::ISOBLNRD(file, np, pen, value, c, t, kind, text, x, y, status);
            ASSERT_EQ(status, 0);
            if (np <= 0) break;
            if (kind != 1) continue;
            ax.assign(x.begin(), x.begin() + np);
            ay.assign(y.begin(), y.begin() + np);
            areaColour = c;
            EXPECT_EQ(FIXEDTEXT::trimRight(text), "sand zone");
            EXPECT_FLOAT_EQ(value, 2.5f);
        }
    }
    ASSERT_GE(ax.size(), 5u);
    EXPECT_EQ(areaColour, 3);

    // Tlvtopar: the global table, the 64-point rule, the upper aquifer.
    select(1169, 1);
    ok();
    pressLabelled("No");
    select(1106, 1);
    ok();
    window().shownDialogs.clear();
    std::vector<double> columns(1000), rows(1000), x(100000), y(100000);
    std::vector<TLV::ElementRecord> store(TLV::kElementStoreRecords);
    TLV::TLVTOPAR(drawing.string(), columns, rows, x, y, store, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(window().shownDialogs[0].items(1169)[0].substr(0, 12), "exampar0.dbf");

    // The reference: the rule point by point on the drawing and the lines.
    std::vector<double> xl, yl;
    tooltables::gridLines(original, xl, yl);
    ASSERT_EQ(xl.size(), 61u);
    const auto n = static_cast<int32_t>(ax.size());
    auto covered = [&](int is, int jz) {
        const double cx0 = xl[static_cast<size_t>(is - 1)], w = xl[static_cast<size_t>(is)] - cx0;
        const double cy0 = yl[static_cast<size_t>(jz - 1)], h = yl[static_cast<size_t>(jz)] - cy0;
        if (TLV::INPOLYD(cx0 + 0.5 * w, cy0 + 0.5 * h, ax, ay, n)) return true;
        const float f[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f};
        for (float fa : f)
            for (float fb : f)
                if (TLV::INPOLYD(cx0 + w * static_cast<double>(fa), cy0 + h * static_cast<double>(fb), ax, ay, n))
                    return true;
        return false;
    };
    const auto after = tooltables::readWithShapelib(table_);
    ASSERT_EQ(after.size(), original.size());
    int zone = 0;
    for (size_t k = 0; k < after.size(); ++k) {
        const auto& r = after[k];
        const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
        for (const auto& [field, value] : original[k]) {
            if (field == "w" || field == "wexp" || field == "colb" || field == "cola" || field == "asci") continue;
            EXPECT_EQ(r.at(field), value) << field << " " << is << "," << jz << "," << mg;
        }
        const bool changed = mg == 1 && is <= 60 && jz <= 60;
        const bool inZone = changed && covered(is, jz);
        zone += inZone;
        const std::string where = std::to_string(is) + "," + std::to_string(jz) + "," + std::to_string(mg);
        EXPECT_EQ(r.at("colb"), inZone ? "3" : "") << where;
        EXPECT_EQ(r.at("w"), inZone ? "2.500" : "") << where;
        EXPECT_EQ(r.at("asci"), inZone ? "sand zone" : "") << where;
        EXPECT_EQ(r.at("wexp"), "") << where;
    }
    // The zone's polygon covers about 18 x 16 cells less the cut corner.
    EXPECT_GT(zone, 180);
    EXPECT_LT(zone, 330);
    EXPECT_NE(fileContent(table_), before);

    // Geopara shows the zone: the whole model, MGWL 1, the cells coloured
    // by colb and labelled with w.
    ok();              // the plan limits: the whole model
    select(1169, 2);   // MGWL 1
    ok();
    select(1169, 16);  // colb
    select(1169, 17);  // w (the list lost colb)
    ok();
    cancel();          // no topography layer file
    PLATFORM::Raster shown;
    // Points off the cells' lines and labels: two in the zone, one outside.
    std::array<int32_t, 6> p{};
    look([&] {
        shown = PLATFORM::snapshot();
        pixelOf(x0 + 1515, y0 + 1420, p[0], p[1]);
        pixelOf(x0 + 815, y0 + 1020, p[2], p[3]);
        pixelOf(x0 + 4015, y0 + 4420, p[4], p[5]);
    });
    window().menu(TLV::kMenuFile, 4);
    status = -1;
    SAVEDMAPS::GEOPARA(status);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    ASSERT_GT(shown.width(), 0);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "parameters";
    fs::create_directories(out);
    EXPECT_TRUE(shown.writePng((out / "geopara_zone_from_tlvtopar_session.png").string()));
    // The zone's colour fills the map where the zone lies, and only there.
    EXPECT_EQ(shown.at(p[0], p[1]), shown.at(p[2], p[3]));
    EXPECT_NE(shown.at(p[0], p[1]), shown.at(p[4], p[5]));
    EXPECT_EQ(shown.at(p[4], p[5]), colour(90));
}

}  // namespace
