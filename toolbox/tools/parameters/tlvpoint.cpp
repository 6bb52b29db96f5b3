#include "tlvpoint.h"

#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/formats/binread.h"
#include "foundation/base/caterror.h"
#include "contrlfile.h"
#include "foundation/dbase/dbfnumbers.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/safefile.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "foundation/store/memory.h"
#include "foundation/formats/shapeset.h"
#include "toolbox/graphics/modstruct.h"
#include "pointtable.h"
#include "shpdate.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/value_ranges.h"
#include "toolbox/util/tlv_coordinates.h"
#include "foundation/base/placecode.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/launcher/tlvroutine.h"
#include "foundation/base/messagepath.h"

namespace TLV {

TlvpointState TLVPOINT_STATE;

void resetTlvpoint() {
    TLVPOINT_STATE = TlvpointState{};
}

namespace {

constexpr double kNoZ = -5e37;
constexpr std::string_view kLetters = " 123456789abcdefghijklmnopqrstuv";

// The deepest layer of the cell index.
constexpr int32_t kDeepestLayer = 127;

// Layer and magnifier of a cell code: the code rounded (halves away from
// zero), read as the packed place of a particle (PLACECODE::particlePlace);
// a code of layer 0 is layer 0 of its magnifier. A negative code that names
// no layer from 100 to the deepest (the form of deep layers only) names no
// cell: magnifier -1, incorrect data.
void decode(double code, int32_t& layer, int32_t& magnifier) {
    const double r = code < 0 ? -std::floor(-code + 0.5) : std::floor(code + 0.5);
    const auto c = static_cast<int32_t>(std::clamp(r, -2e9, 2e9));
    const bool placed = PLACECODE::particlePlace(c, layer, magnifier);
    if (c > 0 && !placed) magnifier = c / 100;
    if (c < 0 && (!placed || layer > kDeepestLayer)) {
        layer = 0;
        magnifier = -1;
    }
}

double roundHalfAway(double v) {
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

// The seconds per unit of a time unit code.
double unitFactor(int32_t code) {
    switch (code) {
        case 1: return 1.0;
        case 2: return 60.0;
        case 3: return 3600.0;
        case 4: return 86400.0;
        case 5: return 31557600.0;
        default: return 86400.0;
    }
}

// An integer of the text table: the first column right-aligned in its
// width, a later one after at least one blank (fixedField), so that a
// number too wide for its columns is written whole and never runs into the
// one before it.
std::string intField(int64_t v, int32_t width, bool first = false) {
    return first ? NUMBERFIT::integer(v, width).text : fixedField(static_cast<double>(v), width, 0);
}

// The date yyyymmdd of a time as text.
std::string dateDigits(double time) {
    const std::string d = dateOfModelTime(time);
    if (FIXEDTEXT::isBlank(d)) return std::string(8, ' ');
    return d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2);
}

// The start of a particle's walk: the mark f at which it starts, whether
// it is walked in three dimensions (it has a z there) and its layer and
// magnifier there. False for a particle left out: no position at all, or
// none in three dimensions and layer 0. A start whose code names no cell
// (magnifier -1) is no particle left out: it is kept, to be refused as
// incorrect data.
bool walkStart(const WALKLAYOUT::Walk& w, int32_t particle, int32_t& f, bool& three, int32_t& layer,
               int32_t& magnifier) {
    f = w.startMark(particle);
    if (f == 0) return false;
    three = w.value(4, particle, f) > kNoZ;
    decode(w.value(1, particle, f), layer, magnifier);
    return three || layer != 0 || magnifier < 0;
}

// The mark of the particle's last step: the first mark that holds it where
// it ends (its arrival, as the marks resolve it), not the last mark of the
// file, at which a particle that arrived long before still rests there;
// the mark it starts from when it never moves.
int32_t lastMove(const WALKLAYOUT::Walk& w, int32_t particle, int32_t from, int32_t steps) {
    int32_t last = from, before = from;
    for (int32_t j = from + 1; j <= steps; ++j) {
        if (!w.positioned(particle, j)) continue;
        for (int32_t c = 2; c <= std::min(w.nv, 4); ++c)
            if (w.value(c, particle, j) != w.value(c, particle, before)) {
                last = j;
                break;
            }
        before = j;
    }
    return last;
}

// Ends the points table of the text table's stem: put in place as one set
// with the removal of the shapes of an earlier run, which would take this
// table for their attributes, so that a program ended at any point leaves
// the earlier shapefile whole or this points table alone. False after a
// message (the table layer's, or TALVERON 30 with the file that could not
// be put in place).
bool finishPoints(HeldRecords& points, const std::string& text, int32_t& status) {
    const std::string stem = text.substr(0, text.size() - 4);
    SAFEFILE::FileSet set;
    for (const char* extension : {".shp", ".shx"})
        if (!SAFEFILE::removeFile(stem + extension)) {
            points.abandon();
            pathMessage("TALVERON", 30, stem + extension, status);
            return false;
        }
    if (!points.finish(status)) return false;
    std::string failed;
    if (set.place(&failed)) return true;
    pathMessage("TALVERON", 30, failed, status);
    return false;
}

// The walk as a reader takes it: at every time index at which a particle
// has a position (its code not 0) the code and its start are numbers, x
// and y map coordinates (COORDINATEINRANGE), z one as well or none (-5e37
// or less); the time of every index a number. False after TLVTOOLS 3401
// with the particle, the time index and the value, or TLVTOOLS 3400 with
// the row of the time, and the file.
bool walkUsable(const WALKLAYOUT::Walk& w, const std::string& positions, std::span<const double> times,
                const std::string& timesFile, int32_t& status) {
    for (int32_t j = 1; j <= w.ns; ++j) {
        if (std::isfinite(times[static_cast<size_t>(j - 1)])) continue;
        CatValues v;
        v.i(j).a(shortenedPath(timesFile), 64);
        CATMESS("TLVTOOLS", 3400, v, status);
        if (status <= 0) status = 1;
        return false;
    }
    for (int32_t j = 1; j <= w.ns; ++j)
        for (int32_t p = 1; p <= w.np; ++p) {
            if (!w.positioned(p, j)) continue;
            for (int32_t c = 1; c <= std::min(w.nv, 5); ++c) {
                const double value = w.value(c, p, j);
                const bool usable = c == 2 || c == 3 ? COORDINATEINRANGE(value)
                                    : c == 4         ? value <= kNoZ || COORDINATEINRANGE(value)
                                                     : std::isfinite(value);
                if (usable) continue;
                CatValues v;
                v.i(p).i(j).a(shownNumber(value), 13).a(shortenedPath(positions), 64);
                CATMESS("TLVTOOLS", 3401, v, status);
                if (status <= 0) status = 1;
                return false;
            }
        }
    return true;
}

// TLVTOOLS 3402: the position of the particle at the time index has a cell
// code that names no cell; the code as it is read (rounded), x and y, the
// positions file. status 1.
void noCellRefused(int32_t particle, int32_t mark, double code, double x, double y, const std::string& positions,
                   int32_t& status) {
    auto coordinate = [](double v) { return FIXEDTEXT::trimLeft(fixedField(v, 16, 3)); };
    CatValues v;
    v.i(particle).i(mark).i(static_cast<int32_t>(std::clamp(roundHalfAway(code), -2e9, 2e9)));
    v.a(coordinate(x), 16).a(coordinate(y), 16).a(shortenedPath(positions), 64);
    CATMESS("TLVTOOLS", 3402, v, status);
    status = 1;
}

// Every position of every particle names a cell by its code: also a step
// that is passed over (a particle at rest, or one moving slowly) and the
// positions of a particle left out. False after TLVTOOLS 3402 for the
// first that does not, particle by particle.
bool codesNameCells(const WALKLAYOUT::Walk& w, const std::string& positions, int32_t& status) {
    for (int32_t p = 1; p <= w.np; ++p)
        for (int32_t j = 1; j <= w.ns; ++j) {
            if (!w.positioned(p, j)) continue;
            int32_t layer = 0, magnifier = 0;
            decode(w.value(1, p, j), layer, magnifier);
            if (magnifier >= 0) continue;
            noCellRefused(p, j, w.value(1, p, j), w.value(2, p, j), w.value(3, p, j), positions, status);
            return false;
        }
    return true;
}

// The shapefile pass: a segment of two vertices with its attributes for
// every step of a particle longer than 0.1 (Euclidean); false when a
// record could not be written.
bool writeSegments(const WALKLAYOUT::Walk& walk, const WalkOutput& out, SHPHandle shp, DBFHandle dbf,
                   DBASE::DbfNumbers& numbers) {
    const double F = out.dates ? 86400.0 : out.unitFactor;
    auto stamp = [&](double t) {
        int32_t v = 0;
        GEODATE2SHPDATE(static_cast<float>(out.dates ? t : t / out.unitFactor), v, out.dates ? 1 : 2);
        return v;
    };
    int32_t n = 0;
    bool written = true;
    for (int32_t p = 1; p <= walk.np && written; ++p) {
        int32_t f = 0, layer = 0, magnifier = 0;
        bool three = false;
        if (!walkStart(walk, p, f, three, layer, magnifier)) continue;
        const int32_t last = lastMove(walk, p, f, walk.ns);
        int32_t start = stamp(walk.timeAt(p, f));
        const double T0 = roundHalfAway(walk.timeAt(p, f) / F);
        double s = 0.0;
        double lx = walk.value(2, p, f), ly = walk.value(3, p, f), lz = three ? walk.value(4, p, f) : 0.0;
        for (int32_t j = f + 1; j <= walk.ns && written; ++j) {
            if (!walk.positioned(p, j)) continue;
            const double x = walk.value(2, p, j), y = walk.value(3, p, j);
            const double z = three ? walk.value(4, p, j) : 0.0;
            const double dx = x - lx, dy = y - ly, dz = z - lz;
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            // A step of 0.1 or less is passed over, but the particle's
            // last step is kept however short, so that the line ends where
            // the path ends.
            if (d <= 0.1 && (j != last || d == 0.0)) continue;
            s += d;
            decode(walk.value(1, p, j), layer, magnifier);
            const int32_t end = stamp(walk.timeAt(p, j));
            const double T = roundHalfAway(walk.timeAt(p, j) / F) - T0;
            // The numbers by the one rule of the number fields: a path
            // of 10,000 km or a segment of 10 km with fewer decimals,
            // a number wider still in a column widened at the finish.
            numbers.put(dbf, n, 0, p);
            bool dated = true;
            if (out.dates) {
                // A date field: its eight digits, as shapelib writes it.
                dated = DBFWriteIntegerAttribute(dbf, n, 1, start) && DBFWriteIntegerAttribute(dbf, n, 2, end);
            } else {
                numbers.put(dbf, n, 1, start);
                numbers.put(dbf, n, 2, end);
            }
            numbers.put(dbf, n, 3, s);
            numbers.put(dbf, n, 4, d);
            numbers.put(dbf, n, 5, static_cast<int64_t>(T));
            numbers.put(dbf, n, 6, layer);
            written = dated && !numbers.failed();
            double vx[2] = {lx, x}, vy[2] = {ly, y}, vz[2] = {lz, z};
            SHPObject* o = SHPCreateSimpleObject(SHPT_ARCZ, 2, vx, vy, vz);
            written = written && o != nullptr && SHPWriteObject(shp, -1, o) >= 0;
            if (o != nullptr) SHPDestroyObject(o);
            ++n;
            start = end;
            lx = x;
            ly = y;
            lz = z;
        }
    }
    return written;
}

}  // namespace

std::string walkLine(int32_t particle, double time, const std::string& date, double x, double y, double s,
                     const double* z, int32_t layer, int32_t magnifier, const WalkOutput& out) {
    std::string line = intField(particle, 7, true);
    line += out.dates ? "   " + FIXEDTEXT::fit(date, 10) : fixedField(time / out.unitFactor, 13, 5);
    line += fixedField(x, 12, 3) + fixedField(y, 12, 3) + fixedField(s, 12, 3);
    if (z != nullptr) line += fixedField(*z, 12, 3);
    line += intField(layer, z != nullptr ? 6 : 7);
    if (out.codeWidth == 2) {
        line += intField(magnifier, 3);
    } else {
        const char letter =
            magnifier >= 0 && magnifier < static_cast<int32_t>(kLetters.size()) ? kLetters[static_cast<size_t>(magnifier)] : '*';
        line += std::string(" ") + letter;
    }
    if (!out.decimalPoint)
        for (size_t k = out.dates ? 19 : 7; k < line.size(); ++k)
            if (line[k] == '.') line[k] = ',';
    return FIXEDTEXT::trimRight(line);
}

void TLVWALK(const WALKLAYOUT::Walk& walk, const WalkOutput& out, int32_t& status) {
    status = 0;
    const bool en = english();
    const int32_t NT = walk.ns, NP = walk.np;
    // The text table, the points table or the shapefile, and the removal of
    // an earlier run's shapes, are put in place as one set at the end: a
    // run that ends before leaves every file of the folder as it was (a
    // file closed on the way waits in the set, which is given up).
    SAFEFILE::FileSet outputs;
    auto fail = [&] {
        status = status > 0 ? status : 1;
        CATERR("tlvwalk");
    };
    auto place = [&] {
        std::string failed;
        if (outputs.place(&failed)) return true;
        pathMessage("TLVTOOLS", 30, failed.empty() ? out.text : failed, status);
        return false;
    };
    // The time of a particle's point: its own start at its first.
    auto timeOf = [&](int32_t p, int32_t j) { return walk.timeAt(p, j); };

    if (!codesNameCells(walk, out.positions, status)) return fail();
    // The text table and, without the shapefile, the points table.
    const std::string head =
        en ? (out.dates ? "Particle    Date         x         y            s     z/mg or mg/magnif."
                        : "Particle    Time         x         y            s     z/mg or mg/magnif.")
           : (out.dates ? "W.-Punkt    Datum        x         y            s     z/mg oder mg/Lupe"
                        : "W.-Punkt    Zeit         x         y            s     z/mg oder mg/Lupe");
    BINWRITE(out.text, head, status);
    if (status != 0) return fail();
    const std::string table = out.text.substr(0, out.text.size() - 4) + ".dbf";
    HeldRecords points;
    int32_t coordinate = 11;
    if (!out.shapefile) {
        // Coordinate fields as wide as the run's positions need.
        double low = 0.0, high = 0.0;
        for (int32_t j = 1; j <= NT; ++j)
            for (int32_t p = 1; p <= NP; ++p)
                if (walk.positioned(p, j))
                    for (int32_t c = 2; c <= 4; ++c) {
                        const double v = walk.value(c, p, j);
                        if (c == 4 && v <= kNoZ) continue;
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
        coordinate = fittingWidth(low, high, 11, 3);
        std::vector<DBASE::ImageField> fields = {{"PNUMBER", 'N', 7, 0}};
        if (out.dates) {
            fields.push_back({"DATUM", 'D', 8, 0});
        } else {
            fields.push_back({"ZEIT", 'N', 14, 4});
        }
        for (const char* c : {"X", "Y", "Z"}) fields.push_back({c, 'N', coordinate, 3});
        fields.push_back({"MG", 'N', 2, 0});
        fields.push_back({"S", 'N', 11, 3});
        if (!points.open(DBASE::tableImage(fields), table, status)) {
            BINWRITE(out.text, "#eof", status);
            status = 1;
            return fail();
        }
    }
    for (int32_t p = 1; p <= NP; ++p) {
        int32_t f = 0, layer = 0, magnifier = 0;
        bool three = false;
        if (!walkStart(walk, p, f, three, layer, magnifier)) continue;
        const int32_t last = lastMove(walk, p, f, NT);
        double s = 0.0;
        double lx = walk.value(2, p, f), ly = walk.value(3, p, f), lz = three ? walk.value(4, p, f) : 0.0;
        for (int32_t j = f; j <= NT; ++j) {
            if (!walk.positioned(p, j)) continue;
            const double x = walk.value(2, p, j), y = walk.value(3, p, j);
            const double z = three ? walk.value(4, p, j) : 0.0;
            if (j > f) {
                const double dx = x - lx, dy = y - ly, dz = three ? z - lz : 0.0;
                // A step of 0.1 or less is passed over, but the
                // particle's last step is kept however short.
                const double moved = std::fabs(dx) + std::fabs(dy) + std::fabs(dz);
                if (moved <= 0.1 && (j != last || moved == 0.0)) continue;
                s += std::sqrt(dx * dx + dy * dy + dz * dz);
                lx = x;
                ly = y;
                lz = z;
                // Each retained position in its own cell's layer and
                // magnifier, with or without an elevation.
                decode(walk.value(1, p, j), layer, magnifier);
            }
            const double t = timeOf(p, j);
            const std::string date = out.dates ? dateOfModelTime(t) : std::string();
            BINWRITE(out.text, walkLine(p, t, date, x, y, s, three ? &z : nullptr, layer, magnifier, out), status);
            if (status != 0) {
                points.abandon();
                return fail();
            }
            if (!out.shapefile) {
                RecordValues record;
                record.set("pnumber", p);
                if (out.dates)
                    record.set("datum", dateDigits(t));
                else
                    record.set("zeit", t / out.unitFactor);
                record.set("x", x).set("y", y);
                if (three) record.set("z", z);
                record.set("mg", layer).set("s", s);
                if (!points.add(record, status)) {
                    BINWRITE(out.text, "#eof", status);
                    status = 1;
                    return fail();
                }
            }
        }
    }
    if (!out.shapefile && !finishPoints(points, out.text, status)) {
        BINWRITE(out.text, "#eof", status);
        status = 1;
        return fail();
    }

    if (out.shapefile) {
        // Staged beside the text table and put in place as one set when
        // complete and checked: a failure leaves the set before.
        const std::string base = out.text.substr(0, out.text.size() - 4);
        SHAPESET::Writer set;
        std::string reason;
        if (!set.create(base, SHPT_ARCZ, reason)) {
            // The text table stays as written.
            BINWRITE(out.text, "#eof", status);
            if (status != 0 || !place()) return fail();
            DAFFIRM("Error during attempt to create " + out.text, 1);
            status = 0;
            return;
        }
        DBFHandle dbf = set.table();
        DBASE::DbfNumbers numbers;
        DBFAddField(dbf, "PNUMBER", FTInteger, 7, 0);
        if (out.dates) {
            DBFAddField(dbf, "DATUM_1", FTDate, 8, 0);
            DBFAddField(dbf, "DATUM_2", FTDate, 8, 0);
        } else {
            DBFAddField(dbf, "TIME_1", FTInteger, 10, 0);
            DBFAddField(dbf, "TIME_2", FTInteger, 10, 0);
        }
        DBFAddField(dbf, "S", FTDouble, 11, 3);
        DBFAddField(dbf, "DELTAS", FTDouble, 8, 3);
        DBFAddField(dbf, "T", FTInteger, 10, 0);
        DBFAddField(dbf, "MG", FTInteger, 2, 0);
        const bool written = writeSegments(walk, out, set.shapes(), dbf, numbers);
        if (!written || !set.finish(reason, numbers.widening())) {
            set.discard();
            BINWRITE(out.text, "#eof", status);
            pathMessage("TLVTOOLS", 30, base + ".shp", status);
            return fail();
        }
    }
    BINWRITE(out.text, "#eof", status);
    if (status != 0 || !place()) return fail();
    DAFFIRM(out.text + (out.shapefile ? (en ? " (and *.shp) saved" : " (und *.shp) gespeichert")
                                      : (en ? " (and *.dbf) saved" : " (und *.dbf) gespeichert")),
            1);
}

void TLVPOINT(std::string& file, int32_t& status) {
    status = 0;
    const bool en = english();
    std::string path = FIXEDTEXT::trimRight(file);
    if (path.empty()) {
        chooseProjectFile("wa", projectFolderFor("save"), path, "tlvpoint", status);
        if (path.empty()) return;
    }
    auto fail = [&] {
        status = status > 0 ? status : 1;
        CATERR("tlvpoint");
    };
    // The "wa" from the end of the file's own name, with a time label of at
    // least one character after it: a steady run saves "wa0", a run in days
    // "wa0" to "wa9" for its first days, as it saves "wa77" or "wa1234".
    size_t c = std::string::npos;
    const size_t nameStart = path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1;
    for (size_t k = path.size() >= 3 ? path.size() - 2 : 0; k-- > nameStart;)
        if (path.compare(k, 2, "wa") == 0) {
            c = k;
            break;
        }
    if (c == std::string::npos) {
        pathMessage("TLVTOOLS", 20, path, status);
        return fail();
    }
    const std::string timesPath = path.substr(0, c) + "wt" + path.substr(c + 2);
    const size_t slash = path.rfind('/');
    const std::string nameOnly = slash == std::string::npos ? path : path.substr(slash + 1);

    // The positions and the times.
    SavedArray saved, times;
    if (!readSavedArray(path, saved, status)) return fail();
    if (!readSavedArray(timesPath, times, status)) return fail();
    const int32_t d1 = saved.extents[0], d2 = std::max(saved.extents[1], 0);
    const int32_t NT = std::max(times.extents[0], 0);
    // The walk reads four components at every time index of the times
    // file: a pair that does not hold them is refused.
    if (d1 < 4 || std::max(saved.extents[2], 1) < NT || (d2 > 0 && NT > 0 && saved.extents[2] < 1)) {
        CatValues v;
        v.a(nameOnly, 16);
        CATMESS("TLVTOOLS", 300, v, status);
        status = 1;
        return fail();
    }
    {
        // waltim stays in the work area: the times and their second column.
        int32_t index = MEMNR(ARR::waltim);
        if (index != 0) MEMDEL(index, status);
        index = 0;
        if (status == 0 && NT > 0) MEMDEF(ARR::waltim, MEMORYMOD::kReal, 4, NT, 2, 0, 0, index, status);
        if (status == 0 && NT > 0) {
            std::vector<float> column(2 * static_cast<size_t>(NT), 0.0f);
            for (size_t k = 0; k < column.size() && k < times.values.size(); ++k)
                column[k] = static_cast<float>(times.values[k]);
            MEMWTR(index, column, status);
        }
        if (status != 0) return fail();
    }

    // The run's time unit and the date of its model time 0.
    if (!TLVPOINT_STATE.timeUnitRead) {
        std::string letter;
        int32_t code = 0;
        CONTRLFILE::TIME_UNIT(code, letter, status);
        if (status > 0) return fail();
        status = 0;
        TLVPOINT_STATE.timeUnit = code;
        TLVPOINT_STATE.timeUnitRead = true;
    }
    const bool calendar = TLVPOINT_STATE.timeUnit == 6;
    double reference = 0.0;
    if (calendar) {
        CONTRLFILE::REFERENCE_DATE(reference, status);
        if (status > 0) return fail();
        status = 0;
        if (TLVDATA.refdate == 0.0) TLVDATA.refdate = reference;
    }
    // The time label's date is the last mark's: it dates the walk's times.
    double labelDay = 0.0;
    if (calendar && c + 11 <= path.size() && NT > 0) {
        std::string date = path.substr(c + 9, 2) + "." + path.substr(c + 6, 2) + "." + path.substr(c + 2, 4);
        GEODAD(date, labelDay, 1);
        if (labelDay > 0.0) reference = WALKLAYOUT::referenceOf(labelDay, times.values[static_cast<size_t>(NT - 1)]);
    }
    WALKLAYOUT::Walk walk = WALKLAYOUT::walkOf(saved.values, d1, d2, std::max(saved.extents[2], 1), times.values,
                                               NT, calendar, reference);
    if (!walkUsable(walk, path, times.values, timesPath, status)) return fail();
    WalkOutput out;
    out.positions = path;
    out.unitFactor = unitFactor(TLVPOINT_STATE.timeUnit);
    if (labelDay > 0.0 && labelDay - TLVDATA.refdate > 0.0) {
        // Dates counted from the tool box's reference date.
        walk.shift(reference - TLVDATA.refdate);
        out.dates = true;
    }

    // The two questions of the first run.
    if (!TLVPOINT_STATE.asked) {
        TLVPOINT_STATE.decimalPoint = ALTERL("ASCII-Ausgabe der Wanderpunkte mit", "Dezimalkomma", "Dezimalpunkt") != 1;
        TLVPOINT_STATE.shapefile = ALTERL(en ? "Save as Polyline-Shapefile?" : "Speichern als Polyline-Shapefile?",
                                          en ? "Yes" : "Ja", en ? "No" : "Nein") == 1;
        TLVPOINT_STATE.asked = true;
    }
    out.decimalPoint = TLVPOINT_STATE.decimalPoint;
    out.shapefile = TLVPOINT_STATE.shapefile;
    out.text = path.substr(0, c) + "wascii.txt";

    // The magnifier code of the current project.
    std::string geosav;
    if (!folderOf("geosav", geosav, status)) return fail();
    MAGNIFRD(geosav + "save/magnify", status);
    if (status != 0) return fail();
    out.codeWidth = STRUCTURE.magnify[0] > 31 ? 2 : 1;

    AREABOPN("isowalk", status);
    const int64_t words = std::max(NT, 1);
    const int64_t at = IAREA(words);
    if (!AREA::enoughSpace("TLVTOOLS", 10, status) || at == 0) {
        int32_t closing = 0;
        AREABCLS("isowalk", closing);
        return fail();
    }
    TLVWALK(walk, out, status);
    int32_t closing = 0;
    AREABCLS("isowalk", closing);
    if (status != 0) return fail();
    file = out.text;
}

}  // namespace TLV

VELDRA_SUBSYSTEM(tlvpoint, TLV::resetTlvpoint)
