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
#include "foundation/tables/tablelock.h"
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

}  // namespace
