/*
 * Supplies the engine's date conversion with TLVDATA.refdate, read at each call.
 */
#include "tlv_dates.h"

#include "toolbox/base/tlv_settings.h"

namespace TLV {

void GEODAT(std::string& date, float& time, int32_t mode) {
    ::GEODAT(date, time, mode, TLVDATA.refdate);
}

}  // namespace TLV
