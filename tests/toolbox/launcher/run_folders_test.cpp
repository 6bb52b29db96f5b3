// The folders in which an engine may run the current project, whose lock
// files the tool box's edits share: the folder of the catalogue the tool
// box reads and the project's folder, and the installation folder only when
// its catalogue names the same data folder (a copy of the project's, as
// the project dialog makes it). An engine that runs in any of them refuses
// the tool box's edit; one that runs in another project's folder does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/runlock.h"
#include "foundation/base/routine.h"
#include "foundation/dbase/tablelock.h"
#include "tests/support/launcher_fixture.h"
#include "tests/support/second_process.h"
#include "toolbox/launcher/tlvroutine.h"

namespace {

namespace fs = std::filesystem;

class RunFolders : public LauncherFixture {
  protected:
    static std::string withSeparator(const fs::path& p) { return p.string() + "/"; }
};

TEST_F(RunFolders, TheCataloguesTheProjectsAndTheInstallationsWhenItIsTheProjects) {
    installation();
    const fs::path proj1 = project("proj1"), proj2 = project("proj2");
    enter(proj1);
    INSTALL.projectCode = "proj1";
    // The installation's catalogue is another project's: not a folder of
    // this project's runs.
    fs::copy_file(proj2 / "filname", root_ / "filname");
    EXPECT_EQ(TLV::runFolders(), (std::vector<std::string>{withSeparator(proj1)}));
    // A copy of this project's catalogue: an engine started there runs it.
    fs::copy_file(proj1 / "filname", root_ / "filname", fs::copy_options::overwrite_existing);
    EXPECT_EQ(TLV::runFolders(), (std::vector<std::string>{withSeparator(proj1), withSeparator(root_)}));
    // The tool box started in the installation folder: its catalogue's
    // folder and the project's.
    enter(root_);
    EXPECT_EQ(TLV::runFolders(), (std::vector<std::string>{withSeparator(root_), withSeparator(proj1)}));

    // An engine running in the installation folder refuses an edit of the
    // project's table; one running in the other project's folder does not.
    enter(proj1);
    const std::string table = (proj1 / "database" / "t.dbf").string();
    writeContent(table, "a table");
    for (const fs::path& where : {root_, proj2}) {
        SCOPED_TRACE(where.string());
        screen().boxes.clear();
        SecondProcess engine([&](const SecondProcess::Channel& channel) {
            int64_t holder = 0;
            std::string path;
            if (RUNLOCK::acquire(where.string(), holder, path) != RUNLOCK::Outcome::Taken) return 2;
            channel.tell('R');
            channel.await();
            RUNLOCK::release();
            return 0;
        });
        ASSERT_EQ(engine.await(), 'R');
        TABLELOCK::Lock lock;
        int32_t status = 0;
        const bool taken = lock.take(table, TABLELOCK::Mode::Edit, "edit", status);
        EXPECT_EQ(taken, where == proj2);
        EXPECT_EQ(boxShown("Error: VELDRA (process"), !taken);
        lock.release();
        engine.tell('E');
        EXPECT_EQ(engine.end(), 0);
    }
}


// The tools' file selectors start in the project's folder where the engine
// runs it: the folder of its catalogue, whatever it is named (a project
// folder first/ whose catalogue names the data folder of the code wfield,
// with a talveron.cfg of its own, inside the installation or outside
// it); only the installation's own catalogue names the folder of the code
// below it. Each folder given is one that exists.
TEST_F(RunFolders, TheToolsStartInTheFolderOfTheProjectsCatalogue) {
    installation();
    const fs::path proj1 = project("proj1");
    const fs::path outside = root_.parent_path() / "elsewhere" / "first";
    struct Case {
        fs::path started, expected;
        std::string code;
    };
    const std::vector<Case> cases = {
        {proj1, proj1, "proj1"},
        {root_ / "first", root_ / "first", "wfield"},
        {outside, outside, "wfield"},
        {root_, proj1, "proj1"},
    };
    fs::copy_file(proj1 / "filname", root_ / "filname");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started.string());
        if (c.code == "wfield") {
            fs::create_directories(c.started / "talveron" / "wfield" / "data");
            fs::create_directories(c.started / "isoline");
            writeContent(c.started / "filname", "geodbs   ./talveron/wfield/data/\ngeoout   ./result\ngeosav   ./save\n"
                                                "geotmp   ./tmp\nmemory   64\n");
            fs::copy_file(root_ / "talveron.cfg", c.started / "talveron.cfg", fs::copy_options::overwrite_existing);
        }
        enter(c.started);
        INSTALL.projectCode = c.code;
        EXPECT_EQ(TLV::projectFolderFor(""), withSeparator(c.expected));
        EXPECT_EQ(TLV::projectFolderFor("isoline"), withSeparator(c.expected / "isoline"));
        EXPECT_TRUE(fs::is_directory(TLV::projectFolderFor("isoline")));
        EXPECT_EQ(TLV::runFolders().front(), withSeparator(c.started));
    }
}


// The tables a run reads, whose edits hold the project's lock: those in
// the data folder and the shared folder of the catalogue's geodbs line (or
// below them), given by their paths or relative to the catalogue's folder,
// a link there wherever it points, and a link elsewhere to such a table;
// not a table of the result folder. Without a catalogue that names the
// data folder every table counts.
TEST_F(RunFolders, TheTablesARunReads) {
    installation();
    const fs::path proj1 = project("proj1");
    fs::create_directories(root_ / "shared");
    const std::string pf = proj1.string() + "/";
    writeContent(proj1 / "filname", "geodbs   " + pf + "database path(" + root_.string() + "/shared)\r\ngeoout   " +
                                        pf + "result\r\ngeosav   " + pf + "save\r\ngeotmp   " + pf + "tmp\r\n");
    enter(proj1);
    INSTALL.projectCode = "proj1";
    fs::create_directories(proj1 / "database" / "sub");
    for (const fs::path& t : {proj1 / "database" / "t.dbf", proj1 / "result" / "r.dbf"}) writeContent(t, "a table");
    fs::create_symlink(proj1 / "result" / "r.dbf", proj1 / "database" / "linked.dbf");
    fs::create_symlink(proj1 / "database" / "t.dbf", proj1 / "result" / "tothe.dbf");
    struct Case {
        std::string table;
        bool read;
    };
    const std::vector<Case> cases = {
        {pf + "database/t.dbf", true},      {"database/t.dbf", true},
        {pf + "database/new.dbf", true},    {pf + "database/sub/t.dbf", true},
        {root_.string() + "/shared/s.dbf", true}, {pf + "database/linked.dbf", true},
        {pf + "result/tothe.dbf", true},    {pf + "result/r.dbf", false},
        {"result/r.dbf", false},            {pf + "database/../result/r.dbf", false},
        {root_.string() + "/shared.dbf", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TLV::readByRuns(c.table), c.read) << c.table;
    // A folder without a catalogue: every table counts.
    enter(root_ / "shared");
    EXPECT_TRUE(TLV::readByRuns(pf + "result/r.dbf"));
}

}  // namespace
