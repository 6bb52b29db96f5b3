// The generic graph of several series: its points against closed forms
// (the step flag, the six density units, the head offset taken off a
// copy), its refusals (more curves than pens, no values) and the graph
// shown and saved, read back by the independent line file reader.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/hydrograph_graph_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr float kMissing = -1.0e38f;
constexpr float kDay = 86400.0f;

float flagged(float value) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(value) | 1u);
}
float plain(float value) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(value) & ~1u);
}

class GenericGraph : public HydrographGraphFixture {
  protected:
    void SetUp() override {
        HydrographGraphFixture::SetUp();
        HYDROGRAPH::depthAxis() = false;
    }
    void TearDown() override {
        HYDROGRAPH::depthAxis() = false;
        HydrographGraphFixture::TearDown();
    }
    static std::vector<float> days(int32_t n) {
        std::vector<float> t;
        for (int32_t i = 1; i <= n; ++i) t.push_back(kDay * static_cast<float>(i));
        return t;
    }
    // Draws and saves the graph to the file in the subfolder; the saved
    // file read back.
    LineFile drawn(const std::vector<std::string>& names, const std::vector<float>& values, int32_t n, int32_t kind,
                   float offset, const std::string& file, int32_t& status) {
        const std::string path = (folder_ / "result" / (kind <= 6 ? "gangline" : "ganglinr") / file).string();
        timegraphs::answers() = {path};
        HYDROGRAPH::GANGLIN(names, days(n), values, n, static_cast<int32_t>(names.size()), kind, 4, offset, status);
        if (!fs::exists(path)) return {};
        return readLineFile(path);
    }
    static std::vector<LineElement> curvesOf(const LineFile& f) {
        std::vector<LineElement> c;
        for (const auto& e : f.elements)
            if (e.kind == 0 && e.pen == 4 && FIXEDTEXT::isBlank(e.text)) c.push_back(e);
        return c;
    }
    static bool comment(const LineFile& f, const std::string& text) {
        for (const auto& c : f.comments)
            if (c.find(text) != std::string::npos) return true;
        return false;
    }
};

// Flows 5, 5, 8 with the step flag on the third: (t1,5), (t2,5), (t2,8),
// (t3,8); without the flag a ramp; heads never step, whatever their lowest
// bit.
TEST_F(GenericGraph, TheStepFlagHoldsAFlowOverItsInterval) {
    const std::vector<float> t = days(3);
    const HYDROGRAPH::TimeAxis axis = HYDROGRAPH::timeAxis(t.front(), t.back(), 4);
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<float> values;
        std::vector<double> x, y;
    };
    const std::vector<Case> cases = {
        {"step", 1, {plain(5), plain(5), flagged(8)}, {1, 2, 2, 3}, {5, 5, 8, 8}},
        {"ramp", 1, {plain(5), plain(5), plain(8)}, {1, 2, 3}, {5, 5, 8}},
        {"first flagged", 1, {flagged(5), plain(5), plain(8)}, {1, 2, 3}, {5, 5, 8}},
        {"heads", 0, {plain(5), plain(5), flagged(8)}, {1, 2, 3}, {5, 5, 8}},
        {"m3/d", 4, {plain(5), plain(5), flagged(8)}, {1, 2, 2, 3}, {5 * 86400.0, 5 * 86400.0, 8 * 86400.0, 8 * 86400.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t status = 0;
        const HYDROGRAPH::Curve curve = HYDROGRAPH::genericCurve(axis, t, c.values, 3, c.kind, 0.0f, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(curve.x, c.x);
        ASSERT_EQ(curve.y.size(), c.y.size());
        for (size_t k = 0; k < c.y.size(); ++k) EXPECT_NEAR(curve.y[k], c.y[k], 1e-5 * std::max(1.0, c.y[k])) << k;
    }
}

// One density of 0.0025 kg/m3 in each of the six units: kg/m3 and g/l
// alike, mg/l x 1000, ug/l x 10^6, mmol/l the stored value, mol/l x 0.001;
// the saved graph's axis names the unit and its curve holds the value.
TEST_F(GenericGraph, ADensityInEachOfTheSixUnits) {
    struct Case {
        int32_t unit;
        double shown;
        const char* text;
    };
    const std::vector<Case> cases = {{1, 0.0025, "kg/m{3}"}, {2, 0.0025, "g/l"},    {3, 2.5, "mg/l"},
                                     {4, 2500.0, "g/l"},      {5, 0.0025, "mmol/l"}, {6, 2.5e-6, "mol/l"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const std::vector<float> values = {0.0025f, 0.0025f, 0.0025f};
        int32_t status = 0;
        const LineFile f = drawn({"gwm 1"}, values, 3, 6 + c.unit, 0.0f, "rho" + std::to_string(c.unit) + ".lin", status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(comment(f, c.text)) << testing::PrintToString(f.comments);
        const auto curves = curvesOf(f);
        ASSERT_EQ(curves.size(), 1u);
        ASSERT_EQ(curves[0].y.size(), 3u);
        for (const double y : curves[0].y) EXPECT_NEAR(y, c.shown, 1e-5 * c.shown);
        EXPECT_EQ(values, std::vector<float>(3, 0.0025f));
    }
}

// Two wells' heads with a head offset of 0.5: both curves 0.5 lower than
// the series, which stay as they are; the axis "h in m HN"; pens 1 and 2;
// one legend entry per curve with the well's name; a missing value is left
// out of its curve. Without an offset the axis reads "m NHN", on a depth
// axis "Tiefe in m".
TEST_F(GenericGraph, HeadsLessTheOffsetFromACopy) {
    const std::vector<float> values = {10.0f, 10.5f, kMissing, 11.0f, 20.0f, 20.25f, 20.5f, 20.75f};
    const std::vector<float> kept = values;
    int32_t status = 0;
    const LineFile f = drawn({"well a", "well b"}, values, 4, 0, 0.5f, "two.lin", status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(values, kept);
    EXPECT_TRUE(comment(f, "*ydim: h in m HN")) << testing::PrintToString(f.comments);
    const auto curves = curvesOf(f);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].colour, 1);
    EXPECT_EQ(curves[1].colour, 2);
    EXPECT_EQ(curves[0].y, (std::vector<double>{9.5, 10.0, 10.5}));
    EXPECT_EQ(curves[0].x.size(), 3u);
    EXPECT_EQ(curves[1].y, (std::vector<double>{19.5, 19.75, 20.0, 20.25}));
    std::vector<std::string> legend;
    for (const auto& e : f.elements)
        if (e.np == 2 && !FIXEDTEXT::isBlank(e.text)) legend.push_back(FIXEDTEXT::trimRight(e.text));
    EXPECT_EQ(legend, (std::vector<std::string>{"well a", "well b"}));

    const LineFile nhn = drawn({"well a"}, std::vector<float>(values.begin(), values.begin() + 4), 4, 0, 0.0f,
                               "nhn.lin", status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(comment(nhn, "*ydim: h in m NHN")) << testing::PrintToString(nhn.comments);
    HYDROGRAPH::depthAxis() = true;
    const LineFile depth = drawn({"river 1"}, std::vector<float>(values.begin(), values.begin() + 4), 4, 0, 0.0f,
                                 "depth.lin", status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(comment(depth, "*ydim: Tiefe in m")) << testing::PrintToString(depth.comments);
}

// What draws nothing: no present value; a flow in m3/a or l/s or a
// density that is 0 throughout ("No values found", status 0, nothing
// shown), while a zero flow in m3/d is drawn. Nine curves are more than
// the pens: DEDADUR 130 and a positive status.
TEST_F(GenericGraph, RefusalsAndNoValues) {
    struct Case {
        const char* what;
        std::vector<float> values;
        int32_t kind;
        bool shown;
    };
    const std::vector<Case> cases = {{"missing", {kMissing, kMissing}, 1, false},
                                     {"zero m3/a", {0.0f, 0.0f}, 5, false},
                                     {"zero l/s", {0.0f, 0.0f}, 6, false},
                                     {"zero density", {0.0f, 0.0f}, 9, false},
                                     {"zero m3/d", {0.0f, 0.0f}, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        timegraphs::shown() = 0;
        screen_->boxes.clear();
        int32_t status = 0;
        HYDROGRAPH::GANGLIN(std::vector<std::string>{"q"}, days(2), c.values, 2, 1, c.kind, 4, 0.0f, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(timegraphs::shown(), c.shown ? 1 : 0);
        EXPECT_EQ(boxShown("No values found"), !c.shown);
    }
    const std::vector<std::string> nine(9, "w");
    const std::vector<float> values(18, 1.0f);
    int32_t status = 0;
    timegraphs::shown() = 0;
    HYDROGRAPH::GANGLIN(nine, days(2), values, 2, 9, 0, 4, 0.0f, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(timegraphs::shown(), 0);
    EXPECT_TRUE(boxShown("9 curves are more than one graph can draw (8)")) << testing::PrintToString(boxTexts());
}

// A name with an inner blank gives the graph file "abc_d".
TEST_F(GenericGraph, TheGraphFileOfAName) {
    TLV::graphicsServices().saveFile = [](std::string&, std::string& name, std::span<const std::string>, std::string&,
                                          int32_t& result) {
        timegraphs::answers().push_back(FIXEDTEXT::trimRight(name));
        result = 1;
    };
    int32_t status = 0;
    const std::vector<float> values = {1.0f, 2.0f};
    HYDROGRAPH::GANGLIN(std::vector<std::string>{"abc d"}, days(2), values, 2, 1, 1, 4, 0.0f, status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(timegraphs::answers().empty());
    const std::string offeredName = timegraphs::answers().front();
    EXPECT_NE(offeredName.find("abc_d"), std::string::npos) << offeredName;
}

}  // namespace

namespace {

// The generic graph's file is proposed under the save folder: with the
// save folder apart from the output folder, heads and flows in its
// "gangline", densities in its "ganglinr".
TEST_F(GenericGraph, TheGraphFileLiesUnderTheSaveFolder) {
    saveFolderApart();
    for (const int32_t kind : {0, 4, 9}) {
        SCOPED_TRACE(kind);
        timegraphs::proposed().clear();
        int32_t status = 0;
        const LineFile f = drawn({FIXEDTEXT::fit("brn 1", 16)}, {1.0f, 2.0f, 3.0f}, 3, kind, 0.0f, "g.lin", status);
        ASSERT_EQ(status, 0);
        ASSERT_GE(timegraphs::proposed().size(), 1u);
        EXPECT_EQ(timegraphs::proposed()[0].folder,
                  (folder_ / "run" / (kind <= 6 ? "gangline" : "ganglinr") / "").string());
    }
}

}  // namespace
