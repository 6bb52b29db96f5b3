/*
 * Cuts section profiles out of a points table. TLVPROFS finds the table and reserves three work
 * arrays, and TLVPROFU does the work: it reads the profile definitions, writing each accepted
 * profile's trace on the way, then loads the undeleted points into the arrays and writes one table
 * for each profile's corridor. The dBase layer keeps one current table in DBASE::TABLE, so the
 * definitions are read to their end before the points table is opened. Bad definitions are shown
 * and passed over, while failures of reading or writing end the run with a positive status.
 */
#include "tlvprofs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/graphics/isoblnwt.h"
#include "measured_tools.h"
#include "points.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"

namespace TLV {
namespace {

constexpr char kSep = '/';

struct Profile {
    std::string name;  // trimmed
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    double width = 0.0;
};

// A number of a fixed field: as written when it holds a point or an
// exponent, else with the implied decimals. False for a field that is no
// number.
bool fixedNumber(std::string_view field, int32_t decimals, double& value) {
    std::string digits;
    for (char c : field)
        if (c != ' ') digits.push_back(c);
    // A blank field counts as a valid 0. A named record with all its coordinates blank therefore
    // gets through the reading and is dropped later, because its end points coincide.
    if (digits.empty()) {
        value = 0.0;
        return true;
    }
    if (!readRealField(digits, value)) return false;
    // The implied decimals apply to bare digits: with 1 decimal "12345" becomes 1234.5, while
    // "12.5" and "1e3" are taken as written.
    if (digits.find_first_of(".eEdD") == std::string::npos) value /= std::pow(10.0, decimals);
    return true;
}

// Padding makes a record that is too short read as blank fields, and the test of at keeps substr
// from throwing beyond the end of the text.
std::string fieldOf(const std::string& record, size_t at, size_t width) {
    std::string text = at < record.size() ? record.substr(at, width) : std::string();
    text.resize(width, ' ');
    return text;
}

// The values of a point of the corridor: X, Y, Z, ZEXP, SYM, COL.
RecordValues pointValues(float x, float y, float h) {
    RecordValues r;
    r.set("x", static_cast<double>(x)).set("y", static_cast<double>(y));
    std::string z, zexp;
    valueFields(h, z, zexp);
    // The symbol tells the two forms of a height apart: a blank exponent gives 10, a height
    // written with an exponent gives 20.
    r.set("z", z).set("zexp", zexp).set("sym", FIXEDTEXT::isBlank(zexp) ? 10 : 20).set("col", 1);
    return r;
}

// The header of the profile tables.
std::vector<unsigned char> profileImage() {
    // Having a DEL field, a profile table passes the check that TLVPROFU makes on its input and
    // can serve as a points table again.
    const DBASE::ImageField fields[] = {{"X", 'N', 11, 3},    {"Y", 'N', 11, 3},     {"Z", 'N', 7, 3},
                                        {"ZEXP", 'N', 3, 0},  {"PNAME", 'C', 16, 0}, {"SYM", 'N', 2, 0},
                                        {"COL", 'N', 2, 0},   {"DEL", 'C', 1, 0},    {"ART", 'C', 1, 0},
                                        {"RAND", 'N', 4, 0},  {"ASCI1", 'C', 16, 0}};
    return DBASE::tableImage(fields);
}

// Reads the profile definitions; false after a failure.
bool readProfiles(const std::string& definitions, std::vector<Profile>& profiles, int32_t& status) {
    DBOPEN(definitions, status);
    if (status != 0) return false;
    // The width of x1 decides the layout of the whole record. Narrow, the six numbers start at
    // offsets 5, 12, 19, 26, 33 and 40 and the corridor width at 47; wide, they start at 5, 16,
    // 27, 38, 49 and 60 and the width at 71.
    const bool narrow = DBFIELDL("x1") == 7;
    const size_t w = narrow ? 7 : 11;
    const int32_t decimals = narrow ? 1 : 3;
    std::string text;
    bool end = false;
    while (!end) {
        // The text that arrives together with end is still processed, since end is tested before
        // the next reading.
        DBREADL(text, end, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            return false;
        }
        Profile p;
        p.name = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(fieldOf(text, 0, 5)));
        double v[7] = {};
        bool ok = !p.name.empty();
        for (size_t k = 0; k < 6 && ok; ++k) ok = fixedNumber(fieldOf(text, 5 + k * w, w), decimals, v[k]);
        if (ok) ok = fixedNumber(fieldOf(text, 5 + 6 * w, 3), 1, v[6]);
        const std::string shown = FIXEDTEXT::trimRight(text);
        // The name becomes the profile's table beside the definitions: it
        // stays in their folder (no separator, no leading point, no link
        // of that name out of the folder).
        const size_t cut = definitions.find_last_of(kSep);
        std::string inside;
        if (!ok || p.name.find(kSep) != std::string::npos || p.name[0] == '.' ||
            !nameStaysInFolder(cut == std::string::npos ? std::string() : definitions.substr(0, cut + 1),
                               p.name + ".dbf", inside)) {
            DAFFIRM("Zeile inkorrekt: " + shown, 1);
            continue;
        }
        p.x1 = v[0];
        p.y1 = v[1];
        p.x2 = v[2];
        p.y2 = v[3];
        p.width = v[6];
        // TLVPROFU divides by the length of the line, so a profile of length 0 must not reach the
        // list.
        if (p.x1 == p.x2 && p.y1 == p.y2) {
            DAFFIRM((english() ? "Profile " : "Profil ") + p.name +
                        (english() ? ": start and end point coincide" : ": Anfangs- und Endpunkt fallen zusammen"),
                    1);
            continue;
        }
        profiles.push_back(p);
        // The trace: the line and the marker point.
        std::string out;
        int32_t sp = 0, blk = 0;
        FILENAME("geoout", out, sp, blk, status);
        if (status != 0) {
            // The table may already be closed after its last record, hence the test of its state
            // before it is discarded.
            if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBDISCARD();
            return false;
        }
        out = FIXEDTEXT::trimRight(out);
        if (out.empty() || out.back() != kSep) out.push_back(kSep);
        const std::string trace = out + "isoline" + kSep + p.name + ".cut";
        const double lx[2] = {v[0], v[2]}, ly[2] = {v[1], v[3]};
        const double mx[1] = {v[4]}, my[1] = {v[5]};
        int32_t pen = 1;
        // Three calls build the trace in this order: the two points of the line, the single marker
        // point, and a call without points. Each runs if the one before it succeeded, and pen is
        // set back to 1 for the marker whatever the first call left in it.
        ISOBLNWT(trace, 2, pen, -1.0e38f, 2, 4, 0, "", lx, ly, status);
        pen = 1;
        if (status == 0) ISOBLNWT(trace, 1, pen, -1.0e38f, 4, 21, 2, "", mx, my, status);
        if (status == 0) ISOBLNWT(trace, 0, pen, -1.0e38f, 0, 0, 0, "", {}, {}, status);
        if (status != 0) {
            if (DBASE::TABLE.state == DBASE::kStateOpen) DBASE::DBDISCARD();
            return false;
        }
    }
    return true;
}

}  // namespace

void TLVPROFS(std::string_view table, int32_t& status) {
    status = 0;
    std::string path = FIXEDTEXT::trimRight(table);
    if (path.empty()) {
        std::string data;
        if (!folderOf("geodbs", data, status)) return CATERR("tlvprofs");
        chooseTable(data, "dbf", path, "tlvprofs", status);
        if (status != 0 || path.empty()) return;
    }
    int32_t n = 0;
    if (!recordCount(path, n, "tlvprofs", status)) return;
    AREABOPN("tlvdelet", status);
    if (status != 0) {
        CATERR("tlvprofs");
        return;
    }
    const auto count = static_cast<size_t>(n);
    // Four bytes a point, rounded up to whole words: 5 points need 20 bytes and get 27 / 8 = 3
    // words.
    const int64_t words = (4 * static_cast<int64_t>(n) + 7) / 8;
    const int64_t ax = IAREA(words), ay = IAREA(words), az = IAREA(words);
    if (!AREA::enoughSpace("TLVTOOLS", 10, status) || ax == 0 || ay == 0 || az == 0) {
        status = 1;
        CATERR("tlvprofs");
        return;
    }
    // Turns a work-area address into a span of exactly count reals, leaving out the padding of the
    // last word.
    auto reals = [&](int64_t address) {
        return AREA::viewAs<float>(AREA::words(address, static_cast<size_t>(words)), count);
    };
    TLVPROFU(path, reals(ax), reals(ay), reals(az), n, status);
    if (status != 0) {
        CATERR("tlvprofs");
        return;
    }
    AREABCLS("tlvdelet", status);
}

void TLVPROFU(std::string_view table, std::span<float> x, std::span<float> y, std::span<float> z, int32_t n,
              int32_t& status) {
    status = 0;
    const std::string path = FIXEDTEXT::trimRight(table);
    const size_t slash = path.rfind(kSep);
    // The folder keeps its separator and is empty for a bare file name, so that folder + name is a
    // usable path in both cases.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    auto fail = [&] { CATERR("tlvprofu"); };

    // 1, 2. The profile definitions.
    std::string definitions = folder + "tlvprofi.dbf";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(definitions, ec)) {
        // Without a definition table beside the points, the user picks one; cancelling returns
        // with status 0 and nothing written.
        chooseTable(projectFolderFor(""), "dbf", definitions, "tlvprofu", status);
        if (status != 0 || definitions.empty()) return;
    }
    std::vector<Profile> profiles;
    if (!readProfiles(definitions, profiles, status)) return fail();

    // 4. The points table (nothing waits for Enter).
    CONSOLE::writeFree(path);

    // 5, 6. The points.
    DBOPEN(path, status);
    if (status != 0) return fail();
    // The widths describe the table opened last, so they have to be fetched after this DBOPEN.
    const PointFields widths = pointFields();
    if (widths.del == 0) {
        DBASE::DBDISCARD();
        CATMESS("TLVTOOLS", 90, CatValues{}, status);
        status = 1;
        return fail();
    }
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    GEOWORK("Read " + base, 0.0f);
    const int32_t records = DBASE::TABLE.recordCount;
    // The shortest of the three arrays and n limit the points kept, so a table that has grown
    // since it was counted cannot write past the arrays.
    const int32_t capacity = std::min<int32_t>({n, static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size()),
                                                static_cast<int32_t>(z.size())});
    int32_t kept = 0;
    std::string text;
    bool end = false;
    for (int32_t k = 1; !end && k <= records; ++k) {
        DBREADL(text, end, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            return fail();
        }
        GEOWORK("Read " + base, 0.1f + 100.0f * static_cast<float>(k) / static_cast<float>(std::max(records, 1)));
        PointRecord p;
        bool error = false;
        ISOHYRD(text, widths, p, error);
        if (error) {
            if (!end) DBASE::DBDISCARD();
            pathMessage("TLVTOOLS", 20, path, status);
            return fail();
        }
        // A record at exactly (0, 0) is taken as holding no point, while x = 0 with y = 5 counts.
        // A deletion mark of whatever letter leaves the point out.
        if ((p.x != 0.0 || p.y != 0.0) && FIXEDTEXT::isBlank(p.deletion) && kept < capacity) {
            x[static_cast<size_t>(kept)] = static_cast<float>(p.x);
            y[static_cast<size_t>(kept)] = static_cast<float>(p.y);
            z[static_cast<size_t>(kept)] = p.value();
            ++kept;
        }
    }
    if (!end) DBASE::DBDISCARD();
    GEOWORK("Read " + base, 100.0f);

    // 7. The profiles.
    const std::vector<unsigned char> image = profileImage();
    for (size_t q = 0; q < profiles.size(); ++q) {
        const Profile& p = profiles[q];
        const std::string output = folder + p.name + ".dbf";
        // Canonical paths are compared so that a link or a "./" in one of them does not hide that
        // both name the same file. The test has to precede table.open, which is given the output
        // path.
        if (std::filesystem::weakly_canonical(output, ec) == std::filesystem::weakly_canonical(path, ec)) {
            DAFFIRM((english() ? "Profile " : "Profil ") + p.name +
                        (english() ? ": its table would replace the points table" : ": seine Tabelle w\xFCrde die Punkttabelle ersetzen"),
                    1);
            continue;
        }
        const double length = std::hypot(p.x2 - p.x1, p.y2 - p.y1);
        // (c, s) is the unit vector along the line and (-s, c) the one across it. A line from (0,
        // 0) to (100, 0) with width 10 gives the corners (-10, 5), (110, 5), (110, -5) and (-10,
        // -5): the width beyond each end and half of it to each side.
        const double c = (p.x2 - p.x1) / length, s = (p.y2 - p.y1) / length, w = p.width;
        double cx[5] = {p.x1 - w * c - w * s / 2, p.x2 + w * c - w * s / 2, p.x2 + w * c + w * s / 2,
                        p.x1 - w * c + w * s / 2, 0.0};
        double cy[5] = {p.y1 - w * s + w * c / 2, p.y2 + w * s + w * c / 2, p.y2 + w * s - w * c / 2,
                        p.y1 - w * s - w * c / 2, 0.0};
        // The fifth corner repeats the first and closes the outline for INPOLY.
        cx[4] = cx[0];
        cy[4] = cy[0];
        const auto xmin = static_cast<float>(*std::min_element(cx, cx + 4));
        const auto xmax = static_cast<float>(*std::max_element(cx, cx + 4));
        const auto ymin = static_cast<float>(*std::min_element(cy, cy + 4));
        const auto ymax = static_cast<float>(*std::max_element(cy, cy + 4));
        float px[5], py[5];
        for (size_t k = 0; k < 5; ++k) {
            // Corners are rounded to single precision as the points were, and both are then moved
            // to the corner of the box, so that INPOLY works with small differences instead of
            // large map coordinates.
            px[k] = static_cast<float>(cx[k]) - xmin;
            py[k] = static_cast<float>(cy[k]) - ymin;
        }
        CONSOLE::writeFree(output);
        HeldRecords table;
        if (!table.open(image, output, status)) return fail();
        for (int32_t k = 0; k < kept; ++k) {
            const auto i = static_cast<size_t>(k);
            // The cheap box test comes first and spares most distant points the polygon test.
            if (x[i] < xmin || x[i] > xmax || y[i] < ymin || y[i] > ymax) continue;
            if (!INPOLY(x[i] - xmin, y[i] - ymin, px, py, 5)) continue;
            if (!table.add(pointValues(x[i], y[i], z[i]), status)) return fail();
        }
        // A profile without points is a table of one blank record.
        const bool none = table.written() == 0;
        // none was settled before this blank record is added, because adding it raises the count
        // of written records.
        if (none && !table.add(RecordValues(), status)) return fail();
        if (!table.finish(status)) return fail();
        if (none) {
            DAFFIRM((english() ? "Profil " : "Profil ") + p.name + (english() ? " not found" : " nicht gefunden"), 1);
        } else {
            // Saving is reported once, after the last profile in the list: three profiles with
            // points give one message, naming the third table.
            if (q + 1 == profiles.size()) DAFFIRM("... " + TLV::shownName(output) + (english() ? " saved" : " gespeichert"), 1);
        }
    }
}

}  // namespace TLV
