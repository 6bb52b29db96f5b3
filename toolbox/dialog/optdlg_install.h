// The option dialogs' part of the program's start-up: their templates
// beside the common dialogs' ones, and the editor's mode menus in the
// screen window's hooks.
#pragma once

namespace OPTDLG {

void install();

}  // namespace OPTDLG
