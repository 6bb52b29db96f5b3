// The coupling matrix of small models with magnifiers and subdivided cells,
// checked against the faces that the volumes share in space, and against
// hand-counted neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "build_fixture.h"
#include "engine/input/build_input.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "tests/support/one_cpu.h"
#include "engine/modelbuild/subbld.h"
#include "foundation/register/subdivided_cells.h"
#include "foundation/base/subsystem.h"

namespace {

// Extent of a volume in whole units: 2520 units per global column, row and
// layer, so that every refinement used here divides them.
constexpr int64_t kUnit = 2520;

// Corners in integer units, so that touching faces compare equal exactly. x runs with the columns,
// y with the rows and z upward whatever the layer order.
struct Box {
    int64_t x0, x1, y0, y1, z0, z1;
};

// Length that two intervals have in common, 0 if they are apart or merely touch: overlap(0, 2520,
// 2520, 5040) is 0. A product of two overlaps is therefore 0 for volumes that meet along an edge
// or at a corner.
int64_t overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

class Coupling : public BuildFixture {
  protected:
    // The box of every volume, worked out from its packed cell index alone.
    std::vector<Box> boxes() {
        // One packed key per volume, in the order of the volume numbers; result keeps that order,
        // so volume v has its box at index v - 1.
        const auto divizu = ints("divizu");
        // Entries count from 1, so slot 0 is passed over; as a key it could be taken for a cell.
        std::set<int32_t> centres(SUBDIVIDED_CELLS.begin() + 1, SUBDIVIDED_CELLS.end());
        const int32_t R = RUN.control.magnifierKind;
        const bool upward = BUILD_INPUT.layerOrder == 1;
        std::vector<Box> result;
        for (int32_t key : divizu) {
            int32_t b = 0, c = 0, r = 0, s = 0, sx = 0, sy = 0;
            INDEXPK(2, key, b, c, r, s);
            int32_t packedCell = key;
            // A block number above the magnifier count marks a sub-volume. Its key gives the
            // number e of the subdivided cell and the position sx, sy in it; the cell's own key
            // then has to be unpacked to get the block, column, row and layer.
            if (b > MAGNIFIERS.count) {
                int32_t top = 0, e = 0;
                INDEXPX(2, key, top, e, sx, sy);
                packedCell = SUBDIVIDED_CELLS[static_cast<size_t>(e)];
                INDEXPK(2, packedCell, b, c, r, s);
            } else if (centres.count(key) != 0) {
                // The middle sub-volume carries the plain key of its cell, so it shows only by
                // that key being among the subdivided cells. With R = 3 its position is (2, 2).
                sx = sy = R / 2 + 1;
            }
            Box box{};
            int32_t fx = 1, fy = 1, fz = 1, i = c, j = r, k = s;
            int64_t ax = 0, ay = 0, az = 0;
            if (b != 0) {
                const auto& lu = MAGNIFIERS.record[static_cast<size_t>(b)];
                fx = lu.iteil;
                fy = lu.jteil;
                fz = lu.kteil;
                // From the magnifier's own cell to the global cell around it. With three parts per
                // column and i1 = 2, magnifier column 5 gives i = 4 / 3 + 2 = 3 and the offset ax
                // = 4 % 3 = 1, the middle third of global column 3.
                i = (c - 1) / fx + lu.i1;
                j = (r - 1) / fy + lu.j1;
                k = (s - 1) / fz + lu.k1;
                ax = (c - 1) % fx;
                ay = (r - 1) % fy;
                // Where layers are numbered downward the parts of a layer are too: with fz = 2 the
                // first part gets az = 1, the upper half.
                az = upward ? (s - 1) % fz : fz - 1 - (s - 1) % fz;
            }
            // Height counted from the model's bottom. Of three layers numbered downward, layer 1
            // gets 3 - 1 = 2, the highest.
            const int64_t layer = upward ? k - 1 : MODEL_SPOOL.l - k;
            // The offset is multiplied before it is divided, and each factor has to divide kUnit;
            // a remainder would leave gaps between boxes that should touch.
            box.x0 = (i - 1) * kUnit + ax * kUnit / fx;
            box.x1 = box.x0 + kUnit / fx;
            box.y0 = (j - 1) * kUnit + ay * kUnit / fy;
            box.y1 = box.y0 + kUnit / fy;
            box.z0 = layer * kUnit + az * kUnit / fz;
            box.z1 = box.z0 + kUnit / fz;
            // sx stays 0 for a volume that is not part of a subdivided cell. The widths are taken
            // before x0 and y0 move, as the box shrinks to its part: a whole global cell with R =
            // 3 gives w = 840, and sx = 3 the range 1680 to 2520.
            if (sx != 0) {
                const int64_t w = (box.x1 - box.x0) / R, h = (box.y1 - box.y0) / R;
                box.x0 += (sx - 1) * w;
                box.x1 = box.x0 + w;
                box.y0 += (sy - 1) * h;
                box.y1 = box.y0 + h;
            }
            result.push_back(box);
        }
        return result;
    }

    // In a model whose cells are all active, the neighbours in a direction
    // are the volumes that share a face of positive area with the volume.
    void expectFacesShared() {
        // The expected neighbours come from comparing each volume with all others, without using
        // the coupling matrix. An inactive cell would break the comparison, since a vertical
        // neighbour found beyond it has no face in common with the volume.
        const auto box = boxes();
        const int32_t N = volumes();
        ASSERT_EQ(static_cast<int32_t>(box.size()), N);
        for (int32_t v = 1; v <= N; ++v) {
            const Box& a = box[static_cast<size_t>(v - 1)];
            for (int32_t g = 0; g < 6; ++g) {
                std::set<int32_t> expected;
                for (int32_t w = 1; w <= N; ++w) {
                    const Box& o = box[static_cast<size_t>(w - 1)];
                    // Directions 0, 1, 2 lead to higher x, y, z and 3, 4, 5 back again, so g and
                    // (g + 3) % 6 are opposite. Equal planes alone do not make a neighbour; the
                    // common area below decides.
                    const bool touches = g == 0 ? o.x0 == a.x1 : g == 3 ? o.x1 == a.x0
                                       : g == 1 ? o.y0 == a.y1 : g == 4 ? o.y1 == a.y0
                                       : g == 2 ? o.z0 == a.z1 : o.z1 == a.z0;
                    // Common area in the two axes across the direction; a volume on the same plane
                    // elsewhere in the grid gets 0 here.
                    const int64_t face = g == 0 || g == 3 ? overlap(a.y0, a.y1, o.y0, o.y1) * overlap(a.z0, a.z1, o.z0, o.z1)
                                         : g == 1 || g == 4 ? overlap(a.x0, a.x1, o.x0, o.x1) * overlap(a.z0, a.z1, o.z0, o.z1)
                                                            : overlap(a.x0, a.x1, o.x0, o.x1) * overlap(a.y0, a.y1, o.y0, o.y1);
                    if (touches && face > 0) expected.insert(w);
                }
                const auto listed = neighbours(v, g);
                EXPECT_EQ(std::set<int32_t>(listed.begin(), listed.end()), expected)
                    << "volume " << v << " direction " << g;
                // The sets above swallow a repeated entry, so the length of the list is compared
                // as well.
                EXPECT_EQ(listed.size(), std::set<int32_t>(listed.begin(), listed.end()).size())
                    << "volume " << v << " direction " << g << " lists a volume twice";
            }
        }
    }

    // Every face of a volume that has neighbours in a direction is covered
    // once by the faces it shares with them, in metres: the faces on the two
    // sides of every border add up to the same area.
    void expectFaceAreasAgree() {
        // Works on the metric geometry that the discretisation stored, where boxes() uses the
        // packed keys, so an error in widths, centres or thicknesses shows here.
        const DivierData& d = DIVIERDATA;
        const auto z = reals("divz");
        const auto dz = reals("divdz");
        const int32_t N = volumes();
        // Plan positions are stored as centre and width, but a volume's height as bottom and
        // thickness; only x and y go through this helper.
        auto range = [](double centre, double width) { return std::pair{centre - width / 2, centre + width / 2}; };
        auto over = [](std::pair<double, double> a, std::pair<double, double> b) {
            return std::max(0.0, std::min(a.second, b.second) - std::max(a.first, b.first));
        };
        for (int32_t v = 1; v <= N; ++v) {
            const size_t a = static_cast<size_t>(v - 1);
            const auto xa = range(d.xfv[a], d.dxfv[a]), ya = range(d.yfv[a], d.dyfv[a]);
            const std::pair<double, double> za{z[a], z[a] + dz[a]};
            // Only the four lateral directions are summed up; 2 and 5 are left to the comparison
            // of boxes.
            for (int32_t g : {0, 1, 3, 4}) {
                const auto listed = neighbours(v, g);
                // A face on the model's outer border has nothing to cover it. With all cells
                // active, a face with one neighbour must be covered whole.
                if (listed.empty()) continue;
                double shared = 0.0;
                for (int32_t w : listed) {
                    const size_t b = static_cast<size_t>(w - 1);
                    const std::pair<double, double> zb{z[b], z[b] + dz[b]};
                    // In directions 0 and 3 the face extends along y, in 1 and 4 along x; the
                    // height overlap completes the area.
                    const double along = g == 0 || g == 3 ? over(ya, range(d.yfv[b], d.dyfv[b]))
                                                          : over(xa, range(d.xfv[b], d.dxfv[b]));
                    shared += along * over(za, zb);
                }
                const double own = (g == 0 || g == 3 ? d.dyfv[a] : d.dxfv[a]) * dz[a];
                // The tolerance is relative to the face, since the sums come from rounded real
                // numbers. A neighbour missing from the list or listed twice changes the sum by
                // its whole share.
                EXPECT_NEAR(shared, own, 1e-3 * own) << "volume " << v << " direction " << g;
            }
        }
    }

    // Forward entries name higher volumes, backward ones lower volumes, and
    // each coupling is listed from both sides.
    void expectOrderedAndSymmetric() {
        const int32_t N = volumes();
        for (int32_t v = 1; v <= N; ++v) {
            for (int32_t g = 0; g < 6; ++g) {
                for (int32_t w : neighbours(v, g)) {
                    EXPECT_GT(w, 0);
                    EXPECT_NE(w, v);
                    // Volume numbers rise with column, row and layer in these models, so
                    // directions 0 to 2 must lead to higher numbers. This holds with layers
                    // numbered downward only if directions 2 and 5 follow the numbers, not the
                    // height.
                    if (g < 3) {
                        EXPECT_GT(w, v) << "volume " << v << " direction " << g;
                    } else {
                        EXPECT_LT(w, v) << "volume " << v << " direction " << g;
                    }
                    // Opposite direction: 4 gives (4 + 3) % 6 = 1. Looking v up in the list of w
                    // finds a coupling entered from one side alone.
                    const auto back = neighbours(w, (g + 3) % 6);
                    EXPECT_NE(std::find(back.begin(), back.end(), v), back.end())
                        << v << " lists " << w << " in direction " << g << " but not the other way";
                }
            }
        }
    }

    // The record starts, forward starts and counts fit together.
    void expectRecordsConsistent() {
        // Rebuilds the running starts from the counts and compares them with the stored ones.
        // discretise() has to run first, as it provides the records and entries read here.
        const int32_t N = volumes();
        int32_t start = 1, forward = 1;
        const auto pav = ints("pavindst");
        for (int32_t v = 1; v <= N; ++v) {
            // Eight words per volume: word 0 is the start of its entries, counted from 1, and
            // words 1 to 6 are the counts of directions 0 to 5.
            const int32_t* rec = &records_[static_cast<size_t>(v - 1) * 8];
            EXPECT_EQ(rec[0], start);
            EXPECT_EQ(pav[static_cast<size_t>(v - 1)], forward);
            for (int32_t g = 0; g < 6; ++g) start += rec[1 + g];
            // The forward starts count directions 0 to 2 alone, so each coupling is counted once
            // there and twice in the full list.
            forward += rec[1] + rec[2] + rec[3];
        }
        EXPECT_EQ(DIVIERDATA.neighbourEntries, start - 1);
        // Start ends one past the last entry and the array has that same length, one more than the
        // entries: 16 entries give 17.
        EXPECT_EQ(static_cast<int32_t>(entries_.size()), start);
        EXPECT_EQ(DIVIERDATA.forwardConnections, forward - 1);
    }
};

// The name becomes part of the test's name, so it must be unique among the cases and consist of
// letters, digits and underscores.
struct ModelCase {
    const char* name;
    std::function<void(Coupling&)> build;
};

// Each case builds a model in which every cell is active.
class CouplingCases : public Coupling, public ::testing::WithParamInterface<ModelCase> {};

// The build function merely describes the model; discretise() must come after it and before the
// checks, which read its results.
TEST_P(CouplingCases, NeighboursShareFacesOnce) {
    GetParam().build(*this);
    discretise();
    expectRecordsConsistent();
    expectOrderedAndSymmetric();
    expectFacesShared();
    expectFaceAreasAgree();
}

void grid(Coupling& t, int32_t m, int32_t n, int32_t l, bool upward = true) {
    t.grid(m, n, l, upward);
}
// Magnifier b, counted from 1, covers global columns i1 to i2, rows j1 to j2 and layers k1 to k2,
// both ends included, and divides each of these cells into fx x fy x fz.
void magnifier(Coupling& t, int32_t b, int32_t i1, int32_t i2, int32_t j1, int32_t j2, int32_t k1, int32_t k2,
               int32_t fx, int32_t fy, int32_t fz) {
    t.magnifier(b, i1, i2, j1, j2, k1, k2, fx, fy, fz);
}
// Cell (c, r, s) of block b, 0 being the global grid, is divided R x R in plan. R is one setting
// for the whole model, which boxes() reads back, so calls for one model must pass the same R.
void subdivide(Coupling& t, int32_t R, int32_t b, int32_t c, int32_t r, int32_t s) {
    RUN.control.magnifierKind = R;
    t.subdivide(b, c, r, s);
}

// A new case needs all cells active, and its factors, multiplied by R where a magnifier cell is
// subdivided, must divide kUnit.
INSTANTIATE_TEST_SUITE_P(
    Models, CouplingCases,
    ::testing::Values(
        ModelCase{"GlobalGridOfThreeLayers", [](Coupling& t) { grid(t, 3, 2, 3); }},
        ModelCase{"OneLayer", [](Coupling& t) { grid(t, 4, 3, 1); }},
        ModelCase{"LayerOrderTwo",
                  [](Coupling& t) {
                      // The magnifier halves each layer, so the case also covers the parts of a
                      // layer being numbered downward.
                      grid(t, 3, 3, 3, false);
                      magnifier(t, 1, 2, 2, 2, 2, 1, 3, 2, 2, 2);
                  }},
        ModelCase{"MagnifierInside",
                  [](Coupling& t) {
                      grid(t, 4, 4, 2);
                      magnifier(t, 1, 2, 3, 2, 3, 1, 2, 3, 3, 1);
                  }},
        ModelCase{"MagnifierAtTheModelBorder",
                  [](Coupling& t) {
                      grid(t, 3, 3, 2);
                      // The first magnifier fills the whole of column 1, the second the single
                      // corner cell (3, 3); both have sides with no neighbours.
                      magnifier(t, 1, 1, 1, 1, 3, 1, 2, 2, 2, 1);
                      magnifier(t, 2, 3, 3, 3, 3, 1, 2, 3, 2, 1);
                  }},
        ModelCase{"MagnifiersSideBySide",
                  [](Coupling& t) {
                      grid(t, 4, 2, 2);
                      // Two rows per cell against four: each volume of the first magnifier meets
                      // two of the second across the common border.
                      magnifier(t, 1, 2, 2, 1, 2, 1, 2, 2, 2, 1);
                      magnifier(t, 2, 3, 3, 1, 2, 1, 2, 4, 4, 1);
                  }},
        ModelCase{"MagnifierInsideAnother",
                  [](Coupling& t) {
                      grid(t, 5, 3, 2);
                      magnifier(t, 1, 2, 4, 1, 3, 1, 2, 2, 2, 1);
                      // The inner range is given in global cells like the outer one: (3, 2) is the
                      // middle of the outer block, surrounded by its cells on all four sides.
                      magnifier(t, 2, 3, 3, 2, 2, 1, 2, 4, 4, 1);
                  }},
        ModelCase{"MagnifierOverPartOfTheLayers",
                  [](Coupling& t) {
                      grid(t, 3, 3, 4);
                      // Layers 2 and 3 of 4, so global volumes below and above each meet 2 x 2
                      // refined ones.
                      magnifier(t, 1, 2, 2, 2, 2, 2, 3, 2, 2, 2);
                  }},
        ModelCase{"MagnifierWithThreeLayersPerLayer",
                  [](Coupling& t) {
                      grid(t, 3, 2, 3);
                      // Only layer 2 is divided, into three: a global volume beside it meets three
                      // volumes lying one above the other.
                      magnifier(t, 1, 1, 2, 1, 1, 2, 2, 2, 1, 3);
                  }},
        ModelCase{"SubdividedGlobalCells",
                  [](Coupling& t) {
                      grid(t, 4, 3, 2);
                      // The three cells put subdivided volumes next to each other both sideways
                      // and in height, besides their borders with undivided cells.
                      subdivide(t, 3, 0, 2, 2, 1);
                      subdivide(t, 3, 0, 3, 2, 1);
                      subdivide(t, 3, 0, 2, 2, 2);
                  }},
        ModelCase{"SubdividedMagnifierCell",
                  [](Coupling& t) {
                      grid(t, 4, 3, 2);
                      magnifier(t, 1, 2, 3, 2, 2, 1, 2, 2, 2, 1);
                      subdivide(t, 3, 1, 2, 2, 1);
                      subdivide(t, 3, 1, 1, 1, 1);
                      subdivide(t, 3, 1, 3, 1, 1);
                      // Thirds of a global cell against the halves of the magnifier. The
                      // subdivided cell (1, 1) has parts of 2520 / 2 / 3 = 420 units; the global
                      // part from 840 to 1680 meets its last one, 840 to 1260, and the plain cell
                      // beyond.
                      subdivide(t, 3, 0, 1, 2, 1);
                  }},
        ModelCase{"SubdividedCellInAMagnifierOfTwoLayersPerLayer",
                  [](Coupling& t) {
                      grid(t, 3, 2, 2);
                      magnifier(t, 1, 1, 2, 1, 1, 1, 2, 2, 2, 2);
                      // Each subdivision holds for one part of the layer: the nine volumes of cell
                      // (2, 1, 2) lie on the undivided cell (2, 1, 1).
                      subdivide(t, 3, 1, 2, 1, 2);
                      subdivide(t, 3, 1, 3, 2, 1);
                  }}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

using Groups = std::array<std::vector<int32_t>, 6>;

// Small models whose neighbours are written out by volume number. Groups lists them in the order
// of directions 0 to 5: next column, row and layer, then previous column, row and layer.
class HandCounted : public Coupling {
  protected:
    // A fresh build of a grid of 4 x 1 x 1 cells in the language (1
    // English, 2 German).
    void startIn(int32_t language) {
        // The loops over languages build two models within one test, so records, discretisation
        // data, logged errors and collected output of the first must be gone before the next grid.
        SUBSYSTEM::resetRecords();
        resetDivierData();
        ERRORLOGMOD::reset();
        clearOutput();
        INSTALL.language = language;
        grid(4, 1, 1);
    }
    Groups groups(int32_t v) const {
        Groups g;
        for (int32_t d = 0; d < 6; ++d) g[static_cast<size_t>(d)] = neighbours(v, d);
        return g;
    }
};

TEST_F(HandCounted, GlobalVolumeNextToAMagnifierOfTwoRows) {
    grid(3, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 2, 1);
    // Numbers: 1 is the left global cell, 2 and 3 the first row of the magnifier, 4 and 5 its
    // second row, 6 the right global cell.
    discretise();
    ASSERT_EQ(volumes(), 6);
    EXPECT_EQ(groups(1), (Groups{{{2, 4}, {}, {}, {}, {}, {}}}));
    EXPECT_EQ(groups(2), (Groups{{{3}, {4}, {}, {1}, {}, {}}}));
    EXPECT_EQ(groups(3), (Groups{{{6}, {5}, {}, {2}, {}, {}}}));
    EXPECT_EQ(groups(4), (Groups{{{5}, {}, {}, {1}, {2}, {}}}));
    EXPECT_EQ(groups(5), (Groups{{{6}, {}, {}, {4}, {3}, {}}}));
    EXPECT_EQ(groups(6), (Groups{{{}, {}, {}, {3, 5}, {}, {}}}));
    // The forward lists hold 2 + 2 + 2 + 1 + 1 + 0 = 8 entries; with the backward ones each
    // coupling counts twice.
    EXPECT_EQ(DIVIERDATA.neighbourEntries, 16);
    EXPECT_EQ(DIVIERDATA.forwardConnections, 8);
}

TEST_F(HandCounted, SubdividedGlobalCell) {
    grid(3, 1, 1);
    RUN.control.magnifierKind = 3;
    subdivide(0, 2, 1, 1);
    discretise();
    ASSERT_EQ(volumes(), 11);
    // The nine parts of the middle cell are volumes 2 to 10, column by column within each row; the
    // grid array names the middle one, 6, for the whole cell.
    EXPECT_EQ(ints("geogit"), (std::vector<int32_t>{1, 6, 11}));
    EXPECT_EQ(groups(1), (Groups{{{2, 5, 8}, {}, {}, {}, {}, {}}}));
    EXPECT_EQ(groups(2), (Groups{{{3}, {5}, {}, {1}, {}, {}}}));
    EXPECT_EQ(groups(6), (Groups{{{7}, {9}, {}, {5}, {3}, {}}}));
    EXPECT_EQ(groups(10), (Groups{{{11}, {}, {}, {9}, {7}, {}}}));
    EXPECT_EQ(groups(11), (Groups{{{}, {}, {}, {4, 7, 10}, {}, {}}}));
    const auto flags = logicals("divlnvf");
    ASSERT_EQ(flags.size(), 11u);
    // The flag is set for the middle sub-volume alone.
    for (int32_t v = 1; v <= 11; ++v) EXPECT_EQ(flags[static_cast<size_t>(v - 1)], v == 6) << v;
}

TEST_F(HandCounted, MagnifierVolumeMeetsTheGlobalCellOnceOverAWholeFace) {
    // The subdivided magnifier cell refines the whole block of its global
    // cell: the plain magnifier cell beside it covers three positions of the
    // face towards the global cell.
    grid(2, 1, 1);
    magnifier(1, 1, 1, 1, 1, 1, 1, 2, 1, 1);
    RUN.control.magnifierKind = 3;
    subdivide(1, 1, 1, 1);
    discretise();
    // Nine sub-volumes, 1 to 9, then the plain magnifier cell 10 and the global cell 11.
    ASSERT_EQ(volumes(), 11);
    EXPECT_EQ(neighbours(10, 0), (std::vector<int32_t>{11}));
    EXPECT_EQ(neighbours(11, 3), (std::vector<int32_t>{10}));
    // The sub-volumes (3, 1 .. 3) of the subdivided cell meet the plain one.
    for (int32_t v : {3, 6, 9}) EXPECT_EQ(neighbours(v, 0), (std::vector<int32_t>{10})) << v;
    EXPECT_EQ(neighbours(10, 3), (std::vector<int32_t>{3, 6, 9}));
}

TEST_F(HandCounted, VerticalNeighboursPassOverInactiveCells) {
    grid(1, 1, 3);
    // Thickness 0 makes the middle cell inactive. It gets no number, so the top cell is volume 2
    // and couples directly with volume 1.
    setThickness(0, 1, 1, 2, 0.0f);
    discretise();
    ASSERT_EQ(volumes(), 2);
    EXPECT_EQ(groups(1), (Groups{{{}, {}, {2}, {}, {}, {}}}));
    EXPECT_EQ(groups(2), (Groups{{{}, {}, {}, {}, {}, {1}}}));
}

TEST_F(HandCounted, VerticalWalkThroughAnInactiveCellIntoAMagnifier) {
    grid(1, 1, 3);
    setThickness(0, 1, 1, 2, 0.0f);
    magnifier(1, 1, 1, 1, 1, 3, 3, 2, 1, 1);
    discretise();
    ASSERT_EQ(volumes(), 3);
    // The search upward from volume 1 passes layer 2 and must then find both columns of the
    // magnifier, not stop at the first.
    EXPECT_EQ(groups(1), (Groups{{{}, {}, {2, 3}, {}, {}, {}}}));
    EXPECT_EQ(groups(2), (Groups{{{3}, {}, {}, {}, {}, {1}}}));
    EXPECT_EQ(groups(3), (Groups{{{}, {}, {}, {2}, {}, {1}}}));
}

TEST_F(HandCounted, MagnifierLayersCoupleAmongThemselvesFirst) {
    grid(1, 1, 2);
    magnifier(1, 1, 1, 1, 1, 1, 1, 1, 1, 3);
    discretise();
    ASSERT_EQ(volumes(), 4);
    // The magnifier's three parts of layer 1 are volumes 1 to 3, the global layer 2 is volume 4;
    // volume 1 reaches 4 only by way of 2 and 3.
    EXPECT_EQ(groups(1), (Groups{{{}, {}, {2}, {}, {}, {}}}));
    EXPECT_EQ(groups(2), (Groups{{{}, {}, {3}, {}, {}, {1}}}));
    EXPECT_EQ(groups(3), (Groups{{{}, {}, {4}, {}, {}, {2}}}));
    EXPECT_EQ(groups(4), (Groups{{{}, {}, {}, {}, {}, {3}}}));
}

TEST_F(HandCounted, SingleLayerWithoutRefinementsReadsTheGridDirectly) {
    grid(2, 2, 1);
    // Set after grid(), which takes a layer order itself. With a single layer the couplings are
    // the same for either order.
    BUILD_INPUT.layerOrder = 2;
    discretise();
    EXPECT_EQ(groups(1), (Groups{{{2}, {3}, {}, {}, {}, {}}}));
    EXPECT_EQ(groups(4), (Groups{{{}, {}, {}, {3}, {2}, {}}}));
}

// A cell divided 3 x 3 by #lokale beside a magnifier of 2 x 2: the
// divisions do not fit (DIVIER 40), and the message says what keeps them
// whole where a cell of #lokale meets another grid (41), in either
// language.
TEST_F(HandCounted, ACellOfLokaleBesideAMagnifierOfAnotherDivision) {
    for (int32_t language : {1, 2}) {
        startIn(language);
        RUN.control.magnifierKind = 3;
        subdivide(0, 2, 1, 1);
        magnifier(1, 3, 3, 1, 1, 1, 1, 2, 2, 1);
        int32_t status = 0;
        // Called directly because the status itself is checked, which is an error in one of the
        // two languages.
        DIVIER(status);
        const char* info = language == 1 ? "Message   41 in DIVIER  :\n Information: A cell divided by #lokale meets this"
                                         : "Message   41 in DIVIER  :\n Information: Eine mit #lokale geteilte Zelle";
        // The message names the two global cells by column, row and layer, not by volume numbers.
        EXPECT_NE(output().find(language == 1 ? "Division between    2   1   1 and    3   1   1."
                                              : "Inkorrekte Teilung zwischen    2   1   1 und    3   1   1"),
                  std::string::npos)
            << output();
        EXPECT_NE(output().find(info), std::string::npos) << output();
        // The same misfit stops the build in English, while in German the status does not become
        // positive.
        EXPECT_EQ(status > 0, language == 1) << output();
    }
}

// Magnifiers of 2 and 3 rows meet across a face: an error in English ends
// the coupling matrix; in German it is an information and the build goes
// on.
TEST_F(HandCounted, UnequalDivisionsAcrossAFace) {
    for (int32_t language : {1, 2}) {
        startIn(language);
        magnifier(1, 2, 2, 1, 1, 1, 1, 1, 2, 1);
        magnifier(2, 3, 3, 1, 1, 1, 1, 1, 3, 1);
        int32_t status = 0;
        DIVIER(status);
        if (language == 1) {
            EXPECT_GT(status, 0);
            EXPECT_NE(output().find("Error: Incorrect: Division between    2   1   1 and    3   1   1."),
                      std::string::npos)
                << output();
            // Innermost routine first. The record array must not exist after the error, whereas
            // the German run writes it.
            EXPECT_EQ(traceback(), (std::vector<std::string>{"divdx3", "divier"}));
            EXPECT_FALSE(exists("divindst"));
            // Two magnifiers meet: nothing of #lokale.
            EXPECT_EQ(output().find("#lokale"), std::string::npos) << output();
        } else {
            EXPECT_EQ(status, 0) << output();
            EXPECT_NE(output().find("Information: Inkorrekte Teilung zwischen    2   1   1 und    3   1   1"),
                      std::string::npos)
                << output();
            EXPECT_TRUE(exists("divindst"));
        }
    }
}

TEST_F(HandCounted, DivisionsOfTwoAndFourAreRefinedWithoutMessage) {
    grid(4, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 1, 2, 1);
    magnifier(2, 3, 3, 1, 1, 1, 1, 1, 4, 1);
    discretise();
    EXPECT_EQ(output().find("Division"), std::string::npos);
    // The two cells of magnifier 1 each meet two cells of magnifier 2.
    EXPECT_EQ(neighbours(2, 0), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(neighbours(3, 0), (std::vector<int32_t>{6, 7}));
}

// The discretisation of a global grid large enough to be coupled in
// parts side by side, on one CPU, on 3 and on 8 (parts of unequal
// length): every record, entry, forward start, plan area, bottom,
// thickness, width and centre of a volume is the same, and so is the
// console with its progress line. Layers numbered upward and downward;
// cells left out (a volume's vertical neighbour then further up or down its
// column, a column of the grid without volumes from its fourth row on) and
// thin cells that leave the flow.
TEST_F(HandCounted, CoupledInPartsAsOnOneCpu) {
    // 61 x 41 x 31 = 77531 cells. The gaps take out about one in eleven and most of column 5,
    // which still leaves more volumes than the assertion below demands.
    constexpr int32_t m = 61, n = 41, l = 31;
    struct Case {
        const char* what;
        bool upward, gaps;
    };
    const Case cases[] = {{"upward", true, false}, {"downward with gaps", false, true}, {"upward with gaps", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Holds copies, since each run closes the store and resets the data that the previous one
        // filled.
        struct Result {
            std::vector<int32_t> records, entries, forward, pairs;
            std::vector<float> areas, z, dz, dx, dy, stackBases, boundaryFactors;
            std::vector<double> x, y;
            int32_t neighbourEntries = 0, forwardConnections = 0, active = 0;
            std::string console;
        };
        auto discretiseOn = [&](int team, Result& r) {
            int32_t status = 0;
            // The store of the previous run is closed and the records are reset before a new store
            // is opened; the grid has to be set up after that, in the new store.
            MEMCLS(status);
            AREAREL(status);
            SUBSYSTEM::resetRecords();
            resetDivierData();
            openStore(-1, 64);
            grid(m, n, l, c.upward);
            if (c.gaps)
                setThicknesses([](int32_t i, int32_t j, int32_t k) {
                    // Cell (1, 1, 1) gives 7 + 3 + 1 = 11 and is left out; in column 5 the rows
                    // from 4 on lose all their layers.
                    if ((i * 7 + j * 3 + k) % 11 == 0 || (i == 5 && j > 3)) return 0.0f;
                    // Cell (1, 3, 4) gives 1 + 12 = 13 and becomes a thin cell.
                    return (i + j * k) % 13 == 0 ? 0.005f : 10.0f;
                });
            // Cleared after the set-up, so the compared console text comes from the discretisation
            // alone.
            clearOutput();
            // On false the result stays unfilled and must not be compared: the run on one CPU is
            // required, the others are skipped.
            if (!ONECPU::onCpus(team, [&] { DIVIER(status); })) return false;
            EXPECT_EQ(status, 0) << output();
            r.records = ints("divindst");
            r.entries = ints("divindex");
            r.forward = ints("pavindst");
            r.areas = reals("divdf");
            r.z = reals("divz");
            r.dz = reals("divdz");
            r.dx.assign(DIVIERDATA.dxfv.begin(), DIVIERDATA.dxfv.end());
            r.dy.assign(DIVIERDATA.dyfv.begin(), DIVIERDATA.dyfv.end());
            r.x.assign(DIVIERDATA.xfv.begin(), DIVIERDATA.xfv.end());
            r.y.assign(DIVIERDATA.yfv.begin(), DIVIERDATA.yfv.end());
            r.neighbourEntries = DIVIERDATA.neighbourEntries;
            r.forwardConnections = DIVIERDATA.forwardConnections;
            r.active = DIVIERDATA.activeCouplings;
            r.console = output();
            r.pairs = ints("divind");
            r.stackBases = reals("divzmn");
            r.boundaryFactors = reals("divlrf");
            return true;
        };
        Result alone;
        ASSERT_TRUE(discretiseOn(1, alone));
        // Eight words per record, so this is the number of volumes; it guards against a model that
        // has become too small for the comparison to mean anything.
        ASSERT_GT(alone.records.size() / 8, size_t{65536});
        EXPECT_EQ(alone.pairs.size(), 2 * static_cast<size_t>(alone.active));
        EXPECT_NE(alone.console.find("Assembling coupling matrix"), std::string::npos) << alone.console;
        for (const int team : {3, 8}) {
            SCOPED_TRACE(team);
            Result shared;
            if (!discretiseOn(team, shared)) continue;
            // Everything is compared for equality, real numbers included: the number of CPUs must
            // not change even the rounding.
            EXPECT_EQ(shared.console, alone.console);
            EXPECT_EQ(shared.records, alone.records);
            EXPECT_EQ(shared.pairs, alone.pairs);
            EXPECT_EQ(shared.stackBases, alone.stackBases);
            EXPECT_EQ(shared.boundaryFactors, alone.boundaryFactors);
            EXPECT_EQ(shared.entries, alone.entries);
            EXPECT_EQ(shared.forward, alone.forward);
            EXPECT_EQ(shared.areas, alone.areas);
            EXPECT_EQ(shared.z, alone.z);
            EXPECT_EQ(shared.dz, alone.dz);
            // The widths and centres of the volumes.
            EXPECT_EQ(shared.dx, alone.dx);
            EXPECT_EQ(shared.dy, alone.dy);
            EXPECT_EQ(shared.x, alone.x);
            EXPECT_EQ(shared.y, alone.y);
            EXPECT_EQ(shared.neighbourEntries, alone.neighbourEntries);
            EXPECT_EQ(shared.forwardConnections, alone.forwardConnections);
            EXPECT_EQ(shared.active, alone.active);
        }
    }
}

}  // namespace

namespace {

// Arrays that do not fit the store's pool live in array slots; the
// discretisation works on them in place all the same.
TEST_F(HandCounted, ArraysInSlotsGiveTheSameMatrix) {
    // Shared by both runs, so that the storage of the arrays is all that differs between them. The
    // subdivided cell (6, 5, 2) lies in a corner, away from the magnifier.
    auto model = [this]() {
        grid(6, 5, 3);
        magnifier(1, 2, 4, 2, 3, 1, 3, 2, 2, 1);
        RUN.control.magnifierKind = 3;
        subdivide(0, 6, 5, 2);
    };
    model();
    discretise();
    // Copied now, because the second discretise() fills the same members again.
    const auto records = records_, entries = entries_;
    const auto z = reals("divz");
    int32_t status = 0;
    MEMCLS(status);
    AREAREL(status);
    SUBSYSTEM::resetRecords();
    resetDivierData();
    // The small store is opened only after the old one is closed and the records are reset, and
    // the model is built anew in it.
    openStore(200);
    model();
    discretise();
    EXPECT_EQ(records_, records);
    EXPECT_EQ(entries_, entries);
    EXPECT_EQ(reals("divz"), z);
    // Without this check the test would also pass if all arrays fitted the pool and no slot was
    // ever used.
    EXPECT_GT(MEMALLOCMOD::state().total, 0);  // some arrays did live in slots
}

}  // namespace
