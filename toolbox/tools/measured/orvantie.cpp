/*
 * Runs the measured-values tool: a points table is loaded into a MeasuredRun, its contour, river
 * and perturbation lists are built, and a menu applies actions to them. ORVANTIE picks the table
 * and sizes the run; ORVANTIU loads it, fills the lists and holds the menu. When ORVANTIU returns
 * without a leave request, ORVANTIE loads the same table again. The lists name points by 1-based
 * index, while run.record keeps the record numbers. Loading goes from table to boundary list,
 * waters and rivers, then contour files, because later steps put their support points behind the
 * points already held.
 */
#include "orvantie.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>
#include <sstream>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/filesel.h"
#include "foundation/base/fixedtext.h"
#include "geodoubd.h"
#include "geosort.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isogewrd.h"
#include "isohreb.h"
#include "foundation/formats/lake_files_layout.h"
#include "toolbox/display/isopshow.h"
#include "isorap.h"
#include "measured_tools.h"
#include "orvantie_points.h"
#include "foundation/store/memory.h"
#include "orvantie_actions.h"
#include "points.h"
#include "toolbox/util/paranames.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "toolbox/base/tlv_screen.h"
#include "tlvdoubl.h"
#include "toolbox/launcher/tlvroutine.h"
#include "toolbox/base/tlv_steps.h"
#include "triangel.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace TLV {

namespace {

// Entries in each of the contour, perturbation and river lists, headers included; a rand position
// has to stay below it too.
constexpr int32_t kListCapacity = 100000;
// A value above this counts as missing, as does the 1e38 that writeOuterContour gives as the level
// of its contour.
constexpr float kMissing = 5.0e37f;

// A catalog message of the tool with one integer value; status 1.
void message(int32_t number, int32_t value, int32_t& status) {
    CatValues v;
    v.i(value);
    CATMESS("ORVANTIE", number, v, status);
    status = 1;
}

std::string lower(std::string text) {
    // The cast keeps bytes above 127, such as Latin-1 umlauts, from reaching tolower as negative
    // numbers, for which it is not defined.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text of a field of the record, blank when the table lacks it.
std::string field(std::string_view record, std::string_view name, int32_t width) {
    const int32_t at = DBPOSITION(name);
    // Positions count from 1: a field at 5 starts at offset 4. A field that begins beyond the end
    // of a short record is blank, one that reaches over it is cut.
    if (at < 1 || width < 1 || static_cast<size_t>(at - 1) >= record.size()) return {};
    return std::string(record.substr(static_cast<size_t>(at - 1), static_cast<size_t>(width)));
}

bool exists(const std::string& path, int32_t& status) {
    std::error_code ec;
    const bool there = std::filesystem::exists(path, ec);
    // A missing file is no error here and simply gives false. When the question itself fails, the
    // answer is false too but status is 1, so callers test status before they rely on the answer.
    if (ec) pathMessage("ORVANTIE", 20, path, status);
    return there;
}

// The drawing window: the larger extent / 100 on each side (a bound of
// exactly 0 stays), then whole scale steps.
void drawingWindow(MeasuredRun& run) {
    // Example: x from 0 to 1234 with y narrower gives a margin of 12.34. The lower bound stays 0,
    // the upper becomes 1246.34; the step is 10^(3-1) = 100, so the window runs from 0 to 1300.
    const double margin = std::max(run.xmax - run.xmin, run.ymax - run.ymin) / 100.0;
    double x0 = run.xmin == 0.0 ? 0.0 : run.xmin - margin, x1 = run.xmax + margin;
    double y0 = run.ymin == 0.0 ? 0.0 : run.ymin - margin, y1 = run.ymax + margin;
    auto steps = [](double& lo, double& hi) {
        const double span = hi - lo;
        // A zero span, as with a single point, has no logarithm and keeps its bounds.
        if (!(span > 0.0)) return;
        const double step = std::pow(10.0, std::floor(std::log10(span)) - 1.0);
        lo = std::floor(lo / step) * step;
        hi = std::ceil(hi / step) * step;
    };
    steps(x0, x1);
    steps(y0, y1);
    run.windowX0 = x0;
    run.windowX1 = x1;
    run.windowY0 = y0;
    run.windowY1 = y1;
}

// What the steps of one loading of the measuring points share.
struct PointLoad {
    explicit PointLoad(MeasuredRun& r) : run(r) {}
    MeasuredRun& run;
    PointFields w;
    int32_t comWidth = 0, records = 0;
    std::string database, ped;
    std::map<int32_t, int32_t> numbers;  // point number -> record number
    // counted numbers the records that are points or deleted points and is what run.record
    // receives; largest is the highest rand position met.
    int32_t counted = 0, largest = 0;
    bool pitOrRiver = false;
    // The table's record being read and that of the first remaining pit or
    // river (as the table counts them, pattern rows included).
    int32_t record = 0, pitOrRiverRecord = 0;
};

using TLV::Step;

// The table stops being read after the message (number, value).
Step stopAt(int32_t number, int32_t value, int32_t& status) {
    DBASE::DBDISCARD();
    message(number, value, status);
    return Step::fail;
}

// The table stops being read after a message of no value.
Step stopAt(int32_t number, int32_t& status) {
    DBASE::DBDISCARD();
    CATMESS("ORVANTIE", number, CatValues(), status);
    status = 1;
    return Step::fail;
}

// The table's file name, as the messages name it.
std::string tableName(const MeasuredRun& run) {
    return std::filesystem::path(FIXEDTEXT::trimRight(run.path)).filename().string();
}

// The table opened, its field widths checked, the lists emptied.
Step openPoints(PointLoad& s, int32_t& status) {
    MeasuredRun& run = s.run;
    std::string geoout;
    if (!folderOf("geoout", geoout, status)) return Step::fail;
    const std::string con = geoout + "isoline/" + run.dataSet + ".con";
    // Settled before the table is read, because takePoint ignores the rand positions when an outer
    // contour file exists.
    run.outerPresent = exists(con, status);
    if (status != 0) return Step::fail;

    DBOPEN(run.path, status);
    if (status != 0) return Step::fail;
    s.records = DBASE::TABLE.recordCount;
    s.w = pointFields();
    const PointFields& w = s.w;
    s.comWidth = DBFIELDL("com");
    // The fields at the widths a GIS writes them (N 9 for an integer,
    // N 24.15 or F for a real, C 80 for a text) as well as at the table's
    // own narrow ones: each number is read whole, a name to its 16th
    // character, a mark from its first. Only x, y and z must be there.
    if (!fieldWidthsTaken({{"x", w.x, true, true, "", ""}, {"y", w.y, true, true, "", ""}, {"z", w.z, true, true, "", ""}},
                          run.path, status)) {
        DBASE::DBDISCARD();
        return Step::fail;
    }
    run.deletionPossible = w.del > 0;
    run.hasPointNumbers = w.punkt > 0;
    run.markingPossible = w.rand > 0;
    // The arrays get the full capacity at once, with default entries, since support points are
    // later added behind the measured ones.
    const size_t cap = static_cast<size_t>(std::max(run.capacity, 1));
    run.record.assign(cap, 0);
    run.number.assign(cap, 0);
    run.x.assign(cap, 0.0);
    run.y.assign(cap, 0.0);
    run.value.assign(cap, 0.0f);
    run.name.assign(cap, FIXEDTEXT::fit("dummy", 16));
    run.colour.assign(cap, 1);
    run.symbol.assign(cap, 10);
    run.kind.assign(cap, ' ');
    run.contour.assign(kListCapacity, 0);
    run.perturbation.assign(kListCapacity, 0);
    run.river.assign(kListCapacity, 0);
    run.pits.clear();
    run.rivers.clear();
    run.np = 0;
    run.deleted = 0;
    run.cut = 0.0f;

    s.database = geoout + "database/";
    std::string geotmp;
    if (!folderOf("geotmp", geotmp, status)) {
        DBASE::DBDISCARD();
        return Step::fail;
    }
    s.ped = geotmp + run.dataSet + ".ped";
    return Step::next;
}

// A deleted point, as a point of the layer of its own in geotmp.
Step takeDeleted(PointLoad& s, const PointRecord& p, float v, int32_t& status) {
    MeasuredRun& run = s.run;
    // The first deleted point removes the layer file of an earlier run and starts a new one with
    // its title; the points follow one per call, and readPoints ends the file after the last
    // record.
    if (run.deleted++ == 0) {
        std::error_code ec;
        std::filesystem::remove(s.ped, ec);
        int32_t pen = 0;
        ISOBLNWT(s.ped, 0, pen, 0.0f, 0, 0, -1, english() ? "well_delete" : "mess_delete", {}, {}, status);
    }
    int32_t pen = 1;
    const double px = p.x, py = p.y;
    if (status == 0)
        ISOBLNWT(s.ped, 1, pen, v, p.colour, p.symbol, 2, FIXEDTEXT::fit(p.name, 16), std::span(&px, 1),
                 std::span(&py, 1), status);
    if (status != 0) {
        DBASE::DBDISCARD();
        return Step::fail;
    }
    return Step::next;
}

// A measuring point.
Step takePoint(PointLoad& s, const PointRecord& p, float v, int32_t& status) {
    MeasuredRun& run = s.run;
    if (s.pitOrRiver) {
        // The measured point's record, the pit's or river's before it
        // (X and Y 0 mark them) and the table.
        DBASE::DBDISCARD();
        CatValues values;
        values.i(s.record).i(s.pitOrRiverRecord).a(shortenedPath(tableName(run)), 64);
        CATMESS("ORVANTIE", 65, values, status);
        status = 1;
        return Step::fail;
    }
    if (run.np >= run.capacity) return stopAt(60, status);
    // A point number used twice would make the write-back of the
    // actions choose one of the records silently.
    if (s.w.punkt > 0 && p.number != 0) {
        const auto [at, fresh] = s.numbers.emplace(p.number, s.counted);
        if (!fresh) return stopAt(55, p.number, status);
    }
    if (!run.outerPresent && s.w.rand > 0 && p.boundary != 0) {
        if (p.boundary < 1 || p.boundary >= kListCapacity) return stopAt(70, p.boundary, status);
        // The rand position is the point's place in the outer contour. Slot 0 is kept for the
        // count, and a slot that is no longer 0 is taken. Until placeBounds runs, the slots hold
        // record numbers, not point indices.
        int32_t& slot = run.contour[static_cast<size_t>(p.boundary)];
        if (slot != 0) return stopAt(70, p.boundary, status);
        slot = s.counted;
        s.largest = std::max(s.largest, p.boundary);
    }
    const auto k = static_cast<size_t>(run.np++);
    run.record[k] = s.counted;
    run.number[k] = s.w.punkt > 0 ? p.number : 0;
    run.x[k] = p.x;
    run.y[k] = p.y;
    run.value[k] = v;
    run.name[k] = FIXEDTEXT::fit(p.name, 16);
    run.colour[k] = static_cast<int8_t>(p.colour & 0xFF);
    run.kind[k] = p.kind.empty() ? ' ' : p.kind[0];
    run.symbol[k] = static_cast<int8_t>(run.kind[k] == 'i' ? 50 : (p.symbol & 0xFF));
    return Step::next;
}

// A remaining pit or a river: no point.
Step takePitOrRiver(PointLoad& s, const PointRecord& p, float v, int32_t& status) {
    MeasuredRun& run = s.run;
    // readPoints has already counted this record; taking it back keeps the numbering to points and
    // deleted points. A deleted point does keep its number, so later points do not close up.
    --s.counted;
    if (!s.pitOrRiver) s.pitOrRiverRecord = s.record;
    // Set before the name is looked at: even a row with X, Y and Z 0 and no name, which adds
    // neither pit nor river, bars measured points after it.
    s.pitOrRiver = true;
    std::string name = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(p.name));
    // A table or file not found names the record, the table and the fields
    // that made the record a pit's or a river's.
    const bool en = english();
    const std::string nameField = s.w.pname ? "PNAME" : "NAME";
    auto skipped = [&](const std::string& missing, const std::string& marks) {
        const std::string record = std::to_string(s.record), table = tableName(run);
        // The German literal is split after \xFC because the b that follows would be read as a
        // further digit of the hex escape.
        DAFFIRM(en ? missing + ": record " + record + " of " + table + ", whose " + marks + ", is skipped"
                   : missing + ": Datensatz " + record + " von " + table + ", dessen " + marks +
                         ", wird \xFC" "bergangen",
                1);
    };
    if (p.z != 0.0f) {
        const size_t bar = name.find('_');
        // A pit's name ends at its first underscore: "lake_2" looks for lake.dbf. A leading
        // underscore does not cut, as nothing would remain.
        if (bar != std::string::npos && bar > 0) name = name.substr(0, bar);
        if (exists(s.database + name + ".dbf", status)) {
            run.pits.push_back({FIXEDTEXT::fit(name, 8), v});
        } else if (status == 0) {
            std::string z;
            ISOENCOD(v, z);
            z = FIXEDTEXT::trimRight(z);
            skipped(en ? "Dataset " + name + ".dbf not found" : "Datei " + name + ".dbf nicht gefunden",
                    en ? "X and Y 0 with Z " + z + " mark a remaining pit, its table named by " + nameField
                       : "X und Y 0 mit Z " + z + " ein Restloch kennzeichnen, seine Tabelle in " + nameField);
        }
    } else if (!name.empty()) {
        name = name.substr(0, 8);
        if (exists(s.database + name + ".dbg", status)) {
            run.rivers.push_back(FIXEDTEXT::fit(name, 8));
        } else if (status == 0) {
            skipped(en ? "File " + name + ".dbg not found" : "Datei " + name + ".dbg nicht gefunden",
                    en ? "X, Y and Z 0 mark a river, its file named by " + nameField
                       : "X, Y und Z 0 einen Fluss kennzeichnen, seine Datei in " + nameField);
        }
    }
    if (status != 0) {
        DBASE::DBDISCARD();
        return Step::fail;
    }
    return Step::next;
}

// The records: the cut of the first, then deleted points, points, pits
// and rivers.
Step readPoints(PointLoad& s, int32_t& status) {
    MeasuredRun& run = s.run;
    const int32_t records = s.records;
    // A loading that stops leaves no half-written layer file behind, and
    // its progress job closes as the finished one does.
    struct Abandon {
        // Runs on every return from readPoints. After a complete pass the layer file is already
        // ended, and nothing is left to give up.
        ~Abandon() {
            if (lineFileOpen()) abandonLineFile();
        }
    } abandon;
    WorkJob job("Read " + run.dataSet + ".dbf");
    int32_t read = 0;
    bool first = true;
    std::string text;
    bool end = records <= 0;
    while (!end) {
        DBREADL(text, end, status);
        if (status != 0) return Step::fail;
        ++read;
        s.record = read;
        // The progress display moves by whole percents.
        if (int64_t{100} * read / std::max(records, 1) != int64_t{100} * (read - 1) / std::max(records, 1))
            job.step(0.1f + 100.0f * static_cast<float>(read) / static_cast<float>(std::max(records, 1)));
        const std::string com = s.comWidth >= 6 ? lower(field(text, "com", s.comWidth)) : std::string();
        // Pattern rows are passed over before first is cleared, so the cut row may stand behind
        // them.
        if (s.comWidth >= 6 && com.substr(0, 6) == "muster") continue;
        const bool wasFirst = first;
        first = false;
        PointRecord p;
        bool error = false;
        std::string failed;
        ISOHYRD(text, s.w, p, error, &failed);
        // The cut is taken from the first row after the pattern rows, at X and Y 0 and with Z
        // above 0 up to 100. With Z 150 the same row goes on as an ordinary record and, unless
        // marked as deleted, is treated as a remaining pit, because its coordinates are 0.
        if (wasFirst && s.comWidth >= 6 && FIXEDTEXT::trimRight(com).substr(0, 6) == "fueber" && !error &&
            p.x == 0.0 && p.y == 0.0 && p.z > 0.0f && p.z <= 100.0f) {
            run.cut = p.z;
            continue;
        }
        const float v = p.value();
        // The size limit applies when an exponent was given; a large value without one passes here
        // and counts as missing if it is above 5e37.
        if (error || (p.zexp != 0.0f && std::fabs(v) > 1.01e38f)) {
            DBASE::DBDISCARD();
            DAFFIRM("Error: " + FIXEDTEXT::trimRight(text), 1);
            if (error) {
                // The record (counted as the table holds it) and the field
                // whose text is no number.
                std::string field = failed;
                for (char& c : field) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                CatValues v;
                v.i(read).a(field, 10).a(shortenedPath(FIXEDTEXT::trimRight(run.path)), 64);
                int32_t warned = 0;
                CATMESS("DBOPEN", 15, v, warned);
            }
            pathMessage("ORVANTIE", 20, run.path, status);
            return Step::fail;
        }
        ++s.counted;
        std::string mark = p.deletion;
        if (p.kind == "d" || mark == "j" || mark == "J" || mark == "Y") mark = "y";
        // Deletion goes first, whatever the coordinates. Otherwise one coordinate other than 0
        // makes a measuring point: X 0 with Y 5 is a point, X 0 with Y 0 a pit or river row.
        const Step took = mark == "y"                 ? takeDeleted(s, p, v, status)
                          : p.x != 0.0 || p.y != 0.0 ? takePoint(s, p, v, status)
                                                      : takePitOrRiver(s, p, v, status);
        if (took == Step::fail) return Step::fail;
    }
    job.finish();
    if (run.deleted > 0) {
        int32_t pen = 0;
        // Ends the layer file. This has to happen before the return, since abandon gives up a file
        // that is still open then.
        ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status != 0) return Step::fail;
    }
    return Step::next;
}

// The rand positions as point indices, their count in front; the bounds
// and the drawing window.
Step placeBounds(PointLoad& s, int32_t& status) {
    MeasuredRun& run = s.run;
    const int32_t largest = s.largest;
    if (largest > 0) {
        run.contour[0] = largest;
        // Turns record numbers into 1-based point indices: record 5 becomes index 3 when records 2
        // and 3 are deleted points. The positions must have no gaps: with rand 1, 2 and 4, slot 3
        // still holds 0 and message 80 ends the loading.
        for (int32_t i = 1; i <= largest; ++i) {
            const int32_t r = run.contour[static_cast<size_t>(i)];
            const auto at = std::find(run.record.begin(), run.record.begin() + run.np, r);
            if (r == 0 || at == run.record.begin() + run.np) return stopAt(80, r, status);
            run.contour[static_cast<size_t>(i)] = static_cast<int32_t>(at - run.record.begin()) + 1;
        }
        run.contour[static_cast<size_t>(largest) + 1] = 0;
        // Tells readBoundaryList that a contour exists, and readContours to insert the points
        // lying on its sides.
        run.boundaryPositions = true;
    }
    // Reversed bounds, so that the first point sets them. Missing values are kept out of vmin and
    // vmax; when no point has a value, vmin stays above vmax.
    run.xmin = run.ymin = 1e300;
    run.xmax = run.ymax = -1e300;
    run.vmin = 1e38f;
    run.vmax = -1e38f;
    for (int32_t k = 0; k < run.np; ++k) {
        const auto i = static_cast<size_t>(k);
        run.xmin = std::min(run.xmin, run.x[i]);
        run.xmax = std::max(run.xmax, run.x[i]);
        run.ymin = std::min(run.ymin, run.y[i]);
        run.ymax = std::max(run.ymax, run.y[i]);
        if (std::fabs(run.value[i]) < kMissing) {
            run.vmin = std::min(run.vmin, run.value[i]);
            run.vmax = std::max(run.vmax, run.value[i]);
        }
    }
    // Without points the reversed 1e300 bounds would reach drawingWindow; 0 gives it an empty
    // extent.
    if (run.np == 0) run.xmin = run.xmax = run.ymin = run.ymax = 0.0;
    drawingWindow(run);
    return Step::next;
}

}  // namespace

bool MeasuredRun::missingValues() const {
    for (int32_t k = 0; k < np; ++k)
        if (value[static_cast<size_t>(k)] > kMissing) return true;
    return false;
}

void loadMeasuredPoints(MeasuredRun& run, int32_t& status) {
    status = 0;
    PointLoad s(run);
    // The order is fixed: openPoints sizes the arrays, readPoints fills them and leaves record
    // numbers in the contour list, and placeBounds turns these into indices and takes the extent.
    if (TLV::runSteps(s, status, {openPoints, readPoints, placeBounds}) == Step::fail) CATERR("orvantiu");
}

// Answers 7 when there is no triangulation, neither in memory nor as a .tri file, else 18 if the
// project's rest.txt exists and 17 if not. mainMenu asks only for more than 8. A failure answers 7
// as well, so the caller has to test status.
int32_t triangulationState(const MeasuredRun& run, std::string_view projectCode, int32_t& status) {
    status = 0;
    std::string geoout, geodbs;
    if (!folderOf("geoout", geoout, status) || !folderOf("geodbs", geodbs, status)) {
        CATERR("orvantiu");
        return 7;
    }
    const bool tri = exists(geoout + "result/" + run.dataSet + ".tri", status);
    if (status != 0) {
        CATERR("orvantiu");
        return 7;
    }
    if (!tri && run.triangleCount <= 0) return 7;
    std::string prefix = FIXEDTEXT::trimRight(projectCode).substr(0, 4);
    const bool rest = exists(geodbs + prefix + "rest.txt", status);
    if (status != 0) {
        CATERR("orvantiu");
        return 7;
    }
    return rest ? 18 : 17;
}

// The codes stay fixed while rows come and go: without deletion the first row offered has code 2.
// A chosen row is therefore turned into its code through the returned items, not by its position.
std::vector<MenuItem> mainMenu(const MenuState& s) {
    const bool en = english();
    const bool tri = s.triangulation > 8;
    // The one-character tables' name with {i} in the place of the grid's
    // character, as the engine names them: a prefix of fewer than four
    // letters keeps "para" whole (hrspara{i}.dbf, abcdpar{i}.dbf).
    std::string par = PARAFILE::oneCharacterNames(FIXEDTEXT::trimRight(s.prefix).substr(0, 4), '1').front();
    // The character to replace stands just before ".dbf", five from the end: in "abcdpar1.dbf" it
    // is the 1 at offset 7.
    par.replace(par.size() - 5, 1, "{i}");
    struct Row {
        int32_t code;
        std::string english, german;
        bool offered;
    };
    // ORVANTIU sends codes 2 to 7 to pointAction and triangulates for 8; the codes above 8 work on
    // a triangulation, hence tri in their rows. The literal with \xDF is split because the e after
    // it would be read as a further hex digit.
    const std::vector<Row> rows{
        {1, "Check duplicates", "Doppelpunktkontrolle", s.deletion},
        {2, "Display observation wells", "Messstellen anzeigen", true},
        {3, "Delete inclusive boundary points", "Beliebige Messstellen streichen", s.deletion},
        {4, "Delete within boundary contour", "Innere Messstellen streichen", s.deletion},
        {5, "Create a boundary polygon manually", "Randpolygon manuell erzeugen", true},
        {6, "Create a perturbation polygon", "St\xF6rung erzeugen", true},
        {7, "Mark observation wells", "Messstellen markieren", s.marking},
        {8, "Triangulation", "Triangulation", true},
        {9, "Interpolate z-values", "Interpolation Messstellen", tri && s.missingValues},
        {10, "Create an Arcview-ASCII-grid", "Arcview-ASCII-Grid erzeugen", tri},
        {11, "Create an Arcview-Binary-grid", "Arcview-Binary-Grid erzeugen", tri},
        {12, "Create a Surfer-ASCII-grid", "Surfer-ASCII-Grid erzeugen", tri},
        {13, "Interpolation->Orvantie-Dataset", "Interpolation->Orvantie-Datei", tri},
        {14, "Interpolation->" + par, "Interpolation->" + par, tri && s.parameterTables > 0},
        {15, "Average, min., max.->" + par, "Mittel, Min., Max.->" + par, tri && s.parameterTables > 0},
        {16, "Construct contour lines", "Isolinien konstruieren", tri},
        {17, "Append contour lines", "Isolinien anf\xFCgen", tri},
        {18, "Create a sectional view", "Schnitt konstruieren", tri},
        {19, "Create the outer contour", "\xC4u\xDF" "ere Kontur", tri},
        {20, "Create a contour line", "Innere Kontur", tri},
        {21, "Characteristic of a remaining pit", "Restlochcharakteristik", tri},
        {22, "Create areal extent", "Verbreitung kreieren", tri},
        {23, "Create gw-coupling of remaining pit", "Standgew\xE4sserkopplung erzeugen", tri && s.outerPresent},
    };
    std::vector<MenuItem> items;
    for (const Row& r : rows)
        if (r.offered) items.push_back({r.code, FIXEDTEXT::fit(en ? r.english : r.german, 40)});
    return items;
}

// Collects the project's parameter tables in three naming families and returns one family. The
// names from both folders go into one list, so a table present in both counts once.
std::vector<std::string> parameterTableNames(std::string_view projectCode) {
    const std::string c = FIXEDTEXT::trimRight(projectCode).substr(0, 4);
    // The tables where the engine finds them: the data folder and the
    // shared database folder.
    std::string data, shared;
    int32_t status = 0;
    std::vector<std::string> names;
    // A failure is not passed on: the list stays empty, and the menu then leaves out the two rows
    // that need parameter tables.
    if (!tableFolders(data, shared, status)) return names;
    for (const std::string& folder : {data, shared}) {
        if (folder.empty()) continue;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    }
    auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    // Gives the two characters behind "para.d": 0 becomes "bf" (para.dbf), 7 becomes "07"
    // (para.d07), 12 stays "12".
    auto ending = [](int32_t i) {
        if (i == 0) return std::string("bf");
        std::string e = std::to_string(i);
        return e.size() < 2 ? "0" + e : e;
    };
    std::vector<std::string> a, b, k;
    for (int32_t i = 0; i < 100; ++i) {
        if (has(c + "para.d" + ending(i))) a.push_back(c + "para.d" + ending(i));
        const std::string bn = c + "pa" + (i == 0 ? std::string("00") : ending(i)) + ".dbf";
        if (has(bn)) b.push_back(bn);
    }
    for (const char* stem : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f", "g",
                             "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v"})
        for (const std::string& name : PARAFILE::oneCharacterNames(c, stem[0]))
            if (has(name)) {
                // Several spellings may exist for one character; the first that is found stands
                // for it, so each character adds at most one table. The search keeps a name from
                // entering twice.
                if (std::find(k.begin(), k.end(), name) == k.end()) k.push_back(name);
                break;
            }
    std::vector<std::string> family = b.size() > a.size() ? b : a.size() > k.size() ? a : k;
    if (family.size() > 100) family.resize(100);
    return family;
}

bool graphicBlock(std::span<double>& bx, std::span<double>& by, int32_t& size, int32_t& status) {
    constexpr int32_t kGraphicBlock = 1000000;
    int32_t made = 0;
    if (MEMNR(ARR::isoxgraf) == 0) MEMDEF(ARR::isoxgraf, MEMORYMOD::kDouble, 8, kGraphicBlock, 0, 0, 0, made, status);
    if (status == 0 && MEMNR(ARR::isoygraf) == 0)
        MEMDEF(ARR::isoygraf, MEMORYMOD::kDouble, 8, kGraphicBlock, 0, 0, 0, made, status);
    return status == 0 && DISPLAY::graphicBlock(bx, by, size, status);
}

namespace {

// The project's parameter tables in its data folder and its shared
// database folder: the family with most members (B before A before C on ties as
// the rule gives), in its order.
int32_t parameterTables(std::string_view projectCode) {
    return static_cast<int32_t>(parameterTableNames(projectCode).size());
}


// The boundary list beside the points table (its path with "con" in place
// of the last three characters, else "01"): record numbers of the outer
// contour as integers, any number to a line, LF or CR LF line ends alike.
// Read when there is no outer contour file, no rand positions gave one and
// the table numbers its points; the outer contour file is then written
// from it. false after message 20 (unreadable) or 80 (a record number
// that names no point).
bool readBoundaryList(MeasuredRun& run, bool hasPunkt, int32_t& status) {
    // Nothing to do is a success: true is also the answer when the contour is already known, when
    // there is no list or when the list holds no number.
    if (run.outerPresent || run.boundaryPositions || !hasPunkt || run.path.size() < 3) return true;
    const std::string stem = run.path.substr(0, run.path.size() - 3);
    std::string list;
    for (const char* ending : {"con", "01"}) {
        const bool there = exists(stem + ending, status);
        if (status != 0) return false;
        if (there) {
            list = stem + ending;
            break;
        }
    }
    if (list.empty()) return true;
    std::ifstream in(list, std::ios::binary);
    if (!in) {
        pathMessage("ORVANTIE", 20, list, status);
        CATERR("flard");
        return false;
    }
    std::vector<int32_t> numbers;
    std::string line;
    while (std::getline(in, line) && numbers.size() + 1 < run.contour.size()) {
        for (char& c : line)
            if (c == '\r') c = ' ';
        std::istringstream tokens(line);
        std::string token;
        while (tokens >> token && numbers.size() + 1 < run.contour.size()) {
            int32_t value = 0, flag = 0;
            GEOINT(token, value, flag);
            // A token that is no number ends its line, not the list: "12 14 north 16" yields 12
            // and 14, and reading goes on with the next line.
            if (flag != 0) break;
            numbers.push_back(value);
        }
    }
    if (numbers.empty()) return true;
    run.contour.assign(run.contour.size(), 0);
    run.contour[0] = static_cast<int32_t>(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
        // The list names records as run.record counts them, not the numbers in the punkt field.
        const auto at = std::find(run.record.begin(), run.record.begin() + run.np, numbers[i]);
        if (at == run.record.begin() + run.np) {
            message(80, numbers[i], status);
            CATERR("flard");
            return false;
        }
        run.contour[i + 1] = static_cast<int32_t>(at - run.record.begin()) + 1;
    }
    // The first flag sends the polygon through the side insertion in readContours, the second
    // makes readContours write it as an outer contour file.
    run.boundaryPositions = true;
    run.boundaryListRead = true;
    return true;
}

// The outer contour file from the contour list's first polygon, closed.
bool writeOuterContour(const MeasuredRun& run, int32_t& status) {
    std::string geoout;
    if (!folderOf("geoout", geoout, status)) return false;
    const int32_t m = run.contour[0];
    std::vector<double> px, py;
    for (int32_t i = 1; i <= m; ++i) {
        const auto k = static_cast<size_t>(run.contour[static_cast<size_t>(i)] - 1);
        px.push_back(run.x[k]);
        py.push_back(run.y[k]);
    }
    if (px.empty()) return true;
    // The list closes a polygon implicitly, the file repeats the first point at the end: four
    // corners become five vertices.
    px.push_back(px.front());
    py.push_back(py.front());
    const std::string path = geoout + "isoline/" + run.dataSet + ".con";
    std::error_code ec;
    std::filesystem::create_directories(geoout + "isoline", ec);
    int32_t pen = 1;
    ISOBLNWT(path, static_cast<int32_t>(px.size()), pen, 1e38f, 1, 1, 0, " ", px, py, status);
    if (status == 0) ISOBLNWT("", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status > 0) return false;
    DAFFIRM(TLV::shownName(path) + (english() ? " saved" : " gespeichert"), 1);
    return true;
}

// The contour layer files of earlier runs: the outer contour (when its file
// was there at the start), the inner contours and the perturbation lines;
// a contour from rand positions gets the points on its sides.
bool readContours(MeasuredRun& run, int32_t& status) {
    // The spans work on the run's own arrays, but count and added are copies. They go back into
    // run at the end, so a failed reader leaves run.np as it was.
    PointArrays points{run.record, run.x, run.y, run.value, run.np, run.capacity, run.added};
    std::vector<int32_t> work(kListCapacity, 0);
    std::vector<double> wx(kListCapacity), wy(kListCapacity);
    if (run.boundaryPositions) {
        const int32_t m = run.contour[0];
        ISORAPOT(points, std::span<const int32_t>(run.contour).first(static_cast<size_t>(m) + 1), work,
                 kListCapacity, status);
        if (status > 0) return false;
        std::copy(work.begin(), work.end(), run.contour.begin());
        // Written after the insertion, so that the file holds the inserted points too.
        if (run.boundaryListRead && !writeOuterContour(run, status)) return false;
    }
    bool databaseOnly = false;
    LayerLists contour{run.contour, work, kListCapacity, wx, wy};
    if (run.outerPresent) ISORAPO(run.dataSet, points, contour, databaseOnly, status);
    // Has to run before the pit contours are appended, since it replaces all inner and pit
    // contours behind the outer ones.
    if (status == 0) ISORAPI(run.dataSet, points, contour, databaseOnly, status);
    // The pit contours of the standing waters follow the other contours.
    if (status == 0) {
        // Walks from header to header up to the closing 0. With 4 a b c d -3 e f g 0 the walk goes
        // 0, 5, 9; pit contours appended there make pitPosition 10, counted from 1. If nothing was
        // appended, the entry is still 0 and so is pitPosition.
        size_t end = 0;
        while (end < run.contour.size() && run.contour[end] != 0)
            end += static_cast<size_t>(std::abs(run.contour[end])) + 1;
        ISORAPR(run.dataSet, points, contour, status);
        run.pitPosition = status == 0 && end < run.contour.size() && run.contour[end] != 0
                              ? static_cast<int32_t>(end) + 1
                              : 0;
    }
    LayerLists perturbation{run.perturbation, work, kListCapacity, wx, wy};
    if (status == 0) ISORAPS(run.dataSet, points, perturbation, databaseOnly, status);
    if (status > 0) return false;
    // Support points the readers added carry on in the arrays.
    for (int32_t k = run.np; k < points.count; ++k) {
        // The arrays were filled with "dummy" at loading; added support points get a blank name
        // instead.
        run.name[static_cast<size_t>(k)] = FIXEDTEXT::fit("", 16);
        run.kind[static_cast<size_t>(k)] = ' ';
    }
    run.np = points.count;
    run.added = points.added;
    return true;
}

// The triangulation action: coinciding points moved apart once per run,
// then the triangulation with the run's lists; restart when it cut a new
// outer contour from the cloud.
bool triangulate(MeasuredRun& run, const ToolArguments& arguments, bool& restart, int32_t& status) {
    restart = false;
    // The flag is shared with ORVANTIU, which shifts before the surface actions: whichever comes
    // first moves the coinciding points, and the other leaves them alone until the table is loaded
    // again.
    if (!run.shifted) {
        std::vector<SortRecord> work(static_cast<size_t>(run.np));
        GEOIPOLS(run.x, run.y, work, run.np, status);
        if (status > 0) return false;
        run.shifted = true;
    }
    TriangulationCall c = triangulationCall(run);
    if (!graphicBlock(c.blockX, c.blockY, c.blockSize, status)) return false;
    c.labelX = AREA::viewAs<double>(arguments.a);
    c.labelY = AREA::viewAs<double>(arguments.b);
    c.labelCapacity = static_cast<int32_t>(std::min(c.labelX.size(), c.labelY.size()));
    TRIANGEL(c, status);
    run.triangleCount = status == 0 ? c.count : 0;
    if (status > 0) return false;
    // With a new outer contour ORVANTIU returns without a leave request, and ORVANTIE loads the
    // table afresh.
    restart = c.newOuter;
    return true;
}

}  // namespace

// Brings the saved triangulation into run, unless one is in memory. code comes back as 8 when the
// caller has to triangulate instead; without a .tri file it stays as it is, and so does the count
// of 0.
void loadTriangulation(MeasuredRun& run, int32_t& code, int32_t& status) {
    status = 0;
    if (run.triangleCount > 0) return;
    std::string geoout;
    if (!folderOf("geoout", geoout, status)) {
        CATERR("orvantiu");
        return;
    }
    const std::string path = geoout + "result/" + run.dataSet + ".tri";
    const bool there = exists(path, status);
    if (status != 0 || !there) {
        if (status != 0) CATERR("orvantiu");
        return;
    }
    std::string head;
    {
        std::ifstream in(path, std::ios::binary);
        std::getline(in, head);
    }
    if (!head.empty() && head.back() == '\r') head.pop_back();
    // A first line without an entry in columns 11 to 20 carries no counts to compare, so such a
    // file is taken without the check below.
    const bool oldForm = head.size() <= 10 || FIXEDTEXT::isBlank(head.substr(10, 10));
    LAKEFILES::Triangulation t;
    if (LAKEFILES::readTriangulation(path, t) != LAKEFILES::TriangulationRead::kRead) {
        pathMessage("ORVANTIE", 20, path, status);
        CATERR("orvantiu");
        return;
    }
    // A changed count of points, river points, added points or river tables means that the corners
    // may name other points. Yes leads to a new triangulation, no to message 120 and status 1.
    if (!oldForm && (t.head[1] != run.np || t.head[2] != run.riverPoints || t.head[3] != run.added ||
                     t.head[4] != run.riverTables)) {
        if (DAFFIRM(english() ? "Database is not identical with the saved triangulation, retriangulate?"
                              : "Die Datenbasis stimmt nicht mit der Triangulation \xFC" "berein, neu triangulieren?",
                    2)) {
            code = 8;
            return;
        }
        CATMESS("ORVANTIE", 120, CatValues{}, status);
        status = 1;
        CATERR("orvantiu");
        return;
    }
    // Record numbers to point indices.
    std::unordered_map<int32_t, int32_t> index;
    // Runs downwards so that the lowest index wins when a record number occurs more than once.
    for (int32_t k = run.np; k >= 1; --k) index[run.record[static_cast<size_t>(k - 1)]] = k;
    run.triangles.assign(9 * static_cast<size_t>(run.capacity), 0);
    run.neighbours.assign(run.triangles.size(), 0);
    run.usable.assign(3 * static_cast<size_t>(run.capacity), 0);
    int32_t kept = 0;
    bool incorrect = false;
    for (size_t i = 0; i < t.corners.size() && 3 * static_cast<size_t>(kept) + 2 < run.triangles.size(); ++i) {
        std::array<int32_t, 3> k{};
        bool named = true;
        for (size_t j = 0; j < 3; ++j) {
            const auto at = index.find(t.corners[i][j]);
            named = named && at != index.end();
            k[j] = named ? at->second : 0;
        }
        if (!named) {
            // One unknown corner rejects the whole file: below, the count becomes 0 and code 8. In
            // a file that is kept no triangle was skipped, so the neighbour numbers copied below
            // still fit the positions.
            incorrect = true;
            continue;
        }
        for (size_t j = 0; j < 3; ++j) {
            run.triangles[3 * static_cast<size_t>(kept) + j] = k[j];
            run.neighbours[3 * static_cast<size_t>(kept) + j] = t.neighbours[i][j];
        }
        ++kept;
    }
    if (incorrect) {
        DAFFIRM(english() ? "Triangulation is incorrect" : "Triangulation fehlerhaft", 1);
        run.triangleCount = 0;
        code = 8;
        return;
    }
    // The flow markers: a corner named ">..." bounds the water.
    auto value = [&](int32_t p) { return run.value[static_cast<size_t>(p - 1)]; };
    auto marked = [&](int32_t p) { return run.name[static_cast<size_t>(p - 1)].starts_with(">"); };
    int32_t n = kept;
    // tri does not advance after a removal, because the triangle moved here from the end has yet
    // to be tested. With 5 triangles and number 1 removed, number 4 takes its place and n becomes
    // 4.
    for (int32_t tri = 0; tri < n;) {
        const size_t b = 3 * static_cast<size_t>(tri);
        const std::array<int32_t, 3> k{run.triangles[b], run.triangles[b + 1], run.triangles[b + 2]};
        int32_t m = 0;
        for (int32_t p : k) m += marked(p) ? 1 : 0;
        // Three marked corners remove the triangle whatever their values; without a marked corner
        // it stays.
        bool remove = m == 3;
        if (m == 1) {
            // One marked corner: the triangle goes if that corner is higher than either of the
            // others. Marked 12 with 10 and 15 goes, since 12 > 10; marked 9 stays.
            const int32_t w = *std::find_if(k.begin(), k.end(), marked);
            for (int32_t p : k)
                if (p != w && value(w) > value(p)) remove = true;
        } else if (m == 2) {
            // Two marked corners: the triangle goes if the third lies below both. 9 against 10 and
            // 11 goes, 10.5 stays, and so does a value equal to one of them.
            const int32_t u = *std::find_if_not(k.begin(), k.end(), marked);
            bool below = true;
            for (int32_t p : k)
                if (p != u && !(value(u) < value(p))) below = false;
            remove = below;
        }
        if (!remove) {
            ++tri;
            continue;
        }
        // The last triangle's corners take the place (its neighbours stay).
        --n;
        for (size_t j = 0; j < 3; ++j) run.triangles[b + j] = run.triangles[3 * static_cast<size_t>(n) + j];
    }
    run.triangleCount = n;
    // Follows the removal, because the marks go by the final positions. A triangle is usable (255)
    // if none of its corners lacks a value.
    for (int32_t tri = 0; tri < n; ++tri) {
        bool all = true;
        for (size_t j = 0; j < 3; ++j) all = all && !(value(run.triangles[3 * static_cast<size_t>(tri) + j]) > kMissing);
        run.usable[static_cast<size_t>(tri)] = all ? 255 : 0;
    }
}

TriangulationCall triangulationCall(MeasuredRun& run) {
    // Three triangles for each point of the capacity, with three corners and three neighbours
    // each. triangulate copies back the count alone, so the results have to land in these arrays
    // of run.
    const size_t n3 = 3 * static_cast<size_t>(run.capacity);
    run.triangles.assign(3 * n3, 0);
    run.neighbours.assign(3 * n3, 0);
    run.usable.assign(n3, 0);
    TriangulationCall c;
    c.name = run.dataSet;
    c.np = run.np;
    c.triangles = run.triangles;
    c.neighbours = run.neighbours;
    c.usable = run.usable;
    c.contour = run.contour;
    c.perturbation = run.perturbation;
    c.river = run.river;
    // Record numbers stand for the points here, not those of the punkt field; loadTriangulation
    // looks up a saved corner by them.
    c.number = run.record;
    c.x = run.x;
    c.y = run.y;
    c.value = run.value;
    c.names = run.name;
    c.colour = run.colour;
    c.symbol = run.symbol;
    c.xmin = run.xmin;
    c.xmax = run.xmax;
    c.ymin = run.ymin;
    c.ymax = run.ymax;
    c.riverPoints = run.riverPoints;
    c.added = run.added;
    c.riverTables = run.riverTables;
    c.pitPosition = run.pitPosition;
    c.listCapacity = static_cast<int32_t>(run.contour.size());
    c.triangleCapacity = static_cast<int32_t>(n3);
    c.segmentCapacity = static_cast<int32_t>(run.contour.size());
    return c;
}

void standingWatersAndRivers(MeasuredRun& run, int32_t& status) {
    status = 0;
    std::string geoout;
    if (!folderOf("geoout", geoout, status)) return CATERR("orvantiu");
    const std::string pit = geoout + "isoline/" + run.dataSet + ".res";
    {
        std::error_code ec;
        std::filesystem::create_directories(geoout + "isoline", ec);
        // The old pit file goes even when the table has no pits any more, because readContours
        // reads the pit contours in any case.
        std::filesystem::remove(pit, ec);
    }
    // Work arrays for one element of a line file or one river table.
    const size_t room = static_cast<size_t>(std::max(run.capacity, 65535));
    std::vector<double> wx(room), wy(room);
    if (!run.pits.empty()) {
        StandingWaterStep step;
        step.waters = run.pits;
        step.xmin = run.xmin;
        step.xmax = run.xmax;
        step.ymin = run.ymin;
        step.ymax = run.ymax;
        step.x = wx;
        step.y = wy;
        step.pitFile = pit;
        step.reset = run.resetWaters;
        ISOHREB(step, status);
        if (status != 0) return CATERR("orvantiu");
        run.resetWaters = false;
        // With the file gone and the count still 0 from the start of ORVANTIU, triangulationState
        // answers 7, and the menu offers no action that needs a triangulation.
        if (step.changed) {
            // The triangulation no longer matches the shore lines.
            std::error_code ec;
            std::filesystem::remove(geoout + "result/" + run.dataSet + ".tri", ec);
        }
    }
    run.river.assign(run.river.size(), 0);
    run.riverPoints = 0;
    run.riverTables = 0;
    if (run.rivers.empty() && run.pits.empty()) return;
    std::vector<float> wv(room);
    std::vector<int32_t> second(run.river.size(), 0);
    RiverStep r;
    r.folder = geoout + "database/";
    r.pitFile = pit;
    r.rivers = run.rivers;
    r.waters = run.pits;
    r.number = run.record;
    r.x = run.x;
    r.y = run.y;
    r.value = run.value;
    r.names = run.name;
    r.colour = run.colour;
    r.symbol = run.symbol;
    r.count = run.np;
    r.added = run.added;
    r.capacity = run.capacity;
    r.list = run.river;
    r.second = second;
    r.listCapacity = static_cast<int32_t>(run.river.size());
    r.wx = wx;
    r.wy = wy;
    r.wv = wv;
    r.workCapacity = static_cast<int32_t>(room);
    ISOGEWRD(r, status);
    // The points and counts are taken over before status is tested, so run.np covers the added
    // points even if the step failed halfway.
    for (int32_t k = run.np; k < r.count; ++k) run.kind[static_cast<size_t>(k)] = ' ';
    run.np = r.count;
    run.added = r.added;
    if (status != 0) return CATERR("orvantiu");
    run.riverPoints = r.riverPoints;
    // Counts the records by stepping over each header and its indices: 5, five indices, 3, three
    // indices, 0 makes 2 river tables. abs lets a negative header be stepped over too.
    for (size_t p = 0; p < run.river.size() && run.river[p] != 0; p += static_cast<size_t>(std::abs(run.river[p])) + 1)
        ++run.riverTables;
}

void ORVANTIU(MeasuredRun& run, const ToolArguments& arguments, RunRequest& request, int32_t& status) {
    status = 0;
    request = RunRequest{};
    run.triangleCount = 0;
    run.shifted = false;
    // The temporary layer files of the data set from an earlier run go.
    GEOUTILS::ISOTMPDL_FNAME(run.dataSet, true, true, true, status);
    if (status != 0) {
        status = 1;
        CATERR("orvantiu");
        return;
    }
    // The table as its points are read: they are written back only into it.
    run.loaded = TABLELOCK::stampOf(run.path);
    loadMeasuredPoints(run, status);
    if (status > 0) return;
    // Support points are counted from 0 for each loading; the rivers and then the contour readers
    // carry the count on.
    run.added = 0;
    if (!readBoundaryList(run, run.hasPointNumbers, status)) {
        CATERR("orvantiu");
        return;
    }
    // Stands between two steps that depend on it: the boundary list before it is matched while run
    // holds the table's own points alone, and readContours after it reads the pit file that
    // belongs to this step.
    standingWatersAndRivers(run, status);
    if (status > 0) return;
    if (!readContours(run, status)) {
        CATERR("orvantiu");
        return;
    }
    const int32_t parameters = parameterTables(INSTALL.projectCode);
    const bool en = english();
    for (;;) {
        MenuState s;
        s.deletion = run.deletionPossible;
        s.marking = run.markingPossible;
        s.triangulation = triangulationState(run, INSTALL.projectCode, status);
        if (status > 0) return;
        s.missingValues = run.missingValues();
        s.parameterTables = parameters;
        s.outerPresent = run.outerPresent;
        s.prefix = FIXEDTEXT::trimRight(INSTALL.projectCode);
        const std::vector<MenuItem> items = mainMenu(s);
        std::vector<std::string> texts;
        for (const MenuItem& i : items) texts.push_back(i.text);
        // The preset is the second row: code 2 when duplicates can be checked, else code 5. Rows
        // 2, 5, 6 and 8 are offered in any state, so texts is not empty.
        const int32_t chosen = GETSELCT(en ? "Select action:" : "Was soll getan werden?", texts,
                                        static_cast<int32_t>(texts.size()), texts.size() > 1 ? texts[1] : texts[0]);
        if (chosen < 1 || chosen > static_cast<int32_t>(items.size())) {
            request.leave = true;
            return;
        }
        const int32_t code = items[static_cast<size_t>(chosen - 1)].code;
        if (code == 1) {
            request.duplicates = true;
            return;
        }
        if (code >= 2 && code <= 7) {
            ActionEnd end = ActionEnd::Menu;
            pointAction(run, code, end, status);
            if (status > 0) return;
            // Menu shows the menu again and Leave gives up the table; any other end returns
            // without a leave request, and ORVANTIE reloads the table.
            if (end == ActionEnd::Leave) request.leave = true;
            if (end != ActionEnd::Menu) return;
            continue;
        }
        if (code == 8) {
            bool restart = false;
            if (!triangulate(run, arguments, restart, status)) {
                CATERR("orvantiu");
                return;
            }
            if (restart) return;
            if (REQUESTS.tool || REQUESTS.project || REQUESTS.exit) {
                request.leave = true;
                return;
            }
            continue;
        }
        if (code > 8) {
            if (!run.shifted) {
                std::vector<SortRecord> work(static_cast<size_t>(run.np));
                GEOIPOLS(run.x, run.y, work, run.np, status);
                if (status > 0) {
                    CATERR("orvantiu");
                    return;
                }
                run.shifted = true;
            }
            // A separate copy of code: loadTriangulation turns it into 8 when a new triangulation
            // is needed. After that triangulation the menu comes back, and the user chooses the
            // action again.
            int32_t chosen = code;
            loadTriangulation(run, chosen, status);
            if (status > 0) return;
            if (chosen == 8) {
                bool restart = false;
                if (!triangulate(run, arguments, restart, status)) {
                    CATERR("orvantiu");
                    return;
                }
                if (restart) return;
                continue;
            }
        }
        if (surfaceAction(run, arguments, code, request, status)) {
            if (status > 0) {
                CATERR("orvantiu");
                return;
            }
            if (request.leave) return;
            continue;
        }
        DAFFIRM(en ? "This action is not available yet." : "Diese Aktion ist noch nicht verf\xFCgbar.", 1);
    }
}

void ORVANTIE(const ToolArguments& arguments, int32_t& status) {
    status = 0;
    std::string geodbs;
    if (!folderOf("geodbs", geodbs, status)) {
        CATERR("orvantie");
        return;
    }
    const bool given = !FIXEDTEXT::trimRight(arguments.file).empty();
    std::string path = FIXEDTEXT::trimRight(arguments.file);
    for (;;) {
        if (!given) {
            chooseTable(geodbs, "d*", path, "orvantie", status);
            if (status != 0 || path.empty()) return;
        }
        MeasuredRun run;
        run.path = path;
        // The pages of the table's maps, sections and triangles are drawn
        // from work layers in the temporary folder: their file lines and
        // the window's title name the table the user opened (below the
        // project's folder from there, "./talveron/example/data/...").
        struct ShownTable {
            // Keeps the old name and puts it back when the table's turn ends, whichever return or
            // break leads out. A table below the current folder is shown relative to it: in /work,
            // /work/data/d1.dbf becomes ./data/d1.dbf.
            explicit ShownTable(const std::string& table) : before(DRAW.shownFileName) {
                std::error_code ec;
                const std::string here = std::filesystem::current_path(ec).string() + "/";
                DRAW.shownFileName = !ec && table.starts_with(here) ? "./" + table.substr(here.size()) : table;
            }
            ~ShownTable() { DRAW.shownFileName = before; }
            std::string before;
        } shown(path);
        const size_t slash = path.find_last_of("/\\");
        std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        // Cuts four characters for the extension: "dwells.dbf" becomes "dwells"; a name of four
        // characters or fewer stays whole.
        run.dataSet = base.size() > 4 ? base.substr(0, base.size() - 4) : base;
        int32_t nrec = 0;
        if (!recordCount(path, nrec, "orvantie", status)) return;
        // The spare entries take the support points: 500 records give room for 100500 points,
        // 2000000 records for 2200000.
        run.capacity = nrec + std::max(nrec / 10, 100000);
        for (;;) {
            RunRequest request;
            ORVANTIU(run, arguments, request, status);
            if (status > 0) {
                CATERR("orvantie");
                return;
            }
            if (REQUESTS.tool || REQUESTS.project || REQUESTS.exit) break;
            if (request.duplicates) {
                // The user marks the duplicates group by group in the
                // dialogue, or the search marks them by its rules.
                if (DAFFIRM(english() ? "Do you want to delete doublets in dialogue"
                                      : "Wollen Sie die Duplikate im Dialog markieren",
                            2)) {
                    DuplicatePoints points;
                    GEODOUBD(path, points, run.capacity, status);
                } else {
                    TLVDOUBL(path, status);
                }
                if (status > 0) {
                    CATERR("orvantie");
                    return;
                }
                // The table is loaded again, since the marks are set in the file and not in run.
                continue;
            }
            if (request.leave) break;
        }
        // A table given by the caller is handled once; a chosen one leads back to the file
        // selector with an empty path.
        if (given || REQUESTS.project || REQUESTS.exit) return;
        path.clear();
    }
}

}  // namespace TLV
