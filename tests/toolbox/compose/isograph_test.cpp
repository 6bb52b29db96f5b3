// The graphic display dispatcher: graphic blocks written by the block
// writer into the work area's isoxgraf and isoygraf, shown through viewer
// hooks of the test that record what they receive. One table of comment
// lines and frame elements: the plot kinds run, the type code, the
// exaggeration, the title and section heading, the axis labels, the time
// origin of a calendar axis (worked by hand) and the second value axis;
// then the failures: a viewer that is not available, a viewer that fails,
// a graphic block that is not defined.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/store/area.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/compose/isograph.h"
#include "foundation/store/memory.h"
#include "tests/support/page_fixture.h"
#include "toolbox/compose/pagefurniture.h"
#include "foundation/register/arrays.h"

namespace {

using namespace TLV;
using COMPOSE::GraphicView;
using COMPOSE::PAGE;

// What the viewers saw, in the order they ran.
struct Seen {
    std::string kinds;
    std::vector<GraphicView> views;
    std::vector<int32_t> axes;
    int32_t fail = 0;  // status the viewers return
};
Seen g_seen;

void record(const char* kind, GraphicView& v, int32_t& status) {
    g_seen.kinds += kind;
    g_seen.views.push_back(v);
    g_seen.axes.push_back(PAGE.currentValueAxis);
    status = g_seen.fail;
}

// An element to write: points, value, text, and a layer switch before it.
struct Element {
    std::vector<double> x, y;
    float value = -1.0e38f;
    std::string text;
    std::string layerBefore;
};

class Isograph : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        openStore(16);
        if (HasFatalFailure()) return;
        g_seen = Seen{};
        COMPOSE::resetViewerServices();
        auto& s = COMPOSE::viewerServices();
        s.map = [](GraphicView& v, int32_t& st) { record("K", v, st); };
        s.section = [](GraphicView& v, int32_t& st) { record("C", v, st); };
        s.timeGraph = [](GraphicView& v, int32_t& st) { record("G", v, st); };
        s.timePlot = [](GraphicView& v, int32_t& st) { record("P", v, st); };
        s.diagram = [](GraphicView& v, int32_t& st) { record("D", v, st); };
        setGraphicFileName("/p/graphic.tlv");
    }
    void TearDown() override {
        COMPOSE::resetViewerServices();
        PageFixture::TearDown();
    }
    // Writes the comment lines and elements as a graphic block into the
    // work area's isoxgraf and isoygraf.
    void block(const std::vector<std::string>& comments, const std::vector<Element>& elements) {
        std::vector<double> xs(2000, 0.0), ys(2000, 0.0);
        LINEFILES.comments = static_cast<int32_t>(comments.size());
        for (size_t k = 0; k < comments.size(); ++k) LINEFILES.comment[k] = FIXEDTEXT::fit(comments[k], 72);
        int32_t position = 0, status = 0;
        for (const Element& e : elements) {
            if (!e.layerBefore.empty()) {
                ISOBLKWT(xs, ys, position, {0, 0, 0.0f, 0, 0, -1, std::string(e.layerBefore)}, {}, {}, 2000,
                         status);
                ASSERT_EQ(status, 0);
            }
            ISOBLKWT(xs, ys, position, {static_cast<int32_t>(e.x.size()), 1, e.value, 1, 0, 0, e.text}, e.x,
                     e.y, 2000, status);
            ASSERT_EQ(status, 0);
        }
        int32_t index = 0;
        for (const char* name : {ARR::isoxgraf, ARR::isoygraf}) {
            MEMDEF(name, MEMORYMOD::kDouble, 8, 2000, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
            auto view = MEMORYMOD::lockView<double>(name, status);
            ASSERT_EQ(status, 0);
            const auto& from = name == std::string(ARR::isoxgraf) ? xs : ys;
            std::copy(from.begin(), from.end(), view.begin());
        }
        LINEFILES.comments = 0;
    }
    static Element frame(double x0, double x1, double y0, double y1, std::string text = "", float value = -1.0e38f) {
        return Element{{x0, x1, x1, x0, x0}, {y0, y0, y1, y1, y0}, value, std::move(text), ""};
    }
    void show(int32_t& status) {
        std::vector<double> s1(10), s2(10);
        COMPOSE::ISOGRAPH(s1, s2, 10, status);
    }
};

TEST_F(Isograph, KindsAndValuesFromCommentLinesAndFrame) {
    struct Case {
        std::string name;
        std::vector<std::string> comments;
        std::vector<Element> elements;
        std::string kinds;
        int32_t type;
        float exaggeration;
        std::string title;
        std::string sectionTitle;
    };
    const Case cases[] = {
        {"no comments: a map", {}, {frame(10, 20, 30, 50)}, "K", 1, 1.0f, "", ""},
        {"frame ohne", {}, {frame(10, 20, 30, 50, "ohne")}, "K", 3, 1.0f, "", ""},
        {"frame v", {}, {frame(10, 20, 30, 50, "v")}, "K", 2, 1.0f, "", ""},
        {"cut 10", {"*cut: 10"}, {frame(0, 2500, 500, 1500)}, "C", 1, 10.0f, "", ""},
        {"cut without number", {"*cut: abc"}, {frame(0, 2500, 500, 1500)}, "C", 1, 1.0f, "", ""},
        {"title after blanks", {"*title:     Heads 2020"}, {frame(0, 1, 0, 1)}, "K", 1, 1.0f, "Heads 2020", ""},
        {"heading before title",
         {"*cut: 5", "*Schnitt von A nach B", "*title: Profile"},
         {frame(0, 1, 0, 1)},
         "C",
         1,
         5.0f,
         "Profile",
         "Schnitt von A nach B"},
        {"heading after title",
         {"*title: Profile", "*Cross section from A to B", "*cut: 2"},
         {frame(0, 1, 0, 1)},
         "C",
         1,
         2.0f,
         "Profile",
         ""},
        {"blank title, heading", {"*title:", "*Schnitt von X"}, {frame(0, 1, 0, 1)}, "K", 1, 1.0f, "", "Schnitt von X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_seen = Seen{};
        block(c.comments, c.elements);
        int32_t status = -1;
        show(status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(g_seen.kinds, c.kinds);
        EXPECT_EQ(LAYERS.gridState.load(), c.type);
        ASSERT_FALSE(g_seen.views.empty());
        const GraphicView& v = g_seen.views[0];
        EXPECT_FLOAT_EQ(v.exaggeration, c.exaggeration);
        EXPECT_FLOAT_EQ(DRAW.verticalExaggeration, c.exaggeration);
        EXPECT_EQ(FIXEDTEXT::trimRight(COMPOSE::graphicTitle()), c.title);
        EXPECT_EQ(FIXEDTEXT::trimRight(v.sectionTitle), c.sectionTitle);
        EXPECT_EQ(v.name.size(), 256u);
        EXPECT_EQ(FIXEDTEXT::trimRight(v.name), "/p/graphic.tlv");
        EXPECT_EQ(v.pointsX.size(), 32767u);
        EXPECT_EQ(v.capacity, 2000);
        EXPECT_EQ(g_seen.axes[0], 0);
        EXPECT_EQ(DRAW.device, kDeviceScreen);
        EXPECT_FALSE(PAGE.screenPageOpen);
        EXPECT_DOUBLE_EQ(PAGE.extentX0, c.elements[0].x[0]);
        EXPECT_DOUBLE_EQ(PAGE.extentY1, c.elements[0].y[2]);
        // The block of the point buffers is closed again.
        EXPECT_EQ(AREA::state().depth, 1);
        MEMDEL(MEMNR(ARR::isoxgraf), status);
        MEMDEL(MEMNR(ARR::isoygraf), status);
    }
}

TEST_F(Isograph, TimeGraphsAndDiagrams) {
    // A calendar time axis from 1 January 2000: 36524 days after 1 January
    // 1900, which counts as 86400 s.
    block({"*tdim: k 01.01.2000", "*ydim: head [m]"}, {frame(0, 86400 * 10, 90, 100, "0.5", 2.0f)});
    int32_t status = -1;
    show(status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g_seen.kinds, "P");
    GraphicView v = g_seen.views[0];
    EXPECT_EQ(v.timeUnit, "k   ");
    EXPECT_DOUBLE_EQ(v.timeOrigin, 36525.0 * 86400.0);
    EXPECT_EQ(FIXEDTEXT::trimRight(v.yLabel), "head [m]");
    EXPECT_FLOAT_EQ(v.firstMax, 864000.0f);
    EXPECT_FLOAT_EQ(v.valueMin, 90.0f);
    // The frame's value replaces the step of its text in time graphs.
    EXPECT_FLOAT_EQ(v.valueStep, 2.0f);
    EXPECT_EQ(g_seen.axes[0], 1);
    EXPECT_EQ(PAGE.dimensionCount, 0);
    MEMDEL(MEMNR(ARR::isoxgraf), status);
    MEMDEL(MEMNR(ARR::isoygraf), status);

    // A second value axis after the layer switch to it: kind G, its range
    // and step from the second frame, the extent widened by it.
    g_seen = Seen{};
    Element second = frame(-5, 120, 0, 40, "10");
    second.layerBefore = "\x1bz";
    block({"*tdim: d", "*ydim: head", "*zdim: flow"}, {frame(0, 100, 90, 100, "1"), second});
    show(status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g_seen.kinds, "G");
    v = g_seen.views[0];
    EXPECT_EQ(v.timeUnit, "d   ");
    EXPECT_DOUBLE_EQ(v.timeOrigin, 0.0);
    EXPECT_EQ(FIXEDTEXT::trimRight(v.zLabel), "flow");
    EXPECT_FLOAT_EQ(v.valueStep, 1.0f);
    EXPECT_FLOAT_EQ(v.secondStep, 10.0f);
    EXPECT_FLOAT_EQ(v.secondMin, 0.0f);
    EXPECT_FLOAT_EQ(v.secondMax, 40.0f);
    EXPECT_DOUBLE_EQ(PAGE.extentX0, -5.0);
    EXPECT_DOUBLE_EQ(PAGE.extentX1, 120.0);
    MEMDEL(MEMNR(ARR::isoxgraf), status);
    MEMDEL(MEMNR(ARR::isoygraf), status);

    // Without the layer switch the second range stays open.
    g_seen = Seen{};
    block({"*tdim: d", "*zdim: flow"}, {frame(0, 100, 90, 100, "1"), frame(-5, 120, 0, 40, "10")});
    show(status);
    v = g_seen.views.at(0);
    EXPECT_FLOAT_EQ(v.secondMin, 1.0e38f);
    EXPECT_FLOAT_EQ(v.secondMax, -1.0e38f);
    MEMDEL(MEMNR(ARR::isoxgraf), status);
    MEMDEL(MEMNR(ARR::isoygraf), status);

    // A diagram, and a "*zdim:" line before "*tdim:", which leaves both
    // time graph kinds: the viewers run one after another.
    g_seen = Seen{};
    block({"*xdim: distance", "*ydim: head"}, {frame(0, 100, 90, 100, "5", 3.0f)});
    show(status);
    EXPECT_EQ(g_seen.kinds, "D");
    EXPECT_EQ(FIXEDTEXT::trimRight(g_seen.views.at(0).xLabel), "distance");
    // The diagram keeps the step of its text.
    EXPECT_FLOAT_EQ(g_seen.views.at(0).valueStep, 5.0f);
    MEMDEL(MEMNR(ARR::isoxgraf), status);
    MEMDEL(MEMNR(ARR::isoygraf), status);
    g_seen = Seen{};
    block({"*zdim: flow", "*tdim: d"}, {frame(0, 100, 90, 100)});
    show(status);
    EXPECT_EQ(g_seen.kinds, "GP");
}

TEST_F(Isograph, FailuresEndTheCall) {
    // A viewer this program does not have.
    block({"*xdim: x"}, {frame(0, 1, 0, 1)});
    COMPOSE::viewerServices().diagram = nullptr;
    int32_t status = 0;
    show(status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback(), std::vector<std::string>{"isograph"});
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("viewer of plot kind D"), std::string::npos);
    EXPECT_EQ(AREA::state().depth, 1);
    // A viewer that fails: the later kinds do not run.
    CATCLS();
    g_seen = Seen{};
    g_seen.fail = 1;
    MEMDEL(MEMNR(ARR::isoxgraf), status);
    MEMDEL(MEMNR(ARR::isoygraf), status);
    block({"*cut: 2", "*xdim: x"}, {frame(0, 1, 0, 1)});
    COMPOSE::viewerServices().diagram = [](GraphicView& v, int32_t& st) { record("D", v, st); };
    show(status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(g_seen.kinds, "C");
    EXPECT_EQ(traceback(), std::vector<std::string>{"isograph"});
    // No graphic block.
    CATCLS();
    MEMDEL(MEMNR(ARR::isoxgraf), status);
    MEMDEL(MEMNR(ARR::isoygraf), status);
    show(status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback().back(), "isograph");
    // The store's message of a catalogue number out of range.
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("incorrect field number"), std::string::npos);
}

}  // namespace
