// The strip of a horizontal well's whole runs, for its tests and its
// benchmark: a confined strip of 10 x 3 cells (0 m to 20 m, 1e-4 m/s, heads
// of 100 m held in its first and last columns) with a well of element rows
// along its cells, held at its rate; and the control data of a steady run.
#pragma once

#include <string>
#include <vector>

#include "whole_run_model.h"

namespace wholerun {

// An element of the well: its cell, its length of the pipe (fl) and the
// pipe's bottom (sohle); its screen of 1e-3 m/s and the pipe's radius 0.1 m.
struct PipeElement {
    int is, jz;
    double fl, sohle;
};
inline constexpr double kPipeRadius = 0.1, kPipeScreen = 1e-3, kPipeAquifer = 1e-4, kPipeThickness = 20.0;

// The boundary tables of a strip of three rows with heads of 100 m (or the
// given head) held in its first column and in the given last one.
inline void headsAtBothEnds(Model& m, int lastColumn, double head = 100.0) {
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    for (const std::string& is : {std::string("1"), std::to_string(lastColumn)})
        for (const char* jz : {"1", "2", "3"}) {
            m.tables["rast"].rows.push_back(
                {{"NAME", "rnd"}, {"IS", is}, {"JZ", jz}, {"MG", "1"}, {"ART", "1"}, {"STEU", "h"}, {"ZEIT", "k"}});
            m.tables["rabe"].rows.push_back(
                {{"NAME", "rnd"}, {"IS", is}, {"JZ", jz}, {"MG", "1"}, {"ZEIT", "0"}, {"RANDWERT", fixed(head, 1)}});
        }
}

// The confined strip of 10 x 3 cells between heads of 100 m with the well
// of the given elements, its pipe's roughness kfk x 10^kek m, its rows
// rowHeight high, pumping rate (m3/d); raised by the given height (the
// strip, its heads and the pipe's bottoms).
inline Model pipeWellModel(const std::vector<PipeElement>& elements, const char* kfk, const char* kek,
                           double rowHeight, double rate, double raised = 0.0) {
    Model m;
    m.columns = 10;
    m.rows = 3;
    m.dy.assign(3, rowHeight);
    m.cell = [raised](int, int, int) { return aquifer(raised, kPipeThickness, "1.00", -4, 100.0 + raised); };
    headsAtBothEnds(m, 10, 100.0 + raised);
    std::vector<NamedRow>& rast = m.tables["rast"].rows;
    rast.push_back({{"NAME", "hbr"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}, {"ART", "h"}, {"STEU", "q"},
                    {"ZEIT", "k"}, {"KFK", kfk}, {"KEK", kek}, {"D_R", "0.10"}});
    for (const PipeElement& e : elements)
        rast.push_back({{"NAME", "hbr"}, {"IS", std::to_string(e.is)}, {"JZ", std::to_string(e.jz)}, {"MG", "1"},
                        {"ART", "h"}, {"KFK", "1.00"}, {"KEK", "-3"}, {"D_R", "0.10"}, {"FL", fixed(e.fl, 2)},
                        {"SOHLE", fixed(e.sohle + raised, 2)}});
    m.tables["rabe"].rows.push_back({{"NAME", "hbr"}, {"ZEIT", "0"}, {"NB", "1"}, {"RANDWERT", fixed(rate, 3)}});
    return m;
}

// The most iterations of the run's flow steps and steady repetitions.
inline void iterations(Model& m, const std::string& count) {
    for (projecttest::ControlRow& r : m.control)
        if (r.keyword == "#iterat") r.integer = count;
}

// A steady run: the flow step repeated over 1e7 s (its sub-steps up to the
// whole span) until its balance error falls below 10^exponent %, at most
// the given number of times.
inline void steadyRun(Model& m, const std::string& exponent, const std::string& repetitions) {
    m.control = unitRun("sec", 0.0, 1e7, 1e7);
    m.control.insert(m.control.begin() + 1, {"#statio"});
    m.control.push_back({"#dtimax", "", "", "", "", "1.0", "7"});
    m.control.push_back({"#epsst", "", "", "", "", "1.0", exponent});
    iterations(m, repetitions);
    for (const char* keyword : {"#rast-d", "#rabe-d", "#restlo", "#rmaske"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", "10000000"}, {"RESULT", "0"}, {"RAND", "1"}}}};
}

}  // namespace wholerun
