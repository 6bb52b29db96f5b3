// Text providers of the message catalog.
//
// The texts are data compiled into the program: one table of sections per
// language, in catalog order. Each section is a block of lines written in the
// catalog's line layout, in UTF-8 in the source:
//   columns 1-4   message number, right-aligned (header line only)
//   column 5      blank
//   column 6 on   "Error:", "Warning:" or "Information:" and the text
// and continuation lines blank in columns 1-6. The block starts with a line
// end and every line, the last one too, ends with one. The providers convert
// the lines to Windows-1252 once, on first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "caterror.h"

struct CatalogSectionText {
    std::string_view name;  // upper case, at most 8 characters
    std::string_view text;  // lines in the layout above
};

// The sections of each language in catalog order.
std::span<const CatalogSectionText> englishCatalog();
std::span<const CatalogSectionText> germanCatalog();

// A message catalog: its sections in both languages and the width to which
// its lines are filled with blanks (longer ones are cut).
struct Catalog {
    std::span<const CatalogSectionText> (*english)();
    std::span<const CatalogSectionText> (*german)();
    size_t lineWidth;
};
// The engine's catalog: the sections above in lines of 81 characters.
const Catalog& engineCatalog();
// The lines of a section of a catalog, converted to Windows-1252 on first
// use (empty, found false, when the catalog has no such section).
std::span<const std::string> catalogLinesOf(const Catalog& catalog, bool english, std::string_view sectionKey,
                                            bool& found);
// The lines of a section as the providers hand them out: an added section
// of that name first, else the catalog's own.
std::span<const std::string> providedLines(const Catalog& catalog, bool english, std::string_view sectionKey,
                                           bool& found);
// Fills lines 1..count with a section as the providers hand it out; false
// (count 0) when there is no such section or the key is longer than 8
// characters. Lines after count keep what they held.
bool provideSection(const Catalog& catalog, bool english, std::string_view sectionKey, CatalogLines& lines,
                    int32_t& count);

// Fill lines 1..count with the section's lines (81 characters each); lines
// after count keep what they held. A section that no provider holds ends the
// program after its console report.
void CATERTXTE(std::string_view sectionKey, CatalogLines& lines, int32_t& count);
void CATERTXTG(std::string_view sectionKey, CatalogLines& lines, int32_t& count);

// Adds sections that the providers consult before their own (a seam for
// tests of the catalog machinery with texts of their own); an empty span
// removes them again. The first form adds them to the engine's catalog.
void installExtraSections(bool english, std::span<const CatalogSectionText> sections);
void installExtraSections(const Catalog& catalog, bool english, std::span<const CatalogSectionText> sections);

// The converted lines of a section (empty when the section is unknown):
// for checks of the catalog as data.
std::span<const std::string> catalogSectionLines(bool english, std::string_view sectionKey, bool& found);
