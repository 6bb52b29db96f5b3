// The conversion tool Tlvspool: a text line file into a binary one and
// back, element by element the same (every kind, layers, extra lines); a
// damaged or missing source; the tool started by the program from its
// command line on a fixture; the title side file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/tools/graphicfiles/graphicfiles_install.h"
#include "toolbox/graphics/isoblp.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isotitle.h"
#include "foundation/formats/linefile_layout.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/tools/graphicfiles/tlvspool.h"
#include "toolbox/launcher/tlvtools.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace TLV;

// One element as the reader hands it over, together with the shared reader state that belongs to
// it. The defaulted comparison goes member by member, coordinates bit for bit without a tolerance,
// so two lists are equal when number, order and content of their elements agree.
struct Element {
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text, layer;
    std::vector<double> x, y;
    std::vector<std::string> comments, extra;
    bool operator==(const Element&) const = default;
};

// Calls the reader once per element until it reports zero points, and copies the shared state
// after each call. A layer line of the file gives no entry of its own; its name shows up in the
// layer member.
std::vector<Element> readAll(const std::string& file) {
    std::vector<Element> out;
    std::string n = file;
    // The bound ends the loop even if the reader never reports the end; the files read here hold
    // at most five elements.
    for (int g = 0; g < 100; ++g) {
        Element e;
        // Room for 50 points per element; the longest element in these files, the closed frame,
        // has five. The arrays are cut to the number of points afterwards, so unused slots do not
        // enter the comparison.
        e.x.assign(50, 0.0);
        e.y.assign(50, 0.0);
        int32_t status = 0;
        ISOBLNRD(n, e.np, e.pen, e.value, e.first, e.second, e.kind, e.text, e.x, e.y, status);
        if (e.np == 0) break;
        e.x.resize(static_cast<size_t>(e.np));
        e.y.resize(static_cast<size_t>(e.np));
        // Layer, comments and extra lines lie in globals and not in the arguments, so they are
        // copied before the next read can replace them.
        e.layer = BLOCK.layer;
        for (int32_t k = 0; k < LINEFILES.comments; ++k) e.comments.push_back(FIXEDTEXT::trimRight(LINEFILES.comment[static_cast<size_t>(k)]));
        // Extra lines belong to kind 2, the point element with its label lines; for other kinds
        // the list stays empty.
        if (e.kind == 2)
            for (int32_t k = 0; k < LINEFILES.extraCount; ++k) e.extra.push_back(FIXEDTEXT::trimRight(LINEFILES.extra[static_cast<size_t>(k)]));
        out.push_back(e);
    }
    return out;
}

// The bytes as they are, line ends included. A file that cannot be opened gives an empty string,
// so this can also serve in failure messages.
std::string content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Five elements: frame, line, area, point with label lines, text. The line with kind -1 names a
// layer and is not counted. The northing 5710456.25 needs double precision: single precision has
// steps of 0.5 at that size and would lose the quarter.
const char* kFixture =
    "*title: conversion fixture\r\n"
    "    5   1 -1.00000E+38   0   0   0\r\n 0 0\r\n 1000 0\r\n 1000 500\r\n 0 500\r\n 0 0\r\n"
    "    0   0  0.00000E+00   0   0  -1                    contours\r\n"
    "    3   2  1.25000E+01   5   1   0                    12.5\r\n 10.125 20.5\r\n 30.75 40\r\n 50 60.25\r\n"
    "    4  -3 -1.00000E+38   7  12   1\r\n 1 1\r\n 2 1\r\n 2 2\r\n 1 2\r\n"
    "    1  -3  7.25000E+00   9   33    2                    well A\r\nline two                        line three\r\n"
    " 4590123.5 5710456.25\r\n"
    "    2   4  1.50000E+00   2   0   3                    a text\r\n 100 300\r\n 200 300\r\n";

// Adds nothing to the common fixture; the tests that need the store call openStore() themselves.
class Tlvspool : public ToolProjectFixture {};

// The direction follows from the form of the source: plan.lin gives plan.blb, and that gives
// plan.bla. The different extensions leave the source in place, so three files can be compared at
// the end.
TEST_F(Tlvspool, TextToBinaryAndBackKeepsEveryElement) {
    const fs::path src = folder_ / "plan.lin";
    std::ofstream(src, std::ios::binary) << kFixture;
    std::vector<double> x(100), y(100);
    std::string file = src.string();
    // Starts at a value that is not success, so that the zero below must come from the tool.
    int32_t status = -1;
    TLVSPOOL(file, x, y, status);
    ASSERT_EQ(status, 0);
    const fs::path blb = folder_ / "plan.blb";
    ASSERT_TRUE(fs::exists(blb));
    std::array<uint8_t, 8> head{};
    const std::string b = content(blb);
    std::copy_n(b.begin(), 8, head.begin());
    EXPECT_EQ(LINEFILE::formOf(head), LINEFILE::Form::BinaryDouble);
    EXPECT_NE(lastBox().front().find("plan.blb saved"), std::string::npos);
    EXPECT_FALSE(LINEFILES.binary);  // given back

    file = blb.string();
    TLVSPOOL(file, x, y, status);
    ASSERT_EQ(status, 0);
    const fs::path bla = folder_ / "plan.bla";
    const auto original = readAll(src.string()), binary = readAll(blb.string()), text = readAll(bla.string());
    // The count comes first because two empty lists would also be equal.
    ASSERT_EQ(original.size(), 5u);
    EXPECT_EQ(binary, original);
    EXPECT_EQ(text, original);
    // Index 3 is the point element, after frame, line and area. Its two labels stand in one line
    // of the file and are read back as two entries without their padding.
    EXPECT_EQ(original[3].extra, (std::vector<std::string>{"line two", "line three"}));
}

TEST_F(Tlvspool, SourcesThatCannotBeConverted) {
    std::vector<double> x(100), y(100);
    std::string file = (folder_ / "gone.lin").string();
    int32_t status = 0;
    TLVSPOOL(file, x, y, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), std::vector<std::string>{"tlvspool"});
    EXPECT_NE(lastBox().front().find("I/O-error during read"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder_ / "gone.blb"));
    // A text file that ends inside its points: the reader's message, no target.
    std::ofstream(folder_ / "cut.lin") << "    3\n1 1\n";
    file = (folder_ / "cut.lin").string();
    TLVSPOOL(file, x, y, status);
    EXPECT_GT(status, 0);
    EXPECT_FALSE(fs::exists(folder_ / "cut.blb"));
    // A file shorter than the 8 bytes of its form (an empty one too) has no
    // form: TLVTOOLS 20, no target.
    for (const char* bytes : {"", "  5 1\n"}) {
        // The second content has six bytes, two short of the form. Opening the stream replaces
        // what the round before wrote.
        std::ofstream(folder_ / "short.lin", std::ios::binary) << bytes;
        file = (folder_ / "short.lin").string();
        // Reset in each round, or the failure of the round before would satisfy the check below.
        status = 0;
        TLVSPOOL(file, x, y, status);
        EXPECT_GT(status, 0) << bytes;
        EXPECT_NE(lastBox().front().find("I/O-error during read"), std::string::npos) << bytes;
        EXPECT_FALSE(fs::exists(folder_ / "short.blb")) << bytes;
    }
    // A file without an element gives no copy, and the tool says so rather
    // than that it saved one.
    std::ofstream(folder_ / "notes.lin", std::ios::binary) << "*title: only a title\r\n";
    file = (folder_ / "notes.lin").string();
    status = 0;
    TLVSPOOL(file, x, y, status);
    EXPECT_FALSE(fs::exists(folder_ / "notes.blb"));
    // The message and the file name may stand on different lines of the box, so its lines are
    // joined before the search.
    std::string box;
    for (const std::string& l : lastBox()) box += l + "\n";
    EXPECT_NE(box.find("The output file was not written; it is not there:"), std::string::npos) << box;
    EXPECT_NE(box.find("notes.blb"), std::string::npos) << box;
    EXPECT_EQ(box.find(" saved"), std::string::npos) << box;
    // A damaged graphic file: the export's reader refuses it.
    std::ofstream(folder_ / "g.tlv") << "x";
    file = (folder_ / "g.tlv").string();
    TLVSPOOL(file, x, y, status);
    EXPECT_GT(status, 0);
}

TEST_F(Tlvspool, AGraphicFileGoesToTheExport) {
    openStore();
    int32_t index = 0, status = 0;
    MEMDEF(ARR::isoxgraf, MEMORYMOD::kDouble, 8, 1000, 0, 0, 0, index, status);
    MEMDEF(ARR::isoygraf, MEMORYMOD::kDouble, 8, 1000, 0, 0, 0, index, status);
    ASSERT_EQ(status, 0);
    std::vector<double> xs(1000, 0.0), ys(1000, 0.0);
    // The position is carried from one write to the next: each call stores its element behind the
    // one before.
    int32_t position = 0;
    const std::vector<double> fx{0, 100, 100, 0, 0}, fy{0, 0, 50, 50, 0}, lx{10.5, 90.25}, ly{10, 40.75};
    ISOBLKWT(xs, ys, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, 1000, status);
    ISOBLKWT(xs, ys, position, {2, 1, 7.5f, 3, 1, 0, "line"}, lx, ly, 1000, status);
    const fs::path tlv = folder_ / "plan.tlv";
    ISOBLPWT(tlv.string(), xs, ys, position + 4, status);
    ASSERT_EQ(status, 0);
    // The answers are prepared before the call, since the tool runs its dialogs inside it.
    type(1052, "spooled.lin");
    ok();
    cancel();  // the save dialog comes back until it is cancelled
    std::string file = tlv.string();
    std::vector<double> x(100), y(100);
    TLVSPOOL(file, x, y, status);
    EXPECT_EQ(status, 0);
    const auto elements = readAll((folder_ / "spooled.lin").string());
    // back() on an empty list is undefined, so the test stops here if nothing was read.
    ASSERT_FALSE(elements.empty());
    // The line was written after the frame and is therefore the last element.
    EXPECT_EQ(elements.back().x, lx);
    EXPECT_EQ(elements.back().y, ly);
}

TEST_F(Tlvspool, TheProgramRunsTheToolFromTheCommandLine) {
    std::ofstream(folder_ / "plan.lin", std::ios::binary) << kFixture;
    const std::string out = (folder_ / "out.txt").string();
    // After -c and its script the shell counts its arguments from $0: the program is $0, the
    // folder $1, the source $2 and the output file $3. The quotes keep paths with blanks whole,
    // and without DISPLAY the program has no X display to use.
    const std::string arguments[] = {"/bin/sh", "-c", "unset DISPLAY; cd \"$1\" && \"$0\" Tlvspool \"$2\" >\"$3\" 2>&1",
                                     TALVERON_PROGRAM, folder_.string(), (folder_ / "plan.lin").string(), out};
    int32_t code = -1;
    // Two results: that the process could be run, and then its own exit code. A failed cd also
    // gives a code other than zero, because of the &&.
    ASSERT_EQ(runAndWait(arguments, code), 0);
    EXPECT_EQ(code, 0) << content(out);
    ASSERT_TRUE(fs::exists(folder_ / "plan.blb")) << content(out);
    EXPECT_EQ(readAll((folder_ / "plan.blb").string()), readAll((folder_ / "plan.lin").string()));
}

TEST_F(Tlvspool, TitleSideFile) {
    std::ofstream(folder_ / "plan.tit") << "Heads of 1990\r\nsecond line\r\n";
    int32_t status = 0;
    // A title of 64 blanks counts as none, which lets the side file fill it.
    BLOCK.title = std::string(64, ' ');
    ISOTITLE((folder_ / "plan.lin").string(), status);
    EXPECT_EQ(status, 0);
    // The first line of plan.tit is taken without its line end and filled up to 64 columns: 13
    // characters and 51 blanks.
    EXPECT_EQ(BLOCK.title, FIXEDTEXT::fit("Heads of 1990", 64));
    // A title already there stays; no side file changes nothing.
    ISOTITLE((folder_ / "plan.tlv").string(), status);
    EXPECT_EQ(BLOCK.title, FIXEDTEXT::fit("Heads of 1990", 64));
    BLOCK.title = std::string(64, ' ');
    ISOTITLE((folder_ / "none.lin").string(), status);
    EXPECT_TRUE(FIXEDTEXT::isBlank(BLOCK.title));
    // A side file that is a folder cannot be read.
    fs::create_directory(folder_ / "dir.tit");
    status = 0;
    ISOTITLE((folder_ / "dir.lin").string(), status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), std::vector<std::string>{"isotitle"});
}

TEST_F(Tlvspool, RegisteredWithTheToolList) {
    // Registers the tools first, so that TLVTOOLS can find this one by its name below.
    GRAPHICFILES::install();
    openStore();
    TLV::LAUNCH.normalBlockSize = 1000;
    std::ofstream(folder_ / "p.lin", std::ios::binary) << kFixture;
    std::vector<int64_t> a(100), b(100);
    int32_t status = -1;
    TLVTOOLS("Tlvspool", (folder_ / "p.lin").string(), "", a, b, status);
    EXPECT_EQ(status, 0) << (lastBox().empty() ? std::string() : lastBox().front());
    EXPECT_TRUE(fs::exists(folder_ / "p.blb"));
}

}  // namespace
