// Text form of arrays (header line, column headers, value lines), the value
// decoder, and text blocks turned back into arrays.
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/support/text_array_fixture.h"

namespace {

// Adds two helpers to the text fixture: one builds header lines with the store's own routine, both
// to compare with output and to compose input blocks, the other reads a whole real array.
class TextFormTest : public TextArrayFixture {
  protected:
    std::string header(std::string_view name, int32_t type, int32_t length, std::array<int32_t, 4> d,
                       bool wide = false) {
        return MEMORYMOD::headerLine(name, type, length, d, wide);
    }

    // The buffer is sized from the catalogue entry, so the vector's length also reveals a wrong
    // shape when it is compared.
    std::vector<float> readReal(int32_t index) {
        std::vector<float> v(MEMORYMOD::entry(index).elementCount());
        int32_t status = 0;
        MEMRDR(index, v, status);
        return v;
    }
};

TEST_F(TextFormTest, GeneralNumbers) {
    // Results are 13 characters wide. Fixed form carries six significant digits and exponent form
    // seven. The choice follows the rounded value: 0.09999999 rounds to 0.100000 and stays fixed,
    // while -0.0123 and 1234567 need an exponent. Zero has its own layout without the four blanks
    // at the end.
    const std::vector<std::pair<double, std::string>> cases{
        {123.456, "  123.456    "},   {1234567.0, " 1.234567E+06"}, {-0.0123, "-1.230000E-02"},
        {0.0, "      0.00000"},       {0.1, " 0.100000    "},       {999999.0, "  999999.    "},
        {9999999.0, " 9.999999E+06"}, {-5.5, " -5.50000    "},      {0.09999999, " 0.100000    "}};
    for (const auto& [value, text] : cases) EXPECT_EQ(MEMORYMOD::generalNumber(value), text) << value;
}

TEST_F(TextFormTest, RealArrayOfTwoDimensions) {
    const int32_t abc = define("abc", kReal, 4, 7, 2);
    std::vector<float> v(14);
    for (int k = 0; k < 14; ++k) v[k] = 1.5f * (k + 1);
    int32_t status = 0;
    MEMWTR(abc, v, status);
    MEMBTC("abc", "text", status);
    ASSERT_EQ(status, 0);
    const auto t = lines("text");
    // One header, then for each of the two columns a column header and two value lines, as seven
    // values at five a line need two: 1 + 2 * 3 = 7.
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0], header("abc", kReal, 4, {7, 2, 0, 0}));
    EXPECT_EQ(t[1], "* * * * * i=1,7; j=1 * * * * *");
    EXPECT_EQ(t[2], "   1.50000       3.00000       4.50000       6.00000       7.50000");
    EXPECT_EQ(t[3], "   9.00000       10.5000");
    EXPECT_EQ(t[4], "* * * * * i=1,7; j=2 * * * * *");
    // The first index runs fastest, so column 2 starts at element 8. Its last two values are
    // elements 13 and 14: 1.5 * 13 = 19.5 and 1.5 * 14 = 21.
    EXPECT_EQ(t[6], "   19.5000       21.0000");
}

TEST_F(TextFormTest, LayoutsByKind) {
    int32_t status = 0;
    const int32_t ints = define("ints", kInteger, 4, 12);
    std::vector<int32_t> iv(12);
    for (int k = 0; k < 12; ++k) iv[k] = k - 3;
    MEMWTI(ints, iv, status);
    MEMBTC("ints", "t1", status);
    const auto t1 = lines("t1");
    // A one-dimensional array has no column header: the header is followed by lines of 5, 5 and 2
    // values, each value 14 columns wide.
    ASSERT_EQ(t1.size(), 4u);
    EXPECT_EQ(t1[1], "            -3            -2            -1             0             1");
    EXPECT_EQ(t1[3], "             7             8");

    const int32_t logic = define("logic", kLogical, 4, 12);
    std::vector<MEMORYMOD::LogicalWord> lv(12, 1);
    lv[10] = 0;
    MEMWTL(logic, lv, status);
    MEMBTC("logic", "t2", status);
    const auto t2 = lines("t2");
    ASSERT_EQ(t2.size(), 2u);
    // Logical values stand in groups of ten with five extra blanks between groups, so the
    // eleventh, set to 0 above, opens the second group.
    EXPECT_EQ(t2[1], " T T T T T T T T T T      F T");

    define("short", kInteger, 2, 4, 3);
    MEMBTC("short", "t3", status);
    // For 2-byte integers the column header has a blank before the second equals sign; for 4-byte
    // ones it has none. Code comparing these lines must keep the difference.
    EXPECT_EQ(lines("t3")[1], "* * * * * i=1,4; j =1 * * * * *");

    define("four", kReal, 4, 2, 1, 1, 2);
    MEMBTC("four", "t4", status);
    const auto t4 = lines("t4");
    ASSERT_EQ(t4.size(), 5u);
    // Index 3 is the header of the second column, after the header line and one pair of column
    // header and values. Dimensions of extent 1 are named as well.
    EXPECT_EQ(t4[3], "* * * * * i=1,2; j=1; k=1; l=2 * * * * *");

    // Kinds without value lines keep only their header.
    for (auto [type, length] : {std::pair{kLogical, 2}, std::pair{kInteger, 8}}) {
        define("other", type, length, 6);
        MEMBTC("other", "t5", status);
        ASSERT_EQ(status, 0);
        const auto t5 = lines("t5");
        // Two lines are still set aside after the header, but they stay blank.
        ASSERT_EQ(t5.size(), 3u);
        EXPECT_EQ(t5[1], "");
        int32_t ignored = 0;
        // The next round defines "other" with a different type, so it is removed here, with a
        // separate status variable.
        MEMDEL(MEMNR("other"), ignored);
    }
}

TEST_F(TextFormTest, ColumnHeaderKeepsLongNumbers) {
    define("long", kLogical, 1, 123456, 1);
    int32_t status = 0;
    MEMBTC("long", "text", status);
    ASSERT_EQ(status, 0);
    const int32_t text = MEMNR("text");
    // One header, one column header and the value lines: 123456 values at 30 a line give 4115.2,
    // rounded up to 4116.
    EXPECT_EQ(MEMORYMOD::entry(text).d1, 1 + 1 + 4116);
    std::string line(72, ' ');
    MEMRC1(text, line, 2, 2, status);
    EXPECT_EQ(line.substr(0, 31), "* * * * * i=1,123456; j =1 * * ");
}

TEST_F(TextFormTest, MissingSourceIsReported) {
    int32_t status = 0;
    MEMBTC("nothing", "text", status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Field nothing  was not found."), std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"membc", "membtc"}));
}

TEST_F(TextFormTest, DecoderReadsWordsAndSkipsComments) {
    // A line starting with an asterisk is skipped whole, so the 99 is not taken as a value. This
    // is also what lets column headers stand between value lines.
    const int32_t text = textArray("text", {"1 2 3", "* 99 comment", "     4    5", "6 7"});
    struct Case {
        int32_t expected;
        std::vector<int32_t> values;
    };
    // The requested count ends the decoding: with 4, the 5 on the same line and the line after it
    // are left unread. Values may be spread over lines and blanks in any way.
    for (const Case& c : {Case{5, {1, 2, 3, 4, 5}}, Case{4, {1, 2, 3, 4}}}) {
        const int32_t target = define("target" + std::to_string(c.expected), kInteger, 4, c.expected);
        // Declared as 8-byte words so that the work space is aligned for the value types decoded
        // into it.
        std::array<int64_t, 8> buffer{};
        int32_t status = 0;
        MEMDEC(text, target, std::as_writable_bytes(std::span(buffer)), c.expected, 2, status);
        ASSERT_EQ(status, 0);
        std::vector<int32_t> got(c.expected);
        MEMRDI(target, got, status);
        EXPECT_EQ(got, c.values);
    }
}

TEST_F(TextFormTest, DecoderFailuresWriteNothing) {
    struct Case {
        std::vector<std::string> text;
        int32_t kind;
        int32_t message;
    };
    // Message 94 stands for a word that cannot be read as the wanted kind, 98 for text that ends
    // too early. 70000 is a valid number but exceeds 32767, the largest 2-byte integer.
    const std::vector<Case> cases{{{"1 12a 3 4 5"}, 2, 94},
                                  {{"1 2 3"}, 2, 98},
                                  {{"1.5 x 2"}, 3, 94},
                                  {{"T F maybe"}, 6, 94},
                                  {{"70000 1 2 3 4"}, 1, 94}};
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        clearOutput();
        const int32_t text = textArray("text", c.text);
        // Kind 1 is a 2-byte integer, 2 a 4-byte integer, 3 a real and 6 a logical. The target
        // must be defined to match the kind passed to MEMDEC.
        const int32_t length = c.kind == 1 ? 2 : 4;
        const int32_t type = c.kind <= 2 ? kInteger : (c.kind == 3 ? kReal : kLogical);
        const int32_t target = define("target", type, length, 5);
        std::array<int64_t, 8> buffer{};
        std::array<int64_t, 3> before{7, 7, 7};
        int32_t status = 0;
        // Gives the target known contents first. In several cases good values come before the bad
        // one, so a decoder storing as it reads would be caught.
        MEMWTI(target, std::span<const int32_t>(reinterpret_cast<const int32_t*>(before.data()), 6), status);
        MEMDEC(text, target, std::as_writable_bytes(std::span(buffer)), 5, c.kind, status);
        EXPECT_GT(status, 0);
        EXPECT_NE(output().find("Message   " + std::to_string(c.message) + " in REFOPN"), std::string::npos)
            << c.text[0];
        EXPECT_EQ(traceback(), std::vector<std::string>{"memdec"});
        std::array<int64_t, 3> after{};
        MEMRDI(target, std::span<int32_t>(reinterpret_cast<int32_t*>(after.data()), 6), status);
        // Compares the raw bytes of the five elements, 10 for the 2-byte kind and 20 for the
        // others; anything behind them is not part of the array's values.
        EXPECT_EQ(std::memcmp(after.data(), before.data(), 5 * length), 0) << c.text[0];
        MEMDEL(target, status);
        MEMDEL(text, status);
    }
    int32_t status = 0;
    ERRORLOGMOD::reset();
    std::array<int64_t, 1> buffer{};
    // Index 0 is no array, so the call fails while the dimensions are fetched, before any
    // decoding.
    MEMDEC(0, 1, std::as_writable_bytes(std::span(buffer)), 1, 2, status);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memdim", "memdec"}));
}

// ---------------------------------------------------------------------------
// Text blocks to arrays

TEST_F(TextFormTest, RealArrayThroughTextAndBack) {
    const int32_t abc = define("abc", kReal, 4, 7, 2);
    std::vector<float> v(14);
    // Mixes signs and sizes so that both number forms pass through the text: element 0 is 0.333333
    // in fixed form, element 1 is -2.5E+06 with an exponent.
    for (int k = 0; k < 14; ++k) v[k] = 1.0f / (k + 3) * (k % 2 ? -1e7f : 1.0f);
    int32_t status = 0;
    MEMWTR(abc, v, status);
    MEMBTC("abc", "text", status);
    // Removed before the conversion, so the values read later can only come from the text.
    MEMDEL(abc, status);
    MEMCTB("text", status);
    ASSERT_EQ(status, 0);
    // A successful conversion uses up the text block.
    EXPECT_EQ(MEMNR("text"), 0);
    const int32_t back = MEMNR("abc");
    ASSERT_GT(back, 0);
    const auto& e = MEMORYMOD::entry(back);
    EXPECT_EQ(e.typeLength, 400004);
    EXPECT_EQ((std::array<int32_t, 4>{e.d1, e.d2, e.d3, e.d4}), (std::array<int32_t, 4>{7, 2, 0, 0}));
    const auto got = readReal(back);
    // Six significant digits limit the relative error to 5e-6, reached near 0.1, where half a unit
    // in the last place is 0.0000005.
    for (int k = 0; k < 14; ++k) EXPECT_NEAR(got[k], v[k], std::abs(v[k]) * 5e-6) << k;
}

TEST_F(TextFormTest, AbsentExtentsMarkedNegativeKeepTheValues) {
    // One dimension, the absent ones marked 0 and -1.
    const int32_t flat = define("flat", kReal, 4, 6, 0, -1, -1);
    const std::vector<float> v{1, 2, 3, 4, 5, 6};
    int32_t status = 0;
    MEMWTR(flat, v, status);
    MEMBTC("flat", "text", status);
    ASSERT_EQ(status, 0);
    const auto t = lines("text");
    // The markers 0 and -1 count as one element each in the layout, so six values need a header
    // and two lines, and no column header appears.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[2], "   6.00000");
    MEMDEL(flat, status);
    MEMCTB("text", status);
    ASSERT_EQ(status, 0);
    const int32_t back = MEMNR("flat");
    ASSERT_GT(back, 0);
    const auto& e = MEMORYMOD::entry(back);
    // The header carries the markers unchanged, so the rebuilt entry has the same 0 and -1 and not
    // a normalised shape.
    EXPECT_EQ((std::array<int32_t, 4>{e.d1, e.d2, e.d3, e.d4}), (std::array<int32_t, 4>{6, 0, -1, -1}));
    EXPECT_EQ(readReal(back), v);
}

TEST_F(TextFormTest, ValuesThatAreNoNumbersComeBack) {
    const float inf = std::numeric_limits<float>::infinity();
    const int32_t odd = define("odd", kReal, 4, 4);
    const std::vector<float> v{std::numeric_limits<float>::quiet_NaN(), inf, -inf, 2.5f};
    int32_t status = 0;
    MEMWTR(odd, v, status);
    MEMBTC("odd", "text", status);
    ASSERT_EQ(status, 0);
    MEMCTB("text", status);
    ASSERT_EQ(status, 0);
    const auto got = readReal(MEMNR("odd"));
    // NaN is unequal to itself, so it is tested separately and the other three values are compared
    // as a vector.
    EXPECT_TRUE(std::isnan(got[0]));
    EXPECT_EQ((std::vector<float>(got.begin() + 1, got.end())), (std::vector<float>{inf, -inf, 2.5f}));
}

TEST_F(TextFormTest, HeaderLayoutsAndElementLengths) {
    struct Case {
        int32_t type, length;
        bool wide;
        std::string values;
    };
    // Covers both header layouts and the spellings the decoder accepts: T, t and .false. for
    // logicals, and D as well as E for exponents, so 1.5D2 is 150.
    const std::vector<Case> cases{{kInteger, 2, false, "1 -2 3"},
                                  {kInteger, 2, true, "1 -2 3"},
                                  {kLogical, 4, true, "T .false. t"},
                                  {kLogical, 1, false, "F F T"},
                                  {kDouble, 8, true, "1.5D2 -2E-3 3"}};
    for (const Case& c : cases) {
        textArray("blk", {header("arr", c.type, c.length, {3, 0, 0, 0}, c.wide), c.values});
        int32_t status = 0;
        MEMCTB("blk", status);
        ASSERT_EQ(status, 0) << c.values;
        const int32_t arr = MEMNR("arr");
        EXPECT_EQ(MEMORYMOD::entry(arr).typeLength, c.type * 100000 + c.length);
        EXPECT_EQ(MEMORYMOD::entry(arr).d1, 3);
        // Room for four 8-byte words; the largest case uses 3 * 8 = 24 bytes.
        std::array<int64_t, 4> raw{};
        std::span<std::byte> bytes = std::as_writable_bytes(std::span(raw));
        // Fetches the stored bytes without conversion, so the checks below see the real element
        // width: 2, 8, 4 or 1 bytes.
        MEMRW(MEMORYMOD::pool(), bytes, arr, 1, c.type, status);
        if (c.type == kInteger) {
            std::array<int16_t, 3> s{};
            std::memcpy(s.data(), raw.data(), 6);
            EXPECT_EQ(s, (std::array<int16_t, 3>{1, -2, 3}));
        } else if (c.type == kDouble) {
            std::array<double, 3> d{};
            std::memcpy(d.data(), raw.data(), 24);
            EXPECT_EQ(d, (std::array<double, 3>{150.0, -0.002, 3.0}));
        } else if (c.length == 4) {
            std::array<int32_t, 3> l{};
            std::memcpy(l.data(), raw.data(), 12);
            // Logicals are stored as 1 and 0 in the element's own width, whatever spelling the
            // text used.
            EXPECT_EQ(l, (std::array<int32_t, 3>{1, 0, 1}));
        } else {
            std::array<int8_t, 3> l{};
            std::memcpy(l.data(), raw.data(), 3);
            EXPECT_EQ(l, (std::array<int8_t, 3>{0, 0, 1}));
        }
        MEMDEL(arr, status);
    }
}

TEST_F(TextFormTest, DamagedBlocksLeaveTheArrayAsItWas) {
    const std::string good = header("arr", kReal, 4, {3, 0, 0, 0});
    std::string unreadable = good;
    // The edits rely on fixed header columns counted from 0: a letter at 11, the element length in
    // 12-16 and the first dimension in 17-23. Replacements keep the width, so nothing behind them
    // shifts.
    unreadable[22] = 'x';  // inside d1
    std::string letter = good;
    letter[11] = 'q';
    std::string tooLong = good;
    tooLong.replace(12, 5, "   84");  // element length 84 for a real: no text form
    std::string characters = header("arr", kCharacter, 72, {3, 0, 0, 0});
    characters.replace(17, 7, "   3 x ");  // a text block whose count cannot be read
    struct Case {
        std::vector<std::string> text;
        int32_t message;
    };
    // Message 88 means the header was refused, 98 too few values and 94 an unreadable one. 0 marks
    // the case that must succeed: four values for three elements, the fourth ignored.
    const std::vector<Case> cases{{{unreadable, "1 2 3"}, 88},
                                  {{letter, "1 2 3"}, 88},
                                  {{tooLong, "1 2 3"}, 88},
                                  {{good, "1 2"}, 98},
                                  {{characters, "a", "b", "c"}, 88},
                                  {{good, "1 2", "3 4"}, 0},  // enough values: not damaged
                                  {{good, "1 two 3"}, 94}};
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        clearOutput();
        int32_t status = 0;
        // An array of the same name but another type and size is put in place first, so a
        // conversion that replaced it too early would change its number, its type or the values 41
        // and 42.
        const int32_t arr = define("arr", kInteger, 4, 2);
        const std::vector<int32_t> before{41, 42};
        MEMWTI(arr, before, status);
        textArray("blk", c.text);
        MEMCTB("blk", status);
        if (c.message == 0) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(readReal(MEMNR("arr")), (std::vector<float>{1, 2, 3}));
            // The conversion has already removed the block, so just the new array is cleared
            // before the next case.
            MEMDEL(MEMNR("arr"), status);
            continue;
        }
        EXPECT_GT(status, 0) << c.text[0];
        EXPECT_NE(output().find("Message   " + std::to_string(c.message) + " in REFOPN"), std::string::npos)
            << c.text[0];
        // The traceback runs from the innermost routine outward, so the last name is the one
        // called here.
        EXPECT_EQ(traceback().back(), "memctb");
        const int32_t still = MEMNR("arr");
        ASSERT_EQ(still, arr);
        std::vector<int32_t> after(2);
        MEMRDI(still, after, status);
        EXPECT_EQ(after, before);
        EXPECT_EQ(MEMORYMOD::entry(still).typeLength, 300004);
        EXPECT_GT(MEMNR("blk"), 0);  // the block stays
        // The array is built under this working name and must not be left behind after a failure.
        EXPECT_EQ(MEMNR("&memcnv&"), 0);
        MEMDEL(MEMNR("blk"), status);
        MEMDEL(still, status);
    }
}

TEST_F(TextFormTest, BlockNamingItselfAndMissingBlock) {
    textArray("self", {header("self", kInteger, 4, {2, 0, 0, 0}), "5 6"});
    int32_t status = 0;
    // Block and result share one name, so the block has to give way to the finished array. The
    // type 300004 shows that the name now leads to integers and not to the text.
    MEMCTB("self", status);
    ASSERT_EQ(status, 0);
    const int32_t self = MEMNR("self");
    EXPECT_EQ(MEMORYMOD::entry(self).typeLength, 300004);
    std::vector<int32_t> got(2);
    MEMRDI(self, got, status);
    EXPECT_EQ(got, (std::vector<int32_t>{5, 6}));

    // A header may even name the array the conversion builds in.
    textArray("blk", {header("&memcnv&", kInteger, 4, {2, 0, 0, 0}), "7 8"});
    MEMCTB("blk", status);
    ASSERT_EQ(status, 0);
    // The result must be kept under this name and not be dropped as working storage.
    MEMRDI(MEMNR("&memcnv&"), got, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got, (std::vector<int32_t>{7, 8}));

    MEMCTB("absent", status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Field absent   was not found."), std::string::npos);
    EXPECT_EQ(traceback().back(), "memctb");
}

TEST_F(TextFormTest, CharacterBlocks) {
    textArray("blk", {header("arr", kReal, 4, {3, 0, 0, 0}), "1 2 3"});
    std::string name = "blk";
    int32_t status = 0;
    MEMCTC(name, status);
    // MEMCTC converts character blocks only. A block of another type is no error: status is 0, the
    // name is unchanged and no array is made.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(name, "blk");
    EXPECT_EQ(MEMNR("arr"), 0);

    textArray("notes", {header("memo", kCharacter, 72, {3, 0, 0, 0}), "first", "second", "third", "extra"});
    name = "notes";
    MEMCTC(name, status);
    ASSERT_EQ(status, 0);
    // The name argument is also a result: it returns the name from the header, padded to eight
    // characters.
    EXPECT_EQ(name, "memo    ");
    EXPECT_EQ(MEMNR("notes"), 0);
    // The header asks for three lines, so the fourth is dropped.
    EXPECT_EQ(lines("memo"), (std::vector<std::string>{"first", "second", "third"}));

    // MEMCTB hands character blocks on; a block shorter than its header fails.
    textArray("blk2", {header("memo2", kCharacter, 10, {2, 0, 0, 0}), "abcdefghijklm", "x"});
    MEMCTB("blk2", status);
    ASSERT_EQ(status, 0);
    // The element length in the header cuts each line: at 10 characters, the 13 letters lose their
    // last three.
    EXPECT_EQ(lines("memo2"), (std::vector<std::string>{"abcdefghij", "x"}));
    // The header promises five lines and one follows. The conversion must fail without leaving a
    // partly filled memo3.
    textArray("blk3", {header("memo3", kCharacter, 72, {5, 0, 0, 0}), "only one"});
    MEMCTB("blk3", status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(MEMNR("memo3"), 0);
}

}  // namespace
