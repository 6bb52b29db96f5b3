// A host program of the engine: it links the engine's library and runs the
// run driver with a callback of its own, through which it serves the
// channel exchange of a GRIMEX coupling ("#grimex" 1).
//
//   grimex_host Q LOG ENGINE-ARGUMENTS...
//
// At every "kanal" exchange it writes one line into LOG (the action word,
// the step time and length, the date, the number of volumes, the request
// flags, the head and the eight corners of volume 1) and hands the engine
// the channel discharge Q (m3/s) for every finite volume. At every
// "ueberf" exchange (the overflow of the flooding nodes, "#grimex" 2 or 3)
// it writes the same line and takes its turn without handing anything
// back. Any other action word is refused.
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <string>
#include <vector>

#include "engine/run/cmdargs.h"
#include "foundation/base/fixedtext.h"
#include "engine/flow/flow_state.h"
#include "engine/flow/grimex_data.h"
#include "engine/run/install_all.h"
#include "engine/run/veldraup.h"

namespace {

std::ofstream g_log;
double g_q = 0.0;

int32_t hostCallback() {
    const std::string word = FIXEDTEXT::trimRight(FLOW_STATE.callbackAction);
    GrimexData& g = GRIMEX_DATA;
    g_log << word << " t " << g.stepTime << " dt " << g.stepLength << " date " << g.date << " n " << g.elements
          << " requests " << g.channelRequest << g.overflowRequest << " h1 "
          << (g.heads.empty() ? -1.0 : g.heads[0]) << " corners";
    if (g.elements >= 1)
        for (int32_t c = 1; c <= 8; ++c)
            g_log << ' ' << g.corner(1, c, 1) << ' ' << g.corner(1, c, 2) << ' ' << g.corner(1, c, 3);
    g_log << std::endl;
    if (word == "ueberf") return 0;
    if (word != "kanal") return 1;
    for (double& q : g.qkanal) q = g_q;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    g_q = std::stod(argv[1]);
    g_log.open(argv[2]);
    g_log << std::setprecision(12);
    std::vector<char*> engine = {argv[0]};
    for (int i = 3; i < argc; ++i) engine.push_back(argv[i]);
    installAll();
    CMDARGS::setCommandLine(static_cast<int>(engine.size()), engine.data());
    int32_t status = 0;
    VELDRAUP(hostCallback, status);
    return VELDRAFAILED() ? 1 : 0;
}
