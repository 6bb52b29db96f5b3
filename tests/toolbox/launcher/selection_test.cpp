// Selection lists and mask-filtered selections through the headless
// window: single choice (a second selection of the same name confirms),
// two names, the mask rule and its pages, ranges, multiple choices with
// their limits, and the saved masks from one call to the next.
#include <gtest/gtest.h>

#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/dlgstate.h"
#include "toolbox/launcher/dlgtemplates.h"
#include "tests/support/launcher_fixture.h"
#include "foundation/store/memory.h"
#include "foundation/register/arrays.h"

namespace {

using namespace TLV;

class Selection : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        openStore();
    }
    static std::vector<std::string> letters(size_t n) {
        std::vector<std::string> names;
        for (size_t k = 0; k < n; ++k) names.push_back(FIXEDTEXT::fit(std::string(1, static_cast<char>('a' + k)), 10));
        return names;
    }
};

TEST_F(Selection, SingleChoice) {
    const std::vector<std::string> names = {"alpha", "beta", "gamma", "delta", "eps", "beta"};
    struct Case {
        std::vector<int32_t> selections;  // list items, then the end
        const char* end;                  // "ok", "cancel", "escape", "none" (confirmed by a selection)
        const char* current;
        int32_t result;
    };
    const Case cases[] = {
        {{3}, "none", "gamma", 3},           // the current name selected first confirms at once
        {{2, 5}, "ok", "alpha", 5},          // the last selection counts
        {{2, 5, 2}, "ok", "alpha", 2},       // names(2) again: not the last selection, no end
        {{2, 2}, "none", "alpha", 2},        // the same name twice confirms
        {{6}, "ok", "alpha", 2},             // equal names: the first position
        {{}, "ok", "gamma", 3},              // OK without selection: the current name
        {{}, "ok", "omega", 0},              // ... which is no name
        {{4}, "cancel", "alpha", -1},
        {{4}, "escape", "alpha", -1},
    };
    for (const bool wide : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.current) + " " + c.end + (wide ? " wide" : " narrow"));
            const int32_t list = wide ? 1079 : 1082;
            for (int32_t s : c.selections) select(list, s);
            const std::string e = c.end;
            if (e == "ok") ok();
            if (e == "cancel") cancel();
            if (e == "escape") escape();
            const int32_t r = wide ? GETSELCT("Choose", names, 6, c.current) : GETSELKT("Choose", names, 6, c.current);
            EXPECT_EQ(r, c.result);
            EXPECT_TRUE(window().scriptDone());
        }
    }
    // No names: OK gives 0, Cancel -1; a dialog that cannot be created -1.
    ok();
    EXPECT_EQ(GETSELKT("Choose", names, 0, "x"), 0);
    cancel();
    EXPECT_EQ(GETSELKT("Choose", names, 0, "x"), -1);
    refuseDialogs(true);
    EXPECT_EQ(GETSELCT("Choose", names, 6, "alpha"), -1);
    refuseDialogs(false);
}

TEST_F(Selection, TemplatesFollowTheLanguage) {
    const std::vector<std::string> names = {"a", "b"};
    for (const int32_t language : {1, 2, 3}) {
        INSTALL.language = language;
        window().shownDialogs.clear();
        cancel();
        GETSELCT("t", names, 2, "a");
        cancel();
        GETSELKT("t", names, 2, "a");
        int32_t second = 0;
        cancel();
        GETSELK2("t", "to", names, 2, "a", second);
        ASSERT_EQ(window().shownDialogs.size(), 3u);
        const int32_t offset = language == 1 ? 100 : 0;
        EXPECT_EQ(window().shownDialogs[0].templateId, 113 + offset);
        EXPECT_EQ(window().shownDialogs[1].templateId, 114 + offset);
        EXPECT_EQ(window().shownDialogs[2].templateId, 119 + offset);
        EXPECT_EQ(window().shownDialogs[0].caption, language == 1 ? "Selection" : "Auswahl");
    }
}

TEST_F(Selection, TwoNames) {
    const std::vector<std::string> names = {"A", "B", "C", "D"};
    struct Case {
        std::vector<int32_t> selections;
        const char* end;
        const char* current;
        int32_t result, second;
    };
    const Case cases[] = {
        {{1, 2}, "ok", "", 1, 2},
        {{1, 2, 3}, "ok", "", 3, 0},
        {{}, "ok", "C", 3, 0},
        {{1, 2}, "cancel", "", -1, 0},
        {{4, 1}, "escape", "", -1, 0},
    };
    for (const auto& c : cases) {
        for (int32_t s : c.selections) select(1106, s);
        const std::string e = c.end;
        if (e == "ok") ok();
        if (e == "cancel") cancel();
        if (e == "escape") escape();
        int32_t second = 77;
        EXPECT_EQ(GETSELK2("Range", "to", names, 4, c.current, second), c.result);
        EXPECT_EQ(second, c.second);
    }
    // A second name preset by the caller (the last of a range) stands in
    // its field from the start and stays when a first name is selected,
    // until the user selects a second name; a preset outside the list is
    // none.
    const struct Preset {
        std::vector<int32_t> selections;
        int32_t preset;
        std::string shown;
        int32_t result, second;
    } presets[] = {
        {{}, 4, "D", 0, 4},       {{2}, 4, "D", 2, 4},    {{2, 3}, 4, "D", 2, 3},
        {{2, 3, 1}, 4, "D", 1, 0}, {{2}, 5, "", 2, 0},     {{2}, 0, "", 2, 0},
    };
    for (const Preset& p : presets) {
        SCOPED_TRACE(testing::PrintToString(p.selections) + " preset " + std::to_string(p.preset));
        window().shownDialogs.clear();
        for (int32_t s : p.selections) select(1106, s);
        ok();
        int32_t second = p.preset;
        EXPECT_EQ(GETSELK2("Range", "to", names, 4, "", second, true), p.result);
        EXPECT_EQ(second, p.second);
        ASSERT_FALSE(window().shownDialogs.empty());
        EXPECT_EQ(window().shownDialogs[0].text(1105), p.shown);
    }
    window().shownDialogs.clear();
    cancel();
    int32_t second = 0;
    GETSELK2("Range", "minus", names, 4, "B", second);
    EXPECT_EQ(window().shownDialogs[0].text(1103), "B");
    EXPECT_EQ(window().shownDialogs[0].text(1104), "minus");
    // A dialog that cannot be created leaves second alone.
    refuseDialogs(true);
    second = 9;
    EXPECT_EQ(GETSELK2("Range", "to", names, 4, "A", second), -1);
    EXPECT_EQ(second, 9);
    refuseDialogs(false);
}

TEST_F(Selection, TheMaskRule) {
    const std::vector<std::string> names = {"rb01", "RB02", "rc01", "rb012", "r"};
    struct Case {
        const char* mask;
        std::vector<std::string> shown;
        const char* working;  // the working mask afterwards
    };
    const Case cases[] = {
        {"rb*", {"rb01", "RB02", "rb012"}, "rb*"},
        {"r?01", {"rb01", "rc01"}, "r?01"},
        {"rb01", {"rb01"}, "rb01"},
        {"rb", {}, "*"},
        {"*", {"rb01", "RB02", "rc01", "rb012", "r"}, "*"},
        {"R", {"r"}, "R"},
        {"", {}, "*"},
    };
    int32_t index = 0, status = 0;
    MEMDEF(ARR::names, MEMORYMOD::kCharacter, 5, 5, 0, 0, 0, index, status);
    for (int32_t k = 1; k <= 5; ++k) MEMWC1(index, FIXEDTEXT::fit(names[static_cast<size_t>(k - 1)], 5), k, k, status);
    ASSERT_EQ(status, 0);
    for (const auto& c : cases) {
        SELECTION.workingMask = c.mask;
        SELECTION.pageStart = 0;
        GETNAMES();
        std::vector<std::string> shown;
        for (int32_t k = 0; k < SELECTION.availableCount; ++k)
            shown.push_back(FIXEDTEXT::trimRight(SELECTION.available[static_cast<size_t>(k)]));
        EXPECT_EQ(shown, c.shown) << c.mask;
        EXPECT_EQ(FIXEDTEXT::trimRight(SELECTION.workingMask), c.working) << c.mask;
    }
    // Without &names: a read error.
    MEMDEL(index, status);
    GETNAMES();
    EXPECT_EQ(SELECTION.availableCount, -1);
}

TEST_F(Selection, PagesOfNames) {
    struct Case {
        int32_t names;
        std::vector<int32_t> pages;  // entries of each page
        std::vector<bool> more;      // whether it ends with "..."
    };
    const Case cases[] = {
        {12000, {5999, 5999, 4}, {true, true, false}},
        {5998, {5998}, {false}},
        {5999, {5999, 1}, {true, false}},
    };
    for (const auto& c : cases) {
        int32_t index = 0, status = 0;
        MEMDEF(ARR::names, MEMORYMOD::kCharacter, 6, c.names, 0, 0, 0, index, status);
        char text[16];
        for (int32_t k = 1; k <= c.names; ++k) {
            std::snprintf(text, sizeof text, "n%05d", k);
            MEMWC1(index, text, k, k, status);
        }
        SELECTION.workingMask = "*";
        SELECTION.pageStart = 0;
        for (size_t p = 0; p < c.pages.size(); ++p) {
            GETNAMES();
            ASSERT_EQ(SELECTION.availableCount, c.pages[p]) << c.names << " page " << p;
            EXPECT_EQ(FIXEDTEXT::trimRight(SELECTION.available.back()) == "...", c.more[p]);
            std::snprintf(text, sizeof text, "n%05d", static_cast<int>(p * 5998 + 1));
            EXPECT_EQ(FIXEDTEXT::trimRight(SELECTION.available[0]), text);
        }
        MEMDEL(index, status);
    }
}

TEST_F(Selection, RangeWithMask) {
    const std::vector<std::string> names = {"rb01", "rb02", "rc01", "rc02"};
    // The mask field narrows the list; "to" a second name.
    type(1166, "rc*");
    select(1165, 1);
    select(1165, 2);
    ok();
    int32_t second = 0;
    EXPECT_EQ(GETSELG2("Boundaries", names, 4, "", second), 3);
    EXPECT_EQ(second, 4);
    EXPECT_EQ(FIXEDTEXT::trimRight(SELECTION.maskRange), "rc*");
    // The saved mask shows only its names next time; Cancel resets it.
    window().shownDialogs.clear();
    cancel();
    EXPECT_EQ(GETSELG2("Boundaries", names, 4, "", second), -1);
    EXPECT_EQ(window().shownDialogs[0].items(1165), (std::vector<std::string>{"rc01", "rc02"}));
    EXPECT_EQ(window().shownDialogs[0].text(1166), "rc*");
    EXPECT_EQ(window().shownDialogs[0].text(1163), "to");
    EXPECT_EQ(FIXEDTEXT::trimRight(SELECTION.maskRange), "*");
    // A saved mask that fits none: no dialog, 0, the mask kept.
    SELECTION.maskRange = "zz*";
    window().shownDialogs.clear();
    second = 5;
    EXPECT_EQ(GETSELG2("Boundaries", names, 4, "", second), 0);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(window().shownDialogs.empty());
    EXPECT_EQ(FIXEDTEXT::trimRight(SELECTION.maskRange), "zz*");
    // Blank current and OK without a selection: 0. &names is gone after
    // every call.
    SELECTION.maskRange = "*";
    ok();
    EXPECT_EQ(GETSELG2("Boundaries", names, 4, "", second), 0);
    EXPECT_EQ(MEMNR(ARR::names), 0);
}

TEST_F(Selection, MultipleChoiceAndItsLimits) {
    std::vector<std::string> names = letters(12);
    std::vector<std::string> chosen(100, std::string(10, ' '));
    int32_t n = -5;
    // Nine names chosen in GETSELGA: the ninth is refused with the message.
    for (int32_t k = 0; k < 9; ++k) select(1169, 1);
    ok();
    GETSELGA("Wells", names, 12, chosen, n);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(FIXEDTEXT::trimRight(chosen[0]), "a");
    EXPECT_EQ(FIXEDTEXT::trimRight(chosen[7]), "h");
    EXPECT_TRUE(boxShown("You can select only eight items"));
    // GETSELBA with the limits 4 and 6, GETSELDB with 100.
    for (const int32_t limit : {4, 6}) {
        SELECTION.limit = limit;
        for (int32_t k = 0; k <= limit; ++k) select(1169, 1);
        ok();
        GETSELBA("Wells", names, 12, chosen, n);
        EXPECT_EQ(n, limit);
        EXPECT_TRUE(boxShown("Only " + std::to_string(limit) + " names are possible"));
    }
    std::vector<std::string> many;
    for (int32_t k = 0; k < 101; ++k) many.push_back("f" + std::to_string(1000 + k));
    for (int32_t k = 0; k < 101; ++k) select(1169, 1);
    ok();
    GETSELDB("Fields", many, 101, chosen, n);
    EXPECT_EQ(n, 100);
    EXPECT_TRUE(boxShown("It is possible to select up to 100 fields or all"));
}

TEST_F(Selection, ChoosingMovesNamesBetweenTheLists) {
    const std::vector<std::string> names = {"ab1", "ab", "cd", "ef"};
    std::vector<std::string> chosen(8, std::string(6, ' '));
    int32_t n = 0;
    std::vector<std::string> available, picked;
    // Choosing ab removes ab, not ab1; choosing it back in the chosen list
    // puts it at the end of the available list.
    select(1169, 2);
    look([&] {
        available = window().openNow->items(1169);
        picked = window().openNow->items(1170);
    });
    select(1169, 1);
    select(1170, 1);
    look([&] { EXPECT_EQ(window().openNow->items(1169), (std::vector<std::string>{"cd", "ef", "ab"})); });
    // A mask that fits a chosen name again does not bring it back.
    type(1168, "?1*");
    type(1168, "*");
    look([&] { EXPECT_EQ(window().openNow->items(1169), (std::vector<std::string>{"ab", "cd", "ef"})); });
    ok();
    GETSELGA("Names", names, 4, chosen, n);
    EXPECT_EQ(available, (std::vector<std::string>{"ab1", "cd", "ef"}));
    EXPECT_EQ(picked, (std::vector<std::string>{"ab"}));
    ASSERT_EQ(n, 1);
    EXPECT_EQ(chosen[0], "ab1   ");
    // OK with nothing chosen: 0 and the mask back to "*"; Cancel: -1.
    SELECTION.maskChoice = "a*";
    ok();
    GETSELGA("Names", names, 4, chosen, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(SELECTION.maskChoice, "*");
    cancel();
    GETSELGA("Names", names, 4, chosen, n);
    EXPECT_EQ(n, -1);
    refuseDialogs(true);
    GETSELDB("Names", names, 4, chosen, n);
    EXPECT_EQ(n, -1);
    refuseDialogs(false);
    EXPECT_EQ(MEMNR(ARR::names), 0);
}

// A pick takes the name out of the available list and fills the list anew:
// the list stays where the user scrolled it, so that the name below moves
// up into the line picked (at most to the list's new end); a new mask
// shows the list from its first name.
TEST_F(Selection, AListFilledAnewStaysWhereTheUserScrolledIt) {
    std::vector<std::string> names;
    for (int k = 1; k <= 30; ++k) names.push_back("n" + std::to_string(10 + k));
    std::vector<std::string> chosen(8, std::string(6, ' '));
    int32_t n = 0;
    auto scroll = [&](int32_t top) {
        PLATFORM::Dialog::Action a;
        a.kind = PLATFORM::Dialog::Action::Scroll;
        a.control = 1169;
        a.top = top;
        window().dialog(a);
    };
    std::vector<int32_t> tops;
    auto top = [&] { look([&] { tops.push_back(window().openNow->top(1169)); }); };
    scroll(20);
    top();
    select(1169, 22);  // n32
    top();
    select(1169, 22);  // n33, moved up into the line
    top();
    scroll(28);
    select(1169, 28);  // n40, the last: the list of 27 ends at its last name
    top();
    type(1168, "n2*");
    top();
    ok();
    GETSELGA("Names", names, 30, chosen, n);
    EXPECT_EQ(tops, (std::vector<int32_t>{20, 20, 20, 27, 1}));
    ASSERT_EQ(n, 3);
    EXPECT_EQ(FIXEDTEXT::trimRight(chosen[0]), "n32");
    EXPECT_EQ(FIXEDTEXT::trimRight(chosen[1]), "n33");
    EXPECT_EQ(FIXEDTEXT::trimRight(chosen[2]), "n40");
}

}  // namespace
