/*
 * Brings saved files of a run into the named-array store and reports path errors for the
 * comparison. loadInto does the central work: it reads a file, moves its array to the wanted name
 * and protects an array that happens to bear the file's own name. loadTopology builds on it and
 * accepts one array shape, while loadMagnifiers fills the global structure record. Failures travel
 * in status, where a positive value means an error, and the bool results repeat that for short
 * tests by the callers.
 */
#include "compare_files.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "toolbox/tools/contour/isoname.h"
#include "toolbox/util/tlv_filecopy.h"
#include "foundation/base/messagepath.h"

namespace COMPARE {

namespace fs = std::filesystem;

// The catalogue call may leave status at 0 or below; it is then raised to 1, because callers stop
// on positive values.
void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status) {
    CatValues v;
    const std::string p = FIXEDTEXT::trimRight(path);
    v.a(shortenedPath(p), 64);
    CATMESS(section, number, v, status);
    if (status <= 0) status = 1;
}

// The return value tells whether the query worked and found tells its answer, so a file that is
// simply absent gives true with found false.
bool exists(const std::string& path, bool& found, int32_t& status) {
    std::error_code ec;
    found = fs::exists(fs::path(path), ec);
    if (ec) {
        found = false;
        pathMessage("TALVERON", 20, path, status);
        return false;
    }
    return true;
}

// Without an array of that name status keeps its earlier value, so it must not be positive on
// entry when the caller tests it afterwards.
void deleteIfThere(std::string_view name, int32_t& status) {
    if (const int32_t index = MEMNR(FIXEDTEXT::trimRight(name)); index != 0) MEMDEL(index, status);
}

namespace {

// Looks the array up by a.name, which must already be trimmed and present in the store.
bool measure(Loaded& a, int32_t& status) {
    const int32_t index = MEMNR(a.name);
    MEMDIM(index, a.length, a.d[0], a.d[1], a.d[2], a.d[3], status);
    if (status > 0) return false;
    MEMTYP(index, a.type, status);
    return status <= 0;
}

}  // namespace

bool loadInto(const std::string& path, std::string_view target, Loaded& a, int32_t& status) {
    const std::string name = GEOISOL::storeName(target);
    // The store would replace an array of the file's name: a real one is
    // kept aside and put back (the comparison's own arrays and the saved
    // files of runs written by other programs can share names).
    std::string stored(10, ' ');
    // The name is read ahead of the array itself, while an array it would replace can still be
    // rescued.
    MEMINNAM(stored, path, status);
    if (status > 0) return false;
    Loaded held;
    held.name = FIXEDTEXT::trimRight(stored);
    std::vector<float> kept;
    if (held.name != name && MEMNR(held.name) != 0) {
        if (!measure(held, status)) return false;
        if (held.type == MEMORYMOD::kReal && held.length == 4) {
            // Dimensions below 1 count as 1 in the product: 12 x 500 x 0 x 0 gives 6000 values.
            size_t count = static_cast<size_t>(std::max(held.d[0], 1));
            for (size_t k = 1; k < 4; ++k)
                if (held.d[k] >= 1) count *= static_cast<size_t>(held.d[k]);
            kept.assign(count, 0.0f);
            MEMRDR(MEMNR(held.name), kept, status);
            if (status > 0) return false;
            MEMDEL(MEMNR(held.name), status);
            if (status > 0) return false;
        }
    }
    a.name.assign(10, ' ');
    MEMIN(a.name, path, status);
    if (status > 0) return false;
    a.name = FIXEDTEXT::trimRight(a.name);
    if (!measure(a, status)) return false;
    // The move to the target name is a copy: the old target goes, a new array of the same shape is
    // defined, filled and the source deleted. When the names agree, the read has already put the
    // array in place.
    if (name != a.name) {
        deleteIfThere(name, status);
        if (status > 0) return false;
        int32_t index = 0;
        MEMDEF(name, a.type, a.length, a.d[0], a.d[1], a.d[2], a.d[3], index, status);
        if (status > 0) return false;
        MEMCOP(MEMNR(a.name), index, status);
        if (status > 0) return false;
        MEMDEL(MEMNR(a.name), status);
        if (status > 0) return false;
        a.name = name;
    }
    // This has to wait until the loaded array has left the name, or defining the kept one would
    // collide with it.
    if (!kept.empty()) {
        int32_t index = 0;
        MEMDEF(held.name, held.type, held.length, held.d[0], held.d[1], held.d[2], held.d[3], index, status);
        if (status > 0) return false;
        MEMWTR(index, kept, status);
        if (status > 0) return false;
    }
    return true;
}

bool loadTopology(const fs::path& field, bool extremes, int32_t& rows, int32_t& status) {
    const fs::path folder = field.parent_path();
    const std::string name = field.filename().string();
    // A field "hn0815" leads to "to0815", and with extremes "hmax_a" leads to "tohmax_a". The min
    // keeps substr within a name shorter than two characters.
    const std::string perTime =
        (folder / ("to" + (extremes ? name : name.substr(std::min<size_t>(2, name.size()))))).string();
    const std::string single = (folder / ARR::topology).string();
    bool found = false;
    if (!exists(perTime, found, status)) return false;
    std::string path = perTime;
    if (!found) {
        if (!exists(single, found, status)) return false;
        if (!found) {
            pathMessage("TALVERON", 20, single, status);
            return false;
        }
        path = single;
    }
    deleteIfThere(ARR::topology, status);
    if (status > 0) return false;
    Loaded t;
    if (!loadInto(path, ARR::topology, t, status)) return false;
    if (t.d[0] == 14) {
        TLV::TOPO1412(status);
        if (status > 0) return false;
        // The conversion works on the stored array; the shape held in t is a copy and must be
        // brought into line by hand.
        t.d[0] = 12;
    }
    if (t.d[0] != 12 || t.type != MEMORYMOD::kReal || t.length != 4) {
        pathMessage("TALVERON", 20, path, status);
        return false;
    }
    rows = std::max(t.d[1], 0);
    return true;
}

bool loadMagnifiers(const fs::path& field, int32_t& status) {
    const std::string magnify = (field.parent_path() / "magnify").string();
    bool found = false;
    if (!exists(magnify, found, status)) return false;
    if (!found) {
        // The record is global, so without this the entry of a previously loaded run would stay in
        // force.
        TLV::STRUCTURE.magnify[0] = 0;
        return true;
    }
    TLV::MAGNIFRD(magnify, status);
    return status <= 0;
}

Choice chooseSavedFile(std::string_view prefix, const std::string& folder, fs::path& chosen, int32_t& status) {
    std::string path = folder, name(32, ' '), full(256, ' ');
    const std::array<std::string, 1> extensions{"*"};
    int32_t cancel = 0;
    TLV::FILSELBZ(prefix, path, name, extensions, 1, full, cancel);
    if (cancel == 130) {
        CATMESS("TALVERON", 130, CatValues(), status);
        if (status <= 0) status = 1;
        return Choice::Failed;
    }
    // A cancelled selection leaves status alone, and a blank path counts as cancelled too.
    if (cancel != 0 || FIXEDTEXT::isBlank(full)) return Choice::Cancelled;
    chosen = fs::path(FIXEDTEXT::trimRight(full));
    TLV::GEOPFAD(chosen.string(), status);
    return status > 0 ? Choice::Failed : Choice::Chosen;
}

}  // namespace COMPARE
