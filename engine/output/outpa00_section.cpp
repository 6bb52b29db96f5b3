// The grid parameter table of a vertical cross-section model, updated from
// the element parameters at the end of a run.
#include <shapefil.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "foundation/dbase/dbfnumbers.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbwiden.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "outpa00.h"
#include "output_files.h"
#include "output_internal.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/formats/shapeio.h"
#include "foundation/formats/shapeset.h"
#include "foundation/base/utilit90.h"

namespace {

using OUTPUTWORK::exists;

// A grid array gathered from a per-volume array.
struct Gather {
    const char* source;
    const char* target;
};

// Reads a real grid array into the buffer, or fills it with the value when
// the array does not exist.
bool readGrid(std::string_view name, std::span<float> buffer, size_t cells, float absent, int32_t& status) {
    if (!exists(name)) {
        std::fill(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(cells), absent);
        return true;
    }
    return SUBBLDWORK::readReals(name, buffer, status);
}

// Copies entry e (1-based) of the three per volume of a real (3, N) array
// into the per-volume array "&outf" and gathers it into the target.
bool gatherEntry(std::string_view source, int32_t e, std::string_view target, std::span<const int32_t> divizu,
                 const CrossSectionScratch& s, bool include, int32_t& status) {
    const int32_t N = static_cast<int32_t>(divizu.size());
    std::span<float> entries = s.target.first(divizu.size());
    MEMRR2(MEMORYMOD::required(source, status), entries, e, e, 1, N, status);
    if (status != 0) return false;
    MEMWTR(MEMORYMOD::required("&outf", status), entries, status);
    if (status != 0) return false;
    OUTGRID("&outf", target, divizu, s.source, s.counts, s.target, include, status);
    return status == 0;
}

// The table being updated: a copy of it in a staging folder beside it,
// opened through shapelib, which replaces it only when every record was
// written.
class TableCopy {
  public:
    ~TableCopy() {
        if (dbf_ != nullptr) DBFClose(dbf_);
    }
    // False when the table cannot be copied or opened.
    bool open(const std::string& path) {
        // The copy lies beside the file that a symbolic link leads to, so
        // that it replaces that file in one rename.
        target_ = SAFEFILE::linkTarget(path);
        const size_t cut = target_.find_last_of(INSTALL.pathSeparator);
        name_ = cut == std::string::npos ? target_ : target_.substr(cut + 1);
        bool sourceFailed = false;
        if (!staging_.create(target_) || !SAFEFILE::copyFile(path, staging_.path(name_), -1, false, sourceFailed))
            return false;
        SAHooks hooks = SHAPEIO::hooks();
        SHAPEIO::takeError();
        dbf_ = DBFOpenLL(staging_.path(name_).c_str(), "r+b", &hooks);
        return dbf_ != nullptr;
    }
    DBFHandle handle() const { return dbf_; }
    // Closes the copy, widens the fields of the numbers that needed wider
    // ones, reads its header back (shapelib's close reports nothing) and
    // puts it in place of the table; false with the reason when that
    // failed (the table is then as it was).
    bool commit(std::span<const DBASE::WideValue> wide, std::string& reason) {
        const int64_t records = DBFGetRecordCount(dbf_);
        DBFClose(dbf_);
        dbf_ = nullptr;
        reason = SHAPEIO::takeError();
        if (!reason.empty()) return false;
        if (const int error = DBASE::widenNumberFields(staging_.path(name_), wide); error != 0) {
            reason = std::strerror(error);
            return false;
        }
        if (!SHAPESET::checkTable(staging_.path(name_), records, reason)) return false;
        errno = 0;
        if (OUTPUTFILES::publishKeepingPrevious(staging_, name_, target_)) return true;
        reason = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }

  private:
    OUTPUTFILES::StagingFolder staging_;
    std::string target_, name_;
    DBFHandle dbf_ = nullptr;
};

// The writes of the records' fields into the copy: written turns false at
// the first that failed. A number goes in by the one rule of a number in a
// field, at the widths of the table's own header: fewer decimals where the
// field is too narrow for them, and where it is too narrow even without
// them kept for the widening of its field once the table is complete.
struct FieldWrites {
    DBFHandle dbf;
    bool written = true;
    DBASE::TableNumbers numbers{};

    void real(int f, int r, double value) {
        bool done = false;
        if (f >= 0) numbers.keep(DBASE::writeNumber(dbf, r, f, value, done), r, f);
        written = done && written;
    }
    void integer(int f, int r, int value) {
        bool done = false;
        if (f >= 0) numbers.keep(DBASE::writeInteger(dbf, r, f, value, done), r, f);
        written = done && written;
    }
    void text(int f, int r, const std::string& value) {
        written = f >= 0 && DBFWriteStringAttribute(dbf, r, f, value.c_str()) && written;
    }
    void empty(int f, int r) { written = f >= 0 && DBFWriteNULLAttribute(dbf, r, f) && written; }
};

}  // namespace

void OUTPARU(std::string_view table, const CrossSectionScratch& s, int32_t& status) {
    const std::string path = FIXEDTEXT::trimRight(table);
    auto fail = [&] {
        CATERR("outparu");
    };
    auto report = [&](std::string_view section, int32_t number) {
        OUTPUTWORK::pathMessage(section, number, path, status);
        if (status == 0) status = 4;
        fail();
    };

    // A value the table did not take, or a write that failed (its reason
    // kept by the file hooks).
    auto writeFailed = [&] {
        const std::string said = SHAPEIO::takeError();
        if (said.empty()) return report("OUTPUT", 30);
        OUTPUTWORK::cannotWrite(path, said, status);
        fail();
    };

    // 1. The table.
    TableCopy copy;
    if (!copy.open(path)) {
        CONSOLE::writeLine((INSTALL.language == 1 ? " Error during attempt to open " : " Fehler beim Oeffnen der Datei ") + path);
        return;
    }
    DBFHandle dbf = copy.handle();
    status = 0;

    // 2. Whether the magnifier volumes go into the global cells.
    bool include = false;
    if (MAGNIFIERS.count >= 1)
        include = AFFIRM(INSTALL.language == 1 ? "Magnifier parameters -> global parameter file"
                                               : "Lupenparameter -> globale Parameterdatei",
                         false);

    // 3. The grid arrays.
    MEMORYMOD::Binding bind(status);
    std::span<const int32_t> divizu = bind.view<const int32_t>(ARR::divizu);
    if (!SUBBLDWORK::holdsVolumeCounts(bind)) return fail();
    const int32_t N = static_cast<int32_t>(divizu.size());
    const Gather gathers[] = {{ARR::pavha, ARR::geoh},
                              {exists(ARR::pavgwnf) ? ARR::pavgwnf : ARR::pavgwn, ARR::geogwn},
                              {ARR::divz, ARR::geoz},
                              {ARR::divdz, ARR::geom},
                              {ARR::pavkf, ARR::geokf},
                              {ARR::pavgela, ARR::geogel}};
    for (const Gather& g : gathers) {
        OUTGRID(g.source, g.target, divizu, s.source, s.counts, s.target, include, status);
        if (status != 0) return fail();
    }
    if (exists(ARR::pavkfs)) {
        int32_t index = 0;
        MEMDEF("&outf", MEMORYMOD::kReal, 4, N, 0, 0, 0, index, status);
        if (status != 0) return fail();
        if (!gatherEntry(ARR::divdzm, 2, ARR::geom2, divizu, s, include, status) ||
            !gatherEntry(ARR::divdzm, 3, ARR::geom3, divizu, s, include, status) ||
            !gatherEntry(ARR::pavkfs, 2, ARR::geokf2, divizu, s, include, status) ||
            !gatherEntry(ARR::pavkfs, 3, ARR::geokf3, divizu, s, include, status))
            return fail();
        MEMDEL(MEMORYMOD::required("&outf", status), status);
        if (status != 0) return fail();
    }

    // 4. Vertical contact of every global cell.
    const int32_t nx = MODEL_SPOOL.m, ny = MODEL_SPOOL.n, nz = MODEL_SPOOL.l;
    const size_t cells = static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz);
    std::span<const int32_t> divindst = bind.view<const int32_t>(ARR::divindst);
    std::span<const int32_t> divindex;
    std::span<const float> divz, divdz;
    if (status == 0) divindex = bind.view<const int32_t>(ARR::divindex);
    if (status == 0) divz = bind.view<const float>(ARR::divz);
    if (status == 0) divdz = bind.view<const float>(ARR::divdz);
    if (status != 0) return fail();
    std::fill(s.contact.begin(), s.contact.begin() + static_cast<std::ptrdiff_t>(cells), 0);
    for (int32_t v = 1; v <= N; ++v) {
        int32_t key = divizu[static_cast<size_t>(v - 1)], b = 0, i = 0, j = 0, l = 0;
        INDEXPK(2, key, b, i, j, l);
        if (b != 0 || i < 1 || i > nx || j < 1 || j > ny || l < 1 || l > nz) continue;
        s.contact[static_cast<size_t>(SUBBLDWORK::gridPosition(i, j, l) - 1)] =
            OUTPUTWORK::contactCode(v, divindst, divindex, divz, divdz);
    }

    // 5. Node coordinates.
    MEMRDR(MEMORYMOD::required(ARR::geodx, status), s.dx, status);
    if (status == 0) MEMRDR(MEMORYMOD::required(ARR::geody, status), s.dy, status);
    if (status != 0) return fail();
    s.x[0] = MODEL_SPOOL.x0;
    for (int32_t i = 1; i <= nx; ++i) s.x[static_cast<size_t>(i)] = s.x[static_cast<size_t>(i - 1)] + s.dx[static_cast<size_t>(i - 1)];
    s.y[0] = MODEL_SPOOL.y0;
    for (int32_t j = 1; j <= ny; ++j) s.y[static_cast<size_t>(j)] = s.y[static_cast<size_t>(j - 1)] + s.dy[static_cast<size_t>(j - 1)];

    // 6. The grid arrays read back.
    if (!readGrid(ARR::geoz, s.z, cells, 0.0f, status) || !readGrid(ARR::geom, s.m, cells, 0.0f, status) ||
        !readGrid(ARR::geokf, s.kf, cells, 0.0f, status) || !readGrid(ARR::geoh, s.h, cells, 0.0f, status) ||
        !readGrid(ARR::geogel, s.gel, cells, 0.0f, status))
        return fail();
    for (size_t p = 0; p < cells; ++p) s.m[p] = std::max(s.m[p], 0.0f);
    std::fill(s.isolation.begin(), s.isolation.begin() + static_cast<std::ptrdiff_t>(cells), 0);
    if (exists(ARR::geoiso)) MEMRDI(MEMORYMOD::required(ARR::geoiso, status), s.isolation, status);
    std::fill(s.names.begin(), s.names.end(), 0);
    int32_t areaNames = 0;
    if (status == 0 && exists(ARR::geobln)) {
        areaNames = std::min<int32_t>(static_cast<int32_t>(MEMORYMOD::entry(MEMNR(ARR::geobln)).elementCount()),
                                      static_cast<int32_t>(s.names.size()));
        MEMRI1(MEMORYMOD::required(ARR::geobln, status), s.names, 1, areaNames, status);
    }
    std::span<const int32_t> geobin;
    if (status == 0 && exists(ARR::geobin)) geobin = bind.view<const int32_t>(ARR::geobin);
    if (status != 0) return fail();

    // 7. The record count.
    const int32_t records = DBFGetRecordCount(dbf);
    const int32_t expected = (nx + 1) * (ny + 1) * nz;
    if (records != expected && records != expected + 1) return report("OUTPUT", 140);

    // 8. The records, in the order row edge, column edge, layer.
    const int fIs = DBFGetFieldIndex(dbf, "is"), fJz = DBFGetFieldIndex(dbf, "jz"), fMg = DBFGetFieldIndex(dbf, "mg");
    auto field = [&](const char* name) { return DBFGetFieldIndex(dbf, name); };
    const int fX = field("x"), fY = field("y"), fLupe = field("lupe"), fKop = field("kop"), fZu = field("zu"),
              fM1 = field("m1"), fKf1 = field("kf1"), fKe1 = field("ke1"), fHan = field("han"),
              fIsot = field("isot"), fGel = field("gel");
    const int fBil[3] = {field("bil1"), field("bil2"), field("bil3")};
    const int fields = DBFGetFieldCount(dbf);
    FieldWrites w{dbf};
    for (int r = 0; r < expected; ++r) {
        const int32_t mg = r % nz + 1;
        const int32_t is = (r / nz) % (nx + 1) + 1;
        const int32_t jz = r / (nz * (nx + 1)) + 1;
        const bool hasCell = is <= nx && jz <= ny;
        const size_t p = hasCell ? static_cast<size_t>(SUBBLDWORK::gridPosition(is, jz, mg) - 1) : 0;
        const float d = hasCell ? s.m[p] : 0.0f;
        const int readIs = fIs >= 0 ? DBFReadIntegerAttribute(dbf, r, fIs) : 0;
        const int readJz = fJz >= 0 ? DBFReadIntegerAttribute(dbf, r, fJz) : 0;
        const int readMg = fMg >= 0 ? DBFReadIntegerAttribute(dbf, r, fMg) : 0;
        if (readIs != is || readJz != jz || readMg != mg) {
            CONSOLE::writeFree(std::to_string(readIs) + " " + std::to_string(readJz) + " " + std::to_string(readMg));
            return report("TLVTOOLS", 170);
        }
        w.real(fX, r, s.x[static_cast<size_t>(is - 1)]);
        w.real(fY, r, s.y[static_cast<size_t>(jz - 1)]);
        if (MODEL_SPOOL.codeForm == 2) {
            w.integer(fLupe, r, 0);
        } else {
            w.text(fLupe, r, " ");
        }
        if (d == 0.0f) {
            for (int f = fMg + 1; f < fields; ++f) w.empty(f, r);
            if (!w.written) return writeFailed();
            continue;
        }
        for (int32_t k = 0; k < 3; ++k) {
            std::string name = "    ";
            const int32_t b = geobin.empty() ? 0 : geobin[3 * p + static_cast<size_t>(k)];
            if (b >= 1 && b <= areaNames) MOVITC(s.names.subspan(static_cast<size_t>(b - 1), 1), name, 4);
            w.text(fBil[k], r, name);
        }
        w.integer(fKop, r, s.contact[p]);
        w.real(fZu, r, s.z[p]);
        if (d < 0.011f) {
            for (int f : {fM1, fKf1, fKe1, fHan, fGel}) w.empty(f, r);
        } else {
            w.real(fM1, r, d);
            double mantissa = 0.0;
            int32_t exponent = 0;
            OUTPUTWORK::mantissaExponent(s.kf[p], mantissa, exponent);
            w.real(fKf1, r, mantissa);
            w.integer(fKe1, r, exponent);
            w.real(fHan, r, s.h[p] < -1.0e37f ? 0.0 : s.h[p]);
            w.integer(fIsot, r, s.isolation[p]);
            w.real(fGel, r, s.gel[p]);
        }
        if (!w.written) return writeFailed();
    }

    // 9. The table put in place.
    std::string reason;
    if (!copy.commit(w.numbers.kept(), reason)) {
        OUTPUTWORK::cannotWrite(path, reason, status);
        return fail();
    }
    OUTPUTWORK::pathMessage("OUTPUT", 50, path, status);
    if (status != 0) fail();
}
