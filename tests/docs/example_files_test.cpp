// What `make example` writes into example/ is ignored by the repository's
// ignore files (.gitignore at the top and example/.gitignore): every file
// of the example's run that the source tree does not hold matches a rule,
// so a run leaves no untracked file behind. The rules are read as git reads
// them, for the forms these files use: a leading "/" anchors a pattern at
// its file's folder, a trailing "/" names folders, a pattern without a "/"
// matches a name in any folder, "*" and "?" stand within one name, a "!"
// takes a name back, the last matching rule wins and an ignored folder
// ignores all below it.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/example_run.h"

namespace {

namespace fs = std::filesystem;

struct Rule {
    std::string base;     // the folder of the ignore file, relative to the top ("" or "example/")
    std::string pattern;  // without its "!", its leading and trailing "/"
    bool negated = false, anchored = false, folders = false;
};

std::vector<Rule> rulesOf(const fs::path& file, const std::string& base) {
    std::vector<Rule> rules;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        Rule r;
        r.base = base;
        if (line[0] == '!') {
            r.negated = true;
            line.erase(0, 1);
        }
        if (line.back() == '/') {
            r.folders = true;
            line.pop_back();
        }
        r.anchored = line.find('/') != std::string::npos;
        if (line[0] == '/') line.erase(0, 1);
        r.pattern = line;
        rules.push_back(r);
    }
    return rules;
}

// Whether the rule matches the path (relative to the top) as a file, or
// isFolder as a folder.
bool matches(const Rule& r, const std::string& path, bool isFolder) {
    if (r.folders && !isFolder) return false;
    if (path.rfind(r.base, 0) != 0) return false;
    const std::string inside = path.substr(r.base.size());
    if (r.anchored) return ::fnmatch(r.pattern.c_str(), inside.c_str(), FNM_PATHNAME) == 0;
    const std::string name = inside.substr(inside.rfind('/') == std::string::npos ? 0 : inside.rfind('/') + 1);
    return ::fnmatch(r.pattern.c_str(), name.c_str(), 0) == 0;
}

// Whether git ignores the file: one of its folders ignored, or the file.
bool ignored(const std::vector<Rule>& rules, const std::string& file) {
    auto decided = [&](const std::string& path, bool isFolder) {
        bool out = false;
        for (const Rule& r : rules)
            if (matches(r, path, isFolder)) out = !r.negated;
        return out;
    };
    for (size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1))
        if (decided(file.substr(0, slash), true)) return true;
    return decided(file, false);
}

TEST(ExampleFiles, WhatTheRunWritesIsIgnored) {
    std::string error;
    const fs::path run = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
    ASSERT_FALSE(run.empty()) << error;
    const fs::path sources = VELDRA_SOURCES;
    std::vector<Rule> rules = rulesOf(sources / ".gitignore", "");
    const std::vector<Rule> nested = rulesOf(sources / "example" / ".gitignore", "example/");
    rules.insert(rules.end(), nested.begin(), nested.end());
    ASSERT_FALSE(rules.empty());

    // The checker itself, on the forms the files use.
    EXPECT_TRUE(ignored(rules, "build/test/x.o"));
    EXPECT_TRUE(ignored(rules, "example/isoline/h20200701_m01.lin"));
    EXPECT_FALSE(ignored(rules, "example/isoline/isoline.cfg"));
    EXPECT_FALSE(ignored(rules, "example/talveron/example/data/exampar0.dbf"));
    EXPECT_FALSE(ignored(rules, "example/make_tables.cpp"));

    std::vector<std::string> written, left;
    for (const auto& e : fs::recursive_directory_iterator(run)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), run).generic_string();
        // The test run's own marks beside the run.
        if (rel == "engine.stamp" || rel == "console.txt") continue;
        if (fs::exists(sources / "example" / rel)) continue;
        written.push_back(rel);
        if (!ignored(rules, "example/" + rel)) left.push_back(rel);
    }
    // The run's files of every folder it writes are among them.
    for (const char* file : {"protokol.txt", "gangline/wellsh.lin", "ganglinb/over_all.lin", "save/h_202007.01",
                             "result/db202007.01/examres0.dbf", "isoline/h20200701_m01.lin"}) {
        const std::string f = file;
        EXPECT_TRUE(std::any_of(written.begin(), written.end(), [&](const std::string& w) { return w.rfind(f, 0) == 0; }))
            << f;
    }
    EXPECT_TRUE(left.empty()) << "not ignored: " << ::testing::PrintToString(left);
}

}  // namespace
