// Every tool of the tool list started from the command line on the
// bundled example's run, without a display and with standard input closed,
// as a user would start it from a shell in the project folder: per tool
// the exit status, the line that says what became of the run (the files
// written, the question where it was cancelled, the error that ended it)
// and the files it wrote, found by comparing the project's files before
// and after the run; a tool that did not finish writes nothing, and no
// input file is changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "tests/support/example_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/launcher_fixture.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// The files of a folder tree with their size and time of change.
using Listing = std::map<std::string, std::pair<uintmax_t, fs::file_time_type>>;

Listing listing(const fs::path& folder) {
    Listing files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        const std::string name = fs::relative(e.path(), folder).string();
        if (name == "program_output.txt") continue;
        files[name] = {e.file_size(), e.last_write_time()};
    }
    return files;
}

// The files that are new or changed in after.
std::set<std::string> changed(const Listing& before, const Listing& after) {
    std::set<std::string> names;
    for (const auto& [name, stamp] : after) {
        const auto at = before.find(name);
        if (at == before.end() || at->second != stamp) names.insert(name);
    }
    return names;
}

class ExampleCommandLine : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        installation();
        std::string error;
        project_ = EXAMPLERUN::exampleProject(VELDRA_PROGRAM, EXAMPLE_PROJECT, root_, error);
        ASSERT_FALSE(project_.empty()) << error;
    }
    fs::path project_;
};

// The exit status a cancelled run ends with, as the tools' pages say.
constexpr int kCancelled = 3;

TEST_F(ExampleCommandLine, EveryToolSaysWhatBecameOfItsRun) {
    // The example's contour map as the line file every tool is given.
    const std::string lines = (project_ / "isoline" / "plan.lin").string();
    fs::copy_file(project_ / "isoline" / "h20200701_m01.lin", lines);
    const std::string table = (project_ / "talveron" / "example" / "data" / "examimas.dbf").string();
    const std::vector<unsigned char> input = fileBytes(lines);
    ASSERT_FALSE(input.empty());
    // The map list's map is written anew: its earlier files go first, so
    // that the run writes them rather than asking to replace them.
    for (const char* ext : {".lin", ".tlv", ".grd", ".bln", ".peg"})
        fs::remove(project_ / "isoline" / ("h20200701_m01" + std::string(ext)));
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string said;                 // a line of the output
        std::set<std::string> written;    // the files the run writes
    };
    const std::string notDbase = "Error: The opened file is not a dBase-III/IV-file:";
    const std::string cancelledBy = "Cancelled at: ";
    const Case cases[] = {
        // The tools that ask before they work: the first question without
        // an answer ends them, and they say where.
        {{"Asctodbf", lines}, kCancelled, cancelledBy + "Select interpolation type", {}},
        {{"Gistolin", lines}, kCancelled, cancelledBy + "Output ASCII or Binary", {}},
        {{"Tlcompar", lines}, kCancelled, cancelledBy + "TALVERON project selection", {}},
        {{"Tlvarea", lines}, kCancelled, cancelledBy + "File save as:", {}},
        {{"Tlvclip", lines}, kCancelled, cancelledBy + "File open:", {}},
        {{"Tlvdelet", lines}, kCancelled, cancelledBy + "File open:", {}},
        {{"Tlvdicht", lines}, kCancelled, cancelledBy + "Please choose the distance (0.01...1000)", {}},
        {{"Tlventzr", lines}, kCancelled, cancelledBy + "File open:", {}},
        {{"Tlvlift", lines}, kCancelled, cancelledBy + "Select the distance (1...1000)", {}},
        {{"Tlvtodbf", lines}, kCancelled, cancelledBy + "The limits of the map (xmin, xmax, ymin, ymax)", {}},
        {{"Tlvtogis", lines}, kCancelled, cancelledBy + "File save as:", {}},
        {{"Tlvtopal", lines}, kCancelled, cancelledBy + "Select from available files", {}},
        {{"Tlvtopar", lines}, kCancelled, cancelledBy + "Select from available files", {}},
        {{"Ztopara", lines}, kCancelled, cancelledBy + "Select interpolation type", {}},
        // The viewer, named or not: nothing can be shown without a display.
        {{"Tlvview", lines}, kCancelled, cancelledBy + lines + " (the window has no display)", {}},
        {{lines}, kCancelled, cancelledBy + lines + " (the window has no display)", {}},
        // The tools that work on the file given and say what they wrote.
        {{"Tlvspool", lines}, 0, (project_ / "isoline" / "plan.blb").string() + " saved",
         {"isoline/plan.blb"}},
        {{"Tlvlinvk", lines}, 0, (project_ / "isoline" / "plan.liv").string() + " saved",
         {"isoline/plan.liv"}},
        // One map of the map list, written as its line, graphic and grid
        // files with the contour pipeline's companions: one map.
        {{"Tlvisol", table}, 0, "1 isoline maps saved",
         {"isoline/h20200701_m01.bln", "isoline/h20200701_m01.grd", "isoline/h20200701_m01.lay",
          "isoline/h20200701_m01.lin", "isoline/h20200701_m01.peg", "isoline/h20200701_m01.tlv", "tmp/iso.bln",
          "tmp/iso.lin", "tmp/iso.peg"}},
        // A file the tool does not take: said, nothing written.
        {{"Hpgspool", lines}, 0, "Nothing was written.", {}},
        // The tools that read a table and are given the line file: the
        // error that ends them, status 1.
        {{"Dbftopar", lines}, 1, notDbase, {}},
        {{"Tlvdoubl", lines}, 1, notDbase, {}},
        {{"Tlvgangp", lines}, 1, notDbase, {}},
        {{"Tlvinter", lines}, 1, notDbase, {}},
        {{"Tlvmessz", lines}, 1, notDbase, {}},
        {{"Tlvschl", lines}, 1, notDbase, {}},
        {{"Vivedede", lines}, 1, notDbase, {}},
        {{"Grdtodbf", lines}, 1, "Error: I/O-error during read:", {}},
        {{"Tlvpoint", lines}, 1, "Error: I/O-error during read:", {}},
        {{"Tlvrwalk", lines}, 1, "Error: I/O-error during read:", {}},
        {{"Tlvtopas", lines}, 1, "Error: No file for cross section parameters was found.", {}},
        // The boundary table is found where the engine finds it; a file that
        // names no river level changes no record, and the table stays as it was.
        {{"Tlvwator", lines}, 0, "0 records of examrabe.dbf have been changed", {}},
        {{"Tgb_fort", lines}, 1, "Error: I/O-error during read:", {}},
        {{"Co31to99", lines}, 1, "Directory is incorrect:", {}},
        // Its output would be the file given.
        {{"Tlvgprep", lines}, 1, "Error: The output file would overwrite its own input:", {}},
        // Without the grid file of the datum shift.
        {{"Tlktrans", lines}, 1, "Error: The grid file of the datum shift is missing:", {}},
        // The tools of the main loop start from the tool list.
        {{"Dedadur", lines}, 2, "Error: This tool starts from the tool list (File, Tool... ):", {}},
        {{"Geoisol", lines}, 2, "a graphic file (.lin, .liv, .tlv) alone opens the viewer.", {}},
        {{"Nosuchtool", lines}, 2, "Error: No tool of the tool box is named Nosuchtool.", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const Listing before = listing(project_);
        std::vector<std::string> run = {TALVERON_PROGRAM};
        run.insert(run.end(), c.arguments.begin(), c.arguments.end());
        std::string output;
        EXPECT_EQ(runProgramAlone(run, project_, output), c.exitCode) << output;
        EXPECT_NE(output.find(" " + c.said), std::string::npos) << output;
        const std::set<std::string> written = changed(before, listing(project_));
        EXPECT_EQ(written, c.written) << output;
        // A run that wrote nothing names no file as written; a cancelled
        // run says so once.
        if (c.written.empty()) {
            EXPECT_EQ(output.find("Written:"), std::string::npos) << output;
        }
        EXPECT_EQ(output.find(cancelledBy), output.rfind(cancelledBy)) << output;
        EXPECT_EQ(output.find(cancelledBy) != std::string::npos, c.exitCode == kCancelled) << output;
        // A failure shows its traceback; nothing else does.
        EXPECT_EQ(output.find("Traceback") != std::string::npos, c.exitCode == 1) << output;
        for (const std::string& name : c.written) fs::remove(project_ / name);
    }
    EXPECT_EQ(fileBytes(lines), input) << "the line file given to every tool is unchanged";
}

}  // namespace
