// The start files of a new project, through which the user starts the
// engine veldra and the tool box talveron with the project folder as the
// working folder.
//
// The project set-up passes the name of the start file as the project
// folder, the path separator and "veldra.lnk" (GEOLINK) or "talveron.lnk"
// (TLVLINK). What is written depends on where the project lies:
//  - In the standard installation layout, the installation folder talveron
//    directly below the root and the project a folder of it (/talveron/p1/,
//    told without regard to case), a desktop entry (freedesktop.org Desktop
//    Entry, "veldra.desktop" or "talveron.desktop" beside the given name)
//    that starts /talveron/veldra or /talveron/talveron in the project
//    folder; the engine, a console program, in a terminal.
//  - Otherwise an executable shell script ("veldra.sh" or "talveron.sh")
//    that changes to the project folder and starts the program of the
//    installation folder that the path names: its beginning up to the
//    separator after the folder talveron (the first such folder, told
//    without regard to case), or the installation's root folder of
//    talveron.cfg (INSTALL.rootFolder) when the path names none. The engine
//    runs in the script's place; the tool box is started and left running.
// Paths keep their case. They are written as absolute paths, quoted for the
// shell and for the desktop entry, so that no character of a folder name
// (blanks, quotes, "&", ";", "$", backquotes, line feeds) can split the
// command or start another one. A start file of the same name is replaced
// once the new one is complete.
//
// A failure to write shows TALVERON 30 ("I/O-error during write") with the
// file's name, puts "geolink" or "tlvlink" on the traceback and returns
// ierr 1; otherwise ierr is 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TLV {

void GEOLINK(std::string_view path, int32_t& ierr);
void TLVLINK(std::string_view path, int32_t& ierr);

// What a start file starts, and how (GEOLINK and TLVLINK fill it from the
// path as above).
struct StartFile {
    std::string file;     // the start file written
    std::string program;  // the program started
    std::string folder;   // the working folder, the project folder
    bool desktopEntry = false;
    bool console = false;  // the engine: in a terminal, in the script's place
};
// The start file for the path and the program ("veldra" or "talveron").
StartFile startFileFor(std::string_view path, std::string_view program);
// Writes the start file; failures as above, with routine on the traceback.
void writeStartFile(const StartFile& start, std::string_view routine, int32_t& ierr);
// A word for the shell that stands for the text exactly, whatever it holds:
// in single quotes, each single quote written as '\''.
std::string shellWord(std::string_view text);
// Writes the text as an executable file (its readers may run it), in place
// of a file of that name once it is complete; failures as above.
void writeExecutable(const std::string& file, std::string_view text, std::string_view routine, int32_t& ierr);

}  // namespace TLV
