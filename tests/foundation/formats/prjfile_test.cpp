// The projection file that the engine's result shapefiles and the tool
// box's shapefile export both write: each projection code's file is one
// line that GDAL identifies as its EPSG system (an independent reader of
// the well-known text), a code without a projection removes an older file,
// and a failed write keeps the file that was there and names it in the
// catalog section of the calling program.
#include "foundation/formats/prjfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/base/caterror.h"
#include "tests/support/console_capture.h"
#include "tests/support/failed_write.h"
#include "tests/support/plot_readers.h"
#include "tests/support/test_folder.h"
#include "tests/support/traceback_names.h"
#include "foundation/base/utilit90.h"

namespace {

namespace fs = std::filesystem;

class ProjectionFile : public ::testing::Test {
  protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        ERRORLOGMOD::reset();
        UNITS::reset();
    }
    std::string path(const std::string& name) const { return folder_.file(name); }

    TestFolder folder_{"prjfile"};
    ConsoleCapture console_;
};

TEST_F(ProjectionFile, EachCodeIsTheEpsgSystemGdalFindsInIt) {
    struct Case {
        int32_t code;
        const char* epsg;  // PD/83 and RD/83 Gauss-Krueger, ETRS89 UTM
    };
    const Case cases[] = {{1, "EPSG:3396"}, {2, "EPSG:3397"}, {3, "EPSG:3398"},
                          {4, "EPSG:3399"}, {5, "EPSG:25832"}, {6, "EPSG:25833"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string file = path("code" + std::to_string(c.code) + ".prj");
        int32_t status = -1;
        GISMOD::WRITEPRJFILE(file, c.code, "OUTPUT", status);
        ASSERT_EQ(status, 0);
        const std::string text = fileContent(file);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line with its line feed";
        EXPECT_EQ(text.substr(0, text.size() - 1), GISMOD::projectionText(c.code));
        if (!onPath("gdalsrsinfo")) continue;
        const std::string out = path("code" + std::to_string(c.code) + ".txt");
        ASSERT_EQ(runCaptured({"gdalsrsinfo", "-e", file}, out), 0) << readText(out);
        EXPECT_NE(readText(out).find(std::string(c.epsg) + "\n"), std::string::npos) << readText(out);
    }
}

TEST_F(ProjectionFile, ACodeWithoutProjectionRemovesAnOlderFile) {
    for (const int32_t code : {0, 7, -1}) {
        SCOPED_TRACE(code);
        const std::string file = path("old.prj");
        writeContent(file, "PROJCS[\"old\"]\n");
        int32_t status = -1;
        GISMOD::WRITEPRJFILE(file, code, "OUTPUT", status);
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(GISMOD::projectionText(code).empty());
    }
}

TEST_F(ProjectionFile, AFailedWriteKeepsTheOlderFileAndNamesIt) {
    for (const char* section : {"OUTPUT", "TALVERON"}) {
        SCOPED_TRACE(section);
        const std::string file = path("kept.prj");
        writeContent(file, "PROJCS[\"kept\"]\n");
        ERRORLOGMOD::reset();
        expectFailedWriteKeepsFile("the projection file", file, 16, [&] {
            int32_t status = -1;
            GISMOD::WRITEPRJFILE(file, 5, section, status);
            return status;
        });
        EXPECT_NE(console_.output().find(file.substr(0, 40)), std::string::npos) << console_.output();
        EXPECT_EQ(tracebackNames(), std::vector<std::string>{"writeprj"});  // eight characters a name
    }
}

}  // namespace
