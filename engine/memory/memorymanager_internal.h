// Helpers shared by the source files of the memory registry.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "memorymanager.h"
#include "memorymanager_data.h"

namespace MEMORYMANAGERMODULE::internal {

using MEMORYTYPEMODULE::BlockBase;
using MEMORYTYPEMODULE::Kind;

// The entry registered first under the name and path; nullptr when none
// (no message).
MEMORYTYPE* find(std::string_view name, std::string_view memPath);
// find(), composing the missing-variable message when there is none.
MEMORYTYPE* lookup(std::string_view name, std::string_view memPath);

// Messages.
void missingVariable(std::string_view name, std::string_view memPath);
void negativeExtent(std::string_view name, std::string_view memPath, int32_t extent);
void programmingError(const MEMORYTYPE& entry, std::string_view what);

// The live storage of an entry of the wanted kind; otherwise the message
// (wrong kind, released, owner released) and nullptr.
std::shared_ptr<BlockBase> storageFor(const MEMORYTYPE& entry, Kind wanted);
template <class T>
std::shared_ptr<MEMORYTYPEMODULE::Block<T>> typedStorageFor(const MEMORYTYPE& entry, Kind wanted) {
    return std::static_pointer_cast<MEMORYTYPEMODULE::Block<T>>(storageFor(entry, wanted));
}

// The value count a kind adds to.
int64_t& countOf(Kind kind);

// The type text: the word, and for arrays " (" and the extents.
std::string typeText(std::string_view word, int32_t rank, const std::array<int32_t, 3>& extents);
// The type word of a kind.
std::string_view typeWord(Kind kind);

// Checks the name and path lengths (cut names are reported).
void checkLengths(std::string_view name, std::string_view memPath);

// Storage for size values of T, or nullptr after the storage-refused message
// (sizeText: the number of values the message names).
template <class T>
std::shared_ptr<MEMORYTYPEMODULE::Block<T>> obtain(std::string_view name, std::string_view memPath, int32_t rank,
                                                   const std::array<int32_t, 3>& extents, int64_t size,
                                                   int64_t sizeText);
bool storageAllowed(int64_t size, size_t elementBytes);
void storageRefused(std::string_view name, std::string_view memPath, int64_t sizeText);

template <class T>
std::shared_ptr<MEMORYTYPEMODULE::Block<T>> obtain(std::string_view name, std::string_view memPath, int32_t rank,
                                                   const std::array<int32_t, 3>& extents, int64_t size,
                                                   int64_t sizeText) {
    std::shared_ptr<MEMORYTYPEMODULE::Block<T>> block;
    if (storageAllowed(size, sizeof(T))) block = MEMORYTYPEMODULE::makeBlock<T>(rank, extents, size);
    if (!block) storageRefused(name, memPath, sizeText);
    return block;
}

// A new entry, appended to the registry list and the index.
MEMORYTYPE* registerEntry(std::string_view name, std::string_view memPath, Kind kind, std::string_view memType,
                          int32_t isize);

// The first entry in registration order whose reference is this storage
// and whose kind is the given one; nullptr when none.
MEMORYTYPE* findByStorage(const BlockBase* block, Kind kind);

// Allocates and registers an array or scalar of rank Rank.
template <class T, int Rank>
void allocate(Ptr<T, Rank>& ref, const std::array<int32_t, 3>& extents, std::string_view name,
              std::string_view memPath, Kind kind) {
    checkLengths(name, memPath);
    int64_t size = 1;
    for (int32_t k = 0; k < Rank; ++k) {
        if (extents[static_cast<size_t>(k)] < 0) {
            negativeExtent(name, memPath, extents[static_cast<size_t>(k)]);
            return;
        }
        size *= extents[static_cast<size_t>(k)];
    }
    auto block = obtain<T>(name, memPath, Rank, extents, size, size);
    if (!block) return;
    countOf(kind) += size;
    MEMORYTYPE* entry =
        registerEntry(name, memPath, kind, typeText(typeWord(kind), Rank, extents), static_cast<int32_t>(size));
    MEMORYTYPEMODULE::holdStorage(*entry, block);
    MEMORYTYPEMODULE::PtrAccess::point(ref, block, entry->name.trimmed(), entry->path.trimmed());
}

}  // namespace MEMORYMANAGERMODULE::internal
