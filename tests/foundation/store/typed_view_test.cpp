// The one typed view of work-area storage (AREA::viewAs, elementsAt,
// chunkOf): the elements it gives over words and bytes, the count cut to
// what the storage holds, the words a count of elements takes from an
// address; and no source outside the store looks at work-area storage as
// another type by a cast of its own.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/store_fixture.h"

namespace {

namespace fs = std::filesystem;

using TypedView = StoreFixture;

TEST_F(TypedView, ElementsOverWordsAndBytes) {
    std::array<int64_t, 3> words{};
    // Three words hold six integers, three doubles, twelve reals, 24 bytes.
    EXPECT_EQ(AREA::viewAs<int32_t>(std::span<int64_t>(words)).size(), 6u);
    EXPECT_EQ(AREA::viewAs<double>(std::span<int64_t>(words)).size(), 3u);
    EXPECT_EQ(AREA::viewAs<const float>(std::span<const int64_t>(words)).size(), 6u);
    EXPECT_EQ(AREA::viewAs<uint8_t>(std::span<int64_t>(words)).size(), 24u);
    // A count within the storage is taken, one beyond it cut.
    EXPECT_EQ(AREA::viewAs<int32_t>(std::span<int64_t>(words), 5).size(), 5u);
    EXPECT_EQ(AREA::viewAs<int32_t>(std::span<int64_t>(words), 7).size(), 6u);
    // The view is the storage itself: a value written through it is in the
    // words' bytes.
    AREA::viewAs<int32_t>(std::span<int64_t>(words))[3] = -7;
    int32_t back = 0;
    std::memcpy(&back, std::as_bytes(std::span<const int64_t>(words)).data() + 12, 4);
    EXPECT_EQ(back, -7);
    AREA::viewAs<double>(std::as_writable_bytes(std::span<int64_t>(words)))[2] = 2.5;
    double d = 0.0;
    std::memcpy(&d, &words[2], 8);
    EXPECT_EQ(d, 2.5);
}

TEST_F(TypedView, ElementsFromAWordAddressTakeTheirWordsRoundedUp) {
    int32_t words = 0, status = 0;
    AREAOD(8, words, status);
    MEMOPN(words, status);
    ASSERT_EQ(status, 0);
    AREABOPN("typed", status);
    ASSERT_EQ(status, 0);
    int64_t first = 0;
    const std::span<double> chunk = AREA::chunkOf<double>(4, first);
    ASSERT_EQ(chunk.size(), 4u);
    ASSERT_NE(first, 0);
    for (size_t k = 0; k < 4; ++k) chunk[k] = static_cast<double>(k) + 0.5;
    // Three reals take two words; the view sees the chunk's first bytes.
    const std::span<float> reals = AREA::elementsAt<float>(first, 3);
    EXPECT_EQ(reals.size(), 3u);
    EXPECT_EQ(static_cast<const void*>(reals.data()), static_cast<const void*>(chunk.data()));
    const std::span<double> doubles = AREA::elementsAt<double>(first + 1, 3);
    ASSERT_EQ(doubles.size(), 3u);
    EXPECT_EQ(doubles[0], 1.5);
    EXPECT_EQ(doubles[2], 3.5);
    AREABCLS("typed", status);
    EXPECT_EQ(status, 0);
    MEMCLS(status);
    AREAREL(status);
}

// ---------------------------------------------------------------------------
// The sources above the store.

// The places where a cast stands for something other than a look at work-
// area storage: the bytes of a file read or written by a stream, the user
// data of the window library's callbacks, the buffers of the compression
// library, the handle of the shapefile library's file hooks, and the entry of
// the multigrid library that the program loads.
const std::set<std::string> kNotWorkArea = {
    "foundation/numerics/ntv2_methods.cpp",            // the bytes of a grid file's header
    "foundation/numerics/linucgd.cpp",  // the address of a prefetch ahead of a walk, never read through
    "engine/coupling/egmo_exchange.cpp",  // values and records read from and written to a file
    "engine/input/ae_record.cpp",         // texts of a record read from a file
    "foundation/formats/shapeio.cpp",     // the shapefile library's file handle
    "engine/solver/amgcl.cpp",          // the multigrid library's entry, and the mark of a solver without it
    "toolbox/platform/plt_fltk.cpp",    // the callbacks' user data
    "toolbox/platform/plt_raster.cpp",  // the compression library's byte buffers
};

TEST(TypedViewSources, NoCastOfWorkAreaStorageOutsideTheStore) {
    const fs::path root = VELDRA_SOURCES;
    std::vector<std::string> found;
    size_t files = 0;
    for (const char* top : {"foundation", "engine", "toolbox"}) {
        for (const auto& item : fs::recursive_directory_iterator(root / top)) {
            const std::string relative = fs::relative(item.path(), root).generic_string();
            const std::string ext = item.path().extension().string();
            if (!item.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            if (relative.starts_with("foundation/store/") || kNotWorkArea.contains(relative)) continue;
            ++files;
            std::ifstream in(item.path(), std::ios::binary);
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                const std::string code = line.substr(0, line.find("//"));
                if (code.find("reinterpret_cast") != std::string::npos)
                    found.push_back(relative + ":" + std::to_string(n) + ": " + line);
            }
        }
    }
    EXPECT_GT(files, 500u);
    std::string list;
    for (const std::string& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << "casts outside the store; use AREA::viewAs, elementsAt or chunkOf:" << list;
}

}  // namespace
