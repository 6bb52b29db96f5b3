// The tool box's message catalog as data, in both languages: the 13
// sections in catalog order with their messages and lines, the line layout,
// the placeholders as the catalog's own decoder reads them, the widths of
// the source lines and the value words that the English and German texts of
// one message consume; the families of like messages and the texts that
// differ between the languages. Messages as CATMESS shows them are in
// catmess_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "toolbox/base/tlv_caterror.h"

namespace {

// Expected shape of one catalog section, fixed by hand so that an unintended change to the catalog
// fails a test. The table of these rows gives the expected section order and is also the parameter
// list of the per-section tests, which run once for each row and check both languages in turn.
// Those tests parse the catalog's lines into Message records and compare numbers, line counts,
// fields and columns with the row or with the other language. The line counts are kept per
// language because a translation may wrap differently; the numbers are shared.
struct SectionSize {
    const char* name;
    int messages, englishLines, germanLines;
    std::vector<int> numbers;
};

// The order of the rows matters: SectionsInCatalogOrder compares it with both language tables. The
// numbers stand in the order in which the section holds its messages, since they are compared as
// whole lists. Adding or rewrapping a message means changing the line counts, and a new message
// also needs its number here.
const SectionSize kSections[] = {
    {"AREA", 4, 4, 5, {10, 20, 30, 40}},
    {"DBOPEN", 22, 58, 58, {5, 10, 11, 12, 15, 20, 25, 30, 40, 50, 60, 70, 75, 95, 100, 101, 102, 105, 3100, 3101, 3102, 3165}},
    {"EDITOR", 16, 16, 16, {30, 50, 60, 70, 80, 90, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}},
    {"FILNAM", 7, 13, 13, {1, 2, 10, 20, 30, 40, 50}},
    {"DEDADUR", 25, 47, 47, {10, 20, 21, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 151, 160, 170, 180, 190, 610, 611, 3168, 3181}},
    {"GEOISOL", 40, 79, 81, {10, 20, 25, 30, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 161, 162, 180, 190, 200, 210, 220, 310, 320, 330, 610, 611, 620, 630, 640, 641, 650, 660, 661, 670, 671, 672, 673, 674, 675}},
    {"GRAPHIK", 32, 60, 61, {10, 20, 30, 40, 50, 60, 70, 80, 130, 140, 150, 160, 310, 320, 330, 340, 341, 350, 360, 370, 380, 510, 520, 530, 540, 550, 3160, 3161, 3162, 3164, 3420, 3421}},
    {"ORVANTIE", 22, 37, 40, {10, 20, 30, 40, 45, 46, 55, 60, 65, 70, 80, 90, 95, 120, 190, 210, 220, 230, 240, 250, 260, 270}},
    {"TALVERON", 37, 76, 81, {10, 20, 25, 30, 40, 50, 60, 100, 130, 150, 160, 170, 180, 190, 200, 210, 215, 216, 220, 230, 235, 240, 250, 260, 270, 280, 290, 291, 300, 310, 315, 400, 420, 430, 440, 450, 3350}},
    {"TLVTOOLS",
     96,
     233,
     237,
     {10,  20,  30,  50,  70,  80,  90,  100, 110, 120, 160, 170, 175, 176, 180, 190, 200, 210, 220, 230,  300,  305, 306, 310,
      320, 330, 340, 350, 351, 355, 360, 370, 371, 380, 400, 410, 415, 416, 417, 420, 530, 540, 600, 610, 620, 630, 640, 641, 650,  660, 670, 700, 710,
      720, 730, 740, 750, 760, 770, 780, 790, 791, 800, 801, 805, 806, 810, 811, 812, 1810, 1820, 1821, 1830, 1840, 1841, 1850, 1851, 1860, 1870, 1880, 1890, 1900, 1910, 1920, 1930, 1940, 1950, 1951, 3163, 3166, 3167, 3185, 3186, 3400, 3401, 3402}},
    {"REFOPN",
     26,
     41,
     41,
     {8, 12, 14, 20, 24, 32, 36, 40, 52, 56, 60, 80, 88, 92, 94, 96, 98, 102, 104, 110, 120, 130, 140, 200, 3169, 3170}},
    {"SHPTOLIN", 2, 2, 2, {100, 110}},
    {"SOLVER", 14, 25, 26, {10, 20, 30, 40, 50, 60, 70, 80, 100, 110, 120, 130, 140, 150}},
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// SectionSize. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const SectionSize& size, std::ostream* os) {
    *os << size.name;
}

const char* language(bool english) {
    return english ? "en" : "de";
}

// One catalog message. The parser creates it from a first line, so lines holds at least that one,
// with its number and padding still in place; continuation lines follow in order.
struct Message {
    int number = 0;
    std::vector<std::string> lines;  // 80 columns each
};

// True when columns 1 to 6 are blank, which also holds for a wholly blank line. A first line can't
// match, because its kind word starts in column 6.
bool isContinuation(std::string_view line) {
    return line.substr(0, 6).find_first_not_of(' ') == std::string_view::npos;
}

// A first line: the number right-aligned in columns 1-4, column 5 blank and
// from column 6 the kind word with its colon and a blank.
bool isHeader(std::string_view line, int& number) {
    // Index of the first digit: 2 for "  30 Error: ...". Column 5 and the text from column 6 are
    // read without a length check, so a line with something in its first four columns must be at
    // least five long.
    const size_t first = line.substr(0, 4).find_first_not_of(' ');
    if (first == std::string_view::npos || line[4] != ' ') return false;
    number = 0;
    // Runs through to column 4, so a blank after or between the digits is refused and the number
    // has to be right-aligned. "  30" gives 3, then 30. After a refusal the number may hold a
    // partial value and must not be used.
    for (size_t c = first; c < 4; ++c) {
        if (line[c] < '0' || line[c] > '9') return false;
        number = number * 10 + (line[c] - '0');
    }
    // The blank after the colon is part of the match, so a kind word with nothing behind it is no
    // first line. The German texts use the same three words.
    for (const std::string_view word : {"Error: ", "Warning: ", "Information: "})
        if (line.substr(5).starts_with(word)) return true;
    return false;
}

// Splits a section into messages, reporting faults without stopping: the function returns a value,
// and the ASSERT macros work only in void functions. Callers therefore still get a list when the
// section is missing or a line is malformed.
std::vector<Message> sectionMessages(bool english, std::string_view name) {
    bool found = false;
    const auto lines = catalogLinesOf(TLV::toolboxCatalog(), english, name, found);
    EXPECT_TRUE(found) << language(english) << " " << name;
    std::vector<Message> messages;
    for (const auto& line : lines) {
        const std::string at = std::string(language(english)) + " " + std::string(name) + " \"" + line + "\"";
        // Widths are counted in bytes. The lines are in Windows-1252, where an umlaut is a single
        // byte, so bytes equal columns.
        EXPECT_EQ(line.size(), 80u) << at;
        int number = 0;
        if (isContinuation(line)) {
            if (messages.empty())
                ADD_FAILURE() << "continuation before the first message: " << at;
            else
                messages.back().lines.push_back(line);
        } else if (isHeader(line, number)) {
            // The new message becomes the last in the list, and that is where the following
            // continuation lines are added.
            messages.push_back({number, {line}});
        } else {
            ADD_FAILURE() << "malformed first line: " << at;
        }
    }
    return messages;
}

// The result points into the given vector and is valid only while that vector lives. Callers
// passing a temporary must finish with the pointer within the same full expression, as
// trimmedLines does by copying the lines. Null means that no message has the number.
const Message* findMessage(const std::vector<Message>& messages, int number) {
    const auto it = std::find_if(messages.begin(), messages.end(),
                                 [number](const Message& m) { return m.number == number; });
    return it == messages.end() ? nullptr : &*it;
}

// The value words a message consumes, as the catalog's decoder reads its
// fields: "i", "r" (e or f) or "tN" (a text of N words) with the field's
// width. Every field must decode and lie within columns 6 to 72.
std::string valueWords(const Message& m, const std::string& where, bool withWidths) {
    std::string words;
    for (const auto& line : m.lines) {
        // Reset for every line, so a field can't run over a line end.
        size_t open = std::string::npos;
        // Index 5 is column 6; the number and the blank behind it are passed over.
        for (size_t col = 5; col < line.size(); ++col) {
            if (line[col] == '[') {
                EXPECT_EQ(open, std::string::npos) << where << ": \"[\" inside a field";
                open = col;
            } else if (line[col] == ']') {
                if (open == std::string::npos) {
                    ADD_FAILURE() << where << ": \"]\" without \"[\"";
                    // Without an opening bracket there is no field to cut out, and substr with
                    // npos as its start would throw.
                    continue;
                }
                // The index counts from 0, so below 72 means that the closing bracket stands in
                // column 72 at the latest.
                EXPECT_LT(col, 72u) << where << ": a field beyond column 72";
                // Both brackets belong to the field and count in its width: "[ i5]" is five
                // columns wide, "[ i6 ]" six.
                const std::string field = line.substr(open, col - open + 1);
                open = std::string::npos;
                int32_t kind = 0, decimals = 0, status = 0;
                TLV::CATDEC(field, kind, static_cast<int32_t>(field.size()), decimals, status);
                EXPECT_EQ(status, 0) << where << ": field " << field;
                const std::string width = withWidths ? std::to_string(field.size()) : "";
                // With widths, "[ i5]" adds "i5" and without them "i". A text always carries its
                // word count, at four characters a word, rounded up: "[  a8  ]" is 8 columns, (8 -
                // 1) / 4 + 1 = 2 words; ten columns take 3 and 64 take 16.
                if (kind == 1)
                    words += "i" + width + " ";
                else if (kind == 2 || kind == 3)
                    words += "r" + width + " ";
                else
                    words += "t" + std::to_string((field.size() - 1) / 4 + 1) + " ";
            }
        }
        EXPECT_EQ(open, std::string::npos) << where << ": \"[\" without \"]\"";
    }
    return words;
}

// For a blank line find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an empty
// string.
std::string trimmed(const std::string& line) {
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

// Null gives an empty list, so a message that is not found shows up as a mismatch with the
// expected texts and not as a crash.
std::vector<std::string> trimmedLines(const Message* m) {
    std::vector<std::string> lines;
    if (m != nullptr)
        for (const auto& l : m->lines) lines.push_back(trimmed(l));
    return lines;
}

TEST(ToolboxCatalogData, SectionsInCatalogOrder) {
    // Whole lists are compared, so a missing, extra, repeated or moved section fails alike.
    std::vector<std::string> expected;
    for (const auto& s : kSections) expected.emplace_back(s.name);
    for (const bool english : {true, false}) {
        std::vector<std::string> names;
        for (const auto& s : english ? TLV::englishSections() : TLV::germanSections()) names.emplace_back(s.name);
        EXPECT_EQ(names, expected) << language(english);
    }
}

class ToolboxCatalogSection : public ::testing::TestWithParam<SectionSize> {
  protected:
    // Clears the error log after each test, so that nothing a test leaves there reaches the next
    // section's test.
    void TearDown() override { ERRORLOGMOD::reset(); }
    // CATDEC writes a line to the console for some malformed fields; the capture lasts as long as
    // the fixture.
    ConsoleCapture console_;
};

TEST_P(ToolboxCatalogSection, MessagesLinesAndLayout) {
    const SectionSize& size = GetParam();
    for (const bool english : {true, false}) {
        const std::string where = std::string(language(english)) + " " + size.name;
        bool found = false;
        const auto lines = catalogLinesOf(TLV::toolboxCatalog(), english, size.name, found);
        // Counts the catalog's lines before parsing, so a line that the parser refuses is still
        // counted. AREA has 4 lines in English and 5 in German, because message 30 needs a second
        // line there.
        EXPECT_EQ(static_cast<int>(lines.size()), english ? size.englishLines : size.germanLines) << where;
        std::vector<int> numbers;
        for (const auto& m : sectionMessages(english, size.name)) {
            numbers.push_back(m.number);
            EXPECT_LE(m.lines.size(), 3u) << where << " " << m.number;
        }
        EXPECT_EQ(numbers, size.numbers) << where;
    }
}

TEST_P(ToolboxCatalogSection, SourceLinesFitTheLineAndTheCodePage) {
    const char* name = GetParam().name;
    for (const bool english : {true, false}) {
        std::string_view text;
        // A section that is not found leaves the text empty, and the check of its first and last
        // newline then ends the test.
        for (const auto& s : english ? TLV::englishSections() : TLV::germanSections())
            if (s.name == name) text = s.text;
        ASSERT_TRUE(text.starts_with("\n") && text.ends_with("\n")) << language(english) << " " << name;
        // Drops the newline that follows the opening of the text. The closing newline checked
        // above matters to the loop: every find succeeds, and removing a line plus one character
        // never goes past the end.
        text.remove_prefix(1);
        while (!text.empty()) {
            const std::string_view raw = text.substr(0, text.find('\n'));
            // The source is UTF-8, where an umlaut takes two bytes. Only the converted line can be
            // measured in columns.
            const std::string line = CONSOLE::utf8ToCp1252(raw);
            const std::string at = std::string(language(english)) + " " + name + ": \"" + std::string(raw) + "\"";
            EXPECT_LE(line.size(), 80u) << at;
            // A character outside the code page does not survive the way there and back, so the
            // round trip finds it.
            EXPECT_EQ(CONSOLE::cp1252ToUtf8(line), raw) << "not Windows-1252: " << at;
            // A tab would count as one column whatever it shows as, and a carriage return would
            // come from foreign line ends.
            EXPECT_EQ(line.find_first_of("\t\r"), std::string::npos) << at;
            EXPECT_FALSE(line.ends_with(' ')) << at;
            text.remove_prefix(raw.size() + 1);
        }
    }
}

// A message box shows columns 5 to 72 of a line: every word of a message
// lies within them, but for the lines that the tool box's catalogue keeps as
// they are, two of which are shown without their last characters (GEOISOL
// 162 and TLVTOOLS 230 in English).
TEST_P(ToolboxCatalogSection, EveryWordLiesWithinTheShownColumns) {
    const char* name = GetParam().name;
    // Keyed by section and number without the language, so a message listed here is passed over in
    // both languages and with all its lines.
    const std::set<std::pair<std::string, int>> given = {
        {"GEOISOL", 162}, {"TLVTOOLS", 230}, {"TLVTOOLS", 220}, {"TLVTOOLS", 90}, {"DEDADUR", 90}, {"REFOPN", 52}};
    for (const bool english : {true, false}) {
        for (const Message& m : sectionMessages(english, name)) {
            if (given.count({name, m.number}) != 0) continue;
            // Index 72 is column 73, the first one not shown. Only blanks, the padding to 80
            // columns, may stand from there on.
            for (const std::string& line : m.lines)
                EXPECT_EQ(line.find_first_not_of(' ', 72), std::string::npos)
                    << language(english) << " " << name << " " << m.number << ": \"" << trimmed(line) << "\"";
        }
    }
}

// Both languages take the same value words for a message, with the same
// widths: only the integers of ORVANTIE 210 are five columns wide in
// English and six in German.
TEST_P(ToolboxCatalogSection, GermanTwinsConsumeTheSameValueWords) {
    const char* name = GetParam().name;
    const auto english = sectionMessages(true, name);
    const auto german = sectionMessages(false, name);
    // Goes through the German messages only; a number found in English alone is caught by
    // MessagesLinesAndLayout, which holds both languages to one list.
    for (const auto& de : german) {
        const std::string where = std::string(name) + " " + std::to_string(de.number);
        const Message* en = findMessage(english, de.number);
        ASSERT_NE(en, nullptr) << where;
        // Even for this message the kinds and their order are still compared; both sides then read
        // "i i ".
        const bool widthsDiffer = std::string(name) == "ORVANTIE" && de.number == 210;
        EXPECT_EQ(valueWords(de, "de " + where, !widthsDiffer), valueWords(*en, "en " + where, !widthsDiffer))
            << where;
        // Three characters from column 6 are enough to tell the kinds apart: "Err", "War" or
        // "Inf".
        EXPECT_EQ(de.lines[0].substr(5, 3), en->lines[0].substr(5, 3)) << where << ": kind";
    }
}

// The section name becomes part of the test's name, so it must be unique and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Data, ToolboxCatalogSection, ::testing::ValuesIn(kSections),
                         [](const ::testing::TestParamInfo<SectionSize>& info) { return info.param.name; });

TEST(ToolboxCatalogData, FamiliesOfLikeMessages) {
    const std::vector<std::string> sixSections = {"DEDADUR", "GEOISOL", "GRAPHIK", "ORVANTIE", "TALVERON", "TLVTOOLS"};
    for (const bool english : {true, false}) {
        const auto reference = sectionMessages(english, "DEDADUR");
        for (const auto& name : sixSections) {
            const auto messages = sectionMessages(english, name);
            for (const int number : {10, 20, 30}) {
                // A copy for each comparison, since the exception below edits it and the reference
                // must stay as it is for the sections that follow.
                auto expected = trimmedLines(findMessage(reference, number));
                // This one German text has a single blank between the dash and the field where the
                // reference has two. If the reference loses its two blanks, find returns npos and
                // replace throws.
                if (!english && name == "TLVTOOLS" && number == 10) {
                    expected[0].replace(expected[0].find("-  ["), 4, "- [");
                }
                EXPECT_EQ(trimmedLines(findMessage(messages, number)), expected)
                    << language(english) << " " << name << " " << number;
            }
        }
    }
    // The same message stands under a different number in each section, so the comparison below
    // starts behind the number, at column 6.
    const std::map<std::string, int> forbidden = {{"AREA", 10},     {"DEDADUR", 100}, {"GEOISOL", 130},
                                                  {"GRAPHIK", 130}, {"ORVANTIE", 190}, {"TALVERON", 130},
                                                  {"TLVTOOLS", 200}};
    for (const auto& [name, number] : forbidden) {
        const auto en = trimmedLines(findMessage(sectionMessages(true, name), number));
        const auto de = trimmedLines(findMessage(sectionMessages(false, name), number));
        ASSERT_EQ(en.size(), 1u) << name;
        ASSERT_EQ(de.size(), 1u) << name;
        EXPECT_EQ(en[0].substr(5), name == "DEDADUR"
                                        ? "Error: Forbidden path: Please contact the TALVERON authors."
                                        : "Error: Forbidden path: Please contact the veldra authors.")
            << name;
        EXPECT_EQ(de[0].substr(5), "Error: Verbotener Pfad: Wenden Sie sich bitte an das UVTZ!") << name;
    }
    const std::map<std::string, int> userAbort = {{"GEOISOL", 140}, {"ORVANTIE", 120}, {"TALVERON", 100}};
    for (const auto& [name, number] : userAbort) {
        // The number is padded to its four columns, so 140 reads " 140" and the whole first line
        // can be compared.
        EXPECT_EQ(trimmedLines(findMessage(sectionMessages(true, name), number)),
                  std::vector<std::string>{std::string(number < 100 ? "  " : " ") + std::to_string(number) +
                                           " Error: Provocation of an error: user abort."})
            << name;
        EXPECT_EQ(trimmedLines(findMessage(sectionMessages(false, name), number))[0].substr(5),
                  "Error: Provozierung eines Errors: Nutzerabbruch")
            << name;
    }
}

TEST(ToolboxCatalogData, TextsOfTheFoundation) {
    struct Case {
        bool english;
        const char* section;
        int number;
        // Trimmed lines in Windows-1252 bytes. A literal is split after an escape when the next
        // letter is a hex digit, as in "\xDF" "e von", because the escape would otherwise take
        // that letter in.
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {true, "AREA", 30, {"  30 Error: The required memory of [i4] MB is not available."}},
        {false,
         "AREA",
         30,
         {"  30 Error: Die geforderte Hauptspeichergr\xF6\xDF" "e von [i4] MB ist nicht", "            verf\xFCgbar"}},
        {true, "AREA", 40, {"  40 Error: Iarea = 0: Please contact the veldra authors."}},
        {true, "REFOPN", 130, {" 130 Error: Deallocate error, istat = [ i6 ]."}},
        {false, "REFOPN", 130, {" 130 Error: Deallocate fehlgeschlagen, istat = [ i6 ]"}},
        {true, "REFOPN", 110, {" 110 Error: More than 1536 allocates found."}},
        {true,
         "REFOPN",
         140,
         {" 140 Error: Memory address is larger than the value range.", "            Please contact the Veldra authors."}},
        {true,
         "REFOPN",
         88,
         {"  88 Error: I/O-Error file:", "      [                       a64                                    ]"}},
        {true, "FILNAM", 20,
         {"  20 Error: Dataset filname contains an            incorrect line:",
          "      [                      a64                                     ]"}},
        {false, "FILNAM", 30, {"  30 Error: Dateiname [  a8  ] nicht gefunden"}},
        {true, "TALVERON", 30,
         {"  30 Error: I/O-error during write:", "      [                      a64                                     ]"}},
        {false,
         "TALVERON",
         150,
         {" 150 Error: Limnologie ist zu gro\xDF. Es fehlen [ i5] MB.", "            Reduzieren Sie die Anzahl der Zeitschritte",
          "            oder nutzen Sie TALVERON64"}},
        {true, "ORVANTIE", 210, {" 210 Error: The grid points [ i5] and [ i5] have the same coordinates."}},
        {false, "ORVANTIE", 210, {" 210 Error: Die Gitterpunkte [ i6 ], [ i6 ] haben die gleichen", "             Koordinaten"}},
        {true, "EDITOR", 90, {"  90 Warning: Delete memory field [  a8  ] (y/N)?"}},
        {false, "EDITOR", 60, {"  60 Warning: Ende ohne sichern (j/N)?"}},
        {false, "GEOISOL", 150, {" 150 Error: Datenbasis und Triangulation stimmen", "            nicht \xFC" "berein: Restloch [a4]"}},
        {true, "SOLVER", 40, {"  40 Error: Pivot ist too small at [  i7 ]."}},
    };
    // The texts are compared before any value is filled in, so the blanks inside a field count
    // too: "[ i5]" and "[i5 ]" would differ.
    for (const auto& c : cases) {
        EXPECT_EQ(trimmedLines(findMessage(sectionMessages(c.english, c.section), c.number)), c.lines)
            << language(c.english) << " " << c.section << " " << c.number;
    }
}

}  // namespace
