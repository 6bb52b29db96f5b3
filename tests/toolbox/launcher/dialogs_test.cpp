// The message, choice, text and value dialogs through the headless window:
// scripted OK, Cancel, Escape, other buttons, out-of-range and unreadable
// values, the templates of both languages and the fallbacks of dialogs that
// cannot be created.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <ft2build.h>
#include <freetype/freetype.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/dlgtemplates.h"
#include "tests/support/launcher_fixture.h"
#include "toolbox/base/tlv_questions.h"
#include "toolbox/base/tlv_screen.h"

namespace {

using namespace TLV;

class Dialogs : public LauncherFixture {};

// The width in pixels of a text (Windows-1252) on one line in the font that
// fontconfig gives the window's sans, at FLTK's 14 pixels, as FreeType
// lays it out: the sum of the letters' advances; -1 when the font cannot
// be found or read.
int32_t measuredWidth(const std::string& text) {
    std::string file;
    if (std::FILE* p = popen("fc-match -f '%{file}' sans", "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) file += buffer;
        pclose(p);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (file.empty() || FT_Init_FreeType(&library) != 0) return -1;
    int64_t width = -1;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, 14) == 0) {
        width = 0;
        for (const char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            // Windows-1252 and Unicode agree from 160 on, and the texts
            // here hold none of 128 to 159.
            if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) {
                width = -1;
                break;
            }
            width += face->glyph->advance.x;
        }
        if (width >= 0) width = (width + 63) / 64;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return static_cast<int32_t>(width);
}

TEST_F(Dialogs, YesNoQuestionsAnswerNoToEscapeAndToADialogThatCannotOpen) {
    struct Case {
        int32_t mode;
        int32_t language;
        const char* step;  // "yes", "no", "escape", "none" (script used up), "refused"
        bool answer;
        int32_t shownTemplate;
    };
    const Case cases[] = {
        {2, 1, "yes", true, 211},   {2, 1, "no", false, 211},    {2, 2, "escape", false, 111},
        {2, 1, "none", false, 211}, {2, 1, "refused", false, 0}, {3, 1, "yes", true, 212},
        {3, 1, "no", false, 212},   {3, 2, "escape", false, 112}, {3, 1, "none", false, 212},
        {3, 2, "yes", true, 112},
        {3, 1, "refused", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.step);
        INSTALL.language = c.language;
        window().shownDialogs.clear();
        // Mode 2: yes is button 1 (left, the default); mode 3: yes is button
        // 2 (left), no button 1 (right, the default).
        const int32_t yes = c.mode == 2 ? 1 : 2, no = c.mode == 2 ? 2 : 1;
        const std::string s = c.step;
        if (s == "yes") press(yes);
        if (s == "no") press(no);
        if (s == "escape") escape();
        refuseDialogs(s == "refused");
        EXPECT_EQ(DAFFIRM("Delete the lines?", c.mode), c.answer);
        refuseDialogs(false);
        if (c.shownTemplate == 0) {
            EXPECT_TRUE(window().shownDialogs.empty());
            continue;
        }
        ASSERT_EQ(window().shownDialogs.size(), 1u);
        const auto& d = window().shownDialogs[0];
        EXPECT_EQ(d.templateId, c.shownTemplate);
        EXPECT_EQ(d.text(c.mode == 2 ? 10751 : 10761), "Delete the lines?");
        const bool english = c.language == 1;
        EXPECT_EQ(d.text(yes), english ? "Yes" : "Ja");
        EXPECT_EQ(d.text(no), english ? "No" : "Nein");
        // Templates 111/211 and 112/212 (the yes button on the left, the
        // default on the right) are titled as the language's other
        // choices: "Selection" in English, "Auswahl" in German.
        EXPECT_EQ(d.caption, english ? "Selection" : "Auswahl");
    }
    // Mode 1 is a message box with a blank first line: no dialog.
    window().shownDialogs.clear();
    EXPECT_TRUE(DAFFIRM("Done.", 1));
    EXPECT_TRUE(window().shownDialogs.empty());
    ASSERT_EQ(screen().boxes.size(), 1u);
    EXPECT_EQ(screen().boxes[0].kind, 2);
    EXPECT_EQ(FIXEDTEXT::trimRight(lastBox().back()), "Done.");
}

// The questions as the user reads them: the button labelled yes answers
// yes whichever place the dialog gives it (left and default in one
// dialog, left beside the default no in the other), one answer per
// question when several questions follow each other.
// A question stands whole in its box: the box widens so that the text's
// width in the dialogs' font (measured by FreeType, not by the program's
// rule) fits its static text, the buttons kept in the dialog's middle; a
// short question keeps the template's 420 of 440 pixels. The questions are
// those a user saw cut: a long file path of an EPS that exists, and the
// gauge list's question.
TEST_F(Dialogs, AQuestionsTextFitsItsBox) {
    struct Case {
        int32_t mode, language;
        std::string text;
        bool widened;
    };
    const Case cases[] = {
        {3, 2, "/tmp/trialV28/tal/example/isoline/h28a.eps existiert, trotzdem \xFC" "berschreiben?", true},
        {2, 2, "Wollen Sie die Pof-Listennummer in den Isolinienplan aufnehmen?", true},
        {3, 1, "/home/user/talveron/example/isoline/h20200701_m01.eps exists, overwrite anyway?", true},
        {2, 1, "Do you want to see points", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        INSTALL.language = c.language;
        const int32_t textId = c.mode == 2 ? 10751 : 10761;
        int32_t textWidth = 0, textX = 0, dialogWidth = 0, buttonsMiddle = 0;
        look([&] {
            const auto& d = *window().openNow;
            textWidth = d.find(textId)->layout.width;
            textX = d.find(textId)->layout.x;
            dialogWidth = d.width();
            buttonsMiddle = (d.find(1)->layout.x + d.find(2)->layout.x + d.find(2)->layout.width) / 2;
        });
        ok();
        DAFFIRM(c.text, c.mode);
        EXPECT_TRUE(window().scriptDone());
        const int32_t measured = measuredWidth(c.text);
        ASSERT_GT(measured, 0) << "the window's sans font, measured by FreeType";
        EXPECT_LE(measured + 4, textWidth) << "the text and its margin within its static text";
        EXPECT_LE(textX + textWidth + 10, dialogWidth) << "the static text within the dialog";
        EXPECT_EQ(textWidth > 420, c.widened) << textWidth;
        if (!c.widened) {
            EXPECT_EQ(dialogWidth, 440);
        }
        EXPECT_NEAR(buttonsMiddle, dialogWidth / 2, 1) << "the buttons in the dialog's middle";
    }
    INSTALL.language = 1;
}

// A question wider than the screen: the box widens to the screen (1280
// pixels without a display) less its margins, 1260 pixels, and the text
// goes on further lines, each broken after a path separator or a blank,
// each line's width (FreeType's) within the static text, every character
// kept in its order; the buttons stay below the text, in the middle: the
// 216-character path on three lines (its folders, its long folder, its
// file and the question). The question of a 143-character path (1142
// pixels wide) still stands on one line.
TEST_F(Dialogs, AQuestionWiderThanTheScreenGoesOnMoreLines) {
    const std::string path =
        "/tmp/trialV33/talveron/example/isoline/groundwater_model_exports_for_the_client_report_2027_lower_aquifer_"
        "sections/row31_section_heads_long.dxl";
    const std::string longPath =
        "/tmp/trialV33/talveron/example/isoline/groundwater_model_exports_for_the_client_report_2027_lower_aquifer_"
        "sections_for_scenarios_of_the_second_and_third_calibration_runs_2027_06_01_finals/"
        "row31_section_heads_long.dxl";
    ASSERT_EQ(path.size(), 143u);
    ASSERT_EQ(longPath.size(), 216u);
    struct Case {
        std::string text;
        size_t lines;
    };
    const Case cases[] = {{path + " exists, save anyway?", 1}, {longPath + " exists, save anyway?", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string shown;
        int32_t textWidth = 0, textX = 0, textBottom = 0, textHeight = 0, dialogWidth = 0, dialogHeight = 0, buttonsTop = 0,
                buttonsMiddle = 0, buttonsBottom = 0;
        look([&] {
            const auto& d = *window().openNow;
            const auto* t = d.find(10761);
            shown = t->text;
            textWidth = t->layout.width;
            textX = t->layout.x;
            textBottom = t->layout.y + t->layout.height;
            textHeight = t->layout.height;
            dialogWidth = d.width();
            dialogHeight = d.height();
            buttonsTop = std::min(d.find(1)->layout.y, d.find(2)->layout.y);
            buttonsBottom = std::max(d.find(1)->layout.y + d.find(1)->layout.height,
                                     d.find(2)->layout.y + d.find(2)->layout.height);
            buttonsMiddle = (d.find(1)->layout.x + d.find(2)->layout.x + d.find(2)->layout.width) / 2;
        });
        ok();
        DAFFIRM(c.text, 3);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_LE(dialogWidth, 1280 - 2 * 10) << "the box within the screen";
        std::vector<std::string> lines;
        for (size_t at = 0; at <= shown.size();) {
            const size_t end = std::min(shown.find('\n', at), shown.size());
            lines.push_back(shown.substr(at, end - at));
            at = end + 1;
        }
        ASSERT_EQ(lines.size(), c.lines) << shown;
        std::string joined;
        for (size_t k = 0; k < lines.size(); ++k) {
            joined += lines[k];
            const int32_t measured = measuredWidth(lines[k]);
            ASSERT_GT(measured, 0) << "the window's sans font, measured by FreeType";
            EXPECT_LE(measured + 4, textWidth) << lines[k];
            if (k + 1 < lines.size()) {
                const char last = lines[k].back();
                EXPECT_TRUE(last == '/' || last == ' ') << lines[k];
            }
        }
        EXPECT_EQ(joined, c.text) << "every character kept";
        EXPECT_LE(textX + textWidth + 10, dialogWidth);
        EXPECT_LE(textBottom, buttonsTop) << "the buttons below the text";
        EXPECT_LE(buttonsBottom, dialogHeight);
        EXPECT_GE(textHeight, static_cast<int32_t>(lines.size()) * 17) << "a line of 17 pixels each";
        EXPECT_NEAR(buttonsMiddle, dialogWidth / 2, 1);
        if (c.lines == 1) {
            // As before: one line, the box as wide as the text needs.
            EXPECT_GT(textWidth, 420);
            EXPECT_LT(textWidth, 1260 - 20);
        }
    }
}

TEST_F(Dialogs, YesNoQuestionsAnsweredByTheButtonsLabels) {
    struct Case {
        int32_t mode;
        int32_t language;
        const char* first;
        bool firstAnswer;
        const char* second;
        bool secondAnswer;
    };
    const Case cases[] = {
        {2, 1, "Yes", true, "No", false},   {2, 1, "No", false, "Yes", true},
        {2, 2, "Ja", true, "Nein", false},  {2, 2, "Nein", false, "Ja", true},
        {3, 1, "Yes", true, "No", false},   {3, 1, "No", false, "Yes", true},
        {3, 2, "Ja", true, "Nein", false},  {3, 2, "Nein", false, "Ja", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.first + " " + c.second);
        INSTALL.language = c.language;
        pressLabelled(c.first);
        pressLabelled(c.second);
        EXPECT_EQ(DAFFIRM("Do you want to see points", c.mode), c.firstAnswer);
        EXPECT_EQ(DAFFIRM("Do you want to see values", c.mode), c.secondAnswer);
        EXPECT_TRUE(window().scriptDone());
    }
    // A label the dialog does not have fails and closes the dialog: no.
    INSTALL.language = 1;
    bool answer = true;
    EXPECT_NONFATAL_FAILURE(
        {
            pressLabelled("Ja");
            answer = DAFFIRM("Do you want to see points", 3);
        },
        "no button \"Ja\"");
    EXPECT_FALSE(answer);
}

// A question put outside the tool box's namespace (by a routine of the
// foundation, or of a tool) is the launcher's dialog as well, answered by
// the scripted buttons.
bool askAtTheTop(std::string_view text, int32_t mode) {
    return ::DAFFIRM(text, mode);
}

TEST_F(Dialogs, AQuestionPutOutsideTheToolBoxIsTheLaunchersDialog) {
    INSTALL.language = 1;
    window().shownDialogs.clear();
    pressLabelled("Yes");
    EXPECT_TRUE(askAtTheTop("Delete the lines?", 3));
    pressLabelled("No");
    EXPECT_FALSE(askAtTheTop("Overwrite the table?", 2));
    EXPECT_TRUE(window().scriptDone());
    ASSERT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_EQ(window().shownDialogs[0].templateId, 212);
    EXPECT_EQ(window().shownDialogs[0].caption, "Selection");
    EXPECT_EQ(window().shownDialogs[0].text(10761), "Delete the lines?");
    EXPECT_EQ(window().shownDialogs[1].templateId, 211);
    EXPECT_EQ(window().shownDialogs[1].text(10751), "Overwrite the table?");
}

TEST_F(Dialogs, TwoButtonChoices) {
    struct Case {
        bool leftDefault;  // ALTERL, else ALTERR
        const char* step;
        int32_t result;
    };
    const Case cases[] = {
        {true, "1", 1},  {true, "2", 2},  {true, "escape", 2},  {true, "refused", 1},
        {false, "1", 2}, {false, "2", 1}, {false, "escape", 1}, {false, "refused", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.leftDefault ? "ALTERL " : "ALTERR ") + c.step);
        const std::string s = c.step;
        if (s == "1") press(1);
        if (s == "2") press(2);
        if (s == "escape") escape();
        refuseDialogs(s == "refused");
        const int32_t r = c.leftDefault ? ALTERL("Which one?", "left", "right") : ALTERR("Which one?", "left", "right");
        refuseDialogs(false);
        EXPECT_EQ(r, c.result);
    }
}

// An unattended choice (a question whose default lets the work go on)
// where no answer can come (the script done, as without a display) gives
// the left button, the default, and is noted as a question that took its
// default, not as where the run ended; answered, or closed by Escape, it
// is the plain choice. Without the flag no answer is the close box.
TEST_F(Dialogs, AnUnattendedChoiceTakesItsDefaultWhereNoAnswerCanCome) {
    struct Case {
        const char* step;
        bool unattended;
        int32_t result;
        const char* endedAt;  // the question the run would be cancelled at
    };
    const Case cases[] = {
        {"none", true, 1, ""}, {"none", false, 2, "Which form?"}, {"2", true, 2, ""},
        {"escape", true, 2, "Which form?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.unattended ? " unattended" : ""));
        QUESTIONS::clear();
        const std::string s = c.step;
        if (s == "2") press(2);
        if (s == "escape") escape();
        EXPECT_EQ(ALTERL("Which form?", "ASCII", "Binary", c.unattended), c.result);
        EXPECT_EQ(QUESTIONS::note().firstEnded, c.endedAt);
        EXPECT_EQ(QUESTIONS::note().count, s == "2" ? 0 : 1);
    }
}

// A yes/no question is answered by either of its buttons: only Escape or
// the close box, and a script that is done before the question (as where
// no display can answer), leave it without an answer, noted as where the
// run ended, as the two-button choices do. The default "yes" of mode 2 and
// the default "no" of mode 3 alike.
TEST_F(Dialogs, AYesNoQuestionIsAnsweredByEitherButton) {
    struct Case {
        int32_t mode;
        const char* step;  // "yes", "no", "escape" (or the close box), "none"
        bool answer;
        const char* endedAt;  // the question the run would be cancelled at
    };
    const Case cases[] = {
        {2, "yes", true, ""},   {2, "no", false, ""},   {2, "escape", false, "Replace the table?"},
        {2, "none", false, "Replace the table?"},       {3, "yes", true, ""},
        {3, "no", false, ""},   {3, "escape", false, "Replace the table?"},
        {3, "none", false, "Replace the table?"},
    };
    INSTALL.language = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.step);
        QUESTIONS::clear();
        const std::string s = c.step;
        if (s == "yes") pressLabelled("Yes");
        if (s == "no") pressLabelled("No");
        if (s == "escape") escape();
        EXPECT_EQ(DAFFIRM("Replace the table?", c.mode), c.answer);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_EQ(QUESTIONS::note().firstEnded, c.endedAt);
        EXPECT_EQ(QUESTIONS::note().count, std::string(c.endedAt).empty() ? 0 : 1);
        EXPECT_EQ(QUESTIONS::cancelledAt(), c.endedAt);
    }
}

TEST_F(Dialogs, TextInput) {
    struct Case {
        const char* step;
        const char* typed;
        std::string text;  // in
        std::string result;
    };
    const Case cases[] = {
        {"ok", "new name", "old       ", "new name  "},
        {"ok", "a much longer name", "old  ", "a muc"},
        {"ok", "whole", "", "whole"},
        {"cancel", "ignored", "old  ", "     "},
        {"escape", "ignored", "old  ", "     "},
        {"refused", "", "old  ", "     "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const std::string s = c.step;
        window().dialogsShown.clear();
        window().shownDialogs.clear();
        if (s != "refused") type(1002, c.typed);
        if (s == "ok") ok();
        if (s == "cancel") cancel();
        if (s == "escape") escape();
        refuseDialogs(s == "refused");
        std::string text = c.text;
        INSTALL.language = 1;
        GETTEXT("Name", text);
        refuseDialogs(false);
        EXPECT_EQ(text, c.result);
        // Always the German template 101, also for an English user.
        if (s != "refused") {
            EXPECT_EQ(window().dialogsShown, std::vector<std::string>{"Eingabe"});
            EXPECT_EQ(window().shownDialogs[0].text(1001), "Name");
        }
    }
}

TEST_F(Dialogs, ValueInputRepeatsUntilANumberInRange) {
    struct Case {
        std::vector<std::string> typed;  // each followed by OK; "!" cancels
        float lower, upper, value;
        float result;
        size_t shown;  // how often the dialog was shown
    };
    const Case cases[] = {
        {{"42"}, -1.0e38f, 1.0e38f, 1.0f, 42.0f, 1},
        {{"2,5"}, 0.0f, 100.0f, 1.0f, 2.5f, 1},
        {{"150", "50"}, 0.0f, 100.0f, 7.0f, 50.0f, 2},
        {{"abc", "3"}, 0.0f, 100.0f, 7.0f, 3.0f, 2},
        {{""}, 0.0f, 100.0f, 7.0f, 0.0f, 1},
        {{"", "5"}, 1.0f, 100.0f, 7.0f, 5.0f, 2},
        {{"!"}, 0.0f, 100.0f, 7.0f, -1.0e38f, 1},
        {{"nan", "1"}, 0.0f, 100.0f, 7.0f, 1.0f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed[0]);
        window().dialogsShown.clear();
        for (const auto& t : c.typed) {
            if (t == "!") {
                cancel();
            } else {
                type(1002, t);
                ok();
            }
        }
        float value = c.value;
        GETVALUE("Distance", c.lower, c.upper, value);
        EXPECT_EQ(value, c.result);
        EXPECT_EQ(window().dialogsShown.size(), c.shown);
    }
    // A dialog that cannot be created answers as Cancel.
    refuseDialogs(true);
    float value = 3.0f;
    GETVALUE("Distance", 0.0f, 10.0f, value);
    EXPECT_EQ(value, -1.0e38f);
}

TEST_F(Dialogs, ValuePromptShowsTheRangeAndTheFieldTheValue) {
    struct Case {
        float lower, upper, value;
        const char* prompt;
        const char* field;
    };
    const Case cases[] = {
        {0.0f, 100.0f, 12.5f, "Step (0...100)", "12.5"},
        {-1.0e38f, 1.0e38f, 0.25f, "Step", "0.25"},
        {-5.0f, 1.0e38f, 3.0f, "Step", "3"},
        {0.001f, 1000.0f, 10.0f, "Step (0.001...1000)", "10"},
    };
    for (const auto& c : cases) {
        window().shownDialogs.clear();
        cancel();
        float value = c.value;
        GETVALUE("Step  ", c.lower, c.upper, value);
        ASSERT_EQ(window().shownDialogs.size(), 1u);
        EXPECT_EQ(window().shownDialogs[0].text(1001), c.prompt);
        EXPECT_EQ(window().shownDialogs[0].text(1002), c.field);
        EXPECT_EQ(window().shownDialogs[0].caption, "Input");
    }
    // After an answer out of range the dialog shows the old value again;
    // after a word, 0.
    window().shownDialogs.clear();
    type(1002, "150");
    ok();
    type(1002, "word");
    ok();
    cancel();
    float value = 7.0f;
    GETVALUE("Step", 0.0f, 100.0f, value);
    ASSERT_EQ(window().shownDialogs.size(), 3u);
    EXPECT_EQ(window().shownDialogs[1].text(1002), "7");
    EXPECT_EQ(window().shownDialogs[2].text(1002), "0");
}

// A value prompt with its range wider than the input dialog's frame (380
// of the dialog's 400 pixels): the frame grows to hold it whole on one
// line, the dialog by as much (its margins of 10 kept), the buttons below
// in the middle. Orvantie's distance of the outer contour, 54 characters
// (FreeType's width 397 pixels at most against the frame's 380, where the
// real window cut it at "(1...100000"); its German prompt and a short
// one fit the frame as it is.
TEST_F(Dialogs, AValuePromptWiderThanItsFrameIsShownWhole) {
    struct Case {
        int32_t language;
        const char* prompt;
        const char* shown;
        bool wider;
    };
    const Case cases[] = {
        {1, "Maximum point distance for outer contour:", "Maximum point distance for outer contour: (1...100000)",
         true},
        {2, "Maximaler Punktabstand \xE4u\xDF" "ere Kontur:",
         "Maximaler Punktabstand \xE4u\xDF" "ere Kontur: (1...100000)", false},
        {1, "Step", "Step (1...100000)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        INSTALL.language = c.language;
        std::string shown;
        int32_t frameX = 0, frameWidth = 0, fieldRight = 0, dialogWidth = 0, buttonsMiddle = 0;
        look([&] {
            const auto& d = *window().openNow;
            const auto* frame = d.find(1001);
            shown = frame->text;
            frameX = frame->layout.x;
            frameWidth = frame->layout.width;
            fieldRight = d.find(1002)->layout.x + d.find(1002)->layout.width;
            dialogWidth = d.width();
            buttonsMiddle = (d.find(1)->layout.x + d.find(2)->layout.x + d.find(2)->layout.width) / 2;
        });
        cancel();
        float value = 100.0f;
        GETVALUE(c.prompt, 1.0f, 100000.0f, value);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_EQ(value, -1.0e38f);
        EXPECT_EQ(shown, c.shown);
        const int32_t measured = measuredWidth(c.shown);
        ASSERT_GT(measured, 0) << "the window's sans font, measured by FreeType";
        EXPECT_LE(measured + 4, frameWidth) << "the prompt within its frame";
        EXPECT_EQ(frameX, 10);
        EXPECT_EQ(frameX + frameWidth + 10, dialogWidth) << "the dialog's margins";
        EXPECT_EQ(dialogWidth > 400, c.wider);
        EXPECT_LE(fieldRight, frameX + frameWidth) << "the field inside its frame";
        EXPECT_NEAR(buttonsMiddle, dialogWidth / 2, 1) << "the buttons in the middle";
    }
    INSTALL.language = 1;
}

TEST_F(Dialogs, ThreeOptions) {
    struct Case {
        const char* step;
        int32_t choice;
    };
    const Case cases[] = {{"ok", 1}, {"second", 2}, {"third", 3}, {"escape", 3}, {"refused", 3}};
    for (const auto& c : cases) {
        const std::string s = c.step;
        window().dialogsShown.clear();
        window().shownDialogs.clear();
        if (s == "second") check(10893, true);
        if (s == "third") check(10894, true);
        if (s == "escape") {
            check(10893, true);
            escape();
        } else if (s != "refused") {
            ok();
        }
        refuseDialogs(s == "refused");
        int32_t choice = 0;
        SHOWSEENCFG("seen.cfg is missing", "create", "use the copy", "go on without", "Lakes", choice);
        refuseDialogs(false);
        EXPECT_EQ(choice, c.choice) << s;
        if (s != "refused") {
            EXPECT_EQ(window().dialogsShown, std::vector<std::string>{"Lakes"});
        }
        if (s == "ok") {
            const auto& d = window().shownDialogs.back();
            EXPECT_TRUE(d.find(10842)->checked);
            EXPECT_EQ(d.text(10882), "seen.cfg is missing");
            EXPECT_EQ(d.text(10894), "go on without");
        }
    }
}

}  // namespace
