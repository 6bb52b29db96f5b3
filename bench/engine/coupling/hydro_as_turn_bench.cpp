// The engine's wait for a turn of Hydro_AS-2D: the partner's water levels
// and its flag "hydro_as.finished" are there when the wait begins (a
// partner that has answered), or come from a partner thread a fixed 5 ms
// after it begins. The counters give the wait per turn in seconds beside
// that delay: the wait ends on the flag, so it is the delay and the time
// the engine takes to look (at most its poll of 20 ms), where a fixed
// wait of 0.7 s a turn made 144 turns of a day at -dt 600 take 102 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine/coupling/hydro_as.h"
#include "foundation/base/console.h"
#include "foundation/base/runsettings.h"

namespace {

namespace fs = std::filesystem;

// A fresh exchange folder for the benchmark, removed at its end.
struct ExchangeFolder {
    fs::path path = fs::temp_directory_path() / ("veldra_hydro_as_turn_" + std::to_string(::getpid()));
    ExchangeFolder() {
        fs::create_directories(path);
        HYDRO_AS::SETTINGS.exchangeFolder = path.string() + "/";
        RUN.partnerWaitLimit = 60.0f;
    }
    ~ExchangeFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // The partner's answer: its water levels, then its flag, each whole.
    void answer() const {
        std::ofstream(path / "wspl.part") << "DATASET\nTS 0 3600\n95.0\nENDDS\n";
        fs::rename(path / "wspl.part", path / "wspl.dat");
        std::ofstream(path / "flag.part") << "";
        fs::rename(path / "flag.part", path / "hydro_as.finished");
    }
};

void waitFor(benchmark::State& state, std::chrono::milliseconds delay) {
    ExchangeFolder x;
    std::ostringstream screen;
    std::istringstream keys;
    CONSOLE::redirect(&keys, &screen);
    double waited = 0.0;
    int64_t turns = 0;
    for (auto _ : state) {
        std::thread partner;
        if (delay.count() == 0) {
            x.answer();
        } else {
            partner = std::thread([&x, delay]() {
                std::this_thread::sleep_for(delay);
                x.answer();
            });
        }
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = HYDRO_AS::WAITFORHYDRO_AS();
        waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (partner.joinable()) partner.join();
        if (!ok) {
            state.SkipWithError("the wait for the partner failed");
            break;
        }
        ++turns;
        screen.str("");
    }
    CONSOLE::redirect(nullptr, nullptr);
    state.counters["wait_s_per_turn"] = turns > 0 ? waited / static_cast<double>(turns) : 0.0;
    state.counters["partner_delay_s"] = std::chrono::duration<double>(delay).count();
}

void BM_AnsweredTurn(benchmark::State& state) {
    waitFor(state, std::chrono::milliseconds(0));
}
void BM_TurnAnsweredAfter5ms(benchmark::State& state) {
    waitFor(state, std::chrono::milliseconds(5));
}
BENCHMARK(BM_AnsweredTurn)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurnAnsweredAfter5ms)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
