// Registry entries of the memory registry and the storage they refer to.
//
// A registry entry (MEMORYTYPE) describes one registered variable: its
// name, memory path, type text and item count, and the storage it refers to.
// An entry either owns its storage (owner flag true: the registry obtained
// it) or only refers to storage that belongs elsewhere (a checked-in array,
// a variable that shares another's storage).
//
// Storage is held so that the sanitizers can check it and no reference can
// dangle: an owning entry holds its storage block, every other reference
// (an entry that does not own, and every Ptr the registry hands to a caller)
// only observes it. When the owner releases the storage, those references
// notice: they report that they are no longer associated, and the registry
// refuses to work through them with a message in the shared message text.
// A caller's own arrays (made with Ptr::make, or the unregistered copy of a
// copy operation) are owned by that Ptr and released with it.
//
// Arrays are stored in Fortran order (first index fastest) with the lower
// bound 1 in every dimension.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "memoryhelper.h"

namespace TABLEMODULE {
struct TABLETYPE;
}

namespace MEMORYTYPEMODULE {

// A blank-padded text of fixed length N.
template <size_t N>
struct FixedField {
    std::array<char, N> chars;
    FixedField() { chars.fill(' '); }
    explicit FixedField(std::string_view text) { assign(text); }
    void assign(std::string_view text) {
        const size_t n = text.size() < N ? text.size() : N;
        std::memcpy(chars.data(), text.data(), n);
        std::memset(chars.data() + n, ' ', N - n);
    }
    // The text without trailing blanks.
    std::string_view trimmed() const {
        size_t end = N;
        while (end > 0 && chars[end - 1] == ' ') --end;
        return {chars.data(), end};
    }
    // The whole field.
    std::string str() const { return std::string(chars.data(), N); }
};

// What a registered variable is.
enum class Kind : uint8_t {
    None,
    Logical,
    Int,
    Dbl,
    Sgl,
    Int1d,
    Int2d,
    Int3d,
    Dbl1d,
    Dbl2d,
    Dbl3d,
    Sgl1d,
    Sgl2d,
    Sgl3d,
    Str,
    Str1d,
};

// Rank of a kind: 0 for scalars, 1 to 3 for arrays, -1 for strings and None.
int32_t rankOf(Kind kind);
// "a rank-2 double array", "an integer scalar", ... for messages.
std::string describe(Kind kind);

struct MEMORYTYPE;

// The storage of one variable: its extents and, for the registry, who
// refers to it.
struct BlockBase {
    std::array<int32_t, 3> extents{1, 1, 1};
    int32_t rank = 0;
    int64_t size = 0;          // number of values
    MEMORYTYPE* owner = nullptr;  // the registry entry that owns it, if any
    int32_t borrowers = 0;        // registry entries that refer to it without owning it
    virtual ~BlockBase() = default;
};

template <class T>
struct Block : BlockBase {
    T single{};                 // the value of a block of at most one value
    std::unique_ptr<T[]> many;  // the values of a larger block
    T* data() { return size <= 1 ? &single : many.get(); }
};

// Obtains a block of the given rank and extents (values 0); an empty pointer
// when the storage cannot be had.
template <class T>
std::shared_ptr<Block<T>> makeBlock(int32_t rank, const std::array<int32_t, 3>& extents, int64_t size) {
    try {
        auto block = std::make_shared<Block<T>>();
        block->rank = rank;
        block->extents = extents;
        block->size = size;
        if (size > 1) block->many = std::make_unique<T[]>(static_cast<size_t>(size));
        return block;
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const std::length_error&) {
        return {};
    }
}

// A programming error in the use of a Ptr (an index outside the array, an
// element of a reference that refers to nothing): the line goes to the
// protocol and the console and the program ends with exit code 1.
[[noreturn]] void badAccess(std::string_view name, std::string_view path, std::string_view what);
// Composes the message of a reference used after its storage was released.
void releasedReference(std::string_view name, std::string_view path);

struct PtrAccess;

// A caller's reference to a variable's storage (the Fortran pointer of the
// registry's interface): a scalar (Rank 0) or an array of rank 1 to 3 of
// T (bool, int32_t, double, float). A Ptr that the registry fills observes
// storage the registry owns; Ptr::make gives an array the Ptr owns itself.
// A copy of a Ptr refers to the same storage but never owns it.
template <class T, int Rank>
class Ptr {
    static_assert(Rank >= 0 && Rank <= 3, "a registry variable has rank 0 to 3");

  public:
    Ptr() = default;
    Ptr(const Ptr& other) : ref_(other.ref_), set_(other.set_), name_(other.name_), path_(other.path_) {}
    Ptr& operator=(const Ptr& other) {
        if (this != &other) {
            own_.reset();
            ref_ = other.ref_;
            set_ = other.set_;
            name_ = other.name_;
            path_ = other.path_;
        }
        return *this;
    }
    Ptr(Ptr&&) noexcept = default;
    Ptr& operator=(Ptr&&) noexcept = default;

    // An array of this reference's own with the given extents (values 0),
    // not registered; released with the Ptr. Negative extents count as 0.
    template <class... Extents>
    static Ptr make(Extents... extents) {
        static_assert(sizeof...(Extents) == static_cast<size_t>(Rank), "one extent per dimension");
        std::array<int32_t, 3> e{1, 1, 1};
        int64_t size = 1;
        int32_t d = 0;
        ((e[static_cast<size_t>(d++)] = extents < 0 ? 0 : static_cast<int32_t>(extents)), ...);
        for (int32_t k = 0; k < Rank; ++k) size *= e[static_cast<size_t>(k)];
        Ptr p;
        p.own_ = makeBlock<T>(Rank, e, size);
        if (!p.own_) badAccess("", "", "no storage for an array of " + std::to_string(size) + " values");
        p.ref_ = p.own_;
        p.set_ = true;
        return p;
    }

    // True when the reference refers to storage that still exists.
    bool associated() const { return set_ && !ref_.expired(); }
    // True when the reference was set but its storage has been released.
    bool released() const { return set_ && ref_.expired(); }
    // True when this reference owns its storage (Ptr::make, unregistered copy).
    bool ownsStorage() const { return own_ != nullptr; }
    // Extent of dimension dim (1 to Rank); 0 when not associated.
    int32_t extent(int32_t dim) const {
        const auto block = ref_.lock();
        if (!block || dim < 1 || dim > Rank) return 0;
        return block->extents[static_cast<size_t>(dim - 1)];
    }
    // Number of values; 0 when not associated.
    int64_t size() const {
        const auto block = ref_.lock();
        return block ? block->size : 0;
    }
    // The values in Fortran order; empty when not associated (a released
    // reference also composes its message). Valid until the storage is
    // released.
    std::span<T> values() const {
        const auto block = ref_.lock();
        if (!block) {
            if (set_) releasedReference(name_.trimmed(), path_.trimmed());
            return {};
        }
        return {block->data(), static_cast<size_t>(block->size)};
    }
    // Element access with 1-based indices inside the extents.
    template <class... Indices>
    T& operator()(Indices... indices) const {
        static_assert(sizeof...(Indices) == static_cast<size_t>(Rank) || (Rank == 0 && sizeof...(Indices) == 0),
                      "one index per dimension");
        const auto block = ref_.lock();
        if (!block) badAccess(name_.trimmed(), path_.trimmed(), set_ ? "used after its storage was released" : "refers to no storage");
        const std::array<int64_t, sizeof...(Indices) + 1> index{static_cast<int64_t>(indices)..., 0};
        int64_t offset = 0;
        int64_t stride = 1;
        for (size_t k = 0; k < sizeof...(Indices); ++k) {
            const int64_t e = block->extents[k];
            if (index[k] < 1 || index[k] > e) badAccess(name_.trimmed(), path_.trimmed(), "index outside the array");
            offset += (index[k] - 1) * stride;
            stride *= e;
        }
        if (block->size < 1) badAccess(name_.trimmed(), path_.trimmed(), "index outside the array");
        return block->data()[offset];
    }
    // The scalar (Rank 0).
    T& operator*() const { return (*this)(); }
    // Empties the reference; storage it owns is released.
    void reset() { *this = Ptr{}; }
    // The variable named in messages about this reference.
    std::string_view name() const { return name_.trimmed(); }
    std::string_view path() const { return path_.trimmed(); }

  private:
    friend struct PtrAccess;
    std::shared_ptr<Block<T>> own_;  // set only for storage this reference owns
    std::weak_ptr<Block<T>> ref_;
    bool set_ = false;
    FixedField<MEMORYHELPERMODULE::LENVARNAME> name_;
    FixedField<MEMORYHELPERMODULE::LENMEMPATH> path_;
};

// The registry's access to the inside of a Ptr.
struct PtrAccess {
    template <class T, int Rank>
    static std::shared_ptr<Block<T>> block(const Ptr<T, Rank>& p) {
        return p.ref_.lock();
    }
    template <class T, int Rank>
    static bool owns(const Ptr<T, Rank>& p) {
        return p.own_ != nullptr;
    }
    // Lets the reference observe the block, labelled with the variable; a
    // reference that owns this very block keeps owning it.
    template <class T, int Rank>
    static void point(Ptr<T, Rank>& p, const std::shared_ptr<Block<T>>& block, std::string_view name,
                      std::string_view path) {
        if (p.own_ != block) p.own_.reset();
        p.ref_ = block;
        p.set_ = true;
        p.name_.assign(name);
        p.path_.assign(path);
    }
    // Lets the reference own the block.
    template <class T, int Rank>
    static void own(Ptr<T, Rank>& p, std::shared_ptr<Block<T>> block, std::string_view name, std::string_view path) {
        point(p, block, name, path);
        p.own_ = std::move(block);
    }
    template <class T, int Rank>
    static void empty(Ptr<T, Rank>& p) {
        p = Ptr<T, Rank>{};
    }
};

// One registered variable.
struct MEMORYTYPE {
    FixedField<MEMORYHELPERMODULE::LENVARNAME> name;
    FixedField<MEMORYHELPERMODULE::LENVARNAME> mastername{"none"};  // associated name
    FixedField<MEMORYHELPERMODULE::LENMEMPATH> path;
    FixedField<MEMORYHELPERMODULE::LENMEMPATH> masterPath{"none"};  // associated path
    FixedField<MEMORYHELPERMODULE::LENMEMTYPE> memtype;              // type text
    int32_t nrealloc = 0;         // reallocations
    int32_t isize = 0;            // values (characters for strings)
    int32_t setHandlerIdx = 0;    // set handler, 0 for none
    bool master = true;           // owner flag
    Kind kind = Kind::None;       // what the variable is
    // The storage reference (at most one is set): held when the entry owns
    // the storage, observed otherwise. Strings have none.
    std::shared_ptr<BlockBase> owned;
    std::weak_ptr<BlockBase> observed;
    bool observing = false;  // observed was set (and may have been released since)

    MEMORYTYPE() = default;
    MEMORYTYPE(const MEMORYTYPE&) = delete;
    MEMORYTYPE& operator=(const MEMORYTYPE&) = delete;
    // Lets go of the storage reference.
    ~MEMORYTYPE();
};

// The storage the entry refers to, when it is set and still exists.
std::shared_ptr<BlockBase> storageOf(const MEMORYTYPE& entry);
// True when the entry's reference was set to storage that no longer exists
// (its owner released it).
bool storageReleased(const MEMORYTYPE& entry);
// Lets the entry own the block (the owner flag is set by the caller).
void holdStorage(MEMORYTYPE& entry, std::shared_ptr<BlockBase> block);
// Lets the entry refer to the block without owning it.
void observeStorage(MEMORYTYPE& entry, const std::shared_ptr<BlockBase>& block);
// Empties the entry's reference; storage it owns is released.
void dropStorage(MEMORYTYPE& entry);

// Adds the entry's row to the detailed usage table: memory path, variable
// name, data type (the type text up to " (", at most 16 characters), item
// count, and the associated variable ("--" for an owner).
void TABLE_ENTRY(const MEMORYTYPE& entry, TABLEMODULE::TABLETYPE& table);
// True when a storage reference of the entry is set and its storage exists.
bool MT_ASSOCIATED(const MEMORYTYPE& entry);

}  // namespace MEMORYTYPEMODULE
