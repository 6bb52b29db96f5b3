// The contour lines of a shapefile export of a contour map as GDAL draws
// them: the PolyLine shapefile of the export whose records lie on the layer
// "Contour lines", and its picture by gdal_rasterize and gdal_translate,
// 600 pixels square, black lines on white, within the layer's own extent.
#pragma once

#include <shapefil.h>

#include <filesystem>
#include <string>

#include "plot_readers.h"

namespace SHAPEFILEPICTURE {

namespace fs = std::filesystem;

// The contour lines of a shapefile export: the PolyLine shapefile among
// the export's files (the name's start) whose records lie on the layer
// "Contour lines", and the count of its records; an empty path when there
// is none.
inline fs::path contourLines(const fs::path& folder, const std::string& start, int& records) {
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (e.path().extension() != ".shp" || n.rfind(start, 0) != 0) continue;
        SHPHandle shp = SHPOpen(e.path().string().c_str(), "rb");
        if (shp == nullptr) continue;
        int type = 0;
        SHPGetInfo(shp, &records, &type, nullptr, nullptr);
        SHPClose(shp);
        DBFHandle dbf = DBFOpen((folder / (e.path().stem().string() + ".dbf")).string().c_str(), "rb");
        if (dbf == nullptr) continue;
        const int layer = DBFGetFieldIndex(dbf, "LAYER");
        const bool contours = type == SHPT_ARC && records > 0 && layer >= 0 &&
                              std::string(DBFReadStringAttribute(dbf, 0, layer)) == "Contour lines";
        DBFClose(dbf);
        if (contours) return e.path();
    }
    records = 0;
    return {};
}

// The contour lines of the export drawn by GDAL from the shapefile alone,
// with the commands of the page (600 pixels square, black on white, the
// layer's own extent), as the PNG picture given; false when a command
// fails.
inline bool drawnByGdal(const fs::path& shapefile, const fs::path& picture) {
    const fs::path tif = fs::path(picture).replace_extension(".tif");
    const std::string log = fs::path(picture).replace_extension(".txt").string();
    fs::remove(tif);
    return runCaptured({"gdal_rasterize", "-q", "-burn", "0", "-init", "255", "-ot", "Byte", "-ts", "600", "600",
                        shapefile.string(), tif.string()},
                       log) == 0 &&
           runCaptured({"gdal_translate", "-q", "-of", "PNG", tif.string(), picture.string()}, log) == 0;
}

}  // namespace SHAPEFILEPICTURE
