// The label, legend and number-list files: where the interactive reader
// finds a graphic's files and when it asks, the rules of a label file with
// their messages in both languages (the file itself never changed), the
// legend's 250 lines, object files, the quiet reader of the spooler and its
// label block switch, failures that cannot be read, and the number lists.
#include <gtest/gtest.h>

#include "tests/support/compose_fixture.h"
#include "toolbox/compose/isolab.h"
#include "toolbox/graphics/isord.h"
#include "toolbox/graphics/labelfiles.h"

namespace {

using namespace COMPOSE;

class LabelFiles : public ComposeFixture {
  protected:
    // Sets the label block state to something the readers must replace.
    static void dirtyState() {
        TLV::DRAW.labelBlockSize = 77;
        TLV::DRAW.labelBlockWidth = 7.0f;
        PAGE.labelCornerX = PAGE.labelCornerY = 5.0;
        PAGE.legendCornerX = PAGE.legendCornerY = 6.0;
    }
    static bool cornersUnset() {
        return PAGE.labelCornerX <= kUnsetLimit && PAGE.labelCornerY <= kUnsetLimit &&
               PAGE.legendCornerX <= kUnsetLimit && PAGE.legendCornerY <= kUnsetLimit;
    }
    std::string boxText() const {
        std::string all;
        for (const auto& l : lastBox()) all += l + "\n";
        return all;
    }
};

TEST_F(LabelFiles, FilesBesideTheGraphicAreReadWithoutAQuestion) {
    write("plan.lab", joined(goodLabel()));
    // Tabs and a Ctrl-Z are cleaned; a line of more than 72 characters is
    // cut.
    write("plan.leg", "* heading comment\n0 3 250 4 1 0 contour\tline\x1a\n" + std::string(80, 'x') + "\n");
    // A project-wide pair exists too; it must not be used.
    write("isoline/proj1.lab", joined(goodLabel()));
    dirtyState();
    int32_t status = -1;
    ISOLAB(path("plan.lin"), 25000, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().shownDialogs.empty());
    const auto lab = lines(ARR::isolab);
    ASSERT_EQ(lab.size(), 21u);
    EXPECT_EQ(lab[1], "f Heads of the upper aquifer           |");
    const auto leg = lines(ARR::isoleg);
    ASSERT_EQ(leg.size(), 3u);
    EXPECT_EQ(leg[1], "0 3 250 4 1 0 contour   line");
    EXPECT_EQ(leg[2], std::string(72, 'x'));
    EXPECT_EQ(TLV::DRAW.labelBlockSize, 25000);
    EXPECT_FLOAT_EQ(TLV::DRAW.labelBlockWidth, 15000.0f);
    EXPECT_TRUE(cornersUnset());
}

TEST_F(LabelFiles, ProjectWideFilesByPlotKindAndTheQuestion) {
    struct Case {
        const char* kind;  // K, G, P, D
        const char* folder;
        const char* answer;  // "yes", "no", "quiet" (no-questions flag)
        bool present;
    };
    const Case cases[] = {
        {"K", "isoline", "yes", true}, {"K", "isoline", "no", false}, {"K", "isoline", "quiet", true},
        {"G", "gangline", "yes", true}, {"P", "gangline", "yes", true}, {"D", "result", "yes", true},
        // A file of another kind's folder is not looked at.
        {"D", "isoline", "yes", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.folder + " " + c.answer);
        for (const char* f : {"isoline", "gangline", "result"}) {
            std::filesystem::remove_all(path(f));
            std::filesystem::create_directories(path(f));
        }
        write(std::string(c.folder) + "/proj1.lab", joined(goodLabel()));
        PAGE = PageState{};
        const std::string kinds = "KCGPD";
        for (size_t k = 0; k < 5; ++k) TLV::PLOT.plotKind[k] = kinds[k] == c.kind[0] ? 1 : 0;
        PAGE.noQuestions = std::string(c.answer) == "quiet";
        if (std::string(c.answer) == "yes") pressLabelled("Yes");
        if (std::string(c.answer) == "no") pressLabelled("No");
        window().shownDialogs.clear();
        int32_t status = -1;
        ISOLAB(path("plan.lin"), 5000, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(MEMNR(ARR::isolab) != 0, c.present);
        EXPECT_EQ(TLV::DRAW.labelBlockSize, c.present ? 5000 : 0);
        // Asked whenever the file of the kind's folder exists and questions
        // are allowed.
        const bool asked = std::string(c.answer) != "quiet" && (c.present || std::string(c.answer) == "no");
        if (asked) {
            ASSERT_EQ(window().shownDialogs.size(), 1u);
            std::string all;
            for (const auto& control : window().shownDialogs[0].controls) all += control.text + "|";
            EXPECT_NE(all.find("Do you want to show the label"), std::string::npos) << all;
            EXPECT_EQ(buttonLabels(window().shownDialogs[0]), "Yes|No|");
        } else {
            EXPECT_TRUE(window().shownDialogs.empty());
        }
    }
}

TEST_F(LabelFiles, TheGermanQuestion) {
    INSTALL.language = 2;
    write("isoline/proj1.leg", "0 1 1 4 1 0 Linie\n");
    pressLabelled("Ja");
    window().shownDialogs.clear();
    int32_t status = -1;
    ISOLAB(path("plan.lin"), 5000, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(window().shownDialogs.size(), 1u);
    std::string all;
    for (const auto& c : window().shownDialogs[0].controls) all += c.text + "|";
    EXPECT_NE(all.find("Wollen Sie die Legende zeigen"), std::string::npos) << all;
    EXPECT_EQ(buttonLabels(window().shownDialogs[0]), "Ja|Nein|");
    // A legend alone switches the label block on.
    EXPECT_EQ(lines(ARR::isoleg).size(), 1u);
    EXPECT_EQ(TLV::DRAW.labelBlockSize, 5000);
}

TEST_F(LabelFiles, BrokenLabelFilesAreReportedAndDropped) {
    struct Case {
        int32_t language;
        int32_t line;         // the line changed (1-based), 0 none
        std::string content;  // its new content
        bool cut;             // the file ends after line 20
        int32_t reported;     // the line of the message, 0 none
        std::string reason;
    };
    const std::string long41 = "n" + std::string(39, 'a') + "|";
    const std::string marked = "n" + std::string(38, 'a') + "[]{}|";
    const Case cases[] = {
        {1, 5, "n not a border", false, 5, "no \"+\"-line     "},
        {2, 5, "n not a border", false, 5, "keine \"+\"-Zeile "},
        {1, 7, long41, false, 7, "Line length     "},
        {2, 7, long41, false, 7, "Zeilenl\xE4nge     "},
        {1, 7, marked, false, 0, ""},
        {1, 9, "x no style letter", false, 9, "no text line    "},
        {2, 9, "x no style letter", false, 9, "keine Textzeile "},
        {1, 0, "", true, 21, "no \"+\"-line     "},
        // A tab expands to column 9: the visible length grows past 40.
        {1, 7, "n\t" + std::string(32, 'b') + "|", false, 7, "Line length     "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " line " + std::to_string(c.line) + " " + c.content);
        INSTALL.language = c.language;
        auto label = goodLabel();
        if (c.line > 0) label[static_cast<size_t>(c.line - 1)] = c.content;
        if (c.cut) label.pop_back();
        write("plan.lab", joined(label));
        write("plan.leg", "0 1 1 4 1 0 line\n");
        const std::string before = bytes(path("plan.lab"));
        screen().boxes.clear();
        int32_t status = -1;
        ISOLAB(path("plan.lin"), 10000, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(bytes(path("plan.lab")), before);
        // The legend is read all the same, and switches the block on.
        EXPECT_EQ(lines(ARR::isoleg).size(), 1u);
        EXPECT_EQ(TLV::DRAW.labelBlockSize, 10000);
        if (c.reported == 0) {
            EXPECT_NE(MEMNR(ARR::isolab), 0);
            EXPECT_TRUE(screen().boxes.empty());
            continue;
        }
        EXPECT_EQ(MEMNR(ARR::isolab), 0);
        ASSERT_EQ(screen().boxes.size(), 1u);
        const std::string box = boxText();
        EXPECT_NE(box.find(c.language == 1 ? "label-file is incorrect" : "Labeldatei ist inkorrekt"), std::string::npos)
            << box;
        char number[24];
        std::snprintf(number, sizeof number, c.language == 1 ? "line %d:" : "Zeile %d:", c.reported);
        EXPECT_NE(box.find(number), std::string::npos) << box;
        EXPECT_NE(box.find(FIXEDTEXT::trimRight(c.reason)), std::string::npos) << box;
    }
}

TEST_F(LabelFiles, LegendLimitsAndEmptyFiles) {
    std::string many;
    for (int k = 1; k <= 300; ++k) many += "0 1 " + std::to_string(k) + " 4 1 0 entry\n";
    write("plan.leg", many);
    int32_t status = -1;
    ISOLAB(path("plan.lin"), 10000, status);
    ASSERT_EQ(status, 0);
    const auto leg = lines(ARR::isoleg);
    ASSERT_EQ(leg.size(), 250u);
    EXPECT_EQ(leg.back(), "0 1 250 4 1 0 entry");

    // An empty legend and no label: no legend, the block off, no message.
    write("plan.leg", "");
    screen().boxes.clear();
    ISOLAB(path("plan.lin"), 10000, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(MEMNR(ARR::isoleg), 0);
    EXPECT_EQ(TLV::DRAW.labelBlockSize, 0);
    EXPECT_FLOAT_EQ(TLV::DRAW.labelBlockWidth, 0.0f);
    EXPECT_TRUE(screen().boxes.empty());
}

TEST_F(LabelFiles, ObjectFilesAndNamesThatReadNothing) {
    write("plan.lab", joined(goodLabel()));
    write("plan.leg", "0 1 1 4 1 0 line\n");
    int32_t status = -1;
    ISOLAB(path("plan.lin"), 10000, status);
    ASSERT_EQ(TLV::DRAW.labelBlockSize, 10000);

    // A blank name and "tlvtools" change nothing.
    for (const char* name : {"", "   ", "tlvtools"}) {
        ISOLAB(name, 500, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(TLV::DRAW.labelBlockSize, 10000);
        EXPECT_NE(MEMNR(ARR::isolab), 0);
    }
    // An object file has neither, even with files of its stem beside it.
    write("plan.tlo", "");
    ISOLAB(path("plan.tlo"), 10000, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MEMNR(ARR::isolab), 0);
    EXPECT_EQ(MEMNR(ARR::isoleg), 0);
    EXPECT_EQ(TLV::DRAW.labelBlockSize, 0);
}

TEST_F(LabelFiles, AFileThatCannotBeAskedForFails) {
    // A label file that is a link to itself: the file system cannot tell
    // whether it exists.
    std::filesystem::create_symlink(path("plan.lab"), path("plan.lab"));
    dirtyState();
    int32_t status = 0;
    ISOLAB(path("plan.lin"), 10000, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback(), std::vector<std::string>{"isolab"});
    EXPECT_NE(boxText().find("I/O-error during read"), std::string::npos) << boxText();
    EXPECT_NE(boxText().find("plan.lab"), std::string::npos) << boxText();
    // The label block as it was.
    EXPECT_EQ(TLV::DRAW.labelBlockSize, 77);
    ERRORLOGMOD::reset();

    status = 0;
    TLV::ISOLAP(path("plan.lin"), status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback(), std::vector<std::string>{"isolap"});
    EXPECT_EQ(TLV::DRAW.labelBlockSize, 77);
}

TEST_F(LabelFiles, TheQuietReaderOfTheSpooler) {
    // A label already in memory is taken unchecked and switches the block on
    // with size 1; a broken label file beside it is not even read.
    define(ARR::isolab, {"not a label line"});
    write("plan.lab", "broken\n");
    dirtyState();
    int32_t status = -1;
    TLV::ISOLAP(path("plan.lin"), status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(screen().boxes.empty());
    EXPECT_EQ(lines(ARR::isolab), std::vector<std::string>{"not a label line"});
    EXPECT_EQ(TLV::DRAW.labelBlockSize, 1);
    EXPECT_FLOAT_EQ(TLV::DRAW.labelBlockWidth, 0.6f);
    EXPECT_TRUE(cornersUnset());

    // Only a legend beside the graphic: read, but the block stays off.
    MEMDEL(MEMNR(ARR::isolab), status);
    std::filesystem::remove(path("plan.lab"));
    write("plan.leg", "0 1 1 4 1 0 line\n0 1 2 4 1 0 other\n");
    dirtyState();
    TLV::ISOLAP(path("plan.lin"), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lines(ARR::isoleg).size(), 2u);
    EXPECT_EQ(TLV::DRAW.labelBlockSize, 0);
    EXPECT_FLOAT_EQ(TLV::DRAW.labelBlockWidth, 0.0f);

    // A legend that existed before the call switches it on; the file is
    // not read again.
    write("plan.leg", "0 1 1 4 1 0 changed\n");
    TLV::ISOLAP(path("plan.lin"), status);
    EXPECT_EQ(lines(ARR::isoleg).size(), 2u);
    EXPECT_EQ(TLV::DRAW.labelBlockSize, 1);

    // A good label file beside a fresh graphic is read and checked; a broken
    // one shows the message under its own name.
    MEMDEL(MEMNR(ARR::isoleg), status);
    write("good.lab", joined(goodLabel()));
    TLV::ISOLAP(path("good.lin"), status);
    EXPECT_EQ(lines(ARR::isolab).size(), 21u);
    EXPECT_EQ(TLV::DRAW.labelBlockSize, 1);
    MEMDEL(MEMNR(ARR::isolab), status);
    auto broken = goodLabel();
    broken[0] = "n";
    write("bad.lab", joined(broken));
    TLV::ISOLAP(path("bad.lin"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MEMNR(ARR::isolab), 0);
    EXPECT_EQ(TLV::DRAW.labelBlockSize, 0);
    EXPECT_NE(boxText().find("line 1"), std::string::npos) << boxText();
}

TEST_F(LabelFiles, NumberLists) {
    struct Case {
        std::string text;
        int32_t capacity;
        std::vector<float> numbers;
    };
    std::string five;
    for (int k = 1; k <= 500; ++k) five += std::to_string(k) + (k % 10 == 0 ? "\n" : " ");
    std::vector<float> four(400);
    for (int k = 0; k < 400; ++k) four[static_cast<size_t>(k)] = static_cast<float>(k + 1);
    const Case cases[] = {
        {five, 400, four},
        {"12,5 7 x 9\n", 400, {12.5f, 7.0f}},
        {"1\t2\r\n3 levels\n\nno numbers 4\n5", 400, {1, 2, 3, 5}},
        {"", 400, {}},
    };
    for (const auto& c : cases) {
        write("levels.txt", c.text);
        for (bool lay : {false, true}) {
            std::vector<float> values(static_cast<size_t>(c.capacity), -1.0f);
            int32_t count = c.capacity, status = -1;
            if (lay) {
                TLV::ISORDLAY(path("levels.txt"), values, count, 0, status);
            } else {
                TLV::ISORD(path("levels.txt"), values, count, status);
            }
            EXPECT_EQ(status, 0);
            values.resize(static_cast<size_t>(count));
            EXPECT_EQ(values, c.numbers) << c.text.substr(0, 40);
        }
    }
    // A file that cannot be opened: the write-error message with its name.
    std::vector<float> values(5);
    int32_t count = 5, status = 0;
    TLV::ISORD(path("missing.txt"), values, count, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(traceback(), std::vector<std::string>{"isord"});
    EXPECT_NE(boxText().find("I/O-error during write"), std::string::npos) << boxText();
    EXPECT_NE(boxText().find("missing.txt"), std::string::npos) << boxText();
}

}  // namespace
