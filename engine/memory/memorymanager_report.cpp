// Memory usage reports of the registry.
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "memorymanager.h"
#include "memorymanager_internal.h"
#include "inputoutput.h"
#include "table.h"

namespace MEMORYMANAGERMODULE {

using namespace internal;

namespace {

constexpr size_t kUnitLength = 10;

// Adds up the items of one component in a full walk of the list; the results are numbers of
// values, which the caller turns into bytes. Entries that are not master are skipped, so storage
// seen through several entries is not added again for each of them.
void summaryCounts(std::string_view component, double& chars, double& logicals, double& ints, double& reals) {
    chars = logicals = ints = reals = 0;
    RegistryState& r = registry();
    const std::string_view prefix = FIXEDTEXT::trimmedView(component);
    const int32_t count = MEMORYLISTMODULE::COUNT(r.memorylist);
    for (int32_t position = 1; position <= count; ++position) {
        const MEMORYTYPE* entry = MEMORYLISTMODULE::GET(r.memorylist, position);
        if (entry == nullptr || !entry->master) continue;
        if (entry->path.trimmed().substr(0, prefix.size()) != prefix) continue;
        const std::string_view type = entry->memtype.trimmed();
        // The type word ends at the first blank: "STRING LEN=16 (5)" gives "STRING". A text
        // without a blank is taken whole, because find then returns npos.
        const std::string_view word = type.substr(0, type.find(' '));
        const double items = entry->isize;
        if (word == "STRING") chars += items;
        if (word == "LOGICAL") logicals += items;
        // Single values share the integer column, which MEM_WRITE_USAGE weights with 4 bytes a
        // value.
        if (word == "INTEGER" || word == "SINGLE") ints += items;
        if (word == "DOUBLE") reals += items;
    }
}

}  // namespace

// The keyword has to be in upper case. An unknown one fills errmsg, keeps the option set before
// and writes nothing; on success errmsg is not touched, so the caller should pass it in empty to
// tell the two apart.
void MEM_SET_PRINT_OPTION(int32_t iout, std::string_view keyword, std::string& errmsg) {
    const std::string_view word = FIXEDTEXT::trimmedView(keyword);
    std::string_view confirmation;
    if (word == "NONE") {
        registry().iprmem = 0;
        confirmation = "LIMITED MEMORY INFORMATION WILL BE WRITTEN.";
    } else if (word == "SUMMARY") {
        registry().iprmem = 1;
        confirmation = "A SUMMARY OF SIMULATION MEMORY INFORMATION WILL BE WRITTEN.";
    } else if (word == "ALL") {
        registry().iprmem = 2;
        confirmation = "ALL SIMULATION MEMORY INFORMATION WILL BE WRITTEN.";
    } else {
        errmsg = "Unknown memory print option '" + std::string(word) + "'.";
        return;
    }
    TABLEMODULE::writeRecord(iout, "    " + std::string(confirmation));
}

// Picks a decimal unit and the factor from bytes to it. 999 stays in bytes, 1000 becomes 1
// kilobyte, and 2500000 gives the factor 0.000001 and so 2.5 megabytes. The unit text is fitted to
// a fixed length, which is why the table titles trim it.
void MEM_UNITS(double bytes, double& fact, std::string& cunits) {
    cunits = FIXEDTEXT::fit("UNKNOWN", kUnitLength);
    if (bytes < 1000.0) {
        cunits = FIXEDTEXT::fit("BYTES", kUnitLength);
        fact = 1.0;
    } else if (bytes < 1000000.0) {
        cunits = FIXEDTEXT::fit("KILOBYTES", kUnitLength);
        fact = 0.001;
    } else if (bytes < 1000000000.0) {
        cunits = FIXEDTEXT::fit("MEGABYTES", kUnitLength);
        fact = 0.000001;
    } else {
        cunits = FIXEDTEXT::fit("GIGABYTES", kUnitLength);
        fact = 0.000000001;
    }
}

// Opens the shared report table, which MEM_SUMMARY_LINE then fills and MEM_CLEANUP_TABLE closes.
// The six columns declared here have to keep the order in which that routine adds its values.
void MEM_SUMMARY_TABLE(int32_t iout, int32_t nrows, std::string_view cunits) {
    auto& table = registry().memtab;
    TABLEMODULE::TABLE_CR(table, "MEM SUM",
                          "SUMMARY INFORMATION ON VARIABLES STORED IN THE MEMORY MANAGER, IN " +
                              FIXEDTEXT::trimRight(cunits));
    TABLEMODULE::TABLE_DF(*table, nrows, 6, iout);
    TABLEMODULE::INITIALIZE_COLUMN(*table, "COMPONENT", 20, INPUTOUTPUTMODULE::kLeft);
    for (std::string_view header : {"CHARACTER", "LOGICAL", "INTEGER", "REAL", "TOTAL"}) {
        TABLEMODULE::INITIALIZE_COLUMN(*table, header, 15, INPUTOUTPUTMODULE::kCentre);
    }
}

void MEM_DETAILED_TABLE(int32_t iout, int32_t nrows) {
    auto& table = registry().memtab;
    TABLEMODULE::TABLE_CR(table, "MEM DET", "DETAILED INFORMATION ON VARIABLES STORED IN THE MEMORY MANAGER");
    TABLEMODULE::TABLE_DF(*table, nrows, 5, iout);
    TABLEMODULE::INITIALIZE_COLUMN(*table, "ORIGIN", 33, INPUTOUTPUTMODULE::kLeft);
    TABLEMODULE::INITIALIZE_COLUMN(*table, "VARIABLE NAME", 16, INPUTOUTPUTMODULE::kLeft);
    TABLEMODULE::INITIALIZE_COLUMN(*table, "DATA TYPE", 16, INPUTOUTPUTMODULE::kLeft);
    TABLEMODULE::INITIALIZE_COLUMN(*table, "NUMBER OF ITEMS", 20, INPUTOUTPUTMODULE::kRight);
    TABLEMODULE::INITIALIZE_COLUMN(*table, "ASSOCIATED VARIABLE", 50, INPUTOUTPUTMODULE::kLeft);
}

// The values arrive already scaled to the unit in the table title, and bytes is their sum. Without
// an open table the call does nothing.
void MEM_SUMMARY_LINE(std::string_view component, double rchars, double rlog, double rint, double rreal,
                      double bytes) {
    auto& table = registry().memtab;
    if (!table) return;
    TABLEMODULE::ADD_STRING(*table, component);
    TABLEMODULE::ADD_REAL(*table, rchars);
    TABLEMODULE::ADD_REAL(*table, rlog);
    TABLEMODULE::ADD_REAL(*table, rint);
    TABLEMODULE::ADD_REAL(*table, rreal);
    TABLEMODULE::ADD_REAL(*table, bytes);
}

// Takes the total in plain bytes and chooses the unit itself. It uses the same table slot as the
// other reports, so their table has to be closed first.
void MEM_SUMMARY_TOTAL(int32_t iout, double bytes) {
    double fact = 1.0;
    std::string cunits;
    MEM_UNITS(bytes, fact, cunits);
    RegistryState& r = registry();
    auto& table = r.memtab;
    TABLEMODULE::TABLE_CR(table, "MEM TOT",
                          "MEMORY MANAGER TOTAL STORAGE BY DATA TYPE, IN " + FIXEDTEXT::trimRight(cunits));
    TABLEMODULE::TABLE_DF(*table, 5, 2, iout);
    TABLEMODULE::INITIALIZE_COLUMN(*table, "DATA TYPE", 15, INPUTOUTPUTMODULE::kLeft);
    TABLEMODULE::INITIALIZE_COLUMN(*table, "ALLOCATED MEMORY", 15, INPUTOUTPUTMODULE::kCentre);
    TABLEMODULE::ADD_STRING(*table, "Character");
    TABLEMODULE::ADD_REAL(*table, static_cast<double>(r.characterCount) * fact);
    TABLEMODULE::ADD_STRING(*table, "Logical");
    // Counts are of values, so each is weighted with a width in bytes: 1 for characters, 4 for
    // logicals and integers, 8 for reals. With 500 integers and a factor of 0.001 the integer row
    // shows 2.
    TABLEMODULE::ADD_REAL(*table, 4.0 * static_cast<double>(r.logicalCount) * fact);
    TABLEMODULE::ADD_STRING(*table, "Integer");
    TABLEMODULE::ADD_REAL(*table, 4.0 * static_cast<double>(r.integerCount) * fact);
    TABLEMODULE::ADD_STRING(*table, "Real");
    TABLEMODULE::ADD_REAL(*table, 8.0 * static_cast<double>(r.realCount) * fact);
    TABLEMODULE::PRINT_SEPARATOR(*table);
    TABLEMODULE::ADD_STRING(*table, "Total");
    // The total is the caller's figure and is not summed from the rows above.
    TABLEMODULE::ADD_REAL(*table, bytes * fact);
    MEM_CLEANUP_TABLE();
}

// May be called with no table open. The table is shut down while the object still exists, and the
// emptied slot is what MEM_SUMMARY_LINE tests.
void MEM_CLEANUP_TABLE() {
    auto& table = registry().memtab;
    if (table) TABLEMODULE::TABLE_DA(*table);
    table.reset();
}

// Appends each component at its first appearance, so the list follows the order of registration.
// Names already in cunique are kept and not repeated. Entries that are not master count too, so a
// component that owns no storage still gets its line.
void MEM_UNIQUE_ORIGINS(TYPEDLISTMODULE::LIST_CHAR& cunique) {
    RegistryState& r = registry();
    const int32_t count = MEMORYLISTMODULE::COUNT(r.memorylist);
    for (int32_t position = 1; position <= count; ++position) {
        const MEMORYTYPE* entry = MEMORYLISTMODULE::GET(r.memorylist, position);
        if (entry == nullptr) continue;
        std::string component;
        std::string subcomponent;
        MEMORYHELPERMODULE::SPLIT_MEM_PATH(entry->path.str(), component, subcomponent);
        if (TYPEDLISTMODULE::INDEXOF_CHAR(cunique, component) < 0) TYPEDLISTMODULE::APPEND_CHAR(cunique, component);
    }
}

// Writes the table chosen by the print option and then the totals, which appear for every option;
// with 0 they are the whole report.
void MEM_WRITE_USAGE(int32_t iout) {
    RegistryState& r = registry();
    const double bytes = storedBytes();
    double fact = 1.0;
    std::string cunits;
    // The unit is chosen once from the overall total, so all component lines share it and can be
    // compared. A small component in a large run may therefore show as a fraction.
    MEM_UNITS(bytes, fact, cunits);
    if (r.iprmem == 1) {
        TYPEDLISTMODULE::LIST_CHAR components(static_cast<int32_t>(MEMORYHELPERMODULE::LENCOMPONENTNAME));
        MEM_UNIQUE_ORIGINS(components);
        const int32_t n = TYPEDLISTMODULE::LENGTH_CHAR(components);
        MEM_SUMMARY_TABLE(iout, n, cunits);
        for (int32_t k = 1; k <= n; ++k) {
            const std::string component = TYPEDLISTMODULE::ITEM_CHAR(components, k);
            double chars = 0;
            double logicals = 0;
            double ints = 0;
            double reals = 0;
            // Each component causes another walk of the whole list, so the work grows with
            // components times entries.
            summaryCounts(component, chars, logicals, ints, reals);
            chars *= fact;
            logicals *= 4.0 * fact;
            ints *= 4.0 * fact;
            reals *= 8.0 * fact;
            MEM_SUMMARY_LINE(component, chars, logicals, ints, reals, chars + logicals + ints + reals);
        }
        // Closes the component table before MEM_SUMMARY_TOTAL creates its own in the same slot.
        MEM_CLEANUP_TABLE();
    } else if (r.iprmem == 2) {
        const int32_t count = MEMORYLISTMODULE::COUNT(r.memorylist);
        MEM_DETAILED_TABLE(iout, count);
        for (int32_t position = 1; position <= count; ++position) {
            const MEMORYTYPE* entry = MEMORYLISTMODULE::GET(r.memorylist, position);
            if (entry != nullptr) MEMORYTYPEMODULE::TABLE_ENTRY(*entry, *r.memtab);
        }
        MEM_CLEANUP_TABLE();
    }
    MEM_SUMMARY_TOTAL(iout, bytes);
}

}  // namespace MEMORYMANAGERMODULE
