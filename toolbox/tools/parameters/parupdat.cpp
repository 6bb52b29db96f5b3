/*
 * Writes the element store of the area and line tools into a parameter table. A tool clears the
 * store, fills in colours, values and texts, and calls PARUPDAT or PARUPDAL, which differ in the
 * remembered layer range and the routine name. Both end in writeStore, which settles the layers,
 * checks the store, locks the table and then lets PUPDAT fetch one cell update after another from
 * a callback. The two layer ranges outlast a call and return to their defaults through the
 * subsystem reset registered at the end.
 */
#include "parupdat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablelock.h"
#include "isoparasw.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "foundation/base/work_job.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/messagepath.h"

namespace TLV {

// chooseLayers gets one of these by reference as its memory of the last choice. With one range per
// tool, a choice made in the area tool does not become the line tool's.
LayerRange PARUPDAT_LAYERS;
LayerRange PARUPDAL_LAYERS;

namespace {

void resetParupdat() {
    PARUPDAT_LAYERS = LayerRange{};
    PARUPDAL_LAYERS = LayerRange{};
}

// The fields written, in the order of the values of a cell update: the
// display fields w, wexp, colb, cola and asci.
const std::array<std::string, 5> kStoreFields = {PARAMETERS::kEditFields[0], PARAMETERS::kEditFields[1],
                                                 PARAMETERS::kEditFields[2], PARAMETERS::kEditFields[3],
                                                 PARAMETERS::kEditFields[4]};
// Position of colb in kStoreFields and so in CellUpdate::values; both have to change together.
constexpr size_t kColb = 2;
// Bit k of CellUpdate::kept belongs to value k, and cola is value 3. A covered element has no new
// text for cola, so this bit keeps the field from being blanked.
constexpr uint32_t kKeepCola = 1u << 3;
// The classes of the element updates counted in the closing box: an
// element covered (given a colour, value and text), one of those without
// a value, one not covered (blanked).
constexpr uint32_t kCovered = 0, kWithoutValue = 1, kBlanked = 2;

std::string nameAfterSeparator(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The widths of the written fields, read from the table's header; false
// after the dBase layer's message.
bool fieldWidths(const std::string& path, int32_t& wWidth, int32_t& colbWidth, std::string_view routine,
                 int32_t& status) {
    // The table is opened for its field widths alone and let go again before the return, so PUPDAT
    // does not start with it still open from here.
    DBOPEN(path, status);
    if (status != 0) {
        CATERR(routine);
        return false;
    }
    wWidth = DBFIELDL("w");
    colbWidth = DBFIELDL(kStoreFields[kColb]);
    DBASE::DBDISCARD();
    return true;
}

// All that can be refused without the table, the layer choice, the grid size and the colours, is
// settled before the lock is taken. A cancelled layer choice returns with status 0.
void writeStore(std::string_view table, std::span<const ElementRecord> store, int32_t nx, int32_t ny, int32_t nmg,
                LayerRange& remembered, std::string_view routine, int32_t& status) {
    status = 0;
    const bool en = english();
    const std::string path = FIXEDTEXT::trimRight(table);
    auto fail = [&] {
        // Callers recognise a failure by a positive status, so a zero or negative one is raised to
        // 1 before the routine is reported.
        if (status <= 0) status = 1;
        CATERR(routine);
    };
    // With one aquifer the range stays 1 to 1 and no question is asked.
    int32_t first = 1, last = 1;
    if (nmg > 1 && !chooseLayers(nmg, en ? "Select MGWL:" : "W\xE4hlen Sie die MGWL aus:", remembered, first, last))
        return;
    // The product is formed in 64 bits, as 50,000 by 50,000 elements would overflow 32. The number
    // in the message is capped at nine digits for the same reason.
    if (nx < 1 || ny < 1 || static_cast<int64_t>(nx) * ny > static_cast<int64_t>(store.size())) {
        CatValues v;
        v.i(static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(nx) * ny, 999999999))).a(shortenedPath(path), 64);
        CATMESS("TLVTOOLS", 360, v, status);
        return fail();
    }
    // The store is checked before the table is touched.
    const size_t cells = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    for (size_t k = 0; k < cells; ++k) {
        // Colour 99 still fits the two places of colb, 100 does not. Negative colours pass,
        // because they mark uncovered elements and are never printed.
        if (store[k].colour > 99) {
            CatValues v;
            v.a(kStoreFields[kColb], 10).a(shortenedPath(path), 64);
            CATMESS("TALVERON", 230, v, status);
            return fail();
        }
    }
    // The table's edit, from the reading of its fields to its replacement.
    TABLELOCK::Lock lock;
    // The lock object lives until this function returns, so the widths checked below belong to the
    // same table that PUPDAT then updates.
    if (!lock.take(path, TABLELOCK::Mode::Edit, routine, status)) return;
    int32_t wWidth = 0, colbWidth = 0;
    if (!fieldWidths(path, wWidth, colbWidth, routine, status)) return;
    // The limits follow from the texts made below: colb is printed with at least two characters
    // and w has seven. A width of 0 or less is not refused here.
    if ((colbWidth > 0 && colbWidth < 2) || (wWidth > 0 && wWidth < 7)) {
        pathMessage("DBOPEN", 10, path, status);
        return fail();
    }

    // A failure of the update ends the job with its message: the bar goes
    // as the job goes.
    WorkJob job(FIXEDTEXT::fit("Update " + nameAfterSeparator(path), 32));
    // One update is due per layer and element: layers 2 to 4 of a grid of 100 by 50 give 3 * 5000
    // = 15000.
    const int64_t total = static_cast<int64_t>(std::max(last - first + 1, 0)) * static_cast<int64_t>(cells);
    int64_t handed = 0;
    int32_t shownPercent = -1;
    // The position of the next update. The layer runs fastest, then the column, then the row: with
    // nx = 2 and layers 1 to 2 the order of (is, jz, mg) is (1,1,1), (1,1,2), (2,1,1), (2,1,2),
    // (1,2,1).
    int32_t is = 1, jz = 1, mg = first;
    // Handed to PUPDAT as its source of updates: each call fills u and moves the position on, and
    // false says that none is left.
    auto next = [&](CellUpdate& u, int32_t&) {
        if (last < first || jz > ny) return false;
        // The keys count from 1, the store from 0: with nx = 100, is = 3 and jz = 2 the index is 1
        // * 100 + 2 = 102. All layers of an element read the same record.
        const ElementRecord& e = store[static_cast<size_t>(jz - 1) * static_cast<size_t>(nx) +
                                       static_cast<size_t>(is - 1)];
        u.is = is;
        u.jz = jz;
        u.mg = mg;
        // An uncovered element leaves these five texts empty and keeps no field, which blanks w,
        // wexp, colb, cola and asci.
        u.values.assign(5, std::string());
        u.kept = 0;
        if (e.colour < 0) {
            u.classes = 1u << kBlanked;
        } else {
            parameterValueTexts(e.value, u.values[0], u.values[1]);
            u.classes = 1u << kCovered;
            if (FIXEDTEXT::isBlank(u.values[0])) u.classes |= 1u << kWithoutValue;
            char colour[8];
            std::snprintf(colour, sizeof colour, "%2d", e.colour);
            u.values[kColb] = colour;
            // The text fills its 32 characters without a closing zero, so its length has to be
            // given.
            u.values[4] = std::string(e.text, sizeof e.text);
            u.kept = kKeepCola;
        }
        if (++mg > last) {
            mg = first;
            if (++is > nx) {
                is = 1;
                ++jz;
            }
        }
        ++handed;
        const auto percent = static_cast<int32_t>(100 * handed / std::max<int64_t>(total, 1));
        // The bar moves just when the whole percentage changes, so a grid of a million elements
        // does not cause a million screen updates.
        if (percent != shownPercent) {
            shownPercent = percent;
            job.step(0.1f + static_cast<float>(percent));
        }
        return true;
    };
    CellUpdateCounts updated;
    // The table has one more node column than the grid has elements, hence nx + 1. Rows of that
    // closing column get no update, because is stops at nx.
    PUPDAT(path, nx + 1, nmg, kStoreFields, next, updated, status);
    if (status != 0) return fail();
    job.finish();
    // What happened to the table: the records whose bytes changed, those
    // given values and those blanked; a record that stays as it was is no
    // change, and a table of none is left as it was.
    if (updated.records == 0) return saidUnchanged(path);
    // The covered count includes the elements without a value, so the report words the latter as a
    // part of the former.
    const int32_t covered = updated.ofClass[kCovered], withoutValue = updated.ofClass[kWithoutValue],
                  blanked = updated.ofClass[kBlanked];
    char report[256];
    std::string shown = changedRecords(covered);
    if (withoutValue > 0) {
        std::snprintf(report, sizeof report, en ? ", %d of them without a value (w left blank)"
                                                : ", davon %d ohne Wert (w leer gelassen)",
                      withoutValue);
        shown += report;
    }
    if (blanked > 0)
        shown += "; " + (en ? countedText(blanked, " record not covered was blanked", " records not covered were blanked")
                            : countedText(blanked, " nicht bedeckte Zeile wurde geleert",
                                          " nicht bedeckte Zeilen wurden geleert"));
    DAFFIRM(shown, 1);
}

}  // namespace

std::span<ElementRecord> elementStore(std::span<int64_t> chunk) {
    std::span<ElementRecord> store = AREA::viewAs<ElementRecord>(chunk);
    return store.first(std::min<size_t>(store.size(), static_cast<size_t>(kElementStoreRecords)));
}

void setElementText(ElementRecord& record, std::string_view text) {
    std::memset(record.text, ' ', sizeof record.text);
    std::memcpy(record.text, text.data(), std::min(text.size(), sizeof record.text));
}

void clearElementStore(std::span<ElementRecord> store, int32_t nx, int32_t ny) {
    // Negative extents count as 0, and the product is cut to the size of the store. Records behind
    // the first nx * ny keep their old content.
    const size_t n = std::min(store.size(), static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0)));
    for (size_t k = 0; k < n; ++k) {
        store[k].colour = -1;
        store[k].value = 0.0f;
        std::memset(store[k].text, ' ', sizeof store[k].text);
    }
}

// Lets a tool test the grid before it fills the store. A grid without elements passes here;
// writeStore refuses nx or ny below 1 itself.
bool storeHoldsGrid(std::span<const ElementRecord> store, int32_t nx, int32_t ny, const std::string& table,
                    std::string_view routine, int32_t& status) {
    const int64_t cells = static_cast<int64_t>(nx) * ny;
    if (cells <= static_cast<int64_t>(store.size())) return true;
    CatValues v;
    v.i(static_cast<int32_t>(std::min<int64_t>(cells, 999999999))).a(shortenedPath(table), 64);
    CATMESS("TLVTOOLS", 360, v, status);
    status = 1;
    CATERR(routine);
    return false;
}

void parameterValueTexts(float value, std::string& w, std::string& wexp) {
    // Blanks also stand in when valueTexts cannot format the value. writeStore recognises an
    // element without a value by this blank w.
    if (std::fabs(value) >= 5.0e37f || !PARAMETERS::valueTexts(value, w, wexp)) {
        w = std::string(7, ' ');
        wexp = std::string(3, ' ');
    }
}

void PARUPDAT(std::string_view table, std::span<const ElementRecord> store, int32_t nx, int32_t ny, int32_t nmg,
              int32_t& status) {
    writeStore(table, store, nx, ny, nmg, PARUPDAT_LAYERS, "parupdat", status);
}

void PARUPDAL(std::string_view table, std::span<const ElementRecord> store, int32_t nx, int32_t ny, int32_t nmg,
              int32_t& status) {
    writeStore(table, store, nx, ny, nmg, PARUPDAL_LAYERS, "parupdal", status);
}

}  // namespace TLV

VELDRA_SUBSYSTEM(parupdat_layers, TLV::resetParupdat)
