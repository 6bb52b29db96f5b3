#include "sections_install.h"

#include "geocut.h"
#include "geoisol_services.h"

namespace SECTIONS {

void install() {
    GEOISOL::toolServices().geocut = geocutService;
}

}  // namespace SECTIONS
