// The reference results of the example project, checked against what the
// example's tables say independently of the program: a reference is a copy
// of a run, and these checks keep a wrong run from becoming the reference.
//   - every record of the result tables carries the output date of its
//     folder;
//   - the three wells take the pumping of the month: 300 m3/d each, 900 m3/d
//     from April to September 2020, in the result tables and in the
//     hydrograph files, and no other cell takes a well's flow;
//   - every balance of the protocol closes: the change in storage equals
//     the sources and sinks within the balance error it shows, which is a
//     small part of either;
//   - the heads of the lower aquifer near the wells lie below those of the
//     same run without pumping (../example-idle), most at the wells;
//   - the observation wells report the heads of their volumes.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(REGRESSION_CASES) / "example" / "reference";
const fs::path kIdle = fs::path(REGRESSION_CASES) / "example-idle" / "reference";

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A result table by cell (column, row, layer): its fields as texts.
using Cells = std::map<std::tuple<int, int, int>, std::map<std::string, std::string>>;
Cells readCells(const fs::path& file) {
    Cells cells;
    DBFHandle dbf = DBFOpen(file.string().c_str(), "rb");
    EXPECT_NE(dbf, nullptr) << file;
    if (dbf == nullptr) return cells;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        std::map<std::string, std::string> row;
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
            char name[12];
            DBFGetFieldInfo(dbf, f, name, nullptr, nullptr);
            std::string v = DBFIsAttributeNULL(dbf, r, f) ? "" : DBFReadStringAttribute(dbf, r, f);
            while (!v.empty() && v.back() == ' ') v.pop_back();
            while (!v.empty() && v.front() == ' ') v.erase(v.begin());
            row[name] = v;
        }
        cells[{std::stoi(row["IS"]), std::stoi(row["JZ"]), std::stoi(row["MG"])}] = row;
    }
    DBFClose(dbf);
    return cells;
}

// Record k (1-based) of n 4-byte reals of a hydrograph file.
std::vector<float> record(const std::string& bytes, size_t n, size_t k) {
    std::vector<float> v(n);
    EXPECT_GE(bytes.size(), k * n * 4);
    if (bytes.size() >= k * n * 4) std::memcpy(v.data(), bytes.data() + (k - 1) * n * 4, n * 4);
    return v;
}

// The wells of the magnifier: its columns and rows, screened in layer 3.
constexpr std::tuple<int, int, int> kWells[] = {{10, 12, 3}, {20, 12, 3}, {15, 20, 3}};
// The output times: the first of every month of 2019 and 2020, then the
// end of 2020; the full rate pumps in the intervals that end on 1 May to
// 1 October 2020 (records 17 to 22).
constexpr size_t kRecords = 25;
bool fullRate(size_t k) {
    return k >= 17 && k <= 22;
}

TEST(ExampleReference, EveryRecordCarriesTheDateOfItsTable) {
    for (const auto& [folder, date] : {std::pair{"db202001.01", "20200101"}, std::pair{"db202007.01", "20200701"},
                                       std::pair{"db202012.31", "20201231"}}) {
        for (const char* table : {"examres0.dbf", "examres1.dbf"}) {
            const fs::path file = kExample / "result" / folder / table;
            if (!fs::exists(file)) continue;  // the case compares some of them
            SCOPED_TRACE(file.string());
            const Cells cells = readCells(file);
            ASSERT_FALSE(cells.empty());
            for (const auto& [cell, row] : cells) ASSERT_EQ(row.at("DATUM"), date);
        }
    }
}

TEST(ExampleReference, TheWellsTakeThePumpingOfTheMonth) {
    for (const auto& [folder, rate] : {std::pair{"db202001.01", -300.0}, std::pair{"db202007.01", -900.0},
                                       std::pair{"db202012.31", -300.0}}) {
        SCOPED_TRACE(folder);
        const Cells cells = readCells(kExample / "result" / folder / "examres1.dbf");
        double sum = 0.0;
        for (const auto& [cell, row] : cells) {
            const bool well = std::find(std::begin(kWells), std::end(kWells), cell) != std::end(kWells);
            if (!well) {
                ASSERT_EQ(row.at("QBR"), "") << std::get<0>(cell) << " " << std::get<1>(cell);
                continue;
            }
            EXPECT_NEAR(std::stod(row.at("QBR")), rate, 1e-3);
            sum += std::stod(row.at("QBR"));
        }
        EXPECT_NEAR(sum, 3.0 * rate, 3e-3);
    }
    // The hydrograph files: of the 302 series (the 240 fixed heads and the
    // 58 river elements, the 3 wells, the river), the wells are series 299
    // to 301; their rates in m3/s.
    const std::string qra = readFile(kExample / "save" / "gangline.qra");
    ASSERT_EQ(qra.size(), kRecords * 302 * 4);
    for (size_t k = 2; k <= kRecords; ++k) {
        SCOPED_TRACE(k);
        const std::vector<float> q = record(qra, 302, k);
        double sum = 0.0;
        for (size_t w = 298; w < 301; ++w) sum += q[w] * 86400.0;
        EXPECT_NEAR(sum, fullRate(k) ? -2700.0 : -900.0, 0.05);
    }
}

TEST(ExampleReference, EveryBalanceOfTheProtocolCloses) {
    const std::string protocol = readFile(kExample / "protokol.txt");
    // Each balance message: the change in storage, the sources and sinks,
    // the rates of the sources and of the sinks (per day, those of an
    // interval) and the error shown.
    auto value = [](const std::string& block, const std::string& label) {
        const std::regex line(label + " *: *([-0-9.E+]+)");
        std::smatch m;
        return std::regex_search(block, m, line) ? std::stod(m[1]) : std::nan("");
    };
    size_t count = 0;
    for (size_t at = protocol.find("Storage of aquifer at"); at != std::string::npos;
         at = protocol.find("Storage of aquifer at", at + 1)) {
        const std::string block = protocol.substr(at, protocol.find("\n\n", at) - at);
        SCOPED_TRACE(block);
        const bool whole = block.find("per veldra run") != std::string::npos;
        const std::string per = whole ? "per veldra run" : "per time step";
        const double storage = value(block, "change in storage " + per);
        const double sources = value(block, "sources and sinks " + per);
        const double error = value(block, whole ? "volume balance error" : "volume-balance-error");
        ASSERT_FALSE(std::isnan(storage) || std::isnan(sources) || std::isnan(error));
        // The error shown is the difference of the two, to their printed
        // digits.
        EXPECT_NEAR(std::fabs(storage - sources), error, 1e-5 * std::fabs(sources) + 1.0);
        // It is a small part of the water that the interval moved: the
        // rates in and out over at least 28 days; of the whole run, a small
        // part of its change in storage.
        if (whole) {
            EXPECT_LT(error, 1e-4 * std::fabs(storage));
        } else {
            const double moved = (value(block, "sources rate " + per) + value(block, "sinks rate " + per)) * 28.0;
            EXPECT_LT(error, 1e-4 * moved);
        }
        ++count;
    }
    // One balance per interval (24) and that of the whole run.
    EXPECT_EQ(count, kRecords);
    EXPECT_EQ(protocol.find("Abnormal end"), std::string::npos);
    EXPECT_EQ(protocol.find("does not pump"), std::string::npos);
}

TEST(ExampleReference, TheConeLiesBelowTheHeadsWithoutPumping) {
    const Cells pumping = readCells(kExample / "result" / "db202007.01" / "examres1.dbf");
    const Cells idle = readCells(kIdle / "result" / "db202007.01" / "examres1.dbf");
    ASSERT_EQ(pumping.size(), idle.size());
    auto drawdown = [&](const std::tuple<int, int, int>& cell) {
        return std::stod(idle.at(cell).at("H")) - std::stod(pumping.at(cell).at("H"));
    };
    // At the wells the lower aquifer stands lower by the cone.
    double least = 1e9;
    for (const auto& w : kWells) least = std::min(least, drawdown(w));
    EXPECT_GT(least, 0.5);
    // Nowhere higher with pumping; the drawdown at the magnifier's corners
    // (more than 450 m from every well) a fraction of that at the wells.
    for (const auto& [cell, row] : pumping) ASSERT_GT(drawdown(cell), -1e-3) << std::get<0>(cell);
    for (const auto& corner : {std::tuple{1, 1, 3}, std::tuple{30, 1, 3}, std::tuple{1, 30, 3}, std::tuple{30, 30, 3}})
        EXPECT_LT(drawdown(corner), 0.6 * least);
    // The idle run names its wells as not pumping.
    const std::string protocol = readFile(kIdle / "protokol.txt");
    size_t named = 0;
    for (size_t at = protocol.find("does not pump"); at != std::string::npos; at = protocol.find("does not pump", at + 1))
        ++named;
    EXPECT_EQ(named, 3u);
}

TEST(ExampleReference, TheObservationWellsReportTheHeadsOfTheirVolumes) {
    // GWM 1 at the centre of global cell (20, 41) in the upper aquifer, GWM 2
    // at the centre of magnifier cell (15, 15) in the lower aquifer; the
    // record of 1 July 2020 is record 19.
    const std::string peg = readFile(kExample / "save" / "gangline.peg");
    ASSERT_EQ(peg.size(), kRecords * 4 * 4);
    for (size_t k = 1; k <= kRecords; ++k) {
        const std::vector<float> v = record(peg, 4, k);
        EXPECT_GT(v[0], 90.0f) << k;
        EXPECT_GT(v[1], 90.0f) << k;
    }
    const std::vector<float> july = record(peg, 4, 19);
    const Cells global = readCells(kExample / "result" / "db202007.01" / "examres0.dbf");
    const Cells magnifier = readCells(kExample / "result" / "db202007.01" / "examres1.dbf");
    EXPECT_NEAR(july[0], std::stod(global.at({20, 41, 1}).at("H")), 1e-3);
    EXPECT_NEAR(july[1], std::stod(magnifier.at({15, 15, 3}).at("H")), 1e-3);
}

}  // namespace
