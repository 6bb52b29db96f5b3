// The sensitivity factor files and the result file of a sensitivity run:
// every failure of a factor file (none of its records may reach the zone
// factors then), the forms of its records, and the result of a run of known
// deviations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/identification_state.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "engine/identification/pident_data.h"
#include "foundation/base/runsettings.h"
#include "engine/identification/sensit.h"
#include "tests/support/store_fixture.h"
#include "engine/input/zones.h"

namespace {

namespace fs = std::filesystem;

// Five kf zones and three leakage zones; the save folder "./run".
class Sensitivity : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        const fs::path folder = tempDir();
        std::ofstream(folder / "filname") << "geoout   ./result\ngeosav   ./run/save\ncatpro   ./protokol.txt\n";
        fs::create_directories(folder / "run" / "sensit");
        ZONES.read = true;
        ZONES.names[0] = {"z1       ", "z2       ", "z3       ", "z4       ", "z5       "};
        ZONES.names[1] = {"up       ", "mid      ", "low      "};
        ZONES.count[0] = 5;
        ZONES.count[1] = 3;
        ZONES.largest = 5;
        ZONES.total = 8;
        ZONES.values.assign(9, 0.0f);
        const int32_t index = define(ARR::geofakto, kReal, 4, 5, 9, 3);
        int32_t status = 0;
        MEMWTR(index, std::vector<float>(135, 7.0f), status);
    }
    void file(const std::string& name, const std::string& text) {
        std::ofstream(fs::path("run") / "sensit" / name, std::ios::binary) << text;
    }
    int32_t read(int32_t kind) {
        int32_t status = 0;
        SENSIT::READSENZF(kind, status);
        return status;
    }
    // Factor, lower and upper bound of zone z of kind k.
    std::array<float, 3> fakto(int32_t k, int32_t z) {
        std::array<float, 3> v{};
        int32_t status = 0;
        for (int32_t plane = 1; plane <= 3; ++plane)
            MEMRR3(MEMNR(ARR::geofakto), std::span<float>(&v[static_cast<size_t>(plane - 1)], 1), z, z, k, k, plane,
                   plane, status);
        return v;
    }
};

TEST_F(Sensitivity, AFactorFileSetsFactorAndBoundsOfItsZones) {
    // Five records (the largest zone count), one zone twice: the later
    // value counts; a zone not named gets 1; a quoted name and a comma.
    file("lk-s.txt", "up 0.8 first\n'low',1.5\nup,0.9\n mid  2e-1 \nlow 1.25D0\n");
    ASSERT_EQ(read(2), 0) << output();
    EXPECT_EQ(fakto(2, 1), (std::array<float, 3>{0.9f, 0.9f, 0.9f}));
    EXPECT_EQ(fakto(2, 2), (std::array<float, 3>{0.2f, 0.2f, 0.2f}));
    EXPECT_EQ(fakto(2, 3), (std::array<float, 3>{1.25f, 1.25f, 1.25f}));
    // Rows beyond the kind's zones and the other kinds stay.
    EXPECT_EQ(fakto(2, 4), (std::array<float, 3>{7.0f, 7.0f, 7.0f}));
    EXPECT_EQ(fakto(1, 1), (std::array<float, 3>{7.0f, 7.0f, 7.0f}));
    // The factors read are applied like those of a factor table.
    EXPECT_TRUE(IDENTIFICATION.factorTable[1]);
    file("kf-s.txt", "z1 0.8\nz1 0.8\nz1 0.8\nz1 0.8\nz1 0.8\n");
    ASSERT_EQ(read(1), 0);
    EXPECT_EQ(fakto(1, 1), (std::array<float, 3>{0.8f, 0.8f, 0.8f}));
    EXPECT_EQ(fakto(1, 2), (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
}

// Each failure: status 1, its message, the zone factors untouched.
TEST_F(Sensitivity, AFailingFactorFileLeavesTheFactors) {
    struct Case {
        const char* what;
        int32_t kind;
        std::string text;  // the file; empty: no file
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no file", 2, "", " iostat: 2"},
        {"fewer records than the largest zone count", 2, "up 1\nmid 1\nlow 1\n", " iostat: -1"},
        {"a record without a number", 2, "up 1\nmid one\nlow 1\nup 1\nup 1\n", " iostat: 5010"},
        {"a zone of another kind, its name of 9 letters shown whole", 2, "up 1\nupperzone 1\nlow 1\nup 1\nup 1\n",
         "Identification: Zone upperzone  is not defined."},
        {"a kind without zones", 3, "up 1\n", "Identification: Zone up         is not defined."},
    };
    for (const Case& c : cases) {
        fs::remove_all("run/sensit");
        fs::create_directories("run/sensit");
        const std::string name = c.kind == 2 ? "lk-s.txt" : "gw-s.txt";
        if (!c.text.empty()) file(name, c.text);
        clearOutput();
        EXPECT_EQ(read(c.kind), 1) << c.what;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.what << "\n" << output();
        for (int32_t z = 1; z <= 5; ++z) EXPECT_EQ(fakto(c.kind, z)[0], 7.0f) << c.what;
        EXPECT_FALSE(IDENTIFICATION.factorTable[static_cast<size_t>(c.kind - 1)]) << c.what;
    }
    // Without a zone table.
    ZONES.read = false;
    clearOutput();
    EXPECT_EQ(read(1), 1);
    EXPECT_NE(output().find("Zones definition is missing."), std::string::npos) << output();
}

// 11 measured values, each 1 m off: the objective is sqrt(11 / 10), and
// the result file holds the summed squares, 11.
TEST_F(Sensitivity, TheResultFileHoldsTheSummedSquaresOfTheRun) {
    RUN.control.calculationKind = 1;
    MESSSTELLEN::nmess = 11;
    MESSSTELLEN::flaggedTimes = 1;
    std::vector<float> d(11 * 9, 0.0f);
    std::fill(d.begin(), d.begin() + 11, 1.0f);
    int32_t status = 0;
    MEMWTR(define(ARR::piddh, kReal, 4, 11, 1, 9), d, status);
    MEMWTI(define(ARR::pivkop, kInteger, 4, 11), std::vector<int32_t>(11, 0), status);
    SENSIT::WRTEOBFUNC(status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NEAR(IDENTIFICATION_RUN.measuredValues, 11, 0);
    std::ifstream in("run/sensit/result.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), ' ');
    EXPECT_NEAR(std::stod(text), 11.0, 1e-5);
    // Written anew by the next run.
    std::fill(d.begin(), d.begin() + 11, 2.0f);
    MEMWTR(MEMNR(ARR::piddh), d, status);
    SENSIT::WRTEOBFUNC(status);
    std::ifstream again("run/sensit/result.txt");
    std::string second((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_NEAR(std::stod(second), 44.0, 1e-4);
    // Without the folder "sensit" the result cannot be written.
    fs::remove_all("run/sensit");
    clearOutput();
    SENSIT::WRTEOBFUNC(status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(output().find("ffnen der Ergebnisdatei ist ein Fehler aufgetreten!"), std::string::npos) << output();
    // The traceback holds the first eight characters of a name.
    EXPECT_EQ(traceback(), (std::vector<std::string>{"wrteobfu"}));
}

}  // namespace
