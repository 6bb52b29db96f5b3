// Record files: the first five bytes choose the values per record (1 to
// 20000), the record to read (1 to 4) and the first record of an
// initialisation; the rest are the file's bytes. Both readers read the
// record; an initialisation from a later record converts a file of the older
// layout, reading its records first.
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginInput(true);
    const int32_t n = static_cast<int32_t>(FUZZ::take(data, size, 2) % 20000) + 1;
    const int32_t record = static_cast<int32_t>(FUZZ::take(data, size, 1) % 4) + 1;
    const int32_t first = static_cast<int32_t>(FUZZ::take(data, size, 1) % 4) + 1;
    const bool initialise = FUZZ::take(data, size, 1) % 2 == 1;
    const std::string file = (FUZZ::folder() / "records").string();
    FUZZ::writeFile(file, data, size);

    int32_t status = 0;
    std::vector<int32_t> values(static_cast<size_t>(n));
    MEMRECRD(file, values, n, record, status);
    std::vector<float> reals(static_cast<size_t>(n));
    status = 0;
    MEMRECRD(file, reals, n, record, status);
    std::vector<double> doubles(static_cast<size_t>(n));
    status = 0;
    MEMRECR8(file, doubles, n, record, status);
    if (initialise) {
        status = 0;
        MEMRECINI(file, -1.0f, n, first, first, status);
    }
    return 0;
}
