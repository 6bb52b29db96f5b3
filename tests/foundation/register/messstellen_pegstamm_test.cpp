// The observation wells' master records saved with a run ("pegstamm"): the
// packed words of each record, the file written and read back through the
// work area, the older layout with 12-character names, and files that hold
// no such array.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/messstellen_points.h"
#include "tests/support/store_fixture.h"

namespace {

using namespace MESSSTELLEN;

int32_t bits(float v) {
    return std::bit_cast<int32_t>(v);
}
// The four characters packed as the records hold them.
int32_t packed(std::string_view four) {
    int32_t w = 0;
    MOVCTI(four, std::span<int32_t>(&w, 1), 4);
    return w;
}

T_PEGSTAMM well(const std::string& name, float x, float y, int32_t code, int32_t kind,
                std::vector<std::pair<int32_t, float>> volumes) {
    T_PEGSTAMM r;
    r.name = FIXEDTEXT::fit(name, 16);
    r.x = x;
    r.y = y;
    r.code = code;
    r.kind = kind;
    r.count = static_cast<int32_t>(volumes.size());
    for (size_t i = 0; i < volumes.size(); ++i) {
        r.volumes[i] = volumes[i].first;
        r.weights[i] = volumes[i].second;
    }
    r.groups = {4, 5, 6};  // not saved
    return r;
}

class Pegstamm : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        resetPoints();
    }
    void TearDown() override {
        resetPoints();
        StoreFixture::TearDown();
    }
    // Writes the words as an integer array "pegstamm" (or another name and
    // type) into the file through the store's own writer, and removes the
    // array again.
    void saveWords(const std::string& file, const std::vector<int32_t>& words, std::string_view name = ARR::pegstamm,
                   int32_t type = kInteger) {
        const int32_t index = define(name, type, 4, static_cast<int32_t>(words.size()));
        int32_t status = 0;
        if (type == kInteger) {
            MEMWTI(index, words, status);
        } else {
            std::vector<float> reals(words.size(), 1.0f);
            MEMWTR(index, reals, status);
        }
        MEMOUT(name, file, status);
        MEMDEL(index, status);
        ASSERT_EQ(status, 0) << output();
    }
    static int32_t arrays() { return MEMORYMOD::definedCount(); }
};

// A well with k contributions packs into 10 + 2k words, its pointer the
// position of the next record; the array ends with one spare word, so the
// last pointer is its length.
TEST_F(Pegstamm, RecordsPackIntoTheirWords) {
    const std::vector<T_PEGSTAMM> records = {well("GWM 1", 10.5f, -3.25f, 301, 0, {}),
                                             well("Gauge at the river", 7.0f, 8.0f, 102, -1, {{12, 0.75f}, {13, 0.25f}})};
    const std::vector<int32_t> words = packMasterRecords(records);
    const std::vector<int32_t> expected = {
        packed("GWM "), packed("1   "), packed("    "), packed("    "), bits(10.5f), bits(-3.25f), 301, 0, 0, 11,
        // The name keeps its first 16 characters.
        packed("Gaug"), packed("e at"), packed(" the"), packed(" riv"), bits(7.0f), bits(8.0f), 102, -1, 2,
        12, bits(0.75f), 13, bits(0.25f), 25,
        0};
    EXPECT_EQ(words, expected);
    EXPECT_EQ(packMasterRecords({}), std::vector<int32_t>{0});
}

// Saved and loaded again: every member but the groups comes back, and the
// array of the work area is gone after each of the two steps.
TEST_F(Pegstamm, SavedRecordsComeBackButTheirGroups) {
    const std::string file = path("pegstamm");
    std::vector<T_PEGSTAMM> records = {
        well("GWM 1", 4591950.0f, 5714050.0f, 301, 0, {}),
        well("GWM 2", 4593000.0f, 5713000.0f, 103, 0, {{1201, 0.5f}, {1202, 0.3f}, {1203, 0.2f}}),
        // A gauge of a boundary object: minus its position and the bits of
        // an integer volume number in the weight.
        well("Pegel", 1.0f, 2.0f, 1, 1, {{-7, std::bit_cast<float>(int32_t{42})}}),
    };
    int32_t status = 0;
    ALLOCPEGSTAMM(3, status);
    PEGSTAMM.record = records;
    std::filesystem::create_directories(tempDir());
    std::ofstream(file) << "an older file of the same name";
    const int32_t before = arrays();
    PEGTYPE2PEGST(file, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(arrays(), before);
    EXPECT_EQ(MEMNR(ARR::pegstamm), 0);

    resetPoints();
    PEGST2PEGTYPE(file, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(arrays(), before);
    ASSERT_TRUE(PEGSTAMM.allocated);
    ASSERT_EQ(PEGSTAMM.record.size(), 3u);
    for (size_t w = 0; w < 3; ++w) {
        SCOPED_TRACE(w);
        const T_PEGSTAMM& got = PEGSTAMM.record[w];
        const T_PEGSTAMM& want = records[w];
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(bits(got.x), bits(want.x));
        EXPECT_EQ(bits(got.y), bits(want.y));
        EXPECT_EQ(got.code, want.code);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.count, want.count);
        for (int32_t i = 0; i < want.count; ++i) {
            EXPECT_EQ(got.volumes[static_cast<size_t>(i)], want.volumes[static_cast<size_t>(i)]);
            EXPECT_EQ(bits(got.weights[static_cast<size_t>(i)]), bits(want.weights[static_cast<size_t>(i)]));
        }
        EXPECT_EQ(got.groups, (std::array<int32_t, 3>{}));
    }

    // A model without wells saves an array of the spare word alone, which
    // rebuilds no well.
    PEGSTAMM.record.clear();
    PEGTYPE2PEGST(file, status);
    ASSERT_EQ(status, 0);
    PEGST2PEGTYPE(file, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(PEGSTAMM.allocated);
    EXPECT_TRUE(PEGSTAMM.record.empty());
}

// The older layout: 12-character names in three words, records of 9 + 2k
// words. The names come back padded to 16 characters by blanks.
TEST_F(Pegstamm, TheOlderLayoutIsRead) {
    const std::vector<int32_t> old = {
        packed("Brun"), packed("nen "), packed("eins"), bits(1.5f), bits(2.5f), 3, 0, 1, 77, bits(1.0f), 12,
        packed("GWM "), packed("2   "), packed("    "), bits(3.0f), bits(4.0f), 5, 0, 0, 21,
        0};
    const std::string file = path("pegold");
    saveWords(file, old);
    int32_t status = 0;
    PEGST2PEGTYPE(file, status);
    ASSERT_EQ(status, 0) << output();
    ASSERT_EQ(PEGSTAMM.record.size(), 2u);
    EXPECT_EQ(PEGSTAMM.record[0].name, "Brunnen eins    ");
    EXPECT_EQ(PEGSTAMM.record[0].x, 1.5f);
    EXPECT_EQ(PEGSTAMM.record[0].code, 3);
    ASSERT_EQ(PEGSTAMM.record[0].count, 1);
    EXPECT_EQ(PEGSTAMM.record[0].volumes[0], 77);
    EXPECT_EQ(PEGSTAMM.record[0].weights[0], 1.0f);
    EXPECT_EQ(PEGSTAMM.record[1].name, "GWM 2           ");
    EXPECT_EQ(PEGSTAMM.record[1].y, 4.0f);
    EXPECT_EQ(PEGSTAMM.record[1].count, 0);
}

// Files that hold no saved master records of either layout: the file's I/O
// error with the routine on the traceback; the records of before stay and
// no array is left behind.
TEST_F(Pegstamm, FilesWithoutMasterRecordsAreRefused) {
    struct Case {
        const char* what;
        std::vector<int32_t> words;
        std::string_view name;
        int32_t type;
    };
    const std::vector<Case> cases = {
        {"a record past the end", {packed("GWM "), 0, 0, 0, 0, 0, 1, 0, 3, 7, 0}, ARR::pegstamm, kInteger},
        {"more contributions than a well has",
         {packed("GWM "), 0, 0, 0, 0, 0, 1, 0, 4, 1, 0, 2, 0, 3, 0, 4, 0, 19, 0}, ARR::pegstamm, kInteger},
        {"a pointer out of place", {packed("GWM "), 0, 0, 0, 0, 0, 1, 0, 0, 11, packed("GWM "), 0, 0, 0, 0, 0, 1, 0, 0, 99, 0},
         ARR::pegstamm, kInteger},
        {"another array", {1, 2, 3}, "heads", kInteger},
        {"reals", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, ARR::pegstamm, kReal},
    };
    int32_t status = 0;
    ALLOCPEGSTAMM(1, status);
    PEGSTAMM.record[0] = well("kept", 1.0f, 1.0f, 1, 0, {});
    const int32_t before = arrays();
    ERRORLOGMOD::state().noRepeats = true;  // every case shows its message
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("damaged");
        saveWords(file, c.words, c.name, c.type);
        clearOutput();
        ERRORLOGMOD::state().traceback.fill(std::string());
        PEGST2PEGTYPE(file, status);
        EXPECT_GT(status, 0);
        EXPECT_NE(output().find("I/O-Error file"), std::string::npos) << output();
        EXPECT_EQ(traceback(), std::vector<std::string>{"pegst2pe"});  // names keep 8 characters
        EXPECT_EQ(arrays(), before);
        ASSERT_EQ(PEGSTAMM.record.size(), 1u);
        EXPECT_EQ(PEGSTAMM.record[0].name, FIXEDTEXT::fit("kept", 16));
    }
    // A file that is not there.
    clearOutput();
    PEGST2PEGTYPE(path("missing"), status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "pegst2pe");
}

}  // namespace
