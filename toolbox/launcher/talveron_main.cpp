// The tool box program talveron.
#include "talveron.h"

int main(int argc, char** argv) {
    return TLV::TALVERON(argc, argv);
}
