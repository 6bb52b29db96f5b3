// The services around the time-graph display for the tests of the
// hydrograph builders: a stand-in viewer that counts the graphs shown (of
// one value axis or two), the
// save box answered from a list of files ("" and the end of the list cancel
// it), the axis dialog of the save confirmed with steps of 1, and the
// graphic block arrays.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/compose/isograph.h"
#include "foundation/store/memory.h"

namespace timegraphs {

inline std::vector<std::string>& answers() {
    static std::vector<std::string> files;
    return files;
}

inline int32_t& shown() {
    static int32_t count = 0;
    return count;
}

inline void standInViewer(COMPOSE::GraphicView&, int32_t& status) {
    ++shown();
    status = 0;
}

// The folder and the name that each save box proposed, in order.
struct Proposal {
    std::string folder, name;
};
inline std::vector<Proposal>& proposed() {
    static std::vector<Proposal> list;
    return list;
}

// A proposal as the file it names: the folder that holds it and its own
// name. Where the folder a tool proposes is not there yet, the box opens
// in the folder above it with the missing folders in front of the name
// (ganglinb/over_all); the file proposed is the same.
inline Proposal asFile(const std::string& folder, const std::string& name) {
    const size_t cut = name.rfind('/');
    if (cut == std::string::npos) return {folder, name};
    return {folder + name.substr(0, cut + 1), name.substr(cut + 1)};
}

inline void answerFileBox(std::string& folder, std::string& name, std::span<const std::string>, std::string& full,
                          int32_t& result) {
    proposed().push_back(asFile(folder, name));
    result = 1;
    if (answers().empty()) return;
    full = answers().front();
    answers().erase(answers().begin());
    result = full.empty() ? 1 : 0;
}

inline void install() {
    answers().clear();
    proposed().clear();
    shown() = 0;
    COMPOSE::resetViewerServices();
    COMPOSE::viewerServices().timeGraph = standInViewer;
    COMPOSE::viewerServices().timePlot = standInViewer;  // graphs of one value axis
    TLV::graphicsServices().saveFile = answerFileBox;
    TLV::graphicsServices().diagramLimits = [](bool, bool, double&, std::array<float, 9>& l,
                                               const std::array<std::string, 3>&) { l[2] = l[5] = l[8] = 1.0f; };
}

inline void remove() {
    COMPOSE::resetViewerServices();
    TLV::graphicsServices().diagramLimits = nullptr;
    TLV::graphicsServices().saveFile = nullptr;
}

// The graphic block arrays of the slots.
inline void graphicBlock(int32_t slots, int32_t& status) {
    int32_t index = 0;
    MEMDEF(ARR::isoxgraf, MEMORYMOD::kDouble, 8, slots, 0, 0, 0, index, status);
    if (status == 0) MEMDEF(ARR::isoygraf, MEMORYMOD::kDouble, 8, slots, 0, 0, 0, index, status);
}

}  // namespace timegraphs
