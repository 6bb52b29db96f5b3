#include "veldraup.h"

#include <unistd.h>

#include "area.h"
#include "caterror.h"
#include "cmdargs.h"
#include "console.h"
#include "fixedtext.h"
#include "geoutil.h"
#include "hydro_as.h"
#include "memory.h"
#include "modPESTCMD.h"
#include "output.h"
#include "routine.h"
#include "sensit.h"
#include "subbld.h"
#include "subinp.h"
#include "subrun.h"
#include "utilit90.h"

namespace {
bool g_failed = false;

}  // namespace

bool VELDRAFAILED() {
    return g_failed;
}

void VELDRAUP(CallbackFn callback, int32_t& status) {
    VELDRARUN(callback, status);
    if (status > 0) CATERR("veldraup");
    VELDRAEND(status);
}

void VELDRARUN(CallbackFn callback, int32_t& status) {
    auto fail = [&]() { CATERR("veldrarun"); };
    GEOTIME(1, "veldrarun");
    resetCurrentFolder();
    GIBARG(status);
    WATER_BALANCE.fill(0.0);
    COUPLING_TIMERS.fill(0.0f);
    UVTZTIT(VELDRA_PROGRAM_NAME);

    TLVPROJC(status);
    if (status > 0) return fail();

    const std::string code = FIXEDTEXT::fit(INSTALL.projectCode, 8);
    SETCONSOLETITLE(INSTALL.language == 1 ? "Veldra model:  " + code : "Veldra-Modell:  " + code);
    CATINI(VELDRA_PROGRAM_NAME, true);
    RUN.unattended = false;

    int32_t words = 0;
    AREAOD(INSTALL.memoryMB, words, status);
    if (status > 0) return fail();
    MEMOPN(words, status);
    if (status > 0) return fail();

    bool stop = false;
    CMDARGS::PROCESSARGS(stop, status);
    if (status != 0) return fail();
    if (stop) return;

    GEOCSP(SUBINP, "subinp", status);
    if (status > 0) return fail();
    if (HYDRO_AS::COUPLING) {
        HYDRO_AS::READHYDRONODES(status);
        if (status > 0) return fail();
    }
    if (RUN.identificationMode) {
        for (int32_t i = 1; i <= 9; ++i) {
            if (!RUN.identifiedKind[static_cast<size_t>(i - 1)]) continue;
            SENSIT::READSENZF(i, status);
            if (status != 0) return fail();
        }
    }
    if (RUN.pestMode && !RUN.pestControlFile) {
        PESTCOUPLING::READVALFILE(status);
        if (status != 0) return fail();
    }
    // The build writes the initial state through the result output.
    BUILD_SERVICES.output = &OUTPUT;
    GEOCSP(SUBBLD, "subbld", status);
    if (status > 0) return fail();
    if (RUN.pestControlFile) {
        PESTCOUPLING::WRITEPCFILE(status);
        if (status != 0) CATERR("veldrarun");
        return;
    }
    GEOCSP2(SUBRUN, "subrun", callback, status);
    if (status > 0) return fail();
}

void VELDRAEND(int32_t& status) {
    int32_t closeStatus = 0;
    MEMCLS(closeStatus);
    const bool failed = status != 0;
    g_failed = failed;
    const std::string name = FIXEDTEXT::fit(ERRORLOGMOD::state().programName, 8);
    if (failed) CATERR(name);
    AREAREL(closeStatus);

    if (failed) TON();
    int32_t messageStatus = 0;
    CatValues values;
    values.a(name, 8);
    CATMESS("VELDRA", failed ? 30 : 20, values, messageStatus);
    if (failed) {
        ABORTPAUSE(INSTALL.language == 1 ? "Press enter to abort the program"
                                         : "Geben Sie Enter ein, um das Programm zu beenden");
    }
    GEOTIME(2, "veldrarun");
    GEOTIME(3, "");
    ERRORLOGMOD::CATCLS();
    status = 0;
}

void GIBARG(int32_t& status) {
    status = 0;
    TYPEDLISTMODULE::CLEAR_CHAR(CMDARGS::ARGUMENTS);
    const auto& args = CMDARGS::commandLine();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].size() > 300) {
            CONSOLE::writeFree("get_command_argument failed: status = -1");
            CONSOLE::writeFree("at argument: " + std::to_string(i + 1));
            TYPEDLISTMODULE::CLEAR_CHAR(CMDARGS::ARGUMENTS);
            status = -1;
            return;
        }
        std::string arg = FIXEDTEXT::trimRight(args[i]);
        UNCAPSLK(arg);
        if (!arg.empty() && arg[0] == '-' && TYPEDLISTMODULE::INDEXOF_CHAR(CMDARGS::ARGUMENTS, arg) > 0)
            continue;
        TYPEDLISTMODULE::APPEND_CHAR(CMDARGS::ARGUMENTS, arg);
    }
}

void SETCONSOLETITLE(std::string_view title) {
    // The terminal's window title, set by the operating-system command
    // sequence; nothing when the output is no terminal.
    if (isatty(STDOUT_FILENO) != 1) return;
    CONSOLE::writeRaw("\x1B]0;" + CONSOLE::cp1252ToUtf8(FIXEDTEXT::trimRight(title)) + "\x07");
}

void SETANSICONSOLE(int32_t& result) {
    // Terminals here process escape sequences by themselves; the colours are
    // only worth sending when the output is one.
    result = isatty(STDOUT_FILENO) == 1 ? 0 : -1;
}

void SETPROGRAMICON() {
    // A terminal program has no window icon of its own.
}
