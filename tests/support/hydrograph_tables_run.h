// The variant of the example's run that writes the result tables of its
// observation points, shared by the tests of the tools that read them.
#pragma once

#include <shapefil.h>

#include <filesystem>
#include <string>

#include "foundation/base/fixedtext.h"

namespace EXAMPLERUN {

// The example's run with the result tables of its observation points:
// the control table's hydrograph entry "#gangli" set to "s_all" (written
// here with shapelib) before the engine runs.
inline bool allHydrographTables(const std::filesystem::path& project, std::string& error) {
    const std::filesystem::path table = project / "talveron" / "example" / "data" / "example.dbf";
    DBFHandle t = DBFOpen(table.c_str(), "r+b");
    if (t == nullptr) {
        error = "the control table cannot be opened: " + table.string();
        return false;
    }
    const int keyword = DBFGetFieldIndex(t, "KEYWORD"), unit = DBFGetFieldIndex(t, "UNIT");
    bool set = false;
    for (int r = 0; keyword >= 0 && unit >= 0 && r < DBFGetRecordCount(t); ++r)
        if (FIXEDTEXT::trimRight(DBFReadStringAttribute(t, r, keyword)) == "#gangli")
            set = DBFWriteStringAttribute(t, r, unit, "s_all") != 0;
    DBFClose(t);
    if (!set) error = "no hydrograph entry in the control table";
    return set;
}

}  // namespace EXAMPLERUN
