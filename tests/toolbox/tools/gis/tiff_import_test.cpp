// The raster import of bilevel TIFF maps written by GDAL and libtiff's
// tiffcp: every ink pixel of a known pattern comes back exactly once (in a
// raster row or as a point), at the pixel centre that GDAL's
// gdallocationinfo reads at that coordinate, for both byte orders, several
// strips, tiles, either fill order and either photometric value; the file
// forms that are refused; the settings file's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "toolbox/graphics/isoblnwt.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/plot_readers.h"
#include "toolbox/tools/gis/gistolin.h"
#include "toolbox/tools/gis/tiff.h"
#include "toolbox/tools/gis/tiftolin.h"
#include "toolbox/launcher/tlvdata.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
using TIFFMOD::TIFTOLIN;

// The pattern, row 1 on top: "X" ink. Row 1 a run of 12 from the first
// column; row 2 a lone pixel; row 3 a run of 10 and one of 11; row 5 the
// two corner pixels.
const std::vector<std::string> kPattern = {
    "XXXXXXXXXXXX..................",
    ".....X........................",
    "..XXXXXXXXXX.XXXXXXXXXXX......",
    "..............................",
    "X............................X",
};
constexpr int kW = 30, kH = 5;
constexpr double kXll = 4500000.0, kYll = 5700000.0, kCell = 2.5;

class TiffImport : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
        if (!onPath("gdal_translate") || !onPath("tiffcp") || !onPath("gdallocationinfo"))
            GTEST_SKIP() << "GDAL and libtiff's tools are needed";
    }
    // An ESRI ASCII grid of the pattern: ink cells inkValue, the others
    // 1 - inkValue.
    fs::path grid(const std::string& name, int inkValue, const std::vector<std::string>& pattern = kPattern) {
        const fs::path p = folder_ / (name + ".asc");
        std::ofstream out(p);
        out << "ncols " << pattern[0].size() << "\nnrows " << pattern.size() << "\nxllcorner " << std::fixed
            << kXll << "\nyllcorner " << kYll << "\ncellsize " << kCell << "\n";
        for (const auto& row : pattern) {
            for (char c : row) out << ((c == 'X') ? inkValue : 1 - inkValue) << ' ';
            out << "\n";
        }
        return p;
    }
    void run(const std::vector<std::string>& args) {
        ASSERT_EQ(runCaptured(args, (folder_ / "tool.log").string()), 0) << readText((folder_ / "tool.log").string());
    }
    // The halving question's buttons: "yes" on the left (control 2), "no"
    // the default.
    void answerHalving(bool yes) {
        if (yes) {
            press(2);
        } else {
            ok();
        }
    }
    // Imports with the colour 5, no halving.
    int32_t import(const fs::path& tif, const fs::path& output, bool halve = false) {
        type(1002, "5");
        ok();
        answerHalving(halve);
        std::string in = tif.string();
        std::vector<double> x(1000), y(1000);
        int32_t status = -1;
        TIFTOLIN(in, output.string(), x, y, status);
        if (status != 0)
            for (const auto& t : boxTexts()) ADD_FAILURE() << t;
        return status;
    }
};

struct Pixel {
    int k, r;
    bool operator<(const Pixel& o) const { return r != o.r ? r < o.r : k < o.k; }
    bool operator==(const Pixel&) const = default;
};

// The ink pixels that the output elements cover, by the world file's closed
// form (centre of column k at xll + (k - 0.5) cell); checks that each
// coordinate is a pixel centre.
std::multiset<Pixel> covered(const LineFile& f, std::vector<std::pair<double, double>>& points) {
    std::multiset<Pixel> got;
    auto pixel = [&](double x, double y) {
        const double k = (x - kXll) / kCell + 0.5, r = kH - (y - kYll) / kCell + 0.5;
        EXPECT_NEAR(k, std::round(k), 1e-9) << x;
        EXPECT_NEAR(r, std::round(r), 1e-9) << y;
        points.emplace_back(x, y);
        return Pixel{static_cast<int>(std::lround(k)), static_cast<int>(std::lround(r))};
    };
    for (const auto& e : f.elements) {
        if (e.kind != 2) continue;
        EXPECT_EQ(e.style, -1);
        EXPECT_EQ(e.colour, 5);
        if (e.value > 0) {  // a raster row
            EXPECT_EQ(e.np, 2);
            if (e.np != 2) continue;
            const Pixel a = pixel(e.x[0], e.y[0]), b = pixel(e.x[1], e.y[1]);
            EXPECT_EQ(a.r, b.r);
            EXPECT_EQ(e.value, b.k - a.k + 1);
            EXPECT_GE(e.value, 11);
            for (int k = a.k; k <= b.k; ++k) got.insert({k, a.r});
        } else {
            for (int32_t i = 0; i < e.np; ++i) got.insert(pixel(e.x[static_cast<size_t>(i)], e.y[static_cast<size_t>(i)]));
        }
    }
    return got;
}

std::multiset<Pixel> inkOf(const std::vector<std::string>& pattern) {
    std::multiset<Pixel> s;
    for (size_t r = 0; r < pattern.size(); ++r)
        for (size_t k = 0; k < pattern[r].size(); ++k)
            if (pattern[r][k] == 'X') s.insert({static_cast<int>(k + 1), static_cast<int>(r + 1)});
    return s;
}

TEST_F(TiffImport, EveryInkPixelAtTheCentreGdalReads) {
    struct Case {
        const char* name;
        int inkValue;                       // the cell value of ink in the grid
        std::vector<std::string> options;   // gdal_translate's creation options
        std::vector<std::string> tiffcp;    // a further copy through tiffcp
        bool worldFile = true;              // else placed by its GeoTIFF tags alone
    };
    const std::vector<Case> cases = {
        {"plain", 0, {}, {}},
        {"bigendian_strips", 0, {"-co", "ENDIANNESS=BIG", "-co", "BLOCKYSIZE=2"}, {}},
        {"tiled", 0, {"-co", "TILED=YES", "-co", "BLOCKXSIZE=16", "-co", "BLOCKYSIZE=16"}, {}},
        {"miniswhite", 1, {"-co", "PHOTOMETRIC=MINISWHITE"}, {}},
        {"lsb_fill_bigendian", 0, {}, {"-f", "lsb2msb", "-B", "-r", "1"}},
        // As GDAL, QGIS and scanners write them: the tie point and pixel
        // scale in the file, no world file; the tie point at a pixel's
        // corner (PixelIsArea), at its centre (PixelIsPoint), or a
        // transformation matrix in their place.
        {"geotiff_area", 0, {}, {}, false},
        {"geotiff_point", 0, {"-mo", "AREA_OR_POINT=Point"}, {}, false},
        {"geotiff_matrix", 0, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path asc = grid(c.name, c.inkValue);
        fs::path tif = folder_ / (std::string(c.name) + ".tif");
        std::vector<std::string> args = {"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte", "-co", "NBITS=1"};
        if (c.worldFile) args.insert(args.end(), {"-co", "TFW=YES"});
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(asc.string());
        args.push_back(tif.string());
        run(args);
        if (std::string(c.name) == "geotiff_matrix") {
            // GDAL writes the placement as a ModelTransformationTag when it
            // turns the raster: here by 1e-5 m over its width, far below the
            // half pixel the import takes as none.
            std::ostringstream top, right;
            top.precision(17);
            right.precision(17);
            top << kYll + kH * kCell;
            right << kXll + kW * kCell;
            std::ostringstream turned;
            turned.precision(17);
            turned << kYll + kH * kCell + 1.0e-5;
            run({"gdal_edit.py", "-a_ulurll", std::to_string(kXll), top.str(), right.str(), turned.str(),
                 std::to_string(kXll), std::to_string(kYll), tif.string()});
        }
        ASSERT_EQ(fs::exists(folder_ / (std::string(c.name) + ".tfw")), c.worldFile);
        if (!c.tiffcp.empty()) {
            const fs::path copy = folder_ / (std::string(c.name) + "_c.tif");
            std::vector<std::string> t = {"tiffcp"};
            t.insert(t.end(), c.tiffcp.begin(), c.tiffcp.end());
            t.push_back(tif.string());
            t.push_back(copy.string());
            run(t);
            fs::copy_file(folder_ / (std::string(c.name) + ".tfw"), folder_ / (std::string(c.name) + "_c.tfw"));
            tif = copy;
        }
        const fs::path out = folder_ / (std::string(c.name) + ".lin");
        const size_t boxes = boxTexts().size();
        ASSERT_EQ(import(tif, out), 0);
        // The box names both files written: the frame's and the pixels'.
        EXPECT_TRUE(boxSays(out.filename().string() + " and " + c.name + ".top saved"))
            << ::testing::PrintToString(boxTexts());
        // The information box gives the limits of the outline the frame
        // takes: gdalinfo's corners (here 4500000 : 4500075, 5700000 :
        // 5700012.5), not the world file's pixel centres (4500001.25 ...).
        {
            const fs::path info = folder_ / "corners.txt";
            ASSERT_EQ(runCaptured({"gdalinfo", tif.string()}, info.string()), 0);
            const std::string text = readText(info.string());
            const auto corner = [&](const std::string& name, double& x, double& y) {
                const size_t at = text.find(name);
                ASSERT_NE(at, std::string::npos) << text;
                const size_t open = text.find('(', at);
                EXPECT_EQ(std::sscanf(text.c_str() + open, "( %lf , %lf )", &x, &y), 2) << text.substr(at, 60);
            };
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            corner("Lower Left", x0, y0);
            corner("Upper Right", x1, y1);
            EXPECT_NEAR(x0, kXll, 1e-3);
            EXPECT_NEAR(x1, kXll + kW * kCell, 1e-3);
            EXPECT_NEAR(y0, kYll, 1e-3);
            EXPECT_NEAR(y1, kYll + kH * kCell, 1e-3);
            // The box's whole units within half a unit of the corners.
            const std::vector<std::string> shown = boxTexts();
            const auto box = std::find_if(shown.begin() + static_cast<std::ptrdiff_t>(std::min(boxes, shown.size())),
                                          shown.end(), [](const std::string& t) {
                                              return t.find(" Limits TIFF:") != std::string::npos;
                                          });
            ASSERT_NE(box, shown.end()) << ::testing::PrintToString(shown);
            double b[4] = {0, 0, 0, 0};
            ASSERT_EQ(std::sscanf(box->c_str() + box->find(" Limits TIFF:"), " Limits TIFF: %lf : %lf , %lf : %lf", &b[0],
                                  &b[1], &b[2], &b[3]),
                      4)
                << *box;
            const double corners[4] = {kXll, kXll + kW * kCell, kYll, kYll + kH * kCell};
            for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(b[k], corners[k], 0.5 + 1e-3) << *box;
        }
        // The frame file: the raster's outline.
        const LineFile frame = readLineFile(out.string());
        ASSERT_EQ(frame.elements.size(), 1u);
        EXPECT_EQ(FIXEDTEXT::trimRight(frame.elements[0].text), " i");
        EXPECT_DOUBLE_EQ(frame.elements[0].x[0], kXll);
        EXPECT_DOUBLE_EQ(frame.elements[0].x[1], kXll + kW * kCell);
        EXPECT_DOUBLE_EQ(frame.elements[0].y[0], kYll);
        EXPECT_DOUBLE_EQ(frame.elements[0].y[2], kYll + kH * kCell);
        // The layer and the pixels.
        const LineFile top = readLineFile((folder_ / (std::string(c.name) + ".top")).string());
        ASSERT_FALSE(top.elements.empty());
        EXPECT_EQ(top.elements[0].kind, -1);
        EXPECT_EQ(FIXEDTEXT::trimRight(top.elements[0].text), tif.stem().string());
        std::vector<std::pair<double, double>> points;
        EXPECT_EQ(covered(top, points), inkOf(kPattern));
        // Row 1: one raster row from the first column; row 2: a lone point.
        ASSERT_GE(top.elements.size(), 3u);
        EXPECT_EQ(top.elements[1].value, 12.0f);
        EXPECT_EQ(top.elements[2].np, 1);
        // GDAL reads an ink cell at every coordinate written.
        const fs::path in = folder_ / "points.txt", answer = folder_ / "values.txt";
        {
            std::ofstream o(in);
            o.precision(12);
            for (const auto& [x, y] : points) o << x << ' ' << y << "\n";
        }
        ASSERT_EQ(runCaptured({"gdallocationinfo", "-valonly", "-geoloc", tif.string()}, answer.string(), in.string()), 0);
        std::ifstream a(answer);
        std::string v;
        size_t n = 0;
        while (a >> v) {
            EXPECT_EQ(v, std::to_string(c.inkValue)) << points[n].first << " " << points[n].second;
            ++n;
        }
        EXPECT_EQ(n, points.size());
    }
}

// A TIFF without a world file and without GeoTIFF tags (a scan): in
// pixel units.
TEST_F(TiffImport, WithoutWorldFileInPixelUnits) {
    const fs::path asc = grid("plan", 0);
    const fs::path tif = folder_ / "plan.tif";
    run({"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte", "-co", "NBITS=1", "-co", "PROFILE=BASELINE",
         asc.string(), tif.string()});
    std::error_code ec;
    fs::remove(folder_ / "plan.tif.aux.xml", ec);
    const fs::path out = folder_ / "map.lin";
    ASSERT_EQ(import(tif, out), 0);
    const LineFile f = readLineFile(out.string());
    ASSERT_GE(f.elements.size(), 3u);
    EXPECT_EQ(f.elements[0].x, (std::vector<double>{0, kW, kW, 0, 0}));
    EXPECT_EQ(f.elements[0].y, (std::vector<double>{0, 0, kH, kH, 0}));
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[1].text), "tiff");
    // Row 1 at y = H, from column 1 to 12.
    EXPECT_EQ(f.elements[2].x, (std::vector<double>{1, 12}));
    EXPECT_EQ(f.elements[2].y, (std::vector<double>{5, 5}));
    EXPECT_FALSE(fs::exists(folder_ / "map.top"));
    // The information box names the TIFF by its path from the project
    // folder, as the closing box names the line file, the one file
    // written; in either language.
    EXPECT_TRUE(boxShown("File: plan.tif ")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxSays("map.lin saved")) << ::testing::PrintToString(boxTexts());
    INSTALL.language = 2;
    ASSERT_EQ(import(tif, folder_ / "karte.lin"), 0);
    INSTALL.language = 1;
    EXPECT_TRUE(boxShown("Datei: plan.tif ")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxSays("karte.lin gespeichert")) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(fs::exists(folder_ / "karte.top"));
    for (const std::string& t : boxTexts()) EXPECT_EQ(t.find(folder_.string()), std::string::npos) << t;
}

TEST_F(TiffImport, HalvedResolutionCoversPairsOfColumns) {
    // 2 x 2 blocks: output pixel j is ink when at least two of its four
    // input pixels are; width 7 gives 4 output columns.
    const std::vector<std::string> pattern = {"XX.X..X", "X..X..X", ".......", "......."};
    const fs::path asc = grid("half", 0, pattern);
    const fs::path tif = folder_ / "half.tif";
    run({"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte", "-co", "NBITS=1", "-co", "TFW=YES", asc.string(),
         tif.string()});
    ASSERT_EQ(import(tif, folder_ / "half.lin", true), 0);
    const LineFile top = readLineFile((folder_ / "half.top").string());
    ASSERT_EQ(top.elements.size(), 2u);  // the layer, then row 1's points
    // Output 1 (3 of 4), 2 (2 of 4), 4 (column 7 alone: 2 of 2); 3 has 0 of 4.
    const auto& e = top.elements[1];
    ASSERT_EQ(e.np, 3);
    const double yTop = kYll + 4 * kCell - kCell / 2;
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(e.y[static_cast<size_t>(i)], yTop);
    // Centre of output k: C + (2k - 1.5) A with C the first centre.
    const double C = kXll + kCell / 2;
    EXPECT_DOUBLE_EQ(e.x[0], C + 0.5 * kCell);
    EXPECT_DOUBLE_EQ(e.x[1], C + 2.5 * kCell);
    EXPECT_DOUBLE_EQ(e.x[2], C + 6.5 * kCell);
}

TEST_F(TiffImport, FilesThatAreRefused) {
    const fs::path asc = grid("src", 0);
    run({"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte", "-co", "NBITS=1", asc.string(),
         (folder_ / "good.tif").string()});
    run({"tiffcp", "-c", "lzw", (folder_ / "good.tif").string(), (folder_ / "lzw.tif").string()});
    run({"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte", asc.string(), (folder_ / "gray.tif").string()});
    run({"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte", "-b", "1", "-b", "1", "-b", "1", asc.string(),
         (folder_ / "rgb.tif").string()});
    std::ofstream(folder_ / "text.tif") << "not an image at all";
    std::ofstream(folder_ / "empty.tif");
    fs::copy_file(folder_ / "good.tif", folder_ / "short.tif");
    std::ofstream(folder_ / "short.tfw") << "2.5\n0\n0\n";
    // World files of values no map can hold, and one that turns the image
    // (its rotation terms move the far pixels by more than half a pixel).
    const std::pair<const char*, const char*> worlds[] = {
        {"origin", "2.5\n0\n0\n-2.5\n1e308\n5700000\n"},
        {"pixel", "4.3e9\n0\n0\n-2.5\n4500000\n5700000\n"},
        {"nan", "2.5\n0\n0\n-2.5\n4500000\nnan\n"},
        {"turned", "2.5\n0.5\n0.5\n-2.5\n4500000\n5700000\n"},
    };
    for (const auto& [stem, world] : worlds) {
        fs::copy_file(folder_ / "good.tif", folder_ / (std::string(stem) + ".tif"));
        std::ofstream(folder_ / (std::string(stem) + ".tfw")) << world;
    }
    struct Case {
        const char* file;
        const char* box;      // the box before the message ("" none)
        const char* message;  // the catalog message's text
        bool asks;            // the colour question comes before the refusal
    };
    const Case cases[] = {
        // Said once, by the message naming what the file holds (LZW is 5).
        {"lzw.tif", "", "The TIFF is compressed (compression 5)", true},
        {"gray.tif", "", "The TIFF is no black and white image (8 bits, 1", true},
        {"rgb.tif", "", "The TIFF is no black and white image (8 bits, 3", true},
        {"text.tif", "The file is not in TIFF format", "I/O-error during write", true},
        {"empty.tif", "", "I/O-error during write", false},
        {"missing.tif", "", "I/O-error during write", false},
        {"short.tif", "", "I/O-error during write", false},
        {"origin.tif", "", "Value 5 of the world file (A, D, B, E, C, F) lies", false},
        // The value as the world file holds it, beyond the 4-byte reals.
        {"origin.tif", "", "1.00000E+09: 1.00000E+308", false},
        {"pixel.tif", "", "Value 1 of the world file (A, D, B, E, C, F) lies", false},
        {"nan.tif", "", "I/O-error during write", false},
        {"turned.tif", "", "The world file turns the image", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        screen().boxes.clear();
        ERRORLOGMOD::state().traceback.fill(std::string());
        const fs::path tif = folder_ / c.file;
        std::string in = tif.string();
        std::vector<double> x(100), y(100);
        if (c.asks) {
            type(1002, "5");
            ok();
        }
        int32_t status = 0;
        TLV::LINEFILES.binary = true;
        TIFTOLIN(in, (folder_ / "out.lin").string(), x, y, status);
        EXPECT_TRUE(TLV::LINEFILES.binary);
        TLV::LINEFILES.binary = false;
        EXPECT_EQ(status, 1);
        if (*c.box) {
            EXPECT_TRUE(boxShown(c.box));
        }
        EXPECT_TRUE(boxShown(c.message)) << testing::PrintToString(boxTexts());
        if (std::string_view(c.message).starts_with("The TIFF is")) {
            // One box: the refusal is not said again as a read error.
            EXPECT_FALSE(boxShown("I/O-error")) << testing::PrintToString(boxTexts());
            EXPECT_TRUE(boxShown(c.file)) << testing::PrintToString(boxTexts());
        }
        EXPECT_EQ(traceback().back(), "tiftolin");
        EXPECT_FALSE(fs::exists(folder_ / "out.lin"));
        EXPECT_FALSE(fs::exists(folder_ / "out.top"));
        EXPECT_EQ(in, tif.string());
    }
}

TEST_F(TiffImport, SettingsFileLimitsAndLayer) {
    const fs::path asc = grid("lim", 0);
    const fs::path tif = folder_ / "lim.tif";
    run({"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte", "-co", "NBITS=1", "-co", "TFW=YES", asc.string(),
         tif.string()});
    // Columns 1 to 8 (x up to the centre of column 8) and rows 1 to 2.
    const double xmax = kXll + 7.6 * kCell, ymin = kYll + 3.2 * kCell;
    {
        std::ofstream d(folder_ / "tiftolin.dat");
        d.precision(12);
        d << kXll << " " << xmax << "\n" << ymin << " " << kYll + 10 * kCell << "\nscan layer\n7\n";
    }
    answerHalving(false);
    std::string in = tif.string();
    std::vector<double> x(100), y(100);
    int32_t status = -1;
    TIFTOLIN(in, (folder_ / "lim.lin").string(), x, y, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(FIXEDTEXT::isBlank(in));
    const LineFile top = readLineFile((folder_ / "lim.top").string());
    ASSERT_EQ(top.elements.size(), 3u);
    EXPECT_EQ(FIXEDTEXT::trimRight(top.elements[0].text), "scan layer");
    // Row 1: columns 1 to 8 are 8 single pixels; row 2: the lone pixel.
    EXPECT_EQ(top.elements[1].np, 8);
    EXPECT_EQ(top.elements[1].colour, 7);
    EXPECT_EQ(top.elements[2].np, 1);
    // Limits beside the raster: the box, no files.
    {
        std::ofstream d(folder_ / "tiftolin.dat");
        d << "100 200\n100 200\n";
    }
    fs::remove(folder_ / "lim.top");
    fs::remove(folder_ / "lim.lin");
    in = tif.string();
    TIFTOLIN(in, (folder_ / "lim.lin").string(), x, y, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("No pixels found within these limits"));
    EXPECT_FALSE(fs::exists(folder_ / "lim.top"));
}

}  // namespace

namespace {

// A WhiteIsZero map that is mostly black: the background share is asked
// (352 clear of 1000 bits: 35.2 %), and No draws the clear bits.
TEST_F(TiffImport, MostlyInkedInvertedMapAsksForTheBackground) {
    std::vector<std::string> pattern(25, std::string(40, 'X'));
    for (int32_t k = 0; k < 352; ++k) pattern[static_cast<size_t>(k / 40)][static_cast<size_t>(k % 40)] = '.';
    const fs::path asc = grid("dark", 1, pattern);
    const fs::path tif = folder_ / "dark.tif";
    run({"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte", "-co", "NBITS=1", "-co", "TFW=YES", "-co",
         "PHOTOMETRIC=MINISWHITE", asc.string(), tif.string()});
    screen().answer(false);  // not inverted
    ASSERT_EQ(import(tif, folder_ / "dark.lin"), 0);
    EXPECT_TRUE(boxShown("35.2 % of the area is background"));
    const LineFile top = readLineFile((folder_ / "dark.top").string());
    size_t pixels = 0;
    for (const auto& e : top.elements)
        if (e.kind == 2) pixels += e.value > 0 ? static_cast<size_t>(e.value) : static_cast<size_t>(e.np);
    EXPECT_EQ(pixels, 352u);
}

}  // namespace

namespace {

// With the image converter switch the resolution is a percentage,
// resampled in the program: at 50 % output pixel k covers the input pixels
// 2k - 1 and 2k and lies at the centre of that 2 x 2 block, xll + (2k - 1)
// cell, as the world file of the resampled raster (A' = 2A, C' = C + A/2)
// places it.
TEST_F(TiffImport, ResampledInTheProgramWithTheConverterSwitch) {
    const std::vector<std::string> pattern = {"....", ".X.X", "....", "...X"};
    const fs::path asc = grid("half50", 0, pattern);
    const fs::path tif = folder_ / "half50.tif";
    run({"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte", "-co", "NBITS=1", "-co", "TFW=YES", asc.string(),
         tif.string()});
    TLV::TLVCONFIG.switch6 = true;
    type(1002, "5");  // the colour
    ok();
    type(1002, "50");  // the percentage
    ok();
    std::string in = tif.string();
    std::vector<double> x(100), y(100);
    int32_t status = -1;
    TIFTOLIN(in, (folder_ / "half50.lin").string(), x, y, status);
    TLV::TLVCONFIG.switch6 = false;
    ASSERT_EQ(status, 0);
    const LineFile top = readLineFile((folder_ / "half50.top").string());
    // Input pixels (2, 2), (4, 2), (4, 4): output (1, 1), (2, 1), (2, 2).
    std::vector<std::pair<double, double>> got;
    for (const auto& e : top.elements)
        if (e.kind == 2)
            for (int32_t k = 0; k < e.np; ++k) got.emplace_back(e.x[static_cast<size_t>(k)], e.y[static_cast<size_t>(k)]);
    const double top0 = kYll + 4 * kCell;
    const std::vector<std::pair<double, double>> expected = {
        {kXll + 1 * kCell, top0 - 1 * kCell}, {kXll + 3 * kCell, top0 - 1 * kCell}, {kXll + 3 * kCell, top0 - 3 * kCell}};
    EXPECT_EQ(got, expected);
}

// Gistolin tells a file's kind by its extension: "scan.tiff" is a TIFF as
// "scan.tif" is, placed by the world file GDAL writes beside it
// ("scan.tfw"), in the files the answer names; the frame at the world
// file's corners and every ink pixel once.
// A TIFF the import cannot read is refused by Gistolin before it asks the
// line file, the form and the colour: the answers scripted for those
// questions are all left, and nothing is written. The readable TIFF beside
// them takes the same answers and converts.
TEST_F(TiffImport, ATiffTheImportCannotReadIsRefusedBeforeAnyQuestion) {
    const fs::path iso = folder_ / "isoline";
    fs::create_directories(iso);
    const fs::path asc = grid("src", 0);
    run({"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte", "-co", "NBITS=1", "-co", "TFW=YES", asc.string(),
         (iso / "good.tif").string()});
    run({"tiffcp", "-c", "lzw", (iso / "good.tif").string(), (iso / "lzw.tif").string()});
    run({"tiffcp", "-c", "packbits", (iso / "good.tif").string(), (iso / "packed.tif").string()});
    run({"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte", asc.string(), (iso / "gray.tif").string()});
    type(1052, "scan");  // the line file
    ok();
    ok();  // ASCII
    type(1002, "5");
    ok();
    const std::string script = window().scriptLeft();
    const std::pair<const char*, const char*> refused[] = {
        {"lzw.tif", "The TIFF is compressed (compression 5)"},
        {"packed.tif", "The TIFF is compressed (compression 32773)"},
        {"gray.tif", "The TIFF is no black and white image (8 bits, 1"},
    };
    for (const auto& [name, message] : refused) {
        SCOPED_TRACE(name);
        const size_t seen = boxTexts().size();
        std::vector<double> a(1000), b(1000);
        int32_t status = -1;
        std::string source = (iso / name).string();
        GIS::GISTOLIN(source, a, b, status);
        EXPECT_EQ(status, 1);
        std::vector<std::string> boxes = boxTexts();
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(seen));
        ASSERT_EQ(boxes.size(), 1u) << testing::PrintToString(boxes);
        EXPECT_NE(boxes[0].find(message), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(name), std::string::npos) << boxes[0];
        EXPECT_EQ(traceback().back(), "gistolin");
        EXPECT_EQ(window().scriptLeft(), script);
        EXPECT_FALSE(fs::exists(iso / "scan.lin"));
        EXPECT_FALSE(fs::exists(iso / "scan.top"));
    }
    answerHalving(false);
    std::vector<double> a(1000), b(1000);
    int32_t status = -1;
    std::string source = (iso / "good.tif").string();
    GIS::GISTOLIN(source, a, b, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
    EXPECT_TRUE(fs::exists(iso / "scan.top"));
}

TEST_F(TiffImport, ATiffNamedDotTiffIsImportedWithItsWorldFile) {
    const fs::path iso = folder_ / "isoline";
    fs::create_directories(iso);
    const fs::path asc = grid("scan", 0);
    const fs::path tif = iso / "scan.tiff";
    run({"gdal_translate", "-q", "-of", "GTiff", "-ot", "Byte", "-co", "NBITS=1", "-co", "PROFILE=BASELINE", "-co",
         "TFW=YES", asc.string(), tif.string()});
    std::error_code ec;
    fs::remove(iso / "scan.tiff.aux.xml", ec);
    ASSERT_TRUE(fs::exists(iso / "scan.tfw"));
    type(1052, "scan");  // the line file
    ok();
    ok();  // ASCII
    type(1002, "5");
    ok();
    answerHalving(false);
    std::vector<double> a(1000), b(1000);
    int32_t status = -1;
    std::string source = tif.string();
    GIS::GISTOLIN(source, a, b, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const LineFile frame = readLineFile((iso / "scan.lin").string());
    ASSERT_EQ(frame.elements.size(), 1u);
    EXPECT_DOUBLE_EQ(frame.elements[0].x[0], kXll);
    EXPECT_DOUBLE_EQ(frame.elements[0].x[1], kXll + kW * kCell);
    EXPECT_DOUBLE_EQ(frame.elements[0].y[0], kYll);
    EXPECT_DOUBLE_EQ(frame.elements[0].y[2], kYll + kH * kCell);
    const LineFile top = readLineFile((iso / "scan.top").string());
    ASSERT_FALSE(top.elements.empty());
    std::vector<std::pair<double, double>> points;
    EXPECT_EQ(covered(top, points), inkOf(kPattern));
}

}  // namespace
