// Waters listings of an output time and the tables of the horizontal wells.
#include "output_waters.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "diaprint.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "output_internal.h"
#include "output_rivers.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/register/stepresults.h"
#include "foundation/base/utilit90.h"

namespace {

using OUTPUTWORK::chunk;
using OUTPUTWORK::Lines;
using OUTPUTWORK::pathNote;
using OUTPUTWORK::writeFailure;

bool defined(float v) {
    // The bound lies between 0 and the -1.0e38 that OUTBRU sets for a well without values, so that
    // mark tests as undefined and ordinary levels and discharges as defined. A NaN fails the
    // comparison and counts as undefined too.
    return v > -5.0e37f;
}

// The date of a model time as dd.mm.yyyy.
std::string dateOf(float t) {
    std::string date(10, ' ');
    GEODAT(date, t, 2);
    return date.substr(0, 10);
}

// The 12-character name of node i.
std::string nodeName(int32_t i, int32_t& status) {
    std::string name(12, ' ');
    // A failed read shows in status alone: a name comes back in either case, so the caller has to
    // test status before it uses the text.
    MEMRC1(MEMORYMOD::required(ARR::georbn, status), name, i, i, status);
    return name;
}

// One real of a node array ("sovhr", "sovvr").
float nodeValue(std::string_view array, int32_t i, int32_t& status) {
    // The value starts at 0, so a read that leaves it alone gives 0, which is also a possible
    // level or discharge. Status tells the two apart.
    std::array<float, 1> value{};
    MEMRR1(MEMORYMOD::required(array, status), value, i, i, status);
    return value[0];
}

// Word 2 of the record of node i in "georbg": the kind of a filter well.
int32_t wellKind(int32_t i, int32_t& status) {
    std::array<int32_t, 2> record{};
    MEMRI2(MEMORYMOD::required(ARR::georbg, status), record, 1, 2, i, i, status);
    return record[1];
}

// What a listing of the waters writes differently for the result folder
// and for the console.
struct WatersLayout {
    bool console;  // the console's listing: water numbers, no depth column, code page 850
};

// The waters part: title (console listing only, or with waters), header and
// one or more lines per water.
bool watersPart(const WatersLayout& layout, const std::string& date, const FlowUnit& flow, Lines& line,
                int32_t& status) {
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    // These counts give the node numbers. With B = 10, W = 3 and G = 2, the wells are nodes 11 to
    // 13 and the waters 14 and 15; overflow target b = 3 is then node 16, the first after the
    // waters.
    const int32_t B = c.ns, W = c.nw, G = c.nl, R = c.nf;
    const bool english = INSTALL.language == 1;
    const bool umlauts = INSTALL.umlautConsole;
    // The same two umlauts have different codes: 84 and 9A (hex) in code page 850 for the console,
    // E4 and DC in Latin-1 for the file. They are used in German text when umlauts is set;
    // otherwise the words are spelled with ae and ue.
    const std::string ae = layout.console ? "\x84" : "\xE4";
    const std::string Ue = layout.console ? "\x9A" : "\xDC";
    if (layout.console || G >= 1) {
        line(english ? "Waters at " + date : umlauts ? "Gew" + ae + "sser am " + date : "Gewaesser am " + date);
        line(" ");
    }
    // A model without waters is no failure here: the result is true unless a title line could not
    // be written, so the caller goes on to the rivers.
    if (G < 1) return !line.stopped();
    const std::string columns = layout.console ? "Name  h in m     Q in " : "Name  h in m    depth    Q in ";
    const std::string german = layout.console ? "Name  h in m     Q in " : "Name  h in m    Tiefe    Q in ";
    if (english) {
        line("Number " + columns + flow.name + "   Overflows in " + flow.name);
    } else {
        line("Nummer " + german + flow.name + (umlauts ? "   " + Ue + "berl" + ae + "ufe in " : "   Ueberlaeufe in ") +
             flow.name);
    }
    line(" ");
    const WatersStepState& ws = WATERS_STEP;
    // The overflow text starts behind the values. In the file these take 6 + 2 + 3 + 9 + 8 + 14 =
    // 42 characters, on the console, without the depth, 5 + 3 + 3 + 9 + 14 = 34. A changed field
    // width has to be followed here and in the header line.
    const size_t overflowColumn = layout.console ? 35 : 44;
    for (int32_t w = 1; w <= G && !line.stopped(); ++w) {
        const int32_t t = B + W + w;
        const std::string code = nodeName(t, status).substr(0, 3);
        const float h = nodeValue(ARR::sovhr, t, status);
        float q = nodeValue(ARR::sovvr, t, status);
        if (status != 0) return false;
        const std::string number = layout.console ? EDIT::I(w, 5) + "   " : EDIT::I(t, 6) + "  ";
        // kindOf counts from the first well, hence t - B, which is W + w; the depths and
        // overflowAt count from the first water and take w. A water of kind 1 or less is listed by
        // number and code alone.
        if (ws.kindOf(t - B) <= 1) {
            line(number + code);
            continue;
        }
        q = static_cast<float>(q * flow.factor);
        std::string text = number + code + EDIT::F(h, 9, 2);
        if (!layout.console) {
            const float depth = static_cast<size_t>(w) <= ws.depth.size() ? ws.depth[static_cast<size_t>(w - 1)] : 0.0f;
            text += EDIT::F(depth, 8, 2);
        }
        text += EDIT::E(q, 14, 5);
        text.resize(80, ' ');
        bool written = false;
        // The first overflow shares the line of the water's values; each further one gets a line
        // of its own that is blank up to the overflow column. Entries of exactly 0 are skipped,
        // and without overflow storage the loop does not run.
        for (int32_t b = 1; ws.overflowAllocated && b <= G + R && !line.stopped(); ++b) {
            const double entry = ws.overflowAt(w, b, G);
            if (entry == 0.0) continue;
            float v = static_cast<float>(flow.factor * entry);
            std::string arrow = "->";
            // The arrow carries the sign and the number is printed as a magnitude: an entry of
            // -0.5 with a factor of 2 becomes "<-" and 1.0.
            if (!(v > 0.0f)) {
                arrow = "<-";
                v = -v;
            }
            const std::string target = nodeName(B + W + b, status).substr(0, 3);
            if (status != 0) return false;
            // The text is exactly 26 characters long: 2 + 3 + 2 + 3 + 3 for the names and signs
            // and 13 for the number. As text was filled up to 80 characters, the replacement stays
            // inside it, ending at 70 in the file.
            text.replace(overflowColumn, 26, "q(" + code + arrow + target + ") =" + EDIT::E(v, 13, 5));
            line(FIXEDTEXT::trimRight(text));
            text.assign(80, ' ');
            written = true;
        }
        // Without an overflow the values have not gone out yet, so they are written here.
        if (!written) line(FIXEDTEXT::trimRight(text));
    }
    return !line.stopped();
}

// The river part: the buffers of the river table in the block "outflu".
bool riverPart(int32_t unit, std::string_view path, int32_t& status) {
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    const int32_t B = c.ns, R = c.nf, S = c.nfe;
    const int64_t n = std::max<int64_t>(SUBBLDWORK::elementCount(ARR::sovh), 1);
    bool ok = OUTPUTWORK::inBlock("outflu", status, [&] {
        auto brvqflu = chunk<float>(2 * int64_t{R}), brvqfab = chunk<float>(2 * int64_t{S});
        auto vr = chunk<float>(B), hr = chunk<float>(B), h = chunk<float>(n);
        auto schl = chunk<int32_t>(11 * int64_t{S});
        auto qf = chunk<float>(S), qe = chunk<float>(S);
        const bool coupled = OUTPUTWORK::exists(ARR::sovqabfl);
        // OUTFLU takes qab in either case; without the coupled array it is a placeholder of one
        // value that is not filled here.
        auto qab = chunk<float>(coupled ? S : 1);
        // The space is tested once after the last buffer is requested and before the first of them
        // is filled.
        if (!OUTPUTWORK::enoughSpace("OUTPUT", status)) return false;
        if (coupled) MEMRR1(MEMORYMOD::required(ARR::sovqabfl, status), qab, 1, S, status);
        if (status == 0) OUTFLU(brvqflu, brvqfab, qab, vr, hr, schl, h, qf, qe, unit, path, status);
        return status == 0;
    });
    return ok;
}

// Whether a filter well is a horizontal well with a discharge of its own.
bool horizontalWellWithValues(int32_t& status) {
    // Decides for OUTPRTH whether a model without waters and rivers gets a listing at all. False
    // also comes back after a failure, so the caller tests status first.
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    for (int32_t i = 1; i <= c.nw; ++i) {
        const int32_t node = c.ns + i;
        if (wellKind(node, status) < 3) continue;
        const float q = nodeValue(ARR::sovvr, node, status);
        const float h = nodeValue(ARR::sovhr, node, status);
        if (status != 0) return false;
        // The same rule as in OUTBRU: a discharge of 0 counts as a value as long as the level is
        // not 0 as well. The two places have to agree, or a listing could be made for wells that
        // OUTBRU shows without values.
        if (defined(q) && !(q == 0.0f && h == 0.0f)) return true;
    }
    return false;
}

// The well part: the horizontal wells in the block "outbru".
bool wellPart(int32_t unit, std::string_view path, int32_t& status) {
    const int32_t W = BOUNDARY_COUNTS.nw;
    return OUTPUTWORK::inBlock("outbru", status, [&] {
        MEMORYMOD::Binding bind(status);
        auto nrb = bind.view<const int32_t>(ARR::bgvnrb);
        auto inl = bind.view<const int32_t>(ARR::bgvinl);
        auto hbl = bind.view<const float>(ARR::sovhbl);
        auto vrl = bind.view<const float>(ARR::sovvrl);
        auto bso = bind.view<const float>(ARR::bgvbso);
        auto sovh = bind.view<const float>(ARR::sovh);
        // One test covers the arrays bound above, before a view is used.
        if (status != 0) return false;
        if (!SUBBLDWORK::holdsVolumeCounts(bind)) return false;
        auto levels = chunk<float>(W), discharges = chunk<float>(W);
        if (!OUTPUTWORK::enoughSpace("OUTPUT", status)) return false;
        OUTBRU(nrb, 0, inl, levels, discharges, hbl, vrl, bso, sovh, unit, path, status);
        return status == 0;
    });
}

}  // namespace

void OUTBRU(std::span<const int32_t> bgvnrb, int32_t, std::span<const int32_t> bgvinl, std::span<float> levels,
            std::span<float> discharges, std::span<const float> sovhbl, std::span<const float> sovvrl,
            std::span<const float> bgvbso, std::span<const float> sovh, int32_t unit, std::string_view file,
            int32_t& status) {
    status = 0;
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    const int32_t B = c.ns, W = c.nw;
    auto fail = [&] { CATERR("outbru"); };
    std::vector<uint8_t> horizontal(static_cast<size_t>(std::max(W, 0)), 0);
    bool any = false;
    for (int32_t i = 1; i <= W; ++i) {
        horizontal[static_cast<size_t>(i - 1)] = wellKind(B + i, status) >= 3;
        if (status != 0) return fail();
        any = any || horizontal[static_cast<size_t>(i - 1)] != 0;
    }
    // Without a horizontal well nothing is appended, not even the blank lines ahead of the title.
    if (!any) return;
    if (W > 0) {
        MEMRR1(MEMORYMOD::required(ARR::sovhr, status), levels, B + 1, B + W, status);
        if (status == 0) MEMRR1(MEMORYMOD::required(ARR::sovvr, status), discharges, B + 1, B + W, status);
        if (status != 0) return fail();
    }
    // A well without values: no discharge, or level and discharge both 0.
    for (int32_t i = 0; i < W; ++i) {
        float& q = discharges[static_cast<size_t>(i)];
        // Both cases are folded into one mark below the bound of defined(), so the loops further
        // down need to test the discharge alone. Level 0 with discharge 0 is marked; level 12.5
        // with discharge 0 stays and is listed.
        if (!defined(q) || (q == 0.0f && levels[static_cast<size_t>(i)] == 0.0f)) q = -1.0e38f;
    }
    // Time label of the title.
    const float t = outputModelTime();
    const int32_t unitCode = MODEL_TIME.timeUnit;
    std::string label;
    if (unitCode > 5) {
        // The half second carries a time just short of a full day over the boundary: 86399.7 s
        // becomes 86400.2 s. watersListingName adds the same, so the title and the file name show
        // the same day.
        label = dateOf(t + 0.5f);
    } else {
        label = EDIT::I(static_cast<int64_t>(unitTimeNumber(t, unitCode)), 10);
        label = FIXEDTEXT::fit(FIXEDTEXT::trimLeft(label), 10);
    }
    const FlowUnit flow = listingFlowUnit();
    const bool english = INSTALL.language == 1;
    const bool wide = MODEL_SPOOL.codeForm == 2;
    const int32_t mode = MODEL_SPOOL.codeForm;
    Lines line(unit, file, status, true);
    // Asked after a group of lines: once the output has stopped it puts "outbru" on the traceback,
    // so the caller just returns.
    auto written = [&] {
        if (!line.stopped()) return true;
        fail();
        return false;
    };
    line(" ");
    line(" ");
    line(english ? "HDD-Wells at " + label : "HDD-Brunnen am " + label);
    line(" ");
    line((english ? "Number    Name     hw in m   qw in " : "Nummer    Name     hb in m   qb in ") + flow.name);
    line(" ");
    if (!written()) return;
    std::vector<std::string> display(static_cast<size_t>(std::max(W, 0)));
    bool withValues = false;
    for (int32_t i = 1; i <= W; ++i) {
        if (!horizontal[static_cast<size_t>(i - 1)]) continue;
        std::string name = nodeName(B + i, status);
        if (status != 0) return fail();
        const std::string name16 = FIXEDTEXT::fit(name, 16);
        display[static_cast<size_t>(i - 1)] = GEORBNAME(name, mode);
        const float q = discharges[static_cast<size_t>(i - 1)];
        if (!defined(q)) {
            line(EDIT::I(B + i, 5) + "  " + name16.substr(0, 10));
        } else {
            line(EDIT::I(B + i, 5) + "  " + display[static_cast<size_t>(i - 1)].substr(0, 10) +
                 EDIT::F(levels[static_cast<size_t>(i - 1)], 9, 2) + EDIT::E(flow.factor * q, 14, 5));
            withValues = true;
        }
        if (!written()) return;
    }
    // When no horizontal well has values the element table is left out together with its header.
    if (!withValues) return;
    line(" ");
    line(english ? "    Name      h in m  hw in m   qw in " + flow.name + "   qwsum in " + flow.name + "  hw-bottom"
                 : "    Name      h in m  hb in m   qb in " + flow.name + "   qbsum in " + flow.name + "  hb-sohle");
    line(" ");
    if (!written()) return;
    // The elements of all wells lie one well after the other, and M and P are the first and last
    // of well i, counted from 1. Counts of 3, 0 and 2 give 1 to 3, an empty range (M = 4, P = 3)
    // and 4 to 5.
    int64_t M = 1;
    std::vector<double> sum;
    for (int32_t i = 1; i <= W; ++i) {
        const int64_t count = static_cast<size_t>(i) <= bgvnrb.size() ? bgvnrb[static_cast<size_t>(i - 1)] : 0;
        const int64_t P = M + count - 1;
        const size_t w = static_cast<size_t>(i - 1);
        // A well whose elements reach beyond the shortest of the per-element arrays is passed
        // over, which keeps the indexes below in range. sovh is indexed by volume and is checked
        // separately for each element.
        const bool listed = horizontal[w] && defined(discharges[w]) && defined(levels[w]) && count >= 1 &&
                            static_cast<size_t>(P) <= std::min({bgvinl.size(), sovhbl.size(), sovvrl.size(), bgvbso.size()});
        if (listed) {
            // Inflow summed from the end of the well.
            sum.assign(static_cast<size_t>(count), 0.0);
            // Summed backwards, each element gets its own inflow plus that of the elements after
            // it: inflows of 1, 2 and 3 give 6, 5 and 3, so the first element shows the total of
            // the well.
            double running = 0.0;
            for (int64_t j = P; j >= M; --j) {
                running += sovvrl[static_cast<size_t>(j - 1)];
                sum[static_cast<size_t>(j - M)] = running;
            }
            for (int64_t j = M; j <= P; ++j) {
                const int32_t v = bgvinl[static_cast<size_t>(j - 1)];
                std::array<int32_t, 4> packed{};
                GEONAME(v, packed, status);
                if (status != 0) return fail();
                std::string printable;
                MOVITC(packed, printable, 16);
                // Picks the digits out of the printable name and drops the characters between
                // them. From "0123456789ab" the wide form takes 01, 345, 789 and ab, the other 0,
                // 234, 678 and ab. The positions depend on the layout that GEONAME and MOVITC
                // produce.
                const std::string compact =
                    wide ? printable.substr(0, 2) + printable.substr(3, 3) + printable.substr(7, 3) + printable.substr(10, 2)
                         : printable.substr(0, 1) + printable.substr(2, 3) + printable.substr(6, 3) + printable.substr(10, 2);
                const std::string labelText = display[w].substr(0, 3) + compact;
                const float level = sovhbl[static_cast<size_t>(j - 1)];
                // A volume number outside sovh is listed with a head of 0 instead of being read.
                const float head = v >= 1 && static_cast<size_t>(v) <= sovh.size() ? sovh[static_cast<size_t>(v - 1)] : 0.0f;
                line(" " + labelText + EDIT::F(head, 7, 2) + EDIT::F(level, 9, 2) +
                     EDIT::E(flow.factor * sovvrl[static_cast<size_t>(j - 1)], 14, 5) +
                     EDIT::E(flow.factor * sum[static_cast<size_t>(j - M)], 14, 5) +
                     EDIT::F(level - bgvbso[static_cast<size_t>(j - 1)], 10, 2));
                if (!written()) return;
            }
        }
        // Moves on for wells that were not listed too; otherwise the next well would show the
        // elements of this one.
        M = P + 1;
    }
    status = 0;
}

std::string watersListingName(float t) {
    if (MODEL_TIME.timeUnit <= 5) return "wa" + unitTimeLabel(t, MODEL_TIME.timeUnit) + ".geo";
    const std::string d = dateOf(t + 0.5f);
    // The date is dd.mm.yyyy, so the year starts at 6, the month at 3 and the day at 0: 15.05.2001
    // gives wa200105.15.
    return "wa" + d.substr(6, 4) + d.substr(3, 2) + "." + d.substr(0, 2);
}

void OUTPRTH(int32_t& status) {
    status = 0;
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    const int32_t G = c.nl, R = c.nf;
    auto fail = [&] { CATERR("outprth"); };
    const bool wells = OUTPUTWORK::exists(ARR::bgvbso);
    // Settled before the folder and the file are touched, so a model with nothing to list leaves
    // no empty listing. With waters or rivers the wells need no test here, as OUTBRU returns
    // without output when none is horizontal.
    if (G < 1 && R < 1) {
        const bool any = wells && horizontalWellWithValues(status);
        if (status != 0) return fail();
        if (!any) return;
    }
    // Folder and name.
    std::string folder;
    if (!OUTPUTWORK::resultFolder(folder, status)) return fail();
    const float t = outputModelTime();
    const std::string date = MODEL_TIME.timeUnit <= 5 ? std::string(10, ' ') : dateOf(t + 0.5f);
    const std::string path = folder + INSTALL.pathSeparator + watersListingName(t);
    // The listing of an earlier run stays until the new one replaces it.
    SAFEFILE::Replacement file;
    if (!SAFEFILE::begin(path, false, file)) {
        writeFailure(path, errno, status);
        if (status > 0) fail();
        return;
    }
    Lines line(file.unit, path, status);
    const FlowUnit flow = listingFlowUnit();
    bool ok = watersPart(WatersLayout{false}, date, flow, line, status);
    if (ok && R >= 1) ok = riverPart(file.unit, path, status);
    if (ok && wells) ok = wellPart(file.unit, path, status);
    // Discarding the unfinished file leaves the earlier listing in place.
    if (!ok || status != 0) {
        SAFEFILE::discard(file);
        return fail();
    }
    if (!SAFEFILE::commit(file)) {
        writeFailure(path, errno, status);
        if (status > 0) return fail();
    }
    pathNote(50, path, true, status);
    // The note on the finished listing is for information; whatever status it leaves does not
    // count as a failure of the listing.
    status = 0;
}

void DIAWATER(int32_t& status) {
    status = 0;
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    // Wells are not part of the console listing, so a model that has wells but no waters or rivers
    // shows nothing.
    if (c.nl + c.nf == 0) return;
    auto fail = [&] { CATERR("diawater"); };
    int32_t sp = 0, blk = 0;
    std::string folder;
    FILENAME("geotmp", folder, sp, blk, status);
    if (status != 0) return fail();
    folder = FIXEDTEXT::trimRight(folder);
    // The separator is added when it is not there yet, since the file name is appended directly.
    if (folder.empty() || folder.back() != INSTALL.pathSeparator) folder += INSTALL.pathSeparator;
    const std::string path = folder + "waters.geo";
    FILEDELETE(path, status);
    if (status != 0) {
        status = 0;
        writeFailure(path, errno, status);
        if (status > 0) return fail();
    }
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, path, "w")) {
        writeFailure(path, errno, status);
        if (status > 0) return fail();
        return;
    }
    Lines line(unit, path, status);
    const std::string date = MODEL_TIME.timeUnit > 5 ? dateOf(outputModelTime()) : std::string(10, ' ');
    bool ok = watersPart(WatersLayout{true}, date, listingFlowUnit(), line, status);
    if (ok && c.nf >= 1) ok = riverPart(unit, path, status);
    // The close stands first in the condition so that the unit is closed after a failed part too;
    // its own failure is reported when the parts before it succeeded. It also has to come before
    // the file is opened again for reading.
    if (!UNITS::close(unit) && ok) {
        writeFailure(path, errno, status);
        ok = status <= 0;
    }
    if (!ok || status != 0) return fail();
    // The listing into "help", line by line.
    std::vector<std::string> lines;
    std::FILE* in = std::fopen(path.c_str(), "r");
    if (in == nullptr) {
        pathNote(20, path, false, status);
        return fail();
    }
    std::string text;
    while (UNITS::readLine(in, text, 80)) lines.push_back(FIXEDTEXT::fit(text, 80));
    std::fclose(in);
    int32_t help = 0;
    // "help" gets one record of 80 characters per line, which is why the lines were fitted to 80
    // and counted first.
    MEMDEF(ARR::help, MEMORYMOD::kCharacter, 80, static_cast<int32_t>(lines.size()), 0, 0, 0, help, status);
    for (size_t i = 0; i < lines.size() && status == 0; ++i)
        MEMWC1(help, lines[i], static_cast<int32_t>(i + 1), static_cast<int32_t>(i + 1), status);
    // Paging starts when all lines are stored; the first failed write ends the loop and skips it.
    if (status == 0) HELPPRT(static_cast<int32_t>(lines.size()), status);
    if (status != 0) return fail();
}
