// The exports of the example's map of 1 July 2020 (the run's line graphics
// file isoline/h20200701_m01.lin with the work layers beside it) by
// Tlvtogis chosen through File, Tool...: each holds the map.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/plot_readers.h"
#include "tests/support/section_exports.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/program/talveron_install.h"

namespace fs = std::filesystem;

namespace {

class ExampleGaugeList : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        TLV::installAll();
        numbers_ = true;
        TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
            if (text.find("pof-list-number") != std::string_view::npos) return numbers_;
            return TLV::affirmDialog(text, mode);
        };
    }
    void TearDown() override {
        TLV::dialogHooks().affirm = TLV::affirmDialog;
        ExampleToolFixture::TearDown();
    }

    // Tlvtogis on the map's line graphics file, chosen through the
    // program's File, Tool...: each export of the whole map at 1:25000 (a
    // DXF on A0), then the end of the tool and of the program.
    void toolExports(const std::vector<std::string>& names) {
        ASSERT_EQ(startedIn(project_), 0);
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, TLV::toolNumber("Tlvtogis"));
        ok();
        type(1052, "isoline/h20200701_m01.lin");
        ok();
        for (const std::string& name : names) {
            type(1052, name);  // the save-as box
            ok();
            ok();  // the whole map
            if (name.ends_with(".dxf")) select(1117, 1);
            type(1115, "25000");
            ok();
            if (name.ends_with(".dxf")) ok();  // the format's next box
        }
        cancel();                          // the save-as box
        cancel();                          // the next graphic: the end
        window().menu(TLV::kMenuFile, 4);  // Exit: the program
        EXPECT_EQ(TLV::MAINLOOP(), 0);
        TLV::SHUTDOWN();
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    }

    // The answer to the number question.
    static inline bool numbers_ = true;
};

// Tlvtogis chosen through File, Tool... draws each export whole: the menu
// choice that started the tool ended its redraws at their first element,
// and the files held the frame alone (the shapefiles only the coordinates
// layer, the DXF no layer file), "saved". The line file's 25 contour lines
// are the shapefiles' and the DXF's, point for point (to the centimetre).
TEST_F(ExampleGaugeList, TlvtogisFromTheToolMenuExportsTheWholeMap) {
    toolExports({"whole.dxf", "whole.shp"});
    const fs::path folder = project_ / "isoline";
    std::vector<SECTIONEXPORTS::Points> drawn;
    std::string layer;
    for (const LineElement& e : readLineFile((folder / "h20200701_m01.lin").string(), true).elements) {
        if (e.kind == -1) layer = FIXEDTEXT::trimRight(e.text);
        if (e.kind != 0 || layer != "contour lines") continue;
        SECTIONEXPORTS::Points p;
        for (size_t k = 0; k < e.x.size(); ++k) p.push_back({e.x[k], e.y[k]});
        drawn.push_back(p);
    }
    ASSERT_EQ(drawn.size(), 25u);
    std::vector<SECTIONEXPORTS::Points> shapes, entities;
    for (const SECTIONEXPORTS::ShapefileRecord& r : SECTIONEXPORTS::shapefileRecords(folder / "whole.shl"))
        if (r.shapeType == SHPT_ARC && r.layer == "contour lines") shapes.push_back(r.points);
    for (const SECTIONEXPORTS::DxfEntity& e : SECTIONEXPORTS::dxfLayerEntities(folder / "whole.dxl", "contour_lines"))
        entities.push_back(e.points);
    for (const auto* file : {&shapes, &entities}) {
        EXPECT_EQ(file->size(), drawn.size());
        for (const SECTIONEXPORTS::Points& line : drawn)
            EXPECT_TRUE(std::any_of(file->begin(), file->end(), [&](const SECTIONEXPORTS::Points& f) {
                return SECTIONEXPORTS::samePoints(f, line, 1.0, 0.01);
            })) << line.size() << " points from " << line.front().first << " " << line.front().second;
    }
}

}  // namespace
