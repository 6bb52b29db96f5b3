// Observation wells (measuring points): the records that both programs keep
// of them.
//
// The location records hold what the observation-well table of a model says
// of each well; the engine's input phase fills them (the well table gives
// names, place and weight, the readings table the position of each well's
// series of readings) and the observation build turns them into observation
// points, the master records of messstellen_points.h, which stay for the
// run (the build releases the location records unless a measurement mask
// or the well optimisation needs them). The measurement records hold each
// well's readings. Wells are numbered from 1 in the order of the table;
// record j - 1 of a vector is well j.
//
// The module only allocates and releases; the meaning of every member is
// that of the readers that fill it.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "foundation/base/placecode.h"

namespace MESSSTELLEN {

// Marker of a measured value that is not there; a value counts as present
// when it is greater than kNoValueLimit.
inline constexpr float kNoValue = -1.0e38f;
inline constexpr float kNoValueLimit = -5.0e37f;

// The packed place of a well, one 32-bit integer that the location records,
// the observation points and the saved master records ("pegstamm") hold:
// layer, magnifier and further value (the isotherm class) in the packed
// place of placecode.h, its own form for a layer from 100 on. The
// magnifier is below 100, the further value 0 or more, at most
// largestFurther(layer).
inline constexpr int32_t kShallowLayers = PLACECODE::kShallowLayers;
inline int32_t largestFurther(int32_t layer) {
    return PLACECODE::largestFurther(layer);
}
inline int32_t packPlace(int32_t layer, int32_t magnifier, int32_t further) {
    return PLACECODE::pack(layer, magnifier, further);
}
inline void unpackPlace(int32_t code, int32_t& layer, int32_t& magnifier, int32_t& further) {
    PLACECODE::unpack(code, layer, magnifier, further);
}

// The location record of one well.
struct T_MESSORT {
    std::string name = std::string(16, ' ');    // external name, 16 characters
    std::string namkop = std::string(12, ' ');  // internal name: what the well is attached to, 12 characters
    // Up to three group names, 8 characters each, lower case.
    std::array<std::string, 3> group{std::string(8, ' '), std::string(8, ' '), std::string(8, ' ')};
    float x = 0.0f;
    float y = 0.0f;
    // The place as its table gives it, in double: x and y in single
    // precision lie up to 0.5 m off at Gauss-Kruger coordinates (4,500,000
    // m), more than a narrow column is wide. NaN where no table gave it.
    double placeX = std::numeric_limits<double>::quiet_NaN();
    double placeY = std::numeric_limits<double>::quiet_NaN();
    float value = kNoValue;  // measured head without time (a steady run, a protection target)
    float valueWeight = 1.0f;  // the weight (wichtung) of the reading that gave it
    // Packed place (packPlace): layer, magnifier number and isotherm number.
    int32_t code = 0;
    int32_t first = 0;  // position of the well's first reading in the reading times "geopst"
    int32_t count = 0;  // number of the well's readings there
    // The well's weight of its readings in PEST, as the table gives it (a
    // blank field or none: 1).
    float weight = 1.0f;
    int8_t flag = 0;    // not set by the readers
    int32_t record = 0;  // the record of the observation-well table that gave it (0: none)
};

// The measurement record of one well: its m stored readings. A member
// without value is not allocated.
struct T_PEGBEW {
    std::optional<std::vector<float>> heads;         // m heads (kNoValue: none)
    std::optional<std::vector<float>> weights;       // m weights of the readings
    std::optional<std::string> headValuations;       // m characters; blank: an ordinary reading
    std::optional<std::vector<float>> discharges;    // m discharges in m3/s (kNoValue: none)
    std::optional<std::string> dischargeValuations;  // m characters
    // m x components characters, the readings of one component adjacent:
    // reading i of component k at (i - 1) + m (k - 1).
    std::optional<std::string> componentValuations;
};

// Number of wells in the location records.
extern int32_t nmess;

struct LocationRecords {
    bool allocated = false;
    std::vector<T_MESSORT> record;  // record j - 1 is well j
    // The file name of the observation-well table that gave them and the
    // names of its fields of the internal name and of the place, for
    // messages about a well later in the run.
    std::string table;
    std::string internalField, placeFields;
};
extern LocationRecords MESSORT;

struct MeasurementRecords {
    bool allocated = false;
    std::vector<T_PEGBEW> record;  // record j - 1 belongs to location record j - 1
};
extern MeasurementRecords PEGBEW;

// Releases the location records if they are allocated and allocates them
// for n wells (n below 0 counts as 0), each record in its start state. A
// failed request shows the system's text and returns its status with
// "allocmessort" in the traceback.
void ALLOCMESSORT(int32_t n, int32_t& status);
// Releases the location records; nothing when they are not allocated.
void DEALLOCMESSORT(int32_t& status);
// Releases the measurement records if they are allocated and allocates them
// for n wells with every member unallocated; "allocpegbew" on failure.
void ALLOCPEGBEW(int32_t n, int32_t& status);

// Gauge values of the wells at the last two hydrograph times, as the
// hydrograph files store them: M wells x 2 values x 2 planes (plane 1 the
// previous hydrograph time, plane 2 the current one), well fastest. The
// flow step fills them; every value starts as kNoValue.
struct GaugePlanes {
    bool allocated = false;
    int32_t wells = 0;
    std::vector<float> values;
    float& at(int32_t well, int32_t value, int32_t plane) {
        return values[static_cast<size_t>(well - 1) +
                      static_cast<size_t>(wells) * (static_cast<size_t>(value - 1) + 2 * static_cast<size_t>(plane - 1))];
    }
};
extern GaugePlanes GEOPEG96;  // heads
extern GaugePlanes GEOPEQ96;  // discharges
// Releases the planes if they are allocated and allocates them for n wells;
// "allocgeopeg96" ("allocgeopeq96") on failure.
void ALLOCGEOPEG96(int32_t n, int32_t& status);
void ALLOCGEOPEQ96(int32_t n, int32_t& status);

// Returns the module to its start state (tests).
void reset();

}  // namespace MESSSTELLEN
