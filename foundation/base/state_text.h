// The text of a subsystem's state (SUBSYSTEM::describe): one line per
// field, so that two texts compare field by field and a difference names
// its field.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace SUBSYSTEM {

// Writes a state text: one "name=value" line per field, reals by their
// exact bits, texts with their length.
class StateText {
  public:
    template <class T>
    StateText& operator()(std::string_view field, const T& value) {
        out_ << field << '=';
        put(value);
        out_ << '\n';
        return *this;
    }
    std::string text() const { return out_.str(); }

  private:
    template <class T>
    void put(const T& v) {
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
            out_ << v.size() << ':' << v;
        } else if constexpr (std::is_floating_point_v<T>) {
            out_ << std::hexfloat << v << std::defaultfloat;
        } else if constexpr (std::is_enum_v<T>) {
            out_ << static_cast<int64_t>(v);
        } else if constexpr (std::is_array_v<T>) {
            out_ << '[' << std::extent_v<T> << ']';
            for (const auto& e : v) {
                out_ << ' ';
                put(e);
            }
        } else if constexpr (std::is_pointer_v<T>) {
            out_ << (v == nullptr ? "null" : "set");
        } else if constexpr (requires { v.size(); v.begin(); }) {
            out_ << '[' << v.size() << ']';
            for (const auto& e : v) {
                out_ << ' ';
                put(e);
            }
        } else if constexpr (requires { v.first; v.second; }) {
            put(v.first);
            out_ << ':';
            put(v.second);
        } else if constexpr (requires { v.has_value(); }) {
            if (v.has_value()) {
                put(*v);
            } else {
                out_ << "none";
            }
        } else {
            out_ << +v;
        }
    }
    std::ostringstream out_;
};

}  // namespace SUBSYSTEM
