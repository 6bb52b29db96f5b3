// Spooling the file set of a graphic into the graphic block: the layer
// order and their "*file:" lines, the header lines, the frame, the edit
// layer's two forms, the topography (the project's file, the switch), the
// label and legend files, object files, the editor's side file and the
// editor's block appended as the edit layer; damaged and missing graphics.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/formats/graphic_block.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/labelfiles.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/store/memory.h"
#include "tests/support/test_folder.h"
#include "foundation/register/arrays.h"
#include "toolbox/base/tlv_files.h"

namespace {

using namespace TLV;

struct Element : TLV::BlockElement {
    std::string layer;
    std::vector<double> x, y;
    std::vector<std::string> comments;
};

class LayerSpool : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        openStore(16);
        if (HasFatalFailure()) return;
        folder_ = std::make_unique<TestFolder>("spool");
        std::filesystem::create_directories(path("tmp"));
        std::filesystem::create_directories(path("isoline"));
        std::ofstream(path("filname")) << "geotmp   " << path("tmp") << "\ngeoout   " << path("result") << "\n";
        setCatalogueFolder(folder_->file(""));
        ERRORLOGMOD::state().noRepeats = true;
        LINEFILES.binary = false;
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    std::string path(const std::string& name) { return folder_->file(name); }
    void text(const std::string& name, const std::string& content) { std::ofstream(path(name)) << content; }
    // A layer file of one line element whose text names it.
    void layer(const std::string& name, const std::string& label, std::vector<std::string> comments = {}) {
        std::string t;
        for (const auto& c : comments) t += c + "\n";
        t += "    2   1 -1.00000E+38   3   0   0                    " + label + "\n 1.0 2.0\n 3.0 4.0\n";
        text(name, t);
    }
    void frameFile(const std::string& name, std::vector<std::string> comments = {}) {
        std::string t;
        for (const auto& c : comments) t += c + "\n";
        t += "    5   1 -1.00000E+38   0   0   0\n 0 0\n 100 0\n 100 50\n 0 50\n 0 0\n";
        t += "    2   1  5.00000E+00   3   0   0                    contour\n 1 1\n 2 2\n";
        text(name, t);
    }
    std::vector<double> xs = std::vector<double>(3000, 0.0), ys = std::vector<double>(3000, 0.0);
    std::vector<double> x = std::vector<double>(100), y = std::vector<double>(100);
    int32_t spool(const std::string& graphic, bool topDone = true) {
        int32_t status = -1;
        ISOBLNSP(path(graphic), 0, 0, 0, 0, topDone, {x, y, 100, xs, ys, 3000}, status);
        return status;
    }
    // The block's elements with the "*file:" line in force for each.
    std::vector<Element> block() {
        std::vector<Element> out;
        int32_t p = 0;
        std::string file;
        for (int g = 0; g < 200; ++g) {
            Element e;
            e.x.assign(50, 0.0);
            e.y.assign(50, 0.0);
            int32_t status = 0;
            ISOBLKRD(xs, ys, p, e, e.x, e.y, 50, status);
            if (e.np == 0) break;
            e.x.resize(static_cast<size_t>(e.np));
            e.text = FIXEDTEXT::trimRight(e.text);
            e.layer = FIXEDTEXT::trimRight(BLOCK.layer);
            for (int32_t k = 0; k < LINEFILES.comments; ++k) {
                e.comments.push_back(FIXEDTEXT::trimRight(LINEFILES.comment[static_cast<size_t>(k)]));
                if (e.comments.back().rfind("*file:", 0) == 0) file = e.comments.back();
            }
            e.layer = file;  // the layer kind by the last "*file:" line
            out.push_back(e);
        }
        return out;
    }
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(LayerSpool, LayersInTheirOrderBehindTheirFileLines) {
    frameFile("plan.lin", {"*title: Heads", "*xref: one"});
    layer("plan.peg", "gauge");
    layer("plan.bln", "boundary");
    layer("plan.top", "topography");
    text("plan.lab", "+a\nn\nn\nn\n+b\nn\nn\nn\nn\nn\nn\nn\nn\n+c\nn\nn\n+d\nn\n+e\nn\n+f\n");
    text("plan.leg", "legend one\nlegend two\n");
    ASSERT_EQ(spool("plan.lin"), 0);
    const auto e = block();
    ASSERT_EQ(e.size(), 6u);
    // The header: the made "*file:" line, the title, the further line.
    EXPECT_EQ(e[0].comments,
              (std::vector<std::string>{"*file: " + path("plan.lin"), "*title: Heads", "*xref: one"}));
    EXPECT_EQ(e[0].np, 5);
    EXPECT_EQ(e[0].x[1], 100.0);
    // The layers in the spool order: top, the lin file again (its frame
    // first), bln, peg.
    EXPECT_EQ(e[1].text, "topography");
    EXPECT_EQ(e[1].layer, "*file: " + path("plan.top"));
    EXPECT_EQ(e[2].np, 5);
    EXPECT_EQ(e[2].layer, "*file: " + path("plan.lin"));
    EXPECT_EQ(e[3].text, "contour");
    EXPECT_EQ(e[4].text, "boundary");
    EXPECT_EQ(e[4].layer, "*file: " + path("plan.bln"));
    EXPECT_EQ(e[5].text, "gauge");
    EXPECT_EQ(BLOCK.blockLength, [&] {
        int32_t p = 0;
        while (!GRAFBLOCK::isEndHeader(GRAFBLOCK::readHeader(xs, static_cast<size_t>(p)))) {
            const auto h = GRAFBLOCK::readHeader(xs, static_cast<size_t>(p));
            p += h.kind == -32768 ? 9 : 4 + h.np;
        }
        return p;
    }());
    // Label and legend.
    EXPECT_NE(MEMNR(ARR::isolab), 0);
    EXPECT_NE(MEMNR(ARR::isoleg), 0);

    // Without the topography switch the top layer stays out.
    BLOCK.topography = false;
    ASSERT_EQ(spool("plan.lin"), 0);
    EXPECT_EQ(block().size(), 5u);
}

TEST_F(LayerSpool, EditLayerInItsTwoForms) {
    frameFile("plan.lin");
    layer("plan.edm", "edm element");
    layer("plan.edt", "edt element");
    ASSERT_EQ(spool("plan.lin"), 0) << ::testing::PrintToString(traceback());
    auto e = block();
    EXPECT_EQ(e.back().text, "edm element");
    EXPECT_EQ(e.back().layer, "*file: " + path("plan.edt"));
    EXPECT_TRUE(BLOCK.editLayer);
    text("plan.edm", "");
    ASSERT_EQ(spool("plan.lin"), 0);
    e = block();
    EXPECT_EQ(e.back().text, "edt element");
}

TEST_F(LayerSpool, HeaderLinesSlotsAndLongNames) {
    // Five header lines, no "*file:" line: the made one, the title, two axis
    // lines and the first further line; the second further line is lost.
    frameFile("plan.lin", {"*f1", "*ydim: y", "*title: T", "*tdim: t", "*f2"});
    ASSERT_EQ(spool("plan.lin"), 0);
    EXPECT_EQ(block()[0].comments,
              (std::vector<std::string>{"*file: " + path("plan.lin"), "*title: T", "*tdim: t", "*ydim: y", "*f1"}));
    // A bare title line gives way to the graphic title.
    BLOCK.title = FIXEDTEXT::fit("Graphic", 64);
    frameFile("plan.lin", {"*title:"});
    ASSERT_EQ(spool("plan.lin"), 0);
    EXPECT_EQ(block()[0].comments[1], "*title: Graphic");
    // A name longer than 64 characters: only the file's own name.
    const std::string deep = std::string(60, 'd');
    std::filesystem::create_directories(path(deep));
    frameFile(deep + "/plan.lin");
    layer(deep + "/plan.bln", "b");
    ASSERT_EQ(spool(deep + "/plan.lin"), 0);
    const auto e = block();
    EXPECT_EQ(e[0].comments[0], "*file: plan.lin");
    EXPECT_EQ(e.back().layer, "*file: plan.bln");
}

TEST_F(LayerSpool, DamagedAndMissingGraphics) {
    struct Case {
        const char* name;
        std::string content;  // empty: no file
    };
    for (const Case& c : std::vector<Case>{
             {"none.lin", ""},
             {"noframe.lin", "    2   1 -1.0E+38 0 0 0\n1 1\n2 2\n"},
             {"zdim.lin", "*zdim: z\n    5   1 -1.0E+38 0 0 0\n0 0\n1 0\n1 1\n0 1\n0 0\n    1\n5 5\n"}}) {
        if (!c.content.empty()) text(c.name, c.content);
        for (auto& n : ERRORLOGMOD::state().traceback) n.clear();
        BLOCK.blockLength = 77;
        EXPECT_GT(spool(c.name), 0) << c.name;
        EXPECT_EQ(BLOCK.blockLength, 77) << c.name;
        EXPECT_EQ(traceback(), std::vector<std::string>{"isoblnsp"}) << c.name;
        EXPECT_NE(lastBox().front().find("structure of the contour line file"), std::string::npos) << c.name;
    }
    // A block too small: the block writer's message.
    frameFile("plan.lin");
    int32_t status = 0;
    bool done = true;
    std::vector<double> small(20), smallY(20);
    ISOBLNSP(path("plan.lin"), 0, 0, 0, 0, done, {x, y, 100, small, smallY, 20}, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(lastBox().front().find("too complex"), std::string::npos);
}

TEST_F(LayerSpool, TopographyFromTheProjectAndObjectFiles) {
    frameFile("plan.lin");
    const std::string code = FIXEDTEXT::trimRight(
        std::filesystem::path(path("")).parent_path().filename().string().substr(0, 8));
    layer("isoline/" + code + ".top", "project topography");
    ASSERT_EQ(spool("plan.lin", false), 0);
    EXPECT_TRUE(std::filesystem::exists(path("plan.top")));
    EXPECT_EQ(block()[1].text, "project topography");

    // ISOTOPSK with the flag set changes nothing, the status neither.
    bool done = true;
    int32_t position = 5, status = 42;
    const std::string graphic = path("plan.lin");
    ISOTOPSK(TopographyLayer{graphic, 0, 0, 0, 0, xs, ys, 3000, x, y, 100}, done, position, status);
    EXPECT_EQ(status, 42);
    EXPECT_EQ(position, 5);

    // An object file: label and legend arrays deleted, the layers spooled.
    int32_t index = 0;
    MEMDEF(ARR::isolab, 1, 72, 21, 0, 0, 0, index, status);
    frameFile("sym.tlo");
    ASSERT_EQ(spool("sym.tlo"), 0);
    EXPECT_EQ(MEMNR(ARR::isolab), 0);
}

TEST_F(LayerSpool, EditorsSideFileAndBlock) {
    frameFile("plan.lin");
    text("plan.eds", "    1\n1 1\n");
    ASSERT_EQ(spool("plan.lin"), 0);
    std::ifstream in(path("tmp/iso.eds"));
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_EQ(line, ">" + path("plan.eds"));

    // The editor's block appended twice: one marker, a "*cut:" line for a
    // section.
    BLOCK.editLayer = false;
    BLOCK.section = true;
    DRAW.verticalExaggeration = 2.5f;
    const int32_t before = BLOCK.blockLength;
    std::vector<double> sx(100), sy(100);
    for (int round = 0; round < 2; ++round) {
        int32_t p = 0, status = 0;
        ISOBLKWT(sx, sy, p, {2, 1, -1e38f, 4, 0, 0, "drawn"}, std::vector<double>{7, 8},
                 std::vector<double>{9, 10}, 100, status);
        LINEFILES.comments = 0;
        ISOBLKSP(sx, sy, x, y, 100, xs, ys, 3000, status);
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(GRAFBLOCK::isEndHeader(GRAFBLOCK::readHeader(sx, 0)));
    }
    EXPECT_GT(BLOCK.blockLength, before);
    const auto e = block();
    ASSERT_GE(e.size(), 2u);
    EXPECT_EQ(e[e.size() - 2].text, "drawn");
    EXPECT_EQ(e[e.size() - 2].comments, (std::vector<std::string>{"*file: iso.edt", "*cut: 2.5"}));
    EXPECT_EQ(e.back().text, "drawn");
    EXPECT_TRUE(e.back().comments.empty() || e.back().comments[0] != "*file: iso.edt");
}

// The block length of a block read from a graphic file counts the file's
// slots, which go beyond the block's end header; a length that lags behind
// would overwrite elements. Either way the editor's elements follow the
// last element of the block, where its readers find them.
TEST_F(LayerSpool, EditorsBlockFollowsTheLastElementWhateverTheBlockLength) {
    for (const int32_t offset : {0, 5, 40, -6}) {
        SCOPED_TRACE(offset);
        std::vector<double> bx(400), by(400), sx(100), sy(100), px(20), py(20);
        int32_t end = 0, status = 0;
        ISOBLKWT(bx, by, end, {5, 1, -1e38f, 1, 0, 0, ""}, std::vector<double>{0, 9, 9, 0, 0},
                 std::vector<double>{0, 0, 9, 9, 0}, 400, status);
        ISOBLKWT(bx, by, end, {2, 1, -1e38f, 2, 0, 0, "given"}, std::vector<double>{1, 2},
                 std::vector<double>{3, 4}, 400, status);
        ASSERT_EQ(status, 0);
        // What a graphic file read leaves behind its end header.
        for (size_t k = static_cast<size_t>(end) + 4; k < 400; ++k) bx[k] = 7.0;
        int32_t p = 0;
        ISOBLKWT(sx, sy, p, {2, 1, -1e38f, 4, 0, 0, "drawn"}, std::vector<double>{7, 8},
                 std::vector<double>{9, 10}, 100, status);
        BLOCK.blockLength = end + offset;
        BLOCK.editLayer = false;
        BLOCK.section = false;
        LINEFILES.comments = 0;
        resetLayerSpool();
        ISOBLKSP(sx, sy, px, py, 20, bx, by, 400, status);
        ASSERT_EQ(status, 0);
        int32_t position = 0;
        TLV::BlockElement blockElement;
        auto& [np, pen, value, first, second, kind, text] = blockElement;
        std::vector<std::string> texts;
        for (;;) {
            ISOBLKRD(bx, by, position, blockElement, px, py, 20, status);
            if (np <= 0) break;
            texts.push_back(FIXEDTEXT::trimRight(text));
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"", "given", "drawn"}));
        EXPECT_DOUBLE_EQ(px[1], 8.0);
        // The length now ends at the block's new end header.
        EXPECT_TRUE(GRAFBLOCK::isEndHeader(GRAFBLOCK::readHeader(bx, static_cast<size_t>(BLOCK.blockLength))));
    }
}

TEST_F(LayerSpool, LabelFileChecked) {
    // Line 5 must begin with "+".
    text("plan.lab", "+a\nn\nn\nn\nn\nn\nn\nn\nn\nn\nn\nn\nn\n+c\nn\nn\n+d\nn\n+e\nn\n+f\n");
    int32_t status = -1;
    ISOLAP(path("plan.lin"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(MEMNR(ARR::isolab), 0);
    EXPECT_NE(lastBox().front().find("label-file is incorrect"), std::string::npos);
}

}  // namespace
