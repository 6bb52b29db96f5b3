// Exchange with the outside parameter estimator PEST. PEST changes the zone
// factors of the identification zones (the parameters), runs the engine as
// its model through a model command file, reads the computed heads at the
// observation times back and compares them with the measured heads (the
// observations). The engine never starts PEST; it writes the files PEST
// needs and answers PEST's model calls.
//
// Files, all in the PEST folder "pest" of the save folder (PREFIX: the
// first four characters of the project code):
//   PREFIX.pst   control file: parameters (zone name + "_" + kind, e.g.
//                Nord_kf, at most 12 characters), parameter groups (one per
//                kind with named zones: "kf-i", "lk-i", ...), observations
//                (well name, "_", running number, at most 20 characters)
//   kf-i.tpl ..  template of the value file of each kind (marker "#")
//   kf-i.in ..   value files PEST writes from the templates: zone name and
//                the value PEST chose, read into the zone factors
//   PREFIX.ins   instruction file (marker "#") for the result file
//   PREFIX_out.dat  result file: the computed head of each observation
//   PREFIX.bsf   the measured heads, one line per reading
//   veldra.sh    the model command: an executable POSIX shell script that
//                changes into the project folder, removes the repeated-
//                message files of the last call there and runs the engine
//                with "-pest read-val" (every path quoted)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace PESTCOUPLING {

// The PEST switches of the command line are RUN.pestMode (the PEST-run
// flag) and RUN.pestControlFile (the control-file flag), runsettings.h.
struct State {
    std::string pestdir;   // the PEST folder: save folder, separator, "pest"
    std::string datadir;   // data folder without a closing separator
    std::string tabledir;  // the alternative table folder without a closing separator
    bool initdone = false;
    int32_t npar = 0;
    int32_t npargp = 0;
    int32_t nobs = 0;
    std::array<bool, 9> kindused{};
    int32_t nz = 0;                        // zone rows of parname and parval
    std::vector<std::string> parname;      // (z, k) at (k - 1) * nz + z - 1, 12 characters
    std::vector<float> parval;             // (z, k, plane) at ((plane - 1) * 9 + k - 1) * nz + z - 1
    bool parametersBuilt = false;          // parname and parval exist
    std::vector<std::string> obsname;      // 20 characters
    std::vector<double> obsval;
    std::vector<float> obsweight;
    // The component of a concentration observation (group "c_obs", after
    // the heads), 0 for a head.
    std::vector<int32_t> obscomponent;
    bool observationsBuilt = false;        // obsname exists
    // The engine the model command runs; empty: this program itself.
    std::string program;
};
extern State STATE;

// The parameter group of kind k (1..9): "kf-i", "lk-i", ...
inline constexpr std::array<std::string_view, 9> kKindName = {"kf-i", "lk-i", "gw-i", "ne-i", "s0-i",
                                                              "ra-i", "di-i", "re-i", "rm-i"};
// The name of the model command file and the control file's command line.
inline constexpr std::string_view kModelCommandFile = "veldra.sh";
inline constexpr std::string_view kModelCommandLine = "./veldra.sh";

// The first four characters of the project code.
std::string modelPrefix();
// The folders of the PEST files and the time settings from the control
// data set (with readspool it reads the control data set first). False
// when a step failed; true at once after a complete earlier call.
bool INITVELDRA(bool readspool);
// The parameters from the zone names and the zone factors "geofakto".
void GETPARADATA(int32_t& status);
// The observations from the valid readings of the observation wells within
// the hydrograph output times.
void GETOBSDATA(int32_t& status);
// The control file, then the model command, instruction and template files;
// a call without parameters or observations writes none of them (and
// removes the control file of an earlier call).
void WRITEPCFILE(int32_t& status);
// The template files; with inputread false it first reads the control
// data set and the zone table itself. Without zones: "No zones were
// defined!" and status 1.
void WRITEPTFILE(bool inputread, int32_t& status);
void WRITEINSTFILE(int32_t& status);
// The observation file of the measured heads.
void WRITEBSFILE(int32_t& status);
// The model command file.
void WRITEMODBATCH(int32_t& status);
// Reads the value files into the zone factors.
void READVALFILE(int32_t& status);
// Writes the result file after a model call.
void WRITEMODRES(int32_t& status);
// Removes the result file of the previous model call, so that a call that
// fails never leaves PEST the results of the one before (run before the
// input phase of a model call).
void REMOVEMODRES(int32_t& status);

// The text of the model command for the project folder and the engine.
std::string modelCommand(std::string_view folder, std::string_view program);
// A text quoted for the POSIX shell (single quotes).
std::string shellQuoted(std::string_view text);

// Returns the module to its start state (registered with the subsystem
// registry).
void reset();

}  // namespace PESTCOUPLING
