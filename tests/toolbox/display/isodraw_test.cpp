// The drawing routine driven headless: the draw dialog scripted, a fake
// digitiser that captures one element from the template it is given, the
// layer questions and the save name answered from lists. Checked on the
// drawing block, the shown graphic block, the snap lines and the saved
// drawing file read back.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "toolbox/display/display_state.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/dialog/getdraw.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/display/isodraw.h"
#include "tests/support/optdlg_fixture.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "toolbox/base/tlv_screen.h"
#include "tests/support/traceback_names.h"

namespace {

using namespace DISPLAY;

constexpr char kEsc = '\x1b';

// What the fake digitiser saw and what the questions answer.
struct Script {
    std::deque<bool> affirm;
    std::deque<std::string> texts;
    std::vector<std::string> questions, prompts, defaults;
    std::vector<GRAFBLOCK::Header> templates;
    std::vector<std::string> templateTexts;
    std::vector<int32_t> snapSlots;
    int32_t calls = 0;
    const char* digitiser = "";
};
Script g_script;

// Captures one element of two points (10, 20) and (30, 40) with the
// attributes of the template at the fill position.
void capture(std::span<double> drawX, std::span<double> drawY, int32_t& fill, int32_t capacity, int32_t snapSlots,
             int32_t& status) {
    ++g_script.calls;
    const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(drawX, static_cast<size_t>(fill));
    const std::string text = GRAFBLOCK::getText(drawY, static_cast<size_t>(fill), 32);
    g_script.templates.push_back(h);
    g_script.templateTexts.push_back(text);
    g_script.snapSlots.push_back(snapSlots);
    const int32_t np = h.kind == 3 ? 2 : (h.kind == 2 ? 1 : 3);
    const std::vector<double> x{10, 30, 50}, y{20, 40, 20};
    TLV::ISOBLKWT(drawX, drawY, fill, {np, h.pen, h.value, h.first, h.second, h.kind, std::string(text)},
                  std::span<const double>(x).first(np), std::span<const double>(y).first(np), capacity,
                  status);
    VIEW.drawingStored = true;
}

void fakeMap(const GraphicArrays&, const DrawingBlock& d, int32_t& fill, const SnapLines&, int32_t snapSlots,
             const Window&, std::span<const std::byte>, int32_t& status) {
    g_script.digitiser = "map";
    capture(d.drawX, d.drawY, fill, d.drawCapacity, snapSlots, status);
}

void fakeAxis(const char* which, std::span<double> drawX, std::span<double> drawY, int32_t& fill, int32_t capacity,
              int32_t snapSlots, int32_t& status) {
    g_script.digitiser = which;
    capture(drawX, drawY, fill, capacity, snapSlots, status);
}

void fakeTimeGraph(const GraphicArrays&, const DrawingBlock& d, int32_t& fill, const SnapLines&, int32_t snapSlots,
                   const Window&, std::span<const std::byte>, int32_t& status) {
    fakeAxis("time graph", d.drawX, d.drawY, fill, d.drawCapacity, snapSlots, status);
}

void fakeDiagram(const GraphicArrays&, const DrawingBlock& d, int32_t& fill, const SnapLines&, int32_t snapSlots,
                 const Window&, std::span<const std::byte>, int32_t& status) {
    fakeAxis("diagram", d.drawX, d.drawY, fill, d.drawCapacity, snapSlots, status);
}

// One element read back from a block.
struct Element : TLV::BlockElement {
    std::string layer;
    std::vector<double> x, y;
};

class Drawing : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        COMPOSE::resetPageState();
        g_script = Script{};
        openPixelScreen(true);
        TLV::dialogHooks().affirm = [](std::string_view q, int32_t) {
            g_script.questions.emplace_back(q);
            if (g_script.affirm.empty()) return false;
            const bool a = g_script.affirm.front();
            g_script.affirm.pop_front();
            return a;
        };
        TLV::graphicsServices().getText = [](std::string_view prompt, std::string& text) {
            g_script.prompts.emplace_back(prompt);
            g_script.defaults.push_back(FIXEDTEXT::trimRight(text));
            if (g_script.texts.empty()) return;
            // "=" takes the text as offered.
            if (g_script.texts.front() != "=") text = g_script.texts.front();
            g_script.texts.pop_front();
        };
        drawStandIns() = DrawStandIns{fakeMap, fakeTimeGraph, fakeDiagram};
        for (auto* a : {&shownX_, &shownY_, &drawX_, &drawY_}) a->assign(4000, 0.0);
        for (auto* a : {&snapX_, &snapY_}) a->assign(200, 0.0);
        selectable_.assign(200, 0);
        for (auto* a : {&pointX_, &pointY_}) a->assign(500, 0.0);
        // A shown graphic: a frame.
        int32_t status = 0;
        const std::vector<double> fx{0, 100, 100, 0, 0}, fy{0, 0, 100, 100, 0};
        TLV::ISOBLKWT(shownX_, shownY_, shownFill_, {5, 1, -1e38f, 1, 0, 0, "frame"}, fx, fy, 4000, status);
        ASSERT_EQ(status, 0);
        TLV::BLOCK.blockLength = shownFill_;  // as the spool of a graphic leaves it
        graphic_ = (dir() / "plan.lin").string();
    }
    void TearDown() override {
        drawStandIns() = DrawStandIns{};
        TLV::graphicsServices().getText = nullptr;
        COMPOSE::resetPageState();
        OptionDialogFixture::TearDown();
    }

    void draw(int32_t& status, const std::string& name, std::span<const std::byte> record = {}) {
        ISODRAW(GraphicArrays{name, shownX_, shownY_, 4000, labelX_, labelY_, 0, pointX_, pointY_, 500, rasterX_,
                              rasterY_, 0},
                DrawingBlock{drawX_, drawY_, drawCapacity_}, fill_,
                SnapLines{snapX_, snapY_, selectable_, snapCapacity_}, Window{0, 100, 0, 100}, record, status);
    }
    void draw(int32_t& status) { draw(status, graphic_); }

    // Writes a line graphics file of the elements (layer: kind -1, no points).
    static void writeFile(const std::string& file, const std::vector<Element>& elements) {
        int32_t status = 0;
        for (const auto& e : elements) {
            int32_t pen = e.pen;
            TLV::ISOBLNWT(file, e.np, pen, e.value, e.colour, e.type, e.kind, e.text, e.x, e.y, status);
            ASSERT_EQ(status, 0);
        }
        int32_t pen = 0;
        TLV::ISOBLNWT(file, 0, pen, 0.0f, 0, 0, 0, "", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    static Element line(std::vector<double> x, std::vector<double> y) {
        Element e;
        e.np = static_cast<int32_t>(x.size());
        e.pen = 1;
        e.value = -1e38f;
        e.colour = 1;
        e.type = 1;
        e.x = std::move(x);
        e.y = std::move(y);
        return e;
    }
    static Element layer(const std::string& name) {
        Element e;
        e.kind = -1;
        e.text = name;
        return e;
    }
    // The drawable elements of a block with their layers.
    static std::vector<Element> blockElements(std::span<const double> xs, std::span<const double> ys) {
        std::vector<Element> out;
        int32_t position = 0, status = 0;
        std::vector<double> x(500), y(500);
        for (;;) {
            Element e;
            TLV::ISOBLKRD(xs, ys, position, e, x, y, 500, status);
            EXPECT_EQ(status, 0);
            if (e.np <= 0) break;
            e.layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            e.x.assign(x.begin(), x.begin() + e.np);
            e.y.assign(y.begin(), y.begin() + e.np);
            out.push_back(e);
        }
        return out;
    }
    static std::vector<Element> fileElements(const std::string& file) {
        std::vector<Element> out;
        std::string name = file;
        std::vector<double> x(500), y(500);
        for (;;) {
            Element e;
            int32_t status = 0;
            TLV::ISOBLNRD(name, e.np, e.pen, e.value, e.colour, e.type, e.kind, e.text, x, y, status);
            EXPECT_EQ(status, 0);
            if (e.np <= 0) break;
            e.layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            e.x.assign(x.begin(), x.begin() + e.np);
            e.y.assign(y.begin(), y.begin() + e.np);
            out.push_back(e);
        }
        return out;
    }
    // The draw dialog: an object of the kind with its fields, then OK.
    void object(int32_t kindBox, const std::vector<std::pair<int32_t, std::string>>& fields) {
        if (kindBox != 0) check(kindBox, true);
        for (const auto& [field, text] : fields) type(field, text);
        ok();
    }
    void finish() { press(2); }
    bool comment(std::span<const double> xs, std::span<const double> ys, const std::string& line) {
        for (size_t at = 0; at + 9 < xs.size();) {
            const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs, at);
            if (GRAFBLOCK::isEndHeader(h)) return false;
            if (h.kind == GRAFBLOCK::kCommentKind) {
                if (FIXEDTEXT::trimRight(GRAFBLOCK::readComment(xs, ys, at)) == line) return true;
                at += 9;
                continue;
            }
            at += 4 + 4 * static_cast<size_t>(GRAFBLOCK::textBlocks(h.kind, h.pen)) +
                  (h.kind == -1 ? 0 : static_cast<size_t>(h.np));
        }
        return false;
    }

    std::string graphic_;
    std::vector<double> shownX_, shownY_, drawX_, drawY_, snapX_, snapY_, pointX_, pointY_;
    std::vector<double> labelX_, labelY_, rasterX_, rasterY_;
    std::vector<uint8_t> selectable_;
    int32_t shownFill_ = 0, fill_ = 0, snapCapacity_ = 200, drawCapacity_ = 4000;
};

// A map drawing from the start to the saved file: snap lines less the
// drawing shift, the layer asked, one line captured from its template,
// saved as "plan.drw" (points with the shift added back) and appended to
// the shown graphic as the edit layer; the drawing block is empty again.
TEST_F(Drawing, MapDrawingIsSavedAndAppended) {
    TLV::BLOCK.originX = 1000.0;
    TLV::BLOCK.originY = 2000.0;
    writeFile((dir() / "plan.eds").string(),
              {line({1010, 1020}, {2030, 2040}), line({1000, 1001, 1002}, {2000, 2000, 2001})});
    g_script.affirm = {true};        // save in layers
    g_script.texts = {"roads", "="};  // the layer; the save name as offered
    select(1036, 4);                 // colour 3
    select(1034, 7);                 // line type 9
    type(1038, "2");
    type(1037, "7.5");
    type(1019, "ditch");
    ok();
    finish();
    int32_t status = 9;
    draw(status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());

    // Snap lines: header slots and points less the shift, then the end.
    const std::vector<double> sx{2.5, 10, 20, 3.5, 0, 1, 2, 0.5};
    const std::vector<double> sy{0.5, 30, 40, 0.5, 0, 0, 1, 0.5};
    for (size_t k = 0; k < sx.size(); ++k) {
        EXPECT_DOUBLE_EQ(snapX_[k], sx[k]) << k;
        EXPECT_DOUBLE_EQ(snapY_[k], sy[k]) << k;
    }
    EXPECT_TRUE(VIEW.snapLines);
    ASSERT_EQ(g_script.snapSlots.size(), 1u);
    EXPECT_EQ(g_script.snapSlots[0], 8);
    EXPECT_STREQ(g_script.digitiser, "map");

    // The questions, and the template the digitiser was handed.
    ASSERT_EQ(g_script.questions.size(), 1u);
    EXPECT_EQ(g_script.questions[0], "Do you want to save the graphic in layers");
    EXPECT_EQ(g_script.prompts, (std::vector<std::string>{"Layer:", "Save as"}));
    EXPECT_EQ(g_script.defaults[1], (dir() / "plan.drw").string());
    ASSERT_EQ(g_script.templates.size(), 1u);
    const GRAFBLOCK::Header& t = g_script.templates[0];
    EXPECT_EQ(t.np, 0);
    EXPECT_EQ(t.pen, 2);
    EXPECT_FLOAT_EQ(t.value, 7.5f);
    EXPECT_EQ(t.first, 3);
    EXPECT_EQ(t.second, 9);
    EXPECT_EQ(t.kind, 0);
    EXPECT_EQ(t.mark, 1);
    EXPECT_EQ(t.textLength, 5);
    EXPECT_EQ(FIXEDTEXT::trimRight(g_script.templateTexts[0]), "ditch");

    // The saved drawing: its layer, the line with the shift added back.
    const auto saved = fileElements((dir() / "plan.drw").string());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].layer, "roads");
    EXPECT_EQ(saved[0].pen, 2);
    EXPECT_EQ(saved[0].colour, 3);
    EXPECT_EQ(saved[0].type, 9);
    EXPECT_EQ(saved[0].x, (std::vector<double>{1010, 1030, 1050}));
    EXPECT_EQ(saved[0].y, (std::vector<double>{2020, 2040, 2020}));

    // The shown graphic: the frame, then the edit layer with the line.
    const auto shown = blockElements(shownX_, shownY_);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].layer, "roads");
    EXPECT_EQ(shown[1].x, (std::vector<double>{10, 30, 50}));
    EXPECT_EQ(FIXEDTEXT::trimRight(shown[1].text), "ditch");
    EXPECT_TRUE(comment(shownX_, shownY_, "*file: iso.edt"));
    // The drawing block is empty, drawing ends with the menus enabled.
    EXPECT_EQ(fill_, 0);
    EXPECT_TRUE(GRAFBLOCK::isEndHeader(GRAFBLOCK::readHeader(drawX_, 0)));
    EXPECT_FALSE(TLV::REQUESTS.draw);
}

// The layer questions: a named layer of the "edm" file is offered (no:
// another name is asked with the layer's name shown); no to saving in
// layers turns the questions off for the rest of the run.
TEST_F(Drawing, LayerQuestions) {
    writeFile((dir() / "plan.edm").string(), {layer("wells"), line({0, 1}, {0, 1})});
    for (int32_t language : {1, 2}) {
        INSTALL.language = language;
        g_script = Script{};
        g_script.affirm = {false};
        g_script.texts = {"pumps"};
        finish();
        int32_t status = 9;
        draw(status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(g_script.questions[0], language == 1 ? "Do you want to save the graphic in layer wells"
                                                       : "Wollen Sie die Grafik in Layer wells speichern");
        EXPECT_EQ(g_script.defaults[0], "wells");
        // Nothing stored: no save question, the layer stays in the
        // drawing block behind its fill position.
        EXPECT_EQ(g_script.prompts, (std::vector<std::string>{"Layer:"}));
        EXPECT_GT(fill_, 0);
        EXPECT_EQ(blockElements(shownX_, shownY_).size(), 1u);
        fill_ = 0;
    }
    // Without a layer file: no to saving in layers asks no more.
    std::filesystem::remove(dir() / "plan.edm");
    INSTALL.language = 2;
    g_script = Script{};
    g_script.affirm = {false};
    finish();
    finish();
    int32_t status = 9;
    draw(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_script.questions, (std::vector<std::string>{"Wollen Sie die Grafik in Layern speichern"}));
    EXPECT_FALSE(askLayers());
    draw(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_script.questions.size(), 1u);
    EXPECT_FALSE(VIEW.snapLines);
    EXPECT_DOUBLE_EQ(snapX_[0], 0.5);
}

// Observation wells: the pen-size layer ahead of the template, the
// attribute code by the text and the Ascii fields, the attribute texts.
TEST_F(Drawing, ObservationWellTemplates) {
    g_script.affirm = {false};
    struct Case {
        std::string id, text, ascii1, ascii2;
        const char* pen;
        int32_t code, extras;
    };
    const std::vector<Case> cases = {
        {"-4", "W1", "left", "right", "p2.5", -3, 2},
        {"7", "W2", "", "right", "p5", 1, 0},   // second field ignored without the first
        {"1", "W3", "top", "", "p1", 2, 1},
        {"-2", "", "left", "right", "p1.5", 0, 0},  // no text: no attributes
    };
    for (const auto& c : cases) {
        check(1032, true);
        type(1038, c.id);
        if (!c.text.empty()) type(1019, c.text);
        if (!c.ascii1.empty()) type(1040, c.ascii1);
        if (!c.ascii2.empty()) type(1041, c.ascii2);
        ok();
    }
    finish();
    g_script.texts = {" "};  // no save
    int32_t status = 9;
    draw(status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g_script.templates.size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(g_script.templates[k].kind, 2);
        EXPECT_EQ(g_script.templates[k].pen, cases[k].code);
    }
    // Read back: each well behind its pen layer, with its attribute texts.
    const auto shown = blockElements(shownX_, shownY_);
    ASSERT_EQ(shown.size(), 1u + cases.size());
    EXPECT_EQ(shown[1].pen, -3);
    // The pen-size layer of the first well, straight from the block.
    bool found = false;
    const std::string code = std::string(1, kEsc) + "p2.5";
    for (size_t at = 0; at + 4 < shownX_.size(); ++at) {
        const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(shownX_, at);
        if (h.kind == -1 && h.mark == 1 && h.textLength == 5 &&
            GRAFBLOCK::getText(shownY_, at, 5) == code) {
            found = true;
            break;
        }
    }
    EXPECT_TRUE(found);
    // A blank answer to "Save as" saves nothing and is no failure.
    EXPECT_FALSE(std::filesystem::exists(dir() / "plan.drw"));
    EXPECT_TRUE(boxTexts().empty());
}

// A text without a value gets the height factor 1, and the dialog keeps it.
TEST_F(Drawing, TextWithoutValueGetsFactorOne) {
    g_script.affirm = {false};
    g_script.texts = {" "};
    check(1033, true);
    type(1019, "Name");
    ok();
    finish();
    int32_t status = 9;
    draw(status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g_script.templates.size(), 1u);
    EXPECT_EQ(g_script.templates[0].kind, 3);
    EXPECT_FLOAT_EQ(g_script.templates[0].value, 1.0f);
}

// A diagram: the axis layer ahead of the drawing, snap points mapped to
// page coordinates of their axis, the digitiser chosen by the record.
TEST_F(Drawing, DiagramAndTimeGraphDigitisers) {
    writeFile((dir() / "plan.eds").string(), {layer(std::string(1, kEsc) + "z"), line({1, 2}, {3, 4})});
    TLV::PLOT.plotKind[4] = 1;
    COMPOSE::PAGE.currentValueAxis = 1;
    COMPOSE::PAGE.xAxis = {2.0, 10.0};
    COMPOSE::PAGE.yAxis = {3.0, 20.0};
    COMPOSE::PAGE.zAxis = {5.0, 30.0};
    std::vector<std::byte> record(64, std::byte{0});
    const float title = 1.5f;
    std::memcpy(record.data() + 12, &title, 4);
    g_script.affirm = {false};
    g_script.texts = {" "};
    ok();
    finish();
    int32_t status = 9;
    draw(status, graphic_, record);
    ASSERT_EQ(status, 0);
    EXPECT_STREQ(g_script.digitiser, "diagram");
    EXPECT_DOUBLE_EQ(snapX_[1], 12.0);
    EXPECT_DOUBLE_EQ(snapY_[1], 45.0);  // second axis: 30 + 5 x 3
    EXPECT_DOUBLE_EQ(snapX_[2], 14.0);
    EXPECT_DOUBLE_EQ(snapY_[2], 50.0);
    // The appended drawing lies in the axis layer ESC "y".
    const auto shown = blockElements(shownX_, shownY_);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].layer, std::string(1, kEsc) + "y");

    // A record whose fourth word is 0: the time-graph digitiser.
    std::fill(record.begin(), record.end(), std::byte{0});
    ok();
    finish();
    g_script.texts = {" "};
    draw(status, graphic_, record);
    ASSERT_EQ(status, 0);
    EXPECT_STREQ(g_script.digitiser, "time graph");
}

// A save that fails twice, or is given up after a failure, keeps the
// drawing in the shown graphic and says it was not saved.
TEST_F(Drawing, FailedSaveKeepsTheDrawing) {
    const std::string missing = (dir() / "no" / "such" / "x.drw").string();
    for (int32_t round : {0, 1}) {
        SCOPED_TRACE(round);
        g_script = Script{};
        g_script.affirm = {false};
        g_script.texts = {missing, round == 0 ? missing : std::string(" ")};
        ok();
        finish();
        int32_t status = 9;
        draw(status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(g_script.prompts, (std::vector<std::string>{"Save as", "Save as"}));
        EXPECT_EQ(g_script.defaults[1], missing);
        EXPECT_TRUE(boxShown("The drawing was not saved; it stays in the graphic"));
        EXPECT_EQ(blockElements(shownX_, shownY_).size(), 2u + static_cast<size_t>(round));
        EXPECT_EQ(fill_, 0);
        EXPECT_FALSE(TLV::REQUESTS.draw);
    }
}

// A name that leaves no file name ahead of its extension is refused before
// anything is asked or written; a blank name draws without side files.
TEST_F(Drawing, ShortNamesAreRefusedBlankNameHasNoFiles) {
    for (const std::string& name : std::vector<std::string>{"a.l", "lin", (dir() / "lin").string(), (dir() / "abc").string()}) {
        SCOPED_TRACE(name);
        ERRORLOGMOD::state().traceback = {};
        int32_t status = 0;
        draw(status, name);
        EXPECT_GT(status, 0);
        EXPECT_EQ(tracebackNames(), (std::vector<std::string>{"isodraw"}));
        EXPECT_TRUE(g_script.questions.empty());
        EXPECT_EQ(fill_, 0);
    }
    EXPECT_TRUE(boxShown("The graphic name is too short for its side files"));

    g_script.affirm = {false};
    g_script.texts = {" "};
    ok();
    finish();
    int32_t status = 9;
    draw(status, "   ");
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(VIEW.snapLines);
    EXPECT_DOUBLE_EQ(snapX_[0], 0.5);
    EXPECT_EQ(g_script.defaults.back(), "");
}

// Snap lines beyond the capacity: the message once, the lines before kept.
TEST_F(Drawing, SnapOverflowKeepsEarlierLines) {
    writeFile((dir() / "plan.eds").string(),
              {line({1, 2}, {1, 2}), line({3, 4, 5}, {3, 4, 5}), line({6, 7}, {6, 7})});
    snapCapacity_ = 6;
    g_script.affirm = {false};
    finish();
    int32_t status = 9;
    draw(status);
    ASSERT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(snapX_[0], 2.5);
    EXPECT_DOUBLE_EQ(snapX_[3], 0.5);  // the end slot after the first line
    EXPECT_TRUE(VIEW.snapLines);
    size_t shown = 0;
    for (const auto& t : boxTexts())
        if (t.find("has too many points") != std::string::npos) ++shown;
    EXPECT_EQ(shown, 1u);
}

// Without a stand-in the drawing routine hands the object to the map's own
// digitiser (ISODIGI), whose failure (here: no work area for its backup of
// the shown block) it passes on with its own name; the shown block keeps
// its one element.
TEST_F(Drawing, WithoutAStandInTheMapsOwnDigitiserCaptures) {
    drawStandIns() = DrawStandIns{};
    g_script.affirm = {false};
    ok();
    int32_t status = 0;
    draw(status);
    EXPECT_GT(status, 0);
    const auto names = traceback();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "isodigi");
    EXPECT_EQ(names.back(), "isodraw");
    EXPECT_EQ(blockElements(shownX_, shownY_).size(), 1u);
}

// A drawing block without room for the next template: the drawing ends
// with the objects captured before, which are saved and appended.
TEST_F(Drawing, FullDrawingBlockEndsTheDrawing) {
    drawCapacity_ = 23;  // the title comment, one line of 3 points, no more
    g_script.affirm = {false};
    g_script.texts = {" "};
    ok();
    ok();  // a second line: no room for its template
    int32_t status = 9;
    draw(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g_script.calls, 1);
    EXPECT_TRUE(boxShown("The graphic is too complex"));
    EXPECT_EQ(blockElements(shownX_, shownY_).size(), 2u);
    EXPECT_EQ(fill_, 0);
}

}  // namespace
