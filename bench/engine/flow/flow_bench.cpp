// One assembly and one solve of the flow equations of a sub-step on the
// model of the solver benchmark: 100 x 100 x 100 volumes of 10 m cubes,
// log-normal conductivities over three orders of magnitude with two bands a
// thousand times less conductive, fixed heads of 100 m and 90 m at the west
// and east faces (20000 boundary conditions), recharge on every volume.
//
//   assembly_s   the conductances, the coefficient pass (recharge, storage,
//                boundary conductances and terms) and SOVDT (diagonal,
//                right-hand side and given heads) of one sub-step;
//   solve_s      the solve step of the final pass: the multigrid solve
//                (more than 700000 nodes) with the boundary and head
//                evaluations after it;
//   assembly_to_solve  their ratio, which must stay below 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/flow/flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "bench/support/petsc_start.h"
#include "foundation/base/runsettings.h"
#include "engine/flow/subrun_flow.h"
#include "foundation/base/subsystem.h"

namespace {

constexpr int32_t kSide = 100;
constexpr float kCell = 10.0f;

// Only creates the array; the index and status are dropped, and write() looks the array up again
// by name. So define() has to come first. A d2 of 0 stands for an array of one dimension.
void define(const char* name, int32_t type, int32_t length, int32_t d1, int32_t d2 = 0) {
    int32_t index = 0, status = 0;
    MEMDEF(name, type, length, d1, d2, 0, 0, index, status);
}

// The element type picks the writer of the store. Whatever is neither double nor float goes to the
// integer writer, so the values must then be int32_t.
template <class T>
void write(const char* name, const std::vector<T>& values) {
    int32_t status = 0;
    const int32_t index = MEMNR(name);
    if constexpr (std::is_same_v<T, double>) {
        MEMWTD(index, values, status);
    } else if constexpr (std::is_same_v<T, float>) {
        MEMWTR(index, values, status);
    } else {
        MEMWTI(index, values, status);
    }
}

// The element length comes from T, so the fill value has to agree with the type code: 95.0 for
// kDouble, 95.0f for kReal. The lower bound of 1 on d2 makes a one-dimensional array get d1 values
// instead of none.
template <class T>
void defineFilled(const char* name, int32_t type, int32_t d1, int32_t d2, T value) {
    define(name, type, sizeof(T), d1, d2);
    write(name, std::vector<T>(static_cast<size_t>(d1) * static_cast<size_t>(std::max(d2, 1)), value));
}

// The model in the named arrays and shared records, as the input and build
// phases leave it, and the arrays of a flow run.
void buildModel() {
    using MEMORYMOD::kDouble;
    using MEMORYMOD::kInteger;
    using MEMORYMOD::kReal;
    const int32_t side = kSide, N = side * side * side;
    // Volume numbers count from 1, with x running fastest, then y, then the layer: (2, 1, 0) is 1
    // + 2 + 100 * 1 = 103 and (99, 99, 99) is 1,000,000. Vectors that hold one value per volume
    // are therefore indexed with the number less 1.
    const auto id = [&](int32_t i, int32_t j, int32_t l) { return 1 + i + side * (j + side * l); };
    // The shared records outlive a benchmark, so they are reset first; resetting later would undo
    // the settings made below.
    SUBSYSTEM::resetRecords();
    resetDivierData();
    resetRunSettings();
    resetFlowState();
    RUN.unattended = true;
    MODEL_SPOOL.m = MODEL_SPOOL.n = MODEL_SPOOL.l = side;
    DivierData& d = DIVIERDATA;
    d.nvol = N;
    d.dxfv.assign(static_cast<size_t>(N), kCell);
    d.dyfv.assign(static_cast<size_t>(N), kCell);
    // Neighbour lists: x+, y+, z+ (above), x-, y-, z- (below).
    std::vector<int32_t> indst(8 * static_cast<size_t>(N)), index, pairs;
    // Six neighbours per volume is the upper bound. The outer faces lack 6 * 100 * 100 of them,
    // which leaves 5,940,000 entries.
    index.reserve(6 * static_cast<size_t>(N));
    for (int32_t l = 0; l < side; ++l)
        for (int32_t j = 0; j < side; ++j)
            for (int32_t i = 0; i < side; ++i) {
                const int32_t v = id(i, j, l);
                int32_t* rec = &indst[8 * static_cast<size_t>(v - 1)];
                // Both starts count from 1 and must be taken before this volume's neighbours are
                // appended. Volume 1 has the neighbours 2, 101 and 10001, so its record is 1, then
                // the counts 1 1 1 0 0 0, then 1; volume 2 starts at 4 in both lists.
                rec[0] = static_cast<int32_t>(index.size()) + 1;
                rec[7] = static_cast<int32_t>(pairs.size() / 2) + 1;
                const int32_t groups[6] = {i + 1 < side ? id(i + 1, j, l) : 0, j + 1 < side ? id(i, j + 1, l) : 0,
                                           l + 1 < side ? id(i, j, l + 1) : 0, i > 0 ? id(i - 1, j, l) : 0,
                                           j > 0 ? id(i, j - 1, l) : 0,       l > 0 ? id(i, j, l - 1) : 0};
                for (int32_t g = 0; g < 6; ++g) {
                    rec[1 + g] = groups[g] > 0 ? 1 : 0;
                    // A missing neighbour leaves a count of 0 and no entry, so the position of a
                    // neighbour in the list follows from the counts before it.
                    if (groups[g] == 0) continue;
                    index.push_back(groups[g]);
                    // Only the three positive directions make a pair, so each coupling is held
                    // once, with the lower volume number first. That gives 3 * 99 * 100 * 100 =
                    // 2,970,000 couplings, half the neighbour entries.
                    if (g < 3) {
                        pairs.push_back(v);
                        pairs.push_back(groups[g]);
                    }
                }
            }
    const int32_t nC = static_cast<int32_t>(pairs.size() / 2);
    d.activeCouplings = nC;
    define("divindst", kInteger, 4, 8, N);
    write("divindst", indst);
    define("divindex", kInteger, 4, static_cast<int32_t>(index.size()));
    write("divindex", index);
    define("divind", kInteger, 4, 2, nC);
    write("divind", pairs);
    // Geometry: layer l from -1000 + 10 l m, all volumes confined at 95 m.
    std::vector<float> z(static_cast<size_t>(N)), face(static_cast<size_t>(N), 0.0f);
    for (int32_t l = 0; l < side; ++l)
        for (int32_t j = 0; j < side; ++j)
            for (int32_t i = 0; i < side; ++i) {
                z[static_cast<size_t>(id(i, j, l) - 1)] = -1000.0f + kCell * static_cast<float>(l);
                // The volumes marked here are the same two outer columns that get a boundary
                // record further down; the two conditions on i have to stay in step.
                if (i == 0 || i == side - 1) face[static_cast<size_t>(id(i, j, l) - 1)] = 2.0f;
            }
    define("divz", kReal, 4, N);
    write("divz", z);
    define("divzmn", kReal, 4, N);
    write("divzmn", std::vector<float>(static_cast<size_t>(N), -1000.0f));
    define("divlrf", kReal, 4, N);
    write("divlrf", face);
    defineFilled("divdz", kReal, N, 0, kCell);
    defineFilled("divdf", kReal, N, 0, kCell * kCell);
    // Element parameters.
    std::mt19937 random(2024);
    // The draw is the decimal exponent about -4. Cutting it at 1.5, three standard deviations,
    // keeps the conductivities between 10^-5.5 and 10^-2.5, the three orders of magnitude. The
    // fixed seed and the fixed order of the loops repeat the same field in every run with the same
    // standard library.
    std::normal_distribution<double> normal(0.0, 0.5);
    std::vector<float> kf(static_cast<size_t>(N));
    for (int32_t l = 0; l < side; ++l)
        for (int32_t j = 0; j < side; ++j)
            for (int32_t i = 0; i < side; ++i) {
                double value = std::pow(10.0, -4.0 + std::clamp(normal(random), -1.5, 1.5));
                // The bands are three layers thick (l = 30 to 32 and 66 to 68) and are applied
                // after the cut, so their values reach down to 10^-8.5.
                if ((l >= 30 && l < 33) || (l >= 66 && l < 69)) value *= 1e-3;
                kf[static_cast<size_t>(id(i, j, l) - 1)] = static_cast<float>(value);
            }
    define("pavkf", kReal, 4, N);
    write("pavkf", kf);
    defineFilled("pavne", kReal, N, 0, 0.2f);
    defineFilled("pavns", kReal, N, 0, 0.1f);
    defineFilled("pavs0", kReal, N, 0, 1e-5f);
    defineFilled("pavleak", kReal, N, 0, 0.0f);
    defineFilled("pavgwn", kReal, N, 0, 1e-9f);
    defineFilled("pavsto", kReal, static_cast<int32_t>(3 * N), 0, 1.0f);
    // Boundary conditions: kind 1 at the west and east faces.
    const int32_t nB = 2 * side * side;
    BOUNDARY_COUNTS.ns = nB;
    // A slot holds the number of the boundary record of its volume, and 0 where the volume has
    // none.
    std::vector<int32_t> records(14 * static_cast<size_t>(nB), 0), slots(static_cast<size_t>(N), 0);
    std::string names;
    int32_t j = 0;
    for (int32_t l = 0; l < side; ++l)
        for (int32_t r = 0; r < side; ++r)
            for (int32_t i : {0, side - 1}) {
                // Records count from 1 and alternate between west and east along each row: record
                // 1 belongs to volume 1, record 2 to volume 100, record 3 to volume 101.
                ++j;
                int32_t* rec = &records[14 * static_cast<size_t>(j - 1)];
                rec[0] = 1;
                rec[2] = 1;
                const float values[] = {i == 0 ? 100.0f : 90.0f, -1e38f, 1e38f, -1e38f, 1e38f, 0.0f, -1e38f};
                // The record is an integer array whose words 5 to 11 hold real numbers, so the
                // bits are copied. Assigning 100.0f to a word would store the integer 100 instead
                // of the float's bit pattern.
                std::memcpy(&rec[5], values, sizeof values);
                slots[static_cast<size_t>(id(i, r, l) - 1)] = j;
                // Each name is padded to the element length of 12 given to "georbn" below, because
                // the names are written as one unbroken string.
                names += "bnd         ";
            }
    define("georbg", kInteger, 4, 14, nB);
    write("georbg", records);
    define("rgvrkl", kInteger, 4, 1, N);
    write("rgvrkl", slots);
    define("georbn", MEMORYMOD::kCharacter, 12, nB);
    int32_t status = 0;
    MEMWTC(MEMNR("georbn"), names, status);
    // The arrays of a flow run.
    const int32_t n = N, m = nC;
    for (const char* name : {"sold", "solrs", "solx", "sovdm", "sovrsm"}) define(name, kDouble, 8, n);
    define("solad", kDouble, 8, m);
    define("sovd", kDouble, 8, n, 2);
    define("sovrs", kDouble, 8, n, 3);
    define("sovhr1", kReal, 4, n, 2);
    define("sovzus", kInteger, 4, 2, N);
    // All heads start at 95 m, halfway between the fixed heads of 100 m and 90 m.
    for (const char* name : {"solh", "solh0"}) defineFilled(name, kDouble, N, 0, 95.0);
    defineFilled("solx", kDouble, n, 0, 95.0);
    for (const char* name : {"sovh", "sovha"}) defineFilled(name, kReal, N, 0, 95.0f);
    for (const char* name : {"sovkfd", "sovq", "sovqgw"}) define(name, kReal, 4, N);
    for (const char* name : {"sovlr", "sovhr", "sovvr", "sovhrm", "sovvrm"}) define(name, kReal, 4, nB);
    define("solind", kInteger, 4, 2, m);
    // The solver's couplings are the same pairs as in "divind", since every volume is an unknown
    // here and keeps its number as its equation number.
    write("solind", pairs);
    CURRENT_INTERVAL.t1 = 0.0f;
    // The interval is one day and has to agree with dt in the benchmark, which takes it as a
    // single sub-step.
    CURRENT_INTERVAL.t2 = 86400.0f;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Opening the store and building the model happen before the loop and stay out of the measured
// time. MEMOPN needs the words that AREAOD returns, so the area comes first and is given back
// last.
void BM_FlowAssemblyAndSolve(benchmark::State& state) {
    startPetsc();
    int32_t words = 0, status = 0;
    AREAOD(1600, words, status);
    MEMOPN(words, status);
    buildModel();
    RAVIER(nullptr, status);
    const double dt = 86400.0;
    for (auto _ : state) {
        // One assembly.
        const auto t0 = std::chrono::steady_clock::now();
        runConductances(status);
        AREABOPN("sovtk", status);
        // The views are taken inside the block opened above and are used by SOVTK alone before it
        // is closed; runSovdt is handed only the time step.
        auto sovd = MEMORYMOD::lockView<double>("sovd", status);
        auto sovrs = MEMORYMOD::lockView<double>("sovrs", status);
        auto solad = MEMORYMOD::lockView<double>("solad", status);
        SOVTK(sovd, sovrs, solad, 0.0, dt, 0.0, dt, 1, 0, 0, nullptr, status);
        AREABCLS("sovtk", status);
        runSovdt(dt, status);
        // This moment ends the assembly and starts the solve, so setting the pass and locking the
        // solver's views count towards solve_s.
        const auto t1 = std::chrono::steady_clock::now();
        // One solve in the final pass: multigrid.
        RUN.control.multigrid = true;
        // The pass and the multigrid switch are set only now, so the assembly above has run with
        // the state left by the resets.
        FLOW_STATE.pass = 1;
        AREABOPN("sovtzt", status);
        auto solind = MEMORYMOD::lockView<const int32_t>("solind", status);
        auto solx = MEMORYMOD::lockView<double>("solx", status);
        std::vector<double> work(1);
        // The head tolerance is capped at 0.0005: a setting of 0.01 becomes 0.0005, while one of
        // 0.0001 is kept.
        float admissible = 1e35f, largest = 0.0f, tolerance = std::min(RUN.control.epsm, 0.0005f);
        int32_t switches = 0, node = 0, code = 0, iterations = 0, repeats = 0;
        SOVLSG({.solind = solind,
                .solx = solx,
                .work = work,
                .watersValue = 0.0,
                .t5 = dt,
                .t6 = dt,
                .nsub = 1,
                .iteration = 1},
               admissible, largest, tolerance, switches, node, code, iterations, repeats, status);
        AREABCLS("sovtzt", status);
        const auto t2 = std::chrono::steady_clock::now();
        // The iteration's time is the assembly and the solve together; the counters split it into
        // its parts. They are assigned, not summed, so they describe the last iteration.
        state.SetIterationTime(seconds(t0, t2));
        state.counters["assembly_s"] = seconds(t0, t1);
        state.counters["solve_s"] = seconds(t1, t2);
        state.counters["assembly_to_solve"] = seconds(t0, t1) / seconds(t1, t2);
        state.counters["solver_iterations"] = iterations;
        // The status and code are reported beside the times, which describe a completed sub-step
        // only if status is 0.
        state.counters["status"] = status;
        state.counters["code"] = code;
    }
    MEMCLS(status);
    AREAREL(status);
}
// One iteration is fixed, so the equations are assembled and solved once, from the heads
// buildModel() has set; a further one would start from the heads of the first solve.
BENCHMARK(BM_FlowAssemblyAndSolve)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
