// The model dimensions and the map extent of the contour map tool on small
// topologies worked out by hand: the largest refinement, column, row and
// layer; the main-grid lines from the elements or from the project's
// parameter table; the centimetre question at its limit; the cut-out file
// read and written, with its failures; the limits dialog and the
// unattended limits.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/plotexport/cutout.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/grid/planextent.h"
#include "toolbox/tools/contour/isogrid.h"
#include "toolbox/tools/contour/isomax.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/dialog/optdlg_state.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/old_cut_out.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

using namespace GEOISOL;
namespace fs = std::filesystem;

// One topology row: refinement, column, row, layer, centre, widths.
std::vector<float> element(float r, float c, float w, float l, float x = 0, float y = 0, float dx = 0,
                           float dy = 0) {
    return {r, c, w, l, x, y, 90.0f, dx, dy, 5.0f, 0.0f, 0.0f};
}

// The elements of a main grid of columns x rows cells of size from (x0, y0).
std::vector<float> mainGrid(int32_t columns, int32_t rows, float size, float x0 = 0.0f, float y0 = 0.0f) {
    std::vector<float> t;
    for (int32_t j = 1; j <= rows; ++j) {
        for (int32_t i = 1; i <= columns; ++i) {
            const auto e = element(0, static_cast<float>(i), static_cast<float>(j), 1, x0 + (i - 0.5f) * size,
                                   y0 + (j - 0.5f) * size, size, size);
            t.insert(t.end(), e.begin(), e.end());
        }
    }
    return t;
}

class ContourExtent : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();
        OPTDLG::resetOptionDialogs();
        openStore(16);
        cutout_ = folder_ / "save" / "clipsave.dat";
    }
    // Stores the topology as the named array and runs ISOMAX on it.
    void run(const std::vector<float>& topology, std::array<double, 4> in = {}) {
        int32_t index = MEMNR(ARR::topology), status = 0;
        if (index != 0) MEMDEL(index, status);
        MEMDEF(ARR::topology, MEMORYMOD::kReal, 4, 12, static_cast<int32_t>(topology.size() / 12), 0, 0, index,
               status);
        ASSERT_EQ(status, 0);
        MEMWTR(index, topology, status);
        ASSERT_EQ(status, 0);
        topology_.assign(topology.size(), 0.0f);
        extent_ = in;
        ISOMAX(topology_, r_, c_, w_, l_, main_, extent_[0], extent_[1], extent_[2], extent_[3], status_);
    }
    std::array<double, 4> limits() const {
        std::array<double, 4> v{};
        int32_t status = 0;
        MEMRDD(MEMNR(ARR::limits), v, status);
        EXPECT_EQ(status, 0);
        return v;
    }
    void dropLimits() {
        int32_t status = 0;
        if (MEMNR(ARR::limits) != 0) MEMDEL(MEMNR(ARR::limits), status);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int32_t questions() {
        int32_t n = 0;
        for (const auto& d : window().shownDialogs) n += d.templateId == 212 ? 1 : 0;
        return n;
    }
    void yes() { press(2); }
    void no() { press(1); }

    fs::path cutout_;
    std::vector<float> topology_;
    std::array<double, 4> extent_{};
    int32_t r_ = 0, c_ = 0, w_ = 0, l_ = 0, main_ = 0, status_ = -1;
};

TEST_F(ContourExtent, TheDimensionsCountTheGridsOfTheRun) {
    TLV::STRUCTURE.magnify[0] = 1;  // one refinement
    std::vector<float> t;
    for (const auto& e : {element(0, 3, 4, 2), element(1, 7, 8, 3), element(5, 99, 99, 9), element(-1, 50, 60, 4),
                          element(0, 2, 2, 1.5f)}) {
        t.insert(t.end(), e.begin(), e.end());
    }
    int32_t r = -1, c = -1, w = -1, l = -1, m = -1, status = -1;
    ISODIM(t, r, c, w, l, m, status);
    EXPECT_EQ(status, 0);
    // Refinement 5 lies above the run's count and the packed element does
    // not count; layer 1.5 of the main grid is 2.
    EXPECT_EQ(std::vector<int32_t>({r, c, w, l, m}), std::vector<int32_t>({1, 7, 8, 3, 2}));
    EXPECT_EQ(TLVDATA.layerCount, 2);
    ISODIM(std::vector<float>{}, r, c, w, l, m, status);
    EXPECT_EQ(std::vector<int32_t>({r, c, w, l, m}), std::vector<int32_t>({0, 0, 0, 0, 1}));
    EXPECT_EQ(TLVDATA.layerCount, 1);
}

// A main grid of 10 x 10 cells of 10 m from x = 0: lines 0 to 10000
// hundredths, extent 0 to 100; the spans allow centimetres, and after
// "yes" the extent is 0 to 10000 for this and later calls, the lines
// multiplied once.
TEST_F(ContourExtent, ASmallModelIsShownInCentimetresOnRequest) {
    yes();
    ok();  // the limits dialog as proposed
    run(mainGrid(10, 10, 10.0f));
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(window().shownDialogs[0].text(10761), "Do you want to show isolinemap in cm");
    EXPECT_EQ(std::vector<int32_t>({r_, c_, w_, l_, main_}), std::vector<int32_t>({0, 10, 10, 1, 1}));
    EXPECT_EQ(mainColumns(), 10);
    EXPECT_EQ(mainRows(), 10);
    EXPECT_EQ(mainXLine(11), 1000000);
    EXPECT_EQ(extent_, (std::array<double, 4>{0.0, 10000.0, 0.0, 10000.0}));
    EXPECT_EQ(EXTENT.cmOutput, 2);
    EXPECT_EQ(limits(), extent_);
    // The cut-out file in metres (0 to 100 m), the map's window in
    // centimetres.
    EXPECT_EQ(read(cutout_), "*   xmin    xmax\n0.000 100.000\n*   ymin    ymax\n0.000 100.000\n");
    // Again: no question, the same extent.
    window().shownDialogs.clear();
    ok();
    run(mainGrid(10, 10, 10.0f));
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(questions(), 0);
    EXPECT_EQ(extent_[1], 10000.0);
    EXPECT_EQ(mainXLine(11), 1000000);
}

// The run's magnifier record file of a main grid of 10 x 10 cells of 4 m
// from x 1000 m, y 2000 m, no magnifier: its lines in hundredths of metres.
void writeMagnifierRecord(const fs::path& file) {
    std::vector<int32_t> w(TLV::ModelStructure::kMagnifyWords, 0);
    auto word = [&](int32_t k) -> int32_t& { return w[static_cast<size_t>(k - 1)]; };
    word(1487) = 10;  // columns
    word(1488) = 10;  // rows
    word(1489) = 1;   // layers
    for (int32_t i = 0; i <= 10; ++i) {
        word(1490 + i) = 100000 + 400 * i;
        word(2490 + i) = 200000 + 400 * i;
    }
    word(TLV::ModelStructure::kMagnifyWords) = 1;
    int32_t index = 0, status = 0;
    MEMDEF("magnify", MEMORYMOD::kInteger, 4, TLV::ModelStructure::kMagnifyWords, 0, 0, 0, index, status);
    ASSERT_EQ(status, 0);
    MEMWTI(index, w, status);
    ASSERT_EQ(status, 0);
    MEMOUTB("magnify", file.string(), status);
    ASSERT_EQ(status, 0);
    MEMDEL(index, status);
    ASSERT_EQ(status, 0);
}

// Three maps in turn, each on the run's record read anew at its start, as
// the tool reads its run's files: in centimetres, in metres, in
// centimetres. By hand: x 1000 to 1040 m, y 2000 to 2040 m; in centimetres
// 100000 to 104000 and 200000 to 204000, line 11 of x at 1040 m, 10400000
// hundredths of a centimetre. The record read anew holds hundredths of
// metres: the third map multiplies them again. (The map in metres kept the
// mark of the lines in centimetres, and the third map, taking its lines
// for centimetres, lay at 1000 to 1040 "cm".)
TEST_F(ContourExtent, TheRunsRecordReadAnewIsInMetresForTheNextMap) {
    const fs::path record = folder_ / "save" / "magnify";
    fs::create_directories(record.parent_path());
    writeMagnifierRecord(record);
    struct Case {
        bool centimetres;
        std::array<double, 4> extent;
        int32_t line11;
    };
    const Case cases[] = {
        {true, {100000.0, 104000.0, 200000.0, 204000.0}, 10400000},
        {false, {1000.0, 1040.0, 2000.0, 2040.0}, 104000},
        {true, {100000.0, 104000.0, 200000.0, 204000.0}, 10400000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centimetres ? "in centimetres" : "in metres");
        resetMapUnits();  // the tool's start
        dropLimits();
        int32_t status = -1;
        TLV::MAGNIFRD(record.string(), status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(mainXLine(11), 104000);
        if (c.centimetres)
            yes();
        else
            no();
        ok();  // the limits dialog as proposed
        run(mainGrid(10, 10, 4.0f, 1000.0f, 2000.0f));
        ASSERT_EQ(status_, 0) << ::testing::PrintToString(tracebackNames());
        ASSERT_TRUE(window().scriptDone()) << window().scriptLeft();
        EXPECT_EQ(extent_, c.extent);
        EXPECT_EQ(mainXLine(11), c.line11);
        EXPECT_EQ(TLV::STRUCTURE.linesInCentimetres, c.centimetres);
    }
}

TEST_F(ContourExtent, TheCentimetreQuestionComesUpToSpansOf302Units) {
    struct Case {
        float width;
        bool asked;
    };
    for (const Case& c : {Case{302.0f, true}, Case{302.01f, false}}) {
        SCOPED_TRACE(c.width);
        TLV::resetModelStructure();
        resetExtentState();
        dropLimits();
        window().shownDialogs.clear();
        if (c.asked) no();
        ok();
        run(element(0, 1, 1, 1, c.width / 2, 5.0f, c.width, 10.0f));
        ASSERT_EQ(status_, 0);
        EXPECT_EQ(questions(), c.asked ? 1 : 0);
        EXPECT_EQ(EXTENT.cmOutput, c.asked ? 1 : 0);
        EXPECT_FLOAT_EQ(static_cast<float>(extent_[1]), c.width);
    }
}

// The cut-out file presets the dialog: two whole numbers a line, a third
// token ignored; 0 and 0 preset the whole extent.
TEST_F(ContourExtent, TheCutOutFilePresetsTheLimits) {
    fs::create_directories(cutout_.parent_path());
    struct Case {
        const char* line2;
        const char* line4;
        std::array<double, 4> preset;
    };
    // (The dialog proposes its last accepted window while that lies inside
    // the preset: the whole extent comes first.)
    const Case cases[] = {
        {"       0       0", "       0       0", {0, 1000, 0, 500}},
        {"     100     200 tail", "      50     300", {100, 200, 50, 300}},
    };
    TLV::STRUCTURE.magnify[0] = 0;
    EXTENT.cmOutput = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line2);
        dropLimits();
        std::ofstream(cutout_) << "*   xmin    xmax\n" << c.line2 << "\n*   ymin    ymax\r\n" << c.line4 << "\r\n";
        window().shownDialogs.clear();
        ok();
        run(mainGrid(10, 5, 100.0f));
        ASSERT_EQ(status_, 0);
        ASSERT_EQ(window().shownDialogs.size(), 1u);
        const auto& d = window().shownDialogs[0];
        EXPECT_EQ(d.templateId, 220);
        const int32_t ids[] = {1108, 1109, 1111, 1112};
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(d.text(ids[k]), std::to_string(static_cast<int>(c.preset[k]))) << ids[k];
        EXPECT_EQ(limits(), c.preset);
    }
}

// The cut-out file holds metres whichever unit the contour map is drawn
// in, as the parameter and saved-result maps read it. A model of 4 x 1
// cells of 10 m at x 20000 m, y 0 (its lines in centimetres fit): by hand
// the cut-out typed in centimetres as x 2000500 to 2003500, y 200 to 800
// is x 20005 to 20035 m, y 2 to 8 m; a new program run in metres proposes
// those metres, one in centimetres them times 100; a file of whole numbers
// in fields of eight (as older versions wrote) reads the same way.
TEST_F(ContourExtent, TheCutOutFileHoldsMetresWhateverTheMapsUnit) {
    const std::string kept = "*   xmin    xmax\n20005.000 20035.000\n*   ymin    ymax\n2.000 8.000\n";
    yes();  // in centimetres
    type(1108, "2000500");
    type(1109, "2003500");
    type(1111, "200");
    type(1112, "800");
    ok();
    run(mainGrid(4, 1, 10.0f, 20000.0f, 0.0f));
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(extent_, (std::array<double, 4>{2000000.0, 2004000.0, 0.0, 1000.0}));
    EXPECT_EQ(limits(), (std::array<double, 4>{2000500.0, 2003500.0, 200.0, 800.0}));
    EXPECT_EQ(read(cutout_), kept);
    // The one reader, as the parameter maps read the file: metres.
    std::array<double, 4> metres{};
    int32_t status = 0;
    ASSERT_TRUE(PLOTEXPORT::readCutOut(cutout_.string(), metres, status));
    EXPECT_EQ(metres, (std::array<double, 4>{20005.0, 20035.0, 2.0, 8.0}));
    struct Case {
        const char* name;
        const char* file;
        bool centimetres;
        std::array<const char*, 4> proposed;
        std::array<double, 4> limits;
    };
    const Case cases[] = {
        {"in metres", kept.c_str(), false, {"20005", "20035", "2", "8"}, {20005.0, 20035.0, 2.0, 8.0}},
        {"in centimetres", kept.c_str(), true, {"2000500", "2003500", "200", "800"}, {2000500.0, 2003500.0, 200.0, 800.0}},
        {"an older file in metres, drawn in centimetres",
         "*   xmin    xmax\n   20005   20035\n*   ymin    ymax\n       2       8\n",
         true,
         {"2000500", "2003500", "200", "800"},
         {2000500.0, 2003500.0, 200.0, 800.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLV::resetModelStructure();
        resetExtentState();
        dropLimits();
        std::ofstream(cutout_, std::ios::binary | std::ios::trunc) << c.file;
        window().shownDialogs.clear();
        if (c.centimetres) yes(); else no();
        ok();
        run(mainGrid(4, 1, 10.0f, 20000.0f, 0.0f));
        ASSERT_EQ(status_, 0);
        const auto& d = window().shownDialogs.back();
        ASSERT_EQ(d.templateId, 220);
        const int32_t ids[] = {1108, 1109, 1111, 1112};
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(d.text(ids[k]), c.proposed[k]) << ids[k];
        EXPECT_EQ(limits(), c.limits);
        EXPECT_EQ(read(cutout_), kept) << "written back in metres";
    }
}

// Every layout of the kept cut-out at coordinates of eight digits, where
// the older file's fields of eight touch ("1200000512000035"). By hand: a
// model of 4 x 1 cells of 10 m from x 12000000 m, y 0; the cut-out x
// 12000005 to 12000035 m, y 2 to 8 m is proposed and taken so (no
// centimetres are offered: its lines times 100 would leave the whole
// numbers of the grid; the layouts in centimetres are the tests above);
// the file is written back in metres with decimals. A file of two lines (without the
// "*" lines) ends the call with the read error, its name and how many of
// the four lines it has; an older binary file of raw bytes with the
// message that it is no cut-out file of the array layout.
TEST_F(ContourExtent, EveryLayoutOfTheCutOutGivesTheSamePlaces) {
    const std::string kept = "*   xmin    xmax\n12000005.000 12000035.000\n*   ymin    ymax\n2.000 8.000\n";
    const std::string touching = "*   xmin    xmax\n1200000512000035\n*   ymin    ymax\n       2       8\n";
    const float reals[] = {12000005.0f, 12000035.0f, 2.0f, 8.0f};
    const fs::path old = cutout_.parent_path() / "clipsave";
    struct Case {
        const char* name;
        std::string text, binary;
        std::array<const char*, 4> proposed;
        std::array<double, 4> limits;
    };
    const std::array<const char*, 4> metres = {"12000005", "12000035", "2", "8"};
    const std::array<double, 4> inMetres = {12000005.0, 12000035.0, 2.0, 8.0};
    const Case cases[] = {
        {"decimals", kept, "", metres, inMetres},
        {"fields of eight", touching, "", metres, inMetres},
        {"binary", "", OLDCUTOUT::bytes(reals), metres, inMetres},
    };
    auto only = [&](const std::string& text, const std::string& binary) {
        TLV::resetModelStructure();
        resetExtentState();
        dropLimits();
        fs::remove(cutout_);
        fs::remove(old);
        fs::create_directories(old.parent_path());
        if (!text.empty()) std::ofstream(cutout_, std::ios::binary) << text;
        if (!binary.empty()) std::ofstream(old, std::ios::binary) << binary;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        only(c.text, c.binary);
        window().shownDialogs.clear();
        ok();
        run(mainGrid(4, 1, 10.0f, 12000000.0f, 0.0f));
        EXPECT_EQ(questions(), 0);
        ASSERT_EQ(status_, 0) << ::testing::PrintToString(boxTexts());
        const auto& d = window().shownDialogs.back();
        ASSERT_EQ(d.templateId, 220);
        const int32_t ids[] = {1108, 1109, 1111, 1112};
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(d.text(ids[k]), c.proposed[k]) << ids[k];
        EXPECT_EQ(limits(), c.limits);
        EXPECT_EQ(read(cutout_), kept);
    }
    const std::string twoLines = " 4592300 4593700\n 5712300 5713700\n";
    only(twoLines, "");
    screen().boxes.clear();
    run(mainGrid(4, 1, 10.0f, 12000000.0f, 0.0f));
    EXPECT_GT(status_, 0);
    EXPECT_TRUE(boxSaid("I/O-error during read:")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxSaid("save/clipsave.dat")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxSaid("it has 2 of its 4 lines (*, xmin xmax, *, ymin ymax)")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(read(cutout_), twoLines);
    // The older file of 16 raw bytes (four reals, no array file): the
    // message that names it, the file as it was, no cut-out file written.
    const std::string raw(reinterpret_cast<const char*>(reals), sizeof reals);
    only("", raw);
    screen().boxes.clear();
    run(mainGrid(4, 1, 10.0f, 12000000.0f, 0.0f));
    EXPECT_GT(status_, 0);
    EXPECT_TRUE(boxSaid("The file is no cut-out file of the array layout")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxSaid("save/clipsave")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(read(old), raw);
    EXPECT_FALSE(fs::exists(cutout_));
}

// The older binary cut-out file, read when there is no "clipsave.dat",
// holds metres as well: x 20005 to 20035 m, y 2 to 8 m on the grid of
// 4 x 1 cells of 10 m from x = 20000 m are proposed and taken as they are
// in metres, as 2000500 to 2003500 and 200 to 800 in centimetres. The old
// file stays byte for byte; the choice goes into "clipsave.dat" in metres.
// An old file of three reals is refused with its name.
TEST_F(ContourExtent, TheOldBinaryCutOutFileHoldsMetresToo) {
    const fs::path old = cutout_.parent_path() / "clipsave";
    const float four[] = {20005.0f, 20035.0f, 2.0f, 8.0f};
    const float three[] = {20005.0f, 20035.0f, 2.0f};
    const std::string kept = "*   xmin    xmax\n20005.000 20035.000\n*   ymin    ymax\n2.000 8.000\n";
    struct Case {
        const char* name;
        bool centimetres;
        std::array<const char*, 4> proposed;
        std::array<double, 4> limits;
    };
    const Case cases[] = {
        {"in metres", false, {"20005", "20035", "2", "8"}, {20005.0, 20035.0, 2.0, 8.0}},
        {"in centimetres", true, {"2000500", "2003500", "200", "800"}, {2000500.0, 2003500.0, 200.0, 800.0}},
    };
    // A new map with the old file alone.
    auto onlyTheOldFile = [&](std::span<const float> reals) {
        TLV::resetModelStructure();
        resetExtentState();
        dropLimits();
        fs::remove(cutout_);
        std::ofstream(old, std::ios::binary | std::ios::trunc) << OLDCUTOUT::bytes(reals);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onlyTheOldFile(four);
        window().shownDialogs.clear();
        if (c.centimetres) yes(); else no();
        ok();
        run(mainGrid(4, 1, 10.0f, 20000.0f, 0.0f));
        ASSERT_EQ(status_, 0) << ::testing::PrintToString(boxTexts());
        const auto& d = window().shownDialogs.back();
        ASSERT_EQ(d.templateId, 220);
        const int32_t ids[] = {1108, 1109, 1111, 1112};
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(d.text(ids[k]), c.proposed[k]) << ids[k];
        EXPECT_EQ(limits(), c.limits);
        EXPECT_EQ(read(old), OLDCUTOUT::bytes(four));
        EXPECT_EQ(read(cutout_), kept);
    }
    onlyTheOldFile(three);
    screen().boxes.clear();
    no();
    run(mainGrid(4, 1, 10.0f, 20000.0f, 0.0f));
    EXPECT_GT(status_, 0);
    const std::vector<std::string> said = boxTexts();
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said[0].find("I/O-error during read"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("clipsave"), std::string::npos) << said[0];
    EXPECT_FALSE(fs::exists(cutout_));
}

// The contour map tool and Geopara share the cut-out file in metres: the
// contour map in centimetres of the model above keeps the cut-out typed as
// x 2000500 to 2003500 cm, y 200 to 800 cm; Geopara (its extent step) in
// metres on the same grid proposes and draws by hand x 20005 to 20035 m,
// y 2 to 8 m.
TEST_F(ContourExtent, ACutOutOfAMapInCentimetresIsTheSamePlaceForGeoparaInMetres) {
    yes();  // the contour map in centimetres
    type(1108, "2000500");
    type(1109, "2003500");
    type(1111, "200");
    type(1112, "800");
    ok();
    run(mainGrid(4, 1, 10.0f, 20000.0f, 0.0f));
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(read(cutout_), "*   xmin    xmax\n20005.000 20035.000\n*   ymin    ymax\n2.000 8.000\n");
    // Geopara in a new program run, in metres, on the grid of 4 x 1 cells.
    dropLimits();
    GRID::resetPlanExtent();
    GRID::GridDescription& g = GRID::gridDescription();
    g.m = 4;
    g.n = 1;
    g.l = 1;
    g.mx = 5;
    g.ny = 2;
    g.nz = 1;
    g.linesInCentimetres = false;
    for (int32_t i = 1; i <= 5; ++i) g.gx[static_cast<size_t>(i)] = (20000 + 10 * (i - 1)) * 100;
    for (int32_t j = 1; j <= 2; ++j) g.gy[static_cast<size_t>(j)] = 10 * (j - 1) * 100;
    window().shownDialogs.clear();
    no();  // parameter maps in metres
    ok();
    int32_t count = 0, columns = 0, rows = 0, layers = 0, status = -1;
    std::array<double, 4> drawn{};
    GRID::GEOPMAX(count, columns, rows, layers, drawn[0], drawn[1], drawn[2], drawn[3], status);
    ASSERT_EQ(status, 0);
    const auto& d = window().shownDialogs.back();
    EXPECT_EQ(d.text(1108), "20005");
    EXPECT_EQ(d.text(1109), "20035");
    EXPECT_EQ(d.text(1111), "2");
    EXPECT_EQ(d.text(1112), "8");
    EXPECT_EQ(drawn, (std::array<double, 4>{20005.0, 20035.0, 2.0, 8.0}));
}

TEST_F(ContourExtent, ABrokenCutOutFileOrAnEmptyChoiceEndsTheCall) {
    fs::create_directories(cutout_.parent_path());
    EXTENT.cmOutput = 1;
    // Fewer than four lines; a line without numbers.
    for (const char* text : {"*   xmin    xmax\n     100     200\n", "*\nabc def\n*\n1 2\n"}) {
        dropLimits();
        std::ofstream(cutout_) << text;
        ERRORLOGMOD::state().traceback = {};
        run(mainGrid(10, 5, 100.0f));
        EXPECT_GT(status_, 0);
        EXPECT_TRUE(boxShown("I/O-error during read:"));
        EXPECT_TRUE(boxShown("clipsave.dat"));
        EXPECT_EQ(tracebackNames().back(), "isomax");
        EXPECT_EQ(read(cutout_), text) << "the file stays";
    }
    // Cancel returns equal limits: status 4, nothing written.
    fs::remove(cutout_);
    dropLimits();
    cancel();
    run(mainGrid(10, 5, 100.0f));
    EXPECT_EQ(status_, 4);
    EXPECT_FALSE(fs::exists(cutout_));
    // A cut-out file that cannot be written: GEOISOL 30.
    dropLimits();
    fs::remove_all(cutout_.parent_path());
    std::ofstream(cutout_.parent_path()) << "a file in the folder's place";
    ok();
    run(mainGrid(10, 5, 100.0f));
    EXPECT_GT(status_, 0);
    EXPECT_TRUE(boxShown("I/O-error during write:"));
}

// Unattended: the incoming pairs whose two values differ are the limits;
// no dialog, no file.
TEST_F(ContourExtent, CommandLineModeTakesTheGivenLimits) {
    TLV::LAUNCH.titleSkipRequest = true;
    EXTENT.cmOutput = 1;
    run(mainGrid(10, 5, 100.0f), {5.0, 5.0, 20.0, 80.0});
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(window().shownDialogs.empty());
    EXPECT_EQ(extent_, (std::array<double, 4>{0.0, 1000.0, 0.0, 500.0}));
    EXPECT_EQ(limits(), (std::array<double, 4>{0.0, 1000.0, 20.0, 80.0}));
    EXPECT_FALSE(fs::exists(cutout_));
    TLV::LAUNCH.titleSkipRequest = false;
}

// Without main-grid elements and known lines the lines come from the
// project's parameter table (layer 1: the first column gives the y lines,
// the first row the x lines); without a table the dBase layer names the
// last table tried.
TEST_F(ContourExtent, TheParameterTableGivesTheLinesOfARunWithoutMainGridElements) {
    const std::vector<float> refinementOnly = element(1, 1, 1, 1, 5.0f, 5.0f, 10.0f, 10.0f);
    run(refinementOnly);
    EXPECT_GT(status_, 0);
    EXPECT_FALSE(boxTexts().empty());
    EXPECT_EQ(tracebackNames().back(), "isomax");

    const std::vector<dbtest::Field> fields = {{"COM", 'C', 10}, {"IS", 'N', 3}, {"JZ", 'N', 3},
                                               {"MG", 'N', 2},   {"X", 'N', 10, 2}, {"Y", 'N', 10, 2}};
    std::vector<std::vector<std::string>> rows;
    for (int jz = 1; jz <= 2; ++jz)
        for (int is = 1; is <= 3; ++is)
            for (int mg = 1; mg <= 2; ++mg)
                rows.push_back({"", std::to_string(is), std::to_string(jz), std::to_string(mg),
                                std::to_string(1000 + 100 * (is - 1)) + ".00",
                                std::to_string(2000 + 50 * (jz - 1)) + ".00"});
    rows.push_back({"muster", "9", "9", "1", "0.00", "0.00"});
    tooltables::writeTable(folder_ / "database" / "projpar0.dbf", fields, rows);
    no();
    ok();
    run(refinementOnly);
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(std::vector<int32_t>({mainColumns(), mainRows(), mainLayers()}), std::vector<int32_t>({2, 1, 2}));
    EXPECT_EQ(std::vector<int32_t>({mainXLine(1), mainXLine(2), mainXLine(3), mainYLine(1), mainYLine(2)}),
              std::vector<int32_t>({100000, 110000, 120000, 200000, 205000}));
    EXPECT_EQ(extent_, (std::array<double, 4>{1000.0, 1200.0, 2000.0, 2050.0}));
    EXPECT_EQ(main_, 0);
    EXPECT_EQ(r_, 1);
}

// The 1,023 columns and rows that the engine's cell index numbers take their
// lines from the elements (line 1,024 the closing one), the lines beyond the
// magnifier record's tables of 1000 among them; a main grid wider than the
// line tables: GEOISOL 10.
TEST_F(ContourExtent, AGridOfUpTo1023ColumnsOrRowsTakesItsLinesOneMoreIsRefused) {
    struct Case {
        int32_t column, row;
        bool refused;
    };
    for (const Case c : {Case{1023, 1, false}, Case{1, 1023, false}, Case{1000, 1000, false}, Case{1024, 1, true},
                         Case{1, 1024, true}}) {
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.row));
        TLV::resetModelStructure();
        resetExtentState();
        dropLimits();
        window().shownDialogs.clear();
        // One cell of 10 m: its lines at 10 (column - 1) and 10 column m.
        const float x = 10.0f * static_cast<float>(c.column) - 5.0f, y = 10.0f * static_cast<float>(c.row) - 5.0f;
        if (!c.refused) {
            no();  // not in centimetres
            ok();  // the limits as offered
        }
        run(element(0, static_cast<float>(c.column), static_cast<float>(c.row), 1, x, y, 10.0f, 10.0f));
        if (c.refused) {
            EXPECT_GT(status_, 0);
            EXPECT_TRUE(boxShown("Insufficient memory"));
            EXPECT_EQ(tracebackNames().back(), "isomax");
            continue;
        }
        ASSERT_EQ(status_, 0);
        EXPECT_EQ(mainColumns(), c.column);
        EXPECT_EQ(mainRows(), c.row);
        EXPECT_EQ(mainXLine(c.column), 1000 * (c.column - 1));
        EXPECT_EQ(mainXLine(c.column + 1), 1000 * c.column);
        EXPECT_EQ(mainYLine(c.row), 1000 * (c.row - 1));
        EXPECT_EQ(mainYLine(c.row + 1), 1000 * c.row);
        EXPECT_EQ(extent_, (std::array<double, 4>{10.0 * (c.column - 1), 10.0 * c.column, 10.0 * (c.row - 1),
                                                   10.0 * c.row}));
        int32_t width = 0, height = 0;
        EXPECT_TRUE(cellSize(0, c.column, c.row, width, height));
        EXPECT_EQ(width, 1000);
        EXPECT_EQ(height, 1000);
    }
}

}  // namespace
