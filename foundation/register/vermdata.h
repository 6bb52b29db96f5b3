// Soil class table: soil-physical values of the soil texture classes 1 to
// 99 (sands Ss to St3, silts Uu to Ut4, loams L to Lts, clays T to Tl, raised
// bog and fen peats Hhz1 to Hnz5). Constant data, shared by the recharge
// model, its parameter input and the element parameters of the model build.
//
// The classes fall into six groups by number: S 1 to 29, U 30 to 49, L 50 to
// 69, T 70 to 89, Hh 90 to 94, Hn 95 to 99. The classes 24 to 30, 42 to 50,
// 62 to 70 and 82 to 89 hold zeros and a blank name; class 23 carries values
// but no name (a blank code finds it), class 81 only field and air capacity.
//
// The getters take a class number; a number outside 1 to 99 shows
// "Error in <getter>: Parameter inkorrekt" (in this one form, whatever the
// language), waits for Enter and ends the program.
#pragma once

#include <cstdint>
#include <string_view>

// One class of the table.
struct SoilClass {
    const char* name;  // 4 characters, blank-padded
    float fk;          // field capacity, vol%
    float lk;          // air capacity (pore volume drained at field capacity), vol%
    float nfk;         // usable field capacity, vol%
    float phi;         // total porosity, fraction
    float rw;          // residual water content, fraction
    float n;           // van Genuchten shape parameter
    float kf;          // saturated conductivity, in units of 10 m/d (10 000 mm/d)
};

// The row of class 1 to 99 (no check: callers pass a valid class).
const SoilClass& soilClassRow(int32_t soilClass);

// The class whose name equals the first four characters of code (blank-
// padded, compared exactly, case included), searched from class 1 upward;
// 0 when no class has that name.
int32_t soilClassOf(std::string_view code);

// Field capacity FK, vol%.
float GETFK(int32_t soilClass);
// Air capacity LK, vol%: the model build sets the effective porosity of a
// volume with a soil class to LK / 100.
float GETLFK(int32_t soilClass);
// Usable field capacity nFK, vol%.
float GETNFK(int32_t soilClass);
// Total porosity PHI in vol% (100 x the fraction).
float GETPHI(int32_t soilClass);
// Unsaturated conductivity of the class at the water content (vol%) after
// Mualem and van Genuchten, in the unit of KF, at least 1e-15: 1e-15 at or
// below the residual water content, KF from FK + LK upward. Computed in single
// precision. A class whose shape parameter is 1 or less has no curve; it gets
// 1e-15 below saturation and KF at and above it.
float GETC(int32_t soilClass, float waterContent);
