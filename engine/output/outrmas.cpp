// Result tables with their shapes: the element result table of a grid, the
// boundary writers that are not part of the engine yet, and the projection
// file.
#include "outrmas.h"

#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "output_files.h"
#include "output_internal.h"
#include "output_record.h"
#include "outrmas_writer.h"
#include "outpa00.h"
#include "engine/input/projection.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "foundation/formats/shapeio.h"
#include "foundation/base/utilit90.h"

using namespace OUTRMASWORK;

namespace {


// The columns of the element table, in order.
enum Column {
    kZeit, kXm, kYm, kLupe, kIs, kJz, kMg, kZu, kM1, kZo, kGel, kKf1, kKe1, kLeak, kLeake, kNe, kNs, kS0,
    kIgwf, kIsoth, kBil1, kBil2, kBil3, kLnvf, kGwl, kKop, kStx, kStxe, kSty, kStye, kStz, kStze, kH, kGwn,
    kQgn, kQra, kQbr, kQwa, kQxm, kQxp, kQym, kQyp, kQzu, kQzo, kQbil, kVorrat, kVx, kVy, kVz, kGwfa, kRh
};

// Whether the 20 characters of a cell's comment are all blank (most are):
// in three word-sized compares.
bool blankComment(const char* text) {
    constexpr uint64_t kBlanks = 0x2020202020202020ull;
    uint64_t a = 0, b = 0;
    uint32_t c = 0;
    std::memcpy(&a, text, 8);
    std::memcpy(&b, text + 8, 8);
    std::memcpy(&c, text + 16, 4);
    return a == kBlanks && b == kBlanks && c == static_cast<uint32_t>(kBlanks);
}

// The field-definition list of the element table for n components: the
// definitions 1 to 50, then RH1 ... RHn, IDX and COM. IGWF is left unset
// (no column) without the field igwf; ZEIT becomes DATUM in calendar
// models, LUPE a number in the pa00 layout.
std::vector<Definition> elementDefinitions(int32_t n, bool withIgwf, bool calendar, bool pa00,
                                           const CELLKEY::KeyWidths& keys) {
    std::vector<Definition> d = {
        calendar ? Definition{"DATUM", FTDate, 8, 0} : Definition{"ZEIT", FTInteger, 11, 0},
        RESULTFIELDS::kCentreX, RESULTFIELDS::kCentreY,
        pa00 ? Definition{"LUPE", FTInteger, 2, 0} : Definition{"LUPE", FTString, 1, 0},
        RESULTFIELDS::column(keys), RESULTFIELDS::row(keys), RESULTFIELDS::layer(keys),
        RESULTFIELDS::kBottom, RESULTFIELDS::kThickness, RESULTFIELDS::kTop, RESULTFIELDS::kGround,
        {"KF1", FTDouble, 3, 1}, {"KE1", FTInteger, 3, 0}, {"LEAK", FTDouble, 3, 1}, {"LEAKE", FTInteger, 3, 0},
        {"NE", FTDouble, 5, 3}, {"NS", FTDouble, 5, 3}, {"S0", FTDouble, 7, 5},
        withIgwf ? Definition{"IGWF", FTInteger, 6, 0} : Definition{},
        RESULTFIELDS::kIsotherm,
        {"BIL1", FTString, 4, 0}, {"BIL2", FTString, 4, 0}, {"BIL3", FTString, 4, 0},
        {"LNVF", FTString, 1, 0}, {"GWL", FTString, 4, 0}, {"KOP", FTInteger, 2, 0},
        {"STX", FTDouble, 3, 1}, {"STXE", FTInteger, 3, 0}, {"STY", FTDouble, 3, 1}, {"STYE", FTInteger, 3, 0},
        {"STZ", FTDouble, 3, 1}, {"STZE", FTInteger, 3, 0},
        {"H", FTDouble, 8, 3}, {"GWN", FTDouble, 8, 3}};
    for (const char* q : {"QGN", "QRA", "QBR", "QWA", "QXM", "QXP", "QYM", "QYP", "QZU", "QZO", "QBIL"})
        d.push_back({q, FTDouble, 11, 6});
    d.push_back({"VORRAT", FTDouble, 12, 4});
    for (const char* v : {"VX", "VY", "VZ"}) d.push_back({v, FTDouble, 10, 6});
    d.push_back({"GWFA", FTDouble, 7, 2});
    for (int32_t c = 1; c <= n; ++c) d.push_back({"RH" + std::to_string(c), FTDouble, 13, 7});
    d.push_back(RESULTFIELDS::cellIndex(11, keys));
    d.push_back({"COM", FTString, 20, 0});
    return d;
}

// What the steps of an element table share: the grid's cells and extents,
// the order of the records and their chunks, and the names of the balance
// areas as the table shows them.
struct ElementTable {
    const OUTRMAS::ElementCells& c;
    double time;
    int32_t k, nI, nJ, nK, n;
    bool withIgwf, section;
    std::span<const double> storage;
    float rateFactor;
    CELLKEY::KeyWidths keys;
    size_t cells = 0, columns = 0;
    // The records go column by column of the grid (row j, column i), each
    // column's layers from the top; columnStart[s] is the first record of
    // grid column s, first[c] and firstColumn[c] the first record and grid
    // column of chunk c.
    std::vector<int64_t> columnStart{}, first{};
    std::vector<size_t> firstColumn{};
    std::vector<std::string> areaTexts{};

    bool written(size_t p) const { return c.m1[p] >= 0.011f; }
    size_t at(int32_t i, int32_t j, int32_t l) const {
        return static_cast<size_t>(i - 1) +
               static_cast<size_t>(nI) * (static_cast<size_t>(j - 1) + static_cast<size_t>(nJ) * static_cast<size_t>(l - 1));
    }
    int32_t columnI(size_t s) const { return static_cast<int32_t>(s % static_cast<size_t>(nI)) + 1; }
    int32_t rowJ(size_t s) const { return static_cast<int32_t>(s / static_cast<size_t>(nI)) + 1; }
    std::array<std::span<const float>, 10> flows() const {
        return {c.qgn, c.qra, c.qbr, c.qwa, c.qxm, c.qxp, c.qym, c.qyp, c.qzu, c.qzo};
    }
};

// The records counted column by column of the grid and cut into chunks of
// about kChunkRecords records that are formed side by side. The cells are
// counted layer by layer, along the arrays.
void planRecords(ElementTable& t) {
    constexpr int64_t kChunkRecords = 2048;
    t.cells = static_cast<size_t>(t.nI) * static_cast<size_t>(t.nJ) * static_cast<size_t>(t.nK);
    t.columns = static_cast<size_t>(t.nI) * static_cast<size_t>(t.nJ);
    t.columnStart.assign(t.columns + 1, 0);
    for (int32_t l = 1; l <= t.nK; ++l) {
        const size_t layer = t.columns * static_cast<size_t>(l - 1);
        for (size_t s = 0; s < t.columns; ++s) t.columnStart[s + 1] += t.written(layer + s) ? 1 : 0;
    }
    for (size_t s = 0; s < t.columns; ++s) t.columnStart[s + 1] += t.columnStart[s];
    t.first = {0};
    t.firstColumn = {0};
    for (size_t s = 0; s < t.columns; ++s) {
        if (t.columnStart[s + 1] - t.first.back() >= kChunkRecords || s + 1 == t.columns) {
            t.first.push_back(t.columnStart[s + 1]);
            t.firstColumn.push_back(s + 1);
        }
    }
    // The names of the balance areas as the table shows them, each made
    // once.
    t.areaTexts.assign(t.c.areaNames.size(), std::string(4, ' '));
    for (size_t a = 0; a < t.areaTexts.size(); ++a) MOVITC(t.c.areaNames.subspan(a, 1), t.areaTexts[a], 4);
}

// Calls visit(i, j, l, p, r) for every record of chunk c, layer by layer:
// the cells of a layer lie side by side in the arrays, where a grid
// column's layers lie a whole layer apart.
template <class Visit>
void eachRecordByLayer(const ElementTable& t, size_t c, Visit&& visit) {
    const size_t s0 = t.firstColumn[c], s1 = t.firstColumn[c + 1];
    thread_local std::vector<int64_t> next;
    next.assign(t.columnStart.begin() + static_cast<std::ptrdiff_t>(s0),
                t.columnStart.begin() + static_cast<std::ptrdiff_t>(s1));
    for (int32_t l = 1; l <= t.nK; ++l) {
        const size_t layer = t.columns * static_cast<size_t>(l - 1);
        for (size_t s = s0; s < s1; ++s) {
            const size_t p = layer + s;
            if (!t.written(p)) continue;
            visit(t.columnI(s), t.rowJ(s), l, p, next[s - s0]++);
        }
    }
}

// Calls visit(i, j, l, p, r) for every record of chunk c in order.
template <class Visit>
void eachRecord(const ElementTable& t, size_t c, Visit&& visit) {
    int64_t r = t.first[c];
    for (size_t s = t.firstColumn[c]; s < t.firstColumn[c + 1]; ++s) {
        const int32_t j = t.rowJ(s), i = t.columnI(s);
        for (int32_t l = 1; l <= t.nK; ++l) {
            const size_t p = t.at(i, j, l);
            if (t.written(p)) visit(i, j, l, p, r++);
        }
    }
}

// A chunk's record as the arrays order it (layer by layer).
struct Visit {
    size_t p;
    int32_t i, j, l;
};
// A run of the chunk's cells that lie side by side in the arrays (the
// cells of one layer): cells p to p + n - 1 are visits t to t + n - 1.
struct Run {
    size_t p, t, n;
};

// The values of one chunk's cells in the order of its visits, and the
// places of its records; the vectors are the formatting thread's own.
struct ChunkValues {
    std::vector<Visit> visits;
    std::vector<Columns::Place> places;
    std::vector<Run> runs;
    std::vector<float> gathered[26];
    std::vector<double> stored;
    std::vector<int32_t> isotherms, igwfs, balances;
    std::vector<int8_t> kops;
    std::vector<char> lnvfs, gwls, comments;
    // The places of the records in the order of the table, with the grid
    // column and row of each.
    std::vector<Columns::Place> inOrder;
    std::vector<int32_t> orderI, orderJ;
    std::span<const float> zb, m1, ground, kf, leak, ne, ns, s0, stx, sty, stz, h, vx, vy, vz;
    std::array<std::span<const float>, 10> flow;

    size_t cell(size_t t) const { return visits[t].p; }
};

// The chunk's records in the order of the arrays (layer by layer), and the
// values of its cells taken from the arrays, run by run: a layer's cells of
// the chunk take a line or two of each array, the next layer's a page or
// more further on, where no hardware prefetch follows, so the start of the
// runs some layers ahead is asked for while a run is copied.
void gatherChunk(const ElementTable& t, size_t chunk, RowSink& sink, ChunkValues& g) {
    g.visits.clear();
    g.places.clear();
    g.runs.clear();
    eachRecordByLayer(t, chunk, [&](int32_t i, int32_t j, int32_t l, size_t p, int64_t r) {
        if (!g.runs.empty() && g.runs.back().p + g.runs.back().n == p) {
            ++g.runs.back().n;
        } else {
            g.runs.push_back(Run{p, g.visits.size(), 1});
        }
        g.visits.push_back(Visit{p, i, j, l});
        g.places.push_back(sink.place(r));
    });
    constexpr size_t kAhead = 4;
    // A cell takes per values of the array (per at p), a visit as many of
    // into.
    auto gather = [&](auto array, auto& into, size_t per = 1) {
        into.resize(per * g.visits.size());
        for (size_t r = 0; r < g.runs.size(); ++r) {
            if (r + kAhead < g.runs.size()) __builtin_prefetch(array.data() + per * g.runs[r + kAhead].p);
            const Run& run = g.runs[r];
            std::copy_n(array.data() + per * run.p, per * run.n, into.data() + per * run.t);
        }
    };
    size_t slot = 0;
    auto local = [&](std::span<const float> array) -> std::span<const float> {
        std::vector<float>& into = g.gathered[slot++];
        gather(array, into);
        return into;
    };
    const OUTRMAS::ElementCells& c = t.c;
    g.zb = local(c.zb), g.m1 = local(c.m1), g.ground = local(c.g), g.kf = local(c.kf), g.leak = local(c.leak);
    g.ne = local(c.ne), g.ns = local(c.ns), g.s0 = local(c.s0), g.stx = local(c.stx), g.sty = local(c.sty);
    g.stz = local(c.stz), g.h = local(c.h), g.vx = local(c.vx), g.vy = local(c.vy), g.vz = local(c.vz);
    const auto flows = t.flows();
    for (size_t q = 0; q < flows.size(); ++q) g.flow[q] = local(flows[q]);
    if (t.storage.size() >= t.cells) {
        gather(t.storage, g.stored);
    } else {
        g.stored.resize(g.visits.size());
        for (size_t v = 0; v < g.visits.size(); ++v)
            g.stored[v] = g.cell(v) < t.storage.size() ? t.storage[g.cell(v)] : 0.0;
    }
    // The codes and texts of the cells likewise.
    gather(c.isotherm, g.isotherms);
    if (t.withIgwf) gather(c.igwf, g.igwfs);
    gather(c.balance, g.balances, 3);
    gather(c.kop, g.kops);
    gather(c.lnvf, g.lnvfs);
    gather(c.gwl, g.gwls, 4);
    gather(c.comments, g.comments, 20);
    // The columns of the grid column's place go record by record, in the
    // order of the table, where a grid column's records follow one another.
    g.inOrder.clear();
    g.orderI.clear();
    g.orderJ.clear();
    for (size_t s = t.firstColumn[chunk]; s < t.firstColumn[chunk + 1]; ++s) {
        for (int64_t r = t.columnStart[s]; r < t.columnStart[s + 1]; ++r) {
            g.inOrder.push_back(sink.place(r));
            g.orderI.push_back(t.columnI(s));
            g.orderJ.push_back(t.rowJ(s));
        }
    }
}

// The column writers over a chunk's records in the order of its visits.
struct ChunkColumns {
    Columns& w;
    std::span<const Columns::Place> at;

    template <class Value>
    void real(size_t column, Value&& value) { w.realColumn(column, at, value); }
    template <class Value>
    void integers(size_t column, Value&& value) { w.integerColumn(column, at, value); }
    void floats(size_t column, std::span<const float> array) {
        w.realColumn(column, at, [&](size_t t, double& v) {
            v = array[t];
            return true;
        });
    }
    // A column at its decimals, then each value for which the rule gives
    // more decimals than the column's (and the field holds them) written
    // anew with them.
    // A flow (tiny) that even those decimals round to zero takes its
    // exponent form (OUTPUTRECORD::exponentText).
    template <class Value, class Rule>
    void moreDecimals(size_t column, Value&& value, Rule&& rule, bool tiny = false) {
        w.realColumn(column, at, value);
        const int32_t decimals = w.definition(column).decimals, width = w.definition(column).width;
        for (const Columns::Place& place : at) {
            double v = 0.0;
            if (!value(static_cast<size_t>(&place - at.data()), v)) continue;
            const int32_t needed = rule(v, width, decimals);
            if (needed > decimals) w.replaceNumber(column, place, OUTPUTRECORD::numberText(v, width, needed));
            if (tiny) {
                const std::string exponent = OUTPUTRECORD::exponentText(v, width, decimals);
                if (!exponent.empty()) w.replaceNumber(column, place, exponent);
            }
        }
    }
    // A level or thickness (ZU, M1, ZO): at the column's decimals, or a
    // value below 1 m with the decimals it needs and the field holds.
    template <class Value>
    void lengths(size_t column, Value&& value) {
        moreDecimals(column, value, PARTABLE::lengthDecimals);
    }
    // A flow: at the column's decimals, or with the further decimals its
    // single precision value needs as far as the field holds them (4.32e-7
    // as 0.00000043 in a field of 11 of six decimals, not 0.000000; 4.32e-15
    // as 4.32E-15).
    template <class Value>
    void flow(size_t column, Value&& value) {
        moreDecimals(column, value, OUTPUTRECORD::singleDecimals, true);
    }
    // A velocity: at the column's decimals, and one that they keep fewer
    // than three digits of in its exponent form (-1.08e-12 m/d as
    // -1.08E-12, not 0.000000).
    template <class Value>
    void tiny(size_t column, Value&& value) {
        moreDecimals(column, value, [](double, int32_t, int32_t decimals) { return decimals; }, true);
    }
    // A factor (a porosity, a storage coefficient): at the column's
    // decimals, or where they lose it by the rule of OUTPUTRECORD::factorText
    // (3.75e-6 as 3.75E-6 in a field of 7 of five decimals, not 0.00000).
    void factors(size_t column, std::span<const float> array) {
        floats(column, array);
        const int32_t decimals = w.definition(column).decimals, width = w.definition(column).width;
        for (const Columns::Place& place : at) {
            const std::string text = OUTPUTRECORD::factorText(array[static_cast<size_t>(&place - at.data())], width, decimals);
            if (!text.empty()) w.replaceNumber(column, place, text);
        }
    }
    void nonZero(size_t column, std::span<const float> array) {
        flow(column, [&](size_t t, double& v) {
            const float value = array[t];
            v = value;
            return value != 0.0f;
        });
    }
    void scientific(size_t column, std::span<const float> array, bool skipZero) {
        w.scientificColumn(column, at, [&](size_t t, double& v) {
            const float value = array[t];
            v = value;
            return !skipZero || value != 0.0f;
        });
    }
};

// The columns of a record's time and place: ZEIT (or DATUM) to MG.
void placeColumns(const ElementTable& t, const ChunkValues& g, ChunkColumns& o) {
    Columns& w = o.w;
    const std::span<const Columns::Place> inOrder(g.inOrder);
    // The date column takes the date yyyymmdd as a number, as shapelib
    // writes a date field; the time column the label.
    if (Columns::isInteger(t.time)) {
        o.integers(kZeit, [&](size_t, int32_t& v) {
            v = static_cast<int32_t>(t.time);
            return true;
        });
    } else {
        o.real(kZeit, [&](size_t, double& v) {
            v = t.time;
            return true;
        });
    }
    w.realColumn(kXm, inOrder, [&](size_t r, double& v) {
        v = t.c.x[static_cast<size_t>(g.orderI[r] - 1)];
        return true;
    });
    if (t.section) {
        o.real(kYm, [&](size_t r, double& v) {
            v = g.zb[r] + 0.5 * g.m1[r];
            return true;
        });
    } else {
        w.realColumn(kYm, inOrder, [&](size_t r, double& v) {
            v = t.c.y[static_cast<size_t>(g.orderJ[r] - 1)];
            return true;
        });
    }
    if (MODEL_SPOOL.pa00) {
        o.integers(kLupe, [&](size_t, int32_t& v) {
            v = t.k;
            return true;
        });
    } else if (t.k >= 1 && t.k < static_cast<int32_t>(kMagnifierLetters.size())) {
        w.textColumn(kLupe, o.at, [&](size_t, std::string_view& v) {
            v = kMagnifierLetters.substr(static_cast<size_t>(t.k), 1);
            return true;
        });
    }
    w.integerColumn(kIs, inOrder, [&](size_t r, int32_t& v) {
        v = g.orderI[r];
        return true;
    });
    w.integerColumn(kJz, inOrder, [&](size_t r, int32_t& v) {
        v = g.orderJ[r];
        return true;
    });
    o.integers(kMg, [&](size_t r, int32_t& v) {
        v = g.visits[r].l;
        return true;
    });
}

// The columns of the cell's build and codes: ZU to KOP.
void cellColumns(const ElementTable& t, const ChunkValues& g, ChunkColumns& o) {
    Columns& w = o.w;
    o.lengths(kZu, [&](size_t r, double& v) {
        v = g.zb[r];
        return true;
    });
    o.lengths(kM1, [&](size_t r, double& v) {
        v = g.m1[r];
        return true;
    });
    o.lengths(kZo, [&](size_t r, double& v) {
        v = g.zb[r] + g.m1[r];
        return true;
    });
    o.floats(kGel, g.ground);
    o.scientific(kKf1, g.kf, false);
    o.scientific(kLeak, g.leak, true);
    o.factors(kNe, g.ne);
    o.factors(kNs, g.ns);
    o.factors(kS0, g.s0);
    if (t.withIgwf)
        o.integers(kIgwf, [&](size_t r, int32_t& v) {
            v = g.igwfs[r];
            return v != 0;
        });
    o.integers(kIsoth, [&](size_t r, int32_t& v) {
        v = g.isotherms[r];
        return v != 0;
    });
    for (size_t b = 0; b < 3; ++b) {
        w.textColumn(kBil1 + b, o.at, [&](size_t r, std::string_view& v) {
            const int32_t a = g.balances[3 * r + b];
            if (a >= 1 && static_cast<size_t>(a) <= t.areaTexts.size()) {
                v = t.areaTexts[static_cast<size_t>(a - 1)];
                return true;
            }
            // No balance area: the field stays blank, as formed.
            return false;
        });
    }
    w.textColumn(kLnvf, o.at, [&](size_t r, std::string_view& v) {
        v = std::string_view(&g.lnvfs[r], 1);
        return v[0] != ' ';
    });
    w.textColumn(kGwl, o.at, [&](size_t r, std::string_view& v) {
        v = std::string_view(g.gwls.data() + 4 * r, 4);
        return v != "    ";
    });
    o.integers(kKop, [&](size_t r, int32_t& v) {
        v = g.kops[r];
        return true;
    });
}

// The columns of the results: STX to COM.
void resultColumns(const ElementTable& t, const ChunkValues& g, ChunkColumns& o) {
    o.scientific(kStx, g.stx, false);
    o.scientific(kSty, g.sty, false);
    o.scientific(kStz, g.stz, false);
    o.floats(kH, g.h);
    o.real(kGwn, [&](size_t r, double& v) {
        const float qgn = g.flow[0][r];
        const double area = static_cast<double>(t.c.dx[static_cast<size_t>(g.visits[r].i - 1)]) *
                            t.c.dy[static_cast<size_t>(g.visits[r].j - 1)];
        if (qgn == 0.0f || area <= 0.0 || t.rateFactor <= 0.0f) return false;
        v = 1.0e9 * (qgn / t.rateFactor) / area;
        return true;
    });
    for (size_t q = 0; q < g.flow.size(); ++q) o.nonZero(kQgn + q, g.flow[q]);
    o.flow(kQbil, [&](size_t r, double& v) {
        double balance = 0.0;
        for (size_t q = 0; q < g.flow.size(); ++q) {
            const float value = g.flow[q][r];
            balance += q < 4 ? value : -static_cast<double>(value);
        }
        v = balance;
        return true;
    });
    o.real(kVorrat, [&](size_t r, double& v) {
        v = g.stored[r];
        return true;
    });
    for (const auto& [column, velocity] : {std::pair{kVx, g.vx}, std::pair{kVy, g.vy}, std::pair{kVz, g.vz}}) {
        o.tiny(column, [&, &velocity = velocity](size_t r, double& v) {
            v = velocity[r] * 86400.0;
            return true;
        });
    }
    o.real(kGwfa, [&](size_t r, double& v) {
        v = static_cast<double>(g.ground[r]) - g.h[r];
        return true;
    });
    for (int32_t s = 1; s <= t.n; ++s) {
        o.real(kRh + static_cast<size_t>(s - 1), [&](size_t r, double& v) {
            v = t.c.components[g.cell(r) + t.cells * static_cast<size_t>(s - 1)];
            return true;
        });
    }
    o.real(kRh + static_cast<size_t>(t.n), [&](size_t r, double& v) {
        v = cellIndex(Cell{t.k, g.visits[r].i, g.visits[r].j, g.visits[r].l}, t.keys);
        return true;
    });
    o.w.textColumn(kRh + static_cast<size_t>(t.n) + 1, o.at, [&](size_t r, std::string_view& v) {
        v = std::string_view(g.comments.data() + 20 * r, 20);
        return !blankComment(v.data());
    });
}

// A chunk is formed column by column: the records of the chunk in the
// order of the arrays (layer by layer), then each column over them.
void formatChunk(const ElementTable& t, size_t chunk, RowSink& sink) {
    thread_local ChunkValues g;
    gatherChunk(t, chunk, sink, g);
    ChunkColumns o{sink.columns(), std::span<const Columns::Place>(g.places)};
    placeColumns(t, g, o);
    cellColumns(t, g, o);
    resultColumns(t, g, o);
}

// The chunk's shapes, formed and placed beside its records.
void chunkShapes(const ElementTable& t, size_t chunk, ResultFile& file) {
    const OUTRMAS::ElementCells& c = t.c;
    thread_local std::vector<ResultFile::Box> boxes;
    boxes.clear();
    eachRecord(t, chunk, [&](int32_t i, int32_t j, int32_t, size_t p, int64_t) {
        // The cell's polygon: in plan, or standing in the x-elevation plane
        // of a vertical-section model.
        const double hx = 0.5 * c.dx[static_cast<size_t>(i - 1)];
        ResultFile::Box box;
        box.x0 = c.x[static_cast<size_t>(i - 1)] - hx;
        box.x1 = c.x[static_cast<size_t>(i - 1)] + hx;
        if (t.section) {
            box.y0 = c.zb[p];
            box.y1 = static_cast<double>(c.zb[p]) + c.m1[p];
            box.z = 1.0;
        } else {
            const double hy = 0.5 * c.dy[static_cast<size_t>(j - 1)];
            box.y0 = c.y[static_cast<size_t>(j - 1)] - hy;
            box.y1 = c.y[static_cast<size_t>(j - 1)] + hy;
            box.z = c.zb[p];
        }
        boxes.push_back(box);
    });
    file.placeBoxes(t.first[chunk], boxes);
}

// A level or thickness below 1 m that the columns' decimals would lose goes
// in with the decimals it needs (ChunkColumns::lengths): the header of its
// column declares the most of them, the columns of a model without such
// values keep their layout.
void declareLengths(const ElementTable& t, const std::vector<Definition>& d, ResultFile& file) {
    const OUTRMAS::ElementCells& c = t.c;
    const Definition &zu = d[kZu], &m1 = d[kM1], &zo = d[kZo];
    int32_t most[3] = {zu.decimals, m1.decimals, zo.decimals};
    const size_t records = static_cast<size_t>(t.nI) * static_cast<size_t>(t.nJ) * static_cast<size_t>(t.nK);
    for (size_t p = 0; p < std::min({c.zb.size(), c.m1.size(), records}); ++p) {
        if (!t.written(p)) continue;
        const float top = c.zb[p] + c.m1[p];
        most[0] = std::max(most[0], PARTABLE::lengthDecimals(c.zb[p], zu.width, zu.decimals));
        most[1] = std::max(most[1], PARTABLE::lengthDecimals(c.m1[p], m1.width, m1.decimals));
        most[2] = std::max(most[2], PARTABLE::lengthDecimals(top, zo.width, zo.decimals));
    }
    file.declareDecimals(zu.name, most[0]);
    file.declareDecimals(m1.name, most[1]);
    file.declareDecimals(zo.name, most[2]);
}

}  // namespace

namespace OUTRMAS {

void OUTRPARA(double time, const ElementCells& c, std::string_view table, int32_t k, int32_t nI, int32_t nJ,
              int32_t nK, bool withIgwf, std::span<const double> storage, float rateFactor, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(table);
    const int32_t n = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const bool calendar = MODEL_TIME.timeUnit >= 6;
    const bool pa00 = MODEL_SPOOL.pa00;
    const bool section = MODEL_SPOOL.m > 1 && MODEL_SPOOL.n == 1 && MODEL_SPOOL.l > 1;
    const CELLKEY::KeyWidths keys = RESULTFIELDS::modelKeyWidths();
    const std::vector<Definition> definitions = elementDefinitions(n, withIgwf, calendar, pa00, keys);
    ElementTable t{c, time, k, nI, nJ, nK, n, withIgwf, section, storage, rateFactor, keys};
    planRecords(t);

    // The table keeps its name; its shapes take the name without ".dbf"
    // (or, for another extension, the whole name) as their stem.
    std::string stem = path;
    if (stem.size() > 4 && FIXEDTEXT::lowerCopy(stem.substr(stem.size() - 4)) == ".dbf") stem.resize(stem.size() - 4);
    ResultFile file(path, stem, SHPT_POLYGONZ);
    file.boxShapes();
    if (!file.create(definitions, t.columnStart[t.columns], path, status)) return CATERR("outrpara");
    declareLengths(t, definitions, file);

    auto formatWithShapes = [&](size_t chunk, RowSink& sink) {
        formatChunk(t, chunk, sink);
        chunkShapes(t, chunk, file);
    };
    writeInChunks(file, t.first, formatWithShapes, {});
    file.finish(stem + ".shp", status);
    if (status >= 1) CATERR("outrpara");
}

}  // namespace OUTRMAS

namespace GISMOD {

namespace {

// The grid-point shapefile of either precision.
template <class T>
void pointShapes(std::string_view file, std::span<const double> x, std::span<const double> y, std::span<const T> values,
                 int32_t n, int32_t m, int32_t& status) {
    status = 0;
    const std::string name = FIXEDTEXT::trimRight(file);
    const std::string stem = name.size() >= 5 ? name.substr(0, name.size() - 4) : std::string();
    // The files of an earlier run stay until the new ones replace them.
    n = std::max(0, std::min({n, static_cast<int32_t>(x.size())}));
    m = std::max(0, std::min({m, static_cast<int32_t>(y.size())}));
    if (static_cast<int64_t>(n) * m > static_cast<int64_t>(values.size())) m = n == 0 ? 0 : static_cast<int32_t>(values.size()) / n;
    const std::vector<OUTRMASWORK::Definition> d = {
        {"V1", FTDouble, 15, 8}, {"XISO", FTInteger, 7, 0}, {"YISO", FTInteger, 7, 0}};
    OUTRMASWORK::ResultFile out(stem + ".dbf", stem, SHPT_POINT);
    if (!out.create(d, static_cast<int64_t>(n) * m, name, status)) return CATERR("write_p_shape");
    out.quiet();
    int32_t r = 0;
    for (int32_t j = 1; j <= m; ++j)
        for (int32_t i = 1; i <= n; ++i, ++r) {
            out.row(r);
            double v = values[static_cast<size_t>(i - 1) + static_cast<size_t>(n) * static_cast<size_t>(j - 1)];
            if constexpr (std::is_same_v<T, float>) {
                if (v > 1.0e37) v = 9999.0;
                if (v < -1.0e37) v = -9999.0;
            }
            out.columns().real(0, v);
            out.columns().integer(1, i);
            out.columns().integer(2, j);
            out.append();
            out.point(x[static_cast<size_t>(i - 1)], y[static_cast<size_t>(j - 1)]);
        }
    out.finish(name, status);
    if (status != 0) CATERR("write_p_shape");
}

}  // namespace

void WRITE_P_SHAPE_2D_F(std::string_view file, std::span<const double> x, std::span<const double> y,
                        std::span<const float> values, int32_t n, int32_t m, int32_t& status) {
    pointShapes(file, x, y, values, n, m, status);
}

void WRITE_P_SHAPE_2D_D(std::string_view file, std::span<const double> x, std::span<const double> y,
                        std::span<const double> values, int32_t n, int32_t m, int32_t& status) {
    pointShapes(file, x, y, values, n, m, status);
}

void WRITE_P_SHAPE_3D_F() {}
void WRITE_P_SHAPE_2D_2V_D() {}
void WRITELAKES2SHP() {}
void WRITEOBS2SHP() {}

}  // namespace GISMOD
