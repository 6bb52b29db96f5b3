/*
 * Checks GEOTRANS, which turns an identifier into a legend, a name and an annotation taken from a
 * legend file of fixed-width lines. The fixture builds a temporary folder whose "filname" table
 * leads to the output folder, and a test writes out/gangline/gangline.txt there before its first
 * lookup. The entries stay in memory after that lookup, so the order of writing and looking up
 * matters. An identifier without an entry is no error: it comes back as its own legend.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/utilities/geoutil.h"
#include "tests/support/store_fixture.h"

namespace fs = std::filesystem;

namespace {

// The entries GEOTRANS has read outlive a single test, so they are dropped both before and after
// each one; otherwise a test would see the legends of its predecessor.
class Geotrans : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        resetGeotrans();
        // The file-name table is looked up in the current folder.
        const auto dir = tempDir();
        fs::create_directories(dir / "out" / "gangline");
        std::ofstream(dir / "filname") << "geoout " << (dir / "out").string() << "\n";
    }
    void TearDown() override {
        resetGeotrans();
        StoreFixture::TearDown();
    }
    // Call it before the first lookUp of a test, because a later change is not picked up. The
    // temporary stream closes at the end of the statement, so the text is on disk on return.
    void legendFile(const std::string& text) {
        std::ofstream(tempDir() / "out" / "gangline" / "gangline.txt", std::ios::binary) << text;
    }
    struct Texts {
        std::string legend, name, annotation;
        int32_t status;
    };
    static Texts lookUp(const std::string& identifier) {
        Texts t{};
        GEOTRANS(identifier, t.legend, t.name, t.annotation, t.status);
        return t;
    }
    // One line of the legend file: identifier, name, legend, annotation.
    static std::string line(const std::string& id, const std::string& name, const std::string& legend,
                            const std::string& annotation) {
        auto f = [](std::string s, size_t w) {
            s.resize(w, ' ');
            return s;
        };
        return f(id, 12) + f(name, 8) + f(legend, 24) + f(annotation, 24) + "\n";
    }
};

}  // namespace

TEST_F(Geotrans, WithoutFileTheIdentifierIsTheLegend) {
    for (const char* id : {"well0001", "P 12"}) {
        const Texts t = lookUp(id);
        EXPECT_EQ(t.status, 0);
        std::string legend = id;
        legend.resize(24, ' ');
        EXPECT_EQ(t.legend, legend);
        EXPECT_EQ(t.name, std::string(8, ' '));
        EXPECT_EQ(t.annotation, std::string(24, ' '));
    }
}

TEST_F(Geotrans, EntriesCommentsAndTheColumnFourRule) {
    // The comment line, the empty line and the lone "\r\n" must not disturb the entries around
    // them. "Well0001" is found as "well0001" because the key is lowered on reading.
    legendFile("* comment line\n" + line("Well0001", "W1", "Legend of well 1", "upper aquifer") + "\n" +
               line("abc0def", "N2", "second", "") + line("xyz0", "N3", "third", "") + "\r\n");
    Texts t = lookUp("well0001");
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.legend, "Legend of well 1        ");
    EXPECT_EQ(t.name, "W1      ");
    EXPECT_EQ(t.annotation, "upper aquifer           ");
    // The keys are lower case: an identifier in capitals is not found.
    t = lookUp("WELL0001");
    EXPECT_EQ(t.legend.substr(0, 8), "WELL0001");
    EXPECT_EQ(t.name, std::string(8, ' '));
    // A "0" in column 4 before more characters is a blank; alone it stays.
    EXPECT_EQ(lookUp("abc def").legend.substr(0, 6), "second");
    EXPECT_EQ(lookUp("xyz0").legend.substr(0, 5), "third");
}

TEST_F(Geotrans, FileIsReadOnceAndHoldsAtMost2500Entries) {
    std::string text;
    for (int i = 1; i <= 3000; ++i)
        text += line("well" + std::to_string(i), "", "legend " + std::to_string(i), "");
    legendFile(text);
    // Entry 2500 is the last one kept. "well2501" is in the file too, yet gets its own identifier
    // back as the legend, with status 0 for the lookup before it.
    const Texts first = lookUp("well2500");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.legend.substr(0, 11), "legend 2500");
    EXPECT_EQ(lookUp("well2501").legend.substr(0, 9), "well2501 ");
    // Later changes of the file are not seen.
    legendFile(line("well1", "", "changed", ""));
    // The blank after "legend 1" rules out a match with entries such as "legend 10".
    EXPECT_EQ(lookUp("well1").legend.substr(0, 9), "legend 1 ");
}

TEST_F(Geotrans, MissingNameTableIsAFailure) {
    fs::remove(tempDir() / "filname");
    resetCurrentFolder();
    const Texts t = lookUp("p1");
    EXPECT_GT(t.status, 0);
    EXPECT_EQ(traceback().back(), "geotrans");
}
