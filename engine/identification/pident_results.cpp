// The listing of an identification iteration, "pidentNN.geo" in the folder
// "result" of the output folder (NN the iteration counter, two digits at
// least):
//
//    3. Iteration: Objective function  1.23457E-02
//
//                     kf-west      kf-east
//  Zone factors       1.00000     0.80000
//  Sensitivity     1.234E-02   5.678E-03
//
// then, in calculation kind 2, a table of the deviations of the last
// accepted base run by observation point (number of measured values,
// standard deviation, portion of the summed squares in %), in kind 4 one
// such table per component of the concentrations copied from the
// observation-well hydrographs of that run ("gangline.pid"). The tables are
// sized by the counts of the run. The listing is made in memory and put in
// place of an older one in one step.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "engine/input/identification_state.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "engine/output/output_gangline.h"
#include "pident.h"
#include "pident_data.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/input/subinp_reader.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

using namespace SUBBLDWORK;

namespace {

bool english() {
    return INSTALL.language == 1;
}

// The name of observation point i, 16 characters.
std::string pointName(int32_t i) {
    const auto& records = MESSSTELLEN::PEGSTAMM.record;
    return FIXEDTEXT::fit(static_cast<size_t>(i) <= records.size() ? std::string_view(records[static_cast<size_t>(i - 1)].name)
                                                                     : std::string_view(),
                          16);
}

// The running sums of one table: per point the count and the sum of
// squares of its deviations, and their totals.
struct DeviationTable {
    std::vector<int32_t> count;
    std::vector<float> sum;
    int32_t total = 0;
    float totalSum = 0.0f;
    explicit DeviationTable(int32_t points) : count(static_cast<size_t>(points), 0), sum(static_cast<size_t>(points), 0.0f) {}
    void add(int32_t i, float d) {
        ++count[static_cast<size_t>(i - 1)];
        sum[static_cast<size_t>(i - 1)] += d * d;
        ++total;
        totalSum += d * d;
    }
};

// The rows of a table and its sum row: name, count, standard deviation
// (F11.3 in the rows of kind 2, F10.3 otherwise) and portion in %.
void tableRows(const DeviationTable& t, int32_t pointWidth, std::string& text) {
    float portions = 0.0f;
    for (size_t j = 0; j < t.count.size(); ++j) {
        const int32_t n = t.count[j];
        if (n < 1) continue;
        const float sigma = std::sqrt(t.sum[j] / static_cast<float>(std::max(n - 1, 1)));
        // The share of the point in the summed squares (0 when every
        // deviation of the table is 0).
        const float portion = t.totalSum > 0.0f ? 100.0f * t.sum[j] / t.totalSum : 0.0f;
        portions += portion;
        text += " " + pointName(static_cast<int32_t>(j) + 1) + EDIT::I(n, 5) + EDIT::F(sigma, pointWidth, 3) +
                EDIT::F(portion, 12, 3) + "\n";
    }
    const float sigma = std::sqrt(t.totalSum / static_cast<float>(PIDENTDATA::divisorOf(t.total)));
    text += "\n " + FIXEDTEXT::fit(english() ? "Sum:" : "Summe:", 16) + EDIT::I(t.total, 5) + EDIT::F(sigma, 10, 3) +
            EDIT::F(portions, 12, 3) + "\n \n";
}

// The deviations of the last accepted base run by point (kind 2); deletes
// "piddhm".
bool headTable(const PIDENTDATA::Counts& c, std::string& text, int32_t& status) {
    const int32_t index = MEMNR(ARR::piddhm);
    if (index == 0) return true;
    const int32_t points = std::max(dimension(ARR::piddhm, 1), 1);
    const int32_t times = std::min(std::max(IDENTIFICATION_RUN.observationTime, 0),
                                   static_cast<int32_t>(elementCount(ARR::piddhm) / points));
    std::vector<float> values(static_cast<size_t>(elementCount(ARR::piddhm)));
    MEMRDR(index, values, status);
    if (status != 0) return false;
    DeviationTable t(c.ng);
    for (int32_t j = 1; j <= times; ++j)
        for (int32_t i = 1; i <= std::min(c.ng, points); ++i) {
            const float v = values[static_cast<size_t>(i - 1) + static_cast<size_t>(points) * static_cast<size_t>(j - 1)];
            if (v > MESSSTELLEN::kNoValueLimit && v != 0.0f) t.add(i, v);
        }
    if (t.total >= 2) {
        text += english() ? " Obs. point      Number  Standard-    Portion\n" : " Messstelle      Anzahl  Standard-    Anteil\n";
        text += english() ? "                 values  deviation     in %\n" : "                 Messw.  abweichung    in %\n";
        text += "                           in m\n \n";
        tableRows(t, 11, text);
    }
    MEMDEL(index, status);
    return status == 0;
}

// One table per component of the concentrations of the last accepted base
// run, read from the copy of its observation-well hydrographs (kind 4).
bool concentrationTables(const PIDENTDATA::Counts& c, std::string& text, int32_t& status) {
    std::string stem;
    if (!GANGLINE::familyStem(stem, status)) return false;
    GANGLINE::Header header{};
    int32_t words = 0;
    if (!GANGLINE::readHeader(stem + "inf", header, words, status)) return false;
    if (words <= GANGLINE::kWells) return true;
    const int32_t records = header[GANGLINE::kTimesWritten];
    const int32_t wells = header[GANGLINE::kWells];
    const int32_t components = header[GANGLINE::kComponents] + std::max(header[GANGLINE::kExtraValues], 0);
    const int64_t values = 2 * int64_t{wells} * components;
    if (records < 1 || wells < 1 || components < 1) return true;
    const std::string file = stem + "pid";
    if (MEMRECNUM(file, static_cast<int32_t>(values), 4) < records) return true;
    // All records (point, value, component, record).
    std::vector<float> all;
    if (!allocate(all, static_cast<size_t>(values) * static_cast<size_t>(records), 0.0f, "the concentration hydrographs",
                  status))
        return false;
    for (int32_t r = 1; r <= records; ++r) {
        MEMRECRD(file, std::span<float>(all).subspan(static_cast<size_t>(values) * static_cast<size_t>(r - 1),
                                                    static_cast<size_t>(values)),
                 static_cast<int32_t>(values), r, status);
        if (status != 0) return false;
    }
    auto at = [&](int32_t i, int32_t v, int32_t k, int32_t r) {
        return all[static_cast<size_t>(i - 1) +
                   static_cast<size_t>(wells) *
                       (static_cast<size_t>(v - 1) +
                        2 * (static_cast<size_t>(k - 1) + static_cast<size_t>(components) * static_cast<size_t>(r - 1)))];
    };
    const int32_t densities = std::max(RUN.control.transport.nrho, 0);
    for (int32_t k = 1; k <= components; ++k) {
        DeviationTable t(wells);
        for (int32_t i = 1; i <= wells; ++i)
            for (int32_t r = 1; r <= records; ++r) {
                const float computed = at(i, 1, k, r), measured = at(i, 2, k, r);
                if (computed > 1e-15f && measured > 1e-15f) t.add(i, (computed - measured) / measured);
            }
        if (t.total < 2) continue;
        text += " \n";
        if (k <= densities)
            text += (english() ? " Partdensity rho" : " Teildichte rho") + std::to_string(k) + "\n";
        else
            text += (english() ? " Activity akt" : " Aktivitaet akt") + std::to_string(k - densities) + "\n";
        text += " \n";
        text += english() ? " Obs. point  Number  Standard-    Portion\n" : " Messstelle  Anzahl  Standard-    Anteil\n";
        text += english() ? "             values  deviation     in %\n" : "             Messw.  abweichung    in %\n";
        text += " \n";
        tableRows(t, 10, text);
    }
    (void)c;
    return true;
}

}  // namespace

void PIDRESU(std::span<const float> sensitivity, std::span<const float> factors, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("pidresu"); };
    const PIDENTDATA::Counts c = PIDENTDATA::counts();
    const int32_t h = IDENTIFICATION.iterations;
    std::string folder;
    if (!listingFolder("result", folder, status)) return fail();
    const std::string number = std::to_string(std::max(h, 0));
    const std::string file = folder + "pident" + (number.size() < 2 ? "0" + number : number) + ".geo";

    // The head lines: objective, labels, factors and sensitivities.
    const float objective = h >= 0 && h < kHistoryRecords ? IDENTIFICATION.history[static_cast<size_t>(h)][0] : 0.0f;
    std::string text = EDIT::I(h, 4) + (english() ? ". Iteration: Objective function " : ". Iteration: Guetefunktional ") +
                       EDIT::E(objective, 12, 5) + "\n \n";
    std::string labels(18, ' ');
    std::string factorLine = FIXEDTEXT::fit(english() ? " Zone factors" : " Zonenfaktoren", 15);
    std::string sensitivityLine = FIXEDTEXT::fit(english() ? " Sensitivity" : " Sensitivitaet", 15);
    for (int32_t p = 1; p <= c.np; ++p) {
        int32_t k = 0, z = 0;
        PIDENTDATA::kindAndZone(p, k, z);
        // Each label overwrites the last character of the label before it
        // but for the last one.
        const size_t start = 18 + 12 * static_cast<size_t>(p - 1);
        labels = labels.substr(0, start) + " " + FIXEDTEXT::fit(PIDENTDATA::label(k, z), 16);
        const size_t f = PIDENTDATA::factorAt(c.nz, z, k, 1);
        factorLine += EDIT::F(f < factors.size() ? factors[f] : 0.0f, 12, 5);
        const float s = static_cast<size_t>(p) <= sensitivity.size() ? sensitivity[static_cast<size_t>(p - 1)] : 0.0f;
        sensitivityLine += EDIT::E(s, 10, 3) + "  ";
    }
    text += FIXEDTEXT::trimRight(labels) + "\n" + factorLine + "\n" + sensitivityLine + "\n \n";

    // The deviations by point.
    bool ok = true;
    if (RUN.control.calculationKind == 2) ok = headTable(c, text, status);
    if (RUN.control.calculationKind == 4) ok = concentrationTables(c, text, status);
    if (!ok) return fail();

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!SAFEFILE::writeFile(file, text)) {
        CatValues v;
        v.a(shortenedPath(file), 64);
        CATMESS("PIDENT", 110, v, status);
        if (status == 0) status = 4;
        return fail();
    }
    CatValues v;
    v.a(shortenedPath(file), 64);
    CATMESS("OUTPUT", 50, v, status);
    if (status != 0) return fail();
}
