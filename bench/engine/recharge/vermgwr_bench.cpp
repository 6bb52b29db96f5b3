// The soil-water-balance recharge model over many recharge elements: the
// day model runs once per element and calendar day, and steps shorter than
// a day reuse the day they belong to without running it again.
//
//   day_us        time of one computed element-day (a daily step per element);
//   reuse_us      time of one call within a day already computed;
//   reuse_to_day  their ratio, which stays far below 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "engine/recharge/vermgwr.h"
#include "engine/recharge/vermo_work.h"

namespace {

constexpr int32_t kElements = 2000;
constexpr int32_t kDays = 30;

void Recharge(benchmark::State& state) {
    std::string start = "01.04.2021";
    GEODAD(start, MODEL_REFERENCE_DATE, 1);
    const char* soils[] = {"Sl2 ", "mS  ", "Lu  ", "Hnz3"};
    const int32_t uses[] = {0, 1, 2, 4};
    double dayTime = 0.0, reuseTime = 0.0;
    for (auto _ : state) {
        resetVermo();
        std::vector<int32_t> records(static_cast<size_t>(kElements) * kVermoWords, 0);
        float pn = 0.0f, eta = 0.0f;
        int32_t mode = 1;
        double sum = 0.0;
        auto t0 = std::chrono::steady_clock::now();
        for (int32_t d = 0; d < kDays; ++d)
            for (int32_t e = 1; e <= kElements; ++e) {
                const size_t k = static_cast<size_t>(e % 4);
                sum += VERMGWR({.time = d * 86400.0,
                                .length = 86400.0f,
                                .precipitation = d % 3 == 0 ? 6.0f : 0.0f,
                                .potentialEvapotranspiration = 2.5f,
                                .annualRecharge = 150.0f,
                                .upper = soils[k],
                                .lower = soils[k],
                                .landUse = uses[k],
                                .depth = 1.0f + 0.5f * static_cast<float>(e % 7)},
                               e, records, kElements, pn, eta, mode);
            }
        auto t1 = std::chrono::steady_clock::now();
        // Hourly steps within the last day: every call reuses it.
        for (int32_t h = 1; h < 12; ++h)
            for (int32_t e = 1; e <= kElements; ++e) {
                const size_t k = static_cast<size_t>(e % 4);
                sum += VERMGWR({.time = (kDays - 1) * 86400.0 + h * 3600.0,
                                .length = 3600.0f,
                                .precipitation = 0.0f,
                                .potentialEvapotranspiration = 2.5f,
                                .annualRecharge = 150.0f,
                                .upper = soils[k],
                                .lower = soils[k],
                                .landUse = uses[k],
                                .depth = 1.0f + 0.5f * static_cast<float>(e % 7)},
                               e, records, kElements, pn, eta, mode);
            }
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sum);
        dayTime += std::chrono::duration<double>(t1 - t0).count() / (double(kDays) * kElements);
        reuseTime += std::chrono::duration<double>(t2 - t1).count() / (11.0 * kElements);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["day_us"] = 1e6 * dayTime / n;
    state.counters["reuse_us"] = 1e6 * reuseTime / n;
    state.counters["reuse_to_day"] = reuseTime / dayTime;
    MODEL_REFERENCE_DATE = 0.0;
}
BENCHMARK(Recharge)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
