/*
 * Keeps a hash table from texts to texts, with open addressing and a walk from slot to slot on
 * collisions. Numbers are stored as their bytes, so the typed functions are thin layers over one
 * store, one lookup and one removal. A slot is empty, live or deleted, and the difference matters:
 * a lookup stops at an empty slot but goes past a deleted one. Lookup, store and growth share the
 * same hash and probe limit, which must agree or entries can no longer be found. Growth rebuilds
 * the slots and clears out the deleted ones.
 */
#include "hash_table_instruction.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "fixedtext.h"
#include "prime_finder.h"
#include "storage.h"

namespace HASH_TABLE_INSTRUCTION {
namespace {

constexpr int32_t kDefaultProbeLimit = 33;
// This size serves a table set up without an expected count and is also the smallest size that
// growth produces.
constexpr int32_t kFirstSize = 47;
constexpr int32_t kSecondSize = 127;

// Sizes are worked out in 64 bits; a result too large for 32 bits is held at the limit instead of
// wrapping to a negative size.
int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Key texts are compared without their trailing blanks.
bool sameKey(std::string_view stored, std::string_view trimmedKey) {
    return FIXEDTEXT::trimmedView(stored) == trimmedKey;
}

int32_t nextSlot(int32_t index, int32_t size) {
    return index + 1 == size ? 0 : index + 1;
}

// Slot choice for a store, on 0-based indices over n slots; the key is
// already trimmed. Returns the 1-based slot or 0.
int32_t openSlot(int32_t probeLimit, int32_t n, std::span<const KEY_VAL> slots, std::string_view key,
                 bool& found) {
    found = false;
    if (n < 1) return 0;
    int32_t index = HASHER(key, n) - 1;
    int32_t remembered = 0;
    for (int32_t probe = 0; probe < probeLimit; ++probe, index = nextSlot(index, n)) {
        const KEY_VAL& slot = slots[index];
        // An empty slot proves that the key is not stored further on, so the walk can end. A
        // deleted slot met on the way is preferred, which keeps the empty one free.
        if (slot.empty()) return remembered > 0 ? remembered : index + 1;
        if (slot.deleted()) {
            remembered = index + 1;  // the last deleted slot met wins
        } else if (sameKey(slot.key(), key)) {
            found = true;
            return index + 1;
        }
    }
    // The whole walk met neither the key nor an empty slot. Without a deleted slot to reuse the
    // result is 0, and store answers that by growing the table.
    return remembered;
}

int32_t keyPos(int32_t probeLimit, int32_t n, std::span<const KEY_VAL> slots, std::string_view key) {
    if (n < 1) return 0;
    int32_t index = HASHER(key, n) - 1;
    for (int32_t probe = 0; probe < probeLimit; ++probe, index = nextSlot(index, n)) {
        const KEY_VAL& slot = slots[index];
        // Stopping here relies on removals marking their slots: if a removal emptied its slot,
        // keys stored beyond it would be lost to lookups.
        if (slot.empty()) return 0;
        if (!slot.deleted() && sameKey(slot.key(), key)) return index + 1;
    }
    return 0;
}

// The smaller of the stated size and the real slot count keeps the walks within the array.
int32_t usable(int32_t size, std::span<const KEY_VAL> slots) {
    return std::min<int64_t>(size, static_cast<int64_t>(slots.size()));
}

// The pointer leads into the slot array, so it holds only until the table grows, is set up again
// or is released.
const KEY_VAL* find(const HASH_TABLE& table, std::string_view key) {
    const int32_t pos =
        keyPos(table.probeLimit, usable(table.size, table.slots), table.slots, FIXEDTEXT::trimmedView(key));
    return pos > 0 ? &table.slots[pos - 1] : nullptr;
}

void store(HASH_TABLE& table, std::string_view key, std::string_view value, bool* existed) {
    key = FIXEDTEXT::trimmedView(key);
    if (existed) *existed = false;
    if (key == kDeletedKey) return;  // the marker can never be a live key
    withStorage([&] {
        // A table that was never set up, or was released, gets its first slots here.
        if (table.size == 0) REHASH_HASH(table);
        bool found = false;
        int32_t slot = 0;
        // Growth changes the size and with it the start of each walk, so the slot has to be
        // searched for again every time.
        while ((slot = openSlot(table.probeLimit, usable(table.size, table.slots), table.slots, key,
                                found)) == 0)
            REHASH_HASH(table);
        KEY_VAL& target = table.slots[slot - 1];
        if (found) {
            // A known key keeps its slot and the count stays the same; only the value is replaced.
            target.setValue(value);
            if (existed) *existed = true;
            return;
        }
        target.set(key, value);
        ++table.count;
        // The table grows when more than seven tenths are live: with 47 slots the limit is 32, so
        // the 33rd entry triggers it. The new entry is already in place and moves along with the
        // others.
        if (table.count > int64_t{table.size} * 7 / 10) REHASH_HASH(table);
    });
}

bool remove(HASH_TABLE& table, std::string_view key) {
    const int32_t pos =
        keyPos(table.probeLimit, usable(table.size, table.slots), table.slots, FIXEDTEXT::trimmedView(key));
    if (pos == 0) return false;
    // The slot stays in use as a marker for the walks, although the count no longer includes it.
    table.slots[pos - 1].markDeleted();
    --table.count;
    return true;
}

// The first bytes of a value text as a number, zero bytes filling a shorter text.
template <class T>
T numberOf(std::string_view text) {
    unsigned char bytes[sizeof(T)] = {};
    std::memcpy(bytes, text.data(), std::min(text.size(), sizeof(T)));
    std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t> bits = 0;
    // The first byte is the lowest, whatever the machine's own byte order: the bytes 1, 2, 0, 0
    // give 1 + 2 * 256 = 513.
    for (size_t b = sizeof(T); b-- > 0;) bits = (bits << 8) | bytes[b];
    return std::bit_cast<T>(bits);
}

template <class T>
std::string textOf(T value) {
    // The counterpart of numberOf: 513 becomes the bytes 1, 2, 0, 0. The bit pattern counts, so as
    // keys 0.0 and -0.0 are different.
    auto bits = std::bit_cast<std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>(value);
    std::string text(sizeof(T), '\0');
    for (size_t b = 0; b < sizeof(T); ++b, bits >>= 8) text[b] = static_cast<char>(bits & 0xFF);
    return text;
}

template <class T>
void getNumber(const HASH_TABLE& table, std::string_view key, T& value, T sentinel, bool* missing) {
    // The sentinel may also be a stored value; only the missing flag tells the two cases apart.
    const KEY_VAL* slot = find(table, key);
    value = slot ? numberOf<T>(slot->value()) : sentinel;
    if (missing) *missing = slot == nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Slots

void KEY_VAL::set(std::string_view key, std::string_view value) {
    // Key and value share one string, and keyLength_ marks where the value begins.
    text_.assign(key);
    text_.append(value);
    keyLength_ = static_cast<int32_t>(key.size());
}

void KEY_VAL::setValue(std::string_view value) {
    // Cutting back to the key length removes the old value and leaves the key in place, so the
    // slot must already hold a key.
    text_.resize(keyLength_);
    text_.append(value);
}

void KEY_VAL::markDeleted() {
    // The swap hands the old text to the temporary, which frees its storage; an assignment could
    // keep it.
    std::string(kDeletedKey).swap(text_);
    keyLength_ = static_cast<int32_t>(kDeletedKey.size());
}

void KEY_VAL::clear() {
    std::string().swap(text_);
    // The length -1 cannot be confused with a stored key, since even an empty key has length 0.
    keyLength_ = -1;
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
    // A missing probe limit or one below 4 is replaced by the default of 33.
    table.probeLimit = (probeLimit && *probeLimit >= 4) ? *probeLimit : kDefaultProbeLimit;
    table.count = 0;
    // The array is reused if it is large enough, so a table of 127 slots asked for 47 keeps its
    // 127. A changed probe limit leads to a new array even then.
    if (table.size > 0 && newSize <= table.size && table.probeLimit == oldLimit) {
        for (KEY_VAL& slot : table.slots) slot.clear();
        return;
    }
    std::vector<KEY_VAL>().swap(table.slots);
    // The size stays 0 until the new slots exist, so it never promises slots that are not there.
    table.size = 0;
    withStorage([&] { table.slots.resize(newSize); });
    table.size = newSize;
}

void REHASH_HASH(HASH_TABLE& table) {
    withStorage([&] {
        // An unset table also gets the default probe limit, in place of any value it held.
        if (table.size == 0) {
            std::vector<KEY_VAL>(kFirstSize).swap(table.slots);
            table.size = kFirstSize;
            table.probeLimit = kDefaultProbeLimit;
            table.count = 0;
            return;
        }
        const int32_t oldSize = usable(table.size, table.slots);
        int32_t base = table.size;
        for (;;) {
            // From 47 slots m is 62, which leads to 127; from 127 it is 166, and from there on the
            // prime finder chooses the size.
            const int64_t m = int64_t{base} * 13 / 10 + 1;
            const int32_t newSize = m <= kFirstSize    ? kFirstSize
                                    : m <= kSecondSize ? kSecondSize
                                                       : PRIME_FINDER::NEXT_PRIME(clampToInt32(m));
            // Place every live entry, in increasing old slot number, into the
            // first empty slot of its walk in the new array (the new array has
            // no deleted slots and no equal keys, so the store rule comes down
            // to that). Only the placement is worked out first; the texts move
            // once every entry has found a slot.
            std::vector<int32_t> origin(newSize, -1);
            bool placed = true;
            for (int32_t old = 0; old < oldSize && placed; ++old) {
                const KEY_VAL& slot = table.slots[old];
                // Deleted slots are passed over here, which is how they disappear from the table.
                if (!slot.live()) continue;
                int32_t index = HASHER(slot.key(), newSize) - 1;
                placed = false;
                // The walk has the same limit as a lookup: an entry placed further away could not
                // be found again.
                for (int32_t probe = 0; probe < table.probeLimit; ++probe, index = nextSlot(index, newSize)) {
                    if (origin[index] < 0) {
                        origin[index] = old;
                        placed = true;
                        break;
                    }
                }
            }
            // One entry without a slot discards the whole plan, and the next round starts from the
            // larger size. No text has moved yet, so the old table is still intact.
            if (!placed) {
                // At the top of the 32-bit range the size can no longer rise, and without this
                // test the loop would not end.
                if (newSize <= base) stopWithoutStorage();  // no larger table can be had
                base = newSize;
                continue;
            }
            std::vector<KEY_VAL> fresh(newSize);
            for (int32_t index = 0; index < newSize; ++index)
                if (origin[index] >= 0) fresh[index] = std::move(table.slots[origin[index]]);
            // The count needs no change, because exactly the live entries were carried over.
            table.slots.swap(fresh);
            table.size = newSize;
            return;
        }
    });
}

int32_t DIM_HASH(const HASH_TABLE& table) {
    return table.count;
}

// With the size back at 0 the table remains usable: the next store sets it up again with the
// defaults.
void DESTROY_HASH(HASH_TABLE& table) {
    std::vector<KEY_VAL>().swap(table.slots);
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
    store(table, key, textOf(value), existed);
}
void SET_STR_DBL_HASH(HASH_TABLE& table, std::string_view key, double value, bool* existed) {
    store(table, key, textOf(value), existed);
}
// A number key is looked up by its bytes, so a text key with the same bytes meets the same entry.
void SET_INT_INT_HASH(HASH_TABLE& table, int32_t key, int32_t value, bool* existed) {
    store(table, textOf(key), textOf(value), existed);
}
void SET_DBL_DBL_HASH(HASH_TABLE& table, double key, double value, bool* existed) {
    store(table, textOf(key), textOf(value), existed);
}

// ---------------------------------------------------------------------------
// Lookups

double missingStrDbl() {
    // This is a quiet NaN, which compares unequal even to itself, so a caller needs isnan or the
    // missing flag to recognise it.
    return std::bit_cast<double>(uint64_t{0x7FF8000000000000});
}
// Tables with double keys report a missing entry with the largest finite double, not with a NaN as
// text keys do, so the two tests are not interchangeable.
double missingDblDbl() {
    return std::numeric_limits<double>::max();
}

void GET_STR_STR_HASH(const HASH_TABLE& table, std::string_view key, std::string& value, bool* missing) {
    const KEY_VAL* slot = find(table, key);
    if (slot) {
        value.assign(slot->value());
    } else {
        // A missing key gives a single blank, so an empty result means that an empty value was
        // stored.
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
    getNumber(table, textOf(key), value, kMissingInt, missing);
}
void GET_STR_DBL_HASH(const HASH_TABLE& table, std::string_view key, double& value, bool* missing) {
    getNumber(table, key, value, missingStrDbl(), missing);
}
void GET_DBL_DBL_HASH(const HASH_TABLE& table, double key, double& value, bool* missing) {
    getNumber(table, textOf(key), value, missingDblDbl(), missing);
}

bool HAS_KEY_HASH_STR(const HASH_TABLE& table, std::string_view key) {
    return find(table, key) != nullptr;
}
bool HAS_KEY_HASH_INT(const HASH_TABLE& table, int32_t key) {
    return find(table, textOf(key)) != nullptr;
}

int32_t FIND_KEY_POS_HASH(const HASH_TABLE& table, std::string_view key) {
    // The result is a 1-based slot number, or 0 if the key is not in the table.
    return FIND_KEY_POS_KEY_VAL(table.probeLimit, table.size, table.slots, key);
}

// Only reports a slot and changes nothing. If found is false, a positive slot is where the key
// could go, and 0 means that its walk offers no place.
void FIND_OPEN_SLOT_HASH(const HASH_TABLE& table, std::string_view key, int32_t& slot, bool& found) {
    FIND_OPEN_SLOT_KEY_VAL(table.probeLimit, table.size, table.slots, key, slot, found);
}

// ---------------------------------------------------------------------------
// Deletions

void DEL_STR_HASH(HASH_TABLE& table, std::string_view key) {
    // The result is ignored, so deleting a key that is not there has no effect.
    remove(table, key);
}
void DEL_INT_HASH(HASH_TABLE& table, int32_t key) {
    remove(table, textOf(key));
}
void DEL_DBL_HASH(HASH_TABLE& table, double key) {
    remove(table, textOf(key));
}

// ---------------------------------------------------------------------------
// Walks

void ITER_HASH_ALLOC(const HASH_TABLE& table, int32_t& position, std::string& key, std::string* value) {
    // A walk starts with position 0 and passes each result back in until it gets -1. Deleting the
    // current entry does not disturb it, but a store that grows the table rearranges the slots,
    // and entries may then be skipped or repeated.
    position = ITER_KEY_VAL(table.size, table.slots, position);
    // Without a value argument the key is left untouched too; only the position moves on.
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
    // A finished walk gives 0, which may equally be a stored value, so the position has to be
    // checked.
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

int32_t HASHER(std::string_view key, int32_t size) {
    if (size < 1) return 0;
    uint32_t h = 0;  // wraps as signed 32-bit arithmetic would
    // For the key AB this gives 65 * 31 + 66 = 2081; with 47 slots the remainder is 13 and the
    // result slot 14.
    for (const char c : FIXEDTEXT::trimmedView(key)) h = h * 31u + static_cast<unsigned char>(c);
    const int64_t r = static_cast<int32_t>(h) % int64_t{size};
    // A negative hash leaves a negative remainder: -5 with 47 slots becomes 42, and so slot 43.
    return static_cast<int32_t>(r < 0 ? r + size : r) + 1;
}

int32_t FIND_KEY_POS_KEY_VAL(int32_t probeLimit, int32_t size, std::span<const KEY_VAL> slots,
                             std::string_view key) {
    return keyPos(probeLimit, usable(size, slots), slots, FIXEDTEXT::trimmedView(key));
}

void FIND_OPEN_SLOT_KEY_VAL(int32_t probeLimit, int32_t size, std::span<const KEY_VAL> slots,
                            std::string_view key, int32_t& slot, bool& found) {
    slot = openSlot(probeLimit, usable(size, slots), slots, FIXEDTEXT::trimmedView(key), found);
}

int32_t ITER_KEY_VAL(int32_t size, std::span<const KEY_VAL> slots, int32_t position) {
    if (position < 0) return -1;  // a finished walk stays finished
    const int32_t n = usable(size, slots);
    // The 1-based number of the last slot is also the 0-based index of the next: after slot 5 the
    // search goes on at index 5, which is slot 6.
    for (int32_t index = position; index < n; ++index)
        if (slots[index].live()) return index + 1;
    return -1;
}

// Gives the bytes that the functions with number keys use, so that such an entry can also be
// reached through those that take a text key.
std::string intKeyText(int32_t value) {
    return textOf(value);
}
std::string dblKeyText(double value) {
    return textOf(value);
}

}  // namespace HASH_TABLE_INSTRUCTION
