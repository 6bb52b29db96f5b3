// Module data of the memory registry: the registry list, the value counts,
// the print option and report table of the usage reports, and the index
// through which a variable is found by name and memory path.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "memorylist.h"
#include "table.h"

namespace MEMORYMANAGERMODULE {

// A variable's name and memory path without trailing blanks.
struct EntryKey {
    std::string_view name;
    std::string_view path;
    bool operator==(const EntryKey&) const = default;
};

struct EntryKeyHash {
    size_t operator()(const EntryKey& key) const {
        const size_t a = std::hash<std::string_view>{}(key.name);
        const size_t b = std::hash<std::string_view>{}(key.path);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};

struct RegistryState {
    MEMORYLISTMODULE::MEMORYLISTTYPE memorylist;  // every entry, in order of registration
    int64_t characterCount = 0;                   // characters registered
    int64_t logicalCount = 0;                     // logical values registered
    int64_t integerCount = 0;                     // integer values registered
    int64_t realCount = 0;                        // double and single values registered
    int32_t iprmem = 0;                           // print option: 0 totals, 1 summary, 2 all
    std::unique_ptr<TABLEMODULE::TABLETYPE> memtab;  // the report table while a report is written
    // The first registered entry of every name and path (the one a walk of
    // the list from position 1 finds); the keys view the entries' fields.
    std::unordered_map<EntryKey, MEMORYTYPEMODULE::MEMORYTYPE*, EntryKeyHash> index;
    // The largest storage request in bytes; a larger one fails as a request
    // the system refuses (tests lower it to reach that path).
    int64_t storageLimit = std::numeric_limits<int64_t>::max();

    RegistryState() = default;
    RegistryState(const RegistryState&) = delete;
    RegistryState& operator=(const RegistryState&) = delete;
    // Destroys the entries (and so the storage they own).
    ~RegistryState();
};

// The registry of the program.
RegistryState& registry();

}  // namespace MEMORYMANAGERMODULE
