// Fills the hooks through which the tool box's lower layers reach the
// launcher's dialogs: the yes/no questions of DAFFIRM (tlv_screen.h) and
// the text input of the screen window's text question (grastate.h). The
// program calls it at start-up, before its tool families register their
// tools.
#pragma once

namespace LAUNCHER {

void install();

}  // namespace LAUNCHER
