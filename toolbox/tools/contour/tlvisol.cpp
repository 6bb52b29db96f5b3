#include "tlvisol.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "foundation/dbase/tablelock.h"
#include "foundation/store/area.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/caterror.h"
#include "foundation/contours/contour_job_check.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/filesel.h"
#include "toolbox/graphics/graprim.h"
#include "foundation/base/fixedtext.h"
#include "geoisol.h"
#include "geoisol_services.h"
#include "isomax.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/dbase/project_fields.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "isoblnpu.h"
#include "isoipr.h"
#include "isoline_state.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/graphics/isoother.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_questions.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_fields.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/launcher/tlvdata.h"
#include "foundation/base/messagepath.h"

namespace GEOISOL {

SeriesData TLVISOLDATA;

void resetSeriesData() {
    TLVISOLDATA = SeriesData{};
}

namespace {

namespace fs = std::filesystem;

using TABLEFIELDS::Field;
using TABLEFIELDS::kDate;
using TABLEFIELDS::kInteger;
using TABLEFIELDS::kReal;
using TABLEFIELDS::kText;

// The fields of the map table: the map's time (a date in a run in calendar
// dates, else a time), its settings, its reference time (the same kinds),
// hextname and com.
using TABLEFIELDS::kMapSettings;
constexpr auto kMapTail = std::to_array<Field>({{"hextname", kText, false}, {"com", kText, false}});
constexpr TABLEFIELDS::List kCalendarFields{TABLEFIELDS::join(
    TABLEFIELDS::join(TABLEFIELDS::join(std::to_array<Field>({{"datum", kDate, true}}), kMapSettings),
                      std::to_array<Field>({{"refdat", kDate, false}})),
    kMapTail)};
constexpr TABLEFIELDS::List kTimeFields{TABLEFIELDS::join(
    TABLEFIELDS::join(TABLEFIELDS::join(std::to_array<Field>({{"zeit", kReal, true}}), kMapSettings),
                      std::to_array<Field>({{"refzeit", kReal, false}})),
    kMapTail)};
constexpr int32_t kWhen = kCalendarFields.slot("datum"), kLayer = kCalendarFields.slot("mgwl"),
                  kTheme = kCalendarFields.slot("isothema"), kXmin = kCalendarFields.slot("xmin"),
                  kXmax = kCalendarFields.slot("xmax"), kYmin = kCalendarFields.slot("ymin"),
                  kYmax = kCalendarFields.slot("ymax"), kHmin = kCalendarFields.slot("hmin"),
                  kHmax = kCalendarFields.slot("hmax"), kStep = kCalendarFields.slot("dh"),
                  kGrd = kCalendarFields.slot("grd"), kLin = kCalendarFields.slot("lin"),
                  kTlv = kCalendarFields.slot("tlv"), kShp = kCalendarFields.slot("shp"),
                  kCaption = kCalendarFields.slot("caption"), kResult = kCalendarFields.slot("result"),
                  kMapName = kCalendarFields.slot("fname"), kReference = kCalendarFields.slot("refdat"),
                  kHextName = kCalendarFields.slot("hextname"), kComment = kCalendarFields.slot("com");
// Both lists are made of the same parts: every field but the two times has
// the same slot in both, and the times have theirs.
static_assert(kTimeFields.slot("zeit") == kWhen && kTimeFields.slot("refzeit") == kReference &&
              kTimeFields.slot("com") == kComment);
constexpr int32_t kFields = static_cast<int32_t>(kCalendarFields.requests.size());

bool blank(std::string_view t) {
    return FIXEDTEXT::isBlank(t);
}

std::string trimmed(std::string_view t) {
    std::string s = FIXEDTEXT::trimRight(t);
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// "h_" and the date dd.mm.yyyy as yyyymm.dd.
std::string dateName(std::string_view date) {
    const std::string d = FIXEDTEXT::fit(date, 10);
    return "h_" + d.substr(6, 4) + d.substr(3, 2) + "." + d.substr(0, 2);
}

// "h_" and the time rounded to a whole number.
std::string timeName(double time) {
    return "h_" + std::to_string(std::llround(time));
}

float dateTime(std::string_view date) {
    if (blank(date)) return 0.0f;
    std::string d = FIXEDTEXT::fit(date, 10);
    float t = 0.0f;
    GEODAT(d, t, 1);
    return t;
}

// A map name that would leave the output folder.
bool leavesFolder(std::string_view name) {
    const std::string n = trimmed(name);
    return n.find('/') != std::string::npos || n.find('\\') != std::string::npos ||
           n.find("..") != std::string::npos || n.find(INSTALL.pathSeparator) != std::string::npos;
}

// Notes a row of the table that gives no map, with its reason.
void skippedRow(int32_t row, const std::string& english, const std::string& german) {
    const bool en = INSTALL.language == 1;
    TLVISOLDATA.skipped.push_back({row, (en ? "Row " : "Zeile ") + std::to_string(row) + ": " + (en ? english : german)});
}

// Whether the file exists; false after TALVERON 20 with its path when the
// question itself fails.
bool fileThere(const std::string& path, bool& there, int32_t& status) {
    std::error_code ec;
    there = fs::exists(path, ec);
    if (!ec) return true;
    there = false;
    CatValues v;
    v.a(shortenedPath(path), 64);
    CATMESS("TALVERON", 20, v, status);
    if (status <= 0) status = 1;
    return false;
}

void badRow(int32_t row, std::string_view text, int32_t& status) {
    CatValues v;
    v.i(row);
    const std::string t = trimmed(text);
    v.a(t.substr(0, std::min<size_t>(t.size(), 64)), 64);
    CATMESS("GEOISOL", 210, v, status);
    if (status <= 0) status = 1;
}

// A row whose field lies outside its range (the rule of the engine's
// contour jobs): GEOISOL 610 with the row, the field, its value as the
// table holds it (1e300 too) and the range; no map is made of the row.
void rowOutOfRange(int32_t row, const CONTOURJOB::Fault& fault, int32_t& status) {
    const auto shown = [](double v) {
        return std::isnan(v) ? 0.0f : static_cast<float>(std::clamp(v, -3.0e38, 3.0e38));
    };
    std::string name = fault.field;
    CAPSLK(name);
    CatValues v;
    v.i(row).a(name, 10).a(NUMBERFIT::messageReal(fault.value), 12).r(shown(fault.range.low)).r(shown(fault.range.high));
    v.a(shortenedPath(TLVISOLDATA.tablePath), 64);
    CATMESS("GEOISOL", 610, v, status);
    if (status <= 0) status = 1;
}

// A date field of the row that holds no day of the calendar (31.02.2020):
// GEOISOL 620 with the row, the field and the date. A blank date passes.
bool dateExists(int32_t row, const char* fieldName, std::string_view date, int32_t& status) {
    if (blank(date)) return true;
    std::string d = FIXEDTEXT::fit(date, 10);
    double seconds = 0.0;
    GEODAD(d, seconds, 1);
    if (seconds != 0.0) return true;
    std::string name = fieldName;
    CAPSLK(name);
    CatValues v;
    v.i(row).a(name, 10).a(FIXEDTEXT::fit(date, 10), 10).a(shortenedPath(TLVISOLDATA.tablePath), 64);
    CATMESS("GEOISOL", 620, v, status);
    if (status <= 0) status = 1;
    return false;
}

// A result named by hextname whose name begins with none of the field
// prefixes: GEOISOL 611 with the row, the name and the table.
void unknownField(int32_t row, const std::string& name, int32_t& status) {
    CatValues v;
    v.i(row).a(FIXEDTEXT::fit(name, 24), 24).a(shortenedPath(TLVISOLDATA.tablePath), 64);
    CATMESS("GEOISOL", 611, v, status);
    if (status <= 0) status = 1;
}

void requests(bool calendar) {
    if (calendar) TLV::requestFields(kCalendarFields);
    else TLV::requestFields(kTimeFields);
}

using TLV::field;

// The series state of one map for the pipeline and the map file writer.
void makeCurrent(const MapEntry& e, bool difference) {
    TLVISOLDATA.current = e;
    TLVISOLDATA.current.difference = difference;
    MapSeriesRow& row = ISOLINE_STATE.seriesRow;
    row.fieldName = FIXEDTEXT::fit(e.name, 24);
    row.layers = e.layers;
    row.themes = e.themes;
    row.rows = e.rows;
    row.table = TLVISOLDATA.tablePath;
    row.outputName = FIXEDTEXT::fit(e.mapName, 64);
    row.grid = e.grid == 1 && !difference;
    row.differenceMap = difference;
    row.databaseSwitch = e.database;
    TLV::SeriesEntry& s = TLV::SAVES.series;
    s.resultKey = FIXEDTEXT::fit(e.name, 24);
    s.firstList = e.layers;
    s.secondList = e.themes;
    s.mapName = FIXEDTEXT::fit(e.mapName, 64);
    s.lineFile = e.lineLayer;
    s.graphicFile = e.graphicFile;
    s.shapefile = e.shapefiles;
    s.difference = difference;
    s.comparisonKey = FIXEDTEXT::fit(e.referenceName, 24);
    ISOLINE_STATE.lakeMessages = e.lakeMessages;
    ISOLINE_STATE.presetLowest = e.lowest;
    ISOLINE_STATE.presetHighest = e.highest;
    ISOLINE_STATE.presetStep = e.interval;
    ISOLINE_STATE.presetX1 = e.west;
    ISOLINE_STATE.presetX2 = e.east;
    ISOLINE_STATE.presetY1 = e.south;
    ISOLINE_STATE.presetY2 = e.north;
}

bool inPeriod(float time) {
    const double t = static_cast<double>(time);
    return t >= TLVISOLDATA.simulationBegin && t <= TLVISOLDATA.simulationEnd;
}

// A row whose map wrote no file: the map (a difference map with its
// reference) and, where the map would have shown no contour line, why
// (the reasons of the single map's information): its window lies outside
// the model, no value of its field lies in the window, its field is one
// value everywhere (a difference of two equal results is 0), or no level
// lies in its range.
void noFileWritten(const MapEntry& e, const std::string& name, bool difference) {
    const std::string reference = FIXEDTEXT::trimRight(e.referenceName);
    std::string en = difference ? "the difference map of " + name + " and its reference " + reference
                                : "the map of " + name;
    std::string de = difference ? "die Differenzenkarte von " + name + " und der Referenz " + reference
                                : "die Karte von " + name;
    en += " wrote no file";
    de += " schrieb keine Datei";
    auto number = [](float v) {
        char t[32];
        std::snprintf(t, sizeof t, "%g", static_cast<double>(v));
        return std::string(t);
    };
    const EmptyMap& empty = ISOLINE_STATE.emptyMap;
    const std::string low = number(empty.lowest), high = number(empty.highest);
    switch (empty.number) {
        case 670:
            en += ": no contour line, its window lies outside the model";
            de += ": keine Isolinie, ihr Fenster liegt au\xDF" "erhalb des Modells";
            break;
        case 671:
            en += ": no contour line, no value of the field lies in its window";
            de += ": keine Isolinie, kein Wert des Feldes liegt in ihrem Fenster";
            break;
        case 672:
            en += ": no contour line, the field is " + low + " everywhere";
            de += ": keine Isolinie, das Feld ist ü" "berall " + low;
            break;
        case 673:
            en += ": no contour level lies between " + low + " and " + high;
            de += ": keine Isolinienstufe liegt zwischen " + low + " und " + high;
            break;
        default:
            break;
    }
    skippedRow(e.firstRow, en, de);
}

// The maps of one kind: plain maps (difference false) or difference maps.
bool maps(bool difference, std::span<double> work1, std::span<double> work2, int32_t n, int32_t& status) {
    for (const MapEntry& e : TLVISOLDATA.entries) {
        const bool isDifference = std::fabs(e.referenceTime) < 5.0e37f && !blank(e.referenceName);
        if (isDifference != difference) continue;
        const std::string name = FIXEDTEXT::trimRight(e.name);
        bool there = false;
        if (!fileThere(TLVISOLDATA.saveFolder + name, there, status)) return false;
        if (!there) {
            skippedRow(e.firstRow, "the result " + name + " is not in the save folder",
                       "das Ergebnis " + name + " fehlt im Sicherungsordner");
            continue;
        }
        if (TLVISOLDATA.periodFilter && !inPeriod(e.time)) {
            skippedRow(e.firstRow, "the result " + name + " lies outside the simulated period",
                       "das Ergebnis " + name + " liegt au\xDF" "erhalb des Simulationszeitraums");
            continue;
        }
        if (difference) {
            const std::string reference = FIXEDTEXT::trimRight(e.referenceName);
            if (TLVISOLDATA.periodFilter && !inPeriod(e.referenceTime)) {
                skippedRow(e.firstRow, "the reference " + reference + " lies outside the simulated period",
                           "die Referenz " + reference + " liegt au\xDF" "erhalb des Simulationszeitraums");
                continue;
            }
            if (!fileThere(TLVISOLDATA.saveFolder + reference, there, status)) return false;
            if (!there) {
                skippedRow(e.firstRow, "the reference " + reference + " is not in the save folder",
                           "die Referenz " + reference + " fehlt im Sicherungsordner");
                continue;
            }
        }
        makeCurrent(e, difference);
        SeriesMap m;
        m.saveFolder = TLVISOLDATA.saveFolder;
        m.name = FIXEDTEXT::fit(name, 24);
        m.referenceName = difference ? FIXEDTEXT::fit(e.referenceName, 12) : std::string(12, ' ');
        const int32_t filesBefore = TLV::SAVES.seriesFiles + ISOLINE_STATE.writtenFiles;
        EXTENT.mapFrom = PLOTEXPORT::CutOutFrom::None;
        ISOLINE_STATE.emptyMap = EmptyMap{};
        GEOISOLSERIES(m, work1, work2, n, status);
        if (status > 0) return false;
        ++TLV::SAVES.seriesMaps;
        // A map counts once, whatever files it wrote; one whose rows give
        // no extent took that of the cut-out file, when there is one.
        if (TLV::SAVES.seriesFiles + ISOLINE_STATE.writtenFiles > filesBefore) {
            ++TLVISOLDATA.mapsSaved;
            if (EXTENT.mapFrom == PLOTEXPORT::CutOutFrom::CutOutFile) ++TLVISOLDATA.mapsInCutout;
            if (EXTENT.mapFrom == PLOTEXPORT::CutOutFrom::OldFile) ++TLVISOLDATA.mapsInOldCutout;
        } else {
            noFileWritten(e, name, difference);
        }
    }
    return true;
}

// The count of the maps saved, and the rows that gave none with their
// reasons (the first 20; the rest counted).
void closingBox(bool english) {
    std::string count = english ? TLV::countedText(TLVISOLDATA.mapsSaved, " isoline map saved", " isoline maps saved")
                                : TLV::countedText(TLVISOLDATA.mapsSaved, " Isolinienplan wurde gespeichert",
                                                   " Isolinienpl\xE4ne wurden gespeichert");
    // The box names the file that gave the window.
    if (TLVISOLDATA.mapsInCutout > 0)
        count += ", " + std::to_string(TLVISOLDATA.mapsInCutout) +
                 (english ? " in the extent of save/clipsave.dat" : " im Ausschnitt aus save/clipsave.dat");
    if (TLVISOLDATA.mapsInOldCutout > 0)
        count += ", " + std::to_string(TLVISOLDATA.mapsInOldCutout) +
                 (english ? " in the extent of save/clipsave" : " im Ausschnitt aus save/clipsave");
    std::vector<std::string> lines = {" ", count};
    // The rows in the order of the table, whichever pass found them (the
    // rows of the list first, then those of the plain maps and of the
    // difference maps).
    std::vector<SeriesData::Skipped> rows = TLVISOLDATA.skipped;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SeriesData::Skipped& a, const SeriesData::Skipped& b) { return a.row < b.row; });
    if (!rows.empty()) {
        lines.push_back(english ? "Rows of the map list without a map:" : "Zeilen der Kartenliste ohne Karte:");
        constexpr size_t kShown = 20;
        for (size_t k = 0; k < std::min(rows.size(), kShown); ++k) lines.push_back("  " + rows[k].text);
        if (rows.size() > kShown)
            lines.push_back(english ? "  and " + std::to_string(rows.size() - kShown) + " further rows"
                                    : "  und " + std::to_string(rows.size() - kShown) + " weitere Zeilen");
    }
    if (!ISOLINE_STATE.seriesNotes.empty()) {
        lines.push_back(english ? "Not done without a window:" : "Ohne Fenster nicht getan:");
        for (const std::string& t : ISOLINE_STATE.seriesNotes) lines.push_back("  " + t);
    }
    TLV::GRWMESSG(lines, static_cast<int32_t>(lines.size()), 2);
}

}  // namespace

void readMapList(std::string_view path, bool calendar, int32_t& status) {
    status = 0;
    TLVISOLDATA.entries.clear();
    TLVISOLDATA.skipped.clear();
    TLVISOLDATA.tablePath = FIXEDTEXT::trimRight(path);
    requests(calendar);
    // The list is read whole, never between the steps of an edit of it.
    TABLELOCK::Lock lock;
    if (!lock.take(TLVISOLDATA.tablePath, TABLELOCK::Mode::Read, "tlvisol", status)) return;
    TLV::DBOPEN(TLVISOLDATA.tablePath, status);
    if (status != 0) {
        if (status <= 0) status = 1;
        return CATERR("tlvisol");
    }
    // A map list whose number (a layer, a level, a switch) stands in a
    // field of another type is of another form.
    if (!TLV::numberFieldsOfNumberTypes(calendar ? kCalendarFields.fields() : kTimeFields.fields(),
                                        TLVISOLDATA.tablePath, status)) {
        DBASE::DBDISCARD();
        return CATERR("tlvisol");
    }
    const int32_t records = DBASE::TABLE.recordCount;
    auto fail = [&] {
        DBASE::DBDISCARD();
        TLVISOLDATA.entries.clear();
        CATERR("tlvisol");
    };
    for (int32_t row = 1; row <= records; ++row) {
        TLV::DBREADER(row, kFields, status);
        if (status != 0) {
            // The table layer said why; this says which row.
            int32_t shown = 0;
            badRow(row, TLV::CURRENT_RECORD, shown);
            if (status <= 0) status = 1;
            return fail();
        }
        const std::string comment = FIXEDTEXT::lowerCopy(trimmed(field(kComment).textValue));
        const int32_t layer = field(kLayer).intValue, theme = field(kTheme).intValue;
        if (comment == "muster") {
            skippedRow(row, "a template row (com \"muster\")", "eine Musterzeile (com \"muster\")");
            continue;
        }
        if (layer == 0 && theme == 0) {
            skippedRow(row, "neither mgwl nor isothema", "weder mgwl noch isothema");
            continue;
        }
        const std::string mapName = trimmed(field(kMapName).textValue);
        if (leavesFolder(mapName)) {
            badRow(row, field(kMapName).textValue, status);
            return fail();
        }
        const std::string hext = trimmed(field(kHextName).textValue);
        float time = 0.0f;
        if (calendar) {
            if (blank(field(kWhen).textValue) && hext.empty()) {
                skippedRow(row, "no date (datum) and no result file (hextname)",
                           "kein Datum (datum) und keine Ergebnisdatei (hextname)");
                continue;
            }
            if (!dateExists(row, "datum", field(kWhen).textValue, status) ||
                !dateExists(row, "refdat", field(kReference).textValue, status))
                return fail();
            time = dateTime(field(kWhen).textValue);
        } else {
            if (field(kWhen).realValue == 0.0 && hext.empty()) {
                skippedRow(row, "no time (zeit) and no result file (hextname)",
                           "keine Zeit (zeit) und keine Ergebnisdatei (hextname)");
                continue;
            }
            time = static_cast<float>(field(kWhen).realValue);
        }
        if (!hext.empty() && leavesFolder(hext)) {
            badRow(row, field(kHextName).textValue, status);
            return fail();
        }
        // A row that maps its result by name (no date, or the time 0) names
        // a field the contour pipeline knows by its first characters.
        const bool byName = calendar ? blank(field(kWhen).textValue) : field(kWhen).realValue == 0.0;
        if (byName && fieldSubject(hext) == 0) {
            unknownField(row, hext, status);
            return fail();
        }
        MapEntry* match = nullptr;
        if (!mapName.empty())
            for (MapEntry& e : TLVISOLDATA.entries)
                if (FIXEDTEXT::trimRight(e.mapName) == mapName) {
                    match = &e;
                    break;
                }
        // The values in their ranges, as the engine checks its contour
        // jobs; the layer against the model's once a map has read it.
        {
            CONTOURJOB::Row job;
            job.layer = layer;
            job.theme = theme;
            job.xMin = field(kXmin).realValue;
            job.xMax = field(kXmax).realValue;
            job.yMin = field(kYmin).realValue;
            job.yMax = field(kYmax).realValue;
            job.lowest = field(kHmin).realValue;
            job.highest = field(kHmax).realValue;
            job.step = field(kStep).realValue;
            CONTOURJOB::Fault fault;
            if (!CONTOURJOB::rowInRange(job, 0, fault)) {
                rowOutOfRange(row, fault, status);
                return fail();
            }
        }
        const float lowest = static_cast<float>(field(kHmin).realValue), highest = static_cast<float>(field(kHmax).realValue);
        const float interval = static_cast<float>(field(kStep).realValue);
        const double west = field(kXmin).realValue, east = field(kXmax).realValue, south = field(kYmin).realValue,
                     north = field(kYmax).realValue;
        const int32_t switches[6] = {field(kGrd).intValue, field(kLin).intValue, field(kTlv).intValue,
                                     field(kShp).intValue, field(kCaption).intValue, field(kResult).intValue};
        if (match == nullptr) {
            MapEntry e;
            e.firstRow = row;
            e.lakeMessages = false;
            e.time = time;
            if (calendar)
                e.name = FIXEDTEXT::fit(blank(field(kWhen).textValue) ? hext : dateName(field(kWhen).textValue), 24);
            else  // a row of time 0 that names a result maps that result
                e.name = FIXEDTEXT::fit(byName ? hext : timeName(field(kWhen).realValue), 24);
            e.layers = {layer};
            e.themes = {theme};
            e.rows = {row};
            e.lowest = lowest, e.highest = highest, e.interval = interval;
            e.west = west, e.east = east, e.south = south, e.north = north;
            e.grid = switches[0], e.lineLayer = switches[1], e.graphicFile = switches[2];
            e.shapefiles = switches[3], e.labels = switches[4], e.database = switches[5];
            e.mapName = FIXEDTEXT::fit(mapName, 64);
            if (calendar) {
                if (!blank(field(kReference).textValue)) {
                    e.referenceName = FIXEDTEXT::fit(dateName(field(kReference).textValue), 12);
                    e.referenceTime = dateTime(field(kReference).textValue);
                }
            } else if (field(kReference).realValue > 0.0) {
                e.referenceName = FIXEDTEXT::fit(timeName(field(kReference).realValue), 12);
                e.referenceTime = static_cast<float>(field(kReference).realValue);
            }
            TLVISOLDATA.entries.push_back(e);
            continue;
        }
        if (match->time != time) {
            CatValues v;
            v.a(TLVISOLDATA.tablePath.substr(0, std::min<size_t>(TLVISOLDATA.tablePath.size(), 64)), 64);
            CATMESS("TALVERON", 20, v, status);
            if (status <= 0) status = 1;
            return fail();
        }
        match->layers.push_back(layer);
        match->themes.push_back(theme);
        match->rows.push_back(row);
        auto smaller = [](auto& a, auto b) {
            if (b != 0) a = std::min(a, b);
        };
        smaller(match->west, west);
        smaller(match->south, south);
        smaller(match->lowest, lowest);
        smaller(match->interval, interval);
        match->east = std::max(match->east, east);
        match->north = std::max(match->north, north);
        match->highest = std::max(match->highest, highest);
        match->grid = std::max(match->grid, switches[0]);
        match->lineLayer = std::max(match->lineLayer, switches[1]);
        match->graphicFile = std::max(match->graphicFile, switches[2]);
        match->shapefiles = std::max(match->shapefiles, switches[3]);
        match->labels = std::max(match->labels, switches[4]);
        match->database = std::max(match->database, switches[5]);
    }
    TLV::DBCLOS(status);
    if (status != 0) return fail();
}

void TLVISOL(std::string_view tablePath, std::span<double> work1, std::span<double> work2, int32_t n,
             int32_t& status) {
    status = 0;
    const bool english = INSTALL.language == 1;
    bool graphikOpen = false;
    // The batch state is cleared on every way out.
    struct BatchState {
        ~BatchState() {
            TLV::BLOCK.batchOutput = false;
            ISOLINE_STATE.seriesRunning = false;
            ISOLINE_STATE.seriesRow = MapSeriesRow{};
            ISOLINE_STATE.lakeMessages = true;
            ISOLINE_STATE.presetLowest = ISOLINE_STATE.presetHighest = ISOLINE_STATE.presetStep = 0.0f;
            ISOLINE_STATE.presetX1 = ISOLINE_STATE.presetX2 = ISOLINE_STATE.presetY1 = ISOLINE_STATE.presetY2 = 0.0;
            TLV::SAVES.series = TLV::SeriesEntry{};
            TLV::SAVES.seriesMaps = 0;
        }
    } batch;
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (graphikOpen) {
            int32_t closing = 0;
            AREABCLS("graphik", closing);
        }
        CATERR("tlvisol");
    };
    // 1. The time unit and the simulated period.
    int32_t code = 4;
    // A control table without a begin or an end leaves that side of the
    // period open.
    double begin = -std::numeric_limits<double>::max(), end = std::numeric_limits<double>::max();
    const ToolServices& services = toolServices();
    if (services.timeUnit != nullptr) {
        std::string letter;
        services.timeUnit(code, letter, status);
        if (status > 0) return fail();
    }
    if (services.simRunTime != nullptr) {
        services.simRunTime(begin, end, status);
        if (status > 0) return fail();
    }
    const bool calendar = code >= 6;
    // 3. and 4. The table: the project's own, or the one named.
    std::string path = FIXEDTEXT::trimRight(tablePath);
    if (path.empty()) {
        // The project's list where the engine finds it: the data folder,
        // then the shared database folder; else the user's choice.
        std::string data;
        if (!TLV::folderOf("geodbs", data, status)) return fail();
        const std::string project = FIXEDTEXT::trimRight(INSTALL.projectCode).substr(0, 4);
        if (!TLV::findTable(FIXEDTEXT::trimRight(project) + "imas.dbf", path, false, "tlvisol", status)) {
            if (status != 0) return fail();
            std::string folder = data, name(32, ' '), full(256, ' ');
            const std::string extensions[] = {"dbf"};
            int32_t cancel = 0;
            TLV::FILSELBX(false, folder, name, extensions, 1, full, cancel);
            if (cancel == 130) {
                // The box could not be shown: a failure, not a Cancel.
                CATMESS("TALVERON", 130, CatValues(), status);
                if (status <= 0) status = 1;
                return fail();
            }
            if (cancel != 0 || blank(full)) return;
            path = FIXEDTEXT::trimRight(full);
        }
    }
    // 5. to 8. The map list.
    TLV::SAVES.seriesFiles = 0;
    ISOLINE_STATE.writtenFiles = 0;
    readMapList(path, calendar, status);
    if (status > 0) return fail();
    TLVISOLDATA.simulationBegin = begin;
    TLVISOLDATA.simulationEnd = end;
    // 9. The simulated period only, or all results.
    // From the command line nothing is asked: every result counts.
    TLVISOLDATA.periodFilter =
        !TLV::commandLineRun() &&
        TLV::ALTERL(english ? "Consider results only within simulation time?"
                            : "Nur Ergebnisse innerhalb des Simulationszeitraums ber\xFC"
                              "cksichtigen?",
                    english ? "Yes" : "Ja", english ? "No" : "Nein") == 1;
    ISOLINE_STATE.seriesNotes.clear();
    // 10. to 12.
    AREABOPN("graphik", status);
    if (status > 0) return fail();
    graphikOpen = true;
    TLV::GRWSTATUS(13);
    TLV::BLOCK.batchOutput = true;
    ISOLINE_STATE.seriesRunning = true;
    TLV::SAVES.seriesMaps = 0;
    TLVISOLDATA.mapsSaved = 0;
    TLVISOLDATA.mapsInCutout = 0;
    TLVISOLDATA.mapsInOldCutout = 0;
    GAUGELABELS.askAgain = true;  // the series asks once about label numbers
    if (!resultSaveFolder(TLVISOLDATA.saveFolder, status)) return fail();
    // 13. The plain maps, then the difference maps.
    if (!maps(false, work1, work2, n, status) || !maps(true, work1, work2, n, status)) return fail();
    // 14. and 15.
    AREABCLS("graphik", status);
    graphikOpen = false;
    if (status > 0) return fail();
    closingBox(english);
    // The box counts the maps: the command line adds no list of files.
    TLV::QUESTIONS::reported();
    status = 0;
}

}  // namespace GEOISOL

VELDRA_SUBSYSTEM(contour_series, GEOISOL::resetSeriesData)
