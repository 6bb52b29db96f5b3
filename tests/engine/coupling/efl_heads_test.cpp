// The heads averaged per elementary area of ArcEGMO and their file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/coupling/efl_heads.h"
#include "engine/input/elementary_areas.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/subsystem.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"

namespace fs = std::filesystem;

namespace {

int32_t key(int32_t magnifier, int32_t column, int32_t row, int32_t layer) {
    int32_t k = 0;
    INDEXPK(1, k, magnifier, column, row, layer);
    return k;
}

class EflHeadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SUBSYSTEM::resetAll();
        resetFilename();
        fs::create_directories(folder_.path() / "out" / "result");
        std::ofstream(folder_.file("filname"), std::ios::binary)
            << "geoout   " << (folder_.path() / "out").string() << "\r\n";
        // Two columns of two layers and one column outside every area;
        // column (1, 1) is listed twice, the last entry wins.
        ELEMENTARY_AREAS.present = true;
        ELEMENTARY_AREAS.entries = {{0, 1, 1, 2}, {0, 2, 1, 2}, {0, 1, 1, 1}};
        DIVIERDATA.nvol = 5;
        divizu_ = {key(0, 1, 1, 1), key(0, 1, 1, 2), key(0, 2, 1, 1), key(0, 2, 1, 2), key(0, 3, 1, 1)};
        int32_t status = 0;
        CREATE_EFL_NZ(divizu_, status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        resetFilename();
        SUBSYSTEM::resetAll();
    }
    float time(const std::string& date) {
        std::string text = date;
        float t = 0.0f;
        GEODAT(text, t, 1);
        return t;
    }
    std::vector<std::string> lines() {
        std::ifstream in(folder_.path() / "out" / "result" / "efl_h.txt");
        std::vector<std::string> all;
        for (std::string l; std::getline(in, l);) all.push_back(l);
        return all;
    }
    TestFolder folder_{"eflheads"};
    ConsoleCapture console_;
    std::vector<int32_t> divizu_;
};

TEST_F(EflHeadsTest, TheHighestVolumeOfEachAreaIsAveraged) {
    EXPECT_EQ(EFL_HEADS.eflNz, (std::vector<int32_t>{1, 1, 2, 2, 0}));
    const std::vector<float> ground(5, 100.0f), z(5, 0.0f), dz{1.0f, 1.0f, 1.0f, 0.011f, 1.0f};
    // Area 1 samples volume 2, area 2 volume 3 (volume 4 is too thin).
    for (float h : {10.0f, 11.0f, 12.0f}) CALC_H_DATA(std::vector<float>{h, h, h + 100.0f, h + 200.0f, 0.0f}, ground, z, dz);
    EXPECT_FLOAT_EQ(EFL_HEADS.records[0].mean, 11.0f);
    EXPECT_EQ(EFL_HEADS.records[0].count, 3);
    EXPECT_FLOAT_EQ(EFL_HEADS.records[1].mean, 111.0f);
    EXPECT_EQ(EFL_HEADS.records[2].count, 0);

    int32_t status = 0;
    WRITE_H_DATA(time("01.03.2010"), status);
    ASSERT_EQ(status, 0) << console_.output();
    // New averages; a mean too wide for its field's decimals takes fewer,
    // and one too wide even without them the exponent form: ArcEGMO reads
    // the fields by their places.
    CALC_H_DATA(std::vector<float>{0.0f, 123456.0f, -7.5f, 0.0f, 0.0f}, ground, z, dz);
    WRITE_H_DATA(time("15.04.2010"), status);
    ASSERT_EQ(status, 0) << console_.output();
    CALC_H_DATA(std::vector<float>{0.0f, -1.25e8f, 12345.67f, 0.0f, 0.0f}, ground, z, dz);
    WRITE_H_DATA(time("15.05.2010"), status);
    ASSERT_EQ(status, 0) << console_.output();
    const std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 4u);
    // The header names the id of each column's area: column 1 holds area
    // 1's mean, column 2 area 2's (the list names area 2 twice, for its
    // two cells), column 3 that of no area.
    EXPECT_EQ(l[0], "time       1       2       3");
    EXPECT_EQ(l[1], "03.1920   11.00  111.00    0.00");
    EXPECT_EQ(l[2], "04.1920123456.0   -7.50    0.00");
    EXPECT_EQ(l[3], "05.1920-1.2E+0812345.67    0.00");
    // Read as the partner reads it: the month and then fields of 8 places.
    const std::vector<std::vector<double>> expected = {{123456.0, -7.5, 0.0}, {-1.25e8, 12345.67, 0.0}};
    for (size_t k = 0; k < 2; ++k)
        for (size_t f = 0; f < 3; ++f)
            EXPECT_NEAR(std::stod(l[2 + k].substr(7 + 8 * f, 8)), expected[k][f],
                        std::fabs(expected[k][f]) * 0.05 + 0.01)
                << l[2 + k];
}

// A volume without a ground level never contributes.
TEST_F(EflHeadsTest, VolumesWithoutGroundLevelAreLeftOut) {
    const std::vector<float> ground{100.0f, -1e38f, 100.0f, 100.0f, 100.0f}, z(5, 0.0f), dz(5, 1.0f);
    CALC_H_DATA(std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, ground, z, dz);
    EXPECT_FLOAT_EQ(EFL_HEADS.records[0].mean, 1.0f);
    EXPECT_FLOAT_EQ(EFL_HEADS.records[1].mean, 4.0f);
}

// The output folder that cannot take the file: OUTPUT 30, and the averages
// stay for the next try.
TEST_F(EflHeadsTest, AFileThatCannotBeWrittenKeepsTheAverages) {
    fs::remove_all(folder_.path() / "out" / "result");
    const std::vector<float> ground(5, 100.0f), z(5, 0.0f), dz(5, 1.0f);
    CALC_H_DATA(std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, ground, z, dz);
    int32_t status = 0;
    WRITE_H_DATA(time("01.03.2010"), status);
    EXPECT_GT(status, 0);
    EXPECT_NE(console_.output().find("efl_h.txt"), std::string::npos) << console_.output();
    EXPECT_EQ(EFL_HEADS.records[0].count, 1);
}

}  // namespace
