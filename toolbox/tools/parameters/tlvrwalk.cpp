#include "tlvrwalk.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <istream>

#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "foundation/store/memory.h"
#include "pointtable.h"
#include "foundation/formats/walk_layout.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

std::vector<DBASE::ImageField> particleFields(int32_t width) {
    return {{"X", 'N', width, 3},   {"Y", 'N', width, 3}, {"Z", 'N', 7, 3}, {"ZEXP", 'N', 3, 0},
            {"PNAME", 'C', 16, 0}, {"SYM", 'N', 2, 0},   {"COL", 'N', 1, 0}, {"DEL", 'C', 1, 0}};
}

// The position of the "w" of the last "wa" of the file's name (a folder's
// "wa" does not count) with at least one character after it (0-based), npos
// when there is none. The engine names the saved particles "wa" and the
// time label, which may be a single digit (wa4).
size_t lastWa(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    if (path.size() < name + 3) return std::string::npos;
    for (size_t c = path.size() - 3 + 1; c-- > name;)
        if (path.compare(c, 2, "wa") == 0) return c;
    return std::string::npos;
}

// The next line of the index list as a field of its first width
// characters: a CR, a Ctrl-Z or a tab in it is a blank, a short line is
// padded with blanks (a list written with CRLF, or by hand with lines of
// any length, reads as the engine's). False at the list's end.
bool listField(std::istream& list, size_t width, std::string& field) {
    std::string line;
    if (!std::getline(list, line)) return false;
    field.assign(width, ' ');
    GEOLINE(line, field);
    return true;
}

// The particles whose entry number names no line of the index list: how
// many, the first of them (its number in the saved array) and its entry
// (TLVTOOLS 810, one of them 811).
struct UnlistedEntries {
    int32_t count = 0, particle = 0, entry = 0;
    void add(int32_t j, int32_t e) {
        if (count++ > 0) return;
        particle = j;
        entry = e;
    }
    void say(int32_t t, const std::string& listName) const {
        if (count == 0) return;
        int32_t shown = 0;
        CatValues v;
        const int32_t number = countedMessage(810, count, v);
        v.i(t).i(particle).i(entry).a(shortenedPath(listName), 64);
        CATMESS("TLVTOOLS", number, v, shown);
    }
};

}  // namespace

RecordValues particleValues(double x, double y, double v, std::string_view name) {
    RecordValues r;
    r.set("x", x).set("y", y);
    // The saved values are single precision, and so are the bounds.
    const float single = static_cast<float>(v);
    if (v <= WALKLAYOUT::kNoValue) {
        // No value: Z and ZEXP stay blank.
    } else if (single >= -99.999f && single <= 999.999f) {
        r.set("z", v);
    } else {
        std::string z, zexp;
        exponentFields(v, z, zexp);
        r.set("z", z).set("zexp", zexp);
    }
    r.set("pname", name.substr(0, 16)).set("sym", 10).set("col", 2);
    return r;
}

void TLVRWALU(std::istream& list, std::string_view listName, std::span<const double> particles,
              std::span<const int32_t> entries, int32_t d1, int32_t d2, int32_t t, std::string_view table,
              int32_t& status) {
    status = 0;
    const bool en = english();
    std::vector<std::string> names;
    for (int32_t i = 1; i <= t; ++i) {
        std::string line;
        if (!listField(list, 20, line)) {
            pathMessage("TLVTOOLS", 20, std::string(listName), status);
            return CATERR("tlvrwalu");
        }
        names.push_back(line.substr(10, 10));
    }
    const std::string path(table);
    double low = 0.0, high = 0.0;
    for (int32_t j = 0; j < d2; ++j)
        for (int32_t c = 1; c <= 2; ++c) {
            const double v = particles[static_cast<size_t>(j) * static_cast<size_t>(d1) + static_cast<size_t>(c)];
            low = std::min(low, v);
            high = std::max(high, v);
        }
    const int32_t width = fittingWidth(low, high, 11, 3);
    HeldRecords out;
    if (!out.open(DBASE::tableImage(particleFields(width)), path, status)) return CATERR("tlvrwalu");
    UnlistedEntries unlisted;
    for (int32_t j = 0; j < d2; ++j) {
        const size_t at = static_cast<size_t>(j) * static_cast<size_t>(d1);
        std::string name;
        if (t > 0 && !entries.empty()) {
            const int32_t e = entries[static_cast<size_t>(j)];
            // An entry outside the list names nothing, and is told.
            if (e >= 1 && e <= t)
                name = names[static_cast<size_t>(e - 1)];
            else
                unlisted.add(j + 1, e);
        }
        if (!out.add(particleValues(particles[at + 1], particles[at + 2], particles[at + 3], name), status))
            return CATERR("tlvrwalu");
    }
    if (!out.finish(status)) {
        pathMessage("TLVTOOLS", 30, path, status);
        return CATERR("tlvrwalu");
    }
    unlisted.say(t, std::string(listName));
    DAFFIRM(TLV::shownName(path) + (en ? " saved" : " gespeichert"), 1);
}

void TLVRWALK(std::string& file, int32_t& status) {
    status = 0;
    std::string path = FIXEDTEXT::trimRight(file);
    if (path.empty()) {
        chooseProjectFile("wa", projectFolderFor("save"), path, "tlvrwalk", status);
        if (path.empty()) return;
    }
    const size_t c = lastWa(path);
    if (c == std::string::npos) {
        pathMessage("TLVTOOLS", 20, path, status);
        return CATERR("tlvrwalk");
    }
    const std::string prefix = path.substr(0, c);

    // The saved array, taken whole and given back to the store.
    SavedArray saved;
    if (!readSavedArray(path, saved, status)) return CATERR("tlvrwalk");
    const int32_t d1 = saved.extents[0], d2 = saved.extents[1];
    if (d1 < 4 || d2 < 0) {
        pathMessage("TLVTOOLS", 20, path, status);
        return CATERR("tlvrwalk");
    }
    // The entry of each particle in the index list; none for path lines
    // and lists of four values.
    std::vector<int32_t> entries;
    const bool pathLines = saved.extents[2] >= 1;
    std::vector<double> particles;
    if (pathLines) {
        // Each particle at the mark of its own start, its start position;
        // its fifth value is its start, no index entry.
        const WALKLAYOUT::Walk walk = WALKLAYOUT::walkOf(saved.values, d1, d2, saved.extents[2], {}, 0, false, 0.0);
        particles.assign(static_cast<size_t>(d1) * static_cast<size_t>(d2), 0.0);
        for (int32_t p = 1; p <= walk.np; ++p) {
            const int32_t s = walk.startMark(p);
            for (int32_t c = 1; c <= d1 && s != 0; ++c)
                particles[static_cast<size_t>(p - 1) * static_cast<size_t>(d1) + static_cast<size_t>(c - 1)] =
                    walk.value(c, p, s);
        }
    } else {
        particles = saved.values;
    }
    // The fifth value: the four bytes of an integer in a single-precision
    // list, the number itself in a double one.
    if (d1 == 5 && !pathLines) {
        entries.resize(static_cast<size_t>(d2));
        for (size_t j = 0; j < entries.size(); ++j)
            entries[j] = saved.type == MEMORYMOD::kReal ? saved.words[5 * j + 4]
                                                         : static_cast<int32_t>(std::lround(saved.values[5 * j + 4]));
    }

    // The index list.
    const std::string listName = prefix + "rwaindex";
    std::ifstream list;
    int32_t t = 0;
    std::error_code ec;
    if (d1 == 5 && std::filesystem::exists(listName, ec)) {
        list.open(listName, std::ios::binary);
        std::string first;
        if (!list || !listField(list, 8, first) || !readIntegerField(first, t) || t < 0) {
            pathMessage("TLVTOOLS", 20, listName, status);
            return CATERR("tlvrwalk");
        }
        // Blank columns 1 to 8 would read as no entries and leave every
        // name blank unsaid: a count written further right is refused.
        if (FIXEDTEXT::trimRight(first).empty()) {
            pathMessage("TLVTOOLS", 812, listName, status);
            return CATERR("tlvrwalk");
        }
    }
    const std::string table = prefix + "rwalk.dbf";
    // Written beside the saved array: only in the project.
    if (!outputInProject(table, status)) return CATERR("tlvrwalk");
    TLVRWALU(list, listName, particles, entries, d1, d2, t, table, status);
    if (status != 0) return CATERR("tlvrwalk");
    file = table;
}

}  // namespace TLV
