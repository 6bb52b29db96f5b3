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
#include "foundation/tables/geoutil.h"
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

constexpr float kNoValueMark = -5.0e37f;

// The main-grid layer of a volume from its packed cell key.
int32_t mainLayer(int32_t key) {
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
    std::string t = FIXEDTEXT::fit(text, 10);
    marker = t[9] == '\x1b' ? ' ' : t[9];
    t[9] = ' ';
    int32_t flag = 0;
    value = 0.0f;
    GEOREA(t, value, flag);
    ok = flag == 0;
}

}  // namespace

void ISOPEWI(ContourJobData& job, int32_t& status) {
    status = 0;
    const ContourOptions& o = *job.options;
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    const int32_t nb = c.ns, nw = c.nw;
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isopewi");
    };
    MEMORYMOD::Binding bind(status);
    const auto sovh = bind.view<const float>(ARR::sovh);
    const auto sovhr = bind.optional<const float>(ARR::sovhr);
    const auto sovvr = bind.optional<const float>(ARR::sovvr);
    const auto divizu = bind.optional<const int32_t>(ARR::divizu);
    const auto bgvnrb = bind.optional<const int32_t>(ARR::bgvnrb);
    const auto bgvinl = bind.optional<const int32_t>(ARR::bgvinl);
    const auto ravinr = bind.optional<const int32_t>(ARR::ravinr);
    if (!bind.ok()) return fail();
    const std::span<const CellRecord> cells = job.cells;
    auto layerWord = [&](int32_t v) { return v >= 1 && static_cast<size_t>(v) <= cells.size() ? cells[static_cast<size_t>(v - 1)].layer : 1; };
    auto hr = [&](int32_t k) { return k >= 1 && static_cast<size_t>(k) <= sovhr.size() ? sovhr[static_cast<size_t>(k - 1)] : -1e38f; };
    auto vr = [&](int32_t k) { return k >= 1 && static_cast<size_t>(k) <= sovvr.size() ? sovvr[static_cast<size_t>(k - 1)] : -1e38f; };
    const double flowFactor = listingFlowUnit().factor;
    const float offset = o.datumShift;
    const bool en = english();

    // 1. Wells, first pass.
    struct Well {
        int32_t layer = 0, points = 0;
        float head = 0.0f, rate = 0.0f;
    };
    std::vector<Well> wells(static_cast<size_t>(std::max(nw, 0)));
    const bool wellRecords = WELL_GEOMETRY.allocated && WELL_GEOMETRY.records.size() >= wells.size();
    int32_t s = 1;
    for (int32_t w = 1; w <= nw && wellRecords; ++w) {
        Well& well = wells[static_cast<size_t>(w - 1)];
        const WellGeometry& g = WELL_GEOMETRY.records[static_cast<size_t>(w - 1)];
        const int32_t count = static_cast<size_t>(w) <= bgvnrb.size() ? bgvnrb[static_cast<size_t>(w - 1)] : 0;
        const int32_t code = static_cast<size_t>(w) <= FLOW_STATE.nodeStates.size() ? FLOW_STATE.nodeStates[static_cast<size_t>(w - 1)] : 0;
        if (code > 1) {
            const int32_t bound = g.path == 1 ? kWellPoints : 1;
            well.points = g.path == 1 ? 10 : 1;
            for (int32_t i = 0; i < bound; ++i) {
                if (g.x[static_cast<size_t>(i)] < kNoValueMark) {
                    well.points = i - 1;
                    break;
                }
                if (i != 0) continue;
                for (int32_t e = s; e < s + count; ++e) {
                    if (e < 1 || static_cast<size_t>(e) > bgvinl.size()) break;
                    const int32_t v = bgvinl[static_cast<size_t>(e - 1)];
                    if (layerWord(v) >= 0) continue;
                    const int32_t key = v >= 1 && static_cast<size_t>(v) <= divizu.size() ? divizu[static_cast<size_t>(v - 1)] : 0;
                    well.layer = std::max(mainLayer(key), 1);
                    well.head = hundredths(hr(nb + w));
                    well.rate = static_cast<float>(vr(nb + w) * flowFactor);
                    break;
                }
            }
        }
        s += std::max(count, 0);
    }
    // 2. The layer file.
    OverlayLayer layer(job.tempFolder + INSTALL.pathSeparator + "jso.peg", false);
    auto failed = [&] { return status > 0; };
    // 3. Wells.
    for (int32_t w = 1; w <= nw && wellRecords; ++w) {
        const Well& well = wells[static_cast<size_t>(w - 1)];
        if (well.layer <= 0) continue;
        const WellGeometry& g = WELL_GEOMETRY.records[static_cast<size_t>(w - 1)];
        layer.title(en ? "Filter wells" : "Brunnen", status);
        if (failed()) return fail();
        if (well.points > 1) {
            std::vector<double> x, y;
            for (int32_t i = 1; i <= well.points; ++i) {
                x.push_back(g.x[static_cast<size_t>(i)]);
                y.push_back(g.y[static_cast<size_t>(i)]);
            }
            if (!layer.element(well.points, 4, -1e38f, 4, 1, 0, " ", x.data(), y.data(), status)) return fail();
        }
        float rate = well.rate;
        if (std::fabs(rate) < 1.0e-4f) rate = 0.0f;
        const int32_t type = rate < 0.0f ? 7 : (rate == 0.0f ? 11 : 8);
        if (!layer.symbol({labelText(rate)}, well.head, 4, type, FIXEDTEXT::trimRight(g.name), g.x[0], g.y[0], status))
            return fail();
    }
    // 4. Boundary conditions.
    const bool boundaryRecords = BOUNDARY_COORDINATES.allocated && nb > 0;
    for (int32_t b = 1; b <= nb && boundaryRecords; ++b) {
        if (static_cast<size_t>(b) > BOUNDARY_COORDINATES.records.size()) break;
        const BoundaryCoordinate& r = BOUNDARY_COORDINATES.records[static_cast<size_t>(b - 1)];
        if (FIXEDTEXT::isBlank(r.name)) continue;
        const int32_t v = static_cast<size_t>(b) <= ravinr.size() ? ravinr[static_cast<size_t>(b - 1)] : 0;
        if (v < 1 || layerWord(v) >= 0) continue;
        float h = hr(b), q = vr(b);
        if (h < kNoValueMark || q < kNoValueMark) h = q = 0.0f;
        if (h == 0.0f && q == 0.0f) continue;
        if (!layer.title(en ? "boundary conditions" : "Randbedingungen", status)) return fail();
        h = hundredths(h);
        q = static_cast<float>(q * flowFactor);
        if (std::fabs(q) < 1.0e-4f) q = 0.0f;
        const int32_t type = q > 0.0f ? 23 : (q == 0.0f ? 10 : 22);
        if (!layer.symbol({labelText(q)}, h, 4, type, FIXEDTEXT::trimRight(r.name), r.x, r.y, status)) return fail();
    }
    // 5. Data points.
    if (o.showDatabase && MEMNR(ARR::isodat) != 0) {
        const auto isodat = bind.view<const double>(ARR::isodat);
        if (!bind.ok()) return fail();
        for (size_t k = 0; k + 4 <= isodat.size(); k += 4) {
            // The contour map stored reals of its cells as doubles.
            auto v = static_cast<float>(isodat[k + 2]);
            const double x = isodat[k], y = isodat[k + 1], w = isodat[k + 3];
            if (std::fabs(v) >= 1.0e35f) continue;
            if (std::fabs(v) > 0.1f && std::fabs(v) < 999.0f) v = hundredths(v);
            const std::string text = labelText(v);
            if (FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text)) == "0") continue;
            if (!layer.title("database", status)) return fail();
            const double px[2] = {x - w / 2.0, x + w / 2.0}, py[2] = {y, y};
            if (!layer.element(2, -1, 1.0e38f, 1, 0, 3, text, px, py, status)) return fail();
        }
    }
    // 6. Observation wells.
    const int32_t pasciIndex = MEMNR(ARR::pasci);
    const std::vector<T_PEGSTAMM>& points = PEGSTAMM.record;
    std::string date(10, ' ');
    float now = outputModelTime();
    if (PEGSTAMM.allocated && !points.empty() && o.showMeasured && pasciIndex != 0) GEODAT(date, now, 2);
    if (!FIXEDTEXT::isBlank(date)) {
        const auto np = static_cast<int32_t>(points.size());
        std::string texts(40 * points.size(), ' ');
        MEMRC2(pasciIndex, texts, 1, 4, 1, np, status);
        if (status > 0) return fail();
        auto pasci = [&](int32_t slot, int32_t k) {
            return texts.substr(40 * static_cast<size_t>(k - 1) + 10 * static_cast<size_t>(slot - 1), 10);
        };
        const float half = 31536000.0f * o.wellInterval;
        auto inWindow = [&](const std::string& d) {
            if (FIXEDTEXT::isBlank(d)) return false;
            std::string t = d;
            float time = 0.0f;
            GEODAT(t, time, 1);
            return time >= now - half && time <= now + half;
        };
        std::vector<int32_t> without;
        int32_t counted = 0;
        for (int32_t k = 1; k <= np; ++k) {
            if (inWindow(pasci(1, k)))
                ++counted;
            else if (o.showWellsWithoutValue)
                without.push_back(k);
        }
        if (counted > 0 || !without.empty()) {
            auto element = [&](int32_t v) -> int32_t { return layerWord(v); };
            auto passes = [&](const T_PEGSTAMM& p, bool beyondPasses) {
                const int32_t v = p.volumes[0];
                if (v >= 1) return element(v) <= 0;
                if (-v <= nb) {
                    const int32_t e = static_cast<size_t>(-v) <= ravinr.size() ? ravinr[static_cast<size_t>(-v - 1)] : 0;
                    return element(e) <= 0;
                }
                const int32_t j = -v - nb;
                if (j > nw + c.nl) return beyondPasses;
                int32_t first = 1;
                for (int32_t i = 1; i < j && static_cast<size_t>(i) <= bgvnrb.size(); ++i) first += bgvnrb[static_cast<size_t>(i - 1)];
                const int32_t count = static_cast<size_t>(j) <= bgvnrb.size() ? bgvnrb[static_cast<size_t>(j - 1)] : 0;
                for (int32_t e = first; e < first + count && static_cast<size_t>(e) <= bgvinl.size(); ++e)
                    if (element(bgvinl[static_cast<size_t>(e - 1)]) < 0) return true;
                return false;
            };
            auto head = [&](int32_t v) {
                return v >= 1 && static_cast<size_t>(v) <= sovh.size() ? sovh[static_cast<size_t>(v - 1)] : -1e38f;
            };
            auto computed = [&](const T_PEGSTAMM& p, bool inclusive) {
                double sum = 0.0;
                for (int32_t i = 0; i < std::clamp(p.count, 0, 3); ++i) {
                    const int32_t v = p.volumes[static_cast<size_t>(i)];
                    float h = head(v);
                    if (std::fabs(h) >= 5.0e37f) return -1e38f;
                    if (o.showDryAreas && v >= 1 && static_cast<size_t>(v) <= cells.size())
                        h = std::max(h, cells[static_cast<size_t>(v - 1)].bottom() - offset);
                    sum += static_cast<double>(p.weights[static_cast<size_t>(i)]) * h;
                }
                auto value = static_cast<float>(sum);
                const float a = std::fabs(value);
                if (a > 0.1f && (inclusive ? a <= 999.0f : a < 999.0f)) value = hundredths(value);
                return value;
            };
            const char* titles[5][2] = {{"Messstellen", "Observation wells"},
                                        {"Schutzziele", "Protection goals"},
                                        {"RB-Messstellen (H)", "BC-Observation wells (H)"},
                                        {"RB-Messstellen (Q)", "BC-Observation wells (Q)"},
                                        {"Messstellen ohne Messwert", "Observation wells w/o value"}};
            auto title = [&](int32_t t) { return layer.title(titles[t - 1][en ? 1 : 0], status); };
            // 7. Protection goals.
            struct Goal {
                const T_PEGSTAMM* p;
                float value, goal;
            };
            std::vector<Goal> goals;
            for (int32_t k = 1; k <= np; ++k) {
                const T_PEGSTAMM& p = points[static_cast<size_t>(k - 1)];
                if (p.kind >= -1 || element(p.volumes[0]) > 0 || !inWindow(pasci(1, k))) continue;
                const int32_t v = p.volumes[0];
                if (o.showDryAreas && v >= 1 && static_cast<size_t>(v) <= cells.size() &&
                    !(cells[static_cast<size_t>(v - 1)].bottom() - offset < head(v)))
                    continue;
                const float value = computed(p, false);
                if (value < kNoValueMark) continue;
                char marker = ' ';
                float g = 0.0f;
                bool ok = false;
                measured(pasci(2, k), marker, g, ok);
                if (goals.size() < 10000) goals.push_back({&p, hundredths(value), hundredths(g - offset)});
            }
            for (int32_t pass = 1; pass <= 2; ++pass)
                for (const Goal& g : goals) {
                    if ((g.value > g.goal) != (pass == 1)) continue;
                    if (!title(2) || !layer.symbol({labelText(g.goal)}, g.value, pass == 1 ? 2 : 1, 10,
                                                   g.p->name, g.p->x, g.p->y, status))
                        return fail();
                }
            // 8. Observation wells.
            OBSERVATION_WELLS_DRAWN = 0;
            for (int32_t k = 1; k <= np; ++k) {
                const T_PEGSTAMM& p = points[static_cast<size_t>(k - 1)];
                if ((p.kind != -1 && p.kind != 0) || !passes(p, false) || !inWindow(pasci(1, k))) continue;
                ++OBSERVATION_WELLS_DRAWN;
                const float value = computed(p, false);
                const std::string d = pasci(1, k);
                char marker = ' ';
                float m = 0.0f;
                bool ok = false;
                measured(pasci(2, k), marker, m, ok);
                m -= offset;
                std::vector<std::string> lines;
                int32_t colour = 1;
                if (value < kNoValueMark) {
                    lines = {"<zu", d, labelText(m)};
                } else {
                    std::string text = FIXEDTEXT::trimRight(labelText(m));
                    if (marker != ' ') text += marker;
                    lines = {d, text};
                    if (marker != ' ')
                        colour = 9;
                    else if (o.wellTolerance != 0.0f && value < m - o.wellTolerance)
                        colour = 2;
                    else if (o.wellTolerance != 0.0f && value > m + o.wellTolerance)
                        colour = 4;
                }
                if (!title(1) || !layer.symbol(lines, value, colour, 10, p.name, p.x, p.y, status)) return fail();
            }
            // 9. Observation wells without value.
            for (int32_t k : without) {
                const T_PEGSTAMM& p = points[static_cast<size_t>(k - 1)];
                if ((p.kind != -1 && p.kind != 0) || element(p.volumes[0]) > 0) continue;
                ++OBSERVATION_WELLS_DRAWN;
                const float value = computed(p, true);
                const std::string line = value < kNoValueMark ? "<zu" : (en ? "computed" : "berechnet");
                if (!title(5) || !layer.symbol({line}, value, 15, 10, p.name, p.x, p.y, status)) {
                    if (status <= 0) status = 4;
                    return CATERR("isopew");
                }
            }
            // 10. Boundary observation wells (H).
            for (int32_t k = 1; k <= np; ++k) {
                const T_PEGSTAMM& p = points[static_cast<size_t>(k - 1)];
                if (p.kind <= 0 || !passes(p, true) || !inWindow(pasci(1, k))) continue;
                float value = hr(-p.volumes[0]);
                if (value > kNoValueMark) value -= offset;
                if (std::fabs(value) > 0.1f && std::fabs(value) < 999.0f) value = hundredths(value);
                char marker = ' ';
                float m = 0.0f;
                bool ok = false;
                measured(pasci(2, k), marker, m, ok);
                std::string text = FIXEDTEXT::trimRight(labelText(m - offset));
                if (marker != ' ') text += marker;
                if (!title(3) || !layer.symbol({pasci(1, k), text}, value, 7, 18, p.name, p.x, p.y, status))
                    return fail();
            }
            // 11. Boundary observation wells (Q), from the saved gauge rows.
            std::vector<std::pair<float, float>> saved;
            if (MEMNR(ARR::isosave) != 0) {
                const auto rows = bind.view<const float>(ARR::isosave);
                if (!bind.ok()) return fail();
                for (size_t r = 0; r + 4 <= rows.size();) {
                    std::array<int32_t, 1> word{};
                    std::memcpy(&word[0], &rows[r + 3], 4);
                    std::string tag;
                    MOVITC(word, tag, 4);
                    if (tag == "rand") {
                        r += 12;
                    } else if (rows[r + 1] < kNoValueMark) {
                        r += 4;
                    } else if (rows[r + 1] == 0.0f) {
                        saved.emplace_back(rows[r + 2], rows[r + 3]);
                        r += 4;
                    } else {
                        r += 8;
                    }
                }
            }
            for (int32_t k = 1; k <= np; ++k) {
                const T_PEGSTAMM& p = points[static_cast<size_t>(k - 1)];
                if (p.kind != 2 || !passes(p, true) || !inWindow(pasci(3, k))) continue;
                const int32_t b = -p.volumes[0];
                float value = -1e38f;
                for (size_t i = 0; i + 1 < saved.size(); ++i) {
                    if (std::lround(saved[i].first) == b && std::lround(saved[i + 1].first) == b) {
                        value = saved[i + 1].second;
                        if (std::fabs(value) < 1.0e-6f) value = 0.0f;
                        break;
                    }
                }
                std::string q = pasci(4, k);
                q[9] = ' ';
                float m = 0.0f;
                int32_t flag = 0;
                GEOREA(q, m, flag);
                if (!title(4) || !layer.symbol({pasci(3, k), labelText(m)}, value, 89, 11, p.name, p.x, p.y, status))
                    return fail();
            }
        }
    }
    // 12.
    if (!layer.close(status)) return fail();
    status = 0;
}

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
    for (int32_t w = 1; w <= c.nw && static_cast<size_t>(w) <= bgvnrb.size(); ++w) first += bgvnrb[static_cast<size_t>(w - 1)];
    for (int32_t h = 1; h <= lakes; ++h) {
        std::string name(12, ' ');
        const int32_t position = c.ns + c.nw + h;
        if (names != 0) MEMRC1(names, name, position, position, status);
        if (status > 0) return CATERR("isorest");
        const size_t node = static_cast<size_t>(c.nw + h - 1);
        const int32_t code = node < FLOW_STATE.nodeStates.size() ? FLOW_STATE.nodeStates[node] : 0;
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
            LakeLevel& e = table[static_cast<size_t>(L - 1) * static_cast<size_t>(lakes) + static_cast<size_t>(h - 1)];
            e.name = FIXEDTEXT::fit(name, 4);
            const bool f = flagged[static_cast<size_t>(L)];
            if (code == 1)
                e.level = f ? 1.1e38f : -1.1e38f;
            else
                e.level = f && at < sovhr.size() ? sovhr[at] : -1.0e38f;
        }
    }
}

namespace {

void resetObservationWellsDrawn() {
    OBSERVATION_WELLS_DRAWN = 0;
}

std::string observationWellsDrawnState() {
    return SUBSYSTEM::StateText()("OBSERVATION_WELLS_DRAWN", OBSERVATION_WELLS_DRAWN).text();
}

}  // namespace

VELDRA_SUBSYSTEM(observation_wells_drawn, resetObservationWellsDrawn)
VELDRA_SUBSYSTEM_STATE(observation_wells_drawn, observationWellsDrawnState)
