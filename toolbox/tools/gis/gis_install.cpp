/*
 * Connects tool names with the GIS and line tools through small adapters. An adapter copies the
 * file names out of the constant arguments into local strings, because the tools take them by
 * reference and may overwrite them; a changed name is not handed back. Tools that work on
 * coordinates also get the x and y arrays of a Scratch that lives as long as the call.
 */
#include "gis_install.h"

#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "gistolin.h"
#include "linetools.h"
#include "tlktrans.h"
#include "tlventzr.h"
#include "tlvclip.h"
#include "tlvschl.h"
#include "tlvother.h"
#include "tlvtodbf.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/launcher/tool_scratch.h"

namespace GIS {

namespace {

// The tool's scratch arrays as doubles, or arrays of its own of that size
// when the dispatcher reserved none.
using Scratch = TLV::ToolPointBuffers;

}  // namespace

// The adapters capture nothing, so they can be called long after this function has returned; what
// a tool needs comes with its arguments.
void install() {
    TLV::registerTool("Gistolin", [](const TLV::ToolArguments& a, int32_t& status) {
        Scratch s(a);
        std::string file(a.file);
        GISTOLIN(file, s.x, s.y, status);
    });
    TLV::registerTool("Tlvtodbf", [](const TLV::ToolArguments& a, int32_t& status) {
        Scratch s(a);
        std::string file(a.file);
        TLVTODBF(file, s.x, s.y, status);
    });
    TLV::registerTool("Tlvclip", [](const TLV::ToolArguments& a, int32_t& status) {
        // Takes two names and no scratch arrays; the cutout comes first, as in the call below.
        std::string cutout(a.file), file(a.secondFile);
        TLVCLIP(cutout, file, status);
    });
    TLV::registerTool("Tlvdicht", [](const TLV::ToolArguments& a, int32_t& status) {
        Scratch s(a);
        std::string file(a.file);
        // The element arrays: the chunks the tool list opened for the tool.
        std::vector<double> ownX, ownY;
        std::span<double> xi = AREA::viewAs<double>(a.chunk1), yi = AREA::viewAs<double>(a.chunk2);
        // If either chunk is absent both are replaced, so that the two arrays come from one
        // source. The vectors are declared outside this block because the spans still point into
        // them when TLVDICHT runs.
        if (xi.empty() || yi.empty()) {
            ownX.assign(32767, 0.0);
            ownY.assign(32767, 0.0);
            xi = ownX;
            yi = ownY;
        }
        TLVDICHT(file, xi, yi, s.x, s.y, status);
    });
    TLV::registerTool("Tlvlift", [](const TLV::ToolArguments& a, int32_t& status) {
        Scratch s(a);
        std::string file(a.file);
        TLVLIFT(file, s.x, s.y, status);
    });
    TLV::registerTool("Tlvlinvk", [](const TLV::ToolArguments& a, int32_t& status) {
        Scratch s(a);
        std::string file(a.file);
        TLVLINVK(file, s.x, s.y, status);
    });
    TLV::registerTool("Tlvarea", [](const TLV::ToolArguments& a, int32_t& status) {
        Scratch s(a);
        std::string file(a.file);
        TLVAREA(file, s.x, s.y, status);
    });
    TLV::registerTool("Tlvschl", [](const TLV::ToolArguments& a, int32_t& status) {
        std::string parameter(a.file);
        TLVSCHL(parameter, status);
    });
    TLV::registerTool("Tlktrans", [](const TLV::ToolArguments& a, int32_t& status) {
        Scratch s(a);
        std::string file(a.file);
        TLKTRANS(file, s.x, s.y, status);
    });
    TLV::registerTool("Tlventzr", [](const TLV::ToolArguments& a, int32_t& status) {
        Scratch s(a);
        std::string file(a.file);
        TLVENTZR(file, s.x, s.y, status);
    });
    TLV::registerTool("Tlvtogis", [](const TLV::ToolArguments& a, int32_t& status) {
        Scratch s(a);
        std::string file(a.file);
        TLVTOGIS(file, s.x, s.y, status);
    });
}

}  // namespace GIS
