#include "modstruct.h"

#include <bit>
#include <filesystem>
#include <string>
#include <system_error>

#include "caterror.h"
#include "fixedtext.h"
#include "memory.h"
#include "subsystem.h"
#include "tlv_screen.h"
#include "utilit90.h"

namespace TLV {

ModelStructure STRUCTURE;

void resetModelStructure() {
    STRUCTURE = ModelStructure{};
}

namespace {

// Whether the file exists; false with code and text when the inquiry fails.
bool inquire(std::string_view file, bool& exists, std::error_code& ec) {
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
    index = MEMNR(name);
    int32_t length = 0;
    MEMDIM(index, length, d[0], d[1], d[2], d[3], status);
    if (status > 0) return false;
    MEMTYP(index, type, status);
    return status <= 0;
}

// The array's 4-byte words as integers (reals keep their bits).
bool words(int32_t index, int32_t type, std::vector<int32_t>& out, int32_t& status) {
    if (type == MEMORYMOD::kReal) {
        std::vector<float> r(out.size());
        MEMRDR(index, r, status);
        for (size_t k = 0; k < r.size(); ++k) out[k] = std::bit_cast<int32_t>(r[k]);
    } else {
        MEMRDI(index, out, status);
    }
    return status <= 0;
}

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
        rec[0] = 0;
        rec[ModelStructure::kMagnifyWords - 1] = 1;
        return;
    }
    int32_t index = 0, type = 0;
    std::array<int32_t, 4> d{};
    if (!load(file, index, type, d, status)) return fail();
    if (d[0] == ModelStructure::kMagnifyWords && elements(d) == static_cast<size_t>(d[0])) {
        std::vector<int32_t> w(static_cast<size_t>(d[0]));
        if (!words(index, type, w, status)) return fail();
        std::copy(w.begin(), w.end(), rec.begin());
        return;
    }
    if (d[0] == ModelStructure::kOldMagnifyWords && elements(d) == static_cast<size_t>(d[0])) {
        std::vector<int32_t> old(static_cast<size_t>(d[0]));
        if (!words(index, type, old, status)) return fail();
        // Word k of either layout at k - 1.
        auto o = [&](int32_t k) { return old[static_cast<size_t>(k - 1)]; };
        auto n = [&](int32_t k) -> int32_t& { return rec[static_cast<size_t>(k - 1)]; };
        n(1) = o(1);
        const int32_t count = std::clamp(o(1), 0, 31);
        for (int32_t j = 1; j <= count; ++j) {
            n(2 * j) = o(2 * j);
            n(2 * j + 1) = o(2 * j + 1);
            if (o(63 + j) != 0) {
                std::array<int32_t, 1> word{};
                MOVCTI(std::string("lu") + static_cast<char>(j) + " ", word, 4);
                n(199 + j) = word[0];
            }
            for (int32_t i = 0; i < 3; ++i) n(296 + 3 * j + i) = o(92 + 3 * j + i);
            for (int32_t i = 0; i < 6; ++i) n(590 + 6 * j + i) = o(182 + 6 * j + i);
            for (int32_t i = 0; i < 3; ++i) n(1187 + 3 * j + i) = o(371 + 3 * j + i);
        }
        for (int32_t i = 0; i < 3; ++i) n(1487 + i) = o(467 + i);
        for (int32_t i = 0; i < 1000; ++i) {
            n(1490 + i) = o(470 + i);
            n(2490 + i) = o(1470 + i);
        }
        n(3490) = 1;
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
    std::vector<std::array<int32_t, 3>> table(rows);
    for (size_t i = 0; i < rows; ++i)
        for (size_t c = 0; c < 3; ++c) table[i][c] = w[c * rows + i];
    STRUCTURE.perturbation = std::move(table);
    finish(index, "rdperturb", status);
}

}  // namespace TLV

VELDRA_SUBSYSTEM(model_structure, TLV::resetModelStructure)
