// The end of the input phase for a restart or a fresh run, and the file copy
// of the input phase.
#include <bit>
#include <fstream>
#include <functional>

#include "foundation/register/boundary_counts.h"
#include "engine/input/change_list.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/running_store.h"
#include "tests/support/input_fixture.h"
#include "engine/input/input_walk.h"
#include "foundation/register/magnifiers.h"
#include "engine/input/mean_head.h"
#include "foundation/register/model_time.h"
#include "engine/input/output_masks.h"
#include "engine/input/subinp_readers.h"

namespace {

namespace fs = std::filesystem;

constexpr float kNone = -1.0e38f;

// A model of 4 x 3 x 2 cells with magnifier 2 (6 x 4 x 1 cells) defined and
// magnifiers 1 and 3 not, in days, restarting at day 5.
class RestartLoadTest : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        gridWithMagnifier(4, 3, 2, 3, 2, {1, 1, 1}, 6, 4, 1);
        WALK.largestCells = 24;
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.startTime = 5 * 86400.0;
        RUN.control.freshStart = false;
        fs::create_directories(saved(""));
        INSTALL.binaryArrayFiles = true;
    }
    // Writes a real array of rows x columns under its name as a dump of the
    // saved-run folder, as the result output does (the memory store's
    // array file); the array itself is deleted again.
    void dump(const std::string& file, const std::string& name, const std::vector<float>& values,
              int32_t rows = 0) {
        int32_t status = 0;
        int32_t index = 0;
        const int32_t count = static_cast<int32_t>(values.size());
        MEMDEF(name, 4, 4, rows == 0 ? count : rows, rows == 0 ? 0 : count / rows, 0, 0, index, status);
        MEMWTR(index, values, status);
        MEMOUT(name, saved(file).string(), status);
        MEMDEL(index, status);
        ASSERT_EQ(status, 0) << file;
    }
    // The saved run: five elements (two global cells, one of magnifier 2,
    // one of the undefined magnifier 3, one of the automatic refinement) with
    // five values per element, their heads and the mean heads.
    void savedRun() {
        dump("topology", "topology", {0,  1,    1,     1, 0,  //
                                      0,  4,    3,     2, 0,  //
                                      2,  5,    3,     1, 0,  //
                                      3,  1,    1,     1, 0,  //
                                      -1, 7.5f, 8.25f, 1, 0},
             5);
        dump("h_5", "sovh", {10, 11, 12, 13, 14});
        dump("hqu", "pavhqu", {1, 2, 3, 4, 5, 0.75f});
    }
    // The initial state as the input tables made it: heads of 99.
    void initialState() {
        int32_t status = 0;
        int32_t index = 0;
        MEMDEF("geoh", 4, 4, 4, 3, 2, 0, index, status);
        MEMWTR(index, std::vector<float>(24, 99.0f), status);
        ASSERT_EQ(status, 0);
    }
    int32_t restart() {
        ERRORLOGMOD::reset();
        console_.clear();
        int32_t status = 0;
        RESTARTORFRESHSTART(status);
        return status;
    }
    static std::vector<float> reals(const std::string& name) {
        int32_t status = 0;
        return namedReals(name, status);
    }
};

std::string bytes(size_t n, char seed) {
    std::string s(n, ' ');
    for (size_t k = 0; k < n; ++k) s[k] = static_cast<char>(seed + k % 23);
    return s;
}

TEST_F(RestartLoadTest, FileCopyReplacesTheTargetWhole) {
    struct Case {
        const char* what;
        size_t source;
        size_t oldTarget;  // 0: no target before
    };
    const Case cases[] = {
        {"empty source", 0, 0},
        {"one record of 512 bytes", 512, 0},
        {"1000 bytes in six records", 1000, 0},
        {"onto a longer target", 300, 5000},
        {"onto a shorter target", 3000, 10},
    };
    for (const Case& c : cases) {
        const std::string content = bytes(c.source, 'a');
        writeContent(data("source.bin"), content);
        fs::remove(data("target.bin"));
        if (c.oldTarget > 0) writeContent(data("target.bin"), bytes(c.oldTarget, 'A'));
        int32_t status = 0;
        INPCOPY(data("source.bin").string(), data("target.bin").string(), status);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(fileContent(data("target.bin")), content) << c.what;
        EXPECT_EQ(fileContent(data("source.bin")), content) << c.what;
    }
}

TEST_F(RestartLoadTest, FileCopyFailures) {
    writeContent(data("target.bin"), "old");
    int32_t status = 0;
    INPCOPY(data("none.bin").string(), data("target.bin").string(), status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("I/O-error during read:"), std::string::npos) << output();
    EXPECT_EQ(traceback(), "GEOCOPY|INPCOPY|");
    EXPECT_EQ(fileContent(data("target.bin")), "old");

    ERRORLOGMOD::reset();
    console_.clear();
    writeContent(data("source.bin"), "new");
    INPCOPY(data("source.bin").string(), (project_ / "nofolder" / "target.bin").string(), status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("I/O-error during write:"), std::string::npos) << output();
    EXPECT_EQ(traceback(), "GEOCOPY|INPCOPY|");
}

TEST_F(RestartLoadTest, SavedStateReplacesTheInitialState) {
    initialState();
    savedRun();
    // A head change of the restart time for the global cell (2, 2, 1); one
    // of another time and one without a head change nothing.
    auto change = [](float time, int32_t column, float head) {
        ChangeRecord r;
        r.time = time;
        int32_t magnifier = 0;
        int32_t row = 2;
        int32_t layer = 1;
        INDEXPK(1, r.key, magnifier, column, row, layer);
        r.h = head;
        return r;
    };
    CHANGE_LIST.allocated = true;
    CHANGE_LIST.records = {change(432000.0f, 2, 12.5f), change(86400.0f, 3, 7.0f),
                           change(432000.0f, 4, kNone)};
    EXPECT_EQ(restart(), 0) << output();
    std::vector<float> heads(24, kNone);
    heads[0] = 10.0f;          // (1, 1, 1)
    heads[23] = 11.0f;         // (4, 3, 2)
    heads[1 + 4 * 1] = 12.5f;  // (2, 2, 1) from the change list
    EXPECT_EQ(reals("geoh"), heads);
    // Magnifier 2: its element at (5, 3, 1), the rest without a value.
    std::vector<float> magnifier(24, kNone);
    magnifier[4 + 6 * 2] = 12.0f;
    EXPECT_EQ(reals(gridArrayName("geoh", 2)), magnifier);
    EXPECT_EQ(MEMNR(gridArrayName("geoh", 3)), 0);
    EXPECT_EQ(MEMNR(gridArrayName("geoh", 1)), 0);
    // The cell of the automatic refinement with its saved position.
    EXPECT_EQ(reals("lnvh"), (std::vector<float>{7.5f, 8.25f, 14.0f}));
    // The mean heads and their weight.
    EXPECT_FLOAT_EQ(reals("geohqu")[23], 2.0f);
    EXPECT_TRUE(MEAN_HEAD.loaded);
    EXPECT_FLOAT_EQ(MEAN_HEAD.weight, 0.75f);
    // Kinds without a dump are passed over; the dumps' arrays are gone.
    for (const char* name : {"geohmin", "geohmax", "geoqgqu", "sovh", "pavhqu", "topology"})
        EXPECT_EQ(MEMNR(name), 0) << name;
    // The one warning: the saved run kept no hydrograph files, so that the
    // restart starts them anew.
    EXPECT_EQ(occurrences("Warning"), 1u) << output();
    EXPECT_NE(output().find("save/gangline.inf"), std::string::npos) << output();
}

TEST_F(RestartLoadTest, DamagedOrForeignDumpsLeaveTheInitialState) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* message;
        const char* traceback;
    };
    const Case cases[] = {
        {"heads missing", [this] { fs::remove(saved("h_5")); }, "I/O-error during read:", "INPLOD|"},
        {"heads holding another array",
         [this] {
             dump("h_5", "geokf", {10, 11, 12, 13, 14});
         },
         "does not hold the expected array pavha", "INPLODI|INPLOD|"},
        {"topology holding another array",
         [this] { dump("topology", "geoz", std::vector<float>(20, 1.0f), 4); },
         "does not hold the expected array topology", "INPLODI|INPLOD|"},
        {"heads cut short", [this] { writeContent(saved("h_5"), fileContent(saved("h_5")).substr(0, 1030)); },
         "Message 3169 in REFOPN", "MEMINB|MEMIN|INPLODI|INPLOD|"},
        {"heads with a damaged header (its type letter, column 12, packed in the header record's words)",
         [this] {
             std::string bytes = fileContent(saved("h_5"));
             bytes[8 + 11 / 4 * 4 + 3 - 11 % 4] = 'x';
             writeContent(saved("h_5"), bytes);
         },
         "its type letter is unknown", "MEMINNAM|INPLODI|INPLOD|"},
        {"fewer heads than elements",
         [this] {
             dump("h_5", "sovh", {10, 11, 12});
         },
         "Dimensions have been changed.", "INPLODI|INPLOD|"},
        {"more elements than cells",
         [this] { dump("topology", "topology", std::vector<float>(4 * 60, 0.0f), 4); },
         "Dimensions have been changed.", "INPLODI|INPLOD|"},
        {"a saved cell beyond the heads array",
         [this] {
             int32_t status = 0;
             MEMDEL(MEMNR("geoh"), status);
             int32_t index = 0;
             MEMDEF("geoh", 4, 4, 4, 3, 1, 0, index, status);
             MEMWTR(index, std::vector<float>(12, 99.0f), status);
         },
         "Dimensions have been changed.", "INPLODI|INPLOD|"},
        {"a foreign dump of a kind read before the heads",
         [this] {
             dump("hmin", "geoh", {1, 2, 3, 4, 5});
         },
         "does not hold the expected array pavhmin", "INPLODI|INPLOD|"},
        {"a damaged dump of a kind read after the heads",
         [this] {
             RUN.control.transport.nrho = 1;
             writeContent(saved("r15"), "* this is no array\n");
         },
         "does not hold the expected array pavrh1", "INPLODI|INPLOD|"},
    };
    for (const Case& c : cases) {
        for (const auto& e : fs::directory_iterator(saved(""))) fs::remove(e.path());
        for (const char* name : {"geoh", "geokf", "geoz"}) {
            int32_t s = 0;
            if (MEMNR(name) != 0) MEMDEL(MEMNR(name), s);
        }
        RUN.control.transport.nrho = 0;
        initialState();
        savedRun();
        c.spoil();
        // Live arrays that the foreign dumps hold.
        const std::vector<float> kf = {1, 2, 3};
        int32_t index = 0;
        int32_t s = 0;
        MEMDEF("geokf", 4, 4, 3, 0, 0, 0, index, s);
        MEMWTR(index, kf, s);
        MEMDEF("geoz", 4, 4, 3, 0, 0, 0, index, s);
        MEMWTR(index, kf, s);
        const std::vector<float> before = reals("geoh");
        const int32_t depth = AREA::state().depth;
        EXPECT_GT(restart(), 0) << c.what;
        EXPECT_NE(output().find(c.message), std::string::npos) << c.what << output();
        EXPECT_EQ(traceback(), c.traceback) << c.what;
        // Nothing of the saved state arrived, nothing was replaced.
        EXPECT_EQ(reals("geoh"), before) << c.what;
        EXPECT_EQ(reals("geokf"), kf) << c.what;
        EXPECT_EQ(reals("geoz"), kf) << c.what;
        EXPECT_FALSE(MEAN_HEAD.loaded) << c.what;
        for (const char* name : {"geohqu", "lnvh", "sovh", "pavhqu", "topology", "georh1"})
            EXPECT_EQ(MEMNR(name), 0) << c.what << " " << name;
        EXPECT_EQ(MEMNR(gridArrayName("geoh", 2)), 0) << c.what;
        // The work area has given back the block of the load.
        EXPECT_EQ(AREA::state().depth, depth) << c.what;
    }
}

TEST_F(RestartLoadTest, ComponentsDensitiesAndStorage) {
    savedRun();
    RUN.control.transport.nrho = 3;
    dump("ds5", "trads", {1, 1, 1, 1, 1});
    dump("r_5", "trarho", {1000, 1001, 1002, 1003, 1004});
    dump("r15", "trarh1", {1, 2, 3, 4, 5});
    dump("r25", "pavrh2", {2, 2, 2, 2, 2});
    dump("r35", "trarh3", {3, 3, 3, 3, 3});
    dump("rp5", "trarh3", {4, 4, 4, 4, 4});
    dump("s15", "trarhos1", {5, 5, 5, 5, 5});
    dump("s25", "trarhos2", {6, 6, 6, 6, 6});
    struct Case {
        const char* what;
        bool phreeqc;
        int32_t tracer;
        float third;  // value of component 3 at (1, 1, 1)
        bool densities;
    };
    const Case cases[] = {
        {"density run", false, 0, 3.0f, true},
        {"with PHREEQC the last component is the PHREEQC result", true, 0, 4.0f, true},
        {"tracer run without densities", false, 1, 3.0f, false},
    };
    for (const Case& c : cases) {
        RUN.control.transport.phreeqc = c.phreeqc;
        RUN.control.transport.tracer = c.tracer;
        for (const char* name : {"georho", "georh3"}) {
            int32_t s = 0;
            if (MEMNR(name) != 0) MEMDEL(MEMNR(name), s);
        }
        EXPECT_EQ(restart(), 0) << c.what << output();
        EXPECT_FLOAT_EQ(reals("georh1")[23], 2.0f) << c.what;
        EXPECT_FLOAT_EQ(reals("georh2")[0], 2.0f) << c.what;
        EXPECT_FLOAT_EQ(reals("georh3")[0], c.third) << c.what;
        EXPECT_FLOAT_EQ(reals("geors2")[0], 6.0f) << c.what;
        EXPECT_FLOAT_EQ(reals("geods")[0], 1.0f) << c.what;
        EXPECT_EQ(MEMNR("georho") != 0, c.densities) << c.what;
        // The third storage term was not saved, nor were hydrograph files:
        // the restart is incomplete.
        EXPECT_EQ(occurrences("Restart is incomplete"), 2u) << c.what;
        EXPECT_NE(output().find("save/s35"), std::string::npos) << c.what;
        EXPECT_EQ(MEMNR("geors3"), 0) << c.what;
    }
}

TEST_F(RestartLoadTest, ArraysUnderTheirOwnNamesAndPitLakes) {
    savedRun();
    int32_t status = 0;
    int32_t index = 0;
    MEMDEF("gwvert", 4, 4, 1, 0, 0, 0, index, status);
    RUN.control.grimexFirst = true;
    dump("ve5", "vermosp", {1, 2});
    dump("ws5", "sovwsag", {3, 4});
    // Boundaries: one single condition, one well, two residual pit lakes.
    BOUNDARY_COUNTS = {1, 1, 2, 0};
    MEMDEF("georbn", 1, 12, 4, 0, 0, 0, index, status);
    const char* names[] = {"SIN  1  1 1", "WEL", "LKA", "LKB"};
    for (int32_t j = 1; j <= 4; ++j) MEMWC1(index, names[j - 1], j, j, status);
    MEMDEF("geobgh", 4, 4, 3, 0, 0, 0, index, status);
    MEMWTR(index, std::vector<float>{5.0f, 20.0f, 30.0f}, status);
    // Columns of the gauge records: a well, the lake LKB at 33.5 and a lake
    // that is no boundary.
    auto packed = [](const char* text) {
        std::array<int32_t, 1> w{};
        MOVCTI(text, w, 4);
        return std::bit_cast<float>(w[0]);
    };
    dump("is5", "isosave",
         {1, 100.0f, 200.0f, 7.0f,  //
          1, -1e38f, packed("LKB "), 33.5f, 1, -1.1e38f, packed("LKX "), 9.0f},
         4);
    EXPECT_EQ(restart(), 0) << output();
    EXPECT_EQ(reals("vermosp"), (std::vector<float>{1, 2}));
    EXPECT_EQ(reals("sovwsag"), (std::vector<float>{3, 4}));
    EXPECT_EQ(reals("georanf"), (std::vector<float>{20.0f, 33.5f}));
    EXPECT_GT(MEMNR("isosave"), 0);
    // Without saved hydrographs the lakes start at these levels.
    EXPECT_EQ(reals("geobgh"), (std::vector<float>{5.0f, 20.0f, 33.5f}));
}

TEST_F(RestartLoadTest, PitLakesWithoutSavedLevelsAsk) {
    savedRun();
    BOUNDARY_COUNTS = {0, 0, 1, 0};
    struct Case {
        const char* answer;
        bool unattended;
        bool goesOn;
    };
    const Case cases[] = {{"n\n", false, false}, {"y\n", false, true}, {"", true, true}};
    for (const Case& c : cases) {
        RUN.unattended = c.unattended;
        console_.feed(c.answer);
        const int32_t status = restart();
        EXPECT_NE(output().find("VELDRA cannot read the hydrographs"), std::string::npos) << c.answer;
        EXPECT_EQ(status == 0, c.goesOn) << c.answer << output();
        EXPECT_EQ(output().find("User abort to secure the saved hydrographs") != std::string::npos, !c.goesOn)
            << c.answer;
    }
}

TEST_F(RestartLoadTest, FreshRunRemovesExactlyTheSavedFilesOfItsStart) {
    RUN.control.freshStart = true;
    const std::vector<std::string> named = {
        "topology",     "h_5",          "r15",          "r25",          "r35",          "r45",
        "r55",          "r65",          "r75",          "r85",          "r95",          "ra5",
        "rb5",          "rc5",          "rd5",          "re5",          "rf5",          "rp5",
        "to5",          "fvindex",      "hmin",         "hmax",         "hqu",          "qgqu",
        "gangline.bgn", "gangline.bib", "gangline.big", "gangline.bil", "gangline.eig", "gangline.hra",
        "gangline.inf", "gangline.nam", "gangline.peg", "gangline.pem", "gangline.peq", "gangline.qfl",
        "gangline.qgr", "gangline.qra", "gangline.tim"};
    const std::vector<std::string> kept = {"h_6",          "h_5x",         "s15",       "r_5",
                                           "topology.bak", "gangline.xyz", "pident.geo"};
    auto prepare = [&]() {
        for (const auto& e : fs::directory_iterator(saved(""))) fs::remove_all(e.path());
        for (const auto& n : named) writeContent(saved(n), "x");
        for (const auto& n : kept) writeContent(saved(n), "x");
        // A folder of a deleted name stays; a link of a deleted name goes,
        // the file it points to outside the folder stays.
        fs::remove(saved("hmin"));
        fs::create_directory(saved("hmin"));
        writeContent(data("outside"), "keep");
        fs::remove(saved("hmax"));
        fs::create_symlink(data("outside"), saved("hmax"));
    };
    auto entries = [&]() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(saved(""))) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Without a save mask, or with save times, nothing is deleted.
    prepare();
    const std::vector<std::string> all = entries();
    EXPECT_EQ(restart(), 0);
    EXPECT_EQ(entries(), all);
    SAVE_MASK.allocated = true;
    int32_t index = 0;
    int32_t status = 0;
    MEMDEF("geosav", 4, 4, 1, 0, 0, 0, index, status);
    EXPECT_EQ(restart(), 0);
    EXPECT_EQ(entries(), all);
    MEMDEL(index, status);
    // With a save mask the saved files of its start go; the hydrographs and
    // the running extremes of the run before stay until the run's store goes
    // in place at its end, which removes those the run did not write.
    EXPECT_EQ(restart(), 0) << output();
    std::vector<std::string> stored(named.begin() + 20, named.end());
    std::vector<std::string> left = kept;
    left.insert(left.end(), stored.begin(), stored.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(entries(), left);
    std::string failed;
    ASSERT_TRUE(RUNNINGSTORE::open(saved(""), false, failed)) << failed;
    writeContent(RUNNINGSTORE::folder() + "hqu", "new");
    std::vector<std::string> placed;
    ASSERT_TRUE(RUNNINGSTORE::place(saved(""), placed, failed)) << failed;
    EXPECT_EQ(placed, std::vector<std::string>{saved("hqu")});
    left = kept;
    left.push_back("hmin");
    left.push_back("hqu");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(entries(), left);
    EXPECT_EQ(fileContent(saved("hqu")), "new");
    EXPECT_EQ(fileContent(data("outside")), "keep");
    EXPECT_EQ(output(), "");
    // A calendar run labels its files by its start date.
    prepare();
    MODEL_TIME.timeUnit = 6;
    MODEL_TIME.startTime = 0.0;
    std::string date = "15.03.2010";
    GEODAD(date, MODEL_REFERENCE_DATE, 1);
    writeContent(saved("h_201003.15"), "x");
    writeContent(saved("to201003.15"), "x");
    EXPECT_EQ(restart(), 0);
    EXPECT_FALSE(fs::exists(saved("h_201003.15")));
    EXPECT_FALSE(fs::exists(saved("to201003.15")));
    EXPECT_TRUE(fs::exists(saved("h_5")));
}

TEST_F(RestartLoadTest, RestartOfAWholeInputPhase) {
    // The project's control data set restarts at day 5 from a run saved by
    // the memory store; the input phase ends with the saved heads in place.
    projecttest::writeDimensions(data("demodime.dbf"), 4, 3, 2);
    savedRun();
    MODEL_TIME = ModelTime{};
    // No grid tables: the heads come from the saved run.
    const int32_t status = runInput({{"#zeitei", "", "", "d"}, {"#restar", "", "", "", "", "5"}}, false);
    EXPECT_EQ(status, 0) << output();
    const std::vector<float> heads = reals("geoh");
    ASSERT_EQ(heads.size(), 24u);
    EXPECT_FLOAT_EQ(heads[0], 10.0f);
    EXPECT_FLOAT_EQ(heads[23], 11.0f);
    EXPECT_FLOAT_EQ(heads[1], kNone);
}

}  // namespace
