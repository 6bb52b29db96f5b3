// The tool box's start-up registration, its installation configuration
// and its file queries.
//
// Start-up (GEOREG) finds the project folder catalogue filname, takes the
// catalogue folder and the project code from it, reads talveron.cfg and
// the work-area size. Both files are found by their exact names only:
//  - filname: in the current folder; when the current folder lies below an
//    installation folder (a folder named talveron), also in that folder, in
//    the project folder of the current folder's path and in the project
//    folder that a file argument of the command line names; otherwise in
//    the installation folder of the running program; from any folder,
//    last, in the project of the file of the command line (the nearest
//    folder above the file that holds a filname). A catalogue taken from
//    there, or one of another folder that names its folders from its own
//    folder ("./...", as the example's does), makes the program work in
//    the catalogue's folder: it changes into it, the paths of the command
//    line made absolute first;
//  - talveron.cfg: in the current folder, else in the installation folder
//    that holds the current folder, else in the installation folder of the
//    running program (PATHNAME, utilit90.h). The folder that holds it is
//    the installation root: the projects of the Project box lie below it.
// No other folder is searched and no name is matched by a part of it.
//
// talveron.cfg (16 lines, read by position; both programs read it, see
// readConfigurationLines in routine.h):
//    1  read past                      9  switch 9 (yes test)
//    2  not used (the root is the      10 project format code (4 characters)
//       configuration's folder)
//    3  work area of new projects, MB  11 binary graphic files (yes test)
//    4  switch 4 (yes test)            12 maximised frame: exactly "yes"
//    5  read past                      13 character height: up to 5 gives 6;
//    6  switch 6 (yes test)               6..14, 16, 18, 20 stay; else 20
//    7  editor command, up to the      14 system code
//       first double blank             15 language: German when it begins
//    8  not used                          with g or G, else English
//                                      16 console umlauts: begins with yes
// The yes test: the line's first 10 characters, left-adjusted, begin with
// "yes" in any letter case. Each line is read on its own: an empty line is
// an empty value (never the next line's), and a file of fewer lines gives
// the settings of the missing lines their defaults (English, work area of
// new projects 512 MB, character height 12, system code 2, switches off)
// after the warning TALVERON 170. The editor command and every other path
// keep their letter case. The path separator
// is "/" whatever the system code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// Fills the installation settings (INSTALL), the tool box's configuration
// (TLVCONFIG) and the catalogue folder (setCatalogueFolder). status 1 after
// a failure that ends the program: no filname (FILNAM 2 with the current
// folder), a filname that cannot be read (a box with the system's text),
// no talveron.cfg (the console lines "Message 10 in GEOREG:" and "Error:
// File TALVERON.CFG missing"). Nothing waits for Enter.
void GEOREG(int32_t& status);
// Reads talveron.cfg (found as above) into the settings; returns the system
// code. status 0, or 1 when the file is missing or cannot be read (the
// console lines above).
int32_t TLVCFG_RD(int32_t& status);
// The installation folder of a path: its beginning up to and including the
// last separator that follows a folder named "talveron" (any letter case);
// empty when the path lies in none.
std::string installationFolder(std::string_view path);
// True when the project's catalogue (in the folder of GIBCWD) has a line of
// the key before its first blank line, so that FILENAME finds it: for the
// settings whose key may be missing without a message.
bool catalogueHasKey(std::string_view key);
// The folder in which the tools' file selectors start: the current
// project's folder, the folder of its catalogue where the engine runs it
// (the folder of the project code below it when the catalogue is the
// installation's own, in the folder talveron), followed by the subfolder
// (none when blank) and the separator.
std::string projectFolderFor(std::string_view subfolder);
// The folders in which an engine may run the current project, whose lock
// files the tool box's edits share: the folder of the catalogue the tool
// box reads, the project's folder, and the installation folder when the
// catalogue there names the same data folder (an engine started there
// runs the project through its project menu).
std::vector<std::string> runFolders();
// Whether an engine's run reads the table: it lies in the project's data
// folder or its shared database folder (or below them; a symbolic link
// there counts by its own place). Without a catalogue that names the data
// folder, every table counts.
bool readByRuns(std::string_view table);
// The map frame of the map pages from utm.cfg in the folder isoline of the
// save folder (keys activate, cooframe, coocount, coocolor); the defaults
// (frame off, count 7, colour 7) when the file, a key or the save folder is
// missing. The frame is switched on only with the NTv2 grid file.
void readMapFrame();

// File queries. Names keep their letter case.
//
// The files with at least one byte that match the pattern (a folder and a
// wildcard of "*" and "?", such as "/p/isoline/*.lvl", matched without
// regard to letter case; "*.*" every file), sorted by character
// codes, each cut or blank-padded to the length of names[0] (0: kept
// whole); count: capacity on entry, number of names on return (at least 1:
// one blank name when there are none).
void GETFILNM(std::string_view pattern, std::span<std::string> names, int32_t& count);
// Size of the file in bytes; -1 when it does not exist, 0 when the inquiry
// fails.
int64_t GETFILLN(std::string_view path);
// The last-write time of the file folded into a 32-bit stamp (seconds and
// nanoseconds), equal for an unchanged file; 0 when there is no such file.
void GETFILLW(std::string_view path, int32_t& stamp);
// True when the file exists and cannot be written by its owner.
bool GETFILRDO(std::string_view path);

}  // namespace TLV
