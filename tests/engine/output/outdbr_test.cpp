// The result tables of an output time: the element result tables of the
// global grid and of a magnifier, every field of every record read back by
// shapelib and compared with values worked out here from the model's
// arrays; the time labels, folders and table names.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "output_fixture.h"
#include "engine/output/output_internal.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/one_cpu.h"
#include "engine/output/outrmas.h"
#include "tests/support/run_program.h"

namespace {

class Outdbr : public OutputFixture {
  protected:
    void SetUp() override {
        OutputFixture::SetUp();
        projectFolder();
        INSTALL.projectCode = "Test    ";
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.flowUnit = 4;     // flows per day
        MODEL_TIME.densityUnit = 3;  // mg/l
        CURRENT_INTERVAL.t2 = 3.0f * 86400.0f;
    }

    // The face flows (per day) that the coupling matrix gives each volume:
    // +x, -x, +y, -y, +z, -z of volume v at 6 (v - 1).
    std::vector<double> faceFlows() {
        const auto divindst = ints("divindst"), divindex = ints("divindex");
        const auto flows = reals("sovrat");
        std::vector<double> face(6 * static_cast<size_t>(DIVIERDATA.nvol), 0.0);
        for (int32_t v = 1; v <= DIVIERDATA.nvol; ++v) {
            const int32_t* rec = &divindst[static_cast<size_t>(8 * (v - 1))];
            int32_t position = rec[0], coupling = rec[7];
            for (int32_t d = 0; d < 3; ++d)
                for (int32_t e = 0; e < rec[1 + d]; ++e, ++position) {
                    const int32_t b = divindex[static_cast<size_t>(position - 1)];
                    if (b <= 0) continue;
                    const double q = 86400.0 * flows[static_cast<size_t>(coupling++ - 1)];
                    face[static_cast<size_t>(6 * (v - 1) + 2 * d)] += q;
                    face[static_cast<size_t>(6 * (b - 1) + 2 * d + 1)] -= q;
                }
        }
        return face;
    }

    // Every field of every record of a table, and the vertices of its
    // shapes.
    struct Table : DbfTable {
        int shapes = 0;
        std::vector<std::vector<double>> xs, ys;
    };
    Table read(const std::string& file) {
        Table t;
        static_cast<DbfTable&>(t) = readDbf(file);
        const std::string stem = file.substr(0, file.size() - 4);
        SHPHandle shp = SHPOpen(stem.c_str(), "rb");
        EXPECT_NE(shp, nullptr) << stem;
        if (shp != nullptr) {
            SHPGetInfo(shp, &t.shapes, nullptr, nullptr, nullptr);
            for (int k = 0; k < t.shapes; ++k) {
                SHPObject* o = SHPReadObject(shp, k);
                t.xs.emplace_back(o->padfX, o->padfX + o->nVertices);
                t.ys.emplace_back(o->padfY, o->padfY + o->nVertices);
                SHPDestroyObject(o);
            }
            SHPClose(shp);
        }
        return t;
    }

    // The arrays of results() with values that fit the fields of the table
    // in a grid of any size: heads, recharge, velocities and coupling flows
    // repeat every thousand volumes or couplings, the flows small enough
    // for the balances of the volumes.
    void fittingResults(int32_t components) {
        results(components);
        volumeReals("sovh", [](int32_t v, int32_t) { return 40.0f + 0.01f * static_cast<float>(v % 1000); });
        volumeReals("sovratq",
                    [](int32_t v, int32_t r) { return r == 1 ? 1.0e-7f * static_cast<float>(v % 1000 + 1) : 0.0f; }, 4);
        volumeReals("sovvx", [](int32_t v, int32_t) { return 1.0e-7f * static_cast<float>(v % 1000); });
        std::vector<float> flows(static_cast<size_t>(DIVIERDATA.activeCouplings));
        for (size_t q = 0; q < flows.size(); ++q) flows[q] = 1.0e-7f * static_cast<float>(q % 1000 + 1);
        writeReals("sovrat", flows);
    }

    static std::string fixed(double value, int decimals) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        return text;
    }
};

// A global grid of 2 x 2 x 2 cells without magnifiers, with one component:
// every value of every record.
TEST_F(Outdbr, ElementTableOfTheGlobalGrid) {
    grid(2, 2, 2);
    MODEL_SPOOL.x0 = 1000.0;
    MODEL_SPOOL.y0 = 2000.0;
    writeReals("geody", {10.0f, 20.0f});
    discretise();
    results(1);
    ASSERT_EQ(DIVIERDATA.nvol, 8);
    int32_t status = -1;
    OUTDBR(1, 0, status);
    ASSERT_EQ(status, 0) << output();
    const std::string file = (tempDir() / "result" / "db3" / "testres0.dbf").string();
    const Table t = read(file);
    ASSERT_EQ(t.rows.size(), 8u);
    ASSERT_EQ(t.shapes, 8);
    const std::vector<std::string> names = {
        "ZEIT", "XM",   "YM",   "LUPE", "IS",   "JZ",   "MG",    "ZU",   "M1",  "ZO",    "GEL",  "KF1", "KE1",
        "LEAK", "LEAKE", "NE",  "NS",   "S0",   "ISOTH", "BIL1", "BIL2", "BIL3", "LNVF", "GWL",  "KOP", "STX",
        "STXE", "STY",  "STYE", "STZ",  "STZE", "H",    "GWN",   "QGN",  "QRA", "QBR",   "QWA",  "QXM", "QXP",
        "QYM",  "QYP",  "QZU",  "QZO",  "QBIL", "VORRAT", "VX",  "VY",   "VZ",  "GWFA",  "RH1",  "IDX", "COM"};
    EXPECT_EQ(t.names, names);

    const auto face = faceFlows();
    const auto faults = reals("pavsto");
    const auto divindst = ints("divindst"), divindex = ints("divindex");
    size_t r = 0;
    for (int32_t j = 1; j <= 2; ++j)
        for (int32_t i = 1; i <= 2; ++i)
            for (int32_t l = 1; l <= 2; ++l, ++r) {
                const int32_t v = volumeOf(0, i, j, l);
                ASSERT_GT(v, 0);
                const auto& row = t.rows[r];
                std::map<std::string, std::string> e;
                e["ZEIT"] = "3";
                e["XM"] = fixed(1000.0 + 10.0 * (i - 1) + 5.0, 3);
                e["YM"] = fixed(j == 1 ? 2005.0 : 2020.0, 3);
                e["IS"] = std::to_string(i);
                e["JZ"] = std::to_string(j);
                e["MG"] = std::to_string(l);
                e["ZU"] = fixed(10.0 * (l - 1), 2);
                e["M1"] = "10.00";
                e["ZO"] = fixed(10.0 * l, 2);
                // Volume 2 has no ground level; the volume above or below it
                // gives its column one.
                e["GEL"] = "60.00";
                char kf[16];
                std::snprintf(kf, sizeof kf, "%.1E", 1.0e-4 * v);
                e["KF1"] = std::string(kf).substr(0, 3);
                e["KE1"] = std::to_string(std::atoi(kf + 4));
                if (v == 1) {
                    e["LEAK"] = "2.5";
                    e["LEAKE"] = "-7";
                    e["BIL2"] = "west";
                }
                e["NE"] = "0.200";
                e["NS"] = "0.050";
                e["S0"] = "0.00010";
                e["KOP"] = l == 1 ? "1" : "-1";
                // The fault factor of the last coupling of each direction.
                const int32_t* rec = &divindst[static_cast<size_t>(8 * (v - 1))];
                const int32_t start = ints("pavindst")[static_cast<size_t>(v - 1)];
                int32_t position = rec[0], fault = start;
                const char* factor[3] = {"STX", "STY", "STZ"};
                for (int32_t d = 0; d < 3; ++d) {
                    double value = 1.0;
                    for (int32_t k = 0; k < rec[1 + d]; ++k, ++position, ++fault)
                        if (divindex[static_cast<size_t>(position - 1)] > 0) value = faults[static_cast<size_t>(fault - 1)];
                    std::snprintf(kf, sizeof kf, "%.1E", value);
                    e[factor[d]] = std::string(kf).substr(0, 3);
                    e[std::string(factor[d]) + "E"] = std::to_string(std::atoi(kf + 4));
                }
                const double h = 40.0 + 0.5 * v;
                e["H"] = fixed(h, 3);
                const double qgn = 86400.0 * static_cast<double>(1.0e-6f * static_cast<float>(v));
                e["QGN"] = fixed(qgn, 6);
                e["GWN"] = fixed(1.0e9 * (qgn / 86400.0) / (10.0 * (j == 1 ? 10.0 : 20.0)), 3);
                const char* faces[6] = {"QXP", "QXM", "QYP", "QYM", "QZO", "QZU"};
                double balance = qgn;
                for (int32_t d = 0; d < 6; ++d) {
                    const double q = static_cast<float>(face[static_cast<size_t>(6 * (v - 1) + d)]);
                    if (q != 0.0) e[faces[d]] = fixed(q, 6);
                    balance -= q;
                }
                e["QBIL"] = fixed(balance, 6);
                e["VORRAT"] = "0.0000";
                // Velocities (ne + ns) v / ne per day.
                e["VX"] = fixed(1.25 * 86400.0 * static_cast<double>(1.0e-6f * static_cast<float>(v)), 6);
                e["VY"] = fixed(1.25 * 86400.0 * static_cast<double>(-2.0e-6f), 6);
                e["VZ"] = "0.000000";
                e["GWFA"] = fixed(60.0 - h, 2);
                e["RH1"] = fixed(static_cast<float>((0.001 * v + 1) * 1000.0), 7);
                e["IDX"] = std::to_string(i * 100000 + j * 100 + l);
                for (const std::string& name : names) {
                    const auto it = e.find(name);
                    const std::string expected = it == e.end() ? "" : it->second;
                    EXPECT_EQ(row.at(name), expected) << "record " << r << " " << name;
                }
                // Its polygon: the cell's outline.
                const double y0 = j == 1 ? 2000.0 : 2010.0, y1 = j == 1 ? 2010.0 : 2030.0;
                const double x0 = 1000.0 + 10.0 * (i - 1);
                EXPECT_EQ(t.xs[r], (std::vector<double>{x0, x0, x0 + 10.0, x0 + 10.0, x0}));
                EXPECT_EQ(t.ys[r], (std::vector<double>{y0, y1, y1, y0, y0}));
            }
    EXPECT_NE(output().find("The output file was successfully written:"), std::string::npos);
}

// The factors of a cell hold the digits their fields have room for, at
// the small and large ends of a real model (kf 1e-12 to 1e-1 m/s, a
// leakage factor of 3.75e-9 1/s, storage coefficients of confined and
// unconfined layers): each pair KF1/KE1 and LEAK/LEAKE, read back as
// mantissa x 10^exponent, and each S0 lies within 0.5 % of the value, by
// the table's reader (shapelib) and by GDAL. A mantissa of three digits is
// a whole number (3.75e-9 as 375 and -11, where 3.8 and -9 are 1.3 % off),
// a storage below the five decimals of S0 its exponent form (3.75e-6 as
// 3.75E-6, where 0.00000 would be 0); the fields keep their widths.
TEST_F(Outdbr, TheFactorsOfACellHoldTheDigitsOfTheirFields) {
    grid(2, 2, 2);
    discretise();
    results(0);
    ASSERT_EQ(DIVIERDATA.nvol, 8);
    const float kf[8] = {1e-12f, 3.75e-9f, 1.25e-5f, 9.96e-5f, 2.35e-4f, 1e-4f, 0.1f, 5.5e-2f};
    const float leak[8] = {3.75e-9f, 0.0f, 1e-9f, 2.5e-7f, 1.234e-8f, 0.0f, 0.0f, 0.0f};
    const float s0[8] = {3.75e-6f, 2.5e-5f, 1e-4f, 1.25e-4f, 1e-6f, 0.25f, 0.00375f, 1.234567e-6f};
    volumeReals("pavkf", [&](int32_t v, int32_t) { return kf[v - 1]; });
    volumeReals("pavleak", [&](int32_t v, int32_t) { return leak[v - 1]; });
    volumeReals("pavs0", [&](int32_t v, int32_t) { return s0[v - 1]; });
    int32_t status = -1;
    OUTDBR(1, 0, status);
    ASSERT_EQ(status, 0) << output();
    const std::string file = (tempDir() / "result" / "db3" / "testres0.dbf").string();
    const Table t = read(file);
    ASSERT_EQ(t.rows.size(), 8u);
    for (const char* field : {"KF1", "LEAK", "S0"}) {
        const size_t k = static_cast<size_t>(std::find(t.names.begin(), t.names.end(), field) - t.names.begin());
        ASSERT_LT(k, t.names.size()) << field;
        EXPECT_EQ(t.widths[k], std::string(field) == "S0" ? 7 : 3) << field;
        EXPECT_EQ(t.decimals[k], std::string(field) == "S0" ? 5 : 1) << field;
    }
    auto pair = [](const std::map<std::string, std::string>& row, const std::string& m, const std::string& e) {
        return std::strtod(row.at(m).c_str(), nullptr) * std::pow(10.0, std::strtol(row.at(e).c_str(), nullptr, 10));
    };
    // The volume of each record, in the table's order.
    std::vector<int32_t> volumes;
    for (int32_t j = 1; j <= 2; ++j)
        for (int32_t i = 1; i <= 2; ++i)
            for (int32_t l = 1; l <= 2; ++l) volumes.push_back(volumeOf(0, i, j, l));
    for (size_t r = 0; r < volumes.size(); ++r) {
        const size_t v = static_cast<size_t>(volumes[r] - 1);
        const auto& row = t.rows[r];
        SCOPED_TRACE("volume " + std::to_string(v + 1));
        EXPECT_NEAR(pair(row, "KF1", "KE1"), kf[v], 0.005 * kf[v]) << row.at("KF1") << " " << row.at("KE1");
        if (leak[v] == 0.0f) {
            EXPECT_EQ(row.at("LEAK"), "");
        } else {
            EXPECT_NEAR(pair(row, "LEAK", "LEAKE"), leak[v], 0.005 * leak[v]) << row.at("LEAK");
        }
        EXPECT_NEAR(std::strtod(row.at("S0").c_str(), nullptr), s0[v], 0.005 * s0[v]) << row.at("S0");
        if (v == 0) {
            EXPECT_EQ(row.at("LEAK"), "375");
            EXPECT_EQ(row.at("LEAKE"), "-11");
            EXPECT_EQ(row.at("S0"), "3.75E-6");
            EXPECT_EQ(row.at("KF1"), "1.0");
            EXPECT_EQ(row.at("KE1"), "-12");
        }
        if (v == 1) {
            EXPECT_EQ(row.at("KF1"), "375");
            EXPECT_EQ(row.at("KE1"), "-11");
        }
        if (v == 5) {
            EXPECT_EQ(row.at("KF1"), "1.0");
            EXPECT_EQ(row.at("KE1"), "-4");
            EXPECT_EQ(row.at("S0"), "0.25000");
        }
    }
    // GDAL reads the same numbers.
    const std::string out = (tempDir() / "ogrinfo.txt").string();
    ASSERT_EQ(runProgram({"ogrinfo", "-ro", "-q", "-sql",
                          "SELECT KF1 * 1 AS K, KE1 * 1 AS KE, LEAK * 1 AS L, LEAKE * 1 AS LE, S0 * 1 AS S FROM testres0",
                          file},
                         out),
              0)
        << fileContent(out);
    const std::string listing = fileContent(out);
    const std::vector<std::string> k = OGRINFO::fieldTexts(listing, "K"), ke = OGRINFO::fieldTexts(listing, "KE"),
                                   l = OGRINFO::fieldTexts(listing, "L"), le = OGRINFO::fieldTexts(listing, "LE"),
                                   s = OGRINFO::fieldTexts(listing, "S");
    ASSERT_EQ(k.size(), 8u) << listing;
    ASSERT_EQ(s.size(), 8u) << listing;
    // GDAL lists no empty field: the leakage factors of the four cells that
    // have one, in their order.
    ASSERT_EQ(l.size(), 4u) << listing;
    ASSERT_EQ(le.size(), 4u) << listing;
    size_t leaking = 0;
    for (size_t r = 0; r < volumes.size(); ++r) {
        const size_t v = static_cast<size_t>(volumes[r] - 1);
        SCOPED_TRACE("GDAL, volume " + std::to_string(v + 1));
        const double kfRead = std::strtod(k[r].c_str(), nullptr) * std::pow(10.0, std::strtod(ke[r].c_str(), nullptr));
        EXPECT_NEAR(kfRead, kf[v], 0.005 * kf[v]) << k[r] << " " << ke[r];
        if (leak[v] != 0.0f) {
            const size_t n = leaking++;
            const double read = std::strtod(l[n].c_str(), nullptr) * std::pow(10.0, std::strtod(le[n].c_str(), nullptr));
            EXPECT_NEAR(read, leak[v], 0.005 * leak[v]) << l[n] << " " << le[n];
        }
        EXPECT_NEAR(std::strtod(s[r].c_str(), nullptr), s0[v], 0.005 * s0[v]) << s[r];
    }
}

// The ground level of a grid column is that of the last of its volumes
// (in the order of the volumes) that has one, in every cell of the column;
// a column none of whose volumes has one keeps 0. Three columns of four
// layers: every volume its own level, every third volume none, and a
// column without any.
TEST_F(Outdbr, TheGroundLevelOfAColumnIsThatOfItsLastVolumeWithOne) {
    grid(3, 1, 4);
    discretise();
    results(0);
    std::vector<int32_t> columnOf(static_cast<size_t>(DIVIERDATA.nvol) + 1, 0);
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t l = 1; l <= 4; ++l) columnOf[static_cast<size_t>(volumeOf(0, i, 1, l))] = i;
    volumeReals("pavgela", [&](int32_t v, int32_t) {
        return columnOf[static_cast<size_t>(v)] == 3 || v % 3 == 0 ? -1.0e38f : 50.0f + static_cast<float>(v);
    });
    int32_t status = -1;
    OUTDBR(1, 0, status);
    ASSERT_EQ(status, 0) << output();
    const Table t = read((tempDir() / "result" / "db3" / "testres0.dbf").string());
    ASSERT_EQ(t.rows.size(), 12u);
    size_t r = 0;
    for (int32_t i = 1; i <= 3; ++i) {
        int32_t last = 0;
        for (int32_t v = 1; v <= DIVIERDATA.nvol; ++v)
            if (columnOf[static_cast<size_t>(v)] == i && i != 3 && v % 3 != 0) last = v;
        const std::string expected = last == 0 ? "0.00" : fixed(50.0 + last, 2);
        for (int32_t l = 1; l <= 4; ++l, ++r) EXPECT_EQ(t.rows[r].at("GEL"), expected) << "column " << i << " layer " << l;
    }
}

// Heads that do not fit the column H (8 characters, 3 decimals) and the
// balances QBIL (11 characters, 6 decimals) of the large flows of this grid:
// a head of -99,999.5 m goes in with one decimal, the balances with fewer,
// a head of 123,456,792 m (and its depth to water GWFA) fits no decimals and
// its column is widened to hold it, every other value keeping its text.
// Each column is reported once, with its first record and value; the table
// is put in place with its shapes over the one an earlier call wrote (status
// 0, no OUTPUT 37), read back by shapelib and GDAL. A table of a few hundred
// cells in layers of a column, the table writer's block of records filled
// several times over.
TEST_F(Outdbr, AValueThatDoesNotFitItsColumnGoesInWithFewerDecimalsOrAWiderColumn) {
    constexpr int32_t nI = 9, nJ = 7, nK = 5;
    grid(nI, nJ, nK);
    discretise();
    results(0);
    const std::filesystem::path folder = tempDir() / "result" / "db3";
    // An earlier table of the output time.
    std::filesystem::create_directories(folder);
    for (const char* extension : {".dbf", ".shp", ".shx"})
        std::ofstream(folder / (std::string("testres0") + extension)) << "earlier";
    const int32_t first = volumeOf(0, 2, 1, 1), second = volumeOf(0, 1, 2, 3);
    constexpr float kWide = 123456792.0f, kFewer = -99999.5f;
    const auto headOfVolume = [&](int32_t v) {
        return v == first ? kWide : v == second ? kFewer : 40.0f + 0.5f * static_cast<float>(v);
    };
    volumeReals("sovh", [&](int32_t v, int32_t) { return headOfVolume(v); });
    int32_t status = -1;
    OUTDBR(1, 0, status);
    EXPECT_EQ(status, 0) << output();
    // One line for each column, the first record and value that did not
    // fit: records in the order row, column, layer, the first head that
    // does not fit is record 6 (column 2 of row 1, layer 1); the depth to
    // water GWFA, reckoned from the head, does not fit either.
    const std::string out = output();
    EXPECT_NE(out.find("Information: field H is widened for the value  1.234567920000E+08 of row 6.\n"),
              std::string::npos)
        << out;
    std::vector<std::string> columns;
    std::string balance;
    const std::string note = "Information: field ";
    for (size_t at = out.find(note); at != std::string::npos; at = out.find(note, at + 1)) {
        const size_t name = at + note.size();
        columns.push_back(out.substr(name, out.find(' ', name) - name));
        if (columns.back() == "QBIL") balance = out.substr(name, out.find('\n', name) - name);
    }
    std::sort(columns.begin(), columns.end());
    EXPECT_EQ(columns, (std::vector<std::string>{"GWFA", "H", "QBIL"})) << out;
    EXPECT_NE(balance.find(" of row 4 with fewer decimals."), std::string::npos) << out;
    // Written soundly, none of them is an error.
    EXPECT_EQ(out.find("Error during attempt to write field"), std::string::npos) << out;
    EXPECT_EQ(out.find("Message   37"), std::string::npos) << out;

    const std::string file = (folder / "testres0.dbf").string();
    const Table t = read(file);
    ASSERT_EQ(t.rows.size(), static_cast<size_t>(nI * nJ * nK));
    ASSERT_EQ(t.shapes, nI * nJ * nK);
    // H and GWFA widened to their widest numbers, QBIL as laid out.
    const auto widthOf = [&](const std::string& name) {
        const size_t f = static_cast<size_t>(std::find(t.names.begin(), t.names.end(), name) - t.names.begin());
        return f < t.widths.size() ? std::pair{t.widths[f], t.decimals[f]} : std::pair{-1, -1};
    };
    EXPECT_EQ(widthOf("H"), (std::pair{9, 3}));
    EXPECT_EQ(widthOf("GWFA"), (std::pair{10, 2}));
    EXPECT_EQ(widthOf("QBIL"), (std::pair{11, 6}));
    EXPECT_EQ(widthOf("GEL"), (std::pair{7, 2}));
    const auto face = faceFlows();
    const auto dx = reals("geodx");
    int wrong = 0;
    size_t r = 0;
    for (int32_t j = 1; j <= nJ; ++j)
        for (int32_t i = 1; i <= nI; ++i)
            for (int32_t l = 1; l <= nK; ++l, ++r) {
                const int32_t v = volumeOf(0, i, j, l);
                const auto& row = t.rows[r];
                const double h = headOfVolume(v);
                // A head that fits keeps its three decimals; the others read
                // back as the value to the decimals they kept.
                const bool headOk = v == first ? row.at("H") == "123456792"
                                    : v == second ? row.at("H") == "-99999.5"
                                                  : row.at("H") == fixed(h, 3);
                const double depth = 60.0 - h;
                const bool depthOk = v == first    ? row.at("GWFA") == "-123456732"
                                     : v == second ? std::fabs(std::stod(row.at("GWFA")) - depth) <= 0.5
                                                   : row.at("GWFA") == fixed(depth, 2);
                double balance = 86400.0 * static_cast<double>(1.0e-6f * static_cast<float>(v));
                for (int32_t d = 0; d < 6; ++d) balance -= static_cast<float>(face[static_cast<size_t>(6 * (v - 1) + d)]);
                const std::string q = row.at("QBIL");
                const size_t point = q.find('.');
                const int kept = point == std::string::npos ? 0 : static_cast<int>(q.size() - point - 1);
                const bool balanceOk = std::fabs(std::stod(q) - balance) <= 0.5 * std::pow(10.0, -kept) + 1e-6;
                // Shape r is the outline of record r's cell.
                const double centre = std::stod(row.at("XM")), width = dx[static_cast<size_t>(i - 1)];
                const bool placed = std::fabs(*std::min_element(t.xs[r].begin(), t.xs[r].end()) - (centre - 0.5 * width)) < 2e-3 &&
                                    std::fabs(*std::max_element(t.xs[r].begin(), t.xs[r].end()) - (centre + 0.5 * width)) < 2e-3 &&
                                    row.at("IS") == std::to_string(i) && row.at("JZ") == std::to_string(j) &&
                                    row.at("MG") == std::to_string(l);
                if ((!headOk || !depthOk || !balanceOk || !placed) && ++wrong <= 5)
                    ADD_FAILURE() << "record " << r + 1 << ": H " << row.at("H") << ", GWFA " << row.at("GWFA")
                                  << ", QBIL " << q << " (" << balance << ")";
            }
    EXPECT_EQ(wrong, 0);
    // GDAL reads the table by its widened header.
    ASSERT_TRUE(OGRINFO::available());
    const std::string info = OGRINFO::read(file.substr(0, file.size() - 4) + ".shp", tempDir() / "ogrinfo.txt");
    EXPECT_NE(info.find("H: Real (9.3)"), std::string::npos) << info.substr(0, 3000);
    EXPECT_NE(info.find("GWFA: Real (10.2)"), std::string::npos) << info.substr(0, 3000);
    EXPECT_NE(info.find("H (Real) = 123456792"), std::string::npos) << info.substr(0, 3000);
    EXPECT_NE(info.find("H (Real) = -99999.5"), std::string::npos) << info.substr(0, 3000);
}

// Keys beyond their usual fields: a grid of 1,001 columns (IS of 3
// places), of 1,000 rows (JZ), of 100 layers (MG of 2 places). The table is
// laid out for the grid: that key's column one place wider, and the cell
// index IDX with it (12 places), every other column as always, without a
// word of a key that does not fit; each record keeps its key and its
// shape. The cell index takes the key's digits in their widths: the row
// (of 3 places) and the layer (2) before the column's 10^5 as always, 10^6
// where the row takes 4 places, 10^3 and 10^6 where the layer takes 3.
struct KeyCase {
    int32_t nI, nJ, nK;
    const char* field;
    int width;
    double column, row;  // the column's and the row's factor in IDX
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.field;
}

class OutdbrKeys : public Outdbr, public testing::WithParamInterface<KeyCase> {};

TEST_P(OutdbrKeys, AKeyBeyondItsFieldWidensItsColumn) {
    const KeyCase& c = GetParam();
    grid(c.nI, c.nJ, c.nK);
    discretise();
    results(0);
    int32_t status = -1;
    OUTDBR(1, 0, status);
    ASSERT_EQ(status, 0) << output();
    for (const std::string key : {c.field, "IDX"})
        EXPECT_EQ(output().find("field " + key + " "), std::string::npos) << output();
    const Table t = read((tempDir() / "result" / "db3" / "testres0.dbf").string());
    const int32_t cells = c.nI * c.nJ * c.nK;
    ASSERT_EQ(t.rows.size(), static_cast<size_t>(cells));
    EXPECT_EQ(t.shapes, cells);
    for (size_t f = 0; f < t.names.size(); ++f) {
        const int laidOut = t.names[f] == "IS" || t.names[f] == "JZ" ? 3
                            : t.names[f] == "MG"                      ? 2
                            : t.names[f] == "IDX"                     ? 12
                                                                      : t.widths[f];
        EXPECT_EQ(t.widths[f], t.names[f] == c.field ? c.width : laidOut) << t.names[f];
    }
    int wrong = 0;
    size_t r = 0;
    for (int32_t j = 1; j <= c.nJ; ++j)
        for (int32_t i = 1; i <= c.nI; ++i)
            for (int32_t l = 1; l <= c.nK; ++l, ++r) {
                const auto& row = t.rows[r];
                // The cell key holds the place too.
                const bool ok = row.at("IS") == std::to_string(i) && row.at("JZ") == std::to_string(j) &&
                                row.at("MG") == std::to_string(l) &&
                                std::stod(row.at("IDX")) == i * c.column + j * c.row + l && t.xs[r].size() == 5;
                if (!ok && ++wrong <= 5) ADD_FAILURE() << "record " << r + 1;
            }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Grids, OutdbrKeys,
                         testing::Values(KeyCase{1001, 1, 1, "IS", 4, 1e5, 1e2},
                                         KeyCase{1, 1000, 1, "JZ", 4, 1e6, 1e2},
                                         KeyCase{1, 1, 100, "MG", 3, 1e6, 1e3}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.field); });

// A value that is no number (a head of NaN from a solve gone wrong) is
// written into no table: the first of them in record order fails the table
// with OUTPUT 38, which says it is no number (not a value too wide for its
// field) and names table, field, record and value (status positive), and
// neither the table nor its shapes are put in place.
TEST_F(Outdbr, AHeadThatIsNoNumberFailsTheTableByName) {
    grid(9, 7, 5);
    discretise();
    results(0);
    const int32_t first = volumeOf(0, 3, 2, 4), second = volumeOf(0, 5, 6, 1);
    volumeReals("sovh", [&](int32_t v, int32_t) {
        return v == first || v == second ? std::numeric_limits<float>::quiet_NaN() : 40.0f + 0.5f * static_cast<float>(v);
    });
    int32_t status = -1;
    OUTDBR(1, 0, status);
    EXPECT_GT(status, 0) << output();
    const std::string out = output();
    const size_t at = out.find("Message   38 in OUTPUT");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string message = out.substr(at, 400);
    EXPECT_NE(message.find("result/db3/testres0.dbf"), std::string::npos) << message;
    // Column 3 of row 2, layer 4: record (1 x 9 + 2) x 5 + 4 = 59.
    EXPECT_NE(message.find("Field H         , record       59: NAN"), std::string::npos) << message;
    EXPECT_NE(message.find("A value is no number"), std::string::npos) << message;
    EXPECT_EQ(out.find("does not fit"), std::string::npos) << out;
    for (const char* extension : {".dbf", ".shp", ".shx"})
        EXPECT_FALSE(std::filesystem::exists(tempDir() / "result" / "db3" / (std::string("testres0") + extension)))
            << extension;
}

// The mantissa and exponent columns of conductivities and storage factors:
// the value rounded to one decimal of its mantissa as "%.1E" writes it,
// also where the rounding carries into the exponent.
TEST(MantissaExponent, AsTheExponentFormWritesIt) {
    struct Case {
        double value, mantissa;
        int32_t exponent;
    };
    const Case cases[] = {{1.0e-5, 1.0, -5},  {9.96e-5, 1.0, -4},   {-2.549e3, -2.5, 3}, {0.0, 0.0, 0},
                          {1.25, 1.2, 0},     {1.35, 1.4, 0},       {9.95, 9.9, 0},      {1.0e300, 1.0, 300},
                          {4.9e-324, 4.9, -324}, {-0.0, -0.0, 0}};
    for (const Case& c : cases) {
        double mantissa = -1.0;
        int32_t exponent = -1;
        OUTPUTWORK::mantissaExponent(c.value, mantissa, exponent);
        EXPECT_EQ(mantissa, c.mantissa) << c.value;
        EXPECT_EQ(exponent, c.exponent) << c.value;
        char text[64];
        std::snprintf(text, sizeof text, "%.1E", c.value);
        const std::string written(text);
        const size_t e = written.find('E');
        EXPECT_EQ(std::strtod(written.substr(0, e).c_str(), nullptr), mantissa) << text;
        EXPECT_EQ(std::strtol(written.c_str() + e + 1, nullptr, 10), exponent) << text;
    }
    double mantissa = 0.0;
    int32_t exponent = 7;
    OUTPUTWORK::mantissaExponent(std::nan(""), mantissa, exponent);
    EXPECT_TRUE(std::isnan(mantissa));
    EXPECT_EQ(exponent, 0);
}

// The mantissa and exponent of a conductivity, leakage or fault factor in
// its pair of fields (mantissa 3 places of one decimal, exponent 3): as
// "%.1E" writes it where one decimal holds the value, else its first three
// digits as the whole mantissa with the exponent lowered by two, so that
// the pair reads back within 0.5 % (a leakage of 3.75e-9 1/s as 375 and
// -11, not 3.8 and -9, 1.3 % off); a whole mantissa only where it is
// closer, and only where the exponent's field holds the lowered exponent.
TEST(FieldMantissa, APairOfFieldsHoldsTheDigitsOfItsWidth) {
    struct Case {
        double value, mantissa;
        int32_t exponent, places;
    };
    const Case cases[] = {
        {3.75e-9, 375.0, -11, 0},   // a leakage factor
        {2.5e-4, 2.5, -4, 1},       // one decimal holds it
        {1e-12, 1.0, -12, 1},       // the tightest conductivity of a model
        {0.1, 1.0, -1, 1},          // the most permeable
        {static_cast<float>(1e-4), 1.0, -4, 1},
        {1.25e-5, 125.0, -7, 0},
        {9.96e-5, 996.0, -7, 0},    // one decimal would carry to 1.0e-4
        {1.0004e-4, 1.0, -4, 1},    // no closer as 100 and -6
        {1.234e-12, 123.0, -14, 0},
        {0.333, 333.0, -3, 0},      // a fault factor
        {1.23e-98, 1.2, -98, 1},    // -100 needs a fourth place
        {-3.74e-9, -3.7, -9, 1},    // a sign leaves two digits: no whole form
        {0.0, 0.0, 0, 1},
    };
    for (const Case& c : cases) {
        double mantissa = -1.0;
        int32_t exponent = -1, places = -1;
        OUTPUTWORK::fieldMantissa(c.value, 3, 1, 3, mantissa, exponent, places);
        EXPECT_EQ(mantissa, c.mantissa) << c.value;
        EXPECT_EQ(exponent, c.exponent) << c.value;
        EXPECT_EQ(places, c.places) << c.value;
        if (c.places == 0) {
            EXPECT_NEAR(mantissa * std::pow(10.0, exponent), c.value, 0.005 * std::fabs(c.value));
        }
    }
}

// The mantissa and exponent of values of every magnitude and of values at
// and next to the ties of their rounding (1.25, 0.45, 9.95) and next to
// powers of ten (9.96, 0.99999), for 0 to 6 decimals, against "%.*E".
TEST(MantissaExponent, AsTheExponentFormWritesItForEveryMagnitude) {
    std::vector<double> values = {1.25, 0.45, 9.95, 9.96, 0.99999, 999.5, 2.5e-7, 1e22, 1e-22, 1e23, 3e-310,
                                  0.15, -0.25, 1.0 / 3.0, 5e15, 123456789.0, 0.001, -8.5e-5};
    uint64_t state = 1;
    for (int32_t k = 0; k < 100000; ++k) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double unit = static_cast<double>(state >> 11) * 0x1p-53;
        const int32_t power = static_cast<int32_t>((state >> 3) % 61) - 30;
        values.push_back((k % 2 == 0 ? 1.0 : -1.0) * (1.0 + 9.0 * unit) * std::pow(10.0, power));
        // Ties in decimal, a few units of the last place around them.
        const double tie = (static_cast<double>(state % 1000) + 0.5) / 100.0 * std::pow(10.0, power % 8);
        values.push_back(std::nextafter(tie, 0.0));
        values.push_back(tie);
        values.push_back(std::nextafter(tie, 1e300));
    }
    int wrong = 0;
    for (const double v : values) {
        for (int32_t decimals = 0; decimals <= 6; ++decimals) {
            double mantissa = 0.0;
            int32_t exponent = 0;
            OUTPUTWORK::mantissaExponent(v, mantissa, exponent, decimals);
            char text[64];
            std::snprintf(text, sizeof text, "%.*E", decimals, v);
            const std::string written(text);
            const size_t e = written.find('E');
            const bool same = std::strtod(written.substr(0, e).c_str(), nullptr) == mantissa &&
                              std::strtol(written.c_str() + e + 1, nullptr, 10) == exponent;
            if (!same && ++wrong <= 5) ADD_FAILURE() << text << " gave " << mantissa << " e " << exponent;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A table of tens of thousands of cells is formed in pieces side by side:
// of two heads that do not fit, in pieces formed at the same time, the
// message names the first record, one goes in with fewer decimals and the
// other widens the column, and the table's records still come in the order
// row, column, layer, each with its own cell's values and shape; with heads
// that fit, the column keeps its width.
TEST_F(Outdbr, ALargeTableKeepsItsRecordOrderAndReportsTheFirstOverflow) {
    constexpr int32_t nI = 60, nJ = 40, nK = 10;
    grid(nI, nJ, nK);
    discretise();
    fittingResults(0);
    // Records 10001 (column 41 of row 17, layer 1) and 22006 (column 41 of
    // row 37, layer 6).
    const int32_t first = volumeOf(0, 41, 17, 1), second = volumeOf(0, 41, 37, 6);
    const bool* wide = nullptr;
    auto head = [&](int32_t v) {
        if (*wide && v == first) return 123456.0;
        if (*wide && v == second) return 1.5e9;
        return static_cast<double>(static_cast<float>(40.0 + 0.001 * v));
    };
    const std::string file = (tempDir() / "result" / "db3" / "testres0.dbf").string();
    const auto check = [&](int expectedWidth) {
        DBFHandle dbf = DBFOpen(file.c_str(), "rb");
        ASSERT_NE(dbf, nullptr);
        ASSERT_EQ(DBFGetRecordCount(dbf), nI * nJ * nK);
        const int is = DBFGetFieldIndex(dbf, "IS"), jz = DBFGetFieldIndex(dbf, "JZ"), mg = DBFGetFieldIndex(dbf, "MG"),
                  h = DBFGetFieldIndex(dbf, "H"), xm = DBFGetFieldIndex(dbf, "XM");
        int width = 0, decimals = 0;
        DBFGetFieldInfo(dbf, h, nullptr, &width, &decimals);
        EXPECT_EQ(width, expectedWidth);
        EXPECT_EQ(decimals, 3);
        double origin = 0.0;
        SHPHandle shp = SHPOpen(file.substr(0, file.size() - 4).c_str(), "rb");
        ASSERT_NE(shp, nullptr);
        int shapes = 0;
        SHPGetInfo(shp, &shapes, nullptr, nullptr, nullptr);
        EXPECT_EQ(shapes, nI * nJ * nK);
        const auto dx = reals("geodx");
        double left = 0.0;
        std::vector<double> lefts;
        for (int32_t i = 0; i < nI; ++i) {
            lefts.push_back(left);
            left += dx[static_cast<size_t>(i)];
        }
        int wrong = 0;
        int r = 0;
        for (int32_t j = 1; j <= nJ; ++j)
            for (int32_t i = 1; i <= nI; ++i)
                for (int32_t l = 1; l <= nK; ++l, ++r) {
                    const int32_t v = volumeOf(0, i, j, l);
                    const std::string expected = fixed(head(v), v == first && *wide ? 1 : 3);
                    const std::string got = DBFIsAttributeNULL(dbf, r, h) ? "" : DBFReadStringAttribute(dbf, r, h);
                    const bool fits = DBFReadIntegerAttribute(dbf, r, is) == i && DBFReadIntegerAttribute(dbf, r, jz) == j &&
                                      DBFReadIntegerAttribute(dbf, r, mg) == l && !got.empty() &&
                                      (v == second && *wide ? got == "1500000000" : got == expected);
                    // The cell's centre lies half its width right of its
                    // left edge, counted from the grid's origin, and its
                    // polygon spans the width around it.
                    const double cell = dx[static_cast<size_t>(i - 1)];
                    const double centre = DBFReadDoubleAttribute(dbf, r, xm);
                    if (r == 0) origin = centre - 0.5 * cell;
                    SHPObject* o = SHPReadObject(shp, r);
                    const bool placed =
                        o != nullptr && o->nVertices == 5 &&
                        std::fabs(centre - (origin + lefts[static_cast<size_t>(i - 1)] + 0.5 * cell)) < 2e-3 &&
                        std::fabs(*std::min_element(o->padfX, o->padfX + 5) - (centre - 0.5 * cell)) < 2e-3 &&
                        std::fabs(*std::max_element(o->padfX, o->padfX + 5) - (centre + 0.5 * cell)) < 2e-3;
                    if (o != nullptr) SHPDestroyObject(o);
                    if ((!fits || !placed) && ++wrong <= 5)
                        ADD_FAILURE() << "record " << r + 1 << " of cell " << i << "," << j << "," << l << ": H " << got;
                }
        EXPECT_EQ(wrong, 0);
        DBFClose(dbf);
        SHPClose(shp);
    };

    bool withWide = true;
    wide = &withWide;
    volumeReals("sovh", [&](int32_t v, int32_t) { return static_cast<float>(head(v)); });
    int32_t status = -1;
    OUTDBR(1, 0, status);
    ASSERT_EQ(status, 0) << output();
    {
        const std::string out = output();
        EXPECT_NE(out.find("Information: field H holds the value  1.234560000000E+05 of row 10001 with fewer decimals.\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("of row 22006"), std::string::npos) << out;
        EXPECT_EQ(out.find("Message   37"), std::string::npos) << out;
    }
    check(10);

    withWide = false;
    volumeReals("sovh", [&](int32_t v, int32_t) { return static_cast<float>(head(v)); });
    OUTDBR(1, 0, status);
    ASSERT_EQ(status, 0) << output();
    check(8);
}

// The passes that give the cells their values from the volumes go on the
// cores of the process's affinity in parts of consecutive volumes: the
// table and its shapes are those of the same call pinned to one CPU, byte
// for byte, with the volumes in the order of their cells, in the reverse
// order (whose parts' cells do not follow one another), with the last
// volume of the first of two parts and the first of the second keyed to
// the same cell (the later one gives the cell its values, as in one pass),
// and column by column of the grid (every part's cells reach over all the
// layers), with each cell of one volume and with two of one cell.
TEST_F(Outdbr, TheTableOfTheSharedPassesIsThatOfOneCpu) {
    grid(24, 24, 30);
    discretise();
    fittingResults(1);
    volumeReals("pavgela", [](int32_t v, int32_t) { return v % 7 == 0 ? -1.0e38f : 50.0f + 0.01f * static_cast<float>(v); });
    volumeReals("sovvz", [](int32_t v, int32_t) { return 3.0e-7f * static_cast<float>(v % 113); });
    volumeInts("pavbin", [](int32_t v, int32_t w) { return (v + w) % 5 == 0 ? 1 + (v % 2) : 0; }, 3);
    const std::vector<int32_t> keys = ints("divizu");
    const size_t N = keys.size();
    // Parts of 8,192 volumes or more: two halves on two CPUs or more.
    ASSERT_GE(N, size_t{2} << 13);
    ASSERT_LT(N, size_t{3} << 13);
    ASSERT_EQ(N % 2, 0u);
    // The keys of the volumes (in the order of their cells, layer by layer)
    // column by column of the grid, each column's layers from the top.
    ASSERT_EQ(N, size_t{24} * 24 * 30);
    const auto byColumn = [](const std::vector<int32_t>& layered) {
        const size_t columns = 24 * 24;
        std::vector<int32_t> k;
        for (size_t c = 0; c < columns; ++c)
            for (size_t l = 0; l < 30; ++l) k.push_back(layered[c + columns * l]);
        return k;
    };
    struct Case {
        const char* what;
        std::function<std::vector<int32_t>()> keys;
    };
    const Case cases[] = {
        {"volumes in the order of their cells", [&] { return keys; }},
        {"volumes in the reverse order", [&] { return std::vector<int32_t>(keys.rbegin(), keys.rend()); }},
        {"two volumes of one cell on either side of the parts' border",
         [&] {
             std::vector<int32_t> k = keys;
             k[N / 2] = k[N / 2 - 1];
             return k;
         }},
        // Every part reaches over all the layers, each cell has one volume.
        {"the volumes of a grid column one after the other", [&] { return byColumn(keys); }},
        {"the same with two volumes of one cell in parts far apart",
         [&] {
             std::vector<int32_t> k = byColumn(keys);
             k[N - 3] = k[5];
             return k;
         }},
    };
    const std::filesystem::path folder = tempDir() / "result" / "db3";
    auto table = [&] {
        std::map<std::string, std::string> files;
        int32_t status = -1;
        OUTDBR(1, 0, status);
        EXPECT_EQ(status, 0) << output();
        for (const char* extension : {".dbf", ".shp", ".shx"})
            files[extension] = fileContent(folder / (std::string("testres0") + extension));
        return files;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeInts("divizu", c.keys());
        std::map<std::string, std::string> alone;
        ASSERT_TRUE(ONECPU::pinned([&] { alone = table(); }));
        const std::map<std::string, std::string> shared = table();
        ASSERT_EQ(alone.size(), 3u);
        EXPECT_GT(alone.at(".dbf").size(), N * 100);
        for (const auto& [extension, bytes] : alone) EXPECT_TRUE(shared.at(extension) == bytes) << extension;
    }
}

// A magnifier of two columns over global column 2: the global table holds
// column 1 only, the magnifier's table its two cells; the flows between the
// grids reach both tables; a magnifier without code gets no table.
TEST_F(Outdbr, MagnifierTablesAndTheFlowsBetweenTheGrids) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    magnifier(2, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    MAGNIFIERS.record[2].lucode = 0;
    discretise();
    results(0);
    int32_t status = -1;
    OUTDBR(3, 0, status);
    ASSERT_EQ(status, 0) << output();
    const auto folder = tempDir() / "result" / "db3";
    const Table global = read((folder / "testres0.dbf").string());
    const Table lupe = read((folder / "testres1.dbf").string());
    EXPECT_FALSE(std::filesystem::exists(folder / "testres2.dbf"));
    ASSERT_EQ(global.rows.size(), 1u);
    ASSERT_EQ(lupe.rows.size(), 2u);
    EXPECT_EQ(lupe.rows[0].at("LUPE"), "1");
    EXPECT_EQ(lupe.rows[0].at("XM"), "12.500");
    EXPECT_EQ(lupe.rows[1].at("XM"), "17.500");
    EXPECT_EQ(lupe.rows[1].at("IDX"), "100200101");
    // Velocities as stored (result switch 3).
    EXPECT_EQ(lupe.rows[1].at("VX"), fixed(86400.0 * static_cast<double>(3.0e-6f), 6));
    const auto face = faceFlows();
    EXPECT_EQ(global.rows[0].at("QXP"), fixed(static_cast<float>(face[0]), 6));
    EXPECT_EQ(lupe.rows[0].at("QXM"), fixed(static_cast<float>(face[6 * (volumeOf(1, 1, 1, 1) - 1) + 1]), 6));
    EXPECT_NE(global.rows[0].at("QXP"), "");
}

// A calendar model dates every record: the date field holds the output
// date, which an independent reader (shapelib) reads back as the date.
TEST_F(Outdbr, ACalendarModelDatesEveryRecord) {
    grid(2, 1, 1);
    discretise();
    results(0);
    MODEL_TIME.timeUnit = 6;
    std::string date = "01.07.2020";
    double absolute = 0.0;
    MODEL_REFERENCE_DATE = 0.0;
    GEODAD(date, absolute, 1);
    MODEL_REFERENCE_DATE = absolute - 3.0 * 86400.0;  // the output time t2 is 1 July 2020
    int32_t status = -1;
    OUTDBR(1, 0, status);
    ASSERT_EQ(status, 0) << output();
    const std::string file = (tempDir() / "result" / "db202007.01" / "testres0.dbf").string();
    const Table t = read(file);
    ASSERT_EQ(t.rows.size(), 2u);
    ASSERT_EQ(t.names[0], "DATUM");
    EXPECT_EQ(t.types[0], 'D');
    DBFHandle dbf = DBFOpen(file.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(t.rows[static_cast<size_t>(r)].at("DATUM"), "20200701");
        EXPECT_EQ(DBFReadIntegerAttribute(dbf, r, 0), 20200701);
    }
    DBFClose(dbf);
}

// Boundary results alone write no element table; element tables that find
// no room for their scratch arrays end with OUTPUT 10 and the block closed.
TEST_F(Outdbr, OnlyWhatTheMaskAsksForAndAShortWorkArea) {
    // A store whose array slots refuse every request after the model is
    // built: the boundary results alone need none. One fixed head on
    // volume 1, its head 12.5 m and flow 0.5 m3/s.
    storeWithoutRoom([&] {
        discretise();
        results(0);
        names("georbn", {boundaryNodeName("fix", 0, 1, 1, 1)}, 12);
        writeInts("georbg", std::vector<int32_t>(15, 0), 15, 1);
        writeInts("ravinr", {1}, 1);
        writeReals("sovhr", {12.5f}, 1);
        writeReals("sovvr", {0.5f}, 1);
    });
    BOUNDARY_COUNTS.ns = 1;
    int32_t status = -1;
    OUTDBR(0, 1, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_TRUE(std::filesystem::is_directory(tempDir() / "result" / "db3"));
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "result" / "db3" / "testres0.dbf"));
    // The boundary table alone, its one fixed head ("p", kind 0) with its
    // level and flow in the model's flow unit (m3/d: 0.5 m3/s is 43200).
    const DbfTable rand = readDbf((tempDir() / "result" / "db3" / "testrand.dbf").string());
    ASSERT_EQ(rand.rows.size(), 1u);
    EXPECT_EQ(rand.rows[0].at("ART"), "p");
    EXPECT_EQ(rand.rows[0].at("NAME"), "fix");
    EXPECT_DOUBLE_EQ(std::stod(rand.rows[0].at("HR")), 12.5);
    EXPECT_NEAR(std::stod(rand.rows[0].at("QR")), 0.5 * timeUnitFactor(MODEL_TIME.flowUnit), 1e-6);

    const int32_t depth = AREA::state().depth;
    OUTDBR(1, 0, status);
    MEMALLOCMOD::state().forcedStatus = 0;
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Error: Insufficient memory -  "), std::string::npos) << output();
    ASSERT_FALSE(traceback().empty());
    EXPECT_EQ(traceback().back(), "outdbr");
    EXPECT_EQ(AREA::state().depth, depth);
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "result" / "db3" / "testres0.dbf"));
}

// The text columns of the element table: a comment that holds a character
// anywhere among its 20 (also only in its last) is written, a blank one
// leaves COM empty; the GWL and LNVF codes likewise, and a balance-area name
// fills its column. Three cells in a row, read back by shapelib.
TEST_F(Outdbr, TextColumnsOfTheElementTable) {
    constexpr size_t n = 3;
    const std::vector<float> widths(n, 10.0f), one(1, 10.0f), zero(n, 0.0f), thick(n, 2.0f), unit(n, 1.0f);
    const std::vector<double> x = {5.0, 15.0, 25.0}, y = {5.0}, storage(n, 0.0);
    std::vector<int32_t> balance(3 * n, 0), none(n, 0);
    balance[3 * 2 + 1] = 1;  // the third cell's second area: "east"
    const std::vector<int32_t> areaNames = {packed("east")};
    std::string gwl(4 * n, ' '), lnvf(n, ' '), comments(20 * n, ' ');
    gwl.replace(4, 2, "ab");
    lnvf[2] = 'L';
    comments[20 + 19] = 'x';
    comments.replace(40, 4, "note");
    const std::vector<int8_t> kop(n, 1);
    OUTRMAS::ElementCells c;
    c.dx = widths, c.dy = one, c.x = x, c.y = y, c.zb = zero, c.m1 = thick, c.g = thick, c.balance = balance,
    c.h = unit;
    c.qgn = c.qra = c.qbr = c.qwa = c.qxm = c.qxp = c.qym = c.qyp = c.qzu = c.qzo = zero;
    c.vx = c.vy = c.vz = zero, c.kf = unit, c.leak = zero, c.ne = unit, c.ns = unit, c.s0 = unit;
    c.isotherm = none, c.areaNames = areaNames, c.igwf = none, c.gwl = gwl, c.kop = kop;
    c.stx = c.sty = c.stz = unit, c.lnvf = lnvf, c.comments = comments;
    MODEL_SPOOL.m = 3;
    MODEL_SPOOL.n = 1;
    MODEL_SPOOL.l = 1;
    const std::string file = (tempDir() / "cells.dbf").string();
    int32_t status = -1;
    OUTRMAS::OUTRPARA(7, c, file, 0, 3, 1, 1, false, storage, 86400.0f, status);
    ASSERT_EQ(status, 0) << output();
    const Table t = read(file);
    ASSERT_EQ(t.rows.size(), n);
    ASSERT_EQ(t.shapes, 3);
    const char* com[n] = {"", "x", "note"};
    const char* codes[n] = {"", "ab", ""};
    const char* flags[n] = {"", "", "L"};
    const char* areas[n] = {"", "", "east"};
    for (size_t r = 0; r < n; ++r) {
        EXPECT_EQ(t.rows[r].at("COM"), com[r]) << r;
        EXPECT_EQ(t.rows[r].at("GWL"), codes[r]) << r;
        EXPECT_EQ(t.rows[r].at("LNVF"), flags[r]) << r;
        EXPECT_EQ(t.rows[r].at("BIL2"), areas[r]) << r;
        EXPECT_EQ(t.rows[r].at("BIL1"), "") << r;
        EXPECT_EQ(t.rows[r].at("IS"), std::to_string(r + 1)) << r;
    }
}

// The shapes of the element table are the cells' rectangles, written
// straight into the shapefile at their places: the .shp and .shx are byte
// for byte those that shapelib writes for the same polygons, one after the
// other, of the cells that the table holds (those at least 0.011 m thick)
// in its order (row, column, layer). A grid in plan, a vertical section
// (the rectangles in the x-elevation plane at height 1), a grid whose
// table is formed in chunks side by side, and a table without records.
TEST_F(Outdbr, TheShapesOfTheElementTableAreThoseShapelibWrites) {
    struct Case {
        const char* name;
        int32_t nI, nJ, nK;
        bool section, empty;
    };
    const Case cases[] = {
        {"plan", 3, 2, 2, false, false},
        {"section", 4, 1, 3, true, false},
        {"chunks", 50, 30, 20, false, false},
        {"empty", 2, 2, 1, false, true},
    };
    auto bytes = [](const std::string& file) {
        std::string content;
        std::FILE* f = std::fopen(file.c_str(), "rb");
        if (f == nullptr) return std::string("(missing)");
        char buffer[1 << 16];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) content.append(buffer, n);
        std::fclose(f);
        return content;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const size_t n = static_cast<size_t>(k.nI) * k.nJ * k.nK;
        std::vector<float> dx, dy, zb(n), m1(n), zero(n, 0.0f), unit(n, 1.0f);
        std::vector<double> x, y, storage(n, 0.0);
        double at = 1000.0;
        for (int32_t i = 0; i < k.nI; ++i) {
            dx.push_back(10.0f + static_cast<float>(i % 3));
            x.push_back(at + 0.5 * dx.back());
            at += dx.back();
        }
        at = 2000.0;
        for (int32_t j = 0; j < k.nJ; ++j) {
            dy.push_back(k.section ? 1.0f : 20.0f - static_cast<float>(j % 4));
            y.push_back(at + 0.5 * dy.back());
            at += dy.back();
        }
        for (size_t p = 0; p < n; ++p) {
            const int32_t layer = static_cast<int32_t>(p / (static_cast<size_t>(k.nI) * k.nJ));
            zb[p] = 100.0f - 3.0f * static_cast<float>(layer) + 0.25f * static_cast<float>(p % 7);
            // Every fifth cell too thin to be written.
            m1[p] = k.empty || p % 5 == 3 ? 0.01f : 2.5f;
        }
        std::vector<int32_t> balance(3 * n, 0), none(n, 0);
        std::string gwl(4 * n, ' '), lnvf(n, ' '), comments(20 * n, ' ');
        const std::vector<int8_t> kop(n, 1);
        OUTRMAS::ElementCells c;
        c.dx = dx, c.dy = dy, c.x = x, c.y = y, c.zb = zb, c.m1 = m1, c.g = unit, c.balance = balance, c.h = unit;
        c.qgn = c.qra = c.qbr = c.qwa = c.qxm = c.qxp = c.qym = c.qyp = c.qzu = c.qzo = zero;
        c.vx = c.vy = c.vz = zero, c.kf = unit, c.leak = zero, c.ne = unit, c.ns = unit, c.s0 = unit;
        c.isotherm = none, c.igwf = none, c.gwl = gwl, c.kop = kop;
        c.stx = c.sty = c.stz = unit, c.lnvf = lnvf, c.comments = comments;
        MODEL_SPOOL.m = k.nI;
        MODEL_SPOOL.n = k.nJ;
        MODEL_SPOOL.l = k.nK;
        const std::string stem = (tempDir() / (std::string("cells_") + k.name)).string();
        int32_t status = -1;
        OUTRMAS::OUTRPARA(7, c, stem + ".dbf", 0, k.nI, k.nJ, k.nK, false, storage, 86400.0f, status);
        ASSERT_EQ(status, 0) << output();
        // The same rectangles through shapelib.
        const std::string reference = (tempDir() / (std::string("shapelib_") + k.name)).string();
        SHPHandle shp = SHPCreate(reference.c_str(), SHPT_POLYGONZ);
        ASSERT_NE(shp, nullptr);
        int records = 0;
        for (int32_t j = 0; j < k.nJ; ++j)
            for (int32_t i = 0; i < k.nI; ++i)
                for (int32_t l = 0; l < k.nK; ++l) {
                    const size_t p = static_cast<size_t>(i) + static_cast<size_t>(k.nI) * (j + static_cast<size_t>(k.nJ) * l);
                    if (m1[p] < 0.011f) continue;
                    const double x0 = x[i] - 0.5 * dx[i], x1 = x[i] + 0.5 * dx[i];
                    const double y0 = k.section ? zb[p] : y[j] - 0.5 * dy[j];
                    const double y1 = k.section ? static_cast<double>(zb[p]) + m1[p] : y[j] + 0.5 * dy[j];
                    const double z = k.section ? 1.0 : zb[p];
                    const double xs[5] = {x0, x0, x1, x1, x0}, ys[5] = {y0, y1, y1, y0, y0},
                                 zs[5] = {z, z, z, z, z};
                    SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGONZ, 5, xs, ys, zs);
                    ASSERT_GE(SHPWriteObject(shp, -1, o), 0);
                    SHPDestroyObject(o);
                    ++records;
                }
        SHPClose(shp);
        EXPECT_EQ(records, k.empty ? 0 : static_cast<int>(n - (n + 1) / 5));
        for (const char* extension : {".shp", ".shx"}) {
            const std::string written = bytes(stem + extension), expected = bytes(reference + extension);
            EXPECT_EQ(written.size(), expected.size()) << extension;
            EXPECT_TRUE(written == expected) << extension << " differs from shapelib's";
        }
        // shapelib reads every shape back with its record's cell.
        const Table t = read(stem + ".dbf");
        EXPECT_EQ(t.shapes, records);
        EXPECT_EQ(t.rows.size(), static_cast<size_t>(records));
    }
}

// A table large enough to be formed in chunks side by side, of the
// magnitudes of a real model: coordinates of seven integral digits with
// three decimals, heads, flows and volumes that differ from cell to cell,
// runs of equal values (copied from record to record), ties of the
// rounding in binary (1/16 at three decimals, 1/128 at six), negative
// values and negative zero. Every number field of every record, read back
// by shapelib, is the formatted write of the value worked out here, and
// takes its column's width; a flow with the further decimals its single
// precision value needs where the width holds them; a value that rounds to
// zero (negative zero among them) without its sign.
TEST_F(Outdbr, ALargeTableHoldsTheFormattedWriteOfEveryValue) {
    constexpr int32_t nI = 60, nJ = 40, nK = 12;
    const size_t n = static_cast<size_t>(nI) * nJ * nK;
    std::vector<float> dx(nI, 50.0f), dy(nJ, 50.0f), zb(n), m1(n, 2.0f), g(n, 200.0f), h(n), zero(n, 0.0f),
        unit(n, 1.0f), qxm(n), vx(n);
    std::vector<double> x, y, storage(n);
    for (int32_t i = 0; i < nI; ++i) x.push_back(4500025.0 + 50.0 * i + (i % 4 == 1 ? 0.0005 : 0.0));
    for (int32_t j = 0; j < nJ; ++j) y.push_back(5600025.0 + 50.0 * j + 0.1235 * (j % 3));
    uint64_t seed = 12345;
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) * 0x1p-53;
    };
    for (size_t p = 0; p < n; ++p) {
        const int32_t layer = static_cast<int32_t>(p / (static_cast<size_t>(nI) * nJ));
        zb[p] = 198.0f - 2.0f * static_cast<float>(layer) + (p % 9 == 0 ? 0.125f : 0.0f);
        const double u = next();
        h[p] = p % 7 == 0   ? static_cast<float>(190 + p % 11) + 0.0625f
               : p % 13 == 0 ? -0.0f
                             : static_cast<float>(150.0 + 60.0 * u);
        qxm[p] = p % 5 == 0 ? 0.0f : p % 5 == 1 ? static_cast<float>(p % 64) / 128.0f : static_cast<float>(2.0 * u - 1.0) * 3.0f;
        vx[p] = p % 3 == 0 ? 1e-6f : static_cast<float>(1e-5 * (u - 0.5));
        storage[p] = p % 6 == 0 ? 1000.0 + static_cast<double>(p % 100) / 32.0 : 1e6 * u;
    }
    std::vector<int32_t> balance(3 * n, 0), none(n, 0);
    std::string gwl(4 * n, ' '), lnvf(n, ' '), comments(20 * n, ' ');
    const std::vector<int8_t> kop(n, 1);
    OUTRMAS::ElementCells c;
    c.dx = dx, c.dy = dy, c.x = x, c.y = y, c.zb = zb, c.m1 = m1, c.g = g, c.balance = balance, c.h = h;
    c.qgn = c.qra = c.qbr = c.qwa = c.qxp = c.qym = c.qyp = c.qzu = c.qzo = zero;
    c.qxm = qxm;
    c.vx = vx, c.vy = c.vz = zero, c.kf = unit, c.leak = zero, c.ne = unit, c.ns = unit, c.s0 = unit;
    c.isotherm = none, c.igwf = none, c.gwl = gwl, c.kop = kop;
    c.stx = c.sty = c.stz = unit, c.lnvf = lnvf, c.comments = comments;
    MODEL_SPOOL.m = nI;
    MODEL_SPOOL.n = nJ;
    MODEL_SPOOL.l = nK;
    const std::string file = (tempDir() / "large.dbf").string();
    int32_t status = -1;
    OUTRMAS::OUTRPARA(7, c, file, 0, nI, nJ, nK, false, storage, 86400.0f, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(output().find("Error during attempt to write field"), std::string::npos) << output();
    EXPECT_EQ(output().find("Information: field"), std::string::npos) << output();
    // The files were given their whole length before the records went in
    // side by side: each is exactly its header, its records and (the table)
    // the end mark, nothing of the length given beforehand left over.
    {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        unsigned char head[12] = {};
        ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
        std::fclose(f);
        const uintmax_t header = head[8] | (head[9] << 8), record = head[10] | (head[11] << 8);
        ASSERT_EQ(std::filesystem::file_size(file), header + n * record + 1);
        f = std::fopen(file.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fseek(f, -1, SEEK_END), 0);
        EXPECT_EQ(std::fgetc(f), 26);
        std::fclose(f);
        const std::string stem = file.substr(0, file.size() - 4);
        // A rectangle with heights: 8 bytes of record header, 184 of shape.
        EXPECT_EQ(std::filesystem::file_size(stem + ".shp"), 100 + 192 * n);
        EXPECT_EQ(std::filesystem::file_size(stem + ".shx"), 100 + 8 * n);
    }

    DBFHandle dbf = DBFOpen(file.c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), static_cast<int>(n));
    struct Column {
        const char* name;
        int index, width, decimals;
    };
    std::vector<Column> columns;
    for (const char* name : {"XM", "YM", "ZU", "ZO", "H", "QXM", "QBIL", "VORRAT", "VX", "GWFA", "IDX"}) {
        Column k{name, DBFGetFieldIndex(dbf, name), 0, 0};
        ASSERT_GE(k.index, 0) << name;
        DBFGetFieldInfo(dbf, k.index, nullptr, &k.width, &k.decimals);
        columns.push_back(k);
    }
    int wrong = 0, r = 0;
    for (int32_t j = 1; j <= nJ; ++j)
        for (int32_t i = 1; i <= nI; ++i)
            for (int32_t l = 1; l <= nK; ++l, ++r) {
                const size_t p = static_cast<size_t>(i - 1) + static_cast<size_t>(nI) * (j - 1 + static_cast<size_t>(nJ) * (l - 1));
                const double values[] = {x[static_cast<size_t>(i - 1)],
                                         y[static_cast<size_t>(j - 1)],
                                         zb[p],
                                         static_cast<float>(zb[p] + m1[p]),
                                         h[p],
                                         qxm[p],
                                         0.0 - static_cast<double>(qxm[p]),  // the sum of the flows
                                         storage[p],
                                         vx[p] * 86400.0,
                                         static_cast<double>(g[p]) - h[p],
                                         1e5 * i + 1e2 * j + l};
                for (size_t k = 0; k < columns.size(); ++k) {
                    const Column& column = columns[k];
                    // A flow of 0 leaves its field empty.
                    const bool empty = k == 5 && qxm[p] == 0.0f;
                    char expected[64];
                    std::snprintf(expected, sizeof expected, "%*.*f", column.width, column.decimals, values[k]);
                    // A flow takes further decimals, one at a time, while
                    // its text read back misses the value by more than its
                    // single precision (5e-7 of it) and the field holds
                    // one more (1/128 is 0.0078125, not 0.007812).
                    for (int d = column.decimals + 1; (k == 5 || k == 6) && values[k] != 0.0; ++d) {
                        const double v = values[k];
                        if (std::fabs(std::strtod(expected, nullptr) - v) <= 5e-7 * std::fabs(v)) break;
                        char wider[64];
                        std::snprintf(wider, sizeof wider, "%*.*f", column.width, d, v);
                        if (std::strlen(wider) > static_cast<size_t>(column.width)) break;
                        std::memcpy(expected, wider, std::strlen(wider) + 1);
                    }
                    // A value that rounds to zero at the decimals it is
                    // written with has no sign (0.000, not -0.000).
                    if (std::strpbrk(expected, "123456789") == nullptr) {
                        if (char* minus = std::strchr(expected, '-'); minus != nullptr) *minus = ' ';
                    }
                    const std::string got = DBFIsAttributeNULL(dbf, r, column.index) ? "" : DBFReadStringAttribute(dbf, r, column.index);
                    const std::string trimmed = std::string(expected).substr(std::string(expected).find_first_not_of(' '));
                    const bool right = empty ? got.empty()
                                             : std::strlen(expected) == static_cast<size_t>(column.width) && got == trimmed;
                    if (!right && ++wrong <= 10)
                        ADD_FAILURE() << "record " << r + 1 << " " << column.name << ": " << got << " instead of "
                                      << (empty ? "" : trimmed);
                }
            }
    EXPECT_EQ(wrong, 0);
    DBFClose(dbf);
}

// The tables are made in a staging folder and renamed into the time
// folder. A rename that fails (the table's name taken by a folder) is
// OUTPUT 35 with the table's path and the reason and a positive status;
// nothing of the staging folder stays behind, and the next output time
// writes the table.
TEST_F(Outdbr, ATableThatCannotBeRenamedIsAnError) {
    grid(2, 2, 1);
    discretise();
    results(0);
    const auto folder = tempDir() / "result" / "db3";
    std::filesystem::create_directories(folder / "testres0.dbf" / "taken");
    int32_t status = 0;
    OUTDBR(1, 0, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("The output file cannot be written, its writing is stopped:"), std::string::npos)
        << output();
    EXPECT_NE(output().find((folder / "testres0.dbf").string()), std::string::npos) << output();
    EXPECT_NE(output().find("Is a directory"), std::string::npos) << output();
    ASSERT_FALSE(traceback().empty());
    EXPECT_EQ(traceback().back(), "outdbr");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "testres0.dbf" / "taken"));
    for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().find(".staged"), std::string::npos) << e.path();

    std::filesystem::remove_all(folder / "testres0.dbf");
    ERRORLOGMOD::reset();
    clearOutput();
    OUTDBR(1, 0, status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(read((folder / "testres0.dbf").string()).rows.size(), 4u);
}

// Labels, folders and table names.
TEST_F(Outdbr, LabelsFoldersAndTableNames) {
    std::string label;
    double number = -1.0;
    MODEL_TIME.timeUnit = 4;
    outputTimeLabel(0.0, label, number);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(timeFolderName(label), "db0");
    outputTimeLabel(365.5 * 86400.0, label, number);
    EXPECT_EQ(number, 366);
    EXPECT_EQ(label, "366       ");
    EXPECT_EQ(timeFolderName(label), "db366");
    // A year in seconds: the folder of the whole label (not db315360.00).
    MODEL_TIME.timeUnit = 1;
    outputTimeLabel(31536000.0, label, number);
    EXPECT_EQ(number, 31536000);
    EXPECT_EQ(timeFolderName(label), "db31536000");
    MODEL_TIME.timeUnit = 6;
    MODEL_REFERENCE_DATE = 0.0;
    std::string date = "15.01.2023";
    double absolute = 0.0;
    GEODAD(date, absolute, 1);
    MODEL_REFERENCE_DATE = absolute - 10.0 * 86400.0;
    outputTimeLabel(10.0 * 86400.0, label, number);
    EXPECT_EQ(number, 20230115);
    EXPECT_EQ(timeFolderName(label), "db202301.15");
    EXPECT_EQ(elementTableName("abc", "res0.dbf", 10), "abcresa.dbf");
    EXPECT_EQ(elementTableName("abc", "res0.dbf", 31), "abcresv.dbf");
    EXPECT_EQ(elementTableName("abc", "resu.dbf", 5), "abcresu.d05");
    EXPECT_EQ(elementTableName("abc", "re00.dbf", 7), "abcre07.dbf");
    EXPECT_EQ(elementTableName("abc", "re00.dbf", 0), "abcre00.dbf");
}

// The tables of magnifiers of two-character codes (resu.d01) keep their
// own names beside the global table (resu.dbf), which they would otherwise
// overwrite through their common stem.
TEST_F(Outdbr, TwoCharacterCodesKeepEveryTable) {
    RUN.magnifierMode = MagnifierMode::Wide;
    grid(2, 1, 1);
    MODEL_SPOOL.codeForm = 2;
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    discretise();
    results(0);
    int32_t status = -1;
    OUTDBR(1, 1, status);
    ASSERT_EQ(status, 0) << output();
    const auto folder = tempDir() / "result" / "db3";
    EXPECT_EQ(read((folder / "testresu.dbf").string()).rows.size(), 1u);
    // shapelib finds a table by the extension ".dbf" only: read it through
    // a copy.
    std::filesystem::copy_file(folder / "testresu.d01", folder / "copy.dbf");
    DBFHandle dbf = DBFOpen((folder / "copy.dbf").string().c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(DBFGetRecordCount(dbf), 2);
    DBFClose(dbf);
    EXPECT_TRUE(std::filesystem::exists(folder / "testresu.d01.shp"));
}

}  // namespace
