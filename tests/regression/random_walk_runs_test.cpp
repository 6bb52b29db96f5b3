// Random-walk transport through whole runs of the built engine. One model,
// written as a project of the engine's own input tables, is run by
// `veldra run`, each run in its own folder:
//   - the random walk over 40 days of transient flow, saving its state at
//     40 days, and the same run saving at 20 days;
//   - a copy of the latter restarted at 20 days from its saved state
//     (heads, concentrations and the saved particle list "wr"), saving at
//     40 days;
//   - the same three runs with water of 1 kg/m3 entering;
//   - the random walk and the finite-volume transport in steady flow.
// The files each run writes are read back: the saved particle lists through
// the store's array-file reader (as a restart reads them), the result
// tables by shapelib, the concentration gauge's series from the hydrograph
// file "gangline.pem" record by record, and the balance lines of the
// protocols.
//
// The model: a column of 30 cells of 4 m in one row and one layer, 10 m
// thick, kf 1e-4 m/s, porosities 0.2 and 0.05, fixed heads at both ends for
// a pore velocity of 1 m/d (the heads settle within minutes of the first
// day: L^2 S / T is 150 s), the concentration 1 at the start in cells 4 to
// 7 (12 m to 28 m), water entering without solute, dispersivity 4 m (a
// grid Peclet number of 1, where the finite volumes are accurate), times in
// days, output times every 4 days, an observation well at the centre of
// cell 12 (46 m) as the concentration gauge.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/store/area.h"
#include "example/example_project.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "example/runprogram.h"
#include "foundation/base/subsystem.h"
#include "tests/support/file_bytes.h"
#include "tests/support/whole_run_project.h"

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

namespace {

constexpr int kCells = 30;
constexpr double kWidth = 4.0, kThickness = 10.0, kKf = 1e-4, kNe = 0.2, kNs = 0.05;
constexpr double kVelocity = 1.0 / 86400.0;  // pore velocity, m/s
constexpr double kHead = 50.0, kAlpha = 4.0;
// The molecular diffusion coefficient of the runs with diffusion, m2/s:
// 4.32 m2/d beside the 4 m2/d of the dispersion aL v.
constexpr double kDiffusion = 5e-5;
constexpr double kParticleMass = 0.004;  // kg: 2500 particles in a cell at C = 1
constexpr int kGaugeCell = 12;
constexpr int kFirstCell = 4, kLastCell = 7;  // the initial concentration 1
constexpr double kDays = 40.0, kStep = 4.0;
const std::string kCode = "rwlk";

using wholerun::fixed;

std::string readFile(const fs::path& file) {
    return FILEBYTES::read(file);
}

// C / C0 of a block of the concentration C0 from a to b at the start,
// carried at v and spread by D in an unbounded column.
double block(double x, double t, double a, double b, double v, double D) {
    const double s = 2.0 * std::sqrt(D * t);
    return 0.5 * (std::erf((x - a - v * t) / s) - std::erf((x - b - v * t) / s));
}

fs::path data(const fs::path& root) {
    return root / "talveron" / kCode / "data";
}

// The control data set: the random walk or the finite-volume transport,
// and for a restart the restart time of 20 days.
struct Control {
    bool randomWalk = true;
    bool steady = false;
    double save = 40.0;     // the saved state's time, days
    double restart = 0.0;   // the restart time, days (0: a fresh run)
    double inflow = 0.0;    // the concentration of the water entering, kg/m3
    double particleMass = kParticleMass;  // kg
    bool still = false;     // water at rest (equal end heads) and no dispersion
    bool hours = false;     // the run's times in hours in place of days
    double diffusion = 0.0;  // the molecular diffusion coefficient ("#diffus"), m2/s
    // A time of the model, given in days, in the run's unit.
    std::string time(double days) const { return fixed(hours ? 24.0 * days : days, 0); }
};

// The label of an output time given in days, in the run's unit.
std::string label(double days, bool hours) {
    return std::to_string(static_cast<long>(std::lround(hours ? 24.0 * days : days)));
}
bool writeControl(const fs::path& root, const Control& c) {
    std::vector<Row> rows = {{"#run", "", "", "", "", "", "", "answer every question"},
                             {"#zeitei", "", "", c.hours ? "h" : "d", "", "", "", "the time unit"},
                             {"#ende", "", "", "", "", c.time(kDays), "", ""},
                             {"#q-unit", "", "", "m3/d", "", "", "", "flows of the tables"},
                             {c.steady ? "#statio" : "#dtimax", "", "", "", "", c.steady ? "" : c.time(1.0), "", "flow"},
                             {"#epsst", "", "", "", "", "1", "-6", "balance error 1e-6"},
                             {"#iterat", "", "", "", "5000", "", "", "iteration limit"},
                             {"#tracer", "", "", "", "", "", "", "no density"},
                             {"#disper", "", "", "", "", fixed(c.still ? 0.0 : kAlpha, 1), "", "dispersivity"},
                             {"#zeit", "r", "", "", "", "", "", "output times"},
                             {"#retten", "", "", "", "", c.time(c.save), "", "saved state"},
                             {"#rmaske", "r", "", "", "", "", "", "result tables"},
                             {"#gangli", "", "", "s_all", "", "", "", "hydrograph files"},
                             {"#parame", "r", "", "", "", "", "", ""},
                             {"#dimens", "", "", "", "", "", "", ""},
                             {"#anfang", "r", "", "", "", "", "", "the initial concentrations"},
                             {"#pest-d", "r", "", "", "", "", "", "the gauge"},
                             {"#rast-d", "r", "", "", "", "", "", ""},
                             {"#rabe-d", "r", "", "", "", "", "", ""}};
    if (c.randomWalk)
        rows.push_back({"#random", "", "", "", "40", fixed(c.particleMass, 4), "", "40,000 particles"});
    else
        rows.push_back({"#migrat", "", "", "", "1", "", "", "one component"});
    if (c.restart > 0.0) rows.push_back({"#restar", "", "", "", "", c.time(c.restart), "", "restart"});
    if (c.diffusion > 0.0)
        rows.push_back({"#diffus", "", "", "", "", fixed(c.diffusion * 1e5, 4), "-5", "molecular diffusion"});
    return writeTable(data(root) / (kCode + ".dbf"), controlFields(), rows);
}

bool writeProject(const fs::path& root, const Control& c) {
    bool ok = writeProjectFiles(root, kCode, 64);
    ok &= writeControl(root, c);
    ok &= wholerun::stripParameterTable(data(root) / (kCode + "par0.dbf"), kCells, kWidth, 1.0, kThickness, kHead, kNe,
                                        kNs);
    std::vector<Row> initial;
    for (int is = kFirstCell; is <= kLastCell; ++is) initial.push_back({"0", std::to_string(is), "1", "1", "", "", "1.0000", "", ""});
    ok &= writeTable(data(root) / (kCode + "anfa.dbf"),
                     {{"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0}, {"JZ", 'N', 4, 0}, {"MG", 'N', 3, 0}, {"P", 'N', 8, 3},
                      {"PE", 'N', 3, 0}, {"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 3, 0}, {"COM", 'C', 10, 0}},
                     initial);
    // Fixed heads at the outer faces of the end cells for the pore
    // velocity.
    const double drop = c.still ? 0.0 : kVelocity * (kNe + kNs) * kCells * kWidth / kKf;
    auto node = [](const std::string& name, int is, const std::string& kind) {
        Row row = {name, "", std::to_string(is), "1", "1", kind, "h", "k"};
        row.resize(19);
        return row;
    };
    ok &= writeTable(data(root) / (kCode + "rast.dbf"), boundaryNodeFields(),
                     std::vector<Row>{node("inf", 1, "1"), node("out", kCells, "1")});
    const std::vector<Field> values = {{"NAME", 'C', 12, 0}, {"LUPE", 'C', 1, 0},     {"IS", 'N', 4, 0},
                                       {"JZ", 'N', 4, 0},   {"MG", 'N', 3, 0},       {"ZEIT", 'N', 10, 2},
                                       {"NB", 'N', 3, 0},   {"HZ", 'C', 1, 0},       {"RANDWERT", 'N', 12, 4},
                                       {"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4, 0},   {"COM", 'C', 20, 0}};
    ok &= writeTable(data(root) / (kCode + "rabe.dbf"), values,
                     std::vector<Row>{{"inf", "", "1", "1", "1", "0", "", "", fixed(kHead, 4), fixed(c.inflow, 4), "0", ""},
                                      {"out", "", std::to_string(kCells), "1", "1", "0", "", "",
                                       fixed(kHead - drop, 4), "0.0000", "0", ""}});
    const std::vector<Field> reals = {{"REAL1", 'N', 10, 2}, {"REAL2", 'N', 10, 2}, {"REAL3", 'N', 10, 2},
                                      {"REAL4", 'N', 10, 2}, {"REAL5", 'N', 10, 2}, {"COM", 'C', 20, 0}};
    ok &= writeTable(data(root) / (kCode + "zeit.dbf"), reals,
                     std::vector<Row>{{c.time(4), c.time(8), c.time(12), c.time(16), c.time(20), ""},
                                      {c.time(24), c.time(28), c.time(32), c.time(36), c.time(40), ""}});
    ok &= writeTable(data(root) / (kCode + "save.dbf"), reals,
                     std::vector<Row>{{c.time(20), c.time(40), c.time(40), c.time(40), c.time(40), ""}});
    ok &= writeTable(data(root) / (kCode + "rmas.dbf"),
                     {{"ZEIT", 'N', 10, 2}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     std::vector<Row>{{c.time(20), "1", "0", ""}, {c.time(40), "1", "0", ""}});
    // The gauge: an observation well at the centre of the cell, screened
    // over the whole thickness.
    ok &= writeTable(data(root) / (kCode + "pest.dbf"),
                     observationWellFields(),
                     std::vector<Row>{{"GAUGE", "", fixed(kWidth * (kGaugeCell - 0.5), 2), "0.50", "0",
                                       std::to_string(kGaugeCell), "1", "1", "0.0", "10.0", "0.0", "10.0", "aquifer",
                                       "1", "column", "46 m"}});
    return ok;
}

// What a run leaves.
struct EngineRun {
    fs::path folder;
    int status = -1;
    std::string console;
};

// The three runs of a restart: the run through, the run saving at 20 days
// and its copy restarted there.
struct Chain {
    const char* what;
    const EngineRun *whole, *at20, *restarted;
};

EngineRun runEngine(const fs::path& folder, const std::vector<std::string>& options = {}) {
    EngineRun r;
    r.folder = folder;
    std::string error;
    std::vector<std::string> argv{VELDRA_PROGRAM};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("run");
    r.status = regression::runProgram(argv, folder, folder / "console.txt", error);
    r.console = error + readFile(folder / "console.txt");
    return r;
}

// The file of the name anywhere below the folder (empty when none).
fs::path findFile(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.path().filename() == name) return e.path();
    return {};
}

// A field of every cell of a result table.
std::vector<double> column(const fs::path& table, const char* field) {
    std::vector<double> c;
    DBFHandle dbf = DBFOpen(table.string().c_str(), "rb");
    if (dbf == nullptr) return c;
    const int rh = DBFGetFieldIndex(dbf, field);
    for (int r = 0; rh >= 0 && r < DBFGetRecordCount(dbf); ++r) c.push_back(DBFReadDoubleAttribute(dbf, r, rh));
    DBFClose(dbf);
    return c;
}

// The concentration RH1 of every cell of a result table.
std::vector<double> concentrations(const fs::path& table) {
    return column(table, "RH1");
}

// The balance lines of the random walk in a protocol: per output time its
// particle count and the mass in the aquifer.
struct Balance {
    double time = 0.0;
    long particles = 0;
    double mass = 0.0, particleMass = 0.0;
};
std::vector<Balance> balances(const std::string& protocol) {
    std::vector<Balance> all;
    const std::regex head("number of particles at +([-0-9.]+) *[dh] *: *([0-9]+)");
    const std::regex perParticle("mass per particle +: *([-+0-9.Ee]+) kg");
    const std::regex total("total mass in aquifer +: *([-+0-9.Ee]+) kg");
    std::istringstream lines(protocol);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, m, head)) all.push_back({std::stod(m[1]), std::stol(m[2])});
        else if (!all.empty() && std::regex_search(line, m, perParticle)) all.back().particleMass = std::stod(m[1]);
        else if (!all.empty() && std::regex_search(line, m, total)) all.back().mass = std::stod(m[1]);
    }
    return all;
}

class RandomWalkRuns : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A folder of this process: ctest runs each test of the suite in a
        // process of its own, side by side.
        root_ = new fs::path(fs::current_path() / ("random_walk_runs_" + std::to_string(::getpid())));
        fs::remove_all(*root_);
        prepared_ = false;
        // The random walk, saving its state at 40 days; the same run saving
        // at 20 days.
        if (!writeProject(*root_ / "walk", Control{})) return;
        walk_ = new EngineRun(runEngine(*root_ / "walk"));
        Control at20;
        at20.save = 20.0;
        if (!writeProject(*root_ / "walk20", at20)) return;
        walk20_ = new EngineRun(runEngine(*root_ / "walk20"));
        // The same run saving at 4 days: a time label of one digit.
        Control at4;
        at4.save = 4.0;
        if (!writeProject(*root_ / "walk4", at4)) return;
        walk4_ = new EngineRun(runEngine(*root_ / "walk4"));
        // Its copy restarted at 20 days, saving at 40 days. The hydrograph
        // files of the first run reach beyond the restart time (the restart
        // would ask whether to cut them): they go.
        std::error_code ec;
        fs::copy(*root_ / "walk20", *root_ / "restart", fs::copy_options::recursive, ec);
        if (ec) return;
        for (const auto& e : fs::directory_iterator(*root_ / "restart" / "save", ec))
            if (e.path().filename().string().rfind("gangline.", 0) == 0) fs::remove(e.path(), ec);
        Control restart;
        restart.restart = 20.0;
        if (!writeControl(*root_ / "restart", restart)) return;
        restart_ = new EngineRun(runEngine(*root_ / "restart"));
        // The same three runs of a model: the run saving at 40 days, the
        // run saving at 20 days and its copy restarted at 20 days.
        auto chain = [&](Control source, const std::string& name, EngineRun*& whole, EngineRun*& at20,
                         EngineRun*& restarted, const std::vector<std::string>& restartOptions = {}) {
            if (!writeProject(*root_ / name, source)) return false;
            whole = new EngineRun(runEngine(*root_ / name));
            source.save = 20.0;
            if (!writeProject(*root_ / (name + "20"), source)) return false;
            at20 = new EngineRun(runEngine(*root_ / (name + "20")));
            fs::copy(*root_ / (name + "20"), *root_ / (name + "restart"), fs::copy_options::recursive, ec);
            if (ec) return false;
            for (const auto& e : fs::directory_iterator(*root_ / (name + "restart") / "save", ec))
                if (e.path().filename().string().rfind("gangline.", 0) == 0) fs::remove(e.path(), ec);
            source.save = 40.0;
            source.restart = 20.0;
            if (!writeControl(*root_ / (name + "restart"), source)) return false;
            restarted = new EngineRun(runEngine(*root_ / (name + "restart"), restartOptions));
            return true;
        };
        // With water of 1 kg/m3 entering, by the random walk and by the
        // finite volumes; 500 particles in a cell at 1 kg/m3: the restart
        // moves the same particles whatever their number.
        Control source;
        source.inflow = 1.0;
        source.particleMass = 0.02;
        Control volumes = source, parted = source;
        volumes.randomWalk = false;
        parted.particleMass = 0.0173;
        if (!chain(source, "source", source_, source20_, sourceRestart_) ||
            !chain(volumes, "fvsource", fvSource_, fvSource20_, fvSourceRestart_) ||
            !chain(parted, "parted", parted_, parted20_, partedRestart_, {"-seed", "2"}))
            return;
        // The random walk in steady flow, with its source, in days and in
        // hours.
        Control steadySource = source;
        steadySource.steady = true;
        Control steadyHours = steadySource;
        steadyHours.hours = true;
        Control steadyVolumes = volumes;
        steadyVolumes.steady = true;
        if (!chain(steadySource, "steadysource", steadySource_, steadySource20_, steadySourceRestart_) ||
            !chain(steadyHours, "steadyhours", steadyHours_, steadyHours20_, steadyHoursRestart_) ||
            !chain(steadyVolumes, "steadyvolumes", steadyVolumes_, steadyVolumes20_, steadyVolumesRestart_))
            return;
        // The random walk and the finite volumes of the steady flow.
        Control steady;
        steady.steady = true;
        if (!writeProject(*root_ / "steadywalk", steady)) return;
        steadyWalk_ = new EngineRun(runEngine(*root_ / "steadywalk"));
        steady.randomWalk = false;
        if (!writeProject(*root_ / "volumes", steady)) return;
        volumes_ = new EngineRun(runEngine(*root_ / "volumes"));
        // Both again with molecular diffusion.
        steady.randomWalk = true;
        steady.diffusion = kDiffusion;
        if (!writeProject(*root_ / "diffusingwalk", steady)) return;
        diffusingWalk_ = new EngineRun(runEngine(*root_ / "diffusingwalk"));
        steady.randomWalk = false;
        if (!writeProject(*root_ / "diffusingvolumes", steady)) return;
        diffusingVolumes_ = new EngineRun(runEngine(*root_ / "diffusingvolumes"));
        prepared_ = true;
    }
    static void TearDownTestSuite() {
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        std::error_code ec;
        if (root_ != nullptr && suite != nullptr && !suite->Failed()) fs::remove_all(*root_, ec);
        delete walk_;
        delete walk20_;
        delete walk4_;
        delete steadyWalk_;
        delete restart_;
        delete volumes_;
        delete diffusingWalk_;
        delete diffusingVolumes_;
        delete source_;
        delete source20_;
        delete sourceRestart_;
        delete fvSource_;
        delete fvSource20_;
        delete fvSourceRestart_;
        delete parted_;
        delete parted20_;
        delete partedRestart_;
        for (EngineRun* r : {steadySource_, steadySource20_, steadySourceRestart_, steadyHours_, steadyHours20_,
                             steadyHoursRestart_, steadyVolumes_, steadyVolumes20_, steadyVolumesRestart_})
            delete r;
        delete root_;
    }
    void SetUp() override {
        ASSERT_TRUE(prepared_) << "the projects of the runs could not be written in " << *root_;
        SUBSYSTEM::resetAll();
        int32_t words = 0, status = 0;
        AREAOD(16, words, status);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        SUBSYSTEM::resetAll();
    }

    // The saved particle list of the label: 10 words per particle.
    static std::vector<float> particles(const EngineRun& r, const std::string& label) {
        const fs::path file = findFile(r.folder, "wr" + label);
        EXPECT_FALSE(file.empty()) << "wr" << label << " in " << r.folder;
        if (file.empty()) return {};
        int32_t status = 0;
        std::string name;
        MEMIN(name, file.string(), status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(FIXEDTEXT::trimRight(name), "rwapoin");
        const int32_t index = MEMNR("rwapoin");
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        EXPECT_EQ(d1, 10);
        std::vector<float> words(static_cast<size_t>(d1) * static_cast<size_t>(d2));
        MEMRDR(index, words, status);
        int32_t deleted = 0;
        MEMDEL(index, deleted);
        EXPECT_EQ(status, 0);
        return words;
    }
    // The computed gauge value of every output time (record 1 the start).
    static std::vector<float> gauge(const EngineRun& r) {
        const fs::path file = findFile(r.folder, "gangline.pem");
        EXPECT_FALSE(file.empty()) << r.folder;
        std::vector<float> series;
        for (int32_t q = 1; !file.empty() && q <= 1 + static_cast<int32_t>(kDays / kStep); ++q) {
            std::vector<float> values(2);
            int32_t status = 0;
            MEMRECRD(file.string(), values, 2, q, status);
            EXPECT_EQ(status, 0) << q;
            series.push_back(values[0]);
        }
        return series;
    }
    static std::vector<double> results(const EngineRun& r, int days, bool hours = false) {
        return concentrations(r.folder / "result" / ("db" + label(days, hours)) / (kCode + "res0.dbf"));
    }

    // The restarted run continues the uninterrupted one: the saved particles of
    // 40 days, the result tables and the balances of the intervals after 20
    // days (whole: the run of 40 days; at20: the same run saving at 20 days;
    // restarted: the latter's copy restarted at 20 days).
    static void expectRestartContinues(const EngineRun& wholeRun, const EngineRun& at20, const EngineRun& restarted) {
        ASSERT_EQ(wholeRun.status, 0) << wholeRun.console;
        ASSERT_EQ(restarted.status, 0) << restarted.console;
        const std::vector<float> before = particles(at20, "20"), whole = particles(wholeRun, "40"),
                                 continued = particles(restarted, "40");
        ASSERT_GT(before.size(), 0u);
        ASSERT_GT(whole.size(), 0u);
        EXPECT_EQ(whole.size(), continued.size());
        // Particle by particle: the same volumes, the same places (to the
        // rounding of the restarted run's own flow steps: 1e-6 m), the same
        // ages and path lengths.
        double worst = 0.0;
        size_t otherVolume = 0;
        for (size_t k = 0; k + 10 <= std::min(whole.size(), continued.size()); k += 10) {
            int32_t va = 0, vb = 0;
            std::memcpy(&va, &whole[k], 4);
            std::memcpy(&vb, &continued[k], 4);
            if (va != vb) ++otherVolume;
            for (size_t w : {2, 4, 6}) {
                double pa = 0.0, pb = 0.0;
                std::memcpy(&pa, &whole[k + w], 8);
                std::memcpy(&pb, &continued[k + w], 8);
                worst = std::max(worst, std::fabs(pa - pb));
            }
            EXPECT_NEAR(continued[k + 9], whole[k + 9], 1.0f) << "age of particle " << k / 10 + 1;
            EXPECT_NEAR(continued[k + 8], whole[k + 8], 1e-4f * whole[k + 8]) << "path of particle " << k / 10 + 1;
        }
        EXPECT_EQ(otherVolume, 0u);
        EXPECT_LT(worst, 1e-6) << "largest difference of a coordinate, m";
        // The result tables of 40 days.
        const std::vector<double> a = results(wholeRun, 40), b = results(restarted, 40);
        ASSERT_EQ(a.size(), static_cast<size_t>(kCells));
        ASSERT_EQ(b.size(), a.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-5 * std::max(a[i], 1.0)) << "cell " << i + 1;
        // The balances of the intervals after the restart.
        for (const auto& [p, q] : afterRestart(wholeRun, restarted)) {
            EXPECT_EQ(q.particles, p.particles) << p.time;
            EXPECT_NEAR(q.mass, p.mass, 1e-5 * p.mass) << p.time;
            EXPECT_NEAR(q.particleMass, p.particleMass, 1e-5 * p.particleMass) << p.time;
        }
    }

    static void expectVolumesContinue(const EngineRun& whole, const EngineRun& at20, const EngineRun& restarted);

    // The balances of the run's last five intervals beside the restarted
    // run's five, at the same times (none when either has other counts).
    static std::vector<std::pair<Balance, Balance>> afterRestart(const EngineRun& wholeRun,
                                                                 const EngineRun& restarted) {
        const std::vector<Balance> x = balances(readFile(wholeRun.folder / "protokol.txt")),
                                   y = balances(readFile(restarted.folder / "protokol.txt"));
        EXPECT_EQ(x.size(), 10u);
        EXPECT_EQ(y.size(), 5u);
        std::vector<std::pair<Balance, Balance>> pairs;
        for (size_t k = 0; x.size() == 10u && k < y.size() && y.size() == 5u; ++k) {
            EXPECT_EQ(y[k].time, x[k + 5].time);
            pairs.emplace_back(x[k + 5], y[k]);
        }
        return pairs;
    }

    // Tlvrwalk run by the built program on the saved particle file: the
    // table beside it holds every particle of the file, as the store reads
    // it, at its x, y and value, named after its volume of creation.
    static void expectTlvrwalkReads(const EngineRun& r, const fs::path& saved) {
        ASSERT_TRUE(fs::exists(saved)) << saved;
        // The saved particles as the store reads them: cell code, x, y, z and
        // the volume of creation (the four bytes of an integer).
        int32_t status = 0;
        std::string name;
        MEMIN(name, saved.string(), status);
        ASSERT_EQ(status, 0);
        const int32_t index = MEMNR(name);
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        ASSERT_EQ(d1, 5);
        ASSERT_GT(d2, 1000);
        std::vector<float> words(static_cast<size_t>(d1) * static_cast<size_t>(d2));
        MEMRDR(index, words, status);
        MEMDEL(index, status);
        // The index list: the name of each volume in columns 11 to 20.
        std::vector<std::string> names;
        {
            std::ifstream list(saved.parent_path() / "rwaindex");
            std::string line;
            std::getline(list, line);
            while (std::getline(list, line)) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                line.resize(20, ' ');
                names.push_back(FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(line.substr(10, 10))));
            }
        }
        ASSERT_EQ(names.size(), static_cast<size_t>(kCells));

        std::error_code ec;
        fs::remove(saved.parent_path() / "rwalk.dbf", ec);
        std::string error;
        ASSERT_EQ(regression::runProgram({TALVERON_PROGRAM, "Tlvrwalk", saved.string()}, r.folder,
                                         r.folder / "tlvrwalk.txt", error),
                  0)
            << error << readFile(r.folder / "tlvrwalk.txt");
        // Every particle's volume is an entry of the list: nothing to warn of.
        EXPECT_EQ(readFile(r.folder / "tlvrwalk.txt").find("Warning"), std::string::npos)
            << readFile(r.folder / "tlvrwalk.txt");
        DBFHandle dbf = DBFOpen((saved.parent_path() / "rwalk.dbf").string().c_str(), "rb");
        ASSERT_NE(dbf, nullptr) << readFile(r.folder / "tlvrwalk.txt");
        EXPECT_EQ(DBFGetRecordCount(dbf), d2);
        const int X = DBFGetFieldIndex(dbf, "X"), Y = DBFGetFieldIndex(dbf, "Y"), Z = DBFGetFieldIndex(dbf, "Z"),
                  E = DBFGetFieldIndex(dbf, "ZEXP"), P = DBFGetFieldIndex(dbf, "PNAME");
        // Half a unit of the fields' third decimal; a coordinate half-way
        // between two (41.3125) goes either way, and its difference in double
        // precision is a hair above the half.
        const double half = 5e-4 + 1e-9;
        for (int32_t j = 0; j < std::min(d2, DBFGetRecordCount(dbf)); ++j) {
            const float* p = &words[5 * static_cast<size_t>(j)];
            int32_t origin = 0;
            std::memcpy(&origin, &p[4], 4);
            ASSERT_NEAR(DBFReadDoubleAttribute(dbf, j, X), p[1], half) << "particle " << j + 1;
            ASSERT_NEAR(DBFReadDoubleAttribute(dbf, j, Y), p[2], half) << "particle " << j + 1;
            // The value: Z alone, or Z times ten to the power ZEXP, to half a
            // unit of Z's third decimal.
            const double scale =
                std::pow(10.0, DBFIsAttributeNULL(dbf, j, E) ? 0 : DBFReadIntegerAttribute(dbf, j, E));
            ASSERT_NEAR(DBFReadDoubleAttribute(dbf, j, Z) * scale, p[3], half * scale) << "particle " << j + 1;
            ASSERT_GE(origin, 1);
            ASSERT_LE(origin, kCells);
            ASSERT_EQ(FIXEDTEXT::trimRight(DBFReadStringAttribute(dbf, j, P)), names[static_cast<size_t>(origin - 1)])
                << "particle " << j + 1;
        }
        DBFClose(dbf);
    }

    static inline fs::path* root_ = nullptr;
    static inline bool prepared_ = false;
    static inline EngineRun *walk_ = nullptr, *walk20_ = nullptr, *walk4_ = nullptr, *restart_ = nullptr,
                            *steadyWalk_ = nullptr, *volumes_ = nullptr, *diffusingWalk_ = nullptr,
                            *diffusingVolumes_ = nullptr, *source_ = nullptr, *source20_ = nullptr,
                            *sourceRestart_ = nullptr, *fvSource_ = nullptr, *fvSource20_ = nullptr,
                            *fvSourceRestart_ = nullptr, *parted_ = nullptr, *parted20_ = nullptr,
                            *partedRestart_ = nullptr, *steadySource_ = nullptr, *steadySource20_ = nullptr,
                            *steadySourceRestart_ = nullptr, *steadyHours_ = nullptr, *steadyHours20_ = nullptr,
                            *steadyHoursRestart_ = nullptr, *steadyVolumes_ = nullptr, *steadyVolumes20_ = nullptr,
                            *steadyVolumesRestart_ = nullptr;
};

TEST_F(RandomWalkRuns, TheRunsEndNormally) {
    for (const EngineRun* r : {walk_, walk20_, walk4_, restart_, steadyWalk_, volumes_, source_, source20_,
                               sourceRestart_, fvSource_, fvSource20_, fvSourceRestart_, parted_, parted20_,
                               partedRestart_, steadySource_, steadySource20_, steadySourceRestart_, steadyHours_,
                               steadyHours20_, steadyHoursRestart_, steadyVolumes_, steadyVolumes20_,
                               steadyVolumesRestart_}) {
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->status, 0) << r->folder << "\n" << r->console;
        EXPECT_EQ(r->console.find("Abnormal end"), std::string::npos) << r->console;
    }
}

// The restart continues the run: from the saved particle list of 20 days
// (found under the label of the restart time, beside the heads and
// concentrations of that time) the restarted run moves the same particles
// with the same random numbers (the generator starts every interval from
// the seed and the interval's start time), so its saved particle list of
// 40 days holds the same particles in the same order and volumes, at the
// same places to the rounding of the restarted run's own flow steps. The
// mass per particle of the restart is the mass of its start concentrations
// over the particles (the saved concentrations are single precision), so
// it and every concentration agree with the uninterrupted run to single
// precision, and the particle counts of 24 to 40 days are equal: with the
// water entering without solute and with water entering at 1 kg/m3, whose
// source continues across the restart as in the run.
TEST_F(RandomWalkRuns, ARestartFromTheSavedParticlesContinuesTheRun) {
    for (const Chain& chain : {Chain{"water entering without solute", walk_, walk20_, restart_},
                               Chain{"water entering at 1 kg/m3", source_, source20_, sourceRestart_}}) {
        SCOPED_TRACE(chain.what);
        ASSERT_NE(chain.whole, nullptr);
        ASSERT_NE(chain.at20, nullptr);
        ASSERT_NE(chain.restarted, nullptr);
        expectRestartContinues(*chain.whole, *chain.at20, *chain.restarted);
    }
    // The mass of the run with the source by hand: the block's 40 kg (4
    // cells of 10 m3 of water at 1 kg/m3) and 40 days of 2.5 m3/d of water
    // at 1 kg/m3 (100 kg); the block's tail beyond the outflow at 120 m
    // (its centre at 60 m, its spread sqrt(2 x 4 m x 40 m) = 18 m) and the
    // source's front (at 40 m) leave less than 0.5 kg: 90 kg at 20 days
    // and 140 kg at 40 days, in the long run and after the restart.
    const std::vector<Balance> x = balances(readFile(source_->folder / "protokol.txt")),
                               y = balances(readFile(sourceRestart_->folder / "protokol.txt"));
    ASSERT_EQ(x.size(), 10u);
    ASSERT_EQ(y.size(), 5u);
    EXPECT_NEAR(x.back().mass, 140.0, 0.5);
    EXPECT_NEAR(y.back().mass, 140.0, 0.5);
    EXPECT_NEAR(x[4].mass, 90.0, 0.5);
}

// A steady run with the random walk saves its one state beside the walk's
// particles at every save time, so that a restart at 20 days finds the
// heads there (h_20 beside wr20; in hours h_480 beside wr480) and continues
// the run: one flow step from the saved heads, then the walk from the saved
// particles. The heads and flows of 40 days are the steady ones of both
// runs, by hand on the line between the end heads, 50 m and 46.5278 m at
// the outer faces of the end cells (120 m apart): 50 - 0.11574 m (i - 0.5)
// in cell i, and K A dh / L = 1e-4 m/s x 10 m2 x 3.4722 m / 120 m =
// 2.49998 m3/d through every inner face (the Darcy flux 0.25 m/d of the
// pore velocity 1 m/d over ne + ns = 0.25, to the end head's decimals). The
// restarted flow, solved from heads saved in single precision, gives the
// run's flows to their last digits, and the walk continues as the run
// within the particle counts: every cell at 40 days within four standard
// errors of the difference of two runs (sqrt(2 C m / water), 500
// particles in a cell at 1 kg/m3) and 0.01, the mass in the aquifer
// within four times sqrt(2 N) particles and by hand 140 kg (the block's
// 40 kg and 40 days of 2.5 m3/d at 1 kg/m3). The time unit changes
// nothing: the run in hours draws the same numbers (keyed by the seconds
// of the interval's start) and writes the day run's concentrations.
TEST_F(RandomWalkRuns, ASteadyRunRestartedFromItsSavedWalkContinuesTheRun) {
    struct Chain {
        const char* what;
        bool hours;
        const EngineRun *whole, *at20, *restarted;
    };
    const double water = kWidth * 1.0 * kThickness * (kNe + kNs), m = 0.02;
    // The end heads as the boundary table holds them (four decimals).
    const double drop = kHead - std::round((kHead - kVelocity * (kNe + kNs) * kCells * kWidth / kKf) * 1e4) / 1e4;
    const double flow = kKf * kThickness * 1.0 * drop / (kCells * kWidth) * 86400.0;
    for (const Chain& c : {Chain{"days", false, steadySource_, steadySource20_, steadySourceRestart_},
                           Chain{"hours", true, steadyHours_, steadyHours20_, steadyHoursRestart_}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.restarted, nullptr);
        ASSERT_EQ(c.whole->status, 0) << c.whole->console;
        ASSERT_EQ(c.restarted->status, 0) << c.restarted->console;
        EXPECT_TRUE(fs::exists(c.at20->folder / "save" / ("h_" + label(20, c.hours))));
        EXPECT_TRUE(fs::exists(c.at20->folder / "save" / ("wr" + label(20, c.hours))));
        const fs::path end = fs::path("result") / ("db" + label(40, c.hours)) / (kCode + "res0.dbf");
        const std::vector<double> h = column(c.whole->folder / end, "H"), hr = column(c.restarted->folder / end, "H");
        const std::vector<double> q = column(c.whole->folder / end, "QXP"),
                                  qr = column(c.restarted->folder / end, "QXP");
        ASSERT_EQ(h.size(), static_cast<size_t>(kCells));
        ASSERT_EQ(hr.size(), h.size());
        ASSERT_EQ(q.size(), h.size());
        ASSERT_EQ(qr.size(), h.size());
        for (size_t i = 0; i < h.size(); ++i) {
            const double line = kHead - drop * (static_cast<double>(i) + 0.5) / kCells;
            EXPECT_NEAR(h[i], line, 1e-3) << "cell " << i + 1;
            EXPECT_EQ(hr[i], h[i]) << "cell " << i + 1;
            // The last cell's outflow is that of its fixed head.
            if (i + 1 == h.size()) continue;
            EXPECT_NEAR(q[i], flow, 1e-5) << "cell " << i + 1;
            EXPECT_NEAR(qr[i], q[i], 1e-5) << "cell " << i + 1;
        }
        const std::vector<double> a = results(*c.whole, 40, c.hours), b = results(*c.restarted, 40, c.hours),
                                  days = results(*steadySource_, 40);
        ASSERT_EQ(a.size(), static_cast<size_t>(kCells));
        ASSERT_EQ(b.size(), a.size());
        ASSERT_EQ(days.size(), a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            const double sigma = std::sqrt(2.0 * std::max(a[i], 0.05) * m / water);
            EXPECT_NEAR(b[i], a[i], 4.0 * sigma + 0.01) << "cell " << i + 1;
            EXPECT_NEAR(a[i], days[i], 1e-6) << "cell " << i + 1;
        }
        const std::vector<std::pair<Balance, Balance>> pairs = afterRestart(*c.whole, *c.restarted);
        ASSERT_EQ(pairs.size(), 5u);
        for (const auto& [p, r] : pairs) EXPECT_NEAR(r.mass, p.mass, 4.0 * std::sqrt(2.0 * p.mass / m) * m) << p.time;
        EXPECT_NEAR(pairs.back().first.mass, 140.0, 0.5);
        EXPECT_NEAR(pairs.back().second.mass, 140.0, 0.5);
    }
}

// The seed places the initial particles: in water at rest without
// dispersion the particles of 20 days lie where they were placed (4 cells
// at 1 kg/m3 of 10 m3 of water: 10,000 particles of 0.004 kg). One seed
// places them alike twice, particle by particle; another seed places them
// elsewhere (the same particles in the same cells, hardly one at the same
// place), where the placement took the generator as the run left it and
// every seed shared one.
TEST_F(RandomWalkRuns, TheSeedPlacesTheInitialParticles) {
    Control still;
    still.still = true;
    still.steady = true;
    still.save = 20.0;
    std::vector<std::vector<float>> lists;
    for (const auto& [name, seed] : {std::pair{"seed5", "5"}, std::pair{"seed5again", "5"}, std::pair{"seed6", "6"}}) {
        ASSERT_TRUE(writeProject(*root_ / name, still));
        const EngineRun r = runEngine(*root_ / name, {"-seed", seed});
        ASSERT_EQ(r.status, 0) << r.console;
        lists.push_back(particles(r, "20"));
        ASSERT_EQ(lists.back().size(), 10u * 10000u) << name;
    }
    auto x = [](const std::vector<float>& list, size_t k) {
        double v = 0.0;
        std::memcpy(&v, &list[10 * k + 2], 8);
        return v;
    };
    size_t same = 0, moved = 0, otherCell = 0;
    for (size_t k = 0; k < 10000; ++k) {
        // Within the initial block, 12 m to 28 m.
        EXPECT_GT(x(lists[0], k), 12.0 - 1e-9);
        EXPECT_LT(x(lists[0], k), 28.0 + 1e-9);
        if (x(lists[1], k) == x(lists[0], k)) ++same;
        if (std::fabs(x(lists[2], k) - x(lists[0], k)) > 1e-3) ++moved;
        int32_t a = 0, b = 0;
        std::memcpy(&a, &lists[0][10 * k], 4);
        std::memcpy(&b, &lists[2][10 * k], 4);
        if (a != b) ++otherCell;
    }
    EXPECT_EQ(same, 10000u);
    EXPECT_GT(moved, 9900u);
    EXPECT_EQ(otherCell, 0u);
}

// A restart continues the run in the statistics of its particles, where its
// draws part from the run's: restarted at 20 days with another seed (the
// restarted flow's steps give the run's flows to their digits, so that a
// restart with the run's seed draws the run's numbers, whatever particle
// mass divides the 2.5 kg a day entering; with particles of 0.0173 kg and
// heads of 50 or 1000 m it did), it moves the particles of 20 days by
// other numbers: its particles of 40 days lie elsewhere (at least a
// twentieth of them more than 1 mm away). The restarted run of 40 days then
// agrees with the run within the particle counts: every cell within four
// times the standard error of the difference of two runs, sqrt(2 C m /
// water) (578 particles in a cell at 1 kg/m3), and 0.01; the mass in the
// aquifer at every output time after the restart is that of the run
// within four times sqrt(2 N) particles (N those in the aquifer) and both
// are by hand: the block's 40 kg and 2.5 kg a day entering, 90 kg at 20
// days and 140 kg at 40 days (the tails beyond the outflow under 0.5 kg),
// the mass that could not become whole particles booked with the sources.
TEST_F(RandomWalkRuns, ARestartWhoseDrawsPartAgreesWithinTheParticleCounts) {
    ASSERT_NE(parted_, nullptr);
    ASSERT_NE(partedRestart_, nullptr);
    ASSERT_EQ(parted_->status, 0) << parted_->console;
    ASSERT_EQ(partedRestart_->status, 0) << partedRestart_->console;
    const double water = kWidth * 1.0 * kThickness * (kNe + kNs), m = 0.0173;
    // The draws have parted: the restarted run's particles of 40 days are
    // not the run's (another count, or other places).
    const std::vector<float> run40 = particles(*parted_, "40"), restart40 = particles(*partedRestart_, "40");
    ASSERT_GT(run40.size(), 0u);
    size_t elsewhere = 0;
    for (size_t k = 0; k + 10 <= std::min(run40.size(), restart40.size()); k += 10) {
        double pa = 0.0, pb = 0.0;
        std::memcpy(&pa, &run40[k + 2], 8);
        std::memcpy(&pb, &restart40[k + 2], 8);
        if (std::fabs(pa - pb) > 1e-3) ++elsewhere;
    }
    EXPECT_TRUE(run40.size() != restart40.size() || elsewhere > run40.size() / 20)
        << "the restarted run drew the run's numbers: its case is not made";
    const std::vector<double> a = results(*parted_, 40), b = results(*partedRestart_, 40);
    ASSERT_EQ(a.size(), static_cast<size_t>(kCells));
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const double sigma = std::sqrt(2.0 * std::max(a[i], 0.05) * m / water);
        EXPECT_NEAR(b[i], a[i], 4.0 * sigma + 0.01) << "cell " << i + 1;
    }
    const std::vector<std::pair<Balance, Balance>> pairs = afterRestart(*parted_, *partedRestart_);
    ASSERT_EQ(pairs.size(), 5u);
    for (const auto& [p, q] : pairs) {
        EXPECT_NEAR(q.mass, p.mass, 4.0 * std::sqrt(2.0 * p.mass / m) * m) << p.time;
        EXPECT_NEAR(q.particleMass, p.particleMass, 1e-5 * p.particleMass) << p.time;
    }
    const std::vector<Balance> x = balances(readFile(parted_->folder / "protokol.txt"));
    ASSERT_EQ(x.size(), 10u);
    EXPECT_NEAR(x[4].mass, 90.0, 0.5);
    EXPECT_NEAR(x.back().mass, 140.0, 0.5);
    EXPECT_NEAR(pairs.back().second.mass, 140.0, 0.5);
}

// The finite-volume transport restarted at 20 days from its saved state
// continues its source as the run does: the concentrations of 40 days agree
// with the uninterrupted run's to single precision, and the mass of both,
// the sum of concentration times water over the cells, is the block's 40 kg
// and 40 days of 2.5 m3/d of water at 1 kg/m3 (100 kg), less the tails
// beyond the outflow (under 0.5 kg; 90 kg at 20 days). A source lost in the
// restart's first interval would leave the restart 10 kg short. So in
// transient and in steady flow, whose save of 20 days holds the steady
// heads beside the concentrations.
TEST_F(RandomWalkRuns, TheFiniteVolumesRestartedContinueTheirSource) {
    for (const Chain& c : {Chain{"transient flow", fvSource_, fvSource20_, fvSourceRestart_},
                           Chain{"steady flow", steadyVolumes_, steadyVolumes20_, steadyVolumesRestart_}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.restarted, nullptr) << "the runs were not made";
        expectVolumesContinue(*c.whole, *c.at20, *c.restarted);
    }
}

void RandomWalkRuns::expectVolumesContinue(const EngineRun& whole, const EngineRun& at20, const EngineRun& restarted) {
    ASSERT_EQ(restarted.status, 0) << restarted.console;
    const double water = kWidth * 1.0 * kThickness * (kNe + kNs);
    auto mass = [&](const std::vector<double>& c) {
        double sum = 0.0;
        for (double v : c) sum += v * water;
        return sum;
    };
    const std::vector<double> a = results(whole, 40), b = results(restarted, 40), half = results(at20, 20);
    ASSERT_EQ(a.size(), static_cast<size_t>(kCells));
    ASSERT_EQ(b.size(), a.size());
    ASSERT_EQ(half.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i], a[i], 1e-5 * std::max(a[i], 1.0)) << "cell " << i + 1;
    EXPECT_NEAR(mass(half), 90.0, 0.5);
    EXPECT_NEAR(mass(a), 140.0, 0.5);
    EXPECT_NEAR(mass(b), 140.0, 0.5);
}

// The random walk and the finite volumes on the same model (steady flow):
// the gauge at 46 m sees the breakthrough of the block that starts from
// 12 m to 28 m. The particles of the gauge's cell (2500 at C = 1) give the
// random walk's concentration a standard error of sqrt(C / 2500), 0.013 at
// the peak: it follows the closed form of the block within four of them and
// 0.01 (the single-precision velocity and the daily sub-steps). The finite
// volumes step at their stability bound, where the Courant number and
// twice the diffusion number add up to 1: a cell's own concentration then
// has no weight in its update, so a zigzag that the block's sharp edges
// start is never damped, and the profile shows pairs of nearly equal cells,
// up to 0.06 off the closed form at the gauge (shorter steps remove it);
// against the random walk they are held to four standard errors and 0.07.
// So with the dispersion alone (D = aL v = 4 m2/d; the peak 0.42 at 26
// days) and with the molecular diffusion of "#diffus" besides (D = 4 +
// 4.32 m2/d, the peak 0.30), which the finite volumes add to their
// dispersion: the walk that left it out kept the peak of the dispersion
// alone, 0.12 above the closed form.
TEST_F(RandomWalkRuns, TheFiniteVolumesSeeTheSameBreakthroughAtTheGauge) {
    struct Case {
        const char* what;
        const EngineRun *walkRun, *volumesRun;
        double diffusion, peakAbove;
    };
    for (const Case& k : {Case{"dispersion", steadyWalk_, volumes_, 0.0, 0.38},
                          Case{"dispersion and diffusion", diffusingWalk_, diffusingVolumes_, kDiffusion, 0.26}}) {
        SCOPED_TRACE(k.what);
        ASSERT_NE(k.volumesRun, nullptr) << "the runs were not made";
        ASSERT_EQ(k.walkRun->status, 0) << k.walkRun->console;
        ASSERT_EQ(k.volumesRun->status, 0) << k.volumesRun->console;
        const std::vector<float> walk = gauge(*k.walkRun), volumes = gauge(*k.volumesRun);
        ASSERT_EQ(walk.size(), static_cast<size_t>(kDays / kStep) + 1);
        ASSERT_EQ(volumes.size(), walk.size());
        const double x = kWidth * (kGaugeCell - 0.5), a = kWidth * (kFirstCell - 1), b = kWidth * kLastCell;
        const double perParticle = kParticleMass / (kWidth * kThickness * (kNe + kNs));
        double peak = 0.0;
        // Record 1 is the start of the run: nothing has reached the gauge yet
        // (in the random walk as well, whose concentrations of the first
        // interval's end are formed before its gauges are read).
        EXPECT_EQ(walk[0], 0.0f);
        EXPECT_EQ(volumes[0], 0.0f);
        for (size_t q = 1; q < walk.size(); ++q) {
            const double t = kStep * 86400.0 * static_cast<double>(q);
            SCOPED_TRACE("day " + std::to_string(kStep * static_cast<double>(q)));
            const double exact = block(x, t, a, b, kVelocity, kAlpha * kVelocity + k.diffusion);
            const double error = std::sqrt(std::max(exact, 0.0) * perParticle);
            EXPECT_NEAR(walk[q], exact, 4.0 * error + 0.01);
            EXPECT_NEAR(volumes[q], walk[q], 4.0 * error + 0.07);
            peak = std::max(peak, static_cast<double>(walk[q]));
        }
        // The block passes the gauge: it rises and falls again.
        EXPECT_GT(peak, k.peakAbove);
        EXPECT_LT(walk.back(), peak - 0.1);
    }
}

// Tlvrwalk of the tool box, started by the built program on the particles
// that the random walk saved (the file "wa" and the label of the save time
// in the run's save folder): one record per particle at its saved position
// and value, named after the volume of its creation in the run's index
// list. The label of 40 days and that of 4 days, a single digit (wa4): the
// file the engine writes is read whatever the width of its label.
TEST_F(RandomWalkRuns, TlvrwalkWritesOneRecordPerSavedParticle) {
    struct Case {
        const EngineRun* run;
        const char* label;
    };
    for (const Case& c : {Case{walk_, "40"}, Case{walk4_, "4"}}) {
        SCOPED_TRACE(std::string("wa") + c.label);
        ASSERT_NE(c.run, nullptr);
        ASSERT_EQ(c.run->status, 0) << c.run->console;
        expectTlvrwalkReads(*c.run, c.run->folder / "save" / (std::string("wa") + c.label));
    }
}

}  // namespace
