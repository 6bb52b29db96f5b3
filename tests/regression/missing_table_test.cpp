// A table of the example that is missing, run by the built engine on a copy
// of the example: the run ends non-zero with SPOOL 3180, which names the
// table the keyword asks for in both folders it was looked for, and the
// lines after the messages say what is missing rather than what a missing
// table leads to. The global parameter table missing leaves the grid
// without dimensions: the magnifier table, read before the control data
// set, cannot be placed on it, and its warning says which tables are
// missing (not "Allowed: 1 to 0"). Beside them, the same table under its
// other name (exampara.dbf) is taken and the run ends successfully.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "damaged_run.h"

namespace fs = std::filesystem;

namespace {

using damaged::DamagedRun;
using damaged::runDamaged;
using damaged::table;

struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    bool refused;
    std::vector<std::string> said;    // texts of the protocol, in this order
    std::vector<std::string> unsaid;  // texts it must not hold
};

const Case kCases[] = {
    {"GlobalParameterTable",
     [](const fs::path& p) { fs::remove(table(p, "exampar0.dbf")); },
     true,
     {"Message   80 in INPUT", "Grid refinement wellfiel is outside the current dimensions.",
      " The grid has no dimensions: neither its global parameter table exampar0.dbf",
      " (exampara.dbf, exampa00.dbf) nor its dimensions table examdime.dbf exists.", "Message 3180 in SPOOL",
      "The table of the keyword #parame  is missing", "talveron/example/data/exampar0.dbf",
      "talveron/database/exampar0.dbf", " Nor does either folder hold it by its other name exampara.dbf."},
     {"Allowed: 1 to 0", "data/exampara.dbf"}},
    {"StandardTable",
     [](const fs::path& p) { fs::remove(table(p, "examrast.dbf")); },
     true,
     {"Message 3180 in SPOOL", "The table of the keyword #rast-d  is missing", "talveron/example/data/examrast.dbf",
      "talveron/database/examrast.dbf"},
     {"other name", "Message   80 in INPUT"}},
    // A project whose catalogue gives no shared folder (no path(), its
    // standard tables in its data folder: the table is named in the data
    // folder, and the second place is said to be none.
    {"StandardTableWithoutASharedFolder",
     [](const fs::path& p) {
         const fs::path catalogue = p / "filname";
         std::string text = damage::readFile(catalogue);
         const size_t at = text.find(" path(");
         text.erase(at, text.find(')', at) + 1 - at);
         damage::writeFile(catalogue, text);
         for (const auto& e : fs::directory_iterator(p / "talveron" / "database"))
             fs::copy_file(e.path(), p / "talveron" / "example" / "data" / e.path().filename(),
                           fs::copy_options::skip_existing);
         fs::remove_all(p / "talveron" / "database");
         fs::remove(table(p, "examrast.dbf"));
     },
     true,
     {"Message 3180 in SPOOL", "The table of the keyword #rast-d  is missing",
      "talveron/example/data/examrast.dbf", "no shared folder given"},
     {"talveron/database"}},
    // The valid neighbour: the global parameter table by its other name.
    {"GlobalParameterTableByItsOtherName",
     [](const fs::path& p) { fs::rename(table(p, "exampar0.dbf"), table(p, "exampara.dbf")); },
     false,
     {"Read exampara.dbf", "Successful run"},
     {"Message 3180 in SPOOL", "Message   80 in INPUT", "no dimensions"}},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class MissingTableTest : public testing::TestWithParam<Case> {};

TEST_P(MissingTableTest, TheMessagesNameTheTableThatIsMissing) {
    const Case& c = GetParam();
    DamagedRun r;
    ASSERT_NO_THROW(r = runDamaged("missing", c.name, EXAMPLE_PROJECT, c.change));
    ASSERT_GE(r.status, 0) << r.error;
    if (c.refused) {
        EXPECT_GT(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("Successful run"), std::string::npos) << r.output;
    } else {
        EXPECT_EQ(r.status, 0) << r.output;
    }
    // The console holds the lines in their order, and so does the protocol
    // of a refused run (the progress lines of the tables read are the
    // console's only).
    std::vector<std::string> texts = {r.output};
    if (c.refused) texts.push_back(damage::readFile(r.project / "protokol.txt"));
    for (const std::string& text : texts) {
        size_t at = 0;
        for (const std::string& line : c.said) {
            const size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << "no \"" << line << "\" after " << at << " in\n" << text;
            at = found + line.size();
        }
        for (const std::string& line : c.unsaid)
            EXPECT_EQ(text.find(line), std::string::npos) << "\"" << line << "\" in\n" << text;
    }
    fs::remove_all(r.work);
}

INSTANTIATE_TEST_SUITE_P(Example, MissingTableTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
