/*
 * Writes a saved result array with one value per node into the fields w and wexp of the parameter
 * tables picked by the user. TLVSATOP reads and scales the array, finds the topology that goes
 * with it and keeps working copies of both in the block saverd. For each chosen table it takes a
 * grid in the nested block stpupdat, and STPUPDAT spreads the values over that grid by is, jz and
 * mg and then edits the table's records from it. The grid in between frees the update from the
 * order of the records. The layer range and the table dimensions outlive a call and are cleared by
 * resetTlvsatop.
 */
#include "tlvsatop.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "contrlfile.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablelock.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "foundation/store/memory.h"
#include "parafile.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace TLV {

// Shared by the tables of a call and by later calls: STPUPDAT hands it to each layer question and
// words the title by the layer count held in it.
LayerRange TLVSATOP_LAYERS;

namespace {

constexpr char kSep = '/';

// The dimensions of the listed tables, kept for the run.
struct TableDimensions {
    // ni, nj and nl bound the keys is, jz and mg and give the grid its size; l is the number that
    // the first topology value of an element must equal for the element to belong to this table.
    int32_t ni = 0, nj = 0, nl = 0, l = 0;
};
// Indexed by the table's position in the list GETPARAS returns, not by its name, and as long as
// that list's array.
std::array<TableDimensions, 100> g_dimensions;

void resetTlvsatop() {
    TLVSATOP_LAYERS = LayerRange{};
    g_dimensions = {};
}

// Reads an array file into the work area; the array's index (0 after a
// failure, whose message MEMIN has shown).
int32_t readArray(const std::string& file, std::string& name, int32_t& status) {
    // The name goes in as eight blanks and comes back as the array's own; the array is then found
    // in the store by it, so the caller learns both the index and which kind of result was read.
    name.assign(8, ' ');
    MEMIN(name, file, status);
    if (status != 0) return 0;
    return MEMNR(name);
}

}  // namespace

// A blank file opens the selector, and a path still blank afterwards ends the call before anything
// is read. The steps build on each other: the value count n from the result array is what the
// topology is checked against, and both must stand in saverd before a table is touched.
void TLVSATOP(std::string_view file, int32_t& status) {
    status = 0;
    const bool en = english();
    std::string path = FIXEDTEXT::trimRight(file);
    if (path.empty()) {
        chooseProjectFile("", projectFolderFor("save"), path, "tlvsatop", status);
        if (path.empty()) return;
    }
    // Some callers arrive with status still 0, for instance when readArray returns index 0 because
    // the store does not know the name; status is raised to 1 here so that the caller sees the
    // failure.
    auto fail = [&] {
        CATERR("saverd");
        CATERR("tlvsatop");
        if (status == 0) status = 1;
    };

    // The result array, scaled to the project's units.
    std::string name;
    const int32_t read = readArray(path, name, status);
    if (read == 0) return fail();
    int32_t type = 0, length = 0, n = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMTYP(read, type, status);
    if (status == 0) MEMDIM(read, length, n, d2, d3, d4, status);
    // Extra dimensions of 0 or 1 pass, since they add no values: 500 x 1 is accepted, 500 x 3 is
    // refused.
    if (status != 0 || type != MEMORYMOD::kReal || n < 1 || d2 > 1 || d3 > 1 || d4 > 1) {
        // A file of another kind, or an array of more than one value per
        // node: said as such, not as a failed write.
        status = 0;
        pathMessage("TLVTOOLS", 780, path, status);
        return fail();
    }
    std::vector<float> values(static_cast<size_t>(n));
    MEMRDR(read, values, status);
    if (status != 0) return fail();
    const std::string arrayName = FIXEDTEXT::trimRight(name);
    // The two rules below multiply into one factor, so a name that meets both gets both. The
    // array's name decides, not the file's.
    float factor = 1.0f;
    if (arrayName.find(ARR::FAMILY::trarh) != std::string::npos) {
        int32_t code = 1;
        std::string unit;
        CONTRLFILE::RHO_MASS_UNIT(code, unit, status);
        if (status > 0) return fail();
        // Indexed by code - 1 after the clamp, so code 3 gives 1000, and a code of 0 or 9 is read
        // as 1 or 6 instead of reaching past the table.
        constexpr float kDensity[6] = {1.0f, 1.0f, 1000.0f, 1000000.0f, 1.0f, 1.0f};
        factor *= kDensity[std::clamp(code, 1, 6) - 1];
    }
    // A q anywhere in the name is enough. The 60 is preset before Q_MASS_UNIT gets the variable.
    if (arrayName.find("&print") != std::string::npos || arrayName.find('q') != std::string::npos) {
        float flow = 60.0f;
        std::string unit;
        CONTRLFILE::Q_MASS_UNIT(flow, unit, status);
        if (status > 0) return fail();
        factor *= flow;
    }
    // The unit queries fail on a positive status only; a negative one is dropped here, or the
    // checks for a status other than 0 further down would take it for a failure.
    status = 0;
    // Magnitudes of 5e37 and more mark a node without a value and stay unscaled, because a small
    // factor could bring them below the limit by which STPUPDAT leaves the fields blank.
    if (factor != 1.0f)
        for (auto& v : values)
            if (std::fabs(v) < 5.0e37f) v *= factor;
    // The scaled values are stored under the fixed name ARR::fsave and the array just read is
    // deleted. An array that already bears that name is left as read; the rest of the run works
    // from the vector values in either case.
    if (arrayName != ARR::fsave) {
        int32_t index = 0;
        MEMDEF(ARR::fsave, MEMORYMOD::kReal, 4, n, 0, 0, 0, index, status);
        if (status == 0) MEMWTR(index, values, status);
        int32_t gone = 0;
        MEMDEL(MEMNR(name), gone);
        if (status != 0) return fail();
    }

    // The topology of the output time, else the run's.
    const size_t slash = path.rfind(kSep);
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // The first two characters of the file name give way to "to" and the rest is kept as the
    // output's label: "xx12" leads to "to12" in the same folder. A name of two characters or fewer
    // gives plain "to".
    std::string topologyFile = folder + "to" + (base.size() > 2 ? base.substr(2) : std::string());
    std::error_code ec;
    const bool timed = std::filesystem::is_regular_file(topologyFile, ec);
    // A missing file is no error, it means the run's own topology is taken. Any other error stops
    // here, since falling back could pair the values with a topology of another time.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        pathMessage("TLVTOOLS", 20, topologyFile, status);
        return fail();
    }
    if (!timed) topologyFile = folder + ARR::topology;
    std::string topologyName;
    int32_t topo = readArray(topologyFile, topologyName, status);
    if (topo == 0) return fail();
    // An array read under another name is copied to ARR::topology and then deleted; topo must move
    // to the copy, as the old index is gone.
    if (timed && FIXEDTEXT::trimRight(topologyName) != ARR::topology) {
        int32_t tl = 0, t1 = 0, t2 = 0, t3 = 0, t4 = 0, ttype = 0, index = 0;
        MEMDIM(topo, tl, t1, t2, t3, t4, status);
        MEMTYP(topo, ttype, status);
        MEMDEF(ARR::topology, ttype, tl, t1, t2, t3, t4, index, status);
        if (status == 0) MEMCOP(topo, index, status);
        int32_t gone = 0;
        MEMDEL(topo, gone);
        if (status != 0) return fail();
        topo = index;
    }
    int32_t tlength = 0, rows = 0, columns = 0, t3 = 0, t4 = 0, ttype = 0;
    MEMDIM(topo, tlength, rows, columns, t3, t4, status);
    MEMTYP(topo, ttype, status);
    // The topology needs one column per value, as column k places value k, and at least four rows,
    // of which the first four are used: l, is, jz and mg.
    if (status != 0 || ttype != MEMORYMOD::kReal || rows < 4 || columns != n) {
        status = 0;
        pathMessage("GEOISOL", 90, topologyFile, status);
        return fail();
    }

    // The working copies in the block saverd.
    AREABOPN("saverd", status);
    if (status != 0) return fail();
    const auto count = static_cast<size_t>(n);
    // Sizes in 8-byte words, rounded up, for four floats and one float per node: n = 3 gives 48
    // bytes or 6 words, and 12 bytes or 2 words. The 64-bit product keeps a large n from
    // overflowing.
    const int64_t topologyWords = (16 * static_cast<int64_t>(n) + 7) / 8, valueWords = (4 * static_cast<int64_t>(n) + 7) / 8;
    const int64_t at = IAREA(topologyWords), av = IAREA(valueWords);
    if (!AREA::enoughSpace("TLVTOOLS", 10, status) || at == 0 || av == 0) {
        status = 1;
        CATERR("tlvsatop");
        return;
    }
    std::span<float> topology = AREA::viewAs<float>(AREA::words(at, static_cast<size_t>(topologyWords)), 4 * count);
    std::span<float> saved = AREA::viewAs<float>(AREA::words(av, static_cast<size_t>(valueWords)), count);
    MEMRR2(topo, topology, 1, 4, 1, n, status);
    if (status != 0) return fail();
    std::copy(values.begin(), values.end(), saved.begin());

    // The parameter tables.
    std::array<PARAFILE::ParameterTable, 100> list;
    int32_t listed = 0;
    PARAFILE::GETPARAS(list, true, listed, status);
    if (status != 0) {
        CATERR("tlvsatop");
        return;
    }
    // For an end that is no failure of a call: the text is shown, the block is closed and status
    // is what the closing returns.
    auto leave = [&](std::string_view english, std::string_view german) {
        DAFFIRM(en ? english : german, 1);
        AREABCLS("saverd", status);
    };
    if (listed == 0) {
        PARAFILE::NOTABLES(status);
        CATERR("tlvsatop");
        int32_t closed = 0;
        AREABCLS("saverd", closed);
        return;
    }
    const std::string firstName = list[0].name;
    // Judged by the first table of the list alone, so the global table has to come first there.
    const bool global = PARAFILE::NAMING.paNaming ? firstName.find("pa00.dbf") != std::string::npos
                                                  : firstName.find("par0.dbf") != std::string::npos ||
                                                        firstName.find("para.dbf") != std::string::npos ||
                                                        PARAFILE::refinementCode(firstName, listed) == " 0";
    if (!global) return leave("Global parameter file not found", "Globale Parameterdatei nicht gefunden");
    std::vector<std::string> names;
    for (int32_t k = 0; k < listed; ++k) {
        const auto& entry = list[static_cast<size_t>(k)];
        TableDimensions d;
        int32_t dimensions = 0;
        PARAFILE::PARDIMEN(entry.folder + entry.name, d.ni, d.nj, d.nl, d.l, dimensions);
        if (dimensions != 0) {
            // Shown; the table is not offered.
            CATCLS();
            d = TableDimensions{};
        }
        if (d.ni >= 1) g_dimensions[static_cast<size_t>(k)] = d;
        names.push_back(FIXEDTEXT::fit(entry.name, 20));
    }
    std::vector<std::string> chosen(100, std::string(12, ' '));
    int32_t nchosen = 0;
    GETSELDB(en ? "Select parameter datasets" : "W\xE4hlen Sie die Parameterdateien aus", names, listed, chosen,
             nchosen);
    if (nchosen <= 0) {
        AREABCLS("saverd", status);
        return;
    }
    // The tables are updated in the order of the choice. A failure ends the loop and leaves the
    // tables after it untouched; those finished before it stay updated.
    for (int32_t c = 0; c < nchosen; ++c) {
        for (int32_t k = 0; k < listed; ++k) {
            const auto& entry = list[static_cast<size_t>(k)];
            if (!sameName(entry.name, chosen[static_cast<size_t>(c)])) continue;
            const TableDimensions& d = g_dimensions[static_cast<size_t>(k)];
            if (d.ni < 1 || d.nj < 1 || d.nl < 1) continue;
            // Opened and closed once per table, so that each grid has its own table's size and two
            // grids never stand in the work area together.
            AREABOPN("stpupdat", status);
            if (status != 0) {
                CATERR("tlvsatop");
                return;
            }
            const int64_t cells = static_cast<int64_t>(d.ni) * d.nj * d.nl;
            const int64_t words = (4 * cells + 7) / 8;
            const int64_t ag = IAREA(words);
            if (!AREA::enoughSpace("TLVTOOLS", 10, status) || ag == 0) {
                status = 1;
                CATERR("tlvsatop");
                return;
            }
            std::span<float> grid = AREA::viewAs<float>(AREA::words(ag, static_cast<size_t>(words)),
                                                        static_cast<size_t>(cells));
            STPUPDAT(entry.folder + entry.name, FIXEDTEXT::fit(entry.name, 12), topology, saved, grid, n, d.l, d.ni,
                     d.nj, d.nl, status);
            if (status != 0) {
                CATERR("tlvsatop");
                return;
            }
            AREABCLS("stpupdat", status);
        }
    }
    AREABCLS("saverd", status);
}

// topology holds four floats per element, values one, both in the same element order. A cancelled
// layer question returns with status 0 and the table unread, so the caller goes on to the next
// table.
void STPUPDAT(std::string_view table, std::string_view name, std::span<const float> topology,
              std::span<const float> values, std::span<float> grid, int32_t n, int32_t l, int32_t ni, int32_t nj,
              int32_t nl, int32_t& status) {
    status = 0;
    const bool en = english();
    const std::string shownName = FIXEDTEXT::trimRight(name);
    int32_t first = 1, last = 1;
    if (nl > 1) {
        const std::string title = nl == TLVSATOP_LAYERS.layers
                                      ? std::string(en ? "Select MGWL:" : "W\xE4hlen Sie die MGWL aus:")
                                      : (en ? "Select MGWL for " : "W\xE4hlen Sie die MGWL f\xFCr ") + shownName;
        if (!chooseLayers(nl, title, TLVSATOP_LAYERS, first, last)) return;
    }

    // The work grid.
    std::fill(grid.begin(), grid.end(), -1.0e38f);
    int32_t outside = 0;
    for (int32_t k = 0; k < n; ++k) {
        const auto t = static_cast<size_t>(4 * k);
        // The topology keeps whole numbers as floats, hence the rounding. Elements with another l
        // are passed over without being counted.
        if (static_cast<int32_t>(std::lround(topology[t])) != l) continue;
        const auto is = static_cast<int32_t>(std::lround(topology[t + 1]));
        const auto jz = static_cast<int32_t>(std::lround(topology[t + 2]));
        const auto mg = static_cast<int32_t>(std::lround(topology[t + 3]));
        // Checked before the grid is indexed; the count goes into the closing message.
        if (is < 1 || is > ni || jz < 1 || jz > nj || mg < 1 || mg > nl) {
            ++outside;
            continue;
        }
        // is runs fastest, then jz, then mg: with ni = 10 and nj = 5 the cell is 3, jz 2, mg 1 is
        // 2 + 10 * (1 + 5 * 0) = 12. The lookup in the record loop must use the same formula. When
        // two elements share a cell, the later one stays.
        grid[static_cast<size_t>((is - 1) + ni * ((jz - 1) + nj * (mg - 1)))] = values[static_cast<size_t>(k)];
    }

    // The table, edited under its lock from its reading to its replacement.
    const std::string path = FIXEDTEXT::trimRight(table);
    TABLELOCK::Lock lock;
    if (!lock.take(path, TABLELOCK::Mode::Edit, "stpupdat", status)) return;
    DBOPEN(path, status);
    if (status != 0) {
        CATERR("stpupdat");
        return;
    }
    const int32_t records = DBASE::TABLE.recordCount;
    const int32_t wWidth = DBFIELDL("w"), eWidth = DBFIELDL("wexp");
    // Ends the update before the loop's changes are complete: the open table is discarded, and
    // status is set to 1 whatever CATMESS left in it. Message 60 takes the field's name ahead of
    // the path.
    auto giveUp = [&](std::string_view section, int32_t number, const std::string& field) {
        DBASE::DBDISCARD();
        CatValues v;
        if (number == 60) v.a(field, 8);
        v.a(shortenedPath(path), 64);
        CATMESS(section, number, v, status);
        status = 1;
        CATERR("stpupdat");
    };
    if (wWidth < 1) return giveUp("DBOPEN", 60, "w");
    if (eWidth < 1) return giveUp("DBOPEN", 60, "wexp");
    // A record that stops the update ends the job with its message: the
    // bar goes as the job goes.
    WorkJob job(FIXEDTEXT::fit("Update " + shownName, 32));
    std::string text;
    bool end = false, changed = false;
    int32_t done = 0, count = 0;
    for (;;) {
        // The call takes back the record edited on the previous turn, with changed saying whether
        // it was, and brings the next one. An edit of the last record is therefore handed over by
        // the call that reports the end.
        DBUPDATL(text, changed, end, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            CATERR("stpupdat");
            return;
        }
        if (end) break;
        changed = false;
        ++done;
        // The divisor is at least 1 for a table that counts no records. Record 50 of 200 gives
        // 25.1.
        job.step(0.1f + 100.0f * static_cast<float>(done) / static_cast<float>(std::max(records, 1)));
        int32_t key[3] = {0, 0, 0};
        const char* fields[3] = {"is", "jz", "mg"};
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t p = DBPOSITION(fields[k]), w = DBFIELDL(fields[k]);
            std::string field = p >= 1 && w >= 1 ? text.substr(static_cast<size_t>(p - 1), static_cast<size_t>(w)) : std::string();
            // Stays -1 when the field is absent or blank, so a record without a complete key stops
            // the whole update just as an unreadable number does.
            int32_t flag = -1;
            if (!FIXEDTEXT::isBlank(field)) GEOINT(field, key[k], flag);
            if (flag != 0) return giveUp("DBOPEN", 10, "");
        }
        const int32_t is = key[0], jz = key[1], mg = key[2];
        // Records outside the chosen layers keep their old values. The test against nl also keeps
        // the grid index in range should last exceed it.
        if (is < 1 || is > ni || jz < 1 || jz > nj || mg < first || mg > last || mg > nl) continue;
        // A value that does not fit ends the update with the record named.
        auto written = [&](const std::string& w, const std::string& e) {
            if (writeField(text, "w", w, done, path, status) && writeField(text, "wexp", e, done, path, status))
                return true;
            DBASE::DBDISCARD();
            CATERR("stpupdat");
            return false;
        };
        // Both fields are emptied first, so a record in the chosen layers whose cell has no value
        // loses its old one. changed is set before the test for a value, as the blanking alone has
        // to be written too.
        if (!written("", "")) return;
        changed = true;
        const float v = grid[static_cast<size_t>((is - 1) + ni * ((jz - 1) + nj * (mg - 1)))];
        if (std::fabs(v) >= 5.0e37f) continue;
        std::string w, e;
        // Plain form with wexp blank: 12.3456 becomes " 12.346", and the upper end 999 still fills
        // exactly the seven characters. Zero falls outside and takes the exponent form.
        if (v >= 0.1f && v <= 999.0f) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%7.3f", static_cast<double>(v));
            w = buffer;
        } else if (v >= 0.0f) {
            const std::string t = fractionExponentText(v, 12, 4);
            w = t.substr(1, 7);
            e = t.substr(9, 3);
        } else {
            // Both exponent forms give seven characters to w, skip one and give three to wexp, 11
            // in all. The text for values from 0 up is 12 wide and drops its leading character; a
            // negative one is made 11 wide and used from its first, where the sign may stand.
            const std::string t = fractionExponentText(v, 11, 4);
            w = t.substr(0, 7);
            e = t.substr(8, 3);
        }
        if (!written(w, e)) return;
        // Counts records that received a value; those merely blanked are not in the number shown
        // at the end.
        ++count;
    }
    job.finish();
    std::string shown = TLV::changedRecords(count, shownName);
    if (outside > 0)
        shown += ", " + (en ? TLV::countedText(outside, " element outside the grid passed over",
                                               " elements outside the grid passed over")
                            : TLV::countedText(outside, " Element au\xDF" "erhalb des Gitters \xFC" "bergangen",
                                               " Elemente au\xDF" "erhalb des Gitters \xFC" "bergangen"));
    DAFFIRM(shown, 1);
}

}  // namespace TLV

VELDRA_SUBSYSTEM(tlvsatop, TLV::resetTlvsatop)
