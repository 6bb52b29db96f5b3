// The tool box's file selector: a modal dialog (template 108/208) with a
// name field, the files of the current folder with the current extension,
// the caller's extensions, the subfolders ("<-" the parent folder) and the
// places to start from (the root of the file system and the installation
// root, in place of drive letters). The folder and the extensions last used
// are kept for the whole run: a later call whose path holds no separator
// starts in the previous call's folder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "toolbox/platform/plt_dialog.h"

namespace TLV {

// Lets the user choose a file to open (save false) or to write (save
// true). path: a folder or file path to start in (in; where its folder is
// not there, or is a file, the box starts in the nearest folder above it
// that is, or in the current folder), the chosen file's
// full path (out, after a choice); name: the default name without folder
// (in), the chosen name (out); extensions: the first count ones offered,
// the first the current one ("*" all files). fullName: folder and name of
// the chosen file, blank after Cancel. status 0 a file was chosen, -1
// Cancel, 130 the dialog could not be created. A name without an
// extension gets the current one (not with "*"): opening, a name without
// "."; saving, also one whose last "." is followed by anything but one to
// four letters or digits, the first a letter ("h_202007.01_row31_mg1_mg2"
// is saved as "h_202007.01_row31_mg1_mg2.tlv", as the proposed name is
// shown); a blank name or one beginning with "." shows the dialog again. In save mode an existing file, or the companion
// file that the export of a ".dxf" name (its layer list ".dxl") or of a
// ".shp" name (its listing ".shl") writes, is named in the
// question "... exists, save anyway?" (German "... existiert, trotzdem
// speichern?"): "no", Escape and a question that cannot be shown show the
// selector again. The menus 1 to 6 are greyed while it is shown; the tool
// request is cleared at its end.
void FILSELBX(bool save, std::string& path, std::string& name, std::span<const std::string> extensions,
              int32_t count, std::string& fullName, int32_t& status);
// The same for opening only, listing only the files whose names begin with
// the prefix (1 to 8 characters; blank lists all), without moving the
// project's files to the top.
void FILSELBZ(std::string_view prefix, std::string& path, std::string& name, std::span<const std::string> extensions,
              int32_t count, std::string& fullName, int32_t& status);
// The control routine of the selector (controls 1052 to 1056).
void FILSELCB(PLATFORM::Dialog& dialog, int32_t control);
// The window system's own open-file dialog, for a dBase table: folder to
// start in, the chosen file's name and full path; filter pairs of a
// description and a pattern, each ended by a NUL character (the first
// pattern is offered). status 0 chosen, -1 cancelled.
void WOFDIALG(std::string_view folder, std::string& name, std::string_view filter, std::string& fullPath,
              int32_t& status);

}  // namespace TLV
