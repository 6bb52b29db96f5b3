// What a save of results keeps for the tool box beside the result arrays:
// the fault factor table and the particle positions, each read back from
// its array file; and the end-of-run text files of the head extremes and
// of the observation wells that could not be assigned.
#include <gtest/gtest.h>

#include <cstring>

#include <bit>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/initial_output.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "output_fixture.h"
#include "foundation/register/stepresults.h"

namespace {

class SavedStructure : public OutputFixture {
  protected:
    void SetUp() override {
        OutputFixture::SetUp();
        hydrographProject("test");
        std::filesystem::create_directories(tempDir() / "result");
        resetStepResults();
    }
    // Loads an array file; its name, dimensions and values (as reals).
    struct Loaded {
        std::string name;
        std::array<int32_t, 4> dims{};
        std::vector<float> values;
    };
    Loaded load(const std::filesystem::path& file, bool binary = true) {
        Loaded l;
        int32_t status = 0;
        if (binary) {
            MEMINB(l.name, file.string(), status);
        } else {
            MEMIN(l.name, file.string(), status);
        }
        EXPECT_EQ(status, 0) << file << output();
        l.name = FIXEDTEXT::trimRight(l.name);
        if (status != 0) return l;
        l.dims = dims(l.name);
        l.values = reals(l.name);
        return l;
    }
    std::filesystem::path save(const std::string& name) { return tempDir() / "save" / name; }
};

// ---------------------------------------------------------------------------
// Fault factors.

// Four elements: +x neighbours 0.5 and 1.0 with +y 1.0; +x 0.2 and 0.4;
// only -x/z faults beyond the +x and +y groups; no neighbours at all.
TEST_F(SavedStructure, FaultFactors) {
    const std::vector<float> pavsto = {0.5f, 1.0f, 1.0f, 0.2f, 0.4f, 1.0f, 1.0f, 0.3f, 1.0f};
    const std::vector<int32_t> pavindst = {1, 4, 6, 10};
    std::vector<int32_t> divindst(32, 0);
    auto neighbours = [&](int32_t e, int32_t nx, int32_t ny) {
        divindst[static_cast<size_t>(8 * (e - 1) + 1)] = nx;
        divindst[static_cast<size_t>(8 * (e - 1) + 2)] = ny;
    };
    neighbours(1, 2, 1);
    neighbours(2, 2, 0);
    neighbours(3, 1, 1);  // 0.3 lies in a further group
    const std::string file = (tempDir() / "save" / "perturbation").string();
    int32_t status = -1;
    OUTSTOXY(pavsto, divindst, pavindst, file, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_NE(output().find("successfully written"), std::string::npos);
    EXPECT_EQ(MEMNR("perturb"), 0);
    const Loaded l = load(file, false);
    EXPECT_EQ(l.name, "perturb");
    ASSERT_EQ(l.dims, (std::array<int32_t, 4>{2, 3, 0, 0}));
    EXPECT_EQ(std::bit_cast<int32_t>(l.values[0]), 1);
    EXPECT_EQ(std::bit_cast<int32_t>(l.values[1]), 2);
    EXPECT_EQ(l.values[2], 0.5f);  // x factors
    EXPECT_EQ(l.values[3], 0.4f);
    EXPECT_EQ(l.values[4], 1.0f);  // y factors
    EXPECT_EQ(l.values[5], 1.0f);
    // Without a factor other than 1.0: no file.
    std::filesystem::remove(file);
    OUTSTOXY(std::vector<float>(9, 1.0f), divindst, pavindst, file, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// ---------------------------------------------------------------------------
// Particle positions.

class SavedParticles : public SavedStructure {
  protected:
    void SetUp() override {
        SavedStructure::SetUp();
        // Two particles, three time marks.
        std::vector<double> points;
        for (int32_t m = 1; m <= 3; ++m)
            for (int32_t j = 1; j <= 2; ++j)
                for (double v : {102.0, 1000.0 + j, 2000.0 + m, 5.5, 86400.0 * (m + 13) + 3600.0})
                    points.push_back(v);
        doubles("walpoint", points, 5, 2, 3);
        writeReals("waltim", {1.0f, 2.0f, 3.0f, 10.0f, 20.0f, 30.0f}, 3, 2);
        std::vector<float> walk(10 * 4);
        for (size_t i = 0; i < walk.size(); ++i) walk[i] = static_cast<float>(i);
        writeReals("rwapoint", walk, 10, 4);
        MODEL_TIME.timeUnit = 4;
        INITIAL_OUTPUT = false;
        CURRENT_INTERVAL.t2 = 365.0f * 86400.0f;
    }
};

// No time mark reached (a random-walk run): the first mark's points in
// single precision and the particles of the random walk in use.
TEST_F(SavedParticles, NoTimeMarkReached) {
    PARTICLE_COUNTS.randomWalkParticles = 3;
    int32_t status = -1;
    OUTWALK(status);
    ASSERT_EQ(status, 0) << output();
    std::string name;
    MEMINB(name, save("wa365").string(), status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(FIXEDTEXT::trimRight(name), "walpoin");
    EXPECT_EQ(dims("walpoin"), (std::array<int32_t, 4>{5, 2, 0, 0}));
    // Single precision; the fifth value of a point carries the four bytes
    // of the integer volume of creation, as the particle record holds it.
    std::vector<float> points(10);
    MEMRDR(MEMNR("walpoin"), points, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(points[6], 1002.0f);
    int32_t origin = 0;
    std::memcpy(&origin, &points[4], 4);
    EXPECT_EQ(origin, 86400 * 14 + 3600);
    const Loaded walk = load(save("wr365"));
    EXPECT_EQ(walk.name, "rwapoin");
    EXPECT_EQ(walk.dims, (std::array<int32_t, 4>{10, 3, 0, 0}));
    EXPECT_EQ(walk.values.back(), 29.0f);
    EXPECT_FALSE(std::filesystem::exists(save("wt365")));
}

// Two time marks reached: single-precision points of both marks and the
// time-mark table; in a calendar model the day of each point.
TEST_F(SavedParticles, TimeMarksReached) {
    PARTICLE_COUNTS.timeMark = 2;
    int32_t status = -1;
    OUTWALK(status);
    ASSERT_EQ(status, 0) << output();
    Loaded p = load(save("wa365"));
    EXPECT_EQ(p.name, "walpoin");
    ASSERT_EQ(p.dims, (std::array<int32_t, 4>{5, 2, 2, 0}));
    EXPECT_EQ(p.values[10 + 2], 2002.0f);  // z of mark 2 ... y of mark 2, particle 1
    EXPECT_EQ(p.values[4], 86400.0f * 14 + 3600.0f);
    const Loaded marks = load(save("wt365"));
    EXPECT_EQ(marks.name, "waltimer");
    EXPECT_EQ(marks.dims, (std::array<int32_t, 4>{2, 2, 0, 0}));
    EXPECT_EQ(marks.values, (std::vector<float>{1.0f, 2.0f, 10.0f, 20.0f}));

    MODEL_TIME.timeUnit = 6;
    int32_t deleted = 0;
    MEMDEL(MEMNR("walpoin"), deleted);
    OUTWALK(status);
    ASSERT_EQ(status, 0) << output();
    std::string label;
    double number = 0.0;
    outputTimeLabel(CURRENT_INTERVAL.t2, label, number);
    p = load(save(timeFileName("wa", label)));
    std::string date(10, ' ');
    float first = 86400.0f * 14 + 3600.0f + 0.5f;
    GEODAT(date, first, 2);
    double day = 0.0;
    GEODAD(date, day, 1);
    EXPECT_EQ(p.values[4], static_cast<float>(day));
    EXPECT_EQ(std::fmod(day, 86400.0), 0.0);
}

// Labels of the file names, and the runs that save nothing.
TEST_F(SavedParticles, NamesAndNothingSaved) {
    // In time units the whole label, however long; in calendar time the
    // date as yyyymm.dd.
    MODEL_TIME.timeUnit = 1;
    EXPECT_EQ(timeFileName("wa", "1234567"), "wa1234567");
    EXPECT_EQ(timeFileName("wa", "31536000  "), "wa31536000");
    EXPECT_EQ(timeFileName("wt", "365"), "wt365");
    EXPECT_EQ(timeFolderName("1234567890123"), "db1234567890123");
    MODEL_TIME.timeUnit = 6;
    EXPECT_EQ(timeFileName("wa", "20240115"), "wa202401.15");
    EXPECT_EQ(timeFolderName("20240115  "), "db202401.15");
    MODEL_TIME.timeUnit = 4;
    // "dummy" as save folder, then no "walpoint".
    writeContent(tempDir() / "filname", "geoout   " + tempDir().string() + "\ngeosav   dummy\n");
    resetFilename();
    int32_t status = -1;
    OUTWALK(status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(std::filesystem::exists(save("wa365")));
    MEMDEL(MEMNR("walpoint"), status);
    OUTWALK(status);
    EXPECT_EQ(status, 0);
    // A missing random walk: the failure is passed up.
    hydrographProject("test");
    doubles("walpoint", std::vector<double>(10, 1.0), 5, 2, 1);
    MEMDEL(MEMNR("rwapoint"), status);
    OUTWALK(status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "outwalk");
}

// ---------------------------------------------------------------------------
// End-of-run files.

// Two windows, the second not used; three waters, the second without a
// value; hours and calendar dates.
TEST_F(SavedStructure, HeadExtremesFiles) {
    BOUNDARY_COUNTS.nl = 3;
    HeadExtremeWindow used, unused;
    used.start = 0.0f;
    used.end = 86400.0f;
    used.startLabel = FIXEDTEXT::fit("0", 10);
    used.endLabel = FIXEDTEXT::fit("86400", 10);
    HEAD_EXTREMES.allocate({used, unused});
    auto& a = HEAD_EXTREMES.at(1, 1);
    a.name = "S01";
    a.minimum = 95.123f;
    a.timeOfMinimum = 7200.0f;
    a.maximum = 97.5f;
    a.timeOfMaximum = 2.0e7f;
    auto& c = HEAD_EXTREMES.at(3, 1);
    c.name = "S03";
    c.minimum = c.maximum = 12.0f;
    MODEL_TIME.timeUnit = 3;
    int32_t status = -1;
    OUTHGWX(status);
    EXPECT_EQ(status, 0);
    const auto result = tempDir() / "result";
    EXPECT_EQ(fileContent(result / "hgwmin_0_86400.txt"), "  S01     95.12   7200.00\n  S03     12.00      0.00\n");
    // A time too wide for F10.2 takes fewer decimals after a blank.
    EXPECT_EQ(fileContent(result / "hgwmax_0_86400.txt"), "  S01     97.50  20000000\n  S03     12.00      0.00\n");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(result)) files += e.path().filename().string()[0] == 'h';
    EXPECT_EQ(files, 2);
    MODEL_TIME.timeUnit = 6;
    OUTHGWX(status);
    std::string date(10, ' ');
    float t = 7200.0f;
    GEODAT(date, t, 2);
    EXPECT_EQ(fileContent(result / "hgwmin_0_86400.txt").substr(0, 27), "  S01     95.12  " + date.substr(0, 10));
    // No time-window table: nothing.
    resetStepResults();
    std::filesystem::remove_all(result);
    std::filesystem::create_directories(result);
    OUTHGWX(status);
    EXPECT_TRUE(std::filesystem::is_empty(result));
}

// The wells that could not be assigned, in English and German; none
// flagged leaves an older file alone.
TEST_F(SavedStructure, UnassignedWells) {
    const auto file = tempDir() / "result" / "pest_warning.txt";
    writeContent(file, "older\n");
    int32_t status = -1;
    WRITEUNBOUND(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fileContent(file), "older\n");
    EXPECT_EQ(output().find("successfully"), std::string::npos);

    // The wells as their master records keep them for the run.
    MESSSTELLEN::ALLOCPEGSTAMM(3, status);
    for (int32_t j = 0; j < 3; ++j) MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(j)].name =
        FIXEDTEXT::fit("pegel " + std::to_string(j + 1), 16);
    UNASSIGNED_WELLS = {1, 0, 1};
    // Well 3 was assigned volume 2 (node 2 + the wells and waters).
    int32_t key1 = 0, key2 = 0, L = 0, a = 3, b = 4, c = 2, d = 5;
    INDEXPK(1, key1, L, a, b, c);
    INDEXPK(1, key2, L, d, a, c);
    writeInts("divizu", {key1, key2});
    BOUNDARY_NODES.a = 1;
    BOUNDARY_NODES.b = 1;
    MESSSTELLEN::PEGSTAMM.record[2].count = 2;
    MESSSTELLEN::PEGSTAMM.record[2].volumes = {2, 1, 0};
    std::string volume(14, ' ');
    GEONAG(4, volume, status);
    ASSERT_EQ(status, 0) << output();
    ASSERT_FALSE(FIXEDTEXT::isBlank(volume));
    WRITEUNBOUND(status);
    ASSERT_EQ(status, 0) << output();
    const std::string english = fileContent(file);
    EXPECT_EQ(english.substr(0, english.find('\n', english.find("Name"))),
              "Please double check the following observation wells for correct assignment\n\nName              "
              "Finite Volume");
    EXPECT_NE(english.find("pegel 1         "), std::string::npos);
    EXPECT_EQ(english.find("pegel 2"), std::string::npos);
    EXPECT_NE(english.find("pegel 3         " + std::string(3, ' ') + FIXEDTEXT::fit(volume, 14) + "\n"),
              std::string::npos)
        << english;
    EXPECT_NE(output().find("pest_warning.txt"), std::string::npos);
    INSTALL.language = 2;
    WRITEUNBOUND(status);
    const std::string german = fileContent(file);
    EXPECT_EQ(german.substr(0, german.find('\n')), "Bitte pr\xFC" "fen Sie die folgenden Messstellen bzgl. ihrer Zuordnung");
    EXPECT_NE(german.find("Name              Finites Volumen\n"), std::string::npos);
    EXPECT_EQ(german.substr(german.find("Volumen\n") + 8), english.substr(english.find("Volume\n") + 7));
}

}  // namespace
