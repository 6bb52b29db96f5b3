// The fields of a project's control table ({project}.dbf), which the
// engine's control reader and the tool box's queries of the table both read.
#pragma once

#include <array>
#include <cstdint>

#include "fieldlist.h"

namespace TABLEFIELDS {

inline constexpr List kControlFields{std::to_array<Field>({{"keyword", kText, true},
                                                            {"jnr", kText, true},
                                                            {"datum", kDate, true},
                                                            {"unit", kText, true},
                                                            {"integer", kInteger, true},
                                                            {"real", kReal, true},
                                                            {"exp", kReal, false},
                                                            {"com", kText, true}})};

// The slots of the control table's fields.
namespace CONTROLFIELD {
inline constexpr int32_t kKeyword = kControlFields.slot("keyword"), kSwitch = kControlFields.slot("jnr"),
                         kDateField = kControlFields.slot("datum"), kUnit = kControlFields.slot("unit"),
                         kIntegerField = kControlFields.slot("integer"), kRealField = kControlFields.slot("real"),
                         kExponent = kControlFields.slot("exp");
}  // namespace CONTROLFIELD

}  // namespace TABLEFIELDS
