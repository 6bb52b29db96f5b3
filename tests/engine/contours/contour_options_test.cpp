// The contour options file: written with the defaults in the run's language
// when it is missing, read back line by line with the fall-backs of every
// line, and kept for the run after the first reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/contours/contour_options.h"
#include "engine/contours/contour_state.h"
#include "foundation/base/routine.h"
#include "tests/support/store_fixture.h"

namespace {

namespace fs = std::filesystem;

class ContourOptionsTest : public StoreFixture {
  protected:
    std::string cfg() { return path("isoline.cfg"); }
    std::vector<std::string> lines() {
        std::ifstream in(cfg(), std::ios::binary);
        std::vector<std::string> l;
        for (std::string line; std::getline(in, line);) l.push_back(line);
        return l;
    }
    // Writes the file with the value lines given (and a comment first).
    void write(const std::vector<std::string>& values) {
        std::ofstream out(cfg(), std::ios::binary);
        out << "* options\n";
        for (const std::string& v : values) out << v << "\n";
    }
    ContourOptions read(bool english = true) {
        ContourOptions o;
        o.dimensionText = "m NHN     ";
        int32_t status = 0;
        if (english) {
            GETISOPE(cfg(), o, status);
        } else {
            GETISOPG(cfg(), o, status);
        }
        EXPECT_EQ(status, 0);
        return o;
    }
};

// No file: it is written with the defaults (three comment lines and 30
// value lines) in English or German, and read back to the same options.
TEST_F(ContourOptionsTest, AMissingFileIsWrittenWithTheDefaultsAndReadsBack) {
    for (bool english : {true, false}) {
        fs::remove(cfg());
        ContourOptions o;
        o.dimensionText = "m NHN     ";
        o.arrowLength = 30.0f;
        o.arrowSpacing = 60.0f;
        int32_t status = 0;
        if (english) {
            GETISOPE(cfg(), o, status);
        } else {
            GETISOPG(cfg(), o, status);
        }
        ASSERT_EQ(status, 0);
        const auto l = lines();
        ASSERT_EQ(l.size(), 33u);
        EXPECT_EQ(l[0], "*");
        if (english) {
            EXPECT_EQ(l[1], "* Standards for contour line output");
            EXPECT_EQ(l[3], "yes     Output contour lines");
            EXPECT_EQ(l[10], "30      Length of flow arrows in m");
            EXPECT_EQ(l[12], "yes     Migration velocity (m/d)");
            EXPECT_EQ(l[20], "no      show GW-free areas");
            EXPECT_EQ(l[24], "no      show selected rivers");
        } else {
            EXPECT_EQ(l[1], "* Standards f\xFCr die Isolinienausgabe");
            EXPECT_EQ(l[3], "ja      Ausgabe Isolinien");
            EXPECT_EQ(l[4], "nein    Ausgabe Isofl\xE4"
                            "chen");
            EXPECT_EQ(l[7], "0.25    Linienst\xE4rke in mm");
            EXPECT_EQ(l[29], "0       Farbe St\xF6rungen");
        }
        EXPECT_EQ(l[17], "1       " + std::string(english ? "Observation well intervall in a" : "Messstellenzeitintervall in a"));
        const ContourOptions back = read(english);
        EXPECT_TRUE(back.drawLines);
        EXPECT_FALSE(back.drawAreas);
        EXPECT_EQ(back.lineColour, 4);
        EXPECT_EQ(back.lineWidthIndex, 2);
        EXPECT_FLOAT_EQ(back.arrowLength, 30.0f);
        EXPECT_FLOAT_EQ(back.arrowSpacing, 60.0f);
        EXPECT_EQ(back.velocityKind, 3);
        EXPECT_FLOAT_EQ(back.wellInterval, 1.0f);
        EXPECT_FLOAT_EQ(back.wellTolerance, 0.5f);
        EXPECT_TRUE(back.drawScale);
        EXPECT_FLOAT_EQ(back.faultThreshold, 0.1f);
        EXPECT_EQ(back.dimensionText, "m NHN     ");
    }
}

// One value line at a time, the others missing (they keep the defaults):
// what each reads as.
TEST_F(ContourOptionsTest, EveryLineFallsBackByItsRule) {
    struct Case {
        std::vector<std::string> values;  // value lines from line 1
        std::function<void(const ContourOptions&)> check;
    };
    const std::string blank;
    const std::vector<Case> cases = {
        {{"Nein    Output contour lines"}, [](const ContourOptions& o) { EXPECT_TRUE(o.drawLines); }},
        {{"no"}, [](const ContourOptions& o) { EXPECT_FALSE(o.drawLines); }},
        {{blank}, [](const ContourOptions& o) { EXPECT_TRUE(o.drawLines); }},
        {{blank, blank, blank, "9"}, [](const ContourOptions& o) { EXPECT_EQ(o.lineColour, 4); }},
        {{blank, blank, blank, "0"}, [](const ContourOptions& o) { EXPECT_EQ(o.lineColour, 4); }},
        {{blank, blank, blank, "-3"}, [](const ContourOptions& o) { EXPECT_EQ(o.lineColour, 4); }},
        {{blank, blank, blank, "7"}, [](const ContourOptions& o) { EXPECT_EQ(o.lineColour, 7); }},
        {{blank, blank, blank, blank}, [](const ContourOptions& o) { EXPECT_EQ(o.lineColour, 4); }},
        {{blank, blank, blank, blank, "0.3"}, [](const ContourOptions& o) { EXPECT_EQ(o.lineWidthIndex, 2); }},
        {{blank, blank, blank, blank, "1.5"}, [](const ContourOptions& o) { EXPECT_EQ(o.lineWidthIndex, 6); }},
        {{blank, blank, blank, blank, blank, "12"}, [](const ContourOptions& o) { EXPECT_EQ(o.backgroundColour, 0); }},
        {{blank, blank, blank, blank, blank, blank, blank, blank},
         [](const ContourOptions& o) { EXPECT_FLOAT_EQ(o.arrowLength, 250.0f); }},
        {{blank, blank, blank, blank, blank, blank, blank, "999.55"},
         [](const ContourOptions& o) { EXPECT_FLOAT_EQ(o.arrowLength, 999.5f); }},
        {{blank, blank, blank, blank, blank, blank, blank, "2000", "5"},
         [](const ContourOptions& o) {
             EXPECT_FLOAT_EQ(o.arrowLength, 250.0f);
             EXPECT_FLOAT_EQ(o.arrowSpacing, 500.0f);
         }},
        {{blank, blank, blank, blank, blank, blank, blank, blank, blank, "ja      Filtergeschwindigkeit (m/d)"},
         [](const ContourOptions& o) { EXPECT_EQ(o.velocityKind, 3); }},
        {{blank, blank, blank, blank, blank, blank, blank, blank, blank, "yes     Darcy velocity (m/d)"},
         [](const ContourOptions& o) { EXPECT_EQ(o.velocityKind, 1); }},
        {{blank, blank, blank, blank, blank, blank, blank, blank, blank, "nein    Darcy"},
         [](const ContourOptions& o) { EXPECT_EQ(o.velocityKind, 0); }},
        {{blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, "yes", "yes"},
         [](const ContourOptions& o) { EXPECT_FALSE(o.pathLabelDate); }},
        {{blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, "0.0155"},
         [](const ContourOptions& o) { EXPECT_FLOAT_EQ(o.wellInterval, 0.015f); }},
        {{blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank},
         [](const ContourOptions& o) { EXPECT_FLOAT_EQ(o.wellInterval, 0.015f); }},
        {{blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank,
          "0,5"},
         [](const ContourOptions& o) { EXPECT_FLOAT_EQ(o.wellTolerance, 0.5f); }},
        {{blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank,
          blank, blank, "ja      GW-freie Gebiete ausweisen (MGWL)"},
         [](const ContourOptions& o) {
             EXPECT_TRUE(o.showDryAreas);
             EXPECT_EQ(o.dryAreaKind, 2);
         }},
        {{blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank,
          blank, blank, blank, "ja", blank, blank, "yes", "yes", blank, "ja"},
         [](const ContourOptions& o) {
             EXPECT_FALSE(o.useFilterWells);
             EXPECT_FALSE(o.showSelectedRivers);
             EXPECT_TRUE(o.showAllRivers);
             EXPECT_FALSE(o.showLegend);
         }},
        {{blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank,
          blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank, blank},
         [](const ContourOptions& o) { EXPECT_FLOAT_EQ(o.faultThreshold, 0.1f); }},
        {{blank, blank, "m HN    Ausgabedimension (m NHN -0.15 m)"},
         [](const ContourOptions& o) {
             EXPECT_EQ(o.dimensionText, "m HN      ");
             EXPECT_FLOAT_EQ(o.datumShift, 0.15f);
         }},
        {{blank, blank, "m HN    Outputdimension"}, [](const ContourOptions& o) { EXPECT_EQ(o.datumShift, 0.0f); }},
        {{blank, blank, "m NHN   Outputdimension (-2)"},
         [](const ContourOptions& o) { EXPECT_EQ(o.datumShift, 0.0f); }},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        write(cases[k].values);
        cases[k].check(read(true));
    }
}

// Line 31 and later are ignored; comment lines between the value lines do
// not count.
TEST_F(ContourOptionsTest, CommentsAnywhereAndLinesAfterTheThirtiethAreIgnored) {
    std::vector<std::string> values(30, "");
    values[0] = "no";
    values.push_back("no      a 31st line");
    std::ofstream out(cfg(), std::ios::binary);
    out << "* a\n" << values[0] << "\n* b\n";
    for (size_t k = 1; k < values.size(); ++k) out << values[k] << "\n";
    out.close();
    const ContourOptions o = read(true);
    EXPECT_FALSE(o.drawLines);
    EXPECT_TRUE(o.showWellsWithoutValue) << "line 30 is blank: yes";
}

// The first call of the run reads the file; later calls serve the kept
// options whatever the file says. A folder where the file cannot be made
// gives status -1 at the first call and the defaults afterwards.
TEST_F(ContourOptionsTest, TheOptionsAreReadOnceARun) {
    write({"no"});
    ContourOptions o;
    int32_t status = 0;
    GETISOPA(cfg(), o, status);
    EXPECT_FALSE(o.drawLines);
    write({"yes"});
    ContourOptions again;
    GETISOPA(cfg(), again, status);
    EXPECT_FALSE(again.drawLines);

    resetContourState();
    const std::string missing = (tempDir() / "no" / "such" / "isoline.cfg").string();
    ContourOptions first;
    first.lineColour = 7;
    GETISOPA(missing, first, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(first.lineColour, 4);
    status = 0;
    ContourOptions later;
    later.lineColour = 8;
    GETISOPA(missing, later, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(later.lineColour, 4);
}

}  // namespace
