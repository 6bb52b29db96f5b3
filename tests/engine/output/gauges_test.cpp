// The saved gauge and boundary values: the records of wells, lakes and
// named boundary nodes read back through the memory store, the initial
// state with the lakes at their initial levels, the gauge-layer files, and
// more records than the work area holds.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/boundary_coordinates.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "saved_fixture.h"
#include "foundation/base/utilit90.h"

namespace {

namespace fs = std::filesystem;

class Gauges : public SavedRunFixture {
  protected:
    // Two layers of three columns: two boundary nodes, a well with two
    // elements and a lake reaching both layers.
    void SetUp() override {
        SavedRunFixture::SetUp();
        model(3, 1, 2);
        interval(1, 0.0f, 365.0f);
        MODEL_TIME.flowUnit = 4;
        nodesWellAndLake(0.0f, 5.0f, "Brunnen West");
        writeReals("sovhr", {12.5f, 0.0f, 10.126f, 9.5f});
        writeReals("sovvr", {1e-3f, 0.0f, -2e-3f, 5e-4f});
        writeReals("geobgh", {11.0f, 8.25f});
        BOUNDARY_COORDINATES.allocated = true;
        BOUNDARY_COORDINATES.records = {{1.0f, 2.0f, "Pegel Nord      "}, {3.0f, 4.0f, "Pegel Sued      "}};
    }
    int32_t outsav(bool initial) {
        ERRORLOGMOD::reset();
        int32_t status = -1;
        OUTSAV(initial, kSaveOnly, status);
        return status;
    }
    // Four characters as MOVCTI packs them, as a real word.
    static float chars(const std::string& text) {
        std::array<int32_t, 1> word{};
        MOVCTI(text, word, 4);
        return SUBRUNWORK::realWord(word[0]);
    }
    std::vector<std::array<float, 4>> records(const std::string& file) {
        const Loaded l = load(file);
        EXPECT_EQ(l.name, "isosave");
        EXPECT_EQ(l.dims[0], 4);
        std::vector<std::array<float, 4>> out;
        for (size_t r = 0; r + 3 < l.words.size(); r += 4)
            out.push_back({SUBRUNWORK::realWord(l.words[r]), SUBRUNWORK::realWord(l.words[r + 1]), SUBRUNWORK::realWord(l.words[r + 2]), SUBRUNWORK::realWord(l.words[r + 3])});
        return out;
    }
};

TEST_F(Gauges, WellsLakesAndNamedNodes) {
    volumeReals("pasci", [](int32_t v, int32_t) { return static_cast<float>(v); });
    writeContent(save_ / "pm365", "left by an earlier run");
    ASSERT_EQ(outsav(false), 0) << output();
    using R = std::array<float, 4>;
    const float day = 86400.0f;
    EXPECT_EQ(records("is365"),
              (std::vector<R>{
                  // The well: a pair per element, x 0 written as 0.001, the
                  // head to the centimetre, the flow in m3/d.
                  R{1.0f, 0.001f, 5.0f, 10.13f},
                  R{-2e-3f * day, chars("Brun"), chars("nen "), chars("West")},
                  R{2.0f, 0.001f, 5.0f, 10.13f},
                  R{-2e-3f * day, chars("Brun"), chars("nen "), chars("West")},
                  // The lake: a record per layer.
                  R{1.0f, -1e38f, chars("see "), 9.5f},
                  R{2.0f, -1e38f, chars("see "), 9.5f},
                  // The named node with a head; the one without head and flow
                  // is left out.
                  R{1.0f, 1.0f, 2.0f, chars("rand")},
                  R{1.0f, 12.5f, 1e-3f * day, 0.0f},
                  R{chars("Pege"), chars("l No"), chars("rd  "), chars("    ")},
              }));
    const Loaded pe = load("pe365");
    EXPECT_EQ(pe.name, "pasci");
    EXPECT_FALSE(fs::exists(save_ / "pm365"));
}

// At the initial state only the lakes are recorded, at their initial
// levels.
TEST_F(Gauges, InitialStateWithInitialLevels) {
    ASSERT_EQ(outsav(true), 0) << output();
    using R = std::array<float, 4>;
    EXPECT_EQ(records("isosave"), (std::vector<R>{R{1.0f, -1e38f, chars("see "), 8.25f},
                                                  R{2.0f, -1e38f, chars("see "), 8.25f}}));
}

// Without wells and waters no record file is written; one of an earlier
// run stays.
TEST_F(Gauges, NoWellsNoRecords) {
    BOUNDARY_COUNTS.nw = 0;
    BOUNDARY_COUNTS.nl = 0;
    writeContent(save_ / "is365", "earlier");
    ASSERT_EQ(outsav(false), 0) << output();
    EXPECT_EQ(fileContent(save_ / "is365"), "earlier");
}

// More records than the work areas hold end the output with the message of
// the missing memory.
TEST_F(Gauges, MoreRecordsThanRoom) {
    std::vector<float> w1(4), w2(4), words(4 * 3);
    std::vector<int32_t> w3(4), w4(2);
    const auto divizu = ints("divizu");
    const auto ravinr = ints("ravinr");
    int32_t status = 0;
    OUTSAVH(w1, w2, divizu, ravinr, w3, w4, words, 3, false, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Insufficient memory -     10 k bytes are missing."), std::string::npos) << output();
    EXPECT_EQ(tracebackNames().back(), "outsavh");
}

}  // namespace
