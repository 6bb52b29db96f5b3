/*
 * Brings the structure arrays of a saved run out of the work area into STRUCTURE. A reader first
 * asks whether the file exists, then has the array loaded, compares its extents with the expected
 * shape and takes the contents as plain 4-byte words. The three table readers share their opening
 * and closing steps and replace their part of STRUCTURE only after a complete read. The topology
 * conversion stands apart: it leaves STRUCTURE alone and rebuilds a named array by way of a
 * scratch array, so its steps must keep their order.
 */
#include "modstruct.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <string>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/utilit90.h"

namespace TLV {

ModelStructure STRUCTURE;

void resetModelStructure() {
    STRUCTURE = ModelStructure{};
}

namespace {

// Whether the file exists; false with code and text when the inquiry fails.
bool inquire(std::string_view file, bool& exists, std::error_code& ec) {
    // A missing file does not set ec, so it gives true with exists false; false is left for
    // inquiries that could not be answered.
    exists = std::filesystem::exists(std::filesystem::path(FIXEDTEXT::trimRight(file)), ec);
    return !ec;
}

// A failed inquiry of the table readers: its text in a box, its code.
void inquiryFailed(const std::error_code& ec, const char* routine, int32_t& status) {
    DAFFIRM(FIXEDTEXT::fit(ec.message(), 80), 1);
    status = ec.value() != 0 ? ec.value() : 1;
    CATERR(routine);
}

// Loads the array file; its index and shape.
bool load(std::string_view file, int32_t& index, int32_t& type, std::array<int32_t, 4>& d, int32_t& status) {
    std::string name(10, ' ');
    MEMIN(name, FIXEDTEXT::trimRight(file), status);
    if (status > 0) return false;
    // The index is looked up under the name that the string holds after MEMIN, so this must follow
    // the load.
    index = MEMNR(name);
    int32_t length = 0;
    MEMDIM(index, length, d[0], d[1], d[2], d[3], status);
    if (status > 0) return false;
    MEMTYP(index, type, status);
    return status <= 0;
}

// The array's 4-byte words as integers (reals keep their bits).
bool words(int32_t index, int32_t type, std::vector<int32_t>& out, int32_t& status) {
    // The caller sizes out beforehand, and that size is the number of words read. A real keeps its
    // bit pattern, not its value: 1.0 arrives as the integer 1065353216.
    if (type == MEMORYMOD::kReal) {
        std::vector<float> r(out.size());
        MEMRDR(index, r, status);
        for (size_t k = 0; k < r.size(); ++k) out[k] = std::bit_cast<int32_t>(r[k]);
    } else {
        MEMRDI(index, out, status);
    }
    return status <= 0;
}

// The magnifiers of the record read are the model's: their cells are
// named by their magnifier (tlv_cells.h), not as cells the model lacks.
void noteMagnifierCount() {
    TLVDATA.magnifierCount = std::clamp(STRUCTURE.magnify[0], 0, 99);
}

// Product of the positive extents, with zeros taken as unused dimensions: 3490, 0, 0, 0 gives
// 3490. Four zeros give 1, not 0, so an array without extents fails the size comparison in
// RDDIVST.
size_t elements(const std::array<int32_t, 4>& d) {
    size_t n = 1;
    for (int32_t v : d)
        if (v > 0) n *= static_cast<size_t>(v);
    return n;
}

}  // namespace

void MAGNIFRD(std::string_view file, int32_t& status) {
    status = 0;
    auto& rec = STRUCTURE.magnify;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("magnifrd");
    };
    bool exists = false;
    std::error_code ec;
    if (!inquire(file, exists, ec)) {
        CatValues v;
        v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(file), 64), 64);
        CATMESS("GEOISOL", 20, v, status);
        return fail();
    }
    if (!exists) {
        // Just the count and the loaded flag are set; the other words keep their contents, so the
        // count of 0 has to be consulted before them.
        rec[0] = 0;
        rec[ModelStructure::kMagnifyWords - 1] = 1;
        TLVDATA.magnifierCount = 0;
        return;
    }
    int32_t index = 0, type = 0;
    std::array<int32_t, 4> d{};
    if (!load(file, index, type, d, status)) return fail();
    // The element count is compared too, so that further dimensions are refused: 3490 x 1 passes,
    // 3490 x 2 ends at the message below.
    if (d[0] == ModelStructure::kMagnifyWords && elements(d) == static_cast<size_t>(d[0])) {
        std::vector<int32_t> w(static_cast<size_t>(d[0]));
        if (!words(index, type, w, status)) return fail();
        std::copy(w.begin(), w.end(), rec.begin());
        STRUCTURE.furtherLines.fill(0);
        STRUCTURE.linesInCentimetres = false;
        noteMagnifierCount();
        return;
    }
    if (d[0] == ModelStructure::kOldMagnifyWords && elements(d) == static_cast<size_t>(d[0])) {
        std::vector<int32_t> old(static_cast<size_t>(d[0]));
        if (!words(index, type, old, status)) return fail();
        // Word k of either layout at k - 1.
        auto o = [&](int32_t k) { return old[static_cast<size_t>(k - 1)]; };
        auto n = [&](int32_t k) -> int32_t& { return rec[static_cast<size_t>(k - 1)]; };
        n(1) = o(1);
        // The older layout has room for 31 magnifiers. With j = 31 its tables end at words 63, 94,
        // 187, 373 and 466, directly before the next one begins; a larger j would read into the
        // neighbouring table.
        const int32_t count = std::clamp(o(1), 0, 31);
        for (int32_t j = 1; j <= count; ++j) {
            n(2 * j) = o(2 * j);
            n(2 * j + 1) = o(2 * j + 1);
            // The old word serves as a flag, its value is not carried over. When it is not zero,
            // the new word receives the characters of a name built from the family prefix, the
            // character with code j and a blank.
            if (o(63 + j) != 0) {
                std::array<int32_t, 1> word{};
                MOVCTI(std::string(ARR::FAMILY::lu) + static_cast<char>(j) + " ", word, 4);
                n(199 + j) = word[0];
            }
            // The new tables are spaced for 99 magnifiers, hence the different offsets. For j = 2,
            // old words 98 to 100 go to 302 to 304, old 194 to 199 to 602 to 607, and old 377 to
            // 379 to 1193 to 1195.
            for (int32_t i = 0; i < 3; ++i) n(296 + 3 * j + i) = o(92 + 3 * j + i);
            for (int32_t i = 0; i < 6; ++i) n(590 + 6 * j + i) = o(182 + 6 * j + i);
            for (int32_t i = 0; i < 3; ++i) n(1187 + 3 * j + i) = o(371 + 3 * j + i);
        }
        for (int32_t i = 0; i < 3; ++i) n(1487 + i) = o(467 + i);
        // The two line tables of 1000 words follow each other in both layouts; the new ones end at
        // word 3489, just before the loaded flag.
        for (int32_t i = 0; i < 1000; ++i) {
            n(1490 + i) = o(470 + i);
            n(2490 + i) = o(1470 + i);
        }
        n(3490) = 1;
        STRUCTURE.furtherLines.fill(0);
        STRUCTURE.linesInCentimetres = false;
        noteMagnifierCount();
        return;
    }
    CATMESS("TALVERON", 50, CatValues(), status);
    fail();
}

namespace {

// The common start of the three table readers: false when the call ends
// (missing file, status 0; or a failure).
bool start(std::string_view file, const char* routine, int32_t& index, int32_t& type, std::array<int32_t, 4>& d,
           int32_t& status) {
    status = 0;
    bool exists = false;
    std::error_code ec;
    if (!inquire(file, exists, ec)) {
        inquiryFailed(ec, routine, status);
        return false;
    }
    // Status stays 0 here, so the calling reader returns quietly and the table of an earlier read
    // remains.
    if (!exists) return false;
    if (!load(file, index, type, d, status)) {
        if (status <= 0) status = 1;
        CATERR(routine);
        return false;
    }
    return true;
}

bool finish(int32_t index, const char* routine, int32_t& status) {
    MEMDEL(index, status);
    if (status > 0) {
        CATERR(routine);
        return false;
    }
    return true;
}

}  // namespace

void RDDIVST(std::string_view file, int32_t& status) {
    int32_t index = 0, type = 0;
    std::array<int32_t, 4> d{};
    if (!start(file, "rddivst", index, type, d, status)) return;
    // A one-dimensional array has a second extent of 0 and counts as one column. A third dimension
    // makes the element count differ from rows times columns and is refused below.
    const int32_t rows = std::max(d[0], 0), columns = std::max(d[1], 1);
    std::vector<int32_t> w(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    if (elements(d) != w.size() || !words(index, type, w, status)) {
        if (status <= 0) status = 1;
        CATERR("rddivst");
        return;
    }
    STRUCTURE.divindst = std::move(w);
    STRUCTURE.divRows = rows;
    STRUCTURE.divColumns = columns;
    finish(index, "rddivst", status);
}

void RDFVIND(std::string_view file, int32_t& status) {
    int32_t index = 0, type = 0;
    std::array<int32_t, 4> d{};
    if (!start(file, "rdfvind", index, type, d, status)) return;
    // No shape is demanded here: whatever the dimensions, the words are kept as one flat list in
    // array order.
    std::vector<int32_t> w(elements(d));
    if (!words(index, type, w, status)) {
        if (status <= 0) status = 1;
        CATERR("rdfvind");
        return;
    }
    STRUCTURE.fvindex = std::move(w);
    finish(index, "rdfvind", status);
}

void RDPERTURB(std::string_view file, int32_t& status) {
    int32_t index = 0, type = 0;
    std::array<int32_t, 4> d{};
    if (!start(file, "rdperturb", index, type, d, status)) return;
    if (d[1] != 3) {
        DAFFIRM("Datei besitzt das falsche Format!", 1);
        // The array read stays out of the work area.
        MEMDEL(index, status);
        // Overwrites the result of the deletion too: a wrong format counts as handled once the box
        // has been shown.
        status = 0;
        return;
    }
    const size_t rows = static_cast<size_t>(std::max(d[0], 0));
    std::vector<int32_t> w(rows * 3);
    if (elements(d) != w.size() || !words(index, type, w, status)) {
        if (status <= 0) status = 1;
        CATERR("rdperturb");
        return;
    }
    // The array is stored column by column, the table row by row. With 4 rows, the second word of
    // the third row comes from w[1 * 4 + 2], that is w[6].
    std::vector<std::array<int32_t, 3>> table(rows);
    for (size_t i = 0; i < rows; ++i)
        for (size_t c = 0; c < 3; ++c) table[i][c] = w[c * rows + i];
    STRUCTURE.perturbation = std::move(table);
    finish(index, "rdperturb", status);
}

namespace {

// Defines the named array (reals of the dimensions) and writes the values
// into it; false after a failure of the work area.
bool defineReals(std::string_view name, int32_t d1, int32_t d2, std::span<const float> values, int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, d1, d2, 0, 0, index, status);
    if (status > 0) return false;
    MEMWTR(index, values, status);
    return status <= 0;
}

// The column step: columns 13 and 14 of the 14-column rows into "divzmn"
// and "pavgel" through the chunk, the first 12 columns into "&topo".
bool TOPO14UP(std::span<const float> rows, std::span<float> chunk, int32_t n, int32_t& status) {
    const size_t count = static_cast<size_t>(n);
    for (const auto& [column, name] : {std::pair<size_t, const char*>{12, ARR::divzmn}, {13, ARR::pavgel}}) {
        // The column numbers count from 0, so 12 and 13 are the 13th and 14th real; for the second
        // element column 12 is rows[26]. The chunk is filled again for the second array, so the
        // first must be written out before.
        for (size_t e = 0; e < count; ++e) chunk[e] = rows[14 * e + column];
        if (!defineReals(name, n, 0, chunk.first(count), status)) return false;
    }
    std::vector<float> first12(12 * count);
    for (size_t e = 0; e < count; ++e)
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(14 * e), 12,
                    first12.begin() + static_cast<std::ptrdiff_t>(12 * e));
    return defineReals(ARR::topoScratch, 12, n, first12, status);
}

}  // namespace

void TOPO1412(int32_t& status) {
    status = 0;
    auto fail = [&](bool columnStep) {
        if (status <= 0) status = 1;
        if (columnStep) CATERR("topo14up");
        CATERR("topo1412");
    };
    const int32_t index = MEMNR(ARR::topology);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status > 0) return fail(false);
    // Also makes a repeated call harmless: after a conversion the first extent is 12.
    if (d1 != 14) return;
    const int32_t n = std::max(d2, 0);
    std::vector<float> rows(14 * static_cast<size_t>(n));
    MEMRDR(index, rows, status);
    if (status > 0) return fail(false);
    AREABOPN("topo1412", status);
    if (status > 0) return fail(false);
    // Bytes for n reals, rounded up to whole 8-byte words: n = 3 needs 12 bytes and gets 2 words.
    const int64_t words = (4 * static_cast<int64_t>(n) + 7) / 8;
    int64_t address = 0;
    const std::span<float> chunk = AREA::chunkOf<float>(words, address);
    if (!AREA::enoughSpace("TALVERON", 10, status) || address == 0) {
        int32_t ignored = 0;
        AREABCLS("topo1412", ignored);
        return fail(false);
    }
    const bool stepped = TOPO14UP(rows, chunk, n, status);
    // The block is closed before the outcome is looked at, so that a failed column step releases
    // it as well. The closing has its own status, which keeps it from replacing that of the step.
    int32_t closing = 0;
    AREABCLS("topo1412", closing);
    if (!stepped) return fail(true);
    if (closing > 0) {
        status = closing;
        return fail(false);
    }
    // The old array goes only now, when the scratch array holds the first 12 columns; a failure up
    // to here leaves "topology" as it was. It has to go before the same name is defined with the
    // new shape.
    MEMDEL(index, status);
    if (status > 0) return fail(false);
    int32_t target = 0;
    MEMDEF(ARR::topology, MEMORYMOD::kReal, 4, 12, n, 0, 0, target, status);
    if (status > 0) return fail(false);
    MEMCOP(MEMNR(ARR::topoScratch), target, status);
    if (status > 0) return fail(false);
    MEMDEL(MEMNR(ARR::topoScratch), status);
    if (status > 0) return fail(false);
}

}  // namespace TLV

VELDRA_SUBSYSTEM(model_structure, TLV::resetModelStructure)
