// The readings of the observation wells from a readings table written by
// shapelib: every row of a well, whatever the order of the table (a well
// in two blocks keeps both), a head or time of 0 as a value, a name longer
// than the run's slot warned about once and matched to no well, a template
// row left out, the table edited between two graphs read anew; and the
// head graph of a well with its readings, read back by the independent
// line file reader.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/formats/hydrograph_units.h"
#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "tests/support/hydrograph_graph_fixture.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/shapelib_files.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/hydrograph/dedadur.h"
#include "toolbox/tools/hydrograph/measured.h"
#include "toolbox/util/tlv_hydrograph.h"

namespace {

namespace fs = std::filesystem;

struct Row {
    std::string name;
    double time, head;
    std::string mark, comment;
};

void writeReadings(const fs::path& file, const std::vector<Row>& rows) {
    std::vector<SHAPELIBFILES::Row> values;
    for (const Row& r : rows) values.push_back({r.name, r.time, r.head, r.mark, r.comment});
    SHAPELIBFILES::writeTable(file,
                              {{"NAME", FTString, 20},
                               {"ZEIT", FTDouble, 10, 2},
                               {"H", FTDouble, 8, 2},
                               {"BEW", FTString, 1},
                               {"COM", FTString, 20}},
                              values);
}

class GaugeReadings : public HydrographGraphFixture {
  protected:
    void SetUp() override {
        HydrographGraphFixture::SetUp();
        HYDROGRAPH::readingsIndex().reset();
        HYDROGRAPH::resetMeasuredAnswers();
        table_ = folder_ / "database" / "projpebe.dbf";
        writeReadings(table_, rows_);
    }
    std::vector<HYDROGRAPH::GaugeReading> readingsOf(const std::string& well) {
        std::vector<HYDROGRAPH::GaugeReading> r;
        int32_t status = 0;
        EXPECT_TRUE(HYDROGRAPH::readingsIndex().readings(table_.string(), well, false, r, status));
        EXPECT_EQ(status, 0);
        return r;
    }
    fs::path table_;
    // Well "A" in two blocks with a head of 0 and a time of 0, "B" with a
    // head of -0.5, a template row, a name of 20 characters.
    std::vector<Row> rows_ = {{"A", 1.0, 10.0, "", ""},
                              {"B", 1.0, 20.0, "", ""},
                              {"A", 2.0, 0.0, "", ""},
                              {"B", 2.0, -0.5, "", ""},
                              {"A", 2.5, 99.0, "", "Muster"},
                              {"A", 3.0, 11.0, "", ""},
                              {"OBSERVATION WELL 20C", 1.0, 5.0, "", ""},
                              {"A", 0.0, 12.0, "", ""}};
};

TEST_F(GaugeReadings, EveryRowOfAWellIsAReading) {
    struct Case {
        const char* well;
        std::vector<double> times, heads;
    };
    const std::vector<Case> cases = {{"A", {1, 2, 3, 0}, {10, 0, 11, 12}},
                                     {"B", {1, 2}, {20, -0.5}},
                                     {"OBSERVATION WELL", {}, {}},  // the run's 16 characters
                                     {"C", {}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.well);
        const auto r = readingsOf(c.well);
        ASSERT_EQ(r.size(), c.times.size());
        for (size_t k = 0; k < r.size(); ++k) {
            EXPECT_TRUE(r[k].timed && r[k].headed);
            EXPECT_DOUBLE_EQ(r[k].time, c.times[k]);
            EXPECT_DOUBLE_EQ(r[k].head, c.heads[k]);
        }
    }
    // One index for all wells, one warning for the long name.
    EXPECT_EQ(HYDROGRAPH::readingsIndex().builds(), 1);
    int32_t warnings = 0;
    for (const auto& t : boxTexts()) warnings += t.find("longer than 16") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1) << testing::PrintToString(boxTexts());

    // The table edited: the next look reads the new head.
    rows_[0].head = 15.0;
    rows_.push_back({"A", 4.0, 13.0, "", ""});
    writeReadings(table_, rows_);
    fs::last_write_time(table_, fs::last_write_time(table_) + std::chrono::seconds(2));
    const auto r = readingsOf("A");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_DOUBLE_EQ(r[0].head, 15.0);
    EXPECT_DOUBLE_EQ(r[4].head, 13.0);
    EXPECT_EQ(HYDROGRAPH::readingsIndex().builds(), 2);
}

// The head graph of "A" with its readings: the measured line and its
// markers hold the four readings, the head of 0 among them, at their
// times in days; the computed heads are a curve of their own. Without a
// master table there is no filter bar, and no failure.
TEST_F(GaugeReadings, TheHeadGraphDrawsEveryReading) {
    const std::vector<float> times = {0.0f, 86400.0f, 2 * 86400.0f, 3 * 86400.0f};
    const std::vector<float> heads = {11.0f, 10.5f, 10.0f, 9.5f};
    const std::vector<float> ranges = {1.0e38f, -1.0e38f};
    const std::vector<std::string> names = {FIXEDTEXT::fit("A", 16)};
    const fs::path file = folder_ / "result" / "gangline" / "a.lin";
    timegraphs::answers() = {file.string(), ""};
    window().dialog([] {
        PLATFORM::Dialog::Action a;
        a.kind = PLATFORM::Dialog::Action::Press;
        a.control = PLATFORM::kOk;
        return a;
    }());  // measured values shown
    int32_t count = 1, status = 0;
    HYDROGRAPH::GEOGRAFM(names, times, heads, ranges, count, 4, 4, 0.0f, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(fs::exists(file));
    const LineFile f = readLineFile(file.string());
    const LineElement* markers = nullptr;
    const LineElement* computed = nullptr;
    for (const auto& e : f.elements) {
        if (e.kind == 2 && e.style == 15 && e.np >= 2 && FIXEDTEXT::isBlank(e.text)) markers = &e;
        if (e.kind == 0 && e.pen == 3 && e.np == 4) computed = &e;
    }
    ASSERT_NE(markers, nullptr);
    EXPECT_EQ(markers->x, (std::vector<double>{1, 2, 3, 0}));
    EXPECT_EQ(markers->y, (std::vector<double>{10, 0, 11, 12}));
    ASSERT_NE(computed, nullptr);
    EXPECT_EQ(computed->y, (std::vector<double>{11.0, 10.5, 10.0, 9.5}));
    for (const auto& e : f.elements) EXPECT_NE(FIXEDTEXT::trimRight(e.text), "\x1bl");
}

// The discharge graph of two wells: the computed discharges in m3/d, each
// well's measured discharges of the table (in the project's discharge
// unit, m3/min without a control table: 2 m3/min are 2880 m3/d) as its
// markers, a marked one as its mark, in the colours 1 and 2; a head alone
// is no discharge.
TEST_F(GaugeReadings, TheDischargeGraphDrawsTheMeasuredDischarges) {
    SHAPELIBFILES::writeTable(table_,
                              {{"NAME", FTString, 16},
                               {"ZEIT", FTDouble, 10, 2},
                               {"H", FTDouble, 8, 2},
                               {"Q", FTDouble, 10, 3},
                               {"BQ", FTString, 1}},
                              {{"P1", 1, 10, 2.0, ""},
                               {"P2", 1, 11, 1.0, ""},
                               {"P1", 2, 10, 0.0, "0"},
                               {"P1", 3, 12, {}, ""},
                               {"P2", 2, 11, 1.5, "x"},
                               {"P2", 3, 11, 0.5, ""}});
    const std::vector<float> times = {0.0f, 86400.0f, 2 * 86400.0f, 3 * 86400.0f};
    const std::vector<float> flows = {0.001f, 0.002f, 0.003f, 0.004f, -0.001f, -0.001f, -0.001f, -0.001f};
    const std::vector<float> ranges = {0.001f, 0.004f, -0.001f, -0.001f};
    const std::vector<std::string> names = {FIXEDTEXT::fit("P1", 16), FIXEDTEXT::fit("P2", 16)};
    const fs::path file = folder_ / "result" / "gangline" / "q.lin";
    timegraphs::answers() = {file.string(), ""};
    ok();  // measured values shown
    int32_t status = 0;
    HYDROGRAPH::GEOGRAFQ(names, times, flows, ranges, 2, 4, 4, 4, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    ASSERT_TRUE(fs::exists(file));
    const LineFile f = readLineFile(file.string());
    std::vector<const LineElement*> computed, markers, marked;
    for (const auto& e : f.elements) {
        if (e.kind == 0 && e.pen == 3 && e.np == 4) computed.push_back(&e);
        if (e.kind == 2 && e.style == 15 && e.np >= 2 && FIXEDTEXT::isBlank(e.text)) markers.push_back(&e);
        if (e.kind == 2 && e.style == 15 && e.np == 1 && FIXEDTEXT::trimRight(e.text) == "x") marked.push_back(&e);
    }
    ASSERT_EQ(computed.size(), 2u);
    EXPECT_NEAR(computed[0]->y[3], 0.004 * 86400.0, 1e-2);
    EXPECT_EQ(computed[1]->colour, 2);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0]->colour, 1);
    EXPECT_EQ(markers[0]->x, (std::vector<double>{1, 2}));  // a discharge of 0 marked "0" is a value
    EXPECT_NEAR(markers[0]->y[0], 2880.0, 1e-6);
    EXPECT_NEAR(markers[0]->y[1], 0.0, 1e-9);
    EXPECT_EQ(markers[1]->x, (std::vector<double>{1, 3}));
    EXPECT_NEAR(markers[1]->y[0], 1440.0, 1e-6);
    EXPECT_NEAR(markers[1]->y[1], 720.0, 1e-6);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_NEAR(marked[0]->y[0], 2160.0, 1e-6);
    EXPECT_EQ(marked[0]->colour, 2);
}

// One density of 0.0025 kg/m3 at a well in each of the six units: its
// curve shows the value as the unit's factor gives (kg/m3 and g/l alike,
// mg/l x 1000, ug/l x 10^6, mmol/l the stored value, mol/l x 0.001), and a
// reading of mig1 2.5 with mig1e -3 (kg/m3 without a control table) the
// same, as markers without a line; so does the builder of several
// components. Each builder asks its own question once, the one of one
// component first of all.
TEST_F(GaugeReadings, ADensityAtAWellInEachOfTheSixUnits) {
    SHAPELIBFILES::writeTable(table_,
                              {{"NAME", FTString, 16},
                               {"ZEIT", FTDouble, 10, 2},
                               {"MIG1", FTDouble, 8, 3},
                               {"MIG1E", FTInteger, 3}},
                              {{"P1", 1.0, 2.5, -3}, {"P1", 2.0, 2.5, -3}});
    const std::vector<float> times = {0.0f, 86400.0f, 2 * 86400.0f, 3 * 86400.0f};
    // Value 1 at the four times, value 2 missing.
    std::vector<float> densities(4, 0.0025f);
    densities.resize(8, -1.0e38f);
    const std::vector<std::string> names = {FIXEDTEXT::fit("P1", 16)};
    const double shown[] = {0.0025, 0.0025, 2.5, 2500.0, 0.0025, 2.5e-6};
    for (int32_t unit = 1; unit <= 6; ++unit) {
        SCOPED_TRACE(unit);
        const fs::path file = folder_ / "result" / "ganglinr" / ("rho" + std::to_string(unit) + ".lin");
        timegraphs::answers() = {file.string(), ""};
        if (unit == 1) ok();  // measured values shown
        HYDROGRAPH::forgetGraphNames();
        int32_t status = 0;
        HYDROGRAPH::GEOGRAFN(names, times, densities, 1, 4, 4, unit, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        ASSERT_TRUE(fs::exists(file));
        const LineFile f = readLineFile(file.string());
        const LineElement* computed = nullptr;
        const LineElement* measured = nullptr;
        for (const auto& e : f.elements) {
            if (e.kind == 0 && e.pen == 3 && e.np == 4) computed = &e;
            if (e.kind == 2 && e.style == 25 && e.np == 2 && FIXEDTEXT::isBlank(e.text)) measured = &e;
            EXPECT_FALSE(e.kind == 0 && e.style == 2 && e.np == 2) << "no line through the readings";
        }
        const double expected = shown[unit - 1];
        ASSERT_NE(computed, nullptr);
        for (const double y : computed->y) EXPECT_NEAR(y, expected, 1e-5 * expected);
        ASSERT_NE(measured, nullptr);
        for (const double y : measured->y) EXPECT_NEAR(y, expected, 1e-5 * expected);

        // The builder of several components: the same density as the
        // first of two, alone, in the unit given by its text.
        const fs::path several = folder_ / "result" / "ganglinr" / ("rhos" + std::to_string(unit) + ".lin");
        timegraphs::answers() = {several.string(), ""};
        const std::vector<float> two(8, 0.0025f);
        std::string text = FIXEDTEXT::fit(HYDROUNITS::density(unit).text, 8);
        if (unit == 1) ok();  // its own question: measured values shown
        select(1106, 1);
        ok();
        cancel();
        HYDROGRAPH::forgetGraphNames();
        HYDROGRAPH::GEOGRAFP(names[0], times, two, {}, 4, 4, 2, 0, text, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        ASSERT_TRUE(fs::exists(several));
        const LineFile g = readLineFile(several.string());
        const LineElement* curve = nullptr;
        const LineElement* reading = nullptr;
        for (const auto& e : g.elements) {
            if (e.kind == 0 && e.pen == 4 && e.np == 4) curve = &e;
            if (e.kind == 2 && e.style == 15 && e.np == 2 && FIXEDTEXT::isBlank(e.text)) reading = &e;
        }
        ASSERT_NE(curve, nullptr);
        for (const double y : curve->y) EXPECT_NEAR(y, expected, 1e-5 * expected);
        ASSERT_NE(reading, nullptr);
        for (const double y : reading->y) EXPECT_NEAR(y, expected, 1e-5 * expected);
    }
}

}  // namespace

namespace {

// The gauge selection of the measured values alone on a master table
// written by shapelib: hidden dummies (their mark in any case) and
// protection targets are no gauges, a template row is none either but
// offers its unit, a shown dummy is an ordinary gauge; the aquifer units
// are offered sorted with "ohne" for a blank one, and a chosen unit keeps
// the gauges whose unit's first four characters are its own. The two
// questions are asked once per program run.
struct MasterRow {
    std::string name, kind, unit, comment;
};

void writeMaster(const fs::path& file, const std::vector<MasterRow>& rows) {
    std::vector<SHAPELIBFILES::Row> values;
    for (const MasterRow& r : rows) values.push_back({r.name, r.kind, r.unit, 1.0, 2.0, r.comment});
    SHAPELIBFILES::writeTable(file,
                              {{"NAME", FTString, 16},
                               {"NAMKOP", FTString, 12},
                               {"GWSTOCK", FTString, 12},
                               {"FIUK", FTDouble, 8, 2},
                               {"FIOK", FTDouble, 8, 2},
                               {"COM", FTString, 20}},
                              values);
}

class GaugeSelection : public GaugeReadings {
  protected:
    void SetUp() override {
        GaugeReadings::SetUp();
        INSTALL.language = 1;
        HYDROGRAPH::gaugeSelection() = HYDROGRAPH::GaugeSelection{};
        writeMaster(folder_ / "database" / "projpest.dbf",
                    {{"A", "", "sand-1", ""},
                     {"D1", "DUMMY", "sand-2", ""},
                     {"S", "schutzziel", "kies", ""},
                     {"T", "", "ton", "muster"},
                     {"B", "", "", ""},
                     {"D2", "Dummy", "sand-1", ""},
                     {"E", "dummy2", "sand-2", ""}});
    }
    std::vector<std::string> gauges() const {
        std::vector<std::string> names;
        for (const auto& g : HYDROGRAPH::gaugeSelection().gauges) names.push_back(FIXEDTEXT::trimRight(g.name));
        return names;
    }
};

TEST_F(GaugeSelection, DummiesProtectionTargetsAndAquiferUnits) {
    // Dummies hidden, all units: the questions once, then none.
    pressLabelled("No");  // no dummies
    pressLabelled("No");  // all units
    int32_t mode = 0, status = 0;
    HYDROGRAPH::PEGINP(mode, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(gauges(), (std::vector<std::string>{"A", "B", "E"}));
    const size_t dialogs = window().shownDialogs.size();
    HYDROGRAPH::PEGINP(mode, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(window().shownDialogs.size(), dialogs);
    EXPECT_EQ(mode, 1);

    // A new program run: dummies shown, units chosen. The units of the
    // dummies, the protection target and the template are offered.
    HYDROGRAPH::gaugeSelection() = HYDROGRAPH::GaugeSelection{};
    std::vector<std::string> offered;
    pressLabelled("Yes");  // dummies shown
    pressLabelled("Yes");  // choose units
    look([&] { offered = window().openNow->items(1169); });
    select(1169, 3);  // "sand-1"
    ok();
    HYDROGRAPH::PEGINP(mode, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    std::vector<std::string> trimmed;
    for (const auto& o : offered) trimmed.push_back(FIXEDTEXT::trimRight(o));
    EXPECT_EQ(trimmed, (std::vector<std::string>{"kies", "ohne", "sand-1", "sand-2", "ton"}));
    EXPECT_EQ(mode, 2);
    // "sand" is the unit's first four characters: sand-1 and sand-2 alike.
    EXPECT_EQ(gauges(), (std::vector<std::string>{"A", "D1", "D2", "E"}));

    // No unit chosen: mode 3, the gauges stay.
    cancel();
    HYDROGRAPH::PEGINP(mode, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(gauges(), (std::vector<std::string>{"A", "D1", "D2", "E"}));
}

}  // namespace

namespace {

// The partial-density graphs of one well of a run of three densities and
// two further components (series fastest per output time): the series
// list rh1, rh2, rh3, rm1, rm2; the range rh2 to rm1 draws three curves in
// the pens of their positions 2, 3, 4 (line type 1) with a legend entry
// each, rh2 in mg/l (a 0 is a gap, joined across), rm1 as stored; the
// well's measured rh2 (mig2 x 10^mig2e in kg/m3) in mg/l as a line with
// markers, a reading marked "x" as its mark beside the line, one marked "<"
// as its mark and on the line. Then rh1 alone names the axis by its key;
// the further components alone end the graphs.
constexpr int32_t kSeriesList = 1106;

void writeComponentReadings(const fs::path& file) {
    SHAPELIBFILES::writeTable(
        file,
        {{"NAME", FTString, 16},
         {"ZEIT", FTDouble, 10, 2},
         {"MIG1", FTDouble, 8, 3},
         {"MIG1E", FTInteger, 3},
         {"MIG2", FTDouble, 8, 3},
         {"MIG2E", FTInteger, 3},
         {"BM2", FTString, 1}},
        {{"P1", 1, {}, {}, 3.5, -3, ""}, {"P1", 2, {}, {}, 4.0, -3, "x"}, {"P1", 3, {}, {}, 4.5, -3, "<"}});
}

// Per output time t (0 to 3): rh1, rh2, rh3, rm1, rm2.
std::vector<float> wellSeries() {
    std::vector<float> v;
    for (int32_t t = 0; t < 4; ++t) {
        const float x = static_cast<float>(t);
        v.insert(v.end(), {0.001f, t == 1 ? 0.0f : 0.002f + 0.001f * x, 0.003f, 5.0f + x, 6.0f});
    }
    return v;
}

std::vector<LineElement> lineElements(const LineFile& f, int32_t width) {
    std::vector<LineElement> out;
    for (const auto& e : f.elements)
        if (e.kind == 0 && e.pen == width && e.np >= 2 && FIXEDTEXT::isBlank(e.text)) out.push_back(e);
    return out;
}

// The legend entries: two points of width 3 with the series' legend text.
std::vector<std::string> legendsOf(const LineFile& f) {
    std::vector<std::string> out;
    for (const auto& e : f.elements)
        if (e.kind == 0 && e.pen == 3 && e.np == 2 && !FIXEDTEXT::isBlank(e.text)) out.push_back(FIXEDTEXT::trimRight(e.text));
    return out;
}

bool axisLine(const LineFile& f, const std::string& text) {
    for (const auto& c : f.comments)
        if (FIXEDTEXT::trimRight(c) == text) return true;
    return false;
}

TEST_F(GaugeReadings, TheSeriesOfAWellOfSeveralComponents) {
    INSTALL.language = 1;
    writeComponentReadings(table_);
    const std::vector<float> times = {0.0f, 86400.0f, 2 * 86400.0f, 3 * 86400.0f};
    const std::vector<float> series = wellSeries(), none(series.size(), 0.0f), kept = series;
    const fs::path range = folder_ / "result" / "ganglinr" / "range.lin";
    const fs::path alone = folder_ / "result" / "ganglinr" / "alone.lin";
    timegraphs::answers() = {range.string(), "", alone.string(), ""};
    ok();  // measured values shown
    std::vector<std::string> offered;
    look([&] { offered = window().openNow->items(kSeriesList); });
    select(kSeriesList, 2);
    select(kSeriesList, 4);
    ok();
    select(kSeriesList, 1);
    ok();
    select(kSeriesList, 4);
    select(kSeriesList, 5);
    ok();
    std::string unit = "mg/l";
    int32_t status = 0;
    HYDROGRAPH::GEOGRAFP(FIXEDTEXT::fit("P1", 16), times, series, none, 4, 4, 3, 2, unit, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(series, kept);
    EXPECT_EQ(timegraphs::shown(), 2);
    std::vector<std::string> names;
    for (const auto& o : offered) names.push_back(FIXEDTEXT::trimRight(o));
    EXPECT_EQ(names, (std::vector<std::string>{"rh1", "rh2", "rh3", "rm1", "rm2"}));

    ASSERT_TRUE(fs::exists(range));
    const LineFile f = readLineFile(range.string());
    EXPECT_TRUE(axisLine(f, "*ydim: Partial density  in mg/l")) << testing::PrintToString(f.comments);
    const auto curves = lineElements(f, 4);
    ASSERT_EQ(curves.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(curves[k].colour, static_cast<int32_t>(k) + 2) << k;
        EXPECT_EQ(curves[k].style, 1) << k;
    }
    EXPECT_EQ(curves[0].x, (std::vector<double>{0, 2, 3}));  // the 0 at day 1 joined across
    EXPECT_NEAR(curves[0].y[0], 2.0, 1e-4);
    EXPECT_NEAR(curves[0].y[1], 4.0, 1e-4);
    EXPECT_NEAR(curves[0].y[2], 5.0, 1e-4);
    for (const double y : curves[1].y) EXPECT_NEAR(y, 3.0, 1e-4);
    ASSERT_EQ(curves[2].y.size(), 4u);
    for (size_t t = 0; t < 4; ++t) EXPECT_NEAR(curves[2].y[t], 5.0 + static_cast<double>(t), 1e-5);  // as stored
    EXPECT_EQ(legendsOf(f), (std::vector<std::string>{"rh2", "rh3", "rm1"}));
    // The measured rh2: the unmarked and the "<" reading on the line.
    const auto measured = lineElements(f, 1);
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].x, (std::vector<double>{1, 3}));
    EXPECT_NEAR(measured[0].y[0], 3.5, 1e-5);
    EXPECT_NEAR(measured[0].y[1], 4.5, 1e-5);
    std::vector<std::string> marks;
    for (const auto& e : f.elements)
        if (e.kind == 2 && e.np == 1 && !FIXEDTEXT::isBlank(e.text)) {
            marks.push_back(FIXEDTEXT::trimRight(e.text));
            EXPECT_NEAR(e.y[0], marks.back() == "x" ? 4.0 : 4.5, 1e-5);
        }
    EXPECT_EQ(marks, (std::vector<std::string>{"x", "<"}));

    ASSERT_TRUE(fs::exists(alone));
    const LineFile a = readLineFile(alone.string());
    EXPECT_TRUE(axisLine(a, "*ydim: rh1 in mg/l")) << testing::PrintToString(a.comments);
    ASSERT_EQ(lineElements(a, 4).size(), 1u);
    EXPECT_TRUE(legendsOf(a).empty());
}

// More series than a well's choice holds (31): the message, no graph, and
// the caller goes on; a cancelled unit dialog (no unit chosen yet) is the
// user's abort.
TEST_F(GaugeReadings, TooManySeriesAndACancelledUnit) {
    INSTALL.language = 1;
    const std::vector<float> times = {0.0f, 86400.0f};
    const std::vector<float> series(2 * 31, 0.001f);
    std::string unit = "mg/l";
    int32_t status = 0;
    HYDROGRAPH::GEOGRAFP(FIXEDTEXT::fit("P1", 16), times, series, series, 2, 4, 15, 16, unit, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("31 series are more than one well's choice holds (30)")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(timegraphs::shown(), 0);
    std::string blank(8, ' ');
    cancel();
    HYDROGRAPH::GEOGRAFP(FIXEDTEXT::fit("P1", 16), times, std::span(series).first(4), {}, 2, 4, 2, 0, blank, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("user abort")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
}

}  // namespace

namespace {

// A calendar readings table: a reading dated 31 February (which the
// engine's input refuses) and one of the head "nan" are passed over and
// counted in a warning that names the well and the table; the others are
// the well's readings. One passed over is said in the singular, none not
// at all, in both languages.
TEST_F(GaugeReadings, ImpossibleDatesAndHeadsOfNoNumberArePassedOverAndCounted) {
    struct Case {
        int32_t language;
        bool february, nan;  // the rows passed over
        const char *said, *why;  // nullptr: no warning
    };
    const Case cases[] = {
        {1, true, true, "Warning: 2 readings of the well A passed over:",
         "a date that does not exist or a head that is no number"},
        {1, true, false, "Warning: 1 reading of the well A passed over:",
         "a date that does not exist or a head that is no number"},
        {1, false, false, nullptr, nullptr},
        {2, false, true, "Warning: 1 Messwert der Stelle A ausgelassen:",
         "Datum, das es nicht gibt, oder Stand, der keine Zahl ist"},
        {2, true, true, "Warning: 2 Messwerte der Stelle A ausgelassen:",
         "Datum, das es nicht gibt, oder Stand, der keine Zahl ist"},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + (c.said != nullptr ? c.said : ": none"));
        INSTALL.language = c.language;
        screen_->boxes.clear();
        const fs::path dated = folder_ / "database" / ("readings" + std::to_string(++n) + ".dbf");
        {
            DBFHandle t = DBFCreate(dated.c_str());
            ASSERT_NE(t, nullptr);
            DBFAddField(t, "NAME", FTString, 20, 0);
            DBFAddNativeFieldType(t, "DATUM", 'D', 8, 0);
            DBFAddField(t, "H", FTDouble, 8, 2);
            std::vector<std::array<const char*, 3>> rows = {{"A", "20200115", "   10.00"}};
            if (c.february) rows.push_back({"A", "20200231", "   11.00"});
            if (c.nan) rows.push_back({"A", "20200301", "     nan"});
            rows.push_back({"A", "20200401", "   12.50"});
            for (size_t r = 0; r < rows.size(); ++r) {
                const int k = static_cast<int>(r);
                DBFWriteStringAttribute(t, k, 0, rows[r][0]);
                std::string date = rows[r][1], head = rows[r][2];
                DBFWriteAttributeDirectly(t, k, 1, date.data());
                DBFWriteAttributeDirectly(t, k, 2, head.data());
            }
            DBFClose(t);
        }
        std::vector<HYDROGRAPH::GaugeReading> r;
        int32_t status = 0;
        EXPECT_TRUE(HYDROGRAPH::readingsIndex().readings(dated.string(), "A", true, r, status));
        EXPECT_EQ(status, 0);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_DOUBLE_EQ(r[0].head, 10.0);
        EXPECT_DOUBLE_EQ(r[1].head, 12.5);
        if (c.said == nullptr) {
            EXPECT_TRUE(boxTexts().empty()) << testing::PrintToString(boxTexts());
            continue;
        }
        EXPECT_TRUE(boxShown(c.said)) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown(c.why)) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown(dated.filename().string())) << testing::PrintToString(boxTexts());
    }
    INSTALL.language = 1;
}

// The measured values alone of every kind (PEGGANG): a readings table of
// heads and of partial density 2 (none of density 1) with dates, a master
// table of two gauges and their filter ranges far below the heads, and a
// renaming table with "header" and "rh2". The kinds offered are the heads,
// density 1 under its fallback name and density 2 under its legend; the
// heads' graph lies in "gangline", its value range the heads' alone (the
// filter bar does not widen it), the header texts above it; the density's
// graph lies in "ganglinr" under the stem with the density's number, its
// markers mig2 x 10^mig2e in mg/l; a cancelled kind choice is GEOISOL 140.
class MeasuredAlone : public GaugeReadings {
  protected:
    void SetUp() override {
        GaugeReadings::SetUp();
        INSTALL.language = 1;
        HYDROGRAPH::gaugeSelection() = HYDROGRAPH::GaugeSelection{};
        SHAPELIBFILES::writeTable(folder_ / "database" / "projpest.dbf",
                                  {{"NAME", FTString, 16},
                                   {"NAMKOP", FTString, 12},
                                   {"FIUK", FTDouble, 8, 2},
                                   {"FIOK", FTDouble, 8, 2}},
                                  {{"A 1/2", "", 1.0, 2.0}, {"B", "", 1.0, 2.0}});
        SHAPELIBFILES::writeTable(table_,
                                  {{"NAME", FTString, 16},
                                   {"DATUM", FTDate, 8},
                                   {"H", FTDouble, 8, 2},
                                   {"BEW", FTString, 1},
                                   {"MIG2", FTDouble, 8, 3},
                                   {"MIG2E", FTInteger, 3},
                                   {"COM", FTString, 16}},
                                  {{"A 1/2", "20200101", 10.0, "x", 2.5, -3, ""},
                                   {"A 1/2", "20200201", 11.0, "", 0.0, -3, ""},
                                   {"A 1/2", "20200301", 12.0, "", 3.0, -3, ""},
                                   {"B", "20200115", 20.0, "", 0.0, -3, ""}});
        // The save folder apart from the output folder.
        saveFolderApart();
        fs::create_directories(folder_ / "gangline");
        std::ofstream legends(folder_ / "gangline" / "gangline.txt");
        legends << "header      " << std::string(8, ' ') << "Pit Nord" << std::string(16, ' ') << "\n";
        legends << "rh2         " << std::string(8, ' ') << "Sulfat" << std::string(18, ' ') << "\n";
        legends.close();
        TLV::GEOTRANS_RESET();
    }
    // The frame of the graph shown last: its x and y extents.
    std::array<double, 4> frame() {
        std::vector<double> xs(200000), ys(200000);
        int32_t status = 0;
        MEMRDD(MEMNR(ARR::isoxgraf), xs, status);
        MEMRDD(MEMNR(ARR::isoygraf), ys, status);
        const auto p = static_cast<size_t>(TLV::BLOCK.framePosition);
        std::array<double, 4> f{1e30, -1e30, 1e30, -1e30};
        for (size_t k = p; k < p + 5; ++k) {
            f[0] = std::min(f[0], xs[k]), f[1] = std::max(f[1], xs[k]);
            f[2] = std::min(f[2], ys[k]), f[3] = std::max(f[3], ys[k]);
        }
        return f;
    }
};

TEST_F(MeasuredAlone, EveryKindOfTheReadingsTable) {
    const fs::path heads = folder_ / "result" / "gangline" / "a_heads.lin";
    const fs::path density = folder_ / "result" / "ganglinr" / "a_rho2.lin";
    // The heads: no offset, the kind list, the first gauge.
    timegraphs::answers() = {heads.string(), ""};
    cancel();  // no head offset
    std::vector<std::string> kinds;
    look([&] { kinds = window().openNow->items(1082); });
    select(1082, 1);  // the heads, the current choice
    select(1169, 1);  // A 1/2
    ok();
    cancel();  // no further gauges
    int32_t status = 0;
    HYDROGRAPH::PEGGANG(3, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    std::vector<std::string> shown;
    for (const auto& k : kinds) shown.push_back(FIXEDTEXT::trimRight(k));
    EXPECT_EQ(shown, (std::vector<std::string>{"Piezometric head", "Partial density_1", "Sulfat"}));
    ASSERT_GE(timegraphs::proposed().size(), 1u);
    EXPECT_EQ(fs::path(timegraphs::proposed()[0].folder), folder_ / "run" / "gangline" / "");
    EXPECT_EQ(timegraphs::proposed()[0].name.substr(0, 5), "A_1_2");
    // The value range of the heads, 10 to 12 m, reaching a fiftieth of
    // itself (0.04 m) beyond the lowest and the highest head, so that
    // their markers lie inside the frame; the filter of 1 to 2 m below it.
    const auto f = frame();
    EXPECT_NEAR(f[2], 9.96, 1e-5);
    EXPECT_NEAR(f[3], 12.04, 1e-5);
    ASSERT_TRUE(fs::exists(heads));
    const LineFile g = readLineFile(heads.string());
    std::vector<std::string> texts;
    std::vector<double> marked;
    for (const auto& e : g.elements) {
        if (e.kind == 3) texts.push_back(FIXEDTEXT::trimRight(e.text));
        // A head's marker carries its mark (a letter); the gauge's legend
        // its name.
        if (e.kind == 2 && e.np == 1 && e.colour == 1 && e.style == 21 && FIXEDTEXT::trimRight(e.text).size() <= 1)
            marked.push_back(e.y[0]);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Pit Nord"}));
    EXPECT_EQ(marked, (std::vector<double>{10.0, 11.0, 12.0}));
    bool axis = false;
    for (const auto& c : g.comments) axis = axis || FIXEDTEXT::trimRight(c) == "*ydim: Water level in m NHN";
    EXPECT_TRUE(axis) << testing::PrintToString(g.comments);

    // Density 2 in mg/l: 2.5e-3 and 3e-3 kg/m3 (the 0 is no value), under
    // the stem with its number in ganglinr.
    timegraphs::proposed().clear();
    timegraphs::answers() = {density.string(), ""};
    cancel();  // no head offset
    select(1082, 3);  // Sulfat
    ok();
    select(1169, 1);  // A 1/2
    ok();
    cancel();
    HYDROGRAPH::PEGGANG(3, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_GE(timegraphs::proposed().size(), 1u);
    EXPECT_EQ(fs::path(timegraphs::proposed()[0].folder), folder_ / "run" / "ganglinr" / "");
    EXPECT_EQ(timegraphs::proposed()[0].name.substr(0, 6), "A_1_22");
    ASSERT_TRUE(fs::exists(density));
    const LineFile d = readLineFile(density.string());
    const LineElement* markers = nullptr;
    for (const auto& e : d.elements)
        if (e.kind == 2 && e.colour == 1 && e.style == 21 && FIXEDTEXT::isBlank(e.text)) markers = &e;
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->y.size(), 2u);
    EXPECT_NEAR(markers->y[0], 2.5, 1e-5);
    EXPECT_NEAR(markers->y[1], 3.0, 1e-5);
    bool rho = false;
    for (const auto& c : d.comments) rho = rho || FIXEDTEXT::trimRight(c) == "*ydim: Sulfat in mg/l";
    EXPECT_TRUE(rho) << testing::PrintToString(d.comments);

    // The kind choice cancelled: GEOISOL 140, the tool's traceback.
    cancel();  // no head offset
    cancel();  // the kinds
    HYDROGRAPH::PEGGANG(3, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("user abort")) << testing::PrintToString(boxTexts());
}

}  // namespace

namespace {

// The graphs of the observation wells of a run carry the renaming table's
// header texts above the frame and its "title" as their title, their files
// proposed under the save folder (heads and discharges) or the output
// folder (the density of one component); each builder asks its own
// question once in a program run, whatever another builder was answered:
// yes to the heads, no to the discharges (their question with its mark),
// yes to the densities, and none when the heads are drawn again.
TEST_F(MeasuredAlone, EachWellGraphItsOwnQuestionHeaderTextsAndTitle) {
    {
        std::ofstream legends(folder_ / "gangline" / "gangline.txt");
        legends << "header      " << std::string(8, ' ') << "Pit Nord" << std::string(16, ' ') << "Stand 2024"
                << std::string(14, ' ') << "\n";
        legends << "title       " << "TT      " << "Observation wells" << std::string(7, ' ') << std::string(24, ' ')
                << "\n";
    }
    TLV::GEOTRANS_RESET();
    const std::vector<float> times = {0.0f, 86400.0f, 2 * 86400.0f};
    const std::vector<float> values = {10.0f, 10.5f, 11.0f}, flows = {0.001f, 0.002f, 0.003f};
    const std::vector<float> densities = {0.001f, 0.002f, 0.003f, -1.0e38f, -1.0e38f, -1.0e38f};
    const std::vector<float> ranges = {1.0e38f, -1.0e38f};
    const std::vector<std::string> names = {FIXEDTEXT::fit("A 1/2", 16)};
    const fs::path saved = folder_ / "result" / "gangline" / "well.lin";
    std::vector<std::string> questions;
    auto question = [&] {
        look([&] {
            std::string all;
            for (const auto& c : window().openNow->controls()) all += c.text + "|";
            questions.push_back(all);
        });
    };
    struct Case {
        const char* builder;
        const char* answer;  // "" for no question
        std::string folder;
    };
    const std::vector<Case> cases = {{"geografm", "Yes", (folder_ / "run" / "gangline" / "").string()},
                                     {"geografq", "No", (folder_ / "run" / "gangline" / "").string()},
                                     {"geografn", "Yes", (folder_ / "ganglinr" / "").string()},
                                     {"geografm", "", (folder_ / "run" / "gangline" / "").string()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builder);
        timegraphs::proposed().clear();
        timegraphs::answers() = {saved.string(), ""};
        if (*c.answer != '\0') {
            question();
            pressLabelled(c.answer);
        }
        int32_t count = 1, status = 0;
        const std::string b = c.builder;
        if (b == "geografm") HYDROGRAPH::GEOGRAFM(names, times, values, ranges, count, 3, 4, 0.0f, status);
        if (b == "geografq") HYDROGRAPH::GEOGRAFQ(names, times, flows, ranges, 1, 3, 4, 4, status);
        if (b == "geografn") HYDROGRAPH::GEOGRAFN(names, times, densities, 1, 3, 4, 3, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        ASSERT_GE(timegraphs::proposed().size(), 1u);
        EXPECT_EQ(timegraphs::proposed()[0].folder, c.folder);
        EXPECT_EQ(timegraphs::proposed()[0].name.substr(0, 5), "A_1_2");
        EXPECT_EQ(TLV::BLOCK.title.substr(0, 25), "TT      Observation wells");
        ASSERT_TRUE(fs::exists(saved));
        std::vector<std::string> texts;
        for (const auto& e : readLineFile(saved.string()).elements)
            if (e.kind == 3 && e.pen == 1) texts.push_back(FIXEDTEXT::trimRight(e.text));  // header texts
        EXPECT_EQ(texts, (std::vector<std::string>{"Pit Nord", "Stand 2024"}));
        fs::remove(saved);
    }
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_NE(questions[0].find("Do you want to see measurements|"), std::string::npos) << questions[0];
    EXPECT_NE(questions[1].find("Do you want to see measurements?"), std::string::npos) << questions[1];
    EXPECT_NE(questions[2].find("Do you want to see measurements|"), std::string::npos) << questions[2];
}

}  // namespace

namespace {

// Dedadur's measured values alone with densities in the readings table:
// the unit of the densities is asked once ("Unit partial density", mg/l
// offered), and the graph of density 2 shows mig2 in that unit.
TEST_F(MeasuredAlone, DedadurAsksTheUnitOfTheDensities) {
    const fs::path density = folder_ / "result" / "ganglinr" / "a_rho2.lin";
    timegraphs::answers() = {density.string(), ""};
    HYDROGRAPH::dedadurUnits() = HYDROGRAPH::DedadurUnits{};
    select(1082, 1);  // hydrographs from the measured values
    ok();
    std::string title, current;
    look([&] {
        title = window().openNow->text(1080);
        current = window().openNow->text(1081);
    });
    select(1082, 2);  // g/l
    ok();
    cancel();         // no head offset
    select(1082, 3);  // Sulfat
    ok();
    select(1169, 1);  // A 1/2
    ok();
    cancel();  // no further gauges: the end of the tool
    int32_t status = 0;
    HYDROGRAPH::DEDADUR(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << testing::PrintToString(window().dialogsShown);
    EXPECT_EQ(FIXEDTEXT::trimRight(title), "Unit partial density");
    EXPECT_EQ(FIXEDTEXT::trimRight(current), "mg/l");
    EXPECT_EQ(HYDROGRAPH::dedadurUnits().densityIndex, 2);
    ASSERT_TRUE(fs::exists(density));
    const LineElement* markers = nullptr;
    const LineFile d = readLineFile(density.string());
    for (const auto& e : d.elements)
        if (e.kind == 2 && e.colour == 1 && e.style == 21 && FIXEDTEXT::isBlank(e.text)) markers = &e;
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->y.size(), 2u);
    EXPECT_NEAR(markers->y[0], 0.0025, 1e-8);  // g/l: kg/m3 as they are
}

}  // namespace

namespace {

// The densities of several components for the menu of two runs (GECGRAFP):
// no question although the project has a readings table, no reading drawn;
// the second set of each drawn series (value 2) as markers in the pen of
// its position, a 0 no marker, across gaps.
TEST_F(GaugeReadings, TheSecondSetsOfAWellOfTwoRunsAreItsMarkers) {
    INSTALL.language = 1;
    writeComponentReadings(table_);
    const std::vector<float> times = {0.0f, 86400.0f, 2 * 86400.0f, 3 * 86400.0f};
    const std::vector<float> series = wellSeries();
    std::vector<float> second(series.size(), -1.0e38f);
    // rh2 at times 0 and 2, rh3 at time 3 (time 1 a 0).
    second[5 * 0 + 1] = 0.004f;
    second[5 * 2 + 1] = 0.005f;
    second[5 * 1 + 2] = 0.0f;
    second[5 * 3 + 2] = 0.006f;
    const fs::path range = folder_ / "result" / "ganglinr" / "two.lin";
    timegraphs::answers() = {range.string(), ""};
    select(kSeriesList, 2);  // rh2 to rh3
    select(kSeriesList, 3);
    ok();
    cancel();  // no further series
    std::string unit = "mg/l";
    int32_t status = 0;
    HYDROGRAPH::GECGRAFP(FIXEDTEXT::fit("P1", 16), times, series, second, 4, 4, 3, 2, unit, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << testing::PrintToString(window().dialogsShown);
    ASSERT_TRUE(fs::exists(range));
    std::map<int32_t, const LineElement*> markers;  // by pen
    bool readings = false;
    const LineFile f = readLineFile(range.string());
    for (const auto& e : f.elements) {
        if (e.kind == 2 && e.style == 25 && FIXEDTEXT::isBlank(e.text)) markers[e.colour] = &e;
        readings = readings || (e.kind == 2 && e.style == 15);
    }
    EXPECT_FALSE(readings) << "no readings of the table";
    ASSERT_EQ(markers.size(), 2u);
    ASSERT_EQ(markers.count(2), 1u);  // rh2, position 2
    EXPECT_EQ(markers[2]->x, (std::vector<double>{0, 2}));
    EXPECT_NEAR(markers[2]->y[0], 4.0, 1e-4);
    EXPECT_NEAR(markers[2]->y[1], 5.0, 1e-4);
    ASSERT_EQ(markers.count(3), 1u);  // rh3, position 3
    EXPECT_EQ(markers[3]->x, (std::vector<double>{3}));
    EXPECT_NEAR(markers[3]->y[0], 6.0, 1e-4);
}

}  // namespace
