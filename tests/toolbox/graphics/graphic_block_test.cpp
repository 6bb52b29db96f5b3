// The graphic block: appends (title line, comment lines, capacity, pen
// scale), the readers (removed elements and points, control and comment
// elements, tags, the layer filter, short point buffers), the write-back,
// the break, the shift and the frame test.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/formats/graphic_block.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"

namespace {

using namespace TLV;

// One element as readAll hands it out. The comment lines and the layer are copied in, because the
// reader leaves them in LINEFILES and BLOCK, where a later read can replace them.
struct Element : TLV::BlockElement {
    std::vector<double> x, y;
    std::vector<std::string> comments;
    std::string layer;
};

class GraphicBlock : public GraphicsFixture {
  protected:
    std::vector<double> xs = std::vector<double>(400, 7.0), ys = std::vector<double>(400, 7.0);
    int32_t pos = 0;

    int32_t cap() const { return static_cast<int32_t>(xs.size()); }
    // Appends one element at pos with made-up points: x runs x0, x0 + 1 and so on, y runs 0, 10,
    // 20. The first attribute is fixed at 3. pos comes back behind the element, and the result is
    // the writer's status, 0 for success.
    int32_t add(int32_t np, int32_t kind, int32_t pen = 1, const std::string& text = "", double x0 = 0.0,
                float value = -1e38f) {
        std::vector<double> x, y;
        for (int32_t k = 0; k < np; ++k) {
            x.push_back(x0 + k);
            y.push_back(10.0 * k);
        }
        int32_t status = -1;
        ISOBLKWT(xs, ys, pos, {np, pen, value, 3, 0, kind, std::string(text)}, x, y, cap(), status);
        return status;
    }
    // Collects what the reader returns: ISOBLKRD when full is set, otherwise ISOBLKRV, which also
    // returns removed elements. maxPoints is the size of the point buffers, so a small value shows
    // how a long element is cut.
    std::vector<Element> readAll(bool full = true, int32_t maxPoints = 50) {
        std::vector<Element> out;
        int32_t p = 0;
        for (int32_t guard = 0; guard < 100; ++guard) {
            Element e;
            e.x.assign(static_cast<size_t>(maxPoints), 0.0);
            e.y.assign(static_cast<size_t>(maxPoints), 0.0);
            int32_t status = -1;
            (full ? ISOBLKRD : ISOBLKRV)(xs, ys, p, e, e.x, e.y, maxPoints, status);
            EXPECT_EQ(status, 0);
            // The end header comes back as 0 points of kind 0. A line whose points are all removed
            // looks just the same and ends the walk too, even if elements follow it.
            if (e.np == 0 && e.kind == 0) break;
            e.x.resize(static_cast<size_t>(e.np));
            e.y.resize(static_cast<size_t>(e.np));
            for (int32_t k = 0; k < LINEFILES.comments; ++k)
                e.comments.push_back(FIXEDTEXT::trimRight(LINEFILES.comment[static_cast<size_t>(k)]));
            e.layer = FIXEDTEXT::trimRight(BLOCK.layer);
            out.push_back(e);
        }
        return out;
    }
    // Sets the lines that the next append stores, padded to 72 characters. The new count replaces
    // the old one, so lines of an earlier call are gone unless they have been written.
    void setComments(std::vector<std::string> lines) {
        LINEFILES.comments = static_cast<int32_t>(lines.size());
        for (size_t k = 0; k < lines.size(); ++k) LINEFILES.comment[k] = FIXEDTEXT::fit(lines[k], 72);
    }
};

TEST_F(GraphicBlock, TitleLineIsSettledAtTheStartOfABlock) {
    BLOCK.title = FIXEDTEXT::fit("Heads 1990", 64);
    ASSERT_EQ(add(2, 0), 0);
    auto e = readAll();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].comments, std::vector<std::string>{"*title: Heads 1990"});
    EXPECT_EQ(pos, 9 + 4 + 2);
    EXPECT_TRUE(GRAFBLOCK::isEndHeader(GRAFBLOCK::readHeader(xs, static_cast<size_t>(pos))));

    // Five lines without a title: the fifth is lost, the title comes first.
    pos = 0;
    setComments({"*a1", "*a2", "*a3", "*a4", "*a5"});
    ASSERT_EQ(add(1, 0), 0);
    e = readAll();
    EXPECT_EQ(e[0].comments, (std::vector<std::string>{"*title: Heads 1990", "*a1", "*a2", "*a3", "*a4"}));

    // The German key: the title is taken from the line, the line stays.
    pos = 0;
    setComments({"*titel: Plan"});
    ASSERT_EQ(add(1, 0), 0);
    EXPECT_EQ(BLOCK.title, FIXEDTEXT::fit("Plan", 64));
    EXPECT_EQ(readAll()[0].comments, std::vector<std::string>{"*titel: Plan"});
}

TEST_F(GraphicBlock, OnlyTheFirstFileLineIsStored) {
    setComments({"*title: t", "*file: a.lin", "*file: b.lin", "*ref: 1 2"});
    ASSERT_EQ(add(1, 0), 0);
    EXPECT_EQ(readAll()[0].comments, (std::vector<std::string>{"*title: t", "*file: a.lin", "*ref: 1 2"}));
}

TEST_F(GraphicBlock, ElementsWithoutPointsAndNegativePositions) {
    ASSERT_EQ(add(2, 0), 0);
    const int32_t at = pos;
    ASSERT_EQ(add(0, 0), 0);  // nothing
    EXPECT_EQ(pos, at);
    // A control element is a bare header of 4 slots with the layer name as its text. The reader
    // takes it in and sets BLOCK.layer for what follows, so readAll returns two elements and not
    // three.
    ASSERT_EQ(add(0, -1, 0, "wells"), 0);  // a layer control element
    EXPECT_EQ(pos, at + 4);
    ASSERT_EQ(add(1, 0, 1, "", 5.0), 0);
    auto e = readAll();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].layer, "wells");

    // A negative position writes the element there without an end header:
    // the slots behind it stay.
    xs.assign(400, 7.0);
    ys.assign(400, 7.0);
    // The sign only selects this mode: the element goes to slot 20 and pos comes back positive, at
    // 26. An end header would have replaced the 7.0 there.
    pos = -20;
    ASSERT_EQ(add(2, 0), 0);
    EXPECT_EQ(pos, 20 + 4 + 2);  // not a new block: no title line
    EXPECT_EQ(xs[static_cast<size_t>(pos)], 7.0);
}

TEST_F(GraphicBlock, CapacityBoundaryAndBlockFull) {
    xs.assign(30, 0.0);
    ys.assign(30, 0.0);
    ASSERT_EQ(add(1, 0), 0);  // title comment 9 + element 5 = 14
    ASSERT_EQ(pos, 14);
    // 14 + 8 + 7 = 29 < 30: accepted.
    {
        // A copy takes the new position, so pos stays at 14 and the refused element below is tried
        // at the same place. The 8 in the sum is the element's header and the end header behind
        // it, 4 slots each.
        int32_t p = pos;
        std::vector<double> x(7, 1.0), y(7, 2.0);
        int32_t status = -1;
        ISOBLKWT(xs, ys, p, {7, 1, -1e38f, 0, 0, 0, ""}, x, y, 30, status);
        EXPECT_EQ(status, 0);
    }
    // 14 + 8 + 8 = 30: refused, nothing written, GRAPHIK 70.
    const std::vector<double> before = xs;
    int32_t p = pos;
    std::vector<double> x(8, 1.0), y(8, 2.0);
    int32_t status = 0;
    ISOBLKWT(xs, ys, p, {8, 1, -1e38f, 0, 0, 0, ""}, x, y, 30, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), std::vector<std::string>{"isoblkwt"});
    EXPECT_EQ(p, 14);
    EXPECT_EQ(xs[14 + 4], before[14 + 4]);
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("too complex"), std::string::npos);
}

TEST_F(GraphicBlock, ReadersSkipRemovedAndConsumeControlAndComments) {
    // Cleared first, so that the true value found after readAll must come from reading the pen
    // scale element.
    LINEFILES.pendingPen = false;
    ASSERT_EQ(add(3, 0, 1, "first"), 0);
    const int32_t removed = pos;
    ASSERT_EQ(add(2, 1), 0);
    ASSERT_EQ(add(0, -1, 0, "rivers"), 0);
    ASSERT_EQ(add(0, -1, 0, penScaleText(2.5f)), 0);
    const int32_t removedPoint = pos;
    LINEFILES.extraCount = 2;
    LINEFILES.extra[0] = "line two";
    LINEFILES.extra[1] = "line three";
    ASSERT_EQ(add(1, 2, 3, "sym"), 0);
    setComments({"*ref: 10 20"});
    // A text of this form is a tag: ISOBLKRD moves it to BLOCK.tag and returns a blank text, while
    // ISOBLKRV below returns it as it stands.
    ASSERT_EQ(add(4, 1, -1, "<tag0000001>"), 0);
    // Remove two elements as the editor does.
    GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs, static_cast<size_t>(removed));
    // Removal only changes the kind in the header, to 4 here and to -2 for the point element. The
    // slots stay, and the readers still need the counts to step over them.
    h.kind = 4;
    GRAFBLOCK::writeHeader(xs, static_cast<size_t>(removed), h);
    h = GRAFBLOCK::readHeader(xs, static_cast<size_t>(removedPoint));
    h.kind = -2;
    GRAFBLOCK::writeHeader(xs, static_cast<size_t>(removedPoint), h);

    auto e = readAll();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(e[0].text), "first");
    EXPECT_EQ(e[0].layer, "");
    EXPECT_EQ(e[1].kind, 1);
    EXPECT_EQ(e[1].layer, "rivers");
    EXPECT_EQ(FIXEDTEXT::trimRight(e[1].text), "");
    EXPECT_EQ(BLOCK.tag, "<tag0000001>");
    EXPECT_EQ(e[1].comments, std::vector<std::string>{"*ref: 10 20"});
    EXPECT_FLOAT_EQ(LINEFILES.penScale, 2.5f);
    EXPECT_TRUE(LINEFILES.pendingPen);

    // ISOBLKRV hands out the removed ones too, with the extra lines.
    e = readAll(false);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[1].kind, 4);
    EXPECT_EQ(e[2].kind, -2);
    EXPECT_EQ(FIXEDTEXT::trimRight(e[3].text), "<tag0000001>");
}

TEST_F(GraphicBlock, PointElementExtraLinesRoundTrip) {
    // The magnitude of the pen is the number of extra lines plus one; its sign must survive. 4
    // slots hold two extra lines, so 1 or 2 lines take 4 slots, 3 take 8 and 20 take 40.
    for (int32_t lines : {1, 2, 3, 20}) {
        pos = 0;
        LINEFILES.extraCount = lines;
        for (int32_t k = 0; k < lines; ++k) LINEFILES.extra[static_cast<size_t>(k)] = "text " + std::to_string(k + 2);
        ASSERT_EQ(add(2, 2, -(lines + 1), "head"), 0);
        ASSERT_EQ(pos, 9 + 4 + 4 * ((lines + 1) / 2) + 2);
        // Empty the table first, or the lines left from writing would pass for lines read.
        LINEFILES.extraCount = 0;
        for (auto& l : LINEFILES.extra) l.clear();
        auto e = readAll();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].pen, -(lines + 1));
        ASSERT_EQ(LINEFILES.extraCount, lines);
        for (int32_t k = 0; k < lines; ++k)
            EXPECT_EQ(FIXEDTEXT::trimRight(LINEFILES.extra[static_cast<size_t>(k)]), "text " + std::to_string(k + 2));
        EXPECT_EQ(e[0].x, (std::vector<double>{0.0, 1.0}));
    }
}

TEST_F(GraphicBlock, PointBuffersRemovedPointsAndEndPositions) {
    ASSERT_EQ(add(10, 0), 0);
    const int32_t second = pos;
    ASSERT_EQ(add(10, 0, 1, "", 100.0), 0);
    const int32_t third = pos;
    ASSERT_EQ(add(3, 0, 1, "", 200.0), 0);
    const int32_t end = pos;
    // Points 3 and 7 of the second element removed; all of the third.
    xs[static_cast<size_t>(second + 4 + 2)] = -1e38;
    // The mark -1e38 in x alone removes a point; the header keeps its count of 10.
    xs[static_cast<size_t>(second + 4 + 6)] = -1e38;
    for (int32_t k = 0; k < 3; ++k) xs[static_cast<size_t>(third + 4 + k)] = -1e38;
    // With room for 4, the reader looks at the first four stored points and then drops the removed
    // ones; it does not fill the free place with point 5.
    auto e = readAll(true, 4);  // a short buffer
    ASSERT_EQ(e.size(), 2u);    // the third hands out 0 points and ends the loop
    EXPECT_EQ(e[0].np, 4);
    EXPECT_EQ(e[1].np, 3);  // points 1, 2, 4 of the first four
    EXPECT_EQ(e[1].x, (std::vector<double>{100.0, 101.0, 103.0}));
    e = readAll(true, 50);
    EXPECT_EQ(e[1].np, 8);

    int32_t p = third, status = 0;
    TLV::BlockElement blockElement;
    auto& [np, pen, value, first, second2, kind, text] = blockElement;
    std::vector<double> x(5), y(5);
    ISOBLKRD(xs, ys, p, blockElement, x, y, 5, status);
    EXPECT_EQ(np, 0);
    EXPECT_EQ(kind, 0);  // its own kind: a line
    ISOBLKRD(xs, ys, p, blockElement, x, y, 5, status);
    EXPECT_EQ(p, end);  // on the end header
    // ISOBLKRD stays on the end header, ISOBLKRV steps over its 4 slots. A loop must therefore
    // stop on the result and not on the position.
    p = third;
    ISOBLKRV(xs, ys, p, blockElement, x, y, 5, status);
    ISOBLKRV(xs, ys, p, blockElement, x, y, 5, status);
    EXPECT_EQ(p, end + 4);
}

TEST_F(GraphicBlock, SixthCommentLineReplacesTheReferenceLine) {
    setComments({"*title: t", "*ref: 1 2", "*c3", "*c4", "*c5"});
    int32_t status = 0;
    // This call without points stores the five lines ahead of the element, since setComments then
    // overwrites the table. The reader meets six lines for one element, has room for five, and
    // gives up the reference line and not the oldest.
    ISOBLKWT(xs, ys, pos, {0, 0, 0.0f, 0, 0, 0, ""}, {}, {}, cap(), status);
    setComments({"*c6"});
    ASSERT_EQ(add(1, 0), 0);
    EXPECT_EQ(readAll()[0].comments, (std::vector<std::string>{"*title: t", "*c3", "*c4", "*c5", "*c6"}));
}

TEST_F(GraphicBlock, LayerFilterOfTheScreenAndExportTables) {
    ASSERT_EQ(add(5, 0, 0, "", 0.0), 0);  // an invisible frame, first attribute 3: not exempt
    ASSERT_EQ(add(0, -1, 0, "wells"), 0);
    ASSERT_EQ(add(2, 0, 1, "w"), 0);
    ASSERT_EQ(add(0, -1, 0, "rivers"), 0);
    setComments({"*file: r.lin", "*ref: 0 0"});
    ASSERT_EQ(add(2, 0, 1, "r"), 0);
    LAYERS.count = 2;
    LAYERS.names[0] = FIXEDTEXT::fit("wells", 32);
    LAYERS.names[1] = FIXEDTEXT::fit("rivers", 32);
    // The first element stands before any layer element and so has no layer; hiding wells leaves
    // it and the line on rivers.
    LAYERS.visible[0] = false;
    LAYERS.visible[1] = true;
    DRAW.device = kDeviceScreen;
    auto e = readAll();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(e[1].text), "r");
    // Export devices use their own table.
    DRAW.device = kDeviceDxf;
    // The empty screen table shows that plotLayers alone decides now. Its code " 1" lets a layer
    // through and " 0" hides it, the reverse of the setting above.
    LAYERS.count = 0;
    DRAW.plotLayers.count = 2;
    DRAW.plotLayers.names[0] = FIXEDTEXT::fit("wells", 32);
    DRAW.plotLayers.names[1] = FIXEDTEXT::fit("rivers", 32);
    DRAW.plotLayers.codes[0] = " 1";
    DRAW.plotLayers.codes[1] = " 0";
    e = readAll();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(e[1].text), "w");
}

TEST_F(GraphicBlock, WriteBackShortensRemovesAndGrows) {
    ASSERT_EQ(add(5, 0), 0);
    const int32_t at = BLOCK.framePosition == 0 ? 9 : 9;
    ASSERT_EQ(add(2, 2, 1, "", 50.0), 0);
    ASSERT_EQ(add(3, 0, 1, "last", 70.0), 0);
    std::vector<double> x{1, 2, 3}, y{4, 5, 6};
    int32_t status = -1;
    // With fewer points the header keeps its 5, and points 4 and 5 are marked as removed, so
    // nothing behind the element has to move.
    ISOBLKUP(xs, ys, at, 3, x, y, cap(), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(GRAFBLOCK::readHeader(xs, static_cast<size_t>(at)).np, 5);
    EXPECT_EQ(xs[static_cast<size_t>(at + 4 + 3)], -1e38);
    auto e = readAll();
    EXPECT_EQ(e[0].x, (std::vector<double>{1, 2, 3}));

    // Seven points: the later elements move up by 2 and stay readable.
    std::vector<double> x7{1, 2, 3, 4, 5, 6, 7}, y7(7, 0.0);
    ISOBLKUP(xs, ys, at, 7, x7, y7, cap(), status);
    e = readAll();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].np, 7);
    EXPECT_EQ(e[1].x, (std::vector<double>{50.0, 51.0}));
    EXPECT_EQ(FIXEDTEXT::trimRight(e[2].text), "last");

    // No points: a point element becomes -2, another kind 4.
    const int32_t pointAt = at + 4 + 7;
    // The point element's header was at slot 18 and lies at 20 since the growth by 2.
    ISOBLKUP(xs, ys, pointAt, 0, x, y, cap(), status);
    EXPECT_EQ(GRAFBLOCK::readHeader(xs, static_cast<size_t>(pointAt)).kind, -2);
    ISOBLKUP(xs, ys, at, 0, x, y, cap(), status);
    EXPECT_EQ(GRAFBLOCK::readHeader(xs, static_cast<size_t>(at)).kind, 4);
    EXPECT_EQ(readAll().size(), 1u);
}

TEST_F(GraphicBlock, BreakSplitsALineAfterPointK) {
    ASSERT_EQ(add(10, 0, 1, "split", 0.0), 0);
    ASSERT_EQ(add(2, 0, 1, "after", 90.0), 0);
    const int32_t end = pos;
    std::vector<double> x(50), y(50);
    int32_t status = -1;
    // 9 is the slot of the line's header and 4 the number of points the first part keeps. Point 4,
    // with x = 3.0, belongs to both parts, so 10 points become 4 and 7 and no gap opens. Both
    // parts carry the text.
    ISOBLKBR(xs, ys, cap(), 9, 4, x, y, 50, false, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(BLOCK.blockLength, end + 13);
    auto e = readAll();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].np, 4);
    EXPECT_EQ(e[1].np, 7);
    EXPECT_EQ(e[1].x.front(), 3.0);
    EXPECT_EQ(e[1].x.back(), 9.0);
    EXPECT_EQ(FIXEDTEXT::trimRight(e[1].text), "split");
    EXPECT_EQ(e[2].x, (std::vector<double>{90.0, 91.0}));

    // No room: a message box and nothing changes.
    xs.resize(static_cast<size_t>(end + 17));
    // The block now ends at end + 13 and its end header fills the 4 slots after that, so nothing
    // is left for another header.
    ys.resize(xs.size());
    const std::vector<double> before = xs;
    ISOBLKBR(xs, ys, static_cast<int32_t>(xs.size()), 9, 2, x, y, 50, false, status);
    // Bytes are compared and not doubles: header and text slots hold packed words, which may read
    // as NaN and differ from themselves.
    EXPECT_EQ(std::memcmp(xs.data(), before.data(), xs.size() * 8), 0);
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("Break"), std::string::npos);
}

TEST_F(GraphicBlock, ShiftAndFrameTest) {
    ASSERT_EQ(add(3, 0, 1, "", 10.0), 0);
    // Slots 13 to 15 hold x = 10, 11 and 12 behind title line and header. The middle point becomes
    // a removed one, whose mark must still be -1e38 after the shift.
    xs[9 + 4 + 1] = -1e38;
    BLOCK.originX = 1000.0;
    BLOCK.originY = 2000.0;
    int32_t status = -1;
    ISOBLKSH(xs, ys, status);
    EXPECT_EQ(xs[13], 10.0 - 1000.0);
    EXPECT_EQ(ys[13], -2000.0);
    EXPECT_EQ(xs[14], -1e38);
    EXPECT_EQ(xs[15], 12.0 - 1000.0);

    // A frame is accepted with 5 points, pen 1 or -1, value -1e38 and first attribute 0 or 1. The
    // refused calls have pen 2, value 0, 4 points and first attribute 2 in turn.
    EXPECT_TRUE(ISCOOFRAME(5, 1, -1e38f, 1, 0, 0));
    EXPECT_TRUE(ISCOOFRAME(5, -1, -1e38f, 0, 0, 0));
    EXPECT_FALSE(ISCOOFRAME(5, 2, -1e38f, 0, 0, 0));
    EXPECT_FALSE(ISCOOFRAME(5, 1, 0.0f, 0, 0, 0));
    EXPECT_FALSE(ISCOOFRAME(4, 1, -1e38f, 0, 0, 0));
    EXPECT_FALSE(ISCOOFRAME(5, 1, -1e38f, 2, 0, 0));
}

TEST_F(GraphicBlock, PendingPenScaleIsWrittenBeforeTheNextElement) {
    LINEFILES.pendingPen = true;
    LINEFILES.penScale = 0.5f;
    ASSERT_EQ(add(1, 0), 0);
    EXPECT_FALSE(LINEFILES.pendingPen);
    // Slot 9 follows the title line. The scale is stored as a control element like a layer;
    // escape, p and 0.5 make the text length of 5.
    const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs, 9);
    EXPECT_EQ(h.kind, -1);
    EXPECT_EQ(h.textLength, 5);
    EXPECT_EQ(GRAFBLOCK::getText(ys, 9, 5), penScaleText(0.5f));
    readAll();
    EXPECT_FLOAT_EQ(LINEFILES.penScale, 0.5f);
    // Scales out of range come to the bounds; an unreadable one to 1.
    for (auto [text, scale] : std::vector<std::pair<std::string, float>>{
             {"\x1bp7.5", 5.0f}, {"\x1bpx", 1.0f}, {"\x1bp0.01", 0.1f}}) {
        pos = 0;
        ASSERT_EQ(add(0, -1, 0, text), 0);
        ASSERT_EQ(add(1, 0), 0);
        readAll();
        EXPECT_FLOAT_EQ(LINEFILES.penScale, scale) << text;
    }
}

}  // namespace
