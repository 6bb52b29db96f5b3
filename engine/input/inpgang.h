// The hydrograph series of a run: the work arrays that carry them through
// the run, and the readers of the hydrograph files "gangline.*" in the
// folder "save" of the save folder (the writer's layout is described in
// output_gangline.h): the whole series of the run's own files, the series
// of the observation wells, and the continuation of the files of an earlier
// run at a restart. The readers belong to the input phase, which sets the
// series up and continues them.
//
// Counts of the current model: N1 .. N4 the series of the boundary
// conditions, wells, waters and rivers (the boundary counts ns, nw, nl, nf;
// NS their sum, in the order of the names in "georbn"), NQF the river
// elements (nfe), NW the observation wells, NG the balance groups of the
// waters, NM1 and NM2 the components and further geochemistry values of the
// transport (NM their sum), NR the boundary groups ("geogroun"), NK the
// balance keys ("geoblkn", 2nd dimension), NB1 the balance areas ("geobln")
// plus one. The last index of every work array is its plane: 1 the previous
// stored output time, 2 the current one. A value without value holds -1e38.
//
// The readers never wait for the turn on the files: the engine reads them
// in the thread that writes them. Every count of a header is checked
// against the length of the file it describes before anything is read, so
// that a damaged or truncated family gives its message (REFOPN 88 with the
// file) and a positive status, never a read past the end of a file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------
// Work arrays.

// Defines and clears the work arrays for the counts of the current model
// ("geoh96", "geoq96", "geoqfl", "geoqgr", "geoeig96", "geobib96",
// "geobil96", "geobig03", "geopem96" and the observation wells' planes),
// sets NB1 and decides the well discharge switch (GANGDATA). "inpgngdf" on
// the traceback after a failed definition.
void INPGNGDF(int32_t& status);
// Releases what the readers of a saved run filled: "geoeigt" and "geobir",
// the head and discharge series, and the observation wells' series.
void OUTGNGD(int32_t& status);
// Releases the observation wells' series of a saved run.
void DELPEGANG(int32_t& status);

// ---------------------------------------------------------------------------
// Readers of the run's own files.

// Reads the series of the run's hydrograph files when "gangline.hra" exists
// in the save folder (in the store of the run under way, while it is open);
// read tells whether the series arrays were filled.
void OUTGNGRD(bool& read, int32_t& status);
// The path of the run's head hydrograph file, "gangline.hra" in the folder
// "save" of the save folder or in the store of the run under way
// (GANGLINE::familyStem; "outgngrd" on the traceback when the save folder
// is not known).
std::string hydrographHeadsFile(int32_t& status);
// Reads the header "gangline.inf" (file names the header file), checks that
// the files can be continued, sizes a buffer in the work-area block
// "inpgang" and reads the series. read: true on entry; false on return when
// the files are not marked as continuable or the work area is too small.
void INPGANG(std::string_view file, bool& read, int32_t& status);
// Reads the series of the header into HRASAV, QRASAV, "geoeigt", "geobir",
// "geobik" and the observation wells' series, through the buffer given.
void INPGANGR(std::span<int32_t> words, std::span<double> values, std::string_view file, bool& read,
              int32_t& status);

// Reads the observation wells' series of nt output times into PEGSAV,
// PEQSAV (with the well discharge switch) and PEMSAV (with components).
// file: the well file itself, a path that contains "save" (cut after it),
// or a project folder.
void READPEGGANG(std::string_view file, int32_t nt, int32_t& status);

// ---------------------------------------------------------------------------
// Continuation at a restart.

// Checks the saved hydrograph files against the model, asks when they do
// not fit, and loads the saved values of the restart time into plane 1 of
// the work arrays; hydrographs: the number of output times kept (0 when the
// run starts new hydrographs). A declined question ends the run (INPUT 289).
void INPGNG96(int32_t& hydrographs, int32_t& status);
// The continuation after the header checks: restart time, names, and the
// values of the restart time, through the buffer given.
void INPGNG9U(std::span<int32_t> words, std::span<double> values, std::string_view file, int32_t& status);
