// The coupling-matrix listing and the random-walk index file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "build_fixture.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "engine/modelbuild/subbld.h"
#include "foundation/register/subdivided_cells.h"

namespace fs = std::filesystem;

namespace {

// Runs small hand-built grids through the build and compares the text files it leaves under
// "input" and "save" line by line. A test sets up the grid and the control values first, answers
// the listing question where it wants the coupling matrix, and only then starts the build.
// Expected names and indices follow from the numbering: global cells, then magnifier cells, then
// the sub-volumes of a subdivided cell, so a change in that order shows up here as changed text.
class Listings : public BuildFixture {
  protected:
    void SetUp() override {
        BuildFixture::SetUp();
        projectFolder();
    }
    // Answers the question for the coupling-matrix listing with yes.
    void answerYes() {
        // The question is put to the console only in an attended run, and the answer has to be
        // waiting there before the build starts, so this goes before discretise() or DIVIER().
        RUN.unattended = false;
        console_.feed("y\n");
    }
    // getline drops the line end but keeps trailing blanks, so comparisons with these lines also
    // check the padding of the columns.
    std::vector<std::string> lines(const fs::path& file) {
        std::istringstream in(fileContent(file));
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }
    // Global cell 1, magnifier 1 of three rows over cell 2, and cell 3
    // subdivided 3 x 3.
    void smallModel() {
        grid(3, 1, 1);
        magnifier(1, 2, 2, 1, 1, 1, 1, 1, 3, 1);
        // Goes with every subdivide() call in these tests and is set before the build reads the
        // control values.
        RUN.control.magnifierKind = 3;
        subdivide(0, 3, 1, 1);
    }
};

TEST_F(Listings, CouplingMatrixLineByLine) {
    smallModel();
    answerYes();
    discretise();
    EXPECT_NE(output().find("Do you want to save the coupling matrix (y/N) ?"), std::string::npos);
    // The 13 volumes are 1 global cell, 3 magnifier rows and 3 x 3 sub-volumes. A volume takes as
    // many lines as its longest neighbour list: volume 1 meets three magnifier rows in x and so
    // fills three lines under the same index. Each coupling appears twice, once from either side:
    // volume 2 names 1x11 under "->x", and volume 5 names volume 2 under "<-x". The middle
    // sub-volume, index 9, carries the plain cell name without "x22". With one layer the z columns
    // stay blank.
    const std::vector<std::string> expected = {
        "  Index  fin.Volumen    Nachbar->x   Nachbar->y   Nachbar->z   Nachbar<-x   Nachbar<-y   Nachbar<-z",
        "      1      1  1 1     1  1  1 1                                                                  ",
        "      1      1  1 1     1  1  2 1                                                                  ",
        "      1      1  1 1     1  1  3 1                                                                  ",
        "      2   1  1  1 1      3  1 1x11   1  1  2 1                    1  1 1                           ",
        "      3   1  1  2 1      3  1 1x12   1  1  3 1                    1  1 1    1  1  1 1              ",
        "      4   1  1  3 1      3  1 1x13                                1  1 1    1  1  2 1              ",
        "      5    3  1 1x11     3  1 1x21    3  1 1x12                1  1  1 1                           ",
        "      6    3  1 1x21     3  1 1x31      3  1 1                  3  1 1x11                          ",
        "      7    3  1 1x31                  3  1 1x32                 3  1 1x21                          ",
        "      8    3  1 1x12       3  1 1     3  1 1x13                1  1  2 1     3  1 1x11             ",
        "      9      3  1 1      3  1 1x32    3  1 1x23                 3  1 1x12    3  1 1x21             ",
        "     10    3  1 1x32                  3  1 1x33                   3  1 1     3  1 1x31             ",
        "     11    3  1 1x13     3  1 1x23                             1  1  3 1     3  1 1x12             ",
        "     12    3  1 1x23     3  1 1x33                              3  1 1x13      3  1 1              ",
        "     13    3  1 1x33                                            3  1 1x23    3  1 1x32             ",
    };
    EXPECT_EQ(lines(tempDir() / "input" / "comatrix.txt"), expected);
    EXPECT_NE(output().find("Information: The output file was successfully written:"), std::string::npos);
}

// Calls the writer directly with empty arrays, so neither a build nor an answer is needed. The
// first file has no number, the following ones get 1 and 2, and no earlier listing is overwritten
// within the run.
TEST_F(Listings, LaterListingsOfTheRunAreCounted) {
    grid(1, 1, 1);
    for (int32_t k = 0; k < 3; ++k) {
        int32_t status = 0;
        WRTCPLMTX({}, {}, {}, status);
        EXPECT_EQ(status, 0);
    }
    EXPECT_TRUE(fs::exists(tempDir() / "input" / "comatrix.txt"));
    EXPECT_TRUE(fs::exists(tempDir() / "input" / "comatrix1.txt"));
    EXPECT_TRUE(fs::exists(tempDir() / "input" / "comatrix2.txt"));
}

// Entry 0 is the heading, so entry 1 is the only volume. Lines with neighbours are padded to full
// width; this one must end right after the name.
TEST_F(Listings, VolumeWithoutNeighboursHasOneLineWithoutTrailingBlanks) {
    grid(1, 1, 1);
    answerYes();
    discretise();
    EXPECT_EQ(lines(tempDir() / "input" / "comatrix.txt")[1], "      1      1  1 1");
}

TEST_F(Listings, MagnifierTenInBothLayouts) {
    grid(2, 1, 1);
    magnifier(10, 2, 2, 1, 1, 1, 1, 1, 1, 1);
    answerYes();
    discretise();
    auto text = lines(tempDir() / "input" / "comatrix.txt");
    ASSERT_EQ(text.size(), 3u);
    // The narrow layout has one character for the magnifier, so number 10 becomes "a", and a
    // global cell leaves that place blank.
    EXPECT_EQ(text[2], "      2   a  1  1 1                                               1  1 1                           ");
    // The same model again in the same run (the listing count goes on): its
    // grid records anew, the layout wide.
    RUN.magnifierMode = MagnifierMode::Wide;
    resetModelSpool();
    resetMagnifiers();
    resetSubdividedCells();
    grid(2, 1, 1);
    magnifier(10, 2, 2, 1, 1, 1, 1, 1, 1, 1);
    answerYes();
    discretise();
    text = lines(tempDir() / "input" / "comatrix1.txt");
    ASSERT_EQ(text.size(), 3u);
    // The wide layout writes the magnifier as a number, 10 here, and gives global cells an
    // explicit 0.
    EXPECT_EQ(text[1], "      1   0  1  1 1    10  1  1 1                                                                  ");
    EXPECT_EQ(text[2], "      2  10  1  1 1                                            0  1  1 1                           ");
}

TEST_F(Listings, SubVolumesInTheWideLayout) {
    RUN.magnifierMode = MagnifierMode::Wide;
    grid(2, 1, 1);
    RUN.control.magnifierKind = 3;
    subdivide(0, 2, 1, 1);
    answerYes();
    discretise();
    const auto text = lines(tempDir() / "input" / "comatrix.txt");
    // Volume 1 fills entries 1 to 3, one for each sub-volume it touches, so volume 2, the first
    // sub-volume, starts at entry 4.
    ASSERT_GE(text.size(), 5u);
    // Volume 1 meets the sub-volumes (1, 1 .. 3); a sub-volume's name drops
    // the "x" to fit its field.
    EXPECT_EQ(text[1].substr(0, 34), "      1   0  1  1 1    0  2  1 111");
    EXPECT_EQ(text[4].substr(0, 22), "      2  0  2  1 1x11 ");
}

TEST_F(Listings, RandomWalkIndexFile) {
    grid(5, 7, 2);
    RUN.control.magnifierKind = 3;
    subdivide(0, 5, 7, 2);
    RUN.control.calculationKind = 3;
    RUN.control.randomWalkCount = 1000;
    discretise();
    const auto text = lines(tempDir() / "save" / "rwaindex");
    // 5 x 7 x 2 gives 70 cells; one of them is replaced by 9 sub-volumes, which makes 69 + 9 = 78
    // volumes, plus the heading line.
    ASSERT_EQ(text.size(), 79u);
    EXPECT_EQ(text[0], "      78  fin.volumen");
    EXPECT_EQ(text[1], "       1     1  1 1");
    // Layer 1 holds 5 x 7 = 35 volumes, so index 36 is the first cell of layer 2.
    EXPECT_EQ(text[36], "      36     1  1 2");
    // The nine sub-volumes come last and all carry the name of their cell, without a sub-position.
    // The index is right-aligned in eight places.
    for (size_t v = 70; v <= 78; ++v) EXPECT_EQ(text[v], std::string(8 - std::to_string(v).size(), ' ') + std::to_string(v) + "     5  7 2");
}

// A listing of an earlier run is replaced as a whole: the new file takes
// the old one's permission bits, a symbolic link to it stays a link, and no
// temporary file is left beside it.
TEST_F(Listings, AnEarlierListingIsReplacedSafely) {
    const fs::path save = tempDir() / "save";
    fs::create_directories(save);
    { std::ofstream(save / "rwaindex.old") << "listing of the run before\n"; }
    fs::permissions(save / "rwaindex.old", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The link target is relative, so it resolves inside the save folder itself.
    fs::create_symlink("rwaindex.old", save / "rwaindex");
    grid(2, 1, 1);
    RUN.control.calculationKind = 3;
    RUN.control.randomWalkCount = 1000;
    discretise();
    ASSERT_TRUE(fs::is_symlink(save / "rwaindex"));
    EXPECT_EQ(lines(save / "rwaindex.old"),
              (std::vector<std::string>{"       2  fin.volumen", "       1     1  1 1", "       2     2  1 1"}));
    EXPECT_EQ(fs::status(save / "rwaindex.old").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(save)) names.push_back(e.path().filename().string());
    // The order of a directory iteration is unspecified, hence the sort before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"rwaindex", "rwaindex.old"}));
}

// Differs from the tests that get an index only in leaving randomWalkCount unset: calculation kind
// 3 alone does not produce the file.
TEST_F(Listings, NoRandomWalkIndexWithoutParticles) {
    grid(1, 1, 1);
    RUN.control.calculationKind = 3;
    discretise();
    EXPECT_FALSE(fs::exists(tempDir() / "save" / "rwaindex"));
}

TEST_F(Listings, FailedCouplingMatrixListingFailsTheBuild) {
    fs::create_directories(tempDir() / "input" / "comatrix.txt");  // a folder where the file belongs
    grid(2, 1, 1);
    answerYes();
    int32_t status = 0;
    // DIVIER is called directly because the test needs its status. The traceback runs from the
    // innermost routine outwards.
    DIVIER(status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Error: I/O-error during write:"), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"wrtcplmt", "divdx3", "divier"}));
    EXPECT_TRUE(fs::is_directory(tempDir() / "input" / "comatrix.txt"));
    for (const auto& e : fs::directory_iterator(tempDir() / "input"))
        EXPECT_EQ(e.path().filename(), "comatrix.txt");  // no temporary file left
}

TEST_F(Listings, FailedRandomWalkIndexLeavesTheBuildGoing) {
    // Without its folder the index cannot be created. Unlike a failed coupling matrix listing,
    // this leaves only a message in the protocol.
    fs::remove_all(tempDir() / "save");
    grid(2, 1, 1);
    RUN.control.calculationKind = 3;
    RUN.control.randomWalkCount = 1000;
    discretise();
    EXPECT_NE(protocolText().find("rwaindex: No such file or directory"), std::string::npos) << protocolText();
}

}  // namespace
