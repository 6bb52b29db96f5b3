// Tool Tlvsatop on a small project: a saved result array of the engine's
// form with its topology into the value fields w and wexp of a parameter
// table, cell by cell (the written texts checked by hand against the
// values), the time-dependent topology preferred, the project's flow unit
// applied, and the failures that leave the table as it was. The table is
// read back by shapelib and GDAL.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/parameters/tlvsatop.h"
#include "tests/support/progress_watch.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;
using tooltables::Row;

const std::vector<dbtest::Field> kParameter = {{"LUPE", 'C', 1}, {"IS", 'N', 3}, {"JZ", 'N', 3},
                                                {"MG", 'N', 2},   {"W", 'N', 7, 3}, {"WEXP", 'N', 3}};

// The rows of a parameter table of i columns, j rows and l layers, w 1.5
// and wexp blank in every cell.
std::vector<std::vector<std::string>> grid(int i, int j, int l) {
    return tooltables::gridRows(i, j, l, {"1.500", ""});
}

struct Element {
    float lupe, is, jz, mg, value;
};

class Tlvsatop : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(64);
        save_ = folder_ / "save";
        parameter_ = folder_ / "database" / "projpar0.dbf";
        tooltables::writeTable(parameter_, kParameter, grid(3, 3, 2));
    }
    // Writes the array of the elements' values under the name to the file,
    // and their topology to the topology file, as the engine saves them.
    static void saveRun(const std::string& name, const fs::path& file, const fs::path& topologyFile,
                        const std::vector<Element>& elements) {
        const auto n = static_cast<int32_t>(elements.size());
        int32_t index = 0, status = 0;
        std::vector<float> values, topology;
        for (const auto& e : elements) {
            values.push_back(e.value);
            topology.insert(topology.end(), {e.lupe, e.is, e.jz, e.mg});
        }
        MEMDEF(name, MEMORYMOD::kReal, 4, n, 0, 0, 0, index, status);
        MEMWTR(index, values, status);
        MEMOUT(name, file.string(), status);
        MEMDEL(index, status);
        MEMDEF(ARR::topology, MEMORYMOD::kReal, 4, 4, n, 0, 0, index, status);
        MEMWTR(index, topology, status);
        MEMOUT(ARR::topology, topologyFile.string(), status);
        MEMDEL(index, status);
        ASSERT_EQ(status, 0);
    }
    int32_t run(const fs::path& file) {
        int32_t status = -1;
        TLVSATOP(file.string(), status);
        return status;
    }
    void answers(bool layers = true) {
        select(1169, 1);
        ok();
        if (layers) {
            select(1106, 1);
            select(1106, 2);
            ok();
        }
    }
    fs::path save_, parameter_;
};

const std::vector<Element> kElements = {
    {0, 1, 1, 1, 12.5f},   {0, 2, 1, 1, 15000.0f}, {0, 1, 2, 1, -2.0f}, {0, 2, 2, 1, 0.05f},
    {0, 1, 1, 2, 7.0f},    {0, 3, 1, 1, 99.0f},     {1, 1, 1, 1, 55.0f},
};

// The elements passed over are counted in the singular for one, in both
// languages: the saved run's one element outside the project's grid, and
// with a second one in column 4 (the grid has 3).
TEST_F(Tlvsatop, OneElementOutsideIsSaidAsOne) {
    const std::string table = fileContent(parameter_);
    struct Case {
        int32_t language;
        bool second;
        const char* said;
    };
    const Case cases[] = {
        {1, false, "5 records of projpar0.dbf have been changed, 1 element outside the grid passed over"},
        {1, true, "5 records of projpar0.dbf have been changed, 2 elements outside the grid passed over"},
        {2, false, "In 5 Zeilen von projpar0.dbf wurden Werte eingetragen, 1 Element au\xDF" "erhalb des Gitters"},
        {2, true, "In 5 Zeilen von projpar0.dbf wurden Werte eingetragen, 2 Elemente au\xDF" "erhalb des Gitters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        INSTALL.language = c.language;
        std::vector<Element> elements = kElements;
        if (c.second) elements.push_back({0, 4, 1, 1, 56.0f});
        writeContent(parameter_, table);
        saveRun("hdrs", save_ / "hd202001.01", save_ / "topology", elements);
        screen().boxes.clear();
        answers(&c == cases);
        EXPECT_EQ(run(save_ / "hd202001.01"), 0);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_TRUE(boxShown(c.said)) << testing::PrintToString(boxTexts());
    }
    INSTALL.language = 1;
}

TEST_F(Tlvsatop, SavedValuesIntoTheCells) {
    saveRun("hdrs", save_ / "hd202001.01", save_ / "topology", kElements);
    answers();
    EXPECT_EQ(run(save_ / "hd202001.01"), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxShown("5 records of projpar0.dbf have been changed, 1 element outside the grid passed over"));
    // The texts as written (records: jz, is, mg with mg fastest).
    const auto raw = tooltables::readWithShapelib(parameter_);
    ASSERT_EQ(raw.size(), 18u);
    auto at = [&](int is, int jz, int mg) { return raw[static_cast<size_t>((mg - 1) + 2 * ((is - 1) + 3 * (jz - 1)))]; };
    EXPECT_EQ(at(1, 1, 1).at("w"), "12.500");
    EXPECT_EQ(at(1, 1, 1).at("wexp"), "");
    EXPECT_EQ(at(2, 1, 1).at("w"), "0.1500");
    EXPECT_EQ(at(2, 1, 1).at("wexp"), "+05");
    EXPECT_EQ(at(1, 2, 1).at("w"), "-0.2000");
    EXPECT_EQ(at(1, 2, 1).at("wexp"), "+01");
    EXPECT_EQ(at(2, 2, 1).at("w"), "0.5000");
    EXPECT_EQ(at(2, 2, 1).at("wexp"), "-01");
    EXPECT_EQ(at(1, 1, 2).at("w"), "7.000");
    // A cell without a saved value: blank; the grid's last column and row
    // never change.
    EXPECT_EQ(at(2, 2, 2).at("w"), "");
    EXPECT_EQ(at(3, 1, 1).at("w"), "1.500");
    EXPECT_EQ(at(1, 3, 1).at("w"), "1.500");
    // GDAL reads the values w * 10^wexp.
    ASSERT_TRUE(tooltables::haveGdal());
    const auto gdal = tooltables::readWithGdal(parameter_, folder_);
    auto value = [](const Row& r) {
        const double w = std::stod(r.at("w"));
        return r.at("wexp").empty() ? w : w * std::pow(10.0, std::stod(r.at("wexp")));
    };
    EXPECT_DOUBLE_EQ(value(gdal[2]), 15000.0);
    EXPECT_DOUBLE_EQ(value(gdal[6]), -2.0);
    EXPECT_NEAR(value(gdal[8]), 0.05, 1.0e-12);
}

TEST_F(Tlvsatop, TheTopologyOfTheOutputTimeAndTheFlowUnit) {
    // The time-dependent topology maps the one value to another cell; the
    // array's name holds "q": the project's flow unit m3/d scales it.
    saveRun("qrand", save_ / "qr202001.01", save_ / "to202001.01", {{0, 2, 2, 2, 0.001f}});
    saveRun("other", save_ / "xx", save_ / "topology", {{0, 1, 1, 1, 5.0f}});
    const std::vector<dbtest::Field> control = {{"KEYWORD", 'C', 15}, {"JNR", 'C', 1}, {"DATUM", 'D', 8},
                                                {"UNIT", 'C', 10},    {"INTEGER", 'N', 8}, {"REAL", 'N', 12, 3},
                                                {"COM", 'C', 20}};
    tooltables::writeTable(folder_ / "database" / "proj1.dbf", control, {{"#q-ma", "", "", "m3/d", "", "", ""}});
    answers();
    EXPECT_EQ(run(save_ / "qr202001.01"), 0);
    const auto raw = tooltables::readWithShapelib(parameter_);
    EXPECT_EQ(raw[9].at("w"), "86.400");  // (2, 2, 2): 0.001 m3/s as m3/d
    EXPECT_EQ(raw[0].at("w"), "");
}

TEST_F(Tlvsatop, FailuresLeaveTheTable) {
    const std::string before = fileContent(parameter_);
    // A result of two elements whose topology has one: GEOISOL 90.
    saveRun("hdrs", save_ / "hd3", save_ / "to3", {{0, 1, 1, 1, 1.0f}, {0, 2, 1, 1, 2.0f}});
    saveRun("other", save_ / "zz", save_ / "to3", {{0, 1, 1, 1, 1.0f}});
    EXPECT_EQ(run(save_ / "hd3"), 1);
    EXPECT_TRUE(boxShown("Topology does not match with saved piezometric head:"));
    EXPECT_EQ(fileContent(parameter_), before);
    // The topology given for the result: an array of four values per
    // node is no result, and is said to be none (not a failed write).
    saveRun("hdrs", save_ / "hd4", save_ / "to4", {{0, 1, 1, 1, 1.0f}, {0, 2, 1, 1, 2.0f}});
    TLV::CATCLS();
    EXPECT_EQ(run(save_ / "to4"), 1);
    EXPECT_TRUE(boxShown("The file holds no result array of one value per node:"));
    EXPECT_FALSE(boxShown("I/O-error during write"));
    EXPECT_EQ(fileContent(parameter_), before);
    // A missing result file: its message, the traceback.
    TLV::CATCLS();
    EXPECT_EQ(run(save_ / "nothing"), 1);
    EXPECT_EQ(traceback().back(), "tlvsatop");
    // A parameter record whose is cannot be read (the fifth of eighteen):
    // DBOPEN 10, the table as it was; the update's progress window, in
    // sight when the message came, is out of sight after it.
    auto rows = grid(3, 3, 2);
    rows[4][1] = "x";
    tooltables::writeTable(parameter_, kParameter, rows);
    const std::string damaged = fileContent(parameter_);
    saveRun("hdrs", save_ / "hd1", save_ / "topology", kElements);
    answers();
    TLV::CATCLS();
    MovingStopwatch stopwatch;
    EXPECT_EQ(run(save_ / "hd1"), 1);
    EXPECT_TRUE(boxShown("I/O-error:"));
    expectProgressGoneAfter(screen(), "I/O-error:");
    EXPECT_EQ(fileContent(parameter_), damaged);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"stpupdat", "tlvsatop"}));
}


}  // namespace
