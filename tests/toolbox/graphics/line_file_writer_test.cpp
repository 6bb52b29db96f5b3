// The tool box's line graphics file writer, read back by the tests' own
// reader: the binary records (inline points, point records, extra text
// lines, comments, the pen-scale element, record 1 and the end record), the
// text lines (header columns, point layouts after "*cut:", "*tdim:" and in
// object files, title lines), and a failed write that leaves the old file.
#include <gtest/gtest.h>

#include <limits>

#include "tests/support/failed_write.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"

namespace {

using namespace TLV;

class LineFileWriter : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("blnwt");
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    // Writes one element; status 0 expected.
    void element(const std::string& file, int32_t np, int32_t pen, int32_t kind, const std::string& text = " ",
                 float value = -1.0e38f, int32_t colour = 3, int32_t style = 1) {
        std::vector<double> x, y;
        for (int32_t k = 0; k < np; ++k) {
            x.push_back(1000.0 + k);
            y.push_back(2.5 * k);
        }
        int32_t status = -1;
        ISOBLNWT(file, np, pen, value, colour, style, kind, text, x, y, status);
        EXPECT_EQ(status, 0);
    }
    void close(const std::string& file) {
        int32_t pen = 0, status = -1;
        ISOBLNWT(file, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        EXPECT_EQ(status, 0);
    }
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(LineFileWriter, BinaryRecordsAtTheirOffsets) {
    LINEFILES.binary = true;
    const std::string file = folder_->file("plan.lin");
    // Seven points without text: header, two point records (5 and 2), the
    // end record; record 1 holds the end record's number.
    element(file, 7, 1, 0);
    close(file);
    const std::string bytes = lineFileBytes(file);
    ASSERT_EQ(bytes.size(), 5u * 80);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x61\x6E\x69\x62\x20\x20\x79\x72", 8));
    EXPECT_EQ(lineFileInt(bytes, 76), 5);
    LineFile f = readLineFile(file);
    EXPECT_TRUE(f.endRecord);
    ASSERT_EQ(f.elements.size(), 1u);
    EXPECT_EQ(f.elements[0].x[6], 1006.0);
    EXPECT_EQ(f.elements[0].y[6], 15.0);

    // Inline points: no text and 1 or 2 points at bytes 32 and 48; a text of
    // 5 to 20 characters and 1 point at 48; more text, never inline.
    const std::string inlined = folder_->file("inline.lin");
    element(inlined, 2, 1, 0);
    element(inlined, 3, 1, 0);
    element(inlined, 1, 1, 0, "river", 12.5f);
    element(inlined, 1, 1, 0, std::string(21, 'w'));
    close(inlined);
    const std::string ib = lineFileBytes(inlined);
    // records: 1, [2 pts], [3 pts] + 1, [1 pt, text 5], [1 pt, text 21] + 1, eof
    ASSERT_EQ(ib.size(), 8u * 80);
    EXPECT_EQ(lineFileDouble(ib, 80 + 32), 1000.0);
    EXPECT_EQ(lineFileDouble(ib, 80 + 48), 1001.0);
    EXPECT_EQ(lineFileDouble(ib, 4 * 80 + 48), 1000.0);
    EXPECT_EQ(lineFileInt(ib, 4 * 80 + 24), 5);
    EXPECT_EQ(lineFileChars(ib, 4 * 80 + 28, 5), "river");
    EXPECT_EQ(lineFileDouble(ib, 6 * 80), 1000.0);  // the point record after the long text
    f = readLineFile(inlined);
    ASSERT_EQ(f.elements.size(), 4u);
    EXPECT_FLOAT_EQ(f.elements[2].value, 12.5f);
    EXPECT_EQ(f.elements[3].text, std::string(21, 'w'));
}

// A text whose group of four begins with a letter of 128 or above: the
// word as the format page gives it, -(68 * 2^24 + 114 * 2^16 + 103 * 2^8 +
// 101) for "\xc4rge" (the bytes 9B 98 8D BB), and the text back whole;
// groups of plain letters as they stand.
TEST_F(LineFileWriter, TextWordsOfLettersBeyondAscii) {
    LINEFILES.binary = true;
    const std::string file = folder_->file("words.lin");
    element(file, 1, 1, 0, "\xc4rgers Gr\xe4" "ben");
    close(file);
    const std::string bytes = lineFileBytes(file);
    ASSERT_GE(bytes.size(), 3u * 80);
    EXPECT_EQ(lineFileInt(bytes, 80 + 24), 13);
    EXPECT_EQ(lineFileInt(bytes, 80 + 28), -(68 * (1 << 24) + 114 * (1 << 16) + 103 * (1 << 8) + 101));
    EXPECT_EQ(bytes.substr(80 + 28, 4), std::string("\x9b\x98\x8d\xbb", 4));
    // "rs G": plain letters, the word of their values.
    EXPECT_EQ(lineFileInt(bytes, 80 + 32), ('r' << 24) + ('s' << 16) + (' ' << 8) + 'G');
    const LineFile f = readLineFile(file);
    ASSERT_EQ(f.elements.size(), 1u);
    EXPECT_EQ(f.elements[0].text, "\xc4rgers Gr\xe4" "ben");
}

TEST_F(LineFileWriter, PointElementsCommentsAndControlElements) {
    LINEFILES.binary = true;
    const std::string file = folder_->file("points.lin");
    LINEFILES.comments = 2;
    LINEFILES.comment[0] = "*title: wells";
    LINEFILES.comment[1] = "*title:";  // only the label: dropped
    LINEFILES.pendingPen = true;
    LINEFILES.penScale = 1.5f;
    for (int32_t k = 0; k < 20; ++k) LINEFILES.extra[static_cast<size_t>(k)] = "line " + std::to_string(k + 1);
    std::vector<double> x{1.0}, y{2.0};
    int32_t pen = 25, status = -1;
    ISOBLNWT(file, 1, pen, 0.0f, 3, 7, 2, "W1", x, y, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pen, 21);  // also in the caller's variable
    EXPECT_EQ(LINEFILES.comments, 0);
    EXPECT_FALSE(LINEFILES.pendingPen);
    element(file, 0, 0, -1, "rivers");  // a layer element
    close(file);
    const LineFile f = readLineFile(file);
    ASSERT_EQ(f.comments.size(), 1u);
    EXPECT_EQ(f.comments[0], FIXEDTEXT::fit("*title: wells", 72));
    ASSERT_EQ(f.elements.size(), 3u);
    EXPECT_EQ(f.elements[0].kind, -1);
    EXPECT_EQ(f.elements[0].text, "\x1bp1.5");
    EXPECT_EQ(f.elements[1].pen, 21);
    ASSERT_EQ(f.elements[1].extra.size(), 20u);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[1].extra[19]), "line 20");
    EXPECT_EQ(f.elements[1].x, std::vector<double>{1.0});
    EXPECT_EQ(f.elements[2].np, 0);
    EXPECT_EQ(f.elements[2].text, "rivers");
    // records: 1, comment, pen scale, header, 10 extra-lines records, layer, eof
    EXPECT_EQ(f.records, 16);
    EXPECT_EQ(f.lastRecord, 16);
}

TEST_F(LineFileWriter, TextLinesInTheirColumns) {
    const std::string file = folder_->file("lines.lin");
    LINEFILES.comments = 3;
    LINEFILES.comment[0] = "*title: first";
    LINEFILES.comment[1] = "*title: second";
    LINEFILES.comment[2] = "*xref: 1";
    element(file, 12, 1, 0, " ", 150.5f, 3, 0);
    LINEFILES.comments = 1;
    LINEFILES.comment[0] = "*title: third";
    element(file, 1, 4, 2, "P1", 0.0f, 3, 12);
    close(file);
    const LineFile f = readLineFile(file);
    ASSERT_GE(f.lines.size(), 4u);
    EXPECT_EQ(f.lines[0], "*title: first");  // only the first title line of a file
    EXPECT_EQ(f.lines[1], "*xref: 1");
    // Point count in columns 5-6, pen in 10, the value in 13-23, colour 27,
    // line type 31, kind 35; nothing after.
    EXPECT_EQ(f.lines[2], "    12   1  1.50500E+02   3   0   0");
    EXPECT_EQ(f.lines[3], "   1000.00000       0.00000");
    // A point element: its last two fields end in columns 32 and 37, the
    // text from column 41, its extra lines two to a line.
    const size_t header = 2 + 1 + 12;
    EXPECT_EQ(f.lines[header], "     1   4  0.00000E+00   3   12    2   P1");
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(f.elements[1].text, "P1");
    EXPECT_EQ(f.elements[1].extra.size(), 3u);
    EXPECT_EQ(f.elements[1].x, std::vector<double>{1000.0});
}

TEST_F(LineFileWriter, PointLayoutsByComment) {
    struct Case {
        std::string comment, text;
        std::string firstPoint;
        double readX, readY;
    };
    const Case cases[] = {
        {"*cut: 10", " ", "   1000.000       0.000", 1000.0, 0.0},
        {"*xdim: m", " ", " 1.00000000E+03  0.00000000E+00", 1000.0, 0.0},
        {"*tdim: k 01.02.2020", " ", " 01.02.2020  0.000000E+00", 0.0, 0.0},
        {" ", "TLV-Objekt", " 1.00000000E+03  0.00000000E+00", 1000.0, 0.0},
    };
    for (const auto& c : cases) {
        const std::string file = folder_->file("layout.lin");
        LINEFILES.comments = 1;
        LINEFILES.comment[0] = c.comment;
        element(file, 2, 1, 0, c.text);
        close(file);
        const LineFile f = readLineFile(file);
        const size_t first = FIXEDTEXT::isBlank(c.comment) ? 1 : 2;
        ASSERT_GT(f.lines.size(), first) << c.comment;
        EXPECT_EQ(f.lines[first], c.firstPoint) << c.comment;
        if (c.comment.rfind("*tdim", 0) != 0) {
            EXPECT_DOUBLE_EQ(f.elements[0].x[0], c.readX) << c.comment;
            EXPECT_DOUBLE_EQ(f.elements[0].y[0], c.readY) << c.comment;
        }
    }
    // The cut divisor: y divided by 10, three decimals.
    const std::string file = folder_->file("cut.lin");
    LINEFILES.comments = 1;
    LINEFILES.comment[0] = "*cut: 10";
    element(file, 3, 1, 0);
    close(file);
    EXPECT_EQ(readLineFile(file).lines[3], "   1001.000       0.250");
    // Negative numbers that fill their field keep a blank before them.
    const std::string negative = folder_->file("negative.lin");
    LINEFILES.comments = 1;
    LINEFILES.comment[0] = "*xdim: m";
    std::vector<double> nx{-1234.5}, ny{-0.25};
    int32_t npen = 1, nstatus = 0;
    ISOBLNWT(negative, 1, npen, 0.0f, 1, 1, 0, " ", nx, ny, nstatus);
    close(negative);
    EXPECT_EQ(readLineFile(negative).lines[2], "-1.23450000E+03 -2.50000000E-01");
    EXPECT_EQ(readLineFile(negative).elements[0].x[0], -1234.5);
    // A value too wide for its field is written wider, after a blank.
    const std::string wide = folder_->file("wide.lin");
    std::vector<double> x{32512345.125}, y{5712345.5};
    int32_t pen = 1, status = 0;
    ISOBLNWT(wide, 1, pen, 0.0f, 1, 1, 0, " ", x, y, status);
    close(wide);
    const LineFile w = readLineFile(wide);
    EXPECT_EQ(w.elements[0].x[0], 32512345.125);
    EXPECT_EQ(w.elements[0].y[0], 5712345.5);
}

TEST_F(LineFileWriter, AFailedWriteLeavesTheOldFile) {
    const std::filesystem::path file = folder_->path() / "old.lin";
    writeContent(file, "the old content\r\n");
    expectFailedWriteKeepsFile("line file", file, 2000, [&] {
        std::vector<double> x(5000, 1.0), y(5000, 2.0);
        int32_t pen = 1, status = 0;
        ISOBLNWT(file.string(), 5000, pen, 0.0f, 1, 1, 0, " ", x, y, status);
        if (status == 0) ISOBLNWT(file.string(), 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        return status;
    });
    EXPECT_NE(lastBox().front().find("I/O-error during write:"), std::string::npos);
    EXPECT_EQ(traceback(), std::vector<std::string>{"isoblnwt"});
    EXPECT_FALSE(lineFileOpen());
    // Until it is closed the new file does not replace the old one.
    element(file.string(), 2, 1, 0);
    EXPECT_EQ(fileContent(file), "the old content\r\n");
    close(file.string());
    EXPECT_NE(fileContent(file), "the old content\r\n");
    // A write with no file open and no name goes nowhere.
    element(" ", 2, 1, 0);
    EXPECT_FALSE(lineFileOpen());
}

// An element whose value or one of whose coordinates is no number goes
// into no file, in either form and through a writer of its own: GRAPHIK
// 3162 with the file, status 1, the file given up and an old file of its
// name as it was, its folder without a scratch file.
TEST_F(LineFileWriter, AnElementOfANumberThatIsNoneIsWrittenIntoNoFile) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<double> x, y;
        float value;
        bool binary;
    };
    const Case cases[] = {
        {"x NaN", {1.0, nan}, {2.0, 3.0}, 1.0f, false},
        {"y infinite", {1.0, 2.0}, {-inf, 3.0}, 1.0f, true},
        {"value NaN", {1.0, 2.0}, {2.0, 3.0}, std::numeric_limits<float>::quiet_NaN(), false},
        {"value infinite", {1.0, 2.0}, {2.0, 3.0}, std::numeric_limits<float>::infinity(), true},
    };
    const std::filesystem::path file = folder_->path() / "old.lin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeContent(file, "the old content\r\n");
        LINEFILES.binary = c.binary;
        element(file.string(), 2, 1, 0);  // a sound element first
        screen_->boxes.clear();
        for (auto& n : ERRORLOGMOD::state().traceback) n.clear();
        int32_t pen = 1, status = 0;
        ISOBLNWT(file.string(), 2, pen, c.value, 1, 1, 0, " ", c.x, c.y, status);
        EXPECT_EQ(status, 1);
        std::string box;
        for (const std::string& l : lastBox()) box += l + "\n";
        EXPECT_NE(box.find("An element holds a coordinate or value that is no number"), std::string::npos) << box;
        EXPECT_NE(box.find("old.lin"), std::string::npos) << box;
        EXPECT_EQ(traceback(), std::vector<std::string>{"isoblnwt"});
        EXPECT_FALSE(lineFileOpen());
        EXPECT_EQ(fileContent(file), "the old content\r\n");
        size_t files = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_->path())) ++files;
        EXPECT_EQ(files, 1u);
    }
    // A writer of its own: the same refusal, with the section of its layout
    // for its other failures.
    const TLV::WriterLayout layout{"TLVTOOLS", "ownwrite"};
    TLV::CommentList comments;
    TLV::LineFileWriter own(layout, comments);
    const std::vector<double> x{1.0, nan}, y{2.0, 3.0};
    int32_t pen = 1, status = 0;
    own.write((folder_->path() / "own.lin").string(), 2, pen, 1.0f, 1, 1, 0, " ", x, y, status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(own.open());
    EXPECT_FALSE(std::filesystem::exists(folder_->path() / "own.lin"));
    EXPECT_EQ(traceback().back(), "ownwrite");
}

}  // namespace
