/*
 * Asks for the window or axis limits of a graphic and, for object files, turns an object size and
 * a letter size into a scale and a frame. ISOQUESDW and ISOQUESGW pick the limits dialog that fits
 * the value axes in use, then pass through objectSize to ISOPLANO. The last accepted sizes and the
 * frame stay in one shared record, which callers read through objectQuestions. A Cancel inside the
 * object-file questions travels outwards as value steps of 0, not as a status.
 */
#include "isoplan.h"

#include <cmath>

#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/dialog/getlimits.h"
#include "toolbox/graphics/grastate.h"
#include "foundation/store/memory.h"
#include "foundation/register/arrays.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"

namespace PLOTEXPORT {

namespace {

// Keeps the sizes as the next proposal and the frame for the drawing that follows.
ObjectQuestions gQuestions;

bool english() {
    return INSTALL.language == 1;
}

// The dialogs return -1e38 after Cancel.
bool cancelled(float value) {
    // The limit lies halfway to -1e38, so the test does not depend on the exact float value.
    return value < -5.0e37f;
}

// The diagram box that the object-file export draws: 40000 x 30000 drawing
// units beside a label block or legend, 45000 x 30000 without.
double boxWidth() {
    return MEMNR(ARR::isolab) > 0 || MEMNR(ARR::isoleg) > 0 ? 40000.0 : 45000.0;
}

// Step 2 and 3 of both object-file questions: a Cancel of the limits (the
// value step asked is 0) sets the other value step to 0 too; otherwise the
// object and letter sizes, whose Cancel is shown the same way.
void objectSize(float asked, float& ystep, float& zstep, std::string_view ztitle, int32_t& scale,
                float& letterSize, int32_t& status) {
    // Stays 0 even after a Cancel; callers have to look at the steps.
    status = 0;
    if (asked == 0.0f) {
        ystep = zstep = 0.0f;
        return;
    }
    // The placement is dropped here because ISOPLANO also stores it in gQuestions, where the
    // export finds it.
    double left = 0.0, right = 0.0, lower = 0.0, upper = 0.0;
    int32_t s = 0;
    ISOPLANO(0.0, boxWidth(), 0.0, 30000.0, ztitle, left, right, lower, upper, letterSize, scale, s);
    if (s != 0) ystep = zstep = 0.0f;
}

}  // namespace

ObjectQuestions& objectQuestions() {
    return gQuestions;
}

void resetObjectQuestions() {
    gQuestions = ObjectQuestions{};
}

void ISOPLAN(double fullXmin, double fullXmax, double fullYmin, double fullYmax, double& xmin, double& xmax,
             double& ymin, double& ymax, int32_t& status) {
    status = 0;
    // Both x limits at 0 mean that no window has been chosen yet; the y limits are then replaced
    // too, whatever they hold.
    if (xmin == 0.0 && xmax == 0.0) {
        xmin = fullXmin;
        xmax = fullXmax;
        ymin = fullYmin;
        ymax = fullYmax;
    }
    OPTDLG::GETLIMIT(fullXmin, fullXmax, fullYmin, fullYmax, xmin, xmax, ymin, ymax);
    if (xmin == xmax && ymin == ymax) status = 4;
}

void ISOPLANP(double xmin, double xmax, double ymin, double ymax, double& newXmin, double& newXmax,
              double& newYmin, double& newYmax, float& absolute, float& exaggeration, int32_t& status) {
    status = 0;
    // The dialog works on copies, and the outputs are set only after it returns.
    double a = xmin, b = xmax, c = ymin, d = ymax;
    OPTDLG::GETLIMIC(a, b, c, d, absolute, exaggeration);
    newXmin = a;
    newXmax = b;
    newYmin = c;
    newYmax = d;
}

void ISOQUESDW(COMPOSE::DiagramAxes& axes, std::string_view dtext, std::string_view ytitle,
               std::string_view ztitle, int32_t& scale, float& letterSize, int32_t& status) {
    // The names bind by position to the members of the record, and by reference, so the dialogs
    // write their answers straight into axes.
    auto& [dmin, dmax, dstep, ymin, ymax, ystep, zmin, zmax, zstep, xTitle, yTitle, zTitle] = axes;
    status = 0;
    float asked = 0.0f;
    if (!FIXEDTEXT::isBlank(ytitle) && !FIXEDTEXT::isBlank(ztitle)) {
        OPTDLG::GETLIMID(dmin, dmax, dstep, ymin, ymax, ystep, zmin, zmax, zstep, dtext, ytitle, ztitle);
        asked = ystep;
    } else if (std::fabs(ymin) < 5.0e37f) {
        OPTDLG::GETLIMIDE(dmin, dmax, dstep, ymin, ymax, ystep, dtext, ytitle);
        asked = ystep;
    } else {
        OPTDLG::GETLIMIDE(dmin, dmax, dstep, zmin, zmax, zstep, dtext, ztitle);
        // The step checked for Cancel must belong to an axis the dialog showed; the hidden axis
        // keeps its old step and would tell nothing.
        asked = zstep;
    }
    objectSize(asked, ystep, zstep, ztitle, scale, letterSize, status);
}

// Works like ISOQUESDW, but the time axis has no step to ask, so tstep stays as it came in.
void ISOQUESGW(double origin, COMPOSE::DiagramAxes& axes, std::string_view timeUnit, std::string_view ytitle,
               std::string_view ztitle, int32_t& scale, float& letterSize, int32_t& status) {
    auto& [tmin, tmax, tstep, ymin, ymax, ystep, zmin, zmax, zstep, xTitle, yTitle, zTitle] = axes;
    status = 0;
    float asked = 0.0f;
    if (!FIXEDTEXT::isBlank(ytitle) && !FIXEDTEXT::isBlank(ztitle)) {
        OPTDLG::GETLIMIG(origin, tmin, tmax, ymin, ymax, ystep, zmin, zmax, zstep, timeUnit, ytitle, ztitle);
        asked = ystep;
    } else if (std::fabs(ymin) < 5.0e37f) {
        OPTDLG::GETLIMGH(origin, tmin, tmax, ymin, ymax, ystep, timeUnit, ytitle);
        asked = ystep;
    } else {
        OPTDLG::GETLIMGQ(origin, tmin, tmax, zmin, zmax, zstep, timeUnit, ztitle);
        asked = zstep;
    }
    objectSize(asked, ystep, zstep, ztitle, scale, letterSize, status);
}

void ISOPLANO(double xmin, double xmax, double ymin, double ymax, std::string_view axisTitle, double& left,
              double& right, double& lower, double& upper, float& letterSize, int32_t& scale, int32_t& status) {
    status = 0;
    // Both questions work on local copies, so a Cancel of the second also leaves the remembered
    // object size unchanged.
    float size = gQuestions.objectSize;
    TLV::GETVALUE(english() ? "Object size in cm" : "Objektgr\xF6\xDF" "e in cm", 5.0f, 20.0f, size);
    // The negated comparison also turns away 0, by which the scale would be divided, and NaN.
    if (cancelled(size) || !(size > 0.0f)) {
        status = 4;
        return;
    }
    float letters = gQuestions.letterSize;
    TLV::GETVALUE(english() ? "Letter size in mm" : "Schriftgr\xF6\xDF" "e in mm", 1.0f, 10.0f, letters);
    if (cancelled(letters) || !(letters > 0.0f)) {
        status = 4;
        return;
    }
    gQuestions.objectSize = size;
    gQuestions.letterSize = letters;
    // The object's size in metres is f = size / 100 and the scale 40000 / f,
    // worked out as 4e6 / size so that 20 cm gives 200000 exactly (0.2 has
    // no exact binary form, and its quotient truncates to 199999).
    const double f = 0.01 * static_cast<double>(size);
    const double h = std::trunc(4.0e6 / static_cast<double>(size));
    // For 20 cm and 10 mm, h is 200000, a letter is 2000 drawing units and the margin m is 6000.
    const double s = 0.001 * static_cast<double>(letters) * h;
    const double m = 3.0 * s;
    const bool titled = !FIXEDTEXT::isBlank(axisTitle);
    // d1 is the left margin, d2 the right and d4 the upper one; the lower is m. Left plus right
    // equals lower plus upper in both cases (2m with a title, 3.5m without), which keeps the frame
    // in the shape of the box.
    const double d1 = titled ? m : 3.0 * m;
    const double d2 = titled ? m : 0.5 * m;
    const double d4 = titled ? m : 2.5 * m;
    // A box without width keeps the object's own shape.
    const double a = xmax != xmin ? (ymax - ymin) / (xmax - xmin) : 1.0;
    // Dividing by h turns drawing units into metres of the object. With the values above, a title
    // and a 40000 x 30000 box (a = 0.75), left is 0.03, right 0.17, lower 0.0225 and upper 0.1275:
    // a frame of 0.14 x 0.105 m.
    left = d1 / h;
    right = (f * h - d2) / h;
    lower = m * a / h;
    upper = (f * h - d4) * a / h;
    gQuestions.frameLeft = left;
    gQuestions.frameRight = right;
    gQuestions.frameLower = lower;
    gQuestions.frameUpper = upper;
    letterSize = static_cast<float>(s);
    // The smallest size offered, 5 cm, gives 800000, which fits easily.
    scale = static_cast<int32_t>(h);
    TLV::DRAW.frameMargin = static_cast<float>(m);
    TLV::DRAW.labelBlockSize = 0;
}

}  // namespace PLOTEXPORT

// Registers the reset, which restores 20 cm, 10 mm and a frame of zeros.
VELDRA_SUBSYSTEM(toolbox_object_questions, PLOTEXPORT::resetObjectQuestions)
