// The conversion tool Tlvspool: a line graphics file is copied into the
// other form (a binary file into a text file ".bla", a text file into a
// binary file ".blb"); a graphic file ".tlv" goes to the export of the GIS
// converters (GIS::TLVOTHER), which saves it in the form the user picks. Without a file name the user chooses one.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace TLV {

// file: in the file to convert (blank: chosen), out the file converted.
// status 0 after a conversion or a cancel; positive after a failure that
// was reported ("tlvspool" on the traceback): an unreadable source
// (TLVTOOLS 20), no file selector (TALVERON 130), a failed copy.
void TLVSPOOL(std::string& file, std::span<double> x, std::span<double> y, int32_t& status);

}  // namespace TLV
