// Memory store of the engine: named arrays under 8-character names in a
// catalogue, kept in a compacting word pool taken from the work area (or in
// array slots when the pool is full), with typed section and whole-array
// access, the binary array file and the direct-access record files.
//
// Arrays are passed around by catalogue index (1-based). An index-based
// access always follows an array wherever compaction moves it; a word
// address taken with MEMADR locks the array and stays valid until the block
// that took it closes (and every other lock on the array is released); so
// does a typed view of a locked array (see "Typed views for kernels").
//
// The store is built in one file per topic behind this header:
// memory_catalogue.cpp (catalogue, definition, addressing, compaction),
// memory_access.cpp (element, section and whole-array access),
// memory_view.cpp (typed views for kernels),
// memory_arrayfile.cpp, memory_recordfile.cpp, memory_listing.cpp
// (catalogue queries, listing, array copy), memory_textform.cpp (text form,
// text blocks, text array files) and memory_tempsave.cpp; the helpers they
// share are declared in memory_internal.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace MEMORYMOD {

// Element type codes of the type-and-length field.
enum TypeCode : int32_t {
    kUntyped = 0,
    kCharacter = 1,
    kLogical = 2,
    kInteger = 3,
    kReal = 4,
    kDouble = 5,
};
constexpr int32_t kTypeFactor = 100000;

// Logical elements are 4-byte words (0 false, non-zero true).
using LogicalWord = int32_t;

// One catalogue entry: ten 32-bit integers.
struct CatalogueEntry {
    std::array<int32_t, 2> name{};  // packed name; both 0 marks a free entry
    int32_t start = 0;              // index of the first word counted from pool word 1
    int32_t typeLength = 0;         // type code * 100000 + element length
    int32_t d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    int32_t size = 0;   // words reserved (slot arrays: words + 1)
    int32_t state = 0;  // 0 movable, -1 locked, above 0 the array slot

    bool isFree() const { return name[0] == 0 && name[1] == 0; }
    int32_t typeCode() const { return typeLength / kTypeFactor; }
    int32_t elementLength() const { return typeLength % kTypeFactor; }
    bool inPool() const { return state <= 0; }
    // Sets every field but the name.
    void setShape(int32_t first, int32_t typeAndLength, int32_t e1, int32_t e2, int32_t e3, int32_t e4,
                  int32_t words, int32_t how);
    // The name unpacked, 8 characters.
    std::string nameText() const;
    // Number of elements: d1 times each of d2 to d4 that is 1 or more.
    int64_t elementCount() const;
    int64_t byteCount() const { return elementCount() * elementLength(); }
};
static_assert(sizeof(CatalogueEntry) == 10 * sizeof(int32_t));

// One record of the lock list.
struct LockRecord {
    int32_t index = 0;               // catalogue index
    int32_t level = 0;               // block level at which the lock was taken
    std::array<int32_t, 2> block{};  // that block's packed name
};

// Sizes of the store: the engine's, or the tool box's smaller catalogue
// (which also writes whole-array files in the narrow header layout).
struct Capacities {
    int32_t entries = 2010;
    int32_t locks = 300;
    bool announceFullCatalogue = true;  // console lines before "too many fields"
    bool wideHeaders = true;            // whole-array files in the wide header layout
};
constexpr Capacities kEngineCapacities{2010, 300, true, true};
constexpr Capacities kToolboxCapacities{1536, 250, false, false};

using PackedName = std::array<int32_t, 2>;

struct Store {
    Capacities capacities = kEngineCapacities;
    std::vector<CatalogueEntry> entries;  // index 0 unused
    bool closed = true;
    bool zeroFill = false;   // set by callers around a definition that must start as zeros
    int64_t poolBase = 0;    // word address of pool word 1
    int32_t poolSize = 0;    // words of the pool
    int64_t poolTop = 1;     // first pool word above all pool arrays
    int32_t lockedTop = 1;   // every locked pool array ends below it
    int32_t entryCount = 0;  // highest index taken since opening
    int32_t peakEntryCount = 0;
    int64_t peakPoolTop = 0;
    // The pool words below which the pages have been offered to the cores
    // for their first write as the pool grew (see MEMDF); the pages above
    // it are fresh. On one core, and for stretches under a megabyte, the
    // offer touches nothing and the top moves on all the same.
    int64_t touchedTop = 1;
    std::array<PackedName, 7> history{};  // last seven names looked up, oldest first
    int32_t historyCount = 0;
    std::vector<LockRecord> locks;
    std::string openDate = "00.00.0000";   // dd.mm.yyyy
    std::string openTime = "00:00:00:00";  // hh:mm:ss:hh
    std::vector<int32_t> order;            // compaction scratch, sized once
    // Beside the catalogue, so that neither a lookup nor a definition scans
    // it: the catalogue index of every name taken (packed name as one
    // number), and one bit per entry 1 to the entry count that is free.
    std::unordered_map<uint64_t, int32_t> nameIndex;
    std::vector<uint64_t> freeEntries;
    // True while the pool top is the end of the highest pool array (or 1
    // without any); false after the top was moved otherwise.
    bool poolTopExact = true;
};

Store& store();
// Returns the store to its start state with the given capacities (tests;
// the tool box calls it with its own capacities before opening the store).
void configure(const Capacities& capacities);
// Returns the store to its start state with its present capacities (tests).
void reset();

// Entry of a catalogue index 1..capacity (no check). Its name changes only
// through setName, which keeps the name index beside the catalogue.
CatalogueEntry& entry(int32_t index);
// Gives entry index (1..capacity) the packed name; {0, 0} frees it.
void setName(int32_t index, const PackedName& name);
// True for 1 <= index <= capacity.
bool validIndex(int32_t index);
// Packs an 8-character name (cut or blank-padded).
PackedName packName(std::string_view name);
// The name history as the fourteen values of the "last refnr-calls" lines.
std::array<int32_t, 14> historyValues();
// The program's own pool as pool words 1..pool size.
std::span<int64_t> pool();
// The storage of an array: its reserved words, from its first byte.
std::span<std::byte> storage(int32_t index);
// Word address of word 1 of an array (valid until the next compaction
// unless the array is locked).
int64_t arrayAddress(int32_t index);
// Number of entries taken whose name is set.
int32_t definedCount();

}  // namespace MEMORYMOD

// ---------------------------------------------------------------------------
// Catalogue, definition, addressing and compaction.

// Opens the store over words - 1 pool words taken from the work area.
void MEMOPN(int32_t words, int32_t& status);
// Closes the store.
void MEMCLS(int32_t& status);
// Catalogue index of the name, 0 if none (recorded in the name history).
int32_t MEMNR(std::string_view name);
// Defines an array; the same name and shape returns the existing array.
void MEMDEF(std::string_view name, int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t d3,
            int32_t d4, int32_t& index, int32_t& status);
void MEMDF(std::span<int64_t> pool, std::string_view name, int32_t type, int32_t length, int32_t d1,
           int32_t d2, int32_t d3, int32_t d4, int32_t& index, int32_t& status);
// Fills the shape of an entry whose name the caller has set, at start.
void MEMINT(std::string_view name, std::span<int64_t> pool, int32_t index, int32_t start, int32_t words,
            int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t d3, int32_t d4);
// Deletes an array by index.
void MEMDEL(int32_t index, int32_t& status);
void MEMDL(int32_t index);
// Locks an array, records the lock in the innermost block and returns the
// word address of its first word.
void MEMADR(std::string_view name, int64_t& address, int32_t& status);
void MEMADU(std::span<int64_t> pool, std::string_view name, int64_t& address, int32_t& status);
// The locked top recomputed from the catalogue.
int32_t MEMADRSTA();
void MEMADRSTU(int32_t& lockedTop);
// Compacts the pool and sets the pool top.
void MEMROI(std::span<int64_t> pool, int32_t& status);

// ---------------------------------------------------------------------------
// Element and section access. A form of n dimensions takes n pairs of
// inclusive 1-based bounds; read forms fill the buffer, write forms the
// array. Bytes are copied as stored; an untyped array takes the type of its
// first typed access.

// Transfer core: direction 2 writes the buffer into the array, any other
// value reads. bounds = lo1, hi1, lo2, hi2, lo3, hi3, lo4, hi4.
void MEMRWP(std::span<int64_t> pool, std::span<std::byte> buffer, int32_t index, int32_t direction,
            int32_t type, const std::array<int32_t, 8>& bounds, int32_t dimensions, int32_t& status);

// Byte copies of a count of bytes, 4-byte words and 8-byte words: the base
// layer's MOVATB, MOVATB4 and MOVATB8 (overlapping ranges allowed).
void MEMATB(const void* source, void* target, int64_t count);
void MEMATB4(const void* source, void* target, int64_t count);
void MEMATB8(const void* source, void* target, int64_t count);

#define VELDRA_MEM_SECTION_FORMS(READ, WRITE, T)                                                         \
    void READ##1(int32_t index, std::span<T> buffer, int32_t lo1, int32_t hi1, int32_t & status);        \
    void READ##2(int32_t index, std::span<T> buffer, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2, \
                 int32_t & status);                                                                      \
    void READ##3(int32_t index, std::span<T> buffer, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2, \
                 int32_t lo3, int32_t hi3, int32_t & status);                                            \
    void READ##4(int32_t index, std::span<T> buffer, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2, \
                 int32_t lo3, int32_t hi3, int32_t lo4, int32_t hi4, int32_t & status);                  \
    void WRITE##1(int32_t index, std::span<const T> buffer, int32_t lo1, int32_t hi1, int32_t & status); \
    void WRITE##2(int32_t index, std::span<const T> buffer, int32_t lo1, int32_t hi1, int32_t lo2,       \
                  int32_t hi2, int32_t & status);                                                        \
    void WRITE##3(int32_t index, std::span<const T> buffer, int32_t lo1, int32_t hi1, int32_t lo2,       \
                  int32_t hi2, int32_t lo3, int32_t hi3, int32_t & status);                              \
    void WRITE##4(int32_t index, std::span<const T> buffer, int32_t lo1, int32_t hi1, int32_t lo2,       \
                  int32_t hi2, int32_t lo3, int32_t hi3, int32_t lo4, int32_t hi4, int32_t & status);

VELDRA_MEM_SECTION_FORMS(MEMRI, MEMWI, int32_t)
VELDRA_MEM_SECTION_FORMS(MEMRR, MEMWR, float)
VELDRA_MEM_SECTION_FORMS(MEMRD, MEMWD, double)
VELDRA_MEM_SECTION_FORMS(MEMRL, MEMWL, MEMORYMOD::LogicalWord)
#undef VELDRA_MEM_SECTION_FORMS

// Character forms: a read fills the whole text with blanks and copies at
// most its length; a write takes the first m characters of the text
// (blank-padded when it is shorter).
void MEMRC1(int32_t index, std::string& text, int32_t lo1, int32_t hi1, int32_t& status);
void MEMRC2(int32_t index, std::string& text, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
            int32_t& status);
void MEMRC3(int32_t index, std::string& text, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2, int32_t lo3,
            int32_t hi3, int32_t& status);
void MEMRC4(int32_t index, std::string& text, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2, int32_t lo3,
            int32_t hi3, int32_t lo4, int32_t hi4, int32_t& status);
void MEMWC1(int32_t index, std::string_view text, int32_t lo1, int32_t hi1, int32_t& status);
void MEMWC2(int32_t index, std::string_view text, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
            int32_t& status);
void MEMWC3(int32_t index, std::string_view text, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
            int32_t lo3, int32_t hi3, int32_t& status);
void MEMWC4(int32_t index, std::string_view text, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
            int32_t lo3, int32_t hi3, int32_t lo4, int32_t hi4, int32_t& status);

// ---------------------------------------------------------------------------
// Whole-array transfer.

// Untyped core: direction 1 reads the array into the buffer, 2 writes the
// buffer into the array, any other value moves nothing.
void MEMRW(std::span<int64_t> pool, std::span<std::byte> buffer, int32_t index, int32_t direction,
           int32_t type, int32_t& status);

void MEMRDI(int32_t index, std::span<int32_t> buffer, int32_t& status);
void MEMRDR(int32_t index, std::span<float> buffer, int32_t& status);
void MEMRDD(int32_t index, std::span<double> buffer, int32_t& status);
void MEMRDL(int32_t index, std::span<MEMORYMOD::LogicalWord> buffer, int32_t& status);
// Copies min(m, text length) characters; the rest of the text stays.
void MEMRDC(int32_t index, std::string& text, int32_t& status);
void MEMWTI(int32_t index, std::span<const int32_t> buffer, int32_t& status);
void MEMWTR(int32_t index, std::span<const float> buffer, int32_t& status);
void MEMWTD(int32_t index, std::span<const double> buffer, int32_t& status);
void MEMWTL(int32_t index, std::span<const MEMORYMOD::LogicalWord> buffer, int32_t& status);
void MEMWTC(int32_t index, std::string_view text, int32_t& status);

// ---------------------------------------------------------------------------
// Typed views for kernels.
//
// Kernels (assembly, solvers, transport, particle steps, the build phase)
// read and write a named array in place through a std::span of its
// elements instead of copying it out and back or computing word addresses:
//
//     AREABOPN("trakln", status);
//     auto heads = MEMORYMOD::lockView<double>("heads", status);
//     auto zones = MEMORYMOD::lockView<const int32_t>("zones", status);
//     if (status == 0) for (size_t v = 0; v < heads.size(); ++v) heads[v] += ...;
//     AREABCLS("trakln", status);
//
// Lifetime: a view is valid while its array is locked, that is from the
// lock (lockView, or MEMADR) until the work-area block that took it closes
// (AREABCLS; closing an outer block closes the inner ones). Compaction never
// moves a locked array (a definition that fills the pool, MEMROI, another
// lock), and an array held in an array slot never moves at all. Deleting or
// redefining the array ends its views as well. Elements are in storage
// order, the first index fastest; element (i1, i2) of an array of extents
// d1 x d2 is view[(i1 - 1) + d1 * (i2 - 1)].
//
// Element types: int16_t and int32_t (integer arrays of element length 2
// and 4), float (real), double (double precision) and MEMORYMOD::Logical
// (logical arrays of 4-byte words, viewed as LogicalWord); a const type
// gives a read-only view. The array must hold exactly that type and length:
// an untyped array takes the type of the view (as of its first typed
// access), any other mismatch is refused with a message and a positive
// status (REFOPN 40 with the name history, traceback "memview") and an
// empty view, never a view of the wrong elements. A view of an array that
// is not locked is refused the same way (REFOPN 98, "memview").
//
// A failure stays: a view asked for with a positive status is empty and
// leaves the status as it is, so that a chain of look-ups on one status
// ends with the first failure (and its message), never with a later
// success. Kernels bind the arrays of their step through a Binding (below),
// which also gives the extents of what it bound.

namespace MEMORYMOD {

// Element type of a view: the span's element, the type code and the element
// length an array must have.
template <class T>
struct ViewElement;
template <class V, int32_t Type, int32_t Length>
struct ViewKind {
    using value = V;
    static constexpr int32_t type = Type, length = Length;
};
template <>
struct ViewElement<int16_t> : ViewKind<int16_t, kInteger, 2> {};
template <>
struct ViewElement<int32_t> : ViewKind<int32_t, kInteger, 4> {};
template <>
struct ViewElement<float> : ViewKind<float, kReal, 4> {};
template <>
struct ViewElement<double> : ViewKind<double, kDouble, 8> {};
// Tag of a view of a logical array (LogicalWord elements).
struct Logical;
template <>
struct ViewElement<Logical> : ViewKind<LogicalWord, kLogical, 4> {};
template <class T>
struct ViewElement<const T> : ViewElement<T> {
    using value = const typename ViewElement<T>::value;
};

// The bytes of the elements of a locked array of the type and length
// (checked as described above; empty after a refusal).
std::span<std::byte> viewBytes(int32_t index, int32_t type, int32_t length, int32_t& status);
// Checks the named array as viewBytes does, locks it in the innermost block
// as MEMADR does, and returns the bytes of its elements. A name that the
// catalogue lacks is MEMADR's message 96.
std::span<std::byte> lockViewBytes(std::string_view name, int32_t type, int32_t length, int32_t& status);

// The elements of a view in the bytes of its array.
template <class T>
std::span<typename ViewElement<T>::value> viewOf(std::span<std::byte> bytes) {
    using E = ViewElement<T>;
    return {reinterpret_cast<typename E::value*>(bytes.data()), bytes.size() / E::length};
}

// View of the elements of the array of the catalogue index, which must be
// locked already.
template <class T>
std::span<typename ViewElement<T>::value> view(int32_t index, int32_t& status) {
    return viewOf<T>(viewBytes(index, ViewElement<T>::type, ViewElement<T>::length, status));
}

// Locks the named array in the innermost open block and returns the view of
// its elements, valid until that block closes.
template <class T>
std::span<typename ViewElement<T>::value> lockView(std::string_view name, int32_t& status) {
    return viewOf<T>(lockViewBytes(name, ViewElement<T>::type, ViewElement<T>::length, status));
}

// Extents d1 to d4 of an array (0 for a dimension it does not have).
using Extents = std::array<int32_t, 4>;

// The arrays of one kernel step, bound at once:
//
//     AREABOPN("sovcrb", status);
//     MEMORYMOD::Binding bind(status);
//     auto head = bind.view<const double>(ARR::solh);
//     auto kf = bind.view<float>(ARR::pavkf);
//     auto leak = bind.optional<const float>(ARR::pavleak);   // empty when absent
//     const int32_t nvol = bind.extents(ARR::pavkf)[0];
//     if (!bind.ok()) { CATERR("sovcrb"); ...close the block and return }
//
// The binding writes into the caller's status and keeps the first failure
// (with its message): once a look-up failed, every later view is empty and
// no later success clears the status. Views live as long as the block in
// which they were taken (see above).
class Binding {
public:
    explicit Binding(int32_t& status) : status_(status) {}
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    // The locked view of a named array that must exist with elements of T.
    template <class T>
    std::span<typename ViewElement<T>::value> view(std::string_view name) {
        auto v = lockView<T>(name, status_);
        remember(name, static_cast<int64_t>(v.size()));
        return v;
    }
    // The same for an array that the step may go without: empty, and no
    // failure, when the catalogue lacks it; a wrong element type is still
    // a failure.
    template <class T>
    std::span<typename ViewElement<T>::value> optional(std::string_view name) {
        if (status_ > 0 || !present(name)) return {};
        return view<T>(name);
    }
    // The view when the condition holds, else an empty one.
    template <class T>
    std::span<typename ViewElement<T>::value> viewIf(bool condition, std::string_view name) {
        return condition ? view<T>(name) : std::span<typename ViewElement<T>::value>{};
    }
    // Extents of a named array that must exist (REFOPN 96 when it does not;
    // zeros after a failure).
    Extents extents(std::string_view name);
    // Checks that the bound view of the named array holds at least count
    // elements, a count that the step takes from elsewhere (the model's
    // counts, another array's extents): a shorter array is a failure
    // (REFOPN 150 with its name, its element count and the count needed),
    // never a read past its end. False after this or an earlier failure.
    template <class S>
    bool holds(std::string_view name, const S& view, int64_t count) {
        return holdsCount(name, static_cast<int64_t>(view.size()), count);
    }
    // The same for an array the step may go without: an empty view passes.
    template <class S>
    bool holdsIfBound(std::string_view name, const S& view, int64_t count) {
        return view.empty() ? ok() : holds(name, view, count);
    }
    // The same check for each of the named arrays that this binding bound
    // (an optional array that was absent, or one the step did not bind,
    // passes): count elements in each.
    bool eachHolds(int64_t count, std::initializer_list<std::string_view> names);
    // Keeps the failure of a check that the step made itself (its message
    // shown) as the binding's failure, unless an earlier one is kept.
    bool keep(int32_t failure) {
        if (failure > 0 && status_ <= 0) status_ = failure;
        return ok();
    }
    // True when the catalogue holds the named array.
    static bool present(std::string_view name);
    bool ok() const { return status_ <= 0; }
    int32_t status() const { return status_; }

private:
    bool holdsCount(std::string_view name, int64_t size, int64_t count);
    void remember(std::string_view name, int64_t size);
    int32_t& status_;
    // The names bound so far with the element counts of their views.
    std::vector<std::pair<std::string, int64_t>> bound_;
};

// ---------------------------------------------------------------------------
// Named arrays that a step copies out or in whole (rather than viewing them
// through a binding). Like a binding, these keep a failure before them: with
// a positive status they do nothing and leave it.

// Catalogue index of a named array that the step needs: 0 after an earlier
// failure, and 0 with REFOPN 96 (the array's name) when the catalogue lacks
// it. The store's operations by index take an index of 0 while the status
// is positive for such a failed look-up: they do nothing and leave the
// status (no second message), so that a chain of operations on one status,
// each with its index from required(), ends with the first failure.
int32_t required(std::string_view name, int32_t& status);
// Reads the named array whole into the first elements of the buffer. The
// array must exist (REFOPN 96) and hold at least count elements (REFOPN 150;
// count is what the step goes on to use) and at most the buffer's (REFOPN
// 40). False after a failure.
bool readNamed(std::string_view name, std::span<int32_t> buffer, int64_t count, int32_t& status);
bool readNamed(std::string_view name, std::span<float> buffer, int64_t count, int32_t& status);
bool readNamed(std::string_view name, std::span<double> buffer, int64_t count, int32_t& status);
// Writes the first elements of the buffer whole into the named array, which
// must exist (REFOPN 96) and hold no more elements than the buffer (REFOPN
// 40). False after a failure.
bool writeNamed(std::string_view name, std::span<const int32_t> buffer, int32_t& status);
bool writeNamed(std::string_view name, std::span<const float> buffer, int32_t& status);
bool writeNamed(std::string_view name, std::span<const double> buffer, int32_t& status);
// Copies the named source array into the named target (MEMCOP), both of
// which must exist. False after a failure.
bool copyNamed(std::string_view source, std::string_view target, int32_t& status);

// ---------------------------------------------------------------------------
// Look-up switch for tests.
//
// Every look-up of an array by name (MEMNR, MEMADR, typed views, a
// binding's views, extents and presence) passes through lookUp(). A test can
// record the names that these look-ups ask for, and can make one name look
// absent to them, as if its array had never been defined: MEMNR returns 0
// for it, MEMADR, lockView and a binding fail with the missing array's
// message (REFOPN 96). Definitions (MEMDEF) still see the array. No program
// sets the switch; a test clears it with clearLookupProbe().
struct LookupProbe {
    bool recording = false;
    std::vector<std::string> names;  // names asked for while recording, trimmed, each once
    std::vector<std::string> found;  // those of them that were in the catalogue when asked for
    std::string hidden;              // the name that looks absent (trimmed); empty: none
};
LookupProbe& lookupProbe();
void clearLookupProbe();
// Catalogue index of a packed name for a look-up by name, 0 if none (or
// hidden by the probe); recorded by the probe.
int32_t lookUp(const PackedName& name);

}  // namespace MEMORYMOD

// ---------------------------------------------------------------------------
// Array file: a header record and the array's bytes in 1024-byte records.

// Writes a whole array, found by name.
void MEMOUTB(std::string_view name, std::string_view file, int32_t& status);
// Writes a section of the array of the index under the given header name.
void MEMOUTB1(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, std::string_view file,
              int32_t& status);
void MEMOUTB2(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
              std::string_view file, int32_t& status);
void MEMOUTB3(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
              int32_t lo3, int32_t hi3, std::string_view file, int32_t& status);
void MEMOUTB4(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
              int32_t lo3, int32_t hi3, int32_t lo4, int32_t hi4, std::string_view file, int32_t& status);
// Reads an array file and defines the array it holds (replacing one of the
// same name); name receives the header's name (8 characters when empty). A
// file shorter than its header record and the array's records its header
// gives, or one that does not end with a whole record (bytes past its
// end), is refused with REFOPN 3169 (its size, the size its header gives,
// the file) and defines nothing; whole records after the array's are not
// read.
void MEMINB(std::string& name, std::string_view file, int32_t& status);

namespace MEMORYMOD {
// The 72-character header line of an array: wide layout (whole arrays) or
// narrow layout (sections).
std::string headerLine(std::string_view name, int32_t type, int32_t length,
                       const std::array<int32_t, 4>& extents, bool wide);
}  // namespace MEMORYMOD

// ---------------------------------------------------------------------------
// Direct-access record files of n values per logical record (hydrograph
// files). Every call opens the file and closes it again.

void MEMRECINI(std::string_view file, int32_t fill, int32_t n, int32_t first, int32_t last, int32_t& status);
void MEMRECINI(std::string_view file, float fill, int32_t n, int32_t first, int32_t last, int32_t& status);
void MEMRECIN8(std::string_view file, double fill, int32_t n, int32_t first, int32_t last, int32_t& status);
void MEMRECWT(std::string_view file, std::span<const int32_t> values, int32_t n, int32_t record,
              int32_t& status);
void MEMRECWT(std::string_view file, std::span<const float> values, int32_t n, int32_t record,
              int32_t& status);
void MEMRECRD(std::string_view file, std::span<int32_t> values, int32_t n, int32_t record, int32_t& status);
void MEMRECRD(std::string_view file, std::span<float> values, int32_t n, int32_t record, int32_t& status);
void MEMRECW8(std::string_view file, std::span<const double> values, int32_t n, int32_t record,
              int32_t& status);
void MEMRECR8(std::string_view file, std::span<double> values, int32_t n, int32_t record, int32_t& status);
// Number of whole logical records of n values of valueBytes bytes (4 or 8)
// that a record file holds in the layout in which the reads above take them
// (0 when the file cannot be inquired), so that a reader can check the
// counts it was given against the file before it reads.
int64_t MEMRECNUM(std::string_view file, int32_t n, int32_t valueBytes);

// ===========================================================================
// Catalogue queries and listing, array copy, text form of arrays, text
// blocks to arrays, text array files, file-form dispatch and temporary save
// ===========================================================================

// Element length and dimensions of an entry; an index outside the catalogue
// shows the name history (REFOPN 14).
void MEMDIM(int32_t index, int32_t& length, int32_t& d1, int32_t& d2, int32_t& d3, int32_t& d4,
            int32_t& status);
// The same without check and status.
void MEMDM(int32_t index, int32_t& length, int32_t& d1, int32_t& d2, int32_t& d3, int32_t& d4);
// Type code of an entry (REFOPN 12 for an index outside the catalogue).
void MEMTYP(int32_t index, int32_t& type, int32_t& status);
// The entry's 8-character name, blank for an index outside the catalogue.
void MEMNAM(int32_t index, std::string& name, int32_t& status);
// Index of the name in a catalogue array held by the caller (element k - 1
// is entry k), scanning entries 1 to the store's entry count; 0 if none.
void MEMN(std::span<const MEMORYMOD::CatalogueEntry> catalogue, std::string_view name, int32_t& index);
// Builds the listing "*memcat*" (one 72-character line per named array,
// sorted by name) from the store's catalogue.
void MEMCAT(int32_t& status);
// The same from a catalogue array held by the caller, sorted in place.
void MEMCT(std::span<MEMORYMOD::CatalogueEntry> catalogue, int32_t count, int32_t& status);
// Copies the source into the target (of its own length) with tabs expanded
// to the stops 9, 17, 25, ...
void MEMTAB(std::string_view source, std::string& target);

// Copies one array into another of the same element length and number of
// dimensions; the uncovered rest of the target becomes zero.
void MEMCOP(int32_t source, int32_t target, int32_t& status);

// Builds the text array textName (72-character lines: header line, column
// headers and value lines) of the array source, searching catalogue entries
// 1 to entries.
void MEMBT(int32_t entries, std::string_view source, std::string_view textName, int32_t& status);
// MEMBT over the whole catalogue.
void MEMBTC(std::string_view source, std::string_view textName, int32_t& status);
// Decodes the value lines of a text array into buffer (elements of the
// kind: 1 two-byte and 2 four-byte integers, 3 reals, 4 doubles, 5 one-byte
// and 6 four-byte logicals) and writes expected values into the target.
void MEMDEC(int32_t textIndex, int32_t targetIndex, std::span<std::byte> buffer, int32_t expected,
            int32_t kind, int32_t& status);

// Turns a text block (header line and value lines) into the array its
// header names and deletes the block; a damaged block leaves an existing
// array of that name as it was.
void MEMCTB(std::string_view blockName, int32_t& status);
// Turns a text block with a character header into a character array of its
// lines; name receives the header's name. Other blocks are left alone.
void MEMCTC(std::string& name, int32_t& status);

// Writes a named array to a file: an array file when the binary-dump switch
// is on, a text array file otherwise.
void MEMOUT(std::string_view name, std::string_view file, int32_t& status);
namespace MEMORYMOD {
// A named array and the file (a path) that MEMOUTS writes it to.
struct ArrayFileTarget {
    std::string_view name;
    std::string_view path;
};
}  // namespace MEMORYMOD
// MEMOUT for each array of the list in turn, written(k) called once file k
// is in place (false from it ends the list); the list ends at the first
// failure too, the files before it in place and none after it touched. Array
// files of whole arrays go side by side on the cores, each from the array's
// own words, and are put in place in the order of the list.
void MEMOUTS(std::span<const MEMORYMOD::ArrayFileTarget> files, const std::function<bool(size_t k)>& written,
             int32_t& status);
// Reads an array file or a text file and defines the array it holds; name
// receives its name ("*input*" for a plain text file).
void MEMIN(std::string& name, std::string_view file, int32_t& status);
// The name under which MEMIN would define the array of a file, read from
// the file's header without loading it ("*input*" for a plain text file);
// a file from which MEMIN would load no array shows REFOPN 88.
void MEMINNAM(std::string& name, std::string_view file, int32_t& status);
// Text array file writer and reader.
void MEMOUTA(std::string_view name, std::string_view file, int32_t& status);
void MEMINA(std::string& name, std::string_view file, int32_t& status);

// Puts an array aside as an array file named after it in the temporary
// folder, and brings it back (deleting the file).
void MEMSAVE(std::string_view name, int32_t& status);
void MEMLOAD(std::string& name, int32_t& status);

namespace MEMORYMOD {
// True when the line (72 characters) is a header line: "*" in column 1, a
// blank in column 11, points in 53 and 56, colons in 64, 67 and 70.
bool isHeaderLine(std::string_view line);
// Element length and d1 to d4 of a header line, narrow layout when column
// 49 is blank; false when a field is not a number.
bool headerNumbers(std::string_view line, int32_t& length, std::array<int32_t, 4>& extents);
// Kind of the text form of a type code and element length (0 none).
int32_t textKind(int32_t type, int32_t length);
// A number in the 13-column general form of the text form.
std::string generalNumber(double value);
// What the header of an array file (either form) says: it describes an
// array of the store (a name the store holds, a type, an element length
// and extents), it is damaged (a header line, or the binary form's header
// record, that describes none), or the file holds no header at all (a
// plain text, a file of other bytes) or cannot be read, which MEMIN tells.
enum class ArrayHeader { Sound, Damaged, Other };
ArrayHeader arrayFileHeader(std::string_view file);
}  // namespace MEMORYMOD
