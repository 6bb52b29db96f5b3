// Fixture of the Orvantie sessions on the example's survey of the terrain
// around an open pit (talveron/example/data/examsurv.dbf): the tool
// installed, the output folder, a run of the tool on the table with the
// script given before, the first run that triangulates the survey, and the
// survey as a test reads it itself (the points by shapelib, the triangles
// through the reader both programs share) for its own references.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/lake_files_layout.h"
#include "toolbox/tools/measured/measured_install.h"
#include "toolbox/tools/measured/orvantie.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "tool_tables.h"

// The survey: points by record number (z times 10^zexp when the table has
// zexp; 1e38 and more: no value) and the triangles of the triangle file.
struct Survey {
    std::vector<double> x, y, z;
    std::vector<std::array<int32_t, 3>> triangles;
    bool valued(int32_t p) const { return std::fabs(z[static_cast<size_t>(p - 1)]) < 5e37; }
    // The plane of the triangle holding (px, py); false outside them all.
    bool at(double px, double py, double& value) const {
        for (const auto& t : triangles) {
            const double x1 = x[t[0] - 1], y1 = y[t[0] - 1], x2 = x[t[1] - 1], y2 = y[t[1] - 1], x3 = x[t[2] - 1],
                         y3 = y[t[2] - 1];
            const double d = (x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1);
            const double l2 = ((px - x1) * (y3 - y1) - (x3 - x1) * (py - y1)) / d;
            const double l3 = ((x2 - x1) * (py - y1) - (px - x1) * (y2 - y1)) / d;
            const double l1 = 1.0 - l2 - l3, eps = 1e-9;
            if (l1 < -eps || l2 < -eps || l3 < -eps) continue;
            value = l1 * z[t[0] - 1] + l2 * z[t[1] - 1] + l3 * z[t[2] - 1];
            return true;
        }
        return false;
    }
    // The area of the triangles whose corners all have values, and their
    // volume below the level (prisms up to it from the planes).
    void below(double level, double& area, double& volume) const {
        area = volume = 0.0;
        for (const auto& t : triangles) {
            if (!valued(t[0]) || !valued(t[1]) || !valued(t[2])) continue;
            const auto a = static_cast<size_t>(t[0] - 1), b = static_cast<size_t>(t[1] - 1),
                       c = static_cast<size_t>(t[2] - 1);
            const double s = std::fabs((x[b] - x[a]) * (y[c] - y[a]) - (x[c] - x[a]) * (y[b] - y[a])) / 2.0;
            area += s;
            volume += s * (level - (z[a] + z[b] + z[c]) / 3.0);
        }
    }
};

class SurveyFixture : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        MEASURED::install();
        TLV::dialogHooks().affirm = nullptr;
        table_ = project_ / "talveron" / "example" / "data" / "examsurv.dbf";
        std::string geoout;
        int32_t status = 0;
        ASSERT_TRUE(TLV::folderOf("geoout", geoout, status));
        out_ = std::filesystem::absolute(geoout);
    }
    // The position of the action in the main menu of a run whose table has
    // its triangulation and outer contour, with the project's parameter
    // tables (parameterTables below 0) where the engine finds them: the
    // example's exampar0.dbf in its data folder and its magnifier's
    // exampar1.dbf in the shared database folder.
    static int32_t position(int32_t code, int32_t parameterTables = -1, bool missingValues = false) {
        if (parameterTables < 0)
            parameterTables = static_cast<int32_t>(TLV::parameterTableNames(INSTALL.projectCode).size());
        const auto items = TLV::mainMenu({true, true, 17, missingValues, parameterTables, true, "exam"});
        const auto at =
            std::find_if(items.begin(), items.end(), [code](const TLV::MenuItem& i) { return i.code == code; });
        return static_cast<int32_t>(at - items.begin()) + 1;
    }
    // The boxes shown so far and the main menus' items.
    std::string shown() {
        std::string s;
        for (const auto& t : boxTexts()) s += t + " | ";
        for (const auto& d : window().shownDialogs)
            if (d.templateId == 213) {
                s += "[menu:";
                for (const auto& i : d.items(1079)) s += FIXEDTEXT::trimRight(i) + ";";
                s += "]";
            }
        return s;
    }
    // The tool on the table with the script given so far.
    void run(const std::string& what, int32_t expect = 0) {
        std::vector<int64_t> a(200000), b(200000);
        const std::string file = FIXEDTEXT::fit(table_.string(), 256);
        TLV::ToolArguments args{file, "", a, b, {}, {}, {}};
        int32_t status = -1;
        TLV::ORVANTIE(args, status);
        ASSERT_EQ(status, expect) << what << ": " << shown();
        EXPECT_TRUE(window().scriptDone()) << what << ": " << shown();
    }
    // The first run: Triangulation (its outer contour from the rand
    // positions, the run begun anew), the triangles not seen, then leave.
    void triangulate() {
        const auto items = TLV::mainMenu({true, true, 7, false, 1, false, "exam"});
        const auto at = std::find_if(items.begin(), items.end(), [](const TLV::MenuItem& i) { return i.code == 8; });
        select(1079, static_cast<int32_t>(at - items.begin()) + 1);
        ok();
        cancel();                // no distance for an outer contour
        screen_->answer(false);  // the triangles not seen
        cancel();                // the menu of the new run: leave
        run("triangulation");
    }
    Survey survey() {
        Survey s;
        for (const auto& r : tooltables::readWithShapelib(table_)) {
            s.x.push_back(std::stod(r.at("x")));
            s.y.push_back(std::stod(r.at("y")));
            const std::string e = r.count("zexp") ? tooltables::trimmed(r.at("zexp")) : "";
            s.z.push_back(std::stod(r.at("z")) * std::pow(10.0, e.empty() ? 0.0 : std::stod(e)));
        }
        LAKEFILES::Triangulation t;
        EXPECT_EQ(LAKEFILES::readTriangulation((out_ / "result" / "examsurv.tri").string(), t),
                  LAKEFILES::TriangulationRead::kRead);
        for (const auto& c : t.corners) s.triangles.push_back({c[0], c[1], c[2]});
        return s;
    }
    std::filesystem::path table_, out_;
};
