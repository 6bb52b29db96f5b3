// The step exchange with the hydrological model ArcEGMO: the two programs
// take turns on fixed-name exchange files in the engine's temporary folder
// (the logical name "geotmp"), and two flag files say whose turn it is:
// "arcegmo.inf" (first line "arcegmo") lets ArcEGMO work, "veldra.inf"
// (first line "veldra", written by ArcEGMO) gives the turn back to the
// engine.
//
// Exchange files (all in the temporary folder):
//   ae_tlv.con  the exchange record, 320 bytes (ae_record.h)        both ways
//   ae_tlv.f01  groundwater level per grid element (ngrid)         to ArcEGMO
//   ae_tlv.f02  base flow per river grid element (ngrid_fgw)       to ArcEGMO
//   ae_tlv.f03  direct river discharges (n_qfl_tlv_to_ae)          to ArcEGMO
//   ae_tlv.f04  discharges of lakes into rivers (n_qfl_tlv_4_ae)   to ArcEGMO
//   ae_tlv.f05  percolation per grid element of a sub-step, mm     from ArcEGMO
//   ae_tlv.f06  interflow per river grid element (ngrid_fgw)       from ArcEGMO
//   ae_tlv.f07  river inflows (n_qfl_ae_to_tlv)                    from ArcEGMO
//   ae_tlv.f08  boundary inflows (n_rand)                          from ArcEGMO
//   ae_tlv.f11  record number per grid element (ngrid, integers)   to ArcEGMO, first exchange
// A file of count 0 is neither written nor read.
//
// Layout of the data files: fixed-length records without headers or
// markers, record k at byte (k - 1) x L. With n values below 4096, L is 8 n
// bytes and record 1 holds all values; with n of 4096 or more, L is 32768
// bytes and record k holds values 4096 (k - 1) + 1 to min(4096 k, n), the
// bytes behind the last value of the last record being zero. Doubles are
// 8-byte little-endian; the integer file uses the same record lengths with
// 4-byte values, so that its records are half filled.
//
// Every file the engine writes is written complete under a temporary name
// beside it and renamed into place, so that ArcEGMO never reads half a file
// (and never one of the engine's files while it is being replaced).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/input/ae_record.h"

// The temporary folder ("geotmp") with a closing path separator. status:
// the failure of the name look-up (message shown).
void AETEMPFOLDER(std::string& folder, int32_t& status);

// Hands the turn to ArcEGMO: removes a "veldra.inf" that is still there
// (OUTPUT 30 with its path when it stays), then makes "arcegmo.ini" with
// the lines "arcegmo" and "#eof" and renames it to "arcegmo.inf" (a
// leftover "arcegmo.inf" is removed and the rename tried once more; a
// lasting failure is OUTPUT 30 with the path). "geoconta" on the traceback
// after a failure.
void GEOCONTARC(int32_t& status);
// Waits for the engine's turn: every 100 ms until "veldra.inf" is there
// with the first line "veldra", then removes "arcegmo.inf" (when still
// there) and "veldra.inf"; a flag that stays is TALVERON 30 with its path.
// The wait ends with SOVIER 320 after the run setting of the partner wait
// limit when nobody at the console can end it, or when somebody presses
// Escape; the flag "arcegmo.inf" is then withdrawn. "geocontg" on the
// traceback after a failure.
void GEOCONTGEO(int32_t& status);

// The data files (layout above), n values. Reading: the file must hold
// them all (TALVERON 20 with the path's last 64 characters otherwise,
// "ae_tlvrd"); writing: TALVERON 30 and "ae_tlvwt". n = 0 touches no file.
void AE_TLVRD(std::string_view path, std::span<double> values, int32_t n, int32_t& status);
void AE_TLVRDI(std::string_view path, std::span<int32_t> values, int32_t n, int32_t& status);
void AE_TLVWT(std::string_view path, std::span<const double> values, int32_t n, int32_t& status);
void AE_TLVWTI(std::string_view path, std::span<const int32_t> values, int32_t n, int32_t& status);
// The exchange record file ae_tlv.con, 320 bytes.
void AE_CONRD(std::string_view path, AeRecord& record, int32_t& status);
void AE_CONWT(std::string_view path, const AeRecord& record, int32_t& status);

// The step exchange, the "arcegmo" branch of the callback: at the first
// exchange the wait for ArcEGMO's start, the check of the exchange
// constants and the initial files; then ArcEGMO's sub-steps taken over up
// to the engine's step (their percolations summed), the report of the
// exchange (VELDRA 10), and the engine's state of the step handed over for
// the next. Result 0, or 1 after a failure with "cback" on the traceback.
int32_t ARCEGMOEXCHANGE();

// The text of a number in a Fortran edit descriptor of width w, kind 'S'
// for ESw.d (one non-zero digit before the point, d after it, exponent
// E+nn), 'E' for Ew.d (0. and d digits, exponent E+nn) or 'F' for Fw.d,
// right-aligned; a number too wide for its field at d decimals by the one
// rule of a number in a field (NUMBERFIT): with fewer, and where not even
// that fits whole, longer than w (the listings these write grow; a table's
// record takes DBASE::TableNumbers). fortranInt is Iw, an integer too wide
// for it whole.
std::string fortranReal(double value, char kind, int32_t w, int32_t d);
std::string fortranInt(int64_t value, int32_t w);
