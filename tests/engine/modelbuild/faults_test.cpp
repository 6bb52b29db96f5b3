// Fault factors between finite volumes and their listings.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "build_fixture.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/subsystem.h"

namespace fs = std::filesystem;

namespace {

// Builds a small model and reads the assembled fault factors back by volume and direction. A test
// lays out the grids and fault input first, then calls assemble(), and asks factors() only after
// that, since pavsto is a result of pavier().
class Faults : public BuildFixture {
  protected:
    // The factors of direction d (0 x, 1 y, 2 z) of volume v.
    std::vector<float> factors(int32_t v, int32_t d) {
        // pavsto is one flat run of factors, grouped by volume and within a volume by direction x,
        // y, z, with one entry per forward neighbour. pavindst gives each volume's first entry,
        // counted from 1, hence the two subtractions of 1 below.
        const auto all = reals("pavsto");
        const auto starts = ints("pavindst");
        // Each volume has eight integers in records_; entries 1 to 3 are its numbers of neighbours
        // in x, y and z.
        const int32_t* rec = &records_[static_cast<size_t>(v - 1) * 8];
        size_t first = static_cast<size_t>(starts[static_cast<size_t>(v - 1)] - 1);
        // Steps over the directions before d. A volume with two x-neighbours, no y-neighbour and
        // one z-neighbour has its z factor at offset 2 + 0 from its start. Without a neighbour in
        // direction d the result is empty.
        for (int32_t k = 0; k < d; ++k) first += static_cast<size_t>(rec[1 + k]);
        return std::vector<float>(all.begin() + static_cast<std::ptrdiff_t>(first),
                                  all.begin() + static_cast<std::ptrdiff_t>(first) + rec[1 + d]);
    }
    // Returns the status of pavier(), 0 on success. The tests assert it before they look at
    // factors, because an assembly that ended early need not have written the arrays.
    int32_t assemble() {
        discretise();
        return pavier();
    }
    // The fault table of grid b: the factors of the x, y and z faces of
    // cell (c, r, s) from f, 1 elsewhere.
    template <class F>
    void faultTable(int32_t b, F f) {
        // The closing 3 asks for three values per cell, so w runs from 1 to 3 and picks the x, y
        // or z factor out of the Faces that f returns.
        cellReals(
            "geosto", b,
            [&](int32_t c, int32_t r, int32_t s, int32_t w) {
                return f(c, r, s)[static_cast<size_t>(w - 1)];
            },
            3);
    }
    using Faces = std::array<float, 3>;
    // A 1 means no fault: a z face of 1 keeps the anisotropy as its factor instead of becoming 1.
    static constexpr Faces kNone = {1.0f, 1.0f, 1.0f};

    std::vector<std::string> lines(const fs::path& file) {
        std::istringstream in(fileContent(file));
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }
};

TEST_F(Faults, WithoutFaultsHorizontalOneAndVerticalTheAnisotropy) {
    grid(2, 2, 2);
    RUN.control.anisotropy = 0.3f;
    ASSERT_EQ(assemble(), 0) << output();
    // One factor per forward connection: a face between two volumes is stored once, with the
    // volume that lists the other as its forward neighbour. The first cell of this grid therefore
    // has exactly one in each direction.
    EXPECT_EQ(reals("pavsto").size(), static_cast<size_t>(DIVIERDATA.forwardConnections));
    const int32_t v = volumeOf(0, 1, 1, 1);
    EXPECT_EQ(factors(v, 0), (std::vector<float>{1.0f}));
    EXPECT_EQ(factors(v, 1), (std::vector<float>{1.0f}));
    EXPECT_EQ(factors(v, 2), (std::vector<float>{0.3f}));
}

TEST_F(Faults, FaultTableOnBothSidesOfAMagnifierBorder) {
    // Global columns 1 and 3, the magnifier splits column 2 into two rows.
    grid(3, 1, 2);
    magnifier(1, 2, 2, 1, 1, 1, 2, 1, 2, 1);
    RUN.control.anisotropy = 0.5f;
    // The global cell west of the magnifier: x 0.2; its z face 1 keeps the
    // anisotropy. Global cell 3 in layer 1: a z face of 0.1.
    faultTable(0, [](int32_t c, int32_t, int32_t s) {
        if (c == 1 && s == 1) return Faces{0.2f, 1.0f, 1.0f};
        if (c == 3 && s == 1) return Faces{1.0f, 1.0f, 0.1f};
        return kNone;
    });
    // The magnifier's cells next to global cell 3: x 0.4; its first row: y 0.7.
    faultTable(1, [](int32_t, int32_t r, int32_t) {
        return r == 1 ? Faces{0.4f, 0.7f, 1.0f} : Faces{0.4f, 1.0f, 1.0f};
    });
    ASSERT_EQ(assemble(), 0) << output();
    const int32_t west = volumeOf(0, 1, 1, 1), east = volumeOf(0, 3, 1, 1);
    // The coarse volume has two x-neighbours: both carry the factor.
    EXPECT_EQ(factors(west, 0), (std::vector<float>{0.2f, 0.2f}));
    EXPECT_EQ(factors(west, 2), (std::vector<float>{0.5f}));
    // The z factor of a fault takes the place of the anisotropy and is not multiplied with it: 0.1
    // stays 0.1, where a product with 0.5 would give 0.05.
    EXPECT_EQ(factors(east, 2), (std::vector<float>{0.1f}));
    for (int32_t r : {1, 2}) {
        const int32_t v = volumeOf(1, 1, r, 1);
        EXPECT_EQ(factors(v, 0), (std::vector<float>{0.4f})) << r;
        EXPECT_EQ(factors(v, 2), (std::vector<float>{0.5f})) << r;
    }
    EXPECT_EQ(factors(volumeOf(1, 1, 1, 1), 1), (std::vector<float>{0.7f}));
}

TEST_F(Faults, ParameterTableArraysPerDirection) {
    grid(3, 1, 2);
    RUN.control.anisotropy = 0.5f;
    // x: 1 and no value leave the factor; z 0.25 replaces the anisotropy.
    writeReals("geostx", {0.3f, 1.0f, -1e38f, 0.6f, 1.0f, 1.0f}, 3, 1, 2);
    // Values run along the columns first, then by layer, so the first three belong to layer 1.
    // There column 1 gets 0.25, while the 1 of column 2 and the -1e38 of column 3, which stands
    // for no value, both leave the anisotropy of 0.5.
    writeReals("geostz", {0.25f, 1.0f, -1e38f, 1.0f, 1.0f, 1.0f}, 3, 1, 2);
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(factors(volumeOf(0, 1, 1, 1), 0), (std::vector<float>{0.3f}));
    EXPECT_EQ(factors(volumeOf(0, 2, 1, 1), 0), (std::vector<float>{1.0f}));
    EXPECT_EQ(factors(volumeOf(0, 1, 1, 2), 0), (std::vector<float>{0.6f}));
    EXPECT_EQ(factors(volumeOf(0, 1, 1, 1), 2), (std::vector<float>{0.25f}));
    EXPECT_EQ(factors(volumeOf(0, 2, 1, 1), 2), (std::vector<float>{0.5f}));
    EXPECT_EQ(factors(volumeOf(0, 3, 1, 1), 2), (std::vector<float>{0.5f}));
}

// Both inputs are present here. The fault table holds nothing but ones, yet the factor is 1 and
// not 0.3, so the parameter table is neither a fallback for a 1 nor multiplied in.
TEST_F(Faults, TheFaultTableWinsOverTheParameterTable) {
    grid(2, 1, 1);
    writeReals("geostx", {0.3f, 0.3f});
    faultTable(0, [](int32_t, int32_t, int32_t) { return kNone; });
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_EQ(factors(1, 0), (std::vector<float>{1.0f}));
}

TEST_F(Faults, SubdividedCellsCarryTheirCellsFaces) {
    // Global cell 2 of three is split 3 x 3; two layers.
    for (const bool table : {true, false}) {
        SCOPED_TRACE(table ? "fault table" : "parameter table");
        // The fixture is set up once per test, not once per pass of this loop. The records, the
        // discretisation data and the store are therefore renewed by hand, so that the second pass
        // does not see the fault table of the first.
        SUBSYSTEM::resetRecords();
        resetDivierData();
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        openStore();
        grid(3, 1, 2);
        RUN.control.magnifierKind = 3;
        subdivide(0, 2, 1, 1);
        RUN.control.anisotropy = 0.5f;
        if (table) {
            faultTable(0, [](int32_t c, int32_t, int32_t s) {
                return c == 2 && s == 1 ? Faces{0.2f, 0.3f, 0.4f} : kNone;
            });
        } else {
            writeReals("geostx", {1.0f, 0.2f, 1.0f, 1.0f, 1.0f, 1.0f}, 3, 1, 2);
            writeReals("geosty", {1.0f, 0.3f, 1.0f, 1.0f, 1.0f, 1.0f}, 3, 1, 2);
            writeReals("geostz", {1.0f, 0.4f, 1.0f, 1.0f, 1.0f, 1.0f}, 3, 1, 2);
        }
        ASSERT_EQ(assemble(), 0) << output();
        for (int32_t w = 1; w <= 3; ++w) {
            for (int32_t u = 1; u <= 3; ++u) {
                const int32_t v = subVolumeOf(1, u, w);
                // The x fault lies on the cell's outer face, so it reaches just the last
                // sub-column, u = 3; faces between sub-cells inside the cell stay at 1.
                for (float f : factors(v, 0)) EXPECT_EQ(f, u == 3 ? 0.2f : 1.0f) << u << w;
                for (float f : factors(v, 1)) EXPECT_EQ(f, w == 3 ? 0.3f : 1.0f) << u << w;
                // Each sub-cell has its own part of the face towards layer 2, so all nine carry
                // the 0.4 of the cell in place of the anisotropy.
                EXPECT_EQ(factors(v, 2), (std::vector<float>{0.4f})) << u << w;
            }
        }
        // The global cells around keep theirs.
        EXPECT_EQ(factors(volumeOf(0, 1, 1, 1), 2), (std::vector<float>{0.5f}));
    }
}

// Adds the dialogue and the folders that the listings need. A test feeds its answers before
// assemble(), since the questions are asked during the assembly.
class FaultListings : public Faults {
  protected:
    void SetUp() override {
        Faults::SetUp();
        projectFolder();
        fs::create_directories(tempDir() / "isoline");
    }
    // Answers the questions of the build: no coupling-matrix listing, then
    // the answers given.
    void answer(const std::string& answers) {
        // Questions read the console only in an attended run; otherwise they take their defaults
        // and the fed answers would go unused.
        RUN.unattended = false;
        console_.feed("n\n" + answers);
    }
    // Global cell 1 with a magnifier of two rows over global cell 2.
    void smallModel() {
        // Gives three volumes and three connections: global cell 1 to each magnifier row in x with
        // 0.5, and the first magnifier row to the second in y with 0.25.
        grid(2, 1, 1);
        magnifier(1, 2, 2, 1, 1, 1, 1, 1, 2, 1);
        faultTable(0, [](int32_t c, int32_t, int32_t) { return c == 1 ? Faces{0.5f, 1.0f, 1.0f} : kNone; });
        faultTable(1, [](int32_t, int32_t r, int32_t) { return r == 1 ? Faces{1.0f, 0.25f, 1.0f} : kNone; });
    }
};

TEST_F(FaultListings, MatrixAndLayerFileLineByLine) {
    smallModel();
    answer("y\ny\n");
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_NE(output().find("Do you want to write the perturbation matrix (y/N) ?"), std::string::npos);
    EXPECT_NE(output().find("Do you want to see values of the perturbations (y/N) ?"), std::string::npos);
    const std::string blank13(13, ' '), blank12(12, ' ');
    // The labels are 13 characters wide and read magnifier, column, row, layer; the magnifier is
    // left blank for a global cell. v2 and v3 differ in the row alone.
    const std::string v1 = "    1  1 1   ", v2 = " 1  1  1 1   ", v3 = " 1  1  2 1   ";
    const std::vector<std::string> matrix = {
        " f.Volumen     Nachbar->x    Nachbar->y    Nachbar->z    Stoerung x  Stoerung y  Stoerung z",
        " " + v1 + " " + v2 + " " + blank13 + " " + blank13 + "  5.0000E-01" + blank12 + blank12,
        " " + v1 + " " + v3 + " " + blank13 + " " + blank13 + "  5.0000E-01" + blank12 + blank12,
        " " + v2 + " " + blank13 + " " + v3 + " " + blank13 + blank12 + "  2.5000E-01" + blank12,
    };
    EXPECT_EQ(matrix[0].size(), 91u);
    EXPECT_EQ(matrix[1].size(), 92u);
    EXPECT_EQ(lines(tempDir() / "input" / "stmatrix.txt"), matrix);
    // The faces of the first layer: the east face of global cell 1 twice
    // (one per x-neighbour), the north face of the magnifier's first row.
    const std::vector<std::string> layer = {
        "    0   0  0.00000E+00   0   0  -1      stxy 01",
        "    2   4  5.00000E-01   7   1   0",
        "     10.00000      10.00000",
        "     10.00000       0.00000",
        "    2   4  5.00000E-01   7   1   0",
        "     10.00000      10.00000",
        "     10.00000       0.00000",
        "    2   4  2.50000E-01   7   1   0",
        "     10.00000       5.00000",
        "     20.00000       5.00000",
    };
    // Each face takes three lines: a head with the factor as its third number, then the two end
    // points. The east face of cell 1 is drawn in full length, y 10 to 0, for both neighbours,
    // although each touches half of it.
    EXPECT_EQ(lines(tempDir() / "isoline" / "stoexy01.bln"), layer);
    EXPECT_FALSE(fs::exists(tempDir() / "isoline" / "stoexyal.bln"));
}

TEST_F(FaultListings, TwoLayersGetAListOfTheirFiles) {
    grid(2, 1, 2);
    writeReals("geostx", {0.5f, 1.0f, 0.5f, 1.0f}, 2, 1, 2);
    answer("y\ny\n");
    ASSERT_EQ(assemble(), 0) << output();
    const std::string folder = tempDir().string() + "/isoline/";
    // The list names the layer files in layer order, each path after a ">". It is written for two
    // layers here, while the single layer of the test above gets none.
    EXPECT_EQ(lines(tempDir() / "isoline" / "stoexyal.bln"),
              (std::vector<std::string>{">" + folder + "stoexy01.bln", ">" + folder + "stoexy02.bln"}));
    EXPECT_EQ(lines(tempDir() / "isoline" / "stoexy02.bln")[0],
              "    0   0  0.00000E+00   0   0  -1      stxy 02");
}

TEST_F(FaultListings, DecliningWritesNothing) {
    smallModel();
    // The No is for the perturbation matrix. It also ends the dialogue, so the question about the
    // values never appears.
    answer("n\n");
    ASSERT_EQ(assemble(), 0) << output();
    EXPECT_FALSE(fs::exists(tempDir() / "input" / "stmatrix.txt"));
    EXPECT_EQ(output().find("Do you want to see values"), std::string::npos);
    // Unattended runs take the default No.
    EXPECT_FALSE(fs::exists(tempDir() / "isoline" / "stoexy01.bln"));
}

TEST_F(FaultListings, OnlyVerticalFaultsEndAfterTheMatrix) {
    grid(1, 1, 2);
    writeReals("geostz", {0.5f, 1.0f}, 1, 1, 2);
    answer("y\n");
    ASSERT_EQ(assemble(), 0) << output();
    // The heading and the one connection between the two layers. With no x or y connection there
    // is no face to draw in a layer plan, so a single answer is enough.
    EXPECT_EQ(lines(tempDir() / "input" / "stmatrix.txt").size(), 2u);
    EXPECT_EQ(output().find("Do you want to see values"), std::string::npos);
}

TEST_F(FaultListings, AnUnwritableLayerFileIsSkippedWithAWarning) {
    // A graphic that cannot be written never stops a run.
    smallModel();
    // Taking away the folder that SetUp() made is what keeps the layer file from being opened. The
    // assembly must still return 0 and report the skipped file.
    fs::remove_all(tempDir() / "isoline");
    answer("y\ny\n");
    EXPECT_EQ(assemble(), 0) << output();
    EXPECT_NE(output().find("Warning: file was skipped:"), std::string::npos);
    EXPECT_FALSE(fs::exists(tempDir() / "isoline" / "stoexy01.bln"));
}

}  // namespace
