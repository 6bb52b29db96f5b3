/*
 * Keeps a field list built at run time in parallel vectors that grow together in add, so a field's
 * slot is its index plus one and 0 can stand for no field.
 */
#include "fieldlist.h"

#include "foundation/base/caterror.h"

namespace TABLEFIELDS {

int32_t Fields::add(std::string_view name, int32_t type, bool required) {
    names_.emplace_back(name);
    types_.push_back(type);
    required_.push_back(required);
    return size();
}

void Fields::add(std::span<const Field> fields) {
    for (const Field& f : fields) add(f.name, f.type, f.required);
}

// Letter case counts; of fields with the same name the first one's slot is given.
int32_t Fields::find(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int32_t>(i) + 1;
    return 0;
}

// status is set only on a miss, so a caller can look up several slots and test it once.
int32_t Fields::slot(std::string_view name, int32_t& status) const {
    const int32_t s = find(name);
    if (s > 0) return s;
    ERRORLOGMOD::OUTMESS("Error in the field list of " + table_ + ": no field " + std::string(name));
    status = 4;
    return 0;
}

std::vector<Field> Fields::fields() const {
    std::vector<Field> out;
    out.reserve(names_.size());
    for (size_t i = 0; i < names_.size(); ++i) out.push_back(Field{names_[i], types_[i], required_[i]});
    return out;
}

}  // namespace TABLEFIELDS
