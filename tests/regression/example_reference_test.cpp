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
//   - the observation wells report the heads of their volumes;
//   - the path lines of 2020 start at the points of their table, rest
//     through 2019, stay in their layer and grid, and the wells draw points
//     of the ring around them in and keep them; the time marks hold the
//     monthly isochrones of their table;
//   - the boundary results of 1 July 2020 open in GDAL with their fields,
//     valid shapes and one record per object; the boundary table's flows of
//     the fixed heads and river elements add up to the boundary flows of
//     the element tables, each fixed head holds its level and the head of
//     its cell; the wells take the month's rate at the head of their
//     screen's cell; the river's discharge grows from its inflow by the
//     water it gains, element by element;
//   - the path lines' markers on the contour map of 1 July 2020 carry the
//     days from their particles' start in the start points' table to the
//     first of each month;
//   - the contour map of the upper aquifer on 1 July 2020 has the levels of
//     its mask, its lines lie where the heads of the result table of that
//     day, interpolated between the cell centres, take their level, and
//     its Surfer grid (read by GDAL) holds those interpolated heads.
#include <gtest/gtest.h>
#include <shapefil.h>

#include "example/runprogram.h"
#include "tests/support/file_bytes.h"
#include "tests/support/line_file_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(REGRESSION_CASES) / "example" / "reference";
const fs::path kIdle = fs::path(REGRESSION_CASES) / "example-idle" / "reference";
// The start points of the example's path lines.
const fs::path kStartPoints =
    fs::path(REGRESSION_CASES).parent_path().parent_path() / "example" / "talveron" / "example" / "data" / "examstro.dbf";

std::string readFile(const fs::path& file) {
    return FILEBYTES::read(file);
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
    // The hydrograph files: of the 303 series (the 240 fixed heads, the 58
    // river elements and the tracer's spill, the 3 wells, the river), the
    // wells are series 300 to 302; their rates in m3/s.
    const std::string qra = readFile(kExample / "save" / "gangline.qra");
    ASSERT_EQ(qra.size(), kRecords * 303 * 4);
    for (size_t k = 2; k <= kRecords; ++k) {
        SCOPED_TRACE(k);
        const std::vector<float> q = record(qra, 303, k);
        double sum = 0.0;
        for (size_t w = 299; w < 302; ++w) sum += q[w] * 86400.0;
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

TEST(ExampleReference, TheObservationWellsReportTheConcentrationsOfTheirVolumes) {
    // gangline.pem: per record the computed concentration of the tracer at
    // both wells, then the measured ones (none: the no-value mark).
    const std::string pem = readFile(kExample / "save" / "gangline.pem");
    ASSERT_EQ(pem.size(), kRecords * 4 * 4);
    const std::vector<float> july = record(pem, 4, 19);
    const Cells global = readCells(kExample / "result" / "db202007.01" / "examres0.dbf");
    const Cells magnifier = readCells(kExample / "result" / "db202007.01" / "examres1.dbf");
    const double upper = std::stod(global.at({20, 41, 1}).at("RH1"));
    const double lower = std::stod(magnifier.at({15, 15, 3}).at("RH1"));
    EXPECT_NEAR(july[0], upper, 1e-6 + 1e-5 * upper);
    EXPECT_NEAR(july[1], lower, 1e-6 + 1e-5 * lower);
    // The tracer of the western edge has reached the upper aquifer's well.
    EXPECT_GT(upper, 1e-3);
    EXPECT_LT(july[2], -1e37f);
    EXPECT_LT(july[3], -1e37f);
}

TEST(ExampleReference, TheTracersBalanceClosesAtEveryOutputTime) {
    // balance.txt: one line per output time (the first of the run and the
    // 13 of 2020 after the year to the steady state), the stored mass and
    // what the interval that starts there booked.
    std::ifstream in(kExample / "result" / "balance.txt");
    std::vector<std::array<double, 6>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.find("Date") != std::string::npos || line.find(';') == std::string::npos) continue;
        std::string values = line.substr(11);
        std::replace(values.begin(), values.end(), ',', '.');
        std::replace(values.begin(), values.end(), ';', ' ');
        std::istringstream words(values);
        std::array<double, 6> row{};
        for (double& v : row) words >> v;
        ASSERT_TRUE(words) << line;
        rows.push_back(row);
    }
    ASSERT_GE(rows.size(), 3u);
    for (size_t s = 0; s + 1 < rows.size(); ++s) {
        const auto& r = rows[s];
        // mass in - mass out = change in store, to the six digits that the
        // file gives the booked masses
        const double digits = 1e-5 * (std::fabs(r[1]) + std::fabs(r[2]) + std::fabs(r[3]) + std::fabs(r[4]) +
                                      std::fabs(r[5])) + 1e-8 * rows.back()[0];
        EXPECT_NEAR(rows[s + 1][0] - r[0], r[1] + r[2] - r[3] - r[4] - r[5], digits) << s;
    }
    // Mass came in, and some of it left with the water of the eastern edge
    // and the river or stayed.
    EXPECT_GT(rows.back()[0], rows.front()[0]);
}

// An array file of the save folder: a header record of 1024 bytes whose
// header line (bytes 8 to 80, four characters to a word, each word's bytes
// in reverse order) gives the name, the element type and length and the
// extents; then the elements (here single precision).
struct ArrayFile {
    std::string name;
    std::vector<int> extents;
    std::vector<float> values;
};
ArrayFile readArray(const fs::path& file) {
    ArrayFile a;
    const std::string bytes = readFile(file);
    EXPECT_GT(bytes.size(), 1024u) << file;
    if (bytes.size() <= 1024) return a;
    std::string line;
    for (size_t w = 8; w < 80; w += 4)
        for (size_t b = 0; b < 4; ++b) line += bytes[w + 3 - b];
    std::istringstream words(line);
    std::string star, type;
    int length = 0;
    words >> star >> a.name >> type >> length;
    for (int d = 0, e = 0; d < 4 && words >> e; ++d)
        if (e > 0) a.extents.push_back(e);
    EXPECT_EQ(type, "r") << file;
    EXPECT_EQ(length, 4) << file;
    a.values.resize((bytes.size() - 1024) / 4);
    std::memcpy(a.values.data(), bytes.data() + 1024, a.values.size() * 4);
    return a;
}

TEST(ExampleReference, ThePathLinesStartAtTheirPointsAndTheWellsDrawThemIn) {
    const ArrayFile points = readArray(kExample / "save" / "wa202012.31");
    const ArrayFile marks = readArray(kExample / "save" / "wt202012.31");
    ASSERT_EQ(points.name, "walpoin");
    ASSERT_EQ(marks.name, "waltimer");
    ASSERT_EQ(points.extents.size(), 3u);
    const int npts = points.extents[1], nmarks = points.extents[2];
    ASSERT_EQ(points.extents[0], 5);
    ASSERT_EQ(marks.extents, (std::vector<int>{nmarks, 2}));
    ASSERT_GE(points.values.size(), static_cast<size_t>(5 * npts * nmarks));
    // The time marks: the output times (model time from 1 January 2019),
    // the last the end of 2020 (730 days); the isochrones the first of each
    // month of 2020 and its end, and the first mark.
    constexpr double kDay = 86400.0;
    EXPECT_EQ(nmarks, static_cast<int>(kRecords));
    EXPECT_NEAR(marks.values[static_cast<size_t>(nmarks - 1)], 730.0 * kDay, 1.0);
    int isochrones = 0;
    for (int k = 0; k < nmarks; ++k) {
        const float mark = marks.values[static_cast<size_t>(nmarks + k)];
        if (mark < -5e37f) continue;
        ++isochrones;
        EXPECT_EQ(mark, marks.values[static_cast<size_t>(k)]);
        EXPECT_TRUE(k == 0 || mark >= 365.0 * kDay - 1.0) << k;
    }
    EXPECT_EQ(isochrones, 14);

    // The start points of the table.
    DBFHandle dbf = DBFOpen(kStartPoints.string().c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), npts);
    auto value = [&](int p, int column, int k) {
        return static_cast<double>(points.values[static_cast<size_t>(column - 1 + 5 * (p + npts * k))]);
    };
    // The magnifier's cells of 100/3 m from (4592500, 5712500), the wells'
    // cells among them.
    auto wellOf = [&](int p, int k) {
        for (size_t w = 0; w < std::size(kWells); ++w) {
            const double x0 = 4592500.0 + (std::get<0>(kWells[w]) - 1) * 100.0 / 3.0;
            const double y0 = 5712500.0 + (std::get<1>(kWells[w]) - 1) * 100.0 / 3.0;
            const double x = value(p, 2, k), y = value(p, 3, k);
            if (x >= x0 && x <= x0 + 100.0 / 3.0 && y >= y0 && y <= y0 + 100.0 / 3.0) return static_cast<int>(w);
        }
        return -1;
    };
    std::vector<int> drawn(std::size(kWells), 0);
    for (int p = 0; p < npts; ++p) {
        SCOPED_TRACE(p + 1);
        const double x = DBFReadDoubleAttribute(dbf, p, DBFGetFieldIndex(dbf, "X"));
        const double y = DBFReadDoubleAttribute(dbf, p, DBFGetFieldIndex(dbf, "Y"));
        const int layer = DBFReadIntegerAttribute(dbf, p, DBFGetFieldIndex(dbf, "MG"));
        int well = -1;
        for (int k = 0; k < nmarks; ++k) {
            // Through 2019 and on 1 January 2020 at the start point (the
            // coordinates in single precision: within 0.5 m).
            if (marks.values[static_cast<size_t>(k)] <= 365.0 * kDay + 1.0) {
                EXPECT_NEAR(value(p, 2, k), x, 0.5) << k;
                EXPECT_NEAR(value(p, 3, k), y, 0.5) << k;
            }
            if (layer == 3) {
                // The ring moves in the lower aquifer of the magnifier.
                EXPECT_EQ(value(p, 1, k), 103.0) << k;
                EXPECT_LT(value(p, 4, k), -5e37) << k;
                // A point that reached a well stays at it.
                if (well >= 0) {
                    EXPECT_EQ(wellOf(p, k), well) << k;
                }
                well = wellOf(p, k);
            } else {
                // The points on the river start at the water table of the
                // upper aquifer; the river drains the aquifer there, and
                // they stay in its cells of 100 m.
                EXPECT_EQ(value(p, 1, k), 1.0) << k;
                EXPECT_NEAR(value(p, 2, k), x, 50.0) << k;
                EXPECT_NEAR(value(p, 3, k), y, 50.0) << k;
                EXPECT_GT(value(p, 4, k), 90.0) << k;
            }
        }
        if (well >= 0) ++drawn[static_cast<size_t>(well)];
    }
    DBFClose(dbf);
    // Every well draws in points of the ring within the year.
    for (size_t w = 0; w < drawn.size(); ++w) EXPECT_GT(drawn[w], 0) << "well " << w + 1;
}

// The path lines on the contour map of the upper aquifer on 1 July 2020:
// each particle's start symbol with its number, then its markers at the
// isochrones of 1 February to 1 July 2020, labelled with the days since its
// own start in the start points' table (1 January 2020 for all fourteen;
// the run starts a year before), as a calendar counts them: the twelve of
// the ring each with its six, the two on the river, which hardly move, with
// their start symbols alone.
TEST(ExampleReference, ThePathLinesMarkersCountTheDaysFromTheirParticlesStart) {
    DBFHandle dbf = DBFOpen(kStartPoints.string().c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    std::vector<int64_t> starts;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        const std::string d = DBFReadStringAttribute(dbf, r, DBFGetFieldIndex(dbf, "DATUM"));  // yyyymmdd
        starts.push_back(lineFileDays(std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)), std::stoi(d.substr(6, 2))));
    }
    DBFClose(dbf);
    ASSERT_EQ(starts.size(), 14u);
    const LineFile wlk = readLineFile((kExample / "isoline" / "h20200701_m01.wlk").string(), true);
    int particle = 0;
    std::map<int, std::vector<std::string>> labels;
    for (const LineElement& e : wlk.elements) {
        if (e.kind != 2) continue;
        std::string t = e.text;
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        if (!t.empty() && t.back() != 'd' && t.back() != 'a') {
            particle = std::stoi(t);  // a start symbol
            labels[particle];
            continue;
        }
        ASSERT_GT(particle, 0) << "a marker before the first start symbol";
        labels[particle].push_back(t);
    }
    ASSERT_EQ(labels.size(), 14u);
    for (const auto& [p, list] : labels) {
        SCOPED_TRACE("particle " + std::to_string(p));
        std::vector<std::string> expected;
        if (p <= 12)
            for (int month = 2; month <= 7; ++month)
                expected.push_back(std::to_string(lineFileDays(2020, month, 1) - starts[static_cast<size_t>(p - 1)]) + "d");
        EXPECT_EQ(list, expected);
    }
}

// The heads of the upper aquifer on 1 July 2020 (the result table of the
// global grid, three decimals) interpolated bilinearly between the centres
// of the 100 m cells from the origin (4590000, 5710000). Away from the
// magnifier and the half cell along the border, the contour grid of the map
// is this interpolation: its grid lines are the cell edges and centres, and
// a node on an edge takes the value that the edge interpolation gives there.
// false where that does not hold or a cell around the point has no head.
class CentreHeads {
  public:
    CentreHeads() : cells_(readCells(kExample / "result" / "db202007.01" / "examres0.dbf")) {}
    bool at(double x, double y, double& h) const {
        const double u = (x - 4590000.0) / 100.0 - 0.5, v = (y - 5710000.0) / 100.0 - 0.5;
        if (u < 0.0 || v < 0.0) return false;
        const int i = static_cast<int>(std::floor(u)) + 1, j = static_cast<int>(std::floor(v)) + 1;
        if (i >= 60 || j >= 60) return false;
        // The magnifier's block and its neighbours carry other grid lines.
        if (i >= 24 && i <= 36 && j >= 24 && j <= 36) return false;
        double h11 = 0.0, h21 = 0.0, h12 = 0.0, h22 = 0.0;
        if (!head(i, j, h11) || !head(i + 1, j, h21) || !head(i, j + 1, h12) || !head(i + 1, j + 1, h22)) return false;
        const double fu = u - std::floor(u), fv = v - std::floor(v);
        h = (1 - fu) * (1 - fv) * h11 + fu * (1 - fv) * h21 + (1 - fu) * fv * h12 + fu * fv * h22;
        return true;
    }

  private:
    bool head(int is, int jz, double& h) const {
        const auto it = cells_.find({is, jz, 1});
        if (it == cells_.end() || it->second.at("H").empty()) return false;
        h = std::stod(it->second.at("H"));
        return true;
    }
    Cells cells_;
};

// The contour lines of the map: the levels 96.1 to 99.9 m every 0.2 m of
// the contour mask; the line points lie on the grid lines of the contour
// grid, so the heads interpolated there give the line's level within 2 mm.
TEST(ExampleReference, TheContourLinesLieWhereTheHeadsTakeTheirLevel) {
    const CentreHeads heads;
    std::istringstream in(readFile(kExample / "isoline" / "h20200701_m01.lin"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    bool contours = false;
    size_t checked = 0, levels = 0;
    std::vector<double> seen;
    for (size_t k = 0; k < lines.size();) {
        std::istringstream header(lines[k].substr(0, 40));
        int np = 0, pen = 0, colour = 0, type = 0, kind = 0;
        double value = 0.0;
        header >> np >> pen >> value >> colour >> type >> kind;
        if (kind == -1) contours = lines[k].size() > 40 && lines[k].substr(40) == "contour lines";
        ++k;
        const bool line = contours && kind == 0 && np > 0;
        if (line && std::find(seen.begin(), seen.end(), value) == seen.end()) {
            seen.push_back(value);
            const double step = (value - 96.1) / 0.2;
            EXPECT_NEAR(step, std::round(step), 1e-4) << value;
            ++levels;
        }
        for (int p = 0; p < np; ++p, ++k) {
            if (!line) continue;
            std::istringstream point(lines[k]);
            double x = 0.0, y = 0.0, h = 0.0;
            point >> x >> y;
            if (!heads.at(x, y, h)) continue;
            EXPECT_NEAR(h, value, 2e-3) << "at " << x << ", " << y;
            ++checked;
        }
    }
    EXPECT_EQ(levels, 20u);
    EXPECT_GT(checked, 1000u);
}

// The contour grid exported as a Surfer grid, read by GDAL: 250 by 250
// nodes over the model extent (60 cells of 100 m from the origin), nodes
// outside the contoured cells blank, and every node holds the heads
// interpolated between the cell centres (within the grid's six digits and
// the table's three decimals).
TEST(ExampleReference, TheSurferGridHoldsTheHeadsBetweenTheCellCentres) {
    const fs::path grid = kExample / "isoline" / "h20200701_m01.grd";
    // A folder of this process: test runs side by side never share it.
    const fs::path scratch =
        fs::path(::testing::TempDir()) / ("example_reference_grid_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const fs::path out = scratch / "gdal.txt", xyz = scratch / "grid.xyz";
    std::string error;
    if (regression::runProgram({"gdalinfo", "--version"}, scratch, out, error) != 0)
        GTEST_SKIP() << "gdalinfo is not installed";
    ASSERT_EQ(regression::runProgram({"gdalinfo", grid.string()}, scratch, out, error), 0) << error;
    const std::string info = readFile(out);
    EXPECT_NE(info.find("Driver: GSAG/"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 250, 250"), std::string::npos) << info;
    EXPECT_NE(info.find("Center      ( 4593000.000, 5713000.000)"), std::string::npos) << info;
    ASSERT_EQ(regression::runProgram({"gdal_translate", "-q", "-of", "XYZ", grid.string(), xyz.string()}, scratch, out,
                                     error),
              0)
        << readFile(out);
    const CentreHeads heads;
    std::ifstream in(xyz);
    size_t nodes = 0, checked = 0;
    double lowest = 1e30, highest = -1e30;
    for (std::array<double, 3> p{}; in >> p[0] >> p[1] >> p[2]; ++nodes) {
        // The nodes lie every 6000 / 249 m from the model's corner.
        const double step = 6000.0 / 249.0;
        const double c = (p[0] - 4590000.0) / step, r = (p[1] - 5710000.0) / step;
        EXPECT_NEAR(c, std::round(c), 1e-6);
        EXPECT_NEAR(r, std::round(r), 1e-6);
        if (p[2] > 1e37) continue;  // blank
        lowest = std::min(lowest, p[2]);
        highest = std::max(highest, p[2]);
        double h = 0.0;
        if (!heads.at(p[0], p[1], h)) continue;
        EXPECT_NEAR(p[2], h, 1.5e-3) << "at " << p[0] << ", " << p[1];
        ++checked;
    }
    EXPECT_EQ(nodes, 250u * 250u);
    EXPECT_GT(checked, 250u * 250u / 2);
    // The map's levels lie within the heads it holds.
    EXPECT_LT(lowest, 96.1);
    EXPECT_GT(highest, 99.9);
    fs::remove_all(scratch);
}

// All records of a table, each as its fields' texts (blank: "").
std::vector<std::map<std::string, std::string>> readRecords(const fs::path& file) {
    std::vector<std::map<std::string, std::string>> records;
    DBFHandle dbf = DBFOpen(file.string().c_str(), "rb");
    EXPECT_NE(dbf, nullptr) << file;
    if (dbf == nullptr) return records;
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
        records.push_back(row);
    }
    DBFClose(dbf);
    return records;
}

const fs::path kMidsummer = kExample / "result" / "db202007.01";

TEST(ExampleReference, TheBoundaryResultsOpenInGdal) {
    const fs::path scratch =
        fs::path(::testing::TempDir()) / ("example_reference_ogr_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const fs::path out = scratch / "ogr.txt";
    std::string error;
    if (regression::runProgram({"ogrinfo", "--version"}, scratch, out, error) != 0)
        GTEST_SKIP() << "ogrinfo is not installed";
    // 240 fixed heads, 58 river elements, the spill, 3 wells of one screen
    // element with their summary records; 58 river elements; the wells.
    struct Layer {
        const char* file;
        const char* layer;
        int records;
        const char* geometry;
        std::vector<std::string> fields;
    };
    const Layer layers[] = {
        {"examrand.dbf", "examrand", 240 + 58 + 1 + 3 + 3, nullptr,
         {"DATUM: Date", "XM: Real (11.3)", "NAME: String (3.0)", "ART: String (1.0)", "HR: Real (8.3)",
          "QR: Real (12.6)", "H: Real (8.3)", "RH1: Real (14.8)", "COM: String (20.0)"}},
        {"examrbru.shp", "examrbru", 6, "Point",
         {"NAME_EXT: String (16.0)", "HZ: String (1.0)", "KFK: Real (3.1)", "Q: Real (10.5)",
          "Q_RABE: Real (9.3)", "NB: Integer (2.0)", "COM: String (15.0)"}},
        {"examrflu.shp", "examrflu", 58, "3D Polygon",
         {"FGWID: Integer (3.0)", "LTWT: Real (3.1)", "LTWTE: Integer (3.0)", "TIEFE: Real (7.2)",
          "QF: Real (12.5)", "Q1: Real (12.5)", "Q1_NAME: String (18.0)", "COM: String (15.0)"}},
    };
    for (const Layer& l : layers) {
        SCOPED_TRACE(l.file);
        const std::string file = (kMidsummer / l.file).string();
        ASSERT_EQ(regression::runProgram({"ogrinfo", "-ro", "-so", file, l.layer}, scratch, out, error), 0) << error;
        const std::string info = readFile(out);
        EXPECT_NE(info.find("Feature Count: " + std::to_string(l.records)), std::string::npos) << info;
        if (l.geometry != nullptr) {
            EXPECT_NE(info.find(std::string("Geometry: ") + l.geometry), std::string::npos) << info;
        }
        for (const std::string& f : l.fields) EXPECT_NE(info.find(f), std::string::npos) << f << "\n" << info;
        if (l.geometry == nullptr) continue;
        ASSERT_EQ(regression::runProgram({"ogrinfo", "-ro", "-q", file, "-dialect", "SQLite", "-sql",
                                          std::string("select count(*) as bad from ") + l.layer +
                                              " where not ST_IsValid(geometry)"},
                                         scratch, out, error),
                  0)
            << error;
        EXPECT_NE(readFile(out).find("bad (Integer) = 0"), std::string::npos) << readFile(out);
    }
    fs::remove_all(scratch);
}

TEST(ExampleReference, TheBoundaryTableAddsUpToTheElementTables) {
    const auto rand = readRecords(kMidsummer / "examrand.dbf");
    ASSERT_EQ(rand.size(), 305u);
    const Cells global = readCells(kMidsummer / "examres0.dbf");
    const Cells magnified = readCells(kMidsummer / "examres1.dbf");
    double qra = 0.0;
    for (const Cells* cells : {&global, &magnified})
        for (const auto& [cell, row] : *cells)
            if (!row.at("QRA").empty()) qra += std::stod(row.at("QRA"));
    double boundary = 0.0, wells = 0.0;
    int fixed = 0, river = 0, spills = 0;
    for (const auto& r : rand) {
        ASSERT_EQ(r.at("DATUM"), "20200701");
        const std::string& art = r.at("ART");
        if (art == "b") {
            if (!r.at("IS").empty() && !r.at("MG").empty()) wells += std::stod(r.at("QR"));
            continue;
        }
        boundary += std::stod(r.at("QR"));
        if (art == "f") ++river;
        if (art == "m") {
            // The spill holds its cell at 1 kg/m3.
            ++spills;
            EXPECT_EQ(std::make_pair(r.at("IS"), r.at("JZ")), std::make_pair(std::string("21"), std::string("41")));
            EXPECT_NEAR(std::stod(r.at("RH1")), 1.0, 1e-6);
        }
        if (art != "1") continue;
        // A fixed head: the level of its edge (100 m in the west, 96 m in
        // the east), and the head of its cell in the element table.
        ++fixed;
        const double hr = std::stod(r.at("HR"));
        EXPECT_TRUE(std::fabs(hr - 100.0) < 1e-3 || std::fabs(hr - 96.0) < 1e-3) << hr;
        const auto cell = global.find({std::stoi(r.at("IS")), std::stoi(r.at("JZ")), std::stoi(r.at("MG"))});
        ASSERT_NE(cell, global.end());
        EXPECT_NEAR(std::stod(r.at("H")), std::stod(cell->second.at("H")), 1.5e-3);
    }
    EXPECT_EQ(fixed, 240);
    EXPECT_EQ(river, 58);
    EXPECT_EQ(spills, 1);
    EXPECT_NEAR(boundary, qra, 1e-3 * std::fabs(qra));
    // The three screens pump the month's 900 m3/d each.
    EXPECT_NEAR(wells, -2700.0, 0.01);
}

TEST(ExampleReference, TheWellsTakeTheMonthsRateAtTheirScreens) {
    const auto wells = readRecords(kMidsummer / "examrbru.dbf");
    ASSERT_EQ(wells.size(), 6u);
    const Cells magnified = readCells(kMidsummer / "examres1.dbf");
    SHPHandle shp = SHPOpen((kMidsummer / "examrbru.shp").string().c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    int count = 0, type = 0;
    SHPGetInfo(shp, &count, &type, nullptr, nullptr);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(type, SHPT_POINT);
    for (size_t r = 0; r < wells.size(); ++r) {
        SCOPED_TRACE(r);
        const auto& w = wells[r];
        const bool summary = r % 2 == 1;
        EXPECT_NEAR(std::stod(w.at("Q")), -900.0, 1e-3);
        EXPECT_EQ(w.at("HZ"), "q");
        EXPECT_EQ(w.at("LUPE"), "1");
        const std::tuple<int, int, int> cell{std::stoi(w.at("IS")), std::stoi(w.at("JZ")), 3};
        EXPECT_EQ(std::make_tuple(std::get<0>(cell), std::get<1>(cell)),
                  std::make_tuple(std::get<0>(kWells[r / 2]), std::get<1>(kWells[r / 2])));
        // The point lies at the record's position.
        SHPObject* o = SHPReadObject(shp, static_cast<int>(r));
        ASSERT_NE(o, nullptr);
        EXPECT_NEAR(o->padfX[0], std::stod(w.at("XM")), 1e-3);
        EXPECT_NEAR(o->padfY[0], std::stod(w.at("YM")), 1e-3);
        SHPDestroyObject(o);
        if (summary) {
            EXPECT_NEAR(std::stod(w.at("Q_RABE")), -900.0, 1e-3);
            EXPECT_EQ(w.at("MG"), "");
            EXPECT_EQ(w.at("H"), "");
            continue;
        }
        // The screen: 25 m to 55 m; the head of its cell as the element
        // table has it, above the head in the well.
        EXPECT_EQ(w.at("MG"), "3");
        EXPECT_NEAR(std::stod(w.at("SOHLE")), 25.0, 1e-6);
        EXPECT_NEAR(std::stod(w.at("FL")), 30.0, 1e-6);
        EXPECT_NEAR(std::stod(w.at("H")), std::stod(magnified.at(cell).at("H")), 6e-3);
        EXPECT_LT(std::stod(w.at("HB")), std::stod(w.at("H")));
        EXPECT_EQ(w.at("IDX"), std::to_string(100000000 + std::get<0>(cell) * 100000 + std::get<1>(cell) * 100 + 3));
    }
    SHPClose(shp);
}

TEST(ExampleReference, TheRiverGrowsByTheWaterItGains) {
    const auto river = readRecords(kMidsummer / "examrflu.dbf");
    ASSERT_EQ(river.size(), 58u);
    SHPHandle shp = SHPOpen((kMidsummer / "examrflu.shp").string().c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    // The river enters at its head with the month's inflow and gains what
    // every element takes from the aquifer (QR is the river's loss).
    EXPECT_EQ(river[0].at("Q1_NAME"), "Einspeisung");
    double q = std::stod(river[0].at("Q1"));
    EXPECT_GT(q, 0.0);
    for (size_t k = 0; k < river.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& e = river[k];
        EXPECT_EQ(e.at("FGWID"), std::to_string(k + 1));
        q -= std::stod(e.at("QR"));
        EXPECT_NEAR(std::stod(e.at("QF")), q, 1e-3 * q);
        EXPECT_GT(std::stod(e.at("TIEFE")), 0.0);
        // The outline of the element's 100 m cell around its centre.
        SHPObject* o = SHPReadObject(shp, static_cast<int>(k));
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(o->nVertices, 5);
        EXPECT_NEAR(o->dfXMax - o->dfXMin, 100.0, 1e-6);
        EXPECT_NEAR(0.5 * (o->dfXMax + o->dfXMin), std::stod(e.at("XM")), 1e-3);
        EXPECT_NEAR(0.5 * (o->dfYMax + o->dfYMin), std::stod(e.at("YM")), 1e-3);
        SHPDestroyObject(o);
    }
    SHPClose(shp);
}

}  // namespace
