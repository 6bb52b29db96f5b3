#include "hydro_as.h"

#include <cstdio>
#include <filesystem>

#include "caterror.h"
#include "fixedtext.h"
#include "routine.h"
#include "utilit90.h"

namespace HYDRO_AS {

void INITHYDROCOUPLING(std::string_view exchangeFolder, std::string_view modelFolder, float timeStep,
                       bool noSeepage, bool keepDat, std::string_view inputSystem,
                       std::string_view outputSystem, int32_t& status) {
    status = 0;
    const std::string xdir = FIXEDTEXT::trimRight(exchangeFolder);
    const std::string mdir = FIXEDTEXT::trimRight(modelFolder);
    if (xdir.size() < 2) {
        ERRORLOGMOD::OUTMESS("Please specify a path for the Hydro_AS exchange directory");
        status = 1;
        return;
    }
    if (mdir.size() < 2) {
        ERRORLOGMOD::OUTMESS("Please specify a path to the Hydro_AS model (contains file hydro_as-2d.2dm)");
        status = 1;
        return;
    }
    const std::string in = FIXEDTEXT::trimRight(inputSystem);
    const std::string out = FIXEDTEXT::trimRight(outputSystem);
    const bool transform = !in.empty() && !out.empty();
    if (transform) {
        const std::string grid = INSTALL.rootFolder + "database" + INSTALL.pathSeparator + "beta2007.gsb";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(grid, ec)) {
            ERRORLOGMOD::OUTMESS("File " + grid + " not found!");
            status = 1;
            return;
        }
    }
    SETTINGS = Settings{xdir, mdir, timeStep, !noSeepage, keepDat, transform ? in : "", transform ? out : ""};
    char step[32];
    std::snprintf(step, sizeof step, "%g", static_cast<double>(timeStep));
    ERRORLOGMOD::OUTMESS("Coupling of Veldra and Hydro_AS activated");
    ERRORLOGMOD::OUTMESS("Exchange folder:       " + xdir);
    ERRORLOGMOD::OUTMESS("Hydro_AS model folder: " + mdir);
    ERRORLOGMOD::OUTMESS("Exchange time step:    " + std::string(step) + " s");
    ERRORLOGMOD::OUTMESS(std::string("Use upward seepage: ") + (noSeepage ? "F" : "T"));
    if (keepDat) ERRORLOGMOD::OUTMESS("File feflow-in.dat is backed up");
    if (transform) ERRORLOGMOD::OUTMESS("Using coordinate transformation for nodal points in 2dm file");
    COUPLING = true;
}

void READHYDRONODES(int32_t& status) {
    // The exchange with Hydro_AS comes with the coupling subsystem; a run
    // that asks for it fails openly until then.
    ERRORLOGMOD::OUTMESS("The Hydro_AS mesh cannot be read in this version");
    status = 1;
    CATERR("readhydronodes");
}

namespace {

// The exchange files of Hydro_AS come with the Hydro_AS coupling; a run
// that reaches one of its turns fails openly until then.
void turnNotBuilt(std::string_view routine, int32_t& status) {
    ERRORLOGMOD::OUTMESS("The Hydro_AS exchange cannot run in this version");
    status = 1;
    CATERR(routine);
}

}  // namespace

bool WAITFORHYDRO_AS() {
    return true;
}

void READWSPL(int32_t& status) {
    turnNotBuilt("readwspl", status);
}

void WRITEQ4HYDRO(int32_t& status) {
    turnNotBuilt("writeq4hydro", status);
}

void CONTINUEHYDRO_AS(int32_t& status) {
    turnNotBuilt("continuehydro_as", status);
}

}  // namespace HYDRO_AS

bool HYDRO_AS::coupled() {
    return COUPLING;
}
