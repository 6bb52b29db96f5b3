/*
 * Builds the tables a contour plot needs: the levels, a line type for each level and the zone
 * colours. A request first settles the folder of contour files, then takes the levels from a level
 * file or from a range and step, fills in default line types and zones, and last lets the ".ltp"
 * and ".czn" files replace these defaults. This order matters, since the defaults are derived from
 * the levels. One path asks the user through a dialog and the file selector, another decides from
 * the files present. A failed file question or read leaves a status other than 0 and ends the
 * request, while Cancel in a dialog or selector is no error.
 */
#include "levels.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "foundation/contours/contour_levels.h"
#include "dlgstate.h"
#include "dlgtemplates.h"
#include "filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/graphics/isord.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "tlvdata.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

using PLATFORM::Dialog;
using PLATFORM::kOk;

constexpr char kSep = '/';

// Blanks at both ends are trimmed, so the text fits dialog fields and can be joined into a
// heading.
std::string encoded(float value) {
    std::string text;
    TLV::GETENCOD(value, text);
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text));
}

// CATMESS gets status as an argument, so status is set to 1 after it: callers see a failure
// whatever the message call left there.
void readFailure(std::string_view section, const std::string& path, std::string_view trace, int32_t& status) {
    CatValues v;
    v.a(shortenedPath(path), 64);
    CATMESS(section, 20, v, status);
    CATERR(trace);
    status = 1;
}

// Whether the file exists; false with the message when the question fails.
bool fileExists(const std::string& path, bool& exists, std::string_view section, std::string_view trace,
                int32_t& status) {
    // With the error code nothing is thrown. A file that is merely absent is no error: exists
    // becomes false and the function still returns true, so callers must test both.
    std::error_code ec;
    exists = std::filesystem::exists(path, ec);
    if (ec) {
        readFailure(section, path, trace, status);
        return false;
    }
    return true;
}

// Cuts exactly four characters, so the path must end in a point and three letters: "plan.lvl" with
// ".czn" gives "plan.czn". The callers pass paths built with ".lvl".
std::string withExtension(const std::string& path, std::string_view extension) {
    return path.substr(0, path.size() - 4) + std::string(extension);
}

// Gives ISORD a zero-filled buffer of most numbers; count goes in as that capacity and comes back
// as the number read, to which the vector is then cut. After a failure it is not cut, so the
// callers return without using it.
bool readNumbers(const std::string& path, int32_t most, std::vector<float>& numbers, std::string_view trace,
                 int32_t& status) {
    numbers.assign(static_cast<size_t>(most), 0.0f);
    int32_t count = most;
    ISORD(path, numbers, count, status);
    if (status != 0) {
        CATERR(trace);
        return false;
    }
    numbers.resize(static_cast<size_t>(count));
    return true;
}

// The numbers are pairs of level and code. An odd number left over at the end is ignored, and
// writing the test as k + 1 < size keeps it valid for an empty vector.
void lineTypesFrom(const std::vector<float>& numbers, int32_t lineColour, LevelTables& tables) {
    tables.lineTypes.clear();
    for (size_t k = 0; k + 1 < numbers.size(); k += 2) {
        float code = numbers[k + 1];
        // A code below 11 carries no colour of its own and gets the caller's: with lineColour 3,
        // code 2 becomes 3 + 11 * 2 = 25. A code of 11 or more is kept as read.
        if (code < 11.0f) code = static_cast<float>(lineColour) + 11.0f * code;
        tables.lineTypes.emplace_back(numbers[k], code);
    }
}

// Pairs as in lineTypesFrom, but the second number is taken unchanged.
void zonesFrom(const std::vector<float>& numbers, LevelTables& tables) {
    tables.zones.clear();
    for (size_t k = 0; k + 1 < numbers.size(); k += 2) tables.zones.emplace_back(numbers[k], numbers[k + 1]);
}

// Gives each level the value that lineTypesFrom would make of code 1. The levels must be filled in
// before the call.
void defaultLineTypes(int32_t lineColour, LevelTables& tables) {
    tables.lineTypes.clear();
    for (float level : tables.levels) tables.lineTypes.emplace_back(level, static_cast<float>(lineColour) + 11.0f);
}

// A single zone, starting at the first level. Without levels there is no zone, which also keeps
// levels[0] from being read in an empty vector.
void defaultZones(int32_t zoneColour, LevelTables& tables) {
    tables.zones.clear();
    if (!tables.levels.empty()) tables.zones.emplace_back(tables.levels[0], static_cast<float>(zoneColour));
}

// The file selector for one of the files; -1 cancelled, 0 chosen (path),
// 1 after the message of a selector that cannot be shown.
int32_t chooseFile(const std::string& folder, const std::string& defaultName, std::string_view extension,
                   std::string& chosen, int32_t& status) {
    // The folder must end in a separator: the selector takes the text up to the last one as its
    // folder, and would otherwise open one folder higher.
    std::string path = folder;
    std::string name = FIXEDTEXT::fit(defaultName, 32);
    const std::string extensions[1] = {std::string(extension)};
    std::string full(256, ' ');
    int32_t selector = 0;
    FILSELBX(false, path, name, extensions, 1, full, selector);
    // Tested before the negative case because only this one is an error. Cancel returns -1 and
    // leaves status alone, so the caller can go on with its defaults.
    if (selector == 130) {
        CatValues none;
        CATMESS("ORVANTIE", 190, none, status);
        CATERR("getwert");
        status = 1;
        return 1;
    }
    if (selector < 0) return -1;
    chosen = FIXEDTEXT::trimRight(full);
    return 0;
}

// The dialog of template 115/215 for GETWERT and GETWERTE: false when it
// cannot be created.
bool levelDialog(float& first, float& last, float& step, std::string_view title, bool& levelSwitch, bool& lineSwitch,
                 bool& zoneSwitch) {
    // The range as given, kept for the heading and for starting again after a refused range, since
    // GEOSCA and the loop work on first and last themselves.
    const float first0 = first, last0 = last;
    for (;;) {
        // Each pass makes a new dialog filled from the variables, so after a refused entry the box
        // shows the values held here and not the text typed.
        auto d = createDialog(templateForLanguage(115));
        if (!d) return false;
        GEOSCA(first, last, step);
        std::string group = encoded(first0) + " :" + encoded(last0) + " " + std::string(title);
        if (group.size() > 64) group.resize(64);
        d->setText(1083, group);
        d->setText(10841, encoded(first));
        d->setText(1085, encoded(last));
        d->setText(1086, encoded(step));
        d->setChecked(10745, levelSwitch);
        for (int32_t id : {10841, 1085, 1086}) d->setEnabled(id, !levelSwitch);
        d->setChecked(10752, lineSwitch);
        d->setChecked(10762, zoneSwitch);
        for (int32_t id : {10745, 10752, 10762}) d->setCallback(id, GETWERTB);
        // Cancel counts as an answer and returns true, with everything zeroed: levelsFromRange
        // makes no levels of the range 0 to 0, and with the switches off no file is asked for.
        if (d->run() != kOk) {
            first = last = step = 0.0f;
            levelSwitch = lineSwitch = zoneSwitch = false;
            return true;
        }
        // The switches are read before the numbers are checked, so the user's ticks survive when a
        // number is refused and the box comes again.
        levelSwitch = d->checked(10745);
        lineSwitch = d->checked(10752);
        zoneSwitch = d->checked(10762);
        int32_t flag = 0;
        std::string text = FIXEDTEXT::fit(d->text(10841), 12);
        float a = 0.0f, b = 0.0f, c = 0.0f;
        GEOREA(text, a, flag);
        if (flag != 0) continue;
        text = FIXEDTEXT::fit(d->text(1085), 12);
        GEOREA(text, b, flag);
        // Equal ends pass and later give a single level. A last value below the first, such as 50
        // to 20, or one that cannot be read, puts the original range back.
        if (flag != 0 || b < a) {
            first = first0;
            last = last0;
            continue;
        }
        text = FIXEDTEXT::fit(d->text(1086), 12);
        GEOREA(text, c, flag);
        if (flag != 0) continue;
        first = a;
        last = b;
        step = c;
        return true;
    }
}

}  // namespace

// Trailing separators are stripped before the subfolder is added, so "/a/b//" gives
// "/a/b/isoline/". The result ends in a separator, on which chooseFile and the joined file names
// rely.
bool contourFolder(std::string& folder, std::string_view trace, int32_t& status) {
    std::string out;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", out, sp, blk, status);
    if (status != 0) {
        CATERR(trace);
        return false;
    }
    out = FIXEDTEXT::trimRight(out);
    while (out.size() > 1 && out.back() == kSep) out.pop_back();
    folder = out + kSep + "isoline" + kSep;
    return true;
}


// A range of 0 to 0 means no range and gives no levels; equal ends such as 5 and 5 give the one
// level 5, whatever the step. The step is passed by reference because GETWERT shows it after the
// call.
void levelsFromRange(float first, float last, float& step, std::vector<float>& levels, bool& enlarged) {
    levels.clear();
    enlarged = false;
    if (first == 0.0f && last == 0.0f) return;
    if (first == last) {
        levels.push_back(first);
        return;
    }
    // A step of 0, or one that does not lead from the first to the last
    // level, gives the 500 levels of the range (the step just too small
    // for them, which the limit then widens).
    if (!(step > 0.0f))
        step = static_cast<float>((static_cast<double>(last) - first) / (CONTOURLEVELS::kMostLevels + 1));
    CONTOURLEVELS::rangeLevels(first, last, step, levels, enlarged);
}

// Looks for a level file named after the subject, then for one named after the project. What it
// finds only presets the dialog's switches and the names proposed; the switches then decide
// whether the selector opens for each kind of file.
void GETWERT(std::string_view subject, float& first, float& last, float& step, std::string_view title,
             int32_t zoneColour, int32_t lineColour, LevelTables& tables, int32_t& status) {
    status = 0;
    tables = LevelTables{};
    std::string folder;
    if (!contourFolder(folder, "getwert", status)) return;
    const std::string subjectName = FIXEDTEXT::trimRight(subject);
    const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    std::string levelDefault, base = folder + code + ".lvl";
    bool exists = false;
    if (!fileExists(folder + subjectName + ".lvl", exists, "ORVANTIE", "getwert", status)) return;
    // With a blank subject the name tested was just ".lvl", so a hit there must not count.
    if (exists && !subjectName.empty()) {
        levelDefault = subjectName;
        base = folder + subjectName + ".lvl";
    } else {
        if (!fileExists(base, exists, "ORVANTIE", "getwert", status)) return;
        if (exists) levelDefault = code;
    }
    bool levelSwitch = !levelDefault.empty();
    bool zoneSwitch = false, lineSwitch = false;
    // Zone and line files are looked for beside base even when no level file was found, so one of
    // them alone can still set its switch.
    if (!fileExists(withExtension(base, ".czn"), zoneSwitch, "ORVANTIE", "getwert", status)) return;
    if (!fileExists(withExtension(base, ".ltp"), lineSwitch, "ORVANTIE", "getwert", status)) return;
    const std::string zoneDefault = zoneSwitch ? levelDefault : std::string();
    const std::string lineDefault = levelDefault;

    bool asked = false;
    // Without the dialog the switches stay as the files set them. GEOSCA works on copies, so the
    // caller's range is kept and only step can change.
    if (LAUNCH.titleSkipRequest) {
        float a = first, b = last;
        GEOSCA(a, b, step);
    } else if (levelDialog(first, last, step, title, levelSwitch, lineSwitch, zoneSwitch)) {
        asked = true;
    } else {
        // The dialog could not be created: the request goes on only if the levels are to come from
        // a file, otherwise it ends with empty tables.
        step = 0.0f;
        if (!levelSwitch) return;
    }

    std::string chosen;
    if (levelSwitch) {
        const int32_t c = chooseFile(folder, levelDefault, "lvl", chosen, status);
        // Cancel ends the request here, because without levels the other tables have nothing to
        // refer to. For the line and zone files below, Cancel just keeps the defaults.
        if (c != 0) return;
        if (!readNumbers(chosen, kMaxLevels, tables.levels, "getwert", status)) return;
    } else {
        bool enlarged = false;
        levelsFromRange(first, last, step, tables.levels, enlarged);
        // The levels are already built with the larger step; the notice appears only if the user
        // had the dialog and so could have entered the step.
        if (enlarged && asked) {
            char text[16];
            std::snprintf(text, sizeof text, "%6.2f", static_cast<double>(step));
            DAFFIRM(std::string(INSTALL.language == 1 ? "More than 500 levels defined. Continue with d = "
                                                      : "Mehr als 500 levels definiert. Weiter mit d = ") +
                        text,
                    1);
        }
    }
    defaultLineTypes(lineColour, tables);
    defaultZones(zoneColour, tables);
    if (lineSwitch) {
        const int32_t c = chooseFile(folder, lineDefault, "ltp", chosen, status);
        if (c > 0) return;
        if (c == 0) {
            std::vector<float> numbers;
            // Twice the level limit, since each level takes two numbers. A file with fewer than
            // two numbers holds no pair and leaves the defaults standing.
            if (!readNumbers(chosen, 2 * kMaxLevels, numbers, "getwert", status)) return;
            if (numbers.size() >= 2) lineTypesFrom(numbers, lineColour, tables);
        }
    }
    if (zoneSwitch) {
        const int32_t c = chooseFile(folder, zoneDefault, "czn", chosen, status);
        if (c > 0) return;
        if (c == 0) {
            std::vector<float> numbers;
            if (!readNumbers(chosen, 2 * kMaxLevels, numbers, "getwert", status)) return;
            if (numbers.size() >= 2) zonesFrom(numbers, tables);
        }
    }
}

// Fills the same tables as GETWERT without asking: any file that is found is used. A level file
// for the aquifer goes before the project's, and the range serves only when neither exists.
void GETWERTN(float& first, float& last, float& step, int32_t zoneColour, int32_t lineColour, LevelTables& tables,
              int32_t& status) {
    status = 0;
    tables = LevelTables{};
    if (step == 0.0f) GEOSCA(first, last, step);
    std::string folder;
    if (!contourFolder(folder, "getwertn", status)) return;
    const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    char number[8];
    // The clamp keeps the number at two digits, so 120 becomes 99. With project code "ABCDEF" and
    // aquifer 7 the file is "ABCD07.lvl".
    std::snprintf(number, sizeof number, "%02d", std::clamp(LEVELDIALOG.contourAquifer, 0, 99));
    const std::string aquiferFile = folder + code.substr(0, std::min<size_t>(4, code.size())) + number + ".lvl";
    std::string levelFile, base = folder + code + ".lvl";
    bool exists = false;
    if (!fileExists(aquiferFile, exists, "GEOISOL", "getwertn", status)) return;
    if (exists) {
        // base moves along with the level file, so the zone and line files are taken from the same
        // set and not from the project's.
        levelFile = base = aquiferFile;
    } else {
        if (!fileExists(base, exists, "GEOISOL", "getwertn", status)) return;
        if (exists) levelFile = base;
    }
    if (!levelFile.empty()) {
        if (!readNumbers(levelFile, kMaxLevels, tables.levels, "getwertn", status)) return;
    } else {
        bool enlarged = false;
        levelsFromRange(first, last, step, tables.levels, enlarged);
    }
    defaultLineTypes(lineColour, tables);
    defaultZones(zoneColour, tables);
    bool zoneFile = false, lineFile = false;
    if (!fileExists(withExtension(base, ".czn"), zoneFile, "GEOISOL", "getwertn", status)) return;
    if (!fileExists(withExtension(base, ".ltp"), lineFile, "GEOISOL", "getwertn", status)) return;
    std::vector<float> numbers;
    if (zoneFile) {
        if (!readNumbers(withExtension(base, ".czn"), 2 * kMaxLevels, numbers, "getwertn", status)) return;
        if (numbers.size() >= 2) zonesFrom(numbers, tables);
    }
    if (lineFile) {
        if (!readNumbers(withExtension(base, ".ltp"), 2 * kMaxLevels, numbers, "getwertn", status)) return;
        if (numbers.size() >= 2) lineTypesFrom(numbers, lineColour, tables);
    }
}

// The dialog part of GETWERT alone: the caller gets the range and the switches and has to act on
// them itself. A step of 0 comes back when the dialog cannot be created, and also after Cancel,
// which zeroes the range as well.
void GETWERTE(float& first, float& last, float& step, std::string_view title, bool& levelFile, bool& lineFile,
              bool& zoneFile) {
    if (LAUNCH.titleSkipRequest) {
        float a = first, b = last;
        GEOSCA(a, b, step);
        return;
    }
    if (!levelDialog(first, last, step, title, levelFile, lineFile, zoneFile)) step = 0.0f;
}

// Borrows the level dialog, with the step field holding the water level and the three switches off
// and disabled. If the dialog cannot be created, the limits stay as given and the water level is
// 0; Cancel sets all three to 0.
void GETZWERT(float& lower, float& upper, float& waterLevel) {
    waterLevel = 0.0f;
    const float lower0 = lower, upper0 = upper;
    for (;;) {
        auto d = createDialog(115);
        if (!d) return;
        d->setText(1083, encoded(lower0) + " :" + encoded(upper0) + " und Wasserstand");
        d->setText(10841, encoded(lower));
        d->setText(1085, encoded(upper));
        d->setText(1086, encoded(waterLevel));
        for (int32_t id : {10745, 10752, 10762}) {
            d->setChecked(id, false);
            d->setEnabled(id, false);
        }
        if (d->run() != kOk) {
            lower = upper = waterLevel = 0.0f;
            return;
        }
        float a = 0.0f, b = 0.0f, c = 0.0f;
        int32_t fa = 0, fb = 0, fc = 0;
        std::string t1 = FIXEDTEXT::fit(d->text(10841), 12), t2 = FIXEDTEXT::fit(d->text(1085), 12),
                    t3 = FIXEDTEXT::fit(d->text(1086), 12);
        GEOREA(t1, a, fa);
        GEOREA(t2, b, fb);
        GEOREA(t3, c, fc);
        if (fa != 0 || fb != 0 || fc != 0) continue;
        // Stricter than the level dialog: equal limits are refused too. The box then starts again
        // from the limits the caller gave.
        if (!(b > a)) {
            lower = lower0;
            upper = upper0;
            continue;
        }
        lower = a;
        upper = b;
        waterLevel = c;
        return;
    }
}

// Keeps the rule levelDialog sets when it fills the box: with levels from a file, the range and
// step fields are disabled. The other two switches also call this routine but change no field.
void GETWERTB(Dialog& d, int32_t control) {
    if (control == 10745) {
        const bool on = d.checked(10745);
        for (int32_t id : {10841, 1085, 1086}) d.setEnabled(id, !on);
    }
}

}  // namespace TLV
