// The wells, boundary-condition, data-point and observation-well overlay of
// a contour map, and the lake-level table of the residual lakes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/boundary_coordinates.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/contours/contour_options.h"
#include "foundation/base/fixedtext.h"
#include "engine/flow/flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "linegraphics.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "engine/output/output_rivers.h"
#include "overlay_layer.h"
#include "foundation/base/routine.h"
#include "foundation/base/state_text.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "engine/input/well_geometry.h"

using MESSSTELLEN::PEGSTAMM;
using MESSSTELLEN::T_PEGSTAMM;

// The shared count of observation wells drawn at the last contour output.
int32_t OBSERVATION_WELLS_DRAWN = 0;

namespace {

// Missing values are stored as -1e38, and anything below this mark is taken as missing. The
// distance between the two keeps the test independent of float rounding.
constexpr float kNoValueMark = -5.0e37f;

// The main-grid layer of a volume from its packed cell key.
int32_t mainLayer(int32_t key) {
    // Inside a magnifier several fine layers make up one main layer. With kteil 2 and k1 3, fine
    // layer 4 gives (4 - 1) / 2 + 3 = 4 in whole numbers. A grid number without a magnifier record
    // returns the layer unchanged.
    int32_t m = 0, column = 0, row = 0, layer = 0;
    INDEXPK(2, key, m, column, row, layer);
    if (m >= 1 && m <= MAGNIFIERS.count) {
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(m)];
        layer = (layer - 1) / std::max(r.kteil, 1) + r.k1;
    }
    return layer;
}

bool english() {
    return INSTALL.language == 1;
}

// A measured value text: the marker in its 10th character (escape as a
// blank) and the number read with that character blanked.
void measured(const std::string& text, char& marker, float& value, bool& ok) {
    // The tenth character is taken out before the number is read, since it would otherwise be part
    // of the number. A text of 12.5 with < in the tenth place gives the value 12.5 and the marker
    // <.
    std::string t = FIXEDTEXT::fit(text, 10);
    marker = t[9] == '\x1b' ? ' ' : t[9];
    t[9] = ' ';
    int32_t flag = 0;
    value = 0.0f;
    GEOREA(t, value, flag);
    ok = flag == 0;
}

// What the steps of the overlay share: the job's options and cells, the
// run's heads, flows and index arrays, and the layer file.
struct OverlayRun {
    // The references point to variables of ISOPEWI, which builds this record and outlives it. All
    // steps report through the same status and write to the same layer file, so their order is the
    // order in the file.
    ContourJobData& job;
    int32_t& status;
    MEMORYMOD::Binding& bind;
    OverlayLayer& layer;
    const ContourOptions& o;
    // Nodes are numbered through: first the nb boundary conditions, then the nw wells, then the nl
    // lakes. Well w is therefore found in the head and flow arrays at nb + w.
    int32_t nb = 0, nw = 0, nl = 0;
    std::span<const float> sovh{}, sovhr{}, sovvr{};
    std::span<const int32_t> divizu{}, bgvnrb{}, bgvinl{}, ravinr{};
    double flowFactor = 1.0;
    float offset = 0.0f;
    bool en = false;

    // Volume numbers count from 1. A negative word marks a contoured cell, and a number outside
    // the cells gives 1, so that the tests for contoured cells turn it down.
    int32_t layerWord(int32_t v) const {
        return v >= 1 && static_cast<size_t>(v) <= job.cells.size() ? job.cells[static_cast<size_t>(v - 1)].layer : 1;
    }
    // A number out of range, or an absent array, gives the missing value instead of an access
    // outside the span.
    float hr(int32_t k) const {
        return k >= 1 && static_cast<size_t>(k) <= sovhr.size() ? sovhr[static_cast<size_t>(k - 1)] : -1e38f;
    }
    float vr(int32_t k) const {
        return k >= 1 && static_cast<size_t>(k) <= sovvr.size() ? sovvr[static_cast<size_t>(k - 1)] : -1e38f;
    }
};

struct Well {
    // Layer 0 means the well is not drawn; wellsFirstPass sets at least 1 for the others.
    int32_t layer = 0, points = 0;
    float head = 0.0f, rate = 0.0f;
};

// 1. Wells, first pass: the layer, head and rate of each well in action,
// and the points of its path.
std::vector<Well> wellsFirstPass(const OverlayRun& r, bool wellRecords) {
    std::vector<Well> wells(static_cast<size_t>(std::max(r.nw, 0)));
    // The volumes of all wells follow one another in bgvinl, and s is where the current well
    // begins, counted from 1. With counts 3 and 2 the second well begins at 4.
    int32_t s = 1;
    for (int32_t w = 1; w <= r.nw && wellRecords; ++w) {
        Well& well = wells[static_cast<size_t>(w - 1)];
        const WellGeometry& g = WELL_GEOMETRY.records[static_cast<size_t>(w - 1)];
        const int32_t count = static_cast<size_t>(w) <= r.bgvnrb.size() ? r.bgvnrb[static_cast<size_t>(w - 1)] : 0;
        const int32_t code = static_cast<size_t>(w) <= FLOW_STATE.nodeStates.size() ? FLOW_STATE.nodeStates[static_cast<size_t>(w - 1)] : 0;
        // Only wells with a state above 1 are looked at; the others keep layer 0 and are skipped
        // when drawing.
        if (code > 1) {
            const int32_t bound = g.path == 1 ? kWellPoints : 1;
            well.points = g.path == 1 ? 10 : 1;
            for (int32_t i = 0; i < bound; ++i) {
                // Point 0 is the place of the symbol and the path starts at point 1, so the number
                // of path points is one less than the index of the first missing one's predecessor
                // count: a gap at index 4 leaves points 1 to 3.
                if (g.x[static_cast<size_t>(i)] < kNoValueMark) {
                    well.points = i - 1;
                    break;
                }
                // The volumes are searched once, at point 0. Later rounds of the loop serve only
                // to find the end of the path.
                if (i != 0) continue;
                for (int32_t e = s; e < s + count; ++e) {
                    if (e < 1 || static_cast<size_t>(e) > r.bgvinl.size()) break;
                    const int32_t v = r.bgvinl[static_cast<size_t>(e - 1)];
                    // The first contoured volume decides the main layer. If there is none, the
                    // well stays undrawn.
                    if (r.layerWord(v) >= 0) continue;
                    const int32_t key = v >= 1 && static_cast<size_t>(v) <= r.divizu.size() ? r.divizu[static_cast<size_t>(v - 1)] : 0;
                    well.layer = std::max(mainLayer(key), 1);
                    well.head = hundredths(r.hr(r.nb + w));
                    well.rate = static_cast<float>(r.vr(r.nb + w) * r.flowFactor);
                    break;
                }
            }
        }
        // This happens for wells out of action too, otherwise the following wells would read the
        // volumes of their predecessors.
        s += std::max(count, 0);
    }
    return wells;
}

// 3. Wells: the path line and the symbol with the rate.
bool wellsLayer(OverlayRun& r, const std::vector<Well>& wells, bool wellRecords) {
    int32_t& status = r.status;
    for (int32_t w = 1; w <= r.nw && wellRecords; ++w) {
        const Well& well = wells[static_cast<size_t>(w - 1)];
        if (well.layer <= 0) continue;
        const WellGeometry& g = WELL_GEOMETRY.records[static_cast<size_t>(w - 1)];
        r.layer.title(r.en ? "Filter wells" : "Brunnen", status);
        if (status > 0) return false;
        // The path is drawn as a line through points 1 to points, without point 0. A well with a
        // single point gets just its symbol.
        if (well.points > 1) {
            std::vector<double> x, y;
            for (int32_t i = 1; i <= well.points; ++i) {
                x.push_back(g.x[static_cast<size_t>(i)]);
                y.push_back(g.y[static_cast<size_t>(i)]);
            }
            if (!r.layer.element(well.points, 4, -1e38f, 4, 1, 0, " ", x.data(), y.data(), status)) return false;
        }
        float rate = well.rate;
        // Tiny rates count as zero, so label and symbol agree. The sign then picks the type: 7 for
        // negative, 11 for zero and 8 for positive.
        if (std::fabs(rate) < 1.0e-4f) rate = 0.0f;
        const int32_t type = rate < 0.0f ? 7 : (rate == 0.0f ? 11 : 8);
        if (!r.layer.symbol({labelText(rate)}, well.head, 4, type, FIXEDTEXT::trimRight(g.name), g.x[0], g.y[0], status))
            return false;
    }
    return true;
}

// 4. Boundary conditions with their head and flow.
bool boundaryConditions(OverlayRun& r) {
    int32_t& status = r.status;
    const bool boundaryRecords = BOUNDARY_COORDINATES.allocated && r.nb > 0;
    for (int32_t b = 1; b <= r.nb && boundaryRecords; ++b) {
        if (static_cast<size_t>(b) > BOUNDARY_COORDINATES.records.size()) break;
        const BoundaryCoordinate& c = BOUNDARY_COORDINATES.records[static_cast<size_t>(b - 1)];
        // Records without a name are not drawn, nor are those whose volume is missing or not
        // contoured.
        if (FIXEDTEXT::isBlank(c.name)) continue;
        const int32_t v = static_cast<size_t>(b) <= r.ravinr.size() ? r.ravinr[static_cast<size_t>(b - 1)] : 0;
        if (v < 1 || r.layerWord(v) >= 0) continue;
        float h = r.hr(b), q = r.vr(b);
        // If either value is missing both become zero, and the next line drops the condition. It
        // is equally dropped when head and flow are truly both zero.
        if (h < kNoValueMark || q < kNoValueMark) h = q = 0.0f;
        if (h == 0.0f && q == 0.0f) continue;
        if (!r.layer.title(r.en ? "boundary conditions" : "Randbedingungen", status)) return false;
        h = hundredths(h);
        q = static_cast<float>(q * r.flowFactor);
        // The limit is applied after the conversion, so it refers to the unit of the label.
        if (std::fabs(q) < 1.0e-4f) q = 0.0f;
        const int32_t type = q > 0.0f ? 23 : (q == 0.0f ? 10 : 22);
        if (!r.layer.symbol({labelText(q)}, h, 4, type, FIXEDTEXT::trimRight(c.name), c.x, c.y, status)) return false;
    }
    return true;
}

// 5. Data points.
bool dataPoints(OverlayRun& r) {
    int32_t& status = r.status;
    // True means no failure: with the option off or no stored points there is simply nothing to
    // draw.
    if (!(r.o.showDatabase && MEMNR(ARR::isodat) != 0)) return true;
    const auto isodat = r.bind.view<const double>(ARR::isodat);
    if (!r.bind.ok()) return false;
    // Each point takes four doubles: x, y, value and width. An incomplete group at the end is
    // ignored.
    for (size_t k = 0; k + 4 <= isodat.size(); k += 4) {
        // The contour map stored reals of its cells as doubles.
        auto v = static_cast<float>(isodat[k + 2]);
        const double x = isodat[k], y = isodat[k + 1], w = isodat[k + 3];
        if (std::fabs(v) >= 1.0e35f) continue;
        // Only values between 0.1 and 999 in magnitude are shortened, so that small values keep
        // their digits. Points whose label comes out as plain 0 are left out further down.
        if (std::fabs(v) > 0.1f && std::fabs(v) < 999.0f) v = hundredths(v);
        const std::string text = labelText(v);
        if (FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text)) == "0") continue;
        if (!r.layer.title("database", status)) return false;
        // The label is placed on a horizontal line centred on the point. With x 100 and width 10
        // it runs from 95 to 105.
        const double px[2] = {x - w / 2.0, x + w / 2.0}, py[2] = {y, y};
        if (!r.layer.element(2, -1, 1.0e38f, 1, 0, 3, text, px, py, status)) return false;
    }
    return true;
}

// The observation wells of steps 6 to 11: their texts (4 slots of 10
// characters each), the time window around the output time and what a
// well's value is computed from.
struct Gauges {
    OverlayRun& r;
    const std::vector<T_PEGSTAMM>& points = PEGSTAMM.record;
    // The texts of all wells stand in one string, 40 characters for each. Slots 1 and 2 hold date
    // and value for heads, slots 3 and 4 the same for flows.
    std::string texts{};
    float now = 0.0f, half = 0.0f;
    int32_t np = 0;

    // Slot and well count from 1. Slot 2 of well 3 starts at 40 * 2 + 10 = 90.
    std::string pasci(int32_t slot, int32_t k) const {
        return texts.substr(40 * static_cast<size_t>(k - 1) + 10 * static_cast<size_t>(slot - 1), 10);
    }
    // A blank date is never inside the window, and both ends of the window belong to it. The date
    // is copied because GEODAT gets a modifiable string.
    bool inWindow(const std::string& d) const {
        if (FIXEDTEXT::isBlank(d)) return false;
        std::string t = d;
        float time = 0.0f;
        GEODAT(t, time, 1);
        return time >= now - half && time <= now + half;
    }
    // Whether the well lies in a contoured cell (of its volume, its
    // boundary node or one of its well's cells).
    bool passes(const T_PEGSTAMM& p, bool beyondPasses) const {
        // A positive number is a volume and a negative one a node. With 10 boundary conditions,
        // -12 is node 12 and thus the second well.
        const int32_t v = p.volumes[0];
        if (v >= 1) return r.layerWord(v) <= 0;
        if (-v <= r.nb) {
            const int32_t e = static_cast<size_t>(-v) <= r.ravinr.size() ? r.ravinr[static_cast<size_t>(-v - 1)] : 0;
            return r.layerWord(e) <= 0;
        }
        const int32_t j = -v - r.nb;
        // Numbers beyond the wells and lakes have no volumes to test, so the caller decides:
        // measuredWells leaves them out, the two boundary steps let them through.
        if (j > r.nw + r.nl) return beyondPasses;
        // The start of the node's volumes is the sum of the counts before it, as in
        // wellsFirstPass. One contoured volume is enough for the well to pass.
        int32_t first = 1;
        for (int32_t i = 1; i < j && static_cast<size_t>(i) <= r.bgvnrb.size(); ++i) first += r.bgvnrb[static_cast<size_t>(i - 1)];
        const int32_t count = static_cast<size_t>(j) <= r.bgvnrb.size() ? r.bgvnrb[static_cast<size_t>(j - 1)] : 0;
        for (int32_t e = first; e < first + count && static_cast<size_t>(e) <= r.bgvinl.size(); ++e)
            if (r.layerWord(r.bgvinl[static_cast<size_t>(e - 1)]) < 0) return true;
        return false;
    }
    float head(int32_t v) const {
        return v >= 1 && static_cast<size_t>(v) <= r.sovh.size() ? r.sovh[static_cast<size_t>(v - 1)] : -1e38f;
    }
    // The value is the weighted sum of the heads of up to three volumes. Weights 0.25 and 0.75
    // with heads 10 and 12 give 2.5 + 9 = 11.5. A single missing head makes the whole result
    // missing, since a partial sum would look like a real value.
    float computed(const T_PEGSTAMM& p, bool inclusive) const {
        const std::span<const CellRecord> cells = r.job.cells;
        double sum = 0.0;
        for (int32_t i = 0; i < std::clamp(p.count, 0, 3); ++i) {
            const int32_t v = p.volumes[static_cast<size_t>(i)];
            float h = head(v);
            if (std::fabs(h) >= 5.0e37f) return -1e38f;
            // When dry areas are shown, a head below the cell bottom is raised to it. The bottom
            // is reduced by the datum shift first, to compare like with like.
            if (r.o.showDryAreas && v >= 1 && static_cast<size_t>(v) <= cells.size())
                h = std::max(h, cells[static_cast<size_t>(v - 1)].bottom() - r.offset);
            sum += static_cast<double>(p.weights[static_cast<size_t>(i)]) * h;
        }
        auto value = static_cast<float>(sum);
        const float a = std::fabs(value);
        // The inclusive flag matters for a magnitude of exactly 999 alone: it decides whether that
        // value is still shortened.
        if (a > 0.1f && (inclusive ? a <= 999.0f : a < 999.0f)) value = hundredths(value);
        return value;
    }
    // The number counts from 1 and picks the title row; the language picks the column.
    bool title(int32_t t) {
        static constexpr const char* kTitles[5][2] = {{"Messstellen", "Observation wells"},
                                                      {"Schutzziele", "Protection goals"},
                                                      {"RB-Messstellen (H)", "BC-Observation wells (H)"},
                                                      {"RB-Messstellen (Q)", "BC-Observation wells (Q)"},
                                                      {"Messstellen ohne Messwert", "Observation wells w/o value"}};
        return r.layer.title(kTitles[t - 1][r.en ? 1 : 0], r.status);
    }
};

// 7. Protection goals, those above their goal first.
bool protectionGoals(Gauges& g) {
    const OverlayRun& r = g.r;
    const std::span<const CellRecord> cells = r.job.cells;
    // The goals are collected first because they are drawn in two passes over the same list.
    struct Goal {
        const T_PEGSTAMM* p;
        float value, goal;
    };
    std::vector<Goal> goals;
    for (int32_t k = 1; k <= g.np; ++k) {
        const T_PEGSTAMM& p = g.points[static_cast<size_t>(k - 1)];
        // Kinds below -1 are the protection goals. They need a first volume in a contoured cell
        // and a date inside the window.
        if (p.kind >= -1 || r.layerWord(p.volumes[0]) > 0 || !g.inWindow(g.pasci(1, k))) continue;
        const int32_t v = p.volumes[0];
        // When dry areas are shown, a goal is left out unless the head lies above the bottom of
        // its cell.
        if (r.o.showDryAreas && v >= 1 && static_cast<size_t>(v) <= cells.size() &&
            !(cells[static_cast<size_t>(v - 1)].bottom() - r.offset < g.head(v)))
            continue;
        const float value = g.computed(p, false);
        if (value < kNoValueMark) continue;
        char marker = ' ';
        float goal = 0.0f;
        bool ok = false;
        measured(g.pasci(2, k), marker, goal, ok);
        // Value and goal are shortened before they are compared, so differences lost in this step
        // do not count as exceeding. At most 10000 goals are kept.
        if (goals.size() < 10000) goals.push_back({&p, hundredths(value), hundredths(goal - r.offset)});
    }
    for (int32_t pass = 1; pass <= 2; ++pass)
        for (const Goal& goal : goals) {
            // The first pass takes values above their goal and draws them in colour 2, the second
            // takes the rest, equal values included, in colour 1.
            if ((goal.value > goal.goal) != (pass == 1)) continue;
            if (!g.title(2) || !g.r.layer.symbol({labelText(goal.goal)}, goal.value, pass == 1 ? 2 : 1, 10,
                                                 goal.p->name, goal.p->x, goal.p->y, g.r.status))
                return false;
        }
    return true;
}

// 8. Observation wells with their measured value, coloured by the
// difference to the computed one.
bool measuredWells(Gauges& g) {
    const OverlayRun& r = g.r;
    const ContourOptions& o = r.o;
    // The count starts anew with this step and is continued by ISOPEWI for the wells without a
    // measured value.
    OBSERVATION_WELLS_DRAWN = 0;
    for (int32_t k = 1; k <= g.np; ++k) {
        const T_PEGSTAMM& p = g.points[static_cast<size_t>(k - 1)];
        if ((p.kind != -1 && p.kind != 0) || !g.passes(p, false) || !g.inWindow(g.pasci(1, k))) continue;
        ++OBSERVATION_WELLS_DRAWN;
        const float value = g.computed(p, false);
        const std::string d = g.pasci(1, k);
        char marker = ' ';
        float m = 0.0f;
        bool ok = false;
        measured(g.pasci(2, k), marker, m, ok);
        // The measured value is brought to the map's datum here, before it is labelled and
        // compared with the computed one.
        m -= r.offset;
        std::vector<std::string> lines;
        int32_t colour = 1;
        // Without a computed value there is nothing to compare, so the colour stays 1 and the text
        // <zu takes the first line.
        if (value < kNoValueMark) {
            lines = {"<zu", d, labelText(m)};
        } else {
            std::string text = FIXEDTEXT::trimRight(labelText(m));
            if (marker != ' ') text += marker;
            lines = {d, text};
            // A marker comes before the tolerance test. With tolerance 0.5 and measured 10, a
            // computed 9.4 gives colour 2, 10.6 gives 4, and 10.5 stays at 1. A tolerance of 0
            // switches the comparison off.
            if (marker != ' ')
                colour = 9;
            else if (o.wellTolerance != 0.0f && value < m - o.wellTolerance)
                colour = 2;
            else if (o.wellTolerance != 0.0f && value > m + o.wellTolerance)
                colour = 4;
        }
        if (!g.title(1) || !g.r.layer.symbol(lines, value, colour, 10, p.name, p.x, p.y, g.r.status)) return false;
    }
    return true;
}

// 10. Boundary observation wells (H).
bool boundaryHeads(Gauges& g) {
    const OverlayRun& r = g.r;
    for (int32_t k = 1; k <= g.np; ++k) {
        const T_PEGSTAMM& p = g.points[static_cast<size_t>(k - 1)];
        if (p.kind <= 0 || !g.passes(p, true) || !g.inWindow(g.pasci(1, k))) continue;
        // The node number is stored negative, so its sign is turned to look up the head.
        float value = r.hr(-p.volumes[0]);
        // A missing value is not shifted, so it stays recognisable as missing.
        if (value > kNoValueMark) value -= r.offset;
        if (std::fabs(value) > 0.1f && std::fabs(value) < 999.0f) value = hundredths(value);
        char marker = ' ';
        float m = 0.0f;
        bool ok = false;
        measured(g.pasci(2, k), marker, m, ok);
        std::string text = FIXEDTEXT::trimRight(labelText(m - r.offset));
        if (marker != ' ') text += marker;
        if (!g.title(3) || !g.r.layer.symbol({g.pasci(1, k), text}, value, 7, 18, p.name, p.x, p.y, g.r.status))
            return false;
    }
    return true;
}

// 11. Boundary observation wells (Q), from the saved gauge rows.
bool boundaryFlows(Gauges& g) {
    OverlayRun& r = g.r;
    std::vector<std::pair<float, float>> saved;
    if (MEMNR(ARR::isosave) != 0) {
        const auto rows = r.bind.view<const float>(ARR::isosave);
        if (!r.bind.ok()) return false;
        // The saved rows differ in length: 12 values for one tagged rand, 4 for one with a missing
        // or zero second value, 8 otherwise. Only the rows with a zero there are collected, as
        // pairs of their third and fourth values. A wrong step would misread all rows after it.
        for (size_t i = 0; i + 4 <= rows.size();) {
            std::array<int32_t, 1> word{};
            // The fourth value may hold four characters instead of a number. Its bytes are copied
            // unchanged into an integer, from which MOVITC makes the text.
            std::memcpy(&word[0], &rows[i + 3], 4);
            std::string tag;
            MOVITC(word, tag, 4);
            if (tag == "rand") {
                i += 12;
            } else if (rows[i + 1] < kNoValueMark) {
                i += 4;
            } else if (rows[i + 1] == 0.0f) {
                saved.emplace_back(rows[i + 2], rows[i + 3]);
                i += 4;
            } else {
                i += 8;
            }
        }
    }
    for (int32_t k = 1; k <= g.np; ++k) {
        const T_PEGSTAMM& p = g.points[static_cast<size_t>(k - 1)];
        // Flows have their own date in slot 3, so a well may appear here although its head in slot
        // 1 is outside the window, and the other way round.
        if (p.kind != 2 || !g.passes(p, true) || !g.inWindow(g.pasci(3, k))) continue;
        const int32_t b = -p.volumes[0];
        float value = -1e38f;
        for (size_t i = 0; i + 1 < saved.size(); ++i) {
            // Two neighbouring pairs must both carry the node number, and the value comes from the
            // second. Pairs (5, 1.0) and (5, 2.5) give 2.5 for node 5. Without such a match the
            // value stays missing.
            if (std::lround(saved[i].first) == b && std::lround(saved[i + 1].first) == b) {
                value = saved[i + 1].second;
                if (std::fabs(value) < 1.0e-6f) value = 0.0f;
                break;
            }
        }
        std::string q = g.pasci(4, k);
        // The tenth character is blanked so that it does not disturb the number; unlike for heads,
        // it is not shown.
        q[9] = ' ';
        float m = 0.0f;
        int32_t flag = 0;
        GEOREA(q, m, flag);
        if (!g.title(4) || !r.layer.symbol({g.pasci(3, k), labelText(m)}, value, 89, 11, p.name, p.x, p.y, r.status))
            return false;
    }
    return true;
}

}  // namespace

void ISOPEWI(ContourJobData& job, int32_t& status) {
    status = 0;
    const ContourOptions& o = *job.options;
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isopewi");
    };
    // The requests share this binding and are checked once after the last of them. Only sovh is
    // requested through view; the steps check the range of the optional spans before they read
    // them.
    MEMORYMOD::Binding bind(status);
    const auto sovh = bind.view<const float>(ARR::sovh);
    const auto sovhr = bind.optional<const float>(ARR::sovhr);
    const auto sovvr = bind.optional<const float>(ARR::sovvr);
    const auto divizu = bind.optional<const int32_t>(ARR::divizu);
    const auto bgvnrb = bind.optional<const int32_t>(ARR::bgvnrb);
    const auto bgvinl = bind.optional<const int32_t>(ARR::bgvinl);
    const auto ravinr = bind.optional<const int32_t>(ARR::ravinr);
    if (!bind.ok()) return fail();
    // 2. The layer file.
    OverlayLayer layer(job.tempFolder + INSTALL.pathSeparator + "jso.peg", false);
    OverlayRun r{.job = job, .status = status, .bind = bind, .layer = layer, .o = o};
    r.nb = c.ns;
    r.nw = c.nw;
    r.nl = c.nl;
    r.sovh = sovh;
    r.sovhr = sovhr;
    r.sovvr = sovvr;
    r.divizu = divizu;
    r.bgvnrb = bgvnrb;
    r.bgvinl = bgvinl;
    r.ravinr = ravinr;
    r.flowFactor = listingFlowUnit().factor;
    r.offset = o.datumShift;
    r.en = english();
    // 1. Wells, first pass; 3. wells; 4. boundary conditions; 5. data points.
    const bool wellRecords =
        WELL_GEOMETRY.allocated && WELL_GEOMETRY.records.size() >= static_cast<size_t>(std::max(r.nw, 0));
    const std::vector<Well> wells = wellsFirstPass(r, wellRecords);
    // The steps run from left to right and stop at the first that fails, so this line also fixes
    // the order of the symbols in the layer file.
    if (!wellsLayer(r, wells, wellRecords) || !boundaryConditions(r) || !dataPoints(r)) return fail();
    // 6. Observation wells.
    const int32_t pasciIndex = MEMNR(ARR::pasci);
    Gauges g{.r = r};
    // The date also acts as a switch: it stays blank unless there are wells, measured values are
    // wanted and their texts are stored. Steps 6 to 11 are then skipped and the file is just
    // closed.
    std::string date(10, ' ');
    g.now = outputModelTime();
    if (PEGSTAMM.allocated && !g.points.empty() && o.showMeasured && pasciIndex != 0) GEODAT(date, g.now, 2);
    if (!FIXEDTEXT::isBlank(date)) {
        g.np = static_cast<int32_t>(g.points.size());
        g.texts.assign(40 * g.points.size(), ' ');
        MEMRC2(pasciIndex, g.texts, 1, 4, 1, g.np, status);
        if (status > 0) return fail();
        // This is half the window, applied before and after the output time. An interval of 1
        // makes the whole window 63072000 wide.
        g.half = 31536000.0f * o.wellInterval;
        std::vector<int32_t> without;
        int32_t counted = 0;
        // The wells are split by their head date. Those outside the window are remembered only if
        // the option asks for them; if both groups are empty, steps 7 to 11 are passed over.
        for (int32_t k = 1; k <= g.np; ++k) {
            if (g.inWindow(g.pasci(1, k)))
                ++counted;
            else if (o.showWellsWithoutValue)
                without.push_back(k);
        }
        if (counted > 0 || !without.empty()) {
            // 7. Protection goals; 8. observation wells.
            if (!protectionGoals(g) || !measuredWells(g)) return fail();
            // 9. Observation wells without value.
            for (int32_t k : without) {
                const T_PEGSTAMM& p = g.points[static_cast<size_t>(k - 1)];
                // Here the first volume alone decides. A well tied to a node has a negative number
                // there, for which layerWord gives 1, so it is not drawn in this step.
                if ((p.kind != -1 && p.kind != 0) || r.layerWord(p.volumes[0]) > 0) continue;
                ++OBSERVATION_WELLS_DRAWN;
                const float value = g.computed(p, true);
                const std::string line = value < kNoValueMark ? "<zu" : (r.en ? "computed" : "berechnet");
                if (!g.title(5) || !layer.symbol({line}, value, 15, 10, p.name, p.x, p.y, status)) {
                    if (status <= 0) status = 4;
                    return CATERR("isopew");
                }
            }
            // 10-11. Boundary observation wells (H) and (Q).
            if (!boundaryHeads(g) || !boundaryFlows(g)) return fail();
        }
    }
    // 12.
    if (!layer.close(status)) return fail();
    status = 0;
}

// The table has one entry for each lake and layer, all lakes of layer 1 first. With no lakes it
// comes back empty and layers is left untouched.
void ISOREST(std::vector<LakeLevel>& table, int32_t& lakes, int32_t& layers, int32_t& status) {
    status = 0;
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    lakes = c.nl;
    table.clear();
    if (lakes < 1) return;
    MEMORYMOD::Binding bind(status);
    const auto sovhr = bind.optional<const float>(ARR::sovhr);
    const auto bgvnrb = bind.view<const int32_t>(ARR::bgvnrb);
    const auto bgvinl = bind.view<const int32_t>(ARR::bgvinl);
    const auto divizu = bind.view<const int32_t>(ARR::divizu);
    if (!bind.ok()) return CATERR("isorest");
    // The model's layers: the deepest main-grid layer of any volume.
    layers = 1;
    for (const int32_t key : divizu) layers = std::max(layers, mainLayer(key));
    const int32_t names = MEMNR(ARR::georbn);
    table.assign(static_cast<size_t>(lakes) * static_cast<size_t>(layers), LakeLevel{});
    int32_t first = 1;
    // The volumes of the lakes follow those of the wells in bgvinl, so the start is moved past all
    // well counts.
    for (int32_t w = 1; w <= c.nw && static_cast<size_t>(w) <= bgvnrb.size(); ++w) first += bgvnrb[static_cast<size_t>(w - 1)];
    for (int32_t h = 1; h <= lakes; ++h) {
        std::string name(12, ' ');
        // Lakes come last in the node numbering, after boundary conditions and wells. The node
        // states and volume counts leave out the boundary conditions, which is why they are read
        // at nw + h instead.
        const int32_t position = c.ns + c.nw + h;
        if (names != 0) MEMRC1(names, name, position, position, status);
        if (status > 0) return CATERR("isorest");
        const size_t node = static_cast<size_t>(c.nw + h - 1);
        const int32_t code = node < FLOW_STATE.nodeStates.size() ? FLOW_STATE.nodeStates[node] : 0;
        // The extra element allows layers to be used as an index from 1.
        std::vector<bool> flagged(static_cast<size_t>(layers) + 1, false);
        const int32_t count = static_cast<size_t>(c.nw + h) <= bgvnrb.size() ? bgvnrb[node] : 0;
        for (int32_t e = first; e < first + count && static_cast<size_t>(e) <= bgvinl.size(); ++e) {
            const int32_t v = bgvinl[static_cast<size_t>(e - 1)];
            if (v < 1 || static_cast<size_t>(v) > divizu.size()) continue;
            const int32_t L = mainLayer(divizu[static_cast<size_t>(v - 1)]);
            if (L >= 1 && L <= layers) flagged[static_cast<size_t>(L)] = true;
        }
        first += std::max(count, 0);
        const size_t at = static_cast<size_t>(c.ns + c.nw + h - 1);
        for (int32_t L = 1; L <= layers; ++L) {
            // With 3 lakes, lake 1 in layer 2 is at index 1 * 3 + 0 = 3.
            LakeLevel& e = table[static_cast<size_t>(L - 1) * static_cast<size_t>(lakes) + static_cast<size_t>(h - 1)];
            e.name = FIXEDTEXT::fit(name, 4);
            const bool f = flagged[static_cast<size_t>(L)];
            // Lakes with code 1 have no level but a mark of 1.1e38, positive in layers the lake
            // reaches and negative elsewhere. Other lakes show their level in the layers they
            // reach and -1e38 in the rest, or if no head is stored.
            if (code == 1)
                e.level = f ? 1.1e38f : -1.1e38f;
            else
                e.level = f && at < sovhr.size() ? sovhr[at] : -1.0e38f;
        }
    }
}

namespace {

void resetObservationWellsDrawn() {
    // The count outlives a single overlay, so a reset has to clear it explicitly; ISOPEWI does so
    // only when it reaches the step for measured wells.
    OBSERVATION_WELLS_DRAWN = 0;
}

std::string observationWellsDrawnState() {
    return SUBSYSTEM::StateText()("OBSERVATION_WELLS_DRAWN", OBSERVATION_WELLS_DRAWN).text();
}

}  // namespace

VELDRA_SUBSYSTEM(observation_wells_drawn, resetObservationWellsDrawn)
VELDRA_SUBSYSTEM_STATE(observation_wells_drawn, observationWellsDrawnState)
