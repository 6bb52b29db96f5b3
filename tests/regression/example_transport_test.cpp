// A transport run of the bundled example: a copy of the example project
// with one dissolved component added (the control data set asks for one
// tracer with a dispersivity of 50 m, the water of the western fixed heads
// carries 1 kg/m3 of it into the model, everything else none) and cut to
// its first three months, run by the built engine as `make example` runs
// it. The run ends normally, carries the
// component through every interval, closes its mass balance, and its result
// tables show the tracer where it came in and nowhere above its inflow.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "example_project.h"
#include "runprogram.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

const fs::path kData = fs::path("talveron") / "example" / "data";

// A table rewritten through the project writer: its fields and rows as
// shapelib reads them, each row as edit leaves it (edit returns the texts of
// the extra fields, which are appended to every row), and the extra rows
// appended to the table.
void rewrite(const fs::path& table, const std::vector<EXAMPLEPROJECT::Field>& extraFields,
             const std::function<std::vector<std::string>(std::vector<std::string>& row)>& edit,
             const std::vector<std::vector<std::string>>& extraRows) {
    DBFHandle in = DBFOpen(table.string().c_str(), "rb");
    ASSERT_NE(in, nullptr) << table;
    std::vector<std::string> names;
    std::vector<EXAMPLEPROJECT::Field> fields;
    for (int f = 0; f < DBFGetFieldCount(in); ++f) {
        char name[12] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(in, f, name, &width, &decimals);
        names.emplace_back(name);
        fields.push_back({nullptr, DBFGetNativeFieldType(in, f), width, decimals});
    }
    for (size_t f = 0; f < fields.size(); ++f) fields[f].name = names[f].c_str();
    std::vector<EXAMPLEPROJECT::Row> rows;
    for (int r = 0; r < DBFGetRecordCount(in); ++r) {
        EXAMPLEPROJECT::Row row;
        for (int f = 0; f < DBFGetFieldCount(in); ++f) row.push_back(DBFReadStringAttribute(in, r, f));
        for (const std::string& extra : edit(row)) row.push_back(extra);
        rows.push_back(row);
    }
    DBFClose(in);
    for (const auto& row : extraRows) rows.push_back(row);
    fields.insert(fields.end(), extraFields.begin(), extraFields.end());
    ASSERT_TRUE(EXAMPLEPROJECT::writeTable(table, fields, rows)) << table;
}

TEST(ExampleTransport, TheExampleCarriesATracer) {
    // A folder of this process: the same test of another build tree may run
    // beside it.
    const fs::path work = fs::temp_directory_path() / ("veldra_example_transport_" + std::to_string(::getpid()));
    fs::remove_all(work);
    const fs::path project = work / "project";
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, project);
    // The first three months of the run (of the year that brings the heads
    // to their steady state), with result tables at their end.
    rewrite(project / kData / "example.dbf", {},
            [](std::vector<std::string>& row) {
                if (row[0] == "#end") row[2] = "20190401";
                return std::vector<std::string>{};
            },
            {{"#migrat", "", "", "", "1", "", "", "one component"},
             {"#tracer", "", "", "", "", "", "", "a tracer"},
             {"#disper", "", "", "", "", "50", "", "dispersivity 50 m"}});
    // The water of the western fixed heads ("wst") carries 1 kg/m3.
    rewrite(project / kData / "examrabe.dbf", {{"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4, 0}},
            [](std::vector<std::string>& row) {
                return std::vector<std::string>{row[0].rfind("wst", 0) == 0 ? "1.0000" : "0.0000", "0"};
            },
            {});
    rewrite(project / kData / "examrmas.dbf", {},
            [](std::vector<std::string>& row) {
                row[0] = "20190401";
                return std::vector<std::string>{};
            },
            {});
    if (testing::Test::HasFatalFailure()) return;

    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project, work / "console.txt", error);
    const std::string protocol = readFile(project / "protokol.txt");
    ASSERT_EQ(status, 0) << error << readFile(work / "console.txt");
    // Every interval of the run carries the component: the three months.
    EXPECT_EQ(count(protocol, "Information: Migration from"), 3u) << protocol;
    // The mass balance of the run at its end closes.
    std::smatch m;
    const std::regex mass("Mass in aquifer at[^:]*:\\s*([-+0-9.E]+) kg"), balance("mass balance error\\s*:\\s*([-+0-9.E]+) kg");
    ASSERT_TRUE(std::regex_search(protocol, m, mass)) << protocol;
    const double stored = std::stod(m[1]);
    ASSERT_TRUE(std::regex_search(protocol, m, balance)) << protocol;
    EXPECT_GT(stored, 0.0);
    EXPECT_LE(std::fabs(std::stod(m[1])), 1e-6 * stored);
    // The result table at the end of the run: every concentration between
    // 0 and the inflow's 1 kg/m3, and the tracer in the western cells.
    DBFHandle table = DBFOpen((project / "result" / "db201904.01" / "examres0.dbf").string().c_str(), "rb");
    ASSERT_NE(table, nullptr);
    const int rh = DBFGetFieldIndex(table, "RH1"), column = DBFGetFieldIndex(table, "IS");
    ASSERT_GE(rh, 0);
    double west = 0.0;
    for (int r = 0; r < DBFGetRecordCount(table); ++r) {
        const double c = DBFReadDoubleAttribute(table, r, rh);
        EXPECT_GE(c, 0.0);
        EXPECT_LE(c, 1.0 + 1e-6);
        if (DBFReadIntegerAttribute(table, r, column) == 1) west = std::max(west, c);
    }
    DBFClose(table);
    EXPECT_GT(west, 0.1);
    fs::remove_all(work);
}

}  // namespace
