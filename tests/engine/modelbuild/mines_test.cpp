// Open-cut mines in one aquifer: a mine above a mine with a level is
// switched off, the vertical contacts between them open for the period of
// the lower mine's series, and the records of that period reach the
// time-dependent parameter steps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "boundary_build_fixture.h"
#include "engine/input/build_input.h"
#include "engine/input/change_list.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/model_time.h"
#include "foundation/base/subsystem.h"

namespace {

using boundarytest::constant;
using boundarytest::kNone;
using boundarytest::nodeName;
using boundarytest::Object;
using boundarytest::series;
using boundarytest::with;

class Mines : public boundarytest::BoundaryFixture {
  public:
    using BuildFixture::writeReals;

  protected:
    // A logical array of 4-byte words.
    std::vector<int32_t> logicalWords(const std::string& name) {
        const int32_t index = MEMNR(name);
        EXPECT_NE(index, 0) << name;
        std::vector<int32_t> v(static_cast<size_t>(index == 0 ? 0 : MEMORYMOD::entry(index).elementCount()));
        int32_t status = 0;
        if (index != 0) MEMRDL(index, v, status);
        return v;
    }
    // A column of layers of 10 m (layer 1 lowest), the lower mine in layer
    // 1, the upper one in the top layer with a level of 15 m.
    void column(int32_t layers, const std::vector<float>& days) {
        model(1, 1, layers);
        times(days);
        top_ = layers;
    }
    Object upper() const { return constant(nodeName("UUU", 1, 1, top_), 4, 15.0f); }
    static Object lower(float level = 5.0f) { return constant(nodeName("LLL", 1, 1, 1), 4, level); }
    int32_t top_ = 1;
};

// Two mines of one stack, the upper one the direct upward neighbour: while
// the lower one has a level the upper one has none; the lower mine's volume
// gets the pair of records at its first and last row.
TEST_F(Mines, UpperMineFollowsTheLowerOne) {
    column(2, {0, 10, 20, 30});
    objects({lower(), upper()});
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(levels(1), std::vector<float>(4, 5.0f));
    EXPECT_EQ(levels(2), std::vector<float>(4, kNone));
    EXPECT_EQ(word(2, 1), 4);  // linked only during the control
    ASSERT_EQ(CHANGE_LIST.records.size(), 2u);
    const int32_t v = volumeOf(0, 1, 1, 1);
    const ChangeRecord& open = CHANGE_LIST.records[0];
    const ChangeRecord& close = CHANGE_LIST.records[1];
    EXPECT_EQ(open.key, v);
    EXPECT_EQ(open.outputTime, 1);
    EXPECT_EQ(open.stz, 1000.0f);
    EXPECT_EQ(close.key, v);
    EXPECT_EQ(close.outputTime, 4);
    EXPECT_EQ(close.stz, 1.0f);  // the anisotropy factor
    for (const ChangeRecord& r : CHANGE_LIST.records) {
        EXPECT_EQ(r.gwn, -100.0f);
        EXPECT_EQ(r.h, kNone);
        EXPECT_EQ(r.gwl, 0x20202020);
        for (float value : {r.zu, r.thickness, r.kf, r.pe, r.ps, r.p0, r.mig, r.gel, r.stx, r.sty, r.leak})
            EXPECT_EQ(value, 0.0f);
        EXPECT_EQ(r.isoth, 0);
        EXPECT_EQ(r.isot, 0);
    }
    EXPECT_TRUE(BUILD_INPUT.timeDependentParameters);
    EXPECT_EQ(logicalWords("pavstp"), (std::vector<int32_t>{1, 0, 0, 1}));
    EXPECT_EQ(ints("divindem"), ints("divindex"));
}

// The period of the lower mine's series: the upper mine is off only where
// the lower one has a level; a chain that ends at a mine without a level
// leaves the upper mine its own values; the records lie at the rows of the
// series' first and last time (the end of the run when no row matches).
TEST_F(Mines, PeriodOfTheLowerMinesSeries) {
    column(2, {0, 10, 20});
    objects({series(nodeName("LLL", 1, 1, 1), 4, 3, {{10, 5}, {30, 5}}), upper()});
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(levels(2), (std::vector<float>{15, 15, kNone}));
    ASSERT_EQ(CHANGE_LIST.records.size(), 2u);
    EXPECT_EQ(CHANGE_LIST.records[0].outputTime, 2);
    EXPECT_EQ(CHANGE_LIST.records[1].outputTime, 3);
}

// Three layers: every volume found and the one before it open, the records
// in volume order.
TEST_F(Mines, ContactsThroughTheWholeStack) {
    column(3, {0, 10});
    objects({lower(), upper()});
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(levels(2), std::vector<float>(2, kNone));
    ASSERT_EQ(CHANGE_LIST.records.size(), 4u);
    const int32_t v1 = volumeOf(0, 1, 1, 1), v2 = volumeOf(0, 1, 1, 2);
    std::vector<int32_t> volumes;
    for (const ChangeRecord& r : CHANGE_LIST.records) volumes.push_back(r.key);
    EXPECT_EQ(volumes,
              (std::vector<int32_t>{std::min(v1, v2), std::min(v1, v2), std::max(v1, v2), std::max(v1, v2)}));
}

// Mines that do not take part, or find no mine above them.
TEST_F(Mines, NoLinking) {
    struct Case {
        const char* what;
        std::function<Object()> lowerMine;
        std::function<void(Mines&)> prepare;
    };
    const Case cases[] = {
        {"a series wholly before the run",
         [] {
             return series(nodeName("LLL", 1, 1, 1), 4, 3, {{-50, 5}, {-20, 5}});
         },
         [](Mines&) {}},
        {"a mine that takes no part (word 8)", [] { return with(lower(), 1.0f, kNone, 1e38f, kNone); },
         [](Mines&) {}},
        {"another aquifer stack above", [] { return lower(); },
         [](Mines& t) {
             t.writeReals("divzmn", {0.0f, 10.0f});
         }},
        {"a conductivity of 1e-6 in the mine's volume", [] { return lower(); },
         [](Mines& t) {
             t.writeReals("pavkf", {1e-6f, 1e-4f});
         }},
    };
    for (const Case& c : cases) {
        SUBSYSTEM::resetRecords();
        resetDivierData();
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.tolerance = 864.0f;
        column(2, {0, 10, 20});
        objects({c.lowerMine(), upper()});
        c.prepare(*this);
        ASSERT_EQ(rgvier(), 0) << c.what << output();
        EXPECT_EQ(levels(2), std::vector<float>(3, 15.0f)) << c.what;
        EXPECT_TRUE(CHANGE_LIST.records.empty()) << c.what;
    }
}

// With "#alt_tb" the conductivity does not end the search, and the contacts
// open wider.
TEST_F(Mines, AlternativeOpening) {
    column(2, {0, 10});
    objects({lower(), upper()});
    writeReals("pavkf", {1e-6f, 1e-4f});
    RUN.control.altTb = true;
    ASSERT_EQ(rgvier(), 0) << output();
    EXPECT_EQ(levels(2), std::vector<float>(2, kNone));
    ASSERT_EQ(CHANGE_LIST.records.size(), 2u);
    EXPECT_EQ(CHANGE_LIST.records[0].stz, 100000.0f);
}

// A control that ends with a conflict leaves the linked types as they are.
TEST_F(Mines, ConflictLeavesTheLinks) {
    column(2, {0, 10});
    objects({lower(), upper(), constant(nodeName("AAA", 1, 1, 1), 1, 5.0f)});
    EXPECT_EQ(rgvier(), 4);
    EXPECT_EQ(word(2, 1), -1);
}

}  // namespace
