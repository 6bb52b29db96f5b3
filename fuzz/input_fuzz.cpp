// The whole input road: the bundled example project with its tables damaged
// the way users and other programs damage them, read by the input phase and
// built by the build phase in this process. The input is a list of damages
// of eight bytes each:
//
//   byte 0     the table (the control data set, the project's other tables,
//              the magnifier's parameter table of the shared folder)
//   byte 1     the kind of damage (below)
//   bytes 2-3  a record (little-endian, taken modulo the record count)
//   byte 4     a field (modulo the field count)
//   bytes 5-7  the damage's own values
//
// An input of 8 n + 1 bytes begins with the project (its byte modulo 3):
// 0 the example, 1 the whole-run case "transport-column" (transport,
// dispersivity, retardation, boundary concentrations), 2 the case
// "steady-zones" (a steady model of several kf zones); other inputs damage
// the example.
//
// Kinds: a record count, header length or record length off by a little or
// by much; a field's type letter or width; a numeric text of the field
// (extremes, the no-value mark, texts that are no numbers); a date (days
// that do not exist, blanks, the year 0); a record copied over another (a
// cell or keyword twice); the largest value the field's width holds; a
// deletion flag; one byte of the file; the file cut short; a switch or
// keyword text.
//
// Properties: no sanitizer report and no hang (libFuzzer's timeout); no
// table of the project is changed by the run; a run that the input phase
// accepts builds a model whose arrays hold finite numbers only, or is
// refused by the build phase with its message.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "fuzz_support.h"
#include "foundation/register/messstellen.h"
#include "engine/modelbuild/subbld.h"
#include "engine/input/subinp.h"
#include "foundation/base/subsystem.h"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A project the input damages: its folder, its tables by their path
// relative to it (the control data set, talveron/<model>/data/<model>.dbf,
// first: it takes byte value 0) and their pristine bytes.
struct Project {
    fs::path root;
    std::vector<fs::path> names;
    std::map<fs::path, std::string> pristine;
};

Project projectAt(const fs::path& root) {
    Project p;
    p.root = root;
    for (const auto& item : fs::recursive_directory_iterator(root / "talveron"))
        if (item.is_regular_file() && item.path().extension() == ".dbf")
            p.names.push_back(fs::relative(item.path(), root));
    std::sort(p.names.begin(), p.names.end());
    std::stable_partition(p.names.begin(), p.names.end(), [](const fs::path& name) {
        return name.parent_path().filename() == "data" &&
               name.stem() == name.parent_path().parent_path().filename();
    });
    for (const fs::path& name : p.names) p.pristine[name] = readBytes(root / name);
    return p;
}

const Project& project(size_t which) {
    static const std::array<Project, 3> projects = {
        projectAt(EXAMPLE_PROJECT), projectAt(fs::path(REGRESSION_CASES) / "transport-column"),
        projectAt(fs::path(REGRESSION_CASES) / "steady-zones")};
    return projects[which % projects.size()];
}

uint32_t get16(const std::string& b, size_t at) {
    return at + 1 < b.size() ? static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8) : 0;
}
uint32_t get32(const std::string& b, size_t at) {
    return get16(b, at) | (get16(b, at + 2) << 16);
}
void put16(std::string& b, size_t at, uint32_t v) {
    if (at + 1 >= b.size()) return;
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A field as the pristine header describes it.
struct FieldSpan {
    size_t descriptor = 0;  // offset of its descriptor
    size_t offset = 0;      // within a record, after the deletion flag
    size_t width = 0;
    char type = 'C';
};

std::vector<FieldSpan> fieldsOf(const std::string& b) {
    std::vector<FieldSpan> fields;
    size_t offset = 1;
    for (size_t d = 32; d + 32 <= b.size() && b[d] != '\r'; d += 32) {
        FieldSpan f;
        f.descriptor = d;
        f.offset = offset;
        f.width = static_cast<unsigned char>(b[d + 16]);
        f.type = b[d + 11];
        offset += f.width;
        fields.push_back(f);
    }
    return fields;
}

constexpr std::array<const char*, 20> kNumbers = {
    "1.0E+38", "-1.0E+38", "1E30", "-1E30", "nan", "inf", "-0", "0", "1.5D3", "1e-300",
    "999999999999", "-999999999", "***", "", "x.yz", "1.0E", "2147483648", "-2147483649", "0.0000001", "1e+999"};
constexpr std::array<const char*, 12> kDates = {"20200231", "20201301", "20200000", "00000000", "99991231",
                                                "",         "2020 101", "19000101", "20191231", "20190101",
                                                "2020011",  "abcdefgh"};
constexpr std::array<const char*, 16> kTexts = {"#end", "#begin", "#epsg", "#iterat", "#run", "r",  "j", "x",
                                                "muster", "0",    "1",     "h",       "q",    "#zzz", "n", " "};

// Writes the text into the field of the record: numbers right-aligned,
// others left-aligned, cut to the width.
void setField(std::string& b, const FieldSpan& f, size_t record, std::string text) {
    const size_t h = get16(b, 8), l = get16(b, 10);
    if (text.size() > f.width) text.resize(f.width);
    const std::string pad(f.width - text.size(), ' ');
    const std::string value = f.type == 'N' || f.type == 'F' ? pad + text : text + pad;
    const size_t at = h + record * l + f.offset;
    if (at + value.size() <= b.size()) b.replace(at, value.size(), value);
}

// Applies one damage to the table's bytes. Damages of the header come one
// per table and input, so that two of them do not cancel each other into a
// table that no reader could tell from a sound one.
void damage(std::string& b, const uint8_t* op, bool& headerDamaged) {
    const std::vector<FieldSpan> fields = fieldsOf(b);
    const uint32_t records = std::max<uint32_t>(get32(b, 4), 1);
    const size_t record = static_cast<size_t>(op[2] | (op[3] << 8)) % records;
    const FieldSpan* field = fields.empty() ? nullptr : &fields[op[4] % fields.size()];
    const uint8_t v0 = op[5], v1 = op[6], v2 = op[7];
    const auto signedSmall = [](uint8_t v) { return static_cast<int32_t>(static_cast<int8_t>(v)); };
    const uint8_t kind = op[1] % 13;
    const bool header = kind <= 4;
    if (header && headerDamaged) return;
    if (header) headerDamaged = true;
    switch (kind) {
        case 0:  // record count
            put32(b, 4, v2 & 1 ? get32(b, 4) + static_cast<uint32_t>(signedSmall(v0)) : (v0 | (v1 << 8) | (v2 << 24)));
            break;
        case 1:  // header length
            put16(b, 8, get16(b, 8) + static_cast<uint32_t>(signedSmall(v0)));
            break;
        case 2:  // record length
            put16(b, 10, v1 & 1 ? get16(b, 10) + static_cast<uint32_t>(signedSmall(v0)) : (v0 | (v1 << 8)));
            break;
        case 3:  // field type letter
            if (field) b[field->descriptor + 11] = "CNDLFM0\x80"[v0 % 8];
            break;
        case 4:  // field width
            if (field) b[field->descriptor + 16] = static_cast<char>(v1 & 1 ? field->width + signedSmall(v0) : v0);
            break;
        case 5:  // numeric text
            if (field) setField(b, *field, record, kNumbers[v0 % kNumbers.size()]);
            break;
        case 6:  // date
            if (field) setField(b, *field, record, kDates[v0 % kDates.size()]);
            break;
        case 7: {  // a record copied over another
            const size_t h = get16(b, 8), l = get16(b, 10);
            const size_t other = (v0 | (v1 << 8)) % records;
            if (h + (std::max(record, other) + 1) * l <= b.size())
                b.replace(h + other * l, l, b.substr(h + record * l, l));
            break;
        }
        case 8:  // the largest value the width holds, or its negative
            if (field) setField(b, *field, record, (v0 & 1 ? "-" : "") + std::string(field->width, '9'));
            break;
        case 9: {  // deletion flag
            const size_t at = get16(b, 8) + record * get16(b, 10);
            if (at < b.size()) b[at] = " *x\0\r1"[v0 % 6];
            break;
        }
        case 10:  // one byte
            if (!b.empty()) b[(v0 | (v1 << 8) | (static_cast<size_t>(v2) << 16)) % b.size()] = static_cast<char>(v2);
            break;
        case 11:  // cut short
            b.resize(b.size() * (v0 % 64) / 64);
            break;
        default:  // a switch or keyword text
            if (field) setField(b, *field, record, kTexts[v0 % kTexts.size()]);
            break;
    }
}

// Every module that the input and build phases fill, back at its start.
// The service hooks stay empty: the build writes no initial output here.
void resetPhases() {
    SUBSYSTEM::resetAll();
    MEMORYMOD::configure(MEMORYMOD::kEngineCapacities);
    MESSSTELLEN::reset();
}

// Every real array of the store holds finite numbers.
bool finiteArrays() {
    const MEMORYMOD::Store& store = MEMORYMOD::store();
    for (int32_t k = 1; k <= store.entryCount && static_cast<size_t>(k) < store.entries.size(); ++k) {
        const MEMORYMOD::CatalogueEntry& e = store.entries[static_cast<size_t>(k)];
        if (e.isFree()) continue;
        const int64_t n = e.elementCount();
        if (n <= 0) continue;
        int32_t status = 0;
        if (e.typeCode() == MEMORYMOD::kReal && e.elementLength() == 4) {
            std::vector<float> v(static_cast<size_t>(n));
            MEMRDR(k, v, status);
            if (status == 0 && !std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); })) {
                std::fprintf(stderr, "array %s holds a number that is not finite\n", e.nameText().c_str());
                return false;
            }
        } else if (e.typeCode() == MEMORYMOD::kDouble && e.elementLength() == 8) {
            std::vector<double> v(static_cast<size_t>(n));
            MEMRDD(k, v, status);
            if (status == 0 && !std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); })) {
                std::fprintf(stderr, "array %s holds a number that is not finite\n", e.nameText().c_str());
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t which = 0;
    if (size % 8 == 1) {
        which = data[0];
        ++data;
        --size;
    }
    const Project& source = project(which);
    // At most 16 damages; the rest of a longer input is not looked at.
    size = std::min<size_t>(size, 16 * 8);
    FUZZ::beginInput(false);
    resetPhases();
    const fs::path project = FUZZ::folder();
    // The logical-name table in the project folder, the installation
    // configuration in the installation folder above it.
    fs::copy_file(source.root / "filname", project / "filname");
    fs::copy_file(source.root / "talveron.cfg", FUZZ::installation() / "talveron.cfg",
                  fs::copy_options::overwrite_existing);

    std::map<fs::path, std::string> tables = source.pristine;
    std::vector<bool> headerDamaged(source.names.size(), false);
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const size_t t = data[at] % source.names.size();
        bool damaged = headerDamaged[t];
        damage(tables[source.names[t]], data + at, damaged);
        headerDamaged[t] = damaged;
    }
    for (const auto& [name, bytes] : tables) {
        fs::create_directories((project / name).parent_path());
        FUZZ::writeFile(project / name, bytes);
    }

    GEOREG();  // the model name from the logical-name table
    int32_t words = 0;
    int32_t status = 0;
    AREAOD(64, words, status);
    if (status == 0) MEMOPN(words, status);
    FUZZ_CHECK(status == 0);
    SUBINP(status);
    const int32_t input = status;
    if (status == 0) {
        SUBBLD(status);
        if (status == 0) FUZZ_CHECK(finiteArrays());
    }
    // VELDRA_FUZZ_TELL set: how far each input came (to see what a corpus
    // reaches).
    if (std::getenv("VELDRA_FUZZ_TELL") != nullptr)
        std::fprintf(stderr, "input phase %d, build phase %d\n", input, input == 0 ? status : -1);
    for (const auto& [name, bytes] : tables) FUZZ_CHECK(readBytes(project / name) == bytes);
    int32_t closing = 0;
    MEMCLS(closing);
    AREAREL(closing);
    DBASE::reset();
    return 0;
}
