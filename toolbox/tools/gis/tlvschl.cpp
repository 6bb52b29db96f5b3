#include "tlvschl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "gis_files.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"
#include "toolbox/util/tlv_dbase.h"
#include "foundation/base/numberfit.h"

namespace GIS {

namespace {

constexpr int32_t kStations = 1000;
constexpr int32_t kMaxLevels = 99;
constexpr int32_t kMaxWetted = 103;

// The fixed-point text of a value of a comment in w columns with d
// decimals: with fewer decimals where it does not fit, then whole (the
// comment grows); asterisks for a value that is no number.
std::string fixed(double v, int32_t w, int32_t d) {
    const NUMBERFIT::Fitted f = NUMBERFIT::fixed(v, w, d);
    return f.written() ? f.text : std::string(static_cast<size_t>(w), '*');
}

// A section the tool cannot take: an error box titled "Tlvschl" that names
// the cross-section file and what is wrong with it; status 1.
void sectionMessage(const std::string& name, const char* en, const char* de, int32_t& status) {
    const std::array<std::string, 2> lines{"Tlvschl", FIXEDTEXT::trimRight(name) + (english() ? en : de)};
    TLV::GRWMESSG(lines, 2, 1);
    status = 1;
}

double elevationAt(std::span<const double> x, std::span<const double> y, int32_t k, double station) {
    const auto a = static_cast<size_t>(k - 1), b = static_cast<size_t>(k);
    if (x[b] == x[a]) return y[a];
    return y[a] + (station - x[a]) * (y[b] - y[a]) / (x[b] - x[a]);
}

}  // namespace

void ratingRows(const std::string& name, std::span<const double> x, std::span<const double> y, int32_t d, int32_t e,
                const RiverSection& s, std::vector<RatingRow>& rows, double& zmin, int32_t& mqRow, double& reference,
                int32_t& status) {
    rows.clear();
    mqRow = 0;
    reference = 0.0;
    auto at = [](int32_t k) { return static_cast<size_t>(k - 1); };
    zmin = y[at(d)];
    double zmax = y[at(d)];
    for (int32_t k = d; k <= e; ++k) {
        zmin = std::min(zmin, y[at(k)]);
        zmax = std::max(zmax, y[at(k)]);
    }
    const auto levels = static_cast<int32_t>(std::min(10.0 * (zmax - zmin), static_cast<double>(kMaxLevels)));
    if (levels < 2) return sectionMessage(name, ": Number of values < 2", ": Anzahl St\xFCtzstellen < 2", status);
    const double coefficient = 60.0 * s.roughness * std::sqrt(1.0 / s.slope);
    std::array<double, kMaxWetted> px{}, py{};
    // A level that meets a point's elevation exactly is raised by 0.001,
    // as often as it meets one.
    auto clear = [&](float level) {
        for (bool meets = true; meets;) {
            meets = false;
            for (int32_t k = d; k <= e && !meets; ++k) meets = static_cast<double>(level) == y[at(k)];
            if (meets) level += 0.001f;
        }
        return level;
    };
    float level = clear(static_cast<float>(std::round(10.0 * zmin) / 10.0));
    rows.push_back(RatingRow{0.0f, 0.0f, 0.0f, 1.0f});
    for (int32_t j = 2; j <= levels; ++j) {
        level = clear(level + 0.1f);
        const double h = level;
        double q = 0.0, perimeter = 0.0;
        for (int32_t k = d + 1; k <= e && q <= s.hq; ++k) {
            if (!(y[at(k - 1)] > h && h > y[at(k)]) || k >= e) continue;
            // The wetted part: entry, the submerged points, exit.
            int32_t n = 0;
            auto add = [&](double vx, double vy) {
                if (n >= kMaxWetted) return false;
                px[static_cast<size_t>(n)] = vx;
                py[static_cast<size_t>(n++)] = vy;
                return true;
            };
            const double t = (h - y[at(k - 1)]) / (y[at(k)] - y[at(k - 1)]);
            add(x[at(k - 1)] + t * (x[at(k)] - x[at(k - 1)]), h);
            bool fits = true;
            int32_t m = k;
            for (; m <= e; ++m) {
                fits = fits && add(x[at(m)], y[at(m)]);
                if (m < e && y[at(m)] < h && h < y[at(m + 1)]) {
                    const double u = (h - y[at(m)]) / (y[at(m + 1)] - y[at(m)]);
                    fits = fits && add(x[at(m)] + u * (x[at(m + 1)] - x[at(m)]), h);
                    break;
                }
            }
            if (!fits)
                return sectionMessage(name, ": Wetted cross section of more than 103 points",
                                      ": Benetzter Querschnitt mit mehr als 103 Punkten", status);
            double twice = 0.0, wetted = 0.0;
            for (int32_t i = 0; i < n; ++i) {
                const int32_t next = i + 1 == n ? 0 : i + 1;
                twice += (px[static_cast<size_t>(next)] - px[static_cast<size_t>(i)]) *
                         (py[static_cast<size_t>(next)] + py[static_cast<size_t>(i)]);
                if (i + 1 < n)
                    wetted += std::hypot(px[static_cast<size_t>(i + 1)] - px[static_cast<size_t>(i)],
                                         py[static_cast<size_t>(i + 1)] - py[static_cast<size_t>(i)]);
            }
            const double area = 0.5 * std::fabs(twice);
            perimeter += wetted;
            if (wetted > 0.0) q += coefficient * area * std::pow(area / wetted, 2.0 / 3.0);
            k = m;
        }
        RatingRow row;
        row.depth = static_cast<float>(0.1 * (j - 1));
        row.discharge = static_cast<float>(q);
        row.perimeter = static_cast<float>(perimeter);
        rows.push_back(row);
        if (q > s.hq) break;
    }
    // The wetted perimeter relative to the one at MQ, before the discharges
    // are made to rise.
    for (size_t r = 1; r < rows.size(); ++r) {
        if (rows[r].discharge < s.mq) continue;
        if (mqRow == 0) {
            mqRow = static_cast<int32_t>(r) + 1;
            reference = rows[r].perimeter;
        }
        rows[r].ausufer = reference > 0.0 ? static_cast<float>(rows[r].perimeter / reference) : 1.0f;
    }
    for (size_t r = 1; r < rows.size(); ++r)
        if (rows[r].discharge < rows[r - 1].discharge) rows[r].discharge = rows[r - 1].discharge + 1.0f;
}

TLV::RecordValues ratingValues(const std::string& key, int32_t codeWidth, const RatingRow& row,
                               const std::string& comment) {
    TLV::RecordValues r;
    // The river element's key as the section table holds it: name, code,
    // column, row and layer.
    const size_t w = static_cast<size_t>(codeWidth);
    const std::string k = FIXEDTEXT::fit(key, 11 + w);
    r.set("name", k.substr(0, 3)).set("lupe", k.substr(3, w));
    r.set("is", k.substr(3 + w, 3)).set("jz", k.substr(6 + w, 3)).set("mg", k.substr(9 + w, 2));
    const double v = row.discharge;
    if (v >= 0.1 && v <= 999.0) {
        r.set("q", v);
    } else if (!std::isfinite(v)) {
        // No number: refused by the table writer with the record named.
        r.set("q", v);
    } else {
        // The mantissa d.ddd in Q and the power of ten in QEXP (a power of
        // three digits as well).
        char b[32];
        std::snprintf(b, sizeof b, "%.3E", v);
        const std::string e = b;
        const size_t at = e.find('E');
        r.set("q", e.substr(0, at));
        r.set("qexp", std::atoi(e.c_str() + at + 1));
    }
    r.set("w", static_cast<double>(row.depth)).set("ausufer", static_cast<double>(row.ausufer)).set("com", comment);
    return r;
}

void TLVSCHLU(const std::string& table, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvschlu");
    };
    const bool oneCharacter = DBASE::DBFIELDL("lupe") == 1;
    for (const char* field : {"s1", "s2", "raubw_m", "gefaelle", "mq", "hq"})
        if (DBASE::DBFIELDL(field) == 0) {
            int32_t ignored = 0;
            DBASE::DBCLOS(ignored);
            nameMessage("ORVANTIE", 20, table, status);
            return fail();
        }
    std::vector<RiverSection> sections;
    for (bool end = false; !end;) {
        std::string text;
        DBASE::DBREADL(text, end, status);
        if (status > 0) return fail();
        if (DBASE::TABLE.recordCount == 0 && text.empty()) break;
        if (text.size() < 20) text = FIXEDTEXT::fit(text, 20);
        RiverSection s;
        s.lineFile = FIXEDTEXT::trimRight(text.substr(0, 5)) + "cut.lin";
        s.key = oneCharacter ? text.substr(5, 12) : text.substr(5, 3) + text.substr(8, 2) + text.substr(10, 8);
        int32_t flag = 0;
        DBASE::DBREA(text, "s1", s.s1, flag);
        DBASE::DBREA(text, "s2", s.s2, flag);
        DBASE::DBREA(text, "raubw_m", s.roughness, flag);
        DBASE::DBREA(text, "gefaelle", s.slope, flag);
        DBASE::DBREA(text, "mq", s.mq, flag);
        DBASE::DBREA(text, "hq", s.hq, flag);
        sections.push_back(s);
    }
    // The river tables go into the project's data folder (geodbs), where
    // the engine reads its tables.
    const std::string isoline = TLV::projectFolderFor("isoline");
    std::string database;
    if (!TLV::folderOf("geodbs", database, status)) return fail();
    std::string lastTable, lastWritten;
    // The tables written so far stay; the box says what the section lacks.
    auto refuse = [&](const std::string& name, const char* english, const char* german) {
        sectionMessage(name, english, german, status);
        fail();
    };
    for (const RiverSection& s : sections) {
        lastTable = database + s.lineFile.substr(0, s.lineFile.size() - 3) + "dbf";
        if (s.mq <= 0.0f) return refuse(s.lineFile, ": Mean discharge MQ must be above 0", ": Mittlerer Abfluss MQ muss gr\xF6\xDF" "er 0 sein");
        if (s.slope <= 0.0f || s.roughness <= 0.0f)
            return refuse(s.lineFile, ": Roughness and slope must be above 0", ": Rauheit und Gef\xE4lle m\xFCssen gr\xF6\xDF" "er 0 sein");
        // The profile: the line element of more than two points, frames
        // left aside (a section of the tool box begins with its frame
        // twice).
        std::string file = isoline + s.lineFile;
        int32_t n = 0, parts = 0;
        double factor = 1.0;
        bool firstElement = true;
        std::vector<double> sx, sy;
        for (;;) {
            int32_t np = 0, pen = 0, colour = 0, style = 0, kind = 0;
            float value = 0;
            std::string label;
            TLV::ISOBLNRD(file, np, pen, value, colour, style, kind, label, x.first(kStations), y.first(kStations), status);
            if (status > 0) return fail();
            if (firstElement) {
                firstElement = false;
                for (int32_t k = 0; k < std::min(TLV::LINEFILES.comments, 5); ++k) {
                    const std::string& line = TLV::LINEFILES.comment[static_cast<size_t>(k)];
                    if (FIXEDTEXT::lowerCopy(line.substr(0, std::min<size_t>(5, line.size()))) != "*cut:") continue;
                    std::string rest = line.substr(5);
                    double v = 0;
                    int32_t flag = 0;
                    GEOREA8(rest, v, flag);
                    factor = flag == 0 && v != 0.0 ? v : 1.0;
                }
            }
            TLV::LINEFILES.comments = 0;
            if (np == 0 && FIXEDTEXT::isBlank(file)) break;
            if (kind != 0 || np <= 2 || TLV::ISCOOFRAME(np, pen, value, colour, style, kind)) continue;
            if (++parts > 1) {
                std::string closing = "close";
                int32_t ignored = 0;
                TLV::ISOBLNRD(closing, np, pen, value, colour, style, kind, label, x, y, ignored);
                return refuse(s.lineFile, ": Cross section consists of several parts",
                              ": Schnitt besteht aus mehreren Teilen");
            }
            n = np;
            sx.assign(x.begin(), x.begin() + np);
            sy.assign(y.begin(), y.begin() + np);
        }
        if (n == 0) continue;  // no usable line: no table
        // The channel limits.
        // Stations compared in the single precision of the table's limits,
        // so that a limit given as a station's value meets it.
        auto station = [&](int32_t k) { return static_cast<float>(sx[static_cast<size_t>(k - 1)]); };
        int32_t d = 0, e = 0;
        for (int32_t k = 1; k <= n - 1 && d == 0; ++k)
            if (station(k) <= s.s1 && s.s1 <= station(k + 1)) d = k;
        for (int32_t k = n - 1; k >= 1 && e == 0; --k)
            if (station(k) <= s.s2 && s.s2 <= station(k + 1)) e = k;
        if (d == 0 || e == 0 || e <= d)
            return refuse(s.lineFile, ": Limits s1 and/or s2 are incorrect", ": Grenzen s1 und/oder s2 sind inkorrekt");
        // The channel runs from the first point of segment d, moved to s1,
        // to the last point of segment e, moved to s2, both along their
        // segments.
        const int32_t last = e + 1;
        sy[static_cast<size_t>(d - 1)] = elevationAt(sx, sy, d, s.s1);
        sx[static_cast<size_t>(d - 1)] = s.s1;
        sy[static_cast<size_t>(last - 1)] = elevationAt(sx, sy, e, s.s2);
        sx[static_cast<size_t>(last - 1)] = s.s2;
        for (int32_t k = d; k <= last; ++k) sy[static_cast<size_t>(k - 1)] /= factor;
        std::vector<RatingRow> rows;
        double zmin = 0, reference = 0;
        int32_t mqRow = 0;
        ratingRows(s.lineFile, sx, sy, d, last, s, rows, zmin, mqRow, reference, status);
        if (status > 0) return fail();
        // The table, one row behind.
        std::vector<DBASE::ImageField> fields{{"NAME", 'C', 3, 0}, {"LUPE", oneCharacter ? 'C' : 'N', oneCharacter ? 1 : 2, 0},
                                              {"IS", 'N', 3, 0},   {"JZ", 'N', 3, 0},
                                              {"MG", 'N', 2, 0},   {"Q", 'N', 7, 3},
                                              {"QEXP", 'N', 2, 0}, {"W", 'N', 6, 2},
                                              {"AUSUFER", 'N', 5, 2}, {"COM", 'C', 20, 0}};
        // The discharges are in m3/min (the factor 60 of the formula): the
        // first row after the bottom without a comment of its own says so.
        bool unitSaid = false;
        std::vector<TLV::RecordValues> records;
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string comment;
            if (r == 0) {
                comment = (en ? "Bottom:" : "Sohle:") + fixed(zmin, 6, 1) + " m NHN";
            } else if (static_cast<int32_t>(r) + 1 == mqRow) {
                comment = (en ? "Hydr. perim.:" : "Hydr. Umfang:") + fixed(reference, 6, 1) + " m";
            } else if (!unitSaid) {
                comment = "Q in m3/min";
                unitSaid = true;
            }
            records.push_back(ratingValues(s.key, oneCharacter ? 1 : 2, rows[r],
                                           comment.substr(0, std::min<size_t>(20, comment.size()))));
        }
        if (!TLV::writeNewTable(DBASE::tableImage(fields), lastTable, records, status)) return fail();
        lastWritten = lastTable;
    }
    if (!lastWritten.empty())
        TLV::DAFFIRM("... " + afterSeparator(lastWritten) +
                         (en ? " saved (discharges Q in m3/min)" : " gespeichert (Abflüsse Q in m3/min)"),
                     1);
}

void TLVSCHL(std::string& parameter, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvschl");
    };
    std::string table = FIXEDTEXT::trimRight(parameter);
    if (table.empty()) {
        static const std::array<std::string, 1> kDbf = {"dbf"};
        std::string folder, full;
        if (!TLV::folderOf("geodbs", folder, status)) return fail();
        const int32_t result = selectFile(false, folder, "tlvprofi", kDbf, full, status);
        if (result == 130) return fail();
        if (result != 0) return;
        table = full;
    }
    DBASE::DBOPEN(table, status);
    if (status > 0) return fail();
    AREABOPN("tlvdelet", status);
    if (status > 0) {
        int32_t ignored = 0;
        DBASE::DBCLOS(ignored);
        return fail();
    }
    const int64_t records = DBASE::TABLE.recordCount;
    int64_t address = 0;
    const std::span<double> words = AREA::chunkOf<double>(2 * kStations + (records * 48 + 7) / 8, address);
    if (!AREA::enoughSpace("TLVTOOLS", 10, status) || words.size() < 2 * static_cast<size_t>(kStations)) {
        int32_t ignored = 0;
        DBASE::DBCLOS(ignored);
        AREABCLS("tlvdelet", ignored);
        return fail();
    }
    TLVSCHLU(table, words.first(kStations), words.subspan(kStations, kStations), status);
    int32_t closing = 0;
    if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(closing);
    AREABCLS("tlvdelet", closing);
    if (status <= 0 && closing > 0) status = closing;
    if (status > 0) fail();
}

}  // namespace GIS
