// Tlvgangp on the bundled example's whole run: a layout-1 sheet list of the
// example's three wells and its fixed head (written with shapelib) run
// through the tool's entry, the loader's questions answered on the
// headless window. The sheets are read back by independent readers: the
// line layers by the test's own line file reader, checked against the
// heads and flows of the run's "gangline.hra" and "gangline.qra" read here
// byte by byte; the EPS pages by Ghostscript, the HP-GL/2 pages by hp2xx.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "tests/support/progress_watch.h"
#include "tests/support/console_capture.h"
#include "toolbox/tools/parameters/contrlfile.h"
#include "toolbox/tools/hydrograph/dedadur.h"
#include "foundation/formats/gangline_layout.h"
#include "toolbox/tools/hydrograph/hydrograph_data.h"
#include "toolbox/tools/hydrograph/measured.h"
#include "foundation/store/memory.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/failed_write.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoblp.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/plot_readers.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "tests/support/run_program.h"
#include "tests/support/sheet_list.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/tools/hydrograph/timegraph.h"
#include "toolbox/tools/hydrograph/tlvgraf.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/hydrograph/tlvgangp.h"
#include "tests/support/whole_run_project.h"
#include "toolbox/compose/axisscale.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kWork = 40000;

int32_t wordAt(const std::string& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

float realAt(const std::string& bytes, size_t at) {
    float v = 0.0f;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

using sheetlist::Row;

class TlvgangpExample : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        if (HasFatalFailure()) return;
        INSTALL.language = 1;
        PLOTDEV::install();
        PLOTEXPORT::install();
        HYDROGRAPH::install();
        header_ = wholerun::readFile(project_ / "save" / "gangline.inf");
        ASSERT_EQ(header_.size(), 72u);
        series_ = wordAt(header_, 0);
        names_ = sheetlist::seriesNames(project_);
        hra_ = wholerun::readFile(project_ / "save" / "gangline.hra");
        qra_ = wholerun::readFile(project_ / "save" / "gangline.qra");
        times_ = static_cast<int32_t>(hra_.size() / (4 * static_cast<size_t>(series_)));
        ASSERT_GT(times_, 1);
        // The output times: dates of 12 characters in gangline.tim.
        const std::string tim = wholerun::readFile(project_ / "save" / "gangline.tim");
        for (int32_t t = 0; t < times_; ++t) {
            std::string date = tim.substr(12 * static_cast<size_t>(t), 12);
            for (size_t w = 0; w < 12; w += 4)
                std::reverse(date.begin() + static_cast<std::ptrdiff_t>(w), date.begin() + static_cast<std::ptrdiff_t>(w + 4));
            const int day = std::stoi(date.substr(0, 2)), month = std::stoi(date.substr(3, 2)),
                      year = std::stoi(date.substr(6, 4));
            seconds_.push_back(86400.0 * static_cast<double>(lineFileDays(year, month, day) - lineFileDays(2000, 1, 1)));
        }
        std::string folder;
        int32_t status = 0;
        ASSERT_TRUE(TLV::folderOf("geoout", folder, status));
        sheets_ = fs::path(folder) / "gangline";
    }

    // The position (1-based) of a series by its stored name.
    int32_t seriesOf(const std::string& name) const {
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name) return static_cast<int32_t>(i) + 1;
        return 0;
    }
    float head(int32_t j, int32_t t) const {
        return realAt(hra_, 4 * (static_cast<size_t>(t - 1) * static_cast<size_t>(series_) + static_cast<size_t>(j - 1)));
    }
    float flow(int32_t j, int32_t t) const {
        return realAt(qra_, 4 * (static_cast<size_t>(t - 1) * static_cast<size_t>(series_) + static_cast<size_t>(j - 1)));
    }

    Row cellRow(const std::string& stored, const std::string& group) const { return sheetlist::cellRow(stored, group); }

    std::vector<std::string> wells() const {
        std::vector<std::string> w;
        for (const std::string& n : names_)
            if (n.compare(0, 3, "brn") == 0) w.push_back(n);
        return w;
    }
    std::string fixedHead() const {
        for (const std::string& n : names_)
            if (n.compare(0, 3, "spl") == 0) return n;
        return {};
    }

    fs::path writeList(const std::vector<Row>& rows) const {
        const fs::path file = project_ / "sheets.dbf";
        EXPECT_TRUE(sheetlist::writeList(file, rows));
        return file;
    }

    std::vector<Row> exampleRows() const { return sheetlist::exampleRows(names_); }

    // The loader's questions: no head offset, the run's flow unit, the
    // density unit and all dates as offered; then "results" for the
    // measured values.
    void loaderAnswers() {
        cancel();
        select(1082, wordAt(header_, 20));
        if (wordAt(header_, 4) > 0) cancel();
        if (wordAt(header_, 16) == 6) ok();  // Return: every date
    }
    void results() {
        select(1082, 1);
        ok();
    }
    void answers() {
        loaderAnswers();
        results();
    }

    int32_t run(const fs::path& list, const std::string& outputs) {
        answers();
        std::string name = list.string();
        int32_t status = 0;
        HYDROGRAPH::TLVGANGP(name, status, outputs);
        return status;
    }

    // The sum of the wells' flows in m3/d at every output time, and whether
    // it is a step there: every well's flow is one (bit 0 of its stored
    // value), not at the first time.
    std::vector<double> summedFlows(std::vector<bool>& stepped) const {
        std::vector<double> summed;
        stepped.clear();
        for (int32_t t = 1; t <= times_; ++t) {
            double q = 0.0;
            bool all = true;
            for (const std::string& w : wells()) {
                const float f = flow(seriesOf(w), t);
                q += f;
                uint32_t bits = 0;
                std::memcpy(&bits, &f, 4);
                all = all && (bits & 1u) != 0;
            }
            summed.push_back(86400.0 * static_cast<float>(q));
            stepped.push_back(all && t > 1);
        }
        return summed;
    }

    // The points of the curves of a colour and style in a line file.
    static std::vector<std::pair<double, double>> curve(const LineFile& f, int32_t colour, int32_t style) {
        std::vector<std::pair<double, double>> points;
        for (const LineElement& e : f.elements) {
            if (e.kind != 0 || e.np < 2 || e.colour != colour || e.style != style || e.pen != 4) continue;
            for (int32_t k = 0; k < e.np; ++k) {
                // A segment that continues the one before repeats its end.
                if (!points.empty() && points.back().first == e.x[static_cast<size_t>(k)]) continue;
                points.emplace_back(e.x[static_cast<size_t>(k)], e.y[static_cast<size_t>(k)]);
            }
        }
        return points;
    }

    void expectSeries(const std::vector<std::pair<double, double>>& points, const std::vector<double>& values,
                      const std::string& what) const {
        ASSERT_EQ(points.size(), values.size()) << what;
        for (size_t t = 0; t < values.size(); ++t) {
            EXPECT_NEAR(points[t].first, seconds_[t], 1.0) << what << " time " << t + 1;
            EXPECT_NEAR(points[t].second, values[t], 1e-5 * std::max(1.0, std::fabs(values[t]))) << what << " time " << t + 1;
        }
    }

    // A sheet's graphic file in the program's viewer on the headless
    // window, as a user opens it: the viewer's picture and the labels of
    // the value axis that its drawing left in the tick table; File, Exit
    // leaves the viewer.
    void showInTheViewer(const fs::path& sheet, PLATFORM::Raster& shown, std::vector<std::string>& labels) {
        int32_t status = 0, index = MEMNR(ARR::isoxgraf);
        if (index == 0) {
            MEMDEF(ARR::isoxgraf, MEMORYMOD::kDouble, 8, 400000, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
            MEMDEF(ARR::isoygraf, MEMORYMOD::kDouble, 8, 400000, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
        }
        {
            auto xs = MEMORYMOD::lockView<double>(ARR::isoxgraf, status);
            auto ys = MEMORYMOD::lockView<double>(ARR::isoygraf, status);
            ASSERT_EQ(status, 0);
            std::vector<double> xp(100), yp(100);
            int32_t count = static_cast<int32_t>(std::min(xs.size(), ys.size()));
            TLV::ISOBLPRD(sheet.string(), xs, ys, count, xp, yp, 100, status);
            ASSERT_EQ(status, 0) << sheet;
        }
        TLV::setGraphicFileName(FIXEDTEXT::fit(sheet.string(), 256));
        window().action([&] {
            shown = PLATFORM::snapshot();
            const COMPOSE::TickTable& v = COMPOSE::TICKS.y;
            labels.clear();
            for (int32_t k = 0; k <= v.count; ++k)
                labels.push_back(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(v.labels[static_cast<size_t>(k)])));
        });
        window().menu(TLV::kMenuFile, 4);  // Exit
        std::vector<double> lx(100000), ly(100000);
        DISPLAY::ISOPSHOW_CONT(sheet.string(), "dummy", lx, ly, 100000, false, status);
        EXPECT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        ASSERT_GT(shown.width(), 0);
    }

    std::string header_, hra_, qra_;
    int32_t series_ = 0, times_ = 0;
    std::vector<std::string> names_;
    std::vector<double> seconds_;
    fs::path sheets_;
};

// The sum sheet's curve is the sum of the three wells' flows in the flow
// unit (m3/d: 86400 per m3/s), each single sheet's curves are its cell's
// heads and flows point for point, the template row makes no sheet.
TEST_F(TlvgangpExample, LayoutOneLineLayersHoldTheRunsSeries) {
    ASSERT_EQ(wordAt(header_, 20), 4) << "the example stores its flows in m3/d";
    ASSERT_EQ(wells().size(), 3u);
    ASSERT_FALSE(fixedHead().empty());
    const fs::path list = writeList(exampleRows());
    ASSERT_EQ(run(list, ".lin"), 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(HYDROGRAPH::sheetsWritten(), 5);
    EXPECT_TRUE(boxShown("5 files saved")) << testing::PrintToString(boxTexts());
    // The sum sheet.
    const LineFile sum = readLineFile((sheets_ / "wells.lin").string());
    ASSERT_FALSE(sum.elements.empty());
    EXPECT_NE(std::find(sum.comments.begin(), sum.comments.end(), "*tdim: k 01.01.2000"), sum.comments.end());
    // The sum of the wells' flows, a step where every well's flow is one
    // (bit 0 of its stored value).
    std::vector<bool> stepped;
    const std::vector<double> summed = summedFlows(stepped);
    expectSeries(curve(sum, 2, 2), summed, "sum of the wells");
    // A step of the sum: the previous output time with the new sum, where
    // the sum changes.
    std::vector<std::pair<double, double>> raw;
    for (const LineElement& e : sum.elements)
        if (e.kind == 0 && e.colour == 2 && e.style == 2 && e.pen == 4)
            for (int32_t k = 0; k < e.np; ++k) raw.emplace_back(e.x[static_cast<size_t>(k)], e.y[static_cast<size_t>(k)]);
    size_t steps = 0;
    for (size_t t = 1; t < summed.size(); ++t) {
        if (!stepped[t] || std::fabs(summed[t] - summed[t - 1]) < 1e-3) continue;
        ++steps;
        bool found = false;
        for (const auto& [x, y] : raw)
            found = found || (std::fabs(x - seconds_[t - 1]) < 1.0 && std::fabs(y - summed[t]) < 1e-3 * std::max(1.0, std::fabs(summed[t])));
        EXPECT_TRUE(found) << "the step at output time " << t + 1;
    }
    EXPECT_GT(steps, 0u) << "the example's wells change their rates as steps";
    // The single sheets.
    int k = 0;
    std::vector<std::string> cells = wells();
    cells.push_back(fixedHead());
    for (const std::string& cell : cells) {
        const std::string sheet = k < 3 ? "w" + std::to_string(++k) : "fixed";
        SCOPED_TRACE(sheet);
        const LineFile f = readLineFile((sheets_ / (sheet + ".lin")).string());
        if (getenv("SHEETDUMP")) fs::copy_file(sheets_ / (sheet + ".lin"), fs::path("/tmp/h89") / (sheet + ".lin"), fs::copy_options::overwrite_existing);
        const int32_t j = seriesOf(cell);
        std::vector<double> heads, flows;
        bool anyFlow = false;
        for (int32_t t = 1; t <= times_; ++t) {
            heads.push_back(head(j, t));
            flows.push_back(86400.0 * flow(j, t));
            anyFlow = anyFlow || std::fabs(flow(j, t)) >= 1e-6f;
        }
        expectSeries(curve(f, 4, 1), heads, "heads");
        if (anyFlow) expectSeries(curve(f, 2, 2), flows, "flows");
        // A row without a title: the sheet is titled by its cell in
        // numbers, not by the letters of its series key.
        const Row r = cellRow(cell, "");
        const size_t magnifier = std::string("0123456789abcdefghijklmnopqrstuv").find(r.lupe);
        std::string title = "*title: " + r.name + ":";
        if (r.lupe != " " && magnifier != std::string::npos && magnifier > 0) title += " magnifier " + std::to_string(magnifier) + ",";
        title += " column " + std::to_string(r.is) + ", row " + std::to_string(r.jz);
        if (r.mg > 0) title += ", layer " + std::to_string(r.mg);
        EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), title), f.comments.end())
            << title << testing::PrintToString(f.comments);
    }
    EXPECT_FALSE(fs::exists(sheets_ / "template.lin"));
}

namespace {

// The ink Ghostscript finds on an EPS page lies inside the box the file
// declares.
void expectDrawnInside(const EpsBoxes& boxes) {
    const auto& [llx, lly, urx, ury] = boxes.declared;
    const auto& [dlx, dly, dux, duy] = boxes.drawn;
    EXPECT_GE(dlx, llx) << boxes.found;
    EXPECT_GE(dly, lly) << boxes.found;
    EXPECT_LE(dux, urx) << boxes.found;
    EXPECT_LE(duy, ury) << boxes.found;
}

}  // namespace

// A second output type writes every sheet again under the same name; the
// .tlv sheet reads back as a graphic whose first element is its frame, the
// EPS pages are one page each inside their declared box (Ghostscript), the
// HP-GL/2 pages read with hp2xx.
TEST_F(TlvgangpExample, GraphicAndPlotSheetsReadBack) {
    const fs::path list = writeList(exampleRows());
    ASSERT_EQ(run(list, ".tlv .eps .gl2"), 0) << testing::PrintToString(boxTexts());
    for (const std::string sheet : {"wells", "w1", "w2", "w3", "fixed"}) {
        SCOPED_TRACE(sheet);
        ASSERT_TRUE(fs::exists(sheets_ / (sheet + ".tlv")));
        std::vector<double> xs(200000), ys(200000), xp(100), yp(100);
        int32_t count = 200000, status = 0;
        TLV::ISOBLPRD((sheets_ / (sheet + ".tlv")).string(), xs, ys, count, xp, yp, 100, status);
        EXPECT_EQ(status, 0);
        EXPECT_GT(count, 20);
        const std::string eps = (sheets_ / (sheet + ".eps")).string();
        ASSERT_TRUE(fs::exists(eps));
        EpsBoxes boxes;
        ASSERT_TRUE(epsBoxes(eps, (project_ / (sheet + "_bbox.txt")).string(), boxes)) << boxes.found;
        // One page, drawn inside the box the file declares.
        EXPECT_EQ(boxes.pages, 1) << boxes.found;
        expectDrawnInside(boxes);
        const auto& [llx, lly, urx, ury] = boxes.declared;
        const auto& [dlx, dly, dux, duy] = boxes.drawn;
        // A4 landscape holds it: 842 x 595 points.
        EXPECT_LE(urx - llx, 842);
        EXPECT_LE(ury - lly, 842);
        EXPECT_GT(dux - dlx, 400) << "the sheet fills its page";
        const std::string gl2 = (sheets_ / (sheet + ".gl2")).string();
        ASSERT_TRUE(fs::exists(gl2));
        if (onPath("hp2xx")) {
            const std::string out = (project_ / (sheet + "_hp2xx.eps")).string();
            EXPECT_EQ(runCaptured({"hp2xx", "-q", "-m", "eps", "-f", out, gl2}, out + ".txt"), 0) << readText(out + ".txt");
            EXPECT_GT(fs::file_size(out), 1000u);
        }
    }
}

// A write that fails on the second output of a line set leaves the old
// set whole and no staged file behind.
TEST_F(TlvgangpExample, AFailedLineWriteKeepsTheOldSet) {
    const fs::path list = writeList(exampleRows());
    ASSERT_EQ(run(list, ".lin"), 0) << testing::PrintToString(boxTexts());
    const fs::path file = sheets_ / "wells.lin";
    ASSERT_TRUE(fs::exists(file));
    expectFailedWriteKeepsFile("the line layers of a sheet", file, 2000, [&] { return run(list, ".lin"); });
}

// A row whose cell key cannot be read is named by its record number and
// text; the sheets written before stay.
TEST_F(TlvgangpExample, AFailingRowIsNamed) {
    std::vector<Row> rows = exampleRows();
    Row bad = rows.front();
    bad.namegang = "bad";
    rows.push_back(bad);
    const fs::path list = writeList(rows);
    // The last row's column number as a text that reads as no number.
    {
        std::fstream f(list, std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const int32_t headerLength = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
        const int32_t recordLength = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
        const size_t at = static_cast<size_t>(headerLength + recordLength * static_cast<int32_t>(rows.size() - 1) + 1 + 12 + 1);
        f.seekp(static_cast<std::streamoff>(at));
        f.write("x1", 2);
    }
    // The batch's progress window, in sight when the row's message came,
    // is out of sight after it.
    MovingStopwatch stopwatch;
    std::string console;
    {
        ConsoleCapture capture;
        EXPECT_GT(run(list, ".lin"), 0);
        console = capture.output();
    }
    char number[8];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(rows.size()));
    EXPECT_TRUE(boxShown(std::string("Row ") + number + " of the sheet list cannot be read:")) << testing::PrintToString(boxTexts());
    // The row's fields apart (the name, the magnifier 1, the damaged column
    // IS "x110", the row JZ 12, ...), not its record with the fields run
    // together ("1x110"), and not echoed on the console beside the message.
    EXPECT_TRUE(boxShown("read:   brn  1  x110  12  ")) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("1x110")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(console.find("1x110"), std::string::npos) << console;
    const size_t first = console.find("x110");
    EXPECT_TRUE(first == std::string::npos || console.find("x110", first + 1) == std::string::npos) << console;
    expectProgressGoneAfter(screen(), " of the sheet list cannot be read:");
}

// A row whose hmin holds letters is named with its row and column, makes
// no sheet, and the batch goes on: the other rows' sheets are written and
// the run ends with status 0 (the whole batch ended there, nothing written).
TEST_F(TlvgangpExample, LettersInHminNameTheRowAndTheOthersAreWritten) {
    std::vector<Row> rows = exampleRows();
    Row bad = rows.front();
    bad.namegang = "bad";
    rows.push_back(bad);
    const fs::path list = writeList(rows);
    {
        std::fstream f(list, std::ios::in | std::ios::out | std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const int32_t headerLength = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
        const int32_t recordLength = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
        // HMIN after the mark and NAME 12, LUPE 1, IS 4, JZ 4, MG 3,
        // NAMEGANG 12 and COM 8.
        const size_t at = static_cast<size_t>(headerLength + recordLength * static_cast<int32_t>(rows.size() - 1) + 45);
        f.seekp(static_cast<std::streamoff>(at));
        f.write("       abc", 10);
    }
    ASSERT_EQ(run(list, ".lin"), 0) << testing::PrintToString(boxTexts());
    char number[8];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(rows.size()));
    EXPECT_TRUE(boxShown(std::string("In row ") + number + " of the sheet list the column")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("hmin holds no number; the row makes no sheet:")) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("of the sheet list cannot be read")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(fs::exists(sheets_ / "wells.lin")) << "the other rows' sheets";
    EXPECT_FALSE(fs::exists(sheets_ / "bad.lin"));
}

// A row of a cell that the run keeps no series of is named with its
// number and text (it made no sheet without a word), alone and in a
// group; the group's sheet is drawn of its other cells, the other rows'
// sheets are written and the run ends with status 0.
TEST_F(TlvgangpExample, ARowOfASeriesTheRunDoesNotHoldIsNamed) {
    std::vector<Row> rows = exampleRows();
    Row alone = rows.front();
    alone.lupe = " ";
    alone.is = 1;
    alone.jz = 1;
    alone.mg = 1;
    alone.namegang = "nocell";
    Row grouped = alone;
    grouped.namegang = "wells";
    rows.push_back(alone);
    rows.push_back(grouped);
    const fs::path list = writeList(rows);
    ASSERT_EQ(run(list, ".lin"), 0) << testing::PrintToString(boxTexts());
    for (size_t number : {rows.size() - 1, rows.size()}) {
        char text[96];
        std::snprintf(text, sizeof text, "Row %d of the sheet list names a series that", static_cast<int>(number));
        EXPECT_TRUE(boxShown(text)) << number << testing::PrintToString(boxTexts());
    }
    EXPECT_TRUE(boxShown("the run does not hold; the row makes no sheet:")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(fs::exists(sheets_ / "wells.lin")) << "the group of the other cells";
    EXPECT_TRUE(fs::exists(sheets_ / "w1.lin")) << "the other rows' sheets";
    EXPECT_FALSE(fs::exists(sheets_ / "nocell.lin"));
    // The rows of held series are not named.
    char first[64];
    std::snprintf(first, sizeof first, "Row %d of the sheet list names a series", 1);
    EXPECT_FALSE(boxShown(first));
}

}  // namespace

namespace {

// The readings of a well in exampebe.dbf as GDAL's ogrinfo reads them: the
// dates as seconds since 1 January 2000, the heads, and whether the row
// carries a valuation mark; a row without a head is none.
struct Reading {
    double x = 0.0, h = 0.0;
    bool marked = false;
};
std::vector<Reading> readingsOf(const fs::path& table, const std::string& well, const fs::path& scratch) {
    std::vector<Reading> out;
    const std::string listing = OGRINFO::read(table, scratch);
    std::string name, date, head, mark;
    bool inFeature = false;
    auto flush = [&] {
        if (inFeature && name == well && !head.empty() && head != "(null)") {
            std::string digits;
            for (const char c : date)
                if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
            if (digits.size() == 8) {
                Reading r;
                r.x = 86400.0 * static_cast<double>(lineFileDays(std::stoi(digits.substr(0, 4)), std::stoi(digits.substr(4, 2)),
                                                                 std::stoi(digits.substr(6, 2))) -
                                                    lineFileDays(2000, 1, 1));
                r.h = std::stod(head);
                r.marked = !mark.empty() && mark != "(null)";
                out.push_back(r);
            }
        }
        name.clear(), date.clear(), head.clear(), mark.clear();
    };
    std::stringstream s(listing);
    for (std::string line; std::getline(s, line);) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            flush();
            inFeature = true;
            continue;
        }
        auto value = [&](const std::string& field) -> std::string {
            const std::string key = "  " + field + " (";
            if (line.rfind(key, 0) != 0) return {};
            return FIXEDTEXT::trimRight(line.substr(line.find(" = ") + 3));
        };
        if (const std::string v = value("NAME_EXT"); !v.empty()) name = v;
        if (const std::string v = value("DATUM"); !v.empty()) date = v;
        if (const std::string v = value("H"); !v.empty()) head = v;
        if (const std::string v = value("BEW"); !v.empty()) mark = v;
    }
    flush();
    return out;
}

}  // namespace

// A head sheet of both observation wells with results and measurements:
// the computed curves are the wells' series, the measured markers of each
// well are its rows of exampebe.dbf as GDAL reads them, in the well's
// colour (1 and 2).
// A batch that writes no sheet leaves no sheet folder behind: its one row
// names a series the run does not hold, in a project without gangline/.
TEST_F(TlvgangpExample, ABatchThatWritesNoSheetMakesNoFolder) {
    Row alone = exampleRows().front();
    alone.lupe = " ";
    alone.is = 1;
    alone.jz = 1;
    alone.mg = 1;
    alone.namegang = "nocell";
    const fs::path list = writeList({alone});
    std::error_code ec;
    fs::remove_all(sheets_, ec);
    ASSERT_FALSE(fs::exists(sheets_));
    EXPECT_EQ(run(list, ".lin"), 1) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("the run does not hold; the row makes no sheet:")) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("No sheet was written:")) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(fs::exists(sheets_));
    if (fs::exists(sheets_))
        for (const auto& e : fs::recursive_directory_iterator(sheets_)) ADD_FAILURE() << e.path();
}

TEST_F(TlvgangpExample, HeadSheetOfTheObservationWellsShowsTheirReadings) {
    if (!OGRINFO::available()) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
    const fs::path list = writeList(exampleRows());
    ASSERT_EQ(run(list, ".lin"), 0) << testing::PrintToString(boxTexts());
    ASSERT_EQ(HYDROGRAPH::GNG.gngpnam.size(), 2u);
    fs::path table;
    for (const auto& e : fs::recursive_directory_iterator(project_))
        if (e.path().filename() == "exampebe.dbf") table = e.path();
    ASSERT_FALSE(table.empty());
    const int32_t n = times_;
    std::vector<float> times(static_cast<size_t>(n));
    int32_t status = 0;
    MEMRDR(MEMNR(ARR::geotg), times, status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> names;
    std::vector<float> matrix(static_cast<size_t>(n) * 4, -1.0e38f);
    double lo = 1e30, hi = -1e30;
    std::vector<std::vector<Reading>> readings;
    std::vector<std::vector<double>> computed;
    for (int32_t k = 1; k <= 2; ++k) {
        const std::string well = FIXEDTEXT::trimRight(HYDROGRAPH::GNG.gngpnam[static_cast<size_t>(k - 1)]);
        names.push_back(FIXEDTEXT::fit(well, 16));
        computed.emplace_back();
        for (int32_t t = 1; t <= n; ++t) {
            const float h = HYDROGRAPH::GNG.gngpeg.at(k, 1, t);
            matrix[static_cast<size_t>(2 * k - 2) * static_cast<size_t>(n) + static_cast<size_t>(t - 1)] = h;
            computed.back().push_back(h);
            lo = std::min(lo, static_cast<double>(h));
            hi = std::max(hi, static_cast<double>(h));
        }
        readings.push_back(readingsOf(table, well, project_ / ("readings_" + std::to_string(k) + ".ogr")));
        ASSERT_FALSE(readings.back().empty()) << well;
        for (const Reading& r : readings.back()) {
            lo = std::min(lo, r.h);
            hi = std::max(hi, r.h);
        }
    }
    // One measured value in the matrix: the drawing mode becomes the
    // display choice (both), and the readings come from the table.
    matrix[static_cast<size_t>(n)] = matrix[0];
    HYDROGRAPH::SheetState& st = HYDROGRAPH::sheets();
    st.values = HYDROGRAPH::SheetValues{};
    st.values.ext = ".lin";
    st.values.hmin = static_cast<float>(std::floor(lo) - 1.0);
    st.values.hmax = static_cast<float>(std::ceil(hi) + 1.0);
    st.choice = 3;
    st.headMode = 0;
    std::string display = "gauges";
    int32_t written = 0;
    HYDROGRAPH::TLVGRAFG(display, names, times, matrix, 2, n, 6, 0.0f, written, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(written, -1);
    std::string save;
    ASSERT_TRUE(TLV::folderOf("geosav", save, status));
    const LineFile f = readLineFile((fs::path(save) / "gangline" / "gauges.lin").string());
    EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), "*ydim: h in m NHN"), f.comments.end());
    for (int32_t k = 1; k <= 2; ++k) {
        SCOPED_TRACE(names[static_cast<size_t>(k - 1)]);
        const int32_t colour = k == 1 ? 1 : 2;
        std::vector<std::pair<double, double>> line, marks;
        for (const LineElement& e : f.elements) {
            if (e.colour != colour) continue;
            if (e.kind == 0 && e.pen == 3 && e.style == 1 && e.np > 2)
                for (int32_t p = 0; p < e.np; ++p) line.emplace_back(e.x[static_cast<size_t>(p)], e.y[static_cast<size_t>(p)]);
            if (e.kind == 2 && e.style == 15 && e.np >= 1 && e.x[0] > -1e9 && e.y[0] < 1e30)
                for (int32_t p = 0; p < e.np; ++p)
                    if (e.np != 2 || e.y[0] != e.y[1] || e.x[1] - e.x[0] < 1e7)  // not the legend sample
                        marks.emplace_back(e.x[static_cast<size_t>(p)], e.y[static_cast<size_t>(p)]);
        }
        ASSERT_EQ(line.size(), static_cast<size_t>(n));
        for (int32_t t = 0; t < n; ++t) EXPECT_NEAR(line[static_cast<size_t>(t)].second, computed[static_cast<size_t>(k - 1)][static_cast<size_t>(t)], 1e-4);
        // Every reading is a marker at its date and head.
        const std::vector<Reading>& rs = readings[static_cast<size_t>(k - 1)];
        for (const Reading& r : rs) {
            const bool found = std::any_of(marks.begin(), marks.end(), [&](const auto& m) {
                return std::fabs(m.first - r.x) < 1.0 && std::fabs(m.second - r.h) < 1e-4 * std::max(1.0, std::fabs(r.h));
            });
            EXPECT_TRUE(found) << "reading at " << r.x << " of " << r.h;
        }
        // And no marker that is no reading.
        for (const auto& m : marks) {
            const bool found = std::any_of(rs.begin(), rs.end(), [&](const Reading& r) {
                return std::fabs(m.first - r.x) < 1.0 && std::fabs(m.second - r.h) < 1e-4 * std::max(1.0, std::fabs(r.h));
            });
            EXPECT_TRUE(found) << "marker at " << m.first << " of " << m.second;
        }
    }
}

// A head sheet of one well on three dates, its axis chosen by the builder,
// from the head sheet builder of cells and waters and from the one of
// observation wells. A head of 0 (sea level) is a point of the curve, not a
// gap (heads 0 to 1.2: whole metres 0 and 2.21 -> 2), and heads below it
// are framed from the metre below them (-0.4 to 0.7: -1 and 1.71 -> 1).
// The datum offset is taken off the heads once: heads 150.2 to 152.4 with
// the offset 100 are drawn at 50.2 to 52.4, whose whole metres 50 and
// 53.41 -> 53 go into the scaling, so the frame holds the curve (taking the
// offset off twice more would frame -150 to -146 instead).
TEST_F(TlvgangpExample, AHeadSheetDrawsEveryHeadInsideItsFrame) {
    struct Case {
        const char* sheet;
        float offset;
        std::array<float, 3> heads;
        float low, high;  // the whole-metre limits of the reduced heads
        const char* ydim;
    };
    const Case cases[] = {{"sealevel", 0.0f, {0.6f, 0.0f, 1.2f}, 0.0f, 2.0f, "*ydim: h in m NHN"},
                          {"belowsea", 0.0f, {-0.4f, 0.0f, 0.7f}, -1.0f, 1.0f, "*ydim: h in m NHN"},
                          {"localdatum", 100.0f, {150.2f, 151.0f, 152.4f}, 50.0f, 53.0f, "*ydim: h in m HN"}};
    // The batch sets up the sheets' graphic block.
    ASSERT_EQ(run(writeList(exampleRows()), ".lin"), 0) << testing::PrintToString(boxTexts());
    // Three dates a month apart after the run's reference date.
    const std::vector<float> times = {0.0f, 2592000.0f, 5184000.0f};
    int32_t status = 0;
    std::string save;
    ASSERT_TRUE(TLV::folderOf("geosav", save, status));
    for (const bool wells : {false, true})
        for (const Case& c : cases) {
            const std::string sheet = std::string(c.sheet) + (wells ? "_wells" : "");
            SCOPED_TRACE(sheet);
            HYDROGRAPH::SheetState& st = HYDROGRAPH::sheets();
            st.values = HYDROGRAPH::SheetValues{};
            st.values.ext = ".lin";
            st.choice = 1;
            st.headMode = 0;
            st.wellModeSettled = false;
            const std::vector<std::string> names = {FIXEDTEXT::fit("well", 16)};
            std::string display = sheet;
            int32_t written = 0;
            if (wells) {
                std::vector<float> values(c.heads.begin(), c.heads.end());
                const std::vector<float> ranges = {*std::min_element(c.heads.begin(), c.heads.end()),
                                                   *std::max_element(c.heads.begin(), c.heads.end())};
                HYDROGRAPH::TLVGRAFP(display, names, times, values, ranges, 1, 3, 6, c.offset, written, status);
            } else {
                std::vector<float> matrix(6, -1.0e38f);
                std::copy(c.heads.begin(), c.heads.end(), matrix.begin());
                HYDROGRAPH::TLVGRAFG(display, names, times, matrix, 1, 3, 6, c.offset, written, status);
            }
            ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
            // The axis written back holds the reduced heads' whole metres.
            EXPECT_LE(st.values.hmin, c.low);
            EXPECT_GE(st.values.hmax, c.high);
            EXPECT_GT(st.values.hmin, c.low - 5.0f);
            EXPECT_LT(st.values.hmax, c.high + 5.0f);
            const LineFile f = readLineFile((fs::path(save) / "gangline" / (sheet + ".lin")).string());
            EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), c.ydim), f.comments.end())
                << testing::PrintToString(f.comments);
            std::vector<double> ys;
            bool framed = false;
            for (const LineElement& e : f.elements) {
                if (e.kind == 0 && e.pen == 3 && e.style == 1 && e.colour == 1 && e.np > 2) ys = e.y;
                if (e.np == 5 && e.kind == 0 && e.colour == 0) {
                    framed = true;
                    EXPECT_NEAR(*std::min_element(e.y.begin(), e.y.end()), st.values.hmin, 1e-4);
                    EXPECT_NEAR(*std::max_element(e.y.begin(), e.y.end()), st.values.hmax, 1e-4);
                }
            }
            EXPECT_TRUE(framed);
            ASSERT_EQ(ys.size(), 3u);
            for (size_t t = 0; t < 3; ++t) {
                EXPECT_NEAR(ys[t], c.heads[t] - c.offset, 1e-4) << t;
                EXPECT_GE(ys[t], st.values.hmin) << t;
                EXPECT_LE(ys[t], st.values.hmax) << t;
            }
        }
}

// A group of more heads than a sheet holds: one information, eight curves
// in the colours 1, 2, 6, 7, 3, 4, 8 and 89.
TEST_F(TlvgangpExample, AHeadsGroupKeepsEightCurves) {
    std::vector<Row> rows;
    int32_t taken = 0;
    for (const std::string& n : names_) {
        if (n.compare(0, 3, "fls") != 0 || n.find_first_not_of(' ', 3) == std::string::npos || taken == 10) continue;
        rows.push_back(cellRow(n, "river"));
        ++taken;
    }
    ASSERT_EQ(taken, 10);
    const fs::path list = writeList(rows);
    // The heads range given, no flow range: a heads sheet.
    {
        DBFHandle t = DBFOpen(list.c_str(), "r+b");
        ASSERT_NE(t, nullptr);
        for (int r = 0; r < DBFGetRecordCount(t); ++r) {
            DBFWriteDoubleAttribute(t, r, DBFGetFieldIndex(t, "HMIN"), 80.0);
            DBFWriteDoubleAttribute(t, r, DBFGetFieldIndex(t, "HMAX"), 120.0);
        }
        DBFClose(t);
    }
    ASSERT_EQ(run(list, ".lin"), 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("river: More than 8 hydrographs found")) << testing::PrintToString(boxTexts());
    std::string save;
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geosav", save, status));
    const LineFile f = readLineFile((fs::path(save) / "gangline" / "river.lin").string());
    std::vector<int32_t> colours;
    for (const LineElement& e : f.elements)
        if (e.kind == 0 && e.pen == 3 && e.style == 1 && e.np == 2 && !FIXEDTEXT::trimRight(e.text).empty() &&
            e.text.compare(0, 3, "fls") == 0)
            colours.push_back(e.colour);
    EXPECT_EQ(colours, (std::vector<int32_t>{1, 2, 6, 7, 3, 4, 8, 89}));
}

// The batch from the command line, its standard input closed and without a
// display: it asks nobody, ends by itself within the time-out and writes
// the list's sheets in the type named after the list.
TEST_F(TlvgangpExample, TheCommandLineBatchEndsByItself) {
    const fs::path list = writeList(exampleRows());
    std::string output;
    EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvgangp", list.string(), "lin"}, project_, output), 0) << output;
    EXPECT_NE(output.find("5 files saved"), std::string::npos) << output;
    for (const std::string sheet : {"wells", "w1", "w2", "w3", "fixed"})
        EXPECT_TRUE(fs::exists(sheets_ / (sheet + ".lin"))) << sheet << "\n" << output;
}

// The command line that names two types writes both: every sheet of the
// list as an EPS page and as line layers, and "5 files saved" once per
// type. Each EPS page carries the texts of its sheet, found by
// Ghostscript's text device: the axis titles, the tick labels of both
// value axes and the dates of the time axis; its picture rendered by
// Ghostscript is no blank page. The flow axis is in the unit the run
// stores (m3/d), the default of the question that nobody answers.
TEST_F(TlvgangpExample, TheCommandLineWritesEveryTypeItNamesWithTheirTexts) {
    ASSERT_TRUE(onPath("gs")) << "Ghostscript reads the EPS sheets";
    const fs::path list = writeList(exampleRows());
    std::string output;
    EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvgangp", list.string(), "eps", "lin"}, project_, output), 0)
        << output;
    size_t saved = 0;
    for (size_t at = output.find("5 files saved"); at != std::string::npos; at = output.find("5 files saved", at + 1))
        ++saved;
    EXPECT_EQ(saved, 2u) << output;
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "hydrograph";
    fs::create_directories(out);
    for (const std::string sheet : {"wells", "w1", "fixed"}) {
        SCOPED_TRACE(sheet);
        ASSERT_TRUE(fs::exists(sheets_ / (sheet + ".lin"))) << output;
        const fs::path eps = sheets_ / (sheet + ".eps");
        ASSERT_TRUE(fs::exists(eps)) << output;
        fs::copy_file(eps, out / ("tlvgangp_" + sheet + ".eps"), fs::copy_options::overwrite_existing);
        const std::string text = (project_ / (sheet + "_text.txt")).string();
        ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-dEPSCrop",
                               "-sOutputFile=" + text, eps.string()},
                              (project_ / (sheet + "_gs.txt")).string()),
                  0)
            << readText((project_ / (sheet + "_gs.txt")).string());
        const std::string found = readText(text);
        // The axis titles: the heads' (the sum of the wells has none), the
        // flows' in m3/d, whose superscript makes the page write it letter
        // by letter without its blanks (the strings of the page in their
        // order).
        if (sheet != "wells") {
            EXPECT_NE(found.find("h in m NHN"), std::string::npos) << found;
        }
        if (sheet != "fixed") {
            std::string strings;
            const std::string page = readText(eps.string());
            for (size_t at = page.find("mt ("); at != std::string::npos; at = page.find("mt (", at + 1)) {
                const size_t end = page.find(") dup", at);
                if (end != std::string::npos) strings += page.substr(at + 4, end - at - 4);
            }
            EXPECT_NE(strings.find("qinm3/d"), std::string::npos) << "the flow axis in m3/d\n" << strings;
            EXPECT_NE(found.find("/"), std::string::npos) << found;
        }
        // Tick labels: numbers on the page beside the titles.
        size_t numbers = 0;
        std::istringstream words(found);
        for (std::string w; words >> w;)
            if (!w.empty() && std::isdigit(static_cast<unsigned char>(w[0]))) ++numbers;
        EXPECT_GE(numbers, 6u) << "tick labels and dates\n" << found;
        // The dates of the time axis: the run's years.
        EXPECT_TRUE(found.find("2019") != std::string::npos || found.find("2020") != std::string::npos ||
                    found.find(".19") != std::string::npos || found.find(".20") != std::string::npos)
            << found;
        // No tick label overlaps an axis title beside the frame of a sheet
        // of two value axes: the title stands in a row of its own, the lines of the texts (Ghostscript's
        // spans, a letter size high above their baseline) do not meet.
        const std::string spans = (project_ / (sheet + "_spans.xml")).string();
        ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-dTextFormat=1",
                               "-dEPSCrop", "-sOutputFile=" + spans, eps.string()},
                              (project_ / (sheet + "_gs2.txt")).string()),
                  0);
        struct Span {
            double x0, y0, x1, y1;
            std::string text;
        };
        std::vector<Span> all;
        {
            std::istringstream lines(readText(spans));
            Span* current = nullptr;
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("<span bbox=\"", 0) == 0) {
                    double a = 0, b = 0, c = 0, d = 0, size = 0;
                    std::sscanf(line.c_str(), "<span bbox=\"%lf %lf %lf %lf\"", &a, &b, &c, &d);
                    const size_t at = line.find("size=\"");
                    if (at != std::string::npos) size = std::atof(line.c_str() + at + 6);
                    all.push_back({std::min(a, c), std::min(b, d) - size, std::max(a, c), std::max(b, d), ""});
                    current = &all.back();
                } else if (current != nullptr && line.find("<char ") != std::string::npos) {
                    const size_t at = line.find("c=\"");
                    if (at != std::string::npos) current->text += line.substr(at + 3, 1);
                }
            }
        }
        size_t titles = 0, labels = 0;
        for (const Span& t : all) {
            if (sheet != "w1") break;
            const bool title = t.text.find("h in m") != std::string::npos || t.text.find("q in m") != std::string::npos;
            if (!title) continue;
            ++titles;
            for (const Span& l : all) {
                if (l.text.empty() || (!std::isdigit(static_cast<unsigned char>(l.text.back())))) continue;
                if (l.text.find('.') != std::string::npos && l.text.size() == 10) continue;  // a date
                ++labels;
                const bool meet = t.y0 < l.y1 && l.y0 < t.y1;
                EXPECT_FALSE(meet) << "the title \"" << t.text << "\" meets the tick label \"" << l.text << "\"";
            }
        }
        // (The sum of the wells and the fixed head have one value axis,
        // its title above the frame beside the first tick label.)
        if (sheet == "w1") {
            EXPECT_GE(titles, 2u);
            EXPECT_GT(labels, 0u);
        }
        // The picture: no blank page.
        const std::string png = (out / ("tlvgangp_" + sheet + "_eps.png")).string();
        ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=png16m", "-r50", "-dEPSCrop",
                               "-sOutputFile=" + png, eps.string()},
                              (project_ / (sheet + "_png.txt")).string()),
                  0);
        // Its pixels: ink of the frame and texts (black) and of a coloured
        // curve, not a page of one colour.
        const std::string ppm = (project_ / (sheet + ".ppm")).string();
        ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-r50", "-dEPSCrop",
                               "-sOutputFile=" + ppm, eps.string()},
                              (project_ / (sheet + "_ppm.txt")).string()),
                  0);
        RgbPicture picture;
        ASSERT_TRUE(picture.read(ppm));
        size_t dark = 0, coloured = 0;
        for (int r = 0; r < picture.height; ++r)
            for (int c = 0; c < picture.width; ++c) {
                int red = 0, green = 0, blue = 0;
                picture.at(c, r, red, green, blue);
                if (red < 100 && green < 100 && blue < 100) ++dark;
                if (std::max({red, green, blue}) - std::min({red, green, blue}) > 100) ++coloured;
            }
        EXPECT_GT(dark, 200u) << "frame and texts";
        EXPECT_GT(coloured, 20u) << "a coloured curve";
    }
}

// A run in days: the example's series with its header's time unit and its
// output times rewritten as those of a run counted in days from its first
// output time (its own times in seconds, as the engine writes them). The
// time axis counts days, not dates: the sheet's "*tdim: d", each head at
// its output time's day, the frame from a round day at or before day 0 to
// one at or after the last; the EPS page labels its time axis with numbers
// of days, none of them a date (1900 is where the seconds of a run in days
// fall when read as a date).
TEST_F(TlvgangpExample, ARunInDaysIsDrawnAlongItsDays) {
    ASSERT_TRUE(onPath("gs")) << "Ghostscript reads the EPS sheets";
    std::string inf = header_;
    const int32_t days = 4;
    std::memcpy(inf.data() + 4 * GANGLINE::kTimeUnit, &days, 4);
    std::string tim;
    for (int32_t t = 0; t < times_; ++t) {
        const float at = static_cast<float>(seconds_[static_cast<size_t>(t)] - seconds_[0]);
        tim.append(reinterpret_cast<const char*>(&at), 4);
    }
    for (const auto& [name, bytes] : {std::pair{"gangline.inf", inf}, std::pair{"gangline.tim", tim}}) {
        std::ofstream out(project_ / "save" / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << name;
    }
    const fs::path list = writeList(exampleRows());
    std::string output;
    ASSERT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvgangp", list.string(), "eps", "lin"}, project_, output), 0)
        << output;
    const double last = (seconds_.back() - seconds_.front()) / 86400.0;
    ASSERT_GT(last, 1.0);
    const LineFile f = readLineFile((sheets_ / "w1.lin").string());
    std::vector<std::string> tdim;
    for (const std::string& c : f.comments)
        if (c.rfind("*tdim:", 0) == 0) tdim.push_back(FIXEDTEXT::trimRight(c));
    ASSERT_FALSE(tdim.empty()) << testing::PrintToString(f.comments);
    for (const std::string& line : tdim) EXPECT_EQ(line, "*tdim: d") << testing::PrintToString(f.comments);
    const std::vector<std::pair<double, double>> heads = curve(f, 4, 1);
    ASSERT_EQ(heads.size(), static_cast<size_t>(times_));
    const int32_t j = seriesOf(wells().front());
    for (int32_t t = 1; t <= times_; ++t) {
        const double day = (seconds_[static_cast<size_t>(t - 1)] - seconds_[0]) / 86400.0;
        EXPECT_NEAR(heads[static_cast<size_t>(t - 1)].first, day, 1e-3) << "output time " << t;
        EXPECT_NEAR(heads[static_cast<size_t>(t - 1)].second, head(j, t), 1e-5) << "output time " << t;
    }
    // The frame: the first line's x range.
    const auto first = std::find_if(f.elements.begin(), f.elements.end(), [](const LineElement& e) { return e.np >= 5; });
    ASSERT_NE(first, f.elements.end());
    const LineElement& frame = *first;
    const auto [lo, hi] = std::minmax_element(frame.x.begin(), frame.x.begin() + frame.np);
    EXPECT_LE(*lo, 0.0);
    EXPECT_GE(*hi, last);
    EXPECT_LT(*hi - *lo, 2.0 * last + 1.0) << "a frame of days, not of seconds";
    // The EPS page's texts.
    const fs::path eps = sheets_ / "w1.eps";
    const std::string text = (project_ / "w1_days.txt").string();
    ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-dEPSCrop",
                           "-sOutputFile=" + text, eps.string()},
                          (project_ / "w1_days_gs.txt").string()),
              0)
        << readText((project_ / "w1_days_gs.txt").string());
    const std::string found = readText(text);
    EXPECT_EQ(found.find("1900"), std::string::npos) << found;
    EXPECT_EQ(found.find(".19"), std::string::npos) << found;
    EXPECT_NE(found.find(std::to_string(static_cast<int>(std::lround(*hi)))), std::string::npos)
        << "the last day of the axis, " << *hi << "\n"
        << found;
}

// The EPS sheets of the command line carry the scales of their value axes,
// as the viewer shows them, although the title graphic drawn before the
// batch has neither grid nor scales. Ghostscript's text device finds the
// tick labels of each value axis in a row beside the frame: numbers in
// equal steps, standing along the axis in proportion to their values and
// taking in every value the axis carries (the run's heads and flows, read
// here from its files). The page Ghostscript renders shows the ink of each
// label where the text device places it, and a grid line across the frame
// at each label inside the ends of the axis.
TEST_F(TlvgangpExample, TheCommandLineSheetsCarryTheScalesOfTheirValueAxes) {
    ASSERT_TRUE(onPath("gs")) << "Ghostscript reads the EPS sheets";
    const fs::path list = writeList(exampleRows());
    std::string output;
    ASSERT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvgangp", list.string(), "eps"}, project_, output), 0)
        << output;
    const int32_t well = seriesOf(wells()[0]), fixed = seriesOf(fixedHead());
    ASSERT_GT(well, 0);
    ASSERT_GT(fixed, 0);
    std::vector<double> wellHeads, wellFlows, fixedHeads;
    for (int32_t t = 1; t <= times_; ++t) {
        wellHeads.push_back(head(well, t));
        wellFlows.push_back(86400.0 * flow(well, t));
        fixedHeads.push_back(head(fixed, t));
    }
    std::vector<bool> stepped;
    struct Sheet {
        std::string name;
        std::vector<std::vector<double>> axes;  // the values of each value axis
    };
    const std::vector<Sheet> sheets = {
        {"w1", {wellHeads, wellFlows}}, {"fixed", {fixedHeads}}, {"wells", {summedFlows(stepped)}}};
    // Ink: a pixel of the page (144 per inch, 2 per point) that is not
    // white or nearly so.
    constexpr double kPixels = 2.0;
    const auto ink = [](const RgbPicture& p, double x0, double x1, double y0, double y1) {
        for (int r = static_cast<int>(y0 * kPixels); r <= static_cast<int>(y1 * kPixels); ++r)
            for (int c = static_cast<int>(x0 * kPixels); c <= static_cast<int>(x1 * kPixels); ++c) {
                int red = 0, green = 0, blue = 0;
                p.at(c, r, red, green, blue);
                if (red + green + blue < 600) return true;
            }
        return false;
    };
    struct Label {
        double at = 0.0, value = 0.0;
        PageText text;
    };
    for (const Sheet& s : sheets) {
        SCOPED_TRACE(s.name);
        const fs::path eps = sheets_ / (s.name + ".eps");
        ASSERT_TRUE(fs::exists(eps)) << output;
        const std::string xml = (project_ / (s.name + "_scales.xml")).string();
        const std::string ppm = (project_ / (s.name + "_scales.ppm")).string();
        ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite",
                               "-dTextFormat=1", "-dEPSCrop", "-sOutputFile=" + xml, eps.string()},
                              xml + ".txt"),
                  0)
            << readText(xml + ".txt");
        ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-r144",
                               "-dEPSCrop", "-sOutputFile=" + ppm, eps.string()},
                              ppm + ".txt"),
                  0)
            << readText(ppm + ".txt");
        RgbPicture picture;
        ASSERT_TRUE(picture.read(ppm));
        // The sheet is turned on the page: its value axes run along the
        // page's width, its time axis along the height. The numbers among
        // the texts make rows across the width: texts along it share their
        // baseline, texts turned across it the end at the frame.
        std::vector<std::vector<Label>> rows;
        std::vector<double> edges, dates;
        for (const PageText& t : pageTexts(readText(xml))) {
            const std::string& w = t.text;
            const bool along = std::fabs(t.y1 - t.y0) < 0.5;
            if (w.size() == 10 && w[2] == '.' && w[5] == '.') {
                dates.push_back(0.5 * (t.y0 + t.y1));
                continue;
            }
            char* end = nullptr;
            const double value = std::strtod(w.c_str(), &end);
            if (w.empty() || end != w.c_str() + w.size()) continue;
            const double edge = along ? t.y0 : std::min(t.y0, t.y1);
            // Where it stands along the width: the middle of its letters,
            // which stand above the baseline.
            const double turned = t.y0 > t.y1 ? t.x0 - 0.3 * t.size : t.x0 + 0.3 * t.size;
            const Label label{along ? 0.5 * (t.x0 + t.x1) : turned, value, t};
            size_t k = 0;
            while (k < edges.size() && std::fabs(edges[k] - edge) > 1.0) ++k;
            if (k == edges.size()) {
                edges.push_back(edge);
                rows.emplace_back();
            }
            rows[k].push_back(label);
        }
        std::sort(dates.begin(), dates.end());
        for (const std::vector<double>& values : s.axes) {
            double lo = 1e38, hi = -1e38;
            for (const double v : values) {
                if (std::fabs(v) >= 1e37) continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            ASSERT_LE(lo, hi);
            std::vector<Label> labels;
            for (const std::vector<Label>& r : rows) {
                if (r.size() < 4) continue;
                const auto [a, b] = std::minmax_element(
                    r.begin(), r.end(), [](const Label& p, const Label& q) { return p.value < q.value; });
                // (The run keeps its values in single precision.)
                const double slack = 1e-6 * std::max({1.0, std::fabs(lo), std::fabs(hi)});
                if (a->value <= lo + slack && hi - slack <= b->value) labels = r;
            }
            ASSERT_FALSE(labels.empty()) << "no scale takes in " << lo << " to " << hi << "\n"
                                         << readText(xml);
            std::sort(labels.begin(), labels.end(),
                      [](const Label& p, const Label& q) { return p.at < q.at; });
            const size_t n = labels.size();
            const double step = labels[1].value - labels[0].value;
            ASSERT_NE(step, 0.0);
            for (size_t k = 1; k + 1 < n; ++k)
                EXPECT_NEAR(labels[k + 1].value - labels[k].value, step, 1e-6 * std::fabs(step))
                    << labels[k].text.text;
            const Label &first = labels[1], &last = labels[n - 2];
            for (size_t k = 1; k + 1 < n; ++k) {
                const Label& l = labels[k];
                EXPECT_NEAR(
                    l.at,
                    first.at + (last.at - first.at) * (l.value - first.value) / (last.value - first.value),
                    1.5)
                    << l.text.text;
            }
            for (const Label& l : labels) {
                // The letters beside the baseline: above an upright text,
                // below one turned over, left of one reading upwards.
                const PageText& t = l.text;
                const double h = 0.6 * t.size;
                bool seen = false;
                if (std::fabs(t.y1 - t.y0) < 0.5) {
                    const double x0 = std::min(t.x0, t.x1), x1 = std::max(t.x0, t.x1);
                    seen = t.x1 > t.x0 ? ink(picture, x0, x1, t.y0 - h, t.y0 - 1.0)
                                       : ink(picture, x0, x1, t.y0 + 1.0, t.y0 + h);
                } else {
                    const double y0 = std::min(t.y0, t.y1), y1 = std::max(t.y0, t.y1);
                    seen = t.y0 > t.y1 ? ink(picture, t.x0 - h, t.x0 - 1.0, y0, y1)
                                       : ink(picture, t.x0 + 1.0, t.x0 + h, y0, y1);
                }
                EXPECT_TRUE(seen) << "no ink of the label " << t.text;
            }
            // The grid line of a label inside the ends: ink near its column
            // in every 10 points between the dates inside the frame.
            ASSERT_GE(dates.size(), 4u) << "the dates of the time axis\n" << readText(xml);
            for (size_t k = 1; k + 1 < n; ++k) {
                const double x = labels[k].at;
                double inked = dates[1];
                for (double y = dates[1]; y <= dates[dates.size() - 2] && y - inked <= 10.0; y += 0.5)
                    if (ink(picture, x - 2.0, x + 2.0, y, y)) inked = y;
                EXPECT_GE(inked + 10.0, dates[dates.size() - 2])
                    << "the grid line of " << labels[k].text.text << " ends at " << inked;
            }
        }
    }
}

// Every list layout run from the command line with stdin closed ends by
// itself (the program under a time-out): the questions take their
// defaults, the line layers read back and the EPS pages are one page each
// inside their box (Ghostscript). The example's run has observation wells,
// densities at its first output time and no waters: layouts 2, 3 and 4
// write their sheets, layout 5 finds no water, names its row (or its two
// rows), writes nothing and says so, which is no success.
TEST_F(TlvgangpExample, EveryLayoutFromTheCommandLineEndsByItself) {
    using sheetlist::Column;
    ASSERT_EQ(HYDROGRAPH::GNG.gngpnam.size(), 0u) << "no run loaded yet";
    std::vector<Row> cells = {cellRow(fixedHead(), "")};
    struct Case {
        std::string file;
        std::vector<Column> columns;
        std::vector<std::string> sheets;
        std::string folder, says;
        int exitCode = 0;
    };
    const std::vector<Case> cases = {
        {"wells2.dbf", {Column{"NAME", FTString, 16, 0, {"GWM 1", "GWM 2"}}, Column{"NAMEGANG", FTString, 12, 0, {"both", "both"}}},
         {"both"}, "gangline", "1 file saved"},
        {"wells4.dbf",
         {Column{"NAME", FTString, 16, 0, {"GWM 1", "GWM 2"}}, Column{"NAMEGANG", FTString, 12, 0, {"both4", "both4"}},
          Column{"DMIG1", FTDouble, 10, 3, {"0", "0"}}},
         {"both4"}, "ganglinr", "1 file saved"},
        {"waters5.dbf", {Column{"NAME", FTString, 3, 0, {"see"}}}, {}, "gangline",
         "Error: No sheet was written: 1 row of the sheet list names", 1},
        {"waters6.dbf", {Column{"NAME", FTString, 3, 0, {"see", "sea"}}}, {}, "gangline",
         "Error: No sheet was written: 2 rows of the sheet list name", 1},
    };
    std::string save;
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geosav", save, status));
    for (const std::string ext : {"lin", "eps"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file + " " + ext);
            ASSERT_TRUE(sheetlist::writeTable(project_ / c.file, c.columns));
            std::string output;
            EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvgangp", (project_ / c.file).string(), ext}, project_, output),
                      c.exitCode)
                << output;
            for (const std::string& sheet : c.sheets) {
                const fs::path file = fs::path(save) / c.folder / (sheet + "." + ext);
                ASSERT_TRUE(fs::exists(file)) << output;
                if (ext == "lin") {
                    EXPECT_FALSE(readLineFile(file.string()).elements.empty());
                } else {
                    EpsBoxes boxes;
                    ASSERT_TRUE(epsBoxes(file.string(), (project_ / (sheet + "_bbox.txt")).string(), boxes)) << boxes.found;
                    EXPECT_EQ(boxes.pages, 1) << boxes.found;
                }
            }
            EXPECT_NE(output.find(c.says), std::string::npos) << output;
        }
        // Layout 3: the fixed head's densities.
        const fs::path list = project_ / "cells3.dbf";
        ASSERT_TRUE(sheetlist::writeList(list, cells, {Column{"DMIG1", FTDouble, 10, 3, {"0"}}}));
        std::string output;
        EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvgangp", list.string(), ext}, project_, output), 0) << output;
        EXPECT_NE(output.find("1 file saved"), std::string::npos) << output;
        EXPECT_EQ(output.find("1 files saved"), std::string::npos) << output;
    }
    // In a German installation (line 15 of the project's settings file)
    // the same refusals in German, one row and two (standard output in
    // UTF-8).
    const fs::path cfg = project_ / "talveron.cfg";
    ASSERT_TRUE(fs::exists(cfg));
    std::istringstream in(readText(cfg.string()));
    std::string text, line;
    for (int32_t k = 1; std::getline(in, line); ++k) text += (k == 15 ? std::string("german") : line) + "\n";
    writeContent(cfg, text);
    const std::pair<std::string, std::string> german[] = {
        {"waters5.dbf", "Kein Blatt geschrieben: 1 Zeile der Blattliste nennt"},
        {"waters6.dbf", "Kein Blatt geschrieben: 2 Zeilen der Blattliste nennen"}};
    for (const auto& [file, says] : german) {
        SCOPED_TRACE(file);
        std::string output;
        EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvgangp", (project_ / file).string(), "lin"}, project_, output), 1)
            << output;
        EXPECT_NE(output.find(says), std::string::npos) << output;
        EXPECT_NE(output.find("Verl\xC3\xA4ufe, die der Lauf nicht enth\xC3\xA4lt, die \xC3\xBC" "brigen keine:"), std::string::npos) << output;
    }
}

// A run of more valid heads than a curve segment holds is written as
// segments that meet at their ends: every head is on the sheet, in order.
TEST_F(TlvgangpExample, ALongSeriesIsSplitIntoSegmentsThatMeet) {
    int32_t status = 0;
    ASSERT_TRUE(HYDROGRAPH::graphicBlock(status));
    constexpr int32_t n = 70000;
    std::vector<float> times(n), heads(n), flows(n, -1.0e38f);
    for (int32_t t = 0; t < n; ++t) {
        times[static_cast<size_t>(t)] = 1800.0f * static_cast<float>(t);
        heads[static_cast<size_t>(t)] = 100.0f + 0.001f * static_cast<float>(t % 1000);
    }
    HYDROGRAPH::SheetState& st = HYDROGRAPH::sheets();
    st.values = HYDROGRAPH::SheetValues{};
    st.values.ext = ".tlv";
    st.displayName = "long";
    int32_t written = 0;
    HYDROGRAPH::TLVGRAFR(times, heads, flows, n, 4, 0.0f, written, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(written, -1);
    std::vector<double> xs(1000000), ys(1000000), xp(kWork), yp(kWork);
    int32_t count = 1000000;
    TLV::ISOBLPRD((sheets_ / "long.tlv").string(), xs, ys, count, xp, yp, 100, status);
    ASSERT_EQ(status, 0);
    int32_t position = 0, segments = 0;
    std::vector<double> y;
    TLV::BlockElement e;
    while (true) {
        e.text = std::string(32, ' ');
        TLV::ISOBLKRD(xs, ys, position, e, xp, yp, kWork, status);
        ASSERT_EQ(status, 0);
        if (e.np == 0) break;
        if (e.kind != 0 || e.pen != 4 || e.colour != 4) continue;
        ASSERT_LE(e.np, HYDROGRAPH::kSheetPoints);
        // A segment after the first begins at the end of the one before.
        if (!y.empty()) {
            EXPECT_EQ(yp[0], y.back()) << "segment " << segments;
        }
        for (int32_t k = y.empty() ? 0 : 1; k < e.np; ++k) y.push_back(yp[static_cast<size_t>(k)]);
        ++segments;
    }
    EXPECT_EQ(segments, 3);
    ASSERT_EQ(y.size(), static_cast<size_t>(n));
    for (int32_t t = 0; t < n; t += 997) EXPECT_FLOAT_EQ(static_cast<float>(y[static_cast<size_t>(t)]), heads[static_cast<size_t>(t)]);
}

// More measured values of a point than a curve holds (40,000 readings of
// one observation point on the flow sheet): they are drawn in pieces of at
// most a curve's points that meet at their ends, every reading on the
// sheet once.
TEST_F(TlvgangpExample, MoreReadingsThanACurveHoldsAreDrawnInPieces) {
    ASSERT_EQ(run(writeList(exampleRows()), ".lin"), 0) << testing::PrintToString(boxTexts());
    fs::path readingsTable;
    for (const auto& e : fs::recursive_directory_iterator(project_))
        if (e.path().filename() == "exampebe.dbf") readingsTable = e.path();
    ASSERT_FALSE(readingsTable.empty());
    constexpr int32_t count = 40000;
    sheetlist::Column name{"NAME_EXT", FTString, 16, 0, {}}, date{"DATUM", FTDate, 8, 0, {}}, q{"Q", FTDouble, 12, 6, {}};
    for (int32_t r = 0; r < count; ++r) {
        name.values.push_back("GWM 1");
        const int32_t day = 1 + r % 28, month = 1 + (r / 28) % 12;
        char text[16];
        std::snprintf(text, sizeof text, "2020%02d%02d", month, day);
        date.values.push_back(text);
        q.values.push_back(std::to_string(-0.001 * (1 + r % 7)));
    }
    ASSERT_TRUE(sheetlist::writeTable(readingsTable, {name, date, q}));
    std::vector<float> times(static_cast<size_t>(times_));
    int32_t status = 0;
    MEMRDR(MEMNR(ARR::geotg), times, status);
    std::vector<float> flows;
    for (int32_t t = 1; t <= times_; ++t) flows.push_back(flow(seriesOf(wells()[0]), t));
    const std::vector<float> ranges = {-1.0f, 1.0f};
    HYDROGRAPH::SheetState& st = HYDROGRAPH::sheets();
    st.values = HYDROGRAPH::SheetValues{};
    st.values.ext = ".tlv";
    st.values.qmin = -1.0f;
    st.values.qmax = 1.0f;
    st.choice = 3;
    st.flowReadings = 0;
    std::string display = "many";
    int32_t written = 0;
    const std::vector<std::string> names = {"GWM 1"};
    HYDROGRAPH::TLVGRAFQ(display, names, times, flows, ranges, 1, times_, 6, 1, written, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    std::string save;
    ASSERT_TRUE(TLV::folderOf("geosav", save, status));
    std::vector<double> xs(1000000), ys(1000000), xp(kWork + 40000), yp(kWork + 40000);
    int32_t capacity = 1000000;
    TLV::ISOBLPRD((fs::path(save) / "gangline" / "many.tlv").string(), xs, ys, capacity, xp, yp, 100, status);
    ASSERT_EQ(status, 0);
    int32_t position = 0, pieces = 0;
    std::vector<double> y;
    TLV::BlockElement e;
    while (true) {
        e.text = std::string(32, ' ');
        TLV::ISOBLKRD(xs, ys, position, e, xp, yp, static_cast<int32_t>(xp.size()), status);
        ASSERT_EQ(status, 0);
        if (e.np == 0) break;
        if (e.kind != 2 || e.pen != 1 || e.colour != 1 || e.type != 15) continue;
        ASSERT_LE(e.np, HYDROGRAPH::kSheetPoints);
        if (!y.empty()) {
            EXPECT_EQ(yp[0], y.back()) << "piece " << pieces;
        }
        for (int32_t k = y.empty() ? 0 : 1; k < e.np; ++k) y.push_back(yp[static_cast<size_t>(k)]);
        ++pieces;
    }
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(y.size(), static_cast<size_t>(count));
}

// A series after the boundary conditions, wells and waters (the river's
// series at the end of the run) is drawn on a depth axis: "Depth in m",
// its missing values drawn as 0, so the curve has every output time.
TEST_F(TlvgangpExample, ASeriesAfterTheWatersIsShownAsDepths) {
    const int32_t nodesAndWells = wordAt(header_, 28), waters = wordAt(header_, 32);
    ASSERT_GT(series_, nodesAndWells + waters);
    const std::string last = names_[static_cast<size_t>(nodesAndWells + waters)];
    ASSERT_EQ(seriesOf(last), nodesAndWells + waters + 1) << "the first series of its name";
    const fs::path list = writeList({cellRow(last, "depth")});
    ASSERT_EQ(run(list, ".lin"), 0) << testing::PrintToString(boxTexts());
    const LineFile f = readLineFile((sheets_ / "depth.lin").string());
    EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), "*ydim: Depth in m"), f.comments.end());
    const int32_t j = seriesOf(last);
    std::vector<double> depths;
    for (int32_t t = 1; t <= times_; ++t) depths.push_back(head(j, t) > -5.0e37f ? head(j, t) : 0.0);
    expectSeries(curve(f, 4, 1), depths, "depths");
}

// A line output replaces the layers of its own name and leaves a file of
// another layer kind beside it alone: it did not write that file.
TEST_F(TlvgangpExample, TheLineOutputRemovesOnlyWhatItWrote) {
    fs::create_directories(sheets_);
    const fs::path stray = sheets_ / "wells.bls";
    std::ofstream(stray) << "a boundary line of the user\r\n";
    const fs::path list = writeList(exampleRows());
    ASSERT_EQ(run(list, ".lin"), 0) << testing::PrintToString(boxTexts());
    ASSERT_EQ(run(list, ".lin"), 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(fs::exists(sheets_ / "wells.lin"));
    EXPECT_EQ(wholerun::readFile(stray), "a boundary line of the user\r\n");
    // No staged file is left beside the sheets.
    for (const auto& e : fs::directory_iterator(sheets_))
        EXPECT_EQ(e.path().filename().string().find("new~"), std::string::npos) << e.path();
}

// Sheets at the edges of the data: no value at all gives no file; a
// constant flow alone (an axis of zero span) and a constant head alone
// give a sheet whose curve holds the value at every time, on an axis that
// has a width.
TEST_F(TlvgangpExample, SheetsOfNoValuesAndOfConstantValues) {
    int32_t status = 0;
    ASSERT_TRUE(HYDROGRAPH::graphicBlock(status));
    constexpr int32_t n = 12;
    std::vector<float> times(n);
    for (int32_t t = 0; t < n; ++t) times[static_cast<size_t>(t)] = 86400.0f * 30.0f * static_cast<float>(t);
    struct Case {
        const char* name;
        float head, flow;  // -1e38: missing throughout
        bool file;
        int32_t colour, style;
        double shown;  // the curve's value in the sheet (flows in m3/d)
    };
    const Case cases[] = {{"none", -1.0e38f, -1.0e38f, false, 0, 0, 0.0},
                          {"flow", -1.0e38f, -0.01f, true, 2, 2, -864.0},
                          {"head", 50.0f, -1.0e38f, true, 4, 1, 50.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> heads(n, c.head), flows(n, c.flow);
        HYDROGRAPH::SheetState& st = HYDROGRAPH::sheets();
        st.values = HYDROGRAPH::SheetValues{};
        st.values.ext = ".lin";
        st.displayName = c.name;
        int32_t written = 0;
        HYDROGRAPH::TLVGRAFR(times, heads, flows, n, 4, 0.0f, written, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        const fs::path file = sheets_ / (std::string(c.name) + ".lin");
        EXPECT_EQ(fs::exists(file), c.file);
        EXPECT_EQ(written, c.file ? -1 : 0);
        if (!c.file) continue;
        EXPECT_LT(st.values.hmax > -5.0e37f ? st.values.hmin : st.values.qmin,
                  st.values.hmax > -5.0e37f ? st.values.hmax : st.values.qmax)
            << "the axis has a width";
        const LineFile f = readLineFile(file.string());
        const auto points = curve(f, c.colour, c.style);
        ASSERT_EQ(points.size(), static_cast<size_t>(n));
        for (const auto& p : points) EXPECT_NEAR(p.second, c.shown, 1e-3);
    }
}

// The texts, dates and marker lines of a row: the dBase date of 5 March
// 2024 becomes the footer date 05.03.2024; a marker value with a blank
// attribute text gets "1 -1.e+38 1 1 0" and is drawn across the sheet with
// pen 1, colour 1 and line style 1, its text a hundredth of the axis
// above it; the header texts stand on the sheet.
TEST_F(TlvgangpExample, DatesTextsAndMarkerLinesOfARow) {
    const std::string well = wells().front();
    using sheetlist::Column;
    const std::vector<Column> more = {{"DATUM", FTDate, 8, 0, {"20240305"}},
                                      {"HEADER1", FTString, 32, 0, {"Upper aquifer"}},
                                      {"ATTRLINIE2", FTString, 32, 0, {""}},
                                      {"WERTLINIE2", FTDouble, 10, 3, {"98.0"}},
                                      {"TEXOLINIE2", FTString, 32, 0, {"alarm level"}}};
    const fs::path list = project_ / "sheets.dbf";
    ASSERT_TRUE(sheetlist::writeList(list, {cellRow(well, "w1")}, more));
    ASSERT_EQ(run(list, ".lin"), 0) << testing::PrintToString(boxTexts());
    const HYDROGRAPH::SheetValues& v = HYDROGRAPH::sheets().values;
    EXPECT_EQ(v.datum, "05.03.2024");
    EXPECT_EQ(TLV::DRAW.plotDate.substr(0, 10), "05.03.2024");
    EXPECT_EQ(FIXEDTEXT::trimRight(v.attr[1]), "1 -1.e+38 1 1 0");
    const LineFile f = readLineFile((sheets_ / "w1.lin").string());
    const double r = (static_cast<double>(v.hmax) - v.hmin) / 100.0;
    bool line = false, above = false;
    for (const LineElement& e : f.elements) {
        if (e.np == 2 && e.kind == 0 && e.pen == 1 && e.colour == 1 && e.style == 1 && std::fabs(e.y[0] - 98.0) < 1e-4 &&
            std::fabs(e.y[1] - 98.0) < 1e-4)
            line = true;
        if (e.np == 2 && e.kind == 3 && e.pen == -7 && FIXEDTEXT::trimRight(e.text) == "alarm level" &&
            std::fabs(e.y[0] - (98.0 + r)) < 1e-4)
            above = true;
    }
    EXPECT_TRUE(line) << "the marker line";
    EXPECT_TRUE(above) << "its text above it";
}

// An observation well's sheet whose row gives its head axis, 80 to 105 m
// every 5 m: its EPS page is labelled as the viewer labels the sheet, at
// the row's step. Ghostscript's text device finds the numbers of the page
// (the value axis' tick labels; dates and names are none); the viewer's
// are those that its drawing of the sheet's graphic file leaves.
TEST_F(TlvgangpExample, TheEpsSheetIsLabelledAtTheStepOfItsRowAsTheViewerShowsIt) {
    ASSERT_TRUE(onPath("gs")) << "Ghostscript reads the EPS sheets";
    using sheetlist::Column;
    constexpr double kLow = 80.0, kHigh = 105.0, kStep = 5.0;
    const fs::path list = project_ / "wells.dbf";
    ASSERT_TRUE(sheetlist::writeTable(list, {Column{"NAME", FTString, 16, 0, {"GWM 1"}},
                                             Column{"NAMEGANG", FTString, 12, 0, {""}},
                                             Column{"HMIN", FTDouble, 10, 3, {"80"}},
                                             Column{"HMAX", FTDouble, 10, 3, {"105"}},
                                             Column{"DH", FTDouble, 10, 3, {"5"}}}));
    loaderAnswers();
    results();
    std::string name = list.string();
    int32_t status = 0;
    HYDROGRAPH::TLVGANGP(name, status, ".tlv .eps");
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    std::string save;
    ASSERT_TRUE(TLV::folderOf("geosav", save, status));
    const fs::path sheet = fs::path(save) / "gangline" / "GWM_1";
    const std::string eps = sheet.string() + ".eps";
    ASSERT_TRUE(fs::exists(eps)) << testing::PrintToString(boxTexts());
    const std::string xml = (project_ / "GWM_1_texts.xml").string();
    ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-dTextFormat=1",
                           "-dEPSCrop", "-sOutputFile=" + xml, eps},
                          xml + ".txt"),
              0)
        << readText(xml + ".txt");
    std::vector<double> page;
    for (const PageText& t : pageTexts(readText(xml))) {
        char* end = nullptr;
        const double v = std::strtod(t.text.c_str(), &end);
        if (!t.text.empty() && end == t.text.c_str() + t.text.size()) page.push_back(v);
    }
    std::sort(page.begin(), page.end());
    std::vector<double> row;
    for (double v = kLow; v <= kHigh; v += kStep) row.push_back(v);
    EXPECT_EQ(page, row) << readText(xml);
    PLATFORM::Raster shown;
    std::vector<std::string> labels;
    showInTheViewer(sheet.string() + ".tlv", shown, labels);
    std::vector<double> viewer;
    for (const std::string& l : labels) viewer.push_back(std::stod(l));
    std::sort(viewer.begin(), viewer.end());
    EXPECT_EQ(viewer, row) << testing::PrintToString(labels);
}

namespace {

// What an EPS sheet's page set-up and drawing hold: the origin before
// "translate", the device's frame ("x dup width height rs" or "x y width
// height rs") and the closed five-corner paths ("np x y mt", four "x y
// lt", "st") that lie around the sheet's frame of 45000 x 30000 drawing
// units.
struct EpsSheetPage {
    double tx = 0.0, ty = 0.0;
    double frameX = 0.0, frameY = 0.0, frameWidth = 0.0, frameHeight = 0.0;
    bool origin = false, frame = false, turned = false;
    struct Box {
        double x0, x1, y0, y1;
    };
    std::vector<Box> outer;
};

EpsSheetPage epsSheetPage(const std::string& eps) {
    EpsSheetPage page;
    std::istringstream lines(readText(eps));
    std::vector<std::pair<double, double>> path;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string word; in >> word;) w.push_back(word);
        if (w.size() == 3 && w[2] == "translate" && !page.origin) {
            page.tx = std::stod(w[0]);
            page.ty = std::stod(w[1]);
            page.origin = true;
        } else if (w.size() == 2 && w[0] == "90" && w[1] == "rotate") {
            page.turned = true;
        } else if (w.size() == 5 && w[4] == "rs" && page.origin && !page.frame) {
            page.frameX = std::stod(w[0]);
            page.frameY = w[1] == "dup" ? page.frameX : std::stod(w[1]);
            page.frameWidth = std::stod(w[2]);
            page.frameHeight = std::stod(w[3]);
            page.frame = true;
        } else if (w.size() == 4 && w[0] == "np" && w[3] == "mt") {
            path.assign(1, {std::stod(w[1]), std::stod(w[2])});
        } else if (w.size() == 3 && w[2] == "lt" && !path.empty()) {
            path.emplace_back(std::stod(w[0]), std::stod(w[1]));
        } else if (w.size() == 1 && w[0] == "st") {
            if (path.size() == 5 && path.front() == path.back()) {
                EpsSheetPage::Box b{1e30, -1e30, 1e30, -1e30};
                for (const auto& [x, y] : path) {
                    b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
                }
                if (b.x0 < -1.0 && b.y0 < -1.0 && b.x1 > 45001.0 && b.y1 > 30001.0) page.outer.push_back(b);
            }
            path.clear();
        } else {
            path.clear();
        }
    }
    return page;
}

}  // namespace

// The page geometry of the EPS and HP-GL/2 sheets, worked by hand from the
// sheet's page (A4 turned, the frame 45000 x 30000 units centred on the
// 210 x 297 mm sheet) and its scale: 197399 with one value axis, 191099
// with two. The frame unit u is 6 mm, 0.006 M. A sheet of one value axis
// (the fixed head, the wells' sum) is drawn with the wider frame margins:
// left 2.5u, right 0.5u, bottom u, top 2u; the width E = 45000 + 3u, the
// height F = 30000 + 3u, x0 = (210 M / 1000 - F) / 2, y0 = (297 M / 1000 -
// E) / 2 and the origin (x0 + 0.5u + F, y0 + 3u): at 1:197399 u = 1184.394,
// E = 48553.18, F = 33553.18, x0 = 3950.30, y0 = 5037.16, the origin at
// 547.053 123.357 points. The device's frame is then the page's outer box
// (-3u .. 45000 + 0.5u by -u .. 30000 + 2u: from -3u, E + 0.5u wide and F
// high), so that the value labels, the axis title and the file line left
// of and above the plot stand inside it. A
// sheet of two axes (the first well) keeps the plain margins u: E = 45000
// + 2u, F = 30000 + 2u, the origin (x0 + F, y0 + u), 537.146 87.194 at
// 1:191099; its frame meets its outer box (-u .. 45000 + u by -u .. 30000
// + 2u) on three sides, the box stands u above it. Ghostscript finds the
// ink of each page inside its declared box, from the lowest to the highest
// of these lines turned onto the page, and the box on the upright A4 page
// that the file asks for. On HP-GL/2 the user window of a
// sheet of one axis is -3u .. 45000 + u by -u .. 30000 + 2u on an input
// window 45000 + 3.5u by 30000 + 3u wide, centred on the 263 x 200 mm
// printer page; of two axes -u .. 45000 + u by -u .. 30000 + u.
TEST_F(TlvgangpExample, TheSheetsOfOneValueAxisOpenTheirPagesWithTheWiderMargins) {
    ASSERT_TRUE(onPath("gs")) << "Ghostscript reads the EPS sheets";
    const fs::path list = writeList(exampleRows());
    ASSERT_EQ(run(list, ".eps .gl2"), 0) << testing::PrintToString(boxTexts());
    struct Case {
        const char* sheet;
        bool oneAxis;
        double scale;
    };
    for (const Case& c : {Case{"fixed", true, 197399.0}, Case{"wells", true, 197399.0}, Case{"w1", false, 191099.0}}) {
        SCOPED_TRACE(c.sheet);
        const double M = c.scale, u = 0.006 * M, dx = 45000.0, dy = 30000.0;
        const double left = c.oneAxis ? 2.5 * u : u, right = c.oneAxis ? 0.5 * u : u, top = c.oneAxis ? 2.0 * u : u;
        const double E = dx + left + right, F = dy + u + top;
        const double x0 = 0.5 * (210.0 * M / 1000.0 - F), y0 = 0.5 * (297.0 * M / 1000.0 - E);
        const double tx = c.oneAxis ? x0 + right + F : x0 + F, ty = c.oneAxis ? y0 + u + top : y0 + u;
        const double k = 1000.0 / M * 72.0 / 25.4;
        const std::string eps = (sheets_ / (std::string(c.sheet) + ".eps")).string();
        const EpsSheetPage page = epsSheetPage(eps);
        ASSERT_TRUE(page.origin && page.frame && page.turned) << readText(eps).substr(0, 4000);
        EXPECT_NEAR(page.tx, tx * k, 0.002);
        EXPECT_NEAR(page.ty, ty * k, 0.002);
        EXPECT_NEAR(page.frameX, c.oneAxis ? -3.0 * u : -u, 0.01);
        EXPECT_NEAR(page.frameY, -u, 0.01);
        EXPECT_NEAR(page.frameWidth, c.oneAxis ? E + 0.5 * u : E, 0.02);
        EXPECT_NEAR(page.frameHeight, F, 0.02);
        // The outer box of the page, as its kind draws it.
        ASSERT_EQ(page.outer.size(), 1u);
        const EpsSheetPage::Box& box = page.outer[0];
        EXPECT_NEAR(box.x0, c.oneAxis ? -3.0 * u : -u, 0.1);
        EXPECT_NEAR(box.x1, c.oneAxis ? dx + 0.5 * u : dx + u, 0.1);
        EXPECT_NEAR(box.y0, -u, 0.1);
        EXPECT_NEAR(box.y1, dy + 2.0 * u, 0.1);
        // Where the device's frame stands to it.
        const double fx0 = page.frameX, fx1 = page.frameX + page.frameWidth, fy0 = page.frameY,
                     fy1 = page.frameY + page.frameHeight;
        EXPECT_NEAR(fy0 - box.y0, 0.0, 0.1);
        EXPECT_NEAR(box.y1 - fy1, c.oneAxis ? 0.0 : u, 0.1);
        EXPECT_NEAR(fx0 - box.x0, 0.0, 0.1);
        EXPECT_NEAR(fx1 - box.x1, 0.0, 0.1);
        // Turned by 90 degrees about the origin: (x, y) lies at (tx - y,
        // ty + x) on the page.
        const double lowX = std::min(fx0, box.x0), highX = std::max(fx1, box.x1);
        const double lowY = std::min(fy0, box.y0), highY = std::max(fy1, box.y1);
        const double page0 = (tx - highY) * k, page1 = (tx - lowY) * k;
        const double up0 = (ty + lowX) * k, up1 = (ty + highX) * k;
        EpsBoxes boxes;
        ASSERT_TRUE(epsBoxes(eps, (project_ / (std::string(c.sheet) + "_geometry.txt")).string(), boxes)) << boxes.found;
        expectDrawnInside(boxes);
        const auto& [llx, lly, urx, ury] = boxes.declared;
        const auto& [dlx, dly, dux, duy] = boxes.drawn;
        EXPECT_LE(llx, page0);
        EXPECT_LE(lly, up0);
        EXPECT_GE(urx, page1);
        EXPECT_GE(ury, up1);
        // The ink reaches the outermost lines (their half width and
        // Ghostscript's whole points: 1 point), texts at most 3 points beyond.
        EXPECT_LE(dlx, page0 + 1.0) << boxes.found;
        EXPECT_LE(dly, up0 + 1.0) << boxes.found;
        EXPECT_GE(dux, page1 - 1.0) << boxes.found;
        EXPECT_GE(duy, up1 - 1.0) << boxes.found;
        EXPECT_GE(dlx, page0 - 3.0) << boxes.found;
        EXPECT_GE(dly, up0 - 3.0) << boxes.found;
        EXPECT_LE(dux, page1 + 3.0) << boxes.found;
        EXPECT_LE(duy, up1 + 3.0) << boxes.found;
        // The box stays on the upright A4 page the file asks for, which
        // therefore holds the whole drawing.
        EXPECT_LE(urx, 595);
        EXPECT_LE(ury, 842);
        EXPECT_NE(readText(eps).find("\r\n%%DocumentMedia: A4 595 842 0 () ()\r\n"), std::string::npos);
        EXPECT_EQ(readText(eps).find("setpagedevice"), std::string::npos);
        // HP-GL/2: the input and user windows.
        const std::string gl2 = readText((sheets_ / (std::string(c.sheet) + ".gl2")).string());
        std::vector<std::string> problems;
        const std::vector<hpgl::Command> commands = hpgl::parse(gl2, &problems);
        const auto numbers = [&](const std::string& name) {
            std::vector<double> v;
            for (const hpgl::Command& command : commands)
                if (command.name == name) {
                    std::istringstream in(command.params);
                    for (std::string n; std::getline(in, n, ',');) v.push_back(std::stod(n));
                    break;
                }
            return v;
        };
        const double U = c.oneAxis ? 1.5 * u : 0.0, S = c.oneAxis ? u : 0.0;
        const double G = (263.0 * M / 1000.0 - U - 2.0 * u - dx) / 2.0, V = (200.0 * M / 1000.0 - S - 2.0 * u - dy) / 2.0;
        const std::vector<double> ip = numbers("IP"), sc = numbers("SC");
        ASSERT_EQ(ip.size(), 4u);
        ASSERT_EQ(sc.size(), 4u);
        EXPECT_NEAR(ip[0], 40000.0 * G / M, 0.5);
        EXPECT_NEAR(ip[1], 40000.0 * V / M, 0.5);
        EXPECT_NEAR(ip[2], 40000.0 * (G + U + 2.0 * u + dx) / M, 0.5);
        EXPECT_NEAR(ip[3], 40000.0 * (V + S + 2.0 * u + dy) / M, 0.5);
        EXPECT_NEAR(sc[0], c.oneAxis ? -3.0 * u : -u, 0.5);
        EXPECT_NEAR(sc[1], dx + u, 0.5);
        EXPECT_NEAR(sc[2], -u, 0.5);
        EXPECT_NEAR(sc[3], c.oneAxis ? dy + 2.0 * u : dy + u, 0.5);
    }
}

// From the command line nobody answers the questions of the object files:
// each one is cancelled, no object file is written and no sheet is named
// as one without values; the EPS sheets of the same run are all written,
// and the run ends with status 0.
TEST_F(TlvgangpExample, ObjectFilesCancelledOnTheCommandLineAreNoSheetsWithoutValues) {
    const fs::path list = writeList(exampleRows());
    std::string output;
    EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvgangp", list.string(), "tlo", "eps"}, project_, output), 0)
        << output;
    EXPECT_EQ(output.find("no values"), std::string::npos) << output;
    EXPECT_NE(output.find("5 files saved"), std::string::npos) << output;
    for (const std::string sheet : {"wells", "w1", "w2", "w3", "fixed"}) {
        EXPECT_TRUE(fs::exists(sheets_ / (sheet + ".eps"))) << sheet << "\n" << output;
        EXPECT_FALSE(fs::exists(sheets_ / (sheet + ".tlo"))) << sheet << "\n" << output;
    }
}

// The object files of the sheets: every sheet asks for the axis limits,
// the object size and the letter size and, all three answered, is written
// as an object file beside the other outputs; its curves are the sheet's
// series placed in the object: the sum of the wells' flows, mapped on the
// object by one straight-line map of time and one of flow. A sheet whose
// first question is cancelled writes nothing, and the batch goes on.
TEST_F(TlvgangpExample, ObjectFilesAreWrittenAfterTheirQuestions) {
    const fs::path list = writeList(exampleRows());
    answers();
    for (int sheet = 0; sheet < 4; ++sheet) {
        ok();  // limits
        ok();  // object size
        ok();  // letter size
    }
    cancel();  // the last sheet's limits
    std::string name = list.string();
    int32_t status = -1;
    HYDROGRAPH::TLVGANGP(name, status, "tlo");
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    std::vector<std::string> written;
    for (const auto& e : fs::directory_iterator(sheets_))
        if (e.path().extension() == ".tlo") written.push_back(e.path().stem().string());
    std::sort(written.begin(), written.end());
    ASSERT_EQ(written.size(), 4u) << testing::PrintToString(written);
    for (const std::string& sheet : written) {
        SCOPED_TRACE(sheet);
        const LineFile f = readLineFile((sheets_ / (sheet + ".tlo")).string());
        EXPECT_FALSE(f.elements.empty());
    }
    ASSERT_TRUE(std::find(written.begin(), written.end(), "wells") != written.end());
    const LineFile sum = readLineFile((sheets_ / "wells.tlo").string());
    // The object file carries the sheet's texts, which it holds as the
    // strokes of their letters: the tick labels and the title of the value
    // axis left of the frame, the dates below it.
    {
        double left = 1e30, bottom = 1e30;
        for (const LineElement& e : sum.elements)
            if (e.kind == 0 && e.colour == 2 && e.np >= 2)
                for (int32_t k = 0; k < e.np; ++k) {
                    left = std::min(left, e.x[static_cast<size_t>(k)]);
                    bottom = std::min(bottom, e.y[static_cast<size_t>(k)]);
                }
        size_t beside = 0, below = 0;
        for (const LineElement& e : sum.elements) {
            if (e.np < 2) continue;
            bool allLeft = true, allBelow = true;
            for (int32_t k = 0; k < e.np; ++k) {
                allLeft = allLeft && e.x[static_cast<size_t>(k)] < left - 1e-6;
                allBelow = allBelow && e.y[static_cast<size_t>(k)] < bottom - 1e-6;
            }
            beside += allLeft ? 1 : 0;
            below += allBelow ? 1 : 0;
        }
        EXPECT_GE(beside, 20u) << "the strokes of the value axis' labels";
        EXPECT_GE(below, 20u) << "the strokes of the dates";
    }
    // The sum of the wells' flows, a step where every well's flow is one
    // (bit 0 of its stored value).
    std::vector<bool> stepped;
    const std::vector<double> summed = summedFlows(stepped);
    // The curve of the sum, drawn dashed in the flows' colour 2: its pieces
    // run from the first output time to the last and between the smallest
    // and the largest sum; with the maps that these ends give, every point
    // of every piece lies on the series' polyline (the object file holds
    // five decimals, some 1e-5 m).
    std::vector<std::pair<double, double>> points;
    for (const LineElement& e : sum.elements)
        if (e.kind == 0 && e.colour == 2 && e.np >= 2)
            for (int32_t k = 0; k < e.np; ++k) points.emplace_back(e.x[static_cast<size_t>(k)], e.y[static_cast<size_t>(k)]);
    ASSERT_GT(points.size(), summed.size());
    double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
    for (const auto& [x, y] : points) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    const double q0 = *std::min_element(summed.begin(), summed.end()), q1 = *std::max_element(summed.begin(), summed.end());
    ASSERT_LT(q0, q1);
    const size_t n = summed.size();
    std::vector<std::pair<double, double>> vertices;
    for (size_t k = 0; k < n; ++k) {
        const double x = x0 + (seconds_[k] - seconds_[0]) / (seconds_[n - 1] - seconds_[0]) * (x1 - x0);
        const double y = y0 + (summed[k] - q0) / (q1 - q0) * (y1 - y0);
        // A step: the previous time with the new value first.
        if (stepped[k]) vertices.emplace_back(vertices.back().first, y);
        vertices.emplace_back(x, y);
    }
    for (const auto& [x, y] : points) {
        double nearest = 1e30;
        for (size_t k = 1; k < vertices.size(); ++k) {
            const auto [ax, ay] = vertices[k - 1];
            const auto [bx, by] = vertices[k];
            const double dx = bx - ax, dy = by - ay, l = dx * dx + dy * dy;
            const double u = l > 0.0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l, 0.0, 1.0) : 0.0;
            nearest = std::min(nearest, std::hypot(x - ax - u * dx, y - ay - u * dy));
        }
        EXPECT_LT(nearest, 3e-5) << "at " << x << ", " << y;
    }
    // The last sheet, its question cancelled, left no object file.
    EXPECT_TRUE(boxShown(".tlo saved") || boxShown(".tlo gespeichert")) << testing::PrintToString(boxTexts());
    // The four written object files are counted as saved sheets.
    EXPECT_TRUE(boxShown("4 files saved")) << testing::PrintToString(boxTexts());
    for (const std::string& t : boxTexts()) EXPECT_EQ(t.find("no values"), std::string::npos) << t;
}

// A layout-2 list of the example's two observation wells, results and
// measurements both shown: the group sheet's computed curves are the
// wells' series of the run, its markers the rows of exampebe.dbf as GDAL
// reads them and its frame reaches over every reading; the single sheet
// of the first well (its name in capitals) gets the filter range of
// exampest.dbf as its bar; a row of a name that is no well makes no sheet,
// a row whose axis column holds no number is named and makes none.
TEST_F(TlvgangpExample, LayoutTwoSheetsOfTheObservationWells) {
    if (!OGRINFO::available()) GTEST_SKIP() << "GDAL's ogrinfo is not installed";
    using sheetlist::Column;
    fs::path readingsTable, masterTable;
    for (const auto& e : fs::recursive_directory_iterator(project_)) {
        if (e.path().filename() == "exampebe.dbf") readingsTable = e.path();
        if (e.path().filename() == "exampest.dbf") masterTable = e.path();
    }
    ASSERT_FALSE(readingsTable.empty());
    ASSERT_FALSE(masterTable.empty());
    const fs::path list = project_ / "wells.dbf";
    ASSERT_TRUE(sheetlist::writeTable(
        list, {Column{"NAME", FTString, 16, 0, {"GWM 1", "gwm 2", "GWM 1", "nowell", "gwm 2"}},
               Column{"NAMEGANG", FTString, 12, 0, {"gauges", "gauges", "", "", "bad"}},
               Column{"HMIN", FTDouble, 10, 3, {"0", "0", "80", "0", "abc"}},
               Column{"HMAX", FTDouble, 10, 3, {"0", "0", "105", "0", "0"}},
               Column{"DH", FTDouble, 10, 3, {"0", "0", "5", "0", "0"}}}));
    loaderAnswers();
    select(1082, 3);  // results and measurements
    ok();
    std::string name = list.string();
    int32_t status = 0;
    HYDROGRAPH::TLVGANGP(name, status, ".lin");
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(HYDROGRAPH::sheetsWritten(), 2) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("holds no number")) << testing::PrintToString(boxTexts());
    // The well that the run does not hold is named.
    EXPECT_TRUE(boxShown("Row 4 of the sheet list names a series that")) << testing::PrintToString(boxTexts());
    ASSERT_EQ(HYDROGRAPH::GNG.gngpnam.size(), 2u);
    const std::string peg = wholerun::readFile(project_ / "save" / "gangline.peg");
    ASSERT_EQ(peg.size(), 4u * 2 * 2 * static_cast<size_t>(times_));
    std::string save;
    ASSERT_TRUE(TLV::folderOf("geosav", save, status));
    const fs::path folder = fs::path(save) / "gangline";
    EXPECT_FALSE(fs::exists(folder / "bad.lin"));
    EXPECT_FALSE(fs::exists(folder / "nowell.lin"));
    // The group sheet.
    const LineFile group = readLineFile((folder / "gauges.lin").string());
    ASSERT_FALSE(group.elements.empty()) << (folder / "gauges.lin");
    double frameLo = 1e30, frameHi = -1e30;
    for (const LineElement& e : group.elements)
        if (e.np == 5 && e.kind == 0 && e.pen == 1 && e.colour == 0) {
            frameLo = *std::min_element(e.y.begin(), e.y.end());
            frameHi = *std::max_element(e.y.begin(), e.y.end());
        }
    for (int32_t k = 1; k <= 2; ++k) {
        const std::string well = FIXEDTEXT::trimRight(HYDROGRAPH::GNG.gngpnam[static_cast<size_t>(k - 1)]);
        SCOPED_TRACE(well);
        const int32_t colour = k == 1 ? 1 : 2;
        std::vector<std::pair<double, double>> line, marks;
        for (const LineElement& e : group.elements) {
            if (e.colour != colour) continue;
            if (e.kind == 0 && e.pen == 3 && e.style == 1 && e.np > 2)
                for (int32_t p = 0; p < e.np; ++p) line.emplace_back(e.x[static_cast<size_t>(p)], e.y[static_cast<size_t>(p)]);
            if (e.kind == 2 && e.style == 15 && e.pen == 1)
                for (int32_t p = 0; p < e.np; ++p) marks.emplace_back(e.x[static_cast<size_t>(p)], e.y[static_cast<size_t>(p)]);
        }
        // The wells' computed heads of the run's gangline.peg, read here:
        // per output time the computed head of every well, then the
        // measured ones.
        std::vector<double> heads;
        for (int32_t t = 1; t <= times_; ++t)
            heads.push_back(realAt(peg, 4 * (static_cast<size_t>(t - 1) * 4 + static_cast<size_t>(k - 1))));
        expectSeries(line, heads, well);
        const std::vector<Reading> rs = readingsOf(readingsTable, well, project_ / ("wells_" + std::to_string(k) + ".ogr"));
        ASSERT_FALSE(rs.empty());
        size_t unmarked = 0;
        for (const Reading& r : rs) {
            EXPECT_LE(frameLo, r.h);
            EXPECT_GE(frameHi, r.h);
            if (r.marked) continue;
            ++unmarked;
            EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [&](const auto& m) {
                return std::fabs(m.first - r.x) < 1.0 && std::fabs(m.second - r.h) < 1e-6;
            })) << "reading at " << r.x << " of " << r.h;
        }
        EXPECT_EQ(marks.size(), unmarked);
    }
    // The single sheet of the first well: its filter range as the bar, the
    // axis as the row gives it.
    const LineFile single = readLineFile((folder / "GWM_1.lin").string());
    ASSERT_FALSE(single.elements.empty());
    const std::string master = OGRINFO::read(masterTable, project_ / "master.ogr");
    const auto field = [&](const std::string& well, const std::string& key) {
        const size_t at = master.find("NAME_EXT (String) = " + well);
        const size_t f = master.find("  " + key + " (", at);
        return std::stod(master.substr(master.find(" = ", f) + 3));
    };
    bool bar = false;
    for (const LineElement& e : single.elements)
        if (e.np == 3 && e.pen == -1 && e.style == 6) {
            bar = true;
            EXPECT_DOUBLE_EQ(e.y[0], field("GWM 1", "FIUK"));
            EXPECT_DOUBLE_EQ(e.y[2], field("GWM 1", "FIOK"));
            EXPECT_NEAR(e.x[1] - e.x[0], 86400.0, 1e-6);
        }
    EXPECT_TRUE(bar);
    EXPECT_NE(std::find(single.comments.begin(), single.comments.end(), "*title: Observation well GWM_1"), single.comments.end());
}

// The factors of the six density units from kg/m3, by hand: 1, 1, 1000,
// a million, 1 (mmol/l of a stored mol/m3) and 0.001 (mol/l).
constexpr std::array<double, 6> kDensityFactors = {1.0, 1.0, 1000.0, 1.0e6, 1.0, 0.001};

// A layout-3 list of the example's wells as one group and its fixed head
// alone, in every density unit. The run keeps the first component's
// densities at its first output time only, 0 at the wells: the wells'
// group sheet holds 0 on its axis (a density of 0 is a value); the fixed
// head's sheet in "ganglinr" names the unit in its axis line and its axis
// holds the head's density times the unit's factor.
TEST_F(TlvgangpExample, LayoutThreeSheetsInEveryDensityUnit) {
    ASSERT_GT(wordAt(header_, 4), 0) << "the example is a transport run";
    std::vector<Row> rows;
    for (const std::string& w : wells()) rows.push_back(cellRow(w, "wells"));
    rows.push_back(cellRow(fixedHead(), ""));
    const fs::path list = project_ / "cells.dbf";
    sheetlist::Column dmig1{"DMIG1", FTDouble, 10, 3, std::vector<std::string>(rows.size(), "0")};
    ASSERT_TRUE(sheetlist::writeList(list, rows, {dmig1}));
    std::string save;
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geosav", save, status));
    const fs::path folder = fs::path(save) / "ganglinr";
    const std::array<const char*, 6> texts = {"kg/m{3}", "g/l", "mg/l", "\xC1g/l", "mmol/l", "mol/l"};
    // The run loaded by the tool, then the driver in each unit.
    ConsoleCapture console;
    ASSERT_EQ(run(list, ".lin"), 0) << testing::PrintToString(boxTexts());
    for (int32_t unit = 1; unit <= 6; ++unit) {
        SCOPED_TRACE("density unit " + std::to_string(unit));
        results();
        console.take();
        HYDROGRAPH::TLVGANUP(wordAt(header_, 20), times_, 0.0f, unit, list.string(), ".lin", 3, 12, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_EQ(HYDROGRAPH::sheetsWritten(), 2) << testing::PrintToString(boxTexts()) << console.output();
        // The wells' densities of 0 are values: their sheet's axis holds 0.
        const LineFile wellsSheet = readLineFile((folder / "wells.lin").string());
        bool wellsFrame = false;
        for (const LineElement& e : wellsSheet.elements)
            if (e.np == 5 && e.kind == 0 && e.colour == 0) {
                wellsFrame = true;
                EXPECT_LE(*std::min_element(e.y.begin(), e.y.end()), 0.0);
                EXPECT_GE(*std::max_element(e.y.begin(), e.y.end()), 0.0);
            }
        EXPECT_TRUE(wellsFrame);
        const int32_t index = MEMNR(ARR::geoeigt);
        ASSERT_NE(index, 0);
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        std::vector<float> eig(static_cast<size_t>(d1) * static_cast<size_t>(std::max(d2, 1)) *
                               static_cast<size_t>(std::max(d3, 1)));
        MEMRDR(index, eig, status);
        ASSERT_EQ(status, 0);
        const double density = eig[static_cast<size_t>(seriesOf(fixedHead()) - 1)];
        ASSERT_GT(density, 0.0);
        std::string key;
        ASSERT_TRUE(HYDROGRAPH::seriesKey(fixedHead().substr(0, 3), 0, 0, 0, 0, key));
        fs::path sheet;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".lin" && e.path().stem().string().rfind("spl", 0) == 0) sheet = e.path();
        ASSERT_FALSE(sheet.empty());
        const LineFile f = readLineFile(sheet.string());
        const std::string ydim = std::string("*ydim: Partial density in ") + texts[static_cast<size_t>(unit - 1)];
        EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), ydim), f.comments.end())
            << testing::PrintToString(f.comments);
        // The fixed head's row names no sheet and no title: its sheet is
        // titled by its cell (the page's row spl 21 41 1) in numbers, the
        // wells' group sheet by its name.
        EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), "*title: spl: column 21, row 41, layer 1"),
                  f.comments.end())
            << testing::PrintToString(f.comments);
        EXPECT_NE(std::find(wellsSheet.comments.begin(), wellsSheet.comments.end(), "*title: wells"),
                  wellsSheet.comments.end())
            << testing::PrintToString(wellsSheet.comments);
        const double shown = density * kDensityFactors[static_cast<size_t>(unit - 1)];
        bool frame = false;
        for (const LineElement& e : f.elements)
            if (e.np == 5 && e.kind == 0 && e.colour == 0) {
                frame = true;
                EXPECT_LE(*std::min_element(e.y.begin(), e.y.end()), shown);
                EXPECT_GE(*std::max_element(e.y.begin(), e.y.end()), shown);
            }
        EXPECT_TRUE(frame);
        fs::remove(sheet);
    }
}

// The sheet of one model cell called directly with a density of 0.0025
// kg/m3 in each of the six units: the curve stands at 0.0025 times the
// unit's factor (2.5 mg/l, 2500 micrograms per litre, 0.0000025 mol/l), the
// caller's values are converted, and a density of 0 is drawn at 0.
TEST_F(TlvgangpExample, ADensityOfTwoAndAHalfGramsPerCubicMetreInEveryUnit) {
    ASSERT_EQ(run(writeList(exampleRows()), ".lin"), 0);
    std::string save;
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geosav", save, status));
    const std::vector<float> times = {0.0f, 86400.0f * 31, 86400.0f * 60, 86400.0f * 91};
    for (int32_t unit = 1; unit <= 6; ++unit) {
        SCOPED_TRACE("density unit " + std::to_string(unit));
        HYDROGRAPH::SheetState& st = HYDROGRAPH::sheets();
        st.values = HYDROGRAPH::SheetValues{};
        st.values.ext = ".lin";
        std::vector<float> densities = {0.0025f, 0.0f, 0.0025f, 0.0025f};
        std::vector<std::string> names = {"cell            "};
        std::string display = "cell " + std::to_string(unit);
        int32_t written = 0;
        ConsoleCapture console;
        HYDROGRAPH::TLVGRAFN(display, names, times, densities, 1, 4, 6, unit, written, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts()) << console.output();
        EXPECT_EQ(display, "cell_" + std::to_string(unit));
        const double expected = 0.0025 * kDensityFactors[static_cast<size_t>(unit - 1)];
        EXPECT_NEAR(densities[0], expected, 1e-6 * expected);
        EXPECT_EQ(densities[1], 0.0f);
        const LineFile f = readLineFile((fs::path(save) / "ganglinr" / (display + ".lin")).string());
        std::vector<double> ys;
        for (const LineElement& e : f.elements)
            if (e.kind == 0 && e.pen == 3 && e.style == 1 && e.colour == 1 && e.np >= 2 && e.text != "cell")
                ys.insert(ys.end(), e.y.begin(), e.y.end());
        ASSERT_EQ(ys.size(), 4u);
        for (size_t t = 0; t < 4; ++t) EXPECT_NEAR(ys[t], t == 1 ? 0.0 : expected, 1e-6 * expected) << t;
    }
}

// A layout-4 list of the example's two observation wells in every density
// unit, their computed densities made 0.0025 kg/m3 at every output time
// (the run keeps its first only) beside measured series of the hydrograph
// files at every other time: the group sheet's curves stand at 0.0025 times
// the unit's factor, a density of 0 at the first time of the first well is
// drawn at 0, and the single row of the second well gets its own sheet.
TEST_F(TlvgangpExample, LayoutFourSheetsOfTheWellsInEveryDensityUnit) {
    const fs::path rowsList = writeList(exampleRows());
    ASSERT_EQ(run(rowsList, ".lin"), 0) << testing::PrintToString(boxTexts());
    ASSERT_EQ(HYDROGRAPH::GNG.gngpnam.size(), 2u);
    int32_t status = 0, index = MEMNR(ARR::geopemt);
    if (index != 0) MEMDEL(index, status);
    ASSERT_EQ(status, 0);
    MEMDEF(ARR::geopemt, MEMORYMOD::kReal, 4, 2, 2, 1, times_, index, status);
    ASSERT_EQ(status, 0);
    std::vector<float> pem(static_cast<size_t>(4 * times_));
    for (int32_t t = 0; t < times_; ++t)
        for (int32_t w = 0; w < 2; ++w) {
            pem[static_cast<size_t>(w + 4 * t)] = w == 0 && t == 0 ? 0.0f : 0.0025f;
            pem[static_cast<size_t>(w + 2 + 4 * t)] = t % 2 == 1 ? 0.004f : -1.0e38f;
        }
    MEMWTR(index, pem, status);
    ASSERT_EQ(status, 0);
    using sheetlist::Column;
    const fs::path list = project_ / "welldensities.dbf";
    const std::string w1 = FIXEDTEXT::trimRight(HYDROGRAPH::GNG.gngpnam[0]), w2 = FIXEDTEXT::trimRight(HYDROGRAPH::GNG.gngpnam[1]);
    ASSERT_TRUE(sheetlist::writeTable(list, {Column{"NAME", FTString, 16, 0, {w1, w2, w2}},
                                             Column{"NAMEGANG", FTString, 12, 0, {"pair", "pair", "second"}},
                                             Column{"DMIG1", FTDouble, 10, 3, {"0", "0", "0"}}}));
    std::string save;
    ASSERT_TRUE(TLV::folderOf("geosav", save, status));
    const fs::path folder = fs::path(save) / "ganglinr";
    for (int32_t unit = 1; unit <= 6; ++unit) {
        SCOPED_TRACE("density unit " + std::to_string(unit));
        const double factor = kDensityFactors[static_cast<size_t>(unit - 1)];
        results();
        ConsoleCapture console;
        HYDROGRAPH::TLVGANUP(wordAt(header_, 20), times_, 0.0f, unit, list.string(), ".lin", 4, 16, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts()) << console.output();
        EXPECT_EQ(HYDROGRAPH::sheetsWritten(), 2) << console.output();
        const LineFile pair = readLineFile((folder / "pair.lin").string());
        for (const int32_t colour : {1, 2}) {
            std::vector<std::pair<double, double>> points;
            for (const LineElement& e : pair.elements)
                if (e.kind == 0 && e.pen == 3 && e.style == 1 && e.colour == colour && e.np >= 2 && e.x[1] - e.x[0] < 4.0e6)
                    for (int32_t p = 0; p < e.np; ++p) points.emplace_back(e.x[static_cast<size_t>(p)], e.y[static_cast<size_t>(p)]);
            ASSERT_EQ(points.size(), static_cast<size_t>(times_)) << "curve " << colour;
            for (size_t t = 0; t < points.size(); ++t)
                EXPECT_NEAR(points[t].second, colour == 1 && t == 0 ? 0.0 : 0.0025 * factor, 1e-6 * 0.0025 * factor);
        }
        const LineFile second = readLineFile((folder / "second.lin").string());
        EXPECT_FALSE(second.elements.empty());
        // The builder converted copies: the run's densities are as laid.
        std::vector<float> after(pem.size());
        MEMRDR(index, after, status);
        EXPECT_EQ(after, pem);
    }
}

// The flow sheet called directly with the flows of the example's first two
// wells under the names of its two observation points, and a readings
// table of measured flows in the project's discharge unit: in each flow
// unit the curves are the run's flows (300 and 900 m3/d, constant by month)
// times the unit's factor, and the markers the measured flows taken from
// the project's unit into the same unit.
TEST_F(TlvgangpExample, FlowSheetOfTheWellsWithMeasuredFlowsInEveryUnit) {
    ASSERT_EQ(run(writeList(exampleRows()), ".lin"), 0) << testing::PrintToString(boxTexts());
    fs::path readingsTable;
    for (const auto& e : fs::recursive_directory_iterator(project_))
        if (e.path().filename() == "exampebe.dbf") readingsTable = e.path();
    ASSERT_FALSE(readingsTable.empty());
    // The measured flows: two readings of each point, of -310 and -290 m3/d
    // and -880 and -920 m3/d, in the project's discharge unit (its factor
    // from m3/s).
    float stored = 0.0f;
    std::string storedUnit;
    int32_t status = 0;
    CONTRLFILE::Q_MASS_UNIT(stored, storedUnit, status);
    ASSERT_EQ(status, 0);
    ASSERT_GT(stored, 0.0f);
    const std::array<double, 4> perDay = {-310.0, -290.0, -880.0, -920.0};
    std::vector<std::string> q;
    for (const double d : perDay) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", d / 86400.0 * stored);
        q.push_back(text);
    }
    using sheetlist::Column;
    ASSERT_TRUE(sheetlist::writeTable(
        readingsTable, {Column{"NAME_EXT", FTString, 16, 0, {"GWM 1", "GWM 1", "GWM 2", "GWM 2"}},
                        Column{"DATUM", FTDate, 8, 0, {"20200115", "20200615", "20200215", "20200715"}},
                        Column{"H", FTDouble, 8, 2, {"", "", "", ""}},
                        Column{"Q", FTDouble, 20, 12, q}}));
    // The example's wells pump 300 m3/d, 900 m3/d in some months: every
    // flow is one of the two, negative (drawn from the aquifer).
    const std::vector<std::string> wellSeries = wells();
    ASSERT_GE(wellSeries.size(), 2u);
    bool both = false;
    for (int32_t t = 1; t <= times_; ++t) {
        const double q = -flow(seriesOf(wellSeries[0]), t) * 86400.0;
        EXPECT_TRUE(std::fabs(q - 300.0) < 1e-3 || std::fabs(q - 900.0) < 1e-3) << q;
        both = both || std::fabs(q - 900.0) < 1e-3;
    }
    EXPECT_TRUE(both);
    std::vector<float> times(static_cast<size_t>(times_));
    MEMRDR(MEMNR(ARR::geotg), times, status);
    ASSERT_EQ(status, 0);
    const std::array<double, 6> flowFactors = {1.0, 60.0, 3600.0, 86400.0, 31557600.0, 1000.0};
    const std::array<const char*, 6> texts = {"m{3}/s", "m{3}/min", "m{3}/h", "m{3}/d", "m{3}/a", "l/s"};
    const std::vector<std::string> names = {"GWM 1           ", "GWM 2           "};
    for (int32_t unit = 1; unit <= 6; ++unit) {
        SCOPED_TRACE("flow unit " + std::to_string(unit));
        std::vector<float> flows;
        std::vector<std::vector<double>> expected(2);
        for (size_t k = 0; k < 2; ++k)
            for (int32_t t = 1; t <= times_; ++t) {
                const float q = flow(seriesOf(wellSeries[k]), t);
                flows.push_back(q);
                expected[k].push_back(flowFactors[static_cast<size_t>(unit - 1)] * q);
            }
        const std::vector<float> ranges = {-1.0e4f, 1.0e4f, -1.0e4f, 1.0e4f};
        HYDROGRAPH::SheetState& st = HYDROGRAPH::sheets();
        st.values = HYDROGRAPH::SheetValues{};
        st.values.ext = ".lin";
        st.values.qmin = -2000.0f * static_cast<float>(flowFactors[static_cast<size_t>(unit - 1)] / 86400.0);
        st.values.qmax = 2000.0f * static_cast<float>(flowFactors[static_cast<size_t>(unit - 1)] / 86400.0);
        st.choice = 3;
        st.flowReadings = 0;
        std::string display = "flows " + std::to_string(unit);
        int32_t written = 0;
        HYDROGRAPH::TLVGRAFQ(display, names, times, flows, ranges, 2, times_, 6, unit, written, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        std::string save;
        ASSERT_TRUE(TLV::folderOf("geosav", save, status));
        const LineFile f = readLineFile((fs::path(save) / "gangline" / (display + ".lin")).string());
        EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), std::string("*ydim: q in ") + texts[static_cast<size_t>(unit - 1)]),
                  f.comments.end())
            << testing::PrintToString(f.comments);
        for (int32_t k = 1; k <= 2; ++k) {
            const int32_t colour = k == 1 ? 1 : 2;
            std::vector<std::pair<double, double>> line, marks;
            for (const LineElement& e : f.elements) {
                if (e.colour != colour) continue;
                if (e.kind == 0 && e.pen == 3 && e.style == 1 && e.np >= 2 && e.x[1] - e.x[0] < 4.0e6)
                    for (int32_t p = 0; p < e.np; ++p) {
                        if (!line.empty() && line.back().first == e.x[static_cast<size_t>(p)]) continue;
                        line.emplace_back(e.x[static_cast<size_t>(p)], e.y[static_cast<size_t>(p)]);
                    }
                if (e.kind == 2 && e.style == 15 && e.pen == 1)
                    for (int32_t p = 0; p < e.np; ++p) marks.emplace_back(e.x[static_cast<size_t>(p)], e.y[static_cast<size_t>(p)]);
            }
            expectSeries(line, expected[static_cast<size_t>(k - 1)], "computed " + std::to_string(k));
            // The readings in the sheet's unit: m3/d / 86400 times its factor.
            ASSERT_EQ(marks.size(), 2u);
            for (size_t m = 0; m < 2; ++m) {
                const double expect = perDay[2 * static_cast<size_t>(k - 1) + m] / 86400.0 * flowFactors[static_cast<size_t>(unit - 1)];
                EXPECT_NEAR(marks[m].second, expect, 1e-5 * std::fabs(expect));
            }
        }
    }
}

// The example's run made a run of one water: series 301 becomes the lake
// "see", the two series after it its partners, and the lake gets a balance
// record (version 6, its level the second value) of levels rising from
// 101.3 to 104.6 m, an outflow of 300 m3/d into the first partner (all
// negative), an inflow of 900 m3/d from the second and nothing with the
// third.
class TlvgangpLake : public TlvgangpExample {
  protected:
    void makeLake() {
        ASSERT_EQ(run(writeList(exampleRows()), ".lin"), 0) << testing::PrintToString(boxTexts());
        int32_t status = 0;
        MEMWC1(MEMNR(ARR::georbn), "see         ", 301, 301, status);
        ASSERT_EQ(status, 0);
        HYDROGRAPH::GNG.ganghead[GANGLINE::kNodesAndWells] = 300;
        HYDROGRAPH::GNG.ganghead[GANGLINE::kWaters] = 1;
        HYDROGRAPH::GNG.ganghead[GANGLINE::kGroupVariant] = 6;
        HYDROGRAPH::Series<double>& lake = HYDROGRAPH::GNG.gnglake;
        lake.extent = {6 + 3, 1, times_, 1};
        lake.values.assign(static_cast<size_t>(9 * times_), -1.0e38);
        lake.allocated = true;
        for (int32_t t = 1; t <= times_; ++t) {
            levels_.push_back(101.3 + (104.6 - 101.3) * (t - 1) / (times_ - 1));
            lake.at(2, 1, t) = levels_.back();
            lake.at(7, 1, t) = 0.0;
            lake.at(8, 1, t) = -300.0 / 86400.0;
            lake.at(9, 1, t) = 900.0 / 86400.0;
        }
    }
    std::vector<double> levels_;
};

// The water's sheet from a layout-5 list in m3/d, with a datum offset of
// 0.5 m: the level curve is the record's levels less the offset, the
// exchange curves the record's series in the flow unit, the outflow of
// negative values drawn like the inflow; a row of no water makes no sheet;
// the automatic limits of the levels 101.3 to 104.6 are 101 and 105.
TEST_F(TlvgangpLake, LayoutFiveSheetOfALakeAndItsExchanges) {
    makeLake();
    if (HasFatalFailure()) return;
    float lo = 0.0f, hi = 0.0f;
    HYDROGRAPH::headLimits(101.3f, 104.6f, 0.0f, lo, hi);
    EXPECT_EQ(lo, 101.0f);
    EXPECT_EQ(hi, 105.0f);
    using sheetlist::Column;
    const fs::path list = project_ / "waters.dbf";
    ASSERT_TRUE(sheetlist::writeTable(
        list, {Column{"NAME", FTString, 3, 0, {"SEE", "xyz"}}, Column{"NAMEGANG", FTString, 12, 0, {"", ""}},
               Column{"HMIN", FTDouble, 10, 3, {"0", "0"}}, Column{"HMAX", FTDouble, 10, 3, {"0", "0"}}}));
    // The datum offset is taken off the levels once, for the curve and for
    // its axis alike: with 0.5 and with 100 the frame holds the curve (the
    // line output cuts what lies outside the frame).
    for (const float offset : {0.5f, 100.0f}) {
        SCOPED_TRACE(offset);
        int32_t status = 0;
        ConsoleCapture console;
        HYDROGRAPH::TLVGANUP(4, times_, offset, 3, list.string(), ".lin", 5, 16, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts()) << console.output();
        EXPECT_EQ(HYDROGRAPH::sheetsWritten(), 1) << console.output();
        std::string output;
        ASSERT_TRUE(TLV::folderOf("geoout", output, status));
        const LineFile f = readLineFile((fs::path(output) / "gangline" / "see.lin").string());
        ASSERT_FALSE(f.elements.empty());
        EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), "*zdim: q in m{3}/d"), f.comments.end());
        EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), "*ydim: h in m HN"), f.comments.end())
            << testing::PrintToString(f.comments);
        const auto points = [&](int32_t colour, int32_t style) {
            std::vector<std::pair<double, double>> out;
            for (const LineElement& e : f.elements) {
                if (e.kind != 0 || e.np < 2 || e.pen != 3 || e.colour != colour || e.style != style) continue;
                for (int32_t p = 0; p < e.np; ++p) {
                    if (!out.empty() && out.back().first == e.x[static_cast<size_t>(p)]) continue;
                    out.emplace_back(e.x[static_cast<size_t>(p)], e.y[static_cast<size_t>(p)]);
                }
            }
            return out;
        };
        // The sheet was drawn from copies: the record keeps its levels.
        for (int32_t t = 1; t <= times_; ++t)
            EXPECT_EQ(HYDROGRAPH::GNG.gnglake.at(2, 1, t), levels_[static_cast<size_t>(t - 1)]);
        std::vector<double> shown;
        for (const double l : levels_) shown.push_back(l - offset);
        expectSeries(points(4, 1), shown, "level");
        // The drawn flow curves take the eighth, ninth, ... entry of the
        // styles: colour 2, then 3, dashed.
        expectSeries(points(2, 2), std::vector<double>(static_cast<size_t>(times_), -300.0), "outflow");
        expectSeries(points(3, 2), std::vector<double>(static_cast<size_t>(times_), 900.0), "inflow");
        EXPECT_TRUE(points(4, 2).empty()) << "the water itself, without exchange";
        bool levelLabel = false, outLabel = false;
        for (const LineElement& e : f.elements) {
            levelLabel = levelLabel || e.text == "Water level";
            outLabel = outLabel || e.text == "q->" + FIXEDTEXT::trimRight(names_[301]);
        }
        EXPECT_TRUE(levelLabel);
        EXPECT_TRUE(outLabel) << [&] {
            std::string t;
            for (const LineElement& e : f.elements) t += "[" + e.text + "]";
            return t;
        }();
    }
}

// A run whose waters have no balance record: the water's row gives no
// sheet and a line that says why.
TEST_F(TlvgangpLake, AWaterWithoutItsBalanceRecordGivesNoSheet) {
    makeLake();
    if (HasFatalFailure()) return;
    HYDROGRAPH::GNG.gnglake = HYDROGRAPH::Series<double>{};
    HYDROGRAPH::GNG.ganghead[GANGLINE::kGroupVariant] = 0;
    using sheetlist::Column;
    const fs::path list = project_ / "waters.dbf";
    ASSERT_TRUE(sheetlist::writeTable(list, {Column{"NAME", FTString, 3, 0, {"see"}}}));
    int32_t status = 0;
    ConsoleCapture console;
    HYDROGRAPH::TLVGANUP(4, times_, 0.0f, 3, list.string(), ".lin", 5, 16, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(HYDROGRAPH::sheetsWritten(), 0);
    EXPECT_NE(console.output().find("see: no balance record of the waters, no sheet"), std::string::npos)
        << console.output();
}

// Without a list named, the file box opens in the project's folder and the
// chosen list is handed back; the output type is asked again and again,
// every type chosen writes every sheet, and Cancel ends.
TEST_F(TlvgangpExample, TheListIsChosenInTheFileBoxAndTheTypesAreAskedAgain) {
    const fs::path list = project_ / "aaa_sheets.dbf";
    ASSERT_TRUE(sheetlist::writeList(list, exampleRows()));
    ok();  // the file box: the list, its first file
    loaderAnswers();
    select(1082, 4);  // {name}.lin
    ok();
    results();
    select(1082, 2);  // {name}.gl2
    ok();
    results();  // asked again for every type
    cancel();   // no further type
    std::string name = " ";
    int32_t status = 0;
    HYDROGRAPH::TLVGANGP(name, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(fs::path(FIXEDTEXT::trimRight(name)), list);
    EXPECT_TRUE(window().scriptDone());
    for (const std::string sheet : {"wells", "w1", "w2", "w3", "fixed"}) {
        EXPECT_TRUE(fs::exists(sheets_ / (sheet + ".lin"))) << sheet;
        EXPECT_TRUE(fs::exists(sheets_ / (sheet + ".gl2"))) << sheet;
        EXPECT_FALSE(fs::exists(sheets_ / (sheet + ".tlv"))) << sheet;
    }
    const std::vector<std::string> texts = boxTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "5 files saved"), 2) << "one count per type";
}

// The German texts: the count of the sheets and the head axis of a depth.
TEST_F(TlvgangpExample, TheBatchSpeaksGerman) {
    INSTALL.language = 2;
    std::vector<Row> rows = exampleRows();
    const int32_t nodesAndWells = wordAt(header_, 28), waters = wordAt(header_, 32);
    rows.push_back(cellRow(names_[static_cast<size_t>(nodesAndWells + waters)], "tiefe"));
    const fs::path list = writeList(rows);
    ASSERT_EQ(run(list, ".lin"), 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("6 Dateien gespeichert")) << testing::PrintToString(boxTexts());
    const LineFile f = readLineFile((sheets_ / "tiefe.lin").string());
    EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), "*ydim: Tiefe in m"), f.comments.end());
}
