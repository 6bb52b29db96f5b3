// Projects in a temporary installation: creating one (its folders, its
// catalogue written complete with the keys added by hand kept, its start
// files and editor script, which the shell accepts and which start the
// right program in the right folder, also when the installation's folder
// names hold "&", ";", "$" and quotes), refusing codes that cannot name a
// folder, choosing one in the project dialog, the root catalogue copied,
// and the failures that leave everything on the old project.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/launcher_fixture.h"
#include "toolbox/launcher/projects.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/launcher/tlvroutine.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

class Projects : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        installation();
        project("proj2");
        INSTALL.rootFolder = root_.string() + "/";
        INSTALL.projectCode = "proj2";
        TLVCONFIG.newProjectMemoryMB = 512;
        enter(root_ / "proj2");
    }
    // Runs the program with the arguments and returns its exit code.
    static int32_t run(const std::vector<std::string>& arguments) {
        int32_t code = -1;
        runAndWait(arguments, code);
        return code;
    }
    // A stand-in program that writes its working folder to the record.
    static void standIn(const fs::path& program, const fs::path& record) {
        writeContent(program, "#!/bin/sh\npwd > '" + record.string() + ".part'\nmv '" + record.string() + ".part' '" +
                                  record.string() + "'\n");
        fs::permissions(program, fs::perms::owner_all);
    }
    // The record once the started program has written it (it renames its
    // whole record into place); the test fails when it does not come.
    static std::string waitFor(const fs::path& record) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!fs::exists(record) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(fs::exists(record)) << "the started program wrote no " << record;
        return fileContent(record);
    }
};

TEST_F(Projects, CreatingAProjectWritesItsFoldersCatalogueAndStartFiles) {
    TLVCONFIG.projectFormat = "a3";
    TLVCONFIG.editor = "tlvedit";
    int32_t status = -1;
    TLVSTART("Proj1", status);
    ASSERT_EQ(status, 0);
    const fs::path pf = root_ / "Proj1";
    for (const char* sub : {"isoline", "result", "tmp", "database", "gangline", "ganglinb", "ganglinr", "input", "save"})
        EXPECT_TRUE(fs::is_directory(pf / sub)) << sub;
    const std::string p = pf.string() + "/";
    EXPECT_EQ(fileContent(pf / "filname"), "caterr   dummy\r\n"
                                           "catpro   " + p + "Proj1.mes\r\n"
                                           "veldra   " + p + "Proj1.txt\r\n"
                                           "geodbs   " + p + "database\r\n"
                                           "geoout   " + p + "result sp(1)\r\n"
                                           "geosav   " + p + "save\r\n"
                                           "geotmp   " + p + "tmp\r\n"
                                           "geols    " + p + "tmp/ls.txt\r\n"
                                           "memory   512\r\n"
                                           "prn:     dummy\r\n");
    for (const char* script : {"veldra.sh", "talveron.sh", "tlvedit.sh"}) {
        EXPECT_EQ(run({"/bin/sh", "-n", (pf / script).string()}), 0) << script;
        EXPECT_TRUE((fs::status(pf / script).permissions() & fs::perms::owner_exec) != fs::perms::none) << script;
    }
    // A refresh keeps the folders and the keys added by hand, and writes
    // the catalogue, start files and editor script anew.
    writeContent(pf / "filname", fileContent(pf / "filname") + "arcegmo  /x/arc\r\n");
    writeContent(pf / "database" / "keep.dbf", "x");
    fs::remove(pf / "veldra.sh");
    TLVCONFIG.projectFormat = "A3";
    TLVSTART("Proj1", status);
    ASSERT_EQ(status, 0);
    const std::string catalogue = fileContent(pf / "filname");
    EXPECT_NE(catalogue.find("geoout   " + p + "result\r\n"), std::string::npos);
    EXPECT_NE(catalogue.find("prn:     dummy\r\narcegmo  /x/arc\r\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(pf / "database" / "keep.dbf"));
    EXPECT_TRUE(fs::exists(pf / "veldra.sh"));
}

TEST_F(Projects, StartFilesStartTheRightProgramInTheRightFolder) {
    // An installation whose folder names hold blanks and shell
    // metacharacters, and a project code with them.
    const fs::path odd = installation_->path() / "in &st;a$l'l\"x" / "talveron";
    fs::create_directories(odd);
    INSTALL.rootFolder = odd.string() + "/";
    const fs::path record = installation_->path() / "record";
    standIn(odd / "veldra", record);
    standIn(odd / "talveron", record);
    standIn(odd / "tlvedit", record);
    writeContent(odd / "login.db", "lock");
    TLVCONFIG.editor = "tlvedit";
    int32_t status = -1;
    TLVSTART("p&1;$ x", status);
    ASSERT_EQ(status, 0);
    const fs::path pf = odd / "p&1;$ x";
    // The catalogue's readers give the folders back whole.
    TLV::CATCLS();
    enter(pf);
    struct Key {
        const char* key;
        fs::path value;
    };
    const Key keys[] = {{"geodbs", pf / "database"}, {"geoout", pf}, {"geosav", pf}, {"geotmp", pf / "tmp"}};
    for (const auto& k : keys) {
        std::string value;
        int32_t sp = 0, blk = 0, ierr = -1;
        TLV::FILENAME(k.key, value, sp, blk, ierr);
        EXPECT_EQ(ierr, 0) << k.key;
        EXPECT_EQ(value, k.value.string()) << k.key;
    }
    std::string code;
    int32_t error = 0;
    ASSERT_TRUE(catalogueProjectCode((pf / "filname").string(), true, true, code, error));
    EXPECT_EQ(code, "p&1;$ x");
    struct Case {
        const char* script;
        fs::path folder;
    };
    const Case cases[] = {{"veldra.sh", pf}, {"talveron.sh", pf}, {"tlvedit.sh", pf / "database"}};
    for (const auto& c : cases) {
        fs::remove(record);
        EXPECT_EQ(run({"/bin/sh", "-n", (pf / c.script).string()}), 0);
        EXPECT_EQ(run({(pf / c.script).string()}), 0) << c.script;
        EXPECT_EQ(waitFor(record), c.folder.string() + "\n") << c.script;
    }
    EXPECT_FALSE(fs::exists(odd / "login.db"));
    // Another editor: dbase.sh starts it in the folder database.
    const fs::path editor = installation_->path() / "my editor";
    standIn(editor, record);
    TLVCONFIG.editor = editor.string();
    TLVSTART("p&1;$ x", status);
    ASSERT_EQ(status, 0);
    fs::remove(record);
    EXPECT_EQ(run({(pf / "dbase.sh").string()}), 0);
    EXPECT_EQ(waitFor(record), (pf / "database").string() + "\n");
}

TEST_F(Projects, CodesThatCannotNameAProjectAreRefused) {
    struct Case {
        const char* code;
        bool valid;
    };
    const Case cases[] = {{"proj1", true},  {"Proj1", true},      {"12345678", true}, {"", false},
                          {"   ", false},   {"123456789", false}, {"..", false},      {"a/b", false},
                          {"../x", false},  {"a b", true},        {" ab", false},     {".", false},
                          {"x..y", false},  {"a\\b", false},      {"a\tb", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(validProjectCode(c.code), c.valid) << c.code;
        int32_t status = -1;
        screen().boxes.clear();
        if (!c.valid) {
            TLVSTART(c.code, status);
            EXPECT_EQ(status, 1) << c.code;
            EXPECT_TRUE(boxShown("A project code has 1 to 8 characters")) << c.code;
        }
    }
    EXPECT_FALSE(fs::exists(root_ / "filname"));
    // An installation path that holds an option mark of the catalogue's
    // lines cannot go into a catalogue: its readers would cut it there.
    INSTALL.rootFolder = root_.string() + "/with sp(2)/";
    fs::create_directories(root_ / "with sp(2)");
    int32_t status = -1;
    TLVSTART("p1", status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("The folder catalogue filname cannot hold a path with"));
    EXPECT_FALSE(fs::exists(root_ / "with sp(2)" / "p1"));
    // A folder that cannot be made is reported.
    TLV::CATCLS();
    INSTALL.rootFolder = root_.string() + "/";
    writeContent(root_ / "plain", "a file where the project folder would be");
    TLVSTART("plain", status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("I/O-error during write:"));
    EXPECT_EQ(traceback(), (std::vector<std::string>{"tlvstart"}));
}

TEST_F(Projects, ChoosingAProject) {
    fs::create_directories(root_ / "proj1");  // without a catalogue
    fs::create_directories(root_ / "old.2019");
    fs::create_directories(root_ / "2019");
    project("proj3");
    // proj1 from the list: the creation question; No; then proj3.
    select(1004, 2);  // 2019, proj1, proj2, proj3
    ok();
    press(2);         // no
    select(1004, 4);
    ok();
    int32_t status = -1;
    window().shownDialogs.clear();
    TLVPROJ(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(INSTALL.projectCode, "proj3");
    ASSERT_GE(window().shownDialogs.size(), 3u);
    EXPECT_EQ(window().shownDialogs[0].items(1004), (std::vector<std::string>{"2019", "proj1", "proj2", "proj3"}));
    EXPECT_EQ(window().shownDialogs[0].text(1003), "proj2");
    EXPECT_EQ(window().shownDialogs[1].text(10751), "Do you want to create the project proj1");
    EXPECT_EQ(window().shownDialogs[2].text(1003), "proj2");  // the typed name is not kept
    EXPECT_EQ(fileContent(root_ / "filname"), fileContent(root_ / "proj3" / "filname"));
    EXPECT_EQ(window().shownTitle, "Project: proj3");
    std::string folder;
    TLV::GIBCWD(folder);
    EXPECT_EQ(folder, (root_ / "proj3").string() + "/");
    EXPECT_FALSE(REQUESTS.project);

    // A typed code in another letter case is another project: after the
    // question it is created with that case.
    INSTALL.language = 2;
    type(1003, "PROJ3X");
    ok();
    ok();  // ja
    TLVPROJ(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(INSTALL.projectCode, "PROJ3X");
    EXPECT_TRUE(fs::exists(root_ / "PROJ3X" / "filname"));
    EXPECT_EQ(window().shownDialogs.back().text(10751), "Wollen Sie das Projekt PROJ3X erstellen");

    // A code that breaks the rules: the message and the dialog again;
    // closing the dialog keeps the current project.
    type(1003, "../evil");
    ok();
    escape();
    const std::string before = fileContent(root_ / "filname");
    TLVPROJ(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(INSTALL.projectCode, "PROJ3X");
    EXPECT_EQ(fileContent(root_ / "filname"), before);
    EXPECT_FALSE(fs::exists(installation_->path() / "evil"));
    EXPECT_TRUE(boxShown("Ein Projektcode hat 1 bis 8 Zeichen"));
}

// A project whose catalogue names its folders from its own folder (a copy
// of the example): chosen in the installation, its catalogue's copy in the
// root names the same folders from the root, and the tool box works in the
// project's folder, where the project's own catalogue names them.
TEST_F(Projects, AProjectWhoseCatalogueNamesItsFoldersFromItsOwnFolder) {
    const fs::path ex = root_ / "ex";
    fs::create_directories(ex / "save");
    writeContent(ex / "filname", "geodbs   ./talveron/ex/data/   path(./talveron/database/)\n"
                                 "geoout   ./result         sp(1)\ngeosav   ./save\ngeotmp   ./tmp\nmemory   64\n");
    enter(root_);
    select(1004, 1);  // ex, proj2
    ok();
    int32_t status = -1;
    TLVPROJ(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(INSTALL.projectCode, "ex");
    EXPECT_EQ(fileContent(root_ / "filname"), "geodbs   ./ex/talveron/ex/data/   path(./ex/talveron/database/)\n"
                                              "geoout   ./ex/result         sp(1)\ngeosav   ./ex/save\n"
                                              "geotmp   ./ex/tmp\nmemory   64\n");
    std::error_code ec;
    EXPECT_TRUE(fs::equivalent(fs::current_path(), ex, ec));
    std::string save;
    ASSERT_TRUE(TLV::folderOf("geosav", save, status)) << status;
    EXPECT_TRUE(fs::equivalent(fs::absolute(save), ex, ec)) << save;
    // The project's own catalogue is untouched.
    EXPECT_NE(fileContent(ex / "filname").find("geosav   ./save\n"), std::string::npos);
}

TEST_F(Projects, AFailedCopyLeavesTheOldProject) {
    project("proj3");
    fs::create_directories(root_ / "filname");  // a folder: no copy can replace it
    select(1004, 2);
    ok();
    int32_t status = -1;
    TLVPROJ(status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(INSTALL.projectCode, "proj2");
    std::string folder;
    TLV::GIBCWD(folder);
    EXPECT_EQ(folder, (root_ / "proj2").string() + "/");
    EXPECT_TRUE(boxShown("I/O-error during write:"));
    EXPECT_EQ(traceback().back(), "tlvproj");
}

// A project that carries its own installation files, copied into an
// installation as the README's recipe does (the example: its talveron.cfg
// names "/" as its root): the root is the folder that holds talveron.cfg.
// The Project box lists only folders below it, a new project is made there,
// and a project folder that is a link out of the root is refused.
TEST_F(Projects, TheRootIsTheFolderOfTheConfigurationAndNoProjectIsMadeOutsideIt) {
    const fs::path home = installation_->path() / "home";
    const fs::path example = home / "talveron" / "example";
    fs::create_directories(example / "talveron" / "example" / "data");
    fs::create_directories(example / "result");
    writeContent(example / "filname", "geodbs   ./talveron/example/data/   path(./talveron/database/)\n"
                                      "geoout   ./result         sp(1)\ngeosav   ./save\ngeotmp   ./tmp\n"
                                      "memory   64\n");
    writeContent(example / "talveron.cfg",
                 "Talveron installation configuration\n/\n-\n-\n-\n-\n-\n-\nno\n-\nno\n-\n-\n2\nenglish\nyes\n");
    const fs::path outside = installation_->path() / "outside";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, example / "linked");
    enter(example);
    INSTALL.rootFolder = "/";
    int32_t status = -1;
    GEOREG(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(INSTALL.projectCode, "example");
    EXPECT_EQ(INSTALL.rootFolder, example.string() + "/");

    // The Project box: the folders below the root; a new code is made there.
    type(1003, "newp");
    ok();
    ok();  // yes, create it
    window().shownDialogs.clear();
    TLVPROJ(status);
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(window().shownDialogs.empty());
    for (const std::string& item : window().shownDialogs[0].items(1004))
        EXPECT_TRUE(fs::is_directory(example / item)) << item << " is no folder below the root";
    EXPECT_TRUE(fs::exists(example / "newp" / "filname"));
    EXPECT_FALSE(fs::exists("/newp"));
    EXPECT_EQ(INSTALL.projectCode, "newp");

    // A project folder that leads out of the root is not made.
    screen().boxes.clear();
    TLVSTART("linked", status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("A project is made only below the installation root:")) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(fs::exists(outside / "filname"));
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(Projects, AComparisonProject) {
    project("proj3");
    fs::create_directories(root_ / "proj4");
    select(1004, 3);  // proj4: no catalogue, the dialog again
    ok();
    select(1004, 2);
    ok();
    std::string code = "x";
    int32_t status = -1;
    TLVVPROJ(code, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(code, "proj3");
    EXPECT_TRUE(boxShown("Select comparison project"));
    escape();
    TLVVPROJ(code, status);
    EXPECT_EQ(code, "");
}

}  // namespace
