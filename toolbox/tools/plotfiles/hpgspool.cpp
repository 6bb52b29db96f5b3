#include "hpgspool.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/plotdev/plot_output.h"
#include "plotfiles_common.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"

namespace PLOTFILES {

namespace {

constexpr size_t kRecord = 1024;
constexpr size_t kFiles = 50;

bool isMarker(const std::string& record) {
    return record.compare(0, 5, "MG(;)") == 0;
}

// Appends the drawing part of a further file: its records between its
// first and its second marker.
bool insertDrawing(const std::string& name, const std::vector<std::string>& records, PLOTDEV::PlotOutput& out) {
    const size_t slash = name.find_last_of(INSTALL.pathSeparator);
    const std::string caption = "Read " + name.substr(slash == std::string::npos ? 0 : slash + 1, 15);
    TLV::GEOWORK(caption, 0.0f);
    int32_t markers = 0;
    const size_t count = std::max<size_t>(records.size(), 1);
    for (size_t k = 0; k < records.size(); ++k) {
        TLV::GEOWORK(caption, static_cast<float>(100.0 * static_cast<double>(k + 1) / static_cast<double>(count)));
        if (isMarker(records[k])) {
            if (++markers == 2) break;
            continue;
        }
        if (markers == 1 && !out.line(records[k])) return false;
    }
    TLV::GEOWORK(caption, 100.0f);
    return true;
}

}  // namespace

void HPGSPOOL(std::string_view file, int32_t& status) {
    status = 0;
    std::string name = FIXEDTEXT::trimRight(file);
    if (name.empty() && !chooseFile("inf", name, "hpgspool", status)) return;
    if (name.size() < 3 || name.compare(name.size() - 3, 3, "inf") != 0) {
        // Only a list names the plots to join.
        CatValues values;
        values.a(FIXEDTEXT::lastCharacters(name, 64), 64);
        CATMESS("TLVTOOLS", 760, values, status);
        status = 1;
        CATERR("hpgspool");
        return;
    }
    HPGJOIN(name, status);
    if (status != 0) CATERR("hpgspool");
}

void HPGJOIN(std::string_view listName, int32_t& status) {
    status = 0;
    const std::string list = FIXEDTEXT::trimRight(listName);
    const size_t slash = list.find_last_of(INSTALL.pathSeparator);
    const std::string folder = slash == std::string::npos ? std::string{} : list.substr(0, slash + 1);
    const std::string output = list.substr(0, list.size() - std::min<size_t>(3, list.size())) + "gls";
    // Written beside the list: only in the project.
    if (!TLV::outputInProject(output, status)) return CATERR("hpgjoin");

    std::vector<std::string> lines;
    if (!readLines(list, 72, lines) || lines.size() > kFiles) return fileMessage(20, list, "hpgjoin", status);
    std::vector<std::string> files;
    for (const std::string& line : lines) {
        const std::string word = FIXEDTEXT::trimLeft(line);
        files.push_back(folder + word.substr(0, word.find(' ')));
    }
    if (files.empty()) return fileMessage(20, list, "hpgjoin", status);
    // The joined file never takes the place of a file it is made from.
    for (const std::string& f : files)
        if (sameFile(f, output)) return fileMessage(190, output, "hpgjoin", status);

    std::vector<std::vector<std::string>> contents(files.size());
    for (size_t k = 0; k < files.size(); ++k) {
        if (readLines(files[k], kRecord, contents[k])) continue;
        fileMessage(20, files[k], k == 0 ? "hpgjoin" : "hpgjoini", status);
        if (k > 0) CATERR("hpgjoin");
        return;
    }
    PLOTDEV::PlotOutput out;
    if (!out.open(output)) return fileMessage(30, output, "hpgjoin", status);
    int32_t markers = 0;
    bool ok = true;
    for (const std::string& record : contents[0]) {
        if (!isMarker(record)) {
            ok = ok && out.line(record);
            continue;
        }
        if (++markers == 2) {
            for (size_t k = 1; ok && k < files.size(); ++k) ok = insertDrawing(files[k], contents[k], out);
        }
    }
    const bool english = INSTALL.language == 1;
    if (markers != 2) {
        // Nothing joined: an error box that names the first file, whose two
        // markers the joining needs, and a positive status.
        out.discard();
        const std::array<std::string, 3> lines{"Hpgspool", english ? "Marker MG(;) not found" : "Marker MG(;) nicht gefunden",
                                               files[0]};
        TLV::GRWMESSG(lines, 3, 1);
        status = 1;
        CATERR("hpgjoin");
        return;
    }
    if (!ok || !out.commit()) return fileMessage(30, output, "hpgjoin", status);
    TLV::saidSaved(output);
}

}  // namespace PLOTFILES
