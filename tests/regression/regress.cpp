// Runs one whole-run case and compares what the run writes with the case's
// reference results, or (with --update) makes the run's files the new
// reference.
//
//   regress --veldra <program> --case <case folder> --work <work folder> [--update]
//
// The work folder is emptied, the project is copied into <work>/run (the
// case file and the reference left out), the case's overlay folder laid over
// the copy, every file the case compares is
// removed from the copy (so that a file left over from an earlier run cannot
// stand in for one this run does not write), and the program runs there with
// its input from /dev/null and its console output in <work>/console.txt.
// Exit status 0 when the run ends with the expected status and every file
// agrees with its reference, 1 when not, 2 when the case cannot be run.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "casefile.h"
#include "example/runprogram.h"
#include "compare.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::map<std::string, fs::path> programs;  // name in the case file -> built program
    fs::path caseFolder;
    fs::path work;
    bool update = false;
};

bool readOptions(int argc, char** argv, Options& o) {
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--update") {
            o.update = true;
        } else if ((a == "--veldra" || a == "--case" || a == "--work") && k + 1 < argc) {
            const fs::path value = fs::absolute(argv[++k]).lexically_normal();
            if (a == "--veldra") o.programs["veldra"] = value;
            if (a == "--case") o.caseFolder = value;
            if (a == "--work") o.work = value;
        } else {
            return false;
        }
    }
    return !o.caseFolder.empty() && !o.work.empty();
}

// True when inner is outer or lies below it.
bool within(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    std::string i = fs::weakly_canonical(inner, ec).string();
    std::string o = fs::weakly_canonical(outer, ec).string();
    while (i.size() > 1 && i.back() == '/') i.pop_back();
    while (o.size() > 1 && o.back() == '/') o.pop_back();
    return i == o ||
           (i.size() > o.size() && i.compare(0, o.size(), o) == 0 && (o == "/" || i[o.size()] == '/'));
}

bool readText(const fs::path& path, std::string& text) {
    return FILEBYTES::read(path, text);
}

// Copies the project into the run folder; from the case folder itself the
// case file and the reference stay behind.
bool copyProject(const fs::path& project, const fs::path& caseFolder, const fs::path& run,
                 std::string& error) {
    std::error_code ec;
    fs::create_directories(run, ec);
    const bool isCase = fs::equivalent(project, caseFolder, ec);
    for (const auto& item : fs::directory_iterator(project, ec)) {
        const auto name = item.path().filename();
        if (isCase && (name == "case.cfg" || name == "reference")) continue;
        fs::copy(item.path(), run / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec) break;
    }
    if (ec) error = "cannot copy the project " + project.string() + ": " + ec.message();
    return !ec;
}

// The console output's last lines, to show with a failed run.
void showConsole(const fs::path& console) {
    std::string text;
    if (!readText(console, text)) return;
    size_t from = text.size();
    for (int lines = 0; lines < 40 && from > 0; ++lines) {
        from = text.rfind('\n', from - 1);
        if (from == std::string::npos) {
            from = 0;
            break;
        }
    }
    std::cout << "console output (" << console.string() << "), last lines:\n" << text.substr(from) << "\n";
}

// Makes the run's files the case's reference.
int updateReference(const regression::Case& c, const fs::path& run, const fs::path& reference) {
    std::error_code ec;
    for (const auto& f : c.files) {
        if (!fs::is_regular_file(run / f.file, ec)) {
            std::cout << f.file << ": the run did not write it; the reference is left as it was\n";
            return 1;
        }
    }
    fs::remove_all(reference, ec);
    for (const auto& f : c.files) {
        fs::create_directories((reference / f.file).parent_path(), ec);
        fs::copy_file(run / f.file, reference / f.file, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::cout << f.file << ": cannot be copied to " << reference.string() << ": " << ec.message()
                      << "\n";
            return 1;
        }
        std::cout << "reference " << (reference / f.file).string() << " written\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!readOptions(argc, argv, o)) {
        std::cerr
            << "usage: regress --veldra <program> --case <case folder> --work <work folder> [--update]\n";
        return 2;
    }
    const std::string name = o.caseFolder.filename().string();
    auto cannot = [&](const std::string& why) {
        std::cout << "case " << name << ": " << why << "\n";
        return 2;
    };
    std::string text;
    if (!readText(o.caseFolder / "case.cfg", text))
        return cannot("no case file " + (o.caseFolder / "case.cfg").string());
    regression::Case c;
    std::string error;
    if (!regression::parseCase(text, c, error)) return cannot("case.cfg " + error);
    const auto program = o.programs.find(c.command[0]);
    if (program == o.programs.end())
        return cannot("case.cfg runs " + c.command[0] + ", which the harness was not given");

    std::error_code ec;
    const fs::path project = c.project.empty() ? o.caseFolder : (o.caseFolder / c.project).lexically_normal();
    if (!fs::is_directory(project, ec)) return cannot("no project folder " + project.string());
    // The work folder is emptied: it must hold neither the case nor the
    // project, nor lie inside them.
    for (const auto& source : {o.caseFolder, project}) {
        if (within(source, o.work) || within(o.work, source))
            return cannot("the work folder " + o.work.string() + " overlaps " + source.string());
    }
    fs::remove_all(o.work, ec);
    if (ec) return cannot("cannot empty the work folder " + o.work.string() + ": " + ec.message());
    const fs::path run = o.work / "run";
    if (!copyProject(project, o.caseFolder, run, error)) return cannot(error);
    if (!c.overlay.empty()) {
        const fs::path overlay = o.caseFolder / c.overlay;
        if (!fs::is_directory(overlay, ec)) return cannot("no overlay folder " + overlay.string());
        fs::copy(overlay, run, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) return cannot("cannot lay " + overlay.string() + " over the project: " + ec.message());
    }
    for (const auto& f : c.files) fs::remove(run / f.file, ec);

    std::vector<std::string> command = c.command;
    command[0] = program->second.string();
    const fs::path console = o.work / "console.txt";
    const int status = regression::runProgram(command, run, console, error);
    if (status < 0) {
        showConsole(console);
        return cannot(error);
    }
    if (status != c.expectedStatus) {
        showConsole(console);
        std::cout << "case " << name << ": exit status " << status << ", the case expects "
                  << c.expectedStatus << "\n";
        return 1;
    }
    if (o.update) return updateReference(c, run, o.caseFolder / "reference");

    int differing = 0;
    for (const auto& f : c.files) {
        if (const auto d = regression::compareFiles(f, o.caseFolder / "reference" / f.file, run / f.file)) {
            std::cout << regression::describe(*d) << "\n";
            ++differing;
        }
    }
    if (differing > 0) {
        std::cout << "case " << name << ": " << differing << " of " << c.files.size()
                  << " files differ from the reference (run folder " << run.string() << ")\n";
        return 1;
    }
    std::cout << "case " << name << ": exit status " << status << " and " << c.files.size()
              << " files as the reference\n";
    return 0;
}
