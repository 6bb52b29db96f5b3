// The saved gauge and boundary values of an output time (OUTSAVH): the
// point values of wells, waters and named boundary nodes for the gauge
// layer of contour maps, and the gauge-layer arrays of the contour output.
//
// The record file "isosave" (initial state) or "is" + label holds the named
// real array "isosave" (4, R): records of four words, in groups that a
// reader tells apart by words 2 and 4 (see the writers below). A word of
// name characters holds four characters packed as MOVCTI packs them.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/boundary_coordinates.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "output.h"
#include "output_internal.h"
#include "output_savedrun.h"
#include "output_services.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/register/subdivided_cells.h"
#include "engine/flow/subrun_work.h"
#include "foundation/base/utilit90.h"
#include "engine/input/well_geometry.h"

namespace {

using OUTPUTWORK::PathEnd;
using SUBRUNWORK::realWord;

// Name characters first to first + 3 (1-based) of a text as a real word.
float packed(std::string_view text, size_t first) {
    std::array<int32_t, 1> word{};
    MOVCTI(FIXEDTEXT::fit(text.substr(std::min(first - 1, text.size())), 4), word, 4);
    return realWord(word[0]);
}

// The model layer of finite volume v (1-based): a magnifier's layer is
// turned into the layer of the global grid it lies in; an element of a
// subdivided cell takes the layer of its cell. For lakes the subdivided
// cells are not looked at.
int32_t modelLayer(std::span<const int32_t> divizu, int32_t v, bool lake) {
    if (v < 1 || static_cast<size_t>(v) > divizu.size()) return 0;
    int32_t key = divizu[static_cast<size_t>(v - 1)], m = 0, c = 0, r = 0, layer = 0;
    INDEXPK(2, key, m, c, r, layer);
    if (!lake && m > SUBBLDWORK::magnifierCount()) {
        int32_t top = 0, cell = 0, first = 0, second = 0;
        INDEXPX(2, key, top, cell, first, second);
        int32_t parent = cell >= 1 && static_cast<size_t>(cell) < SUBDIVIDED_CELLS.size()
                             ? SUBDIVIDED_CELLS[static_cast<size_t>(cell)]
                             : 0;
        INDEXPK(2, parent, m, c, r, layer);
    }
    if (m > 0) {
        const SUBBLDWORK::Magnifier lu = SUBBLDWORK::magnifier(m);
        layer = (layer - 1) / std::max(lu.fz, 1) + lu.z1;
    }
    return layer;
}

// The records of the call, at most capacity of them.
class Records {
  public:
    Records(std::span<float> words, int32_t capacity) : words_(words), capacity_(capacity) {}
    bool add(float w1, float w2, float w3, float w4, int32_t& status) {
        if (count_ + 1 > capacity_ || static_cast<size_t>(4 * (count_ + 1)) > words_.size()) {
            CatValues v;
            v.i(10);
            CATMESS("OUTPUT", 10, v, status);
            if (status == 0) status = 4;
            return false;
        }
        float* r = &words_[static_cast<size_t>(4 * count_)];
        r[0] = w1;
        r[1] = w2;
        r[2] = w3;
        r[3] = w4;
        ++count_;
        return true;
    }
    int32_t count() const { return count_; }
    std::span<const float> words() const { return words_.first(static_cast<size_t>(4 * count_)); }

  private:
    std::span<float> words_;
    int32_t capacity_;
    int32_t count_ = 0;
};

// Reads a real or integer named array into the buffer when it exists.
template <class T>
bool readIfThere(std::string_view name, std::span<T> buffer, int32_t& status) {
    const int32_t index = MEMNR(name);
    if (index == 0 || buffer.empty()) return true;
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(buffer.size()), MEMORYMOD::entry(index).elementCount());
    if (n < 1) return true;
    if constexpr (std::is_same_v<T, float>) {
        MEMRR1(index, buffer, 1, static_cast<int32_t>(n), status);
    } else {
        MEMRI1(index, buffer, 1, static_cast<int32_t>(n), status);
    }
    return status == 0;
}

// Writes a gauge-layer array under the name, or removes a file of that
// name that an earlier run left when the array does not exist. An array
// that the flow step made (needed) must exist.
bool gaugeLayer(std::string_view array, bool needed, const std::string& path, int32_t& status) {
    if (needed && MEMORYMOD::required(array, status) == 0) return false;
    if (MEMNR(array) != 0) {
        MEMOUT(array, path, status);
        if (status == 0) OUTPUTWORK::pathMessage("OUTPUT", 50, path, status);
        return status == 0;
    }
    FILEDELETE(path, status);
    if (status == 0) return true;
    OUTPUTWORK::pathMessage("OUTPUT", 30, path, status, PathEnd::First);
    if (status == 0) status = 4;
    return false;
}

}  // namespace

void OUTSAVH(std::span<float> w1, std::span<float> w2, std::span<const int32_t> divizu,
             std::span<const int32_t> ravinr, std::span<int32_t> w3, std::span<int32_t> w4,
             std::span<float> records, int32_t capacity, bool initial, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status == 0) status = 4;
        CATERR("outsavh");
    };
    SAVEDRUN::Folders folders;
    if (!SAVEDRUN::folders(folders, status)) return fail();
    if (folders.dummy) return;
    const OUTPUTWORK::Counts n = OUTPUTWORK::counts(status);
    if (status != 0) return fail();

    // The file name: "isosave", or "is" and the label of the interval end
    // (in calendar time its day, counted from half a second after it).
    std::string name = ARR::isosave;
    if (!initial) {
        const float t = CURRENT_INTERVAL.t2;
        std::string label;
        double number = 0.0;
        outputTimeLabel(t, label, number);
        name = SAVEDRUN::fileName("is", label);
    }
    const double flowFactor = timeUnitFactor(MODEL_TIME.flowUnit);

    const int32_t NN = n.nn, NWB = n.nwb, NS = n.ns;
    if (NWB + NS >= 1) {
        Records out(records, capacity);
        std::fill(w3.begin(), w3.end(), 0);
        std::fill(w4.begin(), w4.end(), 0);
        if (!readIfThere(ARR::sovhr, w1, status) || !readIfThere(ARR::sovvr, w2, status) ||
            !readIfThere(ARR::bgvinl, w3, status) || !readIfThere(ARR::bgvnrb, w4, status))
            return fail();
        // The level index of the well and waters entries; every entry counts
        // as 2 while the flow step keeps none.
        auto levelIndex = [](int32_t) { return 2; };
        auto at = [](std::span<const float> w, int32_t entry) {
            return entry >= 1 && static_cast<size_t>(entry) <= w.size() ? w[static_cast<size_t>(entry - 1)] : 0.0f;
        };
        auto element = [&](size_t position) {
            return position < w3.size() ? w3[position] : 0;
        };

        // Wells: a pair of records per filter and element.
        size_t position = 0;
        const bool wells = !initial && WELL_GEOMETRY.allocated;
        for (int32_t k = 1; k <= NWB; ++k) {
            const int32_t elements = static_cast<size_t>(k - 1) < w4.size() ? w4[static_cast<size_t>(k - 1)] : 0;
            const size_t first = position;
            position += static_cast<size_t>(std::max(elements, 0));
            if (!wells || levelIndex(k) <= 1 || static_cast<size_t>(k) > WELL_GEOMETRY.records.size()) continue;
            const WellGeometry& well = WELL_GEOMETRY.records[static_cast<size_t>(k - 1)];
            const bool filters = well.path == 1;
            const int32_t lastFilter = filters ? kWellPoints : 1;
            const int32_t lastElement = filters ? std::min(elements, 1) : elements;
            const float head = std::round(at(w1, NN + k) * 100.0f) / 100.0f;
            const float flow = static_cast<float>(at(w2, NN + k) * flowFactor);
            for (int32_t j = 1; j <= lastFilter; ++j) {
                const float x = well.x[static_cast<size_t>(j - 1)], y = well.y[static_cast<size_t>(j - 1)];
                if (!(std::fabs(x) < 5e37f)) continue;
                for (int32_t e = 0; e < lastElement; ++e) {
                    const int32_t layer = modelLayer(divizu, element(first + static_cast<size_t>(e)), false);
                    if (!out.add(static_cast<float>(layer), x == 0.0f ? 0.001f : x, y, head, status) ||
                        !out.add(flow, packed(well.name, 1), packed(well.name, 5), packed(well.name, 9), status))
                        return fail();
                }
            }
        }

        // At the initial state the waters stand at their initial levels.
        if (initial && MEMNR(ARR::geobgh) != 0 && static_cast<size_t>(NN) < w1.size()) {
            if (!readIfThere(ARR::geobgh, w1.subspan(static_cast<size_t>(NN)), status)) return fail();
        }

        // Lakes: a record per model layer that the lake's elements reach.
        const int32_t lakeNames = MEMNR(ARR::georbn);
        for (int32_t j = 1; j <= NS; ++j) {
            const int32_t elements =
                static_cast<size_t>(NWB + j - 1) < w4.size() ? w4[static_cast<size_t>(NWB + j - 1)] : 0;
            const size_t first = position;
            position += static_cast<size_t>(std::max(elements, 0));
            const int32_t level = levelIndex(NWB + j);
            if (level <= 0) continue;
            std::array<bool, 129> reached{};
            for (int32_t e = 0; e < elements; ++e) {
                const int32_t layer = modelLayer(divizu, element(first + static_cast<size_t>(e)), true);
                if (layer >= 1 && layer <= 128) reached[static_cast<size_t>(layer)] = true;
            }
            std::string lake(12, ' ');
            const int32_t entry = NN + NWB + j;
            if (lakeNames != 0) MEMRC1(lakeNames, lake, entry, entry, status);
            if (status != 0) return fail();
            for (int32_t layer = 1; layer <= 128; ++layer) {
                if (!reached[static_cast<size_t>(layer)]) continue;
                if (!out.add(static_cast<float>(layer), level == 1 ? -1.1e38f : -1e38f, packed(lake, 1),
                             at(w1, entry), status))
                    return fail();
            }
        }

        // Named boundary nodes with a head or a flow: three records each.
        if (!initial && BOUNDARY_COORDINATES.allocated && ravinr.size() >= static_cast<size_t>(NN)) {
            const auto& nodes = BOUNDARY_COORDINATES.records;
            for (int32_t i = 1; i <= NN && static_cast<size_t>(i) <= nodes.size(); ++i) {
                const BoundaryCoordinate& node = nodes[static_cast<size_t>(i - 1)];
                const float head = at(w1, i), flow = at(w2, i);
                if (FIXEDTEXT::isBlank(node.name) || (head == 0.0f && flow == 0.0f)) continue;
                const float layer = static_cast<float>(modelLayer(divizu, ravinr[static_cast<size_t>(i - 1)], false));
                if (!out.add(layer, node.x, node.y, packed("rand", 1), status) ||
                    !out.add(layer, head, static_cast<float>(flow * flowFactor), 0.0f, status) ||
                    !out.add(packed(node.name, 1), packed(node.name, 5), packed(node.name, 9), packed(node.name, 13),
                             status))
                    return fail();
            }
        }

        if (out.count() >= 1) {
            int32_t index = 0;
            MEMDEF(ARR::isosave, MEMORYMOD::kReal, 4, 4, out.count(), 0, 0, index, status);
            if (status == 0) MEMWTR(index, out.words(), status);
            const std::string path = folders.save + name;
            if (status == 0) MEMOUT(ARR::isosave, path, status);
            if (status == 0) OUTPUTWORK::pathMessage("OUTPUT", 50, path, status);
            if (status != 0) return fail();
        }
    }

    // The gauge layers of the contour output.
    const std::string rest = name.substr(2);
    // The observation wells' gauge layer is made by the flow step of every
    // interval.
    const bool observed = !initial && n.np > 0 && !MESSSTELLEN::PEGSTAMM.record.empty();
    if (!gaugeLayer(ARR::pasci, observed, folders.save + "pe" + rest, status) ||
        !gaugeLayer(ARR::masci, false, folders.save + "pm" + rest, status))
        return fail();
}
