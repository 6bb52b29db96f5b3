// Logical file names, free units and file operations of the tool box.
//
// The engine's routines serve where they do the same (utilit90.h): LUNTMP
// (free units 1 to 50 without 5 and 6, the search going on from the unit
// after the last one handed out), FILEDELETE, FILRENAM and PATHNAME; the
// folder of the last "path(" item of a looked-up line is PATHOPTION().
//
// The tool box finds the project's table filname in its project folder:
// the nearest folder, from the current folder upwards, that holds one.
// Paths keep their case (file names are case-sensitive on this platform);
// keys are compared without regard to case.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// The project folder, ending with the path separator: the first folder that
// holds a file filname, searched from the current folder up to the root;
// the current folder itself when none does. Found once and kept.
void GIBCWD(std::string& folder);
// Makes the folder (the separator appended when missing) the project folder
// that GIBCWD returns and in which FILENAME reads filname from now on: the
// start-up sets the folder of the catalogue it found, a change of project
// the new project's folder. The ISOFALTER result is forgotten.
void setCatalogueFolder(std::string_view folder);
// Looks a key of the project's filname table up (see FILENAME in
// utilit90.h for the table's form, the items sp(n) and blk(n), the folder
// item path(...) and the suffixes cut from geoout and geosav). A value that
// begins with "l:" and the separator, "talveron" and the separator is moved
// into the installation folder of the project folder: "l:" is replaced by
// the project folder's path before its separator, "talveron" and separator.
// ierr 0, or 1 after a FILNAM message (the value is then left as it was).
void FILENAME(std::string_view key, std::string& value, int32_t& sp, int32_t& blk, int32_t& ierr);
// The folder that a key of the filname table names, without trailing blanks
// and ending with exactly one separator. False with a positive status after
// FILENAME's message. The work folder (geotmp) is made where the project
// has none yet, as the engine makes its folders; one that cannot be made
// says so at the first file written into it.
bool folderOf(std::string_view key, std::string& folder, int32_t& status);
// Makes a folder an output goes to (with its parents) where the project has
// none yet, as the engine makes its output folders: a tool's fixed folder
// (isoline/, ganglinb/, tmp/ ...) is never required to be there before its
// first file. A folder that cannot be made is left to the write that fails
// in it, which names the file and the reason.
void makeFolder(std::string_view folder);
// A folder (ending with the separator) split where it stops being there:
// there, the nearest folder of it that is (the folder itself when it is),
// and missing, the folders below that are not, each with its separator,
// so that there + missing is the folder again ("p/ganglinb/new/" with p/
// there: "p/" and "ganglinb/new/"). A folder whose name is a file's counts
// as not there; there is blank when none of a relative path's folders is.
void splitWhereMissing(std::string_view folder, std::string& there, std::string& missing);
// The two folders of the project's tables: the data folder of geodbs and
// the shared database folder of its line's path( item (blank when the
// line has none), each ending with its separator. False with a positive
// status after FILENAME's message.
bool tableFolders(std::string& data, std::string& shared, int32_t& status);
// The parent folder (with its separator) of the folder named by the path(
// item of the geodbs line, blank when the line has none; the geodbs value
// itself when that folder has no parent. Looked up once, then kept until
// ISOFALTER_RESET. ierr 0, or the error of FILENAME.
void ISOFALTER(std::string& folder, int32_t& ierr);
void ISOFALTER_RESET();
// Runs a program with an argument vector (the first names the program),
// never through a shell, and waits for its end. Returns 0 when it ran and
// ended with exit code 0; the error number of a start that failed (its text
// written to the console); otherwise the program's exit code. status
// receives the same number.
int32_t TLVSYS(std::span<const std::string> arguments, int32_t& status);

// Whether a tool may write the file a user named (in a file dialog, a
// typed field or a command line): its folder stays in the project folder
// (GIBCWD) by the rule both programs share (PATHINFOLDER): no ".." above
// it, no absolute path elsewhere. Links the user made inside the project
// are followed: a linked result folder, or an output file that is itself a
// link, is written through the link. False after
// FILNAM 50 (the name and the project folder), status positive.
bool outputInProject(std::string_view output, int32_t& status);
// A file's name as the boxes and lines of the tool box show it: a file in
// the project folder by its path from there ("isoline/plan.blb", without
// "./" and without the project's own path, however it was given: relative
// to the current folder or absolute); with the installation's own
// catalogue (in the folder talveron) the project is the folder of its
// code below it, and another file of the installation is named from the
// installation's folder ("database/examlupe.dbf"); a file elsewhere by its
// path as given; in the tool box's code page, Windows-1252 (a name in UTF-8, as the
// file system and the command line give it, converted once; a byte that is
// no UTF-8 kept as it is).
std::string shownName(std::string_view path);
// The closing word of a tool that wrote a file: file followed by " saved"
// (German " gespeichert", or the words given) in the message box (DAFFIRM
// mode 1) when the file (its path by shownName) is there; when it
// is not, TLVTOOLS 3163 names it instead, since a tool never says that it
// saved a file that is not there. True when the file is there.
bool saidSaved(std::string_view file, std::string_view english = " saved", std::string_view german = " gespeichert");
// The closing word of a tool whose update of a table changed no record:
// TLVTOOLS 806 names the table, which is left as it was and not written.
void saidUnchanged(std::string_view table);
// The closing words of an update that changed records, in the
// installation's language: "N records have been changed" (one: "1 record
// has been changed"), with the table's name "N records of T have been
// changed"; German " In N Zeilen (von T) wurden Werte eingetragen" (one:
// " In 1 Zeile ...").
std::string changedRecords(int64_t count, std::string_view table = {});

// Forgets the project folder and the ISOFALTER result (tests).
void resetFiles();

}  // namespace TLV
