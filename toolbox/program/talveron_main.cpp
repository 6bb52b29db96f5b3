// The tool box program talveron.
#include "compose_install.h"
#include "contour_install.h"
#include "display_install.h"
#include "graphicfiles_install.h"
#include "launcher_install.h"
#include "measured_install.h"
#include "optdlg_install.h"
#include "parameters_install.h"
#include "plotfiles_install.h"
#include "talveron.h"

int main(int argc, char** argv) {
    // The launcher's dialogs first, then the layers above them in their
    // order, then the tool families' tools.
    LAUNCHER::install();
    OPTDLG::install();
    COMPOSE::install();
    DISPLAY::install();
    MEASURED::install();
    PARAMETERS::install();
    PLOTFILES::install();
    GRAPHICFILES::install();
    CONTOUR::install();
    return TLV::TALVERON(argc, argv);
}
