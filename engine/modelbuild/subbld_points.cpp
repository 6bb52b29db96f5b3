// Observation points build: the master record of every observation point
// with its kind, groups and place (PIVIER, PIVGEW), the finite volume that
// holds a point and its interpolation weights.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/numerics/cell_rule.h"
#include "divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/routine.h"
#include "engine/input/subinp_reader.h"
#include "subbld.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

namespace {

// The line after a message about observation well j that names its row of
// the observation-well table and the fields.
void showWellPlace(const MESSSTELLEN::T_MESSORT& well, std::string_view fields) {
    using MESSSTELLEN::MESSORT;
    // A well without a table row has no place to show, so the message before it stands alone. Rows
    // count from 1, which makes 0 such a case.
    if (MESSORT.table.empty() || well.record < 1) return;
    ERRORLOGMOD::OUTMESS(placeLineOf(MESSORT.table, well.record, fields));
}

// Texts compare as Fortran compares them: the shorter padded with blanks.
bool sameText(std::string_view a, std::string_view b) {
    // Only padding is forgiven. Case still counts, so "Nord" and "NORD" are two names.
    return FIXEDTEXT::trimmedView(a) == FIXEDTEXT::trimmedView(b);
}

// The nearest neighbour of volume v in direction group g (1 x+, 2 y+, 4 x-,
// 5 y-) to the point, 0 when the group is empty.
int32_t nearestNeighbour(std::span<const int32_t> divindst, std::span<const int32_t> divindex, int32_t v,
                         int32_t g, double x, double y) {
    // Each volume has a record of eight integers in divindst: first the 1-based start of its
    // neighbours in divindex, then the number of neighbours in each group. The groups lie one
    // after another in divindex.
    const int32_t* rec = &divindst[static_cast<size_t>(v - 1) * 8];
    int32_t start = rec[0];
    // Skips the groups before g. With a record of 11, 2, 1, 0, 3 and g = 4 the start moves to 11 +
    // 2 + 1 + 0 = 14, and the loop below reads entries 14 to 16.
    for (int32_t k = 1; k < g; ++k) start += rec[k];
    int32_t best = 0;
    double nearest = 1e38;
    for (int32_t p = start; p < start + rec[g]; ++p) {
        if (p < 1 || static_cast<size_t>(p) > divindex.size()) break;
        const int32_t n = divindex[static_cast<size_t>(p - 1)];
        // An entry of 0 or less names no volume and would index before the start of the coordinate
        // arrays.
        if (n <= 0) continue;
        const double dx = DIVIERDATA.xfv[static_cast<size_t>(n - 1)] - x;
        const double dy = DIVIERDATA.yfv[static_cast<size_t>(n - 1)] - y;
        const double d = std::sqrt(dx * dx + dy * dy);
        // The strict comparison keeps the first of two equally near neighbours, so the result
        // follows the order in divindex.
        if (d < nearest) {
            nearest = d;
            best = n;
        }
    }
    return best;
}

}  // namespace

// Walks the volumes in order and returns the 1-based number of the first one that matches both
// layer and place, or 0 when none does. With m = 0 the layer is compared with the cell's k,
// otherwise the magnifier and its sub-layer s must both agree.
int32_t containingVolume(double x, double y, int32_t m, int32_t L, std::span<const int32_t> divizu) {
    const double px = x, py = y;
    for (size_t v = 0; v < divizu.size(); ++v) {
        const VolumeCell cell = unpackVolume(divizu[v]);
        // A layer of the main grid is the main grid's layer wherever the
        // point lies: under a magnifier that refines it, the magnifier's
        // sub-layers of that layer (the first in volume order); under one
        // that refines other layers only, the main grid's own cell.
        if (m != 0 ? m != cell.magnifier || L != cell.s : L != cell.k) continue;
        const double wx = DIVIERDATA.dxfv[v], wy = DIVIERDATA.dyfv[v];
        // The coordinates held are centres, so the lower edge lies half a width below: centre 15
        // and width 10 give a cell from 10 to 20.
        const double x0 = DIVIERDATA.xfv[v] - 0.5 * wx, y0 = DIVIERDATA.yfv[v] - 0.5 * wy;
        if (CELLRULE::holds(x0, x0 + wx, px) && CELLRULE::holds(y0, y0 + wy, py)) return static_cast<int32_t>(v + 1);
    }
    return 0;
}

// Tries the triangle of V and its nearest neighbours in x and y first, then the line to the x
// neighbour, then the line to the y neighbour, and otherwise keeps V alone. V must be a valid
// 1-based volume, since it is used as an index without a test.
void interpolationWeights(double x, double y, int32_t V, bool whole, std::span<const int32_t> divindst,
                          std::span<const int32_t> divindex, int32_t& count, std::span<int32_t, 3> volumes,
                          std::span<float, 3> weights) {
    // This is the complete answer for V alone, set before anything else so that each early return
    // and each failed attempt below leaves a usable result.
    count = 1;
    volumes[0] = V;
    volumes[1] = volumes[2] = 0;
    weights[0] = 1.0f;
    weights[1] = weights[2] = 0.0f;
    if (whole) return;
    const size_t v = static_cast<size_t>(V - 1);
    // Picks the side of the centre on which the point lies, so that the neighbours surround it. A
    // point exactly on the centre line counts as east or north.
    const bool east = DIVIERDATA.xfv[v] <= x, north = DIVIERDATA.yfv[v] <= y;
    const int32_t A = nearestNeighbour(divindst, divindex, V, east ? 1 : 4, x, y);
    const int32_t B = nearestNeighbour(divindst, divindex, V, north ? 2 : 5, x, y);
    const double x0 = DIVIERDATA.xfv[v], y0 = DIVIERDATA.yfv[v];
    auto cx = [](int32_t n) { return DIVIERDATA.xfv[static_cast<size_t>(n - 1)]; };
    auto cy = [](int32_t n) { return DIVIERDATA.yfv[static_cast<size_t>(n - 1)]; };
    // Checks all weights before it writes any. A refused attempt therefore leaves count, volumes
    // and weights as they were, and the next fallback can be tried.
    auto set = [&](int32_t n, std::initializer_list<int32_t> vs, std::initializer_list<double> ws) {
        for (double w : ws)
            if (!std::isfinite(w)) return false;
        count = n;
        std::copy(vs.begin(), vs.end(), volumes.begin());
        std::transform(ws.begin(), ws.end(), weights.begin(), [](double w) { return static_cast<float>(w); });
        return true;
    };
    // Along one direction: the line through V and the neighbour.
    auto line = [&](int32_t n, double c0, double cn, double p) {
        // Linear weights along one axis; the other coordinate plays no part. With V at 10, the
        // neighbour at 20 and the point at 13, V gets (20 - 13) / 10 = 0.7 and the neighbour 0.3.
        // Two equal coordinates give no line and count as not placed.
        const double d = cn - c0;
        return d != 0.0 && set(2, {V, n}, {(cn - p) / d, (p - c0) / d});
    };
    bool placed = false;
    if (A != 0 && B != 0) {
        const double xA = cx(A), yA = cy(A), xB = cx(B), yB = cy(B);
        // D is twice the signed area of the triangle; it is 0 when the three centres lie on one
        // line.
        const double D = (xB - x0) * (yA - y0) - (xA - x0) * (yB - y0);
        if (D != 0.0) {
            // Barycentric weights that add up to 1. With V at (0, 0), A at (10, 0), B at (0, 10)
            // and the point at (2, 3), D is -100, which gives wB = -30 / -100 = 0.3, wA = 0.2 and
            // wV = 1 - 0.5 = 0.5.
            const double wB = ((x - x0) * (yA - y0) + (xA - x0) * (y0 - y)) / D;
            const double wA = -((xB - x0) * (y0 - y) + (x - x0) * (yB - y0)) / D;
            const double wV = 1.0 - ((y0 - y) * (xA - xB) + (x - x0) * (yA - yB)) / D;
            // Swapping A and B by quadrant lets the corners run the same way round in all four of
            // them when the neighbours lie straight along the axes. Weights must be swapped
            // together with their volumes.
            placed = east == north ? set(3, {V, B, A}, {wV, wB, wA}) : set(3, {V, A, B}, {wV, wA, wB});
        }
    }
    // A degenerate triangle or a missing neighbour: along one direction.
    if (!placed && A != 0) placed = line(A, x0, cx(A), x);
    if (!placed && B != 0) placed = line(B, y0, cy(B), y);
    if (!placed) return;
    // A point on a centre takes that volume's value.
    for (int32_t k = 0; k < count; ++k) {
        if (cx(volumes[static_cast<size_t>(k)]) == x && cy(volumes[static_cast<size_t>(k)]) == y) {
            for (int32_t i = 0; i < count; ++i) weights[static_cast<size_t>(i)] = i == k ? 1.0f : 0.0f;
            break;
        }
    }
}

// Fills the master records in a fixed order: names and measurement groups must be complete before
// the loop over the points looks them up, and the gradient pairs need the names that this loop
// stores. A nonzero status tells the caller that the build has stopped.
void PIVGEW(std::span<const int32_t> divizu, std::span<const int32_t> divindst,
            std::span<const int32_t> divindex, std::span<int32_t> pivkop, std::span<float> contim,
            std::span<uint8_t> flags, std::span<float> row1, std::span<float> row2, std::span<float> row3,
            int32_t& status) {
    using namespace MESSSTELLEN;
    status = 0;
    auto fail = [&]() { CATERR("pivgew"); };
    auto error = [&](int32_t number, std::initializer_list<std::pair<std::string_view, int32_t>> texts) {
        showTexts("PIVIER", number, texts, status);
        fail();
    };
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    // The length of pivkop sets the number of points. It also bounds the access to the input
    // records, so it must not exceed their number.
    const int32_t P = static_cast<int32_t>(pivkop.size());

    // 1. Master records.
    ALLOCPEGSTAMM(P, status);
    if (status != 0) return fail();

    // 2. The boundary nodes of the river elements.
    std::vector<int32_t> keyNodes;
    // Only the second row of the array is read. Without river elements keyNodes stays empty and is
    // handed on so to the matching of the readings.
    if (const int32_t schl = bc.nf > 0 ? MEMNR(ARR::bgvschl) : 0; schl != 0) {
        const int32_t R = MEMORYMOD::entry(schl).d2;
        keyNodes.resize(static_cast<size_t>(std::max(R, 0)));
        if (R > 0) MEMRI2(schl, keyNodes, 2, 2, 1, R, status);
        if (status != 0) return fail();
    }

    // 3. Boundary objects and groups.
    const int32_t objects = bc.sum();
    std::vector<std::string> objectNames(static_cast<size_t>(objects));
    for (int32_t l = 1; l <= objects; ++l) objectNames[static_cast<size_t>(l - 1)] = objectName(l);
    const int32_t groupArray = MEMNR(ARR::geogroun);
    const int32_t G = groupArray != 0 ? MEMORYMOD::entry(groupArray).d1 : 0;
    std::vector<std::string> groupNames(static_cast<size_t>(G));
    for (int32_t g = 1; g <= G; ++g) {
        std::string name(static_cast<size_t>(MEMORYMOD::entry(groupArray).elementLength()), ' ');
        MEMRC1(groupArray, name, g, g, status);
        if (status != 0) return fail();
        groupNames[static_cast<size_t>(g - 1)] = name;
    }

    // 4. Progress.
    Progress progress(INSTALL.language == 1 ? "Observation wells" : "Messstellenzuordnung");
    progress.at(0.0f);
    // The loop over the points only ever raises this flag, so it has to be cleared beforehand.
    dischargeFlag = false;

    // 5. Measurement groups.
    MeasurementGroups& groups = GROUPS;
    // Groups are numbered from 1 in the order of their first appearance. Slots "A", "B" at one
    // well and "B", "C" at the next give A = 1, B = 2, C = 3.
    groups = MeasurementGroups{};
    for (int32_t j = 1; j <= P; ++j) {
        for (const std::string& slot : MESSORT.record[static_cast<size_t>(j - 1)].group) {
            // The lookup in the loop over the points must fit the name to the same 8 characters,
            // or it would miss the key stored here.
            const std::string name = FIXEDTEXT::fit(slot, 8);
            if (FIXEDTEXT::isBlank(name) || HASH_TABLE_INSTRUCTION::HAS_KEY_HASH_STR(groups.table, name))
                continue;
            groups.names.push_back(name);
            HASH_TABLE_INSTRUCTION::SET_STR_INT_HASH(groups.table, name,
                                                     static_cast<int32_t>(groups.names.size()));
        }
    }

    // 6. The points.
    bool warned = false;
    auto& state = ERRORLOGMOD::state();
    for (int32_t j = 1; j <= P; ++j) {
        progress.at(0.1f + 100.0f * static_cast<float>(j) / static_cast<float>(P));
        const T_MESSORT& in = MESSORT.record[static_cast<size_t>(j - 1)];
        T_PEGSTAMM& out = PEGSTAMM.record[static_cast<size_t>(j - 1)];
        out.name = FIXEDTEXT::fit(in.name, 16);
        out.x = in.x;
        out.y = in.y;
        out.placeX = in.placeX;
        out.placeY = in.placeY;
        out.code = in.code;
        int32_t L = 0, m = 0, further = 0;
        MESSSTELLEN::unpackPlace(in.code, L, m, further);
        for (size_t k = 0; k < 3; ++k) {
            const std::string name = FIXEDTEXT::fit(in.group[k], 8);
            // Stays 0 for a blank slot, a number that no group has.
            int32_t number = 0;
            if (!FIXEDTEXT::isBlank(name))
                HASH_TABLE_INSTRUCTION::GET_STR_INT_HASH(groups.table, name, number);
            out.groups[k] = number;
        }
        const std::string word = FIXEDTEXT::fit(in.namkop, 12);
        const std::string lower = FIXEDTEXT::lowerCopy(word);
        int32_t kind = kObservationWell, l = 0, g = 0;
        // The first test that holds decides the kind. The key words are searched anywhere in the
        // lowered word, so they take precedence over a boundary object whose name contains one of
        // them.
        if (FIXEDTEXT::isBlank(word)) {
            kind = kObservationWell;
        } else if (lower.find("schutzziel") != std::string::npos) {
            kind = kProtectionTarget;
        } else if (lower.find("irrelevant") != std::string::npos) {
            kind = kIrrelevant;
        } else if (lower.find("gruppe") != std::string::npos) {
            kind = kGroupGauge;
            if (G == 0) return error(80, {});
            // The group is found by the name of the point itself, not by the word that made it a
            // group gauge.
            for (int32_t k = 1; k <= G && g == 0; ++k)
                if (sameText(out.name, groupNames[static_cast<size_t>(k - 1)])) g = k;
            if (g == 0) return error(90, {{out.name, 16}});
        } else {
            kind = kBoundaryGauge;
            for (int32_t k = 1; k <= objects && l == 0; ++k)
                if (sameText(word, objectNames[static_cast<size_t>(k - 1)])) l = k;
            if (l == 0) {
                // A word made as the boundaries' names are (a row's name and
                // its cell) shows the name and the cell in words, any other
                // the word itself and no cell.
                int32_t magnifier = 0, column = 0, row = 0, layer = 0;
                CatValues values;
                values.a(out.name, 16);
                if (boundaryNodeCell(word, magnifier, column, row, layer)) {
                    boundaryPlace(values, word, MODEL_SPOOL.codeForm, 13);
                } else {
                    std::string display = word;
                    values.a(GEORBNAME(display, MODEL_SPOOL.codeForm), 13).cell(0, 0, 0, 0);
                }
                // The message reports into a status of its own, so the build's status stays 0 and
                // the remaining points are still examined.
                int32_t shown = 0;
                CATMESS("PIVIER", 40, values, shown);
                showWellPlace(in, MESSORT.internalField);
                warned = true;
                // The record stays without a kind or volumes, which is harmless only because the
                // warning ends the build after the loop.
                continue;
            }
            // Objects are numbered type after type. With ns = 2, nw = 3 and nl = 4, objects 1 to 5
            // and those from 10 on raise the flag, while 6 to 9 do not.
            if (l <= bc.ns + bc.nw || l > bc.ns + bc.nw + bc.nl) dischargeFlag = true;
        }
        out.kind = kind;
        pivkop[static_cast<size_t>(j - 1)] = kind == kProtectionTarget ? -1
                                             : kind == kGroupGauge     ? kGroupGauge
                                                                       : 0;
        // The place in double where its table gave it.
        const double px = std::isnan(in.placeX) ? in.x : in.placeX;
        const double py = std::isnan(in.placeY) ? in.y : in.placeY;
        // A point without a layer is not searched for and gets volume 0.
        const int32_t V = L != 0 ? containingVolume(px, py, m, L, divizu) : 0;
        if (kind == kBoundaryGauge) {
            out.count = 1;
            out.volumes[0] = -l;
            // The weight slot carries the bits of the integer V, not a number to calculate with; a
            // reader must cast them back bit for bit. The negative object number beside it marks
            // the entry: object 7 gives -7. V may be 0 here without a message.
            out.weights[0] = std::bit_cast<float>(V);
        } else if (kind == kGroupGauge) {
            out.count = 1;
            // A positive entry here is a group number, not a volume, so it can only be read
            // together with the kind.
            out.volumes[0] = g;
        } else if (V != 0) {
            // A nonzero flag asks for the value of the containing volume alone, without
            // interpolation.
            interpolationWeights(px, py, V, in.flag != 0, divindst, divindex, out.count, out.volumes,
                                 out.weights);
        } else {
            // Observation wells, protection targets and irrelevant points all come here when no
            // volume holds them, so even an irrelevant point outside the volumes stops the build
            // after the loop.
            state.noRepeats = true;
            CatValues values;
            // The point as it was given, in fields that grow for it.
            values.i(j).a(out.name, 16).r(static_cast<float>(in.x));
            values.r(static_cast<float>(in.y)).i(L);
            int32_t shown = 0;
            CATMESS("PIVIER", 30, values, shown);
            showWellPlace(in, MESSORT.placeFields);
            warned = true;
        }
    }

    // 7. and 8.
    progress.at(100.0f);
    state.noRepeats = false;
    // Stopping only now lets one run report every unplaced point and every unknown boundary word
    // up to here.
    if (warned) return error(20, {});

    // 9. "pivkop".
    defineIntegers(ARR::pivkop, pivkop, P, 0, status);
    if (status != 0) return fail();

    // 10. Gradient pairs.
    if (const int32_t pairs = MEMNR(ARR::namegrad); pairs != 0) {
        const int32_t N = MEMORYMOD::entry(pairs).d2;
        // Each pair takes 32 characters, two names of 16. The second pair has its names at offsets
        // 32 and 48.
        std::string names(static_cast<size_t>(32 * N), ' ');
        MEMRC2(pairs, names, 1, 2, 1, N, status);
        if (status != 0) return fail();
        // Returns the number of the first point with that name, or 0, so of several points with
        // one name only the first can be paired.
        auto point = [&](std::string_view name) {
            for (int32_t j = 1; j <= P; ++j)
                if (sameText(PEGSTAMM.record[static_cast<size_t>(j - 1)].name, name)) return j;
            return 0;
        };
        bool missing = false;
        for (int32_t n = 1; n <= N; ++n) {
            const std::string_view first =
                std::string_view(names).substr(static_cast<size_t>(32 * (n - 1)), 16);
            const std::string_view second =
                std::string_view(names).substr(static_cast<size_t>(32 * (n - 1) + 16), 16);
            const int32_t a = point(first), b = point(second);
            if (a != 0 && b != 0) {
                // Only the first point of a pair gets its partner's number, in place of the value
                // set from its kind. If it leads several pairs, the last one stays.
                pivkop[static_cast<size_t>(a - 1)] = b;
            } else {
                int32_t shown = 0;
                showTexts("PIDENT", 120, {{first, 16}, {second, 16}}, shown);
                missing = true;
            }
        }
        if (missing) return error(20, {});
        // Replaces the stored array of the same name, now with the partner numbers. This comes
        // after the test for missing names, so a partly resolved set of pairs is not written.
        if (!MEMORYMOD::writeNamed(ARR::pivkop, std::span<const int32_t>(pivkop), status)) return fail();
    }

    // 11. The readings at the output times.
    matchReadings(contim, flags, row1, row2, row3, keyNodes, status);
    if (status != 0) return fail();
}

void PIVIER(int32_t& status) {
    status = 0;
    using MESSSTELLEN::MESSORT;
    // Takes the smaller of the two counts, so that no point is looked up beyond the records that
    // exist. Without points the routine ends with status 0 and defines nothing.
    const int32_t P = std::min<int32_t>(MESSSTELLEN::nmess, static_cast<int32_t>(MESSORT.record.size()));
    if (P <= 0) return;
    const int64_t T = elementCount(ARR::contim);
    if (MEMORYMOD::required(ARR::contim, status) == 0) {
        CATERR("pivier");
        return;
    }
    const bool ok = inBlock("pivier", status, [&]() {
        CouplingArrays a;
        if (!lockCouplingArrays(a, status)) return false;
        auto pivkop = chunk<int32_t>(P);
        auto contim = chunk<float>(T);
        auto flags = chunk<uint8_t>(T);
        auto row1 = chunk<float>(T), row2 = chunk<float>(T), row3 = chunk<float>(T);
        // One check covers all the chunks requested above, so none of them may be touched before
        // it has passed.
        if (!enoughSpace("PIVIER", status)) return false;
        std::fill(pivkop.begin(), pivkop.end(), 0);
        PIVGEW(a.divizu, a.divindst, a.divindex, pivkop, contim, flags, row1, row2, row3, status);
        // Turns a failure inside PIVGEW into a failed block, which the test after the block
        // reports.
        return status == 0;
    });
    if (!ok) CATERR("pivier");
}
