// A stand-in for PHREEQC and the command file of the coupling, for the
// tests of the geochemistry exchange. Started in the output folder with no
// arguments (as the command file "phreeqc"), or as PHREEQC itself in the
// folder "result" with the names of its input, output and database (the
// files below are then those of the folder it runs in), it does what the
// environment variable STANDIN_MODE asks:
//
//   (unset)      the table coupling: reads result/phreeqc.inp the way
//                PHREEQC reads its input (SOLUTION blocks with their pe,
//                pH and element lines, SELECTED_OUTPUT with its -file name
//                and its -totals and -molalities lists) and writes the
//                selected output in PHREEQC's plain layout (12-character
//                columns, each followed by a tab): the solution ordinal of
//                the batch, the solution number, pe, pH, the totals and the
//                molalities. The reaction is fixed: pe becomes 4, pH rises
//                by 0.5, every total is half of what the input gave, every
//                molality a quarter of it. The input's values are read in
//                the unit of its "units" line: "ug/l" or "mg/l" of the
//                element whose molar mass STANDIN_MASS_<NAME> gives,
//                "mmol/kgw", or mol/kgw.
//   exit         as above, then ends with exit status 3.
//   nothing      reads and writes nothing and ends normally.
//   warn, error  as above, and a log "result/phreeqc.log" with a warning
//                line, or with a line that names an error.
//   wrongindex   as above, but every solution number is off by 1000.
//   garbled      as above, but the pe of every solution is stars, as a
//                number too wide for its field.
//   quoted       as above in PHREEQC's quoted layout: the ordinal in 5
//                characters, headings in double quotes ("     pe" and
//                "     ph" in 9 characters, the totals right-adjusted and the
//                molalities left-adjusted in 12), the values under them.
//   exchange     the file exchange: reads result/transport.out and writes
//                result/transport.in with every concentration doubled.
//   farvolume    as exchange, with one more record for volume 999999.
//   garbledexchange  as exchange, with letters for every value.
//   shortexchange    as exchange, every record cut before its values.
//
// Every run appends its mode to result/standin.runs, so that the tests can
// count the runs.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

struct Solution {
    int number = 0;
    double pe = 4.0, ph = 7.0;
    std::map<std::string, double> values;  // lower-case element name -> input value
};

double molarMass(const std::string& element) {
    std::string key = "STANDIN_MASS_" + element;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* v = std::getenv(key.c_str());
    return v != nullptr ? std::atof(v) : 0.0;
}

std::string g_units;
// The folder of the coupling's files, and the input file.
std::string g_folder = "result/";
std::string g_input = "result/phreeqc.inp";

// mol/kgw of an input value in the input's unit.
double moles(const std::string& element, double value) {
    const double m = molarMass(element);
    if (g_units == "ug/l" && m > 0.0) return value / (1.0e6 * m);
    if (g_units == "mg/l" && m > 0.0) return value / (1.0e3 * m);
    if (g_units == "mmol/kgw" || g_units == "mmol/l") return value / 1000.0;
    return value;
}

int table(const std::string& mode) {
    if (mode == "nothing") return 0;
    std::ifstream in(g_input);
    if (!in) return 2;
    std::vector<Solution> solutions;
    std::string file;
    std::vector<std::string> totals, molalities;
    bool inSolution = false;
    for (std::string line; std::getline(in, line);) {
        const std::string t = trim(line);
        const std::vector<std::string> w = words(lower(t));
        if (w.empty()) continue;
        if (w[0] == "solution") {
            Solution s;
            s.number = w.size() > 1 ? std::atoi(w[1].c_str()) : 0;
            solutions.push_back(s);
            inSolution = true;
            continue;
        }
        if (w[0] == "selected_output" || w[0] == "end" || w[0] == "print") {
            inSolution = false;
            continue;
        }
        if (w[0] == "-file" && w.size() > 1) file = words(t)[1];
        if (w[0] == "-totals") totals.assign(w.begin() + 1, w.end());
        if (w[0] == "-molalities") molalities.assign(w.begin() + 1, w.end());
        if (!inSolution || solutions.empty() || w.size() < 2) continue;
        Solution& s = solutions.back();
        const double v = std::atof(w[1].c_str());
        if (w[0] == "units") g_units = w[1];
        else if (w[0] == "pe") s.pe = v;
        else if (w[0] == "ph") s.ph = v;
        else if (w[0] != "density" && w[0] != "units" && w[0] != "temp" && w[0][0] != '-') s.values[w[0]] = v;
    }
    if (file.empty()) return 0;
    std::ofstream out(g_folder + file);
    if (mode == "quoted") {
        auto text = [&](const char* format, auto v) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, format, v);
            out << buffer;
        };
        out << " soln\"  index\"\"     pe\"\"     pH\"";
        for (const auto& e : totals) text("\"%10s\"", e.c_str());
        for (const auto& m : molalities) text("\"m_%-8s\"", m.c_str());
        out << "\n";
        int ordinal = 0;
        for (const Solution& s : solutions) {
            text("%5d", ++ordinal);
            text("%9d", s.number);
            text("%9.3f", 4.0);
            text("%9.3f", s.ph + 0.5);
            for (const auto& e : totals) {
                const auto f = s.values.find(lower(e));
                text("%12.4e", f == s.values.end() ? 0.0 : 0.5 * moles(lower(e), f->second));
            }
            for (const auto& m : molalities) {
                std::string element = lower(m);
                while (!element.empty() && !std::isalpha(static_cast<unsigned char>(element.back()))) element.pop_back();
                const auto f = s.values.find(element);
                text("%12.4e", f == s.values.end() ? 0.0 : 0.25 * moles(element, f->second));
            }
            out << "\n";
        }
        return 0;
    }
    auto column = [&](const std::string& text) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%12s\t", text.c_str());
        out << buffer;
    };
    auto number = [&](double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%12.4e\t", v);
        out << buffer;
    };
    auto integer = [&](int v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%12d\t", v);
        out << buffer;
    };
    column("soln");
    column("sim");
    column("pe");
    column("pH");
    for (const auto& e : totals) column(e);
    for (const auto& m : molalities) column("m_" + m);
    out << "\n";
    int ordinal = 0;
    for (const Solution& s : solutions) {
        ++ordinal;
        integer(ordinal);
        integer(mode == "wrongindex" ? s.number + 1000 : s.number);
        if (mode == "garbled")
            column("************");
        else
            number(4.0);
        number(s.ph + 0.5);
        for (const auto& e : totals) {
            const auto f = s.values.find(lower(e));
            number(f == s.values.end() ? 0.0 : 0.5 * moles(lower(e), f->second));
        }
        for (const auto& m : molalities) {
            std::string element = lower(m);
            while (!element.empty() && !std::isalpha(static_cast<unsigned char>(element.back()))) element.pop_back();
            const auto f = s.values.find(element);
            number(f == s.values.end() ? 0.0 : 0.25 * moles(element, f->second));
        }
        out << "\n";
    }
    return 0;
}

int exchange(bool far, bool garbled, bool cut) {
    std::ifstream in(g_folder + "transport.out");
    if (!in) return 2;
    std::ofstream out(g_folder + "transport.in");
    std::string line;
    std::getline(in, line);
    out << line << "\n";
    while (std::getline(in, line)) {
        if (line.size() < 50) continue;
        std::string record = line.substr(0, 50);
        for (size_t at = 50; at + 20 <= line.size(); at += 20) {
            char buffer[64];
            if (garbled)
                std::snprintf(buffer, sizeof buffer, "%20s", "xxxxxxxxxxxxxxxxxxxx");
            else
                std::snprintf(buffer, sizeof buffer, "%20.13E", 2.0 * std::atof(line.substr(at, 20).c_str()));
            record += buffer;
        }
        out << (cut ? record.substr(0, 50) : record) << "\n";
    }
    if (far) out << "    999999    0    1    1    1 1.0000000000000E+00 1.0000000000000E+00\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        g_folder.clear();
        g_input = argv[1];
    }
    const char* m = std::getenv("STANDIN_MODE");
    const std::string mode = m != nullptr ? m : "";
    std::ofstream(g_folder + "standin.runs", std::ios::app) << (mode.empty() ? "table" : mode) << "\n";
    if (mode == "exchange" || mode == "farvolume" || mode == "garbledexchange" || mode == "shortexchange")
        return exchange(mode == "farvolume", mode == "garbledexchange", mode == "shortexchange");
    const int status = table(mode);
    if (mode == "warn") std::ofstream(g_folder + "phreeqc.log") << "WARNING: a warning of the stand-in\n";
    if (mode == "error") std::ofstream(g_folder + "phreeqc.log") << "\n  ERROR: an error of the stand-in\n";
    if (mode == "exit") return 3;
    return status;
}
