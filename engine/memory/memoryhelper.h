// Memory paths and memory addresses of the memory registry.
//
// Variables of the registry are named by a variable name (16 characters)
// and a memory path (33 characters: a component, or a component, "/" and a
// subcomponent, 16 characters each); a memory address is the path, "/" and
// the name (50 characters). All are blank-padded texts of fixed length, cut
// on the right when a longer text is stored; two of them are equal when
// they are equal without trailing blanks (case counts). Splitting always
// uses the last "/", so a path may itself hold "/".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace MEMORYHELPERMODULE {

inline constexpr size_t LENVARNAME = 16;        // variable name
inline constexpr size_t LENCOMPONENTNAME = 16;  // component and subcomponent
inline constexpr size_t LENMEMPATH = 33;        // memory path
inline constexpr size_t LENMEMADDRESS = 50;     // memory address
inline constexpr size_t LENMEMTYPE = 50;        // type text
inline constexpr char kSeparator = '/';

// The component without trailing blanks, and with a subcomponent "/" and
// the subcomponent without trailing blanks, in 33 characters.
std::string CREATE_MEM_PATH(std::string_view component, std::optional<std::string_view> subcomponent = std::nullopt);
// The path without trailing blanks, "/" and the name without trailing
// blanks, in 50 characters.
std::string CREATE_MEM_ADDRESS(std::string_view memPath, std::string_view varName);
// The path before the last "/" (blank without one, or when it is the first
// character) and the name after it (the whole address without one).
void SPLIT_MEM_ADDRESS(std::string_view memAddress, std::string& memPath, std::string& varName);
// The component before the last "/" and the subcomponent after it; without
// one the whole path (cut to 16 characters) and a blank subcomponent.
void SPLIT_MEM_PATH(std::string_view memPath, std::string& component, std::string& subcomponent);
// A name longer than maxLength (without trailing blanks) is stored cut; the
// registry goes on with the cut name and says so in the shared message text
// ("The <description> '<name>' has more than <maxLength> characters; it is
// kept as '<cut name>'.").
void MEM_CHECK_LENGTH(std::string_view name, int32_t maxLength, std::string_view description);

}  // namespace MEMORYHELPERMODULE
