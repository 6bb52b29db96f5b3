// Saving the shown graphic in the form its name's extension asks for: the
// graphic file and the layered line files through the file box that comes
// back until a cancel, the question on a changed graphic, extra extensions
// of the caller, a failing file box, exports this program does not have,
// and the batch output of the contour-map series.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/store/area.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/graphics/isoother.h"
#include "foundation/store/memory.h"
#include "tests/support/test_folder.h"
#include "toolbox/graphics/tlv_isoblnrd.h"

namespace {

using namespace TLV;

std::vector<std::string> g_names;  // the names the file box returns, "" for a cancel, "!" for a failure
size_t g_at = 0;

class SaveAs : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        openStore(16);
        if (HasFatalFailure()) return;
        folder_ = std::make_unique<TestFolder>("saveas");
        g_names.clear();
        g_at = 0;
        graphicsServices().saveFile = [](std::string&, std::string&, std::span<const std::string>, std::string& full,
                                         int32_t& result) {
            const std::string n = g_at < g_names.size() ? g_names[g_at++] : std::string();
            result = n.empty() ? -1 : n == "!" ? 130 : 0;
            full = n == "!" ? std::string() : n;
        };
        // A map: the frame and one line.
        int32_t p = 0, status = 0;
        ISOBLKWT(xs, ys, p, {5, 1, -1e38f, 0, 0, 0, ""}, std::vector<double>{0, 100, 100, 0, 0},
                 std::vector<double>{0, 0, 50, 50, 0}, 1000, status);
        ISOBLKWT(xs, ys, p, {2, 1, 3.0f, 2, 0, 0, "line"}, std::vector<double>{10, 20},
                 std::vector<double>{5, 15}, 1000, status);
        BLOCK.blockLength = p;
        BLOCK.batchOutput = false;
    }
    void TearDown() override {
        graphicsServices().saveFile = nullptr;
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    std::string path(const std::string& n) { return folder_->file(n); }
    bool said(const std::string& text) {
        for (const auto& b : screen().boxes)
            if (b.text.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> saidTexts() {
        std::vector<std::string> t;
        for (const auto& b : screen().boxes) t.push_back(b.text);
        return t;
    }
    int32_t save(std::vector<std::string> names, int32_t& chosen, std::vector<std::string> extras = {"", "dat"}) {
        g_names = std::move(names);
        g_at = 0;
        std::string file = path("x.plt");
        int32_t status = -1;
        ISOOTHER("plan.tlv", "plan.tlv", file, extras, static_cast<int32_t>(extras.size()) - 1, chosen,
                 {x, y, 100, xs, ys, 1000}, status);
        return status;
    }
    std::vector<double> xs = std::vector<double>(1000, 0.0), ys = std::vector<double>(1000, 0.0);
    std::vector<double> x = std::vector<double>(100), y = std::vector<double>(100);
    std::unique_ptr<TestFolder> folder_;
};

TEST_F(SaveAs, SavesUntilTheBoxIsCancelled) {
    BLOCK.graphicChanged = true;
    int32_t chosen = -1;
    EXPECT_EQ(save({path("a.tlv"), path("b.lin"), ""}, chosen), 0);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(SAVES.confirmedSaves, 2);
    EXPECT_TRUE(std::filesystem::exists(path("a.tlv")));
    EXPECT_TRUE(std::filesystem::exists(path("b.lin")));
    EXPECT_FALSE(BLOCK.graphicChanged);
    EXPECT_NE(screen().boxes.front().text.find("a.tlv saved"), std::string::npos);
    // The graphic file reads back with the line.
    std::vector<double> rx(1000), ry(1000), xp(5), yp(5);
    int32_t count = 1000, status = 0;
    ISOBLPRD(path("a.tlv"), rx, ry, count, xp, yp, 5, status);
    EXPECT_EQ(status, 0);
}

// A graphic file opened and saved again unchanged keeps its bytes, cycle
// after cycle.
TEST_F(SaveAs, AnOpenedGraphicFileSavedAgainKeepsItsBytes) {
    auto bytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    int32_t chosen = 0;
    ASSERT_EQ(save({path("a.tlv"), ""}, chosen), 0);
    const std::string first = bytes(path("a.tlv"));
    ASSERT_FALSE(first.empty());
    std::string from = path("a.tlv");
    for (const char* to : {"b.tlv", "c.tlv"}) {
        std::fill(xs.begin(), xs.end(), 0.0);
        std::fill(ys.begin(), ys.end(), 0.0);
        std::vector<double> xp(5), yp(5);
        int32_t count = 1000, status = -1;
        ISOBLPRD(from, xs, ys, count, xp, yp, 5, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(save({path(to), ""}, chosen), 0);
        EXPECT_TRUE(bytes(path(to)) == first) << to;
        from = path(to);
    }
}

TEST_F(SaveAs, CancelOnAChangedGraphicAsks) {
    BLOCK.graphicChanged = true;
    screen().answer(false);
    int32_t chosen = 0;
    EXPECT_EQ(save({""}, chosen), 0);
    EXPECT_EQ(SAVES.confirmedSaves, 0);
    screen().answer(true);
    EXPECT_EQ(save({"", path("c.tlv"), ""}, chosen), 0);
    EXPECT_TRUE(std::filesystem::exists(path("c.tlv")));
}

TEST_F(SaveAs, ExtrasFailingBoxesAndMissingExports) {
    int32_t chosen = 0;
    // An extra extension is compared first and returned.
    EXPECT_EQ(save({path("d.dat")}, chosen), 0);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(save({path("d.tlv")}, chosen, {"", "dat", "tlv"}), 0);
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(std::filesystem::exists(path("d.tlv")));
    // A failing box is a cancel: nothing saved, no "saved".
    const size_t boxes = screen().boxes.size();
    EXPECT_EQ(save({"!"}, chosen), 0);
    EXPECT_EQ(screen().boxes.size(), boxes);
    // An unknown extension writes nothing, the box comes back.
    EXPECT_EQ(save({path("e.xyz"), ""}, chosen), 0);
    EXPECT_EQ(SAVES.confirmedSaves, 1);
    // It is said, with the file and the types the box saves, and nothing
    // is written.
    EXPECT_TRUE(said(path("e.xyz") + ": the box saves only the types tlv, lin, dat, not written"))
        << testing::PrintToString(saidTexts());
    EXPECT_FALSE(std::filesystem::exists(path("e.xyz")));
    // A diagram's box too.
    {
        g_names = {path("d.xyz"), ""};
        g_at = 0;
        std::string graphic = "diagram.tlv", file = path("x.plt");
        int32_t status = -1;
        ISOOTHEDSAVE(false, graphic, file, x, y, 100, xs, ys, 1000, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(said(path("d.xyz") + ": the box saves only the types tlv, lin, not written"))
            << testing::PrintToString(saidTexts());
        EXPECT_FALSE(std::filesystem::exists(path("d.xyz")));
    }
    // An export this program does not have: its message and a status.
    EXPECT_GT(save({path("e.eps")}, chosen), 0);
    EXPECT_EQ(traceback(), std::vector<std::string>{"isoother"});
}

// The type of a typed name is its extension after the last point, of
// whatever letter case: a graphic file written under the name as typed and
// read back, a set of line files under the name with the kinds of its
// files ("b.LIN": b.lin and its side files); a name whose extension is no
// type the box saves (only its last three characters are one) is said and
// not written.
TEST_F(SaveAs, TheTypeIsTheExtensionAfterTheLastPointOfAnyCase) {
    struct Case {
        const char* name;
        const char* written;  // the file written, "dat" (the extra returned) or "" (said, nothing written)
    };
    const Case cases[] = {
        {"plan.TLV", "plan.TLV"}, {"plan.Tlv", "plan.Tlv"}, {"b.LIN", "b.lin"},     {"d.Dat", "dat"},
        {"x.dxf.bak", ""},        {"plan.atlv", ""},        {"mylin", ""},         {"plan.", ""},
        {".", ""},                {"a.tlv.", ""},           {"h_2020.07/xtlv", ""},
    };
    std::filesystem::create_directories(path("h_2020.07"));
    for (const Case& c : cases) {
        const std::string name = path(c.name);
        const std::string written = c.written;
        screen().boxes.clear();
        int32_t chosen = -1;
        EXPECT_EQ(save({name, ""}, chosen), 0) << c.name;
        EXPECT_EQ(chosen, written == "dat" ? 1 : 0) << c.name;
        if (written.empty()) {
            EXPECT_TRUE(said(name + ": the box saves only the types tlv, lin, dat, not written"))
                << c.name << " " << testing::PrintToString(saidTexts());
            EXPECT_FALSE(std::filesystem::is_regular_file(name)) << c.name;
        } else if (written == "dat") {
            EXPECT_FALSE(std::filesystem::exists(name)) << c.name;  // the caller writes it
        } else {
            ASSERT_TRUE(std::filesystem::is_regular_file(path(written))) << c.name;
            EXPECT_TRUE(said(written + " saved")) << c.name << " " << testing::PrintToString(saidTexts());
            if (written.ends_with("lin")) continue;
            std::vector<double> rx(1000), ry(1000), xp(5), yp(5);
            int32_t count = 1000, status = -1;
            ISOBLPRD(name, rx, ry, count, xp, yp, 5, status);
            EXPECT_EQ(status, 0) << c.name;
            EXPECT_EQ(count, BLOCK.blockLength + 5) << c.name;  // the writer's five header slots
        }
    }
    // b.LIN where b.lin is another file: asked before it is replaced, and
    // kept on no.
    {
        std::ofstream(path("b.lin"), std::ios::trunc) << "old";
        auto content = [&] {
            std::ifstream in(path("b.lin"), std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        screen().dialogs.clear();
        screen().answer(false);
        int32_t chosen = -1;
        EXPECT_EQ(save({path("b.LIN"), ""}, chosen), 0);
        ASSERT_EQ(screen().dialogs.size(), 1u);
        EXPECT_EQ(screen().dialogs[0].question, path("b.lin") + " exists, save anyway?");
        EXPECT_EQ(content(), "old");
        screen().answer(true);
        EXPECT_EQ(save({path("b.LIN"), ""}, chosen), 0);
        EXPECT_EQ(screen().dialogs.size(), 2u);
        EXPECT_NE(content(), "old");
        EXPECT_FALSE(std::filesystem::exists(path("b.LIN")));
    }
    // A diagram's box likewise.
    g_names = {path("d.TLV"), path("d.txt.Tlo.bak"), ""};
    g_at = 0;
    std::string graphic = "diagram.tlv", file = path("x.plt");
    int32_t status = -1;
    ISOOTHEDSAVE(false, graphic, file, x, y, 100, xs, ys, 1000, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(path("d.TLV")));
    EXPECT_TRUE(said(path("d.txt.Tlo.bak") + ": the box saves only the types tlv, lin, not written"))
        << testing::PrintToString(saidTexts());
}

TEST_F(SaveAs, DiagramsSaveTheirForms) {
    g_names = {path("d.tlv"), path("d.tlo")};
    g_at = 0;
    std::string graphic = "diagram.tlv", file = path("x.plt");
    int32_t status = -1;
    LINEFILES.binary = true;
    ISOOTHEDSAVE(false, graphic, file, x, y, 100, xs, ys, 1000, status);
    EXPECT_TRUE(std::filesystem::exists(path("d.tlv")));
    EXPECT_GT(status, 0);  // no object file export in this program
    EXPECT_EQ(traceback(), std::vector<std::string>{"isoothed"});
    EXPECT_TRUE(LINEFILES.binary);  // given back
}

TEST_F(SaveAs, BatchOutputOfTheSeries) {
    BLOCK.batchOutput = true;
    std::filesystem::create_directories(path("isoline"));
    SAVES.series.resultKey = FIXEDTEXT::fit("xxabcdefxgh", 24);
    SAVES.series.firstList = {7};
    SAVES.series.lineFile = 1;
    SAVES.series.graphicFile = 1;
    std::string file = path("tmp/iso.plt");
    int32_t chosen = 0, status = -1;
    ISOOTHER("plan", "plan", file, std::vector<std::string>{""}, 0, chosen, {x, y, 100, xs, ys, 1000},
             status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(path("isoline/habcdefgh_m07.lin")));
    EXPECT_TRUE(std::filesystem::exists(path("isoline/habcdefgh_m07.tlv")));
    EXPECT_EQ(SAVES.seriesFiles, 2);
    // The second list when the first gives no number; nothing written with
    // every switch off.
    SAVES.series.firstList = {0};
    SAVES.series.secondList = {12};
    SAVES.series.lineFile = SAVES.series.graphicFile = 0;
    file = path("tmp/iso.plt");
    ISOOTHER("plan", "plan", file, std::vector<std::string>{""}, 0, chosen, {x, y, 100, xs, ys, 1000},
             status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file, path("isoline/habcdefgh_i12.lin"));
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
