// The graphic editor's mode menus and its choice of the object kind.
//
// A right click in an editor mode opens the menu of that mode (edit, draw,
// contour, delete): radio buttons of which exactly one is on, and OK. OK
// leaves the code of the chosen button in the action and status 0; a menu
// that cannot be created gives status 130 and leaves the action; Escape and
// the close box change neither the action nor the status. The texts of the
// four menus are the same in both languages. The draw and the contour menu
// open with the choice of create or select taken last (draw: create at
// first, contour: select at first).
#pragma once

#include <cstdint>

#include "toolbox/platform/plt_dialog.h"

namespace OPTDLG {

// Edit menu (template 105): move 1, delete 2, undo 3, zoom 4, delete all 5,
// zoom back 6, undo all 7, save 8, next 9, break 10, properties 11; opens
// on move. action in is the edit-menu preset: break is offered only for
// 10. Properties only while lines or areas are edited; undo and undo all
// not right after a delete all, undo not right after an undo; delete all
// not for observation wells.
void GETEDIT2(int32_t& action, int32_t& status);
// Draw menu (107) and contour menu (109): create 1, select 2, undo 3,
// zoom 4, zoom back 5, undo all 6, save 7, next 8. Draw: select only when
// the drawing holds objects. Contour: save only when something is marked,
// next only when a further contour may be taken up.
void GETDRAW2(int32_t& action, int32_t& status);
void GETCONTR(int32_t& action, int32_t& status);
// Delete menu (110): zoom 4, zoom back 5, undo all 6, save 7, undo 8;
// opens on undo.
void GETDELET(int32_t& action, int32_t& status);
// The object kind of the next edit step (template 104 German, 204
// English): 0 line, 1 area, 2 observation well, 3 text offered (another
// kind checks nothing); OK gives the kind checked (-1 none) and status 0;
// "Edit beenden" / "Finish editing" (and Escape) status -1, the kind as it
// was; 130 when the dialog cannot be created.
void GETEDIT1(int32_t& kind, int32_t& status);

// The radio buttons' routine of each dialog.
void GETEDITC2(PLATFORM::Dialog& dialog, int32_t control);
void GETDRAWC2(PLATFORM::Dialog& dialog, int32_t control);
void GETCONTB(PLATFORM::Dialog& dialog, int32_t control);
void GETDELEB(PLATFORM::Dialog& dialog, int32_t control);
void GETEDITC1(PLATFORM::Dialog& dialog, int32_t control);

void registerMenuTemplates();

}  // namespace OPTDLG
