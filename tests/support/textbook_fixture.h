// Fixture of the textbook cases and the other runs of small models through
// the engine: a model written as the project's own input tables (control
// data set, parameter tables, magnifier table, boundary table and its
// values), read by the input phase, built by the build phase and run by the
// time loop, with the look-ups of its results.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "boundary_fixture.h"
#include "engine/input/build_input.h"
#include "engine/modelbuild/build_services.h"
#include "engine/input/change_list.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "engine/flow/flow_services.h"
#include "engine/flow/flow_state.h"
#include "input_fixture.h"
#include "engine/run/install_all.h"
#include "foundation/register/model_spool.h"
#include "engine/output/output.h"
#include "engine/output/output_hooks.h"
#include "engine/modelbuild/pavier_data.h"
#include "engine/modelbuild/subbld.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/run/subrun.h"
#include "engine/modelbuild/wells_waters_data.h"

namespace textbook {

namespace fs = std::filesystem;

inline std::string number(double value, int decimals = 4) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A cell of a parameter table: bottom, thickness, conductivity (mantissa and
// exponent), recharge (1e-9 m/s), initial head, effective porosity.
struct Cell {
    double zu = 0.0, m1 = 10.0, kf = 1.0;
    int ke = -4;
    double gwr = 0.0, han = 50.0, ne = 0.2;
    int s0e = -5;  // specific storage 10^s0e 1/m
};

// A boundary node of the boundary table with its constant value: name
// stem, magnifier code, cell, kind letter, value.
struct Node {
    std::string name, lupe;
    int is = 0, jz = 0, mg = 1;
    std::string art = "1";
    double value = 0.0;
};

class Textbook : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        FLOW_SERVICES = FlowServices{};
        // The larger models need more room than the input tests.
        int32_t status = 0, words = 0;
        MEMCLS(status);
        AREAREL(status);
        AREAOD(64, words, status);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
    }
    // The hooks are no records of the registry: a test that installs them
    // empties them here.
    void TearDown() override {
        BUILD_SERVICES = BuildServices{};
        FLOW_SERVICES = FlowServices{};
        OUTPUT_SERVICES = OutputServices{};
        InputFixture::TearDown();
    }

    // The parameter table of grid k ("0" global, else the magnifier's code):
    // m x n cells of dx x dy from (x0, y0), one layer.
    void parameters(const std::string& code, int m, int n, double x0, double y0, double dx, double dy,
                    const std::function<Cell(int is, int jz)>& cell) {
        const std::vector<dbtest::Field> fields = {
            {"LUPE", 'C', 1},  {"IS", 'N', 4},        {"JZ", 'N', 4},      {"MG", 'N', 3},
            {"X", 'N', 14, 3}, {"Y", 'N', 14, 3},     {"ZU", 'N', 10, 3},  {"M1", 'N', 10, 3},
            {"KF1", 'N', 8, 4}, {"KE1", 'N', 3},      {"GWR", 'N', 10, 3}, {"HAN", 'N', 10, 3},
            {"NE", 'N', 6, 3}, {"S0", 'N', 6, 2},     {"S0EXP", 'N', 3},   {"COM", 'C', 10}};
        std::vector<std::vector<std::string>> rows;
        for (int jz = 1; jz <= n + 1; ++jz)
            for (int is = 1; is <= m + 1; ++is) {
                std::vector<std::string> row = {code == "0" ? "" : code, std::to_string(is), std::to_string(jz), "1",
                                                number(x0 + dx * (is - 1), 3), number(y0 + dy * (jz - 1), 3)};
                if (is <= m && jz <= n) {
                    const Cell c = cell(is, jz);
                    for (const std::string& v : {number(c.zu, 3), number(c.m1, 3), number(c.kf), std::to_string(c.ke),
                                                 number(c.gwr, 3), number(c.han, 3), number(c.ne, 3),
                                                 std::string("1"), std::to_string(c.s0e)})
                        row.push_back(v);
                }
                rows.push_back(row);
            }
        projecttest::writeTable(data(code_ + "par" + (code == "0" ? "0" : "1") + ".dbf"), fields, rows);
    }
    // One magnifier (code "1") over global columns i1..i2, rows j1..j2,
    // each cell divided f x f.
    void magnifier(int i1, int i2, int j1, int j2, int f) {
        projecttest::writeMagnifiers(data(code_ + "lupe.dbf"),
                                     {{"1", "well", std::to_string(f), std::to_string(f), std::to_string(i1),
                                       std::to_string(i2), std::to_string(j1), std::to_string(j2), ""}});
        magnifier_ = true;
    }
    // The boundary table and its values, each node constant over the run.
    void boundaries(const std::vector<Node>& nodes) {
        std::vector<boundarytest::RastRow> rast;
        std::vector<boundarytest::RabeRow> rabe;
        for (const Node& n : nodes) {
            boundarytest::RastRow r;
            r.name = n.name;
            r.lupe = n.lupe;
            r.is = std::to_string(n.is);
            r.jz = std::to_string(n.jz);
            r.mg = std::to_string(n.mg);
            r.art = n.art;
            r.steu = "h";
            r.zeit = "k";
            rast.push_back(r);
            boundarytest::RabeRow v;
            v.name = n.name;
            v.lupe = n.lupe;
            v.is = r.is;
            v.jz = r.jz;
            v.mg = r.mg;
            v.time = "0";
            v.value = number(n.value, 4);
            rabe.push_back(v);
        }
        boundarytest::writeRast(data(code_ + "rast.dbf"), rast, false);
        boundarytest::writeRabe(data(code_ + "rabe.dbf"), rabe);
    }

    // Reads the project on the control rows given and those of the tables
    // (and of the further tables a test names in tables_).
    int32_t input(std::vector<projecttest::ControlRow> rows) {
        rows.insert(rows.end(), {{"#parame", "r"}, {"#dimens"}});
        if (magnifier_) rows.push_back({"#lupe", "r"});
        if (fs::exists(data(code_ + "rast.dbf"))) {
            rows.push_back({"#rast-d", "r"});
            rows.push_back({"#rabe-d", "r"});
        }
        rows.insert(rows.end(), tables_.begin(), tables_.end());
        return runInput(rows, false);
    }
    // Reads the project, builds the model and runs the time loop.
    int32_t run(std::vector<projecttest::ControlRow> rows) {
        int32_t status = input(std::move(rows));
        if (status == 0) SUBBLD(status);
        if (status == 0) SUBRUN(nullptr, status);
        return status;
    }
    // A steady run: the flow step repeated over 1e7 s (its sub-steps up to
    // the whole span) until the balance error is below 1e-4 %.
    int32_t steady() {
        return run({{"#statio"},
                    {"#ende", "", "", "", "", "1", "7"},
                    {"#dtimax", "", "", "", "", "1", "7"},
                    {"#epsst", "", "", "", "", "1", "-4"},
                    {"#iterat", "", "", "", "5000"}});
    }

    // Elements of a named array of doubles.
    static std::vector<double> doubles(const std::string& name) {
        std::vector<double> v(static_cast<size_t>(std::max<int64_t>(SUBBLDWORK::elementCount(name), 0)));
        int32_t status = 0;
        if (!v.empty()) MEMRDD(MEMNR(name), v, status);
        return v;
    }

    // The finite volume of cell (is, jz, mg) of grid k, 0 when none.
    static int32_t volume(int k, int is, int jz, int mg = 1) {
        int32_t key = 0, kk = k, i = is, j = jz, s = mg;
        INDEXPK(1, key, kk, i, j, s);
        const std::vector<int32_t> keys = integers("divizu");
        for (size_t v = 0; v < keys.size(); ++v)
            if (keys[v] == key) return static_cast<int32_t>(v) + 1;
        return 0;
    }
    double head(int k, int is, int jz) { return doubles("solh")[static_cast<size_t>(volume(k, is, jz) - 1)]; }

    // The two zones of the case above as one zone of 1e-4 m/s whose right half
    // (columns 11 to 20) becomes 1e-3 m/s at one day from the time-dependent
    // parameter table, run until end.
    int32_t zonesThatChange(double end) {
        constexpr double kDay = 86400.0;
        parameters("0", 20, 1, 0.0, 0.0, 10.0, 10.0, [](int, int) {
            Cell c;
            c.han = 95.0;
            return c;
        });
        boundaries({{"lft", "", 1, 1, 1, "1", 100.0}, {"rgt", "", 20, 1, 1, "1", 90.0}});
        // The later rows keep the bottom and thickness and leave the head
        // (blank) as it is.
        const std::vector<dbtest::Field> fields = {
            {"LUPE", 'C', 1},  {"IS", 'N', 4},       {"JZ", 'N', 4},     {"MG", 'N', 3},
            {"ZU", 'N', 9, 3}, {"M1", 'N', 9, 3},    {"KF1", 'N', 8, 3}, {"KE1", 'N', 3},
            {"GWR", 'N', 8, 2}, {"HAN", 'N', 9, 3},  {"NE", 'N', 6, 3},  {"ZEIT", 'N', 10, 1},
            {"COM", 'C', 20}};
        std::vector<std::vector<std::string>> rows;
        for (int is = 11; is <= 20; ++is)
            rows.push_back({"", std::to_string(is), "1", "1", "0.000", "10.000", "1.000", "-3", "", "", "0.200",
                            number(kDay, 1), "faster"});
        projecttest::writeTable(data(code_ + "parz.dbf"), fields, rows);
        return run({{"#ende", "", "", "", "", number(end, 1)},
                    {"#dtmax", "", "", "", "", "3600"},
                    {"#dtimax", "", "", "", "", "600"}});
    }

    std::vector<projecttest::ControlRow> tables_;  // further table keywords of a test

  private:
    bool magnifier_ = false;
};

}  // namespace textbook
