#include "tlvwator.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/tablelock.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/register/arrays.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

constexpr char kSep = '/';

// A full boundary name as compared: 13 characters, a main-grid magnifier
// "0" read as a blank.
std::string normalised(std::string name, bool wide) {
    name = FIXEDTEXT::fit(name, 13);
    if (!wide) {
        name[12] = ' ';
        if (name[3] == '0') name[3] = ' ';
    } else if (name.compare(3, 2, " 0") == 0) {
        name[4] = ' ';
    }
    return name;
}

// The levels' columns of the working line (0-based start, width).
constexpr size_t kLevelFrom = 21, kLevelWidth = 9;

// A level in columns 22 to 30 of the working line: fixed-point, width 9,
// one implied decimal without a point.
bool levelOf(const std::string& working, double& level) {
    std::string digits;
    for (char c : working.substr(kLevelFrom, kLevelWidth))
        if (c != ' ') digits.push_back(c);
    level = 0.0;
    if (digits.empty()) return true;
    if (!readRealField(digits, level)) return false;
    if (digits.find_first_of(".eEdD") == std::string::npos) level /= 10.0;
    return true;
}

// The levels the tool takes: those a single-precision value holds.
constexpr ValueRange kLevelRange{-kSingleLargest, kSingleLargest};

// A listing the tool refuses: TLVTOOLS number with the line (when it is
// one of the message's values) and the file; status positive, false.
bool refused(int32_t message, int32_t line, const std::string& path, int32_t& status) {
    CatValues v;
    if (line > 0) v.i(line);
    v.a(shortenedPath(path), 64);
    CATMESS("TLVTOOLS", message, v, status);
    status = 1;
    CATERR("waterrd");
    return false;
}

// Reads the listing: the names and levels of its last section. False after
// a failure (its message shown): a listing cut within a line (TLVTOOLS
// 3166) or one whose header of river levels does not stand over the
// columns the levels are read from (TLVTOOLS 3167).
bool readListing(const std::string& path, std::vector<std::string>& names, std::vector<float>& levels,
                 int32_t& status) {
    auto fail = [&] {
        CatValues v;
        v.a(shortenedPath(path), 64);
        CATMESS("TALVERON", 20, v, status);
        status = 1;
        CATERR("waterrd");
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail();
    names.clear();
    levels.clear();
    bool section = false;
    std::string field;  // the levels' field of the section: hr or hb
    std::string line;
    int32_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        // The engine ends every line of its listing: a last line without
        // its end is what is left of a listing cut short.
        if (in.eof()) return refused(3166, 0, path, status);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = FIXEDTEXT::fit(line, 80);
        if (line.compare(0, 4, "HDD-") == 0) break;
        if (FIXEDTEXT::isBlank(line)) continue;
        const std::string working = line.substr(6, 74);
        size_t caption = working.find("hr in m  qr");
        if (caption == std::string::npos) caption = working.find("hb in m  qb");
        if (caption != std::string::npos) {
            // The caption of the levels stands over their columns (22 to
            // 30 of the working line); a header elsewhere heads columns
            // that are not where the levels are read.
            if (caption < kLevelFrom || caption + 7 > kLevelFrom + kLevelWidth) return refused(3167, number, path, status);
            section = true;
            field = working.substr(caption, 2);
            names.clear();
            levels.clear();
            continue;
        }
        if (!section) continue;
        const bool wide = working[12] != ' ';
        const std::string end = wide ? working.substr(11, 2) : working.substr(10, 2);
        if (FIXEDTEXT::isBlank(end)) continue;
        double level = 0.0;
        if (!levelOf(working, level)) return fail();
        // A level beyond the single-precision range (a listing written by
        // another program, or damaged) is refused here, naming its line
        // and field, before the table is touched.
        if (!INRANGE(level, kLevelRange)) {
            valueRefused(number, field, level, kLevelRange, path, status);
            CATERR("waterrd");
            return false;
        }
        names.push_back(normalised(working.substr(0, wide ? 13 : 12), wide));
        levels.push_back(static_cast<float>(level));
    }
    if (in.bad()) return fail();
    // A file without a table of river levels (no listing, or a listing of
    // a model without rivers) gives no level to any record.
    if (!section) {
        CatValues v;
        v.a(shortenedPath(path), 64);
        CATMESS("TLVTOOLS", 770, v, status);
        status = 1;
        CATERR("waterrd");
        return false;
    }
    return true;
}

// The full boundary name of a record made of its fields' values, as the
// engine names a boundary: the name's first three characters, the
// magnifier code (one character, two when wide), the column and row in
// three places and the layer in two as the cell keys write them, a number
// of 0 as blanks; a record without a column (a river's or a water's head,
// its is blank or 0) is named by its three characters alone, which no line
// of a listing names. A number that does not read, or a negative one,
// gives a name no listing holds.
std::string composedName(const std::string& record, bool wide) {
    bool e1 = false, e2 = false, e3 = false, e4 = false;
    std::string name, code;
    int32_t is = 0, jz = 0, mg = 0;
    DBASCI(record, "name", name, e1);
    DBINT(record, "is", is, e2);
    DBINT(record, "jz", jz, e3);
    DBINT(record, "mg", mg, e4);
    if (e1 || e2 || e3 || e4 || is < 0 || jz < 0 || mg < 0) return std::string();
    const std::string stem = FIXEDTEXT::fit(FIXEDTEXT::trimRight(name).substr(0, 3), 3);
    if (is == 0) return stem;
    const int32_t width = wide ? 2 : 1;
    code = std::string(static_cast<size_t>(width), ' ');
    if (DBFIELDL("lupe") > 0) {
        bool e = false;
        std::string lupe;
        DBASCI(record, "lupe", lupe, e);
        lupe = FIXEDTEXT::trimRight(lupe);
        if (!e && !lupe.empty()) code = std::string(static_cast<size_t>(width) - std::min<size_t>(lupe.size(), width), ' ') + lupe.substr(0, width);
    }
    return stem + code + CELLKEY::cell(is, jz, mg, true);
}

void deleteArrays() {
    int32_t status = 0;
    for (const char* name : {ARR::fluname, ARR::fluhanf})
        if (const int32_t index = MEMNR(name); index != 0) MEMDEL(index, status);
}

}  // namespace

void TLVWATOR(std::string_view file, int32_t& status) {
    status = 0;
    const bool en = english();
    std::string listing = FIXEDTEXT::trimRight(file);
    if (listing.empty()) {
        chooseProjectFile("w", projectFolderFor("result"), listing, "tlvwator", status);
        if (listing.empty()) return;
    }

    // The listing, kept in the work area as fluname and fluhanf.
    std::vector<std::string> names;
    std::vector<float> levels;
    if (!readListing(listing, names, levels, status)) {
        CATERR("tlvwator");
        return;
    }
    const auto count = static_cast<int32_t>(names.size());
    if (count > 0) {
        int32_t nameIndex = 0, levelIndex = 0;
        MEMDEF(ARR::fluname, MEMORYMOD::kCharacter, 13, count, 0, 0, 0, nameIndex, status);
        if (status == 0) MEMDEF(ARR::fluhanf, MEMORYMOD::kReal, 4, count, 0, 0, 0, levelIndex, status);
        for (int32_t k = 1; k <= count && status == 0; ++k) {
            MEMWC1(nameIndex, names[static_cast<size_t>(k - 1)], k, k, status);
            if (status == 0) MEMWR1(levelIndex, std::span<const float>(&levels[static_cast<size_t>(k - 1)], 1), k, k, status);
        }
        if (status != 0) {
            deleteArrays();
            CATERR("waterrd");
            CATERR("tlvwator");
            return;
        }
    }

    // The table, where the engine reads it, edited under its lock from its
    // reading to its replacement.
    const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    const std::string table = code.substr(0, std::min<size_t>(code.size(), 4)) + "rabe.dbf";
    std::string path;
    auto fail = [&] {
        deleteArrays();
        CATERR("strupdat");
        CATERR("tlvwator");
    };
    if (!findTable(table, path, true, "strupdat", status)) {
        deleteArrays();
        CATERR("tlvwator");
        return;
    }
    TABLELOCK::Lock lock;
    if (!lock.take(path, TABLELOCK::Mode::Edit, "strupdat", status)) {
        deleteArrays();
        CATERR("tlvwator");
        return;
    }
    DBOPEN(path, status);
    if (status != 0) return fail();
    const int32_t lupe = DBFIELDL("lupe");
    const bool wide = lupe >= 2;
    const int32_t mgEnd = DBPOSITION("mg") + DBFIELDL("mg") - 1;
    // The full boundary name of a record: its first 12 (13) characters
    // where the fields name to mg fill them, else, for a name field wider
    // than the name's place (the engine's own tables, as the example's),
    // made of the fields' values as the engine names a boundary node.
    const bool first = DBPOSITION("name") == 1;
    const bool packed = first && DBFIELDL("mg") > 0 && mgEnd == (wide ? 13 : 12);
    const bool fielded = first && !packed && DBFIELDL("name") > 3 && DBFIELDL("is") > 0 && DBFIELDL("jz") > 0 &&
                         DBFIELDL("mg") > 0 && DBPOSITION("mg") > DBPOSITION("name");
    if (!packed && !fielded) {
        DBASE::DBDISCARD();
        deleteArrays();
        DAFFIRM(en ? (wide ? "Full name of boundary condition must have 13 letters"
                           : "Full name of boundary condition must have 12 letters")
                   : "Vollst\xE4ndiger RB-Name (Name,Lupe,IS,JZ,MG) ist inkorrekt",
                1);
        return;
    }
    for (const char* field : {"hz", "randwert"}) {
        if (DBFIELDL(field) == 0) {
            DBASE::DBDISCARD();
            CatValues v;
            v.a(field, 8).a(shortenedPath(path), 64);
            CATMESS("DBOPEN", 60, v, status);
            status = 1;
            return fail();
        }
    }
    const int32_t hzAt = DBPOSITION("hz");
    const int32_t records = DBASE::TABLE.recordCount;
    const size_t slash = path.rfind(kSep);
    std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    // A value its field cannot hold ends the job with its message: the
    // bar goes as the job goes.
    WorkJob job(FIXEDTEXT::fit("Update " + fileName, 72));
    int32_t done = 0, updated = 0;
    size_t next = 0;  // where the next search begins
    const bool passed = updateRecords([&](std::string& text, bool& changed) {
        ++done;
        job.step(0.1f + 100.0f * static_cast<float>(done) / static_cast<float>(std::max(records, 1)));
        if (text[static_cast<size_t>(hzAt - 1)] != 'a') return true;
        const std::string name = normalised(packed ? text.substr(0, wide ? 13 : 12) : composedName(text, wide), wide);
        const auto n = names.size();
        for (size_t step = 0; step < n; ++step) {
            const size_t d = (next + step) % n;
            if (names[d] != name) continue;
            // In the field's form; a value wider than it ends the update.
            if (!writeField(text, "randwert", static_cast<double>(levels[d]), done, path, status)) {
                DBASE::DBDISCARD();
                return false;
            }
            changed = true;
            ++updated;
            next = d + 1;
            break;
        }
        return true;
    }, status);
    if (!passed) return fail();
    job.finish();
    fileName = FIXEDTEXT::trimRight(fileName.substr(0, std::min<size_t>(fileName.size(), 16)));
    DAFFIRM(TLV::changedRecords(updated, fileName), 1);
    deleteArrays();
}

}  // namespace TLV
