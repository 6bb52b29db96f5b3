// The point table of an evaluated span: one record per observation well
// with head pairs, written through shapelib's dBase functions.
#include <shapefil.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "foundation/dbase/dbfnumbers.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/dbase/dbwiden.h"
#include "engine/output/output_internal.h"
#include "engine/output/outrmas_writer.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/arrays.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/utilities/geoutil.h"
#include "obscompare.h"
#include "foundation/formats/shapeio.h"
#include "foundation/dbase/result_fields.h"
#include "foundation/formats/shapeset.h"
#include "foundation/base/routine.h"
#include "statistics.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace STATISTICS {

namespace {

using RESULTFIELDS::Field;

// The number of a part of a cell text (the magnifier, the column, row or
// layer in its places), as the cell keys write it; false when it holds
// none.
bool cellNumber(std::string_view text, int32_t& value) {
    return CELLKEY::read(text, value);
}

// A number right-aligned in at least the width, in all its digits.
std::string padded(int32_t value, size_t width) {
    const std::string text = std::to_string(value);
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The column, row and layer of the cell of a well in the cells of the
// global grid or of a magnifier, as numbers: every one in its own width,
// where the cell text holds only its last digits. False for a well on a
// boundary, in a cell of a subdivided cell or after a failed read.
bool cellOf(const MESSSTELLEN::T_PEGSTAMM& p, int32_t& column, int32_t& row, int32_t& layer, int32_t& status) {
    const int32_t g = p.volumes[0];
    if (p.kind != 0 || g <= 0 || MEMNR(ARR::divizu) == 0) return false;
    std::array<int32_t, 1> packed{};
    MEMRI1(MEMORYMOD::required(ARR::divizu, status), packed, g, g, status);
    if (status != 0) return false;
    int32_t top = 0;
    INDEXPK(2, packed[0], top, column, row, layer);
    return top <= MAGNIFIERS.count && column >= 1 && row >= 1 && layer >= 1;
}

}  // namespace

std::string labelNumber(double value, int32_t w, int32_t d) {
    const NUMBERFIT::Fitted f = NUMBERFIT::fixedOrExponent(value, w, d);
    return f.written() ? f.text : EDIT::F(value, w, d);
}

void ERROR_DBF(std::string_view fromKey, std::string_view toKey, std::string_view /*fromDate*/,
               std::string_view /*toDate*/, bool whole, int32_t& status) {
    status = 0;
    State& s = STATE;
    const std::string path = s.resultFolder + spanStem(fromKey, toKey, whole) + ".dbf";
    // The table is made in a staging folder beside its target, checked and
    // moved over it when complete, so that a failure leaves the old table.
    SHAPESET::Writer writer;
    std::string reason;
    const auto cannotWrite = [&] {
        CatValues v;
        v.a(shortenedPath(path), 64).a(reason.substr(0, 64), 64);
        int32_t messageStatus = 0;
        CATMESS("OUTPUT", 35, v, messageStatus);
        status = messageStatus != 0 ? messageStatus : 4;
        CATERR("error_dbf");
    };
    if (!writer.createTable(path, reason)) {
        ERRORLOGMOD::OUTMESS((INSTALL.language == 1 ? "Error during attempt to create " : "Fehler beim Erstellen der Datei ") +
                             path);
        return cannotWrite();
    }
    DBFHandle table = writer.table();
    const bool wide = OBSCOMPARE::codeWidth() == 2;
    const CELLKEY::KeyWidths keys = RESULTFIELDS::modelKeyWidths();
    const Field fields[] = {
        {"X", FTDouble, 11, 3},       {"Y", FTDouble, 11, 3},        {"Z", FTDouble, 7, 3},
        {"ZEXP", FTInteger, 3, 0},    {"PNAME", FTString, 16, 0},    {"SYM", FTInteger, 2, 0},
        {"COL", FTInteger, 2, 0},     {"DEL", FTString, 1, 0},       {"RAND", FTInteger, 4, 0},
        {"ASCI1", FTString, 15, 0},   {"ASCI2", FTString, 15, 0},    {"ASCI3", FTString, 15, 0},
        {"ASCI4", FTString, 15, 0},   {"ASCI5", FTString, 15, 0},    {"ANZAHL", FTInteger, 5, 0},
        {"RMSE", FTDouble, 8, 3},     {"NRMSE_A", FTDouble, 8, 3},   {"NRMSE_M", FTDouble, 8, 3},
        {"R2_MULT", FTDouble, 8, 3},  {"H_BER", FTDouble, 8, 3},     {"H_GEM", FTDouble, 8, 3},
        {"DIFF", FTDouble, 8, 3},     {"LUPE", wide ? FTInteger : FTString, wide ? 2 : 1, 0},
        RESULTFIELDS::column(keys),   RESULTFIELDS::row(keys),       RESULTFIELDS::layer(keys),
    };
    bool ok = true;
    for (const Field& f : fields) ok = ok && DBFAddField(table, f.name, f.type, f.width, f.decimals) >= 0;
    int r = 0;
    std::vector<DBASE::WideValue> wideNumbers;
    // The first value a field did not take: its field, record and value.
    int refusedField = -1, refusedRow = 0;
    std::string refusedValue;
    const auto written = [&](bool done, int field, const std::string& value) {
        if (!done && refusedField < 0) {
            refusedField = field;
            refusedRow = r;
            refusedValue = value;
        }
        ok = ok && done;
    };
    for (int32_t w = 1; w <= s.ng && ok; ++w) {
        const MESSSTELLEN::T_PEGSTAMM& p = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)];
        const Record& rec = s.wells[static_cast<size_t>(w - 1)];
        if (p.kind < 0 || rec.pairs <= 0) continue;
        // A number goes in by the one rule of a number in a field: fewer
        // decimals where the field is too narrow for them, and where it is
        // too narrow even without them, kept for the widening of its field
        // once the table is complete (readers take the width from the
        // header). Only a value that is no number is refused.
        auto number = [&](int field, const NUMBERFIT::Fitted& f, bool done, const std::string& shown) {
            if (done && f.fit == NUMBERFIT::Fit::Wider) wideNumbers.push_back({r, field, f.text});
            written(done, field, shown);
        };
        auto d = [&](int field, double v) {
            bool done = false;
            if (!ok) return;
            const NUMBERFIT::Fitted f = DBASE::writeNumber(table, r, field, v, done);
            number(field, f, done, OUTRMASWORK::realText(v));
        };
        auto i = [&](int field, int v) {
            bool done = false;
            if (!ok) return;
            const NUMBERFIT::Fitted f = DBASE::writeInteger(table, r, field, v, done);
            number(field, f, done, std::to_string(v));
        };
        auto t = [&](int field, const std::string& v) {
            if (ok) written(DBFWriteStringAttribute(table, r, field, v.c_str()) != 0, field, v);
        };
        d(0, MESSSTELLEN::pointX(p));
        d(1, MESSSTELLEN::pointY(p));
        i(2, -1);
        i(3, 38);
        t(4, FIXEDTEXT::fit(p.name, 16));
        const std::span<const DeviationClass> classes(s.classes.data(), static_cast<size_t>(s.classCount));
        const int32_t k = classOf(classes, rec.rmse);
        const DeviationClass& c = classes[static_cast<size_t>(std::max(k, 1) - 1)];
        i(5, p.kind == 1 || p.kind == 2 ? 23 : c.symbol);
        i(6, c.colour);
        t(9, "rmse : " + labelNumber(rec.rmse, 6, 2) + " m");
        t(10, "h_ber: " + labelNumber(rec.meanComputed, 6, 2) + " m");
        t(11, "h_gem: " + labelNumber(rec.meanMeasured, 6, 2) + " m");
        t(12, "n    :" + labelNumber(rec.pairs, 5, 0) + " Mw.");
        const std::string& cells = rec.cells;
        int32_t column = 0, row = 0, layer = 0, readStatus = 0;
        const bool numbered = cellOf(p, column, row, layer, readStatus);
        if (readStatus != 0) {
            status = readStatus;
            CATERR("error_dbf");
            writer.discard();
            return;
        }
        if (!FIXEDTEXT::isBlank(cells.substr(0, 3))) {
            // The numbers in their columns where the label's 15 places take
            // them so, else one after the other.
            std::string label = "\"" + cells.substr(1, 2) + "/" +
                                (numbered ? padded(column, 3) + "/" + padded(row, 3) + "/" + padded(layer, 2)
                                          : cells.substr(3, 3) + "/" + cells.substr(6, 3) + "/" + cells.substr(10, 2)) +
                                "\"";
            if (numbered && label.size() > 15)
                label = "\"" + FIXEDTEXT::trimLeft(cells.substr(1, 2)) + "/" + std::to_string(column) + "/" +
                        std::to_string(row) + "/" + std::to_string(layer) + "\"";
            t(13, label);
        }
        i(14, rec.pairs);
        d(15, rec.rmse);
        d(16, rec.nrmseA);
        d(17, rec.nrmseM);
        if (rec.spreadMeasured != 0.0f && rec.spreadComputed != 0.0f)
            d(18, static_cast<double>(rec.cross) * rec.cross / (static_cast<double>(rec.spreadMeasured) * rec.spreadComputed));
        d(19, rec.meanComputed);
        d(20, rec.meanMeasured);
        d(21, static_cast<double>(rec.meanComputed) - rec.meanMeasured);
        int32_t value = 0;
        if (!FIXEDTEXT::isBlank(cells.substr(0, 3))) {
            if (!wide)
                t(22, FIXEDTEXT::trimLeft(cells.substr(0, 3)));
            else if (cellNumber(cells.substr(0, 3), value))
                i(22, value);
        }
        // Column, row and layer: the cell's numbers, else their places of
        // the cell text.
        if (numbered) {
            i(23, column);
            i(24, row);
            i(25, layer);
        } else {
            const std::string parts[] = {cells.substr(3, 3), cells.substr(6, 3), cells.substr(10, 2)};
            for (int f = 0; f < 3; ++f) {
                const std::string& part = parts[f];
                if (!FIXEDTEXT::isBlank(part) && cellNumber(part, value)) i(23 + f, value);
            }
        }
        ++r;
    }
    if (!ok) {
        // A write that failed, or a value the table did not take.
        reason = SHAPEIO::takeError();
        writer.discard();
        if (!reason.empty()) return cannotWrite();
        if (refusedField >= 0) {
            const Field& f = fields[refusedField];
            OUTPUTWORK::valueDoesNotFit(path, f.name, refusedRow + 1, refusedValue, f.width,
                                        f.type == FTDouble ? f.decimals : 0, status);
            CATERR("error_dbf");
            return;
        }
        CatValues v;
        v.a(path, 64);
        int32_t messageStatus = 0;
        CATMESS("OUTPUT", 30, v, messageStatus);
        status = messageStatus != 0 ? messageStatus : 1;
        CATERR("error_dbf");
        return;
    }
    const auto widen = [&wideNumbers](const std::string& stem) {
        errno = DBASE::widenNumberFields(stem + ".dbf", wideNumbers);
        return errno == 0;
    };
    if (!writer.finish(reason, widen)) return cannotWrite();
    CatValues v;
    v.a(path, 64);
    CATMESS("OUTPUT", 50, v, status);
    if (status > 0) CATERR("error_dbf");
}

}  // namespace STATISTICS
