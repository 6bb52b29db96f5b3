// Many operations in random order on a small set of variables, with many
// references kept by the caller: every reference that reports storage can
// be read and written, every other one is refused, and the sanitizers see
// no access to released storage and no leak.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "memory_test_support.h"
#include "engine/memory/memorymanager.h"
#include "engine/memory/memorymanager_data.h"

namespace {

using namespace MEMORYMANAGERMODULE;

class Lifetime : public memtest::MemoryTest {};

TEST_F(Lifetime, RandomOperationsNeverReachReleasedStorage) {
    std::mt19937 rng(20240517);
    const std::vector<std::string> names = {"A", "B", "C", "D", "E", "F"};
    std::vector<Ptr<int32_t, 1>> refs(40);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    int64_t touched = 0;
    for (int step = 0; step < 10000; ++step) {
        const std::string& name = names[pick(names.size())];
        const std::string& other = names[pick(names.size())];
        Ptr<int32_t, 1>& ref = refs[pick(refs.size())];
        switch (pick(9)) {
            case 0:
                ALLOCATE_INT1D(ref, static_cast<int32_t>(pick(8)), name, "P");
                break;
            case 1:
                SETPTR_INT1D(ref, name, "P");
                break;
            case 2:
                REASSIGNPTR_INT1D(ref, name, "P", other, "P");
                break;
            case 3:
                DEALLOCATE_INT1D(ref);
                break;
            case 4:
                DEALLOCATE_INT1D(ref, name, std::string_view("P"));
                break;
            case 5:
                REALLOCATE_INT1D(ref, static_cast<int32_t>(pick(8)), name, "P");
                break;
            case 6:
                COPYPTR_INT1D(ref, name, "P", pick(2) == 0 ? std::optional<std::string_view>("Q") : std::nullopt);
                break;
            case 7:
                if (pick(2) == 0) {
                    ref = Ptr<int32_t, 1>::make(static_cast<int32_t>(pick(5)));
                } else {
                    CHECKIN_INT1D(ref, name, "P", other, "P");
                }
                break;
            default:
                if (pick(50) == 0) MEM_DA();
                break;
        }
        // Every reference either reaches live storage or is refused.
        for (auto& r : refs) {
            const auto values = r.values();
            EXPECT_EQ(r.associated() && r.size() > 0, !values.empty());
            for (int32_t& v : values) {
                v += 1;
                ++touched;
            }
        }
    }
    EXPECT_GT(touched, 0);
    EXPECT_GE(registry().integerCount, 0);
}

}  // namespace
