// Whole runs of a horizontal well asked for more than its aquifer gives.
//
// The strip: 11 x 3 cells of 100 m, a layer from 60 m to 80 m of 1e-4 m/s
// (specific storage 1e-4 1/m, porosity 0.2), heads of 100 m held in its
// first and last columns; the well's pipe (radius 0.1 m, roughness 1 mm)
// lies at 65 m along the middle row under columns 4 to 8, each element
// 100 m of screen of 1e-3 m/s. Its lowest level is the pipe's bottom at
// the pump, 65 m: there it takes what the strip gives, about 7,600 m3/d
// in the steady state.
//
// The conductance of an element by hand: C = 2 pi k fl / ln(dz / r), k the
// harmonic mean of the screen's and the aquifer's conductivity, dz the
// layer's 20 m, r 0.1 m.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/pipe_friction.h"
#include "tests/support/pipe_well_strip.h"
#include "tests/support/store_fixture.h"
#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

constexpr double kDay = 86400.0;
constexpr int kFirstElement = 4, kLastElement = 8;

// The strip with the well at its rate (m3/d), its layer of the given
// thickness above 60 m.
wholerun::Model stripModel(double rate, double thickness = 20.0) {
    wholerun::Model m;
    m.name = "hcap";
    m.columns = 11;
    m.rows = 3;
    m.cell = [thickness](int, int, int) { return wholerun::aquifer(60.0, thickness, "1.00", -4, 100.0); };
    wholerun::headsAtBothEnds(m, 11);
    std::vector<NamedRow>& rast = m.tables["rast"].rows;
    rast.push_back({{"NAME", "hbr"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}, {"ART", "h"}, {"STEU", "q"},
                    {"ZEIT", "k"}, {"KFK", "1.00"}, {"KEK", "-3"}, {"D_R", "0.10"}});
    for (int is = kFirstElement; is <= kLastElement; ++is)
        rast.push_back({{"NAME", "hbr"}, {"IS", std::to_string(is)}, {"JZ", "2"}, {"MG", "1"}, {"ART", "h"},
                        {"KFK", "1.00"}, {"KEK", "-3"}, {"D_R", "0.10"}, {"FL", "100.00"}, {"SOHLE", "65.00"}});
    m.tables["rabe"].rows.push_back(
        {{"NAME", "hbr"}, {"ZEIT", "0"}, {"NB", "1"}, {"RANDWERT", wholerun::fixed(rate, 3)}});
    return m;
}

struct Case {
    const char* what;
    bool steady;
    const char* unit;  // the run's time unit: day or hour
    double rate;       // m3/d
    bool short_;       // more than the strip gives
};

// The run of a case: a steady run over 1,000 days (its repetitions until
// the balance error falls below 1e-3 %), or five days in steps of one day;
// in hours the same spans. The result tables at the end.
wholerun::Model caseModel(const Case& c) {
    wholerun::Model m = stripModel(c.rate);
    const bool hours = std::string(c.unit) == "hour";
    const double unit = hours ? 24.0 : 1.0;
    const double end = (c.steady ? 1000.0 : 5.0) * unit;
    m.control = wholerun::unitRun(c.unit, 0.0, end, c.steady ? end : unit);
    if (c.steady) {
        m.control.insert(m.control.begin() + 1, {"#statio"});
        m.control.push_back({"#epsst", "", "", "", "", "1.0", "-3"});
    }
    for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                        {{{"ZEIT", wholerun::fixed(end, 0)}, {"RESULT", "1"}, {"RAND", "1"}}}};
    return m;
}

// A number of the protocol after a text, read as the message writes it.
double after(const std::string& text, const std::string& what, size_t from) {
    const size_t at = text.find(what, from);
    return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + what.size(), 60));
}

// Every step's balance closes: its storage change is its sources and
// sinks, the given heads' inflow and the well's flow among them.
void expectStepBalances(const ModelRun& run) {
    for (size_t at = run.console.find("Message    1 in SOVIER"); at != std::string::npos;
         at = run.console.find("Message    1 in SOVIER", at + 1)) {
        const double storage = after(run.console, "change in storage per time step      :", at);
        const double sources = after(run.console, "sources and sinks per time step      :", at);
        EXPECT_NEAR(storage, sources, 1e-4 * std::fabs(sources) + 1.0) << run.console.substr(at, 700);
    }
}

// BRVIER 111 of the well hbr: said once, naming the well, its rate and its
// lowest level as the message writes them, where it is held there; never
// where it takes its rate.
void expectCapacityNote(const ModelRun& run, bool held, const std::string& rate, const std::string& lowest) {
    const size_t note = run.console.find("Message  111 in BRVIER");
    if (!held) {
        EXPECT_EQ(note, std::string::npos) << run.report();
        return;
    }
    ASSERT_NE(note, std::string::npos) << run.report();
    EXPECT_EQ(run.console.find("Message  111 in BRVIER", note + 1), std::string::npos) << "said once";
    const std::string text = run.console.substr(note, 600);
    EXPECT_NE(text.find("hbr"), std::string::npos) << text;
    EXPECT_NE(text.find(rate + " m3/d"), std::string::npos) << text;
    EXPECT_NE(text.find(lowest + " m"), std::string::npos) << text;
}

// The well asked for 20,000 m3/d stands at its lowest level, 65 m, and
// takes what its elements take there: the run names it once (BRVIER 111)
// with its rate, that level and what it takes, and succeeds; the wells
// table's summary row holds that level and that flow, each element's flow
// is its conductance by hand times its own pipe level less its cell's head
// (the table's own HB and H), and they add up to the well's flow; in the
// steady runs the given heads bring what the well takes, in the transient
// ones each step's balance closes on it. A well asked for 7,000 m3/d, a
// little less than the strip gives, takes its rate above its lowest level
// and is not named. In days and in hours alike.
TEST(HorizontalWellCapacity, AWellAskedForMoreThanItsAquiferGivesIsHeldAtItsLowestLevelAndNamed) {
    const Case cases[] = {
        {"steady, 20,000 m3/d, days", true, "day", -20000.0, true},
        {"steady, 20,000 m3/d, hours", true, "hour", -20000.0, true},
        {"five days, 20,000 m3/d", false, "day", -20000.0, true},
        {"five days in hours, 20,000 m3/d", false, "hour", -20000.0, true},
        {"steady, 7,000 m3/d", true, "day", -7000.0, false},
    };
    const double k = 2.0 / (1.0 / 1e-3 + 1.0 / 1e-4);
    const double C = 2.0 * std::numbers::pi * k * 100.0 / std::log(20.0 / 0.1) * kDay;  // m2/d
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wholerun::Model m = caseModel(c);
        const ModelRun run = wholerun::runModel(m, "hwell_capacity");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
        EXPECT_EQ(run.console.find("Message  345 in SOVIER"), std::string::npos) << run.report();
        const bool hours = std::string(c.unit) == "hour";
        const std::string label = wholerun::fixed((c.steady ? 1000.0 : 5.0) * (hours ? 24.0 : 1.0), 0);
        const std::vector<Record> rows = run.where(label, "rbru", "NAME", "hbr");
        ASSERT_EQ(rows.size(), 6u) << run.report();
        const Record& well = rows.back();
        const double taken = ModelRun::number(well, "Q"), level = ModelRun::number(well, "HB");
        double sum = 0.0;
        for (size_t e = 0; e + 1 < rows.size(); ++e) {
            const Record& r = rows[e];
            const double q = ModelRun::number(r, "Q");
            sum += q;
            EXPECT_LT(q, 0.0) << e;
            EXPECT_NEAR(q, C * (ModelRun::number(r, "HB") - ModelRun::number(r, "H")),
                        C * 1.1e-4 + 1e-5 * std::fabs(q))
                << e;
            EXPECT_GE(ModelRun::number(r, "HB"), 65.0 - 1e-4) << e;
        }
        EXPECT_NEAR(sum, taken, 1e-3 + 5e-6 * std::fabs(taken)) << run.report();
        expectCapacityNote(run, c.short_, "-2.00000E+04", "6.50000E+01");
        if (!c.short_) {
            EXPECT_NEAR(taken, c.rate, 1e-3 * std::fabs(c.rate)) << run.report();
            EXPECT_GT(level, 65.01) << run.report();
        } else {
            EXPECT_NEAR(level, 65.0, 1e-4) << run.report();
            // It takes less than its rate, and the table's flow is what it
            // takes: more than a quarter of it, and no more than the strip
            // brings with its cells at 65 m or above. The given heads act
            // on the end faces, half a cell beyond the end cells; with no
            // source between them and the element's column, the flow F of
            // each side passes its end face (dy / (dx / 2)) and three faces
            // (dy / dx) in every row: F (1/2 + 3) / T = sum of (100 - h)
            // over the element column's three cells, at most 3 x 35 m, so
            // F <= 30 T, 5,184 m3/d (T = 1e-4 m/s x 20 m, less where the
            // layer is no longer full). A transient run's cells add what
            // their storage gave in its last step.
            const double T = 1e-4 * 20.0 * kDay;
            double released = 0.0;
            if (!c.steady) {
                const size_t last = run.console.rfind("change in storage per time step      :");
                ASSERT_NE(last, std::string::npos) << run.report();
                released = std::fabs(after(run.console, "change in storage per time step      :", last));
            }
            EXPECT_LT(taken, -5000.0) << run.report();
            EXPECT_GT(taken, -(2.0 * 30.0 * T + released)) << run.report();
        }
        double given = 0.0;
        for (const Record& r : run.where(label, "rand", "NAME", "rnd")) given += ModelRun::number(r, "QR");
        if (c.steady) {
            // The given heads bring what the well takes.
            EXPECT_NEAR(given, -taken, 1e-4 * std::fabs(taken) + 0.05) << run.report();
        } else {
            // Every step's balance closes: its storage change is its
            // sources and sinks, the given heads' inflow and the well's
            // flow among them.
            expectStepBalances(run);
        }
    }
}

// A steady run of the strip 40 m thick (60 m to 100 m, its water table at
// its top) whose well draws 500 m3/d, over a span of one day and of 1,000
// days: each repetition is a flow step over the span from the heads of the
// one before, and over one day it moves heads that are still far from
// steady by less than the solves resolve, so that the balance error stops
// falling while the cells still store (VELDRA 75 names that share, which
// is then the error, and the longer span as the remedy), at #epsm 1e-7:
// at the default 5e-5 m its last net flow, some 2.1e-6 m3/s, is below what
// that tolerance leaves of its exchange with its given heads (2.4e-6
// m3/s), an imbalance of no account; over 1,000 days the repetitions
// settle below #epsst and the given heads bring the well's 500 m3/d.
TEST(HorizontalWellCapacity, ASteadyRunWhoseRepetitionsStillStoreNamesTheSpan) {
    for (const double span : {1.0, 1000.0}) {
        SCOPED_TRACE(span);
        wholerun::Model m = stripModel(-500.0, 40.0);
        m.control = wholerun::unitRun("day", 0.0, span, span);
        m.control.insert(m.control.begin() + 1, {"#statio"});
        m.control.push_back({"#epsst", "", "", "", "", "1.0", "-3"});
        if (span < 10.0) m.control.push_back({"#epsm", "", "", "", "", "1.0", "-7"});
        for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
        const std::string end = wholerun::fixed(span, 0);
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", end}, {"RESULT", "1"}, {"RAND", "1"}}}};
        const ModelRun run = wholerun::runModel(m, "hwell_steady_span");
        const size_t at = run.console.find("Message   75 in VELDRA");
        if (span < 10.0) {
            EXPECT_NE(run.status, 0) << run.report();
            ASSERT_NE(at, std::string::npos) << run.report();
            const std::string text = run.console.substr(at, 900);
            const double error = after(text, "balance error of", 0);
            const double storing = after(text, "still store or release", 0);
            EXPECT_GT(error, 0.01) << text;
            // The cells' storage is the error.
            EXPECT_NEAR(storing, error, 0.2 * error + 0.01) << text;
            // The advice in the message's words, whatever its wrapping.
            std::string words;
            for (const char ch : text) {
                if (ch != ' ' && ch != '\n') {
                    words += ch;
                } else if (!words.empty() && words.back() != ' ') {
                    words += ' ';
                }
            }
            EXPECT_NE(words.find("settles over a longer span from #beginn to #end"), std::string::npos) << text;
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(at, std::string::npos) << run.report();
        const size_t balance = run.console.rfind("Time-independent balance:  error");
        ASSERT_NE(balance, std::string::npos) << run.report();
        EXPECT_LE(std::stod(run.console.substr(balance + 32, 8)), 1e-3) << run.report();
        double given = 0.0;
        for (const Record& r : run.where(end, "rand", "NAME", "rnd")) given += ModelRun::number(r, "QR");
        EXPECT_NEAR(given, 500.0, 0.05) << run.report();
    }
}

}  // namespace

namespace {

// The pipe strip's well in the wells table of a run at a time: what it
// takes and its level, and its two elements' flows and their own pipe
// levels H + Q / C (the table's levels to its last decimal). Each element
// draws water, takes C (HB - H) of its row's own levels, stands at or
// above the pipe's bottom, and the two add up to the well.
struct PipeWellRows {
    double taken = 0.0, level = 0.0;
    std::vector<double> q, own;
};
PipeWellRows pipeWellRows(const ModelRun& run, const std::string& label, double C) {
    PipeWellRows p;
    const std::vector<Record> rows = run.where(label, "rbru", "NAME", "hbr");
    EXPECT_EQ(rows.size(), 3u) << run.report();
    if (rows.size() != 3u) return p;
    p.taken = ModelRun::number(rows.back(), "Q");
    p.level = ModelRun::number(rows.back(), "HB");
    for (size_t e = 0; e < 2; ++e) {
        const Record& r = rows[e];
        const double head = ModelRun::number(r, "H");
        p.q.push_back(ModelRun::number(r, "Q"));
        EXPECT_LT(p.q.back(), 0.0) << e;
        EXPECT_NEAR(p.q.back(), C * (ModelRun::number(r, "HB") - head), C * 1.1e-4 + 1e-5 * std::fabs(p.q.back()))
            << e;
        p.own.push_back(head + p.q.back() / C);
        EXPECT_GE(p.own.back(), 10.0 - 1e-3) << e;
    }
    EXPECT_NEAR(p.q[0] + p.q[1], p.taken, 1e-3 + 5e-6 * std::fabs(p.taken)) << run.report();
    return p;
}

// Each face's rise is its full pipe's loss by hand within the share given:
// the first from the well's level over half an element with the well's
// flow, the second over a whole one with the far element's (the march's
// friction slope stops 1 % short of its own answer); each face's mean
// level stands above the pipe's crown.
void expectFaceLosses(const PipeWellRows& p, double share) {
    if (p.own.size() != 2) return;
    const double rise[] = {p.own[0] - p.level, p.own[1] - p.own[0]};
    const double flow[] = {std::fabs(p.taken), std::fabs(p.q[1])}, span[] = {50.0, 100.0};
    const double from[] = {p.level, p.own[0]};
    for (size_t f = 0; f < 2; ++f) {
        const double depth = (from[f] + from[f] + rise[f]) / 2.0 - 10.0;
        EXPECT_GE(depth, 0.2) << f;
        const double loss = span[f] * pipetest::frictionSlope(flow[f] / kDay, 0.2, 3e-3);
        EXPECT_NEAR(rise[f], loss, share * loss + 2e-3) << "face " << f << " at " << flow[f] << " m3/d";
    }
}

// The given heads act on the strip's end faces, half a cell from the end
// cells' centres: each brings T dy / (dx / 2) (100 - h), h its end cell's
// head (the strip confined); their sum.
double givenHeadsFlow(const ModelRun& run, const std::string& label, double T) {
    double given = 0.0;
    for (const Record& r : run.where(label, "rand", "NAME", "rnd")) {
        const int is = ModelRun::whole(r, "IS"), jz = ModelRun::whole(r, "JZ");
        const double h = ModelRun::number(run.cell(label, is, jz, 1), "H");
        EXPECT_GE(h, 20.0) << "confined";
        EXPECT_NEAR(ModelRun::number(r, "QR"), 2.0 * T * (100.0 - h), 2.0 * T * 6e-4 + 1e-3) << is << " " << jz;
        given += ModelRun::number(r, "QR");
    }
    return given;
}

// The steady balance error of the protocol's last balance: 0.000 %.
void expectSteadyBalance(const ModelRun& run) {
    const size_t at = run.console.rfind("Time-independent balance:  error");
    ASSERT_NE(at, std::string::npos) << run.report();
    EXPECT_LT(std::stod(run.console.substr(at + 32, 8)), 0.0005) << run.report();
}

// The pipe strip's run in the unit: steady in seconds ("sec": repetitions
// over 1e7 s until the balance error falls below 1e-5 %, the result at the
// end), or over the days in steps of a day in days or in hours, the results
// at the ends of the days from the first given on. The result labels.
std::vector<std::string> pipeStripRun(wholerun::Model& m, const std::string& unit, int days, int firstResult) {
    if (unit == "sec") {
        wholerun::steadyRun(m, "-5", "1000");
        std::erase_if(m.control, [](const projecttest::ControlRow& r) { return r.keyword == "#restlo"; });
        for (NamedRow& r : m.tables["rmas"].rows) r["RESULT"] = "1";
        return {"10000000"};
    }
    const double perDay = unit == "hour" ? 24.0 : 1.0;
    m.control = wholerun::unitRun(unit, 0.0, days * perDay, perDay);
    for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
    std::vector<std::string> labels;
    for (int d = firstResult; d <= days; ++d) {
        labels.push_back(wholerun::fixed(d * perDay, 0));
        m.tables["rmas"].rows.push_back({{"ZEIT", labels.back()}, {"RESULT", "1"}, {"RAND", "1"}});
    }
    return labels;
}

// The pipe strip of 10 x 3 cells of 100 m (0 m to 20 m, 1e-4 m/s, heads of
// 100 m held in its first and last columns, wholerun::pipeWellModel) with
// the well's two elements of 100 m under columns 5 and 6 of its middle
// row, the pipe (radius 0.1 m, roughness 3 mm) at 10 m, its crown at
// 10.2 m. Asked for 3,000 and 7,600 m3/d the well takes its rate with its
// pipe full; asked for 20,000 m3/d it is drawn to its bottom (its level
// passing below the crown, where the march from the far end had put the
// pipe at 2,813 m and the run ended with SOVIER 20 "No convergence"): there
// it takes what its cells give, named once by BRVIER 111. In a steady run
// (in seconds) and over five days (in days and in hours):
// - the run succeeds, each element takes C (HB - H) with C = 2 pi k fl /
//   ln(dz / r) by hand (1,863 m2/d), no element gives water to its cell and
//   none stands below the pipe's bottom, the elements add up to the well;
// - where it takes its rate and where it is held at 10 m alike, the
//   pipe's first face rises by the friction loss by hand of the well's
//   flow over half an element, the second by that of the far element's
//   over a whole one (the pipe full);
// - each given head, on the strip's end face, brings T dy / (dx / 2) (100
//   - h) (T = kf x 20 m, h its end cell's head by the cells' table), they
//   together bring the well's flow in the steady runs, and every step's
//   storage change is its sources and sinks in the transient ones; the
//   steady balance error is 0.000 %.
TEST(HorizontalWellCapacity, APipeDrawnBelowItsCrownTakesWhatItsCellsGive) {
    struct Case {
        const char* what;
        double rate;  // m3/d
        const char* unit;  // sec: steady; day, hour: five days
        bool short_;
    };
    const Case cases[] = {
        {"3,000 m3/d, steady", -3000.0, "sec", false},
        {"7,600 m3/d, steady", -7600.0, "sec", false},
        {"20,000 m3/d, steady", -20000.0, "sec", true},
        {"7,600 m3/d, five days", -7600.0, "day", false},
        {"20,000 m3/d, five days", -20000.0, "day", true},
        {"20,000 m3/d, five days in hours", -20000.0, "hour", true},
    };
    const std::vector<wholerun::PipeElement> two = {{5, 2, 100.0, 10.0}, {6, 2, 100.0, 10.0}};
    const double k = 2.0 / (1.0 / wholerun::kPipeScreen + 1.0 / wholerun::kPipeAquifer);
    const double C = 2.0 * std::numbers::pi * k * 100.0 / std::log(20.0 / 0.1) * kDay;  // m2/d
    const double T = wholerun::kPipeAquifer * wholerun::kPipeThickness * kDay;          // m2/d
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = wholerun::pipeWellModel(two, "3.00", "-3", 100.0, c.rate);
        const bool steady = std::string(c.unit) == "sec";
        const std::string label = pipeStripRun(m, c.unit, 5, 5).front();
        const ModelRun run = wholerun::runModel(m, "hwell_crown");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
        EXPECT_EQ(run.console.find("No convergence"), std::string::npos) << run.report();
        const PipeWellRows p = pipeWellRows(run, label, C);
        const double taken = p.taken, level = p.level;
        // Each face's rise: its loss by hand, at its rate and held at the
        // pipe's bottom alike.
        expectFaceLosses(p, c.short_ ? 0.02 : 0.015);
        expectCapacityNote(run, c.short_, "-2.00000E+04", "1.00000E+01");
        if (!c.short_) {
            EXPECT_NEAR(taken, c.rate, 2e-3 + 1e-6 * std::fabs(c.rate)) << run.report();
            EXPECT_GT(level, 10.2) << run.report();
        } else {
            EXPECT_NEAR(level, 10.0, 1e-4) << run.report();
            EXPECT_GT(taken, c.rate) << run.report();
        }
        const double given = givenHeadsFlow(run, label, T);
        if (steady) {
            EXPECT_NEAR(given, -taken, 1e-4 * std::fabs(taken) + 0.05) << run.report();
            expectSteadyBalance(run);
            continue;
        }
        expectStepBalances(run);
    }
}

}  // namespace

namespace {

// The pipe strip's well held at its lowest level takes what its cells give
// with the pump at its pipe's bottom, whatever rate it is asked for beyond
// that: asked for 15,000, 18,000, 20,000 and 25,000 m3/d in steady runs
// (in seconds), each is held at 10 m, named once by BRVIER 111, and takes
// the same flow (within 0.1 %); each element takes C (HB - H) by hand, the
// first face rises from 10 m by the full pipe's loss by hand of the well's
// flow over half an element and the second by that of the far element's
// over a whole one (within 2 %), the given heads bring what the well takes
// and the balance error is 0.000 %. Asked for 3,000 m3/d it takes its rate.
// With 20 iterations (#iterat: the solves of a sub-step and the steady
// repetitions), which the run needed before its held pipe's solves were
// repeated, it still succeeds, held at 10 m, each element C (HB - H), the
// balance 0.000 % (its take, after 20 repetitions, not yet the steady one).
TEST(HorizontalWellCapacity, APipeHeldAtItsBottomTakesOneFlowWhateverItsRate) {
    struct Case {
        double rate;  // m3/d
        bool held;
        const char* named;  // the rate as BRVIER 111 writes it
        const char* iterations = "1000";
    };
    const Case cases[] = {
        {-3000.0, false, ""},
        {-15000.0, true, "-1.50000E+04"},
        {-18000.0, true, "-1.80000E+04"},
        {-20000.0, true, "-2.00000E+04"},
        {-25000.0, true, "-2.50000E+04"},
        {-25000.0, true, "-2.50000E+04", "20"},
    };
    const std::vector<wholerun::PipeElement> two = {{5, 2, 100.0, 10.0}, {6, 2, 100.0, 10.0}};
    const double k = 2.0 / (1.0 / wholerun::kPipeScreen + 1.0 / wholerun::kPipeAquifer);
    const double C = 2.0 * std::numbers::pi * k * 100.0 / std::log(20.0 / 0.1) * kDay;  // m2/d
    const double T = wholerun::kPipeAquifer * wholerun::kPipeThickness * kDay;          // m2/d
    const std::string label = "10000000";
    std::vector<double> heldTakes;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " m3/d, #iterat " + c.iterations);
        wholerun::Model m = wholerun::pipeWellModel(two, "3.00", "-3", 100.0, c.rate);
        wholerun::steadyRun(m, "-5", c.iterations);
        std::erase_if(m.control, [](const projecttest::ControlRow& r) { return r.keyword == "#restlo"; });
        for (NamedRow& r : m.tables["rmas"].rows) r["RESULT"] = "1";
        const ModelRun run = wholerun::runModel(m, "hwell_held");
        const bool steadyState = std::string(c.iterations) == "1000";
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
        const PipeWellRows p = pipeWellRows(run, label, C);
        if (steadyState) expectFaceLosses(p, 0.02);
        expectCapacityNote(run, c.held, c.named, "1.00000E+01");
        if (c.held) {
            EXPECT_NEAR(p.level, 10.0, 1e-4) << run.report();
            EXPECT_GT(p.taken, c.rate) << run.report();
            if (steadyState) heldTakes.push_back(p.taken);
        } else {
            EXPECT_NEAR(p.taken, c.rate, 2e-3 + 1e-6 * std::fabs(c.rate)) << run.report();
            EXPECT_GT(p.level, 10.2) << run.report();
        }
        EXPECT_NEAR(givenHeadsFlow(run, label, T), -p.taken, 1e-4 * std::fabs(p.taken) + 0.05) << run.report();
        expectSteadyBalance(run);
    }
    ASSERT_EQ(heldTakes.size(), 4u);
    for (const double taken : heldTakes) EXPECT_NEAR(taken, heldTakes.front(), 1e-3 * std::fabs(heldTakes.front()));
}

}  // namespace

namespace {

// BRVIER 111 of the pipe strip's well asked for 20,000 m3/d names the take
// the step it is held in ends with, and the time it is held from as the
// messages name a time (a whole number and its unit): a steady run over
// 100 days (in days and in hours) is named after its last repetition with
// the take of the wells table and of the steady balance's output (the
// well the only sink), where its first repetition's take is 0.5 % more;
// five days from day 2 in steps of a day (in days and in hours) are named
// at the first step's start with the take of that step's wells table and
// of its balance's sinks. Each within 0.1 m3/d, the message's six digits.
TEST(HorizontalWellCapacity, TheHeldPipeIsNamedWithTheTakeItsStepEndsWith) {
    struct Case {
        const char* what;
        bool steady;
        const char* unit;
        const char* from;  // the time it is held from as the message names it
    };
    const Case cases[] = {
        {"steady, days", true, "day", "0 d"},
        {"steady, hours", true, "hour", "0 h"},
        {"five days from day 2", false, "day", "2 d"},
        {"five days from day 2 in hours", false, "hour", "48 h"},
    };
    const std::vector<wholerun::PipeElement> two = {{5, 2, 100.0, 10.0}, {6, 2, 100.0, 10.0}};
    const double k = 2.0 / (1.0 / wholerun::kPipeScreen + 1.0 / wholerun::kPipeAquifer);
    const double C = 2.0 * std::numbers::pi * k * 100.0 / std::log(20.0 / 0.1) * kDay;  // m2/d
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = wholerun::pipeWellModel(two, "3.00", "-3", 100.0, -20000.0);
        const double unit = std::string(c.unit) == "hour" ? 24.0 : 1.0;
        const double begin = c.steady ? 0.0 : 2.0 * unit, end = c.steady ? 100.0 * unit : begin + 5.0 * unit;
        const std::string label = wholerun::fixed(c.steady ? end : begin + unit, 0);
        m.control = wholerun::unitRun(c.unit, begin, end, c.steady ? end : unit);
        if (c.steady) {
            m.control.insert(m.control.begin() + 1, {"#statio"});
            m.control.push_back({"#epsst", "", "", "", "", "1.0", "-5"});
        }
        for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                            {{{"ZEIT", label}, {"RESULT", "1"}, {"RAND", "1"}}}};
        const ModelRun run = wholerun::runModel(m, "hwell_named");
        ASSERT_EQ(run.status, 0) << run.report();
        expectCapacityNote(run, true, "-2.00000E+04", "1.00000E+01");
        const size_t note = run.console.find("Message  111 in BRVIER");
        ASSERT_NE(note, std::string::npos) << run.report();
        const std::string text = run.console.substr(note, 600);
        EXPECT_NE(text.find(std::string("from ") + c.from + " on:"), std::string::npos) << text;
        const double named = after(text, "takes", text.find("hmin)"));
        const PipeWellRows p = pipeWellRows(run, label, C);
        EXPECT_NEAR(p.level, 10.0, 1e-4) << run.report();
        EXPECT_NEAR(named, p.taken, 0.1) << text;
        double balance = std::nan("");
        if (c.steady) {
            const size_t last = run.console.rfind("Time-independent balance:  error");
            ASSERT_NE(last, std::string::npos) << run.report();
            balance = -after(run.console, "output:", last);
            // The first repetition's take is not the one named.
            const size_t first = run.console.find("Message    1 in SOVIER");
            ASSERT_NE(first, std::string::npos) << run.report();
            EXPECT_GT(std::fabs(after(run.console, "sinks rate per time step             :", first) -
                                std::fabs(p.taken)),
                      1.0)
                << run.report();
            expectSteadyBalance(run);
        } else {
            // The note follows the first step's balance.
            const size_t first = run.console.find("Message    1 in SOVIER");
            ASSERT_LT(first, note) << run.report();
            const size_t second = run.console.find("Message    1 in SOVIER", first + 1);
            EXPECT_TRUE(second == std::string::npos || second > note) << run.report();
            balance = -after(run.console, "sinks rate per time step             :", first);
        }
        EXPECT_NEAR(named, balance, 0.1) << run.report();
    }
}

}  // namespace

namespace {

// The pipe strip's well held at a given level (steu h) at its pump, 60 m or
// 30 m (its pipe at 10 m, full): its pipe's levels rise from that level by
// the friction loss of the flows its elements take, and each element takes
// C (HB - H) at its own pipe level. Over five days in steps of a day (in
// days and in hours), from day 2 on (the first day's growing sub-steps give
// its table the day's mean flow, the levels its end), every day:
// - the well's level is the given one, to 1e-4 m;
// - each element takes C (HB - H) with Thiem's conductance by hand
//   C = 2 pi k fl / ln(dz / r) = 1,863 m2/d, and they add up to the well;
// - each face of the pipe rises by its full pipe's loss by hand within 1 %:
//   the first from the given level over half an element with the well's
//   flow, the second over a whole one with the far element's. The pipe's
//   levels were marched once a solve from the heads of the solve before,
//   so that a step of a day ended with its pipe far above its flows' loss
//   (held at 60 m, the first face rose 6.97 m on day 2 where the loss of
//   its 6,700 m3/d is 3.80 m) and the well took too little;
// - each given head brings T dy / (dx / 2) (100 - h) by its end cell's
//   head, and the step's storage change is its sources and sinks.
// The steady run of each level (in seconds) holds the same rules.
TEST(HorizontalWellCapacity, APipeHeldAtAGivenLevelRisesByTheLossOfWhatItsElementsTake) {
    struct Case {
        const char* what;
        double level;      // m
        const char* unit;  // sec: steady; day, hour: five days
    };
    const Case cases[] = {
        {"60 m, steady", 60.0, "sec"},        {"60 m, five days", 60.0, "day"},
        {"60 m, five days in hours", 60.0, "hour"}, {"30 m, steady", 30.0, "sec"},
        {"30 m, five days", 30.0, "day"},
    };
    const std::vector<wholerun::PipeElement> two = {{5, 2, 100.0, 10.0}, {6, 2, 100.0, 10.0}};
    const double k = 2.0 / (1.0 / wholerun::kPipeScreen + 1.0 / wholerun::kPipeAquifer);
    const double C = 2.0 * std::numbers::pi * k * 100.0 / std::log(20.0 / 0.1) * kDay;  // m2/d
    const double T = wholerun::kPipeAquifer * wholerun::kPipeThickness * kDay;          // m2/d
    ASSERT_NEAR(C, 1863.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = wholerun::pipeWellModel(two, "3.00", "-3", 100.0, c.level);
        for (NamedRow& r : m.tables["rast"].rows)
            if (r["NAME"] == "hbr" && r["IS"] == "0") r["STEU"] = "h";
        const bool steady = std::string(c.unit) == "sec";
        const std::vector<std::string> labels = pipeStripRun(m, c.unit, 5, 2);
        const ModelRun run = wholerun::runModel(m, "hwell_level");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
        for (const std::string& label : labels) {
            SCOPED_TRACE(label);
            const PipeWellRows p = pipeWellRows(run, label, C);
            EXPECT_NEAR(p.level, c.level, 1e-4) << run.report();
            EXPECT_LT(p.taken, 0.0) << run.report();
            expectFaceLosses(p, 0.01);
            const double given = givenHeadsFlow(run, label, T);
            if (steady) {
                EXPECT_NEAR(given, -p.taken, 1e-4 * std::fabs(p.taken) + 0.05) << run.report();
                expectSteadyBalance(run);
            }
        }
        if (steady) continue;
        expectStepBalances(run);
    }
}

}  // namespace

namespace {

// The pipe strip's well asked for 20,000 m3/d over ten days in steps of a
// day is held at its lowest level, the pipe's bottom at 10 m, from its
// first day on. Held at the end of a step, it starts the next one held
// there, its pipe's levels those it ended with, and takes what its cells
// give: it went back to its rate at the start of every step, its pipe's
// levels to those of its rate (some 15 m off), and was held anew by the
// step's solves, which with #iterat 20 (ten of them for the pipe) ended
// each day before its pipe's levels stood (on day 10 its first face rose
// 14.84 m where the loss of its 14,200 m3/d is 15.24 m, and it took 0.5 %
// more than with #iterat 1000). With #iterat 1000 and 20, in days and in
// hours, on every day from day 2:
// - the well stands at 10 m, each element takes C (HB - H) with Thiem's
//   conductance by hand (1,863 m2/d), and they add up to the well;
// - each face of the pipe rises by its full pipe's loss by hand within 1 %;
// - each given head brings T dy / (dx / 2) (100 - h) by its end cell's
//   head, and the step's storage change is its sources and sinks;
// - from day 6 the well takes the same whatever #iterat and time unit,
//   within 0.01 % (the run's first sub-steps start it at its rate, there
//   being no step before, and with #iterat 20 leave its first day's take
//   0.5 % off, which the storage carries into the next days).
TEST(HorizontalWellCapacity, APipeHeldAtItsBottomStartsEachStepHeldThere) {
    struct Case {
        const char* what;
        const char* unit;
        const char* iterations;
    };
    const Case cases[] = {
        {"#iterat 1000, days", "day", "1000"},
        {"#iterat 20, days", "day", "20"},
        {"#iterat 20, hours", "hour", "20"},
    };
    const std::vector<wholerun::PipeElement> two = {{5, 2, 100.0, 10.0}, {6, 2, 100.0, 10.0}};
    const double k = 2.0 / (1.0 / wholerun::kPipeScreen + 1.0 / wholerun::kPipeAquifer);
    const double C = 2.0 * std::numbers::pi * k * 100.0 / std::log(20.0 / 0.1) * kDay;  // m2/d
    const double T = wholerun::kPipeAquifer * wholerun::kPipeThickness * kDay;          // m2/d
    std::vector<double> first;  // each day's take of the first case
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wholerun::Model m = wholerun::pipeWellModel(two, "3.00", "-3", 100.0, -20000.0);
        const std::vector<std::string> labels = pipeStripRun(m, c.unit, 10, 2);
        wholerun::iterations(m, c.iterations);
        const ModelRun run = wholerun::runModel(m, "hwell_held_steps");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
        expectCapacityNote(run, true, "-2.00000E+04", "1.00000E+01");
        std::vector<double> takes;
        for (const std::string& label : labels) {
            SCOPED_TRACE(label);
            const PipeWellRows p = pipeWellRows(run, label, C);
            EXPECT_NEAR(p.level, 10.0, 1e-4) << run.report();
            EXPECT_GT(p.taken, -20000.0) << run.report();
            expectFaceLosses(p, 0.01);
            givenHeadsFlow(run, label, T);
            takes.push_back(p.taken);
        }
        if (first.empty()) first = takes;
        for (size_t d = 4; d < takes.size() && d < first.size(); ++d)
            EXPECT_NEAR(takes[d], first[d], 1e-4 * std::fabs(first[d])) << "day " << d + 2;
        expectStepBalances(run);
    }
}

}  // namespace

namespace {

// The pipe strip's well asked for 20,000 m3/d over four days in steps of a
// day, held at its lowest level, the pipe's bottom at 10 m, from its first
// day on (#iterat 20: ten solves of a sub-step for the pipe), run through
// and run to day 2, saved there and restarted there to day 4, in days and
// in hours. A well held at the end of a step starts the next one held, its
// level kept from step to step; the restart takes it from the saved run,
// so that its first step starts held too (it started at its rate, its
// pipe some 15 m off, and ended its third day 0.5 % off the run through:
// 14,737 m3/d where the run through takes 14,660). The elements' own
// levels are not saved: the restart's first step marches them from the
// held level and the saved heads as every step of the run through does,
// so that they agree where they differ too: on a sloping pipe (its far
// element's bottom at 12 m), with elements under cells of different heads
// (columns 3 and 4, nearer one end), and for a well that takes its rate
// (3,000 m3/d, its level and its elements' levels found by each step). On
// days 3 and 4 the restarted run is the run through: the well's take, its
// level and its elements' flows and levels within 1e-6 of them (as the
// wells table writes them), the cells' saved heads within 1e-6 of theirs
// (single reals, 1e-5 m at 100 m); and in both runs each day balances by
// hand: the well's take and the given heads' inflow, T dy / (dx / 2) (100
// - h) each by its end cell's head, are the water the cells stored over
// the day, S0 b A (h - h') summed over the cells (S0 1e-4 1/m, b 20 m, A
// 100 m x 100 m; h and h' the saved heads of the day and the day before),
// each element takes C (HB - H) with Thiem's conductance by hand, and each
// step's storage change is its sources and sinks. A saved run without the
// held well's row restarts the well at its rate, as before.
class HorizontalWellRestart : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }
};

TEST_F(HorizontalWellRestart, APipeHeldAtItsBottomStartsTheRestartsFirstStepHeldThere) {
    struct Case {
        const char* name;
        std::vector<wholerun::PipeElement> elements;
        double rate;  // m3/d
        bool held;    // at its lowest level, 10 m
    };
    const Case cases[] = {
        {"level", {{5, 2, 100.0, 10.0}, {6, 2, 100.0, 10.0}}, -20000.0, true},
        {"sloping", {{5, 2, 100.0, 10.0}, {6, 2, 100.0, 12.0}}, -20000.0, true},
        {"heads_apart", {{3, 2, 100.0, 10.0}, {4, 2, 100.0, 10.0}}, -20000.0, true},
        {"at_its_rate", {{3, 2, 100.0, 10.0}, {4, 2, 100.0, 12.0}}, -3000.0, false},
    };
    const double k = 2.0 / (1.0 / wholerun::kPipeScreen + 1.0 / wholerun::kPipeAquifer);
    const double C = 2.0 * std::numbers::pi * k * 100.0 / std::log(20.0 / 0.1) * kDay;  // m2/d
    const double T = wholerun::kPipeAquifer * wholerun::kPipeThickness * kDay;          // m2/d
    const double storage = 1e-4 * wholerun::kPipeThickness * 100.0 * 100.0;             // m3 per m of head
    for (const Case& c : cases)
        for (const char* unit : {"day", "hour"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + unit);
            const double perDay = std::string(unit) == "hour" ? 24.0 : 1.0;
            const std::string restart = wholerun::fixed(2.0 * perDay, 4);
            auto model = [&](int days) {
                wholerun::Model m = wholerun::pipeWellModel(c.elements, "3.00", "-3", 100.0, c.rate);
                pipeStripRun(m, unit, days, 1);
                wholerun::iterations(m, "20");
                // Saved at the end of each day from day 2 on (a value list).
                m.control.push_back({"#retten", "r"});
                m.tables["rett"] = {WHOLERUNFIELDS::valueList(), {{}}};
                for (int d = 2; d <= days; ++d) {
                    m.tables["rett"].rows.front()["REAL" + std::to_string(d - 1)] = wholerun::fixed(d * perDay, 4);
                    m.tables["rett"].rows.front()["EXP" + std::to_string(d - 1)] = "0";
                }
                return m;
            };
            auto heads = [&](const ModelRun& r, int day) {
                return r.saved("h_" + wholerun::fixed(day * perDay, 0));
            };
            const std::string name = std::string("hwell_restart_") + c.name + "_" + unit;
            const ModelRun whole = wholerun::runModel(model(4), name + "_whole");
            ASSERT_EQ(whole.status, 0) << whole.report();
            ModelRun run = wholerun::runModel(model(2), name);
            ASSERT_EQ(run.status, 0) << run.report();
            wholerun::Model restarted = model(4);
            restarted.control.push_back({"#restar", "", "", "", "", restart});
            wholerun::runAgain(restarted, run);
            ASSERT_EQ(run.status, 0) << run.report();
            EXPECT_NE(run.console.find("Successful run"), std::string::npos) << run.report();
            for (const ModelRun* r : std::vector<const ModelRun*>{&whole, &run}) {
                expectStepBalances(*r);
                for (int d = 3; d <= 4; ++d) {
                    const std::string label = wholerun::fixed(d * perDay, 0);
                    SCOPED_TRACE(label);
                    const PipeWellRows p = pipeWellRows(*r, label, C);
                    if (c.held) {
                        EXPECT_NEAR(p.level, 10.0, 1e-4) << r->report();
                        EXPECT_GT(p.taken, c.rate) << r->report();
                    } else {
                        EXPECT_GT(p.level, 10.0 + 1e-2) << r->report();
                        EXPECT_NEAR(p.taken, c.rate, 1e-6 * std::fabs(c.rate)) << r->report();
                    }
                    for (size_t e = 0; e < p.own.size(); ++e)
                        EXPECT_GE(p.own[e], c.elements[e].sohle - 1e-3) << "element " << e;
                    const std::vector<double> h = heads(*r, d), before = heads(*r, d - 1);
                    ASSERT_EQ(h.size(), 30u) << r->report();
                    ASSERT_EQ(before.size(), 30u) << r->report();
                    double stored = 0.0;
                    for (size_t v = 0; v < h.size(); ++v) stored += storage * (h[v] - before[v]);
                    EXPECT_NEAR(p.taken + givenHeadsFlow(*r, label, T), stored, 1e-4 * std::fabs(p.taken))
                        << r->report();
                }
            }
            for (int d = 3; d <= 4; ++d) {
                const std::string label = wholerun::fixed(d * perDay, 0);
                SCOPED_TRACE(label);
                const PipeWellRows a = pipeWellRows(whole, label, C), b = pipeWellRows(run, label, C);
                EXPECT_NEAR(b.taken, a.taken, 1e-6 * std::fabs(a.taken)) << run.report();
                EXPECT_NEAR(b.level, a.level, 1e-6 * a.level) << run.report();
                // The elements' own levels differ (the pipe's loss, its slope,
                // their cells' heads), and the restart finds them again.
                EXPECT_GT(a.own[1] - a.own[0], 0.1) << run.report();
                ASSERT_EQ(a.q.size(), b.q.size()) << run.report();
                for (size_t e = 0; e < a.q.size(); ++e) {
                    EXPECT_NEAR(b.q[e], a.q[e], 1e-6 * std::fabs(a.q[e])) << "element " << e;
                    EXPECT_NEAR(b.own[e], a.own[e], 1e-6 * a.own[e]) << "element " << e;
                }
                const std::vector<double> ha = heads(whole, d), hb = heads(run, d);
                ASSERT_EQ(ha.size(), hb.size()) << run.report();
                for (size_t v = 0; v < ha.size(); ++v) EXPECT_NEAR(hb[v], ha[v], 1e-6 * ha[v]) << "volume " << v + 1;
            }
            if (std::string(c.name) != "level") continue;
            // A saved run without the held well's row (one written before it
            // was kept) still restarts: the well starts at its rate, and its
            // third day's take is off the run through's as it was (0.5 %).
            const std::string label = wholerun::fixed(3.0 * perDay, 0);
            const double through = pipeWellRows(whole, label, C).taken;
            ASSERT_TRUE(fs::remove(run.folder / "save" / ("fh" + wholerun::fixed(2.0 * perDay, 0))))
                << run.report();
            wholerun::runAgain(restarted, run);
            ASSERT_EQ(run.status, 0) << run.report();
            EXPECT_GT(std::fabs(pipeWellRows(run, label, C).taken - through), 1e-3 * std::fabs(through))
                << run.report();
        }
}

}  // namespace
