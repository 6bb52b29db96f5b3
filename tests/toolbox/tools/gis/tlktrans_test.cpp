// The datum transformation tool: CSV point lists of every entry of the
// transformation list against PROJ (cs2cs with the EPSG codes, which uses
// the same BETA2007 grid) and back again; the refusals of the CSV
// transformation; the output proposals; points outside the grid counted
// and reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/numerics/kootrans.h"
#include "tests/support/line_file_reader.h"
#include "foundation/numerics/ntv2_methods.h"
#include "tests/support/proj_cs2cs.h"
#include "toolbox/tools/gis/tlktrans.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

// BETA2007.gsb as Debian's proj-data installs it.
const fs::path kBeta = "/usr/share/proj/BETA2007.gsb";

struct ChoiceZones {
    int gk, utm;
    bool toUtm;
};
ChoiceZones zonesOf(int choice) {
    static const ChoiceZones z[12] = {{3, 32, true},  {3, 33, true},  {4, 32, true},  {4, 33, true},
                                      {5, 32, true},  {5, 33, true},  {3, 32, false}, {3, 33, false},
                                      {4, 32, false}, {4, 33, false}, {5, 32, false}, {5, 33, false}};
    return z[choice - 1];
}
// The inverse entry of a choice.
int inverseOf(int choice) {
    const ChoiceZones z = zonesOf(choice);
    for (int k = 1; k <= 12; ++k) {
        const ChoiceZones w = zonesOf(k);
        if (w.gk == z.gk && w.utm == z.utm && w.toUtm != z.toUtm) return k;
    }
    return 0;
}

// The rows of a written CSV list.
std::vector<std::vector<double>> csvRows(const fs::path& file) {
    std::vector<std::vector<double>> rows;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::vector<double> row;
        double v = 0;
        while (s >> v) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

class Tlktrans : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        ASSERT_TRUE(fs::exists(kBeta)) << "BETA2007.gsb of proj-data is missing: run scripts/install-deps";
        int32_t status = 0;
        NTV2_METHODS::reset();
        KOOTRANS::INIT_VARS(kBeta.string(), status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        NTV2_METHODS::reset();
        ToolProjectFixture::TearDown();
    }
    // Points of the choice's source zone around geographic places of
    // Saxony, Brandenburg, Thuringia and Lower Saxony (easting, northing;
    // the zone prefix included).
    std::vector<std::pair<double, double>> sourcePoints(int choice) const {
        const ChoiceZones z = zonesOf(choice);
        const std::vector<std::pair<double, double>> geo = {{51.2, 12.3}, {52.4, 13.1}, {50.9, 11.4}, {52.1, 10.2}};
        std::vector<std::pair<double, double>> points;
        for (const auto& [b, l] : geo) {
            double h = 0, r = 0;
            if (z.toUtm)
                KOOTRANS::BL2HR(b, l, KOOTRANS::bessel, z.gk == 3 ? KOOTRANS::gk3 : z.gk == 4 ? KOOTRANS::gk4 : KOOTRANS::gk5,
                                h, r);
            else
                KOOTRANS::BL2HR(b, l, KOOTRANS::grs80, z.utm == 32 ? KOOTRANS::utm32 : KOOTRANS::utm33, h, r);
            // Whole centimetres, as a surveyed list has them.
            points.push_back({std::round(r * 100.0) / 100.0, std::round(h * 100.0) / 100.0});
        }
        return points;
    }
    // PROJ's result for the points of a choice (easting with the zone
    // prefix, northing).
    std::vector<std::pair<double, double>> proj(int choice, const std::vector<std::pair<double, double>>& points) {
        const ChoiceZones z = zonesOf(choice);
        const std::string gk = "EPSG:" + std::to_string(31464 + z.gk), utm = "EPSG:" + std::to_string(25800 + z.utm);
        const double prefix = (z.utm - 30) * 1000000.0;
        std::vector<std::pair<double, double>> in;
        // The Gauss-Krueger systems have the northing first.
        for (const auto& p : points) in.push_back(z.toUtm ? std::make_pair(p.second, p.first)
                                                         : std::make_pair(p.first - prefix, p.second));
        const auto rows = CS2CS::transform({z.toUtm ? gk : utm}, {z.toUtm ? utm : gk}, in, folder_);
        std::vector<std::pair<double, double>> out;
        for (const auto& r : rows) {
            if (r.size() < 2) return {};
            out.push_back(z.toUtm ? std::make_pair(r[0] + prefix, r[1]) : std::make_pair(r[1], r[0]));
        }
        return out;
    }
};

}  // namespace

TEST_F(Tlktrans, TheListItsSuffixesAndTheOutputProposals) {
    const auto entries = GIS::transformationEntries();
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(entries[0], "GK3 to UTM32 ");
    EXPECT_EQ(entries[3], "GK4 to UTM33 ");
    EXPECT_EQ(entries[11], "UTM33 to GK5 ");
    EXPECT_EQ(GIS::transformationSuffix(4), "_utm33");
    EXPECT_EQ(GIS::transformationSuffix(7), "_gk3");
    EXPECT_EQ(GIS::transformationSuffix(10), "_gk4");
    EXPECT_EQ(GIS::transformationSuffix(0), "");
    EXPECT_EQ(GIS::transformationSuffix(13), "");
    struct Case {
        const char* name;
        const char* csv;
        const char* graphic;
    };
    const Case cases[] = {
        {"/a/isoline/a.b.lin", "a.b", "a"},
        {"/a/isoline/points.old.csv", "points.old", "points"},
        {"/a/isoline/points", "points", "points"},  // no dot: the whole name
        {"riverlin", "riverlin", "riverlin"},
        {"/a/map.lin", "map", "map"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GIS::csvProposal(c.name), c.csv) << c.name;
        EXPECT_EQ(GIS::graphicProposal(c.name), c.graphic) << c.name;
    }
}

// Every entry of the list on a CSV list in all the forms a list comes in:
// PROJ within 1 mm; the inverse entry returns the input within 1 mm.
TEST_F(Tlktrans, CsvListsOfEveryEntryAgreeWithProjAndComeBack) {
    if (!CS2CS::available()) GTEST_SKIP() << "cs2cs (PROJ) is not on the PATH";
    for (int choice = 1; choice <= 12; ++choice) {
        SCOPED_TRACE("choice " + std::to_string(choice));
        const auto points = sourcePoints(choice);
        const fs::path in = folder_ / "isoline" / "points.csv", out = folder_ / "isoline" / "points_out.csv",
                       back = folder_ / "isoline" / "points_back.csv";
        {
            // A header, an empty line, decimal commas with semicolons, tabs
            // and a third value, a third value that is text.
            std::ofstream f(in, std::ios::binary);
            char line[200];
            f << "x;y;z\r\n\r\n";
            std::snprintf(line, sizeof line, "%.2f;%.2f;12,5\r\n", points[0].first, points[0].second);
            std::string comma = line;
            for (size_t k = 0; k < comma.find(';'); ++k)
                if (comma[k] == '.') comma[k] = ',';
            const size_t second = comma.find(';') + 1;
            for (size_t k = second; k < comma.find(';', second); ++k)
                if (comma[k] == '.') comma[k] = ',';
            f << comma;
            std::snprintf(line, sizeof line, "%.2f %.2f\n", points[1].first, points[1].second);
            f << line << "\n";
            std::snprintf(line, sizeof line, "  %.2f\t%.2f\t7.25\n", points[2].first, points[2].second);
            f << line;
            std::snprintf(line, sizeof line, "%.2f %.2f well\n", points[3].first, points[3].second);
            f << line;
            // Commas between values written with decimal points.
            std::snprintf(line, sizeof line, "%.2f,%.2f\n", points[1].first, points[1].second);
            f << line;
        }
        const std::string before = lineFileBytes(in.string());
        screen_->boxes.clear();
        int32_t status = -1;
        GIS::CSVWRTKT(in.string(), out.string(), choice, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(lineFileBytes(in.string()), before);
        EXPECT_TRUE(boxSays("isoline/" + out.filename().string() + " saved")) << ::testing::PrintToString(boxTexts());
        // The header line is said to be passed over; the empty lines are not.
        EXPECT_TRUE(boxShown("Warning: 1 line without two numbers was passed over")) << ::testing::PrintToString(boxTexts());
        const auto rows = csvRows(out);
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[4], rows[1]);
        EXPECT_EQ(rows[0].size(), 3u);
        EXPECT_DOUBLE_EQ(rows[0][2], 12.5);
        EXPECT_EQ(rows[1].size(), 2u);
        EXPECT_EQ(rows[2].size(), 3u);
        EXPECT_DOUBLE_EQ(rows[2][2], 7.25);
        EXPECT_EQ(rows[3].size(), 2u);  // "well" is no value
        const auto reference = proj(choice, points);
        ASSERT_EQ(reference.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(rows[i][0], reference[i].first, 1e-3) << i;
            EXPECT_NEAR(rows[i][1], reference[i].second, 1e-3) << i;
            // Another zone or datum indeed.
            EXPECT_GT(std::hypot(rows[i][0] - points[i].first, rows[i][1] - points[i].second), 50.0) << i;
        }
        GIS::CSVWRTKT(out.string(), back.string(), inverseOf(choice), status);
        ASSERT_EQ(status, 0);
        const auto returned = csvRows(back);
        ASSERT_EQ(returned.size(), 5u);
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(returned[i][0], points[i].first, 1e-3) << i;
            EXPECT_NEAR(returned[i][1], points[i].second, 1e-3) << i;
        }
    }
}

TEST_F(Tlktrans, CsvFailuresAreReportedAndNeverSaved) {
    const fs::path in = folder_ / "isoline" / "list.csv";
    writeContent(in, "4590000 5710000\n");
    const std::string before = lineFileBytes(in.string());
    struct Case {
        std::string input, output;
        const char* message;
    };
    const Case cases[] = {
        {in.string(), in.string(), "overwrite its own input"},
        {in.string(), (folder_ / "isoline" / ".." / "isoline" / "list.csv").string(), "overwrite its own input"},
        {(folder_ / "isoline" / "missing.csv").string(), (folder_ / "isoline" / "out.csv").string(), "I/O-error during read"},
        {in.string(), (folder_ / "nofolder" / "out.csv").string(), "I/O-error during write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        screen_->boxes.clear();
        int32_t status = 0;
        GIS::CSVWRTKT(c.input, c.output, 4, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown(c.message));
        EXPECT_FALSE(boxShown("saved"));
        EXPECT_EQ(lineFileBytes(in.string()), before);
    }
    EXPECT_FALSE(fs::exists(folder_ / "isoline" / "out.csv"));
}

// A point outside the grid (southern Italy in zone 4) is projected without
// the shift, and the list's report says how many such points there were.
TEST_F(Tlktrans, PointsOutsideTheGridAreCountedAndReported) {
    double h = 0, r = 0;
    KOOTRANS::BL2HR(41.0, 12.0, KOOTRANS::bessel, KOOTRANS::gk4, h, r);
    const fs::path in = folder_ / "isoline" / "far.csv", out = folder_ / "isoline" / "far_utm33.csv";
    char text[200];
    std::snprintf(text, sizeof text, "4590000 5710000\n%.3f %.3f\n%.3f %.3f\n", r, h, r + 10.0, h + 10.0);
    writeContent(in, text);
    int32_t status = -1;
    GIS::CSVWRTKT(in.string(), out.string(), 4, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(boxShown("2 points lie outside the grid of the datum shift"));
    // The far point: the projections alone (no shift), by the closed steps.
    double b = 0, l = 0, H = 0, R = 0;
    KOOTRANS::HR2BL(h, r, KOOTRANS::bessel, KOOTRANS::gk4, b, l);
    KOOTRANS::BL2HR(b, l, KOOTRANS::grs80, KOOTRANS::utm33, H, R);
    const auto rows = csvRows(out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NEAR(rows[1][0], R, 1e-4);
    EXPECT_NEAR(rows[1][1], H, 1e-4);
}

// The list's counts say one in the singular, in both languages: n header
// lines ("x y"), n lines of a coordinate no map holds (1e308) and n points
// outside the grid of the shift (southern Italy) beside one good point:
// 0 says nothing, 1 "1 line ... was", "1 point lies", 2 the plural.
TEST_F(Tlktrans, CountsOfOneAreSaidInTheSingular) {
    double h = 0, r = 0;
    KOOTRANS::BL2HR(41.0, 12.0, KOOTRANS::bessel, KOOTRANS::gk4, h, r);
    struct Case {
        int32_t language, count;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {1, 0, {}},
        {1, 1,
         {"Warning: 1 line without two numbers was passed over in", "Warning: 1 line with a coordinate that is no number or",
          "Warning: 1 point lies outside the grid of the datum shift:", "it was transformed without the shift."}},
        {1, 2,
         {"Warning: 2 lines without two numbers were passed over in",
          "Warning: 2 lines with a coordinate that is no number or",
          "Warning: 2 points lie outside the grid of the datum shift:"}},
        {2, 0, {}},
        {2, 1,
         {"Warning: 1 Zeile ohne zwei Zahlen wurde ", "Warning: 1 Zeile mit einer Koordinate, die keine Zahl",
          "Warning: 1 Punkt liegt au", "Datumsverschiebung: er wurde ohne Verschiebung"}},
        {2, 2,
         {"Warning: 2 Zeilen ohne zwei Zahlen wurden ", "Warning: 2 Zeilen mit einer Koordinate, die keine Zahl",
          "Warning: 2 Punkte liegen au"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + ": " + std::to_string(c.count));
        INSTALL.language = c.language;
        const std::string stem = "counts" + std::to_string(c.language) + std::to_string(c.count);
        const fs::path in = folder_ / "isoline" / (stem + ".csv"), out = folder_ / "isoline" / (stem + "_utm33.csv");
        std::string text = "4590000 5710000\n";
        for (int32_t k = 0; k < c.count; ++k) {
            char far[100];
            std::snprintf(far, sizeof far, "%.3f %.3f\n", r + 10.0 * k, h + 10.0 * k);
            text += "x y\n1e308 5710000\n" + std::string(far);
        }
        writeContent(in, text);
        screen_->boxes.clear();
        int32_t status = -1;
        GIS::CSVWRTKT(in.string(), out.string(), 4, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(csvRows(out).size(), static_cast<size_t>(1 + c.count));
        const auto boxes = boxTexts();
        const auto warnings = std::count_if(boxes.begin(), boxes.end(),
                                            [](const std::string& b) { return b.find("Warning:") != std::string::npos; });
        EXPECT_EQ(warnings, c.count == 0 ? 0 : 3) << ::testing::PrintToString(boxes);
        for (const std::string& said : c.said) EXPECT_TRUE(boxShown(said)) << said << "\n" << ::testing::PrintToString(boxes);
    }
    INSTALL.language = 1;
}

// Points that no map holds (1e308, an infinity, a height of 1e308) are
// passed over and counted in the list's report; the list written holds numbers alone
// and reads back (the proj check of the good points is above), never
// "inf" or asterisks.
TEST_F(Tlktrans, PointsNoMapHoldsArePassedOverAndCounted) {
    const fs::path in = folder_ / "isoline" / "wild.csv", out = folder_ / "isoline" / "wild_utm33.csv";
    // Stars (a number too wide for its writer's field) are no number: their
    // lines are passed over with the one of "inf", no point at 0.
    writeContent(in, "4590000 5710000 101.5\n1e308 5710000\n4590000 -1e308 3\n4590000 inf\n4590010 5710010 1e308\n"
                     "******* 5710000 3\n4590000 ********\n");
    int32_t status = -1;
    GIS::CSVWRTKT(in.string(), out.string(), 4, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(boxShown("Warning: 3 lines with a coordinate that is no number"))
        << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("Warning: 3 lines without two numbers were passed over"))
        << testing::PrintToString(boxTexts());
    const std::string text = lineFileBytes(out.string());
    for (const char* bad : {"inf", "nan", "*"}) EXPECT_EQ(text.find(bad), std::string::npos) << text;
    const auto rows = csvRows(out);
    ASSERT_EQ(rows.size(), 1u) << text;
    ASSERT_EQ(rows[0].size(), 3u);
    EXPECT_DOUBLE_EQ(rows[0][2], 101.5);
}
