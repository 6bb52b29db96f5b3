/*
 * Transforms map points between Gauss-Krueger and UTM zones in line graphics and in CSV lists. The
 * tool loop at the end picks a file, a direction and an output name, then hands over to the
 * graphics writer or the CSV writer; both pass their points through the same DatumTransform. One
 * table of twelve entries, addressed by a choice counted from 1, ties together the list text, the
 * zones and the output suffix. The grid file must be loaded before the first point is transformed,
 * which the tool does ahead of its loop. Points without a grid shift are counted and reported
 * after the output is written.
 */
#include "tlktrans.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "gis_files.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/isotitle.h"
#include "foundation/numerics/kootrans.h"
#include "toolbox/graphics/linwrite.h"
#include "foundation/store/memory.h"
#include "foundation/numerics/ntv2_methods.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_screen.h"
#include "tlvother.h"
#include "toolbox/display/tlvviewu.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/messagepath.h"

namespace GIS {

namespace {

namespace fs = std::filesystem;

// Holds one direction of the list. gk and utm are both set in either direction; toUtm alone
// decides which is the source and which the target.
struct Entry {
    const char* text;
    int gk;    // 3, 4, 5
    int utm;   // 32, 33
    bool toUtm;
};

// The order is binding: choice n means element n - 1 for the list text, the suffix and the zones
// alike. Choice 8 is element 7, "UTM33 to GK3": source zone UTM 33, target zone GK 3. An entry
// added or moved here also affects the fixed limit 12 in the checks below.
constexpr std::array<Entry, 12> kEntries = {{{"GK3 to UTM32", 3, 32, true},
                                             {"GK3 to UTM33", 3, 33, true},
                                             {"GK4 to UTM32", 4, 32, true},
                                             {"GK4 to UTM33", 4, 33, true},
                                             {"GK5 to UTM32", 5, 32, true},
                                             {"GK5 to UTM33", 5, 33, true},
                                             {"UTM32 to GK3", 3, 32, false},
                                             {"UTM33 to GK3", 3, 33, false},
                                             {"UTM32 to GK4", 4, 32, false},
                                             {"UTM33 to GK4", 4, 33, false},
                                             {"UTM32 to GK5", 5, 32, false},
                                             {"UTM33 to GK5", 5, 33, false}}};

// Any number other than 3 and 4 yields zone 5, so a new zone in the table needs a branch here.
const KOOTRANS::ZONE& gkZone(int zone) {
    return zone == 3 ? KOOTRANS::gk3 : zone == 4 ? KOOTRANS::gk4 : KOOTRANS::gk5;
}
const KOOTRANS::ZONE& utmZone(int zone) {
    return zone == 32 ? KOOTRANS::utm32 : KOOTRANS::utm33;
}

// The part of a name after its last separator.
std::string withoutFolder(std::string_view file) {
    const std::string name = FIXEDTEXT::trimRight(file);
    const size_t sep = name.find_last_of(INSTALL.pathSeparator);
    return sep == std::string::npos ? name : name.substr(sep + 1);
}

// The folder part of a name, its last separator included.
std::string folderOf(std::string_view file) {
    const std::string name = FIXEDTEXT::trimRight(file);
    const size_t sep = name.find_last_of(INSTALL.pathSeparator);
    return sep == std::string::npos ? std::string() : name.substr(0, sep + 1);
}

// Two existing files are compared by the file system, which also recognises one file reached under
// two names. An output that does not exist yet can only be compared by its normalised path.
bool sameFile(std::string_view a, std::string_view b) {
    std::error_code ec;
    const fs::path pa{std::string(a)}, pb{std::string(b)};
    if (fs::exists(pa, ec) && fs::exists(pb, ec) && fs::equivalent(pa, pb, ec)) return true;
    const fs::path ca = fs::weakly_canonical(pa, ec), cb = fs::weakly_canonical(pb, ec);
    return !ec && ca == cb;
}

// The values of a CSV line: separators are blanks, tabs and semicolons; a
// value takes a decimal point or comma.
std::vector<std::string> csvTokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::string token;
    for (const char c : line) {
        // The carriage return counts as a separator because the list is opened in binary mode,
        // where getline leaves it at the end of a CRLF line.
        if (c == ' ' || c == '\t' || c == ';' || c == '\r' || c == '\n') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    // "x,y,z" with decimal points: the commas separate.
    if (tokens.size() == 1 && tokens[0].find(',') != std::string::npos && tokens[0].find('.') != std::string::npos) {
        // Reached only by a single token with both a comma and a point: "3500000.5,5800000.25"
        // becomes two values. "3500000,5;5800000,25" has already given two tokens, and its commas
        // remain decimal commas.
        std::vector<std::string> parts;
        std::string part;
        // The comma appended to the token flushes the last part, which would otherwise never be
        // stored.
        for (const char c : tokens[0] + ",") {
            if (c == ',') {
                if (!part.empty()) parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        return parts;
    }
    return tokens;
}

// The height column of an output line: 9 characters, fixed with three
// decimals where the value fits them, else in exponent form, so that every
// value reads back from its columns.
std::string heightColumn(double z) {
    char text[32];
    if (std::fabs(z) < 99999.9995) {
        std::snprintf(text, sizeof text, "%9.3f", z);
    } else {
        // 123456 becomes " 1.23E+05". A negative value with a three-digit exponent, such as
        // -1.23E+100, takes ten characters, so one decimal is given up: -1.2E+100 has nine.
        std::snprintf(text, sizeof text, "%9.2E", z);
        if (std::string(text).size() > 9) std::snprintf(text, sizeof text, "%9.1E", z);
    }
    return text;
}

// Works on a copy, as the reader is handed the text to change. A token counts as a number only
// when the reader raises no flag and leaves nothing but blanks behind.
bool numberOf(const std::string& token, double& value) {
    std::string text = token;
    int32_t flag = 0;
    // Stars (a number too wide for its writer's field) are no number.
    ::GEOREA8(text, value, flag, TLV::toolboxTokens(true));
    return flag == 0 && FIXEDTEXT::isBlank(text);
}

}  // namespace

std::span<const std::string> transformationEntries() {
    // Built once, on the first call; the returned span stays valid for the whole program run
    // because the vector is static.
    static const std::vector<std::string> entries = [] {
        std::vector<std::string> e;
        for (const Entry& k : kEntries) e.push_back(FIXEDTEXT::fit(k.text, 13));
        return e;
    }();
    return entries;
}

// The view points into static strings, so callers may keep it. The suffix names the target only:
// choices 2, 4 and 6 all give "_utm33", choice 9 gives "_gk4".
std::string_view transformationSuffix(int32_t choice) {
    static const std::array<std::string, 12> suffixes = [] {
        std::array<std::string, 12> s;
        for (size_t k = 0; k < kEntries.size(); ++k)
            s[k] = kEntries[k].toUtm ? "_utm" + std::to_string(kEntries[k].utm) : "_gk" + std::to_string(kEntries[k].gk);
        return s;
    }();
    if (choice < 1 || choice > 12) return {};
    return suffixes[static_cast<size_t>(choice - 1)];
}

// Goes from source grid to geographic coordinates on the source ellipsoid, shifts these to the
// other datum, then projects them on the target ellipsoid. x and y are overwritten with the
// result.
void DatumTransform::operator()(double& x, double& y) {
    if (choice < 1 || choice > 12) return;
    const Entry& e = kEntries[static_cast<size_t>(choice - 1)];
    // Gauss-Krueger goes with Bessel and UTM with GRS80; ellipsoid and zone must be switched
    // together, or the projection would run on the wrong figure of the earth.
    const KOOTRANS::ELLIPSOID& from = e.toUtm ? KOOTRANS::bessel : KOOTRANS::grs80;
    const KOOTRANS::ELLIPSOID& to = e.toUtm ? KOOTRANS::grs80 : KOOTRANS::bessel;
    const KOOTRANS::ZONE& source = e.toUtm ? gkZone(e.gk) : utmZone(e.utm);
    const KOOTRANS::ZONE& target = e.toUtm ? utmZone(e.utm) : gkZone(e.gk);
    double b = 0.0, l = 0.0;
    // The projection routines take the northing first, hence y before x here and in the call back
    // at the end.
    KOOTRANS::HR2BL(y, x, from, source, b, l);
    // Outside every grid there is no shift: the point is projected as it
    // is and counted (the shift routines would say so as well, but only
    // after a first search has found a grid).
    int32_t cls = 6;
    NTV2_METHODS::FIND_REC(b, l, cls);
    if (cls == 6) {
        ++outside;
    } else {
        int32_t shift = 0;
        if (e.toUtm)
            KOOTRANS::GK2UTM(b, l, shift);
        else
            KOOTRANS::UTM2GK(b, l, shift);
        // This count and the one above lie in exclusive branches, so a point is counted at most
        // once per call.
        if (shift == KOOTRANS::kOutsideGrid) ++outside;
    }
    KOOTRANS::BL2HR(b, l, to, target, y, x);
}

void reportOutside(int64_t outside) {
    if (outside <= 0) return;
    // The status of the message stays local, so the warning cannot turn a finished output into a
    // failure for the caller.
    int32_t status = 0;
    CatValues v;
    CATMESS("TLVTOOLS", TLV::countedMessage(350, std::min<int64_t>(outside, 99999999), v), v, status);
}

std::string csvProposal(std::string_view file) {
    const std::string name = withoutFolder(file);
    // Cuts at the last dot, the graphic proposal below at the first: "map.1.csv" proposes "map.1",
    // while "map.1.lin" proposes "map".
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string graphicProposal(std::string_view file) {
    const std::string name = withoutFolder(file);
    const size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void LINWRTKT(std::string& name, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
              std::span<double> ys, int32_t capacity, int32_t choice, int32_t& status) {
    DatumTransform transform{choice, 0};
    // The writer transforms the frame's five points first for its window
    // and again where the frame element is written: they count once.
    int64_t calls = 0;
    TLV::LINWRITETR(
        name,
        [&](double& px, double& py) {
            transform(px, py);
            // calls runs on past 5, so the reset happens exactly once. With all five frame points
            // outside the grid, the first round counts to 5 and is cleared, and the second round
            // leaves 5.
            if (++calls == 5) transform.outside = 0;
        },
        x, y, maxPoints, xs, ys, capacity, status);
    if (status > 0) return CATERR("linwrtkt");
    reportOutside(transform.outside);
}

void CSVWRTKT(std::string_view input, std::string_view output, int32_t choice, int32_t& status) {
    status = 0;
    auto fail = [&](int32_t number, std::string_view file) {
        nameMessage("TLVTOOLS", number, file, status);
        CATERR("csvwrtkt");
    };
    const std::string in = FIXEDTEXT::trimRight(input), out = FIXEDTEXT::trimRight(output);
    // Checked before anything is opened, so a refused output leaves the input untouched.
    if (sameFile(in, out)) return fail(330, out);
    std::ifstream file(in, std::ios::binary);
    if (!file) return fail(20, in);
    DatumTransform transform{choice, 0};
    // The whole output is gathered in bytes and written only after the input has been read to its
    // end; a read error therefore leaves no partial list.
    std::string bytes, line;
    int64_t passedOver = 0, beyond = 0;
    while (std::getline(file, line)) {
        const std::vector<std::string> tokens = csvTokens(line);
        if (tokens.empty()) continue;
        double x = 0.0, y = 0.0, z = 0.0;
        if (tokens.size() < 2 || !numberOf(tokens[0], x) || !numberOf(tokens[1], y)) {
            ++passedOver;
            continue;
        }
        // A third token that is no number does not reject the line: the point is written with two
        // columns. Tokens after the third are not carried over.
        const bool withZ = tokens.size() >= 3 && numberOf(tokens[2], z);
        // A point that no map holds (an infinity, 1e308, a height of 1e308)
        // is passed over and counted, as is one the transformation takes
        // beyond its columns.
        if (!TLV::coordinateUsable(x) || !TLV::coordinateUsable(y) || (withZ && !TLV::coordinateUsable(z))) {
            ++beyond;
            continue;
        }
        transform(x, y);
        // Keeps the F13.4 columns: 99999999.0000 fills thirteen characters, 100000000.0000 would
        // need fourteen. The negated comparison also catches a NaN, for which every ordered
        // comparison is false.
        if (!(std::fabs(x) < 1.0e8) || !(std::fabs(y) < 1.0e8)) {
            ++beyond;
            continue;
        }
        char text[64];
        if (withZ)
            std::snprintf(text, sizeof text, "%13.4f%13.4f%s\r\n", x, y, heightColumn(z).c_str());
        else
            std::snprintf(text, sizeof text, "%13.4f%13.4f\r\n", x, y);
        bytes += text;
    }
    // getline ends the loop at the end of the file and on a read error alike; bad() tells the two
    // apart.
    if (file.bad()) return fail(20, in);
    file.close();
    if (!SAFEFILE::writeFile(out, bytes)) return fail(30, out);
    TLV::saidSaved(out);
    reportOutside(transform.outside);
    // Lines without two numbers (a header among them, TLVTOOLS 370) and
    // lines of values no map holds (TLVTOOLS 640) are said, so that no
    // point goes unnoticed.
    const auto passed = [&](int32_t number, int64_t lines) {
        if (lines <= 0) return;
        int32_t shown = 0;
        CatValues v;
        // The message number is fetched in a statement of its own, so that v has received the
        // count before the file name is added and the message shown.
        const int32_t said = TLV::countedMessage(number, std::min<int64_t>(lines, 99999999), v);
        v.a(FIXEDTEXT::fit(in, 64), 64);
        CATMESS("TLVTOOLS", said, v, shown);
    };
    passed(370, passedOver);
    passed(640, beyond);
}

void TLKTRANS(std::string& file, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    // These statics outlive the call: the first-call setup runs once, and a later call opens its
    // file dialog in the folder of the last output.
    static bool firstCall = true;
    static std::string folder, proposal;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlktrans");
    };
    ScratchBlock block;
    std::span<double> xs, ys;
    int32_t n = 0;
    if (!takeBlocks(block, xs, ys, n, status)) return fail();
    TLV::GRWSTATUS(13);
    // The grid file of the datum shift; without it the tool does not start
    // (the tool list hides it then).
    const std::string grid = FIXEDTEXT::trimRight(INSTALL.rootFolder) + "database" + INSTALL.pathSeparator + "beta2007.gsb";
    if (!fileExists(grid)) {
        CatValues v;
        v.a(shortenedPath(grid), 64);  // its name kept in a long path
        CATMESS("TLVTOOLS", 355, v, status);
        return fail();
    }
    KOOTRANS::INIT_VARS(grid, status);
    if (status > 0) return fail();
    std::vector<std::string> types = {"lin", "csv"};
    const bool english = GIS::english();
    // The shorter of the two arrays sets the limit, so an index valid for one is valid for both.
    const int32_t capacity = static_cast<int32_t>(std::min(x.size(), y.size()));
    for (;;) {
        TLV::BLOCK.frameMark = 1;
        if (firstCall) {
            firstCall = false;
            folder = toolFolder("");
            proposal = FIXEDTEXT::trimRight(INSTALL.projectCode);
            TLV::GRWSTATUS(10);
        }
        if (!followProjectRequest(block, file, x, y, capacity, folder, status)) return fail();
        std::string name = FIXEDTEXT::trimRight(file);
        if (name.empty()) {
            std::string full;
            const int32_t result = selectFile(false, folder, proposal, types, full, status);
            // 130 is the dialog's failure and goes on the traceback; any other value but 0 ends
            // the tool normally, through the closing steps after the loop.
            if (result == 130) return fail();
            if (result != 0) break;
            name = full;
            file = name;
        }
        // The last three characters alone choose the path: "lin" is loaded as a graphic, anything
        // else is read as a CSV list. The type list is reordered to match, so that the output
        // dialog gets the input's type first.
        const bool lineFile = name.size() >= 3 && name.compare(name.size() - 3, 3, "lin") == 0;
        types = lineFile ? std::vector<std::string>{"lin", "csv"} : std::vector<std::string>{"csv", "lin"};
        if (lineFile) {
            GraphicKind kind;
            if (!loadGraphic(name, block, xs, ys, n, kind, status)) return fail();
            // Such a graphic holds no map coordinates; it is transformed all
            // the same, as the user chose it, and the note says so.
            if (kind.section)
                TLV::DAFFIRM(english ? "A cross section holds stations and heights, not map coordinates: "
                                       "they are transformed as if they were"
                                     : "Ein Schnitt enth\xE4lt Stationen und H\xF6hen, keine Kartenkoordinaten: "
                                       "sie werden wie solche transformiert",
                             1);
            else if (kind.timeGraph || kind.diagram || kind.zAxis)
                TLV::DAFFIRM(english ? "A hydrograph holds times and values, not map coordinates: "
                                       "they are transformed as if they were"
                                     : "Eine Ganglinie enth\xE4lt Zeiten und Werte, keine Kartenkoordinaten: "
                                       "sie werden wie solche transformiert",
                             1);
            proposal = graphicProposal(name);
        } else {
            proposal = csvProposal(name);
        }
        const int32_t choice = TLV::GETSELKT("Transformation", transformationEntries(), 12, transformationEntries()[0]);
        if (choice < 0) break;
        // "map" with choice 5 becomes "map_utm32", offered in the input's own folder.
        proposal += std::string(transformationSuffix(choice));
        std::string output;
        std::string outFolder = folderOf(name);
        const int32_t result = selectFile(true, outFolder, proposal, types, output, status);
        if (result == 130) return fail();
        if (result != 0) break;
        folder = folderOf(output);
        if (lineFile) {
            // The writer forms the layer files from the last three
            // characters: a name without an extension gets ".lin".
            const std::string last = withoutFolder(output);
            const size_t dot = last.find_last_of('.');
            // Also adds the ending when more than three characters follow the last dot: "map.lin"
            // gives 7 - 3 = 4 and stays, "map.v2_utm32" gives 12 - 3 = 9 and becomes
            // "map.v2_utm32.lin".
            if (dot == std::string::npos || last.size() - dot > 4) output += ".lin";
            LINWRTKT(output, block.x, block.y, kPoints, xs, ys, n, choice, status);
        } else {
            CSVWRTKT(name, output, choice, status);
        }
        if (status > 0) return fail();
        // Blanking the name makes the next round ask for a file; without it the loop would convert
        // the same one again. The loop ends only by a cancelled dialog or a failure.
        file = std::string(file.size(), ' ');
        proposal.clear();
    }
    TLV::BLOCK.batchOutput = false;
    // Closing the block can itself fail, so status is checked once more before the tool returns.
    block.close(status);
    if (status > 0) fail();
}

}  // namespace GIS
