// Every tool of the tool list started from the command line on the
// bundled example's run, without a display and with standard input closed,
// as a user would start it from a shell in the project folder: each of the
// 44 tools on a file of its own kind, on a file that is not there, named
// alone, and on a file of another kind (the example's contour lines). Per
// run the exit status, the lines that say what became of it (the files
// written, the question where it was cancelled, the error that ended it)
// and the files it wrote, found by comparing the project's files before
// and after the run; every file that a "Written:" line names is there,
// relative to the project folder the run started in; a run that did not
// finish writes nothing, and no input file is changed.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <map>
#include <set>

#include "tests/support/example_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/launcher_fixture.h"
#include "tests/support/project_files.h"
#include "tests/support/run_program.h"
#include "tests/support/tool_tables.h"

namespace {

namespace fs = std::filesystem;

using PROJECTFILES::changed;
using PROJECTFILES::Listing;
using PROJECTFILES::listing;

// The files a "Written: " line of the output names (the first four; the
// count of the others after " and ").
std::vector<std::string> namedAsWritten(const std::string& output) {
    std::vector<std::string> names;
    const std::string key = "\nWritten: ";
    for (size_t at = output.find(key); at != std::string::npos; at = output.find(key, at + 1)) {
        const size_t from = at + key.size();
        std::string line = output.substr(from, output.find('\n', from) - from);
        const size_t more = line.find(" and ");
        if (more != std::string::npos) line.resize(more);
        for (size_t start = 0;;) {
            const size_t comma = line.find(", ", start);
            names.push_back(line.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 2;
        }
    }
    return names;
}

// The exit statuses of a run, as the tools' pages give them.
constexpr int kDone = 0;
constexpr int kFailed = 1;  // a failure, or a file that cannot be the tool's input
constexpr int kNotFromTheCommandLine = 2;
constexpr int kCancelled = 3;

// One run: the arguments after the program, its exit status, lines of its
// output in their order, the files it writes (relative to the project),
// and whether it shows a traceback (a tool that failed inside).
struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<std::string> said;
    std::set<std::string> written = {};
    bool traceback = false;
};

// The tools 9 to 44 (started by name) and 1 to 8 (from the tool list), as
// the list has them.
const std::vector<std::string> kNamedTools = {
    "Asctodbf", "Bohrriss", "Co31to99", "Dbftopar", "Gistolin", "Grdtodbf", "Hpgspool", "Tlcompar", "Tlvarea",
    "Tlvclip",  "Tlvdelet", "Tlvdicht", "Tlvdoubl", "Tlventzr", "Tlvgangp", "Tlvgprep", "Tlvinter", "Tlvisol",
    "Tlvlift",  "Tlvlinvk", "Tlvmessz", "Tlvpoint", "Tlvrwalk", "Tlvsatop", "Tlvschl",  "Tlvspool", "Tlvtodbf",
    "Tlvtogis", "Tlvtopal", "Tlvtopar", "Tlvtopas", "Tlvwator", "Vivedede", "Tgb_fort", "Ztopara",  "Tlktrans"};
const std::vector<std::string> kListTools = {"Dedadur",  "Duriruzu", "Geoisol",  "Geopara",
                                             "Geopara_xs", "Geosaver", "Orvantie", "Tlvview"};

class ExampleCommandLine : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        installation();
        std::string error;
        project_ = EXAMPLERUN::exampleProject(VELDRA_PROGRAM, EXAMPLE_PROJECT, root_, error);
        ASSERT_FALSE(project_.empty()) << error;
    }
    fs::path data() const { return project_ / "talveron" / "example" / "data"; }

    // Runs the case in the project folder and checks what it says and
    // writes; the files it wrote stay.
    void expectRun(const Case& c) {
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments[0] + " " +
                                                                    (c.arguments.size() > 1 ? c.arguments[1] : ""));
        const Listing before = listing(project_);
        std::vector<std::string> run = {TALVERON_PROGRAM};
        run.insert(run.end(), c.arguments.begin(), c.arguments.end());
        std::string output;
        EXPECT_EQ(runProgramAlone(run, project_, output), c.exitCode) << output;
        size_t at = 0;
        for (const std::string& line : c.said) {
            at = output.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << "\n" << output;
            at += line.size();
        }
        const std::set<std::string> written = changed(before, listing(project_));
        EXPECT_EQ(written, c.written) << output;
        // Every file named as written is there, named from the folder the
        // run started in, and is one the run wrote; a run that wrote
        // nothing names none.
        for (const std::string& name : namedAsWritten(output)) {
            EXPECT_TRUE(fs::is_regular_file(project_ / name)) << name << "\n" << output;
            EXPECT_EQ(written.count(name), 1u) << name << "\n" << output;
        }
        if (written.empty()) {
            EXPECT_EQ(output.find("Written:"), std::string::npos) << output;
        }
        // A cancelled run says so once, and only a cancelled run.
        const std::string cancelledBy = "Cancelled at: ";
        EXPECT_EQ(output.find(cancelledBy), output.rfind(cancelledBy)) << output;
        EXPECT_EQ(output.find(cancelledBy) != std::string::npos, c.exitCode == kCancelled) << output;
        // A run that was not done is no success, and one that failed before
        // it wrote did not say it did.
        if (c.exitCode != kDone) {
            EXPECT_EQ(output.find(" saved"), std::string::npos) << output;
        }
        EXPECT_EQ(output.find("Traceback") != std::string::npos, c.traceback) << output;
    }

    // The inputs of their kinds that the example's run does not hold: a
    // text of points, a sheet list, a shapefile, an ArcView grid, HP-GL/2
    // plots with their joining markers and a list of them, a hydrograph
    // text, control points, a cut-out area and a mining progress table.
    void inputsOfTheirKinds() {
        fs::create_directories(project_ / "input");
        writeContent(project_ / "input" / "points.txt",
                     "4591000 5712000 97.5\n4592000 5713000 98.0\n4593000 5712500 97.0\n");
        const std::vector<dbtest::Field> sheet = {{"NAME", 'C', 3},     {"LUPE", 'C', 1},    {"IS", 'N', 3},
                                                  {"JZ", 'N', 3},       {"MG", 'N', 2},      {"NAMEGANG", 'C', 12},
                                                  {"HMIN", 'N', 8, 2},  {"HMAX", 'N', 8, 2}, {"DH", 'N', 8, 2},
                                                  {"QMIN", 'N', 10, 2}, {"QMAX", 'N', 10, 2}, {"DQ", 'N', 10, 2}};
        const std::vector<std::string> zeros(6, "0");
        auto row = [&](std::vector<std::string> key) {
            key.insert(key.end(), zeros.begin(), zeros.end());
            return key;
        };
        tooltables::writeTable(project_ / "sheets.dbf", sheet,
                               {row({"brn", "1", "10", "12", "0", "wells"}), row({"brn", "1", "20", "12", "0", "wells"}),
                                row({"brn", "1", "15", "20", "0", "wells"}), row({"brn", "1", "10", "12", "0", "w1"}),
                                row({"spl", "", "21", "41", "1", "fixed"})});
        // A river as a line shapefile with its table.
        {
            const std::string base = (project_ / "isoline" / "river").string();
            SHPHandle shp = SHPCreate(base.c_str(), SHPT_ARC);
            ASSERT_NE(shp, nullptr);
            double x[2] = {4591000.0, 4593000.0}, y[2] = {5712000.0, 5714000.0};
            SHPObject* line = SHPCreateSimpleObject(SHPT_ARC, 2, x, y, nullptr);
            SHPWriteObject(shp, -1, line);
            SHPDestroyObject(line);
            SHPClose(shp);
            DBFHandle dbf = DBFCreate(base.c_str());
            ASSERT_NE(dbf, nullptr);
            DBFAddField(dbf, "NAME", FTString, 10, 0);
            DBFWriteStringAttribute(dbf, 0, 0, "fls");
            DBFClose(dbf);
        }
        // A road as a DXF drawing and the list that names it.
        writeContent(project_ / "isoline" / "roads.dxf",
                     "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nroads\n10\n4591000\n20\n5712000\n11\n4593000\n21\n"
                     "5714000\n0\nENDSEC\n0\nEOF\n");
        writeContent(project_ / "isoline" / "roads.inf", "roads.dxf Blatt\r\n");
        // The contour grid's heads as an ArcView grid: 3 by 2 cells of
        // 1000 m.
        writeContent(project_ / "isoline" / "heads.asc",
                     "ncols 3\nnrows 2\nxllcorner 4591000\nyllcorner 5712000\ncellsize 1000\nNODATA_value -9999\n"
                     "98.5 98.0 97.5\n99.0 98.5 98.0\n");
        // Two plots, each with its two joining markers, and their list.
        fs::create_directories(project_ / "plots");
        writeContent(project_ / "plots" / "a.gl2", "IN;\r\nMG(;)\r\nPD;PA0,0;\r\nMG(;)\r\nPG;\r\n");
        writeContent(project_ / "plots" / "b.gl2", "IN;\r\nMG(;)\r\nPD;PA10,10;\r\nMG(;)\r\nPG;\r\n");
        writeContent(project_ / "plots" / "sheet.inf", "a.gl2\r\nb.gl2\r\n");
        writeContent(project_ / "isoline" / "gwm1.txt", "Datum h\n01.01.2020 98.50\n01.02.2020 98.40\n");
        writeContent(project_ / "isoline" / "tlventzr.dat",
                     "4590000 5710000 0 0\n4596000 5710000 0 6000\n4596000 5716000 -6000 6000\n"
                     "4590000 5716000 -6000 0\nbinary\n");
        writeContent(project_ / "isoline" / "middle.clp",
                     "    5   1 0.00000E+00   2   0   1\n  4595200  5712900\n  4593200  5714900\n"
                     "  4591200  5712900\n  4593200  5710900\n  4595200  5712900\n");
        // The pit's three fronts of Tgb_fort's page.
        const std::vector<dbtest::Field> tgbf = {
            {"NAME", 'C', 12},    {"DATUM", 'D', 8},    {"A_EBENE", 'N', 8, 2}, {"KF1", 'N', 5, 2},
            {"X1", 'N', 12, 2},   {"Y1", 'N', 12, 2},   {"X2", 'N', 12, 2},     {"Y2", 'N', 12, 2},
            {"X3", 'N', 12, 2},   {"Y3", 'N', 12, 2},   {"COM", 'C', 20}};
        tooltables::writeTable(
            data() / "examtgbf.dbf", tgbf,
            {{"pit", "20150101", "85", "0", "4592000", "5712000", "4592000", "5714000", "", "", "front"},
             {"pit", "20160701", "75", "0", "4592400", "5712000", "4592500", "5713000", "4592400", "5714000", "front"},
             {"pit", "20180101", "65", "0", "4592900", "5712000", "4593000", "5713000", "4592900", "5714000",
              "front"}});
    }

    fs::path project_;
};

TEST_F(ExampleCommandLine, EveryToolOnAFileOfItsKind) {
    inputsOfTheirKinds();
    const std::string survey = "talveron/example/data/examsurv.dbf";
    const std::string lines = "isoline/h20200701_m01.lin";
    const std::string cancelledBy = "Cancelled at: ";
    const std::vector<unsigned char> boundary = fileBytes(data() / "examrabe.dbf");
    const Case cases[] = {
        // Work without a question: the tool's own line names what it
        // wrote, or "Written:" does.
        {{"Tlvspool", lines}, kDone, {"isoline/h20200701_m01.blb saved"}, {"isoline/h20200701_m01.blb"}},
        {{"Tlvlinvk", lines}, kDone, {"isoline/h20200701_m01.liv saved"}, {"isoline/h20200701_m01.liv"}},
        {{"Tlventzr", lines}, kDone, {"Control point 4:", "isoline/h20200701_m01.blb saved"},
         {"isoline/h20200701_m01.blb"}},
        {{"Tlvclip", "isoline/middle.clp", lines}, kDone,
         {"Written: isoline/h20200701_m01i.lin, isoline/h20200701_m01a.lin\n"},
         {"isoline/h20200701_m01i.lin", "isoline/h20200701_m01a.lin"}},
        // The sheets; the marker and the lock file of the turn on the
        // hydrograph files go with the turn.
        {{"Tlvgangp", "sheets.dbf", "eps lin"}, kDone,
         {"3 files saved", "3 files saved", "Written: gangline/wells.eps, gangline/w1.eps, gangline/fixed.eps, "},
         {"gangline/wells.eps", "gangline/w1.eps", "gangline/fixed.eps", "gangline/wells.lin", "gangline/w1.lin",
          "gangline/fixed.lin"}},
        {{"Tlvgangp", "sheets.dbf", "gl2"}, kDone,
         {"3 files saved", "Written: gangline/wells.gl2, gangline/w1.gl2, gangline/fixed.gl2\n"},
         {"gangline/wells.gl2", "gangline/w1.gl2", "gangline/fixed.gl2"}},
        // The object file of every sheet asks for its limits, which
        // nobody answers: nothing written, cancelled there.
        {{"Tlvgangp", "sheets.dbf", "tlo"}, kCancelled,
         {cancelledBy + "The limits of the time graph (time and value axes)"}},
        // No type given: the type is asked for.
        {{"Tlvgangp", "sheets.dbf"}, kCancelled, {cancelledBy + "Select output type"}},
        {{"Bohrriss", "gangline/w1.gl2"}, kDone, {"gangline/w1.gls saved"}, {"gangline/w1.gls"}},
        {{"Hpgspool", "plots/sheet.inf"}, kDone, {"plots/sheet.gls saved"}, {"plots/sheet.gls"}},
        {{"Tlvgprep", "isoline/gwm1.txt"}, kDone, {"isoline/gwm1.lin saved"}, {"isoline/gwm1.lin"}},
        {{"Tlvpoint", "save/wa202012.31"}, kDone, {"save/wascii.txt (and *.dbf) saved"},
         {"save/wascii.txt", "save/wascii.dbf"}},
        {{"Tlvrwalk", "save/wa202012.31"}, kDone, {"save/rwalk.dbf saved"}, {"save/rwalk.dbf"}},
        {{"Tlvmessz", "talveron/example/data/exampest.dbf"}, kDone,
         {"2 observation wells assigned", "Written: talveron/example/data/exampest.dbf\n"},
         {"talveron/example/data/exampest.dbf"}},
        // Nothing to change: said, nothing written, done.
        {{"Tlvinter", survey}, kDone, {"examsurv.dbf: 0 records have been changed"}},
        {{"Tlvwator", "result/wa202007.01"}, kDone, {"0 records of examrabe.dbf have been changed"}},
        // The mining progress of the table given: its three tables; the
        // example's boundary table has no field datum_tgb, so it is not
        // updated (neither it nor a .bak changes).
        {{"Tgb_fort", "talveron/example/data/examtgbf.dbf"}, kDone,
         {"Field datum_tgb not found,", "update examrabe.dbf is impossible.",
          "Written: talveron/example/data/tgbfparz.dbf, talveron/example/data/tgbfrast.dbf, "
          "talveron/example/data/tgbfrabe.dbf\n"},
         {"talveron/example/data/tgbfparz.dbf", "talveron/example/data/tgbfrast.dbf",
          "talveron/example/data/tgbfrabe.dbf"}},
        // Again: "overwrite?" has no answer with the input closed; nothing
        // is replaced.
        {{"Tgb_fort", "talveron/example/data/examtgbf.dbf"}, kCancelled,
         {cancelledBy + "File tgbfparz.dbf exists, overwrite?"}},
        // The tools that ask before they work: the first question without
        // an answer ends them, and they say where.
        {{"Asctodbf", "input/points.txt"}, kCancelled, {cancelledBy + "Select interpolation type"}},
        {{"Ztopara", survey}, kCancelled, {cancelledBy + "Select interpolation type"}},
        {{"Dbftopar", "result/error.dbf"}, kCancelled, {cancelledBy + "Field selection"}},
        {{"Gistolin", "isoline/river.shp"}, kCancelled, {cancelledBy + "File save as: *.lin"}},
        // A list names its own outputs: its one question, ASCII or binary,
        // takes its default without a display, and the list converts.
        {{"Gistolin", "isoline/roads.inf"}, kDone, {"isoline/roads.lin saved"}, {"isoline/roads.lin"}},
        {{"Grdtodbf", "isoline/heads.asc"}, kCancelled, {cancelledBy + "File save as: *.dbf"}},
        {{"Tlvarea", lines}, kCancelled,
         {"The lines have 25 a total length of 1.46983E+05 m", cancelledBy + "File save as: *.txt"}},
        {{"Tlvdelet", survey}, kCancelled, {cancelledBy + "File open: *.bln"}},
        {{"Tlvdicht", "isoline/h20200701_m01.bln"}, kCancelled,
         {cancelledBy + "Please choose the distance (0.01...1000)"}},
        {{"Tlvdoubl", survey}, kCancelled, {cancelledBy + "Double point distance (0.001...1000)"}},
        {{"Tlvlift", lines}, kCancelled, {cancelledBy + "Select the distance (1...1000)"}},
        {{"Tlvsatop", "save/h_202007.01"}, kCancelled, {cancelledBy + "Select parameter datasets"}},
        {{"Tlvtodbf", lines}, kCancelled, {cancelledBy + "The limits of the map (xmin, xmax, ymin, ymax)"}},
        {{"Tlvtogis", "isoline/h20200701_m01.tlv"}, kCancelled, {cancelledBy + "File save as: *.tlv"}},
        {{"Tlvtopal", lines}, kCancelled, {cancelledBy + "Select from available files"}},
        {{"Tlvtopar", "isoline/h20200701_m01.bln"}, kCancelled, {cancelledBy + "Select from available files"}},
        {{"Tlcompar", "save/h_202007.01"}, kCancelled, {cancelledBy + "TALVERON project selection"}},
        // What the example does not have: a section model, surveyed river
        // sections, a database folder of that name, the grid of the datum
        // shift; each named by the tool's message.
        {{"Tlvtopas", "isoline/h20200701_m01.bln"}, kFailed,
         {"Error: No file for cross section parameters was found."}, {}, true},
        {{"Tlvschl", "result/error.dbf"}, kFailed, {"Error: I/O-error during read:", "result/error.dbf"}, {}, true},
        // The run's table of statistics is no result table of observation
        // points.
        {{"Vivedede", "result/error.dbf"},
         kFailed,
         {"Error: The table is no result table of observation points", "result/error.dbf"},
         {},
         true},
        {{"Co31to99", "talveron/example/data"}, kFailed, {"Directory is incorrect:", "./talveron/example/data"}, {},
         true},
        {{"Tlktrans", lines}, kFailed, {"Error: The grid file of the datum shift is missing:", "beta2007.gsb"}, {},
         true},
        // The viewer, named or not: nothing can be shown without a display;
        // the measured-values tool's table alone needs the window.
        {{"Tlvview", lines}, kCancelled, {cancelledBy + lines + " (the window has no display)"}},
        {{"isoline/h20200701_m01.tlv"}, kCancelled,
         {cancelledBy + "isoline/h20200701_m01.tlv (the window has no display)"}},
        {{survey}, kFailed, {"Error: The tool works in the window, which needs a display:", "Orvantie"}},
    };
    std::set<std::string> covered;
    for (const auto& c : cases) {
        expectRun(c);
        if (!c.arguments.empty()) covered.insert(c.arguments[0]);
    }
    // The map list's map, written anew: its earlier files go first, so
    // that the run writes them rather than asking to replace them. The
    // tool names its maps itself; its scratch files stay in tmp.
    // (The project's contour-output settings add its path lines, .wlk.)
    for (const char* ext : {".lin", ".tlv", ".grd", ".bln", ".peg", ".wlk"})
        fs::remove(project_ / "isoline" / ("h20200701_m01" + std::string(ext)));
    expectRun({{"Tlvisol", "talveron/example/data/examimas.dbf"}, kDone, {"1 isoline map saved"},
               {"isoline/h20200701_m01.bln", "isoline/h20200701_m01.grd", "isoline/h20200701_m01.lay",
                "isoline/h20200701_m01.lin", "isoline/h20200701_m01.peg", "isoline/h20200701_m01.tlv",
                "isoline/h20200701_m01.wlk", "tmp/iso.bln", "tmp/iso.lin", "tmp/iso.peg", "tmp/iso.wlk"}});
    covered.insert("Tlvisol");
    // The tools of the tool list from the command line: tools 1 to 8 start
    // from the list (Tlvview above with its graphic, Orvantie with its
    // table alone).
    for (const std::string& tool : kListTools) {
        if (tool == "Tlvview") continue;
        expectRun({{tool, survey}, kNotFromTheCommandLine,
                   {"Error: This tool starts from the tool list (File, Tool... ):", tool}});
        covered.insert(tool);
    }
    covered.insert("Orvantie");
    for (const auto& list : {kNamedTools, kListTools})
        for (const std::string& tool : list) EXPECT_EQ(covered.count(tool), 1u) << tool << " has no case";
    EXPECT_EQ(kNamedTools.size() + kListTools.size(), 44u);
    // The boundary table that Tgb_fort could not update is as it was, and
    // no copy of it was made.
    EXPECT_EQ(fileBytes(data() / "examrabe.dbf"), boundary);
    EXPECT_FALSE(fs::exists(data() / "examrabe.dbf.bak"));
}

TEST_F(ExampleCommandLine, EveryToolOnAFileThatIsNotThere) {
    // One line that names the file and why, before the tool starts (so no
    // traceback), the failure status, nothing written.
    const std::string said = "Error: The file named on the command line does not exist:";
    for (const std::string& tool : kNamedTools) {
        expectRun({{tool, "isoline/nosuch.lin"}, kFailed, {said, "isoline/nosuch.lin"}});
    }
    expectRun({{"Tlvview", "isoline/nosuch.lin"}, kFailed, {said, "isoline/nosuch.lin"}});
    expectRun({{"isoline/nosuch.tlv"}, kFailed, {said, "isoline/nosuch.tlv"}});
    // The second file of the two tools that take one.
    expectRun({{"Tlvclip", "isoline/h20200701_m01.bln", "isoline/nosuch.lin"}, kFailed, {said, "isoline/nosuch.lin"}});
    expectRun({{"Tlcompar", "save/h_202007.01", "save/nosuch.01"}, kFailed, {said, "save/nosuch.01"}});
    // A folder is no file of any tool's.
    expectRun({{"Tlvarea", "isoline"}, kFailed, {"Error: The file named on the command line is a folder:", "isoline"}});
}

TEST_F(ExampleCommandLine, EveryToolNamedAloneNeedsAFileOrAWindow) {
    for (const std::string& tool : kNamedTools)
        expectRun({{tool}, kFailed, {"Error: The tool needs a file or a window; without a display it runs", tool}});
    for (const std::string& tool : kListTools)
        expectRun({{tool}, kFailed, {"Error: The tool works in the window, which needs a display:", tool}});
    // Nothing asked: the program reads its configuration and ends.
    expectRun({{}, kDone, {}});
}

TEST_F(ExampleCommandLine, TheSavedLineNamesTheFileFromTheProjectFolder) {
    // However the file is given (from the project folder, with "./",
    // absolute, from a folder below the project) the line names it by its
    // path from the project folder; a name with an umlaut is shown once in
    // the terminal's UTF-8, not converted a second time ("MÃ¼hle").
    const std::string umlaut = "M\xC3\xBChle";
    fs::copy_file(project_ / "isoline" / "h20200701_m01.lin", project_ / "isoline" / (umlaut + ".lin"));
    struct Given {
        std::string argument;
        fs::path folder;
        std::string stem;
    };
    const Given cases[] = {
        {"isoline/h20200701_m01.lin", project_, "h20200701_m01"},
        {"./isoline/h20200701_m01.lin", project_, "h20200701_m01"},
        {(project_ / "isoline" / "h20200701_m01.lin").string(), project_, "h20200701_m01"},
        {"h20200701_m01.lin", project_ / "isoline", "h20200701_m01"},
        {"./h20200701_m01.lin", project_ / "isoline", "h20200701_m01"},
        {"isoline/" + umlaut + ".lin", project_, umlaut},
        {"./" + umlaut + ".lin", project_ / "isoline", umlaut},
    };
    for (const Given& c : cases) {
        SCOPED_TRACE(c.argument + " from " + c.folder.string());
        std::string output;
        EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlvspool", c.argument}, c.folder, output), kDone) << output;
        const std::string expected = "\n isoline/" + c.stem + ".blb saved";
        EXPECT_NE(output.find(expected), std::string::npos) << output;
        // The line names the file: no "Written:" line repeats it.
        EXPECT_EQ(output.find("Written:"), std::string::npos) << output;
        EXPECT_EQ(output.find("./"), std::string::npos) << output;
        EXPECT_EQ(output.find(project_.string()), std::string::npos) << output;
        EXPECT_EQ(output.find("\xC3\x83"), std::string::npos) << output;
        EXPECT_TRUE(fs::is_regular_file(project_ / "isoline" / (c.stem + ".blb"))) << output;
        fs::remove(project_ / "isoline" / (c.stem + ".blb"));
    }
}

TEST_F(ExampleCommandLine, EveryToolGivenAFileOfAnotherKind) {
    // The example's contour map as the line file every tool is given.
    const std::string lines = (project_ / "isoline" / "plan.lin").string();
    fs::copy_file(project_ / "isoline" / "h20200701_m01.lin", lines);
    const std::string table = (data() / "examimas.dbf").string();
    const std::vector<unsigned char> input = fileBytes(lines);
    ASSERT_FALSE(input.empty());
    const std::string notDbase = "Error: The opened file is not a dBase-III/IV-file:";
    const std::string cancelledBy = "Cancelled at: ";
    const Case cases[] = {
        // The tools that ask before they read: the first question without
        // an answer ends them, and they say where.
        {{"Asctodbf", lines}, kCancelled, {cancelledBy + "Select interpolation type"}},
        {{"Tlcompar", lines}, kCancelled, {cancelledBy + "TALVERON project selection"}},
        {{"Tlvarea", lines}, kCancelled, {cancelledBy + "File save as:"}},
        {{"Tlvclip", lines}, kCancelled, {cancelledBy + "File open:"}},
        {{"Tlvdicht", lines}, kCancelled, {cancelledBy + "Please choose the distance (0.01...1000)"}},
        {{"Tlventzr", lines}, kCancelled, {cancelledBy + "File open:"}},
        {{"Tlvlift", lines}, kCancelled, {cancelledBy + "Select the distance (1...1000)"}},
        {{"Tlvtodbf", lines}, kCancelled, {cancelledBy + "The limits of the map (xmin, xmax, ymin, ymax)"}},
        {{"Tlvtogis", lines}, kCancelled, {cancelledBy + "File save as:"}},
        {{"Tlvtopal", lines}, kCancelled, {cancelledBy + "Select from available files"}},
        {{"Tlvtopar", lines}, kCancelled, {cancelledBy + "Select from available files"}},
        {{"Tlvspool", lines}, kDone, {"\n isoline/plan.blb saved"}, {"isoline/plan.blb"}},
        {{"Tlvlinvk", lines}, kDone, {"\n isoline/plan.liv saved"}, {"isoline/plan.liv"}},
        // The tools of tables: the dBase layer refuses the file before the
        // tool starts.
        {{"Dbftopar", lines}, kFailed, {notDbase, lines}},
        {{"Tlvdelet", lines}, kFailed, {notDbase, lines}},
        {{"Tlvdoubl", lines}, kFailed, {notDbase, lines}},
        {{"Tlvgangp", lines}, kFailed, {notDbase, lines}},
        {{"Tlvinter", lines}, kFailed, {notDbase, lines}},
        {{"Tlvisol", lines}, kFailed, {notDbase, lines}},
        {{"Tlvmessz", lines}, kFailed, {notDbase, lines}},
        {{"Tlvschl", lines}, kFailed, {notDbase, lines}},
        {{"Vivedede", lines}, kFailed, {notDbase, lines}},
        {{"Tgb_fort", lines}, kFailed, {notDbase, lines}},
        {{"Ztopara", lines}, kFailed, {notDbase, lines}},
        // The tools whose reader finds the file is not of its kind.
        {{"Gistolin", lines},
         kFailed,
         {"Error: The import reads no file of this kind (dgn, dxf, inf, tlv,", "isoline/plan.lin"},
         {},
         true},
        {{"Hpgspool", lines}, kFailed, {"Error: The file is not a list of HP-GL/2 plots to join (.inf):"}, {}, true},
        {{"Tlvwator", lines}, kFailed, {"Error: The file holds no table of river levels (hr in m, hb in m):"}, {},
         true},
        {{"Grdtodbf", lines}, kFailed, {"Error: I/O-error during read:"}, {}, true},
        {{"Tlvpoint", lines}, kFailed, {"Error: I/O-error during read:"}, {}, true},
        {{"Tlvrwalk", lines}, kFailed, {"Error: I/O-error during read:"}, {}, true},
        {{"Tlvsatop", lines},
         kFailed,
         {"Error: The file holds no result array of one value per node:", "isoline/plan.lin"},
         {},
         true},
        {{"Tlvtopas", lines}, kFailed, {"Error: No file for cross section parameters was found."}, {}, true},
        {{"Co31to99", lines}, kFailed, {"Directory is incorrect:"}, {}, true},
        // Its output would be the file given.
        {{"Tlvgprep", lines}, kFailed, {"Error: The output file would overwrite its own input:"}, {}, true},
        // Without the grid file of the datum shift.
        {{"Tlktrans", lines}, kFailed, {"Error: The grid file of the datum shift is missing:"}, {}, true},
        // A file that is not the map list's table.
        {{"Tlvisol", (data() / "exampest.dbf").string()}, kFailed,
         {"Error: The row 1 of the map list cannot be used:"}, {}, true},
        // The tools of the main loop start from the tool list.
        {{"Dedadur", lines}, kNotFromTheCommandLine, {"Error: This tool starts from the tool list (File, Tool... ):"}},
        {{"Geoisol", lines}, kNotFromTheCommandLine, {"a graphic file (.lin, .liv, .tlv) alone opens the viewer."}},
        {{"Nosuchtool", lines}, kNotFromTheCommandLine, {"Error: No tool of the tool box and no file here is named", "Nosuchtool"}},
    };
    for (const auto& c : cases) {
        expectRun(c);
        for (const std::string& name : c.written) fs::remove(project_ / name);
    }
    EXPECT_EQ(fileBytes(lines), input) << "the line file given to every tool is unchanged";
}

}  // namespace
