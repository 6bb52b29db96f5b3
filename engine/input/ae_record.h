// The exchange record of the ArcEGMO coupling: the constants that the
// engine and ArcEGMO both keep, whose 320-byte image is the exchange file
// "ae_tlv.con". The boundary input fills the path of the coupling table and
// the number of its inflow names (EGMORAND), the coupling set-up the counts,
// each coupled sub-step the time, the step and the date; the flow step
// reads the step back after the exchange and the program kind when it times
// the exchange.
//
// Image layout (little-endian; texts blank-filled):
//   offset  width  field
//        0      8  t                 model time of the exchange, s (double)
//        8      8  dt                step length, s (double)
//       16      4  ngrid             ArcEGMO grid elements
//       20      4  nsch              coupled layers
//       24      4  nfgw              distinct river-network (FGW) ids above 0
//       28      4  ngrid_fgw         grid elements with an FGW id
//       32      4  n_qfl_ae_to_tlv   river inflows from ArcEGMO
//       36      4  n_qfl_tlv_to_ae   direct river discharges to ArcEGMO
//       40      4  n_qfl_tlv_4_ae    lake-to-river discharges for ArcEGMO
//       44      4  n_rand            distinct boundary inflow numbers
//       48      4  n_egz             boundary inflow cells (inflow names)
//       52      2  program_kind      1 engine inside a host program, 2 console engine
//       54     10  Datumakt          a date dd.mm.yyyy
//       64    256  arcegmo_dir       path of the coupling table
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

constexpr size_t kAeRecordBytes = 320;

struct AeRecord {
    double t = 0.0;
    double dt = 0.0;
    int32_t ngrid = 0, nsch = 0, nfgw = 0, ngridFgw = 0;
    int32_t nQflAeToTlv = 0, nQflTlvToAe = 0, nQflTlv4Ae = 0;
    int32_t nRand = 0, nEgz = 0;
    // 1 while the engine runs inside a host program, 2 for the console
    // engine (its entry sets it before the run driver starts).
    int16_t programKind = 1;
    std::string datumakt = std::string(10, ' ');
    // Path of the coupling table (without padding; the image pads it).
    std::string arcegmoDir;
};
extern AeRecord AE_RECORD;

// The 320-byte image of a record.
std::array<unsigned char, kAeRecordBytes> packAeRecord(const AeRecord& record);
// The record of an image (texts as the image holds them, the path without
// trailing blanks).
AeRecord unpackAeRecord(std::span<const unsigned char, kAeRecordBytes> image);

// Returns the record to its start state, the program kind included
// (registered with the subsystem registry).
void resetAeRecord();
