// The import-flow tables of an output time: the flow through each boundary
// whose values come from the hydrographs of an earlier saved run ("qi" +
// label in the result folder), and, when the file of that label exists from
// an earlier run of the project, the table of the stored flow, the present
// flow and their difference ("dq" + label) with the root mean square of the
// differences.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "output_internal.h"
#include "output_run.h"
#include "output_savedrun.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"

namespace {

using OUTPUTWORK::PathEnd;

// The unit text of the flow unit, 6 characters.
std::string unitText() {
    static constexpr std::string_view kUnits = "m3/s  m3/minm3/h  m3/d  m3/a  ";
    const int32_t unit = MODEL_TIME.flowUnit;
    return std::string(kUnits.substr(static_cast<size_t>(unit >= 1 && unit <= 5 ? unit - 1 : 0) * 6, 6));
}

// Element j (1-based) of a character array of 12 characters as a text of 13
// that ends in a blank.
bool name13(int32_t index, int32_t j, std::string& text, int32_t& status) {
    std::string name(12, ' ');
    MEMRC1(index, name, j, j, status);
    text = FIXEDTEXT::fit(name, 13);
    return status == 0;
}

std::string display(const std::string& name) {
    std::string copy = name;
    return GEORBNAME(copy, MODEL_SPOOL.codeForm);
}

// Reads the stored flows of a "qi" file: a header line, then per import a
// blank, the 13-character display name and the value in 13 characters. A
// name other than that of the import in the same place, or a line that
// cannot be read, is a failure.
bool readStored(const std::string& path, const std::vector<std::string>& names, double factor,
                std::vector<double>& stored) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::string line;
    bool ok = UNITS::readLine(f, line, 72);
    for (size_t j = 0; ok && j < names.size(); ++j) {
        ok = UNITS::readLine(f, line);
        if (!ok) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string padded = FIXEDTEXT::fit(line, 27);
        double value = 0.0;
        ok = padded.substr(1, 13) == display(names[j]) && readRealField(padded.substr(14, 13), value);
        stored[j] = value / factor;
    }
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace

namespace IMPORTFLOWS {

bool write(int32_t n, const std::string& resultFolder, const std::string& label, int32_t& status) {
    status = 0;
    const double factor = timeUnitFactor(MODEL_TIME.flowUnit);
    const std::string unit = unitText();
    const std::string qiPath = resultFolder + SAVEDRUN::fileName("qi", label);
    auto readFault = [&] {
        OUTPUTWORK::pathMessage("OUTPUT", 20, qiPath, status, PathEnd::First);
        if (status == 0) status = 4;
        return false;
    };
    auto writeFault = [&](const std::string& path) {
        OUTPUTWORK::pathMessage("OUTPUT", 30, path, status, PathEnd::First);
        if (status == 0) status = 4;
        return false;
    };

    // The names of the imports.
    const int32_t imports = MEMORYMOD::required(ARR::gngimpo, status);
    std::vector<std::string> names(static_cast<size_t>(n));
    for (int32_t j = 1; j <= n; ++j) {
        if (!name13(imports, j, names[static_cast<size_t>(j - 1)], status)) return false;
    }

    std::error_code ec;
    const bool earlier = std::filesystem::exists(qiPath, ec);
    if (ec) return readFault();
    std::vector<double> stored(static_cast<size_t>(n), 0.0), present(static_cast<size_t>(n), 0.0);
    if (earlier && !readStored(qiPath, names, factor, stored)) return readFault();

    // The present flow of each import: the flow of the first boundary node
    // of the same name.
    const int32_t nodes = BOUNDARY_COUNTS.ns;
    const int32_t boundaryNames = MEMORYMOD::required(ARR::georbn, status);
    std::vector<std::string> nodeNames(static_cast<size_t>(std::max(nodes, 0)));
    for (int32_t i = 1; i <= nodes; ++i) {
        if (!name13(boundaryNames, i, nodeNames[static_cast<size_t>(i - 1)], status)) return false;
    }
    const int32_t flows = MEMORYMOD::required(ARR::sovvr, status);
    if (status > 0) return false;
    for (size_t j = 0; j < names.size(); ++j) {
        const auto found = std::find(nodeNames.begin(), nodeNames.end(), names[j]);
        if (found == nodeNames.end()) return writeFault(qiPath);
        const int32_t entry = static_cast<int32_t>(found - nodeNames.begin()) + 1;
        float q = 0.0f;
        MEMRR1(flows, std::span<float>(&q, 1), entry, entry, status);
        if (status != 0) return false;
        present[j] = q;
    }

    std::string text;
    std::string path = qiPath;
    if (earlier) {
        path = resultFolder + SAVEDRUN::fileName("dq", label);
        const std::string gap = MODEL_TIME.flowUnit == 2 ? "  " : "    ";
        text = FIXEDTEXT::trimRight(" Import        qimp_" + unit + gap + "qakt_" + unit + gap + "dq_" + unit) + "\n";
        double sum = 0.0;
        for (size_t j = 0; j < names.size(); ++j) {
            const double d = present[j] - stored[j];
            sum += d * d;
            text += " " + display(names[j]) + exponentText(stored[j] * factor, 13, 5) +
                    fractionExponentText(present[j] * factor, 13, 5) + fractionExponentText(d * factor, 13, 5) +
                    "\n";
        }
        // The mean of the differences of n imports divides by n - 1; a single
        // import is its own mean.
        const double rms = std::sqrt(sum / static_cast<double>(n > 1 ? n - 1 : 1));
        OUTPUT_RUN.importRms = rms;
        text += "\n" + std::string(27, ' ') + "  Im Mittel:" + exponentText(rms * factor, 13, 5) + "\n";
        OUTPUT_RUN.importRmsMax = std::max(OUTPUT_RUN.importRmsMax, rms);
    } else {
        text = " Import        qimp_" + unit + "\n";
        for (size_t j = 0; j < names.size(); ++j)
            text += " " + display(names[j]) + exponentText(present[j] * factor, 13, 5) + "\n";
    }
    // Written whole under a temporary name and put in place when complete.
    if (!SAFEFILE::writeFile(path, text)) return writeFault(path);
    OUTPUTWORK::pathMessage("OUTPUT", 50, path, status);
    return true;
}

}  // namespace IMPORTFLOWS
