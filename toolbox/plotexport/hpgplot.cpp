/*
 * Runs the HP-GL/2 export by handing the export frame two device records full of hooks: one for
 * maps and sections, one shared by diagrams and time graphs. For a map, gl2.cfg is loaded into
 * EXPORT.hpgl as the proposal of the questions, the answers go back to the file if saving was
 * chosen, and hpglState then copies them to the device. Diagrams and time graphs skip the file and
 * go straight to hpglState through hpglDiagramState. Both records point at the same EXPORT.hpgl,
 * so answers of one export carry over into the next. The raster resolution bypasses that record
 * and lives in PLOTDEV::HPGLSET alone.
 */
#include "hpgplot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/base/caterror.h"
#include "epsplot.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/grhprim.h"
#include "foundation/base/routine.h"
#include "settingsfile.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace PLOTEXPORT {

namespace {

bool english() {
    return INSTALL.language == 1;
}

// The number right-aligned in 7 columns, the value of a settings line that
// its reader takes up to the blank after it: a wider number whole.
std::string field7(const std::string& number) {
    if (number.size() >= 7) return number;
    return std::string(7 - number.size(), ' ') + number;
}

// The spelling used in the saved file. An index outside 0 to 6, such as the -1 that readGl2 leaves
// for an unknown name, is written as "A0".
const char* paperName(int32_t format) {
    static constexpr const char* kNames[7] = {"A0", "A1", "A2", "A3", "A4", "Max", "Max1"};
    return format >= 0 && format <= 6 ? kNames[format] : "A0";
}

// The values of the last gl2.cfg read, and the path of this export's.
struct Gl2Run {
    std::string path, plot;
    Gl2Settings read;
};
// Filled by hpglBeforeQuestions and needed by hpglAfterQuestions, so the first must have run in
// the same export.
Gl2Run gl2Run;

}  // namespace

std::string gl2Path(std::string_view output) {
    return settingsPath(output, "gl2.cfg");
}

// The ten value lines stand in the order in which readGl2 takes them and gl2Text writes them; a
// new or moved value has to change in all three. The umlauts are single Latin-1 bytes. Where an
// "e" follows such an escape the literal is split, because "e" is a hex digit and would be read as
// part of the escape.
std::string gl2Defaults() {
    const std::vector<std::string> german = {"*",
                                             "* HP-GL/2-Ausgabe",
                                             "*",
                                             "10000  Ma\xDFstab",
                                             "1.75   Schriftgr\xF6\xDF" "e in mm",
                                             "0      Breite Schneiderahmen",
                                             "0      H\xF6he Schneiderahmen",
                                             "A0     Papierformat (A0,A1,A2,A3,A4,Max,Max1)",
                                             "nein   um 90\xB0 drehen (ja/nein)",
                                             "ja     Plotter (ja) oder Drucker (nein)",
                                             "ja     Shade verwenden (ja/nein)",
                                             "144    dpi f\xFCr Tiff-Ausgabe (50...1200 dpi)",
                                             "1      Anzahl Plots"};
    const std::vector<std::string> englishLines = {"*",
                                                   "* HP-GL/2-Output",
                                                   "*",
                                                   "10000  scale",
                                                   "1.75   character height in mm",
                                                   "0      width of cutting frame",
                                                   "0      height of cutting frame",
                                                   "A0     paper format (A0,A1,A2,A3,A4,Max,Max1)",
                                                   "no     rotate 90\xB0 (yes/no)",
                                                   "yes    plotter (yes) or printer (no)",
                                                   "yes    use shading (yes/no)",
                                                   "144    dpi for tiff output (50...1200 dpi)",
                                                   "1      number of plots"};
    return crlfText(english() ? englishLines : german);
}

void writeGl2Defaults(const std::string& path, int32_t& status) {
    replaceSettings(path, gl2Defaults(), {}, status);
}

// Each function in the list takes one value line, by position and not by label, so the labels may
// be in either language. The yes/no lines test only the first letter: "no" and "nein" both begin
// with "n", so a file written in German reads the same in an English installation.
void readGl2(const std::string& path, Gl2Settings& s, int32_t& status) {
    // Padded to four columns because exactly four characters are compared: "max " must not match a
    // line that begins with "max1", and "a1  " must not match a longer word.
    static constexpr const char* kPapers4[7] = {"a0  ", "a1  ", "a2  ", "a3  ", "a4  ", "max ", "max1"};
    readValueLines(path,
                   {[&](const std::string& line) { s.scale = firstInteger(line, 10000); },
                    [&](const std::string& line) { s.letterMm = firstReal(line, 1.75f); },
                    [&](const std::string& line) { s.cutWidth = firstInteger(line, 0); },
                    [&](const std::string& line) { s.cutHeight = firstInteger(line, 0); },
                    [&](const std::string& line) {
                        // Cleared first, so that an unknown name gives -1 and not the format the
                        // record held before.
                        s.paperFormat = -1;
                        for (int32_t k = 0; k < 7; ++k)
                            if (line.compare(0, 4, kPapers4[k]) == 0) {
                                s.paperFormat = k;
                                break;
                            }
                    },
                    [&](const std::string& line) { s.rotate = line[0] != 'n'; },
                    [&](const std::string& line) { s.plotter = line[0] != 'n'; },
                    [&](const std::string& line) { s.shading = line[0] != 'n'; },
                    [&](const std::string& line) {
                        // Out-of-range resolutions are pulled to the nearest limit: 20 becomes 50
                        // and 2400 becomes 1200.
                        s.resolution = std::clamp(firstReal(line, 300.0f), 50.0f, 1200.0f);
                    },
                    [&](const std::string& line) { s.plots = firstInteger(line, 1); }},
                   {}, status);
}

// Writes the values in the layout that readGl2 takes back, with the value first and its label
// after at least one blank.
std::string gl2Text(const Gl2Settings& s) {
    const bool e = english();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(s.letterMm));
    const std::string height = field7(buffer);
    // The word is filled with blanks up to the column where the label begins: "yes" in a width of
    // 8 gets five. A word that already fills the width gets none and would run into its label, so
    // the width must exceed the four letters of "nein".
    const auto yes = [&](bool v, size_t width) {
        std::string w = e ? (v ? "yes" : "no") : (v ? "ja" : "nein");
        return w + std::string(width > w.size() ? width - w.size() : 0, ' ');
    };
    std::vector<std::string> lines = {"*", e ? "* HP-GL/2-Output" : "* HP-GL/2-Ausgabe", "*"};
    lines.push_back(field7(std::to_string(s.scale)) + (e ? " scale" : " Ma\xDFstab"));
    lines.push_back(height + (e ? " character height in mm" : " Schriftgr\xF6\xDF" "e in mm"));
    // A cutting frame size can be negative here; the file holds its magnitude, so -900 is saved as
    // 900.
    lines.push_back(field7(std::to_string(std::abs(s.cutWidth))) +
                    (e ? " width of cutting frame" : " Breite Schneiderahmen"));
    lines.push_back(field7(std::to_string(std::abs(s.cutHeight))) +
                    (e ? " height of cutting frame" : " H\xF6he Schneiderahmen"));
    // The six blanks in front of the label also serve the reader, which compares four characters:
    // a two-letter name such as "A0" needs two blanks behind it to be recognised.
    lines.push_back(std::string(paperName(s.paperFormat)) +
                    (e ? "      paper format (A0,A1,A2,A3,A4,Max,Max1)" : "      Papierformat (A0,A1,A2,A3,A4,Max,Max1)"));
    lines.push_back(yes(s.rotate, e ? 7 : 8) + (e ? "rotate 90\xB0 (yes/no)" : "um 90\xB0 drehen (ja/nein)"));
    lines.push_back(yes(s.plotter, 8) + (e ? "plotter (yes) or printer (no)" : "Plotter (ja) oder Drucker (nein)"));
    lines.push_back(yes(s.shading, 8) + (e ? "use shading (yes/no)" : "Shade verwenden (ja/nein)"));
    // The fraction is cut off, so 144.7 dpi is saved as 144.
    lines.push_back(field7(std::to_string(static_cast<int32_t>(s.resolution))) +
                    (e ? " dpi for tiff output (50...1200 dpi)" : " dpi f\xFCr Tiff-Ausgabe (50...1200 dpi)"));
    lines.push_back(field7(std::to_string(s.plots)) + (e ? " number of plots" : " Anzahl Plots"));
    return crlfText(lines);
}

void writeGl2(const std::string& path, const Gl2Settings& s, int32_t& status) {
    replaceSettings(path, gl2Text(s), {}, status);
}

namespace {

// gl2.cfg: created with its defaults when missing, then read; its values
// are the starting values of the questions.
bool hpglBeforeQuestions(const ExportBlock& block, int32_t& status) {
    gl2Run.path = gl2Path(block.file);
    gl2Run.plot = FIXEDTEXT::trimRight(block.file);
    Gl2Settings& g = gl2Run.read;
    if (!loadSettings(gl2Run.path, gl2Defaults(), readGl2, g, status)) return false;
    PlotSettings& s = EXPORT.hpgl;
    s.plotWidth = g.cutWidth;
    s.plotHeight = g.cutHeight;
    s.paperFormat = g.paperFormat;
    s.rotate = g.rotate;
    s.plotter = g.plotter;
    // The file has one line for both media, so the two flags start as opposites.
    s.printer = !g.plotter;
    // In the HP-GL/2 settings option1 carries the shading and option3 the wish to save.
    s.option1 = g.shading;
    // Cleared for each export, so that a tick from an earlier one does not rewrite the file again.
    s.option3 = false;  // "Save changes"
    s.copies = g.plots;
    // Goes directly to the device state, since hpglState does not copy a resolution;
    // hpglAfterQuestions reads it back from the same place.
    PLOTDEV::HPGLSET.rasterResolution = g.resolution;
    return true;
}

// "Save changes": gl2.cfg holds the answers of this export. It is
// written before the plot, into the plot's folder: a folder that takes no
// file is said for the plot file.
bool hpglAfterQuestions(int32_t& status) {
    const PlotSettings& s = EXPORT.hpgl;
    if (!s.option3) return true;
    // The scale and letter height stay as exportSettings returns them; the other eight values are
    // filled in below from the answers.
    Gl2Settings g = exportSettings<Gl2Settings>();
    g.cutWidth = s.plotWidth;
    g.cutHeight = s.plotHeight;
    g.paperFormat = s.paperFormat;
    g.rotate = s.rotate;
    g.plotter = s.plotter;
    g.shading = s.option1;
    g.resolution = PLOTDEV::HPGLSET.rasterResolution;
    g.plots = s.copies;
    replaceSettings(gl2Run.path, gl2Text(g), gl2Run.plot, status);
    // Only a positive status counts as a failure and ends the export here.
    return status <= 0;
}

// The device state from the answers; a plot count below 1 is one plot.
void hpglState(const PlotSettings& s) {
    PLOTDEV::HpglSettings& h = PLOTDEV::HPGLSET;
    h.paperFormat = s.paperFormat;
    h.rotate = s.rotate;
    h.plotter = s.plotter;
    h.printer = s.printer;
    h.cutWidth = s.plotWidth;
    h.cutHeight = s.plotHeight;
    h.shading = s.option1;
    h.plots = std::max(s.copies, 1);
    // The sides are named differently in the two records: the page's length is paperWidth of the
    // settings and its width is paperHeight.
    TLV::DRAW.plotPage.paperLength = static_cast<float>(s.paperWidth);
    TLV::DRAW.plotPage.paperWidth = static_cast<float>(s.paperHeight);
}

// Runs after the answers are final, because hpglState copies them once and later changes to
// EXPORT.hpgl would not reach the device.
bool hpglBeforeDraw(const ExportBlock&, int32_t& status) {
    hpglState(EXPORT.hpgl);
    status = 0;
    return true;
}

// Does nothing unless the plot file is open. The error status is set before GRHSTP, so the device
// is already marked as failed when it is stopped.
void hpglAbandon() {
    if (PLOTDEV::HPGLDEV.file.isOpen()) {
        PLOTDEV::HPGLDEV.status = 20;
        PLOTDEV::GRHSTP();
    }
}

bool hpglFailed() {
    return PLOTDEV::HPGLDEV.status != 0;
}

// Diagrams and time graphs: shading always; a time graph is one plot, its
// cutting frame the page of its strip format.
void hpglDiagramState(PlotSettings& s, bool time, const TimeGraphSize& size) {
    // Changes the shared settings first and copies them to the device last. A plain diagram keeps
    // the copies and cutting frame left in the settings, while a time graph sets its own: a strip
    // on A1 gives 841 x 297, and a page of 0 x 0 means no cutting frame size.
    s.option1 = true;
    if (time) {
        s.copies = 1;
        s.plotWidth = size.pageWidth;
        s.plotHeight = size.pageHeight;
    }
    hpglState(s);
}

// One record serves both kinds of graphic and holds a routine name for each. The initialisers are
// positional, so their order has to follow the fields of DiagramExportDevice.
const DiagramExportDevice& hpglDiagramDevice() {
    static const DiagramExportDevice d{TLV::kDeviceHpgl, "hpgplod", "hpgplog", &EXPORT.hpgl, hpglDiagramState,
                                       nullptr,           hpglAbandon, hpglFailed};
    return d;
}

}  // namespace

// Gives code outside this unnamed namespace the same record that HPGPLOD and HPGPLOG use.
const DiagramExportDevice& hpglTimeDevice() {
    return hpglDiagramDevice();
}

// Positional as well: the hooks before the questions, after them and before drawing, then abandon
// and the failure test.
const MapExportDevice& hpglDevice() {
    static const MapExportDevice d{TLV::kDeviceHpgl, "hpgplot",  &EXPORT.hpgl, hpglBeforeQuestions,
                                   hpglAfterQuestions, hpglBeforeDraw, hpglAbandon, hpglFailed,
                                   nullptr,            false};
    return d;
}

void HPGPLOT(const ExportBlock& block, float& exaggeration, int32_t& status) {
    exportMap(hpglDevice(), block, exaggeration, status);
}

// Differs from HPGPLOG only in the flag, which selects a diagram (false) or a time graph (true).
void HPGPLOD(const ExportBlock& block, int32_t& status) {
    exportDiagram(hpglDiagramDevice(), block, false, status);
}

void HPGPLOG(const ExportBlock& block, int32_t& status) {
    exportDiagram(hpglDiagramDevice(), block, true, status);
}

}  // namespace PLOTEXPORT
