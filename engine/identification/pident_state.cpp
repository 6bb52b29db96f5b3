// The state of a running identification saved beside the saved results, so
// that a later run continues it: the factor of every identification
// parameter ("pident.geo", array "pident" (5, NP): kind, the zone's name in
// three packed words, factor) and the iteration history ("pidguete.geo",
// array "pidguete" (26, h): records 0 to h - 1). Both are array files in the
// binary form; the zone input reads them back (READIDF). Each file is
// written under a temporary name beside its target and renamed over it
// once it is complete, so that a run stopped at any moment leaves the
// state of the last accepted base run or the one before, never a part of a
// file.
#include <bit>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/input/identification_state.h"
#include "foundation/store/memory.h"
#include "engine/output/output_savedrun.h"
#include "pident.h"
#include "pident_data.h"
#include "engine/input/subinp_reader.h"
#include "foundation/base/utilit90.h"
#include "engine/input/zones.h"
#include "foundation/base/messagepath.h"

namespace {

// Writes the named array to its file in the binary form, shows OUTPUT 50
// with the path and deletes the array.
void saveArray(std::string_view name, const std::string& path, int32_t& status) {
    MEMOUTB(name, path, status);
    if (status != 0) return;
    CatValues v;
    v.a(shortenedPath(path), 64);
    CATMESS("OUTPUT", 50, v, status);
    if (status != 0) return;
    MEMDEL(MEMNR(name), status);
}

}  // namespace

void PIDSAVE(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("pidsave"); };
    const PIDENTDATA::Counts c = PIDENTDATA::counts();
    // The folder "save" of the save folder, made when it is missing; a
    // save folder named "dummy" saves nothing.
    SAVEDRUN::Folders folders;
    if (!SAVEDRUN::folders(folders, status)) return fail();
    if (folders.dummy) return;
    const std::string& folder = folders.save;

    // The factors, one column of five words per parameter.
    std::vector<float> fakto(static_cast<size_t>(std::max(c.nz, 1)) * 27, 1.0f);
    const int32_t source = MEMNR(ARR::geofakto);
    MEMRDR(source, fakto, status);
    if (status != 0) return fail();
    std::vector<float> columns(5 * static_cast<size_t>(std::max(c.np, 1)), 0.0f);
    for (int32_t p = 1; p <= c.np; ++p) {
        int32_t k = 0, z = 0;
        PIDENTDATA::kindAndZone(p, k, z);
        float* column = &columns[5 * static_cast<size_t>(p - 1)];
        column[0] = std::bit_cast<float>(k);
        std::array<int32_t, 3> name{};
        MOVCTI(ZONES.name(z, k), name, kZoneNameLength);
        for (size_t w = 0; w < 3; ++w) column[1 + w] = std::bit_cast<float>(name[w]);
        column[4] = fakto[PIDENTDATA::factorAt(c.nz, z, k, 1)];
    }
    int32_t index = 0;
    MEMDEF(ARR::pident, MEMORYMOD::kReal, 4, 5, c.np, 0, 0, index, status);
    if (status == 0) MEMWTR(index, std::span<const float>(columns).first(5 * static_cast<size_t>(std::max(c.np, 1))), status);
    if (status == 0) saveArray(ARR::pident, folder + "pident.geo", status);
    if (status != 0) return fail();

    // The iteration history up to the record before the current iteration.
    const int32_t h = std::clamp(IDENTIFICATION.iterations, 0, kHistoryRecords);
    std::vector<float> records(static_cast<size_t>(kHistoryWords) * static_cast<size_t>(std::max(h, 1)), 0.0f);
    for (int32_t r = 0; r < h; ++r)
        std::copy_n(IDENTIFICATION.history[static_cast<size_t>(r)].begin(), kHistoryWords,
                    records.begin() + static_cast<ptrdiff_t>(r) * kHistoryWords);
    MEMDEF(ARR::pidguete, MEMORYMOD::kReal, 4, kHistoryWords, h, 0, 0, index, status);
    if (status == 0) MEMWTR(index, records, status);
    if (status == 0) saveArray(ARR::pidguete, folder + "pidguete.geo", status);
    if (status != 0) return fail();
}
