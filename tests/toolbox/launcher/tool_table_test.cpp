// The tool list: its texts and short names in both languages, the hidden
// entries, the selection dialog, and the start of a tool by its short name
// with the preparation of its graphic block and work-area chunks.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/launcher_fixture.h"
#include "foundation/register/arrays.h"
#include "toolbox/launcher/tlvtools.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

struct Seen {
    int32_t runs = 0;
    size_t chunks[3] = {0, 0, 0};
    int32_t block = 0;
    std::string second;
};
Seen g_seen;

void fake(const ToolArguments& a, int32_t& status) {
    ++g_seen.runs;
    g_seen.chunks[0] = a.chunk1.size();
    g_seen.chunks[1] = a.chunk2.size();
    g_seen.chunks[2] = a.chunk3.size();
    g_seen.second = FIXEDTEXT::trimRight(a.secondFile);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, s = 0;
    MEMDIM(MEMNR(ARR::isoxgraf), length, d1, d2, d3, d4, s);
    g_seen.block = d1;
    status = 0;
}

class ToolTable : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        g_seen = Seen{};
        installation();
        project("proj1");
        enter(root_ / "proj1");
        INSTALL.projectCode = "proj1";
    }
    int32_t shownCount() const {
        int32_t n = 0;
        for (const auto& t : LAUNCH.tools)
            if (!t.hidden) ++n;
        return n;
    }
};

TEST_F(ToolTable, TextsAndShortNamesInBothLanguages) {
    INSTALL.language = 2;
    buildToolTable();
    std::vector<std::string> german;
    for (const auto& t : LAUNCH.tools) german.push_back(t.shortName);
    EXPECT_EQ(LAUNCH.tools[14].text, "Hpgspool: Zusammenf\xFCgen von HP-GL2-Dateien");
    INSTALL.language = 1;
    buildToolTable();
    for (size_t k = 0; k < LAUNCH.tools.size(); ++k) {
        EXPECT_EQ(LAUNCH.tools[k].shortName, german[k]);
        EXPECT_EQ(LAUNCH.tools[k].shortName.size(), 10u);
        EXPECT_EQ(toolNumber(LAUNCH.tools[k].shortName), static_cast<int32_t>(k + 1));
    }
    EXPECT_EQ(LAUNCH.tools[4].shortName, "Geopara_xs");
    EXPECT_EQ(LAUNCH.tools[41].shortName, "Tgb_fort  ");
    EXPECT_EQ(LAUNCH.tools[4].text, "Geopara_xs: Create view from 2D parameter files");
    EXPECT_EQ(toolNumber("Tlvwator"), 40);
    EXPECT_EQ(toolNumber("Nosuch"), 0);
}

TEST_F(ToolTable, HiddenEntries) {
    struct Case {
        std::string folder;       // the project folder under the installation
        std::string table;        // a table in its folder result ("" none)
        bool grid;
        int32_t shown;
        bool vivedede;
    };
    const Case cases[] = {
        {"proj1", "", false, 42, false},
        {"proj1", "projmess.dbf", false, 43, true},
        {"proj1", "projrand.dbf", true, 44, true},
        {"p2", "p2gewa.dbf", false, 43, true},
        {"p2", "p2xgewa.dbf", false, 42, false},
        {"abcdef", "abcdbrun.dbf", false, 43, true},
    };
    for (const auto& c : cases) {
        const fs::path folder = project(c.folder);
        for (const auto& e : fs::directory_iterator(folder / "result")) fs::remove(e.path());
        if (!c.table.empty()) writeContent(folder / "result" / c.table, "x");
        enter(folder);
        TLVCONFIG.ntv2Grid = c.grid;
        buildToolTable();
        EXPECT_EQ(shownCount(), c.shown) << c.folder << " " << c.table;
        EXPECT_EQ(!LAUNCH.tools[40].hidden, c.vivedede) << c.folder << " " << c.table;
        EXPECT_EQ(!LAUNCH.tools[43].hidden, c.grid);
    }
    EXPECT_TRUE(screen().boxes.empty());
}

TEST_F(ToolTable, TheSelectionDialog) {
    buildToolTable();
    const auto names = toolShortNames();
    // Clicking Geopara_xs shows its own text; OK returns it.
    select(1082, 5);
    look([&] { EXPECT_EQ(window().openNow->text(1081), "Geopara_xs: Create view from 2D parameter files"); });
    select(1082, 4);
    // Geosaver and Geopara draw maps, and their texts say so.
    select(1082, 6);
    look([&] { EXPECT_EQ(window().openNow->text(1081), "Geosaver: Draw maps of saved results"); });
    select(1082, 4);
    look([&] { EXPECT_EQ(window().openNow->text(1081), "Geopara: Draw maps of parameter files"); });
    ok();
    EXPECT_EQ(GETSELTOOL("Select tool", names, kToolCount, ""), 4);
    // OK without a click: 0; Cancel and a dialog that cannot be created: -1.
    ok();
    EXPECT_EQ(GETSELTOOL("Select tool", names, kToolCount, ""), 0);
    cancel();
    EXPECT_EQ(GETSELTOOL("Select tool", names, kToolCount, ""), -1);
    refuseDialogs(true);
    EXPECT_EQ(GETSELTOOL("Select tool", names, kToolCount, ""), -1);
    refuseDialogs(false);
    // The default text names the choice.
    ok();
    EXPECT_EQ(GETSELTOOL("Select tool", names, kToolCount, "Tlvwator"), 40);
    // Hidden tools cannot be chosen: the list skips them.
    LAUNCH.tools[0].hidden = true;
    select(1082, 1);
    ok();
    EXPECT_EQ(GETSELTOOL("Select tool", names, kToolCount, ""), 2);
}

TEST_F(ToolTable, TheListShowsEachToolWithItsDescriptionInTheUsersLanguage) {
    struct Case {
        int32_t language, templateId;
        const char* geoisol;  // the third entry
        const char* tlvarea;  // the seventeenth
    };
    const Case cases[] = {
        {1, 214, "Geoisol: Create contour lines", "Tlvarea: Area calculation"},
        {2, 114, "Geoisol: Isolinien ausgeben", "Tlvarea: Fl\xE4" "chenberechnung"},
    };
    for (const auto& c : cases) {
        INSTALL.language = c.language;
        buildToolTable();
        const auto names = toolShortNames();
        // A click on the entry still shows its text and chooses it.
        select(1082, 17);
        ok();
        EXPECT_EQ(GETSELTOOL("Select tool", names, kToolCount, ""), 17) << c.language;
        const auto& list = window().shownDialogs.back();
        EXPECT_EQ(list.templateId, c.templateId);
        const auto items = list.items(1082);
        ASSERT_EQ(items.size(), 42u);
        EXPECT_EQ(items[2], c.geoisol);
        EXPECT_EQ(items[16], c.tlvarea);
        // Every shown entry shows the table's whole text, its short name
        // first.
        size_t k = 0;
        for (const auto& t : LAUNCH.tools) {
            if (t.hidden) continue;
            ASSERT_LT(k, items.size());
            EXPECT_EQ(items[k], FIXEDTEXT::trimRight(t.text)) << k;
            EXPECT_TRUE(items[k].starts_with(FIXEDTEXT::trimRight(t.shortName) + ": ")) << items[k];
            ++k;
        }
    }
}

// The texts that name a table of the project name it with the project's
// table prefix, the first four characters of its code, in both languages;
// the short names stay.
TEST_F(ToolTable, TheTextsNameTheProjectsTables) {
    struct Case {
        const char* code;
        int32_t language;
        const char* tlvisol;   // the 26th entry
        const char* tlvmessz;  // the 29th
        const char* vivedede;  // the 41st
    };
    const Case cases[] = {
        {"proj1", 1, "Tlvisol: Create isolines according to projimas.dbf", "Tlvmessz: Lupe, IS, JZ, MG -> projpest.dbf",
         "Vivedede: Create hydrographs from files projxxxx.dbf"},
        {"example", 2, "Tlvisol: Isolinien gem\xE4\xDF examimas.dbf erstellen",
         "Tlvmessz: Lupe, IS, JZ, MG -> exampest.dbf", "Vivedede: Ganglinien ausgeben, Quelle: ...\\result\\examxxxx.dbf"},
        {"ab", 1, "Tlvisol: Create isolines according to abimas.dbf", "Tlvmessz: Lupe, IS, JZ, MG -> abpest.dbf",
         "Vivedede: Create hydrographs from files abxxxx.dbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        INSTALL.projectCode = FIXEDTEXT::fit(c.code, 8);
        INSTALL.language = c.language;
        buildToolTable();
        EXPECT_EQ(LAUNCH.tools[25].text, c.tlvisol);
        EXPECT_EQ(LAUNCH.tools[28].text, c.tlvmessz);
        EXPECT_EQ(LAUNCH.tools[40].text, c.vivedede);
        EXPECT_EQ(LAUNCH.tools[25].shortName, "Tlvisol   ");
        for (const auto& t : LAUNCH.tools) EXPECT_EQ(t.text.find('{'), std::string::npos) << t.text;
    }
    INSTALL.projectCode = "proj1";
}

TEST_F(ToolTable, StartingAToolByName) {
    openStore(64);
    LAUNCH.normalBlockSize = 1000;
    LAUNCH.hydrographBlockSize = 600;
    for (const char* name : {"Tlvtopal", "Tlvdicht", "Tlvtopas", "Tlvgangp", "Tlcompar"}) registerTool(name, fake);
    std::vector<int64_t> a(10), b(10);
    struct Case {
        const char* name;
        size_t chunks[3];
        int32_t block;
    };
    const Case cases[] = {
        {"Tlvtopal", {1024, 1024, 5000000}, 1000},
        {"Tlvdicht", {32767, 32767, 0}, 1000},
        {"Tlvtopas", {512, 512, 0}, 1000},
        {"Tlvgangp", {0, 0, 0}, 600},
        {"Tlcompar", {0, 0, 0}, 1000},
    };
    for (const auto& c : cases) {
        g_seen = Seen{};
        int32_t status = -1;
        TLVTOOLS(c.name, "/x/file", "/x/second", a, b, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(g_seen.runs, 1) << c.name;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(g_seen.chunks[k], c.chunks[k]) << c.name;
        EXPECT_EQ(g_seen.block, c.block) << c.name;
        EXPECT_EQ(g_seen.second, "/x/second");
        // After the tool the graphic block is gone and the blocks closed.
        EXPECT_EQ(MEMNR(ARR::isoxgraf), 0);
        EXPECT_EQ(AREA::state().depth, 1);
    }
    // A main-loop tool or an unknown name runs nothing, status 0; the arrays
    // stay defined until the store closes.
    for (const char* name : {"Dedadur", "Nosuch"}) {
        int32_t status = -1;
        TLVTOOLS(name, "", "", a, b, status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(MEMNR(ARR::isoxgraf), 0);
    }
    // A tool that this program does not have says so; nothing failed, so
    // nothing goes to the traceback, and the run is marked for exit code 2.
    int32_t status = 1;
    TLVTOOLS("Tlvarea", "", "", a, b, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("The tool Tlvarea is not available in this program."));
    EXPECT_TRUE(traceback().empty());
    EXPECT_TRUE(LAUNCH.toolUnavailable);
}

}  // namespace
