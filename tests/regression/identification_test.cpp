// Parameter identification through whole runs of the built engine.
//
// The model: one row of 20 cells of 10 m, confined, 10 m thick, recharge of
// 1e-7 m/s on every cell, no flow across the western end and a fixed head
// of 100 m in the easternmost cell. Three kf zones: "far" (columns 1 to 4),
// "west" (5 to 12) and "east" (13 to 20), kf 1e-4 m/s times the zone
// factor. Observation wells sit in columns 6, 8, 10, 12, 14, 16 and 18; no
// well lies in the far zone, and since every well lies downstream of it and
// the water that crosses a face is the recharge west of it, no head at a
// well depends on the far zone's kf.
//
// The steady heads of the finite volumes have a closed form: the flow
// across the face east of column i is R w i dx (w the width of the row),
// and the head difference between the centres of columns i and i + 1 is
// that flow times the resistance of the two half cells, dx / 2 (K_i b w) +
// dx / 2 (K_(i+1) b w). The cell-centred volumes reproduce it exactly (the
// flow is linear in x), up to the single precision of the heads.
//
// The "measured" heads of the identification are the engine's own heads
// for the zone factors west 1.25 and east 0.8, written into the readings
// table with six decimals. Each run takes a few seconds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/coupling/cback.h"
#include "engine/identification/pident_data.h"
#include "engine/output/output_gangline.h"
#include "engine/run/cmdargs.h"
#include "engine/run/install_all.h"
#include "engine/run/veldraup.h"
#include "example/example_project.h"
#include "example/runprogram.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "foundation/store/area.h"
#include "foundation/store/memory.h"
#include "tests/support/console_capture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/project_fixture.h"
#include "tests/support/test_folder.h"

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

namespace {

constexpr int kColumns = 20;
constexpr double kWidth = 10.0, kThickness = 10.0, kK = 1e-4, kRecharge = 1e-7, kFixedHead = 100.0;
constexpr double kX0 = 1000.0, kY0 = 2000.0;
const std::vector<int> kWells = {6, 8, 10, 12, 14, 16, 18};

// The true factors and the start of the identification.
constexpr double kTrueWest = 1.25, kTrueEast = 0.8;

std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string readFile(const fs::path& file) {
    return FILEBYTES::read(file);
}

std::string zoneOf(int column) {
    return column <= 4 ? "far" : column <= 12 ? "west" : "east";
}

// The recharge of the whole row, m3/s: what leaves it at its eastern end.
constexpr double kRowRecharge = kRecharge * kWidth * kWidth * kColumns;

// The column of the injection that a project may have.
constexpr int kInjectionColumn = 10;

// The closed-form steady head at the centre of every column for the zone
// factors of far, west and east; the head of the last column is eastHead
// when given; injection m3/s go into the column kInjectionColumn.
std::vector<double> steadyHeads(const std::map<std::string, double>& factors, double eastHead = std::nan(""),
                                double injection = 0.0) {
    auto conductivity = [&](int column) { return kK * factors.at(zoneOf(column)); };
    std::vector<double> h(kColumns + 1, kFixedHead);
    // The fixed head holds the eastern face of the last column, through
    // whose half the whole recharge and the injection leave.
    h[kColumns] = std::isnan(eastHead) ? kFixedHead + (kRowRecharge + injection) * kWidth / 2.0 /
                                                          (conductivity(kColumns) * kThickness * kWidth)
                                       : eastHead;
    for (int i = kColumns - 1; i >= 1; --i) {
        // m3/s across the face east of column i
        const double flow = kRecharge * kWidth * kWidth * i + (i >= kInjectionColumn ? injection : 0.0);
        const double resistance = kWidth / 2.0 / (conductivity(i) * kThickness * kWidth) +
                                  kWidth / 2.0 / (conductivity(i + 1) * kThickness * kWidth);
        h[static_cast<size_t>(i)] = h[static_cast<size_t>(i + 1)] + flow * resistance;
    }
    return h;
}

// A zone factor row of an identification factor table.
struct Factor {
    std::string zone;
    double f, low, high;
};

// The control rows of an identification's end: "#epsg", the change of
// the objective (1e<objective>) and "#epsp", that of the factors (1e-6),
// after the rows given.
std::vector<Row> stopRows(const char* objective, std::vector<Row> before = {}) {
    before.push_back({"#epsg", "", "", "", "", "1", objective, "objective change"});
    before.push_back({"#epsp", "", "", "", "", "1", "-6", "factor change"});
    return before;
}

// The rows of the control data set of a steady run of one day with the
// boundary, observation and zone tables.
std::vector<Row> steadyDay(const std::string& zones) {
    return {
        {"#run", "", "", "", "", "", "", "answer every question"},
        {"#statio", "", "", "", "", "", "", "steady run"},
        {"#time-unit", "", "", "calendar", "", "", "", ""},
        {"#beginn", "j", "20200101", "", "", "", "", ""},
        {"#end", "", "20200102", "", "", "", "", ""},
        {"#iterat", "", "", "", "2000", "", "", ""},
        {"#epsm", "", "", "", "", "1", "-10", "solver accuracy"},
        {"#epsst", "", "", "", "", "1", "-7", "steady balance"},
        {"#parame", "r", "", "", "", "", "", ""},
        {"#dimens", "", "", "", "", "", "", ""},
        {"#rast-d", "r", "", "", "", "", "", ""},
        {"#rabe-d", "r", "", "", "", "", "", ""},
        {"#pest-d", "r", "", "", "", "", "", ""},
        {"#pebe-d", "r", "", "", "", "", "", ""},
        {"#zone", "r", "", "", "", "", "", zones},
    };
}

// A project of the model "idnt" in a folder of its own below the test's
// build folder: its files, its run and what the run leaves.
class ProjectFolder {
  public:
    explicit ProjectFolder(const fs::path& folder) : folder_(folder) {
        fs::remove_all(folder_);
        EXPECT_TRUE(writeProjectFiles(folder_, "idnt", 64));
    }
    const fs::path& folder() const { return folder_; }
    fs::path data(const std::string& name) const { return folder_ / "talveron" / "idnt" / "data" / name; }

    // Runs the engine (with the arguments given, else "run"); its exit
    // status.
    int run(const std::vector<std::string>& arguments = {"run"}) const {
        std::string error;
        std::vector<std::string> argv{VELDRA_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const int status = regression::runProgram(argv, folder_, folder_ / "console.txt", error);
        EXPECT_EQ(error, "");
        return status;
    }
    std::string console() const { return readFile(folder_ / "console.txt"); }
    std::string protocol() const { return readFile(folder_ / "protokol.txt"); }

    // The identification factor table of a kind (kf, gw, ...).
    bool factors(const std::vector<Factor>& rows, const std::string& kind = "kf") const {
        std::vector<Row> r;
        for (const Factor& f : rows) r.push_back({f.zone, fixed(f.f, 4), fixed(f.low, 4), fixed(f.high, 4), ""});
        return writeTable(data("idnt" + kind + "-i.dbf"),
                          {{"NAME", 'C', 10, 0}, {"F", 'N', 10, 4}, {"FMIN", 'N', 10, 4}, {"FMAX", 'N', 10, 4},
                           {"COM", 'C', 8, 0}},
                          r);
    }
    // The head readings of the named wells at the end of a steady run of
    // one day.
    bool headReadings(const std::vector<std::pair<std::string, double>>& heads) const {
        std::vector<Row> r;
        for (const auto& [well, h] : heads) r.push_back({well, "20200102", fixed(h, 6), "", "1", ""});
        return writeTable(data("idntpebe.dbf"),
                          {{"NAME_EXT", 'C', 16, 0},
                           {"DATUM", 'D', 8, 0},
                           {"H", 'N', 12, 6},
                           {"BEW", 'C', 1, 0},
                           {"WICHTUNG", 'N', 5, 2},
                           {"COM", 'C', 20, 0}},
                          r);
    }

    // The header of the run's hydrograph files and every record of one of
    // them (record q at q - 1).
    GANGLINE::Header hydrographHeader() const {
        GANGLINE::Header h{};
        int32_t words = 0, status = 0;
        EXPECT_TRUE(GANGLINE::readHeader(stem() + "inf", h, words, status));
        return h;
    }
    std::vector<std::vector<float>> hydrographs(const std::string& extension) const {
        const GANGLINE::Header h = hydrographHeader();
        const int32_t k = h[GANGLINE::kTimesWritten];
        const int64_t values = GANGLINE::recordShape(extension, h, std::max(k, 1)).values;
        std::vector<std::vector<float>> records;
        for (int32_t q = 1; q <= k && values > 0; ++q) {
            std::vector<float> record(static_cast<size_t>(values));
            int32_t status = 0;
            MEMRECRD(stem() + extension, record, static_cast<int32_t>(values), q, status);
            EXPECT_EQ(status, 0) << extension << " record " << q;
            records.push_back(record);
        }
        return records;
    }

  private:
    std::string stem() const { return (folder_ / "save" / "gangline.").string(); }
    fs::path folder_;
};

// The eastern end of the row: the fixed head of 100 m on the outer face of
// the last column, or a leakage boundary in it towards the outer head of
// 100 m through a bed of kfk 1e-5 m/s, 10 m thick and 100 m2 (the cell's
// area): a leakance of 1e-4 m2/s, which the whole recharge of the row
// crosses.
enum class EastEnd { fixedHead, leakage };
constexpr double kBedLeakance = 1e-5 * 100.0 / 10.0;

// The project of the flow model.
class Project : public ProjectFolder {
  public:
    // injection, when not 0: the rate of a given flow "inj" (kind 2) into
    // the column kInjectionColumn, m3/s.
    explicit Project(const fs::path& folder, EastEnd end = EastEnd::fixedHead, double injection = 0.0)
        : ProjectFolder(folder), end_(end), injection_(injection) {
        EXPECT_TRUE(writeModel());
    }
    // The readings of the observation wells at the end of the run.
    bool readings(const std::vector<double>& heads) const {
        std::vector<std::pair<std::string, double>> r;
        for (size_t k = 0; k < kWells.size(); ++k) r.push_back({wellName(k), heads[k]});
        return headReadings(r);
    }
    // The control data set: a steady run of one day; kf identified when
    // identify, a sensitivity run when sensitivity; the rows given last.
    bool control(bool identify, bool sensitivity, const std::vector<Row>& extra) const {
        std::vector<Row> rows = steadyDay("kf zones");
        rows.push_back({"#kf-ide", "r", "", identify ? "do" : "", "", "", "", "kf factors"});
        if (sensitivity) rows.push_back({"#sensit", "", "", "", "", "", "", "factor files"});
        rows.insert(rows.end(), extra.begin(), extra.end());
        return writeTable(data("idnt.dbf"), controlFields(), rows);
    }
    // The computed heads of the observation wells at the last output time
    // of the run, from its hydrograph file.
    std::vector<double> wellHeads() const {
        const std::vector<std::vector<float>> records = hydrographs("peg");
        EXPECT_EQ(hydrographHeader()[GANGLINE::kWells], static_cast<int32_t>(kWells.size()));
        if (records.empty()) return {};
        return std::vector<double>(records.back().begin(), records.back().begin() + static_cast<ptrdiff_t>(kWells.size()));
    }

    static std::string wellName(size_t k) { return "w" + std::to_string(kWells[k]); }

  private:
    bool writeModel() const {
        bool ok = writeParameterTable(data("idntpar0.dbf"), "0", kColumns, 1, 1, kX0, kY0, kWidth, [](int, int, int) {
            Cell c;
            c.bottom = 0.0;
            c.thickness = kThickness;
            c.kf = 1.0;
            c.kfExponent = -4;
            c.recharge = kRecharge / 1e-9;
            c.head = kFixedHead;
            c.ne = 0.2;
            c.ns = 0.2;
            c.s0 = 1.0;
            c.s0Exponent = -12;
            return c;
        });
        const Row node = end_ == EastEnd::fixedHead
                             ? Row{"rnd", "", std::to_string(kColumns), "1", "1", "1", "h", "k"}
                             : Row{"rnd", "", std::to_string(kColumns), "1", "1", "3", "", "k", "", "", "", "",
                                   "", "1.00", "-5", "10.00", "100.00", "", "the bed"};
        std::vector<Row> nodes{node};
        std::vector<Row> values{{"rnd", "", std::to_string(kColumns), "1", "1", "20200101", "", "", fixed(kFixedHead, 3), ""}};
        if (injection_ != 0.0) {
            const std::string is = std::to_string(kInjectionColumn);
            nodes.push_back({"inj", "", is, "1", "1", "2", "", "k"});
            values.push_back({"inj", "", is, "1", "1", "20200101", "", "", fixed(injection_, 3), "m3/s"});
        }
        ok &= writeTable(data("idntrast.dbf"), boundaryNodeFields(), nodes);
        ok &= writeTable(data("idntrabe.dbf"), boundaryValueFields(), values);
        std::vector<Row> wells;
        for (size_t k = 0; k < kWells.size(); ++k) {
            const int is = kWells[k];
            wells.push_back({wellName(k), "", fixed(kX0 + kWidth * (is - 0.5), 2), fixed(kY0 + kWidth * 0.5, 2), "0",
                             std::to_string(is), "1", "1", "0.0", "10.0", "2.0", "8.0", "aquifer", "1", "", ""});
        }
        ok &= writeTable(data("idntpest.dbf"),
                         observationWellFields(),
                         wells);
        return ok && zones();
    }

    EastEnd end_;
    double injection_;

  public:
    // The zone table: the kf zones, every cell in the recharge zone when
    // one is named, and the column of a boundary in the boundary zone when
    // one is named (a name that begins with the boundary's stem, "rnd" in
    // the last column, "inj" in the injection's).
    bool zones(const std::string& recharge = "", const std::string& boundary = "", int column = kColumns) const {
        std::vector<Row> zones;
        for (int is = 1; is <= kColumns; ++is)
            zones.push_back({"", std::to_string(is), "1", "1", zoneOf(is), "", recharge, "", "",
                             is == column ? boundary : "", "", "", "", ""});
        return writeTable(data("idntzone.dbf"),
                         {{"LUPE", 'C', 2, 0},
                          {"IS", 'N', 4, 0},
                          {"JZ", 'N', 4, 0},
                          {"MG", 'N', 3, 0},
                          {"NAMKF", 'C', 12, 0},
                          {"NAMLK", 'C', 12, 0},
                          {"NAMGW", 'C', 12, 0},
                          {"NAMNE", 'C', 12, 0},
                          {"NAMS0", 'C', 12, 0},
                          {"NAMRA", 'C', 12, 0},
                          {"NAMDI", 'C', 12, 0},
                          {"NAMRE", 'C', 12, 0},
                          {"NAMRM", 'C', 12, 0},
                          {"COM", 'C', 10, 0}},
                         zones);
    }
};

// The store of the test process, in which the saved state files are read
// back by the engine's own array-file reader.
class StoreOfTheTest : public ::testing::Test {
  protected:
    void SetUp() override {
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

    // An array file read back: its name and its reals.
    static std::vector<float> arrayFile(const fs::path& file, const std::string& expected, int32_t& columns) {
        std::string name;
        int32_t status = 0;
        MEMIN(name, file.string(), status);
        EXPECT_EQ(status, 0) << file;
        EXPECT_EQ(FIXEDTEXT::trimRight(name), expected);
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(MEMNR(expected), length, d1, d2, d3, d4, status);
        columns = d2;
        std::vector<float> values(static_cast<size_t>(std::max<int64_t>(MEMORYMOD::entry(MEMNR(expected)).elementCount(), 1)));
        MEMRDR(MEMNR(expected), values, status);
        MEMDEL(MEMNR(expected), status);
        return values;
    }
    // The factors of one kind (1 kf, ..., 7 di, 8 re) of the saved state
    // ("pident.geo"), by zone name; kinds saved: the kinds of all columns.
    static std::map<std::string, double> savedFactors(const fs::path& project, int32_t kind = 1,
                                                      std::vector<int32_t>* kinds = nullptr) {
        int32_t columns = 0;
        const std::vector<float> words = arrayFile(project / "save" / "pident.geo", "pident", columns);
        std::map<std::string, double> factors;
        for (int32_t p = 0; p < columns; ++p) {
            const float* column = &words[5 * static_cast<size_t>(p)];
            const int32_t saved = std::bit_cast<int32_t>(column[0]);
            if (kinds != nullptr) kinds->push_back(saved);
            if (saved != kind) continue;
            std::array<int32_t, 3> packed{};
            for (size_t w = 0; w < 3; ++w) packed[w] = std::bit_cast<int32_t>(column[1 + w]);
            std::string name;
            MOVITC(packed, name, 9);
            factors[FIXEDTEXT::trimRight(name)] = column[4];
        }
        return factors;
    }
    // The objective functions of the iterations saved in "pidguete.geo".
    static std::vector<double> savedObjectives(const fs::path& project) {
        int32_t columns = 0;
        const std::vector<float> words = arrayFile(project / "save" / "pidguete.geo", "pidguete", columns);
        std::vector<double> objectives;
        for (int32_t h = 0; h < columns; ++h) objectives.push_back(words[26 * static_cast<size_t>(h)]);
        return objectives;
    }
};

// ---------------------------------------------------------------------------
// The measured heads and the identification that recovers the factors.

class TwoZones : public StoreOfTheTest {
  protected:
    // The projects of the suite lie in a folder of this process: ctest
    // starts every case as a process of its own, several at once, and each
    // makes the suite's runs anew. A failure here is reported as one (not
    // as cases skipped), and every case then stops at ready_.
    static void SetUpTestSuite() {
        root_ = new fs::path(fs::current_path() / ("identification-" + std::to_string(::getpid())));
        // The run with the true factors gives the measured heads.
        truth_ = new Project(*root_ / "truth");
        EXPECT_TRUE(truth_->factors({{"far", 1.0, 0.1, 10.0}, {"west", kTrueWest, 0.1, 10.0}, {"east", kTrueEast, 0.1, 10.0}}));
        EXPECT_TRUE(truth_->readings(std::vector<double>(kWells.size(), 101.0)));
        EXPECT_TRUE(truth_->control(false, false, {}));
        const int truthRun = truth_->run();
        EXPECT_EQ(truthRun, 0) << truth_->console();
        if (truthRun != 0) return;
        measured_ = new std::vector<double>(truth_->wellHeads());
        // The identification from the factors 2 and 0.5.
        fitted_ = new Project(*root_ / "fitted");
        prepare(*fitted_);
        const int fittedRun = fitted_->run();
        EXPECT_EQ(fittedRun, 0) << fitted_->console();
        ready_ = fittedRun == 0 && !::testing::Test::HasFailure();
    }
    static void TearDownTestSuite() {
        delete truth_;
        delete fitted_;
        delete measured_;
        truth_ = fitted_ = nullptr;
        measured_ = nullptr;
        // The projects stay for a look after a failure.
        std::error_code ec;
        if (ready_ && !failed_) fs::remove_all(*root_, ec);
        delete root_;
        root_ = nullptr;
        ready_ = false;
        failed_ = false;
    }
    void TearDown() override {
        if (HasFailure()) failed_ = true;
        StoreOfTheTest::TearDown();
    }
    // A project that identifies kf from 2 and 0.5 against the measured
    // heads; epsg and epsp small enough that the identification runs until
    // the objective no longer falls.
    static void prepare(const Project& p) {
        EXPECT_TRUE(p.factors({{"far", 1.0, 0.1, 10.0}, {"west", 2.0, 0.1, 10.0}, {"east", 0.5, 0.1, 10.0}}));
        EXPECT_TRUE(p.readings(*measured_));
        EXPECT_TRUE(p.control(true, false,
                              stopRows("-3")));
    }

    static fs::path* root_;
    static bool ready_;
    static bool failed_;
    static Project* truth_;
    static Project* fitted_;
    static std::vector<double>* measured_;
};
fs::path* TwoZones::root_ = nullptr;
bool TwoZones::ready_ = false;
bool TwoZones::failed_ = false;
Project* TwoZones::truth_ = nullptr;
Project* TwoZones::fitted_ = nullptr;
std::vector<double>* TwoZones::measured_ = nullptr;

// The measured heads are those of the closed form for the true factors:
// within 1e-5 m, the single precision of heads near 100 m and the
// solver's accuracy.
TEST_F(TwoZones, TheMeasuredHeadsAreTheClosedFormOfTheTrueFactors) {
    ASSERT_TRUE(ready_);
    const std::vector<double> h = steadyHeads({{"far", 1.0}, {"west", kTrueWest}, {"east", kTrueEast}});
    ASSERT_EQ(measured_->size(), kWells.size());
    for (size_t k = 0; k < kWells.size(); ++k)
        EXPECT_NEAR((*measured_)[k], h[static_cast<size_t>(kWells[k])], 1e-5) << Project::wellName(k);
    // The factors make a difference that the identification can see.
    const std::vector<double> start = steadyHeads({{"far", 1.0}, {"west", 2.0}, {"east", 0.5}});
    EXPECT_GT(std::fabs(start[6] - h[6]), 0.1);
}

TEST_F(TwoZones, TheIdentificationRecoversTheFactorsWithAFallingObjective) {
    ASSERT_TRUE(ready_);
    std::vector<int32_t> kinds;
    const std::map<std::string, double> f = savedFactors(fitted_->folder(), 1, &kinds);
    EXPECT_EQ(kinds, std::vector<int32_t>(3, 1));
    ASSERT_EQ(f.size(), 3u);
    EXPECT_NEAR(f.at("west"), kTrueWest, 1e-3 * kTrueWest) << fitted_->console();
    EXPECT_NEAR(f.at("east"), kTrueEast, 1e-3 * kTrueEast) << fitted_->console();
    // The objective of every accepted base run is below the one before.
    const std::vector<double> objectives = savedObjectives(fitted_->folder());
    ASSERT_GE(objectives.size(), 2u);
    for (size_t h = 1; h < objectives.size(); ++h) EXPECT_LT(objectives[h], objectives[h - 1]) << h;
    // The first objective is the standard deviation of the deviations of
    // the start factors (closed form, 7 measured values).
    const std::vector<double> start = steadyHeads({{"far", 1.0}, {"west", 2.0}, {"east", 0.5}});
    double sum = 0.0;
    for (size_t k = 0; k < kWells.size(); ++k) {
        const double d = (*measured_)[k] - start[static_cast<size_t>(kWells[k])];
        sum += d * d;
    }
    EXPECT_NEAR(objectives[0], std::sqrt(sum / 6.0), 1e-4 * std::sqrt(sum / 6.0));
    // The run ends with the advice to run the model again.
    EXPECT_NE(fitted_->console().find("please just start the program Veldra again"), std::string::npos);
}

TEST_F(TwoZones, AParameterThatNoWellSeesKeepsItsFactor) {
    ASSERT_TRUE(ready_);
    const std::string console = fitted_->console();
    // It never enters a step ("kf-far  1.000 -->  1.000" would report one).
    EXPECT_FALSE(std::regex_search(console, std::regex("kf-far +[0-9.]+ -->"))) << console;
    EXPECT_EQ(savedFactors(fitted_->folder()).at("far"), 1.0);
    // The final listing says why: no reading sees it.
    EXPECT_TRUE(std::regex_search(console, std::regex("kf-far +1\\.00000  seen by no reading"))) << console;
    // The listing of the first iteration shows it with sensitivity 0.
    const std::string listing = readFile(fitted_->folder() / "result" / "pident00.geo");
    ASSERT_FALSE(listing.empty());
    EXPECT_NE(listing.find(" Sensitivity    0.000E+00"), std::string::npos) << listing;
}

// ---------------------------------------------------------------------------
// The rule by which a Gauss-Newton step is judged, both ways on the same
// project: the program's (the change of the summed squares that the
// linearisation of the step predicts) and the secants of the sensitivity
// runs, sum of (SS(p) - SS(B)) / incr(p) x(p), the latter with the step of
// that time, which left the parameters of small sensitivity out of it
// (IDENTIFICATION_RUN.leaveOutWeak). The rules are switches of the tests,
// not of a run, so both runs go through the run driver in this process.

// Runs the identification of the project in this process with the rule
// (the secants with the weak parameters left out); the console is kept in
// console.txt as a run of the program keeps it.
int runInThisProcess(const ProjectFolder& p, bool secants) {
    int32_t s = 0;
    MEMCLS(s);
    AREAREL(s);
    SUBSYSTEM::resetAll();
    const fs::path before = fs::current_path();
    int32_t status = 0;
    {
        ConsoleCapture console;
        TestFolder::enter(p.folder());
        installAll();
        IDENTIFICATION_RUN.secantPrediction = secants;
        IDENTIFICATION_RUN.leaveOutWeak = secants;
        std::vector<std::string> args = {"veldra", "run"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        CMDARGS::setCommandLine(static_cast<int>(argv.size()), argv.data());
        VELDRAUP(CBACK, status);
        if (VELDRAFAILED() && status == 0) status = 1;
        std::ofstream(p.folder() / "console.txt", std::ios::binary) << console.output();
    }
    MEMCLS(s);
    AREAREL(s);
    SUBSYSTEM::resetAll();
    TestFolder::enter(before);
    // The store of the test again, for the saved state files.
    int32_t words = 0;
    AREAOD(16, words, s);
    MEMOPN(words, s);
    return status;
}

// With the program's rule the identification from 2 and 0.5 recovers the
// true factors 1.25 and 0.8 (the measured heads are their closed form).
// With the secants (and the weak parameters left out of the step) it stops
// short: near the optimum a secant has the sign of the curvature, not of
// the slope, so a step that lowers the summed
// squares is taken for one that raises them; the gradient step that
// replaces it changes the factors by no more than epsp, and the run ends
// with the east factor well away from 0.8 and the objective above the
// program rule's.
TEST_F(TwoZones, TheSecantsOfTheSensitivityRunsStopTheIdentificationShortOfTheTrueFactors) {
    ASSERT_TRUE(ready_);
    std::map<std::string, std::map<std::string, double>> factors;
    std::map<std::string, std::vector<double>> objectives;
    for (const bool secants : {false, true}) {
        const std::string rule = secants ? "secants" : "linearisation";
        SCOPED_TRACE(rule);
        Project p(*root_ / rule);
        prepare(p);
        ASSERT_EQ(runInThisProcess(p, secants), 0) << p.console();
        factors[rule] = savedFactors(p.folder());
        objectives[rule] = savedObjectives(p.folder());
        const std::map<std::string, double>& f = factors[rule];
        std::printf("%s: west %.4f east %.4f after %zu objectives, the last %.4e m; the steps:\n", rule.c_str(),
                    f.at("west"), f.at("east"), objectives[rule].size(), objectives[rule].back());
        std::istringstream lines(p.console());
        for (std::string line; std::getline(lines, line);)
            if (line.find("yields zone factors") != std::string::npos || line.find("-->") != std::string::npos)
                std::printf("  %s\n", FIXEDTEXT::trimRight(line).c_str());
    }
    const auto& linear = factors["linearisation"];
    const auto& secant = factors["secants"];
    EXPECT_NEAR(linear.at("west"), kTrueWest, 1e-3 * kTrueWest);
    EXPECT_NEAR(linear.at("east"), kTrueEast, 1e-3 * kTrueEast);
    // The process's run with the program's rule is the program's run.
    const std::map<std::string, double> program = savedFactors(fitted_->folder());
    for (const char* zone : {"far", "west", "east"})
        EXPECT_NEAR(linear.at(zone), program.at(zone), 1e-6 * program.at(zone)) << zone;
    EXPECT_GT(std::fabs(secant.at("east") - kTrueEast), 0.01) << "the secants stop short of 0.8";
    EXPECT_GT(objectives["secants"].back(), 10.0 * objectives["linearisation"].back());
    const std::string console = readFile(*root_ / "secants" / "console.txt");
    EXPECT_NE(console.find("Gradient step yields zone factors:"), std::string::npos) << console;
}

// ---------------------------------------------------------------------------
// A run stopped after two iterations, continued from its state files.

// The first run cannot write the listing of its third iteration (a folder
// holds its name): it ends with an error after the base run of iteration 2
// was accepted and saved. The second run, the same project once more, reads
// the factors and the history back and goes on; it ends with the factors
// that the uninterrupted run ends with.
TEST_F(TwoZones, AStoppedRunContinuedFromItsStateFilesEndsWhereTheUninterruptedRunEnds) {
    ASSERT_TRUE(ready_);
    Project p(*root_ / "continued");
    prepare(p);
    const fs::path blocked = p.folder() / "result" / "pident02.geo";
    fs::create_directories(blocked);
    EXPECT_EQ(p.run(), 1) << p.console();
    EXPECT_NE(p.console().find("Error: I/O-error during write:"), std::string::npos) << p.console();
    // The state of the stop: two records of history, those of the
    // uninterrupted run.
    const std::vector<double> uninterrupted = savedObjectives(fitted_->folder());
    const std::vector<double> stopped = savedObjectives(p.folder());
    ASSERT_EQ(stopped.size(), 2u);
    EXPECT_EQ(stopped[0], uninterrupted[0]);
    EXPECT_EQ(stopped[1], uninterrupted[1]);
    fs::remove_all(blocked);
    ASSERT_EQ(p.run(), 0) << p.console();
    // The continued run starts at iteration 2.
    EXPECT_EQ(p.console().find("Iteration   0: Objective"), std::string::npos);
    EXPECT_NE(p.console().find("Iteration   2: Objective"), std::string::npos);
    const std::map<std::string, double> expected = savedFactors(fitted_->folder());
    const std::map<std::string, double> got = savedFactors(p.folder());
    for (const char* zone : {"far", "west", "east"})
        EXPECT_NEAR(got.at(zone), expected.at(zone), 1e-6 * expected.at(zone)) << zone;
    EXPECT_EQ(savedObjectives(p.folder()), uninterrupted);
}

// A saved history that is full ends the identification before an optimum:
// the project of the fitted run's state files, its history (the fitted
// run's records, the last repeated) grown to the 250 records the history
// holds. The run names the file of the history and lists the factors of
// the best run, those the state files hold, without a further iteration.
TEST_F(TwoZones, AFullHistoryEndsTheIdentificationBeforeAnOptimumNamingItsFile) {
    ASSERT_TRUE(ready_);
    Project p(*root_ / "full");
    prepare(p);
    const fs::path save = p.folder() / "save";
    fs::create_directories(save);
    fs::copy_file(fitted_->folder() / "save" / "pident.geo", save / "pident.geo", fs::copy_options::overwrite_existing);
    int32_t records = 0;
    std::vector<float> history = arrayFile(fitted_->folder() / "save" / "pidguete.geo", "pidguete", records);
    ASSERT_GE(records, 1);
    history.resize(26 * static_cast<size_t>(records));
    while (history.size() < 26 * 250u) history.insert(history.end(), history.end() - 26, history.end());
    int32_t index = 0, status = 0;
    MEMDEF("pidguete", MEMORYMOD::kReal, 4, 26, 250, 0, 0, index, status);
    MEMWTR(index, history, status);
    MEMOUTB("pidguete", (save / "pidguete.geo").string(), status);
    ASSERT_EQ(status, 0);
    MEMDEL(MEMNR("pidguete"), status);

    ASSERT_EQ(p.run(), 0) << p.console();
    const std::string text = std::regex_replace(p.console(), std::regex(R"(\s+)"), " ");
    EXPECT_NE(text.find("The iteration history is full after 250 iterations, and the iteration is thus stopped. "
                        "The history is saved in"),
              std::string::npos)
        << p.console();
    EXPECT_NE(text.find("save/pidguete.geo (with the factors in pident.geo beside it)"), std::string::npos)
        << p.console();
    EXPECT_EQ(text.find("Iteration 250: Objective"), std::string::npos) << "no further iteration";
    EXPECT_EQ(text.find("has an optimum"), std::string::npos) << p.console();
    const size_t at = text.find("The iterations ended before an optimum was found; the zone factors of the best run are:");
    ASSERT_NE(at, std::string::npos) << p.console();
    const std::map<std::string, double> saved = savedFactors(fitted_->folder());
    for (const char* zone : {"west", "east"}) {
        std::smatch match;
        const std::string tail = text.substr(at);
        ASSERT_TRUE(std::regex_search(tail, match, std::regex(std::string("kf.?") + zone + R"( +([-+.0-9]+))")))
            << zone << "\n" << tail;
        EXPECT_NEAR(std::stod(match[1]), saved.at(zone), 1e-4 * saved.at(zone)) << zone;
    }
    EXPECT_EQ(savedFactors(p.folder()), saved) << "the state files keep the best run's factors";
}

// ---------------------------------------------------------------------------
// A sensitivity run for an outside driver.

// The factor files of "sensit" (beside the saved run's "save") set the factors of the run (the heads are
// the closed form of those factors), and "result.txt" holds the summed
// squared deviations of the run: the same as an identification that starts
// from these factors computes for its first base run, and the closed form's.
TEST_F(TwoZones, ASensitivityRunAppliesItsFactorFilesAndWritesTheObjective) {
    ASSERT_TRUE(ready_);
    const std::map<std::string, double> factors = {{"far", 1.0}, {"west", 1.1}, {"east", 0.9}};
    Project p(*root_ / "sensitivity");
    ASSERT_TRUE(p.factors({{"far", 1.0, 0.1, 10.0}, {"west", 2.0, 0.1, 10.0}, {"east", 0.5, 0.1, 10.0}}));
    ASSERT_TRUE(p.readings(*measured_));
    ASSERT_TRUE(p.control(false, true, {}));
    // One record per zone row, in any order, in the forms free format takes.
    fs::create_directories(p.folder() / "sensit");
    std::ofstream(p.folder() / "sensit" / "kf-s.txt") << "east, 0.9 the eastern zone\n'west' 1.1\n far 1.0\n";
    ASSERT_EQ(p.run(), 0) << p.console();
    const std::vector<double> closed = steadyHeads(factors);
    const std::vector<double> heads = p.wellHeads();
    double sum = 0.0;
    for (size_t k = 0; k < kWells.size(); ++k) {
        EXPECT_NEAR(heads[k], closed[static_cast<size_t>(kWells[k])], 1e-5) << Project::wellName(k);
        const double d = (*measured_)[k] - closed[static_cast<size_t>(kWells[k])];
        sum += d * d;
    }
    const std::string text = readFile(p.folder() / "sensit" / "result.txt");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), ' ');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    const double result = std::stod(text);
    EXPECT_NEAR(result, sum, 1e-4 * sum);

    // An identification from the same factors that stops after its first
    // iteration: epsg makes every change of the objective too small.
    Project q(*root_ / "same-factors");
    ASSERT_TRUE(q.factors({{"far", 1.0, 0.1, 10.0}, {"west", 1.1, 0.1, 10.0}, {"east", 0.9, 0.1, 10.0}}));
    ASSERT_TRUE(q.readings(*measured_));
    ASSERT_TRUE(q.control(true, false, {{"#epsg", "", "", "", "", "1", "6", "no reaction"}}));
    ASSERT_EQ(q.run(), 0) << q.console();
    EXPECT_NE(q.console().find("smaller than"), std::string::npos);
    const std::vector<double> objectives = savedObjectives(q.folder());
    ASSERT_EQ(objectives.size(), 1u);
    EXPECT_NEAR(result, objectives[0] * objectives[0] * (kWells.size() - 1), 1e-5 * result);
}

// ---------------------------------------------------------------------------
// A zone held out of the identification: the factor table gives no row for
// "east", which keeps factor and bounds 1 and is named once (INPUT 953);
// the run goes on and identifies "west" alone. The measured heads are
// those of west 1.25 and east 1.0.

class HeldOutZone : public StoreOfTheTest {};

TEST_F(HeldOutZone, TheZoneWithoutItsRowKeepsItsFactorWhileTheOtherIsFound) {
    const fs::path root = fs::current_path() / ("identification-held-" + std::to_string(::getpid()));
    Project truth(root / "truth");
    ASSERT_TRUE(truth.factors({{"far", 1.0, 0.1, 10.0}, {"west", kTrueWest, 0.1, 10.0}, {"east", 1.0, 0.1, 10.0}}));
    ASSERT_TRUE(truth.readings(std::vector<double>(kWells.size(), 101.0)));
    ASSERT_TRUE(truth.control(false, false, {}));
    ASSERT_EQ(truth.run(), 0) << truth.console();
    const std::vector<double> measured = truth.wellHeads();
    // The heads are the closed form of these factors.
    const std::vector<double> h = steadyHeads({{"far", 1.0}, {"west", kTrueWest}, {"east", 1.0}});
    ASSERT_EQ(measured.size(), kWells.size());
    for (size_t k = 0; k < kWells.size(); ++k)
        EXPECT_NEAR(measured[k], h[static_cast<size_t>(kWells[k])], 1e-5) << Project::wellName(k);

    Project fitted(root / "fitted");
    ASSERT_TRUE(fitted.factors({{"far", 1.0, 0.1, 10.0}, {"west", 2.0, 0.1, 10.0}}));
    ASSERT_TRUE(fitted.readings(measured));
    ASSERT_TRUE(fitted.control(true, false,
                               stopRows("-3")));
    ASSERT_EQ(fitted.run(), 0) << fitted.console();
    const std::string console = fitted.console();
    const std::string said = std::regex_replace(console, std::regex(R"(\s+)"), " ");
    const std::string warning = " Kf-Identification: No factor is defined for zone east .";
    const size_t at = said.find(warning);
    EXPECT_NE(at, std::string::npos) << console;
    EXPECT_EQ(said.find(warning, at + 1), std::string::npos) << "shown once\n" << console;
    EXPECT_EQ(console.find("End of veldra because of the warnings"), std::string::npos) << console;
    // The held zone never enters a step; the other reaches its true factor.
    EXPECT_FALSE(std::regex_search(console, std::regex("kf-east +[0-9.]+ -->"))) << console;
    const std::map<std::string, double> f = savedFactors(fitted.folder());
    ASSERT_EQ(f.count("west"), 1u);
    ASSERT_EQ(f.count("east"), 1u);
    EXPECT_NEAR(f.at("west"), kTrueWest, 1e-3 * kTrueWest) << console;
    EXPECT_EQ(f.at("east"), 1.0);
    if (!HasFailure()) fs::remove_all(root);
}

// ---------------------------------------------------------------------------
// Identification against concentrations (calculation kind 4).
//
// The model: a column of 40 cells of 1 m in one row, 10 m thick, kf 1e-4
// m/s, porosities 0.2 and 0.05, fixed heads at the outer faces of both end
// cells for a pore velocity of 1 m/d, the initial heads on the line between
// them (so that the flow is steady from the start); one dissolved component
// held at 1 kg/m3 in the first cell and carried in by the water,
// dispersivity 1 m and a linear retardation of 2 over the whole column,
// which is one zone "col" of both the dispersivity and the retardation
// factors. Output times every 10 days to day 40; observation wells in
// columns 6, 11 and 16.
//
// The "measured" concentrations are the engine's own at the wells for the
// factors di 1.4 and re 1.2 (dispersivity 1.4 m, retardation 2.4), written
// into the readings table with ten decimals where they exceed 0.01 (a
// relative deviation of a value near 0 says little). The identification
// starts from the factors 1 and 1.

constexpr int kColumnCells = 40;
constexpr double kColumnWidth = 1.0, kColumnKf = 1e-4, kColumnPorosity = 0.25, kColumnHead = 50.0;
constexpr double kPoreVelocity = 1.0 / 86400.0;  // m/s
constexpr double kDispersivity = 1.0, kRetardation = 2.0;
const std::vector<int> kColumnWells = {6, 11, 16};
const std::vector<double> kReadingDays = {10.0, 20.0, 30.0, 40.0};
constexpr double kTrueDi = 1.4, kTrueRe = 1.2;
constexpr double kReadingFloor = 0.01;

// C / C0 of Ogata and Banks (1961): pore velocity v, dispersion D.
double ogataBanks(double x, double t, double v, double D) {
    const double s = 2.0 * std::sqrt(D * t);
    return 0.5 * (std::erfc((x - v * t) / s) + std::exp(v * x / D) * std::erfc((x + v * t) / s));
}

// A reading of one well: day and concentration.
struct Reading {
    size_t well;
    double day, c;
};

class ColumnProject : public ProjectFolder {
  public:
    explicit ColumnProject(const fs::path& folder) : ProjectFolder(folder) { EXPECT_TRUE(writeModel()); }

    static std::string wellName(size_t k) { return "c" + std::to_string(kColumnWells[k]); }

    // The identification factor tables of the dispersivity and the
    // retardation.
    bool factors(double di, double re) const {
        return ProjectFolder::factors({{"col", di, 0.2, 5.0}}, "di") &&
               ProjectFolder::factors({{"col", re, 0.6, 3.0}}, "re");
    }
    // The identification factor table of the effective porosity.
    bool porosityFactor(double ne) const { return ProjectFolder::factors({{"col", ne, 0.5, 2.0}}, "ne"); }
    // The identification factor table of the boundary concentrations.
    bool boundaryFactor(double rm) const { return ProjectFolder::factors({{"con", rm, 0.2, 5.0}}, "rm"); }
    // The concentration readings (no heads), in the order of the wells and
    // of time.
    bool readings(const std::vector<Reading>& readings) const {
        std::vector<Row> r;
        for (const Reading& x : readings)
            r.push_back({wellName(x.well), fixed(x.day, 2), "", "", "", fixed(x.c, 10), "0", "", ""});
        return writeTable(data("idntpebe.dbf"),
                          {{"NAME_EXT", 'C', 16, 0},
                           {"ZEIT", 'N', 10, 2},
                           {"H", 'N', 12, 6},
                           {"BEW", 'C', 1, 0},
                           {"WICHTUNG", 'N', 5, 2},
                           {"MIG1", 'N', 14, 10},
                           {"MIG1E", 'N', 4, 0},
                           {"BM1", 'C', 1, 0},
                           {"COM", 'C', 20, 0}},
                          r);
    }
    // The control data set: the transport run, the factors of the
    // dispersivity and the retardation (unless left out) identified when
    // identify; the rows given last.
    bool control(bool identify, const std::vector<Row>& extra, bool dispersivityAndRetardation = true) const {
        const std::string unit = identify ? "do" : "";
        std::vector<Row> rows = {
            {"#run", "", "", "", "", "", "", "answer every question"},
            {"#zeitei", "", "", "d", "", "", "", "times in days"},
            {"#ende", "", "", "", "", "40", "", "40 days"},
            {"#iterat", "", "", "", "2000", "", "", ""},
            {"#epsm", "", "", "", "", "1", "-10", "solver accuracy"},
            {"#migrat", "", "", "", "1", "", "", "one component"},
            {"#tracer", "", "", "", "", "", "", "no density"},
            {"#disper", "", "", "", "", fixed(kDispersivity, 1), "", "dispersivity"},
            {"#retard", "", "", "", "", fixed(kRetardation, 1), "", "linear sorption"},
            {"#zeit", "r", "", "", "", "", "", "output times"},
            {"#parame", "r", "", "", "", "", "", ""},
            {"#dimens", "", "", "", "", "", "", ""},
            {"#rast-d", "r", "", "", "", "", "", ""},
            {"#rabe-d", "r", "", "", "", "", "", ""},
            {"#pest-d", "r", "", "", "", "", "", ""},
            {"#pebe-d", "r", "", "", "", "", "", ""},
            {"#zone", "r", "", "", "", "", "", "one zone"},
            {"#di-ide", "r", "", unit, "", "", "", "dispersivity factors"},
            {"#re-ide", "r", "", unit, "", "", "", "retardation factors"},
        };
        if (!dispersivityAndRetardation) rows.resize(rows.size() - 2);
        rows.insert(rows.end(), extra.begin(), extra.end());
        return writeTable(data("idnt.dbf"), controlFields(), rows);
    }

    // The computed (value 1) or measured (value 2) concentration of the
    // component at well k in record q of the run's well hydrographs.
    static double at(const std::vector<std::vector<float>>& records, size_t q, size_t k, int value) {
        return records[q][k + kColumnWells.size() * static_cast<size_t>(value - 1)];
    }

  private:
    bool writeModel() const {
        const double length = kColumnWidth * kColumnCells;
        const double drop = kPoreVelocity * kColumnPorosity * length / kColumnKf;
        bool ok = writeParameterTable(data("idntpar0.dbf"), "0", kColumnCells, 1, 1, 0.0, 0.0, kColumnWidth,
                                      [&](int is, int, int) {
                                          Cell c;
                                          c.bottom = 0.0;
                                          c.thickness = 10.0;
                                          c.kf = 1.0;
                                          c.kfExponent = -4;
                                          c.head = kColumnHead - drop * (is - 0.5) * kColumnWidth / length;
                                          c.ne = 0.2;
                                          c.ns = 0.05;
                                          c.s0 = 1.0;
                                          c.s0Exponent = -12;
                                          return c;
                                      });
        auto node = [](const std::string& name, int is, const std::string& kind) {
            Row row = {name, "", std::to_string(is), "1", "1", kind, "h", "k"};
            return row;
        };
        ok &= writeTable(data("idntrast.dbf"), boundaryNodeFields(),
                         {node("inf", 1, "1"), node("out", kColumnCells, "1"), node("con", 1, "m")});
        ok &= writeTable(data("idntrabe.dbf"),
                         {{"NAME", 'C', 12, 0},
                          {"LUPE", 'C', 1, 0},
                          {"IS", 'N', 4, 0},
                          {"JZ", 'N', 4, 0},
                          {"MG", 'N', 3, 0},
                          {"ZEIT", 'N', 10, 2},
                          {"NB", 'N', 3, 0},
                          {"HZ", 'C', 1, 0},
                          {"RANDWERT", 'N', 12, 4},
                          {"MIG1", 'N', 10, 4},
                          {"MIG1E", 'N', 4, 0},
                          {"COM", 'C', 20, 0}},
                         {{"inf", "", "1", "1", "1", "0", "", "", fixed(kColumnHead, 4), "1.0000", "0", ""},
                          {"out", "", std::to_string(kColumnCells), "1", "1", "0", "", "", fixed(kColumnHead - drop, 4),
                           "0.0000", "0", ""},
                          {"con", "", "1", "1", "1", "0", "", "", "0.0000", "1.0000", "0", "held at 1 kg/m3"}});
        ok &= writeTable(data("idntzeit.dbf"),
                         {{"REAL1", 'N', 10, 2}, {"REAL2", 'N', 10, 2}, {"REAL3", 'N', 10, 2}, {"REAL4", 'N', 10, 2},
                          {"REAL5", 'N', 10, 2}, {"COM", 'C', 20, 0}},
                         {{"10", "20", "30", "40", "40", "every ten days"}});
        std::vector<Row> wells;
        for (size_t k = 0; k < kColumnWells.size(); ++k) {
            const int is = kColumnWells[k];
            wells.push_back({wellName(k), "", fixed(kColumnWidth * (is - 0.5), 2), fixed(kColumnWidth * 0.5, 2), "0",
                             std::to_string(is), "1", "1", "0.0", "10.0", "2.0", "8.0", "aquifer", "1", "", ""});
        }
        ok &= writeTable(data("idntpest.dbf"),
                         observationWellFields(),
                         wells);
        return ok && zones();
    }

  public:
    // The zone table: every cell in the dispersivity and the retardation
    // zone "col", in the porosity zone "col" when porosity, and the first
    // cell in the zone "con" of the boundary "con" held there when boundary.
    bool zones(bool porosity = false, bool boundary = false) const {
        std::vector<Row> zones;
        for (int is = 1; is <= kColumnCells; ++is)
            zones.push_back({"", std::to_string(is), "1", "1", "", "", "", porosity ? "col" : "", "", "", "col", "col",
                             boundary && is == 1 ? "con" : "", ""});
        return writeTable(data("idntzone.dbf"),
                         {{"LUPE", 'C', 2, 0},
                          {"IS", 'N', 4, 0},
                          {"JZ", 'N', 4, 0},
                          {"MG", 'N', 3, 0},
                          {"NAMKF", 'C', 12, 0},
                          {"NAMLK", 'C', 12, 0},
                          {"NAMGW", 'C', 12, 0},
                          {"NAMNE", 'C', 12, 0},
                          {"NAMS0", 'C', 12, 0},
                          {"NAMRA", 'C', 12, 0},
                          {"NAMDI", 'C', 12, 0},
                          {"NAMRE", 'C', 12, 0},
                          {"NAMRM", 'C', 12, 0},
                          {"COM", 'C', 10, 0}},
                         zones);
    }
};

class ConcentrationIdentification : public StoreOfTheTest {
  protected:
    // As with the heads: the runs of the suite in a folder of this
    // process, made anew by every case.
    static void SetUpTestSuite() {
        root_ = new fs::path(fs::current_path() / ("identification-c-" + std::to_string(::getpid())));
        // The run with the true factors gives the measured concentrations:
        // an ordinary transport run, its factor tables applied by the build.
        truth_ = new ColumnProject(*root_ / "truth");
        EXPECT_TRUE(truth_->factors(kTrueDi, kTrueRe));
        EXPECT_TRUE(truth_->readings({{0, 40.0, 0.5}}));
        EXPECT_TRUE(truth_->control(false, {}));
        const int truthRun = truth_->run();
        EXPECT_EQ(truthRun, 0) << truth_->console();
        if (truthRun != 0) return;
        truthRecords_ = new std::vector<std::vector<float>>(truth_->hydrographs("pem"));
        measured_ = new std::vector<Reading>();
        for (size_t k = 0; k < kColumnWells.size(); ++k)
            for (size_t q = 1; q < truthRecords_->size(); ++q) {
                const double c = ColumnProject::at(*truthRecords_, q, k, 1);
                if (c > kReadingFloor) measured_->push_back({k, 10.0 * static_cast<double>(q), c});
            }
        // The start factors as an ordinary run: what the base run of the
        // first iteration must compute.
        start_ = new ColumnProject(*root_ / "start");
        EXPECT_TRUE(start_->factors(1.0, 1.0));
        EXPECT_TRUE(start_->readings(*measured_));
        EXPECT_TRUE(start_->control(false, {}));
        const int startRun = start_->run();
        EXPECT_EQ(startRun, 0) << start_->console();
        if (startRun != 0) return;
        // The identification from the factors 1 and 1.
        fitted_ = new ColumnProject(*root_ / "fitted");
        EXPECT_TRUE(fitted_->factors(1.0, 1.0));
        EXPECT_TRUE(fitted_->readings(*measured_));
        EXPECT_TRUE(fitted_->control(true, stopRows("-4")));
        const int fittedRun = fitted_->run();
        EXPECT_EQ(fittedRun, 0) << fitted_->console();
        ready_ = fittedRun == 0 && !::testing::Test::HasFailure();
    }
    static void TearDownTestSuite() {
        delete truth_;
        delete start_;
        delete fitted_;
        delete measured_;
        delete truthRecords_;
        truth_ = start_ = fitted_ = nullptr;
        measured_ = nullptr;
        truthRecords_ = nullptr;
        std::error_code ec;
        if (ready_ && !failed_) fs::remove_all(*root_, ec);
        delete root_;
        root_ = nullptr;
        ready_ = false;
        failed_ = false;
    }
    void TearDown() override {
        if (HasFailure()) failed_ = true;
        StoreOfTheTest::TearDown();
    }

    static fs::path* root_;
    static bool ready_;
    static bool failed_;
    static ColumnProject* truth_;
    static ColumnProject* start_;
    static ColumnProject* fitted_;
    static std::vector<Reading>* measured_;
    static std::vector<std::vector<float>>* truthRecords_;
};
fs::path* ConcentrationIdentification::root_ = nullptr;
bool ConcentrationIdentification::ready_ = false;
bool ConcentrationIdentification::failed_ = false;
ColumnProject* ConcentrationIdentification::truth_ = nullptr;
ColumnProject* ConcentrationIdentification::start_ = nullptr;
ColumnProject* ConcentrationIdentification::fitted_ = nullptr;
std::vector<Reading>* ConcentrationIdentification::measured_ = nullptr;
std::vector<std::vector<float>>* ConcentrationIdentification::truthRecords_ = nullptr;

// The truth run applied its factors: its concentrations follow Ogata-Banks
// for the dispersivity 1.4 m and the retardation 2.4, within the error of
// the explicit scheme on cells of 1 m (its front runs up to half a cell
// ahead: up to 0.08 at the slopes here), as the run of the start factors
// follows the curve of its own; the two runs lie twice that apart at some
// reading.
TEST_F(ConcentrationIdentification, TheMeasuredConcentrationsFollowTheTrueFactors) {
    ASSERT_TRUE(ready_);
    ASSERT_EQ(truthRecords_->size(), 5u);
    const double R = kRetardation * kTrueRe, alpha = kDispersivity * kTrueDi;
    const double v = kPoreVelocity / R, D = alpha * kPoreVelocity / R;
    const double v0 = kPoreVelocity / kRetardation, D0 = kDispersivity * kPoreVelocity / kRetardation;
    const std::vector<std::vector<float>> start = start_->hydrographs("pem");
    ASSERT_EQ(start.size(), 5u);
    double worst = 0.0, worstStart = 0.0, apart = 0.0;
    for (size_t k = 0; k < kColumnWells.size(); ++k)
        for (size_t q = 1; q < truthRecords_->size(); ++q) {
            const double x = kColumnWidth * (kColumnWells[k] - 1), t = 10.0 * 86400.0 * static_cast<double>(q);
            const double c = ColumnProject::at(*truthRecords_, q, k, 1), c0 = ColumnProject::at(start, q, k, 1);
            worst = std::max(worst, std::fabs(c - ogataBanks(x, t, v, D)));
            worstStart = std::max(worstStart, std::fabs(c0 - ogataBanks(x, t, v0, D0)));
            apart = std::max(apart, std::fabs(c - c0));
        }
    EXPECT_LT(worst, 0.08);
    EXPECT_LT(worstStart, 0.08);
    EXPECT_GT(apart, 0.16) << apart;
    // Readings at every well, enough for two factors.
    EXPECT_GE(measured_->size(), 6u);
    for (size_t k = 0; k < kColumnWells.size(); ++k)
        EXPECT_TRUE(std::any_of(measured_->begin(), measured_->end(), [&](const Reading& r) { return r.well == k; }));
}

TEST_F(ConcentrationIdentification, TheIdentificationRecoversTheFactorsWithAFallingObjective) {
    ASSERT_TRUE(ready_);
    std::vector<int32_t> kinds;
    const std::map<std::string, double> di = savedFactors(fitted_->folder(), 7, &kinds);
    const std::map<std::string, double> re = savedFactors(fitted_->folder(), 8);
    EXPECT_EQ(kinds, (std::vector<int32_t>{7, 8}));
    ASSERT_EQ(di.count("col"), 1u);
    ASSERT_EQ(re.count("col"), 1u);
    EXPECT_NEAR(di.at("col"), kTrueDi, 1e-3 * kTrueDi) << fitted_->console();
    EXPECT_NEAR(re.at("col"), kTrueRe, 1e-3 * kTrueRe) << fitted_->console();
    const std::vector<double> objectives = savedObjectives(fitted_->folder());
    ASSERT_GE(objectives.size(), 2u);
    for (size_t h = 1; h < objectives.size(); ++h) EXPECT_LT(objectives[h], objectives[h - 1]) << h;
    // The first objective is the standard deviation of the relative
    // deviations (measured - computed) / measured of the start factors'
    // concentrations at the readings.
    const std::vector<std::vector<float>> start = start_->hydrographs("pem");
    ASSERT_EQ(start.size(), 5u);
    double sum = 0.0;
    for (const Reading& r : *measured_) {
        const double c = ColumnProject::at(start, static_cast<size_t>(r.day / 10.0 + 0.5), r.well, 1);
        sum += (r.c - c) / r.c * ((r.c - c) / r.c);
    }
    const double expected = std::sqrt(sum / static_cast<double>(measured_->size() - 1));
    EXPECT_NEAR(objectives[0], expected, 1e-4 * expected);
    // The messages of the runs are those of concentrations.
    EXPECT_NE(fitted_->console().find("please just start the program Veldra again"), std::string::npos);
}

// The listing of the first iteration: its objective, the factors and the
// table of the relative deviations (computed - measured) / measured by
// well, all hand-computed from the concentrations of the ordinary run with
// the start factors and the readings: per well the count n, the standard
// deviation sqrt(S / max(n - 1, 1)) and its share of the summed squares in
// %; the sum row with N and sqrt(S / (N - 1)), which is the objective.
// A lower bound of the retardation factor below 1 / R (0.4 with R = 2)
// would let the retardation fall below 1: the run raises the bounds to 0.5
// and says so once, with the zone and both bounds as given.
TEST(RetardationBounds, ABoundRaisedToKeepTheRetardationIsSaidOnce) {
    const ColumnProject p(fs::current_path() / ("identification-re-bounds-" + std::to_string(::getpid())));
    ASSERT_TRUE(p.factors(1.0, 1.0));
    ASSERT_TRUE(p.ProjectFolder::factors({{"col", 1.0, 0.4, 3.0}}, "re"));
    ASSERT_TRUE(p.readings({{0, 20.0, 0.5}, {1, 30.0, 0.25}}));
    ASSERT_TRUE(p.control(true, stopRows("0")));
    ASSERT_EQ(p.run(), 0) << p.console();
    const std::string text = std::regex_replace(p.console(), std::regex(R"(\s+)"), " ");
    const std::string said = "The bounds 4.00000E-01 to 3.00000E+00 of the retardation factor of zone col are "
                             "raised to 5.00000E-01";
    const size_t at = text.find(said);
    EXPECT_NE(at, std::string::npos) << p.console();
    if (at != std::string::npos) {
        EXPECT_EQ(text.find(said, at + 1), std::string::npos) << "said once";
    }
    std::error_code ec;
    if (!::testing::Test::HasFailure()) fs::remove_all(p.folder(), ec);
}

// PEST compares the measured concentrations of a transport run: each is an
// observation of the group c_obs with its well's weight, read from the
// model call's result file, and the model call at the true factors writes
// the concentration of the run of the true factors at every reading (the
// readings lie on output times: no interpolation).
TEST_F(ConcentrationIdentification, PestComparesTheMeasuredConcentrations) {
    ASSERT_TRUE(ready_);
    ColumnProject pest(*root_ / "pest");
    ASSERT_TRUE(pest.factors(kTrueDi, kTrueRe));
    ASSERT_TRUE(pest.readings(*measured_));
    ASSERT_TRUE(pest.control(false, {}));
    ASSERT_EQ(pest.run({"-pest", "write-pst"}), 0) << pest.console();
    const fs::path folder = pest.folder() / "pest";
    std::vector<std::string> observations, groups;
    std::string part, counts;
    std::istringstream control(readFile(folder / "idnt.pst"));
    for (std::string line; std::getline(control, line);) {
        // The fourth line counts parameters, observations, parameter
        // groups, prior information and observation groups.
        if (counts.empty() && part == "* control data" && line.find_first_not_of(" 0123456789") == std::string::npos)
            counts = line;
        if (line.rfind("* ", 0) == 0) {
            part = line;
            continue;
        }
        if (part == "* observation groups") groups.push_back(line);
        if (part == "* observation data") observations.push_back(line);
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"h_obs", "c_obs"}));
    std::istringstream countWords(counts);
    int npar = 0, nobs = 0, npargp = 0, nprior = -1, nobsgp = 0;
    countWords >> npar >> nobs >> npargp >> nprior >> nobsgp;
    EXPECT_EQ(nobs, static_cast<int>(measured_->size())) << counts;
    EXPECT_EQ(nobsgp, static_cast<int>(groups.size())) << counts;
    ASSERT_EQ(observations.size(), measured_->size());
    for (size_t o = 0; o < observations.size(); ++o) {
        SCOPED_TRACE(observations[o]);
        std::istringstream in(observations[o]);
        std::string name, group;
        double value = 0.0, weight = 0.0;
        in >> name >> value >> weight >> group;
        const Reading& r = (*measured_)[o];
        EXPECT_EQ(name, ColumnProject::wellName(r.well) + "_" + std::to_string(o + 1));
        EXPECT_NEAR(value, r.c, 1e-6 * r.c);
        EXPECT_DOUBLE_EQ(weight, 1.0);
        EXPECT_EQ(group, "c_obs");
    }
    const std::string instructions = readFile(folder / "idnt.ins");
    EXPECT_EQ(std::count(instructions.begin(), instructions.end(), '\n'), static_cast<std::ptrdiff_t>(measured_->size() + 1));
    // PEST's value files of the true factors, and its model call.
    std::ofstream(folder / "di-i.in") << "col        " << fixed(kTrueDi, 6) << "\n";
    std::ofstream(folder / "re-i.in") << "col        " << fixed(kTrueRe, 6) << "\n";
    ASSERT_EQ(pest.run({"-pest", "read-val"}), 0) << pest.console();
    std::istringstream out(readFile(folder / "idnt_out.dat"));
    std::vector<double> computed;
    for (std::string line; std::getline(out, line);) computed.push_back(std::stod(line));
    ASSERT_EQ(computed.size(), measured_->size());
    for (size_t o = 0; o < computed.size(); ++o) {
        const Reading& r = (*measured_)[o];
        EXPECT_NEAR(computed[o], r.c, 1e-5 * r.c) << ColumnProject::wellName(r.well) << " day " << r.day;
    }
}

TEST_F(ConcentrationIdentification, TheListingShowsTheDeviationsByWell) {
    ASSERT_TRUE(ready_);
    const std::vector<std::vector<float>> start = start_->hydrographs("pem");
    ASSERT_EQ(start.size(), 5u);
    std::vector<int> n(kColumnWells.size(), 0);
    std::vector<double> sums(kColumnWells.size(), 0.0);
    double total = 0.0;
    for (const Reading& r : *measured_) {
        const double c = ColumnProject::at(start, static_cast<size_t>(r.day / 10.0 + 0.5), r.well, 1);
        const double d = (c - r.c) / r.c;
        ++n[r.well];
        sums[r.well] += d * d;
        total += d * d;
    }
    const int N = static_cast<int>(measured_->size());
    const double sigma = std::sqrt(total / (N - 1));
    const double objective = savedObjectives(fitted_->folder()).at(0);
    EXPECT_NEAR(objective, sigma, 1e-4 * sigma);

    std::vector<std::string> lines;
    {
        std::istringstream in(readFile(fitted_->folder() / "result" / "pident00.geo"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 12u + kColumnWells.size() + 3u) << fitted_->console();
    EXPECT_EQ(lines[0], "   0. Iteration: Objective function " + std::string(" ") + [&] {
        char text[16];
        std::snprintf(text, sizeof text, "%.5E", objective);
        return std::string(text);
    }());
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[2], std::string(19, ' ') + "di-col      re-col");
    EXPECT_EQ(lines[3], " Zone factors       1.00000     1.00000");
    EXPECT_EQ(lines[4].substr(0, 15), " Sensitivity   ");
    EXPECT_EQ(lines[4].size(), 15u + 24u);
    EXPECT_EQ(lines[5], " ");
    const std::vector<std::string> head = {" ",
                                           " Partdensity rho1",
                                           " ",
                                           " Obs. point  Number  Standard-    Portion",
                                           "             values  deviation     in %",
                                           " "};
    for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[6 + i], head[i]) << i;
    // Each row: one blank, the name in 16, the count in 5, the standard
    // deviation in 10 (3 decimals) and the portion in 12 (3 decimals).
    auto number = [](const std::string& line, size_t from, size_t width) { return std::stod(line.substr(from, width)); };
    double portions = 0.0;
    for (size_t k = 0; k < kColumnWells.size(); ++k) {
        const std::string& row = lines[12 + k];
        SCOPED_TRACE(row);
        ASSERT_EQ(row.size(), 1u + 16u + 5u + 10u + 12u);
        EXPECT_EQ(row.substr(0, 17), " " + FIXEDTEXT::fit(ColumnProject::wellName(k), 16));
        EXPECT_EQ(number(row, 17, 5), n[k]);
        EXPECT_NEAR(number(row, 22, 10), std::sqrt(sums[k] / std::max(n[k] - 1, 1)), 6e-4);
        const double portion = 100.0 * sums[k] / total;
        EXPECT_NEAR(number(row, 32, 12), portion, 6e-4);
        portions += portion;
    }
    EXPECT_EQ(lines[15], "");
    const std::string& sum = lines[16];
    ASSERT_EQ(sum.size(), 44u);
    EXPECT_EQ(sum.substr(0, 17), " " + FIXEDTEXT::fit("Sum:", 16));
    EXPECT_EQ(number(sum, 17, 5), N);
    EXPECT_NEAR(number(sum, 22, 10), sigma, 6e-4);
    EXPECT_NEAR(number(sum, 32, 12), portions, 2e-3);
    EXPECT_EQ(lines[17], " ");

    // The listing of the last iteration: the factors found, and deviations
    // that no longer show in three decimals.
    int last = 0;
    while (fs::exists(fitted_->folder() / "result" / ("pident" + std::string(last + 1 < 10 ? "0" : "") +
                                                      std::to_string(last + 1) + ".geo")))
        ++last;
    ASSERT_GE(last, 2);
    const std::string listing = readFile(fitted_->folder() / "result" /
                                         ("pident" + std::string(last < 10 ? "0" : "") + std::to_string(last) + ".geo"));
    // The truth run and the runs of the identification carry the same
    // tracer, which shapes no flow: the factors found are the true ones.
    const size_t found = listing.find(" Zone factors ");
    ASSERT_NE(found, std::string::npos) << listing;
    std::istringstream factors(listing.substr(found + 14, 24));
    double di = 0.0, re = 0.0;
    ASSERT_TRUE(factors >> di >> re) << listing;
    EXPECT_NEAR(di, kTrueDi, 5e-4) << listing;
    EXPECT_NEAR(re, kTrueRe, 5e-4) << listing;
    EXPECT_NE(listing.find("\n Sum:               11     0.000"), std::string::npos) << listing;
}

// ---------------------------------------------------------------------------
// #gw-ide: the recharge of one zone ("all", every cell) identified from 1.0
// against the closed-form heads of the flow model for 1.5 times its
// recharge (the rise over the fixed head grows with the recharge), the kf
// table read without "do" and so fitted beside it. The rise over the fixed
// head is the recharge over kf times the closed form of factors 1, so the
// readings fix the ratio alone: the fit finds 1.5 for the recharge factor
// over the kf factor of the zones "west" and "east", whatever share each
// takes.
class RechargeIdentification : public StoreOfTheTest {};

TEST_F(RechargeIdentification, TheFactorOfTheRechargeZoneIsRecovered) {
    const double trueFactor = 1.5;
    const Project p(fs::current_path() / ("identification-recharge-" + std::to_string(::getpid())));
    ASSERT_TRUE(p.zones("all"));
    ASSERT_TRUE(p.factors({{"far", 1.0, 0.1, 10.0}, {"west", 1.0, 0.1, 10.0}, {"east", 1.0, 0.1, 10.0}}));
    ASSERT_TRUE(p.factors({{"all", 1.0, 0.1, 10.0}}, "gw"));
    const std::vector<double> h = steadyHeads({{"far", 1.0}, {"west", 1.0}, {"east", 1.0}});
    std::vector<double> measured;
    for (const int is : kWells) measured.push_back(kFixedHead + trueFactor * (h[static_cast<size_t>(is)] - kFixedHead));
    ASSERT_TRUE(p.readings(measured));
    ASSERT_TRUE(p.control(false, false,
                          stopRows("-3", {{"#gw-ide", "r", "", "do", "", "", "", "recharge factors"}})));
    ASSERT_EQ(p.run(), 0) << p.console();
    const std::map<std::string, double> f = savedFactors(p.folder(), 3);
    ASSERT_EQ(f.count("all"), 1u) << p.console();
    const std::map<std::string, double> kf = savedFactors(p.folder(), 1);
    for (const char* zone : {"west", "east"}) {
        ASSERT_EQ(kf.count(zone), 1u) << zone << "\n" << p.console();
        EXPECT_NEAR(f.at("all") / kf.at(zone), trueFactor, 1e-3 * trueFactor) << zone << "\n" << p.console();
    }
    // The kf table, read without "do", is fitted beside the recharge: each
    // of its zones (the parameters 1 to 3) has its sensitivity run, as the
    // recharge zone (4) has.
    for (const char* zone : {"1", "2", "3", "4"})
        EXPECT_NE(p.console().find(std::string("Zone   ") + zone + ": objective function"), std::string::npos)
            << zone << "\n" << p.console();
    if (!HasFailure()) fs::remove_all(p.folder());
}

// ---------------------------------------------------------------------------
// #ra-ide: the leakance of the boundary at the row's eastern end (a zone
// "rndbed" of the boundary "rnd" in the last column), the kf factors held at
// 1 (each row's factor and bounds 1). The whole recharge of the row, 2e-4
// m3/s, leaves through the bed of leakance F x 1e-4 m2/s, so that the last
// column stands 2 / F m above the outer head of 100 m, and the heads west of
// it are those of the closed form above it. An ordinary run with the factor
// 0.8 (its table read without "do") gives them for 0.8; the identification
// from 1.0 against them finds 0.8.
class BoundaryIdentification : public StoreOfTheTest {};

TEST_F(BoundaryIdentification, TheFactorOfTheBedLeakanceIsRecovered) {
    const double trueFactor = 0.8;
    const fs::path root = fs::current_path() / ("identification-ra-" + std::to_string(::getpid()));
    const std::map<std::string, double> kf = {{"far", 1.0}, {"west", 1.0}, {"east", 1.0}};
    auto heads = [&](double f) { return steadyHeads(kf, kFixedHead + kRowRecharge / (f * kBedLeakance)); };
    auto prepare = [&](const Project& p, double start, const std::string& unit) {
        EXPECT_TRUE(p.zones("", "rndbed"));
        EXPECT_TRUE(p.factors({{"far", 1.0, 1.0, 1.0}, {"west", 1.0, 1.0, 1.0}, {"east", 1.0, 1.0, 1.0}}));
        EXPECT_TRUE(p.factors({{"rndbed", start, 0.1, 10.0}}, "ra"));
        std::vector<double> measured;
        for (const int is : kWells) measured.push_back(heads(trueFactor)[static_cast<size_t>(is)]);
        EXPECT_TRUE(p.readings(measured));
        EXPECT_TRUE(p.control(false, false,
                              stopRows("-3", {{"#ra-ide", "r", "", unit, "", "", "", "boundary factors"}})));
    };
    const Project ordinary(root / "ordinary", EastEnd::leakage);
    prepare(ordinary, trueFactor, "");
    ASSERT_EQ(ordinary.run(), 0) << ordinary.console();
    const std::vector<double> h = ordinary.wellHeads();
    ASSERT_EQ(h.size(), kWells.size());
    for (size_t k = 0; k < kWells.size(); ++k)
        EXPECT_NEAR(h[k], heads(trueFactor)[static_cast<size_t>(kWells[k])], 1e-4) << Project::wellName(k);
    // The factor makes a difference the identification can see.
    EXPECT_GT(heads(trueFactor)[kColumns] - heads(1.0)[kColumns], 0.4);

    const Project fitted(root / "fitted", EastEnd::leakage);
    prepare(fitted, 1.0, "do");
    ASSERT_EQ(fitted.run(), 0) << fitted.console();
    const std::map<std::string, double> f = savedFactors(fitted.folder(), 6);
    ASSERT_EQ(f.count("rndbed"), 1u) << fitted.console();
    EXPECT_NEAR(f.at("rndbed"), trueFactor, 1e-3 * trueFactor) << fitted.console();
    // The first objective is that of the closed form for the factor 1.
    double sum = 0.0;
    for (const int is : kWells) {
        const double d = heads(trueFactor)[static_cast<size_t>(is)] - heads(1.0)[static_cast<size_t>(is)];
        sum += d * d;
    }
    const double first = std::sqrt(sum / static_cast<double>(kWells.size() - 1));
    EXPECT_NEAR(savedObjectives(root / "fitted").at(0), first, 1e-3 * first);
    // The kf zones (the parameters 1 to 3), held at their bounds, have no
    // sensitivity run and never enter a step; the boundary's zone (4) has.
    for (const char* zone : {"1", "2", "3"})
        EXPECT_EQ(fitted.console().find(std::string("Zone   ") + zone + ": objective function"), std::string::npos)
            << zone << "\n" << fitted.console();
    EXPECT_NE(fitted.console().find("Zone   4: objective function"), std::string::npos) << fitted.console();
    EXPECT_FALSE(std::regex_search(fitted.console(), std::regex("kf-[a-z]+ +[0-9.]+ -->"))) << fitted.console();
    if (!HasFailure()) fs::remove_all(root);
}

// The factor of a boundary zone also scales the rate of a given flow: an
// injection of 1e-3 m3/s into column 10 in the zone "injpump" with the
// factor 0.5, its table read by the twin #bo-ide without "do", puts 5e-4
// m3/s into the row, whose heads are the closed form of that rate (twice
// that rate would lift column 10 by another 5 m).
TEST_F(BoundaryIdentification, TheFactorScalesTheRateOfAGivenFlow) {
    const double rate = 1e-3, factor = 0.5;
    const fs::path root = fs::current_path() / ("identification-ra-flow-" + std::to_string(::getpid()));
    const Project p(root / "injection", EastEnd::fixedHead, rate);
    ASSERT_TRUE(p.zones("", "injpump", kInjectionColumn));
    ASSERT_TRUE(p.factors({{"far", 1.0, 1.0, 1.0}, {"west", 1.0, 1.0, 1.0}, {"east", 1.0, 1.0, 1.0}}));
    ASSERT_TRUE(p.factors({{"injpump", factor, 0.1, 10.0}}, "ra"));
    ASSERT_TRUE(p.readings(std::vector<double>(kWells.size(), 101.0)));
    ASSERT_TRUE(p.control(false, false, {{"#bo-ide", "r", "", "", "", "", "", "boundary factors"}}));
    ASSERT_EQ(p.run(), 0) << p.console();
    const std::map<std::string, double> kf = {{"far", 1.0}, {"west", 1.0}, {"east", 1.0}};
    const std::vector<double> closed = steadyHeads(kf, std::nan(""), factor * rate);
    const std::vector<double> h = p.wellHeads();
    ASSERT_EQ(h.size(), kWells.size());
    for (size_t k = 0; k < kWells.size(); ++k)
        EXPECT_NEAR(h[k], closed[static_cast<size_t>(kWells[k])], 1e-4) << Project::wellName(k);
    EXPECT_GT(steadyHeads(kf, std::nan(""), rate)[kInjectionColumn] - closed[kInjectionColumn], 4.0);
    if (!HasFailure()) fs::remove_all(root);
}

// ---------------------------------------------------------------------------
// #gradie: a gradient pair of the wells in columns 6 and 18. In an
// identification against heads the pair adds to the summed squares the
// square of the difference of its two deviations (measured - computed), the
// misfit of the head difference between the wells; the objective is then
// sqrt((S + pair) / (N - 1)) with N still the 7 readings. The readings are
// the closed form of the factors 1.25 and 0.8 plus 0.3 m at the well in
// column 18 (a datum 0.3 m off), so that at no factors is the pair's misfit
// 0; the identification from 2 and 0.5 starts from the closed form's
// objective of the start factors with the pair's term.
class GradientPairs : public StoreOfTheTest {
  protected:
    static bool pairs(const Project& p, const std::vector<std::pair<std::string, std::string>>& rows,
                      const std::string& comment = "") {
        std::vector<Row> r;
        for (const auto& [from, to] : rows) r.push_back({from, to, comment});
        return writeTable(p.data("idntgrad.dbf"),
                          {{"VON_MESS1", 'C', 16, 0},
                           {"NACH_MESS2", 'C', 16, 0},
                           {"COM", 'C', std::max(20, static_cast<int>(comment.size())), 0}},
                          r);
    }
    static std::vector<double> readings() {
        const std::vector<double> h = steadyHeads({{"far", 1.0}, {"west", kTrueWest}, {"east", kTrueEast}});
        std::vector<double> measured;
        for (const int is : kWells) measured.push_back(h[static_cast<size_t>(is)] + (is == 18 ? 0.3 : 0.0));
        return measured;
    }
};

TEST_F(GradientPairs, TheMisfitOfThePairsHeadDifferenceEntersTheObjective) {
    const fs::path root = fs::current_path() / ("identification-gradient-" + std::to_string(::getpid()));
    // Also with a comment that a reader could take for data in the pair's row.
    for (const std::string& comment : {std::string(), projecttest::mistakableComment()}) {
        SCOPED_TRACE(comment.empty() ? "without comments" : "commented");
        const Project p(root / (comment.empty() ? "pair" : "pair_commented"));
        ASSERT_TRUE(p.factors({{"far", 1.0, 0.1, 10.0}, {"west", 2.0, 0.1, 10.0}, {"east", 0.5, 0.1, 10.0}}));
        const std::vector<double> measured = readings();
        ASSERT_TRUE(p.readings(measured));
        ASSERT_TRUE(pairs(p, {{"w6", "w18"}}, comment));
        ASSERT_TRUE(
            p.control(true, false, stopRows("-3", {{"#gradie", "r", "", "", "", "", "", "gradient pairs"}})));
        ASSERT_EQ(p.run(), 0) << p.console();
        const std::vector<double> start = steadyHeads({{"far", 1.0}, {"west", 2.0}, {"east", 0.5}});
        std::vector<double> d;
        double sum = 0.0;
        for (size_t k = 0; k < kWells.size(); ++k) {
            d.push_back(measured[k] - start[static_cast<size_t>(kWells[k])]);
            sum += d.back() * d.back();
        }
        const double alone = std::sqrt(sum / 6.0);
        const double pair = (d.front() - d.back()) * (d.front() - d.back());
        const double withPair = std::sqrt((sum + pair) / 6.0);
        ASSERT_GT(withPair - alone, 0.01 * alone) << "the pair's term shows";
        const std::vector<double> objectives = savedObjectives(p.folder());
        ASSERT_GE(objectives.size(), 2u) << p.console();
        EXPECT_NEAR(objectives[0], withPair, 1e-4 * withPair) << p.console();
        // The count of measured values stays 7.
        EXPECT_NE(p.console().find("7 measured values"), std::string::npos) << p.console();
        for (size_t h = 1; h < objectives.size(); ++h) EXPECT_LT(objectives[h], objectives[h - 1]) << h;
        if (!HasFailure()) fs::remove_all(root / (comment.empty() ? "pair" : "pair_commented"));
    }
}

// A pair that names a well the observation well table does not hold is
// named with both its wells, and the run ends after the build of the
// observation wells, before any flow step.
TEST_F(GradientPairs, APairOfAnUnknownWellIsRefusedNamingBothWells) {
    const fs::path root = fs::current_path() / ("identification-gradient-unknown-" + std::to_string(::getpid()));
    const Project p(root / "pair");
    ASSERT_TRUE(p.factors({{"far", 1.0, 0.1, 10.0}, {"west", 2.0, 0.1, 10.0}, {"east", 0.5, 0.1, 10.0}}));
    ASSERT_TRUE(p.readings(readings()));
    ASSERT_TRUE(pairs(p, {{"w6", "w18"}, {"w6", "w7"}}));
    ASSERT_TRUE(p.control(true, false, {{"#gradie", "r", "", "", "", "", "", "gradient pairs"}}));
    EXPECT_NE(p.run(), 0) << p.console();
    const std::string console = p.console();
    EXPECT_NE(console.find("Gradient w6               - w7               not found."), std::string::npos) << console;
    EXPECT_EQ(console.find("w18               not found"), std::string::npos) << console;
    EXPECT_NE(console.find("End of veldra because of the warnings listed above."), std::string::npos) << console;
    EXPECT_EQ(console.find("Geofiltration:"), std::string::npos) << console;
    if (!HasFailure()) fs::remove_all(root);
}

// The identification of one factor of the column from 1.0 against the
// readings given: the fitted project in the folder (its zones and the
// factor's table 1.0 written by `prepare`), run with its identification
// row, finds the true factor of the zone among the saved factors of that
// kind, within 1e-3 of it.
class ColumnFactorIdentification : public StoreOfTheTest {
  protected:
    void expectFound(const fs::path& folder, const std::function<bool(const ColumnProject&)>& prepare,
                     const std::vector<Reading>& measured, const Row& identify, int32_t kind,
                     const std::string& zone, double trueFactor) {
        const ColumnProject fitted(folder);
        ASSERT_TRUE(prepare(fitted));
        ASSERT_TRUE(fitted.readings(measured));
        ASSERT_TRUE(fitted.control(false, stopRows("-4", {identify}), false));
        ASSERT_EQ(fitted.run(), 0) << fitted.console();
        const std::map<std::string, double> f = savedFactors(fitted.folder(), kind);
        ASSERT_EQ(f.count(zone), 1u) << fitted.console();
        EXPECT_NEAR(f.at(zone), trueFactor, 1e-3 * trueFactor) << fitted.console();
    }
};

// ---------------------------------------------------------------------------
// #ne-ide: the effective porosity of the column's zone. The truth run with
// the factor 1.25 (ne 0.25 beside ns 0.05) follows Ogata-Banks for the pore
// velocity q / ((1.25 ne + ns) R), the flux q of the column's heads, within
// the explicit scheme's 0.08 and twice that away from the factor 1; the
// identification from 1.0 against its concentrations, without factors of
// the dispersivity and the retardation (the retardation's would trade
// against the porosity's), finds 1.25.
class PorosityIdentification : public ColumnFactorIdentification {};

TEST_F(PorosityIdentification, TheFactorOfTheEffectivePorosityIsRecovered) {
    const double trueFactor = 1.25, ne = 0.2, ns = 0.05;
    const fs::path root = fs::current_path() / ("identification-ne-" + std::to_string(::getpid()));
    const std::vector<Row> truthRow = {{"#ne-ide", "r", "", "", "", "", "", "porosity factors"}};
    const ColumnProject truth(root / "truth");
    ASSERT_TRUE(truth.zones(true));
    ASSERT_TRUE(truth.porosityFactor(trueFactor));
    ASSERT_TRUE(truth.readings({{0, 40.0, 0.5}}));
    ASSERT_TRUE(truth.control(false, truthRow, false));
    ASSERT_EQ(truth.run(), 0) << truth.console();
    const std::vector<std::vector<float>> records = truth.hydrographs("pem");
    ASSERT_EQ(records.size(), 5u);
    const double q = kPoreVelocity * kColumnPorosity;
    const double v = q / ((trueFactor * ne + ns) * kRetardation), v1 = q / ((ne + ns) * kRetardation);
    double worst = 0.0, apart = 0.0;
    std::vector<Reading> measured;
    for (size_t k = 0; k < kColumnWells.size(); ++k)
        for (size_t r = 1; r < records.size(); ++r) {
            const double x = kColumnWidth * (kColumnWells[k] - 1), t = 10.0 * 86400.0 * static_cast<double>(r);
            const double c = ColumnProject::at(records, r, k, 1);
            worst = std::max(worst, std::fabs(c - ogataBanks(x, t, v, kDispersivity * v)));
            apart = std::max(apart, std::fabs(ogataBanks(x, t, v, kDispersivity * v) - ogataBanks(x, t, v1, kDispersivity * v1)));
            if (c > kReadingFloor) measured.push_back({k, 10.0 * static_cast<double>(r), c});
        }
    EXPECT_LT(worst, 0.08);
    EXPECT_GT(apart, 0.16);
    ASSERT_NO_FATAL_FAILURE(expectFound(
        root / "fitted", [](const ColumnProject& p) { return p.zones(true) && p.porosityFactor(1.0); }, measured,
        {"#ne-ide", "r", "", "do", "", "", "", "porosity factors"}, 4, "col", trueFactor));
    if (!HasFailure()) fs::remove_all(root);
}

// ---------------------------------------------------------------------------
// #rm-ide: the concentration of the boundary "con" that holds the first
// cell of the column (zone "con" of the partial densities). Transport is
// linear in the concentration held there and the column starts clean, so
// the run with the factor 0.7 (its table read without "do") carries 0.7
// times the concentrations of the run with the factor 1 at every well and
// time; the identification from 1.0 against them finds 0.7.
class BoundaryConcentrationIdentification : public ColumnFactorIdentification {};

TEST_F(BoundaryConcentrationIdentification, TheFactorOfTheHeldConcentrationIsRecovered) {
    const double trueFactor = 0.7;
    const fs::path root = fs::current_path() / ("identification-rm-" + std::to_string(::getpid()));
    const std::vector<Row> plainRow = {{"#rm-ide", "r", "", "", "", "", "", "boundary factors"}};
    std::map<double, std::vector<std::vector<float>>> records;
    for (const double f : {1.0, trueFactor}) {
        const ColumnProject p(root / ("ordinary-" + fixed(f, 1)));
        ASSERT_TRUE(p.zones(false, true));
        ASSERT_TRUE(p.boundaryFactor(f));
        ASSERT_TRUE(p.readings({{0, 40.0, 0.5}}));
        ASSERT_TRUE(p.control(false, plainRow, false));
        ASSERT_EQ(p.run(), 0) << p.console();
        records[f] = p.hydrographs("pem");
        ASSERT_EQ(records[f].size(), 5u);
    }
    // The run of the factor 1 is the column's Ogata-Banks curve; the other
    // is 0.7 times it.
    const double v = kPoreVelocity / kRetardation, D = kDispersivity * v;
    std::vector<Reading> measured;
    for (size_t k = 0; k < kColumnWells.size(); ++k)
        for (size_t q = 1; q < records[1.0].size(); ++q) {
            const double x = kColumnWidth * (kColumnWells[k] - 1), t = 10.0 * 86400.0 * static_cast<double>(q);
            const double one = ColumnProject::at(records[1.0], q, k, 1);
            const double c = ColumnProject::at(records[trueFactor], q, k, 1);
            EXPECT_NEAR(one, ogataBanks(x, t, v, D), 0.08) << k << " " << q;
            EXPECT_NEAR(c, trueFactor * one, 1e-5 + 1e-4 * one) << k << " " << q;
            if (c > kReadingFloor) measured.push_back({k, 10.0 * static_cast<double>(q), c});
        }
    ASSERT_GE(measured.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(expectFound(
        root / "fitted", [](const ColumnProject& p) { return p.zones(false, true) && p.boundaryFactor(1.0); },
        measured, {"#rm-ide", "r", "", "do", "", "", "", "boundary factors"}, 9, "con", trueFactor));
    // The first objective: every relative deviation of the factor 1 is
    // (0.7 c - c) / (0.7 c) = -3 / 7.
    const double first = 3.0 / 7.0 * std::sqrt(static_cast<double>(measured.size()) /
                                                static_cast<double>(measured.size() - 1));
    EXPECT_NEAR(savedObjectives(root / "fitted").at(0), first, 1e-3 * first);
    if (!HasFailure()) fs::remove_all(root);
}

// ---------------------------------------------------------------------------
// #lk-ide: the leakage factor of the gap between two layers. A column of
// one cell of 100 m and two confined layers, kf 1e-3 m/s, storing nothing
// (specific storage 1e-12 1/m): the lower 0 to 20 m, the upper 30 to 40 m
// above a gap of g = 10 m, whose leakage factor (#leakag)
// is lambda = 1e-6 m/s times the factor F of the zone "gap" of the upper
// cell; with #advanc the gap is crossed within the equations, in series
// with the layer below, through A / (T / kf + g / (F lambda)) (A the cell's
// area, T the lower layer's thickness). Recharge of 1e-7 m/s on the upper
// cell, 1e-3 m3/s, crosses the gap and leaves the lower cell through a
// leakage boundary of leakance 1 m2/s towards 45 m: the lower cell stands
// 1e-3 m above 45 m, the upper one R (T / kf + g / (F lambda)) = 0.002 + 1
// / F m above that. Observation wells in both cells; an ordinary run with
// the factor 0.8 gives the closed form, the identification from 1.0 against
// it finds 0.8.
constexpr double kLayerArea = 100.0 * 100.0, kLayerRecharge = 1e-7, kLayerKf = 1e-3, kLayerLower = 20.0;
constexpr double kGap = 10.0, kLambda = 1e-6, kOuterHead = 45.0, kOutletLeakance = 1.0;

// The closed-form heads of the lower and the upper cell for the factor.
std::pair<double, double> layerHeads(double factor) {
    const double lower = kOuterHead + kLayerRecharge * kLayerArea / kOutletLeakance;
    return {lower, lower + kLayerRecharge * (kLayerLower / kLayerKf + kGap / (factor * kLambda))};
}

class LayerProject : public ProjectFolder {
  public:
    explicit LayerProject(const fs::path& folder) : ProjectFolder(folder) { EXPECT_TRUE(writeModel()); }

    bool factor(double f) const { return factors({{"gap", f, 0.1, 10.0}}, "lk"); }
    // The readings of the wells "lower" and "upper".
    bool readings(double lower, double upper) const { return headReadings({{"lower", lower}, {"upper", upper}}); }
    // The steady run of one day with the leakage factors; the rows given
    // last.
    bool control(const std::string& unit, const std::vector<Row>& extra) const {
        std::vector<Row> rows = steadyDay("the gap's zone");
        rows.push_back({"#advanc", "", "", "", "", "", "", "the gap within the equations"});
        rows.push_back({"#leakag", "", "", "", "", "1", "-6", "leakage factor"});
        rows.push_back({"#lk-ide", "r", "", unit, "", "", "", "leakage factors"});
        rows.insert(rows.end(), extra.begin(), extra.end());
        return writeTable(data("idnt.dbf"), controlFields(), rows);
    }
    // The heads of the wells "lower" and "upper" at the end of the run (the
    // well table holds "upper" first).
    std::pair<double, double> wellHeads() const {
        const std::vector<std::vector<float>> records = hydrographs("peg");
        if (records.empty() || records.back().size() < 2) return {std::nan(""), std::nan("")};
        return {records.back()[1], records.back()[0]};
    }

  private:
    bool writeModel() const {
        bool ok = writeParameterTable(data("idntpar0.dbf"), "0", 1, 1, 2, kX0, kY0, 100.0, [](int, int, int mg) {
            Cell c;
            c.bottom = mg == 1 ? kLayerLower + kGap : 0.0;
            c.thickness = mg == 1 ? 10.0 : kLayerLower;
            c.kf = 1.0;
            c.kfExponent = -3;
            c.recharge = mg == 1 ? kLayerRecharge / 1e-9 : 0.0;
            c.head = kOuterHead;
            c.ne = 0.2;
            c.ns = 0.2;
            c.s0 = 1.0;
            c.s0Exponent = -12;
            return c;
        });
        ok &= writeTable(data("idntrast.dbf"), boundaryNodeFields(),
                         {{"out", "", "1", "1", "2", "3", "", "k", "", "", "", "", "", "1.00", "-4", "1.00",
                           "10000.00", "", "the outlet"}});
        ok &= writeTable(data("idntrabe.dbf"), boundaryValueFields(),
                         {{"out", "", "1", "1", "2", "20200101", "", "", fixed(kOuterHead, 3), ""}});
        std::vector<Row> wells;
        for (const auto& [name, mg] : {std::pair{"upper", 1}, std::pair{"lower", 2}})
            wells.push_back({name, "", fixed(kX0 + 50.0, 2), fixed(kY0 + 50.0, 2), "0", "1", "1", std::to_string(mg),
                             "0.0", "10.0", "2.0", "8.0", "aquifer", "1", "", ""});
        ok &= writeTable(data("idntpest.dbf"), observationWellFields(), wells);
        ok &= writeTable(data("idntzone.dbf"),
                         {{"LUPE", 'C', 2, 0}, {"IS", 'N', 4, 0}, {"JZ", 'N', 4, 0}, {"MG", 'N', 3, 0},
                          {"NAMLK", 'C', 12, 0}, {"COM", 'C', 10, 0}},
                         {{"", "1", "1", "1", "gap", ""}});
        return ok;
    }
};

class LeakageIdentification : public StoreOfTheTest {};

TEST_F(LeakageIdentification, TheFactorOfTheGapsLeakageIsRecovered) {
    const double trueFactor = 0.8;
    const auto [lower, upper] = layerHeads(trueFactor);
    ASSERT_GT(upper - layerHeads(1.0).second, 0.2) << "the factor shows";
    const fs::path root = fs::current_path() / ("identification-lk-" + std::to_string(::getpid()));
    const LayerProject ordinary(root / "ordinary");
    ASSERT_TRUE(ordinary.factor(trueFactor));
    ASSERT_TRUE(ordinary.readings(lower, upper));
    ASSERT_TRUE(ordinary.control("", {}));
    ASSERT_EQ(ordinary.run(), 0) << ordinary.console();
    const auto [hl, hu] = ordinary.wellHeads();
    EXPECT_NEAR(hl, lower, 1e-4) << ordinary.console();
    EXPECT_NEAR(hu, upper, 1e-4) << ordinary.console();

    const LayerProject fitted(root / "fitted");
    ASSERT_TRUE(fitted.factor(1.0));
    ASSERT_TRUE(fitted.readings(lower, upper));
    ASSERT_TRUE(fitted.control("do", stopRows("-3")));
    ASSERT_EQ(fitted.run(), 0) << fitted.console();
    const std::map<std::string, double> f = savedFactors(fitted.folder(), 2);
    ASSERT_EQ(f.count("gap"), 1u) << fitted.console();
    EXPECT_NEAR(f.at("gap"), trueFactor, 1e-3 * trueFactor) << fitted.console();
    // The first objective: the upper well's deviation of the factor 1 (the
    // lower well's is 0 at every factor), over N - 1 = 1.
    const double first = std::fabs(upper - layerHeads(1.0).second);
    EXPECT_NEAR(savedObjectives(root / "fitted").at(0), first, 1e-3 * first);
    if (!HasFailure()) fs::remove_all(root);
}

}  // namespace
