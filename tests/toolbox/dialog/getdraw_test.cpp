// The draw dialog and the graphics-properties dialog driven headless: what
// OK at once returns, kinds, colours and types chosen from the lists, the
// id and value fields with their refusals, the remembered properties per
// kind, Cancel and the templates of both languages.
#include <gtest/gtest.h>

#include "foundation/base/fixedtext.h"
#include "toolbox/dialog/getdraw.h"
#include "tests/support/optdlg_fixture.h"

namespace {

using namespace OPTDLG;

// Queues the user's actions first, then calls GETDRAW1 or GETGPROP, which plays them against a
// headless dialog and hands the answers back through reference arguments. A script therefore has
// to stand before its call and end with an action that closes the dialog. lastShown() gives the
// texts as the dialog opened, while a look() in the queue sees them after the actions queued
// before it. GETGPROP also keeps properties from one call to the next, so the order of calls
// within a test matters.
class Draw : public OptionDialogFixture {};

TEST_F(Draw, OkAtOnceDrawsALine) {
    for (int32_t language : {1, 2}) {
        INSTALL.language = language;
        ok();
        DrawObject o;
        // 99 here and 9 in the status are values that no correct answer gives, so the checks below
        // prove that the call wrote both.
        o.id = 99;
        int32_t status = 9;
        GETDRAW1(o, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(o.kind, 0);
        EXPECT_EQ(o.id, 1);
        EXPECT_EQ(o.colour, 1);
        EXPECT_EQ(o.type, 1);
        // The value handed back when no number is entered; unreadable text in the field gives the
        // same one.
        EXPECT_EQ(o.value, -1.0e38f);
        EXPECT_EQ(o.text, std::string(32, ' '));
        const auto& d = lastShown();
        EXPECT_EQ(d.templateId, language == 1 ? 206 : 106);
        EXPECT_EQ(d.caption, "Draw");
        EXPECT_EQ(d.text(1031), language == 1 ? "black" : "schwarz");
        EXPECT_EQ(d.text(1035), "1: ---------------");
        EXPECT_EQ(d.text(1039), "Id (1 ... 7):");
        EXPECT_EQ(d.text(1038), "1");
        EXPECT_FALSE(d.find(1040)->enabled);
        EXPECT_EQ(d.items(1036).size(), 10u);
        // A row is not a type number: in the cases below, row 7 of these seven line types returns
        // type 9.
        EXPECT_EQ(d.items(1034).size(), 7u);
    }
}

TEST_F(Draw, KindsTypesColoursAndFields) {
    INSTALL.language = 1;
    // script queues the actions before the call, and check judges the object after it. Inside the
    // script lambdas, check(...) is the fixture's tick of a control, not this member.
    struct Case {
        std::function<void()> script;
        std::function<void(const DrawObject&)> check;
    };
    // Colours count from 0 while rows count from 1, so row 7 gives colour 6. The types of kind 2
    // start at -1, so row 12 gives type 10.
    const std::vector<Case> cases = {
        {[&] { check(1032, true); type(1040, "left"); type(1041, "right"); },
         [](const DrawObject& o) {
             EXPECT_EQ(o.kind, 2);
             EXPECT_EQ(o.type, -1);
             EXPECT_EQ(o.id, 1);
             // The blank after the four letters shows the padding: the texts come back filled up
             // to 32 characters.
             EXPECT_EQ(o.ascii1.substr(0, 5), "left ");
             EXPECT_EQ(o.ascii2.size(), 32u);
         }},
        {[&] { check(1030, true); }, [](const DrawObject& o) { EXPECT_EQ(o.kind, 1); EXPECT_EQ(o.type, 0); }},
        {[&] { select(1034, 7); }, [](const DrawObject& o) { EXPECT_EQ(o.type, 9); }},
        {[&] { check(1032, true); select(1034, 12); }, [](const DrawObject& o) { EXPECT_EQ(o.type, 10); }},
        {[&] { select(1036, 7); }, [](const DrawObject& o) { EXPECT_EQ(o.colour, 6); }},
        {[&] { type(1038, "4"); }, [](const DrawObject& o) { EXPECT_EQ(o.id, 4); }},
        {[&] { type(1038, "abc"); }, [](const DrawObject& o) { EXPECT_EQ(o.id, 1); }},
        {[&] { type(1038, "12"); }, [](const DrawObject& o) { EXPECT_EQ(o.id, 1); }},  // outside 1 to 7
        {[&] { check(1030, true); type(1038, "-"); type(1038, "-50"); }, [](const DrawObject& o) { EXPECT_EQ(o.id, -50); }},
        {[&] { check(1030, true); type(1038, "0"); }, [](const DrawObject& o) { EXPECT_EQ(o.id, 1); }},
        {[&] { type(1037, "2,5"); }, [](const DrawObject& o) { EXPECT_FLOAT_EQ(o.value, 2.5f); }},
        {[&] { type(1037, "2.5"); type(1037, "x"); }, [](const DrawObject& o) { EXPECT_EQ(o.value, -1.0e38f); }},
        {[&] { type(1019, "Well 12"); }, [](const DrawObject& o) { EXPECT_EQ(FIXEDTEXT::trimRight(o.text), "Well 12"); }},
        // A kind change clears the value and the text it shows.
        {[&] { type(1037, "7"); type(1019, "gone"); check(1033, true); },
         [](const DrawObject& o) {
             EXPECT_EQ(o.kind, 3);
             EXPECT_EQ(o.value, -1.0e38f);
             EXPECT_TRUE(FIXEDTEXT::isBlank(o.text));
             // The type also returns to the new kind's starting value.
             EXPECT_EQ(o.type, 1);
         }},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(++n));
        c.script();
        ok();
        DrawObject o;
        int32_t status = 9;
        GETDRAW1(o, status);
        EXPECT_EQ(status, 0);
        c.check(o);
        // An action left over would be played into the next case's dialog, so each script must be
        // used up here.
        EXPECT_TRUE(window().scriptDone());
    }
    // The field shows the refused id's predecessor.
    type(1038, "9");
    // 9 lies outside 1 to 7, so the field falls back while the dialog is still open, before any
    // button is pressed.
    look([&] { EXPECT_EQ(window().openNow->text(1038), "1"); });
    press(2);
    DrawObject o;
    int32_t status = 9;
    GETDRAW1(o, status);
    EXPECT_EQ(status, -1);
    // The refusal holds until it is switched off again. A dialog that cannot be created gives 130,
    // distinct from the -1 of a dialog the user leaves.
    TLV::refuseDialogs(true);
    GETDRAW1(o, status);
    TLV::refuseDialogs(false);
    EXPECT_EQ(status, 130);
}

TEST_F(Draw, PropertiesRememberedPerKind) {
    INSTALL.language = 2;
    // An imported layer passes zeros: the first polyline dialog shows id 1,
    // black, type 1; the first polygon dialog id 30, black, filled.
    ok();
    int32_t id = 0, colour = 0, tp = 0, status = 9;
    GETGPROP(0, "rivers   ", id, colour, tp, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lastShown().templateId, 140);
    EXPECT_EQ(lastShown().caption, "Grafik-Eigenschaften");
    EXPECT_EQ(lastShown().text(1267), "Layer: rivers");
    // The kind comes from the caller's first argument, so its button is ticked but locked.
    EXPECT_FALSE(lastShown().find(1029)->enabled);
    EXPECT_TRUE(lastShown().find(1029)->checked);
    EXPECT_EQ((std::array<int32_t, 3>{id, colour, tp}), (std::array<int32_t, 3>{1, 1, 1}));
    select(1036, 3);  // rot
    select(1034, 2);  // "1: | | |"
    // Row 2 has just changed the type from 0 to 1, and the caption follows at once from -99 ... 99
    // to the two ids allowed for hatching. The -1 typed next is valid only under the new bounds.
    look([&] { EXPECT_EQ(window().openNow->text(1039), "Ishade (-1 | 1):"); });
    type(1038, "-1");
    ok();
    id = colour = tp = 0;
    GETGPROP(1, "", id, colour, tp, status);
    EXPECT_EQ(lastShown().text(1035), "0: ausgef\xFCllt");
    EXPECT_EQ(lastShown().text(1039), "Ishade (-99 ... 99):");
    // The id at opening, though the script typed -1 later in the same showing.
    EXPECT_EQ(lastShown().text(1038), "30");
    EXPECT_EQ((std::array<int32_t, 3>{id, colour, tp}), (std::array<int32_t, 3>{-1, 2, 1}));
    // The next polygon dialog shows what OK returned.
    ok();
    // Zeros again ask for the remembered properties. They are those of the polygon, not the 1, 1,
    // 1 answered for the polyline.
    id = colour = tp = 0;
    GETGPROP(1, "", id, colour, tp, status);
    EXPECT_EQ(lastShown().text(1038), "-1");
    EXPECT_EQ((std::array<int32_t, 3>{id, colour, tp}), (std::array<int32_t, 3>{-1, 2, 1}));
}

TEST_F(Draw, PropertiesCorrectionsAndRefusals) {
    INSTALL.language = 1;
    // The first four numbers go in; rid, rcolour, rtype and status are expected back.
    struct Case {
        int32_t kind, id, colour, type;
        std::function<void()> script;
        bool cancel;
        int32_t rid, rcolour, rtype, status;
    };
    // An id outside the bounds is moved to the nearest one before the user does anything: 12
    // becomes 7 for a line, and 30 becomes 1 for a hatched polygon. The cancelled case returns
    // that corrected id too. Refused typing keeps the id that was there, so 0, 8 and a lone minus
    // sign all leave 3.
    const std::vector<Case> cases = {
        {0, 4, 3, 9, [] {}, false, 4, 3, 9, 0},
        {0, 12, 3, 9, [] {}, false, 7, 3, 9, 0},
        {0, 3, 3, 7, [] {}, false, 3, 3, 1, 0},       // no line type 7: type 1
        {1, 30, 5, 3, [] {}, true, 1, 5, 3, -1},      // hatched: id 30 outside -1..1
        {0, 3, 2, 1, [&] { type(1038, "0"); type(1038, "8"); type(1038, "-"); }, false, 3, 2, 1, 0},
        {0, 3, 2, 1, [&] { type(1038, "5"); }, false, 5, 2, 1, 0},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(++n));
        c.script();
        if (c.cancel) {
            cancel();
        } else {
            ok();
        }
        // Fresh copies, because GETGPROP writes its answers over its arguments.
        int32_t id = c.id, colour = c.colour, tp = c.type, status = 9;
        GETGPROP(c.kind, "", id, colour, tp, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(id, c.rid);
        EXPECT_EQ(colour, c.rcolour);
        EXPECT_EQ(tp, c.rtype);
    }
    // Taken from the last case above, a line; nothing has been shown since.
    EXPECT_EQ(lastShown().templateId, 234);
    EXPECT_EQ(lastShown().text(1039), "id (1 ... 7):");
    // A type change from filled to hatched leaves id 30 outside the bounds
    // shown: OK brings the dialog back with id 1.
    select(1034, 4);
    // This first OK does not end the dialog, since 30 is outside -1 to 1; the second one accepts
    // the corrected id.
    ok();
    look([&] { EXPECT_EQ(window().openNow->text(1038), "1"); });
    ok();
    int32_t id = 30, colour = 1, tp = 0, status = 9;
    GETGPROP(1, "", id, colour, tp, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(id, 1);
    // Row 4 is type 3, as the polygon types count from 0.
    EXPECT_EQ(tp, 3);
    // Proves that both OKs were needed: had the first ended the dialog, the look and the second OK
    // would remain.
    EXPECT_EQ(window().scriptDone(), true);
}

// The number is read from the front of a list text, with its sign, a second digit or a leading
// blank.
TEST(TypeTexts, TypeNumbers) {
    EXPECT_EQ(typeNumber("9: -------------->"), 9);
    EXPECT_EQ(typeNumber("-1: without, centered"), -1);
    EXPECT_EQ(typeNumber("10: Little circle full"), 10);
    EXPECT_EQ(typeNumber(" 0: Plus sign"), 0);
    // Text without a number gives 0, the same result as a genuine type 0.
    EXPECT_EQ(typeNumber("x: nothing"), 0);
}

}  // namespace
