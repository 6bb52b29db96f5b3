#include "compare_install.h"

#include "tlcompar.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/launcher/tool_scratch.h"

namespace COMPARE {

namespace {

// Tlcompar on the tool list's work arrays (its own when it has none); the
// command line's two paths select the command-line mode.
void tlcomparTool(const TLV::ToolArguments& arguments, int32_t& status) {
    TLV::ToolPointBuffers buffers(arguments);
    TLCOMPAR(arguments.file, arguments.secondFile, buffers.x, buffers.y, status);
}

}  // namespace

void install() {
    TLV::registerTool("Tlcompar", tlcomparTool);
}

}  // namespace COMPARE
