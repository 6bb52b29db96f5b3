// The batch form of the time-graph export to HP-GL/2 and EPS: one sheet
// of the graphic block drawn onto one A4 page without questions, for tools
// that write a series of sheets unattended. The page is fixed: a printer's
// A4 page of 263 x 200 mm, the diagram box of 45000 x 30000 drawing units,
// landscape unless portrait gives the smaller scale; the scale number is
// the whole thousands that fit the box inside the margin (15 mm with both
// axis titles, 22.5 mm otherwise), times 1.05 for the printer; the letter
// height is 1.75 mm on HP-GL/2 and 2 mm on EPS. The label and legend lines
// of an earlier graphic are dropped, so a sheet carries none.
#pragma once

#include <cstdint>

#include "exportframe.h"

namespace PLOTEXPORT {

struct SheetPageLayout {
    bool landscape = true;
    int32_t scale = 0;
    float letterHeight = 0.0f;  // drawing units
};
SheetPageLayout sheetPageLayout(bool bothTitles, bool hpgl);

// One sheet into block.file: written -1 once the file is in place. A
// write error of the device shows TLVTOOLS 30 with the file's name.
// Failures: "hpgaplog" / "epsaplog" on the traceback.
void HPGAPLOG(const ExportBlock& block, int32_t& written, int32_t& status);
void EPSAPLOG(const ExportBlock& block, int32_t& written, int32_t& status);

}  // namespace PLOTEXPORT
