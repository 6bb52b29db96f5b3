// Memory paths and memory addresses.
#include "memoryhelper.h"

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"

namespace MEMORYHELPERMODULE {

// Joins the parts without the component's trailing blanks, which would otherwise stand in front of
// the separator. A subcomponent that is given but blank still adds the separator; only an absent
// one leaves it out.
std::string CREATE_MEM_PATH(std::string_view component, std::optional<std::string_view> subcomponent) {
    std::string path = FIXEDTEXT::trimRight(component);
    if (subcomponent.has_value()) {
        path += kSeparator;
        path += FIXEDTEXT::trimmedView(*subcomponent);
    }
    return FIXEDTEXT::fit(path, LENMEMPATH);
}

std::string CREATE_MEM_ADDRESS(std::string_view memPath, std::string_view varName) {
    std::string address = FIXEDTEXT::trimRight(memPath);
    address += kSeparator;
    address += FIXEDTEXT::trimmedView(varName);
    return FIXEDTEXT::fit(address, LENMEMADDRESS);
}

void SPLIT_MEM_ADDRESS(std::string_view memAddress, std::string& memPath, std::string& varName) {
    // Splits at the last separator, since the path in front may hold one itself: component,
    // separator, subcomponent, separator, name gives the first two parts as the path and the rest
    // as the name.
    const size_t last = memAddress.rfind(kSeparator);
    if (last == std::string_view::npos) {
        // Without a separator the whole text counts as the variable name and the path is blank.
        memPath = std::string(LENMEMPATH, ' ');
        varName = FIXEDTEXT::fit(memAddress, LENVARNAME);
        return;
    }
    memPath = FIXEDTEXT::fit(memAddress.substr(0, last), LENMEMPATH);
    varName = FIXEDTEXT::fit(memAddress.substr(last + 1), LENVARNAME);
}

void SPLIT_MEM_PATH(std::string_view memPath, std::string& component, std::string& subcomponent) {
    const size_t last = memPath.rfind(kSeparator);
    // Unlike in SPLIT_MEM_ADDRESS, a text without a separator goes to the first part: it is a
    // component with a blank subcomponent.
    if (last == std::string_view::npos) {
        component = FIXEDTEXT::fit(memPath, LENCOMPONENTNAME);
        subcomponent = std::string(LENCOMPONENTNAME, ' ');
        return;
    }
    component = FIXEDTEXT::fit(memPath.substr(0, last), LENCOMPONENTNAME);
    subcomponent = FIXEDTEXT::fit(memPath.substr(last + 1), LENCOMPONENTNAME);
}

void MEM_CHECK_LENGTH(std::string_view name, int32_t maxLength, std::string_view description) {
    const std::string_view trimmed = FIXEDTEXT::trimmedView(name);
    // A negative maxLength switches the check off. With a limit of 4, a trimmed name of four
    // characters passes and one of five composes the message. The name itself is not changed and
    // the caller gets no status.
    if (maxLength < 0 || trimmed.size() <= static_cast<size_t>(maxLength)) return;
    ERRORLOGMOD::setMessageText("The " + std::string(description) + " '" + std::string(trimmed) +
                                "' has more than " + std::to_string(maxLength) + " characters; it is kept as '" +
                                FIXEDTEXT::trimRight(trimmed.substr(0, static_cast<size_t>(maxLength))) + "'.");
}

}  // namespace MEMORYHELPERMODULE
