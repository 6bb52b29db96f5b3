// The groups of boundary conditions and wells ("#gruppe", "#group":
// READGRUP) and the discharges of groups sent into river elements
// ("#gruflu": READGRUF).
#include <algorithm>
#include <map>

#include "foundation/base/routine.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "group_river_links.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_boundary.h"
#include "subinp_grid.h"
#include "subinp_readers.h"

namespace {

// The fields of the group membership table, and their request slots.
constexpr INPUTFIELDS::List kMemberFields{std::to_array<FieldRequest>({{"name", kFieldText, true},
                                                                       {"lupe", kFieldText, true},
                                                                       {"is", kFieldInteger, true},
                                                                       {"jz", kFieldInteger, true},
                                                                       {"mg", kFieldInteger, false},
                                                                       {"gruppe1", kFieldText, true},
                                                                       {"gruppe2", kFieldText, false},
                                                                       {"gruppe3", kFieldText, false},
                                                                       {"com", kFieldText, false}})};
constexpr int32_t kMemberName = kMemberFields.slot("name"), kMemberLupe = kMemberFields.slot("lupe"),
                  kMemberIs = kMemberFields.slot("is"), kMemberJz = kMemberFields.slot("jz"),
                  kMemberMg = kMemberFields.slot("mg");
// Slots in column order: the position in this list becomes the row, 0 to 2, that the name takes in
// the boundary's triple and later in geogroup.
constexpr std::array<int32_t, 3> kMemberGroups = {
    kMemberFields.slot("gruppe1"), kMemberFields.slot("gruppe2"), kMemberFields.slot("gruppe3")};

// Group names a run can hold: a group's number must fit the output's
// three-digit group fields.
constexpr int32_t kMaxGroups = 1000;
// Width in characters of a stored group name. Names are fitted to it before they are compared or
// joined into one text, so every entry of the name array has the same length.
constexpr size_t kGroupName = 8;

}  // namespace

// Reads the memberships in two passes. The rows first fill a triple of names per boundary; then
// the distinct names are sorted and numbered, and the triples are written again as numbers.
// Numbering has to wait for the whole table, because one later name can shift the place of others.
// READGRUF reads both arrays back, so it needs this to have run before. Status is -1 when rows
// were skipped or warned about, and positive on failure.
void READGRUP(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "readgrup";
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    // Boundaries and wells share one numbering: 1 to ns are boundaries, ns + 1 to ns + nw are
    // wells. The triples, the geogroup columns and the searches below all depend on this order.
    const int32_t members = bc.ns + bc.nw;
    BOUNDARY::NameIndex names;
    names.load(status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    // Three group names per boundary.
    std::vector<std::array<std::string, 3>> slots(static_cast<size_t>(std::max(members, 0)));
    // Blank stands for no group. A boundary that no row names keeps three blanks and so ends up
    // with three zeros in geogroup.
    for (auto& s : slots) s.fill(std::string(kGroupName, ' '));
    InputTable table = tableOfEntry(kRoutine, entry);
    table.stream = true;
    INPUTFIELDS::request(table, kMemberFields);
    bool warned = false;
    int32_t warnStatus = 0;
    // A plain return from the row function drops that row alone; the warned flag remembers it for
    // the final status.
    READTABLE(
        table,
        [&](int32_t, int32_t&) {
            using INPUTFIELDS::field;
            int32_t k = 0;
            if (!rowMagnifier(kMemberLupe, k)) {
                INPWAR(678, CatValues(), warnStatus);
                warned = true;
                return;
            }
            const char code = BOUNDARY::codeOf(k);
            const int32_t is = field(kMemberIs).intValue;
            std::string key = BOUNDARY::partName(BOUNDARY::stem(field(kMemberName).textValue), code, is,
                                                 field(kMemberJz).intValue, field(kMemberMg).intValue, is > 0);
            std::array<std::string, 3> groups;
            bool any = false;
            for (size_t g = 0; g < 3; ++g) {
                groups[g] = FIXEDTEXT::fit(field(kMemberGroups[g]).textValue, kGroupName);
                any = any || !FIXEDTEXT::isBlank(groups[g]);
            }
            // One filled group column is enough, and it need not be the first; a gap is kept as a
            // blank in its place.
            if (!any) {
                CatValues values;
                INPWAR(673, boundaryPlace(values, key, MODEL_SPOOL.codeForm), warnStatus);
                warned = true;
                return;
            }
            // Numbers found are 1-based, with 0 for no match, which is why the triple is stored at
            // j - 1.
            int32_t j = names.find(key, 1, members);
            // A well by its stem alone: the first well head of that stem
            // (and refinement), with or without the cell of its head row.
            if (j == 0 && is <= 0) j = names.findPrefix(std::string_view(key).substr(0, 4), bc.ns + 1, members);
            if (j == 0) {
                // In a submodel a row for a boundary that is not found is passed over silently and
                // does not lower the status.
                if (MODEL_SECTION.subModel) return;
                CatValues values;
                boundaryPlace(values, key, MODEL_SPOOL.codeForm);
                INPWAR(672, values, warnStatus);
                warned = true;
                return;
            }
            // The whole triple is replaced, not merged. With a row giving A and B and a later row
            // giving only C for the same boundary, C alone remains.
            slots[static_cast<size_t>(j - 1)] = groups;
        },
        status);
    if (status > 0) return;
    // Rows the table reader itself refused never reach the function above, so they are added to
    // the outcome here.
    if (table.rejected > 0) warned = true;

    // The distinct names in their byte order; a group's number is its place.
    std::vector<std::string> list;
    for (const auto& s : slots) {
        for (const std::string& name : s) {
            if (FIXEDTEXT::isBlank(name) || std::find(list.begin(), list.end(), name) != list.end()) continue;
            // Tested before the name is added: the 1000th distinct name is still accepted and the
            // 1001st ends the reading. Repeated names have already been passed over and do not
            // count.
            if (static_cast<int32_t>(list.size()) >= kMaxGroups) {
                // More names would make the group numbers ambiguous.
                INPWAR(710, CatValues(), warnStatus);
                CATMESS("INPUT", 45, std::span<const int32_t>(), 0, status);
                // Makes sure the caller sees a failure even if the message left no positive
                // status; neither array has been created at this point.
                if (status <= 0) status = 4;
                CATERR(kRoutine);
                return;
            }
            list.push_back(name);
        }
    }
    // The order is needed twice: it fixes the group numbers, and the binary search below works
    // only on a sorted list. Names met as WEST, EAST, NORTH get the numbers EAST 1, NORTH 2, WEST
    // 3.
    std::sort(list.begin(), list.end());
    // Without any group name neither array is created here.
    if (!list.empty()) {
        int32_t geogroun = 0;
        MEMDEF(ARR::geogroun, 1, 8, static_cast<int32_t>(list.size()), 0, 0, 0, geogroun, status);
        std::string text;
        // The names are joined without separators; their equal width alone marks where each
        // begins.
        for (const std::string& name : list) text += name;
        if (status <= 0) MEMWC1(geogroun, text, 1, static_cast<int32_t>(list.size()), status);
        int32_t geogroup = 0;
        if (status <= 0) MEMDEF(ARR::geogroup, 3, 4, 3, members, 0, 0, geogroup, status);
        std::vector<int32_t> numbers;
        numbers.reserve(3 * slots.size());
        for (const auto& s : slots) {
            for (const std::string& name : s) {
                // Three numbers per boundary, one boundary after the other, so group k (0 to 2) of
                // boundary j stands at 3 * (j - 1) + k. READGRUF uses the same formula. The search
                // always hits, since every nonblank name was put into the list.
                numbers.push_back(FIXEDTEXT::isBlank(name)
                                      ? 0
                                      : static_cast<int32_t>(
                                            std::lower_bound(list.begin(), list.end(), name) - list.begin()) +
                                            1);
            }
        }
        if (status <= 0) MEMWTI(geogroup, numbers, status);
        if (status > 0) {
            CATERR(kRoutine);
            return;
        }
    }
    status = warned ? -1 : 0;
}

// Turns each row into a link from a group to a river element. It first rebuilds the member list of
// every group from the arrays of READGRUP, so that a row can check its group's boundaries, then
// resolves the group and the river element by name. Rows that fail either lookup are skipped with
// a message and give status -1; a positive status leaves the earlier links in place.
void READGRUF(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    constexpr std::string_view kRoutine = "readgruf";
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const std::vector<std::string> groups = BOUNDARY::namedTexts(ARR::geogroun, status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    // With no groups or no river elements the table is not read at all, and GRUFLU stays as it
    // was.
    if (groups.empty() || bc.nf == 0) return;
    HASH_TABLE_INSTRUCTION::HASH_TABLE groupIndex;
    HASH_TABLE_INSTRUCTION::INITALIZE_HASH(groupIndex, static_cast<int32_t>(groups.size()));
    // Runs from the highest number down, so the lowest number of equal names is the last one set.
    // Counting g from 1 also keeps the unsigned index from wrapping below zero.
    for (size_t g = groups.size(); g >= 1; --g)
        HASH_TABLE_INSTRUCTION::SET_STR_INT_HASH(groupIndex, groups[g - 1], static_cast<int32_t>(g));
    BOUNDARY::NameIndex names;
    names.load(status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    // The members of every group, in increasing boundary number.
    const int32_t members = bc.ns + bc.nw;
    // Indexed directly by the 1-based group number; element 0 stays empty.
    std::vector<std::vector<int32_t>> memberList(groups.size() + 1);
    const int32_t geogroup = MEMNR(ARR::geogroup);
    // Starts as zeros, meaning no group, so a missing geogroup array simply gives empty member
    // lists.
    std::vector<int32_t> numbers(3 * static_cast<size_t>(std::max(members, 0)), 0);
    if (geogroup > 0 && members > 0) MEMRDI(geogroup, numbers, status);
    if (status > 0) {
        CATERR(kRoutine);
        return;
    }
    for (int32_t j = 1; j <= members; ++j) {
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t g = numbers[static_cast<size_t>(3 * (j - 1) + k)];
            // Passes over the 0 of an unused place and keeps the index into the names within
            // bounds.
            if (g < 1 || g > static_cast<int32_t>(groups.size())) continue;
            const std::string& name = groups[static_cast<size_t>(g - 1)];
            bool missing = true;
            int32_t number = 0;
            HASH_TABLE_INSTRUCTION::GET_STR_INT_HASH(groupIndex, name, number, &missing);
            if (FIXEDTEXT::isBlank(name) || missing) continue;
            memberList[static_cast<size_t>(number)].push_back(j);
        }
    }
    const int32_t georbg = MEMNR(ARR::georbg);

    const bool calendar = MODEL_TIME.timeUnit == 6;
    InputTable table = tableOfEntry(kRoutine, entry);
    table.stream = true;
    // The fields: the group, the river node's name and cell, the span of
    // the membership (dates in a run in calendar dates, else times), com.
    constexpr auto kLinkCell = std::to_array<FieldRequest>({{"gruppe", kFieldText, true},
                                                            {"flname", kFieldText, true},
                                                            {"lupe", kFieldText, true},
                                                            {"is", kFieldInteger, true},
                                                            {"jz", kFieldInteger, true},
                                                            {"mg", kFieldInteger, true}});
    constexpr auto kCom = std::to_array<FieldRequest>({{"com", kFieldText, false}});
    static constexpr INPUTFIELDS::List kDatedLinks{TABLEFIELDS::join(
        TABLEFIELDS::join(kLinkCell, std::to_array<FieldRequest>(
                                         {{"datuma", kFieldDate, false}, {"datume", kFieldDate, false}})),
        kCom)};
    static constexpr INPUTFIELDS::List kTimedLinks{TABLEFIELDS::join(
        TABLEFIELDS::join(kLinkCell, std::to_array<FieldRequest>(
                                         {{"zeita", kFieldReal, false}, {"zeite", kFieldReal, false}})),
        kCom)};
    static constexpr int32_t kGroup = kDatedLinks.slot("gruppe"), kNode = kDatedLinks.slot("flname"),
                             kLupe = kDatedLinks.slot("lupe"), kIs = kDatedLinks.slot("is"),
                             kJz = kDatedLinks.slot("jz"), kMg = kDatedLinks.slot("mg"),
                             kBegin = kDatedLinks.slot("datuma"), kEnd = kDatedLinks.slot("datume");
    // The row function uses one set of slots for both forms of the table. If a column were added
    // to or moved in only one of them, this check would stop the build instead of letting times be
    // read from the wrong field.
    static_assert(kTimedLinks.slot("zeita") == kBegin && kTimedLinks.slot("zeite") == kEnd);
    INPUTFIELDS::request(table, calendar ? kDatedLinks : kTimedLinks);
    std::vector<GroupRiverLink> links;
    bool warned = false;
    int32_t warnStatus = 0;
    READTABLE(
        table,
        [&](int32_t, int32_t& rs) {
            using INPUTFIELDS::field;
            int32_t k = 0;
            if (!rowMagnifier(kLupe, k)) {
                INPWAR(678, CatValues(), warnStatus);
                warned = true;
                return;
            }
            const char code = BOUNDARY::codeOf(k);
            // The key has 12 characters: the name with the magnifier code directly behind it,
            // padded with blanks, then the cell in place of the eight characters from the fifth
            // on. A three-character name thus puts the code in fourth place, just before the cell.
            std::string key = FIXEDTEXT::fit(FIXEDTEXT::trimRight(field(kNode).textValue) + code, 12);
            key.replace(4, 8, CELLKEY::cell(field(kIs).intValue, field(kJz).intValue, field(kMg).intValue));
            GroupRiverLink link;
            link.tbeg = BOUNDARY::modelTime(field(kBegin).realValue, field(kBegin).textValue);
            link.tend = BOUNDARY::modelTime(field(kEnd).realValue, field(kEnd).textValue);
            // The lookup uses the name without trailing blanks; the link keeps it fitted to the
            // fixed width.
            const std::string group = FIXEDTEXT::trimRight(field(kGroup).textValue);
            bool missing = true;
            int32_t number = 0;
            HASH_TABLE_INSTRUCTION::GET_STR_INT_HASH(groupIndex, group, number, &missing);
            if (missing) {
                ERRORLOGMOD::OUTMESS(INSTALL.language == 1
                                         ? "Group " + group + " does not exist. The entry is skipped."
                                         : "Gruppe " + group +
                                               " existiert nicht. Eintrag wird \xFC"
                                               "bersprungen.");
                warned = true;
                return;
            }
            link.grname = FIXEDTEXT::fit(group, kGroupName);
            link.grnr = number;
            // Boundaries of the group that must not feed a river.
            std::vector<int32_t> record;
            for (int32_t j : memberList[static_cast<size_t>(number)]) {
                // A failed read is passed on through the row's own status, which ends the row
                // before its link is stored.
                BOUNDARY::readRecord(georbg, j, record, rs);
                if (rs > 0) return;
                // The first two values of the record decide. 5 with 3 passes, 5 with 4 is
                // reported, and 7 or more is reported whatever the second value is. The warning
                // does not drop the link; it is still stored if the river element is found.
                if (record[0] >= 7 || ((record[0] == 5 || record[0] == 6) && record[1] >= 4)) {
                    std::string name = names.name(j);
                    CatValues values;
                    boundaryPlace(values, name, MODEL_SPOOL.codeForm, 13).a(link.grname, 8);
                    INPWAR(3025, values, warnStatus);
                    warned = true;
                }
            }
            // Only the numbers 1 to nfe are searched, so a boundary of that name beyond them does
            // not count as a river element.
            link.rbnr = names.find(key, 1, bc.nfe);
            if (link.rbnr == 0) {
                CatValues values;
                INPWAR(814, boundaryPlace(values, key, MODEL_SPOOL.codeForm), warnStatus);
                warned = true;
                return;
            }
            link.rbname = key;
            links.push_back(link);
        },
        status);
    if (status > 0) return;
    // The new links replace the whole former list, even when every row was skipped and the new
    // list is empty.
    GRUFLU = std::move(links);
    status = warned || table.rejected > 0 ? -1 : 0;
}
