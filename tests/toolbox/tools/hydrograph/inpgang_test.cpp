// The loader of a saved run's hydrograph files: families laid out byte by
// byte in the test (an independent writer of the layout, ramps h = t + 100 i
// and q = 2 t + 100 i over the output times t in days) read back equal for
// headers of 11 to 18 words and more; the date range in either order and a
// single date; the observation wells' shifted values and extremes; lake
// files of the three versions; damaged families refused with their message
// and the turn given back; and the turn with an engine in a second process,
// which writes whole records only while it holds its turn.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/formats/binread.h"
#include "foundation/formats/gangline_layout.h"
#include "foundation/formats/gangturn.h"
#include "foundation/formats/running_store.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/tools/hydrograph/hydrograph_data.h"
#include "toolbox/tools/hydrograph/geotabl.h"
#include "toolbox/tools/hydrograph/inpgang.h"
#include "foundation/store/memory.h"
#include "tests/support/time_graph_services.h"
#include "toolbox/tools/hydrograph/timegraph.h"
#include "foundation/register/messstellen_points.h"
#include "tests/support/progress_watch.h"
#include "tests/support/tool_project_fixture.h"
#include "foundation/base/fixedtext.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/file_bytes.h"
#include "tests/support/second_process.h"

namespace {

namespace fs = std::filesystem;
using namespace GANGLINE;
using HYDROGRAPH::GNG;

// The fixture's run: four series (two boundary nodes, a water, a river whose
// name shares its first three characters with the first node), one balance
// area, one observation well, T output times one day apart (from day 1).
struct Family {
    int32_t N = 4, T = 3, A1 = 2, M = 1, L = 1, P = 0, variant = 0, C = 0;
    int32_t words = 18;                  // header words written
    std::vector<int32_t> extraWords;     // written after the 18
    bool dates = false;
    std::vector<std::string> names = {"rnd  1  1 1 ", "knd  2  1 1 ", "see         ", "rndfluss    "};

    static double day(int32_t t) { return 86400.0 * t; }
    static float head(int32_t i, int32_t t) { return static_cast<float>(t + 100 * i); }
    static float flow(int32_t i, int32_t t) { return static_cast<float>(2 * t + 100 * i); }
    static double balance(int32_t term, int32_t area, int32_t t) { return 1000.0 * t + 10.0 * area + term; }
    static double lake(int32_t v, int32_t w, int32_t t) { return 100.0 * t + 10.0 * w + v; }
    // The measured value of the well: the one at t = 2 stored 10000 low.
    static float gauge(int32_t t) { return t == 2 ? 9.5f - 10000.0f : 40.0f + t; }

    Header header() const {
        return Header{N, C, 0, T, dates ? 6 : 4, 1, A1, 2, L, P, M, 0, 0, variant, 1, 1, -1, 16};
    }
    int32_t balanceWidth() const { return words >= 17 ? 8 : 4; }
    int32_t wellWords() const { return words == 18 ? 4 : 3; }
};

class Inpgang : public ToolProjectFixture {
  public:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
        HYDROGRAPH::reset();
        HYDROGRAPH::waitHooks().stepMilliseconds = 5;
        int32_t status = 0;
        ASSERT_TRUE(HYDROGRAPH::savedRunHeader(info_, status));
        ASSERT_EQ(info_, (folder_ / "save" / "gangline.inf").string());
    }
    void TearDown() override {
        HYDROGRAPH::reset();
        ToolProjectFixture::TearDown();
    }

    std::string file(const std::string& extension) const {
        return (into_.empty() ? (folder_ / "save").string() + "/" : into_) + "gangline." + extension;
    }
    std::string markers() const {
        return GANGTURN::markerFolder(folder_.string(), '/');
    }

    template <class T>
    static void append(std::string& bytes, T value) {
        char b[sizeof(T)];
        std::memcpy(b, &value, sizeof(T));  // the machine is little-endian, as the files are
        bytes.append(b, sizeof(T));
    }
    static void put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Text as the files hold it: four characters a word, the first in the
    // word's most significant byte.
    static std::string packed(const std::string& text) {
        std::string bytes;
        for (size_t at = 0; at < text.size(); at += 4) {
            uint32_t word = 0;
            for (size_t k = 0; k < 4; ++k)
                word = word << 8 | static_cast<unsigned char>(at + k < text.size() ? text[at + k] : ' ');
            append(bytes, word);
        }
        return bytes;
    }

    // Lays the family out as the engine's writer does: in the save folder,
    // or in the folder given (with a closing separator).
    void write(const Family& f, const std::string& folder = {}) {
        into_ = folder;
        const Header h = f.header();
        std::string inf;
        for (int32_t w = 0; w < std::min(f.words, kHeaderWords); ++w) append(inf, h[static_cast<size_t>(w)]);
        for (const int32_t extra : f.extraWords) append(inf, extra);
        put(file("inf"), inf);
        std::string nam;
        for (const auto& n : f.names) nam += packed(n);
        append(nam, int32_t{1001});
        nam += packed(std::string("pegel eins      ").substr(0, 4 * static_cast<size_t>(f.wellWords())));
        if (f.variant == 7)
            for (int32_t p = 1; p <= f.P; ++p) nam += packed("bilanz0" + std::to_string(p));
        put(file("nam"), nam);
        std::string tim;
        if (f.dates) {
            for (int32_t t = 1; t <= f.T; ++t) tim += packed((t < 10 ? "0" : "") + std::to_string(t) + ".03.2021  ");
        } else {
            for (int32_t t = 1; t <= f.T; ++t) append(tim, static_cast<float>(Family::day(t)));
        }
        put(file("tim"), tim);
        std::string hra, qra, qfl, bil, peg, lake;
        for (int32_t t = 1; t <= f.T; ++t) {
            for (int32_t i = 1; i <= f.N; ++i) {
                append(hra, Family::head(i, t));
                append(qra, Family::flow(i, t));
            }
            append(qfl, static_cast<float>(3 * t));
            for (int32_t a = 1; a <= f.A1; ++a)
                for (int32_t term = 1; term <= 6; ++term) {
                    if (f.balanceWidth() == 8) {
                        append(bil, Family::balance(term, a, t));
                    } else {
                        append(bil, static_cast<float>(Family::balance(term, a, t)));
                    }
                }
            append(peg, 50.0f + t);
            append(peg, Family::gauge(t));
            const int32_t nv = f.variant + f.L + 1 + 2 * f.P;  // one river series
            for (int32_t w = 1; w <= f.L; ++w)
                for (int32_t v = 1; v <= nv; ++v) append(lake, Family::lake(v, w, t));
        }
        put(file("hra"), hra);
        put(file("qra"), qra);
        put(file("qfl"), qfl);
        put(file("bil"), bil);
        put(file("peg"), peg);
        if (f.variant != 0) put(file(std::string(groupExtension(f.variant))), lake);
        into_.clear();
    }

    int32_t load(bool sheets = false, bool lakes = false) {
        std::string path = info_;
        int32_t status = 0;
        HYDROGRAPH::INPGANG(path, sheets, lakes, status);
        return status;
    }
    // A named array's elements, read whole.
    template <class T>
    static std::vector<T> arrayOf(const char* name) {
        const int32_t index = MEMNR(name);
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
        if (index == 0) return {};
        MEMDIM(index, length, d1, d2, d3, d4, status);
        int64_t n = 1;
        for (const int32_t d : {d1, d2, d3, d4}) n *= std::max(d, 1);
        std::vector<T> v(static_cast<size_t>(n));
        if constexpr (std::is_same_v<T, float>) {
            MEMRDR(index, v, status);
        } else {
            MEMRDD(index, v, status);
        }
        return v;
    }
    static std::string textArray(const char* name) {
        const int32_t index = MEMNR(name);
        std::string text;
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
        if (index == 0) return text;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        text.assign(static_cast<size_t>(length) * d1, ' ');
        MEMRDC(index, text, status);
        return text;
    }
    void forgetArrays() {
        int32_t status = 0;
        for (const char* name : {ARR::georbn, ARR::geotg, ARR::geobir, ARR::geobln, ARR::allOutputTimes}) {
            const int32_t index = MEMNR(name);
            if (index != 0) MEMDEL(index, status);
        }
    }

    // The values of a loaded ramp family over output times first to last.
    void expectRamps(const Family& f, int32_t first, int32_t last, const std::string& what) {
        SCOPED_TRACE(what);
        const int32_t nt = last - first + 1;
        EXPECT_EQ(GNG.ganghead[kTimesWritten], nt);
        EXPECT_EQ(GNG.ganghead[kSeries], f.N);
        EXPECT_EQ(GNG.ganghead[kRiverNodes], 1);  // the river shares "rnd" with the first node
        ASSERT_EQ(GNG.gnghra.values.size(), static_cast<size_t>(f.N * nt));
        for (int32_t k = 1; k <= nt; ++k)
            for (int32_t i = 1; i <= f.N; ++i) {
                EXPECT_EQ(GNG.gnghra.at(i, k), Family::head(i, first + k - 1)) << i << " " << k;
                EXPECT_EQ(GNG.gngqra.at(i, k), Family::flow(i, first + k - 1)) << i << " " << k;
            }
        ASSERT_EQ(GNG.gngqfl.values.size(), static_cast<size_t>(nt));
        EXPECT_EQ(GNG.gngqfl.at(1, nt), static_cast<float>(3 * last));
        const std::vector<float> times = arrayOf<float>(ARR::geotg);
        ASSERT_EQ(times.size(), static_cast<size_t>(nt));
        if (!f.dates) {
            for (int32_t k = 1; k <= nt; ++k)
                EXPECT_EQ(times[static_cast<size_t>(k - 1)], static_cast<float>(Family::day(first + k - 1)));
        } else {
            // Dates relative to the first date of the file: one day apart.
            for (int32_t k = 1; k <= nt; ++k)
                EXPECT_EQ(times[static_cast<size_t>(k - 1)], static_cast<float>(Family::day(first + k - 2)));
        }
        const std::vector<double> bir = arrayOf<double>(ARR::geobir);
        ASSERT_EQ(bir.size(), static_cast<size_t>(6 * f.A1 * nt));
        for (int32_t k = 1; k <= nt; ++k)
            for (int32_t a = 1; a <= f.A1; ++a)
                for (int32_t term = 1; term <= 6; ++term)
                    EXPECT_EQ(bir[static_cast<size_t>((term - 1) + 6 * ((a - 1) + f.A1 * (k - 1)))],
                              Family::balance(term, a, first + k - 1));
        std::string names;
        for (const auto& n : f.names) names += n;
        EXPECT_EQ(textArray(ARR::georbn), names);
        ASSERT_EQ(GNG.gngpnam.size(), 1u);
        EXPECT_EQ(GNG.gngpnam[0], f.wellWords() == 4 ? "pegel eins      " : "pegel eins      ");
        EXPECT_TRUE(GNG.loaded);
        EXPECT_FALSE(fs::exists(markers() + "talveron.inf"));
    }

    std::string info_;
    std::string into_;  // the folder write() lays the family into, when not the save folder
};

// Headers of 11 to 18 words read back equal, each with the widths its
// length implies (4-byte balances without word 16, 12-character well names
// without word 17); the companions of an older writer tell the length of a
// short header. A header longer than 18 words is read as its first 18, with
// a warning.
TEST_F(Inpgang, HeadersOfElevenToEighteenWordsReadBackEqual) {
    for (int32_t words = 11; words <= 19; ++words) {
        Family f;
        if (words == 19) f.extraWords = {77, 78};
        f.words = std::min(words, 18);
        for (const char* ext : {"bib", "bgk", "qgr"}) fs::remove(file(ext));
        // An older writer's companions: "bib" for 12 words, "qgr" for 13.
        if (words == 12) put(file("bib"), "");
        if (words == 13) put(file("qgr"), "");
        write(f);
        forgetArrays();
        screen().boxes.clear();
        ASSERT_EQ(load(), 0) << words << " " << boxTexts().size();
        expectRamps(f, 1, f.T, std::to_string(words) + " words");
        const Header h = f.header();
        for (int32_t w = 0; w < std::min(words, 11); ++w) {
            if (w != kTimesWritten && w != kFlowUnit && w != kRiverNodes) {
                EXPECT_EQ(GNG.ganghead[static_cast<size_t>(w)], h[static_cast<size_t>(w)]) << words << " " << w;
            }
        }
        EXPECT_EQ(GNG.ganghead[kFlowUnit], 2) << "no unit chosen: m3/min";
        EXPECT_EQ(GNG.units.qunitfile, 1);
        EXPECT_EQ(GNG.units.timekind, 4);
        EXPECT_EQ(GNG.units.rhounit, 3);
        // A header without the name format takes the variant's (0 here).
        EXPECT_EQ(GNG.ganghead[kNameFormat], words >= 16 ? 1 : 0) << words;
        EXPECT_EQ(GNG.ganghead[kDoubleBalances], words >= 17 ? -1 : 0) << words;
        EXPECT_EQ(boxShown("the words after the"), words > 18) << words;
    }
}

// The units asked: the offset of the heights, the flow unit and, with
// components, the density unit; Cancel gives the defaults.
TEST_F(Inpgang, TheUnitQuestionsSetTheUnitState) {
    Family f;
    write(f);
    type(1002, "0.25");
    ok();
    select(1082, 4);
    ok();
    ASSERT_EQ(load(), 0);
    EXPECT_FLOAT_EQ(GNG.units.hnoffset, 0.25f);
    EXPECT_EQ(GNG.ganghead[kFlowUnit], 4);
    EXPECT_EQ(HYDROGRAPH::flowUnitText(4), "m3/d");
    EXPECT_EQ(HYDROGRAPH::densityUnitText(4), "\xB5g/l");
    EXPECT_EQ(GNG.units.qunitfile, 1);
}

// Calendar dates: Return (OK on the prompt as it opens, its first field
// blank, its second the last date) and Cancel read all; a range chosen
// from its end is the same range (third and fifth date); one date alone
// reads from it to the last date, the same date twice that date only.
TEST_F(Inpgang, DateRangesInEitherOrderAndASingleDate) {
    Family f;
    f.dates = true;
    f.T = 6;
    write(f);
    struct Case {
        std::vector<int32_t> picks;
        bool cancelled;
        int32_t first, last;
    };
    const Case cases[] = {{{}, false, 1, 6}, {{}, true, 1, 6},    {{3, 5}, false, 3, 5}, {{5, 3}, false, 3, 5},
                          {{4}, false, 4, 6}, {{4, 4}, false, 4, 4}, {{6}, false, 6, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.picks) + (c.cancelled ? " cancelled" : ""));
        forgetArrays();
        TLVDATA.refdate = 0.0;
        cancel();  // the offset
        cancel();  // the flow unit
        std::string first = "?", second = "?";
        std::vector<std::string> dates;
        look([&] {
            first = window().openNow->text(1103);
            second = window().openNow->text(1105);
            dates = window().openNow->items(1106);
        });
        for (const int32_t p : c.picks) select(1106, p);
        if (c.cancelled) {
            cancel();
        } else {
            ok();
        }
        ASSERT_EQ(load(), 0);
        EXPECT_TRUE(FIXEDTEXT::isBlank(first)) << "the first date is not filled in: \"" << first << "\"";
        ASSERT_EQ(dates.size(), 6u);
        EXPECT_EQ(FIXEDTEXT::trimRight(second), FIXEDTEXT::trimRight(dates.back())) << "the second field: the last date";
        expectRamps(f, c.first, c.last, "dates");
        // The reference date is the first date of the file.
        std::string date;
        double day1 = 0.0;
        date = "01.03.2021";
        GEODAD(date, day1, 1);
        EXPECT_EQ(TLVDATA.refdate, day1);
    }
}

// The observation well: a measured value 10000 below 9.5 is stored as 9.5
// and counts for the extremes; a single output time loads without a
// division by zero in the progress.
TEST_F(Inpgang, TheWellsShiftedValuesAndTheirExtremes) {
    for (const int32_t T : {3, 1}) {
        Family f;
        f.T = T;
        write(f);
        forgetArrays();
        ASSERT_EQ(load(), 0);
        ASSERT_EQ(GNG.gngpeg.values.size(), static_cast<size_t>(2 * T));
        for (int32_t t = 1; t <= T; ++t) {
            EXPECT_EQ(GNG.gngpeg.at(1, 1, t), 50.0f + t);
            EXPECT_EQ(GNG.gngpeg.at(1, 2, t), t == 2 ? 9.5f : 40.0f + t);
        }
        EXPECT_EQ(GNG.gngpegmm.at(1, 1), T == 1 ? 41.0f : 9.5f);
        EXPECT_EQ(GNG.gngpegmm.at(2, 1), T == 1 ? 41.0f : 43.0f);
        EXPECT_FALSE(GNG.gngpeq.allocated);
    }
}

// Lake files of the versions 5, 6 and 7: the version from the file present,
// each column with its own values, the exchange flows and the groups'
// inflows and outflows (n_v = n_r + 2 P + L + version).
TEST_F(Inpgang, LakeFilesOfTheThreeVersions) {
    for (const int32_t variant : {5, 6, 7}) {
        SCOPED_TRACE(variant);
        for (const int32_t v : {5, 6, 7}) fs::remove(file(std::string(groupExtension(v))));
        Family f;
        f.P = 2;
        f.variant = variant;
        write(f);
        forgetArrays();
        int32_t status = 0;
        const int32_t kept = MEMNR(ARR::geobilgn);
        if (kept != 0) MEMDEL(kept, status);
        ASSERT_EQ(load(), 0);
        EXPECT_EQ(GNG.ganghead[kGroupVariant], variant);
        const int32_t nv = variant + 1 + 1 + 2 * f.P;
        ASSERT_EQ(GNG.gnglake.values.size(), static_cast<size_t>(nv * f.T));
        for (int32_t t = 1; t <= f.T; ++t)
            for (int32_t v = 1; v <= nv; ++v) EXPECT_EQ(GNG.gnglake.at(v, 1, t), Family::lake(v, 1, t));
        EXPECT_EQ(textArray(ARR::geobilgn), variant == 7 ? "bilanz01bilanz02" : "");
    }
    // A header that promises lakes without a lake file reads none.
    for (const int32_t v : {5, 6, 7}) fs::remove(file(std::string(groupExtension(v))));
    Family f;
    f.P = 2;
    f.variant = 6;
    write(f);
    fs::remove(file("bgk"));
    ASSERT_EQ(load(), 0);
    EXPECT_EQ(GNG.ganghead[kBalanceGroups], 0);
}

// Damaged families: a missing header, a header whose counts the files do
// not hold, negative counts. Each gives its message and a positive status,
// reads nothing past a file's end and gives the turn back.
TEST_F(Inpgang, DamagedFamiliesAreRefusedWithTheirMessage) {
    struct Case {
        const char* what;
        std::function<void(Inpgang&)> damage;
        const char* message;
        // A missing header is a run that wrote no hydrographs: said, with
        // what gives them.
        bool noHydrographs = false;
    };
    const Case cases[] = {
        {"no header", [](Inpgang& t) { fs::remove(t.file("inf")); }, "I/O-error during read:", true},
        {"a truncated series file",
         [](Inpgang& t) { fs::resize_file(t.file("hra"), fs::file_size(t.file("hra")) - 4); }, "I/O-Error file"},
        {"more series than the names hold",
         [](Inpgang& t) {
             Family f;
             f.N = 40;
             std::string inf;
             for (const int32_t w : f.header()) append(inf, w);
             put(t.file("inf"), inf);
         },
         "I/O-Error file"},
        {"a negative count",
         [](Inpgang& t) {
             Family f;
             f.M = -3;
             std::string inf;
             for (const int32_t w : f.header()) append(inf, w);
             put(t.file("inf"), inf);
         },
         "I/O-Error file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(Family{});
        c.damage(*this);
        forgetArrays();
        screen().boxes.clear();
        EXPECT_GT(load(), 0);
        EXPECT_TRUE(boxShown(c.message)) << testing::PrintToString(boxTexts());
        EXPECT_EQ(boxShown("The saved run holds no hydrographs, which a run of a"), c.noHydrographs)
            << testing::PrintToString(boxTexts());
        EXPECT_EQ(boxShown("run the model, or take another saved run."), c.noHydrographs)
            << testing::PrintToString(boxTexts());
        EXPECT_FALSE(GNG.loaded);
        EXPECT_EQ(traceback().back(), "inpgang");
        EXPECT_FALSE(fs::exists(markers() + "talveron.inf"));
    }
}

// A series file cut short stops the reading of the hydrographs after its
// first steps with its message while the progress window of the reading
// stands; after it the window is out of sight.
TEST_F(Inpgang, AReadingThatStopsClosesItsProgressWindow) {
    write(Family{});
    fs::resize_file(file("hra"), fs::file_size(file("hra")) - 4);
    forgetArrays();
    MovingStopwatch stopwatch;
    EXPECT_GT(load(), 0);
    expectProgressGoneAfter(screen(), "I/O-Error file");
    EXPECT_FALSE(GNG.loaded);
}

// The engine in a second process rewrites the family again and again, each
// time inside its turn, with the values of generation g (h = g + 100 i). The
// loader, taking its turns in between, only ever finds whole generations:
// every value of every file of one load from the same generation.
TEST_F(Inpgang, NoTornRecordWhileTheEngineHoldsItsTurn) {
    Family f;
    f.T = 40;
    write(f);
    const std::string folder = markers();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        GANGTURN::WaitSettings wait{1, 600.0};
        auto quiet = [](bool, int32_t, int32_t& status) { status = 0; };
        for (int32_t g = 1;; ++g) {
            GANGTURN::Turn turn(GANGTURN::kEngine, GANGTURN::kToolbox, BINWRITE);
            int32_t status = 0;
            if (!turn.take(folder, wait, quiet, status)) ::_exit(2);
            std::string hra, qra;
            for (int32_t t = 1; t <= f.T; ++t)
                for (int32_t i = 1; i <= f.N; ++i) {
                    append(hra, static_cast<float>(g + 100 * i));
                    append(qra, static_cast<float>(g + 100 * i));
                }
            // Written in pieces, as a writer of many records does.
            for (const auto& [name, bytes] : {std::pair{file("hra"), hra}, std::pair{file("qra"), qra}}) {
                std::fstream out(name, std::ios::binary | std::ios::in | std::ios::out);
                for (size_t at = 0; at < bytes.size(); at += 16) {
                    out.write(bytes.data() + at, 16);
                    out.flush();
                }
            }
            if (!turn.giveBack(status)) ::_exit(3);
            if (g == 3) {
                const char byte = 1;
                if (::write(ready[1], &byte, 1) != 1) ::_exit(4);
            }
        }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);  // the writer is under way
    ::close(ready[0]);
    for (int32_t pass = 0; pass < 15; ++pass) {
        forgetArrays();
        ASSERT_EQ(load(), 0);
        const float g = GNG.gnghra.at(1, 1) - 100.0f;
        for (int32_t t = 1; t <= f.T; ++t)
            for (int32_t i = 1; i <= f.N; ++i) {
                ASSERT_EQ(GNG.gnghra.at(i, t), g + 100.0f * i) << "pass " << pass;
                ASSERT_EQ(GNG.gngqra.at(i, t), g + 100.0f * i) << "pass " << pass;
            }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// An engine marker of a live engine holds the loader; the user who stops
// waiting ends the load with nothing loaded and no failure, and no marker
// of the tool box stays.
TEST_F(Inpgang, ACancelledWaitLoadsNothing) {
    write(Family{});
    const std::string folder = markers();
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        GANGTURN::Turn turn(GANGTURN::kEngine, GANGTURN::kToolbox, BINWRITE);
        int32_t status = 0;
        auto quiet = [](bool, int32_t, int32_t& shown) { shown = 0; };
        if (!turn.take(folder, GANGTURN::WaitSettings{}, quiet, status)) ::_exit(2);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
        char got = 0;
        if (::read(release[0], &got, 1) != 1) ::_exit(4);
        ::_exit(turn.giveBack(status) ? 0 : 5);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    static int32_t asked = 0;
    asked = 0;
    HYDROGRAPH::waitHooks().goOn = [] {
        ++asked;
        return false;
    };
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(GNG.loaded);
    EXPECT_TRUE(GNG.gnghra.values.empty());
    EXPECT_FALSE(fs::exists(folder + "talveron.inf"));
    const char go = 1;
    ASSERT_EQ(::write(release[1], &go, 1), 1);
    ::close(release[1]);
    int wstatus = 0;
    ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
    // Once the engine is done the load goes through.
    HYDROGRAPH::waitHooks().goOn = nullptr;
    EXPECT_EQ(load(), 0);
    EXPECT_TRUE(GNG.loaded);
}

// A run under way keeps its hydrographs in its store beside the earlier
// run's files (running_store.h): while it runs (a second process holding
// the store), the loader reads the run's files, three output times here,
// where the save folder holds the earlier run's five; once the run has put
// its store in place, the save folder holds the run's files and the loader
// reads them there. A store that a run killed by force left (no live
// program holds it) is passed over: the save folder's files are read.
TEST_F(Inpgang, WhileARunGoesOnItsOwnHydrographsAreRead) {
    Family earlier, running;
    earlier.T = 5;
    running.T = 3;
    write(earlier);
    const std::string save = (folder_ / "save").string() + "/";
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "a run killed by force" : "a run that puts its store in place");
        SecondProcess run([&](const SecondProcess::Channel& channel) {
            std::string failed;
            if (!RUNNINGSTORE::open(save, false, failed)) return 2;
            write(running, RUNNINGSTORE::folder());
            channel.tell('w');
            channel.await();
            std::vector<std::string> placed;
            return RUNNINGSTORE::place(save, placed, failed) ? 0 : 3;
        });
        ASSERT_TRUE(run.started());
        ASSERT_EQ(run.await(), 'w');
        forgetArrays();
        ASSERT_EQ(load(), 0);
        expectRamps(running, 1, running.T, "the run's files while it runs");
        if (killed) {
            ::kill(run.pid(), SIGKILL);
            EXPECT_EQ(run.end(), -1);
            forgetArrays();
            ASSERT_EQ(load(), 0);
            expectRamps(earlier, 1, earlier.T, "the save folder's files beside the store left");
        } else {
            run.tell('p');
            EXPECT_EQ(run.end(), 0);
            forgetArrays();
            ASSERT_EQ(load(), 0);
            expectRamps(running, 1, running.T, "the run's files in the save folder");
            EXPECT_EQ(fs::file_size(save + "gangline.hra"), 4u * running.N * running.T);
            write(earlier);
        }
    }
}

// The table tool's loader keeps the measured heads as stored (a flagged
// head 10000 below its value, for the table to mark it) and reports its
// read through the flag; Dedadur's loader shifts them back.
TEST_F(Inpgang, TheTableToolKeepsTheFlaggedHeadsAsStored) {
    write(Family{});
    forgetArrays();
    std::string path = info_;
    int32_t flag = 0, status = -1;
    HYDROGRAPH::INPGASCI(path, flag, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(GNG.gngpeg.at(1, 2, 2), 9.5f - 10000.0f);
    EXPECT_EQ(GNG.gngpeg.at(1, 2, 3), 43.0f);
    EXPECT_FALSE(GNG.gnggflg);
    EXPECT_FALSE(fs::exists(markers() + "talveron.inf"));
    // Without balance classes no class names stay.
    EXPECT_EQ(MEMNR(ARR::geoblkn), 0);
}

// The solute masses of the waters of a transport run go to "tramares"
// (4 values, waters, components, times); a file of records of another size
// than the header gives is refused with its message, and without the file
// the array is not made.
TEST_F(Inpgang, TheTableToolReadsTheSoluteMassesOfTheWaters) {
    Family f;
    f.C = 1;
    auto lay = [&](int64_t valuesPerRecord) {
        write(f);
        std::string eig, pem, res;
        for (int32_t t = 1; t <= f.T; ++t) {
            for (int32_t i = 1; i <= f.N; ++i) append(eig, 0.001f * static_cast<float>(i));
            for (int32_t k = 1; k <= 2 * f.M; ++k) append(pem, 0.0f);
            for (int64_t v = 1; v <= valuesPerRecord; ++v) append(res, static_cast<float>(10 * t + v));
        }
        put(file("eig"), eig);
        put(file("pem"), pem);
        fs::remove(file("res"));
        if (valuesPerRecord > 0) put(file("res"), res);
        forgetArrays();
        const int32_t masses = MEMNR(ARR::tramares);
        int32_t deleted = 0;
        if (masses != 0) MEMDEL(masses, deleted);
        std::string path = info_;
        int32_t flag = 0, status = -1;
        screen().boxes.clear();
        HYDROGRAPH::INPGASCI(path, flag, status);
        return status;
    };
    // One water, one component: four values per output time.
    ASSERT_EQ(lay(4), 0);
    const std::vector<float> masses = arrayOf<float>(ARR::tramares);
    ASSERT_EQ(masses.size(), static_cast<size_t>(4 * f.T));
    for (int32_t t = 1; t <= f.T; ++t)
        for (int32_t v = 1; v <= 4; ++v)
            EXPECT_EQ(masses[static_cast<size_t>((v - 1) + 4 * (t - 1))], static_cast<float>(10 * t + v));
    ASSERT_EQ(lay(0), 0);
    EXPECT_EQ(MEMNR(ARR::tramares), 0);
    EXPECT_GT(lay(6), 0);
    EXPECT_TRUE(boxShown("I/O-Error file")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(traceback().back(), "inpgasci");
    EXPECT_FALSE(fs::exists(markers() + "talveron.inf"));
}

// Two observation wells, of which the master records make the second the
// measured series of a well group: the table tool's loader splits it off
// with its flows of gangline.peq, the first stays the only well. Without
// gangline.peq the group has no measured flows: a message, no split.
TEST_F(Inpgang, TheTableToolSplitsOffTheMeasuredSeriesOfGroups) {
    Family f;
    write(f);
    // The same family with two wells and one group.
    const int32_t M = 2, G = 1;
    Header h = f.header();
    h[kWells] = M;
    h[kGroups] = G;
    std::string inf;
    for (const int32_t w : h) append(inf, w);
    put(file("inf"), inf);
    std::string nam;
    for (const auto& n : f.names) nam += packed(n);
    append(nam, int32_t{1001});
    nam += packed("pegel eins      ") + packed("gruppe zwei     ") + packed("grp1    ");
    put(file("nam"), nam);
    std::string peg, peq, qgr;
    for (int32_t t = 1; t <= f.T; ++t) {
        for (const float v : {50.0f + t, 60.0f + t, 40.0f + t, 0.0f}) append(peg, v);
        for (const float v : {0.1f * t, 0.2f * t, 0.3f * t, 0.4f * t}) append(peq, v);
        append(qgr, 0.5f * t);
    }
    put(file("peg"), peg);
    put(file("qgr"), qgr);
    {
        int32_t status = 0;
        MESSSTELLEN::ALLOCPEGSTAMM(M, status);
        MESSSTELLEN::PEGSTAMM.record[0].name = "pegel eins      ";
        MESSSTELLEN::PEGSTAMM.record[1].name = "gruppe zwei     ";
        MESSSTELLEN::PEGSTAMM.record[1].kind = -3;
        MESSSTELLEN::PEGSTAMM.record[1].volumes[0] = 1;
        MESSSTELLEN::PEGTYPE2PEGST((folder_ / "save" / "pegstamm").string(), status);
        ASSERT_EQ(status, 0);
        MESSSTELLEN::resetPoints();
    }
    auto loadTables = [&] {
        forgetArrays();
        for (const char* name : {ARR::geogroun, ARR::geoqgr}) {
            const int32_t index = MEMNR(name);
            int32_t deleted = 0;
            if (index != 0) MEMDEL(index, deleted);
        }
        std::string path = info_;
        int32_t flag = 0, status = -1;
        screen().boxes.clear();
        HYDROGRAPH::INPGASCI(path, flag, status);
        return status;
    };
    put(file("peq"), peq);
    ASSERT_EQ(loadTables(), 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(GNG.gnggflg);
    EXPECT_EQ(GNG.gnggix, std::vector<int32_t>{2});
    ASSERT_EQ(GNG.gnggnam.size(), 1u);
    EXPECT_EQ(GNG.gnggnam[0], "gruppe zwei     ");
    EXPECT_EQ(GNG.ganghead[kWells], 1);
    ASSERT_EQ(GNG.gngpnam.size(), 1u);
    EXPECT_EQ(GNG.gngpnam[0], "pegel eins      ");
    for (int32_t t = 1; t <= f.T; ++t) {
        // The group's values are the second well's of gangline.peq.
        EXPECT_EQ(GNG.gnggval.at(1, 1, t), 0.2f * t);
        EXPECT_EQ(GNG.gnggval.at(1, 2, t), 0.4f * t);
        // The well that stays keeps its own values.
        EXPECT_EQ(GNG.gngpeg.at(1, 1, t), 50.0f + t);
        EXPECT_EQ(GNG.gngpeg.at(1, 2, t), 40.0f + t);
        EXPECT_EQ(GNG.gngpeq.at(1, 1, t), 0.1f * t);
    }
    fs::remove(file("peq"));
    EXPECT_GT(loadTables(), 0);
    EXPECT_TRUE(boxShown("without measured flows")) << testing::PrintToString(boxTexts());
    EXPECT_FALSE(GNG.gnggflg);
    EXPECT_FALSE(fs::exists(markers() + "talveron.inf"));
}

// The lake tables through the real reader: the table tool's loader reads
// the lake file of each version, the menu's sections of a lake's column go
// to the lake table writer, and the table's balance error is the volume's
// change less the interval times the net inflow, computed here from the
// values the family holds (100 t + 10 w + v).
TEST_F(Inpgang, LakeTablesOfTheThreeVersionsThroughTheReader) {
    for (const int32_t variant : {5, 6, 7}) {
        SCOPED_TRACE(variant);
        for (const int32_t v : {5, 6, 7}) fs::remove(file(std::string(groupExtension(v))));
        Family f;
        f.P = 2;
        f.variant = variant;
        write(f);
        forgetArrays();
        int32_t status = 0;
        for (const char* name : {ARR::geobilgn, ARR::tramares}) {
            const int32_t kept = MEMNR(name);
            if (kept != 0) MEMDEL(kept, status);
        }
        std::string path = info_;
        int32_t flag = 0;
        HYDROGRAPH::INPGASCI(path, flag, status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(GNG.gnglake.allocated);
        HYDROGRAPH::LakeSections lake;
        HYDROGRAPH::lakeSections(1, f.T, lake);
        // One water and one river series, two balance groups.
        ASSERT_EQ(lake.exchangeCount, 1 + 1 + 2 * f.P);
        const std::vector<float> times = arrayOf<float>(ARR::geotg);
        HYDROGRAPH::GEOTABLIM("see", times, lake.area, lake.leading, lake.exchange, 1, 1, f.P, f.T, 2, 1, 0.0f, status);
        ASSERT_EQ(status, 0);
        fs::path table;
        for (const auto& e : fs::recursive_directory_iterator(folder_))
            if (e.path().filename() == "see.lim") table = e.path();
        ASSERT_FALSE(table.empty());
        std::vector<std::vector<std::string>> rows;
        {
            std::ifstream in(table);
            for (std::string line; std::getline(in, line);) {
                std::vector<std::string> cells(1);
                for (const char c : line) {
                    if (c == ';') {
                        cells.emplace_back();
                    } else {
                        cells.back() += c;
                    }
                }
                rows.push_back(cells);
            }
        }
        ASSERT_EQ(rows.size(), static_cast<size_t>(f.T) + 1);
        const auto error = std::find(rows[0].begin(), rows[0].end(), "error(m3)");
        ASSERT_NE(error, rows[0].end());
        const size_t e = static_cast<size_t>(error - rows[0].begin());
        for (const auto& r : rows) EXPECT_EQ(r.size(), rows[0].size());
        // The values of the lake's column: the area (version 7), then the
        // water's own values, the two exchange series, the groups' pairs.
        const int32_t skip = variant == 7 ? 1 : 0, lead = variant == 5 ? 5 : 6;
        auto value = [&](int32_t v, int32_t t) { return Family::lake(skip + v, 1, t); };
        for (int32_t t = 2; t <= f.T; ++t) {
            double R = value(3, t) + (variant == 5 ? 0.0 : value(4, t)) - value(variant == 5 ? 4 : 5, t) + value(lead, t);
            R -= value(lead + 1, t) + value(lead + 2, t);
            for (int32_t g = 0; g < f.P; ++g) R += value(lead + 3 + 2 * g, t) - value(lead + 4 + 2 * g, t);
            const double expected = value(1, t) - value(1, t - 1) - 86400.0 * R;
            std::string cell = rows[static_cast<size_t>(t)][e];
            std::replace(cell.begin(), cell.end(), ',', '.');  // the decimal comma
            EXPECT_NEAR(std::stod(cell), expected, 1.0e-5 * std::fabs(expected)) << t;
        }
    }
}

}  // namespace

namespace {

std::string wholeFile(const std::string& path) {
    return FILEBYTES::read(path);
}

// The comparison run of the two-run graphs, a family of the layout in the
// folder "other" beside the current run: one object's series read whole by
// kind and name (series in the current run's display form, the balance
// over all, a balance area by its number, the observation well, the river),
// every value its ramp's; a name it lacks is no failure; the current run's
// loaded data stays as it was; the turn is given back. A run of 30,001
// output times is read whole.
TEST_F(Inpgang, TheComparisonRunsSeriesOfOneObject) {
    Family current;
    write(current);
    ASSERT_EQ(load(), 0);
    const std::vector<float> heads = GNG.gnghra.values;
    const fs::path other = folder_ / "other" / "save";
    fs::create_directories(other);
    Family f;
    f.T = 5;
    write(f);
    for (const char* ext : {"inf", "nam", "tim", "hra", "qra", "qfl", "bil", "peg"})
        fs::rename(file(ext), other / (std::string("gangline.") + ext));
    write(current);
    const std::string path = (other / "gangline.inf").string();
    auto& c = HYDROGRAPH::comparison();
    struct Case {
        int32_t kind;
        std::string name;
        int32_t found;
    };
    // The display form of "knd  2  1 1 " (the magnifier code " " of
    // format 1 shown as a blank).
    std::string stored = f.names[1];
    const std::string shown = TLV::GEORBNAME(stored, GNG.ganghead[kNameFormat]);
    for (const Case& k : {Case{1, shown, 2}, Case{2, shown, 2}, Case{1, "nicht da", 0}, Case{4, "over_all", 2},
                         Case{4, "1001", 1}, Case{6, "pegel eins", 1}, Case{7, "rnd  1  1 1", 1}}) {
        SCOPED_TRACE(k.kind);
        SCOPED_TRACE(k.name);
        int32_t status = 0;
        HYDROGRAPH::INPGANGC(path, k.kind, k.name, status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_EQ(c.found, k.found);
        EXPECT_EQ(c.ntim, f.T);
        ASSERT_EQ(c.time.size(), static_cast<size_t>(f.T));
        for (int32_t t = 1; t <= f.T; ++t) EXPECT_EQ(c.time[static_cast<size_t>(t - 1)], static_cast<float>(Family::day(t)));
        if (k.found == 0) continue;
        for (int32_t t = 1; t <= f.T; ++t) {
            const size_t at = static_cast<size_t>(t - 1);
            if (k.kind <= 3) {
                EXPECT_EQ(c.val1[at], Family::head(k.found, t));
                EXPECT_EQ(c.val2[at], Family::flow(k.found, t));
                EXPECT_LT(c.val3[at], -1.0e37f);  // no component asked
            } else if (k.kind == 4) {
                ASSERT_EQ(c.bal.size(), 6 * static_cast<size_t>(f.T));
                for (int32_t term = 1; term <= 6; ++term)
                    EXPECT_EQ(c.bal[6 * at + static_cast<size_t>(term - 1)], Family::balance(term, k.found, t));
            } else if (k.kind == 6) {
                EXPECT_EQ(c.val1[at], 50.0f + static_cast<float>(t));
            } else if (k.kind == 7) {
                EXPECT_EQ(c.val2[at], static_cast<float>(3 * t));
            }
        }
    }
    EXPECT_EQ(GNG.gnghra.values, heads);
    EXPECT_FALSE(fs::exists(markers() + "talveron.inf"));

    // 30,001 output times: all of them. The times' record, longer than
    // 32768 bytes, is laid out in parts of 32768 bytes, the last padded.
    f.T = 30001;
    write(f);
    {
        std::string tim = wholeFile(file("tim"));
        tim.resize((tim.size() + 32767) / 32768 * 32768, '\0');
        put(file("tim"), tim);
    }
    for (const char* ext : {"inf", "nam", "tim", "hra", "qra", "qfl", "bil", "peg"})
        fs::rename(file(ext), other / (std::string("gangline.") + ext));
    int32_t status = 0;
    HYDROGRAPH::INPGANGC(path, 1, shown, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    ASSERT_EQ(c.ntim, 30001);
    ASSERT_EQ(c.val1.size(), 30001u);
    EXPECT_EQ(c.val1.back(), Family::head(2, 30001));
    EXPECT_EQ(c.time.back(), static_cast<float>(Family::day(30001)));
}

}  // namespace

namespace {

// The generic graph of two runs on a comparison family of five output
// times (the current run has three of them): the current run's curve
// solid in pen 1, broken where its value is missing; the comparison run's
// curve of the same series dashed in pen 1 at its own times, broken at its
// missing value, its head of 0 a value; both lowered by the head offset;
// a curve whose name the comparison run lacks has neither dashed curve
// nor comparison legend.
TEST_F(Inpgang, TheGenericGraphOfTwoRuns) {
    int32_t status = 0;
    timegraphs::graphicBlock(200000, status);
    ASSERT_EQ(status, 0);
    timegraphs::install();
    HYDROGRAPH::forgetGraphNames();
    Family current;
    write(current);
    ASSERT_EQ(load(), 0);
    const fs::path other = folder_ / "other" / "save";
    fs::create_directories(other);
    Family f;
    f.T = 5;
    write(f);
    {
        // Series 2 at t = 3 missing, at t = 4 a head of 0.
        std::string hra = wholeFile(file("hra"));
        const float missing = -1.0e38f, zero = 0.0f;
        std::memcpy(hra.data() + 4 * (2 * f.N + 1), &missing, 4);
        std::memcpy(hra.data() + 4 * (3 * f.N + 1), &zero, 4);
        put(file("hra"), hra);
    }
    for (const char* ext : {"inf", "nam", "tim", "hra", "qra", "qfl", "bil", "peg"})
        fs::rename(file(ext), other / (std::string("gangline.") + ext));
    write(current);
    // The current run's times: days 1, 3, 5 here; heads of "knd" with a gap
    // at day 3 and of a series the comparison run lacks.
    const std::vector<float> times = {static_cast<float>(Family::day(1)), static_cast<float>(Family::day(3)),
                                      static_cast<float>(Family::day(5))};
    std::string stored = f.names[1];
    HYDROGRAPH::ComparisonRun run;
    run.path = (other / "gangline.inf").string();
    run.name = "base";
    run.objectKind = 1;
    run.keys = {TLV::GEORBNAME(stored, GNG.ganghead[kNameFormat]), "nicht da"};
    const std::vector<std::string> names = {FIXEDTEXT::fit("knd 2", 16), FIXEDTEXT::fit("lost", 16)};
    const fs::path saved = folder_ / "save" / "two.lin";
    timegraphs::answers() = {saved.string(), ""};
    std::vector<float> column = {10.0f, -1.0e38f, 12.0f, 20.0f, 21.0f, 22.0f};
    HYDROGRAPH::GANGLINC(names, times, column, 3, 2, 0, 4, 0.5f, run, status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    timegraphs::remove();
    ASSERT_TRUE(fs::exists(saved));
    std::vector<LineElement> solid, dashed;
    std::vector<std::string> legends;
    for (const auto& e : readLineFile(saved.string()).elements) {
        if (e.kind != 0 || e.np < 2) continue;
        if (!FIXEDTEXT::isBlank(e.text)) {
            legends.push_back(FIXEDTEXT::trimRight(e.text));
        } else if (e.style == 1 && e.colour == 1) {
            solid.push_back(e);
        } else if (e.style == 2) {
            dashed.push_back(e);
        }
    }
    // The current run's first curve: a lone point before the gap is no
    // curve; the second curve is the lost series (pen 2, not counted here).
    ASSERT_EQ(solid.size(), 0u) << "the gap leaves runs of one point";
    // The comparison curve: days 1, 2 (before its gap) and 4, 5 (the 0 a
    // value), the heads less the offset.
    ASSERT_EQ(dashed.size(), 2u);
    EXPECT_EQ(dashed[0].x, (std::vector<double>{1, 2}));
    EXPECT_NEAR(dashed[0].y[0], Family::head(2, 1) - 0.5, 1e-5);
    EXPECT_NEAR(dashed[0].y[1], Family::head(2, 2) - 0.5, 1e-5);
    EXPECT_EQ(dashed[1].x, (std::vector<double>{4, 5}));
    EXPECT_NEAR(dashed[1].y[0], -0.5, 1e-6);
    EXPECT_NEAR(dashed[1].y[1], Family::head(2, 5) - 0.5, 1e-5);
    for (const auto& e : dashed) EXPECT_EQ(e.colour, 1);
    // Legends: "knd 2" has no solid curve, so only "base" for it; "lost"
    // and no comparison legend for it.
    EXPECT_EQ(legends, (std::vector<std::string>{"base", "lost"}));
}

}  // namespace

namespace {

// More kinds of the comparison run: a series' densities of a chosen
// component (gangline.eig, series fastest), a lake's values by its
// balance-group name (records of 7 values), a name in the two-digit display
// form of the current run's header.
TEST_F(Inpgang, TheComparisonRunsDensitiesLakesAndNameForms) {
    Family current;
    write(current);
    ASSERT_EQ(load(), 0);
    const fs::path other = folder_ / "other" / "save";
    fs::create_directories(other);
    Family f;
    f.T = 4;
    f.C = 2;
    f.P = 1;
    f.variant = 7;
    write(f);
    auto density = [](int32_t i, int32_t c, int32_t t) { return 0.001f * static_cast<float>(100 * c + 10 * i + t); };
    {
        std::string eig;
        for (int32_t t = 1; t <= f.T; ++t)
            for (int32_t c = 1; c <= f.C; ++c)
                for (int32_t i = 1; i <= f.N; ++i) append(eig, density(i, c, t));
        put(file("eig"), eig);
    }
    for (const char* ext : {"inf", "nam", "tim", "hra", "qra", "qfl", "bil", "peg", "eig", "bgn"})
        fs::rename(file(ext), other / (std::string("gangline.") + ext));
    write(current);
    const std::string path = (other / "gangline.inf").string();
    auto& c = HYDROGRAPH::comparison();
    int32_t status = 0;

    // Densities of component 2 of series 2.
    std::string stored = f.names[1];
    c.component = 2;
    HYDROGRAPH::INPGANGC(path, 3, TLV::GEORBNAME(stored, GNG.ganghead[kNameFormat]), status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    ASSERT_EQ(c.found, 2);
    ASSERT_EQ(c.val3.size(), static_cast<size_t>(f.T));
    for (int32_t t = 1; t <= f.T; ++t) EXPECT_EQ(c.val3[static_cast<size_t>(t - 1)], density(2, 2, t)) << t;

    // The lake of the balance group "bilanz01": its record's values.
    c.component = 0;
    HYDROGRAPH::INPGANGC(path, 5, "bilanz01", status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    ASSERT_EQ(c.found, 1);
    const int32_t nv = f.variant + f.L + 1 + 2 * f.P;
    ASSERT_EQ(c.lakeValues, nv);
    ASSERT_EQ(c.lake.size(), static_cast<size_t>(nv * f.T));
    for (int32_t t = 1; t <= f.T; ++t)
        for (int32_t v = 1; v <= nv; ++v)
            EXPECT_EQ(c.lake[static_cast<size_t>(nv * (t - 1) + v - 1)], Family::lake(v, 1, t)) << v << " " << t;

    // The two-digit form of the names: the display form of a current run
    // whose header asks for it finds the same series.
    GNG.ganghead[kNameFormat] = 2;
    stored = f.names[1];
    const std::string twoDigits = TLV::GEORBNAME(stored, 2);
    HYDROGRAPH::INPGANGC(path, 1, twoDigits, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(c.found, 2) << twoDigits;
    for (int32_t t = 1; t <= f.T; ++t) EXPECT_EQ(c.val1[static_cast<size_t>(t - 1)], Family::head(2, t));
}

}  // namespace

namespace {

// The comparison run's boundary/well groups and balance classes, a family
// laid out here: two series, one balance area and the whole model, two
// balance classes of one component ("klasse-a", "klasse-b"), two groups
// ("gruppe1", "gruppe2"); group g's flow at t is 10 g + t, class k's
// volume flow 100 k + t and its mass flow 1000 k + t.
TEST_F(Inpgang, TheComparisonRunsGroupsAndClasses) {
    Family current;
    write(current);
    ASSERT_EQ(load(), 0);
    const fs::path other = folder_ / "other" / "save";
    fs::create_directories(other);
    constexpr int32_t N = 2, T = 3, A1 = 2, K = 2, G = 2, C = 1;
    const std::string stem = (other / "gangline.").string();
    std::string inf;
    for (const int32_t w : {N, C, 0, T, 4, 1, A1, N, 0, 0, 0, K, G, 0, 0, 1, -1, 16}) append(inf, w);
    put(stem + "inf", inf);
    std::string nam = packed("rnd  1  1 1 ") + packed("rnd  2  1 1 ");
    append(nam, int32_t{1001});
    nam += packed("klasse-a    ") + packed("klasse-b    ") + packed("gruppe1 ") + packed("gruppe2 ");
    put(stem + "nam", nam);
    std::string tim, hra, qgr, bib, bil;
    for (int32_t t = 1; t <= T; ++t) {
        append(tim, static_cast<float>(Family::day(t)));
        for (int32_t i = 1; i <= N; ++i) append(hra, Family::head(i, t));
        for (int32_t g = 1; g <= G; ++g) append(qgr, static_cast<float>(10 * g + t));
        for (int32_t k = 1; k <= K; ++k) {
            append(bib, static_cast<double>(100 * k + t));
            append(bib, static_cast<double>(1000 * k + t));
        }
        for (int32_t a = 1; a <= A1; ++a)
            for (int32_t term = 1; term <= 6; ++term) append(bil, Family::balance(term, a, t));
    }
    put(stem + "tim", tim);
    put(stem + "hra", hra);
    put(stem + "qra", hra);
    put(stem + "qgr", qgr);
    put(stem + "bib", bib);
    put(stem + "bil", bil);
    const std::string path = stem + "inf";
    auto& c = HYDROGRAPH::comparison();
    int32_t status = 0;
    HYDROGRAPH::INPGANGC(path, 8, "gruppe2", status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    ASSERT_EQ(c.found, 2);
    ASSERT_EQ(c.val2.size(), static_cast<size_t>(T));
    for (int32_t t = 1; t <= T; ++t) EXPECT_EQ(c.val2[static_cast<size_t>(t - 1)], static_cast<float>(20 + t));
    HYDROGRAPH::INPGANGC(path, 4, "klasse-b", status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    ASSERT_EQ(c.found, 2);
    EXPECT_FALSE(c.area);
    ASSERT_EQ(c.bal.size(), 2 * static_cast<size_t>(T));
    for (int32_t t = 1; t <= T; ++t) {
        EXPECT_EQ(c.bal[2 * static_cast<size_t>(t - 1)], 200.0 + t);
        EXPECT_EQ(c.bal[2 * static_cast<size_t>(t - 1) + 1], 2000.0 + t);
    }
    HYDROGRAPH::INPGANGC(path, 8, "gruppe3", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(c.found, 0);

    // A truncated file of the comparison run: its message and a positive
    // status, "inpgangc" on the traceback, no value read past its end, the
    // turn given back.
    put(stem + "qgr", qgr.substr(0, qgr.size() - 4));
    screen().boxes.clear();
    HYDROGRAPH::INPGANGC(path, 8, "gruppe2", status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("I/O-Error file")) << testing::PrintToString(boxTexts());
    EXPECT_EQ(traceback().back(), "inpgangc");
    EXPECT_FALSE(fs::exists(markers() + "talveron.inf"));
}

}  // namespace
