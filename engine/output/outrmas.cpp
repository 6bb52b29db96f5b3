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
#include "foundation/tables/dbfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/tables/geoutil.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "output_files.h"
#include "output_internal.h"
#include "outrmas_writer.h"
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
std::vector<Definition> elementDefinitions(int32_t n, bool withIgwf, bool calendar, bool pa00) {
    std::vector<Definition> d = {
        calendar ? Definition{"DATUM", FTDate, 8, 0} : Definition{"ZEIT", FTInteger, 11, 0},
        {"XM", FTDouble, 11, 3}, {"YM", FTDouble, 11, 3},
        pa00 ? Definition{"LUPE", FTInteger, 2, 0} : Definition{"LUPE", FTString, 1, 0},
        {"IS", FTInteger, 3, 0}, {"JZ", FTInteger, 3, 0}, {"MG", FTInteger, 2, 0},
        {"ZU", FTDouble, 7, 2}, {"M1", FTDouble, 6, 2}, {"ZO", FTDouble, 7, 2}, {"GEL", FTDouble, 7, 2},
        {"KF1", FTDouble, 3, 1}, {"KE1", FTInteger, 3, 0}, {"LEAK", FTDouble, 3, 1}, {"LEAKE", FTInteger, 3, 0},
        {"NE", FTDouble, 5, 3}, {"NS", FTDouble, 5, 3}, {"S0", FTDouble, 7, 5},
        withIgwf ? Definition{"IGWF", FTInteger, 6, 0} : Definition{},
        {"ISOTH", FTInteger, 2, 0},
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
    d.push_back({"IDX", FTDouble, 11, 0});
    d.push_back({"COM", FTString, 20, 0});
    return d;
}

}  // namespace

namespace OUTRMAS {

void OUTRPARA(int32_t time, const ElementCells& c, std::string_view table, int32_t k, int32_t nI, int32_t nJ,
              int32_t nK, bool withIgwf, std::span<const double> storage, float rateFactor, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(table);
    const int32_t n = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const bool calendar = MODEL_TIME.timeUnit >= 6;
    const bool pa00 = MODEL_SPOOL.pa00;
    const bool section = MODEL_SPOOL.m > 1 && MODEL_SPOOL.n == 1 && MODEL_SPOOL.l > 1;
    const std::vector<Definition> definitions = elementDefinitions(n, withIgwf, calendar, pa00);

    const size_t cells = static_cast<size_t>(nI) * static_cast<size_t>(nJ) * static_cast<size_t>(nK);
    auto at = [&](int32_t i, int32_t j, int32_t l) {
        return static_cast<size_t>(i - 1) + static_cast<size_t>(nI) * (static_cast<size_t>(j - 1) +
                                                                      static_cast<size_t>(nJ) * static_cast<size_t>(l - 1));
    };
    auto written = [&](size_t p) { return c.m1[p] >= 0.011f; };
    // The records go column by column of the grid (row j, column i), each
    // column's layers from the top; columnStart[s] is the first record of
    // grid column s. The columns are cut into chunks of about kChunkRecords
    // records that are formed side by side. The cells are counted layer by
    // layer, along the arrays.
    constexpr int64_t kChunkRecords = 2048;
    const size_t columns = static_cast<size_t>(nI) * static_cast<size_t>(nJ);
    std::vector<int64_t> columnStart(columns + 1, 0);
    for (int32_t l = 1; l <= nK; ++l) {
        const size_t layer = columns * static_cast<size_t>(l - 1);
        for (size_t s = 0; s < columns; ++s) columnStart[s + 1] += written(layer + s) ? 1 : 0;
    }
    for (size_t s = 0; s < columns; ++s) columnStart[s + 1] += columnStart[s];
    const int64_t records = columnStart[columns];
    std::vector<int64_t> first{0};
    std::vector<size_t> firstColumn{0};
    for (size_t s = 0; s < columns; ++s) {
        if (columnStart[s + 1] - first.back() >= kChunkRecords || s + 1 == columns) {
            first.push_back(columnStart[s + 1]);
            firstColumn.push_back(s + 1);
        }
    }

    // The names of the balance areas as the table shows them, each made
    // once.
    std::vector<std::string> areaTexts(c.areaNames.size(), std::string(4, ' '));
    for (size_t a = 0; a < areaTexts.size(); ++a) MOVITC(c.areaNames.subspan(a, 1), areaTexts[a], 4);

    // The table keeps its name; its shapes take the name without ".dbf"
    // (or, for another extension, the whole name) as their stem.
    std::string stem = path;
    if (stem.size() > 4 && FIXEDTEXT::lowerCopy(stem.substr(stem.size() - 4)) == ".dbf") stem.resize(stem.size() - 4);
    ResultFile file(path, stem, SHPT_POLYGONZ);
    file.boxShapes();
    if (!file.create(definitions, records, path, status)) return CATERR("outrpara");

    // Calls visit(i, j, l, p, r) for every record of chunk c, layer by
    // layer: the cells of a layer lie side by side in the arrays, where a
    // grid column's layers lie a whole layer apart.
    auto eachRecordByLayer = [&](size_t c, auto&& visit) {
        const size_t s0 = firstColumn[c], s1 = firstColumn[c + 1];
        thread_local std::vector<int64_t> next;
        next.assign(columnStart.begin() + static_cast<std::ptrdiff_t>(s0),
                    columnStart.begin() + static_cast<std::ptrdiff_t>(s1));
        for (int32_t l = 1; l <= nK; ++l) {
            const size_t layer = columns * static_cast<size_t>(l - 1);
            for (size_t s = s0; s < s1; ++s) {
                const size_t p = layer + s;
                if (!written(p)) continue;
                const int32_t j = static_cast<int32_t>(s / static_cast<size_t>(nI)) + 1;
                const int32_t i = static_cast<int32_t>(s % static_cast<size_t>(nI)) + 1;
                visit(i, j, l, p, next[s - s0]++);
            }
        }
    };
    // Calls visit(i, j, l, p, r) for every record of chunk c in order.
    auto eachRecord = [&](size_t c, auto&& visit) {
        int64_t r = first[c];
        for (size_t s = firstColumn[c]; s < firstColumn[c + 1]; ++s) {
            const int32_t j = static_cast<int32_t>(s / static_cast<size_t>(nI)) + 1;
            const int32_t i = static_cast<int32_t>(s % static_cast<size_t>(nI)) + 1;
            for (int32_t l = 1; l <= nK; ++l) {
                const size_t p = at(i, j, l);
                if (written(p)) visit(i, j, l, p, r++);
            }
        }
    };
    const std::array<std::span<const float>, 10> flows = {c.qgn, c.qra, c.qbr, c.qwa, c.qxm,
                                                          c.qxp, c.qym, c.qyp, c.qzu, c.qzo};
    // A chunk is formed column by column: the records of the chunk in the
    // order of the arrays (layer by layer), then each column over them.
    struct Visit {
        size_t p;
        int32_t i, j, l;
    };
    // A run of the chunk's cells that lie side by side in the arrays (the
    // cells of one layer): cells p to p + n - 1 are visits t to t + n - 1.
    struct Run {
        size_t p, t, n;
    };
    auto format = [&](size_t chunk, RowSink& sink) {
        thread_local std::vector<Visit> visits;
        thread_local std::vector<Columns::Place> places;
        thread_local std::vector<Run> runs;
        visits.clear();
        places.clear();
        runs.clear();
        eachRecordByLayer(chunk, [&](int32_t i, int32_t j, int32_t l, size_t p, int64_t r) {
            if (!runs.empty() && runs.back().p + runs.back().n == p) {
                ++runs.back().n;
            } else {
                runs.push_back(Run{p, visits.size(), 1});
            }
            visits.push_back(Visit{p, i, j, l});
            places.push_back(sink.place(r));
        });
        const std::span<const Columns::Place> at(places);
        Columns& w = sink.columns();
        const auto cell = [&](size_t t) { return visits[t].p; };
        // The values of the chunk's cells in the order of the visits, taken
        // from the arrays first, run by run: a layer's cells of the chunk
        // take a line or two of each array, the next layer's a page or more
        // further on, where no hardware prefetch follows, so the start of
        // the runs some layers ahead is asked for while a run is copied.
        constexpr size_t kAhead = 4;
        // A cell takes per values of the array (per at p), a visit as many
        // of into.
        auto gather = [&](auto array, auto& into, size_t per = 1) {
            into.resize(per * visits.size());
            for (size_t r = 0; r < runs.size(); ++r) {
                if (r + kAhead < runs.size()) __builtin_prefetch(array.data() + per * runs[r + kAhead].p);
                const Run& run = runs[r];
                std::copy_n(array.data() + per * run.p, per * run.n, into.data() + per * run.t);
            }
        };
        thread_local std::vector<float> gathered[26];
        thread_local std::vector<double> stored;
        size_t slot = 0;
        auto local = [&](std::span<const float> array) -> std::span<const float> {
            std::vector<float>& into = gathered[slot++];
            gather(array, into);
            return into;
        };
        const std::span<const float> zb = local(c.zb), m1 = local(c.m1), ground = local(c.g), kf = local(c.kf),
                                     leak = local(c.leak), ne = local(c.ne), ns = local(c.ns), s0 = local(c.s0),
                                     stx = local(c.stx), sty = local(c.sty), stz = local(c.stz), h = local(c.h),
                                     vx = local(c.vx), vy = local(c.vy), vz = local(c.vz);
        std::array<std::span<const float>, 10> flow;
        for (size_t q = 0; q < flows.size(); ++q) flow[q] = local(flows[q]);
        if (storage.size() >= cells) {
            gather(storage, stored);
        } else {
            stored.resize(visits.size());
            for (size_t t = 0; t < visits.size(); ++t) stored[t] = cell(t) < storage.size() ? storage[cell(t)] : 0.0;
        }
        // The codes and texts of the cells likewise.
        thread_local std::vector<int32_t> isotherms, igwfs, balances;
        thread_local std::vector<int8_t> kops;
        thread_local std::vector<char> lnvfs, gwls, comments;
        gather(c.isotherm, isotherms);
        if (withIgwf) gather(c.igwf, igwfs);
        gather(c.balance, balances, 3);
        gather(c.kop, kops);
        gather(c.lnvf, lnvfs);
        gather(c.gwl, gwls, 4);
        gather(c.comments, comments, 20);
        auto real = [&](size_t column, auto&& value) { w.realColumn(column, at, value); };
        auto floats = [&](size_t column, std::span<const float> array) {
            w.realColumn(column, at, [&](size_t t, double& v) {
                v = array[t];
                return true;
            });
        };
        auto nonZero = [&](size_t column, std::span<const float> array) {
            w.realColumn(column, at, [&](size_t t, double& v) {
                const float value = array[t];
                v = value;
                return value != 0.0f;
            });
        };
        auto integers = [&](size_t column, auto&& value) { w.integerColumn(column, at, value); };
        auto scientific = [&](size_t column, std::span<const float> array, bool skipZero) {
            w.scientificColumn(column, at, [&](size_t t, double& v) {
                const float value = array[t];
                v = value;
                return !skipZero || value != 0.0f;
            });
        };
        // The date column takes the date yyyymmdd as a number, as
        // shapelib writes a date field; the time column the label.
        integers(kZeit, [&](size_t, int32_t& v) {
            v = time;
            return true;
        });
        // The columns of the grid column's place go record by record, in
        // the order of the table, where a grid column's records follow one
        // another: its value is formed once and copied into the others.
        thread_local std::vector<Columns::Place> inOrder;
        thread_local std::vector<int32_t> orderI, orderJ;
        inOrder.clear();
        orderI.clear();
        orderJ.clear();
        for (size_t g = firstColumn[chunk]; g < firstColumn[chunk + 1]; ++g) {
            const int32_t j = static_cast<int32_t>(g / static_cast<size_t>(nI)) + 1;
            const int32_t i = static_cast<int32_t>(g % static_cast<size_t>(nI)) + 1;
            for (int64_t r = columnStart[g]; r < columnStart[g + 1]; ++r) {
                inOrder.push_back(sink.place(r));
                orderI.push_back(i);
                orderJ.push_back(j);
            }
        }
        w.realColumn(kXm, std::span<const Columns::Place>(inOrder), [&](size_t t, double& v) {
            v = c.x[static_cast<size_t>(orderI[t] - 1)];
            return true;
        });
        if (section) {
            real(kYm, [&](size_t t, double& v) {
                v = zb[t] + 0.5 * m1[t];
                return true;
            });
        } else {
            w.realColumn(kYm, std::span<const Columns::Place>(inOrder), [&](size_t t, double& v) {
                v = c.y[static_cast<size_t>(orderJ[t] - 1)];
                return true;
            });
        }
        if (MODEL_SPOOL.pa00) {
            integers(kLupe, [&](size_t, int32_t& v) {
                v = k;
                return true;
            });
        } else if (k >= 1 && k < static_cast<int32_t>(kMagnifierLetters.size())) {
            w.textColumn(kLupe, at, [&](size_t, std::string_view& v) {
                v = kMagnifierLetters.substr(static_cast<size_t>(k), 1);
                return true;
            });
        }
        w.integerColumn(kIs, std::span<const Columns::Place>(inOrder), [&](size_t t, int32_t& v) {
            v = orderI[t];
            return true;
        });
        w.integerColumn(kJz, std::span<const Columns::Place>(inOrder), [&](size_t t, int32_t& v) {
            v = orderJ[t];
            return true;
        });
        integers(kMg, [&](size_t t, int32_t& v) {
            v = visits[t].l;
            return true;
        });
        floats(kZu, zb);
        floats(kM1, m1);
        real(kZo, [&](size_t t, double& v) {
            v = zb[t] + m1[t];
            return true;
        });
        floats(kGel, ground);
        scientific(kKf1, kf, false);
        scientific(kLeak, leak, true);
        floats(kNe, ne);
        floats(kNs, ns);
        floats(kS0, s0);
        if (withIgwf)
            integers(kIgwf, [&](size_t t, int32_t& v) {
                v = igwfs[t];
                return v != 0;
            });
        integers(kIsoth, [&](size_t t, int32_t& v) {
            v = isotherms[t];
            return v != 0;
        });
        for (size_t b = 0; b < 3; ++b) {
            w.textColumn(kBil1 + b, at, [&](size_t t, std::string_view& v) {
                const int32_t a = balances[3 * t + b];
                if (a >= 1 && static_cast<size_t>(a) <= areaTexts.size()) {
                    v = areaTexts[static_cast<size_t>(a - 1)];
                    return true;
                }
                // No balance area: the field stays blank, as formed.
                return false;
            });
        }
        w.textColumn(kLnvf, at, [&](size_t t, std::string_view& v) {
            v = std::string_view(&lnvfs[t], 1);
            return v[0] != ' ';
        });
        w.textColumn(kGwl, at, [&](size_t t, std::string_view& v) {
            v = std::string_view(gwls.data() + 4 * t, 4);
            return v != "    ";
        });
        integers(kKop, [&](size_t t, int32_t& v) {
            v = kops[t];
            return true;
        });
        scientific(kStx, stx, false);
        scientific(kSty, sty, false);
        scientific(kStz, stz, false);
        floats(kH, h);
        real(kGwn, [&](size_t t, double& v) {
            const float qgn = flow[0][t];
            const double area = static_cast<double>(c.dx[static_cast<size_t>(visits[t].i - 1)]) *
                                c.dy[static_cast<size_t>(visits[t].j - 1)];
            if (qgn == 0.0f || area <= 0.0 || rateFactor <= 0.0f) return false;
            v = 1.0e9 * (qgn / rateFactor) / area;
            return true;
        });
        for (size_t q = 0; q < flows.size(); ++q) nonZero(kQgn + q, flow[q]);
        real(kQbil, [&](size_t t, double& v) {
            double balance = 0.0;
            for (size_t q = 0; q < flows.size(); ++q) {
                const float value = flow[q][t];
                balance += q < 4 ? value : -static_cast<double>(value);
            }
            v = balance;
            return true;
        });
        real(kVorrat, [&](size_t t, double& v) {
            v = stored[t];
            return true;
        });
        for (const auto& [column, velocity] : {std::pair{kVx, vx}, std::pair{kVy, vy}, std::pair{kVz, vz}}) {
            real(column, [&, &velocity = velocity](size_t t, double& v) {
                v = velocity[t] * 86400.0;
                return true;
            });
        }
        real(kGwfa, [&](size_t t, double& v) {
            v = static_cast<double>(ground[t]) - h[t];
            return true;
        });
        for (int32_t s = 1; s <= n; ++s) {
            real(kRh + static_cast<size_t>(s - 1), [&](size_t t, double& v) {
                v = c.components[cell(t) + cells * static_cast<size_t>(s - 1)];
                return true;
            });
        }
        real(kRh + static_cast<size_t>(n), [&](size_t t, double& v) {
            v = cellIndex(Cell{k, visits[t].i, visits[t].j, visits[t].l});
            return true;
        });
        w.textColumn(kRh + static_cast<size_t>(n) + 1, at, [&](size_t t, std::string_view& v) {
            v = std::string_view(comments.data() + 20 * t, 20);
            return !blankComment(v.data());
        });
    };
    // The chunk's shapes, formed and placed beside its records.
    auto shapes = [&](size_t chunk) {
        thread_local std::vector<ResultFile::Box> boxes;
        boxes.clear();
        eachRecord(chunk, [&](int32_t i, int32_t j, int32_t, size_t p, int64_t) {
            // The cell's polygon: in plan, or standing in the
            // x-elevation plane of a vertical-section model.
            const double hx = 0.5 * c.dx[static_cast<size_t>(i - 1)];
            ResultFile::Box box;
            box.x0 = c.x[static_cast<size_t>(i - 1)] - hx;
            box.x1 = c.x[static_cast<size_t>(i - 1)] + hx;
            if (section) {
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
        file.placeBoxes(first[chunk], boxes);
    };
    auto formatWithShapes = [&](size_t chunk, RowSink& sink) {
        format(chunk, sink);
        shapes(chunk);
    };
    writeInChunks(file, first, formatWithShapes, {});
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
