/*
 * Builds the input files of a model project: dBase tables, the file-name table and the
 * installation configuration. The field lists define each table's layout by position, and
 * writeTable turns rows of texts into fixed-width records in that same order. writeParameterTable
 * feeds it by computing one row per grid node on demand, so the whole grid is never held in
 * memory. Failures while writing come back as false, whereas copyProjectFiles throws.
 */
#include "example_project.h"

#include <cstdio>
#include <fstream>

#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"

namespace EXAMPLEPROJECT {

namespace {

// A dBase III table without records.
std::vector<unsigned char> image(const std::vector<Field>& fields) {
    // Keeps the order of fields, which writeTable relies on when it joins the values of a record
    // by position.
    std::vector<DBASE::ImageField> described;
    for (const Field& f : fields) described.push_back({f.name, f.type, f.width, f.decimals});
    return DBASE::tableImage(described);
}

// Fixed notation with rounding to the given decimals: 2.5 with 2 decimals gives "2.50". A text
// longer than 47 characters would be cut by the buffer.
std::string number(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A value, or blank for 0.
std::string numberOrBlank(double value, int decimals) {
    return value == 0.0 ? std::string() : number(value, decimals);
}

}  // namespace

// Each record is one text of the summed field widths, without separators, so every value must fill
// its field exactly or all later fields shift.
bool writeTable(const fs::path& file, const std::vector<Field>& fields, size_t count,
                const std::function<void(size_t r, Row& row)>& row) {
    std::error_code ec;
    // The error code keeps this from throwing and is not examined; the result depends on the
    // writing below. A bare file name has an empty parent path and needs no folder.
    fs::create_directories(file.parent_path(), ec);
    const std::vector<unsigned char> bytes = image(fields);
    int32_t status = 0;
    if (count == 0) {
        // A table without records is its image alone: the writer would
        // stay open waiting for a first record and write nothing.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so a late write error is already in the stream state
        // when it is tested.
        out.close();
        if (!out) std::fprintf(stderr, "%s was not written\n", file.string().c_str());
        return static_cast<bool>(out);
    }
    DBASE::DBOPENI(bytes, static_cast<int32_t>(bytes.size()), file.string(), 0, status);
    Row values;
    std::string text;
    for (size_t r = 0; r < count && status == 0; ++r) {
        // The same row is reused for every record; clearing it lets a callback append its values
        // without leftovers from the previous record.
        values.clear();
        row(r, values);
        text.clear();
        for (size_t k = 0; k < fields.size(); ++k) {
            const std::string_view value = k < values.size() ? std::string_view(values[k]) : std::string_view();
            const size_t width = static_cast<size_t>(fields[k].width);
            // The cut keeps the leading characters, and it also keeps width - cut.size() below
            // from wrapping around, both being unsigned.
            const std::string_view cut = value.substr(0, width);
            // Blanks go before a number and after anything else: "7" in a width of 4 becomes "
            // 7" for type N and "7   " for type C.
            if (fields[k].type == 'N') text.append(width - cut.size(), ' ');
            text += cut;
            if (fields[k].type != 'N') text.append(width - cut.size(), ' ');
        }
        // The mode tells the writer where the record stands: 0 for a sole record, 1 for the first,
        // 2 for those between, 3 for the last. Three records give 1, 2, 3.
        const int32_t mode = count == 1 ? 0 : r == 0 ? 1 : r + 1 == count ? 3 : 2;
        DBASE::DBWRITS(mode, text, status);
    }
    if (status != 0) std::fprintf(stderr, "%s was not written\n", file.string().c_str());
    return status == 0;
}

bool writeTable(const fs::path& file, const std::vector<Field>& fields, const std::vector<Row>& rows) {
    return writeTable(file, fields, rows.size(), [&](size_t r, Row& row) { row = rows[r]; });
}

// Six key and coordinate fields, then twelve cell values. writeParameterTable fills them by
// position, so a change of order here must be made there too.
const std::vector<Field>& parameterFields() {
    static const std::vector<Field> fields = {
        {"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0},    {"JZ", 'N', 4, 0},   {"MG", 'N', 3, 0},  {"X", 'N', 12, 2},
        {"Y", 'N', 12, 2},   {"ZU", 'N', 8, 2},    {"M1", 'N', 8, 2},   {"KF1", 'N', 6, 2}, {"KE1", 'N', 3, 0},
        {"GWR", 'N', 6, 1},  {"HAN", 'N', 8, 2},   {"BIL1", 'C', 4, 0}, {"NE", 'N', 5, 2},  {"NS", 'N', 5, 2},
        {"S0", 'N', 5, 1},   {"S0EXP", 'N', 3, 0}, {"COM", 'C', 20, 0}};
    return fields;
}

const std::vector<Field>& controlFields() {
    static const std::vector<Field> fields = {{"KEYWORD", 'C', 15, 0}, {"JNR", 'C', 2, 0},     {"DATUM", 'D', 8, 0},
                                              {"UNIT", 'C', 10, 0},    {"INTEGER", 'N', 8, 0}, {"REAL", 'N', 16, 6},
                                              {"EXP", 'N', 4, 0},      {"COM", 'C', 30, 0}};
    return fields;
}

const std::vector<Field>& observationWellFields() {
    static const std::vector<Field> fields = {
        {"NAME_EXT", 'C', 16, 0}, {"NAME_INT", 'C', 13, 0}, {"X", 'N', 12, 2},      {"Y", 'N', 12, 2},
        {"LUPE", 'C', 2, 0},      {"IS", 'N', 4, 0},        {"JZ", 'N', 4, 0},      {"MG", 'N', 3, 0},
        {"GWLUK", 'C', 6, 0},     {"GWLOK", 'C', 6, 0},     {"FIUK", 'C', 6, 0},    {"FIOK", 'C', 6, 0},
        {"GWSTOCK", 'C', 16, 0},  {"WEIGHT", 'N', 3, 0},    {"GRUPPE1", 'C', 8, 0}, {"COM", 'C', 20, 0}};
    return fields;
}

const std::vector<Field>& readingFields() {
    static const std::vector<Field> fields = {{"NAME_EXT", 'C', 16, 0}, {"DATUM", 'D', 8, 0}, {"H", 'N', 8, 2},
                                              {"BEW", 'C', 1, 0},       {"WICHTUNG", 'N', 5, 2}, {"COM", 'C', 20, 0}};
    return fields;
}

const std::vector<Field>& boundaryNodeFields() {
    static const std::vector<Field> fields = {
        {"NAME", 'C', 12, 0}, {"LUPE", 'C', 1, 0},  {"IS", 'N', 4, 0},    {"JZ", 'N', 4, 0},   {"MG", 'N', 3, 0},
        {"ART", 'C', 1, 0},   {"STEU", 'C', 1, 0},  {"ZEIT", 'C', 1, 0},  {"QMIN", 'N', 10, 3}, {"QMAX", 'N', 10, 3},
        {"HMIN", 'N', 8, 2},  {"HMAX", 'N', 8, 2},  {"LA", 'N', 8, 2},    {"KFK", 'N', 6, 2},  {"KEK", 'N', 3, 0},
        {"D_R", 'N', 6, 2},   {"FL", 'N', 8, 2},    {"SOHLE", 'N', 8, 2}, {"COM", 'C', 24, 0}};
    return fields;
}

const std::vector<Field>& boundaryValueFields() {
    static const std::vector<Field> fields = {{"NAME", 'C', 12, 0}, {"LUPE", 'C', 1, 0},      {"IS", 'N', 4, 0},
                                              {"JZ", 'N', 4, 0},    {"MG", 'N', 3, 0},        {"DATUM", 'D', 8, 0},
                                              {"NB", 'N', 3, 0},    {"HZ", 'C', 1, 0},        {"RANDWERT", 'N', 12, 3},
                                              {"COM", 'C', 30, 0}};
    return fields;
}

// Returned by value, not as a shared static list, because the widths differ from call to call.
std::vector<Field> magnifierFields(int nameWidth, int factorWidth) {
    return {{"KZ", 'C', 1, 0},           {"NAME", 'C', nameWidth, 0},   {"ITEIL", 'N', factorWidth, 0},
            {"JTEIL", 'N', factorWidth, 0}, {"KTEIL", 'N', factorWidth, 0}, {"I1", 'N', 4, 0},
            {"I2", 'N', 4, 0},           {"J1", 'N', 4, 0},             {"J2", 'N', 4, 0},
            {"K1", 'N', 3, 0},           {"K2", 'N', 3, 0},             {"COM", 'C', 20, 0}};
}

bool writeParameterTable(const fs::path& file, const std::string& code, int m, int n, int l, double x0,
                         double y0, double width, const std::function<Cell(int is, int jz, int mg)>& cell) {
    const size_t layers = static_cast<size_t>(l);
    const size_t columns = static_cast<size_t>(m) + 1;
    // Widened to size_t before multiplying, so a large grid does not overflow int. A grid of m =
    // 2, n = 1, l = 2 gives 2 * 3 * 2 = 12 records.
    const size_t count = (static_cast<size_t>(n) + 1) * columns * layers;
    return writeTable(file, parameterFields(), count, [&](size_t r, Row& row) {
        // Splits the record number with the layer running fastest, then the column, then the row.
        // With 2 layers and 3 columns, r = 7 gives mg = 2, is = 1, jz = 2.
        const int mg = static_cast<int>(r % layers) + 1;
        const int is = static_cast<int>(r / layers % columns) + 1;
        const int jz = static_cast<int>(r / layers / columns) + 1;
        row = {code, std::to_string(is), std::to_string(jz), std::to_string(mg), number(x0 + width * (is - 1), 2),
               number(y0 + width * (jz - 1), 2)};
        // Nodes of the closing column and row end here, so cell is never called outside 1..m and
        // 1..n; writeTable blanks their remaining fields.
        if (is > m || jz > n) return;
        const Cell c = cell(is, jz, mg);
        // Only a recharge of 0 is left blank; other zero values are written as numbers.
        row.insert(row.end(), {number(c.bottom, 2), number(c.thickness, 2), number(c.kf, 2),
                               std::to_string(c.kfExponent), numberOrBlank(c.recharge, 1), number(c.head, 2),
                               c.balance, number(c.ne, 2), number(c.ns, 2), number(c.s0, 1),
                               std::to_string(c.s0Exponent), c.comment});
    });
}

bool writeProjectFiles(const fs::path& project, const std::string& model, int memoryMegabytes) {
    std::error_code ec;
    fs::create_directories(project, ec);
    std::ofstream names(project / "filname", std::ios::binary);
    // The folders are only named here; apart from the project folder none is created.
    names << "geodbs   ./talveron/" << model << "/data/   path(./talveron/database/)\n"
          << "geoout   ./result         sp(1)\n"
          << "geosav   ./save\n"
          << "geotmp   ./tmp\n"
          << "catpro   ./protokol.txt\n"
          << "memory   " << memoryMegabytes << "\n";
    std::ofstream settings(project / "talveron.cfg", std::ios::binary);
    settings << "Talveron installation configuration\n/\n-\n-\n-\n-\n-\n-\nno\n-\nno\n-\n-\n2\nenglish\nyes\n";
    // Both streams are closed before the test so that flush errors count. A file that could not be
    // opened also gives false, since its stream has already failed.
    names.close();
    settings.close();
    return names.good() && settings.good();
}

void copyProjectFiles(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    // All three items must exist in the source, and files already present in the target are not
    // overwritten: either case throws a filesystem error.
    for (const char* item : {"filname", "talveron.cfg", "talveron"})
        fs::copy(from / item, to / item, fs::copy_options::recursive);
    const fs::path settings = fs::path("isoline") / "isoline.cfg";
    // These settings are optional, so their absence is no error.
    if (fs::exists(from / settings)) {
        fs::create_directories(to / "isoline");
        fs::copy_file(from / settings, to / settings);
    }
}

}  // namespace EXAMPLEPROJECT
