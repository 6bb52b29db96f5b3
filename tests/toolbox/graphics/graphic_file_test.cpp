// The graphic file: record layout at the boundaries of the record counts,
// round trips of blocks with every element kind and with label and legend
// lines, damaged files (short, too large for the block, no frame), the
// older single-precision layout written by the test itself, and the same
// block written by the engine's writer and by the tool box's writer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/formats/graphic_block.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/isoblk.h"
#include "foundation/linegraphics/geoisolin.h"
#include "engine/contours/isolines.h"
#include "foundation/linegraphics/line_annex.h"
#include "engine/graphics/linegraphics.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "toolbox/graphics/isoblp.h"
#include "foundation/store/area.h"
#include "foundation/store/memory.h"
#include "tests/support/test_folder.h"
#include "foundation/register/arrays.h"
#include "foundation/base/utilit90.h"

namespace {

// The engine's graphic block and graphic file writer.
void setEngineComments(const std::vector<std::string>& lines) {
    // The engine keeps its pending lines in LINE_ANNEX, the tool box in LINEFILES; a test that
    // compares both writers has to fill both.
    LINE_ANNEX.ncom = static_cast<int32_t>(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) LINE_ANNEX.comline[k] = FIXEDTEXT::fit(lines[k], 72);
}
void setEngineTitle(const std::string& title) {
    LINE_ANNEX.title = FIXEDTEXT::fit(title, 64);
}
// TLV has a routine of the same name, so the leading :: picks the engine's one, while the tests
// below call the tool box's by its plain name. The engine's append counts its position in 64 bits
// and takes no capacity argument.
void engineBlockAppend(std::span<double> xs, std::span<double> ys, int64_t& used,
                       const LineElementHeader& element, std::span<const double> x, std::span<const double> y,
                       int32_t& status) {
    ::ISOBLKWT(xs, ys, used, element, x, y, status);
}
void engineLineElement(std::string_view file, int32_t np, int32_t pen, float value, int32_t colour, int32_t type,
                       int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y) {
    int32_t status = 0;
    ::ISOBLNWT(file, np, pen, value, colour, type, kind, text, x, y, status);
}
void engineGraphicFile(std::string_view file, std::span<const double> xs, std::span<const double> ys, int64_t n,
                       int32_t& status) {
    ::ISOBLPWT(file, xs, ys, n, status);
}

using namespace TLV;

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Copies four bytes instead of casting, since the offset need not be aligned for an int32_t. at +
// 4 must not exceed the size of b.
int32_t intAt(const std::string& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Adds to the graphics fixture an open store for the label and legend arrays, a folder for the
// files and one block in xs and ys. pos is the slot of the block's end header; add and blockOf
// move it. Slots not yet written are zero, and a file may carry some of them behind the end
// header.
class GraphicFile : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        openStore(16);
        // A fatal assertion inside a called function only leaves that function, so SetUp has to
        // ask before it goes on.
        if (HasFatalFailure()) return;
        folder_ = std::make_unique<TestFolder>("tlv");
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    std::string path(const std::string& name) { return folder_->file(name); }

    std::vector<double> xs = std::vector<double>(2000, 0.0), ys = std::vector<double>(2000, 0.0);
    int32_t pos = 0;

    // Appends np points at pos, with x rising by 1.5 from x0 and y falling by 1 from 100. A failed
    // assertion ends only this method; the caller goes on.
    void add(int32_t np, int32_t pen, float value, int32_t first, int32_t kind, const std::string& text,
             double x0 = 0.0) {
        std::vector<double> x, y;
        for (int32_t k = 0; k < np; ++k) {
            x.push_back(x0 + 1.5 * k);
            y.push_back(100.0 - k);
        }
        int32_t status = -1;
        ISOBLKWT(xs, ys, pos, {np, pen, value, first, 0, kind, std::string(text)}, x, y,
                 static_cast<int32_t>(xs.size()), status);
        ASSERT_EQ(status, 0);
    }
    // The frame 0..1000 x 0..500, then a line to fill the block to n slots.
    void blockOf(int32_t n) {
        // Title line and frame take 9 slots each, so the fill line gets n - 18 - 4 points: 178 for
        // n = 200, 1 for n = 23. For n from 19 to 22 no line fits and the last assertion fails.
        pos = 0;
        BLOCK.title = FIXEDTEXT::fit("T", 64);
        std::vector<double> fx{0, 1000, 1000, 0, 0}, fy{0, 0, 500, 500, 0};
        int32_t status = 0;
        ISOBLKWT(xs, ys, pos, {5, 1, -1e38f, 0, 0, 0, ""}, fx, fy, static_cast<int32_t>(xs.size()), status);
        const int32_t rest = n - pos - 4;
        if (rest > 0) add(rest, 1, 2.0f, 4, 0, "fill");
        ASSERT_EQ(pos, n);
    }
    // Makes an array of count rows of 72 characters in the store, numbered from 1. ISOBLPWT finds
    // the label and legend arrays there and writes their row counts into the file.
    void defineLines(const char* name, int32_t count, const std::string& stem) {
        int32_t index = 0, status = 0;
        MEMDEF(name, 1, 72, count, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        for (int32_t k = 1; k <= count; ++k) MEMWC1(index, FIXEDTEXT::fit(stem + std::to_string(k), 72), k, k, status);
    }
    std::string line(const char* name, int32_t k) {
        std::string text(72, ' ');
        int32_t status = 0;
        MEMRC1(MEMNR(name), text, k, k, status);
        return FIXEDTEXT::trimRight(text);
    }
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(GraphicFile, RecordCountsAtTheBoundaries) {
    // n, label lines, legend lines -> records
    struct Case {
        int32_t n, labels, legends;
        size_t records;
    };
    // A record is 1024 bytes. The first holds 16 bytes of counts and mark and 126 x slots; further
    // x records and the y records hold 128 slots, a label or legend record 14 lines of 72
    // characters. So 126 slots with 21 labels give 1 + 1 + 2 records, 127 slots 2 + 1, 129 slots 2
    // + 2, and 23 slots with 15 legends 1 + 1 + 2.
    for (const Case c : {Case{126, 21, 0, 4}, Case{127, 0, 0, 3}, Case{129, 0, 0, 4}, Case{23, 0, 15, 4}}) {
        int32_t status = 0;
        // The arrays of the case before would still be counted in the next file. MEMNR gives 0 for
        // a name that is not defined.
        if (MEMNR(ARR::isolab) != 0) MEMDEL(MEMNR(ARR::isolab), status);
        if (MEMNR(ARR::isoleg) != 0) MEMDEL(MEMNR(ARR::isoleg), status);
        if (c.labels > 0) defineLines(ARR::isolab, c.labels, "label ");
        if (c.legends > 0) defineLines(ARR::isoleg, c.legends, "legend ");
        blockOf(c.n);
        ISOBLPWT(path("g.tlv"), xs, ys, c.n, status);
        ASSERT_EQ(status, 0);
        const std::string b = fileBytes(path("g.tlv"));
        ASSERT_EQ(b.size(), c.records * 1024) << c.n;
        EXPECT_EQ(intAt(b, 0), c.n);
        EXPECT_EQ(intAt(b, 4), c.labels);
        EXPECT_EQ(intAt(b, 8), c.legends);
        EXPECT_EQ(b.substr(12, 4), "argk");
        if (c.labels == 21) {
            // Lines 15..21 in the second label record, the rest zero.
            const size_t second = 3 * 1024;
            // One x, one y and the first label record lie before this one. Its seven lines of 72
            // bytes fill 504 bytes, which leaves 520.
            EXPECT_EQ(b.substr(second, 4), "ebal");  // "labe" of "label 15", packed
            EXPECT_EQ(b.substr(second + 504, 520), std::string(520, '\0'));
        }
    }
}

TEST_F(GraphicFile, RoundTripOfEveryElementKind) {
    defineLines(ARR::isolab, 21, "+lab ");
    defineLines(ARR::isoleg, 3, "leg ");
    BLOCK.title = FIXEDTEXT::fit("Heads", 64);
    std::vector<double> fx{100, 900, 900, 100, 100}, fy{50, 50, 450, 450, 50};
    int32_t status = 0;
    ISOBLKWT(xs, ys, pos, {5, 1, -1e38f, 0, 0, 0, ""}, fx, fy, 2000, status);
    // Kind -1 without points is a control element: it sets the layer of what follows, so its text
    // is missing from the texts read back below.
    add(0, 0, 0.0f, 0, -1, "wells");
    add(4, 2, 12.5f, 5, 0, "contour 12.5");
    add(5, -3, -1e38f, 7, 1, "area");
    LINEFILES.extraCount = 2;
    LINEFILES.extra[0] = "second line";
    LINEFILES.extra[1] = "third line";
    add(2, 3, 1.0f, 9, 2, "well A");
    add(2, 4, 1.5f, 2, 3, "a text");
    LINEFILES.comments = 1;
    LINEFILES.comment[0] = FIXEDTEXT::fit("*tdim: k 01.01.1990", 72);
    add(3, 1, -1e38f, 1, 0, "time graph");
    const int32_t n = pos;
    ISOBLPWT(path("all.tlv"), xs, ys, n, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(path("all.tlv")));

    // With the arrays deleted, the label and legend lines checked below can only come from the
    // file.
    if (MEMNR(ARR::isolab) != 0) MEMDEL(MEMNR(ARR::isolab), status);
    if (MEMNR(ARR::isoleg) != 0) MEMDEL(MEMNR(ARR::isoleg), status);
    // 9.0 instead of zero marks the slots that the reader does not fill, so the end header found
    // at slot n must come from the read. count goes in as the capacity and comes back as the
    // file's slot count.
    std::vector<double> rx(3000, 9.0), ry(3000, 9.0), xp(5), yp(5);
    int32_t count = 3000;
    BLOCK.editLayer = true;  // left by a drawing into the graphic shown before
    ISOBLPRD(path("all.tlv"), rx, ry, count, xp, yp, 5, status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(BLOCK.editLayer);  // the graphic read holds no drawing yet
    EXPECT_EQ(count, n);
    EXPECT_EQ(BLOCK.blockLength, n);  // the end header's position, as the writer of the block left it
    // The window comes from the frame: x from 100 to 900 in entries 0 and 1, the upper y of 450 in
    // entry 3.
    EXPECT_EQ(EXTENTS.window[0], 100.0);
    EXPECT_EQ(EXTENTS.window[1], 900.0);
    EXPECT_EQ(EXTENTS.window[3], 450.0);
    EXPECT_EQ(EXTENTS.planScale, 1000);  // 800 rounded up to the next map scale
    EXPECT_EQ(line(ARR::isolab, 21), "+lab 21");
    EXPECT_EQ(line(ARR::isoleg, 3), "leg 3");
    for (int32_t k = 0; k < n; ++k) {
        // Headers and texts are packed into the doubles, and such a slot may be a NaN, unequal
        // even to itself; hence the comparison by bytes.
        EXPECT_EQ(std::memcmp(&rx[static_cast<size_t>(k)], &xs[static_cast<size_t>(k)], 8), 0) << k;
        EXPECT_EQ(std::memcmp(&ry[static_cast<size_t>(k)], &ys[static_cast<size_t>(k)], 8), 0) << k;
    }
    EXPECT_TRUE(GRAFBLOCK::isEndHeader(GRAFBLOCK::readHeader(rx, static_cast<size_t>(n))));
    // Read back element by element.
    int32_t p = 0;
    TLV::BlockElement blockElement;
    auto& [np, pen, value, first, second, kind, text] = blockElement;
    std::vector<double> x(10), y(10);
    std::vector<std::string> texts;
    for (;;) {
        ISOBLKRD(rx, ry, p, blockElement, x, y, 10, status);
        if (np == 0) break;
        texts.push_back(FIXEDTEXT::trimRight(text));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"", "contour 12.5", "area", "well A", "a text", "time graph"}));
}

TEST_F(GraphicFile, DamagedFilesAreRefused) {
    blockOf(200);
    int32_t status = 0;
    ISOBLPWT(path("g.tlv"), xs, ys, 200, status);
    ASSERT_EQ(status, 0);
    const std::string good = fileBytes(path("g.tlv"));
    struct Case {
        const char* name;
        std::string bytes;
        int32_t capacity;
        const char* message;
    };
    std::string noFrame = good;
    {
        // The frame's pen becomes 2.
        const int32_t two = 2;
        // Behind 16 bytes of counts and mark come the 9 slots of the title line, then the frame's
        // header. Its first word is the point count, the second, 4 bytes on, the pen.
        std::memcpy(noFrame.data() + 16 + 9 * 8 + 4, &two, 4);
    }
    // The sound file has 4 records, 4096 bytes, so 3000 bytes break off in the third and 100 in
    // the first. The third case keeps the file whole but offers 199 slots for 200. The fourth is
    // complete, with a pen that a frame cannot have.
    const std::vector<Case> cases = {
        {"short.tlv", good.substr(0, 3000), 3000, "I/O-error during read"},
        {"tiny.tlv", good.substr(0, 100), 3000, "I/O-error during read"},
        {"capacity.tlv", good, 199, "I/O-error during read"},
        {"frame.tlv", noFrame, 3000, "structure of the contour line file"},
    };
    for (const Case& c : cases) {
        std::ofstream(path(c.name), std::ios::binary) << c.bytes;
        // Clear the names that the case before left, since the traceback is compared as a whole.
        for (auto& name : ERRORLOGMOD::state().traceback) name.clear();
        ERRORLOGMOD::state().noRepeats = true;
        std::vector<double> rx(3000), ry(3000), xp(5), yp(5);
        int32_t count = c.capacity;
        status = 0;
        ISOBLPRD(path(c.name), rx, ry, count, xp, yp, 5, status);
        EXPECT_GT(status, 0) << c.name;
        EXPECT_EQ(traceback(), std::vector<std::string>{"isoblprd"}) << c.name;
        ASSERT_FALSE(screen().boxes.empty());
        EXPECT_NE(screen().boxes.back().text.find(c.message), std::string::npos) << c.name << screen().boxes.back().text;
    }
    // A block exactly as large as its file's count is read.
    std::vector<double> rx(200), ry(200), xp(5), yp(5);
    int32_t count = 200;
    ISOBLPRD(path("g.tlv"), rx, ry, count, xp, yp, 5, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 200);
    // A missing file.
    count = 200;
    ISOBLPRD(path("none.tlv"), rx, ry, count, xp, yp, 5, status);
    EXPECT_GT(status, 0);
}

TEST_F(GraphicFile, FailedWriteLeavesTheOldFile) {
    blockOf(50);
    int32_t status = 0;
    ISOBLPWT(path("g.tlv"), xs, ys, 50, status);
    const std::string before = fileBytes(path("g.tlv"));
    std::filesystem::create_directory(path("ro"));
    // The folder none does not exist inside ro, so the file cannot be created there.
    ISOBLPWT(path("ro/none/g.tlv"), xs, ys, 50, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), std::vector<std::string>{"isoblpwt"});
    EXPECT_EQ(fileBytes(path("g.tlv")), before);
}

// The single-precision layout as the test writes it: 4-byte slots, 253 x
// slots in record 1 after the counts.
class OldLayout {
  public:
    // A header is 8 slots: x takes np, pen, the bits of value, first, 0, kind, 1 and the text
    // length, y the text of 32 characters as 8 words. The current layout needs 4 slots of twice
    // the width.
    void header(int32_t np, int32_t pen, float value, int32_t first, int32_t kind, const std::string& text) {
        int32_t v = 0;
        std::memcpy(&v, &value, 4);
        const size_t at = x.size();
        for (int32_t w : {np, pen, v, first, 0, kind, 1, static_cast<int32_t>(text.size())}) x.push_back(w);
        // y grows to the length of x in the same step. The two must stay equal, because points and
        // comments are pushed onto both and have to meet at the same index.
        y.resize(at + 8, 0);
        std::array<int32_t, 8> words{};
        if (!text.empty()) MOVCTI(FIXEDTEXT::fit(text, 32), words, 32);
        for (size_t k = 0; k < 8; ++k) y[at + k] = words[k];
    }
    void comment(const std::string& line) {
        // A comment line is a header with 9 points and kind -32768, then 72 characters in 18
        // words, the first nine in x and the others in y: 17 slots.
        header(9, 0, 0.0f, 0, -32768, "");
        std::array<int32_t, 18> words{};
        MOVCTI(FIXEDTEXT::fit(line, 72), words, 72);
        for (size_t k = 0; k < 9; ++k) {
            x.push_back(words[k]);
            y.push_back(words[9 + k]);
        }
    }
    // The floats go in as their bits, not as converted integers. px and py must have the same
    // length.
    void points(std::vector<float> px, std::vector<float> py) {
        for (size_t k = 0; k < px.size(); ++k) {
            int32_t a = 0, b = 0;
            std::memcpy(&a, &px[k], 4);
            std::memcpy(&b, &py[k], 4);
            x.push_back(a);
            y.push_back(b);
        }
    }
    // Puts out the counts and the first 253 x slots, since 12 + 253 * 4 = 1024, then further x
    // records of 256 slots, then the y slots, starting on a new record. The count written is n;
    // the 8 zero slots appended for the end header are not part of it.
    std::string bytes() const {
        const size_t n = x.size();
        std::vector<int32_t> xx = x, yy = y;
        xx.resize(n + 8, 0);
        yy.resize(n + 8, 0);
        std::string b(1024, '\0');
        const int32_t counts[3] = {static_cast<int32_t>(n), 0, 0};
        std::memcpy(b.data(), counts, 12);
        size_t k = 0;
        // The bound n + 1 lets one zero slot behind the block into the record if there is room: a
        // block of 175 slots puts 176 into it.
        for (size_t at = 12; at < 1024 && k < n + 1; at += 4) std::memcpy(b.data() + at, &xx[k++], 4);
        while (k < n) {
            std::string r(1024, '\0');
            for (size_t at = 0; at < 1024 && k < xx.size(); at += 4) std::memcpy(r.data() + at, &xx[k++], 4);
            b += r;
        }
        for (k = 0; k < n;) {
            std::string r(1024, '\0');
            for (size_t at = 0; at < 1024 && k < yy.size() && k < n + 1; at += 4) std::memcpy(r.data() + at, &yy[k++], 4);
            b += r;
        }
        return b;
    }
    std::vector<int32_t> x, y;
};

TEST_F(GraphicFile, SinglePrecisionLayoutIsConverted) {
    OldLayout old;
    old.header(5, 1, -1e38f, 0, 0, "");
    old.points({0, 10, 10, 0, 0}, {0, 0, 5, 5, 0});
    // The reference line sets an offset of 1000 and 2000 for the points after it, until a file
    // line ends it. The river's first point 1, 2 becomes 1001, 2002.
    old.comment("*ref: 1000 2000");
    old.header(0, 0, 0.0f, 0, -1, "rivers");
    // The hexadecimal escape ends before p, which is no hexadecimal digit. The scale of 7.5 lies
    // above the upper bound, so 5.0 is expected below.
    old.header(0, 0, 0.0f, 0, -1, "\x1bp7.5");
    old.header(2, 1, 3.0f, 4, 0, "river");
    old.points({1.0f, 2000000.0f}, {2.0f, 3000000.0f});
    // Five lines fill the places there are, so the file line pushes out the first and the list
    // read back starts with *c2.
    for (int k = 1; k <= 5; ++k) old.comment("*c" + std::to_string(k));
    old.comment("*file: x.lin");  // a sixth line drops the first; the offset goes
    old.header(1, 2, -1e38f, 1, 2, "well");  // |pen| 2: one text block
    // A text block is 8 slots in x and y, room for two texts of 32 characters, and lies between
    // header and points. Only the half in x is filled.
    for (int k = 0; k < 8; ++k) old.x.push_back(0), old.y.push_back(0);
    MOVCTI(FIXEDTEXT::fit("extra", 32), std::span<int32_t>(old.x).subspan(old.x.size() - 8, 8), 32);
    old.points({7.0f}, {8.0f});
    std::ofstream(path("old.tlv"), std::ios::binary) << old.bytes();

    std::vector<double> rx(500), ry(500), xp(20), yp(20);
    int32_t count = 500, status = 0;
    BLOCK.editLayer = true;
    ISOBLPRD(path("old.tlv"), rx, ry, count, xp, yp, 20, status);
    ASSERT_EQ(status, 0) << screen().boxes.size();
    EXPECT_FALSE(BLOCK.editLayer);
    EXPECT_EQ(EXTENTS.window[1], 10.0);
    EXPECT_EQ(xp[2], 10.0);
    EXPECT_EQ(BLOCK.blockLength, count);
    // The converted block in the current layout.
    int32_t p = 0;
    TLV::BlockElement blockElement;
    auto& [np, pen, value, first, second, kind, text] = blockElement;
    std::vector<double> x(10), y(10);
    ISOBLKRD(rx, ry, p, blockElement, x, y, 10, status);
    EXPECT_EQ(np, 5);
    ISOBLKRD(rx, ry, p, blockElement, x, y, 10, status);
    ASSERT_EQ(np, 2);
    EXPECT_EQ(FIXEDTEXT::trimRight(text), "river");
    EXPECT_EQ(FIXEDTEXT::trimRight(BLOCK.layer), "rivers");
    EXPECT_FLOAT_EQ(LINEFILES.penScale, 5.0f);
    EXPECT_EQ(x[0], 1001.0);  // the reference offset added
    EXPECT_EQ(y[0], 2002.0);
    EXPECT_EQ(x[1], 2000000.0);  // both above 1,000,000: unchanged
    ISOBLKRD(rx, ry, p, blockElement, x, y, 10, status);
    ASSERT_EQ(np, 1);
    EXPECT_EQ(x[0], 7.0);  // "*file:" took the offset back
    EXPECT_EQ(FIXEDTEXT::trimRight(LINEFILES.extra[0]), "extra");
    ASSERT_EQ(LINEFILES.comments, 5);
    EXPECT_EQ(FIXEDTEXT::trimRight(LINEFILES.comment[0]), "*c2");
    EXPECT_EQ(FIXEDTEXT::trimRight(LINEFILES.comment[4]), "*file: x.lin");
}

// A graphic file whose block holds an element that no writer makes is
// refused with the structure message before anything walks the block: the
// pen word -2^31 (which has no magnitude to take), a negative point count
// and an element that runs past the block's slots, in the current layout
// (the first two also in the single-precision one); the file keeps its
// bytes.
TEST_F(GraphicFile, ElementsNoWriterMakesAreRefused) {
    blockOf(200);
    int32_t status = 0;
    ISOBLPWT(path("g.tlv"), xs, ys, 200, status);
    ASSERT_EQ(status, 0);
    const std::string good = fileBytes(path("g.tlv"));
    // The element after the frame: its header 9 + 9 slots into record 1.
    const size_t fill = 16 + 18 * 8;
    ASSERT_EQ(intAt(good, fill), 200 - 18 - 4);  // the fill line's point count
    auto withWord = [&](size_t at, int32_t value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    OldLayout old;
    old.header(5, 1, -1e38f, 0, 0, "");
    old.points({0, 10, 10, 0, 0}, {0, 0, 5, 5, 0});
    // In a point element the magnitude of the pen gives the number of text lines, and the negative
    // of INT32_MIN does not fit an int32_t. The word has to be refused before the length of the
    // element is worked out from it.
    old.header(1, INT32_MIN, 3.0f, 4, 2, "well");
    old.points({1.0f}, {2.0f});
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"pen_min.tlv", withWord(fill + 4, INT32_MIN)},
        {"negative_count.tlv", withWord(fill, -7)},
        {"past_the_block.tlv", withWord(fill, 400)},  // 400 points in a block of 200 slots
        {"old_pen_min.tlv", old.bytes()},
    };
    for (const Case& c : cases) {
        std::ofstream(path(c.name), std::ios::binary) << c.bytes;
        for (auto& name : ERRORLOGMOD::state().traceback) name.clear();
        ERRORLOGMOD::state().noRepeats = true;
        // 3000 slots are far more than these files need, so the refusal cannot come from the
        // capacity.
        std::vector<double> rx(3000), ry(3000), xp(5), yp(5);
        int32_t count = 3000;
        status = 0;
        ISOBLPRD(path(c.name), rx, ry, count, xp, yp, 5, status);
        EXPECT_GT(status, 0) << c.name;
        EXPECT_EQ(traceback(), std::vector<std::string>{"isoblprd"}) << c.name;
        ASSERT_FALSE(screen().boxes.empty());
        EXPECT_NE(screen().boxes.back().text.find("structure of the contour line file"), std::string::npos)
            << c.name << screen().boxes.back().text;
        EXPECT_EQ(fileBytes(path(c.name)), c.bytes) << c.name;
    }
    // The sound file reads.
    std::vector<double> rx(3000), ry(3000), xp(5), yp(5);
    int32_t count = 3000;
    ISOBLPRD(path("g.tlv"), rx, ry, count, xp, yp, 5, status);
    EXPECT_EQ(status, 0);
}

TEST_F(GraphicFile, EngineAndToolBoxWriteTheSameBytes) {
    defineLines(ARR::isolab, 21, "+lab ");
    defineLines(ARR::isoleg, 2, "leg ");
    std::vector<double> ex(600, 0.0), ey(600, 0.0);
    int64_t used = 0;
    // Sends the same element to both writers, each with its own pending lines and its own
    // position. The comments are set on each call, also when there are none, so lines of the
    // element before cannot be stored again.
    auto both = [&](int32_t np, int32_t pen, float value, int32_t colour, int32_t kind, const std::string& text,
                    const std::vector<std::string>& comments = {}) {
        std::vector<double> x, y;
        for (int32_t k = 0; k < np; ++k) {
            x.push_back(10.0 * k + 0.25);
            y.push_back(5.0 * k - 3.0);
        }
        int32_t status = 0;
        setEngineComments(comments);
        const LineElementHeader element{np, pen, value, colour, 0, kind, text};
        engineBlockAppend(ex, ey, used, element, x, y, status);
        ASSERT_EQ(status, 0);
        LINEFILES.comments = static_cast<int32_t>(comments.size());
        for (size_t k = 0; k < comments.size(); ++k) LINEFILES.comment[k] = FIXEDTEXT::fit(comments[k], 72);
        ISOBLKWT(xs, ys, pos, element, x, y, 2000, status);
        ASSERT_EQ(status, 0);
    };
    setEngineTitle("Same graphic");
    BLOCK.title = FIXEDTEXT::fit("Same graphic", 64);
    both(5, 1, -1e38f, 0, 0, "");
    both(0, 0, 0.0f, 0, -1, "layer one");
    both(7, 2, 12.5f, 5, 0, "contour", {"*file: a.lin"});
    both(4, -1, -1e38f, 3, 1, "area");
    both(1, 1, 2.0f, 8, 2, "point");
    both(2, 4, 1.0f, 1, 3, "text");
    ASSERT_EQ(used, pos);
    int32_t status = 0;
    engineGraphicFile(path("engine.tlv"), ex, ey, used, status);
    ASSERT_EQ(status, 0);
    ISOBLPWT(path("toolbox.tlv"), xs, ys, pos, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fileBytes(path("engine.tlv")), fileBytes(path("toolbox.tlv")));
}

// A graphic file read into the block and saved unchanged, as the viewer's
// save does it, gives the same bytes again: files of the tool box (5 slots
// behind the end header) and of the engine (9 slots), small ones whose
// first records carry one slot more and ones of several records; a second
// cycle changes nothing either.
TEST_F(GraphicFile, ReadAndSavedUnchangedAFileKeepsItsBytes) {
    defineLines(ARR::isolab, 21, "+lab ");
    defineLines(ARR::isoleg, 2, "leg ");
    // Reads a file into arrays full of 9.0 and saves it again. graphicFileSlots takes no argument:
    // it answers from the state that the read has just left, so no other read or append may come
    // between.
    auto readAndSave = [&](const std::string& from, const std::string& to) {
        std::vector<double> rx(3000, 9.0), ry(3000, 9.0), xp(5), yp(5);
        int32_t count = 3000, status = -1;
        ISOBLPRD(path(from), rx, ry, count, xp, yp, 5, status);
        EXPECT_EQ(status, 0) << from;
        ISOBLPWT(path(to), rx, ry, graphicFileSlots(), status);
        EXPECT_EQ(status, 0) << to;
        return fileBytes(path(to));
    };
    struct Case {
        bool engine;
        int32_t points;  // of the line after the frame
    };
    // The end header lies at 22 + points (title comment, frame, line).
    for (const Case c : {Case{false, 20}, Case{true, 20}, Case{false, 98}, Case{false, 100}, Case{true, 96},
                         Case{false, 400}, Case{true, 400}}) {
        // The counts lie around the 126 x slots of the first record: 98 points put the end at 120
        // and the count at 125, 100 points give 127, and so do 96 points with the engine's 9
        // slots. With 400 points the counts are 427 and 431.
        SCOPED_TRACE(std::string(c.engine ? "engine " : "tool box ") + std::to_string(c.points));
        // Slots behind the end header go into the file, so remains of a longer block from the case
        // before would show there.
        std::fill(xs.begin(), xs.end(), 0.0);
        std::fill(ys.begin(), ys.end(), 0.0);
        pos = 0;
        BLOCK.title = FIXEDTEXT::fit("Cycle", 64);
        std::vector<double> fx{0, 1000, 1000, 0, 0}, fy{0, 0, 500, 500, 0};
        int32_t status = 0;
        ISOBLKWT(xs, ys, pos, {5, 1, -1e38f, 0, 0, 0, ""}, fx, fy, 2000, status);
        add(c.points, 1, 2.0f, 4, 0, "line", 10.0);
        const int32_t end = pos;
        ASSERT_EQ(end, 22 + c.points);
        BLOCK.blockLength = end;
        if (c.engine) {
            // As the contour job writes its map: the block up to its end
            // header, 9 slots behind the end.
            engineGraphicFile(path("orig.tlv"), std::span<const double>(xs).first(static_cast<size_t>(end + 4)),
                              std::span<const double>(ys).first(static_cast<size_t>(end + 4)), end + 9, status);
        } else {
            ASSERT_EQ(graphicFileSlots(), end + 5);
            ISOBLPWT(path("orig.tlv"), xs, ys, graphicFileSlots(), status);
        }
        ASSERT_EQ(status, 0);
        const std::string original = fileBytes(path("orig.tlv"));
        ASSERT_EQ(intAt(original, 0), end + (c.engine ? 9 : 5));
        const std::string once = readAndSave("orig.tlv", "once.tlv");
        EXPECT_EQ(BLOCK.blockLength, end);
        EXPECT_EQ(intAt(once, 0), intAt(original, 0));
        EXPECT_TRUE(once == original);
        const std::string twice = readAndSave("once.tlv", "twice.tlv");
        EXPECT_TRUE(twice == original);
    }
}

// After a read the block length is its end header's position: an element
// appended there is met by the element walk and saved, with the end header
// and one slot more behind it.
TEST_F(GraphicFile, AnElementAppendedToAReadBlockIsSaved) {
    blockOf(60);
    int32_t status = 0;
    // The end header fills slots 60 to 63, so 64 slots are handed over; the count of 69 is 60 and
    // the engine's 9.
    engineGraphicFile(path("e.tlv"), std::span<const double>(xs).first(64), std::span<const double>(ys).first(64), 69,
                      status);
    ASSERT_EQ(status, 0);
    std::vector<double> rx(500, 0.0), ry(500, 0.0), xp(5), yp(5);
    int32_t count = 500;
    ISOBLPRD(path("e.tlv"), rx, ry, count, xp, yp, 5, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(BLOCK.blockLength, 60);
    int32_t p = BLOCK.blockLength;
    ISOBLKWT(rx, ry, p, {2, 1, 7.0f, 3, 0, 0, "added"}, std::vector<double>{1, 2}, std::vector<double>{3, 4},
             500, status);
    ASSERT_EQ(status, 0);
    // ISOBLKWT moves only p. The length has to be carried over by hand, since graphicFileSlots
    // works from it.
    BLOCK.blockLength = p;
    // The engine's 9 slots hold only for the block as it was read; once the length has changed,
    // the tool box's 5 apply.
    EXPECT_EQ(graphicFileSlots(), p + 5);
    ISOBLPWT(path("f.tlv"), rx, ry, graphicFileSlots(), status);
    ASSERT_EQ(status, 0);
    std::vector<double> bx(500, 0.0), by(500, 0.0);
    count = 500;
    ISOBLPRD(path("f.tlv"), bx, by, count, xp, yp, 5, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(count, p + 5);
    int32_t at = 0;
    TLV::BlockElement blockElement;
    auto& [np, pen, value, first, second, kind, text] = blockElement;
    std::vector<double> x(100), y(100);
    std::vector<std::string> texts;
    do {
        ISOBLKRD(bx, by, at, blockElement, x, y, 100, status);
        if (np > 0) texts.push_back(FIXEDTEXT::trimRight(text));
    } while (np > 0);
    EXPECT_EQ(texts, (std::vector<std::string>{"", "fill", "added"}));
}

TEST_F(GraphicFile, LineFilesOfTheEngineReadByTheToolBox) {
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        INSTALL.binaryArrayFiles = binary;
        const std::string file = path(binary ? "engine_b.lin" : "engine_t.lin");
        LINE_ANNEX.ncom = 1;
        LINE_ANNEX.comline[0] = FIXEDTEXT::fit("*title: heads", 72);
        engineLineElement(file, 5, 1, -1e38f, 0, 0, 0, " ", std::vector<double>{0, 10, 10, 0, 0},
                          std::vector<double>{0, 0, 5, 5, 0});
        engineLineElement(file, 0, 0, 0.0f, 0, 0, -1, "contours", {}, {});
        engineLineElement(file, 3, 2, 99.5f, 4, 1, 0, "99.5", std::vector<double>{4590000.125, 4590100.5, 4590200.75},
                          std::vector<double>{5710000.25, 5710050.5, 5710100.0});
        LINE_ANNEX.natt = 2;
        LINE_ANNEX.atttext[0] = "depth 12 m";
        LINE_ANNEX.atttext[1] = "screen 3";
        engineLineElement(file, 1, 3, -1e38f, 9, 33, 2, "well", std::vector<double>{4590050.0},
                          std::vector<double>{5710050.0});
        // A blank name without points ends the writing, so that the file is complete before the
        // reader opens it.
        engineLineElement(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {});

        // The reader gets a copy of the name because it blanks it at the end of the file. Until
        // then, repeated calls with the same name go on to the next element.
        std::string name = file;
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0, status = 0;
        float value = 0.0f;
        std::string text;
        std::vector<double> x(10), y(10);
        ISOBLNRD(name, np, pen, value, first, second, kind, text, x, y, status);
        ASSERT_EQ(np, 5);
        EXPECT_EQ(FIXEDTEXT::trimRight(LINEFILES.comment[0]), "*title: heads");
        // The layer element between frame and line is not returned on its own: this read takes it
        // in and sets BLOCK.layer.
        ISOBLNRD(name, np, pen, value, first, second, kind, text, x, y, status);
        ASSERT_EQ(np, 3);
        EXPECT_EQ(FIXEDTEXT::trimRight(BLOCK.layer), "contours");
        EXPECT_EQ(FIXEDTEXT::trimRight(text), "99.5");
        EXPECT_FLOAT_EQ(value, 99.5f);
        EXPECT_EQ(x[1], 4590100.5);
        EXPECT_EQ(y[2], 5710100.0);
        ISOBLNRD(name, np, pen, value, first, second, kind, text, x, y, status);
        ASSERT_EQ(np, 1);
        EXPECT_EQ(kind, 2);
        EXPECT_EQ(second, 33);
        ASSERT_EQ(LINEFILES.extraCount, 2);
        EXPECT_EQ(FIXEDTEXT::trimRight(LINEFILES.extra[1]), "screen 3");
        // The end of the file is no error: np and status are 0, and the blank name tells a
        // caller's loop that the file is finished.
        ISOBLNRD(name, np, pen, value, first, second, kind, text, x, y, status);
        EXPECT_EQ(np, 0);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(FIXEDTEXT::isBlank(name));
    }
}

}  // namespace
