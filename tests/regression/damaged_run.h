// Damaged copies of the bundled example project and of the whole-run case
// "transport-column" run by the built engine: where their tables lie, the
// records of a keyword and of a cell, and the run of a damaged copy in a
// folder of the test's process (test runs of several build trees on one
// machine do not meet).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "project_damage.h"

namespace damaged {

namespace fs = std::filesystem;

inline const fs::path kData = fs::path("talveron") / "example" / "data";
// The tables of the case "transport-column": a column of one component with
// dispersivity, retardation and a boundary concentration.
inline const fs::path kColumnData = fs::path("talveron") / "demo" / "data";

inline fs::path table(const fs::path& project, const char* name) {
    return project / kData / name;
}
inline fs::path columnTable(const fs::path& project, const char* name) {
    return project / kColumnData / name;
}

// The record of the control data set that holds the keyword.
inline uint32_t keywordRow(const fs::path& project, const std::string& keyword) {
    const uint32_t r = damage::findRecord(table(project, "example.dbf"), "KEYWORD", keyword);
    if (r == 0) throw std::runtime_error("no row " + keyword);
    return r;
}

inline void setKeywordField(const fs::path& project, const std::string& keyword, const std::string& field,
                            const std::string& text) {
    damage::setField(table(project, "example.dbf"), keywordRow(project, keyword), field, text);
}

// The record of the global parameter table of the cell.
inline uint32_t cellRecord(const fs::path& project, int is, int jz, int mg) {
    const std::string bytes = damage::readFile(table(project, "exampar0.dbf"));
    const damage::TableLayout layout = damage::layoutOf(bytes);
    const auto number = [&](uint32_t r, const char* name) {
        const damage::TableLayout::Field& f = layout.fields.at(name);
        return std::stoi(bytes.substr(layout.headerLength + (r - 1) * layout.recordLength + f.offset, f.width));
    };
    for (uint32_t r = 1; r <= layout.records; ++r)
        if (number(r, "IS") == is && number(r, "JZ") == jz && number(r, "MG") == mg) return r;
    throw std::runtime_error("no cell");
}

inline void setCell(const fs::path& project, int is, int jz, int mg, const std::string& field,
                    const std::string& text) {
    damage::setField(table(project, "exampar0.dbf"), cellRecord(project, is, jz, mg), field, text);
}

// The record of the column's control row of the keyword.
inline uint32_t columnKeywordRow(const fs::path& project, const std::string& keyword) {
    const uint32_t r = damage::findRecord(columnTable(project, "demo.dbf"), "KEYWORD", keyword);
    if (r == 0) throw std::runtime_error("no row " + keyword);
    return r;
}

// Sets fields of the column's control row of the keyword; "KEYWORD" among
// them turns the row into another keyword's.
inline void setColumnRow(const fs::path& project, const std::string& keyword,
                         std::initializer_list<std::pair<const char*, const char*>> fields) {
    const fs::path control = columnTable(project, "demo.dbf");
    const uint32_t r = columnKeywordRow(project, keyword);
    for (const auto& [field, text] : fields) damage::setField(control, r, field, text);
}

// A damaged copy of a project run by the engine: the project's files before
// the run, the exit status and the console.
struct DamagedRun {
    fs::path work, project, console;
    std::map<fs::path, std::string> before;
    int status = -1;
    std::string error, output;
};
inline DamagedRun runDamaged(const std::string& kind, const std::string& name, const char* source,
                             const std::function<void(const fs::path&)>& damageProject) {
    DamagedRun r;
    r.work = fs::temp_directory_path() / ("veldra_" + kind + "_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(r.work);
    r.project = r.work / "project";
    EXAMPLEPROJECT::copyProjectFiles(source, r.project);
    damageProject(r.project);
    r.before = damage::snapshot(r.project);
    r.console = r.work / "console.txt";
    r.status = regression::runProgram({VELDRA_PROGRAM, "run"}, r.project, r.console, r.error);
    r.output = damage::readFile(r.console);
    return r;
}

}  // namespace damaged
