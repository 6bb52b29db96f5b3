// The graphic file of the contour map that a whole run of the example
// project writes, opened by the tool box and saved again unchanged: the
// block ends 9 slots before the file's count (the engine's tail), the
// frame comes first, and the saved file has the engine's bytes, also after
// a second cycle.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/store/area.h"
#include "example/example_project.h"
#include "tests/support/example_run.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblp.h"
#include "foundation/store/memory.h"
#include "tests/support/test_folder.h"
#include "tests/support/toolbox_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace TLV;

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GraphicFileRun : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        openStore(64);
    }
};

TEST_F(GraphicFileRun, TheEnginesContourMapOpenedAndSavedKeepsItsBytes) {
    std::string error;
    const fs::path run = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    ASSERT_FALSE(run.empty()) << error;
    fs::path map;
    for (const auto& e : fs::recursive_directory_iterator(run))
        if (e.path().filename() == "h20200701_m01.tlv") map = e.path();
    ASSERT_FALSE(map.empty()) << "no graphic file h20200701_m01.tlv in the run";
    const std::string original = fileBytes(map);
    ASSERT_GE(original.size(), 2048u);
    int32_t n = 0;
    std::memcpy(&n, original.data(), 4);
    ASSERT_GT(n, 9);

    TestFolder folder("tlvrun");
    const fs::path copy = folder.path() / "map.tlv";
    fs::copy_file(map, copy);
    auto cycle = [&](const fs::path& from, const fs::path& to) {
        const size_t capacity = static_cast<size_t>(n) + 200;
        std::vector<double> xs(capacity, 0.0), ys(capacity, 0.0), xp(5), yp(5);
        int32_t count = static_cast<int32_t>(capacity), status = -1;
        ISOBLPRD(from.string(), xs, ys, count, xp, yp, 5, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(count, n);
        // The engine writes its block with 9 slots behind the end header.
        EXPECT_EQ(BLOCK.blockLength, n - 9);
        EXPECT_TRUE(GRAFBLOCK::isEndHeader(GRAFBLOCK::readHeader(xs, static_cast<size_t>(n - 9))));
        // The map's frame is its first drawable element.
        EXPECT_EQ(xp[0], xp[4]);
        EXPECT_EQ(yp[0], yp[4]);
        EXPECT_LT(EXTENTS.window[0], EXTENTS.window[1]);
        ISOBLPWT(to.string(), xs, ys, graphicFileSlots(), status);
        EXPECT_EQ(status, 0);
        return fileBytes(to);
    };
    EXPECT_TRUE(cycle(copy, folder.path() / "once.tlv") == original);
    EXPECT_TRUE(cycle(folder.path() / "once.tlv", folder.path() / "twice.tlv") == original);
    EXPECT_TRUE(fileBytes(copy) == original);
}

}  // namespace
