/*
 * Turns a packed cell key into one fixed-length line of text about that cell, read from the
 * parameter table of the cell's magnifier. ISOPARRD unpacks the key, has findParameterTable pick
 * the table, takes the columns and layers from its last record, computes the cell's record number
 * from them and checks the record's own key before showing its values. gDisplay brings in the
 * map's code width and flow factor and remembers which table is open, so that closeTable can
 * release it after a call that failed. The flows come from arrays in memory, not from the table.
 */
#include "isoparrd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "parafile.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace PARAMETERS {

namespace {

ElementDisplay gDisplay;
// A magnifier's code is the character at its position here: 10 is a, 31 is v.
constexpr std::string_view kCodes = "0123456789abcdefghijklmnopqrstuv";

// Lifts a status that is not positive to 1 after the message, so that callers can rely on a
// failure.
void pathMessage(const char* section, int32_t number, const std::string& path, int32_t& status) {
    CatValues v;
    v.a(shortenedPath(path), 64);
    CATMESS(section, number, v, status);
    if (status <= 0) status = 1;
}

// openMagnifier goes back to -1 before the closing is tried, so a closing that fails is not
// repeated by the next call. The status is cleared first: a failure passed in would be lost.
void closeTable(int32_t& status) {
    status = 0;
    if (gDisplay.openMagnifier < 0) return;
    gDisplay.openMagnifier = -1;
    if (DBASE::TABLE.state == DBASE::kStateOpen) TLV::DBCLOS(status);
}

// The text appended after the text trimmed of trailing blanks.
void append(std::string& text, std::string_view more) {
    text = FIXEDTEXT::trimRight(text) + std::string(more);
}

// The first candidate found where the engine finds it (the data folder,
// then the shared one); false after a failed inquiry (its message).
bool findTable(const std::vector<std::string>& names, const std::string& data, const std::string& shared,
               std::string& found, int32_t& status) {
    // A blank found with a true result means that none of the names exists. A failed inquiry ends
    // the search at once, without trying the later names.
    found.clear();
    for (const std::string& name : names) {
        if (!TLV::findTableIn(data, shared, name, found, status)) return false;
        if (!found.empty()) return true;
    }
    return true;
}

}  // namespace

ElementDisplay& elementDisplay() {
    return gDisplay;
}

void resetElementDisplay() {
    gDisplay = ElementDisplay{};
}

bool findParameterTable(int32_t magnifier, int32_t codeWidth, std::string& table, int32_t& status) {
    table.clear();
    std::string data, shared;
    if (!TLV::tableFolders(data, shared, status)) return false;
    const std::string prefix = GRID::tablePrefix(INSTALL.projectCode);
    char two[8];
    // The clamp only keeps the text at two digits; a magnifier outside 0 to 99 gets no names below
    // and so ends with a blank table and true.
    std::snprintf(two, sizeof two, "%02d", std::clamp(magnifier, 0, 99));
    std::vector<std::string> names;
    if (codeWidth == 1) {
        if (magnifier >= 0 && magnifier < static_cast<int32_t>(kCodes.size()))
            names = PARAFILE::oneCharacterNames(prefix, kCodes[static_cast<size_t>(magnifier)]);
    } else if (magnifier >= 0 && magnifier <= 99) {
        // The order is the preference: magnifier 7 is looked for as para.d07 and then as pa07.dbf,
        // magnifier 0 as para.dbf and then as pa00.dbf, each after the prefix.
        names = {magnifier == 0 ? prefix + "para.dbf" : prefix + "para.d" + two, prefix + "pa" + two + ".dbf"};
    }
    return findTable(names, data, shared, table, status);
}

// The length of text on entry is the width of the line, so it is taken before text is changed.
// Failures leave through fail and may leave the table open; a key of another magnifier or key 0
// closes it later.
void ISOPARRD(int32_t key, int32_t index, std::string& text, int32_t& status) {
    status = 0;
    const size_t length = text.size();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isoparrd");
    };
    auto blank = [&] { text.assign(length, ' '); };
    // 1. The close request.
    if (key == 0) {
        closeTable(status);
        if (status > 0) return fail();
        return;
    }
    // 2. The element.
    int32_t packed = key, lupe = 0, is = 0, jz = 0, mg = 0;
    TLV::INDEXPK(2, packed, lupe, is, jz, mg);
    if (mg == 0) return blank();
    // 3. to 5. The table of its magnifier.
    if (gDisplay.openMagnifier != lupe) {
        closeTable(status);
        if (status > 0) return fail();
        std::string table;
        if (!findParameterTable(lupe, gDisplay.codeWidth, table, status)) return fail();
        if (table.empty()) return blank();
        TLV::DBOPENR(table, status);
        if (status > 0) return fail();
        status = 0;
        // Noted before the checks that can fail, because closeTable does nothing while
        // openMagnifier is -1.
        gDisplay.openMagnifier = lupe;
        gDisplay.table = table;
        gDisplay.gwl = TLV::DBFIELDL("gwl") > 0;
        std::string last;
        // With the records ordered by jz, is and mg, the last one carries the highest column and
        // layer, the two factors of the record number.
        TLV::DBREAD(DBASE::TABLE.recordCount, last, status);
        if (status > 0) return fail();
        int32_t li = 0, lj = 0, lm = 0;
        bool e1 = true, e2 = true, e3 = true;
        TLV::DBINT(last, "is", li, e1);
        TLV::DBINT(last, "jz", lj, e2);
        TLV::DBINT(last, "mg", lm, e3);
        if (e1 || e2 || e3 || li < 1 || lm < 1) {
            pathMessage("TALVERON", 20, table, status);
            return fail();
        }
        gDisplay.columns = li;
        gDisplay.layers = lm;
    }
    // 6. The element's record.
    const int64_t record =
        (static_cast<int64_t>(gDisplay.columns) * (jz - 1) + (is - 1)) * gDisplay.layers + mg;
    // With 10 columns and 3 layers, the cell is 2, jz 3, mg 1 is record (10 * 2 + 1) * 3 + 1 = 64.
    // The product is formed in 64 bits, since 5000 by 5000 cells of 100 layers exceed 32 bits, and
    // it is compared here before the cast back.
    if (record < 1 || record > DBASE::TABLE.recordCount) {
        pathMessage("TLVTOOLS", 170, gDisplay.table, status);
        return fail();
    }
    std::string r;
    TLV::DBREAD(static_cast<int32_t>(record), r, status);
    if (status > 0) return fail();
    // 7. The magnifier, then the record's numbers.
    char head[8];
    if (gDisplay.codeWidth == 1) {
        std::snprintf(head, sizeof head, " %c", lupe < static_cast<int32_t>(kCodes.size()) ? kCodes[static_cast<size_t>(lupe)] : '*');
    } else {
        std::snprintf(head, sizeof head, "%2d", std::clamp(lupe, 0, 99));
    }
    std::string line = head;
    int32_t ri = 0, rj = 0, rm = 0;
    float zu = 0, m1 = 0, m2 = 0, m3 = 0;
    // The flags of the key and zu start as failed, those of m1 to m3 as good: these are read only
    // where the table has the field, and a missing one adds 0 to the thickness.
    bool e[7] = {true, true, true, true, false, false, false};
    TLV::DBINT(r, "is", ri, e[0]);
    TLV::DBINT(r, "jz", rj, e[1]);
    TLV::DBINT(r, "mg", rm, e[2]);
    TLV::DBREA(r, "zu", zu, e[3]);
    // m2 and m3 are parts of the thickness only where the table has them.
    if (TLV::DBFIELDL("m1") > 0) TLV::DBREA(r, "m1", m1, e[4]);
    if (TLV::DBFIELDL("m2") > 0) TLV::DBREA(r, "m2", m2, e[5]);
    if (TLV::DBFIELDL("m3") > 0) TLV::DBREA(r, "m3", m3, e[6]);
    if (std::any_of(std::begin(e), std::end(e), [](bool b) { return b; })) {
        text = FIXEDTEXT::fit(line, length);
        pathMessage("TALVERON", 20, gDisplay.table, status);
        return fail();
    }
    // The computed position holds only for a table in order and without gaps. Comparing the keys
    // keeps another cell's values from being shown; text then holds just the magnifier.
    if (ri != is || rj != jz || rm != mg) {
        text = FIXEDTEXT::fit(line, length);
        pathMessage("TLVTOOLS", 170, gDisplay.table, status);
        return fail();
    }
    std::string kf1, ke1;
    bool ek = false;
    TLV::DBASCI(r, "kf1", kf1, ek);
    TLV::DBASCI(r, "ke1", ke1, ek);
    // The mantissa's first three characters: a field wider than three (N
    // 6.2, "  2.50") is read from its first non-blank, so that 2.50 shows
    // as 2.5 and not as a bare 2.
    kf1 = FIXEDTEXT::trimRight(kf1);
    kf1.erase(0, std::min(kf1.find_first_not_of(' '), kf1.size()));
    kf1 = FIXEDTEXT::fit(kf1.size() > 3 ? kf1.substr(0, 3) : std::string(3 - kf1.size(), ' ') + kf1, 3);
    ke1 = FIXEDTEXT::fit(ke1, 3);
    // Moves the exponent up to the mantissa: " -3" becomes "-3 ", so 2.5 and -3 show as 2.5-3.
    if (ke1[0] == ' ') ke1 = ke1.substr(1, 2) + " ";
    // 8. Positions 3 to 33, the gwl code.
    char body[64];
    // Each number after a blank, whole however wide (column 1,005, layer
    // 110, a bottom of -1,100 m), in the places of the example's numbers.
    std::snprintf(body, sizeof body, " %3d %3d %2d %6.1f %5.1f ", is, jz, mg, static_cast<double>(zu),
                  static_cast<double>(m1 + m2 + m3));
    line += body + kf1 + ke1;
    if (gDisplay.gwl) {
        std::string gwl;
        bool eg = false;
        TLV::DBASCI(r, "gwl", gwl, eg);
        append(line, " " + FIXEDTEXT::fit(gwl, 4));
    }
    // 9. The flows of the element.
    if (index > 0) {
        static constexpr std::pair<const char*, const char*> kFlows[] = {
            {"qg", " N:"}, {"qr", " R:"}, {"qf", " B:"}, {"qw", " G:"}};
        for (const auto& [name, label] : kFlows) {
            const int32_t a = MEMNR(name);
            if (a <= 0) continue;
            int32_t words = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
            MEMDIM(a, words, d1, d2, d3, d4, status);
            if (status > 0) return fail();
            std::vector<float> v(static_cast<size_t>(std::max(d1, 1)) * static_cast<size_t>(std::max(d2, 1)));
            MEMRDR(a, v, status);
            if (status > 0) return fail();
            // index counts from 1; a cell beyond the array has no flow to show, which is not an
            // error.
            if (static_cast<size_t>(index) > v.size()) continue;
            const float q = v[static_cast<size_t>(index - 1)] * gDisplay.flowFactor;
            // The negated comparison also skips a NaN. With the factor 60, a flow of 1e-6 gives
            // 6e-5 and is left out, 1e-5 gives 6e-4 and is shown.
            if (!(std::fabs(q) > 1.0e-4f)) continue;
            append(line, std::string(label) + TLV::encodeText(q));
        }
    }
    text = FIXEDTEXT::fit(line, length);
    // 10. The table closed again.
    closeTable(status);
    if (status > 0) return fail();
}

}  // namespace PARAMETERS

VELDRA_SUBSYSTEM(toolbox_element_display, PARAMETERS::resetElementDisplay)
