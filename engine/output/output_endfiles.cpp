// Text files of the end of a run: the head extremes of the waters per time
// window and the observation wells that could not be assigned to a cell.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>

#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "output.h"
#include "output_internal.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/register/stepresults.h"

namespace {

// Right-aligns a text in width columns (a longer text keeps its first
// width characters).
std::string right(const std::string& text, size_t width) {
    return text.size() >= width ? text.substr(0, width) : std::string(width - text.size(), ' ') + text;
}

// Writes the extremes file of one window: a line per water that received a
// value, with its minimum (maximum) and the time or date of it. Failures
// are not reported; the file is put in place only when it was written.
void extremesFile(const std::string& path, int32_t window, bool maximum) {
    HeadExtremes& table = HEAD_EXTREMES;
    const int32_t waters = std::min(BOUNDARY_COUNTS.nl, kWatersPerWindow);
    const bool calendar = MODEL_TIME.timeUnit >= 6;
    SAFEFILE::Replacement file;
    if (!SAFEFILE::begin(path, false, file)) return;
    int32_t ignored = 0;
    OUTPUTWORK::Lines line(file.unit, path, ignored);
    for (int32_t i = 1; i <= waters; ++i) {
        const HeadExtremeRecord& r = table.at(i, window);
        if (!(r.maximum > -1.0e37f)) continue;
        const float head = maximum ? r.maximum : r.minimum;
        float time = maximum ? r.timeOfMaximum : r.timeOfMinimum;
        // A head or a time too wide for its ten places takes fewer decimals
        // after a blank, and then is written whole after a blank: a reader
        // that splits the line at its blanks finds every number.
        auto number = [](double v) {
            return std::isfinite(v) ? NUMBERFIT::column(v, 10, 2).text : NUMBERFIT::listed(v, 10, 2);
        };
        std::string text = right(FIXEDTEXT::fit(r.name, 3), 5) + number(head);
        if (calendar) {
            std::string date(10, ' ');
            GEODAT(date, time, 2);
            text += right(date.substr(0, 10), 12);
        } else {
            text += number(time);
        }
        line(text);
    }
    if (line.failed()) {
        SAFEFILE::discard(file);
        return;
    }
    SAFEFILE::commit(file);
}

}  // namespace

void OUTHGWX(int32_t& status) {
    // 1. Nothing without the time-window table.
    const HeadExtremes& table = HEAD_EXTREMES;
    if (!table.allocated) return;
    // 2. The result folder.
    std::string folder;
    if (!OUTPUTWORK::resultFolder(folder, status)) return CATERR("outhgwx");
    folder += INSTALL.pathSeparator;
    // 3. Two files per window in use.
    for (size_t l = 0; l < table.windows.size(); ++l) {
        const HeadExtremeWindow& w = table.windows[l];
        if (!(w.start > -1.0e37f)) continue;
        const std::string labels =
            FIXEDTEXT::trimRight(w.startLabel) + "_" + FIXEDTEXT::trimRight(w.endLabel) + ".txt";
        extremesFile(folder + "hgwmin_" + labels, static_cast<int32_t>(l + 1), false);
        extremesFile(folder + "hgwmax_" + labels, static_cast<int32_t>(l + 1), true);
    }
    status = 0;
}

void WRITEUNBOUND(int32_t& status) {
    status = 0;
    // 1. Nothing unless some well could not be assigned.
    const auto& flags = UNASSIGNED_WELLS;
    // The wells' names and volumes from their master records, which stay for
    // the run.
    const auto& wells = MESSSTELLEN::PEGSTAMM;
    bool any = false;
    for (uint8_t f : flags) any = any || f != 0;
    if (!any) return;
    // 2., 3. The file.
    std::string path;
    if (!OUTPUTWORK::resultFolder(path, status)) return CATERR("writeunbound");
    path += INSTALL.pathSeparator;
    path += "pest_warning.txt";
    SAFEFILE::Replacement file;
    if (!SAFEFILE::begin(path, false, file)) {
        OUTPUTWORK::writeFailure(path, errno, status);
        status = 0;
        return;
    }
    // 4. The header.
    OUTPUTWORK::Lines line(file.unit, path, status);
    const bool english = INSTALL.language == 1;
    line(english ? "Please double check the following observation wells for correct assignment"
                 : "Bitte pr\xFC" "fen Sie die folgenden Messstellen bzgl. ihrer Zuordnung");
    line("");
    line(english ? "Name              Finite Volume" : "Name              Finites Volumen");
    if (line.failed()) {
        SAFEFILE::discard(file);
        status = 0;
        return;
    }
    // 5. A line per well that could not be assigned, with its first volume.
    const int32_t nodes = BOUNDARY_NODES.a + BOUNDARY_NODES.b;
    for (size_t j = 0; j < flags.size(); ++j) {
        if (flags[j] == 0) continue;
        const MESSSTELLEN::T_PEGSTAMM* well = wells.allocated && j < wells.record.size() ? &wells.record[j] : nullptr;
        std::string volume(14, ' ');
        if (well != nullptr && well->count >= 1) {
            GEONAG(well->volumes[0] + nodes, volume, status);
            if (status != 0) {
                SAFEFILE::discard(file);
                return CATERR("writeunbound");
            }
        }
        line(FIXEDTEXT::fit(well != nullptr ? well->name : std::string(), 16) +
             right(FIXEDTEXT::fit(volume, 14), 17));
        if (line.failed()) {
            SAFEFILE::discard(file);
            status = 0;
            return;
        }
    }
    // 6. In place, and said so.
    if (!SAFEFILE::commit(file)) {
        OUTPUTWORK::writeFailure(path, errno, status);
        status = 0;
        return;
    }
    OUTPUTWORK::pathNote(50, path, false, status);
    status = 0;
}
