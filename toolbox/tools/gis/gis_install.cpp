#include "gis_install.h"

#include <string>
#include <vector>

#include "tiftolin.h"
#include "tlvdata.h"

namespace GIS {

void install() {
}

}  // namespace GIS
