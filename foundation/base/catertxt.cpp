/*
 * Turns the compiled-in catalog texts into fixed-width Windows-1252 lines and looks them up by
 * section name. A catalog's first lookup parses both of its languages into a cache keyed by the
 * catalog's address, and later lookups read from there. CATERTXTE and CATERTXTG go through
 * provideSection and providedLines, which try the added sections before the cache, and end the
 * program when neither has the section. The lookups return views into the stored lines, while
 * provideSection copies them into the caller's array.
 */
#include "catertxt.h"

#include <array>
#include <map>
#include <string>
#include <vector>

#include "console.h"
#include "fixedtext.h"
#include "geoutil_text.h"
#include "utilit90.h"

namespace {

// Lookups trim trailing blanks from the key they search for, so a section is found only when its
// name in the table has none.
struct ParsedCatalog {
    std::map<std::string, std::vector<std::string>, std::less<>> sections;
};

std::vector<std::string> parseSection(std::string_view text, size_t width) {
    std::vector<std::string> lines;
    // The block opens with a line end; kept, it would become an empty first line and shift every
    // index by one.
    if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        // Conversion comes before the fit: a UTF-8 umlaut takes two bytes and its Windows-1252
        // form one, so fitting first would cut or pad such lines at the wrong column.
        std::string line = FIXEDTEXT::fit(CONSOLE::utf8ToCp1252(text.substr(pos, end - pos)), width);
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

ParsedCatalog parseCatalog(std::span<const CatalogSectionText> sections, size_t width) {
    ParsedCatalog c;
    // emplace keeps the first entry, so a second section of the same name in one table is ignored.
    for (const auto& s : sections) c.sections.emplace(std::string(s.name), parseSection(s.text, width));
    return c;
}

// The parsed languages of each catalog, made on first use.
const ParsedCatalog& parsed(const Catalog& catalog, bool english) {
    // Entries are never erased, so spans handed out from here stay valid until the program ends.
    static std::map<const Catalog*, std::array<ParsedCatalog, 2>> cache;
    auto it = cache.find(&catalog);
    if (it == cache.end()) {
        it = cache
                 .emplace(&catalog, std::array<ParsedCatalog, 2>{parseCatalog(catalog.english(), catalog.lineWidth),
                                                                 parseCatalog(catalog.german(), catalog.lineWidth)})
                 .first;
    }
    return it->second[english ? 0 : 1];
}

// Sections added by tests, per catalog and language.
std::map<const Catalog*, std::array<ParsedCatalog, 2>> g_extra;

void provide(bool english, std::string_view sectionKey, CatalogLines& lines, int32_t& count) {
    if (!provideSection(engineCatalog(), english, sectionKey, lines, count)) {
        const std::string name = FIXEDTEXT::trimRight(sectionKey);
        if (english) {
            CONSOLE::writeFree("Group: " + name);
            CONSOLE::writeFree("Heavy Error in TALVERON-Error-Management.");
            CONSOLE::writeFree("Please contact the veldra authors.");
        } else {
            CONSOLE::writeFree("Gruppe: " + name);
            CONSOLE::writeFree("Schwerer Fehler im TALVERON-Fehler-Management");
            CONSOLE::writeFree("Wenden Sie sich bitte an das UVTZ!");
        }
        // The pause waits only when a person can answer.
        ABORTPAUSE(english ? "Press Enter to continue" : "Geben Sie Enter ein, um fortzusetzen");
        CONSOLE::stopProgram(1);
    }
}

}  // namespace

void CATERTXTE(std::string_view sectionKey, CatalogLines& lines, int32_t& count) {
    provide(true, sectionKey, lines, count);
}

void CATERTXTG(std::string_view sectionKey, CatalogLines& lines, int32_t& count) {
    provide(false, sectionKey, lines, count);
}

void installExtraSections(bool english, std::span<const CatalogSectionText> sections) {
    installExtraSections(engineCatalog(), english, sections);
}

// Replaces the whole added set of that catalog and language, so spans taken earlier from added
// sections must not be used afterwards. An empty span leaves an empty set, and lookups fall
// through to the catalog's own sections.
void installExtraSections(const Catalog& catalog, bool english, std::span<const CatalogSectionText> sections) {
    g_extra[&catalog][english ? 0 : 1] = parseCatalog(sections, catalog.lineWidth);
}

bool provideSection(const Catalog& catalog, bool english, std::string_view sectionKey, CatalogLines& lines,
                    int32_t& count) {
    count = 0;
    bool found = false;
    const auto section = providedLines(catalog, english, sectionKey, found);
    // The length test sees the key untrimmed: nine characters are refused even when the ninth is a
    // blank that the lookup would ignore.
    if (!found || sectionKey.size() > 8) return false;
    const size_t n = std::min(section.size(), lines.size());
    for (size_t k = 0; k < n; ++k) lines[k] = section[k];
    count = static_cast<int32_t>(n);
    return true;
}

std::span<const std::string> providedLines(const Catalog& catalog, bool english, std::string_view sectionKey,
                                           bool& found) {
    const std::string key = FIXEDTEXT::trimRight(sectionKey);
    if (const auto e = g_extra.find(&catalog); e != g_extra.end()) {
        const auto& sections = e->second[english ? 0 : 1].sections;
        if (const auto it = sections.find(key); it != sections.end()) {
            found = true;
            return it->second;
        }
    }
    return catalogLinesOf(catalog, english, key, found);
}

const Catalog& engineCatalog() {
    // Must stay one object: the cache and the added sections are keyed by its address, so a copy
    // would be parsed again and would not see sections added to the engine's catalog.
    static const Catalog kEngine{englishCatalog, germanCatalog, 81};
    return kEngine;
}

std::span<const std::string> catalogLinesOf(const Catalog& catalog, bool english, std::string_view sectionKey,
                                            bool& found) {
    const auto& sections = parsed(catalog, english).sections;
    const auto it = sections.find(FIXEDTEXT::trimRight(sectionKey));
    found = it != sections.end();
    if (!found) return {};
    return it->second;
}

// Bypasses added sections and shows only what is compiled in.
std::span<const std::string> catalogSectionLines(bool english, std::string_view sectionKey, bool& found) {
    return catalogLinesOf(engineCatalog(), english, sectionKey, found);
}
