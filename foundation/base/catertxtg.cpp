// German texts of the message catalog, section by section in catalog order.
#include "catertxt.h"

namespace {

constexpr CatalogSectionText kSections[] = {
#include "foundation/base/catalog/de_g1_area_graphik.inc"
#include "foundation/base/catalog/de_g2_input.inc"
#include "foundation/base/catalog/de_g3_orvantie_walk.inc"
};

}  // namespace

std::span<const CatalogSectionText> germanCatalog() {
    return kSections;
}
