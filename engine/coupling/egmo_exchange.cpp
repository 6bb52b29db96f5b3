// The step exchange with ArcEGMO: flag-file turns, exchange files and the
// exchange of one engine step.
#include "egmo_exchange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "ae_data.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "engine/flow/flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/formats/gangturn.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "engine/flow/subrun_balances.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace {

// 32768 bytes are 4096 doubles of 8 bytes, so this constant and the next must change together.
constexpr int32_t kValuesPerRecord = 4096;
constexpr int32_t kLongRecord = 32768;
// The text of the message in ARCEGMOEXCHANGE repeats this number.
constexpr int32_t kMostSubSteps = 48;

// A status that CATMESS leaves at 0 or below is raised to 4, so that callers testing status > 0
// see the failure.
void ioMessage(std::string_view section, int32_t number, std::string_view path, std::string_view routine,
               int32_t& status) {
    CatValues values;
    values.a(shortenedPath(path), 64);
    CATMESS(section, number, values, status);
    if (status <= 0) status = 4;
    CATERR(routine);
}

// Record length of a data file of n values and the byte offset of value i
// (0-based) of width bytes.
int64_t recordLength(int32_t n) {
    // The 8 bytes per value hold for integer files too, so the length depends on n alone: 100
    // values give 800 bytes.
    return n < kValuesPerRecord ? int64_t{8} * n : kLongRecord;
}
// Whole records are counted: 5000 values make two records and 65536 bytes.
int64_t fileBytes(int32_t n) {
    const int64_t records = (int64_t{n} + kValuesPerRecord - 1) / kValuesPerRecord;
    return records * recordLength(n);
}
// With n = 5000, value 4100 is the fifth of the second record: byte 32768 + 4 x 8 = 32800 for
// doubles, 32784 for 4-byte integers.
int64_t offsetOf(int32_t n, int32_t i, int32_t width) {
    return (i / kValuesPerRecord) * recordLength(n) + int64_t{i % kValuesPerRecord} * width;
}

// Builds the whole file in memory, zero-filled, and copies each value to its offset, so that gaps
// and padding are zero. The callers have already ruled out n <= 0. A span shorter than n gives
// false before anything is written.
template <class T>
bool writeValues(std::string_view path, std::span<const T> values, int32_t n) {
    if (values.size() < static_cast<size_t>(n)) return false;
    std::string bytes(static_cast<size_t>(fileBytes(n)), '\0');
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(bytes.data() + offsetOf(n, i, sizeof(T)), &values[static_cast<size_t>(i)], sizeof(T));
    return SAFEFILE::writeFile(path, bytes);
}

// Seeks to each value on its own, because the records of an integer file are only half filled.
// When a read fails midway, the values before it have already been replaced in the span.
template <class T>
bool readValues(std::string_view path, std::span<T> values, int32_t n) {
    if (values.size() < static_cast<size_t>(n)) return false;
    std::ifstream in{std::string(path), std::ios::binary};
    if (!in) return false;
    // The last value must be in the file; a shorter file is damaged.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Only the end of the last value counts, so a file without the zero padding is accepted: 5000
    // doubles need 39992 + 8 = 40000 bytes, not 65536.
    if (size < offsetOf(n, n - 1, sizeof(T)) + static_cast<int64_t>(sizeof(T))) return false;
    for (int32_t i = 0; i < n; ++i) {
        in.seekg(offsetOf(n, i, sizeof(T)));
        T value{};
        in.read(reinterpret_cast<char*>(&value), sizeof(T));
        if (!in) return false;
        values[static_cast<size_t>(i)] = value;
    }
    return true;
}

double secondsNow() {
    float t = 0.0f;
    GIBTIMSC(t);
    return t;
}

// The date of a model time, dd.mm.yyyy.
std::string dateOf(double time) {
    std::string date(10, ' ');
    float t = static_cast<float>(time);
    GEODAT(date, t, 2);
    return FIXEDTEXT::fit(date, 10);
}

// Text wider than w keeps its first w characters, so that the table columns stay in place; the
// label n_qfl_ae_to_tlv fills its 15 exactly.
std::string right(std::string_view text, int32_t w) {
    const std::string t(FIXEDTEXT::trimRight(text));
    if (static_cast<int32_t>(t.size()) >= w) return t.substr(0, static_cast<size_t>(w));
    return std::string(static_cast<size_t>(w) - t.size(), ' ') + t;
}

// The factor and the text of the model's time unit, by which the report
// shows its flows.
double unitFactor() {
    // The fallback to days here and the fallback to unit 4 in unitText must stay in step, or the
    // report would show a number with the wrong unit.
    const int32_t unit = MODEL_TIME.timeUnit;
    // A calendar model counts in days.
    return unit >= 1 && unit <= 5 ? timeUnitFactor(unit) : 86400.0;
}
std::string unitText() {
    const int32_t unit = MODEL_TIME.timeUnit;
    return std::string(flowUnitText(unit >= 1 && unit <= 5 ? unit : 4));
}

// One line to the console and the protocol.
void line(std::string_view text) {
    ERRORLOGMOD::OUTMESS(text);
}

// The constants check of the first exchange: ArcEGMO's record against the
// engine's; true when no pair failed. A dt within 1 s of the engine's
// becomes the engine's dt.
bool checkConstants(const AeRecord& a, AeRecord& e) {
    bool ok = true;
    line("");
    line("Exchange constants ArcEGMO and Veldra");
    line("Constant        ArcEGMO        Veldra");
    // Prints the row in either case and only notes a failure in ok, so that the table is complete
    // before the exchange ends.
    auto mark = [&](bool bad, std::string text, int32_t blanks) {
        if (bad) {
            text += std::string(static_cast<size_t>(blanks), ' ') + "*";
            ok = false;
        }
        line(text);
    };
    // The times must agree exactly; the 1 s tolerance holds for dt alone.
    mark(a.t != e.t, right("t", 15) + fortranReal(a.t, 'S', 13, 6) + "  " + fortranReal(e.t, 'E', 13, 6), 3);
    const bool dtBad = std::fabs(a.dt - e.dt) > 1.0;
    mark(dtBad, right("dt", 15) + fortranReal(a.dt, 'S', 13, 6) + "  " + fortranReal(e.dt, 'S', 13, 6), 3);
    // The caller passes AE_RECORD itself as e, so the sub-step loop of ARCEGMOEXCHANGE then counts
    // down from ArcEGMO's dt.
    if (!dtBad) e.dt = a.dt;
    line(right("ngrid", 15) + fortranInt(a.ngrid, 9) + std::string(7, ' ') + fortranInt(e.ngrid, 9));
    struct Pair {
        const char* label;
        int32_t partner, engine;
        bool smallerOnly;
    };
    // With smallerOnly ArcEGMO may have more than the engine: an nsch of 6 against 4 passes, 3
    // against 4 fails. The other pairs must be equal.
    const Pair pairs[] = {{"nsch", a.nsch, e.nsch, true},
                          {"nfgw", a.nfgw, e.nfgw, true},
                          {"ngrid_fgw", a.ngridFgw, e.ngridFgw, false},
                          {"n_qfl_ae_to_tlv", a.nQflAeToTlv, e.nQflAeToTlv, false},
                          {"n_qfl_tlv_to_ae", a.nQflTlvToAe, e.nQflTlvToAe, false},
                          {"n_qfl_tlv_4_ae", a.nQflTlv4Ae, e.nQflTlv4Ae, false},
                          {"n_rand", a.nRand, e.nRand, false}};
    for (const Pair& p : pairs) {
        const bool bad = p.smallerOnly ? p.partner < p.engine : p.partner != p.engine;
        mark(bad, right(p.label, 15) + fortranInt(p.partner, 9) + std::string(7, ' ') + fortranInt(p.engine, 9), 6);
    }
    line("");
    line(right("Datumakt", 15) + " " + FIXEDTEXT::fit(a.datumakt, 10) + std::string(5, ' ') +
         FIXEDTEXT::fit(e.datumakt, 10));
    if (!ok) line("Asterisk (*) at end of line indicates incorrect values");
    return ok;
}

// The report when ArcEGMO's sub-step reaches past the rest of the engine's
// step.
void overrunTable(const AeRecord& a, const AeRecord& e) {
    line("Exchange constants ArcEGMO and Veldra");
    line("Constant       ArcEGMO       Veldra");
    // A star here marks any difference, even a dt within 1 s; the table only informs, since its
    // caller fails in any case.
    auto star = [](bool bad) { return bad ? std::string(3, ' ') + "*" : std::string(); };
    line(right("t", 15) + fortranReal(a.t, 'S', 13, 6) + fortranReal(e.t, 'S', 13, 6) + star(a.t != e.t));
    line(right("dt", 15) + fortranReal(a.dt, 'S', 13, 6) + fortranReal(e.dt, 'S', 13, 6) + star(a.dt != e.dt));
    line(right("Datumakt", 15) + right(a.datumakt, 15) + right(e.datumakt, 15) +
         star(FIXEDTEXT::trimRight(a.datumakt) != FIXEDTEXT::trimRight(e.datumakt)));
}

// Writes a data file with the console lines before it.
void writeAnnounced(const std::string& path, std::span<const double> values, int32_t n, int32_t& status) {
    CONSOLE::writeFree("Writing " + path);
    CONSOLE::writeFree("Length: " + std::to_string(n));
    AE_TLVWT(path, values, n, status);
}

// The count is held between 0 and the size of the span, so a short array gives the sum of what it
// has.
double sumOf(std::span<const double> values, int32_t n) {
    const auto count = static_cast<size_t>(std::max(0, std::min<int32_t>(n, static_cast<int32_t>(values.size()))));
    return std::accumulate(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count), 0.0);
}

// The values of list 1 (direct river discharges) or 2 (lake discharges)
// of the exchange sums, n of them.
std::vector<double> dischargesOf(size_t list, int32_t n) {
    // Starting from n zeros gives the file routines exactly n values: missing sums stay 0 and
    // surplus ones are left out.
    std::vector<double> values(static_cast<size_t>(std::max(n, 0)), 0.0);
    const auto& sums = FLOW_STATE.riverExchange.sums[list];
    std::copy_n(sums.begin(), std::min(sums.size(), values.size()), values.begin());
    return values;
}

// One hand-over and wait; the wall-clock seconds it took.
bool turn(double& seconds, int32_t& status) {
    const double t0 = secondsNow();
    GEOCONTARC(status);
    // The wait starts only after the flag was handed over; otherwise nobody would be working
    // towards the engine's turn. The seconds are set after a failure as well.
    if (status == 0) GEOCONTGEO(status);
    seconds = secondsNow() - t0;
    return status == 0;
}

}  // namespace

namespace {

// The exponent forms of fortranReal with d digits after the point.
std::string exponentForm(double value, char kind, int32_t d) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    char buffer[64];
    // Mantissa digits and decimal exponent of the value.
    const int32_t digits = kind == 'S' ? d + 1 : d;
    // %E puts one digit before the point, so the precision is one less than the digits wanted:
    // 1234 with d = 3 gives 1.234E+03 for 'S' and 1.23E+03 for 'E'.
    std::snprintf(buffer, sizeof buffer, "%.*E", std::max(digits - 1, 0), std::fabs(value));
    std::string s = buffer;
    const size_t e = s.find('E');
    std::string mantissa = s.substr(0, e);
    int32_t exponent = std::stoi(s.substr(e + 1));
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    // The increment below turns -1 into 0, so that zero in the 'E' form reads 0.000E+00 and not
    // 0.000E+01.
    if (value == 0.0) exponent = kind == 'S' ? 0 : -1;
    std::string body;
    if (kind == 'S') {
        body = mantissa.substr(0, 1) + "." + mantissa.substr(1);
    } else {
        body = "0." + mantissa;
        // Moving the point before the first digit raises the exponent by one: 1.23E+03 becomes
        // 0.123E+04.
        ++exponent;
    }
    const int32_t a = std::abs(exponent);
    char exp[16];
    // An exponent of three digits drops the letter E, as Fortran does, so that the exponent part
    // keeps four characters: 1.5E+120 reads 1.500+120 with d = 3.
    if (a < 100)
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', a);
    else
        std::snprintf(exp, sizeof exp, "%c%03d", exponent < 0 ? '-' : '+', a);
    // The digits came from the absolute value, so the sign is put back here; a negative zero is
    // shown without one.
    return (std::signbit(value) && value != 0.0 ? "-" : "") + body + exp;
}

// Returns a text wider than w whole, unlike right, which cuts it.
std::string rightIn(const std::string& text, int32_t w) {
    if (static_cast<int32_t>(text.size()) >= w) return text;
    return std::string(static_cast<size_t>(w) - text.size(), ' ') + text;
}

}  // namespace

std::string fortranReal(double value, char kind, int32_t w, int32_t d) {
    if (kind == 'F') {
        // NaN and the infinities take their words from exponentForm, so NUMBERFIT gets finite
        // values only.
        if (!std::isfinite(value)) return rightIn(exponentForm(value, 'S', d), w);
        return NUMBERFIT::formatted(value, w, d).text;
    }
    // Fewer digits after the point where the field is too narrow for them
    // (at least one for Ew.d), the text with the fewest where not even that
    // fits.
    std::string text = exponentForm(value, kind, d);
    // For 1234 as 'S' with w = 8 and d = 3 the text 1.234E+03 has nine characters, so k = 2 is
    // tried and 1.23E+03 fits. Each try formats the value afresh, which avoids rounding an already
    // rounded text.
    for (int32_t k = d - 1; k >= (kind == 'S' ? 0 : 1) && static_cast<int32_t>(text.size()) > w; --k)
        text = exponentForm(value, kind, k);
    return rightIn(text, w);
}

std::string fortranInt(int64_t value, int32_t w) {
    return NUMBERFIT::integer(value, w).text;
}

void AETEMPFOLDER(std::string& folder, int32_t& status) {
    status = 0;
    int32_t sp = 0, blk = 0;
    FILENAME("geotmp", folder, sp, blk, status);
    if (status > 0) return;
    folder = FIXEDTEXT::trimRight(folder);
    // The exchange file names are appended directly to the folder, so the separator must be there.
    if (folder.empty() || folder.back() != INSTALL.pathSeparator) folder += INSTALL.pathSeparator;
}

void GEOCONTARC(int32_t& status) {
    std::string folder;
    AETEMPFOLDER(folder, status);
    if (status > 0) return CATERR("geoconta");
    // A turn of the engine that ArcEGMO gave and nobody took back goes
    // before the flag is handed.
    handTurn(folder, "arcegmo", status);
    if (status > 0) CATERR("geoconta");
}

void GEOCONTGEO(int32_t& status) {
    std::string folder;
    AETEMPFOLDER(folder, status);
    if (status > 0) return CATERR("geocontg");
    double waited = 0.0;
    // The waited time is not passed on; turn measures its own, which includes the hand-over.
    awaitTurn(folder, "arcegmo", waited, status, "TALVERON");
    if (status > 0) CATERR("geocontg");
}

void AE_TLVRD(std::string_view path, std::span<double> values, int32_t n, int32_t& status) {
    status = 0;
    // A count of 0 is a success without a file. The test also keeps the index n - 1 in readValues
    // from becoming negative.
    if (n <= 0) return;
    if (!readValues<double>(path, values, n)) ioMessage("TALVERON", 20, path, "ae_tlvrd", status);
}

void AE_TLVRDI(std::string_view path, std::span<int32_t> values, int32_t n, int32_t& status) {
    status = 0;
    if (n <= 0) return;
    if (!readValues<int32_t>(path, values, n)) ioMessage("TALVERON", 20, path, "ae_tlvrd", status);
}

void AE_TLVWT(std::string_view path, std::span<const double> values, int32_t n, int32_t& status) {
    status = 0;
    if (n <= 0) return;
    if (!writeValues<double>(path, values, n)) ioMessage("TALVERON", 30, path, "ae_tlvwt", status);
}

void AE_TLVWTI(std::string_view path, std::span<const int32_t> values, int32_t n, int32_t& status) {
    status = 0;
    if (n <= 0) return;
    if (!writeValues<int32_t>(path, values, n)) ioMessage("TALVERON", 30, path, "ae_tlvwt", status);
}

void AE_CONRD(std::string_view path, AeRecord& record, int32_t& status) {
    status = 0;
    std::ifstream in{std::string(path), std::ios::binary};
    std::array<unsigned char, kAeRecordBytes> image{};
    if (in) in.read(reinterpret_cast<char*>(image.data()), kAeRecordBytes);
    // A file that is missing or shorter than kAeRecordBytes fails the stream alike, and record
    // then keeps its old content.
    if (!in) return ioMessage("TALVERON", 20, path, "ae_tlvrd", status);
    record = unpackAeRecord(image);
}

void AE_CONWT(std::string_view path, const AeRecord& record, int32_t& status) {
    status = 0;
    const auto image = packAeRecord(record);
    if (!SAFEFILE::writeFile(path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size())))
        ioMessage("TALVERON", 30, path, "ae_tlvwt", status);
}

// AE_RECORD holds the engine's constants, AE_DATA the arrays and report figures that last from
// call to call. A successful call ends with a turn, so the next one finds the files of ArcEGMO's
// first sub-step ready to read; only the first call has to wait before reading. A failure at any
// stage leaves at once through fail.
int32_t ARCEGMOEXCHANGE() {
    AeRecord& e = AE_RECORD;
    AeData& d = AE_DATA;
    int32_t status = 0;
    auto fail = [&]() {
        CATERR("cback");
        return 1;
    };
    // 1. - 2.
    const double savedT = e.t, savedDt = e.dt;
    std::string folder;
    AETEMPFOLDER(folder, status);
    if (status > 0) return fail();
    auto file = [&](std::string_view name) { return folder + "ae_tlv." + std::string(name); };
    const int32_t ngrid = e.ngrid, nfgw = e.ngridFgw;
    // resize keeps the values already present and only cuts or pads with zeros, so that each array
    // has the length its file needs. Without the max a negative count would turn into a huge size.
    d.level.resize(static_cast<size_t>(std::max(ngrid, 0)), 0.0);
    d.baseflow.resize(static_cast<size_t>(std::max(nfgw, 0)), 0.0);
    d.percolation.resize(static_cast<size_t>(std::max(ngrid, 0)), 0.0);
    d.interflow.resize(static_cast<size_t>(std::max(nfgw, 0)), 0.0);
    d.riverInflow.resize(static_cast<size_t>(std::max(e.nQflAeToTlv, 0)), 0.0);
    d.boundaryInflow.resize(static_cast<size_t>(std::max(e.nRand, 0)), 0.0);
    d.recordNumbers.resize(static_cast<size_t>(std::max(ngrid, 0)), 0);

    // The first exchange: ArcEGMO begins.
    if (d.firstExchange) {
        // Cleared before the first step that can fail, so that a later call does not go through
        // the start again.
        d.firstExchange = false;
        GEOCONTGEO(status);
        if (status > 0) return fail();
        AE_CONRD(file("con"), d.partner, status);
        if (status > 0) return fail();
        d.mismatch = !checkConstants(d.partner, e);
        if (d.mismatch) return fail();
        AE_CONWT(file("con"), e, status);
        if (status > 0) return fail();
        writeAnnounced(file("f01"), d.level, ngrid, status);
        if (status > 0) return fail();
        // A plain mean over the elements, without their areas; no elements give 0 instead of a
        // division by zero.
        d.sentLevel = ngrid > 0 ? sumOf(d.level, ngrid) / ngrid : 0.0;
        writeAnnounced(file("f02"), d.baseflow, nfgw, status);
        if (status > 0) return fail();
        d.sentBaseflow = sumOf(d.baseflow, nfgw);
        // The start exchange writes neither f03 nor f04, so the report must show nothing sent for
        // them.
        d.sentDirect = d.sentLakes = 0.0;
        CONSOLE::writeFree("Writing " + file("f11"));
        CONSOLE::writeFree("Length: " + std::to_string(ngrid));
        AE_TLVWTI(file("f11"), d.recordNumbers, ngrid, status);
        if (status > 0) return fail();
        double seconds = 0.0;
        if (!turn(seconds, status)) return fail();
        d.waited = static_cast<float>(seconds);
    }

    // ArcEGMO's sub-steps up to the engine's step.
    std::vector<double> sum(static_cast<size_t>(std::max(ngrid, 0)), 0.0), part(sum.size(), 0.0);
    // Must stay behind the constants check, which may have changed e.dt.
    double remaining = e.dt;
    // With e.dt = 86400 and sub-steps of 21600, remaining goes from 86400 to 64800, 43200 and
    // 21600. The fourth record then matches it and the loop ends without a turn, so that ArcEGMO
    // gets the engine's closing state as its answer.
    for (int32_t pass = 1;; ++pass) {
        AE_TLVRD(file("f05"), part, ngrid, status);
        if (status > 0) return fail();
        for (size_t k = 0; k < sum.size(); ++k) sum[k] += part[k];
        // Tested before the record is read, so a 49th pass ends the run even if it would have
        // completed the step.
        if (pass > kMostSubSteps) {
            // ArcEGMO does not reach the engine's step: the run ends here.
            REPORTPAUSE("Error bei Kopplung Veldra und ArcEGMO: Mehr als 48 Teilzeitschritte");
            return fail();
        }
        AE_CONRD(file("con"), d.partner, status);
        if (status > 0) return fail();
        // The tolerance is the same 1 s as in checkConstants and absorbs rounding in the
        // sub-steps. It must be tested before the overrun: a last sub-step 0.5 s too long is a
        // match, not an error.
        if (std::fabs(d.partner.dt - remaining) <= 1.0) break;
        if (d.partner.dt > remaining) {
            // ArcEGMO's step reaches past the rest of the engine's step: the
            // files would be taken over once more without a turn of
            // ArcEGMO in between, so the exchange ends with the report.
            overrunTable(d.partner, e);
            return fail();
        }
        remaining -= d.partner.dt;
        // Between sub-steps ArcEGMO gets its own record back unchanged; the engine's record
        // follows only after the loop.
        AE_CONWT(file("con"), d.partner, status);
        if (status > 0) return fail();
        // Set anew in each sub-step, not summed, so the report shows the discharges that were
        // handed over last.
        d.sentDirect = 0.0;
        if (e.nQflTlvToAe > 0) {
            const std::vector<double> direct = dischargesOf(0, e.nQflTlvToAe);
            std::string list;
            for (double q : direct) list += (list.empty() ? "" : " ") + FIXEDTEXT::trimRight(fortranReal(q, 'S', 14, 6));
            CONSOLE::writeFree(list);
            AE_TLVWT(file("f03"), direct, e.nQflTlvToAe, status);
            if (status > 0) return fail();
            d.sentDirect = sumOf(direct, e.nQflTlvToAe);
        }
        double seconds = 0.0;
        if (!turn(seconds, status)) return fail();
        // Adds to the seconds left by the closing turn of the previous call or by the start
        // exchange.
        d.waited += static_cast<float>(seconds);
    }

    // ArcEGMO's results.
    d.percolation = sum;
    // P collects mm times area. Elements without an entry in d.area count neither in P nor in A,
    // so the mean stays consistent.
    double P = 0.0, A = 0.0;
    for (int32_t k = 0; k < ngrid && static_cast<size_t>(k) < d.area.size(); ++k) {
        P += sum[static_cast<size_t>(k)] * d.area[static_cast<size_t>(k)];
        A += d.area[static_cast<size_t>(k)];
    }
    const double percolationMean = A > 0.0 ? P / A : 0.0;
    // The division by 1000 turns mm into m: 2 mm on 1000000 m² are 2000 m³, and over 86400 s about
    // 0.023 m³/s.
    const double percolationRate = e.dt > 0.0 ? P / 1000.0 / e.dt : 0.0;
    // The files f06 to f08 are read once, after the last sub-step, while f05 is read for every
    // sub-step.
    AE_TLVRD(file("f06"), d.interflow, nfgw, status);
    if (status > 0) return fail();
    const double interflow = sumOf(d.interflow, nfgw);
    // Both stay 0 in the report when their count is 0, since no file is read then.
    double external = 0.0, boundary = 0.0;
    if (e.nQflAeToTlv > 0) {
        AE_TLVRD(file("f07"), d.riverInflow, e.nQflAeToTlv, status);
        if (status > 0) return fail();
        external = sumOf(d.riverInflow, e.nQflAeToTlv);
    }
    if (e.nRand > 0) {
        AE_TLVRD(file("f08"), d.boundaryInflow, e.nRand, status);
        if (status > 0) return fail();
        boundary = sumOf(d.boundaryInflow, e.nRand);
    }
    const double f = unitFactor();
    const std::string unit = unitText();
    // Scales a flow to the model's time unit and adds the unit's text, so each call fills two
    // values of the message: 0.5 per second becomes 43200 with the factor 86400.
    auto flow = [&](CatValues& v, double value) -> CatValues& {
        return v.r(static_cast<float>(value * f)).a(unit, 4);
    };
    // The order of the values is the order in which the message takes them. The sent figures
    // belong to the state ArcEGMO has just worked from, so the report must come before the block
    // below replaces them.
    CatValues v;
    v.a(e.datumakt, 10).r(static_cast<float>(d.sentLevel));
    flow(v, d.sentBaseflow);
    flow(v, d.sentDirect);
    flow(v, d.sentLakes);
    v.r(static_cast<float>(percolationMean));
    flow(v, percolationRate);
    flow(v, interflow);
    flow(v, external);
    flow(v, boundary);
    v.r(d.waited);
    CATMESS("VELDRA", 10, v, status);
    if (status > 0) return fail();

    // The engine's state of this step for ArcEGMO's next step.
    e.t = savedT;
    e.dt = savedDt;
    // The report above still used the old date; from here on the record carries the date of e.t.
    e.datumakt = dateOf(e.t);
    AE_CONWT(file("con"), e, status);
    if (status > 0) return fail();
    AE_TLVWT(file("f01"), d.level, ngrid, status);
    if (status > 0) return fail();
    // Kept in AE_DATA for the report of the next call.
    d.sentLevel = ngrid > 0 ? sumOf(d.level, ngrid) / ngrid : 0.0;
    AE_TLVWT(file("f02"), d.baseflow, nfgw, status);
    if (status > 0) return fail();
    d.sentBaseflow = 0.0 - sumOf(d.baseflow, nfgw);  // no negative zero in the report
    d.sentDirect = 0.0;
    if (e.nQflTlvToAe > 0) {
        const std::vector<double> direct = dischargesOf(0, e.nQflTlvToAe);
        AE_TLVWT(file("f03"), direct, e.nQflTlvToAe, status);
        if (status > 0) return fail();
        d.sentDirect = sumOf(direct, e.nQflTlvToAe);
    }
    d.sentLakes = 0.0;
    if (e.nQflTlv4Ae > 0) {
        // Lake discharges go out once per engine step, whereas f03 is also written before each
        // turn between sub-steps.
        const std::vector<double> lakes = dischargesOf(1, e.nQflTlv4Ae);
        AE_TLVWT(file("f04"), lakes, e.nQflTlv4Ae, status);
        if (status > 0) return fail();
        d.sentLakes = sumOf(lakes, e.nQflTlv4Ae);
    }
    double seconds = 0.0;
    if (!turn(seconds, status)) return fail();
    // Assigned, not added: this wait opens the count of the next call, whose sub-steps add to it.
    d.waited = static_cast<float>(seconds);
    return 0;
}
