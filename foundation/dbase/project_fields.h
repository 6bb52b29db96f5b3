// The fields of a project's tables that both programs read: the control
// table ({project}.dbf), which the engine's control reader and the tool
// box's queries of the table read, and the settings of a contour map, which
// the engine's contour jobs and the tool box's map series read.
#pragma once

#include <array>
#include <cstdint>

#include "fieldlist.h"

namespace TABLEFIELDS {

// (Only the keyword is required: a row's switch, date, unit, values and
// comment may be left out with their columns, as blanks and zeros.)
inline constexpr List kControlFields{std::to_array<Field>({{"keyword", kText, true},
                                                           {"jnr", kText, false},
                                                           {"datum", kDate, false},
                                                           {"unit", kText, false},
                                                           {"integer", kInteger, false},
                                                           {"real", kReal, false},
                                                           {"exp", kReal, false},
                                                           {"com", kText, false}})};

// The slots of the control table's fields.
namespace CONTROLFIELD {
inline constexpr int32_t kKeyword = kControlFields.slot("keyword"), kSwitch = kControlFields.slot("jnr"),
                         kDateField = kControlFields.slot("datum"), kUnit = kControlFields.slot("unit"),
                         kIntegerField = kControlFields.slot("integer"), kRealField = kControlFields.slot("real"),
                         kExponent = kControlFields.slot("exp");
}  // namespace CONTROLFIELD

// A contour map's settings: its layer and theme, the window, the levels,
// what is drawn and written, the file name.
inline constexpr auto kMapSettings = std::to_array<Field>({{"mgwl", kInteger, true},
                                                          {"isothema", kInteger, true},
                                                          {"xmin", kReal, false},
                                                          {"xmax", kReal, false},
                                                          {"ymin", kReal, false},
                                                          {"ymax", kReal, false},
                                                          {"hmin", kReal, false},
                                                          {"hmax", kReal, false},
                                                          {"dh", kReal, false},
                                                          {"grd", kInteger, false},
                                                          {"lin", kInteger, true},
                                                          {"tlv", kInteger, true},
                                                          {"shp", kInteger, false},
                                                          {"caption", kInteger, false},
                                                          {"result", kInteger, false},
                                                          {"fname", kText, false}});

}  // namespace TABLEFIELDS
