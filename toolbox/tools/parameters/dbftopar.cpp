#include "dbftopar.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/tablelock.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "foundation/store/memory.h"
#include "parafile.h"
#include "toolbox/tools/measured/points.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "foundation/register/arrays.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_questions.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvroutine.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_text.h"
#include "foundation/base/messagepath.h"

namespace TLV {

LayerRange DBFTOPAR_LAYERS;

namespace {

// The text of a field of a record (its width, blank-padded).
std::string fieldText(const std::string& record, int32_t position, int32_t width) {
    if (position < 1 || width < 1) return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
    const auto at = static_cast<size_t>(position - 1);
    std::string text = at < record.size() ? record.substr(at, static_cast<size_t>(width)) : std::string();
    text.resize(static_cast<size_t>(width), ' ');
    return text;
}

// A number of the key, blanks ignored; false when it is none.
bool keyNumber(std::string_view text, int32_t& value) {
    return readIntegerField(text, value);
}

void resetLayers() {
    DBFTOPAR_LAYERS = LayerRange{};
}

}  // namespace

bool chooseLayers(int32_t nl, std::string_view title, LayerRange& remembered, int32_t& first, int32_t& last) {
    if (nl == remembered.layers &&
        (remembered.first == remembered.last || (remembered.first == 1 && remembered.last == nl))) {
        first = remembered.first;
        last = remembered.last;
        return true;
    }
    std::vector<std::string> items;
    for (int32_t k = 1; k <= nl; ++k) items.push_back(layerListEntry(k));
    std::string caption(title);
    if (caption.size() > 32) caption.resize(32);
    int32_t second = 0;
    const int32_t u = GETSELK2(caption, english() ? "to" : "bis", items, nl, "", second);
    if (u < 1) return false;
    first = u;
    last = second == 0 ? u : second;
    remembered = LayerRange{nl, first, last};
    return true;
}

void DBFTOPAR(std::string_view file, int32_t& status) {
    status = 0;
    const bool en = english();
    std::string source = FIXEDTEXT::trimRight(file);
    if (source.empty()) {
        std::string data;
        if (!folderOf("geodbs", data, status)) return CATERR("dbftopar");
        chooseTable(data, "dbf", source, "dbftopar", status);
        if (source.empty()) return;
    }
    DBOPEN(source, status);
    if (status != 0) {
        CATERR("dbftopar");
        return;
    }
    const char* const keys[4] = {"lupe", "is", "jz", "mg"};
    for (int32_t k = 0; k < 4; ++k) {
        if (DBFIELDL(keys[k]) == 0) {
            DBASE::DBDISCARD();
            DAFFIRM(en ? "Dataset does not contain all fields lupe, is, jz, mg."
                       : "Datei enth\xE4lt nicht alle Felder lupe, is, jz, mg",
                    1);
            // A source without its cell key is a failure, not a run that
            // found nothing to do.
            status = 1;
            CATERR("dbftopar");
            return;
        }
    }
    // The cell key is read by its header's widths (a column of four
    // places, a layer of three); only the magnifier code has its two.
    for (int32_t k = 0; k < 1; ++k) {
        if (DBFIELDL(keys[k]) > 2) {
            DBASE::DBDISCARD();
            CatValues v;
            v.a(keys[k], 10).a(shortenedPath(source), 64);
            CATMESS("TLVTOOLS", 320, v, status);
            status = 1;
            CATERR("dbftopar");
            return;
        }
    }
    std::vector<std::string> fieldNames;
    for (int32_t k = 1; k <= DBASE::TABLE.fieldCount; ++k) {
        const std::string name = FIXEDTEXT::trimRight(DBASE::TABLE.fieldName[static_cast<size_t>(k)]);
        if (name == "lupe" || name == "is" || name == "jz" || name == "mg") continue;
        fieldNames.push_back(FIXEDTEXT::fit(name, 10));
    }
    DBASE::DBDISCARD();
    std::vector<std::string> chosen(100, std::string(10, ' '));
    int32_t nchosen = 0;
    GETSELDB(en ? "Field selection" : "Feldauswahl", fieldNames, static_cast<int32_t>(fieldNames.size()), chosen,
             nchosen);
    if (nchosen <= 0) return;
    chosen.resize(static_cast<size_t>(nchosen));

    std::array<PARAFILE::ParameterTable, 100> list;
    int32_t count = 0;
    PARAFILE::GETPARAS(list, true, count, status);
    if (status != 0) {
        CATERR("dbftopar");
        return;
    }
    if (count == 0) {
        PARAFILE::NOTABLES(status);
        CATERR("dbftopar");
        return;
    }
    std::vector<std::string> tableNames;
    for (int32_t k = 0; k < count; ++k) tableNames.push_back(FIXEDTEXT::fit(list[static_cast<size_t>(k)].name, 12));
    std::vector<std::string> tables(100, std::string(12, ' '));
    int32_t ntables = 0;
    GETSELDB(en ? "Select from available files" : "Verf\xFCgbare Dateien", tableNames, count, tables, ntables);
    if (ntables <= 0) return;
    for (int32_t k = 0; k < ntables; ++k) {
        const std::string name = FIXEDTEXT::trimRight(tables[static_cast<size_t>(k)]);
        // Each table in the folder it was listed from, where the engine
        // reads it (a magnifier's table may lie in the shared folder).
        std::string folder = list[0].folder;
        for (int32_t j = 0; j < count; ++j)
            if (FIXEDTEXT::trimRight(list[static_cast<size_t>(j)].name) == name) {
                folder = list[static_cast<size_t>(j)].folder;
                break;
            }
        const std::string path = folder + name;
        int32_t ni1 = 0, nj1 = 0, nl = 0;
        SPLDIM(path, ni1, nj1, nl, status);
        if (status != 0) {
            CATERR("dbftopar");
            return;
        }
        if (ni1 <= 0) continue;
        PUPDAT(source, path, ni1, nj1, nl, FIXEDTEXT::fit(name, 12), PARAFILE::refinementCode(path, count), chosen,
               nchosen, status);
        if (status != 0) {
            CATERR("dbftopar");
            return;
        }
    }
}

void PUPDAT(std::string_view source, std::string_view table, int32_t ni1, int32_t nj1, int32_t nl,
            std::string_view name, std::string_view code, std::span<const std::string> fields, int32_t count,
            int32_t& status) {
    status = 0;
    const bool en = english();
    const std::string shownName = FIXEDTEXT::trimRight(name);
    int32_t first = 0, last = 0;
    if (!chooseLayers(nl, (en ? "Select MGWL " : "MGWL f\xFCr ") + shownName, DBFTOPAR_LAYERS, first, last)) return;

    // Staging: the key and the chosen values of every source record.
    const std::string sourcePath = FIXEDTEXT::trimRight(source);
    DBOPEN(sourcePath, status);
    if (status != 0) {
        CATERR("pupdat");
        return;
    }
    const int32_t records = DBASE::TABLE.recordCount;
    const int32_t lupeWidth = DBFIELDL("lupe"), lupeAt = DBPOSITION("lupe");
    const int32_t isAt = DBPOSITION("is"), jzAt = DBPOSITION("jz"), mgAt = DBPOSITION("mg");
    const int32_t isWidth = DBFIELDL("is"), jzWidth = DBFIELDL("jz"), mgWidth = DBFIELDL("mg");
    // The staged record: the magnifier code in 2 places, then the column,
    // row and layer in their fields' widths, then the chosen values.
    const int32_t keyLength = 2 + isWidth + jzWidth + mgWidth;
    std::vector<int32_t> widths, positions;
    int32_t length = keyLength;
    for (int32_t k = 0; k < count; ++k) {
        widths.push_back(DBFIELDL(fields[static_cast<size_t>(k)]));
        positions.push_back(DBPOSITION(fields[static_cast<size_t>(k)]));
        length += widths.back();
    }
    int32_t index = 0;
    MEMDEF(ARR::updat, MEMORYMOD::kCharacter, length, std::max(records, 1), 0, 0, 0, index, status);
    if (status != 0) {
        DBASE::DBDISCARD();
        CATERR("pupdat");
        return;
    }
    std::string text;
    bool end = false;
    int32_t staged = 0;
    while (!end && staged < records) {
        DBREADL(text, end, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            CATERR("pupdat");
            return;
        }
        std::string record;
        const std::string lupe = fieldText(text, lupeAt, lupeWidth);
        record += lupeWidth == 1 ? std::string(" ") + (lupe[0] == ' ' ? '0' : lupe[0]) : lupe.substr(0, 2);
        record += fieldText(text, isAt, isWidth);
        record += fieldText(text, jzAt, jzWidth);
        record += fieldText(text, mgAt, mgWidth);
        for (int32_t k = 0; k < count; ++k) record += fieldText(text, positions[static_cast<size_t>(k)], widths[static_cast<size_t>(k)]);
        ++staged;
        MEMWC1(index, record, staged, staged, status);
        if (status != 0) {
            if (!end) DBASE::DBDISCARD();
            CATERR("pupdat");
            return;
        }
    }
    if (!end) DBASE::DBDISCARD();

    // The update.
    const std::string keyCode = FIXEDTEXT::fit(code, 2);
    int32_t outside = 0, r = 0;
    std::string entry(static_cast<size_t>(length), ' ');
    auto next = [&](CellUpdate& u, int32_t& st) {
        while (r < staged) {
            ++r;
            MEMRC1(index, entry, r, r, st);
            if (st != 0) return false;
            if (entry.substr(0, 2) != keyCode) continue;
            const auto isW = static_cast<size_t>(isWidth), jzW = static_cast<size_t>(jzWidth),
                       mgW = static_cast<size_t>(mgWidth);
            if (!keyNumber(entry.substr(2, isW), u.is) || !keyNumber(entry.substr(2 + isW, jzW), u.jz) ||
                !keyNumber(entry.substr(2 + isW + jzW, mgW), u.mg)) {
                pathMessage("TLVTOOLS", 20, sourcePath, st);
                return false;
            }
            // A layer the table has not lies outside its grid whatever
            // layers are chosen. The closing column and row are records of
            // the table (they carry the last grid lines' coordinates): a
            // record of theirs is written as the cells' are.
            if (u.mg < 1 || u.mg > nl) {
                ++outside;
                continue;
            }
            if (u.mg < first || u.mg > last) continue;
            if (u.is < 1 || u.is > ni1 + 1 || u.jz < 1 || u.jz > nj1 + 1) {
                ++outside;
                continue;
            }
            u.values.clear();
            u.kept = 0;
            auto slice = static_cast<size_t>(keyLength);
            for (int32_t k = 0; k < count; ++k) {
                const auto w = static_cast<size_t>(widths[static_cast<size_t>(k)]);
                u.values.push_back(entry.substr(slice, w));
                slice += w;
            }
            return true;
        }
        return false;
    };
    CellUpdateCounts updated;
    PUPDAT(FIXEDTEXT::trimRight(table), ni1 + 1, nl, fields.first(static_cast<size_t>(count)), next, updated, status);
    if (status != 0) return;
    // The values whose text changed; a table of no changed record is left
    // as it was.
    if (updated.records == 0) saidUnchanged(table);
    if (updated.records == 0 && outside == 0) return;
    std::string text2 = shownName + ": " +
                        (en ? TLV::countedText(updated.values, " value has been updated", " values have been updated")
                            : TLV::countedText(updated.values, " Wert wurde aktualisiert", " Werte wurden aktualisiert"));
    if (outside > 0)
        text2 += ", " + (en ? TLV::countedText(outside, " record outside the grid passed over",
                                               " records outside the grid passed over")
                            : TLV::countedText(outside, " Datensatz au\xDF" "erhalb des Gitters \xFC" "bergangen",
                                               " Datens\xE4tze au\xDF" "erhalb des Gitters \xFC" "bergangen"));
    DAFFIRM(text2, 1);
    // A count, by the table's name: the table written is named by its path
    // after the last table, as every file a tool wrote without naming it.
    TLV::QUESTIONS::lastSaidNoAccount();
}

void PUPDAT(std::string_view table, int32_t columns, int32_t layers, std::span<const std::string> fields,
            const std::function<bool(CellUpdate&, int32_t&)>& next, CellUpdateCounts& updated, int32_t& status) {
    status = 0;
    updated = CellUpdateCounts{};
    const std::string tablePath(table);
    // One edit of the table at a time, from its reading to its replacement.
    TABLELOCK::Lock lock;
    if (!lock.take(tablePath, TABLELOCK::Mode::Edit, "pupdat", status)) return;
    DBOPEN(tablePath, status);
    if (status != 0) {
        CATERR("pupdat");
        return;
    }
    const int32_t tableRecords = DBASE::TABLE.recordCount;
    std::vector<int32_t> targetWidths, targetPositions;
    for (const std::string& f : fields) {
        targetWidths.push_back(DBFIELDL(f));
        targetPositions.push_back(DBPOSITION(f));
    }
    // The key fields, found once: a key that is missing or holds no number
    // is no record's.
    const char* const keyNames[3] = {"is", "jz", "mg"};
    int32_t keyAt[3] = {0, 0, 0}, keyWidth[3] = {0, 0, 0};
    for (int32_t k = 0; k < 3; ++k) {
        keyAt[k] = DBPOSITION(keyNames[k]);
        keyWidth[k] = DBFIELDL(keyNames[k]);
    }
    auto keyOf = [&](const std::string& record, int32_t k, int32_t& value) {
        const auto at = static_cast<size_t>(keyAt[k]), width = static_cast<size_t>(keyWidth[k]);
        if (at < 1 || width < 1 || at - 1 + width > record.size()) return false;
        return readIntegerField(std::string_view(record).substr(at - 1, width), value);
    };
    // A key field as the record holds it, for a message.
    auto keyText = [&](const std::string& record, int32_t k) {
        const auto at = static_cast<size_t>(keyAt[k]), width = static_cast<size_t>(keyWidth[k]);
        if (at < 1 || width < 1 || at - 1 + width > record.size()) return std::string("(none)");
        return FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(record.substr(at - 1, width)));
    };
    // Any failure drops the work copy: the table stays as it was. values:
    // those of the message before the table's name.
    auto giveUp = [&](std::string_view section, int32_t number, CatValues values = {}) {
        DBASE::DBDISCARD();
        if (number > 0) {
            values.a(shortenedPath(tablePath), 64);
            CATMESS(section, number, values, status);
            status = 1;
        }
        if (status <= 0) status = 1;
        CATERR("pupdat");
    };
    CellUpdate u;
    std::string text;
    for (;;) {
        int32_t st = 0;
        u.classes = 0;
        if (!next(u, st)) {
            if (st != 0) {
                status = st;
                return giveUp("", 0);
            }
            break;
        }
        const int64_t number =
            u.record > 0 ? u.record
                         : u.mg + (static_cast<int64_t>(u.jz - 1) * columns + u.is - 1) * static_cast<int64_t>(layers);
        if (u.is < 1 || u.jz < 1 || u.mg < 1 || u.mg > layers || number < 1)
            return giveUp("TLVTOOLS", 170);
        const std::string cell = std::to_string(u.is) + ", " + std::to_string(u.jz) + ", " + std::to_string(u.mg);
        if (number > tableRecords) {
            CatValues v;
            v.a(cell, 21).i(static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX))).i(tableRecords);
            return giveUp("TLVTOOLS", 176, v);
        }
        DBREAD(static_cast<int32_t>(number), text, status);
        if (status != 0) return giveUp("", 0);
        // The record must be the cell's before anything is written.
        int32_t tis = 0, tjz = 0, tmg = 0;
        if (!keyOf(text, 0, tis) || !keyOf(text, 1, tjz) || !keyOf(text, 2, tmg) || tis != u.is || tjz != u.jz ||
            tmg != u.mg) {
            CatValues v;
            v.i(static_cast<int32_t>(number));
            v.a(keyText(text, 0) + ", " + keyText(text, 1) + ", " + keyText(text, 2), 21).a(cell, 21);
            return giveUp("TLVTOOLS", 175, v);
        }
        // A record is written back only where its bytes change (or a number
        // is kept for it to widen its field): one that stays as it was is
        // no change, and a table of no changed record is not replaced.
        const std::string before = text;
        bool widened = false;
        for (size_t k = 0; k < fields.size() && k < u.values.size(); ++k) {
            const int32_t tw = targetWidths[k], tp = targetPositions[k];
            if (tw < 1 || tp < 1 || ((u.kept >> k) & 1u) != 0) continue;
            int32_t put = DBASE::kPutWritten;
            const auto at = static_cast<size_t>(tp - 1), width = static_cast<size_t>(tw);
            const bool inside = at + width <= text.size();
            const std::string was = inside ? text.substr(at, width) : std::string();
            if (!writeField(text, fields[k], DBASE::FieldValue::of(std::string_view(u.values[k])),
                            static_cast<int32_t>(number), tablePath, status, &put))
                return giveUp("", 0);
            if (put == DBASE::kPutWidened || !inside || text.compare(at, width, was) != 0) ++updated.values;
            widened = widened || put == DBASE::kPutWidened;
        }
        if (text == before && !widened) continue;
        ++updated.records;
        for (size_t c = 0; c < kUpdateClasses; ++c)
            if (((u.classes >> c) & 1u) != 0) ++updated.ofClass[c];
        DBWRIT(static_cast<int32_t>(number), text, status);
        if (status != 0) return giveUp("", 0);
    }
    if (updated.records == 0) {
        // Nothing to write: the table stays in place as it is.
        DBASE::DBDISCARD();
        return;
    }
    DBCLOS(status);
    if (status != 0) CATERR("pupdat");
}

}  // namespace TLV

VELDRA_SUBSYSTEM(dbftopar_layers, TLV::resetLayers)
