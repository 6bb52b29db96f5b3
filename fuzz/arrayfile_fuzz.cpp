// Array files: the bytes as an array file (MEMINB), as a text array file
// (MEMINA) and through the dispatcher that tells the two apart (MEMIN), each
// defining the array the file holds in an open memory store.
//
// What the text writer writes of an array read this way must read back:
// either MEMOUTA refuses the array, or the file it writes reads back with
// MEMINA into an array whose text file is the same again.
#include "fuzz_support.h"

namespace {

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void textFormReadsBack(const std::string& name) {
    // A reader that reports success has defined the array it names.
    const int32_t index = MEMNR(name);
    FUZZ_CHECK(index != 0);
    const MEMORYMOD::CatalogueEntry& e = MEMORYMOD::entry(index);
    int32_t status = 0;
    if (e.typeCode() == MEMORYMOD::kCharacter) {
        // A first element that is a header line names the array of the file
        // itself, by design.
        std::string first(72, ' ');
        MEMRC1(index, first, 1, 1, status);
        if (status != 0 || MEMORYMOD::isHeaderLine(first)) return;
    }
    const std::filesystem::path out = FUZZ::folder() / "out.txt";
    MEMOUTA(name, out.string(), status);
    if (status != 0) return;
    const std::string written = contentOf(out);
    std::string back;
    MEMINA(back, "#" + out.string(), status);
    FUZZ_CHECK(status == 0);
    MEMOUTA(back, out.string(), status);
    FUZZ_CHECK(status == 0);
    FUZZ_CHECK(contentOf(out) == written);
}

}  // namespace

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
    // A text file whose first characters hold "BINARY" is not read at all.
    if (status == 0 && !name.empty()) textFormReadsBack(name);
    return 0;
}
