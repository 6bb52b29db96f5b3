// The console line editor, driven by command lines fed through the console
// input: parsing of commands and operands, navigation, editing commands,
// loading and saving texts, and a clean end at the end of input.
#include "foundation/store/edit.h"

#include "tests/support/text_array_fixture.h"
#include "foundation/base/runsettings.h"

namespace {

using EDITMOD::Command;

// A test stores a text, runs the editor on it with a string of command lines, then checks the
// console output and the arrays left in the store. The helpers rely on that order, since each run
// clears the output of the one before.
class EditTest : public TextArrayFixture {
  protected:
    void SetUp() override {
        TextArrayFixture::SetUp();
        EDITMOD::reset();
        RUN.unattended = false;
    }

    // Lines 1..8 holding "line 1" to "line 8".
    void numbered(std::string_view name, int n = 8) {
        // The text ends with its own line number, so a line that was moved or copied still shows
        // where it came from.
        std::vector<std::string> lines;
        for (int k = 1; k <= n; ++k) lines.push_back("line " + std::to_string(k));
        textArray(name, lines);
    }

    // Runs the editor on the name with the given command lines.
    int32_t edit(std::string_view name, const std::string& commands, int32_t start = 0) {
        // The commands must be fed before the call, which reads them from the console. Clearing
        // the output makes output() and mentions() speak of this run alone.
        console_.feed(commands);
        clearOutput();
        int32_t status = 0;
        EDIT(name, start, status);
        return status;
    }

    // The output without the command prompts.
    std::string screen() const {
        // The prompt is 11 characters long. After an erase the search goes on at the same
        // position, because the next prompt may now begin right there.
        std::string text = output();
        for (size_t p = text.find(" command - "); p != std::string::npos; p = text.find(" command - ", p))
            text.erase(p, 11);
        return text;
    }

    // The number is right-aligned in four columns: 30 is looked for as "Message   30 in EDITOR",
    // 160 as "Message  160 in EDITOR". It must not have more than four digits, as the padding
    // width is unsigned.
    bool mentions(int32_t message) const {
        const std::string n = std::to_string(message);
        return output().find("Message " + std::string(4 - n.size(), ' ') + n + " in EDITOR") !=
               std::string::npos;
    }
    // The search moves on by one character, so overlapping finds count: a row of 65 dashes would
    // hold 64 dashes twice.
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
        return n;
    }
};

TEST_F(EditTest, CommandLinesAndOperands) {
    struct Case {
        std::string line;
        Command type;
        std::string operand;  // trimmed
    };
    // The command takes two characters after any leading blanks, in either case, and the operand
    // is what follows. So "copy 3 5" leaves "py 3 5", and "d 2" leaves "2" without a blank.
    // "catalogue" comes back as an input of *memcat*, and a leading number means overwriting that
    // line.
    const std::vector<Case> cases{{"co 3 5", Command::Copy, " 3 5"},
                                  {"copy 3 5", Command::Copy, "py 3 5"},
                                  {"input name", Command::Input, "put name"},
                                  {"insert 4", Command::Input, "sert 4"},
                                  {"  B", Command::Bottom, ""},
                                  {"catalogue", Command::Input, " *memcat*"},
                                  {"DE *", Command::Delete, " *"},
                                  {"d 2", Command::Down, "2"},
                                  {"12 new text", Command::Overwrite, "new text"}};
    for (const Case& c : cases) {
        console_.feed(c.line + "\n");
        Command type{};
        std::string number, operand;
        int32_t status = 0;
        EDITKO(type, number, operand, status);
        EXPECT_EQ(type, c.type) << c.line;
        // For an operand that is empty or all blanks find_last_not_of gives npos, and adding 1
        // wraps to 0, so the comparison sees an empty string.
        EXPECT_EQ(operand.substr(0, operand.find_last_not_of(' ') + 1), c.operand) << c.line;
        if (type == Command::Overwrite) {
            // The line number comes back as text, right-aligned in six columns.
            EXPECT_EQ(number, "    12");
        }
    }
    // Lines that are no command are reported and the next one is read.
    console_.feed("list\n\n1234567 x\nt\n");
    clearOutput();
    Command type{};
    std::string number, operand;
    int32_t status = 0;
    EDITKO(type, number, operand, status);
    EXPECT_EQ(type, Command::Top);
    // One message each for "list", the empty line and "1234567 x", whose number has seven digits.
    // The "t" after them is the command returned.
    EXPECT_EQ(count(output(), "Message  160 in EDITOR"), 3u);
    // The input is used up by now, and this shows as a command type of its own.
    EDITKO(type, number, operand, status);
    EXPECT_EQ(type, Command::EndOfInput);
}

// Tests the two operand parsers directly: EDITNU takes the leading numbers off the operand, EDITTX
// splits the rest into two texts.
TEST_F(EditTest, NumbersAndTexts) {
    struct Numbers {
        std::string operand;
        int32_t n1, n2, n3;
        std::string rest;
    };
    // A single number serves as both first and last line, and a missing third number is -1. With 9
    // passed in, "*" gives 9, 9 and 0. A first number of -1 means that no usable number was found:
    // an empty operand, seven digits, or a digit followed by a letter.
    for (const Numbers& c : std::vector<Numbers>{{" 3", 3, 3, -1, ""},
                                                 {"3 5 7 'x'", 3, 5, 7, "'x'"},
                                                 {" 3 'a' 'b'", 3, 3, -1, "'a' 'b'"},
                                                 {"* 'a'", 9, 9, 0, " 'a'"},
                                                 {"", -1, 0, 0, ""},
                                                 {"1234567", -1, 0, 0, ""},
                                                 {"3x", -1, 0, 0, ""}}) {
        std::string operand = c.operand;
        int32_t n1 = 0, n2 = 0, n3 = 0, status = 0;
        EDITNU(operand, n1, n2, n3, 9, status);
        EXPECT_EQ(n1, c.n1) << c.operand;
        // Without a first number the other results are not compared.
        if (c.n1 == -1) continue;
        EXPECT_EQ(n2, c.n2) << c.operand;
        EXPECT_EQ(n3, c.n3) << c.operand;
        EXPECT_EQ(operand, c.rest) << c.operand;
    }
    struct Texts {
        std::string operand, first, second;
        bool ok;
    };
    // Single quotes enclose a text, and a doubled one inside stands for one: 'it''s' gives it's. A
    // text without them ends at the blank, and double quotes are ordinary characters. A quote left
    // open makes the call return false with both texts empty.
    for (const Texts& c : std::vector<Texts>{{" 'it''s' next", "it's", "next", true},
                                             {"word \"q\"", "word", "\"q\"", true},
                                             {"'a b' ''", "a b", "", true},
                                             {"", "", "", true},
                                             {"'abc", "", "", false}}) {
        clearOutput();
        std::string first, second;
        int32_t l1 = 0, l2 = 0, status = 0;
        EXPECT_EQ(EDITTX(c.operand, first, l1, second, l2, status), c.ok) << c.operand;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(l1, static_cast<int32_t>(c.first.size()));
        EXPECT_EQ(second, c.second);
        // Message 190 must appear for the open quote and for no other case.
        EXPECT_EQ(mentions(190), !c.ok);
    }
}

TEST_F(EditTest, ListingAndNavigation) {
    numbered("txt", 7);
    EXPECT_EQ(edit("txt", "l\nu 2\nd\nl 5 99\nd 9\nb\nt\nq\n"), 0);
    const std::string out = screen();
    EXPECT_NE(out.find("      1 line 1\n"), std::string::npos);
    EXPECT_NE(out.find("      7 line 7\n      5 line 5\n      6 line 6\n"), std::string::npos);
    EXPECT_NE(out.find("      5 line 5\n      6 line 6\n      7 line 7\n      7 line 7\n      7 line 7\n"
                       "      1 line 1\n"),
              std::string::npos);
    // One prompt for each of the eight commands, "q" included.
    EXPECT_EQ(count(output(), " command - "), 8u);
    EXPECT_EQ(MEMNR("*editor*"), 0);  // the working copy goes at the end
}

TEST_F(EditTest, HelpAndFind) {
    numbered("txt", 7);
    EXPECT_EQ(edit("txt", "h\nf 'LINE 6'\nt\nf 2 4 '3'\nf 'nowhere'\nq\n"), 0);
    const std::string out = screen();
    EXPECT_NE(out.find("\n Kommando : Eingabe               Kommando : Eingabe\n"), std::string::npos);
    EXPECT_NE(out.find("\n            w full_pathname\n " + std::string(64, '-') + "\n"), std::string::npos);
    EXPECT_EQ(count(out, std::string(64, '-')), 3u);
    EXPECT_NE(out.find("      6 line 6\n      1 line 1\n      3 line 3\n"), std::string::npos);
}

TEST_F(EditTest, EndOfInputLeavesCleanlyAndRestoresTheSwitch) {
    numbered("txt");
    // Set before the run, so that a switch cleared by the editor and not put back would be
    // noticed.
    INSTALL.binaryArrayFiles = true;
    // A modified text at the end of input: no endless question loop.
    EXPECT_EQ(edit("txt", "de 1\ne\n"), 0);
    EXPECT_TRUE(INSTALL.binaryArrayFiles);
    EXPECT_EQ(MEMNR("*editor*"), 0);
    EXPECT_EQ(lines("txt").size(), 8u);  // not saved
    // With neither a name nor any input the editor still ends with status 0.
    EXPECT_EQ(edit("", ""), 0);
}

TEST_F(EditTest, EditingCommands) {
    struct Case {
        std::string commands;
        std::vector<std::string> expected;
        std::string shown;  // the last line shown before the save
    };
    const std::vector<Case> cases{
        {"co 2 4 0\n",
         {"line 2", "line 3", "line 4", "line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "line 7",
          "line 8"},
         "      3 line 4"},
        {"co 2 4 3\n", {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8"}, ""},
        {"co 2 4 4\n",
         {"line 1", "line 2", "line 3", "line 4", "line 2", "line 3", "line 4", "line 5", "line 6", "line 7",
          "line 8"},
         "      7 line 4"},
        {"m 5 6 1\n",
         {"line 1", "line 5", "line 6", "line 2", "line 3", "line 4", "line 7", "line 8"},
         "      3 line 6"},
        {"m 2 3 6\n",
         {"line 1", "line 4", "line 5", "line 6", "line 2", "line 3", "line 7", "line 8"},
         "      6 line 3"},
        {"de 3\n", {"line 1", "line 2", "line 4", "line 5", "line 6", "line 7", "line 8"}, "      2 line 2"},
        {"de *\n", {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "line 7"}, "      7 line 7"},
        {"2 replaced\n",
         {"line 1", "replaced", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8"},
         ""},
        {"i 1\nnew a\nBlAnC\n\n",
         {"line 1", "new a", "", "line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8"},
         "      3  "},
        {"c 1 8 'LINE' 'L'\n", {"L 1", "L 2", "L 3", "L 4", "L 5", "L 6", "L 7", "L 8"}, "      8 L 8"},
    };
    for (const Case& c : cases) {
        EDITMOD::reset();
        ERRORLOGMOD::reset();  // no repeated message held back
        numbered("txt");
        // The "s" stores the text back under its name; without it the comparison below would see
        // the old lines.
        EXPECT_EQ(edit("txt", c.commands + "s\ne\n"), 0) << c.commands;
        EXPECT_EQ(lines("txt"), c.expected) << c.commands;
        if (!c.shown.empty()) {
            // The last line shown by the command must stand directly before the message of the
            // save. Cases with nothing to check leave the string empty.
            EXPECT_NE(screen().find(c.shown + "\n\n Message   30 in EDITOR"), std::string::npos)
                << c.commands;
        }
        int32_t status = 0;
        // Removes the array so that the next case defines it afresh with eight lines.
        MEMDEL(MEMNR("txt"), status);
    }
}

TEST_F(EditTest, RefusedEditsAndWarnings) {
    numbered("txt");
    EXPECT_EQ(edit("txt", "co 2 4 3\nm 2 4 3\n0 x\n9 x\nf\nc 1 1 'abc\nq\n"), 0);
    EXPECT_EQ(count(output(), "Message  130 in EDITOR"), 2u);
    EXPECT_EQ(count(output(), "Message  180 in EDITOR"), 3u);
    EXPECT_TRUE(mentions(190));
    EXPECT_GT(MEMNR("&edimov&"), 0);  // a refused move keeps its lines aside

    // Without text the commands ask for one first.
    EXPECT_EQ(edit("", "b\nde 1\ns\nq\n"), 0);
    EXPECT_EQ(count(output(), "Message  170 in EDITOR"), 2u);
}

TEST_F(EditTest, ChangesPerLine) {
    textArray("txt", {"aaaa", std::string(12, 'a'), std::string(10, 'a'), "Xylophone x"});
    EXPECT_EQ(edit("txt", "c 1 3 'a' 'bb'\nc 4 'x' 'Z'\ns\ne\n"), 0);
    const auto got = lines("txt");
    EXPECT_EQ(got[0], "bbbbbbbb");
    EXPECT_EQ(got[1], std::string(20, 'b') + "aa");
    EXPECT_EQ(got[2], std::string(20, 'b'));
    EXPECT_EQ(got[3], "Zylophone Z");
    EXPECT_EQ(count(output(), "Message  140 in EDITOR"), 2u);
}

TEST_F(EditTest, DeletingEverything) {
    numbered("txt", 5);
    // All five lines go, so "b" and "t" have no line to move to. The editor carries on and shows a
    // notice in place of a line.
    EXPECT_EQ(edit("txt", "de 1 5\nb\nt\nq\n"), 0);
    EXPECT_NE(output().find("      1 No lines available\n"), std::string::npos);
    EXPECT_EQ(count(output(), "      0 No lines available\n"), 2u);
}

TEST_F(EditTest, InsertIntoAFullWorkingCopy) {
    numbered("one", 1);  // room for 101 lines
    std::string commands = "i\n";
    // One line is there, so x0 to x99 fill the 100 free places. x100 and x101 are too many and
    // give message 110 each; the empty line added below ends the input.
    for (int k = 0; k < 102; ++k) commands += "x" + std::to_string(k) + "\n";
    EXPECT_EQ(edit("one", commands + "\ns\ne\n"), 0);
    EXPECT_EQ(count(output(), "Message  110 in EDITOR"), 2u);
    EXPECT_EQ(lines("one").size(), 101u);
}

TEST_F(EditTest, InputOutputAndSave) {
    numbered("first", 3);
    textArray("second", {"other"});
    // A name the store lacks: the text stays, and "s" stores it under that name.
    EXPECT_EQ(edit("first", "in nosuch\ns\ne\n"), 0);
    EXPECT_TRUE(mentions(200));
    EXPECT_EQ(lines("nosuch"), (std::vector<std::string>{"line 1", "line 2", "line 3"}));

    // "in" replaces the text being edited, so "copy" receives the line of "second" and not the
    // three of "first".
    EXPECT_EQ(edit("first", "in second\no copy\ne\n"), 0);
    EXPECT_NE(output().find("      1 other\n"), std::string::npos);
    EXPECT_EQ(lines("copy"), std::vector<std::string>{"other"});
    // The stored array has the size of the text, without the spare lines of the working copy.
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("copy")).d1, 1);

    // The catalogue listing is shown but not saved back; "o" stores it.
    EXPECT_EQ(edit("", "ca\ns\no listing\ne\n"), 0);
    EXPECT_GT(MEMNR("listing"), 0);
    EXPECT_EQ(lines("listing").size(), lines("*memcat*").size());
}

TEST_F(EditTest, TheWorkingCopyIsNoPlaceToSaveIn) {
    numbered("txt", 3);
    const std::string file = (tempDir() / "out.txt").string();
    // "w" puts a staging array above the working copy first.
    EXPECT_EQ(edit("txt", "w " + file + "\nin *editor*\ns\no *EDITOR*\ni 3\nnew\n\no result\ne\n"), 0);
    // "in *editor*" and "o *EDITOR*" are refused, so the reserved name is recognised in either
    // case.
    EXPECT_EQ(count(output(), "Message  160 in EDITOR"), 2u);
    // Message 110 would mean that the working copy had no room for the inserted line.
    EXPECT_FALSE(mentions(110));
    EXPECT_EQ(lines("result"), (std::vector<std::string>{"line 1", "line 2", "line 3", "new"}));

    // A header line naming the working copy is refused as well.
    textArray("typed", {MEMORYMOD::headerLine("*editor*", kInteger, 4, {2, 0, 0, 0}, false), "1 2"});
    EXPECT_EQ(edit("typed", "s\no *editor*\no ints\ne\n"), 0);
    // Here "s" is refused too, as it takes its target from the header line. "o ints" then stores
    // the same text under a permitted name.
    EXPECT_EQ(count(output(), "Message  160 in EDITOR"), 2u);
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("ints")).typeLength, 300004);
}

TEST_F(EditTest, AWorkingCopyLeftBehindIsNoText) {
    numbered("*editor*", 3);
    EXPECT_EQ(edit("*editor*", "b\nq\n"), 0);
    // The same message as in a run without any text, although an array of the given name exists.
    EXPECT_TRUE(mentions(170));
    EXPECT_EQ(MEMNR("*editor*"), 0);
}

TEST_F(EditTest, ATextWithoutLinesIsNotSaved) {
    numbered("txt", 2);
    const std::string file = (tempDir() / "none.txt").string();
    // Both lines are deleted, then "s", "o" and "w" are each refused with message 170. The "y"
    // answers the question that "e" asks because the changed text is not saved.
    EXPECT_EQ(edit("txt", "de 1 2\ns\no other\nw " + file + "\ne\ny\n"), 0);
    EXPECT_EQ(count(output(), "Message  170 in EDITOR"), 3u);
    EXPECT_EQ(lines("txt").size(), 2u);
    EXPECT_EQ(MEMNR("other"), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(EditTest, TypedArraysThroughTheirTextForm) {
    const int32_t r = define("vals", kReal, 4, 3);
    const std::vector<float> values{1.0f, 2.0f, 3.0f};
    int32_t status = 0;
    MEMWTR(r, values, status);
    // Line 2 holds the values; overwrite it, then save into the typed array.
    EXPECT_EQ(edit("vals", "2 7 8 9\ns\ne\n"), 0);
    std::vector<float> got(3);
    MEMRDR(MEMNR("vals"), got, status);
    EXPECT_EQ(got, (std::vector<float>{7.0f, 8.0f, 9.0f}));
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("vals")).typeLength, 400004);

    // Output under another name puts that name into the header.
    EXPECT_EQ(edit("vals", "o other\ne\n"), 0);
    // Stops the test if the array is missing, since the next line uses its number.
    ASSERT_GT(MEMNR("other"), 0);
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("other")).typeLength, 400004);

    // A damaged value line: the save fails with its message, the editor goes on.
    EXPECT_EQ(edit("vals", "2 7 x 9\ns\ne\n"), 0);
    EXPECT_NE(output().find("Message   94 in REFOPN"), std::string::npos);
    // The values of the earlier save must still be there: the failed one has not replaced them in
    // part.
    MEMRDR(MEMNR("vals"), got, status);
    EXPECT_EQ(got, (std::vector<float>{7.0f, 8.0f, 9.0f}));
}

TEST_F(EditTest, ReadAndWriteFiles) {
    const auto dir = tempDir();
    const std::string file = (dir / "Notes.txt").string();
    numbered("txt", 3);
    INSTALL.binaryArrayFiles = true;
    EXPECT_EQ(edit("txt", "w " + file + "\ne\n"), 0);
    EXPECT_TRUE(mentions(30));
    EXPECT_TRUE(INSTALL.binaryArrayFiles);
    std::string content = fileContent(file);
    EXPECT_EQ(content.substr(0, 2), "* ");  // a text file, whatever the switch says
    // Lines in the file end with carriage return and line feed.
    EXPECT_NE(content.find("\r\nline 3\r\n"), std::string::npos);

    // Read it, change it, save back to the file.
    EXPECT_EQ(edit("", "r " + file + "\n2 changed\ns\ne\n"), 0);
    EXPECT_NE(output().find("      1 line 1\n"), std::string::npos);
    content = fileContent(file);
    EXPECT_NE(content.find("\r\nchanged\r\n"), std::string::npos);

    // Declining "Read without save" keeps the text but forgets the file.
    EXPECT_EQ(edit("", "r " + file + "\n1 edited\nr " + file + "\nn\ns\ne\ny\n"), 0);
    content = fileContent(file);
    EXPECT_EQ(content.find("edited"), std::string::npos);
    // Message 30 reports a save. Its absence shows that "s" had no file left to write to, which is
    // also why "e" has to be answered with "y".
    EXPECT_FALSE(mentions(30));

    // A file that cannot be read stops the command only.
    EXPECT_EQ(edit("", "r " + (dir / "missing").string() + "\nq\n"), 0);
    EXPECT_NE(output().find("Message   88 in REFOPN"), std::string::npos);
}

TEST_F(EditTest, AFailingStoreOperationEndsTheEditor) {
    int32_t status = 0;
    // Closes the store and releases the area that the fixture opened, so that a store with a pool
    // of only 200 words can take their place.
    MEMCLS(status);
    AREAREL(status);
    AREA::reset();
    openStore(200);
    numbered("txt", 20);  // its working copy needs more than the pool holds
    // Set after the text is stored, so that the failure meets the editor's working copy and not
    // the preparation of the test.
    MEMALLOCMOD::state().forcedStatus = 41;
    INSTALL.binaryArrayFiles = true;
    EXPECT_GT(edit("txt", "q\n"), 0);
    // The switch must be put back on the failing way out as well.
    EXPECT_TRUE(INSTALL.binaryArrayFiles);
    // The editor is the outermost routine, so its name comes last in the trace.
    EXPECT_EQ(traceback().back(), "edit");
}

}  // namespace
