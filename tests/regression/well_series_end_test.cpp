// The wells of the bundled example outside their series, through whole runs
// of the built engine on copies of the example: every well's series runs
// from 01.01.2019 (-300 m3/d, -900 from 01.04.2020, -300 from 01.10.2020)
// to its last row of 31.12.2020, each row with the operating count nb 1.
// A well pumps only in the output intervals that a row of its series holds:
// - run on to 31.12.2021, the wells stop after 31.12.2020, and the protocol
//   says that their series ends with that row (not that nb is 0);
// - started on 01.01.2018, they do not pump in 2018, and the protocol says
//   that their series begins with the row of 01.01.2019.
// The rates of the result tables (read with shapelib) follow the rows of
// the input: 0 outside the series, the row's rate inside it.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "damaged_run.h"

namespace fs = std::filesystem;

namespace {

using damaged::DamagedRun;
using damaged::runDamaged;
using damaged::setKeywordField;
using damaged::table;

// The rate and operating count of a well in a result table.
struct WellResult {
    double q = 0.0;
    int nb = -1;
};

// The wells' first rows of the result table of the well results
// (examrbru.dbf) of the day: rate and count by the well's external name.
std::map<std::string, WellResult> wellResults(const fs::path& project, const std::string& day) {
    std::map<std::string, WellResult> wells;
    const fs::path file = project / "result" / ("db" + day) / "examrbru.dbf";
    DBFHandle dbf = DBFOpen(file.c_str(), "rb");
    if (dbf == nullptr) return wells;
    const int name = DBFGetFieldIndex(dbf, "NAME_EXT"), q = DBFGetFieldIndex(dbf, "Q"),
              nb = DBFGetFieldIndex(dbf, "NB"), mg = DBFGetFieldIndex(dbf, "MG");
    for (int r = 0; name >= 0 && q >= 0 && nb >= 0 && mg >= 0 && r < DBFGetRecordCount(dbf); ++r) {
        // The well's own row holds its layer; the rows of its elements none.
        if (DBFIsAttributeNULL(dbf, r, mg)) continue;
        std::string key = DBFReadStringAttribute(dbf, r, name);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        wells.try_emplace(key, WellResult{DBFReadDoubleAttribute(dbf, r, q), DBFReadIntegerAttribute(dbf, r, nb)});
    }
    DBFClose(dbf);
    return wells;
}

struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    // The message's head line, its lines for every well (after the well's
    // name) and what the protocol must not say.
    const char* message;
    std::vector<std::string> said;
    const char* unsaid;
    // Result days (yyyymm.dd as the folders name them) and the rate every
    // well has there (m3/d) as the input's rows give it.
    std::vector<std::pair<std::string, double>> rates;
};

// The result mask's three rows (01.01.2020, 01.07.2020, 31.12.2020) moved
// to the days given.
void resultDays(const fs::path& p, const char* first, const char* second, const char* third) {
    const fs::path mask = table(p, "examrmas.dbf");
    damage::setField(mask, 1, "DATUM", first);
    damage::setField(mask, 2, "DATUM", second);
    damage::setField(mask, 3, "DATUM", third);
}

const Case kCases[] = {
    {"RunPastTheLastRow",
     [](const fs::path& p) {
         setKeywordField(p, "#end", "DATUM", "20211231");
         resultDays(p, "20200701", "20201201", "20210701");
     },
     "Message 3560 in BGVIER",
     {"does not pump from", "31.12.2020 on: its series ends with", "its row of 31.12.2020."},
     "operating count nb",
     {{"202007.01", -900.0}, {"202012.01", -300.0}, {"202107.01", 0.0}}},
    {"RunStartedBeforeTheFirstRow",
     [](const fs::path& p) {
         setKeywordField(p, "#beginn", "DATUM", "20180101");
         resultDays(p, "20180701", "20190701", "20200701");
     },
     "Message 3561 in BGVIER",
     {"does not pump from", "01.01.2018 on until its series", "begins, with its row of 01.01.2019."},
     "operating count nb",
     {{"201807.01", 0.0}, {"201907.01", -300.0}, {"202007.01", -900.0}}},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class WellSeriesEndTest : public testing::TestWithParam<Case> {};

TEST_P(WellSeriesEndTest, TheWellsPumpOnlyInTheirSeriesAndTheProtocolSaysWhy) {
    const Case& c = GetParam();
    DamagedRun r;
    ASSERT_NO_THROW(r = runDamaged("wellseries", c.name, EXAMPLE_PROJECT, c.change));
    ASSERT_EQ(r.status, 0) << r.error << r.output;
    EXPECT_NE(r.output.find("Successful run"), std::string::npos) << r.output;
    const std::string protocol = damage::readFile(r.project / "protokol.txt");
    // Every one of the three wells is named, by its row's name and the
    // column and row of its head in the example's magnifier 1 (LUPE 1),
    // with the reason.
    for (const auto& [column, row] : {std::pair{10, 12}, std::pair{20, 12}, std::pair{15, 20}}) {
        const std::string well = std::to_string(column) + ", " + std::to_string(row);
        const std::regex head("The filter well brn\\s+with its head in column\\s+" + std::to_string(column) +
                              ",\\s+row\\s+" + std::to_string(row) + "\\s+of magnifier\\s+1 ");
        std::smatch found;
        ASSERT_TRUE(std::regex_search(protocol, found, head)) << well << "\n" << protocol;
        const std::string text = protocol.substr(static_cast<size_t>(found.position(0)), 400);
        for (const std::string& line : c.said)
            EXPECT_NE(text.find(line), std::string::npos) << well << ": no \"" << line << "\" in\n" << text;
    }
    EXPECT_NE(protocol.find(c.message), std::string::npos) << protocol;
    EXPECT_EQ(protocol.find(c.unsaid), std::string::npos) << protocol;
    for (const auto& [day, rate] : c.rates) {
        const auto wells = wellResults(r.project, day);
        ASSERT_EQ(wells.size(), 3u) << "the wells' results of " << day;
        for (const auto& [name, result] : wells) {
            EXPECT_NEAR(result.q, rate, 1e-3) << name << " on " << day;
            EXPECT_EQ(result.nb, rate == 0.0 ? 0 : 1) << name << " on " << day;
        }
    }
    fs::remove_all(r.work);
}

INSTANTIATE_TEST_SUITE_P(Example, WellSeriesEndTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
