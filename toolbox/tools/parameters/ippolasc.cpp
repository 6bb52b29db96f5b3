/*
 * Spreads scattered points over a regular raster and writes the nodes as a dBase table. IPPOLASC
 * settles the radius, computes the node coordinates and lets growingRadius fill the caller's node
 * arrays; rasterValues then turns each node into a record behind the header from
 * rasterTableHeader. The radius stays in IPPOLASC_STATE between calls, so the dialog appears only
 * while it is 0, as it is again after resetIppolasc.
 */
#include "ippolasc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "growing_radius.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "pointtable.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_files.h"

namespace TLV {

IppolascState IPPOLASC_STATE;

void resetIppolasc() {
    IPPOLASC_STATE = IppolascState{};
}

namespace {

// The state keeps a count of leading entries, not metres: 3 stands for the radii 1, 2 and 5.
// Entries must stay whole numbers, as the dialog text drops a fraction.
constexpr float kRadii[] = {1, 2, 5, 10, 20, 25, 50, 75, 100, 250, 500, 1000, 2500};

}  // namespace

std::vector<unsigned char> rasterTableHeader(int32_t width) {
    struct Descriptor {
        const char* name;
        char type;
        int32_t length, decimals;
        unsigned char address;
    };
    const Descriptor fields[] = {{"X", 'N', width, 0, 0xC1},   {"Y", 'N', width, 0, 0xC8}, {"Z", 'N', 7, 3, 0xCF},
                                 {"ZEXP", 'N', 3, 0, 0xD6},    {"PNAME", 'C', 12, 0, 0xD9}, {"SYM", 'N', 2, 0, 0xE5},
                                 {"COL", 'N', 1, 0, 0xE7},     {"DEL", 'C', 1, 0, 0xE8}};
    // The zeroed buffer ends each field name and leaves the dBase record count in bytes 4 to 7 at
    // 0.
    std::vector<unsigned char> h(290, 0);
    h[0] = 3;
    h[1] = 108;
    h[2] = 3;
    h[3] = 17;
    // The header length, low byte first: 32 bytes, eight descriptors of 32 and the closing 0x0D
    // make 289. The 0x1A lies outside that count, hence 290 bytes.
    h[8] = 289 & 0xFF;
    h[9] = 289 >> 8;
    // One deletion-flag byte and 40 bytes of fields give 41 at width 7. X and Y grow together, so
    // width 9 gives 45.
    const int32_t length = 41 + 2 * (width - 7);
    h[10] = static_cast<unsigned char>(length & 0xFF);
    h[11] = static_cast<unsigned char>(length >> 8);
    h[29] = 0x10;
    h[30] = 0xE1;
    h[31] = 0x01;
    for (size_t k = 0; k < std::size(fields); ++k) {
        unsigned char* d = &h[32 + 32 * k];
        std::memcpy(d, fields[k].name, std::strlen(fields[k].name));
        d[11] = static_cast<unsigned char>(fields[k].type);
        d[12] = fields[k].address;
        d[13] = 0x01;
        d[14] = 0x87;
        d[15] = 0x13;
        d[16] = static_cast<unsigned char>(fields[k].length);
        d[17] = static_cast<unsigned char>(fields[k].decimals);
        d[20] = 1;
    }
    // The letter T behind the Z of the template's name bytes.
    h[32 + 32 * 2 + 2] = 'T';
    h[288] = 0x0D;
    h[289] = 0x1A;
    return h;
}

RecordValues rasterValues(double x, double y, float v) {
    RecordValues r;
    r.set("x", ROUNDD(x)).set("y", ROUNDD(y));
    if (v > -1e35f) {
        // Both limits fill exactly the seven characters of Z with its three decimals.
        if (v >= -99.999f && v <= 999.999f) {
            r.set("z", static_cast<double>(v));
        } else {
            // A value too wide for Z keeps its digits as mantissa and
            // exponent.
            std::string z, zexp;
            exponentFields(v, z, zexp);
            r.set("z", z).set("zexp", zexp);
        }
    } else {
        r.set("z", -1.0).set("zexp", 38);
    }
    r.set("sym", 10).set("col", 1);
    return r;
}

void IPPOLASC(std::string_view table, std::span<const double> x, std::span<const double> y, std::span<const float> z,
              int32_t n, std::span<double> xr, std::span<double> yr, std::span<float> s, std::span<float> w,
              std::span<int32_t> c, int32_t nx, int32_t ny, int32_t type, double xmin, double xmax, double ymin,
              double ymax, int32_t& status) {
    status = 0;
    const bool en = english();
    if (IPPOLASC_STATE.radius == 0) {
        std::vector<std::string> items;
        for (float r : kRadii) items.push_back(FIXEDTEXT::fit(std::to_string(static_cast<int32_t>(r)), 10));
        const int32_t chosen = GETSELKT(en ? "Select interpolation distance (in m)" : "W\xE4hlen Sie den Interpolationsradius aus",
                                        items, static_cast<int32_t>(items.size()), FIXEDTEXT::fit("5", 10));
        // A cancelled dialog leaves the radius at 0, so a later call asks again.
        if (chosen < 1) return;
        IPPOLASC_STATE.radius = std::min<int32_t>(chosen, static_cast<int32_t>(std::size(kRadii)));
    }
    const auto NX = static_cast<size_t>(nx), NY = static_cast<size_t>(ny);
    // From 0 to 100 with nx 5 the nodes lie 25 apart. A single node divides 0 by 0 here, and the
    // assignment of xmax below replaces the result; nx and ny must be at least 1 for that
    // assignment.
    for (size_t i = 0; i < NX; ++i) xr[i] = xmin + static_cast<double>(i) * (xmax - xmin) / (nx - 1);
    for (size_t j = 0; j < NY; ++j) yr[j] = ymin + static_cast<double>(j) * (ymax - ymin) / (ny - 1);
    xr[NX - 1] = xmax;
    yr[NY - 1] = ymax;
    const std::string caption = "Interpolation";
    GEOWORK(caption, 0.0f);
    const auto count = static_cast<size_t>(std::max(n, 0));
    ScatteredPoints points{x.first(count), y.first(count), z.first(count)};
    NodeSums nodes{s.first(NX * NY), w.first(NX * NY), c.first(NX * NY)};
    growingRadius(points, xr.first(NX), yr.first(NY), type,
                  std::span<const float>(kRadii, static_cast<size_t>(IPPOLASC_STATE.radius)), nodes,
                  [&](float percent) { GEOWORK(caption, percent); });
    // After growingRadius a count that is not negative marks an unreached node, whose s must be
    // replaced before the records are built.
    for (size_t k = 0; k < NX * NY; ++k)
        if (c[k] >= 0) s[k] = kNoValue;  // no point within the chosen radius

    // The table.
    const std::string path = FIXEDTEXT::trimRight(table);
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = name.substr(0, std::min<size_t>(name.size(), 16));
    // Both signs of the largest magnitude are fitted because a minus takes a place: 1234567 fills
    // seven characters, -1234567 needs eight. The one width serves X and Y.
    const double far = std::max({std::fabs(xmin), std::fabs(xmax), std::fabs(ymin), std::fabs(ymax)});
    const int32_t width = fittingWidth(-ROUNDD(far), ROUNDD(far), 7, 0);
    HeldRecords out;
    if (!out.open(rasterTableHeader(width), path, status)) return CATERR("ippolasc");
    const std::string write = "Write " + name;
    GEOWORK(write, 0.0f);
    for (size_t j = 0; j < NY; ++j) {
        for (size_t i = 0; i < NX; ++i)
            if (!out.add(rasterValues(xr[i], yr[j], s[j * NX + i]), status)) return CATERR("ippolasc");
        GEOWORK(write, static_cast<float>((j + 1) * 100 / NY) + 0.1f);
    }
    if (!out.finish(status)) return CATERR("ippolasc");
    GEOWORK(write, 100.0f);
    saidSaved(path);
}

}  // namespace TLV

VELDRA_SUBSYSTEM(ippolasc, TLV::resetIppolasc)
