// The field set-up of the contour pipeline: the subject of the map from the
// field's name, its element values, the unit and the contour output
// options, the unit conversion, the reference height, the difference of
// two fields and the elements without groundwater of a head map.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/contours/contour_nodes.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/dialog/getisof.h"
#include "isoipr_internal.h"
#include "isoline_state.h"
#include "isoname.h"
#include "foundation/store/memory.h"
#include "toolbox/dialog/optdlg_state.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/routine.h"
#include "foundation/base/messagepath.h"

namespace GEOISOL::PIPE {

// Characters from to to, counted from 1 and padded with blanks beyond the end: chars("r", 1, 2) is
// "r ". Callers can thus index the result or compare two characters without testing the length.
std::string chars(std::string_view name, size_t from, size_t to) {
    std::string out;
    for (size_t c = from; c <= to; ++c) out += c <= name.size() ? name[c - 1] : ' ';
    return out;
}

void pathMessage(int32_t number, std::string_view path, int32_t& status) {
    CatValues v;
    v.a(shortenedPath(path), 64);
    CATMESS("GEOISOL", number, v, status);
    // Callers stop on a positive status, so one is set if the message call did not.
    if (status <= 0) status = 1;
}

void allocationFailed(const char* what, int32_t& status) {
    TLV::DAFFIRM(what, 1);
    status = 41;  // the run time's code of a failed allocation
}

void shortage(int64_t freeWords, int32_t& status) {
    CatValues v;
    // freeWords is negative and counts missing words of 8 bytes. -200 means 1600 bytes, rounded up
    // to 2 kilobytes; the figure shown is capped at 99999.
    const int64_t kb = (8 * -freeWords + 1023) / 1024;
    v.i(static_cast<int32_t>(std::min<int64_t>(kb, 99999)));
    CATMESS("GEOISOL", 10, v, status);
    if (status <= 0) status = 1;
}

namespace {

// The element count of a named array (the product of its dimensions), -1
// when there is none.
int64_t elementsOf(int32_t index) {
    if (index == 0) return -1;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return -1;
    // Dimensions of 0 are skipped so that unused ones do not clear the product: 12 x 500 x 0 x 0
    // counts 6000.
    int64_t count = 1;
    for (int32_t d : {d1, d2, d3, d4})
        if (d > 0) count *= d;
    return count;
}

// GEOISOL 90: a saved array that does not belong to the loaded topology.
void otherDimensions(std::string_view name, int32_t& status) {
    pathMessage(90, FIXEDTEXT::trimRight(name), status);
}

}  // namespace

// Reads a named array of exactly n 4-byte values into the front of target. The count must match
// exactly because entry e belongs to element e of the topology the caller works with; a longer or
// shorter array would attach values to the wrong elements. False always comes with a positive
// status.
bool readElements(std::string_view name, std::span<float> target, int64_t n, int32_t& status) {
    const std::string key = storeName(name);
    const int32_t index = MEMNR(key);
    if (index == 0) {
        // The store's message of a missing array.
        MEMRDR(index, target.first(0), status);
        if (status <= 0) status = 1;
        return false;
    }
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status > 0) return false;
    if (elementsOf(index) != n || length != 4 || n > static_cast<int64_t>(target.size())) {
        otherDimensions(name, status);
        return false;
    }
    MEMRDR(index, target.first(static_cast<size_t>(n)), status);
    return status <= 0;
}

bool readTopology(Call& call, std::string_view name, int64_t& rows, int32_t& status) {
    const int32_t index = MEMNR(name);
    if (index == 0) {
        MEMRDR(index, call.topology.first(0), status);
        if (status <= 0) status = 1;
        return false;
    }
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status > 0) return false;
    const int64_t words = elementsOf(index);
    if (d1 != 12 || length != 4 || words > static_cast<int64_t>(call.topology.size())) {
        otherDimensions(name, status);
        return false;
    }
    rows = std::max(d2, 0);
    MEMRDR(index, call.topology.first(static_cast<size_t>(words)), status);
    return status <= 0;
}

}  // namespace GEOISOL::PIPE

namespace GEOISOL {

int32_t fieldSubject(std::string_view name) {
    if (name.substr(0, std::min<size_t>(6, name.size())) == ARR::pavgel) return 6;
    const std::string two = PIPE::chars(name, 1, 2);
    if (two == "h_" || two == "hc" || two == "hm" || two == "hq" || two == "hw") return 1;
    if (two == "ho") return 2;
    if (two == "he") return 20;
    if (two == "zu") return 3;
    if (two == "zo") return 4;
    if (two == "zs") return 5;
    // After "r" the second character matters only if it is "p": "r_", "r3" and a lone "r" are all
    // densities.
    if (two[0] == 'r') return two[1] == 'p' ? 8 : 7;
    if (two[0] == 'q') return 9;
    return 0;
}

}  // namespace GEOISOL

namespace GEOISOL::PIPE {

namespace {

// The set-up leaves its results here (subject, unit, factor, flags, gauge array) besides filling
// the call's value array. The steps below also read what earlier ones stored, so their order
// matters.
PipelineState& P = PIPELINE;

// The head array of a limited-head name ("ho", "he"): the extreme heads
// "hmax"/"hmin" for "..ax"/"..in" of four characters, else "h_" + label.
std::string limitedHeadArray(std::string_view name) {
    // "hoax" becomes "hmax" and "hein" becomes "hmin", while "ho0012" becomes "h_0012". The name
    // must have at least two characters, since the second is overwritten.
    std::string head(name);
    const std::string tail = chars(name, 3, 4);
    head[1] = name.size() == 4 && (tail == "ax" || tail == "in") ? 'm' : '_';
    return head;
}

std::string gaugeName(std::string_view name) {
    return storeName("is", name);
}

// Every element thinner than 0.011 gets the blank value.
void blankAbsent(const Call& c) {
    for (int64_t e = 0; e < c.n; ++e)
        if (c.at(e, 10) < kAbsent) c.values[static_cast<size_t>(e)] = kBlank;
}

// The order of these lists has meaning: setUpField chooses conversions by position, and
// kFlowFactors runs parallel to kFlows. A new or moved unit needs both adapted. The factor 0 of
// the last flow unit means that it is converted by element area instead of by a constant.
const std::array<std::string, 2> kHeights = {"m NHN ", "m HN  "};
const std::array<std::string, 6> kDensities = {"kg/m3 ", "g/l   ", "mg/l  ", "\xB5g/l  ", "mmol/l", "mol/l "};
const std::array<std::string, 7> kFlows = {"m3/s  ", "m3/min", "m3/h  ", "m3/d  ", "l/s   ", "l/min ", "mm/a  "};
constexpr std::array<float, 7> kFlowFactors = {1.0f, 60.0f, 3600.0f, 86400.0f, 1000.0f, 60000.0f, 0.0f};

// The position (1-based) of the unit among the entries, 0 when none.
template <size_t N>
int32_t unitPosition(const std::array<std::string, N>& entries, std::string_view unit) {
    // Trailing blanks are dropped on both sides, because the entries are padded to six characters
    // and the stored unit to ten.
    const std::string u = FIXEDTEXT::trimRight(unit);
    for (size_t k = 0; k < N; ++k)
        if (FIXEDTEXT::trimRight(entries[k]) == u) return static_cast<int32_t>(k + 1);
    return 0;
}

// The options dialog (or, unattended, the options file) for the unit list.
void options(std::span<const std::string> units, std::string_view preset, int32_t& result, int32_t& status) {
    std::string folder;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) {
        // Any nonzero status counts as a failure here, but the callers only test for a positive
        // one, so a negative status becomes 1.
        if (status < 0) status = 1;
        return;
    }
    folder = FIXEDTEXT::trimRight(folder);
    const char sep = INSTALL.pathSeparator;
    if (!folder.empty() && folder.back() == sep) folder.pop_back();
    const std::string path = folder + sep + "isoline" + sep + "isoline.cfg";
    OPTDLG::IsolineSettings& s = P.options;
    s.dimension = FIXEDTEXT::fit(preset, 10);
    // Presets that depend on the map scale, which must be set before: a scale of 10000 gives an
    // arrow length of 150 and a spacing of 300.
    s.arrowLength = 0.015f * static_cast<float>(P.mapScale);
    s.arrowSpacing = 2.0f * 0.015f * static_cast<float>(P.mapScale);
    const bool skip = OPTDLG::OPTMEM.dialogSkip || commandLineMode() || OPTDLG::OPTMEM.comparisonMode == 3;
    if (INSTALL.language == 1) {
        OPTDLG::GETISOFE(path, units, static_cast<int32_t>(units.size()), s, skip, result);
    } else {
        OPTDLG::GETISOFG(path, units, static_cast<int32_t>(units.size()), s, skip, result);
    }
    P.unit = FIXEDTEXT::fit(s.dimension, 10);
    // Set on each call, so an offset from an earlier map does not linger when another unit is
    // chosen.
    P.referenceHeight = FIXEDTEXT::trimRight(P.unit) == "m HN" ? s.hnOffset : 0.0f;
}

// The head array of the same output time as a density field: the store
// name of "h_" and its time.
std::string sameTimeHead(std::string_view name) {
    return storeName("h_", name);
}

// "_" and unlisted characters give 1, digits their own value, and letters continue from 10: "3"
// gives 3, "b" gives 11.
int32_t densityComponent(char c) {
    if (c == '_') return 1;
    if (c >= '1' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return 10 + (c - 'a');
    return 1;
}

}  // namespace

// Fills c.values with the finished numbers of the map. The order is fixed: read the field, ask for
// the unit, convert to it, subtract the reference height, form the difference, treat elements
// without groundwater. The companion array is scratch space that several steps overwrite. False
// with a status that is not positive means that the map is abandoned without an error.
bool setUpField(Call& c, int32_t& status) {
    const std::string& name = c.fieldName;
    const size_t n = static_cast<size_t>(c.n);
    const std::span<float> v = c.values.first(n);
    const std::span<float> comp = c.companion.first(n);
    const int32_t found = fieldSubject(name);
    if (found != 0) P.subject = found;
    P.bottomMarker = P.subject == 3 ? 3 : 0;
    std::vector<std::string> units;
    std::string preset;
    auto heights = [&] {
        units.assign(kHeights.begin(), kHeights.end());
        preset = "m NHN";
    };
    switch (P.subject) {
        case 1:
            if (!readElements(name, v, c.n, status)) return false;
            blankAbsent(c);
            // Of the names with subject 1 only "h_" counts as a head map; the others skip the
            // groundwater step at the end.
            P.headMap = chars(name, 1, 2) == "h_";
            P.gaugeArray = P.headMap ? gaugeName(name) : ARR::isosaver;
            heights();
            break;
        case 2:
        case 20:
            if (!readElements(limitedHeadArray(name), v, c.n, status)) return false;
            // Column 7 is the bottom of the element and column 10 its thickness. A head of 52.3
            // over a bottom of 40 and a thickness of 10 is cut to the top, 50.
            if (P.subject == 2) {
                for (size_t e = 0; e < n; ++e)
                    if (usable(v[e])) v[e] = std::min(v[e], c.at(static_cast<int64_t>(e), 7) + c.at(static_cast<int64_t>(e), 10));
            } else {
                // For "he" the upper limit is the ground level, read into the companion array.
                // Where either number is a marker, the head stays as it is.
                if (!readElements(ARR::pavgel, comp, c.n, status)) return false;
                for (size_t e = 0; e < n; ++e)
                    if (usable(v[e]) && usable(comp[e])) v[e] = std::min(v[e], comp[e]);
            }
            blankAbsent(c);
            P.headMap = true;
            P.gaugeArray = gaugeName(name);
            heights();
            break;
        case 3:
        case 4:
            // Bottom and top come straight from the topology, so no stored array is read for them.
            for (size_t e = 0; e < n; ++e) {
                const auto k = static_cast<int64_t>(e);
                const float top = P.subject == 3 ? c.at(k, 7) : c.at(k, 7) + c.at(k, 10);
                v[e] = c.at(k, 10) > kAbsent ? top : kBlank;
            }
            P.headMap = false;
            P.gaugeArray = ARR::isosaver;
            heights();
            break;
        case 5:
        case 6:
            if (!readElements(P.subject == 5 ? ARR::divzmn : ARR::pavgel, v, c.n, status)) return false;
            blankAbsent(c);
            P.headMap = false;
            P.gaugeArray = ARR::isosaver;
            heights();
            break;
        case 7:
        case 8:
            if (!readElements(name, v, c.n, status)) return false;
            if (!readElements(sameTimeHead(name), comp, c.n, status)) return false;
            // An element is dry when the head of the same time lies below its bottom plus a
            // margin. A blank head of -1e38 is below any bottom and counts as dry too. Densities
            // get their own dry marker, the logarithm map a plain blank.
            for (size_t e = 0; e < n; ++e)
                if (comp[e] < c.at(static_cast<int64_t>(e), 7) + kDryMargin)
                    v[e] = P.subject == 7 ? kDensityDry : kBlank;
            if (P.subject == 7) {
                P.densityComponent = densityComponent(chars(name, 2, 2)[0]);
                units.assign(kDensities.begin(), kDensities.end());
                preset = "mg/l";
            } else {
                units.assign(1, std::string(6, ' '));
                preset = std::string(10, ' ');
            }
            P.headMap = false;
            P.gaugeArray = gaugeName(name);
            break;
        case 9:
            if (!readElements(name, v, c.n, status)) return false;
            P.additiveField = true;
            P.headMap = false;
            units.assign(kFlows.begin(), kFlows.end());
            preset = "m3/min";
            break;
        default:
            // No subject known yet: nothing can be contoured.
            return false;
    }
    int32_t result = 0;
    options(units, preset, result, status);
    if (status > 0) return false;
    // A negative result ends the set-up with the status left as it is, so the caller sees no
    // error.
    if (result < 0) return false;
    if (P.subject == 8) P.unit = std::string(10, ' ');

    // Unit conversions after the dialog.
    if (P.subject == 7) {
        const int32_t k = unitPosition(kDensities, P.unit);
        // Stored densities count as kg/m3: 1.5 becomes 1500 in mg/l and 1.5e6 in the next unit of
        // the list. A unit that is not listed is treated as mg/l. Markers must stay out of the
        // scaling, since the dry marker times 1000 would overflow a float.
        P.valueFactor = k == 3 || k == 0 ? 1000.0f : (k == 4 ? 1e6f : 1.0f);
        for (float& x : v)
            if (usable(x)) x *= P.valueFactor;
    } else if (P.subject == 8) {
        // Only positive values have a logarithm: 0.001 becomes 3. The others are left unchanged.
        for (float& x : v)
            if (x > 0.0f && usable(x)) x = -std::log10(x);
    } else if (P.subject == 9) {
        int32_t k = unitPosition(kFlows, P.unit);
        // An unlisted unit falls back to the preset m3/min, which also keeps the index below from
        // becoming -1.
        if (k == 0) k = 2;
        P.valueFactor = kFlowFactors[static_cast<size_t>(k - 1)];
        for (size_t e = 0; e < n; ++e) {
            if (!usable(v[e])) continue;
            if (P.valueFactor > 0.0f) {
                v[e] *= P.valueFactor;
            } else {
                // Flow per area in mm/a; an element without area has none.
                const double area = static_cast<double>(c.at(static_cast<int64_t>(e), 8)) *
                                    static_cast<double>(c.at(static_cast<int64_t>(e), 9));
                // From m3/s to a height per year, with the product of columns 8 and 9 as the area.
                // A flow of 0.001 on an element of 100 by 100 gives 3.15576e7 / 1e4 = 3155.76
                // mm/a.
                v[e] = area > 0.0 ? static_cast<float>(3.15576e10 * static_cast<double>(v[e]) / area) : kBlank;
            }
        }
    }
    // Reference height of a single field.
    const bool height = (P.subject >= 1 && P.subject <= 6) || P.subject == 20;
    // Applied to a single field only: in a difference the same offset would stand on both sides
    // and cancel. An offset of 0.15 turns a head of 50.00 into 49.85.
    if (height && c.secondName.empty() && P.referenceHeight != 0.0f)
        for (float& x : v)
            if (usable(x)) x -= P.referenceHeight;
    // formDifference clears P.headMap, so the groundwater step that follows runs for single head
    // fields only.
    if (!c.secondName.empty() && !formDifference(c, status)) return false;
    if (P.headMap && !groundwaterFree(c, status)) return false;
    return true;
}

bool groundwaterFree(Call& c, int32_t& status) {
    const size_t n = static_cast<size_t>(c.n);
    const std::span<float> v = c.values.first(n);
    const std::span<float> ref = c.companion.first(n);
    const OPTDLG::IsolineSettings& o = P.options;
    P.dryAreaSwitch = o.dryAreas;
    // The heads are compared with the stored base array if there is one and the kind is not 2,
    // otherwise with the bottom of each element. Either way the companion array is overwritten.
    if (o.dryAreaKind != 2 && MEMNR(ARR::divzmn) != 0) {
        if (!readElements(ARR::divzmn, ref, c.n, status)) return false;
    } else {
        for (size_t e = 0; e < n; ++e) ref[e] = c.at(static_cast<int64_t>(e), 7);
    }
    // Marked when dry areas are shown, else clamped for a dry-area kind.
    const bool clamp = o.dryAreaKind == 1 || o.dryAreaKind == 2;
    CONTOUR_NODES::dryElements(v, ref, P.referenceHeight,
                               o.dryAreas ? CONTOUR_NODES::DryRule::Mark
                                          : (clamp ? CONTOUR_NODES::DryRule::Clamp : CONTOUR_NODES::DryRule::Keep));
    return true;
}

namespace {

// d(e) = first(e) - second(e); blank when either is blank.
float difference(float first, float second) {
    // Only the negative side is tested, where the blank and the density dry marker lie. Without
    // the test, blank minus blank would give 0 and look like a real value.
    if (first < -kUsable || second < -kUsable) return kBlank;
    return first - second;
}

int32_t nearestWhole(float x) {
    // Keeps the conversion within 32 bits. NaN takes this branch as well and gives -2000000000,
    // which the range checks of the grid cell then reject.
    if (!(std::fabs(x) < 2.0e9f)) return x > 0 ? 2000000000 : -2000000000;
    return static_cast<int32_t>(std::lround(x));
}

// The time-dependent topology holds a refined (packed) element: no
// difference can be formed.
void refinedTopology() {
    const std::vector<std::string> lines = {"Differenzbildung nicht m\xF6glich,",
                                            "Zeitabh\xE4ngige Topologie mit lokaler Netzverfeinerung", "gefunden"};
    TLV::GRWMESSG(lines, 3, 1);
}

// The difference of the first field minus a second field that belongs to
// a per-time topology: the second field is carried onto the current
// elements through their cell key, one layer at a time. limitTop: the
// second value is limited to the top of its element. rows: the per-time
// element count; layers: the layers to walk.
bool timeDependent(Call& c, const std::string& perTime, int64_t rows, int32_t layers, bool limitTop,
                   int32_t& status) {
    const int64_t R = c.refinementMax + 1, C = c.columnMax, J = c.rowMax;
    // One grid holds a single layer: refinement number, column and row select the cell. Reusing it
    // for each layer keeps the memory need independent of the number of layers.
    const int64_t cells = R * std::max<int64_t>(C, 0) * std::max<int64_t>(J, 0);
    if (cells > static_cast<int64_t>(c.keyGrid.size())) {
        // Two 4-byte cells make one word of 8 bytes: 1001 missing cells are passed on as -501
        // words.
        shortage(-(cells - static_cast<int64_t>(c.keyGrid.size()) + 1) / 2, status);
        return false;
    }
    // The grid cell of a key; -1 outside the grid.
    auto cell = [&](const Call& t, int64_t e) -> int64_t {
        const int32_t r = nearestWhole(t.at(e, 1)), i = nearestWhole(t.at(e, 2)), j = nearestWhole(t.at(e, 3));
        if (r < 0 || r >= R || i < 1 || i > C || j < 1 || j > J) return -1;
        // The refinement number runs fastest, then the column, then the row. With R = 2 and C = 10
        // the key r = 1, i = 3, j = 2 gives 1 + 2 * (2 + 10) = 25.
        return r + R * ((i - 1) + C * (j - 1));
    };
    const std::span<float> grid = c.keyGrid.first(static_cast<size_t>(cells));
    for (int32_t L = 1; L <= layers; ++L) {
        // Cells that no element of the second field fills stay blank, and so does the difference
        // there. Without this reset, values of the previous layer would show through.
        std::fill(grid.begin(), grid.end(), kBlank);
        int64_t m = 0;
        // Both topologies share the one array c.topology, so they are read in turn for each layer.
        // The per-time one comes first to fill the grid; the current one follows and is in place
        // again when the layer is done.
        if (!readTopology(c, perTime, m, status)) return false;
        for (int64_t k = 0; k < rows; ++k) {
            if (c.at(k, 1) < 0.0f) {
                refinedTopology();
                return false;
            }
            if (nearestWhole(c.at(k, 4)) != L) continue;
            const int64_t g = cell(c, k);
            if (g < 0) continue;
            float second = kBlank;
            if (c.at(k, 10) > kAbsent) {
                // The companion array is in the order of the per-time topology, so k indexes both.
                // The grid is what carries its values over to the order of the current elements.
                second = c.companion[static_cast<size_t>(k)];
                if (limitTop) second = std::min(second, c.at(k, 7) + c.at(k, 10));
            }
            grid[static_cast<size_t>(g)] = second;
        }
        int64_t n = 0;
        if (!readTopology(c, ARR::topology, n, status)) return false;
        for (int64_t e = 0; e < c.n; ++e) {
            if (c.at(e, 1) < 0.0f) {
                refinedTopology();
                return false;
            }
            if (nearestWhole(c.at(e, 4)) != L) continue;
            const int64_t g = cell(c, e);
            float& first = c.values[static_cast<size_t>(e)];
            // An element belongs to one layer and is therefore reduced only once, although the
            // loop meets it in each round.
            first = difference(first, g < 0 ? kBlank : grid[static_cast<size_t>(g)]);
        }
    }
    return true;
}

// The element count of the per-time topology, -1 when there is none.
int64_t perTimeRows(const std::string& perTime) {
    const int32_t index = MEMNR(perTime);
    if (index == 0) return -1;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    return status != 0 ? -1 : std::max(d2, 0);
}

void differentLength() {
    TLV::DAFFIRM(INSTALL.language == 1 ? "The topologies to be compared have a different length!"
                                       : "Die zu vergleichenden Topologien haben eine unterschiedliche L\xE4nge!",
                 1);
}

}  // namespace

// Subtracts the second field from c.values in place. The kind of the second name decides how its
// values are obtained and becomes the subject of the map; a name without a known prefix leaves the
// subject of the first field.
bool formDifference(Call& c, int32_t& status) {
    P.headMap = false;
    P.gaugeArray = ARR::isosaver;
    const std::string& second = c.secondName;
    int32_t kind = P.subject;
    const std::string two = chars(second, 1, 2);
    if (two == "h_" || two == "hc" || two == "hm" || two == "hq") kind = 1;
    else if (two == "ho") kind = 2;
    else if (two == "he") kind = 20;
    else if (two == "zu") kind = 3;
    else if (two == "zo") kind = 4;
    else if (two == "zs") kind = 5;
    else if (second.substr(0, std::min<size_t>(6, second.size())) == ARR::pavgel) kind = 6;
    P.subject = kind;
    const size_t n = static_cast<size_t>(c.n);
    const std::span<float> v = c.values.first(n);
    const std::span<float> comp = c.companion.first(n);
    auto top = [&](size_t e) { return c.at(static_cast<int64_t>(e), 7) + c.at(static_cast<int64_t>(e), 10); };
    auto thick = [&](size_t e) { return c.at(static_cast<int64_t>(e), 10); };
    switch (kind) {
        case 1:
        case 2: {
            const std::string head = kind == 1 ? second : limitedHeadArray(second);
            const std::string perTime = storeName("to", head);
            const int64_t m = perTimeRows(perTime);
            if (kind == 1) P.headDifference = true;
            // Without a per-time topology both fields follow the current elements and can be
            // subtracted entry by entry.
            if (m < 0) {
                if (!readElements(head, comp, c.n, status)) return false;
                for (size_t e = 0; e < n; ++e)
                    v[e] = difference(v[e], kind == 1 ? comp[e] : std::min(comp[e], top(e)));
                return true;
            }
            // A per-time topology of another length cannot be matched
            // (heads); one that does not fit the arrays cannot be read.
            if ((kind == 1 && m != c.n) || m > c.n) {
                differentLength();
                return false;
            }
            if (!readElements(head, c.companion, m, status)) return false;
            // The companion array now holds m values in per-time order, as timeDependent expects.
            // Heads walk the layers of the main grid, limited heads all layers up to layerMax.
            return timeDependent(c, perTime, m, kind == 1 ? c.mainLayers : c.layerMax, kind == 2, status);
        }
        case 3:
        case 4:
            for (size_t e = 0; e < n; ++e) {
                comp[e] = thick(e) > kAbsent ? (kind == 3 ? c.at(static_cast<int64_t>(e), 7) : top(e)) : kBlank;
                v[e] = difference(v[e], comp[e]);
            }
            // Top minus bottom is a thickness, which is marked as additive like the volume flows.
            if (kind == 3 && chars(c.fieldName, 1, 2) == "zo") P.additiveField = true;
            return true;
        case 5:
            if (!readElements(ARR::divzmn, comp, c.n, status)) return false;
            for (size_t e = 0; e < n; ++e) {
                if (thick(e) < kAbsent) comp[e] = kBlank;
                v[e] = difference(v[e], comp[e]);
            }
            return true;
        case 6:
            if (!readElements(ARR::pavgel, comp, c.n, status)) return false;
            for (size_t e = 0; e < n; ++e) {
                // Here the first value of an absent element is blanked instead of the second;
                // difference returns blank for either.
                if (thick(e) < kAbsent) v[e] = kBlank;
                v[e] = difference(v[e], comp[e]);
            }
            return true;
        default:
            // No difference for the other kinds: the first field stays.
            return true;
    }
}

}  // namespace GEOISOL::PIPE
