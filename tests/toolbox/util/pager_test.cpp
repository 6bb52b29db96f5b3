// Paged number tables on the console: the page as printed in both layouts,
// the moves of the pager and the move prompt.
#include <gtest/gtest.h>

#include <sstream>

#include "toolbox/util/tlv_pager.h"
#include "tests/support/toolbox_fixture.h"

namespace {

class Pager : public ToolboxFixture {
  protected:
    // The output lines, without the prompts and echoed answers between pages.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream in(console_.output());
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }
    // The header lines of the pages shown, in order (each page prints its
    // header twice).
    std::vector<std::string> headers(const char* corner) const {
        std::vector<std::string> result;
        for (const auto& line : lines()) {
            const size_t at = line.find(corner);
            if (at != std::string::npos) result.push_back(line.substr(at));
        }
        return result;
    }
    // A table whose value at column i, row j, layer k is 100k + 10j + i.
    static std::vector<float> table(int nc, int nr, int nl) {
        std::vector<float> t;
        for (int k = 1; k <= nl; ++k)
            for (int j = 1; j <= nr; ++j)
                for (int i = 1; i <= nc; ++i) t.push_back(static_cast<float>(100 * k + 10 * j + i));
        return t;
    }
};

TEST_F(Pager, OnePageInTheEightyColumnLayout) {
    std::vector<float> t = table(3, 2, 1);
    t[0] = 2e38f;  // blanked
    t[1] = 1e35f;  // too large
    t[2] = -1e35f;
    TLV::TPRIF80("Heads   ", t, 3, 2, 1, 1, 3, 1, 2, 1);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "Heads",
                           " j/i     1      2      3  i/j",
                           "   2 121.00 122.00 123.00   2",
                           "   1   bl     +u     -u     1",
                           " j/i     1      2      3  i/j",
                           "",
                       }));
}

// A value too wide for its seven columns with a decimal: with none, then
// whole, always after a blank, so that the page's numbers never run
// together (the line grows).
TEST_F(Pager, ValuesTooWideForTheirColumnsKeepABlankBeforeThem) {
    std::vector<float> t = table(3, 1, 1);
    t[0] = 123456.7f;
    t[1] = -98765432.0f;
    TLV::TPRIF80("Heads", t, 3, 1, 1, 1, 3, 1, 1, 1);
    EXPECT_EQ(lines()[2], "   1 123457 -98765432 113.00   1");
}

TEST_F(Pager, OnePageInTheWideLayout) {
    const std::vector<float> t = table(2, 1, 2);
    TLV::TPRIF132("Heads", t, 2, 1, 2, 1, 2, 1, 1, 2);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "Heads, layer:  2",
                           "",
                           " i/j     1      2   i/j",
                           "",
                           "   1 211.00 212.00    1",
                           "",
                           " i/j     1      2   i/j",
                           "",
                       }));
}

TEST_F(Pager, MovesOverColumnsRowsAndLayers) {
    struct Case {
        const char* what;
        bool wide;
        int32_t systemCode;
        int nc, nr, nl;
        int32_t modelLayers;
        std::string answers;
        std::vector<std::string> firstHeaderOfEachPage;  // beginning with the corner
        std::vector<int> topRows;                        // the first row line of each page
    };
    const std::vector<Case> cases = {
        {"all of a small table",
         false,
         2,
         3,
         4,
         1,
         1,
         "r\nu\n\n",
         {" j/i     1      2      3", " j/i     1      2      3", " j/i     1      2      3"},
         {4, 4, 4}},
        {"columns",
         false,
         2,
         25,
         1,
         1,
         1,
         "r\nr\nl\n\n",
         {" j/i     1", " j/i    11", " j/i    16", " j/i     6"},
         {1, 1, 1, 1}},
        {"rows",
         false,
         2,
         1,
         45,
         1,
         1,
         "u\nu\nd\nt\n\n",
         {" j/i     1", " j/i     1", " j/i     1", " j/i     1", " j/i     1"},
         {20, 40, 45, 25, 25}},
        {"wide rows", true, 2, 1, 80, 1, 1, "u\n\n", {" i/j     1", " i/j     1"}, {35, 70}},
        {"wide rows, system code 3", true, 3, 1, 80, 1, 1, "u\n\n", {" i/j     1", " i/j     1"}, {40, 80}},
        // A layer by number; answers that are no move are asked again.
        {"layers",
         false,
         2,
         2,
         2,
         3,
         3,
         "2\nx\n9\n3\n\n",
         {" j/i     1", " j/i     1", " j/i     1"},
         {2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        INSTALL.largeScreen = c.wide;
        INSTALL.platformCode = c.systemCode;
        TLVDATA.layerCount = c.modelLayers;
        console_.feed(c.answers);
        console_.clear();
        const std::vector<float> t = table(c.nc, c.nr, c.nl);
        TLV::TPRINTF("T", t, c.nc, c.nr, c.nl);
        const auto found = headers(c.wide ? " i/j" : " j/i");
        ASSERT_EQ(found.size(), 2 * c.firstHeaderOfEachPage.size());
        for (size_t p = 0; p < c.firstHeaderOfEachPage.size(); ++p) {
            EXPECT_EQ(found[2 * p].substr(0, c.firstHeaderOfEachPage[p].size()), c.firstHeaderOfEachPage[p])
                << p;
        }
        // Each page: its title (after the prompt and answer of the page
        // before), its header and its top row (after empty lines in the wide
        // layout).
        const auto all = lines();
        const size_t step = c.wide ? 2 : 1;
        std::vector<int> tops;
        for (size_t k = 0; k + 2 * step < all.size(); ++k) {
            const bool title =
                (!all[k].empty() && all[k].back() == 'T') || all[k].find("T, layer:") != std::string::npos;
            if (title) tops.push_back(std::stoi(all[k + 2 * step].substr(0, 4)));
        }
        EXPECT_EQ(tops, c.topRows);
    }
    // The layer shown last is in the title of the last page.
    EXPECT_NE(console_.output().find("T, layer:  3"), std::string::npos);
}

TEST_F(Pager, MovePrompt) {
    struct Case {
        bool layers;
        int32_t modelLayers, language;
        std::string answers;
        std::string prompt;
        int32_t move;
        int prompts;
    };
    const std::vector<Case> cases = {
        {false, 5, 1, "r\n", "r, l, u, d, t, b: ", -1, 1},
        {false, 5, 1, "b\n", "r, l, u, d, t, b: ", -6, 1},
        {false, 5, 1, "3\n\n", "r, l, u, d, t, b: ", 0, 2},   // no layers: a digit is asked again
        {true, 1, 1, "1\nl\n", "r, l, u, d, t, b: ", -2, 2},  // a model of one layer offers none
        {true, 12, 1, "12\n", "r, l, u, d, t, b, layer: ", 12, 1},
        {true, 12, 2, "13\n4\n", "r, l, u, d, t, b, GWL: ", 4, 2},
        {true, 12, 1, "rr\n0\n\n", "r, l, u, d, t, b, layer: ", 0, 3},
        {true, 12, 1, "", "r, l, u, d, t, b, layer: ", 0, 1},  // the end of input ends the display
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        TLVDATA.layerCount = c.modelLayers;
        INSTALL.language = c.language;
        console_.feed(c.answers);
        console_.clear();
        int32_t move = 99;
        TLV::DIPCON(c.layers, move);
        EXPECT_EQ(move, c.move);
        const std::string out = console_.output();
        int prompts = 0;
        for (size_t at = out.find(c.prompt); at != std::string::npos; at = out.find(c.prompt, at + 1))
            ++prompts;
        EXPECT_EQ(prompts, c.prompts) << out;
    }
}

}  // namespace
