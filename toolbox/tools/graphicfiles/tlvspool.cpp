#include "tlvspool.h"

#include <array>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/formats/linefile_layout.h"
#include "foundation/base/routine.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/tools/gis/gis_files.h"
#include "toolbox/tools/gis/tlvother.h"

namespace TLV {

void TLVSPOOL(std::string& file, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvspool");
    };
    std::string name = FIXEDTEXT::trimRight(file);
    if (name.empty()) {
        static const std::array<std::string, 10> kExtensions = {"tlv", "lin", "arr", "bln", "bls",
                                                                 "peg", "res", "top", "wlk", "*"};
        std::string folder = GIS::toolFolder(""), chosen, full;
        int32_t result = -1;
        if (graphicsServices().chooseFile != nullptr) graphicsServices().chooseFile(folder, chosen, kExtensions, full, result);
        if (result == 130) {
            CATMESS("TALVERON", 130, CatValues(), status);
            return fail();
        }
        if (result != 0) return;
        name = FIXEDTEXT::trimRight(full);
        file = name;
    }
    // A graphic file goes to the export of the GIS converters.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".tlv") == 0) {
        GIS::TLVOTHER(name, x, y, status);
        if (status > 0) return fail();
        return;
    }
    // The form by the first 8 bytes.
    std::array<uint8_t, 8> head{};
    std::FILE* f = std::fopen(name.c_str(), "rb");
    const size_t got = f != nullptr ? std::fread(head.data(), 1, head.size(), f) : 0;
    // A file shorter than its 8 bytes of form (an empty one too) is of no
    // form: it cannot be read as a line graphics file.
    const bool readFailed = f == nullptr || std::ferror(f) != 0 || got < head.size();
    if (f != nullptr && std::fclose(f) != 0) f = nullptr;
    if (readFailed || f == nullptr) {
        CatValues v;
        v.a(FIXEDTEXT::fit(name, 64), 64);
        CATMESS("TLVTOOLS", 20, v, status);
        return fail();
    }
    const bool toText = LINEFILE::formOf(head) != LINEFILE::Form::Text;
    // The target: the extension after the last "." among the last four
    // characters replaced (appended to a name without one).
    const size_t dot = name.find_last_of('.');
    const std::string stem = dot != std::string::npos && dot + 4 >= name.size() ? name.substr(0, dot) : name;
    const std::string target = stem + (toText ? ".bla" : ".blb");
    const bool binary = LINEFILES.binary;
    LINEFILES.binary = !toText;
    ISOBLNRW(name, target, 0, 0, 0, 0, x, y, status);
    LINEFILES.binary = binary;
    if (status > 0) return fail();
    // A file without an element gives no copy.
    saidSaved(target);
}

}  // namespace TLV
