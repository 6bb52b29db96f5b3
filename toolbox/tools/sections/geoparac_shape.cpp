// Tool Geopara_xs: the section grid as a polygon shapefile with the cells'
// parameters.
#include <shapefil.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <type_traits>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dbase/dbfnumbers.h"
#include "foundation/formats/shapeset.h"
#include "geoparac.h"
#include "toolbox/tools/grid/griddesc.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"

namespace MODGEOPARAC {

namespace {

struct FieldDefinition {
    const char* name;
    DBFFieldType type;
    int32_t width, decimals;
};

// The 19 fields in table order (LUPE as set up per call).
std::array<FieldDefinition, 19> fieldTable(int32_t layoutKind) {
    return {{{"LUPE", layoutKind == 2 ? FTInteger : FTString, layoutKind == 2 ? 2 : 1, 0},
             {"IS", FTInteger, 3, 0},
             {"JZ", FTInteger, 3, 0},
             {"MG", FTInteger, 2, 0},
             {"ZU", FTDouble, 7, 2},
             {"M1", FTDouble, 6, 2},
             {"KF1", FTDouble, 3, 1},
             {"KE1", FTInteger, 3, 0},
             {"GWR", FTDouble, 7, 2},
             {"ISOT", FTInteger, 2, 0},
             {"ISOTH", FTInteger, 2, 0},
             {"BIL1", FTString, 4, 0},
             {"BIL2", FTString, 4, 0},
             {"BIL3", FTString, 4, 0},
             {"COLA", FTInteger, 2, 0},
             {"COLB", FTInteger, 2, 0},
             {"GWL", FTString, 4, 0},
             {"ASCI", FTString, 32, 0},
             {"COM", FTString, 32, 0}}};
}

bool english() {
    return INSTALL.language == 1;
}

// kf as one digit, one decimal and a signed two-digit exponent (2.5E-04):
// the mantissa from its first three characters, the exponent from 5 to 8.
void kfParts(float kf, double& mantissa, int32_t& exponent) {
    char t[32];
    std::snprintf(t, sizeof t, "%-8.1E", static_cast<double>(kf));
    const std::string text = FIXEDTEXT::fit(t, 8);
    mantissa = std::atof(text.substr(0, 3).c_str());
    exponent = std::atoi(text.substr(4, 4).c_str());
}

}  // namespace

void WRITESHPFILE(std::string_view file, int32_t& status) {
    status = 0;
    const ToolData& t = toolData();
    const GRID::GridDescription& d = GRID::gridDescription();
    const std::string name = FIXEDTEXT::trimRight(file);
    const std::string base = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    const bool en = english();
    // 1. to 3. The files and the fields, staged beside the target and put
    // in place as one set when complete and checked: a failure leaves the
    // set before.
    SHAPESET::Writer set;
    std::string reason;
    if (base.empty() || !set.create(base, SHPT_POLYGONZ, reason)) {
        TLV::DAFFIRM((en ? "Error during attempt to create " : "Fehler beim Erzeugen von ") + name, 1);
        status = 1;
        CATERR("writepara");
        return;
    }
    SHPHandle shp = set.shapes();
    DBFHandle dbf = set.table();
    DBASE::DbfNumbers numbers;
    auto failWrite = [&] {
        set.discard();
        TLV::DAFFIRM((en ? "Error during attempt to write " : "Fehler beim Schreiben von ") + name, 1);
        status = 1;
        CATERR("writepara");
    };
    for (const FieldDefinition& f : fieldTable(d.layoutKind))
        if (f.width > 0 && DBFAddField(dbf, f.name, f.type, f.width, f.decimals) < 0) return failWrite();
    // 4. The records, grid by grid, layer, row and column.
    const std::string codes = " 123456789abcdefghijklmnopqrstuv";
    const int32_t elements = static_cast<int32_t>(t.gridxs.size());
    TLV::GEOWORK(en ? "Write file" : "Schreibe Datei", 0.0f);
    int32_t record = 0;
    for (size_t g = 0; g < t.paraxs.size(); ++g) {
        const SAVEDMAPS::SectionCells& c = t.paraxs[g];
        if (!c.allocated) continue;
        for (int32_t k = 1; k <= c.layers; ++k)
            for (int32_t r = 1; r <= c.rows; ++r)
                for (int32_t i = 1; i <= c.columns; ++i) {
                    TLV::GEOWORK("", static_cast<float>(0.1 + (elements > 0 ? 100 * record / elements : 0)));
                    const size_t at = c.at(i, r, k);
                    if (!(c.m1[at] > 0.0f)) continue;
                    double mantissa = 0.0;
                    int32_t exponent = 0;
                    kfParts(c.kf[at], mantissa, exponent);
                    bool ok = true;
                    int32_t f = 0;
                    // A number by the one rule of the number fields: fewer
                    // decimals where its column is too narrow, whole in a
                    // column widened when the set is finished.
                    auto number = [&](int field, auto value) {
                        if constexpr (std::is_integral_v<decltype(value)>)
                            numbers.put(dbf, record, field, int64_t{value});
                        else
                            numbers.put(dbf, record, field, static_cast<double>(value));
                    };
                    if (d.layoutKind == 2)
                        number(f++, static_cast<int>(g));
                    else
                        ok &= DBFWriteStringAttribute(dbf, record, f++,
                                                      g < codes.size() ? codes.substr(g, 1).c_str() : "?") != 0;
                    number(f++, i);
                    number(f++, r);
                    number(f++, k);
                    number(f++, c.zu[at]);
                    number(f++, c.m1[at]);
                    number(f++, mantissa);
                    number(f++, exponent);
                    number(f++, c.gwr[at]);
                    number(f++, c.isot[at]);
                    number(f++, c.isoth[at]);
                    ok &= DBFWriteStringAttribute(dbf, record, f++, c.bil1[at].c_str()) != 0;
                    ok &= DBFWriteStringAttribute(dbf, record, f++, c.bil2[at].c_str()) != 0;
                    ok &= DBFWriteStringAttribute(dbf, record, f++, c.bil3[at].c_str()) != 0;
                    number(f++, c.cola[at]);
                    number(f++, c.colb[at]);
                    ok &= DBFWriteStringAttribute(dbf, record, f++, c.gwl[at].c_str()) != 0;
                    ok &= DBFWriteStringAttribute(dbf, record, f++, c.asci[at].c_str()) != 0;
                    ok &= DBFWriteStringAttribute(dbf, record, f++, c.com[at].c_str()) != 0;
                    if (!ok || numbers.failed()) return failWrite();
                    ++record;
                }
    }
    // 5. The shapes in the order of the elements: record k is shape k.
    if (record != elements) return failWrite();
    for (const GridElement& e : t.gridxs) {
        const double x[5] = {e.x1, e.x1, e.x2, e.x2, e.x1}, y[5] = {e.y1, e.y2, e.y2, e.y1, e.y1};
        const double z[5] = {1.0, 1.0, 1.0, 1.0, 1.0};
        SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGONZ, 5, x, y, z);
        if (o == nullptr) return failWrite();
        const int written = SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        if (written < 0) return failWrite();
    }
    // 6. Closed, checked, placed and reported.
    TLV::GEOWORK("", 100.0f);
    if (!set.finish(reason, numbers.widening())) return failWrite();
    TLV::DAFFIRM((en ? "File " : "Datei ") + name + (en ? " successfully written." : " erfolgreich geschrieben."), 1);
}

}  // namespace MODGEOPARAC
