// The time-dependent parameter table tgbfparz.dbf of the mining progress:
// one record per cell and date whose layer a mine lowers, cuts or removes
// or a dump fills again.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "engine/output/outpa00.h"
#include "foundation/base/safefile.h"
#include "tgbforts.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/utilit90.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_steps.h"

namespace MINING {

namespace {

// The fields of the parz layout of the project's older parameter tables;
// LUPE takes the code width, the elevations the width the run needs.
std::vector<DBASE::ImageField> parzFields(bool classes, int32_t codeWidth, int32_t elevationWidth) {
    const int32_t w = std::max(elevationWidth, 6);
    std::vector<DBASE::ImageField> f = {
        {"X", 'N', 7, 0},      {"Y", 'N', 7, 0},     {"LUPE", 'C', codeWidth == 1 ? 1 : 2, 0},
        {"IS", 'N', 3, 0},     {"JZ", 'N', 3, 0},    {"MG", 'N', 2, 0},
        {"ZU", 'N', w, 1},     {"M1", 'N', 6, 1},    {"KF1", 'N', 3, 1},
        {"KE1", 'N', 3, 0},    {"STOX", 'N', 7, 5},  {"STOY", 'N', 7, 5},
        {"STOZ", 'N', 7, 5},   {"GWR", 'N', 4, 1},   {"HAN", 'N', w, 2},
        {"ISOTH", 'N', 2, 0},  {"GEL", 'N', w, 2},   {"NE", 'N', 5, 3},
        {"NS", 'N', 5, 3},     {"S0", 'N', 3, 1},    {"S0EXP", 'N', 2, 0},
        {"DATUM", 'D', 8, 0},  {"COM", 'C', 20, 0}};
    if (classes) f[13] = {"IGWF", 'N', 4, 0};
    return f;
}

// A record of the table before it is formatted.
struct Record {
    const CellChange* cell = nullptr;
    std::optional<float> zu, m1, zo, gel, han, kf;
    bool recharge = false;  // igwf or gwr of the fill
    bool isoth = false;
};

// The characters a value takes with the decimals.
int32_t widthOf(double value, int32_t decimals) {
    char t[64];
    std::snprintf(t, sizeof t, "%.*f", decimals, value + 0.0);
    return static_cast<int32_t>(std::strlen(t));
}

}  // namespace

bool splitPermeability(float k, float& mantissa, int32_t& exponent) {
    if (!(k >= 1.0e-15f)) return false;
    exponent = static_cast<int32_t>(std::floor(std::log10(static_cast<double>(k))));
    double m = std::round(static_cast<double>(k) / std::pow(10.0, exponent) * 10.0) / 10.0;
    // Rounding may reach 10.0, and the logarithm may fall short of a power
    // of ten: the mantissa always lies in 1.0 .. 9.9.
    if (m >= 10.0) {
        m = std::round(m) / 10.0;
        ++exponent;
    } else if (m < 1.0) {
        m = std::round(static_cast<double>(k) / std::pow(10.0, exponent - 1) * 10.0) / 10.0;
        --exponent;
    }
    mantissa = static_cast<float>(m);
    return true;
}

namespace {

// What the steps of the table's making share.
struct ParzSteps {
    ParzSteps(std::string_view p, MiningRun& r) : path(p), run(r), L(r.changes) {}
    std::string_view path;
    MiningRun& run;
    std::vector<CellChange>& L;
    int32_t codeWidth = 1;
    bool newLayout = false;
    // The entries of each column (magnifier, column, row) in list order.
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<size_t>> columns;
    std::vector<Record> records;
    int32_t rmag = 0, ris = 0, rjz = 0;  // the remembered column
    int32_t elevation = 6;
    // The widths of the cell key IDX, those of the model's grids.
    CELLKEY::KeyWidths keys = GRID::cellKeyWidths(GRID::gridDescription());

    // What an entry passes on reaches only the later entries of its column.
    template <class Visit>
    void laterOfColumn(size_t k, const Visit& visit) {
        const std::vector<size_t>& of = columns[{L[k].magnifier, L[k].column, L[k].row}];
        for (auto it = std::upper_bound(of.begin(), of.end(), k); it != of.end(); ++it) visit(L[*it]);
    }
};

using TLV::Step;

// An excavation: the entry's record, and what the later entries of its
// cell and column take from it.
void excavate(ParzSteps& s, size_t k) {
    CellChange& c = s.L[k];
    float B = c.bottom, T = c.thickness;
    const float level = c.level;
    std::optional<Record> made;
    // The layer cut down to B .. B + T with its top at top; the column is
    // remembered.
    const auto cut = [&](float top) {
        Record r;
        r.cell = &c;
        r.zu = B;
        r.m1 = T;
        r.zo = top;
        r.kf = -c.kf;
        r.gel = level;
        s.rmag = c.magnifier;
        s.ris = c.column;
        s.rjz = c.row;
        return r;
    };
    if (level < B + T) {
        if (level - 0.5f < B) {
            Record r;
            r.cell = &c;
            r.zu = 0.0f;
            r.m1 = 0.0f;
            r.zo = 0.0f;
            B = 0.0f;
            T = 0.0f;
            made = r;
        } else {
            T = level - B;
            made = cut(level);
        }
    } else if (T > 0.0f && !(c.magnifier == s.rmag && c.column == s.ris && c.row == s.rjz)) {
        made = cut(B + T);
    }
    if (made) {
        s.records.push_back(*made);
        s.laterOfColumn(k, [&](CellChange& o) {
            if (!o.sameCell(c)) return;
            if (T != 0.0f) {
                o.bottom = B;
                o.thickness = T;
            } else if (o.kf > 0.0f) {
                o.bottom = kRefill;
                o.thickness = s.run.thicknessOf(o.magnifier, o.layer);
            } else {
                o.bottom = 0.0f;
                o.thickness = 0.0f;
            }
        });
    }
    s.laterOfColumn(k, [&](CellChange& o) {
        if (o.kf > 0.0f) o.fillBase = level;
    });
}

// The fill of one dump column as it stands while its entries are worked.
struct DumpFill {
    std::array<float, kLayers + 2> fill{}, newBottom{}, share{};
    std::array<bool, kLayers + 2> written{};
    int32_t rangeEnd = 0;  // the fill range a .. rangeEnd; empty while below a
    size_t from = 0;       // the first entry a fill writes
};

// A dump entry that raises the layers a .. rangeEnd from N to the level
// (their fill S): the height spread over them by their former thickness,
// in steps of 0.1 rounded down, the first layer with a share taking the
// rest; a record for each entry from the fill's first to this one.
void spreadFill(ParzSteps& s, DumpFill& u, size_t i, float N, float S) {
    CellChange& e = s.L[i];
    const int32_t m = std::clamp(e.layer, 1, kLayers);
    const int32_t a = std::clamp(e.firstLayer, 1, kLayers), last = e.lastLayer;
    const int32_t rangeEnd = u.rangeEnd;
    const float H = e.level - N;
    float sum = 0.0f;
    for (int32_t l = a; l <= rangeEnd; ++l) {
        u.share[static_cast<size_t>(l)] = std::trunc(10.0f * H * u.fill[static_cast<size_t>(l)] / S) / 10.0f;
        sum += u.share[static_cast<size_t>(l)];
    }
    for (int32_t l = a; l <= rangeEnd; ++l) {
        if (u.share[static_cast<size_t>(l)] > 0.0f) {
            u.share[static_cast<size_t>(l)] += H - sum;
            break;
        }
    }
    for (int32_t l = rangeEnd; l >= a; --l) {
        if (u.share[static_cast<size_t>(l)] <= 0.0f) continue;
        u.newBottom[static_cast<size_t>(l)] = N;
        N += u.share[static_cast<size_t>(l)];
    }
    const size_t to = rangeEnd == m - 1 && m == last ? i : i + 1;
    bool firstOfFill = true;
    for (size_t j = u.from; j < to; ++j) {
        CellChange& w = s.L[j];
        const int32_t l = w.layer;
        if (l < a || l > rangeEnd || u.written[static_cast<size_t>(l)]) continue;
        u.written[static_cast<size_t>(l)] = true;
        if (u.share[static_cast<size_t>(l)] <= 0.0f) continue;  // stays removed
        Record r;
        r.cell = &w;
        r.zu = u.newBottom[static_cast<size_t>(l)];
        r.m1 = u.share[static_cast<size_t>(l)];
        r.zo = u.newBottom[static_cast<size_t>(l)] + u.share[static_cast<size_t>(l)];
        r.kf = e.kf;
        r.gel = l == a ? N : 0.0f;
        r.han = u.newBottom[static_cast<size_t>(l)];
        r.isoth = true;
        r.recharge = firstOfFill;
        firstOfFill = false;
        // The fill's permeability, recharge, isoth, date and comment
        // are those of the entry that completes it.
        w.kf = e.kf;
        w.igwf = e.igwf;
        w.gwr = e.gwr;
        w.isoth = e.isoth;
        w.date = e.date;
        w.com = e.com;
        s.records.push_back(r);
    }
}

// A dump: the entries of the column from k on of one date and name; the
// end of them.
size_t dump(ParzSteps& s, size_t k) {
    std::vector<CellChange>& L = s.L;
    const size_t n = L.size();
    const CellChange& c = L[k];
    size_t end = k + 1;
    while (end < n && L[end].sameColumn(c) && L[end].dbaseDate() == c.dbaseDate() && L[end].name == c.name) ++end;
    DumpFill u;
    u.from = k;
    const CellChange* lastFilled = nullptr;
    for (size_t i = k; i < end; ++i) {
        CellChange& e = L[i];
        const int32_t m = std::clamp(e.layer, 1, kLayers);
        if (u.written[static_cast<size_t>(m)]) continue;
        float B = e.bottom, T = e.thickness;
        const int32_t a = std::clamp(e.firstLayer, 1, kLayers), last = e.lastLayer;
        if (m == last) {
            if (B == kRefill) {
                B = e.fillBase;
                e.bottom = B;
                u.fill[static_cast<size_t>(m)] = e.thickness;
                e.thickness = 0.0f;
                T = 0.0f;
                u.rangeEnd = m;
            } else {
                u.rangeEnd = m - 1;
            }
        }
        if (B == kRefill) {
            u.fill[static_cast<size_t>(m)] = T;
            continue;
        }
        const float N = std::max(B + T, e.fillBase);
        const float level = e.level;
        if (level - 0.5f <= N) continue;
        float S = 0.0f;
        for (int32_t l = a; l <= u.rangeEnd; ++l) S += u.fill[static_cast<size_t>(l)];
        if (u.rangeEnd < a || S == 0.0f) {
            // The entry's own layer alone is raised.
            u.fill[static_cast<size_t>(m)] = level - B;
            u.newBottom[static_cast<size_t>(m)] = B;
            Record r;
            r.cell = &e;
            r.zu = B;
            r.m1 = level - B;
            r.zo = level;
            r.kf = e.kf;
            r.gel = level;
            r.han = B;
            r.isoth = true;
            r.recharge = true;
            u.written[static_cast<size_t>(m)] = true;
            s.records.push_back(r);
            u.from = i;
            lastFilled = &e;
            continue;
        }
        spreadFill(s, u, i, N, S);
        lastFilled = &e;
    }
    if (lastFilled != nullptr) {
        const float level = lastFilled->level;
        s.laterOfColumn(end - 1, [&](CellChange& o) {
            if (o.kf > 0.0f) o.fillBase = level;
        });
    }
    return end;
}

// The records, worked out first over the whole list.
Step workRecords(ParzSteps& s, int32_t&) {
    const size_t n = s.L.size();
    for (size_t i = 0; i < n; ++i) s.columns[{s.L[i].magnifier, s.L[i].column, s.L[i].row}].push_back(i);
    size_t k = 0;
    while (k < n) {
        if (s.L[k].kf < 0.0f) {
            excavate(s, k);
            ++k;
        } else {
            k = dump(s, k);
        }
    }
    return Step::next;
}

// The widths: the elevations widened where a value needs it.
Step chooseWidths(ParzSteps& s, int32_t& status) {
    for (const Record& r : s.records) {
        for (const auto& v : {r.zu, r.zo, r.gel, r.han})
            if (v) s.elevation = std::max(s.elevation, widthOf(*v, 2));
        if (r.kf) {
            float mantissa = 0.0f;
            int32_t exponent = 0;
            if (!splitPermeability(*r.kf, mantissa, exponent)) {
                GRID::pathMessage("TALVERON", 300, s.path, status);
                return Step::fail;
            }
        }
    }
    return Step::next;
}

// The values of one record.
TLV::RecordValues recordValues(const ParzSteps& s, const Record& r) {
    const CellChange& c = *r.cell;
    TLV::RecordValues t;
    t.set("datum", c.dbaseDate());
    if (s.newLayout) {
        t.set("lupe", c.magnifier == 0 ? std::string() : std::to_string(c.magnifier));
        t.set("idx", CELLKEY::cellIndex(s.keys, c.magnifier, c.column, c.row, c.layer));
    } else {
        t.set("x", std::trunc(c.x + 0.5)).set("y", std::trunc(c.y + 0.5));
        t.set("lupe", codeText(s.codeWidth, c.magnifier));
    }
    t.set("is", c.column).set("jz", c.row).set("mg", c.layer);
    for (const auto& [name, value] : {std::pair<const char*, const std::optional<float>&>{"zu", r.zu},
                                      {"m1", r.m1}, {"zo", r.zo}, {"gel", r.gel}, {"han", r.han}})
        if (value) t.set(name, static_cast<double>(*value));
    if (r.kf) {
        float mantissa = 0.0f;
        int32_t exponent = 0;
        splitPermeability(*r.kf, mantissa, exponent);
        t.set("kf1", static_cast<double>(mantissa)).set("ke1", exponent);
    }
    if (r.isoth) t.set("isoth", c.isoth);
    if (r.recharge) {
        if (s.run.igwf)
            t.set("igwf", c.igwf);
        else
            t.set("gwr", static_cast<double>(c.gwr) * 1.0e9);
    }
    // The texts of the progress table are cut to their fields.
    t.set("gwl", std::string_view(c.gwl).substr(0, 4)).set("com", std::string_view(c.com).substr(0, 20));
    return t;
}

// The table written.
Step writeRecords(ParzSteps& s, int32_t& status) {
    const MiningRun& run = s.run;
    const std::vector<DBASE::ImageField> fields = s.newLayout ? PARTABLE::timedFields(run.igwf, s.elevation)
                                                              : parzFields(run.igwf, s.codeWidth, s.elevation);
    std::vector<unsigned char> image =
        s.newLayout ? PARTABLE::timedImage(run.igwf, s.elevation) : DBASE::tableImage(fields);

    const std::string caption = FIXEDTEXT::fit("Write tgbfparz.dbf", 32);
    TLV::GEOWORK(caption, 0.0f);
    std::vector<TLV::RecordValues> values;
    for (size_t i = 0; i < s.records.size(); ++i) {
        TLV::GEOWORK(caption, 100.0f * static_cast<float>(i + 1) / static_cast<float>(s.records.size()) + 0.1f);
        values.push_back(recordValues(s, s.records[i]));
    }
    if (!TLV::writeNewTable(image, s.path, values, status)) return Step::fail;
    TLV::GEOWORK(caption, 100.0f);
    return Step::next;
}

}  // namespace

void TGBFPARZ(std::string_view path, int32_t& status) {
    status = 0;
    ParzSteps s(path, miningRun());
    const GRID::GridDescription& d = GRID::gridDescription();
    s.codeWidth = d.layoutKind == 1 ? 1 : 2;
    s.newLayout = d.newLayout;
    if (TLV::runSteps(s, status, {workRecords, chooseWidths, writeRecords}) == Step::fail) {
        if (status <= 0) status = 1;
        CATERR("tgbfparz");
    }
}

}  // namespace MINING
