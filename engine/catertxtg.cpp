// German texts of the message catalog, section by section in catalog order.
#include "catertxt.h"

namespace {

constexpr CatalogSectionText kSections[] = {
    {"AREA", R"CAT(
  10 Error: Verbotener Pfad: Bitte wenden Sie sich an die veldra-Autoren.
  20 Error: Es wurden zu viele Blöcke gefunden.
  30 Error: Die geforderte Hauptspeichergröße von [i4] MB ist nicht
            verfügbar
  40 Information: [ i5] MB sind verfügbar.
)CAT"},
};

}  // namespace

std::span<const CatalogSectionText> germanCatalog() { return kSections; }
