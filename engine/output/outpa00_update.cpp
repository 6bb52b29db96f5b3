// The parameter table update: which of the model's parameter tables are
// written, after the user's yes.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "outpa00.h"
#include "output_internal.h"
#include "foundation/base/routine.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"

namespace {

// Thirty-one one-character magnifier codes, 1 to 9 and then a to v, looked up by magnifier number
// less one: magnifier 9 is "9", magnifier 10 is "a" and magnifier 31 is "v".
constexpr const char* kOldCodes = "123456789abcdefghijklmnopqrstuv";

// The folders and names of the model's tables.
struct Tables {
    // The shared folder may be empty, and the folders are joined to the prefix with a separator
    // added here, so shared is kept without a trailing one.
    std::string data, shared, prefix;
    // The path of a table in the data folder.
    std::string path(const std::string& suffix) const { return data + INSTALL.pathSeparator + prefix + suffix; }
    // Whether the table exists in the data folder or, failing that, in the
    // shared one; false with OUTPUT 30 when the inquiry fails.
    bool exists(const std::string& suffix, bool& found, int32_t& status) const {
        // Cleared first, so that a failed inquiry never leaves the answer of an earlier call in
        // found.
        found = false;
        // The data folder is looked at first, so a table there hides one of the same name in the
        // shared folder.
        for (const std::string& folder : {data, shared}) {
            // An empty folder name would turn the path into one that starts at the root.
            if (folder.empty()) continue;
            const std::string file = folder + INSTALL.pathSeparator + prefix + suffix;
            std::error_code error;
            const auto state = std::filesystem::status(file, error);
            // A file or folder that is not there is an ordinary answer and the search goes on; any
            // other error means that nothing is known about the table, which must not pass for
            // "missing".
            if (error && error != std::errc::no_such_file_or_directory) {
                OUTPUTWORK::pathMessage("OUTPUT", 30, file, status);
                // Callers tell a failure from an absent table by the status, so it must be
                // positive here even when the message left it at 0.
                if (status == 0) status = 4;
                return false;
            }
            if (std::filesystem::exists(state)) {
                found = true;
                return true;
            }
        }
        // Neither folder has the table: the inquiry itself succeeded, hence true with found still
        // false.
        return true;
    }
};

// The suffix of magnifier M's table by the parameter-model kind.
std::string magnifierSuffix(int32_t kind, int32_t M) {
    // For magnifier 12, kind 2 gives pa12.dbf, kind 1 gives parc.dbf and any other kind gives
    // para.d12.
    if (kind == 2) return "pa" + PARTABLE::twoDigits(M) + ".dbf";
    // The clamp keeps the index inside the code string whatever M is.
    if (kind == 1) return std::string("par") + kOldCodes[std::clamp(M, 1, 31) - 1] + ".dbf";
    return "para.d" + PARTABLE::twoDigits(M);
}

// Numbers, in ascending order, of the magnifiers whose record has a lucode other than 0. Numbering
// starts at 1, since level 0 stands for the global grid in the writers below.
std::vector<int32_t> activeMagnifiers() {
    std::vector<int32_t> active;
    for (int32_t M = 1; M <= SUBBLDWORK::magnifierCount(); ++M)
        if (MAGNIFIERS.record[static_cast<size_t>(M)].lucode != 0) active.push_back(M);
    return active;
}

// Whether one active magnifier's table is missing.
bool anyMissing(const Tables& t, int32_t kind, bool& missing, int32_t& status) {
    // The return value only says whether the inquiries worked; the answer is in missing. The
    // search stops at the first gap, and with no active magnifier nothing counts as missing.
    missing = false;
    for (int32_t M : activeMagnifiers()) {
        bool found = false;
        if (!t.exists(magnifierSuffix(kind, M), found, status)) return false;
        if (!found) {
            missing = true;
            return true;
        }
    }
    return true;
}

// One old-layout table in the block "outpar".
bool oldTable(const std::string& path, int32_t level, bool globalLayout, int32_t& status) {
    // Level 0 keeps the global grid's columns, rows and layers; a magnifier level replaces them
    // with its own counts.
    const int32_t m = MODEL_SPOOL.m, n = MODEL_SPOOL.n, l = MODEL_SPOOL.l;
    int32_t c = m, r = n, k = l;
    if (level > 0) {
        const MagnifierRecord& rec = MAGNIFIERS.record[static_cast<size_t>(level)];
        c = rec.nxlu;
        r = rec.nylu;
        k = rec.nzlu;
    }
    // Each direction takes the larger of the grid's and the global count, so one size serves both
    // grids. A global grid of 100 x 80 x 5 with a magnifier of 40 x 120 x 3 gives 100 x 120 x 5 =
    // 60000 cells, more than either grid has. The product is formed in 64 bits, and the number of
    // finite volumes is the lower bound.
    const int64_t cells = std::max<int64_t>(int64_t{std::max(c, m)} * std::max(r, n) * std::max(k, l), DIVIERDATA.nvol);
    return SUBBLDWORK::inBlock("outpar", status, [&] {
        using SUBBLDWORK::chunk;
        OldTableScratch s;
        s.dx = chunk<float>(m);
        s.dy = chunk<float>(n);
        s.x = chunk<double>(std::max(c, m) + 1);
        s.y = chunk<double>(std::max(r, n) + 1);
        for (std::span<float>* a : {&s.z, &s.m, &s.m2, &s.m3, &s.kf, &s.kf2, &s.kf3, &s.gwn, &s.h, &s.gela})
            *a = chunk<float>(cells);
        for (std::span<int32_t>* a : {&s.iso, &s.contact, &s.marker}) *a = chunk<int32_t>(cells);
        s.bin = chunk<int32_t>(3 * cells);
        s.carried = chunk<int32_t>(8 * cells);
        s.names = chunk<int32_t>(1000);
        // The space is judged once, after all chunks have been asked for; the arrays may be used
        // only after this test.
        if (!SUBBLDWORK::enoughSpace("OUTPUT", status)) return false;
        OUTPAR(path, s, level, c, r, k, globalLayout, status);
        return status == 0;
    });
}

// One per-cell table of the new layout in the block "outparn".
bool cellTable(const std::string& path, int32_t level, int32_t& status) {
    // Declared outside the block's function, so that its storage outlasts the work done in the
    // block.
    std::vector<float> leakage;
    return SUBBLDWORK::inBlock("outparn", status, [&] {
        CellTableArrays a;
        if (!takeCellTableArrays(a, leakage, status)) return false;
        int32_t c = MODEL_SPOOL.m, r = MODEL_SPOOL.n, k = MODEL_SPOOL.l;
        if (level > 0) {
            const MagnifierRecord& rec = MAGNIFIERS.record[static_cast<size_t>(level)];
            c = rec.nxlu;
            r = rec.nylu;
            k = rec.nzlu;
        }
        OUTPA00(path, a, level, c, r, k, status);
        return status == 0;
    });
}

// The grid table of a vertical section, updated where it was found.
bool sectionTable(const std::string& path, int32_t& status) {
    const int32_t m = MODEL_SPOOL.m, n = MODEL_SPOOL.n, l = MODEL_SPOOL.l;
    const int64_t cells = std::max<int64_t>(int64_t{m} * n * l, DIVIERDATA.nvol);
    return SUBBLDWORK::inBlock("outpar", status, [&] {
        using SUBBLDWORK::chunk;
        CrossSectionScratch s;
        s.dx = chunk<float>(m);
        s.dy = chunk<float>(n);
        s.x = chunk<double>(m + 1);
        s.y = chunk<double>(n + 1);
        for (std::span<float>* a : {&s.z, &s.m, &s.kf, &s.h, &s.gel, &s.target}) *a = chunk<float>(cells);
        // Sized by finite volumes alone, and the counts below by grid cells alone, whereas the
        // other per-cell arrays take the larger of the two.
        s.source = chunk<float>(DIVIERDATA.nvol);
        s.counts = chunk<int32_t>(int64_t{m} * n * l);
        for (std::span<int32_t>* a : {&s.contact, &s.isolation}) *a = chunk<int32_t>(cells);
        s.names = chunk<int32_t>(1000);
        if (!SUBBLDWORK::enoughSpace("OUTPUT", status)) return false;
        OUTPARU(path, s, status);
        return status == 0;
    });
}

}  // namespace

// Works in three stages: find out which tables exist and choose a case, ask the user, then write.
// Nothing to write, or a "no", ends it quietly with status 0; failures go through fail().
void OUTDBP(int32_t& status) {
    status = 0;
    auto fail = [] { CATERR("outdbp"); };
    Tables t;
    if (!PARTABLE::dataFolder(t.data, status)) return fail();
    t.shared = MODEL_SPOOL.sharedFolder;
    // The separator is added again when a path is built, so a trailing one would be doubled.
    if (!t.shared.empty() && t.shared.back() == INSTALL.pathSeparator) t.shared.pop_back();
    t.prefix = MODEL_SPOOL.tablePrefix;
    // The pa00 switch takes precedence over the code form.
    const int32_t kind = MODEL_SPOOL.pa00 ? 2 : MODEL_SPOOL.codeForm == 1 ? 1 : 0;
    const bool english = INSTALL.language == 1;
    bool found = false, missing = false;
    // False means either "not there" or "inquiry failed", so the status has to be tested after a
    // false answer before it is taken as absence.
    auto has = [&](const char* suffix) {
        return t.exists(suffix, found, status) && found;
    };

    // Which tables there are, and what is to be written.
    int32_t kase = 0;
    bool timeTable = false;
    std::string sectionPath;
    if (kind != 1) {
        // Provisional: case 2 stands only when pa00.dbf is not found below, for that table takes
        // precedence and makes it case 3.
        kase = has("para.dbf") ? 2 : 0;
        if (status != 0) return fail();
        if (has("pa00.dbf")) {
            kase = 3;
            timeTable = has("pa0z.dbf");
            if (status != 0) return fail();
            if (!timeTable) {
                if (!anyMissing(t, 2, missing, status)) return fail();
                // Every magnifier has its table and no time table asks for a rewrite, so the user
                // is not even asked.
                if (!missing) return;
            }
        } else if (status != 0) {
            return fail();
        } else if (kase == 2) {
            // The question is put only when the input offers the change. After a yes, OUTDBPN does
            // the whole job and the update question below is not asked.
            if (BUILD_INPUT.offerNewModel &&
                AFFIRM(english ? "Do you want to change from old to new parameter model"
                               : "Wollen Sie vom alten zum neuen Parametermodell wechseln",
                       false)) {
                OUTDBPN(status);
                if (status != 0) return fail();
                return;
            }
            timeTable = has("parz.dbf");
            if (status != 0) return fail();
            if (!timeTable) {
                if (!anyMissing(t, 0, missing, status)) return fail();
                if (!missing) return;
            }
        } else {
            return;
        }
    } else {
        const bool para = has("para.dbf");
        if (status != 0) return fail();
        // par0.dbf is looked for only when para.dbf is absent, so para.dbf wins when both exist.
        const bool par0 = !para && has("par0.dbf");
        if (status != 0) return fail();
        if (para || par0) {
            const int32_t m = MODEL_SPOOL.m, n = MODEL_SPOOL.n, l = MODEL_SPOOL.l;
            // A vertical section has a single row but several columns and layers: 50 x 1 x 10
            // qualifies, while 50 x 1 x 1 goes on as an ordinary grid.
            if (m > 1 && n == 1 && l > 1 && MAGNIFIERS.count <= 1) {
                kase = -2;
                // The section's table is updated in the folder it was found in.
                const std::string suffix = para ? "para.dbf" : "par0.dbf";
                sectionPath = t.path(suffix);
                std::error_code error;
                // The form with an error code does not throw; a failed look counts as "not in the
                // data folder".
                if (!std::filesystem::exists(sectionPath, error) && !t.shared.empty())
                    sectionPath = t.shared + INSTALL.pathSeparator + t.prefix + suffix;
            } else {
                kase = 1;
                timeTable = has("parz.dbf");
                if (status != 0) return fail();
                if (!timeTable) {
                    if (!anyMissing(t, 1, missing, status)) return fail();
                    if (!missing) return;
                }
            }
        } else if (MODEL_SPOOL.dimensionTable && MODEL_SPOOL.originTable) {
            // Neither table exists, but the dimension and origin tables do: par0.dbf is written
            // for the global grid alone.
            kase = -1;
        } else {
            return;
        }
    }

    if (!AFFIRM(english ? "Do you want to update the model grid files" : "Wollen Sie die Parameterdateien aktualisieren",
                false))
        return;

    // The writers, in their order.
    auto missingTable = [&](int32_t k, int32_t M) {
        // Also false when the inquiry fails, which is why each use is followed by a test of the
        // status.
        return t.exists(magnifierSuffix(k, M), found, status) && !found;
    };
    bool ok = true;
    switch (kase) {
        case 3:
            // The target is always the data folder, even when the table was found only in the
            // shared one.
            if (timeTable) ok = cellTable(t.path("pa00.dbf"), 0, status);
            for (int32_t M : activeMagnifiers()) {
                if (!ok) break;
                // With a time table every active magnifier is written again and no inquiry is
                // made; without one, only those that have no table yet.
                const bool write = timeTable || missingTable(2, M);
                if (status != 0) return fail();
                if (write) ok = cellTable(t.path(magnifierSuffix(2, M)), M, status);
            }
            break;
        case 2:
            for (int32_t M : activeMagnifiers()) {
                const bool write = missingTable(0, M);
                if (status != 0) return fail();
                // ok is assigned only when a table is written, so skipping an existing table
                // leaves it true.
                if (write && !(ok = oldTable(t.path(magnifierSuffix(0, M)), M, false, status))) break;
            }
            break;
        case 1:
            // Only the global table is written with the global layout; the magnifiers' tables
            // below go without it.
            if (timeTable) ok = oldTable(t.path("par0.dbf"), 0, true, status);
            for (int32_t M : activeMagnifiers()) {
                if (!ok) break;
                const bool write = timeTable || missingTable(1, M);
                if (status != 0) return fail();
                if (write) ok = oldTable(t.path(magnifierSuffix(1, M)), M, false, status);
            }
            break;
        case -1:
            ok = oldTable(t.path("par0.dbf"), 0, true, status);
            break;
        case -2:
            ok = sectionTable(sectionPath, status);
            break;
        default:
            break;
    }
    if (!ok || status != 0) return fail();
    // Reached only after the writers have succeeded, so a failed update leaves the block "&lupe"
    // in place.
    const int32_t lupe = MEMNR("&lupe");
    if (lupe != 0) MEMDEL(lupe, status);
    if (status != 0) return fail();
}
