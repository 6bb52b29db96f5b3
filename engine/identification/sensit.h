// Sensitivity runs for an outside driver: the driver writes one factor file
// per parameter kind into the folder "sensit" of the folder that the logical
// name "geosav" names (beside the saved run's folder "save"), runs the engine
// once with "#sensit" in the control data set, and reads the objective
// function of that run back from "sensit/result.txt". The
// identification keywords of such a run ("#kf-ide" ...) mark the kinds
// whose factor files are read (RUN.identificationMode, RUN.identifiedKind
// in runsettings.h).
//
// Factor file of kind k ("kf-s.txt", "lk-s.txt", "gw-s.txt", "ne-s.txt",
// "s0-s.txt", "ra-s.txt", "di-s.txt", "re-s.txt", "rm-s.txt"): a text file
// of NZ records (NZ the largest zone count of all kinds), each a zone name
// of the kind (ended by a blank or a comma, or in quotes; its first nine
// characters count) and a real number, separated by blanks or a comma;
// anything after the number is ignored. The number becomes the factor and
// both bounds of the zone; a zone named twice takes the later value, a
// zone named by no record 1. Reading a kind's file counts as reading its
// identification factor table: its factors are applied to the model.
//
// "result.txt": one record, a blank and the sum of the squared deviations
// of the run, S = g^2 (N - 1), g the objective function of the run and N
// its number of measured values (for N < 2: S = g^2).
#pragma once

#include <cstdint>
#include <string>

namespace SENSIT {

// The module state: the folder of "geosav" with a closing separator, kept
// from the last factor file read for the result file.
struct State {
    std::string folder;
};
extern State STATE;
// Returns the module state to its start (registered with the subsystem
// registry).
void reset();

// Reads the factor file of kind (1 to 9) into the zone factors. Failures:
// INPUT 950 without a zone table, INPUT 952 for a name that is not a zone
// of the kind (status 1 for both); an open or read failure (also the end of
// the file before NZ records) writes " iostat: " and the number of the
// failure to the console, status 1. A failure leaves "geofakto" unchanged.
void READSENZF(int32_t kind, int32_t& status);

// Computes the objective function of the finished run (run 1 of "piddh")
// and writes "result.txt" anew. A result file that cannot be written shows
// "Beim Öffnen der Ergebnisdatei ist ein Fehler aufgetreten!" (status 1).
void WRTEOBFUNC(int32_t& status);

}  // namespace SENSIT
