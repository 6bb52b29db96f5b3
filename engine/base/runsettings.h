// Run settings: the modes of the current run that the utilities read, set by
// the command line, the control data set and the couplings. Kept apart from
// their owners so that a utility can test a mode without depending on the
// identification, PEST or coupling code that sets it.
#pragma once

#include <cstdint>

// Magnifier code mode: narrow (magnifiers 1 to 31 written as one character)
// or wide (numbers up to 99). Narrow until the input driver decides.
enum class MagnifierMode { Narrow, Wide };

// Callback handed from the program entry through the run phase to every
// flow step: no arguments, a 32-bit result.
using CallbackFn = int32_t (*)();

// Settings of the control data set that the later phases read. The input
// phase gives them these defaults and changes them by the keywords named
// beside them.
struct ControlSettings {
    int32_t shortRun = 0;           // "#kurzze", "#shortt": 1
    int32_t magnifierKind = 0;      // "#lokale": subdivision factor 3, 5, 7 or 9
    int32_t flowRegime = 2;         // 1 steady ("#statio"), 2 transient
    bool parameterTables = false;   // "#parame": the parameter tables were read
    // Calculation kind: 1 flow, 2 flow with identification, 3 transport, 4
    // transport with identification ("#random" sets 3).
    int32_t calculationKind = 1;
    int32_t randomWalkCount = 0;    // "#random": particles of the random walk (0: no random walk)
    bool advanc = true;             // leakage limit switch; "#advanc": false
    float anisotropy = 1.0f;        // "#anisot": vertical anisotropy factor
    float kfMax = 0.1f;             // "#kfmax": largest conductivity
    float kfMin = 1e-15f;           // "#kfmin": smallest conductivity
    float neMin = 0.005f;           // "#nemin": smallest effective porosity
    float nsMax = 0.46f;            // largest second porosity (no keyword)
};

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
    // The settings of the control data set.
    ControlSettings control;
};

// The process-wide run settings.
extern RunSettings RUN;

// Returns the run settings to their start values (tests).
void resetRunSettings();
