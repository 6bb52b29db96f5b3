#include "tlv_settings.h"

TlvData TLVDATA;

void resetTlvData() {
    TLVDATA = TlvData{};
}
