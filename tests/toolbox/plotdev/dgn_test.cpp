// The DGN device: the seed copy and the control block, the element
// encodings, the drawing operations, the colour table and the levels. The
// files are read back by GDAL's DGN driver (ogrinfo): element types,
// levels, colours and coordinates as drawn; the words the tests check by
// hand are computed from the element layouts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/dgn_seed.h"
#include "tests/support/failed_write.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/grnprim.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/plot_readers.h"

namespace {

std::vector<uint16_t> fileWords(const std::string& file) {
    const std::string t = readText(file);
    std::vector<uint16_t> w(t.size() / 2);
    for (size_t k = 0; k < w.size(); ++k)
        w[k] = static_cast<uint16_t>(static_cast<uint8_t>(t[2 * k]) | (static_cast<uint8_t>(t[2 * k + 1]) << 8));
    return w;
}

int32_t int32Of(const std::vector<uint16_t>& w, size_t at) {
    return static_cast<int32_t>((static_cast<uint32_t>(w[at]) << 16) | w[at + 1]);
}

// One element of a design file: its words (header included).
struct Element {
    int type = 0, level = 0;
    bool complex = false;
    std::vector<uint16_t> words;
};

// The elements after the seed part (from the word index on), up to the
// end-of-design word.
std::vector<Element> elementsFrom(const std::vector<uint16_t>& w, size_t at) {
    std::vector<Element> out;
    while (at + 1 < w.size() && w[at] != 0xFFFF) {
        Element e;
        e.level = w[at] & 63;
        e.complex = (w[at] & 0x80) != 0;
        e.type = (w[at] >> 8) & 0x7F;
        const size_t n = w[at + 1] + 2u;
        e.words.assign(w.begin() + static_cast<std::ptrdiff_t>(at),
                       w.begin() + static_cast<std::ptrdiff_t>(std::min(w.size(), at + n)));
        out.push_back(e);
        at += n;
    }
    return out;
}

// A feature of ogrinfo's listing: its fields and its geometry text.
struct Feature {
    std::map<std::string, std::string> fields;
    std::string geometry;
    int integer(const std::string& name) const {
        const auto f = fields.find(name);
        return f == fields.end() ? -1 : std::stoi(f->second);
    }
};

std::vector<Feature> ogrFeatures(const std::string& listing) {
    std::vector<Feature> out;
    std::istringstream in(listing);
    std::string line;
    const std::regex field(R"(^\s+(\w+) \([^)]*\) = (.*)$)");
    while (std::getline(in, line)) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            out.emplace_back();
            continue;
        }
        if (out.empty()) continue;
        std::smatch m;
        if (std::regex_match(line, m, field)) {
            out.back().fields[m[1]] = m[2];
        } else if (line.find("LINESTRING") != std::string::npos || line.find("POLYGON") != std::string::npos ||
                   line.find("POINT") != std::string::npos) {
            out.back().geometry = FIXEDTEXT::trimLeft(line);
        }
    }
    return out;
}

// The numbers of a geometry text, in order.
std::vector<double> numbersOf(const std::string& geometry) {
    std::vector<double> v;
    const std::regex number(R"(-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?)");
    for (auto it = std::sregex_iterator(geometry.begin(), geometry.end(), number); it != std::sregex_iterator(); ++it)
        v.push_back(std::stod(it->str()));
    return v;
}

PLOTDEV::BlockWalk walkOf(std::vector<PLOTDEV::BlockElement> elements, int32_t failAt = -1) {
    auto list = std::make_shared<std::vector<PLOTDEV::BlockElement>>(std::move(elements));
    auto at = std::make_shared<size_t>(0);
    return [list, at, failAt](PLOTDEV::BlockElement& e, int32_t& status) {
        if (static_cast<int32_t>(*at) == failAt) {
            status = 7;
            return false;
        }
        if (*at >= list->size()) return false;
        e = (*list)[(*at)++];
        return true;
    };
}

class DgnTest : public PlotFixture {
  protected:
    void SetUp() override {
        PlotFixture::SetUp();
        // The logical folder of the results holds the colour table file.
        std::ofstream(file("filname")) << "geoout   " << folder().path().string() << "\n";
        resetFilename();
    }
    // Writes the seed beside the plot and opens a plot of the plan window
    // with the layers of the elements; the colours used are marked.
    void open(const Seed& seed, const std::vector<PLOTDEV::BlockElement>& elements,
              const std::vector<int32_t>& colours, const TLV::WorldWindow& plan = {0.0, 100.0, 0.0, 50.0},
              bool noCoordinates = true, int32_t expected = 0, bool writeSeed = true) {
        if (writeSeed) writeBytes(file("seed_v7.dgn"), seedBytes(seed));
        plotOn(TLV::kDeviceDgn, plan, 1000, "plan.tlv");
        PLOTDEV::DGNSET.outputName = file("plan.dgn");
        int32_t status = -1;
        PLOTDEV::GRNLAYER(noCoordinates, walkOf(elements), status);
        ASSERT_EQ(status, 0);
        for (const int32_t c : colours) PLOTDEV::DGNDEV.colourTable[static_cast<size_t>(c)] = 0;
        TLV::GRAOPIWS(0, status);
        ASSERT_EQ(status, expected);
    }
    // Whether a message box or the console showed the text.
    bool shown(const std::string& text) {
        for (const auto& b : screen().boxes)
            if (b.text.find(text) != std::string::npos) return true;
        return console_.output().find(text) != std::string::npos;
    }
    std::string ogr(const std::string& name) {
        const std::string out = file(name + ".ogr.txt");
        EXPECT_EQ(runCaptured({"ogrinfo", "-ro", "-al", file(name)}, out), 0) << readText(out);
        return readText(out);
    }
    // The words of the plot's elements, after the seed's (control block
    // and colour table).
    std::vector<Element> plotElements(const std::string& name, const Seed& seed = Seed{}) {
        const auto w = fileWords(file(name));
        size_t skip = static_cast<size_t>(seed.controlWords) + 2;
        if (seed.colourTable) skip += 403;
        return elementsFrom(w, skip);
    }
};

TEST_F(DgnTest, VaxRealsConvert) {
    const auto one = PLOTDEV::RTOVAX(1.0f);
    EXPECT_EQ(one[0] | (one[1] << 8), 16512);
    EXPECT_EQ(one[2] | one[3] | one[4] | one[5] | one[6] | one[7], 0);
    EXPECT_EQ(PLOTDEV::VAXTOD(one), 1.0);
    const std::array<uint8_t, 8> minusOne{0x80, 0xC0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(PLOTDEV::VAXTOD(minusOne), -1.0);
    const std::array<uint8_t, 8> zero{};
    EXPECT_EQ(PLOTDEV::VAXTOD(zero), 0.0);
    EXPECT_EQ(PLOTDEV::RTOVAX(0.0f), zero);
    // Doubles go to VAX D without loss, at the size of a global origin.
    for (const double v : {-4.51e9, 7e9, 0.1, -123456789.123, 1.0}) {
        EXPECT_EQ(PLOTDEV::VAXTOD(PLOTDEV::doubleToVax(v)), v) << v;
        if (std::fabs(v) < 1e9) {
            const auto r = PLOTDEV::RTOVAX(static_cast<float>(v));
            EXPECT_EQ(PLOTDEV::VAXTOD(r), static_cast<double>(static_cast<float>(v))) << v;
        }
    }
}

}  // namespace

namespace {

// Points on a line from (10, 10) rising by 0.1 per point.
void ramp(int32_t n, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (int32_t k = 0; k < n; ++k) {
        x.push_back(10.0 + 0.25 * k);
        y.push_back(10.0 + 0.1 * k);
    }
}

// A polygon of n points on a circle of radius 10 around (50, 25), not
// closed.
void ring(int32_t n, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (int32_t k = 0; k < n; ++k) {
        const double a = 2.0 * 3.141592653589793 * k / n;
        x.push_back(50.0 + 10.0 * std::cos(a));
        y.push_back(25.0 + 10.0 * std::sin(a));
    }
}

// A whole plot: every kind of element the device writes, on two levels,
// read back by GDAL and checked word by word where the layouts say so.
TEST_F(DgnTest, PlotReadBackByGdal) {
    open(Seed{}, {{"A", ""}, {"B", ""}}, {1, 2, 3, 4, 35});
    // The proposal: the nearest seed colours, then "no" to the question.
    const auto& table = PLOTDEV::DGNDEV.colourTable;
    EXPECT_EQ(table[1], 255);  // black: the seed's first triple
    EXPECT_EQ(table[2], 1);
    EXPECT_EQ(table[3], 2);
    EXPECT_EQ(table[4], 3);
    EXPECT_EQ(table[35], 2);
    EXPECT_EQ(table[5], -1);  // unused colours stay out
    ASSERT_EQ(screen().dialogs.size() + screen().boxes.size() >= 1, true);

    TLV::DRAW.plotLayers.current = 2;  // layer A: level 1
    TLV::GRACOL(2);
    TLV::GRALPW(2.0f);
    const double lx[2] = {10.0, 20.0}, ly[2] = {5.0, 15.0};
    TLV::GRAPL(2, lx, ly);
    std::vector<double> x, y;
    ramp(97, x, y);
    TLV::GRAPL(97, x, y);
    const double dx[3] = {0.0, 50.0, 100.0}, dy[3] = {0.0, 50.0, 0.0};
    TLV::GRAPLU(3, dx, dy);
    const double px[4] = {10.0, 30.0, 30.0, 10.0}, py[4] = {10.0, 10.0, 30.0, 30.0};
    TLV::GRAPFL(px, py, 4, 3, 0, 0);  // closed by the interface: 5 points
    ring(97, x, y);
    TLV::GRAPFL(x, y, 97, 4, 0, 0);  // 98 points: a complex shape
    TLV::GRAPFL(px, py, 4, 3, 50, 0);  // tinted: colour code 35
    TLV::DRAW.plotLayers.current = 3;  // layer B: level 2
    TLV::GRATXTH(2.0f);
    TLV::GRATXTP(50.0, 25.0, 0.0f, 8, "abc", 2);
    TLV::GRAMAR(70.0, 40.0, 1, 4);
    TLV::GRASTP();
    ASSERT_EQ(PLOTDEV::DGNDEV.status, 0);

    // The words.
    const auto elements = plotElements("plan.dgn");
    std::vector<int> types;
    for (const auto& e : elements) types.push_back(e.type);
    ASSERT_EQ(types, (std::vector<int>{3, 4, 4, 4, 6, 14, 4, 4, 6, 17, 14, 4, 4}));
    const Element& line = elements[0];
    EXPECT_EQ(line.words.size(), 26u);
    EXPECT_EQ(line.level, 1);
    EXPECT_EQ(int32Of(line.words, 18), 10000);
    EXPECT_EQ(int32Of(line.words, 20), 5000);
    EXPECT_EQ(int32Of(line.words, 22), 20000);
    EXPECT_EQ(int32Of(line.words, 24), 15000);
    EXPECT_EQ(line.words[17], (1 << 8) | (1 << 3));  // colour index 1, weight 1, solid
    // Range: the points widened by 100 units, biased by 2^31.
    EXPECT_EQ(static_cast<uint32_t>(int32Of(line.words, 2)), 2147483648u + 9900u);
    EXPECT_EQ(static_cast<uint32_t>(int32Of(line.words, 8)), 2147483648u + 20100u);
    // 97 points: line strings of 95 and 3 points sharing one.
    EXPECT_EQ(elements[1].words[18], 95);
    EXPECT_EQ(elements[2].words[18], 3);
    EXPECT_EQ(elements[1].words[1], 17 + 4 * 95);
    EXPECT_EQ(elements[3].words[17] & 7, 3);  // dashed
    // The shape of 5 points: 47 words, its fill linkage in words 39 to 46.
    const Element& shape = elements[4];
    EXPECT_EQ(shape.words.size(), 47u);
    EXPECT_EQ(shape.words[1], 45);
    EXPECT_EQ(shape.words[15], 23);
    EXPECT_EQ(std::vector<uint16_t>(shape.words.begin() + 39, shape.words.end()),
              (std::vector<uint16_t>{0x1007, 0x0041, 0x0802, 0, 2, 0, 0, 0}));
    // The complex shape of 98 points: components of 95 and 4 points.
    const Element& complex = elements[5];
    EXPECT_EQ(complex.words[1], 30);
    EXPECT_EQ(complex.words[18], 13 + 399 + 35);
    EXPECT_EQ(complex.words[19], 2);
    EXPECT_EQ(complex.words[28], 3);  // fill colour: blue
    EXPECT_TRUE(elements[6].complex && elements[7].complex);
    EXPECT_EQ(elements[6].words[18], 95);
    EXPECT_EQ(elements[7].words[18], 4);
    // The text abc: 32 words, the characters as 25185 and 8291.
    const Element& text = elements[9];
    EXPECT_EQ(text.level, 2);
    EXPECT_EQ(text.words.size(), 32u);
    EXPECT_EQ(text.words[18] >> 8, 0);  // alignment 8: justification 0
    EXPECT_EQ(text.words[29], 3);
    EXPECT_EQ(text.words[30], 25185);
    EXPECT_EQ(text.words[31], 8291);
    // The marker's circle of 180 points: components of 95 and 86 points.
    EXPECT_EQ(elements[10].words[19], 2);
    EXPECT_EQ(elements[12].words[18], 86);
    // The file ends with the end-of-design word and zeros to its block.
    const auto words = fileWords(file("plan.dgn"));
    EXPECT_EQ(words.size() % 256, 0u);
    size_t end = 766 + 2 + 403;
    for (const auto& e : elements) end += e.words.size();
    ASSERT_LT(end, words.size());
    EXPECT_EQ(words[end], 0xFFFF);
    for (size_t k = end + 1; k < words.size(); ++k) EXPECT_EQ(words[k], 0) << k;

    // GDAL: the same elements with their levels, colours and coordinates.
    const std::string listing = ogr("plan.dgn");
    const auto features = ogrFeatures(listing);
    std::map<int, int> byType;
    for (const auto& f : features) ++byType[f.integer("Type")];
    EXPECT_EQ(byType[3], 1) << listing;
    EXPECT_EQ(byType[4], 3) << listing;  // the components belong to their complex shapes
    EXPECT_EQ(byType[6], 2) << listing;
    EXPECT_EQ(byType[14], 2) << listing;
    EXPECT_EQ(byType[17], 1) << listing;
    for (const auto& f : features) {
        const int type = f.integer("Type");
        if (type == 3) {
            EXPECT_EQ(f.integer("Level"), 1);
            EXPECT_EQ(f.integer("ColorIndex"), 1);
            EXPECT_EQ(f.integer("Weight"), 1);
            EXPECT_EQ(numbersOf(f.geometry), (std::vector<double>{10, 5, 20, 15}));
        }
        if (type == 6) {
            EXPECT_EQ(f.integer("ColorIndex"), 2);
            EXPECT_EQ(numbersOf(f.geometry), (std::vector<double>{10, 10, 30, 10, 30, 30, 10, 30, 10, 10}));
        }
        if (type == 14 && f.integer("Level") == 1) {
            EXPECT_EQ(f.integer("ColorIndex"), 3);
            const auto v = numbersOf(f.geometry);
            ASSERT_GE(v.size(), 4u) << f.geometry;
            EXPECT_NEAR(v[0], 60.0, 1e-3);
            EXPECT_NEAR(v[1], 25.0, 1e-3);
            EXPECT_NEAR(v[v.size() - 2], 60.0, 1e-3);
        }
        if (type == 14 && f.integer("Level") == 2) {
            // The marker: a filled circle of radius h / 25 around its point.
            EXPECT_EQ(f.integer("ColorIndex"), 3);
            const auto v = numbersOf(f.geometry);
            for (size_t k = 0; k + 1 < v.size(); k += 2)
                EXPECT_NEAR(std::hypot(v[k] - 70.0, v[k + 1] - 40.0), 2.0 / 25.0, 2e-3) << f.geometry;
        }
        if (type == 17) {
            EXPECT_EQ(f.integer("Level"), 2);
            EXPECT_EQ(f.integer("ColorIndex"), 1);
            EXPECT_EQ(f.fields.at("Text"), "abc");
            EXPECT_EQ(numbersOf(f.geometry), (std::vector<double>{50, 25}));
            EXPECT_NE(listing.find("s:2.000g"), std::string::npos);
        }
        if (type == 4 && f.integer("Style") == 0 && numbersOf(f.geometry).size() == 6) {
            // The last piece of the 97 points: points 95 to 97.
            const auto v = numbersOf(f.geometry);
            EXPECT_NEAR(v[0], 10.0 + 0.25 * 94, 1e-3);
            EXPECT_NEAR(v[5], 10.0 + 0.1 * 96, 1e-3);
        }
    }
}

}  // namespace

namespace {

// The seed's elements up to its end of design are copied (a type-66
// element left out), the control block gets the plot's range in units of
// resolution and its view 1; a plot without elements is the seed part and
// the end-of-design word.
TEST_F(DgnTest, SeedCopyAndControlBlock) {
    Seed seed;
    seed.deletedCell = true;
    TLV::DRAW.labelLetterSize = 2.0f;
    open(seed, {{"A", ""}}, {1}, {0.0, 1000.0, 0.0, 500.0}, false);
    // The coordinates layer is written: the page widens by the frame unit 6.
    EXPECT_DOUBLE_EQ(TLV::DRAW.page.xmin, -9.0);
    EXPECT_DOUBLE_EQ(TLV::DRAW.page.xmax, 1009.0);
    EXPECT_DOUBLE_EQ(TLV::DRAW.page.ymin, -21.0);
    EXPECT_DOUBLE_EQ(TLV::DRAW.page.ymax, 509.0);
    TLV::GRASTP();
    const auto w = fileWords(file("plan.dgn"));
    ASSERT_GT(w.size(), 768u + 403u);
    EXPECT_EQ(w[0], 0x0908);
    EXPECT_EQ(w[1], 766);
    // Range: -9000 - 100 .. 1009000 + 100 in x, biased.
    const auto rangeAt = [&](size_t k) { return static_cast<uint32_t>(int32Of(w, 2 + 2 * k)); };
    EXPECT_EQ(rangeAt(0), 2147483648u - 9100u);
    EXPECT_EQ(rangeAt(1), 2147483648u - 21100u);
    EXPECT_EQ(rangeAt(3), 2147483648u + 1009100u);
    EXPECT_EQ(rangeAt(4), 2147483648u + 509100u);
    // View 1: its origin at the page's lower left, its extent the page's.
    EXPECT_EQ(int32Of(w, 28), -9000);
    EXPECT_EQ(int32Of(w, 30), -21000);
    EXPECT_EQ(int32Of(w, 34), 1018000);
    EXPECT_EQ(int32Of(w, 36), 530000);
    // The colour table follows the control block; the type-66 element is
    // gone; then the end of design.
    EXPECT_EQ(w[768], 0x0501);
    EXPECT_EQ(w[768 + 403], 0xFFFF);
    // GDAL opens it: no elements but the colour table.
    const auto features = ogrFeatures(ogr("plan.dgn"));
    EXPECT_TRUE(features.empty());
}

// Seeds the device cannot use: a missing or wrong seed gives its message
// box, a control block beyond the copy buffer the console line; the plot
// fails and the target stays as it was.
TEST_F(DgnTest, SeedFailures) {
    std::ofstream(file("plan.dgn")) << "old plot";
    struct Case {
        const char* what;
        bool write;
        Seed seed;
        const char* message;
    };
    Seed big;
    big.controlWords = 1001;
    const std::vector<Case> cases{{"missing", false, Seed{}, "seed_v7.dgn not found or incorrect"},
                                  {"too large", true, big, "Error in dgn_write: Puffer zu klein"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file("seed_v7.dgn"));
        if (c.write) writeBytes(file("seed_v7.dgn"), seedBytes(c.seed));
        plotOn(TLV::kDeviceDgn, {0.0, 100.0, 0.0, 50.0}, 1000, "plan.tlv");
        PLOTDEV::DGNSET = PLOTDEV::DgnSettings{};
        PLOTDEV::DGNSET.outputName = file("plan.dgn");
        int32_t status = -1;
        PLOTDEV::GRNLAYER(true, walkOf({{"A", ""}}), status);
        TLV::GRAOPIWS(0, status);
        EXPECT_EQ(status, 4);
        EXPECT_TRUE(shown(c.message)) << console_.output();
        const double x[2] = {1.0, 2.0}, y[2] = {1.0, 2.0};
        TLV::GRAPL(2, x, y);
        TLV::GRASTP();
        EXPECT_EQ(readText(file("plan.dgn")), "old plot");
    }
    // A seed whose first element is no control block.
    std::vector<uint8_t> bytes = seedBytes(Seed{});
    bytes[1] = 3;
    writeBytes(file("seed_v7.dgn"), bytes);
    int32_t status = -1;
    TLV::GRAOPIWS(0, status);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(folderEntries(folder().path()).size(), 3u);  // filname, plan.dgn, seed_v7.dgn: no temporary file
}

// A seed whose global origin puts the plot's lower left below the file's
// coordinate space: the origin moves to the plot, the box tells the old
// and the new values, and GDAL reads the coordinates as drawn.
TEST_F(DgnTest, OriginMovesIntoTheFile) {
    Seed seed;
    seed.originX = -7e9;
    open(seed, {{"A", ""}}, {1}, {4512345.6, 4512445.6, 5000.0, 5050.0});
    const auto box = lastBox();
    const std::vector<std::string> expected{"xglob or yglob from seed-file changed.", "Found:", "xglob = 7000000.",
                                            "yglob =       0.", "Set:", "xglob = 4510000.", "yglob =       0."};
    ASSERT_GE(box.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(box.end() - 7, box.end()), expected);
    EXPECT_DOUBLE_EQ(PLOTDEV::DGNDEV.origin[0], -4.51e9);
    TLV::DRAW.plotLayers.current = 2;
    const double x[2] = {4512350.125, 4512440.5}, y[2] = {5001.25, 5049.5};
    TLV::GRAPL(2, x, y);
    TLV::GRASTP();
    const auto features = ogrFeatures(ogr("plan.dgn"));
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(numbersOf(features[0].geometry), (std::vector<double>{4512350.125, 5001.25, 4512440.5, 5049.5}));
}

// Each point lands on the nearest unit of resolution, on both sides of the
// global origin: a seed of 1 cm (100 units of resolution a metre) at the
// origin 0, with negative coordinates too; the project's own origin at
// -2^31 units, where every stored value is negative; a seed of 1 mm; and
// the elevation of a 3D file. GDAL reads each within half a unit of where
// it was drawn, at the value worked out by hand (x.xx4 m to x.xx0, x.xx6 m
// to x.xx0 + 0.01, likewise below 0).
TEST_F(DgnTest, PointsLandOnTheNearestUnitOfResolution) {
    ASSERT_TRUE(onPath("ogrinfo"));
    struct Case {
        std::string name;
        int32_t subunits, resolution;
        double origin;
        TLV::WorldWindow plan;
        std::vector<double> x, y, hand;  // hand: x0, y0, x1, y1, ... as GDAL must read them
    };
    const std::vector<Case> cases = {
        {"1 cm at 0", 10, 10, 0.0, {-50.0, 50.0, -25.0, 25.0},
         {10.004, 10.006, -10.004, -10.006}, {5.006, -5.004, 20.0071, -20.0049},
         {10.0, 5.01, 10.01, -5.0, -10.0, 20.01, -10.01, -20.0}},
        {"1 cm at -2^31", 10, 10, -2147483648.0, {4500000.0, 4500100.0, 5600000.0, 5600050.0},
         {4500010.004, 4500010.006, 4500020.0049, 4500099.9951}, {5600005.006, 5600005.004, 5600049.996, 5600000.0},
         {4500010.0, 5600005.01, 4500010.01, 5600005.0, 4500020.0, 5600050.0, 4500100.0, 5600000.0}},
        {"1 mm at 0", 10, 100, 0.0, {-50.0, 50.0, -25.0, 25.0},
         {10.0004, 10.0006, -10.0004, -10.0006}, {-5.0006, 5.0004, 0.0004, -0.0006},
         {10.0, -5.001, 10.001, 5.0, -10.0, 0.0, -10.001, -0.001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLOTDEV::resetDgn();
        Seed seed;
        seed.subunits = c.subunits;
        seed.resolution = c.resolution;
        seed.originX = seed.originY = c.origin;
        open(seed, {{"A", ""}}, {1}, c.plan);
        TLV::DRAW.plotLayers.current = 2;
        TLV::GRAPL(static_cast<int32_t>(c.x.size()), c.x, c.y);
        TLV::GRASTP();
        const double half = 0.5 / (c.subunits * c.resolution);
        const auto features = ogrFeatures(ogr("plan.dgn"));
        ASSERT_EQ(features.size(), 1u);
        const std::vector<double> read = numbersOf(features[0].geometry);
        ASSERT_EQ(read.size(), c.hand.size()) << features[0].geometry;
        for (size_t k = 0; k < read.size(); ++k) {
            const double drawn = k % 2 == 0 ? c.x[k / 2] : c.y[k / 2];
            EXPECT_LE(std::fabs(read[k] - drawn), half * (1.0 + 1e-6)) << k << " " << features[0].geometry;
            EXPECT_NEAR(read[k], c.hand[k], 1e-7) << k << " " << features[0].geometry;
        }
    }
    // The elevation of a 3D file of 1 cm: 2.506 m stored as 251 units
    // (2.51 m), -2.504 m as -250 (-2.50 m).
    for (const auto& [elevation, hand] : {std::pair{2.506f, 2.51}, std::pair{-2.504f, -2.5}}) {
        SCOPED_TRACE(elevation);
        PLOTDEV::resetDgn();
        Seed seed;
        seed.subunits = seed.resolution = 10;
        seed.threeD = true;
        open(seed, {{"A", ""}}, {1});
        TLV::DRAW.plotLayers.current = 2;
        PLOTDEV::DGNDEV.elevation = elevation;
        const double sx[3] = {10.0, 20.0, 30.0}, sy[3] = {5.0, 15.0, 5.0};
        TLV::GRAPL(3, sx, sy);
        TLV::GRASTP();
        const auto features = ogrFeatures(ogr("plan.dgn"));
        ASSERT_EQ(features.size(), 1u);
        EXPECT_EQ(numbersOf(features[0].geometry), (std::vector<double>{10, 5, hand, 20, 15, hand, 30, 5, hand}));
    }
}

// A point beyond the file's 32-bit coordinates is refused with its message
// and the plot fails: nothing is wrapped to a wrong place.
TEST_F(DgnTest, CoordinateBeyondTheFileIsRefused) {
    std::ofstream(file("plan.dgn")) << "old plot";
    open(Seed{}, {{"A", ""}}, {1});
    TLV::DRAW.plotLayers.current = 2;
    const double x[2] = {10.0, 3.0e6}, y[2] = {10.0, 20.0};
    TLV::GRAPL(2, x, y);
    EXPECT_EQ(PLOTDEV::DGNDEV.status, 4);
    EXPECT_TRUE(shown("A coordinate of the plot lies outside the DGN file")) << console_.output();
    TLV::GRASTP();
    EXPECT_EQ(readText(file("plan.dgn")), "old plot");
}

// A write that fails at the close keeps the target as it was.
TEST_F(DgnTest, FailedWriteKeepsTheTarget) {
    std::ofstream(file("plan.dgn")) << "old plot";
    writeBytes(file("seed_v7.dgn"), seedBytes(Seed{}));
    std::filesystem::create_directories(file("isoline"));
    std::ofstream(file("isoline/dgncolor.tab")) << "1 255\r\n";
    expectFailedWriteKeepsFile("dgn", file("plan.dgn"), 2000, [&] {
        open(Seed{}, {{"A", ""}}, {1}, {0.0, 100.0, 0.0, 50.0}, true, 0, false);
        TLV::DRAW.plotLayers.current = 2;
        const double x[2] = {10.0, 20.0}, y[2] = {10.0, 20.0};
        TLV::GRAPL(2, x, y);
        TLV::GRASTP();
        return PLOTDEV::DGNDEV.status;
    });
}

}  // namespace

namespace {

// dgncolor.tab: a complete file is taken as it is; a file the first
// reading cannot take is replaced by a proposal without a message; after
// the user said it was changed, a wrong file ends the opening, and the
// plot is given up without a file.
TEST_F(DgnTest, ColourTableFile) {
    std::filesystem::create_directories(file("isoline"));
    const std::string tab = file("isoline/dgncolor.tab");
    struct Case {
        const char* what;
        const char* content;
        int32_t colour5, colour4;
        bool proposal;
    };
    const std::vector<Case> cases{
        {"taken", "* comment\r\n5 300\r\n4 7\r\n4 9\r\n1: 255\r\n", 44, 9, false},
        {"colour number out of range", "95 3\r\n5 3\r\n4 3\r\n1 255\r\n", 4, 3, true},
        {"used colour missing", "5 3\r\n", 4, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(tab, std::ios::binary) << c.content;
        screen().dialogs.clear();
        PLOTDEV::resetDgn();
        open(Seed{}, {{"A", ""}}, {1, 4, 5});
        // 300 is taken at the first reading; the symbology holds its low byte.
        EXPECT_EQ(PLOTDEV::dgnColour(5), c.colour5);
        EXPECT_EQ(PLOTDEV::DGNDEV.colourTable[4], c.colour4);
        EXPECT_EQ(screen().dialogs.size(), c.proposal ? 1u : 0u);
        if (c.proposal) {
            // The proposal's lines: heading, then one line per used colour.
            const std::string text = readText(tab);
            EXPECT_NE(text.find("* tlvcol dgncol   r   g   b   r   g   b\r\n"), std::string::npos);
            EXPECT_NE(text.find("      4      3     0   0 255   0   0 255\r\n"), std::string::npos) << text;
            EXPECT_NE(text.find("      5      4   255 255   0 255 255   0\r\n"), std::string::npos) << text;
        }
        TLV::GRASTP();
    }

    // Yes to both questions and an index beyond 255 in the file: the second
    // reading refuses it, the opening fails and no file is left.
    static std::string g_tab;
    g_tab = tab;
    TLV::dialogHooks().affirm = [](std::string_view question, int32_t) {
        if (question.find("changed") != std::string_view::npos) std::ofstream(g_tab) << "1 255\r\n4 300\r\n5 4\r\n";
        return true;
    };
    std::filesystem::remove(tab);
    std::filesystem::remove(file("plan.dgn"));
    PLOTDEV::resetDgn();
    open(Seed{}, {{"A", ""}}, {1, 4, 5}, {0.0, 100.0, 0.0, 50.0}, true, 4);
    TLV::dialogHooks().affirm = nullptr;
    // Line 2 of the edited file, its index 300, named with the field's range.
    std::string said;
    for (const auto& b : screen().boxes) said += b.text + "|";
    said = std::regex_replace(said + console_.output(), std::regex("\\s+"), " ");
    EXPECT_NE(said.find("Line 2 of the colour table: dgncol takes a whole number from 0 to 255, not 300"),
              std::string::npos)
        << said;
    EXPECT_EQ(traceback(), (std::vector<std::string>{"colortab", "grnopiws"}));
    const double x[2] = {1.0, 2.0}, y[2] = {1.0, 2.0};
    TLV::DRAW.plotLayers.current = 2;
    TLV::GRAPL(2, x, y);
    TLV::GRASTP();
    EXPECT_FALSE(std::filesystem::exists(file("plan.dgn")));
    EXPECT_EQ(folderEntries(folder().path()), (std::vector<std::string>{"filname", "isoline", "seed_v7.dgn"}));
}

// Levels: the coordinates layer is level 1 when written, a layer hidden on
// the screen gets none and takes no number; the elements of a layer beyond
// the 50th are drawn on the level current when they come.
TEST_F(DgnTest, Levels) {
    TLV::LAYERS.count = 1;
    TLV::LAYERS.names[0] = "B";
    TLV::LAYERS.visible[0] = false;
    int32_t status = -1;
    PLOTDEV::GRNLAYER(false, walkOf({{"A", ""}, {"B", ""}, {"C", ""}}), status);
    ASSERT_EQ(status, 0);
    const auto& codes = TLV::DRAW.plotLayers.codes;
    EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 4),
              (std::vector<std::string>{" 1", " 2", " 0", " 3"}));
    EXPECT_EQ(PLOTDEV::dgnLevel(4), 3);
    EXPECT_EQ(PLOTDEV::dgnLevel(3), 0);
    PLOTDEV::GRNLAYER(true, walkOf({{"A", ""}}), status);
    EXPECT_EQ(PLOTDEV::dgnLevel(2), 1);
    EXPECT_EQ(PLOTDEV::dgnLevel(1), 0);

    std::vector<PLOTDEV::BlockElement> many;
    for (int k = 1; k <= 52; ++k) many.push_back({"L" + std::to_string(k), ""});
    open(Seed{}, many, {1});
    EXPECT_TRUE(shown("More than 50 layers found"));
    // The elements of a layer beyond the 50 take the level of the layer
    // current when they come, the one drawn before them.
    ASSERT_TRUE(TLV::selectPlotLayer(FIXEDTEXT::fit("L49", 32)));
    const double x[2] = {1.0, 2.0}, y[2] = {1.0, 2.0};
    TLV::GRAPL(2, x, y);
    EXPECT_FALSE(TLV::selectPlotLayer(FIXEDTEXT::fit("L50", 32)));
    TLV::GRAPL(2, x, y);
    TLV::GRASTP();
    const auto elements = plotElements("plan.dgn");
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].level, 49);
    EXPECT_EQ(elements[1].level, 49);
}

// Texts: alignment and justification, quotes, the background box, and
// the rotation of 2D and 3D files (angles brought into 0 .. 2 pi); the
// element elevation in 3D files.
TEST_F(DgnTest, TextsAndThreeDimensions) {
    TLV::DRAW.textBackground = true;
    open(Seed{}, {{"A", ""}}, {1, 2, 90});
    TLV::DRAW.plotLayers.current = 2;
    TLV::GRATXTH(2.0f);
    TLV::GRATXTP(50.0, 20.0, 0.0f, 6, "abcde", 2);   // starts 8 left
    TLV::GRATXTP(50.0, 20.0, 0.0f, 0, "\"q\"", 2);   // keeps justification 9
    TLV::GRATXTP(50.0, 20.0, 90.0f, -8, "box", 2);  // the box first
    TLV::GRATXTP(50.0, 20.0, -90.0f, 8, "neg", 2);
    TLV::GRASTP();
    auto elements = plotElements("plan.dgn");
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[0].words[1], 31);
    EXPECT_EQ(elements[0].words.size(), 33u);
    EXPECT_EQ(elements[0].words[18] >> 8, 9);
    EXPECT_EQ(int32Of(elements[0].words, 25), 42000);
    EXPECT_EQ(elements[1].words[18] >> 8, 9);
    EXPECT_EQ(elements[1].words[29], 1);
    EXPECT_EQ(elements[1].words[30], 'q' | (' ' << 8));
    EXPECT_EQ(elements[2].type, 6);  // the box in the background colour
    EXPECT_EQ(elements[3].type, 17);
    EXPECT_EQ(int32Of(elements[3].words, 23), 90 * 360000);
    EXPECT_EQ(int32Of(elements[4].words, 23), 270 * 360000);

    Seed seed;
    seed.threeD = true;
    PLOTDEV::resetDgn();
    open(seed, {{"A", ""}}, {1});
    TLV::DRAW.plotLayers.current = 2;
    PLOTDEV::DGNDEV.elevation = 2.5f;
    const double lx[2] = {10.0, 20.0}, ly[2] = {5.0, 15.0};
    TLV::GRAPL(2, lx, ly);
    const double sx[3] = {10.0, 20.0, 30.0}, sy[3] = {5.0, 15.0, 5.0};
    TLV::GRAPL(3, sx, sy);
    TLV::GRATXTH(2.0f);
    TLV::GRATXTP(50.0, 20.0, 0.0f, 8, "a", 1);
    TLV::GRATXTP(50.0, 20.0, 180.0f, 8, "b", 1);
    TLV::GRATXTP(50.0, 20.0, -90.0f, 8, "c", 1);
    TLV::GRASTP();
    elements = plotElements("plan.dgn", seed);
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[0].words[1], 28);
    EXPECT_EQ(int32Of(elements[0].words, 22), 0);  // a line's z is 0
    EXPECT_EQ(int32Of(elements[1].words, 23), 2500);  // a line string's: the elevation
    const auto q = [&](size_t e, size_t k) { return int32Of(elements[e].words, 23 + 2 * k); };
    EXPECT_EQ(q(2, 0), INT32_MIN);
    EXPECT_EQ(q(2, 3), 0);
    EXPECT_EQ(q(3, 0), 0);
    EXPECT_EQ(q(3, 3), INT32_MIN);  // 2^31 stored as -2^31
    // -90 degrees is 270: the quaternion of a turn by 3 pi / 2.
    EXPECT_NEAR(q(4, 0) / 2147483648.0, std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(q(4, 3) / 2147483648.0, std::sqrt(0.5), 1e-4);
    const auto features = ogrFeatures(ogr("plan.dgn"));
    ASSERT_EQ(features.size(), 5u);
    EXPECT_EQ(numbersOf(features[1].geometry), (std::vector<double>{10, 5, 2.5, 20, 15, 2.5, 30, 5, 2.5}));
}

TEST_F(DgnTest, RasterMessageOncePerRun) {
    open(Seed{}, {{"A", ""}}, {1});
    const double x[1] = {1.0}, y[1] = {1.0};
    TLV::GRAPIXEL(1, x, y, 1);
    TLV::GRAPIXEL(1, x, y, 1);
    size_t count = 0;
    for (const auto& b : screen().boxes) count += b.text.find("Tiff ignored (DGN-output)") != std::string::npos;
    EXPECT_EQ(count, 1u);
    TLV::GRASTP();
}

}  // namespace
