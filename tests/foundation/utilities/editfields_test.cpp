// The numbers of the listings and text files in the forms of the edit
// descriptors, by the one rule of a number in a field.
#include "foundation/utilities/editfields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(EditFields, AsTheFormattedWriteThenFewerDecimalsThenWhole) {
    struct Case {
        char kind;
        double value;
        int32_t w, d;
        const char* text;
    };
    const Case cases[] = {
        {'I', 42, 5, 0, "   42"},
        {'I', 42, 0, 0, "42"},
        {'I', 123456, 4, 0, "123456"},          // wider than its field: whole
        {'F', 1.5, 10, 5, "   1.50000"},
        {'F', 0.25, 4, 3, ".250"},              // the 0 before the point goes first
        {'F', 12345.0, 10, 5, "12345.0000"},    // one decimal less
        {'F', -2400.0, 7, 6, "-2400.0"},
        {'F', -1.0e6, 7, 1, "-1000000"},        // whole
        {'F', 1.0e38, 8, 2, "   1E+38"},        // past the digits of a single
        {'E', 1234.5, 12, 5, " 1.23450E+03"},
        {'E', 1234.5, 8, 5, "1.23E+03"},        // fewer decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.kind == 'I'   ? EDIT::I(static_cast<int64_t>(c.value), c.w)
                                 : c.kind == 'F' ? EDIT::F(c.value, c.w, c.d)
                                                 : EDIT::E(c.value, c.w, c.d);
        EXPECT_EQ(text, c.text);
        EXPECT_NEAR(std::stod(text), c.value, std::fabs(c.value) * 5e-3);
    }
}

}  // namespace
