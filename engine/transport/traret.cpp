// Isotherms, retardation and decay rates: the retardation factor of every
// volume from its sorption isotherm at its concentration, and the
// first-order decay rate of every volume and component from the isotherm
// table, the Monod table, the concentration-dependent table of "#lamc" or
// the constant rate of "#lambda".
#include <algorithm>
#include <cmath>

#include "engine/input/migdata.h"
#include "foundation/collections/modliste.h"
#include "engine/modelbuild/transport_data.h"
#include "transport_kernels.h"

namespace TRANSPORT {

namespace {

// The record of isotherm number r among the records of one component, or
// an empty span when r lies outside 1 .. R.
std::span<const float, kIsothermWords> recordOf(std::span<const float> records, int32_t r, bool& found) {
    // Integer division leaves an incomplete record at the end uncounted. The sign test comes
    // before the cast, since a negative r turned into size_t would become a huge number.
    const size_t count = records.size() / kIsothermWords;
    found = r >= 1 && static_cast<size_t>(r) <= count;
    const size_t at = found ? static_cast<size_t>(r - 1) * kIsothermWords : 0;
    // The zeros are static so that the returned span still points at existing storage after the
    // return. Callers have to test found, because a missing record reads like one whose words are
    // all zero.
    static constexpr float kNone[kIsothermWords] = {};
    if (!found) return std::span<const float, kIsothermWords>(kNone, kIsothermWords);
    return records.subspan(at).first<kIsothermWords>();
}

}  // namespace

// Finds Kd from the isotherm at c and turns it into R = 1 + (1 - porosity) Kd / porosity. With
// total porosity 0.25 and Kd 0.5, a wet volume gets 1 + 0.75 * 0.5 / 0.25 = 2.5. nonLinear is
// raised here but never cleared, so the caller sets it to false first.
float retardationOf(std::span<const float, kIsothermWords> record, float c, float totalPorosity,
                    float stagnantPorosity, bool wet, bool& nonLinear) {
    const float Ks = record[kSorption], n = record[kExponent], b = record[kLangmuir];
    float Kd = 0.0f;
    if (record[kKind] <= 1.0f) {
        const float denominator = b * c + 1.0f;
        if (std::fabs(n - 1.0f) < 1e-5f) {
            Kd = Ks / denominator;
            // With n = 1 and b = 0, Kd equals Ks at every concentration; this is the one case that
            // leaves nonLinear as it was.
            if (b != 0.0f) nonLinear = true;
        } else {
            // For n below 1 the exponent n - 1 is negative and the power would be infinite at c =
            // 0, so c is held at 1e-10 or more: n = 0.5 then gives at most 1e5 times Ks. For n
            // above 1 the power simply goes to 0 with c.
            const float cb = n > 1.0f ? c : std::max(c, 1e-10f);
            Kd = Ks * std::pow(cb, n - 1.0f) / denominator;
            nonLinear = true;
        }
        // A Langmuir coefficient that makes the denominator vanish or turn
        // negative has no sorption to offer.
        if (!(denominator > 0.0f)) Kd = 0.0f;
    } else {
        // The second arc tangent shifts the curve so that nothing is sorbed at c = 0. Dividing by
        // c turns the sorbed amount into Kd, which is why a c close to zero is caught first.
        Kd = std::fabs(c) < 1e-10f ? 0.0f : Ks * (std::atan((c - b) * n) - std::atan(-n * b)) / 3.1415925f / c;
        nonLinear = true;
    }
    float R = 1.0f;
    if (wet) {
        if (totalPorosity > 0.0f) R = 1.0f + (1.0f - totalPorosity) * Kd / totalPorosity;
    } else if (!MIGDATA::transportPorosity && stagnantPorosity > 0.0f) {
        // A volume without water above its bottom relates its sorption to the stagnant porosity
        // instead. When transportPorosity is set, or the stagnant porosity is zero, R stays 1.
        R = 1.0f + (1.0f - totalPorosity) * Kd / stagnantPorosity;
    }
    // No infinite or undefined retardation reaches the transport, and none
    // below that of water without sorption: a volume whose isotherm gives
    // none keeps its water unretarded.
    return std::isfinite(R) && R > 0.0f ? R : 1.0f;
}

// Fills the retardation of one component, whose isotherm records and concentrations the caller
// passes in. linear describes this call alone: it starts true, and one volume with a
// concentration-dependent isotherm is enough to clear it.
void TRARET(std::span<const Logical> active, std::span<const float> head, std::span<const float> bottom,
            std::span<const float> totalPorosity, std::span<const float> stagnantPorosity,
            std::span<const float> records, std::span<const int32_t> paviso, std::span<const double> concentration,
            std::span<float> retardation, bool& linear, int32_t& status) {
    status = 0;
    linear = true;
    for (size_t i = 0; i < active.size(); ++i) {
        bool found = false;
        // Number 0 is below the first record, so inactive volumes and runs without isotherm
        // numbers take the not-found path and get a retardation of 1.
        const int32_t r = active[i] != 0 && !paviso.empty() ? paviso[i] : 0;
        const auto record = recordOf(records, r, found);
        if (!found) {
            retardation[i] = 1.0f;
            continue;
        }
        bool nonLinear = false;
        retardation[i] = retardationOf(record, static_cast<float>(concentration[i]), totalPorosity[i],
                                       stagnantPorosity[i], head[i] > bottom[i], nonLinear);
        if (nonLinear) linear = false;
    }
}

// Decay rates from the isotherm records. Each active volume gets its rate in rates[i] and a pair
// at 2i and 2i + 1 in ratePairs, whose second value depends on the kind of isotherm.
void TRALAM(std::span<const Logical> active, std::span<const double> concentration, std::span<const int32_t> paviso,
            std::span<const float> records, std::span<float> ratePairs, std::span<float> rates, int32_t& status) {
    status = 0;
    for (size_t i = 0; i < active.size(); ++i) {
        if (active[i] == 0) {
            rates[i] = 0.0f;
            continue;
        }
        bool found = false;
        const auto record = recordOf(records, paviso.empty() ? 0 : paviso[i], found);
        if (!found) {
            ratePairs[2 * i] = ratePairs[2 * i + 1] = rates[i] = 0.0f;
            continue;
        }
        const double C = concentration[i];
        const float lambda0 = record[kDecayRate], a = record[kReduction];
        const float c1 = record[kThreshold1], c2 = record[kThreshold2], kind = record[kKind];
        float lambda = lambda0;
        if (c1 != 0.0f) {
            // The rate falls linearly to zero at the first threshold: lambda0 = 0.2, c1 = 10 and C
            // = 4 give 0.12, and from C = 10 on the rate is 0. This threshold takes precedence
            // over the reduction term below.
            lambda = lambda0 * static_cast<float>(std::max(1.0 - C / c1, 0.0));
        } else if (a != 0.0f) {
            // Inhibition by the component's own concentration: with a = 0.5 and C = 2 the divisor
            // is 2 and the rate is halved. A divisor of zero or less gives no decay.
            const double d = a * C + 1.0;
            lambda = d > 0.0 ? static_cast<float>(lambda0 / d) : 0.0f;
        }
        // Here a acts as a second rate with its own threshold, so a volume can decay even when
        // lambda0 is zero. decayWhereTheTableGivesNone relies on this when it picks its volumes.
        if (c2 != 0.0f) lambda += a * static_cast<float>(std::max(1.0 - C / c2, 0.0));
        ratePairs[2 * i] = lambda;
        ratePairs[2 * i + 1] = kind != 0.0f && kind != 3.0f ? lambda : 0.0f;
        rates[i] = lambda;
    }
}

// The Monod counterpart of TRALAM, which reads kReduction as the half-saturation concentration.
// Only component 1 is limited this way; the others keep the constant rate of their record.
void TRALAMO(std::span<const Logical> active, std::span<const double> concentration, std::span<const int32_t> paviso,
             std::span<const float> records, int32_t component, std::span<float> ratePairs, std::span<float> rates,
             int32_t& status) {
    status = 0;
    for (size_t i = 0; i < active.size(); ++i) {
        if (active[i] == 0) {
            rates[i] = 0.0f;
            continue;
        }
        bool found = false;
        const auto record = recordOf(records, paviso.empty() ? 0 : paviso[i], found);
        if (!found) {
            ratePairs[2 * i] = ratePairs[2 * i + 1] = rates[i] = 0.0f;
            continue;
        }
        float lambda = record[kDecayRate];
        if (component == 1) {
            const double C = concentration[i], d = C + record[kReduction];
            // At C equal to the half-saturation value the rate is half of the record's. The test
            // on d avoids 0 / 0 when both C and that value are zero.
            lambda = d > 0.0 ? static_cast<float>(lambda * C / d) : 0.0f;
        }
        const float kind = record[kKind];
        ratePairs[2 * i] = lambda;
        ratePairs[2 * i + 1] = kind == 1.0f || kind == 3.0f ? lambda : 0.0f;
        rates[i] = lambda;
    }
}

// Interpolates the rate of component k in the table of the volume's decay class. Whatever has no
// usable entry, such as a class outside the table or an inactive volume, gets rate 0, so both
// outputs are written for every volume.
void decayFromTable(std::span<const Logical> active, std::span<const float> head, std::span<const float> bottom,
                    std::span<const double> concentration, int32_t k, std::span<float> ratePairs,
                    std::span<float> rates) {
    const MIGDATA::LambdaTable& table = MIGDATA::lambdac;
    const std::vector<int32_t>& classes = TRANSPORT_DATA.volumeDecayClasses;
    for (size_t i = 0; i < active.size(); ++i) {
        float lambda = 0.0f;
        const int32_t n = i < classes.size() ? classes[i] : 0;
        // The volume decays only while it holds water above its bottom.
        if (active[i] != 0 && head[i] > bottom[i] && table.allocated && n >= 1 && n <= table.classes &&
            k >= 1 && k <= table.components) {
            const MIGDATA::T_LAMBDAC& r = table.at(n, k);
            // Only complete pairs count: five concentrations with four rates make a table of four
            // points.
            const int32_t m = std::min(TYPEDLISTMODULE::LENGTH_REAL(r.konzlist),
                                       TYPEDLISTMODULE::LENGTH_REAL(r.lambdalist));
            if (m >= 1) {
                auto c = [&](int32_t j) { return static_cast<double>(TYPEDLISTMODULE::ITEM_REAL(r.konzlist, j)); };
                auto rate = [&](int32_t j) { return static_cast<double>(TYPEDLISTMODULE::ITEM_REAL(r.lambdalist, j)); };
                const double C = concentration[i];
                // Outside the tabulated range the first or last rate is held and not extrapolated.
                // This also settles a table with a single point, so the interpolation below has at
                // least two.
                if (C <= c(1)) {
                    lambda = static_cast<float>(rate(1));
                } else if (C >= c(m)) {
                    lambda = static_cast<float>(rate(m));
                } else {
                    // Finds the first point not below C. With concentrations 0, 10, 20, rates 0.1,
                    // 0.2, 0.4 and C = 15, j ends at 3 and the rate is 0.2 + 0.2 * 5 / 10 = 0.3.
                    int32_t j = 2;
                    while (j < m && C > c(j)) ++j;
                    const double span = c(j) - c(j - 1);
                    lambda = static_cast<float>(span > 0.0 ? rate(j - 1) + (rate(j) - rate(j - 1)) * (C - c(j - 1)) / span
                                                           : rate(j));
                }
            }
        }
        ratePairs[2 * i] = ratePairs[2 * i + 1] = rates[i] = lambda;
    }
}

// Gives every volume the same rate, inactive ones included. The length of rates sets the count, so
// ratePairs must hold twice as many values.
void decayConstant(float rate, std::span<float> ratePairs, std::span<float> rates) {
    for (size_t i = 0; i < rates.size(); ++i) ratePairs[2 * i] = ratePairs[2 * i + 1] = rates[i] = rate;
}

// Runs after the table rates are in place and overwrites only active volumes whose record has a
// zero decay rate. Volumes without a record keep what they have.
void decayWhereTheTableGivesNone(std::span<const Logical> active, std::span<const int32_t> paviso,
                                 std::span<const float> records, bool monod, float rate, std::span<float> ratePairs,
                                 std::span<float> rates) {
    if (rate == 0.0f || paviso.empty()) return;
    for (size_t i = 0; i < active.size() && i < paviso.size(); ++i) {
        if (active[i] == 0) continue;
        bool found = false;
        const auto record = recordOf(records, paviso[i], found);
        if (!found || record[kDecayRate] != 0.0f) continue;
        // Outside the Monod table, a reduction value together with a second threshold already
        // yields a rate through the last term of TRALAM, so such a volume is not without decay.
        if (!monod && record[kReduction] != 0.0f && record[kThreshold2] != 0.0f) continue;
        ratePairs[2 * i] = ratePairs[2 * i + 1] = rates[i] = rate;
    }
}

}  // namespace TRANSPORT
