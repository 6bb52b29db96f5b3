/*
 * Turns fixed-width dBase records into points and turns values back into field texts. The field
 * widths and positions are looked up once per table and then handed to the reading of each record,
 * so they must come from the same table as the records. Table-level checks of number types and
 * widths stand apart from the record reading, which does not repeat them. A refused table or
 * record ends in a message, a positive status and false; the plain record reader only raises its
 * error flag and leaves the message to its caller. The grid dimensions are read independently of
 * the points.
 */
#include "points.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <cmath>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/routine.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/dbase/fieldlist.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_coordinates.h"
#include "foundation/base/geoutil_text.h"
#include "toolbox/util/tlv_numbers.h"
#include "foundation/base/messagepath.h"

namespace TLV {
namespace {

// The text of a field of the record (blank-padded to its width), at the
// position found with the widths or else looked up by name.
std::string fieldText(std::string_view record, std::string_view name, int32_t known, int32_t width) {
    // Positions count from 1, so 5 with a width of 3 takes the characters at offsets 4 to 6. A
    // record that ends early yields blanks for the rest, so the result has the full width in every
    // case.
    const int32_t position = known > 0 ? known : DBPOSITION(name);
    if (position < 1 || width < 1) return std::string(static_cast<size_t>(std::max(width, 0)), ' ');
    const auto at = static_cast<size_t>(position - 1);
    std::string text = at < record.size() ? std::string(record.substr(at, static_cast<size_t>(width))) : std::string();
    text.resize(static_cast<size_t>(width), ' ');
    return text;
}

}  // namespace

float PointRecord::value() const {
    // The value is stored as mantissa and power of ten: z 1.5 with zexp 5 gives 150000. With an
    // exponent of 0, z is returned as it is.
    return zexp != 0.0f ? z * std::pow(10.0f, zexp) : z;
}

// No table is passed in: widths and positions come from what the dBase layer answers at the time
// of the call, so the result has to be taken anew for another table. A width below 1 means to the
// readers that the field is absent.
PointFields pointFields() {
    PointFields w;
    w.punkt = DBFIELDL("punkt");
    w.x = DBFIELDL("x");
    w.y = DBFIELDL("y");
    w.z = DBFIELDL("z");
    w.zexp = DBFIELDL("zexp");
    w.pname = DBFIELDL("pname") > 0;
    // pname takes precedence over name. The flag is kept so that the position below, the record
    // reading and the width messages all refer to the same field.
    w.name = w.pname ? DBFIELDL("pname") : DBFIELDL("name");
    w.sym = DBFIELDL("sym");
    w.col = DBFIELDL("col");
    w.art = DBFIELDL("art");
    w.del = DBFIELDL("del");
    w.rand = DBFIELDL("rand");
    // Filled by order, not by name: the sequence has to match the members of Positions, and
    // w.pname must already be set.
    w.at = {DBPOSITION("punkt"), DBPOSITION("x"),    DBPOSITION("y"),   DBPOSITION("z"),
            DBPOSITION("zexp"),  DBPOSITION(w.pname ? "pname" : "name"), DBPOSITION("sym"), DBPOSITION("col"),
            DBPOSITION("art"),   DBPOSITION("del"),  DBPOSITION("rand")};
    return w;
}

// Reads one record in a fixed order and stops taking values at the first number that fails, whose
// field name goes into failed when the caller passes a string. No message is issued and the text
// is not checked for a plausible coordinate range; soundPointRecord adds both.
void ISOHYRD(std::string_view record, const PointFields& widths, PointRecord& point, bool& error,
             std::string* failed) {
    error = false;
    if (failed != nullptr) failed->clear();
    auto fails = [&](std::string_view name) {
        error = true;
        if (failed != nullptr) *failed = name;
    };
    point = PointRecord{};
    point.name = std::string(16, ' ');
    point.kind = " ";
    point.deletion = " ";
    // Each number in turn; after the first one that cannot be read, the
    // rest keep their defaults.
    const PointFields::Positions& at = widths.at;
    // An absent field leaves the default of PointRecord, whereas a present but blank one gets
    // blankValue, for example 10 for sym and 1 for col. The test of error at the start is what
    // keeps the first failure as the one reported.
    auto integer = [&](std::string_view name, int32_t known, int32_t width, int32_t& value, int32_t blankValue) {
        if (error || width < 1) return;
        std::string text = fieldText(record, name, known, width);
        // Blank or starred (a null number as GDAL and shapelib write it):
        // the field's default, never 0.
        const std::string start = FIXEDTEXT::trimLeft(text);
        if (start.empty() || start[0] == '*') {
            value = blankValue;
            return;
        }
        int32_t flag = 0;
        GEOINT(text, value, flag);
        if (flag != 0) {
            value = blankValue;
            fails(name);
        }
    };
    // The text of punkt also serves as the name, until a name field with a width replaces it
    // further down.
    if (widths.punkt > 0) {
        const std::string text = fieldText(record, "punkt", at.punkt, widths.punkt);
        point.name = FIXEDTEXT::fit(text, 16);
        // A number of stars (too wide for its field, or null) is no point
        // number: read as 0 it matched no record when the marks and values
        // went back into the table.
        if (FIXEDTEXT::trimLeft(text).starts_with('*'))
            fails("punkt");
        else
            integer("punkt", at.punkt, widths.punkt, point.number, 0);
    }
    // The coordinates and the value: a field of stars (a number too wide for
    // it) is none, never 0; a blank one is 0.
    const TokenRules values = toolboxTokens(true);
    auto real8 = [&](std::string_view name, int32_t known, int32_t width, double& value) {
        if (error || width < 1) return;
        std::string text = fieldText(record, name, known, width);
        int32_t flag = 0;
        ::GEOREA8(text, value, flag, values);
        if (flag != 0) {
            value = 0.0;
            fails(name);
        }
    };
    auto real4 = [&](std::string_view name, int32_t known, int32_t width, float& value) {
        if (error || width < 1) return;
        std::string text = fieldText(record, name, known, width);
        int32_t flag = 0;
        ::GEOREA(text, value, flag, values);
        if (flag != 0) {
            value = 0.0f;
            fails(name);
        }
    };
    real8("x", at.x, widths.x, point.x);
    real8("y", at.y, widths.y, point.y);
    real4("z", at.z, widths.z, point.z);
    real4("zexp", at.zexp, widths.zexp, point.zexp);
    if (!error && widths.name > 0)
        point.name = FIXEDTEXT::fit(fieldText(record, widths.pname ? "pname" : "name", at.name, widths.name), 16);
    integer("sym", at.sym, widths.sym, point.symbol, 10);
    integer("col", at.col, widths.col, point.colour, 1);
    // Only the first character of art and del is taken, whatever the width of the field.
    if (!error && widths.art > 0) point.kind = fieldText(record, "art", at.art, 1);
    if (!error && widths.del > 0) point.deletion = fieldText(record, "del", at.del, 1);
    integer("rand", at.rand, widths.rand, point.boundary, 0);
    // Coordinates and values read before the failure are dropped too, so no half-read point
    // reaches the caller. Only the number, and with a punkt field the name, survive to identify
    // the record.
    if (error) {
        // Every output after the failing number keeps its default.
        const std::string name = point.name;
        const int32_t number = point.number;
        point = PointRecord{};
        point.number = number;
        point.name = widths.punkt > 0 ? name : std::string(16, ' ');
        point.kind = " ";
        point.deletion = " ";
    }
}

// Only the fields read as numbers are listed; the name, art and del are read as text and are not
// part of this check.
bool pointFieldsOfNumberTypes(std::string_view table, int32_t& status) {
    using TABLEFIELDS::kInteger;
    using TABLEFIELDS::kReal;
    static constexpr auto kNumbers = std::to_array<TABLEFIELDS::Field>(
        {{"punkt", kInteger}, {"x", kReal}, {"y", kReal}, {"z", kReal}, {"zexp", kReal}, {"sym", kInteger},
         {"col", kInteger}, {"rand", kInteger}});
    return numberFieldsOfNumberTypes(kNumbers, table, status);
}

// Stops at the first rule broken, so one call gives at most one message. A missing field matters
// only when it is required; a present one must have its taken flag set, which the caller has
// worked out beforehand.
bool fieldWidthsTaken(std::initializer_list<FieldWidthRule> rules, std::string_view table, int32_t& status) {
    const std::string shown = shortenedPath(FIXEDTEXT::trimRight(table));
    for (const FieldWidthRule& r : rules) {
        std::string name(r.name);
        // The cast is needed because std::toupper is undefined for negative char values.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        CatValues v;
        if (r.width < 1 && r.required) {
            v.a(name, 8).a(shown, 64);
            CATMESS("DBOPEN", 60, v, status);
        } else if (r.width > 0 && !r.taken) {
            v.a(name, 10);
            const int32_t number = TLV::countedMessage(45, r.width, v);
            // An empty German text falls back to the other one, which lets a rule with a bare
            // number such as "1" leave it out.
            const bool german = INSTALL.language != 1 && !r.expectedGerman.empty();
            v.a(german ? r.expectedGerman : r.expected, 18).a(shown, 64);
            CATMESS("ORVANTIE", number, v, status);
        } else {
            continue;
        }
        // A refusal must carry a positive status even if the message call leaves zero or less,
        // since callers may look at either result.
        if (status <= 0) status = 1;
        return false;
    }
    return true;
}

// Fields that may be absent have a width of 0, which fieldWidthsTaken passes over. The rule for
// zexp depends on z: widths 7 and 3 are accepted together, 6 and 3 are refused at zexp, and z
// alone may be 6 or 7. art and rand are examined only on request and only after the other fields
// have passed.
bool narrowPointFieldsTaken(const PointFields& w, bool kindAndBoundary, std::string_view table, int32_t& status) {
    if (!fieldWidthsTaken({{"punkt", w.punkt, false, w.punkt == 4 || w.punkt == 5, "4 or 5", "4 oder 5"},
                           {"x", w.x, true, true, "", ""},
                           {"y", w.y, true, true, "", ""},
                           {"z", w.z, true, w.z == 6 || w.z == 7, "6 or 7", "6 oder 7"},
                           {"zexp", w.zexp, false, w.zexp == 3 && w.z == 7, "3 (with Z of 7)", "3 (bei Z-Breite 7)"},
                           {w.pname ? "pname" : "name", w.name, false, w.name <= 16, "1 to 16", "1 bis 16"},
                           {"sym", w.sym, false, w.sym <= 2, "1 or 2", "1 oder 2"},
                           {"col", w.col, false, w.col <= 2, "1 or 2", "1 oder 2"},
                           {"del", w.del, false, w.del <= 1, "1", ""}},
                          table, status))
        return false;
    return !kindAndBoundary ||
           fieldWidthsTaken({{"art", w.art, false, w.art <= 1, "1", ""}, {"rand", w.rand, false, w.rand == 4, "4", ""}},
                            table, status);
}

// Reads the record and turns a failure into a message with the record number, field and table. The
// point is written even when false is returned, so its content counts only after true; status is
// not touched on success.
bool soundPointRecord(std::string_view record, const PointFields& widths, int32_t number, std::string_view table,
                      PointRecord& point, int32_t& status) {
    bool error = false;
    std::string failed;
    ISOHYRD(record, widths, point, error, &failed);
    const std::string shown = shortenedPath(FIXEDTEXT::trimRight(table));
    if (error) {
        for (char& c : failed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        CatValues v;
        v.i(number).a(failed, 10).a(shown, 64);
        CATMESS("DBOPEN", 15, v, status);
        if (status <= 0) status = 1;
        return false;
    }
    for (const auto& [width, value] : {std::pair{widths.x, point.x}, std::pair{widths.y, point.y}}) {
        // A coordinate without a field was never read, so there is nothing to test.
        if (width < 1 || COORDINATEINRANGE(value)) continue;
        coordinateRefused(number, value, table, status);
        return false;
    }
    return true;
}

// The dimensions come from the last node alone: indices 51 and 41 give ni1 50 and nj1 40, and nl
// is its mg unchanged. The three outputs are written only on success; on failure they keep the
// caller's values.
void SPLDIM(std::string_view table, int32_t& ni1, int32_t& nj1, int32_t& nl, int32_t& status) {
    status = 0;
    GRID::LastNode last;
    GRID::readLastNode(table, last, status);
    if (status != 0) {
        CATERR("spldim");
        return;
    }
    if (!last.readable) {
        const std::string path = FIXEDTEXT::trimRight(table);
        CatValues v;
        v.a(shortenedPath(path), 64);
        CATMESS("TLVTOOLS", 20, v, status);
        CATERR("spldim");
        // Set after both calls, so an unreadable last node ends with status 1 whatever the message
        // routines left there.
        status = 1;
        return;
    }
    ni1 = last.is - 1;
    nj1 = last.jz - 1;
    nl = last.mg;
}

// Splits a value into the texts for z and zexp, the counterpart of PointRecord::value. False, with
// both texts untouched, means that the value is not finite, that there is no mantissa field, or
// that it needs an exponent and there is no field for one.
bool mantissaTexts(double value, int32_t mantissaWidth, int32_t exponentWidth, std::string& mantissa,
                   std::string& exponent) {
    const size_t mw = static_cast<size_t>(std::max(mantissaWidth, 0)), ew = static_cast<size_t>(std::max(exponentWidth, 0));
    if (!std::isfinite(value) || mw == 0) return false;
    char t[64];
    // Up to 999.0 the fixed form stays within seven characters: 12.5 becomes " 12.500" with a
    // blank exponent. Zero, negative and smaller or larger values take the exponent form below.
    if (value >= 0.1 && value <= 999.0) {
        std::snprintf(t, sizeof t, "%7.3f", value);
        mantissa = FIXEDTEXT::fit(t, mw);
        exponent = std::string(ew, ' ');
        return true;
    }
    if (ew == 0) return false;
    std::snprintf(t, sizeof t, "%.4E", value);
    const std::string s = t;  // "1.5000E+05", "-1.5000E-120"
    const size_t e = s.find('E');
    const std::string digits = s.substr(0, e);
    // Padded on the left to seven characters, which leaves room for a sign: 150000 gives " 1.5000"
    // and "+05", -150000 gives "-1.5000" and "+05".
    mantissa = FIXEDTEXT::fit(std::string(digits.size() < 7 ? 7 - digits.size() : 0, ' ') + digits, mw);
    // The power whole, also with three digits ("-120"): a number too wide
    // for its field goes into a field widened for it when the table is
    // finished (the dBase layer's rule), never cut to a wrong power.
    const std::string power = s.substr(e + 1);
    exponent = power.size() > ew ? power : FIXEDTEXT::fit(power, ew);
    return true;
}

}  // namespace TLV
