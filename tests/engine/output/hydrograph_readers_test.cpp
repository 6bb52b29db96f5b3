// The hydrograph work arrays and the readers of the hydrograph files, on the
// files that the run's writer made: the series read back equal the records,
// the continuation at a restart loads the restart time's values, and a
// damaged family is refused with its message before anything is read.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "engine/output/dbgangwt.h"
#include "engine/output/diaprint.h"
#include "hydrograph_fixture.h"
#include "engine/input/inpgang.h"
#include "engine/input/inpgang_internal.h"
#include "foundation/store/memalloc.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"

namespace {

class HydrographReaders : public HydrographFixture {
  protected:
    void SetUp() override {
        HydrographFixture::SetUp();
        BOUNDARY_COUNTS.nfe = F;
        BOUNDARY_COUNTS.balanceClasses = P;
    }
    static int32_t bitsOf(float v) { return std::bit_cast<int32_t>(v); }
    std::array<int32_t, 4> shape(const std::string& name) { return dims(name); }

    // Changes word w (1-based) of the header file.
    void setHeaderWord(int32_t w, int32_t value) {
        std::fstream f(file("inf"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4 * (w - 1));
        f.write(reinterpret_cast<const char*>(&value), 4);
    }
    void truncate(const std::string& extension, uintmax_t bytes) { std::filesystem::resize_file(file(extension), bytes); }

    // Reads the run's files; the read flag.
    bool readSeries(int32_t& status) {
        bool read = false;
        OUTGNGRD(read, status);
        return read;
    }
    // Whether message number of section INPUT was shown.
    bool shown(int32_t number) {
        char head[32];
        std::snprintf(head, sizeof head, "Message %4d in INPUT", number);
        return output().find(head) != std::string::npos;
    }
    bool allocatedNothing() {
        return !GANGDATA::HRASAV.allocated && !GANGDATA::QRASAV.allocated && !GANGDATA::PEGSAV.allocated &&
               MEMNR("geoeigt") == 0;
    }
};

// The set-up defines the arrays in the shapes the writer stores, every value
// the no-value mark.
TEST_F(HydrographReaders, WorkArraysForTheModel) {
    for (const char* name : {"geoh96", "geoq96", "geoqfl", "geoeig96", "geobil96", "geobib96", "geobig03",
                             "geopem96", "geoqgr"}) {
        int32_t status = 0;
        MEMDEL(MEMNR(name), status);
    }
    int32_t status = -1;
    INPGNGDF(status);
    ASSERT_EQ(status, 0) << output();
    using S = std::array<int32_t, 4>;
    EXPECT_EQ(shape("geoh96"), (S{N, 2, 0, 0}));
    EXPECT_EQ(shape("geoq96"), (S{N, 2, 0, 0}));
    EXPECT_EQ(shape("geoqfl"), (S{F, 2, 0, 0}));
    EXPECT_EQ(shape("geoqgr"), (S{G, 2, 0, 0}));
    EXPECT_EQ(shape("geoeig96"), (S{N, C, 2, 0}));
    EXPECT_EQ(shape("geobib96"), (S{C + 1, K, 2, 0}));
    EXPECT_EQ(shape("geobil96"), (S{6, A + 1, 2, 0}));
    EXPECT_EQ(shape("geobig03"), (S{bigRows, L, 2, 0}));
    EXPECT_EQ(shape("geopem96"), (S{M, 2, C, 2}));
    EXPECT_EQ(GANGDATA::STATE.areasPlusOne, A + 1);
    for (float v : reals("geoh96")) EXPECT_EQ(bitsOf(v), static_cast<int32_t>(0xFE967699u));
    for (double v : doubleValues("geobig03")) EXPECT_EQ(v, -1.0e38);
    EXPECT_EQ(MESSSTELLEN::GEOPEG96.wells, M);
    // The writer runs on the arrays as they were set up.
    start();
    ASSERT_EQ(run(), 0) << output();
    EXPECT_EQ(bitsOf(record4("hra", 3)[0]), bitsOf(head(1, 3)));
}

TEST_F(HydrographReaders, WithoutSeriesAndWells) {
    BOUNDARY_COUNTS = BoundaryCounts{};
    MESSSTELLEN::reset();
    GANGDATA::reset();
    for (const char* name : {"geoh96", "geoq96", "geoqfl", "geobil96", "geobln"}) {
        int32_t status = 0;
        MEMDEL(MEMNR(name), status);
    }
    int32_t status = -1;
    INPGNGDF(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(MEMNR("geoh96"), 0);
    EXPECT_EQ(MEMNR("geoqfl"), 0);
    EXPECT_EQ(shape("geobil96"), (std::array<int32_t, 4>{6, 1, 2, 0}));
    EXPECT_FALSE(MESSSTELLEN::GEOPEG96.allocated);
    EXPECT_FALSE(GANGDATA::STATE.wellDischarge);
}

// The well discharge switch: a protection target that names the series of
// a boundary condition, a well (the last one too) or a river counts; a
// water, "schutzziel" and a blank text do not.
TEST_F(HydrographReaders, WellDischargeSwitch) {
    names("georbn", {"rnd  1  1 1", "rnd  2  1 1", "br1", "see", "flu"}, 12);
    const struct {
        std::string target;
        bool on;
    } cases[] = {{"rnd  2  1 1", true}, {"br1", true},       {"see", false},
                 {"flu", true},         {"schutzziel", false}, {"", false}, {"nothing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        GANGDATA::reset();
        MESSSTELLEN::GEOPEQ96 = MESSSTELLEN::GaugePlanes{};
        MESSSTELLEN::MESSORT.record[0].namkop = FIXEDTEXT::fit(c.target, 12);
        int32_t status = -1;
        INPGNGDF(status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(GANGDATA::STATE.wellDischarge, c.on);
        EXPECT_EQ(MESSSTELLEN::GEOPEQ96.allocated, c.on);
    }
}

// Every series read back equals the records of the files.
TEST_F(HydrographReaders, ReadsTheRunsFiles) {
    ASSERT_EQ(run(), 0) << output();
    int32_t status = -1;
    ASSERT_TRUE(readSeries(status)) << output();
    ASSERT_EQ(status, 0) << output();
    ASSERT_EQ(GANGDATA::HRASAV.extent[1], 4);
    for (int32_t t = 1; t <= 4; ++t) {
        SCOPED_TRACE(t);
        const auto hra = record4("hra", t), qra = record4("qra", t), eig = record4("eig", t);
        const auto peg = record4("peg", t), peq = record4("peq", t), pem = record4("pem", t);
        const auto eigt = reals("geoeigt");
        for (int32_t i = 1; i <= N; ++i) {
            EXPECT_EQ(bitsOf(GANGDATA::HRASAV.at(i, t)), bitsOf(hra[static_cast<size_t>(i - 1)]));
            EXPECT_EQ(bitsOf(GANGDATA::QRASAV.at(i, t)), bitsOf(qra[static_cast<size_t>(i - 1)]));
            EXPECT_EQ(bitsOf(eigt[static_cast<size_t>(i - 1 + N * (t - 1))]), bitsOf(eig[static_cast<size_t>(i - 1)]));
        }
        for (int32_t j = 1; j <= M; ++j)
            for (int32_t v = 1; v <= 2; ++v) {
                const size_t p = static_cast<size_t>(j - 1 + M * (v - 1));
                EXPECT_EQ(GANGDATA::PEGSAV.at(j, v, t), peg[p]);
                EXPECT_EQ(GANGDATA::PEQSAV.at(j, v, t), peq[p]);
                EXPECT_EQ(GANGDATA::PEMSAV.at(j, v, 1, t), pem[p]);
            }
        const auto bil = record8("bil", t), bib = record8("bib", t);
        const auto bir = doubleValues("geobir"), bik = doubleValues("geobik");
        for (size_t p = 0; p < bil.size(); ++p) EXPECT_EQ(bir[p + bil.size() * static_cast<size_t>(t - 1)], bil[p]);
        for (size_t p = 0; p < bib.size(); ++p) EXPECT_EQ(bik[p + bib.size() * static_cast<size_t>(t - 1)], bib[p]);
    }
    EXPECT_EQ(dims("geobir"), (std::array<int32_t, 4>{6, A + 1, 4, 0}));
    // A second read without the release fails at the allocation; after it
    // everything is released and can be read again.
    readSeries(status);
    EXPECT_GT(status, 0);
    OUTGNGD(status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(allocatedNothing());
    EXPECT_NE(MEMNR("geobik"), 0);
    EXPECT_TRUE(readSeries(status));
    EXPECT_EQ(status, 0);
}

// From the run's files to the console listing: the heads the writer stored
// for the lake "see" at the latest output time are the ones listed.
TEST_F(HydrographReaders, ConsoleListingFromTheRunsFiles) {
    ASSERT_EQ(run(), 0) << output();
    int32_t status = -1;
    ASSERT_TRUE(readSeries(status)) << output();
    ASSERT_EQ(status, 0) << output();
    const auto hra = record4("hra", 4);
    ASSERT_GT(hra[3], 1.0f);  // a head, not the no-value mark
    console_.feed("1\n\n0\n");
    console_.clear();
    DIPRTG(status);
    ASSERT_EQ(status, 0) << output();
    const std::string out = output();
    const size_t row = out.find("\n see");
    ASSERT_NE(row, std::string::npos) << out;
    const std::string line = out.substr(row + 1, out.find('\n', row + 1) - row - 1);
    // Four output times: the latest is column 4, its cell in positions 45-52
    // (characters 3-10 of the value as F10.2).
    char cell[32];
    std::snprintf(cell, sizeof cell, "%10.2f", static_cast<double>(hra[3]));
    ASSERT_GE(line.size(), 53u) << line;
    EXPECT_EQ(line.substr(45, 8), std::string(cell).substr(2, 8)) << out;
    OUTGNGD(status);
}

// From the run's files to the hydrograph tables: the observation wells'
// series read back and written as the table of the observation wells, one
// record per well and stored output time, read back by shapelib.
TEST_F(HydrographReaders, HydrographTableFromTheRunsFiles) {
    ASSERT_EQ(run(), 0) << output();
    int32_t key = 0, L = 0, is = 2, jz = 3, mg = 1;
    INDEXPK(1, key, L, is, jz, mg);
    writeInts("divizu", {key});
    for (auto& r : MESSSTELLEN::PEGSTAMM.record) {
        r.count = 1;
        r.volumes[0] = 1;
    }
    names("ganglinv", {"", ""}, 40);
    writeReals("pegbewer", std::vector<float>(M * rows, static_cast<float>(' ')), M, rows);
    MODEL_TIME.hydrographExport = 1;
    int32_t status = -1;
    READPEGGANG(tempDir().string(), 4, status);
    ASSERT_EQ(status, 0) << output();
    DBGANGWTALL(status);
    ASSERT_EQ(status, 0) << output();
    DBFHandle dbf = DBFOpen((tempDir() / "result" / "testmess.dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), M * 4);
    const int hb = DBFGetFieldIndex(dbf, "HB"), zeit = DBFGetFieldIndex(dbf, "ZEIT");
    for (int32_t j = 1; j <= M; ++j)
        for (int32_t t = 1; t <= 4; ++t) {
            const int r = (j - 1) * 4 + t - 1;
            const float h = record4("peg", t)[static_cast<size_t>(j - 1)];
            EXPECT_EQ(DBFReadIntegerAttribute(dbf, r, zeit), 10 * (t - 1)) << r;
            if (std::fabs(h) < 1.0e37f) {
                EXPECT_NEAR(DBFReadDoubleAttribute(dbf, r, hb), h, 0.005) << r;
            } else {
                EXPECT_TRUE(DBFIsAttributeNULL(dbf, r, hb)) << r;
            }
        }
    DBFClose(dbf);
}

// Files that are not read: none in the save folder, an older header of 16
// words, a header without the continuation mark.
TEST_F(HydrographReaders, FilesThatAreNotRead) {
    int32_t status = -1;
    EXPECT_FALSE(readSeries(status));
    EXPECT_EQ(status, 0);
    ASSERT_EQ(run(), 0) << output();
    setHeaderWord(17, 0);
    EXPECT_FALSE(readSeries(status));
    EXPECT_EQ(status, 0);
    truncate("inf", 64);
    EXPECT_FALSE(readSeries(status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(allocatedNothing());
}

// A damaged family: a file cut in the middle of a record, a count beyond
// the files' size, a negative count, a buffer beyond the work area. Each
// gets its message and status (the last a read flag of false) and nothing
// is read past the end of a file.
TEST_F(HydrographReaders, DamagedFamilies) {
    ASSERT_EQ(run(), 0) << output();
    const std::string inf = fileContent(file("inf")), hra = fileContent(file("hra"));
    auto restore = [&] {
        writeContent(file("inf"), inf);
        writeContent(file("hra"), hra);
        int32_t ignored = 0;
        OUTGNGD(ignored);
        clearOutput();
    };
    int32_t status = 0;
    truncate("hra", 4 * N * 3 + 6);
    EXPECT_FALSE(readSeries(status));
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("I/O-Error file:"), std::string::npos);
    EXPECT_NE(output().find("gangline.hra"), std::string::npos);
    EXPECT_FALSE(GANGDATA::HRASAV.allocated);
    const auto names = traceback();
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"inpgangr", "inpgang", "outgngrd"}));

    restore();
    setHeaderWord(4, 100);  // more output times than the files hold
    EXPECT_FALSE(readSeries(status));
    EXPECT_GT(status, 0);
    EXPECT_FALSE(GANGDATA::HRASAV.allocated);

    restore();
    setHeaderWord(1, 1000);  // more series than a record holds
    EXPECT_FALSE(readSeries(status));
    EXPECT_GT(status, 0);

    restore();
    setHeaderWord(11, -1);
    EXPECT_FALSE(readSeries(status));
    EXPECT_GT(status, 0);

    restore();
    // A buffer beyond the work area, which cannot grow.
    setHeaderWord(4, 1 << 28);
    MEMALLOCMOD::state().forcedStatus = MEMALLOCMOD::kStatusNoMemory;
    const bool read = readSeries(status);
    MEMALLOCMOD::state().forcedStatus = 0;
    EXPECT_FALSE(read);
    EXPECT_EQ(status, 0) << output();
    EXPECT_NE(output().find("MBytes are missing"), std::string::npos);
    EXPECT_TRUE(allocatedNothing());
}

// Header counts near 2^31 (as a damaged or foreign gangline.inf holds them)
// form no product that overflows: the family is refused with the reader's
// message before a buffer is sized or a file read, and no file changes.
TEST_F(HydrographReaders, HeaderCountsNear2To31AreRefusedBeforeAnyProduct) {
    ASSERT_EQ(run(), 0) << output();
    ERRORLOGMOD::state().noRepeats = true;  // every refusal shown in full
    const std::string inf = fileContent(file("inf"));
    const std::vector<std::string> others = {"hra", "qra", "nam", "tim", "peg", "bil"};
    std::vector<std::string> before;
    for (const std::string& e : others) before.push_back(fileContent(file(e)));
    constexpr int32_t kHuge = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> words;  // (1-based word, value)
    };
    const Case cases[] = {
        {"components, values and wells", {{2, kHuge}, {3, kHuge}, {11, kHuge}}},
        {"series and components", {{1, kHuge}, {2, kHuge}}},
        {"components and keys", {{2, kHuge}, {12, kHuge}}},
        {"output times", {{4, kHuge}}},
        {"balance areas", {{7, kHuge}}},
    };
    for (const Case& c : cases) {
        writeContent(file("inf"), inf);
        for (const auto& [w, value] : c.words) setHeaderWord(w, value);
        const std::string damaged = fileContent(file("inf"));
        int32_t ignored = 0;
        OUTGNGD(ignored);
        clearOutput();
        int32_t status = 0;
        EXPECT_FALSE(readSeries(status)) << c.name;
        EXPECT_GT(status, 0) << c.name;
        EXPECT_NE(output().find("I/O-Error file:"), std::string::npos) << c.name << output();
        EXPECT_NE(output().find("gangline.inf"), std::string::npos) << c.name << output();
        EXPECT_TRUE(allocatedNothing()) << c.name;
        EXPECT_EQ(fileContent(file("inf")), damaged) << c.name;
        for (size_t k = 0; k < others.size(); ++k) EXPECT_EQ(fileContent(file(others[k])), before[k]) << c.name;
    }
}

// The well file by its name, a path with "save" or a project folder.
TEST_F(HydrographReaders, WellFileNames) {
    ASSERT_EQ(run(), 0) << output();
    const std::string folder = tempDir().string();
    for (const std::string& name : {file("peg"), folder + "/save", folder, folder + "/"}) {
        SCOPED_TRACE(name);
        int32_t status = -1;
        READPEGGANG(name, 3, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_EQ(GANGDATA::PEGSAV.extent[2], 3);
        EXPECT_EQ(GANGDATA::PEGSAV.at(2, 2, 3), record4("peg", 3)[3]);
        EXPECT_EQ(GANGDATA::PEMSAV.at(1, 2, 1, 2), record4("pem", 2)[2]);
    }
    // A folder named "saves" is cut after "save".
    int32_t status = 0;
    READPEGGANG(folder + "/other/saves/x", 3, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("/other/save/gangline.peg"), std::string::npos);
    // No output time: empty series, nothing read.
    READPEGGANG(folder, 0, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(GANGDATA::PEGSAV.allocated);
    EXPECT_TRUE(GANGDATA::PEGSAV.values.empty());
    // A truncated well file.
    truncate("peg", 4 * 2 * M * 2 + 3);
    READPEGGANG(folder, 3, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(traceback().back(), "readpegg");
}

// ---------------------------------------------------------------------------
// Continuation at a restart.

class HydrographContinuation : public HydrographReaders {
  protected:
    void SetUp() override {
        HydrographReaders::SetUp();
        ASSERT_EQ(run(), 0) << output();
        clearOutput();
        // The restarted run: the model's arrays are set up anew.
        for (const char* name : {"geoh96", "geoq96", "geoqfl", "geoeig96", "geobil96", "geobib96", "geobig03",
                                 "geopem96", "geoqgr", "geotg"}) {
            int32_t status = 0;
            MEMDEL(MEMNR(name), status);
        }
        writeReals("geobgh", {0.0f, 0.0f});
        MODEL_TIME.tolerance = 864.0f;
    }
    int32_t restartAt(float time, int32_t& kept) {
        MODEL_TIME.startTime = time;
        int32_t status = -1;
        INPGNG96(kept, status);
        return status;
    }
};

TEST_F(HydrographContinuation, LoadsTheRestartTime) {
    RUN.restartRun = true;
    int32_t kept = 0;
    ASSERT_EQ(restartAt(1728000.0f, kept), 0) << output();
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(GANGDATA::STATE.storedTimes, 3);
    EXPECT_EQ(reals("geotg"), (std::vector<float>{0.0f, 864000.0f, 1728000.0f}));
    const auto hra = record4("hra", 3), qra = record4("qra", 3), peg = record4("peg", 3);
    const auto h = reals("geoh96"), q = reals("geoq96");
    for (size_t i = 0; i < N; ++i) {
        EXPECT_EQ(bitsOf(h[i]), bitsOf(hra[i])) << i;
        EXPECT_EQ(bitsOf(h[N + i]), static_cast<int32_t>(0xFE967699u)) << i;
        EXPECT_EQ(bitsOf(q[i]), bitsOf(qra[i])) << i;
    }
    EXPECT_EQ(doubleValues("geobil96")[0], balance(0, 3));
    EXPECT_EQ(doubleValues("geobig03")[1], balance(1, 3));
    EXPECT_EQ(MESSSTELLEN::GEOPEG96.at(2, 1, 1), peg[1]);
    EXPECT_EQ(MESSSTELLEN::GEOPEG96.at(2, 2, 1), peg[3]);
    const auto pem = reals("geopem96");
    EXPECT_EQ(pem[0], record4("pem", 3)[0]);
    EXPECT_EQ(bitsOf(pem[2]), static_cast<int32_t>(0xFE967699u));  // measured values are not carried
    // The water starts at its saved level.
    EXPECT_EQ(reals("geobgh")[W], hra[B + W]);
    // The writer goes on after the kept times.
    const auto first = record4("hra", 1), second = record4("hra", 2);
    resetHydrographWriter();
    step(4);
    ASSERT_EQ(outputTime(4), 0) << output();
    EXPECT_EQ(record4("hra", 1), first);
    EXPECT_EQ(record4("hra", 2), second);
    EXPECT_EQ(record4("hra", 4)[0], head(1, 4));
}

// A restart before the last saved time asks whether the hydrographs are to
// be cut; the answers decide; at the last saved time nothing is asked. A
// restart that goes on without asking (#run, or the unit run) cuts them.
TEST_F(HydrographContinuation, RestartBeforeTheLastTime) {
    int32_t kept = 0;
    RUN.unattended = true;
    ASSERT_EQ(restartAt(1728000.0f, kept), 0) << output();
    EXPECT_EQ(kept, 3);
    EXPECT_FALSE(shown(289));
    RUN.unattended = false;
    clearOutput();
    EXPECT_GT(restartAt(1728000.0f, kept), 0);  // no answer: the default no
    EXPECT_TRUE(shown(290));
    EXPECT_TRUE(shown(289));
    console_.feed("y\ny\n");
    ASSERT_EQ(restartAt(1728000.0f, kept), 0) << output();
    EXPECT_EQ(kept, 3);
    clearOutput();
    ASSERT_EQ(restartAt(2592000.0f, kept), 0) << output();
    EXPECT_EQ(kept, 4);
    EXPECT_FALSE(shown(290));
}

// Mismatches of the model and the files: declined they end the run, agreed
// twice they start new hydrographs. A restart that goes on without asking
// (#run, or the unit run) starts new hydrographs and says so (2880), except
// after a changed time unit (2830), which ends it with the saved files as
// they were.
TEST_F(HydrographContinuation, Mismatches) {
    const struct {
        const char* what;
        int32_t message;
        std::function<void()> change;
    } cases[] = {
        {"series", 281,
         [this] {
             BOUNDARY_COUNTS.nw = 2;
             names("georbn", {"rnd  1  1 1", "rnd  2  1 1", "br1", "br2", "see", "flu"}, 12);
         }},
        {"groups", 2820, [this] { names("geogroun", {"gruppe1"}, 8); }},
        {"components", 287, [] { RUN.control.transport.nrho = 2; }},
        {"areas", 285, [this] { writeInts("geobln", {1001}); }},
        {"wells", 2850, [] { MESSSTELLEN::nmess = 1; }},
        {"time unit", 283, [] { MODEL_TIME.timeUnit = 3; }},
        {"names", 282, [this] { names("georbn", {"rnd  1  1 1", "rnd  2  1 1", "br2", "see", "flu"}, 12); }},
        {"well names", 2860, [] { MESSSTELLEN::MESSORT.record[1].name = "pegel drei      "; }},
    };
    std::vector<std::string> saved;
    for (const char* e : {"inf", "tim", "nam", "hra"}) saved.push_back(fileContent(file(e)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool unitRun : {true, false}) {
            model();
            int32_t deleted = 0;
            MEMDEL(MEMNR("geotg"), deleted);
            BOUNDARY_COUNTS.nfe = F;
            BOUNDARY_COUNTS.balanceClasses = P;
            RUN.restartRun = unitRun;
            RUN.unattended = !unitRun;
            MODEL_TIME.timeUnit = 4;
            c.change();
            clearOutput();
            int32_t kept = -1;
            const int32_t status = restartAt(1728000.0f, kept);
            EXPECT_TRUE(shown(c.message)) << output();
            EXPECT_FALSE(shown(289)) << output();
            if (c.message == 283) {
                EXPECT_GT(status, 0);
                EXPECT_TRUE(shown(2830)) << output();
                EXPECT_NE(output().find("count their times in day     , this"), std::string::npos) << output();
            EXPECT_NE(output().find("run in hour    :"), std::string::npos) << output();
            } else {
                EXPECT_EQ(status, 0) << output();
                EXPECT_TRUE(shown(2880)) << output();
                EXPECT_EQ(kept, 0);
                EXPECT_EQ(GANGDATA::STATE.storedTimes, 0);
                EXPECT_EQ(MEMNR("geotg"), 0);
                EXPECT_NE(MEMNR("geoh96"), 0);
            }
            EXPECT_FALSE(shown(2870));
        }
        // Asked, with no answer: the default no ends the run (the cut of
        // the hydrographs at the restart time agreed to before).
        RUN.restartRun = false;
        RUN.unattended = false;
        RUN.hydrographTruncation = true;
        clearOutput();
        int32_t kept = 0;
        EXPECT_GT(restartAt(1728000.0f, kept), 0);
        EXPECT_TRUE(shown(c.message)) << output();
        EXPECT_TRUE(shown(289));
        EXPECT_FALSE(shown(2880));
        console_.feed("y\ny\n");
        clearOutput();
        EXPECT_EQ(restartAt(1728000.0f, kept), 0) << output();
        EXPECT_EQ(kept, 0);
        EXPECT_EQ(GANGDATA::STATE.storedTimes, 0);
        EXPECT_EQ(MEMNR("geotg"), 0);
        EXPECT_TRUE(shown(2870));
    }
    // None of them changed a saved file.
    size_t k = 0;
    for (const char* e : {"inf", "tim", "nam", "hra"}) EXPECT_EQ(fileContent(file(e)), saved[k++]) << e;
}

// No saved files: new hydrographs without a question. A restart time that
// is the first saved time, or none of them: new hydrographs under the
// restart-run switch; else message 284, after which an unattended restart
// starts new hydrographs (2880) and one that asks ends on the default no.
TEST_F(HydrographContinuation, NoFilesAndNoRestartTime) {
    int32_t kept = -1;
    RUN.restartRun = true;
    EXPECT_EQ(restartAt(0.0f, kept), 0);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(restartAt(1000000.0f, kept), 0);
    EXPECT_EQ(kept, 0);
    EXPECT_FALSE(shown(284));
    RUN.restartRun = false;
    RUN.unattended = true;
    kept = -1;
    EXPECT_EQ(restartAt(1000000.0f, kept), 0) << output();
    EXPECT_EQ(kept, 0);
    EXPECT_TRUE(shown(284));
    EXPECT_TRUE(shown(2880));
    RUN.unattended = false;
    clearOutput();
    EXPECT_GT(restartAt(1000000.0f, kept), 0);
    EXPECT_TRUE(shown(284));
    EXPECT_TRUE(shown(289));
    std::filesystem::remove(file("inf"));
    clearOutput();
    EXPECT_EQ(restartAt(1728000.0f, kept), 0);
    EXPECT_TRUE(shown(280));
    EXPECT_FALSE(shown(289));
    EXPECT_NE(MEMNR("geoh96"), 0);
}

// A saved file cut short ends the restart with its message.
TEST_F(HydrographContinuation, TruncatedFile) {
    RUN.restartRun = true;
    truncate("qra", 4 * N * 2 + 1);
    int32_t kept = 0;
    EXPECT_GT(restartAt(1728000.0f, kept), 0);
    EXPECT_NE(output().find("gangline.qra"), std::string::npos);
    EXPECT_EQ(traceback().back(), "inpgng96");
}

}  // namespace

// A record that does not fit its buffer: the missing megabytes count the
// record's own elements, 4-byte words or 8-byte values.
TEST_F(HydrographReaders, ShortfallOfARecordInItsOwnWidth) {
    struct Case {
        int32_t width;
        const char* missing;
    };
    // 3,000,000 elements more than the buffer holds: 11.4 or 22.9 MB.
    for (const Case c : {Case{4, "  11 MBytes are missing"}, Case{8, "  22 MBytes are missing"}}) {
        int32_t status = 0;
        EXPECT_FALSE(INPGANGWORK::fits(3000010, 10, c.width, status)) << c.width;
        EXPECT_GT(status, 0);
        EXPECT_TRUE(shown(10));
        EXPECT_NE(output().find(c.missing), std::string::npos) << c.width << ": " << output();
        console_.take();
    }
    int32_t status = 0;
    EXPECT_TRUE(INPGANGWORK::fits(10, 10, 8, status));
    EXPECT_EQ(status, 0);
}
