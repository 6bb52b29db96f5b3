// The soil class table: the values of the classes at the ends of the table
// and of the groups and one interior class, the lookup by name, the
// unsaturated conductivity at its end points and inside, and the end of the
// program for a class outside 1 to 99.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "foundation/base/console.h"
#include "foundation/register/vermdata.h"

namespace {

struct ClassValues {
    int32_t soilClass;
    const char* name;
    float fk, lk, nfk, phi;  // phi in vol%
};

TEST(SoilClassTable, ValuesAtTheEndsOfTheTableAndInside) {
    const ClassValues cases[] = {
        {1, "Ss  ", 16.5f, 19.5f, 10.5f, 40.0f},     // first class
        {22, "St3 ", 29.5f, 9.0f, 15.5f, 42.0f},     // last sand
        {23, "    ", 14.0f, 22.0f, 10.0f, 0.0f},     // values without a name, no porosity
        {25, "    ", 0.0f, 0.0f, 0.0f, 0.0f},        // empty range
        {36, "Ul3 ", 33.0f, 6.5f, 22.0f, 49.8f},     // interior silt
        {57, "Lt  ", 43.5f, 3.5f, 14.0f, 49.4f},     // interior loam
        {81, "    ", 42.0f, 3.5f, 0.0f, 0.0f},       // field and air capacity only
        {85, "    ", 0.0f, 0.0f, 0.0f, 0.0f},        // empty range
        {90, "Hhz1", 69.0f, 69.0f, 58.0f, 75.0f},    // first raised-bog peat
        {99, "Hnz5", 75.0f, 8.0f, 50.0f, 78.0f},     // last class
    };
    for (const ClassValues& c : cases) {
        SCOPED_TRACE(c.soilClass);
        EXPECT_EQ(GETFK(c.soilClass), c.fk);
        EXPECT_EQ(GETLFK(c.soilClass), c.lk);
        EXPECT_EQ(GETNFK(c.soilClass), c.nfk);
        EXPECT_FLOAT_EQ(GETPHI(c.soilClass), c.phi);
        EXPECT_EQ(std::string(soilClassRow(c.soilClass).name, 4), c.name);
    }
}

TEST(SoilClassTable, ClassesAreFoundByTheirFourCharacterName) {
    EXPECT_EQ(soilClassOf("Ss"), 1);
    EXPECT_EQ(soilClassOf("Ss  "), 1);
    EXPECT_EQ(soilClassOf("fSms"), 3);
    EXPECT_EQ(soilClassOf("Hnz5"), 99);
    EXPECT_EQ(soilClassOf("Hhz1xyz"), 90);  // the first four characters count
    // A blank code finds the first class without a name: 23.
    EXPECT_EQ(soilClassOf("    "), 23);
    EXPECT_EQ(soilClassOf(""), 23);
    // Letter case counts.
    EXPECT_EQ(soilClassOf("SS  "), 0);
    EXPECT_EQ(soilClassOf("Xx  "), 0);
}

TEST(SoilClassTable, UnsaturatedConductivity) {
    // Class 1: residual water content 6 vol%, saturation at FK + LK = 36 vol%.
    EXPECT_EQ(GETC(1, 0.0f), 1e-15f);
    EXPECT_EQ(GETC(1, 6.0f), 1e-15f);
    EXPECT_EQ(GETC(1, 36.0f), 0.276f);
    EXPECT_EQ(GETC(1, 100.0f), 0.276f);
    // Inside: Mualem and van Genuchten with n = 3, m = 2/3.
    const double se = (0.21 - 0.06) / (0.36 - 0.06);
    const double k = 0.276 * std::sqrt(se) * std::pow(1.0 - std::pow(1.0 - std::pow(se, 1.5), 2.0 / 3.0), 2.0);
    EXPECT_NEAR(GETC(1, 21.0f), k, 1e-6 * k);
    // It grows with the water content.
    EXPECT_LT(GETC(1, 15.0f), GETC(1, 21.0f));
    EXPECT_LT(GETC(1, 21.0f), GETC(1, 30.0f));
    // Class 90: FK + LK = 138 vol%, so it stays below KF up to 100 vol%.
    EXPECT_LT(GETC(90, 100.0f), 0.004f);
    EXPECT_GT(GETC(90, 100.0f), 1e-15f);
    // A class without a curve (n = 0) stays finite.
    EXPECT_EQ(GETC(81, 20.0f), 1e-15f);
    EXPECT_EQ(GETC(85, 20.0f), 1e-15f);
}

// Runs the getter in a child process whose console writes to standard error.
#define EXPECT_ENDS_WITH(call, text)                            \
    EXPECT_EXIT(                                                \
        {                                                       \
            std::istringstream in("");                          \
            std::ostream err(std::cerr.rdbuf());                \
            CONSOLE::redirect(&in, &err);                       \
            call;                                               \
        },                                                      \
        ::testing::ExitedWithCode(1), text)

TEST(SoilClassTableDeathTest, AClassOutsideTheTableEndsTheProgram) {
    EXPECT_ENDS_WITH(GETFK(0), "Error in GETFK: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GETLFK(100), "Error in GETLFK: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GETNFK(-1), "Error in GETNFK: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GETPHI(100), "Error in GETPHI: Parameter inkorrekt");
    EXPECT_ENDS_WITH(GETC(0, 20.0f), "Error in GETC: Parameter inkorrekt");
}

}  // namespace
