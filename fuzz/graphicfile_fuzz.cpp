// The tool box's reader of graphic files (.tlv, both layouts) on a file of
// the input's bytes, read into a block of 20,000 slots, and the block then
// walked element by element as the display loop walks it.
//
// Properties: no sanitizer report and no hang; a file is read with status
// 0 or refused with a positive one; a block read holds only elements that
// writers make (no pen word of -2^31, no negative point count) and its
// length lies within the block; the walk ends; the file keeps its bytes.
#include "fuzz_support.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ::beginInput(false);
    TLV::useToolboxStore();
    TLV::useToolboxMessages();
    CATINI("talveron", false);
    int32_t words = 0, status = 0;
    AREAOD(16, words, status);
    if (status == 0) MEMOPN(words, status);
    FUZZ_CHECK(status == 0);

    const std::filesystem::path file = FUZZ::folder() / "map.tlv";
    FUZZ::writeFile(file, data, size);
    constexpr int32_t kSlots = 20000;
    std::vector<double> xs(kSlots), ys(kSlots), xp(20), yp(20);
    int32_t count = kSlots;
    status = 0;
    TLV::ISOBLPRD(file.string(), xs, ys, count, xp, yp, 20, status);
    FUZZ_CHECK(status >= 0);
    // VELDRA_FUZZ_TELL set: how each input ended.
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr)
        std::fprintf(stderr, "status %d, block length %d\n", status, TLV::BLOCK.blockLength);
    if (status == 0) {
        const int32_t length = TLV::BLOCK.blockLength;
        FUZZ_CHECK(length >= 0 && length <= kSlots);
        FUZZ_CHECK(GRAFBLOCK::elementsSound(xs, length));
        int32_t p = 0;
        std::vector<double> x(kSlots), y(kSlots);
        for (int32_t element = 0; element <= kSlots; ++element) {
            int32_t read = 0;
            TLV::BlockElement blockElement;
            auto& [np, pen, value, first, second, kind, text] = blockElement;
            TLV::ISOBLKRD(std::span<const double>(xs).first(static_cast<size_t>(length)),
                          std::span<const double>(ys).first(static_cast<size_t>(length)), p, blockElement, x,
                          y, kSlots, read);
            if (np <= 0 || read > 0) break;
            FUZZ_CHECK(p >= 0 && p <= length + 4);
        }
    }
    std::ifstream in(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FUZZ_CHECK(after == std::string(reinterpret_cast<const char*>(data), size));
    int32_t closing = 0;
    MEMCLS(closing);
    TLV::AREAOD_FREE(closing);
    MEMORYMOD::configure(MEMORYMOD::kEngineCapacities);
    AREA::configure(AREA::kEngineProfile);
    MEMALLOCMOD::configure(MEMALLOCMOD::kEngineProfile);
    return 0;
}
