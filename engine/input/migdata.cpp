/*
 * Owns the shared transport switches and the decay table, whose creation either completes or
 * leaves the table absent.
 */
#include "migdata.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "foundation/base/subsystem.h"

namespace MIGDATA {

bool decayRateLog = false;
bool transportPorosity = false;
LambdaTable lambdac;

bool createLambdac(int32_t classes, int32_t components, std::string& text) {
    releaseLambdac();
    try {
        // Negative extents become 0 before the widening, which would turn -1 into a huge count; 3
        // classes by 2 components give 6 records.
        const size_t count = static_cast<size_t>(std::max(classes, 0)) * static_cast<size_t>(std::max(components, 0));
        lambdac.records.resize(count);
    } catch (const std::bad_alloc& e) {
        releaseLambdac();
        text = e.what();
        return false;
    } catch (const std::length_error& e) {
        releaseLambdac();
        text = e.what();
        return false;
    }
    // The extents are set only after the resize has succeeded, so they never describe records that
    // were not had.
    lambdac.classes = classes;
    lambdac.components = components;
    lambdac.allocated = true;
    return true;
}

void releaseLambdac() {
    lambdac = LambdaTable{};
}

void reset() {
    decayRateLog = false;
    transportPorosity = false;
    releaseLambdac();
}

}  // namespace MIGDATA

VELDRA_SUBSYSTEM(transport_input, MIGDATA::reset)
