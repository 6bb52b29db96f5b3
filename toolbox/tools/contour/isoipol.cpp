/*
 * Replaces the z and zexp texts of a points table by values interpolated from a contour grid.
 * ISOIPOL makes two passes over the table under one edit lock: the first collects coordinates, old
 * values and a code per record, the second writes the results back by record number, so both
 * passes must meet the records in the same order. In between, the storage mode is settled and
 * pointValue runs for the placed points, with cellOf finding the cell on each axis. Records are
 * changed only in the second pass, so an earlier exit leaves the table's contents as they were.
 */
#include "isoipol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablelock.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_files.h"

namespace GEOISOL {

namespace {

// Limit between values and markers: a number of this magnitude or more, such as the blank -1e38,
// is no value. NaN fails the test too, because its comparison is false.
constexpr double kUsable = 5e30;

bool usable(double v) {
    return std::fabs(v) < kUsable;
}

// The tolerance of the cell search and of the edge rules: a line moved
// down or up by a millimetre. A length, not a share of the coordinate: a
// millionth of a Gauss-Krueger easting of 4,590,000 m would be 4.6 m, and a
// point that far outside the grid would count as inside.
constexpr double kEdgeTolerance = 1e-3;
double below(double c) {
    return c - kEdgeTolerance;
}
double above(double c) {
    return c + kEdgeTolerance;
}

// The cell of one axis: the lower line index q (1-based), or 0 outside.
int32_t cellOf(std::span<const double> c, double p, int32_t& start) {
    const int32_t n = static_cast<int32_t>(c.size());
    auto at = [&](int32_t k) { return c[static_cast<size_t>(k - 1)]; };
    if (n < 2 || p < below(at(1)) || p > above(at(n))) return 0;
    int32_t q = 1;
    // These two choices serve a point up to 1 mm outside the grid, for which neither search loop
    // finds an interval: it gets the first or the last cell.
    if (p < at(2)) q = 1;
    if (p > at(n - 1)) q = n - 1;
    const int32_t s = std::clamp(start, 1, n - 1);
    if (p >= at(s)) {
        for (int32_t k = s; k <= n - 1; ++k)
            if (at(k) <= p && p <= at(k + 1)) {
                q = k;
                break;
            }
    } else {
        for (int32_t k = s - 1; k >= 1; --k)
            if (at(k) <= p && p <= at(k + 1)) {
                q = k;
                break;
            }
    }
    start = q;
    return q;
}

std::string label(std::string_view table) {
    std::string t = FIXEDTEXT::trimRight(table);
    const size_t slash = t.find_last_of('/');
    if (slash != std::string::npos) t = t.substr(slash + 1);
    return t.substr(0, std::min<size_t>(t.size(), 12));
}

std::string first64(std::string_view table) {
    std::string t = FIXEDTEXT::trimRight(table);
    return t.substr(0, std::min<size_t>(t.size(), 64));
}

void fail(std::string_view section, int32_t number, std::string_view table, int32_t& status) {
    CatValues v;
    v.a(first64(table), 64);
    CATMESS(section, number, v, status);
    // The caller must see a positive status even when the message call leaves none.
    if (status <= 0) status = 4;
    CATERR("isoipol");
}

std::string field(const std::string& text, std::string_view name) {
    const int32_t p = TLV::DBPOSITION(name), w = TLV::DBFIELDL(name);
    // Positions are 1-based. A field the table lacks, or one that begins past the end of the
    // record, gives an empty text instead of an out-of-range substr.
    if (p < 1 || w < 1 || static_cast<size_t>(p - 1) >= text.size()) return std::string();
    return text.substr(static_cast<size_t>(p - 1), static_cast<size_t>(w));
}

bool isTemplate(const std::string& text) {
    if (TLV::DBFIELDL("com") < 6) return false;
    return field(text, "com").rfind("muster", 0) == 0;
}

void helpBox() {
    const std::vector<std::string> lines = {"Orvantie", "winter:     Interpolation der berechneten Werte auf",
                                            "            St\xFCtzstellen der Datei {proj}ipol.dbf,",
                                            "z - winter: z({proj}ipol) ::= z({proj}ipol)-winter",
                                            "winter - z: z({proj}ipol) ::= winter-z({proj}ipol)"};
    TLV::GRWMESSG(lines, static_cast<int32_t>(lines.size()), 2);
}

}  // namespace

bool pointValue(std::span<const double> gx, std::span<const double> gy, std::span<const float> nodes, double x,
                double y, int32_t& sx, int32_t& sy, double& value) {
    const int32_t q = cellOf(gx, x, sx);
    if (q == 0) return false;
    const int32_t r = cellOf(gy, y, sy);
    if (r == 0) return false;
    const size_t nx = gx.size();
    // Nodes lie row by row along x, so the number of x lines is the row length. gx must therefore
    // hold exactly the lines of the grid and no spare capacity, or each row after the first would
    // be read at a shifted place.
    auto v = [&](int32_t i, int32_t j) {
        return static_cast<double>(nodes[static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1)]);
    };
    struct Corner {
        int32_t i, j;
    };
    const Corner A{q, r}, B{q + 1, r}, C{q, r + 1}, D{q + 1, r + 1};
    auto ok = [&](const Corner& c) { return usable(v(c.i, c.j)); };
    const double xq = gx[static_cast<size_t>(q - 1)], xq1 = gx[static_cast<size_t>(q)];
    const double yr = gy[static_cast<size_t>(r - 1)], yr1 = gy[static_cast<size_t>(r)];
    std::vector<Corner> used;
    // With a blank corner the cell counts only for a point on an edge whose two ends are usable;
    // the first edge that fits is taken. A point inside such a cell gets no value.
    if (ok(A) && ok(B) && ok(C) && ok(D))
        used = {A, B, C, D};
    else if (ok(A) && ok(B) && y < above(yr))
        used = {A, B};
    else if (ok(A) && ok(C) && x < above(xq))
        used = {A, C};
    else if (ok(B) && ok(D) && x > below(xq1))
        used = {B, D};
    else if (ok(C) && ok(D) && y > below(yr1))
        used = {C, D};
    // Still true: the point is in the grid but has no value there. False is kept for points
    // outside, whose old value the caller retains.
    if (used.empty()) {
        value = -1e38;
        return true;
    }
    double sum = 0.0, weights = 0.0;
    for (const Corner& c : used) {
        const double dx = x - gx[static_cast<size_t>(c.i - 1)], dy = y - gy[static_cast<size_t>(c.j - 1)];
        // The small addend avoids a division by zero on a node, where the weight becomes 1e10 and
        // the node's own value prevails. With A = 10 and B = 20 on an edge of 10 m and the point 2
        // m from A, the weights are about 1/4 and 1/64 and the result is 10.588, not the linear
        // 12.
        const double w = 1.0 / (dx * dx + dy * dy + 1e-10);
        sum += v(c.i, c.j) * w;
        weights += w;
    }
    value = sum / weights;
    return true;
}

void pointTexts(float v, std::string& z, std::string& zexp) {
    char text[64];
    // Zero and negative values fall through to the exponent form: 12.5 gives " 12.500" with a
    // blank zexp, 0 gives " 0.0000" and "+00", -12.5 gives "-1.2500" and "+01".
    if (v >= 0.1f && v <= 999.0f) {
        std::snprintf(text, sizeof text, "%7.3f", static_cast<double>(v));
        z = text;
        zexp = "   ";
        return;
    }
    // 1P E12.4 / E11.4: mantissa d.dddd, "E", sign and two digits.
    std::snprintf(text, sizeof text, "%.4E", static_cast<double>(v));
    std::string s = text;  // e.g. "1.2346E+05" or "-5.0000E-01"
    const size_t e = s.find('E');
    // A single-precision value has at most two digits of the power.
    std::string exponent = s.substr(e + 1);  // sign and digits
    const std::string mantissa = s.substr(0, e);
    if (v >= 0.0f) {
        z = " " + mantissa;  // characters 2 to 8 of two blanks and the mantissa
    } else {
        z = mantissa;  // "-d.dddd"
    }
    zexp = exponent;
}

void ISOIPOL(std::string_view table, std::span<const double> gx, std::span<const double> gy,
             std::span<const float> nodes, int32_t nx, int32_t ny, std::span<double> px, std::span<double> py,
             std::span<float> pv, int32_t records, int32_t& status) {
    static_cast<void>(records);
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(table);
    const bool english = INSTALL.language == 1;
    // The map's values go back by the records' places in this reading: the
    // table is edited under its lock from here to its replacement.
    TABLELOCK::Lock lock;
    if (!lock.take(path, TABLELOCK::Mode::Edit, "isoipol", status)) return;
    TLV::DBOPEN(path, status);
    if (status > 0) {
        CATERR("isoipol");
        return;
    }
    const int32_t m = DBASE::TABLE.recordCount;
    if (TLV::DBFIELDL("zexp") == 0) {
        TLV::DAFFIRM(english ? "Interpolation impossible because field ZEXP is missing"
                             : "Interpolation nicht m\xF6glich, weil das Feld ZEXP fehlt",
                     1);
        // The close gets its own status, so its outcome does not alter the one the caller
        // receives.
        int32_t closing = 0;
        TLV::DBCLOS(closing);
        return;
    }
    // Every entry below is checked against the caller's work arrays.
    const size_t room = std::min({px.size(), py.size(), pv.size()});
    if (room < static_cast<size_t>(std::max(m, 0))) {
        DBASE::DBDISCARD();
        CatValues v;
        // The message names the shortage in whole kilobytes, at 20 bytes per missing record (two
        // doubles and a float). 100 missing records are 2000 bytes, reported as 2.
        v.i(static_cast<int32_t>(std::min<size_t>(((static_cast<size_t>(m) - room) * 20 + 1023) / 1024, 99999)));
        CATMESS("GEOISOL", 10, v, status);
        if (status <= 0) status = 4;
        CATERR("isoipol");
        return;
    }
    // Code per record: 0 template, left untouched; 1 placed, to be interpolated; 2 without
    // coordinates. Records with code 2 keep their value, but their two texts are written anew.
    std::vector<uint8_t> taking(static_cast<size_t>(std::max(m, 0)), 0);
    const std::string name = label(path);
    // A record that stops the reading or the update ends its job with its
    // message: the bar goes as the job goes.
    WorkJob reading("Read " + name);
    std::string text;
    bool end = false;
    for (int32_t k = 1; k <= m && !end; ++k) {
        TLV::DBREADL(text, end, status);
        if (status > 0) {
            CATERR("isoipol");
            return;
        }
        reading.step(0.1f + 100.0f * static_cast<float>(k) / static_cast<float>(m));
        if (isTemplate(text)) continue;
        std::string tx = field(text, "x"), ty = field(text, "y"), tz = field(text, "z"), te = field(text, "zexp");
        const bool placed = !FIXEDTEXT::isBlank(tx) && !FIXEDTEXT::isBlank(ty);
        double x = 0.0, y = 0.0;
        float z = 0.0f, e = 0.0f;
        int32_t fx = 0, fy = 0, fz = 0, fe = 0;
        TLV::GEOREA8(tx, x, fx);
        TLV::GEOREA8(ty, y, fy);
        TLV::GEOREA(tz, z, fz);
        TLV::GEOREA(te, e, fe);
        // One unreadable number stops the whole run, before the update pass has begun.
        if (fx != 0 || fy != 0 || fz != 0 || fe != 0) {
            if (!end) DBASE::DBDISCARD();
            return fail("GEOISOL", 20, path, status);
        }
        const size_t at = static_cast<size_t>(k - 1);
        px[at] = x;
        py[at] = y;
        pv[at] = e == 0.0f ? z : z * std::pow(10.0f, e);
        // A coordinate of 0 is a place like any other; a point without a
        // coordinate (a blank field) keeps its value.
        taking[at] = placed ? 1 : 2;
    }
    if (!end) DBASE::DBDISCARD();
    reading.finish();

    // The mode.
    int32_t mode = kModeValue;
    // If the old values are all zero, a difference to them would say nothing new, so the mode
    // stays at plain storage and no question is asked.
    bool allZero = true;
    for (size_t k = 0; k < taking.size(); ++k)
        if (taking[k] != 0 && pv[k] != 0.0f) allZero = false;
    if (!allZero) {
        const std::vector<std::string> entries = {FIXEDTEXT::fit("help", 12), FIXEDTEXT::fit("winter", 12),
                                                  FIXEDTEXT::fit("z - winter", 12), FIXEDTEXT::fit("winter - z", 12)};
        const std::string prompt = english ? "How shall the interpolated values be saved?"
                                           : "Wie sollen die interpolierten Werte gespeichert werden?";
        for (;;) {
            const int32_t choice = TLV::GETSELKT(prompt, entries, 4, entries[1]);
            if (choice == kModeHelp) {
                helpBox();
                continue;
            }
            // The entry numbers match PointMode, so the order of the list must follow that enum.
            // Any other number counts as a cancel.
            if (choice < kModeValue || choice > kModeMinusOld) return;
            mode = choice;
            break;
        }
    }

    // The interpolation.
    const std::span<const double> lx = gx.first(static_cast<size_t>(std::max(nx, 0)));
    const std::span<const double> ly = gy.first(static_cast<size_t>(std::max(ny, 0)));
    int32_t sx = nx / 2, sy = ny / 2;
    for (size_t k = 0; k < taking.size(); ++k) {
        if (taking[k] != 1) continue;
        double w = 0.0;
        // A point outside the grid keeps its old value in each mode.
        if (!pointValue(lx, ly, nodes, px[k], py[k], sx, sy, w)) continue;
        const double old = pv[k];
        // The blank is stored in each mode and never enters a difference. With old value 12.5 and
        // map value 10, kModeOldMinus stores 2.5 and kModeMinusOld -2.5; an old value that is
        // itself a marker stays.
        if (w <= -1e38) {
            pv[k] = -1e38f;
        } else if (mode == kModeValue) {
            pv[k] = static_cast<float>(w);
        } else if (usable(old)) {
            pv[k] = static_cast<float>(mode == kModeOldMinus ? old - w : w - old);
        }
    }

    // The update pass.
    TLV::DBOPEN(path, status);
    if (status > 0) {
        CATERR("isoipol");
        return;
    }
    WorkJob updating("Update " + name);
    bool changed = false;
    end = false;
    for (int32_t k = 1;; ++k) {
        // The changed flag set for one record is handed over with its text in the next call. The
        // loop therefore runs until the end is reported and not just to m, or the last record's
        // change would not be passed on.
        TLV::DBUPDATL(text, changed, end, status);
        if (status > 0) {
            DBASE::DBDISCARD();
            return fail("DBOPEN", 10, path, status);
        }
        if (end) break;
        changed = false;
        // taking and pv have entries for the first m records only; a record beyond them passes
        // unchanged.
        if (k > m) continue;
        updating.step(0.1f + 100.0f * static_cast<float>(k) / static_cast<float>(m));
        if (taking[static_cast<size_t>(k - 1)] == 0) continue;
        std::string z, zexp;
        pointTexts(pv[static_cast<size_t>(k - 1)], z, zexp);
        if (!TLV::writeField(text, "z", z, k, path, status) || !TLV::writeField(text, "zexp", zexp, k, path, status)) {
            DBASE::DBDISCARD();
            CATERR("isoipol");
            return;
        }
        changed = true;
    }
    updating.finish();
    TLV::DAFFIRM(TLV::shownName(path) + (english ? " saved" : " gespeichert"), 1);
    status = 0;
}

}  // namespace GEOISOL
