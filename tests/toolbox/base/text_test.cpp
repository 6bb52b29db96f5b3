// Text, number and byte conversions and the code pages of the tool box:
// every byte of both code pages through the four conversions, the examples
// of drawings and messages, packed texts and the number texts of messages.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "foundation/base/geoutil_text.h"
#include "toolbox/base/tlv_text.h"
#include "foundation/base/utilit90.h"

namespace {

// The letters in both code pages and their other forms.
struct Letter {
    unsigned char windows, dos;
    const char* plain;  // GEOASTOAT
    char din;           // GEOASTOHP
};
constexpr Letter kLetters[] = {
    {0xE4, 0x84, "ae", '{'}, {0xF6, 0x94, "oe", '|'}, {0xFC, 0x81, "ue", '}'}, {0xC4, 0x8E, "Ae", '['},
    {0xD6, 0x99, "Oe", '\\'}, {0xDC, 0x9A, "Ue", ']'}, {0xDF, 0xE1, "ss", '~'}, {0xB5, 0xE6, "u", 'u'},
};

std::string byte(unsigned b) {
    return std::string(1, static_cast<char>(b));
}

// What each conversion makes of one byte (followed by "x", so that a blank
// is no trailing blank).
std::string convert(void (*routine)(std::string_view, std::string&), unsigned b) {
    std::string target;
    routine(byte(b) + "x", target);
    const size_t x = target.rfind('x');
    return x == std::string::npos ? target : target.substr(0, x);
}

TEST(CodePages, EveryLetterOfBothCodePagesAndItsRoundTrip) {
    for (const auto& l : kLetters) {
        SCOPED_TRACE(l.plain);
        EXPECT_EQ(convert(TLV::GEOANTOAS, l.windows), byte(l.dos));
        EXPECT_EQ(convert(TLV::GEOASTOAN, l.dos), byte(l.windows));
        EXPECT_EQ(convert(TLV::GEOASTOAN, static_cast<unsigned char>(convert(TLV::GEOANTOAS, l.windows)[0])),
                  byte(l.windows));
        EXPECT_EQ(convert(TLV::GEOANTOAS, static_cast<unsigned char>(convert(TLV::GEOASTOAN, l.dos)[0])),
                  byte(l.dos));
        EXPECT_EQ(convert(TLV::GEOASTOAT, l.dos), l.plain);
        EXPECT_EQ(convert(TLV::GEOASTOHP, l.dos), std::string(1, l.din));
        // A Windows letter passes the DOS transcriptions unchanged.
        EXPECT_EQ(convert(TLV::GEOASTOAT, l.windows), byte(l.windows));
    }
}

TEST(CodePages, EveryOtherByteIsCopiedExceptTheSlashesAndTheBar) {
    auto isLetter = [](unsigned b, bool dos) {
        for (const auto& l : kLetters)
            if ((dos ? l.dos : l.windows) == b) return true;
        return false;
    };
    for (unsigned b = 1; b < 256; ++b) {
        if (b == 'x' || b == ' ') continue;
        SCOPED_TRACE(b);
        if (!isLetter(b, false)) {
            EXPECT_EQ(convert(TLV::GEOANTOAS, b), b == '/' ? "\\" : byte(b));
        }
        if (!isLetter(b, true)) {
            EXPECT_EQ(convert(TLV::GEOASTOAN, b), b == '\\' ? "/" : byte(b));
            EXPECT_EQ(convert(TLV::GEOASTOHP, b), b == '\\' ? "/" : byte(b));
            EXPECT_EQ(convert(TLV::GEOASTOAT, b), b == '\\' ? "/" : b == '|' ? "!" : byte(b));
        }
    }
}

TEST(CodePages, TextsOfDrawingsAndMessages) {
    struct Case {
        void (*routine)(std::string_view, std::string&);
        std::string source;
        size_t width;  // 0: the source's length
        std::string expected;
    };
    const Case cases[] = {
        // Windows "Höhe/m" to DOS and back.
        {TLV::GEOANTOAS, "H\xF6he/m", 0, "H\x94he\\m"},
        {TLV::GEOASTOAN, "H\x94he\\m", 0, "H\xF6he/m"},
        // DOS "Länge  :": the colon keeps its column.
        {TLV::GEOASTOAT, "L\x84nge  :", 0, "Laenge :"},
        // Two two-letter forms, but only one blank before the colon: copied.
        {TLV::GEOASTOAT, "Fl\x81sse und \x99l : 3", 19, "Fluesse und Oel : 3"},
        // "Größe  µm|x\y"
        {TLV::GEOASTOAT, "Gr\x94\xE1" "e  \xE6m|x\\y", 15, "Groesse  um!x/y"},
        // "Maß für Öl" to the German 7-bit set: a backslash written for the
        // capital O umlaut is not turned into a slash.
        {TLV::GEOASTOHP, "Ma\xE1 f\x81r \x99l", 0, "Ma~ f}r \\l"},
        // What does not fit the target is dropped; the rest is blank-padded.
        {TLV::GEOASTOAT, "\x84\x84\x84", 4, "aeae"},
        {TLV::GEOANTOAS, "ab  ", 6, "ab    "},
        {TLV::GEOASTOAN, "", 3, "   "},
        {TLV::GEOASTOHP, "   ", 0, "   "},
    };
    for (const auto& c : cases) {
        std::string target(c.width, '#');
        c.routine(c.source, target);
        EXPECT_EQ(target, c.expected) << c.source;
    }
}

TEST(PackedText, GroupsOfFourCharactersAndTheirSigns) {
    std::array<int32_t, 2> words{};
    MOVCTI("name", words, 4);
    EXPECT_EQ(words[0], 1851878757);
    MOVCTI("\xC4   ", words, 4);
    EXPECT_EQ(words[0], -1142956064);
    // Five characters: the fifth in the high byte of the second word.
    MOVCTI("abcde", words, 5);
    EXPECT_EQ(words[1], 'e' << 24);
    // A first character of code 200 comes back; code 128 and three zeros
    // pack to 0, which reads back as four blanks; a 0 between two words
    // leaves four blanks.
    std::string text;
    MOVCTI("\xC8xyz", words, 4);
    MOVITC(words, text, 4);
    EXPECT_EQ(text, "\xC8xyz");
    MOVCTI(std::string("\x80\0\0\0", 4), words, 4);
    EXPECT_EQ(words[0], 0);
    const std::array<int32_t, 3> middle = {1851878757, 0, 1851878757};
    std::string name(12, '.');
    MOVITC(middle, name, 12);
    EXPECT_EQ(name, "name    name");
    // A text shorter than n is packed as if blank-padded, also beyond 255.
    std::array<int32_t, 75> wide{};
    MOVCTI("ab", wide, 300);
    EXPECT_EQ(wide[74], 0x20202020);
}

TEST(NumberTexts, MessageFieldsAndLabels) {
    struct Case {
        int32_t word, kind, width, decimals;
        std::string expected;
        int32_t widthAfter;
    };
    float pi = 3.14159f;
    int32_t piWord = 0;
    std::memcpy(&piWord, &pi, 4);
    const Case cases[] = {
        // Fixed form written again with a third decimal: 3 blanks, 3.142.
        {piWord, 3, 8, 2, "   3.142" + std::string(12, ' '), 8},
        {123456, 1, 3, 0, "123456" + std::string(14, ' '), 3},  // wider than its field: whole
        {piWord, 2, 12, 10, std::string(20, '*'), 12},
        {7, 1, 25, 0, std::string(19, ' ') + "7", 20},
        {7, 4, 5, 0, std::string(20, ' '), 5},
    };
    for (const auto& c : cases) {
        int32_t width = c.width;
        EXPECT_EQ(TLV::ENCODE(c.word, c.kind, width, c.decimals), c.expected) << c.word;
        EXPECT_EQ(width, c.widthAfter);
    }
    const std::pair<float, const char*> labels[] = {
        {-0.25f, "-0.25"}, {100000.0f, "1.000E+5"}, {0.0009f, "9.000E-4"}, {0.0f, "0"}, {5.0f, "5"},
        {0.125f, "0.125"}, {1.0e12f, "1.000E+12"},
    };
    for (const auto& [x, label] : labels) {
        std::string text(10, ' ');
        ISOENCOD(x, text);
        EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), label) << x;
    }
}

// The layer lists' entry: "MGWL" and the layer in three places, read back
// as 4X, I3 (the number in characters 5 to 7), blank-padded to the list's
// width; the first and last layers of one, two and three digits and the
// deepest layer of the cell index, 127.
TEST(TextHelpers, TheLayerListEntry) {
    const std::string entries[] = {"MGWL  1   ", "MGWL  9   ", "MGWL 10   ", "MGWL 99   ", "MGWL100   "};
    const int32_t layers[] = {1, 9, 10, 99, 100};
    for (size_t k = 0; k < std::size(layers); ++k) {
        EXPECT_EQ(TLV::layerListEntry(layers[k]), entries[k]);
        EXPECT_EQ(std::stoi(entries[k].substr(4, 3)), layers[k]);
    }
    EXPECT_EQ(TLV::layerListEntry(127, 15), "MGWL127        ");
}

TEST(TextHelpers, LabelsJoinsAndWords) {
    EXPECT_EQ(LENGTH_S("m{3} "), 2);
    EXPECT_EQ(ISOKET4("LB", "abcdefg   ", "x", "y").substr(0, 14), "LBabcdefg   xy");
    std::string clean;
    TLV::ISOKLAM("{m}[3] ab ", clean);
    EXPECT_EQ(clean, "m3 ab     ");
    std::string narrow(3, '#');
    TLV::ISOKLAM("[abcd]", narrow);
    EXPECT_EQ(narrow, "abc");
    EXPECT_TRUE(TLV::LINTEL());
    const float reals[] = {1.5f, -2.25f, 1.0e30f};
    double doubles[4] = {0, 0, 0, 9};
    TLV::MOVATB4T8(reals, doubles, 3);
    EXPECT_EQ(doubles[0], 1.5);
    EXPECT_EQ(doubles[1], -2.25);
    EXPECT_EQ(doubles[2], static_cast<double>(1.0e30f));
    EXPECT_EQ(doubles[3], 9.0);
}

}  // namespace
