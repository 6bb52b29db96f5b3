// Tool Vivedede on a result table of observation wells in the engine's
// layout, written here by shapelib: each curve is the table's column of its
// first series for that object (heads less the offset), the dashed line
// the nonzero values of its second series (the engine's column of the
// measured values, which it fills between the readings), the markers those
// of them at which the project's readings table holds a reading of the
// object (each reading at the record nearest to its day), a density its
// mantissa times ten to
// the power of its exponent (drawn as the table holds it, in the unit the
// user names); with one table and one kind chosen the tool ends after its
// graphs; without a table it ends with status 4. The graph as its builders
// lay it: runs of the first series (a 0 is no value, a single point before
// a gap joins the next one, a single last point is not drawn), the second
// series as a dashed line with markers and the "bew" codes above them, the
// header texts and the title of the renaming table, the stem of the graph
// file in "gangline" under the save folder.
#include "toolbox/tools/hydrograph/vivedede.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/base/messagepath.h"
#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "tests/support/hydrograph_graph_fixture.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/shapelib_files.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_questions.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/util/tlv_hydrograph.h"

namespace {

namespace fs = std::filesystem;

struct Record {
    const char* name;
    const char* date;
    double hb, hm, mig1b;
    int mig1eb;
};

// The project's readings table (database/projpebe.dbf), written by
// shapelib: a head of 0 is no reading.
struct Reading {
    const char* name;
    const char* date;
    double head;
};
void writeReadings(const fs::path& table, const std::vector<Reading>& rows) {
    fs::create_directories(table.parent_path());
    DBFHandle t = DBFCreate(table.c_str());
    ASSERT_NE(t, nullptr);
    DBFAddField(t, "NAME_EXT", FTString, 16, 0);
    DBFAddField(t, "DATUM", FTDate, 8, 0);
    DBFAddField(t, "H", FTDouble, 8, 2);
    DBFAddField(t, "BEW", FTString, 1, 0);
    DBFAddField(t, "COM", FTString, 20, 0);
    int k = 0;
    for (const Reading& r : rows) {
        DBFWriteStringAttribute(t, k, 0, r.name);
        std::string date(r.date);
        DBFWriteAttributeDirectly(t, k, 1, date.data());
        if (r.head != 0.0) {
            DBFWriteDoubleAttribute(t, k, 2, r.head);
        } else {
            DBFWriteNULLAttribute(t, k, 2);
        }
        DBFWriteStringAttribute(t, k, 3, "");
        DBFWriteStringAttribute(t, k, 4, "");
        ++k;
    }
    DBFClose(t);
}

class Vivedede : public HydrographGraphFixture {
  protected:
    void SetUp() override {
        HydrographGraphFixture::SetUp();
        table_ = folder_ / "result" / "projmess.dbf";
        // No discharge; a measured head of 0 is none.
        std::vector<SHAPELIBFILES::Row> rows;
        for (const Record& r : records_)
            rows.push_back({r.name,
                            r.date,
                            r.hb,
                            {},
                            r.mig1b,
                            r.mig1eb,
                            r.hm != 0.0 ? SHAPELIBFILES::Value(r.hm) : SHAPELIBFILES::Value(),
                            "",
                            ""});
        SHAPELIBFILES::writeTable(table_,
                                  {{"NAME_EXT", FTString, 16},
                                   {"DATUM", FTDate, 8},
                                   {"HB", FTDouble, 6, 2},
                                   {"QB", FTDouble, 8, 3},
                                   {"MIG1B", FTDouble, 5, 3},
                                   {"MIG1EB", FTInteger, 3},
                                   {"HM", FTDouble, 6, 2},
                                   {"BEW", FTString, 1},
                                   {"COM", FTString, 16}},
                                  rows);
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

// The heads of GWM 1 less the offset: the curve of its first series, the
// dashed line through both values of its second series, a marker only at
// the record of 15 January, where the readings table holds a reading (on
// the 14th); the reading of 10 March has no head and is none, so the value
// of 15 March is the engine's alone. Without a readings table the dashed
// line stays and no marker is drawn.
TEST_F(Vivedede, TheMarkersAreTheReadingsOfTheReadingsTable) {
    const fs::path readings = folder_ / "database" / "projpebe.dbf";
    writeReadings(readings, {{"GWM 1", "20200114", 99.20}, {"GWM 1", "20200310", 0.0}, {"GWM 2", "20200315", 97.0}});
    for (const bool table : {true, false}) {
        SCOPED_TRACE(table ? "with the readings table" : "without it");
        if (!table) fs::remove(readings);
        const fs::path heads = folder_ / "result" / "gangline" / "gwm1_h.lin";
        fs::remove(heads);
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
        std::vector<const LineElement*> dashed, markers;
        std::vector<std::string> legend;
        for (const auto& e : f.elements) {
            const bool entry = !FIXEDTEXT::isBlank(e.text) && e.np == 2;
            if (entry) legend.push_back(FIXEDTEXT::trimRight(e.text));
            if (e.kind == 0 && e.pen == 3 && e.np == 3) curve = &e;
            if (e.kind == 0 && e.style == 2 && !entry) dashed.push_back(&e);
            if (e.kind == 2 && e.style == 15 && !entry) markers.push_back(&e);
        }
        ASSERT_NE(curve, nullptr);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(curve->x[k], dayOf(records_[k].date), 43200.0) << k;
            EXPECT_NEAR(curve->y[k], records_[k].hb - 0.1, 1e-5) << k;
        }
        ASSERT_EQ(dashed.size(), 1u);
        ASSERT_EQ(dashed[0]->y.size(), 2u);
        EXPECT_NEAR(dashed[0]->y[0], 99.2 - 0.1, 1e-5);
        EXPECT_NEAR(dashed[0]->y[1], 98.8 - 0.1, 1e-5);
        if (table) {
            ASSERT_EQ(markers.size(), 1u);
            ASSERT_EQ(markers[0]->y.size(), 1u);
            EXPECT_NEAR(markers[0]->x[0], dayOf("20200115"), 43200.0);
            EXPECT_NEAR(markers[0]->y[0], 99.2 - 0.1, 1e-5);
            EXPECT_EQ(legend, (std::vector<std::string>{"GWM 1", "measured", "hm, gaps comp."}));
        } else {
            EXPECT_TRUE(markers.empty());
            EXPECT_EQ(legend, (std::vector<std::string>{"GWM 1", "hm, gaps comp."}));
        }
    }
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

// A table that is no result table of observation points (no series of
// heads, flows or densities; no day; no name) is refused before a question
// is asked, naming it: DEDADUR 3168, status 1.
TEST_F(Vivedede, ATableOfAnotherKindIsRefused) {
    const fs::path other = folder_ / "result" / "error.dbf";
    struct Case {
        const char* what;
        std::vector<SHAPELIBFILES::Field> fields;
    };
    const Case cases[] = {
        {"statistics", {{"NAME", FTString, 16}, {"DATUM", FTDate, 8}, {"MEAN", FTDouble, 8, 3}}},
        {"no day", {{"NAME_EXT", FTString, 16}, {"HB", FTDouble, 6, 2}}},
        {"no name", {{"DATUM", FTDate, 8}, {"HB", FTDouble, 6, 2}, {"QM", FTDouble, 6, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen().boxes.clear();
        SHAPELIBFILES::Row row;
        for (const auto& f : c.fields) row.push_back(f.type == FTDate ? SHAPELIBFILES::Value("20200115")
                                                     : f.type == FTString ? SHAPELIBFILES::Value("GWM 1")
                                                                          : SHAPELIBFILES::Value(1.5));
        SHAPELIBFILES::writeTable(other, c.fields, {row});
        int32_t status = 0;
        HYDROGRAPH::VIVEDEDE(other.string(), status);
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(boxShown("The table is no result table of observation points")) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown("result/error.dbf")) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().shownDialogs.empty());
    }
}

// Cancel in the head-offset and unit questions takes their defaults (no
// offset, the units proposed): the run did not end there, and a question
// that follows without an answer is where it ended.
TEST_F(Vivedede, TheDefaultsOfItsQuestionsAreNoCancel) {
    cancel();  // the head offset
    cancel();  // the unit of the densities
    cancel();  // the kind
    int32_t status = -1;
    TLV::QUESTIONS::clear();
    HYDROGRAPH::VIVEDEDE(table_.string(), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(TLV::QUESTIONS::note().count, 1);
    EXPECT_EQ(TLV::QUESTIONS::cancelledAt(), "Output");
}

// Without a result table (gone since the tool list offered the tool) the
// tool says so, naming the folder it looked in, and ends with status 4.
TEST_F(Vivedede, WithoutATableItSaysSoAndEndsWithStatusFour) {
    fs::remove(table_);
    int32_t status = 0;
    HYDROGRAPH::VIVEDEDE("", status);
    EXPECT_EQ(status, 4);
    const auto boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find("No result table of observation points"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(shortenedPath(table_.parent_path().string(), 60)), std::string::npos)
        << boxes[0];
}

// A table of one object "MP-7.2 a/b(1)" (first series 5, 0, 7, 8 and 5, 6,
// 0, 7 of a second object; second series 6 with code "A", none, 6.5 with
// code "B", none) and a renaming table with "header" and "title".
TEST_F(Vivedede, TheGraphAsItsBuilderLaysIt) {
    // The save folder apart from the output folder, so that the graph's
    // folder tells which of the two it lies under.
    saveFolderApart();
    fs::create_directories(folder_ / "gangline");
    {
        std::ofstream legends(folder_ / "gangline" / "gangline.txt");
        legends << "header      " << "        " << std::string("Pit Nord") + std::string(16, ' ')
                << std::string("Stand 2024") + std::string(14, ' ') << "\n";
        legends << "title       " << "TT      " << std::string("Hydrographs") + std::string(13, ' ')
                << std::string(24, ' ') << "\n";
    }
    TLV::GEOTRANS_RESET();
    SHAPELIBFILES::writeTable(table_,
                              {{"NAME_EXT", FTString, 16},
                               {"DATUM", FTDate, 8},
                               {"HB", FTDouble, 6, 2},
                               {"HM", FTDouble, 6, 2},
                               {"BEW", FTString, 1}},
                              {{"MP-7.2 a/b(1)", "20200101", 5, 6, "A"},
                               {"MP-7.2 a/b(1)", "20200102", 0, 0, ""},
                               {"MP-7.2 a/b(1)", "20200103", 7, 6.5, "B"},
                               {"MP-7.2 a/b(1)", "20200104", 8, 0, ""},
                               {"Q", "20200101", 5, 0, ""},
                               {"Q", "20200102", 6, 0, ""},
                               {"Q", "20200103", 0, 0, ""},
                               {"Q", "20200104", 7, 0, ""}});
    // The readings of MP-7.2 a/b(1): on the days of its first and third
    // record.
    writeReadings(folder_ / "database" / "projpebe.dbf",
                  {{"MP-7.2 a/b(1)", "20200101", 6.0}, {"MP-7.2 a/b(1)", "20200103", 6.5}});
    int32_t status = 0;
    const fs::path proposed = folder_ / "run" / "gangline" / "MP_7_2_a_b_1.lin";
    const fs::path saved = folder_ / "result" / "gangline" / "mp.lin";
    timegraphs::answers() = {saved.string(), ""};
    cancel();         // no head offset
    select(1169, 1);  // MP-7.2 a/b(1)
    select(1169, 1);  // Q
    ok();
    cancel();  // no further objects: the end of the tool
    HYDROGRAPH::VIVEDEDE("", status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_GE(timegraphs::proposed().size(), 1u);  // the graph saved once, then the box cancelled
    EXPECT_EQ(fs::path(timegraphs::proposed()[0].folder), proposed.parent_path() / "");
    EXPECT_EQ(timegraphs::proposed()[0].name.substr(0, 12), "MP_7_2_a_b_1");
    ASSERT_TRUE(fs::exists(saved));
    const LineFile f = readLineFile(saved.string());
    const double d1 = dayOf("20200101"), day = 86400.0;
    std::vector<const LineElement*> runs, dashed, markers, codes, headers, legends;
    for (const auto& e : f.elements) {
        if (e.kind == 0 && e.pen == 3 && e.style == 1 && FIXEDTEXT::isBlank(e.text)) runs.push_back(&e);
        if (e.kind == 0 && e.style == 2 && FIXEDTEXT::isBlank(e.text)) dashed.push_back(&e);
        if (e.kind == 2 && e.style == 15 && FIXEDTEXT::isBlank(e.text)) markers.push_back(&e);
        if (e.kind == 3 && e.value == 1.5f) codes.push_back(&e);
        if (e.kind == 3 && e.value != 1.5f) headers.push_back(&e);
        if (!FIXEDTEXT::isBlank(e.text) && (e.kind == 0 || e.kind == 2) && e.np == 2) legends.push_back(&e);
    }
    // MP: 5, (0), 7, 8 is one run of three points; Q: 5, 6 is a run, the
    // single 7 at the end is not drawn.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->x, (std::vector<double>{d1, d1 + 2 * day, d1 + 3 * day}));
    EXPECT_EQ(runs[0]->y, (std::vector<double>{5, 7, 8}));
    EXPECT_EQ(runs[0]->colour, 1);
    EXPECT_EQ(runs[1]->x, (std::vector<double>{d1, d1 + day}));
    EXPECT_EQ(runs[1]->colour, 2);
    // The second series: the dashed line and the markers through 6 and
    // 6.5, the codes above them.
    ASSERT_EQ(dashed.size(), 1u);
    EXPECT_EQ(dashed[0]->y, (std::vector<double>{6, 6.5}));
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->x, (std::vector<double>{d1, d1 + 2 * day}));
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(codes[0]->text), "A");
    EXPECT_EQ(FIXEDTEXT::trimRight(codes[1]->text), "B");
    EXPECT_GT(codes[0]->y[0], 6.0);  // above its marker (the save keeps days of x)
    // The header texts, the legend entries (the objects and "measured").
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(headers[0]->text), "Pit Nord");
    EXPECT_EQ(FIXEDTEXT::trimRight(headers[1]->text), "Stand 2024");
    std::vector<std::string> texts;
    for (const LineElement* e : legends) texts.push_back(FIXEDTEXT::trimRight(e->text));
    EXPECT_EQ(texts, (std::vector<std::string>{"MP-7.2 a/b(1)", "Q", "measured", "hm, gaps comp."}));
    // The title of the graph: the short name, the legend and the
    // annotation of "title" side by side.
    EXPECT_EQ(TLV::BLOCK.title.substr(0, 19), "TT      Hydrographs");
    bool axis = false;
    for (const auto& c : f.comments) axis = axis || c.find("*ydim: h in m NHN") != std::string::npos;
    EXPECT_TRUE(axis) << testing::PrintToString(f.comments);
    // The frame from the first to the last date, not widened to months.
    std::vector<double> xs(200000);
    MEMRDD(MEMNR(ARR::isoxgraf), xs, status);
    ASSERT_EQ(status, 0);
    const auto frame = static_cast<size_t>(TLV::BLOCK.framePosition);
    ASSERT_GT(frame, 0u);
    EXPECT_NEAR(xs[frame], d1, 1.0);
    EXPECT_NEAR(xs[frame + 1], d1 + 3 * day, 1.0);
}

// Tiny flows, as a well in a tight aquifer draws (-4.3E-15 and -4.32E-07
// m3/d, constant, and a series of -4.3E-15 to 1.56E-15 m3/d): no round
// limit shows them (the smallest round step is 0.00001), so the frame lies
// around the values, a tenth of the largest of them either side:
// -4.3E-15 in -4.73E-15 to -3.87E-15, -4.32E-07 in -4.752E-07 to
// -3.888E-07, the series in -4.73E-15 to 1.99E-15; the curve lies inside,
// and a constant one apart from the 0 line.
TEST_F(Vivedede, TinyFlowsGetAFrameAroundTheirValues) {
    struct Case {
        double first, last, lo, hi;
    };
    const Case cases[] = {{-4.3e-15, -4.3e-15, -4.73e-15, -3.87e-15},
                          {-4.32e-07, -4.32e-07, -4.752e-07, -3.888e-07},
                          {-4.3e-15, 1.56e-15, -4.73e-15, 1.99e-15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const fs::path table = folder_ / "result" / "projbrun.dbf";
        SHAPELIBFILES::writeTable(table, {{"NAME_EXT", FTString, 16}, {"DATUM", FTDate, 8}, {"QB", FTDouble, 24, 20}},
                                  {{"Well", "20200101", c.first}, {"Well", "20200102", c.first}, {"Well", "20200103", c.last}});
        const fs::path saved = folder_ / "result" / "gangline" / "tiny.lin";
        fs::remove(saved);
        timegraphs::answers() = {saved.string(), ""};
        select(1082, 4);  // the flows in m3/d
        ok();
        select(1169, 1);  // the well
        ok();
        cancel();  // no further objects: the end of the tool
        int32_t status = 0;
        HYDROGRAPH::VIVEDEDE(table.string(), status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        std::vector<double> ys(200000);
        MEMRDD(MEMNR(ARR::isoygraf), ys, status);
        ASSERT_EQ(status, 0);
        const auto frame = static_cast<size_t>(TLV::BLOCK.framePosition);
        ASSERT_GT(frame, 0u);
        const double scale = std::fabs(c.lo);
        EXPECT_NEAR(ys[frame], c.lo, 1e-6 * scale);
        EXPECT_NEAR(ys[frame + 2], c.hi, 1e-6 * scale);
        ASSERT_TRUE(fs::exists(saved));
        const LineFile f = readLineFile(saved.string());
        const LineElement* curve = nullptr;
        for (const auto& e : f.elements)
            if (e.kind == 0 && e.pen == 3 && FIXEDTEXT::isBlank(e.text) && e.np == 3) curve = &e;
        ASSERT_NE(curve, nullptr);
        for (const double y : curve->y) {
            EXPECT_GT(y, ys[frame]);
            EXPECT_LT(y, ys[frame + 2]);
        }
        if (c.first == c.last) {
            EXPECT_LT(ys[frame + 2], 0.0) << "the 0 line lies outside the frame";
        }
    }
}

}  // namespace
