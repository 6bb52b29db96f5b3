// The cases of a warning that counts things (0, 1 and 2 of them, in the
// English and the German installation), and the check of the boxes a run
// added: no warning for none, the count's own words for one and for two.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace countedwarning {

struct Case {
    int32_t language, count;
    const char* said;  // nullptr: no warning
};

// The six cases: one and two as each language says them.
inline std::vector<Case> cases(const char* englishOne, const char* englishTwo, const char* germanOne,
                               const char* germanTwo) {
    return {{1, 0, nullptr}, {1, 1, englishOne}, {1, 2, englishTwo},
            {2, 0, nullptr}, {2, 1, germanOne},  {2, 2, germanTwo}};
}

// The boxes after the first `before` hold a warning exactly when the case
// says one, and then its words.
inline void expectSaid(const std::vector<std::string>& boxes, size_t before, const Case& c) {
    const std::vector<std::string> after(boxes.begin() + static_cast<std::ptrdiff_t>(std::min(before, boxes.size())),
                                         boxes.end());
    const bool warned = std::any_of(after.begin(), after.end(),
                                    [](const std::string& b) { return b.find("Warning:") != std::string::npos; });
    EXPECT_EQ(warned, c.said != nullptr) << ::testing::PrintToString(after);
    if (c.said == nullptr) return;
    EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                            [&](const std::string& b) { return b.find(c.said) != std::string::npos; }))
        << c.said << "\n"
        << ::testing::PrintToString(after);
}

}  // namespace countedwarning
