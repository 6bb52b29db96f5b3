// A river network for the example's contour map, as a user brings it from
// a GIS: the polyline shapefile isoline/rivers.shp (one river, "Mulde",
// from the model's north-west to its south-east, its only attribute the
// name, written by shapelib), placed by the model's corner that the
// engine's result table of the main grid gives (the cell centres of 100 m
// cells, half a cell in from the corner).
#pragma once

#include <shapefil.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace EXAMPLERIVERS {

// The model's lower left corner from the result table of the main grid;
// false when the table cannot be read.
inline bool modelCorner(const std::filesystem::path& project, double& x0, double& y0) {
    const std::filesystem::path table = project / "result" / "db202007.01" / "examres0.dbf";
    DBFHandle h = DBFOpen(table.string().c_str(), "rb");
    if (h == nullptr) return false;
    const int fx = DBFGetFieldIndex(h, "XM"), fy = DBFGetFieldIndex(h, "YM");
    x0 = 1e30;
    y0 = 1e30;
    for (int r = 0; r < DBFGetRecordCount(h) && fx >= 0 && fy >= 0; ++r) {
        x0 = std::min(x0, DBFReadDoubleAttribute(h, r, fx) - 50.0);
        y0 = std::min(y0, DBFReadDoubleAttribute(h, r, fy) - 50.0);
    }
    DBFClose(h);
    return x0 < 1e29 && y0 < 1e29;
}

// The river's points in the model's coordinates, from the corner.
inline std::vector<std::pair<double, double>> riverPoints(double x0, double y0) {
    return {{x0 + 300, y0 + 5700}, {x0 + 2000, y0 + 4200}, {x0 + 3500, y0 + 3900}, {x0 + 5700, y0 + 1200}};
}

// Writes isoline/rivers.shp, .shx and .dbf into the project: the river's
// points, or false when the corner is not known or a file not written.
inline bool writeRivers(const std::filesystem::path& project, std::vector<std::pair<double, double>>& points) {
    double x0 = 0.0, y0 = 0.0;
    if (!modelCorner(project, x0, y0)) return false;
    points = riverPoints(x0, y0);
    const std::string stem = (project / "isoline" / "rivers").string();
    SHPHandle shp = SHPCreate(stem.c_str(), SHPT_ARC);
    DBFHandle dbf = DBFCreate(stem.c_str());
    if (shp == nullptr || dbf == nullptr) {
        if (shp != nullptr) SHPClose(shp);
        if (dbf != nullptr) DBFClose(dbf);
        return false;
    }
    std::vector<double> xs, ys;
    for (const auto& [x, y] : points) {
        xs.push_back(x);
        ys.push_back(y);
    }
    SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, static_cast<int>(xs.size()), xs.data(), ys.data(), nullptr);
    const bool written = DBFAddField(dbf, "name", FTString, 80, 0) == 0 && SHPWriteObject(shp, -1, o) == 0 &&
                         DBFWriteStringAttribute(dbf, 0, 0, "Mulde");
    SHPDestroyObject(o);
    SHPClose(shp);
    DBFClose(dbf);
    return written;
}

}  // namespace EXAMPLERIVERS
