// The contour map tool's entry: the field labels of saved result names, the
// field list and the field names of a choice, then whole passes of the tool
// scripted on the headless window over small saved runs written into the
// project's save folder: the dialogs it shows, the arrays it loads and
// names, what it hands to the contour pipeline (a recorder here; the
// example's session runs the real one), and its messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "toolbox/compose/compose_install.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/display/display_install.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/contour/isoname.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "toolbox/graphics/modstruct.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/launcher/tlvdata.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;
using namespace GEOISOL;

// ---------------------------------------------------------------------------
// Field labels.

TEST(GeoisolLabels, TheRulesOfTheBareName) {
    struct Case {
        const char* bare;
        const char* array;
        bool second;
        const char* label;
        const char* tag;
    };
    const Case cases[] = {
        // Characters 9 and 10 blank: the first 8 characters.
        {"h_123", "h_123", false, "h_123", "  "},
        {"hmax", "hmax", false, "hmax", "  "},
        // An integer label of 8 digits: characters 9 and 10 are digits, and
        // A run in time units: the whole number of units, however long
        // (the date rule below once made 12,345,678 s "h_34568").
        {"h_12345678", "h_123456", false, "h_12345678", "  "},
        {"h_31536000", "h_315360", false, "h_31536000", "  "},
        {"r1-2000000000", "r1-20000", false, "r1-2000000000", "  "},
        // A date before 2000: prefix + yymm + dd.
        {"h_199912.31", "h_199912", false, "h_991231", "  "},
        {"r1199001.15", "r1199001", false, "r1900115", "  "},
        // 2000 and later: the bare name, its day the tag.
        {"h_200512.31", "h_200512", false, "h_200512.31", "31"},
        {"h_202007.01", "h_202007", false, "h_202007.01", "01"},
        {"h_200001.01", "h_200001", false, "h_200001.01", "01"},  // "2000" is not lower than "2000"
        // A running extreme: the trimmed bare name, no tag.
        {"hmax202007.01", "hmax", false, "hmax202007.01", "  "},
        {"hqu_202007.01", "hqu", false, "hqu_202007.01", "  "},
        // The second file of a difference: only "hm" counts.
        {"hqu_202007.01", "hqu", true, "hqu_202007.01", "7."},
        {"hmin202007.01", "hmin", true, "hmin202007.01", "  "},
        // Longer than 20 characters: cut.
        {"h_202007.01_variant_b_long", "h_202007", false, "h_202007.01_variant_", "01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bare);
        const FieldLabel f = fieldLabel(c.bare, c.array, c.second);
        EXPECT_EQ(f.label, FIXEDTEXT::fit(c.label, 20));
        EXPECT_EQ(f.tag, c.tag);
    }
}

TEST(GeoisolLabels, CompanionsReplaceThePrefix) {
    EXPECT_EQ(companionPath("/t/talveron/p/save/", "h_202007.01", "is"), "/t/talveron/p/save/is202007.01");
    EXPECT_EQ(companionPath("/s/", "r1202007.01                     ", "h_"), "/s/h_202007.01");
    EXPECT_EQ(companionPath("/s/", "h_123", "to"), "/s/to123");
}

// ---------------------------------------------------------------------------
// The field list and the names of a choice.

std::vector<std::string> trimmed(const std::vector<std::string>& list) {
    std::vector<std::string> t;
    for (const auto& e : list) t.push_back(FIXEDTEXT::trimRight(e));
    return t;
}

TEST(GeoisolFields, TheSurfaceEntriesOfHeads) {
    using V = std::vector<std::string>;
    EXPECT_EQ(trimmed(fieldList(kHeads, "h_202007.01", "", false, false, 1)),
              (V{"h_202007.01", "GW - surface", "MGWL-bottom", "MGWL-surface"}));
    EXPECT_EQ(trimmed(fieldList(kHeads, "h_202007.01", "", true, false, 1)).back(), "GWL -bottom");
    EXPECT_EQ(trimmed(fieldList(kHeads, "h_202007.01", "", false, true, 1)),
              (V{"h_202007.01", "GW - surface", "MGWL-bottom", "MGWL-surface", "Surface", "min(h,surface)"}));
    EXPECT_EQ(trimmed(fieldList(kHeads, "h_202007.01", "", true, true, 2)),
              (V{"h_202007.01",
                 "GW -Oberfl\xE4"
                 "che",
                 "MGWL-Unterkante", "MGWL-Oberkante", "GWL-Sohle",
                 "Erdoberfl\xE4"
                 "che",
                 "min(h,Erdoberfl)"}));
    EXPECT_EQ(trimmed(fieldList(kHeadDifferences, "h_202007.01", "h_202001.01", true, true, 1)),
              (V{"h_202007.01", "h_202001.01"}));
    EXPECT_EQ(trimmed(fieldList(kHeadDifferences, "h_202007.01", "", true, true, 1)), (V{"h_202007.01"}));
    EXPECT_EQ(trimmed(fieldList(kDensities, "r1202007.01", "", true, true, 1)), (V{"r1202007.01"}));
}

TEST(GeoisolFields, TheNamesOfAChoice) {
    struct Case {
        bool bottom, terrain;
        int32_t v, c;
        const char* first;
        const char* second;
        bool refused;
    };
    const Case cases[] = {
        // Both surfaces: 7 entries.
        {true, true, 1, 0, "h_202007.01", "", false},
        {true, true, 2, 1, "ho202007.01", "h_202007.01", false},
        {true, true, 3, 4, "zu", "zo", false},
        {true, true, 5, 6, "zs", "pavgel", false},
        {true, true, 6, 5, "pavgel", "zs", false},
        {true, true, 7, 0, "he202007.01", "", false},
        {true, true, 1, 7, "h_202007.01", "", true},
        // Terrain only: 6 entries.
        {false, true, 5, 0, "pavgel", "", false},
        {false, true, 6, 0, "he202007.01", "", false},
        {false, true, 1, 5, "h_202007.01", "pavgel", false},
        {false, true, 1, 6, "h_202007.01", "", true},
        // Bottom only: 5 entries.
        {true, false, 5, 2, "zs", "ho202007.01", false},
        {true, false, 1, 5, "h_202007.01", "zs", false},
        // Neither: 4 entries.
        {false, false, 4, 3, "zo", "zu", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + " minus " + std::to_string(c.c) + (c.bottom ? " bottom" : "") +
                     (c.terrain ? " terrain" : ""));
        const auto list = fieldList(kHeads, "h_202007.01", "", c.bottom, c.terrain, 1);
        const FieldChoice f = fieldChoice(kHeads, list, c.v, c.c, c.bottom);
        EXPECT_EQ(f.first, FIXEDTEXT::fit(c.first, 72));
        // Ten places at least, the whole label of the day (h_202007.01, not
        // h_202007.0, which the 15th of the month would share).
        EXPECT_EQ(f.second, FIXEDTEXT::fit(c.second, std::max<size_t>(std::string_view(c.second).size(), 10)));
        EXPECT_EQ(f.refused, c.refused);
    }
    // Other types take the entries.
    const auto list = fieldList(kHeadDifferences, "h_202007.01", "h_202001.01", false, false, 1);
    const FieldChoice d = fieldChoice(kHeadDifferences, list, 2, 1, false);
    EXPECT_EQ(FIXEDTEXT::trimRight(d.first), "h_202001.01");
    EXPECT_EQ(d.second, "h_202007.01");
}

// ---------------------------------------------------------------------------
// Whole passes.

// What the tool handed to the contour pipeline.
struct PipelineCall {
    std::string first, second, tag, bare;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    size_t topologyWords = 0, values = 0;
    int32_t mode = 0, layers = 0;
    bool thinningOff = false;
    // "topology" as the pipeline finds it: its rows and first centre.
    int32_t topologyRows = 0;
    float firstX = 0.0f;  // the centre of its first element
    bool pasci = false;
    std::vector<float> fieldValues, secondValues;
    // The path lines of the time and their times.
    bool walpoint = false, waltim = false;
    int32_t pathTimes = 0;
};
std::vector<PipelineCall> g_calls;

void recorder(const PipelineArguments& a, int32_t& selectionMode, int32_t& status) {
    PipelineCall c;
    c.first = std::string(a.fieldName);
    c.second = std::string(a.secondName);
    c.tag = std::string(a.tag);
    c.bare = std::string(a.bareName);
    c.xmin = a.xmin;
    c.xmax = a.xmax;
    c.ymin = a.ymin;
    c.ymax = a.ymax;
    c.topologyWords = a.topology.size();
    c.values = a.values.size();
    c.mode = selectionMode;
    c.layers = a.mainLayers;
    c.thinningOff = ISOLINE_STATE.thinningOff;
    const int32_t t = MEMNR(ARR::topology);
    if (t != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(t, length, d1, d2, d3, d4, status);
        c.topologyRows = d2;
        std::vector<float> rows(static_cast<size_t>(d1) * static_cast<size_t>(d2));
        MEMRDR(t, rows, status);
        if (rows.size() > 4) c.firstX = rows[4];
    }
    c.pasci = MEMNR(ARR::pasci) != 0;
    c.walpoint = MEMNR(ARR::walpoint) != 0;
    c.waltim = MEMNR(ARR::waltim) != 0;
    c.pathTimes = ISOLINE_STATE.pathTimeCount;
    // The fields under the names the pipeline reads them by.
    for (const auto& [name, values] : {std::pair{GEOISOL::storeName(a.fieldName), &c.fieldValues},
                                       std::pair{GEOISOL::storeName(a.secondName), &c.secondValues}}) {
        const int32_t f = name.empty() ? 0 : MEMNR(name);
        if (f == 0) continue;
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(f, length, d1, d2, d3, d4, status);
        values->resize(static_cast<size_t>(d1));
        MEMRDR(f, *values, status);
    }
    g_calls.push_back(c);
    status = 0;
}

class GeoisolPass : public ToolProjectFixture {
  public:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();
        CONTOUR::install();
        openStore(64);
        save_ = folder_ / "save";
        g_calls.clear();
        TOOLSTATE.pipeline = recorder;
    }
    void TearDown() override {
        g_calls.clear();
        ToolProjectFixture::TearDown();
    }

    // An array file in the save folder.
    void writeReals(const std::string& file, const std::string& name, int32_t d1, int32_t d2,
                    const std::vector<float>& values) {
        int32_t index = 0, status = 0;
        MEMDEF(name, MEMORYMOD::kReal, 4, d1, d2, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWTR(index, values, status);
        ASSERT_EQ(status, 0);
        MEMOUT(name, (save_ / file).string(), status);
        ASSERT_EQ(status, 0);
        MEMDEL(MEMNR(name), status);
    }
    void writeIntegers(const std::string& file, const std::string& name, int32_t d1, int32_t d2,
                       const std::vector<int32_t>& values) {
        int32_t index = 0, status = 0;
        MEMDEF(name, MEMORYMOD::kInteger, 4, d1, d2, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWTI(index, values, status);
        ASSERT_EQ(status, 0);
        MEMOUT(name, (save_ / file).string(), status);
        ASSERT_EQ(status, 0);
        MEMDEL(MEMNR(name), status);
    }

    // A run of 4 x 4 cells of 100 m in one layer from (1000, 2000): the
    // topology of 12 (or 14) reals per element, bottom 10 m, thickness
    // 20 m, terrain 50 m.
    static constexpr int32_t kCells = 16;
    std::vector<float> topology(int32_t columns) const {
        std::vector<float> t;
        for (int32_t r = 1; r <= 4; ++r) {
            for (int32_t c = 1; c <= 4; ++c) {
                const float x = 1000.0f + 100.0f * static_cast<float>(c) - 50.0f;
                const float y = 2000.0f + 100.0f * static_cast<float>(r) - 50.0f;
                const std::vector<float> row = {0.0f,   float(c), float(r), 1.0f, x,    y,     10.0f,
                                                100.0f, 100.0f,   20.0f,    0.0f, 1.0f, 10.0f, 50.0f};
                t.insert(t.end(), row.begin(), row.begin() + columns);
            }
        }
        return t;
    }
    // Heads: 30 + column + row / 10 (one value per element).
    std::vector<float> heads(float offset = 0.0f) const {
        std::vector<float> h;
        for (int32_t r = 1; r <= 4; ++r)
            for (int32_t c = 1; c <= 4; ++c) h.push_back(30.0f + float(c) + float(r) / 10.0f + offset);
        return h;
    }
    void savedRun(int32_t columns = 12) {
        writeReals("topology", ARR::topology, columns, kCells, topology(columns));
        writeReals("h_202007.01", "h_202007", kCells, 0, heads());
    }

    // The user's answers: the isoline type, a file of the list (position
    // in the selector's sorted list), the limits dialog.
    void chooseType(int32_t type) {
        select(1082, type);
        ok();
    }
    void chooseFile(int32_t position) {
        select(1053, position);
        ok();
    }
    void fields(int32_t v, int32_t c = 0) {
        select(1106, v);
        if (c > 0) select(1106, c);
        ok();
    }

    int32_t runTool() {
        int32_t status = -1;
        std::vector<double> w1(1000), w2(1000);
        GEOISOL::GEOISOL(w1, w2, 1000, status);
        return status;
    }

    // The items of the field dialogs shown, in order.
    std::vector<std::vector<std::string>> fieldDialogs() const {
        std::vector<std::vector<std::string>> lists;
        for (const auto& d : const_cast<GeoisolPass*>(this)->window().shownDialogs)
            if (d.templateId == 219 || d.templateId == 119) lists.push_back(trimmed(d.items(1106)));
        return lists;
    }

    fs::path save_;
};

TEST_F(GeoisolPass, TheToolIsToolThreeOfTheList) {
    EXPECT_EQ(TLV::toolNumber("Geoisol"), 3);
    EXPECT_NE(TLV::LAUNCH.routines[2], nullptr);
    EXPECT_EQ(GEOISOL::toolServices().topo1412, &TLV::TOPO1412);
}

TEST_F(GeoisolPass, HeadsWithoutSurfacesOfferFourFields) {
    savedRun(12);
    chooseType(kHeads);
    chooseFile(1);
    ok();  // the limits dialog: the extent
    fields(1);
    fields(4, 3);  // the aquifer's top minus its bottom
    cancel();      // the field dialog: the next pass
    cancel();      // the isoline type: the end
    EXPECT_EQ(runTool(), 0);
    EXPECT_TRUE(window().scriptDone());
    const auto lists = fieldDialogs();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0],
              (std::vector<std::string>{"h_202007.01", "GW - surface", "MGWL-bottom", "MGWL-surface"}));
    ASSERT_EQ(g_calls.size(), 2u);
    const auto& c = g_calls[0];
    EXPECT_EQ(c.first, FIXEDTEXT::fit("h_202007.01", 72));
    EXPECT_EQ(c.second, std::string(8, ' '));
    EXPECT_EQ(c.tag, "01");
    EXPECT_EQ(c.bare, FIXEDTEXT::fit("h_202007.01", 32));
    EXPECT_EQ(c.mode, 1);
    EXPECT_TRUE(c.thinningOff);
    EXPECT_EQ(c.topologyWords, 12u * kCells);
    EXPECT_EQ(c.values, static_cast<size_t>(kCells));
    EXPECT_EQ(c.topologyRows, kCells);
    EXPECT_EQ(c.layers, 1);
    // The extent of the 4 x 4 cells.
    EXPECT_DOUBLE_EQ(c.xmin, 1000.0);
    EXPECT_DOUBLE_EQ(c.xmax, 1400.0);
    EXPECT_DOUBLE_EQ(c.ymin, 2000.0);
    EXPECT_DOUBLE_EQ(c.ymax, 2400.0);
    // The field array under the first 8 characters of the label, as saved.
    EXPECT_EQ(c.fieldValues, heads());
    EXPECT_EQ(FIXEDTEXT::trimRight(g_calls[1].first), "zo");
    EXPECT_EQ(FIXEDTEXT::trimRight(g_calls[1].second), "zu");
    EXPECT_FALSE(g_calls[1].thinningOff);
}

TEST_F(GeoisolPass, BottomAndTerrainFilesOfferSevenFieldsAndTheLimitedHeadIsNoSecondField) {
    savedRun(12);
    writeReals("terrain", "terrain", kCells, 0, std::vector<float>(kCells, 50.0f));
    writeReals("bottom", "zs", kCells, 0, std::vector<float>(kCells, 10.0f));
    chooseType(kHeads);
    chooseFile(1);
    ok();
    fields(1, 7);  // minus min(h,surface): refused, the head alone
    fields(6);
    cancel();
    cancel();
    EXPECT_EQ(runTool(), 0);
    const auto lists = fieldDialogs();
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists[0],
              (std::vector<std::string>{"h_202007.01", "GW - surface", "MGWL-bottom", "MGWL-surface",
                                        "GWL -bottom", "Surface", "min(h,surface)"}));
    EXPECT_TRUE(boxShown("Differenzbildung mit min(h,Erdoberfl"));
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(g_calls[0].first), "h_202007.01");
    EXPECT_TRUE(FIXEDTEXT::isBlank(g_calls[0].second));
    EXPECT_EQ(FIXEDTEXT::trimRight(g_calls[1].first), "pavgel");
    // The terrain moved to "pavgel", the bottom kept under its name.
    EXPECT_NE(MEMNR(ARR::pavgel), 0);
    EXPECT_EQ(MEMNR("terrain"), 0);
    EXPECT_NE(MEMNR("zs"), 0);
    EXPECT_TRUE(TOOLSTATE.bottomLoaded);
    EXPECT_TRUE(TOOLSTATE.terrainLoaded);
}

TEST_F(GeoisolPass, AFourteenColumnTopologyBringsBothSurfaces) {
    savedRun(14);
    chooseType(kHeads);
    chooseFile(1);
    ok();
    fields(5);
    cancel();
    cancel();
    EXPECT_EQ(runTool(), 0);
    const auto lists = fieldDialogs();
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists[0].size(), 7u);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(g_calls[0].first), "zs");
    EXPECT_EQ(g_calls[0].topologyRows, kCells);
    // The converted topology keeps the first 12 columns bit for bit; the
    // bottom and the terrain are arrays of their own.
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
    MEMDIM(MEMNR(ARR::topology), length, d1, d2, d3, d4, status);
    EXPECT_EQ(d1, 12);
    std::vector<float> t(12 * kCells), bottom(kCells), terrain(kCells);
    MEMRDR(MEMNR(ARR::topology), t, status);
    MEMRDR(MEMNR(ARR::divzmn), bottom, status);
    MEMRDR(MEMNR(ARR::pavgel), terrain, status);
    EXPECT_EQ(t, topology(12));
    EXPECT_EQ(bottom, std::vector<float>(kCells, 10.0f));
    EXPECT_EQ(terrain, std::vector<float>(kCells, 50.0f));
}

TEST_F(GeoisolPass, CancelsEndTheToolWithStatusZero) {
    savedRun(12);
    // The isoline type.
    cancel();
    EXPECT_EQ(runTool(), 0);
    // The file selector.
    chooseType(kHeads);
    cancel();
    EXPECT_EQ(runTool(), 0);
    EXPECT_TRUE(g_calls.empty());
    // A pass, then the file selector of the next pass.
    chooseType(kHeads);
    chooseFile(1);
    ok();
    fields(1);
    cancel();
    chooseType(kHeads);
    cancel();
    EXPECT_EQ(runTool(), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(tracebackNames().empty());
}

TEST_F(GeoisolPass, TheMessagesOfAFailedPass) {
    struct Case {
        const char* what;
        std::function<void(GeoisolPass&)> prepare;
        bool limits;  // the limits dialog comes before the failure
        const char* box;
    };
    const Case cases[] = {
        {"no topology", [](GeoisolPass& t) { t.writeReals("h_202007.01", "h_202007", kCells, 0, t.heads()); },
         false, "Error: I/O-error during read:"},
        {"neighbour table of another grid",
         [](GeoisolPass& t) {
             t.savedRun(12);
             t.writeIntegers("divindst", "divindst", 7, kCells + 1,
                             std::vector<int32_t>(7 * (kCells + 1), 0));
         },
         true, "Error: The dimension of the files Topology und Divindst do not mat"},
        {"field of another grid",
         [](GeoisolPass& t) {
             t.writeReals("topology", ARR::topology, 12, kCells, t.topology(12));
             t.writeReals("h_202007.01", "h_202007", kCells + 2, 0, std::vector<float>(kCells + 2, 1.0f));
         },
         true, "Error: Topology does not match with saved piezometric head:"},
        {"topology of 13 columns",
         [](GeoisolPass& t) {
             std::vector<float> thirteen;
             const auto twelve = t.topology(12);
             for (size_t e = 0; e < kCells; ++e) {
                 thirteen.insert(thirteen.end(), twelve.begin() + 12 * e, twelve.begin() + 12 * e + 12);
                 thirteen.push_back(0.0f);
             }
             t.writeReals("topology", ARR::topology, 13, kCells, thirteen);
             t.writeReals("h_202007.01", "h_202007", kCells, 0, t.heads());
         },
         false, "Error: I/O-error during read:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(save_)) fs::remove(e.path());
        TLV::resetModelStructure();
        screen().boxes.clear();
        TLV::CATCLS();
        c.prepare(*this);
        chooseType(kHeads);
        chooseFile(1);
        if (c.limits) ok();
        EXPECT_GT(runTool(), 0);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_TRUE(boxShown(c.box)) << (boxTexts().empty() ? "" : boxTexts().back());
        const auto names = tracebackNames();
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), "geoisol");
        EXPECT_TRUE(g_calls.empty());
    }
}

TEST_F(GeoisolPass, ADensityWhoseHeadHasAnotherLength) {
    writeReals("topology", ARR::topology, 12, kCells, topology(12));
    writeReals("r1202007.01", "r1202007", kCells, 0, std::vector<float>(kCells, 0.5f));
    writeReals("h_202007.01", "h_202007", kCells - 1, 0, std::vector<float>(kCells - 1, 30.0f));
    chooseType(kDensities);
    chooseFile(1);
    ok();
    EXPECT_GT(runTool(), 0);
    EXPECT_TRUE(boxShown("Error: Topology does not match with saved piezometric head:"));
    EXPECT_TRUE(boxShown((save_ / "h_202007.01").string().substr(0, 40)));
}

TEST_F(GeoisolPass, ADensityMapIsOneMapAPassWithItsHead) {
    writeReals("topology", ARR::topology, 12, kCells, topology(12));
    writeReals("r1202007.01", "r1202007", kCells, 0, std::vector<float>(kCells, 0.5f));
    writeReals("h_202007.01", "h_202007", kCells, 0, heads());
    chooseType(kDensities);
    chooseFile(1);
    ok();
    cancel();
    EXPECT_EQ(runTool(), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(g_calls[0].first), "r1202007.01");
    EXPECT_TRUE(fieldDialogs().empty());
    EXPECT_NE(MEMNR(storeName("h_202007.01")), 0);
}

TEST_F(GeoisolPass, HeadDifferencesOfferTheSecondFile) {
    savedRun(12);
    writeReals("h_202001.01", "h_202001", kCells, 0, heads(-1.0f));
    // The selector lists h_202001.01 and h_202007.01; the July file first.
    chooseType(kHeadDifferences);
    chooseFile(2);
    ok();             // limits
    select(1082, 1);  // the second file: the only other one
    ok();
    fields(1, 2);  // July minus January
    cancel();
    cancel();
    EXPECT_EQ(runTool(), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(g_calls[0].first), "h_202007.01");
    EXPECT_EQ(g_calls[0].second, "h_202001.01");
    EXPECT_NE(MEMNR(storeName("h_202001.01")), 0);
    const auto lists = fieldDialogs();
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists[0], (std::vector<std::string>{"h_202007.01", "h_202001.01"}));
    // The second file's question offered the other file only.
    bool offered = false;
    for (const auto& d : window().shownDialogs)
        if ((d.templateId == 214 || d.templateId == 114) && d.text(1080) == "Piezometric head")
            offered = trimmed(d.items(1082)) == std::vector<std::string>{"h_202001.01"};
    EXPECT_TRUE(offered);
}

// A difference of two times of a run in seconds whose labels share their
// first six digits (h_1000000 and h_10000000, both h_100000 in eight
// characters): each is kept under its own name, so that the pipeline finds
// the later heads as the first field and the earlier ones as the second
// (once the second replaced the first, a difference of 0), and a label of
// eleven characters stays whole as the second field (once cut to ten,
// h_100000000 named h_10000000).
TEST_F(GeoisolPass, TheTimesOfADifferenceInSecondsKeepTheirOwnArrays) {
    writeReals("topology", ARR::topology, 12, kCells, topology(12));
    writeReals("h_1000000", "sovh", kCells, 0, heads(-1.0f));
    writeReals("h_10000000", "sovh", kCells, 0, heads());
    writeReals("h_100000000", "sovh", kCells, 0, heads(2.0f));
    // The selector lists h_1000000, h_10000000, h_100000000.
    for (const auto& [file, other, first, second] :
         {std::tuple{2, 1, heads(), heads(-1.0f)}, std::tuple{2, 2, heads(), heads(2.0f)}}) {
        chooseType(kHeadDifferences);
        chooseFile(file);
        ok();                 // limits
        select(1082, other);  // the second file among the others
        ok();
        fields(1, 2);  // the first minus the second
        cancel();      // the field dialog: the next pass
        cancel();      // the kind menu: the end
        g_calls.clear();
        EXPECT_EQ(runTool(), 0);
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(FIXEDTEXT::trimRight(g_calls[0].first), "h_10000000");
        EXPECT_EQ(FIXEDTEXT::trimRight(g_calls[0].second), other == 1 ? "h_1000000" : "h_100000000");
        // (The array files are text: the values as their digits hold them.)
        for (const auto& [got, want] : {std::pair{&g_calls[0].fieldValues, &first}, {&g_calls[0].secondValues, &second}}) {
            ASSERT_EQ(got->size(), want->size());
            for (size_t e = 0; e < want->size(); ++e) EXPECT_NEAR((*got)[e], (*want)[e], 1e-5) << e;
        }
    }
}

TEST_F(GeoisolPass, ASingleHeadFileOfADifferenceIsShownOnceAlone) {
    savedRun(12);
    chooseType(kHeadDifferences);
    chooseFile(1);
    ok();
    cancel();  // the next pass
    EXPECT_EQ(runTool(), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(FIXEDTEXT::isBlank(g_calls[0].second));
    EXPECT_TRUE(fieldDialogs().empty());
}

TEST_F(GeoisolPass, TheCompanionsOfTheTimeGetTheirNames) {
    savedRun(12);
    writeReals("is202007.01", "is202007", 4, 2, std::vector<float>(8, 1.0f));
    writeReals("vx202007.01", "vx202007", kCells, 0, std::vector<float>(kCells, 1e-6f));
    writeReals("vy202007.01", "vy202007", kCells, 0, std::vector<float>(kCells, 2e-6f));
    writeReals("wa202007.01", "walpoin", 5, 3, std::vector<float>(15, 0.0f));
    writeReals("wt202007.01", "waltimer", 4, 2, std::vector<float>(8, 0.0f));
    writeReals("pe202007.01", "pe202007", 2, 3, std::vector<float>(6, 31.0f));
    // The observation-well master of one point.
    {
        int32_t status = 0;
        MESSSTELLEN::ALLOCPEGSTAMM(1, status);
        MESSSTELLEN::PEGSTAMM.record[0].count = 1;
        MESSSTELLEN::PEGSTAMM.record[0].volumes[0] = 6;
        MESSSTELLEN::PEGTYPE2PEGST((save_ / "pegstamm").string(), status);
        ASSERT_EQ(status, 0);
        MESSSTELLEN::resetPoints();
    }
    chooseType(kHeads);
    chooseFile(1);
    ok();
    fields(1);
    cancel();
    cancel();
    EXPECT_EQ(runTool(), 0);
    for (const char* prefix : {"is", "vx", "vy", "pe"})
        EXPECT_NE(MEMNR(storeName(prefix, "h_202007.01")), 0) << prefix;
    EXPECT_EQ(MEMNR("walpoin"), 0);
    EXPECT_EQ(MEMNR("waltimer"), 0);
    EXPECT_TRUE(TOOLSTATE.wellMaster);
    EXPECT_EQ(MESSSTELLEN::PEGSTAMM.record.size(), 1u);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(g_calls[0].pasci) << "the saved gauge values of the time are the gauge layers' texts";
    EXPECT_TRUE(g_calls[0].walpoint);
    EXPECT_TRUE(g_calls[0].waltim);
    EXPECT_EQ(g_calls[0].pathTimes, 4);
    // The next pass starts without the path lines and the gauge texts.
    EXPECT_EQ(MEMNR(ARR::walpoint), 0);
    EXPECT_EQ(MEMNR(ARR::pasci), 0);
    EXPECT_EQ(ISOLINE_STATE.pathTimeCount, 0);
}

TEST_F(GeoisolPass, ARunningExtremeFindsItsOwnTopology) {
    writeReals("topology", ARR::topology, 12, kCells, topology(12));
    writeReals("hmax", "hmax", kCells, 0, heads(2.0f));
    // The per-time topology of the extreme: "to" + the whole bare name,
    // stored under the extreme's name.
    writeReals("tohmax", "tohmax", 12, kCells, topology(12));
    chooseType(kHeads);
    chooseFile(1);
    ok();
    fields(1);
    cancel();
    cancel();
    EXPECT_EQ(runTool(), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(g_calls[0].first), "hmax");
    EXPECT_EQ(g_calls[0].fieldValues, heads(2.0f));
    EXPECT_EQ(MEMNR("tohmax"), 0);
    EXPECT_NE(MEMNR(ARR::topology), 0);
}

TEST_F(GeoisolPass, ASectionWithoutTheSectionViewSaysSoAndGoesOn) {
    savedRun(12);
    chooseType(kHeadSections);
    chooseFile(1);
    ok();
    cancel();
    EXPECT_EQ(runTool(), 0);
    EXPECT_TRUE(boxShown("Information: The step is not available in this program:"));
    EXPECT_NE(boxTexts().back().find("geocut"), std::string::npos) << boxTexts().back();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(GeoisolPass, TheExitCommandEndsTheToolAfterTheMap) {
    savedRun(12);
    chooseType(kHeads);
    chooseFile(1);
    ok();
    look([] { TLV::REQUESTS.exit = true; });
    fields(1);
    EXPECT_EQ(runTool(), 0);
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(window().scriptDone());
    TLV::REQUESTS.exit = false;
}

}  // namespace

namespace {

TEST_F(GeoisolPass, TheDialogsSpeakTheUsersLanguage) {
    savedRun(12);
    for (const int32_t language : {1, 2}) {
        SCOPED_TRACE(language);
        INSTALL.language = language;
        window().shownDialogs.clear();
        chooseType(kHeads);
        chooseFile(1);
        ok();
        cancel();  // the field dialog
        cancel();  // the next pass's type question
        EXPECT_EQ(runTool(), 0);
        const auto& shown = window().shownDialogs;
        ASSERT_GE(shown.size(), 4u);
        const bool en = language == 1;
        EXPECT_EQ(shown[0].templateId, en ? 214 : 114);
        EXPECT_EQ(shown[0].text(1080),
                  en ? "Which isoline type shall be shown?" : "Welcher Isolinientyp soll ausgegeben werden?");
        const std::vector<std::string> english = {"Piezometric heads", "Differences h", "Partial densities",
                                                  "Sections h",        "Sections rho",  "Volume flows"};
        const std::vector<std::string> german = {"Spiegelh\xF6he", "H\xF6hendifferenz", "Partialdichte",
                                                 "Schnitt h",      "Schnitt rho",       "Volumenstrom"};
        EXPECT_EQ(trimmed(shown[0].items(1082)), en ? english : german);
        // The file selector lists the heads only.
        EXPECT_EQ(trimmed(shown[1].items(1053)), std::vector<std::string>{"h_202007.01"});
        const auto& f = shown[3];
        EXPECT_EQ(f.templateId, en ? 219 : 119);
        EXPECT_EQ(f.text(1102), en ? "Available fields:" : "Verf\xFCgbare Felder:");
        EXPECT_EQ(f.text(1104), "minus");
    }
}

}  // namespace

namespace {

TEST_F(GeoisolPass, AProjectCommandAfterAMapShowsTheProjectDialogAndTheTitlePicture) {
    // The viewer that shows the title picture.
    COMPOSE::install();
    DISPLAY::install();
    savedRun(12);
    // The graphic block as the main loop defines it.
    int32_t index = 0, status = 0;
    for (const char* name : {ARR::isoxgraf, ARR::isoygraf}) {
        MEMDEF(name, MEMORYMOD::kDouble, 8, 100000, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
    }
    chooseType(kHeads);
    chooseFile(1);
    ok();
    look([] { TLV::REQUESTS.project = true; });
    fields(1);
    cancel();  // the project dialog: the project stays
    cancel();  // the next pass's isoline type
    EXPECT_EQ(runTool(), 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_FALSE(TLV::REQUESTS.project);
    bool asked = false;
    for (const auto& d : window().shownDialogs) asked |= d.templateId == 202;
    EXPECT_TRUE(asked) << "the project dialog";
    // The title picture went into the graphic block.
    std::vector<double> x(100000);
    MEMRDD(MEMNR(ARR::isoxgraf), x, status);
    EXPECT_TRUE(std::any_of(x.begin(), x.end(), [](double v) { return v != 0.0; }));
    EXPECT_TRUE(window().scriptDone());
}

TEST_F(GeoisolPass, AWorkAreaTooSmallForTheToolsChunks) {
    // The tool's first chunks are taken before it looks at any array: the
    // work area alone, without its store, 2000 words too small for them.
    int32_t status = 0;
    MEMCLS(status);
    ASSERT_EQ(status, 0);
    int64_t free = 0;
    AREAFR(free);
    ASSERT_GT(free, 10000);
    const int32_t n = static_cast<int32_t>(free / 2 + 1000);
    std::vector<double> w1(1000), w2(1000);
    status = -1;
    GEOISOL::GEOISOL(w1, w2, n, status);
    EXPECT_GT(status, 0);
    // 2000 words of 8 bytes: 16000 bytes, 16 kilobytes (rounded up).
    EXPECT_TRUE(boxShown("Error: Insufficient memory - 16 k bytes are missing."))
        << (boxTexts().empty() ? "" : boxTexts().back());
    const auto names = tracebackNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "geoisol");
    EXPECT_TRUE(g_calls.empty());
    AREAFR(free);
    EXPECT_GE(free, 0) << "the tool's block is closed again";
}

}  // namespace

namespace {

TEST_F(GeoisolPass, WithoutSavedWellHeadsTheObservationWellMasterIsReleased) {
    savedRun(12);
    int32_t status = 0;
    MESSSTELLEN::ALLOCPEGSTAMM(1, status);
    MESSSTELLEN::PEGSTAMM.record[0].count = 1;
    MESSSTELLEN::PEGSTAMM.record[0].volumes[0] = 6;
    MESSSTELLEN::PEGTYPE2PEGST((save_ / "pegstamm").string(), status);
    ASSERT_EQ(status, 0);
    MESSSTELLEN::resetPoints();
    chooseType(kHeads);
    chooseFile(1);
    ok();
    fields(1);
    cancel();
    cancel();
    EXPECT_EQ(runTool(), 0);
    EXPECT_FALSE(TOOLSTATE.wellMaster);
    EXPECT_FALSE(MESSSTELLEN::PEGSTAMM.allocated);
    EXPECT_TRUE(MESSSTELLEN::PEGSTAMM.record.empty());
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_FALSE(g_calls[0].pasci);
}

}  // namespace

namespace {

TEST_F(GeoisolPass, TheMessagesInGerman) {
    INSTALL.language = 2;
    savedRun(12);
    writeIntegers("divindst", "divindst", 7, kCells - 1, std::vector<int32_t>(7 * (kCells - 1), 0));
    chooseType(kHeads);
    chooseFile(1);
    ok();
    EXPECT_GT(runTool(), 0);
    EXPECT_TRUE(boxShown("Error: Die Dimensionen von Topology und Divindst passen"))
        << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(boxShown("Speicherzeitpunkt"));
    // The head of a density of another length, and a missing topology.
    for (const auto& e : fs::directory_iterator(save_)) fs::remove(e.path());
    TLV::resetModelStructure();
    writeReals("topology", ARR::topology, 12, kCells, topology(12));
    writeReals("r1202007.01", "r1202007", kCells, 0, std::vector<float>(kCells, 0.5f));
    writeReals("h_202007.01", "h_202007", kCells - 1, 0, std::vector<float>(kCells - 1, 30.0f));
    chooseType(kDensities);
    chooseFile(1);
    ok();
    EXPECT_GT(runTool(), 0);
    EXPECT_TRUE(boxShown("Error: Die Topologie stimmt nicht mit der gesicherten Spiegelh"));
    fs::remove(save_ / "topology");
    chooseType(kDensities);
    chooseFile(1);
    EXPECT_GT(runTool(), 0);
    EXPECT_TRUE(boxShown("Error: I/O-Error w\xE4hrend des Lesens:")) << boxTexts().back();
    EXPECT_TRUE(window().scriptDone());
}

}  // namespace

namespace {

TEST_F(GeoisolPass, ADifferenceWhoseSecondFileHasItsOwnTopology) {
    // The first file has the run's topology only; the second one its own
    // (the same cells 5 km further east).
    savedRun(12);
    writeReals("h_202001.01", "h_202001", kCells, 0, heads(-1.0f));
    std::vector<float> east = topology(12);
    for (size_t e = 0; e < kCells; ++e) east[12 * e + 4] += 5000.0f;
    writeReals("to202001.01", ARR::topology, 12, kCells, east);
    chooseType(kHeadDifferences);
    chooseFile(2);  // July
    ok();
    select(1082, 1);  // January
    ok();
    fields(1, 2);  // July minus January: on July's topology
    fields(2);     // January alone: on its own topology
    cancel();
    cancel();
    EXPECT_EQ(runTool(), 0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].second, "h_202001.01");
    EXPECT_EQ(g_calls[0].topologyRows, kCells);
    EXPECT_FLOAT_EQ(g_calls[0].firstX, 1050.0f);
    EXPECT_EQ(FIXEDTEXT::trimRight(g_calls[1].first), "h_202001.01");
    EXPECT_FLOAT_EQ(g_calls[1].firstX, 6050.0f);
    // The per-time copies went with the pass.
    EXPECT_EQ(MEMNR(storeName("to", "h_202007.01")), 0);
    EXPECT_EQ(MEMNR(storeName("to", "h_202001.01")), 0);
}

}  // namespace
