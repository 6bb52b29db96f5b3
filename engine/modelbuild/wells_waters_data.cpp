#include "wells_waters_data.h"

#include "foundation/collections/modliste.h"
#include "foundation/base/subsystem.h"

WellsWatersData BGVIERDATA;
namespace BGVGEW {
std::vector<TYPEDLISTMODULE::LIST_INT> LISTS;
}
ObjectSeries BGVSERIES;

void resetWellsWatersData() {
    BGVIERDATA = WellsWatersData{};
    BGVSERIES = ObjectSeries{};
    BGVGEW::LISTS.clear();
}

VELDRA_SUBSYSTEM(wells_and_waters, resetWellsWatersData)
