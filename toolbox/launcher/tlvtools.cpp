/*
 * Keeps a numbered list of 44 tools with English and German texts and leads from a name or a
 * dialog choice to the routine that does the work. Routines enter LAUNCH through registerTool; a
 * tool without one is reported by a message and does not count as a failure. buildToolTable has to
 * run before GETSELTOOL, because the dialog's rows and the callback's look-up both read the texts
 * it writes into LAUNCH.tools. A tool called by name goes through TLVTOOLS, which sets up two
 * shared arrays of doubles and, for four tools, extra work memory, and then hands over to runTool.
 */
#include "tlvtools.h"

#include <algorithm>
#include <filesystem>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "dlgtemplates.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "foundation/register/arrays.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "tlvroutine.h"
#include "foundation/base/messagepath.h"

namespace TLV {

// Shared by the functions below: the tool table, the registered routines, the block sizes for the
// arrays and the toolUnavailable mark. Tool numbers count from 1, so number n is found at index n
// - 1.
LauncherData LAUNCH;
ToolboxConfiguration TLVCONFIG;

// Puts both globals back to their defaults. Registered routines and the built tool table go with
// them, so registerTool and buildToolTable are needed again before a tool can be offered or run.
void resetLauncherData() {
    LAUNCH = LauncherData{};
    TLVCONFIG = ToolboxConfiguration{};
}

namespace {

using PLATFORM::Dialog;
using PLATFORM::kCancel;
using PLATFORM::kOk;

// A tool's position in kTexts is its number, so inserting or moving an entry renumbers those after
// it. Both languages need the same name before the colon, and names must differ within their first
// 8 characters, since GETSELTOOB compares no more. Umlauts are single bytes; a literal is split
// after \xE4 when "c" follows, because a hex escape would otherwise take the "c" as a further
// digit.
struct ToolText {
    const char* english;
    const char* german;
};

// The texts of the tool list, entries 1 to 44.
constexpr ToolText kTexts[kToolCount] = {
    {"Dedadur: Create hydrographs",
     "Dedadur: Ganglinien ausgeben"},
    {"Duriruzu: Create hydrograph tables",
     "Duriruzu: Ganglinien als Tabellen ausgeben"},
    {"Geoisol: Create contour lines",
     "Geoisol: Isolinien ausgeben"},
    {"Geopara: Draw maps of parameter files",
     "Geopara: Parameterdateien ausgeben"},
    {"Geopara_xs: Create view from 2D parameter files",
     "Geopara_xs: Parameterdateien von 2D-Schnitten ausgeben"},
    {"Geosaver: Draw maps of saved results",
     "Geosaver: Gespeicherte Ergebnisse als Karte ausgeben"},
    {"Orvantie: Handle measured values",
     "Orvantie: Messwertbearbeitung"},
    {"Tlvview: Show TALVERON-graphics",
     "Tlvview: TALVERON-Grafik anzeigen"},
    {"Asctodbf: ASCII-file -> Orvantie-file",
     "Asctodbf: ASCII-Datei -> Orvantie-Daten"},
    {"Bohrriss: Complete HP-GL2-files",
     "Bohrriss: HP-GL2-File fertigstellen"},
    {"Co31to99: Copy 31 to 99 local grid refinement",
     "Co31to99: Konvertiere Datenbasis 31 zu 99 Lupen"},
    {"Dbftopar: dBASE-file -> Parameter-files",
     "Dbftopar: dBASE-Datei -> Parameterdateien"},
    {"Gistolin: GIS-file -> TALVERON-graphic-file",
     "Gistolin: GIS-Datei (SHP, DGN, DXF, TIFF) -> TALVERON-Grafik-Datei"},
    {"Grdtodbf: Arcview-grid -> Orvantie-input-file",
     "Grdtodbf: Arcview Grid -> Orvantie-Eingabe-Datei"},
    {"Hpgspool: Joining of HP-Gl2-files",
     "Hpgspool: Zusammenf\xFCgen von HP-GL2-Dateien"},
    {"Tlcompar: Comparison of different variants",
     "Tlcompar: Variantenvergleich"},
    {"Tlvarea: Area calculation",
     "Tlvarea: Fl\xE4" "chenberechnung"},
    {"Tlvclip: Clip TLV-graphic according to an area",
     "Tlvclip: Klippen einer TALVERON-Grafik gem\xE4\xDF Fl\xE4" "che"},
    {"Tlvdelet: Mark points in ART according to an area",
     "Tlvdelet: Orvantiepkt. in ART gem\xE4\xDF Fl\xE4" "che markieren"},
    {"Tlvdicht: Add aux. points to a TALVERON-graphic-file",
     "Tlvdicht: Setzt Hilfspunkte in TALVERON-Grafik-File"},
    {"Tlvdoubl: Search double points",
     "Tlvdoubl: Doppelpunktsuche"},
    {"Tlventzr: Coordinate transformation (4 pathpoints)",
     "Tlventzr: Koordinatentransformation (4 Passpunkte)"},
    {"Tlvgangp: Create hydrographs according to a list",
     "Tlvgangp: Ganglinie gem\xE4\xDF Liste aufbereiten"},
    {"Tlvgprep: Hydrograph text -> TALVERON-graphic-file",
     "Tlvgprep: Ganglinientext -> TALVERON-Grafik-Datei"},
    {"Tlvinter: Interpolation of a Orvantie-input-file",
     "Tlvinter: Interpolation Orvantie-Eingabe-Datei"},
    {"Tlvisol: Create isolines according to {proj}imas.dbf",
     "Tlvisol: Isolinien gem\xE4\xDF {proj}imas.dbf erstellen"},
    {"Tlvlift: Remove points from a TALVERON-graphic-file",
     "Tlvlift: TALVERON-Grafik-Datei ausd\xFCnnen"},
    {"Tlvlinvk: Connect lines of a TALVERON-graphic",
     "Tlvlinvk: In TALVERON-Grafik Linien verkn\xFCpfen"},
    {"Tlvmessz: Lupe, IS, JZ, MG -> {proj}pest.dbf",
     "Tlvmessz: Lupe, IS, JZ, MG -> {proj}pest.dbf"},
    {"Tlvpoint: Walk points -> ASCII-file",
     "Tlvpoint: Wanderpunkte -> ASCII- und dbf-Datei im Save-Ordner"},
    {"Tlvrwalk: Random walk points -> Orvantie input file",
     "Tlvrwalk: Random-Walk-Punkte -> Orvantie-Eingabe-Datei"},
    {"Tlvsatop: Save -> parameter file",
     "Tlvsatop: Berechnungsergebnisse -> Parameterdatei"},
    {"Tlvschl: Calculate h-Q-relationship for rivers",
     "Tlvschl: Berechnung von Schl\xFCsselkurven"},
    {"Tlvspool: Convert a TALVERON-graphic",
     "Tlvspool: Konvertierung TALVERON-Grafik ASCII <--> Bin\xE4r"},
    {"Tlvtodbf: TALVERON-graphic -> Orvantie-dBASE-file",
     "Tlvtodbf: TALVERON-Grafik -> Orvantie-dBASE-Datei"},
    {"Tlvtogis: TALVERON-graphic -> GIS",
     "Tlvtogis: TALVERON-Grafik -> GIS"},
    {"Tlvtopal: TALVERON-graphic (lines) -> parameter file",
     "Tlvtopal: TALVERON-Grafik (Linien) -> Parameterdatei"},
    {"Tlvtopar: TALVERON-graphic (areas) -> parameter file",
     "Tlvtopar: TALVERON-Grafik (Fl\xE4" "chen) -> Parameterdatei"},
    {"Tlvtopas: TALVERON-graphic -> parameter file section",
     "Tlvtopas: TALVERON-Grafik -> Parameterdatei Schnitt"},
    {"Tlvwator: River water-level->bondary condition data",
     "Tlvwator: Flusswasserst\xE4nde -> Randbewegungsdaten"},
    {"Vivedede: Create hydrographs from files {proj}xxxx.dbf",
     "Vivedede: Ganglinien ausgeben, Quelle: ...\\result\\{proj}xxxx.dbf"},
    {"Tgb_fort: Opencast mining progress",
     "Tgb_fort: Tagebau- und Kippenfortschritt"},
    {"Ztopara: Orvantie-values -> parameter file",
     "Ztopara: Orvantie-Daten -> Parameterdatei"},
    {"Tlktrans: Converts contour line map (lin) or lists from RD/83 to ETRS/89 and vice versa",
     "Tlktrans: F\xFChrt eine Datumstransformation mit Isolinienpl\xE4nen und Listen durch: RD83/GK <-> ETRS89/UTM"},
};

// The short name of a text: its first 10 characters, blank from the colon
// on when the colon is at position 2 or later.
std::string shortNameOf(std::string_view text) {
    // "Dedadur: Create hydrographs" is cut to "Dedadur: C" and becomes "Dedadur" with three
    // blanks. "Geopara_xs: ..." fills the 10 characters with its name, so no colon is found and
    // nothing is blanked.
    std::string name = FIXEDTEXT::fit(text, 10);
    const size_t colon = name.find(':');
    if (colon != std::string::npos && colon >= 1) std::fill(name.begin() + static_cast<std::ptrdiff_t>(colon), name.end(), ' ');
    return name;
}

// Built once, on the first call, from the English texts. Look-ups by name therefore work before
// buildToolTable has run and do not depend on the user's language.
const std::array<std::string, kToolCount>& shortNames() {
    static const std::array<std::string, kToolCount> names = [] {
        std::array<std::string, kToolCount> n;
        for (size_t k = 0; k < n.size(); ++k) n[k] = shortNameOf(kTexts[k].english);
        return n;
    }();
    return names;
}

// Whether the project has a result table for Vivedede.
bool hasResultTable() {
    // Asking for the key first lets a project without "geosav" simply answer no, where FILENAME
    // would raise a message.
    if (!catalogueHasKey("geosav")) return false;
    std::string save;
    int32_t sp = 0, blk = 0, ierr = 0;
    FILENAME("geosav", save, sp, blk, ierr);
    if (ierr != 0) {
        CATCLS();
        return false;
    }
    save = FIXEDTEXT::trimRight(save);
    if (save.empty() || save.back() != '/') save.push_back('/');
    // The table prefix: the folder after the installation folder, else the
    // project code, at most 4 characters.
    std::string prefix;
    // With the save folder "/d/talveron/example/save/" the installation folder is "/d/talveron/",
    // the next folder is "example" and the prefix "exam"; the first file tried is then
    // "/d/talveron/example/save/result/exammess.dbf".
    const std::string install = installationFolder(save);
    if (!install.empty()) {
        const size_t end = save.find('/', install.size());
        prefix = save.substr(install.size(), end == std::string::npos ? std::string::npos : end - install.size());
    } else {
        prefix = FIXEDTEXT::trimRight(INSTALL.projectCode);
    }
    prefix = prefix.substr(0, std::min<size_t>(prefix.size(), 4));
    for (const char* table : {"mess.dbf", "rand.dbf", "brun.dbf", "gewa.dbf"}) {
        std::error_code ec;
        // One of the four tables is enough. The error code overload keeps a missing folder or a
        // refused access from throwing; such a table counts as absent.
        if (std::filesystem::is_regular_file(save + "result/" + prefix + table, ec)) return true;
    }
    return false;
}

// The state of the open selection dialog: the chosen entry and the text
// shown in its field 1081.
int32_t g_choice = 0;
// Compared with the newly picked text in GETSELTOOB to recognise a second pick of the same entry.
// Both variables serve one dialog at a time: GETSELTOOL sets them before the dialog runs, and the
// callback changes them while it runs.
std::string g_shown;

}  // namespace

// Defines the two arrays with size elements of 8 bytes and stops at the first error, leaving its
// code in status. The address from MEMADR is not kept; the call serves to find out whether the
// array can be reached.
bool defineToolArrays(int32_t size, int32_t& status) {
    int32_t index = 0;
    for (const char* name : {ARR::isoxgraf, ARR::isoygraf}) {
        MEMDEF(name, MEMORYMOD::kDouble, 8, size, 0, 0, 0, index, status);
        if (status != 0) return false;
        int64_t address = 0;
        MEMADR(name, address, status);
        if (status != 0) return false;
    }
    return true;
}

// An array that is not defined has index 0 and is passed over, so the call is harmless when one or
// both are absent. The status of the deletion is dropped.
void deleteToolArrays() {
    int32_t status = 0;
    for (const char* name : {ARR::isoxgraf, ARR::isoygraf})
        if (const int32_t index = MEMNR(name); index != 0) MEMDEL(index, status);
}

// Returns false for a name that is not in the list, and nothing is stored. Registering a name
// again replaces its earlier routine.
bool registerTool(std::string_view shortName, ToolRoutine routine) {
    const int32_t number = toolNumber(shortName);
    if (number == 0) return false;
    LAUNCH.routines[static_cast<size_t>(number - 1)] = routine;
    return true;
}

// Trailing blanks do not matter, letter case does: "Tlvarea" gives 17, "tlvarea" gives 0. Callers
// have to test for 0 before they subtract 1 for an index.
int32_t toolNumber(std::string_view shortName) {
    const auto& names = shortNames();
    for (size_t k = 0; k < names.size(); ++k)
        if (FIXEDTEXT::trimRight(names[k]) == FIXEDTEXT::trimRight(shortName)) return static_cast<int32_t>(k + 1);
    return 0;
}

std::span<const std::string> toolShortNames() {
    return shortNames();
}

// Writes the whole table afresh from the language, the project code and the settings, so it has to
// be called again when one of these changes. A code shorter than four characters is used as it is.
void buildToolTable() {
    const bool english = INSTALL.language == 1;
    // The tables a text names carry the project's table prefix (the first
    // four characters of its code): examimas.dbf in the example.
    const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    const std::string prefix = code.substr(0, std::min<size_t>(code.size(), 4));
    for (size_t k = 0; k < LAUNCH.tools.size(); ++k) {
        auto& t = LAUNCH.tools[k];
        t.text = english ? kTexts[k].english : kTexts[k].german;
        // The search goes on at the place of the replacement. This ends because the prefix has at
        // most four characters and so cannot contain the six of "{proj}"; an empty prefix just
        // removes the mark.
        for (size_t at = t.text.find("{proj}"); at != std::string::npos; at = t.text.find("{proj}", at))
            t.text.replace(at, 6, prefix);
        t.shortName = shortNameOf(t.text);
        t.hidden = false;
    }
    // Both names have to stay in kTexts as written here: for an unknown name toolNumber gives 0
    // and the index would be -1.
    LAUNCH.tools[toolNumber("Tlktrans") - 1].hidden = !TLVCONFIG.ntv2Grid;
    LAUNCH.tools[toolNumber("Vivedede") - 1].hidden = !hasResultTable();
}

// Returns the number of the chosen tool, 0 when OK is given without a choice or the dialog ends in
// another way, and -1 on cancel or when the dialog cannot be created. The number is the place in
// LAUNCH.tools, not the row: with Vivedede (41) hidden, row 41 shows Tgb_fort, whose number is 42.
int32_t GETSELTOOL(std::string_view prompt, std::span<const std::string> names, int32_t count,
                   std::string_view defaultText) {
    auto d = createToolListDialog();
    if (!d) return -1;
    d->setText(1080, prompt);
    std::vector<std::string> items;
    g_choice = 0;
    // A negative count is taken as 0 before the conversion to an unsigned type, which would turn
    // it into a huge number.
    const auto n = std::min<size_t>(static_cast<size_t>(std::max(count, 0)), names.size());
    for (size_t k = 0; k < n && k < LAUNCH.tools.size(); ++k) {
        // Skipping comes before the comparison with the default, so a hidden tool cannot be
        // preselected and g_choice stays 0 for it.
        if (LAUNCH.tools[k].hidden) continue;
        // Each tool with its description, as the table's text in the
        // user's language holds it; the callback finds the entry by the
        // text's first eight characters.
        items.push_back(FIXEDTEXT::trimRight(LAUNCH.tools[k].text));
        if (!FIXEDTEXT::isBlank(defaultText) && FIXEDTEXT::trimRight(names[k]) == FIXEDTEXT::trimRight(defaultText))
            g_choice = static_cast<int32_t>(k + 1);
    }
    d->setItems(1082, items);
    d->setCallback(1082, GETSELTOOB);
    d->setText(1081, defaultText);
    g_shown = std::string(defaultText);
    const int32_t r = d->run();
    if (r == kOk) return g_choice;
    return r == kCancel ? -1 : 0;
}

// Runs when the list's selection changes the dialog: it turns the row back into a tool number and
// puts the full text into field 1081. A default shown as a short name differs from the table's
// text, so picking its row fills the field first and a second pick confirms.
void GETSELTOOB(Dialog& d, int32_t control) {
    if (control != 1082) return;
    const int32_t k = d.selection(1082);
    const auto items = d.items(1082);
    // Rows count from 1; a value below that means that no row is selected.
    if (k < 1 || static_cast<size_t>(k) > items.size()) return;
    auto head = [](std::string_view text) {
        std::string h = FIXEDTEXT::fit(text, 8);
        // A seven-letter name has its colon as the eighth character: "Geopara:" becomes "Geopara"
        // and a blank, which stays distinct from "Geopara_", the head of Geopara_xs.
        if (h[7] == ':') h[7] = ' ';
        return h;
    };
    const std::string selected = head(items[static_cast<size_t>(k - 1)]);
    std::string text = g_shown;
    for (size_t e = 0; e < LAUNCH.tools.size(); ++e) {
        if (head(LAUNCH.tools[e].text) == selected) {
            text = LAUNCH.tools[e].text;
            // Set before the dialog can be ended below, because GETSELTOOL reads g_choice as soon
            // as run returns.
            g_choice = static_cast<int32_t>(e + 1);
            break;
        }
    }
    // The same entry once more confirms it.
    if (text == g_shown) d.end(kOk);
    d.setText(1081, text);
    g_shown = text;
}

// The status of the message stays in a local variable, so callers do not see an error;
// toolUnavailable is what tells them that the tool did not run.
void toolNotInProgram(std::string_view shortName) {
    CatValues v;
    v.a(FIXEDTEXT::trimRight(shortName), 10);
    int32_t shown = 0;
    CATMESS("TLVTOOLS", 310, v, shown);
    LAUNCH.toolUnavailable = true;
}

// The graphic a tool leaves behind is its own: its title (which the next
// block's title line and the page's caption would carry, "Balance over
// all" under the next tool's map) and comment lines it set and did not
// write are forgotten before a tool starts and after it ends, so that every
// tool, and the title graphic of the next pass, starts without them.
namespace {
void forgetTheToolsGraphic() {
    BLOCK.title.assign(64, ' ');
    LINEFILES.comments = 0;
    DRAW.planUnitsPerMetre = 1;  // the next tool's maps are in metres until it says otherwise
}
}  // namespace

// A number outside the list does nothing and leaves status 0. Otherwise status is what the routine
// sets, and the graphic state is cleared after a failing tool as well.
void runTool(int32_t number, const ToolArguments& arguments, int32_t& status) {
    status = 0;
    if (number < 1 || number > kToolCount) return;
    const ToolRoutine routine = LAUNCH.routines[static_cast<size_t>(number - 1)];
    if (routine == nullptr) {
        // Nothing failed: the tool is not built into this program yet.
        toolNotInProgram(shortNames()[static_cast<size_t>(number - 1)]);
        return;
    }
    forgetTheToolsGraphic();
    routine(arguments, status);
    forgetTheToolsGraphic();
}

// True lets the start go on. False comes with a message and status 1: number 306 for a main loop
// tool given with a file it does not take this way, 305 for a name that is in no list entry.
bool commandLineToolKnown(std::string_view name, std::string_view typed, std::string_view file, bool graphicFile,
                          int32_t& status) {
    const int32_t number = FIXEDTEXT::isBlank(name) ? 0 : toolNumber(name);
    if (FIXEDTEXT::isBlank(name) || number >= kFirstNamedTool) return true;
    // A tool of the main loop named alone starts the loop as any tool name
    // alone does; Tlvview with a graphic file shows it.
    if (number > 0 && (FIXEDTEXT::isBlank(file) || (graphicFile && number == kFirstNamedTool - 1))) return true;
    CatValues v;
    if (number > 0) {
        v.a(FIXEDTEXT::trimRight(name), 10);
    } else {
        // A name of no tool, and no file either: as it was typed.
        const std::string shown = FIXEDTEXT::isBlank(typed) ? FIXEDTEXT::trimRight(name) : std::string(typed);
        v.a(shortenedPath(shown), 64);
    }
    CATMESS("TLVTOOLS", number > 0 ? 306 : 305, v, status);
    // Set after CATMESS, which receives the same variable, so that the caller gets 1 whatever the
    // message call left there.
    status = 1;
    return false;
}

// For a blank or unknown name and for a tool of the main loop it just defines the arrays and
// returns with status 0, leaving them in place for use after the call. For a named tool that
// succeeds they are deleted again at the end.
void TLVTOOLS(std::string_view name, std::string_view file, std::string_view secondFile, std::span<int64_t> a,
              std::span<int64_t> b, int32_t& status, std::string_view further) {
    status = 0;
    int32_t number = toolNumber(name);
    if (number < kFirstNamedTool) number = 0;
    if (!defineToolArrays(LAUNCH.normalBlockSize, status)) {
        CATERR("tlvtools");
        return;
    }
    if (number == 0) return;
    ToolArguments arguments{file, secondFile, a, b, {}, {}, {}, further};
    const std::string shortName = FIXEDTEXT::trimRight(shortNames()[static_cast<size_t>(number - 1)]);
    std::string block;
    const bool installed = LAUNCH.routines[static_cast<size_t>(number - 1)] != nullptr;
    if (installed && shortName == "Tlvgangp") {
        // The arrays already exist with the normal block size, so they are removed first and then
        // defined again with the size for hydrographs.
        deleteToolArrays();
        if (!defineToolArrays(LAUNCH.hydrographBlockSize, status)) {
            CATERR("tlvtools");
            return;
        }
    }
    // Sizes count 8-byte words; 0 means no chunk, and the tool then gets an empty span. 32767
    // words are 262,136 bytes. The 512 words for Tlvtopas hold 1,024 floats, as many values as the
    // 1,024 doubles of the other two tools.
    int64_t sizes[3] = {0, 0, 0};
    if (shortName == "Tlvdicht") {
        sizes[0] = sizes[1] = 32767;
    } else if (shortName == "Tlvtopal" || shortName == "Tlvtopar") {
        // The grid lines of a direction (1,024, the cell index's 1,023
        // columns or rows and one more) in doubles, in floats for Tlvtopas.
        sizes[0] = sizes[1] = 1024;
        sizes[2] = 5000000;
    } else if (shortName == "Tlvtopas") {
        sizes[0] = sizes[1] = 512;
    }
    // A tool without a routine needs no memory, as runTool will just report it. The block is named
    // after the tool in small letters, and a non-empty name later shows that there is a block to
    // close.
    if (installed && sizes[0] > 0) {
        block = FIXEDTEXT::lowerCopy(shortName);
        AREABOPN(block, status);
        if (status != 0) {
            CATERR("tlvtools");
            return;
        }
        std::span<int64_t>* chunks[3] = {&arguments.chunk1, &arguments.chunk2, &arguments.chunk3};
        for (size_t k = 0; k < 3; ++k) {
            if (sizes[k] == 0) continue;
            const int64_t address = IAREA(sizes[k]);
            // A request that yields address 0 leaves its span empty and the loop goes on;
            // enoughSpace judges the requests together afterwards, before the tool can start.
            if (address != 0) *chunks[k] = AREA::words(address, static_cast<size_t>(sizes[k]));
        }
        if (!AREA::enoughSpace("TLVTOOLS", 10, status)) {
            CATERR("tlvtools");
            return;
        }
    }
    runTool(number, arguments, status);
    if (status == 0 && !block.empty()) AREABCLS(block, status);
    if (status != 0) {
        CATERR("tlvtools");
        return;
    }
    deleteToolArrays();
}

}  // namespace TLV

VELDRA_SUBSYSTEM(launcher, TLV::resetLauncherData)
