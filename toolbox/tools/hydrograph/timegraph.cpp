// The frame of the hydrograph builders and the balance graph.
#include "timegraph.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "foundation/formats/hydrograph_units.h"
#include "inpgang.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/compose/isolab.h"
#include "toolbox/display/isopshow.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/register/arrays.h"

namespace HYDROGRAPH {

namespace {

// Builds time graphs as a sequence of elements in a shared graphic block and draws the balance
// graphs with it. A TimeGraph opens the block and its work area when constructed, then needs a
// name, a time axis and the frames, in that order, before curves, labels and legends are added;
// show passes the block on and closes the area. Its steps return false after reporting an error,
// so callers just leave, and the destructor closes what is still open. File names are kept unique
// through a table that outlives the graphs. GEOGRAFB puts one run's volumes and flows into one
// graph, or two runs into two graphs.
bool english() {
    return INSTALL.language == 1;
}

// The base names given in this session and the object each belongs to.
std::map<std::string, std::string>& givenNames() {
    // A function-local static, so the table is shared by all graphs and lasts until
    // forgetGraphNames empties it.
    static std::map<std::string, std::string> names;
    return names;
}

}  // namespace

// Chooses between a calendar axis, for time units from 6 on, and a numeric axis in the given unit.
// The calendar limits go through GEOSCAK as date texts, the numeric ones through GEOSCA as
// numbers.
TimeAxis timeAxis(float first, float last, int32_t timeUnit) {
    TimeAxis a;
    if (timeUnit >= 6) {
        a.dates = true;
        std::string d1(10, ' '), d2(10, ' '), start(10, ' '), end(10, ' ');
        // GEODAT is used in both directions: mode 2 writes the time as a date text, mode 1 reads a
        // date text back into a time.
        TLV::GEODAT(d1, first, 2);
        TLV::GEODAT(d2, last, 2);
        float span = 0.0f;
        TLV::GEOSCAK(FIXEDTEXT::fit(d1, 10), FIXEDTEXT::fit(d2, 10), start, end, span);
        float x0 = 0.0f, x1 = 0.0f, t2000 = 0.0f;
        std::string text = FIXEDTEXT::fit(start, 10);
        TLV::GEODAT(text, x0, 1);
        text = FIXEDTEXT::fit(end, 10);
        TLV::GEODAT(text, x1, 1);
        text = "01.01.2000";
        TLV::GEODAT(text, t2000, 1);
        // Calendar positions count from 01.01.2000, the same day the *tdim line names. The origin
        // is kept because exactTimeAxis needs it for its own limits.
        a.origin = t2000;
        a.x0 = static_cast<double>(x0) - t2000;
        a.x1 = static_cast<double>(x1) - t2000;
        a.line = "*tdim: k 01.01.2000";
        return a;
    }
    const HYDROUNITS::Unit unit = HYDROUNITS::time(timeUnit);
    a.factor = unit.factor;
    // Times are divided by the unit's factor: with a factor of 86400, a time of 864000 becomes 10.
    // The axis takes both limits as they stand after GEOSCA.
    float lo = static_cast<float>(first / a.factor), hi = static_cast<float>(last / a.factor), step = 0.0f;
    TLV::GEOSCA(lo, hi, step);
    a.x0 = lo;
    a.x1 = hi;
    a.line = "*tdim: " + std::string(unit.text);
    return a;
}

// True when neither limit reaches 0.00001 in magnitude but at least one is not 0. A range of 0 to
// 0.000005 is tiny; 0 to 0 is not.
bool tinyValues(double lo, double hi) {
    constexpr double kSmallestStep = 0.00001;
    const double largest = std::max(std::fabs(lo), std::fabs(hi));
    return largest > 0.0 && largest < kSmallestStep;
}

// Leaves a normal range alone and widens one that is flat, inverted or tiny by a tenth of its
// largest magnitude on each side. 12 to 12 becomes 10.8 to 13.2, and 0 to 0 becomes -1 to 1, so a
// frame has a height even for constant values.
void rangeAroundValues(double& lo, double& hi) {
    if (hi > lo && !tinyValues(lo, hi)) return;
    const double largest = std::max(std::fabs(lo), std::fabs(hi));
    const double d = largest != 0.0 ? largest * 0.1 : 1.0;
    lo -= d;
    hi += d;
}

// Only a calendar axis is changed: it begins and ends at the given times instead of the limits
// GEOSCAK chose. A numeric axis stays as timeAxis made it.
TimeAxis exactTimeAxis(float first, float last, int32_t timeUnit) {
    TimeAxis a = timeAxis(first, last, timeUnit);
    if (a.dates) {
        a.x0 = static_cast<double>(first) - a.origin;
        a.x1 = static_cast<double>(last) - a.origin;
    }
    return a;
}

// Keeps ASCII letters, digits, _ and $ and turns every other byte into _, after cutting and
// trimming: "Br. 7/2" becomes "Br__7_2". An empty name gives "_", so there is always something to
// build a file name from.
std::string graphStem(std::string_view name, size_t length) {
    std::string stem = FIXEDTEXT::trimRight(name.substr(0, std::min(length, name.size())));
    for (char& c : stem) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool kept = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '_' ||
                          c == '$';
        if (!kept) c = '_';
    }
    return stem.empty() ? std::string("_") : stem;
}

// Composes folder, subfolder and file name. A successful call also claims the name for the object
// in the shared table, so asking for a path is not free of effects; a failed folder lookup returns
// before that.
bool graphPath(std::string_view key, std::string_view subfolder, const std::string& stem, std::string_view object,
               std::string& path, int32_t& status) {
    std::string folder;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME(key, folder, sp, blk, status);
    if (status != 0) return false;
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    if (folder.empty() || folder.back() != separator) folder += separator;
    path = folder + std::string(subfolder) + separator + uniqueBaseName(stem, object) + ".lin";
    return true;
}

// GEOTRANS hands back the key itself when it has no text for it, so a first line that reads
// "header" is taken as none. Both lines come back fitted to width, and a blank one is later
// skipped by headerBlock.
bool headerTexts(size_t width, std::string& first, std::string& second, int32_t& status) {
    std::string shortName;
    TLV::GEOTRANS("header", first, shortName, second, status);
    if (status != 0) return false;
    if (FIXEDTEXT::trimRight(first) == "header") first.clear();
    first = FIXEDTEXT::fit(first, width);
    second = FIXEDTEXT::fit(second, width);
    return true;
}

// Looks up the entry "title" and joins short name, legend and annotation into fixed fields of 8,
// 24 and 24 characters, 56 in all. If the legend is just the key, the title is empty and the call
// still succeeds.
bool titleEntry(std::string& title, int32_t& status) {
    std::string legend, shortName, annotation;
    TLV::GEOTRANS("title", legend, shortName, annotation, status);
    if (status != 0) return false;
    if (FIXEDTEXT::trimRight(legend) == "title") {
        title.clear();
        return true;
    }
    title = FIXEDTEXT::fit(shortName, 8) + FIXEDTEXT::fit(legend, 24) + FIXEDTEXT::fit(annotation, 24);
    return true;
}

// More lenient than graphStem: it also keeps -, the dot and bytes from 0xC0 up, where Latin-1 has
// its accented letters. "Br. 7/2" becomes "Br._7_2".
std::string graphBaseName(std::string_view name, size_t length) {
    std::string base = FIXEDTEXT::trimRight(name.substr(0, std::min(length, name.size())));
    for (char& c : base) {
        // Plain char may be signed, and the comparison with 0xC0 would then never hold for
        // accented letters.
        const unsigned char u = static_cast<unsigned char>(c);
        const bool plain = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '-' ||
                           c == '_' || c == '.' || u >= 0xC0;
        if (!plain) c = '_';
    }
    // A name of dots alone would name a folder.
    if (base.empty() || base.find_first_not_of('.') == std::string::npos) base = "_" + base;
    return base;
}

// Gives an object the same name each time and different objects different names. If A and then B
// ask for "w1", A gets "w1" and B gets "w1_2"; A asking again gets "w1" once more, so its graph
// replaces its own file and not B's.
std::string uniqueBaseName(const std::string& base, std::string_view object) {
    auto& names = givenNames();
    const std::string who(FIXEDTEXT::trimRight(object));
    std::string candidate = base;
    for (int32_t counter = 2;; ++counter) {
        const auto found = names.find(candidate);
        if (found == names.end()) {
            names.emplace(candidate, who);
            return candidate;
        }
        if (found->second == who) return candidate;
        // Built from base each time, so a third object gets "w1_3" and not "w1_2_3".
        candidate = base + "_" + std::to_string(counter);
    }
}

void forgetGraphNames() {
    givenNames().clear();
}

// Defines the two coordinate arrays only where they are missing. Arrays already there keep their
// size, which is why openBuilderBlock asks for the real extent instead of assuming
// kGraphicBlockSlots.
bool graphicBlock(int32_t& status) {
    status = 0;
    int32_t block = 0;
    if (MEMNR(ARR::isoxgraf) == 0) MEMDEF(ARR::isoxgraf, MEMORYMOD::kDouble, 8, kGraphicBlockSlots, 0, 0, 0, block, status);
    if (status == 0 && MEMNR(ARR::isoygraf) == 0)
        MEMDEF(ARR::isoygraf, MEMORYMOD::kDouble, 8, kGraphicBlockSlots, 0, 0, 0, block, status);
    return status == 0;
}

bool openBuilderBlock(std::string_view block, int32_t& capacity, std::span<double>& xs, std::span<double>& ys,
                      bool& open, int32_t& status) {
    status = 0;
    open = false;
    // 1. The capacity of the block.
    const int32_t index = MEMNR(ARR::isoxgraf);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    capacity = d1;
    // 2. The work-area block.
    AREABOPN(block, status);
    if (status != 0) return false;
    // Set as soon as the area is open, before the steps that can still fail, so that the caller
    // knows it has to close the area even when this call returns false.
    open = true;
    // 3. The block's arrays.
    int32_t size = 0;
    if (!DISPLAY::graphicBlock(xs, ys, size, status)) {
        // A failure without a positive status would look like success to a caller that tests only
        // the status.
        if (status <= 0) status = 1;
        return false;
    }
    // The number of points is bounded by the smaller of the array's extent and the size reported
    // for the block.
    capacity = std::min(capacity, size);
    return true;
}

// After a failed start the object exists but must not be used; callers test ok() first. The area
// may be open even then, and the destructor sees to it.
TimeGraph::TimeGraph(std::string_view routine, int32_t& status) : routine_(routine), status_(status) {
    ok_ = openBuilderBlock(routine_, capacity_, xs_, ys_, open_, status_);
    if (!ok_) CATERR(routine_);
}

// Closes the area on every path that did not get as far as closing it in show, such as an early
// return for missing values. The result goes into a local, so an earlier error status is not
// overwritten.
TimeGraph::~TimeGraph() {
    if (!open_) return;
    int32_t closed = 0;
    AREABCLS(routine_, closed);
}

// The common exit for errors: it makes the status positive, reports the routine and returns false.
// Methods can therefore end with "status_ == 0 || fail()".
bool TimeGraph::fail() {
    if (status_ <= 0) status_ = 1;
    CATERR(routine_);
    ok_ = false;
    return false;
}

// Finds the title and the file of the graph and, if asked for, its label lines. It reads key_ and
// prefix_, so both have to be set before this call, and it claims the file's base name in the
// shared table.
bool TimeGraph::name(std::string_view name, std::string_view word, std::string_view subfolder, size_t nameLength,
                     size_t baseLength, const GraphLabels& labels) {
    // 4. The name's texts.
    TLV::GEOTRANS(name, legend_, short_, annotation_, status_);
    if (status_ != 0) return fail();
    legend_ = FIXEDTEXT::fit(legend_, 24);
    short_ = FIXEDTEXT::fit(short_, 8);
    annotation_ = FIXEDTEXT::fit(annotation_, 24);
    // 5. The title.
    const std::string object = FIXEDTEXT::trimRight(name);
    // The title is the first that applies: annotation and legend, the legend alone if it differs
    // from the name, nothing if no word is given, else word and name. For an object B7 without
    // texts and the word "Balance " this is "Balance B7".
    if (!FIXEDTEXT::isBlank(annotation_)) {
        title_ = FIXEDTEXT::trimRight(annotation_) + ": " + legend_;
    } else if (FIXEDTEXT::trimRight(legend_) != object) {
        title_ = legend_;
    } else if (word.empty()) {
        title_.clear();
    } else {
        title_ = std::string(word) + object;
    }
    title_ = FIXEDTEXT::fit(title_, 64);
    // 6. The graph file.
    std::string folder;
    int32_t sp = 0, blk = 0;
    TLV::FILENAME(key_.empty() ? std::string_view(ARR::geoout) : std::string_view(key_), folder, sp, blk, status_);
    if (status_ != 0) return fail();
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    if (folder.empty() || folder.back() != separator) folder += separator;
    // The short text is preferred to the name. The cut to baseLength, where 0 means no cut, comes
    // before the prefix is added, so the prefix always survives.
    std::string base = graphBaseName(FIXEDTEXT::isBlank(short_) ? name : std::string_view(short_), nameLength);
    if (baseLength > 0 && base.size() > baseLength) base.resize(baseLength);
    base = prefix_ + base;
    // The owner is the prefix with the full name, not the cut one. Two objects whose cut or short
    // names agree thus get separate files, while the same graph drawn again finds its file.
    const std::string unique = uniqueBaseName(base, prefix_ + object);
    file_ = folder + std::string(subfolder) + separator + unique + ".lin";
    labels_ = false;
    if (!labels.lookedUp) {
        // A graph without labels shows none: the label and legend lines an
        // earlier graph looked up would be drawn beside this one.
        for (const std::string_view array : {ARR::isolab, ARR::isoleg}) {
            if (const int32_t index = MEMNR(array); index != 0) {
                MEMDEL(index, status_);
                if (status_ != 0) return fail();
            }
        }
        return true;
    }
    // 7. The label lines, looked up for the kind of graph shown.
    const std::string labelFile =
        labels.subfolder.empty() ? file_ : folder + std::string(labels.subfolder) + separator + unique + ".lin";
    // Has to precede ISOLAB, which is not told the kind of graph through its arguments.
    TLV::PLOT.plotKind = {0, 0, 1, 0, 0};
    COMPOSE::ISOLAB(labelFile, 100000, status_);
    if (status_ != 0) return fail();
    const int32_t lab = MEMNR(ARR::isolab);
    labels_ = lab != 0;
    if (labels_) {
        // With label lines found, the title of the graph itself is blanked unless keepTitle asks
        // for it.
        if (!labels.keepTitle) title_ = std::string(64, ' ');
        // Reads the line, replaces 38 characters from the second on and writes it back, so the
        // first character and everything after the 39th stay as they were.
        auto put = [&](int32_t line, const std::string& text) {
            std::string l(72, ' ');
            MEMRC1(lab, l, line, line, status_);
            if (status_ != 0) return false;
            l.replace(1, 38, FIXEDTEXT::fit(text, 38));
            MEMWC1(lab, l, line, line, status_);
            return status_ == 0;
        };
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(lab, length, d1, d2, d3, d4, status_);
        if (status_ != 0) return fail();
        if (!FIXEDTEXT::isBlank(legend_)) {
            for (int32_t line = 6; line <= std::min(13, d1); ++line) {
                std::string l(72, ' ');
                MEMRC1(lab, l, line, line, status_);
                if (status_ != 0) return fail();
                if (l.find('?') == std::string::npos) continue;
                if (!put(line, legend_)) return fail();
                break;
            }
        }
        if (!FIXEDTEXT::isBlank(annotation_) && d1 >= 20 && !put(20, annotation_)) return fail();
    }
    return true;
}

// Takes title and file as given, without texts, folder or a unique name. It still deletes the
// label and legend lines of an earlier graph, which would otherwise appear in this one.
bool TimeGraph::named(std::string_view title, std::string_view file) {
    title_ = FIXEDTEXT::fit(title, 64);
    file_ = std::string(file);
    labels_ = false;
    for (const std::string_view array : {ARR::isolab, ARR::isoleg}) {
        if (const int32_t index = MEMNR(array); index != 0) {
            MEMDEL(index, status_);
            if (status_ != 0) return fail();
        }
    }
    return true;
}

// Writes up to two header lines just below the upper limit. A blank line is skipped; if both are
// blank nothing is written at all, otherwise the tag is set back to y for the elements that
// follow.
bool TimeGraph::headerBlock(const std::string& first, const std::string& second, double x1, double x2, double anchorX,
                            double low, double high) {
    const std::array<double, 2> xs = {x1, x2}, ys = {high - 0.01, high - 0.01};
    bool texts = false;
    if (!FIXEDTEXT::isBlank(first)) {
        const std::array<double, 1> ax = {anchorX}, ay = {low};
        if (!element(ax, ay, 1, 0, 0, 0, " ") || !tag('t') || !element(xs, ys, 1, 1, 1, 3, first)) return false;
        texts = true;
    }
    if (!FIXEDTEXT::isBlank(second)) {
        if (!tag('t') || !element(xs, ys, 1, 1, 1, 3, second)) return false;
        texts = true;
    }
    return !texts || tag('y');
}

void TimeGraph::noValues() {
    TLV::DAFFIRM(english() ? "No values found" : "Keine Werte vorhanden", 1);
}

// Starts the block from its beginning, so anything written before this call is lost. The axis must
// be set by then, as its line and limits are used here.
bool TimeGraph::frames(std::string_view yText, double yLow, double yHigh, std::string_view zText, double zLow,
                       double zHigh) {
    position_ = 0;
    // 11. The header lines, written with the first element.
    const std::string name = FIXEDTEXT::trimRight(file_);
    // A long path is reduced to the part after its last separator. Up to 64 characters fit: with
    // the 7 of "*file: " they make 71 of the 72 a comment line has.
    const std::string shown = name.size() <= 64 ? name : name.substr(name.find_last_of(INSTALL.pathSeparator) + 1);
    std::vector<std::string> lines = {"*file: " + shown, "*title: " + title_, axis_.line,
                                      "*ydim: " + std::string(yText)};
    if (!zText.empty()) lines.push_back("*zdim: " + std::string(zText));
    // The comments are set before the first element because they are written together with it.
    TLV::LINEFILES.comments = static_cast<int32_t>(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) TLV::LINEFILES.comment[k] = FIXEDTEXT::fit(lines[k], 72);
    // 12. The frames, a range without extent or of tiny values around its
    // values.
    auto frame = [&](char axis, double lo, double hi) {
        // Works on the lambda's own copies, so the caller's limits stay unchanged; a flat range
        // still gives a frame with height.
        rangeAroundValues(lo, hi);
        // Five points, the last equal to the first, close the rectangle.
        const std::array<double, 5> x = {axis_.x0, axis_.x1, axis_.x1, axis_.x0, axis_.x0};
        const std::array<double, 5> y = {lo, lo, hi, hi, lo};
        if (!tag(axis)) return false;
        TLV::ISOBLKWT(xs_, ys_, position_, {5, 1, -1.0e38f, 0, 0, 0, " "}, x, y, capacity_, status_);
        return status_ == 0 || fail();
    };
    if (!frame('y', yLow, yHigh)) return false;
    // The second frame exists only if it has an axis text, and it always comes after the y frame.
    return zText.empty() || frame('z', zLow, zHigh);
}

// Writes an element without points whose text is an escape character and a letter. It applies to
// what follows, so callers set it before their curves and again after a legend.
bool TimeGraph::tag(char axis) {
    const std::string text = std::string(1, '\x1B') + axis;
    TLV::ISOBLKWT(xs_, ys_, position_, {0, 0, 0.0f, 0, 0, -1, std::string(text)}, {}, {}, capacity_, status_);
    return status_ == 0 || fail();
}

bool TimeGraph::curve(std::span<const double> x, std::span<const double> y, int32_t colour, int32_t lineType) {
    const size_t n = std::min(x.size(), y.size());
    // Fewer than two points make no line. Returning true lets callers pass the empty curve that
    // volumeCurve gives for a short series without treating it as an error.
    if (n < 2) return true;
    TLV::ISOBLKWT(xs_, ys_, position_, {static_cast<int32_t>(n), 4, -1.0e38f, colour, lineType, 0, " "},
                  x.first(n), y.first(n), capacity_, status_);
    return status_ == 0 || fail();
}

bool TimeGraph::element(std::span<const double> x, std::span<const double> y, int32_t width, int32_t colour,
                        int32_t lineType, int32_t kind, std::string_view text, float value) {
    // Unlike curve this accepts a single point, as headerBlock uses for its anchor. If the two
    // spans differ in length, the shorter one counts.
    const size_t n = std::min(x.size(), y.size());
    TLV::ISOBLKWT(xs_, ys_, position_,
                  {static_cast<int32_t>(n), width, value, colour, lineType, kind, std::string(text)}, x.first(n),
                  y.first(n), capacity_, status_);
    return status_ == 0 || fail();
}

bool TimeGraph::legendEntry(double x1, double x2, double y, int32_t colour, int32_t lineType, std::string_view text,
                            char axis) {
    const std::array<double, 2> x = {x1, x2}, ys = {y, y};
    // The entry is a level line of two points with its text under the tag r. The given axis is
    // tagged again afterwards, or the next curve would be written under r.
    return tag('r') && element(x, ys, 4, colour, lineType, 0, text) && tag(axis);
}

bool TimeGraph::label(std::span<const double> x, std::span<const double> y, int32_t k, int32_t colour,
                      std::string_view text) {
    // Nothing is drawn when label lines were found, since those do the labelling. k counts from 1,
    // and one outside the curve is passed over without an error.
    if (labels_ || k < 1 || static_cast<size_t>(k) > std::min(x.size(), y.size())) return true;
    const std::array<double, 1> px = {x[static_cast<size_t>(k - 1)]}, py = {y[static_cast<size_t>(k - 1)]};
    TLV::ISOBLKWT(xs_, ys_, position_, {1, 1, -1.0e38f, colour, 10, 2, std::string(text)}, px, py, capacity_,
                  status_);
    return status_ == 0 || fail();
}

bool TimeGraph::show() {
    // The fill level must be set before ISOGSHOW, which is given only the file name and a status
    // and not the number of points written.
    TLV::PLOT.graphicBlockFill = position_;
    TLV::PLOT.plotKind = {0, 0, 1, 0, 0};
    DISPLAY::ISOGSHOW(FIXEDTEXT::fit(file_, 256), status_);
    if (status_ != 0) return fail();
    // Cleared before the close, so that the destructor does not close the area a second time if
    // this close reports an error. If showing fails, it is still set and the destructor closes the
    // area.
    open_ = false;
    AREABCLS(routine_, status_);
    return status_ == 0 || fail();
}

// ---------------------------------------------------------------------------
// The balance graph.

namespace {

// The step flag in bit 0 of a stored value: of its single-precision
// pattern when the value is a single-precision real (as balances of 4
// bytes arrive widened), else of its double-precision pattern.
bool stepFlag(double stored) {
    const float single = static_cast<float>(stored);
    // A value that survives the round trip came from a single. Its lowest bit has to be read
    // there: the single just above 1 has the pattern 0x3F800001, but widened to a double its
    // lowest bit is 0.
    if (static_cast<double>(single) == stored) return (std::bit_cast<uint32_t>(single) & 1u) != 0;
    return (std::bit_cast<uint64_t>(stored) & 1u) != 0;
}

}  // namespace

// Volumes are drawn as magnitudes in millions. Fewer than two output times give an empty curve.
Curve volumeCurve(const TimeAxis& axis, std::span<const float> times, std::span<const double> volumes, int32_t n) {
    Curve c;
    if (n < 2) return c;
    for (int32_t i = 0; i < n; ++i) {
        c.x.push_back(axis.x(times[static_cast<size_t>(i)]));
        c.y.push_back(std::fabs(volumes[static_cast<size_t>(i)]) / 1.0e6);
    }
    // A first volume of 0 is replaced by the second, so the curve does not begin with a jump: 0,
    // 2.5 and 3.0 are drawn as 2.5, 2.5 and 3.0.
    if (c.y[0] == 0.0) c.y[0] = c.y[1];
    return c;
}

// Extracts one of the five flow terms as a curve in the chosen unit. An empty result with status 0
// means there is nothing to draw; with another status the curve had too many points, so callers
// test the status first.
Curve flowCurve(const TimeAxis& axis, std::span<const float> times, std::span<const double> flows, int32_t n,
                int32_t term, double factor, int32_t& status) {
    Curve c;
    bool any = false;
    for (int32_t i = 0; i < n; ++i) {
        // Five values are stored per output time, and term counts from 1: term 2 at the third time
        // is index 2 * 5 + 1 = 11. Amounts below 1.0e-9 count as 0 before the unit's factor is
        // applied.
        const double stored = flows[static_cast<size_t>(i) * 5 + static_cast<size_t>(term - 1)];
        const double x = axis.x(times[static_cast<size_t>(i)]), y = std::fabs(stored) < 1.0e-9 ? 0.0 : stored * factor;
        // The recharge's step: a new value that holds from the previous
        // output time on.
        if (term == 2 && !c.y.empty() && y != c.y.back() && stepFlag(stored)) {
            // The extra point at the previous time makes the change vertical. With 3 at time 10
            // and a flagged 5 at time 20 the curve runs (10, 3), (10, 5), (20, 5) instead of
            // sloping.
            c.x.push_back(c.x.back());
            c.y.push_back(y);
        }
        c.x.push_back(x);
        c.y.push_back(y);
        any = any || y != 0.0;
        if (c.x.size() > static_cast<size_t>(kMostPoints)) {
            CatValues v;
            CATMESS("DEDADUR", 40, v, status);
            // Makes sure the overflow is seen as a failure even if the message leaves the status
            // at 0; the empty curve alone would pass for a term without values.
            if (status == 0) status = 4;
            return {};
        }
    }
    // A term that is 0 throughout is dropped, so it gets no line along the axis.
    if (c.x.size() < 2 || !any) return {};
    if (c.y[0] == 0.0) c.y[0] = c.y[1];
    return c;
}

namespace {

constexpr std::array<int32_t, 5> kTermColours = {1, 3, 2, 7, 6};

// The balance graphs of two runs: the volume graph and the flow graph,
// each with the current run's curves solid and the comparison run's
// dashed (the same balance of that run, at its own output times).
void twoRunBalance(std::string_view name, std::span<const float> times, std::span<const double> volumes,
                   std::span<const double> flows, int32_t n, int32_t timeUnit, int32_t flowUnit,
                   const ComparisonRun& other, int32_t& status) {
    const bool en = english();
    // For errors outside TimeGraph, whose own methods have already reported theirs.
    auto fail = [&] { CATERR("gecgrafb"); };
    // The same balance of the comparison run: its volumes and its five
    // terms per output time.
    ComparisonSeries& c = comparison();
    // The comparison series is shared state, so the component is set before the read.
    c.component = 0;
    INPGANGC(other.path, 4, FIXEDTEXT::trimRight(name), status);
    if (status != 0) return fail();
    // Without the balance in the other run the graphs are still drawn, with the current run's
    // curves alone.
    const bool there = c.found > 0 && c.area;
    const std::vector<float> times2 = there ? c.time : std::vector<float>{};
    const int32_t n2 = static_cast<int32_t>(times2.size());
    std::vector<double> volumes2, flows2;
    for (int32_t i = 0; there && i < n2; ++i) {
        // The comparison record has six values per time, the volume and then the five terms. For
        // the third time the volume is at index 12 and the terms are at 13 to 17; splitting them
        // gives the layout the curve functions expect.
        volumes2.push_back(c.bal[6 * static_cast<size_t>(i)]);
        for (size_t k = 1; k <= 5; ++k) flows2.push_back(c.bal[6 * static_cast<size_t>(i) + k]);
    }
    const HYDROUNITS::Unit unit = HYDROUNITS::flow(flowUnit);
    double vMin = 1.0e38, vMax = -1.0e38, qMin = 1.0e38, qMax = -1.0e38;
    auto ranges = [&](std::span<const double> v, std::span<const double> q, int32_t m) {
        for (int32_t i = 0; i < m; ++i) {
            vMin = std::min(vMin, std::fabs(v[static_cast<size_t>(i)]));
            vMax = std::max(vMax, std::fabs(v[static_cast<size_t>(i)]));
            for (size_t k = 0; k < 5; ++k) {
                double f = q[static_cast<size_t>(i) * 5 + k];
                if (std::fabs(f) < 1.0e-9) f = 0.0;
                qMin = std::min(qMin, f);
                qMax = std::max(qMax, f);
            }
        }
    };
    // Both runs feed the same limits, so their curves fit one frame and can be compared by height.
    ranges(volumes, flows, n);
    ranges(volumes2, flows2, n2);
    const std::string shownName = FIXEDTEXT::trimRight(name), otherName = FIXEDTEXT::trimRight(other.name);
    // Both legend entries of a curve, at the height y.
    auto legends = [&](TimeGraph& g, double y, int32_t colour, const std::string& text) {
        const TimeAxis& a = g.axis();
        // The legend line keeps a distance of 864 from both ends. On a calendar axis this is
        // applied to the axis limits directly; otherwise it is applied to the time, which a.x then
        // converts.
        const double x1 = a.dates ? a.x0 + 864.0 : a.x(static_cast<float>(static_cast<double>(times[0]) + 864.0));
        const double x2 = a.dates ? a.x1 - 864.0
                                  : a.x(static_cast<float>(static_cast<double>(times[static_cast<size_t>(n - 1)]) - 864.0));
        return g.legendEntry(x1, x2, y, colour, 1, text) && g.legendEntry(x1, x2, y, colour, 2, otherName);
    };
    // The inner scope matters: this graph is destroyed, and its work area closed, before the
    // second graph opens its own.
    if (vMax > -5.0e37 && n >= 1) {
        TimeGraph g("gecgrafb", status);
        if (!g.ok()) return;
        // The prefix must be set before name, which builds the file name with it. The letters v
        // and q keep the two graphs of one balance in separate files.
        g.prefix("v");
        if (!g.name(name, en ? "Balance " : "Bilanz ", "ganglinb", 13)) return;
        g.axis(times[0], times[static_cast<size_t>(n - 1)], timeUnit);
        if (!g.frames("V in 10{6} m{3}", vMin / 1.0e6, vMax / 1.0e6) || !g.tag('y')) return;
        const Curve a = volumeCurve(g.axis(), times, volumes, n);
        if (!g.curve(a.x, a.y, 4, 1)) return;
        if (there) {
            const Curve b = volumeCurve(g.axis(), times2, volumes2, n2);
            if (!g.curve(b.x, b.y, 4, 2)) return;
        }
        if (!legends(g, vMax / 1.0e6 - 0.1, 4, shownName) || !g.show()) return;
    }
    if (!(qMax > -5.0e37) || n < 1) {
        TLV::DAFFIRM(en ? "No values found" : "Keine Werte vorhanden", 1);
        return;
    }
    TimeGraph g("gecgrafb", status);
    if (!g.ok()) return;
    g.prefix("q");
    if (!g.name(name, en ? "Balance " : "Bilanz ", "ganglinb", 13)) return;
    g.axis(times[0], times[static_cast<size_t>(n - 1)], timeUnit);
    if (!g.frames("Q in " + std::string(unit.text), qMin * unit.factor, qMax * unit.factor) || !g.tag('y')) return;
    static constexpr std::array<const char*, 5> kEnglish = {"Flow over limits", "Regenaration", "Boundary conditions",
                                                             "Filter wells", "Lakes"};
    static constexpr std::array<const char*, 5> kGerman = {"Begrenzung", "GWN", "Randbedingungen", "Filterbrunnen",
                                                            "Gew\xE4sser"};
    // All solid curves are written first, then the dashed ones with the legends. The colour
    // belongs to the term, so both runs show it alike.
    for (int32_t j = 1; j <= 5; ++j) {
        const size_t k = static_cast<size_t>(j - 1);
        const Curve a = flowCurve(g.axis(), times, flows, n, j, unit.factor, status);
        if (status != 0) return fail();
        if (!a.x.empty() && !g.curve(a.x, a.y, kTermColours[k], 1)) return;
    }
    for (int32_t j = 1; j <= 5; ++j) {
        const size_t k = static_cast<size_t>(j - 1);
        if (there) {
            const Curve b = flowCurve(g.axis(), times2, flows2, n2, j, unit.factor, status);
            if (status != 0) return fail();
            if (!b.x.empty() && !g.curve(b.x, b.y, kTermColours[k], 2)) return;
        }
        if (!legends(g, qMax * unit.factor - 0.1, kTermColours[k], en ? kEnglish[k] : kGerman[k])) return;
    }
    g.show();
}

}  // namespace

void GEOGRAFB(std::string_view name, std::span<const float> times, std::span<const double> volumes,
              std::span<const double> flows, int32_t n, int32_t timeUnit, int32_t flowUnit, int32_t& status,
              const ComparisonRun* other) {
    // n is cut to what all three inputs really hold. With 12 times and volumes but 50 flow values,
    // only 50 / 5 = 10 output times are used.
    n = std::min({n, static_cast<int32_t>(times.size()), static_cast<int32_t>(volumes.size()),
                  static_cast<int32_t>(flows.size() / 5)});
    if (other != nullptr) return twoRunBalance(name, times, volumes, flows, n, timeUnit, flowUnit, *other, status);
    TimeGraph g("geografb", status);
    if (!g.ok()) return;
    if (!g.name(name, english() ? "Balance " : "Bilanz ", "ganglinb", 13)) return;
    if (n <= 0) {
        g.noValues();
        // The graph was never shown; the destructor closes its work area here.
        return;
    }
    g.axis(times[0], times[static_cast<size_t>(n - 1)], timeUnit);
    // 9. The ranges: the volume's magnitudes, the flows with the small ones
    // as 0 (in the copies the curves are drawn from).
    double vMin = 1.0e38, vMax = -1.0e38, qMin = 1.0e38, qMax = -1.0e38;
    for (int32_t i = 0; i < n; ++i) {
        const double v = std::fabs(volumes[static_cast<size_t>(i)]);
        vMin = std::min(vMin, v);
        vMax = std::max(vMax, v);
        for (size_t k = 0; k < 5; ++k) {
            double q = flows[static_cast<size_t>(i) * 5 + k];
            // The same threshold as in flowCurve, so the axis limits agree with the values drawn.
            if (std::fabs(q) < 1.0e-9) q = 0.0;
            qMin = std::min(qMin, q);
            qMax = std::max(qMax, q);
        }
    }
    const HYDROUNITS::Unit unit = HYDROUNITS::flow(flowUnit);
    const std::string flowAxis = "Q in " + std::string(unit.text);
    // A maximum still near its starting value of -1.0e38 means that there is nothing to draw for
    // that part.
    const bool volume = vMax > -5.0e37, flow = qMax > -5.0e37;
    // 11, 12. The axes.
    if (volume && flow) {
        if (!g.frames("V in 10{6} m{3}", vMin / 1.0e6, vMax / 1.0e6, flowAxis, qMin * unit.factor,
                      qMax * unit.factor))
            return;
    } else if (!g.frames(volume ? "V in 10{6} m{3}" : flowAxis, volume ? vMin / 1.0e6 : qMin * unit.factor,
                         volume ? vMax / 1.0e6 : qMax * unit.factor)) {
        return;
    }
    // 13. The curves.
    if (volume) {
        const Curve c = volumeCurve(g.axis(), times, volumes, n);
        if (!g.tag('y') || !g.curve(c.x, c.y, 4, 1)) return;
        // The label sits about a quarter of the way along, but not before the second point: 40
        // times give point 10, and 4 times give point 2.
        if (!c.x.empty() && !g.labelsOn() && (!g.tag('y') || !g.label(c.x, c.y, std::max(2, 2 * n / 8), 4, "V")))
            return;
    }
    if (flow) {
        // Flows belong to the second frame when there is a volume frame, and to the y frame when
        // they stand alone.
        const char flowTag = volume ? 'z' : 'y';
        if (!g.tag(flowTag)) return;
        static constexpr std::array<int32_t, 5> kColour = {1, 3, 2, 7, 6};
        static constexpr std::array<const char*, 5> kGerman = {"qGrenz ", "qGWN   ", "qRand  ", "qVfb   ", "qGew   "};
        static constexpr std::array<const char*, 5> kEnglish = {"qlimes ", "qGWR   ", "qBound ", "qWell  ", "qWaters"};
        for (int32_t j = 1; j <= 5; ++j) {
            const Curve c = flowCurve(g.axis(), times, flows, n, j, unit.factor, status);
            if (status != 0) {
                CATERR("geografb");
                return;
            }
            if (c.x.empty()) continue;
            const size_t k = static_cast<size_t>(j - 1);
            const int32_t points = static_cast<int32_t>(c.x.size());
            // The labels are spread so that they do not all sit at the same point: with 40 points
            // term 1 is labelled at point 15 and term 5 at point 35. The bounds keep the result
            // inside short curves; two points give point 1.
            const int32_t at = std::min(std::max((j + 2) * points / 8, 2), points - 1);
            if (!g.curve(c.x, c.y, kColour[k], 2)) return;
            if (!g.labelsOn() &&
                (!g.tag(flowTag) || !g.label(c.x, c.y, at, kColour[k], english() ? kEnglish[k] : kGerman[k])))
                return;
        }
    }
    g.show();
}

}  // namespace HYDROGRAPH

// Passes on the function that empties the table of base names; nothing else here clears it, so
// names would keep gaining numbers from one use to the next.
VELDRA_SUBSYSTEM(toolbox_hydrograph_graph_names, HYDROGRAPH::forgetGraphNames)
