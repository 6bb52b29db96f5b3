// Run settings: the modes of the current run that the utilities and the
// later phases read, set by the command line, the control data set and the
// couplings. Kept apart from their owners so that a utility can test a mode
// without depending on the identification, PEST, input or coupling code that
// sets it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

// Magnifier code mode: narrow (magnifiers 1 to 31 written as one character)
// or wide (numbers up to 99). Narrow until the input driver decides.
enum class MagnifierMode { Narrow, Wide };

// Callback handed from the program entry through the run phase to every
// flow step: no arguments, a 32-bit result.
using CallbackFn = int32_t (*)();

// Most components a transport run carries (the component accuracies, the
// component characters "1" to "f" of the transport arrays).
constexpr int32_t kMaxComponents = 15;

// The transport settings of the control data set, given their defaults with
// the other settings before the walk. The transport steps (solute transport
// and random walk) and the output read them.
struct TransportSettings {
    int32_t nrho = 0;   // transported components ("#migrat"; "#random" makes 0 into 1)
    int32_t nrhm = 0;   // mineral phases of the geochemistry coupling (migration table)
    int32_t nisot = 0;  // isotherm classes of "geoisoth" ("#isothe", "#monodk")
    double randomWalkValue = 0.0;           // "#random": its real value
    float longitudinalDispersivity = 10.0f;  // "#disper", metres
    float transversalFactor = 0.1f;          // "#disper"
    float verticalFactor = 0.1f;             // "#disper"
    // "#epsc": relative change of a component above which the chemistry of a
    // volume is computed again, per component.
    std::array<float, kMaxComponents> accuracy = {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f,
                                                  0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f};
    // 1: pure tracer ("#tracer", or no initial densities outside a transport
    // run); 0: density-coupled transport.
    int32_t tracer = 0;
    int32_t upwind = 0;      // "#upwind": 1
    bool migBo = false;      // "#mig-bo"
    bool isotherms = false;  // a transport run with an isotherm table ("#isothe")
    // "geoisoth" holds the Monod table ("#monodk"), read after any isotherm
    // table, whose records give the Monod decay rates.
    bool monod = false;
    // Concentration of each component in the areal inflow ("#gwfeig").
    std::array<float, kMaxComponents> rechargeConcentrations{};
    // PHREEQC coupling: the file exchange ("#phreeq" given in the row) or the
    // table coupling ("#phreeq" with a table); at most one is on.
    bool phreeqc = false;
    bool phreeqcTable = false;
    bool phreeqcRestartCopy = false;  // the table coupling copies its table at a restart
    // With either coupling the last component is the pH: the inputs give it
    // as a pH, the transport carries the hydrogen-ion value 10^-pH, and the
    // results show the pH again.
    bool pHLast() const { return phreeqc || phreeqcTable; }
    // The hydrogen-ion value the transport carries for a pH the inputs give
    // (0 or below, a pH not given: 7).
    static constexpr double kNeutralHydrogenIon = 1.0e-7;
    static double hydrogenIon(double pH) { return pH > 0.0 ? std::pow(10.0, -pH) : kNeutralHydrogenIon; }
    // Paths of the coupling files in the folder "result" of the output
    // folder: the file exchange writes transportOutput (kept twice) and
    // phreeqcInfo and reads transportInput; the table coupling keeps the path
    // of its table "phreeqc.dbf" in transportOutput.
    std::string transportOutput;
    std::string transportOutputCopy;
    std::string transportInput;
    std::string phreeqcInfo;
    // The table that the row of the table coupling names; after the walk
    // (when a restart is known wherever its row stands) the table saved at
    // the restart time or this one is copied to transportOutput.
    std::string phreeqcSource;
};

// The general settings of the control data set. The input phase gives them
// these defaults right after the model spool and changes them by the
// keywords named beside them. Settings with an owner of their own live
// there: the unattended mode ("#run") and the ArcEGMO layer ("#arcegm") in
// RunSettings below, the coloured console ("#colout") in the message
// catalog's state, the partial model ("#teilmo") in the model section and
// the projection ("#epsgis") in the projection record (projection.h).
struct ControlSettings {
    bool advanc = true;                // "#advanc": false
    std::string alternativeHeadField;  // "#alt-ha": field of the alternative heads, 10 characters
    bool alternativeHead = false;      // "#alt-ha"
    bool altTb = false;                // "#alt_tb", "#alt_op"
    bool multigrid = false;            // "#amgcl": the multigrid solver
    float anisotropy = 1.0f;           // "#anisot"
    float courant = 0.1f;              // "#couran", limited to 0.05 to 1
    bool darcy = false;                // "#darcy-"
    float dhMax = 1e38f;               // "#dhmax": largest head change
    float dhOpt = 0.1f;                // "#dhopt": optimal head change
    float epsg = 0.05f;                // accuracies "#epsg", "#epsm", "#epsp", "#epsst", "#epsv"
    float epsm = 5e-5f;
    float epsp = 0.005f;
    float epsst = 1e38f;
    float epsv = 0.001f;
    bool epsvZero = false;          // "#epsv" given as 0
    bool grimexFirst = false;       // "#grimex" 1 or 3
    bool grimexSecond = false;      // "#grimex" 2 or 3
    int32_t iterationLimit = 1000;  // "#iterat"
    float kfMax = 0.1f;             // "#kfmax": largest conductivity
    float kfMin = 1e-15f;           // "#kfmin": smallest conductivity
    // The smallest conductivity of the flow equations, m/s: 1e-15, or
    // "#kfmin" where that is lower. Every conductivity of a cell-to-cell,
    // contact, leakage and boundary term is at least this, a contact below
    // it (belowConductivity) passes nothing, and no specific storage lies
    // below it: a model whose cells lie below 1e-15 keeps its
    // conductivities, and their ratio to the storage, as given.
    double smallestConductivity() const { return std::min(1e-15, static_cast<double>(kfMin)); }
    int32_t shortRun = 0;           // "#kurzze", "#shortt": 1
    bool lakeCoupling = false;      // "#lakcpn"
    int32_t solverKind = 3;         // "#ldlt-f", "#pbcg": 3; "#p-samg": see chooseSolverKind
    bool textDump = false;          // "#pbcg" with "asci" in its unit: equation dump as text
    int32_t magnifierKind = 0;      // "#lokale": automatic refinement factor 3, 5, 7 or 9
    float neMin = 0.005f;           // "#nemin": smallest effective porosity
    float nsMax = 0.46f;            // largest storage porosity (no keyword)
    bool parameterCheck = true;     // "#nopchk": false
    float rlLanFraction = 0.25f;    // "#rl_lan"
    bool rlLan = false;
    int32_t siwapro = 0;  // "#siwapr": 1
    float swxMax = 0.0f;  // "#swxmax", "#swxmin": SiWaPro limits
    float swxMin = 0.0f;
    int32_t flowRegime = 2;            // 1 steady ("#statio"), 2 transient
    bool terrain = false;              // "#gwf", "#terrai"
    bool terrainTime = false;          // "#terrai" with a time-dependent table
    int32_t wasim = 0;                 // "#wasim": WaSiM exchange interval
    int32_t pathMode = 0;              // 0 none, 1 path lines ("#stroml"), 2 protection areas ("#schutz")
    bool parameterTables = false;      // "#parame": the parameter tables were read
    int32_t groundwaterFunctions = 0;  // "#gwfi": number of groundwater functions
    int32_t balanceAreas = 0;          // "#parame": number of balance areas
    // Identification keywords: do-flags of the kinds 1 to 9 (slots 0 to 8).
    std::array<bool, 9> identificationDo{};
    // Calculation kind: 1 flow, 2 flow with identification, 3 transport, 4
    // transport with identification.
    int32_t calculationKind = 1;
    bool statistics = true;       // "#oldsta": false
    int32_t randomWalkCount = 0;  // "#random": particles of the random walk (0: no random walk)
    bool freshStart = true;       // "#restar": false
    TransportSettings transport;
    // Run switch that the parameter tables copy into their parameter copy
    // switch (build_input.h); no keyword of the control data set sets it.
    bool keepPorosities = false;
};

// Whether a conductivity (m/s) lies below a smallest one (#kfmin, or the
// flow equations' smallest) by more than the rounding of single precision:
// kf x 10^ke, formed in single precision, lands a few units off the same
// value as written for #kfmin (1.00 x 10^-25 one unit below 1e-25), and a
// contact of two volumes at the smallest is that value to the rounding of
// its terms: neither lies below it.
inline bool belowConductivity(double kf, double smallest) {
    constexpr double kUnits = 4.0 * 1.1920929e-7;  // four units of single precision
    return kf < smallest * (1.0 - kUnits);
}

struct RunSettings {
    // Questions take their default answers without asking; set by "#run",
    // cleared at start and by Escape.
    bool unattended = false;
    // Run as the model that PEST calls ("-pest read-val" and "-pest write-pst").
    bool pestMode = false;
    // Write the PEST control file instead of running ("-pest write-pst").
    bool pestControlFile = false;
    // How magnifier numbers are written in cell keys and names.
    MagnifierMode magnifierMode = MagnifierMode::Narrow;
    // Non-zero when the run is coupled with ArcEGMO (the ArcEGMO layer of
    // "#arcegm"): times then become whole days by cutting instead of rounding.
    int32_t arcegmoSwitch = 0;
    // A sensitivity run ("#sensit"), and which of the nine sensitivity factor
    // files are to be read (kinds 1 to 9 in slots 0 to 8), marked by the
    // identification keywords of such a run.
    bool identificationMode = false;
    std::array<bool, 9> identifiedKind{};
    // "#restar" with the unit text "run".
    bool restartRun = false;
    // The user agreed that the saved hydrographs are cut back to the restart
    // time; the reader of the saved hydrographs then does not ask again.
    bool hydrographTruncation = false;
    // Longest wait for the answer of a coupled model, in seconds, when
    // nobody at the console can end the wait with Escape (an unattended run,
    // or input that is not a terminal); the run then ends with its message.
    float partnerWaitLimit = 3600.0f;
    // Seed of the random numbers of the random walk ("-seed"); every run
    // with the same seed draws the same numbers.
    uint32_t randomSeed = 1;
    // The settings of the control data set.
    ControlSettings control;
};

// The process-wide run settings.
extern RunSettings RUN;

// Returns the run settings to their start values (tests).
void resetRunSettings();

// Sets the solver kind that a control data set row asks for: 3 ("#pbcg",
// "#ldlt-f") is taken as it is. Kind 4 ("#p-samg") names an outside solver
// that this program does not contain; it becomes kind 3 with the multigrid
// switch on, after the warning SOLVER 110, so that a run never goes on
// without solving. Any other kind is kept out the same way. status: the
// message status (0 after the warning).
void chooseSolverKind(int32_t kind, int32_t& status);
