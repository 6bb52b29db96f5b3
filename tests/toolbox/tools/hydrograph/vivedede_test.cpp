// Tool Vivedede on a result table of observation wells in the engine's
// layout, written here by shapelib: each curve is the table's column of its
// first series for that object (heads less the offset), the markers the
// nonzero values of its second series, a density its mantissa times ten to
// the power of its exponent; with one table and one kind chosen the tool
// ends after its graphs; without a table it says so.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/hydrograph_graph_fixture.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/tools/hydrograph/vivedede.h"

namespace {

namespace fs = std::filesystem;

struct Record {
    const char* name;
    const char* date;
    double hb, hm, mig1b;
    int mig1eb;
};

class Vivedede : public HydrographGraphFixture {
  protected:
    void SetUp() override {
        HydrographGraphFixture::SetUp();
        table_ = folder_ / "result" / "projmess.dbf";
        DBFHandle t = DBFCreate(table_.c_str());
        ASSERT_NE(t, nullptr);
        DBFAddField(t, "NAME_EXT", FTString, 16, 0);
        DBFAddField(t, "DATUM", FTDate, 8, 0);
        DBFAddField(t, "HB", FTDouble, 6, 2);
        DBFAddField(t, "QB", FTDouble, 8, 3);
        DBFAddField(t, "MIG1B", FTDouble, 5, 3);
        DBFAddField(t, "MIG1EB", FTInteger, 3, 0);
        DBFAddField(t, "HM", FTDouble, 6, 2);
        DBFAddField(t, "BEW", FTString, 1, 0);
        DBFAddField(t, "COM", FTString, 16, 0);
        int k = 0;
        for (const Record& r : records_) {
            DBFWriteStringAttribute(t, k, 0, r.name);
            std::string date(r.date);
            DBFWriteAttributeDirectly(t, k, 1, date.data());
            DBFWriteDoubleAttribute(t, k, 2, r.hb);
            DBFWriteNULLAttribute(t, k, 3);
            DBFWriteDoubleAttribute(t, k, 4, r.mig1b);
            DBFWriteIntegerAttribute(t, k, 5, r.mig1eb);
            if (r.hm != 0.0) {
                DBFWriteDoubleAttribute(t, k, 6, r.hm);
            } else {
                DBFWriteNULLAttribute(t, k, 6);
            }
            DBFWriteStringAttribute(t, k, 7, "");
            DBFWriteStringAttribute(t, k, 8, "");
            ++k;
        }
        DBFClose(t);
    }
    static double dayOf(const char* date) {
        const std::string d(date);
        return 86400.0 * static_cast<double>(lineFileDays(std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)),
                                                          std::stoi(d.substr(6, 2))) -
                                             lineFileDays(2000, 1, 1));
    }
    fs::path table_;
    std::vector<Record> records_ = {{"GWM 1", "20200115", 99.10, 99.20, 2.5, -3},
                                    {"GWM 1", "20200215", 99.00, 0.0, 2.5, -3},
                                    {"GWM 1", "20200315", 98.90, 98.80, 2.5, -3},
                                    {"GWM 2", "20200115", 97.50, 0.0, 0.0, 0},
                                    {"GWM 2", "20200215", 97.40, 0.0, 0.0, 0}};
};

TEST_F(Vivedede, TheCurvesAreTheTablesColumns) {
    const fs::path heads = folder_ / "result" / "gangline" / "gwm1_h.lin";
    timegraphs::answers() = {heads.string(), ""};
    type(1002, "0.1");  // the head offset
    ok();
    select(1082, 3);  // the densities in mg/l, the current choice
    select(1082, 1);  // the heads, the current choice
    select(1169, 1);  // GWM 1
    ok();
    cancel();  // no further objects: the end of the tool
    int32_t status = 0;
    HYDROGRAPH::VIVEDEDE("", status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_TRUE(fs::exists(heads));
    const LineFile f = readLineFile(heads.string());
    const LineElement* curve = nullptr;
    const LineElement* markers = nullptr;
    for (const auto& e : f.elements) {
        if (e.kind == 0 && e.pen == 3 && e.np == 3) curve = &e;
        if (e.kind == 2 && e.style == 15 && e.np >= 1) markers = &e;
    }
    ASSERT_NE(curve, nullptr);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(curve->x[k], dayOf(records_[k].date), 43200.0) << k;
        EXPECT_NEAR(curve->y[k], records_[k].hb - 0.1, 1e-5) << k;
    }
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->y.size(), 2u);
    EXPECT_NEAR(markers->y[0], 99.2 - 0.1, 1e-5);
    EXPECT_NEAR(markers->y[1], 98.8 - 0.1, 1e-5);
}

TEST_F(Vivedede, TheDensityIsTheMantissaTimesTheExponent) {
    const fs::path rho = folder_ / "result" / "ganglinr" / "gwm1_rho.lin";
    timegraphs::answers() = {rho.string(), ""};
    cancel();         // no head offset
    select(1082, 3);  // mg/l
    select(1082, 2);  // the partial densities
    ok();
    select(1169, 1);  // GWM 1, the one object with densities
    ok();
    cancel();
    int32_t status = 0;
    HYDROGRAPH::VIVEDEDE("", status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_TRUE(fs::exists(rho));
    const LineFile f = readLineFile(rho.string());
    const LineElement* curve = nullptr;
    for (const auto& e : f.elements)
        if (e.kind == 0 && e.pen == 3 && e.np == 3) curve = &e;
    ASSERT_NE(curve, nullptr);
    for (const double y : curve->y) EXPECT_NEAR(y, 0.0025, 1e-9);
    bool unit = false;
    for (const auto& c : f.comments) unit = unit || c.find("mg/l") != std::string::npos;
    EXPECT_TRUE(unit) << testing::PrintToString(f.comments);
}

TEST_F(Vivedede, WithoutATableItSaysSo) {
    fs::remove(table_);
    int32_t status = 0;
    HYDROGRAPH::VIVEDEDE("", status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("No result tables")) << testing::PrintToString(boxTexts());
}

}  // namespace
