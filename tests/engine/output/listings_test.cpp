// The console listings of model fields driven through the console: menus by
// model and language, derived fields, the area menu of the magnifiers, the
// user's abort and the end of the input.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/output/diaprint.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "output_fixture.h"

namespace {

class Listings : public OutputFixture {
  protected:
    // A model of m x n x 1 cells, each volume 10 m thick from 2 m up, with
    // the initial state and parameters of the parameter listing.
    void model(int32_t m, int32_t n) {
        grid(m, n, 1);
        discretise();
        results(0);
        volumeReals("divz", [](int32_t, int32_t) { return 2.0f; });
        volumeReals("divdz", [](int32_t, int32_t) { return 10.0f; });
        volumeReals("divzmn", [](int32_t, int32_t) { return 2.0f; });
        volumeReals("pavha", [](int32_t v, int32_t) { return v == 1 ? 12.0f : 1.0f; });
        volumeReals("sovha", [](int32_t, int32_t) { return 40.0f; });
        volumeReals("sovq", [](int32_t, int32_t) { return 0.0f; });
        INSTALL.keyMode = 1;
    }
    // The entries of the last menu drawn, in order.
    std::vector<std::string> lastMenu() {
        const std::string out = output();
        const size_t at = out.rfind("0: return");
        const size_t before = at == 0 ? std::string::npos : out.rfind("0: return", at - 1);
        const size_t start = before == std::string::npos ? 0 : before + 9;
        const std::string box = out.substr(start, at - start);
        std::vector<std::string> entries;
        const std::regex entry(" *\\d+: (.{10})");
        for (std::sregex_iterator e(box.begin(), box.end(), entry), end; e != end; ++e) {
            std::string text = (*e)[1];
            text.erase(0, text.find_first_not_of(' '));
            text.erase(text.find_last_not_of(' ') + 1);
            entries.push_back(text);
        }
        return entries;
    }
    int32_t run(void (*listing)(int32_t&), const std::string& answers) {
        console_.feed(answers);
        console_.clear();
        int32_t status = -1;
        listing(status);
        return status;
    }
    int32_t result(const std::string& answers) {
        console_.feed(answers);
        console_.clear();
        const auto divindst = ints("divindst"), divindex = ints("divindex");
        int32_t status = -1;
        DIPRTR(divindst, divindex, status);
        return status;
    }
};

TEST_F(Listings, ParameterMenuByModel) {
    model(2, 1);
    ASSERT_EQ(run(DIPRTB, "0\n"), 0) << output();
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{"Head  h", "Pressure p", "Res.-water", "Bottom", "Bottom GWL",
                                                    "Terrain", "Thickness", "Kf-value", "Leakage", "Porosity",
                                                    "Ns-value", "Storecoef."}));
    // German, with and without umlauts on the console.
    INSTALL.language = 2;
    INSTALL.umlautConsole = false;
    ASSERT_EQ(run(DIPRTB, "0\n"), 0);
    EXPECT_EQ(lastMenu()[0], "Hoehe h");
    EXPECT_EQ(lastMenu()[6], "Maechtigk.");
    EXPECT_EQ(lastMenu()[9], "Porositaet");
    // The input-parameter listing offers the stored parameters only.
    INSTALL.language = 1;
    ASSERT_EQ(run(DIPRTI, "0\n"), 0);
    EXPECT_EQ(lastMenu().front(), "Bottom");
    EXPECT_EQ(lastMenu().size(), 9u);
}

// The pressure of fresh water, 101.325 + 9.80665 max(h - z, 0): 199.39 kPa
// for a head 10 m above the bottom, 101.32 below it.
TEST_F(Listings, PressureOfTheInitialState) {
    model(2, 1);
    ASSERT_EQ(run(DIPRTB, "2\n\n0\n"), 0) << output();
    EXPECT_NE(output().find("Pressure in kPa at begin"), std::string::npos);
    EXPECT_NE(output().find(" 199.39 101.32"), std::string::npos) << output();
    // Nothing of the listing stays but its start-up fields.
    for (const char* name : {"&print", "geoprint", "&hrho", "&p"}) EXPECT_EQ(MEMNR(name), 0) << name;
}

// The density model: the head of the fluid of its own density, and its
// pressure; porosities in percent.
TEST_F(Listings, DensityModelAndPercent) {
    model(2, 1);
    volumeReals("pavrho", [](int32_t v, int32_t) { return v == 1 ? 1000.0f : 1025.0f; });
    volumeReals("pavha", [](int32_t, int32_t) { return 12.0f; });
    // Menu: ..., Storecoef. (12), Density (13). Choose pressure, porosity.
    ASSERT_EQ(run(DIPRTB, "2\n\n10\n\n0\n"), 0) << output();
    // The head of each fluid gives the same pressure.
    EXPECT_NE(output().find(" 199.39 199.39"), std::string::npos) << output();
    EXPECT_NE(output().find("  20.00  20.00"), std::string::npos);
    EXPECT_EQ(lastMenu().back(), "Density");
}

// With three components and the geochemistry table the last component is
// the pH field; without the table it is a density.
TEST_F(Listings, GeochemistryCondition) {
    model(2, 1);
    projectFolder();
    MODEL_SPOOL.tablePrefix = "demo";
    RUN.control.transport.nrho = 3;
    for (const char* name : {"pavrh1", "pavrh2", "pavrh3"})
        volumeReals(name, [](int32_t, int32_t) { return 1.0e-7f; });
    ASSERT_EQ(run(DIPRTB, "0\n"), 0);
    auto menu = lastMenu();
    EXPECT_EQ(std::vector<std::string>(menu.end() - 3, menu.end()),
              (std::vector<std::string>{"Density 1", "Density 2", "Density 3"}));
    writeContent(tempDir() / "input" / "demophre.dat", "x");
    ASSERT_EQ(run(DIPRTB, "15\n\n0\n"), 0) << output();
    menu = lastMenu();
    EXPECT_EQ(std::vector<std::string>(menu.end() - 3, menu.end()),
              (std::vector<std::string>{"Density 1", "Density 2", "pH-Value"}));
    // pH of 1e-7 is 7.
    EXPECT_NE(output().find("   7.00   7.00"), std::string::npos) << output();
}

TEST_F(Listings, UserAbort) {
    model(2, 1);
    EXPECT_GT(run(DIPRTB, "e\n"), 0);
    EXPECT_NE(output().find("user abort"), std::string::npos);
    EXPECT_EQ(traceback().back(), "diprtb");
}

// With magnifiers the area menu comes after the field; 0 there returns to
// the array menu of the parameter listing and ends the input-parameter
// listing; no work-area block stays open.
TEST_F(Listings, AreaMenuOfTheMagnifiers) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    MAGNIFIERS.record[1].luname = "lupe one";
    discretise();
    results(0);
    volumeReals("divzmn", [](int32_t, int32_t) { return 0.0f; });
    volumeReals("divz", [](int32_t, int32_t) { return 0.0f; });
    INSTALL.keyMode = 1;
    // Bottom, global, back, area 0, array menu 0.
    ASSERT_EQ(run(DIPRTI, "1\n2\n\n0\n"), 0) << output();
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{"lupe one", "global"}));
    ASSERT_EQ(run(DIPRTB, "4\n1\n\n0\n0\n"), 0) << output();
    EXPECT_NE(output().find("Bottom in m, lupe one"), std::string::npos);
    EXPECT_EQ(lastMenu().front(), "Head  h");
    int32_t status = 0;
    AREABOPN("probe", status);
    EXPECT_EQ(status, 0);
    AREABCLS("probe", status);
    // Magnifier numbers of two digits: the entries carry their numbers and
    // "global" the next one.
    MODEL_SPOOL.codeForm = 2;
    ASSERT_EQ(run(DIPRTI, "1\n2\n\n0\n"), 0) << output();
    EXPECT_NE(output().find("  1: lupe one"), std::string::npos);
    EXPECT_NE(output().find("  2: global"), std::string::npos);
}

// The result listing: entries by model, mean flows across the faces in the
// volume-flow unit, the input parameters and back.
TEST_F(Listings, ResultListing) {
    model(2, 1);
    ASSERT_EQ(result("0\n"), 0) << output();
    EXPECT_EQ(lastMenu(), (std::vector<std::string>{"inputs", "Head h", "Pressure p", "Res.-water", "Changing h",
                                                    "Flow Qx", "Velocity_x", "Sources Qs"}));
    // Flow Qx in m3/d, then the input parameters (0 leaves them) and 0.
    MODEL_TIME.flowUnit = 4;
    ASSERT_EQ(result("6\n\n1\n0\n0\n"), 0) << output();
    EXPECT_NE(output().find("Flow Qx in m3/d"), std::string::npos);
    EXPECT_NE(output().find(" 8.6400E-01"), std::string::npos) << output();
    EXPECT_EQ(lastMenu().front(), "inputs");
    for (const char* name : {"&print", "geoprint"}) EXPECT_EQ(MEMNR(name), 0) << name;
}

// A work area without room for the display's scratch: OUTPUT 10 with the
// missing kilobytes, and the listing fails.
TEST_F(Listings, WorkAreaShortage) {
    storeWithoutRoom([&] {
        discretise();
        volumeReals("pavha", [](int32_t, int32_t) { return 1.0f; });
        volumeReals("divz", [](int32_t, int32_t) { return 0.0f; });
    });
    INSTALL.keyMode = 1;
    EXPECT_GT(run(DIPRTB, "4\n"), 0);
    EXPECT_NE(output().find("Insufficient memory"), std::string::npos) << output();
    EXPECT_EQ(traceback().back(), "diprtb");
}

// The end of the input leaves every menu and the viewer.
TEST_F(Listings, EndOfInput) {
    model(2, 1);
    EXPECT_EQ(run(DIPRTB, "4\n"), 0);
    EXPECT_EQ(result("1\n"), 0);
}

}  // namespace
