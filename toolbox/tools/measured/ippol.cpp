/*
 * Interpolates a triangulated surface onto the cells of a parameter table and hands the values
 * over for the fields w and wexp. Both entry points take the same path: readParameterGrid recovers
 * the grid lines from the records, gridding evaluates the surface at chosen positions, and
 * writeBack offers the cells one by one to the update service. IPPOL uses one position per cell,
 * the centre; IPPOLM uses nine and condenses them. writeBack gets the cell value through a
 * function, so it does not know which of the two is running. The service is reached through the
 * object that measuredServices returns and must be set there before a table can be written.
 */
#include "ippol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "ipolgri.h"
#include "measured_services.h"
#include "measured_tools.h"
#include "points.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/messagepath.h"

namespace TLV {

namespace {

constexpr double kNone = 1.70141e38;  // a cell or point without a result
// Far below kNone, so a test against it separates results from the mark without comparing for
// equality.
constexpr double kWritten = 1.0e35;   // values below are written

// Lifts a status of 0 or below to 1 and keeps a positive one. The routine name is passed in
// because IPPOL and IPPOLM share the helpers that fail.
bool fail(std::string_view routine, int32_t& status) {
    if (status <= 0) status = 1;
    CATERR(routine);
    return false;
}

std::string shortName(std::string_view table) {
    const std::string t = FIXEDTEXT::trimRight(table);
    const size_t slash = t.find_last_of("/\\");
    return slash == std::string::npos ? t : t.substr(slash + 1);
}

// comAt is a 1-based column, hence the test before the subtraction. Only the first six characters
// are compared, so a longer text beginning this way counts too. The record must reach that column,
// as substr throws on a start past the end.
bool templateRecord(std::string_view text, int32_t comAt, int32_t comWidth) {
    return comWidth >= 6 && comAt >= 1 && text.substr(static_cast<size_t>(comAt - 1), 6) == "muster";
}

// The cell values of a grid: one per cell (the centre) or nine per cell.
void gridding(const TriangulatedSurface& s, std::span<const double> columns, std::span<const double> rows,
              std::vector<double>& values, int32_t& status) {
    const size_t nx = columns.size(), ny = rows.size();
    std::vector<int32_t> table(nx * ny);
    TLVDATA.progressSwitch = false;
    IPOLGRI(s.triangles, s.ntri, s.x, s.y, s.np, table, static_cast<int32_t>(nx), static_cast<int32_t>(ny), columns,
            rows, status);
    const std::string caption = FIXEDTEXT::fit("Griding", 20);
    GEOWORK(caption, 0.0f);
    // Nodes that no triangle holds keep this mark; the loop below visits only the others.
    values.assign(nx * ny, kNone);
    for (size_t j = 0; j < ny; ++j) {
        GEOWORK(caption, 0.1f + static_cast<float>((j + 1) * 100 / std::max<size_t>(ny, 1)));
        for (size_t i = 0; i < nx; ++i) {
            // The index follows the layout IPOLGRI fills, the column running fastest.
            const int32_t t = table[j * nx + i];
            if (t != 0) values[j * nx + i] = triangleValue(kModelGridRule, s.triangles, s.x, s.y, s.z, t, columns[i], rows[j]);
        }
    }
    GEOWORK(caption, 100.0f);
}

// The write pass: every cell of the grid handed to the update by cell key,
// with its texts of w and wexp (blank, a new value, or none when it keeps
// its own).
void writeBack(std::string_view table, const ParameterGrid& g, int32_t first, int32_t last, bool keep,
               const std::function<double(int32_t, int32_t)>& value, std::string_view routine, int32_t& status) {
    const MeasuredServices& services = measuredServices();
    // Without the service nothing is opened, and status stays as it came in: the user sees the
    // message, the caller sees no error.
    if (services.pupdat == nullptr) {
        DAFFIRM(english() ? "This action is not available yet." : "Diese Aktion ist noch nicht verf\xFC" "gbar.", 1);
        return;
    }
    const std::string path = FIXEDTEXT::trimRight(table);
    // The field widths of the table.
    DBOPEN(path, status);
    if (status != 0) return void(fail(routine, status));
    const int32_t wWidth = DBFIELDL("w"), eWidth = DBFIELDL("wexp");
    // The table is opened here only to learn the widths and is closed again before the service
    // gets its path.
    DBCLOS(status);
    if (status != 0) return void(fail(routine, status));
    // A table without the value fields would take nothing: said, not
    // reported as saved.
    if (wWidth < 1) {
        pathMessage("ORVANTIE", 40, path, status);
        return void(fail(routine, status));
    }
    const std::array<std::string, 2> fields{"w", "wexp"};
    // mg starts at 0 because the callback steps it before use, which makes the first key (1, 1,
    // 1).
    int32_t is = 1, jz = 1, mg = 0, without = 0;
    bool failed = false;
    const std::string caption = FIXEDTEXT::fit("Update " + shortName(path), 20);
    GEOWORK(caption, 0.0f);
    // There is one more grid line than cells in each direction, so for nis 2, njz 1 and nmg 2
    // there are 3 * 2 * 2 = 12 keys.
    const int64_t total = static_cast<int64_t>(g.nis + 1) * (g.njz + 1) * std::max(g.nmg, 1);
    int64_t handed = 0;
    // Each call delivers the next key that has something to write and returns false when the keys
    // run out or a value does not fit. The counters are captured by reference and carry the
    // position from call to call, so it may be called only while this function is running.
    const CellUpdates next = [&](CellUpdate& u, int32_t& st) {
        for (;;) {
            // The layer runs fastest, then is, then jz, like the digits of a counter.
            if (++mg > g.nmg) {
                mg = 1;
                if (++is > g.nis + 1) {
                    is = 1;
                    if (++jz > g.njz + 1) return false;
                }
            }
            ++handed;
            GEOWORK(caption, 0.1f + static_cast<float>(100 * handed / std::max<int64_t>(total, 1)));
            // Keys on the last grid line of either direction close the grid and are not cells.
            // Cells in layers outside first to last are likewise not valued.
            const bool cell = is <= g.nis && jz <= g.njz && mg >= first && mg <= last;
            const double v = cell ? value(is, jz) : kNone;
            const bool valued = cell && v < kWritten;
            // Counted before the keep test, so cells left alone are reported too. The count goes
            // by layer: a cell without a value in three chosen layers counts three times.
            if (cell && !valued) ++without;
            if (!valued && keep) continue;
            u.is = is;
            u.jz = jz;
            u.mg = mg;
            u.values.assign(2, std::string());
            if (!valued) {
                // Blanks over the full field width wipe an old number completely.
                u.values[0] = std::string(static_cast<size_t>(std::max(wWidth, 0)), ' ');
                u.values[1] = std::string(static_cast<size_t>(std::max(eWidth, 0)), ' ');
                return true;
            }
            // A w narrower than 7 cannot hold the text.
            if (wWidth < 7 || !mantissaTexts(v, wWidth, eWidth, u.values[0], u.values[1])) {
                CatValues cv;
                cv.a(shortenedPath(path), 64);
                CATMESS("DBOPEN", 10, cv, st);
                if (st <= 0) st = 1;
                // Kept outside the callback so that the failure is noticed below even if the
                // status given to the callback does not come back through the service.
                failed = true;
                return false;
            }
            return true;
        }
    };
    CellUpdateCounts updated;
    services.pupdat(path, g.nis + 1, g.nmg, fields, next, updated, status);
    GEOWORK(caption, 100.0f);
    if (status != 0 || failed) return void(fail(routine, status));
    // A table of no changed record is left as it was: not saved.
    if (updated.records == 0) return saidUnchanged(path);
    announceSaved(path, without, {"cell", "cells", "Zelle", "Zellen"});
}

}  // namespace

bool readParameterGrid(std::string_view table, ParameterGrid& g, std::string_view routine, int32_t& status) {
    status = 0;
    // Starts from an empty grid, as the sizes below are found as maxima and old ones would
    // survive.
    g = ParameterGrid{};
    const std::string path = FIXEDTEXT::trimRight(table);
    DBOPEN(path, status);
    if (status != 0) return fail(routine, status);
    const int32_t comAt = DBPOSITION("com"), comWidth = DBFIELDL("com");
    const int32_t records = DBASE::TABLE.recordCount;
    // The grid-line coordinates by their index; the largest indices.
    std::vector<std::pair<int32_t, double>> xs, ys;
    const std::string caption = FIXEDTEXT::fit("Read " + shortName(path), 20);
    GEOWORK(caption, 0.0f);
    int32_t r = 0;
    // Closes the reading in one place for each record that cannot be used: the table is let go
    // first, then the message is shown.
    auto unreadable = [&] {
        DBASE::DBDISCARD();
        GEOWORK(caption, 100.0f);
        pathMessage("ORVANTIE", 20, path, status);
        return fail(routine, status);
    };
    for (bool end = records <= 0; !end;) {
        std::string text;
        DBREADL(text, end, status);
        if (status != 0) {
            GEOWORK(caption, 100.0f);
            return fail(routine, status);
        }
        ++r;
        GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(r) / static_cast<float>(std::max(records, 1)));
        // Skipped before its indices are decoded, since an unusable index would end the whole
        // reading.
        if (templateRecord(text, comAt, comWidth)) continue;
        int32_t is = 0, jz = 0, mg = 0;
        bool e1 = false, e2 = false, e3 = false;
        DBINT(text, "is", is, e1);
        DBINT(text, "jz", jz, e2);
        DBINT(text, "mg", mg, e3);
        // Indices below 1 must stop here: the lines are stored at index - 1 further down.
        if (e1 || e2 || e3 || is < 1 || jz < 1 || mg < 1) return unreadable();
        // The index counts grid lines, one more than cells: with is running from 1 to 4, nis
        // becomes 3.
        g.nis = std::max(g.nis, is - 1);
        g.njz = std::max(g.njz, jz - 1);
        g.nmg = std::max(g.nmg, mg);
        // Coordinates are taken from the first layer alone, y from the records with is = 1 and x
        // from those with jz = 1. The record (1, 1, 1) supplies both.
        if (mg != 1) continue;
        double v = 0.0;
        bool e = false;
        if (is == 1) {
            DBREA8(text, "y", v, e);
            if (e) return unreadable();
            ys.emplace_back(jz, v);
        }
        if (jz == 1) {
            DBREA8(text, "x", v, e);
            if (e) return unreadable();
            xs.emplace_back(is, v);
        }
    }
    GEOWORK(caption, 100.0f);
    // Every grid line must be given: a missing one is a damaged table.
    try {
        // The size follows the largest index found, not the number of records, so a single huge
        // index can exhaust the memory.
        g.xe.assign(static_cast<size_t>(g.nis) + 1, 0.0);
        g.ye.assign(static_cast<size_t>(g.njz) + 1, 0.0);
    } catch (const std::bad_alloc&) {
        CatValues v;
        v.i(99999);
        CATMESS("ORVANTIE", 10, v, status);
        return fail(routine, status);
    }
    // The flags are needed because 0.0 is a valid coordinate and cannot mark a missing line.
    std::vector<bool> xSet(g.xe.size()), ySet(g.ye.size());
    // The pairs were collected first because the size was unknown during the reading. When a line
    // is given twice the later record wins.
    for (const auto& [k, v] : xs) {
        g.xe[static_cast<size_t>(k - 1)] = v;
        xSet[static_cast<size_t>(k - 1)] = true;
    }
    for (const auto& [k, v] : ys) {
        g.ye[static_cast<size_t>(k - 1)] = v;
        ySet[static_cast<size_t>(k - 1)] = true;
    }
    // At least one cell is required in each direction, which the callers rely on when they form
    // midpoints.
    if (g.nis < 1 || g.njz < 1 || std::find(xSet.begin(), xSet.end(), false) != xSet.end() ||
        std::find(ySet.begin(), ySet.end(), false) != ySet.end()) {
        pathMessage("ORVANTIE", 20, path, status);
        return fail(routine, status);
    }
    return true;
}

void IPPOL(std::string_view table, const TriangulatedSurface& surface, int32_t first, int32_t last, bool keep,
           int32_t& status) {
    status = 0;
    ParameterGrid g;
    if (!readParameterGrid(table, g, "ippol", status)) return;
    std::vector<double> xc(static_cast<size_t>(g.nis)), yc(static_cast<size_t>(g.njz));
    // Grid lines at 0, 10 and 30 give the centres 5 and 20.
    for (size_t i = 0; i < xc.size(); ++i) xc[i] = 0.5 * (g.xe[i] + g.xe[i + 1]);
    for (size_t j = 0; j < yc.size(); ++j) yc[j] = 0.5 * (g.ye[j] + g.ye[j + 1]);
    std::vector<double> values;
    gridding(surface, xc, yc, values, status);
    const size_t nx = xc.size();
    // Turns the 1-based cell indices into a place in the row-wise list. The layer does not enter,
    // so each chosen layer gets the same value.
    writeBack(table, g, first, last, keep,
              [&](int32_t is, int32_t jz) { return values[static_cast<size_t>(jz - 1) * nx + static_cast<size_t>(is - 1)]; },
              "ippol", status);
}

void IPPOLM(std::string_view table, const TriangulatedSurface& surface, int32_t first, int32_t last, bool keep,
            int32_t& status) {
    status = 0;
    const bool en = english();
    const std::array<std::string, 3> entries = {FIXEDTEXT::fit(en ? "Average" : "Mittelwert", 24),
                                                FIXEDTEXT::fit("Minimum", 24), FIXEDTEXT::fit("Maximum", 24)};
    // Asked before the table is read, so Cancel leaves everything untouched with status 0.
    const int32_t kind = GETSELKT(en ? "Please choose what to calculate:" : "Bitte w\xE4hlen, was berechnet werden soll:",
                                  entries, 3, entries[0]);
    if (kind < 1) return;
    ParameterGrid g;
    if (!readParameterGrid(table, g, "ippolm", status)) return;
    // The fine grid: corners, side midpoints and centres.
    std::vector<double> xf(2 * static_cast<size_t>(g.nis) + 1), yf(2 * static_cast<size_t>(g.njz) + 1);
    for (size_t i = 0; i < g.xe.size(); ++i) xf[2 * i] = g.xe[i];
    for (size_t i = 0; i + 1 < g.xe.size(); ++i) xf[2 * i + 1] = 0.5 * (g.xe[i] + g.xe[i + 1]);
    for (size_t j = 0; j < g.ye.size(); ++j) yf[2 * j] = g.ye[j];
    for (size_t j = 0; j + 1 < g.ye.size(); ++j) yf[2 * j + 1] = 0.5 * (g.ye[j] + g.ye[j + 1]);
    std::vector<double> fine;
    gridding(surface, xf, yf, fine, status);
    const size_t nx = xf.size();
    auto cell = [&](int32_t is, int32_t jz) {
        // The centre of cell is stands at 2 * is - 1. Cell 2 has its centre at place 3 and reads
        // places 2 to 4, in the example above 10, 20 and 30.
        const size_t ci = 2 * static_cast<size_t>(is) - 1, cj = 2 * static_cast<size_t>(jz) - 1;
        // A cell whose centre has no result gets none, even if some of its corners do. Past this
        // line the centre itself is counted, so n is at least 1 in the division.
        if (!(fine[cj * nx + ci] < kWritten)) return kNone;
        double sum = 0.0, lo = kNone, hi = -kNone;
        int32_t n = 0;
        for (size_t j = cj - 1; j <= cj + 1; ++j)
            for (size_t i = ci - 1; i <= ci + 1; ++i) {
                const double v = fine[j * nx + i];
                if (!(v < kWritten)) continue;
                sum += v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                ++n;
            }
        // The average is the plain mean of the nodes with a result, without weights: 1, 2, 3 and 6
        // give 3, with minimum 1 and maximum 6.
        return kind == 1 ? sum / n : (kind == 2 ? lo : hi);
    };
    writeBack(table, g, first, last, keep, cell, "ippolm", status);
}

// Returns a reference to one object that lives for the whole run and is created at the first call,
// so what one caller sets is what writeBack finds later.
MeasuredServices& measuredServices() {
    static MeasuredServices services;
    return services;
}

}  // namespace TLV
