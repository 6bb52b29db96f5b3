#include "dgnplot.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/launcher/filesel.h"
#include "toolbox/dialog/getisol.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/grnprim.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isoshuc.h"
#include "toolbox/display/isoshuk.h"
#include "toolbox/dialog/optdlg_common.h"
#include "toolbox/plotdev/plot_layers.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "settingsfile.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace PLOTEXPORT {

DgnSettingsState DGNSETTINGS;

void resetDgnSettings() {
    DGNSETTINGS = DgnSettingsState{};
}

namespace {

namespace fs = std::filesystem;
using PLATFORM::ControlKind;

constexpr int32_t kTemplate = 14247;
constexpr std::array<std::string_view, 5> kPaperTexts = {"Format A0", "Format A1", "Format A2", "Format A3",
                                                         "Format A4"};

bool english() {
    return INSTALL.language == 1;
}

// The dialog's controls; places in pixels (about twice the template's
// dialog units, the umlaut box on a row of its own and the check boxes
// wide enough for their English texts).
constexpr OPTDLG::Row kRows[] = {
    {1, ControlKind::DefaultButton, 214, 392, 130, 28, "OK", "OK"},
    {2, ControlKind::Button, 10, 392, 130, 28, "Cancel", "Cancel"},
    {1118, ControlKind::Group, 10, 4, 334, 54, "Mtitel", "Mtitel"},
    {1115, ControlKind::Edit, 18, 24, 120, 24, "", ""},
    {1121, ControlKind::Edit, 210, 24, 120, 24, "", ""},
    {1117, ControlKind::List, 10, 66, 144, 116, "", ""},
    {1116, ControlKind::Label, 182, 70, 150, 26, "Format", "Format"},
    {1127, ControlKind::CheckBox, 160, 96, 190, 28, "Ausgabe Koordinaten", "Output coordinates"},
    {1126, ControlKind::CheckBox, 160, 128, 190, 28, "Isolinien beschriften", "Label contour lines"},
    {15007, ControlKind::CheckBox, 10, 190, 334, 26, "Ersetze Umlaute usw.", "Replace German mutated vowels"},
    {15006, ControlKind::Group, 10, 222, 334, 58, "DGN-Seed-Datei", "DGN seed file"},
    {15005, ControlKind::Edit, 22, 244, 256, 24, "", ""},
    {15004, ControlKind::Button, 286, 244, 48, 24, "...", "..."},
    {1128, ControlKind::Group, 10, 288, 334, 56, "Datum", "Date"},
    {1129, ControlKind::Edit, 24, 310, 120, 24, "", ""},
    {1012, ControlKind::CheckBox, 10, 352, 200, 24, "\xC4nderungen speichern", "Save changes"},
};

// Whether the file is a design file of version 7: its first element is
// the header element of type 9.
bool designFile(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    char head[2] = {0, 0};
    return static_cast<bool>(in.read(head, 2)) && head[1] == 9;
}

// The seed file proposed without a dgn.cfg: seed_v7.dgn in the export's
// folder, else in the installation's database folder; empty when neither
// is a design file.
std::string proposedSeed() {
    const char sep = INSTALL.pathSeparator;
    std::string path = DGNSETTINGS.folder + "seed_v7.dgn";
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        const size_t at = path.find("talveron");
        if (at != std::string::npos && at + 9 <= path.size())
            path = path.substr(0, at + 9) + "database" + std::string(1, sep) + "seed_v7.dgn";
    }
    return designFile(path) ? path : std::string();
}

std::string today() {
    int32_t year = 0, month = 0, day = 0;
    GIBDAT(year, month, day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", day, month, year);
    return buffer;
}

// The scale's group box title.
std::string scaleTitle() {
    // Fewer blanks than the window system of old needed: the title fits
    // the group in the window's font, its second part over the height.
    return english() ? " Scale  1:" + std::string(14, ' ') + "Character height in mm"
                     : " Ma\xDFstab  1:" + std::string(17, ' ') + "Schrifth\xF6he in mm";
}

std::string heightText(float millimetres) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(millimetres));
    return buffer;
}

// Whether the scale (above 0) and the character height can be read.
bool readable(const PLATFORM::Dialog& d) {
    int32_t scale = 0;
    float height = 0.0f;
    return OPTDLG::textInt(OPTDLG::fitted(d.text(1115), 14), scale) && scale > 0 &&
           OPTDLG::textReal(OPTDLG::fitted(d.text(1121), 14), height);
}

void paperChosen(PLATFORM::Dialog& d, int32_t control) {
    if (control != 1117) return;
    const int32_t k = d.selection(1117);
    if (k < 1 || k > static_cast<int32_t>(kPaperTexts.size())) return;
    DGNSETTINGS.paperText = std::string(kPaperTexts[static_cast<size_t>(k - 1)]);
    d.setText(1116, DGNSETTINGS.paperText);
}

// The rotate flag of the first export of the run: portrait when it needs
// no larger reduction than landscape on the A4 plot area (251 x 188 mm,
// 66 mm of the width kept for a legend strip).
bool firstRotation(double xmin, double xmax, double ymin, double ymax) {
    const double strip = labelOrLegend() ? 66.0 : 0.0;
    const double w = xmax - xmin, h = ymax - ymin;
    const auto landscape = static_cast<float>(std::max(w / (251.0 - strip), h / 188.0));
    const auto portrait = static_cast<float>(std::max(w / (188.0 - strip), h / 251.0));
    return portrait >= landscape;
}

// The pieces of one export besides the settings.
struct DgnRun {
    std::string levelList;
    std::optional<std::string> previousList;  // the level list this export replaced
    bool listWritten = false;
    std::string ownSeed;  // the project's seed in the temporary folder, removed after the export
};
int32_t seedCounter = 0;
DgnRun dgnRun;

// Puts back the level list that this export replaced (or removes the new
// one) after an export that did not complete.
void restoreLevelList() {
    if (!dgnRun.listWritten) return;
    dgnRun.listWritten = false;
    std::error_code ec;
    if (dgnRun.previousList)
        SAFEFILE::writeFile(dgnRun.levelList, *dgnRun.previousList);
    else
        fs::remove(dgnRun.levelList, ec);
}

std::optional<std::string> fileBytes(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

std::string levelListText(int32_t scale, bool labelled) {
    const TLV::PlotLayers& t = TLV::DRAW.plotLayers;
    std::vector<std::string> lines = {" Ebene Layer"};
    for (int32_t k = 1; k <= t.count; ++k) {
        if (PLOTDEV::dgnLevel(k) == 0) continue;
        char number[16];
        std::snprintf(number, sizeof number, "%5d", k);
        lines.push_back(std::string(number) + "  " + FIXEDTEXT::trimRight(t.names[static_cast<size_t>(k - 1)]));
    }
    lines.emplace_back(" ");
    char scaleText[16];
    std::snprintf(scaleText, sizeof scaleText, "%6d", scale);
    if (english())
        lines.push_back("Scale: 1: " + std::string(scaleText) +
                        (labelled ? "  (Contour lines labeled)" : "  (Contour lines unlabeled)"));
    else
        lines.push_back("Massstab: 1: " + std::string(scaleText) +
                        (labelled ? "  (Isolinien beschriftet)" : "  (Isolinien unbeschriftet)"));
    lines.emplace_back(" ");
    return crlfText(lines);
}

// The levels of the edited list, in the order of the written layers:
// reading stops at the first line without a level of 1 to 63. false with
// GRAPHIK 20 when the list cannot be read.
bool readLevels(const std::string& path, std::vector<int32_t>& levels) {
    const TLV::PlotLayers& t = TLV::DRAW.plotLayers;
    levels.assign(static_cast<size_t>(t.count), 0);
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) return false;
    for (int32_t k = 1; k <= t.count; ++k) {
        if (PLOTDEV::dgnLevel(k) == 0) {
            levels[static_cast<size_t>(k - 1)] = 1;
            continue;
        }
        if (!std::getline(in, line)) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first word of the line.
        std::istringstream words(OPTDLG::fitted(line, 72));
        std::string word;
        int32_t level = 0, flag = 0;
        if (words >> word) TLV::GEOINT(word, level, flag);
        if (word.empty() || flag != 0 || level < 1 || level > 63) break;
        levels[static_cast<size_t>(k - 1)] = level;
    }
    return !in.bad();
}

// The colour codes the graphic uses: 0 to 9 and 90 always, an area of
// colour 1 to 8 with a fill pattern p of 2 to 99 (in magnitude) the code
// 10 x colour + ceil(|p| / 10), any other element its colour.
bool markColours(const ExportBlock& block, int32_t& status) {
    std::array<int32_t, 92>& table = PLOTDEV::DGNDEV.colourTable;
    for (int32_t c = 0; c < 92; ++c) table[static_cast<size_t>(c)] = c <= 9 ? c : -1;
    table[90] = 90;
    int32_t position = 0;
    for (;;) {
        TLV::BlockElement e{.text = std::string(32, ' ')};
        TLV::ISOBLKRD(block.xs.first(static_cast<size_t>(block.capacity)),
                      block.ys.first(static_cast<size_t>(block.capacity)), position, e, block.x, block.y,
                      block.maxPoints, status);
        if (status > 0) return false;
        if (e.np < 1) return true;
        const int32_t p = std::abs(e.type), colour = e.colour;
        int32_t code = colour;
        if (e.kind == 1 && colour >= 1 && colour <= 8 && p >= 2 && p <= 99) code = 10 * colour + (p + 9) / 10;
        if (code >= 0 && code < 92) table[static_cast<size_t>(code)] = code;
    }
}

bool dgnBeforeQuestions(const ExportBlock& block, int32_t& status) {
    status = 0;
    const std::string file = FIXEDTEXT::trimRight(block.file);
    const std::string stem = file.size() > 4 ? file.substr(0, file.size() - 4) : file;
    DGNSETTINGS.dgnPath = stem + ".dgn";
    const size_t cut = DGNSETTINGS.dgnPath.find_last_of(INSTALL.pathSeparator);
    DGNSETTINGS.folder = cut == std::string::npos ? std::string() : DGNSETTINGS.dgnPath.substr(0, cut + 1);
    dgnRun = DgnRun{};
    dgnRun.levelList = dgnLevelList(block.file);
    return true;
}

bool dgnBeforeDraw(const ExportBlock& block, int32_t& status) {
    const PlotSettings& s = EXPORT.dgn;
    const bool labelled = s.option1, coordinates = s.option2;
    // A section's redraw passes its coordinate frames over: no level of
    // objects without a layer is made for them.
    PLOTDEV::GRNLAYER(!coordinates, blockLayers(block, EXPORT.section), status);
    if (status > 0) return false;

    // The level list, then the levels the user may have edited in it.
    const std::string& list = dgnRun.levelList;
    dgnRun.previousList = fileBytes(list);
    if (!SAFEFILE::writeFile(list, levelListText(TLV::groundScale(EXPORT.scale), labelled))) {
        sayNotWritten(list, errno, status);
        return false;
    }
    dgnRun.listWritten = true;
    bool readBack = false;
    if (DGNSETTINGS.askLevels) {
        // The list by its name from the project folder, as every "saved".
        const std::string name = TLV::shownName(list);
        if (!TLV::DAFFIRM(name + (english() ? " saved, do you want to change the levels?"
                                            : " gespeichert, wollen Sie die Ebenen \xE4ndern?"),
                          3))
            DGNSETTINGS.askLevels = false;
        else
            readBack = TLV::DAFFIRM(name + (english() ? " changed?" : " ge\xE4ndert?"), 3);
    }
    TLV::PlotLayers& t = TLV::DRAW.plotLayers;
    std::vector<int32_t> levels(static_cast<size_t>(t.count), 0);
    for (int32_t k = 1; k <= t.count; ++k) levels[static_cast<size_t>(k - 1)] = k;
    if (readBack) {
        std::vector<int32_t> read;
        if (readLevels(list, read)) {
            for (size_t k = 0; k < read.size(); ++k)
                if (read[k] > 0) levels[k] = read[k];
        } else {
            int32_t shown = 0;
            settingsMessage(20, list, shown);
        }
    }
    for (int32_t k = 1; k <= t.count; ++k) {
        if (PLOTDEV::dgnLevel(k) == 0) continue;
        char code[8];
        std::snprintf(code, sizeof code, "%2d", levels[static_cast<size_t>(k - 1)]);
        t.codes[static_cast<size_t>(k - 1)] = code;
    }

    if (!markColours(block, status)) {
        restoreLevelList();
        return false;
    }
    PLOTDEV::DGNSET.outputName = FIXEDTEXT::fit(block.file, 256);
    PLOTDEV::DGNSET.seedSetting = DGNSETTINGS.values.seedPath;
    PLOTDEV::DGNSET.ownSeed = false;
    if (DGNSETTINGS.values.seedPath.empty() && proposedSeed().empty()) {
        // No seed of the user's: the project's own, under a name of its
        // own in the temporary folder for this export.
        std::string folder;
        if (!TLV::folderOf("geotmp", folder, status)) {
            restoreLevelList();
            return false;
        }
        dgnRun.ownSeed = folder + "seed_" + std::to_string(static_cast<long>(getpid())) + "_" +
                         std::to_string(++seedCounter) + ".dgn";
        const std::vector<uint8_t> bytes = PLOTDEV::projectSeed();
        if (!SAFEFILE::writeFile(dgnRun.ownSeed, std::string(bytes.begin(), bytes.end()))) {
            settingsMessage(30, dgnRun.ownSeed, status);
            dgnRun.ownSeed.clear();
            restoreLevelList();
            return false;
        }
        PLOTDEV::DGNSET.seedSetting = dgnRun.ownSeed;
        PLOTDEV::DGNSET.ownSeed = true;
    }
    TLV::DRAW.dgnUmlauts = DGNSETTINGS.values.replaceUmlauts;
    // The labels of lines follow "label contour lines" on this device.
    DISPLAY::MAPREDRAW.dgnValueText = labelled;
    DISPLAY::SECTIONREDRAW.dgnValueText = labelled;
    return true;
}

void dgnAbandon() {
    PLOTDEV::DGNDEV.status = 4;
    PLOTDEV::GRNSTP();
    restoreLevelList();
}

// The device's write error; the level list of a plot that was not put in
// place goes back to what it was.
bool dgnFailed() {
    const bool failed = PLOTDEV::DGNDEV.status != 0;
    if (failed) restoreLevelList();
    return failed;
}

}  // namespace

std::string dgnCfgPath() {
    return DGNSETTINGS.folder + "dgn.cfg";
}

bool readDgnFile(const std::string& path, DgnFileSettings& v) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    int32_t field = 0;
    while (field < 6 && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 300) line.resize(300);
        if (!line.empty() && line[0] == '*') continue;
        const bool no = !line.empty() && line[0] == 'n';
        switch (field++) {
            case 0: v.scale = firstInteger(line, 5000); break;
            case 1: v.letterMm = firstReal(line, 1.75f); break;
            case 2: v.labelContours = !no; break;
            case 3: v.outputCoordinates = !no; break;
            case 4: v.replaceUmlauts = !no; break;
            default: {
                const size_t at = line.find(".dgn");
                v.seedPath = FIXEDTEXT::trimRight(at == std::string::npos ? line.substr(0, std::min<size_t>(4, line.size()))
                                                                           : line.substr(0, at + 4));
                break;
            }
        }
    }
    return !in.bad();
}

std::string dgnText(const DgnFileSettings& v, bool e) {
    const auto yes = [&](bool on) { return e ? (on ? "yes      " : "no       ") : (on ? "ja       " : "nein     "); };
    std::vector<std::string> lines = {"*", e ? "* settings for dgn-export" : "* Einstellungen f\xFCr DGN-Ausgabe", "*"};
    lines.push_back(std::to_string(v.scale) + (e ? "      scale" : "        Ma\xDFstab"));
    lines.push_back(heightText(v.letterMm) + (e ? "      character height" : "      Schrifth\xF6he"));
    lines.push_back(yes(v.labelContours) + std::string(e ? "label contour lines" : "Isolinien beschriften"));
    lines.push_back(yes(v.outputCoordinates) + std::string(e ? "output coordinates" : "Ausgabe Koordinaten"));
    lines.push_back(yes(v.replaceUmlauts) + std::string(e ? "replace German mutated vowels" : "Ersetze Umlaute etc."));
    lines.push_back(FIXEDTEXT::trimRight(v.seedPath) + (e ? "  path and name of seed-file" : "  PFad und Name der see-Datei"));
    return crlfText(lines);
}

void READDGNCFG(int32_t& status) {
    status = 0;
    const std::string path = dgnCfgPath();
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        status = 1;
        return;
    }
    DgnFileSettings v = DGNSETTINGS.values;
    if (!readDgnFile(path, v)) {
        settingsMessage(20, path, status);
        return;
    }
    DGNSETTINGS.values = v;
}

void WRITEDGNCFG(int32_t language, int32_t& status) {
    replaceSettings(dgnCfgPath(), dgnText(DGNSETTINGS.values, language == 1), {}, status);
}

void TXTCHANGED_EVENT(PLATFORM::Dialog& d, int32_t control) {
    if (control != 1115 && control != 1121) return;
    d.setEnabled(1, readable(d));
}

void BTNDGNAUSWAHL_EVENT(PLATFORM::Dialog& d, int32_t control) {
    if (control != 15004) return;
    const std::string seed = FIXEDTEXT::trimRight(DGNSETTINGS.values.seedPath);
    const char sep = INSTALL.pathSeparator;
    std::string folder = DGNSETTINGS.folder;
    if (seed.find("dgn") != std::string::npos) {
        const size_t cut = seed.find_last_of(sep);
        folder = cut == std::string::npos ? std::string() : seed.substr(0, cut + 1);
    }
    std::string path = FIXEDTEXT::fit(folder, 256), name(256, ' '), full(256, ' ');
    const std::vector<std::string> extensions = {"dgn"};
    int32_t status = 0;
    TLV::FILSELBX(false, path, name, extensions, 1, full, status);
    if (status != 0) return;
    const std::string chosen = FIXEDTEXT::trimRight(full);
    d.setText(15005, chosen);
    DGNSETTINGS.values.seedPath = chosen;
}

void DGNEXPSETTINGS(double xmin, double xmax, double ymin, double ymax, OPTDLG::PlotQuestions& q,
                    std::string_view kind, int32_t& status) {
    status = 0;
    float &freeWidth = q.frameWidth, &freeHeight = q.frameHeight, &letterHeight = q.characterHeight;
    int32_t &scale = q.scale, &paper = q.paper, &copies = q.plots;
    bool &rotate = q.rotated, &plotter = q.plotter, &printer = q.printer;
    bool &labelContours = q.optionA, &outputCoordinates = q.optionB, &save = q.save;
    std::string& date = q.date;
    DgnSettingsState& g = DGNSETTINGS;
    DgnFileSettings& v = g.values;
    const bool first = g.firstCall;
    if (first) g.plotDate = today();

    // The settings of the output folder, or the defaults.
    DgnFileSettings read = v;
    std::error_code ec;
    if (fs::exists(dgnCfgPath(), ec) && readDgnFile(dgnCfgPath(), read)) {
        v = read;
        // A seed path that names no design file (also the four characters
        // of a line without ".dgn") is no seed: the device finds its own.
        if (!designFile(v.seedPath)) v.seedPath.clear();
        scale = v.scale;
        g.lastScale = v.scale;
    } else {
        v.replaceUmlauts = false;
        v.letterMm = 1.75f;
        scale = 0;
        v.seedPath = proposedSeed();
    }
    letterHeight = v.letterMm;
    paper = 0;
    rotate = false;
    plotter = false;
    printer = false;
    date = g.plotDate;
    if (first) {
        g.firstCall = false;
        rotate = firstRotation(xmin, xmax, ymin, ymax);
    }
    copies = 1;

    OPTDLG::addTemplate(kTemplate, "", 354, 430, kRows, false);
    auto d = OPTDLG::create(kTemplate);
    if (!d) {
        status = -1;
        letterHeight = 0.001f * letterHeight * static_cast<float>(scale);
        return;
    }
    d->setText(15005, v.seedPath);
    d->setEnabled(15005, false);  // read-only: chosen through "..."
    d->setCallback(15004, BTNDGNAUSWAHL_EVENT);
    d->setCaption(english() ? "Settings for export to DGN" : "Einstellungen f\xFCr DGN-Export");
    OPTDLG::PlotLayout layout{.plotterRotated = rotate, .printerRotated = rotate};
    OPTDLG::ISOMASS(kind, xmin, xmax, ymin, ymax, paper, rotate, false, g.lastScale, layout);
    d->setText(1118, scaleTitle());
    if (scale == 0 && layout.minimumScale > 0) scale = g.lastScale;
    d->setText(1115, std::to_string(scale));
    d->setText(1121, heightText(v.letterMm));
    d->setCallback(1115, TXTCHANGED_EVENT);
    d->setCallback(1121, TXTCHANGED_EVENT);
    std::vector<std::string> papers(kPaperTexts.begin(), kPaperTexts.end());
    d->setItems(1117, papers);
    d->setCallback(1117, paperChosen);
    g.paperText = std::string(kPaperTexts[static_cast<size_t>(std::clamp(paper, 0, 4))]);
    d->setText(1116, g.paperText);
    const bool e = english();
    d->setText(1126, e ? "Label contour lines" : "Isolinien beschriften");
    d->setText(1127, e ? "Output coordinates" : "Koordinaten ausgeben");
    d->setText(15007, e ? "Replace German mutated vowels" : "Umlaute etc. ersetzen");
    // The group and box texts in the user's language, as the contour
    // dialogs have them.
    d->setText(15006, e ? "DGN seed file" : "DGN-Seed-Datei");
    d->setText(1128, e ? "Date" : "Datum");
    d->setText(1012, e ? "Save changes" : "\xC4nderungen speichern");
    d->setChecked(1126, v.labelContours);
    d->setChecked(1127, v.outputCoordinates);
    d->setChecked(15007, v.replaceUmlauts);
    d->setText(1129, g.plotDate);
    d->setChecked(1012, false);
    d->setEnabled(1, readable(*d));

    if (d->run() != PLATFORM::kOk) {
        status = -1;
        letterHeight = 0.001f * letterHeight * static_cast<float>(scale);
        return;
    }
    int32_t typedScale = 0;
    if (OPTDLG::textInt(OPTDLG::fitted(d->text(1115), 64), typedScale)) {
        scale = typedScale;
        g.lastScale = typedScale;
    } else {
        scale = 0;
    }
    float height = 0.0f;
    if (!OPTDLG::textReal(OPTDLG::fitted(d->text(1121), 64), height) || height < 0.5f || height > 5.0f) height = 1.75f;
    letterHeight = height;
    freeWidth = freeHeight = 0.0f;
    for (size_t k = 0; k < kPaperTexts.size(); ++k)
        if (g.paperText == kPaperTexts[k]) paper = static_cast<int32_t>(k);
    // A scale at which the drawing is larger than its paper is said; the
    // design file takes it as asked.
    OPTDLG::tellPlotLargerThanPaper(xmin, xmax, ymin, ymax, paper, rotate, true, scale);
    std::string typedDate = OPTDLG::fitted(d->text(1129), 10);
    double time = 0.0;
    TLV::GEODAD(typedDate, time, 1);
    if (time != 0.0) g.plotDate = OPTDLG::fitted(d->text(1129), 10);
    date = g.plotDate;
    save = d->checked(1012);
    v.seedPath = FIXEDTEXT::trimRight(d->text(15005));
    labelContours = v.labelContours = d->checked(1126);
    outputCoordinates = v.outputCoordinates = d->checked(1127);
    v.replaceUmlauts = d->checked(15007);
    v.scale = scale;
    v.letterMm = letterHeight;
    if (save) {
        int32_t written = 0;
        WRITEDGNCFG(INSTALL.language, written);
    }
    letterHeight = 0.001f * letterHeight * static_cast<float>(scale);
}

std::string dgnLevelList(std::string_view output) {
    const std::string o = FIXEDTEXT::trimRight(output);
    return (o.size() > 4 ? o.substr(0, o.size() - 4) : std::string()) + ".ind";
}

const MapExportDevice& dgnDevice() {
    static const MapExportDevice d{TLV::kDeviceDgn, "dgnplot", &EXPORT.dgn, dgnBeforeQuestions, nullptr,
                                   dgnBeforeDraw,   dgnAbandon, dgnFailed, nullptr, false};
    return d;
}

void DGNPLOT(const ExportBlock& block, float& exaggeration, int32_t& status) {
    exportMap(dgnDevice(), block, exaggeration, status);
    if (!dgnRun.ownSeed.empty()) {
        std::error_code ec;
        fs::remove(dgnRun.ownSeed, ec);
        dgnRun.ownSeed.clear();
    }
}

}  // namespace PLOTEXPORT
