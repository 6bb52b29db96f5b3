// Grid spacing: the column widths "geodx", the row heights "geody" and the
// model origin from the grid-line coordinates that the global parameter
// table carries in its fields x and y (the row of node (is, jz) in layer 1
// holds the start of column is and row jz; column m + 1 and row n + 1 hold
// the closing lines).
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/routine.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_grid.h"
#include "subinp_readers.h"

namespace {

// The widths between consecutive grid lines; two equal grid lines give a
// width of 0 (the model build takes it as 0.05 m); grid lines that fall (a
// width below 0) show error 561 with the text
// "IS: i -> i + 1" (or "JZ: ..."), without ending the reading, and the
// place of the two rows (records holds the record of each line's row).
std::vector<float> widths(const std::vector<double>& lines, const std::vector<int32_t>& records,
                          std::string_view table, const char* axis, bool& mark) {
    std::vector<float> w(lines.size() - 1, 0.0f);
    for (size_t i = 0; i < w.size(); ++i) {
        w[i] = static_cast<float>(lines[i + 1] - lines[i]);
        if (w[i] >= 0.0f) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%s: %3d -> %3d  ", axis, static_cast<int>(i + 1),
                      static_cast<int>(i + 2));
        CatValues values;
        values.a(text, 16);
        int32_t shown = 0;
        CATMESS("INPUT", 561, values, shown);
        const std::string before = std::to_string(records[i]);
        ERRORLOGMOD::OUTMESS(placeLineOf(table, records[i + 1], axis[0] == 'I' ? "x" : "y",
                                         INSTALL.language == 1
                                             ? ", after the grid line of record " + before + "."
                                             : ", nach der Gitterlinie von Satz " + before + "."));
        mark = true;
    }
    return w;
}

}  // namespace

namespace {

// The table's fields, and their request slots.
constexpr INPUTFIELDS::List kFields{std::to_array<FieldRequest>({{"x", kFieldReal, true},
                                                                  {"y", kFieldReal, true},
                                                                  {"is", kFieldInteger, true},
                                                                  {"jz", kFieldInteger, true},
                                                                  {"mg", kFieldInteger, true},
                                                                  {"com", kFieldText, false}})};
constexpr int32_t kX = kFields.slot("x"), kY = kFields.slot("y"), kIs = kFields.slot("is"),
                  kJz = kFields.slot("jz"), kMg = kFields.slot("mg");
using INPUTFIELDS::field;

}  // namespace

void READDXDY(std::string_view path, bool shared, int32_t& status) {
    status = 0;
    const int32_t m = MODEL_SPOOL.m;
    const int32_t n = MODEL_SPOOL.n;
    const int32_t l = MODEL_SPOOL.l;
    const size_t cut = path.find_last_of(INSTALL.pathSeparator);
    InputTable t =
        tableAt("readdxdy", path, cut == std::string_view::npos ? path : path.substr(cut + 1), shared);
    t.stream = true;
    INPUTFIELDS::request(t, kFields);
    // The coordinates of the grid lines, and whether a row gave each.
    std::vector<double> x(static_cast<size_t>(std::max(m, 0)) + 1, 0.0);
    std::vector<double> y(static_cast<size_t>(std::max(n, 0)) + 1, 0.0);
    // (A byte each: the parts below set them side by side.)
    std::vector<uint8_t> xGiven(x.size(), 0);
    std::vector<uint8_t> yGiven(y.size(), 0);
    // The record of the row of each grid line.
    std::vector<int32_t> xRecord(x.size(), 0), yRecord(y.size(), 0);
    bool mark = false;
    // In parts on the cores, where every record holds the cell of its place
    // (so that no grid line comes twice) and gives no message: the rows of
    // the first layer in the first grid row or column give the coordinates.
    TableParts parts;
    parts.test = [&](int32_t i, std::span<const DBASE::Request> f, int32_t) {
        int32_t is = 0, jz = 0, mg = 0;
        if (!TABLEPLACE(i, m, n, l, is, jz, mg) || f[kIs].intValue != is || f[kJz].intValue != jz ||
            f[kMg].intValue != mg)
            return false;
        return mg != 1 ||
               (INRANGE(f[kX].realValue, kCoordinateRange) && INRANGE(f[kY].realValue, kCoordinateRange));
    };
    // The test has had every record in its place: the rows put takes are
    // those of the first layer in the first grid row or column, known by
    // their place.
    parts.wanted = [&](int32_t i) {
        int32_t is = 0, jz = 0, mg = 0;
        return TABLEPLACE(i, m, n, l, is, jz, mg) && mg == 1 && (is == 1 || jz == 1);
    };
    std::atomic<bool> inParts{false};
    parts.put = [&](int32_t i, std::span<const DBASE::Request> f, int32_t) {
        inParts.store(true, std::memory_order_relaxed);
        const int32_t is = f[kIs].intValue, jz = f[kJz].intValue, mg = f[kMg].intValue;
        if (mg != 1) return;
        if (jz == 1) {
            x[static_cast<size_t>(is - 1)] = f[kX].realValue;
            xGiven[static_cast<size_t>(is - 1)] = 1;
            xRecord[static_cast<size_t>(is - 1)] = i;
        }
        if (is == 1) {
            y[static_cast<size_t>(jz - 1)] = f[kY].realValue;
            yGiven[static_cast<size_t>(jz - 1)] = 1;
            yRecord[static_cast<size_t>(jz - 1)] = i;
        }
    };
    READTABLE(
        t,
        [&](int32_t i, int32_t& st) {
            const int32_t is = field(kIs).intValue;
            const int32_t jz = field(kJz).intValue;
            const int32_t mg = field(kMg).intValue;
            if (is < 1 || is > m + 1 || jz < 1 || jz > n + 1 || mg < 1 || mg > l) {
                const std::string_view key = is < 1 || is > m + 1 ? "is" : jz < 1 || jz > n + 1 ? "jz" : "mg";
                // The grid's columns and rows with their closing grid line.
                const std::string allowed = key == "is"   ? allowedRange(1, m + 1)
                                            : key == "jz" ? allowedRange(1, n + 1)
                                                          : allowedRange(1, l);
                INPWAR(550, CatValues(), key, allowed, st);
                NOTEKEYREFUSED();
                mark = true;
                return;
            }
            if (mg != 1) return;
            // A coordinate that no grid can have (the no-value mark -1e38
            // among them) would overflow the cell tables in centimetres.
            if (!VALUEINRANGE("x", field(kX).realValue, kCoordinateRange, st) ||
                !VALUEINRANGE("y", field(kY).realValue, kCoordinateRange, st)) {
                mark = true;
                return;
            }
            if (jz == 1) {
                x[static_cast<size_t>(is - 1)] = field(kX).realValue;
                xGiven[static_cast<size_t>(is - 1)] = 1;
                xRecord[static_cast<size_t>(is - 1)] = i;
            }
            if (is == 1) {
                y[static_cast<size_t>(jz - 1)] = field(kY).realValue;
                yGiven[static_cast<size_t>(jz - 1)] = 1;
                yRecord[static_cast<size_t>(jz - 1)] = i;
            }
        },
        parts, status);
    if (inParts.load()) ++PARAMETER_READERS.tablesInParts;
    if (status > 0) return;
    if (mark || t.rejected > 0) {
        status = -1;
        return;
    }
    // A grid line that no row gave has no coordinate: no width can stand
    // beside it, so nothing is written. The place names the table, the
    // field and the key of the row it lacks.
    for (const std::vector<uint8_t>* given : {&xGiven, &yGiven}) {
        for (size_t g = 0; g < given->size(); ++g) {
            if ((*given)[g] != 0) continue;
            int32_t shown = 0;
            CATMESS("INPUT", 531, std::span<const int32_t>(), 0, shown);
            const bool column = given == &xGiven;
            const std::string key = "IS " + std::to_string(column ? g + 1 : 1) + ", JZ " +
                                    std::to_string(column ? 1 : g + 1) + ", MG 1.";
            PLACETABLE(t.name, 0);
            ERRORLOGMOD::OUTMESS(placeLine(
                column ? "x" : "y", (INSTALL.language == 1 ? ": no record of " : ": kein Satz mit ") + key));
            status = -1;
            return;
        }
    }
    MODEL_SPOOL.x0 = x[0];
    MODEL_SPOOL.y0 = y[0];
    const std::vector<float> dx = widths(x, xRecord, t.name, "IS", mark);
    const std::vector<float> dy = widths(y, yRecord, t.name, "JZ", mark);
    writeReals(ARR::geodx, m, 0, 0, dx, status);
    if (status == 0) writeReals(ARR::geody, n, 0, 0, dy, status);
    if (status > 0) return CATERR("readdxdy");
    status = mark ? -1 : 0;
}
