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
#include "foundation/base/messagepath.h"

namespace PLOTFILES {

namespace {

constexpr size_t kRecord = 1024;
constexpr size_t kFiles = 50;

bool isMarker(const std::string& record) {
    return record.compare(0, 5, "MG(;)") == 0;
}

// The scaling a plot's drawing is made in: the rotation "RO...", the
// scaling points "IP..." and the user window "SC..." of its set-up (the
// records before its first marker), each the command as it stands between
// blanks with the words after it that continue its numbers (",10080,10080"
// after "IP0,0"). Empty where the set-up has none.
struct Scaling {
    std::string rotation, points, window;
    bool operator==(const Scaling&) const = default;
};

Scaling scalingOf(const std::vector<std::string>& records) {
    Scaling s;
    for (const std::string& record : records) {
        if (isMarker(record)) break;
        size_t at = 0;
        bool quoted = false;
        std::string* last = nullptr;
        while (at < record.size()) {
            size_t end = at;
            while (end < record.size() && (quoted || record[end] != ' ')) {
                if (record[end] == '"') quoted = !quoted;
                ++end;
            }
            const std::string word = record.substr(at, end - at);
            if (!quoted && !word.empty() && word[0] == ',' && last != nullptr) {
                *last += word;
            } else {
                last = nullptr;
                if (!quoted && word.size() > 2) {
                    if (word.compare(0, 2, "RO") == 0) last = &s.rotation;
                    if (word.compare(0, 2, "IP") == 0) last = &s.points;
                    if (word.compare(0, 2, "SC") == 0) last = &s.window;
                    if (last != nullptr) *last = word;
                }
            }
            at = end + 1;
        }
    }
    return s;
}

// One record that puts a plot's scaling in force; a plot without a
// rotation, scaling points or window gets the plotter's defaults (no
// rotation, the default P1 and P2, plotter units).
std::string scalingRecord(const Scaling& s) {
    return (s.rotation.empty() ? std::string("RO0") : s.rotation) + " " + (s.points.empty() ? std::string("IP") : s.points) +
           " " + (s.window.empty() ? std::string("SC") : s.window);
}

// Appends the drawing part of a further file: its records between its
// first and its second marker, drawn at the file's own scale. inForce is
// the scaling in force on the sheet; a further file of another scaling
// puts its own in force first.
bool insertDrawing(const std::string& name, const std::vector<std::string>& records, Scaling& inForce,
                   PLOTDEV::PlotOutput& out, std::vector<std::string>& unmarked) {
    const size_t slash = name.find_last_of(INSTALL.pathSeparator);
    const std::string caption = "Read " + name.substr(slash == std::string::npos ? 0 : slash + 1, 15);
    TLV::GEOWORK(caption, 0.0f);
    int32_t markers = 0;
    const size_t count = std::max<size_t>(records.size(), 1);
    for (size_t k = 0; k < records.size(); ++k) {
        TLV::GEOWORK(caption, static_cast<float>(100.0 * static_cast<double>(k + 1) / static_cast<double>(count)));
        if (isMarker(records[k])) {
            if (++markers == 2) break;
            const Scaling own = scalingOf(records);
            if (own != inForce) {
                inForce = own;
                if (!out.line(scalingRecord(own))) return false;
            }
            continue;
        }
        if (markers == 1 && !out.line(records[k])) return false;
    }
    TLV::GEOWORK(caption, 100.0f);
    if (markers == 0) unmarked.push_back(name);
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
        values.a(shortenedPath(name), 64);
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
    std::vector<std::string> unmarked;  // further files without markers: not on the sheet
    // Each plot is drawn at its own scale: the first file's end draws in
    // its scaling again.
    const Scaling first = scalingOf(contents[0]);
    for (const std::string& record : contents[0]) {
        if (!isMarker(record)) {
            ok = ok && out.line(record);
            continue;
        }
        if (++markers == 2) {
            Scaling inForce = first;
            for (size_t k = 1; ok && k < files.size(); ++k)
                ok = insertDrawing(files[k], contents[k], inForce, out, unmarked);
            if (ok && inForce != first) ok = out.line(scalingRecord(first));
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
    for (const std::string& f : unmarked) {
        CatValues values;
        values.a(shortenedPath(f), 64);
        int32_t shown = 0;
        CATMESS("TLVTOOLS", 1870, values, shown);
    }
}

}  // namespace PLOTFILES
