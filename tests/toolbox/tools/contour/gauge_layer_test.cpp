// The gauge layer of a head map, from gauge master records, a gauge text
// array and cell values built by hand: the map's date from the result name,
// the colour of each observation well by the tolerance rule (measured
// 100.0, tolerance 0.5: computed 99.4 is below 99.5, colour 2; 100.6 above
// 100.5, colour 4; 100.3 within, colour 1; a flag character, colour 9), the
// computed value as the weighted sum of its filter cells, a gauge without
// a value labelled "<zu", a reading outside the time window left out,
// protection targets in two passes (above the reference first, colour 2),
// a boundary gauge's value from "randpeg". "iso.peg" is read back by the
// tests' own reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "foundation/register/arrays.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/contour/isopew.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

class GaugeLayer : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
        MESSSTELLEN::PEGSTAMM = MESSSTELLEN::MasterRecords{};
        MESSSTELLEN::PEGSTAMM.allocated = true;
    }
    void TearDown() override {
        MESSSTELLEN::PEGSTAMM = MESSSTELLEN::MasterRecords{};
        TLV::resetLineFileWriter();
        ToolProjectFixture::TearDown();
    }
    // A gauge: its master record and its date and measured text.
    void gauge(const std::string& name, int32_t kind, std::vector<int32_t> cells, std::vector<float> weights,
               const std::string& date, const std::string& measured) {
        MESSSTELLEN::T_PEGSTAMM m;
        m.name = FIXEDTEXT::fit(name, 16);
        m.x = 100.0f * static_cast<float>(MESSSTELLEN::PEGSTAMM.record.size() + 1);
        m.y = 50.0f;
        m.code = 1;
        m.kind = kind;
        m.count = static_cast<int32_t>(cells.size());
        for (size_t k = 0; k < cells.size(); ++k) {
            m.volumes[k] = cells[k];
            m.weights[k] = weights[k];
        }
        MESSSTELLEN::PEGSTAMM.record.push_back(m);
        texts_ += FIXEDTEXT::fit(date, 10) + FIXEDTEXT::fit(measured, 10) + std::string(20, ' ');
    }
    void store() {
        int32_t index = 0, status = 0;
        MEMDEF(ARR::pasci, MEMORYMOD::kCharacter, 10, 4, static_cast<int32_t>(MESSSTELLEN::PEGSTAMM.record.size()), 0,
               0, index, status);
        ASSERT_EQ(status, 0);
        MEMWTC(index, texts_, status);
        ASSERT_EQ(status, 0);
    }
    void run(int32_t& status, const std::string& result = "h_202007") {
        GEOISOL::LayerTable layers;
        layers.resize(0);
        layers.set(1, 0);
        int32_t count = 0;
        targets_.clear();
        GEOISOL::IsopewArguments a;
        a.cellValues = values_;
        a.keys = keys_;
        a.layerSelection = &layers;
        a.resultName = result;
        a.showMeasured = true;
        GEOISOL::ISOPEW(a, count, targets_, status);
    }
    std::string peg() const { return (folder_ / "tmp" / "iso.peg").string(); }
    std::string texts_;
    std::vector<float> values_ = {99.4f, 100.6f, 100.3f, 100.0f, 1e38f, 50.0f, 60.0f};
    std::vector<CellRecord> keys_ = std::vector<CellRecord>(7);
    std::vector<GEOISOL::ProtectionTarget> targets_;
};

TEST_F(GaugeLayer, ObservationWellsAreColouredByTheTolerance) {
    // The map of July 2020 (h_202007: 01.07.2020), a window of one year.
    EXPECT_EQ(GEOISOL::gaugeMapDate("h_200305", true, 6), "01.05.2003");
    EXPECT_EQ(GEOISOL::gaugeMapDate("h_991205", true, 6), "01.12.1999");
    EXPECT_TRUE(FIXEDTEXT::isBlank(GEOISOL::gaugeMapDate("x_202007", true, 6)));
    // A run in time units names its maps by the whole number of units: day
    // 202007 of a run in days, or 31,536,000 s, is no date (once read as
    // July 2020 and as month 60 of the year 3153).
    for (const int32_t unit : {1, 2, 3, 4, 5}) {
        EXPECT_TRUE(FIXEDTEXT::isBlank(GEOISOL::gaugeMapDate("h_202007", true, unit))) << unit;
        EXPECT_TRUE(FIXEDTEXT::isBlank(GEOISOL::gaugeMapDate("h_31536000", true, unit))) << unit;
    }
    gauge("below", 0, {1}, {1.0f}, "15.06.2020", "100.0");
    gauge("above", 0, {2}, {1.0f}, "15.06.2020", "100.0");
    gauge("within", 0, {3}, {1.0f}, "15.06.2020", "100.0");
    gauge("flagged", 0, {4}, {1.0f}, "15.06.2020", "100.0    *");
    gauge("dry", 0, {5}, {1.0f}, "15.06.2020", "100.0");
    // 0.25 x 99.4 + 0.75 x 100.6 = 100.3: within the tolerance.
    gauge("weighted", 0, {1, 2}, {0.25f, 0.75f}, "15.06.2020", "100.0");
    gauge("old", 0, {3}, {1.0f}, "15.06.2017", "100.0");
    // A reading that does not read as a number: no measured value, its
    // text shown, no colour by comparison (the computed 99.4 would be 2
    // against a reading of 0).
    gauge("unread", 0, {1}, {1.0f}, "15.06.2020", "n.b.");
    // Protection targets: 50 against the reference 40 (exceeding, first,
    // colour 2), 60 against 70 (colour 1).
    gauge("goal2", -2, {7}, {1.0f}, "01.07.2020", "70.0");
    gauge("goal1", -2, {6}, {1.0f}, "01.07.2020", "40.0");
    // A boundary gauge of node 17: its value from randpeg.
    gauge("river", 1, {-17}, {0.0f}, "01.07.2020", "33.0");
    store();
    int32_t index = 0, status = 0;
    MEMDEF(ARR::randpeg, MEMORYMOD::kReal, 4, 2, 2, 0, 0, index, status);
    const std::vector<float> randpeg = {16.0f, 1.0f, 17.0f, 33.333f};
    MEMWTR(index, randpeg, status);
    ASSERT_EQ(status, 0);
    run(status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(peg());
    struct Seen {
        int32_t colour, symbol;
        float value;
        std::vector<std::string> extra;
    };
    std::map<std::string, Seen> byName;
    std::vector<std::string> order;
    for (const auto& e : f.elements) {
        const std::string name = FIXEDTEXT::trimRight(e.text);
        order.push_back(name);
        if (e.kind != 2) continue;
        std::vector<std::string> extra;
        for (const auto& x : e.extra) extra.push_back(FIXEDTEXT::trimRight(x));
        byName[name] = {e.colour, e.style, e.value, extra};
        EXPECT_EQ(e.pen, 1 + static_cast<int32_t>(e.extra.size())) << name;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Protection goals", "goal1", "goal2", "Observation wells", "below",
                                               "above", "within", "flagged", "dry", "weighted",
                                               "unread", "BC-Observation wells (H)", "river"}));
    EXPECT_EQ(byName["below"].colour, 2);
    EXPECT_EQ(byName["above"].colour, 4);
    EXPECT_EQ(byName["within"].colour, 1);
    EXPECT_EQ(byName["flagged"].colour, 9);
    EXPECT_EQ(byName["flagged"].extra, (std::vector<std::string>{"15.06.2020", "100*"}));
    EXPECT_EQ(byName["within"].extra, (std::vector<std::string>{"15.06.2020", "100"}));
    EXPECT_FLOAT_EQ(byName["within"].value, 100.3f);
    EXPECT_FLOAT_EQ(byName["weighted"].value, 100.3f);
    EXPECT_EQ(byName["weighted"].colour, 1);
    EXPECT_EQ(byName["dry"].colour, 1);
    EXPECT_LT(byName["dry"].value, -5e37f);
    EXPECT_EQ(byName["dry"].extra, (std::vector<std::string>{"<zu", "15.06.2020", "100"}));
    EXPECT_EQ(byName["unread"].colour, 1);
    EXPECT_EQ(byName["unread"].extra, (std::vector<std::string>{"15.06.2020", "n.b."}));
    EXPECT_EQ(byName["goal1"].colour, 2);
    EXPECT_EQ(byName["goal2"].colour, 1);
    EXPECT_EQ(byName["goal1"].extra, (std::vector<std::string>{"40"}));
    EXPECT_EQ(byName["river"].colour, 7);
    EXPECT_EQ(byName["river"].symbol, 18);
    EXPECT_FLOAT_EQ(byName["river"].value, 33.33f);
    ASSERT_EQ(targets_.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(targets_[0].name), "goal2");
    EXPECT_FLOAT_EQ(targets_[0].head, 60.0f);
    EXPECT_FLOAT_EQ(targets_[0].admissible, 70.0f);
    // The gauge table: the wells in the window and the boundary gauge, the
    // boundary gauge's first value its measured value.
    ASSERT_EQ(GEOISOL::GAUGE_TABLE.gauges.size(), 8u);
    EXPECT_LT(GEOISOL::GAUGE_TABLE.gauges[6].second, -5e37f);  // unread: no measured value
    EXPECT_FLOAT_EQ(GEOISOL::GAUGE_TABLE.gauges[0].first, 99.4f);
    EXPECT_FLOAT_EQ(GEOISOL::GAUGE_TABLE.gauges[0].second, 100.0f);
    EXPECT_FLOAT_EQ(GEOISOL::GAUGE_TABLE.gauges[7].first, 33.0f);
    // A result name without a date draws no gauge.
    fs::remove(peg());
    run(status, "x_202007");
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(peg()));
}

}  // namespace
