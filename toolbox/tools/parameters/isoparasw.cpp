#include "isoparasw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "dbftopar.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "isoparrd.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "toolbox/dialog/optdlg_state.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/dialog/toolvalues.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace PARAMETERS {

namespace {

ParameterEditing gEditing;

bool english() {
    return INSTALL.language == 1;
}

// A colour number right-aligned in two characters, blank for 0.
std::string colourText(int32_t colour) {
    if (colour == 0) return "  ";
    char t[16];
    std::snprintf(t, sizeof t, "%2d", colour);
    return t;
}

// Writes the edits collected for one table in one pass (its work copy
// waits for the set to be placed); changed: whether a record's bytes
// changed (else the table stays as it was, without a work copy).
void writeTable(const EditedTable& t, bool& changed, int32_t& status) {
    status = 0;
    changed = false;
    if (t.edits.empty()) return;
    std::vector<std::string> fields(kEditFields.begin(), kEditFields.end());
    size_t at = 0;
    auto next = [&](TLV::CellUpdate& u, int32_t&) {
        if (at >= t.edits.size()) return false;
        const CollectedEdit& c = t.edits[at++];
        u.is = c.is;
        u.jz = c.jz;
        u.mg = c.mg;
        u.values = c.values;
        return true;
    };
    TLV::CellUpdateCounts updated;
    TLV::PUPDAT(t.table, t.columns, t.layerCount, fields, next, updated, status);
    changed = updated.records > 0;
}

// The table being edited, taken out of the editing state (none: magnifier
// -1).
EditedTable takeCurrent() {
    ParameterEditing& e = gEditing;
    EditedTable t{e.magnifier, e.table, e.columns, e.layerCount, {}};
    t.edits.swap(e.edits);
    e.magnifier = -1;
    e.table.clear();
    return t;
}

// Writes the edits collected for every table of the editing, the copies
// replacing the tables as one set, and forgets the tables; written lists
// the tables replaced, unchanged those edited whose records all stayed as
// they were (not written). Nothing when none is being edited.
void writeCollected(std::vector<std::string>& written, std::vector<std::string>& unchanged, int32_t& status) {
    status = 0;
    written.clear();
    unchanged.clear();
    ParameterEditing& e = gEditing;
    std::vector<EditedTable> tables;
    tables.swap(e.waiting);
    if (e.magnifier >= 0) tables.push_back(takeCurrent());
    SAFEFILE::FileSet set;
    for (const EditedTable& t : tables) {
        bool changed = false;
        writeTable(t, changed, status);
        if (status > 0) return;
        if (!t.edits.empty()) (changed ? written : unchanged).push_back(t.table);
    }
    std::string failed;
    if (!set.place(&failed)) {
        written.clear();
        TLV::pathMessage("TALVERON", 30, failed, status);
        if (status <= 0) status = 1;
    }
}

// Draws the cell's new look on the current output device.
void redraw(double x1, double x2, double y1, double y2, int32_t cola, int32_t colb, float value,
            std::string_view text, double yFactor) {
    const double ox = TLV::BLOCK.originX, oy = TLV::BLOCK.originY;
    const double a = x1 - ox, b = x2 - ox, c = (y1 - oy) * yFactor, d = (y2 - oy) * yFactor;
    const double x[5] = {a, b, b, a, a}, y[5] = {c, c, d, d, c};
    TLV::GRAPFL(x, y, 5, colb != 0 ? colb : TLV::DRAW.currentColour, 0, 0);
    const double cx = (a + b) / 2, cy = (c + d) / 2, quarter = (d - c) / 4;
    const int32_t ink = cola != 0 ? cola : 1;
    if (!FIXEDTEXT::isBlank(text)) TLV::GRATXTP(cx, cy + quarter, 0.0f, -3, FIXEDTEXT::fit(text, 32), ink);
    if (value > -5.0e37f) TLV::GRATXTP(cx, cy - quarter, 0.0f, -3, FIXEDTEXT::fit(TLV::encodeText(value), 12), ink);
}

}  // namespace

ParameterEditing& parameterEditing() {
    return gEditing;
}

void resetParameterEditing() {
    gEditing = ParameterEditing{};
}

bool valueTexts(float value, std::string& w, std::string& wexp) {
    if (value == -1.0e38f) {
        w = std::string(7, ' ');
        wexp = std::string(3, ' ');
        return true;
    }
    char t[64];
    if (value >= 0.1f && value <= 999.0f) {
        std::snprintf(t, sizeof t, "%7.3f", static_cast<double>(value));
        w = t;
        wexp = std::string(3, ' ');
        return w.size() == 7;
    }
    if (!std::isfinite(value)) return false;
    std::snprintf(t, sizeof t, "%.4E", static_cast<double>(value));
    std::string s = t;  // d.ddddE+xx, or -d.ddddE+xx
    const size_t width = value >= 0.0f ? 12 : 11;
    // An exponent of three digits does not fit wexp.
    if (s.size() != (value >= 0.0f ? 10u : 11u)) return false;
    s = std::string(width - s.size(), ' ') + s;
    if (value >= 0.0f) {
        w = s.substr(1, 7);
        wexp = s.substr(9, 3);
    } else {
        w = s.substr(0, 7);
        wexp = s.substr(8, 3);
    }
    return true;
}

void ISOPARASW(int32_t magnifier, int32_t is, int32_t jz, int32_t mg, int32_t cola, int32_t colb, float value,
               std::string_view text, int32_t& status) {
    status = 0;
    ParameterEditing& e = gEditing;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isoparas");
    };
    if (magnifier < 0) {
        // The end of the editing: the edits written once, then reported.
        if (e.magnifier < 0 && e.waiting.empty()) return;
        std::vector<std::string> written, unchanged;
        writeCollected(written, unchanged, status);
        e.cells.clear();
        if (status > 0) return fail();
        for (const std::string& table : written)
            TLV::DAFFIRM(FIXEDTEXT::trimRight(table) + "... " + (english() ? "saved" : "gespeichert"), 1);
        for (const std::string& table : unchanged) TLV::saidUnchanged(table);
        return;
    }
    // 1. to 4. The table of the magnifier; another one's edits wait to be
    // written with it, and a table edited before in this editing takes its
    // edits up again.
    if (e.magnifier != magnifier) {
        if (e.magnifier >= 0) e.waiting.push_back(takeCurrent());
        const auto before = std::find_if(e.waiting.begin(), e.waiting.end(),
                                         [&](const EditedTable& t) { return t.magnifier == magnifier; });
        if (before != e.waiting.end()) {
            e.magnifier = before->magnifier;
            e.table = before->table;
            e.columns = before->columns;
            e.layerCount = before->layerCount;
            e.edits.swap(before->edits);
            e.waiting.erase(before);
        }
    }
    if (e.magnifier != magnifier) {
        std::string table;
        if (!findParameterTable(magnifier, elementDisplay().codeWidth, table, status)) return fail();
        if (table.empty()) return;
        GRID::LastNode last;
        GRID::readLastNode(table, last, status);
        if (status > 0) return fail();
        // (The field table stays that of the table read last.)
        int32_t display = 0;
        for (const char* f : kEditFields) display += TLV::DBFIELDL(f) > 0;
        if (!last.readable || last.is < 1 || last.mg < 1) {
            TLV::pathMessage("TALVERON", 20, table, status);
            return fail();
        }
        // A table without any display field cannot take the values: said
        // once, rather than reporting it saved when nothing was written.
        if (display == 0) {
            if (e.refused != table)
                TLV::DAFFIRM(table + (english() ? ": no field w, wexp, colb, cola or asci to hold the values"
                                                : ": kein Feld w, wexp, colb, cola oder asci f\xFCr die Werte"),
                             1);
            e.refused = table;
            return;
        }
        e.magnifier = magnifier;
        e.table = table;
        e.columns = last.is;
        e.layerCount = last.mg;
    }
    // 5. The record of the cell must carry its key; it is read, not
    // written, here.
    const int64_t record = (static_cast<int64_t>(jz - 1) * e.columns + (is - 1)) * e.layerCount + mg;
    TLV::DBOPENR(e.table, status);
    if (status > 0) return fail();
    std::string r;
    bool sorted = record >= 1 && record <= DBASE::TABLE.recordCount && mg >= 1 && mg <= e.layerCount;
    if (sorted) {
        TLV::DBREAD(static_cast<int32_t>(record), r, status);
        if (status > 0) return fail();
        int32_t ri = 0, rj = 0, rm = 0;
        bool e1 = true, e2 = true, e3 = true;
        TLV::DBINT(r, "is", ri, e1);
        TLV::DBINT(r, "jz", rj, e2);
        TLV::DBINT(r, "mg", rm, e3);
        if (e1 || e2 || e3) {
            int32_t closing = 0;
            TLV::DBCLOS(closing);
            TLV::pathMessage("TALVERON", 30, e.table, status);
            return fail();
        }
        sorted = ri == is && rj == jz && rm == mg;
    }
    int32_t closing = 0;
    TLV::DBCLOS(closing);
    if (!sorted) {
        CatValues v;
        v.a(shortenedPath(e.table), 64);
        CATMESS("TLVTOOLS", 170, v, status);
        return fail();
    }
    // 6. and 7. The texts of the fields.
    std::string w, wexp;
    if (!valueTexts(value, w, wexp) || std::abs(colb) > 99 || std::abs(cola) > 99) {
        TLV::pathMessage("TALVERON", 30, e.table, status);
        return fail();
    }
    CollectedEdit edit{is, jz, mg, {w, wexp, colourText(colb), colourText(cola), FIXEDTEXT::fit(text, 32)}};
    // 8. Collected; a later edit of the same record replaces an earlier one.
    auto same = std::find_if(e.edits.begin(), e.edits.end(),
                             [&](const CollectedEdit& c) { return c.is == is && c.jz == jz && c.mg == mg; });
    if (same != e.edits.end())
        *same = edit;
    else
        e.edits.push_back(edit);
}

namespace {

// The value dialog and the edits of one pick; written tells whether a
// layer was edited.
bool editValues(int32_t magnifier, int32_t is, int32_t jz, int32_t onlyLayer, bool& written, int32_t& status) {
    written = false;
    int32_t dialog = 0;
    OPTDLG::GETASCI(dialog);
    auto& m = OPTDLG::OPTMEM;
    if (dialog != 0) {
        ISOPARASW(-1, 0, 0, 0, 0, 0, 0.0f, " ", status);
        return false;
    }
    if (magnifier < 0 || magnifier > 99) return false;
    for (int32_t mg = 1; mg <= 99; ++mg) {
        if (!gEditing.layers[static_cast<size_t>(magnifier)][static_cast<size_t>(mg)]) continue;
        if (onlyLayer > 0 && mg != onlyLayer) continue;
        ISOPARASW(magnifier, is, jz, mg, m.asciColourA, m.asciColourB, m.asciValue, m.asciText, status);
        if (status > 0) return false;
        written = true;
    }
    return true;
}

}  // namespace

void ISOASDBF(int32_t magnifier, int32_t is, int32_t jz, double x1, double x2, double y1, double y2,
              int32_t& status) {
    status = 0;
    bool written = false;
    if (!editValues(magnifier, is, jz, 0, written, status)) {
        if (status > 0) CATERR("isoasdbf");
        return;
    }
    const auto& m = OPTDLG::OPTMEM;
    if (written && gEditing.cells.size() < kEditedCells)
        gEditing.cells.push_back(
            {x1, y1, x2, y2, m.asciValue, m.asciColourB, m.asciColourA, 0, FIXEDTEXT::fit(m.asciText, 32)});
    redraw(x1, x2, y1, y2, m.asciColourA, m.asciColourB, m.asciValue, m.asciText, 1.0);
}

void ISOASCDBF(int32_t magnifier, int32_t is, int32_t jz, int32_t mg, int32_t number, double x1, double x2,
               double y1, double y2, int32_t& status) {
    status = 0;
    bool written = false;
    if (!editValues(magnifier, is, jz, std::max(mg, 1), written, status)) {
        if (status > 0) CATERR("isoasdbf");
        return;
    }
    if (!written) return;
    const auto& m = OPTDLG::OPTMEM;
    const EditedCell cell{x1, y1, x2, y2, m.asciValue, m.asciColourB, m.asciColourA, number,
                          FIXEDTEXT::fit(m.asciText, 32)};
    auto same = std::find_if(gEditing.cells.begin(), gEditing.cells.end(),
                             [&](const EditedCell& c) { return c.sectionElement == number; });
    if (same != gEditing.cells.end())
        *same = cell;
    else if (gEditing.cells.size() < kEditedCells)
        gEditing.cells.push_back(cell);
    redraw(x1, x2, y1, y2, m.asciColourA, m.asciColourB, m.asciValue, m.asciText, TLV::DRAW.verticalExaggeration);
}

void drawEditedCells() {
    for (const EditedCell& c : gEditing.cells)
        if (c.sectionElement == 0) redraw(c.x1, c.x2, c.y1, c.y2, c.cola, c.colb, c.value, c.text, 1.0);
}

void editParameterAtMouse(int32_t magnifier, int32_t column, int32_t row, int32_t& status) {
    const TLV::WorldWindow& c = TLV::MOUSE.lastCell;
    ISOASDBF(magnifier, column, row, c.xmin, c.xmax, c.ymin, c.ymax, status);
}

}  // namespace PARAMETERS

VELDRA_SUBSYSTEM(toolbox_parameter_editing, PARAMETERS::resetParameterEditing)
