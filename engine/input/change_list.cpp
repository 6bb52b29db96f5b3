/*
 * Keeps the change records and their sources as two parallel lists, matched by index.
 */
#include "change_list.h"

#include "foundation/base/fixedtext.h"
#include "foundation/base/subsystem.h"

ChangeList CHANGE_LIST;

void ADDCHANGE(const ChangeRecord& record, std::string_view table, int32_t row) {
    // Records may have been added without a source: with 3 records and 1 source, two empty sources
    // are filled in, so that the new one lands at index 3.
    CHANGE_LIST.sources.resize(CHANGE_LIST.records.size());
    CHANGE_LIST.records.push_back(record);
    CHANGE_LIST.sources.push_back({std::string(FIXEDTEXT::trimmedView(table)), row});
}

const ChangeSource* CHANGESOURCE(size_t j) {
    if (j >= CHANGE_LIST.sources.size()) return nullptr;
    const ChangeSource& s = CHANGE_LIST.sources[j];
    return s.table.empty() || s.record < 1 ? nullptr : &s;
}

void resetChangeList() {
    CHANGE_LIST = ChangeList{};
}

VELDRA_SUBSYSTEM(change_list, resetChangeList)
