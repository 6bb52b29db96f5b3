// The three writers of the clipping pass: each with its own file and
// state, open at the same time; the binary form placed as the layout says
// (points in the header record or in records of their own), the text form
// in the clipped layout (header columns, fixed and coordinate-mode points,
// the "*cut:" factor), the comment lists, the clamp of a point element's
// pen; a failed write leaves an earlier file byte for byte. Read back by
// the independent line file reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "toolbox/tools/gis/clipwriters.h"
#include "tests/support/failed_write.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
using Pts = std::vector<double>;

class ClipWriters : public ToolProjectFixture {
  protected:
    void TearDown() override {
        GIS::resetClipWriters();
        TLV::LINEFILES.binary = false;
        ToolProjectFixture::TearDown();
    }
    std::string file(const std::string& name) const { return (folder_ / "tmp" / name).string(); }
    void close(void (*w)(std::string_view, int32_t, int32_t&, float, int32_t, int32_t, int32_t, std::string_view,
                         std::span<const double>, std::span<const double>, int32_t&),
               int32_t& status) {
        int32_t pen = 0;
        w(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    }
};

TEST_F(ClipWriters, BinaryPlacesThePointsAsTheLayoutSays) {
    TLV::LINEFILES.binary = true;
    struct Case {
        const char* text;
        int32_t np;
        bool inHeader;
    };
    // Text of 0 words: points from byte 32 (word 8 of doubles at 4 ...),
    // 2 points fit; a 5-character text (2 words) moves them to byte 48, 1
    // point fits, 2 do not.
    const Case cases[] = {{"", 2, true}, {"", 3, false}, {"abcde", 1, true}, {"abcde", 2, false}};
    int32_t status = 0, pen = 1;
    const Pts x{1.25, 2.5, 3.75}, y{10.5, 20.25, 30.125};
    for (const Case& c : cases) GIS::ISOBLNWI(file("in.lin"), c.np, pen, 7.5f, 3, 1, 0, c.text, x, y, status);
    close(GIS::ISOBLNWI, status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(file("in.lin"));
    ASSERT_TRUE(f.binary);
    ASSERT_EQ(f.elements.size(), 4u);
    // Records: first, then per element its header and (when not inline)
    // one point record; then the end record.
    EXPECT_EQ(f.records, 1 + 1 + 2 + 1 + 2 + 1);
    EXPECT_EQ(f.lastRecord, f.records);
    EXPECT_TRUE(f.endRecord);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(f.elements[k].np, cases[k].np);
        EXPECT_EQ(f.elements[k].x.back(), x[static_cast<size_t>(cases[k].np - 1)]);
        EXPECT_EQ(f.elements[k].y.back(), y[static_cast<size_t>(cases[k].np - 1)]);
    }
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[2].text), "abcde");
}

TEST_F(ClipWriters, TextInTheClippedLayout) {
    int32_t status = 0, pen = 1;
    std::vector<double> x(1234), y(1234);
    for (size_t k = 0; k < x.size(); ++k) {
        x[k] = 4500000.125 + static_cast<double>(k);
        y[k] = 5700000.5;
    }
    GIS::ISOBLNWA(file("out.lin"), 1234, pen, -1.0e38f, 3, 1, 0, "road", x, y, status);
    // A "*cut:" line of 10: later y values in the coordinate-mode form, a
    // tenth of the input.
    GIS::outsideComments().count = 1;
    GIS::outsideComments().line[0] = FIXEDTEXT::fit("*cut:  10", 72);
    const Pts sx{100.0}, sy{250.0};
    GIS::ISOBLNWA(" ", 1, pen, 0.0f, 1, 1, 0, "", sx, sy, status);
    close(GIS::ISOBLNWA, status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(file("out.lin"));
    ASSERT_FALSE(f.binary);
    ASSERT_GE(f.lines.size(), 1238u);
    const std::string& h = f.lines[0];
    EXPECT_EQ(h.substr(0, 5), " 1234");
    EXPECT_EQ(h.substr(5, 4), "   1");
    EXPECT_EQ(h.substr(10, 12), "-1.00000E+38");
    EXPECT_EQ(h.substr(22, 12), "   3   1   0");
    EXPECT_EQ(h.substr(34, 6), std::string(6, ' '));
    EXPECT_EQ(h.substr(40), "road");
    EXPECT_EQ(f.lines[1], "4500000.125 5700000.500");  // F11.3, F12.3
    EXPECT_EQ(f.lines[1235], "*cut:  10");
    EXPECT_EQ(f.lines[1237], " 1.000000E+02  2.500000E+01");  // 1PE13.6, y / 10 1PE14.6
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(f.elements[0].np, 1234);
    EXPECT_DOUBLE_EQ(f.elements[0].x[1233], 4501233.125);
}

TEST_F(ClipWriters, OpenAtOnceEachKeepsItsOwnFile) {
    int32_t status = 0, pen = 1;
    const Pts x{0, 1}, y{0, 1};
    TLV::LINEFILES.binary = true;
    GIS::ISOBLNWI(file("i.lin"), 2, pen, 0.0f, 1, 1, 0, "in", x, y, status);
    TLV::LINEFILES.binary = false;
    GIS::ISOBLNWA(file("a.lin"), 2, pen, 0.0f, 1, 1, 0, "out", x, y, status);
    // A comment list shared by the outside and the error writer: the first
    // of them to write takes the line.
    GIS::outsideComments().count = 1;
    GIS::outsideComments().line[0] = FIXEDTEXT::fit("*title: roads", 72);
    GIS::ISOBLNWE(file("e.lin"), 2, pen, 0.0f, 2, 1, 1, "err", x, y, status);
    GIS::ISOBLNWA(" ", 2, pen, 0.0f, 1, 1, 0, "out2", x, y, status);
    // A point element's pen held to 21, in the caller's variable too.
    int32_t wide = 30;
    GIS::ISOBLNWI(" ", 2, wide, 0.0f, 1, 1, 2, "p", x, y, status);
    EXPECT_EQ(wide, 21);
    EXPECT_TRUE(GIS::clipWriterOpen(0) && GIS::clipWriterOpen(1) && GIS::clipWriterOpen(2));
    close(GIS::ISOBLNWI, status);
    close(GIS::ISOBLNWA, status);
    close(GIS::ISOBLNWE, status);
    ASSERT_EQ(status, 0);
    const LineFile i = readLineFile(file("i.lin")), a = readLineFile(file("a.lin")), e = readLineFile(file("e.lin"));
    EXPECT_TRUE(i.binary);
    EXPECT_FALSE(a.binary);
    ASSERT_EQ(i.elements.size(), 2u);
    EXPECT_EQ(i.elements[1].pen, 21);
    EXPECT_EQ(a.elements.size(), 2u);
    ASSERT_EQ(e.elements.size(), 1u);
    EXPECT_EQ(e.comments, (std::vector<std::string>{"*title: roads"}));
    EXPECT_TRUE(a.comments.empty());
    // A close without an open file does nothing.
    close(GIS::ISOBLNWI, status);
    EXPECT_EQ(status, 0);
}

TEST_F(ClipWriters, AFailedWriteLeavesTheEarlierFile) {
    const std::string target = file("keep.lin");
    std::ofstream(target, std::ios::binary) << "earlier\r\n";
    std::vector<double> x(2000), y(2000);
    for (size_t k = 0; k < x.size(); ++k) x[k] = static_cast<double>(k);
    expectFailedWriteKeepsFile("inside writer on a full disk", target, 4096, [&] {
        int32_t status = 0, pen = 1;
        GIS::ISOBLNWI(target, 2000, pen, 0.0f, 1, 1, 0, "", x, y, status);
        if (status == 0) close(GIS::ISOBLNWI, status);
        return status;
    });
    EXPECT_FALSE(GIS::clipWriterOpen(0));
}

}  // namespace
