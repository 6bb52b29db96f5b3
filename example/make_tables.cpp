// Writes the dBase tables of the example project with the engine's own table
// writer: the control data set, the magnifier table and the global parameter
// table of the model "example" below talveron/example/data, and the
// parameter table of its magnifier in the shared database folder
// talveron/database.
//
//   make_example_tables [example folder]     (default: the current folder)
//
// The tables are committed; run this after changing them here.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbopen.h"
#include "fixedtext.h"

namespace {

namespace fs = std::filesystem;

struct Field {
    const char* name;
    char type;
    int width;
    int decimals;
};

// A dBase III table without records: header, field descriptors, header
// terminator and end mark.
std::vector<unsigned char> image(const std::vector<Field>& fields) {
    const int headerLength = 32 * static_cast<int>(fields.size()) + 33;
    int recordLength = 1;
    for (const Field& f : fields) recordLength += f.width;
    std::vector<unsigned char> bytes(static_cast<size_t>(headerLength), 0);
    bytes[0] = 3;
    bytes[8] = static_cast<unsigned char>(headerLength & 0xFF);
    bytes[9] = static_cast<unsigned char>(headerLength >> 8);
    bytes[10] = static_cast<unsigned char>(recordLength & 0xFF);
    bytes[11] = static_cast<unsigned char>(recordLength >> 8);
    for (size_t j = 0; j < fields.size(); ++j) {
        unsigned char* d = bytes.data() + 32 * (j + 1);
        for (size_t c = 0; fields[j].name[c] != '\0' && c < 10; ++c)
            d[c] = static_cast<unsigned char>(fields[j].name[c]);
        d[11] = static_cast<unsigned char>(fields[j].type);
        d[16] = static_cast<unsigned char>(fields[j].width);
        d[17] = static_cast<unsigned char>(fields[j].decimals);
    }
    bytes[static_cast<size_t>(headerLength) - 1] = 13;
    bytes.push_back(26);
    return bytes;
}

// Writes the table; each row holds the field texts (numbers right-aligned,
// texts and dates left-aligned).
bool write(const fs::path& file, const std::vector<Field>& fields,
           const std::vector<std::vector<std::string>>& rows) {
    fs::create_directories(file.parent_path());
    const std::vector<unsigned char> bytes = image(fields);
    int32_t status = 0;
    DBASE::DBOPENI(bytes, static_cast<int32_t>(bytes.size()), file.string(), 0, status);
    for (size_t r = 0; r < rows.size() && status == 0; ++r) {
        std::string text;
        for (size_t k = 0; k < fields.size(); ++k) {
            const std::string value = k < rows[r].size() ? rows[r][k] : "";
            const size_t width = static_cast<size_t>(fields[k].width);
            const std::string cut = value.substr(0, width);
            text += fields[k].type == 'N' ? std::string(width - cut.size(), ' ') + cut
                                          : FIXEDTEXT::fit(cut, width);
        }
        const int32_t mode = rows.size() == 1 ? 0 : r == 0 ? 1 : r + 1 == rows.size() ? 3 : 2;
        DBASE::DBWRITS(mode, text, status);
    }
    if (status != 0) std::fprintf(stderr, "make_example_tables: %s was not written\n", file.string().c_str());
    return status == 0;
}

// The fields of a cell parameter table: the cell key, the coordinates of
// the grid lines, bottom, thickness, conductivity, recharge, head, balance
// class, porosities, storage and comment.
const std::vector<Field> kParameterFields = {
    {"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0},    {"JZ", 'N', 4, 0},   {"MG", 'N', 3, 0},  {"X", 'N', 12, 2},
    {"Y", 'N', 12, 2},   {"ZU", 'N', 8, 2},    {"M1", 'N', 8, 2},   {"KF1", 'N', 6, 2}, {"KE1", 'N', 3, 0},
    {"GWR", 'N', 6, 1},  {"HAN", 'N', 8, 2},   {"BIL1", 'C', 4, 0}, {"NE", 'N', 5, 2},  {"NS", 'N', 5, 2},
    {"S0", 'N', 5, 1},   {"S0EXP", 'N', 3, 0}, {"COM", 'C', 20, 0}};

// The rows of a parameter table of m x n x l cells: one row per grid node,
// by rows, then columns, then layers, the closing column m + 1 and row n + 1
// included (they carry only their coordinates). cell gives the fields from
// ZU on of a cell.
std::vector<std::vector<std::string>> parameterRows(
    const std::string& code, int m, int n, int l, double x0, double y0, double width,
    const std::function<std::vector<std::string>(int is, int jz, int mg)>& cell) {
    std::vector<std::vector<std::string>> rows;
    char number[32];
    for (int jz = 1; jz <= n + 1; ++jz) {
        for (int is = 1; is <= m + 1; ++is) {
            for (int mg = 1; mg <= l; ++mg) {
                std::vector<std::string> row = {code, std::to_string(is), std::to_string(jz),
                                                std::to_string(mg)};
                std::snprintf(number, sizeof number, "%.2f", x0 + width * (is - 1));
                row.push_back(number);
                std::snprintf(number, sizeof number, "%.2f", y0 + width * (jz - 1));
                row.push_back(number);
                if (is <= m && jz <= n) {
                    const std::vector<std::string> values = cell(is, jz, mg);
                    row.insert(row.end(), values.begin(), values.end());
                }
                rows.push_back(row);
            }
        }
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::current_path();
    const fs::path data = root / "talveron" / "example" / "data";
    const fs::path shared = root / "talveron" / "database";
    bool ok = true;

    // The control data set: keyword, switch (blank or "j" active, "n" off,
    // "r" read the keyword's table), date, unit, integer, real, exponent,
    // comment. German and English keywords may be mixed; the input sorts the
    // rows into their processing order and closes them with "#eof".
    const std::vector<Field> control = {{"KEYWORD", 'C', 15, 0}, {"JNR", 'C', 2, 0},     {"DATUM", 'D', 8, 0},
                                        {"UNIT", 'C', 10, 0},    {"INTEGER", 'N', 8, 0}, {"REAL", 'N', 16, 6},
                                        {"EXP", 'N', 4, 0},      {"COM", 'C', 30, 0}};
    ok &= write(data / "example.dbf", control,
                {
                    {"#kf", "r", "", "", "", "", "", "muster"},
                    {"#run", "", "", "", "", "", "", "answer every question"},
                    {"#time-unit", "", "", "calendar", "", "", "", "times as dates"},
                    {"#beginn", "j", "20200101", "", "", "", "", "start of the model"},
                    {"#end", "", "20201231", "", "", "", "", "end of the model"},
                    {"#dtmax", "", "", "", "", "30", "", "largest step: 30 days"},
                    {"#dtimax", "", "", "", "", "1", "", "first steps: 1 day"},
                    {"#zeit", "", "20200701", "", "", "", "", "output time"},
                    {"#save", "", "20201231", "", "", "", "", "save time"},
                    {"#gangli", "", "", "m", "", "", "", "monthly hydrographs"},
                    {"#q-unit", "", "", "m3/d", "", "", "", "flows in m3 per day"},
                    {"#rho-mass", "", "", "kg/m3", "", "", "", "densities in kg/m3"},
                    {"#iterat", "", "", "", "500", "", "", "iteration limit"},
                    {"#epsg", "", "", "", "", "1", "-2", "accuracy 0.01"},
                    {"#couran", "", "", "", "", "0.5", "", "Courant number"},
                    {"#nemin", "", "", "", "", "0.01", "", "smallest porosity"},
                    {"#lokale", "n", "", "", "3", "", "", "switched off"},
                    {"#parame", "r", "", "", "", "", "", "exampar0.dbf, exampar1.dbf"},
                    {"#dimens", "", "", "", "", "", "", "spacing from exampar0.dbf"},
                    {"#lupe", "r", "", "", "", "", "", "examlupe.dbf"},
                    {"#pest-d", "r", "", "", "", "", "", "observation wells"},
                    {"#pebe-d", "r", "", "", "", "", "", "their readings"},
                    {"#rast-d", "r", "", "", "", "", "", "examrast.dbf: boundary nodes"},
                    {"#rabe-d", "r", "", "", "", "", "", "examrabe.dbf: their values"},
                    {"#brunne", "r", "", "", "", "", "", "exambrun.dbf: the well"},
                });

    // The global grid: 20 columns and 20 rows of 100 m, two layers (layer 1
    // on top: 80 to 100 m, layer 2 from 40 to 80 m), its origin in the
    // coordinates of the first grid lines.
    ok &= write(data / "exampar0.dbf", kParameterFields,
                parameterRows("0", 20, 20, 2, 4590000.0, 5710000.0, 100.0, [](int, int, int mg) {
                    return mg == 1
                               ? std::vector<std::string>{"80",  "20",  "1",   "-4", "5",  "95",
                                                          "top", "0.2", "0.1", "1",  "-4", "upper aquifer"}
                               : std::vector<std::string>{"40",  "40",   "5",   "-5", "",   "95",
                                                          "low", "0.15", "0.1", "1",  "-4", "lower aquifer"};
                }));
    // One magnifier: columns and rows 8 to 10 divided 3 x 3, all layers.
    ok &= write(data / "examlupe.dbf",
                {{"KZ", 'C', 1, 0},
                 {"NAME", 'C', 10, 0},
                 {"ITEIL", 'N', 3, 0},
                 {"JTEIL", 'N', 3, 0},
                 {"KTEIL", 'N', 3, 0},
                 {"I1", 'N', 4, 0},
                 {"I2", 'N', 4, 0},
                 {"J1", 'N', 4, 0},
                 {"J2", 'N', 4, 0},
                 {"K1", 'N', 3, 0},
                 {"K2", 'N', 3, 0},
                 {"COM", 'C', 20, 0}},
                {{"1", "well", "3", "3", "", "8", "10", "8", "10", "", "", "around the well"},
                 {"2", "template", "2", "2", "", "1", "1", "1", "1", "", "", "muster"}});
    // The magnifier's own table, kept in the shared database folder: its
    // 9 x 9 cells of 33.3 m, a more permeable centre around the well.
    ok &= write(shared / "exampar1.dbf", kParameterFields,
                parameterRows("1", 9, 9, 2, 4590700.0, 5710700.0, 100.0 / 3.0, [](int is, int jz, int mg) {
                    const bool centre = is >= 4 && is <= 6 && jz >= 4 && jz <= 6;
                    return mg == 1
                               ? std::vector<std::string>{"80",  "20",  "1",   "-4", "5",  "95",
                                                          "top", "0.2", "0.1", "1",  "-4", "upper aquifer"}
                               : std::vector<std::string>{"40",
                                                          "40",
                                                          centre ? "2" : "5",
                                                          centre ? "-4" : "-5",
                                                          "",
                                                          "95",
                                                          "low",
                                                          "0.15",
                                                          "0.1",
                                                          "1",
                                                          "-4",
                                                          centre ? "well zone" : "lower aquifer"};
                }));
    // Two observation wells: one in the main grid, one in the magnifier.
    ok &= write(data / "exampest.dbf",
                {{"NAME_EXT", 'C', 16, 0},
                 {"NAME_INT", 'C', 13, 0},
                 {"X", 'N', 12, 2},
                 {"Y", 'N', 12, 2},
                 {"LUPE", 'C', 2, 0},
                 {"IS", 'N', 4, 0},
                 {"JZ", 'N', 4, 0},
                 {"MG", 'N', 3, 0},
                 {"GWLUK", 'C', 6, 0},
                 {"GWLOK", 'C', 6, 0},
                 {"FIUK", 'C', 6, 0},
                 {"FIOK", 'C', 6, 0},
                 {"GWSTOCK", 'C', 16, 0},
                 {"WEIGHT", 'N', 3, 0},
                 {"GRUPPE1", 'C', 8, 0},
                 {"COM", 'C', 20, 0}},
                {{"GWM 1", "irrelevant", "4590550.00", "5710350.00", "0", "6", "4", "1", "70.0", "95.0",
                  "80.0", "85.0", "upper aquifer", "1", "north", "in the main grid"},
                 {"GWM 2", "irrelevant", "4590750.00", "5710750.00", "1", "2", "2", "2", "40.0", "60.0",
                  "45.0", "50.0", "lower aquifer", "1", "north", "near the well"}});
    // Their readings: dates of 2020, heads in m.
    ok &= write(data / "exampebe.dbf",
                {{"NAME_EXT", 'C', 16, 0},
                 {"DATUM", 'D', 8, 0},
                 {"H", 'N', 8, 2},
                 {"BEW", 'C', 1, 0},
                 {"WICHTUNG", 'N', 5, 2},
                 {"COM", 'C', 20, 0}},
                {{"GWM 1", "20200115", "98.50", "", "1", ""},
                 {"GWM 1", "20200415", "98.20", "", "1", ""},
                 {"GWM 1", "20200715", "97.90", "", "1", ""},
                 {"GWM 1", "20201015", "98.10", "", "1", ""},
                 {"GWM 2", "20200301", "95.00", "", "1", ""},
                 {"GWM 2", "20200601", "94.60", "", "1", ""},
                 {"GWM 2", "20200901", "94.40", "", "2", "after the dry summer"}});

    // The boundary nodes: fixed heads along the western and the eastern
    // edge, a river of 18 elements along row 15 whose bed falls towards the
    // east, and a well screened in both layers of the centre of the
    // magnifier.
    std::vector<std::vector<std::string>> nodes;
    for (int jz = 1; jz <= 20; ++jz) {
        nodes.push_back({"wst", "", "1", std::to_string(jz), "1", "1", "h", "k", "", "", "", "", "", "", "",
                         "", "", "", "west: fixed head"});
        nodes.push_back({"ost", "", "20", std::to_string(jz), "1", "1", "h", "k", "", "", "", "", "", "", "",
                         "", "", "", "east: fixed head"});
    }
    nodes.push_back({"fls", "", "0", "0", "0", "f", "q", "p", "", "", "", "", "", "", "", "", "", "",
                     "the river, its inflow"});
    char bed[16];
    for (int is = 2; is <= 19; ++is) {
        std::snprintf(bed, sizeof bed, "%.2f", 95.0 - 0.05 * (is - 2));
        nodes.push_back({"fls", "", std::to_string(is), "15", "1", "f", "", "k", "", "", "", "", "100", "1",
                         "-5", "1", "500", bed, "river element"});
    }
    nodes.push_back({"brn", "1", "5", "5", "0", "b", "q", "p", "", "", "", "", "", "1", "-4", "0.1", "1", "",
                     "the well, both layers"});
    ok &= write(data / "examrast.dbf",
                {{"NAME", 'C', 12, 0},
                 {"LUPE", 'C', 1, 0},
                 {"IS", 'N', 4, 0},
                 {"JZ", 'N', 4, 0},
                 {"MG", 'N', 3, 0},
                 {"ART", 'C', 1, 0},
                 {"STEU", 'C', 1, 0},
                 {"ZEIT", 'C', 1, 0},
                 {"QMIN", 'N', 10, 3},
                 {"QMAX", 'N', 10, 3},
                 {"HMIN", 'N', 8, 2},
                 {"HMAX", 'N', 8, 2},
                 {"LA", 'N', 8, 2},
                 {"KFK", 'N', 6, 2},
                 {"KEK", 'N', 3, 0},
                 {"D_R", 'N', 6, 2},
                 {"FL", 'N', 8, 2},
                 {"SOHLE", 'N', 8, 2},
                 {"COM", 'C', 24, 0}},
                nodes);
    // Their values: the fixed heads and the river's lateral inflows for the
    // whole run, the river's initial head and inflow, the well's rate.
    std::vector<std::vector<std::string>> values;
    for (int jz = 1; jz <= 20; ++jz) {
        values.push_back({"wst", "", "1", std::to_string(jz), "1", "20200101", "", "", "96.0", "west"});
        values.push_back({"ost", "", "20", std::to_string(jz), "1", "20200101", "", "", "94.0", "east"});
    }
    values.push_back({"fls", "", "", "", "", "20200101", "", "a", "95.5", "initial head of the river"});
    values.push_back({"fls", "", "", "", "", "20200101", "", "q", "8640", "inflow 0.1 m3/s"});
    values.push_back({"fls", "", "", "", "", "20201231", "", "q", "8640", ""});
    for (int is = 2; is <= 19; ++is)
        values.push_back(
            {"fls", "", std::to_string(is), "15", "1", "20200101", "", "", "0", "no lateral inflow"});
    values.push_back({"brn", "1", "5", "5", "", "20200101", "", "q", "-500", "pumping 500 m3/d"});
    values.push_back({"brn", "1", "5", "5", "", "20201231", "", "q", "-500", ""});
    ok &= write(data / "examrabe.dbf",
                {{"NAME", 'C', 12, 0},
                 {"LUPE", 'C', 1, 0},
                 {"IS", 'N', 4, 0},
                 {"JZ", 'N', 4, 0},
                 {"MG", 'N', 3, 0},
                 {"DATUM", 'D', 8, 0},
                 {"NB", 'N', 3, 0},
                 {"HZ", 'C', 1, 0},
                 {"RANDWERT", 'N', 12, 3},
                 {"COM", 'C', 30, 0}},
                values);
    // The well's head point and long name.
    ok &= write(data / "exambrun.dbf",
                {{"NAME", 'C', 12, 0},
                 {"LUPE", 'C', 1, 0},
                 {"IS", 'N', 4, 0},
                 {"JZ", 'N', 4, 0},
                 {"X", 'N', 12, 2},
                 {"Y", 'N', 12, 2},
                 {"NAME_EXT", 'C', 16, 0},
                 {"COM", 'C', 20, 0}},
                {{"brn", "1", "5", "5", "4590850.00", "5710850.00", "Well 1", "centre of the magnifier"}});
    return ok ? 0 : 1;
}
