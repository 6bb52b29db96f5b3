#include "foundation/dictionary/hash_table_instruction.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundation/base/console.h"
#include "foundation/base/storage.h"

namespace {

using namespace HASH_TABLE_INSTRUCTION;

// Keys "k<number>" whose start slot is the given one in every listed size.
std::vector<std::string> collidingKeys(size_t count, std::initializer_list<int32_t> sizes, int32_t slot = 1) {
    std::vector<std::string> keys;
    for (int n = 0; keys.size() < count; ++n) {
        const std::string key = "k" + std::to_string(n);
        bool all = true;
        for (int32_t size : sizes) all = all && HASHER(key, size) == slot;
        if (all) keys.push_back(key);
    }
    return keys;
}

TEST(HashTable, StartSlots) {
    constexpr int32_t kBig = 2147483647;  // a prime larger than every h here: HASHER gives h + 1
    const std::string zzz(6, 'z');
    const struct {
        std::string key;
        int32_t size, slot;
    } cases[] = {
        {"abc", kBig, 96354 + 1},
        {"abc", 47, 5},
        {"abc", 127, 89},
        {"abc   ", 47, 5},
        {zzz, 47, 32},
        {zzz, kBig, kBig - 685785664 + 1},  // h = -685785664 wraps; the modulo stays positive
        {"", 47, 1},
        {"    ", 47, 1},
        {intKeyText(1), 47, 41},
        {intKeyText(1), kBig, 29791 + 1},
        {" abc", 1, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(HASHER(c.key, c.size), c.slot) << c.key << " in " << c.size;
    EXPECT_EQ(HASHER("abc", 0), 0);  // no slots: no start slot
}

TEST(HashTable, KeysIgnoreTrailingBlanksOnly) {
    HASH_TABLE t;
    SET_STR_INT_HASH(t, "abc   ", 1);
    EXPECT_TRUE(HAS_KEY_HASH_STR(t, "abc"));
    EXPECT_FALSE(HAS_KEY_HASH_STR(t, " abc"));
    EXPECT_FALSE(HAS_KEY_HASH_STR(t, "ABC"));
    SET_STR_INT_HASH(t, "", 2);
    int32_t v = 0;
    GET_STR_INT_HASH(t, "     ", v);
    EXPECT_EQ(v, 2);
    // The integer 538976288 is four blanks: the same key as the empty text.
    GET_INT_INT_HASH(t, 538976288, v);
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(HAS_KEY_HASH_INT(t, 538976288));
    EXPECT_EQ(DIM_HASH(t), 2);
    std::string key;
    int32_t pos = 0;
    ITER_INT_HASH_ALLOC(t, pos, key, v);
    EXPECT_EQ(pos, 1);  // the empty key starts at slot 1
    EXPECT_EQ(key, "");
}

TEST(HashTable, NumberKeysAreTheirBytes) {
    HASH_TABLE t;
    SET_DBL_DBL_HASH(t, 0.0, 1.0);
    SET_DBL_DBL_HASH(t, -0.0, 2.0);
    const double nan1 = std::bit_cast<double>(uint64_t{0x7FF8000000000001});
    const double nan2 = std::bit_cast<double>(uint64_t{0x7FF8000000000002});
    SET_DBL_DBL_HASH(t, nan1, 3.0);
    SET_DBL_DBL_HASH(t, nan2, 4.0);
    EXPECT_EQ(DIM_HASH(t), 4);
    double v = 0;
    GET_DBL_DBL_HASH(t, -0.0, v);
    EXPECT_EQ(v, 2.0);
    GET_DBL_DBL_HASH(t, nan2, v);
    EXPECT_EQ(v, 4.0);
    // An integer key and a 4-character text key with the same bytes are one key.
    HASH_TABLE u;
    SET_INT_INT_HASH(u, 0x64636261, 7);  // bytes "abcd"
    int32_t i = 0;
    bool missing = true;
    GET_STR_INT_HASH(u, "abcd", i, &missing);
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(missing);
    EXPECT_EQ(intKeyText(-2), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(dblKeyText(1.0), std::string("\0\0\0\0\0\0\xF0\x3F", 8));
}

TEST(HashTable, MissingKeysGiveSentinels) {
    HASH_TABLE empty;  // never set up: no slots at all
    HASH_TABLE t;
    SET_STR_INT_HASH(t, "present", 1);
    for (HASH_TABLE* table : {&empty, &t}) {
        bool missing = false;
        int32_t i = 0;
        GET_STR_INT_HASH(*table, "absent", i, &missing);
        EXPECT_EQ(i, 2147483647);
        EXPECT_TRUE(missing);
        GET_INT_INT_HASH(*table, 5, i, &missing);
        EXPECT_EQ(i, 2147483647);
        double d = 0;
        missing = false;
        GET_STR_DBL_HASH(*table, "absent", d, &missing);
        EXPECT_TRUE(missing);
        EXPECT_EQ(std::bit_cast<uint64_t>(d), uint64_t{0x7FF8000000000000});
        GET_DBL_DBL_HASH(*table, 1.5, d);
        EXPECT_EQ(d, 1.7976931348623157e308);
        std::string s = "old";
        GET_STR_STR_HASH(*table, "absent", s);
        EXPECT_EQ(s, " ");
        std::string fixed(5, 'x');
        GET_STR_STR_HASH_ASSUME(*table, "absent", fixed);
        EXPECT_EQ(fixed, "     ");
        EXPECT_FALSE(HAS_KEY_HASH_STR(*table, "absent"));
        EXPECT_EQ(FIND_KEY_POS_HASH(*table, "absent"), 0);
    }
    int32_t slot = -1;
    bool found = true;
    FIND_OPEN_SLOT_HASH(empty, "x", slot, found);
    EXPECT_EQ(slot, 0);
    EXPECT_FALSE(found);
    int32_t pos = 0;
    std::string key;
    ITER_HASH_ALLOC(empty, pos, key);
    EXPECT_EQ(pos, -1);
}

TEST(HashTable, StoredValuesComeBackExactly) {
    HASH_TABLE t;
    SET_STR_INT_HASH(t, "blanks", 538976288);  // a value keeps all its bytes, blanks included
    SET_STR_INT_HASH(t, "neg", -1);
    SET_STR_STR_HASH(t, "text", "ab  ");
    SET_STR_STR_HASH(t, "six", "abcdef");
    SET_STR_DBL_HASH(t, "pi", 3.141592653589793);
    bool missing = true;
    int32_t i = 0;
    GET_STR_INT_HASH(t, "blanks", i, &missing);
    EXPECT_EQ(i, 538976288);
    EXPECT_FALSE(missing);
    GET_STR_INT_HASH(t, "neg", i);
    EXPECT_EQ(i, -1);
    std::string s;
    GET_STR_STR_HASH(t, "text", s);
    EXPECT_EQ(s, "ab  ");
    std::string three(3, ' '), eight(8, '?');
    GET_STR_STR_HASH_ASSUME(t, "six", three);
    GET_STR_STR_HASH_ASSUME(t, "six", eight);
    EXPECT_EQ(three, "abc");
    EXPECT_EQ(eight, "abcdef  ");
    double d = 0;
    GET_STR_DBL_HASH(t, "pi", d);
    EXPECT_EQ(d, 3.141592653589793);
    // A short text read as a number: zero bytes fill it.
    GET_STR_INT_HASH(t, "text", i);
    EXPECT_EQ(i, 0x20206261);
}

TEST(HashTable, StoreReportsWhetherTheKeyExisted) {
    HASH_TABLE t;
    bool existed = true;
    SET_STR_INT_HASH(t, "a", 1, &existed);
    EXPECT_FALSE(existed);
    EXPECT_EQ(DIM_HASH(t), 1);
    SET_STR_INT_HASH(t, "a  ", 2, &existed);
    EXPECT_TRUE(existed);
    EXPECT_EQ(DIM_HASH(t), 1);
    int32_t v = 0;
    GET_STR_INT_HASH(t, "a", v);
    EXPECT_EQ(v, 2);
    // A value of another length replaces the old one whole.
    SET_STR_STR_HASH(t, "a", "longer value", &existed);
    std::string s;
    GET_STR_STR_HASH(t, "a", s);
    EXPECT_EQ(s, "longer value");
    // The deletion marker is never taken as a key.
    SET_STR_INT_HASH(t, kDeletedKey, 5, &existed);
    EXPECT_FALSE(existed);
    EXPECT_EQ(DIM_HASH(t), 1);
}

TEST(HashTable, FirstStoreAndSetUpSizes) {
    HASH_TABLE t;
    EXPECT_EQ(t.size, 0);
    SET_INT_INT_HASH(t, 1, 1);
    EXPECT_EQ(t.size, 47);
    EXPECT_EQ(t.probeLimit, 33);

    const struct {
        int32_t expected, size;
    } cases[] = {{0, 2},     {1, 3},       {2, 5},           {10, 17}, {36, 53},
                 {100, 137}, {1000, 1303}, {100000, 130003}, {-5, 2}};
    for (const auto& c : cases) {
        HASH_TABLE u;
        INITALIZE_HASH(u, c.expected);
        EXPECT_EQ(u.size, c.size) << c.expected;
        EXPECT_EQ(static_cast<int32_t>(u.slots.size()), c.size);
        EXPECT_EQ(DIM_HASH(u), 0);
    }
    HASH_TABLE d;
    INITALIZE_HASH(d);
    EXPECT_EQ(d.size, 47);
    INITALIZE_HASH(d, 10, 3);
    EXPECT_EQ(d.probeLimit, 33);
    INITALIZE_HASH(d, 10, 4);
    EXPECT_EQ(d.probeLimit, 4);
}

TEST(HashTable, GrowthSteps) {
    HASH_TABLE t;
    INITALIZE_HASH(t, 0);
    SET_INT_INT_HASH(t, 1, 1);
    EXPECT_EQ(t.size, 2);
    SET_INT_INT_HASH(t, 2, 2);  // 2 > 2 * 7 / 10
    EXPECT_EQ(t.size, 47);

    HASH_TABLE g;
    std::vector<int32_t> sizes;
    for (int32_t k = 1; k <= 1700; ++k) {
        SET_INT_INT_HASH(g, k * 7919, k);
        if (sizes.empty() || sizes.back() != g.size) sizes.push_back(g.size);
        const int32_t expected = k < 33 ? 47 : k < 89 ? 127 : k < 117 ? 167 : 0;
        if (expected != 0) {
            EXPECT_EQ(g.size, expected) << k;
        }
    }
    EXPECT_EQ(sizes,
              (std::vector<int32_t>{47, 127, 167, 223, 293, 383, 499, 653, 853, 1117, 1459, 1901, 2473}));
    EXPECT_EQ(DIM_HASH(g), 1700);
    for (int32_t k = 1; k <= 1700; ++k) {
        int32_t v = 0;
        GET_INT_INT_HASH(g, k * 7919, v);
        ASSERT_EQ(v, k);
    }
}

// With a probe limit of 4, a fifth key of the same start slot finds no slot:
// the table grows (twice here, as 127 slots do not part the keys either).
TEST(HashTable, StoreGrowsWhileNoSlotIsFree) {
    const auto keys = collidingKeys(5, {47, 127});
    HASH_TABLE t;
    INITALIZE_HASH(t, std::nullopt, 4);
    for (size_t k = 0; k < 4; ++k) SET_STR_INT_HASH(t, keys[k], static_cast<int32_t>(k));
    EXPECT_EQ(t.size, 47);
    EXPECT_EQ(FIND_KEY_POS_HASH(t, keys[3]), 4);
    int32_t slot = -1;
    bool found = true;
    FIND_OPEN_SLOT_HASH(t, keys[4], slot, found);
    EXPECT_EQ(slot, 0);
    SET_STR_INT_HASH(t, keys[4], 4);
    EXPECT_EQ(t.size, 167);
    EXPECT_EQ(t.probeLimit, 4);
    for (size_t k = 0; k < 5; ++k) {
        int32_t v = -1;
        GET_STR_INT_HASH(t, keys[k], v);
        EXPECT_EQ(v, static_cast<int32_t>(k));
    }
}

// Five keys that sit apart in 47 slots but share their start slot in 127:
// growth cannot place them in 127 slots and goes on to 167.
TEST(HashTable, GrowthSkipsASizeInWhichAnEntryFindsNoSlot) {
    const auto keys = collidingKeys(5, {127});
    HASH_TABLE t;
    INITALIZE_HASH(t, std::nullopt, 4);
    for (size_t k = 0; k < 5; ++k) SET_STR_INT_HASH(t, keys[k], static_cast<int32_t>(k));
    ASSERT_EQ(t.size, 47);
    REHASH_HASH(t);
    EXPECT_EQ(t.size, 167);
    EXPECT_EQ(DIM_HASH(t), 5);
    for (size_t k = 0; k < 5; ++k) EXPECT_TRUE(HAS_KEY_HASH_STR(t, keys[k])) << keys[k];
}

TEST(HashTable, SetUpAgainKeepsALargeEnoughArray) {
    HASH_TABLE t;
    INITALIZE_HASH(t, 1000);
    for (int32_t k = 0; k < 50; ++k) SET_INT_INT_HASH(t, k, k);
    INITALIZE_HASH(t, 10);
    EXPECT_EQ(t.size, 1303);
    EXPECT_EQ(DIM_HASH(t), 0);
    EXPECT_FALSE(HAS_KEY_HASH_INT(t, 3));
    int32_t pos = 0;
    std::string key;
    ITER_HASH_ALLOC(t, pos, key);
    EXPECT_EQ(pos, -1);
    INITALIZE_HASH(t, 10, 5);  // another probe limit: a new array of the new size
    EXPECT_EQ(t.size, 17);
    INITALIZE_HASH(t, 100, 5);  // larger: a new array
    EXPECT_EQ(t.size, 137);
}

TEST(HashTable, DeletionsLeaveMarkersThatStoresReuse) {
    HASH_TABLE t;
    SET_STR_INT_HASH(t, "text", 1);
    SET_INT_INT_HASH(t, 42, 2);
    SET_DBL_DBL_HASH(t, 2.5, 3.0);
    DEL_STR_HASH(t, "absent");
    DEL_INT_HASH(t, 43);
    DEL_DBL_HASH(t, 2.25);
    EXPECT_EQ(DIM_HASH(t), 3);
    DEL_STR_HASH(t, "text  ");
    EXPECT_EQ(DIM_HASH(t), 2);
    DEL_INT_HASH(t, 42);
    EXPECT_EQ(DIM_HASH(t), 1);
    DEL_DBL_HASH(t, 2.5);
    EXPECT_EQ(DIM_HASH(t), 0);
    DEL_DBL_HASH(t, 2.5);
    EXPECT_EQ(DIM_HASH(t), 0);
    EXPECT_FALSE(HAS_KEY_HASH_STR(t, "text"));

    // Three keys of one start slot; deleting the first and storing it again
    // puts it back in its old slot, and the others stay reachable across it.
    const auto keys = collidingKeys(3, {47});
    HASH_TABLE c;
    for (const auto& k : keys) SET_STR_INT_HASH(c, k, 1);
    EXPECT_EQ(FIND_KEY_POS_HASH(c, keys[0]), 1);
    DEL_STR_HASH(c, keys[0]);
    EXPECT_TRUE(c.slots[0].deleted());
    EXPECT_EQ(FIND_KEY_POS_HASH(c, keys[2]), 3);
    bool existed = true;
    SET_STR_INT_HASH(c, keys[0], 9, &existed);
    EXPECT_FALSE(existed);
    EXPECT_EQ(FIND_KEY_POS_HASH(c, keys[0]), 1);
    // Storing a key that is present behind a deleted slot replaces it in place.
    DEL_STR_HASH(c, keys[0]);
    SET_STR_INT_HASH(c, keys[2], 7, &existed);
    EXPECT_TRUE(existed);
    EXPECT_EQ(FIND_KEY_POS_HASH(c, keys[2]), 3);
    EXPECT_EQ(DIM_HASH(c), 2);
}

// The slot choice on a bare slot array: the last deleted slot met before the
// first empty one wins; at the probe limit a remembered deleted slot is taken.
TEST(HashTable, OpenSlotChoice) {
    std::vector<KEY_VAL> slots(7);
    const auto keys = collidingKeys(4, {7}, 2);
    slots[1].set("other1", "v");
    slots[1].markDeleted();
    slots[2].set("other2", "v");
    slots[3].set("other3", "v");
    slots[3].markDeleted();
    slots[4].set("other4", "v");
    int32_t slot = 0;
    bool found = true;
    FIND_OPEN_SLOT_KEY_VAL(33, 7, slots, keys[0], slot, found);
    EXPECT_EQ(slot, 4);
    EXPECT_FALSE(found);
    FIND_OPEN_SLOT_KEY_VAL(2, 7, slots, keys[0], slot, found);  // limit reached: slots 2 and 3 seen
    EXPECT_EQ(slot, 2);
    slots[5].set(keys[0] + "  ", "mine");
    FIND_OPEN_SLOT_KEY_VAL(33, 7, slots, keys[0], slot, found);
    EXPECT_EQ(slot, 6);
    EXPECT_TRUE(found);
    EXPECT_EQ(FIND_KEY_POS_KEY_VAL(33, 7, slots, keys[0]), 6);
    EXPECT_EQ(FIND_KEY_POS_KEY_VAL(4, 7, slots, keys[0]), 0);  // beyond the probe limit
    // A full array of other live keys: no slot; the walk wraps and stops at the limit.
    std::vector<KEY_VAL> full(3);
    for (int i = 0; i < 3; ++i) full[i].set("x" + std::to_string(i), "v");
    FIND_OPEN_SLOT_KEY_VAL(33, 3, full, "y", slot, found);
    EXPECT_EQ(slot, 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(ITER_KEY_VAL(7, slots, 0), 3);
    EXPECT_EQ(ITER_KEY_VAL(7, slots, 3), 5);
    EXPECT_EQ(ITER_KEY_VAL(7, slots, 6), -1);
}

TEST(HashTable, WalksVisitLiveSlotsInSlotOrder) {
    HASH_TABLE t;
    SET_STR_STR_HASH(t, "zzzzzz", "last stored");  // slot 32
    SET_STR_STR_HASH(t, "abc", "v-abc");           // slot 5
    SET_INT_INT_HASH(t, 1, 77);                    // slot 41
    SET_STR_STR_HASH(t, "gone", "x");
    DEL_STR_HASH(t, "gone");
    std::vector<int32_t> positions;
    std::vector<std::string> keys, values;
    int32_t pos = 0;
    std::string key, value;
    for (;;) {
        ITER_HASH_ALLOC(t, pos, key, &value);
        if (pos == -1) break;
        positions.push_back(pos);
        keys.push_back(key);
        values.push_back(value);
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{5, 32, 41}));
    EXPECT_EQ(keys, (std::vector<std::string>{"abc", "zzzzzz", intKeyText(1)}));
    EXPECT_EQ(values[0], "v-abc");
    EXPECT_EQ(key, " ");
    EXPECT_EQ(value, " ");
    ITER_HASH_ALLOC(t, pos, key, &value);  // a finished walk stays finished
    EXPECT_EQ(pos, -1);

    // Without the value argument only the position moves.
    pos = 0;
    key = "kept";
    ITER_HASH_ALLOC(t, pos, key);
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(key, "kept");
    std::string k4(4, '?'), v8(8, '?');
    ITER_HASH_ASSUME(t, pos, k4, &v8);
    EXPECT_EQ(pos, 32);
    EXPECT_EQ(k4, "zzzz");
    EXPECT_EQ(v8, "last sto");
    pos = 32;
    int32_t i = 0;
    ITER_INT_HASH_ALLOC(t, pos, key, i);
    EXPECT_EQ(pos, 41);
    EXPECT_EQ(i, 77);
    ITER_INT_HASH_ALLOC(t, pos, key, i);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(key, " ");
    EXPECT_EQ(i, 0);
    ITER_HASH_ASSUME(t, pos = 41, k4, &v8);
    EXPECT_EQ(k4, "    ");
    EXPECT_EQ(v8, "        ");

    HASH_TABLE d;
    SET_STR_DBL_HASH(d, "x", 2.5);
    double dv = 0;
    pos = 0;
    ITER_DBL_HASH_ALLOC(d, pos, key, dv);
    EXPECT_EQ(dv, 2.5);
    ITER_DBL_HASH_ALLOC(d, pos, key, dv);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(dv, 0.0);
}

TEST(HashTable, DestroyLeavesAReusableTable) {
    HASH_TABLE t;
    INITALIZE_HASH(t, 100, 10);
    SET_STR_INT_HASH(t, "a", 1);
    DESTROY_HASH(t);
    EXPECT_EQ(t.size, 0);
    EXPECT_EQ(DIM_HASH(t), 0);
    EXPECT_EQ(t.probeLimit, 33);
    EXPECT_TRUE(t.slots.empty());
    EXPECT_FALSE(HAS_KEY_HASH_STR(t, "a"));
    SET_STR_INT_HASH(t, "a", 2);
    EXPECT_EQ(t.size, 47);
    FINAL_HASH(t);
    EXPECT_EQ(t.size, 0);
}

// Random stores, deletions and lookups against an ordered map as the model.
TEST(HashTable, AgreesWithAModelUnderMixedOperations) {
    std::mt19937 rng(12345);
    HASH_TABLE t;
    INITALIZE_HASH(t, 50);
    std::map<std::string, int32_t> model;
    for (int step = 0; step < 40000; ++step) {
        const std::string key = "key" + std::to_string(rng() % 3000) + std::string(rng() % 3, ' ');
        const std::string trimmed = key.substr(0, key.find(' '));
        const int op = static_cast<int>(rng() % 3);
        if (op == 0) {
            bool existed = false;
            SET_STR_INT_HASH(t, key, step, &existed);
            ASSERT_EQ(existed, model.count(trimmed) == 1);
            model[trimmed] = step;
        } else if (op == 1) {
            DEL_STR_HASH(t, key);
            model.erase(trimmed);
        } else {
            int32_t v = 0;
            bool missing = false;
            GET_STR_INT_HASH(t, key, v, &missing);
            const auto it = model.find(trimmed);
            ASSERT_EQ(missing, it == model.end());
            if (it != model.end()) {
                ASSERT_EQ(v, it->second);
            }
        }
        ASSERT_EQ(DIM_HASH(t), static_cast<int32_t>(model.size()));
    }
    std::set<std::string> walked;
    int32_t pos = 0;
    std::string key, value;
    for (ITER_HASH_ALLOC(t, pos, key, &value); pos != -1; ITER_HASH_ALLOC(t, pos, key, &value))
        walked.insert(key);
    EXPECT_EQ(walked.size(), model.size());
    for (const auto& [k, v] : model) EXPECT_TRUE(walked.count(k)) << k;
}

TEST(HashTableDeathTest, NoStorageEndsTheProgramWithTheSystemText) {
    EXPECT_EXIT(
        {
            CONSOLE::redirect(nullptr, &std::cerr);
            stopWithoutStorage();
        },
        ::testing::ExitedWithCode(1), "Cannot allocate memory");
}

}  // namespace
