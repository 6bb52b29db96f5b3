/*
 * Gives the measured-values tools their common dealings with the user and the table reader:
 * messages, file choice and passes over a table's records. The selector calls end in
 * takeSelection, which turns the selector's answer into a path, a blank path after Cancel, or a
 * message. A failed choice or pass comes back in status with the routine put on the traceback, so
 * a caller tests status before it uses the path or the count.
 */
#include "measured_tools.h"

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/util/tlv_dbase.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

// Takes what the selector left: the chosen file into path, blank after
// Cancel; TALVERON 130 when the selector could not be shown.
void takeSelection(int32_t selector, const std::string& full, std::string& path, std::string_view routine,
                   int32_t& status) {
    // Cleared first, so that a failed or cancelled choice leaves no earlier path behind.
    path.clear();
    if (selector == 130) {
        CATMESS("TALVERON", 130, CatValues{}, status);
        status = 1;
        CATERR(routine);
        return;
    }
    if (selector < 0) return;
    path = FIXEDTEXT::trimRight(full);
}

}  // namespace

bool english() {
    return INSTALL.language == 1;
}

void announceSaved(const std::string& path, int32_t without, const CountedWords& items) {
    const bool en = english();
    std::string report = TLV::shownName(path) + (en ? " saved" : " gespeichert");
    const std::string_view one = en ? items.englishOne : items.germanOne;
    const std::string_view several = en ? items.englishSeveral : items.germanSeveral;
    const std::string_view tail = en ? " without a value" : " ohne Wert";
    // With 3 and the words "point" and "points" the English box reads "<path> saved, 3 points
    // without a value"; with 0 the tail is left out.
    if (without > 0)
        report += ", " + TLV::countedText(without, " " + std::string(one) + std::string(tail),
                                          " " + std::string(several) + std::string(tail));
    DAFFIRM(report, 1);
}

void pathMessage(std::string_view section, int32_t number, const std::string& path, int32_t& status) {
    CatValues v;
    v.a(shortenedPath(path), 64);
    CATMESS(section, number, v, status);
    status = 1;
}

void chooseTable(const std::string& folder, std::string_view extension, std::string& path, std::string_view routine,
                 int32_t& status) {
    const std::string extensions[1] = {std::string(extension)};
    chooseFile(false, folder, "", extensions, path, routine, status);
}

void chooseFile(bool save, const std::string& folder, std::string_view preset,
                std::span<const std::string> extensions, std::string& path, std::string_view routine,
                int32_t& status) {
    status = 0;
    std::string start = folder;
    std::string name = FIXEDTEXT::fit(preset, 32);
    std::string full(256, ' ');
    int32_t selector = 0;
    FILSELBX(save, start, name, extensions, static_cast<int32_t>(extensions.size()), full, selector);
    takeSelection(selector, full, path, routine, status);
    // A tool writes only into the project.
    if (save && !path.empty() && !TLV::outputInProject(path, status)) {
        // An output path that the check refuses is cleared, so that no caller can write to it by
        // overlooking the status.
        path.clear();
        CATERR(routine);
    }
}

void chooseProjectFile(std::string_view prefix, const std::string& folder, std::string& path,
                       std::string_view routine, int32_t& status) {
    status = 0;
    std::string start = folder;
    std::string name(32, ' ');
    const std::string extensions[1] = {"*"};
    std::string full(256, ' ');
    int32_t selector = 0;
    FILSELBZ(prefix, start, name, extensions, 1, full, selector);
    takeSelection(selector, full, path, routine, status);
}

bool recordCount(const std::string& path, int32_t& n, std::string_view routine, int32_t& status) {
    DBOPEN(path, status);
    if (status != 0) {
        CATERR(routine);
        return false;
    }
    n = DBASE::TABLE.recordCount;
    std::string text;
    bool end = false;
    DBREADL(text, end, status);
    if (status != 0) {
        DBASE::DBDISCARD();
        CATERR(routine);
        return false;
    }
    // When the table has a single record the read already sets end, and there is nothing left to
    // give up.
    if (!end) DBASE::DBDISCARD();
    return true;
}

// False with status 0 means that take stopped the pass (unless take reports through the same
// status itself); false with another status is a failed opening or read. An empty table gives true
// without a call of take.
bool eachRecord(const std::string& path, const std::function<bool(const std::string&)>& take,
                std::string_view routine, int32_t& status) {
    DBOPEN(path, status);
    if (status != 0) {
        CATERR(routine);
        return false;
    }
    bool end = DBASE::TABLE.recordCount < 1;
    if (end) DBASE::DBDISCARD();
    while (!end) {
        std::string text;
        DBREADL(text, end, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            CATERR(routine);
            return false;
        }
        // take may stop on the last record, when end is already set and the table needs no
        // discarding.
        if (!take(text)) {
            if (!end) DBASE::DBDISCARD();
            return false;
        }
    }
    return true;
}

}  // namespace TLV
