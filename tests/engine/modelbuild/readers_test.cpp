// Cell-to-volume readers: real values, identifiers, isoline topics, balance
// areas and the texts and codes of the volumes, on a global grid with a
// magnifier and a subdivided cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/cell_place.h"
#include "build_fixture.h"
#include "engine/input/build_input.h"
#include "engine/modelbuild/divier_data.h"
#include "tests/support/one_cpu.h"
#include "engine/modelbuild/pavier_data.h"
#include "engine/modelbuild/subbld.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/subsystem.h"
#include "tests/support/text_count.h"

namespace {

// Calls the readers that carry cell arrays over to finite volumes one at a time, without the
// assembly around them. A test builds the model first, writes arrays for the global grid and,
// under names beginning with lu!, for the magnifier, and then hands the reader a buffer, the
// volume table divizu and a target with one place per volume. Results come back through the
// target, through store arrays or through the global assembly data. Volume numbers start at 1, so
// each index into a result is the number minus 1. The last test repeats the readers on several
// CPUs and compares with one.
class Readers : public BuildFixture {
  protected:
    // Global cells 1 to 3 in one row; the magnifier splits cell 2 into two
    // columns; cell 3 is split 3 x 3.
    void model() {
        grid(3, 1, 1);
        // Magnifier 1 covers columns 2 to 2, rows 1 to 1 and layers 1 to 1, and splits each cell
        // into 2 x 1 x 1.
        magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
        RUN.control.magnifierKind = 3;
        subdivide(0, 3, 1, 1);
        // Comes last, because the volumes follow from the grid, the magnifier and the subdivision
        // set above.
        discretise();
    }
    // Runs a reader inside a work-area block with buffers of its own.
    template <class F>
    void inBlock(F f) {
        // The block has a status of its own. A reader that fails reports in the status of the
        // caller's function, so the block is still closed with a clean one.
        int32_t status = 0;
        AREABOPN("readers", status);
        f();
        AREABCLS("readers", status);
    }
    std::vector<float> realValues(const std::string& name) {
        // Nine places are ample for the cell arrays of this model, which hold 3 global or 2
        // magnifier cells; the target needs one place per volume instead.
        std::vector<float> buffer(9), target(static_cast<size_t>(DIVIERDATA.nvol));
        int32_t status = 0;
        PAVRD(name, buffer, ints("divizu"), target, status);
        EXPECT_EQ(status, 0);
        return target;
    }
    // The volume at the centre of the first subdivided cell, here global cell 3.
    int32_t centre() const { return DIVIERDATA.centreVolumes[0]; }
};

TEST_F(Readers, RealValuesOfTheCellsAndSubVolumeRecords) {
    model();
    writeReals("geokf", {1.0f, 2.0f, 3.0f});
    // Restart records: sub-volume (1, 1) of cell 3, and a cell that is not
    // subdivided (passed over).
    std::array<float, 6> records{};
    // Two words per record: the packed cell, then the place within it, which is filled in below.
    const std::array<int32_t, 4> keys = {pack(0, 3, 1, 1), 0, pack(0, 1, 1, 1), 0};
    std::array<int32_t, 4> words = keys;
    int32_t top = 2, entry = 1, u = 1, w = 1;
    // Packs the place u = 1, w = 1 into the second word of the first record.
    INDEXPX(1, words[1], top, entry, u, w);
    // The second record gets the same place but belongs to cell 1, so the missing subdivision is
    // the one reason to pass it over.
    words[3] = words[1];
    for (size_t r = 0; r < 2; ++r) {
        // The record is an array of reals, so the packed integers are copied bit by bit; a
        // conversion to float would change them.
        std::memcpy(&records[3 * r], &words[2 * r], 4);
        std::memcpy(&records[3 * r + 1], &words[2 * r + 1], 4);
        records[3 * r + 2] = 9.0f;
    }
    // Three words per record, two records: cell, place and the value 9.
    writeReals("lnvkf", std::vector<float>(records.begin(), records.end()), 3, 2);
    const auto kf = realValues("geokf");
    EXPECT_EQ(kf[static_cast<size_t>(volumeOf(0, 1, 1, 1) - 1)], 1.0f);
    // A magnifier without an array of its own: 0, not the global cell's value.
    EXPECT_EQ(kf[static_cast<size_t>(volumeOf(1, 1, 1, 1) - 1)], 0.0f);
    EXPECT_EQ(kf[static_cast<size_t>(volumeOf(1, 2, 1, 1) - 1)], 0.0f);
    // The restart value 9 replaces the cell value in sub-volume (1, 1); the other eight keep the 3
    // of their cell.
    for (int32_t sw = 1; sw <= 3; ++sw)
        for (int32_t su = 1; su <= 3; ++su)
            EXPECT_EQ(kf[static_cast<size_t>(subVolumeOf(1, su, sw) - 1)], su == 1 && sw == 1 ? 9.0f : 3.0f);
    // An array that was never written is no error: the status stays 0 and every volume gets 0.
    EXPECT_EQ(realValues("geone"), std::vector<float>(static_cast<size_t>(DIVIERDATA.nvol), 0.0f));
}

TEST_F(Readers, IdentifiersUpToTheirMaximum) {
    model();
    writeInts("geoiso", {2, 0, 2}, 3, 1, 1);
    // The magnifier replaces global cell 2, so the 0 written for that cell in geoiso is not what
    // its volumes show.
    writeInts("lu!iso", {1, 0}, 2, 1, 1);
    inBlock([&]() {
        std::vector<int32_t> buffer(9), target(static_cast<size_t>(DIVIERDATA.nvol));
        // Goes in as the highest identifier allowed and comes back as the highest found.
        int32_t maximum = 2, status = 0;
        PAVRDM("geoiso", maximum, buffer, ints("divizu"), target, status);
        EXPECT_EQ(status, 0) << output();
        EXPECT_EQ(maximum, 2);
    });
    const auto iso = ints("paviso");
    EXPECT_EQ(iso[static_cast<size_t>(volumeOf(0, 1, 1, 1) - 1)], 2);
    EXPECT_EQ(iso[static_cast<size_t>(volumeOf(1, 1, 1, 1) - 1)], 1);
    // A sub-volume takes the identifier of its cell, here the 2 of cell 3.
    EXPECT_EQ(iso[static_cast<size_t>(subVolumeOf(1, 3, 3) - 1)], 2);
    EXPECT_EQ(output().find("PAVIER"), std::string::npos);
}

TEST_F(Readers, UndefinedIdentifiersAreListedAndEndTheBuild) {
    model();
    // With 2 as the limit, the 3 in global cell 1 and the 4 in the second magnifier column are
    // both too high; the 1 in cell 3 is fine.
    writeInts("geoiso", {3, 0, 1}, 3, 1, 1);
    writeInts("lu!iso", {0, 4}, 2, 1, 1);
    inBlock([&]() {
        std::vector<int32_t> buffer(9), target(static_cast<size_t>(DIVIERDATA.nvol));
        int32_t maximum = 2, status = 0;
        PAVRDM("geoiso", maximum, buffer, ints("divizu"), target, status);
        EXPECT_GT(status, 0);
    });
    const std::string out = output();
    EXPECT_NE(out.find("Warning: Array geoiso  : Identifier   3 is not defined."), std::string::npos) << out;
    // Identifier 3 in cell 1 of the global grid, identifier 4 in cell 2
    // of the magnifier.
    expectPlace(out, R"(Identifier\s+3 is not defined\.\s+Grid point:)", {1, 1, 1});
    EXPECT_NE(out.find("Identifier   4 is not defined."), std::string::npos);
    // Three numbers give a place in the global grid; the fourth names the magnifier.
    expectPlace(out, R"(Identifier\s+4 is not defined\.\s+Grid point:)", {2, 1, 1, 1});
    EXPECT_NE(out.find("Error: End of veldra because of the warnings listed above."), std::string::npos);
    // The reader was called directly, so no outer routine follows it.
    EXPECT_EQ(traceback(), (std::vector<std::string>{"pavrdm"}));
}

TEST_F(Readers, WithoutAnyIdentifierNoArrayAndMaximumZero) {
    model();
    writeInts("geoisotm", {0, 0, 0}, 3, 1, 1);
    inBlock([&]() {
        std::vector<int32_t> buffer(9), target(static_cast<size_t>(DIVIERDATA.nvol));
        // Starts far from 0, so that a 0 afterwards must come from the reader.
        int32_t maximum = 99, status = 0;
        PAVRDM("geoisotm", maximum, buffer, ints("divizu"), target, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(maximum, 0);
        // Set again, or the 0 left by the first reader would hide a second one that does nothing.
        maximum = 99;
        PAVRDM2("geoisotm", maximum, buffer, ints("divizu"), target, status);
        EXPECT_EQ(maximum, 0);
    });
    EXPECT_FALSE(exists("pavisotm"));
}

TEST_F(Readers, RechargeIdentifiersFromTheRechargeRates) {
    model();
    // With this switch the recharge rates can replace the identifiers written for the cells.
    BUILD_INPUT.rechargeIdentifiers = true;
    writeInts("geogwi", {1, 0, 1}, 3, 1, 1);
    // The rate 2.5 becomes identifier 3, not 2, and displaces the 1 of the cell.
    writeReals("geogwn", {2.5f, 0.0f, 0.7f}, 3, 1, 1);
    // No identifiers are written for the magnifier: its first column gets 3 from the rate alone,
    // and the tiny 1e-8 leaves the second at 0.
    writeReals("lu!gwn", {2.5f, 1e-8f}, 2, 1, 1);
    inBlock([&]() {
        std::vector<int32_t> buffer(9), target(static_cast<size_t>(DIVIERDATA.nvol));
        int32_t maximum = 5, status = 0;
        PAVRDM("geogwi", maximum, buffer, ints("divizu"), target, status);
        EXPECT_EQ(status, 0) << output();
        // The highest written identifier is 1, so 3 shows that the derived ones are counted too.
        EXPECT_EQ(maximum, 3);
    });
    const auto gwi = ints("pavgwi");
    EXPECT_EQ(gwi[static_cast<size_t>(volumeOf(0, 1, 1, 1) - 1)], 3);
    EXPECT_EQ(gwi[static_cast<size_t>(volumeOf(1, 1, 1, 1) - 1)], 3);
    EXPECT_EQ(gwi[static_cast<size_t>(volumeOf(1, 2, 1, 1) - 1)], 0);
    EXPECT_EQ(gwi[static_cast<size_t>(centre() - 1)], 1);  // 0.7 keeps the identifier
    // Sub-volumes follow the cell like its centre does.
    EXPECT_EQ(gwi[static_cast<size_t>(subVolumeOf(1, 1, 2) - 1)], 1);
}

TEST_F(Readers, IsolineTopicsAndBalanceAreas) {
    model();
    writeInts("geoisotm", {0, 0, 4}, 3, 1, 1);
    writeInts("lu!isotm", {7, 0}, 2, 1, 1);
    // Three balance areas per cell, stored together: 1, 2, 3 for cell 1, zeros for cell 2 and 7,
    // 8, 9 for cell 3.
    writeInts("geobin", {1, 2, 3, 0, 0, 0, 7, 8, 9}, 3, 3, 1, 1);
    inBlock([&]() {
        // Sized for the balance areas with three values per cell and per volume; the topics use
        // just the first part of the target.
        std::vector<int32_t> buffer(27), target(3 * static_cast<size_t>(DIVIERDATA.nvol));
        int32_t status = 0;
        PAVRDC(buffer, ints("divizu"), std::span<int32_t>(target).first(static_cast<size_t>(DIVIERDATA.nvol)),
               status);
        EXPECT_EQ(status, 0);
        PAVRDI(buffer, ints("divizu"), target, status);
        EXPECT_EQ(status, 0);
    });
    // Two volumes counted (the sub-volumes are not).
    EXPECT_NE(output().find("Information:       2 grid points in isoline topics were found."),
              std::string::npos)
        << output();
    // The two counted points are the magnifier cell with topic 7 and cell 3 with topic 4.
    const auto& topics = PAVIERDATA.isolineTopics;
    EXPECT_EQ(topics[static_cast<size_t>(volumeOf(1, 1, 1, 1) - 1)], 7);
    EXPECT_EQ(topics[static_cast<size_t>(subVolumeOf(1, 2, 1) - 1)], 4);
    const auto bin = ints("pavbin");
    // The three areas of volume number k start at 3 * (k - 1).
    const size_t v = static_cast<size_t>(subVolumeOf(1, 3, 3) - 1);
    EXPECT_EQ(std::vector<int32_t>(bin.begin() + 3 * static_cast<std::ptrdiff_t>(v),
                                   bin.begin() + 3 * static_cast<std::ptrdiff_t>(v) + 3),
              (std::vector<int32_t>{7, 8, 9}));
    const size_t first = static_cast<size_t>(volumeOf(0, 1, 1, 1) - 1);
    EXPECT_EQ(bin[3 * first], 1);
    EXPECT_EQ(bin[3 * first + 2], 3);
}

TEST_F(Readers, TextsAndCodesOfTheVolumes) {
    model();
    // Texts for the magnifier only; codes for the global grid.
    int32_t index = define("lu!comf", kCharacter, 20, 2, 1, 1);
    int32_t status = 0;
    // The first text has exactly 20 characters, so the second starts right behind it without a
    // separator; its missing characters are filled with blanks.
    MEMWC3(index, std::string("first text of cell 1second text"), 1, 2, 1, 1, 1, 1, status);
    ASSERT_EQ(status, 0);
    // Each code of 4 characters occupies one integer word. The middle word stays 0, since the
    // magnifier takes the place of cell 2.
    std::array<int32_t, 3> codes{};
    MOVCTI("ab  ", std::span(codes).subspan(0, 1), 4);
    MOVCTI("Lts ", std::span(codes).subspan(2, 1), 4);
    writeInts("geogwl", std::vector<int32_t>(codes.begin(), codes.end()), 3, 1, 1);
    inBlock([&]() {
        std::vector<int32_t> buffer(9);
        PAVRDCOMF(ints("divizu"), status);
        EXPECT_EQ(status, 0);
        PAVRDGWL(buffer, ints("divizu"), status);
        EXPECT_EQ(status, 0);
    });
    const PavierData& d = PAVIERDATA;
    // Checked first, because cutting a piece out of an empty table would throw in the lambdas
    // below.
    ASSERT_TRUE(d.textsAllocated);
    auto text = [&](int32_t v) { return d.volumeTexts.substr(static_cast<size_t>(v - 1) * 20, 20); };
    auto code = [&](int32_t v) { return d.volumeCodes.substr(static_cast<size_t>(v - 1) * 4, 4); };
    EXPECT_EQ(text(volumeOf(1, 1, 1, 1)), "first text of cell 1");
    EXPECT_EQ(text(volumeOf(1, 2, 1, 1)), "second text         ");
    EXPECT_EQ(text(volumeOf(0, 1, 1, 1)), std::string(20, ' '));
    EXPECT_EQ(code(volumeOf(0, 1, 1, 1)), "ab  ");
    // The codes exist for the global grid alone, so a magnifier volume gets blanks, just as the
    // global volume got a blank text.
    EXPECT_EQ(code(volumeOf(1, 1, 1, 1)), "    ");
    EXPECT_EQ(code(subVolumeOf(1, 1, 3)), "Lts ");
}

TEST_F(Readers, WithoutTextsNoTables) {
    model();
    int32_t status = 0;
    std::vector<int32_t> buffer(9);
    // Neither input array exists; that is no failure, and no table is allocated.
    PAVRDCOMF(ints("divizu"), status);
    PAVRDGWL(buffer, ints("divizu"), status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(PAVIERDATA.textsAllocated);
    EXPECT_FALSE(PAVIERDATA.codesAllocated);
}

// A model of more volumes than a part of the cores takes: the real values,
// identifiers, balance areas, texts and codes read on 3 and 8 CPUs are those
// of one, and identifiers above their maximum are listed in the order of
// the volumes all the same.
TEST_F(Readers, ManyVolumesAreReadInPartsAsOnOneCpu) {
    // 61 x 41 x 31 gives 77531 cells. The sizes differ, so mixed-up directions show in the
    // results.
    constexpr int32_t m = 61, n = 41, l = 31;
    constexpr size_t cells = size_t{m} * n * l;
    // What one run leaves behind, copied out because the next run empties the store.
    struct Result {
        int32_t status = 0, maximum = 0;
        std::vector<float> kf;
        std::vector<int32_t> iso, bin;
        std::string texts, codes, console;
    };
    auto readOn = [&](int team, bool faulty, Result& r) {
        int32_t status = 0;
        // Every run builds its model from nothing, so the runs differ in the number of CPUs alone.
        MEMCLS(status);
        AREAREL(status);
        SUBSYSTEM::resetRecords();
        resetDivierData();
        resetPavierData();
        openStore(-1, 64);
        grid(m, n, l);
        magnifier(1, 20, 22, 10, 12, 3, 4, 2, 2, 1);
        discretise();
        std::vector<float> kf(cells);
        std::vector<int32_t> iso(cells), bin(3 * cells), gwl(cells);
        std::string comf;
        for (size_t c = 0; c < cells; ++c) {
            // The repeat lengths 97, 5, 7 and 26 differ, so a part that starts at the wrong cell
            // gives wrong values somewhere.
            kf[c] = 1e-4f * static_cast<float>(c % 97 + 1);
            // Runs from 0 to 4, so the limit 4 set below is just reached.
            iso[c] = static_cast<int32_t>(c % 5);
            for (size_t w = 0; w < 3; ++w) bin[3 * c + w] = static_cast<int32_t>((c + w) % 7);
            const std::string code = std::string(1, static_cast<char>('A' + c % 26)) + "x  ";
            MOVCTI(code, std::span(gwl).subspan(c, 1), 4);
            char text[24];
            // The 5 characters of the word and its blank plus a field of 15 make the 20 of a text;
            // the cell number stands at the left.
            std::snprintf(text, sizeof text, "cell %-15zu", c + 1);
            comf.append(text, 20);
        }
        // Four cells far apart, and none under the magnifier, exceed the limit of 4; they fall
        // into different parts of the work, which puts the order of the list to the test.
        if (faulty)
            for (const size_t c : {size_t{77}, size_t{40001}, size_t{70003}, size_t{76999}}) iso[c] = 9;
        writeReals("geokf", kf);
        // The magnifier covers 3 x 3 x 2 cells and splits them 2 x 2 x 1, which makes 6 x 6 x 2 =
        // 72.
        writeReals("lu!kf", std::vector<float>(72, 5.0f));
        writeInts("geoiso", iso, m, n, l);
        writeInts("lu!iso", std::vector<int32_t>(72, 3), 6, 6, 2);
        writeInts("geobin", bin, 3, m, n, l);
        writeInts("geogwl", gwl, m, n, l);
        const int32_t texts = define("geocomf", kCharacter, 20, static_cast<int32_t>(cells), 1, 1);
        MEMWC3(texts, comf, 1, static_cast<int32_t>(cells), 1, 1, 1, 1, status);
        EXPECT_EQ(status, 0);
        // Only what the readers print may enter the comparison.
        clearOutput();
        const size_t nvol = static_cast<size_t>(DIVIERDATA.nvol);
        return ONECPU::onCpus(team, [&] {
            inBlock([&]() {
                std::vector<float> realBuffer(cells), target(nvol);
                // Both are sized for the balance areas, three values per cell and per volume; the
                // identifiers use the first third of ids.
                std::vector<int32_t> buffer(3 * cells), ids(3 * nvol);
                PAVRD("geokf", realBuffer, ints("divizu"), target, status);
                EXPECT_EQ(status, 0) << output();
                r.kf = target;
                r.maximum = 4;
                PAVRDM("geoiso", r.maximum, buffer, ints("divizu"), std::span(ids).first(nvol), status);
                // Kept now, because the readers below use the same variable.
                r.status = status;
                // Leaves the lambda, not the block, which inBlock still closes. The faulty run
                // ends here with its real values, its status and its messages.
                if (status != 0) return;
                PAVRDI(buffer, ints("divizu"), ids, status);
                EXPECT_EQ(status, 0) << output();
                PAVRDCOMF(ints("divizu"), status);
                EXPECT_EQ(status, 0) << output();
                PAVRDGWL(buffer, ints("divizu"), status);
                EXPECT_EQ(status, 0) << output();
            });
            // After a failure these stay empty in every run, so the comparison further down still
            // holds.
            if (r.status == 0) {
                r.iso = ints("paviso");
                r.bin = ints("pavbin");
                r.texts = PAVIERDATA.volumeTexts;
                r.codes = PAVIERDATA.volumeCodes;
            }
            r.console = output();
        });
    };
    for (const bool faulty : {false, true}) {
        SCOPED_TRACE(faulty ? "identifiers above their maximum" : "every identifier defined");
        Result alone;
        ASSERT_TRUE(readOn(1, faulty, alone));
        if (faulty) {
            EXPECT_GT(alone.status, 0);
            // One message for each of the four cells set to 9.
            const size_t shown = occurrencesIn(alone.console, "Identifier   9 is not defined.");
            EXPECT_EQ(shown, 4u) << alone.console;
        } else {
            ASSERT_EQ(alone.status, 0) << alone.console;
            EXPECT_EQ(alone.maximum, 4);
            // Cell (7, 2, 3) of the global grid and a magnifier cell.
            const size_t global = static_cast<size_t>(volumeOf(0, 7, 2, 3) - 1);
            // Columns run fastest, then rows, then layers: 6 + 61 + 2 * 2501 = 5069, counted from
            // 0. That gives the real value 26e-4, identifier 4, third balance area 3, the text for
            // cell 5070 and the code letter Z.
            const size_t cell = 6 + 1 * m + 2 * m * n;
            EXPECT_EQ(alone.kf[global], 1e-4f * static_cast<float>(cell % 97 + 1));
            EXPECT_EQ(alone.iso[global], static_cast<int32_t>(cell % 5));
            EXPECT_EQ(alone.bin[3 * global + 2], static_cast<int32_t>((cell + 2) % 7));
            EXPECT_EQ(
                alone.texts.substr(20 * global, 20),
                "cell " + std::to_string(cell + 1) + std::string(15 - std::to_string(cell + 1).size(), ' '));
            EXPECT_EQ(alone.codes.substr(4 * global, 4),
                      std::string(1, static_cast<char>('A' + cell % 26)) + "x  ");
            // Every magnifier cell has the same values, so any of its volumes will do.
            const size_t lupe = static_cast<size_t>(volumeOf(1, 2, 3, 1) - 1);
            EXPECT_EQ(alone.kf[lupe], 5.0f);
            EXPECT_EQ(alone.iso[lupe], 3);
        }
        for (const int team : {3, 8}) {
            SCOPED_TRACE(team);
            Result shared;
            // Without a run on this number of CPUs there is nothing to compare.
            if (!readOn(team, faulty, shared)) continue;
            EXPECT_EQ(shared.status, alone.status);
            // Covers the wording, the number and the order of the messages at once.
            EXPECT_EQ(shared.console, alone.console);
            // Compared exactly: dividing the work must not change a single value.
            EXPECT_EQ(shared.kf, alone.kf);
            EXPECT_EQ(shared.maximum, alone.maximum);
            EXPECT_EQ(shared.iso, alone.iso);
            EXPECT_EQ(shared.bin, alone.bin);
            EXPECT_EQ(shared.texts, alone.texts);
            EXPECT_EQ(shared.codes, alone.codes);
        }
    }
}

}  // namespace
