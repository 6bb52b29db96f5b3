#include "tlvmessz.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>
#include <utility>

#include "foundation/base/caterror.h"
#include "foundation/numerics/cell_rule.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/tablelock.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "foundation/base/routine.h"
#include "table_passes.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_steps.h"
#include "foundation/base/messagepath.h"

namespace TLV {

namespace {

// A template row: its com, of any width, reads "muster" in any letter
// case, as the engine's input takes it.
bool isSample(const std::string& text) {
    return DBFIELDL("com") >= 6 && DBASE::TEMPLATECOMMENT(DBASE::DBTEXT(text, "com"));
}

// The existence of a file; false with TALVERON 20 when the inquiry fails.
bool fileThere(const std::string& path, bool& there, int32_t& status) {
    std::error_code ec;
    there = std::filesystem::is_regular_file(DBASE::TABLEPATH(path, false), ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        pathMessage("TALVERON", 20, path, status);
        return false;
    }
    return true;
}

// The column and row lines of grid g (metres).
void gridLines(const GRID::GridDescription& d, int32_t g, std::vector<double>& xl, std::vector<double>& yl) {
    xl.clear();
    yl.clear();
    if (g == 0) {
        for (int32_t i = 1; i <= d.m + 1; ++i) xl.push_back(d.gx[static_cast<size_t>(i)] / 100.0);
        for (int32_t j = 1; j <= d.n + 1; ++j) yl.push_back(d.gy[static_cast<size_t>(j)] / 100.0);
        return;
    }
    const GRID::Magnifier& e = d.magnifier[static_cast<size_t>(g)];
    const double x0 = d.gx[static_cast<size_t>(e.i1)] / 100.0, x1 = d.gx[static_cast<size_t>(e.i2 + 1)] / 100.0;
    const double y0 = d.gy[static_cast<size_t>(e.j1)] / 100.0, y1 = d.gy[static_cast<size_t>(e.j2 + 1)] / 100.0;
    for (int32_t i = 0; i <= e.nc; ++i) xl.push_back(x0 + (x1 - x0) * i / std::max(e.nc, 1));
    for (int32_t j = 0; j <= e.nr; ++j) yl.push_back(y0 + (y1 - y0) * j / std::max(e.nr, 1));
}

std::string tableName(const GRID::GridDescription& d, int32_t g, const std::string& prefix,
                      const std::string& mainName, bool pa00) {
    if (g == 0) return mainName;
    const std::string code = FIXEDTEXT::trimRight(d.magnifier[static_cast<size_t>(g)].code);
    if (d.layoutKind == 1) return prefix + "par" + code + ".dbf";
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", g);
    return pa00 ? prefix + "pa" + digits + ".dbf" : prefix + "para.d" + digits;
}

// The key of the well's grid in the lupe field: with one-character codes
// (the par0 family) the code, "0" for the main grid; with two-digit codes
// the grid's number.
DBASE::FieldValue magnifierKey(int32_t refinement, std::string& code) {
    if (GRID::gridDescription().layoutKind == 2) return DBASE::FieldValue::of(int64_t{refinement});
    code = refinement == 0 ? std::string("0")
           : refinement <= static_cast<int32_t>(GRID::kMagnifierAlphabet.size())
               ? std::string(1, GRID::kMagnifierAlphabet[static_cast<size_t>(refinement - 1)])
               : std::to_string(refinement);
    return DBASE::FieldValue::of(std::string_view(code));
}

}  // namespace

void TLVMESSZ(std::string& file, int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvmessz");
    };
    // The grid is the project's, whatever folder the gauge table lies in.
    const std::string code = FIXEDTEXT::lowerCopy(GRID::tablePrefix(INSTALL.projectCode));
    std::string table = FIXEDTEXT::trimRight(file);
    if (table.empty()) {
        std::string folder;
        if (!folderOf("geodbs", folder, status)) return fail();
        table = folder + code + "pest.dbf";
    }
    bool there = false;
    if (!fileThere(table, there, status)) return fail();
    if (!there) {
        DAFFIRM(en ? "Dataset observation wells not found" : "Pegelstammdaten nicht gefunden", 1);
        return;
    }
    file = table;
    std::vector<WellPlace> wells;
    TLVMESSU(table, code, wells, status);
    if (status != 0) return fail();
}

namespace {

// What the steps of one assignment share.
struct MessuRun {
    MessuRun(const std::string& t, const std::string& c, std::vector<WellPlace>& w) : table(t), code(c), wells(w) {}
    const std::string& table;
    const std::string& code;
    std::vector<WellPlace>& wells;
    std::string folder, shared;
    std::string mainName, prefix;
    bool pa00 = false;
    // The global grid's cells, which a magnifier without a table of its
    // own divides.
    struct MainCell {
        int32_t is = 0, jz = 0, mg = 0;
        double zu = 0.0, top = 0.0;
    };
    std::vector<MainCell> mainCells;
};

// 1. The wells.
Step readWells(MessuRun& s, int32_t& status) {
    const std::string& table = s.table;
    std::vector<WellPlace>& wells = s.wells;
    DBOPEN(table, status);
    if (status != 0) return Step::fail;
    // The coordinates are numbers: a field of another type (an X typed C)
    // is refused by its name before any well is placed. The screen's
    // levels are texts of numbers.
    static constexpr auto kNumbers =
        std::to_array<TABLEFIELDS::Field>({{"x", TABLEFIELDS::kReal}, {"y", TABLEFIELDS::kReal}});
    if (!numberFieldsOfNumberTypes(kNumbers, table, status)) {
        DBASE::DBDISCARD();
        return Step::fail;
    }
    // A coordinate field that the table has not is named (its wells were
    // refused one by one as blank values).
    for (const char* field : {"x", "y"}) {
        if (DBFIELDL(field) > 0) continue;
        DBASE::DBDISCARD();
        CatValues v;
        v.a(FIXEDTEXT::fit(field, 8), 8);
        v.a(shortenedPath(table), 64);  // the name at its end
        CATMESS("DBOPEN", 60, v, status);
        if (status <= 0) status = 1;
        return Step::fail;
    }
    const int32_t records = DBASE::TABLE.recordCount;
    const bool screens = DBFIELDL("fiuk") > 0;
    const bool named = DBFIELDL("name_ext") > 0 || DBFIELDL("namkop") > 0;
    const char* nameField = DBFIELDL("name_ext") > 0 ? "name_ext" : "namkop";
    wells.assign(static_cast<size_t>(records), WellPlace{});
    std::string text;
    bool end = false;
    for (int32_t k = 0; !end && k < records; ++k) {
        DBREADL(text, end, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            return Step::fail;
        }
        WellPlace& w = wells[static_cast<size_t>(k)];
        if (isSample(text)) continue;
        bool e1 = false, e2 = false, e3 = false, e4 = false;
        double x = 0, y = 0;
        DBREA8(text, "x", x, e1);
        DBREA8(text, "y", y, e2);
        if (screens) {
            double b = 0, t = 0;
            DBREA8(text, "fiuk", b, e3);
            if (DBFIELDL("fiok") > 0) DBREA8(text, "fiok", t, e4);
            w.bottom = static_cast<float>(b);
            w.top = static_cast<float>(t);
        }
        // A field whose text is no number ("nan", "abc") is named with
        // its text.
        for (const auto& [field, failed, range] :
             {std::tuple{"x", e1, kCoordinateRange}, std::tuple{"y", e2, kCoordinateRange},
              std::tuple{"fiuk", e3, kHeadRange}, std::tuple{"fiok", e4, kHeadRange}}) {
            if (!failed) continue;
            std::string shown;
            bool unread = false;
            DBASCI(text, field, shown, unread);
            if (!end) DBASE::DBDISCARD();
            valueRefused(k + 1, field, FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(shown)), range, table, status);
            return Step::fail;
        }
        // A value that is no map coordinate (no number, 1e308) is refused
        // before the table is touched; a coordinate outside the grid is a
        // well outside the model.
        for (const auto& [field, value] : {std::pair{"x", x}, std::pair{"y", y}}) {
            if (COORDINATEINRANGE(value)) continue;
            if (!end) DBASE::DBDISCARD();
            valueRefused(k + 1, field, value, kCoordinateRange, table, status);
            return Step::fail;
        }
        w.x = x;
        w.y = y;
        if (named) {
            bool e = false;
            DBASCI(text, nameField, w.name, e);
            w.name = FIXEDTEXT::trimRight(w.name);
        }
        if (w.name.empty()) w.name = "#" + std::to_string(k + 1);
    }
    if (!end) DBASE::DBDISCARD();
    return Step::next;
}

// 3. The grid.
Step readGrid(MessuRun& s, int32_t& status) {
    std::string mainFile;
    GRID::GEOPLUP(s.folder, s.shared, s.code, false, mainFile, status);
    if (status != 0) return Step::fail;
    s.mainName = mainFile.substr(mainFile.rfind('/') + 1);
    s.pa00 = s.mainName.size() >= 8 && s.mainName.compare(s.mainName.size() - 8, 8, "pa00.dbf") == 0;
    s.prefix = GRID::tablePrefix(s.code);
    return Step::next;
}

// What a parameter record of a grid gives the wells of its cell.
struct CellLayer {
    int32_t g = 0, is = 0, jz = 0, mg = 0;
    double zu = 0.0, top = 0.0;
    bool allLayers = false;
};

// 4. The wells of the record's cell take it where their screen overlaps
// its layer more than before, or where it is the first, or a finer, grid.
void placeWells(MessuRun& s, const std::multimap<std::pair<int32_t, int32_t>, size_t>& byCell, const CellLayer& c) {
    const auto [from, to] = byCell.equal_range({c.is, c.jz});
    for (auto it = from; it != to; ++it) {
        WellPlace& w = s.wells[it->second];
        float overlap = 0.0f;
        if (w.top <= w.bottom)
            overlap = 0.0f;
        else if (w.top <= c.zu || c.top <= w.bottom)
            overlap = -1.0f;
        else
            overlap = static_cast<float>(std::min<double>(c.top, w.top) - std::max<double>(c.zu, w.bottom));
        auto take = [&](bool layer) {
            w.refinement = c.g;
            w.is = c.is;
            w.jz = c.jz;
            w.overlap = overlap;
            w.mg = layer ? c.mg : 0;
        };
        if (w.refinement < 0) {
            take(overlap > 0.0f);
        } else if (w.refinement == c.g) {
            if (overlap > w.overlap) take(true);
        } else if (c.allLayers) {
            take(overlap > 0.0f);
        } else if (overlap > 0.0f) {
            take(true);
        }
    }
}

// The engine's order of the layers: 1 where the bottoms rise from layer 1
// on in most of the global grid's columns (layer 1 the lowest), 2 where
// they fall (layer 1 the highest), counted over the cells of a thickness.
int32_t layerOrder(std::vector<MessuRun::MainCell> cells, int32_t layers) {
    if (layers < 2) return 2;
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        return std::tie(a.jz, a.is, a.mg) < std::tie(b.jz, b.is, b.mg);
    });
    int64_t rises = 0, falls = 0;
    for (size_t k = 1; k < cells.size(); ++k) {
        const auto& below = cells[k - 1];
        const auto& c = cells[k];
        if (below.is != c.is || below.jz != c.jz) continue;
        if (below.zu < c.zu) ++rises;
        if (below.zu > c.zu) ++falls;
    }
    return rises >= falls ? 1 : 2;
}

// 4. A magnifier without a table of its own: each of its cells takes its
// parent cell, its layer divided into kteil sub-layers of equal shares
// stacked on the parent's bottom, as the engine builds them.
void placeInParentCells(MessuRun& s, const GRID::Magnifier& e,
                        const std::multimap<std::pair<int32_t, int32_t>, size_t>& byCell, CellLayer c) {
    const int32_t iteil = std::max(e.iteil, 1), jteil = std::max(e.jteil, 1), kteil = std::max(e.kteil, 1);
    const bool upward = layerOrder(s.mainCells, GRID::gridDescription().l) == 1;
    for (const MessuRun::MainCell& p : s.mainCells) {
        if (p.is < e.i1 || p.is > e.i2 || p.jz < e.j1 || p.jz > e.j2 || p.mg < e.k1 || p.mg > e.k2) continue;
        const double share = (p.top - p.zu) / kteil;
        for (int32_t t = 1; t <= kteil; ++t) {
            c.mg = (p.mg - e.k1) * kteil + t;
            c.zu = p.zu + share * (upward ? t - 1 : kteil - t);
            c.top = c.zu + share;
            for (int32_t y = 1; y <= jteil; ++y) {
                for (int32_t x = 1; x <= iteil; ++x) {
                    c.is = (p.is - e.i1) * iteil + x;
                    c.jz = (p.jz - e.j1) * jteil + y;
                    placeWells(s, byCell, c);
                }
            }
        }
    }
}

// 4. One grid: the cell of every well in it, then its table's records.
Step placeInGrid(MessuRun& s, int32_t g, std::vector<double>& xl, std::vector<double>& yl, int32_t& status) {
    const GRID::GridDescription& d = GRID::gridDescription();
    gridLines(d, g, xl, yl);
    const int32_t columns = g == 0 ? d.m : d.magnifier[static_cast<size_t>(g)].nc;
    const int32_t rows = g == 0 ? d.n : d.magnifier[static_cast<size_t>(g)].nr;
    CellLayer c;
    c.g = g;
    c.allLayers = g == 0 || (d.magnifier[static_cast<size_t>(g)].k1 == 1 && d.magnifier[static_cast<size_t>(g)].k2 == d.l);
    // Each grid's table where the engine finds it; without the global
    // grid's no well can be placed, and nothing is changed.
    std::multimap<std::pair<int32_t, int32_t>, size_t> byCell;
    for (size_t w = 0; w < s.wells.size(); ++w) {
        if (s.wells[w].x < -5.0e37) continue;
        const int32_t i = CELLRULE::cellOf(xl, s.wells[w].x), j = CELLRULE::cellOf(yl, s.wells[w].y);
        if (i >= 1 && i <= columns && j >= 1 && j <= rows) byCell.insert({{i, j}, w});
    }
    const std::string name = tableName(d, g, s.prefix, s.mainName, s.pa00);
    std::string path;
    // A magnifier without a table of its own is built by the engine from
    // its parent cells: its wells are placed in those.
    if (!findTable(name, path, g == 0, "tlvmessu", status)) {
        if (status != 0) return Step::stop;
        placeInParentCells(s, d.magnifier[static_cast<size_t>(g)], byCell, c);
        return Step::next;
    }
    DBOPEN(path, status);
    if (status != 0) return Step::fail;
    const int32_t n = DBASE::TABLE.recordCount;
    // A record that stops the reading ends the job with its message: the
    // bar goes as the job goes.
    WorkJob job(FIXEDTEXT::fit("Read " + name, 64));
    std::string text;
    bool end = false;
    for (int32_t r = 1; !end && r <= n; ++r) {
        DBREADL(text, end, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            return Step::fail;
        }
        job.step(0.1f + 100.0f * static_cast<float>(r) / static_cast<float>(std::max(n, 1)));
        if (isSample(text)) continue;
        bool bad = false, e = false;
        double m1 = 0, m2 = 0, m3 = 0;
        DBREA8(text, "m1", m1, bad);
        if (!bad && m1 == 0.0) continue;
        DBINT(text, "is", c.is, e);
        bad |= e;
        DBINT(text, "jz", c.jz, e);
        bad |= e;
        DBINT(text, "mg", c.mg, e);
        bad |= e;
        DBREA8(text, "zu", c.zu, e);
        bad |= e;
        if (!s.pa00) {
            if (DBFIELDL("m2") > 0) {
                DBREA8(text, "m2", m2, e);
                bad |= e;
            }
            if (DBFIELDL("m3") > 0) {
                DBREA8(text, "m3", m3, e);
                bad |= e;
            }
        }
        if (bad) {
            if (!end) DBASE::DBDISCARD();
            pathMessage("TALVERON", 20, path, status);
            return Step::fail;
        }
        c.top = c.zu + m1 + m2 + m3;
        if (g == 0) s.mainCells.push_back({c.is, c.jz, c.mg, c.zu, c.top});
        placeWells(s, byCell, c);
    }
    if (!end) DBASE::DBDISCARD();
    job.finish();
    return Step::next;
}

// 4. Each grid in turn.
Step placeInGrids(MessuRun& s, int32_t& status) {
    const GRID::GridDescription& d = GRID::gridDescription();
    std::vector<double> xl, yl;
    for (int32_t g = 0; g <= d.magnifierCount; ++g) {
        if (g > 0 && !d.magnifier[static_cast<size_t>(g)].exists()) continue;
        const Step ended = placeInGrid(s, g, xl, yl, status);
        if (ended != Step::next) return ended;
    }
    return Step::next;
}

// 5. The keys into the gauge table, and what was assigned.
Step writeKeys(MessuRun& s, int32_t& status) {
    const bool en = english();
    const std::string& table = s.table;
    const std::vector<WellPlace>& wells = s.wells;
    const size_t written = static_cast<size_t>(std::count_if(wells.begin(), wells.end(), [](const WellPlace& w) {
        return w.x >= -5.0e37 && w.refinement >= 0;
    }));
    std::vector<std::string> outside;
    auto write = [&](int32_t number, std::string& text, bool& changed) {
        const auto k = static_cast<size_t>(number - 1);
        if (k >= wells.size() || wells[k].x < -5.0e37) return true;
        const WellPlace& w = wells[k];
        if (DBFIELDL("is") < 1 || DBFIELDL("jz") < 1 || DBFIELDL("mg") < 1 || DBFIELDL("lupe") < 1) {
            pathMessage("TALVERON", 30, table, status);
            CATERR("tlvmessu");
            return false;
        }
        // The keys in the forms the dBase layer gives their fields; a well
        // outside the grid gets blank keys.
        std::string code;
        const bool placed = w.refinement >= 0;
        if (!placed) outside.push_back(w.name);
        const bool fits =
            writeField(text, "lupe", placed ? magnifierKey(w.refinement, code) : DBASE::FieldValue::of(""), number,
                       table, status) &&
            writeField(text, "is", placed ? DBASE::FieldValue::of(int64_t{w.is}) : DBASE::FieldValue::of(""), number,
                       table, status) &&
            writeField(text, "jz", placed ? DBASE::FieldValue::of(int64_t{w.jz}) : DBASE::FieldValue::of(""), number,
                       table, status) &&
            writeField(text, "mg", placed ? DBASE::FieldValue::of(int64_t{w.mg}) : DBASE::FieldValue::of(""), number,
                       table, status);
        if (!fits) {
            CATERR("tlvmessu");
            return false;
        }
        changed = true;
        return true;
    };
    if (!updateEachRecord(table, write, "tlvmessu", status)) {
        if (status <= 0) status = 1;
        return Step::stop;
    }
    char result[96];
    std::snprintf(result, sizeof result, "%d%s", static_cast<int32_t>(written),
                  en ? " observation wells assigned" : " Messstellen zugeordnet");
    std::string shown = result;
    if (!outside.empty()) {
        shown += en ? "; " + std::to_string(outside.size()) + " outside the model grid, their keys blanked:"
                    : "; " + std::to_string(outside.size()) + " au\xDF" "erhalb des Modellgitters, Schl\xFCssel geleert:";
        for (size_t k = 0; k < outside.size() && k < 20; ++k) shown += (k == 0 ? " " : ", ") + outside[k];
        if (outside.size() > 20) shown += ", ...";
    }
    DAFFIRM(shown, 1);
    return Step::next;
}

}  // namespace

void TLVMESSU(const std::string& table, const std::string& code, std::vector<WellPlace>& wells, int32_t& status) {
    status = 0;
    // The gauge table is edited under its lock from its reading to its
    // replacement.
    TABLELOCK::Lock lock;
    if (!lock.take(table, TABLELOCK::Mode::Edit, "tlvmessu", status)) return;
    MessuRun s(table, code, wells);
    const auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvmessu");
    };
    if (!tableFolders(s.folder, s.shared, status)) return fail();
    if (runSteps(s, status, {readWells, readGrid, placeInGrids, writeKeys}) == Step::fail) fail();
}

}  // namespace TLV
