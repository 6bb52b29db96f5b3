// `make install PREFIX=...` as docs/install.md shows it: the prefix reaches
// the install command of the Makefile's recipe as one word, also when it
// holds blanks, and a plain prefix as itself. The recipe is expanded by make
// itself (make -n, which runs nothing) and its line split into words by the
// shell, as make would run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/plot_readers.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

// The word after --prefix of the recipe's install command for the prefix.
std::string installedPrefix(const std::string& prefix, const fs::path& scratch) {
    const std::string made = (scratch / "make.txt").string();
    EXPECT_EQ(runCaptured({"make", "-n", "-C", VELDRA_SOURCES, "install", "PREFIX=" + prefix}, made), 0)
        << readText(made);
    std::istringstream lines(readText(made));
    std::string command;
    for (std::string line; std::getline(lines, line);)
        if (line.find("cmake --install") != std::string::npos) command = line;
    EXPECT_FALSE(command.empty()) << "no install command in the recipe:\n" << readText(made);
    const std::string words = (scratch / "words.txt").string();
    EXPECT_EQ(runCaptured({"sh", "-c",
                           "set -- " + command +
                               "\nwhile [ $# -gt 0 ] && [ \"$1\" != --prefix ]; do shift; done\nprintf '%s' \"$2\""},
                          words),
              0);
    return readText(words);
}

TEST(MakeInstall, ThePrefixReachesTheInstallCommandAsOneWord) {
    TestFolder folder("makeinstall");
    for (const char* prefix : {"/usr/local", "/opt/ground water/veldra", "/tmp/two  blanks"})
        EXPECT_EQ(installedPrefix(prefix, folder.path()), prefix);
}

}  // namespace
