// Observation points build: kinds from the coupling word, measurement
// groups, places and weights, gauges of boundary objects and groups, the
// warnings that end the build, and the gradient pairs.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "foundation/utilities/geoutil.h"
#include "objects_fixture.h"
#include "tests/support/cell_place.h"

namespace {

using MESSSTELLEN::PEGSTAMM;

// Builds observation points with pivier and checks the master records, the coupling array pivkop
// and the messages. A test sets up the model and its boundary objects, adds points with a name, a
// coupling word, a volume and a layer, and then runs the build. The fixture keeps the list of
// points apart from the built records, so resetPoints allows a second build from the same points.
// Most checks depend on the order in which objects, groups and points were added, since results
// refer to them by position.
class Points : public PointsFixture {
  protected:
    // A node, two wells, a water and a river.
    void objects() {
        // The order fixes the positions: node 1, w01 2, w02 3, see 4, riv 5. Gauges are checked
        // against these numbers, so a new object belongs at the end.
        node("abc  1  1 1", 1);
        well("w01", 1);
        well("w02", 1);
        water("see");
        river("riv");
        writeObjects();
        timeList({0, 10});
    }
    void groups(const std::vector<std::string>& names) {
        std::string text;
        // The names are stored as fixed fields of 8 characters without separators, so each is
        // padded before it is appended.
        for (const std::string& n : names) text += FIXEDTEXT::fit(n, 8);
        int32_t status = 0;
        MEMWTC(define("geogroun", kCharacter, 8, static_cast<int32_t>(names.size())), text, status);
    }
};

TEST_F(Points, CouplingWordsGiveTheKindsAndPlaces) {
    model();
    objects();
    groups({"grp0", "grp1"});
    // Grid 0 is the global grid and grid 1 the magnifier, so g and m cover a point in each.
    const int32_t g = volumeOf(0, 1, 1, 1), m = volumeOf(1, 2, 1, 2);
    // The call returns the new point, which lets a test set fields that the arguments do not
    // cover. Group names fill their 8 characters; a blank one means no group.
    point("p1", "", g, 1, 0, 1.0f, 2.0f).group = {"a       ", "b       ", "        "};
    point("p2", "xschutzziel", m, 2, 1).group = {"b       ", "c       ", "        "};
    point("p3", "irrelevant", g, 1, 0, 0.0f, 0.0f).flag = 1;
    point("grp1", "gruppe", g, 1);
    point("p5", "w02", m, 2, 0);
    point("p6", "see", g, 0);
    ASSERT_EQ(pivier(), 0) << output();
    ASSERT_EQ(PEGSTAMM.record.size(), 6u);
    EXPECT_EQ(master(1).kind, 0);
    // Three volumes share this point, its own volume first; p3, placed at 0, 0, takes one volume
    // with weight 1.
    EXPECT_EQ(master(1).count, 3);
    EXPECT_EQ(master(1).volumes[0], g);
    // Groups are numbered in the order they first appear: a is 1, b is 2, c is 3. The blank third
    // name gives 0, and p2 with b and c gives 2, 3, 0.
    EXPECT_EQ(master(1).groups, (std::array<int32_t, 3>{1, 2, 0}));
    EXPECT_EQ(master(2).kind, -2);
    EXPECT_EQ(master(2).volumes[0], m);
    EXPECT_EQ(master(2).groups, (std::array<int32_t, 3>{2, 3, 0}));
    EXPECT_EQ(master(3).kind, -1);
    EXPECT_EQ(master(3).count, 1);
    EXPECT_EQ(master(3).weights[0], 1.0f);
    EXPECT_EQ(master(4).kind, -3);
    // The name of a group gauge is looked up among the groups; grp1 is the second of them.
    EXPECT_EQ(master(4).volumes[0], 2);
    // A gauge of a boundary object: minus its position, and the volume that
    // holds the point as the weight's bit pattern (none without a layer).
    EXPECT_EQ(master(5).kind, 1);
    EXPECT_EQ(master(5).volumes[0], -3);
    EXPECT_EQ(std::bit_cast<int32_t>(master(5).weights[0]), m);
    EXPECT_EQ(master(6).volumes[0], -4);
    EXPECT_EQ(master(6).weights[0], 0.0f);
    EXPECT_EQ(master(1).name, "p1              ");
    EXPECT_EQ(master(2).code, 102);
    EXPECT_EQ(MESSSTELLEN::GROUPS.names, (std::vector<std::string>{"a       ", "b       ", "c       "}));
    // One entry per point, which is not simply its kind: p2 has kind -2 but entry -1, while the
    // group gauge p4 has -3 in both.
    EXPECT_EQ(ints("pivkop"), (std::vector<int32_t>{0, -1, 0, -3, 0, 0}));
    // The well gauge p5 is enough to set the flag; the gauge at the water would not set it, as the
    // next test shows.
    EXPECT_TRUE(MESSSTELLEN::dischargeFlag);
}

TEST_F(Points, OnlyGaugesOutsideTheWatersCarryDischarges) {
    model();
    objects();
    const struct {
        const char* word;
        bool flag;
    } cases[] = {{"see", false}, {"abc  1  1 1", true}, {"w01", true}, {"riv", true}};
    for (const auto& c : cases) {
        // Points accumulate in the fixture, so the lists are emptied and each word is built as
        // point 1 on its own.
        points_.clear();
        measurements_.clear();
        MESSSTELLEN::resetPoints();
        point("p", c.word, volumeOf(0, 1, 1, 1), 1);
        ASSERT_EQ(pivier(), 0) << output();
        EXPECT_EQ(MESSSTELLEN::dischargeFlag, c.flag) << c.word;
        // The kind is 1 for all four words, so the flag alone tells the water from the others.
        EXPECT_EQ(master(1).kind, 1) << c.word;
    }
}

TEST_F(Points, UnknownCouplingsAndPointsOutsideTheAquiferEndTheBuild) {
    model();
    objects();
    point("p1", "nothing", volumeOf(0, 1, 1, 1), 1);
    point("p2", "", 0, 1);
    // The volume is valid but the layer is 0. A gauge of a water may have that, a plain point may
    // not.
    point("p3", "", volumeOf(0, 1, 1, 1), 0);
    // A place no field of the message holds at its decimals: the numbers
    // whole, the line grows.
    MESSSTELLEN::T_MESSORT& far = point("p4", "", 0, 1);
    far.x = -1.0e6f;
    far.y = 1.0e38f;
    // Words made as boundaries' names are, of no boundary: column 1,000,
    // row 2, layer 100; column 3, row 1, layer 1 of magnifier 1.
    point("q1", boundaryNodeName("xyz", 0, 1000, 2, 100), volumeOf(0, 1, 1, 1), 1);
    point("q2", boundaryNodeName("mgx", 1, 3, 1, 1), volumeOf(0, 1, 1, 1), 1);
    EXPECT_GT(pivier(), 0);
    const std::string out = output();
    EXPECT_NE(out.find("BC p1              :"), std::string::npos) << out;
    // The pattern leaves the blanks between the words open. A word without numbers is shown with
    // the place 0, 0, 0; for the magnifier a fourth number follows.
    expectPlace(out, R"(BC p1\s+:\s+nothing\s+in)", {0, 0, 0}, false);
    expectPlace(out, R"(BC q1\s+:\s+xyz\s+in)", {1000, 2, 100}, false);
    expectPlace(out, R"(BC q2\s+:\s+mgx\s+in)", {3, 1, 1, 1}, false);
    // One message each for p1, q1 and q2.
    EXPECT_EQ(occurrences(out, "is not a boundary condition"), 3) << out;
    EXPECT_NE(out.find("The observation well     2 named p2"), std::string::npos);
    // A point made without coordinates is shown with -1000 m in both directions.
    EXPECT_NE(out.find("The Point   -1000.00 m ,   -1000.00 m,"), std::string::npos) << out;
    // The numbers have 10 characters: -1000000.0 fills them with one decimal, as a second would
    // need 11, and 1.0e38 changes to the exponent form.
    EXPECT_NE(out.find("The Point -1000000.0 m ,      1E+38 m,"), std::string::npos) << out;
    EXPECT_EQ(out.find("**"), std::string::npos) << out;
    EXPECT_NE(out.find("The observation well     3 named p3"), std::string::npos);
    EXPECT_NE(out.find("Error: End of veldra because of the warnings listed above."), std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"pivgew", "pivier"}));
    // All points are examined before the build ends, so every warning is shown but no coupling
    // array is written.
    EXPECT_FALSE(exists("pivkop"));
    // The switch for repeated messages must be back in its normal state even when the build fails.
    EXPECT_FALSE(ERRORLOGMOD::state().noRepeats);
}

TEST_F(Points, EveryPointOutsideTheAquiferIsReportedInFull) {
    model();
    objects();
    // Eight alike points give eight alike messages; none may be held back as a repetition.
    for (int32_t k = 1; k <= 8; ++k) point("p" + std::to_string(k), "", 0, 1);
    EXPECT_GT(pivier(), 0);
    EXPECT_EQ(occurrences(output(), "incorrectly arranged"), 8);
}

TEST_F(Points, GroupGaugesNeedTheirGroup) {
    model();
    objects();
    point("grp9", "gruppe", volumeOf(0, 1, 1, 1), 1);
    EXPECT_GT(pivier(), 0);
    EXPECT_NE(output().find("No groups were defined but group obvervation wells"), std::string::npos);
    groups({"grp0"});
    // The built records are dropped but the point stays, so the second build meets grp9 again,
    // this time with a group list that lacks it.
    MESSSTELLEN::resetPoints();
    EXPECT_GT(pivier(), 0);
    EXPECT_NE(output().find("The group for observation well grp9"), std::string::npos);
}

TEST_F(Points, GradientPairsLinkTheFirstPointsOfTheirNames) {
    model();
    objects();
    const int32_t v = volumeOf(0, 1, 1, 1);
    point("p1", "", v, 1);
    point("p2", "", v, 1);
    // A second point named p1: the pair must link to the first one.
    point("p1", "", v, 1);
    std::string pairs = FIXEDTEXT::fit("p2", 16) + FIXEDTEXT::fit("p1", 16);
    int32_t status = 0;
    MEMWTC(define("namegrad", kCharacter, 16, 2, 1), pairs, status);
    ASSERT_EQ(pivier(), 0) << output();
    // Point 2 refers to point 1, the first p1; the second p1 at position 3 stays unlinked.
    EXPECT_EQ(ints("pivkop"), (std::vector<int32_t>{0, 1, 0}));
    // A pair with a name that no point has.
    pairs += FIXEDTEXT::fit("p1", 16) + FIXEDTEXT::fit("zz", 16);
    // The array now holds two pairs of two names, and the valid first pair does not save the
    // build.
    MEMWTC(define("namegrad", kCharacter, 16, 2, 2), pairs, status);
    MESSSTELLEN::resetPoints();
    EXPECT_GT(pivier(), 0);
    const std::string text =
        "Gradient " + FIXEDTEXT::fit("p1", 16) + " - " + FIXEDTEXT::fit("zz", 16) + " not found.";
    EXPECT_NE(output().find(text), std::string::npos) << output();
}

TEST_F(Points, WithoutPointsNothingIsBuilt) {
    model();
    objects();
    EXPECT_EQ(pivier(), 0);
    EXPECT_FALSE(exists("pivkop"));
    EXPECT_FALSE(exists("pegtime"));
}

}  // namespace
