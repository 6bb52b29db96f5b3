// The masks that select what the output writes: the boundary conditions of
// the boundary hydrograph text table ("#amaske") and of the boundary graphs
// ("#gmaske"), the contour jobs per output time ("#imaske") and the graphs
// of observation wells, groups and balances ("#mmaske").
//
// Every mask reader follows the common reader pattern (subinp_reader.h):
// its result is prepared for the table's records once the table is open, a
// row with a warning is not taken, and the reader closes with -1 after
// warnings or rejected records.
//
// Boundary conditions are named by their 12-character key: the first three
// characters of the condition's name, the code character of its magnifier
// (" " for the main grid), and column, row and layer right-aligned in 3, 3
// and 2 columns (asterisks for a number that does not fit).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "contour_jobs.h"
#include "foundation/contours/contour_job_check.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/project_fields.h"
#include "dummy_wells.h"
#include "subinp_boundary.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "graph_masks.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "input_walk.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/storage.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"

namespace {

// The boundary masks: the name of what they select, its cell (0 for any),
// what the table adds, com.
// (The cell may be left out: blank and 0 stand for every grid and any
// column, row or layer.)
constexpr auto kBoundaryCell = std::to_array<FieldRequest>({{"name", kFieldText, true},
                                                            {"lupe", kFieldText, false},
                                                            {"is", kFieldInteger, false},
                                                            {"jz", kFieldInteger, false},
                                                            {"mg", kFieldInteger, false}});
constexpr auto kComField = std::to_array<FieldRequest>({{"com", kFieldText, false}});
constexpr INPUTFIELDS::List kAreaMaskFields{TABLEFIELDS::join(kBoundaryCell, kComField)};
constexpr INPUTFIELDS::List kGraphMaskFields{TABLEFIELDS::join(
    TABLEFIELDS::join(kBoundaryCell,
                      std::to_array<FieldRequest>({{"dateiname", kFieldText, true}, {"typ", kFieldInteger, true}})),
    kComField)};
// The cell's fields have the same slots in both.
constexpr int32_t kName = kAreaMaskFields.slot("name"), kLupe = kAreaMaskFields.slot("lupe"),
                  kIs = kAreaMaskFields.slot("is"), kJz = kAreaMaskFields.slot("jz"), kMg = kAreaMaskFields.slot("mg"),
                  kGraphFile = kGraphMaskFields.slot("dateiname"), kGraphKind = kGraphMaskFields.slot("typ");
static_assert(kGraphMaskFields.slot("mg") == kMg);
// The contour jobs: the map's time and settings, com.
constexpr auto kContourFields = INPUTFIELDS::timedList(TABLEFIELDS::join(TABLEFIELDS::kMapSettings, kComField));
constexpr int32_t kMapLayer = kContourFields.slot("mgwl"), kMapTheme = kContourFields.slot("isothema"),
                  kXmin = kContourFields.slot("xmin"), kXmax = kContourFields.slot("xmax"),
                  kYmin = kContourFields.slot("ymin"), kYmax = kContourFields.slot("ymax"),
                  kHmin = kContourFields.slot("hmin"), kHmax = kContourFields.slot("hmax"),
                  kStep = kContourFields.slot("dh"), kGrd = kContourFields.slot("grd"), kLin = kContourFields.slot("lin"),
                  kTlv = kContourFields.slot("tlv"), kShp = kContourFields.slot("shp"),
                  kCaption = kContourFields.slot("caption"), kResult = kContourFields.slot("result"),
                  kMapFile = kContourFields.slot("fname");
// The observation graphs: the well's, group's or balance's name, the graph
// file, its kind, the discharge switch, a switch per component, the layer's
// output switch, com.
constexpr INPUTFIELDS::List kObservationGraphFields{std::to_array<FieldRequest>(
    {{"name", kFieldText, true},      {"dateiname", kFieldText, false}, {"typ", kFieldInteger, true},
     {"hq", kFieldInteger, false},    {"mig1", kFieldInteger, false},   {"mig2", kFieldInteger, false},
     {"mig3", kFieldInteger, false},  {"mig4", kFieldInteger, false},   {"mig5", kFieldInteger, false},
     {"mig6", kFieldInteger, false},  {"mig7", kFieldInteger, false},   {"mig8", kFieldInteger, false},
     {"mig9", kFieldInteger, false},  {"mig10", kFieldInteger, false},  {"mig11", kFieldInteger, false},
     {"mig12", kFieldInteger, false}, {"mig13", kFieldInteger, false},  {"mig14", kFieldInteger, false},
     {"mig15", kFieldInteger, false}, {"mgout", kFieldInteger, false},  {"com", kFieldText, false}})};
constexpr int32_t kGraphName = kObservationGraphFields.slot("name"),
                  kGraphFileName = kObservationGraphFields.slot("dateiname"),
                  kGraphType = kObservationGraphFields.slot("typ"), kGraphHq = kObservationGraphFields.slot("hq"),
                  kGraphLayer = kObservationGraphFields.slot("mgout");
static_assert(kMaxComponents == 15);
constexpr std::array<int32_t, kMaxComponents> kGraphComponents{
    kObservationGraphFields.slot("mig1"),  kObservationGraphFields.slot("mig2"),
    kObservationGraphFields.slot("mig3"),  kObservationGraphFields.slot("mig4"),
    kObservationGraphFields.slot("mig5"),  kObservationGraphFields.slot("mig6"),
    kObservationGraphFields.slot("mig7"),  kObservationGraphFields.slot("mig8"),
    kObservationGraphFields.slot("mig9"),  kObservationGraphFields.slot("mig10"),
    kObservationGraphFields.slot("mig11"), kObservationGraphFields.slot("mig12"),
    kObservationGraphFields.slot("mig13"), kObservationGraphFields.slot("mig14"),
    kObservationGraphFields.slot("mig15")};

// The graph kinds of both graph masks (heads, flows, both; well, group,
// balance) and the codes of a switch.
constexpr int32_t kGraphKinds[] = {0, 1, 2};
constexpr int32_t kSwitchCodes[] = {0, 1};

const std::string& text(int32_t slot) {
    return DBASE::REQUEST[static_cast<size_t>(slot)].textValue;
}
int32_t integer(int32_t slot) {
    return DBASE::REQUEST[static_cast<size_t>(slot)].intValue;
}
float real(int32_t slot) {
    return static_cast<float>(DBASE::REQUEST[static_cast<size_t>(slot)].realValue);
}

// Column, row and layer in the key's columns 5 to 12, as the boundary
// names have them (a 0 stays "  0", " 0": any number).
std::string cellColumns(int32_t is, int32_t jz, int32_t mg) {
    return CELLKEY::cell(is, jz, mg);
}

// A graph file name: slashes and backslashes become underscores.
std::string graphFile(std::string_view name, size_t width) {
    std::string file = FIXEDTEXT::fit(name, width);
    REPLCHAR('/', '_', file);
    REPLCHAR('\\', '_', file);
    return file;
}

// Reads the magnifier designation of the row; false after INPUT 570 (the row
// is not taken).
bool rowMagnifierCode(InputTable& t, char& code, int32_t& status) {
    int32_t magnifier = 0;
    int32_t parsed = 0;
    code = ' ';
    GEOLUPRD(text(kLupe), magnifier, code, parsed);
    if (parsed == 0) return true;
    INPWAR(570, CatValues(), "lupe", status);
    t.warned = true;
    return false;
}

// A boundary mask row names something: a name (INPUT 540 when blank) and,
// for a magnifier of the model (the main grid for a blank designation, or
// with allMagnifiers the largest of all grids), column, row and layer within
// its grid, 0 standing for any (INPUT 3040). False when the row is not to be
// taken.
bool boundaryRowNamesSomething(InputTable& t, bool allMagnifiers, int32_t& status) {
    if (FIXEDTEXT::isBlank(text(kName))) {
        INPWAR(540, CatValues(), "name", status);
        t.warned = true;
        return false;
    }
    int32_t magnifier = 0, parsed = 0;
    char code = ' ';
    const bool every = allMagnifiers && FIXEDTEXT::isBlank(text(kLupe));
    if (!FIXEDTEXT::isBlank(text(kLupe))) {
        GEOLUPRD(text(kLupe), magnifier, code, parsed);
        if (parsed != 0) return true;  // the designation's own warning follows
    }
    int32_t m = 0, n = 0, l = 0;
    gridSize(magnifier, m, n, l);
    for (int32_t k = 1; every && k <= std::min(MAGNIFIERS.count, kMagnifierRecords); ++k) {
        int32_t mk = 0, nk = 0, lk = 0;
        gridSize(k, mk, nk, lk);
        m = std::max(m, mk);
        n = std::max(n, nk);
        l = std::max(l, lk);
    }
    if (m <= 0 || n <= 0 || l <= 0) return true;  // a grid not known here
    if (VALUEINRANGE("is", integer(kIs), {0.0, static_cast<double>(m)}, status) &&
        VALUEINRANGE("jz", integer(kJz), {0.0, static_cast<double>(n)}, status) &&
        VALUEINRANGE("mg", integer(kMg), {0.0, static_cast<double>(l)}, status))
        return true;
    t.warned = true;
    return false;
}

// Reports an allocation that cannot be made because the mask is allocated
// already, as the run time does.
void alreadyAllocated(std::string_view name, int32_t& status) {
    ERRORLOGMOD::OUTMESS("Attempt to allocate an already allocated array: " + std::string(name));
    status = 4;
}

// A contour job's file name stays in the folder isoline of the output
// folder, where the job writes its maps (false after INPUT 3049), and holds
// no control character, which no map's name can hold (false after INPUT
// 3057, the name shown with "?" for each).
bool contourFileStays(const std::string& file, int32_t& status) {
    const std::string name = FIXEDTEXT::trimRight(file);
    const auto control = std::find_if(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (control != name.end()) {
        std::string shown = name;
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F) c = '?';
        INPWAR(3057, CatValues().a("FNAME", 10).i(static_cast<unsigned char>(*control)).a(shown, 64), status);
        return false;
    }
    std::string folder;
    if (!LOGICALNAMEGIVEN("geoout", folder)) folder.clear();
    folder = FIXEDTEXT::trimRight(folder);
    if (!folder.empty() && folder.back() != INSTALL.pathSeparator) folder += INSTALL.pathSeparator;
    folder += "isoline";
    std::string path;
    if (nameStaysInFolder(folder, file, path)) return true;
    INPWAR(3049, CatValues().a("FNAME", 10).a(FIXEDTEXT::trimRight(file), 64), status);
    return false;
}

// A job that asks for no file but its shp switch: the job builds its map
// and writes none of it (the grid, the line graphics file and the graphic
// file come with grd, lin and tlv; the engine writes no shapefile). Noted
// (INPUT 3457) at the row with shp on that leaves the job so.
void noteMapWithoutFiles(const ContourJob& job, int32_t& status) {
    if (integer(kShp) <= 0 || job.grid > 0 || job.line > 0 || job.graphic > 0) return;
    INPWARGOESON(3457, CatValues().a("SHP", 10), "shp", status);
}

// The values of a contour job's row in their ranges (INPUT 3040 for the
// first that is not), by the rule the tool box's map series shares: the
// layer one of the model's (0: a theme map, of a theme from 1 on), a window
// inside what a grid can be with its minimum below its maximum, the levels
// finite with the lowest below the highest and a step that gives at most
// 10,000 levels between them. A 0 stands for a value not given.
bool contourRowInRange(int32_t& status) {
    // The fields as the table holds them, as the tool box's map series
    // hands them to the check.
    const auto value = [](int32_t slot) { return DBASE::REQUEST[static_cast<size_t>(slot)].realValue; };
    CONTOURJOB::Row row;
    row.layer = integer(kMapLayer);
    row.theme = integer(kMapTheme);
    row.xMin = value(kXmin);
    row.xMax = value(kXmax);
    row.yMin = value(kYmin);
    row.yMax = value(kYmax);
    row.lowest = value(kHmin);
    row.highest = value(kHmax);
    row.step = value(kStep);
    CONTOURJOB::Fault fault;
    if (CONTOURJOB::rowInRange(row, MODEL_SPOOL.l, fault)) return true;
    REFUSEVALUE(fault.field, fault.value, fault.range, status);
    // A step refused for the levels it would give between the lowest and
    // the highest level (a highest level as far as 1e13 with a step of
    // 0.5) says so: the cause is the span as much as the step.
    if (std::string_view(fault.field) == "dh" && row.step > 0.0 && row.highest > row.lowest &&
        row.step < (row.highest - row.lowest) / CONTOURJOB::kMostLevels) {
        const std::string low = REFUSEDVALUETEXT(row.lowest), high = REFUSEDVALUETEXT(row.highest),
                          step = REFUSEDVALUETEXT(row.step);
        const double levels = (row.highest - row.lowest) / row.step;
        char text[200];
        if (INSTALL.language == 1)
            std::snprintf(text, sizeof text,
                          " HMIN %s to HMAX %s by DH %s would give %.6g levels; a map takes at most 10000.",
                          low.c_str(), high.c_str(), step.c_str(), levels);
        else
            std::snprintf(text, sizeof text,
                          " HMIN %s bis HMAX %s mit DH %s g\xE4" "be %.6g Linien; eine Karte nimmt h\xF6" "chstens 10000.",
                          low.c_str(), high.c_str(), step.c_str(), levels);
        INPWARLINE(text);
    }
    return false;
}

}  // namespace

void READAMAS(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    InputTable t = tableOfEntry("readamas", entry);
    INPUTFIELDS::request(t, kAreaMaskFields);
    int32_t index = 0;
    READTABLE(
        t,
        [&](int32_t& s) {
            // Elements of rows not taken stay blank, which selects no
            // boundary condition.
            MEMDEF(ARR::amaske, MEMORYMOD::kCharacter, 12, t.records, 0, 0, 0, index, s);
            if (s <= 0) MEMWTC(index, std::string(static_cast<size_t>(12) * t.records, ' '), s);
        },
        [&](int32_t i, int32_t& s) {
            // A blank designation (character 31) stands for every magnifier.
            char code = '\x1F';
            if (!boundaryRowNamesSomething(t, true, s)) return;
            if (!FIXEDTEXT::isBlank(text(kLupe)) && !rowMagnifierCode(t, code, s)) return;
            const std::string key =
                FIXEDTEXT::fit(text(kName), 3) + code + cellColumns(integer(kIs), integer(kJz), integer(kMg));
            MEMWC1(index, key, i, i, s);
        },
        status);
    if (status > 0) return;
    status = READERSTATUS(t);
}

void READGMAS(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    InputTable t = tableOfEntry("readgmas", entry);
    INPUTFIELDS::request(t, kGraphMaskFields);
    std::vector<BoundaryGraphEntry> entries;
    READTABLE(
        t,
        [&](int32_t& s) { storageGranted("", s, [&] { entries.reserve(static_cast<size_t>(t.records)); }); },
        [&](int32_t, int32_t& s) {
            char code = ' ';
            if (!boundaryRowNamesSomething(t, false, s)) return;
            if (!rowMagnifierCode(t, code, s)) return;
            BoundaryGraphEntry e;
            const std::string name = FIXEDTEXT::fit(text(kName), 3);
            const int32_t is = integer(kIs);
            if (is < 1) {
                e.key = name + std::string(9, ' ');
            } else {
                e.key = name + code + cellColumns(is, integer(kJz), integer(kMg));
                if (e.key.compare(7, 3, "  0") == 0) e.key.replace(7, 3, "   ");
                if (e.key.compare(10, 2, " 0") == 0) e.key.replace(10, 2, "  ");
            }
            e.file = graphFile(text(kGraphFile), 16);
            e.kind = integer(kGraphKind);
            // A kind outside them draws no graph; the row stays.
            if (!CODEINLIST("typ", e.kind, kGraphKinds, s) && s > 0) return;
            entries.push_back(std::move(e));
        },
        status);
    if (status > 0) return;
    GMASKE.allocated = true;
    GMASKE.entries = std::move(entries);
    status = READERSTATUS(t);
}

// ---------------------------------------------------------------------------

void READIMAS(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    InputTable t = tableOfEntry("readimas", entry);
    t.stream = true;
    INPUTFIELDS::request(t, kContourFields);
    // The first entry of each file name: the job that later rows of that
    // name join.
    HASH_TABLE_INSTRUCTION::HASH_TABLE jobs;
    READTABLE(
        t,
        [&](int32_t& s) {
            if (IMASKE.allocated) {
                alreadyAllocated("imaske", s);
                return;
            }
            if (!storageGranted("", s,
                                [&] { IMASKE.entries.assign(static_cast<size_t>(t.records), ContourJob{}); }))
                return;
            IMASKE.allocated = true;
            HASH_TABLE_INSTRUCTION::INITALIZE_HASH(jobs, t.records);
        },
        [&](int32_t i, int32_t& s) {
            std::string file = text(kMapFile);
            UNCAPSLK(file);
            const bool named = !FIXEDTEXT::isBlank(file);
            int32_t k = 0;
            bool missing = true;
            if (named) HASH_TABLE_INSTRUCTION::GET_STR_INT_HASH(jobs, file, k, &missing);
            float time = 0.0f;
            if (!FIELDTIME(kContourFields.timeSlot(), time, s)) {
                t.warned = true;
                return;
            }
            if ((named && !contourFileStays(file, s)) || !contourRowInRange(s)) {
                t.warned = true;
                return;
            }
            // A map after the end of the run is never drawn; the row stays.
            if (!TIMEINTHERUN(DBASE::REQUEST[static_cast<size_t>(kContourFields.timeSlot())].name, time, s) &&
                s > 0)
                return;
            if (missing) {
                ContourJob& job = IMASKE.entries[static_cast<size_t>(i - 1)];
                job.time = time;
                job.file = FIXEDTEXT::fit(file, 64);
                job.xMin = real(kXmin);
                job.xMax = real(kXmax);
                job.yMin = real(kYmin);
                job.yMax = real(kYmax);
                job.lowest = real(kHmin);
                job.highest = real(kHmax);
                job.step = real(kStep);
                job.grid = integer(kGrd);
                job.line = integer(kLin);
                job.graphic = integer(kTlv);
                job.shape = integer(kShp);
                job.caption = integer(kCaption);
                job.result = integer(kResult);
                job.layers.push_back(integer(kMapLayer));
                job.themes.push_back(integer(kMapTheme));
                if (named) HASH_TABLE_INSTRUCTION::SET_STR_INT_HASH(jobs, file, i);
                noteMapWithoutFiles(job, s);
                return;
            }
            ContourJob& job = IMASKE.entries[static_cast<size_t>(k - 1)];
            if (time != job.time) {
                INPWAR(1360, CatValues(), s);
                if (s <= 0) s = 4;
                return;
            }
            const auto lower = [](float& value, float row) {
                if (row != 0.0f && row < value) value = row;
            };
            lower(job.xMin, real(kXmin));
            lower(job.yMin, real(kYmin));
            lower(job.lowest, real(kHmin));
            lower(job.step, real(kStep));
            job.xMax = std::max(job.xMax, real(kXmax));
            job.yMax = std::max(job.yMax, real(kYmax));
            job.highest = std::max(job.highest, real(kHmax));
            job.grid = std::max(job.grid, integer(kGrd));
            job.line = std::max(job.line, integer(kLin));
            job.graphic = std::max(job.graphic, integer(kTlv));
            job.shape = std::max(job.shape, integer(kShp));
            job.caption = std::max(job.caption, integer(kCaption));
            job.result = std::max(job.result, integer(kResult));
            job.layers.push_back(integer(kMapLayer));
            job.themes.push_back(integer(kMapTheme));
            noteMapWithoutFiles(job, s);
        },
        status);
    if (status > 0) return;
    status = READERSTATUS(t);
}

// ---------------------------------------------------------------------------

namespace {

// Names the observation-well rows of the mask whose well the well table does
// not define (and that is not an ignored well): a header line before the
// first, INPUT 920 for each with the place of its row (records holds the
// record of each entry of the mask's table). The rows stay in the mask.
void checkGraphWells(std::string_view table, const std::vector<int32_t>& records) {
    if (!MESSSTELLEN::MESSORT.allocated) return;
    HASH_TABLE_INSTRUCTION::HASH_TABLE known;
    HASH_TABLE_INSTRUCTION::INITALIZE_HASH(known, MESSSTELLEN::nmess);
    int32_t j = 0;
    for (const MESSSTELLEN::T_MESSORT& w : MESSSTELLEN::MESSORT.record) {
        ++j;
        if (!FIXEDTEXT::isBlank(w.name) && !HASH_TABLE_INSTRUCTION::HAS_KEY_HASH_STR(known, w.name))
            HASH_TABLE_INSTRUCTION::SET_STR_INT_HASH(known, w.name, j);
    }
    bool header = false;
    for (size_t at = 0; at < MMASKE.entries.size(); ++at) {
        const ObservationGraphEntry& e = MMASKE.entries[at];
        if (e.kind != 0 || HASH_TABLE_INSTRUCTION::HAS_KEY_HASH_STR(known, e.name)) continue;
        if (HASH_TABLE_INSTRUCTION::DIM_HASH(DUMMY_WELLS) > 0 &&
            HASH_TABLE_INSTRUCTION::HAS_KEY_HASH_STR(DUMMY_WELLS, e.name))
            continue;
        if (!header) {
            ERRORLOGMOD::OUTMESS("");
            ERRORLOGMOD::OUTMESS(INSTALL.language == 1 ? "Warnings when reading mmas.dbf"
                                                       : "Warnungen beim Einlesen der mmas.dbf");
            header = true;
        }
        int32_t ignored = 0;
        CATMESS("INPUT", 920, CatValues().a(e.name, 16), ignored);
        ERRORLOGMOD::OUTMESS(OBSERVATIONWELLLINE());
        if (at < records.size()) ERRORLOGMOD::OUTMESS(placeLineOf(table, records[at], "name"));
    }
    HASH_TABLE_INSTRUCTION::DESTROY_HASH(known);
}

}  // namespace

void READMMAS(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    InputTable t = tableOfEntry("readmmas", entry);
    t.stream = true;
    INPUTFIELDS::request(t, kObservationGraphFields);
    const int32_t components = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    std::vector<ObservationGraphEntry> entries;
    std::vector<int32_t> records;  // the record of each entry
    READTABLE(
        t,
        [&](int32_t& s) { storageGranted("", s, [&] { entries.reserve(static_cast<size_t>(t.records)); }); },
        [&](int32_t record, int32_t& s) {
            // A row without a name names no well, group or balance.
            if (FIXEDTEXT::isBlank(text(kGraphName))) {
                INPWAR(540, CatValues(), "name", s);
                t.warned = true;
                return;
            }
            ObservationGraphEntry e;
            e.name = FIXEDTEXT::fit(text(kGraphName), 16);
            e.file = graphFile(FIXEDTEXT::isBlank(text(kGraphFileName)) ? e.name : text(kGraphFileName), 100);
            e.kind = integer(kGraphType);
            e.hq = integer(kGraphHq);
            // A kind or a switch outside its codes draws nothing by it; the
            // row stays.
            if (!CODEINLIST("typ", e.kind, kGraphKinds, s) && s > 0) return;
            for (int32_t k = 1; k <= components; ++k) {
                const int32_t slot = kGraphComponents[static_cast<size_t>(k - 1)];
                e.components[static_cast<size_t>(k - 1)] = integer(slot);
                if (!CODEINLIST(DBASE::REQUEST[static_cast<size_t>(slot)].name, integer(slot), kSwitchCodes, s) &&
                    s > 0)
                    return;
            }
            e.mgout = e.kind == 0 ? integer(kGraphLayer) : 0;
            entries.push_back(std::move(e));
            records.push_back(record);
        },
        status);
    if (status > 0) return;
    MMASKE.allocated = true;
    MMASKE.entries = std::move(entries);
    checkGraphWells(FIXEDTEXT::trimRight(t.name), records);
    status = READERSTATUS(t);
}
