// The whole message catalog as data, in both languages: the 32 sections in
// catalog order with their sizes, the line layout, the placeholders as the
// catalog decodes them, the widths of the source lines and the value words
// that the English and German texts of one message consume; texts that
// differ between the languages, and a few behaviours of the text providers
// that the data alone does not show. Messages shown through CATMESS are in
// catalog_shown_test.cpp.
//
// Each section is its own test case (Data/CatalogSection.<Check>/<NAME>), so a
// section that is missing or wrong shows up by name.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/catertxt.h"
#include "foundation/base/console.h"
#include "tests/support/console_capture.h"
#include "foundation/base/routine.h"
#include "foundation/base/value_ranges.h"

namespace {

struct SectionSize {
    const char* name;
    int englishMessages, englishLines, germanMessages, germanLines;
};

// All sections in catalog order with their sizes.
constexpr SectionSize kSections[] = {
    {"AREA", 4, 4, 4, 5},         {"BINWRITE", 4, 4, 4, 4},     {"BGVIER", 25, 61, 23, 57},
    {"BRVIER", 11, 29, 11, 29},   {"CROUT", 2, 2, 2, 2},        {"CONTRL", 18, 24, 9, 11},
    {"DBOPEN", 22, 54, 22, 54},   {"DIVIER", 17, 41, 17, 43},   {"EDITOR", 16, 16, 16, 16},
    {"FILNAM", 8, 20, 7, 19},     {"VELDRA", 40, 208, 40, 223}, {"DEDADUR", 10, 12, 10, 12},
    {"GEOISOL", 33, 70, 33, 73},  {"GRAPHIK", 9, 13, 9, 13},    {"INPUT", 337, 608, 336, 620},
    {"ORVANTIE", 16, 22, 16, 24}, {"OUTPUT", 26, 59, 26, 63},   {"PAVIER", 28, 66, 28, 69},
    {"TALVERON", 16, 26, 16, 29}, {"TLVTOOLS", 11, 18, 11, 18}, {"PIDENT", 26, 67, 26, 68},
    {"PIVIER", 11, 26, 11, 22},   {"PTVIER", 11, 33, 11, 34},     {"RAVIER", 14, 35, 14, 35},
    {"REFOPN", 30, 47, 30, 48},   {"RGVIER", 8, 15, 8, 15},       {"RWALK", 17, 51, 17, 52},
    {"SOLVER", 14, 25, 14, 26},   {"SOVIER", 45, 136, 45, 139},   {"SPOOL", 19, 52, 19, 54},
    {"TRANS", 35, 93, 35, 94},    {"WALK", 12, 18, 12, 19},
};

void PrintTo(const SectionSize& size, std::ostream* os) {
    *os << size.name;
}

constexpr int total(int SectionSize::*field) {
    int sum = 0;
    for (const auto& s : kSections) sum += s.*field;
    return sum;
}
static_assert(std::size(kSections) == 32);
static_assert(total(&SectionSize::englishMessages) == 895 && total(&SectionSize::englishLines) == 1955);
static_assert(total(&SectionSize::germanMessages) == 882 && total(&SectionSize::germanLines) == 1990);

// The placeholder formats that the catalog's texts use.
const std::set<std::string> kFormats = {
    "a4",    "a6",    "a7",    "a8",    "a10",  "a11",  "a12",  "a13",  "a15",  "a16",  "a24",
    "a32",   "a40",   "a48",   "a64",   "i4",    "i5",   "i6",   "i7",   "i8",   "i12",  "e10.3",
    "e12.5", "f6.1",  "f6.2",  "f6.3",  "f6.4", "f7.1", "f7.2", "f8.1", "f8.2", "f10.1", "f10.2",
    "f11.1", "f11.4", "f12.2", "f12.3", "r10",  "r12",  "r16",  "r17",  "t4",   "t7",   "t8",   "t10",  "t12",  "t13",  "t14",
};

// The only German message whose kind differs from its English twin.
const std::set<std::pair<std::string, int>> kKindDiffers = {{"DIVIER", 40}};

// The only section that writes a blank before the colon of the kind word
// ("Error :") in some of its messages, in German only.
bool blankBeforeColon(bool english, std::string_view name) {
    return !english && name == "PAVIER";
}

const char* language(bool english) {
    return english ? "en" : "de";
}

struct Message {
    int number = 0;
    char kind = ' ';                 // column 6 of the header line
    std::vector<std::string> lines;  // 81 columns each
};

bool isContinuation(std::string_view line) {
    return line.substr(0, 6).find_first_not_of(' ') == std::string_view::npos;
}

// A header line: the number right-aligned in columns 1-4, column 5 blank and
// from column 6 the kind word with its colon and a blank (a blank may also
// stand before the colon where blankBeforeColon allows it).
bool isHeader(std::string_view line, bool blankColonAllowed, int& number) {
    const std::string_view digits = line.substr(0, 4);
    const size_t first = digits.find_first_not_of(' ');
    if (first == std::string_view::npos || line.size() < 6 || line[4] != ' ') return false;
    number = 0;
    for (size_t c = first; c < 4; ++c) {
        if (digits[c] < '0' || digits[c] > '9') return false;
        number = number * 10 + (digits[c] - '0');
    }
    const std::string_view text = line.substr(5);
    for (const std::string_view word : {"Error", "Warning", "Information"})
        if (text.starts_with(word)) {
            const std::string_view rest = text.substr(word.size());
            return rest.starts_with(": ") || (blankColonAllowed && rest.starts_with(" : "));
        }
    return false;
}

// Splits a section's lines into messages; every line must be a header line
// or a continuation line of a message.
std::vector<Message> messagesOf(std::span<const std::string> lines, bool english, std::string_view name) {
    const std::string where = std::string(language(english)) + " " + std::string(name);
    std::vector<Message> messages;
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const std::string at = where + " line " + std::to_string(k + 1) + " \"" + line + "\"";
        EXPECT_EQ(line.size(), 81u) << at;
        if (isContinuation(line)) {
            if (messages.empty())
                ADD_FAILURE() << "continuation line before the first message: " << at;
            else
                messages.back().lines.push_back(line);
            continue;
        }
        int number = 0;
        if (!isHeader(line, blankBeforeColon(english, name), number)) {
            ADD_FAILURE() << "malformed header line: " << at;
            continue;
        }
        messages.push_back({number, line[5], {line}});
    }
    return messages;
}

std::vector<Message> sectionMessages(bool english, std::string_view name) {
    bool found = false;
    const auto lines = catalogSectionLines(english, name, found);
    EXPECT_TRUE(found) << language(english) << " " << name;
    return messagesOf(lines, english, name);
}

const Message* findMessage(const std::vector<Message>& messages, int number) {
    const auto it = std::find_if(messages.begin(), messages.end(),
                                 [number](const Message& m) { return m.number == number; });
    return it == messages.end() ? nullptr : &*it;
}

// The format of one placeholder "[" ... "]" ("i5", "f6.2", ...), or "" when
// the field is malformed: the catalog's own decoder must accept it (a kind
// letter, a width equal to the field's columns with its brackets) and the
// format, written between blanks only, must be one that the catalog uses.
std::string fieldFormat(std::string_view field) {
    int32_t kind = 0, decimals = 0, status = 0;
    ERRORLOGMOD::CATDEC(field, kind, static_cast<int32_t>(field.size()), decimals, status);
    if (status != 0 || kind < 1 || kind > 6) return "";
    const std::string_view inner = field.substr(1, field.size() - 2);
    const size_t first = inner.find_first_not_of(' ');
    const std::string format(inner.substr(first, inner.find_last_not_of(' ') + 1 - first));
    return kFormats.count(format) ? format : "";
}

// The value words a message consumes, in order: "i" an integer, "r" a real,
// "tN" a text of N words. A malformed field (see fieldFormat) or an unpaired
// bracket fails the test.
std::string valueWords(const Message& m, const std::string& where) {
    std::string words;
    for (const auto& line : m.lines) {
        size_t open = std::string::npos;
        for (size_t col = 5; col < line.size(); ++col) {
            if (line[col] == '[') {
                EXPECT_EQ(open, std::string::npos) << where << ": \"[\" inside a field: \"" << line << "\"";
                open = col;
                continue;
            }
            if (line[col] != ']') continue;
            if (open == std::string::npos) {
                ADD_FAILURE() << where << ": \"]\" without \"[\": \"" << line << "\"";
                continue;
            }
            const std::string field = line.substr(open, col - open + 1);
            open = std::string::npos;
            const std::string format = fieldFormat(field);
            if (format.empty()) {
                ADD_FAILURE() << where << ": malformed field " << field;
                continue;
            }
            if (format[0] == 'i')
                words += "i ";
            else if (format[0] == 'e' || format[0] == 'f')
                words += "r ";
            else
                words += "t" + std::to_string((field.size() - 1) / 4 + 1) + " ";
        }
        EXPECT_EQ(open, std::string::npos) << where << ": \"[\" without \"]\": \"" << line << "\"";
    }
    return words;
}

std::string_view rawText(bool english, std::string_view name) {
    for (const auto& s : english ? englishCatalog() : germanCatalog())
        if (s.name == name) return s.text;
    return {};
}

// ---------------------------------------------------------------------------
// The section list

TEST(CatalogData, SectionListInCatalogOrder) {
    std::vector<std::string> expected;
    for (const auto& s : kSections) expected.emplace_back(s.name);
    for (const bool english : {true, false}) {
        std::vector<std::string> names;
        for (const auto& s : english ? englishCatalog() : germanCatalog()) names.emplace_back(s.name);
        std::string missing;
        for (const auto& name : expected)
            if (std::find(names.begin(), names.end(), name) == names.end()) missing += " " + name;
        EXPECT_EQ(missing, "") << language(english) << ": sections missing";
        EXPECT_EQ(names, expected) << language(english);
    }
}

TEST(CatalogData, TotalsOverAllSections) {
    for (const bool english : {true, false}) {
        size_t messages = 0, lines = 0;
        for (const auto& s : english ? englishCatalog() : germanCatalog()) {
            bool found = false;
            const auto sectionLines = catalogSectionLines(english, s.name, found);
            lines += sectionLines.size();
            messages +=
                static_cast<size_t>(std::count_if(sectionLines.begin(), sectionLines.end(),
                                                  [](const std::string& l) { return !isContinuation(l); }));
        }
        EXPECT_EQ(messages, english ? 895u : 882u) << language(english);
        EXPECT_EQ(lines, english ? 1955u : 1990u) << language(english);
    }
}

// ---------------------------------------------------------------------------
// One section in both languages

class CatalogSection : public ::testing::TestWithParam<SectionSize> {};

TEST_P(CatalogSection, SizesAndLayout) {
    const SectionSize& size = GetParam();
    for (const bool english : {true, false}) {
        const std::string where = std::string(language(english)) + " " + size.name;
        bool found = false;
        const auto lines = catalogSectionLines(english, size.name, found);
        ASSERT_TRUE(found) << where << ": section missing";
        EXPECT_EQ(static_cast<int>(lines.size()), english ? size.englishLines : size.germanLines) << where;
        // The messages past the line array of a section are never found.
        EXPECT_LE(lines.size(), std::tuple_size_v<CatalogLines>) << where;
        const auto messages = messagesOf(lines, english, size.name);
        EXPECT_EQ(static_cast<int>(messages.size()), english ? size.englishMessages : size.germanMessages)
            << where;
        std::set<int> numbers;
        for (const auto& m : messages) {
            EXPECT_TRUE(numbers.insert(m.number).second) << where << ": number " << m.number << " twice";
            EXPECT_LE(m.lines.size(), 25u) << where << " " << m.number;
        }
    }
}

TEST_P(CatalogSection, SourceLinesFitTheLineAndTheCodePage) {
    const char* name = GetParam().name;
    for (const bool english : {true, false}) {
        std::string_view text = rawText(english, name);
        ASSERT_FALSE(text.empty()) << language(english) << " " << name << ": section missing";
        EXPECT_TRUE(text.starts_with("\n") && text.ends_with("\n")) << language(english) << " " << name;
        text.remove_prefix(1);
        while (!text.empty()) {
            const size_t end = text.find('\n');
            const std::string_view raw = text.substr(0, end);
            const std::string line = CONSOLE::utf8ToCp1252(raw);
            EXPECT_LE(line.size(), 81u) << language(english) << " " << name << ": \"" << raw << "\"";
            EXPECT_EQ(CONSOLE::cp1252ToUtf8(line), raw)
                << language(english) << " " << name << ": not Windows-1252: \"" << raw << "\"";
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c != '\t' && c != '\r'; }))
                << language(english) << " " << name << ": control character in \"" << raw << "\"";
            EXPECT_FALSE(line.ends_with(' '))
                << language(english) << " " << name << ": trailing blank in \"" << raw << "\"";
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
    }
}

TEST_P(CatalogSection, GermanTwinsConsumeTheSameValueWords) {
    const char* name = GetParam().name;
    const auto english = sectionMessages(true, name);
    const auto german = sectionMessages(false, name);
    for (const auto& en : english)
        valueWords(en, std::string("en ") + name + " " + std::to_string(en.number));
    for (const auto& de : german) {
        const std::string where = std::string(name) + " " + std::to_string(de.number);
        const Message* en = findMessage(english, de.number);
        if (en == nullptr) {
            ADD_FAILURE() << where << ": German message without an English twin";
            continue;
        }
        EXPECT_EQ(valueWords(de, "de " + where), valueWords(*en, "en " + where)) << where;
        if (kKindDiffers.count({name, de.number}) == 0) {
            EXPECT_EQ(de.kind, en->kind) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Data, CatalogSection, ::testing::ValuesIn(kSections),
                         [](const ::testing::TestParamInfo<SectionSize>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Texts that differ between the languages

// The layering and vertical distance messages of the parameter step take
// the cells in words, with the values of the build's (DIVIER 100 and 110,
// whose callers give each cell's column, row, layer, magnifier and
// sub-cell), and no text field: no routine has a cell's 12-character key to
// fill one with.
TEST(CatalogData, TheParameterStepsLayeringMessagesTakeTheBuildsCellWords) {
    for (const bool english : {true, false}) {
        const auto step = sectionMessages(english, "PTVIER");
        const auto build = sectionMessages(english, "DIVIER");
        for (const int number : {100, 110}) {
            const std::string where = std::string(language(english)) + " PTVIER " + std::to_string(number);
            const Message* own = findMessage(step, number);
            const Message* builds = findMessage(build, number);
            ASSERT_NE(own, nullptr) << where;
            ASSERT_NE(builds, nullptr) << where;
            const std::string words = valueWords(*own, where);
            EXPECT_EQ(words, valueWords(*builds, where)) << where;
            EXPECT_EQ(words.find('t'), std::string::npos) << where << ": " << words;
        }
    }
}

TEST(CatalogData, EnglishOnlyMessagesAreAbsentInGerman) {
    const std::map<std::string, std::vector<int>> englishOnly = {
        {"BGVIER", {30, 60}}, {"CONTRL", {30, 60, 70, 110, 120, 130, 140, 150, 170}},
        {"FILNAM", {30}},     {"INPUT", {300}},
    };
    for (const auto& [section, numbers] : englishOnly) {
        const auto english = sectionMessages(true, section);
        const auto german = sectionMessages(false, section);
        for (const int number : numbers) {
            EXPECT_NE(findMessage(english, number), nullptr) << section << " " << number;
            EXPECT_EQ(findMessage(german, number), nullptr) << section << " " << number;
        }
    }
}

// The range a reading's head is said to lie outside (INPUT 938) is the
// range the readings table takes, in both languages.
TEST(CatalogData, TheRangeOfAReadingsHeadIsTheHeadsRange) {
    const std::string range = std::to_string(static_cast<long>(kHeadRange.low)) + " m < h < " +
                              std::to_string(static_cast<long>(kHeadRange.high)) + " m";
    for (const bool english : {true, false}) {
        const auto messages = sectionMessages(english, "INPUT");
        const Message* m = findMessage(messages, 938);
        ASSERT_NE(m, nullptr) << language(english);
        EXPECT_NE(m->lines.front().find(range), std::string::npos) << language(english) << ": " << m->lines.front();
    }
}

// Texts that no routine shows are not in the catalog, in either language:
// PIDENT 85 (a zone factor kept because the objective does not change with
// it), which no step of the identification shows; such a factor is fixed
// and reported with the sensitivities of the listing.
TEST(CatalogData, MessagesNoRoutineShowsAreAbsent) {
    const std::map<std::string, std::vector<int>> unused = {{"PIDENT", {85}}};
    for (const auto& [section, numbers] : unused)
        for (const bool english : {true, false}) {
            const auto messages = sectionMessages(english, section);
            for (const int number : numbers)
                EXPECT_EQ(findMessage(messages, number), nullptr) << language(english) << " " << section << " " << number;
        }
}

TEST(CatalogData, KindAndShapeDifferences) {
    const auto divierEn = sectionMessages(true, "DIVIER");
    const auto divierDe = sectionMessages(false, "DIVIER");
    ASSERT_NE(findMessage(divierEn, 40), nullptr);
    ASSERT_NE(findMessage(divierDe, 40), nullptr);
    EXPECT_EQ(findMessage(divierEn, 40)->kind, 'E');
    EXPECT_EQ(findMessage(divierDe, 40)->kind, 'I');

    // The mol balances end with a blank line in both languages; message 60
    // has three lines in English and two in German.
    for (const bool english : {true, false}) {
        const auto veldra = sectionMessages(english, "VELDRA");
        for (const int number : {700, 800, 900}) {
            const Message* m = findMessage(veldra, number);
            ASSERT_NE(m, nullptr) << number;
            EXPECT_EQ(m->lines.back(), std::string(81, ' ')) << language(english) << " " << number;
        }
        ASSERT_NE(findMessage(veldra, 60), nullptr);
        EXPECT_EQ(findMessage(veldra, 60)->lines.size(), english ? 3u : 2u);
        // Message 10 stands last although the numbers before it are larger.
        EXPECT_EQ(veldra.back().number, 10);
    }

    // BRVIER holds 100 ("Forbidden path") and 101 in both languages.
    for (const bool english : {true, false}) {
        const auto brvier = sectionMessages(english, "BRVIER");
        ASSERT_NE(findMessage(brvier, 100), nullptr);
        EXPECT_NE(findMessage(brvier, 101), nullptr);
        if (english) {
            EXPECT_NE(findMessage(brvier, 100)->lines[0].find("Forbidden path"), std::string::npos);
        }
    }
}

std::string trimmed(const std::string& line) {
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(CatalogData, TextsThatDifferBetweenTheLanguages) {
    struct Case {
        bool english;
        const char* section;
        int number;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {true, "PAVIER", 20, {"  20 Error: Parameter kf | transmissibility | permeability is missing."}},
        {false, "PAVIER", 40, {"  40 Error : Parameter St\xF6rung ist inkorrekt"}},
        {true,
         "OUTPUT",
         130,
         {" 130 Information: Wait until TALVERON has finished hydrograph views.",
          "                  Its marker exists:",
          "      [                      a64                                     ]"}},
        {true,
         "OUTPUT",
         140,
         {" 140 Error: I/O-Error during read (length of dBASE-Dataset):",
          "       [                      a64                                     ]"}},
        {false,
         "OUTPUT",
         140,
         {" 140 Error: Ein-/Ausgabefehler beim Lesen (L\xE4nge der dBASE-Datei):",
          "       [                      a64                                     ]"}},
        {false, "OUTPUT", 20, {"  20 Error: Ein-/Ausgabefehler beim Lesen:"}},
        {false, "OUTPUT", 30, {"  30 Error: Ein-/Ausgabefehler beim Schreiben:"}},
        {false, "OUTPUT", 50, {"  50 Information: Die Ausgabedatei wurde erfolgreich geschrieben:"}},
        {true, "TRANS", 1, {"   1 Information: Total mass in aquifer at[   a11   ][a4]:[  e12.5   ] kg"}},
        {false, "TRANS", 1, {"   1 Information: Masse im Aquifer nach [   a11   ][a4] :[  e12.5   ] kg"}},
        {true, "ORVANTIE", 210, {" 210 Error: The grid points [ i5] and [ i5] have the same coordinates."}},
        {false,
         "ORVANTIE",
         210,
         {" 210 Error: Die Gitterpunkte [ i6 ], [ i6 ] haben die gleichen", "            Koordinaten"}},
        {true,
         "REFOPN",
         200,
         {" 200 Warning: Access on [ a7  ] list at index [  i8  ]",
          "              returning value at index [  i8  ]"}},
        {true,
         "TALVERON",
         20,
         {"  20 Error: I/O-error during read:",
          "       [                      a64                                     ]"}},
    };
    for (const auto& c : cases) {
        const auto messages = sectionMessages(c.english, c.section);
        const Message* m = findMessage(messages, c.number);
        ASSERT_NE(m, nullptr) << c.section << " " << c.number;
        std::vector<std::string> lines;
        for (size_t k = 0; k < c.lines.size() && k < m->lines.size(); ++k)
            lines.push_back(trimmed(m->lines[k]));
        EXPECT_EQ(lines, c.lines) << c.section << " " << c.number;
    }
    // RAVIER keeps message 80 before 90.
    const auto ravier = sectionMessages(true, "RAVIER");
    const auto pos = [&](int n) {
        return std::find_if(ravier.begin(), ravier.end(), [n](const Message& m) { return m.number == n; }) -
               ravier.begin();
    };
    EXPECT_LT(pos(80), pos(90));
}

// The field check that the data tests rely on: what the catalog's decoder
// accepts, narrowed to the formats in use written without inner blanks.
TEST(CatalogData, FieldCheckRejectsMalformedFields) {
    struct Case {
        const char* field;
        const char* format;  // "" for malformed
    };
    const Case cases[] = {
        {"[i4]", "i4"},          {"[ i5]", "i5"}, {"[f6.2]", "f6.2"}, {"[  e12.5   ]", "e12.5"},
        {"[    r12   ]", "r12"}, {"[i5]", ""},    {"[ x4]", ""},      {"[I4]", ""},
        {"[f6.]", ""},           {"[a4 x]", ""},  {"[f6.6]", ""},     {"[ a ]", ""},
        {"[f7 .2]", ""},         {"[ xi5]", ""},  {"[i6 x]", ""},
    };
    // A field the decoder rejects is reported on the console.
    {
        ConsoleCapture console;
        for (const auto& c : cases) EXPECT_EQ(fieldFormat(c.field), c.format) << c.field;
    }
    ERRORLOGMOD::reset();
}

// ---------------------------------------------------------------------------
// The providers

TEST(CatalogProviders, LineCountsPerLanguage) {
    CatalogLines lines;
    int32_t count = -1;
    CATERTXTE("CONTRL  ", lines, count);
    EXPECT_EQ(count, 24);
    CATERTXTG("CONTRL  ", lines, count);
    EXPECT_EQ(count, 11);
    CATERTXTE("AREA    ", lines, count);  // padded with blanks
    EXPECT_EQ(count, 4);
    EXPECT_EQ(lines[0].substr(0, 17), "  10 Error: Forbi");
}

TEST(CatalogProviders, ShorterSectionLeavesLaterElementsAsTheyWere) {
    CatalogLines lines;
    int32_t count = 0;
    CATERTXTE("DBOPEN", lines, count);
    ASSERT_EQ(count, 54);
    const CatalogLines dbopen = lines;
    CATERTXTE("AREA", lines, count);
    ASSERT_EQ(count, 4);
    bool found = false;
    const auto area = catalogSectionLines(true, "AREA", found);
    ASSERT_TRUE(found);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(lines[k], area[k]) << k;
    for (size_t k = 4; k < 22; ++k) EXPECT_EQ(lines[k], dbopen[k]) << k;
}

bool failed(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

// A name that is no section (also a lower-case one: only the catalog
// upper-cases names) ends the program after the report. Input is no
// terminal here, so the program ends without waiting for Enter.
TEST(CatalogProvidersDeathTest, UnknownSectionEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        bool english;
        const char* key;
        const char* report;
    };
    const Case cases[] = {
        {true, "area",
         "Group: area\n Heavy Error in TALVERON-Error-Management\\.\n"
         " Please contact the veldra authors\\.\n"},
        {true, "SOVTZT", "Group: SOVTZT\n Heavy Error in TALVERON-Error-Management\\."},
        {false, "SOVTZT",
         "Gruppe: SOVTZT\n Schwerer Fehler im TALVERON-Fehler-Management\n"
         " Wenden Sie sich bitte an das UVTZ!\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                // The console report goes to the standard error stream, where
                // the death test reads it.
                std::istringstream in("\n");
                std::ostream err(std::cerr.rdbuf());
                CONSOLE::redirect(&in, &err);
                INSTALL.language = c.english ? 1 : 2;
                CatalogLines lines;
                int32_t count = 0;
                if (c.english)
                    CATERTXTE(c.key, lines, count);
                else
                    CATERTXTG(c.key, lines, count);
            },
            failed, c.report)
            << c.key;
    }
}

}  // namespace
