// A run repeated with the same input writes the same bytes: a user compares
// two runs of a model (and a restart chain with a long run) file by file, so
// nothing a run writes may depend on the threads it had, their timing or the
// CPUs they were given.
//
// The model: a steady field of 100 x 100 cells of 100 m in one layer (bottom
// 0 m, 20 m thick, kf 1e-4 m/s: T = 2e-3 m2/s), heads of 100 m and 90 m
// given on the west and east faces of every row, start heads of 98 m with a
// pattern of a few centimetres, so that the solver has work in both
// directions. By hand the heads are linear in x in every row, h = 100 - 10 (is
// - 0.5) / 100 m, and every face between two cells carries T x 100 m x 0.1 m
// / 100 m = 2e-4 m3/s = 17.28 m3/d eastwards. Its parameter table of 10,201
// records is read in parts on several CPUs and one by one on one. The run
// is made three times: pinned to one CPU, on three and on all of the test's
// CPUs; every file of the result folder of each is that of the first, byte
// by byte.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <string>

#include "tests/support/one_cpu.h"
#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;
using wholerun::ModelRun;
using wholerun::Record;

constexpr int kSide = 100;

wholerun::Model field() {
    wholerun::Model m = wholerun::steadyStrip(kSide);
    m.rows = kSide;
    m.cell = [](int is, int jz, int) {
        wholerun::NamedRow cell = wholerun::stripCell();
        cell["HAN"] = wholerun::fixed(98.0 + 0.01 * ((7 * is + 3 * jz) % 5), 2);
        return cell;
    };
    for (int jz = 1; jz <= kSide; ++jz)
        for (auto [name, is, h] : {std::tuple{"w", 1, 100.0}, std::tuple{"e", kSide, 90.0}})
            wholerun::addBoundary(m,
                                  {{"NAME", name + std::to_string(jz)},
                                   {"IS", std::to_string(is)},
                                   {"JZ", std::to_string(jz)},
                                   {"MG", "1"},
                                   {"ART", "1"}},
                                  wholerun::fixed(h, 3), "20200101");
    return m;
}

// Every file below the folder by its path in it.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file()) continue;
        std::ifstream in(item.path(), std::ios::binary);
        files[fs::relative(item.path(), folder).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

TEST(RepeatedRun, WritesTheSameBytesOnOneCpuAndOnATeam) {
    ModelRun one;
    ASSERT_TRUE(ONECPU::pinned([&] { one = wholerun::runModel(field(), "repeated_one_cpu"); }));
    ASSERT_EQ(one.status, 0) << one.report();
    // The heads and flows by hand, in rows at both edges and in the middle
    // (within the solver's closure of 1e-3 m and 1e-3 of the flow).
    std::map<std::pair<int, int>, Record> cells;
    for (Record& r : one.results("202002.01"))
        cells[{ModelRun::whole(r, "IS"), ModelRun::whole(r, "JZ")}] = std::move(r);
    for (const int jz : {1, 50, kSide})
        for (const int is : {1, 2, 37, 64, kSide - 1, kSide}) {
            const Record& cell = cells[{is, jz}];
            EXPECT_NEAR(ModelRun::number(cell, "H"), 100.0 - 10.0 * (is - 0.5) / kSide, 1e-3) << is << " " << jz;
            if (is < kSide) {
                EXPECT_NEAR(std::fabs(ModelRun::number(cell, "QXP")), 17.28, 2e-2) << is << " " << jz;
            }
        }
    const std::map<std::string, std::string> expected = filesBelow(one.folder / "result");
    ASSERT_FALSE(expected.empty());
    for (const int cpus : {3, 0}) {
        SCOPED_TRACE(cpus == 0 ? "all CPUs" : "3 CPUs");
        ModelRun run;
        const std::string name = "repeated_" + std::to_string(cpus) + "_cpus";
        if (cpus == 0) {
            run = wholerun::runModel(field(), name);
        } else {
            ASSERT_TRUE(ONECPU::onCpus(cpus, [&] { run = wholerun::runModel(field(), name); }));
        }
        ASSERT_EQ(run.status, 0) << run.report();
        const std::map<std::string, std::string> files = filesBelow(run.folder / "result");
        EXPECT_EQ(files.size(), expected.size());
        for (const auto& [file, bytes] : expected) {
            const auto it = files.find(file);
            ASSERT_NE(it, files.end()) << file << " is missing " << run.report();
            EXPECT_TRUE(it->second == bytes) << file << " differs from the run on one CPU";
        }
    }
}

}  // namespace
