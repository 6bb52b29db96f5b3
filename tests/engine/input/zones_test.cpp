// Zones and zone factors: the numbering of zone names per kind, the zone
// entries with their boundary nodes, the warnings of the zone table, and
// the identification factor tables with the saved state of an earlier
// identification.
#include <bit>
#include <regex>

#include "foundation/base/fixedtext.h"
#include "engine/input/identification_state.h"
#include "tests/support/input_fixture.h"
#include "foundation/register/model_spool.h"
#include "engine/input/subinp_reader.h"
#include "engine/input/subinp_readers.h"
#include "engine/input/zones.h"

namespace {

namespace fs = std::filesystem;
using projecttest::writeTable;

const std::vector<dbtest::Field>& zoneFields() {
    static const std::vector<dbtest::Field> fields = {
        {"LUPE", 'C', 2},   {"IS", 'N', 4},     {"JZ", 'N', 4},     {"MG", 'N', 3},     {"NAMKF", 'C', 12},
        {"NAMLK", 'C', 12}, {"NAMGW", 'C', 12}, {"NAMNE", 'C', 12}, {"NAMS0", 'C', 12}, {"NAMRA", 'C', 12},
        {"NAMDI", 'C', 12}, {"NAMRE", 'C', 12}, {"NAMRM", 'C', 12}, {"COM", 'C', 10}};
    return fields;
}

// A zone row: magnifier, cell, the names of the kinds given, comment.
struct ZoneRow {
    std::string lupe;
    int is, jz, mg;
    std::array<std::string, 9> names{};
    std::string com = "";
};

class ZoneTest : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        // Magnifier 1 (4 x 6 x 2 cells) is defined, magnifier 2 is not.
        gridWithMagnifier(20, 10, 3, 2, 1, {5, 5, 1}, 4, 6, 2);
        fs::create_directories(saved(""));
    }
    int32_t readZones(const std::vector<ZoneRow>& rows) {
        std::vector<std::vector<std::string>> texts;
        for (const ZoneRow& r : rows) {
            std::vector<std::string> t = {r.lupe, std::to_string(r.is), std::to_string(r.jz),
                                          std::to_string(r.mg)};
            t.insert(t.end(), r.names.begin(), r.names.end());
            t.push_back(r.com);
            texts.push_back(t);
        }
        writeTable(data("demozone.dbf"), zoneFields(), texts);
        oneEntry("#zone", "demozone.dbf");
        int32_t e = 1;
        int32_t status = 0;
        READZONE(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, status);
        return status;
    }
    // The zone entries of "geozone".
    static std::vector<std::array<int32_t, 15>> zoneEntries() {
        std::vector<std::array<int32_t, 15>> entries(static_cast<size_t>(ZONES.entries));
        if (entries.empty()) return entries;
        std::vector<int32_t> words(entries.size() * 15);
        int32_t status = 0;
        MEMRDI(MEMNR("geozone"), words, status);
        for (size_t k = 0; k < entries.size(); ++k)
            std::copy_n(words.begin() + 15 * k, 15, entries[k].begin());
        return entries;
    }
    // Element (zone, kind, part) of "geofakto".
    static float factor(int32_t zone, int32_t kind, int32_t part) {
        std::vector<float> v(1);
        int32_t status = 0;
        MEMRR3(MEMNR("geofakto"), v, zone, zone, kind, kind, part, part, status);
        return v[0];
    }
    // Boundary nodes as the boundary reader leaves them: names and kind codes.
    static void boundaryNodes(const std::vector<std::pair<std::string, int32_t>>& nodes) {
        int32_t status = 0;
        int32_t names = 0;
        int32_t data = 0;
        const int32_t count = static_cast<int32_t>(nodes.size());
        MEMDEF("georbn", 1, 12, count, 0, 0, 0, names, status);
        MEMDEF("georbg", 3, 4, 15, count, 0, 0, data, status);
        std::vector<int32_t> words(15 * nodes.size(), 0);
        for (int32_t j = 1; j <= count; ++j) {
            MEMWC1(names, nodes[static_cast<size_t>(j - 1)].first, j, j, status);
            words[static_cast<size_t>(15 * (j - 1))] = nodes[static_cast<size_t>(j - 1)].second;
        }
        MEMWTI(data, words, status);
        ASSERT_EQ(status, 0);
    }
    void forgetZones() {
        ZONES = ZoneTable{};
        for (const char* name : {"geozone", "geofakto"}) {
            int32_t status = 0;
            if (MEMNR(name) != 0) MEMDEL(MEMNR(name), status);
        }
    }
};

ZoneRow row(const std::string& lupe, int is, int jz, int mg,
            std::initializer_list<std::pair<int, std::string>> names) {
    ZoneRow r{lupe, is, jz, mg};
    for (const auto& [kind, name] : names) r.names[static_cast<size_t>(kind - 1)] = name;
    return r;
}

TEST_F(ZoneTest, NamesAreNumberedPerKindInTableOrder) {
    const int32_t status = readZones({
        row("", 1, 1, 1, {{1, "sand"}, {3, "a"}}),
        row("", 2, 1, 1, {{1, "sand"}, {3, "b"}}),
        row("", 3, 1, 1, {{1, "clay"}, {3, "c"}}),
        row("", 4, 1, 1, {{1, "Sand"}, {3, "d"}}),  // another zone: names keep their case
        row("", 5, 1, 1, {}),                       // no zone at all still gives an entry
        row("1", 4, 6, 2, {{3, "e"}, {9, "longname123"}}),
        row("", 6, 1, 1, {{1, "clay"}}),
    });
    EXPECT_EQ(status, 0) << output();
    EXPECT_EQ(ZONES.count, (std::array<int32_t, 9>{3, 0, 5, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(ZONES.largest, 5);
    EXPECT_EQ(ZONES.total, 9);
    EXPECT_EQ(ZONES.values.size(), 10u);
    EXPECT_EQ(ZONES.name(1, 1), "sand     ");
    EXPECT_EQ(ZONES.name(2, 1), "clay     ");
    EXPECT_EQ(ZONES.name(3, 1), "Sand     ");
    EXPECT_EQ(ZONES.name(4, 1), "         ");  // beyond the kind's count
    EXPECT_EQ(ZONES.name(1, 9), "longname1");  // 9 characters
    const auto entries = zoneEntries();
    ASSERT_EQ(entries.size(), 7u);
    const std::vector<int32_t> kf = {entries[0][4], entries[1][4], entries[2][4], entries[3][4],
                                     entries[4][4], entries[5][4], entries[6][4]};
    EXPECT_EQ(kf, (std::vector<int32_t>{1, 1, 2, 3, 0, 0, 2}));
    EXPECT_EQ(entries[4], (std::array<int32_t, 15>{0, 5, 1, 1}));
    EXPECT_EQ(entries[5], (std::array<int32_t, 15>{1, 4, 6, 2, 0, 0, 5, 0, 0, 0, 0, 0, 1, 0, 0}));
    // Every factor and bound of the 5 x 9 x 3 factors is 1.
    int32_t length = 0;
    int32_t d[4] = {};
    int32_t s = 0;
    MEMDIM(MEMNR("geofakto"), length, d[0], d[1], d[2], d[3], s);
    EXPECT_EQ((std::array<int32_t, 3>{d[0], d[1], d[2]}), (std::array<int32_t, 3>{5, 9, 3}));
    std::vector<float> all(5 * 9 * 3);
    MEMRDR(MEMNR("geofakto"), all, s);
    EXPECT_EQ(all, std::vector<float>(all.size(), 1.0f));
    // Kind-9 names without boundary nodes are reported.
    EXPECT_EQ(occurrences("Boundary condition of second or third kind were not"), 1u);
}

TEST_F(ZoneTest, RowsThatCannotBeTakenAreReported) {
    struct Case {
        const char* what;
        ZoneRow row;
        bool subModel;
        const char* message;  // "" none
        int32_t status;
    };
    const Case cases[] = {
        {"magnifier code unreadable", row("#", 1, 1, 1, {{1, "a"}}), false, "refinement name is unknown", -1},
        {"magnifier above the count", row("5", 1, 1, 1, {{1, "a"}}), false, "refinement name is unknown", -1},
        {"magnifier not defined", row("2", 1, 1, 1, {{1, "a"}}), false, "refinement name is unknown", -1},
        {"magnifier not defined in a sub-model", row("2", 1, 1, 1, {{1, "a"}}), true, "", 0},
        {"column beyond the grid", row("", 21, 1, 1, {{1, "a"}}), false, "Zone data are incorrect.", -1},
        {"layer 0", row("", 1, 1, 0, {{1, "a"}}), false, "Zone data are incorrect.", -1},
        {"row beyond the magnifier", row("1", 1, 7, 1, {{1, "a"}}), false, "Zone data are incorrect.", -1},
        {"cell outside the section", row("", 9, 1, 1, {{1, "a"}}), true, "", 0},
        {"template row",
         [] {
             ZoneRow r = row("", 99, 1, 1, {{1, "a"}});
             r.com = "Muster";
             return r;
         }(),
         false, "", 0},
    };
    for (const Case& c : cases) {
        forgetZones();
        subModel(c.subModel, 8, 10, 3);
        EXPECT_EQ(readZones({c.row}), c.status) << c.what;
        expectRowWarning(c.what, c.message);
        EXPECT_EQ(ZONES.entries, 0) << c.what;
        EXPECT_EQ(ZONES.count[0], 0) << c.what;
    }
}

// A cell given again: every row of it takes effect, one entry each (the
// factors of the multiplying kinds one after the other), and the input
// says so once, an information, with the first row that gives a cell
// again, the cell, its first row and how many cells are given more than
// once (INPUT 3078); the run goes on. The same cell of a magnifier is
// another cell, and a table of one row per cell says nothing.
TEST_F(ZoneTest, ACellGivenAgainIsSaidOnceWithItsRows) {
    struct Case {
        const char* what;
        std::vector<ZoneRow> rows;
        const char* said;  // "" none
    };
    const Case cases[] = {
        {"the same zones", {row("", 3, 2, 1, {{1, "sand"}, {3, "rain"}}), row("", 4, 2, 1, {{1, "clay"}}),
                            row("", 3, 2, 1, {{1, "sand"}, {3, "rain"}})},
         "Table demozone.dbf, record 3: Message 3078 in INPUT : Information: Row 3 of the zone table gives the "
         "cell 3, 2, 1 (magnifier 0) of row 1 again (cells given more than once: 1): the factors of all their "
         "rows apply to them one after the other (for gw, ra and rm the last row's)."},
        {"another kf zone, two cells twice",
         {row("", 3, 2, 1, {{1, "sand"}}), row("", 4, 2, 1, {{1, "clay"}}), row("", 4, 2, 1, {{1, "sand"}}),
          row("", 3, 2, 1, {{1, "clay"}}), row("", 4, 2, 1, {{1, "clay"}})},
         "Table demozone.dbf, record 3: Message 3078 in INPUT : Information: Row 3 of the zone table gives the "
         "cell 4, 2, 1 (magnifier 0) of row 2 again (cells given more than once: 2)"},
        {"the cell of a magnifier", {row("", 3, 2, 1, {{1, "sand"}}), row("1", 3, 2, 1, {{1, "clay"}})}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetZones();
        console_.clear();
        const int32_t counted = inputWarningCount();
        EXPECT_EQ(readZones(c.rows), 0);
        const std::string said = std::regex_replace(output(), std::regex(R"(\s+)"), " ");
        EXPECT_EQ(inputWarningCount(), counted) << said;
        EXPECT_EQ(static_cast<size_t>(ZONES.entries), c.rows.size()) << said;
        if (*c.said == '\0') {
            EXPECT_EQ(said.find("Message 3078"), std::string::npos) << said;
        } else {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_EQ(said.find("Message 3078", said.find("Message 3078") + 1), std::string::npos) << said;
        }
    }
}

TEST_F(ZoneTest, BoundaryNodesOfTheZoneCells) {
    // The node names as the boundary reader builds them: stem, the code
    // character of the magnifier (a blank for the main grid), column and
    // row in 3 places, layer in 2.
    EXPECT_EQ(boundaryNodeName("RIV01", 0, 12, 7, 2), "RIV  12  7 2");
    EXPECT_EQ(boundaryNodeName("RI", 1, 3, 4, 1), "RI !  3  4 1");
    // Column 1000 and layer 100 keep their places, a letter for their first
    // two digits.
    EXPECT_EQ(boundaryNodeName("RIV", 0, 1000, 7, 100), "RIV A00  7A0");
    EXPECT_EQ(boundaryNodeName("RIV", 0, 1023, 1023, 127), "RIV A23A23C7");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int32_t>> nodes;  // empty: no boundary table read
        ZoneRow row;
        int32_t word14, word15;
        size_t warnings;
    };
    const Case cases[] = {
        {"second kind node of a global cell",
         {{"WEL  12  7 2", -5}, {"RIV  12  7 2", -2}},
         row("", 12, 7, 2, {{6, "RIV01"}}),
         2,
         0,
         0},
        {"third kind and river element nodes count too",
         {{"RIV  12  7 2", -9}, {"RIV  12  7 2", -3}},
         row("", 12, 7, 2, {{6, "RIV"}}),
         1,
         0,
         0},
        {"a node of another kind is reported, then the search goes on",
         {{"RIV  12  7 2", -1}, {"RIV  12  7 2", -3}},
         row("", 12, 7, 2, {{6, "RIV"}}),
         2,
         0,
         1},
        {"only a node of another kind", {{"RIV  12  7 2", -1}}, row("", 12, 7, 2, {{6, "RIV"}}), 0, 0, 2},
        {"kind 9 takes the first node of the name",
         {{"BND  12  7 2", -1}, {"BND  12  7 2", -3}},
         row("", 12, 7, 2, {{9, "BND"}}),
         0,
         1,
         0},
        {"the node of a magnifier cell",
         {{"RIV   3  4 1", -2}, {"RIV!  3  4 1", -2}},
         row("1", 3, 4, 1, {{6, "RIVER"}, {9, "RIV"}}),
         2,
         2,
         0},
        {"no node on the cell", {{"RIV  11  7 2", -2}}, row("", 12, 7, 2, {{6, "RIV"}, {9, "RIV"}}), 0, 0, 2},
        {"no boundary table read", {}, row("", 12, 7, 2, {{6, "RIV"}, {9, "RIV"}}), 0, 0, 2},
    };
    for (const Case& c : cases) {
        forgetZones();
        for (const char* name : {"georbn", "georbg"}) {
            int32_t s = 0;
            if (MEMNR(name) != 0) MEMDEL(MEMNR(name), s);
        }
        if (!c.nodes.empty()) boundaryNodes(c.nodes);
        // Missing nodes do not count as a warning of the table.
        EXPECT_EQ(readZones({c.row}), 0) << c.what;
        const auto entries = zoneEntries();
        ASSERT_EQ(entries.size(), 1u) << c.what;
        EXPECT_EQ(entries[0][13], c.word14) << c.what;
        EXPECT_EQ(entries[0][14], c.word15) << c.what;
        EXPECT_EQ(occurrences("Boundary condition of second or third kind were not"), c.warnings)
            << c.what << output();
    }
}

TEST_F(ZoneTest, ManyEntriesKeepTheirOrder) {
    std::vector<ZoneRow> rows;
    for (int k = 0; k < 2500; ++k)
        rows.push_back(row("", 1 + k % 20, 1 + (k / 20) % 10, 1 + k / 200 % 3, {{2, "l"}}));
    EXPECT_EQ(readZones(rows), 0);
    const auto entries = zoneEntries();
    ASSERT_EQ(entries.size(), 2500u);
    EXPECT_EQ(entries.back()[1], 1 + 2499 % 20);
    EXPECT_EQ(entries.back()[3], 1 + 2499 / 200 % 3);
    EXPECT_EQ(entries[1234][1], 1 + 1234 % 20);
    EXPECT_EQ(ZONES.count[1], 1);
}

TEST_F(ZoneTest, MoreThanAThousandNamesOfOneKindEndTheInput) {
    std::vector<ZoneRow> rows;
    for (int k = 1; k <= 1001; ++k) rows.push_back(row("", 1, 1, 1, {{4, "z" + std::to_string(k)}}));
    // 1000 names are read.
    std::vector<ZoneRow> thousand(rows.begin(), rows.end() - 1);
    EXPECT_EQ(readZones(thousand), 0);
    EXPECT_EQ(ZONES.count[3], 1000);
    EXPECT_EQ(ZONES.name(1000, 4), "z1000    ");
    // The 1001st ends the input with an error, no numbering starts again.
    forgetZones();
    const int32_t status = readZones(rows);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Error: More than 1000 zones for  ne  were found."), std::string::npos)
        << output();
    EXPECT_EQ(traceback(), "INPWAR|READZONE|");
    EXPECT_FALSE(ZONES.read);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
}

TEST_F(ZoneTest, ZoneTableIsReadOncePerRun) {
    EXPECT_EQ(readZones({row("", 1, 1, 1, {{1, "a"}})}), 0);
    const int32_t status = readZones({row("", 1, 1, 1, {{1, "b"}})});
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback(), "READZONE|");
    EXPECT_EQ(ZONES.name(1, 1), "a        ");
}

// ---------------------------------------------------------------------------
// Identification factor tables.

class IdentificationTest : public ZoneTest {
  protected:
    void SetUp() override {
        ZoneTest::SetUp();
        // kf zones sand, clay, silt; one recharge zone.
        ASSERT_EQ(readZones({row("", 1, 1, 1, {{1, "sand"}, {3, "rain"}}), row("", 2, 1, 1, {{1, "clay"}}),
                             row("", 3, 1, 1, {{1, "silt"}})}),
                  0);
    }
    int32_t readFactors(int32_t kind, const std::vector<std::vector<std::string>>& rows) {
        writeTable(data("demoide.dbf"),
                   {{"NAME", 'C', 10},
                    {"F", 'N', 10, 4},
                    {"FMIN", 'N', 10, 4},
                    {"FMAX", 'N', 10, 4},
                    {"COM", 'C', 8}},
                   rows);
        // The entry's row of the control data set, as the spool keeps it.
        oneEntry("#kf-ide", "demoide.dbf").record = FIXEDTEXT::fit("#kf-ide        r  kf factors", 64);
        int32_t e = 1;
        int32_t status = 0;
        READIDF(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, kind, status);
        return status;
    }
    // Saves an array of 4-byte words in the saved-run folder under a name.
    void saveArray(const std::string& file, const std::string& name, int32_t rows, int32_t columns,
                   const std::vector<float>& words) {
        int32_t status = 0;
        int32_t index = 0;
        MEMDEF(name, 4, 4, rows, columns, 0, 0, index, status);
        MEMWTR(index, words, status);
        INSTALL.binaryArrayFiles = true;
        MEMOUT(name, saved(file).string(), status);
        MEMDEL(index, status);
        ASSERT_EQ(status, 0);
    }
    // Saves an array in the text form under another stored name, without
    // touching a live array of that name.
    void saveArrayAs(const std::string& file, const std::string& stored, int32_t rows) {
        int32_t status = 0;
        int32_t index = 0;
        MEMDEF("scratch", 4, 4, rows, 1, 0, 0, index, status);
        MEMWTR(index, std::vector<float>(static_cast<size_t>(rows), 7.0f), status);
        INSTALL.binaryArrayFiles = false;
        MEMOUT("scratch", saved(file).string(), status);
        MEMDEL(index, status);
        ASSERT_EQ(status, 0);
        std::string text = fileContent(saved(file));
        text.replace(2, 8, FIXEDTEXT::fit(stored, 8));
        writeContent(saved(file), text);
    }
    static float word(int32_t value) { return std::bit_cast<float>(value); }
    static std::vector<float> packed(const std::string& name, int32_t words) {
        std::vector<int32_t> w(static_cast<size_t>(words));
        MOVCTI(FIXEDTEXT::fit(name, static_cast<size_t>(4 * words)), w, 4 * words);
        std::vector<float> f;
        for (int32_t v : w) f.push_back(word(v));
        return f;
    }
    // A column of pident.geo: kind, name in three words, factor.
    static std::vector<float> saved5(int32_t kind, const std::string& name, float value) {
        std::vector<float> c = {word(kind)};
        const auto n = packed(name, 3);
        c.insert(c.end(), n.begin(), n.end());
        c.push_back(value);
        return c;
    }
};

TEST_F(IdentificationTest, FactorsAndBoundsPerZone) {
    const int32_t status = readFactors(1, {{"sand", "1.2", "0.5", "2.0", ""},
                                           {"clay", "2.0", "0.5", "1.5", ""},  // factor outside its bounds
                                           {"loamysand", "1.0", "0.5", "1.5", ""},  // no such zone
                                           {"sand", "1.3", "0.4", "2.5", ""},  // a later row replaces
                                           {"silt", "9", "9", "9", "muster"}});
    EXPECT_EQ(status, -1);
    // The factor outside its bounds is named with its row, zone, values and
    // table, and clay is not said besides to have no factor.
    const std::string said = std::regex_replace(output(), std::regex(R"(\s+)"), " ");
    EXPECT_NE(said.find("Row 2 of the Kf-identification: the factor 2.00000E+00 of zone clay lies outside its "
                        "bounds 5.00000E-01 to 1.50000E+00, in the table demoide.dbf"),
              std::string::npos)
        << output();
    EXPECT_EQ(said.find("No factor is defined for zone clay"), std::string::npos) << output();
    // The zone is named whole, in the 9 characters that name a zone.
    EXPECT_NE(said.find(" Kf-Identification: Zone loamysand is not defined."), std::string::npos) << output();
    EXPECT_TRUE(IDENTIFICATION.factorTable[0]);
    EXPECT_FALSE(IDENTIFICATION.factorTable[2]);
    EXPECT_EQ(IDENTIFICATION.iterations, 0);
    const float expected[3][3] = {{1.3f, 0.4f, 2.5f}, {1, 1, 1}, {1, 1, 1}};
    for (int32_t z = 1; z <= 3; ++z) {
        for (int32_t part = 1; part <= 3; ++part)
            EXPECT_FLOAT_EQ(factor(z, 1, part), expected[z - 1][part - 1]) << z << " " << part;
    }
    EXPECT_FLOAT_EQ(factor(1, 3, 1), 1.0f);  // other kinds stay
}

// Bounds that no factor can take: a lower bound not above 0 (a factor
// multiplies a parameter) or an upper bound below the lower; each row is
// named with its field (INPUT 3040) and the table ends with a warning.
TEST_F(IdentificationTest, BoundsNoFactorCanTakeAreRefused) {
    ERRORLOGMOD::state().noRepeats = true;  // every refusal shown in full
    struct Case {
        const char* what;
        std::vector<std::string> row;
        const char* field;
    };
    const Case cases[] = {
        {"negative lower bound", {"sand", "1.2", "-0.5", "2.0", ""}, "Field FMIN"},
        {"lower bound 0", {"sand", "1.2", "0", "2.0", ""}, "Field FMIN"},
        {"upper below lower", {"sand", "1.2", "2.0", "0.5", ""}, "Field FMAX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console_.clear();
        EXPECT_EQ(readFactors(1, {c.row}), -1) << output();
        EXPECT_NE(output().find("Message 3040 in INPUT"), std::string::npos) << output();
        EXPECT_NE(output().find(c.field), std::string::npos) << output();
        EXPECT_FLOAT_EQ(factor(1, 1, 1), 1.0f);  // the zone keeps factor and bounds 1
        EXPECT_FLOAT_EQ(factor(1, 1, 2), 1.0f);
    }
}

TEST_F(IdentificationTest, UnknownZoneAloneIsNoWarningOfTheTable) {
    EXPECT_EQ(readFactors(3, {{"rain", "1.0", "1.0", "1.0", ""}, {"snow", "1.2", "0.5", "2.0", ""}}), 0);
    EXPECT_EQ(occurrences("is not defined"), 1u);
}

// A zone of the kind without its row in the table is held out of the
// identification with factor and bounds 1: each is named once (INPUT 953,
// with the kind and the zone), after the rows and with the entry of the
// control data set as the record, and the table ends without the warning
// state, so that the run goes on. The other kinds are not asked for.
TEST_F(IdentificationTest, ZonesWithoutTheirRowAreHeldOutAndNamed) {
    const int32_t counted = inputWarningCount(), ending = endingWarningCount();
    EXPECT_EQ(readFactors(1, {{"clay", "1.2", "0.5", "2.0", ""}}), 0);
    // Both count toward the limit of warnings; neither ends the input.
    EXPECT_EQ(inputWarningCount(), counted + 2);
    EXPECT_EQ(endingWarningCount(), ending);
    EXPECT_EQ(occurrences("No factor is defined for zone"), 2u) << output();
    const std::string said = std::regex_replace(output(), std::regex(R"(\s+)"), " ");
    EXPECT_NE(said.find(" Kf-Identification: No factor is defined for zone sand ."), std::string::npos) << output();
    EXPECT_NE(said.find(" Kf-Identification: No factor is defined for zone silt ."), std::string::npos) << output();
    EXPECT_EQ(output().find("zone clay"), std::string::npos) << output();
    EXPECT_EQ(output().find("zone rain"), std::string::npos) << output();
    EXPECT_NE(output().find("Record: #kf-ide"), std::string::npos) << output();
    EXPECT_FLOAT_EQ(factor(2, 1, 1), 1.2f);
    for (int32_t part = 1; part <= 3; ++part) {
        EXPECT_FLOAT_EQ(factor(1, 1, part), 1.0f);
        EXPECT_FLOAT_EQ(factor(3, 1, part), 1.0f);
    }
}

TEST_F(IdentificationTest, WithoutZonesNothingIsRead) {
    forgetZones();
    EXPECT_EQ(readFactors(1, {{"sand", "1.2", "0.5", "2.0", ""}}), -1);
    EXPECT_NE(output().find("Zones definition is missing."), std::string::npos);
    EXPECT_EQ(MEMNR("geofakto"), 0);
    EXPECT_FALSE(IDENTIFICATION.factorTable[0]);
}

TEST_F(IdentificationTest, SavedIdentificationGoesOn) {
    // Saved factors: sand 3.0 (limited to its upper bound 2.0), clay 0.1
    // (no row: bounds 1) and a factor of another kind.
    std::vector<float> words;
    for (const auto& c : {saved5(1, "sand", 3.0f), saved5(1, "clay", 0.1f), saved5(3, "sand", 5.0f)})
        words.insert(words.end(), c.begin(), c.end());
    saveArray("pident.geo", "pident", 5, 3, words);
    std::vector<float> history(26 * 3);
    for (size_t k = 0; k < history.size(); ++k) history[k] = static_cast<float>(k);
    saveArray("pidguete.geo", "pidguete", 26, 3, history);
    // Clay and silt held at 1 by their rows.
    const std::vector<std::string> clay = {"clay", "1.0", "1.0", "1.0", ""}, silt = {"silt", "1.0", "1.0", "1.0", ""};
    EXPECT_EQ(readFactors(1, {{"sand", "1.2", "0.5", "2.0", ""}, clay, silt}), 0) << output();
    EXPECT_FLOAT_EQ(factor(1, 1, 1), 2.0f);
    EXPECT_FLOAT_EQ(factor(2, 1, 1), 1.0f);
    EXPECT_FLOAT_EQ(factor(1, 1, 2), 0.5f);
    EXPECT_GT(MEMNR("pident"), 0);  // stays
    EXPECT_EQ(MEMNR("pidguete"), 0);
    EXPECT_EQ(IDENTIFICATION.iterations, 3);
    EXPECT_FLOAT_EQ(IDENTIFICATION.history[2][25], 77.0f);

    // The older layout: kind, four characters, factor.
    std::vector<float> old = {word(1)};
    const auto name = packed("clay", 1);
    old.insert(old.end(), name.begin(), name.end());
    old.push_back(0.75f);
    saveArray("pident.geo", "pident", 3, 1, old);
    const std::vector<std::string> sand = {"sand", "1.0", "1.0", "1.0", ""};
    EXPECT_EQ(readFactors(1, {sand, {"clay", "1.0", "0.5", "2.0", ""}, silt}), 0) << output();
    EXPECT_FLOAT_EQ(factor(2, 1, 1), 0.75f);

    // A longer history than the table holds is read as far as it reaches.
    saveArray("pidguete.geo", "pidguete", 26, 300, std::vector<float>(26 * 300, 2.0f));
    EXPECT_EQ(readFactors(1, {sand, {"clay", "1.0", "0.5", "2.0", ""}, silt}), 0) << output();
    EXPECT_EQ(IDENTIFICATION.iterations, kHistoryRecords);
    // Without a history the count starts at 0.
    fs::remove(saved("pidguete.geo"));
    EXPECT_EQ(readFactors(1, {sand, {"clay", "1.0", "0.5", "2.0", ""}, silt}), 0);
    EXPECT_EQ(IDENTIFICATION.iterations, 0);
}

TEST_F(IdentificationTest, ForeignSavedFilesAreRefused) {
    // A file whose array would replace the zone factors, and a history of
    // another layout.
    struct Case {
        const char* what;
        const char* file;
        const char* name;
        int32_t rows;
    };
    const Case cases[] = {
        {"factors holding another array", "pident.geo", "geofakto", 5},
        {"history holding another array", "pidguete.geo", "geozone", 26},
        {"history of another layout", "pidguete.geo", "pidguete", 20},
    };
    for (const Case& c : cases) {
        fs::remove(saved("pident.geo"));
        fs::remove(saved("pidguete.geo"));
        saveArrayAs(c.file, c.name, c.rows);
        const int32_t status = readFactors(1, {{"sand", "1.2", "0.5", "2.0", ""}});
        EXPECT_GT(status, 0) << c.what;
        EXPECT_NE(output().find("does not hold the expected array"), std::string::npos) << c.what << output();
        EXPECT_EQ(traceback().substr(traceback().size() - 8), "READIDF|") << c.what;
        // The zone factors are those of the table, not of the file.
        EXPECT_FLOAT_EQ(factor(1, 1, 1), 1.2f) << c.what;
        EXPECT_FLOAT_EQ(factor(2, 1, 1), 1.0f) << c.what;
        EXPECT_EQ(zoneEntries().size(), 3u) << c.what;
    }
}

}  // namespace
