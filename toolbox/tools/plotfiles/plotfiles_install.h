// Registers the tools of the HP-GL/2 plot files with the tool list:
// Bohrriss (the completion of label placeholders) and Hpgspool (the
// joining of plot files onto one sheet).
#pragma once

namespace PLOTFILES {

void install();

}  // namespace PLOTFILES
