// Exchange with the parameter estimation program PEST: the switches the
// command line sets and the files the engine writes or reads for PEST.
#pragma once

#include <cstdint>

namespace PESTCOUPLING {

// The PEST switches of the command line are RUN.pestMode and
// RUN.pestControlFile (runsettings.h).

// Reads the parameter values that PEST proposes into the zone factors.
void READVALFILE(int32_t& status);
// Writes the PEST control file.
void WRITEPCFILE(int32_t& status);
// Writes the model results that PEST reads.
void WRITEMODRES(int32_t& status);
// Writes the parameter template files; with initialised false it first reads
// the project's main input itself.
void WRITEPTFILE(bool initialised, int32_t& status);
// Writes the model command file that PEST runs for each model call.
void WRITEMODBATCH(int32_t& status);

}  // namespace PESTCOUPLING
