#include "linwrite.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "grastate.h"
#include "isoblk.h"
#include "tlv_isoblnap.h"
#include "tlv_isoblnsp.h"
#include "isoblnwt.h"
#include "isolayers.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/register/arrays.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKinds = "blstoparrblnlinpegreswlkedtlablegpof";
constexpr size_t kWork = 65534;

std::string kindAt(size_t k) {
    return std::string(kKinds.substr(3 * k, 3));
}

}  // namespace

std::string lineLayerKind(size_t k) {
    return k < kLineLayerKinds ? kindAt(k) : std::string();
}

namespace {

bool begins(std::string_view line, std::string_view key) {
    return line.size() >= key.size() && line.compare(0, key.size(), key) == 0;
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The name with its last three characters replaced.
std::string withKind(const std::string& name, std::string_view kind) {
    const std::string t = FIXEDTEXT::trimRight(name);
    return (t.size() >= 3 ? t.substr(0, t.size() - 3) : t) + std::string(kind);
}

std::string oneDecimal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

struct Job {
    bool temporary = false;  // LINWRITMP
    const char* routine = "linwrite";
    std::string name;        // the output name
    std::string open;        // the name of the file being written
    bool written = false;
    bool linFrame = false;
    std::string lastLayer = std::string(32, ' ');
    std::string savedCut;
    double window[4] = {0, 0, 0, 0};
    float oldFactor = 1.0f, newFactor = 1.0f;
    bool closedBinary = false;  // the binary switch after every close
    int32_t status = 0;
    // LINWRITETR: every point goes through it and is rounded to 0.001; the
    // window is the transformed frame.
    PointTransform transform;

    bool put(int32_t np, int32_t pen, float value, int32_t first, int32_t second, int32_t kind, const std::string& text,
             std::span<const double> x, std::span<const double> y) {
        int32_t p = pen;
        ISOBLNWT(name, np, p, value, first, second, kind, text, x, y, status);
        written = true;
        return status <= 0;
    }
    bool closeFile() {
        int32_t p = 0;
        ISOBLNWT(" ", 0, p, 0.0f, 0, 0, 0, " ", {}, {}, status);
        LINEFILES.binary = closedBinary;
        return status <= 0;
    }
    std::string frameText() const {
        return BLOCK.frameMark == 3 ? "o" : BLOCK.frameMark == 2 ? "i" : " ";
    }
    void rectangle(std::span<double> x, std::span<double> y) const {
        const double fx[5] = {window[0], window[1], window[1], window[0], window[0]};
        const double fy[5] = {window[2], window[2], window[3], window[3], window[2]};
        std::copy(fx, fx + 5, x.begin());
        std::copy(fy, fy + 5, y.begin());
    }
};

// Rewrites the "*cut:" lines of the comment table with the new factor; the
// last becomes the saved cut line.
void rewriteCuts(Job& j) {
    LineFileTables& t = LINEFILES;
    for (int32_t k = 0; k < std::clamp(t.comments, 0, 5); ++k) {
        std::string& line = t.comment[static_cast<size_t>(k)];
        if (!begins(line, "*cut:")) continue;
        line = FIXEDTEXT::fit("*cut: " + oneDecimal(j.newFactor), 72);
        j.savedCut = line;
    }
}

enum class Switch { None, Continue, Failed };

// The file switch of one "*file: " line at index k of the comment table.
Switch fileSwitch(Job& j, int32_t k, int32_t np, int32_t pen, float value, int32_t first, int32_t second,
                  int32_t kind, std::span<double> x, std::span<double> y) {
    LineFileTables& t = LINEFILES;
    std::string line = FIXEDTEXT::trimRight(t.comment[static_cast<size_t>(k)]);
    if (endsWith(line, ".liv")) {
        line.replace(line.size() - 4, 4, ".lin");
        t.comment[static_cast<size_t>(k)] = FIXEDTEXT::fit(line, 72);
    }
    bool title = false;
    for (int32_t m = 0; m < t.comments; ++m)
        title |= begins(t.comment[static_cast<size_t>(m)], "*title:") || begins(t.comment[static_cast<size_t>(m)], "*titel:");
    title = title && !FIXEDTEXT::isBlank(BLOCK.title);
    if (title || !endsWith(line, ".lin")) {
        for (int32_t m = k; m + 1 < t.comments; ++m) t.comment[static_cast<size_t>(m)] = t.comment[static_cast<size_t>(m + 1)];
        --t.comments;
    } else {
        t.comment[static_cast<size_t>(k)] = FIXEDTEXT::fit("*title: " + FIXEDTEXT::fit(BLOCK.title, 64), 72);
    }
    bool cut = false;
    for (int32_t m = 0; m < t.comments; ++m) cut |= begins(t.comment[static_cast<size_t>(m)], "*cut:");
    if (!FIXEDTEXT::isBlank(j.savedCut) && !cut) {
        if (t.comments < 5)
            t.comment[static_cast<size_t>(t.comments++)] = j.savedCut;
        else
            t.comment[4] = j.savedCut;
    }
    for (size_t kindIndex = 0; kindIndex < 9; ++kindIndex) {
        const std::string kindName = kindAt(kindIndex);
        if (!endsWith(line, "." + kindName)) continue;
        const std::string base = FIXEDTEXT::trimRight(j.name);
        j.name = (base.size() >= 4 ? base.substr(0, base.size() - 4) : base) + "." + kindName;
        if (!FIXEDTEXT::isBlank(j.open) && j.written && !endsWith(FIXEDTEXT::trimRight(j.open), "edt")) {
            if (!j.closeFile()) return Switch::Failed;
            j.written = false;
        }
        j.open = j.name;
        if (kindName == "edt") LINEFILES.binary = false;
        if (kindName == "lin") {
            if (np == 5 && static_cast<double>(value) < -5.0e37) {
                j.rectangle(x, y);
                if (!j.put(5, pen, value, first, second, kind, j.frameText(), x.first(5), y.first(5)))
                    return Switch::Failed;
                if (BLOCK.layer != j.lastLayer) {
                    j.lastLayer = BLOCK.layer;
                    if (!j.put(0, 0, 0.0f, 0, 0, -1, j.lastLayer, {}, {})) return Switch::Failed;
                }
                j.linFrame = true;
                j.written = true;
                return Switch::Continue;
            }
            for (int32_t m = 0; m < t.comments; ++m) std::cout << FIXEDTEXT::trimRight(t.comment[static_cast<size_t>(m)]) << '\n';
            CATMESS("GRAPHIK", 130, CatValues(), j.status);
            if (j.status <= 0) j.status = 1;
            return Switch::Failed;
        }
        return Switch::None;
    }
    return Switch::None;
}

// Writes the lines of a text array as a file (72 characters each, trailing
// blanks cut); false after GRAPHIK 30.
bool linesFile(Job& j, int32_t index, int32_t count, const std::string& file) {
    std::string bytes;
    for (int32_t k = 1; k <= count; ++k) {
        std::string text(72, ' ');
        MEMRC1(index, text, k, k, j.status);
        if (j.status > 0) return false;
        bytes += FIXEDTEXT::trimRight(text) + "\r\n";
    }
    if (SAFEFILE::writeFile(file, bytes)) return true;
    FILEFAILURE::show("GRAPHIK", 30, file, errno, j.status);
    return false;
}

// Step 6 for a section: the window within the frame's box, asked in the
// limits dialog (heights as they are, and the exaggeration) unless the
// block goes out without dialogs; the window's heights then exaggerated by
// the exaggeration chosen, as the drawing's are. Sections are written as
// text. False after the dialog's failure (status).
bool sectionWindow(Job& j, const double box[4], int32_t& status) {
    j.oldFactor = j.newFactor = DRAW.verticalExaggeration;
    std::copy(box, box + 4, j.window);
    if (!BLOCK.batchOutput && graphicsServices().sectionLimits != nullptr) {
        graphicsServices().sectionLimits(box, j.window, j.oldFactor, j.newFactor, status);
        if (status > 0) return false;
    } else if (j.oldFactor != 0.0f) {
        // The frame's heights are drawn exaggerated; the window's are the
        // real ones, as the limits dialog gives them back.
        j.window[2] /= j.oldFactor;
        j.window[3] /= j.oldFactor;
    }
    DRAW.verticalExaggeration = j.newFactor;
    j.window[2] *= j.newFactor;
    j.window[3] *= j.newFactor;
    j.closedBinary = false;
    LINEFILES.binary = false;
    return true;
}

// GRAPHIK 30 naming the file that cannot be written and the system's
// reason (errno of the step that failed); false.
bool graphicRefused(const std::string& file, int32_t& status) {
    FILEFAILURE::show("GRAPHIK", 30, file, errno, status);
    return false;
}

// The new set replaces the old one as one set: every kind written (staged
// under the staged stem) goes in place over the real stem's file, every
// kind not written this time is an old file that goes. The staging folder,
// empty once its files went beside their targets, goes as soon as the set
// is in place (not when the "saved" box and the display after it end).
// False after GRAPHIK 30 naming the file that failed; every file is then
// the old one.
bool placeSet(SAFEFILE::StagingFolder& staging, const std::string& stagedStem, const std::string& realStem,
              const std::vector<std::string>& kinds, int32_t& status) {
    const auto refused = [&](const std::string& file) { return graphicRefused(file, status); };
    SAFEFILE::FileSet set;
    for (const std::string& k : kinds) {
        std::error_code ec;
        bool placed = true;
        if (fs::exists(staging.path(stagedStem + k), ec))
            placed = staging.publish(stagedStem + k, realStem + k);
        else if (k != "lay" && fs::is_regular_file(realStem + k, ec))
            placed = SAFEFILE::removeFile(realStem + k);
        if (!placed) return refused(realStem + k);
    }
    std::string failedTarget;
    if (!set.place(&failedTarget)) return refused(failedTarget);
    staging.remove();
    return true;
}

// 10. The deactivated layers: listed in a box that asks whether they go
// from the graphic (2, the visibility mode that drops them) or stay (1);
// a refusal leaves no layer to write (LAYERS.count 0).
int32_t deactivatedLayers(const Job& j, int32_t layerCount) {
    int32_t visibilityMode = 1;
    if (layerCount >= 2) {
        const bool english = INSTALL.language == 1;
        std::vector<std::string> lines{std::string()};
        int32_t unlisted = 0;
        for (int32_t k = 2; k <= std::min(layerCount, LayerTable::kLayers); ++k) {
            if (LAYERS.visible[static_cast<size_t>(k - 1)]) continue;
            if (lines.size() < 19)
                lines.push_back(FIXEDTEXT::fit(LAYERS.names[static_cast<size_t>(k - 1)], 64));
            else
                ++unlisted;
        }
        // The layers beyond the list go as well: the list says how many.
        if (unlisted > 0)
            lines.push_back(FIXEDTEXT::fit((english ? "... and " : "... und ") + std::to_string(unlisted) +
                                               (english ? " more invisible layers" : " weitere unsichtbare Layer"),
                                           64));
        if (lines.size() > 1 && !BLOCK.diagram) {
            const bool plain = j.temporary || j.transform;
            lines[0] = plain ? (english ? "Invisible layers are deleted" : "Layer aus der Grafik entfernen")
                             : (english ? "Delete deactivated layers from graphics"
                                        : "Deaktivierte Layer aus der Grafik entfernen");
            if (GRWMESSG(lines, static_cast<int32_t>(lines.size()), 3)) {
                const std::string sure =
                    english ? (plain ? "If you are sure, that you not need this layers, then answer with yes"
                                     : "If you are sure that you not need these layers anymmore, click yes")
                            : (j.transform ? "Sind Sie ganz sicher, dass Sie diese Layer nicht mehr ben\xF6tigen?"
                                           : "Sind Sie sicher, dass Sie diese Layer nicht mehr ben\xF6tigen");
                if (DAFFIRM(sure, 2))
                    visibilityMode = 2;
                else
                    LAYERS.count = 0;
            } else if (plain) {
                LAYERS.count = 0;
            }
        }
    }
    return visibilityMode;
}

// 17.-21. The frame file (when no line file holds the frame), the label and
// legend files and the layer visibility file; false on a failure (status).
bool sideFiles(Job& j, std::span<double> x, std::span<double> y, int32_t layerCount, int32_t visibilityMode,
               int32_t& status) {
    // 17. The frame file.
    if (!j.linFrame) {
        const std::string b = FIXEDTEXT::trimRight(j.name);
        const std::string frame = (b.size() >= 4 ? b.substr(0, b.size() - 4) : b) + ".lin";
        const std::string keep = j.name;
        j.name = frame;
        j.rectangle(x, y);
        if (!j.put(5, 1, -1.0e38f, 1, 0, 0, j.frameText(), x.first(5), y.first(5)) || !j.closeFile()) return false;
        j.name = keep;
    }
    // 19.-20. Label and legend files.
    const int32_t lab = MEMNR(ARR::isolab);
    if (lab != 0) {
        std::string line(72, ' ');
        MEMRC1(lab, line, 1, 1, status);
        if (status > 0) return false;
        if (j.temporary || line.compare(0, 19, "no label and legend") != 0) {
            j.name = withKind(j.name, "lab");
            if (!linesFile(j, lab, 21, j.name)) return false;
        }
    }
    const int32_t leg = MEMNR(ARR::isoleg);
    if (leg != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(leg, length, d1, d2, d3, d4, status);
        if (status > 0) return false;
        j.name = withKind(j.name, "leg");
        if (!linesFile(j, leg, d1, j.name)) return false;
    }
    // 21. The layer visibility file.
    if (!j.temporary && !j.transform && !BLOCK.diagram) {
        ISOLAYVWT(j.name, layerCount, visibilityMode, status);
        if (status > 0) return false;
    }
    return true;
}

void run(Job& j, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
         std::span<double> ys, int32_t /*capacity*/, int32_t& status) {
    status = 0;
    const bool binary = LINEFILES.binary;
    const int32_t layerCount = LAYERS.count.load();
    auto restore = [&] {
        LAYERS.count = layerCount;
        LINEFILES.binary = binary;
    };
    auto fail = [&] {
        if (status <= 0) status = j.status > 0 ? j.status : 1;
        if (lineFileOpen()) abandonLineFile();
        restore();
        CATERR(j.routine);
    };
    const std::string base = FIXEDTEXT::trimRight(j.name);
    const std::string caption = FIXEDTEXT::fit("Write " + base.substr(base.find_last_of(INSTALL.pathSeparator) == std::string::npos
                                                                      ? 0
                                                                      : base.find_last_of(INSTALL.pathSeparator) + 1),
                                               32);
    const size_t room = std::min({x.size(), y.size(), static_cast<size_t>(std::max(maxPoints, 5))});
    x = x.first(room);
    y = y.first(room);
    // 3.-5. The first element: frame mark and bounding box.
    int32_t p = 0;
    TLV::BlockElement blockElement;
    auto& [np, pen, value, first, second, kind, text] = blockElement;
    ISOBLKRD(xs, ys, p, blockElement, x, y, 5, status);
    BLOCK.frameMark = frameGridState(text);
    if (j.transform) transformPoints(j.transform, x.first(static_cast<size_t>(std::clamp(np, 0, 5))),
                                     y.first(static_cast<size_t>(std::clamp(np, 0, 5))));
    double box[4] = {1e38, -1e38, 1e38, -1e38};
    for (int32_t k = 0; k < std::min(np, 5); ++k) {
        box[0] = std::min(box[0], x[static_cast<size_t>(k)]);
        box[1] = std::max(box[1], x[static_cast<size_t>(k)]);
        box[2] = std::min(box[2], y[static_cast<size_t>(k)]);
        box[3] = std::max(box[3], y[static_cast<size_t>(k)]);
    }
    // 6. The window.
    j.closedBinary = binary;
    if (j.transform) {
        std::copy(box, box + 4, j.window);
    } else if (!j.temporary) {
        if (BLOCK.mapView) {
            std::copy(box, box + 4, j.window);
            if (!BLOCK.batchOutput && graphicsServices().planLimits != nullptr) {
                std::fill(j.window, j.window + 4, 0.0);
                graphicsServices().planLimits(box, j.window, status);
                if (status > 0) return fail();
            }
        } else if (!sectionWindow(j, box, status)) {
            return fail();
        }
    }
    // 7. An empty window writes nothing.
    if (j.window[0] == j.window[1] || j.window[2] == j.window[3]) {
        restore();
        if (!j.transform) BLOCK.graphicChanged = false;
        return;
    }
    // 8. The new set is written in a staging folder of its own beside the
    // old one (two programs saving the same graphic never share it; the
    // files go with the folder when the program ends before they are in
    // place) and replaces it as one set only when every file is complete.
    const std::string realName = FIXEDTEXT::trimRight(j.name);
    const std::string realStem = withKind(realName, "");
    std::vector<std::string> kinds;
    for (size_t k = 0; k < 12; ++k) kinds.push_back(kindAt(k));
    kinds.push_back("lay");
    SAFEFILE::StagingFolder staging;
    if (!staging.create(realStem)) {
        graphicRefused(realName, status);
        return fail();
    }
    const std::string stagedStem = fs::path(realStem).filename().string();
    const std::string tempStem = staging.path(stagedStem);
    j.name = tempStem + realName.substr(realName.size() >= 3 ? realName.size() - 3 : 0);
    auto failed = [&] {
        fail();
        staging.remove();
    };
    std::vector<double> px(kWork), py(kWork);
    bool announce = false;  // "saved" once the set is in place
    // 10. Deactivated layers.
    const int32_t visibilityMode = deactivatedLayers(j, layerCount);
    // 11. The first element again; its "*cut:" lines.
    p = 0;
    ISOBLKRD(xs, ys, p, blockElement, x, y, static_cast<int32_t>(room), status);
    if (!j.temporary && !j.transform) rewriteCuts(j);
    if (!j.temporary) GEOWORK(caption, 0.0f);
    // 14. The elements.
    if (np > 0) {
        for (;;) {
            ISOBLKRD(xs, ys, p, blockElement, x, y, static_cast<int32_t>(room), status);
            if (!j.temporary && BLOCK.blockLength > 0)
                GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(p) / static_cast<float>(BLOCK.blockLength));
            if (j.transform)
                transformPoints(j.transform, x.first(static_cast<size_t>(std::clamp(np, 0, static_cast<int32_t>(room)))),
                                y.first(static_cast<size_t>(std::clamp(np, 0, static_cast<int32_t>(room)))));
            else
                rewriteCuts(j);
            bool skip = false;
            for (int32_t k = 0; k < LINEFILES.comments && !skip; ++k) {
                if (!begins(LINEFILES.comment[static_cast<size_t>(k)], "*file: ")) continue;
                const Switch s = fileSwitch(j, k, np, pen, value, first, second, kind, x, y);
                if (s == Switch::Failed) return failed();
                if (s == Switch::Continue)
                    skip = true;
                else
                    --k;  // the line was replaced or removed: look at its place again
            }
            if (skip) continue;
            if (BLOCK.layer != j.lastLayer) {
                j.lastLayer = BLOCK.layer;
                if (!j.put(0, 0, 0.0f, 0, 0, -1, j.lastLayer, {}, {})) return failed();
            }
            if (LINEFILES.pendingPen) {
                LINEFILES.pendingPen = false;
                if (!j.put(0, 0, 0.0f, 0, 0, -1, penScaleText(LINEFILES.penScale), {}, {})) return failed();
            }
            if (np <= 0) break;
            // The heights back to true ones, then stretched anew, in double:
            // the factors' quotient in single precision (0.1f for 1 / 10) put
            // a height on the upper limit just above it, and the clip took
            // the terrain of the section's top away.
            if (BLOCK.section || j.temporary)
                for (int32_t k = 0; k < np; ++k)
                    y[static_cast<size_t>(k)] =
                        y[static_cast<size_t>(k)] / static_cast<double>(j.oldFactor) * static_cast<double>(j.newFactor);
            const auto n = static_cast<size_t>(np);
            if (np == 1) {
                if (x[0] >= j.window[0] && x[0] <= j.window[1] && y[0] >= j.window[2] && y[0] <= j.window[3] &&
                    !j.put(1, pen, value, first, second, kind, text, x.first(1), y.first(1)))
                    return failed();
                continue;
            }
            float clipped = value;
            ISOCLIP({.xmin = j.window[0], .xmax = j.window[1], .ymin = j.window[2], .ymax = j.window[3]},
                    x.first(n), y.first(n), np, px, py, 32767, second, kind, clipped, j.lastLayer);
            for (size_t at = 0; at < px.size() && px[at] > 0.0;) {
                const auto m = static_cast<size_t>(px[at]);
                if (m > 0 && !j.put(static_cast<int32_t>(m), pen, clipped, first, second, kind, text,
                                    std::span<const double>(px).subspan(at + 1, m),
                                    std::span<const double>(py).subspan(at + 1, m)))
                    return failed();
                at += m + 1;
            }
        }
    }
    if (!j.temporary) GEOWORK(caption, 100.0f);
    // 16. The last file closed.
    if (j.written) {
        if (!j.closeFile()) return failed();
        if (!j.temporary && !BLOCK.batchOutput) {
            j.name = withKind(j.name, "lin");
            announce = true;
        }
        if (endsWith(FIXEDTEXT::trimRight(j.name), "lin")) j.linFrame = true;
    }
    // 17.-21. The frame, label, legend and layer visibility files.
    if (!sideFiles(j, x, y, layerCount, visibilityMode, status)) return failed();
    if (!placeSet(staging, stagedStem, realStem, kinds, status)) return failed();
    j.name = realStem + FIXEDTEXT::trimRight(j.name).substr(tempStem.size());
    if (announce) DAFFIRM(TLV::shownName(realStem + "lin") + (INSTALL.language == 1 ? " saved" : " gespeichert"), 1);
    restore();
    if (!j.transform) BLOCK.graphicChanged = false;
}

}  // namespace

double roundToMillimetre(double v) {
    return std::trunc(v * 1000.0 + 0.5) / 1000.0;
}

void transformPoints(const PointTransform& transform, std::span<double> x, std::span<double> y) {
    const size_t n = std::min(x.size(), y.size());
    for (size_t k = 0; k < n; ++k) {
        transform(x[k], y[k]);
        x[k] = roundToMillimetre(x[k]);
        y[k] = roundToMillimetre(y[k]);
    }
}

void LINWRITETR(std::string& name, const PointTransform& transform, std::span<double> x, std::span<double> y,
                int32_t maxPoints, std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& status) {
    Job j;
    j.name = FIXEDTEXT::trimRight(name);
    j.transform = transform;
    run(j, x, y, maxPoints, xs, ys, capacity, status);
    name = j.name;
}

void LINWRITE(std::string& name, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
              std::span<double> ys, int32_t capacity, int32_t& status) {
    Job j;
    j.name = FIXEDTEXT::trimRight(name);
    run(j, x, y, maxPoints, xs, ys, capacity, status);
    name = j.name;
}

void LINWRITMP(double xmin, double xmax, double ymin, double ymax, float factor, std::span<double> x,
               std::span<double> y, int32_t maxPoints, std::span<double> xs, std::span<double> ys, int32_t capacity,
               int32_t& status) {
    status = 0;
    Job j;
    j.temporary = true;
    j.routine = "linwritm";
    std::string tmp;
    int32_t sp = 0, blk = 0;
    FILENAME("geotmp", tmp, sp, blk, status);
    if (status > 0) return CATERR("linwritm");
    tmp = FIXEDTEXT::trimRight(tmp);
    if (!tmp.empty() && tmp.back() == INSTALL.pathSeparator) tmp.pop_back();
    j.name = tmp + INSTALL.pathSeparator + "kso.lin";
    const std::string kso = j.name;
    j.window[0] = xmin;
    j.window[1] = xmax;
    j.window[2] = ymin;
    j.window[3] = ymax;
    j.oldFactor = DRAW.verticalExaggeration;
    j.newFactor = factor;
    DRAW.verticalExaggeration = factor;
    run(j, x, y, maxPoints, xs, ys, capacity, status);
    if (status > 0 || xmin == xmax || ymin == ymax) return;
    bool topDone = true;
    ISOBLNSP(kso, xmin, xmax, ymin, ymax, topDone, {x, y, maxPoints, xs, ys, capacity}, status);
    if (status > 0) CATERR("linwritm");
}

}  // namespace TLV
