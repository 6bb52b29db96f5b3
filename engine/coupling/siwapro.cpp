/*
 * Exchanges heads and recharge with SiWaPro through "hexch.txt". SIWAHWT gathers heads and
 * geometry, has SIWAGWSSUCHE flag the water-table volumes and SIWAGWSORT order them from the west,
 * and writes the file. SIWAGWNRD assigns the answer's lines to volumes purely by position, using
 * the column table left in SIWA_DATA, so it must follow the SIWAHWT that wrote the same columns.
 * The head range in SIWA_DATA carries over from call to call until reset, and the heads sent last
 * are kept in the named array gwspold.
 */
#include "siwapro.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "egmo_common.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace SIWAPRO {

SiwaData SIWA_DATA;

void reset() {
    // Also inverts the head range again (largest -1e38, smallest 1e38), so the next flagged head
    // sets both ends.
    SIWA_DATA = SiwaData{};
}

namespace {

// Guarantees a nonzero status on return, since the callers' error paths rely on it: 4 when CATMESS
// left it at 0.
void pathMessage(int32_t number, const std::string& path, int32_t& status) {
    CatValues values;
    values.a(path.substr(0, 64), 64);
    CATMESS("OUTPUT", number, values, status);
    if (status == 0) status = 4;
}

// Nine significant digits bring a float back unchanged from text and 17 a double, hence the 9 for
// heads and the 17 for column edges.
std::string real(double v, int digits) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    return text;
}

}  // namespace

float SIWAGWSSUCHE(std::span<int32_t> flags, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
                   std::span<const float> heads, std::span<const double> x, std::span<const float> dx,
                   std::span<const double> y, std::span<const float> divz, std::span<const float> divdz,
                   const float xWindow[2], const float yWindow[2], int32_t& status) {
    status = 0;
    const EGMO::Neighbours nb{divindst, divindex};
    const int32_t nv = static_cast<int32_t>(flags.size());
    std::fill(flags.begin(), flags.end(), 0);
    // The order of the loop matters: a flag set from a higher-numbered dry volume is taken away
    // again when the flagged volume is itself found dry later in the loop.
    for (int32_t m = nv; m >= 1; --m) {
        const size_t im = static_cast<size_t>(m - 1);
        // Written as a negation, so a head that is not a number counts as not dry.
        if (!(heads[im] < divz[im] + 0.01f)) continue;
        flags[im] = 0;
        for (int32_t j : nb.group(m, 6)) {
            if (j <= 0 || j > nv) continue;
            const size_t ij = static_cast<size_t>(j - 1);
            const double half = dx[ij] / 2.0f;
            // The neighbour's top must reach the dry volume's bottom within 0.01: with a bottom at
            // 10.0, a top at 10.0 passes and one at 9.9 does not. In x the whole width must lie in
            // the window, in y the centre alone.
            if (divz[ij] + divdz[ij] > divz[im] - 0.01f && x[ij] - half >= xWindow[0] && x[ij] + half <= xWindow[1] &&
                y[ij] >= yWindow[0] && y[ij] <= yWindow[1]) {
                flags[ij] = 1;
                // At most one neighbour is flagged per dry volume, the first in the group that
                // fits.
                break;
            }
        }
    }
    SiwaData& s = SIWA_DATA;
    // The count starts anew in each call, while largest and smallest are only ever widened.
    s.n = 0;
    for (size_t v = 0; v < flags.size(); ++v) {
        if (flags[v] != 1) continue;
        ++s.n;
        s.largest = std::max(s.largest, heads[v]);
        s.smallest = std::min(s.smallest, heads[v]);
    }
    // Until a volume has been flagged the range is still inverted and 0 is returned. A later call
    // that flags nothing still returns the range reached so far.
    return s.n > 0 || s.largest >= s.smallest ? s.largest - s.smallest : 0.0f;
}

void SIWAGWSORT(std::span<const int32_t> flags, std::span<const double> x, std::span<const float> dx,
                int32_t& status) {
    status = 0;
    SiwaData& s = SIWA_DATA;
    // 5.
    std::vector<Column> c;
    // Volume numbers are stored 1-based, which leaves 0 free for the closing entry.
    for (size_t v = 0; v < flags.size(); ++v)
        if (flags[v] == 1) c.push_back(Column{x[v] - dx[v] / 2.0f, static_cast<int32_t>(v + 1)});
    s.n = static_cast<int32_t>(c.size());
    // 6. Selection sort: the smallest x of the rest (the first of equal
    // ones) exchanged with the entry at p.
    for (size_t p = 0; p < c.size(); ++p) {
        size_t best = p;
        for (size_t q = p + 1; q < c.size(); ++q)
            if (c[q].x < c[best].x) best = q;
        if (best != p) std::swap(c[p], c[best]);
    }
    // 7.
    if (!c.empty()) {
        // The closing entry supplies the right edge: columns centred at 5 and 15, each 10 wide,
        // give the edges 0, 10 and 20. Its volume 0 is no valid index, so loops over volumes must
        // stop at s.n and not at columns.size().
        const Column last = c.back();
        c.push_back(Column{last.x + dx[static_cast<size_t>(last.volume - 1)], 0});
    }
    s.columns = std::move(c);
}

void SIWAHWT(const std::string& folder, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("siwahwt"); };
    const int32_t nv = DIVIERDATA.nvol;
    const size_t n = static_cast<size_t>(std::max(nv, 0));
    // Checked first because first(n) below requires spans of at least n elements.
    if (DIVIERDATA.xfv.size() < n || DIVIERDATA.yfv.size() < n || DIVIERDATA.dxfv.size() < n) {
        CatValues values;
        values.a(ARR::divizu, 8);
        CATMESS("REFOPN", 96, values, status);
        if (status == 0) status = 4;
        return fail();
    }
    // 1. The heads.
    std::vector<float> heads(n, 0.0f), previous(n, 0.0f);
    // The double array solh takes precedence; pavha is read only when solh does not exist.
    if (SUBBLDWORK::exists(ARR::solh)) {
        std::vector<double> h(n, 0.0);
        if (!MEMORYMOD::readNamed(ARR::solh, h, nv, status)) return fail();
        for (size_t v = 0; v < n; ++v) heads[v] = static_cast<float>(h[v]);
    } else if (!MEMORYMOD::readNamed(ARR::pavha, heads, nv, status)) {
        return fail();
    }
    // 2. The heads of the previous exchange.
    if (SUBBLDWORK::exists(ARR::gwspold)) {
        if (!MEMORYMOD::readNamed(ARR::gwspold, previous, nv, status)) return fail();
    } else {
        // At the first exchange there is no earlier head, so the current ones are stored and also
        // sent as the previous ones.
        int32_t index = 0;
        MEMDEF(ARR::gwspold, MEMORYMOD::kReal, 4, std::max(nv, 1), 0, 0, 0, index, status);
        if (status != 0 || !MEMORYMOD::writeNamed(ARR::gwspold, std::span<const float>(heads), status)) return fail();
        previous = heads;
    }
    // 3. - 7.
    std::vector<int32_t> flags(n, 0);
    float range = 0.0f;
    {
        std::vector<int32_t> indst, index;
        std::vector<float> z(n), dz(n);
        const int64_t indexCount = SUBBLDWORK::elementCount(ARR::divindex);
        // Eight start entries per volume, the layout in which the neighbour groups are looked up.
        indst.resize(8 * n);
        index.resize(static_cast<size_t>(std::max<int64_t>(indexCount, 0)));
        if (!MEMORYMOD::readNamed(ARR::divdz, dz, nv, status) || !MEMORYMOD::readNamed(ARR::divz, z, nv, status) ||
            !MEMORYMOD::readNamed(ARR::divindst, indst, 8 * int64_t{nv}, status) ||
            !MEMORYMOD::readNamed(ARR::divindex, index, indexCount, status))
            return fail();
        const float xWindow[2] = {RUN.control.swxMin, RUN.control.swxMax};
        // Both ends are equal, so only a y centre of exactly 0.5 passes the search.
        const float yWindow[2] = {0.5f, 0.5f};
        range = SIWAGWSSUCHE(flags, indst, index, heads, std::span<const double>(DIVIERDATA.xfv).first(n),
                             std::span<const float>(DIVIERDATA.dxfv).first(n),
                             std::span<const double>(DIVIERDATA.yfv).first(n), z, dz, xWindow, yWindow, status);
        if (status != 0) return fail();
        SIWAGWSORT(flags, DIVIERDATA.xfv, DIVIERDATA.dxfv, status);
        if (status != 0) return fail();
    }
    // 8. The file, composed whole and put in place in one step.
    const SiwaData& s = SIWA_DATA;
    // With no column the file consists of these two lines alone. With n = 2 it has 2 + 3 + 2 + 2 =
    // 9 lines.
    std::string text = std::to_string(s.n) + "\n" + real(range, 9) + "\n";
    if (s.n > 0) {
        for (const Column& c : s.columns) text += real(c.x, 17) + "\n";
        for (int32_t k = 0; k < s.n; ++k)
            text += real(heads[static_cast<size_t>(s.columns[static_cast<size_t>(k)].volume - 1)], 9) + "\n";
        for (int32_t k = 0; k < s.n; ++k)
            text += real(previous[static_cast<size_t>(s.columns[static_cast<size_t>(k)].volume - 1)], 9) + "\n";
    }
    const std::string path = folder + "hexch.txt";
    if (!SAFEFILE::writeFile(path, text)) {
        pathMessage(30, path, status);
        return fail();
    }
    // 9.
    if (!MEMORYMOD::writeNamed(ARR::gwspold, std::span<const float>(heads), status)) return fail();
}

void SIWAGWNRD(const std::string& folder, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("siwagwnrd"); };
    const int32_t nv = DIVIERDATA.nvol;
    const size_t n = static_cast<size_t>(std::max(nv, 0));
    // 1.
    if (!SUBBLDWORK::exists(ARR::pavgwnf)) {
        // First use: the array starts as a copy of pavgwn, or as zeros when that does not exist
        // either. At least one element is defined, even with no volumes.
        int32_t index = 0;
        MEMDEF(ARR::pavgwnf, MEMORYMOD::kReal, 4, std::max(nv, 1), 0, 0, 0, index, status);
        if (status != 0) return fail();
        if (SUBBLDWORK::exists(ARR::pavgwn)) {
            MEMCOP(MEMNR(ARR::pavgwn), index, status);
        } else {
            std::vector<float> zeros(std::max<size_t>(n, 1), 0.0f);
            MEMWTR(index, zeros, status);
        }
        if (status != 0) return fail();
    }
    // 2. - 3.
    std::vector<float> work(n, 0.0f);
    if (!MEMORYMOD::readNamed(ARR::pavgwnf, work, nv, status)) return fail();
    const SiwaData& s = SIWA_DATA;
    const std::string path = folder + "hexch.txt";
    std::ifstream in(path, std::ios::binary);
    auto readError = [&]() {
        pathMessage(20, path, status);
        fail();
    };
    if (!in) return readError();
    std::string line;
    // Skips the count, the range and the n + 1 edges: with n = 3 these are 5 + 1 - 0 lines counted
    // as n + 2 = 5, the edges' last line included in the file's own layout.
    for (int32_t skip = 0; skip < (s.n > 0 ? s.n + 2 : 0); ++skip)
        if (!std::getline(in, line)) return readError();
    for (int32_t k = 0; k < s.n; ++k) {
        if (!std::getline(in, line)) return readError();
        // A comma ends the first word just as a blank does, so "1e-9,0.3" yields 1e-9; the rest of
        // the line is ignored.
        for (char& c : line)
            if (c == ',') c = ' ';
        std::istringstream words(line);
        std::string word;
        words >> word;
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        // The whole word must be a finite number. An error here returns before anything is written
        // to pavgwnf, so no partial answer gets in.
        if (word.empty() || *end != '\0' || !std::isfinite(v)) return readError();
        const int32_t volume = s.columns[static_cast<size_t>(k)].volume;
        if (volume >= 1 && static_cast<size_t>(volume) <= n) work[static_cast<size_t>(volume - 1)] = static_cast<float>(v);
    }
    // 4.
    if (!work.empty()) {
        const auto [lo, hi] = std::minmax_element(work.begin(), work.end());
        const bool english = INSTALL.language == 1;
        ERRORLOGMOD::OUTMESS((english ? "Recharge from SiWaPro: smallest " : "Grundwasserneubildung von SiWaPro: kleinste ") +
                             real(*lo, 6) + (english ? ", largest " : ", gr\xF6\xDFte ") + real(*hi, 6));
    }
    // 5.
    if (!MEMORYMOD::writeNamed(ARR::pavgwnf, std::span<const float>(work), status)) return fail();
}

}  // namespace SIWAPRO

VELDRA_SUBSYSTEM(siwapro, SIWAPRO::reset)
