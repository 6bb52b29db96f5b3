// The unconfined strip of the tool tests on an engine run: 20 cells of 10 m
// in a row from (1000, 2000) (bottom 0 m, top 40 m, kf 5e-4 m/s, specific
// yield 0.2, 25 m at the start), in one row or in more alike, written in
// place of the example's model (its tables, and the magnifier's, gone) as
// the model "example" with the times, saved times and boundary nodes of a
// test (STRIPTOOL::write). Between a fixed 30 m at its west face (x = 1000)
// and a head hL at its east face (x = 1200) the settled strip lies on the
// Dupuit parabola h(x)^2 = 30^2 - (30^2 - hL^2) (x - 1000) / 200
// (STRIPTOOL::parabola).
// StripToolFixture reads back what the tools made of its run: the saved
// values of a time in the cells of the first row, a file of the project
// by name, the texts of the dialogs shown, the contour map tool's run, and
// Geosaver's run and its value tables of the heads against the saved heads.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "example/example_project.h"
#include "example_tool_fixture.h"
#include "saved_array.h"
#include "section_trace.h"
#include "tool_tables.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/savedmaps/geosaver.h"

namespace STRIPTOOL {

namespace fs = std::filesystem;

constexpr int kCells = 20;
constexpr double kX0 = 1000.0, kY0 = 2000.0, kWidth = 10.0;

// The Dupuit parabola between 30 m at the west face and `last` at the east
// face.
inline double parabola(double x, double last) {
    return std::sqrt(30.0 * 30.0 - (30.0 * 30.0 - last * last) * (x - 1000.0) / 200.0);
}

// What a test gives the strip: the control rows of its times (between
// "#run" and "#smaske") and those after "#smaske", the saved times' table
// (its time field and records), the rows of the strip and its boundary
// nodes and values (the values' table of the fields given).
struct Tables {
    std::vector<EXAMPLEPROJECT::Row> times;
    std::vector<EXAMPLEPROJECT::Row> moreControl;
    EXAMPLEPROJECT::Field savedTime;
    std::vector<EXAMPLEPROJECT::Row> savedTimes;
    int rows = 1;
    std::vector<EXAMPLEPROJECT::Row> nodes, values;
    std::vector<EXAMPLEPROJECT::Field> valueFields = EXAMPLEPROJECT::boundaryValueFields();
};

// Writes the strip into the folder, and the folder of the contour map
// tool's files (the sections' encodings). False, with the error, when a
// table could not be written.
inline bool write(const fs::path& folder, const Tables& t, std::string& error) {
    using namespace EXAMPLEPROJECT;
    const fs::path data = folder / "talveron" / "example" / "data";
    std::error_code ec;
    fs::remove_all(folder / "talveron", ec);
    bool ok = writeProjectFiles(folder, "example", 64);
    std::vector<Row> control{{"#run", "", "", "", "", "", "", ""}};
    control.insert(control.end(), t.times.begin(), t.times.end());
    control.push_back({"#smaske", "r", "", "", "", "", "", "the saved heads"});
    control.insert(control.end(), t.moreControl.begin(), t.moreControl.end());
    for (const Row& r : std::vector<Row>{{"#iterat", "", "", "", "500", "", "", ""},
                                         {"#epsg", "", "", "", "", "1", "-7", ""},
                                         {"#parame", "r", "", "", "", "", "", ""},
                                         {"#dimens", "", "", "", "", "", "", ""},
                                         {"#rast-d", "r", "", "", "", "", "", ""},
                                         {"#rabe-d", "r", "", "", "", "", "", ""}})
        control.push_back(r);
    ok &= writeTable(data / "example.dbf", controlFields(), control);
    ok &= writeTable(data / "examsmas.dbf",
                     {t.savedTime,
                      {"QS", 'N', 1, 0},
                      {"QG", 'N', 1, 0},
                      {"QR", 'N', 1, 0},
                      {"QF", 'N', 1, 0},
                      {"QW", 'N', 1, 0},
                      {"COM", 'C', 20, 0}},
                     t.savedTimes);
    ok &= writeParameterTable(data / "exampar0.dbf", "0", kCells, t.rows, 1, kX0, kY0, kWidth, [](int, int, int) {
        Cell c;
        c.bottom = 0.0;
        c.thickness = 40.0;
        c.kf = 5.0;
        c.kfExponent = -4;
        c.head = 25.0;
        c.ne = 0.2;
        c.ns = 0.2;
        c.s0 = 1.0;
        c.s0Exponent = -5;
        return c;
    });
    ok &= writeTable(data / "examrast.dbf", boundaryNodeFields(), t.nodes);
    ok &= writeTable(data / "examrabe.dbf", t.valueFields, t.values);
    fs::create_directories(folder / "isoline", ec);
    if (!ok) error = "the strip's tables could not be written";
    return ok;
}

// The contour map tool's section line along the first row, 2 m inside both
// ends.
inline constexpr auto alongTheRow = &sectiontrace::alongRow<kX0 + 2.0, kX0 + kCells * kWidth - 2.0, kY0 + 5.0>;

}  // namespace STRIPTOOL

class StripToolFixture : public ExampleToolFixture {
  protected:
    // The saved values of a time in the cells of the first row, by column:
    // little-endian reals after the header record of 1024 bytes of the
    // array file, one per element, each element placed by the column and
    // row of the run's topology; empty when the file is short.
    std::vector<float> saved(const std::string& name) const {
        using STRIPTOOL::kCells;
        const size_t n = static_cast<size_t>(rows_) * kCells;
        std::ifstream in(project_ / "save" / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() < 1024u + 4 * n) return {};
        std::vector<float> v(n);
        std::memcpy(v.data(), bytes.data() + 1024, 4 * n);
        const std::vector<double> t = SAVEDARRAY::values(project_ / "save" / "topology");
        const size_t columns = t.size() / n;  // 12 or 14 values an element
        if (columns < 4) return {};
        std::vector<float> row(kCells, -1.0e38f);
        for (size_t e = 0; e < n; ++e) {
            const int is = static_cast<int>(std::lround(t[columns * e + 1]));
            const int jz = static_cast<int>(std::lround(t[columns * e + 2]));
            if (jz == 1 && is >= 1 && is <= kCells) row[static_cast<size_t>(is - 1)] = v[e];
        }
        return row;
    }
    // The rows of the strip the run was made on.
    int rows_ = 1;

    // The file of that name somewhere in the project.
    std::filesystem::path found(const std::string& name) const {
        for (const auto& e : std::filesystem::recursive_directory_iterator(project_))
            if (e.path().filename() == name) return e.path();
        return {};
    }

    // The texts of the controls of the dialogs shown, dialog by dialog.
    std::string shownTexts() {
        std::string shown;
        for (const auto& d : window().shownDialogs) {
            shown += d.caption + ": ";
            for (const auto& c : d.controls) {
                shown += std::to_string(c.layout.id) + "=" + c.text + ";";
                for (const std::string& i : c.items) shown += i + ",";
            }
            shown += " | ";
        }
        return shown;
    }

    // Geosaver's dialogs for the heads map of the saved time, its value
    // table "heads_<name>.dat" and its graphic "heads_<name>.tlv" (the
    // whole model, the heads themselves in the one layer, a grey
    // background, no topography layer file), up to the next pass.
    void scriptHeadsTable(const std::string& name) {
        ok();  // What do you want to see? Piezometric heads
        select(1053, position("h", name));
        ok();
        ok();             // the cut-out: the whole model
        ok();             // the field: the heads themselves
        select(1106, 1);  // the one layer
        ok();
        select(1082, 9);  // the background: grey
        ok();
        cancel();  // no topography layer file
        window().menu(TLV::kMenuFile, 2);
        type(1052, "heads_" + name + ".dat");  // the value table
        ok();
        type(1052, "heads_" + name + ".tlv");  // the graphic
        ok();
        cancel();  // the save box: done
        cancel();  // the field dialog: the next pass
    }

    // Geosaver on the script given, the kind menu at its end left: its
    // status 0 and the whole script taken.
    void runGeosaver() {
        cancel();  // the kind menu: the end
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
        ASSERT_EQ(status, 0) << shownTexts() << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
    }

    // Geosaver's heads maps of the saved times in one session, each time's
    // value table and graphic (scriptHeadsTable): its dialogs show every
    // text listed and never the one not to be shown, and each time's value
    // table gives every cell that time's saved head (expectHeadsTables).
    void expectHeadsMaps(const std::vector<std::pair<std::string, std::vector<float>>>& times,
                         const std::vector<std::string>& listed, const std::string& notListed) {
        for (const auto& time : times) scriptHeadsTable(time.first);
        ASSERT_NO_FATAL_FAILURE(runGeosaver());
        const std::string shown = shownTexts();
        for (const std::string& text : listed)
            EXPECT_NE(shown.find(text), std::string::npos) << text << " in " << shown;
        EXPECT_EQ(shown.find(notListed), std::string::npos) << shown;

        ASSERT_NO_FATAL_FAILURE(expectHeadsTables(times));
    }

    // The contour map tool on the script given: its status 0 and the whole
    // script taken.
    void runContourTool() {
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
        ASSERT_EQ(status, 0) << shownTexts() << ::testing::PrintToString(boxTexts());
        ASSERT_TRUE(window().scriptDone()) << window().scriptLeft() << shownTexts()
                                           << ::testing::PrintToString(boxTexts());
    }

    // Each saved time's value table, read by GDAL, gives every cell its
    // saved head within 2 mm.
    void expectHeadsTables(const std::vector<std::pair<std::string, std::vector<float>>>& times) {
        using STRIPTOOL::kCells, STRIPTOOL::kX0, STRIPTOOL::kWidth;
        ASSERT_TRUE(tooltables::haveGdal());
        std::filesystem::create_directories(project_ / "tmp");
        for (const auto& [name, heads] : times) {
            SCOPED_TRACE(name);
            const std::filesystem::path table = found("heads_" + name + ".dat");
            ASSERT_FALSE(table.empty());
            const std::filesystem::path dbf = project_ / "tmp" / ("heads_" + name + ".dbf");
            std::filesystem::copy_file(table, dbf, std::filesystem::copy_options::overwrite_existing);
            const auto rows = tooltables::readWithGdal(dbf, project_ / "tmp");
            ASSERT_EQ(rows.size(), static_cast<size_t>(kCells));
            for (const auto& r : rows) {
                const double z =
                    std::stod(r.at("z")) * std::pow(10.0, r.at("zexp").empty() ? 0.0 : std::stod(r.at("zexp")));
                const int is = static_cast<int>(std::floor((std::stod(r.at("x")) - kX0) / kWidth)) + 1;
                ASSERT_GE(is, 1);
                ASSERT_LE(is, kCells);
                EXPECT_NEAR(z, heads[static_cast<size_t>(is - 1)], 2e-3) << "column " << is;
            }
        }
    }
};
