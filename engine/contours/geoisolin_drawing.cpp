// The drawing step of a contour job: the levels with their colours and
// line codes (from the range, the topic or the level files), the frame, the
// iso-areas, the contour lines, the arrows, the overlays and the faults.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/input/contour_jobs.h"
#include "foundation/contours/contour_levels.h"
#include "foundation/contours/contour_nodes.h"
#include "contour_options.h"
#include "contour_services.h"
#include "contour_state.h"
#include "contour_steps.h"
#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "isolines.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/routine.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace {

namespace fs = std::filesystem;

// The segment arrays for x and y take two entries per segment, 1,024,000 in each array.
constexpr int32_t kSegments = 512000;

// Shows a message about a file. Numbers 40 and 50 leave the status as CATMESS set it; any other
// number ends with a positive status, so callers can return right after it and count as failed.
void pathMessage(int32_t number, std::string_view file, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::trimRight(file), 64);
    CATMESS("GEOISOL", number, v, status);
    if (number != 40 && number != 50 && status <= 0) status = 4;
}

// A map that shows no contour line says why (an information: the map is
// written as asked): no value of the field, one value everywhere, or no
// level between its lowest and highest value.
void noLineNote(const ContourJobData& job, const LevelTables& tables) {
    using CONTOURLEVELS::NoLine;
    float lowest = 0.0f, highest = 0.0f;
    const size_t nodes = static_cast<size_t>(job.nx) * static_cast<size_t>(job.ny);
    // Only the first nx * ny entries of nodeValues belong to the grid.
    const NoLine why =
        CONTOURLEVELS::whyNoLine(std::span<const float>(job.nodeValues).first(nodes), tables.levels, lowest, highest);
    if (why == NoLine::None) return;
    CatValues v;
    // The values handed over must fit the message: none for 671, the single value for 672, lowest
    // and highest for 673. The path comes last in all three.
    if (why == NoLine::OneValue) v.r(lowest);
    if (why == NoLine::NoLevelWithin) v.r(lowest).r(highest);
    v.a(shortenedPath(FIXEDTEXT::trimRight(job.outputName)), 64);
    // The note has a status of its own, so it cannot turn a good map into a failed one.
    int32_t note = 0;
    CATMESS("GEOISOL", why == NoLine::NoValue ? 671 : why == NoLine::OneValue ? 672 : 673, v, note);
}

// The folder "isoline" of the output folder, with a trailing separator.
bool isolineFolder(std::string& folder, int32_t& status) {
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    // Any status other than 0 counts as failure here, a negative one too.
    if (status != 0) return false;
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    // Avoids a doubled separator: "out/" and "out" both give "out/isoline/".
    if (!folder.empty() && folder.back() == separator) folder.pop_back();
    folder += separator;
    folder += "isoline";
    folder += separator;
    return true;
}

// Whether the file exists; false with message 20 (status positive) when
// the inquiry itself fails.
bool exists(const std::string& file, bool& there, int32_t& status) {
    // The form with an error code does not throw. A file that is simply missing is no error: there
    // is false and the function returns true.
    std::error_code ec;
    there = fs::exists(file, ec);
    if (!ec) return true;
    pathMessage(20, file, status);
    return false;
}

}  // namespace

// Reads a list of numbers from a text file. On entry count is the most the caller takes, on return
// the number delivered. Short lists stay in CONTOUR_STATE under their file name, so the many maps
// of a run do not read the same file again.
void ISORD(std::string_view file, std::span<float> numbers, int32_t& count, int32_t& status) {
    status = 0;
    // A negative count becomes 0, and the count can never exceed the room in numbers.
    const size_t capacity = static_cast<size_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(numbers.size())));
    count = 0;
    const std::string name(file);
    ContourState& s = CONTOUR_STATE;
    // A kept list is served without a look at the disk, so a change made to the file after the
    // first reading is not seen while its slot lasts. Names are compared as passed, trailing
    // blanks included.
    for (const NumberListSlot& slot : s.numberLists) {
        if (!slot.name.empty() && slot.name == name) {
            const size_t n = std::min(capacity, slot.numbers.size());
            std::copy_n(slot.numbers.begin(), n, numbers.begin());
            count = static_cast<int32_t>(n);
            return;
        }
    }
    const std::string path = FIXEDTEXT::trimRight(name);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        // A name that does not exist yet is created empty.
        std::ofstream create(path, std::ios::binary);
        if (!create) return pathMessage(30, path, status);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return pathMessage(30, path, status);
    std::string line;
    size_t n = 0;
    while (n < capacity && UNITS::readLine(f, line)) {
        // Only the first 72 characters of a line are read; anything behind them is ignored.
        line.resize(std::min<size_t>(line.size(), 72));
        for (char& c : line)
            if (c == '\t') c = ' ';
        if (const size_t cr = line.find('\r'); cr != std::string::npos) line[cr] = ' ';
        if (const size_t nul = line.find('\0'); nul != std::string::npos) line[nul] = ' ';
        // The loop relies on GEOREA taking the text it has read off the line; it ends when only
        // blanks are left. An entry that is no number is passed over without a message.
        while (n < capacity && !FIXEDTEXT::trimRight(line).empty()) {
            float v = 0.0f;
            int32_t error = 0;
            GEOREA(line, v, error);
            if (error == 0) numbers[n++] = v;
        }
    }
    if (std::fclose(f) != 0) return pathMessage(30, path, status);
    count = static_cast<int32_t>(n);
    // Longer lists are not kept and are read from the file at each call.
    if (n <= 500) {
        // The search stops at the last slot even when that is taken, so with a full table the last
        // slot is overwritten and the others stay.
        size_t free = 0;
        while (free < s.numberLists.size() - 1 && !s.numberLists[free].name.empty()) ++free;
        s.numberLists[free].name = name;
        s.numberLists[free].numbers.assign(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(n));
    }
}

// Fills the tables for one map. Levels come from the level file if there is one, otherwise from
// the range; colour zones and line types come from files of the same name, otherwise from the
// defaults passed in. lowest, highest and step are references, and GEOSCA may change them for the
// caller.
void GETWERT(float& lowest, float& highest, float& step, int32_t defaultColour, int32_t widthIndex,
             LevelTables& tables, int32_t levelFileNumber, int32_t& status) {
    status = 0;
    tables = LevelTables{};
    auto fail = [&] {
        if (status <= 0) status = 4;
    };
    // A step is worked out only when none is given and the range has some width; 0 to 0 stands for
    // no range at all.
    if (step == 0.0f && !(lowest == 0.0f && highest == 0.0f) && lowest != highest) GEOSCA(lowest, highest, step);
    // The level file: <m4><NN>.lvl, else <model>.lvl.
    std::string folder;
    if (!isolineFolder(folder, status)) return fail();
    std::string model = FIXEDTEXT::trimRight(MODEL_SPOOL.modelName);
    UNCAPSLK(model);
    // Two digits are needed in the name: 7 gives "07", and a number outside 0 to 99 gives "**".
    // For model "demo1" and number 7 the files tried are demo07.lvl, then demo1.lvl.
    std::string digits = levelFileNumber >= 0 && levelFileNumber <= 99 ? std::to_string(levelFileNumber) : "**";
    if (digits.size() < 2) digits = "0" + digits;
    std::string levelFile = folder + FIXEDTEXT::trimRight(model.substr(0, 4)) + digits + ".lvl";
    bool there = false;
    if (!exists(levelFile, there, status)) return fail();
    if (!there) {
        levelFile = folder + model + ".lvl";
        if (!exists(levelFile, there, status)) return fail();
    }
    std::array<float, 1000> numbers{};
    if (there) {
        // At most 500 levels are taken, although the buffer holds 1000 numbers: the zone and type
        // files below use it for 500 pairs.
        int32_t count = 500;
        ISORD(levelFile, numbers, count, status);
        if (status > 0) return fail();
        tables.levels.assign(numbers.begin(), numbers.begin() + count);
    } else if (lowest == 0.0f && highest == 0.0f) {
        // The early return leaves zones and line types empty; ISOLINE skips the map on this flag
        // and does not use them.
        tables.noLevel = true;
        return;
    } else if (lowest == highest || step == 0.0f) {
        // A range without width, or one still without a step, gives a single level at its lowest
        // value.
        tables.levels.push_back(lowest);
    } else {
        bool enlarged = false;
        tables.noLevel = CONTOURLEVELS::rangeLevels(lowest, highest, step, tables.levels, enlarged) == 0;
    }
    // Colour zones and line types of the same name.
    const std::string zoneFile = CONTOUR::replaceEnd(levelFile, "czn"), typeFile = CONTOUR::replaceEnd(levelFile, "ltp");
    bool zonesThere = false, typesThere = false;
    if (!exists(zoneFile, zonesThere, status) || !exists(typeFile, typesThere, status)) return fail();
    int32_t count = 0;
    if (zonesThere) {
        count = 1000;
        ISORD(zoneFile, numbers, count, status);
        if (status > 0) return fail();
    }
    if (count >= 2) {
        // Pairs of level and colour. An odd number at the end is dropped: five numbers give two
        // pairs.
        for (int32_t k = 0; k + 1 < count; k += 2) tables.colourZones.push_back({numbers[static_cast<size_t>(k)],
                                                                                numbers[static_cast<size_t>(k) + 1]});
    } else if (!tables.levels.empty()) {
        // Without a zone file a single zone starts at the first level and carries the default
        // colour.
        tables.colourZones.push_back({tables.levels.front(), static_cast<float>(defaultColour)});
    }
    count = 0;
    if (typesThere) {
        count = 1000;
        ISORD(typeFile, numbers, count, status);
        if (status > 0) return fail();
    }
    if (count >= 2) {
        for (int32_t k = 0; k + 1 < count; k += 2) {
            float code = numbers[static_cast<size_t>(k) + 1];
            // A code below 10 is a bare line type and gets the width index added: type 2 with
            // width index 3 gives 23. A code of 10 or more already holds both and stays as
            // written.
            if (code < 10.0f) code = static_cast<float>(widthIndex) + 10.0f * code;
            tables.lineTypes.push_back({numbers[static_cast<size_t>(k)], code});
        }
    } else {
        // The default is line type 1 in the same coding: width index 3 gives 13 for all levels.
        for (float level : tables.levels) tables.lineTypes.push_back({level, static_cast<float>(widthIndex + 10)});
    }
}

namespace {

// 8. The frame, from the window of the topic ("limits"), and the label of a
// map whose gap filling did not converge.
bool frameAndLabel(const std::string& combined, bool english, int32_t& status) {
    // GEOISOLIN stores this array before the job starts, in the order x minimum, x maximum, y
    // minimum, y maximum.
    std::array<double, 4> window{};
    MEMRDD(MEMNR(ARR::limits), window, status);
    if (status > 0) return false;
    // The window was stored from reals: narrowing gives them back exactly.
    const std::array<float, 4> limits = {static_cast<float>(window[0]), static_cast<float>(window[1]),
                                         static_cast<float>(window[2]), static_cast<float>(window[3])};
    {
        // Five points, as the closed outline of a rectangle needs.
        std::array<double, 5> x{}, y{};
        CONTOURLEVELS::frameCorners(limits[0], limits[1], limits[2], limits[3], x, y);
        ISOBLNWT(combined, 5, 1, CONTOUR::kMissing, 0, 0, 0, "i", x, y, status);
        if (status > 0) return false;
    }
    // A map whose gap filling did not converge says so at its top.
    if (!CONTOUR_NODES::lastFillConverged()) {
        const CONTOUR_NODES::NotConvergedLabel l =
            CONTOUR_NODES::notConvergedLabel(limits[0], limits[1], limits[2], limits[3], english);
        ISOBLNWT(combined, 2, 1, 1e38f, 2, 0, 3, l.text, l.x, l.y, status);
        if (status > 0) return false;
    }
    return true;
}

// Iso-areas: the scale file's zones filled on the raster of the grid.
bool isoAreas(const ContourJobData& job, const std::string& scaleFile, const std::string& combined, bool english,
              int32_t& status) {
    const std::span<const double> gx = job.gridX.first(static_cast<size_t>(job.nx));
    const std::span<const double> gy = job.gridY.first(static_cast<size_t>(job.ny));
    // Room for 100 zone records of four numbers.
    std::array<float, 400> zones{};
    int32_t count = 400;
    // A missing scale file is created empty by ISORD. The count is then 0, and ISOFAR fills
    // nothing because it needs two records.
    ISORD(scaleFile, zones, count, status);
    if (status > 0) return false;
    int32_t nx2 = 0, ny2 = 0;
    // The raster has a point about every 10 m: a grid 1000 m wide gives 1000 / 10 + 1.5, cut to
    // 101 points, which bound 100 cells.
    ISOGMX(gx.front(), gx.back(), gy.front(), gy.back(), nx2, ny2, 0, status);
    ISOBLNWT(combined, 0, 0, 0.0f, 0, 0, -1, CONTOURLEVELS::areasLayer(english, true), {}, {}, status);
    if (status > 0) return false;
    // Rounding down to a multiple of four keeps an incomplete last record out: 10 numbers count as
    // two records.
    ISOFAR(combined, gx, gy, job.nodeValues, nx2, ny2,
           std::span<const float>(zones.data(), 4 * static_cast<size_t>(count / 4)), status);
    return status <= 0;
}

// 9-11. Iso-areas below the contour lines, and the lines level by level.
bool contourLines(ContourJobData& job, const LevelTables& tables, TracingWork& work, const std::string& scaleFile,
                  const std::string& combined, bool english, int32_t& status) {
    ContourOptions& o = *job.options;
    if (o.drawAreas && !isoAreas(job, scaleFile, combined, english, status)) return false;
    const char* caption = english ? "Isoline construction" : "Isolinienkonstruktion";
    ISOBLNWT(combined, 0, 0, 0.0f, 0, 0, -1, CONTOURLEVELS::linesLayer(CONTOURLEVELS::kEngineRules, english), {}, {},
             status);
    if (status > 0) return false;
    GEOWORK(caption, 0.0f);
    bool firstLevel = true;
    // GEOISOLIN raises this flag before it starts the contour job; it has to be down before the
    // first level is traced.
    CONTOUR_STATE.tracingNewJob = false;
    const size_t count = tables.levels.size();
    for (size_t k = 0; k < count; ++k) {
        // Level and code are copies, so the tables stay unchanged whatever the tracing does with
        // them.
        float level = tables.levels[k];
        const int32_t colour = CONTOURLEVELS::levelColour(tables.colourZones, level);
        // The option is overwritten level by level and ends with the colour of the last one.
        // GETWERT has to take the default colour from it before this loop.
        o.lineColour = colour;
        int32_t code = CONTOURLEVELS::levelLineType(CONTOURLEVELS::kEngineRules, tables.lineTypes, level);
        ISOLINXY(job, 0, work, level, colour, code, firstLevel, status);
        if (status > 0) return false;
        GEOWORK(caption, 0.1f + 100.0f * static_cast<float>(k + 1) / static_cast<float>(count));
    }
    GEOWORK(caption, 100.0f);
    return true;
}

// 13. Flow arrows; 14. wells, boundary conditions, observation wells and
// rivers; 15. faults; 16. the layers gathered into the graphic block
// (needed for the graphic file only).
bool overlays(ContourJobData& job, bool heads, bool faultSwitch, const std::string& combined, int32_t& status) {
    const ContourOptions& o = *job.options;
    // Only head maps carry arrows, and a colour or kind of 0 switches them off.
    if (heads && o.arrowColour > 0 && o.velocityKind > 0) {
        // A single cell with a negative layer switches the whole job to marked cells: ISOARROW
        // then draws for those only.
        const bool marked =
            std::any_of(job.cells.begin(), job.cells.end(), [](const CellRecord& c) { return c.layer < 0; });
        auto vx = SUBBLDWORK::chunk<float>(static_cast<int64_t>(job.cells.size()));
        auto vy = SUBBLDWORK::chunk<float>(static_cast<int64_t>(job.cells.size()));
        // The check covers both chunks requested above and must come before their first use.
        if (!AREA::enoughSpace("GEOISOL", 10, status)) return false;
        ISOARROW(combined, job, vx, vy, o.arrowColour, o.velocityKind, o.arrowLength, o.arrowSpacing, marked, status);
        if (status > 0) return false;
    }
    AREABOPN("isopewi", status);
    if (status > 0) return false;
    // Overlays whose routines the program does not hold yet are left out.
    if (CONTOUR_SERVICES.wells != nullptr) CONTOUR_SERVICES.wells(job, status);
    // Rivers are left out on maps of other fields, and also when the wells have failed.
    if (status <= 0 && heads && CONTOUR_SERVICES.rivers != nullptr) CONTOUR_SERVICES.rivers(job, status);
    if (status > 0) return false;
    AREABCLS("isopewi", status);
    // The faults are drawn only after the block isopewi has closed without error.
    if (status <= 0) ISOSTOXYD(combined, faultSwitch, o.faultColour, status);
    if (status > 0) return false;
    // Reset before the return below, so a map without graphic file also leaves with a fill of 0.
    job.blockFill = 0;
    // GEOISOLIN takes blockX and blockY under this same condition. The two tests must stay alike,
    // or the spooling step would work on empty arrays.
    if (job.topic->graphic != 1) return true;
    auto x = SUBBLDWORK::chunk<double>(CONTOUR::kLinePoints);
    auto y = SUBBLDWORK::chunk<double>(CONTOUR::kLinePoints);
    if (!AREA::enoughSpace("GEOISOL", 10, status)) return false;
    if (CONTOUR_SERVICES.spool != nullptr) {
        CONTOUR_SERVICES.spool(job, combined, x, y, status);
    } else {
        // Only a warning: status is not touched, and the map counts as drawn without the graphic
        // block.
        CONTOUR::missingStep("isoblnsp");
    }
    return status <= 0;
}

}  // namespace

// Draws one gridded map: value range, levels, frame, areas and lines, then overlays. The job must
// arrive with topic, options, grid, node values and temporary folder filled in. Without lines and
// areas it returns early with status 0; without any level it sets job.skipped.
void ISOLINE(ContourJobData& job, bool heads, bool faultSwitch, int32_t& status) {
    status = 0;
    ContourOptions& o = *job.options;
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isoline");
    };
    const size_t nx = static_cast<size_t>(job.nx), ny = static_cast<size_t>(job.ny);
    // 1. The value range (nodes of a pit above its water take no part).
    for (size_t k = 0; k < nx * ny; ++k)
        if (job.nodeCodes[k] == CONTOUR::kPitAboveWater) job.nodeValues[k] = CONTOUR::kOutside;
    // The start values are the wrong way round on purpose: if no node has a value, low stays above
    // high, and the test of the range below recognises that.
    float low = 1e38f, high = -1e38f;
    CONTOURLEVELS::valueRange(std::span<const float>(job.nodeValues).first(nx * ny), low, high);
    // 2. What is drawn.
    if (!o.drawLines && !o.drawAreas) return;
    std::string folder;
    if (!isolineFolder(folder, status)) return fail();
    std::string model = FIXEDTEXT::trimRight(MODEL_SPOOL.modelName);
    UNCAPSLK(model);
    const std::string scaleFile = folder + model + ".czs";
    // Only a failed inquiry matters here. Whether the scale file exists is not used, since ISORD
    // creates a missing one.
    if (o.drawAreas) {
        bool there = false;
        if (!exists(scaleFile, there, status)) return fail();
    }
    // 3-6. The levels.
    LevelTables tables;
    if (o.drawLines) {
        // Without any node value the range is 0 to 0 unless the topic gives it.
        const bool range = low <= high;
        // A limit of 0 in the topic means "not given", and the two ends are replaced separately.
        // With 0 and 50 in the topic and a field from 12.3 to 47, the range is 12.3 to 50.
        float lowest = job.topic->lowest != 0.0f ? job.topic->lowest : (range ? low : 0.0f);
        float highest = job.topic->highest != 0.0f ? job.topic->highest : (range ? high : 0.0f);
        float step = job.topic->step;
        // The number of themes in the topic selects the numbered level file.
        GETWERT(lowest, highest, step, o.lineColour, o.lineWidthIndex, tables, static_cast<int32_t>(job.topic->themes.size()),
                status);
        if (status > 0) return fail();
        // This has to come before the work block is opened, because the return closes nothing.
        if (tables.noLevel) {
            // No level at all: the map is skipped, the run goes on.
            pathMessage(40, job.outputName, status);
            job.skipped = true;
            return;
        }
        noLineNote(job, tables);
    }
    // 7. The work block.
    AREABOPN("isolin", status);
    if (status > 0) return fail();
    // From here on failures must leave through closeFail, so that the block isolin is closed.
    // Closing uses its own status and cannot overwrite the error that led here.
    auto closeFail = [&] {
        int32_t closing = 0;
        AREABCLS("isolin", closing);
        fail();
    };
    TracingWork work;
    work.segmentX = SUBBLDWORK::chunk<int32_t>(2 * static_cast<int64_t>(kSegments));
    work.segmentY = SUBBLDWORK::chunk<int32_t>(2 * static_cast<int64_t>(kSegments));
    work.pointX = SUBBLDWORK::chunk<double>(CONTOUR::kLinePoints);
    work.pointY = SUBBLDWORK::chunk<double>(CONTOUR::kLinePoints);
    work.freeNodes = SUBBLDWORK::chunk<uint8_t>(static_cast<int64_t>(nx * ny));
    work.visited = SUBBLDWORK::chunk<uint8_t>(static_cast<int64_t>(nx * ny));
    // One check for all the chunks above; none of them may be used before it.
    if (!AREA::enoughSpace("GEOISOL", 10, status)) return closeFail();
    // 8. The frame.
    const std::string combined = job.tempFolder + INSTALL.pathSeparator + "jso.lin";
    const bool english = INSTALL.language == 1;
    if (!frameAndLabel(combined, english, status)) return closeFail();
    // 9-11. Iso-areas and contour lines.
    if (o.drawLines ? !contourLines(job, tables, work, scaleFile, combined, english, status)
                    : !isoAreas(job, scaleFile, combined, english, status))
        return closeFail();
    // 12. The combined layer file is complete.
    ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    if (status > 0) return closeFail();
    // 13-16. Flow arrows, wells and rivers, faults, the graphic block.
    if (!overlays(job, heads, faultSwitch, combined, status)) return closeFail();
    AREABCLS("isolin", status);
    if (status > 0) return fail();
    // Clears a negative status, so success is reported as exactly 0.
    status = 0;
}
