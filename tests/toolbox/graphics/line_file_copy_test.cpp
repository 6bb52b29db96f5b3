// Appending to line graphics files in each form, copying them clipped or
// joined, and the layer visibility file; every file read back through the
// tool box's reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/formats/linefile_layout.h"
#include "tests/support/test_folder.h"

namespace {

using namespace TLV;

// One element as the reader returned it. The layer and the comments are copied out of the shared
// BLOCK and LINEFILES state right after each read, because the element itself does not carry them.
struct Read {
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text, layer;
    std::vector<double> x, y;
    std::vector<std::string> comments;
};

// The writer and the appender keep their file between calls, so a test must end a run of writes
// with close(), or of appends with a blank file name, before it looks at the result. The helpers
// fix the arguments these tests do not vary.
class LineFileCopy : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("blncopy");
        ERRORLOGMOD::state().noRepeats = true;
    }
    void TearDown() override {
        // An append a test left unfinished is dropped first, while the folder it belongs to still
        // exists.
        resetLineFileAppend();
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    std::string path(const std::string& name) { return folder_->file(name); }
    // Reads the raw file content. A missing file gives an empty string, so a test that expects
    // absence must ask the file system instead.
    static std::string bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Reads until an element with no points marks the end. Layer changes do not come out as
    // elements of their own; they show only in the layer of the elements after them. The buffers
    // hold 100 points, far above the 11 of the longest element written here.
    std::vector<Read> readAll(const std::string& file) {
        std::vector<Read> out;
        std::string name = file;
        for (int guard = 0; guard < 1000; ++guard) {
            Read r;
            r.x.assign(100, 0.0);
            r.y.assign(100, 0.0);
            int32_t status = 0;
            ISOBLNRD(name, r.np, r.pen, r.value, r.first, r.second, r.kind, r.text, r.x, r.y, status);
            // ASSERT_EQ cannot be used in a function that returns a value, so the failure is
            // recorded here and the next line ends the loop.
            EXPECT_EQ(status, 0);
            if (status > 0 || r.np == 0) break;
            r.x.resize(static_cast<size_t>(r.np));
            r.y.resize(static_cast<size_t>(r.np));
            r.text = FIXEDTEXT::trimRight(r.text);
            r.layer = FIXEDTEXT::trimRight(BLOCK.layer);
            for (int32_t k = 0; k < LINEFILES.comments; ++k)
                r.comments.push_back(FIXEDTEXT::trimRight(LINEFILES.comment[static_cast<size_t>(k)]));
            out.push_back(r);
        }
        return out;
    }
    // Adds one element; the first call for a name starts the file. A failed ASSERT_EQ leaves only
    // this helper, so the calling test records the failure but runs on.
    void write(const std::string& file, int32_t np, int32_t pen, int32_t first, int32_t kind, const std::string& text,
               std::vector<double> x, std::vector<double> y, float value = -1e38f) {
        int32_t status = -1;
        ISOBLNWT(file, np, pen, value, first, 0, kind, text, x, y, status);
        ASSERT_EQ(status, 0);
    }
    // A blank name with no points finishes the file being written. Without it the file cannot be
    // counted on to be complete for a read, an append or a copy.
    void close() {
        int32_t pen = 0, status = -1;
        ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    // Hands the status back instead of asserting it, since the refusal cases need a positive one.
    int32_t append(const std::string& file, int32_t np, int32_t pen, int32_t kind, const std::string& text,
                   std::vector<double> x, std::vector<double> y) {
        int32_t status = -1;
        ISOBLNAP(file, np, pen, -1e38f, 4, 0, kind, text, x, y, status);
        return status;
    }
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(LineFileCopy, AppendingInTheBinaryForms) {
    LINEFILES.binary = true;
    const std::string file = path("b.lin");
    write(file, 2, 1, 1, 0, "first", {1, 2}, {3, 4});
    close();
    // The first 80-byte record holds the number of the end record, counted from 1. It is taken
    // before the append, so that the test can later look at the place where the old end stood.
    const int32_t end = LINEFILE::endRecordNumber([&] {
        LINEFILE::Record r{};
        const std::string b = bytes(file);
        std::copy_n(b.begin(), 80, r.begin());
        return r;
    }());
    LINEFILES.comments = 1;
    LINEFILES.comment[0] = FIXEDTEXT::fit("*ref: 0 0", 72);
    ASSERT_EQ(append(file, 7, 1, 0, "second", {1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1}), 0);
    // Kind -1 without points is a change of layer, with the layer's name in the text.
    ASSERT_EQ(append(file, 0, 0, -1, "layer two", {}, {}), 0);
    ASSERT_EQ(append(file, 1, 25, 2, "well", {9}, {9}), 0);  // pen held to 21, 20 extra lines
    // A count of -1 is accepted and adds no element: the file reads back with three. The blank
    // name in the next call then ends the append.
    ASSERT_EQ(append(file, -1, 0, 0, "", {}, {}), 0);
    ASSERT_EQ(append(" ", 0, 0, 0, "", {}, {}), 0);
    const std::string b = bytes(file);
    // The comment record replaced the old end record.
    EXPECT_EQ(LINEFILE::get32([&] {
                  LINEFILE::Record r{};
                  // Record numbers start at 1, so the record numbered end begins at byte (end - 1)
                  // * 80.
                  std::copy_n(b.begin() + (end - 1) * 80, 80, r.begin());
                  return r;
              }(), 0),
              -32768);
    LINEFILE::Record first{}, last{};
    std::copy_n(b.begin(), 80, first.begin());
    std::copy_n(b.end() - 80, 80, last.begin());
    // The first record must have been updated to the new end, and nothing may follow that end: its
    // number times 80 is the whole file size.
    EXPECT_EQ(static_cast<size_t>(LINEFILE::endRecordNumber(first)) * 80, b.size());
    EXPECT_TRUE(LINEFILE::isEndRecord(last));
    const auto e = readAll(file);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].text, "second");
    EXPECT_EQ(e[1].y[6], 1.0);
    EXPECT_EQ(e[2].layer, "layer two");
    EXPECT_EQ(e[2].pen, 21);
    EXPECT_EQ(LINEFILES.extraCount, 20);

    // The old single-precision form keeps its precision.
    std::string old;
    // A smallest file built by hand: a first record that names record 2 as the end, and the end
    // record itself, 160 bytes in all. The append has to take the form from the file, not from the
    // binary switch alone.
    LINEFILE::Record r1 = LINEFILE::firstRecord(LINEFILE::Form::BinarySingle);
    LINEFILE::setEndRecordNumber(r1, 2);
    old.append(reinterpret_cast<const char*>(r1.data()), 80);
    const LINEFILE::Record eof = LINEFILE::endRecord();
    old.append(reinterpret_cast<const char*>(eof.data()), 80);
    std::ofstream(path("old.lin"), std::ios::binary) << old;
    std::vector<double> x(11), y(11);
    // Multiples of 0.5 up to 5.0 are exact in single precision, so the points can be compared
    // without a tolerance after the round trip.
    for (int k = 0; k < 11; ++k) x[static_cast<size_t>(k)] = y[static_cast<size_t>(k)] = 0.5 * k;
    ASSERT_EQ(append(path("old.lin"), 11, 1, 0, "", x, y), 0);
    ASSERT_EQ(append(" ", 0, 0, 0, "", {}, {}), 0);
    // A single-precision point takes 8 bytes, so ten fill a record and the eleventh needs another.
    // Stored as doubles, at 16 bytes a point, the eleven would need three records and the size
    // would differ.
    EXPECT_EQ(bytes(path("old.lin")).size(), 5u * 80);  // 1, header, 10 + 1 points in 2 records, eof
    const auto o = readAll(path("old.lin"));
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].x, x);
}

TEST_F(LineFileCopy, AppendingInTheTextForm) {
    LINEFILES.binary = false;
    const std::string file = path("t.lin");
    write(file, 1, 1, 1, 0, "", {1}, {2});
    close();
    LINEFILES.comments = 2;
    LINEFILES.comment[0] = FIXEDTEXT::fit("*title: one", 72);
    // The cut value scales y in the file: 5 is stored as 5 / 2.5 = 2.000, and the reader
    // multiplies it back, so 12.5 is stored as 5 and returns as 12.5.
    LINEFILES.comment[1] = FIXEDTEXT::fit("*cut: 2.5", 72);
    ASSERT_EQ(append(file, 2, 1, 0, "cut", {10, 20}, {5, 12.5}), 0);
    LINEFILES.comments = 2;
    LINEFILES.comment[0] = FIXEDTEXT::fit("*title: two", 72);
    // The empty title follows "*title: two" in the same list, and the longer one must then not
    // reach the file.
    LINEFILES.comment[1] = FIXEDTEXT::fit("*title:", 72);
    ASSERT_EQ(append(file, 1, -4, 2, "p", {3}, {4}), 0);
    ASSERT_EQ(append(file, -1, 0, 0, "", {}, {}), 0);
    ASSERT_EQ(append(" ", 0, 0, 0, "", {}, {}), 0);
    const std::string text = bytes(file);
    EXPECT_NE(text.find("*title: one"), std::string::npos);
    EXPECT_EQ(text.find("*title: two"), std::string::npos);
    EXPECT_NE(text.find("     10.000       2.000"), std::string::npos) << text;  // y divided by 2.5
    const auto e = readAll(file);
    ASSERT_EQ(e.size(), 3u);
    // The value went through a division, decimal text and a multiplication, hence the small
    // tolerance.
    EXPECT_NEAR(e[1].y[1], 12.5, 1e-9);
    EXPECT_EQ(e[2].pen, -4);
}

TEST_F(LineFileCopy, AppendRefusesMissingAndForeignFiles) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        bool binary;
    };
    // A missing file in each form, then two existing files that are not binary line graphics, the
    // last being plain text opened in binary mode.
    for (const Case c : {Case{"none.lin", nullptr, true}, Case{"none_t.lin", nullptr, false},
                         Case{"foreign.lin", "12345678 not a line graphics file............", true},
                         Case{"text.lin", "    1\n1 2\n", true}}) {
        LINEFILES.binary = c.binary;
        if (c.content != nullptr) std::ofstream(path(c.name), std::ios::binary) << c.content;
        // The traceback is shared and would still hold the entry of the case before, while each
        // case expects exactly one.
        for (auto& n : ERRORLOGMOD::state().traceback) n.clear();
        EXPECT_GT(append(path(c.name), 1, 1, 0, "", {1}, {1}), 0) << c.name;
        EXPECT_EQ(traceback(), std::vector<std::string>{"isoblnap"}) << c.name;
        EXPECT_NE(lastBox().front().find("I/O-error during write"), std::string::npos) << c.name;
        // A refused append must neither create the missing file nor remove the existing one.
        EXPECT_EQ(std::filesystem::exists(path(c.name)), c.content != nullptr) << c.name;
        if (c.content != nullptr) {
            EXPECT_EQ(bytes(path(c.name)), c.content) << c.name;
        }
    }
    // A binary file in text mode is refused as well, and left whole.
    LINEFILES.binary = true;
    write(path("bin.lin"), 1, 1, 1, 0, "", {1}, {1});
    close();
    const std::string before = bytes(path("bin.lin"));
    LINEFILES.binary = false;
    EXPECT_GT(append(path("bin.lin"), 1, 1, 0, "", {1}, {1}), 0);
    EXPECT_EQ(bytes(path("bin.lin")), before);
    // An append given up before its close leaves the file as it was.
    LINEFILES.binary = true;
    // The append reports success, yet the target is still unchanged: appended elements reach it
    // only when the append is closed, and the reset discards them.
    ASSERT_EQ(append(path("bin.lin"), 3, 1, 0, "", {1, 2, 3}, {1, 2, 3}), 0);
    resetLineFileAppend();
    EXPECT_EQ(bytes(path("bin.lin")), before);
}

TEST_F(LineFileCopy, WindowedCopyKeepsElementsOfOtherKindsWhole) {
    // A line across the window, then an element of kind 4 and one of kind
    // -2 with points: the clipping leaves such kinds alone, so the copy
    // takes them whole, in both forms, and never repeats the line's piece.
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        LINEFILES.binary = binary;
        const std::string src = path(binary ? "kinds_b.lin" : "kinds_t.lin");
        const std::string target = path(binary ? "kinds_b.cut" : "kinds_t.cut");
        write(src, 2, 1, 2, 0, "across", {50, 250}, {150, 150});
        write(src, 3, 1, 3, 4, "kind four", {50, 150, 250}, {120, 130, 140});
        // Both points lie outside the window 100..200, so a copy that clipped this kind would lose
        // the element altogether.
        write(src, 2, 1, 4, -2, "kind minus two", {0, 10}, {0, 10});
        close();
        int32_t status = -1;
        // The copy works in these caller-supplied buffers and reuses them for each element, so a
        // piece of the line could linger there when a kind that is not clipped comes next.
        std::vector<double> x(50), y(50);
        ISOBLNRW(src, target, 100, 200, 100, 200, x, y, status);
        ASSERT_EQ(status, 0);
        const auto e = readAll(target);
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(e[0].text, "across");
        EXPECT_EQ(e[0].x, (std::vector<double>{100, 200}));
        EXPECT_EQ(e[1].text, "kind four");
        EXPECT_EQ(e[1].kind, 4);
        EXPECT_EQ(e[1].x, (std::vector<double>{50, 150, 250}));
        EXPECT_EQ(e[1].y, (std::vector<double>{120, 130, 140}));
        EXPECT_EQ(e[2].text, "kind minus two");
        EXPECT_EQ(e[2].kind, -2);
        EXPECT_EQ(e[2].x, (std::vector<double>{0, 10}));
    }
}

TEST_F(LineFileCopy, CopyClippedToAWindow) {
    LINEFILES.binary = false;
    const std::string src = path("src.lin");
    write(src, 5, 1, 0, 0, "", {0, 1000, 1000, 0, 0}, {0, 0, 1000, 1000, 0});
    write(src, 0, 0, 0, -1, "layer a", {}, {});
    write(src, 3, 1, 2, 0, "crossing", {50, 150, 250}, {150, 150, 150});  // crosses the window 100..200
    write(src, 1, 1, 2, 2, "on edge", {100}, {150});
    write(src, 1, 1, 2, 2, "outside", {99.9}, {150});
    write(src, 0, 0, 0, -1, "layer b", {}, {});
    write(src, 2, 1, 2, 0, "inside", {120, 180}, {120, 180});
    close();
    // No window: every element, one layer element per change.
    int32_t status = -1;
    std::vector<double> x(50), y(50);
    // Four zeros mean no window. Of the seven elements written two are layer changes, which leaves
    // five to read, the last of them on layer b.
    ISOBLNRW(src, path("all.lin"), 0, 0, 0, 0, x, y, status);
    ASSERT_EQ(status, 0);
    auto e = readAll(path("all.lin"));
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[4].layer, "layer b");
    // The window 100..200 x 100..200: the line cut to its inside piece, the
    // point on the edge kept, the one outside dropped.
    ISOBLNRW(src, path("cut.liv"), 100, 200, 100, 200, x, y, status);
    ASSERT_EQ(status, 0);
    e = readAll(path("cut.liv"));
    // The frame, at least one piece of the crossing line, the point on the edge and the inside
    // line make four.
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(e[0].x, (std::vector<double>{100, 200, 200, 100, 100}));  // the frame on the window
    EXPECT_EQ(e[0].y, (std::vector<double>{100, 100, 200, 200, 100}));
    // The crossing line: its pieces run from the window's left edge to its
    // right one and hold nothing outside.
    double least = 1e9, greatest = -1e9;
    size_t k = 1;
    for (; k < e.size() && e[k].text == "crossing"; ++k)
        for (double v : e[k].x) {
            least = std::min(least, v);
            greatest = std::max(greatest, v);
        }
    EXPECT_EQ(least, 100.0);
    EXPECT_EQ(greatest, 200.0);
    ASSERT_EQ(e.size(), k + 2);
    EXPECT_EQ(e[k].text, "on edge");
    EXPECT_EQ(e[k + 1].text, "inside");
    // The layer change must survive although the element just before it in the source was dropped.
    EXPECT_EQ(e[k + 1].layer, "layer b");

    // Refusals: onto itself, from a missing source; the target stays.
    std::ofstream(path("keep.lin")) << "    1\n1 1\n";
    ISOBLNRW(path("keep.lin"), path("keep.lin"), 0, 0, 0, 0, x, y, status);
    EXPECT_GT(status, 0);
    ISOBLNRW(path("gone.lin"), path("keep.lin"), 0, 0, 0, 0, x, y, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(lastBox().front().find("I/O-error during read"), std::string::npos);
    EXPECT_EQ(bytes(path("keep.lin")), "    1\n1 1\n");
    ISOBLNRV(path("keep.lin"), path("keep.lin"), x, y, status);
    EXPECT_GT(status, 0);
    // The same file under other names: another spelling of the path, a
    // symbolic and a hard link. Each is refused with the message, the file
    // stays whole.
    const std::filesystem::path folder = folder_->path();
    std::filesystem::create_symlink(folder / "keep.lin", folder / "soft.lin");
    std::filesystem::create_hard_link(folder / "keep.lin", folder / "hard.lin");
    // None of these names equals the plain path as a string, and the hard link does not even
    // resolve to it, so the refusal has to compare the files themselves.
    for (const std::string& other :
         {(folder / "." / "keep.lin").string(), path("soft.lin"), path("hard.lin")}) {
        // Set to 0 before each call, so that a positive status can only come from that call and
        // not from the refusal before it.
        status = 0;
        ISOBLNRW(path("keep.lin"), other, 0, 0, 0, 0, x, y, status);
        EXPECT_GT(status, 0) << other;
        EXPECT_NE(lastBox().front().find("would replace one of its input files"), std::string::npos) << other;
        status = 0;
        // The roles are swapped here: the other name is the source and the plain path the target.
        ISOBLNRV(other, path("keep.lin"), x, y, status);
        EXPECT_GT(status, 0) << other;
        EXPECT_EQ(bytes(path("keep.lin")), "    1\n1 1\n") << other;
    }
}

TEST_F(LineFileCopy, JoinAndThin) {
    LINEFILES.binary = true;
    const std::string src = path("j.lin");
    write(src, 2, 1, 3, 0, "", {0, 10}, {0, 0});
    write(src, 3, 1, 3, 0, "", {10, 20, 20.5}, {0, 0, 0});  // meets; 20.5 lies 0.5 from 20, which goes
    write(src, 2, 1, 3, 0, "", {50, 60}, {0, 0});           // elsewhere
    // It starts where the line before ends, at 60, but its colour is 4 and not 3, so the two stay
    // apart.
    write(src, 2, 1, 4, 0, "", {60, 70}, {0, 0});           // meets, other colour
    write(src, 3, 1, 4, 0, "", {100, 100.8, 110}, {0, 0, 0});  // 0.8 apart: kept
    close();
    int32_t status = -1;
    std::vector<double> x(50), y(50);
    ISOBLNRV(src, path("joined.lin"), x, y, status);
    ASSERT_EQ(status, 0);
    const auto e = readAll(path("joined.lin"));
    ASSERT_EQ(e.size(), 4u);
    // The shared point 10 is kept once, giving 0, 10, 20, 20.5. Thinning then takes out the inner
    // point 20 and not the line's end, which leaves 0, 10, 20.5.
    EXPECT_EQ(e[0].x, (std::vector<double>{0, 10, 20.5}));
    EXPECT_EQ(e[1].x, (std::vector<double>{50, 60}));
    EXPECT_EQ(e[2].x, (std::vector<double>{60, 70}));
    EXPECT_EQ(e[3].x.size(), 3u);
}

TEST_F(LineFileCopy, LayerVisibilityFile) {
    LAYERS.count = 2;
    LAYERS.names[0] = FIXEDTEXT::fit("wells", 32);
    LAYERS.names[1] = FIXEDTEXT::fit("rivers", 32);
    LAYERS.visible[0] = false;
    LAYERS.visible[1] = true;
    int32_t status = -1;
    // The name's ending is replaced by .lay. With 2, 1 both layers are written and with 2, 2 only
    // the second: the range runs from the second number to the first, counted from 1.
    ISOLAYVWT(path("plan.lin"), 2, 1, status);
    ASSERT_EQ(status, 0);
    // Each line is the name padded to 32 characters, a blank, i for invisible or v for visible,
    // and CR LF.
    EXPECT_EQ(bytes(path("plan.lay")), FIXEDTEXT::fit("wells", 32) + " i\r\n" + FIXEDTEXT::fit("rivers", 32) + " v\r\n");
    ISOLAYVWT(path("plan.lin"), 2, 2, status);
    // The second call replaces the file; the line for wells from the first call is gone.
    EXPECT_EQ(bytes(path("plan.lay")), FIXEDTEXT::fit("rivers", 32) + " v\r\n");
}

}  // namespace
