// The per-well head deviations with their point table, and the discharge
// and partial-density sections, appended to the error listing of every
// span.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/dbwiden.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "geoerr.h"
#include "foundation/register/gangdata.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/inpgang.h"
#include "foundation/register/messstellen_points.h"
#include "obscompare.h"
#include "engine/output/output_gangline.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "statistics.h"
#include "engine/input/statistics_spans.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace {

constexpr std::string_view kHeadG1 =
    " Messstelle              x           y     Gitterpunkt lnv  Anzahl Mittelwert in m NHN  Standard-  Anteil";
constexpr std::string_view kHeadE1 =
    " Obs. well               x           y    gridpoint lnvf number mean value in m NHN  objective  share";
constexpr std::string_view kHeadG2 =
    "                                                            Messw. gemessen berechnet  abweichung    in %";
constexpr std::string_view kHeadE2 =
    "                                                             values measured calculated  function   in %";
constexpr std::string_view kFlowG1a = " Messstelle              x           y     Randbedingung    Anzahl Mittelwert in ";
constexpr std::string_view kFlowG1b = "   Standard-   Anteil";
constexpr std::string_view kFlowE1a = " Obs. well              x       y    gridpoint lnvf  number mean value in ";
constexpr std::string_view kFlowE1b = "   objective  share";
constexpr std::string_view kFlowG2 =
    "                                                            Messw. gemessen berechnet  abweichung   in %";
constexpr std::string_view kFlowE2 =
    "                                             values measured calculates  function    in %";
constexpr std::string_view kDensityG3 =
    " Messstelle              x           y     Gitterpunkt     Anzahl       Mittelwert           Standard-    Anteil";
constexpr std::string_view kDensityE3 =
    " Obs. well               x           y     gridpoint       number      mean value           objective    share";
constexpr std::string_view kDensityG4 = "Messw.   gemessen     berechnet   abweichung     in %";
constexpr std::string_view kDensityE4 = "obs.     measured     calculated   function      in %";
constexpr std::array<std::string_view, 5> kFlowUnit4 = {"m3/s", "m3/m", "m3/h", "m3/d", "m3/a"};

double deviation(double squares, int32_t n) {
    return n >= 10 ? std::sqrt(squares / (n - 1)) : std::sqrt(squares / std::max(n, 1));
}

// The share of a well's sum of squares in the span's, in %: the well's
// squares over the divisor of the span's deviation, relative to that
// deviation squared; 0 when the span has no deviation at all.
double share(double squares, int32_t total, double sdAll) {
    if (sdAll <= 0.0) return 0.0;
    const double divisor = total >= 10 ? total - 1 : std::max(total, 1);
    return squares / divisor * 100.0 / (sdAll * sdAll);
}

// The class of a standard deviation in the old tables: the last class from
// its threshold on, else the first whose threshold is not below it.
int32_t oldClassOf(std::span<const STATISTICS::DeviationClass> classes, double s) {
    const int32_t n = static_cast<int32_t>(classes.size());
    if (s >= classes[static_cast<size_t>(n - 1)].threshold) return n;
    for (int32_t j = 1; j <= n; ++j)
        if (classes[static_cast<size_t>(j - 1)].threshold >= s) return j;
    return n;
}

// The cell label (15 characters) of a cell name; blank for a blank name.
std::string cellLabel(const std::string& name, int32_t width) {
    if (FIXEDTEXT::isBlank(name)) return std::string(15, ' ');
    std::string label = "\"  /   /   /  \"";
    if (width == 2) {
        label.replace(1, 2, FIXEDTEXT::isBlank(name.substr(0, 2)) ? std::string(" 0") : name.substr(0, 2));
        label.replace(4, 3, name.substr(3, 3));
        label.replace(8, 3, name.substr(7, 3));
    } else {
        label[2] = name[0] == ' ' ? '0' : name[0];
        label.replace(4, 3, name.substr(2, 3));
        label.replace(8, 3, name.substr(6, 3));
    }
    label.replace(12, 2, name.substr(10, 2));
    return label;
}

// The class table of a settings file (at most four classes; the defaults
// with fewer than two). The file is created with the defaults when missing.
bool readClasses(const std::string& path, std::vector<STATISTICS::DeviationClass>& classes, int32_t& status) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    bool ok = !ec && (exists || SAFEFILE::writeFile(path, STATISTICS::defaultSettingsFile()));
    std::ifstream in(path, std::ios::binary);
    if (!ok || !in) {
        CatValues v;
        v.a(path, 64);
        CATMESS("GEOISOL", 30, v, status);
        if (status != 0) return false;
    }
    classes.clear();
    std::string line;
    while (in && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '*') continue;
        if (classes.size() == 4) break;
        STATISTICS::DeviationClass c;
        const bool read = STATISTICS::readClassLine(line, 4, c);
        classes.push_back(c);
        if (!read) break;
    }
    if (classes.size() < 2) classes.assign(STATISTICS::kDefaultClasses.begin(), STATISTICS::kDefaultClasses.end());
    return true;
}

// The 12-character name of finite volume g (GEONAM) blank-padded to 16.
bool shortVolumeName(int32_t g, std::string& name, int32_t& status) {
    std::array<int32_t, 3> words{};
    GEONAM(g, words, status);
    if (status != 0) return false;
    name.clear();
    MOVITC(words, name, 12);
    name = FIXEDTEXT::fit(name, 16);
    return true;
}

struct Span {
    float t0, t1;
    std::string from, to;
    bool whole;
};

// What the sections of one span's listing share: the output times, the
// wells, the span itself and the listing and table records being formed.
struct SpanListing {
    std::span<const float> times;
    int32_t n = 0, NG = 0, width = 0;
    bool en = false;
    std::string sumText;
    const Span& span;
    OBSCOMPARE::Listing out{};
    std::vector<STATISTICS::DeviationClass> classes{};
    std::vector<std::string> records{};  // the table's records, one per well with pairs
    DBASE::TableNumbers numbers{};       // their numbers that need a wider field

    const MESSSTELLEN::T_PEGSTAMM& well(int32_t w) const {
        return MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)];
    }
    // Walks the pairs of well w in the span: visit(h, y).
    template <class Visit>
    void pairsOf(int32_t w, Visit&& visit) const {
        MESSSTELLEN::ValidReadings& readings = MESSSTELLEN::PEGGUELT;
        if (!readings.allocated || w > readings.points) return;
        for (int32_t k = 1; k <= readings.depth; ++k) {
            const float t = readings.at(k, 1, w), h = readings.at(k, 2, w);
            if (!(t > OBSCOMPARE::kMissing && h > OBSCOMPARE::kMissing)) continue;
            float y = 0.0f;
            if (OBSCOMPARE::pairReading(w, t, times, n, span.t0, span.t1, y) != 0) visit(h, y);
        }
    }
};

// 1. The listing as it stands, to be extended.
void readListing(const std::string& path, OBSCOMPARE::Listing& out) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream all;
        all << in.rdbuf();
        out.text = all.str();
    }
}

// The table record of a well: its place, symbol and colour by the class of
// its deviation s, the texts of its label and the values of its pairs. The
// numbers go into their fields by the one rule of a number in a field:
// fewer decimals where a field is too narrow for them, and where it is too
// narrow even without them kept for the widening of the complete table.
std::string wellRecord(SpanListing& l, const MESSSTELLEN::T_PEGSTAMM& p, const std::string& cell, int32_t k,
                       double meanH, double meanY, double s, double part) {
    const int32_t c = oldClassOf(l.classes, s);
    const STATISTICS::DeviationClass& cls = l.classes[static_cast<size_t>(c - 1)];
    std::string number = STATISTICS::labelNumber(s, 6, 2);
    if (number[2] == ' ') number[2] = '0';
    const std::string label = cellLabel(cell, l.width);
    const int64_t r = static_cast<int64_t>(l.records.size());
    DBASE::TableNumbers& n = l.numbers;
    std::string record = n.fixed(MESSSTELLEN::pointX(p), 11, 3, r, 0) + n.fixed(MESSSTELLEN::pointY(p), 11, 3, r, 1) + n.fixed(-1.0, 7, 3, r, 2) +
                         n.integer(38, 3, r, 3) + FIXEDTEXT::fit(p.name, 16) +
                         n.integer(p.kind == 1 || p.kind == 2 ? 23 : cls.symbol, 2, r, 5) +
                         n.integer(cls.colour, 2, r, 6) + std::string(5, ' ') + "s_abw: " + number + " m" +
                         "h_ber: " + STATISTICS::labelNumber(meanY, 6, 2) + " m" +
                         "h_gem: " + STATISTICS::labelNumber(meanH, 6, 2) + " m" +
                         "n    : " + STATISTICS::labelNumber(k, 4, 0) + " Mw." + label + n.fixed(s, 8, 3, r, 14) +
                         n.integer(k, 4, r, 15) + n.fixed(part, 8, 3, r, 16) + n.fixed(meanY, 8, 3, r, 17) +
                         n.fixed(meanH, 8, 3, r, 18);
    record += l.width == 2 ? label.substr(1, 2) : label.substr(2, 1);
    // Column, row and layer of the label (as the cell keys write them) as
    // the numbers of IS, JZ and MG.
    const auto place = [&](const std::string& text, int32_t width, int32_t field) {
        int32_t value = 0;
        if (FIXEDTEXT::isBlank(text) || !CELLKEY::read(text, value)) return std::string(static_cast<size_t>(width), ' ');
        return n.integer(value, width, r, field);
    };
    record += place(label.substr(4, 3), 3, 20) + place(label.substr(8, 3), 3, 21) + place(label.substr(12, 2), 2, 22);
    return record;
}

// 4. - 10. The overall values, the head section and the table's records.
bool headSection(SpanListing& l, int32_t& status) {
    OBSCOMPARE::Listing& out = l.out;
    int32_t N = 0;
    double sumH = 0.0, sumY = 0.0, SS = 0.0;
    for (int32_t w = 1; w <= l.NG; ++w) {
        if (l.well(w).kind < 0) continue;
        l.pairsOf(w, [&](float h, float y) {
            ++N;
            sumH += h;
            sumY += y;
            SS += static_cast<double>(y - h) * (y - h);
        });
    }
    if (N == 0) return true;
    const double sdAll = deviation(SS, N);
    out.line(l.en ? kHeadE1 : kHeadG1);
    out.line(l.en ? kHeadE2 : kHeadG2);
    out.raw(" ");
    double shareSum = 0.0;
    for (int32_t w = 1; w <= l.NG; ++w) {
        const MESSSTELLEN::T_PEGSTAMM& p = l.well(w);
        std::string cell, texts;
        if (!OBSCOMPARE::wellCell(p, cell, texts, status)) return false;
        if (p.kind < 0) continue;
        int32_t k = 0;
        double h = 0.0, y = 0.0, squares = 0.0;
        l.pairsOf(w, [&](float hh, float yy) {
            ++k;
            h += hh;
            y += yy;
            squares += static_cast<double>(yy - hh) * (yy - hh);
        });
        if (k == 0) continue;
        const double meanH = h / k, meanY = y / k, s = deviation(squares, k);
        const double part = share(squares, N, sdAll);
        shareSum += part;
        out.line(" " + FIXEDTEXT::fit(p.name, 16) + OBSCOMPARE::placeColumns(p, 12, 3) + " " + cell +
                 EDIT::I(k, 5) + " " + EDIT::F(meanH, 10, 3) + EDIT::F(meanY, 10, 3) + EDIT::F(s, 10, 3) +
                 EDIT::F(part, 11, 3));
        l.records.push_back(wellRecord(l, p, cell, k, meanH, meanY, s, part));
    }
    out.raw(" ");
    out.line(" " + l.sumText + std::string(39, ' ') + EDIT::I(N, 7) + " " + EDIT::F(sumH / N, 10, 3) +
             EDIT::F(sumY / N, 10, 3) + EDIT::F(sdAll, 10, 3) + EDIT::F(shareSum, 11, 3));
    out.raw(" ");
    return true;
}

// How a step of the table ended: done, failed (the listing's routine goes
// on the traceback) or failed in the dBase module, which reported it.
enum class TableOutcome { done, failed, reported };

// OUTPUT 35: the table could not be written, for the reason.
TableOutcome cannotWrite(const std::string& tablePath, const std::string& reason, int32_t& status) {
    CatValues v;
    v.a(shortenedPath(tablePath), 64).a(reason.substr(0, 64), 64);
    CATMESS("OUTPUT", 35, v, status);
    if (status == 0) status = 4;
    return TableOutcome::failed;
}

// The table: LUPE a two-digit number in the two-character mode, else one
// character (widened to two for two-character codes).
TableOutcome writeTable(SpanListing& l, const std::string& tablePath, int32_t& status) {
    const bool numeric = RUN.magnifierMode == MagnifierMode::Wide;
    std::vector<DBASE::ImageField> fields = {
        {"X", 'N', 11, 3},      {"Y", 'N', 11, 3},      {"Z", 'N', 7, 3},       {"ZEXP", 'N', 3, 0},
        {"PNAME", 'C', 16, 0},  {"SYM", 'N', 2, 0},     {"COL", 'N', 2, 0},     {"DEL", 'C', 1, 0},
        {"RAND", 'N', 4, 0},    {"ASCI1", 'C', 15, 0},  {"ASCI2", 'C', 15, 0},  {"ASCI3", 'C', 15, 0},
        {"ASCI4", 'C', 15, 0},  {"ASCI5", 'C', 15, 0},  {"ST_ABW", 'N', 8, 3},  {"ANZAHL", 'N', 4, 0},
        {"ANTEIL", 'N', 8, 3},  {"H_BER", 'N', 8, 3},   {"H_MES", 'N', 8, 3},
        {"LUPE", numeric ? 'N' : 'C', numeric ? 2 : 1, 0},                       {"IS", 'N', 3, 0},
        {"JZ", 'N', 3, 0},      {"MG", 'N', 2, 0}};
    const std::vector<unsigned char> image = DBASE::tableImage(fields);
    const int32_t widening = !numeric && l.width == 2 ? 1 : 0;
    const std::vector<std::string>& records = l.records;
    if (records.empty()) {
        // A table without records is its header alone.
        if (!SAFEFILE::writeFile(tablePath, std::string(image.begin(), image.end()))) {
            CatValues v;
            v.a(tablePath, 64);
            CATMESS("OUTPUT", 30, v, status);
            if (status == 0) status = 1;
            return TableOutcome::failed;
        }
    } else {
        // The table is made beside its place and widened there for the
        // numbers that need wider fields before it is put in place.
        SAFEFILE::StagingFolder staging;
        const std::string name = std::filesystem::path(tablePath).filename().string();
        if (!staging.create(tablePath)) return cannotWrite(tablePath, std::strerror(errno), status);
        DBASE::DBOPENI(image, static_cast<int32_t>(image.size()), staging.path(name), widening, status);
        if (status != 0) return TableOutcome::reported;
        for (size_t r = 0; r < records.size() && status == 0; ++r) {
            const int32_t mode = records.size() == 1 ? 0 : r == 0 ? 1 : r + 1 == records.size() ? 3 : 2;
            DBASE::DBWRITS(mode, records[r], status);
        }
        if (status != 0) return TableOutcome::reported;
        if (const int error = l.numbers.widen(staging.path(name)); error != 0)
            return cannotWrite(tablePath, std::strerror(error), status);
        if (!staging.publish(name, tablePath)) return cannotWrite(tablePath, std::strerror(errno), status);
    }
    CatValues v;
    v.a(tablePath, 64);
    CATMESS("OUTPUT", 50, v, status);
    return status > 0 ? TableOutcome::failed : TableOutcome::done;
}

// Discharge gauges (well kind 2), paired at the output times 2..n.
bool flowSection(SpanListing& l, int32_t& status) {
    const double u = OBSCOMPARE::flowFactor();
    if (!OBSCOMPARE::dischargesLoaded() || l.NG < 1) return true;
    OBSCOMPARE::Listing& out = l.out;
    auto flowsOf = [&](int32_t w, auto&& visit) {
        for (int32_t i = 2; i <= l.n; ++i) {
            const float at = l.times[static_cast<size_t>(i - 1)];
            const float Q = OBSCOMPARE::dischargeValue(w, 1, i), q = OBSCOMPARE::dischargeValue(w, 2, i);
            if (!(Q > OBSCOMPARE::kMissing && q > -1e35f) || Q == 0.0f || q == 0.0f) continue;
            if (!OBSCOMPARE::countedTime(at, l.span.t0, l.span.t1)) continue;
            visit(q * u, Q * u);
        }
    };
    int32_t Nq = 0;
    double sq = 0.0, sQ = 0.0, SSq = 0.0;
    for (int32_t w = 1; w <= l.NG; ++w) {
        if (l.well(w).kind != 2) continue;
        flowsOf(w, [&](double q, double Q) {
            ++Nq;
            sq += q;
            sQ += Q;
            SSq += (Q - q) * (Q - q);
        });
    }
    if (Nq == 0) return true;
    const double sdAll = deviation(SSq, Nq);
    const std::string r(kFlowUnit4[static_cast<size_t>(OBSCOMPARE::flowUnit() - 1)]);
    out.line(l.en ? std::string(kFlowE1a) + r + std::string(kFlowE1b)
                  : std::string(kFlowG1a) + r + std::string(kFlowG1b));
    out.line(l.en ? kFlowE2 : kFlowG2);
    out.raw(" ");
    double shareSum = 0.0;
    for (int32_t w = 1; w <= l.NG; ++w) {
        const MESSSTELLEN::T_PEGSTAMM& p = l.well(w);
        std::string label;
        if (!OBSCOMPARE::boundaryLabel(p, label, status)) return false;
        if (p.kind != 2) continue;
        int32_t k = 0;
        double a = 0.0, b = 0.0, squares = 0.0;
        flowsOf(w, [&](double q, double Q) {
            ++k;
            a += q;
            b += Q;
            squares += (Q - q) * (Q - q);
        });
        if (k == 0) continue;
        const double part = share(squares, Nq, sdAll);
        shareSum += part;
        out.line(" " + FIXEDTEXT::fit(p.name, 16) + OBSCOMPARE::placeColumns(p, 12, 3) + "  " +
                 FIXEDTEXT::fit(label, 16) + EDIT::I(k, 5) + " " + EDIT::F(a / k, 10, 3) + EDIT::F(b / k, 10, 3) +
                 EDIT::F(deviation(squares, k), 10, 3) + EDIT::F(part, 11, 3));
    }
    out.raw(" ");
    out.line(" " + l.sumText + std::string(40, ' ') + EDIT::I(Nq, 7) + " " + EDIT::F(sq / Nq, 10, 3) +
             EDIT::F(sQ / Nq, 10, 3) + EDIT::F(sdAll, 10, 3) + EDIT::F(shareSum, 11, 3));
    out.raw(" ");
    return true;
}

// The partial densities of component c at the output times 2..n, scaled
// by f.
bool densitySection(SpanListing& l, int32_t c, double f, int32_t& status) {
    OBSCOMPARE::Listing& out = l.out;
    auto densitiesOf = [&](int32_t w, auto&& visit) {
        for (int32_t i = 2; i <= l.n; ++i) {
            const float at = l.times[static_cast<size_t>(i - 1)];
            const float a = OBSCOMPARE::densityValue(w, 2, c, i);
            if (!(a > 1e-9f) || !OBSCOMPARE::countedTime(at, l.span.t0, l.span.t1)) continue;
            visit(static_cast<double>(a), static_cast<double>(OBSCOMPARE::densityValue(w, 1, c, i)));
        }
    };
    int32_t Nc = 0;
    double sa = 0.0, sb = 0.0, SSc = 0.0;
    for (int32_t w = 1; w <= l.NG; ++w) {
        if (l.well(w).kind < -1) continue;
        densitiesOf(w, [&](double a, double b) {
            ++Nc;
            sa += a;
            sb += b;
            SSc += (b - a) * (b - a);
        });
    }
    if (Nc == 0) return true;
    // A single pair has no spread: its divisor is 1.
    const double sdAll = std::sqrt(SSc / std::max(Nc - 1, 1)) * f;
    const std::string label = OBSCOMPARE::componentLabel(c);
    const std::string r6 = OBSCOMPARE::densityUnitText();
    out.raw(l.en ? " Partial density " + label + " in " + r6 : " Partialdichte " + label + " in " + r6);
    out.raw(" ");
    out.line(l.en ? kDensityE3 : kDensityG3);
    out.line(std::string(59, ' ') + std::string(l.en ? kDensityE4 : kDensityG4));
    out.raw(" ");
    double shareSum = 0.0;
    for (int32_t w = 1; w <= l.NG; ++w) {
        const MESSSTELLEN::T_PEGSTAMM& p = l.well(w);
        // A well in a volume is named by the volume; a well on a boundary
        // node by the node's cell.
        std::string cell(16, ' '), texts;
        if (p.volumes[0] > 0 ? !shortVolumeName(p.volumes[0], cell, status)
                             : !OBSCOMPARE::wellCell(p, cell, texts, status))
            return false;
        if (p.kind < -1) continue;
        int32_t k = 0;
        double a = 0.0, b = 0.0, squares = 0.0;
        densitiesOf(w, [&](double aa, double bb) {
            ++k;
            a += aa * f;
            b += bb * f;
            squares += ((bb - aa) * f) * ((bb - aa) * f);
        });
        if (k == 0) continue;
        const double part = sdAll > 0.0 ? squares / std::max(Nc - 1, 1) * 100.0 / (sdAll * sdAll) : 0.0;
        shareSum += part;
        if (Nc == 1) {
            out.raw(FIXEDTEXT::trimRight(" " + FIXEDTEXT::fit(p.name, 16)) +
                    (l.en ? "       Less than 2 measurements within this period! "
                          : "       Nur 1 Messwert im Zeitraum vorhanden!"));
        } else {
            out.line(" " + FIXEDTEXT::fit(p.name, 16) + OBSCOMPARE::placeColumns(p, 12, 3) + " " + cell +
                     EDIT::I(k, 6) + EDIT::E(a / k, 13, 5) + EDIT::E(b / k, 13, 5) +
                     EDIT::E(std::sqrt(squares / std::max(k - 1, 1)), 13, 5) + EDIT::F(part, 9, 3));
        }
    }
    out.raw(" ");
    std::string total = " " + l.sumText + std::string(41, ' ') + EDIT::I(Nc, 6) + EDIT::E(sa / Nc * f, 13, 5) +
                        EDIT::E(sb / Nc * f, 13, 5) + EDIT::E(sdAll, 13, 5) + EDIT::F(shareSum, 9, 3);
    for (size_t i = 16; i < total.size(); ++i)
        if (total[i] == '.') total[i] = ',';
    out.line(total);
    out.raw(" ");
    return true;
}

// 11. The listing in place.
bool replaceListing(const std::string& listingPath, const OBSCOMPARE::Listing& out, int32_t& status) {
    if (!OBSCOMPARE::writeListing(listingPath, out)) {
        CatValues v;
        v.a(listingPath, 64);
        CATMESS("OUTPUT", 30, v, status);
        if (status == 0) status = 1;
        return false;
    }
    CatValues v;
    v.a(listingPath, 64);
    CATMESS("OUTPUT", 50, v, status);
    return status <= 0;
}

// The spans of the listings: the whole run (unless only the periods are
// asked for) and every statistics period that overlaps the written times.
std::vector<Span> listingSpans(std::span<const float> times, int32_t n, bool periodsOnly) {
    const int32_t written = std::clamp(GANGDATA::STATE.timesWritten, 1, std::max(n, 1));
    std::vector<Span> spans;
    if (!periodsOnly && n >= 1) spans.push_back({times[0], times[static_cast<size_t>(n - 1)], "", "", true});
    if (STATISTICS_SPANS.allocated && n >= 1)
        for (const StatisticsSpan& s : STATISTICS_SPANS.entries) {
            if (s.start <= OBSCOMPARE::kMissing) continue;
            if (!(s.start < times[static_cast<size_t>(written - 1)]) || !(s.end > times[0])) continue;
            spans.push_back({s.start, s.end, s.startText, s.endText, false});
        }
    return spans;
}

}  // namespace

void GEOERR(std::span<const float> times, int32_t n, bool periodsOnly, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("geoerr"); };
    const bool en = INSTALL.language == 1;
    n = std::min(n, static_cast<int32_t>(times.size()));
    std::string folder;
    if (!SUBBLDWORK::listingFolder("result", folder, status)) return fail();
    std::string stem;
    if (!GANGLINE::familyStem(stem, status)) return fail();
    if (n >= 1) {
        READPEGGANG(stem + "peg", n, status);
        if (status != 0) return fail();
    }
    const int32_t NG = std::min(GEOERRMOD::STATE.ng, MESSSTELLEN::PEGSTAMM.allocated
                                                          ? static_cast<int32_t>(MESSSTELLEN::PEGSTAMM.record.size())
                                                          : 0);
    const int32_t width = OBSCOMPARE::codeWidth();
    const std::vector<Span> spans = listingSpans(times, n, periodsOnly);
    const std::string sumText = FIXEDTEXT::fit(en ? "sum:" : "Summe:", 16);

    for (const Span& span : spans) {
        const std::string name = STATISTICS::spanStem(STATISTICS::periodKey(span.from, span.t0),
                                                      STATISTICS::periodKey(span.to, span.t1), span.whole);
        const std::string listingPath = folder + name + ".txt";
        const std::string tablePath = folder + name + ".dbf";
        SpanListing l{times, n, NG, width, en, sumText, span};
        readListing(listingPath, l.out);
        // 3. The classes.
        if (!readClasses(folder + name + ".cfg", l.classes, status)) return fail();
        if (!headSection(l, status)) return fail();
        const TableOutcome table = writeTable(l, tablePath, status);
        if (table == TableOutcome::reported) return;
        if (table == TableOutcome::failed) return fail();
        if (!flowSection(l, status)) return fail();
        // Partial densities of every component.
        const int32_t NC = std::max(RUN.control.transport.nrho + RUN.control.transport.nrhm, 0);
        if (OBSCOMPARE::densitiesLoaded()) {
            const double f = OBSCOMPARE::densityScale();
            for (int32_t c = 1; c <= NC; ++c)
                if (!densitySection(l, c, f, status)) return fail();
        }
        if (!replaceListing(listingPath, l.out, status)) return fail();
    }
}

