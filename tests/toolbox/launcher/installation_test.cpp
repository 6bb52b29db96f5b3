// The installation the pages set up, followed literally: the set-up block
// of docs/tools/README.md run word by word as a reader types it (with HOME
// a temporary folder of the test's own), then the pages' commands from
// where the pages say:
//  - the installation holds talveron.cfg at its root, the example project
//    in ~/talveron/example with a catalogue naming its folders in full, and
//    that catalogue's copy at the root; repeated, the set-up lays no second
//    copy into the first;
//  - `talveron ~/talveron/example/gangline/wellsh.lin` (the example's page)
//    from the home folder and from ~/talveron reaches the viewer: the
//    catalogue and the configuration are found, and without a display the
//    graph ends at its picture (exit code 3);
//  - a tool started in a folder of the project finds the project's folders
//    through the installation's catalogue;
//  - `cd ~/talveron && veldra run` asks for the current project and,
//    answered no, offers the project menu with the example;
//  - the tool box in the project folder and at the root offers File,
//    "Project... ", and the project selection lists the example.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/launcher_fixture.h"
#include "tests/support/page_installation.h"
#include "toolbox/compose/compose_install.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/display/display_install.h"
#include "toolbox/launcher/talveron.h"

namespace {

namespace fs = std::filesystem;

class Installation : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("pageinstall");
        std::string error;
        setup_ = PAGEINSTALL::setup(VELDRA_SOURCES, VELDRA_PROGRAM, TALVERON_PROGRAM, EXAMPLE_PROJECT, error);
        ASSERT_FALSE(setup_.exampleRun.empty()) << error;
        session_ = std::make_unique<DOCCOMMANDS::Session>(setup_, folder_->path() / "sandbox");
        root_ = session_->home() / "talveron";
        project_ = root_ / "example";
    }
    void TearDown() override {
        TestFolder::enter(folder_->path());
        session_.reset();
        folder_.reset();
        LauncherFixture::TearDown();
    }
    // Runs the commands; the status of the last as given.
    void run(const std::string& commands, int status = 0) {
        std::string failure;
        EXPECT_TRUE(session_->run(commands, status, failure)) << failure;
    }
    // The tool box in the folder, as the program starts it (its layers
    // above the launcher installed): File's items while the title picture
    // waits, and the project selection that "Project... " shows.
    void toolBoxIn(const fs::path& folder, std::vector<PLATFORM::MenuItem>& file, std::vector<std::string>& projects) {
        enter(folder);
        TLV::resetLauncherData();
        resetInstallSettings();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        int32_t status = -1;
        const char* argv[] = {"talveron"};
        TLV::STARTUP(1, argv, status);
        ASSERT_EQ(status, 0) << folder;
        window().shownDialogs.clear();
        window().action([&] { file = PLATFORM::menuBar()[0].items; });
        window().menu(TLV::kMenuFile, 3);  // Project...
        escape();
        window().menu(TLV::kMenuFile, 4);  // Exit
        TLV::MAINLOOP();
        TLV::SHUTDOWN();
        for (const auto& d : window().shownDialogs)
            if (d.templateId == 202) projects = d.items(1004);
    }

    std::unique_ptr<TestFolder> folder_;
    DOCCOMMANDS::Setup setup_;
    std::unique_ptr<DOCCOMMANDS::Session> session_;
    fs::path root_, project_;
};

TEST_F(Installation, ThePagesSetUpMakesAnInstallationInWhichTheirCommandsWork) {
    std::string failure;
    ASSERT_TRUE(PAGEINSTALL::install(VELDRA_SOURCES, *session_, failure)) << failure;

    // The installation: its configuration at the root, the project with
    // the run's files and the example's catalogue (its folders named from
    // the project's folder), and the current project's catalogue at the
    // root, its folders named from there.
    EXPECT_TRUE(fs::is_regular_file(root_ / "talveron.cfg"));
    EXPECT_FALSE(fs::exists(project_ / "talveron.cfg"));
    EXPECT_TRUE(fs::is_regular_file(project_ / "save" / "h_202007.01"));
    EXPECT_TRUE(fs::is_regular_file(project_ / "gangline" / "wellsh.lin"));
    const std::string catalogue = FILEBYTES::read(project_ / "filname");
    EXPECT_EQ(catalogue, FILEBYTES::read(fs::path(VELDRA_SOURCES) / "example" / "filname"));
    const std::string current = FILEBYTES::read(root_ / "filname");
    EXPECT_EQ(current.rfind("geodbs   ./example/talveron/example/data/   path(./example/talveron/database/)\n", 0), 0u)
        << current;
    for (const char* line : {"geoout   ./example/result         sp(1)\n", "geosav   ./example/save\n",
                             "geotmp   ./example/tmp\n", "catpro   ./example/protokol.txt\n", "memory   64\n"})
        EXPECT_NE(current.find(line), std::string::npos) << line << current;
    const std::string configuration = FILEBYTES::read(root_ / "talveron.cfg");

    // The set-up once more, from the repository's folder as the first: the
    // project copied anew into the same folder, no copy inside it, the
    // installation's configuration kept.
    run("cd " + session_->repository().string() + "\n");
    ASSERT_TRUE(PAGEINSTALL::install(VELDRA_SOURCES, *session_, failure)) << failure;
    EXPECT_FALSE(fs::exists(project_ / "example"));
    EXPECT_FALSE(fs::exists(project_ / "talveron.cfg"));
    EXPECT_EQ(FILEBYTES::read(project_ / "filname"), catalogue);
    EXPECT_EQ(FILEBYTES::read(root_ / "talveron.cfg"), configuration);

    // The example's page: the viewer from the home folder, as the page
    // gives it, and from the installation's folder.
    int status = 0;
    const std::string viewer = PAGEINSTALL::pageBlock(VELDRA_SOURCES, "docs/engine/example.md",
                                                      "talveron ~/talveron/example/gangline/wellsh.lin", &status);
    ASSERT_FALSE(viewer.empty()) << "docs/engine/example.md shows no block with the viewer's command";
    EXPECT_EQ(status, 3);
    // The viewer ends at its picture, naming the graph (its path's end).
    const std::string shown = "/talveron/example/gangline/wellsh.lin (the window has no display)";
    for (const std::string& from : {std::string("~"), std::string("~/talveron")}) {
        SCOPED_TRACE(from);
        run("cd " + from + "\ntalveron ~/talveron/example/gangline/wellsh.lin\n", 3);
        const std::string out = session_->output();
        EXPECT_NE(out.find(shown), std::string::npos) << out;
        EXPECT_NE(out.find("Cancelled at: "), std::string::npos) << out;
        EXPECT_EQ(out.find("filname was not found"), std::string::npos) << out;
        EXPECT_EQ(out.find("TALVERON.CFG missing"), std::string::npos) << out;
    }
    // The page's block itself, from the repository's folder where its
    // make commands run.
    run("cd " + session_->repository().string() + "\n");
    run(viewer, status);
    EXPECT_NE(session_->output().find(shown), std::string::npos) << session_->output();

    // A tool in a folder of the project, which holds no catalogue: the
    // installation's catalogue names the project's folders from the
    // installation's folder, and the maps go into the project's isoline
    // folder, not into a folder of that name below the current one.
    const fs::path map = project_ / "isoline" / "h20200701_m01.tlv";
    fs::remove(map);
    run("cd ~/talveron/example/isoline\ntalveron Tlvisol ../talveron/example/data/examimas.dbf\n");
    EXPECT_NE(session_->output().find("1 isoline map saved"), std::string::npos) << session_->output();
    EXPECT_TRUE(fs::is_regular_file(map));
    EXPECT_FALSE(fs::exists(project_ / "isoline" / "example"));

    // The engine in the installation's folder: the current project's
    // question, answered no, then the project menu, left with e.
    writeContent(session_->home() / "answers.txt", "n\ne\n");
    run("cd ~/talveron\nveldra run < ~/answers.txt\n");
    const std::string engine = session_->output();
    EXPECT_NE(engine.find("Do you want to choose the project example"), std::string::npos) << engine;
    EXPECT_NE(engine.find("Select project"), std::string::npos) << engine;
    EXPECT_NE(engine.find("1:   example"), std::string::npos) << engine;
    EXPECT_NE(engine.find("No project was chosen"), std::string::npos) << engine;
    EXPECT_EQ(engine.find("TALVERON.CFG missing"), std::string::npos) << engine;

    // The tool box in the project folder and in the installation's folder:
    // "Project... " can be chosen and lists the example.
    for (const fs::path& folder : {project_, root_}) {
        SCOPED_TRACE(folder);
        std::vector<PLATFORM::MenuItem> file;
        std::vector<std::string> projects;
        toolBoxIn(folder, file, projects);
        ASSERT_GE(file.size(), 4u);
        EXPECT_EQ(file[2].text, "Project... ");
        EXPECT_FALSE(file[2].greyed);
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(FIXEDTEXT::trimRight(INSTALL.rootFolder), root_, ec)) << INSTALL.rootFolder;
        ASSERT_FALSE(projects.empty()) << "no project selection";
        EXPECT_NE(std::find(projects.begin(), projects.end(), "example"), projects.end())
            << ::testing::PrintToString(projects);
    }
}

}  // namespace
