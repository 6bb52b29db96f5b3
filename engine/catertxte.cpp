// English texts of the message catalog, section by section in catalog order.
#include "catertxt.h"

namespace {

constexpr CatalogSectionText kSections[] = {
    {"AREA", R"CAT(
  10 Error: Forbidden path: Please contact the veldra authors.
  20 Error: Too many blocks were found.
  30 Error: The required memory of [i4] MB is not available.
  40 Information: [ i5] MB are available.
)CAT"},
};

}  // namespace

std::span<const CatalogSectionText> englishCatalog() { return kSections; }
