/*
 * Turns the vertices of a line graphics file into records of a dBASE table. TLVTODBF first settles
 * the source and the table's name, then loads all elements into memory, because the window dialog
 * needs the full extent before a vertex can be chosen. After the dialog it builds one record for
 * each vertex inside the window, with valueFields splitting the element's value over two columns.
 * pointsTableImage supplies the empty table that the records are written into, and both functions
 * depend on the widths in kFields.
 */
#include "tlvtodbf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "toolbox/base/tlv_files.h"
#include "foundation/base/caterror.h"
#include "gis_files.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/dialog/getlimits.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/routine.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/util/tlv_dbase.h"

namespace GIS {

namespace {

struct Field {
    const char* name;
    char type;
    uint8_t length, decimals;
};
// The order sets the place of each field in the record. The lengths must agree with the cuts made
// in TLVTODBF: 7 and 3 characters for Z and ZEXP, 16 for PNAME, 32 for the ASCI fields.
constexpr Field kFields[] = {
    {"X", 'N', 13, 3},      {"Y", 'N', 13, 3},      {"Z", 'N', 7, 3},       {"ZEXP", 'N', 3, 0},
    {"PNAME", 'C', 16, 0},  {"SYM", 'N', 2, 0},     {"COL", 'N', 2, 0},     {"ART", 'C', 1, 0},
    {"DEL", 'C', 1, 0},     {"RAND", 'N', 4, 0},    {"ASCI1", 'C', 32, 0},  {"ASCI2", 'C', 32, 0},
    {"ASCI3", 'C', 32, 0},  {"ASCI4", 'C', 32, 0},  {"ASCI5", 'C', 32, 0},  {"ASCI6", 'C', 32, 0},
    {"ASCI7", 'C', 32, 0},  {"ASCI8", 'C', 32, 0},  {"ASCI9", 'C', 32, 0},  {"ASCI10", 'C', 32, 0},
    {"COM", 'C', 20, 0},
};

}  // namespace

std::vector<unsigned char> pointsTableImage() {
    // 32 bytes of file header, 21 fields of 32 bytes each and two closing bytes: 32 + 672 + 2 =
    // 706. A field more or less changes this size, the header length 705 and the places of both
    // closing bytes.
    std::vector<unsigned char> h(706, 0);
    // Starts at 1 for the deletion flag that precedes the fields of each dBASE record. The lengths
    // add 402, so the record has 403 bytes, stored low byte first as 0x93 and 0x01.
    int32_t record = 1;
    for (const auto& f : kFields) record += f.length;
    h[0] = 3;
    h[8] = 705 & 0xFF;
    h[9] = 705 >> 8;
    h[10] = static_cast<unsigned char>(record & 0xFF);
    h[11] = static_cast<unsigned char>(record >> 8);
    h[29] = 0x37;
    h[30] = 0xB9;
    h[31] = 0x04;
    uint32_t offset = 1;
    size_t at = 32;
    for (const auto& f : kFields) {
        // The name is copied without its null; the zero fill ends it. It must stay within 10
        // characters, as the type follows at byte 11.
        std::memcpy(&h[at], f.name, std::strlen(f.name));
        if (std::strcmp(f.name, "Z") == 0) h[at + 2] = 'T';
        h[at + 11] = static_cast<unsigned char>(f.type);
        // The offset counts from the record's start behind the deletion flag: X at 1, Y at 14, Z
        // at 27. The sum is stored low byte first.
        const uint32_t address = 0x11470A00u + offset;
        for (int k = 0; k < 4; ++k) h[at + 12 + static_cast<size_t>(k)] = static_cast<unsigned char>(address >> (8 * k));
        h[at + 16] = f.length;
        h[at + 17] = f.decimals;
        h[at + 20] = 1;
        h[at + 30] = 1;
        offset += f.length;
        at += 32;
    }
    h[704] = 0x0D;
    h[705] = 0x1A;
    return h;
}

std::string valueFields(float value) {
    const double v = value;
    char buf[32];
    // Within these bounds "%7.3f" fits the seven characters of Z, sign included, and ZEXP stays
    // blank: 12.5 gives " 12.500" and three blanks. Small values go the other way to keep their
    // digits.
    if (std::fabs(v) > 0.1 && v > -99.999 && v < 999.999) {
        std::snprintf(buf, sizeof buf, "%7.3f", v);
        return std::string(buf) + "   ";
    }
    std::snprintf(buf, sizeof buf, "%11.3E", v);
    const std::string e = buf;  // " -1.000E+38"
    // The cuts below count on exactly 11 characters; a text of another width becomes ten stars.
    if (e.size() != 11) return std::string(10, '*');
    const std::string z = e.substr(0, 7);
    // ZEXP has room for a sign and two digits, and a leading zero gives way to a blank in front.
    // 2500 is "  2.500E+03" and becomes "  2.500" with " +3"; an exponent of +38 is kept as "+38".
    const std::string exponent = e[9] == '0' ? std::string(" ") + e[8] + e[10] : e.substr(8, 3);
    return z + exponent;
}

void TLVTODBF(std::string& source, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvtodbf");
    };
    std::string name = FIXEDTEXT::trimRight(source);
    if (name.empty()) {
        static const std::array<std::string, 9> kExtensions = {"lin", "arr", "bln", "bls", "peg",
                                                                "res", "top", "wlk", "*"};
        std::string folder = toolFolder("isoline"), full;
        const int32_t result = selectFile(false, folder, "", kExtensions, full, status);
        if (result == 130) return fail();
        if (result != 0) return;
        name = full;
        source = name;
    }
    // A source that is not there (the reader would take it for an empty
    // file).
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) {
        nameMessage("TLVTOOLS", 20, name, status);
        return fail();
    }
    // The table: the source's name with the extension "dbf".
    const size_t dot = name.find_last_of('.');
    const size_t sep = name.find_last_of(INSTALL.pathSeparator);
    // An extension of any length is replaced, but a dot within a folder name does not count.
    const std::string stem = dot != std::string::npos && (sep == std::string::npos || dot > sep) ? name.substr(0, dot) : name;
    const std::string table = stem + ".dbf";
    // Tested before the source is read and the window asked for, so a refusal comes before that
    // work.
    if (!TLV::outputInProject(table, status)) return fail();
    // Load the elements and their extent, widened to multiples of 10.
    struct Element {
        int32_t kind = 0, colour = 0, style = 0;
        bool frame = false;  // the drawing's frame: its extent, no points
        float value = 0;
        std::string text;
        std::vector<double> x, y;
        std::vector<std::string> labels;
    };
    std::vector<Element> elements;
    double xmin = 1e38, xmax = -1e38, ymin = 1e38, ymax = -1e38;
    std::string file = name;
    for (;;) {
        Element e;
        int32_t np = 0, pen = 0, first = 0, second = 0;
        TLV::ISOBLNRD(file, np, pen, e.value, first, second, e.kind, e.text, x, y, status);
        if (status > 0) return fail();
        if (np == 0 && FIXEDTEXT::isBlank(file)) break;
        if (np <= 0) continue;
        e.colour = first;
        e.style = second;
        e.frame = TLV::ISCOOFRAME(np, pen, e.value, first, second, e.kind);
        // Copied, since the next read reuses x and y.
        e.x.assign(x.begin(), x.begin() + np);
        e.y.assign(y.begin(), y.begin() + np);
        // The label lines lie in the shared LINEFILES and belong to the element just read, so they
        // are taken before the next read. Ten is the number of ASCI fields.
        if (e.kind == 2)
            for (int32_t k = 0; k < std::min(TLV::LINEFILES.extraCount, 10); ++k)
                e.labels.push_back(TLV::LINEFILES.extra[static_cast<size_t>(k)]);
        for (int32_t k = 0; k < np; ++k) {
            const double px = e.x[static_cast<size_t>(k)], py = e.y[static_cast<size_t>(k)];
            // A vertex at 1234.5 proposes 1230 and 1240. One at exactly 1230 also gives 1230 and
            // 1240, so its window still has a width.
            xmin = std::min(xmin, 10 * std::trunc(px / 10));
            ymin = std::min(ymin, 10 * std::trunc(py / 10));
            xmax = std::max(xmax, 10 * std::trunc((px + 10) / 10));
            ymax = std::max(ymax, 10 * std::trunc((py + 10) / 10));
        }
        elements.push_back(std::move(e));
    }
    // The window.
    double wx0 = xmin, wx1 = xmax, wy0 = ymin, wy1 = ymax;
    OPTDLG::GETLIMIT(xmin, xmax, ymin, ymax, wx0, wx1, wy0, wy1);
    if (wx0 == wx1 || wy0 == wy1) return;
    // The records: every vertex in the window, with its element's values.
    std::vector<TLV::RecordValues> records;
    for (const auto& e : elements) {
        // The frame has already widened the proposed extent but gives no records.
        if (e.kind < 0 || e.kind > 2 || e.frame) continue;
        const std::string value = valueFields(e.value);
        // Built once per element and appended to the record of each of its vertices. ART, DEL,
        // RAND and COM get no value here.
        TLV::RecordValues rest;
        rest.set("z", value.substr(0, 7)).set("zexp", value.substr(7, 3));
        rest.set("pname", std::string_view(e.text).substr(0, 16));
        // Only point elements pass on their own symbol; lines and areas get 10.
        rest.set("sym", e.kind == 2 ? e.style : 10).set("col", e.colour);
        for (size_t k = 0; k < 10 && k < e.labels.size(); ++k)
            rest.set("ASCI" + std::to_string(k + 1), std::string_view(e.labels[k]).substr(0, 32));
        for (size_t k = 0; k < e.x.size(); ++k) {
            const double px = e.x[k], py = e.y[k];
            // Vertices on the window's edge are kept. Lines are not cut, so no points arise where
            // they cross it.
            if (px < wx0 || px > wx1 || py < wy0 || py > wy1) continue;
            TLV::RecordValues r;
            r.set("x", px).set("y", py);
            records.push_back(r);
            records.back().append(rest);
        }
    }
    if (records.empty()) {
        // No table is written in this case, and it does not count as a failure.
        TLV::DAFFIRM(en ? "No points within the window" : "Keine Punkte im Fenster", 1);
        return;
    }
    if (!TLV::writeNewTable(pointsTableImage(), table, records, status)) return fail();
    TLV::saidSaved(table);
}

}  // namespace GIS
