// Registers the parameter-table tools with the tool list: Dbftopar
// (parameter tables from a dBase table), Tlvsatop (parameter tables from a
// saved result) and Tlvwator (river levels into the boundary values).
#pragma once

namespace PARAMETERS {

void install();

}  // namespace PARAMETERS
