// Section INPUT of the message catalog, checked as data in both languages,
// and one of its messages shown end to end through CATMESS.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "caterror.h"
#include "catertxt.h"
#include "console.h"
#include "routine.h"

namespace {

// Reads section INPUT of both catalogs and checks its layout, its numbering and the agreement of
// the two languages. messagesOf groups the padded lines into messages, and valueWords reduces a
// message to the list of values it takes, with decodeField judging each bracketed field. The twin
// test compares these lists number by number. The last tests send values through CATMESS with the
// console redirected to a string, and compare the text and the status.
struct Message {
    int number = 0;
    std::vector<std::string> lines;  // 81 columns each
};

bool allBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Splits a section into messages and reports every line that is neither a
// header line (number right-aligned in columns 1-4, blank column 5, kind
// word from column 6) nor a continuation line (columns 1-6 blank).
std::vector<Message> messagesOf(std::span<const std::string> lines, const char* language) {
    std::vector<Message> messages;
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const std::string where = std::string(language) + " line " + std::to_string(k + 1) + ": " + line;
        // A wrong width is only reported; the line is still sorted into a message, so that one bad
        // line doesn't hide the faults after it.
        if (line.size() != 81) ADD_FAILURE() << "not 81 columns, " << where;
        // A header has its kind letter in column 6, so six leading blanks can only be a
        // continuation line.
        if (allBlank(std::string_view(line).substr(0, 6))) {
            if (messages.empty())
                ADD_FAILURE() << "continuation before any header, " << where;
            else
                messages.back().lines.push_back(line);
            continue;
        }
        const std::string numberText = line.substr(0, 4);
        const size_t firstDigit = numberText.find_first_not_of(' ');
        // For " 826" firstDigit is 1 and columns 2 to 4 must be digits. "826 " fails on its last
        // blank, so a number has to end in column 4. Four blanks give npos, and the loop is not
        // entered.
        bool digits = firstDigit != std::string::npos;
        for (size_t c = firstDigit; digits && c < 4; ++c)
            digits = std::isdigit(static_cast<unsigned char>(numberText[c]));
        const std::string_view text = std::string_view(line).substr(5);
        // The blank after the colon belongs to the kind word here, so "Error :" is not accepted in
        // this section.
        const bool kindWord =
            text.starts_with("Error: ") || text.starts_with("Warning: ") || text.starts_with("Information: ");
        if (!digits || line[4] != ' ' || !kindWord) {
            ADD_FAILURE() << "malformed header, " << where;
            // A rejected header opens no message, so continuation lines below it are added to the
            // message before.
            continue;
        }
        // stoi skips the leading blanks and cannot throw here, because the digits were checked
        // above.
        messages.push_back({std::stoi(numberText), {line}});
    }
    return messages;
}

// Decodes one field "[" ... "]": blanks, one kind letter of "iefar", the
// width (equal to the field's columns, brackets included), optionally "."
// and decimals, blanks. Returns the kind letter or 0 when malformed.
char decodeField(std::string_view field) {
    // p starts behind "[" and end is the index of "]". For "[ i5]" p skips one blank, reads i,
    // then the width 5, and stops at end = 4; the field has five columns, so it is valid.
    size_t p = 1;
    const size_t end = field.size() - 1;
    while (p < end && field[p] == ' ') ++p;
    if (p >= end || std::string_view("iefar").find(field[p]) == std::string_view::npos) return 0;
    const char kind = field[p++];
    // Reads digits at p and moves p past them. The result is false when there is no digit, which
    // is how "[ a ]" is turned down.
    auto number = [&](int& value) {
        const size_t start = p;
        value = 0;
        while (p < end && std::isdigit(static_cast<unsigned char>(field[p])))
            value = value * 10 + (field[p++] - '0');
        return p > start;
    };
    int width = 0, decimals = 0;
    // The width must be the full field length: "[i5]" has four columns and is malformed.
    if (!number(width) || width != static_cast<int>(field.size())) return 0;
    if (p < end && field[p] == '.') {
        ++p;
        // Decimals must stay below the width, so "[f6.6]" fails although its width is right.
        if (!number(decimals) || decimals >= width) return 0;
    }
    while (p < end && field[p] == ' ') ++p;
    return p == end ? kind : 0;
}

// The value words a message consumes, as a signature: "i" an integer,
// "r" a real, "tN" a text of N words. Malformed fields fail the test.
std::string valueWords(const Message& m, const char* language) {
    std::string signature;
    for (const auto& line : m.lines) {
        size_t open = std::string::npos;
        // Scanning starts at column 6, since columns 1 to 5 hold just the message number or
        // blanks.
        for (size_t c = 5; c < line.size(); ++c) {
            if (line[c] == '[') {
                if (open != std::string::npos)
                    ADD_FAILURE() << language << " " << m.number << ": nested [ in " << line;
                // After a nested bracket the later one counts as the start, so the scan recovers
                // and can still judge the inner field.
                open = c;
            } else if (line[c] == ']') {
                if (open == std::string::npos) {
                    ADD_FAILURE() << language << " " << m.number << ": ] without [ in " << line;
                    continue;
                }
                const std::string_view field = std::string_view(line).substr(open, c - open + 1);
                switch (decodeField(field)) {
                    case 'i':
                        signature += "i ";
                        break;
                    case 'e':
                    case 'f':
                        signature += "r ";
                        break;
                    case 'a':
                    case 'r':
                        // Text is packed four characters to a word, rounded up: 4 columns give (4
                        // - 1) / 4 + 1 = 1 word, 12 give 3 and 13 give 4.
                        signature += "t" + std::to_string((field.size() - 1) / 4 + 1) + " ";
                        break;
                    default:
                        ADD_FAILURE() << language << " " << m.number << ": malformed field " << field;
                }
                open = std::string::npos;
            }
        }
        // A field has to close on the line where it opens; open starts afresh with each line.
        if (open != std::string::npos)
            ADD_FAILURE() << language << " " << m.number << ": [ without ] in " << line;
    }
    return signature;
}

// The result only views the lines. messagesOf copies them into its messages, so those don't depend
// on the span.
std::span<const std::string> inputLines(bool english) {
    bool found = false;
    const auto lines = catalogSectionLines(english, "INPUT", found);
    EXPECT_TRUE(found);
    return lines;
}

TEST(CatalogInput, MessageAndLineCountsInBothLanguages) {
    struct Case {
        bool english;
        const char* language;
        size_t messages;
        size_t lines;
    };
    // German has one message less, number 300, which the twin test below pins down.
    for (const Case& c : {Case{true, "English", 264, 351}, Case{false, "German", 263, 344}}) {
        const auto lines = inputLines(c.english);
        EXPECT_EQ(lines.size(), c.lines) << c.language;
        const auto messages = messagesOf(lines, c.language);
        EXPECT_EQ(messages.size(), c.messages) << c.language;
        std::map<int, int> seen;
        for (const auto& m : messages) {
            EXPECT_LE(m.lines.size(), 25u) << c.language << " " << m.number;
            // The first occurrence counts to 1, a second one to 2 and fails. The twin test relies
            // on unique numbers, since a later duplicate would replace the earlier one in its map.
            EXPECT_EQ(++seen[m.number], 1) << c.language << " number twice: " << m.number;
        }
    }
}

TEST(CatalogInput, SourceLinesFitTheLineAndTheCodePage) {
    for (const bool english : {true, false}) {
        const auto catalog = english ? englishCatalog() : germanCatalog();
        int sections = 0;
        for (const auto& section : catalog) {
            if (section.name != "INPUT") continue;
            ++sections;
            std::string_view text = section.text;
            // The closing newline is what ends the loop below: without it find would return npos,
            // end + 1 would wrap to 0 and nothing more would be removed.
            ASSERT_TRUE(text.starts_with("\n") && text.ends_with("\n"));
            text.remove_prefix(1);
            while (!text.empty()) {
                const size_t end = text.find('\n');
                const std::string_view line = text.substr(0, end);
                // Columns are counted after the conversion, because a letter such as an umlaut
                // takes two bytes in UTF-8 but one in Windows-1252.
                const std::string converted = CONSOLE::utf8ToCp1252(line);
                EXPECT_LE(converted.size(), 81u) << line;
                // Converting back must restore the line; a character that the code page lacks
                // would not survive the round trip.
                EXPECT_EQ(CONSOLE::cp1252ToUtf8(converted), line) << "not in Windows-1252: " << line;
                EXPECT_FALSE(line.ends_with(" ")) << "trailing blank: " << line;
                text.remove_prefix(end + 1);
            }
        }
        EXPECT_EQ(sections, 1) << (english ? "English" : "German");
    }
}

TEST(CatalogInput, GermanTwinsConsumeTheSameValueWords) {
    const auto english = messagesOf(inputLines(true), "English");
    const auto german = messagesOf(inputLines(false), "German");
    // The map points into the vector english, which must not change while the map is in use.
    std::map<int, const Message*> byNumber;
    for (const auto& m : english) byNumber[m.number] = &m;
    size_t twins = 0;
    for (const auto& g : german) {
        const auto it = byNumber.find(g.number);
        if (it == byNumber.end()) {
            ADD_FAILURE() << "German message without English twin: " << g.number;
            continue;
        }
        ++twins;
        const Message& e = *it->second;
        // Both languages are filled from the same value list in the same order, so a German text
        // that swapped an integer and a real would take the wrong words. Formats e and f both
        // count as "r" and may differ between the twins.
        EXPECT_EQ(valueWords(g, "German"), valueWords(e, "English")) << g.number;
        // The kind letter in column 6 decides error, warning or information.
        EXPECT_EQ(g.lines[0][5], e.lines[0][5]) << g.number;
    }
    EXPECT_EQ(twins, english.size() - 1);  // message 300 has no German text
    const auto missing =
        std::find_if(german.begin(), german.end(), [](const Message& m) { return m.number == 300; });
    EXPECT_EQ(missing, german.end());
}

TEST(CatalogInput, FieldDecoderRejectsMalformedFields) {
    struct Case {
        const char* field;
        char kind;
    };
    // The width check alone turns down "[i5]", "[f6.]" with its five columns and "[a4 x]" with its
    // six; "[ x4]" and "[I4]" fail on the kind letter, which must be lower case.
    const Case cases[] = {
        {"[i4]", 'i'},         {"[ i5]", 'i'}, {"[f6.2]", 'f'}, {"[  e12.5   ]", 'e'},
        {"[    r12   ]", 'r'}, {"[i5]", 0},    {"[ x4]", 0},    {"[I4]", 0},
        {"[f6.]", 0},          {"[a4 x]", 0},  {"[f6.6]", 0},   {"[ a ]", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeField(c.field), c.kind) << c.field;
}

// Runs CATMESS against string streams. SetUp and TearDown both reset the error log, so no test
// sees the messages of another.
class CatalogInputShown : public ::testing::Test {
  protected:
    void SetUp() override {
        ERRORLOGMOD::reset();
        CONSOLE::redirect(&in_, &out_);
    }
    void TearDown() override {
        // The streams end with the fixture, so their addresses must not stay with the console. The
        // language goes back to 1 because show() changes a global setting.
        CONSOLE::redirect(nullptr, nullptr);
        INSTALL.language = 1;
        ERRORLOGMOD::reset();
    }
    // Language 1 is English and 2 German. The buffer is emptied first, so the result holds this
    // one message only.
    std::string show(int32_t language, int32_t number, const CatValues& values, int32_t& status) {
        INSTALL.language = language;
        out_.str("");
        CATMESS("INPUT", number, values, status);
        return out_.str();
    }
    std::istringstream in_;
    std::ostringstream out_;
};

TEST_F(CatalogInputShown, RealsFillTheDispersivityTable) {
    CatValues values;
    // Values go in the order of the fields in the text. All three are exact in binary, so the
    // printed digits don't depend on rounding.
    values.r(123.5f).r(10.25f).r(20.5f);
    // Starting from -1 shows that CATMESS itself sets the 0.
    int32_t status = -1;
    EXPECT_EQ(show(1, 826, values, status),
              "\n"
              " Message  826 in INPUT   :\n"
              " Information: Calculation of migration with\n"
              "  longitudinal dispersivity horizonal:  123.5 m\n"
              "  longitudinal dispersivity vertical :    \"   m * 10.25\n"
              "  transversal  dispersivity          : ldisp,act* 20.50\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(show(2, 826, values, status),
              "\n"
              " Message  826 in INPUT   :\n"
              " Information: Migrationsberechnung mit\n"
              "  Longitudinaldispersivit\xC3\xA4t horizontal:  123.5 m\n"
              "  Longitudinaldispersivit\xC3\xA4t vertikal  :    \"   m * 10.25\n"
              "  Transversaldispersivit\xC3\xA4t            : ldisp,akt* 20.50\n");
    EXPECT_EQ(status, 0);
}

TEST_F(CatalogInputShown, TextAndIntegerFillAWarning) {
    CatValues values;
    // The length 8 pads the six letters with two blanks, which the expected text shows before its
    // comma.
    values.a("KFWERT", 8).i(3);
    int32_t status = -1;
    const std::string english = show(1, 1420, values, status);
    EXPECT_NE(english.find(" Warning: Not enough values were found for the interpolation:"),
              std::string::npos)
        << english;
    // ESC[39m is the ANSI sequence for the default text colour; it stands right before the second
    // line of the warning.
    EXPECT_NE(english.find("\x1B[39m          array KFWERT  , layer    3."), std::string::npos) << english;
    EXPECT_EQ(status, 0);
    const std::string german = show(2, 1420, values, status);
    EXPECT_NE(german.find("\x1B[39m          Feld KFWERT  , GWL    3."), std::string::npos) << german;
    EXPECT_EQ(status, 0);
}

TEST_F(CatalogInputShown, ErrorMessageReturnsStatusFour) {
    CatValues values;
    values.a("Pegel 4711", 16).a("01.02.2003", 10);
    int32_t status = 0;
    const std::string shown = show(1, 651, values, status);
    EXPECT_NE(shown.find("\x1B[39m        Pegel 4711       at date: 01.02.2003"), std::string::npos) << shown;
    // An error gives 4, while the information and the warning above give 0.
    EXPECT_EQ(status, 4);
}

}  // namespace
