#include "geodoubl.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablelock.h"
#include "geosort.h"
#include "foundation/utilities/geoutil.h"
#include "measured_tools.h"
#include "points.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

constexpr uint8_t kOpen = 0, kKept = 1, kDeleted = 2;
constexpr size_t kGroupLimit = 1000;

bool valid(float v) {
    return std::fabs(v) < 5.0e37f;
}

bool patternRow(std::string_view record, int32_t comWidth) {
    if (comWidth < 6) return false;
    const int32_t at = DBPOSITION("com");
    return at >= 1 && record.substr(static_cast<size_t>(at - 1), 6) == "muster";
}

struct Member {
    int32_t point;  // 0-based
    float d2;
};

// Applies the keep rule to the group (the centre first).
// averaged marks the point that takes a group's mean.
void keep(int32_t rule, const std::vector<Member>& group, std::span<uint8_t> state, std::span<float> value,
          std::vector<uint8_t>& averaged) {
    const size_t z = group.size();
    auto all = [&](uint8_t s) {
        for (const auto& m : group) state[static_cast<size_t>(m.point)] = s;
    };
    switch (rule) {
        case 1:
        case 2: {
            all(kDeleted);
            const auto pick = rule == 1 ? std::min_element(group.begin(), group.end(),
                                                           [](const Member& a, const Member& b) { return a.point < b.point; })
                                        : std::max_element(group.begin(), group.end(),
                                                           [](const Member& a, const Member& b) { return a.point < b.point; });
            state[static_cast<size_t>(pick->point)] = kKept;
            return;
        }
        case 3:
        case 4: {
            double sum = 0.0;
            int32_t valids = 0;
            for (const auto& m : group) {
                const float v = value[static_cast<size_t>(m.point)];
                if (valid(v)) {
                    sum += v;
                    ++valids;
                }
            }
            const auto s = static_cast<size_t>(static_cast<float>(z) * RANGL() + 0.5f);
            int32_t remaining = group[0].point;
            if (s >= 1) {
                all(kDeleted);
                remaining = group[std::min(s, z) - 1].point;
                state[static_cast<size_t>(remaining)] = kKept;
            } else {
                for (size_t k = 1; k < z; ++k) state[static_cast<size_t>(group[k].point)] = kDeleted;
            }
            if (rule == 4 && valids > 0) {
                value[static_cast<size_t>(remaining)] = static_cast<float>(sum / valids);
                averaged[static_cast<size_t>(remaining)] = 1;
            }
            return;
        }
        default: {
            const bool smallest = rule == 5;
            float best = smallest ? 1.0e38f : -1.0e38f;
            int32_t chosen = -1;
            for (const auto& m : group) {
                const float v = value[static_cast<size_t>(m.point)];
                if (!valid(v)) continue;
                if (smallest ? v < best : v > best) {
                    best = v;
                    chosen = m.point;
                }
            }
            all(kDeleted);
            if (chosen >= 0) state[static_cast<size_t>(chosen)] = kKept;
            return;
        }
    }
}

}  // namespace

void valueTexts(float v, std::string& z, std::string& zexp) {
    char buffer[32];
    if (v > -99.0f && v < 999.0f) {
        std::snprintf(buffer, sizeof buffer, "%7.3f", static_cast<double>(v));
        z = buffer;
        zexp = "   ";
        return;
    }
    std::snprintf(buffer, sizeof buffer, "%11.3E", static_cast<double>(v));
    const std::string text = buffer;
    z = text.substr(0, 7);
    zexp = text.size() >= 11 ? text.substr(8, 3) : "   ";
}

MeanFields meanFields(float v, int32_t zWidth, int32_t zDecimals, int32_t zexpWidth) {
    // The value as the float holds it in its shortest decimal form (the
    // mean of 0.5 and 0.45 is 0.475, not 0.47499999).
    char shortest[32];
    const auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, v);
    const double value = ec == std::errc() ? std::strtod(std::string(shortest, end).c_str(), nullptr) : v;
    MeanFields best;
    double bestError = -1.0;
    bool foundExact = false;
    const double ulp = std::fabs(static_cast<double>(std::nextafter(v, 2.0f * v + 1.0f)) - static_cast<double>(v));
    const int32_t decimals = std::max(zDecimals, 0);
    const int32_t widest = zexpWidth >= 1 ? 45 : 0;
    for (int32_t e = -widest; e <= widest; ++e) {
        if (e != 0 && static_cast<int32_t>(std::to_string(e).size()) > zexpWidth) continue;
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, value / std::pow(10.0, e));
        if (static_cast<int32_t>(std::strlen(text)) > zWidth) continue;
        const double pair = std::strtod(text, nullptr) * std::pow(10.0, e);
        const double error = std::fabs(pair - value);
        // Exact: the decimal value, or the single-precision value within
        // its last digit (a value read as z * 10^zexp, -2.5 * 0.001, is
        // not always the float nearest -0.0025).
        const bool exact = error <= 1.0e-9 * std::fabs(value) ||
                           std::fabs(static_cast<double>(static_cast<float>(pair)) - static_cast<double>(v)) <= ulp;
        const bool bestExact = bestError >= 0.0 && foundExact;
        // The least error; of the exact forms the exponent nearest 0.
        const bool better = bestError < 0.0 || (exact && !bestExact) ||
                            (exact && bestExact && std::abs(e) < std::abs(best.exponent)) ||
                            (!exact && !bestExact && error < bestError);
        if (!better) continue;
        foundExact = exact;
        bestError = error;
        best.mantissa = std::strtod(text, nullptr);
        best.exponent = e;
        best.fits = true;
    }
    return best;
}

namespace {

// Whether the texts of z and zexp read back, as a points table's value is
// read (z * 10^zexp in single precision), to v within its last digit.
bool readsBack(const std::string& z, const std::string& zexp, float v) {
    const float mantissa = std::strtof(z.c_str(), nullptr);
    const float exponent = std::strtof(zexp.c_str(), nullptr);
    const float read = exponent != 0.0f ? mantissa * std::pow(10.0f, exponent) : mantissa;
    const float ulp = std::fabs(std::nextafter(v, 2.0f * v + 1.0f) - v);
    return std::fabs(read - v) <= ulp;
}

}  // namespace

KeptFields keptFields(float v, int32_t zWidth, int32_t zDecimals, int32_t zexpWidth) {
    KeptFields kept;
    valueTexts(v, kept.z, kept.zexp);
    if (zDecimals == 3 && (zexpWidth > 0 || kept.zexp == "   ") && readsBack(kept.z, kept.zexp, v)) return kept;
    const MeanFields m = meanFields(v, zWidth, zDecimals, zexpWidth);
    if (!m.fits) return kept;
    kept.plain = false;
    kept.mantissa = m.mantissa;
    kept.exponent = m.exponent;
    return kept;
}

namespace {

int32_t fieldDecimals(std::string_view name) {
    for (int32_t j = 1; j <= DBASE::TABLE.fieldCount; ++j)
        if (FIXEDTEXT::trimRight(DBASE::TABLE.fieldName[static_cast<size_t>(j)]) == name)
            return DBASE::TABLE.fieldDecimals[static_cast<size_t>(j)];
    return 0;
}

// The marks of a point into its record (number record of the table): del,
// and with the middle value also its z and zexp; false after TALVERON 235.
// A group's mean goes in as a mantissa at z's decimals and an exponent in
// zexp (blank for 0), so that the table holds it to the digits the two
// fields give together; the other values as keptFields forms them.
bool writeMarks(std::string& text, int32_t record, const std::string& path, bool deleted, bool middle,
                bool averaged, float v, int32_t& status) {
    if (!writeField(text, "del", deleted ? "y" : "", record, path, status)) return false;
    if (!middle) return true;
    KeptFields f;
    if (averaged) {
        const MeanFields m = meanFields(v, DBFIELDL("z"), fieldDecimals("z"), DBFIELDL("zexp"));
        if (m.fits) {
            f.plain = false;
            f.mantissa = m.mantissa;
            f.exponent = m.exponent;
        } else {
            valueTexts(v, f.z, f.zexp);
        }
    } else {
        f = keptFields(v, DBFIELDL("z"), fieldDecimals("z"), DBFIELDL("zexp"));
    }
    if (f.plain)
        return writeField(text, "z", f.z, record, path, status) &&
               writeField(text, "zexp", f.zexp, record, path, status);
    if (!writeField(text, "z", f.mantissa, record, path, status)) return false;
    return f.exponent == 0 ? writeField(text, "zexp", "", record, path, status)
                           : writeField(text, "zexp", f.exponent, record, path, status);
}

// The double points' distance, their z-margin and the rule of which to keep,
// asked in turn; false where one is not given.
bool askDoublePointRule(bool en, float& distance, float& tolerance, int32_t& rule) {
    GETVALUE(en ? "Double point distance" : "Doppelpunktabstand", 0.001f, 1000.0f, distance);
    if (!(distance > 0.0f)) return false;
    GETVALUE(en ? "Allowed z-margin" : "Zul\xE4ssige z-Toleranz", 1.0e-10f, 1.0e10f, tolerance);
    if (!(tolerance > 0.0f)) return false;
    static const char* const kRules[6][2] = {
        {"Only first point is picked up", "Nur der erste Punkt"},
        {"Only last point is picked up", "Nur der letzte Punkt"},
        {"The deletion is made randomly", "Das Streichen erfolgt per Zufallszahl"},
        {"A middle value is used on a random point", "Dito, aber zusaetzlich Mittelwertbildung"},
        {"The minimum value is picked up", "Der Punkt mit dem minimalen z-Wert"},
        {"The maximum value is picked up", "Der Punkt mit dem maximalen z-Wert"}};
    std::vector<std::string> items;
    for (const auto& r : kRules) items.push_back(FIXEDTEXT::fit(r[en ? 0 : 1], 72));
    rule = GETSELCT(en ? "What kind do you want to use for double point deletion?"
                       : "Welche Punkte sollen auch weiterhin ber\xFC" "cksichtigt werden?",
                    items, 6, items[0]);
    return rule >= 1;
}

}  // namespace

void GEODOUBL(std::string_view table, std::span<double> x, std::span<double> y, std::span<float> value,
              std::span<uint8_t> state, std::span<int32_t> order, int32_t& n, int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(table);
    const size_t slash = path.rfind('/');
    const std::string base = (slash == std::string::npos ? path : path.substr(slash + 1)).substr(0, 16);
    const int32_t capacity = std::min<int32_t>(
        {n, static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size()), static_cast<int32_t>(value.size()),
         static_cast<int32_t>(state.size()), static_cast<int32_t>(order.size())});

    TABLELOCK::Lock lock;  // from this reading to the writing back by the records' places
    if (!lock.take(path, TABLELOCK::Mode::Edit, "geodoubl", status)) return;
    // Opening and the field test.
    DBOPEN(path, status);
    if (status != 0) {
        CATERR("geodoubl");
        return;
    }
    const int32_t records = DBASE::TABLE.recordCount;
    const PointFields w = pointFields();
    const int32_t comWidth = DBFIELDL("com");
    auto giveUp = [&](int32_t number) {
        DBASE::DBDISCARD();
        pathMessage("ORVANTIE", number, path, status);
        CATERR("geodoubl");
    };
    // A field of the points that the table has not is named with the table.
    for (const auto& [fieldName, width] : {std::pair{"X", w.x}, {"Y", w.y}, {"Z", w.z}}) {
        if (width >= 1) continue;
        DBASE::DBDISCARD();
        CatValues v;
        v.a(FIXEDTEXT::fit(fieldName, 8), 8);
        v.a(shortenedPath(path), 64);
        CATMESS("DBOPEN", 60, v, status);
        if (status <= 0) status = 1;
        CATERR("geodoubl");
        return;
    }
    // The other fields at any width, as the loading of the points takes
    // them (the mark goes into the first character of del).
    if (w.del == 0) return giveUp(95);
    PointFields read = w;
    read.rand = 0;

    // Reading the points.
    GEOWORK("Read " + base, 0.0f);
    int32_t k = 0, row = 0;
    std::string text;
    bool end = false;
    while (!end) {
        DBREADL(text, end, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            CATERR("geodoubl");
            return;
        }
        ++row;
        if (patternRow(text, comWidth)) continue;
        if (++k > capacity) {
            DBASE::DBDISCARD();
            CatValues v;
            v.i(10);
            CATMESS("ORVANTIE", 10, v, status);
            status = 1;
            CATERR("geodoubl");
            return;
        }
        GEOWORK("Read " + base, 0.1f + 100.0f * static_cast<float>(k) / static_cast<float>(std::max(records, 1)));
        // A number that cannot be read is named by its record and field.
        PointRecord p;
        if (!soundPointRecord(text, read, row, path, p, status)) {
            if (!end) DBASE::DBDISCARD();
            CATERR("geodoubl");
            return;
        }
        const auto i = static_cast<size_t>(k - 1);
        x[i] = p.x;
        y[i] = p.y;
        value[i] = p.value();
        std::string mark = p.deletion;
        UNCAPSLK(mark);
        if (p.kind == "d" || mark == "j") mark = "y";
        state[i] = mark == "y" ? kDeleted : kOpen;
    }
    GEOWORK("Read " + base, 100.0f);
    n = k;

    // The user's choices.
    const bool en = english();
    float distance = 10.0f, tolerance = 1.0f;
    int32_t rule = 0;
    if (!askDoublePointRule(en, distance, tolerance, rule)) return;

    // Sorting by x, then y.
    {
        std::vector<SortRecord> records(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k)
            records[static_cast<size_t>(k)] = {x[static_cast<size_t>(k)], y[static_cast<size_t>(k)], k};
        GEOSORT(records, n);
        for (int32_t k = 0; k < n; ++k)
            order[static_cast<size_t>(k)] = static_cast<int32_t>(records[static_cast<size_t>(k)].payload);
    }

    // The search.
    const std::string searching = en ? "Double point search" : "Doppelpunktsuche";
    GEOWORK(searching, 0.0f);
    int32_t duplicates = 0;
    bool changed = false;
    std::vector<Member> group;
    std::vector<uint8_t> averaged(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i) {
        GEOWORK(searching, 0.1f + static_cast<float>((100 * (i + 1)) / n));
        const int32_t h = order[static_cast<size_t>(i)];
        const auto hs = static_cast<size_t>(h);
        if (state[hs] != kOpen || x[hs] == 0.0) continue;
        group.assign(1, Member{h, 0.0f});
        double r = distance;
        for (int32_t j = i + 1; j < n; ++j) {
            const auto p = static_cast<size_t>(order[static_cast<size_t>(j)]);
            if (state[p] != kOpen) continue;
            const double dx = x[p] - x[hs];
            if (dx > r) break;
            const double dy = y[p] - y[hs];
            const double d2 = dx * dx + dy * dy;
            if (d2 > r * r) continue;
            if (std::fabs(value[p] - value[hs]) > tolerance) {
                r = std::min(r, std::sqrt(d2));
                continue;
            }
            if (group.size() >= kGroupLimit) break;
            group.push_back(Member{static_cast<int32_t>(p), static_cast<float>(d2)});
        }
        std::erase_if(group, [&](const Member& m) { return static_cast<double>(m.d2) > r * r; });
        if (group.size() <= 1) {
            state[hs] = kKept;
            continue;
        }
        changed = true;
        keep(rule, group, state, value, averaged);
        duplicates += static_cast<int32_t>(group.size()) - 1;
    }

    // The report.
    GEOWORK(searching, 100.0f);
    std::string count;
    GETENCOD(static_cast<float>(duplicates), count);
    const std::string lines[2] = {std::string(64, ' '),
                                  FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(count)) +
                                      (en ? " Duplicates found" : " Duplikate gefunden")};
    GRWMESSG(lines, 2, 2);
    if (!changed) return;

    // Writing back: one pass, put in place only when complete.
    DBOPEN(path, status);
    if (status != 0) {
        CATERR("geodoubl");
        return;
    }
    const std::string updating = "Update " + base;
    GEOWORK(updating, 0.0f);
    end = false;
    bool mark = false;
    k = 0;
    int32_t record = 0;
    for (;;) {
        DBUPDATL(text, mark, end, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            CATERR("geodoubl");
            return;
        }
        if (end) break;
        ++row;
        mark = false;
        if (patternRow(text, comWidth)) continue;
        ++k;
        if (k > n) continue;
        GEOWORK(updating, 0.1f + 100.0f * static_cast<float>(k - 1) / static_cast<float>(std::max(records, 1)));
        const auto i = static_cast<size_t>(k - 1);
        if (!writeMarks(text, record, path, state[i] == kDeleted, rule == 4, averaged[i] != 0, value[i], status)) {
            DBASE::DBDISCARD();
            CATERR("geodoubl");
            return;
        }
        mark = true;
    }
    GEOWORK(updating, 100.0f);
    DAFFIRM(TLV::shownName(path) + (en ? " saved" : " gespeichert"), 1);
}

}  // namespace TLV
