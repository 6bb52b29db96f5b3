// Every writer of the memory store replaces its file safely: a write that
// fails as on a full disk leaves the old file byte for byte and no
// temporary file beside it.
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "failed_write.h"
#include "store_fixture.h"

namespace {

class StoreFailedWrite : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // The temporary folder of the saves, from the file-name table.
        const auto folder = tempDir();
        std::filesystem::create_directories(folder / "tmp");
        std::ofstream(folder / "filname") << "geotmp " << (folder / "tmp").string() << "/\n";
        openStore();
    }
};

TEST_F(StoreFailedWrite, EveryArrayWriterLeavesTheOldFile) {
    // 100000 reals: 400 KB as an array file and more as text; writes fail
    // beyond 10000 bytes, while each old file holds 3.
    const int32_t big = define("big", kReal, 4, 1000, 100);
    std::vector<float> values(100000);
    std::iota(values.begin(), values.end(), 0.5f);
    int32_t status = 0;
    MEMWTR(big, values, status);
    ASSERT_EQ(status, 0);
    struct Case {
        const char* what;
        std::string file;
        std::function<int32_t(const std::string& file)> write;
    };
    const Case cases[] = {
        {"MEMOUTB", path("target"),
         [](const std::string& file) {
             int32_t s = 0;
             MEMOUTB("big", file, s);
             return s;
         }},
        {"MEMOUTB2", path("target"),
         [big](const std::string& file) {
             int32_t s = 0;
             MEMOUTB2(big, "section", 1, 1000, 1, 50, file, s);
             return s;
         }},
        {"MEMOUTA", path("target"),
         [](const std::string& file) {
             int32_t s = 0;
             MEMOUTA("big", file, s);
             return s;
         }},
        {"MEMOUT binary", path("target"),
         [](const std::string& file) {
             INSTALL.binaryArrayFiles = true;
             int32_t s = 0;
             MEMOUT("big", file, s);
             INSTALL.binaryArrayFiles = false;
             return s;
         }},
        {"MEMOUT text", path("target"),
         [](const std::string& file) {
             int32_t s = 0;
             MEMOUT("big", file, s);
             return s;
         }},
        {"MEMSAVE", path("tmp/big"),
         [](const std::string&) {
             int32_t s = 0;
             MEMSAVE("big", s);
             return s;
         }},
    };
    for (const Case& c : cases) {
        writeContent(c.file, "old");
        expectFailedWriteKeepsFile(c.what, c.file, 10000, [&] { return c.write(c.file); });
        EXPECT_EQ(AREA::state().depth, 1) << c.what;  // only the store's own block is open
        for (int32_t unit = UNITS::kFirstUnit; unit <= UNITS::kLastUnit; ++unit)
            EXPECT_FALSE(UNITS::connected(unit)) << c.what << " unit " << unit;
    }
    // The array itself is untouched by the failures.
    std::vector<float> back(100000);
    MEMRDR(big, back, status);
    EXPECT_EQ(back, values);
}

// Converting an older record file to the split layout writes the whole file
// anew: when that fails, the older file stays.
TEST_F(StoreFailedWrite, ARecordFileConversionLeavesTheOlderFile) {
    // Four records of 16385 values in the older layout of three equal parts.
    const std::string file = path("old.dat");
    {
        std::ofstream out(file, std::ios::binary);
        const std::vector<char> part(4 * 5462, 'x');
        for (int32_t k = 0; k < 4 * 3; ++k) out.write(part.data(), static_cast<std::streamsize>(part.size()));
    }
    expectFailedWriteKeepsFile("MEMRECINI", file, 300000, [&] {
        int32_t status = 0;
        MEMRECINI(file, -1, 16385, 5, 6, status);
        return status;
    });
}

}  // namespace
