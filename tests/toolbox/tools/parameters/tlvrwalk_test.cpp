// Tool Tlvrwalk: the random-walk particles that the engine's array file
// writer saved (the single-precision list of five values per particle, the
// fifth the four bytes of the volume of creation) into rwalk.dbf beside
// the file, read back by shapelib: one record per particle at its saved
// position with the name of its volume from the index list; the path lines
// of a run each particle at its own start.
#include <gtest/gtest.h>

#include <bit>
#include <fstream>

#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/tools/parameters/tlvrwalk.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

struct Particle {
    int32_t code;
    float x, y, value;
    int32_t origin;
};

class Tlvrwalk : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
    }
    // The saved list as the engine writes it at an output time.
    fs::path save(const fs::path& folder, const std::vector<Particle>& particles, int32_t d1 = 5,
                  const std::string& name = "wa202001.31") {
        std::vector<float> values;
        for (const Particle& p : particles) {
            values.insert(values.end(), {static_cast<float>(p.code), p.x, p.y, p.value});
            if (d1 == 5) values.push_back(std::bit_cast<float>(p.origin));
        }
        int32_t index = 0, status = 0;
        MEMDEF(ARR::walpoin, MEMORYMOD::kReal, 4, d1, static_cast<int32_t>(particles.size()), 0, 0, index, status);
        EXPECT_EQ(status, 0);
        MEMWTR(index, values, status);
        const fs::path file = folder / name;
        MEMOUTB2(index, ARR::walpoin, 1, d1, 1, static_cast<int32_t>(particles.size()), file.string(), status);
        EXPECT_EQ(status, 0);
        MEMDEL(index, status);
        return file;
    }
    // Whether a warning was shown at all.
    bool warned() const { return boxShown("Warning:"); }
    // The index list in the engine's layout: the count, then each volume's
    // number and name.
    void indexList(const fs::path& folder, int32_t count, const std::vector<std::string>& names) {
        std::string text = "       " + std::to_string(count) + "  fin.volumen\r\n";
        for (size_t k = 0; k < names.size(); ++k)
            text += "       " + std::to_string(k + 1) + "  " + names[k] + "\r\n";
        writeContent(folder / "rwaindex", text);
    }
};

TEST_F(Tlvrwalk, OneRecordPerParticleAtItsSavedPosition) {
    const fs::path save_ = folder_ / "save";
    indexList(save_, 3, {"   1  1 1  ", "   2  1 1  ", "   3  1 1  "});
    const std::vector<Particle> particles = {{101, 5650000.5f, 250.25f, 12.5f, 2},
                                             {101, 12.0f, 34.0f, 1000.0f, 1},
                                             {102, 13.0f, 35.0f, -99.999f, 7},
                                             {102, 14.0f, 36.0f, 999.999f, 3}};
    std::string file = save(save_, particles).string();
    int32_t status = -1;
    TLVRWALK(file, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(file, (save_ / "rwalk.dbf").string());
    EXPECT_TRUE(boxSays("save/rwalk.dbf saved")) << ::testing::PrintToString(boxTexts());
    const auto rows = tooltables::readWithShapelib(file);
    struct Expected {
        const char *x, *y, *z, *zexp, *pname;
    };
    const Expected expected[] = {
        {"5650000.500", "250.250", "12.500", "", "2  1 1"},
        {"12.000", "34.000", "1.000", "+3", "1  1 1"},
        {"13.000", "35.000", "-99.999", "", ""},  // volume 7 is not in the list
        {"14.000", "36.000", "999.999", "", "3  1 1"},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].at("x"), expected[k].x) << k;
        EXPECT_EQ(rows[k].at("y"), expected[k].y) << k;
        EXPECT_EQ(rows[k].at("z"), expected[k].z) << k;
        EXPECT_EQ(rows[k].at("zexp"), expected[k].zexp) << k;
        EXPECT_EQ(rows[k].at("pname"), expected[k].pname) << k;
        EXPECT_EQ(rows[k].at("sym"), "10");
        EXPECT_EQ(rows[k].at("col"), "2");
    }
    if (tooltables::haveGdal()) {
        EXPECT_EQ(tooltables::readWithGdal(file, folder_ / "tmp").size(), rows.size());
    }
    // The third particle's volume 7 is beyond the list's three entries.
    EXPECT_TRUE(boxSaid("Warning: 1 particle names no entry of the index list (1 to 3): particle 3, entry 7: "))
        << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxSaid("save/rwaindex")) << ::testing::PrintToString(boxTexts());
}

// An index list written by hand: the count in columns 1 to 8 (or fewer
// characters), then one line per entry whose characters 11 to 20 are its
// name, whatever the number in columns 1 to 10 (the entry is the line's
// place: word 5 = 3 is the third line after the count). Lines end with LF
// or CRLF, may be shorter than 20 characters (the name padded, a line of
// fewer than 11 characters a blank name), longer (the name cut at 20), and
// the last may lack its line end.
TEST_F(Tlvrwalk, AHandWrittenIndexListIsReadByItsLines) {
    const fs::path save_ = folder_ / "save";
    struct Case {
        const char* what;
        std::string list;
        const char* names[3];  // of the particles of entries 3, 1 and 2
    };
    const Case cases[] = {
        {"LF, 20 characters a line",
         "       3\n         7wellA     \n         8spill_src \n         9riverB    \n",
         {"riverB", "wellA", "spill_src"}},
        {"CRLF, 20 characters a line",
         "       3  fin.volumen\r\n         7wellA     \r\n         8spill_src \r\n         9riverB    \r\n",
         {"riverB", "wellA", "spill_src"}},
        {"CRLF, a short count, lines shorter and longer than 20, the last without its end",
         "3\r\n         7wellA\r\n  2       spill_src_long_name\r\n         9riverB",
         {"riverB", "wellA", "spill_src_"}},
        {"LF, lines shorter than the name's columns and an empty one", "  3\n1\n         2b\n\n", {"", "", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeContent(save_ / "rwaindex", c.list);
        std::string file =
            save(save_, {{101, 1.0f, 2.0f, 0.5f, 3}, {101, 3.0f, 4.0f, 1.5f, 1}, {102, 5.0f, 6.0f, 2.5f, 2}}).string();
        CATCLS();
        screen().boxes.clear();
        int32_t status = -1;
        TLVRWALK(file, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        EXPECT_FALSE(warned()) << ::testing::PrintToString(boxTexts());
        const auto rows = tooltables::readWithShapelib(file);
        ASSERT_EQ(rows.size(), 3u);
        for (size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k].at("pname"), c.names[k]) << k;
        EXPECT_EQ(rows[2].at("x"), "5.000");
        EXPECT_EQ(rows[2].at("z"), "2.500");
    }
}

// Word 5 is the four bytes of an integer, as the engine saves it: a real
// 7.0 written there by hand reads as the integer 0x40E00000 = 4 * 16^7 +
// 14 * 16^6 = 1088421888, which is no entry. Every entry outside 1 to t
// leaves its PNAME blank, and one warning after the table says how many,
// the list's range, the first such particle with its entry, and the list.
TEST_F(Tlvrwalk, AnEntryOutsideTheListIsToldAndLeavesItsNameBlank) {
    const fs::path save_ = folder_ / "save";
    const int32_t realSeven = std::bit_cast<int32_t>(7.0f);
    ASSERT_EQ(realSeven, 1088421888);
    struct Case {
        int32_t language, t;
        std::vector<int32_t> entries;
        std::vector<const char*> names;
        const char* said;  // nullptr: no warning
    };
    const Case cases[] = {
        {1, 3, {realSeven, 2, 0, 4}, {"", "B", "", ""},
         "Warning: 3 particles name no entry of the index list (1 to 3), first: particle 1, entry 1088421888: "},
        {1, 2, {1, 5}, {"A", ""},
         "Warning: 1 particle names no entry of the index list (1 to 2): particle 2, entry 5: "},
        {2, 2, {-1, 1}, {"", "A"},
         "Warning: 1 Wanderpunkt nennt keinen Eintrag der Indexliste (1 bis 2): Wanderpunkt 1, Eintrag -1: "},
        {2, 2, {2, realSeven, 3}, {"B", "", ""},
         "Warning: 2 Wanderpunkte nennen keinen Eintrag der Indexliste (1 bis 2), erster Punkt 2 mit 1088421888: "},
        {1, 3, {3, 1, 2}, {"C", "A", "B"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + ": " + std::to_string(c.entries.size()) + " particles");
        INSTALL.language = c.language;
        std::string list = "       " + std::to_string(c.t) + "\n";
        for (int32_t e = 1; e <= c.t; ++e) list += "         " + std::to_string(e) + std::string(1, 'A' + (e - 1)) + "\n";
        writeContent(save_ / "rwaindex", list);
        std::vector<Particle> particles;
        for (size_t k = 0; k < c.entries.size(); ++k)
            particles.push_back({101, 10.0f + static_cast<float>(k), 20.0f, 1.0f, c.entries[k]});
        std::string file = save(save_, particles).string();
        CATCLS();
        screen().boxes.clear();
        int32_t status = -1;
        TLVRWALK(file, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        const auto rows = tooltables::readWithShapelib(file);
        ASSERT_EQ(rows.size(), c.names.size());
        for (size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k].at("pname"), c.names[k]) << k;
        EXPECT_EQ(warned(), c.said != nullptr) << ::testing::PrintToString(boxTexts());
        if (c.said != nullptr) {
            EXPECT_TRUE(boxSaid(c.said)) << ::testing::PrintToString(boxTexts());
            EXPECT_TRUE(boxSaid("save/rwaindex")) << ::testing::PrintToString(boxTexts());
        }
        EXPECT_TRUE(boxShown("save/rwalk.dbf")) << ::testing::PrintToString(boxTexts());
    }
    INSTALL.language = 1;
}

// A file of path lines (five values per particle and time mark, the fifth
// the particle's start): each particle at the mark of its own start (its
// start position, the first mark with a position: the first slice of the
// second particle is empty), its elevation as the value, blank without
// one; the starts name no entry of the index list beside the file.
TEST_F(Tlvrwalk, PathLinesGiveEachParticleAtItsOwnStart) {
    const fs::path save_ = folder_ / "save";
    indexList(save_, 3, {"   1  1 1  ", "   2  1 1  ", "   3  1 1  "});
    // Particle 1 from (10, 20) at 95.5 m; particle 2 without elevation,
    // placed at (30, 40) from the second mark on; both move 1 m a mark.
    std::vector<float> values;
    for (int32_t m = 0; m < 3; ++m) {
        values.insert(values.end(), {1.0f, 10.0f + m, 20.0f, 95.5f, 2.0f});
        if (m == 0)
            values.insert(values.end(), {0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        else
            values.insert(values.end(), {103.0f, 30.0f + (m - 1), 40.0f, -1e38f, 3.0f});
    }
    int32_t index = 0, status = 0;
    MEMDEF(ARR::walpoin, MEMORYMOD::kReal, 4, 5, 2, 3, 0, index, status);
    MEMWTR(index, values, status);
    std::string file = (save_ / "wa202001.31").string();
    MEMOUTB3(index, ARR::walpoin, 1, 5, 1, 2, 1, 3, file, status);
    MEMDEL(index, status);
    ASSERT_EQ(status, 0);
    TLVRWALK(file, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const auto rows = tooltables::readWithShapelib(file);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("x"), "10.000");
    EXPECT_EQ(rows[0].at("z"), "95.500");
    EXPECT_EQ(rows[0].at("pname"), "") << "a start is no index entry";
    EXPECT_EQ(rows[1].at("x"), "30.000");
    EXPECT_EQ(rows[1].at("y"), "40.000");
    EXPECT_EQ(rows[1].at("z"), "");
    EXPECT_EQ(rows[1].at("zexp"), "");
    EXPECT_EQ(rows[1].at("pname"), "");
    EXPECT_FALSE(warned()) << "a start names no entry and is not told: " << ::testing::PrintToString(boxTexts());
}

TEST_F(Tlvrwalk, ListsAndFoldersOfTheSavedFile) {
    // Four values per particle: no names, even beside an index list; a file
    // in another folder of the save tree writes its table there; a single
    // particle makes a complete table of one record.
    const fs::path other = folder_ / "save" / "run2";
    fs::create_directories(other);
    indexList(other, 1, {"   1  1 1  "});
    std::string file = save(other, {{101, 1.0f, 2.0f, 0.0f, 1}}, 4).string();
    int32_t status = -1;
    TLVRWALK(file, status);
    ASSERT_EQ(status, 0);
    const auto rows = tooltables::readWithShapelib(other / "rwalk.dbf");
    ASSERT_EQ(rows.size(), size_t{1});
    EXPECT_EQ(rows[0].at("z"), "0.000");
    EXPECT_EQ(rows[0].at("pname"), "");
    EXPECT_FALSE(fs::exists(folder_ / "save" / "rwalk.dbf"));
}

// The engine names the saved particles "wa" and the label of the save
// time, of any width (wa4 at 4 days, wa10, wa202001.31 with dates): each is
// read, its table and index list beside it, wherever "wa" occurs in its
// folders (a folder "wald", "walk" or "save/wa"). The folder prefix is the
// part before the last "wa" of the file's name.
TEST_F(Tlvrwalk, EverySavedNameTheEngineWritesIsRead) {
    const char* const cases[][2] = {
        {"save", "wa1"},  {"save", "wa9"},         {"save", "wa10"},  {"save", "wa91"},
        {"save", "wa4"},  {"save", "wa202001.31"}, {"wald/save", "wa7"}, {"save/walk", "wa3"},
        {"save/wa", "wa5"}, {"save/rwa", "wa0"},
    };
    for (const auto& [sub, name] : cases) {
        SCOPED_TRACE(std::string(sub) + "/" + name);
        const fs::path folder = folder_ / sub;
        fs::create_directories(folder);
        fs::remove(folder / "rwalk.dbf");
        indexList(folder, 2, {"   1  1 1  ", "   2  1 1  "});
        // Particle 2 of volume 1 at (7.25, 8.5) with the value 3.125:
        // exact in single precision, F11.3 and F7.3 give them as written.
        std::string file = save(folder, {{101, 1.5f, 2.0f, 0.5f, 2}, {102, 7.25f, 8.5f, 3.125f, 1}}, 5, name).string();
        CATCLS();
        int32_t status = -1;
        TLVRWALK(file, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(file, (folder / "rwalk.dbf").string());
        const auto rows = tooltables::readWithShapelib(folder / "rwalk.dbf");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].at("x"), "1.500");
        EXPECT_EQ(rows[0].at("y"), "2.000");
        EXPECT_EQ(rows[0].at("z"), "0.500");
        EXPECT_EQ(rows[0].at("pname"), "2  1 1");
        EXPECT_EQ(rows[1].at("x"), "7.250");
        EXPECT_EQ(rows[1].at("y"), "8.500");
        EXPECT_EQ(rows[1].at("z"), "3.125");
        EXPECT_EQ(rows[1].at("pname"), "1  1 1");
    }
}

TEST_F(Tlvrwalk, UnreadableInputWritesNoTable) {
    const fs::path save_ = folder_ / "save";
    struct Case {
        const char* what;
        std::function<std::string()> make;
        const char* message;
    };
    const Case cases[] = {
        {"an index list with fewer lines than its count",
         [&] {
             indexList(save_, 5, {"   1  1 1  "});
             return save(save_, {{101, 1.0f, 2.0f, 3.0f, 1}}).string();
         },
         "I/O-error during read:"},
        {"an index list whose count does not read",
         [&] {
             writeContent(save_ / "rwaindex", "   three\r\n");
             return save(save_, {{101, 1.0f, 2.0f, 3.0f, 1}}).string();
         },
         "I/O-error during read:"},
        // The count right-aligned in 10 columns, as the numbers of the name
        // lines: columns 1 to 8 are blank.
        {"an index list whose count stands after column 8",
         [&] {
             writeContent(save_ / "rwaindex", "         3\n         7wellA     \n         8spill_src \n"
                                              "         9riverB    \n");
             return save(save_, {{101, 1.0f, 2.0f, 3.0f, 1}}).string();
         },
         "Line 1 of the index list holds no entry count in columns 1"},
        {"an index list whose first line is empty",
         [&] {
             writeContent(save_ / "rwaindex", "\r\n         1wellA     \r\n");
             return save(save_, {{101, 1.0f, 2.0f, 3.0f, 1}}).string();
         },
         "Line 1 of the index list holds no entry count in columns 1"},
        {"a name without wa",
         [&] {
             writeContent(save_ / "particles", "x");
             return (save_ / "particles").string();
         },
         "I/O-error during read:"},
        // Only a folder has "wa": the name has none (and no index list
        // stands in the way of a table beside the folder).
        {"a name without wa in a folder walk",
         [&] {
             fs::remove(save_ / "rwaindex");
             fs::create_directories(save_ / "walk");
             save(save_ / "walk", {{101, 1.0f, 2.0f, 3.0f, 1}}, 5, "particles");
             return (save_ / "walk" / "particles").string();
         },
         "I/O-error during read:"},
        // "wa" with no label after it.
        {"a name that ends with wa",
         [&] { return save(save_, {{101, 1.0f, 2.0f, 3.0f, 1}}, 5, "wa").string(); },
         "I/O-error during read:"},
    };
    for (const Case& c : cases) {
        fs::remove(save_ / "rwalk.dbf");
        std::string file = c.make();
        CATCLS();
        int32_t status = 0;
        TLVRWALK(file, status);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_TRUE(boxShown(c.message)) << c.what;
        EXPECT_EQ(traceback().back(), "tlvrwalk") << c.what;
        EXPECT_FALSE(fs::exists(save_ / "rwalk.dbf")) << c.what;
    }
    // A file that is no array file: the store's message.
    writeContent(save_ / "wa202001.31", "not an array file at all");
    std::string file = (save_ / "wa202001.31").string();
    int32_t status = 0;
    TLVRWALK(file, status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(save_ / "rwalk.dbf"));
}

// A saved list outside the project (an absolute path elsewhere): its table
// would be written beside it. Refused with FILNAM 50, status positive, no
// table there. (A save folder linked inside the project is part of it.)
TEST_F(Tlvrwalk, ASavedListOutsideTheProjectGetsNoTableBesideIt) {
    const fs::path outside = root_.parent_path() / "elsewhere";
    fs::create_directories(outside);
    indexList(outside, 1, {"   1  1 1  "});
    const fs::path saved = save(outside, {{101, 12.0f, 34.0f, 1.0f, 1}});
    for (const fs::path& in : {saved}) {
        SCOPED_TRACE(in.string());
        std::string file = in.string();
        int32_t status = 0;
        TLVRWALK(file, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxShown("A file name leaves its folder")) << testing::PrintToString(boxTexts());
        EXPECT_FALSE(fs::exists(outside / "rwalk.dbf"));
        for (const auto& f : fs::directory_iterator(outside))
            EXPECT_EQ(f.path().extension(), f.path().filename() == "rwaindex" ? "" : ".31") << f.path();
    }
}

}  // namespace
