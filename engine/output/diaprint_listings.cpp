// The parameter listing of the initial state, the input-parameter listing
// and the result listing: their start-up fields, menus and selections on
// the listing frame.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "diaprint.h"
#include "diaprint_frame.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "output_internal.h"
#include "output_waters.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld_work.h"

using DIAPRINT::Choice;
using DIAPRINT::component;
using DIAPRINT::MenuEntry;
using DIAPRINT::Selected;
using DIAPRINT::text;
using SUBBLDWORK::exists;

namespace {

// The unit names and display factors of the partial densities (index 1 to
// 6) and of the volume flows (1 to 5).
std::string densityUnit() {
    // The names are padded to six characters, and the clamp keeps an index outside 1 to 6 from
    // reading beyond the table.
    static const char* const kNames[] = {"kg/m3 ", "g/l   ", "mg/l  ", "\xB5g/l  ", "mmol/l", "mol/l "};
    return kNames[std::clamp(MODEL_TIME.densityUnit, 1, 6) - 1];
}
float densityFactor() {
    return static_cast<float>(OUTPUTWORK::concentrationFactor(MODEL_TIME.densityUnit));
}
std::string flowUnit() {
    return std::string(flowUnitText(std::clamp(MODEL_TIME.flowUnit, 1, 5)));
}
float flowFactor() {
    // Clamped to the same range as the unit text above, so the factor and the printed unit belong
    // together.
    return static_cast<float>(timeUnitFactor(std::clamp(MODEL_TIME.flowUnit, 1, 5)));
}

// ---------------------------------------------------------------------------
// The parameters (shared by the parameter and the input-parameter listing).

// Menu entries of the stored parameters, from "Unterkante" to "Speicherk.".
void parameterEntries(std::vector<MenuEntry>& m) {
    // The array of the layer thicknesses decides between one entry per quantity and one for each
    // of three layers.
    const bool layers = exists(ARR::divdzm);
    m.push_back({text("Bottom", "Unterkante"), 30});
    m.push_back({text("Bottom GWL", "Sohle GWL"), 31});
    if (exists(ARR::pavgela)) m.push_back({text("Terrain", "Terrain"), 32});
    if (!layers) {
        // The literal is split after \x84 because a hexadecimal escape takes in every hex digit
        // that follows, and the "c" of the next part would become part of it.
        m.push_back({text("Thickness", "Maechtigk.", "M\x84" "chtigk."), 4});
        m.push_back({text("Kf-value", "Kf-Wert"), 50});
        if (exists(ARR::pavleak)) m.push_back({text("Leakage", "Leakage"), 54});
        m.push_back({text("Porosity", "Porositaet", "Porosit\x84t"), 6});
        m.push_back({text("Ns-value", "Ns-Wert"), 64});
    } else {
        for (int32_t k = 1; k <= 3; ++k) {
            const std::string d(1, static_cast<char>('0' + k));
            // The layer digit is appended without a blank where the word already has nine letters,
            // so "Thickness1" just fills the ten places of an entry.
            m.push_back({INSTALL.language == 1 ? "Thickness" + d
                                               : (INSTALL.umlautConsole ? "M\x84" "chtigk." + d : "Maechtig." + d),
                         40 + k});
        }
        // The total thickness has the code 40, which the selection treats like the 4 of the menu
        // without layers.
        m.push_back({"m1+m2+m3", 40});
        for (int32_t k = 1; k <= 3; ++k) {
            const std::string d(1, static_cast<char>('0' + k));
            m.push_back({(INSTALL.language == 1 ? "Kf-value " : "Kf-Wert ") + d, 50 + k});
        }
        if (exists(ARR::pavleak)) m.push_back({"Leakage", 54});
        for (int32_t k = 1; k <= 3; ++k) {
            const std::string d(1, static_cast<char>('0' + k));
            m.push_back({INSTALL.language == 1 ? "Porosity " + d
                                               : (INSTALL.umlautConsole ? "Porosit\x84t" + d : "Porosit." + d),
                         60 + k});
        }
        m.push_back({text("Ns-value", "Ns-Wert"), 64});
    }
    m.push_back({text("Storecoef.", "Speicherk."), 7});
}

// The selection of the stored parameters; None for a code it does not know.
Selected parameterSelection(int32_t code, Choice& c, int32_t& status) {
    const std::string d(1, static_cast<char>('0' + code % 10));
    switch (code) {
        case 30:
            c = {ARR::divz, text("Bottom in m", "Unterkante in m")};
            return Selected::Display;
        case 31:
            c = {ARR::divzmn, text("Bottom GWL in m", "Sohle GWL in m")};
            return Selected::Display;
        case 32:
            c = {ARR::pavgela, "Terrain in m"};
            return Selected::Display;
        case 4:
        case 40:
            c = {ARR::divdz, text("Thickness in m", "Maechtigkeit in m", "M\x84" "chtigkeit in m")};
            return Selected::Display;
        case 41:
        case 42:
        case 43:
        case 51:
        case 52:
        case 53:
        case 61:
        case 62:
        case 63: {
            // Code 52 gives row 2 of the Kf array, and code 63 gives row 3 of the porosity array.
            const int32_t row = code % 10;
            const char* array = code < 50 ? ARR::divdzm : code < 60 ? ARR::pavkfs : ARR::pavnes;
            // The row is read straight into the first chunk, which becomes "&print", so one chunk
            // is enough. A failure leaves its status for the caller.
            if (!DIAPRINT::derivedField(array, 1, status, [&](auto& in, int32_t& s) {
                    return DIAPRINT::readRow(array, row, in[0], s);
                }))
                return Selected::None;
            if (code < 50) {
                c = {"&print", INSTALL.language == 1 ? "Thickness " + d + " in m"
                                                     : (INSTALL.umlautConsole ? "M\x84" "chtigkeit " : "Maechtigkeit ") +
                                                           d + " in m"};
            } else if (code < 60) {
                c = {"&print", (INSTALL.language == 1 ? "Kf-value " : "Kf-Wert ") + d + " in m/s", 1.0f, true};
            } else {
                // The factor 100 turns the stored fraction into percent: 0.25 is shown as 25.
                c = {"&print",
                     INSTALL.language == 1 ? "Porosity " + d + " in %"
                                           : (INSTALL.umlautConsole ? "Porosit\x84t " : "Porositaet ") + d + " in %",
                     100.0f};
            }
            return Selected::Display;
        }
        case 50:
            c = {ARR::pavkf, text("Kf-value in m/s", "Kf-Wert in m/s"), 1.0f, true};
            return Selected::Display;
        case 54:
            c = {ARR::pavleak, text("Leakage-factor in m/s", "Leakage factor in m/s"), 1.0f, true};
            return Selected::Display;
        case 6:
            c = {ARR::pavne, text("Porosity in %", "Porositaet in %", "Porosit\x84t in %"), 100.0f};
            return Selected::Display;
        case 64:
            c = {ARR::pavns,
                 text("Stagnating porosity in %", "Porositaet stagnierende Phase in %",
                      "Porosit\x84t stagnierende Phase in %"),
                 100.0f};
            return Selected::Display;
        case 7:
            c = {ARR::pavs0, text("Storage coefficient", "Speicherkoeffizient"), 1.0f, true};
            return Selected::Display;
        default:
            return Selected::None;
    }
}

// ---------------------------------------------------------------------------
// Start-up of the parameter and the result listing: the density model and
// the geochemistry condition: of the parameters (initial) or of the
// transport state; M receives the number of components listed as partial
// densities.
bool startUp(bool initial, int32_t& M, bool& ph, int32_t& status) {
    const std::string_view density = initial ? ARR::pavrho : ARR::trarho;
    const std::string_view partial = initial ? ARR::FAMILY::pavrh : ARR::FAMILY::trarh;
    const int32_t n = DIAPRINT::volumes();
    if (exists(density)) {
        const bool ok = SUBBLDWORK::inBlock("p", status, [&] {
            // Three chunks of n reals are taken before the space check, so the check covers all of
            // them before anything is read into them.
            auto h = SUBBLDWORK::chunk<float>(n);
            auto z = SUBBLDWORK::chunk<float>(n);
            auto rho = SUBBLDWORK::chunk<float>(n);
            if (!SUBBLDWORK::enoughSpace("OUTPUT", status)) return false;
            if (!SUBBLDWORK::readReals(initial ? ARR::pavha : ARR::sovh, h, status) ||
                !SUBBLDWORK::readReals(ARR::divz, z, status) || !SUBBLDWORK::readReals(density, rho, status))
                return false;
            // In the parameter listing the head is that of the fluid with its
            // own density; the result listing shows the head as computed.
            if (initial)
                for (int32_t v = 0; v < n; ++v) h[v] = z[v] + (1000.0f / rho[v]) * (h[v] - z[v]);
            // Must come before the next loop, which overwrites the heads in the same chunk with
            // pressures.
            SUBBLDWORK::defineReals("&hrho", h, n, 0, status);
            if (status != 0) return false;
            // The column is measured with the volume's own density: 8 m at 1250 give 101.325 +
            // 98.067 = 199.39 kPa.
            for (int32_t v = 0; v < n; ++v) h[v] = DIAPRINT::pressure(h[v], z[v], rho[v]);
            SUBBLDWORK::defineReals("&p", h, n, 0, status);
            return status == 0;
        });
        if (!ok) return false;
    }
    const int32_t C = RUN.control.transport.nrho;
    M = C;
    ph = DIAPRINT::geochemistry(C, status);
    if (status != 0) return false;
    if (ph) {
        // The last component is listed as pH and no longer as a partial density, so with three
        // components only 1 and 2 remain in the menu.
        M = C - 1;
        if (!DIAPRINT::phField(ARR::componentName(partial, std::min(C, 15)), status)) return false;
    }
    return true;
}

// A field of the head (or the density model's head) and the elevations.
bool headField(std::string_view block, std::string_view head, bool residual, int32_t& status) {
    return DIAPRINT::derivedField(block, 2, status, [&](auto& in, int32_t& s) {
        if (!SUBBLDWORK::readReals(head, in[0], s) || !SUBBLDWORK::readReals(ARR::divz, in[1], s)) return false;
        for (size_t v = 0; v < in[0].size(); ++v)
            in[0][v] = residual ? std::max(in[0][v] - in[1][v], 0.0f) : DIAPRINT::pressure(in[0][v], in[1][v], 1000.0f);
        return true;
    });
}

}  // namespace

// Prepares the start-up fields, describes the listing through a menu and a selection function, and
// hands both to the frame. The two functions hold references to local variables of this routine,
// which works because runListing returns before they go out of scope.
void DIPRTB(int32_t& status) {
    status = 0;
    int32_t M = 0;
    bool ph = false;
    if (!startUp(true, M, ph, status)) return CATERR("diprtb");
    const bool density = exists(ARR::pavrho);
    DIAPRINT::Listing L;
    L.name = "diprtb";
    L.titleWidth = 52;
    L.title = text(" Select array", " Ausgabe von");
    // The frame deletes these at the end; they exist only where the density model is present.
    L.ownArrays = {"&hrho", "&p"};
    // The existence tests run whenever the frame asks for the menu, so the entries follow the
    // arrays present at that moment.
    L.menu = [&] {
        std::vector<MenuEntry> m;
        m.push_back({text("Head  h", "Hoehe h", "H\x94he h"), 1});
        m.push_back({text("Pressure p", "Druck p"), 10});
        m.push_back({text("Res.-water", "Restwasser"), 2});
        parameterEntries(m);
        if (exists(ARR::pavgwnf) || exists(ARR::pavgwn)) m.push_back({text("GW-resour.", "GW-Neubil."), 8});
        if (exists(ARR::pavrho)) m.push_back({text("Density", "Dichte"), 90});
        // Partial densities have the codes 91 to 105, that is 90 plus the component number, and
        // the selection subtracts the 90 again.
        for (int32_t j = 1; j <= std::min(M, 15); ++j)
            if (exists(ARR::componentName(ARR::FAMILY::pavrh, j)))
                m.push_back({text("Density ", "Dichte ") + component(j), 90 + j});
        if (ph) m.push_back({text("pH-Value", "pH-Wert"), 110});
        return m;
    };
    L.select = [&](int32_t code, Choice& c, int32_t& s) {
        const std::string unit = densityUnit();
        switch (code) {
            case 1:
                // With a density model the head shown is the one corrected to the fluid's own
                // density, otherwise the stored one.
                c = {density ? "&hrho" : ARR::pavha,
                     text("Piecometric head in m at begin", "Spiegelhoehe in m zum Beginn", "Spiegelh\x94he in m zum Beginn")};
                return Selected::Display;
            case 10:
                // "&p" is ready from the start-up when there is a density model; only without one
                // is the pressure computed here into "&print".
                if (!density && !headField("p", ARR::pavha, false, s)) return Selected::None;
                c = {density ? "&p" : "&print", text("Pressure in kPa at begin", "Druck in kPa zum Beginn")};
                return Selected::Display;
            case 2:
                // Uses the same head as code 1, so the residual water agrees with the head that is
                // listed.
                if (!headField("pavhmz", density ? "&hrho" : ARR::pavha, true, s)) return Selected::None;
                c = {"&print", text("Residue water in m at begin", "Restwasser in m zum Beginn")};
                return Selected::Display;
            case 8:
                // Both the menu and this choice accept either recharge array; when both exist,
                // pavgwnf is taken.
                c = {exists(ARR::pavgwnf) ? ARR::pavgwnf : ARR::pavgwn,
                     text("Groundwater recharge in m/s", "Grundwasserneubildung in m/s"), 1.0f, true};
                return Selected::Display;
            case 90:
                c = {ARR::pavrho, text("Density at begin in ", "Dichte zum Beginn in ") + unit, densityFactor(), true};
                return Selected::Display;
            // The pH has the code 110 in this listing but 109 in the result listing, where 110
            // opens the waters.
            case 110:
                c = {"&ph", text("pH-Value", "pH-Wert")};
                return Selected::Display;
            default:
                break;
        }
        // Component 15 has the code 105 and is shown as "f".
        if (code >= 91 && code <= 105) {
            const char k = component(code - 90);
            c = {ARR::componentName(ARR::FAMILY::pavrh, code - 90),
                 INSTALL.language == 1 ? std::string("Partdensity ") + k + " at begin in " + unit
                                       : std::string("Partialdichte ") + k + " zum Beginn in " + unit,
                 densityFactor(), true};
            return Selected::Display;
        }
        // Codes not handled above belong to the stored parameters, whose entries were added to the
        // same menu.
        return parameterSelection(code, c, s);
    };
    DIAPRINT::runListing(L, status);
}

// Offers only the stored parameters, so it needs no start-up fields and its selection is the
// shared function itself. The result listing also runs it as a nested listing under code 200.
void DIPRTI(int32_t& status) {
    status = 0;
    DIAPRINT::Listing L;
    L.name = "diprti";
    L.titleWidth = 52;
    L.title = text(" Select array", " Ausgabe von");
    L.areaZeroEnds = true;
    L.menu = [] {
        std::vector<MenuEntry> m;
        parameterEntries(m);
        return m;
    };
    L.select = parameterSelection;
    DIAPRINT::runListing(L, status);
}

// Works like the parameter listing but on the transport and flow results. The two index spans
// serve only the flow codes 31 to 33: divindst holds eight numbers per volume, and divindex the
// neighbours they point to. Both are used by reference while the listing runs and must stay valid
// until it returns.
void DIPRTR(std::span<const int32_t> divindst, std::span<const int32_t> divindex, int32_t& status) {
    status = 0;
    int32_t M = 0;
    bool ph = false;
    if (!startUp(false, M, ph, status)) return CATERR("diprtr");
    const bool density = exists(ARR::trarho);
    const int32_t n = DIAPRINT::volumes();
    DIAPRINT::Listing L;
    L.name = "diprtr";
    L.titleWidth = 44;
    L.title = text("Select array", " Ausgabe von");
    // With magnifiers every display carries the time of the output.
    if (MAGNIFIERS.count > 0) L.displayTime = static_cast<float>(CURRENT_INTERVAL.t2);
    L.menu = [&] {
        std::vector<MenuEntry> m;
        // Flows and velocities are offered only along axes with more than one cell, since there is
        // no neighbour to exchange water with along the others.
        const bool x = MODEL_SPOOL.m > 1, y = MODEL_SPOOL.n > 1, z = MODEL_SPOOL.l > 1;
        m.push_back({text("inputs", "Inputs"), 200});
        m.push_back({text("Head h", "Hoehe h", "H\x94he h"), 1});
        m.push_back({text("Pressure p", "Druck p"), 10});
        m.push_back({text("Res.-water", "Restwasser"), 21});
        m.push_back({text("Changing h", "h-Aenderun", "h-\x8E" "nderung"), 22});
        if (exists(ARR::sovwsag)) m.push_back({text("Saturation", "Saettigung", "S\x84ttigung"), 23});
        if (x) m.push_back({text("Flow Qx", "Qx"), 31});
        if (y) m.push_back({text("Flow Qy", "Qy"), 32});
        if (z) m.push_back({text("Flow Qz", "Qz"), 33});
        if (x) m.push_back({text("Velocity_x", "Geschw. vx"), 34});
        if (y) m.push_back({text("Velocity_y", "Geschw. vy"), 35});
        if (z) m.push_back({text("Velocity_z", "Geschw. vz"), 36});
        m.push_back({text("Sources Qs", "Quellen Qs"), 4});
        // The recharge, boundary, well and water entries 5 to 8 are the rows 1 to 4 of one array,
        // as the selection works out by subtracting 4.
        if (exists(ARR::pavgwnf) || exists(ARR::pavgwn)) m.push_back({"Qgwr", 5});
        if (BOUNDARY_COUNTS.ns > 0) m.push_back({text("Qboundary", "Qrand"), 6});
        if (BOUNDARY_COUNTS.nw > 0) m.push_back({text("Qf.well", "Qbrunnen"), 7});
        if (BOUNDARY_COUNTS.nl > 0) m.push_back({text("Qwaters", "Qgewaesser", "Qgew\x84sser"), 8});
        if (exists(ARR::trarho)) m.push_back({text("Density", "Dichte"), 90});
        for (int32_t j = 1; j <= std::min(M, 15); ++j)
            if (exists(ARR::componentName(ARR::FAMILY::trarh, j)))
                m.push_back({text("Density ", "Dichte ") + component(j), 90 + j});
        if (ph) m.push_back({text("pH-Value", "pH-Wert"), 109});
        if (BOUNDARY_COUNTS.nl + BOUNDARY_COUNTS.nf > 0) m.push_back({text("Waters", "Gewaesser", "Gew\x84sser"), 110});
        return m;
    };
    L.select = [&](int32_t code, Choice& c, int32_t& s) {
        const std::string unit = flowUnit();
        const float qf = flowFactor();
        const std::string head = density ? "&hrho" : ARR::sovh;
        switch (code) {
            case 200:
                // The nested listing does its own display, so the result is Done, and a failure or
                // an abort reaches the frame through s.
                DIPRTI(s);
                return Selected::Done;
            case 110:
                // The result of the block is not needed here, because s already carries any
                // failure out of it.
                SUBBLDWORK::inBlock("diawater", s, [&] {
                    DIAWATER(s);
                    return s == 0;
                });
                return Selected::Done;
            case 1:
                c = {head, text("Piecometric head in m", "Spiegelhoehe in m")};
                return Selected::Display;
            case 10:
                if (!density && !headField("p", ARR::sovh, false, s)) return Selected::None;
                c = {density ? "&p" : "&print", text("Pressure in kPa", "Druck in kPa")};
                return Selected::Display;
            case 21:
                if (!headField("sovhmz", head, true, s)) return Selected::None;
                c = {"&print", text("Residual water in m", "Restwasser in m")};
                return Selected::Display;
            case 22:
                // New head minus old head, so a rise is positive: 12.5 after 12.3 gives 0.2.
                if (!DIAPRINT::derivedField("sovhmh", 2, s, [&](auto& in, int32_t& e) {
                        if (!SUBBLDWORK::readReals(ARR::sovh, in[0], e) || !SUBBLDWORK::readReals(ARR::sovha, in[1], e))
                            return false;
                        for (int32_t v = 0; v < n; ++v) in[0][v] -= in[1][v];
                        return true;
                    }))
                    return Selected::None;
                c = {"&print", text("Changing piecometric head per time step in m",
                                    "Aenderung Spiegelhoehe pro Zeitschritt in m")};
                return Selected::Display;
            case 23:
                if (!DIAPRINT::derivedField(ARR::sovwsag, 2, s, [&](auto& in, int32_t& e) {
                        // sovwsag is (n, L): one column per soil layer.
                        const int32_t index = MEMNR(ARR::sovwsag);
                        const int32_t layers = std::max(SUBBLDWORK::dimension(ARR::sovwsag, 2), 1);
                        // The first layer goes straight into the result chunk, and each further
                        // layer passes through the second chunk and is added. Two chunks are
                        // therefore enough for any number of layers, and the loop stops at the
                        // first failed read.
                        MEMRR2(index, in[0], 1, n, 1, 1, e);
                        for (int32_t k = 2; k <= layers && e == 0; ++k) {
                            MEMRR2(index, in[1], 1, n, k, k, e);
                            for (int32_t v = 0; v < n; ++v) in[0][v] += in[1][v];
                        }
                        // Marks volumes without water with -1.0e38 instead of zero. This has to
                        // wait until all layers are added, or the mark would enter the sums.
                        for (float& v : in[0])
                            if (v == 0.0f) v = -1.0e38f;
                        return e == 0;
                    }))
                    return Selected::None;
                c = {"&print", "Gravitationswassersaettigung in mm"};
                return Selected::Display;
            case 31:
            case 32:
            case 33: {
                // 0, 1 and 2 stand for x, y and z.
                const int32_t direction = code - 31;
                if (!DIAPRINT::derivedField(ARR::sovrat, 1, s, [&](auto& in, int32_t& e) {
                        const int32_t rat = MEMNR(ARR::sovrat);
                        std::array<float, 1> flow{};
                        for (int32_t v = 0; v < n; ++v) {
                            // Of the eight numbers per volume, d[0] is the 1-based start in
                            // divindex, d[1] to d[3] count the connections in x, y and z, and d[7]
                            // is the start of the same connections in the flow array.
                            const int32_t* d = &divindst[static_cast<size_t>(v) * 8];
                            int32_t list = d[0], from = d[7];
                            // Skips the connections of the earlier directions in both arrays. With
                            // starts 101 and 41 and one connection each in x and y, the z
                            // connections begin at 103 and 43.
                            for (int32_t g = 0; g < direction; ++g) {
                                list += d[1 + g];
                                from += d[1 + g];
                            }
                            float sum = 0.0f;
                            int32_t count = 0;
                            for (int32_t q = 0; q < d[1 + direction]; ++q) {
                                // An entry of zero or less names no neighbour and is left out of
                                // both the sum and the count, while q still advances, so both
                                // arrays stay in step.
                                if (divindex[static_cast<size_t>(list + q - 1)] <= 0) continue;
                                MEMRR1(rat, flow, from + q, from + q, e);
                                if (e != 0) return false;
                                sum += flow[0];
                                ++count;
                            }
                            // The mean over the counted connections: flows of 2 and 4 give 3. A
                            // volume without any gets 0, which avoids a division by zero.
                            in[0][v] = count > 0 ? sum / static_cast<float>(count) : 0.0f;
                        }
                        return true;
                    }))
                    return Selected::None;
                std::string caption;
                if (code == 31) caption = text("Flow Qx in ", "Volumenstrom Qx in ");
                if (code == 32) caption = text("Flow Qy in ", "Volumenstrom Qy in ");
                if (code == 33)
                    caption = BUILD_INPUT.layerOrder == 1
                                  ? text("Flow Qz (between k-->k+1) in ", "Volumenstrom Qz (k-->k+1) in ")
                                  : text("Flow Qz (between k-->k-1) in ", "Volumenstrom Qz (k-->k-1) in ");
                // The stored flow is shown with the factor of the flow unit named in the caption,
                // in exponent form.
                c = {"&print", caption + unit, qf, true};
                return Selected::Display;
            }
            case 34:
            case 35:
            case 36: {
                // The axis letter completes both the array name and the caption: code 35 gives "y"
                // and so "sovvy".
                const std::string axis(1, static_cast<char>('x' + code - 34));
                c = {"sovv" + axis,
                     (INSTALL.language == 1 ? "Velocity v" : "Migrationsgeschwindigkeit v") + axis + " in m/s", 1.0f,
                     true};
                return Selected::Display;
            }
            case 4:
                c = {ARR::sovq, text("Sources and sinks in ", "Quellen und Senken in ") + unit, qf, true};
                return Selected::Display;
            case 5:
            case 6:
            case 7:
            case 8: {
                // Code 5 is row 1, the recharge, and code 8 is row 4, the waters; the caption
                // tables have the same order.
                const int32_t row = code - 4;
                if (!DIAPRINT::derivedField(ARR::sovrat, 1, s, [&](auto& in, int32_t& e) {
                        return DIAPRINT::readRow(ARR::sovratq, row, in[0], e);
                    }))
                    return Selected::None;
                static const char* const kEnglish[] = {"Ground water recharge in ", "Q due to boundary conditions in ",
                                                       "Q influenced by filter wells in ", "Q due to waters in "};
                static const char* const kGerman[] = {"Grundwasserneubildung in ", "Q infolge von Randbedingungen in ",
                                                      "Q infolge von Filterbrunnen in ", "Q infolge von Gewaessern in "};
                c = {"&print", text(kEnglish[row - 1], kGerman[row - 1]) + unit, qf, true};
                return Selected::Display;
            }
            case 90:
                c = {ARR::trarho, text("Density in ", "Dichte in ") + densityUnit(), densityFactor(), true};
                return Selected::Display;
            case 109:
                c = {"&ph", text("pH-Value", "pH-Wert")};
                return Selected::Display;
            default:
                break;
        }
        if (code >= 91 && code <= 105) {
            const char k = component(code - 90);
            const std::string array = ARR::componentName(ARR::FAMILY::trarh, code - 90);
            // Tested here as well as in the menu, so that a component without an array ends in
            // message 90 and not in a display of a missing array.
            if (!exists(array)) {
                CATMESS("OUTPUT", 90, CatValues{}, s);
                // Makes sure that the status is a failure even when the message itself leaves it
                // at 0; otherwise None would look like an unknown code.
                if (s == 0) s = 4;
                return Selected::None;
            }
            c = {array,
                 (INSTALL.language == 1 ? std::string("Partial density ") : std::string("Partialdichte ")) + k + " in " +
                     densityUnit(),
                 densityFactor(), true};
            return Selected::Display;
        }
        // Unlike the parameter listing, an unknown code is not passed on to the parameter
        // selection, because the parameters are reached through code 200.
        return Selected::None;
    };
    DIAPRINT::runListing(L, status);
}
