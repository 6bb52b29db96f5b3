/*
 * Finds the surface-water listing that belongs to a label and reads its two tables into one pair
 * of parallel vectors. The listing is walked once, and the last table heading met decides from
 * which columns a line's value is taken. A listing that does not exist is an ordinary empty
 * result, while a failed lookup, opening or reading ends in readFault.
 */
#include "isoober.h"

#include <filesystem>
#include <fstream>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_numbers.h"

namespace GEOISOL {

namespace {

void readFault(std::string_view path, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(path, 64), 64);
    CATMESS("GEOISOL", 20, v, status);
    // The 1 makes sure that a caller sees a fault even when the message leaves status at 0 or
    // below.
    if (status <= 0) status = 1;
    CATERR("isoober");
}

}  // namespace

std::string surfaceWaterListing(std::string_view label, std::string_view listing) {
    // Padding to eight characters makes the fixed positions below valid for a short label.
    // h_202007 with a blank listing gives wa202007.01, h_991231 gives wa199912.31.
    const std::string l = FIXEDTEXT::fit(label, 8);
    if (l[2] == '2' && l[3] >= '0' && l[3] <= '4')
        return "wa" + l.substr(2, 6) + "." + (FIXEDTEXT::isBlank(listing) ? std::string("01") : FIXEDTEXT::fit(listing, 2));
    return "wa19" + l.substr(2, 4) + "." + l.substr(6, 2);
}

void ISOOBER(std::string_view label, std::string_view listing, std::vector<int32_t>& numbers,
             std::vector<float>& values, int32_t& second, int32_t& first, int32_t& status) {
    status = 0;
    first = second = 0;
    numbers.clear();
    values.clear();
    std::string out;
    if (!TLV::folderOf("geoout", out, status)) return CATERR("isoober");
    const std::string path = out + "result/" + surfaceWaterListing(label, listing);
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) return readFault(path, status);
    if (!exists) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return readFault(path, status);
    int32_t table = 0, count1 = 0, count2 = 0;
    for (std::string raw; std::getline(in, raw);) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string line = FIXEDTEXT::fit(raw, 72);
        if (line.find("Nummer    Name") != std::string::npos || line.find("Number    Name") != std::string::npos) {
            table = 2;
            count2 = 0;
            continue;
        }
        if (line.find("Nummer Name") != std::string::npos || line.find("Number Name") != std::string::npos) {
            table = 1;
            count1 = 0;
            continue;
        }
        if (table == 0 || FIXEDTEXT::isBlank(line.substr(0, 12))) continue;
        std::string head = line.substr(0, 37);
        int32_t number = 0, flag = 0;
        TLV::GEOINT(head, number, flag);
        std::string field = table == 1 ? line.substr(13, 7) : line.substr(29, 8);
        float value = 0.0f;
        TLV::GEOREA(field, value, flag);
        numbers.push_back(number);
        values.push_back(value);
        (table == 1 ? count1 : count2) += 1;
    }
    // The counts are handed out only behind this test, so a read error leaves first and second at
    // 0 although the vectors may hold entries.
    if (in.bad()) return readFault(path, status);
    first = count1;
    second = count2;
}

}  // namespace GEOISOL
