// The overlay layers of the example's contour map of the upper aquifer on
// 1 July 2020 (reference/isoline/h20200701_m01.peg and .wlk), checked
// against the project's tables read by shapelib, independently of the
// program:
//   - the observation well of the upper aquifer stands at the X, Y of its
//     row in exampest.dbf with its name, and the one of the lower aquifer
//     is not on this map;
//   - every river symbol stands at the centre of a global cell (100 m cells
//     from the origin 4590000, 5710000) that the boundary table
//     examrast.dbf lists as a river element ("f") of layer 1, and every
//     such cell has its symbol, named by the river's code and its cell;
//   - every path line has its start symbol at its point of examstro.dbf,
//     numbered by its row (in the single precision of the saved path
//     lines: within 0.25 m): those that start at the water table (MG 0)
//     with their line through the upper aquifer, those of the lower aquifer
//     (MG 3), which move in their layer without an elevation, with their
//     symbols alone, no line on this map of another layer.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kReference = fs::path(REGRESSION_CASES) / "example" / "reference" / "isoline";
const fs::path kData = fs::path(REGRESSION_CASES) / ".." / ".." / "example" / "talveron" / "example" / "data";

struct Symbol {
    std::string layer, text;
    int pen = 0, kind = 0;
    std::vector<std::pair<double, double>> points;
    std::vector<std::string> labels;
};

// Reads a text line graphics file as its format says, independently of the
// program's reader: a header line (count, pen, value, colour, type, kind,
// the text from column 41), the attribute lines of a point element, the
// points.
std::vector<Symbol> readLayer(const fs::path& file) {
    std::vector<Symbol> out;
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    std::string line, layer;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '*') continue;
        std::istringstream h(line.substr(0, std::min<size_t>(line.size(), 40)));
        Symbol s;
        int n = 0, colour = 0, type = 0;
        double value = 0.0;
        h >> n >> s.pen >> value >> colour >> type >> s.kind;
        s.text = line.size() > 40 ? line.substr(40) : "";
        if (s.kind == 2 && std::abs(s.pen) > 1) {
            for (int k = 0; k < std::abs(s.pen) - 1; k += 2) {
                std::getline(in, line);
                s.labels.push_back(line.substr(0, std::min<size_t>(32, line.size())));
            }
        }
        for (int k = 0; k < n; ++k) {
            std::getline(in, line);
            std::istringstream p(line);
            double x = 0.0, y = 0.0;
            p >> x >> y;
            s.points.emplace_back(x, y);
        }
        if (s.kind == -1) {
            layer = s.text;
            continue;
        }
        s.layer = layer;
        out.push_back(s);
    }
    return out;
}

std::string field(DBFHandle dbf, int row, const char* name) {
    const char* v = DBFReadStringAttribute(dbf, row, DBFGetFieldIndex(dbf, name));
    std::string s = v == nullptr ? "" : v;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

TEST(ExampleOverlays, ObservationWellAndRiversStandWhereTheTablesPutThem) {
    const std::vector<Symbol> peg = readLayer(kReference / "h20200701_m01.peg");
    // The observation wells.
    DBFHandle wells = DBFOpen((kData / "exampest.dbf").string().c_str(), "rb");
    ASSERT_NE(wells, nullptr);
    int upper = 0;
    for (int r = 0; r < DBFGetRecordCount(wells); ++r) {
        const std::string name = field(wells, r, "NAME_EXT");
        const double x = DBFReadDoubleAttribute(wells, r, DBFGetFieldIndex(wells, "X"));
        const double y = DBFReadDoubleAttribute(wells, r, DBFGetFieldIndex(wells, "Y"));
        const int layer = DBFReadIntegerAttribute(wells, r, DBFGetFieldIndex(wells, "MG"));
        int found = 0;
        for (const Symbol& s : peg) {
            if (s.layer != "Observation wells" || s.text.rfind(name, 0) != 0) continue;
            ++found;
            ASSERT_EQ(s.points.size(), 1u);
            EXPECT_NEAR(s.points[0].first, x, 1e-3);
            EXPECT_NEAR(s.points[0].second, y, 1e-3);
            EXPECT_EQ(s.labels.size(), 1u);  // the date and the measured value, one line of two
        }
        EXPECT_EQ(found, layer == 1 ? 1 : 0) << name;
        upper += layer == 1;
    }
    DBFClose(wells);
    EXPECT_EQ(upper, 1);
    // The river elements of layer 1.
    DBFHandle bc = DBFOpen((kData / "examrast.dbf").string().c_str(), "rb");
    ASSERT_NE(bc, nullptr);
    std::set<std::pair<int, int>> cells;
    for (int r = 0; r < DBFGetRecordCount(bc); ++r) {
        if (field(bc, r, "ART") != "f" || !field(bc, r, "LUPE").empty()) continue;
        if (DBFReadIntegerAttribute(bc, r, DBFGetFieldIndex(bc, "MG")) != 1) continue;
        cells.insert({DBFReadIntegerAttribute(bc, r, DBFGetFieldIndex(bc, "IS")),
                      DBFReadIntegerAttribute(bc, r, DBFGetFieldIndex(bc, "JZ"))});
    }
    DBFClose(bc);
    ASSERT_FALSE(cells.empty());
    std::set<std::pair<int, int>> drawn;
    for (const Symbol& s : peg) {
        if (s.layer != "rivers") continue;
        ASSERT_EQ(s.points.size(), 1u);
        const double u = (s.points[0].first - 4590000.0) / 100.0 + 0.5, v = (s.points[0].second - 5710000.0) / 100.0 + 0.5;
        const int is = static_cast<int>(std::lround(u)), jz = static_cast<int>(std::lround(v));
        EXPECT_NEAR(u, is, 1e-6);
        EXPECT_NEAR(v, jz, 1e-6);
        EXPECT_TRUE(cells.count({is, jz})) << s.text;
        // The symbol's text: the river's code, the refinement, column, row
        // and layer of its cell.
        std::istringstream t(s.text.substr(3));
        int c = 0, r = 0, l = 0;
        t >> c >> r >> l;
        EXPECT_EQ(c, is);
        EXPECT_EQ(r, jz);
        EXPECT_EQ(l, 1);
        EXPECT_EQ(s.labels.size(), 1u);  // water level and flow
        drawn.insert({is, jz});
    }
    EXPECT_EQ(drawn, cells);
}

TEST(ExampleOverlays, PathLinesStartAtTheirPoints) {
    const std::vector<Symbol> wlk = readLayer(kReference / "h20200701_m01.wlk");
    DBFHandle points = DBFOpen((kData / "examstro.dbf").string().c_str(), "rb");
    ASSERT_NE(points, nullptr);
    int upper = 0;
    for (int r = 0; r < DBFGetRecordCount(points); ++r) {
        const bool atWaterTable = DBFReadIntegerAttribute(points, r, DBFGetFieldIndex(points, "MG")) == 0;
        upper += atWaterTable;
        const double x = DBFReadDoubleAttribute(points, r, DBFGetFieldIndex(points, "X"));
        const double y = DBFReadDoubleAttribute(points, r, DBFGetFieldIndex(points, "Y"));
        int found = 0;
        for (const Symbol& s : wlk) {
            const std::string number = s.text.substr(0, s.text.find_last_not_of(' ') + 1);
            if (s.kind != 2 || number.empty() || number.back() == 'd' || std::atoi(number.c_str()) != r + 1) continue;
            ++found;
            EXPECT_NEAR(s.points[0].first, x, 0.25);
            EXPECT_NEAR(s.points[0].second, y, 0.25);
        }
        EXPECT_EQ(found, 1) << "particle " << r + 1;
        // A line of the ring's points would start at their point.
        for (const Symbol& s : wlk)
            if (!atWaterTable && s.kind == 0 && !s.points.empty()) {
                EXPECT_FALSE(std::fabs(s.points[0].first - x) < 0.25 && std::fabs(s.points[0].second - y) < 0.25)
                    << "a line of particle " << r + 1 << " on the map of another layer";
            }
    }
    DBFClose(points);
    EXPECT_GT(upper, 0);
    for (const Symbol& s : wlk) EXPECT_EQ(s.layer, "path lines");
}

}  // namespace
