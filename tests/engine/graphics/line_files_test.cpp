// Line graphics files through the engine's writer, reader, appender and
// copier, in both forms, and the graphic block with its graphic file.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "foundation/linegraphics/geoisolin.h"
#include "engine/contours/isolines.h"
#include "foundation/linegraphics/line_annex.h"
#include "foundation/formats/linefile_layout.h"
#include "engine/graphics/linegraphics.h"
#include "foundation/base/routine.h"
#include "tests/support/store_fixture.h"
#include "foundation/base/utilit90.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const std::string& file) {
    return FILEBYTES::read(file);
}

int32_t word(const std::string& bytes, size_t at) {
    uint32_t u = 0;
    for (size_t b = 0; b < 4; ++b) u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + b])) << (8 * b);
    return static_cast<int32_t>(u);
}

double real8(const std::string& bytes, size_t at) {
    double d = 0.0;
    std::memcpy(&d, bytes.data() + at, 8);
    return d;
}

// An element as a test writes it and expects it back.
struct Element {
    std::string what;
    int32_t pen, colour, type, kind;
    float value;
    std::string text;
    std::vector<double> x, y;
    std::vector<std::string> attributes;
};

class LineFiles : public StoreFixture {
  protected:
    void write(const std::string& file, const std::vector<Element>& elements) {
        int32_t status = 0;
        for (const Element& e : elements) {
            for (size_t k = 0; k < e.attributes.size(); ++k) LINE_ANNEX.atttext[k] = e.attributes[k];
            ISOBLNWT(file, static_cast<int32_t>(e.x.size()), e.pen, e.value, e.colour, e.type, e.kind, e.text, e.x,
                     e.y, status);
            ASSERT_EQ(status, 0);
        }
        ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    // Every element of the file with its attribute texts (the layer
    // elements go to the object name and are not handed back).
    std::vector<Element> read(const std::string& file, std::vector<std::string>* objects = nullptr) {
        std::vector<Element> out;
        std::string name = file;
        std::vector<double> x(200), y(200);
        for (;;) {
            LineElementHeader h;
            int32_t status = 0;
            ISOBLNRD(name, h, x, y, status);
            EXPECT_EQ(status, 0) << output();
            if (status != 0 || FIXEDTEXT::isBlank(name)) break;
            Element e{"", h.pen, h.colour, h.type, h.kind, h.value, h.text, {}, {}, {}};
            e.x.assign(x.begin(), x.begin() + h.np);
            e.y.assign(y.begin(), y.begin() + h.np);
            for (int32_t k = 0; k < LINE_ANNEX.natt; ++k) e.attributes.push_back(LINE_ANNEX.atttext[static_cast<size_t>(k)]);
            if (objects != nullptr) objects->push_back(FIXEDTEXT::trimRight(LINE_ANNEX.objectName));
            out.push_back(e);
        }
        return out;
    }
};

const std::vector<Element> kElements = {
    {"line of two points", 4, 3, 2, 0, 97.25f, "", {1.5, 3000000.25}, {-2.75, 5000000.5}, {}},
    {"line of three points", 4, 3, 2, 0, -1e38f, "", {1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, {}},
    {"area with a text of 5", 10, 6, 0, 1, -1e38f, "lake1", {0.0, 10.0, 10.0, 0.0, 0.0}, {0.0, 0.0, 10.0, 10.0, 0.0}, {}},
    {"point with three attribute texts", -4, 4, 7, 2, 99.5f, "Well 1", {4591000.0}, {5714000.0},
     {"-300", "15.07.2020", "98.7a"}},
    {"text element of 32 characters", -1, 1, 0, 3, 1e38f, "abcdefghijklmnopqrstuvwxyz012345", {10.0, 20.0}, {5.0, 5.0}, {}},
    {"one point with a long text", 1, 9, 10, 2, -1e38f, "a text of twenty-one ch", {7.0}, {8.0}, {}},
};

TEST_F(LineFiles, EveryKindReadsBackInBothForms) {
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary form" : "text form");
        INSTALL.binaryArrayFiles = binary;
        const std::string file = path(binary ? "kinds.bin.lin" : "kinds.txt.lin");
        std::vector<Element> elements;
        elements.push_back({"layer", 0, 0, 0, -1, 0.0f, "contour lines", {}, {}, {}});
        elements.insert(elements.end(), kElements.begin(), kElements.end());
        write(file, elements);
        std::vector<std::string> objects;
        const std::vector<Element> back = read(file, &objects);
        ASSERT_EQ(back.size(), kElements.size());
        for (size_t k = 0; k < back.size(); ++k) {
            const Element& e = kElements[k];
            SCOPED_TRACE(e.what);
            EXPECT_EQ(back[k].pen, e.pen);
            EXPECT_EQ(back[k].colour, e.colour);
            EXPECT_EQ(back[k].type, e.type);
            EXPECT_EQ(back[k].kind, e.kind);
            EXPECT_FLOAT_EQ(back[k].value, e.value);
            EXPECT_EQ(FIXEDTEXT::trimRight(back[k].text), e.text);
            ASSERT_EQ(back[k].x.size(), e.x.size());
            for (size_t p = 0; p < e.x.size(); ++p) {
                // The text form keeps five decimals.
                EXPECT_NEAR(back[k].x[p], e.x[p], binary ? 0.0 : 5e-6);
                EXPECT_NEAR(back[k].y[p], e.y[p], binary ? 0.0 : 5e-6);
            }
            ASSERT_EQ(back[k].attributes.size(), e.attributes.size());
            for (size_t a = 0; a < e.attributes.size(); ++a)
                EXPECT_EQ(FIXEDTEXT::trimRight(back[k].attributes[a]), e.attributes[a]);
            EXPECT_EQ(objects[k], "contour lines");
        }
    }
}

TEST_F(LineFiles, BinaryRecordsStandWhereTheLayoutPutsThem) {
    INSTALL.binaryArrayFiles = true;
    const std::string file = path("records.bln");
    write(file, {kElements[0], kElements[1], kElements[2]});
    const std::string b = bytesOf(file);
    // Record 1, the two-point line in one record, the three-point line in
    // a header and a point record, the area with a 5-character text in a
    // header and a point record (one point would fit, five do not), end.
    ASSERT_EQ(b.size(), 80u * 7);
    LINEFILE::Record first{};
    std::memcpy(first.data(), b.data(), 80);
    EXPECT_EQ(LINEFILE::getText(first, 0, 8), "binary  ");
    EXPECT_EQ(word(b, 76), 7);  // the end record's number
    EXPECT_EQ(word(b, 80), 2);
    EXPECT_EQ(word(b, 80 + 24), 0);  // no text
    EXPECT_EQ(real8(b, 80 + 32), 1.5);
    EXPECT_EQ(real8(b, 80 + 56), 5000000.5);
    EXPECT_EQ(word(b, 160), 3);
    EXPECT_EQ(real8(b, 240 + 32), 3.0);  // third point in the point record
    EXPECT_EQ(word(b, 320 + 24), 5);
    EXPECT_EQ(real8(b, 400 + 64), 0.0);  // x of the fifth point of the area, in its point record
    // "eof " packed: the first character in the high byte.
    EXPECT_EQ(b.substr(480, 4), std::string(" foe"));
}

TEST_F(LineFiles, AFileClosedAtOnceHoldsItsFirstAndEndRecords) {
    INSTALL.binaryArrayFiles = true;
    const std::string file = path("empty.bln");
    int32_t status = 0;
    ISOBLNWT(file, 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    EXPECT_EQ(status, 0);
    const std::string b = bytesOf(file);
    ASSERT_EQ(b.size(), 160u);
    EXPECT_EQ(word(b, 76), 2);
}

TEST_F(LineFiles, CommentLinesSetTheStyleOfTheTextForm) {
    const std::string file = path("styles.lin");
    const std::array<double, 1> x = {86400.0}, y = {10.0};
    int32_t status = 0;
    LINE_ANNEX.ncom = 3;
    LINE_ANNEX.comline[0] = "*title: first";
    LINE_ANNEX.comline[1] = "*title:";
    LINE_ANNEX.comline[2] = "*cut: 10";
    ISOBLNWT(file, 1, 1, 0.0f, 0, 0, 0, " ", x, y, status);
    LINE_ANNEX.ncom = 2;
    LINE_ANNEX.comline[0] = "*title: second";
    LINE_ANNEX.comline[1] = "*tdim: k 01.01.2000";
    ISOBLNWT(file, 1, 1, 0.0f, 0, 0, 0, " ", x, y, status);
    std::array<double, 1> nothing{};
    ISOBLNWT(file, -1, 1, 0.0f, 0, 0, 0, " ", nothing, nothing, status);
    ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(LINE_ANNEX.ncom, 0);
    EXPECT_EQ(bytesOf(file),
              "*title: first\n"
              "*cut: 10\n"
              "    1   1  0.00000E+00   0   0   0\n"
              "  86400.000       1.000\n"
              "*tdim: k 01.01.2000\n"
              "    1   1  0.00000E+00   0   0   0\n"
              " 02.01.2000  1.000000E+01\n");
    // The reader takes the dates back as seconds from the file's date.
    const std::vector<Element> back = read(file);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NEAR(back[0].y[0], 10.0, 1e-9);  // 1.000 times the cut 10
    EXPECT_NEAR(back[1].x[0], 86400.0, 1e-6);
    EXPECT_NEAR(back[1].y[0], 10.0, 1e-9);
}

TEST_F(LineFiles, AFileThatCannotBeWrittenIsAWarningAndTheOldFileStays) {
    const std::string missing = (tempDir() / "missing" / "x.bln").string();
    const std::array<double, 2> x = {0.0, 1.0};
    int32_t status = 0;
    ISOBLNWT(missing, 2, 1, 0.0f, 0, 0, 0, " ", x, x, status);
    EXPECT_EQ(status, 0);
    ISOBLNWT(missing, 2, 1, 0.0f, 0, 0, 0, " ", x, x, status);  // dropped, no second warning
    ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    EXPECT_EQ(status, 0);
    const std::string out = output();
    EXPECT_NE(out.find("Warning: file was skipped:"), std::string::npos) << out;
    EXPECT_EQ(out.find("Warning: file was skipped:"), out.rfind("Warning: file was skipped:"));
    EXPECT_FALSE(fs::exists(missing));
    // An old file stays whole while the new one is written.
    const std::string old = path("old.bln");
    writeContent(old, "old\n");
    ISOBLNWT(old, 2, 1, 0.0f, 0, 0, 0, " ", x, x, status);
    EXPECT_EQ(bytesOf(old), "old\n");
    ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    EXPECT_NE(bytesOf(old), "old\n");
}

// An element whose value or a coordinate of which is no number gives the
// file up as a failed write does, in both forms: the warning GEOISOL 3162
// with the file, status 0 (a graphic never stops a run), the old file of
// the name as it was, the failure told to the caller, the rest of the file
// dropped until its close request.
TEST_F(LineFiles, AnElementOfANumberThatIsNoneGivesTheFileUp) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::array<double, 2> x = {0.0, 1.0}, bad = {0.0, nan};
    for (const bool binary : {false, true}) {
        INSTALL.binaryArrayFiles = binary;
        const std::string old = path(binary ? "old.blb" : "old.bln");
        writeContent(old, "old\n");
        clearOutput();
        int32_t status = -1;
        ISOBLNWT(old, 2, 1, 0.0f, 0, 0, 0, " ", x, x, status);
        ISOBLNWT(old, 2, 1, 0.0f, 0, 0, 0, " ", bad, x, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(isoblnwtFailure(), EDOM);
        ISOBLNWT(old, 2, 1, std::numeric_limits<float>::infinity(), 0, 0, 0, " ", x, x, status);
        ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
        EXPECT_EQ(status, 0);
        const std::string out = output();
        const std::string warning = "Warning: An element holds a coordinate or value that is no number;";
        EXPECT_NE(out.find(warning), std::string::npos) << out;
        EXPECT_EQ(out.find(warning), out.rfind(warning)) << out;
        EXPECT_NE(out.find(binary ? "old.blb" : "old.bln"), std::string::npos) << out;
        EXPECT_EQ(bytesOf(old), "old\n");
    }
    INSTALL.binaryArrayFiles = false;
}

// The engine reads a text element as the tool box does, along the line of
// its two points: one of a single point gives the file up with GEOISOL
// 3164, its number and the file; the line before it is handed out.
TEST_F(LineFiles, ATextOfOnePointGivesTheFileUp) {
    const std::string file = path("text1.lin");
    writeContent(file, "    2   1 -1.00000E+38   1   1   0\n 1.0 2.0\n 3.0 4.0\n"
                       "    1   8  1.00000E+00   1   1   3      Old mill\n 10.0 20.0\n");
    clearOutput();
    std::string name = file;
    std::vector<double> x(200), y(200);
    LineElementHeader h;
    int32_t status = -1;
    ISOBLNRD(name, h, x, y, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(h.np, 2);
    ISOBLNRD(name, h, x, y, status);
    EXPECT_GT(status, 0);
    const std::string out = output();
    EXPECT_NE(out.find("Element        2 is a text of a single point"), std::string::npos) << out;
    EXPECT_NE(out.find("text1.lin"), std::string::npos) << out;
    name = "close";
    status = 0;
    ISOBLNRD(name, h, x, y, status);
}

TEST_F(LineFiles, TextHeadersWithMissingItemsAndCircles) {
    const std::string file = path("hand.lin");
    {
        std::ofstream out(file);
        out << "7\n";
        for (int k = 0; k < 7; ++k) out << k << " " << 2 * k << "\n";
        out << "1 x 5\n0 0\n";
        out << "1 1 50 0 0 10 0 90\n100 200\n";
        out << "1 1 50 0 0 10 0 360\n100 200\n";
    }
    std::vector<Element> back = read(file);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0].x.size(), 7u);
    EXPECT_EQ(back[0].pen, 0);
    EXPECT_EQ(back[1].pen, 0);
    EXPECT_EQ(back[1].value, -1e38f);
    EXPECT_EQ(FIXEDTEXT::trimRight(back[1].text), "5");
    // A sector: the centre, 47 arc points, the centre again.
    EXPECT_EQ(back[2].kind, 1);
    ASSERT_EQ(back[2].x.size(), 49u);
    EXPECT_EQ(back[2].x.front(), 100.0);
    EXPECT_NEAR(back[2].x[1], 150.0, 1e-9);
    EXPECT_NEAR(back[2].y[47], 250.0, 1e-3);
    // A circle of 182 points whose last repeats the first.
    ASSERT_EQ(back[3].x.size(), 182u);
    EXPECT_NEAR(back[3].x.back(), back[3].x.front(), 1e-3);
}

TEST_F(LineFiles, IncludesAreReadOnceAndAMissingFileIsEmpty) {
    const std::string inner = path("inner.lin"), outer = path("outer.lin");
    {
        std::ofstream(inner) << "1 1 0 0 0 2\n5 6\n";
        std::ofstream(outer) << ">inner.lin\n>inner.lin\n>outer.lin\n1 1 0 0 0 2\n7 8\n";
    }
    const std::vector<Element> back = read(outer);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].x[0], 5.0);
    EXPECT_EQ(back[1].x[0], 7.0);
    EXPECT_TRUE(read(path("nothing.lin")).empty());
}

TEST_F(LineFiles, AppendingKeepsTheFormAndTheOldElements) {
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary form" : "text form");
        INSTALL.binaryArrayFiles = binary;
        const std::string file = path(binary ? "append.bin" : "append.txt");
        write(file, {kElements[0], kElements[1]});
        int32_t status = 0;
        ISOBLNAP(file, 0, 0, 0.0f, 0, 0, -1, "rivers", {}, {}, status);
        LINE_ANNEX.atttext[0] = "98.52";
        LINE_ANNEX.atttext[1] = "0.8";
        const std::array<double, 1> x = {4590150.0}, y = {5714450.0};
        ISOBLNAP(file, 1, -3, 99.28f, 4, 22, 2, "fls   2 45 1", x, y, status);
        ISOBLNAP(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0) << output();
        std::vector<std::string> objects;
        const std::vector<Element> back = read(file, &objects);
        ASSERT_EQ(back.size(), 3u);
        EXPECT_EQ(back[1].x.size(), 3u);
        EXPECT_EQ(back[2].x[0], 4590150.0);
        EXPECT_EQ(back[2].attributes.size(), 2u);
        EXPECT_EQ(objects[2], "rivers");
        if (binary) {
            EXPECT_EQ(word(bytesOf(file), 76) * 80, static_cast<int32_t>(bytesOf(file).size()));
        }
    }
    // A file that is missing is an error, and nothing is created.
    int32_t status = 0;
    const std::array<double, 1> x = {1.0};
    ISOBLNAP(path("none.lin"), 1, 1, 0.0f, 0, 0, 0, " ", x, x, status);
    EXPECT_GT(status, 0);
    EXPECT_FALSE(fs::exists(path("none.lin")));
}

TEST_F(LineFiles, CopyClipsToTheWindow) {
    const std::string source = path("source.lin"), target = path("target.lin");
    // A line that leaves the window and comes back, a point outside, an
    // area cut by the window.
    write(source, {{"", 1, 1, 0, 0, 5.0f, "", {0.0, 20.0, 0.0}, {5.0, 5.0, 6.0}, {}},
                   {"", 1, 1, 0, 2, 5.0f, "", {50.0}, {50.0}, {}},
                   {"", 1, 1, 0, 1, 5.0f, "", {5.0, 15.0, 15.0, 5.0, 5.0}, {5.0, 5.0, 8.0, 8.0, 5.0}, {}}});
    std::vector<double> x(100), y(100);
    int32_t status = 0;
    ISOBLNRW(source, target, 0.0, 10.0, 0.0, 10.0, x, y, status);
    ASSERT_EQ(status, 0) << output();
    const std::vector<Element> back = read(target);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].x.back(), 10.0);
    EXPECT_EQ(back[1].x.front(), 10.0);
    EXPECT_EQ(back[2].kind, 1);
    for (const Element& e : back)
        for (double v : e.x) EXPECT_LE(v, 10.0);
    // A missing source removes the target.
    ISOBLNRW(path("gone.lin"), target, 0.0, 10.0, 0.0, 10.0, x, y, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(LineFiles, LayersSpoolIntoTheGraphicBlockAndItsFile) {
    openStore();
    const std::string lin = path("jso.lin"), peg = path("jso.peg");
    LINE_ANNEX.ncom = 2;
    LINE_ANNEX.comline[0] = "*title: Heads";
    LINE_ANNEX.comline[1] = "*xdim: m";
    write(lin, {{"frame", 1, 0, 0, 0, -1e38f, "i", {0, 100, 100, 0, 0}, {0, 0, 50, 50, 0}, {}}, kElements[0]});
    write(peg, {{"layer", 0, 0, 0, -1, 0.0f, "rivers", {}, {}, {}}, kElements[3]});
    std::vector<double> x(200), y(200), xs(1000), ys(1000);
    int64_t used = 0;
    int32_t status = 0;
    ISOBLNSP(lin, x, y, xs, ys, used, status);
    ASSERT_EQ(status, 0) << output();
    auto slotWord = [&](std::span<double> s, int64_t slot, int half) {
        uint64_t bits = 0;
        std::memcpy(&bits, &s[static_cast<size_t>(slot)], 8);
        return static_cast<int32_t>(half == 0 ? bits & 0xFFFFFFFFu : bits >> 32);
    };
    // Three comment elements (file, title, x axis), then the frame.
    for (int64_t c = 0; c < 3; ++c) {
        EXPECT_EQ(slotWord(xs, 9 * c, 0), 5);
        EXPECT_EQ(slotWord(xs, 9 * c + 2, 1), -32768);
    }
    EXPECT_EQ(FIXEDTEXT::trimRight(LINE_ANNEX.title), "Heads");
    EXPECT_EQ(slotWord(xs, 27, 0), 5);  // the frame's header
    EXPECT_EQ(xs[27 + 4 + 1], 100.0);
    // The rivers layer: its "*file:" line, the object name and the symbol
    // with its three attribute texts (two slot groups) and one point.
    const int64_t end = used;
    EXPECT_EQ(xs[static_cast<size_t>(end - 1)], 4591000.0);
    EXPECT_EQ(ys[static_cast<size_t>(end - 1)], 5714000.0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(xs[static_cast<size_t>(end) + static_cast<size_t>(k)], 0.0);
    // The graphic file: the counts, the tag, then the slots.
    const std::string tlv = path("map.tlv");
    ISOBLPWT(tlv, xs, ys, used + 9, status);
    ASSERT_EQ(status, 0);
    const std::string b = bytesOf(tlv);
    EXPECT_EQ(word(b, 0), used + 9);
    EXPECT_EQ(b.substr(12, 4), "argk");
    EXPECT_EQ(real8(b, 16 + 8 * static_cast<size_t>(end - 1)), 4591000.0);
    const size_t xRecords = (static_cast<size_t>(used + 9) + 2 + 127) / 128;
    EXPECT_EQ(real8(b, 1024 * xRecords + 8 * static_cast<size_t>(end - 1)), 5714000.0);
}

TEST_F(LineFiles, ClippingAPixelRow) {
    const std::array<double, 2> x = {0.0, 9.0}, y = {0.0, 0.0};
    std::vector<double> xo(40), yo(40);
    float value = 10.0f;
    ISOCLIP({.xmin = 0.0, .xmax = 9.0, .ymin = -1.0, .ymax = 1.0}, x, y, 2, xo, yo, 40, -1, 2, value, " ");
    EXPECT_EQ(xo[0], 2.5);
    EXPECT_EQ(value, 10.0f);
    ISOCLIP({.xmin = 0.0, .xmax = 4.5, .ymin = -1.0, .ymax = 1.0}, x, y, 2, xo, yo, 40, -1, 2, value, " ");
    EXPECT_EQ(xo[0], 5.5);  // the pixels 0 to 4
    EXPECT_EQ(xo[5], 4.0);
    EXPECT_EQ(value, -1e38f);
}

}  // namespace
