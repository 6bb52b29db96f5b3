// A dBase table of a copy of a project rewritten for a whole-run test:
// its fields and rows as shapelib reads them, changed row by row and
// written again through the project writer.
#pragma once

#include <gtest/gtest.h>
#include <shapefil.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "example/example_project.h"

namespace regression {

// The table rewritten: each row as edit leaves it (edit returns the texts of
// the extra fields, which are appended to every row), the extra rows
// appended to the table.
inline void rewrite(const std::filesystem::path& table, const std::vector<EXAMPLEPROJECT::Field>& extraFields,
                    const std::function<std::vector<std::string>(std::vector<std::string>& row)>& edit,
                    const std::vector<std::vector<std::string>>& extraRows) {
    DBFHandle in = DBFOpen(table.string().c_str(), "rb");
    ASSERT_NE(in, nullptr) << table;
    std::vector<std::string> names;
    std::vector<EXAMPLEPROJECT::Field> fields;
    for (int f = 0; f < DBFGetFieldCount(in); ++f) {
        char name[12] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(in, f, name, &width, &decimals);
        names.emplace_back(name);
        fields.push_back({nullptr, DBFGetNativeFieldType(in, f), width, decimals});
    }
    for (size_t f = 0; f < fields.size(); ++f) fields[f].name = names[f].c_str();
    std::vector<EXAMPLEPROJECT::Row> rows;
    for (int r = 0; r < DBFGetRecordCount(in); ++r) {
        EXAMPLEPROJECT::Row row;
        for (int f = 0; f < DBFGetFieldCount(in); ++f) row.push_back(DBFReadStringAttribute(in, r, f));
        for (const std::string& extra : edit(row)) row.push_back(extra);
        rows.push_back(row);
    }
    DBFClose(in);
    for (const auto& row : extraRows) rows.push_back(row);
    fields.insert(fields.end(), extraFields.begin(), extraFields.end());
    ASSERT_TRUE(EXAMPLEPROJECT::writeTable(table, fields, rows)) << table;
}

}  // namespace regression
