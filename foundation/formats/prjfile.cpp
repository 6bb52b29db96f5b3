/*
 * Turns a projection code into one fixed line of coordinate system text and puts it on disk beside
 * a shapefile. projectionText is the single place that decides whether a code has a projection,
 * and its empty answer sends WRITEPRJFILE down the deleting branch instead of the writing one.
 * Writing goes through a SAFEFILE replacement: begin, write, commit, and discard when one of these
 * fails. The outcome goes back in status, 0 for success.
 */
#include "prjfile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"

namespace GISMOD {

namespace {

// The position is the code: entry 0 belongs to code 1, so reordering the entries changes what a
// stored code means. Zone, false easting and central meridian must agree within an entry:
// Gauss-Krueger zone 4 has 4500000 and 4 x 3 = 12 degrees, UTM zone 33 has 33 x 6 - 183 = 15
// degrees.
constexpr std::array<std::string_view, 6> kProjectionText = {
    R"PRJ(PROJCS["PD/83_GK_Zone_3",GEOGCS["GCS_PD/83",DATUM["D_Potsdam_1983",SPHEROID["Bessel_1841",6377397.155,299.1528128]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],PROJECTION["Gauss_Kruger"],PARAMETER["False_Easting",3500000.0],PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",9.0],PARAMETER["Scale_Factor",1.0],PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])PRJ",
    R"PRJ(PROJCS["PD/83_GK_Zone_4",GEOGCS["GCS_PD/83",DATUM["D_Potsdam_1983",SPHEROID["Bessel_1841",6377397.155,299.1528128]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],PROJECTION["Gauss_Kruger"],PARAMETER["False_Easting",4500000.0],PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",12.0],PARAMETER["Scale_Factor",1.0],PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])PRJ",
    R"PRJ(PROJCS["RD/83_GK_Zone_4",GEOGCS["GCS_RD/83",DATUM["D_Rauenberg_1983",SPHEROID["Bessel_1841",6377397.155,299.1528128]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],PROJECTION["Gauss_Kruger"],PARAMETER["False_Easting",4500000.0],PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",12.0],PARAMETER["Scale_Factor",1.0],PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])PRJ",
    R"PRJ(PROJCS["RD/83_GK_Zone_5",GEOGCS["GCS_RD/83",DATUM["D_Rauenberg_1983",SPHEROID["Bessel_1841",6377397.155,299.1528128]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],PROJECTION["Gauss_Kruger"],PARAMETER["False_Easting",5500000.0],PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",15.0],PARAMETER["Scale_Factor",1.0],PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])PRJ",
    R"PRJ(PROJCS["ETRS_1989_UTM_Zone_32N",GEOGCS["GCS_ETRS_1989",DATUM["D_ETRS_1989",SPHEROID["GRS_1980",6378137.0,298.257222101]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",9.0],PARAMETER["Scale_Factor",0.9996],PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])PRJ",
    R"PRJ(PROJCS["ETRS_1989_UTM_Zone_33N",GEOGCS["GCS_ETRS_1989",DATUM["D_ETRS_1989",SPHEROID["GRS_1980",6378137.0,298.257222101]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],PARAMETER["Central_Meridian",15.0],PARAMETER["Scale_Factor",0.9996],PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])PRJ",
};

}  // namespace

std::string_view projectionText(int32_t code) {
    // The range is tested before the subtraction, since code 0 would otherwise become a huge
    // unsigned index. Code 6 reads entry 5, code 7 gives the empty view.
    if (code < 1 || code > static_cast<int32_t>(kProjectionText.size())) return {};
    return kProjectionText[static_cast<size_t>(code - 1)];
}

void WRITEPRJFILE(std::string_view file, int32_t code, std::string_view section, int32_t& status) {
    status = 0;
    // Without a projection an older file goes; otherwise it stays until
    // the new one replaces it.
    const std::string_view text = projectionText(code);
    if (text.empty()) {
        // Goes with the set of its shapefile where there is one.
        const std::string name = FIXEDTEXT::trimRight(file);
        std::error_code ec;
        // A folder of that name is left alone and counts as success. FILEDELETE runs only when
        // removeFile returns false, and its status then decides.
        if (std::filesystem::is_directory(name, ec) || SAFEFILE::removeFile(name)) return;
        FILEDELETE(file, status);
        if (status != 0) CATERR("writeprjfile");
        return;
    }
    SAFEFILE::Replacement r;
    const std::string line = std::string(text) + "\n";
    // The order matters: the unit is used only after begin succeeded, and commit is reached only
    // when fwrite took every byte, so a short write cannot replace the old file.
    if (!SAFEFILE::begin(file, false, r) || std::fwrite(line.data(), 1, line.size(), UNITS::handle(r.unit)) != line.size() ||
        !SAFEFILE::commit(r)) {
        SAFEFILE::discard(r);
        const std::string name = FIXEDTEXT::trimRight(file);
        CatValues v;
        // The message takes at most 64 characters, so a path of 80 loses its last 16. The view
        // points into name, which therefore has to outlive the CATMESS call.
        v.a(std::string_view(name).substr(0, std::min<size_t>(name.size(), 64)), 64);
        CATMESS(section, 30, v, status);
        // Keeps a failed write from looking like success when CATMESS leaves status at 0.
        if (status == 0) status = 4;
        CATERR("writeprjfile");
    }
}

}  // namespace GISMOD
