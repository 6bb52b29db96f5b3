// The turns of the Hydro_AS-2D coupling through the exchange folder, and
// the mesh nodes' share of the coupled boundary elements: effective water
// levels from the nodes, discharges onto the nodes.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "hydro_as.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "engine/flow/subrun_balances.h"
#include "foundation/base/utilit90.h"

namespace HYDRO_AS {

namespace {

// How often the wait looks for the partner's flag while it is not there.
constexpr auto kPoll = std::chrono::milliseconds(20);

// The error code overload keeps a failed lookup from throwing: an unreachable folder reads as "not
// there", and a directory of that name does not count as the file.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Fixed-point text with the given number of decimals, for messages: fixed(12.34, 1) gives "12.3".
// snprintf cuts the text to the buffer, so a huge value cannot overrun it.
std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

}  // namespace

// Looks for the flag before it tests any limit, so a flag that is already there succeeds even with
// a limit of zero. Only the flag ends the wait with true; the presence of wspl.dat merely decides
// whether the flag is removed.
bool WAITFORHYDRO_AS() {
    const std::string& x = SETTINGS.exchangeFolder;
    const std::string flag = x + "hydro_as.finished";
    // 1. - 3.
    CONSOLE::writeLine("");
    CONSOLE::writeLine("Waiting for Hydro_AS");
    const auto start = std::chrono::steady_clock::now();
    // A negative limit counts as zero: with nobody at the console the wait then gives up at the
    // first look that finds no flag.
    const auto limit = std::chrono::duration<double>(std::max(RUN.partnerWaitLimit, 0.0f));
    // The partner's flag follows its complete water levels: the wait ends
    // as soon as the flag is there, and looks again every kPoll while it
    // is not.
    while (!fileExists(flag)) {
        bool escape = false;
        // Asked anew on each pass, because it decides which way out applies: Escape for a person,
        // the time limit otherwise. The limit never ends the wait while somebody is there.
        const bool person = PERSONATCONSOLE();
        if (person) ESCKEY(escape);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (escape || (!person && elapsed >= limit)) {
            CatValues values;
            // The cap keeps the rounded seconds within int32_t however long a person has let the
            // wait run.
            values.i(static_cast<int32_t>(std::lround(std::min(elapsed.count(), 999999.0))));
            values.a(flag, 64);
            int32_t status = 0;
            CATMESS("SOVIER", 320, values, status);
            CATERR("waitforhydro_as");
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    // 4. The flag goes once the water levels are there; without them it
    // stays, and the reading reports the missing file.
    if (fileExists(x + "wspl.dat")) {
        int32_t status = 0;
        FILEDELETE(flag, status);
        // The flag has to be really gone, since a leftover one would end the next wait at once,
        // before the partner has computed. A zero status with the flag still visible therefore
        // counts as a failure too, and gets its message here.
        if (status != 0 || fileExists(flag)) {
            if (status == 0) {
                CatValues values;
                values.a(flag, 64);
                CATMESS("OUTPUT", 30, values, status);
            }
            CATERR("waitforhydro_as");
            return false;
        }
    }
    // 5.
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    CONSOLE::writeLine(" Continue with Veldra after " + fixed(waited.count(), 1) + " s");
    return true;
}

// Header lines go into EXCHANGE, from where WRITEQ4HYDRO and CONTINUEHYDRO_AS take them for the
// answer; value lines fill MESH.waterLevel in node order. The mesh nodes must have been read
// before, as their number and ground heights are used here. On failure the levels stored so far
// stay in the mesh, so they must not be used when status is 1.
void READWSPL(int32_t& status) {
    status = 0;
    // 1. - 2.
    GEOTIME(1, "ReadWSPL");
    const std::string path = SETTINGS.exchangeFolder + "wspl.dat";
    auto fail = [&]() {
        status = 1;
        CATERR("readwspl");
        GEOTIME(2, "ReadWSPL");
    };
    if (!fileExists(path)) {
        ERRORLOGMOD::OUTMESS("File " + path + " not found!");
        return fail();
    }
    // 3.
    const std::string caption = "Read wspl.dat";
    GEOWORK(caption, 0.0f);
    std::ifstream in(path);
    if (!in) {
        ERRORLOGMOD::OUTMESS("Cannot open " + path + ": " + std::strerror(errno));
        return fail();
    }
    // 4.
    Mesh& m = MESH;
    const int64_t nodes = static_cast<int64_t>(m.z.size());
    // Only nodes added by the resize start as dry; the others keep their old level until their
    // value line overwrites it.
    m.waterLevel.resize(m.z.size(), kDryNode);
    int64_t count = 0;
    bool stamped = false;  // this file's TS line gave a time stamp
    std::string raw;
    while (std::getline(in, raw)) {
        // getline leaves the carriage return of a Windows line end in place; it is stripped below
        // so that it does not reach the header texts that are written back.
        std::string line = raw.substr(0, 256);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        auto has = [&](std::string_view word) { return line.find(word) != std::string::npos; };
        if (has("DATASET") || has("OBJTYPE") || has("BEGSCL") || has("ND ") || has("ENDDS")) continue;
        if (has("NC ")) {
            EXCHANGE.countLine = FIXEDTEXT::trimRight(line).substr(0, 15);
            continue;
        }
        if (has("NAME ")) {
            // The partner's own name line is returned with the data set renamed: NAME "wspl"
            // becomes NAME "feflow_in". A name without "wspl" goes back as it came.
            std::string name = line;
            const size_t at = name.find("wspl");
            if (at != std::string::npos) name.replace(at, 4, "feflow_in");
            EXCHANGE.nameLine = name.substr(0, 256);
            continue;
        }
        // Must be tested before "TS", because "TIMEUNITS" ends in these two letters and would
        // otherwise be taken for a time stamp line.
        if (has("TIMEUNIT")) {
            const size_t blank = line.find(' ');
            EXCHANGE.timeUnit = blank == std::string::npos ? "" : line.substr(blank + 1, 10);
            continue;
        }
        if (has("TS")) {
            // The stamp is read from what follows the first zero of the line: "TS 0 3600" leaves "
            // 3600" and gives 3600.
            const size_t zero = line.find('0');
            std::string rest = zero == std::string::npos ? "" : line.substr(zero + 1);
            int32_t ts = 0, flag = 0;
            GEOINT(rest, ts, flag, TokenRules{.starsFail = true});
            if (zero == std::string::npos || flag != 0) {
                EXCHANGE.timeStamp = -1;
                ERRORLOGMOD::OUTMESS("Could not convert time step (TS) in wspl.dat");
            } else {
                EXCHANGE.timeStamp = ts;
                stamped = true;
            }
            continue;
        }
        // A value line: the water level of the next node. A line that is no
        // number (stars too: a level too wide for its field) is reported and
        // marks no node.
        std::string text = line;
        double v = 0.0;
        int32_t flag = 0;
        GEOREA8(text, v, flag, TokenRules{.starsFail = true});
        if (flag != 0 || !std::isfinite(v)) {
            ERRORLOGMOD::OUTMESS("Could not convert wspl value of node " + std::to_string(count));
            // The line is not counted, so the following values move up by one node. With 5 nodes
            // and one unreadable line among 5, count ends at 4 and the comparison with the node
            // number below fails the reading.
            continue;
        }
        ++count;
        if (nodes > 0)
            GEOWORK(caption, static_cast<float>(std::min<int64_t>(count, nodes) * 100.0 / static_cast<double>(nodes)));
        // The first surplus value stops the loop before it could be stored past the end; count is
        // then nodes + 1, which the later comparison reports.
        if (count > nodes) break;
        const size_t k = static_cast<size_t>(count - 1);
        // A node is wet only with more than 0.01 of water above its ground height: at z = 100.00 a
        // level of 100.005 is dry, 100.02 is wet. A level of exactly 0 means dry whatever the
        // ground height.
        m.waterLevel[k] = (v != 0.0 && v > m.z[k] + 0.01) ? v : kDryNode;
    }
    // 5. - 6.
    GEOWORK(caption, 100.0f);
    // Tested before the line count, so that a read error is reported as such and not as a wrong
    // number of lines.
    if (in.bad()) {
        ERRORLOGMOD::OUTMESS("Cannot read " + path + ": " + std::strerror(errno));
        return fail();
    }
    // 7.
    if (count != nodes) {
        ERRORLOGMOD::OUTMESS("Number of lines in wspl.dat and id_xyz_volume.txt are different!");
        return fail();
    }
    // 8.
    ERRORLOGMOD::OUTMESS("");
    ERRORLOGMOD::OUTMESS(std::to_string(count) + " lines read from file " + path);
    const int32_t ts = EXCHANGE.timeStamp;
    const int32_t unit = MODEL_TIME.timeUnit;
    std::string line = "Time step in wspl.dat: " + std::to_string(ts) + " s";
    if (unit >= 1 && unit <= 5) {
        const std::string letter = FIXEDTEXT::trimRight(timeUnitText(unit));
        line += " (" + fixed(ts / timeUnitFactor(unit), 1) + FIXEDTEXT::trimLeft(letter) + ")";
    }
    ERRORLOGMOD::OUTMESS(line);
    // Widened to 64 bits before the subtraction so that it cannot overflow. A stamp of 7200 after
    // 3600 gives 3600; a stamp below 1 shows 0.
    const int64_t difference = ts < 1 ? 0 : static_cast<int64_t>(ts) - EXCHANGE.previousTimeStamp;
    ERRORLOGMOD::OUTMESS("Time step difference:  " + std::to_string(difference) + " s");
    // Every answer after the first moves the partner's time on: levels of
    // the time stamp of the turn before are that turn's, left in place. (A
    // file without a time stamp of its own, or one that is no number,
    // says nothing of its time.)
    if (stamped && EXCHANGE.answered && ts <= EXCHANGE.previousTimeStamp) {
        CatValues values;
        values.i(ts).i(EXCHANGE.previousTimeStamp).a(path.substr(0, 64), 64);
        int32_t shown = 0;
        CATMESS("SOVIER", 322, values, shown);
        return fail();
    }
    // Set only once a stamped file has passed every check, so the first one is accepted whatever
    // its stamp.
    if (stamped) EXCHANGE.answered = true;
    // 9.
    EXCHANGE.previousTimeStamp = ts;
    GEOTIME(2, "ReadWSPL");
}

// Needs a preceding READWSPL for the header lines it sends back and ASSIGNQ2HYDRONODES for the
// discharges. It has to finish before CONTINUEHYDRO_AS raises the flag, or the partner could read
// the discharges of an earlier turn.
void WRITEQ4HYDRO(int32_t& status) {
    status = 0;
    // 1.
    GEOTIME(1, "Q2HydroAS");
    ERRORLOGMOD::OUTMESS("");
    const std::string path = SETTINGS.exchangeFolder + "feflow-in.dat";
    // Keeps a status that the copy has already set and closes the timing opened above, as the
    // normal end does.
    auto fail = [&]() {
        if (status == 0) status = 1;
        CATERR("writeq4hydro");
        GEOTIME(2, "Q2HydroAS");
    };
    // 2. - 5. The file is composed whole and put in place in one step.
    const Mesh& m = MESH;
    const size_t nodes = m.discharge.size();
    const std::string caption = "Write feflow-in.dat";
    GEOWORK(caption, 0.0f);
    std::string b;
    // Each value takes 16 characters and a line feed; the 256 are for the header and the end line.
    b.reserve(nodes * 17 + 256);
    auto line = [&](const std::string& l) {
        b += l;
        b += '\n';
    };
    line("DATASET");
    line("OBJTYPE \"mesh2d\"");
    line("BEGSCL");
    line("ND " + std::to_string(nodes));
    line(FIXEDTEXT::trimRight(EXCHANGE.countLine));
    line(FIXEDTEXT::trimRight(EXCHANGE.nameLine));
    line("TIMEUNITS " + FIXEDTEXT::trimRight(EXCHANGE.timeUnit));
    line("TS 0 1");
    double inflow = 0.0, outflow = 0.0;
    for (size_t k = 0; k < nodes; ++k) {
        const double q = m.discharge[k];
        char value[40];
        // Right-aligned in 16 columns: 1.5 becomes "1.500000E+00" after four blanks.
        std::snprintf(value, sizeof value, "%16.6E", q);
        line(value);
        if (q > 0.0) inflow += q;
        if (q < 0.0) outflow += q;
        if ((k + 1) % 400 == 0) GEOWORK(caption, static_cast<float>((k + 1) * 100.0 / static_cast<double>(nodes)));
    }
    line("ENDDS");
    if (!SAFEFILE::writeFile(path, b)) {
        ERRORLOGMOD::OUTMESS("Cannot write " + path + ": " + std::strerror(errno));
        return fail();
    }
    GEOWORK(caption, 100.0f);
    // 6.
    ERRORLOGMOD::OUTMESS("Lines in file feflow-in.dat: " + std::to_string(nodes));
    ERRORLOGMOD::OUTMESS("Total inflow per timestep:   " + fixed(inflow, 3) + " m3/d");
    ERRORLOGMOD::OUTMESS("Total outflow per timestep:  " + fixed(outflow, 3) + " m3/d");
    ERRORLOGMOD::OUTMESS("");
    // 7.
    if (SETTINGS.keepDat) {
        // The copy carries the stamp of the water levels it answers, for example
        // feflow-in_3600.dat. A failed copy fails the call although feflow-in.dat itself is
        // already in place.
        const std::string stamp = std::to_string(EXCHANGE.timeStamp);
        ERRORLOGMOD::OUTMESS("File feflow-in.dat is beeing copied to feflow-in_" + stamp + ".dat");
        GEOCOPY(path, SETTINGS.exchangeFolder + "feflow-in_" + stamp + ".dat", status);
        if (status != 0) return fail();
        ERRORLOGMOD::OUTMESS("File feflow-in.dat was successfully copied");
        CATLIN("");
    }
    // 8.
    GEOTIME(2, "Q2HydroAS");
}

// The text is written under a draft name and then renamed, so the partner never sees a
// half-written flag. If the draft cannot be written, the call returns before the rename and raises
// no flag.
void CONTINUEHYDRO_AS(int32_t& status) {
    status = 0;
    const std::string& x = SETTINGS.exchangeFolder;
    const std::string draft = x + "veldra.hydro";
    // Line 1: the simulation time the step has reached, to the nearest
    // second, counted from the run's start (a calendar restart counts its
    // own times from the restart date); line 2: the time stamp of the
    // water levels it answers.
    const double t = CURRENT_INTERVAL.t2 + MODEL_TIME.restartSpan;
    const long long seconds = std::llround(t);
    const std::string text = std::to_string(seconds) + "\n" + std::to_string(EXCHANGE.timeStamp) + "\n";
    {
        SAFEFILE::Unsynced unsynced;
        if (!SAFEFILE::writeFile(draft, text)) {
            ERRORLOGMOD::OUTMESS("Cannot write " + draft + ": " + std::strerror(errno));
            status = 1;
            CATERR("continuehydro_as");
            return;
        }
    }
    // The flag appears complete; one left over from an earlier turn is
    // replaced (OUTPUT 30 when it cannot be).
    renameFlag(draft, x + "veldra.finished", status);
    if (status != 0) CATERR("continuehydro_as");
}

// Goes from the 1-based entry to its element and from there to the element's 1-based mesh nodes.
// It also stores the volume sum in wetVolume, which ASSIGNQ2HYDRONODES later divides by, so it
// must run for an entry before the flows are spread.
void CALCEFFECTVALS(int32_t entry, float head, float& volumeSum, float& level) {
    volumeSum = 0.0f;
    level = 0.0f;
    const CoupledElements& e = ELEMENTS;
    if (entry < 1 || static_cast<size_t>(entry) > e.elementOfNode.size()) return;
    const int32_t j = e.elementOfNode[static_cast<size_t>(entry - 1)];
    if (j < 1 || static_cast<size_t>(j) > e.meshNodes.size() || static_cast<size_t>(j) > e.wetVolume.size()) return;
    float& wet = ELEMENTS.wetVolume[static_cast<size_t>(j - 1)];
    // Cleared first, so that a return without a level leaves 0 and the element receives no
    // discharge from an older sum.
    wet = 0.0f;
    Mesh& m = MESH;
    const std::vector<int32_t>& list = e.meshNodes[static_cast<size_t>(j - 1)];
    // Checks the length of waterLevel only; volume and z must be at least as long.
    auto valid = [&](int32_t k) { return k >= 1 && static_cast<size_t>(k) <= m.waterLevel.size(); };
    double s = 0.0;
    for (int32_t k : list)
        if (valid(k) && m.waterLevel[static_cast<size_t>(k - 1)] > kSeepageNode) s += m.volume[static_cast<size_t>(k - 1)];
    double w = 0.0;
    // Testing the volume rather than the number of wet nodes keeps the division by s defined.
    // Volumes 2 and 6 with levels 10.0 and 10.4 give s = 8 and a level of 2.5 + 7.8 = 10.3.
    if (s > 0.0) {
        for (int32_t k : list) {
            const size_t i = static_cast<size_t>(k - 1);
            if (valid(k) && m.waterLevel[i] > kSeepageNode) w += m.volume[i] * m.waterLevel[i] / s;
        }
    } else {
        if (!SETTINGS.upwardSeepage) return;
        s = 0.0;
        for (int32_t k : list)
            if (valid(k) && m.z[static_cast<size_t>(k - 1)] <= head) s += m.volume[static_cast<size_t>(k - 1)];
        if (!(s > 0.0)) return;
        // Here the ground height stands in for the level. With head 5.0, heights 4.0, 4.8 and 5.2
        // and volumes 1, 3 and 2, the third node is left out: s = 4 and the level is 1.0 + 3.6 =
        // 4.6.
        for (int32_t k : list) {
            const size_t i = static_cast<size_t>(k - 1);
            if (!valid(k) || !(m.z[i] <= head)) continue;
            w += m.volume[i] * m.z[i] / s;
            // The mark is not above kSeepageNode, so a repeated call still treats the node as not
            // wet and can weigh it again with a new head. The next complete READWSPL overwrites
            // it.
            m.waterLevel[i] = kSeepageNode;
        }
    }
    volumeSum = static_cast<float>(s);
    level = static_cast<float>(w);
    wet = static_cast<float>(s);
}

void ASSIGNQ2HYDRONODES(int32_t count, std::span<const float> flows) {
    (void)count;
    Mesh& m = MESH;
    // Nodes that get no share in this turn are written as zero, not with their discharge of the
    // turn before.
    std::fill(m.discharge.begin(), m.discharge.end(), 0.0);
    const CoupledElements& e = ELEMENTS;
    const size_t entries = std::min(e.elementOfNode.size(), flows.size());
    for (size_t n = 0; n < entries; ++n) {
        const int32_t j = e.elementOfNode[n];
        if (j < 1 || static_cast<size_t>(j) > e.meshNodes.size() || static_cast<size_t>(j) > e.wetVolume.size())
            continue;
        const double wet = e.wetVolume[static_cast<size_t>(j - 1)];
        // Zero means that CALCEFFECTVALS found no level for the element; its flow is then not
        // spread, which also avoids a division by zero.
        if (!(wet > 0.0)) continue;
        for (int32_t k : e.meshNodes[static_cast<size_t>(j - 1)]) {
            if (k < 1 || static_cast<size_t>(k) > m.discharge.size()) continue;
            const size_t i = static_cast<size_t>(k - 1);
            // Each share is the node's part of the element's volume. A flow of 0.002 m3/s is 172.8
            // m3/d; volumes 2 and 6 of 8 receive 43.2 and 129.6.
            if (m.waterLevel[i] > -1e35)
                m.discharge[i] = static_cast<double>(flows[n]) * 86400.0 * m.volume[i] / wet;
        }
    }
}

}  // namespace HYDRO_AS
