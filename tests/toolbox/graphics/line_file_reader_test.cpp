// The tool box's reader of line graphics files: round trips through the
// tool box's writer in both forms on a table of element kinds (lines,
// areas, texts, symbols with extra lines, layers, pen scale, section and
// time-graph files with dates); the text form's own cases (short header
// lines, comment lines, circles and sectors, includes, Ctrl-Z, "*cut:");
// the old binary form with its "*ref:" offset; placed object files; and
// damaged files (short, too many points, a file ending inside its points,
// numbers that are none, map coordinates outside the range of maps, a
// binary file without its end record or with bytes past it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <vector>

#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/formats/linefile_layout.h"
#include "tests/support/test_folder.h"

namespace {

using namespace TLV;

struct Read {
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text;
    std::vector<double> x, y;
    std::vector<std::string> comments, extra;
    std::string layer;
};

class LineFileReader : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("blnrd");
        ERRORLOGMOD::state().noRepeats = true;
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    std::string path(const std::string& name) { return folder_->file(name); }
    void write(const std::string& name, const std::string& text) { std::ofstream(path(name), std::ios::binary) << text; }

    // Every element of the file; status of the last call.
    std::vector<Read> readAll(const std::string& file, int32_t& status, size_t capacity = 400) {
        std::vector<Read> out;
        std::string name = file;
        for (int guard = 0; guard < 1000; ++guard) {
            Read r;
            r.x.assign(capacity, 0.0);
            r.y.assign(capacity, 0.0);
            ISOBLNRD(name, r.np, r.pen, r.value, r.first, r.second, r.kind, r.text, r.x, r.y, status);
            if (status > 0 || r.np == 0) break;
            r.x.resize(static_cast<size_t>(r.np));
            r.y.resize(static_cast<size_t>(r.np));
            for (int32_t k = 0; k < LINEFILES.comments; ++k)
                r.comments.push_back(FIXEDTEXT::trimRight(LINEFILES.comment[static_cast<size_t>(k)]));
            if (r.kind == 2)
                for (int32_t k = 0; k < LINEFILES.extraCount; ++k)
                    r.extra.push_back(FIXEDTEXT::trimRight(LINEFILES.extra[static_cast<size_t>(k)]));
            r.layer = FIXEDTEXT::trimRight(BLOCK.layer);
            r.text = FIXEDTEXT::trimRight(r.text);
            out.push_back(r);
        }
        EXPECT_TRUE(FIXEDTEXT::isBlank(name) || status > 0);
        return out;
    }
    std::vector<Read> readAll(const std::string& file) {
        int32_t status = -1;
        auto r = readAll(file, status);
        EXPECT_EQ(status, 0);
        return r;
    }
    void put(const std::string& file, int32_t np, int32_t pen, float value, int32_t first, int32_t second,
             int32_t kind, const std::string& text, std::vector<double> x, std::vector<double> y) {
        int32_t status = -1;
        ISOBLNWT(file, np, pen, value, first, second, kind, text, x, y, status);
        ASSERT_EQ(status, 0);
    }
    void close() {
        int32_t pen = 0, status = -1;
        ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    std::string lastBoxText() const { return screen_->boxes.empty() ? std::string() : screen_->boxes.back().text; }
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(LineFileReader, RoundTripOfEveryElementKindInBothForms) {
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        LINEFILES.binary = binary;
        const std::string file = path(binary ? "all_b.lin" : "all_t.lin");
        LINEFILES.comments = 2;
        LINEFILES.comment[0] = FIXEDTEXT::fit("*title: every kind", 72);
        LINEFILES.comment[1] = FIXEDTEXT::fit("*file: all.lin", 72);
        put(file, 5, 1, -1e38f, 0, 0, 0, "", {0, 1000, 1000, 0, 0}, {0, 0, 800, 800, 0});
        put(file, 0, 0, 0.0f, 0, 0, -1, "contours", {}, {});
        put(file, 3, 2, 12.5f, 5, 1, 0, "12.5 m", {10.125, 20.5, 30.75}, {40.0, 50.25, -60.5});
        put(file, 4, -3, -1e38f, 7, 12, 1, "<area0000001>", {1, 2, 2, 1}, {1, 1, 2, 2});
        put(file, 2, 4, 1.5f, 2, 0, 3, "a text", {100, 200}, {300, 300});
        LINEFILES.extraCount = 3;
        for (int k = 0; k < 3; ++k) LINEFILES.extra[static_cast<size_t>(k)] = "line " + std::to_string(k + 2);
        put(file, 1, -4, 7.25f, 9, 33, 2, "well A", {4590123.5}, {5710456.25});
        LINEFILES.pendingPen = true;
        LINEFILES.penScale = 2.5f;
        put(file, 0, 0, 0.0f, 0, 0, -1, "wells", {}, {});
        put(file, 6, 1, -1e38f, 3, 0, 0, "", {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0});
        close();

        LINEFILES.pendingPen = false;
        const auto e = readAll(file);
        ASSERT_EQ(e.size(), 6u);
        EXPECT_EQ(e[0].comments, (std::vector<std::string>{"*title: every kind", "*file: all.lin"}));
        EXPECT_EQ(e[0].np, 5);
        EXPECT_EQ(e[0].x[2], 1000.0);
        EXPECT_EQ(e[1].layer, "contours");
        EXPECT_EQ(e[1].text, "12.5 m");
        EXPECT_FLOAT_EQ(e[1].value, 12.5f);
        EXPECT_EQ(e[1].first, 5);
        EXPECT_EQ(e[1].second, 1);
        EXPECT_EQ(e[1].x, (std::vector<double>{10.125, 20.5, 30.75}));
        EXPECT_EQ(e[1].y, (std::vector<double>{40.0, 50.25, -60.5}));
        EXPECT_EQ(e[2].kind, 1);
        EXPECT_EQ(e[2].pen, -3);
        EXPECT_EQ(e[2].text, "<area0000001>");
        EXPECT_EQ(e[3].kind, 3);
        EXPECT_EQ(e[3].pen, 4);
        EXPECT_EQ(e[4].kind, 2);
        EXPECT_EQ(e[4].extra, (std::vector<std::string>{"line 2", "line 3", "line 4"}));
        EXPECT_EQ(e[4].x[0], 4590123.5);
        EXPECT_EQ(e[4].y[0], 5710456.25);
        EXPECT_EQ(e[5].layer, "wells");
        EXPECT_EQ(e[5].y.back(), 0.0);
        // The binary form carries the pen scale as a control element; the
        // text form leaves it out.
        EXPECT_FLOAT_EQ(LINEFILES.penScale, binary ? 2.5f : 1.0f);
        EXPECT_EQ(LINEFILES.pendingPen, binary);
    }
}

// The progress display while a file is read: "Read ASCII ", "Read binary
// " or "Read binary old " and the file's name after its last separator,
// from 0 to 100 at the file's end; a file named without a folder shows
// none. The stopwatch moves one hundredth a call, so the window shows from
// the third call of a file on.
int32_t g_clock = 0;
int32_t tick() {
    return ++g_clock;
}
TEST_F(LineFileReader, TheProgressCaptionsOfTheThreeForms) {
    PROGRESS::state().stopwatch = tick;
    const std::vector<double> x = {0, 1000, 1000, 0, 0}, y = {0, 0, 800, 800, 0};
    for (bool binary : {false, true}) {
        LINEFILES.binary = binary;
        const std::string file = path(binary ? "plan_b.lin" : "plan_t.lin");
        for (int k = 0; k < 20; ++k) put(file, 5, 1, static_cast<float>(k), 0, 0, 0, "", x, y);
        close();
    }
    // The old binary form: five lines of two points and the end record.
    using namespace LINEFILE;
    std::string bytes;
    auto append = [&](const Record& r) { bytes.append(reinterpret_cast<const char*>(r.data()), r.size()); };
    Record first = firstRecord(Form::BinarySingle);
    setEndRecordNumber(first, 7);
    append(first);
    ElementHeader h;
    h.np = 2;
    h.pen = 1;
    h.value = -1e38f;
    for (int k = 0; k < 5; ++k)
        append(headerRecord(Form::BinarySingle, h, std::vector<double>{1.0, 2.0}, std::vector<double>{3.0, 4.0}));
    append(endRecord());
    write("plan_o.lin", bytes);

    struct Case {
        const char* file;
        const char* caption;
        size_t elements;
    };
    const Case cases[] = {{"plan_t.lin", "Read ASCII plan_t.lin", 20},
                          {"plan_b.lin", "Read binary plan_b.lin", 20},
                          {"plan_o.lin", "Read binary old plan_o.lin", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(readAll(path(c.file)).size(), c.elements);
        ASSERT_EQ(screen().windows.size(), 1u);
        const auto& w = screen().windows.begin()->second;
        EXPECT_EQ(w.rowText(1), "  " + FIXEDTEXT::fit(c.caption, 50));
        EXPECT_EQ(w.rowText(2).substr(22, 5), " 100%");
    }
    // Named without a folder: no progress.
    const int32_t shows = screen().shows;
    EXPECT_EQ(readAll("plan_t.lin").size(), 20u);
    EXPECT_EQ(screen().shows, shows);
}

TEST_F(LineFileReader, SectionAndTimeGraphFilesReadBackTheirValues) {
    LINEFILES.binary = false;
    // A section: y written divided by the exaggeration, read multiplied.
    std::string file = path("cut.lin");
    LINEFILES.comments = 1;
    LINEFILES.comment[0] = FIXEDTEXT::fit("*cut: 2.5", 72);
    put(file, 2, 1, -1e38f, 1, 0, 0, "", {100.0, 250.5}, {25.0, 50.5});
    close();
    auto e = readAll(file);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_NEAR(e[0].y[1], 50.5, 1e-9);
    EXPECT_FLOAT_EQ(DRAW.verticalExaggeration, 2.5f);

    // A time graph with dates: x the seconds after 1 January 2000.
    file = path("time.lin");
    LINEFILES.comments = 1;
    LINEFILES.comment[0] = FIXEDTEXT::fit("*tdim: k 01.01.2000", 72);
    const double day = 86400.0;
    put(file, 3, 1, -1e38f, 1, 0, 0, "gauge", {0.0, 31 * day, 366 * day}, {1.5, -2.25, 1e-3});
    close();
    e = readAll(file);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].x, (std::vector<double>{0.0, 31 * day, 366 * day}));
    EXPECT_NEAR(e[0].y[1], -2.25, 1e-6);
    // The calendar belongs to its file: a plain file read next is plain.
    file = path("plain.lin");
    LINEFILES.comments = 0;
    put(file, 1, 1, -1e38f, 1, 0, 0, "", {12.0}, {13.0});
    close();
    e = readAll(file);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].x[0], 12.0);
}

TEST_F(LineFileReader, TextFormHeaderLinesCommentsAndCtrlZ) {
    write("h.lin",
          "*c1\r\n*c2\r\n*c3\r\n*c4\r\n*c5\r\n*c6\r\n"
          "    1\r\n  1.0 2.0\r\n"
          "    1   x\r\n3 4\r\n"
          "    1   1 zz\r\n5 6\r\n"
          "\x1a\r\n");
    const auto e = readAll(path("h.lin"));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].comments, (std::vector<std::string>{"*c2", "*c3", "*c4", "*c5", "*c6"}));
    EXPECT_EQ(e[0].pen, 0);
    EXPECT_EQ(e[0].value, 0.0f);  // missing numbers read as 0
    EXPECT_EQ(e[1].pen, 0);
    EXPECT_LT(e[1].value, -5e37f);  // an unreadable pen: no value
    EXPECT_EQ(e[2].pen, 1);
    EXPECT_LT(e[2].value, -5e37f);
    EXPECT_EQ(e[2].x[0], 5.0);
    // Nothing open: "close" does nothing.
    std::string close = "close";
    Read r;
    int32_t status = -1;
    ISOBLNRD(close, r.np, r.pen, r.value, r.first, r.second, r.kind, r.text, r.x, r.y, status);
    EXPECT_EQ(status, 0);
}

TEST_F(LineFileReader, CirclesAndSectorsBecomeAreas) {
    write("c.lin",
          "    1   1  1.00000E+01   3   0  10                 0 90\n0 0\n"
          "    1   1  1.00000E+01   3   0  10                 0 360\n0 0\n"
          "*cut: 10\n"
          "    1   1  1.00000E+01   3   0  10                 0 0\n0 0\n");
    const auto e = readAll(path("c.lin"));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].kind, 1);
    EXPECT_EQ(e[0].np, 49);  // centre, 47 arc points, centre
    EXPECT_EQ(e[0].x.front(), 0.0);
    EXPECT_NEAR(e[0].x[1], 10.0, 1e-4);
    EXPECT_NEAR(e[0].y[47], 10.0, 1e-4);
    EXPECT_LT(e[0].value, -5e37f);
    EXPECT_EQ(e[0].text, "");
    EXPECT_EQ(e[1].np, 182);
    EXPECT_EQ(e[2].np, 182);
    double top = 0.0;
    for (double v : e[2].y) top = std::max(top, v);
    EXPECT_NEAR(top, 100.0, 1e-2);  // y times the exaggeration 10 (a point about every 2 degrees)
}

TEST_F(LineFileReader, IncludesFromTheFileFolderAndNeverTheirOwn) {
    std::filesystem::create_directory(path("sub"));
    write("sub/part.lin", "    1\n7 8\n>part.lin\n");
    write("sub/main.lin", "    1\n1 2\n>part.lin\n>main.lin\n    1\n3 4\n");
    const auto e = readAll(path("sub/main.lin"));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].x[0], 7.0);
    EXPECT_EQ(e[2].x[0], 3.0);
}

TEST_F(LineFileReader, MissingIncludeAsksWhetherToGoOn) {
    write("m.lin", "    1\n1 2\n>gone.lin\n    1\n3 4\n");
    screen_->answer(true);
    auto e = readAll(path("m.lin"));
    EXPECT_EQ(e.size(), 2u);
    ASSERT_FALSE(screen_->dialogs.empty() && screen_->boxes.empty());
    const std::string asked =
        screen_->dialogs.empty() ? screen_->boxes.back().text : screen_->dialogs.back().question;
    EXPECT_NE(asked.find("gone.lin not found, continue?"), std::string::npos) << asked;
    screen_->answer(false);
    int32_t status = 0;
    e = readAll(path("m.lin"), status);
    EXPECT_EQ(e.size(), 1u);
    EXPECT_EQ(status, 1);
}

TEST_F(LineFileReader, OldBinaryFormWithReferenceOffset) {
    // Record 1 "BINARY  ", a "*ref:" comment, one element of 2 points inline
    // as 4-byte pairs, the end record.
    using namespace LINEFILE;
    std::string bytes;
    auto append = [&](const Record& r) { bytes.append(reinterpret_cast<const char*>(r.data()), r.size()); };
    Record first = firstRecord(Form::BinarySingle);
    setEndRecordNumber(first, 4);
    append(first);
    append(commentRecord("*ref: 1000 2000"));
    ElementHeader h;
    h.np = 2;
    h.pen = 1;
    h.value = -1e38f;
    h.kind = 0;
    std::vector<double> x{1.5, 2.5}, y{3.5, 4.5};
    append(headerRecord(Form::BinarySingle, h, x, y));
    append(endRecord());
    write("old.lin", bytes);
    auto e = readAll(path("old.lin"));
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].x, (std::vector<double>{1001.5, 1002.5}));
    EXPECT_EQ(e[0].y, (std::vector<double>{2003.5, 2004.5}));
    EXPECT_TRUE(e[0].comments.empty());  // the reference line is not kept

    // The same line in the double form moves nothing.
    bytes.clear();
    first = firstRecord(Form::BinaryDouble);
    setEndRecordNumber(first, 4);
    append(first);
    append(commentRecord("*ref: 1000 2000"));
    append(headerRecord(Form::BinaryDouble, h, x, y));
    append(endRecord());
    write("new.lin", bytes);
    e = readAll(path("new.lin"));
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].x, x);
}

TEST_F(LineFileReader, ObjectFilesArePlacedAtTheInsertionPoint) {
    write("o.tlo", "    2   1 -1.0E+38 1 0 0 TLV-Objekt\n 1.0 1.0\n 2.0 3.0\n    1\n 3.0 1.0\n");
    DRAW.insertionX = 100.0;
    DRAW.insertionY = 200.0;
    DRAW.plotScale = 10;
    const auto e = readAll(path("o.tlo"));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].x, (std::vector<double>{100.0, 110.0}));
    EXPECT_EQ(e[0].y, (std::vector<double>{200.0, 220.0}));
    EXPECT_EQ(e[1].x[0], 120.0);
    EXPECT_EQ(e[0].layer, "TLV-Object");
    // Without an insertion point the file is read as it is.
    DRAW.insertionX = -1e38;
    const auto plain = readAll(path("o.tlo"));
    EXPECT_EQ(plain[0].x[1], 2.0);
}

TEST_F(LineFileReader, DamagedFilesAreReadErrors) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t capacity;
    };
    LINEFILES.binary = true;
    put(path("long.lin"), 7, 1, -1e38f, 1, 0, 0, "", {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7});
    close();
    std::ifstream in(path("long.lin"), std::ios::binary);
    const std::string binary((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<Case> cases = {
        {"ends_in_points.lin", "    3\n1 2\n3 4\n", 10},
        {"bad_point.lin", "    1\n1 x\n", 10},
        {"too_many.lin", "    5\n1 1\n1 1\n1 1\n1 1\n1 1\n", 4},
        {"binary_too_many.lin", binary, 4},
        {"extra_lines_cut.lin", "    1   5  1.0 1 1 2 p\nabc\n", 10},
    };
    for (const Case& c : cases) {
        write(c.name, c.bytes);
        for (auto& n : ERRORLOGMOD::state().traceback) n.clear();
        int32_t status = 0;
        readAll(path(c.name), status, c.capacity);
        EXPECT_GT(status, 0) << c.name;
        EXPECT_EQ(traceback(), std::vector<std::string>{"isoblnrd"}) << c.name;
        EXPECT_NE(lastBoxText().find("I/O-error during read"), std::string::npos) << c.name;
    }
}

// Elements that no writer makes are refused with the reader's own damage
// message (GRAPHIK 40, not a read error) and a positive status, never handed
// out: a negative point count, the pen word -2^31 (which has no magnitude)
// and kinds outside -2 to 4 and 10 (circles, sectors, ellipses and arcs).
// The file keeps its bytes, and a sound file reads after the refusal; a
// kind-10 element of the binary form comes back unchanged.
TEST_F(LineFileReader, ElementsNoWriterMakesAreRefusedAsDamage) {
    using namespace LINEFILE;
    auto binaryFile = [](int32_t np, int32_t pen, int32_t kind) {
        std::string bytes;
        auto append = [&](const Record& r) { bytes.append(reinterpret_cast<const char*>(r.data()), r.size()); };
        Record first = firstRecord(Form::BinaryDouble);
        setEndRecordNumber(first, 3);
        append(first);
        ElementHeader h;
        h.np = np;
        h.pen = pen;
        h.value = -1e38f;
        h.kind = kind;
        const std::vector<double> x{1.0}, y{2.0};
        append(headerRecord(Form::BinaryDouble, h, x, y));
        append(endRecord());
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"negative_count.lin", "   -3   1 -1.0E+38   1   0   0\n"},
        {"pen_min.lin", "    1 -2147483648 -1.0E+38   1   0   2\n 1.0 2.0\n"},
        {"unknown_kind.lin", "    1   1 -1.0E+38   1   0   7\n 1.0 2.0\n"},
        {"kind_below.lin", "    1   1 -1.0E+38   1   0  -3\n 1.0 2.0\n"},
        {"binary_negative_count.lin", binaryFile(-5, 1, 0)},
        {"binary_pen_min.lin", binaryFile(1, INT32_MIN, 2)},
        {"binary_unknown_kind.lin", binaryFile(1, 1, 9)},
        {"binary_comment_kind.lin", binaryFile(1, 1, -32768)},
    };
    write("sound.lin", "    1   1 -1.0E+38   1   0   2\n 1.0 2.0\n");
    for (const Case& c : cases) {
        write(c.name, c.bytes);
        for (auto& n : ERRORLOGMOD::state().traceback) n.clear();
        int32_t status = 0;
        const auto elements = readAll(path(c.name), status);
        EXPECT_GT(status, 0) << c.name;
        EXPECT_TRUE(elements.empty()) << c.name;
        EXPECT_EQ(traceback(), std::vector<std::string>{"isoblnrd"}) << c.name;
        EXPECT_NE(lastBoxText().find("The structure of the contour line file is incorrect"), std::string::npos)
            << c.name << ": " << lastBoxText();
        std::ifstream in(path(c.name), std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), c.bytes)
            << c.name;
        const auto sound = readAll(path("sound.lin"));
        ASSERT_EQ(sound.size(), 1u) << c.name;
        EXPECT_EQ(sound[0].x, std::vector<double>{1.0}) << c.name;
    }
    write("binary_arc.lin", binaryFile(1, 1, 10));
    const auto arc = readAll(path("binary_arc.lin"));
    ASSERT_EQ(arc.size(), 1u);
    EXPECT_EQ(arc[0].kind, 10);
    EXPECT_EQ(arc[0].x, std::vector<double>{1.0});
}

// A text element stands along the line from its first point to its
// second: one of a single point ends the read with GRAPHIK 3164, its
// number and the file, in the text form and the binary form, the elements
// before it handed out. Beside it, what stays readable: a text of two equal
// points (no length, drawn nowhere, as its box says), a line and a point
// element of one point.
TEST_F(LineFileReader, TextOfOnePointIsRefusedNamingItsElement) {
    const std::string line = "    2   1 -1.00000E+38   1   1   0\n 1.0 2.0\n 3.0 4.0\n";
    const std::string oneText = "    1   8  1.00000E+00   1   1   3      Old mill\n 10.0 20.0\n";
    write("text1.lin", line + oneText);
    LINEFILES.binary = true;
    put(path("text1_b.lin"), 2, 1, -1e38f, 1, 1, 0, "", {1.0, 3.0}, {2.0, 4.0});
    put(path("text1_b.lin"), 1, 8, 1.0f, 1, 1, 3, "Old mill", {10.0}, {20.0});
    close();
    LINEFILES.binary = false;
    for (const char* name : {"text1.lin", "text1_b.lin"}) {
        screen_->boxes.clear();
        for (auto& n : ERRORLOGMOD::state().traceback) n.clear();
        int32_t status = 0;
        const auto elements = readAll(path(name), status);
        EXPECT_GT(status, 0) << name;
        ASSERT_EQ(elements.size(), 1u) << name;
        EXPECT_EQ(elements[0].kind, 0) << name;
        EXPECT_EQ(traceback(), std::vector<std::string>{"isoblnrd"}) << name;
        const std::string box = lastBoxText();
        EXPECT_NE(box.find("Element 2 is a text of a single point"), std::string::npos) << box;
        EXPECT_NE(box.find(name), std::string::npos) << box;
    }
    write("sound.lin", line + "    2   8  1.00000E+00   1   1   3      Old mill\n 10.0 20.0\n 10.0 20.0\n" +
                           "    1   1 -1.00000E+38   1   1   0\n 5.0 6.0\n" +
                           "    1   1 -1.00000E+38   1   3   2\n 7.0 8.0\n");
    const auto sound = readAll(path("sound.lin"));
    ASSERT_EQ(sound.size(), 4u);
    EXPECT_EQ(sound[1].kind, 3);
    EXPECT_EQ(sound[1].np, 2);
    EXPECT_EQ(sound[1].text, "Old mill");
    EXPECT_EQ(sound[2].np, 1);
    EXPECT_EQ(sound[3].kind, 2);
    EXPECT_EQ(sound[3].x, std::vector<double>{7.0});
}

// The numbers of an element handed out are numbers: a coordinate or value
// that is none (NaN, an infinity, 1e308 where a 4-byte value belongs), and
// in a map a coordinate outside -1e9 to 1e9, end the read with GRAPHIK 3160
// (the element's number, the value as the file holds it, the file); a real
// number in an integer field of a text header with the damage message
// GRAPHIK 40; a binary file without its end record or with bytes past it
// with GRAPHIK 3161. A diagram or time
// graph (an axis line "*tdim:", "*xdim:") keeps its x of seconds beyond
// 1e9; a map coordinate of exactly 1e9 is one.
TEST_F(LineFileReader, NumbersThatAreNoneAndCoordinatesOffTheMapAreRefused) {
    using namespace LINEFILE;
    auto binary = [](double x, float value, size_t extra, bool endRecordKept) {
        std::string bytes;
        auto append = [&](const Record& r) { bytes.append(reinterpret_cast<const char*>(r.data()), r.size()); };
        Record first = firstRecord(Form::BinaryDouble);
        setEndRecordNumber(first, 4);
        append(first);
        ElementHeader h;
        h.np = 2;
        h.pen = 1;
        h.value = 1.0f;
        append(headerRecord(Form::BinaryDouble, h, std::vector<double>{1.0, 2.0}, std::vector<double>{3.0, 4.0}));
        h.value = value;
        append(headerRecord(Form::BinaryDouble, h, std::vector<double>{x, 5.0}, std::vector<double>{6.0, 7.0}));
        if (endRecordKept) append(endRecord());
        bytes.append(extra, 'x');
        return bytes;
    };
    const std::string sound = "    1   1  1.00000E+00   1   0   0\n 1.0 2.0\n";
    struct Case {
        const char* name;
        std::string bytes;
        int32_t message;
        const char* shown;  // the element's number and the value, as the message says them
    };
    const Case cases[] = {
        {"x_1e308.lin", sound + "    1   1  1.00000E+00   1   0   0\n 1e308 2.0\n", 3160, "Element 2"},
        {"x_beyond.lin", sound + "    2   1  1.00000E+00   1   0   0\n 1.0 2.0\n -1000000001 2.0\n", 3160,
         "-1.00000E+09"},
        {"y_beyond.lin", "    1   1  1.00000E+00   1   0   0\n 1.0 2.0e9\n", 3160, "Element 1"},
        {"value_1e308.lin", sound + "    1   1  1e308   1   0   0\n 1.0 2.0\n", 3160, "Element 2"},
        {"cut_x_1e308.lin", "*cut: 10\n    1   1  1.00000E+00   1   0   0\n 1e308 2.0\n", 3160, ""},
        {"binary_nan.lin", binary(std::nan(""), 1.0f, 0, true), 3160, "Element 2"},
        {"binary_inf_value.lin", binary(3.0, std::numeric_limits<float>::infinity(), 0, true), 3160, ""},
        {"binary_beyond.lin", binary(2.0e9, 1.0f, 0, true), 3160, " 2.00000E+09"},
        // A coordinate beyond the 4-byte reals, as the file holds it.
        {"binary_1e300.lin", binary(1e300, 1.0f, 0, true), 3160, "1.0E+09: 1.00000E+300"},
        {"x_minus_1e300.lin", sound + "    1   1  1.00000E+00   1   0   0\n -1e300 2.0\n", 3160,
         "1.0E+09: -1.0000E+300"},
        {"binary_nan_shown.lin", binary(std::nan(""), 1.0f, 0, true), 3160, "1.0E+09: NaN"},
        {"pen_1e6.lin", "    1 -1e6  1.00000E+00   1   0   0\n 1.0 2.0\n", 40, ""},
        {"colour_1e3.lin", "    1   1  1.00000E+00 1e3   0   0\n 1.0 2.0\n", 40, ""},
        {"kind_1e6.lin", "    1   1  1.00000E+00   1   0 1e6\n 1.0 2.0\n", 40, ""},
        {"binary_cut.lin", binary(3.0, 1.0f, 0, false), 3161, ""},
        {"binary_longer.lin", binary(3.0, 1.0f, 1000, true), 3161, ""},
        {"binary_partly_longer.lin", binary(3.0, 1.0f, 17, true), 3161, ""},
    };
    const std::map<int32_t, std::string> says = {
        {3160, "a coordinate or value that is no number,"},
        {40, "The structure of the contour line file is incorrect"},
        {3161, "The line graphics file ends before its end record or goes on"}};
    for (const Case& c : cases) {
        write(c.name, c.bytes);
        for (auto& n : ERRORLOGMOD::state().traceback) n.clear();
        screen_->boxes.clear();
        int32_t status = 0;
        const auto elements = readAll(path(c.name), status);
        EXPECT_GT(status, 0) << c.name;
        // The sound elements before the damage come out, no other.
        for (const Read& e : elements) {
            EXPECT_TRUE(std::isfinite(e.value)) << c.name;
            for (size_t k = 0; k < e.x.size(); ++k)
                EXPECT_TRUE(std::fabs(e.x[k]) <= 1e9 && std::fabs(e.y[k]) <= 1e9) << c.name;
        }
        EXPECT_EQ(traceback(), std::vector<std::string>{"isoblnrd"}) << c.name;
        EXPECT_NE(lastBoxText().find(says.at(c.message)), std::string::npos) << c.name << ": " << lastBoxText();
        EXPECT_NE(lastBoxText().find(c.name), std::string::npos) << c.name << ": " << lastBoxText();
        EXPECT_NE(lastBoxText().find(c.shown), std::string::npos) << c.name << ": " << lastBoxText();
    }
    // A binary file cut within the point records of an element.
    LINEFILES.binary = true;
    put(path("seven.lin"), 7, 1, -1e38f, 1, 0, 0, "", {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7});
    close();
    std::ifstream in(path("seven.lin"), std::ios::binary);
    const std::string seven((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    write("seven_cut.lin", seven.substr(0, 160));
    {
        screen_->boxes.clear();
        int32_t status = 0;
        EXPECT_TRUE(readAll(path("seven_cut.lin"), status).empty());
        EXPECT_GT(status, 0);
        EXPECT_NE(lastBoxText().find(says.at(3161)), std::string::npos) << lastBoxText();
    }
    LINEFILES.binary = false;
    // The edge of the range, a time graph of seconds since 1900 and a
    // diagram of large values read as they are.
    write("edge.lin", "    2   1  1.00000E+00   1   0   0\n 1000000000 -1000000000\n -1e9 1e9\n");
    auto edge = readAll(path("edge.lin"));
    ASSERT_EQ(edge.size(), 1u);
    EXPECT_EQ(edge[0].x, (std::vector<double>{1e9, -1e9}));
    write("graph.lin", "*tdim: s\n    2   1  1.00000E+00   1   0   0\n 3.8e9 1.5\n 3.9e9 2.5e12\n");
    auto graph = readAll(path("graph.lin"));
    ASSERT_EQ(graph.size(), 1u);
    EXPECT_EQ(graph[0].x, (std::vector<double>{3.8e9, 3.9e9}));
    EXPECT_EQ(graph[0].y[1], 2.5e12);
    LINEFILES.binary = true;
    LINEFILES.comments = 1;
    LINEFILES.comment[0] = FIXEDTEXT::fit("*xdim: s", 72);
    put(path("graph.blb"), 2, 1, 1.0f, 1, 0, 0, "", {3.8e9, 3.9e9}, {1.0, 2.0});
    close();
    auto binaryGraph = readAll(path("graph.blb"));
    ASSERT_EQ(binaryGraph.size(), 1u);
    EXPECT_EQ(binaryGraph[0].x, (std::vector<double>{3.8e9, 3.9e9}));
    // Even there a number that is none is refused.
    write("graph_nan.lin", "*tdim: s\n    1   1  1.00000E+00   1   0   0\n 3.8e9 nan\n");
    int32_t status = 0;
    readAll(path("graph_nan.lin"), status);
    EXPECT_GT(status, 0);
}

}  // namespace
