/*
 * Converts a project's dBase tables to a layout with two-digit refinement numbers, in a folder
 * beside the old one whose name has ".99" added. CO31TO99 collects and checks the table names
 * first, then asks newTableOf for each table's new name and whether its records change. Tables
 * that change are read whole, rebuilt in memory by convertTable and written in one go; the others
 * go through CO31COPY. In the old names and fields a code is a single character, and codeNumber
 * turns it into its number for both.
 */
#include "co31to99.h"

#include <cerrno>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/measured_tools.h"
#include "foundation/base/safefile.h"
#include "toolbox/util/tlv_filecopy.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/routine.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

// The position in this string is the number: "0" to "9" give 0 to 9, "a" gives 10 and "v" 31.
// Capital letters are not in it and count as no code.
constexpr std::string_view kCodes = "0123456789abcdefghijklmnopqrstuv";
constexpr size_t kMaxTables = 511;
constexpr size_t kMaxName = 16;

// The number of a code character (a blank the main grid), -1 for none.
int32_t codeNumber(char c) {
    if (c == ' ') return 0;
    const size_t at = kCodes.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

// Padded with a blank for the fields of a record: 5 gives " 5", 10 gives "10". Holds for 0 to 99.
std::string twoDigits(int32_t k) {
    return std::string(1, k < 10 ? ' ' : static_cast<char>('0' + k / 10)) + static_cast<char>('0' + k % 10);
}

// Padded with a zero, unlike twoDigits, since it is part of a file name: 5 gives "d05", 31 gives
// "d31". Number 0 keeps the plain "dbf".
std::string extension(int32_t k) {
    if (k == 0) return "dbf";
    return std::string("d") + static_cast<char>('0' + k / 10) + static_cast<char>('0' + k % 10);
}

// Lowest byte first, whatever the machine's own order: the bytes 41 01 (hexadecimal) read as
// 0x0141, or 321. The caller has to make sure that the bytes lie inside the string.
uint32_t get(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(k)]);
    return v;
}

void put(std::string& b, size_t at, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) b[at + static_cast<size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

}  // namespace

// Takes the name without prefix and extension. With the prefix "abcd", "par5" becomes
// "abcdpara.d05" and is converted, "rh1a" becomes "abcdrh1.d10" and is copied; a name that fits no
// group keeps its name and is copied.
NewTable newTableOf(const std::string& prefix, const std::string& base) {
    // The table names, blank-separated.
    static constexpr std::string_view kFixed =
        "asci brun lupe gewa gmas grup gwf parz pest rabe rand rast rexp rtmb rtms schl stoe terr zone";
    for (size_t at = 0; at < kFixed.size();) {
        const size_t end = std::min(kFixed.find(' ', at), kFixed.size());
        if (kFixed.substr(at, end - at) == base) return {prefix + base + ".dbf", true, base == "pest"};
        at = end + 1;
    }
    auto coded = [&](std::string_view group, int32_t& k) {
        // Exactly one character may follow the group. A blank is refused although codeNumber reads
        // it as 0, because here it would come from a file name.
        if (base.size() != group.size() + 1 || base.compare(0, group.size(), group) != 0) return false;
        k = codeNumber(base.back());
        return k >= 0 && base.back() != ' ';
    };
    int32_t k = 0;
    if (coded("par", k)) return {prefix + "para." + extension(k), true, false};
    if (coded("anf", k)) return {prefix + "anfa." + extension(k), true, false};
    if (coded("lea", k)) return {prefix + "leak." + extension(k), false, false};
    static const char* const kOther[] = {"ne",  "ns",  "rh1", "rh2", "rh3", "rh4", "rh5", "rh6", "rh7", "rh8", "rh9",
                                         "rha", "rhb", "rhc", "rhd", "rhe", "rhf", "s0",  "stx", "sty", "stz"};
    for (const char* o : kOther)
        if (coded(o, k)) return {prefix + o + "." + extension(k), false, false};
    return {prefix + base + ".dbf", false, false};
}

// Returns false for a table whose structure or codes do not fit. By then converted may hold the
// header and some records, so it is of use only after true.
bool convertTable(const std::string& old, std::string& converted) {
    if (old.size() < 33) return false;
    const size_t H = get(old, 8, 2), L = get(old, 10, 2);
    const uint64_t N = get(old, 4, 4);
    // The order of the tests matters: L is known to be at least 1 before the division, and H to
    // lie inside the file before the subtraction. Dividing instead of multiplying N by L avoids an
    // overflow, and the test guarantees that each record read below lies wholly inside old.
    if (H < 33 || L < 1 || H > old.size() || N > (old.size() - H) / L) return false;
    struct Field {
        size_t descriptor, offset, width;
        std::string name;
    };
    std::vector<Field> fields;
    // Byte 0 of a record is the deletion mark, so the first field starts at 1.
    size_t offset = 1;
    for (size_t d = 32; d + 32 <= H && old[d] != '\x0D'; d += 32) {
        std::string name = old.substr(d, 11);
        name = name.substr(0, name.find('\0'));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t width = static_cast<unsigned char>(old[d + 16]);
        fields.push_back({d, offset, width, FIXEDTEXT::trimRight(name)});
        offset += width;
    }
    // The mark and the field widths must add up to the record length, or the offsets would cut the
    // records in the wrong places: widths 12 and 1 need L = 14.
    if (offset != L) return false;
    // These pointers go into fields and are compared with &f when the records are built, so the
    // vector must not grow from here on.
    const Field* refinement = nullptr;
    // "lupe" goes before "kz": the second name is looked for only when no field has the first.
    for (const char* name : {"lupe", "kz"}) {
        for (const Field& f : fields)
            if (f.name == name) refinement = &f;
        if (refinement != nullptr) break;
    }
    if (refinement == nullptr || (refinement->width != 1 && refinement->width != 2)) return false;
    if (refinement->width == 2) {
        // A table of the new layout already (the gauge master table of a
        // project that kept it so): as it is.
        converted = old;
        return true;
    }
    const Field* namkop = nullptr;
    for (const Field& f : fields)
        if (f.name == "namkop" && f.width == 12) namkop = &f;

    // The header: the widened fields and record length, field addresses
    // cleared (they would no longer hold).
    std::string head = old.substr(0, H);
    // One byte more for the refinement and one more for a 12-character namkop: L = 14 becomes 16
    // with both. The record count in the header stays, as each record gives exactly one.
    const size_t L2 = L + 1 + (namkop != nullptr ? 1 : 0);
    put(head, 10, static_cast<uint32_t>(L2), 2);
    for (const Field& f : fields) put(head, f.descriptor + 12, 0, 4);
    head[refinement->descriptor + 16] = 2;
    if (namkop != nullptr) head[namkop->descriptor + 16] = 13;
    converted = head;
    converted.reserve(H + N * L2 + 1);
    for (uint64_t i = 0; i < N; ++i) {
        const std::string r = old.substr(H + i * L, L);
        const int32_t k = codeNumber(r[refinement->offset]);
        // An unknown code refuses the whole table, as no number could be put in its place.
        if (k < 0) return false;
        // The two widened fields in the order they stand in the record,
        // before or after one another (a gauge table's namkop ahead of its
        // lupe, a well table's behind it).
        std::string widenedName;
        if (namkop != nullptr) {
            const std::string n = r.substr(namkop->offset, 12);
            const std::string t = FIXEDTEXT::trimRight(n);
            const int32_t m = codeNumber(n[3]);
            // Both ways give 13 characters: a name that is kept gets a blank at its end, while a
            // key has its one code character replaced by two. "abca12" becomes "abc1012", "abc512"
            // becomes "abc 512", each filled up with blanks.
            std::string widened = n + " ";
            // Only a cell's key (three letters, the code, the cell's
            // digits) carries the code: a well's own name ("OW_ghost") is
            // kept as it is.
            const bool key = n.substr(4).find_first_not_of("0123456789 ") == std::string::npos;
            if (!(t.empty() || t == "dummy" || t == "schutzziel" || t == "irrelevant" ||
                  FIXEDTEXT::isBlank(n.substr(3)) || m < 0 || !key))
                widened = n.substr(0, 3) + twoDigits(m) + n.substr(4);
            widenedName = widened;
        }
        // The widened refinement field holds the number right-justified,
        // as a dBase number field holds it (" 5", "10"), as the namkop's
        // digits are.
        std::string out = r.substr(0, 1);  // the deletion mark
        // Going through the fields in descriptor order keeps the record in step with the header,
        // whose descriptors were changed in width but not moved.
        for (const Field& f : fields) {
            if (&f == refinement)
                out += twoDigits(k);
            else if (&f == namkop)
                out += widenedName;
            else
                out += r.substr(f.offset, f.width);
        }
        converted += out;
    }
    // The dBase end mark. Only the N counted records were taken over, so whatever followed them in
    // the old file is dropped.
    converted += '\x1A';
    return true;
}

void CO31COPY(std::string_view source, std::string_view target, int32_t& status) {
    status = 0;
    GEOCOPY(source, target, status);
    if (status != 0) {
        status = 1;
        CATERR("co31copy");
    }
}

void CO31TO99(int32_t& status) {
    status = 0;
    const bool en = english();
    std::string db;
    if (!folderOf("geodbs", db, status)) return CATERR("co31to99");
    while (!db.empty() && db.back() == '/') db.pop_back();
    // The lower-case copy serves only the comparison; db keeps its spelling for the paths.
    std::string lower = db;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() < 8 || lower.compare(lower.size() - 8, 8, "database") != 0) {
        const std::string lines[3] = {FIXEDTEXT::fit("Co31to99", 64),
                                      FIXEDTEXT::fit(en ? "Directory is incorrect:" : "Verzeichnisname ist inkorrekt:", 64),
                                      FIXEDTEXT::fit(shortenedPath(db), 64)};
        GRWMESSG(lines, 3, 1);
        status = 1;
        return CATERR("co31copy");
    }
    const std::string code = FIXEDTEXT::trimRight(INSTALL.projectCode);
    const std::string prefix = code.substr(0, std::min<size_t>(code.size(), 4));

    // The project's tables, checked before anything is written.
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(db, ec)) {
        const std::string n = e.path().filename().string();
        // The length test comes first because the later compare and the cutting out of the base
        // name subtract prefix and extension from the length.
        if (!e.is_regular_file(ec) || n.size() < prefix.size() + 4 || n.compare(0, prefix.size(), prefix) != 0 ||
            n.compare(n.size() - 4, 4, ".dbf") != 0)
            continue;
        names.push_back(n);
    }
    if (ec) {
        pathMessage("TALVERON", 20, db, status);
        return CATERR("co31to99");
    }
    // The order in which a directory is listed is not fixed; sorting makes the order of the work,
    // and so the first failure reported, the same on each run.
    std::sort(names.begin(), names.end());
    if (names.size() > kMaxTables) {
        pathMessage("TLVTOOLS", 530, db, status);
        return CATERR("co31to99");
    }
    for (const std::string& n : names)
        if (n.size() > kMaxName) {
            pathMessage("TLVTOOLS", 540, db + "/" + n, status);
            return CATERR("co31to99");
        }
    auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    // The old main grid's tables under their names of the new layout.
    std::vector<std::pair<std::string, std::string>> mainGrid;
    // Without this, newTableOf would read "para" as group "par" with code "a" and name it as
    // number 10; likewise "anfa" as 10 and "leak" as 20. When "par0" exists too, "para" really is
    // the table of code "a" and is left out here.
    for (const auto& [newer, older] : {std::pair<const char*, const char*>{"para", "par0"}, {"anfa", "anf0"}, {"leak", "lea0"}})
        if (has(prefix + newer + ".dbf") && !has(prefix + older + ".dbf")) mainGrid.push_back({prefix + newer + ".dbf", older});

    const std::string target = db + ".99";
    std::filesystem::create_directories(target, ec);
    // The first failure ends the run; tables already written stay in the target folder.
    for (const std::string& n : names) {
        const std::string old = db + "/" + n;
        // With the prefix "abcd", "abcdpar5.dbf" gives "par5".
        std::string base = n.substr(prefix.size(), n.size() - prefix.size() - 4);
        for (const auto& [name, older] : mainGrid)
            if (name == n) base = older;
        const NewTable t = newTableOf(prefix, base);
        const std::string path = target + "/" + t.name;
        if (!t.convert) {
            CO31COPY(old, path, status);
            if (status != 0) return CATERR("co31to99");
            continue;
        }
        std::string bytes, converted;
        if (!readFile(old, bytes)) {
            pathMessage("TALVERON", 20, old, status);
            return CATERR("co31to99");
        }
        if (!convertTable(bytes, converted)) {
            pathMessage("TALVERON", 20, old, status);
            return CATERR("co31to99");
        }
        if (!SAFEFILE::writeFile(path, converted)) {
            FILEFAILURE::show("TALVERON", 30, path, errno, status);
            return CATERR("co31to99");
        }
    }
    DAFFIRM(db + "/" + prefix + "*.dbf" + (en ? " copied" : " kopiert"), 1);
}

}  // namespace TLV
