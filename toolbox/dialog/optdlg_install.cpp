#include "optdlg_install.h"

#include "getdraw.h"
#include "getisof.h"
#include "getisol.h"
#include "getisyl.h"
#include "getmenus.h"
#include "gridexport.h"
#include "smalldialogs.h"
#include "toolvalues.h"
#include "toolbox/graphics/grastate.h"
#include "getlimits.h"

#include <algorithm>
#include <array>
#include <string>

namespace OPTDLG {

namespace {

// The plan window of a layered line file: proposed from the drawing's box
// when the caller proposes none; Cancel empties it (status 4).
void planLimits(const double box[4], double window[4], int32_t& status) {
    status = 0;
    if (window[0] == 0.0 && window[1] == 0.0 && window[2] == 0.0 && window[3] == 0.0)
        for (int k = 0; k < 4; ++k) window[k] = box[k];
    GETLIMIT(box[0], box[1], box[2], box[3], window[0], window[1], window[2], window[3]);
    if (window[0] == window[1] && window[2] == window[3]) status = 4;
}

// The window and the exaggeration of a section: the box's heights are
// stored exaggerated by factor and come back as entered; Cancel empties
// the window (status 4) and keeps the exaggeration, which is never 0.
void sectionLimits(const double box[4], double window[4], float factor, float& chosen, int32_t& status) {
    status = 0;
    for (int k = 0; k < 4; ++k) window[k] = box[k];
    float n = factor;
    GETLIMIC(window[0], window[1], window[2], window[3], factor, n);
    if (window[0] == window[1] && window[2] == window[3]) {
        chosen = factor;
        status = 4;
        return;
    }
    chosen = n;
}

// The limits of a diagram or a time graph (limits: first axis minimum,
// maximum and step, then those of the y and the z axis; texts: the time
// unit or first axis text, the y and the z axis title). The dialog of both
// value axes when both have a title, else that of the first axis and y.
// Cancel sets every limit to 0.
void diagramLimits(bool time, bool twoAxes, double& origin, std::array<float, 9>& l,
                   const std::array<std::string, 3>& texts) {
    if (time) {
        const std::string unit = texts[0].substr(0, std::min<size_t>(4, texts[0].size()));
        if (twoAxes) {
            GETLIMIG(origin, l[0], l[1], l[3], l[4], l[5], l[6], l[7], l[8], unit, texts[1], texts[2]);
        } else {
            GETLIMGH(origin, l[0], l[1], l[3], l[4], l[5], unit, texts[1]);
        }
    } else if (twoAxes) {
        GETLIMID(l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], texts[0], texts[1], texts[2]);
    } else {
        GETLIMIDE(l[0], l[1], l[2], l[3], l[4], l[5], texts[0], texts[1]);
    }
    if (l[5] == 0.0f) l.fill(0.0f);
}

}  // namespace

void install() {
    registerIsofTemplates();
    registerIsolTemplates();
    registerIsylTemplates();
    registerMenuTemplates();
    registerDrawTemplates();
    registerGridTemplates();
    registerToolValueTemplates();
    registerSmallTemplates();
    // The mode menus of the screen window's editor modes.
    auto& s = TLV::graphicsServices();
    s.editModeMenu = GETEDIT2;
    s.drawModeMenu = GETDRAW2;
    s.contourModeMenu = GETCONTR;
    s.deleteModeMenu = GETDELET;
    registerLimitTemplates();
    // The limits asked before a layered line file or a diagram is written.
    s.planLimits = planLimits;
    s.sectionLimits = sectionLimits;
    s.diagramLimits = diagramLimits;
}

}  // namespace OPTDLG
