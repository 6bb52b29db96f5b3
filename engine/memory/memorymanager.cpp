// The memory registry: module data, lookup, queries, allocation and
// check-in, clean-up.
#include "memorymanager.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "inputoutput.h"
#include "memorymanager_data.h"
#include "memorymanager_internal.h"
#include "memorysethandler.h"
#include "foundation/base/subsystem.h"

namespace MEMORYMANAGERMODULE {

using MEMORYTYPEMODULE::Kind;
using namespace internal;

namespace {
// Keeps one registry state for the program and serves registration, lookup, queries and clean-up
// from it. An entry is reachable in two ways: the list keeps registration order and is walked for
// clean-up and storage searches, the index answers lookups by name and path. An allocation checks
// the name lengths and the size, obtains the storage and only then registers the entry and raises
// a count. Problems end in the shared message text, so a caller that needs to know must look there
// or at the result it got.
RegistryState g_registry;
}  // namespace

// The state itself has internal linkage, so code outside this unit reaches it through this
// function and works on the same object.
RegistryState& registry() {
    return g_registry;
}

// Frees what is still registered when the state is destroyed. It works on its own members, and the
// index needs no clearing because it goes with the object. Where GET returns nullptr, the delete
// has no effect.
RegistryState::~RegistryState() {
    const int32_t count = MEMORYLISTMODULE::COUNT(memorylist);
    for (int32_t position = 1; position <= count; ++position) delete MEMORYLISTMODULE::GET(memorylist, position);
    MEMORYLISTMODULE::CLEAR(memorylist);
}

namespace internal {

// Searches without composing a message. A name or path over the stored length returns nullptr at
// once: a 17-character name is registered under its first 16 characters and is found by those, not
// by the full name.
MEMORYTYPE* find(std::string_view name, std::string_view memPath) {
    const std::string_view n = FIXEDTEXT::trimmedView(name);
    const std::string_view p = FIXEDTEXT::trimmedView(memPath);
    if (n.size() > MEMORYHELPERMODULE::LENVARNAME || p.size() > MEMORYHELPERMODULE::LENMEMPATH) return nullptr;
    const auto it = g_registry.index.find(EntryKey{n, p});
    return it == g_registry.index.end() ? nullptr : it->second;
}

// The variant of find for operations that need the variable: a miss also replaces the shared
// message text.
MEMORYTYPE* lookup(std::string_view name, std::string_view memPath) {
    MEMORYTYPE* entry = find(name, memPath);
    if (entry == nullptr) missingVariable(name, memPath);
    return entry;
}

// The wording speaks of assigning, but queries such as GET_MEM_RANK end here too.
void missingVariable(std::string_view name, std::string_view memPath) {
    ERRORLOGMOD::setMessageText("Programming error in memory manager. Variable '" + FIXEDTEXT::trimRight(name) +
                                "' in '" + FIXEDTEXT::trimRight(memPath) + "' cannot be " +
                                "assigned because it does not exist in memory manager.");
}

void negativeExtent(std::string_view name, std::string_view memPath, int32_t extent) {
    ERRORLOGMOD::setMessageText("Programming error in memory manager. Variable '" + FIXEDTEXT::trimRight(name) +
                                "' in '" + FIXEDTEXT::trimRight(memPath) + "' cannot have the negative extent " +
                                std::to_string(extent) + ".");
}

// The text in what finishes the sentence after the variable's name and path, so it must bring its
// own full stop.
void programmingError(const MEMORYTYPE& entry, std::string_view what) {
    ERRORLOGMOD::setMessageText("Programming error in memory manager. Variable '" + std::string(entry.name.trimmed()) +
                                "' in '" + std::string(entry.path.trimmed()) + "' " + std::string(what));
}

// Returns the storage only when the entry has the wanted kind, otherwise an empty pointer with the
// reason in the message text. The kind is tested first, so a released variable of another kind is
// reported as a wrong kind.
std::shared_ptr<BlockBase> storageFor(const MEMORYTYPE& entry, Kind wanted) {
    if (entry.kind != wanted) {
        programmingError(entry, "is " + std::string(entry.memtype.trimmed()) + ", not " +
                                    MEMORYTYPEMODULE::describe(wanted) + ".");
        return {};
    }
    auto block = MEMORYTYPEMODULE::storageOf(entry);
    if (block) return block;
    // This separates an entry whose associated variable lost the storage from one that has none of
    // its own left; the first message names that variable by its address.
    if (MEMORYTYPEMODULE::storageReleased(entry)) {
        programmingError(entry, "refers to the storage of '" +
                                    FIXEDTEXT::trimRight(MEMORYHELPERMODULE::CREATE_MEM_ADDRESS(
                                        entry.masterPath.str(), entry.mastername.str())) +
                                    "', which has been released.");
    } else {
        programmingError(entry, "has no storage: it has been released.");
    }
    return {};
}

// Returns a reference so that the caller can change the counter in place. The string allocations
// in this file add to characterCount directly.
int64_t& countOf(Kind kind) {
    switch (kind) {
        case Kind::Logical:
            return g_registry.logicalCount;
        case Kind::Int:
        case Kind::Int1d:
        case Kind::Int2d:
        case Kind::Int3d:
            return g_registry.integerCount;
        case Kind::Str:
        case Kind::Str1d:
            return g_registry.characterCount;
        default:
            return g_registry.realCount;
    }
}

// Extents beyond the rank are ignored: DOUBLE with rank 2 and extents 3, 2, 1 gives "DOUBLE
// (3,2)", and rank 0 gives the bare word. The rank must not exceed 3, the size of the extents
// array.
std::string typeText(std::string_view word, int32_t rank, const std::array<int32_t, 3>& extents) {
    std::string text(word);
    if (rank < 1) return text;
    text += " (";
    for (int32_t k = 0; k < rank; ++k) {
        if (k > 0) text += ',';
        text += std::to_string(extents[static_cast<size_t>(k)]);
    }
    text += ')';
    return text;
}

// GET_MEM_ELEM_SIZE compares the first word of the type text with these words, so a changed or new
// word has to be changed there as well, or the size becomes -1.
std::string_view typeWord(Kind kind) {
    switch (kind) {
        case Kind::Logical:
            return "LOGICAL";
        case Kind::Int:
        case Kind::Int1d:
        case Kind::Int2d:
        case Kind::Int3d:
            return "INTEGER";
        case Kind::Dbl:
        case Kind::Dbl1d:
        case Kind::Dbl2d:
        case Kind::Dbl3d:
            return "DOUBLE";
        case Kind::Sgl:
        case Kind::Sgl1d:
        case Kind::Sgl2d:
        case Kind::Sgl3d:
            return "SINGLE";
        case Kind::Str:
        case Kind::Str1d:
            return "STRING";
        default:
            return "UNKNOWN";
    }
}

// The name is checked last, so when both are too long its message is the one that remains.
void checkLengths(std::string_view name, std::string_view memPath) {
    MEMORYHELPERMODULE::MEM_CHECK_LENGTH(memPath, static_cast<int32_t>(MEMORYHELPERMODULE::LENMEMPATH),
                                         "memory path");
    MEMORYHELPERMODULE::MEM_CHECK_LENGTH(name, static_cast<int32_t>(MEMORYHELPERMODULE::LENVARNAME), "variable");
}

// Takes a number of items, not bytes. With a limit of 100 bytes and 8-byte elements, 100 / 8 gives
// 12: 12 items pass and 13 are refused.
bool storageAllowed(int64_t size, size_t elementBytes) {
    // Item counts are 32-bit; a larger request is refused before it is made.
    if (size < 0 || size > std::numeric_limits<int32_t>::max()) return false;
    // Dividing the limit instead of multiplying the size keeps the comparison free of overflow.
    return size <= g_registry.storageLimit / static_cast<int64_t>(elementBytes);
}

void storageRefused(std::string_view name, std::string_view memPath, int64_t sizeText) {
    // ALLOCATE_ERROR quotes whatever the shared message text holds, so the system's text has to be
    // put there first.
    ERRORLOGMOD::setMessageText(std::strerror(ENOMEM));
    ALLOCATE_ERROR(name, memPath, ENOMEM, sizeText);
}

// The registry owns the new entry until MEM_DA or the destructor deletes it. The entry has no
// storage yet; a caller that has some attaches it afterwards, as checkin does.
MEMORYTYPE* registerEntry(std::string_view name, std::string_view memPath, Kind kind, std::string_view memType,
                          int32_t isize) {
    auto* entry = new MEMORYTYPE;
    entry->name.assign(name);
    entry->path.assign(memPath);
    entry->memtype.assign(memType);
    entry->kind = kind;
    entry->isize = isize;
    MEMORYLISTMODULE::ADD(g_registry.memorylist, entry);
    // The key comes from the stored texts, so a cut name is indexed in its cut form. try_emplace
    // leaves an existing key alone: a second entry of the same name and path goes into the list,
    // while lookups keep returning the first.
    g_registry.index.try_emplace(EntryKey{entry->name.trimmed(), entry->path.trimmed()}, entry);
    return entry;
}

// Finds the entry behind a storage block when no name is known. Null blocks and arrays without
// values give nullptr.
MEMORYTYPE* findByStorage(const BlockBase* block, Kind kind) {
    if (block == nullptr) return nullptr;
    if (MEMORYTYPEMODULE::rankOf(kind) > 0 && block->size < 1) return nullptr;
    // Without borrowers the owner is the one candidate, which saves walking the list; it still has
    // to have the wanted kind.
    if (block->borrowers == 0) {
        MEMORYTYPE* owner = block->owner;
        return owner != nullptr && owner->kind == kind ? owner : nullptr;
    }
    // With borrowers several entries can refer to the block, so the list is searched in
    // registration order and the first match wins.
    const int32_t count = MEMORYLISTMODULE::COUNT(g_registry.memorylist);
    for (int32_t position = 1; position <= count; ++position) {
        MEMORYTYPE* entry = MEMORYLISTMODULE::GET(g_registry.memorylist, position);
        if (entry != nullptr && entry->kind == kind && MEMORYTYPEMODULE::storageOf(*entry).get() == block) {
            return entry;
        }
    }
    return nullptr;
}

}  // namespace internal

// --- Lookup and queries -----------------------------------------------------

void GET_FROM_MEMORYLIST(std::string_view name, std::string_view memPath, MEMORYTYPE*& entry, bool& found,
                         bool check) {
    entry = find(name, memPath);
    found = entry != nullptr;
    if (!found && check) missingVariable(name, memPath);
}

void GET_MEM_TYPE(std::string_view name, std::string_view memPath, std::string& memType) {
    // Set before the lookup so that a missing variable leaves this text in place.
    memType = FIXEDTEXT::fit("UNKNOWN", MEMORYHELPERMODULE::LENMEMTYPE);
    if (const MEMORYTYPE* entry = lookup(name, memPath)) memType = entry->memtype.str();
}

void GET_MEM_RANK(std::string_view name, std::string_view memPath, int32_t& rank) {
    rank = -1;
    const MEMORYTYPE* entry = lookup(name, memPath);
    // A released variable keeps -1 without any message; the message from lookup appears for a
    // missing one only.
    if (entry != nullptr && MEMORYTYPEMODULE::storageOf(*entry)) rank = MEMORYTYPEMODULE::rankOf(entry->kind);
}

void GET_MEM_ELEM_SIZE(std::string_view name, std::string_view memPath, int32_t& size) {
    size = -1;
    const MEMORYTYPE* entry = lookup(name, memPath);
    if (entry == nullptr) return;
    const std::string_view type = entry->memtype.trimmed();
    // Works on the type text, so a released variable still has a size. "STRING LEN=5 (3)" is
    // reduced to "STRING" and gives 1; a text without a blank, such as "LOGICAL", is taken whole.
    const std::string_view word = type.substr(0, type.find(' '));
    if (word == "STRING") size = 1;
    if (word == "LOGICAL" || word == "INTEGER" || word == "SINGLE") size = 4;
    if (word == "DOUBLE") size = 8;
}

// Elements past the rank, and the whole shape of a scalar, string or released variable, keep what
// the caller put there, so the caller should preset them.
void GET_MEM_SHAPE(std::string_view name, std::string_view memPath, std::span<int32_t> shape) {
    const MEMORYTYPE* entry = lookup(name, memPath);
    if (entry == nullptr) {
        if (!shape.empty()) shape[0] = -1;
        return;
    }
    const auto block = MEMORYTYPEMODULE::storageOf(*entry);
    const int32_t rank = MEMORYTYPEMODULE::rankOf(entry->kind);
    if (!block || rank < 1) return;
    for (int32_t k = 0; k < rank && static_cast<size_t>(k) < shape.size(); ++k) {
        shape[static_cast<size_t>(k)] = block->extents[static_cast<size_t>(k)];
    }
}

void GET_ISIZE(std::string_view name, std::string_view memPath, int32_t& isize) {
    isize = -1;
    if (const MEMORYTYPE* entry = lookup(name, memPath)) isize = entry->isize;
}

// --- Allocation -------------------------------------------------------------

void ALLOCATE_LOGICAL(Ptr<bool, 0>& sclr, std::string_view name, std::string_view memPath) {
    // A scalar passes 1 for each of the three extents, which keeps their product equal to its
    // single value. The kind has to match the element type and rank of the reference.
    allocate(sclr, {1, 1, 1}, name, memPath, Kind::Logical);
}

namespace {

// Registers a string or string array of ilen characters and nrow rows
// (nrow < 0: a single string).
void allocateStrings(std::string_view routine, int32_t ilen, int32_t nrow, std::string_view name,
                     std::string_view memPath, bool& granted, int32_t& length) {
    // Only the checks happen here: the caller creates the strings and registers them once granted
    // is true.
    granted = false;
    checkLengths(name, memPath);
    length = ilen;
    if (ilen < 1) {
        ERRORLOGMOD::setMessageText("Programming error in " + std::string(routine) + ". ILEN must be greater than 0.");
        // The allocation goes on with length 0 and yields empty strings, so this message does not
        // mean that nothing was registered.
        length = 0;
    }
    // Only -1 stands for a single string; a lower value is not granted.
    if (nrow < -1) return;
    const int64_t rows = nrow < 0 ? 1 : nrow;
    // Multiplied in 64 bits: 100000 characters by 50000 rows is 5000000000, which a 32-bit product
    // could not hold and storageAllowed then refuses.
    const int64_t items = static_cast<int64_t>(length) * rows;
    if (!storageAllowed(items, 1)) {
        storageRefused(name, memPath, nrow < 0 ? 1 : items);
        return;
    }
    granted = true;
}

}  // namespace

void ALLOCATE_STR(StrPtr& sclr, int32_t ilen, std::string_view name, std::string_view memPath) {
    bool granted = false;
    int32_t length = 0;
    allocateStrings("allocate_str", ilen, -1, name, memPath, granted, length);
    if (!granted) return;
    // Built in a local first, so that a failed allocation leaves the caller's pointer, the count
    // and the registry as they were.
    StrPtr value;
    try {
        value = std::make_unique<std::string>(static_cast<size_t>(length), ' ');
    } catch (const std::bad_alloc&) {
        storageRefused(name, memPath, 1);
        return;
    }
    // The caller owns the string, and one it held before is freed here. The entry records just the
    // names, type text and length.
    sclr = std::move(value);
    g_registry.characterCount += length;
    registerEntry(name, memPath, Kind::Str, "STRING LEN=" + std::to_string(length), length);
}

void ALLOCATE_STR1D(Str1dPtr& astr, int32_t ilen, int32_t nrow, std::string_view name, std::string_view memPath) {
    // Must come before allocateStrings, where -1 would mean a single string. Zero rows are
    // accepted and give an empty array.
    if (nrow < 0) {
        negativeExtent(name, memPath, nrow);
        return;
    }
    bool granted = false;
    int32_t length = 0;
    allocateStrings("allocate_str1d", ilen, nrow, name, memPath, granted, length);
    if (!granted) return;
    Str1dPtr value;
    const int64_t items = static_cast<int64_t>(length) * nrow;
    try {
        value = std::make_unique<std::vector<std::string>>(static_cast<size_t>(nrow),
                                                           std::string(static_cast<size_t>(length), ' '));
    } catch (const std::bad_alloc&) {
        storageRefused(name, memPath, items);
        return;
    }
    astr = std::move(value);
    g_registry.characterCount += items;
    // With ilen 5 and nrow 3 the type text is "STRING LEN=5 (3)", and both the item count and the
    // increase of characterCount are 15. The cast loses nothing because storageAllowed has limited
    // the items to the 32-bit range.
    registerEntry(name, memPath, Kind::Str1d,
                  "STRING LEN=" + std::to_string(length) + " (" + std::to_string(nrow) + ")",
                  static_cast<int32_t>(items));
}

void ALLOCATE_INT(Ptr<int32_t, 0>& sclr, std::string_view name, std::string_view memPath) {
    allocate(sclr, {1, 1, 1}, name, memPath, Kind::Int);
}

void ALLOCATE_INT1D(Ptr<int32_t, 1>& aint, int32_t nrow, std::string_view name, std::string_view memPath) {
    allocate(aint, {nrow, 1, 1}, name, memPath, Kind::Int1d);
}

void ALLOCATE_INT2D(Ptr<int32_t, 2>& aint, int32_t ncol, int32_t nrow, std::string_view name,
                    std::string_view memPath) {
    // Extents keep the order of the arguments, column count first: ncol 3 and nrow 2 become 3, 2,
    // 1.
    allocate(aint, {ncol, nrow, 1}, name, memPath, Kind::Int2d);
}

void ALLOCATE_INT3D(Ptr<int32_t, 3>& aint, int32_t ncls, int32_t nrow, int32_t nlay, std::string_view name,
                    std::string_view memPath) {
    allocate(aint, {ncls, nrow, nlay}, name, memPath, Kind::Int3d);
}

void ALLOCATE_DBL(Ptr<double, 0>& sclr, std::string_view name, std::string_view memPath) {
    allocate(sclr, {1, 1, 1}, name, memPath, Kind::Dbl);
}

void ALLOCATE_DBL1D(Ptr<double, 1>& adbl, int32_t nrow, std::string_view name, std::string_view memPath) {
    allocate(adbl, {nrow, 1, 1}, name, memPath, Kind::Dbl1d);
}

void ALLOCATE_DBL2D(Ptr<double, 2>& adbl, int32_t ncol, int32_t nrow, std::string_view name,
                    std::string_view memPath) {
    allocate(adbl, {ncol, nrow, 1}, name, memPath, Kind::Dbl2d);
}

void ALLOCATE_DBL3D(Ptr<double, 3>& adbl, int32_t ncls, int32_t nrow, int32_t nlay, std::string_view name,
                    std::string_view memPath) {
    allocate(adbl, {ncls, nrow, nlay}, name, memPath, Kind::Dbl3d);
}

void ALLOCATE_SGL(Ptr<float, 0>& sclr, std::string_view name, std::string_view memPath) {
    allocate(sclr, {1, 1, 1}, name, memPath, Kind::Sgl);
}

void ALLOCATE_SGL1D(Ptr<float, 1>& asgl, int32_t nrow, std::string_view name, std::string_view memPath) {
    allocate(asgl, {nrow, 1, 1}, name, memPath, Kind::Sgl1d);
}

void ALLOCATE_SGL2D(Ptr<float, 2>& asgl, int32_t ncol, int32_t nrow, std::string_view name,
                    std::string_view memPath) {
    allocate(asgl, {ncol, nrow, 1}, name, memPath, Kind::Sgl2d);
}

void ALLOCATE_SGL3D(Ptr<float, 3>& asgl, int32_t ncls, int32_t nrow, int32_t nlay, std::string_view name,
                    std::string_view memPath) {
    allocate(asgl, {ncls, nrow, nlay}, name, memPath, Kind::Sgl3d);
}

// --- Check-in ---------------------------------------------------------------

namespace {

// Both check-in functions come through here. The entry is made to observe the caller's block, so
// values written through either are seen by both, and no count is raised.
template <class T>
void checkin(const Ptr<T, 1>& array, std::string_view name, std::string_view memPath, std::string_view name2,
             std::string_view memPath2, Kind kind) {
    checkLengths(name, memPath);
    const auto block = MEMORYTYPEMODULE::PtrAccess::block(array);
    if (!block) {
        // A reference whose storage was released is reported under the name and path it carries,
        // while one that refers to nothing is reported under the name given for the check-in.
        if (array.released()) {
            MEMORYTYPEMODULE::releasedReference(array.name(), array.path());
        } else {
            ERRORLOGMOD::setMessageText("Programming error in memory manager. Variable '" + FIXEDTEXT::trimRight(name) +
                                        "' in '" + FIXEDTEXT::trimRight(memPath) +
                                        "' cannot be checked in: the array refers to no storage.");
        }
        return;
    }
    // Type text and item count come from the block, not from the caller: five doubles give "DOUBLE
    // (5)" and 5.
    MEMORYTYPE* entry = registerEntry(name, memPath, kind, typeText(typeWord(kind), 1, block->extents),
                                      block->extents[0]);
    MEMORYTYPEMODULE::observeStorage(*entry, block);
    // Marks the storage as not the entry's own. The associated name and path stored next are what
    // storageFor reports once that storage has been released.
    entry->master = false;
    entry->mastername.assign(name2);
    entry->masterPath.assign(memPath2);
}

}  // namespace

void CHECKIN_INT1D(const Ptr<int32_t, 1>& aint, std::string_view name, std::string_view memPath,
                   std::string_view name2, std::string_view memPath2) {
    checkin(aint, name, memPath, name2, memPath2, Kind::Int1d);
}

void CHECKIN_DBL1D(const Ptr<double, 1>& adbl, std::string_view name, std::string_view memPath,
                   std::string_view name2, std::string_view memPath2) {
    checkin(adbl, name, memPath, name2, memPath2, Kind::Dbl1d);
}

// --- Clean-up and storage ---------------------------------------------------

void MEM_DA() {
    const int32_t count = MEMORYLISTMODULE::COUNT(g_registry.memorylist);
    for (int32_t position = 1; position <= count; ++position) {
        delete MEMORYLISTMODULE::GET(g_registry.memorylist, position);
    }
    // The nodes and the index still hold pointers to the deleted entries, so both are emptied
    // before anything can search them again.
    MEMORYLISTMODULE::CLEAR(g_registry.memorylist);
    g_registry.index.clear();
}

void ALLOCATE_ERROR(std::string_view varname, std::string_view memPath, int32_t istat, int64_t isize) {
    // Copied before the next statement replaces the shared message text, which would otherwise
    // lose the system's part.
    const std::string systemText(FIXEDTEXT::trimmedBothView(ERRORLOGMOD::messageText()));
    ERRORLOGMOD::setMessageText("Error trying to allocate memory. Path '" + FIXEDTEXT::trimRight(memPath) +
                                "' variable name '" + FIXEDTEXT::trimRight(varname) + "' size '" +
                                std::to_string(isize) + "'. Error message is '" + systemText +
                                "'. Status code is " + std::to_string(istat) + ".");
}

// For example 16 characters, 1 logical, 10 integers and 5 reals give 16 + 4 + 40 + 40 = 100 bytes.
// The counts outlive MEM_DA, so the result does too.
double storedBytes() {
    return static_cast<double>(g_registry.characterCount) + 4.0 * static_cast<double>(g_registry.logicalCount) +
           4.0 * static_cast<double>(g_registry.integerCount) + 8.0 * static_cast<double>(g_registry.realCount);
}

// The limit applies to a single request, not to the sum of all. A limit of 0 refuses every request
// for at least one item but lets an empty array pass.
void setStorageLimit(int64_t bytes) {
    g_registry.storageLimit = bytes < 0 ? std::numeric_limits<int64_t>::max() : bytes;
}

// MEM_DA leaves the counts, print option and limit alone, so they are set back here; a storage
// limit has to be set again after a reset.
void reset() {
    MEM_DA();
    g_registry.memtab.reset();
    g_registry.characterCount = 0;
    g_registry.logicalCount = 0;
    g_registry.integerCount = 0;
    g_registry.realCount = 0;
    g_registry.iprmem = 0;
    g_registry.storageLimit = std::numeric_limits<int64_t>::max();
}

}  // namespace MEMORYMANAGERMODULE

namespace MEMORY {

// The set handlers are reset while the registry entries still exist; the second call then destroys
// the entries.
void reset() {
    MEMORYSETHANDLERMODULE::reset();
    MEMORYMANAGERMODULE::reset();
    INPUTOUTPUTMODULE::reset();
}

}  // namespace MEMORY

// Names the reset of the whole subsystem, not the narrower one of the registry alone.
VELDRA_SUBSYSTEM(memory, MEMORY::reset)
