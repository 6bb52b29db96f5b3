/*
 * Keeps one set of shapefile export settings for the whole program and moves it between a small
 * text file, a dialog and the caller's plot questions. Asking the user starts by reading the file
 * into the shared settings, then fills the dialog from them, and takes the answers back only when
 * the dialog is confirmed. The file is written again only when the user ticks the save box. The
 * paper format is held as an index from 0 to 4, and the character height as millimetres on paper
 * until the very end, when it is scaled to the map.
 */
#include "shpsettings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/dialog/getisol.h"
#include "toolbox/dialog/optdlg_common.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/util/tlv_settingsitems.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/graphics/gradat.h"

namespace SHAPE {

// Shared state: reading the file, the dialog and saving all work on this one object, so what is
// set here holds until the next read, dialog or reset.
ShapeSettings SETTINGS;

void resetShape() {
    SETTINGS = ShapeSettings{};
}

namespace {

namespace fs = std::filesystem;

// The paper format list: five entries of nine characters.
constexpr std::string_view kFormats = "Format A0Format A1Format A2Format A3Format A4";

// The index is clamped, so a format outside 0 to 4 gives the nearest entry instead of reading past
// the list. Index 3 takes the nine characters from 27, "Format A3".
std::string formatEntry(int32_t index) {
    const auto k = static_cast<size_t>(std::clamp(index, 0, 4));
    return std::string(kFormats.substr(9 * k, 9));
}

// The first entry that contains the text (0 when none does).
int32_t formatOf(std::string_view text) {
    for (int32_t k = 0; k < 5; ++k)
        if (formatEntry(k).find(text) != std::string::npos) return k;
    return 0;
}

// A plain search for lower-case text: "yes" and the German "ja" count anywhere in the value, and
// everything else, a blank value included, means no.
bool yes(const std::string& value) {
    return value.find("yes") != std::string::npos || value.find("ja") != std::string::npos;
}

// Three decimals, so 1.75 becomes "1.750". The largest height the dialog lets through,
// "10000.000", loses only a last zero when it is read back through eight characters.
std::string heightText(float millimetres) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(millimetres));
    return buffer;
}

// The value of a key in the settings file, cut to 8 characters.
std::string item(const std::string& file, std::string_view key) {
    std::string value(8, ' ');
    int32_t ios = 0;
    TLV::READCFGITEM(file, key, value, ios);
    return OPTDLG::fitted(value, 8);
}

// A whole number and nothing else (1:5000 is none).
bool wholeNumber(const std::string& text, int32_t& value) {
    const std::string t = OPTDLG::trimmed(FIXEDTEXT::trimLeft(text));
    // A sign alone has no digits after it and is refused by the size test below; the limit of ten
    // characters includes the sign.
    const size_t from = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (t.size() <= from || t.size() > 10 ||
        !std::all_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return OPTDLG::textInt(t, value);
}

// Every setting but extshape is replaced: without a usable value the scale becomes 5000, the
// height 1.75, the format index 0, and the two yes/no options become false.
void readInto(const std::string& file, ShapeSettings& s) {
    int32_t scale = 0;
    s.scale = wholeNumber(item(file, "scale"), scale) ? scale : 5000;
    float height = 0.0f;
    const std::string h = item(file, "charheight");
    s.charheight = !OPTDLG::blank(h) && OPTDLG::textReal(h, height) ? height : 1.75f;
    std::string format = OPTDLG::trimmed(FIXEDTEXT::trimLeft(item(file, "format")));
    // The search in the format list is case-sensitive, so "a3" must become "A3" to be found in
    // "Format A3" and give index 3.
    for (char& c : format) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    s.format = format.empty() ? 0 : formatOf(format);
    s.labeling = yes(item(file, "labeling"));
    s.coordinates = yes(item(file, "coordinates"));
    const std::string ext = item(file, "extshape");
    // The file can only switch this on. A blank value or a "no" leaves what the shared settings
    // already hold.
    if (!OPTDLG::blank(ext) && yes(ext)) s.extshape = true;
}

// The template of the settings dialog: the English template of the
// contour-output options, in both languages, every text set at run time.
constexpr int32_t kTemplate = 222;

// The question block has no fields of its own for these settings, so some travel under other
// names: rotate carries extshape, option1 the labeling and option2 the coordinates. A caller must
// read them in that sense.
void handOut(int32_t& scale, float& letterHeight, int32_t& paper, bool& rotate, bool& plotter, bool& printer,
             bool& option1, bool& option2) {
    scale = SETTINGS.scale;
    letterHeight = SETTINGS.charheight;
    paper = SETTINGS.format;
    rotate = SETTINGS.extshape;
    plotter = printer = false;
    option1 = SETTINGS.labeling;
    option2 = SETTINGS.coordinates;
}

}  // namespace

// Returns an empty name when the folder cannot be found, which both callers test before they use
// it. The folder is expected to end in a separator, since "isoline" is appended directly.
std::string settingsFile() {
    std::string folder;
    int32_t status = 0;
    if (!TLV::folderOf("geoout", folder, status)) return {};
    const std::string sep(1, INSTALL.pathSeparator);
    return folder + "isoline" + sep + "shp.cfg";
}

std::string settingsText(const ShapeSettings& s) {
    const auto yesNo = [](bool on) { return on ? "yes" : "no"; };
    const std::string entry = formatEntry(s.format);
    // The first 't' ends the word "Format", so the rest is " A3" with its leading blank. That is
    // why the "format" key below is padded by one blank less than the others: all values start in
    // the same column.
    const size_t t = entry.find('t');
    std::string text = "scale        " + std::to_string(s.scale) + "\n";
    text += "charheight   " + heightText(s.charheight) + "\n";
    text += "format      " + entry.substr(t + 1) + "\n";
    text += std::string("labeling     ") + yesNo(s.labeling) + "\n";
    text += std::string("coordinates  ") + yesNo(s.coordinates) + "\n";
    text += std::string("extshape     ") + yesNo(s.extshape) + "\n";
    return text;
}

// A missing file is no error: status stays 0 and the settings remain as they were.
void READSHPCFG(int32_t& status) {
    status = 0;
    const std::string file = settingsFile();
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec)) return;
    readInto(file, SETTINGS);
}

void SAVESHPCFG(int32_t& status) {
    status = 0;
    const std::string file = settingsFile();
    std::error_code ec;
    // The error code is not looked at, because a folder that could not be made shows up as a
    // failed write just below.
    if (!file.empty()) fs::create_directories(fs::path(file).parent_path(), ec);
    if (file.empty() || !SAFEFILE::writeFile(file, settingsText(SETTINGS))) {
        TLV::DAFFIRM(INSTALL.language == 1
                         ? "File " + file + " could not be created. The settings are not saved."
                         : "Datei " + file + " konnte nicht erstellt werden. Einstellungen werden nicht gespeichert.",
                     1);
        status = 1;
    }
}

// Runs while the user types. Only a number that can be read and is out of range blocks control 1:
// a scale of 0 or less, or a height of 0 or less or above 10000. Blank or unreadable text does not
// block it, because the dialog's end then keeps the earlier value.
void TEXT_CHANGED(PLATFORM::Dialog& d, int32_t control) {
    if (control != 1115 && control != 1121) return;
    const std::string text = OPTDLG::fitted(d.text(control), 10);
    bool refuse = false;
    if (control == 1115) {
        int32_t v = 0;
        refuse = OPTDLG::textInt(text, v) && !OPTDLG::blank(text) && v <= 0;
    } else {
        float v = 0.0f;
        refuse = OPTDLG::textReal(text, v) && !OPTDLG::blank(text) && (v <= 0.0f || v > 10000.0f);
    }
    d.setEnabled(1, !refuse);
}

void FORMAT_EVENT(PLATFORM::Dialog& d, int32_t control) {
    if (control != 1117) return;
    const int32_t k = d.selection(1117);
    if (k < 1) return;
    // Selections count from 1 and the item list from 0, hence k - 1; a selection below 1 means
    // nothing is chosen.
    d.setText(1116, OPTDLG::fitted(d.items(1117)[static_cast<size_t>(k - 1)], 10));
}

// The result is 0 when the settings are taken, -1 when the dialog cannot be made or is not
// confirmed, and 1 when they are taken but could not be saved.
void GETSHPSETTINGS(double xmin, double xmax, double ymin, double ymax, OPTDLG::PlotQuestions& q, std::string_view,
                    int32_t& result) {
    result = 0;
    float &freeWidth = q.frameWidth, &freeHeight = q.frameHeight, &letterHeight = q.characterHeight;
    int32_t &scale = q.scale, &paper = q.paper;
    bool &rotate = q.rotated, &plotter = q.plotter, &printer = q.printer;
    bool &option1 = q.optionA, &option2 = q.optionB, &option3 = q.save;
    std::string& date = q.date;
    int32_t status = 0;
    READSHPCFG(status);
    // Done before the dialog, so the caller has the stored values even when it is cancelled; the
    // letter height is then still in millimetres.
    handOut(scale, letterHeight, paper, rotate, plotter, printer, option1, option2);
    // The plot date: the one the map's plots of this run carry (an
    // earlier export's), else today's, as the other plot dialogs give it.
    std::string given = OPTDLG::fitted(date, 10);
    double time = 0.0;
    TLV::GEODAD(given, time, 1);
    date = time > 0.0 ? given : TLV::todayDate();
    auto d = OPTDLG::create(kTemplate);
    if (!d) {
        result = -1;
        return;
    }
    const bool e = OPTDLG::english();
    d->setCaption(e ? "Setting for Shape-Export" : "Einstellungen f\xFCr Shape-Ausgabe");
    // One text control holds both captions, and the run of blanks pushes the second one to the
    // right. The German literal is split after \xDF because the following "e" would otherwise be
    // read as part of the hex escape.
    d->setText(1118, e ? "Scale 1:" + std::string(33, ' ') + "Character height in mm"
                       : "Ma\xDFstab 1:" + std::string(32, ' ') + "Schriftgr\xF6\xDF" "e in mm");
    d->setText(1115, std::to_string(SETTINGS.scale));
    d->setText(1121, heightText(SETTINGS.charheight));
    std::vector<std::string> formats;
    // Filled in index order, so selection k in the list always stands for format k - 1.
    for (int32_t k = 0; k < 5; ++k) formats.push_back(formatEntry(k));
    d->setItems(1117, formats);
    d->setText(1116, formatEntry(SETTINGS.format));
    d->setText(1125, e ? "Ext. shapefile output\n(layer name, point shape)"
                       : "Erweiterte Shapefile Ausgabe\n(Layername, Pointshape)");
    d->setEnabled(1125, true);
    d->setChecked(1125, SETTINGS.extshape);
    d->setText(1126, e ? "Label contour lines" : "Isolinien beschriften");
    d->setChecked(1126, SETTINGS.labeling);
    d->setText(1127, e ? "Save coordinates" : "Ausgabe Koordinaten");
    d->setChecked(1127, SETTINGS.coordinates);
    d->setText(1012, e ? "Save changes" : "\xC4nderungen speichern");
    d->setChecked(1012, false);
    d->setText(1131, " ");
    d->setText(1128, " ");
    d->setText(1124, " ");
    for (int32_t id : {1119, 1120, 1129, 1130}) d->setEnabled(id, false);
    for (int32_t id : {1122, 1123}) {
        d->setEnabled(id, false);
        d->setChecked(id, false);
    }
    d->setCallback(1115, TEXT_CHANGED);
    d->setCallback(1121, TEXT_CHANGED);
    d->setCallback(1117, FORMAT_EVENT);
    if (d->run() != PLATFORM::kOk) {
        result = -1;
        return;
    }
    int32_t typedScale = 0;
    if (OPTDLG::textInt(OPTDLG::fitted(d->text(1115), 20), typedScale) && !OPTDLG::blank(d->text(1115)))
        SETTINGS.scale = typedScale;
    float typedHeight = 0.0f;
    if (OPTDLG::textReal(OPTDLG::fitted(d->text(1121), 20), typedHeight) && !OPTDLG::blank(d->text(1121)))
        SETTINGS.charheight = typedHeight;
    // Without a selection in the list the format stays as it was.
    if (const int32_t k = d->selection(1117); k >= 1 && k <= 5) SETTINGS.format = k - 1;
    SETTINGS.labeling = d->checked(1126);
    SETTINGS.coordinates = d->checked(1127);
    option3 = d->checked(1012);
    SETTINGS.extshape = d->checked(1125);
    // A scale at which the map is larger than its paper is said; the
    // shapefiles take it as asked.
    OPTDLG::tellPlotLargerThanPaper(xmin, xmax, ymin, ymax, SETTINGS.format, false, true, SETTINGS.scale);
    handOut(scale, letterHeight, paper, rotate, plotter, printer, option1, option2);
    if (option3) SAVESHPCFG(result);
    // Must follow handOut, which writes the millimetre value into the same variable. The height
    // becomes map units, metres for a map in metres: 5000 * 0.001 * 1.75 = 8.75. SETTINGS keeps
    // the millimetres, which is what the file stores.
    letterHeight = static_cast<float>(SETTINGS.scale) * 0.001f * SETTINGS.charheight;
    freeWidth = freeHeight = 0.0f;
}

}  // namespace SHAPE
