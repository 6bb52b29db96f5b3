// The wells table of a horizontal well whole, at any height: its levels'
// fields of 7 places and the place of its summary record, read back by
// shapelib and by GDAL.
//
// The pipe strip (wholerun::pipeWellModel: 10 x 3 cells of 100 m, 20 m
// thick, heads held in its first and last columns) with a well of three
// elements rising along its middle row under columns 4 to 6, 600 m3/d,
// over one day; the strip as it is (heads near 100 m) and raised by
// 1,100 m and by 11,900 m (heads near 1,200 m and 12,000 m).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ogrinfo.h"
#include "tests/support/pipe_well_strip.h"
#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;
using wholerun::ModelRun;
using wholerun::PipeElement;
using wholerun::Record;

// The decimals of a number as a table's field holds it.
int decimalsOf(const std::string& text) {
    const size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// The values GDAL lists for a field, in the order of the features.
std::vector<double> listed(const std::string& listing, const std::string& field) {
    std::vector<double> values;
    for (const std::string& text : OGRINFO::fieldTexts(listing, field))
        values.push_back(text.find_first_of("0123456789") == std::string::npos ? std::nan("") : std::stod(text));
    return values;
}

// At each height the wells table keeps its layout (H and HB Real 7.2, as
// GDAL reads the header) and writes every level as a number of at most 7
// places, never stars nor a cut number: with the decimals the field holds
// beside the digits before the point (two or more near 100 m and 1,200 m,
// one near 12,000 m, which the protocol notes), each element's H its cell's head of the cells' table
// to the table's last decimal, its HB between its pipe's bottom and that
// head, and GDAL reading each value as shapelib does (to the two decimals
// it lists). The summary record
// stands at the well's head: a well of element rows without a wells table
// at its first element's cell centre, the pipe's pump end (it stood at its
// last element), its point there too.
TEST(HorizontalWellTable, LevelsAtAnyHeightFitTheirFieldsAndTheSummaryStandsAtThePump) {
    const std::vector<PipeElement> rising = {{4, 2, 100.0, 10.0}, {5, 2, 80.0, 11.0}, {6, 2, 60.0, 12.0}};
    for (const double raised : {0.0, 1100.0, 11900.0}) {
        SCOPED_TRACE("raised by " + wholerun::fixed(raised, 0));
        wholerun::Model m = wholerun::pipeWellModel(rising, "1.00", "-3", 100.0, -600.0, raised);
        m.control = wholerun::unitRun("day", 0.0, 1.0, 1.0);
        for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", "1"}, {"RESULT", "1"}, {"RAND", "1"}}}};
        const ModelRun run = wholerun::runModel(m, "hwell_table");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
        const std::vector<Record> rows = run.where("1", "rbru", "NAME", "hbr");
        ASSERT_EQ(rows.size(), rising.size() + 1) << run.report();
        const int expected = raised > 10000.0 ? 1 : 2;  // the fewest decimals
        if (raised > 10000.0) {
            for (const char* field : {"field H holds the value", "field HB holds the value"}) {
                const size_t at = run.console.find(std::string(field) + "  1.1998");
                EXPECT_NE(at, std::string::npos) << field << "\n" << run.report();
                if (at != std::string::npos) {
                    EXPECT_NE(run.console.substr(at, 90).find("with fewer decimals"), std::string::npos);
                }
            }
        }
        for (size_t e = 0; e < rows.size(); ++e) {
            SCOPED_TRACE(e);
            const Record& r = rows[e];
            const bool summary = e == rising.size();
            for (const char* field : {"H", "HB"}) {
                if (summary && std::string(field) == "H") continue;
                const std::string& text = r.at(field);
                ASSERT_FALSE(text.empty()) << field;
                EXPECT_LE(text.size(), 7u) << field << " " << text;
                EXPECT_EQ(text.find('*'), std::string::npos) << field << " " << text;
                EXPECT_GE(decimalsOf(text), expected) << field << " " << text;
                EXPECT_NEAR(std::stod(text), 100.0 + raised, 60.0) << field << " " << text;
            }
            if (summary) continue;
            const double resolution = 0.5 * std::pow(10.0, -decimalsOf(r.at("H")));
            const Record cell = run.cell("1", rising[e].is, rising[e].jz, 1);
            EXPECT_NEAR(ModelRun::number(r, "H"), ModelRun::number(cell, "H"), resolution + 5e-4);
            EXPECT_GE(ModelRun::number(r, "HB"), rising[e].sohle + raised);
            EXPECT_LE(ModelRun::number(r, "HB"), ModelRun::number(r, "H") + resolution);
        }
        // The summary at the pump end: the first element's cell centre.
        const Record& well = rows.back();
        EXPECT_NEAR(ModelRun::number(well, "XM"), m.centreX(rising[0].is), 1e-3) << run.report();
        EXPECT_NEAR(ModelRun::number(well, "YM"), m.centreY(rising[0].jz), 1e-3) << run.report();
        EXPECT_TRUE(well.at("IS").empty() || ModelRun::whole(well, "IS") == 0) << well.at("IS");
        // GDAL: the layout, the values and the summary's point.
        const fs::path table = run.resultFile("1", "rbru");
        const std::string listing = OGRINFO::read(table, run.folder / "ogrinfo_rbru.txt");
        ASSERT_FALSE(listing.empty()) << "ogrinfo did not run on " << table;
        EXPECT_NE(listing.find("H: Real (7.2)"), std::string::npos) << listing;
        EXPECT_NE(listing.find("HB: Real (7.2)"), std::string::npos) << listing;
        std::vector<double> shapelib;
        for (const Record& r : run.results("1", "rbru"))
            if (!r.at("HB").empty()) shapelib.push_back(std::stod(r.at("HB")));
        const std::vector<double> gdal = listed(listing, "HB");
        ASSERT_EQ(gdal.size(), run.results("1", "rbru").size()) << listing;
        std::vector<double> given;
        for (const double v : gdal)
            if (!std::isnan(v)) given.push_back(v);
        ASSERT_EQ(given.size(), shapelib.size()) << listing;
        // ogrinfo lists a value at its header's two decimals.
        for (size_t i = 0; i < given.size(); ++i) EXPECT_NEAR(given[i], shapelib[i], 0.005 + 1e-9) << i;
        // Each element at its cell's centre with its own length of the pipe
        // and the pipe's bottom, the well's record at its pump end without
        // a cell, a length or a bottom; the well's flow its rate.
        const std::vector<double> xm = listed(listing, "XM"), ym = listed(listing, "YM"), fl = listed(listing, "FL"),
                                  sohle = listed(listing, "SOHLE"), q = listed(listing, "Q"),
                                  rate = listed(listing, "Q_RABE");
        const std::vector<std::string> is = OGRINFO::fieldTexts(listing, "IS"), jz = OGRINFO::fieldTexts(listing, "JZ"),
                                       mg = OGRINFO::fieldTexts(listing, "MG");
        ASSERT_EQ(fl.size(), rising.size() + 1) << listing;
        ASSERT_EQ(is.size(), rising.size() + 1) << listing;
        for (size_t e = 0; e < rising.size(); ++e) {
            EXPECT_NEAR(xm[e], m.centreX(rising[e].is), 1e-3) << e;
            EXPECT_NEAR(ym[e], m.centreY(rising[e].jz), 1e-3) << e;
            EXPECT_EQ(is[e], std::to_string(rising[e].is)) << e;
            EXPECT_EQ(jz[e], std::to_string(rising[e].jz)) << e;
            EXPECT_EQ(mg[e], "1") << e;
            EXPECT_NEAR(fl[e], rising[e].fl, 1e-6) << e;
            EXPECT_NEAR(sohle[e], rising[e].sohle + raised, 1e-6) << e;
            EXPECT_TRUE(std::isnan(rate[e])) << e;
        }
        const size_t summary = rising.size();
        EXPECT_NEAR(xm[summary], m.centreX(rising[0].is), 1e-3);
        EXPECT_NEAR(ym[summary], m.centreY(rising[0].jz), 1e-3);
        for (const std::vector<std::string>* none : {&is, &jz, &mg}) EXPECT_EQ((*none)[summary], "(null)");
        EXPECT_TRUE(std::isnan(fl[summary]));
        EXPECT_TRUE(std::isnan(sohle[summary]));
        EXPECT_NEAR(q[summary], -600.0, 0.1);
        EXPECT_NEAR(rate[summary], -600.0, 1e-6);
        const fs::path shapes = table.parent_path() / (table.stem().string() + ".shp");
        const std::string points = OGRINFO::read(shapes, run.folder / "ogrinfo_rbru_shp.txt");
        std::ostringstream point;
        point.precision(15);
        point << "POINT (" << m.centreX(rising[0].is) << " " << m.centreY(rising[0].jz) << ")";
        const size_t last = points.rfind("POINT (");
        ASSERT_NE(last, std::string::npos) << points;
        EXPECT_EQ(points.substr(last, point.str().size()), point.str()) << points.substr(last, 80);
    }
}

}  // namespace
