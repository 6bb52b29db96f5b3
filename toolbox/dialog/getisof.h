// The contour-output options dialog (templates 129 German, 229 English):
// contour lines and iso-areas, the unit, colours and widths, flow arrows
// and their velocity, path lines, particle tracking, observation wells,
// dry areas and calculation switches, perturbations and the additional
// outputs, preset from "isoline.cfg" and written back to it when "Save
// changes" ("Änderungen speichern") is on at the final OK.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "isolinecfg.h"
#include "toolbox/platform/plt_dialog.h"

namespace OPTDLG {

// The contour map tool's dialog: path names a file in the folder of
// "isoline.cfg"; dimensions (the first count of them) are offered in the
// unit list. In: settings.dimension (its length is kept), arrowLength and
// arrowSpacing; every other setting is first given its default, then the
// file's value. Out: the settings. While the comparison mode is 3 (a
// difference of two runs) the stored settings are taken without a dialog.
// Status 0 when the settings are to be used; -1 when the user cancelled
// (the settings then hold what the last showing began with), the dialog
// cannot be created, or the file exists but cannot be examined or opened.
// A number changed in one of the four number fields, or one refused (and
// replaced by its default), shows the dialog once more.
void GETISOF(std::string_view path, std::span<const std::string> dimensions, int32_t count,
             IsolineSettings& settings, int32_t& status);
// The German and the English dialog; dialogSkip: take the file's settings
// without showing anything.
void GETISOFG(std::string_view path, std::span<const std::string> dimensions, int32_t count,
              IsolineSettings& settings, bool dialogSkip, int32_t& status);
void GETISOFE(std::string_view path, std::span<const std::string> dimensions, int32_t count,
              IsolineSettings& settings, bool dialogSkip, int32_t& status);
// The dialog's control routine: check boxes, lists; GETISOFL: the
// threshold field when the user leaves it.
void GETISOFB(PLATFORM::Dialog& dialog, int32_t control);
void GETISOFL(PLATFORM::Dialog& dialog, int32_t control);

void registerIsofTemplates();

}  // namespace OPTDLG
