// The section's encoding files in a project's isoline folder: the files
// written with the default codes, the user's files read, a file that cannot
// be read kept as it is with the defaults in memory, the names by the
// magnifier code switch, the class table, the limits.
#include "toolbox/tools/sections/cutencod.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/graphics_fixture.h"
#include "tests/support/test_folder.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace SECTIONS;

const char* kRule = "+------+------+------+------+------+";

class Encodings : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        resetEncodings();
        folder_ = std::make_unique<TestFolder>("enc");
        iso_ = (folder_->path() / "isoline").string() + "/";
        fs::create_directories(iso_);
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    static std::string text(const std::string& file) {
        return FILEBYTES::read(file);
    }
    static void write(const std::string& file, const std::vector<std::string>& lines) {
        std::ofstream out(file, std::ios::binary);
        for (const auto& l : lines) out << l << "\n";
    }
    static std::string header(bool classes) {
        return std::string(kRule) + "\n" + (classes ? "|ISOTH " : "| MGWL ") +
               "| icol | ityp | iart |ishad |\n" + kRule + "\n";
    }
    // The layer file of the default codes of the layers 1 to `layers`.
    static std::string defaultLayerFile(int32_t layers) {
        std::string expected = header(false);
        for (int32_t L = 1; L <= layers; ++L) {
            const Encoding e = defaultLayerEncoding(L);
            char row[64];
            std::snprintf(row, sizeof row, "|%4d  |%4d  |%4d  |%4d  |%4d  |\n", L, e.icol, e.ityp, e.iart,
                          e.ishad);
            expected += row;
        }
        return expected + kRule + "\n";
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> texts;
        for (const auto& b : screen_->boxes) {
            std::string t;
            for (const auto& l : ScreenRecorder::lines(b)) t += FIXEDTEXT::trimRight(l) + " ";
            texts.push_back(t);
        }
        return texts;
    }
    bool shown(const std::string& part) const {
        for (const auto& t : boxes())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    std::unique_ptr<TestFolder> folder_;
    std::string iso_;
};

TEST_F(Encodings, TheDefaultPatternRepeatsEveryTwentyLayers) {
    EXPECT_EQ(defaultLayerEncoding(1), (Encoding{5, 0, 1, 30}));
    EXPECT_EQ(defaultLayerEncoding(20), (Encoding{7, 0, 1, 80}));
    EXPECT_EQ(defaultLayerEncoding(21), defaultLayerEncoding(1));
    EXPECT_EQ(defaultLayerEncoding(100), defaultLayerEncoding(20));
    EXPECT_EQ(defaultClassEncoding(7), (Encoding{7, 0, 1, 20}));
    EXPECT_EQ(defaultClassEncoding(37), (Encoding{3, 0, 1, 70}));
    EXPECT_EQ(defaultClassEncoding(100), (Encoding{10, 0, 1, 0}));
}

TEST_F(Encodings, AMissingFileIsWrittenWithTheDefaultsAndReadAgain) {
    SectionGrid grid;
    int32_t status = -1;
    layerEncodings(iso_, "Proj1   ", 21, grid, 1, status);
    ASSERT_EQ(status, 0);
    const std::string file = iso_ + "proj1.mg";
    EXPECT_EQ(text(file), defaultLayerFile(21));
    EXPECT_TRUE(shown("isoline/proj1.mg saved"));
    EXPECT_EQ(layerEncoding(0, 21), (Encoding{5, 0, 1, 30}));
}

TEST_F(Encodings, TheUsersCodesAreReadAndABadFileIsKeptWithTheDefaultsInMemory) {
    SectionGrid grid;
    const std::string file = iso_ + "proj1.mg";
    // The user's codes: as many rows as layers, one of them for layer 0,
    // which is passed over (layer 3 keeps the entry it had), and a row
    // beyond them, which is not read.
    write(file, {kRule, "| MGWL | icol | ityp | iart |ishad |", kRule, "|   2  |   9  |   1  |   1  |  44  |",
                 "|   0  |   1  |   1  |   1  |   1  |", "|   1  |   4  |   0  |   1  |  33  |",
                 "|   3  |   6  |   6  |   6  |   6  |", kRule});
    int32_t status = -1;
    layerEncodings(iso_, "proj1", 3, grid, 1, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(layerEncoding(0, 1), (Encoding{4, 0, 1, 33}));
    EXPECT_EQ(layerEncoding(0, 2), (Encoding{9, 1, 1, 44}));
    EXPECT_EQ(layerEncoding(0, 3), Encoding{});
    EXPECT_TRUE(screen_->boxes.empty());

    // A table of fewer rows than the model has layers, and one with a row
    // that is not five integers: each kept byte for byte, the section drawn
    // with the defaults, the user told.
    struct Bad {
        const char* what;
        std::vector<std::string> lines;
    };
    const Bad bad[] = {
        {"short",
         {kRule, "| MGWL | icol | ityp | iart |ishad |", kRule, "|   1  |   4  |   0  |   1  |  33  |",
          kRule}},
        {"not integers",
         {kRule, "| MGWL | icol | ityp | iart |ishad |", kRule, "|   1  |   4  |   0  |   x  |  33  |",
          "|   2  |   4  |   0  |   1  |  33  |", "|   3  |   4  |   0  |   1  |  33  |", kRule}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        write(file, b.lines);
        const std::string before = text(file);
        const size_t shownBefore = screen_->boxes.size();
        status = -1;
        layerEncodings(iso_, "proj1", 3, grid, 1, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(text(file), before);
        EXPECT_GT(screen_->boxes.size(), shownBefore);
        EXPECT_TRUE(shown("The encoding file cannot be read"));
        for (int32_t L = 1; L <= 3; ++L) EXPECT_EQ(layerEncoding(0, L), defaultLayerEncoding(L));
    }
}

TEST_F(Encodings, MagnifierFilesByTheCodeSwitch) {
    EXPECT_EQ(encodingFile("/i/", "proj1", 3, false, 2), "/i/proj1.mg03");
    EXPECT_EQ(encodingFile("/i/", "proj1", 3, false, 1), "/i/proj1.mg3");
    EXPECT_EQ(encodingFile("/i/", "proj1", 10, false, 1), "/i/proj1.mga");
    EXPECT_EQ(encodingFile("/i/", "proj1", 0, true, 1), "/i/proj1.ith");
    // Magnifier 1 refines in plan only and spans all layers: the main
    // grid's codes, no file; magnifier 2 refines two layers into four.
    SectionGrid grid;
    SectionMagnifier plan;
    plan.present = true;
    plan.firstLayer = 1;
    plan.lastLayer = 2;
    plan.layers = 2;
    SectionMagnifier deep = plan;
    deep.factorZ = 2;
    deep.layers = 4;
    grid.magnifiers = {SectionMagnifier{}, plan, deep};
    int32_t status = -1;
    layerEncodings(iso_, "proj1", 2, grid, 1, status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(iso_ + "proj1.mg1"));
    EXPECT_TRUE(fs::exists(iso_ + "proj1.mg2"));
    EXPECT_EQ(layerEncoding(1, 2), layerEncoding(0, 2));
    EXPECT_EQ(layerEncoding(2, 4), defaultLayerEncoding(4));
}

TEST_F(Encodings, TheClassTable) {
    const std::string file = iso_ + "proj1.ith";
    // Missing: rows for every class of the model, the met ones' defaults.
    std::array<Encoding, 100> classes{};
    classes[2] = defaultClassEncoding(3);
    const std::vector<int32_t> model = {3, 3, 45, 100};
    int32_t status = -1;
    classEncodings(iso_, "proj1", classes, model, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(text(file), header(true) + "|   3  |   3  |   0  |   1  |  20  |\n" +
                              "|  45  |   4  |   0  |   1  |  50  |\n" +
                              "| 100  |  10  |   0  |   1  |   0  |\n" + kRule + "\n");
    EXPECT_EQ(classes[44], (Encoding{4, 0, 1, 50}));
    // The user's file replaces the table; class 100 is read like any.
    write(file, {kRule, "|ISOTH | icol | ityp | iart |ishad |", kRule, "|   3  |  11  |   2  |   1  |  90  |",
                 "| 100  |  12  |   0  |   1  |  10  |", kRule});
    classes = {};
    classes[2] = defaultClassEncoding(3);
    classEncodings(iso_, "proj1", classes, model, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(classes[2], (Encoding{11, 2, 1, 90}));
    EXPECT_EQ(classes[99], (Encoding{12, 0, 1, 10}));
    // A file that lacks a class met by the section: kept, defaults used.
    const std::string before = text(file);
    classes = {};
    classes[44] = defaultClassEncoding(45);
    classEncodings(iso_, "proj1", classes, model, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(text(file), before);
    EXPECT_EQ(classes[44], defaultClassEncoding(45));
    EXPECT_TRUE(shown("The encoding file cannot be read"));
}

// A grid of 127 layers, the most the cell index numbers: its file has a
// row for each layer, the user's code of a layer beyond 100 is read back
// as that layer's; a grid of more layers is refused with its message.
TEST_F(Encodings, TheLimits) {
    SectionGrid grid;
    int32_t status = -1;
    layerEncodings(iso_, "proj1", 127, grid, 1, status);
    ASSERT_EQ(status, 0);
    const std::string file = iso_ + "proj1.mg";
    EXPECT_EQ(text(file), defaultLayerFile(127));
    // The defaults of layers 101 and 127: rows 1 and 7 of the pattern.
    EXPECT_EQ(layerEncoding(0, 101), (Encoding{5, 0, 1, 30}));
    EXPECT_EQ(layerEncoding(0, 127), (Encoding{8, 0, 1, 80}));
    resetEncodings();
    // The user's codes: layers 120 and 127 their own, every other layer
    // the first row of the pattern.
    std::vector<std::string> lines = {kRule, "| MGWL | icol | ityp | iart |ishad |", kRule};
    for (int32_t L = 1; L <= 127; ++L) {
        const Encoding e = L == 120 ? Encoding{4, 2, 1, 60} : L == 127 ? Encoding{9, 0, 1, 10} : Encoding{5, 0, 1, 30};
        char row[64];
        std::snprintf(row, sizeof row, "|%4d  |%4d  |%4d  |%4d  |%4d  |", L, e.icol, e.ityp, e.iart, e.ishad);
        lines.push_back(row);
    }
    lines.push_back(kRule);
    write(file, lines);
    status = -1;
    layerEncodings(iso_, "proj1", 127, grid, 1, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(layerEncoding(0, 120), (Encoding{4, 2, 1, 60}));
    EXPECT_EQ(layerEncoding(0, 127), (Encoding{9, 0, 1, 10}));
    EXPECT_EQ(layerEncoding(0, 126), (Encoding{5, 0, 1, 30}));
    EXPECT_FALSE(shown("The encoding file cannot be read"));
    // More than 127 layers: refused with its message.
    status = 0;
    layerEncodings(iso_, "proj2", 128, grid, 1, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(shown("at most 127 layers"));
    // No isoline folder (a project written as the first model's page
    // says): the folder is made and the file written with its defaults.
    status = -1;
    const std::string none = folder_->path().string() + "/none/";
    layerEncodings(none, "proj1", 2, grid, 1, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text(none + "proj1.mg"), defaultLayerFile(2));
    // A folder that cannot be made (a file of its name in the way): the
    // file cannot be written, which is said.
    write(folder_->path().string() + "/blocked", {"a file"});
    status = 0;
    layerEncodings(folder_->path().string() + "/blocked/", "proj1", 2, grid, 1, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(shown("I/O-error during write"));
}

}  // namespace
