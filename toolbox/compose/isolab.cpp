/*
 * Replaces the label and legend arrays of the previous graphic with those read for the current
 * one, then sets the label block from the outcome. The label pass runs to its end before the
 * legend pass, and both use the same search: a file beside the graphic wins over the project-wide
 * one. The helpers return false only after a failure, with the traceback entry already written, so
 * the caller just returns. Finding no file is a normal result.
 */
#include "isolab.h"

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/labelfiles.h"
#include "foundation/store/memory.h"
#include "pagestate.h"
#include "foundation/base/routine.h"
#include "foundation/register/arrays.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/tlv_isoblnsp.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_screen.h"

namespace COMPOSE {

namespace {

bool deleteArray(const char* name, int32_t& status) {
    // Index 0 means the array is not defined, which counts as already deleted.
    const int32_t index = MEMNR(name);
    if (index == 0) return true;
    MEMDEL(index, status);
    if (status > 0) CATERR("isolab");
    return status <= 0;
}

// The project-wide file of the extension: <geoout>/<kind>/<project>.<ext>.
bool projectFile(std::string_view extension, std::string& file, int32_t& status) {
    std::string folder;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME("geoout", folder, sp, blk, status);
    if (status > 0) {
        CATERR("isolab");
        return false;
    }
    const char separator = INSTALL.pathSeparator;
    folder = FIXEDTEXT::trimRight(folder);
    // Dropped because a separator is added again below; "out/" and "out" both give
    // "out/isoline/...".
    if (!folder.empty() && folder.back() == separator) folder.pop_back();
    // The plot-kind flags G and P (time graphs), D (diagrams).
    const auto& k = TLV::PLOT.plotKind;
    // Time graph flags are tested first, so a graphic with both k[3] and k[4] set uses "gangline".
    const char* kind = (k[2] != 0 || k[3] != 0) ? "gangline" : k[4] != 0 ? "result" : "isoline";
    std::string project = FIXEDTEXT::trimRight(INSTALL.projectCode);
    UNCAPSLK(project);
    file = folder + separator + kind + separator + project + "." + std::string(extension);
    return true;
}

// Finds the file of the extension ("lab" or "leg"): the one beside the
// graphic, else the project-wide one when it exists and the user wants it
// (or the contour tools ask nothing). Empty when there is none.
bool findFile(const std::string& graphic, std::string_view extension, std::string& found, int32_t& status) {
    // Cleared first, so that true with an empty name tells the caller there is no file to read or
    // the user declined it.
    found.clear();
    std::string file = TLV::layerFile(graphic, extension);
    bool exists = TLV::labelFileExists(file, status);
    if (status > 0) {
        CATERR("isolab");
        return false;
    }
    if (exists) {
        found = file;
        return true;
    }
    if (!projectFile(extension, file, status)) return false;
    exists = TLV::labelFileExists(file, status);
    if (status > 0) {
        CATERR("isolab");
        return false;
    }
    if (!exists) return true;
    bool take = PAGE.noQuestions;
    if (!take) {
        const bool english = INSTALL.language == 1;
        const bool label = extension == "lab";
        const char* question = english ? (label ? "Do you want to show the label" : "Do you want to show the legend")
                                       : (label ? "Wollen Sie das Label zeigen" : "Wollen Sie die Legende zeigen");
        take = TLV::DAFFIRM(FIXEDTEXT::fit(question, 72), 2);
    }
    if (take) found = file;
    return true;
}

}  // namespace

void ISOLAB(std::string_view graphic, int32_t scale, int32_t& status) {
    status = 0;
    const std::string name = FIXEDTEXT::trimRight(graphic);
    if (name.empty() || name == "tlvtools") return;
    // Matches ".tlo" anywhere in the name, not just at its end.
    const bool object = name.find(".tlo") != std::string::npos;

    // Deleted before the search and for object files too, so a graphic without a label does not
    // keep the previous one's.
    if (!deleteArray(ARR::isolab, status)) return;
    bool label = false;
    std::string file;
    if (!object) {
        if (!findFile(name, "lab", file, status)) return;
        if (!file.empty()) {
            label = TLV::readLabelFile(file, "isolab", status);
            if (status > 0) return;
        }
    }

    if (!deleteArray(ARR::isoleg, status)) return;
    bool legend = false;
    if (!object) {
        if (!findFile(name, "leg", file, status)) return;
        if (!file.empty()) {
            legend = TLV::readLegendFile(file, "isolab", status);
            if (status > 0) return;
        }
    }

    // One of the two is enough to switch the block on.
    TLV::setLabelBlock(label || legend, scale);
    // The checks above let negative status values pass; the caller gets 0 for them.
    status = 0;
}

}  // namespace COMPOSE
