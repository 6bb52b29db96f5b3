// The value dialogs of single tools driven headless: the aquifer's
// dimensions with spacings and counts, the magnifier choice, the ASCII
// output choice kept for the run, and the filter with its checks by the
// field's kind.
#include <gtest/gtest.h>

#include <set>

#include "toolbox/dialog/optdlg_common.h"
#include "tests/support/optdlg_fixture.h"
#include "toolbox/dialog/toolvalues.h"

namespace {

using namespace OPTDLG;

class ToolValues : public OptionDialogFixture {
  protected:
    // Queues the typing for one showing. Only the x side varies: y always runs from 0 to 500 with
    // spacing 0 and count 10, which is why the tests expect 10 rows. A 0 for dx or nx leaves that
    // one to be worked out from the other.
    void fill(const std::string& x0, const std::string& x1, const std::string& dx, const std::string& nx,
              const std::string& aquifers = "3") {
        type(1258, x0);
        type(1259, x1);
        type(1260, dx);
        type(1261, nx);
        type(1262, "0");
        type(1263, "500");
        type(1264, "0");
        type(1265, "10");
        type(1266, aquifers);
    }
};

TEST_F(ToolValues, AquiferSpacingsAndCounts) {
    INSTALL.language = 2;
    // A case with showings 0 stands for a refused entry that ends in Cancel, so its other
    // expectations are not read.
    struct Case {
        std::function<void()> script;
        int32_t showings;
        int32_t columns;
        std::string shownSpacing;  // in the second showing
    };
    // The count is cut to a whole number and the spacing then fitted to it: 1000 / 30 gives 33
    // columns, and 1000 / 33 gives 30.30303. With only the count 40 given, the spacing becomes
    // 1000 / 40 = 25.
    const std::vector<Case> cases = {
        {[&] { fill("0", "1000", "25", "0"); }, 2, 40, "25.00000"},
        {[&] { fill("0", "1000", "30", "0"); }, 2, 33, "30.30303"},
        {[&] { fill("0", "1000", "0", "40"); }, 2, 40, "25.00000"},
        {[&] { fill("0", "1000", "0", "1000"); fill("0", "1000", "0", "1000"); }, 0, 0, ""},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        // The record of showings grows with each call, so it is emptied here; the size and the
        // index 1 below count within one case.
        window().shownDialogs.clear();
        cases[k].script();
        if (cases[k].showings == 0) {
            // A count of 1000 is refused: the field shows 0 again; Cancel.
            ok();
            // The look is queued after the first OK and so runs in the second showing, while that
            // dialog is still open.
            look([&] { EXPECT_EQ(window().openNow->text(1261), "0"); });
            cancel();
        } else {
            // The first OK brings the dialog back with the matched spacing and count, the second
            // one accepts them.
            ok();
            ok();
        }
        AquiferDimensions a;
        GETABMAQ(a);
        if (cases[k].showings == 0) {
            EXPECT_EQ(a.columns, 0);
            EXPECT_EQ(a.aquifers, 0);
            continue;
        }
        EXPECT_EQ(static_cast<int32_t>(window().shownDialogs.size()), cases[k].showings);
        EXPECT_EQ(window().shownDialogs[1].text(1260), cases[k].shownSpacing);
        EXPECT_EQ(a.columns, cases[k].columns);
        EXPECT_EQ(a.rows, 10);
        EXPECT_EQ(a.aquifers, 3);
        EXPECT_EQ(a.xmax, 1000.0);
        // Thickness and layout are never typed here, so these are the dialog's own starting
        // values.
        EXPECT_FLOAT_EQ(a.thickness, 1.0f);
        EXPECT_EQ(a.layout, 2);
    }
    // 128 model aquifers are refused, 127 (the most layers the cell index
    // holds) accepted; x minimum equal to the maximum resets both.
    window().shownDialogs.clear();
    // One script runs through several showings, and each look sees what the OK before it left
    // behind. The spacing of 25 is not typed again, yet the result is 40 columns, so the refusals
    // keep the fields that were not at fault.
    fill("0", "1000", "25", "0", "128");
    ok();
    look([&] { EXPECT_EQ(window().openNow->text(1266), "0"); });
    type(1266, "127");
    type(1259, "0");
    ok();
    look([&] {
        EXPECT_EQ(window().openNow->text(1258), "0");
        EXPECT_EQ(window().openNow->text(1259), "0");
    });
    // Only the maximum is typed again, as the reset minimum of 0 is the wanted one.
    type(1259, "1000");
    ok();
    ok();
    AquiferDimensions a;
    GETABMAQ(a);
    EXPECT_EQ(a.aquifers, 127);
    EXPECT_EQ(a.columns, 40);
}

TEST_F(ToolValues, AquiferCancelMagnifiersAndEnglish) {
    INSTALL.language = 2;
    cancel();
    AquiferDimensions a;
    // Set to a value other than the default, to show that Cancel does not leave the caller's
    // layout alone but puts 2 there.
    a.layout = 1;
    GETABMAQ(a);
    EXPECT_EQ(a.columns, 0);
    EXPECT_EQ(a.rows, 0);
    EXPECT_EQ(a.aquifers, 0);
    EXPECT_FLOAT_EQ(a.thickness, 1.0f);
    EXPECT_FLOAT_EQ(a.initialHead, 1.0f);
    EXPECT_EQ(a.layout, 2);
    EXPECT_EQ(lastShown().templateId, 133);
    // A click on the checked "99 Lupen" moves the choice to "31 Lupen".
    fill("0", "1000", "25", "0");
    type(15002, "12.5");
    type(15003, "-3");
    // The look stands before the first OK, so the choice has to move within the same showing, at
    // the click itself. With 10763 checked the layout comes back as 1, where the untouched dialog
    // gave 2.
    check(10753, false);
    look([&] {
        EXPECT_TRUE(window().openNow->checked(10763));
        EXPECT_FALSE(window().openNow->checked(10753));
    });
    ok();
    ok();
    GETABMAQ(a);
    EXPECT_EQ(a.layout, 1);
    EXPECT_FLOAT_EQ(a.thickness, 12.5f);
    EXPECT_FLOAT_EQ(a.initialHead, -3.0f);
    // English: the same fields, thickness and initial head among them,
    // shown with their starting values and taken as typed.
    auto fields = [](const auto& shown) {
        std::set<int32_t> ids;
        for (const auto& c : shown.controls)
            if (c.layout.id != -1) ids.insert(c.layout.id);
        return ids;
    };
    ASSERT_EQ(lastShown().templateId, 133);
    // Has to be taken before the record is cleared for the English run.
    const std::set<int32_t> german = fields(lastShown());
    INSTALL.language = 1;
    window().shownDialogs.clear();
    fill("0", "1000", "25", "0");
    type(15002, "40");
    type(15003, "112.75");
    ok();
    ok();
    GETABMAQ(a);
    EXPECT_EQ(lastShown().templateId, 233);
    // The record holds the texts as the dialog opened, before the script typed 40 and 112.75. The
    // argument still carries 12.5 and -3 from the call before, so the 1 shows that the dialog does
    // not start from it.
    EXPECT_EQ(window().shownDialogs.front().text(15002), "1");
    EXPECT_EQ(window().shownDialogs.front().text(15003), "1");
    EXPECT_EQ(a.columns, 40);
    EXPECT_FLOAT_EQ(a.thickness, 40.0f);
    EXPECT_FLOAT_EQ(a.initialHead, 112.75f);
    // Every field of the German dialog is in the English one, and no other.
    EXPECT_EQ(fields(window().shownDialogs.front()), german);
}

TEST_F(ToolValues, AsciiOutputChoice) {
    select(1252, 10);  // ohne
    select(1254, 3);   // grün
    // An emptied value is accepted and stored as -1.0e38, which the next showing turns back into
    // an empty field.
    type(1256, "");
    type(1257, "note");
    ok();
    int32_t status = 9;
    GETASCI(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lastShown().templateId, 132);
    EXPECT_EQ(lastShown().caption, "ASCII-Ausgabe");
    EXPECT_EQ(OPTMEM.asciColourA, 0);
    EXPECT_EQ(OPTMEM.asciColourB, 3);
    EXPECT_EQ(OPTMEM.asciValue, -1.0e38f);
    // The next call starts from that choice; "abc" keeps the previous W and
    // shows the dialog again.
    look([&] {
        EXPECT_EQ(window().openNow->text(1253), std::string(10, ' '));
        EXPECT_EQ(window().openNow->text(1255), "gr\xFCn");
        EXPECT_EQ(window().openNow->text(1256), "");
    });
    type(1256, "2,5");
    ok();
    type(1256, "abc");
    ok();
    ok();
    // Two calls use up the script: the first takes "2,5" with one OK, the second is refused at
    // "abc" and accepted at its second OK with 2.5 still in place.
    GETASCI(status);
    GETASCI(status);
    EXPECT_FLOAT_EQ(OPTMEM.asciValue, 2.5f);
    EXPECT_EQ(status, 0);
    cancel();
    GETASCI(status);
    EXPECT_EQ(status, -1);
    // Cancel reports -1 and leaves the remembered value as it was.
    EXPECT_FLOAT_EQ(OPTMEM.asciValue, 2.5f);
}

TEST_F(ToolValues, Filter) {
    struct Case {
        std::string kind;
        std::function<void()> script;
        int32_t showings;
        std::function<void(const Filter&)> check;
    };
    // The kind decides the check: "x1" is refused as a number and 31.02.2001 as a date, each
    // coming back blank after a second showing, while "a" passes as text in one. With 1244
    // checked, andFlag is false when a second condition is given and true when there is none.
    const std::vector<Case> cases = {
        {"n", [&] { type(1242, "12,5"); }, 2, [](const Filter& f) { EXPECT_EQ(f.op1, ">="); EXPECT_EQ(trimmed(f.value1), "12,5"); }},
        {"n", [&] { select(1240, 6); type(1242, "x1"); }, 2, [](const Filter& f) { EXPECT_TRUE(blank(f.value1)); }},
        {"d", [&] { select(1240, 1); type(1242, "31.02.2001"); }, 2, [](const Filter& f) { EXPECT_TRUE(blank(f.value1)); }},
        {"c", [&] { select(1245, 3); type(1247, "x"); }, 2, [](const Filter& f) { EXPECT_TRUE(blank(f.value2)); }},
        {"c", [&] { select(1240, 5); type(1242, "a"); check(1244, true); select(1245, 2); type(1247, "b"); }, 1,
         [](const Filter& f) {
             // Operators are two characters wide, so a single sign carries a trailing blank.
             EXPECT_EQ(f.op1, "= ");
             EXPECT_EQ(f.op2, "<=");
             EXPECT_FALSE(f.andFlag);
         }},
        {"c", [&] { check(1244, true); type(1251, "find"); }, 1,
         [](const Filter& f) { EXPECT_TRUE(f.andFlag); EXPECT_EQ(trimmed(f.search), "find"); }},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        window().shownDialogs.clear();
        cases[k].script();
        // One OK for each showing expected; the size check below confirms that the dialog came up
        // just that often.
        for (int32_t s = 0; s < cases[k].showings; ++s) ok();
        Filter f;
        // The values are fixed fields of 20 characters that must keep their width, so the checks
        // trim them before comparing.
        f.value1 = std::string(20, ' ');
        f.value2 = std::string(20, ' ');
        f.replacement = std::string(20, ' ');
        f.search = std::string(20, ' ');
        int32_t status = 9;
        GETFILTR("WERT  ", cases[k].kind, f, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(static_cast<int32_t>(window().shownDialogs.size()), cases[k].showings);
        EXPECT_EQ(f.value1.size(), 20u);
        cases[k].check(f);
    }
    // The field name was passed with trailing blanks, which are dropped inside the sentence; the
    // whole line is then filled up to 72 characters.
    EXPECT_EQ(lastShown().text(1239), fitted("Set filter WERT to", 72));
    cancel();
    Filter f;
    int32_t status = 9;
    GETFILTR("X", "n", f, status);
    EXPECT_EQ(status, -1);
}

}  // namespace
