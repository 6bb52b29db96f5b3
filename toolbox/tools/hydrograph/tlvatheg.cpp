// The output of one finished hydrograph sheet: a ".tlv" graphic file, an
// HP-GL/2 or EPS page, or a set of line graphics layers in the sheet's data
// coordinates, clipped to its axis frames.
#include <cerrno>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "toolbox/base/tlv_questions.h"
#include "toolbox/plotexport/exportframe.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/plotexport/gaworld.h"
#include "foundation/linegraphics/geoisolin.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/linwrite.h"
#include "foundation/store/memory.h"
#include "foundation/register/arrays.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "toolbox/plotexport/sheetplot.h"
#include "toolbox/util/tlv_numbers.h"
#include "tlvgangp.h"
#include "foundation/base/utilit90.h"

namespace HYDROGRAPH {

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWorkPoints = 30000;

std::string kindAt(size_t k) {
    return TLV::lineLayerKind(k);
}

// The name with its extension (the characters after the last point of its
// last component) replaced; a name without one gets it.
std::string withExtension(const std::string& name, std::string_view ext) {
    std::string trimmed = FIXEDTEXT::trimRight(name);
    const size_t slash = trimmed.find_last_of(INSTALL.pathSeparator);
    const size_t dot = trimmed.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) trimmed.resize(dot);
    return trimmed + std::string(FIXEDTEXT::trimRight(ext));
}

bool startsWith(std::string_view text, std::string_view head) {
    return text.size() >= head.size() && text.substr(0, head.size()) == head;
}

// The label of an axis line: 32 characters from column 7, or from 8 when
// column 7 is blank.
std::string axisLabel(const std::string& line) {
    return FIXEDTEXT::fit(line.size() > 7 ? line.substr(line[6] == ' ' ? 7 : 6) : std::string(), 32);
}

// The layer kinds each line output wrote under its stem in this program
// run, so that a new output removes only what the previous one wrote.
std::map<std::string, std::set<std::string>>& writtenSets() {
    static std::map<std::string, std::set<std::string>> sets;
    return sets;
}

const std::string kEscY = std::string("\x1By"), kEscZ = std::string("\x1Bz"), kEscR = std::string("\x1Br");

struct Range {
    double lo = 1e38, hi = -1e38;
    void widen(double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A zero span (or none) becomes the span 1 around the value.
    void open() {
        if (lo > hi) lo = hi = 0.0;
        if (!(hi > lo)) {
            const double mid = lo;
            lo = mid - 0.5;
            hi = mid + 0.5;
        }
    }
};

float frameValue(const std::string& text) {
    std::string t = FIXEDTEXT::fit(text, 32);
    float v = 0.0f;
    int32_t flag = 0;
    TLV::GEOREA(t, v, flag);
    return flag == 0 ? v : 0.0f;
}

class LineOutput {
  public:
    LineOutput(std::string& name, std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& status)
        : name_(name), xs_(xs), ys_(ys), capacity_(capacity), status_(status), px_(kWorkPoints), py_(kWorkPoints),
          cx_(65534), cy_(65534) {}

    bool run(int32_t& written) {
        status_ = 0;
        const std::string final = FIXEDTEXT::trimRight(name_);
        stem_ = final.substr(0, final.size() >= 3 ? final.size() - 3 : 0);
        // The set is written in a staging folder of its own beside the old
        // one: two programs saving the same graphic never share it.
        if (!staging_.create(stem_)) {
            FILEFAILURE::show("TLVTOOLS", 30, final, errno, status_);
            return fail();
        }
        stagedName_ = fs::path(stem_).filename().string();
        staged_ = staging_.path(stagedName_);
        binary_ = TLV::LINEFILES.binary;
        if (!readHead()) return fail();
        TLV::LINEFILES.binary = false;
        target_ = final;
        if (!pass()) return fail();
        if (TLV::lineFileOpen()) {
            int32_t pen = 0;
            TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status_);
            if (status_ != 0) return fail();
        }
        // Every layer is complete: the new set replaces the old one as one
        // set, the kinds the previous output wrote and this one did not
        // going with it.
        std::set<std::string>& previous = writtenSets()[stem_];
        {
            SAFEFILE::FileSet set;
            std::string failed;
            for (const std::string& kind : kinds_)
                if (!staging_.publish(stagedName_ + kind, stem_ + kind) && failed.empty()) failed = stem_ + kind;
            for (const std::string& kind : previous)
                if (!kinds_.count(kind) && !SAFEFILE::removeFile(stem_ + kind) && failed.empty())
                    failed = stem_ + kind;
            if (failed.empty()) set.place(&failed);
            if (!failed.empty()) {
                FILEFAILURE::show("TLVTOOLS", 30, failed, errno, status_);
                return fail();
            }
        }
        staging_.remove();
        previous = kinds_;
        TLV::LINEFILES.binary = binary_;
        TLV::BLOCK.graphicChanged = false;
        if (!kinds_.empty()) written = -1;
        name_ = FIXEDTEXT::fit(target_, std::max<size_t>(name_.size(), 256));
        return true;
    }

  private:
    bool fail() {
        if (status_ <= 0) status_ = 1;
        if (TLV::lineFileOpen()) TLV::abandonLineFile();
        staging_.remove();
        TLV::LINEFILES.binary = binary_;
        TLV::LINEFILES.comments = 0;
        return false;
    }

    bool read(int32_t& position, TLV::BlockElement& e, int32_t most) {
        e.text = std::string(32, ' ');
        TLV::ISOBLKRD(xs_, ys_, position, e, px_, py_, most, status_);
        return status_ == 0;
    }

    // The units, labels and ranges of the first copy of the head.
    bool readHead() {
        int32_t position = 0;
        TLV::BlockElement e;
        if (!read(position, e, 5)) return false;
        const TLV::LineFileTables& c = TLV::LINEFILES;
        for (int32_t k = 0; k < std::min(c.comments, 5); ++k) {
            const std::string line = FIXEDTEXT::fit(c.comment[static_cast<size_t>(k)], 72);
            if (startsWith(line, "*tdim:")) {
                std::string unit = FIXEDTEXT::fit(line.substr(line[6] == ' ' ? 7 : 6), 4);
                if (unit[1] == ' ') unit[2] = unit[3] = ' ';
                unit_ = unit;
                if (line[6] == 'k' || line[7] == 'k') {
                    const size_t from = line.find_first_not_of(' ', 8);
                    if (from != std::string::npos && from <= 19) date_ = line.substr(from, 10);
                }
            } else if (startsWith(line, "*ydim:")) {
                yLabel_ = axisLabel(line);
                hasY_ = true;
            } else if (startsWith(line, "*zdim:")) {
                zLabel_ = axisLabel(line);
                hasZ_ = true;
            }
        }
        auto take = [&](const TLV::BlockElement& el) {
            const std::string layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            for (int32_t k = 0; k < std::min(el.np, 5); ++k) {
                x_.widen(px_[static_cast<size_t>(k)]);
                if (layer == kEscY) y_.widen(py_[static_cast<size_t>(k)]);
                if (layer == kEscZ) z_.widen(py_[static_cast<size_t>(k)]);
            }
            if (layer == kEscY) yValue_ = frameValue(el.text);
            if (layer == kEscZ) zValue_ = frameValue(el.text);
        };
        take(e);
        if (hasZ_) {
            if (!read(position, e, 5)) return false;
            take(e);
        }
        if (!hasY_) y_ = Range{0.0, 0.0};
        x_.open();
        y_.open();
        z_.open();
        std::string ref = FIXEDTEXT::trimRight(date_);
        dims_.push_back(FIXEDTEXT::fit(unit_[0] == 'k' ? "*tdim: k " + (ref.empty() ? std::string("01.01.2000") : ref)
                                                         : "*tdim: " + FIXEDTEXT::trimRight(unit_),
                                       72));
        dims_.push_back(FIXEDTEXT::fit("*ydim: " + FIXEDTEXT::trimRight(yLabel_), 72));
        if (hasZ_) dims_.push_back(FIXEDTEXT::fit("*zdim: " + FIXEDTEXT::trimRight(zLabel_), 72));
        return true;
    }

    bool layer(const std::string& name) {
        int32_t pen = 0;
        TLV::ISOBLNWT(staged_ + kind_, 0, pen, 0.0f, 0, 0, -1, name, {}, {}, status_);
        lastLayer_ = name;
        return status_ == 0;
    }

    bool write(const TLV::BlockElement& e, std::span<const double> x, std::span<const double> y) {
        int32_t pen = e.pen;
        TLV::ISOBLNWT(staged_ + kind_, static_cast<int32_t>(std::min(x.size(), y.size())), pen, e.value, e.colour,
                      e.type, e.kind, FIXEDTEXT::trimRight(e.text).empty() ? " " : FIXEDTEXT::trimRight(e.text), x,
                      y, status_);
        return status_ == 0;
    }

    // A new target: the open one closed, the comment table rebuilt.
    bool select(const std::string& kind, const std::string& title) {
        if (TLV::lineFileOpen()) {
            int32_t pen = 0;
            TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status_);
            if (status_ != 0) return false;
        }
        kind_ = kind;
        target_ = stem_ + kind;
        kinds_.insert(kind);
        std::vector<std::string> lines;
        if (!title.empty()) lines.push_back(title);
        lines.insert(lines.end(), dims_.begin(), dims_.end());
        TLV::LINEFILES.comments = static_cast<int32_t>(std::min<size_t>(lines.size(), 5));
        for (size_t k = 0; k < std::min<size_t>(lines.size(), 5); ++k) TLV::LINEFILES.comment[k] = lines[k];
        return true;
    }

    std::array<double, 5> outlineY(const Range& r) const { return {r.lo, r.lo, r.hi, r.hi, r.lo}; }

    bool pass() {
        int32_t position = 0;
        TLV::BlockElement e;
        // The first copy of the comment lines and frames.
        if (!read(position, e, kWorkPoints)) return false;
        if (e.np == 0) return true;
        if (hasZ_ && !read(position, e, kWorkPoints)) return false;
        if (e.np == 0) return true;
        TLV::LINEFILES.comments = 0;
        kind_ = "lin";
        {
            const std::string t = FIXEDTEXT::trimRight(target_);
            kind_ = t.size() >= 3 ? t.substr(t.size() - 3) : "lin";
        }
        bool targetChosen = false;
        int32_t axis = 1;
        const std::array<double, 5> fx = {x_.lo, x_.hi, x_.hi, x_.lo, x_.lo};
        while (true) {
            if (!read(position, e, kWorkPoints)) return false;
            std::string pending;
            const std::string layerName = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            if ((layerName == kEscY && hasY_) || (layerName == kEscZ && hasZ_) || layerName == kEscR) {
                axis = layerName == kEscY ? 1 : layerName == kEscZ ? 2 : 3;
            } else if (!layerName.empty() && layerName != kEscY && layerName != kEscZ) {
                pending = layerName;
            }
            TLV::BLOCK.layer.assign(32, ' ');
            // The comment lines: a "*file: " line selects the target.
            std::string title, chosen;
            std::vector<std::string> kept;
            TLV::LineFileTables& c = TLV::LINEFILES;
            for (int32_t k = 0; k < std::min(c.comments, 5); ++k) {
                const std::string line = FIXEDTEXT::fit(c.comment[static_cast<size_t>(k)], 72);
                const std::string lower = FIXEDTEXT::lowerCopy(line);
                if (startsWith(lower, "*title:") || startsWith(lower, "*titel:")) {
                    title = line;
                    kept.push_back(line);
                    continue;
                }
                if (!startsWith(line, "*file: ")) {
                    kept.push_back(line);
                    continue;
                }
                const std::string named = FIXEDTEXT::trimRight(line.substr(7));
                const std::string tail = named.size() >= 4 ? named.substr(named.size() - 4) : named;
                for (size_t kk = 0; kk < 9 && chosen.empty(); ++kk)
                    if (tail == "." + kindAt(kk)) chosen = kindAt(kk);
            }
            c.comments = static_cast<int32_t>(kept.size());
            for (size_t k = 0; k < kept.size(); ++k) c.comment[k] = kept[k];
            if (!chosen.empty()) {
                if (!select(chosen, title)) return false;
                targetChosen = true;
                if (!layer(kEscY)) return false;
                if (chosen == "lin" && e.np == 5 && e.value < -5.0e37f) {
                    std::string text;
                    ISOENCOD(yValue_, text);
                    TLV::BlockElement frame = e;
                    frame.text = text;
                    const std::array<double, 5> fy = outlineY(y_);
                    if (!write(frame, fx, fy)) return false;
                    if (hasZ_) {
                        if (!read(position, e, kWorkPoints)) return false;
                        TLV::BLOCK.layer.assign(32, ' ');
                        if (e.np == 5 && e.value < -5.0e37f) {
                            if (!layer(kEscZ)) return false;
                            ISOENCOD(zValue_, text);
                            frame = e;
                            frame.text = text;
                            const std::array<double, 5> fz = outlineY(z_);
                            if (!write(frame, fx, fz)) return false;
                            axis = 2;
                        }
                    }
                    continue;
                }
            }
            if (!targetChosen && !TLV::lineFileOpen() && e.np > 0) {
                // No "*file: " line: everything goes to the name itself.
                if (!select(kind_, "")) return false;
                TLV::LINEFILES.comments = 0;
                targetChosen = true;
            }
            // The frames of the second copy are written above.
            for (int32_t skip = 0; skip < 2 && TLV::ISCOOFRAME(e.np, e.pen, e.value, e.colour, e.type, e.kind); ++skip) {
                if (!read(position, e, kWorkPoints)) return false;
                const std::string l = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
                if (l == kEscY || l == kEscZ) {
                    axis = l == kEscY ? 1 : 2;
                    lastLayer_ = l;
                }
                pending = (l == kEscY || l == kEscZ || l == kEscR) ? std::string() : l;
                if (l == kEscR) axis = 3;
                TLV::BLOCK.layer.assign(32, ' ');
            }
            const std::string& axisLayer = axis == 1 ? kEscY : axis == 2 ? kEscZ : kEscR;
            if (e.np > 0 && lastLayer_ != axisLayer && (axis != 1 || hasY_) && !layer(axisLayer)) return false;
            if (e.np > 0 && !pending.empty() && !layer(pending)) return false;
            if (e.np == 0) return true;
            const Range& yr = axis == 2 ? z_ : y_;
            const int32_t np = std::min(e.np, kWorkPoints);
            if (np == 1) {
                const double x = px_[0], y = py_[0];
                const double ex = 1e-6 * (x_.hi - x_.lo), ey = 1e-6 * (yr.hi - yr.lo);
                if (x >= x_.lo - ex && x <= x_.hi + ex && y >= yr.lo - ey && y <= yr.hi + ey && !write(e, std::span<const double>(px_).first(1), std::span<const double>(py_).first(1)))
                    return false;
                continue;
            }
            // A curve that runs along an axis limit (a flow held at the
            // axis's bottom, a value that the unit's factor leaves a
            // rounding beyond it) stays: the window is widened by a
            // millionth of its spans.
            const double ex = 1e-6 * (x_.hi - x_.lo), ey = 1e-6 * (yr.hi - yr.lo);
            const ClipWindow w{x_.lo - ex, x_.hi + ex, yr.lo - ey, yr.hi + ey};
            float value = e.value;
            const std::string control = FIXEDTEXT::fit(lastLayer_ + " ", 32);
            std::fill(cx_.begin(), cx_.end(), 0.0);
            ISOCLIP(w, px_, py_, np, cx_, cy_, 32767, e.type, e.kind, value, control);
            size_t at = 0;
            while (at < cx_.size()) {
                const int32_t count = static_cast<int32_t>(cx_[at]);
                if (count <= 0) break;
                if (at + 1 + static_cast<size_t>(count) > cx_.size()) break;
                TLV::BlockElement piece = e;
                piece.value = value;
                if (!write(piece, std::span<const double>(cx_).subspan(at + 1, static_cast<size_t>(count)),
                           std::span<const double>(cy_).subspan(at + 1, static_cast<size_t>(count))))
                    return false;
                at += 1 + static_cast<size_t>(count);
            }
        }
    }

    std::string& name_;
    std::span<double> xs_, ys_;
    int32_t capacity_;
    int32_t& status_;
    std::vector<double> px_, py_, cx_, cy_;
    std::string stem_, staged_, stagedName_, target_, kind_, lastLayer_;
    SAFEFILE::StagingFolder staging_;
    std::set<std::string> kinds_;
    bool binary_ = false, hasY_ = false, hasZ_ = false;
    std::string unit_ = std::string(4, ' '), date_, yLabel_ = std::string(32, ' '), zLabel_ = std::string(32, ' ');
    Range x_, y_, z_;
    float yValue_ = 0.0f, zValue_ = 0.0f;
    std::vector<std::string> dims_;
};

// The axes of a sheet carry their tick labels, titles and grid lines on
// every device (HP-GL/2, EPS, object file), as when the sheet is shown,
// whatever an earlier graphic left in the drawing state; that state is
// given back after the sheet.
class SheetFrameTexts {
  public:
    SheetFrameTexts() : kept_(TLV::LAYERS.gridState.load()) { TLV::LAYERS.gridState = 1; }
    ~SheetFrameTexts() { TLV::LAYERS.gridState = kept_; }
    SheetFrameTexts(const SheetFrameTexts&) = delete;
    SheetFrameTexts& operator=(const SheetFrameTexts&) = delete;

  private:
    int32_t kept_;
};

}  // namespace

void TLVATHEG(std::string& name, std::string_view ext, int32_t& written, int32_t& status) {
    status = 0;
    const std::string type = FIXEDTEXT::trimRight(ext);
    std::span<double> xs, ys;
    int32_t capacity = 0;
    if (!DISPLAY::graphicBlock(xs, ys, capacity, status)) return (void)CATERR("tlvatheg");
    const std::string file = withExtension(name, type);
    if (type == ".tlv") {
        TLV::ISOBLPWT(file, xs, ys, TLV::PLOT.graphicBlockFill + 5, status);
        if (status != 0) return (void)CATERR("tlvatheg");
        TLV::BLOCK.graphicChanged = false;
        written = -1;
        return;
    }
    if (type == ".gl2" || type == ".eps") {
        const SheetFrameTexts texts;
        name = FIXEDTEXT::fit(file, std::max<size_t>(name.size(), 256));
        std::vector<double> x(kWorkPoints), y(kWorkPoints);
        TLV::DRAW.device = type == ".gl2" ? TLV::kDeviceHpgl : TLV::kDeviceEps;
        const PLOTEXPORT::ExportBlock block{file, file, xs, ys, capacity, x, y, kWorkPoints};
        if (type == ".gl2")
            PLOTEXPORT::HPGAPLOG(block, written, status);
        else
            PLOTEXPORT::EPSAPLOG(block, written, status);
        TLV::DRAW.device = TLV::kDeviceScreen;
        if (status != 0) return (void)CATERR("tlvatheg");
        return;
    }
    if (type == ".tlo") {
        // The object file of a sheet: the object-file export of time graphs
        // with its questions (limits, object size, letter size); a question
        // cancelled writes nothing for this sheet and the batch goes on.
        const SheetFrameTexts texts;
        name = FIXEDTEXT::fit(file, std::max<size_t>(name.size(), 256));
        std::vector<double> x(kWorkPoints), y(kWorkPoints);
        // Whether the export put a file in place: one that was not there,
        // or one of a later write time.
        std::error_code ec;
        const bool before = fs::exists(file, ec);
        const auto stamp = before ? fs::last_write_time(file, ec) : fs::file_time_type{};
        // The batch went on past every question before this sheet's own:
        // a run that writes no sheet ended at these.
        TLV::QUESTIONS::defaultsTaken();
        TLV::DRAW.device = TLV::kDeviceObject;
        const PLOTEXPORT::ExportBlock block{file, file, xs, ys, capacity, x, y, kWorkPoints};
        PLOTEXPORT::GAWORLG(block, status);
        TLV::DRAW.device = TLV::kDeviceScreen;
        if (status != 0) return (void)CATERR("isootheg");
        if (fs::exists(file, ec) && (!before || fs::last_write_time(file, ec) != stamp))
            written = -1;
        else
            sheets().declined = true;
        return;
    }
    if (type == ".lin") {
        name = FIXEDTEXT::fit(file, std::max<size_t>(name.size(), 256));
        LineOutput out(name, xs, ys, capacity, status);
        if (!out.run(written)) return (void)CATERR("tlvatheg");
        return;
    }
}

}  // namespace HYDROGRAPH
