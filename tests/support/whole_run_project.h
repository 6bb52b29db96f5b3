// Pieces that the projects of whole-run tests write alike: numbers as the
// tables hold them, fixed heads around a square model, the wells table of
// one well, a file read whole, and one run of the built engine on a
// project of a case.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "file_bytes.h"

namespace wholerun {

// The number with the given decimals, as a table field holds it.
inline std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

inline std::string readFile(const std::filesystem::path& file) {
    return FILEBYTES::read(file);
}

// The rows that the control data set of a small model in calendar time
// starts with: unattended, from begin to end (yyyymmdd), time steps of at
// most 10 days, flows in m3/d, at most 500 iterations to a balance error of
// 1e-4 m, the parameter table with its grid lines, the observation wells,
// the boundary nodes and their values.
inline std::vector<EXAMPLEPROJECT::Row> calendarControl(const std::string& begin, const std::string& end) {
    return {{"#run", "", "", "", "", "", "", ""},
            {"#time-unit", "", "", "calendar", "", "", "", ""},
            {"#beginn", "j", begin, "", "", "", "", ""},
            {"#end", "", end, "", "", "", "", ""},
            {"#dtmax", "", "", "", "", "10", "", ""},
            {"#q-unit", "", "", "m3/d", "", "", "", ""},
            {"#iterat", "", "", "", "500", "", "", ""},
            {"#epsg", "", "", "", "", "1", "-4", ""},
            {"#parame", "r", "", "", "", "", "", ""},
            {"#dimens", "", "", "", "", "", "", ""},
            {"#pest-d", "r", "", "", "", "", "", ""},
            {"#rast-d", "r", "", "", "", "", "", ""},
            {"#rabe-d", "r", "", "", "", "", "", ""}};
}

// The parameter table of a strip of cells in one row and one layer, with
// the grid lines of its columns (width apart) and of its two rows (spacing
// apart): bottom 0, the given thickness, kf 1e-4 m/s, the initial head and
// the porosities, storage 1e-5 1/m.
inline bool stripParameterTable(const std::filesystem::path& file, int cells, double width, double spacing,
                                double thickness, double head, double ne, double ns) {
    const std::vector<EXAMPLEPROJECT::Field> fields = {
        {"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0},  {"JZ", 'N', 4, 0},  {"MG", 'N', 3, 0},     {"X", 'N', 12, 3},
        {"Y", 'N', 12, 3},   {"ZU", 'N', 8, 2},  {"M1", 'N', 8, 2},  {"KF1", 'N', 6, 2},    {"KE1", 'N', 3, 0},
        {"HAN", 'N', 8, 2},  {"NE", 'N', 5, 2},  {"NS", 'N', 5, 2},  {"S0", 'N', 5, 1},     {"S0EXP", 'N', 3, 0},
        {"COM", 'C', 20, 0}};
    return EXAMPLEPROJECT::writeTable(file, fields, static_cast<size_t>(2 * (cells + 1)),
                                      [&](size_t r, EXAMPLEPROJECT::Row& row) {
                                          const int is = static_cast<int>(r % static_cast<size_t>(cells + 1)) + 1;
                                          const int jz = static_cast<int>(r / static_cast<size_t>(cells + 1)) + 1;
                                          row = {"0", std::to_string(is), std::to_string(jz), "1",
                                                 fixed(width * (is - 1), 3), fixed(spacing * (jz - 1), 3)};
                                          if (is > cells || jz > 1) return;
                                          row.insert(row.end(), {"0.00", fixed(thickness, 2), "1.00", "-4",
                                                                 fixed(head, 2), fixed(ne, 2), fixed(ns, 2), "1.0",
                                                                 "-5", "sand"});
                                      });
}

// Fixed heads of 100 m from 1 January 2020 on the four edges of a model of
// cells x cells: the rows of the boundary nodes table and of the values
// table.
inline void edgeHeads(int cells, std::vector<EXAMPLEPROJECT::Row>& nodes, std::vector<EXAMPLEPROJECT::Row>& values) {
    auto fixedHead = [&](int is, int jz) {
        nodes.push_back({"rnd", "", std::to_string(is), std::to_string(jz), "1", "1", "h", "k"});
        values.push_back({"rnd", "", std::to_string(is), std::to_string(jz), "1", "20200101", "", "", "100.0"});
    };
    for (int k = 1; k <= cells; ++k) {
        fixedHead(1, k);
        fixedHead(cells, k);
        if (k > 1 && k < cells) {
            fixedHead(k, 1);
            fixedHead(k, cells);
        }
    }
}

// The wells table with the one well "brn" of the main grid in the cell
// (column, row), at (x, y).
inline bool wellsTable(const std::filesystem::path& file, int column, int row, double x, double y) {
    return EXAMPLEPROJECT::writeTable(file,
                                      {{"NAME", 'C', 12, 0},
                                       {"LUPE", 'C', 1, 0},
                                       {"IS", 'N', 4, 0},
                                       {"JZ", 'N', 4, 0},
                                       {"X", 'N', 12, 2},
                                       {"Y", 'N', 12, 2},
                                       {"NAME_EXT", 'C', 16, 0}},
                                      {{"brn", "", std::to_string(column), std::to_string(row), fixed(x, 2),
                                        fixed(y, 2), "Pumping well"}});
}

// One run of the program (its path) on the project that write(folder)
// makes in a temporary folder named after the stem and the case, with the
// console it wrote; error tells why the run did not happen. The caller
// removes the folder when its test passed.
struct CaseRun {
    std::filesystem::path folder;
    int status = -1;
    std::string error, console;
};
template <class Write>
CaseRun runCase(const std::string& program, const std::string& stem, const std::string& name, Write write) {
    CaseRun r;
    r.folder =
        std::filesystem::temp_directory_path() / (stem + "_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(r.folder);
    // The project is written from inside its folder, as the tool box edits
    // a project's tables from the project: the tables' edit locks count for
    // that project, not for the folder the test was started in, which the
    // tests running beside it share (and an engine there would hold).
    std::error_code ec;
    std::filesystem::create_directories(r.folder, ec);
    const std::filesystem::path started = std::filesystem::current_path(ec);
    std::filesystem::current_path(r.folder, ec);
    const bool written = !ec && write(r.folder);
    std::filesystem::current_path(started, ec);
    if (!written) {
        r.error = "the project of the case was not written";
        return r;
    }
    r.status = regression::runProgram({program, "run"}, r.folder, r.folder / "console.txt", r.error);
    r.console = readFile(r.folder / "console.txt");
    return r;
}

}  // namespace wholerun
