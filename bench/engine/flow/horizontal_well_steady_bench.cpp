// A horizontal well in a steady run and in a transient one of the same
// model: the confined strip of 10 x 3 cells between given heads of
// tests/support/pipe_well_strip.h, its well of two elements along a row at
// 3,000 m3/d (pipe roughness 3 cm) or of three rising at 1,500 m3/d, run
// steady (#epsst 1e-5 %, the flow step over 1e7 s repeated until its
// balance error no longer falls) and transient (20 steps of a day); and,
// beside them, the same steady run with a vertical well of the same rate in
// the first element's cell. The built engine runs each, the three in turn
// over three rounds, and the engine's clock table gives each run's time
// ("veldrarun").
//
// Printed per well: the medians of the three runs, the steady run's
// repetitions, and the ratios of the steady run to the transient one (at
// most 1.5) and of the steady run with the horizontal well to the one with
// the vertical well (at most 7; it was 28 and 9 in a build with the
// sanitizers, 6 now). Each flow step with a horizontal well
// searches the pump level at which the pipe delivers the rate; that search
// walked 0.02 m a march from the level the step started with, so that
// every step took hundreds of marches of the pipe where the level lay a
// few metres off (the first element's level stands there, the pipe's loss
// above the pump's), and a steady run of some hundred repetitions took
// minutes on 30 cells.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/clock_table.h"
#include "bench/support/median.h"
#include "tests/support/pipe_well_strip.h"

namespace {

namespace fs = std::filesystem;
using wholerun::Model;
using wholerun::PipeElement;

struct Timed {
    double seconds = -1.0;
    size_t repetitions = 0;
};

// Runs the model in a fresh folder: the engine's own time of the run and
// the count of its balances (a steady run's repetitions); seconds stays -1
// when it did not run or failed.
Timed timedRun(const Model& m, const std::string& name) {
    const fs::path folder =
        fs::temp_directory_path() / ("veldra_hdd_bench_" + name + "_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(folder, ec);
    std::string error;
    Timed t;
    if (!wholerun::writeModel(m, folder, error)) return t;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, folder, folder / "console.txt", error);
    const std::string console = wholerun::readFile(folder / "console.txt");
    const auto rows = clockRows(console);
    if (status == 0 && rows.count("veldrarun") != 0) t.seconds = rows.at("veldrarun").wall;
    for (size_t at = console.find("Time-independent balance"); at != std::string::npos;
         at = console.find("Time-independent balance", at + 1))
        ++t.repetitions;
    fs::remove_all(folder, ec);
    return t;
}

void withoutLakes(Model& m) {
    std::erase_if(m.control, [](const projecttest::ControlRow& r) { return r.keyword == "#restlo"; });
}

struct WellCase {
    const char* what;
    std::vector<PipeElement> elements;
    const char* kfk;
    const char* kek;
    double rate;
};

void BM_HorizontalWellSteadyAgainstTransient(benchmark::State& state) {
    const WellCase cases[] = {
        {"two elements, 3000 m3/d, roughness 3 cm",
         {{5, 2, 100.0, 10.0}, {6, 2, 100.0, 10.0}},
         "3.00",
         "-2",
         -3000.0},
        {"three rising, 1500 m3/d, roughness 3 cm",
         {{4, 2, 100.0, 10.0}, {5, 2, 80.0, 11.0}, {6, 2, 60.0, 12.0}},
         "3.00",
         "-2",
         -1500.0},
    };
    for (auto _ : state) {
        double worst = 0.0;
        for (const WellCase& c : cases) {
            Model steady = wholerun::pipeWellModel(c.elements, c.kfk, c.kek, 100.0, c.rate);
            wholerun::steadyRun(steady, "-5", "1000");
            withoutLakes(steady);
            Model transient = wholerun::pipeWellModel(c.elements, c.kfk, c.kek, 100.0, c.rate);
            transient.control = wholerun::unitRun("day", 0.0, 20.0, 1.0);
            for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"})
                transient.control.push_back({keyword, "r"});
            transient.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                                        {{{"ZEIT", "20"}, {"RESULT", "0"}, {"RAND", "1"}}}};
            // The vertical well of the same rate in the first element's cell.
            Model vertical = steady;
            std::erase_if(vertical.tables["rast"].rows,
                          [](wholerun::NamedRow& r) { return r["NAME"] == "hbr"; });
            std::erase_if(vertical.tables["rabe"].rows,
                          [](wholerun::NamedRow& r) { return r["NAME"] == "hbr"; });
            const std::string is = std::to_string(c.elements[0].is), jz = std::to_string(c.elements[0].jz);
            vertical.tables["rast"].rows.push_back({{"NAME", "brn"},
                                                    {"IS", is},
                                                    {"JZ", jz},
                                                    {"MG", "0"},
                                                    {"ART", "b"},
                                                    {"STEU", "q"},
                                                    {"ZEIT", "k"},
                                                    {"D_R", "0.10"},
                                                    {"FL", "20.00"}});
            vertical.tables["rabe"].rows.push_back({{"NAME", "brn"},
                                                    {"IS", is},
                                                    {"JZ", jz},
                                                    {"ZEIT", "0"},
                                                    {"NB", "1"},
                                                    {"RANDWERT", wholerun::fixed(c.rate, 3)}});
            std::vector<double> s, t, v;
            size_t repetitions = 0;
            bool ran = true;
            for (int round = 0; round < 3 && ran; ++round) {
                const Timed a = timedRun(steady, "steady"), b = timedRun(transient, "transient"),
                            w = timedRun(vertical, "vertical");
                ran = a.seconds >= 0.0 && b.seconds >= 0.0 && w.seconds >= 0.0;
                s.push_back(a.seconds);
                t.push_back(b.seconds);
                v.push_back(w.seconds);
                repetitions = a.repetitions;
            }
            if (!ran) {
                state.SkipWithError((std::string("a run of the strip failed: ") + c.what).c_str());
                return;
            }
            const double toTransient = median(s) / median(t), toVertical = median(s) / median(v);
            std::printf(
                "\n%s: steady %.2f s (%zu repetitions), transient of 20 days %.2f s, steady with a vertical "
                "well %.2f s; steady / transient %.2f (at most 1.5: %s), horizontal / vertical well %.2f (at "
                "most 7: %s)\n",
                c.what, median(s), repetitions, median(t), median(v), toTransient,
                toTransient <= 1.5 ? "yes" : "NO", toVertical, toVertical <= 7.0 ? "yes" : "NO");
            worst = std::max(worst, toTransient);
            state.counters[std::string(c.kek) + "_" + std::to_string(c.elements.size()) +
                           "_steady_per_transient"] = toTransient;
            state.counters[std::string(c.kek) + "_" + std::to_string(c.elements.size()) +
                           "_horizontal_per_vertical"] = toVertical;
        }
        state.SetIterationTime(worst);
    }
}

}  // namespace

BENCHMARK(BM_HorizontalWellSteadyAgainstTransient)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
