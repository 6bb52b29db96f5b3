// The map redraw run headless on a recording device (what reaches the
// device, in order, with the export values of each element), on the screen
// raster and on the object file, EPS and DXF plot files, the latter read
// back by Ghostscript and GDAL.
#include <gtest/gtest.h>

#include <array>

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "tests/support/picture_check.h"
#include "tests/support/dgn_seed.h"
#include "toolbox/display/display_state.h"
#include "toolbox/display/display_install.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/plotdev/grdprim.h"
#include "toolbox/plotdev/grnprim.h"
#include "toolbox/plotdev/grvprim.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/display/isoshuk.h"
#include "toolbox/display/label_placement.h"
#include "tests/support/page_fixture.h"
#include "tests/support/plot_readers.h"
#include "tests/support/value_labels.h"
#include "tests/support/sample_object.h"
#include "tests/support/screen_recorder.h"
#include "tests/support/section_exports.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace TLV;
using DISPLAY::MAPREDRAW;

struct Element {
    int32_t np, pen, colour, type, kind;
    float value;
    std::string text;
    std::vector<double> x, y;
    std::string comment = {};
};

// What the recording device received, in order.
struct Op {
    std::string what;  // "pixels", "line", "dash", "fill", "symbol", "text", "rect", "marker"
    int32_t n = 0, colour = 0;
    std::vector<double> x, y;
    float size = 0.0f;
    int32_t symbol = 0;
    std::string text;
    double dxfValue = 0.0;
    int32_t layer = 0;
    // The ArcView attribute record when the operation reached the device.
    std::string arcName, arcText;
    double arcValue = 0.0;
    std::vector<std::string> arcAttributes;
};
void noteArcRecord(Op& o) {
    const PLOTDEV::ArcObject& a = PLOTDEV::ARCDEV.object;
    o.arcName = FIXEDTEXT::trimRight(a.labelName);
    o.arcText = FIXEDTEXT::trimRight(a.text);
    o.arcValue = a.value;
    for (const std::string& t : a.attributes) o.arcAttributes.push_back(FIXEDTEXT::trimRight(t));
    o.layer = DRAW.plotLayers.current;
}
std::vector<Op>& ops() {
    static std::vector<Op> o;
    return o;
}
Op op(const char* what, std::span<const double> x, std::span<const double> y, int32_t n) {
    Op o;
    o.what = what;
    o.n = n;
    o.x.assign(x.begin(), x.begin() + n);
    o.y.assign(y.begin(), y.begin() + n);
    o.dxfValue = MAPREDRAW.dxfValue;
    o.layer = DRAW.plotLayers.current;
    return o;
}

const PlotDevice& recordingDevice() {
    static PlotDevice d = [] {
        PlotDevice r;
        r.open = [](int32_t, int32_t& status) { status = 0; };
        r.stop = [] {};
        r.colour = [](int32_t) {};
        r.lineWidth = [](float) {};
        r.textHeight = [](float) {};
        r.convertText = [](std::string_view in, std::string& out) { out = std::string(in); };
        r.polyline = [](int32_t n, std::span<const double> x, std::span<const double> y) {
            ops().push_back(op("line", x, y, n));
        };
        r.dashed = [](int32_t n, std::span<const double> x, std::span<const double> y) {
            ops().push_back(op("dash", x, y, n));
        };
        r.fill = [](std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t,
                    int32_t) {
            Op o = op("fill", x, y, n);
            o.colour = colour;
            ops().push_back(o);
        };
        r.rectangle = [](std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t) {
            Op o = op("rect", x, y, 2);
            o.colour = colour;
            ops().push_back(o);
        };
        r.marker = [](double x, double y, int32_t, int32_t colour) {
            Op o;
            o.what = "marker";
            o.x = {x};
            o.y = {y};
            o.colour = colour;
            ops().push_back(o);
        };
        r.symbol = [](double x, double y, int32_t number, float size, int32_t colour) {
            Op o;
            o.what = "symbol";
            o.x = {x};
            o.y = {y};
            o.symbol = number;
            o.size = size;
            o.colour = colour;
            noteArcRecord(o);
            ops().push_back(o);
        };
        r.character = [](double, double, float, float, float, char, int32_t) {};
        r.text = [](double x, double y, float, int32_t, std::string_view text, int32_t colour) {
            Op o;
            o.what = "text";
            o.x = {x};
            o.y = {y};
            o.text = FIXEDTEXT::trimRight(text);
            o.colour = colour;
            o.dxfValue = MAPREDRAW.dxfValue;
            noteArcRecord(o);
            ops().push_back(o);
        };
        r.pixels = [](int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour) {
            Op o = op("pixels", x, y, n);
            o.colour = colour;
            ops().push_back(o);
        };
        r.pixelRun = [](int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour) {
            Op o = op("pixels", x, y, 2);
            o.n = n;
            o.colour = colour;
            ops().push_back(o);
        };
        return r;
    }();
    return d;
}

PLOTDEV::BlockWalk withoutLayer();

class MapRedraw : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        ops().clear();
        GRWINDOW();
        xs_.assign(kSlots, 0.0);
        ys_.assign(kSlots, 0.0);
        lx_.assign(1000, 0.0);
        ly_.assign(1000, 0.0);
        wx_.assign(1000, 0.0);
        wy_.assign(1000, 0.0);
        rx_.assign(100, 0.0);
        ry_.assign(100, 0.0);
    }
    void TearDown() override {
        if (savedNumber_ != 0) graphicsServices().devices[static_cast<size_t>(savedNumber_)] = saved_;
        PageFixture::TearDown();
    }
    void build(const std::vector<Element>& elements) {
        int32_t position = 0, status = 0;
        for (const Element& e : elements) {
            if (!e.comment.empty()) {
                LINEFILES.comments = 1;
                LINEFILES.comment[0] = FIXEDTEXT::fit(e.comment, 72);
            }
            ISOBLKWT(xs_, ys_, position, {e.np, e.pen, e.value, e.colour, e.type, e.kind, e.text}, e.x, e.y,
                     kSlots, status);
            ASSERT_EQ(status, 0);
        }
    }
    void redraw(const std::string& name, double x0, double x1, double y0, double y1, int32_t& status) {
        DISPLAY::Window view{x0, x1, y0, y1};
        DISPLAY::ISOSHUK(DISPLAY::GraphicArrays{name, xs_, ys_, kSlots, lx_, ly_, 1000, wx_, wy_, 1000, rx_, ry_,
                                                static_cast<int32_t>(rx_.size())},
                         view, status);
    }
    // The screen page first (it fixes the scale), then the recording
    // device in place of the DXF device.
    void recorded(double x0, double x1, double y0, double y1, bool dxfValueText = true,
                  int32_t device = kDeviceDxf) {
        int32_t status = -1;
        DRAW.device = kDeviceScreen;
        redraw(file("plan.tlv"), x0, x1, y0, y1, status);
        ASSERT_EQ(status, 0);
        savedNumber_ = device;
        saved_ = graphicsServices().devices[static_cast<size_t>(device)];
        graphicsServices().devices[static_cast<size_t>(device)] = &recordingDevice();
        DRAW.device = device;
        DRAW.page = DRAW.plan;
        GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
        ops().clear();
        MAPREDRAW.dxfValueText = dxfValueText;
        DRAW.plotLayers.current = 0;
        redraw(file("plan.tlv"), x0, x1, y0, y1, status);
        ASSERT_EQ(status, 0);
        GRASTP();
        DRAW.device = kDeviceScreen;
    }
    // The map of the window given to the DXF device, its elements without
    // layer names on the layer tlvself, at the letters the page takes.
    void toDxf(double x0, double x1, double y0, double y1, int32_t& status) {
        DRAW.device = kDeviceDxf;
        DRAW.page = DRAW.plan;
        PLOTDEV::GRDLAYER(false, withoutLayer(), status);
        if (status != 0) return;
        GRAOPIWS(0, status);
        if (status != 0) return;
        redraw(file("plan.tlv"), x0, x1, y0, y1, status);
        GRASTP();
    }
    // The map of the window on a plot file's device (plan.eps, plan.gl2) at
    // the page's letters.
    void toPlotFile(int32_t device, double x0, double x1, double y0, double y1, int32_t& status) {
        DRAW.device = device;
        DRAW.page = DRAW.plan;
        setGraphicFileName(file("plan.tlv"));
        GRAOPIWS(0, status);
        if (status != 0) return;
        redraw(file("plan.tlv"), x0, x1, y0, y1, status);
        GRASTP();
    }
    // The map of the window given to the DGN device, into the file dgn:
    // a seed beside the plot, the results folder for the colour table, its
    // elements without layer names on the layer tlvself.
    void toDgn(const std::string& dgn, double x0, double x1, double y0, double y1, int32_t& status) {
        const std::string folder = std::filesystem::path(file("plan.tlv")).parent_path().string();
        std::ofstream(file("filname")) << "geoout   " << folder << "\n";
        resetFilename();
        writeMetreSeed(file("seed_v7.dgn"));
        DRAW.device = kDeviceDgn;
        DRAW.page = DRAW.plan;
        PLOTDEV::DGNSET.outputName = dgn;
        PLOTDEV::GRNLAYER(false, withoutLayer(), status);
        if (status != 0) return;
        GRAOPIWS(0, status);
        if (status != 0) return;
        redraw(file("plan.tlv"), x0, x1, y0, y1, status);
        EXPECT_EQ(PLOTDEV::DGNDEV.status, 0);
        GRASTP();
    }
    // The map of the window on the EPS at the page's letters (the screen
    // redraw before it fixes the scale): the strings of plan.eps that
    // "wanted" takes, each found on the page Ghostscript reads.
    template <class Wanted>
    std::multiset<std::string> epsTexts(double x0, double x1, double y0, double y1, Wanted wanted) {
        int32_t status = -1;
        DRAW.device = kDeviceEps;
        DRAW.page = DRAW.plan;
        setGraphicFileName(file("plan.tlv"));
        GRAOPIWS(0, status);
        EXPECT_EQ(status, 0);
        redraw(file("plan.tlv"), x0, x1, y0, y1, status);
        EXPECT_EQ(status, 0);
        // The EPS's letters 1.4 times the height asked of it.
        EXPECT_NEAR(DRAW.charHeight, 1.4f * DRAW.askedTextHeight, 1e-3 * DRAW.charHeight);
        GRASTP();
        DRAW.device = kDeviceScreen;
        std::vector<std::string> missing;
        std::string read;
        const std::multiset<std::string> strings =
            epsTextsRead(file("plan.eps"), file("plan.txt"), wanted, missing, &read);
        EXPECT_FALSE(read.empty()) << readText(file("plan.txt.log"));
        EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing) << " not on Ghostscript's page\n" << read;
        return strings;
    }
    // The texts on the layer tlvself of the map's DXF, read by ezdxf.
    std::multiset<std::string> dxfTexts(double x0, double x1, double y0, double y1) {
        const std::filesystem::path folder = std::filesystem::path(file("plan.tlv")).parent_path();
        for (const auto& f : std::filesystem::directory_iterator(folder))
            if (f.path().extension() == ".dxf") std::filesystem::remove(f.path());
        int32_t status = -1;
        toDxf(x0, x1, y0, y1, status);
        EXPECT_EQ(status, 0);
        DRAW.device = kDeviceScreen;
        std::vector<std::filesystem::path> files;
        for (const auto& f : std::filesystem::directory_iterator(folder))
            if (f.path().extension() == ".dxf") files.push_back(f.path());
        bool tabled = false;
        std::multiset<std::string> texts;
        for (const SECTIONEXPORTS::DxfEntity& e : SECTIONEXPORTS::dxfEntities(files, folder, tabled))
            if (e.type == "TEXT" && e.layer.rfind("tlvself", 0) == 0)
                texts.insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)));
        return texts;
    }
    // The window's letters (width w, height h) of the map of 10 km square
    // from (x0, y0), its block a labelled point at its middle.
    void windowLetters(double x0, double y0, double& w, double& h) {
        build({{1, 1, 2, -1, 2, 1.0f, "P", {x0 + 5000.0}, {y0 + 5000.0}}});
        int32_t status = -1;
        DRAW.device = kDeviceScreen;
        redraw(file("plan.tlv"), x0, x0 + 10000.0, y0, y0 + 10000.0, status);
        ASSERT_EQ(status, 0);
        w = DRAW.fitLetterWidth, h = DRAW.fitLetterHeight;
    }
    std::vector<Op> only(const std::string& what) const {
        std::vector<Op> r;
        for (const Op& o : ops())
            if (o.what == what) r.push_back(o);
        return r;
    }
    std::vector<double> blockCopy() const { return xs_; }
    // The block bit for bit as it was (NaN slots compare as bytes).
    bool sameBlock(const std::vector<double>& before) const {
        return before.size() == xs_.size() && std::memcmp(before.data(), xs_.data(), 8 * xs_.size()) == 0;
    }

    static constexpr int32_t kSlots = 40000;
    std::vector<double> xs_, ys_, lx_, ly_, wx_, wy_, rx_, ry_;
    const PlotDevice* saved_ = nullptr;
    int32_t savedNumber_ = 0;
};

constexpr float kNone = -1.0e38f;

// The export layer collection's view of a block whose elements have no
// layer: they go to the layer tlvself.
PLOTDEV::BlockWalk withoutLayer() {
    auto done = std::make_shared<bool>(false);
    return [done](PLOTDEV::BlockElement& e, int32_t&) {
        if (*done) return false;
        *done = true;
        e = PLOTDEV::BlockElement{"", ""};
        return true;
    };
}

// Pixel runs by their value (4.4: four pixels 1 apart; 4.6: five 0.75 apart;
// 0.4: none; 1: the first point), all of colour 3, reach the device in one
// batch; a set of colour 4 starts the next; a following line is drawn after
// the pixels.
TEST_F(MapRedraw, RasterPixelsAreBatchedPerColourAndDrawnBeforeOtherElements) {
    build({
        {2, 1, 3, -1, 2, 4.4f, "", {100.0, 103.0}, {500.0, 500.0}},
        {2, 1, 3, -1, 2, 4.6f, "", {100.0, 103.0}, {510.0, 510.0}},
        {2, 1, 3, -1, 2, 0.4f, "", {100.0, 103.0}, {520.0, 520.0}},
        {2, 1, 3, -1, 2, 1.0f, "", {100.0, 103.0}, {530.0, 530.0}},
        {3, 1, 4, -1, 2, kNone, "", {200.0, 201.0, 202.0}, {500.0, 500.0, 500.0}},
        {2, 1, 5, 1, 0, kNone, "", {300.0, 400.0}, {300.0, 300.0}},
    });
    recorded(0.0, 1000.0, 0.0, 1000.0);
    std::vector<int> order;
    for (size_t i = 0; i < ops().size(); ++i)
        if (ops()[i].what == "pixels" || (ops()[i].what == "line" && ops()[i].x[0] == 300.0))
            order.push_back(static_cast<int>(i));
    const auto px = only("pixels");
    ASSERT_EQ(px.size(), 2u);
    EXPECT_EQ(px[0].colour, 3);
    ASSERT_EQ(px[0].n, 10);
    const double expX[10] = {100, 101, 102, 103, 100, 100.75, 101.5, 102.25, 103, 100};
    const double expY[10] = {500, 500, 500, 500, 510, 510, 510, 510, 510, 530};
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(px[0].x[static_cast<size_t>(i)], expX[i], 1e-9) << i;
        EXPECT_NEAR(px[0].y[static_cast<size_t>(i)], expY[i], 1e-9) << i;
    }
    EXPECT_EQ(px[1].colour, 4);
    EXPECT_EQ(px[1].n, 3);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(ops()[static_cast<size_t>(order[2])].what, "line");
}

// A buffer too small for the next run is drawn first and the run starts a
// new one.
TEST_F(MapRedraw, AFullRasterBufferIsDrawnBeforeTheRunThatDoesNotFit) {
    rx_.assign(8, 0.0);
    ry_.assign(8, 0.0);
    build({
        {2, 1, 3, -1, 2, 5.0f, "", {0.5, 4.5}, {100.0, 100.0}},
        {2, 1, 3, -1, 2, 5.0f, "", {0.5, 4.5}, {200.0, 200.0}},
    });
    recorded(0.0, 1000.0, 0.0, 1000.0);
    const auto px = only("pixels");
    ASSERT_EQ(px.size(), 2u);
    EXPECT_EQ(px[0].n, 5);
    EXPECT_EQ(px[0].y[0], 100.0);
    EXPECT_EQ(px[1].n, 5);
    EXPECT_EQ(px[1].y[0], 200.0);
}

// Value labels: +12.0 and -3.5 under their names; one too close to an
// earlier one is dropped; an undefined value shows the name only.
TEST_F(MapRedraw, ValueLabelsShowSignedValuesAndKeepTheirDistance) {
    build({
        {1, 1, 2, -1, 2, 12.0f, "B1", {200.0}, {500.0}},
        {1, 1, 2, -1, 2, -3.5f, "B2", {600.0}, {500.0}},
        {1, 1, 2, -1, 2, kNone, "B3", {400.0}, {200.0}},
    });
    recorded(0.0, 1000.0, 0.0, 1000.0);
    const double w = DRAW.charWidth, h = DRAW.charHeight;
    // A fourth label 2 w and h away from the first: dropped.
    std::vector<std::string> texts;
    for (const Op& o : only("text")) texts.push_back(o.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "+12.0"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "-3.5"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "B3"), texts.end());
    // The name above, the value below, 0.75 h from the point.
    for (const Op& o : only("text")) {
        if (o.text == "B1") { EXPECT_NEAR(o.y[0], 500.0 + 0.75 * h, 1e-6); }
        if (o.text == "+12.0") { EXPECT_NEAR(o.y[0], 500.0 - 0.75 * h, 1e-6); }
    }
    // Box of the name-and-value label: half width (5 + 1) w / 2.
    std::vector<Op> fills;
    for (const Op& o : only("fill"))
        if (o.n == 5 && o.x[0] < 200.0 && o.x[1] > 200.0 && o.y[0] < 500.0 && o.y[2] > 500.0) fills.push_back(o);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NEAR(fills[0].x[0], 200.0 - 3.0 * w, 1e-6);
    EXPECT_NEAR(fills[0].x[1], 200.0 + 3.0 * w, 1e-6);
    EXPECT_NEAR(fills[0].y[0], 500.0 - 1.25 * h, 1e-6);
    EXPECT_NEAR(fills[0].y[2], 500.0 + 1.25 * h, 1e-6);

    resetGraphicBlock();
    build({
        {1, 1, 2, -1, 2, 12.0f, "C1", {200.0}, {500.0}},
        {1, 1, 2, -1, 2, 13.0f, "C2", {200.0 + 2.0 * w}, {500.0 + h}},
    });
    recorded(0.0, 1000.0, 0.0, 1000.0);
    texts.clear();
    for (const Op& o : only("text")) texts.push_back(o.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "C1"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "C2"), texts.end());
}

// A DXF of the map holds the value labels the window keeps: the nearness
// of two labels is measured in the window's letters, whatever the file's
// own. B1 is 2 window letters (3.6 of the file's) right of A1: the window
// drops it, and so does the file; C1, 3.5 window letters from A1, is kept
// by both. By the file's own letters the file kept B1 and dropped C1 (1.5
// window letters from B1), and the value boxes of A1 and B1 overlapped.
// The texts read back by ezdxf, each clear of the others in the file.
TEST_F(MapRedraw, APlotFileKeepsTheValueLabelsTheWindowKeeps) {
    const double x0 = 4500000.0, y0 = 5600000.0;
    // The letters of the window and of the DXF at the window's scale.
    double windowWidth = 0.0, windowHeight = 0.0;
    windowLetters(x0, y0, windowWidth, windowHeight);
    int32_t status = -1;
    ASSERT_GT(windowWidth, 0.0);
    // The map to DXF at the page's scale, with the export's letters of
    // 1.75 mm there; its letters and its layer files.
    const float screenLetter = DRAW.labelLetterSize;
    const std::filesystem::path folder = std::filesystem::path(file("plan.tlv")).parent_path();
    double fileWidth = 0.0, fileHeight = 0.0;
    const auto exported = [&] {
        for (const auto& f : std::filesystem::directory_iterator(folder))
            if (f.path().extension() == ".dxf") std::filesystem::remove(f.path());
        DRAW.labelLetterSize = 0.00175f * static_cast<float>(COMPOSE::PAGE.screenPageScale);
        int32_t s = -1;
        toDxf(x0, x0 + 10000.0, y0, y0 + 10000.0, s);
        EXPECT_EQ(s, 0);
        fileWidth = DRAW.charWidth, fileHeight = DRAW.charHeight;
        DRAW.device = kDeviceScreen;
        DRAW.labelLetterSize = screenLetter;
        std::vector<std::filesystem::path> files;
        for (const auto& f : std::filesystem::directory_iterator(folder))
            if (f.path().extension() == ".dxf") files.push_back(f.path());
        return files;
    };
    exported();
    // By hand: the window's letters 12 x 10000 m / 768 pixels = 156.25 m
    // high, 6/7 of that wide; the file's at the page's 1:50000 (3.5 x
    // 10000 m taken up to the next scale) 1.75 mm, 87.5 m high, 75 m wide.
    EXPECT_NEAR(windowHeight, 156.25, 1e-3);
    EXPECT_NEAR(windowWidth, 6.0 / 7.0 * 156.25, 1e-3);
    EXPECT_NEAR(fileHeight, 87.5, 1e-3);
    EXPECT_NEAR(fileWidth, 75.0, 1e-3);

    resetGraphicBlock();
    const double xa = x0 + 3000.0, ya = y0 + 5000.0;
    build({
        {1, 1, 2, -1, 2, 12.0f, "A1", {xa}, {ya}},
        {1, 1, 2, -1, 2, 13.0f, "B1", {xa + 2.0 * windowWidth}, {ya}},
        {1, 1, 2, -1, 2, 14.0f, "C1", {xa + 3.5 * windowWidth}, {ya}},
    });
    DRAW.device = kDeviceScreen;
    redraw(file("plan.tlv"), x0, x0 + 10000.0, y0, y0 + 10000.0, status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(DRAW.fitLetterWidth, windowWidth, 1e-6 * windowWidth);
    // By the window's letters B1 (2 letters) is near A1, C1 (3.5) is not;
    // by the file's B1 is 2 windowWidth / fileWidth > 3 of its letters off.
    EXPECT_TRUE(valueLabelsNear(2.0 * windowWidth, 0.0));
    EXPECT_FALSE(valueLabelsNear(3.5 * windowWidth, 0.0));
    EXPECT_GT(2.0 * windowWidth, 3.0 * fileWidth);
    const std::vector<std::filesystem::path> files = exported();
    ASSERT_FALSE(files.empty());
    bool tabled = false;
    std::multiset<std::string> texts;
    std::vector<std::pair<std::string, std::pair<double, double>>> at;
    for (const SECTIONEXPORTS::DxfEntity& e :
         SECTIONEXPORTS::dxfEntities(files, folder, tabled))
        if (e.type == "TEXT" && e.layer.rfind("tlvself", 0) == 0) {
            const std::string t = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text));
            texts.insert(t);
            if (!e.points.empty()) at.push_back({t, e.points.front()});
        }
    const std::multiset<std::string> kept = {"A1", "+12.0", "C1", "+14.0"};
    EXPECT_EQ(texts, kept);
    // Each text's box (its letters in the file from its insertion point, the
    // lower left corner) clear of every other's; a label's name and value
    // stand one above the other.
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j) {
            const double wi = static_cast<double>(at[i].first.size()) * fileWidth;
            const double wj = static_cast<double>(at[j].first.size()) * fileWidth;
            const bool apartX = at[i].second.first + wi <= at[j].second.first ||
                                at[j].second.first + wj <= at[i].second.first;
            const bool apartY = std::fabs(at[i].second.second - at[j].second.second) >= fileHeight;
            EXPECT_TRUE(apartX || apartY) << at[i].first << " and " << at[j].first;
        }
}

// The EPS keeps the value labels the window keeps, though its letters
// stand 1.4 times the height asked of it: a label is near an earlier one
// by the window's letters at the asked height. By hand the window's letters
// are 156.25 m high and 133.93 m wide (12 x 10000 m / 768 pixels, 6/7 of
// that): a label 3 letters (401.79 m) plus 1 m beside its pair or 2
// letters (312.5 m) plus 1 m above it is kept, 1 m less is dropped. By the
// EPS's own letters both kept ones fell within the limit (562.5 m, 437.5
// m) and were left out. The EPS's texts read back by Ghostscript, the
// DXF's by ezdxf: the same labels in both.
TEST_F(MapRedraw, TheEpsKeepsTheValueLabelsTheWindowKeepsAtTheLimit) {
    if (!onPath("gs")) GTEST_FAIL() << "Ghostscript (gs) is needed to read the EPS";
    const double x0 = 4500000.0, y0 = 5600000.0;
    double w = 0.0, h = 0.0;
    windowLetters(x0, y0, w, h);
    int32_t status = -1;
    EXPECT_NEAR(h, 156.25, 1e-3);
    EXPECT_NEAR(w, 6.0 / 7.0 * 156.25, 1e-3);
    resetGraphicBlock();
    const double xa = x0 + 3000.0;
    build({
        {1, 1, 2, -1, 2, 12.0f, "H1", {xa}, {y0 + 2000.0}},
        {1, 1, 2, -1, 2, -3.5f, "H2", {xa + 3.0 * w + 1.0}, {y0 + 2000.0}},
        {1, 1, 2, -1, 2, 5.0f, "V1", {xa}, {y0 + 4000.0}},
        {1, 1, 2, -1, 2, -0.5f, "V2", {xa}, {y0 + 4000.0 + 2.0 * h + 1.0}},
        {1, 1, 2, -1, 2, 7.0f, "N1", {xa}, {y0 + 6500.0}},
        {1, 1, 2, -1, 2, 8.0f, "N2", {xa + 3.0 * w - 1.0}, {y0 + 6500.0}},
        {1, 1, 2, -1, 2, 9.0f, "M1", {xa}, {y0 + 8000.0}},
        {1, 1, 2, -1, 2, 6.0f, "M2", {xa}, {y0 + 8000.0 + 2.0 * h - 1.0}},
    });
    const std::multiset<std::string>& kept = valuelabels::kKept;
    DRAW.device = kDeviceScreen;
    redraw(file("plan.tlv"), x0, x0 + 10000.0, y0, y0 + 10000.0, status);
    ASSERT_EQ(status, 0);
    valuelabels::expectNearAtTheLetters(w, h);

    const auto label = isValueLabelText;
    EXPECT_EQ(epsTexts(x0, x0 + 10000.0, y0, y0 + 10000.0, label), kept);
    std::multiset<std::string> dxf = dxfTexts(x0, x0 + 10000.0, y0, y0 + 10000.0);
    dxf.erase("P");
    dxf.erase("+1.0");
    EXPECT_EQ(dxf, kept);
}

// A text element is written where its line holds the text in the window's
// letters at its size; the EPS, whose letters stand 1.4 times the height
// asked of it, writes the texts the window writes. By hand the window's
// letters are 133.93 m wide (6/7 of 12 x 10000 m / 768 pixels): "Fits" on
// a line of 4 letters plus 1 m (536.71 m) and "Twice" at size 2 on one of
// 10 letters plus 1 m (1340.29 m) are written, "Short" on 5 letters less
// 1 m and "Small" at size 2 on 10 letters less 1 m are not. By the EPS's
// own letters (187.5 m wide) neither written one fitted. The EPS's texts
// read back by Ghostscript, the DXF's by ezdxf: the same texts in both.
TEST_F(MapRedraw, TheEpsWritesTheTextElementsTheWindowWritesAtTheLimit) {
    if (!onPath("gs")) GTEST_FAIL() << "Ghostscript (gs) is needed to read the EPS";
    const double x0 = 4500000.0, y0 = 5600000.0;
    double w = 0.0, h = 0.0;
    windowLetters(x0, y0, w, h);
    EXPECT_NEAR(w, 6.0 / 7.0 * 156.25, 1e-3);
    resetGraphicBlock();
    const double xa = x0 + 2000.0;
    const auto along = [&](const char* text, float size, double length, double y) {
        return Element{2, 1, 2, 0, 3, size, text, {xa, xa + length}, {y0 + y, y0 + y}};
    };
    build({along("Fits", 1.0f, 4.0 * w + 1.0, 2000.0), along("Short", 1.0f, 5.0 * w - 1.0, 4000.0),
           along("Twice", 2.0f, 10.0 * w + 1.0, 6000.0), along("Small", 2.0f, 10.0 * w - 1.0, 8000.0)});
    int32_t status = -1;
    DRAW.device = kDeviceScreen;
    redraw(file("plan.tlv"), x0, x0 + 10000.0, y0, y0 + 10000.0, status);
    ASSERT_EQ(status, 0);
    // The width a text is measured by, at its size, in the window.
    GRATXTH(2.0f * DRAW.labelLetterSize);
    EXPECT_NEAR(fitWidth(), 2.0 * w, 1e-4 * w);
    GRATXTH(DRAW.labelLetterSize);
    const std::multiset<std::string> written = {"Fits", "Twice"};
    const auto element = [](const std::string& s) {
        return s == "Fits" || s == "Short" || s == "Twice" || s == "Small";
    };
    EXPECT_EQ(epsTexts(x0, x0 + 10000.0, y0, y0 + 10000.0, element), written);
    EXPECT_EQ(dxfTexts(x0, x0 + 10000.0, y0, y0 + 10000.0), written);
}

// A text fitted to its line (size value 1e38) is asked of the EPS at the
// height the window asks: the letters of the window's shape (6/7 as wide
// as high) along the line. By hand: "Fitted" (6 letters) on a line of
// 401.79 m (3 window letters of 133.93 m) at 401.79 / (7/6 x 6) = 57.40 m;
// "Wide" (4 letters) on one of 2000 m would take 428.6 m, more than the
// standard 156.25 m, and stays at that; an area's name "Lake" across its
// 300 m, 4 letters and one, at 300 / (7/6 x 5) = 51.43 m. The EPS writes
// its font 1.4 times the height asked: 80.36, 218.75 and 72.00 m. Before, the EPS fitted the text
// by its own narrower letters (0.6 as wide as high): 401.79 x 0.6 / 6 =
// 40.18 m, 0.7 times the window's.
TEST_F(MapRedraw, TheEpsAsksAFittedTextAtTheWindowsHeight) {
    if (!onPath("gs")) GTEST_FAIL() << "Ghostscript (gs) is needed to read the EPS";
    const double x0 = 4500000.0, y0 = 5600000.0;
    double w = 0.0, h = 0.0;
    windowLetters(x0, y0, w, h);
    EXPECT_NEAR(h, 156.25, 1e-3);
    EXPECT_NEAR(w, 133.93, 1e-2);
    resetGraphicBlock();
    const double xa = x0 + 2000.0;
    build({Element{2, 1, 2, 0, 3, 1.0e38f, "Fitted", {xa, xa + 3.0 * w}, {y0 + 3000.0, y0 + 3000.0}},
           Element{2, 1, 2, 0, 3, 1.0e38f, "Wide", {xa, xa + 2000.0}, {y0 + 6000.0, y0 + 6000.0}},
           Element{5, 1, 4, 0, 1, kNone, "Lake", {xa, xa + 300.0, xa + 300.0, xa, xa},
                   {y0 + 8000.0, y0 + 8000.0, y0 + 8300.0, y0 + 8300.0, y0 + 8000.0}}});
    int32_t status = -1;
    DRAW.device = kDeviceScreen;
    redraw(file("plan.tlv"), x0, x0 + 10000.0, y0, y0 + 10000.0, status);
    ASSERT_EQ(status, 0);
    const auto element = [](const std::string& s) { return s == "Fitted" || s == "Wide" || s == "Lake"; };
    EXPECT_EQ(epsTexts(x0, x0 + 10000.0, y0, y0 + 10000.0, element),
              (std::multiset<std::string>{"Fitted", "Wide", "Lake"}));
    const auto fontBefore = [&](const std::string& text) { return epsFontBefore(file("plan.eps"), text); };
    EXPECT_NEAR(fontBefore("Fitted"), 1.4 * 3.0 * w / (7.0 / 6.0 * 6.0), 0.01);
    EXPECT_NEAR(fontBefore("Fitted"), 80.36, 0.01);
    EXPECT_NEAR(fontBefore("Wide"), 1.4 * 156.25, 0.01);
    EXPECT_NEAR(fontBefore("Lake"), 1.4 * 300.0 / (7.0 / 6.0 * 5.0), 0.01);
    EXPECT_NEAR(fontBefore("Lake"), 72.0, 0.01);
}

// A line file's text elements of size value 1e36 are fitted to their line,
// at most to the standard height (a text of value 1), alike in the window
// and in every file of the map: the one share of the window's letters
// (6/7 as wide as high) decides the height each device is asked. By hand,
// in the window of the map of 6 km square (12 pixels of 6000 / 768 m), the
// standard letters stand 93.75 m high; "FIT1" (4 letters) over a line of
// 300 m is fitted to 300 x 6/7 / 4 = 64.29 m; "FIT2" over 1000 m would take
// 214.3 m and "FIT3" over 3000 m 642.9 m, both more than the standard, and
// stand at 93.75 m, as "FIX50" of value 50 (a factor above 10 counts as 1)
// over 2000 m. The window's raster: FIT1 as wide as 64.29 / 93.75 = 0.686
// of FIT2, FIT2 and FIT3 as wide as each other, FIT2, FIT3 and FIX50 as
// high. The EPS (read back as the font before each text) at 1.4 times:
// 90.0 and 131.25 m; the DXF's TEXT heights read by ezdxf, the DGN's text
// sizes read by GDAL and the HP-GL/2's character heights (SI, cm on the
// paper of the plot scale) 64.29 and 93.75 m.
TEST_F(MapRedraw, ALineFilesFittedTextsStandAtTheSameHeightOnEveryDevice) {
    if (!onPath("gs")) GTEST_FAIL() << "Ghostscript (gs) is needed to read the EPS";
    if (!onPath("ogrinfo")) GTEST_FAIL() << "GDAL (ogrinfo) is needed to read the DGN";
    const double x0 = 4590000.0, y0 = 5710000.0;
    std::ofstream(file("texts.lin"))
        << "     5   1 -1.00000E+38   0   0   0     i\n"
           "4590000.00000 5710000.00000\n4596000.00000 5710000.00000\n4596000.00000 5716000.00000\n"
           "4590000.00000 5716000.00000\n4590000.00000 5710000.00000\n"
           "     2   1  1.00000E+36   0   0    3   FIT1\n4591350.00000 5712500.00000\n4591650.00000 5712500.00000\n"
           "     2   1  1.00000E+36   0   0    3   FIT2\n4591000.00000 5713500.00000\n4592000.00000 5713500.00000\n"
           "     2   1  1.00000E+36   0   0    3   FIT3\n4592000.00000 5714500.00000\n4595000.00000 5714500.00000\n"
           "     2   1  5.00000E+01   0   0    3   FIX50\n4592500.00000 5711500.00000\n4594500.00000 5711500.00000\n";
    std::vector<Element> elements;
    {
        std::string name = file("texts.lin");
        std::vector<double> x(10), y(10);
        for (;;) {
            Element e{};
            int32_t status = 0;
            ISOBLNRD(name, e.np, e.pen, e.value, e.colour, e.type, e.kind, e.text, x, y, status);
            ASSERT_EQ(status, 0);
            if (e.np <= 0) break;
            e.x.assign(x.begin(), x.begin() + e.np);
            e.y.assign(y.begin(), y.begin() + e.np);
            elements.push_back(e);
        }
        std::string close = "close";
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0, status = 0;
        float value = 0.0f;
        std::string text;
        ISOBLNRD(close, np, pen, value, first, second, kind, text, x, y, status);
    }
    ASSERT_EQ(elements.size(), 5u);
    build(elements);
    const double t = 93.75, fitted = 300.0 * 6.0 / 7.0 / 4.0;
    EXPECT_NEAR(fitted, 64.29, 0.01);
    const std::map<std::string, double> expected = {{"FIT1", fitted}, {"FIT2", t}, {"FIT3", t}, {"FIX50", t}};
    // The heights a file holds against the hand values, each as the file
    // writes it (rounded by its form).
    const auto near = [&](const std::map<std::string, double>& seen, const std::function<double(double)>& form,
                          const char* what) {
        for (const auto& [text, height] : expected) {
            const auto it = seen.find(text);
            ASSERT_NE(it, seen.end()) << text << " not in the " << what;
            EXPECT_NEAR(it->second, form(height), 1e-3) << text << " in the " << what;
        }
    };

    int32_t status = -1;
    DRAW.device = kDeviceScreen;
    redraw(file("plan.tlv"), x0, x0 + 6000.0, y0, y0 + 6000.0, status);
    ASSERT_EQ(status, 0);
    EXPECT_NEAR(DRAW.labelLetterSize, t, 1e-3);
    // The drawn pixels of a text: the extent of those within 450 m of its
    // middle along the line and 120 m across it, clear of the grid lines
    // (every 1000 m).
    const PLATFORM::Raster screen = raster();
    const auto extent = [&](double xm, double y, int32_t& width, int32_t& height) {
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        pixelOf(xm - 450.0, y - 120.0, ax, ay);
        pixelOf(xm + 450.0, y + 120.0, bx, by);
        int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
        for (int32_t j = std::max(0, std::min(ay, by)); j <= std::min(screen.height() - 1, std::max(ay, by)); ++j)
            for (int32_t i = std::max(0, std::min(ax, bx)); i <= std::min(screen.width() - 1, std::max(ax, bx)); ++i)
                if (screen.at(i, j) != colour(90)) {
                    left = std::min(left, i), right = std::max(right, i);
                    top = std::min(top, j), bottom = std::max(bottom, j);
                }
        width = right - left + 1;
        height = bottom - top + 1;
    };
    int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0, w50 = 0, h50 = 0;
    extent(x0 + 1500.0, y0 + 2500.0, w1, h1);
    extent(x0 + 1500.0, y0 + 3500.0, w2, h2);
    extent(x0 + 3500.0, y0 + 4500.0, w3, h3);
    extent(x0 + 3500.0, y0 + 1500.0, w50, h50);
    EXPECT_GT(w2, 20) << "FIT2 not drawn in the window";
    EXPECT_LT(w2, 60) << "more than FIT2 in its place";
    EXPECT_NEAR(static_cast<double>(w1) / w2, fitted / t, 0.08) << w1 << " and " << w2 << " pixels";
    EXPECT_NEAR(w3, w2, 1);
    EXPECT_NEAR(h3, h2, 1);
    EXPECT_NEAR(h50, h2, 1);

    // The EPS.
    toPlotFile(kDeviceEps, x0, x0 + 6000.0, y0, y0 + 6000.0, status);
    ASSERT_EQ(status, 0);
    std::map<std::string, double> eps;
    for (const auto& [text, height] : expected) eps[text] = epsFontBefore(file("plan.eps"), text);
    near(eps, [](double h) { return 1.4 * h; }, "EPS");
    // Each of them on the page Ghostscript reads.
    std::vector<std::string> missing;
    const auto element = [&](const std::string& text) { return expected.count(text) == 1; };
    EXPECT_EQ(epsTextsRead(file("plan.eps"), file("plan.txt"), element, missing).size(), 4u);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing) << " not on Ghostscript's page";

    // The DXF: every TEXT of its files with its height.
    DRAW.device = kDeviceScreen;
    redraw(file("plan.tlv"), x0, x0 + 6000.0, y0, y0 + 6000.0, status);
    toDxf(x0, x0 + 6000.0, y0, y0 + 6000.0, status);
    ASSERT_EQ(status, 0);
    std::ofstream(file("heights.py")) << "import sys, ezdxf\n"
                                         "for f in sys.argv[1:]:\n"
                                         "    for e in ezdxf.readfile(f).modelspace().query('TEXT'):\n"
                                         "        print(e.dxf.text.strip(), e.dxf.height)\n";
    std::vector<std::string> read = {"/usr/bin/python3", file("heights.py")};
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(file("plan.tlv")).parent_path()))
        if (f.path().extension() == ".dxf") read.push_back(f.path().string());
    ASSERT_GT(read.size(), 2u);
    ASSERT_EQ(runCaptured(read, file("heights.txt")), 0) << readText(file("heights.txt"));
    std::map<std::string, double> dxf;
    {
        std::istringstream in(readText(file("heights.txt")));
        for (std::string l; std::getline(in, l);)
            if (const size_t blank = l.rfind(' '); blank != std::string::npos)
                dxf[l.substr(0, blank)] = std::atof(l.c_str() + blank + 1);
    }
    // ezdxf gives the height to 3 decimals.
    near(dxf, [](double h) { return std::round(1000.0 * h) / 1000.0; }, "DXF");

    // The DGN: the size of each text in GDAL's style of its feature.
    DRAW.device = kDeviceScreen;
    redraw(file("plan.tlv"), x0, x0 + 6000.0, y0, y0 + 6000.0, status);
    toDgn(file("texts.dgn"), x0, x0 + 6000.0, y0, y0 + 6000.0, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", file("texts.dgn")}, file("texts.dgn.txt")), 0);
    std::map<std::string, double> dgn;
    {
        std::istringstream in(readText(file("texts.dgn.txt")));
        for (std::string l; std::getline(in, l);) {
            const size_t label = l.find("LABEL(");
            const size_t s = l.find(",s:", label);
            if (label == std::string::npos || s == std::string::npos) continue;
            const size_t q0 = l.find("t:\"", label), q1 = q0 == std::string::npos ? q0 : l.find('"', q0 + 3);
            if (q1 == std::string::npos) continue;
            dgn[FIXEDTEXT::trimRight(l.substr(q0 + 3, q1 - q0 - 3))] = std::atof(l.c_str() + s + 3);
        }
    }
    // GDAL's style gives the size in whole metres, cut.
    near(dgn, [](double h) { return std::floor(h); }, "DGN");

    // The HP-GL/2: the character size in force at each label.
    DRAW.device = kDeviceScreen;
    redraw(file("plan.tlv"), x0, x0 + 6000.0, y0, y0 + 6000.0, status);
    toPlotFile(kDeviceHpgl, x0, x0 + 6000.0, y0, y0 + 6000.0, status);
    ASSERT_EQ(status, 0);
    DRAW.device = kDeviceScreen;
    std::vector<std::string> problems;
    std::map<std::string, double> hpgl;
    double centimetres = 0.0;
    for (const hpgl::Command& c : hpgl::parse(readText(file("plan.gl2")), &problems)) {
        if (c.name == "SI") {
            const std::vector<double> v = hpgl::numbers(c.params);
            if (v.size() == 2) centimetres = v[1];
        } else if (c.name == "LB") {
            hpgl[FIXEDTEXT::trimRight(c.params)] = centimetres * DRAW.plotScale / 100.0;
        }
    }
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    // SI gives the height in cm on the paper to 3 decimals: at 1:25000
    // 0.257 cm (64.25 m) and 0.375 cm.
    EXPECT_EQ(DRAW.plotScale, 25000);
    near(hpgl, [](double h) { return std::round(h * 100.0 / 25000.0 * 1000.0) / 1000.0 * 250.0; }, "HP-GL/2");
}

// The list of value labels holds 250 positions; the 251st overwrites the
// last.
TEST_F(MapRedraw, TheValueLabelListKeepsTwoHundredAndFiftyPositions) {
    std::vector<Element> e;
    for (int i = 0; i < 251; ++i)
        e.push_back({1, 1, 2, -1, 2, 1.0f, "", {10.0 + 60.0 * (i % 15)}, {10.0 + 55.0 * (i / 15)}});
    build(e);
    recorded(0.0, 1000.0, 0.0, 1000.0);
    ASSERT_EQ(MAPREDRAW.valueLabels.size(), 250u);
    EXPECT_EQ(MAPREDRAW.valueLabels.back()[0], 10.0 + 60.0 * (250 % 15));
    EXPECT_EQ(MAPREDRAW.valueLabels.back()[1], 10.0 + 55.0 * (250 / 15));
}

// Symbol sizes follow the character size; a single point on the window's
// border is not drawn.
TEST_F(MapRedraw, SymbolSizesAndPointsOnTheBorder) {
    LINEFILES.penScale = 2.0f;
    LINEFILES.pendingPen = true;
    build({
        {2, 1, 2, 10, 2, kNone, "", {100.0, 200.0}, {100.0, 100.0}},
        {1, 1, 2, 5, 2, kNone, "", {300.0}, {300.0}},
        {1, 1, 2, 5, 2, 4.0f, "", {1000.0}, {300.0}},
        {1, 1, 2, 5, 2, 4.0f, "", {500.0}, {0.0}},
    });
    recorded(0.0, 1000.0, 0.0, 1000.0);
    LINEFILES.penScale = 2.0f;
    const double d = std::sqrt(DRAW.charWidth * DRAW.charWidth + DRAW.charHeight * DRAW.charHeight);
    const auto sym = only("symbol");
    ASSERT_EQ(sym.size(), 3u);
    EXPECT_NEAR(sym[0].size, 0.2305 * d, 1e-3 * d);
    EXPECT_NEAR(sym[1].size, 0.2305 * d, 1e-3 * d);
    EXPECT_NEAR(sym[2].size, 0.9418 * d, 1e-3 * d);
    EXPECT_EQ(sym[2].x[0], 300.0);
}

// DXF values: with the DXF value-text switch off a line with its own text
// gets the value 0, one without text its value and no drawn label; an area
// under a selection comment gets its number and no text; an element
// without a layer goes onto tlvself.
TEST_F(MapRedraw, DxfElementValuesAndTheSelfLayer) {
    DRAW.plotLayers.count = 3;
    DRAW.plotLayers.names[0] = FIXEDTEXT::fit("coordinates", 32);
    DRAW.plotLayers.names[1] = FIXEDTEXT::fit("wells", 32);
    DRAW.plotLayers.names[2] = FIXEDTEXT::fit("tlvself", 32);
    MAPREDRAW.dxfValueText = false;
    build({
        {2, 1, 2, 1, 0, 12.0f, "river", {100.0, 900.0}, {100.0, 100.0}},
        {2, 1, 2, 1, 0, 12.0f, "", {100.0, 900.0}, {200.0, 200.0}},
        {5, 1, 3, 0, 1, kNone, "", {300.0, 500.0, 500.0, 300.0, 300.0}, {400.0, 400.0, 600.0, 600.0, 400.0},
         "*isel:          17.5"},
    });
    recorded(0.0, 1000.0, 0.0, 1000.0, false);
    bool river = false, plain = false;
    for (const Op& o : ops()) {
        if (o.what == "line" && o.n == 2 && o.y[0] == 200.0) {
            plain = true;
            EXPECT_DOUBLE_EQ(o.dxfValue, 12.0);
            EXPECT_EQ(o.layer, 3);
        }
        if (o.what == "text" && o.text == "river") {
            river = true;
            EXPECT_DOUBLE_EQ(o.dxfValue, 0.0);
        }
        if (o.what == "text") { EXPECT_NE(o.text, "12") << "a value label on the plain line"; }
        if (o.what == "fill" && o.n >= 4 && o.x[0] == 300.0) { EXPECT_DOUBLE_EQ(o.dxfValue, 17.5); }
        if (o.what == "text") { EXPECT_EQ(o.text.find("17.5"), std::string::npos); }
    }
    EXPECT_TRUE(river);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(MAPREDRAW.unreadableNumbers.empty());
}

// An unreadable selection number is reported and no stale value is
// exported with the area.
TEST_F(MapRedraw, AnUnreadableExportNumberIsReportedNotExported) {
    ScreenRecorder screen;
    build({
        {2, 1, 2, 1, 0, 12.0f, "", {100.0, 900.0}, {200.0, 200.0}},
        {5, 1, 3, 0, 1, kNone, "", {300.0, 500.0, 500.0, 300.0, 300.0}, {400.0, 400.0, 600.0, 600.0, 400.0},
         "*isel:          x1y"},
    });
    recorded(0.0, 1000.0, 0.0, 1000.0);
    for (const Op& o : ops())
        if (o.what == "fill" && o.n >= 4 && o.x[0] == 300.0) { EXPECT_DOUBLE_EQ(o.dxfValue, 0.0); }
    ASSERT_EQ(MAPREDRAW.unreadableNumbers.size(), 1u);
    bool told = false;
    for (const auto& b : screen.boxes) told |= b.text.find("x1y") != std::string::npos;
    for (const auto& d : screen.dialogs) told |= d.question.find("x1y") != std::string::npos;
    EXPECT_TRUE(told);
}

// Lines by colour and type, and the arrow: a 10-unit line with w = 3 and
// h = 4 gets barbs 3 back and 1.5 aside.
TEST_F(MapRedraw, LineTypesAndTheArrowHead) {
    build({
        {2, 1, 0, 0, 0, kNone, "", {103.0, 197.0}, {103.0, 103.0}},   // invisible
        {2, 1, 0, 2, 0, kNone, "", {103.0, 197.0}, {153.0, 153.0}},   // dashed, colour 1
        {2, 1, 4, 7, 0, kNone, "", {103.0, 197.0}, {253.0, 253.0}},   // nothing
        {2, 1, 4, 9, 0, kNone, "", {500.0, 510.0}, {500.0, 500.0}},   // arrow
    });
    recorded(0.0, 1000.0, 0.0, 1000.0);
    int at100 = 0, dashed150 = 0, at250 = 0;
    for (const Op& o : ops()) {
        if (o.y.empty()) continue;
        if ((o.what == "line" || o.what == "dash") && o.y[0] == 103.0) ++at100;
        if (o.what == "dash" && o.y[0] == 153.0) ++dashed150;
        if ((o.what == "line" || o.what == "dash") && o.y[0] == 253.0) ++at250;
    }
    EXPECT_EQ(at100, 0);
    EXPECT_GE(dashed150, 1);
    EXPECT_EQ(at250, 0);
    const double w = DRAW.charWidth, h = DRAW.charHeight;
    const double a = std::min(std::sqrt(w * w + h * h) / 2.0, 1.5);
    bool head = false;
    for (const Op& o : only("line"))
        if (o.n == 3 && o.x[1] == 510.0) {
            head = true;
            EXPECT_NEAR(o.x[0], 510.0 - 2.0 * a, 1e-9);
            EXPECT_NEAR(o.y[0], 500.0 + a, 1e-9);
            EXPECT_NEAR(o.y[2], 500.0 - a, 1e-9);
        }
    EXPECT_TRUE(head);
}

// Flow arrows as the arrow layer holds them: two-point lines of type 9
// that carry their speed as value and no text. On the screen the value
// becomes a text along the line, and the arrow keeps its head and its
// shaft: a 600-unit arrow from (2000, 5300) to (2600, 5300) and a 150-unit
// one from (6300, 7200) to (6300, 7350) in colour 2 on a 10000-unit window
// leave colour 2 on their shafts a tenth of the way along, (2060, 5300)
// and (6300, 7215), and on the head's barb half-way between the base and
// the tip, (2600 - a, 5300 + a / 2) with a = min(sqrt(w^2 + h^2) / 2,
// 0.15 L); none past the tips or beside the shafts.
TEST_F(MapRedraw, FlowArrowsWithTheirSpeedAreDrawnOnTheScreen) {
    build({
        {2, 1, 2, 9, 0, 0.0523f, "", {2000.0, 2600.0}, {5300.0, 5300.0}},
        {2, 1, 2, 9, 0, 1.25f, "", {6300.0, 6300.0}, {7200.0, 7350.0}},
    });
    int32_t status = -1;
    DRAW.device = kDeviceScreen;
    redraw(file("plan.tlv"), 0.0, 10000.0, 0.0, 10000.0, status);
    ASSERT_EQ(status, 0);
    const PLATFORM::Raster shown = raster();
    auto inkNear = [&](double x, double y) {
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        int32_t found = 0;
        for (int32_t j = py - 1; j <= py + 1; ++j)
            for (int32_t i = px - 1; i <= px + 1; ++i)
                if (i >= 0 && j >= 0 && i < shown.width() && j < shown.height() && shown.at(i, j) == colour(2))
                    ++found;
        return found;
    };
    EXPECT_GT(inkNear(2060.0, 5300.0), 0) << "the shaft of the long arrow";
    EXPECT_GT(inkNear(6300.0, 7215.0), 0) << "the shaft of the short arrow";
    const double w = DRAW.charWidth, h = DRAW.charHeight;
    const double a = std::min(std::sqrt(w * w + h * h) / 2.0, 0.15 * 600.0);
    EXPECT_GT(inkNear(2600.0 - a, 5300.0 + 0.5 * a), 0) << "the head of the long arrow";
    // The frame's coordinate grid crosses the window in other colours:
    // only the arrows' colour counts.
    auto inkIn = [&](const Box& b) {
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        pixelOf(b.x0, b.y0, ax, ay);
        pixelOf(b.x1, b.y1, bx, by);
        return shown.count(colour(2), std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
    };
    for (const Box& empty : {Box{2750.0, 3200.0, 5200.0, 5400.0}, Box{2000.0, 2600.0, 5600.0, 5900.0},
                             Box{6200.0, 6400.0, 7500.0, 7800.0}, Box{6500.0, 6800.0, 7200.0, 7350.0}})
        EXPECT_EQ(inkIn(empty), 0) << empty.x0 << ".." << empty.x1 << ", " << empty.y0 << ".." << empty.y1;
    savePicture("display", "flow_arrows_on_screen.png");
}

// The gauge label list file of plan.tlv is plan.pof: removed before the
// labels are placed.
TEST_F(MapRedraw, TheOldGaugeLabelListIsRemoved) {
    { std::ofstream(file("plan.pof")) << "old\n"; }
    build({{2, 1, 2, 1, 0, kNone, "", {100.0, 900.0}, {100.0, 100.0}}});
    recorded(0.0, 1000.0, 0.0, 1000.0);
    EXPECT_FALSE(std::filesystem::exists(file("plan.pof")));
}

// The label placement's block as the placement writes it: the gauges'
// layer, then a well's name.
void wellLabel(DISPLAY::LabelPlacement& call, int32_t& status) {
    int32_t at = 0;
    const std::vector<double> none, x{480.0, 560.0}, y{520.0, 520.0};
    ISOBLKWT(call.labelX, call.labelY, at, {0, 0, 0.0f, 0, 0, -1, FIXEDTEXT::fit("wells", 32)}, none, none,
             call.labelCapacity, status);
    ISOBLKWT(call.labelX, call.labelY, at, {2, 8, 1.0f, 1, 1, 3, FIXEDTEXT::fit("B1", 32)}, x, y, call.labelCapacity,
             status);
    call.slots = at;
}

// A well's label goes on the wells' layer, on which its gauge stands, not
// on the rivers' layer the map's last element left current.
TEST_F(MapRedraw, AGaugesLabelGoesOnItsGaugesLayer) {
    DRAW.plotLayers.count = 3;
    DRAW.plotLayers.names[0] = FIXEDTEXT::fit("coordinates", 32);
    DRAW.plotLayers.names[1] = FIXEDTEXT::fit("wells", 32);
    DRAW.plotLayers.names[2] = FIXEDTEXT::fit("rivers", 32);
    build({
        {0, 0, 0, 0, -1, kNone, "wells", {}, {}},
        {1, 1, 2, 1, 2, kNone, "B1", {500.0}, {500.0}},
        {0, 0, 0, 0, -1, kNone, "rivers", {}, {}},
        {2, 1, 4, 1, 0, kNone, "", {100.0, 900.0}, {100.0, 100.0}},
    });
    const auto hook = DISPLAY::mapRedrawServices().labelPlacement;
    DISPLAY::mapRedrawServices().labelPlacement = wellLabel;
    recorded(0.0, 1000.0, 0.0, 1000.0);
    DISPLAY::mapRedrawServices().labelPlacement = hook;
    bool label = false, river = false;
    for (const Op& o : ops()) {
        if (o.what == "text" && o.text == "B1") {
            label = true;
            EXPECT_EQ(o.layer, 2);
        }
        if (o.what == "line" && o.n == 2 && o.y[0] == 100.0) {
            river = true;
            EXPECT_EQ(o.layer, 3);
        }
    }
    EXPECT_TRUE(label);
    EXPECT_TRUE(river);
}

// The ArcView attribute record: a labelled single point without text is
// "*dummy*" with its value and attribute texts; a named one carries its
// first 16 characters; a value label carries its name and value texts;
// elements without a layer land on "tlvself".
TEST_F(MapRedraw, ArcViewRecordsOfPointsAndTheSelfLayer) {
    DRAW.plotLayers.count = 2;
    DRAW.plotLayers.names[0] = FIXEDTEXT::fit("coordinates", 32);
    DRAW.plotLayers.names[1] = FIXEDTEXT::fit("tlvself", 32);
    LINEFILES.extraCount = 2;
    LINEFILES.extra[0] = FIXEDTEXT::fit("aquifer 1", 32);
    LINEFILES.extra[1] = FIXEDTEXT::fit("screen 12 m", 32);
    build({
        {1, 3, 2, 5, 2, 7.5f, "", {300.0}, {300.0}},
        {1, 1, 2, 5, 2, kNone, "Gauging station Neumuehle", {600.0}, {300.0}},
        {1, 1, 2, -1, 2, 12.0f, "B1", {400.0}, {700.0}},
    });
    recorded(0.0, 1000.0, 0.0, 1000.0, true, kDeviceArcView);
    bool dummy = false, named = false, label = false;
    for (const Op& o : only("symbol")) {
        if (o.x[0] == 300.0) {
            dummy = true;
            EXPECT_EQ(o.arcName, "*dummy*");
            EXPECT_DOUBLE_EQ(o.arcValue, 7.5);
            EXPECT_EQ(o.arcAttributes, (std::vector<std::string>{"aquifer 1", "screen 12 m"}));
            EXPECT_EQ(o.layer, 2);
        }
        if (o.x[0] == 600.0) {
            named = true;
            EXPECT_EQ(o.arcName, "Gauging station");
            EXPECT_DOUBLE_EQ(o.arcValue, -1.0e38);
        }
    }
    for (const Op& o : only("text"))
        if (o.text == "+12.0") {
            label = true;
            EXPECT_EQ(o.arcName, "*dummy*");
            EXPECT_EQ(o.arcAttributes, (std::vector<std::string>{"B1", "+12.0"}));
        }
    EXPECT_TRUE(dummy);
    EXPECT_TRUE(named);
    EXPECT_TRUE(label);

    // With the shapefile export's point switch the value label becomes a
    // point record and nothing is drawn.
    MAPREDRAW.extshape = true;
    recorded(0.0, 1000.0, 0.0, 1000.0, true, kDeviceArcView);
    for (const Op& o : only("text")) EXPECT_NE(o.text, "+12.0");
}

// Labels cannot be placed when the points would not fit (2 sqrt(n) w at
// least the window's width): every single point is then drawn as the small
// symbol 10, a value label keeps its box.
TEST_F(MapRedraw, PointsThatCannotBeLabelledAreDrawnSmall) {
    // 1600 labelled points: 2 x 40 character widths exceed the window.
    std::vector<Element> e;
    for (int i = 0; i < 1600; ++i)
        e.push_back({1, 1, 2, 5, 2, 3.0f, "P", {12.5 + 24.0 * (i % 40)}, {12.5 + 24.0 * (i / 40)}});
    e.push_back({1, 1, 2, -1, 2, 3.0f, "V1", {500.0}, {995.0}});
    build(e);
    recorded(0.0, 1000.0, 0.0, 1000.0);
    ASSERT_GE(80.0 * DRAW.charWidth, DRAW.plan.xmax - DRAW.plan.xmin);
    const auto sym = only("symbol");
    ASSERT_EQ(sym.size(), 1600u);
    for (const Op& o : sym) EXPECT_EQ(o.symbol, 10);
    bool v1 = false;
    for (const Op& o : only("text")) v1 |= o.text == "V1";
    EXPECT_TRUE(v1);
}

// Texts: written only when their two points lie at least their length
// apart; one exactly on the window's border is written.
TEST_F(MapRedraw, TextElementsNeedRoomAndMayStandOnTheBorder) {
    build({
        {2, 1, 2, 0, 3, 1.0f, "Wide", {0.0, 0.0}, {100.0, 900.0}},
        {2, 1, 2, 0, 3, 1.0f, "Narrow", {500.0, 500.1}, {500.0, 500.0}},
    });
    recorded(0.0, 1000.0, 0.0, 1000.0);
    std::vector<std::string> texts;
    for (const Op& o : only("text")) texts.push_back(o.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Wide"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Narrow"), texts.end());
}

// An object written by the object-file device, listed for a map (a map
// named like its list, .tlo) and replayed over it by the map's redraw
// through the display layer's hook: the object's line and area show on the
// screen exactly where the same drawing made directly at the object's
// corner puts them, pixel for pixel.
TEST_F(MapRedraw, AnObjectFileIsReplayedOverTheMap) {
    // Room for the placement raster.
    int32_t words = 0, opened = 0;
    AREAOD(16, words, opened);
    ASSERT_EQ(opened, 0);
    // The object: 100 x 50 units at 1:1000 (0.1 x 0.05 in the file), a line
    // of colour 2 and an area of colour 3.
    writeSampleObject(file("obj1.tlv"));
    const std::array<double, 5> ax{20.0, 40.0, 40.0, 20.0, 20.0}, ay{20.0, 20.0, 30.0, 30.0, 20.0};
    int32_t status = -1;
    setGraphicFileName("");
    ASSERT_TRUE(std::filesystem::exists(file("obj1.tlo")));

    // The map: a line of colour 4 over 0..1000; its list names the object.
    const double x0 = 4500000.0, y0 = 5600000.0;
    build({{2, 1, 4, 1, 0, kNone, "", {x0 + 100.0, x0 + 900.0}, {y0 + 100.0, y0 + 100.0}}});
    const std::string map = file("plan.tlo");
    {
        std::ofstream list(map, std::ios::binary);
        list << "* the objects of the plan\r\n><" << std::fixed << x0 + 300.0 << "," << y0 + 600.0 << ">obj1.tlo\r\n";
    }
    auto showObjects = [] {
        LAYERS.count = 1;
        LAYERS.names[0] = FIXEDTEXT::fit("TLV-Object", 32);
        LAYERS.visible[0] = true;
    };
    const auto hook = DISPLAY::mapRedrawServices().objectReplay;
    DISPLAY::install();
    ASSERT_TRUE(static_cast<bool>(DISPLAY::mapRedrawServices().objectReplay));
    showObjects();
    redraw(map, x0, x0 + 1000.0, y0, y0 + 1000.0, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(lastBox()) << ::testing::PrintToString(traceback());
    const PLATFORM::Raster replayed = raster();
    const double cornerX = DRAW.insertionX, cornerY = DRAW.insertionY;
    ASSERT_GT(cornerX, -1e37) << "the object was placed";
    const double s = static_cast<double>(COMPOSE::PAGE.screenPageScale) * 0.1 / 100.0;

    // The same map without the hook, then the object's two elements drawn
    // directly at the corner.
    DISPLAY::mapRedrawServices().objectReplay = nullptr;
    showObjects();
    redraw(map, x0, x0 + 1000.0, y0, y0 + 1000.0, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(raster().count(colour(2)), 0);
    EXPECT_EQ(raster().count(colour(3)), 0);
    auto at = [&](const std::array<double, 5>& v, double c, size_t n) {
        std::array<double, 5> w{};
        for (size_t k = 0; k < n; ++k) w[k] = c + v[k] * s;
        return w;
    };
    GRALPW(1.0f);
    GRACOL(2);
    const auto dlx = at({10.0, 90.0, 0, 0, 0}, cornerX, 2), dly = at({10.0, 40.0, 0, 0, 0}, cornerY, 2);
    GRAPL(2, dlx, dly);
    GRAPFL(at(ax, cornerX, 5), at(ay, cornerY, 5), 5, 3, 0, 0);
    const PLATFORM::Raster direct = raster();
    DISPLAY::mapRedrawServices().objectReplay = hook;

    ASSERT_GT(replayed.count(colour(2)), 50);
    ASSERT_GT(replayed.count(colour(3)), 50);
    int64_t differing = 0;
    for (int32_t j = 0; j < direct.height(); ++j)
        for (int32_t i = 0; i < direct.width(); ++i)
            for (int32_t c : {2, 3})
                if ((replayed.at(i, j) == colour(c)) != (direct.at(i, j) == colour(c))) ++differing;
    EXPECT_EQ(differing, 0);
    // The map's own line is there in both.
    EXPECT_EQ(replayed.count(colour(4)), direct.count(colour(4)));
}

// A whole redraw at national-grid coordinates on the object file: the
// block is drawn shifted to the window's corner and holds its coordinates
// again afterwards, also when a menu event stopped the redraw; the screen
// shows the same line; EPS and DXF exports open in Ghostscript and GDAL.
TEST_F(MapRedraw, WholeRedrawOnScreenObjectFileEpsAndDxf) {
    const double x0 = 4500000.0, y0 = 5600000.0;
    build({
        {2, 3, 5, 1, 0, 42.0f, "", {x0 + 1000.0, x0 + 9000.0}, {y0 + 5000.0, y0 + 5000.0}},
        {5, 1, 6, 0, 1, kNone, "", {x0 + 2000.0, x0 + 4000.0, x0 + 4000.0, x0 + 2000.0, x0 + 2000.0},
         {y0 + 1000.0, y0 + 1000.0, y0 + 3000.0, y0 + 3000.0, y0 + 1000.0}},
        {1, 1, 2, 1, 2, 7.0f, "GWM 1", {x0 + 7000.0}, {y0 + 7000.0}},
    });
    const std::vector<double> before = blockCopy();
    int32_t status = -1;
    DRAW.device = kDeviceScreen;
    redraw(file("plan.tlv"), x0, x0 + 10000.0, y0, y0 + 10000.0, status);
    ASSERT_EQ(status, 0);
    const PLATFORM::Raster screen = raster();
    EXPECT_GT(drawnIn(screen, Box{x0 + 3000.0, x0 + 3500.0, y0 + 4900.0, y0 + 5100.0}), 0);
    EXPECT_EQ(drawnIn(screen, Box{x0 + 9500.0, x0 + 9800.0, y0 + 4500.0, y0 + 4700.0}), 0);

    DRAW.device = kDeviceObject;
    DRAW.page = WorldWindow{COMPOSE::PAGE.pageX0 - x0, COMPOSE::PAGE.pageX1 - x0, COMPOSE::PAGE.pageY0 - y0,
                            COMPOSE::PAGE.pageY1 - y0};
    identityPlacement();
    setGraphicFileName(file("plan.tlv"));
    GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    redraw(file("plan.tlv"), x0, x0 + 10000.0, y0, y0 + 10000.0, status);
    ASSERT_EQ(status, 0);
    GRASTP();
    EXPECT_TRUE(sameBlock(before));
    EXPECT_EQ(BLOCK.originX, 0.0);
    // The line, labelled with its value, in pieces at y 5000 from 1000 to
    // 9000 (the label's gap between them).
    bool starts = false, ends = false;
    for (const auto& e : objectElements(file("plan.tlo"))) {
        if (e.kind != 0 || e.x.empty() || std::fabs(e.y.front() - 5000.0) > 1e-6 ||
            std::fabs(e.y.back() - 5000.0) > 1e-6)
            continue;
        // A piece may run either way.
        for (double end : {e.x.front(), e.x.back()}) {
            starts |= std::fabs(end - 1000.0) < 1e-6;
            ends |= std::fabs(end - 9000.0) < 1e-6;
        }
    }
    EXPECT_TRUE(starts);
    EXPECT_TRUE(ends);

    // A menu event: the walk stops, the block is moved back.
    REQUESTS.menuEvent = true;
    GRAOPIWS(0, status);
    redraw(file("plan.tlv"), x0, x0 + 10000.0, y0, y0 + 10000.0, status);
    EXPECT_EQ(status, 0);
    GRASTP();
    REQUESTS.menuEvent = false;
    EXPECT_TRUE(sameBlock(before));

    if (onPath("gs")) {
        DRAW.device = kDeviceEps;
        DRAW.page = DRAW.plan;
        GRAOPIWS(0, status);
        ASSERT_EQ(status, 0);
        redraw(file("plan.tlv"), x0, x0 + 10000.0, y0, y0 + 10000.0, status);
        ASSERT_EQ(status, 0);
        GRASTP();
        EXPECT_TRUE(sameBlock(before));
        const std::string ppm = file("plan.ppm");
        const int rc = runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-dEPSCrop",
                                    "-r72", "-sOutputFile=" + ppm, file("plan.eps")},
                                   file("gs.txt"));
        ASSERT_EQ(rc, 0) << readText(file("gs.txt"));
        RgbPicture p;
        ASSERT_TRUE(p.read(ppm));
        int dark = 0;
        for (int r = 0; r < p.height; ++r)
            for (int c = 0; c < p.width; ++c) {
                int cr = 0, cg = 0, cb = 0;
                p.at(c, r, cr, cg, cb);
                if (cr < 250 || cg < 250 || cb < 250) ++dark;
            }
        EXPECT_GT(dark, 100);
        // The plan on a white page, most of it white: the area of colour
        // 6 (which Ghostscript renders as 0 174 239) fills a
        // fifth of the plan's width and height in its lower left quarter,
        // which a page with its frame alone lacks.
        const PLATFORM::Pixel cyan = PLATFORM::rgb(0, 174, 239);
        EXPECT_TRUE(xtest::pictureHolds(xtest::rasterOfRgb(p.width, p.height, p.data),
                                        xtest::Picture()
                                            .background(xtest::kPageWhite, static_cast<int64_t>(p.width) * p.height / 2)
                                            .colourIn(cyan, {0, p.height / 2, p.width / 2, p.height - 1},
                                                      static_cast<int64_t>(p.width) * p.height / 100)
                                            .drawnIn({0, 0, p.width - 1, p.height - 1}, 100)));
    }
    if (onPath("ogrinfo")) {
        toDxf(x0, x0 + 10000.0, y0, y0 + 10000.0, status);
        ASSERT_EQ(status, 0);
        const std::string listing = file("plan.ogr.txt");
        bool any = false;
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(file("plan.tlv")).parent_path()))
            if (f.path().extension() == ".dxf") {
                ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", f.path().string()}, listing), 0)
                    << readText(listing);
                // The line's first piece from (x0 + 1000, y0 + 5000).
                const std::string t = readText(listing);
                if (t.find("LINESTRING Z (4501000 5605000") != std::string::npos ||
                    t.find("LINESTRING (4501000 5605000") != std::string::npos)
                    any = true;
            }
        EXPECT_TRUE(any);
    }
    if (onPath("ogrinfo")) {
        // The DGN export.
        toDgn(file("plan.dgn"), x0, x0 + 10000.0, y0, y0 + 10000.0, status);
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(sameBlock(before));
        const std::string listing = file("plan.dgn.txt");
        ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", file("plan.dgn")}, listing), 0) << readText(listing);
        const std::string t = readText(listing);
        // The line from (x0 + 1000, y0 + 5000) in world coordinates.
        std::string lines;
        std::istringstream in(t);
        for (std::string l; std::getline(in, l);)
            if (l.find("5605") != std::string::npos) lines += l + "\n";
        EXPECT_NE(t.find("(4501000 5605000,"), std::string::npos) << lines;
    }
    DRAW.device = kDeviceScreen;
}

}  // namespace
