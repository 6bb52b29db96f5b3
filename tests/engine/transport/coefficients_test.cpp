// The per-volume rules of the transport: retardation from the sorption
// isotherms, the decay rates of the four sources, and the sorption
// equilibrium solvers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/migdata.h"
#include "foundation/collections/modliste.h"
#include "foundation/base/subsystem.h"
#include "engine/modelbuild/transport_data.h"
#include "engine/transport/transport_kernels.h"

namespace {

using namespace TRANSPORT;

// The tests write global state (MIGDATA::transportPorosity, the lambdac table, TRANSPORT_DATA), so
// the reset runs on both sides of each test and no setting carries over into the next one.
class Coefficients : public ::testing::Test {
  protected:
    void SetUp() override { SUBSYSTEM::resetAll(); }
    void TearDown() override { SUBSYSTEM::resetAll(); }
};

// An isotherm record: Ks, n, b, lambda0, a, c1, c2, kind.
std::vector<float> record(float Ks, float n, float b, float kind = 0.0f, float lambda0 = 0.0f, float a = 0.0f,
                          float c1 = 0.0f, float c2 = 0.0f) {
    // The argument order is not the record order: kind is the fourth argument but the last word.
    // record(0, 1, 0, 1.0f, 2e-6f) therefore means kind 1 and lambda0 2e-6, not lambda0 1.
    return {Ks, n, b, lambda0, a, c1, c2, kind};
}

TEST_F(Coefficients, RetardationOfTheIsotherms) {
    struct Case {
        const char* what;
        std::vector<float> r;
        float c;
        bool wet, ntrans;
        // Expected as 1 + (1 - n) / porosity * Ks * factor. The Langmuir factor is 1 / (1 + b C),
        // the ratio of sorbed to dissolved and not the slope of the isotherm: with b = C = 1 it
        // gives 0.5 / 2 = 0.25 and R = 1.75.
        float R;
        bool nonLinear;
    };
    // Porosities: total 0.25, stagnant 0.05.
    const Case cases[] = {
        {"linear", record(0.5f, 1.0f, 0.0f), 3.0f, true, false, 1.0f + 0.75f * 0.5f / 0.25f, false},
        {"Langmuir", record(0.5f, 1.0f, 1.0f), 1.0f, true, false, 1.0f + 0.75f * 0.25f / 0.25f, true},
        {"Freundlich below 1 at C = 0: C taken as 1e-10", record(0.5f, 0.5f, 0.0f), 0.0f, true, false,
         1.0f + 0.75f * 0.5f * 1e5f / 0.25f, true},
        {"Freundlich above 1 at C = 0", record(0.5f, 2.0f, 0.0f), 0.0f, true, false, 1.0f, true},
        {"arc tangent at C = 0", record(0.5f, 2.0f, 1.0f, 2.0f), 0.0f, true, false, 1.0f, true},
        {"a dry volume: the stagnant porosity", record(0.5f, 1.0f, 0.0f), 3.0f, false, false,
         1.0f + 0.75f * 0.5f / 0.05f, false},
        {"a dry volume with the transport porosity", record(0.5f, 1.0f, 0.0f), 3.0f, false, true, 1.0f, false},
        {"a Langmuir coefficient that empties the denominator", record(0.5f, 1.0f, -1.0f), 1.0f, true, false, 1.0f,
         true},
    };
    for (const Case& c : cases) {
        // retardationOf takes this flag from the global and not as an argument, so it is set anew
        // for each case. It decides the two dry cases: 1 + 0.375 / 0.05 = 8.5 without it, 1 with
        // it.
        MIGDATA::transportPorosity = c.ntrans;
        bool nonLinear = false;
        const float R = retardationOf(std::span<const float, kIsothermWords>(c.r.data(), kIsothermWords), c.c, 0.25f,
                                      0.05f, c.wet, nonLinear);
        // The tolerance is relative because the expected values run from 1 to 150001, the latter
        // from 0.5 * (1e-10)^(-0.5) = 5e4 in the Freundlich case.
        EXPECT_NEAR(R, c.R, 1e-5f * c.R) << c.what;
        EXPECT_EQ(nonLinear, c.nonLinear) << c.what;
    }
    // A total porosity of 0 gives no division: water without sorption.
    bool nonLinear = false;
    const std::vector<float> linear = record(0.5f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(retardationOf(std::span<const float, kIsothermWords>(linear.data(), kIsothermWords), 1.0f, 0.0f,
                                  0.0f, true, nonLinear),
                    1.0f);
}

TEST_F(Coefficients, RetardationOfEveryVolumeAndTheLinearityFlag) {
    // Two records; volumes without an isotherm, inactive or beyond the
    // records keep R = 1.
    std::vector<float> records = record(0.5f, 1.0f, 0.0f);
    const std::vector<float> second = record(0.5f, 1.0f, 1.0f);
    // The records lie end to end in one flat array, and paviso counts them from 1, with 0 for no
    // isotherm. Index 3 below therefore points past the two records.
    records.insert(records.end(), second.begin(), second.end());
    const std::vector<Logical> active = {1, 1, 0, 1, 1};
    const std::vector<int32_t> paviso = {1, 0, 1, 3, 1};
    const std::vector<float> head(5, 5.0f), bottom(5, 0.0f), n(5, 0.25f), ns(5, 0.05f);
    const std::vector<double> C(5, 1.0);
    // The start value -1 is no possible retardation, so a volume that the call left unwritten
    // would show up in the comparison.
    std::vector<float> R(5, -1.0f);
    bool linear = false;
    int32_t status = 0;
    TRARET(active, head, bottom, n, ns, records, paviso, C, R, linear, status);
    EXPECT_EQ(R, (std::vector<float>{2.5f, 1.0f, 1.0f, 1.0f, 2.5f}));
    // The Langmuir record is in the table, but no volume refers to it yet. The flag follows the
    // isotherms in use, not those that are stored.
    EXPECT_TRUE(linear);
    const std::vector<int32_t> langmuir = {2, 0, 0, 0, 0};
    TRARET(active, head, bottom, n, ns, records, langmuir, C, R, linear, status);
    EXPECT_FALSE(linear);
    // 0.75 / 0.25 = 3 times 0.5 / (1 + 1 * 1) = 0.25, so R = 1.75.
    EXPECT_FLOAT_EQ(R[0], 1.0f + 3.0f * 0.25f);
}

TEST_F(Coefficients, DecayRatesOfTheIsothermTable) {
    struct Case {
        const char* what;
        std::vector<float> r;
        double C;
        float mobile, stagnant;
    };
    // In the last case a has two roles: it divides the base rate, 2e-6 / (1 + a C), and it is the
    // rate that the second threshold adds in part, here 1e-6 * 1 / 2 = 0.5e-6. A first threshold
    // of 0 does not cut the rate off.
    const Case cases[] = {
        {"constant, kind 1: the sorbed phase decays too", record(0, 1, 0, 1.0f, 2e-6f), 1.0, 2e-6f, 2e-6f},
        {"kind 0: only the water", record(0, 1, 0, 0.0f, 2e-6f), 1.0, 2e-6f, 0.0f},
        {"kind 3: only the water", record(0, 1, 0, 3.0f, 2e-6f), 1.0, 2e-6f, 0.0f},
        {"reduced by a C", record(0, 1, 0, 1.0f, 2e-6f, 1.0f), 1.0, 1e-6f, 1e-6f},
        {"above the first threshold: none", record(0, 1, 0, 2.0f, 2e-6f, 0.0f, 0.5f), 1.0, 0.0f, 0.0f},
        {"below the first threshold: in proportion", record(0, 1, 0, 2.0f, 2e-6f, 0.0f, 2.0f), 1.0, 1e-6f, 1e-6f},
        {"reduced by a C, and the second threshold adds a", record(0, 1, 0, 2.0f, 2e-6f, 1e-6f, 0.0f, 2.0f), 1.0,
         2e-6f / (1.0f + 1e-6f) + 0.5e-6f, 2e-6f / (1.0f + 1e-6f) + 0.5e-6f},
    };
    for (const Case& c : cases) {
        // Two values per volume, mobile then stagnant, beside a single rate per volume that has to
        // equal the mobile one.
        std::vector<float> pairs(2, -1.0f), rates(1, -1.0f);
        int32_t status = 0;
        TRALAM(std::vector<Logical>{1}, std::vector<double>{c.C}, std::vector<int32_t>{1}, c.r, pairs, rates, status);
        EXPECT_NEAR(pairs[0], c.mobile, 1e-12f) << c.what;
        EXPECT_NEAR(pairs[1], c.stagnant, 1e-12f) << c.what;
        EXPECT_FLOAT_EQ(rates[0], pairs[0]) << c.what;
    }
    // The Monod table: only component 1 depends on its concentration.
    const std::vector<float> monod = record(0, 1, 0, 1.0f, 2e-6f, 3.0f);
    std::vector<float> pairs(2), rates(1);
    int32_t status = 0;
    TRALAMO(std::vector<Logical>{1}, std::vector<double>{1.0}, std::vector<int32_t>{1}, monod, 1, pairs, rates,
            status);
    EXPECT_FLOAT_EQ(pairs[0], 0.5e-6f);
    EXPECT_FLOAT_EQ(pairs[1], 0.5e-6f);
    TRALAMO(std::vector<Logical>{1}, std::vector<double>{1.0}, std::vector<int32_t>{1}, monod, 2, pairs, rates,
            status);
    EXPECT_FLOAT_EQ(pairs[0], 2e-6f);
}

TEST_F(Coefficients, DecayRatesOfTheConcentrationTable) {
    // One decay class, one component: rates 1, 3, 7 at 0, 1, 2.
    std::string text;
    ASSERT_TRUE(MIGDATA::createLambdac(1, 1, text)) << text;
    MIGDATA::T_LAMBDAC& r = MIGDATA::lambdac.at(1, 1);
    // The two lists belong together by position, so both need the same length and order.
    for (float c : {0.0f, 1.0f, 2.0f}) TYPEDLISTMODULE::APPEND_REAL(r.konzlist, c);
    for (float l : {1.0f, 3.0f, 7.0f}) TYPEDLISTMODULE::APPEND_REAL(r.lambdalist, l);
    TRANSPORT_DATA.volumeDecayClasses = {1, 1, 1, 1, 1, 0};
    const std::vector<Logical> active = {1, 1, 1, 1, 1, 1};
    // The fifth volume is dry (its head below its bottom).
    const std::vector<float> head = {1, 1, 1, 1, -1, 1}, bottom(6, 0.0f);
    const std::vector<double> C = {-1.0, 1.0, 1.5, 3.0, 1.0, 1.0};
    std::vector<float> pairs(12), rates(6);
    decayFromTable(active, head, bottom, C, 1, pairs, rates);
    // Below the table the first rate holds and above it the last. Between the points it is linear:
    // C = 1.5 gives 3 + 0.5 * (7 - 3) = 5. The dry volume and the one with decay class 0 get 0.
    EXPECT_EQ(rates, (std::vector<float>{1.0f, 3.0f, 5.0f, 7.0f, 0.0f, 0.0f}));
    // Index 5 is the stagnant value of the third volume, 2 * 2 + 1.
    EXPECT_FLOAT_EQ(pairs[5], 5.0f);
    decayConstant(4.0f, pairs, rates);
    // The constant rate overwrites all six volumes, also the dry one and the one without a decay
    // class.
    EXPECT_EQ(rates, std::vector<float>(6, 4.0f));
}

// ---------------------------------------------------------------------------
// Sorption equilibrium.

// x R(x) of the isotherm, in double precision.
double total(float n, float nd, float K, float p, float b, bool arcTangent, double x) {
    const double t = (1.0 - n) / static_cast<double>(nd) * K;
    if (arcTangent) {
        // atan(u) - atan(v) as one angle, free of cancellation for small x.
        const double u = static_cast<double>(p) * (x - b), v = -static_cast<double>(p) * b;
        // The single-angle form holds only while 1 + u v is positive; beyond that it would be off
        // by pi. With p = 40 and b = 2, x = 3 gives u = 40 and v = -80, so the plain difference is
        // taken.
        const double angle = 1.0 + u * v > 0.0 ? std::atan((u - v) / (1.0 + u * v)) : std::atan(u) - std::atan(v);
        // This pi is about 1.1e-9 off in relative terms, more than the 1e-10 the solver test
        // allows. A longer constant here alone would shift the sorbed part beyond that tolerance.
        return x + t * angle / 3.14159265;
    }
    // Exponents this close to 1 count as exactly 1. For p = 1.00005 and x = 17, pow would give
    // 0.014 percent more, far outside the tolerance of the solver test.
    const double power = std::fabs(p - 1.0f) < 1e-4f ? x : std::pow(x, static_cast<double>(p));
    return x + t * power / (1.0 + b * x);
}

TEST_F(Coefficients, TheSorptionSolversMeetTheirTotalTo1e10) {
    struct Isotherm {
        const char* what;
        float K, p, b;
        bool arcTangent;
    };
    const Isotherm isotherms[] = {
        {"linear", 2.0f, 1.0f, 0.0f, false},
        {"Langmuir", 2.0f, 1.0f, 5.0f, false},
        {"exponent within 1e-4 of 1", 2.0f, 1.00005f, 5.0f, false},
        {"Freundlich 0.5", 2.0f, 0.5f, 0.0f, false},
        {"Freundlich 0.5 with Langmuir", 2.0f, 0.5f, 1.0f, false},
        {"Freundlich 2", 2.0f, 2.0f, 0.0f, false},
        {"Freundlich 1.5 with Langmuir", 2.0f, 1.5f, 0.3f, false},
        {"no sorption", 0.0f, 0.7f, 0.0f, false},
        {"arc tangent", 2.0f, 3.0f, 0.5f, true},
        {"steep arc tangent", 50.0f, 40.0f, 2.0f, true},
    };
    const double totals[] = {0.0, 1e-12, 1e-6, 0.3, 1.0, 17.0, 1e4, 1e9};
    // The result must not depend on the start. For the linear isotherm with T = 17 the root is 17
    // / 7 = 2.43, approached from 0 as well as from 1e5.
    const double starts[] = {0.0, 0.1, 1.0, 1e5};
    for (const Isotherm& i : isotherms) {
        for (double T : totals) {
            for (double c0 : starts) {
                const Sorption s = i.arcTangent ? TRAZERA(0.25f, 0.25f, i.K, i.p, i.b, T, c0)
                                                : TRAZERO(0.25f, 0.25f, i.K, i.p, i.b, T, c0);
                const std::string what = std::string(i.what) + ", T " + std::to_string(T) + ", start " + std::to_string(c0);
                ASSERT_TRUE(s.converged) << what;
                // The checks below are relative to T and would leave no tolerance at 0, so here x
                // must be exactly 0.
                if (T == 0.0) {
                    EXPECT_EQ(s.x, 0.0) << what;
                    continue;
                }
                EXPECT_GE(s.x, 0.0) << what;
                EXPECT_LE(s.x, T) << what;  // R is at least 1
                EXPECT_LE(std::fabs(total(0.25f, 0.25f, i.K, i.p, i.b, i.arcTangent, s.x) - T), 1e-10 * T) << what;
                EXPECT_GE(s.retardation, 1.0f) << what;
                if (s.x <= 1e-30) continue;
                // Looser than the check above because the retardation is a float of about seven
                // digits, while x is a double.
                EXPECT_NEAR(s.retardation * s.x, T, 1e-6 * T) << what;
            }
        }
    }
}

TEST_F(Coefficients, SorptionSolverEdgeCases) {
    // A start value that satisfies the equation is returned as it is.
    const double t = 0.75 / 0.25 * 2.0;
    const double c0 = 0.2;
    // Built backwards from the root: 0.2 + 6 * 0.2 / (1 + 1) = 0.8, so the start value already
    // solves the equation and R is 4.
    const double T = c0 + t * c0 / (1.0 + 5.0 * c0);
    const Sorption same = TRAZERO(0.25f, 0.25f, 2.0f, 1.0f, 5.0f, T, c0);
    EXPECT_EQ(same.x, c0);
    EXPECT_FLOAT_EQ(same.retardation, static_cast<float>(1.0 + t / (1.0 + 5.0 * c0)));
    // Without sorption x = T.
    const Sorption none = TRAZERO(0.25f, 0.25f, 0.0f, 1.0f, 0.0f, 3.0, 1.0);
    EXPECT_DOUBLE_EQ(none.x, 3.0);
    EXPECT_FLOAT_EQ(none.retardation, 1.0f);
    // A tiny total with an exponent below 1: a tiny x, not the 1e-10 that
    // would add mass.
    const Sorption tiny = TRAZERO(0.25f, 0.25f, 2.0f, 0.5f, 0.0f, 1e-14, 1.0);
    ASSERT_TRUE(tiny.converged);
    // From 6 sqrt(x) = 1e-14 follows x of about 2.8e-30. An x of 1e-10 would stand for a total of
    // 6e-5 instead.
    EXPECT_LT(tiny.x, 1e-20);
    // An isotherm whose total does not grow with x has no equilibrium: the
    // solve reports that it did not converge.
    const Sorption none2 = TRAZERO(0.25f, 0.25f, 2.0f, 1.0f, -1.0f, 50.0, 1.0);
    EXPECT_FALSE(none2.converged);
    // A non-positive divisor porosity sorbs nothing.
    const Sorption dry = TRAZERA(0.25f, 0.0f, 2.0f, 3.0f, 0.5f, 2.0, 1.0);
    // The second porosity divides (1 - n), so 0 must be caught before the division. The whole
    // total of 2 stays dissolved, and the start value 1 plays no part.
    EXPECT_DOUBLE_EQ(dry.x, 2.0);
}

}  // namespace
