// English texts of the message catalog, section by section in catalog order.
#include "catertxt.h"

namespace {

constexpr CatalogSectionText kSections[] = {
#include "foundation/base/catalog/en_g1_area_graphik.inc"
#include "foundation/base/catalog/en_g2_input.inc"
#include "foundation/base/catalog/en_g3_orvantie_walk.inc"
};

}  // namespace

std::span<const CatalogSectionText> englishCatalog() {
    return kSections;
}
