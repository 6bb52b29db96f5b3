/*
 * Builds the first global parameter table of a new rectangular grid as a dBase file. GEOINIT takes
 * the dimensions from the dialog into the shared grid description and calls the writer of the
 * chosen layout; both writers end in writeTable. There a Layout supplies field list and header
 * figures, image turns them into header bytes, nodes computes coordinates and layer bottoms, and
 * record fills one text per node and layer for the table calls of TLV. writeTable reads m, n and l
 * from gridDescription, not from its arguments, so they must be set and positive before a writer
 * is called.
 */
#include "geoinit.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "griddesc.h"
#include "foundation/base/routine.h"
#include "toolbox/util/paranames.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/dialog/toolvalues.h"
#include "foundation/base/messagepath.h"

namespace GRID {

namespace {

// One field of an initial table: name, type, length, decimals, the first of
// the four bytes at offset 12 of its descriptor and its byte 30.
struct Field {
    // At most ten characters, so that a zero byte still stands between the name and the type at
    // byte 11 of the descriptor.
    const char* name;
    char type;
    // byte12 is a literal because the lengths do not yield it: in the current layout it follows
    // them up to ZU (IDX at 33, ten wide, then 43), but the entry after the seven-wide ZU has 49,
    // not 50.
    int32_t length, decimals, byte12, byte30;
};

// The order here is the order of the fields in a record. The 45 entries make a header of 32 + 45 *
// 32 + 1 = 1473 bytes, and their lengths add up to 233, with the deletion mark 234; a field added
// or widened needs the figures in layout changed with it.
constexpr Field kCurrent[] = {
    {"X", 'N', 11, 3, 1, 0},      {"Y", 'N', 11, 3, 12, 0},     {"LUPE", 'N', 2, 0, 23, 0},
    {"IS", 'N', 3, 0, 25, 0},     {"JZ", 'N', 3, 0, 28, 0},     {"MG", 'N', 2, 0, 31, 0},
    {"IDX", 'N', 10, 0, 33, 0},   {"ZU", 'N', 7, 2, 43, 1},     {"M1", 'N', 7, 2, 49, 1},
    {"ZO", 'N', 7, 2, 55, 1},     {"GEL", 'N', 7, 2, 61, 1},    {"KF1", 'N', 3, 1, 67, 0},
    {"KE1", 'N', 3, 0, 70, 0},    {"STX", 'N', 3, 1, 73, 0},    {"STXE", 'N', 3, 0, 76, 0},
    {"STY", 'N', 3, 1, 79, 0},    {"STYE", 'N', 3, 0, 82, 0},   {"STZ", 'N', 3, 1, 85, 0},
    {"STZE", 'N', 3, 0, 88, 0},   {"LEAK", 'N', 3, 1, 91, 0},   {"LEAKE", 'N', 3, 0, 94, 0},
    {"NE", 'N', 5, 3, 97, 0},     {"NS", 'N', 5, 3, 102, 0},    {"S0", 'N', 5, 3, 107, 0},
    {"S0E", 'N', 3, 0, 112, 0},   {"GWR", 'N', 5, 1, 115, 0},   {"HAN", 'N', 7, 2, 120, 1},
    {"MIG1", 'N', 5, 3, 126, 0},  {"MIG1E", 'N', 3, 0, 131, 0}, {"BIL1", 'C', 4, 0, 134, 0},
    {"BIL2", 'C', 4, 0, 138, 0},  {"BIL3", 'C', 4, 0, 142, 0},  {"ISOT", 'N', 2, 0, 146, 0},
    {"ISOTH", 'N', 2, 0, 148, 0}, {"KOP", 'N', 2, 0, 150, 0},   {"LNVF", 'C', 1, 0, 152, 0},
    {"R", 'N', 2, 0, 153, 0},     {"GWL", 'C', 4, 0, 155, 0},   {"BODEN", 'C', 4, 0, 159, 0},
    {"W", 'N', 7, 3, 163, 0},     {"WEXP", 'N', 3, 0, 170, 0},  {"COLB", 'N', 2, 0, 173, 0},
    {"COLA", 'N', 2, 0, 175, 0},  {"ASCI", 'C', 32, 0, 177, 0}, {"COM", 'C', 20, 0, 209, 0}};

// 38 entries make a header of 32 + 38 * 32 + 1 = 1249 bytes, and 205 characters of fields plus the
// deletion mark a record of 206. LUPE and R are one character of type C here, and there is no IDX
// or ZO.
constexpr Field kOlder[] = {
    {"X", 'N', 11, 3, 1, 0},      {"Y", 'N', 11, 3, 12, 0},    {"LUPE", 'C', 1, 0, 23, 0},
    {"IS", 'N', 3, 0, 24, 0},     {"JZ", 'N', 3, 0, 27, 0},    {"MG", 'N', 2, 0, 30, 0},
    {"ZU", 'N', 7, 2, 32, 1},     {"M1", 'N', 7, 2, 38, 1},    {"M2", 'N', 7, 2, 43, 1},
    {"M3", 'N', 7, 2, 48, 1},     {"KF1", 'N', 3, 1, 53, 0},   {"KE1", 'N', 3, 0, 56, 0},
    {"KF2", 'N', 3, 1, 59, 0},    {"KE2", 'N', 3, 0, 62, 0},   {"KF3", 'N', 3, 1, 65, 0},
    {"KE3", 'N', 3, 0, 68, 0},    {"GWR", 'N', 4, 1, 71, 0},   {"HAN", 'N', 7, 2, 75, 1},
    {"BIL1", 'C', 4, 0, 81, 0},   {"BIL2", 'C', 4, 0, 85, 0},  {"BIL3", 'C', 4, 0, 89, 0},
    {"ISOT", 'N', 2, 0, 93, 0},   {"KOP", 'N', 2, 0, 95, 0},   {"R", 'C', 1, 0, 97, 0},
    {"W", 'N', 7, 3, 98, 0},      {"WEXP", 'N', 3, 0, 105, 0}, {"COLB", 'N', 2, 0, 108, 0},
    {"COLA", 'N', 2, 0, 110, 0},  {"ASCI", 'C', 32, 0, 112, 0}, {"GWL", 'C', 4, 0, 144, 0},
    {"BODEN", 'C', 4, 0, 148, 0}, {"ISOTH", 'N', 2, 0, 152, 0}, {"GEL", 'N', 7, 2, 154, 1},
    {"NE", 'N', 5, 3, 160, 0},    {"NS", 'N', 5, 3, 165, 0},   {"S0", 'N', 5, 3, 170, 0},
    {"SEXP", 'N', 2, 0, 175, 0},  {"COM", 'C', 20, 0, 177, 0}};

struct Layout {
    // Refers to one of the constant arrays above, which live for the whole run, so a Layout can be
    // returned and copied by value.
    std::span<const Field> fields;
    int32_t headerLength, recordLength;
    unsigned char tail[3];  // bytes 29 to 31 of the header
};

Layout layout(bool current) {
    if (current) return {kCurrent, 1473, 234, {0x10, 0xF9, 0x09}};
    return {kOlder, 1249, 206, {0x10, 0x71, 0x08}};
}

// Gives the bytes of a table without records. What is not set stays zero, among it bytes 4 to 7,
// where a dBase header keeps the record count.
std::vector<unsigned char> image(const Layout& t) {
    std::vector<unsigned char> b(static_cast<size_t>(t.headerLength) + 1, 0);
    b[0] = 3;
    b[1] = 115;
    b[2] = 12;
    b[3] = 3;
    // Both lengths are stored low byte first: 1473 is 0x05C1, so byte 8 becomes 0xC1 and byte 9
    // 0x05.
    b[8] = static_cast<unsigned char>(t.headerLength & 0xFF);
    b[9] = static_cast<unsigned char>(t.headerLength >> 8);
    b[10] = static_cast<unsigned char>(t.recordLength & 0xFF);
    b[11] = static_cast<unsigned char>(t.recordLength >> 8);
    for (int k = 0; k < 3; ++k) b[static_cast<size_t>(29 + k)] = t.tail[k];
    // The fixed part of the header takes 32 bytes and each descriptor another 32, so after the
    // loop at is 32 + 45 * 32 = 1472 for the current layout.
    size_t at = 32;
    for (const Field& f : t.fields) {
        const std::string_view name(f.name);
        for (size_t c = 0; c < name.size(); ++c) b[at + c] = static_cast<unsigned char>(name[c]);
        b[at + 11] = static_cast<unsigned char>(f.type);
        b[at + 12] = static_cast<unsigned char>(f.byte12);
        b[at + 13] = 0x07;
        b[at + 14] = 0xA7;
        b[at + 15] = 0x13;
        b[at + 16] = static_cast<unsigned char>(f.length);
        b[at + 17] = static_cast<unsigned char>(f.decimals);
        b[at + 20] = 1;
        b[at + 30] = static_cast<unsigned char>(f.byte30);
        at += 32;
    }
    // 0x0D closes the descriptors as the last byte of the header; 0x1A, the end-of-file mark,
    // takes the one byte reserved beyond the header length. Both fit only while headerLength
    // agrees with the number of fields.
    b[at] = 0x0D;
    b[at + 1] = 0x1A;
    return b;
}

// The grid's node values, by successive addition as the tables always had
// them.
struct Nodes {
    // One value more than there are columns or rows; record counts nodes from 1 and subtracts 1 to
    // index them.
    std::vector<double> x, y;
    std::vector<float> z;  // bottoms of layers 1..l at 0..l-1
    float thickness = 1.0f, h0 = 1.0f;
    int32_t m = 0, n = 0, l = 0;
    CELLKEY::KeyWidths keys{};  // of the cell key IDX, as the engine writes it
};

// m and n must be positive, as they divide the extents, and l at least 1, as record reads z[0].
// With xmin 100, xmax 500 and m = 4 the step is 100 and x becomes 100, 200, 300, 400, 500.
Nodes nodes(double xmin, double xmax, double ymin, double ymax, float thickness, float h0, int32_t m, int32_t n,
            int32_t l) {
    Nodes v;
    v.m = m;
    v.n = n;
    v.l = l;
    v.keys = CELLKEY::keyWidths(m, n, l);
    v.thickness = thickness;
    v.h0 = h0;
    const double dx = (xmax - xmin) / m, dy = (ymax - ymin) / n;
    v.x.resize(static_cast<size_t>(m) + 1);
    v.y.resize(static_cast<size_t>(n) + 1);
    v.x[0] = xmin;
    for (int32_t j = 1; j <= m; ++j) v.x[static_cast<size_t>(j)] = v.x[static_cast<size_t>(j - 1)] + dx;
    v.y[0] = ymin;
    for (int32_t i = 1; i <= n; ++i) v.y[static_cast<size_t>(i)] = v.y[static_cast<size_t>(i - 1)] + dy;
    v.z.assign(static_cast<size_t>(l), 0.0f);
    // Runs from the lowest layer up, each bottom built on the one below: three layers of thickness
    // 10 give z = {20, 10, 0}.
    for (int32_t k = l - 1; k >= 1; --k) v.z[static_cast<size_t>(k - 1)] = v.z[static_cast<size_t>(k)] + thickness;
    return v;
}

// The record text of node (j, i), layer k of the table being written, its
// record number, each value in its field's form: false with the field
// whose value cannot go in (no number).
bool record(const Layout& t, bool current, const Nodes& v, int32_t j, int32_t i, int32_t k, int32_t number,
            std::string& text, std::string& bad) {
    // The caller swaps texts, so an earlier record may still be in here; without the clearing its
    // values could show in fields this record leaves out.
    text.clear();
    const bool edge = j == v.m + 1 || i == v.n + 1;
    const float z = v.z[static_cast<size_t>(k - 1)];
    // The first layer is tested first, so a grid of one layer gets -1; three layers get -1, 2 and
    // 1.
    const int32_t kop = k == 1 ? -1 : (k == v.l ? 1 : 2);
    // The order of the branches counts: coordinates and indices stand before the empty edge branch
    // and so go into each record, while the rest is reached for inner nodes alone. A numeric field
    // without a branch ends in the zero at the bottom, so one that must start otherwise or stay
    // unset has to be named before it.
    for (const Field& f : t.fields) {
        const std::string_view name(f.name);
        // Starts as written, so that a field the branches pass over does not count as refused at
        // the check below.
        int32_t flag = DBASE::kPutWritten;
        // A number too wide for its field at its decimals goes in with
        // fewer, or whole in a field widened when the table is complete (a
        // coordinate of eight digits, a bottom below -1000 m).
        auto real = [&](double value) { DBASE::DBPUT(text, number, name, DBASE::FieldValue::of(value), flag); };
        if (name == "X") {
            real(v.x[static_cast<size_t>(j - 1)]);
        } else if (name == "Y") {
            real(v.y[static_cast<size_t>(i - 1)]);
        } else if (name == "IS") {
            real(j);
        } else if (name == "JZ") {
            real(i);
        } else if (name == "MG") {
            real(k);
        } else if (edge) {
        } else if (name == "LUPE") {
            // The main grid's code, written as the layer writes it.
            if (current) DBASE::DBPUT(text, number, name, DBASE::FieldValue::of(int64_t{0}), flag);
        } else if (name == "IDX") {
            real(CELLKEY::cellIndex(v.keys, 0, j, i, k));
        } else if (name == "ZU") {
            real(z);
        } else if (name == "M1") {
            real(v.thickness);
        } else if (name == "ZO" && current) {
            real(static_cast<double>(z + v.thickness));
        } else if (name == "GEL" && current) {
            // The top of layer 1, equal for all layers of a node: with bottoms {20, 10, 0} and
            // thickness 10 it is 30, while ZO is 30, 20 and 10.
            real(static_cast<double>(v.z[0] + v.thickness));
        } else if (name == "KF1") {
            real(1.0);
        } else if (name == "KE1") {
            real(-4);
        } else if (name == "HAN") {
            real(v.h0);
        } else if (name == "KOP") {
            real(kop);
        } else if (f.type == 'C' || name == "R" || name == "W" || name == "WEXP" || name == "COLB" ||
                   name == "COLA" || name == "LNVF" || (!current && (name == "ISOTH" || name == "GEL" ||
                                                                     name == "NE" || name == "NS" ||
                                                                     name == "S0" || name == "SEXP"))) {
        } else {
            real(0);  // the further start values, all zero
        }
        if (!DBASE::putDone(flag)) {
            bad = f.name;
            return false;
        }
    }
    return true;
}

// Writes (m + 1) * (n + 1) * l records, for m = 4, n = 3 and l = 2 that is 5 * 4 * 2 = 40.
void writeTable(bool current, double xmin, double xmax, double ymin, double ymax, float thickness, float h0,
                int32_t& status) {
    status = 0;
    const GridDescription& g = gridDescription();
    auto fail = [] { CATERR("geoinit"); };
    const Layout t = layout(current);
    const Nodes v = nodes(xmin, xmax, ymin, ymax, thickness, h0, g.m, g.n, g.l);

    // The folder and the table's name.
    std::string folder;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME("geodbs", folder, sp, blk, status);
    if (status > 0) return fail();
    // Blanks go first, since they would hide a trailing separator from the loop that follows; path
    // then gets exactly one separator between folder and name.
    folder = FIXEDTEXT::trimRight(folder);
    while (!folder.empty() && folder.back() == INSTALL.pathSeparator) folder.pop_back();
    // The engine's name of the global table of the layout: the prefix and
    // "pa00.dbf", or the one-character code 0's (exampar0.dbf; hrspara0.dbf
    // for a prefix of fewer than four letters).
    const std::string prefix = tablePrefix(INSTALL.projectCode);
    const std::string path = folder + INSTALL.pathSeparator +
                             (current ? prefix + "pa00.dbf" : PARAFILE::oneCharacterNames(prefix, '0').front());
    auto refuse = [&](int32_t number, const std::string& field) {
        CatValues values;
        if (number == 230) values.a(field, 10);
        const std::string p = shortenedPath(path);
        values.a(p, 64);
        CATMESS("TALVERON", number, values, status);
        // Raised to 1 if the message call leaves it at 0 or below, so that a refusal cannot look
        // like a written table.
        if (status <= 0) status = 1;
        fail();
    };

    // The table is begun beside its name: an existing table stays as it was
    // until this one is complete.
    const std::vector<unsigned char> header = image(t);
    TLV::DBOPENI(header, static_cast<int32_t>(header.size()), path, 0, status);
    if (status != 0) return fail();
    std::string text, bad;
    // Each record is handed on one late, so that the last goes with mode 3.
    std::string held;
    // Mode 1 goes with the first record handed on, 2 with those after it. With at least one
    // column, row and layer there are four records or more, so the first is never also the last.
    int32_t mode = 1, number = 0;
    for (int32_t i = 1; i <= g.n + 1; ++i) {
        for (int32_t j = 1; j <= g.m + 1; ++j) {
            for (int32_t k = 1; k <= g.l; ++k) {
                // The table is already open at this point, so a value that does not go in has the
                // begun table discarded before the message names the field.
                if (!record(t, current, v, j, i, k, ++number, text, bad)) {
                    DBASE::DBDISCARD();
                    return refuse(230, bad);
                }
                if (!held.empty()) {
                    TLV::DBWRITS(mode, held, status);
                    if (status != 0) return fail();
                    mode = 2;
                }
                // Keeps this record for the next round without copying it; the text that comes
                // back in exchange is cleared by record.
                held.swap(text);
            }
        }
    }
    TLV::DBWRITS(3, held, status);
    if (status != 0) return fail();
    TLV::DAFFIRM(TLV::shownName(path) + (INSTALL.language == 1 ? " saved" : " gespeichert"), 1);
}

}  // namespace

void WRITE_PANEW(double xmin, double xmax, double ymin, double ymax, float thickness, float h0, int32_t& status) {
    writeTable(true, xmin, xmax, ymin, ymax, thickness, h0, status);
}

void WRITE_PAOLD(double xmin, double xmax, double ymin, double ymax, float thickness, float h0, int32_t& status) {
    writeTable(false, xmin, xmax, ymin, ymax, thickness, h0, status);
}

void GEOINIT(int32_t& status) {
    status = 0;
    OPTDLG::AquiferDimensions d;
    OPTDLG::GETABMAQ(d);
    GridDescription& g = gridDescription();
    // Stored before the check because the writers read the size from here; GEOPDIM later takes
    // layoutKind to name the new table.
    g.m = d.columns;
    g.n = d.rows;
    g.l = d.aquifers;
    g.layoutKind = d.layout;
    if (d.columns <= 0 || d.rows <= 0 || d.aquifers <= 0) {
        // m = 0 is what GEOPLUP tests for "no grid"; n, l and the layout kind keep what the dialog
        // gave.
        g.m = 0;
        return;
    }
    // Each layout value other than 2 is written in the older form.
    if (d.layout == 2) {
        WRITE_PANEW(d.xmin, d.xmax, d.ymin, d.ymax, d.thickness, d.initialHead, status);
    } else {
        WRITE_PAOLD(d.xmin, d.xmax, d.ymin, d.ymax, d.thickness, d.initialHead, status);
    }
    if (status != 0) CATERR("geoinit");
}

}  // namespace GRID
