// Projects: choosing the current project, creating one, and choosing a
// comparison project.
//
// A project is a folder directly below the installation root whose name is
// the project code and which holds a project folder catalogue filname. A
// project code has 1 to 8 characters, does not begin with a blank and holds
// no "/", "\", ".." or control character; it keeps its letter case (folder
// names are case-sensitive here). A code that breaks these rules never
// becomes a path. Blanks inside a code, and in the installation's folder
// names, are kept: the catalogue's readers take a value up to its first
// option item.
//
// filname (lines ending in CR LF): the key in columns 1 to 9, the value
// (one word) from column 10, optionally items path(...), sp(n), blk(n).
// A new project's catalogue holds, in this order ({pf} the project folder):
//   caterr   dummy              geosav   {pf}/save
//   catpro   {pf}/{code}.mes    geotmp   {pf}/tmp
//   veldra   {pf}/{code}.txt    geols    {pf}/tmp/ls.txt
//   geodbs   {pf}/database      memory   the work area of new projects
//   geoout   {pf}/result        prn:     dummy
// (geoout with " sp(1)" for the project format code "a3"), followed by the
// lines of keys added by hand to an older catalogue of the project.
//
// Its start files: the engine's and the tool box's (GEOLINK and TLVLINK,
// tlv_startfiles.h: shell scripts veldra.sh and talveron.sh, or desktop
// entries in the standard installation layout), and, when the
// installation names an editor, the shell script tlvedit.sh (the editor
// "tlvedit" of the installation, which then removes the installation's
// login.db) or dbase.sh (any other editor program), which starts the editor
// in the project's folder database. Every path in them is quoted for the
// shell.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// True when the code can name a project folder (see above).
bool validProjectCode(std::string_view code);

// The project dialog (template 202/102): the edit field with the proposal
// (code on entry), the list of names. code on return: the edit field's
// text (trimmed, as typed) after OK, blank when the dialog was closed or
// cannot be created. The menus 1 to 6 are greyed while it is shown.
void GETPROJ(std::span<const std::string> names, int32_t count, std::string& code);
// Makes a project current: the user chooses one of the installation's
// project folders or types a code; a code that is not a listed project
// with a catalogue is created after the question "Do you want to create the
// project ..." (German "Wollen Sie das Projekt ... erstellen"); "no" shows
// the dialog again; a code that breaks the rules is refused with a message
// and the dialog shown again. The chosen catalogue is copied over the root
// catalogue in the installation root; only then do the project code, the
// window caption and the folder in which the tools find filname change, so
// that a failed copy leaves everything on the old project. Closing the
// dialog keeps the current project. status 0, or positive after a failure
// ("tlvproj"). The project request is cleared.
void TLVPROJ(int32_t& status);
// A comparison project among the folders beside the current project's:
// code receives the chosen code (as typed), blank when the user closed the
// dialog. status 0.
void TLVVPROJ(std::string& code, int32_t& status);
// Creates the project of the code (its folder and subfolders isoline,
// result, tmp, database, gangline, ganglinb, ganglinr, input, save when it
// has no catalogue yet), or refreshes an existing one, then writes its
// catalogue, its start files and its editor script. A folder that cannot
// be made, a code that breaks the rules and a path that holds an option
// mark " path(", " sp(" or " blk(" (which a catalogue line would cut
// there) are reported (TALVERON 30, 180); status positive then
// ("tlvstart").
void TLVSTART(std::string_view code, int32_t& status);
// Writes the catalogue of the project folder of the code, complete, in
// place of the old one, keeping the lines of other keys of the old one.
// TALVERON 30 with the path after a failure ("tlvcrfil").
void TLVCRFIL(std::string_view code, int32_t& status);

}  // namespace TLV
