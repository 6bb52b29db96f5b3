// The table writers of tool Duriruzu on small series whose cells are
// computed here by hand: the unit factors and labels, the missing-value
// rule (an empty cell or no line, never a 0), the flagged measured heads,
// the balance errors of balance areas and lakes, the call modes that put a
// range into one file, a cancelled choice that leaves every later call of
// the series without a table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "toolbox/tools/hydrograph/geotabl.h"
#include "toolbox/tools/hydrograph/hydrograph_data.h"
#include "foundation/formats/hydrograph_table.h"
#include "tests/support/launcher_fixture.h"
#include "foundation/store/memory.h"

namespace {

namespace fs = std::filesystem;
using HYDROGRAPH::GNG;

constexpr float kNone = -1.0e38f;

std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> c;
    std::string cell;
    for (const char ch : line) {
        if (ch == ';') {
            c.push_back(cell);
            cell.clear();
        } else {
            cell += ch;
        }
    }
    c.push_back(cell);
    return c;
}

class HydrographTables : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        installation();
        // A folder in mixed case and a code in capitals: the geochemistry
        // table is looked for in the folder as it is spelt, with the code's
        // first four characters in lower case.
        project_ = project("Tabl");
        enter(project_);
        INSTALL.language = 1;
        INSTALL.projectCode = "TABLX";
        openStore(16);
        HYDROTABLE::decimalComma() = false;
        GNG.units = HYDROGRAPH::Units{};
        GNG.units.hnoffset = 0.0f;
    }
    void saveAs(const std::string& name) {
        type(1052, name);
        ok();
    }
    fs::path table(const std::string& folder, const std::string& name) const { return project_ / folder / name; }
    fs::path project_;
};

TEST_F(HydrographTables, ResultsShowOneDensityInEachUnitByItsFactor) {
    // 0.0025 kg/m3 at a flow of 0.01 m3/s: a mass flow of 2.5e-5 kg/s.
    struct Case {
        int32_t unit;
        const char* title;
        const char* mass;
        const char* density;
    };
    const Case cases[] = {
        {1, "rho_1(kg/m3)", "m_1(kg/s)  ", "0.0025000"}, {2, "rho_1(g/l)", "m_1(kg/s)  ", "0.0025000"},
        {3, "rho_1(mg/l)", "m_1(kg/s)  ", "2.5000000"},  {4, "rho_1(\xE6g/l)", "m_1(kg/s)  ", "2500.0000000"},
        {5, "rho_1 mmol/l", "m_1(mol/s)  ", "0.0025000"}, {6, "rho_1 mol/l", "m_1(mol/s)  ", "0.0000025"},
    };
    const std::vector<float> times = {86400.0f, 172800.0f}, heads = {101.25f, kNone}, flows = {0.01f, 0.01f},
                             densities = {0.0025f, 0.0025f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        GNG.units.rhounit = c.unit;
        saveAs("unit" + std::to_string(c.unit) + ".txt");
        int32_t status = -1;
        HYDROGRAPH::GEOTABLR("brn1 10 12", times, heads, flows, densities, 2, 4, 1, 1, 0, status);
        ASSERT_EQ(status, 0);
        const auto lines = linesOf(table("gangline", "unit" + std::to_string(c.unit) + ".txt"));
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], std::string("Name;Time;h(m NHN);q(m3/s  );") + c.mass + ";" + c.title + ";");
        EXPECT_EQ(lines[1], std::string("brn1 10 12;1.000;101.250;0.010000;0.0000250;") + c.density + ";");
        // The second time has no head: empty cells under every title.
        EXPECT_EQ(lines[2], "brn1 10 12;2.000;;;;;");
        EXPECT_EQ(cells(lines[2]).size(), cells(lines[0]).size());
    }
}

TEST_F(HydrographTables, ResultsOfAGeochemistryRunEndWithThePH) {
    // The geochemistry input table of the project marks the coupled run;
    // the last of three components is the hydrogen ion.
    fs::create_directories(project_ / "input");
    writeContent(project_ / "input" / "tablphre.dat", "x\n");
    GNG.units.hnoffset = 0.2f;
    GNG.units.rhounit = 1;
    const std::vector<float> times = {3600.0f, 7200.0f}, heads = {10.2f, 10.2f}, flows = {5.0e-10f, -0.002f},
                             densities = {0.001f, -0.5f, 0.0f, 0.001f, 0.002f, 1.0e-5f};
    saveAs("ph.txt");
    int32_t status = -1;
    HYDROGRAPH::GEOTABLR("pegel/1", times, heads, flows, densities, 2, 3, 6, 3, 0, status);
    ASSERT_EQ(status, 0);
    // "/" of the name becomes "_" in the proposed name only.
    const auto lines = linesOf(table("gangline", "ph.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Name;Time;h(m HN);q(l/s   );m_1(kg/d)  ;rho_1(kg/m3);m_2(kg/d)  ;rho_2(kg/m3);          pH;");
    // A flow below 1e-9 shows 0; a negative density is 0; a hydrogen ion
    // of 0 is pH 7.
    EXPECT_EQ(lines[1], "pegel/1;1.000;10.000;0.000000;0.0000000;0.0010000;0.0000000;0.0000000;7.0000000;");
    // 0.002 m3/s out, 0.001 kg/m3: 0.0864 kg/d out; -log10(1e-5) = 5.
    EXPECT_EQ(lines[2], "pegel/1;2.000;10.000;-2.000000;-0.1728000;0.0010000;-0.3456000;0.0020000;5.0000000;");
}

TEST_F(HydrographTables, BalanceErrorIsTheStorageChangeLessTheFlowsOverTheStep) {
    const std::vector<float> times = {0.0f, 86400.0f, 172800.0f};
    // Storage 1000, 1100, 1100 m3; the five flows sum to 0.001 m3/s at the
    // second time and to 0 at the third (one of them 5e-10).
    const std::vector<double> storage = {1000.0, -1100.0, 1100.0};
    const std::vector<double> flows = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0005, 0.0002, 0.0003, 0.0, 0.0, 5.0e-10, 0.0, 0.0, 0.0,
                                       -5.0e-10};
    saveAs("balances.txt");
    int32_t status = -1;
    for (int32_t mode : {1, 2, 3}) {
        HYDROGRAPH::GEOTABLB(mode == 3 ? "over all" : "area " + std::to_string(mode), times, storage, flows, 3, 4, 1,
                             mode, status);
        ASSERT_EQ(status, 0);
    }
    const auto lines = linesOf(table("ganglinb", "balances.txt"));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Balance;Time;Storage(m3);Boundary;GWR(m3/s);Boundary cond;Wells;Surf. waters;Error(m3);");
    const auto second = cells(lines[2]);
    ASSERT_EQ(second.size(), cells(lines[0]).size());
    EXPECT_EQ(second[0], "area 1");
    EXPECT_EQ(FIXEDTEXT::trimLeft(second[1]), "1.");
    EXPECT_EQ(FIXEDTEXT::trimLeft(second[2]), "1.10000000E+03");
    // |1100| - |1000| - 86400 x 0.001 = 13.6 m3.
    EXPECT_DOUBLE_EQ(std::stod(second[8]), 13.6);
    EXPECT_DOUBLE_EQ(std::stod(cells(lines[1])[8]), 0.0);
    // A flow of 5e-10 m3/s shows as 0 in a table of time units.
    EXPECT_DOUBLE_EQ(std::stod(cells(lines[3])[3]), 0.0);
    EXPECT_EQ(cells(lines[7])[0], "over all");
    EXPECT_EQ(boxTexts().size(), 1u);
}

TEST_F(HydrographTables, ClassesShowMeanDensitiesOfTheirMassFlows) {
    GNG.units.rhounit = 1;
    const std::vector<float> times = {86400.0f, 172800.0f, 259200.0f};
    // Volume flow and mass flow per time: 0.02 m3/s with 5e-5 kg/s; a
    // negative volume flow; a missing volume flow.
    const std::vector<double> values = {0.02, 5.0e-5, -0.01, 5.0e-5, -1.0e38, 1.0e-5};
    saveAs("classes.txt");
    int32_t status = -1;
    HYDROGRAPH::GEOTABLK("class A", times, values, 3, 4, 4, 1, 0, status);
    ASSERT_EQ(status, 0);
    const auto lines = linesOf(table("ganglinb", "classes.txt"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Balance class;Time;Volume flow (m3/d);M_flow_1 (kg/d);P_density_1 (kg/m3);");
    // 0.02 m3/s = 1728 m3/d, 5e-5 kg/s = 4.32 kg/d, 5e-5 / 0.02 = 0.0025.
    EXPECT_EQ(lines[1], "class A;          1.; 1.72800E+03; 0.43200E+01; 0.25000E-02;");
    EXPECT_EQ(lines[2], "class A;          2.;-8.64000E+02; 0.43200E+01; 0.00000E+00;");
    EXPECT_EQ(lines[3], "class A;          3.;; 0.86400E+00;;");
}

TEST_F(HydrographTables, FlowSeriesLeaveOutTimesWithoutAFlow) {
    HYDROTABLE::decimalComma() = true;
    const std::vector<float> times = {12.5f * 86400.0f, 13.0f * 86400.0f, 14.0f * 86400.0f};
    const std::vector<float> flows = {0.001f, kNone, 5.0e-10f};
    saveAs("river.txt");
    int32_t status = -1;
    HYDROGRAPH::GEOTABLF("riv.a 1", times, flows, 3, 4, 4, 0, status);
    ASSERT_EQ(status, 0);
    const auto lines = linesOf(table("gangline", "river.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Name;Time;q (m3/d  );");
    EXPECT_EQ(lines[1], "riv.a 1;12,500;86,400000;");
    EXPECT_EQ(lines[2], "riv.a 1;14,000;0,000000;");
}

TEST_F(HydrographTables, MeasuredSeriesFlagTheirMarkedHeads) {
    GNG.units.rhounit = 3;
    GNG.gngpeq = HYDROGRAPH::Series<float>{};
    GNG.gngpeq.extent = {1, 2, 2, 0};
    GNG.gngpeq.values = {0.01f, 0.0f, 0.02f, kNone};
    GNG.gngpeq.allocated = true;
    const std::vector<float> times = {86400.0f, 172800.0f, 259200.0f};
    // The second measured head is marked: stored 10000 below 9.5.
    const std::vector<float> hc = {10.0f, 10.5f, kNone}, hm = {9.75f, 9.5f - 10000.0f, 9.0f};
    const std::vector<float> rc = {0.25f, 0.25f, 0.25f}, rm = {0.3f, 0.0f, 0.0f};
    saveAs("well_1.txt");
    int32_t status = -1;
    HYDROGRAPH::GEOTABLP("well/1.txt", {times, hc, hm, rc, rm, 3, 1, 0, true, true, 1}, 4, 1, 0, status);
    ASSERT_EQ(status, 0);
    const auto lines = linesOf(table("gangline", "well_1.txt"));
    ASSERT_EQ(lines.size(), 3u);  // no line without a computed head
    EXPECT_EQ(lines[0], "Name;Time;hc(m NHN);hm(m NHN);bew;qc(m{3}/s  );qm(m{3}/s  );qbew;rho_1b(mg/l) ;rho_1g(mg/l) ;");
    EXPECT_EQ(lines[1], "well/1;1.000;10.000;9.750; ;0.01000000;0.00000000;0; 2.500000E+02; 3.000000E+02;");
    EXPECT_EQ(lines[2], "well/1;2.000;10.500;9.500;*;0.02000000;;; 2.500000E+02;;");
    for (const auto& l : lines) EXPECT_EQ(cells(l).size(), cells(lines[0]).size()) << l;
}

TEST_F(HydrographTables, ACancelledChoiceLeavesTheSeriesWithoutATable) {
    const std::vector<float> times = {86400.0f}, flows = {0.001f};
    cancel();  // the opening call's file choice
    int32_t status = -1;
    for (int32_t mode : {1, 2, 3}) {
        HYDROGRAPH::GEOTABLF("river " + std::to_string(mode), times, flows, 1, 4, 1, mode, status);
        EXPECT_EQ(status, 0);
    }
    EXPECT_FALSE(fs::exists(project_ / "gangline") && !fs::is_empty(project_ / "gangline"));
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(window().scriptDone());
}

// A table named outside the project in the save dialog: as an absolute
// path elsewhere or through "..". Refused with FILNAM 50, status positive,
// nothing written there or in the project.
TEST_F(HydrographTables, ATableNamedOutsideTheProjectIsRefused) {
    const fs::path outside = root_.parent_path() / "elsewhere";
    fs::create_directories(outside);
    fs::create_directories(project_ / "gangline");
    const std::string names[] = {(outside / "river.txt").string(),
                                 fs::relative(outside, project_ / "gangline").string() + "/river.txt"};
    const std::vector<float> times = {86400.0f}, flows = {0.001f};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        saveAs(name);
        int32_t status = 0;
        HYDROGRAPH::GEOTABLF("river", times, flows, 1, 4, 1, 1, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown("A file name leaves its folder")) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(fs::is_empty(outside));
        for (const auto& f : fs::directory_iterator(project_ / "gangline")) ADD_FAILURE() << f.path();
    }
}

TEST_F(HydrographTables, LakeBalanceErrorsOfEveryLakeFileVersion) {
    // Two output times of a lake: the volume grows from 1000 to 1100 m3
    // over a day while 0.001 m3/s flow in at its surface and a layer gives
    // 0.0005 m3/s: the error is 100 - 86400 x 0.0015 = -29.6 m3.
    const std::vector<float> times = {0.0f, 86400.0f, 172800.0f};
    TLVDATA.refdate = 86400.0 * 43830;  // 1 January 2020 on the day count
    struct Case {
        int32_t version;
        size_t errorCell;
    };
    for (const Case c : {Case{5, 11}, Case{6, 12}, Case{7, 11}}) {
        SCOPED_TRACE(c.version);
        GNG.ganghead[GANGLINE::kGroupVariant] = c.version;
        const int32_t lead = c.version == 5 ? 5 : 6;
        std::vector<double> records;
        for (const double volume : {0.0, 1000.0, 1100.0}) {
            std::vector<double> r(static_cast<size_t>(lead), 0.0);
            r[0] = volume;
            r[1] = volume == 0.0 ? 0.0 : 50.0;
            r[2] = volume == 0.0 ? 0.0 : 0.001;
            records.insert(records.end(), r.begin(), r.end());
        }
        // No exchange series, one layer: inflow 0.0005, outflow 0.
        const std::vector<double> exchanges = {0.0, 0.0, 0.0005, 0.0, 0.0005, 0.0};
        const std::vector<double> areas = {0.0, 2000.4, 2000.6};
        int32_t status = -1;
        HYDROGRAPH::GEOTABLIM("LAK", times, areas, records, exchanges, 0, 0, 1, 3, 0, 1, 0.0f, status);
        ASSERT_EQ(status, 0);
        const auto lines = linesOf(table("ganglinb", "LAK.lim"));
        // The first time, before the lake exists, has no line.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].substr(0, 10), "LAK__Date;");
        for (const auto& l : lines) EXPECT_EQ(cells(l).size(), cells(lines[0]).size()) << l;
        EXPECT_EQ(cells(lines[1])[1], "1");  // days from the first output time
        if (c.version == 7) {
            EXPECT_EQ(cells(lines[2])[2], "2001");
        }
        // The error of the first line is measured from the skipped time:
        // 1000 - 0 - 86400 x 0.0015.
        EXPECT_NEAR(std::stod(cells(lines[1])[c.errorCell]), 1000.0 - 129.6, 1.0e-2);
        EXPECT_NEAR(std::stod(cells(lines[2])[c.errorCell]), -29.6, 1.0e-4);
        EXPECT_NE(lines[0].find(c.version == 7 ? "error(m3);qin_" : "qout"), std::string::npos) << lines[0];
    }
}

TEST_F(HydrographTables, SurfaceWatersCarryTheirSoluteMasses) {
    HYDROTABLE::decimalComma() = true;
    GNG.units.hnoffset = 0.25f;
    // Two waters, one component, two times: the second water's volume
    // and mass inflow and outflow.
    std::vector<float> masses(4 * 2 * 1 * 2, 0.0f);
    for (int32_t t = 1; t <= 2; ++t)
        for (int32_t v = 1; v <= 4; ++v) masses[static_cast<size_t>((v - 1) + 4 * (1 + 2 * (t - 1)))] = 0.5f * v * t;
    int32_t index = 0, status = 0;
    MEMDEF(ARR::tramares, MEMORYMOD::kReal, 4, 4, 2, 1, 2, index, status);
    ASSERT_EQ(status, 0);
    MEMWTR(index, masses, status);
    ASSERT_EQ(status, 0);
    const std::vector<float> times = {365.0f * 86400.0f, 366.0f * 86400.0f}, levels = {102.5f, kNone},
                             discharges = {5.0e-10f, 0.1f};
    HYDROGRAPH::GEOTABLRES("see 2/a", times, levels, discharges, 2, 4, 6, 2, status);
    ASSERT_EQ(status, 0);
    // The file after the name, "/" and blanks replaced; no file choice.
    const auto lines = linesOf(table("gangline", "see_2_a.txt"));
    ASSERT_EQ(lines.size(), 3u);
    // The unit labels keep their blanks inside the titles.
    EXPECT_EQ(lines[0], "Name;Time;h (m HN);q l/s     ;qzu l/s     ;mzu (kg/d)  ;qab l/s     ;mab (kg/d)  ;");
    // l/s: the volumes times 1000, the masses per day; a discharge below
    // 1e-9 is 0; the decimal comma also in the name in a table of times.
    EXPECT_EQ(lines[1], "see 2/a;       365,;   102,250; 0,00000E+00; 0,50000E+03; 0,86400E+05; 0,15000E+04; 0,17280E+06;");
    // No level: empty cells, not the 0 less the offset.
    EXPECT_EQ(lines[2], "see 2/a;       366,;;;;;;;");
    for (const auto& l : lines) EXPECT_EQ(cells(l).size(), cells(lines[0]).size()) << l;
}

TEST_F(HydrographTables, GroupSeriesShowTheirComputedAndMeasuredFlows) {
    GNG.gnggval = HYDROGRAPH::Series<float>{};
    GNG.gnggval.extent = {1, 2, 3, 0};
    GNG.gnggval.values = {0.01f, 0.0f, 0.02f, kNone, kNone, 0.5f};
    GNG.gnggval.allocated = true;
    const std::vector<float> times = {86400.0f, 172800.0f, 259200.0f};
    saveAs("group.txt");
    int32_t status = -1;
    HYDROGRAPH::GEOTABLGP("group one", times, 3, 4, 1, 0, 1, status);
    ASSERT_EQ(status, 0);
    const auto lines = linesOf(table("gangline", "group.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Name;Time;qc(m{3}/s  );qm(m{3}/s  );qbew;");
    EXPECT_EQ(lines[1], "group one;1.0000;0.0100;0.0000;0;");
    EXPECT_EQ(lines[2], "group one;2.0000;0.0200;;;");
    for (const auto& l : lines) EXPECT_EQ(cells(l).size(), cells(lines[0]).size()) << l;
}

TEST_F(HydrographTables, GermanHeadersOfDatesTables) {
    INSTALL.language = 2;
    TLVDATA.refdate = 86400.0 * 43830;  // 1 January 2020 on the day count
    HYDROTABLE::decimalComma() = true;
    const std::vector<float> times = {0.0f, 86400.0f};
    const std::vector<double> storage = {10.5, 10.5}, flows(10, 0.0), values = {0.5, 0.0, 0.5, 0.0};
    const std::vector<float> river = {0.25f, 0.5f};
    struct Case {
        const char* file;
        const char* folder;
        std::function<void(int32_t&)> write;
        const char* header;
        const char* firstRow;
    };
    const Case cases[] = {
        {"bilanz.txt", "ganglinb",
         [&](int32_t& st) { HYDROGRAPH::GEOTABLB("1.a", times, storage, flows, 2, 6, 4, 0, st); },
         "Bilanz;Datum;Zeit(d);Vorrat(m3);Begrenzung;GWN(m3/d);Randbeding.;Brunnen;Gewaesser;Error(m3);",
         // The widths of the dates table: days 8, storage 19, flows 17,
         // error 11 characters; the date keeps its points.
         "1.a;01.01.2020;      0,; 1,050000000000E+01; 0,0000000000E+00; 0,0000000000E+00; 0,0000000000E+00;"
         " 0,0000000000E+00; 0,0000000000E+00; 0,0000E+00;"},
        {"klasse.txt", "ganglinb",
         [&](int32_t& st) { HYDROGRAPH::GEOTABLK("K1", times, values, 2, 6, 4, 1, 0, st); },
         "Bilanzklasse;Datum;Volume flow (m3/d);M_flow_1 (kg/d);P_density_1 (kg/m3);",
         "K1;01.01.2020; 4,32000E+04; 0,00000E+00; 0,00000E+00;"},
        {"fluss.txt", "gangline",
         [&](int32_t& st) { HYDROGRAPH::GEOTABLF("fl.1", times, river, 2, 6, 4, 0, st); },
         "Name;Datum;q (m3/d  );", "fl.1;01.01.2020;21600,000000;"},
    };
    GNG.units.rhounit = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        saveAs(c.file);
        int32_t status = -1;
        c.write(status);
        ASSERT_EQ(status, 0);
        const auto lines = linesOf(table(c.folder, c.file));
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], c.header);
        EXPECT_EQ(lines[1], c.firstRow);
        EXPECT_EQ(cells(lines[1]).size(), cells(lines[0]).size());
    }
    EXPECT_TRUE(boxShown("gespeichert"));
}

}  // namespace
