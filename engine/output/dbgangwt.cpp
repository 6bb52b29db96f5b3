// Hydrograph result tables of the observation points.
#include "dbgangwt.h"

#include <shapefil.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dbase/dbfnumbers.h"
#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbwiden.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/shapeio.h"
#include "foundation/formats/shapeset.h"
#include "foundation/register/gangdata.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "output_record.h"
#include "output_internal.h"
#include "outrmas_writer.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/subdivided_cells.h"

namespace {

constexpr float kWritten = 1.0e37f;      // a value of smaller magnitude is there
constexpr float kDefined = -5.0e37f;     // a computed concentration above it is there
constexpr float kMeasuredFloor = -1.0e37f;

// Seconds of a time unit (1 to 5) and of a discharge unit (1 to 6, the last
// per day as well).
double timeFactor(int32_t unit) {
    return timeUnitFactor(std::clamp(unit, 1, 5));
}
double dischargeFactor(int32_t unit) {
    return unit == 6 ? 86400.0 : timeFactor(unit);
}
// The divisor that gives a concentration of the unit code (kg/m3, g/l,
// mg/l, micrograms/l, mmol/l, mol/l) from kilograms per cubic metre.
double concentrationDivisor(int32_t unit) {
    return 1.0 / OUTPUTWORK::concentrationFactor(unit);
}

// The field list: name, type, width, decimals.
using RESULTFIELDS::Field;
enum Column {
    kNameExt, kNameInt, kX, kY, kIdx, kIsoth, kMg, kTime, kHb, kQb, kMig1b, kMig1eb, kHm, kQm, kMig1m, kMig1em,
    kBew, kBq, kFeld1, kFeld2, kFeld3, kFeld4, kText, kCom, kColumns
};
std::array<Field, kColumns> fieldList(bool calendar, bool numbered, const CELLKEY::KeyWidths& keys) {
    std::array<Field, kColumns> f{{
        {"NAME_EXT", FTString, 16, 0}, {"NAME_INT", FTString, 13, 0}, {"X", FTDouble, 11, 3},
        {"Y", FTDouble, 11, 3},        RESULTFIELDS::cellIndex(10, keys), RESULTFIELDS::kIsotherm,
        RESULTFIELDS::layer(keys),     {"ZEIT", FTInteger, 11, 0},    {"HB", FTDouble, 6, 2},
        {"QB", FTDouble, 8, 3},        {"MIG1B", FTDouble, 5, 3},     {"MIG1EB", FTInteger, 3, 0},
        {"HM", FTDouble, 6, 2},        {"QM", FTDouble, 8, 3},        {"MIG1M", FTDouble, 5, 3},
        {"MIG1EM", FTInteger, 3, 0},   {"BEW", FTString, 1, 0},       {"BQ", FTString, 1, 0},
        {"FELD1", FTString, 6, 0},     {"FELD2", FTString, 6, 0},     {"FELD3", FTString, 6, 0},
        {"FELD4", FTString, 6, 0},     {"TEXT", FTString, 16, 0},     {"COM", FTString, 16, 0},
    }};
    if (calendar) f[kTime] = {"DATUM", FTDate, 8, 0};
    if (numbered) {
        f[kFeld1] = {"GWLUK", FTDouble, 6, 2};
        f[kFeld2] = {"GWLOK", FTDouble, 6, 2};
        f[kFeld3] = {"FIUK", FTDouble, 6, 2};
        f[kFeld4] = {"FIOK", FTDouble, 6, 2};
        f[kText] = {"GWSTOCK", FTString, 4, 0};
    }
    return f;
}

// The character of magnifier L in a cell name.
char magnifierCharacter(int32_t L) {
    static constexpr std::string_view kCharacters = " 123456789abcdefghijklmnopqrstuv";
    return L >= 0 && static_cast<size_t>(L) < kCharacters.size() ? kCharacters[static_cast<size_t>(L)] : '*';
}

// The cell of element e: magnifier, column, row and layer of its packed
// index, a sub-cell element taking its parent cell; false when e is no
// element.
bool cellOf(std::span<const int32_t> divizu, int32_t e, std::array<int32_t, 4>& cell) {
    if (e < 1 || static_cast<size_t>(e) > divizu.size()) return false;
    int32_t key = divizu[static_cast<size_t>(e - 1)];
    INDEXPK(2, key, cell[0], cell[1], cell[2], cell[3]);
    if (cell[0] > MAGNIFIERS.count) {
        int32_t top = 0, sub = 0, first = 0, second = 0;
        INDEXPX(2, key, top, sub, first, second);
        if (sub >= 1 && static_cast<size_t>(sub) < SUBDIVIDED_CELLS.size()) {
            int32_t parent = SUBDIVIDED_CELLS[static_cast<size_t>(sub)];
            INDEXPK(2, parent, cell[0], cell[1], cell[2], cell[3]);
        }
    }
    return true;
}

// A point's place in a table: whether it belongs to the kind, its internal
// name and its cell key number.
struct Place {
    bool belongs = false;
    std::string internalName;
    double idx = 0.0;
};
// The point's kind and references come from its master record: the first
// volume is the finite volume of an observation well, or minus the series
// number of a gauge, whose first weight holds the number of the volume that
// contains it (as the bits of an integer).
Place placeOf(const MESSSTELLEN::T_PEGSTAMM& point, int32_t kind, std::span<const int32_t> divizu,
              std::span<const std::string> seriesNames, const CELLKEY::KeyWidths& keys) {
    Place p;
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const bool narrow = RUN.magnifierMode == MagnifierMode::Narrow;
    std::array<int32_t, 4> cell{};
    const int32_t type = point.kind;
    const int32_t reference = point.count >= 1 ? point.volumes[0] : 0;
    const int32_t element = point.count >= 1 ? std::bit_cast<int32_t>(point.weights[0]) : 0;
    if (type >= 1) {
        const int32_t s = -reference;
        const int32_t wells = bc.ns + bc.nw;
        p.belongs = (kind == 1 && s > bc.ns && s <= wells) || (kind == 2 && s > wells) || (kind == 3 && s >= 1 && s <= bc.ns);
        if (!p.belongs) return p;
        const std::string n = s >= 1 && static_cast<size_t>(s) <= seriesNames.size()
                                  ? FIXEDTEXT::fit(seriesNames[static_cast<size_t>(s - 1)], 12)
                                  : std::string(12, ' ');
        if (element < 1 || !cellOf(divizu, element, cell)) {
            p.internalName = n.substr(0, 3) + "  " + n.substr(4);
            return p;
        }
        p.internalName = n.substr(0, 3) +
                         (narrow ? std::string(1, magnifierCharacter(cell[0])) : EDIT::I(cell[0], 2)) + n.substr(4);
    } else {
        p.belongs = kind == 4 && type >= -2;
        if (!p.belongs) return p;
        const std::string prefix = type == -2 ? "sch" : "mes";
        cellOf(divizu, reference, cell);
        p.internalName = (narrow ? prefix + magnifierCharacter(cell[0]) : prefix + EDIT::I(cell[0], 2)) +
                         CELLKEY::cell(cell[1], cell[2], cell[3]);
    }
    p.idx = CELLKEY::cellIndex(keys, cell[0], cell[1], cell[2], cell[3]);
    return p;
}

// The table of one kind, created at its first record in a staging folder
// and put in place, its header checked, when complete.
class Table {
  public:
    Table(std::string path, const std::array<Field, kColumns>& fields) : path_(std::move(path)), fields_(fields) {}
    bool created() const { return writer_.table() != nullptr; }
    // False with the reason when the table cannot be made.
    bool create(std::string& reason) {
        if (!writer_.createTable(path_, reason)) return false;
        for (const Field& f : fields_) {
            if (DBFAddField(writer_.table(), f.name, f.type, f.width, f.decimals) >= 0) continue;
            reason = std::strerror(EINVAL);
            writer_.discard();
            return false;
        }
        return true;
    }
    // Each write false when the field does not take the value (or the
    // write fails); the first such value is kept for its message. A number
    // goes in by the one rule of a number in a field: with fewer decimals
    // where its field is too narrow for them, and where it is too narrow
    // even without them, kept for the widening of the field once the table
    // is complete (every reader takes a field's width from the header).
    // Only a value that is no number is refused.
    bool text(int r, Column c, const std::string& v) {
        return DBFWriteStringAttribute(writer_.table(), r, c, v.c_str()) != 0 || refuse(r, c, v);
    }
    bool real(int r, Column c, double v) {
        bool written = false;
        const NUMBERFIT::Fitted f = DBASE::writeNumber(writer_.table(), r, c, v, written);
        return kept(r, c, f, written) || refuse(r, c, OUTRMASWORK::realText(v));
    }
    // A flow: as real, then by the rule of the flows of the result tables
    // (OUTPUTRECORD::flowText): a discharge of 4.32e-4 m3/d as 0.000432, not
    // 0.000, one of 4.32e-15 m3/d as 4.32E-15, the header's 8.3 unchanged.
    bool flow(int r, Column c, double v) {
        if (!real(r, c, v)) return false;
        const Field& f = fields_[static_cast<size_t>(c)];
        std::string t = OUTPUTRECORD::flowText(v, f.width, f.decimals);
        if (t.size() != static_cast<size_t>(f.width) || t.find_first_not_of(' ') == std::string::npos) return true;
        return DBFWriteAttributeDirectly(writer_.table(), r, c, t.data()) != 0 || refuse(r, c, t);
    }
    bool integer(int r, Column c, int32_t v) {
        bool written = false;
        const NUMBERFIT::Fitted f = DBASE::writeInteger(writer_.table(), r, c, v, written);
        return kept(r, c, f, written) || refuse(r, c, std::to_string(v));
    }
    // True when the number is in its field or kept for a wider one.
    bool kept(int r, Column c, const NUMBERFIT::Fitted& f, bool written) {
        if (written && f.fit == NUMBERFIT::Fit::Wider) wide_.push_back({r, c, f.text});
        return written;
    }
    // Notes a value of record r that column c does not take; false.
    bool refuse(int r, Column c, std::string value) {
        if (refusedRow_ < 0) {
            refusedRow_ = r;
            refusedColumn_ = c;
            refusedValue_ = std::move(value);
        }
        return false;
    }
    // OUTPUT 37 with the first value that a field did not take; false when
    // none was refused.
    bool valueDoesNotFit(int32_t& status) const {
        if (refusedRow_ < 0) return false;
        const Field& f = fields_[static_cast<size_t>(refusedColumn_)];
        OUTPUTWORK::valueDoesNotFit(path_, f.name, refusedRow_ + 1, refusedValue_, f.width,
                                    f.type == FTDouble ? f.decimals : 0, status);
        return true;
    }
    // Closes the table, widens the fields of the numbers kept for them,
    // checks it and moves it into place; false with the reason when a step
    // fails.
    bool publish(std::string& reason) {
        return writer_.finish(reason, [this](const std::string& stem) {
            errno = DBASE::widenNumberFields(stem + ".dbf", wide_);
            return errno == 0;
        });
    }

  private:
    std::string path_;
    std::array<Field, kColumns> fields_;
    SHAPESET::Writer writer_;
    int refusedRow_ = -1;
    Column refusedColumn_ = kNameExt;
    std::string refusedValue_;
    std::vector<DBASE::WideValue> wide_;
};

// The elements of a character array, each of its element length.
std::vector<std::string> characterArray(int32_t index, int32_t length, int32_t& status) {
    const auto& e = MEMORYMOD::entry(index);
    std::vector<std::string> out;
    for (int32_t i = 1; i <= e.elementCount() && status == 0; ++i) {
        std::string t(static_cast<size_t>(length), ' ');
        MEMRC1(index, t, i, i, status);
        out.push_back(FIXEDTEXT::fit(t, static_cast<size_t>(length)));
    }
    return out;
}

}  // namespace

void DBGANGWT(std::span<const int32_t> divizu, std::span<const float> pegbewer, std::span<const float> geotg,
              int32_t NT, int32_t kind, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("dbgangwt"); };
    const int32_t NW = std::max(MESSSTELLEN::nmess, 0);
    const int32_t NM1 = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const bool discharge = GANGDATA::STATE.wellDischarge;
    const bool calendar = MODEL_TIME.timeUnit >= 6;

    // 1. The text array and the field list.
    int32_t textIndex = MEMNR(ARR::ganglin);
    const bool numbered = textIndex != 0;
    if (!numbered) textIndex = MEMNR(ARR::ganglinv);
    if (textIndex == 0) {
        // Neither text array: the read of the array names it.
        std::string ignored;
        MEMRC1(0, ignored, 1, 1, status);
        if (status == 0) status = 4;
        return fail();
    }
    const CELLKEY::KeyWidths keys = RESULTFIELDS::modelKeyWidths();
    const std::array<Field, kColumns> fields = fieldList(calendar, numbered, keys);

    // 2. The table path.
    std::string folder;
    if (!OUTPUTWORK::resultFolder(folder, status)) return fail();
    static constexpr std::array<std::string_view, 4> kTables{"brun.dbf", "gewa.dbf", "rand.dbf",
                                                             RESULTFIELDS::kObservationTable};
    if (kind < 1 || kind > 4) return;
    std::string path = folder + INSTALL.pathSeparator + OUTPUTWORK::projectPrefix() +
                       std::string(kTables[static_cast<size_t>(kind - 1)]);
    // The result folder of a project that wrote no result yet.
    ::mkdir(folder.c_str(), 0777);
    Table table(path, fields);

    std::vector<std::string> seriesNames;
    if (kind <= 3 && MEMNR(ARR::georbn) != 0) {
        seriesNames = characterArray(MEMNR(ARR::georbn), 12, status);
        if (status != 0) return fail();
    }
    const auto& points = MESSSTELLEN::PEGSTAMM;
    const int32_t NC = NW > 0 ? static_cast<int32_t>(pegbewer.size()) / NW : 0;
    const double g = dischargeFactor(MODEL_TIME.flowUnit);
    const double u = concentrationDivisor(MODEL_TIME.densityUnit);
    const bool measuredOnly = MODEL_TIME.hydrographExport == 2;
    // A time level that the loaded series do not hold has no value.
    auto series = [](GANGDATA::SavedSeries& s, int32_t p, int32_t v, int32_t i, int32_t rank) -> float {
        if (!s.allocated || s.rank != rank || p > s.extent[0] || i > s.extent[static_cast<size_t>(rank - 1)])
            return -1.0e38f;
        return rank == 3 ? s.at(p, v, i) : s.at(p, v, 1, i);
    };
    // A value that cannot be formatted ends the table; what was written of
    // it is dropped, and a table of that name from before stays.
    auto formatFailure = [&] {
        // A write that failed, rather than a value the table did not take.
        const std::string said = SHAPEIO::takeError();
        if (!said.empty()) {
            OUTPUTWORK::cannotWrite(path, said, status);
            return fail();
        }
        if (!table.valueDoesNotFit(status)) {
            CatValues v;
            v.a(path, 64);
            CATMESS("OUTPUT", 20, v, status);
            if (status == 0) status = 4;
        }
        fail();
    };

    int r = 0;
    for (int32_t p = 1; p <= NW && points.allocated && static_cast<size_t>(p) <= points.record.size(); ++p) {
        const MESSSTELLEN::T_PEGSTAMM& point = points.record[static_cast<size_t>(p - 1)];
        const Place place = placeOf(point, kind, divizu, seriesNames, keys);
        if (!place.belongs) continue;
        for (int32_t i = 1; i <= NT && static_cast<size_t>(i) <= geotg.size(); ++i) {
            const double t = geotg[static_cast<size_t>(i - 1)];
            const float h = series(GANGDATA::PEGSAV, p, 1, i, 3);
            const float m = series(GANGDATA::PEGSAV, p, 2, i, 3);
            const float q = discharge ? series(GANGDATA::PEQSAV, p, 1, i, 3) : -1.0e38f;
            const float qm = discharge ? series(GANGDATA::PEQSAV, p, 2, i, 3) : -1.0e38f;
            const double c = NM1 >= 1 ? series(GANGDATA::PEMSAV, p, 1, i, 4) / u : -1.0e38;
            const double cm = NM1 >= 1 ? series(GANGDATA::PEMSAV, p, 2, i, 4) / u : -1.0e38;
            // The mark of the measured value.
            const int32_t level = i - (NT - NC);
            char mark = ' ';
            if (point.kind == -1) {
                mark = 'i';
            } else if (m >= kDefined) {
                const bool current = level >= 1 && level <= NC;
                const char w = current ? static_cast<char>(static_cast<int32_t>(
                                             pegbewer[static_cast<size_t>(p - 1) + static_cast<size_t>(NW) *
                                                                                     static_cast<size_t>(level - 1)]))
                                       : ' ';
                mark = current ? w : (m < -5000.0f ? '?' : ' ');
            }
            if (measuredOnly && !(std::fabs(m) < kWritten || (discharge && std::fabs(qm) < kWritten) ||
                                  (NM1 >= 1 && cm > kMeasuredFloor)))
                continue;
            std::string text(40, ' ');
            MEMRC1(textIndex, text, p, p, status);
            if (status != 0) return fail();
            text = FIXEDTEXT::fit(text, 40);
            std::string reason;
            if (!table.created() && !table.create(reason)) {
                OUTPUTWORK::cannotWrite(path, reason, status);
                return fail();
            }
            // Fields 1 to 8.
            int32_t layer = 0, magnifier = 0, isoth = 0;
            MESSSTELLEN::unpackPlace(point.code, layer, magnifier, isoth);
            bool ok = table.text(r, kNameExt, FIXEDTEXT::fit(point.name, 16)) &&
                      table.text(r, kNameInt, place.internalName) && table.real(r, kX, MESSSTELLEN::pointX(point)) &&
                      table.real(r, kY, MESSSTELLEN::pointY(point)) && table.real(r, kIdx, place.idx) &&
                      table.integer(r, kIsoth, isoth) && table.integer(r, kMg, layer);
            if (calendar) {
                std::string date;
                float time = static_cast<float>(t);
                GEODAT(date, time, 2);
                date = FIXEDTEXT::fit(date, 10);
                ok = ok && table.integer(r, kTime, std::atoi((date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2)).c_str()));
            } else {
                // The time in whole time units, as an integer field takes
                // it, also beyond the 32-bit integers.
                const double units = unitTimeNumber(t, MODEL_TIME.timeUnit);
                ok = ok && table.real(r, kTime, units);
            }
            // Fields 9 to 23; a value that is missing leaves its field blank.
            if (std::fabs(h) < kWritten) ok = ok && table.real(r, kHb, h);
            if (discharge && std::fabs(q) < kWritten) ok = ok && table.flow(r, kQb, q * g);
            auto concentration = [&](double v, Column mantissa) {
                double a = 0.0;
                int32_t e = 0;
                OUTPUTWORK::mantissaExponent(v, a, e, 3);
                return table.real(r, mantissa, a) && table.integer(r, static_cast<Column>(mantissa + 1), e);
            };
            if (NM1 >= 1 && c > kDefined) ok = ok && concentration(c, kMig1b);
            if (std::fabs(m) < kWritten) ok = ok && table.real(r, kHm, m > -5000.0f ? m : m + 10000.0f);
            if (discharge && std::fabs(qm) < kWritten) ok = ok && table.flow(r, kQm, qm * g);
            if (NM1 >= 1 && cm > kMeasuredFloor) ok = ok && concentration(cm, kMig1m);
            if (mark != ' ') ok = ok && table.text(r, kBew, std::string(1, mark));
            for (int32_t k = 0; k < 4; ++k) {
                std::string piece = text.substr(static_cast<size_t>(6 * k), 6);
                const Column column = static_cast<Column>(kFeld1 + k);
                if (!numbered) {
                    ok = ok && table.text(r, column, piece);
                } else if (!FIXEDTEXT::isBlank(piece)) {
                    float value = 0.0f;
                    int32_t flag = 0;
                    GEOREA(piece, value, flag);
                    if (flag == 0) ok = ok && table.real(r, column, value);
                }
            }
            ok = ok && table.text(r, kText, text.substr(24, numbered ? 4 : 16));
            // A value the table does not take ends the table.
            if (!ok) return formatFailure();
            ++r;
        }
    }
    if (!table.created()) return;
    std::string reason;
    if (!table.publish(reason)) {
        OUTPUTWORK::cannotWrite(path, reason, status);
        return fail();
    }
    CatValues v;
    v.a(path, 64);
    CATMESS("OUTPUT", 50, v, status);
    if (status != 0) fail();
}

void DBGANGWTALL(int32_t& status) {
    status = 0;
    if (MODEL_TIME.hydrographExport == 0) return;
    auto fail = [&] { CATERR("veldrarun"); };
    auto readInts = [&](std::string_view name, std::vector<int32_t>& out) {
        const int32_t index = MEMNR(name);
        if (index == 0) return;
        out.resize(static_cast<size_t>(MEMORYMOD::entry(index).elementCount()));
        MEMRDI(index, out, status);
    };
    auto readReals = [&](std::string_view name, std::vector<float>& out) {
        const int32_t index = MEMNR(name);
        if (index == 0) return;
        out.resize(static_cast<size_t>(MEMORYMOD::entry(index).elementCount()));
        MEMRDR(index, out, status);
    };
    std::vector<int32_t> divizu;
    std::vector<float> pegbewer, geotg;
    AREABOPN("dbgangwt", status);
    if (status != 0) return fail();
    readInts(ARR::divizu, divizu);
    if (status == 0) readReals(ARR::pegbewer, pegbewer);
    if (status == 0) readReals(ARR::geotg, geotg);
    const int32_t NT = static_cast<int32_t>(geotg.size());
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const std::array<int32_t, 4> counts{bc.nw, bc.nl + bc.nf, bc.ns, MESSSTELLEN::nmess};
    for (int32_t kind = 1; kind <= 4 && status == 0; ++kind) {
        if (counts[static_cast<size_t>(kind - 1)] <= 0) continue;
        DBGANGWT(divizu, pegbewer, geotg, NT, kind, status);
    }
    int32_t closed = 0;
    AREABCLS("dbgangwt", closed);
    if (status == 0) status = closed;
    if (status != 0) fail();
}
