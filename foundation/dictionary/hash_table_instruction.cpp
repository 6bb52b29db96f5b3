/*
 * Stores text keys with text values in one array of slots, finding a key by walking from the slot
 * its hash sum gives to the next ones, up to a probe limit. Numbers used as keys or values are
 * turned into their bytes first, so the typed stores, lookups and deletions share the same few
 * helpers. A store takes an empty or deleted slot and rebuilds the array in a larger size when the
 * walk finds no place or the table passes seven tenths full. A deletion leaves a marker, because
 * an empty slot ends a walk and would hide entries placed beyond it. Slot numbers handed out are
 * 1-based, with 0 for no slot, and hold only until the array is rebuilt.
 */
#include "hash_table_instruction.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "foundation/base/fixedtext.h"
#include "prime_finder.h"
#include "foundation/base/storage.h"

namespace HASH_TABLE_INSTRUCTION {
namespace {

// The probe limit of a table whose caller names none, or one below 4.
constexpr int32_t kDefaultProbeLimit = 33;
// Growth stops at these two sizes before it turns to primes: a table of 47 asks for 47 * 13 / 10 +
// 1 = 62 and gets 127.
constexpr int32_t kFirstSize = 47;
constexpr int32_t kSecondSize = 127;

// Sizes are computed in 64 bits, since 1.3 times a large size passes the 32-bit range; a plain
// cast could then turn it negative.
int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The remainder of a division by n (1 or more) without a division: one
// multiplication by a factor made once per size (Lemire, Kaser and Kurz,
// "Faster remainder by direct computation", 2019).
class Remainder {
  public:
    // The factor is 2^64 / n rounded up. For n = 1 the sum wraps to 0, which still gives the right
    // remainder, 0.
    explicit Remainder(int32_t n) : n_(static_cast<uint32_t>(n)), factor_(~uint64_t{0} / n_ + 1) {}
    uint32_t of(uint32_t a) const {
        // The product wraps on purpose: what stays is the fraction of a / n, scaled to 64 bits.
        // Multiplied by n, its upper half is the remainder, which needs the 128-bit product.
        const uint64_t low = factor_ * a;
        return static_cast<uint32_t>((static_cast<unsigned __int128>(low) * n_) >> 64);
    }
    // The start index (0-based) of a hash sum: the sum read as a signed
    // 32-bit number, modulo n in the mathematical sense, 0 to n - 1.
    int32_t start(uint32_t hash) const {
        // A sum of 0xFFFFFFFF reads as -1: its magnitude leaves 1 modulo 47, so the start is 47 -
        // 1 = 46. A magnitude that divides evenly must give 0, as n itself would lie past the last
        // slot. The unsigned negation also covers the lowest 32-bit number, whose magnitude has no
        // signed form.
        if (static_cast<int32_t>(hash) >= 0) return static_cast<int32_t>(of(hash));
        const uint32_t r = of(0u - hash);  // the magnitude of a negative sum
        return static_cast<int32_t>(r == 0 ? 0 : n_ - r);
    }

  private:
    uint32_t n_;
    uint64_t factor_;
};

// The same for searches, which come one by one: the factor of the size
// searched last is kept.
int32_t startIndex(uint32_t hash, int32_t n) {
    // Kept per thread, so that lookups in several threads do not overwrite each other's factor.
    // Size and factor must change together, and n must be 1 or more, which the callers check
    // first.
    thread_local int32_t lastSize = 1;
    thread_local Remainder last(1);
    if (n != lastSize) {
        last = Remainder(n);
        lastSize = n;
    }
    return last.start(hash);
}

// Wraps from the last slot to the first. The index must already lie within 0 to size - 1.
int32_t nextSlot(int32_t index, int32_t size) {
    return index + 1 == size ? 0 : index + 1;
}

// A key as the table sees it: without trailing blanks, with its hash sum.
struct Key {
    // The sum is taken from the trimmed member, not from the parameter of the same name, so "AB"
    // and "AB  " are one key. This relies on text being declared before hash. The key is only a
    // view and must not outlive the caller's text.
    explicit Key(std::string_view text) : text(FIXEDTEXT::trimmedView(text)), hash(hashSum(this->text)) {}
    std::string_view text;
    uint32_t hash;
};

// The text of a number: its bytes, least significant first.
template <class T>
struct NumberText {
    // The byte order is fixed by the shifts and does not depend on the machine: the 32-bit number
    // 258 becomes the bytes 2, 1, 0, 0. Numbers are compared as keys by these bytes, so 0.0 and
    // -0.0 are two different keys.
    explicit NumberText(T value) {
        auto bits = std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(value);
        for (size_t b = 0; b < sizeof(T); ++b, bits >>= 8) bytes[b] = static_cast<char>(bits & 0xFF);
    }
    // The view points into this object. The calls below pass it from a temporary, which lives
    // until the whole call is done.
    std::string_view view() const { return {bytes, sizeof(T)}; }
    char bytes[sizeof(T)];
};

// Slot choice for a store, on 0-based indices over n slots. Returns the
// 1-based slot or 0.
int32_t openSlot(int32_t probeLimit, int32_t n, std::span<const KEY_VAL> slots, const Key& key, bool& found) {
    // A deleted slot is only remembered, since the key may still stand further on and must not be
    // stored twice; an empty slot proves it does not. Example: from index 5 on, the slots are
    // deleted, live with another key, deleted, empty. The walk ends at index 8 and returns slot 8,
    // which is index 7. A result of 0 means that no slot within the limit can be used and the
    // table has to grow.
    found = false;
    if (n < 1) return 0;
    int32_t index = startIndex(key.hash, n);
    int32_t remembered = 0;
    for (int32_t probe = 0; probe < probeLimit; ++probe, index = nextSlot(index, n)) {
        const KEY_VAL& slot = slots[index];
        if (slot.empty()) return remembered > 0 ? remembered : index + 1;
        if (slot.deleted()) {
            remembered = index + 1;  // the last deleted slot met wins
        } else if (slot.holds(key.text, key.hash)) {
            found = true;
            return index + 1;
        }
    }
    return remembered;
}

// Follows the same walk as openSlot and must keep doing so, or stored keys would not be found.
// Deleted slots are passed over; an empty slot or the probe limit ends the search.
int32_t keyPos(int32_t probeLimit, int32_t n, std::span<const KEY_VAL> slots, const Key& key) {
    if (n < 1) return 0;
    int32_t index = startIndex(key.hash, n);
    for (int32_t probe = 0; probe < probeLimit; ++probe, index = nextSlot(index, n)) {
        const KEY_VAL& slot = slots[index];
        if (slot.empty()) return 0;
        if (slot.holds(key.text, key.hash)) return index + 1;
    }
    return 0;
}

// The stated size is held to the real length of the array, so that no index runs past its end.
int32_t usable(int32_t size, std::span<const KEY_VAL> slots) {
    return std::min<int64_t>(size, static_cast<int64_t>(slots.size()));
}

// The pointer leads into the table's own array and does not survive a rebuild of it.
const KEY_VAL* find(const HASH_TABLE& table, std::string_view key) {
    const int32_t pos = keyPos(table.probeLimit, usable(table.size, table.slots), table.slots, Key(key));
    return pos > 0 ? &table.slots[pos - 1] : nullptr;
}

// With existed set, the caller learns whether the key was there before; for the marker key nothing
// is stored and it stays false.
void store(HASH_TABLE& table, std::string_view text, std::string_view value, bool* existed) {
    const Key key(text);
    if (existed) *existed = false;
    if (key.text == kDeletedKey) return;  // the marker can never be a live key
    withStorage([&] {
        if (table.size == 0) REHASH_HASH(table);
        bool found = false;
        int32_t slot = 0;
        // Growth changes the start index of the key as well, so the slot is looked for again from
        // scratch after each rebuild.
        while ((slot = openSlot(table.probeLimit, usable(table.size, table.slots), table.slots, key,
                                found)) == 0)
            REHASH_HASH(table);
        KEY_VAL& target = table.slots[slot - 1];
        // A new value for a known key leaves the count as it is, so no growth check is needed.
        if (found) {
            target.setValue(value);
            if (existed) *existed = true;
            return;
        }
        target.set(key.text, value);
        ++table.count;
        // With 47 slots the bound is 47 * 7 / 10 = 32, so the 33rd entry makes the table grow. The
        // rebuild replaces the array, so target must not be used after it.
        if (table.count > int64_t{table.size} * 7 / 10) REHASH_HASH(table);
    });
}

bool remove(HASH_TABLE& table, std::string_view key) {
    const int32_t pos = keyPos(table.probeLimit, usable(table.size, table.slots), table.slots, Key(key));
    if (pos == 0) return false;
    // The slot is marked and not emptied, so that walks to keys beyond it go on. The count covers
    // live entries only; the marker stays until a store reuses the slot or the table is rebuilt or
    // emptied.
    table.slots[pos - 1].markDeleted();
    --table.count;
    return true;
}

// The first bytes of a value text as a number, zero bytes filling a shorter text.
template <class T>
T numberOf(std::string_view text) {
    // A text longer than the number is cut and a shorter one filled up, so the value "A" read as a
    // 32-bit integer gives 65.
    unsigned char bytes[sizeof(T)] = {};
    if (!text.empty()) std::memcpy(bytes, text.data(), std::min(text.size(), sizeof(T)));
    std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t> bits = 0;
    // Starts with the most significant byte, the last one, to undo NumberText: 2, 1, 0, 0 gives
    // 258 again.
    for (size_t b = sizeof(T); b-- > 0;) bits = (bits << 8) | bytes[b];
    return std::bit_cast<T>(bits);
}

// A stored number can equal the sentinel, so missing is what tells an absent key from such a
// value.
template <class T>
void getNumber(const HASH_TABLE& table, std::string_view key, T& value, T sentinel, bool* missing) {
    const KEY_VAL* slot = find(table, key);
    value = slot ? numberOf<T>(slot->value()) : sentinel;
    if (missing) *missing = slot == nullptr;
}

// Arrays of this many bytes or more get storage aligned for huge pages; allocate and deallocate
// must use the same bound, as each kind of storage has its own way of being freed.
constexpr size_t kHugePage = size_t{2} << 20;

// memcpy that takes empty texts (whose data may be null).
void copyBytes(char* target, const char* source, size_t n) {
    if (n > 0) std::memcpy(target, source, n);
}

}  // namespace

// ---------------------------------------------------------------------------
// Slot storage

template <class T>
T* SlotAllocator<T>::allocate(size_t n) {
    // Without this check the product could wrap and a far too small piece be handed out.
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
    // aligned_alloc is given a multiple of the alignment: 3000000 bytes become two pages of 2 MiB,
    // 4194304 bytes.
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (p == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint; without it the pages are ordinary ones
#endif
    return static_cast<T*>(p);
}

template <class T>
void SlotAllocator<T>::deallocate(T* p, size_t n) {
    // Compares the size before rounding, as allocate did, so n must be the count the piece was
    // allocated with.
    if (n * sizeof(T) < kHugePage) {
        ::operator delete(p);
    } else {
        std::free(p);
    }
}

// The template's bodies stand in this source, so they are instantiated here for users of the slot
// array elsewhere.
template struct SlotAllocator<KEY_VAL>;

// ---------------------------------------------------------------------------
// Slots

KEY_VAL::KEY_VAL(const KEY_VAL& other) {
    *this = other;
}

// Moves without allocating: a text on the heap changes owner by its pointer. The source is left
// empty with lengths of 0, so it no longer claims that storage.
KEY_VAL::KEY_VAL(KEY_VAL&& other) noexcept
    : hash_(other.hash_),
      keyLength_(other.keyLength_),
      valueLength_(other.valueLength_),
      state_(other.state_) {
    std::memcpy(inline_, other.inline_, kInline);  // the texts, or the pointer to them
    other.state_ = kEmpty;
    other.keyLength_ = other.valueLength_ = 0;
    other.hash_ = 0;
}

KEY_VAL& KEY_VAL::operator=(const KEY_VAL& other) {
    if (this == &other) return *this;
    // An empty or deleted slot has no texts to copy, only its state.
    if (other.state_ != kLive) {
        release();
        state_ = other.state_;
        return *this;
    }
    // Must come before the copy: it sets this slot's lengths, which the next line uses. If the
    // allocation throws, the old texts are still in place.
    reserve(other.keyLength_, other.valueLength_);
    copyBytes(data(), other.data(), size_t{keyLength_} + valueLength_);
    hash_ = other.hash_;
    state_ = kLive;
    return *this;
}

KEY_VAL& KEY_VAL::operator=(KEY_VAL&& other) noexcept {
    if (this == &other) return *this;
    // The slot's own heap piece has to go first, because the incoming bytes overwrite the pointer
    // to it.
    release();
    hash_ = other.hash_;
    keyLength_ = other.keyLength_;
    valueLength_ = other.valueLength_;
    state_ = other.state_;
    std::memcpy(inline_, other.inline_, kInline);
    other.state_ = kEmpty;
    other.keyLength_ = other.valueLength_ = 0;
    other.hash_ = 0;
    return *this;
}

void KEY_VAL::release() {
    // Comes before the lengths are reset, while the slot still knows that its texts are on the
    // heap.
    if (onHeap()) delete[] heap_;
    keyLength_ = valueLength_ = 0;
    hash_ = 0;
    state_ = kEmpty;
}

// Makes room only: the old texts are not carried over to a new piece, and the state and hash sum
// are left to the caller.
void KEY_VAL::reserve(uint32_t keyLength, uint32_t valueLength) {
    // A piece of storage holds exactly key and value; one of the right size
    // is kept.
    const size_t wanted = size_t{keyLength} + valueLength;
    const size_t held = size_t{keyLength_} + valueLength_;
    const bool heapNow = onHeap();
    if (wanted > kInline) {
        if (!heapNow || wanted != held) {
            // Allocated before the old piece is freed, so that a failure leaves the slot as it
            // was.
            char* piece = new char[wanted];
            if (heapNow) delete[] heap_;
            heap_ = piece;
        }
    } else if (heapNow) {
        // The pointer shares its bytes with the inline texts, so the piece is freed before short
        // texts are written over it.
        delete[] heap_;
    }
    keyLength_ = keyLength;
    valueLength_ = valueLength;
}

// Key and value must not point into this slot's own storage, which reserve may free before they
// are copied.
void KEY_VAL::set(std::string_view key, std::string_view value) {
    key = FIXEDTEXT::trimmedView(key);
    if (key == kDeletedKey) {
        markDeleted();
        return;
    }
    reserve(static_cast<uint32_t>(key.size()), static_cast<uint32_t>(value.size()));
    char* d = data();
    copyBytes(d, key.data(), key.size());
    copyBytes(d + key.size(), value.data(), value.size());
    hash_ = hashSum(key);
    state_ = kLive;
}

void KEY_VAL::setValue(std::string_view value) {
    if (state_ != kLive) return;
    // A value of equal length, such as one number for another, is written over the old one with no
    // new storage.
    if (value.size() == valueLength_) {
        copyBytes(data() + keyLength_, value.data(), value.size());
        return;
    }
    // Built aside because reserve would lose the key. The old texts go only at the final move, so
    // a failed allocation leaves the slot unchanged.
    KEY_VAL changed;
    changed.reserve(keyLength_, static_cast<uint32_t>(value.size()));
    copyBytes(changed.data(), data(), keyLength_);
    copyBytes(changed.data() + keyLength_, value.data(), value.size());
    changed.hash_ = hash_;
    changed.state_ = kLive;
    *this = std::move(changed);
}

void KEY_VAL::markDeleted() {
    // Frees the texts at once; the state is set afterwards, since release leaves the slot empty.
    release();
    state_ = kDeleted;
}

// An emptied slot ends probe walks, so this suits a table cleared as a whole; a single entry is
// taken out with markDeleted.
void KEY_VAL::clear() {
    release();
}

void DESTROY_KEY_VAL(KEY_VAL& slot) {
    slot.clear();
}

// ---------------------------------------------------------------------------
// Set-up, growth and release

void INITALIZE_HASH(HASH_TABLE& table, std::optional<int32_t> expected, std::optional<int32_t> probeLimit) {
    // Unlike growth, set-up takes the prime above 1.3 times the count with no
    // floor: an expected count of 0 gives 2 slots.
    const int32_t newSize =
        expected ? PRIME_FINDER::NEXT_PRIME(clampToInt32(int64_t{*expected} * 13 / 10 + 1)) : kFirstSize;
    const int32_t oldLimit = table.probeLimit;
    table.probeLimit = (probeLimit && *probeLimit >= 4) ? *probeLimit : kDefaultProbeLimit;
    table.count = 0;
    // An array that is large enough is kept and table.size stays as it was, possibly above the
    // size asked for. Clearing each slot also removes the deletion markers.
    if (table.size > 0 && newSize <= table.size && table.probeLimit == oldLimit) {
        for (KEY_VAL& slot : table.slots) slot.clear();
        return;
    }
    // The swap really gives the storage back, before the new array is requested. With the size at
    // 0 until that succeeds, a failure leaves an empty table that can still be used.
    SlotArray().swap(table.slots);
    table.size = 0;
    withStorage([&] { table.slots.resize(newSize); });
    table.size = newSize;
}

void REHASH_HASH(HASH_TABLE& table) {
    withStorage([&] {
        // A table that was never set up, or was destroyed, gets its first array here with the
        // default limit; this is how a first store works without a set-up call.
        if (table.size == 0) {
            SlotArray(kFirstSize).swap(table.slots);
            table.size = kFirstSize;
            table.probeLimit = kDefaultProbeLimit;
            table.count = 0;
            return;
        }
        const int32_t oldSize = usable(table.size, table.slots);
        int32_t base = table.size;
        std::vector<int32_t> placedAt(static_cast<size_t>(oldSize), -1);
        std::vector<uint64_t> taken;
        for (;;) {
            // Each failed round starts from the size it tried, so the sizes keep rising: 127 asks
            // for 127 * 13 / 10 + 1 = 166, the next prime being 167.
            const int64_t m = int64_t{base} * 13 / 10 + 1;
            const int32_t newSize = m <= kFirstSize    ? kFirstSize
                                    : m <= kSecondSize ? kSecondSize
                                                       : PRIME_FINDER::NEXT_PRIME(clampToInt32(m));
            // Every live entry, in increasing old slot number, goes to the
            // first empty slot of its walk in the new array (the new array
            // has no deleted slots and no equal keys, so the store rule comes
            // down to that). The places are worked out first, from the hash
            // sums the slots keep and one bit per new slot; when an entry
            // finds no slot within the probe limit, the next larger size is
            // tried. The entries move once every one has its place.
            taken.assign((static_cast<size_t>(newSize) + 63) / 64, 0);
            // The factor is made once for each size tried and serves every entry.
            const Remainder remainder(newSize);
            bool placed = true;
            // Stops at the first entry without a place. Nothing has moved by then, so the next
            // round can start again from the untouched old array.
            for (int32_t old = 0; old < oldSize && placed; ++old) {
                const KEY_VAL& slot = table.slots[old];
                if (!slot.live()) continue;
                int32_t index = remainder.start(slot.hash());
                placed = false;
                for (int32_t probe = 0; probe < table.probeLimit; ++probe, index = nextSlot(index, newSize)) {
                    // Index 70 is bit 6 of word 1.
                    uint64_t& word = taken[static_cast<size_t>(index) / 64];
                    const uint64_t bit = uint64_t{1} << (index % 64);
                    if ((word & bit) == 0) {
                        word |= bit;
                        placedAt[old] = index;
                        placed = true;
                        break;
                    }
                }
            }
            if (!placed) {
                // The size is capped at the 32-bit maximum; without this check the loop could try
                // the same size for ever.
                if (newSize <= base) stopWithoutStorage();  // no larger table can be had
                base = newSize;
                continue;
            }
            // Allocated before any entry moves, so a failure here leaves the old table whole.
            SlotArray fresh(static_cast<size_t>(newSize));
            for (int32_t old = 0; old < oldSize; ++old)
                if (table.slots[old].live()) fresh[placedAt[old]] = std::move(table.slots[old]);
            // The old array goes with fresh at the end of the block. The count needs no change, as
            // the live entries are the same; only the markers are dropped.
            table.slots.swap(fresh);
            table.size = newSize;
            return;
        }
    });
}

// The number of live entries, not of slots.
int32_t DIM_HASH(const HASH_TABLE& table) {
    return table.count;
}

// With a size of 0 lookups find nothing, and the next store sets the table up afresh.
void DESTROY_HASH(HASH_TABLE& table) {
    SlotArray().swap(table.slots);
    table.count = 0;
    table.size = 0;
    table.probeLimit = kDefaultProbeLimit;
}

void FINAL_HASH(HASH_TABLE& table) {
    DESTROY_HASH(table);
}

// ---------------------------------------------------------------------------
// Stores

void SET_STR_STR_HASH(HASH_TABLE& table, std::string_view key, std::string_view value, bool* existed) {
    store(table, key, value, existed);
}
void SET_STR_INT_HASH(HASH_TABLE& table, std::string_view key, int32_t value, bool* existed) {
    store(table, key, NumberText(value).view(), existed);
}
void SET_STR_DBL_HASH(HASH_TABLE& table, std::string_view key, double value, bool* existed) {
    store(table, key, NumberText(value).view(), existed);
}
// The key is the four bytes of the number, not its digits, so the integer 1 and the text "1" are
// different keys.
void SET_INT_INT_HASH(HASH_TABLE& table, int32_t key, int32_t value, bool* existed) {
    store(table, NumberText(key).view(), NumberText(value).view(), existed);
}
void SET_DBL_DBL_HASH(HASH_TABLE& table, double key, double value, bool* existed) {
    store(table, NumberText(key).view(), NumberText(value).view(), existed);
}

// ---------------------------------------------------------------------------
// Lookups

double missingStrDbl() {
    // A quiet NaN, which is unequal even to itself: test for it with isnan or ask for missing, not
    // with ==.
    return std::bit_cast<double>(uint64_t{0x7FF8000000000000});
}
double missingDblDbl() {
    return std::numeric_limits<double>::max();
}

void GET_STR_STR_HASH(const HASH_TABLE& table, std::string_view key, std::string& value, bool* missing) {
    const KEY_VAL* slot = find(table, key);
    if (slot) {
        value.assign(slot->value());
    } else {
        // A single blank can also be a stored value; missing tells the two apart.
        value.assign(1, ' ');
    }
    if (missing) *missing = slot == nullptr;
}

void GET_STR_STR_HASH_ASSUME(const HASH_TABLE& table, std::string_view key, std::string& value,
                             bool* missing) {
    const KEY_VAL* slot = find(table, key);
    FIXEDTEXT::fitInto(value, slot ? slot->value() : std::string_view{});
    if (missing) *missing = slot == nullptr;
}

void GET_STR_INT_HASH(const HASH_TABLE& table, std::string_view key, int32_t& value, bool* missing) {
    getNumber(table, key, value, kMissingInt, missing);
}
void GET_INT_INT_HASH(const HASH_TABLE& table, int32_t key, int32_t& value, bool* missing) {
    getNumber(table, NumberText(key).view(), value, kMissingInt, missing);
}
void GET_STR_DBL_HASH(const HASH_TABLE& table, std::string_view key, double& value, bool* missing) {
    getNumber(table, key, value, missingStrDbl(), missing);
}
// Unlike the lookup by text, an absent key gives the largest finite double here, not a NaN.
void GET_DBL_DBL_HASH(const HASH_TABLE& table, double key, double& value, bool* missing) {
    getNumber(table, NumberText(key).view(), value, missingDblDbl(), missing);
}

bool HAS_KEY_HASH_STR(const HASH_TABLE& table, std::string_view key) {
    return find(table, key) != nullptr;
}
bool HAS_KEY_HASH_INT(const HASH_TABLE& table, int32_t key) {
    return find(table, NumberText(key).view()) != nullptr;
}

int32_t FIND_KEY_POS_HASH(const HASH_TABLE& table, std::string_view key) {
    return FIND_KEY_POS_KEY_VAL(table.probeLimit, table.size, table.slots, key);
}

// Only looks: slot is 0 when no place lies within the probe limit, and the table does not grow.
void FIND_OPEN_SLOT_HASH(const HASH_TABLE& table, std::string_view key, int32_t& slot, bool& found) {
    FIND_OPEN_SLOT_KEY_VAL(table.probeLimit, table.size, table.slots, key, slot, found);
}

// ---------------------------------------------------------------------------
// Deletions

void DEL_STR_HASH(HASH_TABLE& table, std::string_view key) {
    remove(table, key);
}
void DEL_INT_HASH(HASH_TABLE& table, int32_t key) {
    remove(table, NumberText(key).view());
}
void DEL_DBL_HASH(HASH_TABLE& table, double key) {
    remove(table, NumberText(key).view());
}

// ---------------------------------------------------------------------------
// Walks

void ITER_HASH_ALLOC(const HASH_TABLE& table, int32_t& position, std::string& key, std::string* value) {
    // Start with position 0 and pass each result back in; -1 marks the end. Deleting entries
    // between steps moves no others, but a store may rebuild the array and give them new slots, so
    // that the walk skips or repeats some.
    position = ITER_KEY_VAL(table.size, table.slots, position);
    // Without a value to fill, the key is left untouched too and only the position moves on.
    if (!value) return;
    if (position > 0) {
        key.assign(table.slots[position - 1].key());
        value->assign(table.slots[position - 1].value());
    } else {
        key.assign(1, ' ');
        value->assign(1, ' ');
    }
}

void ITER_HASH_ASSUME(const HASH_TABLE& table, int32_t& position, std::string& key, std::string* value) {
    position = ITER_KEY_VAL(table.size, table.slots, position);
    if (!value) return;
    const KEY_VAL* slot = position > 0 ? &table.slots[position - 1] : nullptr;
    FIXEDTEXT::fitInto(key, slot ? slot->key() : std::string_view{});
    FIXEDTEXT::fitInto(*value, slot ? slot->value() : std::string_view{});
}

void ITER_INT_HASH_ALLOC(const HASH_TABLE& table, int32_t& position, std::string& key, int32_t& value) {
    position = ITER_KEY_VAL(table.size, table.slots, position);
    const KEY_VAL* slot = position > 0 ? &table.slots[position - 1] : nullptr;
    key.assign(slot ? slot->key() : " ");
    // A stored 0 looks the same as the end of the walk here, so the position has to be checked.
    value = slot ? numberOf<int32_t>(slot->value()) : 0;
}

void ITER_DBL_HASH_ALLOC(const HASH_TABLE& table, int32_t& position, std::string& key, double& value) {
    position = ITER_KEY_VAL(table.size, table.slots, position);
    const KEY_VAL* slot = position > 0 ? &table.slots[position - 1] : nullptr;
    key.assign(slot ? slot->key() : " ");
    value = slot ? numberOf<double>(slot->value()) : 0.0;
}

// ---------------------------------------------------------------------------
// Bare slot arrays

uint32_t hashSum(std::string_view trimmedKey) {
    uint32_t h = 0;  // wraps as signed 32-bit arithmetic would
    // Each byte counts as 0 to 255, whether or not char is signed. "AB" gives 65 * 31 + 66 = 2081.
    for (const char c : trimmedKey) h = h * 31u + static_cast<unsigned char>(c);
    return h;
}

// The 1-based start slot: for "AB" and 47 slots, 2081 leaves 13, so the result is 14. A size below
// 1 gives 0.
int32_t HASHER(std::string_view key, int32_t size) {
    if (size < 1) return 0;
    return startIndex(hashSum(FIXEDTEXT::trimmedView(key)), size) + 1;
}

int32_t FIND_KEY_POS_KEY_VAL(int32_t probeLimit, int32_t size, std::span<const KEY_VAL> slots,
                             std::string_view key) {
    return keyPos(probeLimit, usable(size, slots), slots, Key(key));
}

void FIND_OPEN_SLOT_KEY_VAL(int32_t probeLimit, int32_t size, std::span<const KEY_VAL> slots,
                            std::string_view key, int32_t& slot, bool& found) {
    slot = openSlot(probeLimit, usable(size, slots), slots, Key(key), found);
}

int32_t ITER_KEY_VAL(int32_t size, std::span<const KEY_VAL> slots, int32_t position) {
    if (position < 0) return -1;  // a finished walk stays finished
    const int32_t n = usable(size, slots);
    // The 1-based number of the last slot seen is also the 0-based index of the next one, so the
    // walk goes on without an added 1.
    for (int32_t index = position; index < n; ++index)
        if (slots[index].live()) return index + 1;
    return -1;
}

// Gives the key bytes of an integer for use with the functions that take text keys. The result is
// a copy, since a view would point into a temporary that is gone on return.
std::string intKeyText(int32_t value) {
    return std::string(NumberText(value).view());
}
std::string dblKeyText(double value) {
    return std::string(NumberText(value).view());
}

}  // namespace HASH_TABLE_INSTRUCTION
