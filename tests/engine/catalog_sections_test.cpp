// The catalog sections ORVANTIE to WALK as data, in both languages: sizes,
// line layout, placeholders, line widths and the value words that the
// English and German texts of one message consume.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "caterror.h"
#include "catertxt.h"
#include "console.h"
#include "routine.h"

namespace {

// Holds the catalog sections ORVANTIE to WALK against the table kSections, which gives the
// expected message and line counts per language and drives the size, order, width and twin tests.
// Padded lines pass through messagesOf into messages, byNumber indexes these by number, and
// valueWords lists the values each one takes. Selected texts are then compared word for word, and
// two messages are shown through CATMESS. A new message or line in one of these sections needs its
// counts changed in the table.
struct SectionSize {
    const char* name;
    int englishMessages, englishLines, germanMessages, germanLines;
};

// In catalog order.
constexpr SectionSize kSections[] = {
    {"ORVANTIE", 16, 22, 16, 24}, {"OUTPUT", 18, 33, 18, 33},   {"PAVIER", 24, 34, 24, 34},
    {"TALVERON", 14, 19, 14, 21}, {"TLVTOOLS", 11, 18, 11, 18}, {"PIDENT", 19, 36, 19, 35},
    {"PIVIER", 11, 24, 11, 20},   {"PTVIER", 9, 16, 9, 15},     {"RAVIER", 11, 18, 11, 17},
    {"REFOPN", 25, 35, 25, 35},   {"RGVIER", 6, 8, 6, 8},       {"RWALK", 14, 39, 14, 39},
    {"SOLVER", 9, 12, 9, 12},     {"SOVIER", 30, 69, 30, 69},   {"SPOOL", 11, 17, 11, 17},
    {"TRANS", 28, 68, 28, 67},    {"WALK", 10, 13, 10, 13},
};

// One message with its header line first and its continuation lines after it. The number is -1
// when the header line was malformed.
struct Message {
    int number = 0;
    char kind = ' ';                 // column 6 of the header line
    std::vector<std::string> lines;  // 81 characters each
};

// Six blanks suffice, because a header line has its kind letter in column 6.
bool isContinuation(const std::string& line) {
    return line.compare(0, 6, "      ") == 0;
}

// Faults are reported and the scan goes on, so one run names all bad lines of a section. The text
// in where only labels the failures.
std::vector<Message> messagesOf(std::span<const std::string> lines, const std::string& where) {
    std::vector<Message> messages;
    for (const auto& line : lines) {
        if (isContinuation(line)) {
            if (messages.empty()) {
                ADD_FAILURE() << where << ": continuation line before the first message";
                continue;
            }
            messages.back().lines.push_back(line);
            continue;
        }
        const std::string number = line.substr(0, 4);
        // The number is right-aligned in four columns: "  20" matches, "20  " does not, because
        // the pattern has to end on a digit.
        const bool layout = line[4] == ' ' && line[5] != ' ' &&
                            std::regex_match(number, std::regex(" *[0-9]+")) && number.back() != ' ';
        EXPECT_TRUE(layout) << where << ": bad header line \"" << line << "\"";
        // "Error :" with a blank before the colon is accepted too; German message 40 of PAVIER is
        // written that way.
        const bool kindWord = line.compare(5, 6, "Error:") == 0 || line.compare(5, 7, "Error :") == 0 ||
                              line.compare(5, 8, "Warning:") == 0 || line.compare(5, 12, "Information:") == 0;
        EXPECT_TRUE(kindWord) << where << ": no kind word in \"" << line << "\"";
        Message m;
        // A malformed header still opens a message, so the continuation lines below it don't run
        // into the one before. stoi is called only on text that passed the layout check.
        m.number = layout ? std::stoi(number) : -1;
        m.kind = line[5];
        m.lines.push_back(line);
        messages.push_back(std::move(m));
    }
    return messages;
}

// The value words a message consumes, in order: "I" an integer, "R" a real,
// "T" one word of packed text. Fails on a placeholder that the catalog could
// not decode.
std::string valueWords(const Message& m, const std::string& where) {
    // The groups are the kind letter, the width and the optional decimals; blanks may stand after
    // "[" and before "]". It is static so that the pattern is built once and not for each message.
    static const std::regex format(R"(\[ *([iefar])([0-9]+)(\.[0-9]+)? *\])");
    std::string words;
    for (const auto& line : m.lines) {
        size_t open = std::string::npos;
        // Placeholders can begin in column 6 at the earliest; the columns before it belong to the
        // number.
        for (size_t col = 5; col < line.size(); ++col) {
            if (line[col] == '[') {
                EXPECT_EQ(open, std::string::npos) << where << ": nested \"[\" in \"" << line << "\"";
                open = col;
            } else if (line[col] == ']') {
                EXPECT_NE(open, std::string::npos) << where << ": \"]\" without \"[\" in \"" << line << "\"";
                // The failure is already reported, and without an opening bracket there is no
                // field to cut out.
                if (open == std::string::npos) continue;
                const std::string field = line.substr(open, col - open + 1);
                // Cleared before the field is judged, so that a bad placeholder doesn't make the
                // next "[" look nested.
                open = std::string::npos;
                std::smatch match;
                if (!std::regex_match(field, match, format)) {
                    ADD_FAILURE() << where << ": bad placeholder \"" << field << "\"";
                    continue;
                }
                const int width = std::stoi(match[2].str());
                // The width counts the brackets and blanks as well: "[  i8  ]" has eight columns.
                EXPECT_EQ(width, static_cast<int>(field.size())) << where << ": width of \"" << field << "\"";
                // Text takes one word for every four columns begun: "[a4]" gives one T, "[ a7  ]"
                // gives (7 - 1) / 4 + 1 = 2, and a field of 64 columns gives 16.
                const char kind = match[1].str()[0];
                if (kind == 'i')
                    words += 'I';
                else if (kind == 'e' || kind == 'f')
                    words += 'R';
                else
                    words += std::string(static_cast<size_t>((width - 1) / 4 + 1), 'T');
            }
        }
        EXPECT_EQ(open, std::string::npos) << where << ": \"[\" without \"]\" in \"" << line << "\"";
    }
    return words;
}

// Gives the section as it stands in the catalog, before it is split and padded. An unknown name
// gives an empty view, which the caller has to check.
std::string_view rawText(bool english, std::string_view name) {
    for (const auto& s : english ? englishCatalog() : germanCatalog())
        if (s.name == name) return s.text;
    return {};
}

// emplace keeps the first message of a number and drops later ones. The size test uses this: a map
// smaller than the vector means that a number occurs twice.
std::map<int, Message> byNumber(const std::vector<Message>& messages) {
    std::map<int, Message> map;
    for (const auto& m : messages) map.emplace(m.number, m);
    return map;
}

// The messages keep the order of the catalog, which byNumber would replace by the order of the
// numbers.
std::vector<Message> sectionMessages(bool english, const char* name) {
    bool found = false;
    const auto lines = catalogSectionLines(english, name, found);
    EXPECT_TRUE(found) << name;
    return messagesOf(lines, std::string(english ? "en " : "de ") + name);
}

TEST(CatalogSections, SizesAndLineLayoutInBothLanguages) {
    for (const auto& size : kSections) {
        for (const bool english : {true, false}) {
            const std::string where = std::string(english ? "en " : "de ") + size.name;
            bool found = false;
            const auto lines = catalogSectionLines(english, size.name, found);
            // The counts below would mean nothing without the section, so the test ends here.
            ASSERT_TRUE(found) << where;
            EXPECT_EQ(static_cast<int>(lines.size()), english ? size.englishLines : size.germanLines)
                << where;
            const auto messages = messagesOf(lines, where);
            EXPECT_EQ(static_cast<int>(messages.size()), english ? size.englishMessages : size.germanMessages)
                << where;
            EXPECT_EQ(byNumber(messages).size(), messages.size()) << where << ": a number occurs twice";
            for (const auto& m : messages) EXPECT_LE(m.lines.size(), 25u) << where << " " << m.number;
        }
    }
}

TEST(CatalogSections, SectionsStandInCatalogOrder) {
    for (const bool english : {true, false}) {
        std::vector<std::string> names;
        for (const auto& s : english ? englishCatalog() : germanCatalog()) names.emplace_back(s.name);
        size_t previous = 0;
        for (const auto& size : kSections) {
            const auto it = std::find(names.begin(), names.end(), size.name);
            ASSERT_NE(it, names.end()) << size.name;
            const auto at = static_cast<size_t>(it - names.begin());
            // Only the relative order counts; other sections may stand in between. Equality has to
            // pass because previous starts at 0 and the first section may itself be at index 0.
            EXPECT_GE(at, previous) << size.name << " out of order";
            previous = at;
        }
    }
}

TEST(CatalogSections, LinesFitEightyOneWindows1252Columns) {
    for (const auto& size : kSections) {
        for (const bool english : {true, false}) {
            std::string_view text = rawText(english, size.name);
            ASSERT_FALSE(text.empty()) << size.name;
            ASSERT_EQ(text.front(), '\n') << size.name;
            // The loop relies on this newline: with none left, find would return npos, end + 1
            // would wrap to 0 and the loop would not end.
            ASSERT_EQ(text.back(), '\n') << size.name;
            text.remove_prefix(1);
            while (!text.empty()) {
                const size_t end = text.find('\n');
                const std::string_view raw = text.substr(0, end);
                // The limit is in columns, and only in Windows-1252 is each character one byte;
                // the raw UTF-8 line can be longer.
                const std::string line = CONSOLE::utf8ToCp1252(raw);
                EXPECT_LE(line.size(), 81u) << size.name << ": \"" << raw << "\"";
                // A real question mark appears on both sides, so only one that the conversion put
                // in place of another character makes the counts differ.
                EXPECT_EQ(std::count(line.begin(), line.end(), '?'), std::count(raw.begin(), raw.end(), '?'))
                    << size.name << ": a character outside Windows-1252 in \"" << raw << "\"";
                // For an empty line npos + 1 wraps to 0 and equals its size, so it passes; a line
                // of blanks only gives 0 against a larger size and fails.
                EXPECT_EQ(line.find_last_not_of(' ') + 1, line.size())
                    << size.name << ": trailing blanks in \"" << raw << "\"";
                text.remove_prefix(end + 1);
            }
        }
    }
}

TEST(CatalogSections, GermanTwinsTakeTheSameValuesAsEnglish) {
    for (const auto& size : kSections) {
        const auto english = byNumber(sectionMessages(true, size.name));
        const auto german = byNumber(sectionMessages(false, size.name));
        for (const auto& [number, en] : english) {
            const std::string where = std::string(size.name) + " " + std::to_string(number);
            // Evaluated before the German lookup, so that the English placeholders are checked
            // even without a twin.
            const std::string enWords = valueWords(en, "en " + where);
            const auto it = german.find(number);
            if (it == german.end()) continue;  // a message that only English has
            EXPECT_EQ(valueWords(it->second, "de " + where), enWords) << where;
            EXPECT_EQ(it->second.kind, en.kind) << where;
        }
        // The other direction: a German message has to have an English one, while the loop above
        // lets an English message stand alone.
        for (const auto& [number, de] : german)
            EXPECT_TRUE(english.count(number)) << size.name << " " << number;
    }
}

// Undoes the padding to 81 columns. A line of blanks becomes empty, since npos + 1 wraps to 0.
std::string trimmed(const std::string& line) {
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(CatalogSections, TextsThatDifferBetweenTheLanguages) {
    struct Case {
        bool english;
        const char* section;
        int number;
        std::vector<std::string> lines;
    };
    // Expected lines are written as the catalog hands them out, in Windows-1252: \xF6 is the
    // single byte of an o umlaut. Blanks inside a line count, trailing ones don't.
    const std::vector<Case> cases = {
        {true, "PAVIER", 20, {"  20 Error: Parameter kf | transmissibility | permeability is missing."}},
        {false, "PAVIER", 40, {"  40 Error : Parameter St\xF6rung ist inkorrekt"}},
        {true,
         "OUTPUT",
         130,
         {" 130 Information: Wait until TALVERON has finished hydrograph views.",
          "                  Dataset home\\gangline\\talveron.inf exists."}},
        {true, "TRANS", 1, {"   1 Information: Total mass in aquifer at[ f8.1 ][a4]:[  e12.5   ] kg"}},
        {false, "TRANS", 1, {"   1 Information: Masse im Aquifer nach [  f11.1  ][a4] :[  e12.5   ] kg"}},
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
        const auto messages = byNumber(sectionMessages(c.english, c.section));
        const auto it = messages.find(c.number);
        ASSERT_NE(it, messages.end()) << c.section << " " << c.number;
        std::vector<std::string> lines;
        // Compares as many lines as the case lists. A message with fewer lines fails through the
        // different vector sizes, while further lines in the catalog are not looked at.
        for (size_t k = 0; k < c.lines.size() && k < it->second.lines.size(); ++k)
            lines.push_back(trimmed(it->second.lines[k]));
        EXPECT_EQ(lines, c.lines) << c.section << " " << c.number;
    }
    // RAVIER keeps message 80 before 90.
    const auto ravier = sectionMessages(true, "RAVIER");
    // Gives the position in the catalog. It works on the vector because a map sorted by number
    // would put 80 before 90 in any case.
    const auto pos = [&](int n) {
        return std::find_if(ravier.begin(), ravier.end(), [n](const Message& m) { return m.number == n; }) -
               ravier.begin();
    };
    EXPECT_LT(pos(80), pos(90));
}

// The catalog shows the texts of these sections through its usual path.
class CatalogSectionsShown : public ::testing::Test {
  protected:
    void SetUp() override {
        ERRORLOGMOD::reset();
        // The first test below sets no language and expects English, so it depends on this reset.
        resetInstallSettings();
        CONSOLE::redirect(&in_, &out_);
    }
    void TearDown() override {
        CONSOLE::redirect(nullptr, nullptr);
        // The tests switch INSTALL.language to 2; without this the German setting would reach
        // tests that run later.
        resetInstallSettings();
        ERRORLOGMOD::reset();
    }
    std::istringstream in_;
    std::ostringstream out_;
};

TEST_F(CatalogSectionsShown, ListWarningFilledInBothLanguages) {
    CatValues values;
    // The order follows the placeholders of the text: list name, index, returned value. The name
    // takes two words for its seven characters.
    values.a("integer", 7).i(12).i(3);
    int32_t status = -1;
    // The section name is in lower case here and in upper case below; both have to find the same
    // section.
    CATMESS("refopn", 200, values, status);
    EXPECT_EQ(status, 0);
    // The index fills eight columns and is right-aligned: one blank of the text, six of padding,
    // then 12.
    EXPECT_NE(out_.str().find("Warning: Access on integer list at index       12"), std::string::npos)
        << out_.str();
    EXPECT_NE(out_.str().find("returning value at index        3"), std::string::npos) << out_.str();

    // Emptied so that the English text can't satisfy or spoil the checks on the German one; the
    // same values are used again.
    out_.str("");
    INSTALL.language = 2;
    CATMESS("REFOPN", 200, values, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out_.str().find("integer"), std::string::npos) << out_.str();
    EXPECT_EQ(out_.str().find("Access on"), std::string::npos) << out_.str();
}

TEST_F(CatalogSectionsShown, GermanErrorWithBlankBeforeColonIsAnError) {
    INSTALL.language = 2;
    CatValues none;
    int32_t status = -1;
    CATMESS("PAVIER", 40, none, status);
    // Status 4 marks an error, against 0 for the warning above, so the blank before the colon must
    // not change how the kind is recognised.
    EXPECT_EQ(status, 4);
    // The section name is padded to eight columns before the colon, hence two blanks after PAVIER.
    EXPECT_NE(out_.str().find("Message   40 in PAVIER  :"), std::string::npos) << out_.str();
}

}  // namespace
