// Hash tables with open addressing: a key maps to a value.
//
// Keys are texts, 32-bit integers or doubles; values are texts, 32-bit
// integers or doubles. One table type serves every combination: a slot holds
// key and value as texts, and a number is held as the text of its own bytes,
// least significant byte first. A text key is stored without its trailing
// blanks, and trailing blanks never count when keys are compared; leading
// blanks and letter case do. Slot counts are primes (47 and 127 as the first
// growth steps, PRIME_FINDER::NEXT_PRIME otherwise); a table grows by itself,
// so a store never meets a full table. Nothing is reported: a missing key is
// answered with a fixed sentinel and an optional flag.
//
// Slot numbers are 1-based. A walk over the live entries starts with position
// 0 and ends when the position comes back as -1.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace HASH_TABLE_INSTRUCTION {

// The key text of a deleted slot (BEL LF CR BEL); never a valid key.
inline constexpr std::string_view kDeletedKey{"\x07\x0A\x0D\x07", 4};

// One slot: empty (no key), deleted (key is kDeletedKey, no value) or live.
// Key and value texts are held side by side, inside the slot when they fit
// in 16 bytes together (number keys and values, short names), else in one
// piece of storage of their own. The slot keeps the hash sum of its key
// (HASHER before the modulo), so that a search compares numbers first and
// growth places the keys without reading them.
class KEY_VAL {
  public:
    KEY_VAL() = default;
    KEY_VAL(const KEY_VAL& other);
    KEY_VAL(KEY_VAL&& other) noexcept;
    KEY_VAL& operator=(const KEY_VAL& other);
    KEY_VAL& operator=(KEY_VAL&& other) noexcept;
    ~KEY_VAL() { release(); }

    bool empty() const { return state_ == kEmpty; }
    bool deleted() const { return state_ == kDeleted; }
    bool live() const { return state_ == kLive; }

    std::string_view key() const {
        return state_ == kLive      ? std::string_view(data(), keyLength_)
               : state_ == kDeleted ? kDeletedKey
                                    : std::string_view{};
    }
    std::string_view value() const {
        return state_ == kLive ? std::string_view(data() + keyLength_, valueLength_) : std::string_view{};
    }
    // The hash sum of the key (0 unless live).
    uint32_t hash() const { return hash_; }
    // True when the slot is live with this key (given without trailing
    // blanks) of this hash sum.
    bool holds(std::string_view trimmedKey, uint32_t hash) const {
        if (state_ != kLive || hash_ != hash || keyLength_ != trimmedKey.size()) return false;
        const char* mine = data();
        for (size_t k = 0; k < trimmedKey.size(); ++k)
            if (mine[k] != trimmedKey[k]) return false;
        return true;
    }

    // Stores the key (without its trailing blanks; the deletion marker makes
    // the slot deleted) and the value.
    void set(std::string_view key, std::string_view value);
    // Replaces the value, reusing the storage when it suffices.
    void setValue(std::string_view value);
    // Turns the slot into a deleted one: marker key, value released.
    void markDeleted();
    // Releases key and value: the slot is empty again.
    void clear();

  private:
    static constexpr uint8_t kEmpty = 0, kDeleted = 1, kLive = 2;
    static constexpr size_t kInline = 16;

    bool onHeap() const { return size_t{keyLength_} + valueLength_ > kInline; }
    const char* data() const { return onHeap() ? heap_ : inline_; }
    char* data() { return onHeap() ? heap_ : inline_; }
    void release();
    // Room for key and value texts of these lengths (contents undefined).
    void reserve(uint32_t keyLength, uint32_t valueLength);

    uint32_t hash_ = 0;
    uint32_t keyLength_ = 0;
    uint32_t valueLength_ = 0;
    uint8_t state_ = kEmpty;
    union {
        char inline_[kInline] = {};
        char* heap_;
    };
};

// The slot array of a table: large arrays are asked for in huge pages where
// the system offers them, since every search lands on a slot of its own.
template <class T>
struct SlotAllocator {
    using value_type = T;
    SlotAllocator() = default;
    template <class U>
    SlotAllocator(const SlotAllocator<U>&) {}
    T* allocate(size_t n);
    void deallocate(T* p, size_t n);
    template <class U>
    bool operator==(const SlotAllocator<U>&) const {
        return true;
    }
};
using SlotArray = std::vector<KEY_VAL, SlotAllocator<KEY_VAL>>;

// A table owns its slots; the slots vanish with the table.
struct HASH_TABLE {
    int32_t count = 0;        // live keys
    int32_t size = 0;         // slots; 0 while the table has none
    int32_t probeLimit = 33;  // the most slots one search examines
    SlotArray slots;
};

// Set-up, growth and release.

// Empties the table and sizes it for the expected count of entries:
// NEXT_PRIME(expected * 13 / 10 + 1) slots, 47 when no count is given. The
// probe limit is the given one when it is at least 4, else 33. The slot array
// is kept (emptied) when it is large enough and the probe limit is unchanged.
void INITALIZE_HASH(HASH_TABLE& table, std::optional<int32_t> expected = std::nullopt,
                    std::optional<int32_t> probeLimit = std::nullopt);
// Grows the table once: 47 slots for a table without slots, else 47, 127 or
// the next prime above size * 13 / 10 + 1, larger again while an entry finds
// no slot within the probe limit.
void REHASH_HASH(HASH_TABLE& table);
// The number of live keys.
int32_t DIM_HASH(const HASH_TABLE& table);
// Releases every slot and sets count 0, size 0 and probe limit 33.
void DESTROY_HASH(HASH_TABLE& table);
// The same release (it also happens by itself when a table ceases to exist).
void FINAL_HASH(HASH_TABLE& table);
// Releases the key and the value of one slot.
void DESTROY_KEY_VAL(KEY_VAL& slot);

// Stores. existed (when given) tells whether the key was present: its value
// is then replaced and the count stays; otherwise the count grows by 1.
void SET_STR_STR_HASH(HASH_TABLE& table, std::string_view key, std::string_view value,
                      bool* existed = nullptr);
void SET_STR_INT_HASH(HASH_TABLE& table, std::string_view key, int32_t value, bool* existed = nullptr);
void SET_STR_DBL_HASH(HASH_TABLE& table, std::string_view key, double value, bool* existed = nullptr);
void SET_INT_INT_HASH(HASH_TABLE& table, int32_t key, int32_t value, bool* existed = nullptr);
void SET_DBL_DBL_HASH(HASH_TABLE& table, double key, double value, bool* existed = nullptr);

// Lookups. A missing key gives the sentinel of the routine and sets missing
// (when given) to true:
//   GET_STR_STR_HASH         " " (one blank)
//   GET_STR_STR_HASH_ASSUME  all blanks
//   GET_STR_INT_HASH, GET_INT_INT_HASH  2147483647
//   GET_STR_DBL_HASH         a quiet NaN (bits 7FF8000000000000)
//   GET_DBL_DBL_HASH         1.7976931348623157e308, the largest double
inline constexpr int32_t kMissingInt = 2147483647;
double missingStrDbl();
double missingDblDbl();

// value becomes exactly the stored text.
void GET_STR_STR_HASH(const HASH_TABLE& table, std::string_view key, std::string& value,
                      bool* missing = nullptr);
// value keeps its length (the caller's fixed width): the stored text cut or
// padded with blanks.
void GET_STR_STR_HASH_ASSUME(const HASH_TABLE& table, std::string_view key, std::string& value,
                             bool* missing = nullptr);
void GET_STR_INT_HASH(const HASH_TABLE& table, std::string_view key, int32_t& value, bool* missing = nullptr);
void GET_INT_INT_HASH(const HASH_TABLE& table, int32_t key, int32_t& value, bool* missing = nullptr);
void GET_STR_DBL_HASH(const HASH_TABLE& table, std::string_view key, double& value, bool* missing = nullptr);
void GET_DBL_DBL_HASH(const HASH_TABLE& table, double key, double& value, bool* missing = nullptr);

bool HAS_KEY_HASH_STR(const HASH_TABLE& table, std::string_view key);
bool HAS_KEY_HASH_INT(const HASH_TABLE& table, int32_t key);
// The slot number of the key, 0 when it is absent.
int32_t FIND_KEY_POS_HASH(const HASH_TABLE& table, std::string_view key);
// The slot a store of the key would use: its own slot (found true) or the
// slot for a new key (found false); slot 0 and found false when there is
// none within the probe limit or the table has no slots.
void FIND_OPEN_SLOT_HASH(const HASH_TABLE& table, std::string_view key, int32_t& slot, bool& found);

// Deletions: a present key's slot becomes deleted and the count drops by 1;
// an absent key changes nothing.
void DEL_STR_HASH(HASH_TABLE& table, std::string_view key);
void DEL_INT_HASH(HASH_TABLE& table, int32_t key);
void DEL_DBL_HASH(HASH_TABLE& table, double key);

// Walks. position moves to the next live slot after it, or to -1.
// Key and value are written only when value is given: the stored texts, or
// " " for both at the end of the walk.
void ITER_HASH_ALLOC(const HASH_TABLE& table, int32_t& position, std::string& key,
                     std::string* value = nullptr);
// As ITER_HASH_ALLOC with texts of the caller's fixed lengths (cut or padded
// with blanks; all blanks at the end).
void ITER_HASH_ASSUME(const HASH_TABLE& table, int32_t& position, std::string& key,
                      std::string* value = nullptr);
// Key and value always written: the key text and the value's first 4 (8)
// bytes, zero bytes filling a shorter text; " " and 0 at the end.
void ITER_INT_HASH_ALLOC(const HASH_TABLE& table, int32_t& position, std::string& key, int32_t& value);
void ITER_DBL_HASH_ALLOC(const HASH_TABLE& table, int32_t& position, std::string& key, double& value);

// Routines on a bare slot array of the given size (at least 1).

// Start slot of a key, 1 to size: h = h * 31 + byte over the key without its
// trailing blanks, in wrapping 32-bit arithmetic, then h modulo size plus 1.
int32_t HASHER(std::string_view key, int32_t size);
// The hash sum h of a key given without its trailing blanks.
uint32_t hashSum(std::string_view trimmedKey);
int32_t FIND_KEY_POS_KEY_VAL(int32_t probeLimit, int32_t size, std::span<const KEY_VAL> slots,
                             std::string_view key);
void FIND_OPEN_SLOT_KEY_VAL(int32_t probeLimit, int32_t size, std::span<const KEY_VAL> slots,
                            std::string_view key, int32_t& slot, bool& found);
// The number of the first live slot after position, -1 when there is none.
int32_t ITER_KEY_VAL(int32_t size, std::span<const KEY_VAL> slots, int32_t position);

// The key texts of numbers: 4 or 8 bytes, least significant first.
std::string intKeyText(int32_t value);
std::string dblKeyText(double value);

}  // namespace HASH_TABLE_INSTRUCTION
