// Readers of the run's hydrograph files: the whole series of the run and the
// series of the observation wells.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "inpgang.h"
#include "inpgang_internal.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/storage.h"
#include "foundation/base/utilit90.h"

namespace INPGANGWORK {

// The result views the same storage as words and is no copy, so a record read through one view
// overwrites what the other showed.
std::span<float> asReals(std::span<int32_t> words) {
    return AREA::viewAs<float>(words);
}

bool readHeader(std::string_view info, std::string_view section, Header& header, bool& qgr, int32_t& status) {
    // The header is cleared first, so a failed read leaves no words of an earlier file behind; qgr
    // is set even then.
    header = Header{};
    GANGLINE::FamilyHeader read;
    const bool ok = GANGLINE::readFamilyHeader(info, section, read, status);
    qgr = read.qgr;
    if (!ok) return false;
    header.word = read.word;
    header.length = read.length;
    return true;
}

void memoryShortfall(int64_t words, int32_t& status) {
    // The shortfall is rounded up to whole kilobytes, then down to megabytes, and raised to 8. For
    // example, 1,000,000 words are 8,000,000 bytes, 7813 kilobytes and 7 megabytes, shown as 8; a
    // negative count also shows 8.
    const int64_t kilobytes = (std::max<int64_t>(words, 0) * 8 + 1023) / 1024;
    CatValues v;
    v.i(static_cast<int32_t>(std::clamp<int64_t>(kilobytes / 1024, 8, std::numeric_limits<int32_t>::max())));
    CATMESS("INPUT", 10, v, status);
}

bool fits(int64_t record, size_t capacity, int32_t width, int32_t& status) {
    if (record <= static_cast<int64_t>(capacity)) return true;
    // The excess elements become bytes and are rounded up to 8-byte words: 3 reals too many are 12
    // bytes, hence 2 words.
    memoryShortfall(((record - static_cast<int64_t>(capacity)) * width + 7) / 8, status);
    // Callers test the status after a false result, so it must be positive even if the message
    // left it at zero.
    if (status == 0) status = 4;
    return false;
}

}  // namespace INPGANGWORK

using namespace INPGANGWORK;

namespace {

// Reads nt records of n reals of a series file into the columns of a saved
// series (series, time).
bool readColumns(const std::string& file, int32_t n, int32_t nt, GANGDATA::SavedSeries& series,
                 std::span<int32_t> words, int32_t& status) {
    // The file's length is tested before the storage is requested, so a count that the file cannot
    // back never sizes the series. The allocation fails on a series that is still allocated, so a
    // second read needs OUTGNGD in between.
    if (!holdsRecords(file, n, 4, nt, status)) return false;
    if (!allocate(series, {n, nt, 0, 0}, 2, "inpgangr", status)) return false;
    if (!fits(n, words.size(), 4, status)) return false;
    const std::span<float> buffer = asReals(words);
    for (int32_t t = 1; t <= nt; ++t) {
        MEMRECRD(file, buffer, n, t, status);
        if (status != 0) return false;
        // Each output time fills one column of n values: with n = 5, time 3 starts at offset 10.
        std::copy_n(buffer.begin(), n, series.values.begin() + static_cast<ptrdiff_t>(n) * (t - 1));
    }
    return true;
}

// Defines a double array (a, b, nt) and reads plane t from record t of the
// file of a b values.
bool readDoublePlanes(const std::string& file, std::string_view name, int32_t a, int32_t b, int32_t nt,
                      std::span<double> values, int32_t& status) {
    // The product is formed in 64 bits because two 32-bit counts can exceed 32 bits. The narrowing
    // at the read below relies on INPGANG having refused records longer than 2^31 - 1 elements.
    const int64_t n = int64_t{a} * b;
    if (!holdsRecords(file, n, 8, nt, status)) return false;
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kDouble, 8, a, b, nt, 0, index, status);
    if (status != 0) return false;
    if (!fits(n, values.size(), 8, status)) return false;
    for (int32_t t = 1; t <= nt; ++t) {
        MEMRECR8(file, values, static_cast<int32_t>(n), t, status);
        if (status == 0) MEMWD3(index, values.first(static_cast<size_t>(n)), 1, a, 1, b, t, t, status);
        if (status != 0) return false;
    }
    return true;
}

}  // namespace

std::string hydrographHeadsFile(int32_t& status) {
    status = 0;
    std::string stem;
    if (!GANGLINE::familyStem(stem, status)) {
        CATERR("outgngrd");
        return {};
    }
    return stem + "hra";
}

void OUTGNGRD(bool& read, int32_t& status) {
    status = 0;
    read = false;
    const std::string heads = hydrographHeadsFile(status);
    // The failed call has already put "outgngrd" on the traceback, so nothing is added here.
    if (status != 0) return;
    bool failed = false;
    const bool there = fileExists(heads, failed);
    if (failed) {
        CatValues v;
        v.a(heads, 64);
        CATMESS("OUTPUT", 20, v, status);
        return CATERR("outgngrd");
    }
    // A run without a head file is no error: the status stays 0 and read stays false.
    if (!there) return;
    // INPGANG expects read to be true on entry. It may turn it to false with status 0, so the
    // caller must look at read as well as at the status.
    read = true;
    INPGANG(companion(heads, "inf"), read, status);
    if (status != 0) {
        read = false;
        CATERR("outgngrd");
    }
}

void INPGANG(std::string_view file, bool& read, int32_t& status) {
    status = 0;
    auto fail = [&] {
        read = false;
        CATERR("inpgang");
    };
    Header h;
    bool qgr = false;
    if (!readHeader(file, "INPUT", h, qgr, status)) return fail();
    // Files without the continuation mark are not read.
    if ((h[17] & 1) == 0) {
        read = false;
        return;
    }
    const int64_t NS = h[1], NM1 = h[2], NM2 = h[3], NT = h[4], NB1 = h[7], NW = h[11], NK = h[12], NR = h[13];
    // NB1 counts the balance areas plus one and is therefore at least 1 even without areas; the
    // other counts may be zero.
    if (NS < 0 || NM1 < 0 || NM2 < 0 || NT < 0 || NB1 < 1 || NW < 0 || NK < 0 || NR < 0) {
        GANGLINE::damagedFile(file, status);
        return fail();
    }
    // The longest records, reckoned in doubles (exact far beyond any
    // record a file can hold) so that counts near 2^31 of a damaged header
    // form no product that overflows: a record longer than a record read
    // can take cannot be in the files.
    const double q = qgr ? 2.0 * NR : 0.0;
    // The terms cover the component records of the wells, those of the series, the times at three
    // words each, and the names. With NS 100, NM1 2, NM2 1, NT 50, NB1 4, NW 10 and no "qgr" file
    // they give 60, 200, 150 and 334, so 334 words. Word 18 equal to 16 means well names of four
    // words instead of three, which adds NW and gives 344.
    const double longest1 =
        std::max({12.0, 2.0 * static_cast<double>(NM1 + NM2) * static_cast<double>(NW),
                  static_cast<double>(NS) * static_cast<double>(NM1), 3.0 * static_cast<double>(NT),
                  3.0 * NS + 3.0 * NW + NB1 + q}) +
        (h[18] == 16 ? static_cast<double>(NW) : 0.0);
    // The double records are the balance of the areas, six values each, and that of the balance
    // keys, with one value more than there are components.
    const double longest2 = std::max(6.0 * NB1, static_cast<double>(NM1 + 1) * static_cast<double>(NK));
    constexpr double kLongestRecord = std::numeric_limits<int32_t>::max();
    if (longest1 > kLongestRecord || longest2 > kLongestRecord) {
        GANGLINE::damagedFile(file, status);
        return fail();
    }
    const int64_t L1 = static_cast<int64_t>(longest1), L2 = static_cast<int64_t>(longest2);
    std::span<int32_t> words;
    std::span<double> values;
    int64_t shortfall = 0;
    if (!openBuffer(L1, L2, words, values, shortfall, status)) {
        if (status != 0) return fail();
        // A work area that is too small is reported but does not fail the run: the status of the
        // message is dropped, and the caller learns from read that no series were loaded.
        memoryShortfall(-shortfall, status);
        status = 0;
        read = false;
        return;
    }
    INPGANGR(words, values, file, read, status);
    // The block is closed after a failed read too, with a status of its own, so that closing
    // cannot hide the first error.
    int32_t closed = 0;
    AREABCLS("inpgang", closed);
    if (status == 0) status = closed;
    if (status != 0) return fail();
    read = true;
}

void INPGANGR(std::span<int32_t> words, std::span<double> values, std::string_view file, bool& read,
              int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("inpgangr"); };
    Header h;
    bool qgr = false;
    // The header is read again because the buffers and the file name are all that is handed over.
    // The counts are tested again for the same reason, NR excepted, as no boundary group series is
    // read here.
    if (!readHeader(file, "INPUT", h, qgr, status)) return fail();
    const int32_t NS = h[1], NM1 = h[2], NM2 = h[3], NT = h[4], NB1 = h[7], NW = h[11], NK = h[12];
    if (NS < 0 || NM1 < 0 || NM2 < 0 || NT < 0 || NB1 < 1 || NW < 0 || NK < 0) {
        GANGLINE::damagedFile(file, status);
        return fail();
    }
    if (NS > 0) {
        // On a later failure the series already filled stay allocated until OUTGNGD releases them.
        if (!readColumns(companion(file, "hra"), NS, NT, GANGDATA::HRASAV, words, status) ||
            !readColumns(companion(file, "qra"), NS, NT, GANGDATA::QRASAV, words, status))
            return fail();
    }
    if (NM1 > 0 && NS > 0) {
        const std::string eig = companion(file, "eig");
        // One record holds all components of one output time, NS values per component, and becomes
        // plane t of the array.
        const int64_t n = int64_t{NS} * NM1;
        if (!holdsRecords(eig, n, 4, NT, status)) return fail();
        int32_t index = 0;
        MEMDEF(ARR::geoeigt, MEMORYMOD::kReal, 4, NS, NM1, NT, 0, index, status);
        if (status != 0 || !fits(n, words.size(), 4, status)) return fail();
        const std::span<float> buffer = asReals(words).first(static_cast<size_t>(n));
        for (int32_t t = 1; t <= NT; ++t) {
            MEMRECRD(eig, buffer, static_cast<int32_t>(n), t, status);
            if (status == 0) MEMWR3(index, buffer, 1, NS, 1, NM1, t, t, status);
            if (status != 0) return fail();
        }
    }
    if (!readDoublePlanes(companion(file, "bil"), ARR::geobir, 6, NB1, NT, values, status)) return fail();
    if (NK > 0 && !readDoublePlanes(companion(file, "bib"), ARR::geobik, NM1 + 1, NK, NT, values, status))
        return fail();
    if (NW > 0) {
        READPEGGANG(companion(file, "peg"), NT, status);
        if (status != 0) return fail();
    }
    read = true;
}

void READPEGGANG(std::string_view file, int32_t nt, int32_t& status) {
    status = 0;
    // The well and component counts come from the current model, not from a header, so the files
    // must have been written with the same counts.
    const ModelCounts c = modelCounts();
    const int32_t NW = c.NW, NM = c.NM;
    auto fail = [&] { CATERR("readpeggang"); };
    // 2. The series of an earlier call go.
    DELPEGANG(status);
    // 3. The name of the well file.
    const char separator = INSTALL.pathSeparator;
    // The path is brought to the full name of the well file. With "/" as separator, both "/p" and
    // "/p/save/x" become "/p/save/gangline.peg"; the last "save" in the path decides.
    std::string name = FIXEDTEXT::trimRight(file);
    if (name.find("gangline.peg") == std::string::npos) {
        const size_t save = name.rfind("save");
        if (save != std::string::npos) {
            name = name.substr(0, save + 4) + separator + "gangline.peg";
        } else {
            if (name.empty() || name.back() != separator) name += separator;
            name += std::string("save") + separator + "gangline.peg";
        }
    }
    // This return comes after the release, so without wells the series are left empty rather than
    // holding an earlier run's values.
    if (nt < 0 || NW < 1) return;
    // 1. The read buffer, held during the call.
    std::vector<float> buffer;
    // One buffer serves all the files and is sized for the longest record. With 5 wells and NM = 3
    // it holds 30 reals, of which the head and discharge records use 10.
    const int64_t perRecord = 2 * int64_t{NW} * (c.NM1 >= 1 ? NM : 1);
    if (!storageGranted("readpeggang", status, [&] { buffer.resize(static_cast<size_t>(perRecord)); })) return;

    // Value v of well j at output time t from a record of 2 NW values.
    auto wellSeries = [&](const std::string& path, GANGDATA::SavedSeries& series) {
        if (!holdsRecords(path, 2 * int64_t{NW}, 4, nt, status)) return false;
        if (!allocate(series, {NW, 2, nt, 0}, 3, "readpeggang", status)) return false;
        for (int32_t t = 1; t <= nt; ++t) {
            MEMRECRD(path, buffer, 2 * NW, t, status);
            if (status != 0) return false;
            // A record holds the first value of every well, then the second value of every well,
            // which is the order of the series' first two dimensions. With 5 wells, time 3 starts
            // at offset 20.
            std::copy_n(buffer.begin(), 2 * NW, series.values.begin() + static_cast<ptrdiff_t>(2) * NW * (t - 1));
        }
        return true;
    };
    if (!wellSeries(name, GANGDATA::PEGSAV)) return fail();
    if (GANGDATA::STATE.wellDischarge) {
        // The companion names differ from "gangline.peg" in the last letter alone, so the name
        // must end in it here. The heads have to be read before this change.
        name.back() = 'q';
        if (!wellSeries(name, GANGDATA::PEQSAV)) return fail();
    }
    if (c.NM1 >= 1) {
        name.back() = 'm';
        const int64_t n = 2 * int64_t{NW} * NM;
        if (!holdsRecords(name, n, 4, nt, status)) return fail();
        // Time is the last dimension here, after the components, so each record is copied as one
        // block: 5 wells and NM = 3 put time 2 at offset 30.
        if (!allocate(GANGDATA::PEMSAV, {NW, 2, NM, nt}, 4, "readpeggang", status)) return fail();
        for (int32_t t = 1; t <= nt; ++t) {
            MEMRECRD(name, buffer, static_cast<int32_t>(n), t, status);
            if (status != 0) return fail();
            std::copy_n(buffer.begin(), n, GANGDATA::PEMSAV.values.begin() + static_cast<ptrdiff_t>(n) * (t - 1));
        }
    }
}
