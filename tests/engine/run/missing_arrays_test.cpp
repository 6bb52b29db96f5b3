// Failures that stay failures: every named array that the build, the flow
// steps and the output look up is made absent, one at a time, in a whole run
// of a small model (missing_array_model.h: wells, a river with rating
// curves, a magnifier, an observation well, result tables, saved arrays and
// hydrograph files). Each run goes through the engine's real phases in a
// child process, so that a crash (the test build has the address and
// undefined-behaviour sanitizers, which abort) ends only that run.
//
// For every name the table below says what the run must do:
// - fail: end with the missing array's message ("Field <name> is missing.",
//   REFOPN 96) and a positive status, by itself;
// - or go without it, where a step legitimately does: then the run succeeds
//   and its results (every file below "result" and "save") equal those of
//   the run without the feature the array carries:
//     input    an array of the input phase that the build and output read
//              when the input gave it (a column of a parameter table, a
//              table of the control data set): the reference run deletes
//              the array after the input phase;
//     without  an array that the build makes from an input array when that
//              is given: the reference run deletes that input array;
//     same     the step makes the array itself when it is absent, or only
//              looks it up to delete it, or the model has none of what it
//              holds: the reference is the run with nothing removed.
// A first test records the names looked up and checks that the table lists
// exactly those found in the store; the others run the table in shards that
// ctest runs side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/register/arrays.h"
#include "tests/support/missing_array_model.h"

namespace {

using namespace missingarrays;

// The model's magnifier's variant of a global input array.
std::string magnified(std::string_view global) {
    return ARR::magnifierName(global, 1);
}

enum class Kind { Fails, Input, Without, Same };

struct Expectation {
    std::string name;
    Kind kind;
    std::vector<std::string> reference;  // Without: the input arrays the reference run deletes
    std::string why;        // what the run goes without, for the optional ones
};

// The arrays whose absence ends the run with their message.
std::vector<std::string> failingNames() {
    using namespace ARR;
    std::vector<std::string> names = {
        // Build: run control, discretisation, parameters, boundary nodes,
        // wells, rivers and observation wells.
        geoz, geom, georbg, georst, geopst, contgang, geogit, luigit, divizu, divindst, divindex, geodx, geody,
        divz, divdz, pavgela, divzmn, pavha, divdf, pavindst, pavleak, pavkf, georbn, pavsto, contim, rgvrkl,
        georfw, geobrb, geobfl, geobkf, geopin, geornb, geoflu, divind, bgvnrb, bgvinl, geohq, bgvschl, keycq,
        keycw, bgvbrz, pavs0, pegtime, pegbewer, topology, geolup, geobgh, pavne, bgvfak, bgvbfl, bgvkfb, bgvefuo,
        bgvbrb,
        // Flow step: boundary rows, wells and waters, rivers, the system of
        // equations and its solution, balances, velocities, extremes.
        ravinr, sovhr, sovvr, sovha, ravhql, ravhri, ravvri, ravlri, brvhba, sovhbl, sovvbl, sovh, brvhrg, brvvrg,
        brvlrg, sovvrm, sovhrm, brvqflu, brvqfab, solind, sovqfl, solx, solha, solh, solh0, solad, sovkfd, sovlr,
        sovd, sovrs, sovstau, sovq, sovqgw, sovzus, divlrf, sovhr1, sold, solrs, sovdm, sovrsm, sovvrl, sovvrt,
        sovvlt, sovqt, sovqflt, sovrat, sovratq, sovqnach, sovqvol, pavqgqu, pavhmin, pavhmax, pavns, geobil96,
        sovvx, sovvy, sovvz,
        // Output: hydrograph times, save mask, gauge files, gauge layer.
        geotg, smaske, isosave, pasci, pavhqu, pegstamm};
    for (std::string_view global : {ARR::geoz, ARR::geom}) names.push_back(magnified(global));
    return names;
}

// The arrays that a step goes without, each with the run it must equal.
std::vector<Expectation> optionalArrays() {
    using namespace ARR;
    std::vector<Expectation> list;
    auto input = [&](const std::string& name, const std::string& why) { list.push_back({name, Kind::Input, {}, why}); };
    // Columns of the parameter tables, global grid and magnifier: the build
    // takes its defaults for a parameter the tables do not give.
    const std::vector<std::pair<std::string, std::string>> columns = {
        {geokf, "conductivities (the lower limit of the run)"},
        {geone, "effective porosities (from the conductivities)"},
        {geos0, "storage coefficients (1e-4)"},
        {geons, "storage porosities"},
        {geontr, "transport porosities"},
        {geoh, "initial heads"},
        {geogwn, "recharge"},
        {geoisotm, "isotherm numbers"},
        {geogwl, "recharge classes"},
        {geoboden, "soil classes"},
        {geocomf, "comments"},
        {geobin, "balance classes"},
        {geoiso, "isotherms"},
        {geope, "effective porosity overrides"},
        {geops, "storage porosity overrides"},
        {geop0, "storage coefficient overrides"},
        {geolambc, "decay classes"},
        {geoplupe, "corner values of the cells"},
    };
    for (const auto& [global, why] : columns) {
        input(global, why + " of the global grid");
        input(magnified(global), why + " of the magnifier");
    }
    input(geoout, "the output-time table (the run's own rows)");
    input(geosav, "the save-time list");
    input(geobso, "the bottoms of the wells");
    input(keyca, "the bank widths of the rating curves (width 1)");
    input(geoqfl, "the rivers' given discharges");
    input(geoh96, "the heads of a continued run's hydrographs (a fresh run)");
    input(geoq96, "the flows of a continued run's hydrographs (a fresh run)");
    input(geobln, "the balance areas");
    input(veldra, "the run's text block of the control data set");
    list.push_back({pavgwn, Kind::Without, {geogwn}, "recharge: the build makes it from the recharge column"});
    list.push_back({pavbin, Kind::Without, {geobin, magnified(geobin)},
                    "balance classes: made from the balance columns of the grids"});
    list.push_back({bgvbso, Kind::Same, {}, "well bottoms: the step goes without them (the given bottom, 0, lies "
                                            "below the model, and the wells' table shows it from their records)"});
    list.push_back({paraleak, Kind::Same, {}, "a copy of the leakages that the output only deletes"});
    list.push_back({sovdrv, Kind::Same, {}, "the wells' pipe depths, made by the step when absent"});
    list.push_back({sovpeg, Kind::Same, {}, "the observation wells' heads, made by the step when absent"});
    list.push_back({pivkop, Kind::Same, {},
                    "the observation points' partners: the statistics of the run end find no protection target"});
    list.push_back({pavlluft, Kind::Same, {}, "the dry flags of air volumes, which this model does not have"});
    list.push_back({pavgelo, Kind::Same, {}, "the top volumes' ground level (the ground level of every volume "
                                             "is the same here)"});
    return list;
}

std::vector<Expectation> expectations() {
    std::vector<Expectation> all;
    for (const std::string& name : failingNames()) all.push_back({name, Kind::Fails, {}, ""});
    for (const Expectation& e : optionalArrays()) all.push_back(e);
    std::sort(all.begin(), all.end(), [](const Expectation& a, const Expectation& b) { return a.name < b.name; });
    return all;
}

// Names of the store's own bookkeeping, not arrays of a step.
bool bookkeeping(const std::string& name) {
    return name.rfind("&area", 0) == 0 || name == "*memcat*";
}

// A folder for the runs of one test: on /dev/shm when there is one (the
// runs write and sync many small files), else in the temporary folder.
class RunFolder {
  public:
    explicit RunFolder(const std::string& tag) {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        path_ = base / ("veldra_missing_" + tag + "_" + std::to_string(::getpid()));
        fs::remove_all(path_, ec);
        fs::create_directories(path_);
    }
    ~RunFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::string padded(const std::string& name) {
    std::string n = name;
    n.resize(8, ' ');
    return n;
}

// The end of a console text, for the failure messages.
std::string tail(const std::string& text) {
    return text.size() > 3000 ? "..." + text.substr(text.size() - 3000) : text;
}

TEST(MissingArrays, TheTableListsEveryArrayLookedUp) {
    RunFolder folder("record");
    ASSERT_TRUE(writeModel(folder.path()));
    const Outcome base = runModel(folder.path(), RunOptions{true, "", {}});
    ASSERT_TRUE(base.finished) << tail(base.console);
    ASSERT_EQ(base.status, 0) << tail(base.console);
    std::set<std::string> found;
    for (const std::string& name : base.found)
        if (!bookkeeping(name)) found.insert(name);
    std::set<std::string> listed;
    for (const Expectation& e : expectations()) EXPECT_TRUE(listed.insert(e.name).second) << "listed twice: " << e.name;
    for (const std::string& name : found) EXPECT_TRUE(listed.count(name)) << "looked up but not listed: " << name;
    for (const std::string& name : listed) EXPECT_TRUE(found.count(name)) << "listed but not looked up: " << name;
    // The references of the optional arrays are input arrays of the model.
    const std::set<std::string> inputs(base.inputArrays.begin(), base.inputArrays.end());
    for (const Expectation& e : expectations()) {
        if (e.kind == Kind::Input) {
            EXPECT_TRUE(inputs.count(e.name)) << "not an input array: " << e.name;
        } else if (e.kind == Kind::Without) {
            for (const std::string& r : e.reference) EXPECT_TRUE(inputs.count(r)) << "not an input array: " << r;
        }
    }
}

constexpr int kShards = 8;
constexpr size_t kParallel = 3;

class MissingArray : public ::testing::TestWithParam<int> {};

TEST_P(MissingArray, EndsWithItsMessageOrGoesWithout) {
    const int shard = GetParam();
    std::vector<Expectation> mine;
    const std::vector<Expectation> all = expectations();
    for (size_t k = 0; k < all.size(); ++k)
        if (static_cast<int>(k % kShards) == shard) mine.push_back(all[k]);

    RunFolder folder("shard" + std::to_string(shard));
    // The runs of the shard: the reference runs first (each deletion once),
    // then one run per name with the name made absent.
    struct Job {
        fs::path folder;
        RunOptions options;
        Outcome outcome;
    };
    std::vector<Job> jobs;
    std::map<std::vector<std::string>, size_t> references;  // deleted names (none) -> job
    auto deletedFor = [](const Expectation& e) {
        return e.kind == Kind::Input ? std::vector<std::string>{e.name} : e.reference;
    };
    for (const Expectation& e : mine) {
        if (e.kind == Kind::Fails || references.count(deletedFor(e))) continue;
        references[deletedFor(e)] = jobs.size();
        jobs.push_back({folder.path() / ("reference_" + std::to_string(jobs.size())),
                        RunOptions{false, "", deletedFor(e)}, {}});
    }
    const size_t firstHidden = jobs.size();
    for (size_t k = 0; k < mine.size(); ++k)
        jobs.push_back({folder.path() / ("hidden_" + std::to_string(k)), RunOptions{false, mine[k].name, {}}, {}});
    for (size_t start = 0; start < jobs.size(); start += kParallel) {
        const size_t stop = std::min(jobs.size(), start + kParallel);
        std::vector<pid_t> pids;
        for (size_t j = start; j < stop; ++j) {
            ASSERT_TRUE(writeModel(jobs[j].folder));
            pids.push_back(startRun(jobs[j].folder, jobs[j].options));
        }
        for (size_t j = start; j < stop; ++j) jobs[j].outcome = finishRun(pids[j - start], jobs[j].folder);
    }

    for (size_t k = 0; k < mine.size(); ++k) {
        const Expectation& e = mine[k];
        const Job& run = jobs[firstHidden + k];
        const Outcome& o = run.outcome;
        SCOPED_TRACE("array " + e.name);
        // Never a crash: the run ends by itself, through the final reports.
        ASSERT_TRUE(o.finished) << "exit code " << o.exitCode << ", signal " << o.signal << "\n" << tail(o.console);
        if (e.kind == Kind::Fails) {
            EXPECT_GT(o.status, 0) << tail(o.console);
            EXPECT_TRUE(o.failed);
            EXPECT_NE(o.console.find("Field " + padded(e.name) + " is missing."), std::string::npos)
                << tail(o.console);
            EXPECT_NE(o.protocol.find("Field " + padded(e.name) + " is missing."), std::string::npos);
            continue;
        }
        // The run ends as the run without the array's input does: well, or
        // (the initial heads gone, the flows into the empty aquifer too
        // large for the result tables' fields) at the first value that a
        // table cannot hold, never for the array.
        const std::vector<std::string> deleted = deletedFor(e);
        const Job& ref = jobs[references.at(deleted)];
        ASSERT_TRUE(ref.outcome.finished) << tail(ref.outcome.console);
        EXPECT_EQ(o.status, ref.outcome.status) << e.why << "\n" << tail(o.console);
        EXPECT_EQ(o.failed, ref.outcome.failed);
        if (ref.outcome.status != 0) {
            EXPECT_NE(ref.outcome.console.find("Message   37 in OUTPUT"), std::string::npos) << tail(ref.outcome.console);
            EXPECT_EQ(ref.outcome.console.find("is missing."), std::string::npos) << tail(ref.outcome.console);
        }
        EXPECT_EQ(firstDifference(results(run.folder), results(ref.folder)), "")
            << "the run without " << e.name << " (" << e.why << ") differs from the run without "
            << (deleted.empty() ? std::string("anything") : deleted.front());
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, MissingArray, ::testing::Range(0, kShards));

}  // namespace
