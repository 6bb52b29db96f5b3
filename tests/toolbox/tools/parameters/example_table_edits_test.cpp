// Edits of the example's tables beside other programs: Tlvwator finds the
// boundary table where the engine reads it and takes the river levels of
// the run's listing into it; two tool boxes editing the boundary table at
// once (two rivers, each from its listing) keep both edits, or the second
// is refused with a message naming the table; a tool box edit while the
// engine runs the project is refused with the engine's process; a run that
// starts while a tool box edits a table waits for the edit to end; and a
// table the user may not write, or in a folder the user may not write,
// says so with the table and the reason.
//
// The second tool box and the run are processes of their own; the two
// sides go on by events (a lock taken, a wait begun, a text in the run's
// output), never after a fixed time.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "foundation/formats/binread.h"
#include "foundation/formats/gangturn.h"
#include "foundation/dbase/tablelock.h"
#include "tests/regression/project_damage.h"
#include "tests/support/background_program.h"
#include "tests/support/dbase_fixture.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/second_process.h"
#include "tests/support/tool_tables.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/parameters/tlvwator.h"

namespace {

namespace fs = std::filesystem;

// A data line of a results listing: the number, the boundary's full name
// (from the sixth column) and the river level in the columns 22 to 30 of
// the name's part of the line.
std::string listingLine(int32_t number, const std::string& name, double level) {
    char line[96];
    std::snprintf(line, sizeof line, "%5d %-12s %8.2f %8.2f", number, name.c_str(), level + 0.5, level);
    return line;
}
const std::string kListingHeader = "Number    Name      h in m  hb in m  qb in m3/d  depth  qr in m3/d";

class ExampleTableEdits : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        PARAMETERS::install();
        table_ = project_ / "talveron" / "example" / "data" / "examrabe.dbf";
    }
    void TearDown() override {
        TABLELOCK::testing::taken = nullptr;
        TABLELOCK::testing::waiting = nullptr;
        ExampleToolFixture::TearDown();
    }
    int32_t tlvwator(const fs::path& listing) {
        int32_t status = -1;
        TLV::TLVWATOR(listing.string(), status);
        return status;
    }
    // A boundary table of two rivers, fls along row 45 and flu along row 10,
    // columns 2 to 5, each node of kind "a" with the value 0.
    void twoRivers() {
        std::vector<EXAMPLEPROJECT::Row> rows;
        for (const char* river : {"fls", "flu"})
            for (int32_t is = 2; is <= 5; ++is)
                rows.push_back({river, "", std::to_string(is), river[2] == 's' ? "45" : "10", "1", "20190101", "",
                                "a", "0.000", "node"});
        ASSERT_TRUE(EXAMPLEPROJECT::writeTable(table_, EXAMPLEPROJECT::boundaryValueFields(), rows));
    }
    // A listing of the river's four nodes, the levels base + column.
    fs::path listing(const std::string& name, const std::string& river, const std::string& row, double base) {
        std::string text = " \n" + kListingHeader + "\n \n";
        for (int32_t is = 2; is <= 5; ++is) {
            char full[16];
            std::snprintf(full, sizeof full, "%-3s %3d%3s%2d", river.c_str(), is, row.c_str(), 1);
            text += listingLine(is - 1, full, base + is) + "\n";
        }
        const fs::path file = project_ / "result" / name;
        writeContent(file, text);
        return file;
    }
    // The values of the table's records, as GDAL reads them.
    std::vector<double> values() const {
        std::vector<double> v;
        for (const auto& r : tooltables::readWithGdal(table_, project_)) v.push_back(std::stod(r.at("randwert")));
        return v;
    }
    // The texts of the dialogs shown, joined by blanks.
    std::string dialogTexts() {
        std::string all;
        for (const auto& d : window().shownDialogs)
            for (const auto& c : d.controls) all += " " + c.text;
        return all;
    }
    // Changes the first three characters of the table's first record
    // through the dBase layer, as a tool's edit does: the status.
    static int32_t editFirstRecord(const fs::path& table) { return dbtest::editRecord(table.string(), 1, "XYZ"); }
    fs::path table_;
};

// Tlvwator on the example: the boundary table of its data folder (its
// name field is wider than the boundary's name: the full name is made of
// the fields), the river record given the cell of the listing's second
// node gets that node's level; nothing else of the table changes.
TEST_F(ExampleTableEdits, TlvwatorTakesTheRunsRiverLevelsIntoTheExamplesTable) {
    const uint32_t river = damage::findRecord(table_, "HZ", "a");
    ASSERT_GT(river, 0u);
    damage::setField(table_, river, "IS", "3");
    damage::setField(table_, river, "JZ", "45");
    damage::setField(table_, river, "MG", "1");
    ASSERT_TRUE(tooltables::haveGdal());
    const auto before = tooltables::readWithGdal(table_, project_);
    ASSERT_EQ(tlvwator(project_ / "result" / "wa202001.01"), 0);
    EXPECT_TRUE(boxShown("1 record of examrabe.dbf has been changed")) << boxTexts().back();
    const auto after = tooltables::readWithGdal(table_, project_);
    ASSERT_EQ(after.size(), before.size());
    // The listing's node "fls   3 45 1": its river level, 98.55 m.
    EXPECT_DOUBLE_EQ(std::stod(after[river - 1].at("randwert")), 98.55);
    for (size_t k = 0; k < after.size(); ++k) {
        if (k == river - 1) continue;
        EXPECT_EQ(after[k], before[k]) << k;
    }
}

// Tlvwator on each listing of the example's own run: the listing names the
// river's sections by their cells, the table's one record of kind "a" is
// the river's head without a cell (its initial level 98.5 m, as the
// example's generator writes it), so no record changes and the table is
// not written: its bytes and its time of change stay.
TEST_F(ExampleTableEdits, TlvwatorOnTheRunsOwnListingsChangesNoRecord) {
    ASSERT_TRUE(tooltables::haveGdal());
    const std::string before = fileContent(table_);
    const auto changedAt = fs::last_write_time(table_);
    bool pages = false;  // the listing of the tool's page among them
    for (const auto& e : fs::directory_iterator(project_ / "result")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("wa", 0) != 0) continue;
        SCOPED_TRACE(name);
        pages = pages || name == "wa202007.01";
        // A listing that names the sections, so that the run has lines to match.
        EXPECT_NE(fileContent(e.path()).find("fls   3 45 1"), std::string::npos);
        screen().boxes.clear();
        EXPECT_EQ(tlvwator(e.path()), 0);
        ASSERT_FALSE(boxTexts().empty());
        EXPECT_EQ(boxTexts().back(), "0 records of examrabe.dbf have been changed");
    }
    EXPECT_TRUE(pages);
    EXPECT_EQ(fileContent(table_), before);
    EXPECT_EQ(fs::last_write_time(table_), changedAt);
    std::vector<std::string> initial;  // name, cell and level of each record of kind "a"
    for (const auto& r : tooltables::readWithGdal(table_, project_)) {
        if (r.at("hz") != "a") continue;
        initial.push_back(r.at("name") + "|" + r.at("is") + "|" + r.at("jz") + "|" + r.at("mg") + "|" +
                          std::to_string(std::stod(r.at("randwert"))));
    }
    EXPECT_EQ(initial, std::vector<std::string>{"fls||||" + std::to_string(98.5)});
}

// The second tool box takes its lock and is held inside its edit until the
// edit here has begun to wait for it; the user here says to wait: both
// rivers' levels are in the table. Then the user does not wait: the edit
// here is refused with the table named, and only the other's is made.
TEST_F(ExampleTableEdits, TwoToolBoxesEditingOneTable) {
    for (const bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "the user waits" : "the user does not wait");
        twoRivers();
        const fs::path first = listing("wfirst", "fls", "45", 90.0), second = listing("wsecond", "flu", "10", 80.0);
        static const SecondProcess::Channel* held = nullptr;
        SecondProcess other([&](const SecondProcess::Channel& channel) {
            held = &channel;
            TABLELOCK::testing::taken = [](const std::string&) {
                if (held == nullptr) return;
                held->tell('L');
                held->await();
                held = nullptr;
            };
            return tlvwator(first) == 0 ? 0 : 1;
        });
        ASSERT_EQ(other.await(), 'L');
        const pid_t otherProcess = other.pid();
        static const SecondProcess* waitedFor = nullptr;
        waitedFor = &other;
        TABLELOCK::testing::waiting = [](const std::string&) { waitedFor->tell('G'); };
        pressLabelled(wait ? "Yes" : "No");
        const int32_t status = tlvwator(second);
        if (!wait) other.tell('G');
        EXPECT_EQ(other.end(), 0);
        EXPECT_TRUE(window().scriptDone());
        // The question named the table and the other process.
        const std::string asked = dialogTexts();
        EXPECT_NE(asked.find("examrabe.dbf"), std::string::npos) << asked;
        EXPECT_NE(asked.find("another program"), std::string::npos) << asked;
        EXPECT_NE(asked.find("(process " + std::to_string(otherProcess) + ")"), std::string::npos) << asked;
        std::vector<double> expected = {92.0, 93.0, 94.0, 95.0};
        for (double v : {82.0, 83.0, 84.0, 85.0}) expected.push_back(wait ? v : 0.0);
        EXPECT_EQ(values(), expected);
        if (wait) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(boxShown("4 records of examrabe.dbf have been changed"));
        } else {
            EXPECT_GT(status, 0);
            EXPECT_TRUE(boxShown("Error: Another program (process")) << boxTexts().back();
            EXPECT_TRUE(boxShown("talveron/example/data/examrabe.dbf")) << boxTexts().back();
        }
        screen().boxes.clear();
        window().shownDialogs.clear();
    }
}

// The engine runs the example and is held at its first hydrograph output
// (this side holds the tool box's turn on the hydrograph files): meanwhile
// the tool box's edit is refused with the engine's process, and the table
// stays as it was. Then the run goes on; its end is not waited for.
TEST_F(ExampleTableEdits, AToolBoxEditDuringARunIsRefused) {
    const std::string folder = GANGTURN::markerFolder(project_.string(), '/');
    GANGTURN::Turn turn(GANGTURN::kToolbox, GANGTURN::kEngine, TLV::BINWRITE);
    int32_t status = 0;
    ASSERT_TRUE(turn.take(folder, GANGTURN::WaitSettings{}, [](bool, int32_t, int32_t& s) { s = 0; }, status));
    BackgroundProgram run({VELDRA_PROGRAM, "run"}, project_, project_ / "run_console.txt");
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitFor("Wait until TALVERON has finished hydrograph views.")) << run.output();
    // The marker is named by its path.
    EXPECT_NE(run.output().find("gangline/talveron.inf"), std::string::npos) << run.output();
    const std::string before = fileContent(table_);
    EXPECT_GT(tlvwator(project_ / "result" / "wa202001.01"), 0);
    EXPECT_TRUE(boxShown("Error: VELDRA (process")) << boxTexts().back();
    EXPECT_TRUE(boxShown(std::to_string(run.pid()) + ") is running this project")) << boxTexts().back();
    EXPECT_TRUE(boxShown("examrabe.dbf")) << boxTexts().back();
    EXPECT_EQ(fileContent(table_), before);
    // A table the run does not read (here in the result folder) is edited
    // beside the run; one in the data folder that links to it is the run's
    // and stays as it is.
    const fs::path outside = project_ / "result" / "copyrabe.dbf", linked = table_.parent_path() / "linkrabe.dbf";
    fs::copy_file(table_, outside);
    fs::create_symlink(outside, linked);
    EXPECT_EQ(editFirstRecord(outside), 0) << boxTexts().back();
    EXPECT_EQ(tooltables::readWithShapelib(outside).at(0).at("name").substr(0, 3), "XYZ");
    const std::string edited = fileContent(outside);
    screen().boxes.clear();
    EXPECT_GT(editFirstRecord(linked), 0);
    EXPECT_TRUE(boxShown(std::to_string(run.pid()) + ") is running this project")) << boxTexts().back();
    EXPECT_TRUE(boxShown("linkrabe.dbf")) << boxTexts().back();
    EXPECT_EQ(fileContent(outside), edited);
    // Nothing of the refused edit stays open: the next edit goes on.
    EXPECT_EQ(editFirstRecord(outside), 0) << boxTexts().back();
    EXPECT_TRUE(fs::is_symlink(linked));
    ASSERT_TRUE(turn.giveBack(status));
    ASSERT_TRUE(run.waitFor("Read exampest.dbf") || run.output().find("Successful run") != std::string::npos);
    run.signal(SIGTERM);
    run.end();
}

// A tool box edits a table of the project (this side holds the table's
// lock, and with it the project's) when the run starts: the run says it
// waits, reads nothing meanwhile, and starts once the edit has ended.
TEST_F(ExampleTableEdits, ARunWaitsForTheEditOfTheToolBox) {
    auto lock = std::make_unique<TABLELOCK::Lock>();
    int32_t status = 0;
    ASSERT_TRUE(lock->take(table_.string(), TABLELOCK::Mode::Edit, "test", status));
    BackgroundProgram run({VELDRA_PROGRAM, "run"}, project_, project_ / "run_console.txt");
    ASSERT_TRUE(run.started());
    // The message's head and the line the test reads: the one may be
    // written before the other is.
    ASSERT_TRUE(run.waitFor("Message  105 in VELDRA")) << run.output();
    ASSERT_TRUE(run.waitFor("the run waits until the edit has ended.")) << run.output();
    const std::string waiting = run.output();
    const size_t told = waiting.find("TALVERON (process");
    ASSERT_NE(told, std::string::npos) << waiting;
    const size_t process = waiting.find(std::to_string(::getpid()) + ") is editing tables of this", told);
    ASSERT_NE(process, std::string::npos) << waiting;
    EXPECT_LT(process - told, 30u) << waiting;
    EXPECT_EQ(waiting.find("Read "), std::string::npos) << waiting;
    lock.reset();
    ASSERT_TRUE(run.waitFor("Read examlupe.dbf")) << run.output();
    run.signal(SIGTERM);
    run.end();
}

// A read-only table, and a table in a folder the user may not write: the
// user's edit (as the user nobody, in a second process) is refused with
// the table's name and "Permission denied", and the table stays.
TEST_F(ExampleTableEdits, AReadOnlyTableOrFolderSaysPermissionDenied) {
    if (::geteuid() != 0) GTEST_SKIP() << "the user nobody is taken only by root";
    constexpr uid_t kNobody = 65534;
    const fs::path data = table_.parent_path();
    const fs::path listingFile = project_ / "result" / "wa202001.01";
    // A river record at the cell of the listing's second node, so that the
    // edit has a level to write (a table no record of which changes is left
    // as it was, unwritten).
    const uint32_t river = damage::findRecord(table_, "HZ", "a");
    ASSERT_GT(river, 0u);
    damage::setField(table_, river, "IS", "3");
    damage::setField(table_, river, "JZ", "45");
    damage::setField(table_, river, "MG", "1");
    auto asNobody = [&](std::string& shown) {
        SecondProcess nobody([&](const SecondProcess::Channel& channel) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 2;
            const int32_t st = tlvwator(listingFile);
            for (const std::string& t : boxTexts())
                for (const char c : t + "\n") channel.tell(c == 0 ? ' ' : c);
            channel.tell(0);
            return st > 0 ? 0 : 3;
        });
        for (char c = nobody.await(); c != 0; c = nobody.await()) shown.push_back(c);
        return nobody.end();
    };
    // The tool box needs to read its project: every folder on the way is
    // open to nobody; the project's lock file cannot be made (no engine
    // can run there either).
    for (fs::path p = data; p != project_.parent_path(); p = p.parent_path()) ::chmod(p.c_str(), 0755);
    ASSERT_EQ(::chown(data.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(table_.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(table_.c_str(), 0444), 0);
    const std::string before = fileContent(table_);
    struct Case {
        const char* what;
        mode_t table;
        uid_t folderOwner;
    };
    for (const Case c : {Case{"read-only table", 0444, kNobody}, Case{"read-only folder", 0644, 0}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(table_.c_str(), c.table), 0);
        ASSERT_EQ(::chown(data.c_str(), c.folderOwner, c.folderOwner), 0);
        std::string shown;
        EXPECT_EQ(asNobody(shown), 0) << shown;
        EXPECT_NE(shown.find("Error: The dBase file cannot be written; it stays as it was:"), std::string::npos)
            << shown;
        EXPECT_NE(shown.find("examrabe.dbf"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Permission denied"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("I/O-error"), std::string::npos) << shown;
        EXPECT_EQ(fileContent(table_), before);
    }
}

}  // namespace
