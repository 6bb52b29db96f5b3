/*
 * Runs one dimension dialog in four forms through a single loop, cycle(). startGrid chooses the
 * first values, readGridCfg lays grid.cfg over them for the settings forms, and propose fills in a
 * plain form that has no spacings yet. Then showGrid and readGrid alternate, each round on a newly
 * created dialog, until readGrid finds nothing to correct. All of them work on one GridCycle, and
 * the caller's arguments change only when cycle() hands its copy back. The last accepted plain Arc
 * grid stays in OPTMEM for the next call.
 */
#include "gridexport.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "toolbox/launcher/levels.h"
#include "optdlg_common.h"
#include "optdlg_state.h"
#include "foundation/base/safefile.h"
#include "toolbox/util/tlv_encode.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/util/tlv_settingsitems.h"
#include "foundation/base/numberfit.h"

namespace OPTDLG {
namespace {

// Places: dialog units of template 118, doubled (218 is laid out alike).
constexpr Row kRows[] = {
    {1, ControlKind::DefaultButton, 378, 260, 100, 28, "OK", "OK"},
    {2, ControlKind::Button, 12, 260, 100, 28, "Cancel", "Cancel"},
    {-1, kGroup, 12, 8, 460, 62, "Xmin : Xmax, Deltax und miso", "Xmin : Xmax, Deltax and miso"},
    {1094, kEdit, 28, 32, 90, 24, "", ""},
    {1095, kEdit, 140, 32, 90, 24, "", ""},
    {1096, kEdit, 254, 32, 90, 24, "", ""},
    {1172, kEdit, 364, 32, 90, 24, "", ""},
    {-1, kGroup, 12, 86, 460, 60, "Ymin : Ymax, Deltay und niso", "Ymin : Ymax, Deltay and niso"},
    {1097, kEdit, 28, 108, 90, 24, "", ""},
    {1098, kEdit, 142, 108, 90, 24, "", ""},
    {1099, kEdit, 254, 108, 90, 24, "", ""},
    {1173, kEdit, 364, 108, 90, 24, "", ""},
    {1100, kGroup, 12, 152, 230, 58, "Wasserstand (zmin : zmax)", "Water level (zmin : zmax)"},
    {1101, kEdit, 28, 174, 90, 24, "", ""},
    {1175, kGroup, 254, 152, 220, 58, "miso*niso < idim", "miso*niso < idim"},
    {1174, kEdit, 364, 174, 90, 24, "", ""},
};
// Template 118 alone has the check box.
constexpr Row kSaveBox[] = {
    {15041, ControlKind::CheckBox, 16, 222, 342, 20, "\xC4nderungen speichern", ""},
};

// The plain forms take a limit from the caller and can propose their own counts. The Ex forms
// start from the caller's counts, read grid.cfg and may write it.
enum class Form { Surfer, Arc, SurferEx, ArcEx };

// True for the forms that count nodes, where a row has one more node than it has spacings. The
// other two count cells.
bool surfer(Form f) {
    return f == Form::Surfer || f == Form::SurferEx;
}
// These forms use grid.cfg and its check box, and they show template 118 in both languages.
bool settingsForm(Form f) {
    return f == Form::SurferEx || f == Form::ArcEx;
}

// The count of a row from a spacing, with the fallback and the cap of the
// form; false when the spacing was not accepted.
bool judge(Form f, bool capped, double extent, double value, double shown, double& spacing, int32_t& count) {
    // A spacing of 0 or less gives the quotient 0 and so ends in the fallback below. For an extent
    // of 1000 and a spacing of 50, both Surfer forms get 21 nodes and both Arc forms 20 cells.
    double q = value > 0.0 ? extent / value : 0.0;
    if (!std::isfinite(q)) q = 0.0;
    int64_t n = 0;
    if (f == Form::Surfer) {
        // The cast cuts off decimals, so adding 1.5 rounds to the nearest spacing count and adds
        // the extra node: 20.4 gives 21, 20.5 gives 22. The minimum keeps a huge quotient inside
        // the 64-bit range, outside which the cast is undefined.
        n = static_cast<int64_t>(std::min(q + 1.5, 9.0e18));
    } else if (f == Form::SurferEx) {
        n = nearest(q) + 1;
    } else {
        n = nearest(q);
    }
    // Ten nodes enclose nine spacings, ten cells are ten spacings. The divisor keeps the fallback
    // spacing in step with the count 10: an extent of 900 gives 100 for Surfer and 90 for Arc.
    const double fallbackDivisor = surfer(f) ? 9.0 : 10.0;
    // The spacing on display is tested, not just the typed one: if the dialog showed 0 or less,
    // the fallback is taken whatever was entered.
    if (shown <= 0.0 || (!(capped && n > 10000) && n < 10)) {
        spacing = extent / fallbackDivisor;
        count = 10;
        return false;
    }
    // Only the x row of the Arc forms asks for this cap. An extent of 50000 with spacing 2 would
    // need 25000 columns, so it becomes spacing 5 with 10000.
    if (capped && n > 10000) {
        spacing = extent / 10000.0;
        count = 10000;
        return false;
    }
    spacing = value;
    count = static_cast<int32_t>(n);
    return true;
}

// A number of grid.cfg, which its reader splits at blanks after the
// keyword: in the field of the width with one decimal, after at least one
// blank (NUMBERFIT::column); where it does not fit, with no decimal, then
// whole. A value that is no number as asterisks, which the reader does not
// take.
std::string fixedField(double v, int32_t width) {
    const NUMBERFIT::Fitted f = NUMBERFIT::column(v, width, 1);
    return f.written() ? f.text : std::string(static_cast<size_t>(width), '*');
}

// The path of grid.cfg; false when geoout cannot be resolved.
bool gridCfgPath(std::string& path) {
    std::string folder;
    int32_t status = 0;
    if (!TLV::contourFolder(folder, "getgridcfg", status)) return false;
    path = folder + "grid.cfg";
    return true;
}

// One value of grid.cfg: false when missing, unreadable or 0.
bool cfgValue(const std::string& file, std::string_view key, double& value) {
    // On each false return the caller's value is left alone; readGridCfg relies on this to keep
    // what it already holds.
    std::string text(32, ' ');
    int32_t ios = 0;
    TLV::READCFGITEM(file, key, text, ios);
    if (ios != 0) return false;
    double v = 0.0;
    // The number after the keyword, to the blank that ends it: a number
    // written wider than its field is read whole.
    const size_t first = text.find_first_not_of(' ');
    // If no blank follows the number, find gives npos and substr cuts the oversized length at the
    // end of the text.
    const std::string token = first == std::string::npos ? std::string() : text.substr(first, text.find(' ', first) - first);
    // Refusing 0 also lets readGridCfg divide by a spacing it gets from here.
    if (!textReal8(token, v) || v == 0.0) return false;
    value = v;
    return true;
}

// cycle() fills this by position, so the order of the members must match the braces there. A dx or
// dy of 0 means that no spacing is set.
struct Grid {
    double xmin, xmax, dx, ymin, ymax, dy;
    float zmin, zmax, level;
    int32_t miso = 0, niso = 0;
    int64_t limit = 0;
};

// Step P of the plain forms; false (with the message) when no grid fits.
bool propose(Form f, Grid& g) {
    // Example for Surfer with X 1000, Y 400 and room enough: 250 by 100 nodes. With a limit of
    // 20000 both counts drop by one at a time until 235 by 85 = 19975 fits.
    const double X = g.xmax - g.xmin, Y = g.ymax - g.ymin;
    const bool en = english();
    // A zero extent would give infinity or NaN, which nearest() should not see; it gives 0
    // instead, and the minimum counts or the refusals below take over.
    auto ratio = [](double a, double b) { return b > 0.0 && std::isfinite(a / b) ? a / b : 0.0; };
    auto fail = [&] {
        TLV::DAFFIRM(surfer(f) ? (en ? "Surfer grid file cannot be created for that data"
                                     : "Surfer-Grid kann f\xFCr diese Daten nicht erstellt werden")
                               : (en ? "It is impossible to create an Arcview grid with this data"
                                     : "Arcview-Grid kann f\xFCr diese Daten nicht erstellt werden"),
                     1);
        // Zero spacings tell the caller that nothing was accepted, the same sign that Cancel
        // gives.
        g.dx = g.dy = 0.0;
        return false;
    };
    int64_t m = 0, n = 0;
    if (surfer(f)) {
        if (X > Y) {
            m = 250;
            n = nearest(250.0 * ratio(Y, X));
        } else {
            n = 250;
            m = nearest(250.0 * ratio(X, Y));
        }
        m = std::max<int64_t>(m, 10);
        n = std::max<int64_t>(n, 10);
    } else {
        m = X > Y ? 250 : nearest(250.0 * ratio(X, Y));
        m = std::max<int64_t>(m, 10);
        // The cells are square, so the rows follow from the column width: X 1000 in 250 columns
        // makes cells of 4, and Y 403 gives 101 rows.
        n = nearest(ratio(Y, X / static_cast<double>(m)));
    }
    // The loop gives up once both counts are below 10. In a long thin grid the smaller count can
    // reach 1 or less while the other is still large, which the test after the loop catches.
    while (m * n > g.limit) {
        --m;
        --n;
        if (m < 10 && n < 10) return fail();
    }
    // A count that came down to 1 or less leaves no grid to show.
    if ((surfer(f) && (m < 2 || n < 2)) || (!surfer(f) && (m < 1 || n < 1))) return fail();
    g.miso = static_cast<int32_t>(m);
    g.niso = static_cast<int32_t>(n);
    if (surfer(f)) {
        g.dx = X / static_cast<double>(m - 1);
        g.dy = Y / static_cast<double>(n - 1);
    } else {
        const double c = X / static_cast<double>(m);
        g.dx = g.dy = c;
        // ymax moves to the end of the last whole cell: 101 rows of 4 put it 404 above ymin where
        // the extent was 403.
        g.ymax = g.ymin + static_cast<double>(n) * c;
    }
    return true;
}

// What the showings of one grid dialog share.
struct GridCycle {
    GridCycle(Form form, const Grid& grid) : f(form), g(grid) {}
    Form f;
    // The working copy; corrections gather here from showing to showing.
    Grid g;
    bool reused = false;  // the Arcview grid of the last export stands
    std::string cfg;
    // Means that the path was resolved, not that the file exists, so a save can create a file that
    // was missing.
    bool cfgKnown = false;
    // The extent the dialog starts from (before the settings file).
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    bool noLevel = false;
    bool save = false;
    // Of the last showing.
    int32_t shownM = 0, shownN = 0;
    // readGrid compares the new counts with the shown ones, and judge() tests the shown spacings,
    // so showGrid has to refresh all four each time.
    double shownDx = 0.0, shownDy = 0.0;
};

// The grid the dialog first shows, by its form.
void startGrid(GridCycle& c, double deltax) {
    Grid& g = c.g;
    const float zmin = g.zmin;
    if (c.f == Form::SurferEx) {
        // At least two nodes, so that the division by the count less one below cannot be by zero.
        g.miso = std::max(g.miso, 2);
        g.niso = std::max(g.niso, 2);
        g.dx = (g.xmax - g.xmin) / (g.miso - 1);
        g.dy = (g.ymax - g.ymin) / (g.niso - 1);
        g.level = zmin;
    } else if (c.f == Form::ArcEx) {
        g.miso = std::max(g.miso, 1);
        g.niso = std::max(g.niso, 1);
        // A proposed cell size stands as it is: the counts cover the extent
        // in whole cells of it.
        if (!(deltax > 0.0)) {
            g.dx = (g.xmax - g.xmin) / g.miso;
            g.dy = (g.ymax - g.ymin) / g.niso;
        } else {
            g.dy = g.dx;
        }
    } else if (c.f == Form::Surfer) {
        g.level = zmin;
        // Spacings of 0 make cycle() call propose() before the first showing.
        g.dx = g.dy = 0.0;
    } else {
        auto& m = OPTMEM;
        // On the first use only the extent is remembered; the spacings follow when a grid is
        // accepted.
        if (m.arcFirstUse) {
            m.arcFirstUse = false;
            m.arcXmin = g.xmin, m.arcXmax = g.xmax, m.arcYmin = g.ymin, m.arcYmax = g.ymax;
            g.level = zmin;
            g.dx = g.dy = 0.0;
        } else if (m.arcXmax > g.xmin && g.xmax > m.arcXmin && m.arcYmax > g.ymin && g.ymax > m.arcYmin &&
                   m.arcDx > 0.0 && m.arcDy > 0.0) {
            c.reused = true;
            // The remembered extent replaces the caller's. The level stays as the caller passed
            // it, while the two other plain Arc branches start it at zmin.
            g.xmin = m.arcXmin, g.xmax = m.arcXmax, g.ymin = m.arcYmin, g.ymax = m.arcYmax;
            const int64_t n = nearest((g.xmax - g.xmin) / m.arcDx);
            if (n > 10000) {
                g.miso = 10000;
                g.dx = g.dy = (g.xmax - g.xmin) / 10000.0;
            } else {
                g.miso = static_cast<int32_t>(n);
                g.dx = m.arcDx;
                g.dy = m.arcDy;
            }
            // Uses the spacing just settled, so it must come after the cap on the columns.
            g.niso = static_cast<int32_t>(nearest((g.ymax - g.ymin) / g.dy));
        } else {
            m.arcXmin = g.xmin, m.arcXmax = g.xmax, m.arcYmin = g.ymin, m.arcYmax = g.ymax;
            g.level = zmin;
            g.dx = g.dy = 0.0;
        }
    }
    // readRows returns to these bounds when a maximum is not above its minimum. For a reused Arc
    // grid they are the remembered extent, not the caller's.
    c.x0 = g.xmin;
    c.x1 = g.xmax;
    c.y0 = g.ymin;
    c.y1 = g.ymax;
}

// The forms with settings: the extent and cell sizes of grid.cfg.
void readGridCfg(GridCycle& c) {
    Grid& g = c.g;
    c.cfgKnown = gridCfgPath(c.cfg);
    // With an error code, exists() reports a failure as false and does not throw.
    std::error_code ec;
    if (!c.cfgKnown || !std::filesystem::exists(c.cfg, ec)) return;
    const std::string& cfg = c.cfg;
    // The results are ignored on purpose of the contract of cfgValue: a bound without a usable
    // value stays. The bounds must be read before X and Y are formed, since the counts below
    // depend on them.
    cfgValue(cfg, "xmin", g.xmin);
    cfgValue(cfg, "xmax", g.xmax);
    cfgValue(cfg, "ymin", g.ymin);
    cfgValue(cfg, "ymax", g.ymax);
    const double X = g.xmax - g.xmin, Y = g.ymax - g.ymin;
    double v = 0.0;
    if (c.f == Form::ArcEx) {
        // Square cells need one spacing, so deltay of the file is not read here. An extent of 1000
        // by 400 with deltax 25 gives 40 by 16 cells.
        if (cfgValue(cfg, "deltax", v)) {
            g.dx = v;
            g.miso = static_cast<int32_t>(nearest(X / v));
            g.niso = static_cast<int32_t>(nearest(Y / v));
        } else {
            g.dx = X / std::max(g.miso, 1);
        }
        g.dy = g.dx;
    } else {
        // Each direction stands on its own here: 1000 with deltax 25 gives 41 nodes, and a missing
        // spacing is worked out from the count already held.
        if (cfgValue(cfg, "deltax", v)) {
            g.dx = v;
            g.miso = static_cast<int32_t>(nearest(X / v) + 1);
        } else {
            g.dx = X / std::max(g.miso - 1, 1);
        }
        if (cfgValue(cfg, "deltay", v)) {
            g.dy = v;
            g.niso = static_cast<int32_t>(nearest(Y / v) + 1);
        } else {
            g.dy = Y / std::max(g.niso - 1, 1);
        }
    }
}

// The showing of the grid.
void showGrid(GridCycle& c, PLATFORM::Dialog& d, int32_t templ) {
    const bool en = english();
    const Form f = c.f;
    const Grid& g = c.g;
    // Template 218 has no control 15041, so the template is tested before the check box is
    // touched.
    if (templ == 118 && !settingsForm(f)) d.setEnabled(15041, false);
    d.setText(1094, TLV::encodeText8(g.xmin));
    d.setText(1095, TLV::encodeText8(g.xmax));
    d.setText(1096, TLV::encodeText8(g.dx));
    d.setText(1097, TLV::encodeText8(g.ymin));
    d.setText(1098, TLV::encodeText8(g.ymax));
    // ArcEx shows dx in both spacing fields and locks the second, because the y spacing has no
    // life of its own there.
    d.setText(1099, TLV::encodeText8(f == Form::ArcEx ? g.dx : g.dy));
    if (f == Form::ArcEx) d.setEnabled(1099, false);
    d.setText(1172, TLV::encodeText(static_cast<float>(g.miso)));
    d.setText(1173, TLV::encodeText(static_cast<float>(g.niso)));
    // Multiplied as double, since two large counts such as 50000 by 50000 exceed 32 bits. The
    // three count fields are for display; readRows works the counts out from the spacings.
    d.setText(1174, TLV::encodeText(static_cast<float>(static_cast<double>(g.miso) * g.niso)));
    for (int32_t id : {1172, 1173, 1174}) d.setEnabled(id, false);
    d.setText(1175, "miso * niso < " + TLV::encodeText(static_cast<float>(g.limit)));
    // Below this bound zmin stands for no water level: the field is blanked and locked, and
    // readGrid skips it.
    c.noLevel = g.zmin < -5.0e37f;
    if (c.noLevel) {
        d.setText(1101, " ");
        d.setEnabled(1101, false);
        if (settingsForm(f)) d.setText(1100, " ");
    } else {
        d.setText(1100, "Water level (" + TLV::encodeText(g.zmin) + "..." + TLV::encodeText(g.zmax) + ")");
        d.setText(1101, TLV::encodeText(g.level));
    }
    if (settingsForm(f)) {
        d.setText(15041, en ? "Save changes to grid.cfg" : "Einstellungen in grid.cfg speichern");
        d.setEnabled(15041, true);
        // The box starts unchecked at each showing, so it has to be set in the showing whose OK is
        // accepted.
        d.setChecked(15041, false);
        d.setCaption(f == Form::SurferEx ? "Surfer-ASCII-Grid Dimension" : "ArcView-ASCII-Grid Dimension");
    }
    c.shownM = g.miso;
    c.shownN = g.niso;
    c.shownDx = g.dx;
    c.shownDy = g.dy;
}

// The x and y rows after OK; true when an entry was faulty.
bool readRows(GridCycle& c, PLATFORM::Dialog& d) {
    // A fault in the x row does not stop the y row from being read, so one OK gathers the
    // corrections of both. What is read goes straight into the grid, which is how the next showing
    // comes to hold it.
    const Form f = c.f;
    Grid& g = c.g;
    bool faulty = false;
    // The x row.
    double v = 0.0;
    if (!readReal8(d, 1094, v)) {
        faulty = true;
    } else {
        g.xmin = v;
        if (!readReal8(d, 1095, v)) {
            faulty = true;
        } else if (g.xmin >= v) {
            // Both bounds go back together, and the spacing of this row is left unread, as it
            // would be judged against an extent the user did not enter.
            g.xmin = c.x0;
            g.xmax = c.x1;
            faulty = true;
        } else {
            g.xmax = v;
            if (!readReal8(d, 1096, v)) {
                faulty = true;
            } else {
                int32_t n = 0;
                const bool capped = !surfer(f);
                // Even when judge() refuses, it sets a usable spacing and count, and these appear
                // in the next showing.
                if (!judge(f, capped, g.xmax - g.xmin, v, c.shownDx, g.dx, n)) faulty = true;
                g.miso = n;
                if (f == Form::ArcEx) g.dy = g.dx;
            }
        }
    }
    // The y row.
    bool yminRead = false;
    if (!readReal8(d, 1097, v)) {
        faulty = true;
    } else {
        yminRead = true;
        g.ymin = v;
        // The y spacing is judged only when both bounds were read and lie in the right order.
        bool rowSound = true;
        if (!readReal8(d, 1098, v)) {
            faulty = true;
            rowSound = false;
        } else if (g.ymin >= v) {
            g.ymin = c.y0;
            g.ymax = c.y1;
            faulty = true;
            rowSound = false;
        } else {
            g.ymax = v;
        }
        if (f != Form::ArcEx && rowSound) {
            if (!readReal8(d, 1099, v)) {
                faulty = true;
            } else {
                int32_t n = 0;
                if (!judge(f, false, g.ymax - g.ymin, v, c.shownDy, g.dy, n)) faulty = true;
                g.niso = n;
            }
        }
    }
    // Runs after both rows because it needs the new dx and the new y extent: 400 with cells of 25
    // gives 16 rows. The minimum of 10 is not applied to these rows.
    if (f == Form::ArcEx && yminRead && g.dx > 0.0) g.niso = static_cast<int32_t>(nearest((g.ymax - g.ymin) / g.dx));
    return faulty;
}

// OK: the entries read; true when the dialog is shown again.
bool readGrid(GridCycle& c, PLATFORM::Dialog& d) {
    const bool en = english();
    const Form f = c.f;
    Grid& g = c.g;
    bool faulty = readRows(c, d);
    // The level, the box, the product and the counts.
    if (!c.noLevel) {
        float lv = 0.0f;
        if (!readReal(d, 1101, lv)) {
            faulty = true;
        } else if (lv < g.zmin || lv >= g.zmax) {
            // The range is half open: a level equal to zmax is refused and goes back to zmin.
            g.level = g.zmin;
            faulty = true;
        } else {
            g.level = lv;
        }
    }
    c.save = settingsForm(f) && d.checked(15041);
    if (static_cast<int64_t>(g.miso) * g.niso > g.limit) faulty = true;
    // A changed count asks for a second OK, so the user sees the new counts before they are
    // accepted. With 1000 in SurferEx, going from 25 to 20 changes 41 nodes to 51; a further OK
    // without changes ends the dialog.
    if (g.miso != c.shownM || g.niso != c.shownN) faulty = true;
    if (f == Form::Arc && g.dx != g.dy) {
        TLV::DAFFIRM(en ? " dx and dy must have the same value" : " Es muss dx gleich dy gew\xE4hlt werden", 1);
        // The smaller spacing wins, and both maxima move to whole cells. An extent of 1000 by 400
        // with dx 30 and dy 40 becomes 33 by 13 cells of 30, that is 990 by 390.
        const double s = std::min(g.dx, g.dy);
        g.miso = static_cast<int32_t>(nearest((g.xmax - g.xmin) / s));
        g.niso = static_cast<int32_t>(nearest((g.ymax - g.ymin) / s));
        g.dx = g.dy = s;
        g.xmax = g.xmin + g.miso * s;
        g.ymax = g.ymin + g.niso * s;
        return true;
    }
    return faulty;
}

// Shows the dialog until it is accepted, cancelled or cannot be shown. Every way out passes
// through give(), so the caller gets a complete set of values.
void cycle(Form f, double& xmin, double& xmax, double& deltax, double& ymin, double& ymax, double& deltay, float zmin,
           float zmax, float& level, int32_t& miso, int32_t& niso, int64_t limit) {
    const bool en = english();
    GridCycle c(f, Grid{xmin, xmax, deltax, ymin, ymax, deltay, zmin, zmax, level, miso, niso, limit});
    Grid& g = c.g;
    auto give = [&] {
        xmin = g.xmin;
        xmax = g.xmax;
        deltax = g.dx;
        ymin = g.ymin;
        ymax = g.ymax;
        deltay = g.dy;
        level = g.level;
        miso = g.miso;
        niso = g.niso;
    };
    startGrid(c, deltax);
    if (settingsForm(f)) readGridCfg(c);
    bool first = true;
    for (;;) {
        const int32_t templ = settingsForm(f) ? 118 : (en ? 218 : 118);
        auto d = create(templ);
        if (!d) return give();
        // Zero spacings call for a proposal. A reused Arc grid is spared this in its first
        // showing.
        if (!settingsForm(f) && (g.dx == 0.0 || g.dy == 0.0) && !(c.reused && first)) {
            if (!propose(f, g)) return give();
        }
        first = false;
        showGrid(c, *d, templ);
        if (d->run() != PLATFORM::kOk) {
            // Only the spacings carry the sign of Cancel; the other values go back as they last
            // stood.
            g.dx = g.dy = 0.0;
            return give();
        }
        if (!readGrid(c, *d)) break;
    }
    // Reached by acceptance alone, so a cancelled dialog leaves the remembered Arc grid as it was.
    if (f == Form::Arc) {
        auto& m = OPTMEM;
        m.arcXmin = g.xmin, m.arcXmax = g.xmax, m.arcYmin = g.ymin, m.arcYmax = g.ymax;
        m.arcDx = g.dx, m.arcDy = g.dy;
    }
    give();
    // The caller already has the grid at this point, so a failed write costs the settings file and
    // brings a message, but does not undo the export values.
    if (settingsForm(f) && c.save && g.dx > 0.0 && c.cfgKnown) {
        const std::string text = gridCfgText(f == Form::SurferEx ? 3 : 1, g.dx, f == Form::SurferEx ? g.dy : g.dx,
                                             g.xmin, g.xmax, g.ymin, g.ymax);
        if (!SAFEFILE::writeFile(c.cfg, text)) TLV::DAFFIRM(fitted(std::strerror(errno), 64), 1);
    }
}

}  // namespace

// A deltax of 25 becomes the keyword, five blanks and 25.0. Spacings are kept to one decimal, so
// counts formed after reading the file rest on the rounded value.
std::string gridCfgText(int32_t gridType, double deltax, double deltay, double xmin, double xmax, double ymin,
                        double ymax) {
    std::string t;
    t += "gridtype" + NUMBERFIT::column(gridType, 7, 0).text + "\r\n";
    t += "deltax" + fixedField(deltax, 9) + "\r\n";
    t += "deltay" + fixedField(deltay, 9) + "\r\n";
    t += "xmin" + fixedField(xmin, 11) + "\r\n";
    t += "xmax" + fixedField(xmax, 11) + "\r\n";
    t += "ymin" + fixedField(ymin, 11) + "\r\n";
    t += "ymax" + fixedField(ymax, 11) + "\r\n";
    return t;
}

void GETSURFER(double& xmin, double& xmax, double& deltax, double& ymin, double& ymax, double& deltay, float zmin,
               float zmax, float& level, int32_t idim) {
    // The plain forms have no counts to pass in or out: these start at 0, are set by propose() and
    // readRows(), and are dropped at the end.
    int32_t m = 0, n = 0;
    cycle(Form::Surfer, xmin, xmax, deltax, ymin, ymax, deltay, zmin, zmax, level, m, n, idim);
}

void GETARCV(double& xmin, double& xmax, double& deltax, double& ymin, double& ymax, double& deltay, float zmin,
             float zmax, float& level, int32_t idim) {
    int32_t m = 0, n = 0;
    cycle(Form::Arc, xmin, xmax, deltax, ymin, ymax, deltay, zmin, zmax, level, m, n, idim);
}

void GETSURFEREX(double& xmin, double& xmax, double& deltax, double& ymin, double& ymax, double& deltay, float zmin,
                 float zmax, float& level, int32_t& miso, int32_t& niso) {
    cycle(Form::SurferEx, xmin, xmax, deltax, ymin, ymax, deltay, zmin, zmax, level, miso, niso, 100000000);
}

void GETARCVEX(double& xmin, double& xmax, double& deltax, double& ymin, double& ymax, double& deltay, float zmin,
               float zmax, float& level, int32_t& miso, int32_t& niso) {
    cycle(Form::ArcEx, xmin, xmax, deltax, ymin, ymax, deltay, zmin, zmax, level, miso, niso, 100000000);
}

void registerGridTemplates() {
    // Built once and kept, so a repeated call does not append the check box a second time.
    static std::vector<Row> german;
    if (german.empty()) {
        german.assign(std::begin(kRows), std::end(kRows));
        german.insert(german.end(), std::begin(kSaveBox), std::end(kSaveBox));
    }
    addTemplate(118, "Grid-Abmessungen", 486, 294, german, false);
    addTemplate(218, "Grid dimension", 496, 314, kRows, true);
}

}  // namespace OPTDLG
