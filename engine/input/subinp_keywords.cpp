// The keywords of the control data set in the order in which the walk tests
// them, and the handlers that call the table readers.
//
// Every entry is tested against every row of the table: a handler that has
// run does not end the tests (the entry simply matches no later row) unless
// it ends the treatment of the entry (WALK.skipEntry). A keyword is compared
// as its first seven characters, blank-padded, so "#h" matches only an entry
// "#h" and not "#hextr"; an English twin or a short form is tested as the
// keyword it stands for (primaryKeyword). A keyword that no row names is
// either passed over, because the spool has taken it before the walk, or
// warned about: a row of the control data set is never ignored unseen.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "input_walk.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_handlers.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"

namespace {

using HANDLERS::current;

// The reader arguments of the current entry.
Folder data() {
    return MODEL_SPOOL.dataFolder;
}
Folder shared() {
    return MODEL_SPOOL.sharedFolder;
}

// Runs a reader of the common four arguments for the current entry.
void simple(void (*reader)(Folder, Folder, int32_t&, int32_t&), int32_t& status) {
    int32_t entry = WALK.entry;
    reader(data(), shared(), entry, status);
    readerFailed(status);
}

// Closes a reader's block; a failure of the reader stays the status.
void closeBlock(std::string_view name, int32_t& status) {
    int32_t closeStatus = 0;
    AREABCLS(name, closeStatus);
    if (status <= 0 && closeStatus > 0) status = closeStatus;
}

// The cell count m * n * l of the global grid, as a byte factor.
int64_t globalCells() {
    return std::max<int64_t>(gridCells(0), 1);
}

// The next entry has another keyword: the current one ends a run of entries.
bool lastOfRun() {
    const int32_t next = WALK.entry + 1;
    if (next > kSpoolSlots) return true;
    return SPOOL_TABLE[static_cast<size_t>(next)].key7() != current().key7();
}

// "#ne", "#ns", "#s0": the per-cell table, then after the last entry of a
// run the merge with the companion array for every grid.
void porosity(float defaultValue, const char* arrayName,
              void (*merge)(std::string_view, int32_t, int32_t, int32_t, std::span<float>, std::span<float>,
                            int32_t&),
              int32_t& status) {
    if (MODEL_SPOOL.pa00) return;
    int32_t entry = WALK.entry;
    READINDF(data(), shared(), entry, defaultValue, status);
    if (status > 0) return;
    if (status < 0) {
        WALK.warning = true;
        WALK.skipEntry = true;
        status = 0;
        return;
    }
    if (!lastOfRun()) return;
    for (int32_t k = 0; k <= MAGNIFIERS.count; ++k) {
        if (k > 0 && MAGNIFIERS.record[static_cast<size_t>(k)].lucode == 0) continue;
        int32_t m = 0;
        int32_t n = 0;
        int32_t l = 0;
        gridSize(k, m, n, l);
        const int64_t bytes = 4 * std::max<int64_t>(gridCells(k), 1);
        auto areas = OPENREADERBLOCK("readindn", {bytes, bytes}, status);
        if (status > 0) return;
        merge(gridArrayName(arrayName, k), m, n, l, areaAs<float>(areas[0]), areaAs<float>(areas[1]), status);
        closeBlock("readindn", status);
        if (readerFailed(status)) return;
    }
}

// The magnifier number that a per-magnifier table name carries (0 when it
// carries none). A pa00 parameter table carries it before its extension.
int32_t magnifierOfTable(const SpoolEntry& e) {
    std::string_view name = FIXEDTEXT::trimmedView(e.table);
    if (RUN.magnifierMode == MagnifierMode::Wide && e.key7() == "#parame" && MODEL_SPOOL.pa00 && name.size() >= 4)
        name.remove_suffix(4);
    return std::max(LUPENNR(name), 0);
}

// Ends the use of the initial-state table that a reader left open.
void closeInitialTable() {
    GEOWORK("close", 100.0f);
    TABLEABANDON();
}

// "#anfang", "#initia": the initial state of the global grid and of the
// magnifiers that follow it in one table; later entries name one magnifier.
void initialState(int32_t& status) {
    const SpoolEntry& e = current();
    int32_t entry = WALK.entry;
    int32_t next = 0;
    int32_t row = 0;
    auto readMagnifier = [&](int32_t k) {
        int32_t m = 0;
        int32_t n = 0;
        int32_t l = 0;
        gridSize(k, m, n, l);
        AREABOPN("readanfl", status);
        if (status > 0) return;
        READANFL(data(), shared(), entry, k, m, n, l, next, row, status);
        closeBlock("readanfl", status);
    };
    if (WALK.firstInitialState) {
        WALK.originFlag = e.sw;
        if (WALK.originFlag[1] != 'g') WALK.originFlag[0] = ' ';
        AREABOPN("readanfa", status);
        if (status > 0) return;
        READANFA(data(), shared(), entry,
                 static_cast<int32_t>(std::min<int64_t>(WALK.largestCells, INT32_MAX)), next, row, status);
        closeBlock("readanfa", status);
        if (readerFailed(status)) return;
        while (next > 0) {
            if (next > kMagnifierRecords || MAGNIFIERS.record[static_cast<size_t>(next)].lucode == 0) {
                INPWAR(570, std::span<const int32_t>(), 0, status);
                if (status > 0) return;
                WALK.warning = true;
                closeInitialTable();
                next = 0;
                break;
            }
            readMagnifier(next);
            if (readerFailed(status)) return;
        }
        if (next > 0) closeInitialTable();
        WALK.firstInitialState = false;
        return;
    }
    if (e.sw[1] == 'l') return;
    readMagnifier(magnifierOfTable(e));
    if (readerFailed(status)) return;
    if (next > 0) {
        INPWAR(553, std::span<const int32_t>(), 0, status);
        if (status > 0) return;
        WALK.warning = true;
        closeInitialTable();
    }
}

// After the last "#parame" table of a grid in a run of entries (the next
// entry has another keyword or is the time-dependent table): the balance
// classes that the parameter tables listed in "&bilnam" become "geobln",
// and their number the number of balance areas.
void balanceClassList(int32_t& status) {
    const int32_t next = WALK.entry + 1;
    if (next <= kSpoolSlots) {
        const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(next)];
        if (e.key7() == current().key7() && e.sw[1] != ' ') return;
    }
    int32_t count = 0;
    const int32_t list = MEMNR("&bilnam");
    if (list != 0) {
        std::array<int32_t, 1000> names{};
        MEMRDI(list, names, status);
        if (status > 0) return;
        while (count < 1000 && names[static_cast<size_t>(count)] != 0) ++count;
        if (count > 0) {
            int32_t index = 0;
            MEMDEF(ARR::geobln, 3, 4, count, 0, 0, 0, index, status);
            if (status == 0)
                MEMWTI(index, std::span<const int32_t>(names.data(), static_cast<size_t>(count)), status);
            if (status == 0) MEMDEL(MEMNR("&bilnam"), status);
            if (status > 0) return;
        }
    }
    RUN.control.balanceAreas = count;
}

// "#dimens" with a table: the grid spacing from the global parameter table.
void gridSpacing(int32_t& status) {
    if (current().sw == "r ") {
        WALK.skipEntry = true;
        return;
    }
    std::string path;
    bool inShared = false;
    for (int32_t k = 1; k <= kSpoolSlots; ++k) {
        const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(k)];
        if (e.key7() == "#eof   ") break;
        if (e.key7() != "#parame") continue;
        if (e.sw == "rg" || e.sw == "pg") {
            path = entryTablePath(k);
            inShared = e.sw == "pg";
        }
        break;
    }
    // Without a global parameter table there is no table of grid spacings:
    // the warning names the keyword that gives it.
    if (path.empty()) {
        HANDLERS::warn(3030, CatValues().a("#dimens", 7).a("#parame", 8), status);
        return;
    }
    WALK.keyword.assign(7, ' ');
    AREABOPN("readdxdy", status);
    if (status > 0) return;
    READDXDY(path, inShared, status);
    closeBlock("readdxdy", status);
    readerFailed(status);
}

void balances(int32_t& status) {
    auto areas = OPENREADERBLOCK("readbila", {500 * 8}, status);
    if (status > 0) return;
    int32_t entry = WALK.entry;
    READBILA(data(), shared(), entry, areaAs<int32_t>(areas[0]), status);
    closeBlock("readbila", status);
    readerFailed(status);
}

void waters(int32_t& status) {
    auto areas = OPENREADERBLOCK("readgewa", {12 * static_cast<int64_t>(BOUNDARY_COUNTS.sum())}, status);
    if (status > 0) return;
    int32_t entry = WALK.entry;
    READGEWA(data(), shared(), entry, areaAs<int32_t>(areas[0]), status);
    closeBlock("readgewa", status);
    readerFailed(status);
}

void groundwaterFunction(int32_t& status) {
    const int64_t cells = globalCells();
    auto areas = OPENREADERBLOCK("readgwf", {4 * cells, 56 * cells, 4 * cells}, status);
    if (status > 0) return;
    RUN.control.terrain = true;
    int32_t entry = WALK.entry;
    READGWF(data(), shared(), entry, areas[0], areas[1], areas[2], status);
    closeBlock("readgwf", status);
    readerFailed(status);
}

void groundwaterFunctionIndex(int32_t& status) {
    int32_t entry = WALK.entry;
    int32_t count = 0;
    READGWFK(data(), shared(), entry, count, status);
    if (readerFailed(status)) return;
    const int64_t n = std::max(count, 0);
    auto areas = OPENREADERBLOCK("readgwfi", {56 * n, 4 * n}, status);
    if (status > 0) return;
    READGWFI(data(), shared(), entry, areas[0], areas[1], count, status);
    closeBlock("readgwfi", status);
    if (readerFailed(status)) return;
    RUN.control.groundwaterFunctions = count;
}

// Whether the control data set gives the keyword (or its twin): an entry
// of the spool before its end.
bool spoolGives(std::string_view keyword) {
    const std::string wanted = FIXEDTEXT::fit(keyword, 7);
    for (int32_t k = 1; k <= kSpoolSlots; ++k) {
        const std::string key = SPOOL_TABLE[static_cast<size_t>(k)].key7();
        if (key == "#eof   ") break;
        if (primaryKeyword(key) == wanted) return true;
    }
    return false;
}

// A boundary table needs the boundary table ("#rast-d") that defines the
// boundaries its rows name: without it the table would be passed over and
// the model run without what it holds. It is refused instead, naming the
// keyword it needs (INPUT 3451; the place line names the entry). False
// when the entry is not to be read.
bool neededKeywordGiven(std::string_view needed, int32_t& status) {
    if (spoolGives(needed)) return true;
    const SpoolEntry& e = current();
    CatValues values;
    values.a(FIXEDTEXT::fit(e.table, 12), 12)
        .a(FIXEDTEXT::fit(e.keyword, 7), 7)
        .a(FIXEDTEXT::fit(needed, 7), 7);
    INPWAR(3451, values, status);
    if (status <= 0) WALK.warning = true;
    return false;
}

void boundaryTimeSeries(int32_t& status) {
    if (!neededKeywordGiven("#rast-d", status)) return;
    if (!WALK.boundaryNodes) return;
    auto areas =
        OPENREADERBLOCK("readrab", {12 * static_cast<int64_t>(BOUNDARY_COUNTS.sum()) + 1000}, status);
    if (status > 0) return;
    int32_t entry = WALK.entry;
    WALK.boundaryValues = true;
    READRAB(data(), shared(), entry, areas[0], status);
    closeBlock("readrab", status);
    readerFailed(status);
}

void boundaryNodes(int32_t& status) {
    KEYWORDRASTD(status);
    if (status > 0) return;
    WALK.boundaryNodes = status == 0;
    readerFailed(status);
}

void openPits(int32_t& status) {
    AREABOPN("readrest", status);
    if (status > 0) return;
    int32_t entry = WALK.entry;
    READREST(data(), shared(), entry, status);
    closeBlock("readrest", status);
    readerFailed(status);
}

void keyCurves(int32_t& status) {
    if (!neededKeywordGiven("#rast-d", status)) return;
    AREABOPN("readkeyc", status);
    if (status > 0) return;
    int64_t dummy = 0;
    const int32_t flows = MEMNR(ARR::geoflu);
    std::span<std::byte> storage =
        flows > 0 ? MEMORYMOD::storage(flows) : std::as_writable_bytes(std::span<int64_t>(&dummy, 1));
    int32_t entry = WALK.entry;
    READKEYC(data(), shared(), entry, storage, status);
    closeBlock("readkeyc", status);
    readerFailed(status);
}

void readings(int32_t& status) {
    AREABOPN("readmesb", status);
    if (status > 0) return;
    int32_t entry = WALK.entry;
    READMESB(data(), shared(), entry, RUN.pestMode, status);
    closeBlock("readmesb", status);
    readerFailed(status);
}

void perturbations(int32_t& status) {
    if (MODEL_SPOOL.pa00) return;
    auto areas = OPENREADERBLOCK("input", {12 * std::max<int64_t>(WALK.largestCells, 1)}, status);
    if (status > 0) return;
    int32_t entry = WALK.entry;
    READSTO(data(), shared(), entry, areaAs<float>(areas[0]), status);
    closeBlock("input", status);
    readerFailed(status);
}

// "#schutz": protection areas need a steady run without random walk.
void protectionAreas(int32_t& status) {
    if (RUN.control.flowRegime != 1 || RUN.control.randomWalkCount != 0) {
        INPWAR(RUN.control.flowRegime != 1 ? 850 : 845, std::span<const int32_t>(), 0, status);
        if (status <= 0) status = 4;
        return;
    }
    auto areas = OPENREADERBLOCK("input", {20000 * 8}, status);
    if (status > 0) return;
    int32_t entry = WALK.entry;
    READXYZ(data(), shared(), entry, areaAs<float>(areas[0]), 10000, 4, status);
    closeBlock("input", status);
    if (readerFailed(status)) return;
    RUN.control.pathMode = 2;
    if (MEMNR(ARR::geoisoc) != 0) return;
    // 0, 50 and 100 days, 1, 2, 10 and 30 years (of 365.25 days).
    static constexpr double kDay = 86400.0, kYear = 365.25 * kDay;
    static constexpr float kIsochrones[] = {0.0f,
                                            static_cast<float>(50 * kDay),
                                            static_cast<float>(100 * kDay),
                                            static_cast<float>(kYear),
                                            static_cast<float>(2 * kYear),
                                            static_cast<float>(10 * kYear),
                                            static_cast<float>(30 * kYear)};
    int32_t index = 0;
    MEMDEF(ARR::geoisoc, 4, 4, 7, 0, 0, 0, index, status);
    if (status > 0) return;
    MEMWTR(index, kIsochrones, status);
}

// "#stroml": path lines from start points, not together with random walk.
void pathLines(int32_t& status) {
    if (RUN.control.randomWalkCount != 0) {
        INPWAR(840, std::span<const int32_t>(), 0, status);
        if (status <= 0) status = 4;
        return;
    }
    auto areas = OPENREADERBLOCK("input", {25000 * 8}, status);
    if (status > 0) return;
    int32_t entry = WALK.entry;
    READXYZ(data(), shared(), entry, areaAs<float>(areas[0]), 10000, 5, status);
    closeBlock("input", status);
    if (readerFailed(status)) return;
    RUN.control.pathMode = 1;
}

// The terrain table of the current entry.
void readTerrain(int32_t& status) {
    AREABOPN("readter", status);
    if (status > 0) return;
    int32_t entry = WALK.entry;
    SELKTTERR(data(), shared(), entry, status);
    closeBlock("readter", status);
    readerFailed(status);
}

// "#terrai": the terrain table, static or time-dependent. Its field igwf
// gives every cell the number of a recharge function, which the depth
// tables per class ("#gwfi"), the recharge functions ("#gwfunc"), the
// lysimeters ("#lysime") or the soil-water balance ("#vermo") define:
// without any of them the model build would find no function for the
// numbers, and the table is refused (INPUT 3451, naming "#gwfi").
void terrain(int32_t& status) {
    for (std::string_view functions : {"#gwfunc", "#lysime", "#vermo"})
        if (spoolGives(functions)) return readTerrain(status);
    if (neededKeywordGiven("#gwfi", status)) readTerrain(status);
}

// A handler of one row: a function of the status.
using Handler = void (*)(int32_t&);

struct Rule {
    std::initializer_list<std::string_view> keywords;
    Handler handle;
};

// A reader of the common four arguments for the current entry.
template <void (*Reader)(Folder, Folder, int32_t&, int32_t&)>
void read(int32_t& status) {
    simple(Reader, status);
}

// A per-cell table of the index-range readers with its default.
template <int Default>
void indexRange(int32_t& status) {
    int32_t entry = WALK.entry;
    READINDF(data(), shared(), entry, Default == -1 ? -1e38f : static_cast<float>(Default), status);
    readerFailed(status);
}

template <int Kind>
void identify(int32_t& status) {
    HANDLERS::identification(Kind, status);
}

void onlyWithTable(int32_t& status, void (*reader)(Folder, Folder, int32_t&, int32_t&)) {
    if (current().sw == "r ") simple(reader, status);
}

// The keyword rows in their test order.
const Rule kRules[] = {
    {{"#advanc"}, HANDLERS::advanc},
    {{"#alt-ha"}, HANDLERS::altHead},
    {{"#alt_tb", "#alt_op"}, HANDLERS::altTb},
    {{"#amaske"}, read<READAMAS>},
    {{"#amgcl"}, HANDLERS::amgcl},
    {{"#anfang"}, initialState},
    {{"#anisot"}, HANDLERS::anisotropy},
    {{"#arcegm"}, HANDLERS::arcegmo},
    {{"#aussch"}, read<READAUSS>},
    {{"#beginn"}, HANDLERS::begin},
    {{"#bilanz"}, balances},
    {{"#brunne"},
     [](int32_t& s) {
         if (neededKeywordGiven("#rast-d", s) && BOUNDARY_COUNTS.nw > 0) simple(READBRUN, s);
     }},
    {{"#colout"}, HANDLERS::colout},
    {{"#couran"}, HANDLERS::courant},
    {{"#darcy-"}, HANDLERS::darcy},
    {{"#dimens"}, gridSpacing},
    {{"#diffus"}, HANDLERS::diffusion},
    {{"#disper"}, HANDLERS::dispersion},
    {{"#di-ide"}, identify<7>},
    {{"#dhmax"}, HANDLERS::dhMax},
    {{"#dhopt"}, HANDLERS::dhOpt},
    {{"#dtimax"}, HANDLERS::dtInitialMax},
    {{"#dtimig"}, HANDLERS::dtTransport},
    {{"#dtmax"}, HANDLERS::dtMax},
    {{"#dtpath"}, HANDLERS::dtPath},
    {{"#dx", "#dy"}, indexRange<-1>},
    {{"#efl"}, [](int32_t& s) { onlyWithTable(s, READEFL); }},
    {{"#ende"}, HANDLERS::end},
    {{"#epsc"}, HANDLERS::componentAccuracy},
    {{"#epsg"}, HANDLERS::epsg},
    {{"#epsgis"}, HANDLERS::epsgis},
    {{"#epsm"}, HANDLERS::epsm},
    {{"#epsp"}, HANDLERS::epsp},
    {{"#epsst"}, HANDLERS::epsst},
    {{"#epsv"}, HANDLERS::epsv},
    {{"#evapor"}, read<READEVAW>},
    {{"#gangli"}, HANDLERS::hydrographs},
    {{"#gewaes"}, waters},
    {{"#grimex"}, HANDLERS::grimex},
    {{"#gmaske"},
     [](int32_t& s) {
         if (RUN.pestMode)
             WALK.skipEntry = true;
         else
             simple(READGMAS, s);
     }},
    {{"#gradie"}, read<READGRAD>},
    {{"#gruppe"},
     [](int32_t& s) {
         if (neededKeywordGiven("#rast-d", s) && BOUNDARY_COUNTS.ns + BOUNDARY_COUNTS.nw > 0) simple(READGRUP, s);
     }},
    {{"#gruflu"}, read<READGRUF>},
    {{"#gwf"}, groundwaterFunction},
    {{"#gwfeig"}, read<READGWFE>},
    {{"#gwfi"}, groundwaterFunctionIndex},
    {{"#gwfunc"}, read<READGWFU>},
    {{"#gwfzei"}, read<READGWFZ>},
    {{"#gwn"}, indexRange<0>},
    {{"#gw-ide"}, identify<3>},
    {{"#h"}, indexRange<-1>},
    {{}, nullptr},  // every keyword containing "#hextr": see HANDLEKEYWORD
    {{"#imaske"}, read<READIMAS>},
    {{"#infilt"}, read<READINFI>},
    {{"#isochr"}, [](int32_t& s) { HANDLERS::timeList(ARR::geoisoc, true, s); }},
    {{"#isothe"}, HANDLERS::isotherms},
    {{"#iterat"}, HANDLERS::iterations},
    {{"#kf", "#kf1", "#kf2", "#kf3"}, indexRange<-1>},
    {{"#kfmax"}, HANDLERS::kfMax},
    {{"#kfmin"}, HANDLERS::kfMin},
    {{"#kf-ide"}, identify<1>},
    {{"#klima"}, read<READKLIM>},
    {{"#kurzze"}, HANDLERS::shortRun},
    {{"#lakcpn"}, HANDLERS::lakeCoupling},
    {{"#lambda"}, HANDLERS::decayConstants},
    {{"#lamc"}, HANDLERS::decayRelations},
    {{"#ldisp"}, indexRange<10>},
    {{"#ldlt-f"}, HANDLERS::ldlt},
    {{"#leakag"},
     [](int32_t& s) {
         if (!MODEL_SPOOL.pa00) indexRange<0>(s);
     }},
    {{"#lk-ide"}, identify<2>},
    {{"#lokale"}, HANDLERS::magnifierKind},
    {{"#lysime"}, read<READLYSI>},
    {{"#m", "#m1", "#m2", "#m3"}, indexRange<0>},
    {{"#migrat"}, HANDLERS::migration},
    {{"#mmaske"},
     [](int32_t& s) {
         if (RUN.pestMode)
             WALK.skipEntry = true;
         else
             simple(READMMAS, s);
     }},
    {{"#mig-bo"}, HANDLERS::migBo},
    {{"#monodk"}, HANDLERS::monod},
    {{"#ne"}, [](int32_t& s) { porosity(0.0f, ARR::geone, READINDNE, s); }},
    {{"#nemin"}, HANDLERS::neMin},
    {{"#ne-ide"}, identify<4>},
    {{"#nopchk"}, HANDLERS::noParameterCheck},
    {{"#ntrans"}, HANDLERS::transportPorosity},
    {{"#ns"}, [](int32_t& s) { porosity(0.0f, ARR::geons, READINDNS, s); }},
    {{"#oldsta"}, HANDLERS::oldStatistics},
    {{"#optimi"}, read<READOPTI>},
    {{"#p"}, indexRange<-1>},
    {{"#parame"}, KEYWORDPARAME},
    {{"#pbcg"}, HANDLERS::pbcg},
    {{"#p-samg"}, HANDLERS::samg},
    {{"#pest-d"}, read<READMESS>},
    {{"#pebe-d"}, readings},
    {{"#period"}, HANDLERS::periods},
    {{"#phreeq"}, HANDLERS::phreeqc},
    {{"#pmaske"}, read<READPMAS>},
    {{"#print"}, [](int32_t& s) { HANDLERS::timeList(ARR::geoprt, false, s); }},
    {{"#rl_lan"}, HANDLERS::rlLan},
    {{"#q-mass"}, HANDLERS::flowUnit},
    {{"#rabe-d"}, boundaryTimeSeries},
    {{"#random"}, HANDLERS::randomWalk},
    {{"#rast-d"}, boundaryNodes},
    {{"#ra-ide"}, identify<6>},
    {{"#restar"}, HANDLERS::restart},
    {{"#restlo"}, openPits},
    {{"#retard"}, indexRange<1>},
    {{"#retten"}, [](int32_t& s) { HANDLERS::timeList(ARR::geosav, false, s); }},
    {{"#re-ide"}, identify<8>},
    {{"#rh1", "#rh2", "#rh3", "#rh4", "#rh5", "#rh6", "#rh7", "#rh8", "#rh9", "#rha", "#rhb", "#rhc", "#rhd",
      "#rhe", "#rhf"},
     indexRange<0>},
    {{"#rho"}, indexRange<1000>},
    {{"#rho-ma"}, HANDLERS::densityUnit},
    {{"#rmaske"}, read<READRMAS>},
    {{"#rm-ide"}, identify<9>},
    {{"#run"}, HANDLERS::run},
    {{"#s0"}, [](int32_t& s) { porosity(1e-4f, ARR::geos0, READINDS0, s); }},
    {{"#tsta"}, read<READTSTATS>},
    {{"#tstopp"}, HANDLERS::stopTime},
    {{"#s0-ide"}, identify<5>},
    {{"#schlue"}, keyCurves},
    {{"#schutz"}, protectionAreas},
    {{"#sensit"}, HANDLERS::sensitivity},
    {{"#siwapr"}, HANDLERS::siwapro},
    {{"#smaske"}, read<READSMAS>},
    {{"#statio"}, HANDLERS::steady},
    {{"#stoeru"}, perturbations},
    {{"#stroml"}, pathLines},
    {{"#stx", "#sty", "#stz"},
     [](int32_t& s) {
         if (!MODEL_SPOOL.pa00) indexRange<1>(s);
     }},
    {{"#swxmax"}, HANDLERS::swxMax},
    {{"#swxmin"}, HANDLERS::swxMin},
    {{"#teilmo"}, HANDLERS::partialModel},
    {{"#terrai"}, terrain},
    {{"#tracer"}, HANDLERS::tracer},
    {{"#upwind"}, HANDLERS::upwind},
    {{"#vermo"}, read<READVERM>},
    {{"#wasim"}, HANDLERS::wasim},
    {{"#z"}, indexRange<-1>},
    {{"#zeit"}, [](int32_t& s) { HANDLERS::timeList(ARR::geoout, false, s); }},
    {{"#zeitei"}, HANDLERS::timeUnit},
    {{"#zo"}, indexRange<-1>},
    {{"#zone"}, read<READZONE>},
    {{"#zu"}, indexRange<-1>},
};

// Keywords that no row names and that the walk passes over without a
// message: the spool has read the magnifier table ("#lupe") and the origin
// ("#urspru") before the walk, "#eof" ends the walk, "#dummy" stands for
// nothing, "#contou" is recognised and taken by no part of the engine (its
// contour maps are asked for with "#imaske").
constexpr std::string_view kPassedOver[] = {"#lupe", "#urspru", "#eof", "#dummy", "#contou"};

template <typename Keywords>
bool matches(const Keywords& keywords, const std::string& keyword) {
    for (std::string_view k : keywords) {
        if (keyword.size() == 7 && keyword.compare(0, k.size(), k) == 0 &&
            keyword.find_first_not_of(' ', k.size()) == std::string::npos)
            return true;
    }
    return false;
}

// Whether a row takes the keyword: the keyword buffer as it stands, the
// keyword it stands for in `primary`.
bool hits(const Rule& rule, const std::string& keyword, const std::string& primary) {
    return rule.handle == nullptr ? keyword.find("#hextr") != std::string::npos
                                  : matches(rule.keywords, primary);
}

}  // namespace

// "#parame": the cell parameter table of the global grid or of one magnifier
// (in a block "readpara"), or the time-dependent parameter table.
void KEYWORDPARAME(int32_t& status) {
    const SpoolEntry& e = current();
    int32_t entry = WALK.entry;
    if (e.sw[1] != 'g' && e.sw[1] != 'l') {
        if (MODEL_SPOOL.pa00) {
            READPAZN(data(), shared(), entry, status);
        } else {
            READPARZ(data(), shared(), entry, status);
        }
        readerFailed(status);
        return;
    }
    const int32_t k = e.sw[1] == 'g' ? 0 : magnifierOfTable(e);
    int32_t m = 0;
    int32_t n = 0;
    int32_t l = 0;
    gridSize(k, m, n, l);
    // A magnifier that a sub-model has dropped has no grid to fill.
    if (int64_t{m} * n * l > 0) {
        AREABOPN("readpara", status);
        if (status > 0) return;
        bool recharge = false;
        if (MODEL_SPOOL.pa00) {
            READPARN(data(), shared(), entry, k, m, n, l, recharge, status);
        } else {
            READPARA(data(), shared(), entry, k, m, n, l, recharge, status);
        }
        closeBlock("readpara", status);
        if (status > 0) return;
        RUN.control.parameterTables = true;
        if (readerFailed(status)) return;
    }
    balanceClassList(status);
}

KeywordUse keywordUse(std::string_view keyword7) {
    const std::string keyword = FIXEDTEXT::fit(keyword7, 7);
    const std::string primary = primaryKeyword(keyword);
    for (const Rule& rule : kRules) {
        if (hits(rule, keyword, primary)) return KeywordUse::Handler;
    }
    return matches(kPassedOver, primary) ? KeywordUse::PassedOver : KeywordUse::Warned;
}

void HANDLEKEYWORD(int32_t& status) {
    status = 0;
    // While an end date is in force, every entry but a restart moves the
    // time origin back to 0.
    if (WALK.endDate && WALK.keyword != "#restar") TIME_ORIGIN = 0.0;
    std::string primary = primaryKeyword(WALK.keyword);
    bool handled = false;
    for (const Rule& rule : kRules) {
        if (WALK.skipEntry) return;
        if (!hits(rule, WALK.keyword, primary)) continue;
        handled = true;
        if (rule.handle == nullptr) {
            simple(READTEXTR, status);
        } else {
            rule.handle(status);
        }
        if (status > 0) return;
        status = 0;
        primary = primaryKeyword(WALK.keyword);  // a reader may have used the keyword buffer
    }
    if (handled || keywordUse(WALK.keyword) != KeywordUse::Warned) return;
    // A keyword that the class table accepts but that means nothing to the
    // walk: the user learns that the row has no effect.
    INPWAR(110, std::span<const int32_t>(), 0, status);
    if (status > 0) return;
    WALK.warning = true;
}
