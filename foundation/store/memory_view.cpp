// Memory store: typed views of locked arrays for kernels.
#include <algorithm>

#include "area.h"
#include "foundation/base/caterror.h"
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

namespace {
// REFOPN 150: the named array holds fewer elements than the step needs.
void tooShort(std::string_view name, int64_t size, int64_t count, int32_t& status) {
    auto clamp = [](int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, 0, 99999999)); };
    CatValues v;
    v.a(name, 8).i(clamp(size)).i(clamp(count));
    CATMESS("REFOPN", 150, v, status);
    if (status <= 0) status = 4;
}
}  // namespace

void Binding::remember(std::string_view name, int64_t size) {
    if (status_ > 0) return;
    bound_.emplace_back(std::string(name), size);
}

bool Binding::eachHolds(int64_t count, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        const auto at = std::find_if(bound_.begin(), bound_.end(), [&](const auto& b) { return b.first == name; });
        if (at != bound_.end() && !holdsCount(name, at->second, count)) return false;
    }
    return ok();
}

bool Binding::holdsCount(std::string_view name, int64_t size, int64_t count) {
    if (status_ > 0) return false;
    if (size >= count) return true;
    tooShort(name, size, count, status_);
    CATERR(kLabel);
    return false;
}

}  // namespace MEMORYMOD

namespace MEMORYMOD {
namespace {

constexpr const char* kNamedLabel = "memnamed";

void missing(std::string_view name, int32_t& status) {
    CatValues v;
    v.a(name, 8);
    CATMESS("REFOPN", 96, v, status);
    if (status <= 0) status = 4;
}

template <class T, class Transfer>
bool readWhole(std::string_view name, std::span<T> buffer, int64_t count, int32_t& status, Transfer transfer) {
    const int32_t index = required(name, status);
    if (index == 0) return false;
    const int64_t elements = entry(index).elementCount();
    if (elements < count) {
        tooShort(name, elements, count, status);
        CATERR(kNamedLabel);
        return false;
    }
    transfer(index, buffer, status);
    if (status > 0) CATERR(kNamedLabel);
    return status <= 0;
}

template <class T, class Transfer>
bool writeWhole(std::string_view name, std::span<const T> buffer, int32_t& status, Transfer transfer) {
    const int32_t index = required(name, status);
    if (index == 0) return false;
    transfer(index, buffer, status);
    if (status > 0) CATERR(kNamedLabel);
    return status <= 0;
}

}  // namespace

int32_t required(std::string_view name, int32_t& status) {
    if (status > 0) return 0;
    const int32_t index = lookUp(packName(name));
    if (index != 0) return index;
    missing(name, status);
    CATERR(kNamedLabel);
    return 0;
}

bool readNamed(std::string_view name, std::span<int32_t> buffer, int64_t count, int32_t& status) {
    return readWhole(name, buffer, count, status, [](int32_t i, std::span<int32_t> b, int32_t& s) { MEMRDI(i, b, s); });
}
bool readNamed(std::string_view name, std::span<float> buffer, int64_t count, int32_t& status) {
    return readWhole(name, buffer, count, status, [](int32_t i, std::span<float> b, int32_t& s) { MEMRDR(i, b, s); });
}
bool readNamed(std::string_view name, std::span<double> buffer, int64_t count, int32_t& status) {
    return readWhole(name, buffer, count, status, [](int32_t i, std::span<double> b, int32_t& s) { MEMRDD(i, b, s); });
}
bool writeNamed(std::string_view name, std::span<const int32_t> buffer, int32_t& status) {
    return writeWhole(name, buffer, status, [](int32_t i, std::span<const int32_t> b, int32_t& s) { MEMWTI(i, b, s); });
}
bool writeNamed(std::string_view name, std::span<const float> buffer, int32_t& status) {
    return writeWhole(name, buffer, status, [](int32_t i, std::span<const float> b, int32_t& s) { MEMWTR(i, b, s); });
}
bool writeNamed(std::string_view name, std::span<const double> buffer, int32_t& status) {
    return writeWhole(name, buffer, status, [](int32_t i, std::span<const double> b, int32_t& s) { MEMWTD(i, b, s); });
}

bool copyNamed(std::string_view source, std::string_view target, int32_t& status) {
    const int32_t from = required(source, status);
    const int32_t to = required(target, status);
    if (from == 0 || to == 0) return false;
    MEMCOP(from, to, status);
    if (status > 0) CATERR(kNamedLabel);
    return status <= 0;
}

}  // namespace MEMORYMOD
