// The engine's exit statuses at its start, the program run as a user runs
// it (standard input closed, or the answers given): every start that fails
// ends with the status 1 of a failed run and a message that names what it
// looked for or what it could not read, a start that asks nothing more
// (the help, the project menu left) with 0, a protocol that cannot be
// named or opened with its stop code 8 after the messages that name the
// catalogue, and no other status comes out. The table of the cases:
//  - a folder without talveron.cfg and filname: the configuration's message
//    once and the folder in which filname was looked for;
//  - the configuration without the catalogue;
//  - a catalogue that is empty, that cannot be read (the process's own
//    memory at address 0), that is a folder, that names no protocol, whose
//    protocol's folder is a file (before anything is written: 1);
//  - a table of the control data set in neither folder: named as missing
//    with the keyword and both places, not as a read error;
//  - a refused argument; the help; the project menu left without a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kConfiguration = "Talveron\n/\n-\n-\n-\n-\n-\n-\nno\n-\nno\n-\n-\n2\nenglish\nyes\n";

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

struct Case {
    const char* name;
    // Lays the folder out; the folder the engine starts in.
    std::function<fs::path(const fs::path&)> layout;
    std::vector<std::string> arguments;
    std::string input;  // the answers, none: standard input closed
    int status;
    std::vector<std::string> said;  // in this order
    std::vector<std::string> notSaid;
};

TEST(ExitStatus, StartUpFailuresEndWithTheDocumentedStatusAndSayWhat) {
    TestFolder folder("exitstatus");
    const auto withConfiguration = [](const fs::path& f) {
        write(f / "talveron.cfg", kConfiguration);
        return f;
    };
    const auto withCatalogue = [&](const std::string& catalogue) {
        return [=](const fs::path& f) {
            write(f / "talveron.cfg", kConfiguration);
            write(f / "filname", catalogue);
            return f;
        };
    };
    const std::string where = "Error: Dataset filname was not found in the current folder";
    const std::string unreadable = "Error: I/O-error during read:";
    const std::vector<Case> cases = {
        {"empty folder", [](const fs::path& f) { return f; }, {"run"}, "", 1,
         {"Message 10 in GEOREG:", "Error: File TALVERON.CFG missing", "Looked for: ", "empty_folder/talveron.cfg",
          "make example-install lays one in ~/talveron (or in $TALVERON_ROOT).", where, "empty_folder"},
         {}},
        {"no catalogue", withConfiguration, {"run"}, "", 1, {where, "no_catalogue"}, {"TALVERON.CFG missing"}},
        // The protocol that the catalogue cannot name: the lookup's message
        // naming the catalogue, then the protocol's, and its stop code 8.
        {"empty catalogue", withCatalogue(""), {"run"}, "", 8,
         {unreadable, "empty_catalogue/filname", "Error 2 in CATERR: i/o-error unit caterr"}, {"Successful run"}},
        {"catalogue without protocol", withCatalogue("geodbs   ./data/\nmemory   64\n"), {"run"}, "", 8,
         {unreadable, "catalogue_without_protocol/filname", "Error 2 in CATERR: i/o-error unit caterr"}, {}},
        {"unreadable catalogue",
         [](const fs::path& f) {
             write(f / "talveron.cfg", kConfiguration);
             fs::create_symlink("/proc/self/mem", f / "filname");
             return f;
         },
         {"run"}, "", 1, {unreadable, "unreadable_catalogue/filname", "Input/output error"}, {}},
        {"catalogue a folder",
         [](const fs::path& f) {
             write(f / "talveron.cfg", kConfiguration);
             fs::create_directories(f / "filname");
             return f;
         },
         {"run"}, "", 1, {where}, {}},
        {"protocol folder a file",
         [](const fs::path& f) {
             write(f / "talveron.cfg", kConfiguration);
             write(f / "filname", "geodbs   ./data/\ncatpro   ./taken/protokol.txt\nmemory   64\n");
             write(f / "taken", "a file\n");
             return f;
         },
         {"run"}, "", 1, {"The protocol cannot be written: its folder takes no files:"}, {"i/o-error unit"}},
        {"missing table",
         [](const fs::path& f) {
             EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, f / "example");
             fs::remove(f / "example" / "talveron" / "example" / "data" / "examrabe.dbf");
             return f / "example";
         },
         {"run"}, "", 1,
         {"Error: The table of the keyword #rabe-d  is missing: it lies neither in",
          "./talveron/example/data/examrabe.dbf", "./talveron/database/examrabe.dbf"},
         {"I/O-error during read", "Successful run"}},
        {"refused argument", withCatalogue("geodbs   ./data/\ncatpro   ./protokol.txt\nmemory   64\n"), {"-nosuch"},
         "", 1, {"Unknown or incomplete command-line argument: -nosuch"}, {}},
        {"help", [](const fs::path& f) { return f; }, {"-help"}, "", 0,
         {"Available command-line switches for Veldra", "COMMAND\nrun\n"}, {}},
        {"project menu left",
         [](const fs::path& f) {
             EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, f / "talveron" / "example");
             write(f / "talveron" / "talveron.cfg", kConfiguration);
             fs::remove(f / "talveron" / "example" / "talveron.cfg");
             fs::copy_file(f / "talveron" / "example" / "filname", f / "talveron" / "filname");
             return f / "talveron";
         },
         {"run"}, "n\ne\n", 0, {"Select project", "1:   example", "No project was chosen"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string tag = c.name;
        for (char& ch : tag)
            if (ch == ' ') ch = '_';
        const fs::path start = c.layout(folder.path() / tag);
        fs::create_directories(start);
        fs::path input;
        if (!c.input.empty()) {
            input = folder.path() / (tag + ".in");
            write(input, c.input);
        }
        std::vector<std::string> argv = {VELDRA_PROGRAM};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const fs::path console = folder.path() / (tag + ".txt");
        std::string error;
        const int status =
            regression::runProgram(argv, start, console, error, {"ASAN_OPTIONS=detect_leaks=0"}, nullptr, input);
        std::ifstream in(console, std::ios::binary);
        const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(status, c.status) << error << "\n" << out;
        size_t at = 0;
        for (const std::string& s : c.said) {
            at = out.find(s, at);
            ASSERT_NE(at, std::string::npos) << "\"" << s << "\" does not follow in:\n" << out;
        }
        for (const std::string& s : c.notSaid) EXPECT_EQ(out.find(s), std::string::npos) << s << "\n" << out;
        // The configuration's message once, where it is said at all.
        EXPECT_LE(occurrences(out, "File TALVERON.CFG missing"), 1u) << out;
    }
}

}  // namespace
