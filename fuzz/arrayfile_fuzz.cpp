// Array files: the bytes as an array file (MEMINB), as a text array file
// (MEMINA) and through the dispatcher that tells the two apart (MEMIN), each
// defining the array the file holds in an open memory store.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginInput(true);
    const std::string file = "#" + (FUZZ::folder() / "array").string();
    FUZZ::writeFile(file.substr(1), data, size);

    int32_t status = 0;
    std::string name;
    MEMINB(name, file, status);
    name.clear();
    MEMINA(name, file, status);
    name.clear();
    MEMIN(name, file, status);
    return 0;
}
