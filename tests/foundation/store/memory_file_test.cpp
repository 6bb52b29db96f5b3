/*
 * Writes arrays of the store to files, checks the bytes on disk and reads the files back into the
 * store. A file is a run of 1024-byte records: a header record that gives name, type and extents,
 * then the data. The usual path is to define an array, fill it through pattern, write it with
 * MEMOUTB or a section form, read the file with MEMINB and compare extents and contents. Routine
 * names gather in the error log until it is reset, so tests with several failures reset it in
 * between.
 */
#include <cstring>

#include "tests/support/store_fixture.h"

namespace {

// The fixture opens one store before each test body. The helpers reach the data through MEMRW on
// raw bytes, so the same two serve arrays of any type and length.
class ArrayFileTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // The base SetUp comes first. The store must be open before a test defines an array.
        openStore(200000);
    }

    // The header line of a file, unpacked independently: each group of four
    // characters lies in the file in reverse order.
    static std::string headerOf(const std::vector<unsigned char>& bytes) {
        // The line is 72 characters long and starts at byte 8, so column c, counted from 0, lies
        // at byte 8 + c / 4 * 4 + 3 - c % 4. Column 0 is at byte 11 and column 4 at byte 15. The
        // tests that patch a header use the same formula.
        std::string line;
        for (size_t g = 8; g < 80; g += 4) {
            for (size_t k = 0; k < 4; ++k) line += static_cast<char>(bytes[g + 3 - k]);
        }
        return line;
    }
    // Fills an array's data bytes with a pattern.
    static std::vector<std::byte> pattern(int32_t index, int seed) {
        std::vector<std::byte> data(static_cast<size_t>(entry(index).byteCount()));
        // Seed 1 gives 1, 8, 15 and so on. As 7 is odd, the bytes repeat only after 256 places, so
        // a shifted or exchanged piece shows up in a comparison, and two seeds less than 256 apart
        // differ at every place.
        for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<std::byte>((k * 7 + seed) & 0xFF);
        int32_t status = 0;
        // Access code 2 writes the bytes into the array; contents passes 1 to read them.
        MEMRW(MEMORYMOD::pool(), data, index, 2, entry(index).typeCode(), status);
        return data;
    }
    static std::vector<std::byte> contents(int32_t index) {
        std::vector<std::byte> data(static_cast<size_t>(entry(index).byteCount()));
        int32_t status = 0;
        MEMRW(MEMORYMOD::pool(), data, index, 1, entry(index).typeCode(), status);
        return data;
    }
};

// The header reads its numbers by their places: an extent too wide for the
// narrow layout's seven places takes the wide layout's eight, which the
// reader tells apart and reads back.
TEST(ArrayFileHeader, AnExtentOfEightDigitsTakesTheWideLayout) {
    struct Case {
        std::array<int32_t, 4> extents;
        bool wide;
    };
    // 9999999 just fills seven places. 12345678 needs eight, and so does -1234567 because of its
    // sign.
    const Case cases[] = {{{20, 0, 0, 0}, false}, {{9999999, 3, 1, 1}, false}, {{12345678, 3, 1, 1}, true},
                          {{2, -1234567, 1, 1}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extents[0]);
        // The last argument false asks for the narrow layout, so the wide one appears here only
        // where an extent does not fit.
        const std::string line = MEMORYMOD::headerLine("w", kDouble, 8, c.extents, false);
        ASSERT_EQ(line.size(), 72u);
        EXPECT_TRUE(MEMORYMOD::isHeaderLine(line));
        // Counted from 0, the extents start at column 17 in both layouts. Four fields of seven
        // places end at column 44 and leave column 48 blank; four fields of eight end exactly at
        // column 48, which then holds the last digit of the fourth extent.
        EXPECT_EQ(line[48] != ' ', c.wide) << line;
        // The asterisk in column 1 is the line's mark. A second one would mean that a field was
        // filled with asterisks instead of a number.
        EXPECT_EQ(line.find('*', 1), std::string::npos) << line;
        int32_t length = 0;
        std::array<int32_t, 4> extents{};
        ASSERT_TRUE(MEMORYMOD::headerNumbers(line, length, extents)) << line;
        EXPECT_EQ(length, 8);
        EXPECT_EQ(extents, c.extents);
    }
}

TEST_F(ArrayFileTest, EveryTypeAndDimensionCountReadsBackIdentically) {
    struct Shape {
        int32_t d1, d2, d3, d4;
    };
    // The shapes have one to four dimensions. An extent of 0 stands for a dimension the array does
    // not have, and it must come back as 0, not as 1.
    const Shape shapes[] = {{300, 0, 0, 0}, {7, 13, 0, 0}, {5, 4, 3, 0}, {3, 2, 4, 5}};
    struct Type {
        int32_t code, length;
    };
    const Type types[] = {{kCharacter, 72}, {kCharacter, 3}, {kLogical, 4},
                          {kInteger, 4},    {kReal, 4},      {kDouble, 8}};
    int seed = 0;
    for (const auto& t : types) {
        for (const auto& s : shapes) {
            // Every combination gets its own seed, so bytes left over from an earlier round cannot
            // pass for the present ones. The seed also names the failing round.
            ++seed;
            const int32_t index = define("arr", t.code, t.length, s.d1, s.d2, s.d3, s.d4);
            const auto data = pattern(index, seed);
            const std::string file = path("arr.bin");
            int32_t status = 0;
            MEMOUTB("arr", file, status);
            ASSERT_EQ(status, 0) << seed;
            const int64_t bytes = entry(index).byteCount();
            // One header record, plus the data rounded up to whole records. 300 reals are 1200
            // bytes, (1200 + 1023) / 1024 gives 2, and the file has 3072 bytes.
            EXPECT_EQ(static_cast<int64_t>(fileBytes(file).size()), 1024 * (1 + (bytes + 1023) / 1024))
                << seed;
            // Without this the comparison below could succeed on the old array, even if the file
            // were never read.
            MEMDEL(index, status);
            define("other", kReal, 4, 1);  // the array comes back elsewhere
            std::string name;
            MEMINB(name, file, status);
            ASSERT_EQ(status, 0) << seed;
            // The name comes from the header and is filled with blanks to eight characters.
            EXPECT_EQ(name, "arr     ");
            const int32_t back = MEMNR("arr");
            ASSERT_NE(back, 0);
            const auto& e = entry(back);
            // Type and length share one number: text of 72 characters, type 1, gives 100072.
            EXPECT_EQ(e.typeLength, t.code * 100000 + t.length);
            EXPECT_EQ((std::array<int32_t, 4>{e.d1, e.d2, e.d3, e.d4}),
                      (std::array<int32_t, 4>{s.d1, s.d2, s.d3, s.d4}));
            EXPECT_EQ(contents(back), data) << seed;
            // Both arrays go, so that the next round can define the same names with another type
            // and shape.
            MEMDEL(back, status);
            MEMDEL(MEMNR("other"), status);
        }
    }
    // The one block left is the store's own. A higher depth would mean that a write or read left
    // its scratch block open.
    EXPECT_EQ(AREA::state().depth, 1);
}

TEST_F(ArrayFileTest, TheHeaderRecordHasItsExactLayout) {
    const int32_t index = define("heads", kReal, 4, 3);
    const std::vector<float> values{1.0f, 2.0f, 3.0f};
    int32_t status = 0;
    MEMWTR(index, values, status);
    const std::string file = path("heads.bin");
    MEMOUTB("heads", file, status);
    ASSERT_EQ(status, 0);
    const auto bytes = fileBytes(file);
    // Three reals are 12 bytes, which still take a whole data record after the header record.
    ASSERT_EQ(bytes.size(), 2048u);
    // These eight bytes stand in front of the header line; headerOf skips them.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "ANIB  YR");
    const auto& s = MEMORYMOD::store();
    // Whole arrays take the wide layout in this store, even for an extent of 3. The date and time
    // are those of the store's opening, so the expected line can be built without a clock.
    EXPECT_EQ(headerOf(bytes),
              "* heads    r    4       3       0       0       0 " + s.openDate + " " + s.openTime);
    // The header line ends at byte 8 + 72 = 80, and the rest of the record must be zero.
    for (size_t k = 80; k < 1024; ++k) ASSERT_EQ(bytes[k], 0) << k;
    float first[3];
    // The data begin with the second record and are not reversed in groups of four like the
    // header, so they can be copied straight into floats.
    std::memcpy(first, bytes.data() + 1024, 12);
    EXPECT_EQ(first[2], 3.0f);
}

TEST_F(ArrayFileTest, RecordCountsAtTheRecordBoundary) {
    // 1024 bytes fill one data record exactly and must not bring an empty one after it. One byte
    // more starts a second data record.
    for (const auto& [bytes, records] : {std::pair{1024, 2u}, std::pair{1025, 3u}, std::pair{12, 2u}}) {
        define("b", kCharacter, 1, bytes);
        const std::string file = path("b.bin");
        int32_t status = 0;
        MEMOUTB("b", file, status);
        EXPECT_EQ(fileBytes(file).size(), 1024u * records) << bytes;
        MEMDEL(MEMNR("b"), status);
    }
}

// The last data record holds the array's bytes and zeros after them: not
// the header record written before it, nor what the work area held beyond
// an array of an odd number of 4-byte elements. Two files of the same array
// written at different times differ only in the header's date and time.
TEST_F(ArrayFileTest, TheLastRecordIsPaddedWithZeros) {
    // Leave other bytes in the work area where the scratch chunk will lie.
    const int32_t junk = define("junk", kCharacter, 1, 4096);
    // The pattern is written over all 4096 bytes before the array is deleted, so the freed space
    // is not zero when the file is written.
    pattern(junk, 99);
    int32_t status = 0;
    MEMDEL(junk, status);
    const int32_t index = define("odd", kReal, 4, 3);
    pattern(index, 5);
    const std::string file = path("odd.bin");
    MEMOUTB("odd", file, status);
    ASSERT_EQ(status, 0);
    const auto bytes = fileBytes(file);
    ASSERT_EQ(bytes.size(), 2048u);
    // The three reals end at byte 1024 + 12, and everything after them is padding.
    for (size_t k = 1024 + 12; k < bytes.size(); ++k) ASSERT_EQ(bytes[k], 0u) << "byte " << k;
}

TEST_F(ArrayFileTest, SectionsAreWrittenInTheNarrowLayoutUnderAnyName) {
    const int32_t index = define("grid", kInteger, 4, 10, 5);
    std::vector<int32_t> values(50);
    for (int32_t k = 0; k < 50; ++k) values[k] = k + 1;
    int32_t status = 0;
    MEMWTI(index, values, status);
    const std::string file = path("col3.bin");
    // Each dimension has a first and a last subscript: rows 1 to 10 of column 3 alone. The name in
    // the header is the one passed here, not the name of the source array.
    MEMOUTB2(index, "column3", 1, 10, 3, 3, file, status);
    ASSERT_EQ(status, 0);
    const auto bytes = fileBytes(file);
    // A section of one column is written with extents 10 and 1. The second extent stays 1 and does
    // not become 0, since the section still has two dimensions.
    EXPECT_EQ(headerOf(bytes).substr(0, 50), "* column3  i    4     10      1      0      0     ");
    // A string already longer than eight characters keeps its length, and the name is filled with
    // blanks up to it.
    std::string name(12, '?');
    MEMINB(name, file, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(name, "column3     ");
    const int32_t back = MEMNR("column3");
    ASSERT_NE(back, 0);
    EXPECT_EQ(entry(back).d1, 10);
    EXPECT_EQ(entry(back).d2, 1);
    std::vector<int32_t> column(10);
    MEMRDI(back, column, status);
    // The first subscript runs fastest, so column 3 starts at value (3 - 1) * 10 + 1 = 21.
    EXPECT_EQ(column.front(), 21);
    EXPECT_EQ(column.back(), 30);
    // The three- and four-dimensional forms too.
    const int32_t cube = define("cube", kDouble, 8, 2, 3, 4, 2);
    pattern(cube, 5);
    // The section keeps 1, 3, 1 and 1 elements. They lie at offsets 43, 45 and 47 of the cube, so
    // the writer has to gather them from separate places.
    MEMOUTB4(cube, "part", 2, 2, 1, 3, 4, 4, 2, 2, file, status);
    ASSERT_EQ(status, 0);
    MEMINB(name, file, status);
    EXPECT_EQ(entry(MEMNR("part")).d1, 1);
    EXPECT_EQ(entry(MEMNR("part")).d2, 3);
    std::vector<double> expected(3);
    MEMRD4(cube, expected, 2, 2, 1, 3, 4, 4, 2, 2, status);
    std::vector<double> got(3);
    MEMRDD(MEMNR("part"), got, status);
    // The bytes are compared, not the doubles: the cube holds a byte pattern, and a pattern that
    // happened to be a NaN would not equal itself.
    EXPECT_EQ(std::memcmp(got.data(), expected.data(), 24), 0);
    // Three ranges are accepted for an array of four dimensions.
    MEMOUTB3(cube, "plane", 1, 2, 1, 3, 1, 1, file, status);
    MEMINB(name, file, status);
    EXPECT_EQ(entry(MEMNR("plane")).d2, 3);
    EXPECT_EQ(entry(MEMNR("plane")).d3, 1);
    // The range 1 to 5 is longer than the cube's first extent of 2, so the one-dimensional form
    // counts elements in storage order across the whole array.
    MEMOUTB1(cube, "first", 1, 5, file, status);
    MEMINB(name, file, status);
    EXPECT_EQ(entry(MEMNR("first")).d1, 5);
}

TEST_F(ArrayFileTest, NarrowWholeArrayFilesAndExtraRecordsAreRead) {
    const int32_t index = define("w", kDouble, 8, 20);
    const auto data = pattern(index, 3);
    const std::string file = path("w.bin");
    int32_t status = 0;
    MEMOUTB("w", file, status);
    auto bytes = fileBytes(file);
    // Rewrite the header in the narrow layout, as the tool box writes it, and
    // append a record the header does not call for.
    const std::string narrow = MEMORYMOD::headerLine("w", kDouble, 8, {20, 0, 0, 0}, false);
    for (size_t g = 0; g < 18; ++g) {
        for (size_t k = 0; k < 4; ++k)
            bytes[8 + 4 * g + 3 - k] = static_cast<unsigned char>(narrow[4 * g + k]);
    }
    // One whole record too many is accepted, and the array must come back unchanged. Extra bytes
    // that do not make up a whole record are refused, as the damaged files below show.
    bytes.resize(bytes.size() + 1024, 0xEE);
    writeBytes(file, bytes);
    MEMDEL(index, status);
    std::string name;
    MEMINB(name, file, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(contents(MEMNR("w")), data);
}

TEST_F(ArrayFileTest, ReadingReplacesAnArrayOfAnotherShape) {
    const int32_t index = define("x", kReal, 4, 6);
    pattern(index, 1);
    const std::string file = path("x.bin");
    int32_t status = 0;
    MEMOUTB("x", file, status);
    MEMDEL(index, status);
    // The same name now stands for 40 text lines. Reading must replace type, length and extents
    // together.
    define("x", kCharacter, 72, 40);
    std::string name;
    MEMINB(name, "#" + file, status);  // "#" and a path, used unchanged
    ASSERT_EQ(status, 0);
    // Type 4 times 100000 plus length 4, the number of a real.
    EXPECT_EQ(entry(MEMNR("x")).typeLength, 400004);
    EXPECT_EQ(entry(MEMNR("x")).d1, 6);
}

TEST_F(ArrayFileTest, DamagedFilesChangeNothing) {
    const int32_t index = define("keep", kReal, 4, 300);
    const auto data = pattern(index, 9);
    const std::string file = path("keep.bin");
    int32_t status = 0;
    MEMOUTB("keep", file, status);
    const auto good = fileBytes(file);
    auto dateWithSlashes = good;
    // Column 52, counted from 0, lies in the date, which starts at column 50. The formula gives
    // byte 8 + 52 + 3 - 0 = 63.
    dateWithSlashes[8 + 52 / 4 * 4 + 3 - 52 % 4] = '/';
    auto missingName = good;  // no "*" in column 1
    missingName[8 + 3] = ' ';
    auto badLetter = good;
    // Column 11 holds the type letter; the formula gives byte 8 + 8 + 3 - 3 = 16.
    badLetter[8 + 11 / 4 * 4 + 3 - 11 % 4] = 'x';
    auto badNumber = good;
    // Column 20 lies within the first extent, columns 17 to 24 of the wide layout.
    badNumber[8 + 20 / 4 * 4 + 3 - 20 % 4] = 'q';
    auto shortFile = good;
    // The header stays whole here, so the file's size has to give the damage away.
    shortFile.resize(1024 + 512);
    auto headerOnly = good;
    headerOnly.resize(1000);
    auto oneByte = good;
    oneByte.resize(1);
    auto hugeExtents = good;  // every number as large as its field allows
    // Columns 12 to 48 cover the length and the four extents of the wide layout. The fields still
    // read as numbers, so it is the range check that must refuse them, before any space is asked
    // for.
    for (size_t column = 12; column < 49; ++column) hugeExtents[8 + column / 4 * 4 + 3 - column % 4] = '9';
    // A file cut within its array, and one with bytes past its last whole
    // record: their sizes against the header's (a header record and two
    // records of the 300 reals).
    auto longer = good;
    for (int k = 0; k < 1000; ++k) longer.push_back(static_cast<unsigned char>(k * 37));
    auto oneByteMore = good;
    oneByteMore.push_back(0);
    ASSERT_EQ(good.size(), 3u * 1024u);
    // A header record that describes no array is a damaged header, told
    // with what is damaged in it; so is a file shorter than its header
    // record, told with how far it goes.
    const std::string damaged = "The header of the array file is damaged:";
    // Each case pairs the bytes of a file with the text expected in the output. A bar separates
    // the message from the detail, and the two parts are searched for separately.
    const std::vector<std::pair<std::vector<unsigned char>, std::string>> cases = {
        {dateWithSlashes, damaged + "|" + "it is no header line"},
        {missingName, damaged + "|" + "it is no header line"},
        {badLetter, damaged + "|" + "its type letter is unknown"},
        {badNumber, damaged + "|" + "its sizes are no numbers"},
        {shortFile, "The array file holds         1536 bytes, where its header"},
        {headerOnly, damaged + "|" + "the file ends after 1000 of 1024 bytes"},
        {oneByte, damaged + "|" + "the file ends after 1 of 1024 bytes"},
        {hugeExtents, damaged + "|" + "its extents are out of range"},
        {longer, "The array file holds         4072 bytes, where its header"},
        {oneByteMore, "The array file holds         3073 bytes"},
    };
    // Inside the loop the name damaged means the bytes of the file and hides the string of the
    // same name above.
    for (const auto& [damaged, said] : cases) {
        // Without the reset, the names of earlier rounds would still stand in the traceback and
        // the old output could satisfy the searches.
        ERRORLOGMOD::reset();
        clearOutput();
        writeBytes(file, damaged);
        std::string name;
        MEMINB(name, file, status);
        EXPECT_EQ(status, 4);
        EXPECT_EQ(traceback(), std::vector<std::string>{"meminb"});
        // The message, and what is damaged (after the bar).
        const size_t bar = said.find('|');
        EXPECT_NE(output().find(said.substr(0, bar)), std::string::npos) << output();
        if (bar != std::string::npos) {
            EXPECT_NE(output().find(said.substr(bar + 1)), std::string::npos) << output();
        }
        if (said.starts_with("The array file holds")) {
            // The message also gives the size the header calls for: 1024 * (1 + 2) = 3072 bytes.
            EXPECT_NE(output().find("3072:"), std::string::npos) << output();
        }
        EXPECT_NE(output().find("keep.bin"), std::string::npos) << output();
        // The array of the same name is still in the store, so a reader that deleted or overwrote
        // it before its checks were done would show here.
        EXPECT_EQ(contents(MEMNR("keep")), data);
        EXPECT_EQ(AREA::state().depth, 1);
        EXPECT_EQ(fileBytes(file), damaged);
    }
    // A refused file must also be closed again: no unit may stay connected after the ten failures.
    for (int32_t unit = UNITS::kFirstUnit; unit <= UNITS::kLastUnit; ++unit)
        EXPECT_FALSE(UNITS::connected(unit));
}

TEST_F(ArrayFileTest, AnUntypedArrayIsWrittenButNotReadBack) {
    define("raw", MEMORYMOD::kUntyped, 4, 2);
    const std::string file = path("raw.bin");
    int32_t status = 0;
    MEMOUTB("raw", file, status);
    // The status is 0 before the read, so the 4 below comes from MEMINB.
    EXPECT_EQ(status, 0);
    std::string name;
    MEMINB(name, file, status);
    EXPECT_EQ(status, 4);
}

// A writer that fails writes nothing: no file where there was none, and an
// old file of the name stays as it was (see also the failed-write tests).
TEST_F(ArrayFileTest, WriterFailures) {
    int32_t status = 0;
    const std::string file = path("none.bin");
    MEMOUTB("nothere", file, status);
    EXPECT_EQ(status, 4);
    // The missing name is shown filled to eight characters, hence the two blanks.
    EXPECT_NE(output().find("Field nothere  is missing."), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memoutb"}));
    EXPECT_FALSE(std::filesystem::exists(file));
    ERRORLOGMOD::reset();
    MEMOUTB2(2011, "x", 1, 1, 1, 1, file, status);
    // The traceback lists the inner routine first. The section writer asks MEMDIM for the extents,
    // and an index outside the catalogue fails there before a file is opened.
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memdim", "memoutbp"}));
    ERRORLOGMOD::reset();
    const int32_t index = define("s", kReal, 4, 5);
    writeContent(file, "old");
    // The range runs backwards from 3 to 2. It is refused while the section is read from the
    // store, and the file that already exists must survive.
    MEMOUTB1(index, "s", 3, 2, file, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"memrwp", "memoutbp"}));
    EXPECT_EQ(fileContent(file), "old");
    EXPECT_EQ(AREA::state().depth, 1);
    ERRORLOGMOD::reset();
    clearOutput();
    // The directory does not exist, and the path is longer than the message can show: its last 64
    // characters must appear.
    const std::string longName = path(std::string(70, 'n') + "/deeper/file.bin");
    MEMOUTB("s", longName, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(traceback(), std::vector<std::string>{"memoutb"});
    EXPECT_NE(output().find(longName.substr(longName.size() - 64)), std::string::npos) << output();
}

TEST_F(ArrayFileTest, AMissingFileIsAnError) {
    std::string name;
    int32_t status = 0;
    MEMINB(name, path("absent.bin"), status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(traceback(), std::vector<std::string>{"meminb"});
}

TEST_F(ArrayFileTest, TheToolboxWritesWholeArraysInTheNarrowLayout) {
    int32_t status = 0;
    // The store that SetUp opened is closed and the work area released before the capacities
    // change, then a store is opened again under the new ones.
    MEMCLS(status);
    AREAREL(status);
    MEMORYMOD::configure(MEMORYMOD::kToolboxCapacities);
    openStore(1000);
    define("tb", kInteger, 4, 12, 3);
    const std::string file = path("tb.bin");
    MEMOUTB("tb", file, status);
    ASSERT_EQ(status, 0);
    // With these capacities a whole array gets extents of seven places, where the other store
    // writes eight.
    EXPECT_EQ(headerOf(fileBytes(file)).substr(0, 50), "* tb       i    4     12      3      0      0     ");
    std::string name;
    MEMINB(name, file, status);
    EXPECT_EQ(status, 0);
}

}  // namespace
