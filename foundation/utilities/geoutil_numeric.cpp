#include "geoutil.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/face.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/mcpu.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

// ===========================================================================
// Layer overlap check and numeric routines
// ===========================================================================

void PAVKFN(float kf, float& ne, float& ns) {
    PAVKFN(kf, RUN.control.neMin, RUN.control.nsMax, ne, ns);
}

void PAVKFN(float kf, float neMin, float nsMax, float& ne, float& ns) {
    if (kf < 1.26e-8f) {
        ne = neMin;
        ns = nsMax;
    } else if (kf < 0.99f) {
        const float d = std::log10(kf);
        ne = std::max(neMin, 0.4f + 0.05f * d);
        ns = std::min(nsMax, std::max(0.0f, -0.16f - 0.08f * d));
    } else {
        ne = 1.0f;
        ns = 0.0f;
    }
}

float GEOHARMEAN(float a, float b) {
    if (b > 0.0f) return (2.0f * a) * b / (a + b);
    return a;
}

double SQUADRATICSATURATION(double top, double bottom, double head) {
    if (top - bottom <= 0.0) return bottom > head ? 0.0 : 1.0;
    double s;
    if (bottom > head) {
        s = 0.0;
    } else if (head > top) {
        s = 1.0;
    } else {
        s = (head - bottom) / (top - bottom);
    }
    s = std::max(0.0, s);
    // Quadratic ends of width 1e-6 that join the straight middle piece with
    // equal value and slope.
    if (s < 1e-6) return s * s * 0.5000005000005 / 1e-6;
    if (s < 0.999999) return 1.000001000001 * s + (-5.00000500003317e-7);
    if (s < 1.0) return 1.0 - (1.0 - s) * (1.0 - s) * 0.5000005000005 / 1e-6;
    return 1.0;
}

namespace {
// The run's uniform generator: std::minstd_rand is the minimal-standard
// generator with multiplier 48271 and modulus 2^31 - 1, started at state 1.
std::minstd_rand g_random(1);
}  // namespace

float RANGL() {
    const double u = static_cast<double>(g_random()) * 0x1p-31;
    return std::min(static_cast<float>(u), 0.99999988f);
}

float RANNOR() {
    float sum = -6.0f;
    for (int i = 0; i < 12; ++i) sum += RANGL();
    return sum;
}

void resetRandom() {
    g_random.seed(1);
}

void seedRandom(uint64_t seed, uint64_t key) {
    // splitmix64 of both values, folded into the generator's states 1 to
    // 2^31 - 2 (0 is no state of the multiplicative generator).
    auto mix = [](uint64_t z) {
        z += 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    const uint64_t state = mix(mix(seed) ^ key) % 2147483646ull + 1ull;
    g_random.seed(static_cast<uint_fast32_t>(state));
}

void GEOWFLAG(float value, bool flag, float& result) {
    uint32_t bits = std::bit_cast<uint32_t>(value);
    bits = flag ? (bits | 1u) : (bits & ~1u);
    result = std::bit_cast<float>(bits);
}

void GEOWFLAG8(double value, bool flag, double& result) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    bits = flag ? (bits | 1u) : (bits & ~uint64_t{1});
    result = std::bit_cast<double>(bits);
}

void GEORFLAG(float value, bool& flag, float& result) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    flag = (bits & 1u) != 0;
    result = std::bit_cast<float>(bits & ~2u);
}

bool GEORFLAG8(double value) {
    return (std::bit_cast<uint64_t>(value) & 1u) != 0;
}

namespace {

constexpr float kThinVolume = 0.011f;
constexpr int32_t kGroupAbove = 3;
constexpr int32_t kGroupBelow = 6;

// The first neighbour (absolute value) of a volume in a direction group, 0
// when it has none or the structure does not hold the volume.
int32_t firstNeighbour(int32_t volume, int32_t group, std::span<const int32_t> records,
                       std::span<const int32_t> list) {
    if (volume < 1 || static_cast<size_t>(volume) * 8 > records.size()) return 0;
    const int32_t* r = &records[static_cast<size_t>(volume - 1) * 8];
    if (r[group] <= 0) return 0;
    int64_t position = r[0];
    for (int32_t g = 1; g < group; ++g) position += r[g];
    if (position < 1 || position > static_cast<int64_t>(list.size())) return 0;
    const int32_t n = list[position - 1];
    return n < 0 ? -n : n;
}

bool thinVolume(int32_t volume, std::span<const float> dz) {
    return volume >= 1 && static_cast<size_t>(volume) <= dz.size() && dz[volume - 1] < kThinVolume;
}

// Follows the chain of thin volumes in a group; a chain longer than the
// number of volumes runs in a circle and ends without a result.
void followThin(int32_t volume, int32_t group, std::span<const int32_t> records,
                std::span<const int32_t> list, std::span<const float> dz, int32_t& result) {
    const size_t volumes = records.size() / 8;
    for (size_t step = 0; step <= volumes; ++step) {
        const int32_t u = firstNeighbour(volume, group, records, list);
        if (u == 0) return;
        if (!thinVolume(u, dz)) {
            result = u;
            return;
        }
        volume = u;
    }
}

}  // namespace

void ZOBENT(int32_t volume, std::span<const int32_t> records, std::span<const int32_t> list,
            std::span<const float> /*z*/, std::span<const float> dz, int32_t& result) {
    followThin(volume, kGroupAbove, records, list, dz, result);
}

void ZUNTENT(int32_t volume, std::span<const int32_t> records, std::span<const int32_t> list,
             std::span<const float> /*unused*/, std::span<const float> dz, int32_t& result) {
    followThin(volume, kGroupBelow, records, list, dz, result);
}

void ZOBEN(std::span<const int32_t> records, std::span<const int32_t> list, std::span<float> z,
           std::span<float> dz, const VolumePlaceFunction& place, int32_t& status) {
    status = 0;
    MEMRDR(MEMORYMOD::required(ARR::divz, status), z, status);
    if (status == 0) MEMRDR(MEMORYMOD::required(ARR::divdz, status), dz, status);
    if (status != 0) {
        CATERR("zoben");
        return;
    }
    const size_t volumes = std::min({records.size() / 8, z.size(), dz.size()});
    int32_t reported = 0;  // status of the overlap messages
    for (size_t f = 1; f <= volumes; ++f) {
        if (dz[f - 1] < kThinVolume) continue;
        const int32_t* r = &records[(f - 1) * 8];
        const int64_t first = static_cast<int64_t>(r[0]) + r[1] + r[2];
        for (int32_t k = 0; k < r[kGroupAbove]; ++k) {
            const int64_t position = first + k;
            if (position < 1 || position > static_cast<int64_t>(list.size())) break;
            const int32_t o = std::abs(list[position - 1]);
            if (o == 0 || !thinVolume(o, dz)) continue;
            // The first full volume above the thin chain; f itself when
            // the chain ends without one.
            int32_t e = static_cast<int32_t>(f);
            const int32_t u = firstNeighbour(o, kGroupAbove, records, list);
            if (u != 0) {
                if (!thinVolume(u, dz)) {
                    e = u;
                } else {
                    ZOBENT(u, records, list, z, dz, e);
                }
            }
            if (e == static_cast<int32_t>(f) || static_cast<size_t>(e) > volumes) continue;
            if (!(z[f - 1] - 0.05f + dz[f - 1] > z[e - 1])) continue;
            // The volume and the full one above the thin ones, each by its
            // cell in words.
            CatValues places;
            place(place(places, static_cast<int32_t>(f)), e);
            CATMESS("DIVIER", 130, places, reported);
        }
    }
    if (reported != 0) {
        CATERR("zoben");
        status = reported;
    }
}

VELDRA_SUBSYSTEM(random_numbers, resetRandom)
