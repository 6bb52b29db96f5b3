// Every writer of the memory store replaces its file safely: a write that
// fails as on a full disk leaves the old file byte for byte and no
// temporary file beside it.
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "tests/support/failed_write.h"
#include "tests/support/store_fixture.h"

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

// Arrays written to their files side by side: the files of one after the
// other byte for byte, each put in place in the order of the list; the list
// ends at the first that fails (a file too large for the disk, an array
// that does not exist, a callback that says no), the files before it in
// place, none after it touched, no temporary file left.
TEST_F(StoreFailedWrite, ArraysWrittenSideBySideEndAtTheFirstThatFails) {
    INSTALL.binaryArrayFiles = true;
    int32_t status = 0;
    // 3000 reals (a last record of 736 bytes), 256 integers (one whole
    // record) and 10000 doubles (80 KB).
    const int32_t reals = define("reals", kReal, 4, 3000);
    const int32_t integers = define("ints", kInteger, 4, 16, 16);
    const int32_t doubles = define("doubles", kDouble, 8, 10000);
    std::vector<float> r(3000);
    std::iota(r.begin(), r.end(), 0.25f);
    std::vector<int32_t> n(256);
    std::iota(n.begin(), n.end(), -100);
    std::vector<double> d(10000);
    std::iota(d.begin(), d.end(), 1.0e6);
    MEMWTR(reals, r, status);
    MEMWTI(integers, n, status);
    MEMWTD(doubles, d, status);
    ASSERT_EQ(status, 0);
    // The files one after the other, as MEMOUT writes them.
    std::map<std::string, std::string> alone;
    for (const char* name : {"reals", "ints", "doubles"}) {
        MEMOUT(name, path(std::string("alone_") + name), status);
        ASSERT_EQ(status, 0);
        alone[name] = fileContent(path(std::string("alone_") + name));
    }
    struct Case {
        const char* what;
        std::vector<std::string> names;
        rlim_t limit;      // the largest file the disk takes
        size_t stopAfter;  // the callback says no after this many files (0: never)
        size_t inPlace;    // the files put in place
        bool fails;
    };
    const Case cases[] = {
        {"all three", {"reals", "ints", "doubles"}, RLIM_INFINITY, 0, 3, false},
        {"the second too large", {"reals", "doubles", "ints"}, 50000, 0, 1, true},
        {"the first too large", {"doubles", "reals", "ints"}, 50000, 0, 0, true},
        {"the second missing", {"ints", "missing", "reals"}, RLIM_INFINITY, 0, 1, true},
        {"the callback stops after one", {"reals", "ints", "doubles"}, RLIM_INFINITY, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = tempDir() / "side";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<std::string> paths;
        std::vector<MEMORYMOD::ArrayFileTarget> files;
        for (const std::string& name : c.names) paths.push_back((folder / name).string());
        for (size_t k = 0; k < paths.size(); ++k) files.push_back({c.names[k], paths[k]});
        std::vector<size_t> written;
        status = 0;
        clearOutput();
        ERRORLOGMOD::state().traceback.fill(std::string());
        {
            FileSizeLimit limited(c.limit);
            MEMOUTS(
                files,
                [&](size_t k) {
                    written.push_back(k);
                    return c.stopAfter == 0 || written.size() < c.stopAfter;
                },
                status);
        }
        EXPECT_EQ(status > 0, c.fails) << output();
        std::vector<size_t> expected(c.inPlace);
        std::iota(expected.begin(), expected.end(), size_t{0});
        EXPECT_EQ(written, expected);
        std::vector<std::string> entries;
        for (size_t k = 0; k < c.inPlace; ++k) {
            EXPECT_EQ(fileContent(paths[k]), alone[c.names[k]]) << c.names[k];
            entries.push_back(c.names[k]);
        }
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(folderEntries(folder), entries);
        if (c.fails) {
            EXPECT_EQ(traceback(), (std::vector<std::string>{"memoutb", "memout"})) << output();
        }
        EXPECT_EQ(AREA::state().depth, 1);
        for (int32_t unit = UNITS::kFirstUnit; unit <= UNITS::kLastUnit; ++unit)
            EXPECT_FALSE(UNITS::connected(unit)) << " unit " << unit;
    }
    INSTALL.binaryArrayFiles = false;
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
