// Text array files, the file-form dispatch between array files and text
// files, and the temporary save and load of arrays.
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

#include "foundation/base/fixedtext.h"
#include "tests/support/store_fixture.h"

namespace {

// Fixture for the text file tests. It opens the store on a file-name table of its own and adds
// helpers that read and write an array's raw bytes, read one character element and search the
// printed output for a message number.
class TextFileTest : public StoreFixture {
  protected:
    // The order matters: the base fixture comes first, then the folder and the table are written,
    // and the store is opened last so that it finds both logical names.
    void SetUp() override {
        StoreFixture::SetUp();
        // The file-name table is read from the current folder.
        const auto folder = tempDir();
        // The folder must exist beforehand, as the save and load test expects its file directly in
        // it.
        std::filesystem::create_directories(folder / "tmp");
        // The stream is a temporary, so the table is flushed and closed at the end of this
        // statement, before openStore runs. The entry for geotmp ends in a slash because it names
        // a folder, while notes names a single file.
        std::ofstream(folder / "filname") << "geotmp " << (folder / "tmp").string() << "/\n"
                                          << "notes " << (folder / "logical.txt").string() << "\n";
        openStore();
    }

    // Returns the stored bytes of an array whatever its type, so that two arrays can be compared
    // bit for bit. Operation 1 of MEMRW reads and operation 2, in setBytes, writes.
    std::vector<std::byte> bytesOf(int32_t index) {
        const auto& e = MEMORYMOD::entry(index);
        std::vector<std::byte> b(static_cast<size_t>(e.byteCount()) + 8);
        int32_t status = 0;
        MEMRW(MEMORYMOD::pool(), b, index, 1, e.typeCode(), status);
        // Cuts off the 8 spare bytes of the buffer; otherwise the comparison would cover bytes
        // that do not belong to the array.
        b.resize(static_cast<size_t>(e.byteCount()));
        return b;
    }

    // Counterpart of bytesOf. The caller's data must hold at least byteCount() bytes, since that
    // many are copied without a check.
    void setBytes(int32_t index, const void* data) {
        const auto& e = MEMORYMOD::entry(index);
        std::vector<std::byte> b(static_cast<size_t>(e.byteCount()) + 8);
        std::memcpy(b.data(), data, static_cast<size_t>(e.byteCount()));
        int32_t status = 0;
        MEMRW(MEMORYMOD::pool(), b, index, 2, e.typeCode(), status);
    }

    std::string element(int32_t index, int32_t k) {
        // The string gets the full element length before the call, so the result keeps its
        // trailing blanks and compares equal only to text padded to the same width.
        std::string text(static_cast<size_t>(MEMORYMOD::entry(index).elementLength()), ' ');
        int32_t status = 0;
        MEMRC1(index, text, k, k, status);
        return text;
    }

    // Tells whether a message was printed. The number is right-aligned in four columns, so 88 is
    // searched as "Message   88 in REFOPN" and 3170 without extra blanks. A number may have at
    // most four digits, because 4 - n.size() is unsigned and would wrap around.
    bool mentions(int32_t message) const {
        const std::string n = std::to_string(message);
        return output().find("Message " + std::string(4 - n.size(), ' ') + n + " in REFOPN") !=
               std::string::npos;
    }
};

// Writes a character array that holds no header of its own and reads it back. The file gets a
// header named after the file, so the array returns as NOTES and stands beside the original memo.
TEST_F(TextFileTest, CharacterArrayWithoutHeader) {
    const int32_t notes = define("memo", kCharacter, 20, 5);
    for (int32_t k = 1; k <= 5; ++k) {
        int32_t status = 0;
        // Element 3 is empty and the others end in two extra blanks. This covers both an empty
        // line in the middle of the file and the dropping of trailing blanks.
        MEMWC1(notes, k == 3 ? std::string() : "line " + std::to_string(k) + "  ", k, k, status);
    }
    int32_t status = 0;
    MEMOUT("memo", path("notes.txt"), status);
    ASSERT_EQ(status, 0);
    const std::string header = MEMORYMOD::headerLine("NOTES", kCharacter, 20, {5, 0, 0, 0}, true);
    EXPECT_EQ(fileContent(path("notes.txt")), header + "\r\nline 1\r\nline 2\r\n\r\nline 4\r\nline 5\r\n");

    std::string name;
    MEMIN(name, path("notes.txt"), status);
    ASSERT_EQ(status, 0);
    // Names come back padded with blanks to 8 characters.
    EXPECT_EQ(name, "NOTES   ");
    const int32_t back = MEMNR("NOTES");
    ASSERT_GT(back, 0);
    // The type code times 100000 plus the element length: character is 1 and the length is 20,
    // which gives 100020.
    EXPECT_EQ(MEMORYMOD::entry(back).typeLength, 100020);
    EXPECT_EQ(MEMORYMOD::entry(back).d1, 5);
    // The blanks dropped in the file are filled in again on reading, so the elements match at
    // their full width of 20.
    for (int32_t k = 1; k <= 5; ++k) EXPECT_EQ(element(back, k), element(notes, k));
}

// Sends one array of each listed type, length and shape through a text file and back. Integers,
// logicals and characters must return bit for bit, real numbers to the precision of the text.
TEST_F(TextFileTest, EveryElementTypeComesBackTheSame) {
    struct Case {
        int32_t type, length, d1, d2, d3;
    };
    const std::vector<Case> cases{{kInteger, 2, 7, 0, 0},    {kInteger, 4, 3, 4, 0},   {kReal, 4, 5, 2, 2},
                                  {kDouble, 8, 11, 0, 0},    {kLogical, 1, 33, 0, 0},  {kLogical, 4, 4, 3, 0},
                                  {kCharacter, 72, 3, 0, 0}, {kCharacter, 80, 2, 0, 0}};
    for (const Case& c : cases) {
        const int32_t index = define("arr", c.type, c.length, c.d1, c.d2, c.d3);
        const auto& e = MEMORYMOD::entry(index);
        std::vector<unsigned char> data(static_cast<size_t>(e.byteCount()));
        // Fills the array with a pattern by type. Integer bytes run through k * 7 + 1 modulo 256,
        // which also gives negative values.
        for (size_t k = 0; k < data.size(); ++k) {
            data[k] = static_cast<unsigned char>(k * 7 + 1);
            // Elements 0, 3, 6 and so on are true, with 1 in their first byte and 0 in the rest;
            // the others are all zero. With length 4 the bytes start 1 0 0 0, followed by eight
            // zeros.
            if (c.type == kLogical) data[k] = (k / c.length) % 3 == 0 ? (k % c.length == 0) : 0;
            // Letters only: a trailing blank would be trimmed and a line end would be refused by
            // the writer.
            if (c.type == kCharacter) data[k] = static_cast<unsigned char>('a' + k % 26);
        }
        if (c.type == kReal || c.type == kDouble) {  // values with at most 6 significant digits
            for (size_t k = 0; k < data.size() / c.length; ++k) {
                // Signs alternate and the powers run from -4 to 4, so small and large magnitudes
                // both occur. Element 0 is 1.25e-4, element 1 is -2.25e-3 and element 8 is 92500.
                const double v =
                    (k % 2 ? -1.0 : 1.0) * (1.25 + k) * std::pow(10.0, static_cast<int>(k % 9) - 4);
                if (c.type == kReal) {
                    const float f = static_cast<float>(v);
                    std::memcpy(&data[4 * k], &f, 4);
                } else {
                    std::memcpy(&data[8 * k], &v, 8);
                }
            }
        }
        setBytes(index, data.data());
        // Taken from the store before the array is deleted, as the later comparison needs the
        // original.
        const auto before = bytesOf(index);
        int32_t status = 0;
        MEMOUT("arr", path("arr.txt"), status);
        ASSERT_EQ(status, 0) << c.type << " " << c.length;
        int32_t ignored = 0;
        // With the original gone, an array found after MEMIN can only come from the file. The
        // separate status keeps the result of MEMOUT untouched.
        MEMDEL(index, ignored);
        std::string name;
        MEMIN(name, path("arr.txt"), status);
        ASSERT_EQ(status, 0) << c.type << " " << c.length;
        // A character array without header line is named after the file.
        const std::string expected = c.type == kCharacter ? "ARR     " : "arr     ";
        EXPECT_EQ(name, expected);
        const int32_t back = MEMNR(expected);
        ASSERT_GT(back, 0);
        const auto& b = MEMORYMOD::entry(back);
        EXPECT_EQ(b.typeLength, c.type * 100000 + c.length);
        EXPECT_EQ((std::array<int32_t, 3>{b.d1, b.d2, b.d3}), (std::array<int32_t, 3>{c.d1, c.d2, c.d3}));
        // Reals are compared as numbers, since their bits may change in the text. The tolerance is
        // relative: for 92500 it is about 0.09.
        if (c.type == kReal || c.type == kDouble) {  // to the 6 digits of the text
            const auto after = bytesOf(back);
            for (size_t k = 0; k < after.size() / c.length; ++k) {
                double x = 0, y = 0;
                if (c.type == kReal) {
                    float f = 0, g = 0;
                    std::memcpy(&f, &before[4 * k], 4);
                    std::memcpy(&g, &after[4 * k], 4);
                    x = f;
                    y = g;
                } else {
                    std::memcpy(&x, &before[8 * k], 8);
                    std::memcpy(&y, &after[8 * k], 8);
                }
                EXPECT_NEAR(x, y, std::abs(x) * 1e-6) << k;
            }
        } else {
            EXPECT_EQ(bytesOf(back), before) << c.type << " " << c.length;
        }
        // Neither the writer nor the reader may leave its scratch array behind after a successful
        // run.
        EXPECT_EQ(MEMNR("*input*"), 0);
        EXPECT_EQ(MEMNR("*memout*"), 0);
        // Removes the loaded array so that the next case starts without it. The character cases
        // need this too, as their array is called ARR and not arr.
        MEMDEL(back, ignored);
    }
}

// A file without an array header is loaded as the character array *input*, one element of 72
// characters for each line.
TEST_F(TextFileTest, PlainTextFilesBecomeInputLines) {
    // The three lines end in a carriage return with line feed, in a line feed alone, and in
    // nothing at all. All three must count, which gives an extent of 3.
    writeContent(path("plain.txt"), "a\tb\r\n" + std::string(80, 'x') + "\nlast line");
    std::string name;
    int32_t status = 0;
    MEMIN(name, path("plain.txt"), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(name, "*input* ");
    const int32_t input = MEMNR("*input*");
    ASSERT_GT(input, 0);
    EXPECT_EQ(MEMORYMOD::entry(input).d1, 3);
    // The tab after the a fills up to the next stop of eight columns, so the b lands at offset 8.
    std::string expected(72, ' ');
    expected[0] = 'a';
    expected[8] = 'b';
    EXPECT_EQ(element(input, 1), expected);
    EXPECT_EQ(element(input, 2), std::string(72, 'x'));
    EXPECT_EQ(element(input, 3).substr(0, 10), "last line ");

    // "#" takes the rest of the name as it is.
    MEMIN(name, "#" + path("plain.txt"), status);
    EXPECT_EQ(status, 0);
    // A logical name goes through the file-name table.
    writeContent(path("logical.txt"), "one line of text\n");
    MEMIN(name, "notes", status);
    EXPECT_EQ(status, 0);
    // One line now instead of three, which shows that the earlier *input* was replaced and that
    // the logical name led to the other file.
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("*input*")).d1, 1);
}

// Each operation must set the status to 0 itself when it succeeds, and must not take an old value
// for a failure of its own.
TEST_F(TextFileTest, AStatusLeftFromAnEarlierFailureDoesNotMatter) {
    // Callers hand in a status that still holds an earlier failure.
    const int32_t vals = define("vals", kReal, 4, 3);
    const std::vector<float> values{1.5f, 2.5f, 3.5f};
    int32_t status = 0;
    MEMWTR(vals, values, status);
    define("memo", kCharacter, 10, 2);
    writeContent(path("plain.txt"), "one\ntwo\n");
    struct Case {
        std::string what;
        std::function<void(int32_t&)> run;
    };
    std::string name;
    // The order of the cases matters: the two cases that read vals.txt and memo.txt need the files
    // that the write cases before them leave.
    const std::vector<Case> cases{
        {"text form", [&](int32_t& s) { MEMBTC("vals", "text", s); }},
        {"write real", [&](int32_t& s) { MEMOUT("vals", path("vals.txt"), s); }},
        {"read real", [&](int32_t& s) { MEMIN(name, path("vals.txt"), s); }},
        {"write text", [&](int32_t& s) { MEMOUT("memo", path("memo.txt"), s); }},
        {"read text", [&](int32_t& s) { MEMIN(name, path("memo.txt"), s); }},
        {"read plain", [&](int32_t& s) { MEMIN(name, path("plain.txt"), s); }},
    };
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        // A positive status stands for the earlier failure; the log is cleared just before, so a
        // name in the traceback must come from this call.
        status = 4;
        c.run(status);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_TRUE(traceback().empty()) << c.what;
    }
    // Shows that the last read really loaded its lines and did not merely clear the status.
    EXPECT_GT(MEMNR("*input*"), 0);
}

// The name *input* is also the one the reader gives to plain text. A file whose header uses it
// must still yield the array it describes.
TEST_F(TextFileTest, ATextDumpNamedLikeTheInputArrayIsKept) {
    writeContent(path("input.txt"),
                 MEMORYMOD::headerLine("*input*", kInteger, 4, {3, 0, 0, 0}, false) + "\r\n 4 5 6\r\n");
    std::string name;
    int32_t status = 0;
    MEMIN(name, path("input.txt"), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(name, "*input* ");
    const int32_t input = MEMNR("*input*");
    ASSERT_GT(input, 0);
    // Type 3 with length 4, the integers of the header. Lines of plain text would have given
    // 100072.
    EXPECT_EQ(MEMORYMOD::entry(input).typeLength, 300004);
    std::vector<int32_t> got(3);
    MEMRDI(input, got, status);
    EXPECT_EQ(got, (std::vector<int32_t>{4, 5, 6}));
}

// MEMINNAM returns the name that loading the file would give, for binary, array text and plain
// text files, and leaves the catalogue alone.
TEST_F(TextFileTest, NameOfAFileReadWithoutLoadingIt) {
    const int32_t arr = define("arr", kInteger, 4, 3);
    int32_t status = 0;
    MEMWTI(arr, std::vector<int32_t>{1, 2, 3}, status);
    // The switch decides which form MEMOUT writes, so the same array ends up once in each form.
    INSTALL.binaryArrayFiles = true;
    MEMOUT("arr", path("arr.bin"), status);
    INSTALL.binaryArrayFiles = false;
    MEMOUT("arr", path("arr.txt"), status);
    ASSERT_EQ(status, 0);
    writeContent(path("plain.txt"), "some text\nmore\n");
    writeContent(path("odd.txt"), "  BINARY here\nmore\n");
    writeContent(path("short.txt"), "abc\n");
    std::string binary = fileContent(path("arr.bin"));
    // The header record has 1024 bytes. Cuts after 100 bytes and after a single byte both fall
    // inside it, and the start that remains must still be recognised as binary.
    writeContent(path("cut.bin"), binary.substr(0, 100));
    writeContent(path("cut1.bin"), binary.substr(0, 1));
    // The array has to go, or the check below that arr is not loaded would find the original.
    MEMDEL(arr, status);
    // A binary file cut within its header record is told so, with how far
    // it goes (3170); any other file that holds no array is one that
    // cannot be read (88).
    struct Case {
        const char* file;
        const char* name;  // "" when the file holds no array
        int32_t message;   // the one that says so
        const char* said;  // and what it says of the file
    };
    const Case cases[] = {
        {"arr.bin", "arr     ", 0, ""},
        {"arr.txt", "arr     ", 0, ""},
        {"plain.txt", "*input* ", 0, ""},
        {"odd.txt", "", 88, "odd.txt"},
        {"short.txt", "", 88, "short.txt"},
        {"cut.bin", "", 3170, "the file ends after 100 of 1024 bytes"},
        {"cut1.bin", "", 3170, "the file ends after 1 of 1024 bytes"},
        {"missing.txt", "", 88, "missing.txt"},
    };
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        clearOutput();
        // A value that is no expected name, so a match proves that the call set it.
        std::string name = "before";
        MEMINNAM(name, path(c.file), status);
        if (*c.name != 0) {
            EXPECT_EQ(status, 0) << c.file;
            EXPECT_EQ(name, c.name) << c.file;
        } else {
            EXPECT_GT(status, 0) << c.file;
            EXPECT_TRUE(mentions(c.message)) << c.file;
            EXPECT_NE(output().find(c.said), std::string::npos) << output();
            EXPECT_NE(output().find(c.file), std::string::npos) << output();
            // The failure must be reported by the entry routine alone, with no inner routine in
            // the traceback.
            EXPECT_EQ(traceback(), std::vector<std::string>{"meminnam"}) << c.file;
        }
        // Nothing is loaded.
        EXPECT_EQ(MEMNR("arr"), 0) << c.file;
        EXPECT_EQ(MEMNR("*input*"), 0) << c.file;
    }
}

// MEMIN is called the same way for each file and picks the reader from the file's first bytes, not
// from its name or the switch.
TEST_F(TextFileTest, DispatchByFileForm) {
    const int32_t arr = define("arr", kInteger, 4, 3);
    const std::vector<int32_t> values{4, 5, 6};
    int32_t status = 0;
    MEMWTI(arr, values, status);
    INSTALL.binaryArrayFiles = true;
    MEMOUT("arr", path("arr.bin"), status);
    ASSERT_EQ(status, 0);
    // The leading bytes mark the binary form, so this makes sure the switch took effect before the
    // file is read back.
    EXPECT_EQ(fileContent(path("arr.bin")).substr(0, 8), "ANIB  YR");
    MEMDEL(arr, status);
    std::string name;
    MEMIN(name, path("arr.bin"), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(name, "arr     ");
    std::vector<int32_t> got(3);
    MEMRDI(MEMNR("arr"), got, status);
    EXPECT_EQ(got, values);

    // A text file whose start says BINARY is not read at all.
    writeContent(path("odd.txt"), "  BINARY here\nmore\n");
    name = "unchanged";
    MEMIN(name, path("odd.txt"), status);
    // Skipping such a file counts as success here and leaves the name as it was, whereas MEMINNAM
    // reports message 88 for the same content.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(MEMNR("*input*"), 0);

    // Files that cannot be probed.
    writeContent(path("short.txt"), "abc\n");
    // One file is too short to tell its form and the other does not exist; both end in the same
    // message.
    for (const std::string& file : {path("short.txt"), path("missing.txt")}) {
        ERRORLOGMOD::reset();
        clearOutput();
        MEMIN(name, file, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(mentions(88));
        EXPECT_EQ(traceback(), std::vector<std::string>{"memin"});
    }
}

// A file may not name an array after one of the store's own scratch chunks
// (the reading operation holds one itself and would delete the array with
// it), nor with a control byte (which the name packing does not carry back):
// both readers refuse such a name as a damaged header (message 3170, which
// says that the name is not allowed) and change nothing.
TEST_F(TextFileTest, NamesTheStoreCannotHoldAreRefusedByBothReaders) {
    struct Case {
        std::string name;
        bool accepted;
    };
    // The refused scratch names are &area with three digits; three letters or only two digits
    // after it are accepted. The name with a zero byte is built with its length 5, as a plain
    // literal would end at the zero. The last name has a byte above 127, which is no control byte.
    const Case cases[] = {
        {"&area001", false}, {"&area250", false}, {std::string("ab\0cd", 5), false},
        {"ab\x01", false},   {"del\x7f", false},  {"&areaxyz", true},
        {"&area01", true},   {"m\xE4nner", true},
    };
    // The names under test are only handed to the file writers, so no array of a refused name has
    // to be defined in the store first.
    const int32_t source = define("source", kCharacter, 6, 2);
    int32_t status = 0;
    MEMWC1(source, "line 1line 2", 1, 2, status);
    for (const Case& c : cases) {
        // Both files carry the name padded to 8 characters, the same form that MEMNR is asked for
        // later.
        const std::string fixed = FIXEDTEXT::fit(c.name, 8);
        // An array file and a text array file, each naming the array.
        MEMOUTB1(source, fixed, 1, 2, path("named.bin"), status);
        ASSERT_EQ(status, 0);
        writeContent(path("named.txt"), MEMORYMOD::headerLine(fixed, kCharacter, 6, {2, 0, 0, 0}, true) +
                                            "\r\nline 1\r\nline 2\r\n");
        for (const char* file : {"named.bin", "named.txt"}) {
            SCOPED_TRACE(std::string(file) + " " + c.name);
            ERRORLOGMOD::reset();
            clearOutput();
            // The count is taken before the read, so a refusal that left behind any additional
            // array, scratch or not, would show.
            const int32_t defined = MEMORYMOD::definedCount();
            std::string name;
            status = 0;
            MEMIN(name, path(file), status);
            if (c.accepted) {
                EXPECT_EQ(status, 0);
                const int32_t index = MEMNR(fixed);
                ASSERT_GT(index, 0);
                EXPECT_EQ(element(index, 2), "line 2");
                int32_t ignored = 0;
                // Deletes the loaded array so that the text file, read second, has to define it
                // again.
                MEMDEL(index, ignored);
            } else {
                EXPECT_GT(status, 0);
                EXPECT_TRUE(mentions(3170)) << output();
                EXPECT_NE(output().find("its array name is not allowed"), std::string::npos) << output();
                EXPECT_EQ(MEMORYMOD::definedCount(), defined);
                EXPECT_EQ(MEMNR(fixed), 0);
            }
        }
    }
}

// Arrays whose text form would not read back to the same array are refused
// and leave no file: character arrays too wide or of more dimensions,
// elements without a text form, extents with a gap below the highest one in
// use, and character elements holding a line end.
TEST_F(TextFileTest, WriterRefusals) {
    define("grid", kCharacter, 10, 10, 2);
    // One more than 80, the widest character element in the round trip test above.
    define("wide", kCharacter, 81, 2);
    define("dbl4", kDouble, 4, 3);
    define("int8", kInteger, 8, 3);
    define("log2", kLogical, 2, 3);
    define("untyped", 0, 4, 3);
    // The first gap has a 0 below the third extent in use, and gap3 a 0 below the fourth.
    define("gap", kReal, 4, 5, 0, 1, 0);
    define("gap3", kInteger, 4, 5, 2, 0, 3);
    int32_t status = 0;
    // The line feed falls into the second of three elements, so a check of the first element alone
    // would miss it.
    MEMWC1(define("newline", kCharacter, 6, 3), "line 1ab\ncdline 3", 1, 3, status);
    MEMWC1(define("return", kCharacter, 6, 2), "ab\rcd line 2", 1, 2, status);
    // A first element that is itself a header is taken over as the header line, so a line end
    // inside it must be refused as well. Padding to 72 puts the x into the second element.
    std::string header =
        MEMORYMOD::headerLine("inner", kCharacter, 6, {1, 0, 0, 0}, true).replace(20, 1, "\n");
    MEMWC1(define("hdrline", kCharacter, 72, 2), FIXEDTEXT::fit(header, 72) + "x", 1, 2, status);
    for (std::string_view name :
         {"grid", "wide", "dbl4", "int8", "log2", "untyped", "gap", "gap3", "newline", "return", "hdrline"}) {
        ERRORLOGMOD::reset();
        clearOutput();
        status = 0;
        MEMOUT(name, path("out.txt"), status);
        EXPECT_GT(status, 0) << name;
        EXPECT_TRUE(mentions(92)) << name;
        EXPECT_EQ(traceback(), (std::vector<std::string>{"memouta", "memout"})) << name;
        // The refusal must come before the file is created.
        EXPECT_FALSE(std::filesystem::exists(path("out.txt"))) << name;
        // The scratch array that holds the text form must be released on the failure path too.
        EXPECT_EQ(MEMNR("*memout*"), 0) << name;
    }
    // Extents marked absent after the last one in use are no gap.
    define("absent", kReal, 4, 5, 0, -1, -1);
    MEMOUT("absent", path("out.txt"), status);
    EXPECT_EQ(status, 0);
    std::string name;
    MEMIN(name, path("out.txt"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("absent")).elementCount(), 5);
    std::filesystem::remove(path("out.txt"));
    // A missing array leaves an existing file as it was.
    writeContent(path("out.txt"), "keep\n");
    ERRORLOGMOD::reset();
    MEMOUT("nothing", path("out.txt"), status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(mentions(80));
    // The traceback runs from the innermost routine outwards. The look-up fails while the text
    // form is built, before the file is opened, and so its content survives.
    EXPECT_EQ(traceback(), (std::vector<std::string>{"membc", "membtc", "memouta", "memout"}));
    EXPECT_EQ(fileContent(path("out.txt")), "keep\n");
    // A folder that does not exist.
    ERRORLOGMOD::reset();
    // A valid array, so that only the path can make the call fail.
    define("ok", kCharacter, 8, 1);
    MEMOUT("ok", path("no/such/out.txt"), status);
    EXPECT_TRUE(mentions(88));
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memouta", "memout"}));
}

// Covers where the header name comes from: from the path when the array has no header, and from
// the array's own first element when it has one.
TEST_F(TextFileTest, HeaderNameFromTheFileName) {
    std::filesystem::create_directories(path("run.1"));
    const int32_t lines = define("lines", kCharacter, 72, 1);
    int32_t status = 0;
    MEMWC1(lines, "text", 1, 1, status);
    MEMOUT("lines", path("run.1/data"), status);
    ASSERT_EQ(status, 0);
    // The name is the part before the dot in run.1, not the last part of the path. The 11
    // characters are the star and a blank, 8 for the name and one more blank.
    EXPECT_EQ(fileContent(path("run.1/data")).substr(0, 11), "* RUN      ");

    // A character array whose first element is a header keeps it, with the
    // store's date and time.
    std::string header = MEMORYMOD::headerLine("mine", kCharacter, 72, {1, 0, 0, 0}, false);
    // Overwrites the date and time, offsets 50 to 71, with another stamp. If the writer kept the
    // element unchanged, the comparison below would fail.
    header.replace(50, 22, "01.02.2003 04:05:06:07");
    MEMWC1(lines, header, 1, 1, status);
    MEMOUT("lines", path("kept.txt"), status);
    // The header is the array's only element and serves as the header line, so no data line
    // follows it.
    EXPECT_EQ(fileContent(path("kept.txt")),
              MEMORYMOD::headerLine("mine", kCharacter, 72, {1, 0, 0, 0}, false) + "\r\n");
}

// A file that fails at any stage, from its header to its last value, must leave an existing array
// of the same name with its index, type and values.
TEST_F(TextFileTest, DamagedTextArrayFilesChangeNothing) {
    const std::string real = MEMORYMOD::headerLine("arr", kReal, 4, {3, 0, 0, 0}, false);
    std::string badNumbers = real;
    badNumbers.replace(17, 7, "  3.5  ");
    const std::string chars = MEMORYMOD::headerLine("arr", kCharacter, 72, {4, 0, 0, 0}, true);
    std::string badChars = chars;
    badChars.replace(12, 5, "  ab ");
    std::string badLetter = real;
    // Offset 11 follows the star, the name field and their blanks, and holds the type letter.
    badLetter[11] = 'x';
    // A damaged header is told as such (3170), with what is damaged in it
    // and the file; a file cut short and values that do not read have
    // messages of their own.
    struct Case {
        std::string text;
        int32_t message;
        // Empty for failures outside the header, which skips the checks of the header message
        // below.
        std::string said = "";
    };
    const std::string sizes = "its sizes are no numbers", length = "its element length is out of range";
    // Besides the headers, the list has two values where three are due (98), a word among the
    // numbers (94) and two lines where four are due (88). A real of length 8 is out of range, as
    // that length belongs to the double type.
    const std::vector<Case> cases{
        {badNumbers + "\r\n1 2 3\r\n", 3170, sizes},
        {real + "\r\n1 2\r\n", 98},
        {real + "\r\n1 2 three\r\n", 94},
        {badChars + "\r\na\r\nb\r\nc\r\nd\r\n", 3170, sizes},
        {chars + "\r\na\r\nb\r\n", 88},
        {MEMORYMOD::headerLine("arr", kCharacter, 0, {1, 0, 0, 0}, true) + "\r\na\r\n", 3170, length},
        {MEMORYMOD::headerLine("arr", kReal, 8, {2, 0, 0, 0}, false) + "\r\n1 2\r\n", 3170, length},
        {MEMORYMOD::headerLine("arr", kReal, 4, {0, 0, 0, 0}, false) + "\r\n1 2\r\n", 3170,
         "its extents are out of range"},
        {badLetter + "\r\n1 2 3\r\n", 3170, "its type letter is unknown"}};
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        clearOutput();
        int32_t status = 0;
        // The existing array has the name used in the files but another type and size, so a reader
        // that deleted or redefined it before checking everything would be caught.
        const int32_t arr = define("arr", kInteger, 4, 2);
        const std::vector<int32_t> before{8, 9};
        MEMWTI(arr, before, status);
        writeContent(path("damaged.txt"), c.text);
        std::string name;
        MEMIN(name, path("damaged.txt"), status);
        EXPECT_GT(status, 0) << c.text;
        EXPECT_TRUE(mentions(c.message)) << c.text << output();
        if (!c.said.empty()) {
            EXPECT_NE(output().find("The header of the array file is damaged:"), std::string::npos) << output();
            EXPECT_NE(output().find(c.said), std::string::npos) << output();
            EXPECT_NE(output().find("damaged.txt"), std::string::npos) << output();
        }
        // Only the outermost routine is compared, because the inner ones depend on where the
        // damage is found.
        EXPECT_EQ(traceback().back(), "memin");
        ASSERT_EQ(MEMNR("arr"), arr);
        std::vector<int32_t> after(2);
        MEMRDI(arr, after, status);
        EXPECT_EQ(after, before);
        EXPECT_EQ(MEMORYMOD::entry(arr).typeLength, 300004);
        MEMDEL(arr, status);
    }
}

// ---------------------------------------------------------------------------
// Temporary save and load

TEST_F(TextFileTest, SaveAndLoadThroughTheTemporaryFolder) {
    const int32_t abc = define("abc", kDouble, 8, 4, 2);
    std::vector<double> values(8);
    // Values such as 3 * 0.1 need more than 6 digits, so the exact comparison below passes only if
    // the file keeps every bit.
    for (int k = 0; k < 8; ++k) values[k] = k * 0.1;
    int32_t status = 0;
    MEMWTD(abc, values, status);
    MEMSAVE("abc", status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(path("tmp/abc")));
    // Saving leaves the array in place under the same index.
    EXPECT_EQ(MEMNR("abc"), abc);

    MEMDEL(abc, status);
    std::string name = "abc";
    MEMLOAD(name, status);
    ASSERT_EQ(status, 0);
    // A loaded file is used up, which is why the array is saved again before the second load.
    EXPECT_FALSE(std::filesystem::exists(path("tmp/abc")));
    const int32_t back = MEMNR("abc");
    ASSERT_GT(back, 0);
    EXPECT_EQ(MEMORYMOD::entry(back).typeLength, 500008);
    EXPECT_EQ(MEMORYMOD::entry(back).d2, 2);
    std::vector<double> got(8);
    MEMRDD(back, got, status);
    EXPECT_EQ(got, values);

    // Loading over an existing array replaces it.
    MEMSAVE("abc", status);
    const int32_t other = define("abc", kInteger, 4, 1);
    // Makes sure the redefinition took effect; otherwise finding the double type after the load
    // would prove nothing.
    EXPECT_NE(MEMORYMOD::entry(other).typeLength, 500008);
    MEMLOAD(name, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(MEMORYMOD::entry(MEMNR("abc")).typeLength, 500008);
}

// Failures of save and load: no saved file to load, and an array name that cannot serve as a file
// name.
TEST_F(TextFileTest, LoadWithoutFileAndUnusableNames) {
    const int32_t abc = define("abc", kInteger, 4, 1);
    std::string name = "abc";
    int32_t status = 0;
    MEMLOAD(name, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(mentions(88));
    // MEMLOAD reports under the name memsav, with the binary reader meminb as the inner routine.
    EXPECT_EQ(traceback(), (std::vector<std::string>{"meminb", "memsav"}));
    // The array in memory survives, so it is not deleted before the file is known to be readable.
    EXPECT_EQ(MEMNR("abc"), abc);

    // A name that would leave the temporary folder is refused.
    ERRORLOGMOD::reset();
    // The slash is allowed in an array name, but in a path it would lead into another folder.
    define("a/b", kInteger, 4, 1);
    MEMSAVE("a/b", status);
    EXPECT_GT(status, 0);
    // With memsav alone in the traceback, the name is refused there and not by a file routine
    // below it.
    EXPECT_EQ(traceback(), std::vector<std::string>{"memsav"});
}

}  // namespace
