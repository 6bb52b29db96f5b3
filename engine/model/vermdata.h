// Soil class table: soil-physical values of the soil texture classes 1 to
// 99 (sands Ss to St3, silts Uu to Ut4, loams L to Lts, clays T to Tl, raised
// bog and fen peats Hhz1 to Hnz5). Constant data, shared by the recharge
// model and the element parameters of the model build.
#pragma once

#include <cstdint>

// Air capacity of a soil class (vol%: the pore volume drained at field
// capacity); 0 for the classes of the empty ranges. A class outside 1 to 99
// shows "Error in GETLFK: Parameter inkorrekt", waits for Enter and ends the
// program.
float GETLFK(int32_t soilClass);
