// The boundary hydrograph text table "boundary.txt": the selection of the
// series by the output mask, the header cells by units and components, the
// line layout with its decimal commas, and the values against the series
// computed by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "tests/support/failed_write.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "foundation/tables/geoutil.h"
#include "engine/graphics/hydrograph_graphics.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "tests/support/store_fixture.h"
#include "foundation/base/utilit90.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> linesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

class BoundaryTable : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        tempDir();
        INSTALL.projectCode = "proj    ";
        INSTALL.language = 1;
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.flowUnit = 4;
        MODEL_TIME.densityUnit = 1;
        // The project's catalogue: its output folder, where the graph
        // folders lie, is the test's folder.
        std::ofstream(path("filname")) << "geoout   " << tempDir().string() << "\n";
        resetFilename();
    }

    // Series named as given, T output times, heads and flows (series
    // fastest), and an output mask.
    void series(const std::vector<std::string>& names, const std::vector<float>& times, const std::vector<float>& h,
                const std::vector<float>& q, const std::vector<std::string>& mask) {
        BOUNDARY_COUNTS = BoundaryCounts{};
        BOUNDARY_COUNTS.ns = static_cast<int32_t>(names.size());
        int32_t status = 0;
        const int32_t n = define(ARR::georbn, kCharacter, 12, static_cast<int32_t>(names.size()));
        for (size_t j = 0; j < names.size(); ++j)
            MEMWC1(n, FIXEDTEXT::fit(names[j], 12), static_cast<int32_t>(j + 1), static_cast<int32_t>(j + 1), status);
        const int32_t m = define(ARR::amaske, kCharacter, 12, static_cast<int32_t>(mask.size()));
        for (size_t j = 0; j < mask.size(); ++j)
            MEMWC1(m, FIXEDTEXT::fit(mask[j], 12), static_cast<int32_t>(j + 1), static_cast<int32_t>(j + 1), status);
        const int32_t t = define(ARR::geotg, kReal, 4, static_cast<int32_t>(times.size()) + 2);
        std::vector<float> all = times;
        all.push_back(9.9e6f);
        all.push_back(9.9e6f);
        MEMWR1(t, all, 1, static_cast<int32_t>(all.size()), status);
        ASSERT_EQ(status, 0);
        for (GANGDATA::SavedSeries* s : {&GANGDATA::HRASAV, &GANGDATA::QRASAV}) {
            s->allocated = true;
            s->rank = 2;
            s->extent = {static_cast<int32_t>(names.size()), static_cast<int32_t>(times.size()), 0, 0};
        }
        GANGDATA::HRASAV.values = h;
        GANGDATA::QRASAV.values = q;
    }

    std::string file() const { return (fs::current_path() / "gangline" / "boundary.txt").string(); }

    static std::string shown(const std::string& name) {
        std::string copy = FIXEDTEXT::fit(name, 12);
        return FIXEDTEXT::fit(GEORBNAME(copy, MODEL_SPOOL.codeForm), 13);
    }
};

TEST_F(BoundaryTable, PoitocomTurnsPointsIntoCommasFromItsColumn) {
    std::string line = "a.b 01.02.2020  1.5  2.25   ";
    int32_t length = 0;
    POITOCOM(line, 17, length);
    EXPECT_EQ(length, 25);
    EXPECT_EQ(line.substr(0, 25), "a.b 01.02.2020  1,5  2,25");
}

TEST_F(BoundaryTable, LinesOfTheSelectedSeriesInDaysWithDecimalCommas) {
    // Two fixed heads, a well and a second well; 1 and 2 days.
    series({"rnd 001002 1", "rnd 003004 1", "brn1005006 2", "brn 007008 2"}, {86400.0f, 172800.0f},
           {100.0f, 99.5f, 97.25f, 97.0f, 100.0f, 99.5f, 97.125f, -1.0e38f},
           {0.01f, -0.002f, -0.0104166667f, 5.0e-10f, 0.01f, -0.002f, -0.0104166667f, 0.001f}, {"rnd 001002 1"});
    int32_t status = 0;
    GEOASCIP(status);
    ASSERT_EQ(status, 0);
    const auto lines = linesOf(file());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "   Name         Time      h(m NHN)      q(m3/d)");
    // 0.01 m3/s is 864 m3/d.
    EXPECT_EQ(lines[1], shown("rnd 001002 1") + "      1,000   100,000     8,64000E+02");
    EXPECT_EQ(lines[2], shown("rnd 001002 1") + "      2,000   100,000     8,64000E+02");
    EXPECT_NE(output().find("The output file was successfully written"), std::string::npos);
}

TEST_F(BoundaryTable, WildcardsAndRepeatedMatches) {
    series({"rnd 001002 1", "rnd 003004 1", "brn1005006 2", "brn 007008 2"}, {86400.0f},
           {100.0f, 99.5f, 97.25f, 97.0f}, {0.01f, -0.002f, 5.0e-10f, 0.001f},
           {// every series of the main grid: "*" for the name, zero numbers
            "*     0  0 0",
            // every "br." series of any magnifier (character 31)
            "br*\x1F  0  0 0",
            // a name with a wildcard in its third place and a full key
            "rn* 001002 1"});
    int32_t status = 0;
    GEOASCIP(status);
    ASSERT_EQ(status, 0);
    const auto lines = linesOf(file());
    // In the order of the entries, within an entry in series order; a
    // series matched twice is written twice.
    std::vector<std::string> names;
    for (size_t i = 1; i < lines.size(); ++i) names.push_back(lines[i].substr(0, 13));
    const std::vector<std::string> expected = {shown("rnd 001002 1"), shown("rnd 003004 1"), shown("brn 007008 2"),
                                               shown("brn1005006 2"), shown("brn 007008 2"), shown("rnd 001002 1")};
    EXPECT_EQ(names, expected);
}

TEST_F(BoundaryTable, WildcardOfAnyMagnifierAndMissingValues) {
    series({"brn1005006 2", "brn 007008 2"}, {86400.0f}, {97.25f, -1.0e38f}, {5.0e-10f, 0.001f}, {"brn\x1F  0  0 0"});
    int32_t status = 0;
    GEOASCIP(status);
    ASSERT_EQ(status, 0);
    const auto lines = linesOf(file());
    ASSERT_EQ(lines.size(), 3u);
    // A discharge below 1e-9 m3/s is written as 0; a missing head writes
    // zeros for the whole line.
    EXPECT_EQ(lines[1], shown("brn1005006 2") + "      1,000    97,250     0,00000E+00");
    EXPECT_EQ(lines[2], shown("brn 007008 2") + "      1,000     0,000     0,00000E+00");
}

TEST_F(BoundaryTable, NoMatchWritesNoFile) {
    series({"rnd 001002 1"}, {86400.0f}, {100.0f}, {0.01f}, {"xyz 001002 1"});
    int32_t status = 0;
    GEOASCIP(status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(BoundaryTable, ComponentsInMilligramsPerLitreAndPh) {
    series({"rnd 001002 1"}, {86400.0f}, {100.0f}, {0.01f}, {"rnd 001002 1"});
    MODEL_TIME.densityUnit = 3;
    RUN.control.transport.nrho = 2;
    RUN.control.transport.phreeqc = true;
    int32_t status = 0;
    const int32_t e = define(ARR::geoeigt, kReal, 4, 1, 2, 1);
    MEMWR3(e, std::vector<float>{0.002f, 0.0f}, 1, 1, 1, 2, 1, 1, status);
    ASSERT_EQ(status, 0);
    GEOASCIP(status);
    ASSERT_EQ(status, 0);
    const auto lines = linesOf(file());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "   Name         Time      h(m NHN)      q(m3/d)    m_1(kg/d)   rho_1(mg/l)           pH");
    // The mass flux 0.002 kg/m3 x 864 m3/d = 1.728 kg/d; 2 mg/l; pH 7 for
    // a concentration of 0.
    EXPECT_EQ(lines[1], shown("rnd 001002 1") +
                            "      1,000   100,000     8,64000E+02  0,17280E+01  0,20000E+01  0,70000E+01");
}

TEST_F(BoundaryTable, CalendarDatesKeepTheirPoints) {
    std::string start = "01.01.2020";
    GEODAD(start, MODEL_REFERENCE_DATE, 1);
    float t = 0.0f;
    std::string date = "15.03.2020";
    GEODAT(date, t, 1);
    series({"rnd 001002 1"}, {t}, {100.5f}, {0.01f}, {"rnd 001002 1"});
    MODEL_TIME.timeUnit = 6;
    INSTALL.language = 2;
    int32_t status = 0;
    GEOASCIP(status);
    ASSERT_EQ(status, 0);
    const auto lines = linesOf(file());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "   Name         Datum       h(m NHN)      q(m3/d)");
    EXPECT_EQ(lines[1], shown("rnd 001002 1") + " 15.03.2020     100,500     8,64000E+02");
}

TEST_F(BoundaryTable, AnOlderTableIsReplacedWhole) {
    series({"rnd 001002 1"}, {86400.0f}, {100.0f}, {0.01f}, {"rnd 001002 1"});
    fs::create_directories(fs::path(file()).parent_path());
    std::ofstream(file()) << "old content that is longer than the new table\n"
                          << std::string(400, 'x') << "\n";
    int32_t status = 0;
    GEOASCIP(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(linesOf(file()).size(), 2u);
}

TEST_F(BoundaryTable, AFullDiskKeepsTheOlderTable) {
    std::vector<std::string> names;
    std::vector<float> h, q;
    for (int j = 1; j <= 40; ++j) names.push_back("rnd " + std::string(j < 10 ? "00" : "0") + std::to_string(j) + "002 1");
    std::vector<float> times;
    for (int t = 1; t <= 30; ++t) times.push_back(86400.0f * static_cast<float>(t));
    for (size_t t = 0; t < times.size(); ++t)
        for (size_t j = 0; j < names.size(); ++j) {
            h.push_back(100.0f);
            q.push_back(0.001f);
        }
    series(names, times, h, q, {"*     0  0 0"});
    fs::create_directories(fs::path(file()).parent_path());
    std::ofstream(file()) << "the table of an earlier run\n";
    // The new table (some 60 kB) does not fit on the disk.
    expectFailedWriteKeepsFile("boundary.txt", file(), 4096, [] {
        int32_t status = 0;
        GEOASCIP(status);
        return status;
    });
    // The table and the reason (a file larger than the limit).
    const std::string shown = output();
    const size_t said = shown.find("The output file cannot be written");
    ASSERT_NE(said, std::string::npos) << shown;
    EXPECT_NE(shown.find("boundary.txt", said), std::string::npos) << shown;
    EXPECT_NE(shown.find(std::strerror(EFBIG), said), std::string::npos) << shown;
    const auto routines = traceback();
    EXPECT_NE(std::find(routines.begin(), routines.end(), "geoascip"), routines.end());
}

}  // namespace
