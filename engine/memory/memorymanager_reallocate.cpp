// Reallocation of registered arrays.
#include <algorithm>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "memorymanager.h"
#include "memorymanager_internal.h"

namespace MEMORYMANAGERMODULE {

using MEMORYTYPEMODULE::Block;
using MEMORYTYPEMODULE::Kind;
using namespace internal;

namespace {

// New storage of the given extents for the variable, the old values carried
// to the same indices. Rank 1 keeps the first min(old, new) values; rank 2
// refuses extents smaller than the old ones.
template <class T, int Rank>
void reallocate(Ptr<T, Rank>& ref, const std::array<int32_t, 3>& extents, std::string_view name,
                std::string_view memPath, Kind kind) {
    // The old values are taken from the entry's storage, not from the caller's reference, which is
    // only written at the end. All checks and the request for new storage come before the first
    // change, so a failed call leaves the entry, the counts and the reference as they were.
    MEMORYTYPE* entry = lookup(name, memPath);
    if (entry == nullptr) return;
    // The kind check in here also guards the cast to T, which is static and would not notice a
    // wrong element type.
    const auto old = typedStorageFor<T>(*entry, kind);
    if (!old) return;
    int64_t size = 1;
    for (int32_t k = 0; k < Rank; ++k) {
        if (extents[static_cast<size_t>(k)] < 0) {
            negativeExtent(name, memPath, extents[static_cast<size_t>(k)]);
            return;
        }
        // With rank 1 or 2 the product of 32-bit extents fits 64 bits: the largest, about 2.1e9
        // squared, is 4.6e18 and the limit is 9.2e18.
        size *= extents[static_cast<size_t>(k)];
    }
    if (Rank > 1) {
        for (int32_t k = 0; k < Rank; ++k) {
            if (extents[static_cast<size_t>(k)] < old->extents[static_cast<size_t>(k)]) {
                // With an empty word the type text starts with the blank before the bracket;
                // substr(1) drops it, as " to " already ends in one.
                programmingError(*entry, "cannot be reallocated from " + std::string(entry->memtype.trimmed()) +
                                             " to " + typeText("", Rank, extents).substr(1) +
                                             ": an extent would shrink.");
                return;
            }
        }
    }
    auto block = obtain<T>(name, memPath, Rank, extents, size, size);
    if (!block) return;
    // Old values to the same indices (first index fastest).
    const T* from = old->data();
    T* to = block->data();
    if (Rank == 1) {
        const int64_t keep = std::min<int64_t>(old->size, size);
        std::copy(from, from + keep, to);
    } else {
        // A plain copy of the whole block would shift the values once the first extent grows, so
        // each run of o1 values moves to its own start. From 3 x 2 to 4 x 3, run j = 1 goes from
        // offset 3 to offset 4.
        const int64_t o1 = old->extents[0];
        const int64_t o2 = old->extents[1];
        const int64_t n1 = extents[0];
        for (int64_t j = 0; j < o2; ++j) {
            std::copy(from + j * o1, from + (j + 1) * o1, to + j * n1);
        }
    }
    // Storage the entry owned is given back; storage it only observed stays
    // with its owner, and all of the new storage is counted.
    const int64_t counted = entry->master ? old->size : 0;
    MEMORYTYPEMODULE::holdStorage(*entry, block);
    entry->master = true;
    entry->isize = static_cast<int32_t>(size);
    ++entry->nrealloc;
    countOf(kind) += size - counted;
    entry->memtype.assign(typeText(typeWord(kind), Rank, extents));
    // Only this reference is pointed at the new storage; the function does not visit other
    // references to the old block.
    MEMORYTYPEMODULE::PtrAccess::point(ref, block, entry->name.trimmed(), entry->path.trimmed());
}

}  // namespace

void REALLOCATE_INT1D(Ptr<int32_t, 1>& aint, int32_t nrow, std::string_view name, std::string_view memPath) {
    reallocate(aint, {nrow, 1, 1}, name, memPath, Kind::Int1d);
}

void REALLOCATE_DBL1D(Ptr<double, 1>& adbl, int32_t nrow, std::string_view name, std::string_view memPath) {
    reallocate(adbl, {nrow, 1, 1}, name, memPath, Kind::Dbl1d);
}

// The column count comes first in the extents and is therefore the fastest index, the one
// reallocate copies in runs.
void REALLOCATE_INT2D(Ptr<int32_t, 2>& aint, int32_t ncol, int32_t nrow, std::string_view name,
                      std::string_view memPath) {
    reallocate(aint, {ncol, nrow, 1}, name, memPath, Kind::Int2d);
}

void REALLOCATE_DBL2D(Ptr<double, 2>& adbl, int32_t ncol, int32_t nrow, std::string_view name,
                      std::string_view memPath) {
    reallocate(adbl, {ncol, nrow, 1}, name, memPath, Kind::Dbl2d);
}

// Strings live in the caller's vector rather than in a Block, so this routine repeats the steps of
// reallocate on astr itself. Unlike numeric arrays of rank 1, it refuses fewer rows, and the
// string length is fixed while old rows exist.
void REALLOCATE_STR1D(Str1dPtr& astr, int32_t ilen, int32_t nrow, std::string_view name, std::string_view memPath) {
    MEMORYTYPE* entry = find(name, memPath);
    if (entry == nullptr) {
        missingVariable(name, memPath);
        ERRORLOGMOD::setMessageText("Programming error, varible '" + FIXEDTEXT::trimRight(name) + "' from '" +
                                    FIXEDTEXT::trimRight(memPath) + "' is not defined in the memory manager. Use " +
                                    "mem_allocate instead.");
        return;
    }
    if (entry->kind != Kind::Str1d) {
        programmingError(*entry, "is " + std::string(entry->memtype.trimmed()) + ", not " +
                                     MEMORYTYPEMODULE::describe(Kind::Str1d) + ".");
        return;
    }
    if (nrow < 0) {
        negativeExtent(name, memPath, nrow);
        return;
    }
    const int32_t oldcount = entry->isize;
    // isize holds characters, not rows, so the row count comes from the vector. An empty pointer
    // or a count of zero means there is nothing to carry over, and the length and row checks then
    // let any non-negative row count through.
    const int64_t oldrows = oldcount < 1 || !astr ? 0 : static_cast<int64_t>(astr->size());
    if (oldrows > 0 && (*astr)[0].size() != static_cast<size_t>(std::max(ilen, 0))) {
        programmingError(*entry, "cannot be reallocated from " + std::string(entry->memtype.trimmed()) +
                                     " to strings of " + std::to_string(ilen) +
                                     " characters: the string length cannot change.");
        return;
    }
    if (nrow < oldrows) {
        programmingError(*entry, "cannot be reallocated from " + std::string(entry->memtype.trimmed()) + " to " +
                                     std::to_string(nrow) + " rows: the row count would shrink.");
        return;
    }
    const int32_t length = std::max(ilen, 0);
    const int64_t items = static_cast<int64_t>(length) * nrow;
    if (!storageAllowed(items, 1)) {
        storageRefused(name, memPath, items);
        return;
    }
    // The new rows are built apart from astr, so running out of memory leaves the old strings in
    // place.
    Str1dPtr value;
    try {
        value = std::make_unique<std::vector<std::string>>(static_cast<size_t>(nrow),
                                                           std::string(static_cast<size_t>(length), ' '));
    } catch (const std::bad_alloc&) {
        storageRefused(name, memPath, items);
        return;
    }
    for (int64_t row = 0; row < oldrows; ++row) {
        (*value)[static_cast<size_t>(row)] = FIXEDTEXT::fit((*astr)[static_cast<size_t>(row)], static_cast<size_t>(length));
    }
    astr = std::move(value);
    entry->isize = static_cast<int32_t>(items);
    ++entry->nrealloc;
    entry->master = true;
    // Growing from 5 to 8 rows of 16 characters gives items = 128 and oldcount = 80, so 48 is
    // added.
    registry().characterCount += items - oldcount;
    entry->memtype.assign("STRING LEN=" + std::to_string(length) + " (" + std::to_string(nrow) + ")");
}

}  // namespace MEMORYMANAGERMODULE
