// Random walk: the limits of the dispersive jump, the decay rates, the
// retardation and the concentration of every volume from its particles with
// the equilibrium of a non-linear sorption isotherm.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "engine/input/migdata.h"
#include "random_walk.h"
#include "foundation/base/runsettings.h"
#include "rwalk.h"
#include "foundation/register/stepresults.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/modelbuild/transport_data.h"
#include "engine/flow/subrun_flow.h"
#include "engine/transport/transport_kernels.h"

namespace PARTICLES {

namespace {

using TRANSPORT::kIsothermWords;
using SUBBLDWORK::exists;

// RWAZERO takes at most this many Newton steps. If none of them is small enough, it reports no
// convergence and RWARHO fails with message 120.
constexpr int32_t kNewtonLimit = 100;

// The isotherm record of set s (1-based), null when the set is not held.
const float* recordOf(std::span<const float> sets, int32_t s) {
    // The test on s comes first because a zero or negative number would wrap around in the cast to
    // size_t. The product then makes sure that the whole record, not just its first word, lies
    // within the sets.
    if (s < 1 || static_cast<size_t>(s) * kIsothermWords > sets.size()) return nullptr;
    return sets.data() + static_cast<size_t>(s - 1) * kIsothermWords;
}
// The length of 8 is taken on trust from the pointer, so p must be a non-null result of recordOf;
// callers test for null before they come here.
std::span<const float, 8> record8(const float* p) {
    return std::span<const float, 8>(p, 8);
}

// The first neighbour entry of volume i (0-based) towards direction d (0
// x+, 1 y+, 2 z+, 3 x-, 4 y-, 5 z-); 0 when there is none.
int32_t firstNeighbour(const VolumeGrid& grid, size_t i, int32_t d) {
    // Each volume has eight words in divindst: word 0 is the 1-based position of its first entry
    // in divindex, and words 1 to 6 are the neighbour counts for directions 0 to 5.
    const int32_t* rec = &grid.divindst[8 * i];
    if (rec[1 + d] < 1) return 0;
    int64_t p = rec[0];
    // The entries lie in the order of the directions, so the counts of the directions before d are
    // skipped. With rec[0] = 11 and counts 2 and 1 for x+ and y+, the z+ neighbours start at 14.
    for (int32_t e = 0; e < d; ++e) p += std::max(rec[1 + e], 0);
    return p >= 1 && static_cast<size_t>(p) <= grid.divindex.size() ? grid.divindex[static_cast<size_t>(p - 1)] : 0;
}

// The sorption factor t = K (1 - n) / n; 0 without a positive porosity.
double sorptionFactor(float K, float n) {
    // Written as a negation so that a porosity that is not a number gives 0 as well. For K = 0.5
    // and n = 0.2 the factor is 0.5 * 0.8 / 0.2 = 2, which makes a linear retardation of 3.
    if (!(n > 0.0f)) return 0.0;
    const double t = static_cast<double>(K) * (1.0 - static_cast<double>(n)) / static_cast<double>(n);
    return std::isfinite(t) ? t : 0.0;
}

// An isotherm record that gives no decay: lambda1 0, and no second rate
// (lambda2 or rho2 0).
bool noTableRate(const float* record) {
    return record[TRANSPORT::kDecayRate] == 0.0f &&
           (record[TRANSPORT::kReduction] == 0.0f || record[TRANSPORT::kThreshold2] == 0.0f);
}

// Whether a record's rate takes the dissolved solute alone (its kind 0 or
// 3), the sorbed staying in equilibrium with it.
bool dissolvedDecayOnly(const float* record) {
    const float kind = record[TRANSPORT::kKind];
    return kind == 0.0f || kind == 3.0f;
}

// The decay constant of "#lambda" of the walk's component, 0 without one.
float constantRate() {
    if (!exists(ARR::geozer)) return 0.0f;
    // The status is a local one: a failed read counts as no decay constant and leaves the caller's
    // status alone.
    int32_t status = 0;
    float rate = 0.0f;
    MEMRR1(MEMNR(ARR::geozer), std::span<float>(&rate, 1), 1, 1, status);
    return status == 0 ? rate : 0.0f;
}

}  // namespace

// In plan the neighbours beside the volume's x and y neighbours count as
// well where they are several (the sub-cells of a magnifier beyond the
// coarse cell next to a coarse cell at the magnifier's corner): a jump
// from the cell at the corner passes its neighbour's face into them, and
// with the coarse width alone it reached beyond their first row, where the
// neighbour's face found none of them and held the particle on its side.
// Without magnifiers every such width is that of a neighbour already.
void jumpLimits(const VolumeGrid& grid, std::span<float> smin) {
    const size_t n = grid.volumes();
    auto valid = [&](int32_t j) { return j >= 1 && static_cast<size_t>(j) <= n; };
    // The second condition keeps the three values written per volume inside smin.
    for (size_t i = 0; i < n && 3 * i + 2 < smin.size(); ++i) {
        const std::array<std::span<const float>, 3> widths = {grid.geometry.dx, grid.geometry.dy, grid.m};
        for (int32_t axis = 0; axis < 3; ++axis) {
            const std::span<const float> width = widths[static_cast<size_t>(axis)];
            // The limit starts from the volume's own width and can only shrink from there: a width
            // of 10 between neighbours of 10 and 2.5 gives 2.5.
            float s = width[i];
            // By the numbering of firstNeighbour, axis and axis + 3 are the two opposite
            // directions along the same axis.
            for (int32_t d : {axis, axis + 3}) {
                const int32_t j = firstNeighbour(grid, i, d);
                if (valid(j)) s = std::min(s, width[static_cast<size_t>(j - 1)]);
            }
            // This turns 0 into 1 and 1 into 0. For the vertical axis it gives -1, which is no
            // direction, so the test on axis below must stay in front of its use.
            const int32_t across = 1 - axis;  // the other axis in plan
            if (axis < 2)
                for (int32_t side : {across, across + 3}) {
                    const int32_t k = firstNeighbour(grid, i, side);
                    if (!valid(k)) continue;
                    const size_t uk = static_cast<size_t>(k - 1);
                    for (int32_t d : {axis, axis + 3}) {
                        const int32_t j = firstNeighbour(grid, uk, d);
                        // The neighbour's own neighbours count only where it has more than one in
                        // that direction; a single one leaves the limit as it is.
                        if (grid.divindst[8 * uk + 1 + static_cast<size_t>(d)] > 1 && valid(j))
                            s = std::min(s, width[static_cast<size_t>(j - 1)]);
                    }
                }
            // The values are stored as x, y, z for each volume in turn, matching the 3 by n shape
            // in which RWAPRE defines rwasmin.
            smin[3 * i + static_cast<size_t>(axis)] = s;
        }
    }
}

// Defines rwasmin and fills it through jumpLimits, checks the isotherm records, and defines
// rwalamb only if something decays. RWALAMA takes the existence of rwalamb as its signal to work,
// so this has to run before it.
void RWAPRE(int32_t& status) {
    status = 0;
    // A positive status from a failed call is kept for the caller; any other value becomes 4, so
    // that a failure never returns as 0.
    auto fail = [&]() {
        if (status <= 0) status = 4;
        CATERR("rwapre");
    };
    const int32_t n = DIVIERDATA.nvol;
    const size_t nn = static_cast<size_t>(std::max(n, 0));
    const DivierData& d = DIVIERDATA;
    int32_t index = 0;
    MEMDEF(ARR::rwasmin, MEMORYMOD::kReal, 4, 3, n, 0, 0, index, status);
    if (status != 0) return fail();
    bool decay = false;
    {
        // The binding lives in an inner block, so it has ended before MEMDEF defines the next
        // array below.
        MEMORYMOD::Binding bind(status);
        VolumeGrid grid;
        grid.zb = bind.view<const float>(ARR::divz);
        grid.m = bind.view<const float>(ARR::divdz);
        grid.divindst = bind.view<const int32_t>(ARR::divindst);
        grid.divindex = bind.view<const int32_t>(ARR::divindex);
        auto smin = bind.view<float>(ARR::rwasmin);
        if (!bind.ok() || !bind.eachHolds(n, {ARR::divz, ARR::divdz}) ||
            !bind.holds(ARR::divindst, grid.divindst, 8 * int64_t{n}) || d.dxfv.size() < nn || d.dyfv.size() < nn)
            return fail();
        // The bound arrays may be longer than n. Cutting all four to n entries gives the grid
        // spans of equal length.
        grid.zb = grid.zb.first(nn);
        grid.m = grid.m.first(nn);
        grid.geometry.dx = std::span<const float>(d.dxfv).first(nn);
        grid.geometry.dy = std::span<const float>(d.dyfv).first(nn);
        jumpLimits(grid, smin);
        if (exists(ARR::geoisoth)) {
            auto paviso = bind.view<const int32_t>(ARR::paviso);
            auto sets = bind.view<const float>(ARR::geoisoth);
            if (!bind.ok() || !bind.holds(ARR::paviso, paviso, n)) return fail();
            bool missing = false;
            for (size_t i = 0; i < nn; ++i) {
                const float* record = recordOf(sets, paviso[i]);
                if (record == nullptr) {
                    CatValues v;
                    // Each volume without a record gets its own message. The status is reset so
                    // that the loop goes on and names them all before the failure after it.
                    CATMESS("RWALK", 60, volumePlace(v, static_cast<int32_t>(i + 1)), status);
                    status = 0;
                    missing = true;
                    continue;
                }
                const float lambda = record[TRANSPORT::kDecayRate];
                // One volume is enough to need the rate array, either by its record's own rate or
                // by the constant that steps in where the record has none.
                if (lambda > 0.0f || (noTableRate(record) && constantRate() != 0.0f)) decay = true;
                if (lambda < 0.0f) {
                    CATMESS("RWALK", 75, CatValues{}, status);
                    return fail();
                }
            }
            if (missing) {
                CATMESS("RWALK", 70, CatValues{}, status);
                return fail();
            }
        } else if (exists(ARR::geozer)) {
            auto geozer = bind.view<const float>(ARR::geozer);
            if (!bind.ok()) return fail();
            decay = !geozer.empty() && geozer[0] != 0.0f;
        } else {
            decay = MIGDATA::lambdac.allocated;
        }
    }
    // Without decay no array is defined, and RWALAMA returns at once.
    if (decay) {
        MEMDEF(ARR::rwalamb, MEMORYMOD::kReal, 4, n, 0, 0, 0, index, status);
        if (status != 0) return fail();
    }
}

// A threshold of 0 means that its term is not used, which also avoids the division by it. With c1
// = 10 and c = 4 the first rate counts with 1 - 0.4 = 0.6, and from c = 10 upwards it is 0.
// Without c1, l2 = 0.5 and c = 2 halve the rate: l1 / (1 + 1).
float isothermDecay(std::span<const float, 8> record, float c) {
    const float l1 = record[TRANSPORT::kDecayRate], l2 = record[TRANSPORT::kReduction];
    const float c1 = record[TRANSPORT::kThreshold1], c2 = record[TRANSPORT::kThreshold2];
    float lambda = l1;
    if (c1 != 0.0f) {
        lambda = l1 * std::max(0.0f, 1.0f - c / c1);
    } else if (l2 != 0.0f) {
        const float d = 1.0f + l2 * c;
        lambda = d != 0.0f ? l1 / d : 0.0f;
    }
    // The second rate is added on top of the first and fades linearly to 0 at c2; the maximum
    // keeps it from turning negative beyond that.
    if (c2 != 0.0f) lambda += l2 * std::max(0.0f, 1.0f - c / c2);
    return std::isfinite(lambda) ? lambda : 0.0f;
}

// Interpolates linearly between the points and holds the end values outside them; x must ascend.
// With x = {1, 3} and r = {0.1, 0.5}, c = 2 gives 0.1 + 1 / 2 * 0.4 = 0.3. An empty table gives no
// decay.
float tableDecay(std::span<const float> x, std::span<const float> r, float c) {
    const size_t m = std::min(x.size(), r.size());
    if (m == 0) return 0.0f;
    if (x[0] >= c) return r[0];
    if (x[m - 1] <= c) return r[m - 1];
    // The search stops at the first point not below c, so c lies between points k - 1 and k. The
    // end tests above have already dealt with values outside the table.
    size_t k = 1;
    while (k < m - 1 && !(x[k] >= c)) ++k;
    const float span = x[k] - x[k - 1];
    return span > 0.0f ? r[k - 1] + (c - x[k - 1]) / span * (r[k] - r[k - 1]) : r[k];
}

// Takes the rates from the first source that exists: the isotherm records, then the single
// constant, then the concentration tables of the decay classes. The isotherm branch also reads the
// retardation, so rwaret must be filled before it, as RWARET does.
void RWALAMA(int32_t& status) {
    status = 0;
    if (!exists(ARR::rwalamb)) return;
    auto fail = [&]() {
        if (status <= 0) status = 4;
        CATERR("rwalama");
    };
    const int32_t n = DIVIERDATA.nvol;
    const size_t nn = static_cast<size_t>(std::max(n, 0));
    const std::string copy = ARR::componentName(ARR::FAMILY::trarh, 1);
    MEMORYMOD::Binding bind(status);
    auto lambda = bind.view<float>(ARR::rwalamb);
    if (!bind.ok() || !bind.holds(ARR::rwalamb, lambda, n)) return fail();
    if (exists(ARR::geoisoth)) {
        auto c = bind.view<const float>(copy);
        auto paviso = bind.view<const int32_t>(ARR::paviso);
        auto sets = bind.view<const float>(ARR::geoisoth);
        auto R = bind.view<const float>(ARR::rwaret);
        if (!bind.ok() || !bind.eachHolds(n, {copy, ARR::paviso, ARR::rwaret})) return fail();
        // A record without a rate leaves the volume to "#lambda".
        const float constant = constantRate();
        for (size_t i = 0; i < nn; ++i) {
            // A null record has to be sorted out first in the choice below, since noTableRate and
            // record8 both read through the pointer.
            const float* record = recordOf(sets, paviso[i]);
            lambda[i] = record == nullptr         ? 0.0f
                        : noTableRate(record) ? constant
                                              : isothermDecay(record8(record), c[i]);
            // A particle carries the retarded mass R c. Where the record lets
            // only the dissolved solute decay (kind 0 or 3: one of lfzero and
            // larciso j, the other n), the sorbed staying in equilibrium with
            // it, d(R c)/dt = -lambda c: the particle decays at lambda / R.
            if (record != nullptr && !noTableRate(record) && dissolvedDecayOnly(record) && R[i] > 0.0f)
                lambda[i] /= R[i];
        }
    } else if (exists(ARR::geozer)) {
        auto geozer = bind.view<const float>(ARR::geozer);
        if (!bind.ok()) return fail();
        std::fill(lambda.begin(), lambda.begin() + static_cast<std::ptrdiff_t>(nn), geozer.empty() ? 0.0f : geozer[0]);
    } else {
        auto c = bind.view<const float>(copy);
        if (!bind.ok() || !bind.holds(copy, c, n)) return fail();
        const MIGDATA::LambdaTable& table = MIGDATA::lambdac;
        const std::vector<int32_t>& classes = TRANSPORT_DATA.volumeDecayClasses;
        std::vector<float> x, r;
        for (size_t i = 0; i < nn; ++i) {
            // A volume beyond the end of the class list gets class 0, which the test below turns
            // into a rate of 0.
            const int32_t k = i < classes.size() ? classes[i] : 0;
            lambda[i] = 0.0f;
            if (!table.allocated || k < 1 || k > table.classes || table.components < 1) continue;
            const MIGDATA::T_LAMBDAC& rec = table.at(k, 1);
            // The two lists may differ in length; only the pairs that both of them hold are used.
            const int32_t m = std::min(TYPEDLISTMODULE::LENGTH_REAL(rec.konzlist), TYPEDLISTMODULE::LENGTH_REAL(rec.lambdalist));
            x.resize(static_cast<size_t>(std::max(m, 0)));
            r.resize(x.size());
            for (int32_t j = 1; j <= m; ++j) {
                x[static_cast<size_t>(j - 1)] = TYPEDLISTMODULE::ITEM_REAL(rec.konzlist, j);
                r[static_cast<size_t>(j - 1)] = TYPEDLISTMODULE::ITEM_REAL(rec.lambdalist, j);
            }
            lambda[i] = tableDecay(x, r, c[i]);
        }
    }
}

// Computes R = 1 + t * c^(nF - 1) / (1 + b * c). With t = 2, nF = 0.5, b = 0 and c = 4 this is 1 +
// 2 * 0.5 = 2. The flag is only ever cleared here, so the caller must set it to true before the
// first volume.
float isothermRetardation(std::span<const float, 8> record, float c, float n, bool& constant) {
    const float K = record[TRANSPORT::kSorption], nF = record[TRANSPORT::kExponent], b = record[TRANSPORT::kLangmuir];
    const double t = sorptionFactor(K, n);
    double R = 1.0;
    // With an exponent of 1 and b = 0 the concentration drops out of R, the one case that leaves
    // the flag as it was.
    if (std::fabs(nF - 1.0f) < 1e-5f) {
        R = 1.0 + t / (1.0 + static_cast<double>(b) * c);
        if (b != 0.0f) constant = false;
    } else {
        // Below an exponent of 1 the power is negative and would be infinite at c = 0, hence the
        // floor of 1e-10.
        const double x = nF <= 1.0f ? std::max(static_cast<double>(c), 1e-10) : static_cast<double>(c);
        R = 1.0 + t * std::pow(x, static_cast<double>(nF) - 1.0) / (1.0 + static_cast<double>(b) * c);
        constant = false;
    }
    // Comparisons with a value that is not a number are false, so such a result falls back to 1,
    // meaning no retardation, just like one below 1 or too large.
    return std::isfinite(R) && R >= 1.0 && R < 1e30 ? static_cast<float>(R) : 1.0f;
}

// Fills the retardation of every volume from the isotherms at the current concentration, or else
// from given values. The flag comes back true only if no volume's R depends on its concentration;
// RWARHO may then divide by R instead of solving for the equilibrium.
void RWARET(bool& constant, int32_t& status) {
    status = 0;
    auto fail = [&]() {
        if (status <= 0) status = 4;
        CATERR("rwaret");
    };
    const int32_t n = DIVIERDATA.nvol;
    const size_t nn = static_cast<size_t>(std::max(n, 0));
    constant = true;
    MEMORYMOD::Binding bind(status);
    auto R = bind.view<float>(ARR::rwaret);
    if (!bind.ok() || !bind.holds(ARR::rwaret, R, n)) return fail();
    if (exists(ARR::geoisoth)) {
        const std::string copy = ARR::componentName(ARR::FAMILY::trarh, 1);
        auto ne = bind.view<const float>(exists(ARR::sovne) ? ARR::sovne : ARR::pavne);
        auto ns = bind.optional<const float>(ARR::pavns);
        auto paviso = bind.view<const int32_t>(ARR::paviso);
        auto sets = bind.view<const float>(ARR::geoisoth);
        auto c = bind.view<const float>(copy);
        if (!bind.ok() || !bind.eachHolds(n, {copy, ARR::paviso, exists(ARR::sovne) ? ARR::sovne : ARR::pavne}) ||
            !bind.holdsIfBound(ARR::pavns, ns, n))
            return fail();
        for (size_t i = 0; i < nn; ++i) {
            const float* record = recordOf(sets, paviso[i]);
            // The same sum of porosities is formed in RWARHO, and the two must agree for R and the
            // solved concentration to belong together.
            const float porosity = ne[i] + (ns.empty() ? 0.0f : ns[i]);
            R[i] = record != nullptr ? isothermRetardation(record8(record), c[i], porosity, constant) : 1.0f;
        }
        return;
    }
    auto given = bind.optional<const float>(ARR::pavreta);
    if (!bind.ok() || !bind.holdsIfBound(ARR::pavreta, given, n)) return fail();
    // The negated comparison replaces a given value that is not a number by 1, as it does one
    // below 1.
    for (size_t i = 0; i < nn; ++i) R[i] = given.empty() || !(given[i] >= 1.0f) ? 1.0f : given[i];
}

// Solves c * R(c) = h for the dissolved concentration c by Newton's method, h being the total mass
// per volume of water. With t = 2, a linear isotherm, B = 0 and h = 6, a start at 6 gives F = 12
// and dF = 3, so c = 2 after one step; the next step is 0 and ends the search.
double RWAZERO(float n, float K, float nF, float b, double h, double start, double& R, bool& converged) {
    R = 1.0;
    // Parameters that are not numbers give no equilibrium.
    if (!std::isfinite(n) || !std::isfinite(K) || !std::isfinite(nF) || !std::isfinite(b) || !std::isfinite(h) ||
        !std::isfinite(start)) {
        converged = false;
        return 0.0;
    }
    const double t = sorptionFactor(K, n);
    const double B = b;
    const bool linear = std::fabs(nF - 1.0f) < 1e-4f;
    const double p = nF;
    // The retardation at c (at least 1e-10 below an exponent of 1).
    auto retardationAt = [&](double c) {
        if (linear) return 1.0 + t / (1.0 + B * c);
        const double x = nF < 1.0f ? std::max(c, 1e-10) : c;
        return 1.0 + t * std::pow(x, p - 1.0) / (1.0 + B * c);
    };
    converged = true;
    // A total of zero is a valid answer with c = 0, while a negative one is reported as not
    // converged.
    if (!(h > 0.0)) {
        // No mass: nothing dissolved (a total that is not a number is no
        // equilibrium at all).
        R = retardationAt(0.0);
        converged = h == 0.0;
        return 0.0;
    }
    double c = start;
    // The tolerance on the step is relative to the start value, with a lower bound for very small
    // ones: a start of 2 accepts a step of 2e-5.
    const double eps = std::max(1e-15, 1e-5 * start);
    if (eps < 1.0) {
        // From here on only a small enough step, or the floor in the last branch, sets the flag
        // again. Running out of steps or meeting a value that is not finite leaves it false.
        converged = false;
        for (int32_t k = 0; k < kNewtonLimit; ++k) {
            double delta = 0.0;
            if (linear) {
                const double d = 1.0 + B * c;
                const double F = c * (1.0 + t / d) - h, dF = 1.0 + t / (d * d);
                delta = F / dF;
                c -= delta;
            } else if (nF > 1.0f) {
                const double d = 1.0 + B * c;
                const double F = c - h + std::pow(c, p) * t / d;
                // The derivative of c^p / (1 + B c) by the quotient rule, with c^(p - 1) taken
                // out; it must be changed together with F.
                const double dF = 1.0 + t / (d * d) * std::pow(c, p - 1.0) * (p + B * (p - 1.0) * c);
                delta = F / dF;
                c -= delta;
            } else {
                // The step is taken from the floored x and not from c, so delta is formed as the
                // new value less the old c.
                const double x = std::max(c, 1e-10), d = 1.0 + B * x;
                const double F = x - h + std::pow(x, p) * t / d;
                const double dF = 1.0 + t / (d * d) * std::pow(x, p - 1.0) * (p + B * (p - 1.0) * x);
                delta = x - F / dF - c;
                c = x - F / dF;
                // A step below the floor ends the search there: the concentration is taken as
                // 1e-10 as long as the residual was finite.
                if (c < 1e-10) {
                    c = 1e-10;
                    converged = std::isfinite(F);
                    break;
                }
            }
            if (!std::isfinite(c) || !std::isfinite(delta)) break;
            if (std::fabs(delta) <= eps) {
                converged = true;
                break;
            }
        }
    }
    // R is evaluated at the final c, so that both returned values describe the same equilibrium.
    R = retardationAt(c);
    if (!std::isfinite(c) || !std::isfinite(R)) converged = false;
    return c;
}

// Turns the particle counts into dissolved concentrations. R must be filled beforehand: it either
// divides the mass directly or gives the start value for RWAZERO, and is then overwritten by the
// value at equilibrium.
void RWARHO(bool constant, int32_t& status) {
    status = 0;
    auto fail = [&]() {
        if (status <= 0) status = 4;
        CATERR("rwarho");
    };
    const int32_t n = DIVIERDATA.nvol;
    const size_t nn = static_cast<size_t>(std::max(n, 0));
    MEMORYMOD::Binding bind(status);
    auto R = bind.view<float>(ARR::rwaret);
    auto counts = bind.view<const int32_t>(ARR::rwanzrwa);
    auto sovvol = bind.view<const double>(ARR::sovvol);
    auto c = bind.view<double>(ARR::rwaeig);
    auto head = bind.view<const float>(ARR::sovh);
    auto bottom = bind.view<const float>(ARR::divz);
    if (!bind.ok() || !bind.eachHolds(n, {ARR::rwaret, ARR::rwanzrwa, ARR::rwaeig, ARR::sovh, ARR::divz}) ||
        !bind.holds(ARR::sovvol, sovvol, 2 * int64_t{n}))
        return fail();
    const bool sorbing = exists(ARR::geoisoth);
    std::span<const int32_t> paviso;
    std::span<const float> sets, ne, ns;
    if (sorbing) {
        paviso = bind.view<const int32_t>(ARR::paviso);
        sets = bind.view<const float>(ARR::geoisoth);
        ne = bind.view<const float>(exists(ARR::sovne) ? ARR::sovne : ARR::pavne);
        ns = bind.optional<const float>(ARR::pavns);
        if (!bind.ok() || !bind.eachHolds(n, {ARR::paviso, exists(ARR::sovne) ? ARR::sovne : ARR::pavne}) ||
            !bind.holdsIfBound(ARR::pavns, ns, n))
            return fail();
    }
    const double mass = RANDOM_WALK.mass;
    for (size_t i = 0; i < nn; ++i) {
        // sovvol holds two values per volume in two blocks of n; the second block is the one used
        // here.
        const double V = sovvol[nn + i];
        // A dry volume holds no water: the particles left on its bottom (no
        // wet volume below took them) are no concentration of the floor
        // water that the finite volumes keep; the balance counts them.
        if (!(V > 1e-7) || !holdsWater(head[i], bottom[i])) {
            c[i] = 0.0;
            continue;
        }
        const double M = static_cast<double>(counts[i]) * mass;
        const float* record = sorbing && !constant ? recordOf(sets, paviso[i]) : nullptr;
        if (record == nullptr) {
            // Without a record to solve, the R at hand is enough. For 30 particles of mass 0.1 in
            // V = 0.5 with R = 3, c = 3 / (0.5 * 3) = 2.
            c[i] = M / (V * std::max(R[i], 1.0f));
            continue;
        }
        const float porosity = ne[i] + (ns.empty() ? 0.0f : ns[i]);
        const double h = M / V;
        double retardation = 1.0;
        bool converged = true;
        // The start value is the concentration that the previous R would give, which lies near the
        // solution when the total has changed little.
        const double x = RWAZERO(porosity, record[TRANSPORT::kSorption], record[TRANSPORT::kExponent],
                                 record[TRANSPORT::kLangmuir], h, h / std::max(R[i], 1.0f), retardation, converged);
        // The first volume without a solution ends the routine; the volumes before it already
        // carry their new c and R.
        if (!converged) {
            CatValues v;
            CATMESS("RWALK", 120, volumePlace(v, static_cast<int32_t>(i + 1)), status);
            return fail();
        }
        c[i] = x;
        // The new R is stored along with c, so that later users of rwaret, and the next start
        // value here, match this concentration.
        R[i] = static_cast<float>(std::isfinite(retardation) && retardation >= 1.0 ? retardation : 1.0);
    }
}

}  // namespace PARTICLES
