// The coupling step of the geochemistry after the sub-steps of a transport
// step. Table coupling: the table pass writes the concentrations into the
// geochemistry table and marks the rows whose chemistry changed, PHREEQC
// reacts them (PHREEQCD), and the reacted values come back into "traeig"
// and "tramin". File exchange: "transport.out" and "phreeqc.info" are
// written, the command file runs, and "transport.in" comes back into
// "traeig". The mass that the chemistry adds or removes is booked as a
// source of the mass balance.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/dbase/dbopen.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "geochemistry.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/subdivided_cells.h"
#include "transport_kernels.h"
#include "foundation/base/utilit90.h"

namespace TRANSPORT {

namespace {

// Names the volume number along with the file, and like fileMessage never leaves status at 0.
void volumeMessage(int32_t k, std::string_view path, int32_t& status) {
    CATMESS("TRANS", 175, CatValues().i(k).a(path.substr(0, std::min<size_t>(path.size(), 64)), 64), status);
    if (status == 0) status = 4;
}

// Closes the table on an error path. The result of closing goes into a local variable, so the
// caller's status stays as it was.
void abandonTable() {
    int32_t closing = 0;
    if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBCLOS(closing);
}

// Replaces a field only if the value has exactly its width; anything else would move the fields
// behind it. The row is unchanged when the result is false.
bool putText(std::string& text, std::string_view field, const std::string& value) {
    const int32_t p = DBASE::DBPOSITION(field), w = DBASE::DBFIELDL(field);
    if (p < 1 || w < 1 || static_cast<int32_t>(value.size()) != w || text.size() < static_cast<size_t>(p - 1 + w))
        return false;
    text.replace(static_cast<size_t>(p - 1), static_cast<size_t>(w), value);
    return true;
}

// The width is a minimum: 1234 in width 3 keeps its four characters. For table fields putText then
// refuses the value.
std::string integerText(int64_t value, int32_t width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
    return buffer;
}

// The element field names of the table (fields 11 .. 9 + C), then the
// mineral field names.
void fieldNames(int32_t C, int32_t E, std::vector<std::string>& elements, std::vector<std::string>& minerals) {
    elements.clear();
    minerals.clear();
    const int32_t F = DBASE::TABLE.fieldCount;
    for (int32_t f = 11; f <= 9 + C && f <= F; ++f)
        elements.push_back(FIXEDTEXT::trimRight(DBASE::TABLE.fieldName[static_cast<size_t>(f)]));
    for (int32_t f = 10 + C; f <= 9 + C + E && f <= F; ++f)
        minerals.push_back(FIXEDTEXT::trimRight(DBASE::TABLE.fieldName[static_cast<size_t>(f)]));
}

// The factor from model concentration to table value; the read-back divides by it. It mirrors
// unitFactor in TRAPHRD, and the two must change together.
double unitToTable() {
    return MODEL_TIME.densityUnit <= 4 ? 1000.0 : 1.0;
}

}  // namespace

// Compares each row with the current concentrations and marks it through the sign of "index": 12
// means that volume 12 is to react, -12 that it can be left out. Returns the number of rows found
// changed. A 0 also comes back on failure, so status has to be looked at first.
int32_t TRAPHRWT(std::span<const double> concentrations, std::span<const double> volumes, int32_t& status) {
    status = 0;
    Geochemistry& chem = TRANSPORT_STATE.chemistry;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const size_t n = volumes.size();
    const std::string& table = RUN.control.transport.transportOutput;
    const auto& thresholds = RUN.control.transport.accuracy;
    DBASE::DBOPEN(table, status);
    if (status != 0) return 0;
    std::vector<std::string> elements, minerals;
    // No minerals are asked for, since this pass writes only "index", "ph" and the elements.
    fieldNames(C, 0, elements, minerals);
    int32_t count = 0;
    std::string text;
    bool end = false, changed = false;
    auto fail = [&](int32_t number) {
        abandonTable();
        fileMessage(number, table, status);
        return 0;
    };
    while (true) {
        DBASE::DBUPDATL(text, changed, end, status);
        if (status != 0) return 0;
        if (end) break;
        changed = false;
        if (templateRow(text)) continue;
        int32_t index = 0, flag = 0, bad = 0;
        float ph = 0.0f;
        DBASE::DBINT(text, "index", index, flag);
        bad |= flag;
        DBASE::DBREA(text, "ph", ph, flag);
        bad |= flag;
        std::vector<float> old(elements.size());
        for (size_t e = 0; e < elements.size(); ++e) {
            DBASE::DBREA(text, elements[e], old[e], flag);
            bad |= flag;
        }
        if (bad != 0) return fail(80);
        // The sign is only the mark of an earlier pass, so the volume number is the absolute
        // value. It is checked against the number of volumes before it is used as an index.
        const int32_t k = std::abs(index);
        if (k < 1 || static_cast<size_t>(k) > n) {
            abandonTable();
            volumeMessage(k, table, status);
            return 0;
        }
        const size_t kk = static_cast<size_t>(k - 1);
        // The row of a volume without water stays as it is and is not counted. The negated test
        // also skips a volume that is not a number.
        if (!(volumes[kk] > 0.0)) continue;
        std::vector<float> fresh(elements.size());
        // In the first pass every row with water counts as changed, whatever the thresholds say.
        bool moved = chem.firstPass;
        for (size_t e = 0; e < elements.size(); ++e) {
            fresh[e] = static_cast<float>(concentrations[e * n + kk] * unitToTable());
            const float t = thresholds[e];
            // The threshold is relative to the new value, and 0 switches the test off. With 0.05
            // and an old value of 10, a new 10.4 stays below its limit of 0.52, while 10.6 differs
            // by 0.6 against 0.53 and is marked. If the new value is 0, any difference counts.
            if (t > 0.0f && std::fabs(fresh[e] - old[e]) > t * fresh[e]) moved = true;
        }
        const double hydrogen = C > 0 ? concentrations[static_cast<size_t>(C - 1) * n + kk] : 0.0;
        // A concentration that is not positive has no logarithm, so pH 7 stands in for it.
        const float newPh = hydrogen > 0.0 ? static_cast<float>(-std::log10(hydrogen)) : 7.0f;
        // The threshold of the last component is applied to the pH itself, not to the hydrogen
        // concentration.
        const float tc = C > 0 ? thresholds[static_cast<size_t>(C - 1)] : 0.0f;
        if (tc > 0.0f && std::fabs(newPh - ph) > tc * newPh) moved = true;
        const int32_t width = DBASE::DBFIELDL("index");
        bool ok = putText(text, "index", integerText(moved ? k : -k, width));
        // A row that is not marked keeps its old chemistry. The next pass thus compares with the
        // last values written to the table, and many small changes add up until they cross the
        // threshold; writing them each time would hide such a slow drift.
        if (moved) {
            ok = ok && putText(text, "ph", exponentText(newPh, DBASE::DBFIELDL("ph"), 6));
            for (size_t e = 0; e < elements.size() && ok; ++e)
                ok = putText(text, elements[e], exponentText(fresh[e], DBASE::DBFIELDL(elements[e]), 6));
            ++count;
        }
        if (!ok) return fail(80);
        changed = true;
    }
    // Cleared only after the whole table was passed, so a pass that broke off leaves the next one
    // to mark all rows with water again.
    chem.firstPass = false;
    return count;
}

// Runs the order write, react, read back. The table carries the data between the three steps, so
// none of them can be moved; the marks set by TRAPHRWT decide later which rows are read.
void phreeqcTableStep(std::span<double> concentrations, std::span<const double> volumes, std::span<float> minerals,
                      int32_t& status) {
    status = 0;
    const int32_t count = TRAPHRWT(concentrations, volumes, status);
    if (status != 0) return CATERR("traphrwt");
    // If no row changed, PHREEQC is not started and the concentrations and minerals stay as they
    // are.
    if (count == 0) return;
    PHREEQCD(volumes, status);
    if (status != 0) return;
    // The read-back.
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const int32_t E = std::max(RUN.control.transport.nrhm, 0);
    const size_t n = volumes.size();
    const std::string& table = RUN.control.transport.transportOutput;
    Accumulators& acc = TRANSPORT_STATE.balance;
    DBASE::DBOPEN(table, status);
    if (status != 0) return;
    std::vector<std::string> elements, mineralNames;
    fieldNames(C, E, elements, mineralNames);
    std::string text;
    bool end = false;
    // The number of mineral columns the model really holds. It is 0 without "tramin", and then the
    // amounts from the table are read but not stored. The test for n = 0 avoids a division by
    // zero.
    const size_t nm = n == 0 ? 0 : minerals.size() / n;
    while (true) {
        // The constant false marks each row as unchanged: this pass only reads.
        DBASE::DBUPDATL(text, false, end, status);
        if (status != 0) return;
        if (end) break;
        if (templateRow(text)) continue;
        int32_t index = 0, flag = 0, bad = 0;
        DBASE::DBINT(text, "index", index, flag);
        if (flag != 0) {
            abandonTable();
            return fileMessage(80, table, status);
        }
        // Rows with a negative index were not due to react, so their volumes keep the
        // concentrations the transport gave them and nothing is booked.
        if (index <= 0) continue;
        if (static_cast<size_t>(index) > n) {
            abandonTable();
            return volumeMessage(index, table, status);
        }
        float ph = 0.0f;
        DBASE::DBREA(text, "ph", ph, flag);
        bad |= flag;
        std::vector<float> values(elements.size()), amounts(mineralNames.size());
        for (size_t e = 0; e < elements.size(); ++e) {
            DBASE::DBREA(text, elements[e], values[e], flag);
            bad |= flag;
        }
        for (size_t m = 0; m < mineralNames.size(); ++m) {
            DBASE::DBREA(text, mineralNames[m], amounts[m], flag);
            bad |= flag;
        }
        if (bad != 0) {
            abandonTable();
            return fileMessage(80, table, status);
        }
        const size_t kk = static_cast<size_t>(index - 1);
        const double V = volumes[kk];
        if (V > 0.0) {
            for (int32_t i = 1; i <= C; ++i) {
                const size_t ii = static_cast<size_t>(i - 1);
                // Elements come from their fields, converted back to model units; one without a
                // field becomes 0. The last component is computed from the pH, so pH 6 gives 1e-6.
                const double fresh = i < C ? (ii < values.size() ? values[ii] / unitToTable() : 0.0)
                                           : 1.0 / std::pow(10.0, static_cast<double>(ph));
                double& c = concentrations[ii * n + kk];
                // The booking needs the old concentration and must come before the assignment.
                // With a volume of 200 and a rise from 0.25 to 0.30 the source grows by 10; a fall
                // gives a negative amount.
                acc.sources[ii] += V * (fresh - c);
                c = fresh;
            }
        } else {
            // Without water there is no mass to book; the volume only gets the same resting values
            // as in TRAPHRD.
            for (int32_t i = 1; i < C; ++i) concentrations[static_cast<size_t>(i - 1) * n + kk] = 0.0;
            if (C > 0) concentrations[static_cast<size_t>(C - 1) * n + kk] = 1e-7;
        }
        for (size_t m = 0; m < amounts.size() && m < nm; ++m) minerals[m * n + kk] = amounts[m];
    }
}

// Writes one line of fixed columns for each active volume that is thick enough: 10 characters for
// the index, four times 5 for the position, then 20 for the water share and for each component.
// The components thus begin after 50 characters, which is where readTransportIn looks for them, so
// both must change together.
void writeTransportOut(std::span<const double> concentrations, std::span<const double> volumes,
                       const ExchangeArrays& a, const std::string& path, int32_t& status) {
    status = 0;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const size_t n = volumes.size();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return fileMessage(90, path, status);
    std::string heading = "     Index Lupe   IS   JZ   MG          Mass_water";
    for (int32_t k = 1; k <= C; ++k) {
        char mig[32];
        std::snprintf(mig, sizeof mig, "               MIG%02d", k);
        heading += mig;
    }
    bool ok = std::fprintf(file, "%s\n", heading.c_str()) >= 0;
    for (size_t i = 0; i < n && ok; ++i) {
        if (i >= a.active.size() || a.active[i] == 0 || !(a.thickness[i] > 0.011f)) continue;
        int32_t key = a.divizu[i], m = 0, c = 0, r = 0, l = 0;
        INDEXPK(2, key, m, c, r, l);
        // A number above the count of magnifiers shows that the key belongs to a subdivided cell.
        // INDEXPX then yields the cell number, and the parent's key from SUBDIVIDED_CELLS gives
        // the grid position to print. Entry 0 of that list holds the number of cells, so valid
        // cells start at 1.
        if (m > MAGNIFIERS.count) {
            int32_t top = 0, cell = 0, first = 0, second = 0;
            INDEXPX(2, key, top, cell, first, second);
            const int32_t held = SUBDIVIDED_CELLS.empty() ? 0 : SUBDIVIDED_CELLS[0];
            int32_t parent = 0;
            if (cell >= 1 && cell <= held && cell < static_cast<int32_t>(SUBDIVIDED_CELLS.size()))
                parent = SUBDIVIDED_CELLS[static_cast<size_t>(cell)];
            INDEXPK(2, parent, m, c, r, l);
        }
        const double D = a.thickness[i];
        const double ne = a.effectivePorosity[i], ns = a.stagnantPorosity[i];
        // The height of water in the volume, held between 0 and its thickness: head 12 over bottom
        // 10 with thickness 5 gives 2, and head 20 gives 5.
        const double h = std::clamp(static_cast<double>(a.head[i]) - a.bottom[i], 0.0, D);
        double w = 0.0;
        if (RUN.control.transport.migBo) {
            // The stagnant pores count as full over the whole thickness and the effective ones up
            // to the water level. With ns = 0.1, ne = 0.2, D = 5 and h = 2 this is (0.5 + 0.4) /
            // 1.5 = 0.6.
            w = (ns + ne) * D > 0.0 ? (ns * D + ne * h) / ((ns + ne) * D) : 0.0;
        } else if (D > 0.1 && h < 0.1) {
            // Nearly dry volumes count the stagnant pores over a height of 0.1. With the same
            // porosities, D = 5 and h = 0, the share is 0.01 / 1.5, about 0.0067, and not zero.
            w = (ns + ne) * D > 0.0 ? (ns * 0.1 + ne * h) / ((ns + ne) * D) : 0.0;
        } else {
            w = D > 0.0 ? h / D : 0.0;
        }
        std::string line = integerText(static_cast<int64_t>(i + 1), 10) + integerText(m, 5) + integerText(c, 5) +
                           integerText(r, 5) + integerText(l, 5) + exponentText(w, 20, 13);
        for (int32_t k = 0; k < C; ++k) line += exponentText(concentrations[static_cast<size_t>(k) * n + i], 20, 13);
        ok = std::fprintf(file, "%s\n", line.c_str()) >= 0;
    }
    // Buffered output may fail only on closing, so that result counts too. The file is closed
    // before either result is tested, which also covers a write that broke off.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) fileMessage(90, path, status);
}

// Writes two lines of 20 characters: whether this is the first exchange, and the date that GEODAT
// makes from the end time of the current interval.
void writePhreeqcInfo(const std::string& path, int32_t& status) {
    status = 0;
    Geochemistry& chem = TRANSPORT_STATE.chemistry;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return fileMessage(90, path, status);
    std::string date(10, ' ');
    float now = CURRENT_INTERVAL.t2;
    GEODAT(date, now, 2);
    const std::string first = FIXEDTEXT::fit(chem.firstExchange ? "first: true" : "first: false", 20);
    const std::string second = FIXEDTEXT::fit("date: " + FIXEDTEXT::fit(date, 10), 20);
    const bool ok = std::fprintf(file, "%s\n%s\n", first.c_str(), second.c_str()) >= 0;
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) return fileMessage(90, path, status);
    // Reached only when the file was written and closed without error; until then the next attempt
    // still announces the first exchange.
    chem.firstExchange = false;
}

// Reads the answer by column: the volume number from the first 10 characters, the components in
// blocks of 20 after character 50. The columns between them are ignored. Volumes without a line
// keep their concentrations, and a line that cannot be read ends the step with an error.
void readTransportIn(std::span<double> concentrations, std::span<const double> volumes, const std::string& path,
                     int32_t& status) {
    status = 0;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const size_t n = volumes.size();
    Accumulators& acc = TRANSPORT_STATE.balance;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // The program ran but left no answer.
    if (file == nullptr) return fileMessage(80, path, status);
    std::string line;
    // The heading is read and dropped; a file without even that line is treated as unreadable.
    if (!UNITS::readLine(file, line, 2048)) {
        std::fclose(file);
        return fileMessage(80, path, status);
    }
    while (UNITS::readLine(file, line)) {
        // The file is opened in binary mode, so a carriage return from the other program's line
        // ends must be removed here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (FIXEDTEXT::isBlank(line)) continue;
        int32_t k = 0;
        if (!readIntegerField(line.substr(0, std::min<size_t>(10, line.size())), k)) {
            std::fclose(file);
            return fileMessage(80, path, status);
        }
        if (k <= 0) continue;
        if (static_cast<size_t>(k) > n) {
            std::fclose(file);
            return volumeMessage(k, path, status);
        }
        // All values of the line are checked before the first one is stored, so a bad line does
        // not leave its volume half updated. Lines before it have already been taken over and
        // booked.
        std::vector<double> values(static_cast<size_t>(C));
        for (int32_t i = 0; i < C; ++i) {
            const size_t at = 50 + 20 * static_cast<size_t>(i);
            // A line that ends too early yields an empty field, which answerValue refuses; a
            // missing component is an error and not a zero.
            const std::string field = at < line.size() ? line.substr(at, 20) : std::string();
            if (!answerValue(field, values[static_cast<size_t>(i)])) {
                std::fclose(file);
                return fileMessage(80, path, status);
            }
        }
        const size_t kk = static_cast<size_t>(k - 1);
        const double V = volumes[kk];
        for (int32_t i = 0; i < C; ++i) {
            double& c = concentrations[static_cast<size_t>(i) * n + kk];
            if (V > 0.0) {
                acc.sources[static_cast<size_t>(i)] += V * (values[static_cast<size_t>(i)] - c);
                c = values[static_cast<size_t>(i)];
            } else {
                c = 0.0;
            }
        }
    }
    // A read error can end the loop just as the end of the file does. The error mark has to be
    // asked for before fclose, which ends the use of the stream.
    const bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed) fileMessage(80, path, status);
}

// Chooses the coupling: the table has precedence when both are switched on, and with neither the
// call returns without any change. The span sovvol must hold two columns of equal length, start
// volumes first and end volumes second; n is half its size.
void TRAPHRE(std::span<double> concentrations, std::span<const double> sovvol, int32_t& status) {
    status = 0;
    const TransportSettings& t = RUN.control.transport;
    const size_t n = sovvol.size() / 2;
    auto fail = [&]() {
        if (status <= 0) status = 4;
        CATERR("traphre");
    };
    if (t.phreeqcTable) {
        // The volumes at the end of the flow step.
        const std::span<const double> volumes = sovvol.subspan(n, n);
        std::span<float> minerals;
        MEMORYMOD::Binding bind(status);
        // Without "tramin" the span stays empty, and phreeqcTableStep stores no minerals.
        if (MEMORYMOD::Binding::present(ARR::tramin)) minerals = bind.view<float>(ARR::tramin);
        if (!bind.ok()) return fail();
        phreeqcTableStep(concentrations, volumes, minerals, status);
        if (status != 0) return fail();
        return;
    }
    if (!t.phreeqc) return;
    // The file exchange, with the volumes at the start of the flow step.
    const std::span<const double> volumes = sovvol.first(n);
    {
        MEMORYMOD::Binding bind(status);
        ExchangeArrays a;
        a.active = bind.view<const MEMORYMOD::Logical>(ARR::traaus);
        a.divizu = bind.view<const int32_t>(ARR::divizu);
        a.head = bind.view<const float>(ARR::sovh);
        a.bottom = bind.view<const float>(ARR::divz);
        a.thickness = bind.view<const float>(ARR::divdz);
        // The porosity in "sovne" is preferred, with "pavne" used when it does not exist.
        a.effectivePorosity =
            bind.view<const float>(MEMORYMOD::Binding::present(ARR::sovne) ? ARR::sovne : ARR::pavne);
        a.stagnantPorosity = bind.view<const float>(ARR::pavns);
        // writeTransportOut indexes these arrays by volume without checking most of their lengths,
        // so they must be shown to hold n values first. The porosity is checked on its own because
        // its source varies.
        bind.eachHolds(static_cast<int64_t>(n), {ARR::traaus, ARR::divizu, ARR::sovh, ARR::divz, ARR::divdz, ARR::pavns});
        bind.holds("porosity", a.effectivePorosity, static_cast<int64_t>(n));
        if (!bind.ok()) return fail();
        writeTransportOut(concentrations, volumes, a, t.transportOutput, status);
        if (status != 0) {
            CATERR("traphrwn");
            return fail();
        }
    }
    writePhreeqcInfo(t.phreeqcInfo, status);
    if (status != 0) {
        CATERR("phc_info");
        return fail();
    }
    int32_t ignored = 0;
    // An answer left from an earlier step must not be taken for a new one. With the old file gone,
    // a program that writes nothing is noticed when readTransportIn cannot open its file. The
    // result is ignored, as there may be nothing to delete.
    FILEDELETE(t.transportInput, ignored);
    // With false the project's command file is run in any case; the plain program is no substitute
    // here, since the exchange files are read and written by that command.
    runPhreeqc(false, status);
    if (status != 0) return fail();
    readTransportIn(concentrations, volumes, t.transportInput, status);
    if (status != 0) return fail();
}

}  // namespace TRANSPORT
