// A tool that writes into a project leaves a project the engine runs: every
// tool of the box that writes a table or a file of the project runs on a
// copy of the example's run (as its page shows it: from the command line,
// or in the window with its questions answered), and then the engine runs
// that copy. The run ends with status 0, says nothing the example's own
// run does not say, and saves the heads of the example's run value for
// value: none of these tools changes a value the engine computes with
// (Dbftopar carries fields of a parameter table into the same table, the
// others write observation-well keys, points tables, display fields and
// graphic files). The example's run itself is made once for all cases
// (example_run.h); each case's run is a test of its own, so that they run
// side by side.
//
// Every tool of the tool list is named in the table below: run here,
// writing its data through the writers of a tool run here, run with an
// engine's run by another named test, or writing no data of the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "example/runprogram.h"
#include "tests/support/display_fields.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/line_elements.h"
#include "tests/support/saved_array.h"
#include "tests/support/tool_tables.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/launcher/tlvtools.h"
#include "toolbox/program/talveron_install.h"

namespace {

namespace fs = std::filesystem;

constexpr double kX0 = 4590000.0, kY0 = 5710000.0;

// How the table below covers a tool.
enum class Cover {
    Here,       // a case of this test
    Like,       // it writes such data through the same writers as the tool named, a case here
    Elsewhere,  // a run of the engine after the tool in the test named
    NoData,     // it writes no table or file of the project's model
};
struct Coverage {
    const char* tool;
    Cover cover;
    const char* how;  // what it writes, the tool it writes like, or the test that runs it
};

const Coverage kTools[] = {
    {"Dedadur", Cover::NoData, "graphs saved into gangline, ganglinb"},
    {"Duriruzu", Cover::NoData, "hydrograph text tables in gangline, ganglinb"},
    {"Geoisol", Cover::Like, "Tlvisol"},
    {"Geopara", Cover::Like, "Ztopara"},
    {"Geopara_xs", Cover::Like, "Ztopara"},
    {"Geosaver", Cover::NoData, "save/clipsave.dat, maps and their exports"},
    {"Orvantie", Cover::Like, "Ztopara"},
    {"Tlvview", Cover::NoData, "graphic files"},
    {"Asctodbf", Cover::Like, "Tlvtodbf"},
    {"Bohrriss", Cover::NoData, "a completed plot file"},
    {"Co31to99", Cover::Elsewhere, "toolbox_tools_parameters_co31to99_run_test"},
    {"Dbftopar", Cover::Here, "parameter tables"},
    {"Gistolin", Cover::NoData, "line graphics files"},
    {"Grdtodbf", Cover::Like, "Tlvtodbf"},
    {"Hpgspool", Cover::NoData, "a plot sheet"},
    {"Tgb_fort", Cover::Elsewhere, "toolbox_tools_mining_example_session_test (AnEngineRunOfTheChangedProjectStarts)"},
    {"Tlcompar", Cover::NoData, "result/*.cmp"},
    {"Tlktrans", Cover::NoData, "transformed line graphics files"},
    {"Tlvarea", Cover::NoData, "a text table of lengths and areas"},
    {"Tlvclip", Cover::NoData, "clipped line graphics files"},
    {"Tlvdelet", Cover::Here, "the points table's art"},
    {"Tlvdicht", Cover::Here, "a densified line graphics file"},
    {"Tlvdoubl", Cover::Like, "Tlvdelet"},
    {"Tlventzr", Cover::NoData, "a rectified line graphics file"},
    {"Tlvgangp", Cover::NoData, "hydrograph sheets in gangline"},
    {"Tlvgprep", Cover::NoData, "a line graphics file beside its text"},
    {"Tlvinter", Cover::Here, "the points table's z and zexp"},
    {"Tlvisol", Cover::Here, "contour maps in isoline, isoline.cfg"},
    {"Tlvlift", Cover::Here, "a thinned line graphics file"},
    {"Tlvlinvk", Cover::NoData, "a joined line graphics file"},
    {"Tlvmessz", Cover::Here, "the observation wells' keys"},
    {"Tlvpoint", Cover::Here, "save/wascii.txt and wascii.dbf"},
    {"Tlvrwalk", Cover::Here, "save/rwalk.dbf"},
    {"Tlvsatop", Cover::Like, "Ztopara"},
    {"Tlvschl", Cover::Like, "Tlvtodbf"},
    {"Tlvspool", Cover::NoData, "a copy of a line graphics file"},
    {"Tlvtodbf", Cover::Here, "a points table beside the line file"},
    {"Tlvtogis", Cover::NoData, "exports of a graphic file"},
    {"Tlvtopal", Cover::Here, "display fields of the parameter tables"},
    {"Tlvtopar", Cover::Like, "Tlvtopal"},
    {"Tlvtopas", Cover::Like, "Tlvtopal"},
    {"Tlvwator", Cover::Here, "randwert of the boundary table"},
    {"Vivedede", Cover::NoData, "graphs saved into gangline"},
    {"Ztopara", Cover::Here, "w and wexp of the parameter tables"},
};

class ProjectDataRun : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        TLV::installAll();
        data_ = project_ / "talveron" / "example" / "data";
        std::string error;
        reference_ = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
        ASSERT_FALSE(reference_.empty()) << error;
    }
    // The tool as the program's tool list starts it, on the file given (a
    // path in the project), with the work arrays of the tool list.
    int32_t runTool(const std::string& tool, const fs::path& file) {
        const int32_t number = TLV::toolNumber(tool);
        EXPECT_GE(number, 1) << tool;
        if (number < 1) return -1;
        const TLV::ToolRoutine routine = TLV::LAUNCH.routines[static_cast<size_t>(number - 1)];
        EXPECT_NE(routine, nullptr) << tool;
        if (routine == nullptr) return -1;
        std::vector<int64_t> a(TLV::kToolWorkWords), b(TLV::kToolWorkWords);
        const std::string path = file.string();
        TLV::ToolArguments args;
        args.file = path;
        args.a = a;
        args.b = b;
        int32_t status = -1;
        routine(args, status);
        return status;
    }
    // The tool started in the project from the command line, as a user
    // starts it: its exit code.
    int runCommand(const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {TALVERON_PROGRAM};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::string error;
        const int code = regression::runProgram(command, project_, project_ / "tool_console.txt", error);
        EXPECT_EQ(error, "");
        return code;
    }
    // The engine's run of the project after the tool: it ends with 0,
    // says no warning the example's run does not say, and saves the
    // example's heads and its observation wells' heads at every output
    // time.
    void expectTheExamplesRun() {
        std::string error;
        const int code = regression::runProgram({VELDRA_PROGRAM, "run"}, project_, project_ / "run.txt", error);
        const std::string console = fileContent(project_ / "run.txt");
        ASSERT_EQ(code, 0) << error << console.substr(console.size() > 4000 ? console.size() - 4000 : 0);
        const std::string before = fileContent(reference_ / "console.txt");
        for (const char* said : {"Warning", "Error", "INPUT 570"}) {
            const auto count = [&](const std::string& text) {
                size_t n = 0;
                for (size_t at = text.find(said); at != std::string::npos; at = text.find(said, at + 1)) ++n;
                return n;
            };
            EXPECT_EQ(count(console), count(before)) << said << "\n" << console;
        }
        int compared = 0;
        for (const auto& e : fs::directory_iterator(reference_ / "save")) {
            const std::string n = e.path().filename().string();
            if (n.rfind("h_", 0) != 0) continue;
            ASSERT_TRUE(fs::exists(project_ / "save" / n)) << n;
            EXPECT_EQ(SAVEDARRAY::values(project_ / "save" / n), SAVEDARRAY::values(e.path())) << n;
            ++compared;
        }
        EXPECT_GT(compared, 12);
        // The observation wells' heads at every output time, which only
        // wells in their cells give: those of the example's run (the wells'
        // keys Tlvmessz writes are read by the engine here alone).
        ASSERT_TRUE(fs::exists(reference_ / "save" / "gangline.peg"));
        EXPECT_EQ(fileContent(project_ / "save" / "gangline.peg"), fileContent(reference_ / "save" / "gangline.peg"));
    }
    // The characters of a field in each record of a dBase table, read from
    // its bytes by the descriptors of its header.
    static std::vector<std::string> fieldBytes(const fs::path& table, const std::string& field) {
        const std::string bytes = fileContent(table);
        std::vector<std::string> values;
        if (bytes.size() < 32) return values;
        auto u16 = [&](size_t at) { return static_cast<unsigned char>(bytes[at]) + 256 * static_cast<unsigned char>(bytes[at + 1]); };
        const size_t records = u16(4) + 65536 * u16(6);
        const size_t header = u16(8), length = u16(10);
        size_t offset = 1, width = 0;
        for (size_t d = 32; d + 32 <= header && bytes[d] != '\x0D'; d += 32) {
            const std::string name = bytes.substr(d, bytes.find('\0', d) - d);
            const size_t w = static_cast<unsigned char>(bytes[d + 16]);
            if (FIXEDTEXT::lowerCopy(name) == field) {
                width = w;
                break;
            }
            offset += w;
        }
        for (size_t r = 0; width > 0 && r < records; ++r)
            values.push_back(bytes.substr(header + r * length + offset, width));
        return values;
    }
    fs::path data_, reference_;
};

class ProjectDataRunCase;
struct RunCase {
    const char* tool;
    std::function<void(ProjectDataRunCase&)> run;
};

// A case is shown by its tool's name.
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.tool;
}

class ProjectDataRunCase : public ProjectDataRun, public ::testing::WithParamInterface<RunCase> {
  public:
    // The fixture's own helpers, for the cases.
    using ProjectDataRun::cancel;
    using ProjectDataRun::fieldBytes;
    using ProjectDataRun::ok;
    using ProjectDataRun::pressLabelled;
    using ProjectDataRun::runCommand;
    using ProjectDataRun::runTool;
    using ProjectDataRun::select;
    using ProjectDataRun::type;
    using ProjectDataRun::window;
    fs::path project() const { return project_; }
    fs::path data() const { return data_; }
    std::vector<std::string> boxes() const { return boxTexts(); }
};

const RunCase kCases[] = {
    // The observation wells keep their keys in the forms of their fields:
    // the magnifier code from the field's first character, the numbers
    // right-justified; the engine places both wells as before.
    {"Tlvmessz",
     [](ProjectDataRunCase& t) {
         ASSERT_EQ(t.runCommand({"Tlvmessz", "talveron/example/data/exampest.dbf"}), 0)
             << fileContent(t.project() / "tool_console.txt");
         const fs::path wells = t.data() / "exampest.dbf";
         EXPECT_EQ(t.fieldBytes(wells, "lupe"), (std::vector<std::string>{"0 ", "1 "}));
         EXPECT_EQ(t.fieldBytes(wells, "is"), (std::vector<std::string>{"  20", "  15"}));
         EXPECT_EQ(t.fieldBytes(wells, "jz"), (std::vector<std::string>{"  41", "  15"}));
         EXPECT_EQ(t.fieldBytes(wells, "mg"), (std::vector<std::string>{"  1", "  3"}));
     }},
    {"Tlvinter",
     [](ProjectDataRunCase& t) { ASSERT_EQ(t.runCommand({"Tlvinter", "talveron/example/data/examsurv.dbf"}), 0); }},
    {"Tlvwator", [](ProjectDataRunCase& t) { ASSERT_EQ(t.runCommand({"Tlvwator", "result/wa202007.01"}), 0); }},
    {"Tlvisol",
     [](ProjectDataRunCase& t) { ASSERT_EQ(t.runCommand({"Tlvisol", "talveron/example/data/examimas.dbf"}), 0); }},
    {"Tlvpoint", [](ProjectDataRunCase& t) { ASSERT_EQ(t.runCommand({"Tlvpoint", "save/wa202012.31"}), 0); }},
    {"Tlvrwalk", [](ProjectDataRunCase& t) { ASSERT_EQ(t.runCommand({"Tlvrwalk", "save/wa202012.31"}), 0); }},
    // The contour map's extent line densified every 10 m, and the contour
    // lines thinned within 5 m.
    {"Tlvdicht",
     [](ProjectDataRunCase& t) {
         t.type(1002, "10");
         t.ok();
         ASSERT_EQ(t.runTool("Tlvdicht", t.project() / "isoline" / "h20200701_m01.bln"), 0);
         EXPECT_TRUE(fs::exists(t.project() / "isoline" / "h20200701_m01.bll"));
     }},
    {"Tlvlift",
     [](ProjectDataRunCase& t) {
         t.type(1002, "5");
         t.ok();
         ASSERT_EQ(t.runTool("Tlvlift", t.project() / "isoline" / "h20200701_m01.lin"), 0);
         EXPECT_TRUE(fs::exists(t.project() / "isoline" / "h20200701_m01.bll"));
     }},
    // The contour lines' vertices within the map's limits as a points
    // table beside them.
    {"Tlvtodbf",
     [](ProjectDataRunCase& t) {
         t.ok();
         ASSERT_EQ(t.runTool("Tlvtodbf", t.project() / "isoline" / "h20200701_m01.lin"), 0);
         EXPECT_FALSE(tooltables::readWithShapelib(t.project() / "isoline" / "h20200701_m01.dbf").empty());
     }},
    // The survey averaged into the display fields of the main grid's upper
    // aquifer.
    {"Ztopara",
     [](ProjectDataRunCase& t) {
         ASSERT_TRUE(addDisplayFields((t.data() / "exampar0.dbf").string()));
         t.select(1082, 1);  // the mean
         t.ok();
         t.pressLabelled("Yes");
         t.select(1169, 1);  // exampar0.dbf
         t.ok();
         t.select(1106, 1);  // MGWL 1
         t.ok();
         ASSERT_EQ(t.runTool("Ztopara", t.data() / "examsurv.dbf"), 0) << ::testing::PrintToString(t.boxes());
     }},
    // The bottoms, thicknesses, conductivities and recharge of the main
    // grid's table, read by shapelib and carried from a table of their own
    // (keys of the widths the tool takes) into it again, every layer: every
    // number written anew in its field, the blank recharge of the closing
    // row and column as well.
    {"Dbftopar",
     [](ProjectDataRunCase& t) {
         const fs::path source = t.project() / "database" / "cells.dbf";
         fs::create_directories(source.parent_path());
         const std::vector<dbtest::Field> fields = {{"LUPE", 'C', 1},    {"IS", 'N', 3},     {"JZ", 'N', 3},
                                                    {"MG", 'N', 2},      {"ZU", 'N', 8, 2},  {"M1", 'N', 8, 2},
                                                    {"KF1", 'N', 6, 2},  {"GWR", 'N', 6, 1}};
         std::vector<std::vector<std::string>> rows;
         for (const auto& r : tooltables::readWithShapelib(t.data() / "exampar0.dbf"))
             rows.push_back({r.at("lupe"), r.at("is"), r.at("jz"), r.at("mg"), r.at("zu"), r.at("m1"), r.at("kf1"),
                             r.at("gwr")});
         ASSERT_EQ(rows.size(), 61u * 61u * 3u);
         tooltables::writeTable(source, fields, rows);
         for (int32_t field : {1, 2, 3, 4}) t.select(1169, field);  // zu, m1, kf1, gwr
         t.ok();
         t.select(1169, 1);  // exampar0.dbf
         t.ok();
         t.select(1106, 1);
         t.select(1106, 3);  // MGWL 1 to 3
         t.ok();
         ASSERT_EQ(t.runTool("Dbftopar", source), 0) << ::testing::PrintToString(t.boxes());
         EXPECT_TRUE(t.window().scriptDone());
     }},
    // The survey's points against a square zone beside it.
    {"Tlvdelet",
     [](ProjectDataRunCase& t) {
         El zone;
         zone.kind = 1;
         zone.x = {kX0 + 1050.0, kX0 + 1300.0, kX0 + 1300.0, kX0 + 1050.0};
         zone.y = {kY0 + 1050.0, kY0 + 1050.0, kY0 + 1300.0, kY0 + 1300.0};
         writeLineElements((t.data() / "tlvdelet.bln").string(), {zone});
         ASSERT_EQ(t.runTool("Tlvdelet", t.data() / "examsurv.dbf"), 0) << ::testing::PrintToString(t.boxes());
     }},
    // A ditch along a row of the upper aquifer: its length into the
    // display fields of the cells it crosses.
    {"Tlvtopal",
     [](ProjectDataRunCase& t) {
         ASSERT_TRUE(addDisplayFields((t.data() / "exampar0.dbf").string()));
         El ditch;
         ditch.x = {kX0 + 2000.0, kX0 + 2300.0};
         ditch.y = {kY0 + 4050.0, kY0 + 4050.0};
         ditch.colour = 5;
         ditch.text = "ditch";
         writeLineElements((t.project() / "isoline" / "ditches.drw").string(), {ditch});
         t.select(1169, 1);  // exampar0.dbf
         t.ok();
         t.select(1106, 1);  // MGWL 1
         t.ok();
         ASSERT_EQ(t.runTool("Tlvtopal", t.project() / "isoline" / "ditches.drw"), 0)
             << ::testing::PrintToString(t.boxes());
     }},
};

TEST_P(ProjectDataRunCase, TheEngineRunsTheProjectTheToolWroteInto) {
    GetParam().run(*this);
    if (HasFatalFailure()) return;
    expectTheExamplesRun();
}

INSTANTIATE_TEST_SUITE_P(Tools, ProjectDataRunCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RunCase>& i) { return std::string(i.param.tool); });

// Every tool of the tool list is named in the table once, and every tool
// the table runs here has its case.
TEST_F(ProjectDataRun, EveryToolOfTheListIsCoveredOrWritesNoProjectData) {
    std::set<std::string> listed, cases;
    for (const Coverage& c : kTools) {
        EXPECT_TRUE(listed.insert(c.tool).second) << c.tool << " twice";
        EXPECT_GE(TLV::toolNumber(c.tool), 1) << c.tool << " is no tool of the list";
    }
    for (const RunCase& c : kCases) cases.insert(c.tool);
    for (const std::string& shortName : TLV::toolShortNames()) {
        const std::string name = FIXEDTEXT::trimRight(shortName);
        EXPECT_TRUE(listed.count(name)) << name << " is not in the table";
    }
    EXPECT_EQ(listed.size(), TLV::toolShortNames().size());
    for (const Coverage& c : kTools) {
        EXPECT_EQ(cases.count(c.tool) == 1, c.cover == Cover::Here) << c.tool;
        if (c.cover == Cover::Like) {
            EXPECT_TRUE(cases.count(c.how)) << c.tool << " writes like " << c.how;
        }
    }
}

}  // namespace
