// The writer of new line graphics files in text form.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "foundation/linegraphics/geoisolin.h"
#include "tests/support/store_fixture.h"

namespace fs = std::filesystem;

namespace {

// The writer keeps its open file between calls, so one test's calls form a sequence: a named call
// opens, later calls add elements, and close() ends the file.
class LineGraphics : public StoreFixture {
  protected:
    // A failed ASSERT leaves a test before its close(); the reset keeps that open file from
    // reaching the next test.
    void TearDown() override {
        resetIsoblnwt();
        StoreFixture::TearDown();
    }
    // The fixed 3 and 2 come back as the fourth and fifth numbers of each element line.
    int32_t write(std::string_view name, int32_t np, int32_t pen, float value, int32_t kind,
                  std::string_view text, std::span<const double> x = {}, std::span<const double> y = {}) {
        int32_t status = 0;
        ISOBLNWT(name, np, pen, value, 3, 2, kind, text, x, y, status);
        return status;
    }
    // A blank name alone does not close: the elements below with an empty name and np of 1 or -1
    // leave the file open.
    int32_t close() { return write(" ", 0, 0, 0.0f, 0, " "); }
};

TEST_F(LineGraphics, ElementsOfEveryKindLineByLine) {
    const std::string file = path("faults.bln");
    const std::array<double, 2> x = {1.5, -2.25}, y = {1234567.125, 0.0};
    ASSERT_EQ(write(file, 0, 0, 0.0f, -1, "layer one"), 0);
    ASSERT_EQ(write("ignored while a file is open", 2, 4, 0.5f, 0, "a line", x, y), 0);
    ASSERT_EQ(write("", 1, 30, -1e38f, 2, "", x, y), 0);  // a point: width clamped
    // A negative np adds no line to the expected text.
    ASSERT_EQ(write("", -1, 0, 0.0f, 0, "nothing"), 0);
    ASSERT_EQ(close(), 0);
    // Coordinates have five decimals: 1234567.125 becomes 1234567.12500, 13 characters, one blank
    // after the x field. The point gets one coordinate line although x and y hold two values,
    // since np is 1.
    EXPECT_EQ(fileContent(file),
              "    0   0  0.00000E+00   3   2  -1      layer one\n"
              "    2   4  5.00000E-01   3   2   0      a line\n"
              "      1.50000 1234567.12500\n"
              "     -2.25000       0.00000\n"
              "    1  21 -1.00000E+38   3    2    2\n"
              // 20 attribute texts, blank, two to a line.
              "\n\n\n\n\n\n\n\n\n\n"
              "      1.50000 1234567.12500\n");
}

TEST_F(LineGraphics, AnOldFileStaysWholeUntilTheNewOneIsClosed) {
    const std::string file = path("old.bln");
    writeContent(file, "old content\n");
    ASSERT_EQ(write(file, 0, 0, 0.0f, -1, "new"), 0);
    // Writing straight into the target would already have lost the old text here.
    EXPECT_EQ(fileContent(file), "old content\n");
    ASSERT_EQ(close(), 0);
    EXPECT_EQ(fileContent(file), "    0   0  0.00000E+00   3   2  -1      new\n");
    EXPECT_EQ(close(), 0);  // nothing open: nothing to do
}

TEST_F(LineGraphics, AFileThatCannotBeWrittenIsAWarning) {
    // A graphic that cannot be written never stops a run.
    const std::string file = (tempDir() / "missing" / "x.bln").string();
    // The folder "missing" is never created, yet the status stays 0; only the warning tells of the
    // skipped file.
    EXPECT_EQ(write(file, 0, 0, 0.0f, -1, "layer"), 0);
    EXPECT_EQ(close(), 0);
    EXPECT_NE(output().find("Warning: file was skipped:"), std::string::npos) << output();
    EXPECT_TRUE(traceback().empty());
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
