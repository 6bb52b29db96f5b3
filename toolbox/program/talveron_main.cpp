// The tool box program talveron.
#include "toolbox/launcher/talveron.h"
#include "talveron_install.h"

int main(int argc, char** argv) {
    // The routines of the upper layers and the tool families into the hooks
    // of the lower ones, and the tools into the tool list.
    TLV::installAll();
    return TLV::TALVERON(argc, argv);
}
