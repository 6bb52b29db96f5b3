// The rating curve tool "Tlvschl": water level against discharge (h-Q
// curves) of river sections from their surveyed cross-sections.
//
// The section table (default tlvprofi.dbf in the project's database folder)
// names per record the cross-section line file (the profile name of
// positions 1-5 followed by "cut.lin", in the isoline folder), the river
// element key (positions 6-17 when the table's field lupe is 1 wide, else
// positions 6-8, 9-10 and 11-18), the stations s1 and s2 that bound the
// channel, the Strickler roughness raubw_m, the slope gefaelle as the n of
// 1 : n, the mean and the flood discharge mq and hq. The profile is the
// line element of more than two points that is not a frame (x the stations,
// y the elevations times the exaggeration of the file's "*cut:" line), so
// that a section saved from the measured-values tool (two frames, the
// ground line, water areas) is read as it is.
//
// Levels rise from the channel bottom (10 zmin rounded, over 10) in steps
// of 0.1 m, at most 99 of them; a level that meets a point's elevation
// exactly is raised by 0.001 (again until it meets none), so runs repeat.
// The discharge of a level is the sum over its wetted parts (entry where
// the profile falls through the level, the submerged points, exit where it
// rises through it, or the channel's end) of
//     Q = 60 A (A / P)^(2/3) k sqrt(1 / n)
// with A the part's area below the level and P its wetted perimeter: the
// factor 60 gives the discharges in m3/min, which the first row after the
// bottom without a comment of its own says in COM ("Q in m3/min") and the
// closing message repeats (mq and hq are compared in the same unit); the
// levels end with the first whose discharge exceeds hq. One table per
// section, named by the profile and "cut.dbf", in the database folder:
// NAME, LUPE, IS, JZ, MG (the key), Q (F7.3, or the mantissa with its
// exponent in QEXP outside 0.1 to 999), W (depth above the bottom level),
// AUSUFER (the wetted perimeter over the one at MQ), COM.
//
// Refused with a message and a positive status: a missing numeric field
// (ORVANTIE 20); in an error box "Tlvschl" naming the cross-section file, a
// cross-section of several lines ("Cross section consists of several
// parts"), limits that do not bound the channel (s1 or s2 outside the
// profile, or s2 not beyond s1), fewer than 2 levels, a wetted part of more
// than 103 vertices, a mean discharge of 0 or below. The tables written
// before stay.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "toolbox/util/tlv_dbase.h"

namespace GIS {

// One record of the section table.
struct RiverSection {
    std::string lineFile;  // the profile name trimmed and "cut.lin"
    std::string key;       // 12 characters (one-character form) or 13
    float s1 = 0, s2 = 0, roughness = 0, slope = 0, mq = 0, hq = 0;
};

// One row of a rating curve.
struct RatingRow {
    float depth = 0, discharge = 0, perimeter = 0, ausufer = 1;
};

// The rows of a profile (stations x, elevations y already divided by the
// exaggeration, n points) between the 1-based points d and e: status
// positive after the message for too few levels or a wetted part beyond
// 103 vertices (the name heads the message). zmin the bottom, mqRow the
// 1-based MQ row (0 none), reference the perimeter there.
void ratingRows(const std::string& name, std::span<const double> x, std::span<const double> y, int32_t d, int32_t e,
                const RiverSection& s, std::vector<RatingRow>& rows, double& zmin, int32_t& mqRow, double& reference,
                int32_t& status);

// The values of a row's record: the key (name, the magnifier code of
// codeWidth characters, column, row, layer, as the section table holds
// them), then Q, QEXP, W, AUSUFER, COM.
TLV::RecordValues ratingValues(const std::string& key, int32_t codeWidth, const RatingRow& row,
                               const std::string& comment);

// The tool: parameter blank lets the user choose the table.
void TLVSCHL(std::string& parameter, int32_t& status);
// Reads the open table's records and writes the rating curve tables.
void TLVSCHLU(const std::string& table, std::span<double> x, std::span<double> y, int32_t& status);

}  // namespace GIS
