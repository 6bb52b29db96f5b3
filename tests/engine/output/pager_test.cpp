// The console text pager: the pages that each key leads to on both console
// widths, the search, and the ends of a text and of the input.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/output/diaprint.h"
#include "tests/support/store_fixture.h"

namespace {

class Pager : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        INSTALL.language = 1;
    }
    // A text of n lines "line 001", ... with "Well" in line 90.
    void text(int32_t n) {
        std::string all;
        for (int32_t l = 1; l <= n; ++l) {
            char line[16];
            std::snprintf(line, sizeof line, "line %03d", l);
            all += FIXEDTEXT::fit(std::string(line) + (l == 90 ? " the WELL" : ""), 80);
        }
        int32_t status = 0;
        MEMWTC(define("help", kCharacter, 80, n), all, status);
        ASSERT_EQ(status, 0);
    }
    // Pages with the answers and returns the first and last line of every
    // page drawn, in order.
    std::vector<std::pair<int, int>> pages(const std::string& answers, int32_t n) {
        console_.feed(answers);
        console_.clear();
        int32_t status = -1;
        HELPPRT(n, status);
        EXPECT_EQ(status, 0);
        std::vector<std::pair<int, int>> shown;
        const std::string out = console_.output();
        const std::regex prompt("Function key|b\\(ottom\\)");
        size_t start = 0;
        for (std::sregex_iterator p(out.begin(), out.end(), prompt), end; p != end; ++p) {
            const std::string page = out.substr(start, static_cast<size_t>(p->position()) - start);
            start = static_cast<size_t>(p->position() + p->length());
            const std::regex line("\n *line (\\d{3})");
            int first = 0, last = 0;
            for (std::sregex_iterator l(page.begin(), page.end(), line), e; l != e; ++l) {
                const int k = std::stoi((*l)[1]);
                if (first == 0) first = k;
                last = k;
            }
            shown.emplace_back(first, last);
        }
        return shown;
    }
    using Pages = std::vector<std::pair<int, int>>;
};

TEST_F(Pager, KeysOnTheNarrowConsole) {
    text(100);
    EXPECT_EQ(pages("\n\np\nb\nu\no\nt\nq\n", 100),
              (Pages{{1, 23}, {16, 38}, {31, 53}, {54, 76}, {78, 100}, {63, 85}, {40, 62}, {1, 23}}));
    // Every line after one blank, at most 78 characters.
    EXPECT_NE(output().find("\n line 001\n"), std::string::npos);
}

TEST_F(Pager, KeysOnTheWideConsole) {
    INSTALL.largeScreen = true;
    text(100);
    EXPECT_EQ(pages("\nb\nq\n", 100), (Pages{{1, 42}, {38, 79}, {59, 100}}));
    EXPECT_NE(output().find("\n" + std::string(26, ' ') + "line 001\n"), std::string::npos);
}

TEST_F(Pager, ShortTextStaysOnItsPage) {
    text(10);
    EXPECT_EQ(pages("d\nu\nb\nt\nQ\n", 10), (Pages{{1, 10}, {1, 10}, {1, 10}, {1, 10}, {1, 10}}));
}

// The search ignores case, starts after the page's first line and does not
// wrap; a text not found is reported and asked again.
TEST_F(Pager, Search) {
    text(100);
    EXPECT_EQ(pages("well\nq\n", 100), (Pages{{1, 23}, {90, 100}}));
    EXPECT_EQ(pages("LINE 001\nx\nq\n", 100), (Pages{{1, 23}, {0, 0}, {0, 0}}));
    EXPECT_NE(output().find("line 001 not found"), std::string::npos);
    EXPECT_NE(output().find("x not found"), std::string::npos);
}

// The end of the input ends the pager instead of paging down for ever.
TEST_F(Pager, EndOfInputQuits) {
    text(100);
    EXPECT_EQ(pages("", 100), (Pages{{1, 23}}));
}

TEST_F(Pager, MissingTextIsAReadFailure) {
    console_.feed("q\n");
    int32_t status = 0;
    HELPPRT(5, status);
    EXPECT_GT(status, 0);
    const auto names = traceback();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "helpp80");
    EXPECT_EQ(names.back(), "helpprt");
}

}  // namespace
