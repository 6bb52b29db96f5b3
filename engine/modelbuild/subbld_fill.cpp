// Filling of missing values: every volume without a value takes the
// inverse-distance-weighted mean of the nearest volumes of its model layer
// that have one.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/no_value.h"
#include "subbld.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

namespace {

// The comparison is strict, so a value equal to the limit counts as given.
bool missing(float value) {
    return value < kNoValueLimit;
}

// The model layer of a volume: a magnifier layer lies in the model layer
// of its global cell, a sub-volume in that of its subdivided cell.
int32_t modelLayer(int32_t packed) {
    return unpackVolume(packed).k;
}

}  // namespace

// Sorts the volumes by model layer, copies one layer at a time into the layer buffers and lets
// PAVIPS fill it. The layer buffers are reused from position 0 for each layer, so each must hold
// the largest layer; layerVolumes holds the 1-based volume numbers of all layers, one after the
// other. Without a missing value nothing is touched.
void PAVIPL(std::span<float> values, std::span<const double> x, std::span<const double> y,
            std::span<const int32_t> divizu, std::span<float> layerX, std::span<float> layerY,
            std::span<float> layerValues, std::span<int32_t> layerVolumes, std::span<float> filled,
            std::span<float> distances, std::span<float> candidates, int32_t& status) {
    status = 0;
    const size_t N = divizu.size();
    // 1.
    if (std::none_of(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(N), missing)) return;
    // The volumes layer by layer in volume order (a counting sort), so that
    // the layers are gathered in one pass.
    const int32_t L = MODEL_SPOOL.l;
    // After the sums below, layer o owns positions first[o] to first[o + 1] - 1 of layerVolumes.
    // Counting one slot further on (o + 1) makes this work: with 3 volumes in layer 1 and 2 in
    // layer 2, the table goes from 0, 0, 3, 2 to 0, 0, 3, 5.
    std::vector<int32_t> first;
    if (!allocate(first, static_cast<size_t>(std::max(L, 0)) + 2, 0, "the layer starts", status))
        return CATERR("pavipl");
    for (size_t v = 0; v < N; ++v) {
        const int32_t o = modelLayer(divizu[v]);
        // A volume outside layers 1 to L is left out here and in the second pass alike, so it
        // keeps its value, missing or not.
        if (o >= 1 && o <= L) ++first[static_cast<size_t>(o) + 1];
    }
    for (size_t o = 1; o < first.size(); ++o) first[o] += first[o - 1];
    {
        // The write positions advance in a copy, because the layer loop still needs the starts in
        // first.
        std::vector<int32_t> next(first);
        for (size_t v = 0; v < N; ++v) {
            const int32_t o = modelLayer(divizu[v]);
            if (o >= 1 && o <= L)
                layerVolumes[static_cast<size_t>(next[static_cast<size_t>(o)]++)] =
                    static_cast<int32_t>(v + 1);
        }
    }
    // 2.
    for (int32_t o = 1; o <= L; ++o) {
        const size_t begin = static_cast<size_t>(first[static_cast<size_t>(o)]);
        const size_t H = static_cast<size_t>(first[static_cast<size_t>(o) + 1]) - begin;
        if (H == 0) continue;
        auto volumes = layerVolumes.subspan(begin, H);
        bool holes = false;
        for (size_t j = 0; j < H; ++j) {
            const size_t v = static_cast<size_t>(volumes[j] - 1);
            layerX[j] = static_cast<float>(x[v]);
            layerY[j] = static_cast<float>(y[v]);
            layerValues[j] = values[v];
            holes = holes || missing(values[v]);
        }
        // A layer without holes is skipped before PAVIPS builds its buckets.
        if (!holes) continue;
        int32_t flag = 0;
        PAVIPS(layerValues.first(H), layerX.first(H), layerY.first(H), static_cast<int32_t>(H), o, filled,
               distances, candidates, volumes, divizu, flag, status);
        if (status != 0) return CATERR("pavipl");
        // The whole layer can be written back, since filled repeats the given values unchanged.
        // When a later layer fails, the layers done before it stay filled.
        for (size_t j = 0; j < H; ++j) values[static_cast<size_t>(volumes[j] - 1)] = filled[j];
    }
}

// Works on one layer: sorts the given points into buckets, then searches around each missing point
// and averages the nearest finds. distances and candidates must have room for all given points of
// the layer, as one circle can take in every one of them. flag returns -1 when the layer has a
// missing value, else 0.
void PAVIPS(std::span<const float> values, std::span<const float> x, std::span<const float> y, int32_t count,
            int32_t layer, std::span<float> filled, std::span<float> distances, std::span<float> candidates,
            std::span<const int32_t> volumes, std::span<const int32_t> divizu, int32_t& flag,
            int32_t& status) {
    status = 0;
    const size_t H = static_cast<size_t>(std::max(count, 0));
    flag = std::any_of(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(H), missing) ? -1 : 0;
    // 1. - 2. Search radius from the extent of all points.
    float xmin = 1e38f, xmax = -1e38f, ymin = 1e38f, ymax = -1e38f;
    for (size_t j = 0; j < H; ++j) {
        xmin = std::min(xmin, x[j]);
        xmax = std::max(xmax, x[j]);
        ymin = std::min(ymin, y[j]);
        ymax = std::max(ymax, y[j]);
    }
    // The first squared radius is a thousandth of the squared larger extent: for 1000 m it is 1000
    // m2, a radius of about 32 m. If all points coincide it is 0 and the strict distance test
    // below finds nothing.
    const float D = std::max(xmax - xmin, ymax - ymin);
    float R2 = 0.001f * D * D;
    // The given points in square buckets of the extent (about one point per
    // bucket), so that a search looks only at the buckets that the circle
    // can reach; within a bucket the points keep their order.
    size_t given = 0;
    for (size_t p = 0; p < H; ++p) given += missing(values[p]) ? 0 : 1;
    // Rounded down, so there are no more buckets than given points unless there are none: 10
    // points give 3 x 3 buckets.
    const int32_t side = std::max(1, static_cast<int32_t>(std::sqrt(static_cast<double>(given))));
    const float width = D > 0.0f ? D / static_cast<float>(side) : 1.0f;
    auto bucket = [&](float offset) {
        // The range is tested before the conversion to an integer, so points on the far edge and
        // search limits outside the extent end up in the border buckets.
        const float b = offset / width;
        return b < 0.0f ? 0 : b >= static_cast<float>(side - 1) ? side - 1 : static_cast<int32_t>(b);
    };
    std::vector<int32_t> first, order;
    if (!allocate(first, static_cast<size_t>(side) * static_cast<size_t>(side) + 1, 0, "the search buckets",
                  status) ||
        !allocate(order, std::max<size_t>(given, 1), 0, "the search buckets", status)) {
        CATERR("pavips");
        return;
    }
    auto bucketOf = [&](size_t p) {
        return static_cast<size_t>(bucket(y[p] - ymin)) * static_cast<size_t>(side) +
               static_cast<size_t>(bucket(x[p] - xmin));
    };
    for (size_t p = 0; p < H; ++p)
        if (!missing(values[p])) ++first[bucketOf(p) + 1];
    for (size_t b = 1; b < first.size(); ++b) first[b] += first[b - 1];
    {
        std::vector<int32_t> next(first.begin(), first.end() - 1);
        for (size_t p = 0; p < H; ++p)
            if (!missing(values[p]))
                order[static_cast<size_t>(next[bucketOf(p)]++)] = static_cast<int32_t>(p);
    }
    // found[k] is the 0-based point that belongs to distances[k]; both are overwritten for each
    // search.
    std::span<int32_t> found = sameWords<int32_t>(candidates);
    // 3.
    std::string number = std::to_string(layer);
    if (number.size() < 2) number.insert(0, 2 - number.size(), ' ');
    Progress progress("Interpolation (" + number + ")");
    progress.at(0.0f);
    // 4.
    for (size_t j = 0; j < H; ++j) {
        progress.at(0.1f + 100.0f * static_cast<float>(j + 1) / static_cast<float>(H));
        // Results go to filled while the search reads values, so an interpolated value does not
        // become a source for another hole.
        filled[j] = values[j];
        if (!missing(values[j])) continue;
        // Rounds of a growing radius: every given point closer than it.
        size_t count = 0;
        // Rounds 1 to 4 ask for three points, later ones accept a single point. Doubling the
        // square widens the radius by a factor of about 1.41. R2 lives outside the loop over the
        // points, so a radius grown for one hole is the starting radius of the next.
        for (int32_t round = 1; round <= 10; ++round) {
            count = 0;
            const float R = std::sqrt(R2);
            // One bucket more on each side covers rounding in the bucket numbers; the exact test
            // on d2 decides.
            const int32_t x0 = std::max(bucket(x[j] - R - xmin) - 1, 0),
                          x1 = std::min(bucket(x[j] + R - xmin) + 1, side - 1);
            const int32_t y0 = std::max(bucket(y[j] - R - ymin) - 1, 0),
                          y1 = std::min(bucket(y[j] + R - ymin) + 1, side - 1);
            for (int32_t by = y0; by <= y1; ++by) {
                for (int32_t bx = x0; bx <= x1; ++bx) {
                    const size_t b =
                        static_cast<size_t>(by) * static_cast<size_t>(side) + static_cast<size_t>(bx);
                    for (int32_t k = first[b]; k < first[b + 1]; ++k) {
                        const size_t p = static_cast<size_t>(order[static_cast<size_t>(k)]);
                        const float dx = x[p] - x[j], dy = y[p] - y[j];
                        const float d2 = dx * dx + dy * dy;
                        if (d2 < R2) {
                            distances[count] = d2;
                            found[count] = static_cast<int32_t>(p);
                            ++count;
                        }
                    }
                }
            }
            if (count >= (round <= 4 ? 3u : 1u)) break;
            count = 0;
            R2 *= 2.0f;
        }
        // No point within the last radius, for instance in a layer without any given value. Status
        // is forced above 0 so that PAVIPL stops even if the message leaves it at 0.
        if (count == 0) {
            CatValues v;
            CATMESS("PAVIER", 50, volumePlace(v, divizu, volumes[j]), status);
            if (status == 0) status = 4;
            CATERR("pavips");
            return;
        }
        // The five nearest; among equal distances the earlier point first.
        auto before = [&](size_t a, size_t b) {
            // The finds arrive in bucket order, so the tie rule on the point number is what keeps
            // the choice independent of the bucket layout.
            return distances[a] < distances[b] || (distances[a] == distances[b] && found[a] < found[b]);
        };
        // A sorted list of positions in found and distances, kept by insertion. Once five are
        // held, a nearer find pushes out the last one, and a find that would come sixth is
        // dropped.
        std::array<size_t, 5> nearest{};
        size_t taken = 0;
        for (size_t k = 0; k < count; ++k) {
            size_t at = taken;
            while (at > 0 && before(k, nearest[at - 1])) --at;
            if (at >= 5) continue;
            for (size_t m = std::min<size_t>(taken, 4); m > at; --m) nearest[m] = nearest[m - 1];
            nearest[at] = k;
            taken = std::min<size_t>(taken + 1, 5);
        }
        float weights = 0.0f, sum = 0.0f;
        for (size_t k = 0; k < taken; ++k) {
            // distances holds squares, so the weight falls with the squared distance; the small
            // term avoids a division by 0 at the same place. Values 10 and 20 at 10 m and 20 m
            // weigh 0.01 and 0.0025 and give 0.15 / 0.0125 = 12.
            const float w = 1.0f / (1e-10f + distances[nearest[k]]);
            weights += w;
            sum += w * values[static_cast<size_t>(found[nearest[k]])];
        }
        filled[j] = sum / weights;
    }
    progress.at(100.0f);
}
