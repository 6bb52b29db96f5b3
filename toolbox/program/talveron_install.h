// The start-up of the tool box's service hooks. A lower layer of the tool
// box reaches a routine of an upper one through a table of hooks; the
// subsystem that owns the routine fills its hooks in its install(), and
// installAll() calls every install() in the order of the layers: the
// launcher's dialogs, the plot file drivers, the option dialogs, the plot
// composition, the display, then the tool families, which also register
// their tools with the tool list. The program calls it at start-up, before
// its entry; calling it again changes nothing. A hook whose routine is not
// built yet stays empty and does what its table says beside it. The test
// tests/toolbox/program/hooks_test.cpp lists every hook with the routine
// that fills it or the work it waits for.
#pragma once

namespace TLV {

void installAll();

}  // namespace TLV
