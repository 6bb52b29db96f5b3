/*
 * Fills the gaps in the values of a point table from neighbouring points and writes the filled
 * values back. TLVINTER chooses and locks the table, opens it and sets up the work arrays;
 * TLVINTRU reads the open table into them, has INTERPU compute the gaps, then reopens the table
 * for the update. Both passes skip pattern rows by the same test, because a value finds its row
 * again only by counting the other rows. The originals in z and the results in zout stay separate,
 * and comparing them shows which rows to write.
 */
#include "tlvinter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablelock.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/tools/measured/geodoubl.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "toolbox/tools/measured/points.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

// Threshold, not a single marker: z 1 with zexp 38 gives 1e38, which lies above it and so counts
// as missing.
constexpr float kMissing = 5e37f;

std::string namePart(std::string_view file) {
    const std::string f = FIXEDTEXT::trimRight(file);
    const size_t slash = f.rfind('/');
    return slash == std::string::npos ? f : f.substr(slash + 1);
}

// comAt counts from 1. The comparison is case-sensitive, and the size test keeps it within the
// record's text. Reading and update must both use this test, or values would slip to other rows.
bool pattern(const std::string& text, int32_t comAt, int32_t comWidth) {
    return comAt > 0 && comWidth >= 5 && text.size() >= static_cast<size_t>(comAt - 1 + 6) &&
           text.compare(static_cast<size_t>(comAt - 1), 6, "muster") == 0;
}

// at counts from 1. A position or width below 1, or a field reaching past the end of the text,
// gives an empty string instead of an exception from substr.
std::string field(const std::string& text, int32_t at, int32_t width) {
    if (at < 1 || width < 1 || text.size() < static_cast<size_t>(at - 1 + width)) return std::string();
    return FIXEDTEXT::fit(text.substr(static_cast<size_t>(at - 1), static_cast<size_t>(width)), 25);
}

}  // namespace

// dist and zwork are scratch space and need room for n entries, since every point with a value may
// be a candidate. The cost grows with the missing points times all points.
void INTERPU(std::span<const double> x, std::span<const double> y, std::span<const float> z, int32_t n,
             std::span<float> zout, std::span<double> dist, std::span<float> zwork, int32_t& count, int32_t& status) {
    status = 0;
    count = 0;
    if (n <= 0) return;
    const auto N = static_cast<size_t>(n);
    bool anyMissing = false;
    for (size_t k = 0; k < N; ++k) anyMissing = anyMissing || z[k] > kMissing;
    if (!anyMissing) {
        std::copy_n(z.begin(), N, zout.begin());
        return;
    }
    double xmin = 1e38, xmax = -1e38, ymin = 1e38, ymax = -1e38;
    // Missing points count towards the extent too, as their coordinates are valid and the search
    // starts from them.
    for (size_t k = 0; k < N; ++k) {
        xmin = std::min(xmin, x[k]);
        xmax = std::max(xmax, x[k]);
        ymin = std::min(ymin, y[k]);
        ymax = std::max(ymax, y[k]);
    }
    const double extent = std::max(xmax - xmin, ymax - ymin);
    // r2 is the squared radius and is compared with squared distances, which saves the roots. With
    // an extent of 1000 it starts at 1000, a radius of about 32.
    double r2 = 0.001 * extent * extent;
    // Until filled, every point keeps the value it was read with.
    std::copy_n(z.begin(), N, zout.begin());
    for (size_t k = 0; k < N; ++k) {
        if (z[k] < kMissing) continue;
        size_t m = 0;
        // The twelfth attempt searches with at least 0.001 * 2048 = 2.048 times the squared
        // extent. Two points can be at most 2 times the squared extent apart, so by then every
        // point with a value is found, unless the extent is 0.
        for (int attempt = 1; attempt <= 12; ++attempt) {
            m = 0;
            for (size_t j = 0; j < N; ++j) {
                // Candidates come from z, not from zout, so a filled value never serves as the
                // source for another gap. This also excludes the point itself.
                if (!(std::fabs(z[j]) < kMissing)) continue;
                const double d2 = (x[k] - x[j]) * (x[k] - x[j]) + (y[k] - y[j]) * (y[k] - y[j]);
                if (d2 < r2) {
                    dist[m] = d2;
                    zwork[m] = z[j];
                    ++m;
                }
            }
            if (m >= 4) break;
            // r2 is not reset for the next point. A later point may thus start with a wider circle
            // and find a fifth neighbour where a fresh start would have stopped at four.
            r2 *= 2.0;
        }
        if (m < 4) {
            DAFFIRM(english() ? "Too few neighbours found" : "Zu wenige Nachbarn gefunden", 1);
            // Gaps filled so far stay in zout and in count, and status stays 0, so the caller
            // still writes them.
            return;
        }
        double W = 0.0, S = 0.0;
        // Picks the nearest remaining candidate up to five times; setting its distance to 1e38
        // takes it out of the next round.
        for (size_t taken = 0; taken < std::min<size_t>(m, 5); ++taken) {
            size_t best = 0;
            for (size_t c = 1; c < m; ++c)
                if (dist[c] < dist[best]) best = c;
            // The small addend avoids a division by zero at a coinciding point, whose weight of
            // 1e10 then outweighs the others. Squared distances 1, 1, 4, 4 with values 10, 10, 20,
            // 20 give weights 1, 1, 0.25, 0.25 and the mean 30 / 2.5 = 12.
            const double w = 1.0 / (dist[best] + 1e-10);
            W += w;
            S += w * zwork[best];
            dist[best] = 1e38;
        }
        zout[k] = static_cast<float>(S / W);
        ++count;
    }
}

// Expects the table to be open already; the spans must hold n elements each.
void TLVINTRU(std::string_view file, std::span<double> x, std::span<double> y, std::span<float> z, std::span<float> e,
              std::span<float> zout, std::span<double> dist, std::span<float> zwork, int32_t n, int32_t& status) {
    status = 0;
    const bool en = english();
    const std::string path = FIXEDTEXT::trimRight(file);
    const std::string name = namePart(path);
    auto fail = [&] {
        status = status > 0 ? status : 1;
        CATERR("tlvintru");
    };
    // Positions and widths are taken once from the open table and serve both passes.
    const int32_t xAt = DBPOSITION("x"), xW = DBFIELDL("x"), yAt = DBPOSITION("y"), yW = DBFIELDL("y");
    const int32_t zAt = DBPOSITION("z"), zW = DBFIELDL("z"), eAt = DBPOSITION("zexp"), eW = DBFIELDL("zexp");
    const int32_t comAt = DBPOSITION("com"), comW = DBFIELDL("com");
    // A field of the points that the table has not is named (it was said
    // as a read error of the table).
    for (const auto& [fieldName, width] : {std::pair{"X", xW}, {"Y", yW}, {"Z", zW}}) {
        if (width >= 1) continue;
        DBASE::DBDISCARD();
        CatValues v;
        v.a(FIXEDTEXT::fit(fieldName, 8), 8);
        v.a(shortenedPath(path), 64);  // the name at its end
        CATMESS("DBOPEN", 60, v, status);
        return fail();
    }
    if (zW < 7) {
        // Not a measured-points table of the form the tool rewrites.
        DBASE::DBDISCARD();
        pathMessage("TLVTOOLS", 20, path, status);
        return fail();
    }
    // Its number fields of a number type, and each record's numbers and
    // coordinates sound, before a value is filled.
    if (!pointFieldsOfNumberTypes(path, status)) {
        DBASE::DBDISCARD();
        return fail();
    }
    const PointFields widths = pointFields();
    // A record that stops the reading or the update ends its job with its
    // message: the bar goes as the job goes.
    WorkJob reading(FIXEDTEXT::fit("Read " + name, 20));
    // i counts the points stored in the arrays, read counts all records with the pattern rows; the
    // two differ as soon as one such row has passed.
    int32_t i = 0, read = 0;
    bool end = false;
    std::string text;
    while (!end) {
        DBREADL(text, end, status);
        if (status != 0) return fail();
        ++read;
        if (pattern(text, comAt, comW)) continue;
        PointRecord point;
        if (!soundPointRecord(text, widths, read, path, point, status)) {
            if (!end) DBASE::DBDISCARD();
            return fail();
        }
        // Guards the arrays, which were sized for n points. This end shows a box but returns
        // status 0.
        if (i >= n) {
            DBASE::DBDISCARD();
            const std::string lines[3] = {std::string(64, ' '),
                                          FIXEDTEXT::fit(en ? "Internal error: Number of points is too large"
                                                            : "Interner Fehler: Anzahl Punkte zu gro\xDF", 64),
                                          FIXEDTEXT::fit(en ? "Please contact the veldra authors" : "Bitte Nachricht an das UVTZ", 64)};
            GRWMESSG(lines, 3, 1);
            status = 0;
            return;
        }
        const auto k = static_cast<size_t>(i++);
        reading.step(static_cast<float>(i) * 100.0f / static_cast<float>(n) + 0.1f);
        int32_t flag = 0;
        std::string t = field(text, xAt, xW);
        GEOREA8(t, x[k], flag);
        // Each conversion runs only while flag is 0, so the first unreadable field decides and the
        // later ones are not tried.
        if (flag == 0) {
            t = field(text, yAt, yW);
            GEOREA8(t, y[k], flag);
        }
        if (flag == 0) {
            t = field(text, zAt, zW);
            GEOREA(t, z[k], flag);
        }
        // Without a zexp field the exponent counts as 0 and z stands as read.
        e[k] = 0.0f;
        if (flag == 0 && eW > 0) {
            t = field(text, eAt, eW);
            GEOREA(t, e[k], flag);
        }
        if (flag != 0) {
            DBASE::DBDISCARD();
            pathMessage("TLVTOOLS", 20, path, status);
            return fail();
        }
        // z 2.5 with zexp 3 becomes 2500; from here on z holds the full value.
        if (e[k] != 0.0f) z[k] = z[k] * std::pow(10.0f, e[k]);
    }
    reading.finish();
    const int32_t points = i;

    int32_t count = 0;
    INTERPU(x, y, z, points, zout, dist, zwork, count, status);
    // Only the rows whose value was filled are written; the others keep
    // their text as it was, and a table without a filled value is left
    // untouched.
    auto filled = [&](int32_t k) {
        // A gap that INTERPU could not fill still has its large value in zout and does not count
        // as filled.
        const auto i = static_cast<size_t>(k);
        return z[i] >= kMissing && zout[i] < kMissing;
    };
    // Tested for all filled values before the table is reopened, so that no update starts that
    // could not be completed. A filled 1500 ends the run here, a filled 500 passes.
    if (eW < 3)
        for (int32_t k = 0; k < points; ++k)
            if (filled(k) && !(zout[static_cast<size_t>(k)] > -99.0f && zout[static_cast<size_t>(k)] < 999.0f)) {
                // Such a value has no place without its exponent.
                pathMessage("TLVTOOLS", 30, path, status);
                return fail();
            }
    const std::string shown = FIXEDTEXT::trimRight(name.substr(0, std::min<size_t>(name.size(), 15)));
    const std::string report = shown + (en ? ": " : ":") + changedRecords(count);
    if (count == 0) {
        DAFFIRM(report, 1);
        return;
    }

    DBOPEN(path, status);
    if (status != 0) return fail();
    WorkJob updating(FIXEDTEXT::fit("Update " + name, 20));
    // i starts again at the first point and has to advance for every row that is not a pattern
    // row, written or not.
    i = 0;
    int32_t record = 0;
    const bool passed = updateRecords([&](std::string& text, bool& changed) {
        ++record;
        if (pattern(text, comAt, comW)) return true;
        if (i >= points) return true;
        if (!filled(i)) {
            // Passing over a row without advancing i would give the next filled value to the wrong
            // record.
            ++i;
            return true;
        }
        const float v = zout[static_cast<size_t>(i++)];
        std::string zs, es;
        valueTexts(v, zs, es);
        // Both fields are written together: an old exponent of 38 left beside the new z would turn
        // the value into a gap again.
        if (!writeField(text, "z", zs, record, path, status) || !writeField(text, "zexp", es, record, path, status))
            return false;
        changed = true;
        updating.step(static_cast<float>(i) * 100.0f / static_cast<float>(std::max(points, 1)) + 0.1f);
        return true;
    }, status);
    if (!passed) return fail();
    updating.finish();
    DAFFIRM(report, 1);
}

void TLVINTER(std::string& file, int32_t& status) {
    status = 0;
    std::string path = FIXEDTEXT::trimRight(file);
    if (path.empty()) {
        chooseTable(projectFolderFor(""), "dbf", path, "tlvinter", status);
        if (path.empty()) return;
        file = path;
    }
    // The values are written back by the records' places in this reading:
    // the table is edited under its lock from here to its replacement.
    TABLELOCK::Lock lock;
    if (!lock.take(path, TABLELOCK::Mode::Edit, "tlvinter", status)) return;
    DBOPEN(path, status);
    if (status != 0) return CATERR("tlvinter");
    const int32_t n = DBASE::TABLE.recordCount;
    // The work area is counted in words of 8 bytes. A float takes half a word, rounded up: 5
    // points need (20 + 7) / 8 = 3 words. At least one element is requested, even for an empty
    // table.
    const int64_t N = std::max(n, 1), single = (4 * N + 7) / 8;
    AREABOPN("tlvinter", status);
    const int64_t ax = IAREA(N), ay = IAREA(N), az = IAREA(single), ae = IAREA(single), ao = IAREA(single),
                  ad = IAREA(N), aw = IAREA(single);
    if (!AREA::enoughSpace("TLVTOOLS", 10, status) || ax == 0 || ay == 0 || az == 0 || ae == 0 || ao == 0 || ad == 0 ||
        aw == 0) {
        DBASE::DBDISCARD();
        // Closing gets a status of its own so that it cannot overwrite the one to be reported.
        int32_t closing = 0;
        AREABCLS("tlvinter", closing);
        status = status > 0 ? status : 1;
        return CATERR("tlvinter");
    }
    const auto count = static_cast<size_t>(N);
    auto doubles = [&](int64_t at) { return AREA::viewAs<double>(AREA::words(at, count), count); };
    // Views the smaller number of words as count floats, matching the rounding above.
    auto singles = [&](int64_t at) { return AREA::viewAs<float>(AREA::words(at, static_cast<size_t>(single)), count); };
    // n is the true record count and may be 0, while the arrays hold at least one element.
    TLVINTRU(path, doubles(ax), doubles(ay), singles(az), singles(ae), singles(ao), doubles(ad), singles(aw), n, status);
    int32_t closing = 0;
    AREABCLS("tlvinter", closing);
    if (status != 0) CATERR("tlvinter");
}

}  // namespace TLV
