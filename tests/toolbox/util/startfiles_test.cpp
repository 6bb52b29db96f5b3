// The start files of a new project: the shell script that starts the
// engine or the tool box in the project folder, also when the folder names
// hold blanks and shell metacharacters; the desktop entry of the standard
// installation layout, read back and started by gio; and a start file that
// cannot be written.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/test_folder.h"
#include "toolbox/util/tlv_startfiles.h"
#include "tests/support/toolbox_fixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A name with blanks, "&", ";", quotes of both kinds, "$", backquotes and a
// command substitution, none of which may do anything in a start file.
const std::string kNasty = "my proj & touch x; echo \"a\" 'b' $HOME `touch y` $(touch z)";

class StartFiles : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("tlvstart");
        record_ = (folder_->path() / "record").string();
        ::setenv("TLV_START_RECORD", record_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TLV_START_RECORD");
        folder_.reset();
        ToolboxFixture::TearDown();
    }
    // A stand-in for a program: it writes its working folder and then each
    // of its arguments in brackets, one a line, to the record file.
    static void standIn(const fs::path& program) {
        fs::create_directories(program.parent_path());
        writeContent(program,
                     "#!/bin/sh\npwd > \"$TLV_START_RECORD.part\"\n"
                     "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$TLV_START_RECORD.part\"; done\n"
                     "mv \"$TLV_START_RECORD.part\" \"$TLV_START_RECORD\"\n");
        fs::permissions(program, fs::perms::owner_all);
    }
    // Runs the program with the arguments from the given folder and waits
    // for its end; its exit code.
    static int run(const std::vector<std::string>& arguments, const fs::path& from) {
        std::vector<char*> argv;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const fs::path back = fs::current_path();
        fs::current_path(from);
        pid_t pid = 0;
        const int started = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
        fs::current_path(back);
        if (started != 0) return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The record of the stand-in once it has written it; the test fails
    // when it does not come.
    std::string record() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!fs::exists(record_) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(fs::exists(record_)) << "the stand-in wrote no " << record_;
        return fileContent(record_);
    }
    // The entries of a folder and every folder below it, relative to it.
    static std::vector<std::string> tree(const fs::path& root) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root))
            names.push_back(fs::relative(e.path(), root).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<TestFolder> folder_;
    std::string record_;
};

}  // namespace

TEST_F(StartFiles, TheScriptStartsTheEngineInAFolderWithShellMetacharacters) {
    const fs::path install = folder_->path() / ("inst & dir;'x'" + std::string("$PATH")) / "talveron";
    const fs::path project = install / kNasty;
    standIn(install / "veldra");
    fs::create_directories(project);
    int32_t ierr = -1;
    TLV::GEOLINK((project / "veldra.lnk").string(), ierr);
    ASSERT_EQ(ierr, 0);
    const fs::path script = project / "veldra.sh";
    ASSERT_TRUE(fs::exists(script));
    EXPECT_NE(fs::status(script).permissions() & fs::perms::owner_exec, fs::perms::none);

    // Started from elsewhere, it runs the engine in the project folder with
    // no arguments, and nothing else.
    EXPECT_EQ(run({script.string()}, folder_->path()), 0);
    EXPECT_EQ(record(), project.string() + "\n");
    EXPECT_EQ(tree(project), (std::vector<std::string>{"veldra.sh"}));
    EXPECT_EQ(folder_->entries(),
              (std::vector<std::string>{install.parent_path().filename().string(), "record"}));
    EXPECT_FALSE(fs::exists(folder_->path() / "x") || fs::exists(folder_->path() / "y") ||
                 fs::exists(folder_->path() / "z"));
}

TEST_F(StartFiles, TheToolBoxIsStartedAndLeftRunning) {
    const fs::path install = folder_->path() / "Programs" / "TalVeron";
    const fs::path project = install / "p 1;x";
    standIn(install / "talveron");
    fs::create_directories(project);
    int32_t ierr = -1;
    TLV::TLVLINK((project / "talveron.lnk").string(), ierr);
    ASSERT_EQ(ierr, 0);
    const std::string text = fileContent(project / "talveron.sh");
    // The installation folder keeps its case.
    EXPECT_NE(text.find("'" + (install / "talveron").string() + "' &"), std::string::npos) << text;
    EXPECT_EQ(run({(project / "talveron.sh").string()}, folder_->path()), 0);
    EXPECT_EQ(record(), project.string() + "\n");
}

TEST_F(StartFiles, WhatEachLayoutStarts) {
    INSTALL.rootFolder = "/opt/tlv/";
    struct Case {
        std::string path, program;
        TLV::StartFile expected;
    };
    const Case cases[] = {
        // The standard layout: a desktop entry; the whole folder name counts.
        {"/Talveron/Proj1/veldra.lnk",
         "veldra",
         {"/Talveron/Proj1/veldra.desktop", "/Talveron/veldra", "/Talveron/Proj1", true, true}},
        {"/talveron/projectfolder/talveron.lnk",
         "talveron",
         {"/talveron/projectfolder/talveron.desktop", "/talveron/talveron", "/talveron/projectfolder", true,
          false}},
        // Not directly below the root: the script, from the installation
        // folder the path names.
        {"/d/programs/Talveron/p1/veldra.lnk",
         "veldra",
         {"/d/programs/Talveron/p1/veldra.sh", "/d/programs/Talveron/veldra", "/d/programs/Talveron/p1",
          false, true}},
        // No folder talveron: the installation's root folder.
        {"/home/u/p1/talveron.lnk",
         "talveron",
         {"/home/u/p1/talveron.sh", "/opt/tlv/talveron", "/home/u/p1", false, false}},
    };
    for (const Case& c : cases) {
        const TLV::StartFile s = TLV::startFileFor(c.path, c.program);
        EXPECT_EQ(s.file, c.expected.file) << c.path;
        EXPECT_EQ(s.program, c.expected.program) << c.path;
        EXPECT_EQ(s.folder, c.expected.folder) << c.path;
        EXPECT_EQ(s.desktopEntry, c.expected.desktopEntry) << c.path;
        EXPECT_EQ(s.console, c.expected.console) << c.path;
    }
    // A relative path is written as an absolute one.
    EXPECT_EQ(TLV::startFileFor("p2/veldra.lnk", "veldra").folder, (folder_->path() / "p2").string());
}

TEST_F(StartFiles, TheDesktopEntryStartsTheProgramInTheProjectFolder) {
    // The program lies in the installation folder; the project folder's
    // name may hold anything.
    const fs::path install = folder_->path() / "tal veron$x";
    const fs::path project = install / (kNasty + " 100%");
    const fs::path program = install / "prog \"q\" \\";
    standIn(program);
    fs::create_directories(project);
    TLV::StartFile s{(project / "talveron.desktop").string(), program.string(), project.string(), true,
                     false};
    int32_t ierr = -1;
    TLV::writeStartFile(s, "tlvlink", ierr);
    ASSERT_EQ(ierr, 0);
    const std::string text = fileContent(s.file);
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\nName=prog \"q\" \\\\\n")) << text;
    EXPECT_NE(text.find("\nTerminal=false\n"), std::string::npos);
    // The engine's entry runs in a terminal.
    s.console = true;
    TLV::writeStartFile(s, "geolink", ierr);
    EXPECT_NE(fileContent(s.file).find("\nTerminal=true\n"), std::string::npos);
    s.console = false;
    TLV::writeStartFile(s, "tlvlink", ierr);

    // A reader of desktop entries starts the program in the folder.
    if (run({"gio", "--version"}, folder_->path()) != 0) GTEST_SKIP() << "gio is not installed";
    EXPECT_EQ(run({"gio", "launch", s.file}, folder_->path()), 0);
    EXPECT_EQ(record(), project.string() + "\n");
    EXPECT_FALSE(fs::exists(project / "x") || fs::exists(project / "y") || fs::exists(project / "z"));
}

TEST_F(StartFiles, AnExistingStartFileIsReplacedAndAFailureReported) {
    const fs::path project = folder_->path() / "talveron" / "p1";
    fs::create_directories(project);
    writeContent(project / "veldra.sh", std::string(5000, '#') + "\nexit 7\n");
    int32_t ierr = -1;
    TLV::GEOLINK((project / "veldra.lnk").string(), ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_TRUE(fileContent(project / "veldra.sh").starts_with("#!/bin/sh\ncd -- "));
    EXPECT_EQ(fileContent(project / "veldra.sh").find("exit 7"), std::string::npos);

    // A project folder that does not exist: nothing is written.
    TLV::TLVLINK((folder_->path() / "talveron" / "gone" / "talveron.lnk").string(), ierr);
    EXPECT_EQ(ierr, 1);
    const auto box = lastBox();
    ASSERT_GE(box.size(), 2u);
    EXPECT_NE(box[0].find("I/O-error during write:"), std::string::npos);
    EXPECT_NE(box[1].find("talveron.sh"), std::string::npos);
    EXPECT_EQ(traceback(), std::vector<std::string>{"tlvlink"});
    EXPECT_FALSE(fs::exists(folder_->path() / "talveron" / "gone"));
}
