// Memory store: typed views of locked arrays for kernels.
#include <algorithm>

#include "area.h"
#include "caterror.h"
#include "memory.h"
#include "memory_internal.h"

namespace MEMORYMOD {
namespace {

constexpr const char* kLabel = "memview";

// True when a lock record names the array: it stays where it is until the
// block of that record closes.
bool locked(int32_t index) {
    const auto& locks = store().locks;
    return std::any_of(locks.begin(), locks.end(), [index](const LockRecord& r) { return r.index == index; });
}

// Checks that the array of the index holds elements of the type and length
// (an untyped array of that length takes the type); message and false when
// not.
bool checkElements(int32_t index, int32_t type, int32_t length, int32_t& status) {
    if (!checkIndex(index, kLabel, status)) return false;
    CatalogueEntry& e = entry(index);
    if (e.elementLength() == length && e.typeCode() == 0) stamp(e, type);
    if (e.elementLength() == length && e.typeCode() == type) return true;
    showHistoryMessage(40, status);
    CATERR(kLabel);
    return false;
}

}  // namespace

std::span<std::byte> viewBytes(int32_t index, int32_t type, int32_t length, int32_t& status) {
    // A failure before stays: a later success never clears it.
    if (status > 0) return {};
    if (!checkElements(index, type, length, status)) return {};
    if (!locked(index)) {
        CATMESS("REFOPN", 98, CatValues{}, status);
        CATERR(kLabel);
        return {};
    }
    const CatalogueEntry& e = entry(index);
    status = 0;
    return storage(index).first(static_cast<size_t>(e.byteCount()));
}

std::span<std::byte> lockViewBytes(std::string_view name, int32_t type, int32_t length, int32_t& status) {
    if (status > 0) return {};
    // The type is checked before the lock is taken, so that a refused view
    // takes none of the block's locks.
    const int32_t index = lookUp(packName(name));
    if (index != 0 && !checkElements(index, type, length, status)) return {};
    int64_t address = 0;
    MEMADR(name, address, status);
    if (status != 0) {
        CATERR(kLabel);
        return {};
    }
    return viewBytes(index, type, length, status);
}

}  // namespace MEMORYMOD

namespace MEMORYMOD {

bool Binding::present(std::string_view name) { return lookUp(packName(name)) != 0; }

Extents Binding::extents(std::string_view name) {
    if (status_ > 0) return {};
    const int32_t index = lookUp(packName(name));
    if (index == 0) {
        CatValues v;
        v.a(name, 8);
        CATMESS("REFOPN", 96, v, status_);
        CATERR(kLabel);
        return {};
    }
    const CatalogueEntry& e = entry(index);
    return {e.d1, e.d2, e.d3, e.d4};
}

bool Binding::holdsCount(std::string_view name, int64_t size, int64_t count) {
    if (status_ > 0) return false;
    if (size >= count) return true;
    auto clamp = [](int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, 0, 99999999)); };
    CatValues v;
    v.a(name, 8).i(clamp(size)).i(clamp(count));
    CATMESS("REFOPN", 150, v, status_);
    if (status_ <= 0) status_ = 4;
    CATERR(kLabel);
    return false;
}

}  // namespace MEMORYMOD
