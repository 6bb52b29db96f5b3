#include "talveron.h"

#include <algorithm>

#include "area.h"
#include "fixedtext.h"
#include "graprim.h"
#include "modsubclass.h"
#include "plotdev_install.h"
#include "plt_fltk.h"
#include "caterror.h"
#include "memory.h"
#include "routine.h"
#include "tlv_caterror.h"
#include "tlv_console.h"
#include "tlv_dbase.h"
#include "tlv_files.h"
#include "tlv_hydrograph.h"
#include "tlv_settings.h"
#include "tlv_store.h"

namespace TLV {

void STARTUP(int argc, const char* const* argv, int32_t& status) {
    status = 0;
    TLVDATA.windowMode = true;
    useToolboxMessages();
    useToolboxTables();
    useToolboxStore();
    setCommandLine(argc, argv);
    CATINI("talveron", false);

    GEOREG();
    PLOTDEV::install();
    INSTALL.memoryMB = std::min(INSTALL.memoryMB, kLargestWorkAreaMB);
    INSTALL.umlautConsole = false;
    ISOFALTER_RESET();
    GEOTRANS_RESET();

    int32_t words = 0;
    AREAOD(INSTALL.memoryMB, words, status);
    if (status != 0) {
        CATERR("talveron");
        return;
    }
    MEMOPN(words, status);
    if (status != 0) {
        CATERR("talveron");
        return;
    }
}

void SHUTDOWN() {
    int32_t status = 0;
    MEMCLS(status);
    // The legend table's arrays went with the store.
    GEOTRANS_RESET();
    CATCLS();
    AREAOD_FREE(status);
}

void STARTPICTURE() {
    DRAW.device = kDeviceScreen;
    DRAW.page = WorldWindow{0.0, 1000.0, 0.0, 700.0};
    DRAW.plan = DRAW.page;
    DRAW.clipping = true;
    DRAW.labelLetterSize = 12.0f;
    int32_t status = 0;
    GRAOPIWS(0, status);
    // One pixel in world units, after the page has been fitted to the window.
    const double pixel = (DRAW.page.ymax - DRAW.page.ymin) / SCREENWIN.height;
    const auto small = static_cast<float>(REQUESTS.charHeight * pixel);

    GRALPW(2.0f);
    GRACOL(4);
    const double fx[5] = {20, 980, 980, 20, 20}, fy[5] = {20, 20, 680, 680, 20};
    GRAPL(5, fx, fy);

    GRATXTH(4.0f * small);
    GRATXTP(500.0, 560.0, 0.0f, 1, "talveron", 1);
    GRATXTH(small);
    GRATXTP(500.0, 490.0, 0.0f, 1,
            "TALVERON " + FIXEDTEXT::trimRight(INSTALL.versionLabel) + "  " + FIXEDTEXT::trimRight(INSTALL.releaseText),
            1);

    // Map symbols: the outlines above, the filled forms below.
    GRALPW(1.0f);
    for (int32_t k = 1; k <= 8; ++k) {
        GRASYMB(100.0 + 90.0 * k, 400.0, k, 15.0f, k + 1);
        GRASYMB(100.0 + 90.0 * k, 340.0, 20 + k, 15.0f, k + 1);
        GRAMAR(100.0 + 90.0 * k, 280.0, k, 1);
    }
    const double rx[2] = {60.0, 160.0}, ry[2] = {60.0, 230.0};
    GRAFILI(rx, ry, 24, 0);
    const double px[5] = {840.0, 940.0, 940.0, 890.0, 840.0}, py[5] = {60.0, 60.0, 230.0, 180.0, 230.0};
    GRAPFL(px, py, 5, 3, 0, 5);
    GRACOL(6);
    const double dx[3] = {200.0, 500.0, 800.0}, dy[3] = {80.0, 220.0, 80.0};
    GRAPLU(3, dx, dy);
    const double ex[2] = {200.0, 800.0}, ey[2] = {50.0, 50.0};
    GRAPIXEP(300, ex, ey, 7);
}

void WINDOWLOOP(int32_t& status) {
    status = 0;
    GRWINDOW();
    SUBCLASS::SUBCLASSINIT();
    for (;;) {
        const int32_t redraws = REQUESTS.redrawCounter;
        STARTPICTURE();
        // The tool list and the projects are not there yet.
        GRWSTATUS(14);
        PLATFORM::modifyMenuFlags(kMenuFile, 1, PLATFORM::kMenuGreyed);
        GRWSTATUS(7);
        GRWSTATUS(5);
        for (;;) {
            double x = 0.0, y = 0.0;
            REQUESTS.mouseState = 1;
            GRAMAUS(x, y);
            if (REQUESTS.exit) {
                GRWEXIT(false);
                return;
            }
            if (REQUESTS.menuEvent) {
                REQUESTS.menuEvent = false;
                if (REQUESTS.redrawCounter != redraws) break;
                continue;
            }
            GRAMAR(x, y, 2, 2);
        }
    }
}

int TALVERON(int argc, const char* const* argv) {
    int32_t status = 0;
    STARTUP(argc, argv, status);
    if (status == 0 && PLATFORM::displayAvailable()) {
        status = PLATFORM::runInWindow([] {
            int32_t s = 0;
            WINDOWLOOP(s);
            return static_cast<int>(s);
        });
    }
    SHUTDOWN();
    return status == 0 ? 0 : 1;
}

}  // namespace TLV
